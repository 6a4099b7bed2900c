// A store of years. What the mail list costs with 50,000 messages kept against the same with
// 1,000 (a Delete of one message, one stored message shown), and a whole mail check of 100 new
// messages from dovecot into a store of 50,000 against into an empty one; each pair measured in
// turn in the same run. The messages are 2-20 KB, stored as the mail check stores them. The list is
// the real mail list (table, model, settings file) beside the fake browser view of the tests.
// Prints the medians (the check: the best) and their ratios (goal: at most 1.10).
//   bench_mail_store [ROUNDS]
// For bench/startup_store_bench.sh, the generated store alone:
//   bench_mail_store --fill SETTINGS_FILE MAIL_FOLDER COUNT
#include "bench/check_cycle.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kWords[] = {"meeting", "invoice", "garden", "holiday", "report", "budget", "train",
                              "concert", "library", "kitchen", "project", "harbour", "winter", "letter",
                              "market", "bicycle", "theatre", "weather", "doctor", "festival"};

// One message of 2-20 KB: a sender, a subject and a date of its own, lines of words.
std::string Message(std::mt19937& rng, int n)
{
    std::uniform_int_distribution<std::size_t> size(2 * 1024, 20 * 1024);
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> day(1, 28);
    std::string text = "From: Sender " + std::to_string(n % 977) + " <s" + std::to_string(n % 977) +
                       "@example.org>\r\nSubject: " + kWords[word(rng)] + " " + std::to_string(n) +
                       "\r\nDate: Mon, " + std::to_string(day(rng)) + " Dec 2025 10:00:00 +0000\r\n\r\n";
    const std::size_t target = size(rng);
    while (text.size() < target) {
        for (int i = 0; i < 10; ++i)
            text += std::string(kWords[word(rng)]) + " ";
        text += "\r\n";
    }
    return text;
}

