/*
 * Checks the composer's text commands as plain functions on bytes. A SelectionRule receives the
 * selected text and returns what replaces it, or nothing; ApplyRule splices that into the body and
 * reports where the caret lands. Small adapters turn each family of commands into a SelectionRule,
 * so one table of rows can drive them through the same loop. The captions and prompts have a test
 * of their own, and the last tests look at split characters and a very large body.
 */
#include "compose/body_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// A std::string rather than a literal, so that "text" + Q + "text" compiles; two literals cannot
// be added.
const std::string Q = "\"";

// One case: the rule is applied to the length bytes of body that begin at start, and must give
// text and caret.
struct Row {
    const char* name;
    std::string body;
    std::size_t start;
    std::size_t length;
    SelectionRule rule;
    std::optional<std::string> text;  // nothing: the command inserts nothing
    // Byte offset just behind the inserted text. Rows that expect no edit carry 0 here, which is
    // not compared.
    std::size_t caret;
};

// The rows for tags expect text for an empty selection too, so the result goes into an optional
// that holds a value. The command is captured by value because the rule runs long after this call
// has returned.
SelectionRule Tag(TagCommand c)
{
    return [c](const std::string& s) { return std::optional<std::string>(TagReplacement(c, s)); };
}

// The selected text is ignored, so a colour tag replaces it: Back with #00ff80 over "hi" leaves no
// "hi" in the body. The result is passed on as it is, since an empty colour gives nothing.
SelectionRule Colour(ColourCommand c, std::string colour)
{
    return [c, colour](const std::string&) { return ColourReplacement(c, colour); };
}

// Takes what the user would have typed at the question. The answer can be refused, and then the
// selection must stay: "Blue" wraps "hi", while "Blue " with its blank gives no edit.
SelectionRule Font(std::string answer)
{
    return [answer](const std::string& s) { return FontColourReplacement(answer, s); };
}

// The same entry serves the three commands but ends up in a different attribute: href for Link,
// src for Image, name for Anchor. Image drops the selection and the other two wrap it.
SelectionRule LinkRule(LinkCommand c, std::string entry)
{
    return [c, entry](const std::string& s) { return std::optional<std::string>(LinkReplacement(c, entry, s)); };
}

// Unlike the colours, a background is inserted for an empty answer as well: a cancelled sound
// question gives <BGSOUND SRC=>. The selection is ignored and so replaced.
SelectionRule Background(BackgroundCommand c, std::string answer)
{
    return [c, answer](const std::string&) { return std::optional<std::string>(BackgroundReplacement(c, answer)); };
}

// The result may be nothing, which is how an element that needs a name refuses an empty one.
// Submit and Reset take no notice of the name: the Reset row passes "ignored", and the word does
// not show up in its text.
SelectionRule Element(FormElement e, std::string name)
{
    return [e, name](const std::string& s) { return FormElementReplacement(e, name, s); };
}

// Puts the selection between the form tags; with nothing selected and an empty action the tags are
// still inserted, with action="".
SelectionRule Action(std::string action)
{
    return [action](const std::string& s) { return std::optional<std::string>(FormActionReplacement(action, s)); };
}

