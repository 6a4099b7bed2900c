/*
 * Owns the application's windows and passes calls between them, so that a window reaches another
 * through the suite instead of holding it. CreateMainWindow builds the main window, the
 * preferences window and the mail reader together and has to run before the methods that use
 * mainWindow_ directly. Most other windows are made at first use and then kept, while a mail check
 * gets a new window for each cycle. A running check also slows down mail list rebuilds, through a
 * timer and a waiting flag that RefreshMailList and the check's Finished handler share.
 */
#include "app/app_suite.h"

#include "channels/channel_changer.h"
#include "channels/new_channel_window.h"
#include "components/webster.h"
#include "compose/write_mail_window.h"
#include "ftp/ftp_window.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/mail_search_bar.h"
#include "platform/platform.h"
#include "retrieval/mail_check_window.h"
#include "retrieval/sorting_rules_window.h"
#include "shell/about_window.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "store/store_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace tess {

AppSuite::AppSuite(Platform& platform, ComponentFactory& components)
    : platform_(platform)
    , components_(components)
{
}

// The reader goes before the main window because it holds pointers to that window's widgets. The
// preferences, channel, FTP and store windows are not reset here: they fall with the members after
// this body, so the preferences window outlives the main window that was given its pointer.
AppSuite::~AppSuite()
{
    // Set first, so that an Exit() call made while the windows come down returns at once.
    exiting_ = true;
    mailCheckWindow_.reset();
    mailReader_.reset();
    writeMailWindow_.reset();
    sortingRulesWindow_.reset();
    aboutWindow_.reset();
    mainWindow_.reset();
}

// Safe to repeat: later calls return the same window, which lets a caller connect to it before
// Start() loads it.
MainWindow& AppSuite::CreateMainWindow()
{
    if (!mainWindow_) {
        mainWindow_ = std::make_unique<MainWindow>(*this);
        // The preferences window does not exist yet at this point, so a call to Settings() from
        // here gets default values.
        mainWindow_->StartHomePage();
        // The preferences window is loaded with the main window: start-up fills its boxes.
        preferencesWindow_ = std::make_unique<PreferencesWindow>(*this);
        // The main window gets a plain pointer; ownership stays with the suite.
        mainWindow_->SetPreferencesWindow(preferencesWindow_.get());
        MailViewControls mailView;
        mailView.mailList = mainWindow_->mailList;
        mailView.searchBar = mainWindow_->mailSearch;
        mailView.browserView = mainWindow_->browserView;
        mailView.FileEntryBox = mainWindow_->FileEntryBox;
        // The mail view has four icon and caption pairs, and index i must name the same pair in
        // both arrays.
        for (int i = 0; i < 4; ++i) {
            mailView.icons[i] = mainWindow_->MailViewIcon(i);
            mailView.captions[i] = mainWindow_->MailViewCaption(i);
        }
        mailReader_ = std::make_unique<MailReader>(*this, mailView);
    }
    return *mainWindow_;
}

void AppSuite::Start(bool show)
{
    // Loading comes before showing, and it runs even when show is false.
    CreateMainWindow().Load();
    if (show) {
        // Without a window manager "maximized" means nothing: cover the screen ourselves first.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            mainWindow_->setGeometry(screen->availableGeometry());
        }
        mainWindow_->showMaximized();
    }
}

// ---- Main window

void AppSuite::OldmailBtn()
{
    mainWindow_->OldmailBtn();
}

void AppSuite::GetmailBtn()
{
    // Closing may fire Finished, whose handler empties mailCheckWindow_. If it has not, the
    // assignment in OpenMailCheck destroys the old window, so two cycles never share the pointer.
    if (mailCheckWindow_) {
        mailCheckWindow_->CloseClicked();  // ends the cycle in progress
    }
    OpenMailCheck();
}

void AppSuite::DelBtn()
{
    // The reader exists only once CreateMainWindow has run; before that there is nothing to delete
    // from.
    if (mailReader_) {
        mailReader_->DelBtn();
    }
}

void AppSuite::Telephone()
{
    mainWindow_->Telephone();
}

void AppSuite::LoadIntoBrowser(const std::string& address)
{
    mainWindow_->LoadIntoBrowser(address);
}

void AppSuite::ShowInBrowserView(const std::string& address)
{
    // The address box names the page the view shows, a preview as much as a message.
    mainWindow_->FileEntryBox->setText(QString::fromUtf8(address));
    mainWindow_->browserView->SetPageAddress(address);
}

// Changes the text only; the view stays on its present page, unlike in ShowInBrowserView.
void AppSuite::SetAddressBox(const std::string& text)
{
    mainWindow_->FileEntryBox->setText(QString::fromUtf8(text));
}

void AppSuite::ShowReturnButton()
{
    mainWindow_->ShowReturnButton();
}

