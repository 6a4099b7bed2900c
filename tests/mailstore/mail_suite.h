#pragma once

#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "suite/suite.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"

#include <QTemporaryDir>

#include <array>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess {

// One program run for the mail windows under test: a temporary application folder with its
// "mail" folder, a real settings file, the platform fakes, and a Suite that records which
// operations the windows called and keeps what they put into the Write Mail window.
class MailSuite : public Suite {
public:
    // components: the factory the windows get; null means the fakes of this suite.
    explicit MailSuite(ComponentFactory* components = nullptr);
    ~MailSuite() override;

    std::string appFolder;
    std::string mailFolder;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeLauncher launcher;
    FakeCredentialStore credentials;
    std::unique_ptr<SqliteSettingsStore> settings;
    FakeComponentFactory fakes;
    LiveSettings live;
    std::string password;
    std::vector<std::string> calls;
    // The Write Mail window's fields as FillComposer left them.
    std::string composerTo;
    std::string composerSubject;
    std::string composerBody;
    // What ComposeQueue was handed, in order.
    struct Queued {
        std::string to;
        std::string subject;
        std::string body;
    };
    std::vector<Queued> queued;
    // The sorting rules in force, as the sorting window's fields would hold them.
    std::array<SortRuleFields, 2> sortRules;
    // Run when GetmailBtn or DelBtn is pressed (the real windows' behaviour in a test's hands).
    std::function<void()> onGetmail;
    std::function<void()> onDel;

    Platform& platform() override { return *platform_; }
    ComponentFactory& components() override { return *components_; }
    std::string& MailPassword() override { return password; }

    void OldmailBtn() override { calls.push_back("OldmailBtn"); }
    void GetmailBtn() override;
    void DelBtn() override;
    void Telephone() override { calls.push_back("Telephone"); }
    void LoadIntoBrowser(const std::string& a) override { calls.push_back("LoadIntoBrowser " + a); }
    void ShowInBrowserView(const std::string& a) override { calls.push_back("ShowInBrowserView " + a); }
    void SetAddressBox(const std::string& t) override { calls.push_back("SetAddressBox " + t); }
    void ShowReturnButton() override { calls.push_back("ShowReturnButton"); }
    void RefreshMailList() override { calls.push_back("RefreshMailList"); }
    void ShowPreferences() override { calls.push_back("ShowPreferences"); }
    LiveSettings Settings() override { return live; }
    void ShowComposer() override { calls.push_back("ShowComposer"); }
    void FillComposer(const std::string& to, const std::string& subject, const std::string& body) override;
    void ReadComposer(std::string& to, std::string& subject, std::string& body) override;
    void ComposeQueue(const std::string& to, const std::string& subject, const std::string& body) override;
    void ShowMailCheck() override { calls.push_back("ShowMailCheck"); }
    void ShowSorting() override { calls.push_back("ShowSorting"); }
    std::array<SortRuleFields, 2> SortRules() override { return sortRules; }
    void ShowChannels() override { calls.push_back("ShowChannels"); }
    void TuneChannel(const std::string& n) override { calls.push_back("TuneChannel " + n); }
    void ChannelPageLoaded(const std::string& a) override { calls.push_back("ChannelPageLoaded " + a); }
    void ShowFtp() override { calls.push_back("ShowFtp"); }
    void OpenFtpAddress(const std::string& h, const std::string& p) override
    {
        calls.push_back("OpenFtpAddress " + h + " " + p);
    }
    void OpenStore(const std::string& a) override { calls.push_back("OpenStore " + a); }
    void ShowAbout() override { calls.push_back("ShowAbout"); }
    void Exit() override { calls.push_back("Exit"); }

    // The number of times an operation was called.
    int Count(const std::string& call) const;

    // The main window's view, as MailViewShown answers it.
    bool mailViewShown = false;
    bool MailViewShown() override { return mailViewShown; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Platform> platform_;
    ComponentFactory* components_;
};

}  // namespace tess
