// The mail check window driven through the fake POP control, with its timers ticked by hand.
#include "retrieval/form3.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// The subject goes into both the header and the body, so messages with different subjects differ
// in length and content. Lines end in CR LF as they do on the wire.
std::string Mail(const std::string& subject)
{
    return "From: Ann Lee <ann@example.org>\r\nSubject: " + subject + "\r\n\r\nHello there, this is " + subject +
           ".\r\n";
}

class Form3Test : public ::testing::Test {
protected:
    // Sets up a configuration that passes each check before the log-on. The host exists twice, as
    // the live value in the preferences and as the stored setting; ConfigurationRefusals varies
    // the two separately.
    void SetUp() override
    {
        suite_.live.smtp = "mail.example.org";
        suite_.live.user = "ann";
        suite_.password = "secret";
        suite_.settings->Write("Settings", "Smtp", "mail.example.org");
        lookup().addresses["mail.example.org"] = "192.0.2.10";
    }

    FakeHostLookup& lookup()
    {
        // The window's lookup is the next one the factory makes; prepare answers on all of them.
        static FakeHostLookup unused;
        return suite_.fakes.lookups.empty() ? unused : *suite_.fakes.lookups.back();
    }

    // Builds a new window and drops the previous one, so a reference from an earlier call is dead
    // afterwards. The addresses are filled in after the constructor, which makes the lookup, and
    // the status listener is connected before Open() so that the first text is recorded too.
    Form3& Open()
    {
        form_ = std::make_unique<Form3>(suite_);
        suite_.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
        QObject::connect(form_->Text5, &QPlainTextEdit::textChanged,
                         [this] { statuses_.push_back(form_->Text5->toPlainText().toUtf8().toStdString()); });
        form_->Open();
        return *form_;
    }

    // Looks up the newest control at each call, since each window brings its own. It must not be
    // called once the window is gone: the entry is null then.
    FakePopControl& Pop() { return *suite_.fakes.pops.back(); }

    // Start, log on and receive message 1.
    void LogOnTo(Form3& form)
    {
        form.Timer3Tick();
        ASSERT_EQ(Pop().calls.back(), "Logon ann secret 192.0.2.10");
        // Result 0 makes the window ask for message 1 at once, so the last call is now "Retrieve
        // 1". Delivering that message is left to the test.
        Pop().FinishLogon(0);
    }

