// The mail check window driven through the fake POP control, with its timers ticked by hand.
#include "retrieval/fetched_record.h"
#include "retrieval/mail_check_window.h"
#include "tests/mailstore/mail_suite.h"

#include "mailstore/message_store.h"

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Runs the check window against controls that log the requests made to them, so that a test reads
// as a session: log-on, retrieve, store, delete, next number, end of mail, quit. With the fixture,
// a test opens a window, calls its tick methods and plays the server's answers; the last logged
// request shows how the window reacted. Settings, password, clock and mail folder belong to the
// suite and outlive a window, so a second window opened on them stands for the next check. The
// last tests do without the fixture: one runs a slow control on real timers, one logs Sync calls
// among the requests.
std::string Mail(const std::string& subject)
{
    return "From: Ann Lee <ann@example.org>\r\nSubject: " + subject + "\r\n\r\nHello there, this is " + subject +
           ".\r\n";
}

class MailCheckWindowTest : public ::testing::Test {
protected:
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
        // While no lookup exists, answers land in the static object, which no window reads. That
        // is why Open() sets the address again on the lookup made for its own window.
        return suite_.fakes.lookups.empty() ? unused : *suite_.fakes.lookups.back();
    }

    // Replaces the window of an earlier call. The new one is built before the old one is
    // destroyed, and a reference returned earlier dangles afterwards. The status list is not
    // cleared, so a test that opens several windows finds the texts of all of them in it.
    MailCheckWindow& Open()
    {
        form_ = std::make_unique<MailCheckWindow>(suite_);
        suite_.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
        // Connected before Open() runs, so that a status set during opening is recorded too.
        QObject::connect(form_->statusBox, &QPlainTextEdit::textChanged,
                         [this] { statuses_.push_back(form_->statusBox->toPlainText().toUtf8().toStdString()); });
        form_->Open();
        return *form_;
    }

    // Looks up the newest control at each call, because each window brings its own. The entry
    // turns null when the window is destroyed, so this must not be used between form_.reset() and
    // the next Open().
    FakePopControl& Pop() { return *suite_.fakes.pops.back(); }

    // Start, log on and receive message 1.
    void LogOnTo(MailCheckWindow& form)
    {
        form.LogonTick();
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(Pop().calls.back(), "Logon ann secret 192.0.2.10");
        Pop().FinishLogon(0);
    }

    // The same with a server that lists these unique ids for messages 1, 2, ...
    void LogOnWithIds(MailCheckWindow& form, const std::vector<std::string>& ids)
    {
        form.LogonTick();
        // The ids {"A", "B"} become 1 = "A" and 2 = "B" with a count of 2. The list has to be in
        // place before the log-on is answered, since the window acts on it within FinishLogon.
        Pop().UniqueIds.clear();
        for (std::size_t n = 0; n < ids.size(); ++n)
            Pop().UniqueIds[static_cast<int>(n + 1)] = ids[n];
        Pop().MessageCount = static_cast<int>(ids.size());
        Pop().FinishLogon(0);
    }

    // Delivers a message and confirms its deletion.
    void Take(const std::string& text)
    {
        // Fits only where a stored message is deleted. With "Leave a copy" on, no Delete follows
        // the delivery and the check below would fail, so those tests call Deliver themselves.
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        ASSERT_EQ(Pop().calls.back(), "Delete");
        Pop().FinishDelete(0);
    }

    // Builds a fresh record from the settings at each call, so it shows what is really kept there
    // and not what a window holds in memory.
    FetchedRecord::State Recorded(const std::string& id) { return FetchedRecord(*suite_.settings).Find(id); }

    std::vector<std::string> MailFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(suite_.mailFolder))
            names.push_back(entry.path().filename().string());
        // The order of a directory iteration is unspecified; sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the window, so it is destroyed after it.
    MailSuite suite_;
    std::unique_ptr<MailCheckWindow> form_;
    std::vector<std::string> statuses_;
};

TEST_F(MailCheckWindowTest, OpeningWaitsOneSecondThenStarts)
{
    MailCheckWindow& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Checking For Mail . . ."));
    EXPECT_TRUE(form.logonTimer->isActive());
    EXPECT_EQ(form.logonTimer->interval(), 1000);
    EXPECT_EQ(form.busyRetryTimer->interval(), 1500);
    EXPECT_EQ(form.byteCountTimer->interval(), 1000);
    EXPECT_EQ(form.deleteRetryTimer->interval(), 1000);
    EXPECT_FALSE(form.busyRetryTimer->isActive() || form.byteCountTimer->isActive() || form.deleteRetryTimer->isActive());
    // Opening alone sends nothing to the server; the first request comes with the tick below.
    EXPECT_TRUE(Pop().calls.empty());
    EXPECT_EQ(form.closeButton->text(), QStringLiteral("&Close"));

    form.LogonTick();
    EXPECT_FALSE(form.logonTimer->isActive());
    EXPECT_EQ(Pop().calls, (std::vector<std::string>{"Option 1", "Logon ann secret 192.0.2.10"}));
    EXPECT_EQ(Pop().ServerName, "mail.example.org");
}

