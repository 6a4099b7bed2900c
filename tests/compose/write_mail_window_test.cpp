/*
 * Drives the Write Mail window through its widgets, menu commands and click handlers, and compares
 * the body, fields, files and recorded dialogs with exact expected text. A test opens the window
 * through the shared fixture, whose fakes log dialogs, started programs and calls to the main
 * window instead of carrying them out. Answers to dialogs have to be set before the click that
 * asks for them. Message text has CR LF line breaks while caret positions count a break as one
 * character, so some tests convert between the two. Loops over cases share one window and its
 * fakes, so a pass sets up its own text or file and empties the dialog log where it counts
 * entries.
 */
#include "compose/message_files.h"
#include "compose/write_mail_window.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "tests/compose/composer_fixture.h"
#include "tests/fakes/fake_components.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace tess {
namespace {

// A double quote on its own, so that expected tags with quoted attributes can be put together
// without escapes.
const std::string Q = "\"";

// The Write Mail window in a fresh application folder, with a helper to select part of its body.
class ComposerTest : public ComposerFixture {
protected:
    // Puts text in the Body and selects bytes [start, start + length) of it (ASCII bodies).
    void Select(WriteMailWindow& form, const std::string& body, int start, int length)
    {
        // The text goes in first, because positions set beforehand would refer to the old content.
        form.SetBody(body);
        QTextCursor cursor = form.bodyBox->textCursor();
        cursor.setPosition(start);
        // KeepAnchor leaves the other end at start, which makes the range between them the
        // selection. A length of 0 gives a plain caret with nothing selected.
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the box does not change until the cursor is handed back.
        form.bodyBox->setTextCursor(cursor);
    }
};

// ---- Load steps

TEST_F(ComposerTest, LoadCopiesTheSmtpHostAndShowsTheQueueMenuWhenMailIsQueued)
{
    // Written before the window opens, because the load steps look for queued mail and show the
    // menu accordingly.
    Write("queue/q3579.txt", "FROM: a\r\n");
    // Moves the process to another folder, so the check below proves that loading switches back to
    // the application folder.
    QDir::setCurrent(QDir::tempPath());
    WriteMailWindow& form = Open();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Write Mail"));
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(form.smtpServerName, "mail.example.org");
    EXPECT_EQ(Utf8(QDir::currentPath()), appFolder_);
    EXPECT_TRUE(form.MenuAction(QStringLiteral("&Mail Queued"))->isVisible());
    EXPECT_EQ(form.queueFileList->count(), 1);
    EXPECT_TRUE(form.bccAddressList->isHidden());
    EXPECT_TRUE(form.person_option->isChecked());
    EXPECT_TRUE(form.html_option->isChecked());
    EXPECT_TRUE(form.normal_option->isChecked());
    EXPECT_FALSE(form.cc_option->isChecked());
    EXPECT_FALSE(form.bcc_option->isChecked());
    EXPECT_FALSE(form.bcctimer->isActive());
    // Milliseconds: the timer that paces the BCC copies fires every two seconds once it is
    // started.
    EXPECT_EQ(form.bcctimer->interval(), 2000);
    EXPECT_TRUE(form.queue->isHidden());
    EXPECT_FALSE(form.MenuAction(QStringLiteral("Cancel Mai&ling"))->isVisible());

    // The load steps run once per run.
    suite_->settings.smtp = "other.example.org";
    // A second Load must leave the copied host alone, even though the settings now name another.
    form.Load();
    EXPECT_EQ(form.smtpServerName, "mail.example.org");
}

TEST_F(ComposerTest, LoadWithoutSmtpHostTellsTheUserAndLeavesTheServerNameEmpty)
{
    // Cleared before the window opens, as the host is checked while loading.
    suite_->settings.smtp.clear();
    WriteMailWindow& form = Open();
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Please Configure Your System Under Preferences Before Sending Mail"});
    EXPECT_EQ(form.smtpServerName, "");
    // Nothing was queued in this test, so the menu and the list of queued files stay out of sight.
    EXPECT_FALSE(form.MenuAction(QStringLiteral("&Mail Queued"))->isVisible());
    EXPECT_TRUE(form.queueFileList->isHidden());
}

// ---- Tags

TEST_F(ComposerTest, EveryTagButtonAndItsMenuCommandDoTheSame)
{
    WriteMailWindow& form = Open();
    // Goes through the rule table itself, so a rule added there is covered without a change here.
    // The expected text comes from TagReplacement as well, so this loop proves that menus and
    // buttons reach the right command, not that the tags are right.
    for (const TagRule& rule : TagRules()) {
        SCOPED_TRACE(rule.menu);
        const std::string expected = "say " + TagReplacement(rule.command, "hi") + " now";
        QAction* action = form.MenuAction(QStringLiteral("&HTML Tags/") + QString::fromUtf8(rule.submenu) +
                                          QLatin1Char('/') + QString::fromUtf8(rule.menu));
        // Stops the test on a wrong path, since the next steps use the pointer.
        ASSERT_NE(action, nullptr);
        Select(form, "say hi now", 4, 2);
        action->trigger();
        EXPECT_EQ(form.Body(), expected);
        // The caret stands after the inserted text.
        EXPECT_EQ(form.bodyBox->textCursor().position(), static_cast<int>(expected.size()) - 4);
        EXPECT_FALSE(form.bodyBox->textCursor().hasSelection());
        // Some rules may have a menu command and no button. For these the pointer is null and the
        // second half is left out.
        if (rule.button) {
            QPushButton* button = form.Button(QString::fromUtf8(rule.button));
            ASSERT_NE(button, nullptr);
            Select(form, "say hi now", 4, 2);
            button->click();
            EXPECT_EQ(form.Body(), expected);
        }
    }
    // Two tags are written out in full here, because the loop above takes its expected text from
    // the code under test.
    Select(form, "say hi now", 4, 2);
    form.Button(QStringLiteral("Bold"))->click();
    EXPECT_EQ(form.Body(), "say <b>hi</b> now");
    // With a length of 0 nothing is selected, and the paragraph tag goes in at the caret without a
    // closing tag.
    Select(form, "say hi now", 4, 0);
    form.Button(QStringLiteral("Paragraph"))->click();
    EXPECT_EQ(form.Body(), "say <p>hi now");
}

TEST_F(ComposerTest, SelectionsAcrossLineBreaksAndMultiByteCharactersKeepTheirBytes)
{
    WriteMailWindow& form = Open();
    // Two lines; the selection runs from "b" over the line break to "c".
    Select(form, "ab\r\ncd", 1, 3);
    form.TagClick(TagCommand::Bold);
    EXPECT_EQ(form.Body(), "a<b>b\r\nc</b>d");

    // "é" is one character in the box and two bytes in the message.
    form.SetBody("caf\xC3\xA9 ok");
    QTextCursor cursor = form.bodyBox->textCursor();
    // Positions 3 to 4 cover the one accented character. Code that took them for byte offsets
    // would cut it in half and leave broken UTF-8.
    cursor.setPosition(3);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    form.bodyBox->setTextCursor(cursor);
    form.TagClick(TagCommand::Italics);
    EXPECT_EQ(form.Body(), "caf<i>\xC3\xA9</i> ok");
}

TEST_F(ComposerTest, LongAndEmptyBodies)
{
    WriteMailWindow& form = Open();
    // The body is still empty, so the tag pair goes in with nothing between its halves.
    form.TagClick(TagCommand::Center);
    EXPECT_EQ(form.Body(), "<center></center>");

    // About 10 MB in lines of 100 bytes; the middle line is wrapped.
    std::string line(98, 'x');
    std::string body;
    const int lines = 100000;
    body.reserve(lines * 100);
    for (int i = 0; i < lines; ++i) {
        body += line + "\r\n";
    }
    form.SetBody(body);
    QTextCursor cursor = form.bodyBox->textCursor();
    // The middle line starts at 50,000 * 99 = 4,950,000 in the box.
    const int start = (lines / 2) * 99;  // each line is 98 characters and one break in the box
    cursor.setPosition(start);
    cursor.setPosition(start + 98, QTextCursor::KeepAnchor);
    form.bodyBox->setTextCursor(cursor);
    form.TagClick(TagCommand::Bold);
    const std::string after = form.Body();
    // The same line starts at 50,000 * 100 = 5,000,000 in the message, because its breaks take two
    // bytes.
    const std::size_t at = static_cast<std::size_t>(lines / 2) * 100;
    // The seven added bytes are "<b>" with three and "</b>" with four.
    EXPECT_EQ(after.size(), body.size() + 7);
    // 98 characters of the line and 7 of the tags make 105. The comparison with the text before
    // this point shows that nothing was shifted by miscounted breaks.
    EXPECT_EQ(after.substr(at, 105), "<b>" + line + "</b>");
    EXPECT_EQ(after.substr(0, at), body.substr(0, at));
}

TEST_F(ComposerTest, ColourCommandsNeedTheColourFieldAndKeepIt)
{
    WriteMailWindow& form = Open();
    // Puts the caret behind the "x", so an insertion would be seen at the end of the body.
    Select(form, "x", 1, 0);
    form.Button(QStringLiteral("Back Color"))->click();
    EXPECT_EQ(form.Body(), "x");
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Please Add Color In Text Field Below Before Pressing This Button"});

    form.color_txt->setText(QStringLiteral("#00FF80"));
    form.Button(QStringLiteral("Back Color"))->click();
    EXPECT_EQ(form.Body(), "x<body bgcolor=#00FF80>");
    // Uses the colour that is still in the field, which is why the field must not be emptied after
    // the first command.
    form.MenuAction(QStringLiteral("&HTML Tags/Color/Vlink"))->trigger();
    EXPECT_EQ(form.Body(), "x<body bgcolor=#00FF80><body vlink=#00FF80>");
    EXPECT_EQ(form.color_txt->text(), QStringLiteral("#00FF80"));
    // Still the one message from the refused click; the two accepted commands add none.
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
}

TEST_F(ComposerTest, FontColourAnswers)
{
    WriteMailWindow& form = Open();
    struct Case {
        const char* answer;
        std::string body;
    };
    // Case does not matter and the tag gets the name in lower case. A leading blank is not
    // trimmed, so " Blue" counts as unknown. Unknown and empty answers leave the selected text as
    // it was.
    const Case cases[] = {
        {"Blue", "<font color=" + Q + "blue" + Q + ">hi</font>"},
        {"rEd", "<font color=" + Q + "red" + Q + ">hi</font>"},
        {" Blue", "hi"},
        {"purple", "hi"},
        {"", "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs_.shown.clear();
        dialogs_.answers = {c.answer};
        Select(form, "hi", 0, 2);
        form.MenuAction(QStringLiteral("&HTML Tags/Text Effects/Text Color"))->trigger();
        EXPECT_EQ(form.Body(), c.body);
        // Exactly one dialog, the question itself: a wrong answer is dropped without a message.
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].kind, "input");
        EXPECT_EQ(dialogs_.shown[0].text, "Font Color: Red, Yellow, Blue, White, or Black?");
        EXPECT_EQ(dialogs_.shown[0].title, "Choose Color");
    }
}

