/*
 * Two program modes meant to be run as separate processes, reporting to their caller through lines
 * on standard output. The check child runs one mail check cycle in a real window with real curl
 * mail controls and a real settings file, while dialogs, host lookup, credentials and launcher are
 * fakes. The hammer child writes and reads a settings file for a given time and verifies what
 * comes back. Progress lines are flushed as they happen where a caller may act on them or kill the
 * process midway.
 */
#include "tests/faults/check_child.h"

#include "components/curl_imap_control.h"
#include "components/curl_pop_control.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/system_clock.h"
#include "retrieval/mail_check_window.h"
#include "suite/suite.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace tess {
namespace {

// Controls made here are not entered in pops; the other components still come from the base and
// are listed there, which the child uses to reach the host lookup.
class CurlPopFactory : public FakeComponentFactory {
public:
    std::unique_ptr<PopControl> CreatePop() override { return std::make_unique<CurlPopControl>(); }
    std::unique_ptr<PopControl> CreateImap() override { return std::make_unique<CurlImapControl>(); }
};

// What the mail check window needs of the program: its settings as the preferences hold them and
// the mail password; everything else is not reached by a check cycle.
class CheckSuite : public Suite {
public:
    // Members are initialised in the order they are declared, not in the order written here.
    // platform_ is declared last because it is built from the others.
    CheckSuite(const std::string& appFolder, const std::string& settingsFile, std::string password)
        : settings_(settingsFile)
        , password_(std::move(password))
        , platform_{settings_, credentials_, launcher_, dialogs, clock_, appFolder}
    {
    }

    FakeDialogs dialogs;
    int stored = 0;

    Platform& platform() override { return platform_; }
    ComponentFactory& components() override { return factory_; }
    std::string& MailPassword() override { return password_; }
    // Read from the store at each call, so a changed setting shows at the next one. Missing
    // entries come back empty, except the protocol, which falls back to POP3.
    LiveSettings Settings() override
    {
        LiveSettings live;
        live.smtp = settings_.Read("Settings", "Smtp", "");
        live.user = settings_.Read("Settings", "User", "");
        live.popPort = settings_.Read("Settings", "PopPort", "");
        live.mailHost = settings_.Read("Settings", "MailHost", "");
        live.mailProtocol = settings_.Read("Settings", "MailProtocol", kPop3Protocol);
        return live;
    }
    FakeComponentFactory& Fakes() { return factory_; }

    void OldmailBtn() override {}
    void GetmailBtn() override {}
    void DelBtn() override {}
    void Telephone() override {}
    void LoadIntoBrowser(const std::string&) override {}
    void ShowInBrowserView(const std::string&) override {}
    void SetAddressBox(const std::string&) override {}
    void ShowReturnButton() override {}
    // Called once for every message stored and listed.
    void RefreshMailList() override { ++stored; }
    void ShowPreferences() override {}
    void ShowComposer() override {}
    void FillComposer(const std::string&, const std::string&, const std::string&) override {}
    void ComposeQueue(const std::string&, const std::string&, const std::string&) override {}
    void ShowMailCheck() override {}
    void ShowSorting() override {}
    void ShowChannels() override {}
    void TuneChannel(const std::string&) override {}
    void ChannelPageLoaded(const std::string&) override {}
    void ShowFtp() override {}
    void OpenFtpAddress(const std::string&, const std::string&) override {}
    void OpenStore(const std::string&) override {}
    void ShowAbout() override {}
    void Exit() override {}

private:
    SqliteSettingsStore settings_;
    std::string password_;
    FakeCredentialStore credentials_;
    FakeLauncher launcher_;
    SystemClock clock_;
    CurlPopFactory factory_;
    Platform platform_;
};

bool StopsTheCycle(const std::string& message)
{
    // rfind with position 0 can match only at the start: "ERROR 5" stops the cycle, "An ERROR"
    // does not. Case matters.
    return message.rfind("ERROR", 0) == 0 || message.rfind("Please", 0) == 0;
}

}  // namespace

