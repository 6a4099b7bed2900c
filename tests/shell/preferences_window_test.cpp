/*
 * Works the preferences window through its boxes, buttons and timer ticks, and checks where the
 * values end up: the settings store, the live settings of the suite, or the keyring. Edits can
 * show in the live settings before any Save, Save writes them out, and a second Start() on the
 * same store plays the next run of the program. Time is moved by hand: a test sets the clock's
 * minute and calls the tick methods itself, without waiting for the timers. Answers to dialogs are
 * queued before the click that asks for them, and the recorded dialogs add up across starts.
 */
#include "mailstore/mail_reader.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/shell/shell_harness.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace tess {
namespace {

class PreferencesTest : public ShellTest {
protected:
    // Looks the window up on each call. After a second Start() the tests go through this and not
    // through a reference taken before it.
    PreferencesWindow& Prefs() { return suite_->preferences(); }
    // The "<absent>" default tells a missing key from one stored as empty or as a single space,
    // which are three different outcomes in these tests.
    std::string Stored(const char* key) { return Settings().Read("Settings", key, "<absent>"); }
    // Counts the mail checks asked for so far, seen as GetmailBtn calls on the recording suite. It
    // is a running total, so the expected numbers below only grow within a run.
    int Checks() const { return static_cast<int>(std::count(suite_->calls.begin(), suite_->calls.end(), "GetmailBtn")); }
};

TEST_F(PreferencesTest, EmptyStoreShowsBlanksAndTicksNothing)
{
    Start();
    PreferencesWindow& f = Prefs();
    // With nothing stored, these boxes hold one space, while the port and type boxes further down
    // are truly empty. The difference matters at Save, where a space is written and an empty port
    // deletes its key.
    for (QLineEdit* box : {f.name_txt, f.email_txt, f.smtp_txt, f.user_txt, f.telnet_txt, f.gopher_txt, f.news_txt,
                           f.realAudioBox, f.vdoPlayerBox}) {
        EXPECT_EQ(box->text(), QStringLiteral(" "));
    }
    EXPECT_EQ(f.signature_txt->toPlainText(), QStringLiteral(" "));
    EXPECT_EQ(f.signature_txt2->toPlainText(), QStringLiteral(" "));
    EXPECT_TRUE(f.popport_txt->text().isEmpty());
    EXPECT_TRUE(f.smtpport_txt->text().isEmpty());
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(f.type_txt[n]->text().isEmpty());
        EXPECT_TRUE(f.open_txt[n]->text().isEmpty());
        EXPECT_FALSE(f.user_option[n]->isChecked());
    }
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{f.savePasswordCheck, f.autoCheckToggle, f.everyMinuteOption, f.everyFiveMinutesOption,
                                                                      f.everyTenMinutesOption, f.everyThirtyMinutesOption}) {
        EXPECT_FALSE(b->isChecked()) << Utf8(b->text());
    }
    // No checks while "Check Email Every:" is off.
    EXPECT_FALSE(f.autoCheckTimer->isActive());
    // The timer ticks once a minute whatever interval is chosen. Longer intervals come from
    // comparing the clock's minute with nextCheckAt at each tick.
    EXPECT_EQ(f.autoCheckTimer->interval(), 60000);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("System Preferences"));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(PreferencesTest, RemoteSendersAreListedAndForgotten)
{
    Start();
    PreferencesWindow& f = Prefs();
    // Remembered by the reading view while the window was closed.
    Settings().Write(kRemotePicturesSection, "ann@example.org", "1");
    Settings().Write(kRemotePicturesSection, "bob@example.org", "1");
    // The senders went into the store after Start(), so the list can only hold them if showing the
    // window reads the section again.
    f.show();
    ASSERT_EQ(f.remote_list->count(), 2);
    EXPECT_EQ(f.remote_list->item(0)->text(), QStringLiteral("ann@example.org"));
    EXPECT_TRUE(f.forget_btn->isEnabled());

    f.forget_btn->click();  // nothing selected: nothing forgotten
    EXPECT_TRUE(RemotePicturesRemembered(Settings(), "ann@example.org"));
    f.remote_list->setCurrentRow(0);
    f.forget_btn->click();
    // Forgetting a sender reaches the store at the click, with no Save needed, and leaves the
    // other sender alone.
    EXPECT_FALSE(RemotePicturesRemembered(Settings(), "ann@example.org"));
    EXPECT_TRUE(RemotePicturesRemembered(Settings(), "bob@example.org"));
    ASSERT_EQ(f.remote_list->count(), 1);
    EXPECT_EQ(f.remote_list->item(0)->text(), QStringLiteral("bob@example.org"));
    // The window's own settings are untouched.
    EXPECT_EQ(Stored("Name"), "<absent>");
}