TEST_F(ComposerTest, LinkImageAndAnchorGoThroughTheEntryRow)
{
    WriteMailWindow& form = Open();
    struct Case {
        const char* button;
        const char* menu;
        // A pointer to member picks the confirming button for each kind, so one loop body can
        // serve all three.
        QPushButton* WriteMailWindow::*add;
        std::string body;
    };
    // Link and Anchor wrap the selected word "here". Image has no place for text between tags, so
    // its tag replaces the word.
    const Case cases[] = {
        {"Link", "&HTML Tags/Links/Link", &WriteMailWindow::addlink_btn, "click <a href=" + Q + "page.htm" + Q + ">here</a>"},
        {"Image", "&HTML Tags/Links/Image", &WriteMailWindow::addimage_btn, "click <img src=" + Q + "page.htm" + Q + ">"},
        {"Anchor", "&HTML Tags/Links/Anchor", &WriteMailWindow::addanchor_btn,
         "click <a name=" + Q + "page.htm" + Q + ">here</a>"},
    };
    for (const Case& c : cases) {
        for (bool viaMenu : {false, true}) {
            SCOPED_TRACE(std::string(c.button) + (viaMenu ? " menu" : " button"));
            // Looked up in the menu pass too, because the entry row must leave the same button
            // enabled whichever way it was opened.
            QPushButton* own = form.Button(QString::fromUtf8(c.button));
            if (viaMenu) {
                form.MenuAction(QString::fromUtf8(c.menu))->trigger();
            } else {
                own->click();
            }
            QPushButton* add = form.*(c.add);
            EXPECT_FALSE(form.url_txt->isHidden());
            EXPECT_FALSE(form.url_lbl->isHidden());
            EXPECT_TRUE(form.action_lbl->isHidden());
            EXPECT_FALSE(add->isHidden());
            EXPECT_FALSE(form.cancel_btn->isHidden());
            // While the row is open, just the button that belongs to it can be pressed, so a
            // second kind of entry cannot be started over the first.
            for (QPushButton* b : {form.link_btn, form.image_btn, form.anchor_btn, form.form_btn}) {
                EXPECT_EQ(b->isEnabled(), b == own) << Utf8(b->text());
            }

            form.url_txt->setText(QStringLiteral("page.htm"));
            // Sets the body after the row is open, because the tag is built when the add button is
            // pressed and uses the selection of that moment. Position 6 is the "h" of "here".
            Select(form, "click here", 6, 4);
            add->click();
            EXPECT_EQ(form.Body(), c.body);
            EXPECT_TRUE(form.url_txt->isHidden());
            EXPECT_TRUE(form.url_lbl->isHidden());
            EXPECT_TRUE(add->isHidden());
            EXPECT_TRUE(form.cancel_btn->isHidden());
            // Adding empties the entry, whereas cancelling keeps it.
            EXPECT_TRUE(form.url_txt->text().isEmpty());
            for (QPushButton* b : {form.link_btn, form.image_btn, form.anchor_btn, form.form_btn}) {
                EXPECT_TRUE(b->isEnabled());
            }
        }
    }

    // An empty entry gives two adjacent quote characters.
    form.link_btn->click();
    // Empties the body left by the loop, so the expected text is the bare tag.
    Select(form, "", 0, 0);
    form.addlink_btn->click();
    EXPECT_EQ(form.Body(), "<a href=" + Q + Q + "></a>");
}

