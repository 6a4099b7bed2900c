// Opening, replying, forwarding and deleting stored messages, and the commercial notice, on a
// stand-in for the main window's controls with a fake browser view.
#include "mailstore/commercial_notice_window.h"
#include "mailstore/link_check.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Turns widget text into bytes, so that it compares with the byte strings used here, such as
// "\xC3\xA9" for an accented e.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Reply-To differs from both From and Return-Path, so a reply's address shows which header it was
// taken from.
const std::string kFixture =
    "Return-Path: <ann@example.org>\r\n"
    "From: Ann Lee <ann@example.org>\r\n"
    "Reply-To: lunch-club@example.org\r\n"
    "Subject: Lunch\r\n"
    "\r\n"
    "At noon?\r\n";

// Runs a real MailReader on fake surroundings: the suite records dialogs, composer fields and
// calls, and the fake views record what they were told to load. A test stores messages, selects a
// row, clicks an icon and then reads those records.
class MailReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<QWidget>();
        view_ = suite_.fakes.CreateBrowserView(host_.get());
        controls_ = suite_.MailView(host_.get(), view_.get());
        host_->show();
        // Start in mail view.
        view_->Widget()->hide();
        reader_ = std::make_unique<MailReader>(suite_, controls_);
        // The notice's Delete button reaches the reader through the suite's DelBtn, so the fixture
        // passes that call on. The lambda looks reader_ up when it is called, which is why the
        // reader must outlive any click on the notice.
        suite_.onDel = [this] { reader_->DelBtn(); };
    }

    // The fakes keep views in order of creation: the first is the browser view made in SetUp, the
    // second the one that shows the notice's logo. at() throws if a view was not made, instead of
    // reading past the end.
    FakeWebster& View() { return *suite_.fakes.views.at(0); }
    FakeWebster& Logo() { return *suite_.fakes.views.at(1); }
    // By number: 0 opens, 1 replies, 2 forwards, 3 deletes.
    QPushButton* Icon(int n) { return static_cast<QPushButton*>(controls_.icons[n]); }

    // Stores text as the mail check would and fills the list from the index.
    std::string Store(const std::string& text)
    {
        // Moves the clock so that no two messages are stored at the same moment. Seconds are not
        // carried into minutes, so this suits the handful of messages a test needs.
        suite_.clock.now.second++;
        const std::string name = StoreMessage(*suite_.settings, suite_.mailFolder, text, suite_.clock.now);
        Refresh();
        return name;
    }
    void Refresh() { controls_.mailList->Refresh(); }
    void Select(int row) { controls_.mailList->setCurrentRow(row); }
    std::string Address(const std::string& name) { return ReadingAddress(name); }
    // Browser view means the view is out and the mail controls are away; one icon and one caption
    // stand for the rest. isHidden asks for a widget's own state, so the answer does not hang on
    // whether its parents are on screen. The list is left out because opening keeps it and
    // replying hides it.
    bool BrowserViewShown() const
    {
        return !view_->Widget()->isHidden() && controls_.icons[0]->isHidden() && controls_.captions[3]->isHidden();
    }

    MailSuite suite_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Webster> view_;
    MailViewControls controls_;
    // Declared last and so destroyed first, while the controls and the suite it was given still
    // exist.
    std::unique_ptr<MailReader> reader_;
};

TEST_F(MailReaderTest, OpenByIcon)
{
    Store("From: a\r\nSubject: one\r\n\r\nx\r\n");
    const std::string name = Store("From: b\r\nSubject: two\r\n\r\ny\r\n");
    Select(1);
    Icon(0)->click();
    EXPECT_EQ(Utf8(controls_.FileEntryBox->text()), Address(name));
    // Comparing the whole vector also shows that the message was loaded once and nothing else was.
    EXPECT_EQ(View().loads, std::vector<std::string>{Address(name)});
    EXPECT_TRUE(BrowserViewShown());
    EXPECT_FALSE(controls_.mailList->isHidden());  // it stays behind the view
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_FALSE(reader_->Notice().isVisible());
}