TEST_F(MailCheckWindowTest, ConfigurationRefusals)
{
    // The host exists twice here: smtp is the live value, storedHost the one written to the
    // settings. The case "typed but unsaved" sets them apart: the live value only has to be
    // non-empty, while the stored one is looked up.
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
        suite_.dialogs.shown.clear();
        // An empty answer stands for a prompt left without a password.
        suite_.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        suite_.live.smtp = c.smtp;
        suite_.live.user = c.user;
        suite_.password = c.password;
        suite_.settings->Write("Settings", "Smtp", c.storedHost);
        MailCheckWindow& form = Open();
        form.LogonTick();
        EXPECT_EQ(suite_.dialogs.Messages(), c.messages);
        // The empty check comes first because back() needs an element. rfind with position 0 tests
        // for a prefix, so the user and address after "Logon" do not matter.
        const bool loggedOn = !Pop().calls.empty() && Pop().calls.back().rfind("Logon", 0) == 0;
        EXPECT_EQ(loggedOn, c.loggedOn);
        EXPECT_FALSE(form.Closed());  // a refusal leaves the window open and idle
        // A case without a password must supply one answer, as answers[0] is read below. The
        // answer is kept as the suite's password even when it is empty.
        if (c.password.empty()) {
            ASSERT_FALSE(suite_.dialogs.shown.empty());
            EXPECT_EQ(suite_.dialogs.shown[0].kind, "masked");
            EXPECT_EQ(suite_.dialogs.shown[0].text, "Please Enter Password");
            EXPECT_EQ(suite_.dialogs.shown[0].title, "");
            EXPECT_EQ(suite_.password, c.answers[0]);
        }
    }
}

TEST_F(MailCheckWindowTest, ThreeMessagesThenEndOfMail)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    EXPECT_TRUE(form.byteCountTimer->isActive());
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(Pop().calls.back(), "Retrieve " + std::to_string(n));
        // A second of its own gives each file its own name: 1 leads to "+1301.txt", 3 to
        // "+1303.txt".
        suite_.clock.now.second = n;
        const std::string text = Mail("Note " + std::to_string(n));
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        EXPECT_FALSE(form.byteCountTimer->isActive());
        ASSERT_EQ(Pop().calls.back(), "Delete");
        Pop().FinishDelete(0);
        // The next number is asked for at once, not at a tick.
        EXPECT_FALSE(form.busyRetryTimer->isActive());
        EXPECT_TRUE(form.newMailStored);
        // FinishDelete has already led to the next request before it returns, so the number is one
        // ahead of the message just stored.
        EXPECT_EQ(form.requestedNumber, std::to_string(n + 1));
        EXPECT_TRUE(form.byteCountTimer->isActive());
    }
    ASSERT_EQ(Pop().calls.back(), "Retrieve 4");
    // Number 4 does not exist. The answer 227 with an empty text means the end of the mail and is
    // not told as an error.
    Pop().Deliver("", 227, 0);

    EXPECT_EQ(statuses_, (std::vector<std::string>{"Contacting Mail Server", "Contacting Mail Server", "Logged On",
                                                   "Receiving Mail", "Message #1 Saved", "Receiving Mail",
                                                   "Message #2 Saved", "Receiving Mail", "Message #3 Saved"}));
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    // The list is refreshed once per stored message, but the button that shows the mail is pressed
    // once per check.
    EXPECT_EQ(suite_.Count("OldmailBtn"), 1);
    EXPECT_EQ(suite_.Count("RefreshMailList"), 3);
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.isVisible());
    // The mark is cleared once the new mail has been announced.
    EXPECT_FALSE(form.newMailStored);
    EXPECT_EQ(MailFiles(), (std::vector<std::string>{"+1301.txt", "+1302.txt", "+1303.txt"}));
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0].first, " Ann Lee <ann@exampl.... Note 1");
    EXPECT_EQ(index[2].second, "+1303.txt");
}

TEST_F(MailCheckWindowTest, EmptyMailboxClosesSilently)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    Pop().Deliver("", 227, 0);
    EXPECT_TRUE(form.Closed());
    // Neither a box nor the button: both depend on something having been stored in this check.
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);
}

TEST_F(MailCheckWindowTest, ShortMessageIsStoredLikeAnyOther)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    const std::string tiny = "Hi\r\n\r\nx\r\n";  // 10 bytes
    Pop().Deliver(tiny, 0, static_cast<long>(tiny.size()));
    EXPECT_FALSE(form.Closed());
    EXPECT_EQ(Pop().calls.back(), "Delete");
    EXPECT_EQ(MailFiles().size(), 1u);
    Pop().FinishDelete(0);
    EXPECT_EQ(Pop().calls.back(), "Retrieve 2");
}