TEST_F(ComposerTest, CancelClosesTheRowButKeepsTheEntry)
{
    WriteMailWindow& form = Open();
    form.image_btn->click();
    form.url_txt->setText(QStringLiteral("pic.gif"));
    form.cancel_btn->click();
    // The element type is spelled out because the pointers have different widget types, from which
    // the compiler could not deduce one for the loop.
    for (QWidget* w : std::initializer_list<QWidget*>{form.url_txt, form.url_lbl, form.action_lbl, form.addlink_btn,
                                                      form.addimage_btn, form.addanchor_btn, form.addform_btn,
                                                      form.cancel_btn, form.radio, form.textarea}) {
        EXPECT_TRUE(w->isHidden());
    }
    for (QPushButton* b : {form.link_btn, form.image_btn, form.anchor_btn, form.form_btn}) {
        EXPECT_TRUE(b->isEnabled());
    }
    // Opens the row again to show that the text was only hidden with it.
    form.image_btn->click();
    EXPECT_EQ(form.url_txt->text(), QStringLiteral("pic.gif"));

    // Cancel also closes the form row.
    form.form_btn->click();
    form.cancel_btn->click();
    EXPECT_TRUE(form.submit_btn->isHidden());
    EXPECT_TRUE(form.action_lbl->isHidden());
    EXPECT_TRUE(form.link_btn->isEnabled());
}

TEST_F(ComposerTest, BackgroundQuestionsInsertEvenWhenCancelled)
{
    WriteMailWindow& form = Open();
    struct Case {
        const char* menu;
        const char* answer;
        const char* prompt;
        const char* title;
        std::string body;
    };
    // The sound tag has no quotes round its file and the other two have. An empty answer, which is
    // also what cancelling gives, still inserts the tag. The dialog of the AVI command says
    // "Background Video", unlike its menu caption.
    const Case cases[] = {
        {"Background Image", "b.jpg", "URL to image", "Background Image", "<body background=" + Q + "b.jpg" + Q + ">"},
        {"Background Sound", "", "URL to sound file", "Background Sound", "<BGSOUND SRC=>"},
        {"Background Sound", "s.wav", "URL to sound file", "Background Sound", "<BGSOUND SRC=s.wav>"},
        {"Background AVI", "v.avi", "URL to avi file", "Background Video", "<IMG DYNSRC=" + Q + "v.avi" + Q + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.answer);
        dialogs_.shown.clear();
        dialogs_.answers = {c.answer};
        // The whole body is selected, so the expected text also shows that the new tag replaces
        // the selection.
        Select(form, "sel", 0, 3);
        form.MenuAction(QStringLiteral("&HTML Tags/Links/") + QString::fromUtf8(c.menu))->trigger();
        EXPECT_EQ(form.Body(), c.body);
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text, c.prompt);
        EXPECT_EQ(dialogs_.shown[0].title, c.title);
    }
}