// Follows a new user through two Saves. The first records the run under Accessed and starts a
// short timer, whose tick empties the SMTP host and user name and brings the window back. The
// second Save has to close it without starting the timer again.
TEST_F(PreferencesTest, SaveWritesWhatTheBoxesHoldAndTheFirstSaveAsksOnce)
{
    MainWindow& main = Start();
    PreferencesWindow& f = Prefs();
    f.show();
    f.name_txt->setText(QStringLiteral("Jo Reader"));
    f.email_txt->setText(QStringLiteral("jo@example.org"));
    f.smtp_txt->setText(QStringLiteral("mail.example.org"));
    f.user_txt->setText(QStringLiteral("jo"));
    f.popport_txt->setText(QStringLiteral("995"));
    f.signature_txt->setPlainText(QStringLiteral("<b>Jo</b>\nReader"));
    f.gopher_txt->setText(QStringLiteral("/usr/bin/gopher client"));
    // Written after Start(), so the port box never showed 2525 and is still empty when Save runs.
    Settings().Write("Settings", "SmtpPort", "2525");  // an emptied box deletes its key

    f.save_btn->click();

    // Boxes left alone are stored as the single space they show. The line break in the signature
    // is stored as CRLF, and Minutes stays absent because checking is off.
    const std::pair<const char*, const char*> expected[] = {
        {"Name", "Jo Reader"}, {"Email", "jo@example.org"}, {"Smtp", "mail.example.org"}, {"User", "jo"},
        {"PopPort", "995"},    {"SmtpPort", "<absent>"},    {"Gopher", "/usr/bin/gopher client"},
        {"Telnet", " "},       {"News", " "},               {"Signature", "<b>Jo</b>\r\nReader"},
        {"Signature2", " "},   {"RealAudio", " "},          {"VDO", " "},
        {"Minutes", "<absent>"}, {"Accessed", "FIRST"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(Stored(key), value) << key;
    }
    // No user type was ticked, so Save leaves its section without a type.
    EXPECT_EQ(Settings().Read("Helper1", "Type", "<absent>"), "<absent>");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dialogs_.shown.empty());

    // Half a second later: the first-run prompt, the host and user emptied, the window again.
    ASSERT_TRUE(main.firstRunPromptTimer->isActive());
    EXPECT_EQ(main.firstRunPromptTimer->interval(), 500);
    // Called directly in place of waiting the 500 ms. The tick also has to stop the timer, or the
    // prompt would come back every half second.
    main.FirstRunPromptTick();
    EXPECT_FALSE(main.firstRunPromptTimer->isActive());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0],
              "To Reduce New User Logon Errors, Tessarine Requires That You Confirm Your SMTP Host And User Name. "
              "You Will Only Need To Do This Once.");
    EXPECT_TRUE(f.smtp_txt->text().isEmpty());
    EXPECT_TRUE(f.user_txt->text().isEmpty());
    EXPECT_TRUE(f.isVisible());

    // The second Save closes the window for good.
    f.smtp_txt->setText(QStringLiteral("mail.example.org"));
    f.save_btn->click();
    EXPECT_FALSE(main.firstRunPromptTimer->isActive());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
    // Only the SMTP host was typed again, so the user name is stored as the prompt left it. An
    // emptied user box keeps its key with an empty value, unlike the port boxes.
    EXPECT_EQ(Stored("User"), "");

    // The next start reads back what was saved, blanks as blanks.
    Start();
    EXPECT_EQ(Prefs().name_txt->text(), QStringLiteral("Jo Reader"));
    // The CRLF written at Save comes back as a plain line break, so the text matches what was
    // typed.
    EXPECT_EQ(Prefs().signature_txt->toPlainText(), QStringLiteral("<b>Jo</b>\nReader"));
    EXPECT_EQ(Prefs().telnet_txt->text(), QStringLiteral(" "));
    EXPECT_EQ(Prefs().popport_txt->text(), QStringLiteral("995"));
    EXPECT_FALSE(suite_->mainWindow().firstRunPromptTimer->isActive());
}