TEST_F(MailReaderTest, OpenByIconWithoutSelectionOrFile)
{
    const std::string name = Store("From: a\r\n\r\nx\r\n");
    Icon(0)->click();  // nothing selected
    Select(0);
    // Takes away the file but not its index entry, so the row is still there to be opened.
    std::remove((suite_.mailFolder + "/" + name).c_str());
    Icon(0)->click();
    // An empty selection and a missing file end in the same message, one for each click, and
    // neither leaves the mail view.
    EXPECT_EQ(suite_.dialogs.Messages(), (std::vector<std::string>{"File Not Found", "File Not Found"}));
    EXPECT_TRUE(View().loads.empty());
    EXPECT_FALSE(BrowserViewShown());
}

TEST_F(MailReaderTest, DoubleClickShowsBrowserViewEvenWhenTheFileIsGone)
{
    const std::string name = Store("From: a\r\n\r\nx\r\n");
    std::remove((suite_.mailFolder + "/" + name).c_str());
    // Emits the list's signal directly, without mouse events. Unlike the icon, this path fills the
    // address box and switches to the browser view even though the file is missing.
    Q_EMIT controls_.mailList->RowActivated(0);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"File Not Found"});
    EXPECT_EQ(Utf8(controls_.FileEntryBox->text()), Address(name));
    EXPECT_TRUE(BrowserViewShown());
}

TEST_F(MailReaderTest, ReplyQuotesTheFixture)
{
    const std::string name = Store(kFixture);
    Select(0);
    Icon(1)->click();
    EXPECT_EQ(suite_.composerTo, "lunch-club@example.org");
    EXPECT_EQ(suite_.composerSubject, "Re:Lunch");
    // Every line of the file becomes one list item, headers included, with angle brackets escaped.
    // The blank line between headers and body gives an empty item.
    EXPECT_EQ(suite_.composerBody, "<ul><LI>Return-Path: &lt;ann@example.org&gt;\r\n"
                                   "<LI>From: Ann Lee &lt;ann@example.org&gt;\r\n"
                                   "<LI>Reply-To: lunch-club@example.org\r\n"
                                   "<LI>Subject: Lunch\r\n"
                                   "<LI>\r\n"
                                   "<LI>At noon?\r\n"
                                   "</ul>");
    EXPECT_EQ(suite_.Count("ShowComposer"), 1);
    EXPECT_TRUE(BrowserViewShown());
    // Replying puts the list away, while opening by icon leaves it behind the view.
    EXPECT_TRUE(controls_.mailList->isHidden());
    EXPECT_EQ(View().calls, std::vector<std::string>{"DismissPage " + ReadingAddress(name)});
}

TEST_F(MailReaderTest, ReplyKeepsToAndSubjectWithoutHeaders)
{
    Store("no header lines at all");
    // Values set beforehand show that a message without From or Subject leaves the composer's
    // fields alone instead of emptying them.
    suite_.composerTo = "kept@example.org";
    suite_.composerSubject = "kept";
    Select(0);
    Icon(1)->click();
    EXPECT_EQ(suite_.composerTo, "kept@example.org");
    EXPECT_EQ(suite_.composerSubject, "kept");
    // The stored text has no line end, yet the quoted item gets one.
    EXPECT_EQ(suite_.composerBody, "<ul><LI>no header lines at all\r\n</ul>");
}

