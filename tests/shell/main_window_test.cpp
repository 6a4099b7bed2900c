/*
 * Runs the whole program in-process against fake web views, dialogs and a fake keyring, and checks
 * what the main window does at start-up, while pages load, in the mail view, and on keys, menus
 * and downloads. A test prepares the folder and the settings first, then calls Start, which builds
 * an AppSuite and returns its main window; StartPageShown then plays the arrival of the first
 * page, which releases the work put off until then. From there the tests drive the fake view's
 * state and signals and read the result from the form's widgets and timers. A second Start in one
 * test is a restart on the same folder and settings.
 */
#include "app/app_suite.h"
#include "mailstore/mail_list.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "shell/about_window.h"
#include "shell/icon_button.h"
#include "shell/main_layout.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

namespace tess {
namespace {

// Gives std::string, so that a failed comparison prints readable text and the expected values can
// be plain UTF-8 literals.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// One program run on a temporary application folder, a real settings file and fake components.
class MainWindowTest : public PlatformTest<> {
protected:
    // The settings file is left unopened here, so a test can put its own bytes in that place
    // before the first call of Settings.
    MainWindowTest()
        : PlatformTest<>(AppFolderIn::Subfolder, SettingsFile::OpenedLater)
    {
    }

    void SetUp() override { ASSERT_TRUE(host_.Valid()); }

    void TearDown() override { Stop(); }

    // Opens the store on first use and then hands out the same one. Stop does not close it, so
    // what a test writes between two starts is seen by the next run.
    SettingsStore& Settings()
    {
        if (!settings_) {
            settings_ = std::make_unique<SqliteSettingsStore>(settingsPath_);
        }
        return *settings_;
    }

    // Ends a run still going before it builds the next, so references from an earlier Start or
    // View are dangling after this call. The suite is made from the platform and the component
    // factory, so both must exist first.
    MainWindow& Start()
    {
        Stop();
        Settings();
        platform_.emplace(host_.Bind());
        components_ = std::make_unique<FakeComponentFactory>();
        suite_ = std::make_unique<AppSuite>(*platform_, *components_);
        suite_->Start(false);
        return *suite_->Main();
    }

    // The suite goes first because it was built on references to the other two; resetting them
    // earlier would leave it pointing at destroyed objects. Calling this with nothing running does
    // no harm, as Start does on its first call.
    void Stop()
    {
        suite_.reset();
        components_.reset();
        platform_.reset();
    }

    // The first web view made in this run. The vector's at throws when there is none, so a call
    // before Start has made a view fails loudly, provided components_ is set.
    FakeWebster& View() { return *components_->views.at(0); }

    // The start page arrives, and what waits for it runs.
    void StartPageShown()
    {
        // Finishes the first address asked for, which is the start page. Work that waits for the
        // page may be queued rather than run at once, so the events are processed before the test
        // looks.
        View().FinishLoad(View().loads.at(0));
        QApplication::processEvents();
    }