    // Sorted because a folder is listed in no fixed order. The iterator throws if the folder does
    // not exist, so a test that removes the mail folder cannot use this.
    std::vector<std::string> MailFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(suite_.mailFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    MailSuite suite_;
    // Declared after suite_ and therefore destroyed before it, while the suite the window was
    // built on still exists.
    std::unique_ptr<Form3> form_;
    std::vector<std::string> statuses_;
};

TEST_F(Form3Test, OpeningWaitsOneSecondThenStarts)
{
    Form3& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Checking For Mail . . ."));
    EXPECT_TRUE(form.Timer3->isActive());
    EXPECT_EQ(form.Timer3->interval(), 1000);
    EXPECT_EQ(form.Timer1->interval(), 1500);
    EXPECT_EQ(form.Timer2->interval(), 1000);
    EXPECT_EQ(form.Timer4->interval(), 1000);
    EXPECT_FALSE(form.Timer1->isActive() || form.Timer2->isActive() || form.Timer4->isActive());
    EXPECT_TRUE(Pop().calls.empty());
    EXPECT_EQ(form.Command1->text(), QStringLiteral("&Close"));

    form.Timer3Tick();
    EXPECT_FALSE(form.Timer3->isActive());
    // The log-on goes to the address that was looked up, while ServerName keeps the host's name.
    EXPECT_EQ(Pop().calls, (std::vector<std::string>{"Option 1", "Logon ann secret 192.0.2.10"}));
    EXPECT_EQ(Pop().ServerName, "mail.example.org");
}

TEST_F(Form3Test, ConfigurationRefusals)
{
    // One row per outcome: smtp is the live host, storedHost the saved one, and answers feeds the
    // password prompt. messages must match exactly, so an empty list means that nothing was told.
    struct Case {
        const char* name;
        std::string smtp;
        std::string user;
        std::string password;
        std::vector<std::string> answers;
        std::string storedHost;
        std::vector<std::string> messages;
        bool loggedOn;
    };
    // In the fifth row the lookup does not know "typed.example.org". The log-on still succeeds
    // because the live host only has to be filled in and the stored one is resolved; the last row
    // turns this round and fails with 1001.
    const std::vector<Case> cases = {
        {"no mail host", "", "ann", "secret", {}, "mail.example.org",
         {"Please Configure Your System Under Preferences Before Checking For Mail"}, false},
        {"password asked and refused", "mail.example.org", "ann", "", {""}, "mail.example.org",
         {"Please Configure Your Password"}, false},
        {"password asked and given", "mail.example.org", "ann", "", {"typed"}, "mail.example.org", {}, true},
        {"no user name", "mail.example.org", "", "secret", {}, "mail.example.org",
         {"Please Configure Your Username Under Preferences"}, false},
        {"typed but unsaved host passes, the stored one is looked up", "typed.example.org", "ann", "secret", {},
         "mail.example.org", {}, true},
        {"unknown stored host", "mail.example.org", "ann", "secret", {}, "nowhere.example.org",
         {"1001 - Host not found."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one suite, so what the previous row showed, answered or set has to be
        // replaced before the next window opens.
        suite_.dialogs.shown.clear();
        suite_.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        suite_.live.smtp = c.smtp;
        suite_.live.user = c.user;
        suite_.password = c.password;
        suite_.settings->Write("Settings", "Smtp", c.storedHost);
        Form3& form = Open();
        form.Timer3Tick();
        EXPECT_EQ(suite_.dialogs.Messages(), c.messages);
        // The check for an empty list comes first because a refused cycle may have made no calls,
        // and back() needs at least one.
        const bool loggedOn = !Pop().calls.empty() && Pop().calls.back().rfind("Logon", 0) == 0;
        EXPECT_EQ(loggedOn, c.loggedOn);
        EXPECT_FALSE(form.Closed());  // a refusal leaves the window open and idle
        // The prompt is recorded in shown but not in Messages(), which is why the row with a typed
        // password expects no messages. The answer becomes the password even when it is empty.
        if (c.password.empty()) {
            ASSERT_FALSE(suite_.dialogs.shown.empty());
            EXPECT_EQ(suite_.dialogs.shown[0].kind, "masked");
            EXPECT_EQ(suite_.dialogs.shown[0].text, "Please Enter Password");
            EXPECT_EQ(suite_.dialogs.shown[0].title, "");
            EXPECT_EQ(suite_.password, c.answers[0]);
        }
    }
}

TEST_F(Form3Test, ThreeMessagesThenEndOfMail)
{
    Form3& form = Open();
    LogOnTo(form);
    EXPECT_TRUE(form.Timer2->isActive());
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(Pop().calls.back(), "Retrieve " + std::to_string(n));
        // The file names checked below follow this second: 1, 2 and 3 end in 01, 02 and 03.
        suite_.clock.now.second = n;
        const std::string text = Mail("Note " + std::to_string(n));
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        EXPECT_FALSE(form.Timer2->isActive());
        ASSERT_EQ(Pop().calls.back(), "Delete");
        Pop().FinishDelete(0);
        EXPECT_TRUE(form.Timer1->isActive());
        EXPECT_TRUE(form.Option1);
        // The tick moves the number in Text3 on and asks for that message: after message 1 it
        // reads "2" and "Retrieve 2" goes out.
        form.Timer1Tick();
        EXPECT_EQ(form.Text3, std::to_string(n + 1));
        EXPECT_TRUE(form.Timer2->isActive());
    }
    ASSERT_EQ(Pop().calls.back(), "Retrieve 4");
    // 227 is taken as the end of the mail and not as an error. As messages were stored, it brings
    // up the announcement and the mail list before the window closes.
    Pop().Deliver("", 227, 0);

    // "Receiving Mail" is written when a message arrives, not when it is asked for: "Retrieve 4"
    // went out, yet there are only three of them.
    EXPECT_EQ(statuses_, (std::vector<std::string>{"Contacting Mail Server", "Contacting Mail Server", "Logged On",
                                                   "Receiving Mail", "Message #1 Saved", "Receiving Mail",
                                                   "Message #2 Saved", "Receiving Mail", "Message #3 Saved"}));
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_EQ(suite_.Count("OldmailBtn"), 1);
    EXPECT_EQ(suite_.Count("RefreshMailList"), 3);
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Option1);
    EXPECT_EQ(MailFiles(), (std::vector<std::string>{"+1301.txt", "+1302.txt", "+1303.txt"}));
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 3u);
    // The key holds the first 20 characters after "From:", leading space included, then four dots
    // and the subject. The value is the file name.
    EXPECT_EQ(index[0].first, " Ann Lee <ann@exampl.... Note 1");
    EXPECT_EQ(index[2].second, "+1303.txt");
}

TEST_F(Form3Test, EmptyMailboxClosesSilently)
{
    Form3& form = Open();
    LogOnTo(form);
    Pop().Deliver("", 227, 0);
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);
}

TEST_F(Form3Test, TwentyTwoBytesOrLessIsNoMessage)
{
    Form3& form = Open();
    LogOnTo(form);
    // The reported count of 22 is the highest that still means no message; the text itself has 16
    // bytes.
    Pop().Deliver("+OK 0 octets\r\n\r\n", 0, 22);
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(MailFiles().empty());
    EXPECT_EQ(Pop().calls.back(), "Retrieve 1");  // nothing deleted

    Form3& again = Open();
    LogOnTo(again);
    // 23 bytes end inside the From line, at "<ann@exam". Without a subject or a blank line it
    // still counts as a message and goes on to deletion.
    const std::string text = Mail("x").substr(0, 23);
    Pop().Deliver(text, 0, 23);
    EXPECT_FALSE(again.Closed());
    EXPECT_EQ(Pop().calls.back(), "Delete");
}

