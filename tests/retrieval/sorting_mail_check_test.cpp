// The sorting rules acting on messages in the mail check window, on the fake POP control.
#include "retrieval/mail_check_window.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Drives the mail check window against a fake POP control and looks at what the two sorting rules
// do to a delivered message. A test sets suite_.sortRules first and then lets Receive build the
// window, log on and hand over the text, or takes those steps itself. The effects are read from
// the suite's record of queued mail, started programs and calls, from the mail folder and from the
// status texts gathered along the way. The suite lives as long as the test, so files, queue and
// rules carry over from one window to the next.
const std::string kMail =
    "From: Ann Lee <ann@example.org>\r\n"
    "Reply-To: ann.lee@example.org\r\n"
    "Subject: Order 1234\r\n"
    "\r\n"
    "Please ship order 1234 today.\r\n";

class SortingMailCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_.live.smtp = "mail.example.org";
        suite_.live.user = "ann";
        suite_.password = "secret";
        suite_.settings->Write("Settings", "Smtp", "mail.example.org");
        // The blank in the name is deliberate: a List location is one whole path, unlike a Program
        // location, which is split into words.
        listFile_ = suite_.appFolder + "/orders list.txt";
    }

    // Opens the window, logs on and delivers kMail as message 1.
    MailCheckWindow& Receive(const std::string& text = kMail)
    {
        // The new window is built before the assignment destroys the old one. From here on back()
        // has to name the newest lookup and control, not those of an earlier call.
        form_ = std::make_unique<MailCheckWindow>(suite_);
        suite_.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
        // Connected before Open so that early texts are caught too. The box holds one text at a
        // time, so a passing status could not be found in it afterwards.
        QObject::connect(form_->statusBox, &QPlainTextEdit::textChanged,
                         [this] { statuses_.push_back(form_->statusBox->toPlainText().toUtf8().toStdString()); });
        form_->Open();
        form_->LogonTick();
        Pop().FinishLogon(0);
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        return *form_;
    }

    FakePopControl& Pop() { return *suite_.fakes.pops.back(); }
    // Counts directory entries by walking to the end iterator. A missing mail folder throws
    // instead of giving 0.
    std::size_t MailFileCount() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(suite_.mailFolder),
                                                      std::filesystem::directory_iterator()));
    }
    bool Saw(const std::string& status) const
    {
        return std::find(statuses_.begin(), statuses_.end(), status) != statuses_.end();
    }

    // Declared before form_, so it is built first and destroyed after the window that uses it.
    MailSuite suite_;
    std::unique_ptr<MailCheckWindow> form_;
    std::vector<std::string> statuses_;
    std::string listFile_;
};

TEST_F(SortingMailCheckTest, NoRulesKeepEveryMessage)
{
    Receive();
    EXPECT_EQ(Pop().calls.back(), "Delete");  // stored, then deleted on the server as usual
    EXPECT_EQ(MailFileCount(), 1u);
    EXPECT_TRUE(suite_.queued.empty());
    EXPECT_TRUE(suite_.launcher.started.empty());
}

TEST_F(SortingMailCheckTest, ReplyQueuesTheAutomaticReplyAndStoresTheMessage)
{
    // Each "#" takes one digit, so the pattern finds "Order 1234" in the subject. The body's
    // "order 1234" would not match, because case counts.
    suite_.sortRules[0] = {"Order ####", "Reply", "Thank you, it ships tomorrow."};
    Receive();
    ASSERT_EQ(suite_.queued.size(), 1u);
    EXPECT_EQ(suite_.queued[0].to, "ann.lee@example.org");
    // AutoReply returns the bare subject; the "RE: " is put in front when the reply is queued.
    EXPECT_EQ(suite_.queued[0].subject, "RE: Order 1234");
    EXPECT_EQ(suite_.queued[0].body,
              "<UL><LI>From: Ann Lee <ann@example.org>\r\n<LI>Reply-To: ann.lee@example.org\r\n"
              "<LI>Subject: Order 1234\r\n<LI>\r\n<LI>Please ship order 1234 today.\r\n"
              "</ul><P>Thank you, it ships tomorrow.");
    EXPECT_TRUE(Saw("Reply Mail Queued"));
    EXPECT_EQ(MailFileCount(), 1u);
}

TEST_F(SortingMailCheckTest, DeleteEndsTheCycleWithoutStoringAndStartsANewOne)
{
    // "Leave a copy of messages on the server" keeps nothing the user asked to delete.
    for (const bool leaveOnServer : {false, true}) {
        SCOPED_TRACE(leaveOnServer);
        suite_.live.leaveOnServer = leaveOnServer;
        // The suite is shared by both rounds. Without this the second round would count two
        // GetmailBtn calls.
        suite_.calls.clear();
        // The second slot is used here, and "ship" stands only in the body, so the match does not
        // depend on the header.
        suite_.sortRules[1] = {"ship", "Delete", " "};
        MailCheckWindow& form = Receive();
        EXPECT_TRUE(Saw("Mail File Deleted"));
        EXPECT_EQ(Pop().calls.back(), "Delete");
        EXPECT_TRUE(form.Closed());
        EXPECT_EQ(suite_.Count("GetmailBtn"), 1);
        EXPECT_EQ(MailFileCount(), 0u);
        EXPECT_EQ(suite_.Count("RefreshMailList"), 0);
    }
}