    // A reference into the base class's host_, which is built before this member and outlives it.
    const std::string& settingsPath_ = host_.settingsPath;
    // Declared in the order they are built, so that without a call of Stop they would still be
    // destroyed suite first.
    std::optional<Platform> platform_;
    std::unique_ptr<FakeComponentFactory> components_;
    std::unique_ptr<AppSuite> suite_;
};

// Looks at the state straight after Start, with the start page asked for but not yet arrived.
TEST_F(MainWindowTest, FirstStartMakesFoldersRegistersChannelOneAndLoadsTheStartPage)
{
    MainWindow& form = Start();

    EXPECT_TRUE(FolderExists(appFolder_ + "/mail"));
    EXPECT_TRUE(FolderExists(appFolder_ + "/queue"));
    // Start moves the whole process into the application folder, so relative paths resolve there
    // from now on.
    EXPECT_EQ(Utf8(QDir::currentPath()), appFolder_);
    EXPECT_EQ(form.apppath_txt, appFolder_);

    EXPECT_EQ(Settings().Read("Channels", "1", "0"), "TESSARINE CHANNEL 1");
    EXPECT_EQ(Settings().Read("Chanact", "1", "0"), appFolder_ + "/showone");

    const std::string startPage = "FILE://" + appFolder_ + "/vantiro.htm";
    EXPECT_EQ(View().HomePage(), startPage);
    ASSERT_EQ(View().loads.size(), 1u);
    EXPECT_EQ(View().loads[0], startPage);
    // The status poll runs from the start; the indicator only blinks for loads started later.
    EXPECT_TRUE(form.loadStatusTimer->isActive());
    EXPECT_EQ(form.loadStatusTimer->interval(), 100);
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_EQ(form.loadIndicatorTimer->interval(), 1000);

    // isHidden tells whether the widget itself was hidden, whatever the state of its window, so
    // the check does not need the form on screen.
    EXPECT_FALSE(form.MailViewShown());
    EXPECT_TRUE(form.mailList->isHidden());
    EXPECT_EQ(form.mailList->count(), 0);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, LaterStartLeavesFoldersAndAnExistingChannelOneAlone)
{
    // Made before Start, so the run finds the folders in place; the file inside shows that they
    // were not emptied or made anew.
    ASSERT_TRUE(MakeFolder(appFolder_ + "/mail"));
    ASSERT_TRUE(MakeFolder(appFolder_ + "/queue"));
    std::ofstream(appFolder_ + "/mail/kept.txt") << "stored message";
    // Both halves of channel 1 are set, the name and its action, since start-up would otherwise
    // write its own values for them.
    Settings().Write("Channels", "1", "MY OWN CHANNEL");
    Settings().Write("Chanact", "1", "http://example.org/");

    Start();

    EXPECT_TRUE(FileExists(appFolder_ + "/mail/kept.txt"));
    EXPECT_EQ(Settings().Read("Channels", "1", "0"), "MY OWN CHANNEL");
    EXPECT_EQ(Settings().Read("Chanact", "1", "0"), "http://example.org/");
}

TEST_F(MainWindowTest, DeletedChannelOneComesBackAtTheNextStart)
{
    // The first run registers channel 1, so 7 is written after it. Deleting 1 and letting the next
    // start write it again turns the order 1, 7 into 7, 1.
    Start();
    Settings().Write("Channels", "7", "SEVEN");
    Settings().Write("Chanact", "7", "http://seven.example/");
    Settings().DeleteKey("Channels", "1");
    Settings().DeleteKey("Chanact", "1");

    Start();

    EXPECT_EQ(Settings().Read("Channels", "1", "0"), "TESSARINE CHANNEL 1");
    EXPECT_EQ(Settings().Read("Chanact", "1", "0"), appFolder_ + "/showone");
    // Written again, channel 1 now comes after 7 in both sections, so they stay paired by position.
    const auto channels = Settings().ReadSection("Channels");
    const auto actions = Settings().ReadSection("Chanact");
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(channels[0].first, "7");
    EXPECT_EQ(actions[0].first, "7");
    EXPECT_EQ(channels[1].first, "1");
    EXPECT_EQ(actions[1].first, "1");
}

TEST_F(MainWindowTest, ClearTextPasswordMovesIntoTheKeyring)
{
    // The old place of the password: readable text in the settings file. Start-up must move it out
    // before anything else can be asked for it.
    Settings().Write("Settings", "Text", "s3cret pass");

    Start();
    StartPageShown();

    EXPECT_TRUE(credentials_.hasSecret);
    EXPECT_EQ(credentials_.secret, "s3cret pass");
    // Nothing of the password may stay behind in the settings file once the keyring holds it.
    EXPECT_EQ(Settings().Read("Settings", "Text", "0"), "0");
    EXPECT_EQ(suite_->MailPassword(), "s3cret pass");
    EXPECT_TRUE(dialogs_.Messages().empty());

    // Found once: a later start finds nothing to move and reads the keyring once the start page
    // has arrived, not before.
    credentials_.secret = "changed since";
    // The keyring now holds another value than the first run used, so the password seen below can
    // only come from a fresh read.
    Start();
    EXPECT_EQ(suite_->MailPassword(), "");
    EXPECT_FALSE(suite_->Preferences()->savePasswordCheck->isChecked());
    StartPageShown();
    EXPECT_EQ(suite_->MailPassword(), "changed since");
    EXPECT_TRUE(suite_->Preferences()->savePasswordCheck->isChecked());
    // A second arrival of the page in the same run must not read the keyring again: the value from
    // the first arrival stands.
    credentials_.secret = "read once";
    StartPageShown();
    EXPECT_EQ(suite_->MailPassword(), "changed since");
}

TEST_F(MainWindowTest, ClearTextPasswordWithoutKeyringIsKeptForTheRunOnly)
{
    // With no keyring the password still leaves the settings file, so it lives in memory until the
    // program ends, and one message tells the user.
    credentials_.available = false;
    Settings().Write("Settings", "Text", "s3cret");

    Start();
    QApplication::processEvents();

    EXPECT_EQ(suite_->MailPassword(), "s3cret");
    EXPECT_EQ(Settings().Read("Settings", "Text", "0"), "0");
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
}

TEST_F(MainWindowTest, MailListIsFilledInOrderOfFirstWriting)
{
    // The sender and subject form the key and the file name is the value. The third write has the
    // first one's key, so it replaces m3.txt by m4.txt without adding a row or moving Zed behind
    // Amy.
    Settings().Write("Mail", "Zed <z@example.org>  Last", "m3.txt");
    Settings().Write("Mail", "Amy <a@example.org>  First", "m1.htm");
    Settings().Write("Mail", "Zed <z@example.org>  Last", "m4.txt");  // rewritten: keeps its place

    MainWindow& form = Start();

    // No page has arrived yet, and still the rows are there: asking for them is enough, although
    // Start by itself leaves the list unloaded, as the next test shows.
    ASSERT_EQ(form.mailList->count(), 2);
    EXPECT_EQ(Utf8(form.mailList->TextAt(0)), "Zed <z@example.org>  Last");
    EXPECT_EQ(Utf8(form.mailList->TextAt(1)), "Amy <a@example.org>  First");
    EXPECT_EQ(form.mailList->AllFiles(), (std::vector<std::string>{"m4.txt", "m1.htm"}));
    // Beside each row its raw key, which Delete removes from the index.
    EXPECT_EQ(form.mailList->KeyAt(0), "Zed <z@example.org>  Last");
}

// A long index is read after the start page has come, not before it: start-up does not wait.
TEST_F(MainWindowTest, MailListIsReadOnceTheStartPageIsUp)
{
    Settings().Write("Mail", "Amy....First", "m1.htm");
    MainWindow& form = Start();
    // Asked before anything that wants rows, since such a question could fill the list by itself.
    EXPECT_FALSE(form.mailList->Loaded());
    // Written after Start and before the page arrives, so a list read too early would lack m2.htm
    // unless the refresh is honoured.
    Settings().Write("Mail", "Bo....Second", "m2.htm");
    form.RefreshMailList();
    StartPageShown();
    QApplication::processEvents();
    // Checked before AllFiles, so that the loading cannot be the work of that call.
    ASSERT_TRUE(form.mailList->Loaded());
    EXPECT_EQ(form.mailList->AllFiles(), (std::vector<std::string>{"m1.htm", "m2.htm"}));
}

TEST_F(MainWindowTest, MailListRowsAreDecodedFromTheirFiles)
{
    const std::string mail = appFolder_ + "/mail";
    // The program has not run yet, so the mail folder has to be made here before a file can be
    // written into it.
    QDir().mkpath(QString::fromUtf8(mail));
    ASSERT_TRUE(WriteFileAtomic(mail + "/+1.txt", "From: =?ISO-8859-1?Q?Ren=E9?= <r@x>\r\n"
                                                  "Subject: =?UTF-8?B?Q2Fmw6k=?=\r\n\r\nx\r\n\r\n"));
    // The key keeps the header text as it came, encoded words and leading space included. The row
    // shows it decoded: E9 in ISO-8859-1 becomes C3 A9 in UTF-8, and the Base64 part gives the
    // four letters of the second word.
    Settings().Write("Mail", " =?ISO-8859-1?Q?Ren=E9?=.... =?UTF-8?B?Q2Fmw6k=?=", "+1.txt");

    MainWindow& form = Start();

    ASSERT_EQ(form.mailList->count(), 1);
    EXPECT_EQ(Utf8(form.mailList->TextAt(0)), "Ren\xC3\xA9....Caf\xC3\xA9");
    // The raw key must survive beside the decoded text, because the index entry can only be found
    // by the key it was written under.
    EXPECT_EQ(form.mailList->KeyAt(0), " =?ISO-8859-1?Q?Ren=E9?=.... =?UTF-8?B?Q2Fmw6k=?=");
}

TEST_F(MainWindowTest, BrokenSettingsFileStillStartsAndSaysSoOnce)
{
    {
        // The inner block closes the stream, which flushes the bytes to disk before Start opens
        // the file. They do not begin with SQLite's header, so the file is not accepted as a
        // database.
        std::ofstream garbage(settingsPath_, std::ios::binary);
        garbage << std::string(4096, '\x7f') << "this is not a database";
    }

    MainWindow& form = Start();
    QApplication::processEvents();

    EXPECT_TRUE(FolderExists(appFolder_ + "/mail"));
    EXPECT_TRUE(FolderExists(appFolder_ + "/queue"));
    ASSERT_EQ(View().loads.size(), 1u);
    EXPECT_TRUE(form.loadStatusTimer->isActive());
    // Start-up touches the settings several times, yet the user is told once; pending events run
    // first so that a message put on the queue is counted too.
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
}

TEST_F(MainWindowTest, ViewToggleSwitchesBetweenBrowserAndMailView)
{
    // Three toggles in a row by three different ways: to the mail view, back to the browser, and
    // to the mail view again. Each must start from the state the last one left.
    MainWindow& form = Start();
    form.resize(1024, 768);
    form.show();

    form.ToggleMailView();
    EXPECT_TRUE(form.MailViewShown());
    EXPECT_TRUE(View().Widget()->isHidden());
    EXPECT_FALSE(form.mailList->isHidden());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(form.MailViewIcon(i)->isHidden()) << i;
        EXPECT_FALSE(form.MailViewCaption(i)->isHidden()) << i;
    }