TEST_F(ComposerTest, ColourGuideStartsOurPickerAndSurvivesAFailure)
{
    WriteMailWindow& form = Open();
    form.Button(QStringLiteral("Color Guide"))->click();
    form.MenuAction(QStringLiteral("&HTML Tags/Color/Color Guide"))->trigger();
    // One start comes from the button and one from the menu command.
    ASSERT_EQ(launcher_.started.size(), 2u);
    for (const auto& started : launcher_.started) {
        // The picker is started by its full path in the application folder and not looked up along
        // PATH.
        EXPECT_EQ(started.program, appFolder_ + "/htmlclrp");
        EXPECT_TRUE(started.arguments.empty());
    }
    EXPECT_TRUE(dialogs_.shown.empty());

    // From here on the fake launcher reports a failed start, which must end in one message and not
    // in silence.
    launcher_.succeed = false;
    form.Button(QStringLiteral("Color Guide"))->click();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    // Looks just for the name of the command, so the rest of the wording may change without
    // breaking the test.
    EXPECT_NE(dialogs_.Messages()[0].find("Color Guide"), std::string::npos);
    // The window goes on working.
    form.TagClick(TagCommand::Line);
    EXPECT_EQ(form.Body(), "<hr>");
}

// ---- Form builder

TEST_F(ComposerTest, FormRowElementsAndClosingRules)
{
    WriteMailWindow& form = Open();
    form.form_btn->click();
    for (QWidget* w : std::initializer_list<QWidget*>{form.action_lbl, form.url_txt, form.addform_btn, form.radio,
                                                      form.check, form.textfield, form.textarea, form.submit_btn,
                                                      form.reset_btn, form.cancel_btn}) {
        EXPECT_FALSE(w->isHidden());
    }
    // The form row shares the entry field with links and images but labels it with action_lbl in
    // place of url_lbl.
    EXPECT_TRUE(form.url_lbl->isHidden());
    // The form button stays enabled while its row is open, and the other three are locked.
    EXPECT_TRUE(form.form_btn->isEnabled());
    EXPECT_FALSE(form.link_btn->isEnabled());
    EXPECT_FALSE(form.image_btn->isEnabled());
    EXPECT_FALSE(form.anchor_btn->isEnabled());
    EXPECT_EQ(form.radio->text(), QStringLiteral("Option1"));
    EXPECT_EQ(form.check->text(), QStringLiteral("Check1"));
    EXPECT_EQ(form.textfield->text(), QStringLiteral("text"));
    EXPECT_EQ(form.textarea->toPlainText(), QStringLiteral("text\narea"));

    // A click on the text field sample inserts the element named in the entry.
    form.url_txt->setText(QStringLiteral("city"));
    Select(form, "", 0, 0);
    // A line edit has no clicked signal, so the test sends it a real mouse press and release.
    QTest::mouseClick(form.textfield, Qt::LeftButton);
    // The entry "city" is used twice, as the visible caption and as the element's name.
    const std::string field = "city<br><input type=" + Q + "text" + Q + " Name=" + Q + "city" + Q + "size=30><p>";
    EXPECT_EQ(form.Body(), field);
    // Inserting one element closes the whole row, so it has to be opened again for the next.
    for (QWidget* w : std::initializer_list<QWidget*>{form.action_lbl, form.url_txt, form.addform_btn, form.radio,
                                                      form.textarea, form.submit_btn, form.cancel_btn}) {
        EXPECT_TRUE(w->isHidden());
    }
    EXPECT_TRUE(form.link_btn->isEnabled());
    // The name stays for the next opening.
    form.form_btn->click();
    EXPECT_EQ(form.url_txt->text(), QStringLiteral("city"));

    // The option button with an empty entry is refused; the row closes all the same.
    form.url_txt->clear();
    form.radio->click();
    EXPECT_EQ(form.Body(), field);
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{
                  "Please Add Radio Button Option Name In Text Field Above Before Pressing This Button"});
    // The sample button is checked by the click itself. It must be released again, or the row
    // would open next time with the sample already marked.
    EXPECT_FALSE(form.radio->isChecked());
    EXPECT_TRUE(form.radio->isHidden());

    // Menu commands work with the row closed and reuse the entry.
    form.url_txt->setText(QStringLiteral("news"));
    // The selected "Yes" stays in the text and the element is put behind it.
    Select(form, "Yes", 0, 3);
    form.MenuAction(QStringLiteral("&HTML Tags/Form/Check"))->trigger();
    EXPECT_EQ(form.Body(), "Yes<input type=" + Q + "checkbox" + Q + " Name=" + Q + "news" + Q + ">news<br>");

    // "Add" wraps the selected elements in the form and empties the entry.
    const std::string two = "<input a><input b>";
    form.form_btn->click();
    form.url_txt->setText(QStringLiteral("/cgi-bin/mail"));
    // Selects both elements, since the form tags go round the selection and anything outside would
    // not belong to the form.
    Select(form, two, 0, static_cast<int>(two.size()));
    form.addform_btn->click();
    EXPECT_EQ(form.Body(), "<form action=" + Q + "/cgi-bin/mail" + Q + ">" + two + "</form>");
    EXPECT_TRUE(form.url_txt->text().isEmpty());
    EXPECT_TRUE(form.addform_btn->isHidden());
    EXPECT_TRUE(form.link_btn->isEnabled());

    // The missing-name messages of the other named elements.
    dialogs_.shown.clear();
    // The form's add button has just emptied the entry, so both commands find no name. The text
    // area uses the wording of the text field.
    form.MenuAction(QStringLiteral("&HTML Tags/Form/Text Area"))->trigger();
    form.MenuAction(QStringLiteral("&HTML Tags/Form/Check"))->trigger();
    EXPECT_EQ(dialogs_.Messages(),
              (std::vector<std::string>{"Please Add Text Field Name In Text Field Above Before Pressing This Button",
                                        "Please Add Check Option Name In Text Field Above Before Pressing This Button"}));
    // Submit and Reset need no name.
    Select(form, "", 0, 0);
    form.submit_btn->click();
    form.MenuAction(QStringLiteral("&HTML Tags/Form/Reset Button"))->trigger();
    EXPECT_EQ(form.Body(), "<input type=" + Q + "submit" + Q + "value=" + Q + "Submit" + Q + "><input type=" + Q +
                               "reset" + Q + "value=" + Q + "Reset" + Q + ">");
}