TEST_F(MailCheckWindowTest, LogonResults)
{
    {
        MailCheckWindow& form = Open();
        form.LogonTick();
        Pop().FinishLogon(224);
        EXPECT_EQ(suite_.dialogs.Messages(),
                  std::vector<std::string>{
                      "ERROR (Logon):  224 - The mail server refused the user name or password."});
        EXPECT_FALSE(form.Closed());
        EXPECT_FALSE(form.Busy());  // idle: the next check may replace it
        // The refused password is forgotten: the next check asks for it.
        EXPECT_EQ(suite_.password, "");
        suite_.dialogs.answers = {"right"};
        // This destroys the window behind form, so only next may be used from here on.
        MailCheckWindow& next = Open();
        next.LogonTick();
        EXPECT_EQ(suite_.dialogs.shown.back().text, "Please Enter Password");
        EXPECT_EQ(Pop().calls.back(), "Logon ann right 192.0.2.10");
    }
    {
        // Another refusal keeps the password.
        suite_.dialogs.shown.clear();
        // The block above left "right" as the password, and the log-on requests compared further
        // down contain this one.
        suite_.password = "secret";
        MailCheckWindow& form = Open();
        form.LogonTick();
        Pop().FinishLogon(1013);
        EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"ERROR (Logon):  1013"});
        EXPECT_EQ(suite_.password, "secret");
    }
    {
        // Cut off before the server answered (a port that accepts and closes): tried once more a
        // second later, then one box; no new check starts by itself.
        suite_.dialogs.shown.clear();
        MailCheckWindow& form = Open();
        form.LogonTick();
        Pop().FinishLogon(57);
        EXPECT_TRUE(suite_.dialogs.Messages().empty());
        EXPECT_FALSE(form.Closed());
        ASSERT_TRUE(form.logonTimer->isActive());
        form.LogonTick();
        // Both attempts are in one log because the same window and control make the second one.
        EXPECT_EQ(std::count(Pop().calls.begin(), Pop().calls.end(), "Logon ann secret 192.0.2.10"), 2);
        Pop().FinishLogon(57);
        EXPECT_EQ(suite_.dialogs.Messages(),
                  std::vector<std::string>{"ERROR (Logon):  57 - The current socket has not been connected. The "
                                           "mail server ended the connection without answering."});
        EXPECT_FALSE(form.logonTimer->isActive());
        EXPECT_FALSE(form.Busy());  // the check timer's next interval may start the next one
        EXPECT_EQ(suite_.Count("GetmailBtn"), 0);
        // Nothing more happens by itself.
        form.BusyRetryTick();
        EXPECT_EQ(std::count(Pop().calls.begin(), Pop().calls.end(), "Logon ann secret 192.0.2.10"), 2);
    }
    {
        // A log-on answer with no log-on of this cycle under way is ignored.
        MailCheckWindow& form = Open();
        // The list still holds the texts of the earlier windows of this test, "Logged On" possibly
        // among them.
        statuses_.clear();
        Pop().FinishLogon(0);
        EXPECT_TRUE(statuses_.empty() || statuses_.back() != "Logged On");
        // The log-on timer was never ticked here, so the control had no request to answer.
        EXPECT_EQ(Pop().calls, std::vector<std::string>{});
        (void)form;
    }
}

// The incoming server and its protocol: "MailHost" when set, else the SMTP host of older
// settings; IMAP through the factory's IMAP control.
TEST_F(MailCheckWindowTest, IncomingServerAndProtocol)
{
    struct Case {
        const char* mailHost;
        const char* protocol;
        const char* address;
    };
    lookup();
    for (const Case& c : {Case{"", "POP3", "192.0.2.10"}, Case{"pop.example.net", "POP3", "198.51.100.7"},
                          Case{"imap.example.net", "IMAP", "198.51.100.8"}}) {
        SCOPED_TRACE(c.mailHost);
        suite_.live.mailHost = c.mailHost;
        suite_.live.mailProtocol = c.protocol;
        // Built by hand rather than through Open(), which would replace the addresses with a
        // single one and leave two of the three hosts unknown.
        form_ = std::make_unique<MailCheckWindow>(suite_);
        suite_.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"},
                                                  {"pop.example.net", "198.51.100.7"},
                                                  {"imap.example.net", "198.51.100.8"}};
        form_->Open();
        form_->LogonTick();
        EXPECT_EQ(Pop().protocol, c.protocol);
        EXPECT_EQ(Pop().calls.back(), std::string("Logon ann secret ") + c.address);
        // An empty MailHost falls back to the SMTP host. The log-on request carries the numeric
        // address, while ServerName keeps the host name.
        EXPECT_EQ(Pop().ServerName, *c.mailHost ? c.mailHost : "mail.example.org");
        form_.reset();
    }
}

// A failed flush before QUIT: the connection is dropped instead, the user is told, and the
// records stay, so that the next check finds the copies rather than listing them twice.
TEST_F(MailCheckWindowTest, FailedFlushDropsTheConnectionInsteadOfQuit)
{
    // The first pass ends at the end of the mail, the second through the Close button; both have
    // to take the same way out.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        suite_.dialogs.shown.clear();
        // The pass before leaves "one" recorded as Storing. Without this the final check on the
        // record could pass on that leftover.
        suite_.settings->DeleteSection(kFetchedSection);
        suite_.settings->failSync = true;
        MailCheckWindow& form = Open();
        LogOnWithIds(form, {"one", "two"});
        // The text becomes "One 0" and then "One 1", so the second pass cannot match the file
        // stored by the first.
        Take(Mail("One " + std::to_string(closed)));
        if (closed)
            form.closeButton->click();
        else
            Pop().Deliver("", 227, 0);
        // Drop instead of Quit matters because QUIT makes the server's deletions final, and the
        // only copy would then be one that may not have reached the disk.
        EXPECT_EQ(Pop().calls.back(), "Drop");
        EXPECT_EQ(std::count(Pop().calls.begin(), Pop().calls.end(), "Quit"), 0);
        ASSERT_EQ(suite_.dialogs.Messages().size(), 1u);
        EXPECT_NE(suite_.dialogs.Messages()[0].find("The mail folder could not be written."), std::string::npos);
        EXPECT_TRUE(form.Closed());
        EXPECT_EQ(Recorded("one"), FetchedRecord::State::Storing);
        form_.reset();
    }
    suite_.settings->failSync = false;
}