// With a store that keeps nothing, the Accessed mark cannot be read back. The program has to
// remember for itself that it has asked, or each Save would bring the prompt again.
TEST_F(PreferencesTest, UnusableStoreAsksTheFirstRunQuestionOncePerRun)
{
    const std::string path = Utf8(dir_.path()) + "/broken.sqlite3";
    // 4096 equal bytes do not form an SQLite database, so the file exists but cannot be used as
    // one.
    std::ofstream(path, std::ios::binary) << std::string(4096, '\x7f');
    // The store is swapped before Start(), so the suite works with the broken file from the
    // beginning.
    settings_ = std::make_unique<SqliteSettingsStore>(path, kSettingsApplication, 200);
    MainWindow& main = Start();
    Prefs().save_btn->click();
    EXPECT_TRUE(main.firstRunPromptTimer->isActive());
    main.FirstRunPromptTick();
    Prefs().save_btn->click();
    Prefs().save_btn->click();
    EXPECT_FALSE(main.firstRunPromptTimer->isActive());
}

// Cancel closes the window but does not undo the edit: the live settings keep it until the program
// ends. The next start reads the store, where nothing was written, and is back at the single
// space.
TEST_F(PreferencesTest, CancelKeepsEditsForTheRunButNotTheStore)
{
    Start();
    Prefs().show();
    Prefs().gopher_txt->setText(QStringLiteral("/opt/gopher"));
    Prefs().cancel_btn->click();
    EXPECT_FALSE(Prefs().isVisible());
    EXPECT_EQ(suite_->Settings().gopher, "/opt/gopher");
    EXPECT_EQ(Stored("Gopher"), "<absent>");
    Start();
    EXPECT_EQ(suite_->Settings().gopher, " ");
}

TEST_F(PreferencesTest, CheckEmailEveryNeedsAnInterval)
{
    Start();
    PreferencesWindow& f = Prefs();
    // Set to a made-up minute first, so that the refused click can be seen to clear it.
    f.nextCheckAt = "12";
    f.autoCheckToggle->click();
    // Ticking the box with no interval chosen is refused: the message appears and the box unticks
    // itself. Once an interval is chosen, the same click holds and adds no message.
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please Select Interval"});
    EXPECT_FALSE(f.autoCheckToggle->isChecked());
    EXPECT_EQ(f.nextCheckAt, "");

    f.everyFiveMinutesOption->click();
    f.autoCheckToggle->click();
    EXPECT_TRUE(f.autoCheckToggle->isChecked());
    EXPECT_EQ(dialogs_.Messages().size(), 1u);

    EXPECT_TRUE(f.autoCheckTimer->isActive());

    // A check box: a click unticks it, and the check timer stops with it.
    f.autoCheckToggle->click();
    EXPECT_FALSE(f.autoCheckToggle->isChecked());
    EXPECT_FALSE(f.autoCheckTimer->isActive());
    f.show();
    // A click on a chosen radio button leaves it chosen, so a double click is the way to clear an
    // interval.
    QTest::mouseDClick(f.everyFiveMinutesOption, Qt::LeftButton);
    EXPECT_FALSE(f.everyFiveMinutesOption->isChecked());
}