// ---- Mailing lists

TEST_F(ComposerTest, CcListLoadsFromItsFile)
{
    WriteMailWindow& form = Open();
    struct Case {
        const char* name;
        std::string file;
        std::string list;
    };
    const Case cases[] = {
        {"three lines", "a@x.org\r\nb@x.org\r\nc@x.org\r\n", "a@x.org, b@x.org, c@x.org"},
        {"one comma line", "a@x.org,b@x.org,c@x.org\r\n", "a@x.org,b@x.org,c@x.org"},
        {"blank line between", "a@x.org\r\n\r\nb@x.org\r\n", "a@x.org, , b@x.org"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("cc.txt", c.file);
        form.ccListFileBox->setText(QString::fromUtf8(Path("cc.txt")));
        // From the second pass on the option is already checked; clicking it must read the file
        // again all the same.
        form.cc_option->click();
        EXPECT_TRUE(form.cc_option->isChecked());
        EXPECT_EQ(form.ccAddressList, c.list);
        EXPECT_EQ(Read("cc.txt"), c.file);  // the CC file is never rewritten
    }
    EXPECT_TRUE(dialogs_.shown.empty());

    // A double-click turns it off and empties the list; the path stays.
    QTest::mouseDClick(form.cc_option, Qt::LeftButton);
    EXPECT_FALSE(form.cc_option->isChecked());
    EXPECT_EQ(form.ccAddressList, "");
    EXPECT_EQ(Utf8(form.ccListFileBox->text()), Path("cc.txt"));
}

TEST_F(ComposerTest, CcOptionFailures)
{
    WriteMailWindow& form = Open();
    // No path has been entered yet, so the option asks for one and springs back.
    form.CcOptionClick();
    EXPECT_FALSE(form.cc_option->isChecked());

    form.ccListFileBox->setText(QString::fromUtf8(Path("missing.txt")));
    form.CcOptionClick();
    EXPECT_FALSE(form.cc_option->isChecked());
    // A path that leads to no file is removed from its field, so that the user enters a new one.
    EXPECT_TRUE(form.ccListFileBox->text().isEmpty());

    // A file that exists but cannot be read (reading at offset 0 of this one fails, even for root).
    form.ccListFileBox->setText(QStringLiteral("/proc/self/mem"));
    form.CcOptionClick();
    EXPECT_FALSE(form.cc_option->isChecked());
    EXPECT_EQ(form.ccAddressList, "");

    // One message for each of the three failures, in order. The count is asserted first because
    // the lines below index into the list.
    ASSERT_EQ(dialogs_.Messages().size(), 3u);
    EXPECT_EQ(dialogs_.Messages()[0], "Enter The Path To Your Mailing List File Before Clicking This Button");
    EXPECT_EQ(dialogs_.Messages()[1], "File Name Invalid");
    EXPECT_NE(dialogs_.Messages()[2].find("/proc/self/mem"), std::string::npos);

    // Without a sender address the list still loads, and the preferences are shown.
    suite_->settings.email.clear();
    Write("cc.txt", "a@x.org\r\n");
    form.ccListFileBox->setText(QString::fromUtf8(Path("cc.txt")));
    form.CcOptionClick();
    // A missing sender address does not undo the load; it adds a message and opens the
    // preferences.
    EXPECT_TRUE(form.cc_option->isChecked());
    EXPECT_EQ(form.ccAddressList, "a@x.org");
    EXPECT_EQ(dialogs_.Messages().back(), "Configure Your Email Address Under Preferences");
    EXPECT_EQ(suite_->calls, std::vector<std::string>{"ShowPreferences"});
}

TEST_F(ComposerTest, BccFileIsRewrittenAndLoadedOneAddressAnEntry)
{
    WriteMailWindow& form = Open();
    Write("bcc.txt", "x@a.org,y@b.org,z@c.org\r\n");
    form.bccListFileBox->setText(QString::fromUtf8(Path("bcc.txt")));
    form.bcc_option->click();
    EXPECT_TRUE(form.bcc_option->isChecked());
    // The commas become line breaks and one more break is added at the end, so the file closes
    // with an empty line.
    EXPECT_EQ(Read("bcc.txt"), "x@a.org\r\ny@b.org\r\nz@c.org\r\n\r\n");
    // Three addresses and the closing blank line. The BCC run relies on passing over such blanks.
    ASSERT_EQ(form.bccAddressList->count(), 4);
    EXPECT_EQ(form.bccAddressList->item(0)->text(), QStringLiteral("x@a.org"));
    EXPECT_EQ(form.bccAddressList->item(2)->text(), QStringLiteral("z@c.org"));
    EXPECT_EQ(form.bccAddressList->item(3)->text(), QString());
    // Loading alone does not show the list; it comes into view when a run starts.
    EXPECT_TRUE(form.bccAddressList->isHidden());

    // Loading again adds a line break and an entry; the list is not doubled.
    form.BccOptionClick();
    EXPECT_EQ(Read("bcc.txt"), "x@a.org\r\ny@b.org\r\nz@c.org\r\n\r\n\r\n");
    EXPECT_EQ(form.bccAddressList->count(), 5);
    EXPECT_TRUE(dialogs_.shown.empty());

    QTest::mouseDClick(form.bcc_option, Qt::LeftButton);
    EXPECT_FALSE(form.bcc_option->isChecked());
    // Turning the option off empties the list, so a later send has no addresses left to copy to.
    // The path stays for another load.
    EXPECT_EQ(form.bccAddressList->count(), 0);
    EXPECT_EQ(Utf8(form.bccListFileBox->text()), Path("bcc.txt"));
}

TEST_F(ComposerTest, BccOptionFailures)
{
    WriteMailWindow& form = Open();
    form.BccOptionClick();
    EXPECT_EQ(dialogs_.Messages().back(), "Enter The Path To Your Mailing List File Before Clicking This Button");
    EXPECT_FALSE(form.bcc_option->isChecked());

    // A missing file leaves one blank in the field, so the next click says the same again.
    form.bccListFileBox->setText(QString::fromUtf8(Path("missing.txt")));
    form.BccOptionClick();
    // Unlike the CC field, which is emptied, this one is left with a blank. A blank counts as a
    // path, so the next click reports an invalid name and does not ask for one.
    EXPECT_EQ(form.bccListFileBox->text(), QStringLiteral(" "));
    EXPECT_FALSE(form.bcc_option->isChecked());
    form.BccOptionClick();
    EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{
                                       "Enter The Path To Your Mailing List File Before Clicking This Button",
                                       "File Name Invalid", "File Name Invalid"}));

    // A list that cannot be rewritten is reported and not loaded.
    form.bccListFileBox->setText(QStringLiteral("/proc/self/status"));
    form.BccOptionClick();
    EXPECT_FALSE(form.bcc_option->isChecked());
    // A failed rewrite must stop before the entries are filled in; no addresses may be left from a
    // file that was refused.
    EXPECT_EQ(form.bccAddressList->count(), 0);
    // Checks just that the message names the file, not its full wording.
    EXPECT_NE(dialogs_.Messages().back().find("/proc/self/status"), std::string::npos);
}