// A mailbox numbered afresh (IMAP's UIDVALIDITY changed): a message stored before under its old
// id is found in the mail folder and not stored twice.
TEST_F(MailCheckWindowTest, RenumberedMailboxFindsEarlierCopies)
{
    suite_.live.leaveOnServer = true;
    MailCheckWindow& form = Open();
    // The two windows differ in the third part of the id, 5 and then 6, while the message numbers
    // stay 1 and 2. Compared as whole strings, none of the new ids matches an old one.
    LogOnWithIds(form, {"IMAP:INBOX:5:1", "IMAP:INBOX:5:2"});
    const std::string one = Mail("One");
    Pop().Deliver(one, 0, static_cast<long>(one.size()));
    // The window goes while message 2 is still outstanding; the record of message 1 is already in
    // the settings by then.
    form_.reset();
    ASSERT_EQ(suite_.settings->ReadSection("Mail").size(), 1u);

    MailCheckWindow& next = Open();
    LogOnWithIds(next, {"IMAP:INBOX:6:1", "IMAP:INBOX:6:2"});
    EXPECT_EQ(Recorded("IMAP:INBOX:5:1"), FetchedRecord::State::None);  // the old numbers are gone
    // The same bytes arrive under a new id, so only their content can lead to the stored copy.
    // With message 2 really new, two entries and two files are right; three would mean that the
    // first was stored again.
    Pop().Deliver(one, 0, static_cast<long>(one.size()));
    const std::string two = Mail("Two");
    Pop().Deliver(two, 0, static_cast<long>(two.size()));
    Pop().Deliver("", 227, 0);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 2u);
    EXPECT_EQ(MailFiles().size(), 2u);
    // The new id is recorded for the copy that was found, so a later check can skip the message by
    // its id.
    EXPECT_EQ(Recorded("IMAP:INBOX:6:1"), FetchedRecord::State::Stored);
}

TEST_F(MailCheckWindowTest, BusyDeletionIsAskedAgainOneSecondLater)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    // 11000 is the control's answer when it is still busy: a reason to ask again, not an error to
    // tell.
    Pop().FinishDelete(11000);
    EXPECT_EQ(statuses_.back(), "Message #1 Saved");
    EXPECT_TRUE(form.deleteRetryTimer->isActive());
    EXPECT_FALSE(form.busyRetryTimer->isActive());
    // The mark for new mail follows the answer to the deletion, not the writing of the file; after
    // FinishDelete(0) in the three-message test it is set.
    EXPECT_FALSE(form.newMailStored);
    form.DeleteRetryTick();
    EXPECT_FALSE(form.deleteRetryTimer->isActive());
    // Only the deletion is repeated. Asking for the message again would deliver a text that is
    // stored already.
    EXPECT_EQ(Pop().calls.back(), "Delete");
    Pop().FinishDelete(0);
    EXPECT_EQ(Pop().calls.back(), "Retrieve 2");
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
}

TEST_F(MailCheckWindowTest, BusyRetrievalIsAskedAgainForTheSameNumber)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    Pop().Deliver("", 11000, 0);
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_TRUE(form.busyRetryTimer->isActive());
    form.BusyRetryTick();
    EXPECT_FALSE(form.busyRetryTimer->isActive());
    // The number does not move on: message 1 was never delivered, and going to 2 would pass it
    // over.
    EXPECT_EQ(Pop().calls.back(), "Retrieve 1");
}

TEST_F(MailCheckWindowTest, FailuresAreToldAndTheNextNumberFollows)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    // The message is stored but its deletion failed for good: the user is told and the check goes
    // on, with no second attempt in this session.
    Pop().FinishDelete(226);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"ERROR (Delete):  226"});
    EXPECT_EQ(Pop().calls.back(), "Retrieve 2");
    Pop().Deliver("", 552, 0);
    EXPECT_EQ(suite_.dialogs.Messages().back(), "ERROR (GetMail):  552");
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    Pop().Deliver("", -5, 0);
    // A positive code has a blank where a negative one has its minus sign, hence two blanks before
    // 552 and one before -5.
    EXPECT_EQ(suite_.dialogs.Messages().back(), "ERROR (GetMail): -5");
    EXPECT_EQ(Pop().calls.back(), "Retrieve 4");
    EXPECT_FALSE(form.Closed());
    EXPECT_FALSE(form.busyRetryTimer->isActive());
}