TEST_F(PreferencesTest, IntervalTickedWithCheckingOffStartsNoChecks)
{
    Start();
    PreferencesWindow& f = Prefs();
    f.show();
    f.everyMinuteOption->click();
    f.cancel_btn->click();
    EXPECT_FALSE(f.autoCheckTimer->isActive());
    // Called directly although the timer is off, which shows that the tick itself also respects
    // the unticked box.
    f.AutoCheckTick();
    EXPECT_EQ(Checks(), 0);

    // Turned on (and kept for the run by Cancel): checks every minute.
    f.autoCheckToggle->click();
    f.cancel_btn->click();
    EXPECT_TRUE(f.autoCheckTimer->isActive());
    f.AutoCheckTick();
    EXPECT_EQ(Checks(), 1);
}

// The next check is kept as a minute of the hour and has to wrap. Saved at minute 58 with an
// interval of 5, it is 58 + 5 = 63, less 60, which gives "3".
TEST_F(PreferencesTest, IntervalFiveCheckTimerAcrossTheHour)
{
    Start();
    PreferencesWindow& f = Prefs();
    clock_.now.minute = 58;
    f.everyFiveMinutesOption->click();
    f.autoCheckToggle->click();
    f.save_btn->click();
    EXPECT_EQ(Stored("Minutes"), "5");
    EXPECT_EQ(f.nextCheckAt, "3");
    EXPECT_TRUE(f.autoCheckTimer->isActive());

    // Each pair is a minute and the total of checks after its tick. Minutes 59, 0 and 2 do not
    // match the target 3. Minute 3 checks and moves the target to 8, so a second tick in minute 3
    // adds nothing. Minute 8 checks again and leaves 13. The test is for an equal minute, not for
    // a later one: 59 is above 3 and must not set off a check.
    const std::pair<int, int> ticks[] = {{59, 0}, {0, 0}, {2, 0}, {3, 1}, {3, 1}, {4, 1}, {8, 2}};
    for (const auto& [minute, checks] : ticks) {
        clock_.now.minute = minute;
        f.AutoCheckTick();
        EXPECT_EQ(Checks(), checks) << "minute " << minute;
    }
    EXPECT_EQ(f.nextCheckAt, "13");

    // Unticking "Check Email Every:" and saving stops the checks even with 5 still ticked.
    f.autoCheckToggle->click();
    f.save_btn->click();
    EXPECT_EQ(Stored("Minutes"), "<absent>");
    EXPECT_FALSE(f.autoCheckTimer->isActive());
    // The chosen interval survives in the window, but the store no longer has it, since Minutes is
    // written only while checking is on.
    EXPECT_TRUE(f.everyFiveMinutesOption->isChecked());
}

// With an interval of one minute there is no target, so nextCheckAt stays empty and each tick
// checks. The clock jumps by ten minutes a turn to show that the minute plays no part.
TEST_F(PreferencesTest, IntervalOneChecksAtEveryTick)
{
    Start();
    PreferencesWindow& f = Prefs();
    f.everyMinuteOption->click();
    f.autoCheckToggle->click();
    f.save_btn->click();
    EXPECT_EQ(Stored("Minutes"), "1");
    EXPECT_EQ(f.nextCheckAt, "");
    for (int i = 1; i <= 3; ++i) {
        clock_.now.minute = 10 * i;
        f.AutoCheckTick();
        EXPECT_EQ(Checks(), i);
    }
}

