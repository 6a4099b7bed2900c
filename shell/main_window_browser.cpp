// The main window's browser view: loads, the load indicator and the title line's status.
#include "shell/main_window.h"

#include "components/webster.h"
#include "mailstore/mail_list.h"
#include "platform/textfile.h"
#include "shell/icon_button.h"
#include "shell/load_status.h"
#include "suite/suite.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace tess {

void MainWindow::LoadIntoBrowser(const std::string& address)
{
    browserView->SetPageAddress(address);
    StartLoadTimers();
}

void MainWindow::StartLoadTimers()
{
    loadIndicatorTimer->start();
    loadStatusTimer->start();
}

void MainWindow::StopLoadIndicator()
{
    loadIndicatorTimer->stop();
    reloadIcon->show();
}

void MainWindow::LoadStatusTick()
{
    const int state = browserView->LoadStatus("");
    const char* title = LoadStatusTitle(state);
    if (title != nullptr) {
        titleLine->setText(QString::fromUtf8(title));
    }
    if (state == Webster::LoadFailed || state == Webster::ServerError) {
        StopLoadIndicator();
    }
    if (state == Webster::LoadFailed) {
        loadStatusTimer->stop();
    }
}

void MainWindow::LoadIndicatorTick()
{
    reloadIcon->setVisible(reloadIcon->isHidden());
}

void MainWindow::StopIconClicked()
{
    unsetCursor();
    browserView->StopLoading();
    StopLoadIndicator();
}

void MainWindow::OnPageLoaded(const std::string& address)
{
    // After the first page has painted: the keyring may take its time, and the mail list of a
    // long index is read.
    if (!savedPasswordRead_) {
        QTimer::singleShot(0, this, &MainWindow::ReadSavedPasswordOnce);
    }
    if (!mailList->Loaded()) {
        QTimer::singleShot(0, mailList, &MailList::Load);
    }
    StopLoadIndicator();
    loadStatusTimer->stop();
    // The address box names the page shown, however it came (a link, a step back, a preview),
    // unless the user is typing there.
    if (!FileEntryBox->hasFocus() && !address.empty())
        FileEntryBox->setText(QString::fromUtf8(address));
    titleLine->setText(QString::fromUtf8(browserView->PageTitle(address)));
    suite_.ChannelPageLoaded(address);
}

void MainWindow::OnLinkHover(const std::string& address, bool flag)
{
    if (flag) {
        linkShown_ = true;
        titleLine->setText(QStringLiteral("URL: ") + QString::fromUtf8(address));
    } else if (linkShown_) {
        // Only a link's address gives way to the title: the engine also reports "no link" as a
        // page loads, and the state of the load must stay in the title line then.
        linkShown_ = false;
        titleLine->setText(QString::fromUtf8(browserView->PageTitle(browserView->PageAddress())));
    }
}

void MainWindow::EndLoadShowingPage()
{
    StopLoadIndicator();
    loadStatusTimer->stop();
    titleLine->setText(QString::fromUtf8(browserView->PageTitle("")));
}

}  // namespace tess
