// The mail queue of the Write Mail window: Queue, Send Next, Edit and Delete, on fakes.
#include "tests/compose/composer_fixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tess {
namespace {

// Adds the queue's helpers to the composer fixture. Tests that need files in the queue write them
// before OpenWithControls, so that the window finds them when it opens.
class QueueTest : public ComposerFixture {
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        // A queued file's name is built from this time: q3579.txt is month 3, day 5, minute 7 and
        // second 9 without padding. The hour, 10, is not part of it, so two hours can yield the
        // same name.
        clock_.now = LocalTime{2026, 3, 5, 10, 7, 9};
    }

    // The fakes are created while the window opens, so they can be fetched from the component
    // factory only after Open. Tests that look at smtp_ have to open the window through here.
    WriteMailWindow& OpenWithControls()
    {
        WriteMailWindow& form = Open();
        components_.lookups.back()->addresses["mail.example.org"] = "10.0.0.5";
        smtp_ = components_.smtps.back();
        return form;
    }

    // Reads the names from the list widget in the order shown, not from the folder, so it also
    // tells whether the window has brought its list up to date.
    std::vector<std::string> Listed(const WriteMailWindow& form) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form.queueFileList->count(); ++i)
            names.push_back(Utf8(form.queueFileList->item(i)->text()));
        return names;
    }

    // Makes a queued file look written that many seconds ago.
    void Age(const std::string& name, int seconds)
    {
        // Files written one after the other may get times too close to tell apart. Setting the
        // time back makes the order by age certain.
        std::filesystem::last_write_time(Path("queue/" + name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }

    bool QueueMenuShown(const WriteMailWindow& form) const { return form.MenuAction(QStringLiteral("&Mail Queued"))->isVisible(); }

    void Trigger(const WriteMailWindow& form, const char* item) const
    {
        // The path is made of menu texts with their ampersands, so the item must be passed with
        // its own, as in "Send &Next Queued Mail".
        form.MenuAction(QStringLiteral("&Mail Queued/") + QString::fromUtf8(item))->trigger();
    }

    // Null until OpenWithControls has run. Its sends list records what the window handed over, and
    // Finish reports the outcome, with 0 for success.
    FakeSmtpControl* smtp_ = nullptr;
};

TEST_F(QueueTest, QueueWritesTheFileAndClearsTheMessage)
{
    WriteMailWindow& form = OpenWithControls();
    EXPECT_FALSE(QueueMenuShown(form));
    form.Fill("bob@example.org", "news", "ab\r\ncd");
    form.ccListFileBox->setText(QStringLiteral("/lists/cc.txt"));
    form.attachmentBox->setText(QStringLiteral("/home/ann/a.gif"));
    form.cc_option->setChecked(true);
    form.html_option->setChecked(true);
    form.queue->click();  // the hidden button does what "&File/&Queue" does

    // The header takes five lines in fixed order: FROM, SUBJECT, CC, BCC, ATTACHMENT. A field that
    // is not set keeps its place as an empty line, here the BCC one, so the body starts on the
    // sixth line. One CR LF is added after the body.
    EXPECT_EQ(Read("queue/q3579.txt"),
              "FROM: bob@example.org\r\nSUBJECT: news\r\nCC:/lists/cc.txt\r\n\r\nATTACHMENT: /home/ann/a.gif\r\n"
              "ab\r\ncd\r\n");
    EXPECT_TRUE(QueueMenuShown(form));
    EXPECT_EQ(Listed(form), std::vector<std::string>{"q3579.txt"});
    for (const QLineEdit* field : {form.toBox, form.ccListFileBox, form.subjectBox, form.attachmentBox, form.bccListFileBox})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(form.Body().empty());
    EXPECT_FALSE(form.cc_option->isChecked());

    // The same second of another hour: the first file stays as it was.
    clock_.now.hour = 11;
    form.Fill("cy@example.org", "", "x");
    form.MenuAction(QStringLiteral("&File/&Queue"))->trigger();
    EXPECT_EQ(Read("queue/q3579-1.txt"), "FROM: cy@example.org\r\nSUBJECT: \r\n\r\n\r\n\r\nx\r\n");
    EXPECT_EQ(Read("queue/q3579.txt").substr(0, 22), "FROM: bob@example.org\r");
    // The list is in name order, and "-" sorts before ".", which puts the later file first.
    EXPECT_EQ(Listed(form), (std::vector<std::string>{"q3579-1.txt", "q3579.txt"}));
    EXPECT_TRUE(smtp_->sends.empty());
}

TEST_F(QueueTest, QueueWithoutToOrBodyWritesNothing)
{
    WriteMailWindow& form = OpenWithControls();
    // One case lacks the To address and the other the body. The subject staying in its field shows
    // that a refused message is not cleared from the window.
    for (const auto& [to, body] : {std::pair<const char*, const char*>{"", "text"}, {"bob@example.org", ""}}) {
        form.Fill(to, "news", body);
        form.Queue();
        EXPECT_EQ(Utf8(form.subjectBox->text()), "news");
    }
    EXPECT_EQ(form.queueFileList->count(), 0);
    EXPECT_TRUE(QDir(QString::fromUtf8(Path("queue"))).isEmpty());
    EXPECT_FALSE(QueueMenuShown(form));
}

TEST_F(QueueTest, SendNextKeepsTheFileUntilItsMessageIsSent)
{
    Write("queue/q1.txt", "FROM: bob@example.org\r\nSUBJECT: first\r\n\r\n\r\n\r\nab\r\ncd\r\n");
    Write("queue/q2.txt", "FROM: cy@example.org\r\nSUBJECT: second\r\n\r\n\r\n\r\nef\r\n");
    Age("q1.txt", 60);
    WriteMailWindow& form = OpenWithControls();
    ASSERT_TRUE(QueueMenuShown(form));

    Trigger(form, "Send &Next Queued Mail");
    ASSERT_EQ(smtp_->sends.size(), 1u);
    EXPECT_EQ(smtp_->sends[0].to, "bob@example.org");
    EXPECT_EQ(smtp_->sends[0].subject, "first");
    // The CR LF that ends the queued file is not part of the body, so "cd" is followed directly by
    // the closing markup. The second <p> is where a signature would follow.
    EXPECT_EQ(smtp_->sends[0].body, "<!-- -->\r\n<p>ab\r\ncd<p>\r\n</p>");
    EXPECT_EQ(Read("queue/q1.txt").substr(0, 5), "FROM:");
    // Reading the queued message made the queue folder current, so the window has to switch back
    // to the mail folder afterwards.
    EXPECT_EQ(Utf8(QDir::currentPath()), Path("mail"));

    // A failed send leaves the file queued and the message in the window.
    smtp_->Finish(550);
    EXPECT_EQ(Read("queue/q1.txt").substr(0, 5), "FROM:");
    EXPECT_EQ(Listed(form), (std::vector<std::string>{"q1.txt", "q2.txt"}));
    EXPECT_EQ(Utf8(form.toBox->text()), "bob@example.org");

    // Sending that message again, and this time it goes: only now does its file leave the queue.
    form.Send();
    smtp_->Finish(0);
    EXPECT_EQ(Read("queue/q1.txt"), "<missing>");
    EXPECT_EQ(Listed(form), std::vector<std::string>{"q2.txt"});
    EXPECT_TRUE(QueueMenuShown(form));

    Trigger(form, "Send &Next Queued Mail");
    // Three sends so far: the failed try of the first message, its repeat, and now the second
    // message.
    ASSERT_EQ(smtp_->sends.size(), 3u);
    EXPECT_EQ(smtp_->sends[2].to, "cy@example.org");
    smtp_->Finish(0);
    EXPECT_EQ(form.queueFileList->count(), 0);
    EXPECT_FALSE(QueueMenuShown(form));
    // The one dialog comes from the failed send; the successful ones show none.
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"ERROR (Send):  550"});
}

