/*
 * Drives the main window and its bookmark window through menu entries, buttons and handlers, and
 * looks for the effects in the bookmark file, in the page view's record of loads and calls, and in
 * the recorded dialogs. A test calls Start for its main window; a second call plays the next run
 * of the program, so bookmarks found there come from the file. The later tests leave the bookmarks
 * and cover fixed pages, dismissing a page, image loading, open and save, and the credits.
 */
#include "platform/paths.h"
#include "platform/textfile.h"
#include "shell/bookmarks_window.h"
#include "shell/icon_button.h"
#include "shell/main_window.h"
#include "tests/shell/shell_harness.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace tess {
namespace {

class BookmarksTest : public ShellTest {
protected:
    // The menu action runs its handler before trigger returns, so the window can be used at once.
    // Called twice on one main window it gives the same bookmark window, not a fresh one.
    BookmarksWindow& OpenBookmarks(MainWindow& form)
    {
        form.MenuAction(QStringLiteral("Bookmark"))->trigger();
        return *form.BookmarkWindow();
    }
    // The bracketed text stands for a file that cannot be read, so a missing file and an empty one
    // compare differently.
    std::string BookmarkFile() { return ReadFileBytes(AppFile("bookmark.txt")).value_or("<none>"); }
};

TEST_F(BookmarksTest, ThreeEntriesGiveThirtyOneLines)
{
    MainWindow& form = Start();
    // Set before the window opens, because the address box is expected to come up holding the
    // current page.
    View().SetPageAddress("http://a.example/");
    BookmarksWindow& bookmarks = OpenBookmarks(form);
    EXPECT_TRUE(bookmarks.isVisible());
    EXPECT_EQ(bookmarks.windowTitle(), QStringLiteral("Bookmark"));
    // A missing file is created with one empty line.
    EXPECT_EQ(BookmarkFile(), "\r\n");
    EXPECT_EQ(bookmarks.bookmarkList->count(), 0);
    EXPECT_EQ(bookmarks.addressBox->text(), QStringLiteral("http://a.example/"));

    bookmarks.add_btn->click();
    // Adding empties the box, so the loop below fills it anew for each click. It adds the same
    // address twice to show that duplicates are kept.
    EXPECT_TRUE(bookmarks.addressBox->text().isEmpty());
    for (const char* address : {"http://b.example/", "http://b.example/"}) {
        bookmarks.addressBox->setText(QString::fromUtf8(address));
        bookmarks.add_btn->click();
    }
    EXPECT_EQ(bookmarks.Entries(),
              (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://b.example/"}));

    // Saved from another current folder: still the application folder's file.
    QDir::setCurrent(dir_.path());
    bookmarks.save_btn->click();
    EXPECT_FALSE(bookmarks.isVisible());
    const std::string bytes = BookmarkFile();
    std::string expected = "http://a.example/\r\nhttp://b.example/\r\nhttp://b.example/\r\n";
    // Three entries and 28 empty lines make the 31 lines.
    for (int i = 0; i < 28; ++i) {
        expected += "\r\n";
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(SplitLines(bytes).size(), 31u);
    // Three entries fit into the 31 lines, so saving says nothing, unlike the test with forty.
    EXPECT_TRUE(dialogs_.shown.empty());

    // Read back at the next start.
    MainWindow& again = Start();
    EXPECT_EQ(OpenBookmarks(again).Entries(),
              (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://b.example/"}));
}

TEST_F(BookmarksTest, FortyEntriesAreReadAndWrittenWhole)
{
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back("http://site" + std::to_string(i) + ".example/");
    }
    // Written before the window is opened, since that is when the entries are read.
    ASSERT_TRUE(WriteFileAtomic(AppFile("bookmark.txt"), JoinLinesCrLf(forty)));
    MainWindow& form = Start();
    BookmarksWindow& bookmarks = OpenBookmarks(form);
    EXPECT_EQ(bookmarks.Entries(), forty);
    bookmarks.save_btn->click();
    EXPECT_EQ(SplitLines(BookmarkFile()), forty);
    // Read after opening and saving, so the single message covers both steps together. The ASSERT
    // on the size protects the index in the next check.
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("more than 31 lines"), std::string::npos) << messages[0];
}

TEST_F(BookmarksTest, CancelKeepsRemovalsForTheRunOnly)
{
    // The empty line in the middle is no entry: the list shows two.
    ASSERT_TRUE(WriteFileAtomic(AppFile("bookmark.txt"), "http://a.example/\r\n\r\nhttp://b.example/\r\n"));
    MainWindow& form = Start();
    BookmarksWindow& bookmarks = OpenBookmarks(form);
    ASSERT_EQ(bookmarks.bookmarkList->count(), 2);

    // No row is selected yet, so the handler asks for one and removes nothing.
    bookmarks.RemoveClicked();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Click on the item to remove"});
    EXPECT_EQ(bookmarks.bookmarkList->count(), 2);

    bookmarks.bookmarkList->setCurrentRow(0);
    bookmarks.remove_btn->click();
    bookmarks.cancel_btn->click();
    EXPECT_FALSE(bookmarks.isVisible());
    // The file still has its empty line, so cancelling did not write it again in a tidied form.
    EXPECT_EQ(BookmarkFile(), "http://a.example/\r\n\r\nhttp://b.example/\r\n");

    // Same run: the window is only shown again, with the removal.
    EXPECT_EQ(&OpenBookmarks(form), &bookmarks);
    EXPECT_EQ(bookmarks.Entries(), std::vector<std::string>{"http://b.example/"});

    // A new run reads the untouched file, and the removed entry is back.
    MainWindow& again = Start();
    EXPECT_EQ(OpenBookmarks(again).Entries(), (std::vector<std::string>{"http://a.example/", "http://b.example/"}));
}

TEST_F(BookmarksTest, DoubleClickLoadsTheEntry)
{
    ASSERT_TRUE(WriteFileAtomic(AppFile("bookmark.txt"), "http://a.example/\r\nhttp://b.example/\r\n"));
    MainWindow& form = Start();
    BookmarksWindow& bookmarks = OpenBookmarks(form);
    // Both timers are stopped first; had they been running already, finding them active at the end
    // would prove nothing about the double click.
    form.loadIndicatorTimer->stop();
    form.loadStatusTimer->stop();
    // Rows count from 0, so 1 is the second entry.
    bookmarks.EntryDoubleClicked(1);
    EXPECT_EQ(View().loads.back(), "http://b.example/");
    EXPECT_FALSE(bookmarks.isVisible());
    EXPECT_TRUE(form.loadIndicatorTimer->isActive());
    EXPECT_TRUE(form.loadStatusTimer->isActive());
}

TEST_F(BookmarksTest, FixedPagesHelpAndSamples)
{
    MainWindow& form = Start();
    // The menu caption, the address it must load and whether the two load timers run afterwards:
    // they do for the web pages and do not for the local files.
    struct Case {
        const char* caption;
        std::string address;
        bool timers;
    };
    const Case cases[] = {
        {"&Today's News", "https://apnews.com/", true},
        {"We&b Search", "https://duckduckgo.com/", true},
        {"&Shareware", "https://sourceforge.net/directory/", true},
        {"&Help ", "FILE://" + appFolder_ + "/qhelp.htm", false},
        {"Email &Sample1", "file://" + appFolder_ + "/sample1.htm", false},
        {"Email S&ample2", "file://" + appFolder_ + "/sample2.htm", false},
    };
    for (const Case& c : cases) {
        // Stopped in each round so that a timer started by the row before cannot pass for this
        // row's result.
        form.loadIndicatorTimer->stop();
        form.loadStatusTimer->stop();
        form.MenuAction(QString::fromUtf8(c.caption))->trigger();
        EXPECT_EQ(View().loads.back(), c.address) << c.caption;
        EXPECT_EQ(form.loadIndicatorTimer->isActive(), c.timers) << c.caption;
        EXPECT_EQ(form.loadStatusTimer->isActive(), c.timers) << c.caption;
    }
    form.MenuAction(QStringLiteral("&History"))->trigger();
    form.MenuAction(QStringLiteral("&Source "))->trigger();
    // Loads and calls are recorded apart: the six pages loaded above leave no trace in this list.
    EXPECT_EQ(View().calls, (std::vector<std::string>{"ShowHistory", "ShowSource"}));
}

TEST_F(BookmarksTest, DismissingTheOnlyPageBringsBackTheStartPage)
{
    MainWindow& form = Start();
    // Noted before another page is loaded, to compare with the page that comes back after the
    // dismissal.
    const std::string start = View().HomePage();
    View().FinishLoad("http://a.example/");
    form.MenuAction(QStringLiteral("&Dismiss Page"))->trigger();
    EXPECT_EQ(View().calls.back(), "DismissPage http://a.example/");
    EXPECT_EQ(View().loads.back(), start);
}

TEST_F(BookmarksTest, ImageLoadingInItsThreePlaces)
{
    MainWindow& form = Start();
    QAction* menu = form.MenuAction(QStringLiteral("&Load Images"));
    // Reads all three places afresh at each call: the menu's tick, the view's setting and the
    // loadimage button. isHidden tells whether the button itself was hidden, whereas isVisible
    // would also be false under a parent that is not shown.
    auto state = [&] {
        return std::vector<bool>{menu->isChecked(), View().LoadImages(), !form.loadimage->isHidden()};
    };
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
    menu->trigger();
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
    menu->trigger();
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
    // The two buttons work in opposite directions: clicking loadimage turns images off and hides
    // it, clicking noload turns them on again. The signals are emitted directly, without a mouse
    // event.
    Q_EMIT form.loadimage->clicked();
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
    Q_EMIT form.noload->clicked();
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
}

TEST_F(BookmarksTest, OpenKeepsTheDialogsNameUntilSaveEmptiesIt)
{
    MainWindow& form = Start();
    QAction* open = form.MenuAction(QStringLiteral("&Open"));
    QAction* save = form.MenuAction(QStringLiteral("&Save"));
    // Loads are counted from here, because the start itself may already have loaded a page.
    const std::size_t before = View().loads.size();
    open->trigger();  // cancelled, nothing earlier
    EXPECT_EQ(View().loads.size(), before);
    EXPECT_EQ(Utf8(QDir::currentPath()), HomeFolder());

    // One queued answer serves one dialog. The first open takes it; the second finds none, counts
    // as cancelled and loads the earlier file again, which makes two loads since the start.
    dialogs_.answers.push_back("/tmp/some page.htm");
    open->trigger();
    EXPECT_EQ(View().loads.back(), "FILE:///tmp/some page.htm");
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    open->trigger();  // cancelled: the earlier file again
    EXPECT_EQ(View().loads.size(), before + 2);
    EXPECT_EQ(View().loads.back(), "FILE:///tmp/some page.htm");

    save->trigger();  // cancelled: nothing saved, nothing said
    EXPECT_TRUE(View().calls.empty());
    EXPECT_TRUE(dialogs_.Messages().empty());
    // Even the cancelled Save has emptied the remembered name, so this cancelled open has nothing
    // to fall back on and the count stays at two.
    open->trigger();  // cancelled after a Save: nothing
    EXPECT_EQ(View().loads.size(), before + 2);

    dialogs_.answers.push_back("/tmp/saved.htm");
    save->trigger();
    // The list holds this one call alone, which also shows that the cancelled Save did not reach
    // the view.
    EXPECT_EQ(View().calls, std::vector<std::string>{"SavePage /tmp/saved.htm"});
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Site Saved To Disk"});
}

TEST_F(BookmarksTest, CreditsAreOneBoxOfFourLines)
{
    MainWindow& form = Start();
    form.MenuAction(QStringLiteral("&Credits"))->trigger();
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::vector<std::string> lines = SplitLines(messages[0]);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 3), "1) ");
    EXPECT_EQ(lines[2].substr(0, 15), "2) Speak Freely");
    EXPECT_EQ(lines[3], "You may contact these vendors for new versions or commercial versions of their products");
}

}  // namespace
}  // namespace tess