TEST_F(Form3Test, LogonResults)
{
    {
        Form3& form = Open();
        form.Timer3Tick();
        Pop().FinishLogon(224);
        EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"ERROR (Logon):  224"});
        EXPECT_FALSE(form.Closed());
    }
    {
        // Not connected: the window closes and a fresh cycle starts.
        suite_.dialogs.shown.clear();
        Form3& form = Open();
        form.Timer3Tick();
        Pop().FinishLogon(57);
        EXPECT_TRUE(form.Closed());
        EXPECT_EQ(suite_.Count("GetmailBtn"), 1);
        EXPECT_TRUE(suite_.dialogs.Messages().empty());
    }
    {
        // A log-on answer with no log-on of this cycle under way is ignored.
        Form3& form = Open();
        // The texts of the earlier windows are still in the list; without this, the "Logged On"
        // check could be reading one of them.
        statuses_.clear();
        Pop().FinishLogon(0);
        EXPECT_TRUE(statuses_.empty() || statuses_.back() != "Logged On");
        EXPECT_EQ(Pop().calls, std::vector<std::string>{});
        (void)form;
    }
}

TEST_F(Form3Test, BusyDeletionIsAskedAgainOneSecondLater)
{
    Form3& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    // 11000 is the one deletion result here that is retried through Timer4 without telling the
    // user. Timer1 and Option1 wait for a deletion that succeeds, so the next message is not asked
    // for in between.
    Pop().FinishDelete(11000);
    EXPECT_EQ(statuses_.back(), "Message #1 Saved");
    EXPECT_TRUE(form.Timer4->isActive());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.Option1);
    form.Timer4Tick();
    EXPECT_FALSE(form.Timer4->isActive());
    EXPECT_EQ(Pop().calls.back(), "Delete");
    Pop().FinishDelete(0);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
}

TEST_F(Form3Test, FailuresAreToldAndPacingGoesOn)
{
    Form3& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    Pop().FinishDelete(226);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"ERROR (Delete):  226"});
    EXPECT_FALSE(form.Timer1->isActive());

    // Timer1 runs from the first deletion; a failed retrieval does not stop it.
    Pop().FinishDelete(0);
    form.Timer1Tick();
    Pop().Deliver("", 101, 0);
    EXPECT_EQ(suite_.dialogs.Messages().back(), "ERROR (GetMail):  101");
    EXPECT_TRUE(form.Timer1->isActive());
    // The failed number is not tried again: message 2 gave 101, and this tick goes on to 3.
    form.Timer1Tick();
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    Pop().Deliver("", -5, 0);
    // A negative number has its sign where a positive one has a space, hence one space here and
    // two before 101.
    EXPECT_EQ(suite_.dialogs.Messages().back(), "ERROR (GetMail): -5");
    EXPECT_FALSE(form.Closed());
}

TEST_F(Form3Test, ByteDisplay)
{
    Form3& form = Open();
    LogOnTo(form);
    Pop().ReceivedBytes = 4096;
    form.Timer2Tick();
    EXPECT_EQ(statuses_.back(), "Total Received Bytes :  4096\n");
}

TEST_F(Form3Test, UnstoredMessageStaysOnTheServer)
{
    std::filesystem::remove_all(suite_.mailFolder);  // nothing can be written there
    Form3& form = Open();
    LogOnTo(form);
    for (int n = 1; n <= 2; ++n) {
        const std::string text = Mail("Lost " + std::to_string(n));
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        // Deletion is asked for only after the message is stored, or the sole copy would be lost.
        // Timer1, otherwise started by a finished deletion, has to be started here without one.
        EXPECT_NE(Pop().calls.back(), "Delete");
        EXPECT_TRUE(form.Timer1->isActive());  // goes on with the next number
        form.Timer1Tick();
        EXPECT_EQ(Pop().calls.back(), "Retrieve " + std::to_string(n + 1));
    }
    ASSERT_EQ(suite_.dialogs.Messages().size(), 1u);  // told once
    EXPECT_NE(suite_.dialogs.Messages()[0].find("stays on the mail server"), std::string::npos);
    Pop().Deliver("", 227, 0);
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);  // nothing new was stored
    EXPECT_TRUE(suite_.settings->ReadSection("Mail").empty());
}

TEST_F(Form3Test, CloseEndsTheCycleAndTheControl)
{
    Form3& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    Pop().FinishDelete(0);
    form.Command1->click();
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.Timer1->isActive() || form.Timer2->isActive() || form.Timer4->isActive());
    // Late answers of the control change nothing.
    Pop().Deliver("", 227, 0);
    // Message 1 was stored, so on an open window this 227 would have announced new mail.
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    form_.reset();
    // The control goes with its window, and the factory's entry for it turns null.
    EXPECT_EQ(suite_.fakes.pops.back(), nullptr);
}

}  // namespace
}  // namespace tess