TEST_F(QueueTest, SendNextTakesTheOldestAndForgetsItOnClose)
{
    Write("queue/q9.txt", "FROM: bob@example.org\r\nSUBJECT: older\r\n\r\n\r\n\r\nfirst\r\n");
    Write("queue/q10.txt", "FROM: cy@example.org\r\nSUBJECT: newer\r\n\r\n\r\n\r\nsecond\r\n");
    // Only q9.txt is set back, by two minutes, so age and name order disagree and the test can
    // tell which one decides.
    Age("q9.txt", 120);
    WriteMailWindow& form = OpenWithControls();
    Trigger(form, "Send &Next Queued Mail");
    ASSERT_EQ(smtp_->sends.size(), 1u);
    EXPECT_EQ(smtp_->sends[0].subject, "older");  // though "q10.txt" comes first by name
    smtp_->Finish(550);

    // Closed, then an unrelated message sent: the queued file is not taken for sent.
    form.CloseClick();
    form.Fill("di@example.org", "other", "unrelated");
    form.Send();
    smtp_->Finish(0);
    EXPECT_EQ(Read("queue/q9.txt").substr(0, 5), "FROM:");

    // So too after a new Fill without Close.
    Trigger(form, "Send &Next Queued Mail");
    // The file is still queued and still the oldest, so the same message was loaded and fails
    // again. This leaves the window remembering q9.txt when Fill replaces the message.
    smtp_->Finish(550);
    form.Fill("di@example.org", "again", "unrelated");
    form.Send();
    smtp_->Finish(0);
    // Both files remain, although a send succeeded after each failed one. Removing a file on any
    // success would lose a message that never went out.
    EXPECT_EQ(Listed(form), (std::vector<std::string>{"q10.txt", "q9.txt"}));
}