TEST_F(MailReaderTest, ReplyAndForwardOfAStoredHtmlMessageQuoteItsText)
{
    // Stored as the HTML kind without MIME headers: the file carries the suite's wrapper, the body
    // the sender's markup with a remote picture.
    const std::string name = Store("From: Mallory <m@evil.example>\r\nSubject: Pictures\r\n\r\n-->\r\n"
                                   "<p>Look <b>here</b> &amp; there</p><img src=\"http://127.0.0.1:9/track.png\">"
                                   "<div style=\"background:url(http://127.0.0.1:9/bg.png)\">again</div>\r\n");
    // The rest makes sense just for a message stored as HTML, so the kind is settled first.
    ASSERT_EQ(name.substr(name.size() - 4), ".htm");
    Select(0);
    Icon(1)->click();
    EXPECT_EQ(suite_.composerTo, "Mallory <m@evil.example>");
    EXPECT_EQ(suite_.composerSubject, "Re:Pictures");
    // Copied before the forward, which writes to the same composer body. The body is then cleared
    // because a forward appends to what is there, and the reply's text would be checked twice.
    const std::string reply = suite_.composerBody;
    suite_.dialogs.answers = {"bob@example.org"};
    suite_.composerBody.clear();
    // Row 0 is still selected after the reply, so no new Select is needed.
    Icon(2)->click();
    for (const std::string& body : {reply, suite_.composerBody}) {
        EXPECT_NE(body.find("From: Mallory &lt;m@evil.example&gt;\r\n"), std::string::npos) << body;
        // The b tags are gone and the ampersand has been decoded with the markup, then escaped
        // again for the new message.
        EXPECT_NE(body.find("Look here &amp; there"), std::string::npos) << body;
        EXPECT_NE(body.find("again"), std::string::npos) << body;
        for (const char* left : {"<html", "<Title", "<!--", "-->", "<p>", "<img", "127.0.0.1", "</body>"})
            EXPECT_EQ(body.find(left), std::string::npos) << left << " in " << body;
    }
}

TEST_F(MailReaderTest, ForwardTwiceAppendsTwoLists)
{
    Store("Subject: Lunch\r\n\r\nAt noon?\r\n");
    Store("Subject: Tea\r\n\r\nAt four?\r\n");
    // Answers for the address prompt, used up in order, one for each forward.
    suite_.dialogs.answers = {"bob@example.org", "carol@example.org"};
    Select(0);
    Icon(2)->click();
    Select(1);
    Icon(2)->click();
    // The second forward replaces address and subject but adds its list to the body. The subject
    // gets no prefix, unlike a reply's "Re:", and the items use a small li where a reply writes
    // LI.
    EXPECT_EQ(suite_.composerTo, "carol@example.org");
    EXPECT_EQ(suite_.composerSubject, "Tea");
    EXPECT_EQ(suite_.composerBody, "<ul><li>Subject: Lunch\r\n<li>\r\n<li>At noon?\r\n</ul>"
                                   "<ul><li>Subject: Tea\r\n<li>\r\n<li>At four?\r\n</ul>");
    // Two forwards make two dialogs, so the address prompt is the only thing shown.
    ASSERT_EQ(suite_.dialogs.shown.size(), 2u);
    EXPECT_EQ(suite_.dialogs.shown[0].kind, "input");
    EXPECT_EQ(suite_.dialogs.shown[0].text, "Enter Forwarding Address");
    EXPECT_EQ(suite_.dialogs.shown[0].title, "Forward To:");
}

TEST_F(MailReaderTest, FileRemovedOutsideTheProgram)
{
    const std::string name = Store(kFixture);
    std::remove((suite_.mailFolder + "/" + name).c_str());
    Select(0);
    Icon(1)->click();
    // Reply reports a missing file in two boxes, first the path and then the message. Forward and
    // Delete below show one box each.
    EXPECT_EQ(suite_.dialogs.Messages(),
              (std::vector<std::string>{suite_.mailFolder + "/" + name, "File Not Found"}));
    EXPECT_EQ(suite_.Count("ShowComposer"), 0);
    // Drops the boxes from the reply, so that the next comparison holds those of Forward and
    // Delete alone.
    suite_.dialogs.shown.clear();
    Select(0);
    Icon(2)->click();
    Select(0);
    Icon(3)->click();
    EXPECT_EQ(suite_.dialogs.Messages(), (std::vector<std::string>{"File Not Found", "File Not Found"}));
    EXPECT_EQ(controls_.mailList->count(), 1);  // Delete cannot remove the row
    // The index entry stays along with the row, so list and index still agree after the failed
    // Delete.
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 1u);
}