void Fill(tess::SettingsStore& settings, const std::string& mailFolder, int count, int first = 0)
{
    std::mt19937 rng(25 + first);
    tess::LocalTime now;
    now.day = 13;
    for (int n = first; n < first + count; ++n) {
        now.minute = (n / 60) % 60;
        now.second = n % 60;
        if (tess::StoreMessage(settings, mailFolder, Message(rng, n), now, tess::FileFlush::Later).empty()) {
            std::fprintf(stderr, "could not store message %d\n", n);
            std::exit(1);
        }
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The mail view of the main window on a store of count messages.
struct ListOnStore {
    explicit ListOnStore(int count)
    {
        Fill(*suite.settings, suite.mailFolder, count);
        view = suite.fakes.CreateBrowserView(&host);
        controls = suite.MailView(&host, view.get());
        view->Widget()->hide();
        reader = std::make_unique<tess::MailReader>(suite, controls);
        host.resize(1000, 700);
        controls.mailList->setGeometry(0, 0, 1000, 700);
        host.show();
        controls.mailList->Refresh();
        QApplication::processEvents();
    }
    tess::MailList& List() { return *controls.mailList; }

    // A Delete of the message in the middle of the list, to the list updated; then one more
    // stored, so that the list keeps its length.
    double DeleteOne()
    {
        List().setCurrentRow(List().count() / 2);
        const auto start = Clock::now();
        reader->DeleteClicked();
        QApplication::processEvents();
        const double ms = Ms(start);
        Fill(*suite.settings, suite.mailFolder, 1, ++added);
        List().Refresh();
        QApplication::processEvents();
        return ms;
    }

    // One stored message to its row in the list; then deleted again.
    double StoreOne()
    {
        std::mt19937 rng(added);
        const std::string text = Message(rng, ++added);
        tess::LocalTime now;
        now.day = 14;
        const auto start = Clock::now();
        tess::StoreMessage(*suite.settings, suite.mailFolder, text, now, tess::FileFlush::Later);
        List().Refresh();
        List().ShowNewest();
        QApplication::processEvents();
        const double ms = Ms(start);
        List().setCurrentRow(List().count() - 1);
        reader->DeleteClicked();
        QApplication::processEvents();
        return ms;
    }

    tess::MailSuite suite;
    QWidget host;
    std::unique_ptr<tess::Webster> view;
    tess::MailViewControls controls;
    std::unique_ptr<tess::MailReader> reader;
    int added = 1000000;
};

// The suite of the check with the main window's mail list: refreshed at most four times a second
// during the check and once at its end, as the main window does.
class ListSuite : public tess::MailSuite {
public:
    explicit ListSuite(tess::ComponentFactory* components)
        : MailSuite(components)
    {
        list.SetSource(settings.get(), mailFolder);
        list.resize(1000, 700);
        list.show();
        pause.setSingleShot(true);
        pause.setInterval(250);
        QObject::connect(&pause, &QTimer::timeout, [this] {
            if (waiting)
                RefreshMailList();
        });
    }
    void RefreshMailList() override
    {
        if (pause.isActive()) {
            waiting = true;
            return;
        }
        waiting = false;
        list.Refresh();
        pause.start();
    }
    void CheckEnded()
    {
        pause.stop();
        list.Refresh();
        list.ShowNewest();
    }
    tess::MailList list;
    QTimer pause;
    bool waiting = false;
};

// A check of 100 new messages into a store of kept messages; the store is left as it was found.
struct CheckIntoStore {
    CheckIntoStore(const tess::DovecotServer& server, int kept)
        : suite(&factory)
        , kept(kept)
    {
        Fill(*suite.settings, suite.mailFolder, kept);
        bench::UseDovecot(suite, server, false);
        suite.list.Refresh();
        QApplication::processEvents();
    }

    // Seconds from the check's start to the list showing its messages; -1 when not all were stored.
    double Check(tess::DovecotServer& server, std::mt19937& rng)
    {
        for (int n = 0; n < 100; ++n)
            server.AddMessage(Message(rng, 2000000 + n));
        const double seconds = bench::TimedCheck(suite, factory, [this] {
            suite.CheckEnded();
            QApplication::processEvents();
        });
        const bool whole = suite.list.count() == kept + 100 && server.Messages().empty();
        // Back to the store as it was: the new rows out of the list, the index and the folder.
        while (suite.list.count() > kept) {
            const int last = suite.list.count() - 1;
            std::remove(tess::AppendName(suite.mailFolder, suite.list.FileAt(last)).c_str());
            suite.settings->DeleteKey(tess::kMailIndexSection, suite.list.KeyAt(last));
            suite.list.RemoveRow(last);
        }
        suite.dialogs.shown.clear();
        return whole ? seconds : -1;
    }

    bench::CurlPopFactory factory;
    ListSuite suite;
    int kept;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--fill") {
        tess::SqliteSettingsStore settings(argv[2]);
        tess::MakeFolder(argv[3]);
        Fill(settings, argv[3], std::atoi(argv[4]));
        settings.Sync();
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    {
        std::fprintf(stderr, "generating the stores of the mail list ...\n");
        ListOnStore small(1000);
        ListOnStore large(50000);
        std::vector<double> deleteSmall, deleteLarge, storeSmall, storeLarge;
        for (int r = 0; r < rounds; ++r) {
            deleteSmall.push_back(small.DeleteOne());
            deleteLarge.push_back(large.DeleteOne());
            storeSmall.push_back(small.StoreOne());
            storeLarge.push_back(large.StoreOne());
        }
        const double ds = Median(deleteSmall), dl = Median(deleteLarge);
        const double ss = Median(storeSmall), sl = Median(storeLarge);
        std::printf("delete of one message, list updated: of 50,000 %.3f ms   of 1,000 %.3f ms   ratio: %.2f "
                    "(goal <= 1.10), median of %d\n",
                    dl, ds, dl / ds, rounds);
        std::printf("one stored message to its row: among 50,000 %.3f ms   among 1,000 %.3f ms   ratio: %.2f, median "
                    "of %d\n",
                    sl, ss, sl / ss, rounds);
    }

    tess::DovecotServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "dovecot did not start\n");
        return 1;
    }
    std::fprintf(stderr, "generating the store of the check ...\n");
    CheckIntoStore empty(server, 0);
    CheckIntoStore full(server, 50000);
    std::mt19937 rng(7);
    const int checkRounds = std::max(3, rounds / 3);
    double bestEmpty = 1e9, bestFull = 1e9;
    for (int r = 0; r < checkRounds; ++r) {
        const double e = empty.Check(server, rng);
        const double f = full.Check(server, rng);
        if (e < 0 || f < 0) {
            std::fprintf(stderr, "a check did not store all 100 messages and empty the mailbox\n");
            return 1;
        }
        bestEmpty = std::min(bestEmpty, e);
        bestFull = std::min(bestFull, f);
    }
    std::printf("check of 100 new messages: into 50,000 %.3f s   into none %.3f s   ratio: %.2f (goal <= 1.10), "
                "best of %d\n",
                bestFull, bestEmpty, bestFull / bestEmpty, checkRounds);
    return 0;
}