TEST_F(SortingMailCheckTest, LeaveACopyRunsTheRulesOnceAMessage)
{
    suite_.live.leaveOnServer = true;
    suite_.sortRules[0] = {"Order ####", "Reply", "Thanks."};
    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE(check);
        // Done by hand instead of through Receive, because the ids and the count must be in place
        // before the logon finishes.
        form_ = std::make_unique<MailCheckWindow>(suite_);
        suite_.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
        form_->Open();
        form_->LogonTick();
        // Both rounds offer the same id, which is how the second check can tell that the message
        // was fetched before.
        Pop().UniqueIds = {{1, "id-1"}};
        Pop().MessageCount = 1;
        Pop().FinishLogon(0);
        if (check == 1) {
            Pop().Deliver(kMail, 0, static_cast<long>(kMail.size()));
            EXPECT_EQ(Pop().calls.back(), "Retrieve 2");  // kept on the server, not deleted
        } else {
            EXPECT_EQ(Pop().calls.back(), "Retrieve 2");  // fetched before: skipped
        }
        Pop().Deliver("", 227, 0);
    }
    // These are totals over both checks: a second run of the rule would give 2 replies.
    EXPECT_EQ(suite_.queued.size(), 1u);
    EXPECT_EQ(MailFileCount(), 1u);
}

TEST_F(SortingMailCheckTest, ProgramStartsTheCommandLineWithoutAShell)
{
    // The quotes keep "new order" together as one argument and are dropped, which leaves five
    // arguments after the program.
    suite_.sortRules[0] = {"Ann Lee", "Program", "/usr/bin/notify \"new order\" ; rm -rf x"};
    Receive();
    ASSERT_EQ(suite_.launcher.started.size(), 1u);
    EXPECT_EQ(suite_.launcher.started[0].program, "/usr/bin/notify");
    // The separator is only a word of the argument list, never run.
    EXPECT_EQ(suite_.launcher.started[0].arguments,
              (std::vector<std::string>{"new order", ";", "rm", "-rf", "x"}));
    EXPECT_TRUE(Saw("Opening Local File"));
    EXPECT_EQ(MailFileCount(), 1u);
}

TEST_F(SortingMailCheckTest, ListAppendsTheSenderAndLeavesTheDraftAlone)
{
    suite_.sortRules[0] = {"Order", "List", listFile_};
    // Filled beforehand so that any use of the composer fields while handling the rule would show.
    suite_.composerTo = "friend@example.org";
    suite_.composerSubject = "kept";
    Receive();
    Receive("From: bob@example.org\r\nSubject: Order 9\r\n\r\nx\r\n");
    Receive("Subject: Order without sender\r\n\r\nx\r\n");
    // One line for each message: the Reply-To of kMail, the From of the second, and an empty line
    // for the third, which matches "Order" but has no address line.
    EXPECT_EQ(ReadFileBytes(listFile_), "ann.lee@example.org\r\nbob@example.org\r\n\r\n");
    EXPECT_EQ(suite_.composerTo, "friend@example.org");
    EXPECT_EQ(suite_.composerSubject, "kept");
    EXPECT_TRUE(Saw("Adding To Mailing List"));
}

TEST_F(SortingMailCheckTest, BothRulesActOnOneMessage)
{
    // Both patterns occur in the subject "Order 1234". The first match must not keep the second
    // rule from being tried.
    suite_.sortRules[0] = {"Order", "Reply", "Thanks."};
    suite_.sortRules[1] = {"1234", "List", listFile_};
    Receive();
    EXPECT_EQ(suite_.queued.size(), 1u);
    EXPECT_EQ(ReadFileBytes(listFile_), "ann.lee@example.org\r\n");
}

TEST_F(SortingMailCheckTest, NeverSavedRulesMatchABlankAndDoNothing)
{
    // kMail contains blanks, so both rules do match. Only the action word, which names no known
    // action, keeps them from acting.
    suite_.sortRules[0] = {" ", " ", " "};
    suite_.sortRules[1] = {" ", "Text1", " "};  // "&Add" without an action chosen
    MailCheckWindow& form = Receive();
    EXPECT_TRUE(suite_.queued.empty());
    EXPECT_TRUE(suite_.launcher.started.empty());
    EXPECT_FALSE(form.Closed());
    EXPECT_EQ(MailFileCount(), 1u);
}

TEST_F(SortingMailCheckTest, CaseIsCounted)
{
    suite_.sortRules[0] = {"order 1234", "Delete", " "};  // only "Order 1234" in the header ...
    suite_.sortRules[1] = {"ORDER", "Delete", " "};
    // kMail would not do here: its body has "order 1234" in lower case, which the first rule would
    // match and delete.
    MailCheckWindow& form = Receive("Subject: Order 1234\r\n\r\nnothing else\r\n");
    EXPECT_FALSE(form.Closed());
    EXPECT_EQ(MailFileCount(), 1u);
}

}  // namespace
}  // namespace tess