// Builds the table anew at each call. To work out the caret of a new row, add the length of the
// replacement to start: Bold over "hi" inserts <b>hi</b>, 9 bytes at 4, so the caret is 13. Where
// the selection is kept in front it counts too: "Yes" and the 40 bytes of the radio button give
// 43.
std::vector<Row> Rows()
{
    // body "say hi now": "hi" is bytes 4..6.
    const std::string b = "say hi now";
    // The clamped rows near the end work like this: in "ab", start 1 with length 99 selects just
    // "b", and the caret is 1 + 8 = 9. Start 7 becomes 2, the end of the body, and the empty bold
    // tags put the caret at 2 + 7 = 9. The odd blanks and missing blanks in the expected form tags
    // are part of the output and must match exactly.
    return {
        // Wrap: nothing selected puts both tags at the caret; a selection goes between them.
        {"Headline, caret", b, 4, 0, Tag(TagCommand::Headline), "say <h1></h1>hi now", 13},
        {"Headline, selection", b, 4, 2, Tag(TagCommand::Headline), "say <h1>hi</h1> now", 15},
        {"Subhead", b, 4, 2, Tag(TagCommand::Subhead), "say <h2>hi</h2> now", 15},
        {"Header", b, 4, 2, Tag(TagCommand::Header), "say <h3>hi</h3> now", 15},
        {"Normal is heading 4", b, 4, 2, Tag(TagCommand::Normal), "say <h4>hi</h4> now", 15},
        {"Small", b, 4, 2, Tag(TagCommand::Small), "say <h5>hi</h5> now", 15},
        {"Superscript is heading 6", b, 4, 2, Tag(TagCommand::Superscript), "say <h6>hi</h6> now", 15},
        {"Bold, caret", b, 4, 0, Tag(TagCommand::Bold), "say <b></b>hi now", 11},
        {"Bold, selection", b, 4, 2, Tag(TagCommand::Bold), "say <b>hi</b> now", 13},
        {"Italics", b, 4, 2, Tag(TagCommand::Italics), "say <i>hi</i> now", 13},
        {"Underlined", b, 4, 2, Tag(TagCommand::Underlined), "say <u>hi</u> now", 13},
        {"Preformated", b, 4, 2, Tag(TagCommand::Preformated), "say <pre>hi</pre> now", 17},
        {"Center", b, 0, 0, Tag(TagCommand::Center), "<center></center>say hi now", 17},
        {"Bullet List", b, 4, 2, Tag(TagCommand::BulletList), "say <ul>hi</ul> now", 15},
        {"Numbered List", b, 4, 2, Tag(TagCommand::NumberedList), "say <ol>hi</ol> now", 15},
        {"Address", b, 4, 2, Tag(TagCommand::Address), "say <address>hi</address> now", 25},
        // Insert: the selection is lost.
        {"Paragraph, selection replaced", b, 4, 2, Tag(TagCommand::Paragraph), "say <p> now", 7},
        {"Paragraph, caret at end", b, 10, 0, Tag(TagCommand::Paragraph), "say hi now<p>", 13},
        {"Line Break", b, 4, 0, Tag(TagCommand::LineBreak), "say <br>hi now", 8},
        {"Line", b, 4, 2, Tag(TagCommand::Line), "say <hr> now", 8},
        {"List Item", b, 4, 2, Tag(TagCommand::ListItem), "say <li> now", 8},
        // Colours: exactly as typed, no quotes, nothing trimmed; an empty field inserts nothing.
        {"Back, hash colour", b, 4, 2, Colour(ColourCommand::Back, "#00ff80"), "say <body bgcolor=#00ff80> now", 26},
        {"Text, colour name with blanks", b, 0, 0, Colour(ColourCommand::Text, " red "),
         "<body text= red >say hi now", 17},
        {"Link colour", b, 4, 0, Colour(ColourCommand::Link, "blue"), "say <body link=blue>hi now", 20},
        {"Vlink colour", b, 4, 0, Colour(ColourCommand::Vlink, "Navy"), "say <body vlink=Navy>hi now", 21},
        {"Back, empty colour", b, 4, 2, Colour(ColourCommand::Back, ""), std::nullopt, 0},
        // Font colour: the whole answer in any case; anything else inserts nothing.
        {"Font Blue", b, 4, 2, Font("Blue"), "say <font color=" + Q + "blue" + Q + ">hi</font> now", 32},
        {"Font RED, caret", b, 4, 0, Font("RED"), "say <font color=" + Q + "red" + Q + "></font>hi now", 29},
        {"Font yellow", b, 4, 2, Font("yellow"), "say <font color=" + Q + "yellow" + Q + ">hi</font> now", 34},
        {"Font wHiTe", b, 4, 2, Font("wHiTe"), "say <font color=" + Q + "white" + Q + ">hi</font> now", 33},
        {"Font black", b, 4, 2, Font("black"), "say <font color=" + Q + "black" + Q + ">hi</font> now", 33},
        {"Font leading blank", b, 4, 2, Font(" Blue"), std::nullopt, 0},
        {"Font trailing blank", b, 4, 2, Font("Blue "), std::nullopt, 0},
        {"Font other word", b, 4, 2, Font("green"), std::nullopt, 0},
        {"Font cancelled", b, 4, 2, Font(""), std::nullopt, 0},
        // Link, Image, Anchor.
        {"Link wraps", "click here", 6, 4, LinkRule(LinkCommand::Link, "page.htm"),
         "click <a href=" + Q + "page.htm" + Q + ">here</a>", 33},
        {"Link, empty entry", b, 4, 0, LinkRule(LinkCommand::Link, ""), "say <a href=" + Q + Q + "></a>hi now", 19},
        {"Image replaces the selection", b, 4, 2, LinkRule(LinkCommand::Image, "a.gif"),
         "say <img src=" + Q + "a.gif" + Q + "> now", 21},
        {"Anchor wraps", b, 4, 2, LinkRule(LinkCommand::Anchor, "top"),
         "say <a name=" + Q + "top" + Q + ">hi</a> now", 24},
        // Background questions: inserted even for an empty answer; the sound tag has no quotes.
        {"Background Image", b, 4, 0, Background(BackgroundCommand::Image, "b.jpg"),
         "say <body background=" + Q + "b.jpg" + Q + ">hi now", 29},
        {"Background Sound", b, 4, 0, Background(BackgroundCommand::Sound, "s.wav"),
         "say <BGSOUND SRC=s.wav>hi now", 23},
        {"Background Sound cancelled", b, 4, 2, Background(BackgroundCommand::Sound, ""),
         "say <BGSOUND SRC=> now", 18},
        {"Background AVI", b, 4, 2, Background(BackgroundCommand::Avi, "v.avi"),
         "say <IMG DYNSRC=" + Q + "v.avi" + Q + "> now", 24},
        // Form builder.
        {"Form action wraps", "<p>x<p>y", 0, 8, Action("cgi"),
         "<form action=" + Q + "cgi" + Q + "><p>x<p>y</form>", 34},
        {"Form action empty", "", 0, 0, Action(""), "<form action=" + Q + Q + "></form>", 23},
        {"Option button keeps the selection in front", "Yes", 0, 3, Element(FormElement::OptionButton, "news"),
         "Yes<input type=" + Q + "radio" + Q + " Name=" + Q + "news" + Q + ">news<br>", 43},
        {"Check keeps the selection in front", "Yes", 0, 3, Element(FormElement::Check, "news"),
         "Yes<input type=" + Q + "checkbox" + Q + " Name=" + Q + "news" + Q + ">news<br>", 46},
        {"Text field: no blank before size, selection dropped", "Yes", 0, 3, Element(FormElement::TextField, "city"),
         "city<br><input type=" + Q + "text" + Q + " Name=" + Q + "city" + Q + "size=30><p>", 49},
        {"Text area: blank after name=, blank before the end tag", "hello", 0, 5,
         Element(FormElement::TextArea, "c"),
         "Comments:<br><textarea name= " + Q + "c" + Q + " rows=6 cols=40>hello </textarea><p>", 68},
        {"Submit, nothing selected", "", 0, 0, Element(FormElement::SubmitButton, ""),
         "<input type=" + Q + "submit" + Q + "value=" + Q + "Submit" + Q + ">", 35},
        {"Reset keeps the selection", "go", 0, 2, Element(FormElement::ResetButton, "ignored"),
         "go<input type=" + Q + "reset" + Q + "value=" + Q + "Reset" + Q + ">", 35},
        {"Option button without a name", "Yes", 0, 3, Element(FormElement::OptionButton, ""), std::nullopt, 0},
        {"Check without a name", "Yes", 0, 3, Element(FormElement::Check, ""), std::nullopt, 0},
        {"Text field without a name", "", 0, 0, Element(FormElement::TextField, ""), std::nullopt, 0},
        {"Text area without a name", "", 0, 0, Element(FormElement::TextArea, ""), std::nullopt, 0},
        // Selections past the end are clamped.
        {"Selection beyond the body", "ab", 1, 99, Tag(TagCommand::Bold), "a<b>b</b>", 9},
        {"Caret beyond the body", "ab", 7, 0, Tag(TagCommand::Bold), "ab<b></b>", 9},
        {"Empty body", "", 0, 0, Tag(TagCommand::Italics), "<i></i>", 7},
    };
}