TEST_F(ComposerTest, AtSignInAListFieldEmptiesThatFieldOnly)
{
    WriteMailWindow& form = Open();
    form.ccListFileBox->setText(QStringLiteral("lists/cc.txt"));
    form.bccListFileBox->setText(QStringLiteral("lists/bcc.txt"));
    // "x" is accepted like any other character. The "@" then empties the field and is entered
    // itself, so "lists/bcc.txtx" becomes "@".
    QTest::keyClicks(form.bccListFileBox, QStringLiteral("x@"));
    EXPECT_EQ(form.bccListFileBox->text(), QStringLiteral("@"));
    EXPECT_EQ(form.ccListFileBox->text(), QStringLiteral("lists/cc.txt"));
    // Two keys were typed but one message is expected, as "x" must not cause any.
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0], kAtSignMessage);

    // The field is emptied before the "@" goes in, so what is typed afterwards follows it and "@b"
    // remains.
    QTest::keyClicks(form.ccListFileBox, QStringLiteral("@b"));
    EXPECT_EQ(form.ccListFileBox->text(), QStringLiteral("@b"));
    EXPECT_EQ(form.bccListFileBox->text(), QStringLiteral("@"));
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
}

TEST_F(ComposerTest, BrowseButtonsAndAttachFillTheirFields)
{
    WriteMailWindow& form = Open();
    form.attachmentBox->setText(QStringLiteral("old.zip"));
    // Used up in the order of the clicks below. The empty last answer stands for a dialog that the
    // user cancels.
    dialogs_.answers = {"/lists/cc.txt", "/lists/bcc.txt", "/files/a.zip", ""};
    form.ccbrowse_btn->click();
    form.bccbrowse_btn->click();
    form.attach_btn->click();
    EXPECT_EQ(form.ccListFileBox->text(), QStringLiteral("/lists/cc.txt"));
    EXPECT_EQ(form.bccListFileBox->text(), QStringLiteral("/lists/bcc.txt"));
    EXPECT_EQ(form.attachmentBox->text(), QStringLiteral("/files/a.zip"));
    // A cancelled dialog leaves the field as it was.
    form.attach_btn->click();
    EXPECT_EQ(form.attachmentBox->text(), QStringLiteral("/files/a.zip"));
    EXPECT_EQ(dialogs_.shown.size(), 4u);
    for (const auto& shown : dialogs_.shown) {
        EXPECT_EQ(shown.kind, "open");
    }
}

// ---- Print, save, view, open, close, address book

TEST_F(ComposerTest, PrintWithoutPrinterWritesAPdfOfTheBannerAndMessage)
{
    WriteMailWindow& form = Open();
    form.toBox->setText(QStringLiteral("ann@x.org"));
    form.subjectBox->setText(QStringLiteral("Greetings"));
    form.SetBody("first line\r\nsecond line");
    form.print_btn->click();

    const std::string pdf = Path("printout.pdf");
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    // The printing path depends on the machine. Where a printer exists no PDF is written, so the
    // test is skipped rather than failed.
    if (dialogs_.Messages()[0].find("No Printer Found") == std::string::npos) {
        GTEST_SKIP() << "this machine has a printer: " << dialogs_.Messages()[0];
    }
    EXPECT_EQ(dialogs_.Messages()[0], "No Printer Found. The Message Was Printed To " + pdf);
    // The text file used on the way to the print-out must not be left behind.
    EXPECT_FALSE(FileExists(Path("temp.txt")));
    ASSERT_TRUE(FileExists(pdf));

    QProcess pdftotext;
    // Needs the pdftotext program on the machine. The lone dash sends the text to standard output;
    // if the program cannot be started, the wait below returns false and the test stops.
    pdftotext.start(QStringLiteral("pdftotext"), {QString::fromUtf8(pdf), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    std::vector<std::string> lines;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Blank lines and indents come from the page layout, so they are dropped and just the
        // printed words are compared in order.
        if (!line.trimmed().isEmpty()) {
            lines.push_back(Utf8(line.trimmed()));
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"________________________", "Tessarine Email File",
                                               "________________________", "To:ann@x.org", "SUBJECT:Greetings",
                                               "first line", "second line"}));

    // A second print-out does not replace the first.
    form.PrintClick();
    // The name printout.pdf is taken, so a number is added.
    EXPECT_EQ(dialogs_.Messages().back(), "No Printer Found. The Message Was Printed To " + Path("printout-1.pdf"));
    EXPECT_TRUE(FileExists(pdf));
}