TEST_F(QueueTest, QueueAndEditGiveBackWhatWentIn)
{
    WriteMailWindow& form = OpenWithControls();
    // A list path of more than 120 bytes with a two-byte character in it.
    const std::string name = std::string(40, 'l') + "\xC3\xA9" + std::string(80, 'x') + ".txt";
    const std::string list = Path(name);
    // One real file serves as CC list, BCC list and attachment, because opening the message loads
    // the lists from their paths.
    Write(name, "cy@example.org\r\n");
    // The body holds empty lines and lines that look like header fields. They survive only if the
    // reader goes by the header's five line positions and does not search the whole file for such
    // words.
    const std::string body = "Dear Bob,\r\n\r\nFrom: the office\r\nCC: the team\r\nSubject: lunch\r\n\r\n\r\nAnn\r\n";
    form.Fill("Bob <bob@example.org>", "Lunch \xC3\xA0 midi", body);
    form.ccListFileBox->setText(QString::fromUtf8(list));
    form.bccListFileBox->setText(QString::fromUtf8(list));
    form.attachmentBox->setText(QString::fromUtf8(list));
    form.Queue();
    ASSERT_EQ(form.queueFileList->count(), 1);

    form.QueueFileDblClick(form.queueFileList->item(0)->text());
    EXPECT_EQ(Utf8(form.toBox->text()), "Bob <bob@example.org>");
    EXPECT_EQ(Utf8(form.subjectBox->text()), "Lunch \xC3\xA0 midi");
    EXPECT_EQ(Utf8(form.ccListFileBox->text()), list);
    EXPECT_EQ(Utf8(form.bccListFileBox->text()), list);
    EXPECT_EQ(Utf8(form.attachmentBox->text()), list);
    // The body ends in CR LF and queuing adds another. Reading must take off just one, or the
    // message would change with each round through the queue.
    EXPECT_EQ(form.Body(), body);
}

TEST_F(QueueTest, SendNextWithoutSubjectKeepsTheFileAndAnEmptyQueueHidesTheMenu)
{
    Write("queue/q1.txt", "FROM: bob@example.org\r\nSUBJECT: \r\n\r\n\r\n\r\nhi\r\n");
    WriteMailWindow& form = OpenWithControls();
    Trigger(form, "Send &Next Queued Mail");
    // The message is loaded into the window first and the send is then refused for its empty
    // subject, so the file stays and the body can be completed there.
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please Enter Subject"});
    EXPECT_TRUE(smtp_->sends.empty());
    EXPECT_EQ(Listed(form), std::vector<std::string>{"q1.txt"});
    EXPECT_EQ(form.Body(), "hi");

    // The file goes without the window knowing, so its list still names q1.txt when Send Next is
    // chosen. The folder has to be looked at again.
    ASSERT_TRUE(QFile::remove(QString::fromUtf8(Path("queue/q1.txt"))));
    Trigger(form, "Send &Next Queued Mail");
    EXPECT_FALSE(QueueMenuShown(form));
    EXPECT_TRUE(form.toBox->text().isEmpty());
}

TEST_F(QueueTest, SendNextLoadsTheMailingListsAgain)
{
    Write("cc.txt", "cy@example.org\r\ndi@example.org\r\n");
    Write("bcc.txt", "x@a.org,y@a.org\r\n");
    // Reading a queued message makes the queue folder current: paths may be relative to it.
    Write("queue/q1.txt", "FROM: bob@example.org\r\nSUBJECT: news\r\nCC:../cc.txt\r\nBCC:../bcc.txt\r\n\r\nhi\r\n");
    WriteMailWindow& form = OpenWithControls();
    Trigger(form, "Send &Next Queued Mail");
    ASSERT_EQ(smtp_->sends.size(), 1u);
    // The To address comes first and the CC list follows. The BCC addresses stay out of this list,
    // where the other recipients could see them.
    EXPECT_EQ(smtp_->sends[0].recipients, "bob@example.org, cy@example.org, di@example.org");
    EXPECT_TRUE(form.cc_option->isChecked());
    EXPECT_TRUE(form.bcc_option->isChecked());
    EXPECT_EQ(form.bccAddressList->count(), 3);
    smtp_->Finish(0);
    EXPECT_EQ(Read("queue/q1.txt"), "<missing>");
    // The queued file leaves once the main message is sent, while the BCC copies are still to come
    // from this timer.
    EXPECT_TRUE(form.bcctimer->isActive());
}