TEST_F(PreferencesTest, StoredMinutesAtStart)
{
    struct Case {
        const char* minutes;
        int minuteNow;
        // Pointer to a member, so that a row can name its radio button before the window exists.
        // Each Start() below is then asked for its own button.
        QRadioButton* PreferencesWindow::*option;
        const char* nextCheck;
    };
    // The next check is the present minute plus the interval, within the hour: 57 + 5 gives 2, 3 +
    // 10 gives 13, and 45 + 30 gives 15. An interval of 1 has no next minute.
    const Case cases[] = {
        {"5", 57, &PreferencesWindow::everyFiveMinutesOption, "2"},
        {"10", 3, &PreferencesWindow::everyTenMinutesOption, "13"},
        {"30", 45, &PreferencesWindow::everyThirtyMinutesOption, "15"},
        {"1", 20, &PreferencesWindow::everyMinuteOption, ""},
    };
    for (const auto& c : cases) {
        // The stored interval and the clock are both set before Start(), because the next check is
        // worked out during it.
        Settings().Write("Settings", "Minutes", c.minutes);
        clock_.now.minute = c.minuteNow;
        Start();
        EXPECT_TRUE((Prefs().*c.option)->isChecked()) << c.minutes;
        EXPECT_TRUE(Prefs().autoCheckToggle->isChecked()) << c.minutes;
        EXPECT_EQ(Prefs().nextCheckAt, c.nextCheck) << c.minutes;
        EXPECT_TRUE(Prefs().autoCheckTimer->isActive());
    }
    // Numbers that match none of the four intervals count as checking switched off, and the user
    // is not asked about them.
    for (const char* minutes : {"0", "7"}) {
        Settings().Write("Settings", "Minutes", minutes);
        Start();
        EXPECT_FALSE(Prefs().autoCheckToggle->isChecked()) << minutes;
        EXPECT_EQ(Prefs().nextCheckAt, "") << minutes;
    }
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(PreferencesTest, SavePasswordBoxPrompts)
{
    Start();
    PreferencesWindow& f = Prefs();

    // No password yet: asked, masked; an empty answer is refused.
    f.savePasswordCheck->click();
    // No answer is queued, so the masked prompt returns nothing and a second dialog refuses it.
    // The box then has to untick itself, since there is no password to save.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[0].kind, "masked");
    EXPECT_EQ(dialogs_.shown[0].text, "Please Enter Password");
    EXPECT_EQ(dialogs_.shown[0].title, "Password");
    EXPECT_EQ(dialogs_.shown[1].text, "Password Required");
    EXPECT_FALSE(f.savePasswordCheck->isChecked());

    dialogs_.answers.push_back("pa55 word");
    f.savePasswordCheck->click();
    EXPECT_TRUE(f.savePasswordCheck->isChecked());
    EXPECT_EQ(suite_->MailPassword(), "pa55 word");
    // Ticking the box takes the password into memory, and it is Save that has to leave it in the
    // keyring.
    f.save_btn->click();
    EXPECT_TRUE(credentials_.hasSecret);
    EXPECT_EQ(credentials_.secret, "pa55 word");
    // Never into the settings store.
    for (const auto& [key, value] : Settings().ReadSection("Settings")) {
        EXPECT_EQ(value.find("pa55"), std::string::npos) << key;
    }

    // Known password: ticking again asks nothing.
    const std::size_t asked = dialogs_.shown.size();
    // The first click unticks and the second ticks again. The password is still in memory between
    // them, so no new prompt may appear.
    f.savePasswordCheck->click();
    f.savePasswordCheck->click();
    EXPECT_TRUE(f.savePasswordCheck->isChecked());
    EXPECT_EQ(dialogs_.shown.size(), asked);

    // The next start finds it in the keyring, ticks the box and asks nothing.
    Start();
    // The keyring is asked only once the start page has been shown, so the box and the password
    // are checked after this step.
    StartPageShown();
    EXPECT_TRUE(Prefs().savePasswordCheck->isChecked());
    EXPECT_EQ(suite_->MailPassword(), "pa55 word");
    EXPECT_EQ(dialogs_.shown.size(), asked);

    // Unticked and saved: forgotten in the keyring and in memory.
    Prefs().savePasswordCheck->click();
    Prefs().save_btn->click();
    EXPECT_FALSE(credentials_.hasSecret);
    EXPECT_EQ(suite_->MailPassword(), "");
}

TEST_F(PreferencesTest, WithoutKeyringThePasswordIsKeptForTheRunAndThatIsSaidOnce)
{
    // Marks the first run as done, so that the Saves below do not set off the first-run prompt.
    Settings().Write("Settings", "Accessed", "FIRST");
    credentials_.available = false;
    Start();
    dialogs_.answers.push_back("secret");
    Prefs().savePasswordCheck->click();
    Prefs().save_btn->click();
    Prefs().save_btn->click();
    const auto messages = dialogs_.Messages();
    // Two Saves, one message: the failure is reported the first time only. The masked password
    // prompt is recorded among the dialogs shown but is not counted by Messages().
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be saved"), std::string::npos);
    EXPECT_EQ(suite_->MailPassword(), "secret");
}

// The menu command changes only the password held in memory. The keyring is written by Save in the
// preferences window, which this test does not use.
TEST_F(PreferencesTest, UpdatePasswordKeepsItInMemoryOnly)
{
    MainWindow& main = Start();
    dialogs_.answers.push_back("typed");
    main.MenuAction(QStringLiteral("&Update Password"))->trigger();
    EXPECT_EQ(suite_->MailPassword(), "typed");
    EXPECT_EQ(dialogs_.shown.back().kind, "masked");
    EXPECT_EQ(dialogs_.shown.back().title, "Password");
    EXPECT_FALSE(credentials_.hasSecret);
    main.MenuAction(QStringLiteral("&Update Password"))->trigger();  // cancelled
    // The answer queue is empty by now, which acts as a cancelled prompt. Cancelling does not keep
    // the old password but clears it.
    EXPECT_EQ(suite_->MailPassword(), "");
}

TEST_F(PreferencesTest, UserDefinedTypeNeedsTypeAndProgram)
{
    Start();
    PreferencesWindow& f = Prefs();
    f.type_txt[1]->setText(QStringLiteral("*.DOC"));
    // Only the type is filled in, so the option is refused and unticks itself. Both boxes are
    // needed before it can stay ticked.
    f.user_option[1]->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please enter the type and file before pressing"});
    EXPECT_FALSE(f.user_option[1]->isChecked());

    f.open_txt[1]->setText(QStringLiteral("/usr/bin/lowriter"));
    f.user_option[1]->click();
    EXPECT_TRUE(f.user_option[1]->isChecked());
    f.save_btn->click();
    // The boxes count from 0 and the store sections from 1, so the boxes at index 1 are saved
    // under Helper2.
    EXPECT_EQ(Settings().Read("Helper2", "Type", "0"), "*.DOC");
    EXPECT_EQ(Settings().Read("Helper2", "Open", "0"), "/usr/bin/lowriter");

    f.OptionDoubleClicked(f.user_option[1]);
    f.save_btn->click();
    // Once the option is unticked, Save does not keep the pair. Both values read as "0", which is
    // also the default handed to Read.
    EXPECT_EQ(Settings().Read("Helper2", "Type", "0"), "0");
    EXPECT_EQ(Settings().Read("Helper2", "Open", "0"), "0");
}

// A stored type without a program meets the same rule at start as at a click: the message appears
// and the option is unticked, but the type text stays in its box. Helper4, which has both values,
// shows that one incomplete type does not affect the next.
TEST_F(PreferencesTest, TypeSavedWithAnEmptyProgramIsUntickedAtStart)
{
    Settings().Write("Helper3", "Type", "PDF");
    Settings().Write("Helper3", "Open", "");
    Settings().Write("Helper4", "Type", ".ogg");
    Settings().Write("Helper4", "Open", "/usr/bin/player");
    Start();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please enter the type and file before pressing"});
    EXPECT_FALSE(Prefs().user_option[2]->isChecked());
    EXPECT_EQ(Prefs().type_txt[2]->text(), QStringLiteral("PDF"));
    EXPECT_TRUE(Prefs().user_option[3]->isChecked());
    const LiveSettings live = suite_->Settings();
    // The live settings use the same index as the boxes, and a type that was refused counts as off
    // there too.
    EXPECT_FALSE(live.typeOn[2]);
    EXPECT_TRUE(live.typeOn[3]);
    EXPECT_EQ(live.opens[3], "/usr/bin/player");
}

TEST_F(PreferencesTest, BrowseButtonsKeepOrForgetTheLastName)
{
    Start();
    PreferencesWindow& f = Prefs();
    f.telnet_txt->setText(QStringLiteral("/usr/bin/telnet"));
    f.vdoPlayerBox->setText(QStringLiteral("/usr/bin/vdo --fullscreen"));
    f.open_txt[0]->setText(QStringLiteral("/usr/bin/viewer"));
    // Answers are used up in the order of the presses below, and an empty one is a cancelled
    // dialog. The telnet, VDO and first program boxes are cancelled, which is why those three were
    // filled beforehand.
    dialogs_.answers = {"/usr/bin/gopherc", "", "", "/usr/bin/ra", ""};
    // Chosen: the box takes the name. Cancelled: the box keeps what it held.
    const std::pair<int, QLineEdit*> presses[] = {
        {0, f.gopher_txt}, {2, f.telnet_txt}, {4, f.vdoPlayerBox}, {3, f.realAudioBox}, {5, f.open_txt[0]}};
    const char* const expected[] = {"/usr/bin/gopherc", "/usr/bin/telnet", "/usr/bin/vdo --fullscreen",
                                    "/usr/bin/ra", "/usr/bin/viewer"};
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        f.BrowseClicked(presses[i].first);
        EXPECT_EQ(Utf8(presses[i].second->text()), expected[i]) << presses[i].first;
    }
    ASSERT_EQ(dialogs_.shown.size(), 5u);
    for (const auto& shown : dialogs_.shown) {
        EXPECT_EQ(shown.kind, "open");
    }
}

