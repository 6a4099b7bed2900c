/*
 * Drives the main window with fakes around it and checks where an address ends up: an FTP, mail,
 * store or channel call on the suite, a message, a started program, a media fetch or a page load.
 * Addresses arrive typed, clicked as links, from the Load menu or straight through
 * DispatchAddress. The fakes only record, and their records pile up, so a test clears them with
 * Forget(), acts once and compares what was added. The later tests cover leaving the program, the
 * other windows, page arrival and the timed steps of voice chat.
 */
#include "platform/paths.h"
#include "shell/icon_button.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/shell/shell_harness.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tess {
namespace {

// Gives the tests one known configuration and a way to wipe the records between steps.
// StartConfigured() has to run before newsReader_ holds anything; the exit test needs no clients
// and calls Start() directly.
class DispatchTest : public ShellTest {
protected:
    // Leaves gopher and telnet without a client, so those addresses end in a message, while news
    // has a program that can be started. Two user file types are switched on: the first matches
    // *.DOC, the second is blank.
    MainWindow& StartConfigured()
    {
        MainWindow& form = Start();
        PreferencesWindow& prefs = suite_->preferences();
        prefs.gopher_txt->clear();
        prefs.telnet_txt->clear();
        newsReader_ = MakeProgram("newsreader");
        prefs.news_txt->setText(QString::fromUtf8(newsReader_));
        // The typed table expects report.doc?v=1 to be fetched, so this upper-case pattern has to
        // match a lower-case name with a query behind it.
        prefs.type_txt[0]->setText(QStringLiteral("*.DOC"));
        prefs.open_txt[0]->setText(QStringLiteral("/usr/bin/true"));
        prefs.user_option[0]->click();
        // On, but its type emptied afterwards: it matches nothing.
        prefs.type_txt[1]->setText(QStringLiteral("x"));
        prefs.open_txt[1]->setText(QStringLiteral("/usr/bin/true"));
        prefs.user_option[1]->click();
        prefs.type_txt[1]->clear();
        // Comes last, so nothing recorded during the set-up counts in a test's first comparison.
        Forget();
        return form;
    }

    // Clears what the fakes recorded, not how they are set: queued answers, launcher_.succeed,
    // composerUnsent, timers and window texts stay. View().calls and keys_.events stay too, so
    // tests reading those look at the last entry or clear them themselves.
    void Forget()
    {
        suite_->calls.clear();
        dialogs_.shown.clear();
        launcher_.started.clear();
        View().loads.clear();
        Media().loads.clear();
    }

    std::vector<std::string> Started() const
    {
        std::vector<std::string> programs;
        for (const auto& s : launcher_.started) {
            programs.push_back(s.program + (s.arguments.empty() ? "" : " +args"));
        }
        return programs;
    }