    // The entry button toggles the same way; it does not force the mail view.
    suite_->OldmailBtn();
    EXPECT_FALSE(form.MailViewShown());
    EXPECT_TRUE(form.mailList->isHidden());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(form.MailViewIcon(i)->isHidden()) << i;
        EXPECT_TRUE(form.MailViewCaption(i)->isHidden()) << i;
    }

    // "&Open Old" is a third way to the same toggle.
    form.MenuAction(QStringLiteral("&Open Old"))->trigger();
    EXPECT_TRUE(form.MailViewShown());
}

TEST_F(MainWindowTest, ResizePlacesTheControlsByTheLayoutRules)
{
    MainWindow& form = Start();
    form.show();
    form.resize(1000, 700);
    // Lets the resize reach the form, so that the geometry read below is the final one.
    QApplication::processEvents();

    const QRect frame = form.frameGeometry();
    // The layout rule counts from the frame, title bar and borders included, and in twips, hence
    // frameGeometry and the factor 15. Computing from the frame the window really got keeps the
    // test independent of the window manager's borders.
    const MainLayout l = ComputeMainLayout(frame.width() * 15, frame.height() * 15, frame.top() * 15);
    const QRect view = View().Widget()->geometry();
    EXPECT_EQ(view, QRect(TwipsToPixels(l.browser.left), TwipsToPixels(l.browser.top), TwipsToPixels(l.browser.width),
                          TwipsToPixels(l.browser.height)));
    EXPECT_EQ(form.FileEntryBox->geometry().topLeft(),
              QPoint(TwipsToPixels(l.addressBox.left), TwipsToPixels(l.addressBox.top)));
    EXPECT_EQ(form.reloadIcon->geometry().topLeft(),
              QPoint(TwipsToPixels(l.activityIcon.left), TwipsToPixels(l.activityIcon.top)));
    // The title line is centred on X, half the view's width, measured from the window's edge.
    EXPECT_NEAR(form.titleLine->geometry().center().x(), TwipsToPixels(l.x), 1);
    // The lower row sits 8 pixels (120 twips) below the view.
    EXPECT_EQ(form.reloadIcon->geometry().top(), view.bottom() + 1 + 8);
}