TEST_F(QueueTest, EditOpensAQueuedMessageAndLeavesItQueued)
{
    Write("cc.txt", "cy@example.org\r\n");
    // "From:" in mixed case must be accepted as well. The two empty lines hold the places of BCC
    // and ATTACHMENT, and the "cc:" inside the body must not be taken for a list.
    Write("queue/q1.txt", "From: bob@example.org\r\nSUBJECT: news\r\nCC:../cc.txt\r\n\r\n\r\nab\r\nPlease cc: me\r\ncd\r\n");
    Write("queue/q2.txt", "FROM: cy@example.org\r\n");
    WriteMailWindow& form = OpenWithControls();
    // Old contents in the fields show that opening a queued message replaces them.
    form.Fill("old@example.org", "old", "old");
    Trigger(form, "&Edit Queued Mail");
    EXPECT_FALSE(form.queueFileList->isHidden());
    EXPECT_EQ(Listed(form), (std::vector<std::string>{"q1.txt", "q2.txt"}));

    form.QueueFileDblClick(QStringLiteral("q1.txt"));
    EXPECT_EQ(Utf8(form.toBox->text()), "bob@example.org");
    EXPECT_EQ(Utf8(form.subjectBox->text()), "news");
    EXPECT_EQ(form.Body(), "ab\r\nPlease cc: me\r\ncd");
    EXPECT_TRUE(form.cc_option->isChecked());
    EXPECT_EQ(form.ccAddressList, "cy@example.org");
    EXPECT_TRUE(form.queueFileList->isHidden());
    EXPECT_EQ(Utf8(QDir::currentPath()), Path("mail"));
    // Queue writes "FROM:" in capitals, so the mixed case still being there shows that the file
    // was not written anew.
    EXPECT_EQ(Read("queue/q1.txt").substr(0, 5), "From:");
    EXPECT_TRUE(smtp_->sends.empty());

    // A message opened by Edit and sent stays queued, as before.
    form.Send();
    smtp_->Finish(0);
    // Only Send Next ties a file to the message in the window; after Edit a successful send
    // removes nothing.
    EXPECT_EQ(Read("queue/q1.txt").substr(0, 5), "From:");

    // An empty entry hides the menu and the list.
    Trigger(form, "&Edit Queued Mail");
    form.QueueFileDblClick(QString());
    // Both files are still in the folder, so here the empty name alone hides the menu.
    EXPECT_FALSE(QueueMenuShown(form));
    EXPECT_TRUE(form.queueFileList->isHidden());
}

TEST_F(QueueTest, DeleteNeedsTheListShownAndASelection)
{
    Write("queue/q1.txt", "FROM: bob@example.org\r\n");
    Write("queue/q2.txt", "FROM: cy@example.org\r\n");
    WriteMailWindow& form = OpenWithControls();

    // The list is still hidden, so Delete explains the steps and removes nothing.
    Trigger(form, "&Delete Selected Mail");
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Please Press Edit Queued Mail And Selected A Message (By Clicking It Once) "
                                       "Before Choosing The Delete Option"});

    Trigger(form, "&Edit Queued Mail");
    Trigger(form, "&Delete Selected Mail");  // nothing selected
    EXPECT_EQ(Listed(form).size(), 2u);

    // Rows follow name order, so row 1 is q2.txt.
    form.queueFileList->setCurrentRow(1);
    Trigger(form, "&Delete Selected Mail");
    EXPECT_EQ(Read("queue/q2.txt"), "<missing>");
    EXPECT_EQ(Listed(form), std::vector<std::string>{"q1.txt"});
    EXPECT_TRUE(form.queueFileList->isHidden());
    EXPECT_EQ(Utf8(QDir::currentPath()), Path("mail"));

    // Gone meanwhile.
    dialogs_.shown.clear();
    Trigger(form, "&Edit Queued Mail");
    form.queueFileList->setCurrentRow(0);
    // Removed after the list was filled, so the selected row names a file that no longer exists.
    // Delete must report this and not fail silently.
    ASSERT_TRUE(QFile::remove(QString::fromUtf8(Path("queue/q1.txt"))));
    Trigger(form, "&Delete Selected Mail");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File Not Found"});
    EXPECT_TRUE(QueueMenuShown(form));  // Delete never hides the menu
}

}  // namespace
}  // namespace tess
