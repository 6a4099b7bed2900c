#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// The body after a command: its text and where the caret stands (byte offsets).
struct BodyEdit {
    std::string text;
    std::size_t caret = 0;
};

// The selected bytes; start and length are clamped to the body.
std::string SelectedText(const std::string& body, std::size_t start, std::size_t length);
// Replaces the selection by replacement (at the caret when length is 0); the caret ends after it.
BodyEdit ReplaceSelection(const std::string& body, std::size_t start, std::size_t length,
                          const std::string& replacement);

// A command's rule: the text that replaces the selection, or nothing when the command inserts
// nothing (for example an empty colour field).
using SelectionRule = std::function<std::optional<std::string>(const std::string& selection)>;
std::optional<BodyEdit> ApplyRule(const std::string& body, std::size_t start, std::size_t length,
                                  const SelectionRule& rule);

// Insert: text replaces the selection. Wrap: open + selection + close.
std::string InsertRule(const std::string& text);
std::string WrapRule(const std::string& open, const std::string& selection, const std::string& close);

// ---- Tag commands of the "&HTML Tags" menu and the tag buttons
enum class TagCommand {
    Headline,
    Subhead,
    Header,
    Normal,
    Small,
    Superscript,
    Bold,
    Italics,
    Underlined,
    Preformated,
    Center,
    Paragraph,
    LineBreak,
    Line,
    BulletList,
    NumberedList,
    ListItem,
    Address,
};

struct TagRule {
    TagCommand command;
    const char* submenu;  // under "&HTML Tags"
    const char* menu;     // the menu caption
    const char* button;   // the button caption, or nullptr when there is no button
    const char* open;
    const char* close;  // nullptr: the open text is inserted, not wrapped
};

const std::vector<TagRule>& TagRules();
const TagRule& TagRuleOf(TagCommand command);
std::string TagReplacement(TagCommand command, const std::string& selection);

// ---- Colour commands: "<body bgcolor=" + colour + ">" and the like, colour exactly as typed
enum class ColourCommand { Back, Text, Link, Vlink };

struct ColourRule {
    ColourCommand command;
    const char* menu;    // under "&HTML Tags", "Color"
    const char* button;
    const char* attribute;  // "bgcolor", "text", "link", "vlink"
};

inline constexpr const char* kColourMissingMessage =
    "Please Add Color In Text Field Below Before Pressing This Button";

const std::vector<ColourRule>& ColourRules();
// Nothing when the colour field is empty.
std::optional<std::string> ColourReplacement(ColourCommand command, const std::string& colour);

// ---- Font colour ("Text Effects", "Text Color")
inline constexpr const char* kFontColourPrompt = "Font Color: Red, Yellow, Blue, White, or Black?";
inline constexpr const char* kFontColourTitle = "Choose Color";
// The lower-case colour word when the whole answer, upper-cased, is one of the five; else nothing.
std::optional<std::string> FontColourWord(const std::string& answer);
std::optional<std::string> FontColourReplacement(const std::string& answer, const std::string& selection);

// ---- Link, Image and Anchor, through the entry row
enum class LinkCommand { Link, Image, Anchor };
std::string LinkReplacement(LinkCommand command, const std::string& entry, const std::string& selection);

// ---- Background questions
enum class BackgroundCommand { Image, Sound, Avi };

struct BackgroundRule {
    BackgroundCommand command;
    const char* menu;  // under "&HTML Tags", "Links"
    const char* prompt;
    const char* title;
};

const std::vector<BackgroundRule>& BackgroundRules();
const BackgroundRule& BackgroundRuleOf(BackgroundCommand command);
// Inserted even for an empty (or cancelled) answer.
std::string BackgroundReplacement(BackgroundCommand command, const std::string& answer);

// ---- Form builder
enum class FormElement { OptionButton, Check, TextField, TextArea, SubmitButton, ResetButton };

struct FormElementRule {
    FormElement element;
    const char* menu;    // under "&HTML Tags", "Form"
    const char* sample;  // the palette sample's caption
    const char* missingName;  // message when the name is needed and empty; nullptr: no name needed
};

const std::vector<FormElementRule>& FormElementRules();
const FormElementRule& FormElementRuleOf(FormElement element);
// "<form action=" + Q + action + Q + ">" + selection + "</form>"; an empty action is not refused.
std::string FormActionReplacement(const std::string& action, const std::string& selection);
// Nothing when the element needs a name and name is empty.
std::optional<std::string> FormElementReplacement(FormElement element, const std::string& name,
                                                  const std::string& selection);

}  // namespace tess