// Not connected, timed out, cut: every later request of the session would fail alike.
TEST_F(MailCheckWindowTest, LostConnectionEndsTheCheckAfterOneBox)
{
    // inDelete chooses whether the connection is lost while a message is fetched or while a stored
    // one is being deleted; the box names the step.
    struct Case {
        bool inDelete;
        int code;
        const char* told;
    };
    const Case cases[] = {{false, 57, "ERROR (GetMail):  57"},
                          {false, 60, "ERROR (GetMail):  60"},
                          {false, 101, "ERROR (GetMail):  101"},
                          {true, 101, "ERROR (Delete):  101"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        suite_.dialogs.shown.clear();
        MailCheckWindow& form = Open();
        // Three ids, so that there would be a further number to ask for if the check went on.
        LogOnWithIds(form, {"one", "two", "three"});
        // From the second pass on, "one" is still recorded as Storing from the pass before. It is
        // fetched again all the same, and its copy in the folder is found.
        Take(Mail("One"));
        if (c.inDelete) {
            const std::string two = Mail("Two");
            Pop().Deliver(two, 0, static_cast<long>(two.size()));
            Pop().FinishDelete(c.code);
        } else {
            Pop().Deliver("", c.code, 0);
        }
        // No further number is asked for; the session is ended for what it did delete.
        EXPECT_EQ(Pop().calls.back(), "Quit");
        // The code of the lost connection also answers the Quit. It gets no box of its own, and
        // the new mail is announced only after it.
        Pop().FinishQuit(c.code);
        EXPECT_EQ(suite_.dialogs.Messages(), (std::vector<std::string>{c.told, "You have new mail"}));
        EXPECT_TRUE(form.Closed());
        // Not confirmed by the server: the next check deletes it without storing it again.
        EXPECT_EQ(Recorded("one"), FetchedRecord::State::Storing);
        form_.reset();
    }
}

TEST_F(MailCheckWindowTest, ByteDisplay)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    // The tick reads the control's running count, so the display needs no signal from the control.
    Pop().ReceivedBytes = 4096;
    form.ByteCountTick();
    EXPECT_EQ(statuses_.back(), "Total Received Bytes :  4096\n");
}

TEST_F(MailCheckWindowTest, UnstoredMessageStaysOnTheServer)
{
    std::filesystem::remove_all(suite_.mailFolder);  // nothing can be written there
    MailCheckWindow& form = Open();
    LogOnTo(form);
    for (int n = 1; n <= 2; ++n) {
        const std::string text = Mail("Lost " + std::to_string(n));
        Pop().Deliver(text, 0, static_cast<long>(text.size()));
        // Not deleted; the next number follows.
        EXPECT_EQ(Pop().calls.back(), "Retrieve " + std::to_string(n + 1));
    }
    // Two messages failed for the same reason, but the box comes once in a check and not for each
    // message.
    ASSERT_EQ(suite_.dialogs.Messages().size(), 1u);  // told once
    EXPECT_NE(suite_.dialogs.Messages()[0].find("stays on the mail server"), std::string::npos);
    Pop().Deliver("", 227, 0);
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);  // nothing new was stored
    EXPECT_TRUE(suite_.settings->ReadSection("Mail").empty());
}

TEST_F(MailCheckWindowTest, CloseEndsTheCycleAndTheControl)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    const std::string text = Mail("One");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    Pop().FinishDelete(0);
    form.closeButton->click();
    EXPECT_TRUE(form.Closed());
    // A timer left running would tick into a cycle that is over.
    EXPECT_FALSE(form.busyRetryTimer->isActive() || form.byteCountTimer->isActive() || form.deleteRetryTimer->isActive());
    // Late answers of the control change nothing.
    Pop().Deliver("", 227, 0);
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    form_.reset();
    // The window owns its control: destroying the one destroys the other, and the fake's entry in
    // the list becomes null.
    EXPECT_EQ(suite_.fakes.pops.back(), nullptr);
}

TEST_F(MailCheckWindowTest, UniqueIdsAreKeptUntilTheServerConfirmsQuit)
{
    // 0 confirms the Quit, 101 stands for a connection lost before the answer. The first pass
    // removes both ids, so the second starts without records.
    for (const int quitCode : {0, 101}) {
        SCOPED_TRACE(quitCode);
        suite_.dialogs.shown.clear();
        MailCheckWindow& form = Open();
        // Ids that differ only in case are different messages.
        LogOnWithIds(form, {"Ab1", "aB1"});
        Take(Mail("One"));
        Take(Mail("Two"));
        // The records outlast the answered Delete, because a deletion becomes final only with the
        // confirmed Quit.
        EXPECT_EQ(Recorded("Ab1"), FetchedRecord::State::Storing);
        EXPECT_EQ(Recorded("aB1"), FetchedRecord::State::Storing);
        Pop().Deliver("", 227, 0);
        EXPECT_EQ(Pop().calls.back(), "Quit");
        EXPECT_TRUE(suite_.dialogs.Messages().empty());  // told once the session is over
        // Still busy while the answer to Quit is awaited, so that no other check replaces the
        // window in between.
        EXPECT_TRUE(form.Busy());
        Pop().FinishQuit(quitCode);
        EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
        EXPECT_TRUE(form.Closed());
        // Not confirmed: the deletions may not be final, the ids stay for the next session.
        const auto expected = quitCode == 0 ? FetchedRecord::State::None : FetchedRecord::State::Storing;
        EXPECT_EQ(Recorded("Ab1"), expected);
        EXPECT_EQ(Recorded("aB1"), expected);
    }
}

TEST_F(MailCheckWindowTest, MessageLeftOnTheServerIsDeletedWithoutStoringIt)
{
    // B was fetched while "Leave a copy" was on, which is off now.
    FetchedRecord record(*suite_.settings);
    record.MarkStored("B");
    record.MarkStored("gone");  // no longer listed: its deletion was made final
    MailCheckWindow& form = Open();
    LogOnWithIds(form, {"A", "B", "C"});
    EXPECT_EQ(Recorded("gone"), FetchedRecord::State::None);
    Take(Mail("One"));
    // With a number the request names a message that was not fetched; the plain "Delete" is for
    // the one retrieved last. The plain form would be wrong here, since that was message 1.
    EXPECT_EQ(Pop().calls.back(), "Delete 2");  // not fetched
    Pop().FinishDelete(0);
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    Take(Mail("Three"));
    Pop().Deliver("", 227, 0);
    Pop().FinishQuit(0);
    // Two files for three listed messages: this test recorded B as stored without writing a file,
    // and the check must not fetch it to make up for that.
    EXPECT_EQ(MailFiles().size(), 2u);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 2u);
    EXPECT_TRUE(suite_.settings->ReadSection(kFetchedSection).empty());
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
}