TEST_F(MainWindowTest, StatusPollFollowsTheLoadStates)
{
    MainWindow& form = Start();
    FakeWebster& view = View();

    form.FileEntryBox->setText(QStringLiteral("http://example.org/"));
    // Sets both timers going; the typed address must stay in the box as it was.
    form.LoadIntoBrowser("http://example.org/");
    EXPECT_TRUE(form.loadIndicatorTimer->isActive());
    EXPECT_TRUE(form.loadStatusTimer->isActive());
    EXPECT_EQ(form.FileEntryBox->text(), QStringLiteral("http://example.org/"));

    struct Step {
        int state;
        const char* title;
    };
    // States 0 and 9 have no title of their own, so the line keeps the text of the step before.
    // The order of the rows therefore matters: 0 must follow 1, and 9 must follow 4.
    const Step steps[] = {{1, "Connecting"}, {0, "Connecting"}, {2, "Waiting For Server"},
                          {3, "Loading Page"}, {4, "Loading Images"}, {9, "Loading Images"}};
    for (const auto& step : steps) {
        // The tick is called by hand instead of waiting for the 100 ms timer, so each state is
        // seen exactly when the test sets it.
        view.status = step.state;
        form.LoadStatusTick();
        EXPECT_EQ(Utf8(form.titleLine->text()), step.title) << step.state;
        EXPECT_TRUE(form.loadIndicatorTimer->isActive());
    }

    // The indicator blinks each second.
    const bool shown = !form.reloadIcon->isHidden();
    // Compared with the state before, not with a fixed one, since a tick flips the icon whichever
    // way it stood.
    form.LoadIndicatorTick();
    EXPECT_EQ(!form.reloadIcon->isHidden(), !shown);

    // A server error stops the blinking, leaves the icon shown, and keeps polling.
    form.reloadIcon->hide();
    // The icon was hidden just above, as if the error came in the dark half of a blink; the tick
    // has to bring it back.
    view.status = Webster::ServerError;
    form.LoadStatusTick();
    EXPECT_EQ(Utf8(form.titleLine->text()), "Server Error");
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_FALSE(form.reloadIcon->isHidden());
    EXPECT_TRUE(form.loadStatusTimer->isActive());

    // A failed load stops both.
    form.LoadIntoBrowser("http://example.org/missing");
    // The new load has started the indicator again after the server error stopped it, so the
    // checks below see it stopped by this failure.
    form.reloadIcon->hide();
    view.status = Webster::LoadFailed;
    form.LoadStatusTick();
    EXPECT_EQ(Utf8(form.titleLine->text()), "Load Failed");
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_FALSE(form.loadStatusTimer->isActive());
    EXPECT_FALSE(form.reloadIcon->isHidden());
}