// A check that falls due while another is still running is dropped, not queued. The target still
// moves on from 15 to 20, because a target left at 15 would not match again until the next hour.
TEST_F(PreferencesTest, CheckTimerLeavesABusyCheckForTheNextInterval)
{
    Start();
    PreferencesWindow& f = Prefs();
    clock_.now.minute = 10;
    f.everyFiveMinutesOption->click();
    f.autoCheckToggle->click();
    f.save_btn->click();
    ASSERT_EQ(f.nextCheckAt, "15");
    suite_->mailCheckBusy = true;
    clock_.now.minute = 15;
    f.AutoCheckTick();
    EXPECT_EQ(Checks(), 0);
    EXPECT_EQ(f.nextCheckAt, "20");  // waits for the next interval
    suite_->mailCheckBusy = false;
    clock_.now.minute = 20;
    f.AutoCheckTick();
    EXPECT_EQ(Checks(), 1);

    // The new interval applies from the click, without a Save. With one minute chosen the target
    // plays no part, so the busy flag alone holds this check back.
    f.everyMinuteOption->click();
    suite_->mailCheckBusy = true;
    f.AutoCheckTick();
    EXPECT_EQ(Checks(), 1);
}

TEST_F(PreferencesTest, LeaveACopyIsOffByDefaultAndSaved)
{
    Start();
    EXPECT_EQ(Prefs().leaveOnServerCheck->text(), QStringLiteral("Leave a copy of messages on the server"));
    EXPECT_FALSE(Prefs().leaveOnServerCheck->isChecked());
    EXPECT_FALSE(suite_->Settings().leaveOnServer);
    Prefs().leaveOnServerCheck->click();
    EXPECT_TRUE(suite_->Settings().leaveOnServer);  // a live setting, before any Save
    EXPECT_EQ(Stored("LeaveOnServer"), "<absent>");
    Prefs().save_btn->click();
    EXPECT_EQ(Stored("LeaveOnServer"), "1");
    Start();
    EXPECT_TRUE(Prefs().leaveOnServerCheck->isChecked());
    Prefs().leaveOnServerCheck->click();
    Prefs().save_btn->click();
    // Unticking writes "0" and does not remove the key, so a stored "0" means the user turned it
    // off and an absent key means it was never saved.
    EXPECT_EQ(Stored("LeaveOnServer"), "0");
}

