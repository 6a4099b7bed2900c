/*
 * Builds the HTML snippets that tag, colour, link, background and form commands put into a body
 * text, and splices them in where the selection was. The two halves meet in ApplyRule: it cuts out
 * the selected bytes, hands them to a caller-supplied rule and replaces them with what comes back,
 * or makes no edit when the rule gives nothing. The replacement functions work on plain strings
 * and never see the body or the offsets. Fixed tables hold the tags and wording of the commands.
 * Nothing here keeps state between calls.
 */
#include "compose/body_commands.h"

#include <algorithm>

namespace tess {
namespace {

// A std::string rather than a literal, so that chains such as "<a href=" + Q + entry concatenate;
// two bare literals cannot be added.
const std::string Q = "\"";

// Works on a copy and changes only the bytes a to z, whatever the locale, so the bytes of
// multi-byte UTF-8 characters pass through intact.
std::string UpperAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

std::string LowerAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

}  // namespace

// Offsets are bytes and may run past the end. With a 10-byte body, start 8 and length 5 give the
// last 2 bytes; start 12 becomes 10 and gives an empty string, where substr alone would throw.
std::string SelectedText(const std::string& body, std::size_t start, std::size_t length)
{
    start = std::min(start, body.size());
    // Must follow the clamp of start: with start beyond the end, this unsigned subtraction would
    // wrap to a huge length.
    length = std::min(length, body.size() - start);
    return body.substr(start, length);
}

// Clamps as SelectedText does, so both agree on which bytes are selected. The caret lands just
// after the inserted text: replacing 3 bytes at 2 of "abcdef" with "XY" gives "abXYf" and caret 4.
// A length of zero is a plain insertion.
BodyEdit ReplaceSelection(const std::string& body, std::size_t start, std::size_t length,
                          const std::string& replacement)
{
    start = std::min(start, body.size());
    length = std::min(length, body.size() - start);
    BodyEdit edit;
    edit.text.reserve(body.size() - length + replacement.size());
    edit.text.append(body, 0, start);
    edit.text += replacement;
    edit.text.append(body, start + length, std::string::npos);
    edit.caret = start + replacement.size();
    return edit;
}

// No value from the rule means no edit, which differs from an empty string: that one still yields
// an edit and deletes the selection.
std::optional<BodyEdit> ApplyRule(const std::string& body, std::size_t start, std::size_t length,
                                  const SelectionRule& rule)
{
    const std::optional<std::string> replacement = rule(SelectedText(body, start, length));
    if (!replacement) {
        return std::nullopt;
    }
    return ReplaceSelection(body, start, length, *replacement);
}

// Takes no selection, so whatever was selected is overwritten by the text once it is spliced in.
std::string InsertRule(const std::string& text)
{
    return text;
}

// An empty selection yields the opening and closing tags side by side, and ReplaceSelection then
// puts the caret after the closing one.
std::string WrapRule(const std::string& open, const std::string& selection, const std::string& close)
{
    return open + selection + close;
}

// ---- Tags

const std::vector<TagRule>& TagRules()
{
    // Headings 4 and 6 stand for "Normal" and "Superscript": that is what the commands insert.
    static const std::vector<TagRule> rules = {
        {TagCommand::Headline, "Text Size", "Headline", "Headline", "<h1>", "</h1>"},
        {TagCommand::Subhead, "Text Size", "Subhead", "Subhead", "<h2>", "</h2>"},
        {TagCommand::Header, "Text Size", "Header", "Header", "<h3>", "</h3>"},
        {TagCommand::Normal, "Text Size", "Normal ", "Normal", "<h4>", "</h4>"},
        {TagCommand::Small, "Text Size", "Small", "Small", "<h5>", "</h5>"},
        {TagCommand::Superscript, "Text Size", "Superscript", "Superscript", "<h6>", "</h6>"},
        {TagCommand::Bold, "Text Effects", "Bold", "Bold", "<b>", "</b>"},
        {TagCommand::Italics, "Text Effects", "Italics", "Italics", "<i>", "</i>"},
        {TagCommand::Underlined, "Text Effects", "Underlined", "Underlined", "<u>", "</u>"},
        {TagCommand::Preformated, "Text Effects", "Preformated", "Preformated", "<pre>", "</pre>"},
        {TagCommand::Center, "Text Effects", "Center", "Center", "<center>", "</center>"},
        {TagCommand::Paragraph, "Page Format", "Paragraph", "Paragraph", "<p>", nullptr},
        {TagCommand::LineBreak, "Page Format", "Line Break", "Line Break", "<br>", nullptr},
        {TagCommand::Line, "Page Format", "Line", "Line", "<hr>", nullptr},
        {TagCommand::BulletList, "Page Format", "Bullet List", "Normal List", "<ul>", "</ul>"},
        {TagCommand::NumberedList, "Page Format", "Numbered List", "Numbered List", "<ol>", "</ol>"},
        {TagCommand::ListItem, "Page Format", "List Item", "List Item", "<li>", nullptr},
        {TagCommand::Address, "Page Format", "Address", nullptr, "<address>", "</address>"},
    };
    // The table is built on the first call and lives until the program ends, so references to its
    // rows stay valid.
    return rules;
}

// Each command passed in needs a row in the table: without one, find_if returns end() and
// dereferencing it is undefined.
const TagRule& TagRuleOf(TagCommand command)
{
    const auto& rules = TagRules();
    return *std::find_if(rules.begin(), rules.end(), [command](const TagRule& r) { return r.command == command; });
}

std::string TagReplacement(TagCommand command, const std::string& selection)
{
    const TagRule& rule = TagRuleOf(command);
    // A null closing tag marks a tag that stands alone. Bold on "hi" gives "<b>hi</b>", while Line
    // on "hi" gives just "<hr>" and the selected word is replaced.
    if (!rule.close) {
        return InsertRule(rule.open);
    }
    return WrapRule(rule.open, selection, rule.close);
}

// ---- Colours

const std::vector<ColourRule>& ColourRules()
{
    static const std::vector<ColourRule> rules = {
        {ColourCommand::Back, "Back", "Back Color", "bgcolor"},
        {ColourCommand::Text, "Text", "Text Color", "text"},
        {ColourCommand::Link, "Link", "Link Color", "link"},
        {ColourCommand::Vlink, "Vlink", "Vlink Color", "vlink"},
    };
    return rules;
}

// An empty colour gives no value, so a rule passing this result on leaves the body untouched. Back
// with "#ff0000" gives "<body bgcolor=#ff0000>".
std::optional<std::string> ColourReplacement(ColourCommand command, const std::string& colour)
{
    if (colour.empty()) {
        return std::nullopt;
    }
    const auto& rules = ColourRules();
    const auto rule =
        std::find_if(rules.begin(), rules.end(), [command](const ColourRule& r) { return r.command == command; });
    return InsertRule(std::string("<body ") + rule->attribute + "=" + colour + ">");
}

// Accepts the five listed words in any letter case and returns them in lower case: "Red" is
// compared as "RED" and comes back as "red". The match is exact, so " red" or "green" gives no
// value.
std::optional<std::string> FontColourWord(const std::string& answer)
{
    static const char* const words[] = {"RED", "YELLOW", "BLUE", "WHITE", "BLACK"};
    const std::string upper = UpperAscii(answer);
    for (const char* word : words) {
        if (upper == word) {
            return LowerAscii(upper);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FontColourReplacement(const std::string& answer, const std::string& selection)
{
    const std::optional<std::string> word = FontColourWord(answer);
    if (!word) {
        return std::nullopt;
    }
    return WrapRule("<font color=" + Q + *word + Q + ">", selection, "</font>");
}

// ---- Links

std::string LinkReplacement(LinkCommand command, const std::string& entry, const std::string& selection)
{
    // Link and Anchor keep the selection as the element's content; Image has no content and takes
    // the selection's place.
    switch (command) {
    case LinkCommand::Link:
        return WrapRule("<a href=" + Q + entry + Q + ">", selection, "</a>");
    case LinkCommand::Image:
        return InsertRule("<img src=" + Q + entry + Q + ">");
    case LinkCommand::Anchor:
        return WrapRule("<a name=" + Q + entry + Q + ">", selection, "</a>");
    }
    // Reached only by a value outside the cases above. The empty result would delete the selection
    // if spliced in.
    return {};
}

const std::vector<BackgroundRule>& BackgroundRules()
{
    static const std::vector<BackgroundRule> rules = {
        {BackgroundCommand::Image, "Background Image", "URL to image", "Background Image"},
        {BackgroundCommand::Sound, "Background Sound", "URL to sound file", "Background Sound"},
        {BackgroundCommand::Avi, "Background AVI", "URL to avi file", "Background Video"},
    };
    return rules;
}

const BackgroundRule& BackgroundRuleOf(BackgroundCommand command)
{
    const auto& rules = BackgroundRules();
    return *std::find_if(rules.begin(), rules.end(),
                         [command](const BackgroundRule& r) { return r.command == command; });
}

// All three forms replace the selection. An empty answer is not refused here, unlike an empty
// colour in ColourReplacement.
std::string BackgroundReplacement(BackgroundCommand command, const std::string& answer)
{
    switch (command) {
    case BackgroundCommand::Image:
        return InsertRule("<body background=" + Q + answer + Q + ">");
    case BackgroundCommand::Sound:
        // No quotes here, unlike its neighbours.
        return InsertRule("<BGSOUND SRC=" + answer + ">");
    case BackgroundCommand::Avi:
        return InsertRule("<IMG DYNSRC=" + Q + answer + Q + ">");
    }
    return {};
}

// ---- Form builder

const std::vector<FormElementRule>& FormElementRules()
{
    // The last column does double duty: it is the wording for a missing name, and null there means
    // that the element needs no name.
    static const std::vector<FormElementRule> rules = {
        {FormElement::OptionButton, "Option Button", "Option1",
         "Please Add Radio Button Option Name In Text Field Above Before Pressing This Button"},
        {FormElement::Check, "Check", "Check1",
         "Please Add Check Option Name In Text Field Above Before Pressing This Button"},
        {FormElement::TextField, "Text Field", "text",
         "Please Add Text Field Name In Text Field Above Before Pressing This Button"},
        {FormElement::TextArea, "Text Area", "text\narea",
         "Please Add Text Field Name In Text Field Above Before Pressing This Button"},
        {FormElement::SubmitButton, "Submit Button", "Submit", nullptr},
        {FormElement::ResetButton, "Reset Button", "Reset", nullptr},
    };
    return rules;
}

// As with TagRuleOf, an element without a row must not be passed.
const FormElementRule& FormElementRuleOf(FormElement element)
{
    const auto& rules = FormElementRules();
    return *std::find_if(rules.begin(), rules.end(),
                         [element](const FormElementRule& r) { return r.element == element; });
}

std::string FormActionReplacement(const std::string& action, const std::string& selection)
{
    return WrapRule("<form action=" + Q + action + Q + ">", selection, "</form>");
}

// Check with name "News" and selection "x" gives x<input type="checkbox" Name="News">News<br>: the
// selection stays in front, and the name serves as both attribute and visible label.
std::optional<std::string> FormElementReplacement(FormElement element, const std::string& name,
                                                  const std::string& selection)
{
    if (FormElementRuleOf(element).missingName && name.empty()) {
        return std::nullopt;
    }
    // The blanks (and their absence) are part of what the receiving pages have always got.
    switch (element) {
    case FormElement::OptionButton:
        return selection + "<input type=" + Q + "radio" + Q + " Name=" + Q + name + Q + ">" + name + "<br>";
    case FormElement::Check:
        return selection + "<input type=" + Q + "checkbox" + Q + " Name=" + Q + name + Q + ">" + name + "<br>";
    case FormElement::TextField:
        return name + "<br>" + "<input type=" + Q + "text" + Q + " Name=" + Q + name + Q + "size=30>" + "<p>";
    case FormElement::TextArea:
        // The selection becomes the initial content of the area, followed by one blank.
        return "Comments:<br>" + std::string("<textarea name= ") + Q + name + Q + " rows=6 cols=40>" + selection +
               " </textarea>" + "<p>";
    // Both buttons carry fixed captions and ignore the name, which is why an empty one passes the
    // check at the top.
    case FormElement::SubmitButton:
        return selection + "<input type=" + Q + "submit" + Q + "value=" + Q + "Submit" + Q + ">";
    case FormElement::ResetButton:
        return selection + "<input type=" + Q + "reset" + Q + "value=" + Q + "Reset" + Q + ">";
    }
    return std::nullopt;
}

}  // namespace tess