    // Path of the news program made by StartConfigured(), kept to compare with what the launcher
    // was told to start.
    std::string newsReader_;
};

// One address and everything it should cause. Flags default to false, so a row names only what
// happens: {"news:comp.lang.c", {}, {}, true} means the client starts, with no calls, no messages,
// no fetch and no page load.
struct Expect {
    const char* address;
    // Suite calls as recorded text, compared in order; arguments are joined with a bar, as in
    // "OpenFtpAddress H|D/F".
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    bool started = false;  // the news client
    bool fetched = false;  // by the media browser
    bool browser = false;  // typed: loaded in the view; link: followed
};

const char kGopherMessage[] = "Please configure a GOPHER client under General Preferences";
const char kTelnetMessage[] = "Please configure a telnet client under General Preferences";

// Compares all five outcomes, so an unwanted extra effect fails as well as a lacking one. EXPECT
// lets the remaining rows run after a failure, and the path and address in the message tell which
// row it was.
void Check(const Expect& e, const char* path, const std::vector<std::string>& calls,
           const std::vector<std::string>& messages, bool started, bool fetched, bool browser)
{
    EXPECT_EQ(calls, e.calls) << path << " " << e.address;
    EXPECT_EQ(messages, e.messages) << path << " " << e.address;
    EXPECT_EQ(started, e.started) << path << " " << e.address;
    EXPECT_EQ(fetched, e.fetched) << path << " " << e.address;
    EXPECT_EQ(browser, e.browser) << path << " " << e.address;
}

// Enters each address as a user would, in the box with Return. Every row ends in a single kind of
// outcome, unlike a clicked link, which can have two.
TEST_F(DispatchTest, TypedAddressesActOnTheirFirstRow)
{
    MainWindow& form = StartConfigured();
    const Expect cases[] = {
        {"ftp://files.example.org", {"OpenFtpAddress files.example.org|"}, {}},
        {"FTP://H/D/F", {"OpenFtpAddress H|D/F"}, {}},
        {"sftp://h:2222/d/f", {"OpenFtpAddress sftp://h:2222|d/f"}, {}},
        {"gopher://g.example.org/", {}, {kGopherMessage}},
        {"news:comp.lang.c", {}, {}, true},
        {"telnet:bbs.example.org", {}, {kTelnetMessage}},
        // The address's subject replaces the draft's; the body written so far stays.
        {"MAILTO:jo@example.org?subject=Hi",
         {"ReadComposer", "FillComposer jo@example.org|Hi|Draft body", "ShowComposer"},
         {}},
        {"http://e.example.org/a.mid", {}, {}, false, true},
        {"http://e.example.org/a.mid?a", {}, {}, false, false, true},
        {"http://e.example.org/report.doc?v=1", {}, {}, false, true},
        {"http://shop.example.org/cartxxx", {"OpenStore http://shop.example.org/cartxxx"}, {}},
        {"http://shop.example.org/cartXXX", {}, {}, false, false, true},
        {"UCL://12", {"TuneChannel 12"}, {}},
        {"http://r.example.org/live.ram", {}, {}, false, true},
        {"http://v.example.org/c.vdo", {}, {}, false, true},
        {"http://v.example.org/c.vdo?x=1", {}, {}, false, false, true},
        {"http://v.example.org/vdolive/c.vdo", {}, {}, false, false, true},
        {"x", {}, {}, false, false, true},
    };
    for (const Expect& e : cases) {
        Forget();
        form.FileEntryBox->setText(QString::fromUtf8(e.address));
        QTest::keyClick(form.FileEntryBox, Qt::Key_Return);
        // The box keeps the typed text even when the address was handled outside the view.
        EXPECT_EQ(Utf8(form.FileEntryBox->text()), e.address);
        Check(e, "typed", suite_->calls, dialogs_.Messages(), !launcher_.started.empty(), !Media().loads.empty(),
              !View().loads.empty());
        if (!View().loads.empty()) {
            // The view gets the address exactly as typed; "x" arrives as "x", with no scheme
            // added.
            EXPECT_EQ(View().loads.back(), e.address);
            EXPECT_TRUE(form.loadIndicatorTimer->isActive());
            EXPECT_TRUE(form.loadStatusTimer->isActive());
        }
    }
    // The news client starts without the group.
    Forget();
    form.DispatchAddress("news:comp.lang.c");
    // Stops the test if nothing was started, because the next lines read started[0].
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, newsReader_);
    EXPECT_TRUE(launcher_.started[0].arguments.empty());
}

