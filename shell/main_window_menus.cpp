// The main window's menus and the commands they and the icons share.
#include "shell/main_window.h"

#include "components/webster.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_search_bar.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "shell/bookmarks_window.h"
#include "shell/icon_button.h"
#include "suite/suite.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace tess {

namespace {

// These pages are looked up in the folder apppath_txt names.
const char* const kHelpPage = "qhelp.htm";
const char* const kSamplePage1 = "sample1.htm";
const char* const kSamplePage2 = "sample2.htm";
const char* const TodaysNewsAddress = "https://apnews.com/";
const char* const WebSearchAddress = "https://duckduckgo.com/";
const char* const SharewareAddress = "https://sourceforge.net/directory/";

}  // namespace

// Called again, this would append a second set of menus and keys, since everything is added to
// what the bar and window already hold. The captions double as lookup keys for MenuAction, so
// changing one, even its ampersand or a trailing blank, changes what a search for it finds.
void MainWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Gives back the new action so that the caller can connect, disable or keep it. Left out, the
    // shortcut is an empty key sequence, which means none.
    auto add = [this](QMenu* menu, const char* caption, const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    connect(add(file, "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this, &MainWindow::OpenLocalFile);
    // Ctrl+L goes to the address box, as in every browser (below).
    connect(add(file, "&Load"), &QAction::triggered, this, &MainWindow::LoadClicked);
    connect(add(file, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this, &MainWindow::SavePageShown);
    file->addSeparator();
    QAction* exitAction = add(file, "&Exit", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, &MainWindow::ExitClicked);

    QMenu* prefs = bar->addMenu(QStringLiteral("&Preferences"));
    connect(add(prefs, "&Configure System", QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, this,
            [this] { suite_.ShowPreferences(); });
    // Kept in a member because SetImageLoading sets the tick too when it is called from elsewhere.
    loadImagesAction_ = add(prefs, "&Load Images", QKeySequence(Qt::CTRL | Qt::Key_I));
    loadImagesAction_->setCheckable(true);
    loadImagesAction_->setChecked(true);
    // The action has already flipped its tick when this runs: the tick is the new state.
    connect(loadImagesAction_, &QAction::triggered, this, &MainWindow::SetImageLoading);
    prefs->addSeparator();
    // The lambda drops the checked flag that the triggered signal carries.
    connect(add(prefs, "&Source "), &QAction::triggered, this, [this] { browserView->ShowSource(); });
    connect(add(prefs, "&History"), &QAction::triggered, this, [this] { browserView->ShowHistory(); });
    prefs->addSeparator();
    connect(add(prefs, "&Dismiss Page"), &QAction::triggered, this, &MainWindow::DismissPageShown);

    QMenu* mail = bar->addMenu(QStringLiteral("&Mail Options"));
    QAction* openOld = add(mail, "&Open Old");
    connect(openOld, &QAction::triggered, this, &MainWindow::ToggleMailView);
    connect(add(mail, "&Get New "), &QAction::triggered, this, [this] { suite_.GetmailBtn(); });
    connect(add(mail, "&Write "), &QAction::triggered, this, [this] { suite_.ShowComposer(); });
    mail->addSeparator();
    connect(add(mail, "&Sorting"), &QAction::triggered, this, [this] { suite_.ShowSorting(); });
    mail->addSeparator();
    connect(add(mail, "&Update Password"), &QAction::triggered, this, &MainWindow::UpdatePassword);

    // Menus without entries act on their title.
    connect(bar->addAction(QStringLiteral("&FTP")), &QAction::triggered, this, [this] { suite_.ShowFtp(); });
    connect(bar->addAction(QStringLiteral("&Channels")), &QAction::triggered, this,
            [this] { suite_.ShowChannels(); });

    QMenu* bookmark = bar->addMenu(QStringLiteral("&Bookmark"));
    // The three fixed addresses go straight to the browser view and start the load timers; they
    // skip the sorting by address kind that DispatchAddress does for typed ones.
    connect(add(bookmark, "&Today's News"), &QAction::triggered, this, [this] { LoadIntoBrowser(TodaysNewsAddress); });
    connect(add(bookmark, "We&b Search"), &QAction::triggered, this, [this] { LoadIntoBrowser(WebSearchAddress); });
    connect(add(bookmark, "&Shareware"), &QAction::triggered, this, [this] { LoadIntoBrowser(SharewareAddress); });
    bookmark->addSeparator();
    connect(add(bookmark, "Bookmark", QKeySequence(Qt::CTRL | Qt::Key_B)), &QAction::triggered, this,
            &MainWindow::ShowBookmarks);

    QMenu* comms = bar->addMenu(QStringLiteral("&Communications"));
    connect(add(comms, "&Voice Chat"), &QAction::triggered, this, &MainWindow::VoiceChatClicked);
    comms->addSeparator();
    // Greyed out and connected to nothing, like the banking entry below.
    add(comms, "Vi&deo Conference")->setEnabled(false);
    comms->addSeparator();
    add(comms, "&Online Banking")->setEnabled(false);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* about = add(help, "&About");
    connect(about, &QAction::triggered, this, [this] { suite_.ShowAbout(); });
    connect(add(help, "&Credits"), &QAction::triggered, this, &MainWindow::ShowCredits);
    // The help and sample pages start no timers.
    connect(add(help, "Email &Sample1"), &QAction::triggered, this,
            [this] { browserView->SetPageAddress("file://" + AppendName(apppath_txt, kSamplePage1)); });
    connect(add(help, "Email S&ample2"), &QAction::triggered, this,
            [this] { browserView->SetPageAddress("file://" + AppendName(apppath_txt, kSamplePage2)); });
    help->addSeparator();
    connect(add(help, "&Help ", QKeySequence(Qt::CTRL | Qt::Key_H)), &QAction::triggered, this,
            [this] { browserView->SetPageAddress(FileAddress(AppendName(apppath_txt, kHelpPage))); });

    // The browser's keys, as users know them from other browsers; they act as the icons do.
    auto key = [this](std::initializer_list<QKeySequence> keys, auto&& handler) {
        // These actions sit in no menu. Adding them to the window itself is what makes their
        // shortcuts work, and the window owns them as their parent.
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // The handler may be a lambda or a member function, as with Escape below; connect takes
        // both with this as the context.
        connect(action, &QAction::triggered, this, handler);
        keyActions_.push_back(action);
    };
    key({QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { browserView->GoBack(); });
    key({QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { browserView->GoForward(); });
    key({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { browserView->Reload(); });
    key({QKeySequence(Qt::Key_Escape)}, &MainWindow::StopIconClicked);
    // Find, in the mail view: the search box over the list.
    key({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
        // With the browser view showing, the key does nothing.
        if (MailViewShown())
            mailSearch->FocusBox();
    });
    key({QKeySequence(Qt::CTRL | Qt::Key_L)}, [this] {
        FileEntryBox->setFocus(Qt::ShortcutFocusReason);
        FileEntryBox->selectAll();
    });
}

// Finds an action by its exact caption, each title on the bar before the entries under it, and one
// level deep only. The first match wins and no match gives null, so callers must check. Blanks
// count: "&Help" is the menu's title, while "&Help " is the entry inside it.
QAction* MainWindow::MenuAction(const QString& caption) const
{
    for (QAction* top : menuBar()->actions()) {
        if (top->text() == caption) {
            return top;
        }
        // Titles that act by themselves, such as FTP, have no menu and give null here.
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                if (action->text() == caption) {
                    return action;
                }
            }
        }
    }
    return nullptr;
}

// Takes the same path as an address typed in the box, so a mailto address entered here opens the
// composer instead of loading a page. Cancel and an empty entry both do nothing.
void MainWindow::LoadClicked()
{
    const std::string address = suite_.platform().dialogs.Input("Enter URL To Load", "Load URL");
    if (!address.empty()) {
        DispatchAddress(address);
    }
}

// Shows a local file in the browser view without starting the load timers. The current folder
// becomes the home folder here; DispatchAddress and OnLinkFollowed set it back to the program's
// folder before they act.
void MainWindow::OpenLocalFile()
{
    const std::string home = HomeFolder();
    QDir::setCurrent(QString::fromUtf8(home));
    // The dialog starts from the file chosen last, or from the home folder when none is
    // remembered.
    const std::string chosen =
        suite_.platform().dialogs.OpenFile("Open", openFileName_.empty() ? home : openFileName_);
    // Cancel leaves the dialog's name from its last use, as the dialog keeps it.
    if (!chosen.empty()) {
        openFileName_ = chosen;
    }
    // Reached only when the user cancels with nothing remembered. After an earlier choice of
    // a.htm, a cancel passes this test and a.htm is loaded again.
    if (openFileName_.empty()) {
        return;
    }
    browserView->SetPageAddress(FileAddress(openFileName_));
}

void MainWindow::SavePageShown()
{
    // Forgets the file last opened, even if the save is then cancelled: the next Open starts at
    // the home folder, and cancelling that one loads nothing.
    openFileName_.clear();
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string chosen = dialogs.SaveFile("Save", HomeFolder());
    if (chosen.empty()) {
        return;
    }
    // SavePage tells by its result whether the file was written, and the user hears of either
    // outcome.
    if (browserView->SavePage(chosen)) {
        dialogs.Message("Site Saved To Disk");
    } else {
        dialogs.Message("The page could not be saved to " + chosen + ".");
    }
    openFileName_.clear();
}

void MainWindow::DismissPageShown()
{
    browserView->DismissPage(browserView->PageAddress());
    // The address is asked for again because dismissing changes the page shown. When no page is
    // left, the home page is loaded so that the view is not left without one.
    if (browserView->PageAddress() == kNoPageAddress) {
        browserView->SetPageAddress(browserView->HomePage());
    }
    browserView->Widget()->update();
}

// Brings the menu tick, the browser view's setting and the loadimage widget to the same state.
// Setting the tick from code does not emit triggered, so this does not call itself again through
// the menu's connection.
void MainWindow::SetImageLoading(bool on)
{
    loadImagesAction_->setChecked(on);
    browserView->SetLoadImages(on);
    loadimage->setVisible(on);
}

void MainWindow::ShowBookmarks()
{
    // The window is made and its file read on first use only; later calls show the same window
    // again with what it holds.
    if (!bookmarksWindow_) {
        bookmarksWindow_ = std::make_unique<BookmarksWindow>(suite_, apppath_txt, this);
        bookmarksWindow_->LoadFile();
    }
    // Set at every opening, so the box offers the page shown now and not the one from the last
    // time.
    bookmarksWindow_->addressBox->setText(QString::fromUtf8(browserView->PageAddress()));
    bookmarksWindow_->show();
    bookmarksWindow_->raise();
}

void MainWindow::ShowCredits()
{
    suite_.platform().dialogs.Message(
        "The following free programs come with this version of Tessarine:\r\n"
        "1) HTML Colour Picker version 3.0 - the Tessarine team, colours@tessarine.example\r\n"
        "2) Speak Freely - its author can be reached through the address in the program's About box\r\n"
        "You may contact these vendors for new versions or commercial versions of their products");
}

void MainWindow::UpdatePassword()
{
    // Assigned through the reference the suite hands out, so the suite's own password changes at
    // once and the window keeps no copy.
    suite_.MailPassword() = suite_.platform().dialogs.MaskedInput("Please Enter Password", "Password");
}

}  // namespace tess