TEST_F(MainWindowTest, PageArrivalAndLinkHoverSetTheTitleLine)
{
    MainWindow& form = Start();
    FakeWebster& view = View();
    // The fake view reports this title once the address has finished loading.
    view.titles["http://example.org/"] = "Example Domain";

    form.LoadIntoBrowser("http://example.org/");
    view.status = 3;
    form.LoadStatusTick();
    // The engine's "no link" while a page loads is not the end of a hover: the state stays.
    view.Hover("", false);
    EXPECT_EQ(Utf8(form.titleLine->text()), "Loading Page");
    form.reloadIcon->hide();
    // The state goes back to idle before the page finishes, since a hover that ends is treated
    // differently during a load: then the state's text stays, afterwards the page's title returns.
    view.status = Webster::Idle;
    view.FinishLoad("http://example.org/");
    EXPECT_EQ(Utf8(form.titleLine->text()), "Example Domain");
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_FALSE(form.loadStatusTimer->isActive());
    EXPECT_FALSE(form.reloadIcon->isHidden());

    // While the pointer is on a link its address replaces the title, and leaving the link must
    // restore the title without another load.
    view.Hover("http://example.org/next", true);
    EXPECT_EQ(Utf8(form.titleLine->text()), "URL: http://example.org/next");
    view.Hover("", false);
    EXPECT_EQ(Utf8(form.titleLine->text()), "Example Domain");

    // A followed link is a load: blinking and polling start again.
    EXPECT_TRUE(view.FollowLink("http://example.org/next"));
    EXPECT_TRUE(form.loadIndicatorTimer->isActive());
    EXPECT_TRUE(form.loadStatusTimer->isActive());
}