// A deleted message must go from three places: the mail folder, the index and the list. The second
// message checks that its neighbour is untouched in all three.
TEST_F(MailReaderTest, DeleteRemovesFileEntryAndRow)
{
    const std::string first = Store("From: a\r\nSubject: one\r\n\r\nx\r\n");
    const std::string second = Store("From: b\r\nSubject: two\r\n\r\ny\r\n");
    Select(0);
    Icon(3)->click();
    EXPECT_FALSE(FileExists(suite_.mailFolder + "/" + first));
    EXPECT_TRUE(FileExists(suite_.mailFolder + "/" + second));
    ASSERT_EQ(controls_.mailList->count(), 1);
    // The second message has moved up to row 0. Row text is sender and subject joined by four
    // dots.
    EXPECT_EQ(Utf8(controls_.mailList->TextAt(0)), "b....two");
    EXPECT_EQ(controls_.mailList->AllFiles(), std::vector<std::string>{second});
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].second, second);
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
}

TEST_F(MailReaderTest, ReplyToQuotedPrintableQuotesReadableText)
{
    Store("From: =?UTF-8?Q?Ren=C3=A9?= <rene@example.org>\r\nSubject: =?UTF-8?Q?R=C3=A9union?=\r\n"
          "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
          "<p>Bonjour =C3=A0 tous,</p><p>=C3=A0 demain</p>\r\n");
    Select(0);
    Icon(1)->click();
    EXPECT_EQ(suite_.composerTo, "Ren\xC3\xA9 <rene@example.org>");
    EXPECT_EQ(suite_.composerSubject, "Re:R\xC3\xA9union");
    // The encoded words and the quoted-printable body are decoded before quoting: =C3=A0 becomes
    // the two bytes of an accented a. Each paragraph gives its own item. The MIME headers are left
    // out, and no empty item parts headers from body as it does in a plain message.
    EXPECT_EQ(suite_.composerBody, "<ul><LI>From: Ren\xC3\xA9 &lt;rene@example.org&gt;\r\n"
                                   "<LI>Subject: R\xC3\xA9union\r\n"
                                   "<LI>Bonjour \xC3\xA0 tous,\r\n<LI>\xC3\xA0 demain\r\n</ul>");
}

TEST_F(MailReaderTest, RowsWithOneKeyOrEightBitKeysAreListedAndDeleted)
{
    // Latin-1 bytes in the key: the row shows them decoded, Delete finds the raw entry.
    const std::string latin = Store("From: J\xF6rg\r\nSubject: Gr\xFC\xDF" "e\r\n\r\nx\r\n");
    const std::string first = Store("From: a\r\nSubject: same\r\n\r\nfirst\r\n");
    const std::string second = Store("From: a\r\nSubject: same\r\n\r\nsecond\r\n");
    ASSERT_EQ(controls_.mailList->count(), 3);
    EXPECT_EQ(Utf8(controls_.mailList->TextAt(0)), "J\xC3\xB6rg....Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(controls_.mailList->AllFiles(), (std::vector<std::string>{latin, first, second}));
    Select(0);
    Icon(3)->click();
    // With the first row gone, row 1 is the message named second. Its key is the same as that of
    // the message named first, so the key alone cannot tell which entry to remove.
    Select(1);
    Icon(3)->click();
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 1u);
    // The stored key keeps the blank that follows the colon in each header; the row's text is
    // shown without it.
    EXPECT_EQ(index[0], std::make_pair(std::string(" a.... same"), first));
    EXPECT_EQ(controls_.mailList->AllFiles(), std::vector<std::string>{first});
}

TEST_F(MailReaderTest, CommercialBlockInAnEncodedBody)
{
    Store("From: Acme <sales@acme.example>\r\nSubject: Offer\r\nMIME-Version: 1.0\r\n"
          "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
          "<!--\r\n#BUSINESS# =3D Acme Tools\r\n#MESSAGE# =3D Everything half price and a long =\r\n"
          "line\r\n-->\r\nCome and see.\r\n");
    // In the stored body =3D stands for an equals sign, and the = at a line's end joins it to the
    // next. The block is found only after decoding, with the catch line in one piece.
    Select(0);
    Icon(0)->click();
    EXPECT_TRUE(reader_->Notice().isVisible());
    // The business name keeps the blank after the equals sign, while the catch line below loses
    // it.
    EXPECT_EQ(Utf8(reader_->Notice().company_lbl->text()), " Acme Tools");
    EXPECT_EQ(Utf8(reader_->Notice().catchMessageBox->toPlainText()), "Everything half price and a long line");
    EXPECT_TRUE(View().loads.empty());
}