// Here the view reports a click and the window decides whether the view may follow it.
// FollowLink's result stands in the browser column, where the typed test looks at View().loads.
TEST_F(DispatchTest, ClickedLinksActOnEveryRow)
{
    MainWindow& form = StartConfigured();
    // Some addresses act differently from the typed table. c.vdo?x=1 is fetched as media when
    // clicked but loads as a page when typed. A mailto without a subject keeps the draft's
    // subject, where ?subject=Hi replaced it.
    const Expect cases[] = {
        {"ftp://h/d/f", {"OpenFtpAddress h|d/f"}, {}},
        {"gopher://g.example.org/", {}, {kGopherMessage}},
        {"mailto:jo@example.org",
         {"ReadComposer", "FillComposer jo@example.org|Draft subject|Draft body", "ShowComposer"},
         {}},
        // Fetched as media and tuned in as a channel: both rows act.
        {"ucl://7/song.wav", {"TuneChannel 7/song.wav"}, {}, false, true},
        {"http://v.example.org/c.vdo?x=1", {}, {}, false, true},
        {"http://v.example.org/VdoLive/c.vdo", {}, {}, false, false, true},
        {"http://e.example.org/a.mid?a", {}, {}, false, false, true},
        {"http://e.example.org/next.htm", {}, {}, false, false, true},
    };
    // Gives the window a shown page with a title, which the rows that are not followed expect to
    // see back in the title line.
    View().titles["http://e.example.org/shown.htm"] = "Shown Page";
    View().FinishLoad("http://e.example.org/shown.htm");
    for (const Expect& e : cases) {
        Forget();
        // Puts the window into a half-loading state by hand, so the timers, icon and title checked
        // below can only come from this click and not from the row before.
        form.loadIndicatorTimer->stop();
        form.loadStatusTimer->stop();
        form.reloadIcon->hide();
        form.titleLine->setText(QStringLiteral("Connecting"));
        const bool followed = View().FollowLink(e.address);
        Check(e, "link", suite_->calls, dialogs_.Messages(), !launcher_.started.empty(), !Media().loads.empty(),
              followed);
        // Only a link the view follows is a load; one handed to the suite ends the indicator with
        // the shown page's title.
        EXPECT_EQ(form.loadStatusTimer->isActive(), followed) << e.address;
        EXPECT_EQ(form.loadIndicatorTimer->isActive(), followed) << e.address;
        if (!followed) {
            EXPECT_FALSE(form.reloadIcon->isHidden()) << e.address;
            EXPECT_EQ(Utf8(form.titleLine->text()), "Shown Page") << e.address;
        }
    }

    // A telnet link without a client: the message, not followed, and nothing left blinking.
    Forget();
    // The last row of the table was followed and left both timers running, so they are stopped
    // before checking that this link starts neither.
    form.loadIndicatorTimer->stop();
    form.loadStatusTimer->stop();
    EXPECT_FALSE(View().FollowLink("telnet:bbs.example.org"));
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kTelnetMessage});
    EXPECT_FALSE(form.loadStatusTimer->isActive());
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
}

// Runs three ways of leaving against three cases, nine runs in all. Without unsent text the exit
// goes ahead unasked; with it, "yes" exits and "no" brings the composer back.
TEST_F(DispatchTest, ExitAsksFirstWhenWriteMailHoldsUnsentText)
{
    struct Case {
        bool unsent;
        const char* answer;
        bool exits;
    };
    const Case cases[] = {{false, "", true}, {true, "yes", true}, {true, "no", false}};
    using Path = std::function<void(MainWindow&)>;
    // The frame path shows the window first, because the visibility check at the end needs a
    // window that was up before close().
    const std::pair<const char*, Path> paths[] = {
        {"menu", [](MainWindow& f) { f.MenuAction(QStringLiteral("&Exit"))->trigger(); }},
        {"icon", [](MainWindow& f) { f.ExitClicked(); }},
        {"frame", [](MainWindow& f) { f.show(); f.close(); }},
    };
    for (const auto& [name, path] : paths) {
        for (const Case& c : cases) {
            MainWindow& form = Start();
            suite_->composerUnsent = c.unsent;
            Forget();
            // Assigned, not appended: when nothing is unsent no dialog takes the answer, and a
            // leftover must not reach the next run.
            dialogs_.answers = {c.answer};
            path(form);
            const std::string trace = std::string(name) + " " + c.answer;
            if (c.unsent) {
                ASSERT_EQ(dialogs_.shown.size(), 1u) << trace;
                EXPECT_EQ(dialogs_.shown[0].kind, "yesno") << trace;
                EXPECT_EQ(dialogs_.shown[0].text, "Discard the message you are writing?") << trace;
            } else {
                EXPECT_TRUE(dialogs_.shown.empty()) << trace;
            }
            EXPECT_EQ(suite_->calls, (c.exits ? std::vector<std::string>{"Exit"}
                                              : std::vector<std::string>{"ShowComposer"}))
                << trace;
            // Only the frame path showed the window, so only there does staying visible prove that
            // the close was refused.
            if (std::string(name) == "frame") {
                EXPECT_EQ(form.isVisible(), !c.exits) << trace;
            }
        }
    }
}