TEST_F(MailCheckWindowTest, MessageMaybeStoredByACutSessionIsListedOnce)
{
    const std::string text = Mail("Cut");
    struct Case {
        const char* name;
        int copyBefore;  // 0 none, 1 written but not listed, 2 written and listed
    };
    for (const Case& c : {Case{"never written", 0}, Case{"written, not listed", 1}, Case{"written and listed", 2}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(suite_.mailFolder);
        std::filesystem::create_directory(suite_.mailFolder);
        suite_.settings->DeleteSection("Mail");
        // Writes the file only. StoreMessage below writes the file and its entry in the index,
        // which makes the third case.
        if (c.copyBefore == 1)
            WriteStoredMessage(suite_.mailFolder, text, suite_.clock.now);
        if (c.copyBefore == 2)
            StoreMessage(*suite_.settings, suite_.mailFolder, text, suite_.clock.now);
        // Storing says that a session began to store the message, not that it finished. The file
        // and the index entry may each be present or not, so the window has to look.
        FetchedRecord(*suite_.settings).MarkStoring("A");
        suite_.clock.now.second = 30;  // a copy written now would get another name
        MailCheckWindow& form = Open();
        LogOnWithIds(form, {"A"});
        // The message is fetched in all three cases, since its text is needed to recognise a copy
        // by its content.
        Take(text);
        EXPECT_EQ(MailFiles().size(), 1u);
        const auto index = suite_.settings->ReadSection("Mail");
        ASSERT_EQ(index.size(), 1u);
        // The single entry names the single file. In the case "written, not listed" this means the
        // file already there was entered in the index rather than written a second time.
        EXPECT_EQ(index[0].second, MailFiles()[0]);
        EXPECT_EQ(Recorded("A"), FetchedRecord::State::Storing);
        // The next case prepares its copy with this clock, which must differ from the time of the
        // check.
        suite_.clock.now.second = 0;
    }
}

TEST_F(MailCheckWindowTest, LeaveACopySkipsFetchedMessagesAndDeletesNothing)
{
    suite_.live.leaveOnServer = true;
    FetchedRecord(*suite_.settings).MarkStored("A");
    MailCheckWindow& form = Open();
    LogOnWithIds(form, {"A", "B"});
    // The first number asked for is already 2: A is recorded as stored and is passed over without
    // a request.
    EXPECT_EQ(Pop().calls.back(), "Retrieve 2");
    const std::string text = Mail("Two");
    Pop().Deliver(text, 0, static_cast<long>(text.size()));
    // The list has two messages, yet number 3 is asked for; the check ends on the answer that
    // there is none.
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    Pop().Deliver("", 227, 0);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    // A prefix test, so it catches "Delete" as well as "Delete 2".
    for (const std::string& call : Pop().calls)
        EXPECT_EQ(call.rfind("Delete", 0), std::string::npos) << call;
    EXPECT_EQ(Recorded("A"), FetchedRecord::State::Stored);
    EXPECT_EQ(Recorded("B"), FetchedRecord::State::Stored);

    // The next check fetches nothing; nothing is announced.
    MailCheckWindow& again = Open();
    LogOnWithIds(again, {"A", "B"});
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    Pop().Deliver("", 227, 0);
    EXPECT_EQ(suite_.dialogs.Messages().size(), 1u);
    EXPECT_EQ(MailFiles().size(), 1u);
}

TEST_F(MailCheckWindowTest, EmptyListingEndsTheCycleAtOnce)
{
    FetchedRecord(*suite_.settings).MarkStored("old");
    MailCheckWindow& form = Open();
    LogOnWithIds(form, {});
    EXPECT_TRUE(form.Closed());
    // The log-on stays the last request: with a count of 0 there is nothing to retrieve and no
    // deletion to confirm with Quit.
    EXPECT_EQ(Pop().calls.back().rfind("Logon", 0), 0u);
    // "old" is no longer on the server, so its record has no further use and goes even in a check
    // that fetches nothing.
    EXPECT_TRUE(suite_.settings->ReadSection(kFetchedSection).empty());
}

// A box that stays open for a while with the event loop running under it, as a real one does.
void KeepBoxOpen(int ms)
{
    // A nested loop delivers timers and posted events while the caller is still inside the box
    // call, which is how a tick could reach the window in the middle of its own code.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(MailCheckWindowTest, NothingOfTheCycleRunsUnderItsBoxes)
{
    MailCheckWindow& form = Open();
    LogOnTo(form);
    Take(Mail("One"));
    std::vector<std::string> underBox;
    // Runs inside each box. The counts are taken before the wait and compared after it, so a
    // request or a second box started by a timer would show.
    suite_.dialogs.whileOpen = [&] {
        const std::size_t before = Pop().calls.size();
        const std::size_t boxes = suite_.dialogs.shown.size();
        // Busy throughout, so that a check due meanwhile does not replace the window under its own
        // box.
        EXPECT_TRUE(form.Busy());
        KeepBoxOpen(1700);  // longer than any of the cycle's timers
        for (QTimer* timer : {form.busyRetryTimer, form.byteCountTimer, form.logonTimer, form.deleteRetryTimer})
            EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(Pop().calls.size(), before);
        EXPECT_EQ(suite_.dialogs.shown.size(), boxes);
        underBox.push_back(suite_.dialogs.shown.back().text);
    };
    Pop().Deliver("", 552, 0);
    EXPECT_EQ(Pop().calls.back(), "Retrieve 3");
    EXPECT_TRUE(form.byteCountTimer->isActive());  // taken up again after the box
    Pop().Deliver("", 227, 0);
    // The exact list also proves that the handler ran for both boxes; had it not been called, its
    // checks would have passed unseen.
    EXPECT_EQ(underBox, (std::vector<std::string>{"ERROR (GetMail):  552", "You have new mail"}));
    EXPECT_EQ(suite_.Count("OldmailBtn"), 1);
    EXPECT_TRUE(form.Closed());
}

TEST_F(MailCheckWindowTest, NewMailShowsTheMailListWithoutLeavingIt)
{
    // With the mail view open already, pressing the button is left out, while the box still
    // appears. Compare the three-message test, where the button is pressed once.
    suite_.mailViewShown = true;
    MailCheckWindow& form = Open();
    LogOnTo(form);
    Take(Mail("One"));
    Pop().Deliver("", 227, 0);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    EXPECT_EQ(suite_.Count("OldmailBtn"), 0);
    EXPECT_TRUE(form.Closed());
}

TEST_F(MailCheckWindowTest, WindowGoneUnderItsBoxIsNotUsedAfter)
{
    // The window is closed and deleted while its box is open (another check replacing it).
    suite_.dialogs.whileOpen = [&] {
        KeepBoxOpen(10);
        // A box may open when the window is already gone, and then there is nothing left to close.
        if (form_) {
            form_->CloseClicked();
            // Destroys the window while its own method is still waiting for the box to return.
            // From then on that method must not touch a member, and the checks below look for what
            // it would have done next.
            form_.reset();
        }
    };
    {
        SCOPED_TRACE("new mail");
        MailCheckWindow& form = Open();
        LogOnTo(form);
        Take(Mail("One"));
        // The reference form is dead when this returns; only form_ may be looked at.
        Pop().Deliver("", 227, 0);
        EXPECT_FALSE(form_);
        EXPECT_EQ(suite_.Count("OldmailBtn"), 0);
    }
    {
        SCOPED_TRACE("password prompt");
        // An empty password makes the log-on tick open the prompt, the other place where a box
        // interrupts the window.
        suite_.password.clear();
        suite_.dialogs.answers = {"typed"};
        MailCheckWindow& form = Open();
        form.LogonTick();
        EXPECT_FALSE(form_);
        // The control went with the window, so the password typed into the prompt must not lead to
        // a log-on.
        EXPECT_EQ(suite_.fakes.pops.back(), nullptr);
    }
}

// A control as slow as a big message on a slow line: each message arrives two seconds after it
// was asked for, and a request made meanwhile is refused as busy, as the real control does.
class SlowPop : public PopControl {
public:
    std::vector<std::string> mailbox;
    std::vector<std::string> calls;

    void SetPopCommand(int command) override
    {
        // Logged before it is known whether the request will be taken, so a refused one shows as
        // an extra entry in the list compared at the end.
        calls.push_back(command == Logon ? "Logon" : command == DeleteLast ? "Delete" : "Command");
        if (command == Logon)
            Answer(0, [this] {
                LogonResult = 0;
                Q_EMIT LogonDone();
            });
        else if (command == DeleteLast)
            Answer(10, [this] { Q_EMIT DeleteDone(0); });
    }
    void RetrieveMessage(int n) override
    {
        calls.push_back("Retrieve " + std::to_string(n));
        // Messages count from 1 and the vector from 0. The range is checked first, since the
        // number after the last is asked for in the normal course.
        const bool there = n >= 1 && n <= static_cast<int>(mailbox.size());
        Answer(there ? 2000 : 10, [this, n, there] {
            ReceivedBytes = there ? static_cast<long>(mailbox[n - 1].size()) : 0;
            Q_EMIT MessageReceived(there ? mailbox[n - 1] : std::string(), there ? 0 : 227);
        });
    }
    void DeleteMessage(int) override { calls.push_back("Delete n"); }
    void DropConnection() override { calls.push_back("Drop"); }
    void SetOption(int) override {}

private:
    template <typename F>
    void Answer(int ms, F answer)
    {
        if (busy_) {
            // A refusal comes through the same signal whatever was asked for, and only after the
            // caller has returned to the event loop.
            QTimer::singleShot(0, this, [this] { Q_EMIT MessageReceived(std::string(), 11000); });
            return;
        }
        busy_ = true;
        // With this as context, a pending answer is dropped if the control is destroyed before it
        // is due.
        QTimer::singleShot(ms, this, [this, answer] {
            // Cleared before the answer goes out: the window makes its next request from within
            // that signal, and it would be refused as busy if this came after.
            busy_ = false;
            answer();
        });
    }
    bool busy_ = false;
};

class SlowPopFactory : public FakeComponentFactory {
public:
    std::vector<std::string> mailbox;
    // Borrowed: the control belongs to the window and the pointer is good only while that lives.
    SlowPop* pop = nullptr;
    std::unique_ptr<PopControl> CreatePop() override
    {
        auto made = std::make_unique<SlowPop>();
        // Copied when the control is made, so the factory's mailbox has to be filled before the
        // window is created.
        made->mailbox = mailbox;
        pop = made.get();
        return made;
    }
};

TEST(MailCheckSlowControlTest, EachMessageIsAskedForWhenThePreviousIsDone)
{
    SlowPopFactory factory;
    factory.mailbox = {Mail("One"), Mail("Two"), Mail("Three")};
    MailSuite suite(&factory);
    suite.live.smtp = "mail.example.org";
    suite.live.user = "ann";
    suite.password = "secret";
    suite.settings->Write("Settings", "Smtp", "mail.example.org");
    MailCheckWindow form(suite);
    factory.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
    form.Open();  // the window's own timers, at their own intervals
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit leaves room: one second until the log-on, then three messages of two seconds each
    // and some short answers, about 7 seconds in all.
    while (!form.Closed() && elapsed.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(suite.dialogs.Messages(), std::vector<std::string>{"You have new mail"});
    // One entry for each request and none twice: an early request would have been refused and
    // repeated. The window is still alive here, which keeps the pointer good.
    EXPECT_EQ(factory.pop->calls,
              (std::vector<std::string>{"Logon", "Retrieve 1", "Delete", "Retrieve 2", "Delete", "Retrieve 3",
                                        "Delete", "Retrieve 4"}));
    EXPECT_EQ(suite.settings->ReadSection("Mail").size(), 3u);
}

// The settings store of a suite whose Sync calls are written into the control's request log, so
// a test sees whether the stored mail was made durable before the QUIT that deletes it for good.
class SyncLog : public SettingsStore {
public:
    // Holds only a reference, so the wrapped store has to outlive this one.
    explicit SyncLog(SettingsStore& inner)
        : inner_(inner)
    {
    }
    // Null until a test points it at a control's list; a Sync made before that is passed on
    // without being logged.
    std::vector<std::string>* log = nullptr;

    std::string Read(const std::string& s, const std::string& k, const std::string& d) override
    {
        return inner_.Read(s, k, d);
    }
    bool Write(const std::string& s, const std::string& k, const std::string& v) override
    {
        return inner_.Write(s, k, v);
    }
    bool DeleteKey(const std::string& s, const std::string& k) override { return inner_.DeleteKey(s, k); }
    bool DeleteSection(const std::string& s) override { return inner_.DeleteSection(s); }
    Pairs ReadSection(const std::string& s) override { return inner_.ReadSection(s); }
    std::string ErrorText() const override { return inner_.ErrorText(); }
    bool Sync() override
    {
        if (log)
            log->push_back("Sync");
        return inner_.Sync();
    }

private:
    SettingsStore& inner_;
};

class SyncLogSuite : public MailSuite {
public:
    // The base class, and with it the wrapped settings, is built first, and this member before the
    // platform below that refers to it.
    SyncLog syncLog{*settings};
    Platform logged{syncLog, credentials, launcher, dialogs, clock, appFolder};
    // Code that asks the suite for its platform gets the logging store. What goes to settings
    // directly, like the test's own Write, passes the log by.
    Platform& platform() override { return logged; }
};

TEST(MailCheckDurabilityTest, StoredMailIsSyncedOnceBeforeQuit)
{
    // The three ways a check can end here: at the end of the mail after two messages, through the
    // Close button after two, or at the end of the mail with nothing stored.
    enum class End { Listing, Closed, NothingStored };
    for (const End end : {End::Listing, End::Closed, End::NothingStored}) {
        SCOPED_TRACE(static_cast<int>(end));
        SyncLogSuite suite;
        suite.live.smtp = "mail.example.org";
        suite.live.user = "ann";
        suite.password = "secret";
        suite.settings->Write("Settings", "Smtp", "mail.example.org");
        auto form = std::make_unique<MailCheckWindow>(suite);
        suite.fakes.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
        FakePopControl& pop = *suite.fakes.pops.back();
        // Both kinds of entries go into one list, so their order can be compared; two separate
        // lists would show only that each happened.
        suite.syncLog.log = &pop.calls;
        form->Open();
        form->LogonTick();
        pop.UniqueIds = {{1, "A"}, {2, "B"}};
        pop.MessageCount = 2;
        pop.FinishLogon(0);
        if (end != End::NothingStored) {
            for (const char* subject : {"One", "Two"}) {
                pop.Deliver(Mail(subject), 0, 10);
                pop.FinishDelete(0);
            }
        }
        if (end == End::Closed) {
            // Closing ends the connection with QUIT when the control goes.
            form->closeButton->click();
            // Read before the reset below, which destroys the control and the list with it.
            EXPECT_EQ(pop.calls.back(), "Sync");
            form.reset();
            continue;
        }
        pop.Deliver("", 227, 0);
        // Two entries are certain to exist: the log-on and the first retrieval come before this.
        const std::vector<std::string> tail(pop.calls.end() - 2, pop.calls.end());
        if (end == End::Listing) {
            EXPECT_EQ(tail, (std::vector<std::string>{"Sync", "Quit"}));
            // Once for the whole check, not once per message, although two were stored.
            EXPECT_EQ(std::count(pop.calls.begin(), pop.calls.end(), "Sync"), 1);
        } else {
            // With nothing stored there is nothing to make durable, so the flush is left out.
            EXPECT_EQ(std::count(pop.calls.begin(), pop.calls.end(), "Sync"), 0);
        }
    }
}

}  // namespace
}  // namespace tess