// The same kind of block without MIME headers, and with a logo address, which brings the second
// fake view into play.
const std::string kCommercial =
    "From: Acme <sales@acme.example>\r\n"
    "Subject: Offer\r\n"
    "\r\n"
    "<!--\r\n"
    "#BUSINESS# = Acme Tools\r\n"
    "#ICON# = http://acme.example/logo.gif\r\n"
    "#MESSAGE# = Everything half price\r\n"
    "-->\r\n"
    "Come and see.\r\n";

TEST_F(MailReaderTest, CommercialNoticeInsteadOfTheMessage)
{
    const std::string name = Store(kCommercial);
    Select(0);
    Icon(0)->click();
    CommercialNoticeWindow& notice = reader_->Notice();
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(Utf8(notice.headingLabel->text()), "Commercial Mailing From:");
    EXPECT_EQ(Utf8(notice.company_lbl->text()), " Acme Tools");
    EXPECT_EQ(Utf8(notice.catchMessageBox->toPlainText()), "Everything half price");
    // The logo address also keeps the blank after the equals sign, both in the load and as the
    // home page.
    EXPECT_EQ(Logo().loads, std::vector<std::string>{" http://acme.example/logo.gif"});
    EXPECT_EQ(Logo().HomePage(), " http://acme.example/logo.gif");
    EXPECT_TRUE(notice.defaultPicture->isHidden());
    EXPECT_FALSE(Logo().Widget()->isHidden());
    EXPECT_TRUE(View().loads.empty());  // not shown yet

    // View is what finally loads the message. It also closes the notice, hides the logo and leaves
    // the address box empty.
    notice.viewButton->click();  // View
    EXPECT_EQ(View().loads, std::vector<std::string>{Address(name)});
    EXPECT_FALSE(notice.isVisible());
    EXPECT_TRUE(Logo().Widget()->isHidden());
    EXPECT_TRUE(controls_.FileEntryBox->text().isEmpty());
}

TEST_F(MailReaderTest, CommercialLogoRules)
{
    struct Case {
        const char* name;
        std::string block;
        bool commercial;
        bool defaultPicture;
    };
    // A logo address all in capitals does not make a message commercial by itself. With a business
    // or catch line the notice appears, and an empty or all-capitals address leaves the default
    // picture in place.
    const std::vector<Case> cases = {
        {"empty logo, business line", "#BUSINESS# = Acme\r\n#ICON# = \r\n", true, true},
        {"capitals-only logo alone", "#ICON# = HTTP://ACME.EXAMPLE/LOGO.GIF\r\n", false, false},
        {"capitals-only logo with a catch line", "#ICON# = HTTP://ACME/L.GIF\r\n#MESSAGE# = Hi\r\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One reader serves all cases. Without this reset the second case, which expects no
        // notice, would find the first one's still open, and earlier loads would count as its own.
        reader_->Notice().hide();
        View().loads.clear();
        // The block lines stand in the body without comment marks around them, and are still
        // recognised.
        const std::string name = Store("Subject: " + std::string(c.name) + "\r\n\r\n" + c.block);
        reader_->OpenMessage(name);
        EXPECT_EQ(reader_->Notice().isVisible(), c.commercial);
        // Notice and message exclude each other: the view loads exactly when no notice comes up.
        EXPECT_EQ(View().loads.empty(), c.commercial);
        if (c.commercial) {
            EXPECT_EQ(!reader_->Notice().defaultPicture->isHidden(), c.defaultPicture);
        }
        EXPECT_TRUE(Logo().Widget()->isHidden());
    }
}

TEST_F(MailReaderTest, NoticeDeleteActsLikeTheDeleteIcon)
{
    Store("From: a\r\nSubject: keep\r\n\r\nx\r\n");
    const std::string name = Store(kCommercial);
    Select(1);
    Icon(0)->click();
    ASSERT_TRUE(reader_->Notice().isVisible());
    reader_->Notice().deleteButton->click();
    EXPECT_FALSE(reader_->Notice().isVisible());
    EXPECT_TRUE(controls_.FileEntryBox->text().isEmpty());
    // The notice goes back to the mail view first and deletes second. DelBtn then runs the
    // reader's own delete on the row that is still selected.
    EXPECT_EQ(suite_.calls, (std::vector<std::string>{"OldmailBtn", "DelBtn"}));
    EXPECT_FALSE(FileExists(suite_.mailFolder + "/" + name));
    ASSERT_EQ(controls_.mailList->count(), 1);
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 1u);
    EXPECT_TRUE(View().loads.empty());  // never shown
}