TEST(BodyCommands, EveryCommandGivesItsTextAndCaret)
{
    for (const Row& row : Rows()) {
        // Names the row in a failure message, as the line number is the same for the whole table.
        SCOPED_TRACE(row.name);
        const std::optional<BodyEdit> edit = ApplyRule(row.body, row.start, row.length, row.rule);
        // A refused command must give no edit at all, which differs from an edit that leaves the
        // text unchanged.
        if (!row.text) {
            EXPECT_FALSE(edit.has_value());
            continue;
        }
        // A failure here ends the whole test and not just this row, because the lines below read
        // through the optional.
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(edit->text, *row.text);
        EXPECT_EQ(edit->caret, row.caret);
    }
}

// Captions are compared character by character, so the blank at the end of the menu's "Normal "
// counts. A null button caption marks a command that is in the menu only.
TEST(BodyCommands, TableCaptionsMatchTheMenusAndButtons)
{
    // Captions that differ between menu and button, and the rows without a button.
    EXPECT_STREQ(TagRuleOf(TagCommand::Normal).menu, "Normal ");
    EXPECT_STREQ(TagRuleOf(TagCommand::Normal).button, "Normal");
    EXPECT_STREQ(TagRuleOf(TagCommand::BulletList).menu, "Bullet List");
    EXPECT_STREQ(TagRuleOf(TagCommand::BulletList).button, "Normal List");
    EXPECT_EQ(TagRuleOf(TagCommand::Address).button, nullptr);
    // These are the fourteen wrapping and the four inserting tags that the table above runs; a new
    // tag needs a row there and a new count here.
    EXPECT_EQ(TagRules().size(), 18u);

    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Image).prompt, "URL to image");
    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Image).title, "Background Image");
    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Sound).prompt, "URL to sound file");
    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Sound).title, "Background Sound");
    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Avi).prompt, "URL to avi file");
    EXPECT_STREQ(BackgroundRuleOf(BackgroundCommand::Avi).title, "Background Video");

    // The four elements that have a message here are the ones that refuse an empty name in the
    // table above. Text field and text area share one wording.
    EXPECT_STREQ(FormElementRuleOf(FormElement::TextField).missingName,
                 "Please Add Text Field Name In Text Field Above Before Pressing This Button");
    EXPECT_STREQ(FormElementRuleOf(FormElement::TextArea).missingName,
                 "Please Add Text Field Name In Text Field Above Before Pressing This Button");
    EXPECT_STREQ(FormElementRuleOf(FormElement::Check).missingName,
                 "Please Add Check Option Name In Text Field Above Before Pressing This Button");
    EXPECT_STREQ(FormElementRuleOf(FormElement::OptionButton).missingName,
                 "Please Add Radio Button Option Name In Text Field Above Before Pressing This Button");
    // No message means that no name is needed: the Submit row above inserts its button with an
    // empty name.
    EXPECT_EQ(FormElementRuleOf(FormElement::SubmitButton).missingName, nullptr);
    EXPECT_EQ(FormElementRuleOf(FormElement::ResetButton).missingName, nullptr);
}