int RunCheckChild(int argc, char** argv)
{
    // argv[1] is the mode switch, so three arguments make five entries.
    if (argc < 5) {
        std::fprintf(stderr, "usage: --check-child APP_FOLDER SETTINGS_FILE PASSWORD\n");
        return 2;
    }
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // It lets the window run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the window, which works on it, so that the window is destroyed first on any
    // way out.
    CheckSuite suite(argv[2], argv[3], argv[4]);
    auto form = std::make_unique<MailCheckWindow>(suite);
    // The window must already have created its lookup, since back() needs a non-empty list. Only
    // localhost gets an address.
    suite.Fakes().lookups.back()->addresses = {{"localhost", "127.0.0.1"}};
    bool finished = false;
    // Connected before Open, so that an end signalled from within Open is not missed.
    QObject::connect(form.get(), &MailCheckWindow::Finished, [&] { finished = true; });
    form->Open();
    // The cycle asks for each message as soon as the previous one is done; only the start is
    // brought forward.
    form->logonTimer->setInterval(10);
    MailCheckWindow* window = form.get();
    // Progress for a test that wants to kill the cycle at a given point (after a message arrived).
    QObject::connect(window->popControl, &PopControl::MessageReceived, window, [](const std::string&, int code) {
        std::printf("RECEIVED %d\n", code);
        std::fflush(stdout);
    });
    std::size_t printed = 0;
    bool stopped = false;
    QElapsedTimer elapsed;
    elapsed.start();
    // Ends on the Finished signal, on a message that stops the cycle, or after 120000 ms, two
    // minutes, so a silent server cannot hang the process for good.
    while (!finished && !stopped && elapsed.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto messages = suite.dialogs.Messages();
        // Messages() returns the full list each time, and printed is the index of the first one
        // not yet reported: with 2 printed and 3 in the list, only the third goes out.
        for (; printed < messages.size(); ++printed) {
            std::printf("MESSAGE %s\n", messages[printed].c_str());
            std::fflush(stdout);
            // Once set it stays set, while the remaining messages of this pass are still printed.
            stopped = stopped || StopsTheCycle(messages[printed]);
        }
    }
    // Closing the window and its control ends the session with QUIT.
    form.reset();
    // Printed after the window is gone, so a caller that reads this line knows the session has
    // been closed. A timeout also reports CYCLE-STOPPED. The exit code is 0 either way; the
    // outcome is only in the text.
    std::printf(finished ? "CYCLE-END\n" : "CYCLE-STOPPED\n");
    std::fflush(stdout);
    return 0;
}

int RunHammerChild(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: --hammer-child SETTINGS_FILE ID SECONDS\n");
        return 2;
    }
    SqliteSettingsStore settings(argv[2]);
    const std::string id = argv[3];
    // The section name carries the id, so several hammers can share one file without overwriting
    // each other's keys. That holds only while their ids differ.
    const std::string own = "Hammer" + id;
    // The steady clock keeps the duration right when the system time is changed. Text that is not
    // a number gives 0 seconds, hence no rounds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    int errors = 0;
    // Prints the store's current error text, so it has to be called before another store operation
    // can replace it.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            ++errors;
            std::printf("ERROR %s: %s\n", what, settings.ErrorText().c_str());
            std::fflush(stdout);
        }
    };
    long round = 0;
    std::string last[8];
    while (std::chrono::steady_clock::now() < until) {
        ++round;
        for (int k = 0; k < 8; ++k) {
            const std::string key = "k" + std::to_string(k);
            // For id A, round 3 and k 2 this writes "A-3-2" to key k2 of section HammerA. With the
            // round in the value, a stale read from an earlier round shows up as a mismatch.
            const std::string value = id + "-" + std::to_string(round) + "-" + std::to_string(k);
            check(settings.Write(own, key, value), "write");
            last[k] = value;
            const std::string back = settings.Read(own, key, "(none)");
            // A failed read is told from a missing key by the error text. A read that fails and
            // returns the default counts twice: here and in the comparison below.
            check(settings.ErrorText().empty(), "read");
            if (back != value) {
                ++errors;
                std::printf("ERROR read back %s for %s\n", back.c_str(), value.c_str());
            }
        }
        // A section every program reads and writes, as the mail index is.
        check(settings.Write("Shared", own, std::to_string(round)), "shared write");
        settings.ReadSection("Shared");
        check(settings.ErrorText().empty(), "section read");
        check(settings.Write(own, "gone", "x"), "write before delete");
        check(settings.DeleteKey(own, "gone"), "delete");
        // The reads the programs make at start-up.
        settings.Read("Channels", "1", "0");
        settings.Read("Settings", "VDO", "0");
        check(settings.ErrorText().empty(), "program key read");
        // Busy, but not a spin that would starve the programs of the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The values a caller can expect to find in the file afterwards, one for each of k0 to k7;
    // they are empty if no round ran.
    for (int k = 0; k < 8; ++k)
        std::printf("LAST k%d %s\n", k, last[k].c_str());
    std::printf("ROUNDS %ld ERRORS %d\n", round, errors);
    std::fflush(stdout);
    // 0 means no errors and 1 at least one; 2 is kept for wrong usage.
    return errors == 0 ? 0 : 1;
}

}  // namespace tess