TEST_F(MainWindowTest, UnsentTextIsAnyTextInToSubjectOrBody)
{
    Start();
    EXPECT_FALSE(suite_->ComposerHoldsUnsentText());
    EXPECT_EQ(suite_->Composer(), nullptr) << "asking does not make the window";
    struct Fields {
        const char* to;
        const char* subject;
        const char* body;
        bool unsent;
    };
    // Spaces, tabs and line ends alone count as empty, so the second row holds nothing worth
    // keeping. The last three fill one field each, to show that any one of them is enough.
    const Fields cases[] = {{"", "", "", false},
                            {" ", "\t", "\r\n", false},
                            {"jo@example.org", "", "", true},
                            {"", "Hi", "", true},
                            {"", "", "Hello", true}};
    for (const Fields& f : cases) {
        suite_->FillComposer(f.to, f.subject, f.body);
        EXPECT_EQ(suite_->ComposerHoldsUnsentText(), f.unsent) << f.to << "|" << f.subject << "|" << f.body;
    }
}

TEST_F(MainWindowTest, AbortedLoadEndsTheIndicatorWithTheShownPagesTitle)
{
    MainWindow& form = Start();
    FakeWebster& view = View();
    view.titles["http://example.org/"] = "Example Domain";
    // Gives the view a finished page first, so there is a title to go back to when the later load
    // is given up.
    view.FinishLoad("http://example.org/");

    // A link the view follows starts both timers; the engine then gives the load up (a refused
    // download, say) and the page shown stays.
    form.loadIndicatorTimer->start();
    form.loadStatusTimer->start();
    view.status = Webster::Connecting;
    form.LoadStatusTick();
    EXPECT_EQ(Utf8(form.titleLine->text()), "Connecting");
    form.reloadIcon->hide();
    Q_EMIT view.LoadAborted("http://example.org/file.zip");
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_FALSE(form.loadStatusTimer->isActive());
    EXPECT_FALSE(form.reloadIcon->isHidden());
    EXPECT_EQ(Utf8(form.titleLine->text()), "Example Domain");
}

TEST_F(MainWindowTest, BrowserKeysActAsTheIcons)
{
    MainWindow& form = Start();
    form.show();
    form.activateWindow();
    // Shortcuts only work in the active window, and activation comes asynchronously from the
    // window system, so the keys must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    FakeWebster& view = View();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* call;
    };
    const Key keys[] = {{Qt::Key_Left, Qt::AltModifier, "GoBack"},
                        {Qt::Key_Right, Qt::AltModifier, "GoForward"},
                        {Qt::Key_F5, Qt::NoModifier, "Reload"},
                        {Qt::Key_R, Qt::ControlModifier, "Reload"},
                        {Qt::Key_Escape, Qt::NoModifier, "StopLoading"}};
    for (const Key& k : keys) {
        // Emptied for each key, so the comparison below demands one call and no other.
        view.calls.clear();
        // Started each time so that there is blinking to stop; Esc is the last row, and the check
        // after the loop sees its effect.
        form.loadIndicatorTimer->start();
        QTest::keyClick(&form, k.key, k.modifiers);
        EXPECT_EQ(view.calls, std::vector<std::string>{k.call}) << k.call;
    }
    EXPECT_FALSE(form.loadIndicatorTimer->isActive()) << "Esc stops as the stop icon does";

    // Ctrl+L: to the address box, its text selected for typing over.
    form.FileEntryBox->setText(QStringLiteral("http://example.org/"));
    // Focus is moved off the address box first, so that finding it there afterwards is the
    // shortcut's doing.
    form.mailList->setFocus();
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(form.FileEntryBox->hasFocus());
    EXPECT_EQ(form.FileEntryBox->selectedText(), QStringLiteral("http://example.org/"));
}

