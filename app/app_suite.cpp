#include "app/app_suite.h"

#include "platform/platform.h"
#include "shell/form1.h"
#include "shell/form8.h"

#include <QApplication>
#include <QGuiApplication>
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

void AppSuite::OldmailBtn()
{
    form1_->OldmailBtn();
}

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
