#pragma once

#include "suite/suite.h"

#include <memory>
#include <string>

class QTimer;

namespace tess {

class MainWindow;
class MailCheckWindow;
class SortingRulesWindow;
class MailReader;
class WriteMailWindow;
class AboutWindow;
class PreferencesWindow;
class ChannelChanger;
class NewChannelWindow;
class FtpWindow;
class StoreWindow;

// The Suite of the real program: owns the windows, creates each at first use and wires them to
// each other. Tests build it on fake components and a temporary application folder.
class AppSuite : public Suite {
public:
    AppSuite(Platform& platform, ComponentFactory& components);
    ~AppSuite() override;

    // Creates the main window without starting it, so that a caller can watch its first load.
    MainWindow& CreateMainWindow();
    // Creates the main window if need be, runs its start-up and shows it maximized.
    void Start(bool show = true);

    MainWindow* Main() const { return mainWindow_.get(); }
    AboutWindow* About() const { return aboutWindow_.get(); }
    WriteMailWindow* Composer() const { return writeMailWindow_.get(); }
    PreferencesWindow* Preferences() const { return preferencesWindow_.get(); }
    ChannelChanger* Changer() const { return channelChanger_.get(); }
    NewChannelWindow* NewChannel() const { return newChannelWindow_.get(); }
    bool ExitRequested() const { return exiting_; }

    Platform& platform() override { return platform_; }
    ComponentFactory& components() override { return components_; }
    std::string& MailPassword() override { return mailPassword_; }

    // Main window
    void OldmailBtn() override;
    void GetmailBtn() override;
    void DelBtn() override;
    void Telephone() override;
    void LoadIntoBrowser(const std::string& address) override;
    void ShowInBrowserView(const std::string& address) override;
    void SetAddressBox(const std::string& text) override;
    void ShowReturnButton() override;
    void RefreshMailList() override;

    // Preferences window
    void ShowPreferences() override;
    LiveSettings Settings() override;

    // Write Mail window
    void ShowComposer() override;
    void FillComposer(const std::string& to, const std::string& subject, const std::string& body) override;
    void ReadComposer(std::string& to, std::string& subject, std::string& body) override;
    void ComposeQueue(const std::string& to, const std::string& subject, const std::string& body) override;
    void SetComposerCc(const std::string& ccList) override;
    // Creates the Write Mail window at its first use and runs its load steps.
    WriteMailWindow& ComposerWindow();

    // Mail check and sorting windows
    void ShowMailCheck() override;
    void ShowSorting() override;
    void LoadSortRules() override;
    std::array<SortRuleFields, 2> SortRules() override;
    // Creates the sorting window at its first use, not shown.
    SortingRulesWindow& SortingWindow();

    // Channels, FTP, store
    void ShowChannels() override;
    void TuneChannel(const std::string& number) override;
    void ChannelPageLoaded(const std::string& address) override;
    void ShowFtp() override;
    void OpenFtpAddress(const std::string& host, const std::string& path) override;
    void OpenStore(const std::string& address) override;

    void ShowAbout() override;
    void Exit() override;
    bool ComposerHoldsUnsentText() override;

    bool MailCheckBusy() override;
    bool MailViewShown() override;

private:
    Platform& platform_;
    ComponentFactory& components_;
    std::string mailPassword_;
    bool exiting_ = false;
    // Start-up asked for the sorting rules before the sorting window was made.
    bool sortRulesPending_ = false;
    std::unique_ptr<MainWindow> mainWindow_;
    // Rebuilding the mail list reads the head of every listed file: while a mail check stores
    // messages, the list is rebuilt at most once a quarter second, and once more when it ends.
    std::unique_ptr<QTimer> listRefreshPause_;
    bool listRefreshWaiting_ = false;
    // Mail reading and the mail check window of the cycle in progress (one per cycle).
    void OpenMailCheck();
    std::unique_ptr<MailReader> mailReader_;
    std::unique_ptr<MailCheckWindow> mailCheckWindow_;
    std::unique_ptr<WriteMailWindow> writeMailWindow_;
    std::unique_ptr<SortingRulesWindow> sortingRulesWindow_;
    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<PreferencesWindow> preferencesWindow_;
    // The channel windows, created at first use.
    ChannelChanger& EnsureChanger();
    NewChannelWindow& EnsureNewChannel();
    std::unique_ptr<NewChannelWindow> newChannelWindow_;
    std::unique_ptr<ChannelChanger> channelChanger_;
    std::unique_ptr<FtpWindow> ftpWindow_;
    std::unique_ptr<StoreWindow> storeWindow_;
};

}  // namespace tess