TEST_F(ComposerTest, SaveWritesTheChosenFileOrNothingWhenCancelled)
{
    WriteMailWindow& form = Open();
    form.toBox->setText(QStringLiteral("to@x.org"));
    form.subjectBox->setText(QStringLiteral("Hi"));
    form.SetBody("<b>x</b>\r\ny");
    // Hidden entries are listed too, so a temporary file left by a cancelled save would be
    // noticed.
    const QStringList before = QDir(QString::fromUtf8(appFolder_)).entryList(QDir::AllEntries | QDir::Hidden);

    dialogs_.answers = {""};
    form.save_btn->click();
    // Messages() leaves out the file dialog itself, so this says that cancelling brought no
    // further box.
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(QDir(QString::fromUtf8(appFolder_)).entryList(QDir::AllEntries | QDir::Hidden), before);

    // The old content is longer than the new one, so any rest of it at the end would show that the
    // file was not cut to its new length.
    Write("saved.htm", "old content that is longer than the new one ........................");
    dialogs_.answers = {Path("saved.htm")};
    form.MenuAction(QStringLiteral("&File/Sa&ve"))->trigger();
    // To, subject and body are joined with "<p>" and a line break closes the file.
    EXPECT_EQ(Read("saved.htm"), "to@x.org<p>Hi<p><b>x</b>\r\ny\r\n");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File Saved"});
    EXPECT_EQ(dialogs_.shown[0].kind, "save");
}

TEST_F(ComposerTest, ViewWritesThePreviewAndHandsOverToTheMainWindow)
{
    WriteMailWindow& form = Open();
    form.show();
    // A subject is set so that the file comparison below can show that the preview holds the body
    // alone.
    form.subjectBox->setText(QStringLiteral("not shown"));
    form.SetBody("<h1>Hello</h1>");
    Write("view.htm", "an older preview");
    // Another working folder, to show that the preview is written to the application folder and
    // that viewing switches back to it.
    QDir::setCurrent(QDir::tempPath());
    form.view_btn->click();

    EXPECT_EQ(Read("view.htm"), "<h1>Hello</h1>\r\n");
    EXPECT_EQ(Utf8(QDir::currentPath()), appFolder_);
    EXPECT_TRUE(form.isHidden());
    // The order matters here: the page is shown first and the button for coming back after it.
    EXPECT_EQ(suite_->calls, (std::vector<std::string>{"ShowInBrowserView FILE://" + appFolder_ + "/view.htm",
                                                        "ShowReturnButton"}));
    EXPECT_TRUE(form.PreviewShown());

    // Coming back from the preview shows the window maximized, once.
    form.ShowWindow();
    EXPECT_FALSE(form.isHidden());
    EXPECT_TRUE(form.isMaximized());
    EXPECT_FALSE(form.PreviewShown());
}

TEST_F(ComposerTest, OpenReplacesTheBodyWithTheFileLines)
{
    WriteMailWindow& form = Open();
    form.SetBody("old");
    // Mixes both kinds of line break and leaves the last line open. In the body each line must end
    // with CR LF, the last one too.
    Write("letter.txt", "Dear Ann,\nsee you\r\nBob");
    dialogs_.answers = {Path("letter.txt")};
    form.MenuAction(QStringLiteral("&File/&Open"))->trigger();
    EXPECT_EQ(form.Body(), "Dear Ann,\r\nsee you\r\nBob\r\n");

    // An empty answer is a cancelled dialog and keeps the body.
    dialogs_.answers = {""};
    form.OpenClick();
    EXPECT_EQ(form.Body(), "Dear Ann,\r\nsee you\r\nBob\r\n");

    // The file is read before the body is touched, so a failed read does not cost the user the
    // text.
    dialogs_.answers = {Path("gone.txt")};
    form.OpenClick();
    EXPECT_EQ(form.Body(), "Dear Ann,\r\nsee you\r\nBob\r\n");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Could Not Read " + Path("gone.txt")});
}

TEST_F(ComposerTest, CloseClearsTheMessageAndResetsTheOptions)
{
    WriteMailWindow& form = Open();
    form.show();
    form.toBox->setText(QStringLiteral("to"));
    form.ccListFileBox->setText(QStringLiteral("cc"));
    form.bccListFileBox->setText(QStringLiteral("bcc"));
    form.subjectBox->setText(QStringLiteral("subject"));
    form.attachmentBox->setText(QStringLiteral("file"));
    form.SetBody("body");
    // Fills both lists directly rather than from files, because just their clearing matters here.
    form.ccAddressList = "a, b";
    form.bccAddressList->addItem(QStringLiteral("x"));
    form.cc_option->setChecked(true);
    form.bcc_option->setChecked(true);
    // These three differ from the options that are on after loading, so each has to be changed
    // back by closing.
    form.textonly_option->setChecked(true);
    form.commercial_option->setChecked(true);
    form.encrypted_option->setChecked(true);
    form.color_txt->setText(QStringLiteral("red"));
    form.url_txt->setText(QStringLiteral("entry"));

    form.close_btn->click();
    EXPECT_TRUE(form.isHidden());
    for (QLineEdit* field : {form.toBox, form.ccListFileBox, form.bccListFileBox, form.subjectBox, form.attachmentBox}) {
        EXPECT_TRUE(field->text().isEmpty());
    }
    EXPECT_EQ(form.Body(), "");
    EXPECT_EQ(form.ccAddressList, "");
    EXPECT_EQ(form.bccAddressList->count(), 0);
    EXPECT_FALSE(form.cc_option->isChecked());
    EXPECT_FALSE(form.bcc_option->isChecked());
    EXPECT_TRUE(form.html_option->isChecked());
    EXPECT_TRUE(form.person_option->isChecked());
    EXPECT_TRUE(form.normal_option->isChecked());
    // The colour and the tag entry are tools for writing and not part of the message, so closing
    // keeps them.
    EXPECT_EQ(form.color_txt->text(), QStringLiteral("red"));
    EXPECT_EQ(form.url_txt->text(), QStringLiteral("entry"));
}