TEST_F(MainWindowTest, IconsTakeFocusByTabAndNameTheirCommand)
{
    MainWindow& form = Start();
    form.ToggleMailView();  // the mail view's icons show too
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<IconButton*> reached;
    form.FileEntryBox->setFocus();
    // Forty steps are meant to take the focus round the whole window. The key goes to whichever
    // widget has the focus at that moment, and icons met twice are noted once.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* icon = qobject_cast<IconButton*>(QApplication::focusWidget())) {
            if (std::find(reached.begin(), reached.end(), icon) == reached.end()) {
                reached.push_back(icon);
            }
        }
    }
    int shown = 0;
    for (IconButton* icon : form.findChildren<IconButton*>()) {
        if (icon->isHidden() || icon->toolTip().isEmpty()) {
            continue;  // the blinking and image pairs show one of two; the hidden one is not reached
        }
        ++shown;
        EXPECT_NE(std::find(reached.begin(), reached.end(), icon), reached.end()) << Utf8(icon->toolTip());
    }
    // Keeps the loop above from passing by finding nothing: if the icons were all hidden or
    // without tooltips, no check would have run.
    EXPECT_GE(shown, 14);
    // Space on a focused icon acts as a click.
    auto* deleteIcon = static_cast<IconButton*>(form.MailViewIcon(3));
    EXPECT_EQ(Utf8(deleteIcon->toolTip()), "Delete the message");
    EXPECT_NE(deleteIcon->Picture(), QStringLiteral(":/icons/warning-triangle.svg"));
    bool clicked = false;
    QObject::connect(deleteIcon, &IconButton::clicked, [&] { clicked = true; });
    deleteIcon->setFocus();
    QTest::keyClick(deleteIcon, Qt::Key_Space);
    EXPECT_TRUE(clicked);
}

TEST_F(MainWindowTest, DownloadAsksWhereShowsProgressAndSaysHowItEnded)
{
    MainWindow& form = Start();
    FakeWebster& view = View();
    // The view learns the chosen path through this pointer, and an empty string means no download.
    // The odd starting value shows that the handler really wrote the empty answer.
    std::string saveAs = "untouched";
    // The queued answers stand for what the user picks in the save dialog; an empty one is the
    // dialog cancelled.
    dialogs_.answers.push_back("");
    Q_EMIT view.DownloadRequested("http://example.org/a.zip", "a.zip", &saveAs);
    EXPECT_EQ(saveAs, "");
    EXPECT_EQ(dialogs_.shown.back().kind, "save");
    EXPECT_EQ(Utf8(form.titleLine->text()), "Download cancelled");

    dialogs_.answers.push_back("/home/u/a.zip");
    Q_EMIT view.DownloadRequested("http://example.org/a.zip", "a.zip", &saveAs);
    EXPECT_EQ(saveAs, "/home/u/a.zip");
    // 512 KB of 2048 KB is a quarter, so 25%. The line shows the file's name without its folder.
    Q_EMIT view.DownloadProgress("/home/u/a.zip", 512 * 1024, 2048 * 1024);
    EXPECT_EQ(Utf8(form.titleLine->text()), "Downloading a.zip: 25%");
    EXPECT_EQ(Utf8(form.titleLine->toolTip()), "Esc cancels the download");
    // A total of -1 means the size is unknown, so the amount received is shown instead of a
    // percentage: 3000 bytes read as 3 KB.
    Q_EMIT view.DownloadProgress("/home/u/a.zip", 3000, -1);
    EXPECT_EQ(Utf8(form.titleLine->text()), "Downloading a.zip: 3 KB");

    dialogs_.shown.clear();
    // Failure with an empty reason is the user's own cancelling and needs no dialog. With a
    // reason, as in the next signal, a message names it.
    Q_EMIT view.DownloadFinished("/home/u/a.zip", false, "");
    EXPECT_EQ(Utf8(form.titleLine->text()), "Download of a.zip cancelled");
    EXPECT_TRUE(form.titleLine->toolTip().isEmpty());
    EXPECT_TRUE(dialogs_.shown.empty());
    Q_EMIT view.DownloadFinished("/home/u/a.zip", false, "Network error");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"The download of a.zip failed: Network error"});
    Q_EMIT view.DownloadFinished("/home/u/a.zip", true, "");
    EXPECT_EQ(dialogs_.Messages().back(), "The download is complete: /home/u/a.zip");
}