TEST_F(MailReaderTest, NoticeCancelKeepsTheMessage)
{
    const std::string name = Store(kCommercial);
    Select(0);
    Icon(0)->click();
    reader_->Notice().cancelButton->click();
    EXPECT_FALSE(reader_->Notice().isVisible());
    EXPECT_TRUE(controls_.FileEntryBox->text().isEmpty());
    EXPECT_TRUE(View().loads.empty());
    EXPECT_TRUE(FileExists(suite_.mailFolder + "/" + name));
    // The next opening empties the business name and catch line first.
    const std::string plain = Store("Subject: plain\r\n\r\nx\r\n");
    // The plain message brings up no notice, but opening it must still empty the fields left from
    // the cancelled one.
    reader_->OpenMessage(plain);
    EXPECT_TRUE(reader_->Notice().company_lbl->text().isEmpty());
    EXPECT_TRUE(reader_->Notice().catchMessageBox->toPlainText().isEmpty());
}

TEST(LinkCheck, AsksWhenTheTextShowsAnotherHost)
{
    struct Case {
        const char* link;     // the message's anchor
        const char* clicked;  // where the engine says it goes
        const char* question; // "" when none
    };
    const Case cases[] = {
        {"<a href=\"http://127.0.0.1:8/x\">https://www.bank.example/login</a>", "http://127.0.0.1:8/x",
         "This link appears to go to www.bank.example but actually goes to 127.0.0.1. Open it?"},
        {"<A HREF='http://evil.example/'><b>bank</b>.example</A>", "http://evil.example/",
         "This link appears to go to bank.example but actually goes to evil.example. Open it?"},
        {"<a href=\"mailto:x@evil.example\">security@bank.example</a>", "mailto:x@evil.example",
         "This link appears to go to bank.example but actually goes to evil.example. Open it?"},
        {"<a href=\"http://evil.example/\">http://bank.example.evil.example.com</a>", "http://evil.example/",
         "This link appears to go to bank.example.evil.example.com but actually goes to evil.example. Open it?"},
        {"<a href=\"http://evil.example/a?b=1&amp;c=2\">read the whole menu</a>", "http://evil.example/a?b=1&c=2", ""},
        {"<a href=\"https://bank.example/login\">www.bank.example</a>", "https://bank.example/login", ""},
        {"<a href=\"https://Bank.Example/\">BANK.example/login</a>", "https://bank.example/", ""},
        {"<a href=\"http://evil.example/\">Click here</a>", "http://evil.example/", ""},
    };
    for (const Case& c : cases) {
        // The paragraph around the link makes the check find it within other markup, as in a
        // message.
        EXPECT_EQ(LinkQuestion(std::string("<p>") + c.link + "</p>", QUrl(QString::fromUtf8(c.clicked))), c.question)
            << c.link;
    }
    // Of two links to one host, the one clicked decides.
    const std::string two = "<a href=\"http://evil.example/a\">bank.example</a> <a href=\"http://evil.example/b\">menu</a>";
    // Both links go to evil.example, so the host cannot tell them apart; the full address does. /b
    // has the harmless text "menu", while /a shows bank.example.
    EXPECT_EQ(LinkQuestion(two, QUrl(QStringLiteral("http://evil.example/b"))), "");
    EXPECT_NE(LinkQuestion(two, QUrl(QStringLiteral("http://evil.example/a"))), "");
}

}  // namespace
}  // namespace tess