// An empty answer dispatches nothing, and a given address is handled like a typed one, except that
// the address box keeps its own text.
TEST_F(DispatchTest, LoadMenuAsksAndDispatches)
{
    MainWindow& form = StartConfigured();
    form.FileEntryBox->setText(QStringLiteral("kept"));
    QAction* load = form.MenuAction(QStringLiteral("&Load"));
    load->trigger();  // answered empty
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "input");
    EXPECT_EQ(dialogs_.shown[0].text, "Enter URL To Load");
    EXPECT_EQ(dialogs_.shown[0].title, "Load URL");
    EXPECT_TRUE(View().loads.empty());
    EXPECT_TRUE(suite_->calls.empty());

    dialogs_.answers.push_back("UCL://5");
    load->trigger();
    EXPECT_EQ(suite_->calls, std::vector<std::string>{"TuneChannel 5"});
    EXPECT_EQ(form.FileEntryBox->text(), QStringLiteral("kept"));
}

TEST_F(DispatchTest, ClientThatCannotStartIsReportedByName)
{
    MainWindow& form = StartConfigured();
    struct Case {
        const char* program;
        bool launcherWorks;
    };
    // The blank name is reported although the launcher is set to succeed; the path is reported
    // when the launcher is set to fail.
    const Case cases[] = {{" ", true}, {"/nowhere/newsreader", false}};
    for (const Case& c : cases) {
        Forget();
        suite_->preferences().news_txt->setText(QString::fromUtf8(c.program));
        launcher_.succeed = c.launcherWorks;
        form.DispatchAddress("news:alt.test");
        const auto messages = dialogs_.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.program;
        // The name is looked for with its quotes, so even the blank one can be found in the
        // message, as " ".
        EXPECT_NE(messages[0].find(std::string("\"") + c.program + "\""), std::string::npos) << messages[0];
        EXPECT_TRUE(suite_->calls.empty());
        EXPECT_TRUE(View().loads.empty());
    }
}

TEST_F(DispatchTest, MenusAndIconsReachTheOtherWindows)
{
    MainWindow& form = StartConfigured();
    const std::pair<const char*, const char*> entries[] = {
        {"&Get New ", "GetmailBtn"}, {"&Write ", "ShowComposer"}, {"&Sorting", "ShowSorting"},
        {"&FTP", "ShowFtp"},         {"&Channels", "ShowChannels"},
    };
    for (const auto& [caption, call] : entries) {
        Forget();
        form.MenuAction(QString::fromUtf8(caption))->trigger();
        EXPECT_EQ(suite_->calls, std::vector<std::string>{call}) << caption;
    }
    // Preferences is a window of its own in this test, so it is checked by being visible and not
    // by a recorded call.
    form.MenuAction(QStringLiteral("&Configure System"))->trigger();
    EXPECT_TRUE(suite_->preferences().isVisible());
}

TEST_F(DispatchTest, PageArrivalIsPassedOnForChannelOffers)
{
    StartConfigured();
    View().FinishLoad("http://example.org/offer.htm");
    EXPECT_EQ(suite_->calls, std::vector<std::string>{"ChannelPageLoaded http://example.org/offer.htm"});
}

TEST_F(DispatchTest, AddressBoxFollowsThePageShown)
{
    MainWindow& form = StartConfigured();
    form.FileEntryBox->setText(QStringLiteral("tessmail:+1301.htm"));
    // A link followed (or a step back) ends in a page of another address.
    View().FinishLoad("http://example.org/next.htm");
    EXPECT_EQ(form.FileEntryBox->text(), QStringLiteral("http://example.org/next.htm"));
}

