// The main window's mail view: the mail list in the browser view's place, and the switch between them.
#include "shell/main_window.h"

#include "components/webster.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_search_bar.h"
#include "platform/textfile.h"

#include <QWidget>

namespace tess {

void MainWindow::RefreshMailList()
{
    // Only what the index gained since the last look is read; rows are decoded when first shown.
    // At start-up the list is read once the start page is up (or when it is first wanted).
    mailList->Refresh();
}

void MainWindow::OldmailBtn()
{
    ToggleMailView();
}

void MainWindow::ToggleMailView()
{
    QWidget* view = browserView->Widget();
    view->setVisible(view->isHidden());
    const bool mailView = view->isHidden();
    mailList->setVisible(mailView);
    mailSearch->setVisible(mailView);
    // The search index is brought up to date once the mail view is first wanted, not at start-up.
    if (mailView)
        mailSearch->Start();
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->setVisible(mailView);
        MailViewCaption(i)->setVisible(mailView);
    }
}

bool MainWindow::MailViewShown() const
{
    return browserView->Widget()->isHidden();
}

}  // namespace tess
