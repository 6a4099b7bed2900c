#include "app/app_suite.h"

#include "components/webster.h"
#include "platform/platform.h"
#include "shell/form1.h"
#include "shell/form8.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace tess {

AppSuite::AppSuite(Platform& platform, ComponentFactory& components)
    : platform_(platform)
    , components_(components)
{
}

AppSuite::~AppSuite()
{
    exiting_ = true;
    form8_.reset();
    form1_.reset();
}

Form1& AppSuite::CreateMainWindow()
{
    if (!form1_) {
        form1_ = std::make_unique<Form1>(*this);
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
}

void AppSuite::DelBtn()
{
}

void AppSuite::Telephone()
{
}

void AppSuite::LoadIntoBrowser(const std::string& address)
{
    form1_->LoadIntoBrowser(address);
}

void AppSuite::ShowInBrowserView(const std::string& address)
{
    form1_->Webster1->SetPageAddress(address);
}

void AppSuite::SetAddressBox(const std::string& text)
{
    form1_->FileEntryBox->setText(QString::fromUtf8(text));
}

void AppSuite::ShowReturnButton()
{
}

void AppSuite::RefreshMailList()
{
    form1_->RefreshMailList();
}

// ---- Preferences window

void AppSuite::ShowPreferences()
{
}

LiveSettings AppSuite::Settings()
{
    return {};
}

// ---- Write Mail window

void AppSuite::ShowComposer()
{
}

void AppSuite::FillComposer(const std::string&, const std::string&, const std::string&)
{
}

void AppSuite::ComposeQueue(const std::string&, const std::string&, const std::string&)
{
}

// ---- Mail check and sorting windows

void AppSuite::ShowMailCheck()
{
}

void AppSuite::ShowSorting()
{
}

// ---- Channels, FTP, store

void AppSuite::ShowChannels()
{
}

void AppSuite::TuneChannel(const std::string&)
{
}

void AppSuite::ChannelPageLoaded(const std::string&)
{
}

void AppSuite::ShowFtp()
{
}

void AppSuite::OpenFtpAddress(const std::string&, const std::string&)
{
}

void AppSuite::OpenStore(const std::string&)
{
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

}  // namespace tess
