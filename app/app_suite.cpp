#include "app/app_suite.h"

#include "components/webster.h"
#include "platform/platform.h"
#include "compose/form2.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/mail_search_bar.h"
#include "retrieval/form10.h"
#include "retrieval/form3.h"
#include "shell/form1.h"
#include "shell/form8.h"
#include "shell/form4.h"
#include "channels/clicker.h"
#include "channels/form11.h"
#include "ftp/ftpform.h"
#include "store/bank1.h"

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

AppSuite::~AppSuite()
{
    exiting_ = true;
    form3_.reset();
    mailReader_.reset();
    form2_.reset();
    form10_.reset();
    form8_.reset();
    form1_.reset();
}

Form1& AppSuite::CreateMainWindow()
{
    if (!form1_) {
        form1_ = std::make_unique<Form1>(*this);
        form1_->StartHomePage();
        // The preferences window is loaded with the main window: start-up fills its boxes.
        form4_ = std::make_unique<Form4>(*this);
        form1_->SetPreferencesWindow(form4_.get());
        MailViewControls mailView;
        mailView.List1 = form1_->List1;
        mailView.searchBar = form1_->mailSearch;
        mailView.Webster1 = form1_->Webster1;
        mailView.FileEntryBox = form1_->FileEntryBox;
        for (int i = 0; i < 4; ++i) {
            mailView.icons[i] = form1_->MailViewIcon(i);
            mailView.captions[i] = form1_->MailViewCaption(i);
        }
        mailReader_ = std::make_unique<MailReader>(*this, mailView);
    }
    return *form1_;
}

void AppSuite::Start(bool show)
{
    CreateMainWindow().Load();
    if (show) {
        // Without a window manager "maximized" means nothing: cover the screen ourselves first.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            form1_->setGeometry(screen->availableGeometry());
        }
        form1_->showMaximized();
    }
}

// ---- Main window

void AppSuite::OldmailBtn()
{
    form1_->OldmailBtn();
}

void AppSuite::GetmailBtn()
{
    if (form3_) {
        form3_->CloseClicked();  // ends the cycle in progress
    }
    OpenMailCheck();
}

void AppSuite::DelBtn()
{
    if (mailReader_) {
        mailReader_->DelBtn();
    }
}

void AppSuite::Telephone()
{
    form1_->Telephone();
}

void AppSuite::LoadIntoBrowser(const std::string& address)
{
    form1_->LoadIntoBrowser(address);
}

void AppSuite::ShowInBrowserView(const std::string& address)
{
    // The address box names the page the view shows, a preview as much as a message.
    form1_->FileEntryBox->setText(QString::fromUtf8(address));
    form1_->Webster1->SetPageAddress(address);
}

void AppSuite::SetAddressBox(const std::string& text)
{
    form1_->FileEntryBox->setText(QString::fromUtf8(text));
}

void AppSuite::ShowReturnButton()
{
    form1_->ShowReturnButton();
}

void AppSuite::RefreshMailList()
{
    const bool checking = MailCheckBusy();
    if (checking && listRefreshPause_ && listRefreshPause_->isActive()) {
        listRefreshWaiting_ = true;
        return;
    }
    listRefreshWaiting_ = false;
    form1_->RefreshMailList();
    if (!checking)
        return;
    if (!listRefreshPause_) {
        listRefreshPause_ = std::make_unique<QTimer>();
        listRefreshPause_->setSingleShot(true);
        listRefreshPause_->setInterval(250);
        QObject::connect(listRefreshPause_.get(), &QTimer::timeout, [this] {
            if (listRefreshWaiting_)
                RefreshMailList();
        });
    }
    listRefreshPause_->start();
}

// ---- Preferences window

void AppSuite::ShowPreferences()
{
    form4_->show();
    form4_->raise();
}

LiveSettings AppSuite::Settings()
{
    return form4_ ? form4_->Live() : LiveSettings{};
}

// ---- Write Mail window

Form2& AppSuite::ComposerWindow()
{
    if (!form2_) {
        form2_ = std::make_unique<Form2>(*this);
        form2_->Load();
    }
    return *form2_;
}

void AppSuite::ShowComposer()
{
    ComposerWindow().ShowWindow();
}

void AppSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    ComposerWindow().Fill(to, subject, body);
}

void AppSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    Form2& composer = ComposerWindow();
    to = composer.Text2->text().toUtf8().toStdString();
    subject = composer.Text4->text().toUtf8().toStdString();
    body = composer.Body();
}

void AppSuite::ComposeQueue(const std::string& to, const std::string& subject, const std::string& body)
{
    // Straight into the queue: a draft in the Write Mail window, its attachment and its mailing
    // lists stay where they are and go nowhere with this message.
    QueueMessageFile(platform_, to, subject, body);
    if (form2_) {
        form2_->QueueChanged();
    }
}