TEST_F(ComposerTest, AddressBookStartsTheDesktopTextEditor)
{
    WriteMailWindow& form = Open();
    // Read first, because the test changes the environment of the whole process.
    const QByteArray oldVisual = qgetenv("VISUAL");
    const QByteArray oldPath = qgetenv("PATH");

    // The value holds a program and an option. They must be split, as a program named "myeditor
    // --new-window" could not be started.
    qputenv("VISUAL", "myeditor --new-window");
    form.MenuAction(QStringLiteral("Address &Book"))->trigger();
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, "myeditor");
    EXPECT_EQ(launcher_.started[0].arguments, std::vector<std::string>{"--new-window"});

    // No editor known: the desktop opens a new empty list file.
    qputenv("VISUAL", "");
    // With PATH pointing at the test's own folder, no installed editor can be found and the search
    // has to fall through to the desktop.
    qputenv("PATH", QFile::encodeName(dir_.path()));
    form.AddressBookClick();
    ASSERT_EQ(launcher_.started.size(), 2u);
    EXPECT_EQ(launcher_.started[1].program, "xdg-open");
    ASSERT_EQ(launcher_.started[1].arguments.size(), 1u);
    EXPECT_EQ(launcher_.started[1].arguments[0], Path("maillist.txt"));
    // The file has to exist before the desktop can open it, so it is created empty.
    EXPECT_EQ(Read("maillist.txt"), "");
    EXPECT_TRUE(dialogs_.shown.empty());

    launcher_.succeed = false;
    form.AddressBookClick();
    // maillist.txt is there from the step before. It is not reused or overwritten, and a numbered
    // name is taken.
    EXPECT_EQ(launcher_.started[2].arguments[0], Path("maillist-1.txt"));
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Could Not Start A Text Editor"});

    // The values read at the start are written again for the tests that run later in this process.
    qputenv("VISUAL", oldVisual);
    qputenv("PATH", oldPath);
}

TEST_F(ComposerTest, AccessKeysAreOneEachAndAltCCloses)
{
    WriteMailWindow& form = Open();
    form.show();
    form.activateWindow();
    // Key presses need a window that is active, which takes a moment after it is shown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The menu bar's titles and the window's buttons share the window's access keys.
    std::map<QKeySequence, QString> taken;
    // Works out the Alt key from the ampersand in a caption; captions without one give an empty
    // sequence and are passed over. emplace does not replace an existing entry, so on a clash the
    // earlier caption is still there to be named in the message.
    const auto take = [&](const QString& caption) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty())
            return;
        const auto [at, added] = taken.emplace(key, caption);
        EXPECT_TRUE(added) << caption.toStdString() << " and " << at->second.toStdString();
    };
    // Takes just the titles on the bar. Commands inside a menu answer to their keys while that
    // menu is open, so they may repeat a letter.
    for (QAction* action : form.menuBar()->actions())
        take(action->text());
    for (QPushButton* button : form.findChildren<QPushButton*>())
        take(button->text());
    EXPECT_EQ(taken.count(QKeySequence(Qt::ALT | Qt::Key_C)), 1u);

    form.subjectBox->setText(QStringLiteral("typed"));
    // Sent to the widget that has the focus, as real typing would be, or to the window when none
    // has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_C, Qt::AltModifier);
    // A button's access key presses it with a short delay, as a click shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isHidden(); }, 2000)) << "Alt+C closes the window as its button does";
    // An empty subject shows that the close command ran, since hiding the window alone would have
    // kept the text.
    EXPECT_TRUE(form.subjectBox->text().isEmpty());
}

TEST_F(ComposerTest, WindowOffersItsCommandsUnderTheirCaptions)
{
    WriteMailWindow& form = Open();
    // A slash separates the menu from its command and the ampersands belong to the captions, so
    // moving an access key breaks the lookup as a renamed command would.
    for (const char* path : {"&File/&Send", "&File/&Open", "&File/&Print", "&File/Sa&ve", "&File/&View",
                             "&File/&Queue", "&File/&Close", "Address &Book", "Cancel Mai&ling", "&Mail Queued",
                             "&Mail Queued/Send &Next Queued Mail", "&Mail Queued/&Edit Queued Mail",
                             "&Mail Queued/&Delete Selected Mail", "&HTML Tags/Form/Form",
                             "&HTML Tags/Page Format/Address", "&HTML Tags/Color/Back", "&HTML Tags/Color/Text",
                             "&HTML Tags/Color/Link"}) {
        // The path is added to the failure text, because a bare null pointer would not tell which
        // command is missing.
        EXPECT_NE(form.MenuAction(QString::fromUtf8(path)), nullptr) << path;
    }
    for (const char* caption : {"&Send", "&View", "Sav&e", "&Print", "&Cancel / Close", "&Attach", "Headline",
                                 "Normal", "Normal List", "Back Color", "Text Color", "Link Color", "Vlink Color",
                                 "Color Guide", "Link", "Image", "Anchor", "Form"}) {
        EXPECT_NE(form.Button(QString::fromUtf8(caption)), nullptr) << caption;
    }
    EXPECT_EQ(form.queue->text(), QStringLiteral("queu"));
    EXPECT_EQ(form.html_option->text(), QStringLiteral("HTML"));
    EXPECT_EQ(form.textonly_option->text(), QStringLiteral("Text-Only"));
    EXPECT_EQ(form.commercial_option->text(), QStringLiteral("Commercial Mail"));
    // Captions are compared to the last character; this one and the next end in a blank.
    EXPECT_EQ(form.normal_option->text(), QStringLiteral("Normal "));
    EXPECT_EQ(form.encrypted_option->text(), QStringLiteral("Encrypted "));
    EXPECT_EQ(form.cc_option->text(), QStringLiteral("CC:"));
    EXPECT_EQ(form.bcc_option->text(), QStringLiteral("BCC:"));
}

}  // namespace
}  // namespace tess