// The incoming server beside the SMTP host, and its protocol. Older settings name only the SMTP
// host, which then stays the incoming server.
TEST_F(PreferencesTest, IncomingServerAndProtocol)
{
    Settings().Write("Settings", "Smtp", "mail.example.org");
    Start();
    PreferencesWindow& f = Prefs();
    // An empty incoming server is the normal state with older settings. It is passed on as empty,
    // and the SMTP host is not copied into the box.
    EXPECT_TRUE(f.mailhost_txt->text().isEmpty());
    EXPECT_EQ(f.protocol_box->currentText(), QStringLiteral("POP3"));
    EXPECT_EQ(f.popport_lbl->text(), QStringLiteral("POP3 Port:"));
    EXPECT_EQ(suite_->Settings().mailHost, "");
    EXPECT_EQ(suite_->Settings().mailProtocol, "POP3");

    // The spaces around the name are dropped on the way out: both the live setting and the stored
    // value are the bare host name.
    f.mailhost_txt->setText(QStringLiteral(" imap.example.net "));
    f.protocol_box->setCurrentIndex(f.protocol_box->findText(QStringLiteral("IMAP")));
    // The label follows the protocol at once, because the one port box serves both protocols.
    EXPECT_EQ(f.popport_lbl->text(), QStringLiteral("IMAP Port:"));
    f.popport_txt->setText(QStringLiteral("993"));
    EXPECT_EQ(suite_->Settings().mailHost, "imap.example.net");  // live, before any Save
    f.save_btn->click();
    EXPECT_EQ(Stored("MailHost"), "imap.example.net");
    EXPECT_EQ(Stored("MailProtocol"), "IMAP");
    EXPECT_EQ(Stored("PopPort"), "993");
    // Naming an incoming server must not change the SMTP host, which is still the one used for
    // sending.
    EXPECT_EQ(Stored("Smtp"), "mail.example.org");

    Start();
    EXPECT_EQ(Prefs().mailhost_txt->text(), QStringLiteral("imap.example.net"));
    EXPECT_EQ(Prefs().protocol_box->currentText(), QStringLiteral("IMAP"));
    EXPECT_EQ(suite_->Settings().mailProtocol, "IMAP");
    // Emptied, the incoming server is the SMTP host again.
    Prefs().mailhost_txt->clear();
    Prefs().save_btn->click();
    // The key is removed and not stored as empty, which puts the store back in the form that older
    // settings have.
    EXPECT_EQ(Stored("MailHost"), "<absent>");
}