void AppSuite::SetComposerCc(const std::string& ccList)
{
    ComposerWindow().SetCcList(ccList);
}

// ---- Mail check and sorting windows

void AppSuite::ShowMailCheck()
{
    if (form3_ && !form3_->Closed()) {
        form3_->show();
        form3_->raise();
        return;
    }
    OpenMailCheck();
}

void AppSuite::OpenMailCheck()
{
    form3_ = std::make_unique<Form3>(*this);
    Form3* form = form3_.get();
    // The window closes itself (end of mail, "&Close", a retry): it goes once its handler returns.
    QObject::connect(form, &Form3::Finished, form, [this, form] {
        if (form3_.get() == form) {
            form3_.release();
        }
        // The list shows every message the check stored once it ends, the newest in sight.
        if (listRefreshWaiting_) {
            listRefreshWaiting_ = false;
            form1_->RefreshMailList();
        }
        form1_->List1->ShowNewest();
        form->deleteLater();
    });
    form->Open();
}

Form10& AppSuite::SortingWindow()
{
    if (!form10_) {
        form10_ = std::make_unique<Form10>(*this);
        if (sortRulesPending_) {
            sortRulesPending_ = false;
            form10_->LoadRules();
        }
    }
    return *form10_;
}

void AppSuite::ShowSorting()
{
    SortingWindow().show();
    form10_->raise();
}

void AppSuite::LoadSortRules()
{
    // The sorting window is made at its first use and reads the rules then; start-up does not
    // wait for it.
    if (form10_) {
        form10_->LoadRules();
    } else {
        sortRulesPending_ = true;
    }
}

std::array<SortRuleFields, 2> AppSuite::SortRules()
{
    if (!form10_ && sortRulesPending_) {
        SortingWindow();
    }
    return form10_ ? form10_->Rules() : std::array<SortRuleFields, 2>{};
}

// ---- Channels, FTP, store

clicker& AppSuite::Clicker()
{
    if (!clicker_) {
        clicker_ = std::make_unique<clicker>(*this);
        QObject::connect(clicker_.get(), &clicker::NewChannelFormRequested, clicker_.get(), [this] {
            Form11().show();
            form11_->raise();
        });
    }
    return *clicker_;
}

form11& AppSuite::Form11()
{
    if (!form11_) {
        form11_ = std::make_unique<form11>(*this);
    }
    return *form11_;
}

void AppSuite::ShowChannels()
{
    Clicker().ShowChanger();
}

void AppSuite::TuneChannel(const std::string& number)
{
    Clicker().ShowChanger();
    clicker_->SetReadout(number);
    clicker_->EnterBtnClick();
}

void AppSuite::ChannelPageLoaded(const std::string& address)
{
    ChannelOfferPageLoaded(address, platform_.appFolder, [this]() -> form11& { return Form11(); });
}

void AppSuite::ShowFtp()
{
    if (!ftpform_) {
        ftpform_ = std::make_unique<ftpform>(*this);
    }
    ftpform_->show();
    ftpform_->raise();
}

void AppSuite::OpenFtpAddress(const std::string& host, const std::string& path)
{
    if (!ftpform_) {
        ftpform_ = std::make_unique<ftpform>(*this);
    }
    ftpform_->OpenAddress(host, path);
    ftpform_->show();
    ftpform_->raise();
}

void AppSuite::OpenStore(const std::string& address)
{
    if (!bank1_) {
        bank1_ = std::make_unique<bank1>(*this);
    }
    bank1_->OpenAddress(address);
    bank1_->show();
    bank1_->raise();
}

// ---- Help and exit

void AppSuite::ShowAbout()
{
    if (!form8_) {
        form8_ = std::make_unique<Form8>(form1_.get());
    }
    form8_->show();
    form8_->raise();
}

void AppSuite::Exit()
{
    if (exiting_) {
        return;
    }
    exiting_ = true;
    // Work in progress stops where it is: the windows close and the event loop ends.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

// ---- Mail check

bool AppSuite::MailCheckBusy()
{
    return form3_ && form3_->Busy();
}

bool AppSuite::MailViewShown()
{
    return form1_ && form1_->MailViewShown();
}

// ---- Write Mail window

bool AppSuite::ComposerHoldsUnsentText()
{
    if (!form2_) {
        return false;
    }
    std::string to;
    std::string subject;
    std::string body;
    ReadComposer(to, subject, body);
    for (const std::string* text : {&to, &subject, &body}) {
        if (text->find_first_not_of(" \t\r\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace tess