TEST_F(MainWindowTest, MenuBarCaptionsShortcutsAndDisabledEntries)
{
    MainWindow& form = Start();
    struct Entry {
        const char* caption;
        const char* shortcut;
    };
    // MenuAction is asked with the exact caption, ampersand and trailing space included, so
    // changing a caption in the menu means changing it here too.
    const Entry entries[] = {
        {"&Open", "Ctrl+O"}, {"&Load", ""}, {"&Save", "Ctrl+S"}, {"&Exit", "Ctrl+X"},
        {"&Configure System", "Ctrl+P"}, {"&Load Images", "Ctrl+I"}, {"&Source ", ""}, {"&History", ""},
        {"&Dismiss Page", ""}, {"&Open Old", ""}, {"&Get New ", ""}, {"&Write ", ""}, {"&Sorting", ""},
        {"&Update Password", ""}, {"&FTP", ""}, {"&Channels", ""}, {"&Today's News", ""},
        {"We&b Search", ""}, {"&Shareware", ""}, {"Bookmark", "Ctrl+B"}, {"&Voice Chat", ""},
        {"Vi&deo Conference", ""}, {"&Online Banking", ""}, {"&About", ""}, {"&Credits", ""},
        {"Email &Sample1", ""}, {"Email S&ample2", ""}, {"&Help ", "Ctrl+H"},
    };
    for (const auto& e : entries) {
        QAction* action = form.MenuAction(QString::fromUtf8(e.caption));
        ASSERT_NE(action, nullptr) << e.caption;
        // An empty string means the entry must have no shortcut, so one added by accident fails as
        // well.
        EXPECT_EQ(Utf8(action->shortcut().toString()), e.shortcut) << e.caption;
    }
    EXPECT_FALSE(form.MenuAction(QStringLiteral("Vi&deo Conference"))->isEnabled());
    EXPECT_FALSE(form.MenuAction(QStringLiteral("&Online Banking"))->isEnabled());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("&Load Images"))->isChecked());
}

TEST_F(MainWindowTest, AboutShowsAgainAfterClose)
{
    MainWindow& form = Start();
    form.MenuAction(QStringLiteral("&About"))->trigger();
    AboutWindow* about = suite_->About();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->windowTitle().isEmpty());
    about->closeButton->click();
    EXPECT_FALSE(about->isVisible());
    form.MenuAction(QStringLiteral("&About"))->trigger();
    // The same pointer as before: closing only hides the window, and the suite shows it again
    // instead of making a second one.
    EXPECT_EQ(suite_->About(), about);
    EXPECT_TRUE(about->isVisible());
}

TEST_F(MainWindowTest, CtrlXInTheAddressBoxExitsInsteadOfCutting)
{
    MainWindow& form = Start();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.FileEntryBox->setFocus();
    form.FileEntryBox->setText(QStringLiteral("http://example.org/"));
    // With everything selected a cut would empty the box, so the unchanged text below proves that
    // the key went to Exit. By itself a QLineEdit takes Ctrl+X as cut.
    form.FileEntryBox->selectAll();

    QTest::keyClick(form.FileEntryBox, Qt::Key_X, Qt::ControlModifier);

    // The exit is only noted by the suite, so the form still exists and its text can be read.
    EXPECT_TRUE(suite_->ExitRequested());
    EXPECT_EQ(form.FileEntryBox->text(), QStringLiteral("http://example.org/"));
}

TEST_F(MainWindowTest, EnterLoadsTheTypedAddressAndKeepsIt)
{
    MainWindow& form = Start();
    form.FileEntryBox->setText(QStringLiteral("http://example.org/page"));
    QTest::keyClick(form.FileEntryBox, Qt::Key_Return);

    // The last load, because the start page is already the first entry in the list.
    EXPECT_EQ(View().loads.back(), "http://example.org/page");
    EXPECT_EQ(form.FileEntryBox->text(), QStringLiteral("http://example.org/page"));
    EXPECT_TRUE(form.loadIndicatorTimer->isActive());
}

}  // namespace
}  // namespace tess