// An unticked box can mean that the user wants no saved password, or only that the keyring has not
// answered. Save may delete the stored password in the first case alone, so the window has to know
// whether the keyring answered or the user clicked.
TEST_F(PreferencesTest, KeyringThatDidNotAnswerKeepsItsPasswordAtSave)
{
    credentials_.hasSecret = true;
    credentials_.secret = "stored";
    credentials_.available = false;  // locked or slow at start-up
    Settings().Write("Settings", "Accessed", "FIRST");
    Start();
    // Saved before the keyring was even asked, and after it did not answer.
    credentials_.available = true;
    Prefs().save_btn->click();
    EXPECT_TRUE(credentials_.hasSecret);
    credentials_.available = false;
    // This is the moment the keyring is asked, and it gives no answer, so the box stays unticked
    // although a password is stored.
    StartPageShown();
    EXPECT_FALSE(Prefs().savePasswordCheck->isChecked());
    credentials_.available = true;
    Prefs().save_btn->click();
    EXPECT_TRUE(credentials_.hasSecret);
    EXPECT_EQ(credentials_.secret, "stored");

    // Ticked and unticked by the user: an answer about the keyring, which Save then carries out.
    dialogs_.answers.push_back("typed");
    // The first click takes the queued password and ticks the box, and the second unticks it. The
    // box looks as it did before, but the state now comes from the user, so the next Save deletes
    // the stored password.
    Prefs().savePasswordCheck->click();
    Prefs().savePasswordCheck->click();
    Prefs().save_btn->click();
    EXPECT_FALSE(credentials_.hasSecret);
}

}  // namespace
}  // namespace tess
