#pragma once

#include "suite/suite.h"

#include <memory>
#include <string>

class QTimer;

namespace tess {

class Form1;
class Form3;
class Form10;
class MailReader;
class Form2;
class Form8;
class Form4;
class clicker;
class form11;
class ftpform;
class bank1;

// The Suite of the real program: owns the windows, creates each at first use and wires them to
// each other. Tests build it on fake components and a temporary application folder.
class AppSuite : public Suite {
public:
    AppSuite(Platform& platform, ComponentFactory& components);
    ~AppSuite() override;

    // Creates the main window without starting it, so that a caller can watch its first load.
    Form1& CreateMainWindow();
    // Creates the main window if need be, runs its start-up and shows it maximized.
    void Start(bool show = true);

    Form1* MainWindow() const { return form1_.get(); }
    Form8* AboutWindow() const { return form8_.get(); }
    Form2* Composer() const { return form2_.get(); }
    Form4* PreferencesWindow() const { return form4_.get(); }
    clicker* ChannelChanger() const { return clicker_.get(); }
    form11* NewChannelForm() const { return form11_.get(); }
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
    Form2& ComposerWindow();

    // Mail check and sorting windows
    void ShowMailCheck() override;
    void ShowSorting() override;
    void LoadSortRules() override;
    std::array<SortRuleFields, 2> SortRules() override;
    // Creates the sorting window at its first use, not shown.
    Form10& SortingWindow();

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
    std::unique_ptr<Form1> form1_;
    // Rebuilding the mail list reads the head of every listed file: while a mail check stores
    // messages, the list is rebuilt at most once a quarter second, and once more when it ends.
    std::unique_ptr<QTimer> listRefreshPause_;
    bool listRefreshWaiting_ = false;
    // Mail reading and the mail check window of the cycle in progress (one per cycle).
    void OpenMailCheck();
    std::unique_ptr<MailReader> mailReader_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form10> form10_;
    std::unique_ptr<Form8> form8_;
    std::unique_ptr<Form4> form4_;
    // The channel windows, created at first use.
    clicker& Clicker();
    form11& Form11();
    std::unique_ptr<form11> form11_;
    std::unique_ptr<clicker> clicker_;
    std::unique_ptr<ftpform> ftpform_;
    std::unique_ptr<bank1> bank1_;
};

}  // namespace tess