TEST_F(DispatchTest, ReturnToWritingDismissesThePreviewAndShowsTheComposer)
{
    MainWindow& form = StartConfigured();
    EXPECT_TRUE(form.return_btn->isHidden());
    EXPECT_EQ(form.return_btn->text(), QStringLiteral("Return To &Writing"));
    const std::string preview = FileAddress(AppFile("view.htm"));
    // The view must be on the preview page before the button is used, as the dismissal is expected
    // to carry that address.
    View().SetPageAddress(preview);
    suite_->ShowReturnButton();
    EXPECT_FALSE(form.return_btn->isHidden());
    form.return_btn->click();
    EXPECT_EQ(View().calls.back(), "DismissPage " + preview);
    EXPECT_TRUE(form.return_btn->isHidden());
    EXPECT_EQ(suite_->calls, std::vector<std::string>{"ShowComposer"});
}

// Starting the program and typing into it are two steps joined by voiceChatKeysTimer. The test
// calls VoiceChatKeysTick() itself, so it need not wait for the timer.
TEST_F(DispatchTest, VoiceChatStartsTheProgramAndTypesTheHostIntoItsWindow)
{
    MainWindow& form = StartConfigured();
    // The ctrl+n event below is expected with empty brackets, so no older clipboard text may be
    // around.
    QGuiApplication::clipboard()->clear();

    // Missing program: said so, nothing else.
    form.DispatchAddress("TEL://talk.example.org");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"SPEAKFRE.EXE Not Found"});
    EXPECT_FALSE(form.voiceChatKeysTimer->isActive());
    // Qt sets this attribute when a widget is given its own cursor, so false means no wait cursor
    // was left on the window.
    EXPECT_FALSE(form.testAttribute(Qt::WA_SetCursor));

    const std::string program = MakeProgram("speakfre");
    Forget();
    form.DispatchAddress("TEL://talk.example.org");
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, program);
    EXPECT_TRUE(launcher_.started[0].arguments.empty());
    EXPECT_TRUE(form.voiceChatKeysTimer->isActive());
    EXPECT_EQ(form.voiceChatKeysTimer->interval(), 3000);
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(form.voiceChatHost, "talk.example.org");

    // No window titled "Speak Freely": nothing is sent anywhere.
    keys_.windows = {"Speak Freely - old", "speak freely"};
    // The title must match whole and in case, so neither window counts. The tick still stops the
    // timer, restores the cursor and drops the host.
    form.VoiceChatKeysTick();
    EXPECT_TRUE(keys_.events.empty());
    EXPECT_FALSE(form.voiceChatKeysTimer->isActive());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form.voiceChatHost, "");

    // With the window there: Ctrl+N, then the host pasted.
    keys_.windows.push_back("Speak Freely");
    // The failed tick dropped the host, so a new dispatch is needed. The added window is the third
    // in the list, hence the 3 in the events.
    form.DispatchAddress("tel://other.example.org");
    form.VoiceChatKeysTick();
    EXPECT_EQ(keys_.events, (std::vector<std::string>{"activate 3", "keys 3 ctrl+n []",
                                                      "keys 3 ctrl+v [other.example.org]"}));
    EXPECT_EQ(form.voiceChatKeysTimer->interval(), 3000);

    // From the menu: half a second, an empty host, then back to three seconds.
    keys_.events.clear();
    form.MenuAction(QStringLiteral("&Voice Chat"))->trigger();
    EXPECT_EQ(form.voiceChatKeysTimer->interval(), 500);
    EXPECT_TRUE(form.voiceChatKeysTimer->isActive());
    form.VoiceChatKeysTick();
    EXPECT_EQ(keys_.events.back(), "keys 3 ctrl+v []");
    // The tick puts the interval back, so the short wait of the menu does not carry over to a
    // later address.
    EXPECT_EQ(form.voiceChatKeysTimer->interval(), 3000);
}

// Sends the lookup's signal by hand: a found address is shown as it is, and an empty one becomes
// "Not Connected".
TEST_F(DispatchTest, HostLookupMessagesAreShown)
{
    StartConfigured();
    FakeHostLookup& lookup = *components_->lookups.at(0);
    Q_EMIT lookup.AddressFound("192.0.2.7");
    Q_EMIT lookup.AddressFound("");
    EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{"192.0.2.7", "Not Connected"}));
}

}  // namespace
}  // namespace tess