TEST(BodyCommands, SelectionsAreBytesEvenInsideMultiByteCharacters)
{
    // "é" is two bytes (C3 A9); a selection may start or end inside it, and the rule works on bytes.
    const std::string body = "caf\xC3\xA9!";
    // Byte 4 is the second half of the é: "caf" and C3 stay in front, and A9 and "!" are selected.
    // The tag therefore splits the character, and the result is not valid UTF-8 at that point.
    const auto cut = ApplyRule(body, 4, 2, Tag(TagCommand::Bold));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "caf\xC3<b>\xA9!</b>");
    // 4 bytes in front, then <b>, the two selected bytes and </b>: 4 + 3 + 2 + 4 = 13.
    EXPECT_EQ(cut->caret, 13u);

    // Bytes 3 and 4 are the whole é, so here the character survives between the tags.
    const auto whole = ApplyRule(body, 3, 2, Tag(TagCommand::Bold));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->text, "caf<b>\xC3\xA9</b>!");
}

TEST(BodyCommands, TenMegabyteBodyKeepsEveryByte)
{
    std::string body(10 * 1024 * 1024, 'x');
    // A single different byte in the middle, so that a selection off by even one place would wrap
    // an "x" and show.
    body[5 * 1024 * 1024] = 'Y';
    const std::size_t start = 5 * 1024 * 1024;
    const auto edit = ApplyRule(body, start, 1, Tag(TagCommand::Center));
    ASSERT_TRUE(edit);
    // The tags add 8 bytes for <center> and 9 for </center>; the Y was there before.
    EXPECT_EQ(edit->text.size(), body.size() + 17);
    EXPECT_EQ(edit->text.substr(start, 18), "<center>Y</center>");
    EXPECT_EQ(edit->text.substr(0, start), body.substr(0, start));
    // The tail begins 18 bytes after start in the new text, which is the 17 bytes of tags and the
    // Y, but 1 byte after it in the old.
    EXPECT_EQ(edit->text.substr(start + 18), body.substr(start + 1));
    EXPECT_EQ(edit->caret, start + 18);

    // The whole body selected and replaced by an insert.
    const auto all = ApplyRule(body, 0, body.size(), Tag(TagCommand::Line));
    ASSERT_TRUE(all);
    // An insert drops its selection, so four bytes are all that is left of the ten megabytes.
    EXPECT_EQ(all->text, "<hr>");
}

}  // namespace
}  // namespace tess