// Outside a check each call rebuilds the list at once. During one, requests that fall into the
// pause are merged: with calls at 0, 100 and 200 ms and a quick rebuild, the first rebuilds and
// starts the 250 ms pause, the other two only set the flag, and the timeout rebuilds once for
// both.
void AppSuite::RefreshMailList()
{
    const bool checking = MailCheckBusy();
    if (checking && listRefreshPause_ && listRefreshPause_->isActive()) {
        listRefreshWaiting_ = true;
        return;
    }
    // The rebuild below covers all requests made so far, so none is left waiting.
    listRefreshWaiting_ = false;
    mainWindow_->RefreshMailList();
    if (!checking)
        return;
    if (!listRefreshPause_) {
        listRefreshPause_ = std::make_unique<QTimer>();
        listRefreshPause_->setSingleShot(true);
        listRefreshPause_->setInterval(250);
        // A single-shot timer is already inactive when its timeout arrives, so this call passes
        // the pause test above and starts a new pause if the check still runs. With nothing
        // waiting the timer stays stopped and the next request rebuilds at once.
        QObject::connect(listRefreshPause_.get(), &QTimer::timeout, [this] {
            if (listRefreshWaiting_)
                RefreshMailList();
        });
    }
    // Started after the rebuild, so the pause is counted from its end and a slow rebuild cannot
    // use it up.
    listRefreshPause_->start();
}

// ---- Preferences window

void AppSuite::ShowPreferences()
{
    // Not created on demand like the others: it comes with the main window, which must exist by
    // now.
    preferencesWindow_->show();
    preferencesWindow_->raise();
}

// Callers may ask before the preferences window is made and then get default settings.
LiveSettings AppSuite::Settings()
{
    return preferencesWindow_ ? preferencesWindow_->Live() : LiveSettings{};
}

// ---- Write Mail window

WriteMailWindow& AppSuite::ComposerWindow()
{
    if (!writeMailWindow_) {
        // Stored before Load() runs, so a call back into ComposerWindow() during loading finds
        // this window and does not make a second one.
        writeMailWindow_ = std::make_unique<WriteMailWindow>(*this);
        writeMailWindow_->Load();
    }
    return *writeMailWindow_;
}

void AppSuite::ShowComposer()
{
    ComposerWindow().ShowWindow();
}

void AppSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    ComposerWindow().Fill(to, subject, body);
}

// Creates and loads the window if there is none, so a caller who only wants to look should test
// writeMailWindow_ first, as ComposerHoldsUnsentText does.
void AppSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    WriteMailWindow& composer = ComposerWindow();
    to = composer.toBox->text().toUtf8().toStdString();
    subject = composer.subjectBox->text().toUtf8().toStdString();
    body = composer.Body();
}

void AppSuite::ComposeQueue(const std::string& to, const std::string& subject, const std::string& body)
{
    // Straight into the queue: a draft in the Write Mail window, its attachment and its mailing
    // lists stay where they are and go nowhere with this message.
    QueueMessageFile(platform_, to, subject, body);
    // Only an existing window needs to hear of the new message; none is created for it.
    if (writeMailWindow_) {
        writeMailWindow_->QueueChanged();
    }
}

void AppSuite::SetComposerCc(const std::string& ccList)
{
    ComposerWindow().SetCcList(ccList);
}

// ---- Mail check and sorting windows

void AppSuite::ShowMailCheck()
{
    // A check still open is brought to the front, not restarted; GetmailBtn is the way to end it
    // and begin again.
    if (mailCheckWindow_ && !mailCheckWindow_->Closed()) {
        mailCheckWindow_->show();
        mailCheckWindow_->raise();
        return;
    }
    OpenMailCheck();
}

void AppSuite::OpenMailCheck()
{
    // Assigning destroys any window still held here.
    mailCheckWindow_ = std::make_unique<MailCheckWindow>(*this);
    MailCheckWindow* form = mailCheckWindow_.get();
    // The window closes itself (end of mail, "&Close", a retry): it goes once its handler returns.
    QObject::connect(form, &MailCheckWindow::Finished, form, [this, form] {
        // Ownership is given up without deleting, because the window is still inside its own
        // signal; deleteLater below frees it once control is back in the event loop. The
        // comparison keeps a late signal from letting go of a newer window.
        if (mailCheckWindow_.get() == form) {
            mailCheckWindow_.release();
        }
        // The list shows every message the check stored once it ends, the newest in sight.
        if (listRefreshWaiting_) {
            // Cleared so that a pause timer still running does not rebuild the list a second time.
            listRefreshWaiting_ = false;
            mainWindow_->RefreshMailList();
        }
        // Comes after the rebuild, so that it works on the complete list.
        mainWindow_->mailList->ShowNewest();
        form->deleteLater();
    });
    // Opened last, so that a check which ends at once still finds its Finished handler connected.
    form->Open();
}

SortingRulesWindow& AppSuite::SortingWindow()
{
    if (!sortingRulesWindow_) {
        sortingRulesWindow_ = std::make_unique<SortingRulesWindow>(*this);
        // Makes up for a LoadSortRules call that came before the window existed. Several such
        // calls lead to one load.
        if (sortRulesPending_) {
            sortRulesPending_ = false;
            sortingRulesWindow_->LoadRules();
        }
    }
    return *sortingRulesWindow_;
}

void AppSuite::ShowSorting()
{
    // This call makes the window if need be, so the pointer on the next line is set.
    SortingWindow().show();
    sortingRulesWindow_->raise();
}

void AppSuite::LoadSortRules()
{
    // The sorting window is made at its first use and reads the rules then; start-up does not
    // wait for it.
    if (sortingRulesWindow_) {
        sortingRulesWindow_->LoadRules();
    } else {
        sortRulesPending_ = true;
    }
}

// If loading was requested but put off, the window is made now, unshown, to read the rules. If
// loading was never requested and there is no window, the result is two default entries.
std::array<SortRuleFields, 2> AppSuite::SortRules()
{
    if (!sortingRulesWindow_ && sortRulesPending_) {
        SortingWindow();
    }
    return sortingRulesWindow_ ? sortingRulesWindow_->Rules() : std::array<SortRuleFields, 2>{};
}

// ---- Channels, FTP, store

ChannelChanger& AppSuite::EnsureChanger()
{
    if (!channelChanger_) {
        channelChanger_ = std::make_unique<ChannelChanger>(*this);
        // Connected only when the changer is created, so one request opens the form once.
        QObject::connect(channelChanger_.get(), &ChannelChanger::NewChannelFormRequested, channelChanger_.get(), [this] {
            EnsureNewChannel().show();
            newChannelWindow_->raise();
        });
    }
    return *channelChanger_;
}

NewChannelWindow& AppSuite::EnsureNewChannel()
{
    if (!newChannelWindow_) {
        newChannelWindow_ = std::make_unique<NewChannelWindow>(*this);
    }
    return *newChannelWindow_;
}

void AppSuite::ShowChannels()
{
    EnsureChanger().ShowChanger();
}

// Works the changer as a user would: the number goes into the readout first, because the Enter
// handler takes no argument.
void AppSuite::TuneChannel(const std::string& number)
{
    EnsureChanger().ShowChanger();
    channelChanger_->SetReadout(number);
    channelChanger_->EnterBtnClick();
}

void AppSuite::ChannelPageLoaded(const std::string& address)
{
    // Passes a way to get the window, not the window itself, so a page that does not need it
    // creates nothing.
    ChannelOfferPageLoaded(address, platform_.appFolder, [this]() -> NewChannelWindow& { return EnsureNewChannel(); });
}

void AppSuite::ShowFtp()
{
    if (!ftpWindow_) {
        ftpWindow_ = std::make_unique<FtpWindow>(*this);
    }
    ftpWindow_->show();
    ftpWindow_->raise();
}

void AppSuite::OpenFtpAddress(const std::string& host, const std::string& path)
{
    if (!ftpWindow_) {
        ftpWindow_ = std::make_unique<FtpWindow>(*this);
    }
    ftpWindow_->OpenAddress(host, path);
    ftpWindow_->show();
    ftpWindow_->raise();
}

void AppSuite::OpenStore(const std::string& address)
{
    if (!storeWindow_) {
        storeWindow_ = std::make_unique<StoreWindow>(*this);
    }
    // The window is kept between calls, so a later address opens in the same one.
    storeWindow_->OpenAddress(address);
    storeWindow_->show();
    storeWindow_->raise();
}

// ---- Help and exit

void AppSuite::ShowAbout()
{
    if (!aboutWindow_) {
        // Built on the main window's pointer, which is why the destructor drops this window first.
        aboutWindow_ = std::make_unique<AboutWindow>(mainWindow_.get());
    }
    aboutWindow_->show();
    aboutWindow_->raise();
}

void AppSuite::Exit()
{
    if (exiting_) {
        return;
    }
    // Set before the windows close, since closing one may lead back here.
    exiting_ = true;
    // Work in progress stops where it is: the windows close and the event loop ends.
    QApplication::closeAllWindows();
    // Makes exec() in main return 0, which becomes the exit status.
    QCoreApplication::exit(0);
}

// ---- Mail check

bool AppSuite::MailCheckBusy()
{
    // False again as soon as the Finished handler has let go of the window, even though its
    // deletion is still to come.
    return mailCheckWindow_ && mailCheckWindow_->Busy();
}

bool AppSuite::MailViewShown()
{
    return mainWindow_ && mainWindow_->MailViewShown();
}

// ---- Write Mail window

bool AppSuite::ComposerHoldsUnsentText()
{
    // Without a window there is no draft, and ReadComposer would create and load one just to find
    // it empty.
    if (!writeMailWindow_) {
        return false;
    }
    std::string to;
    std::string subject;
    std::string body;
    ReadComposer(to, subject, body);
    for (const std::string* text : {&to, &subject, &body}) {
        // Blank text does not count: a body of " \r\n" gives npos and is passed over, while "a"
        // gives 0 and returns true.
        if (text->find_first_not_of(" \t\r\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace tess
