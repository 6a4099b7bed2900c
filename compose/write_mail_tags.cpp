// The Write Mail window: the HTML tag commands and the form builder.
#include "compose/write_mail_box_text.h"
#include "compose/write_mail_window.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "suite/suite.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <optional>

namespace tess {

// ---- Tag commands

bool WriteMailWindow::ApplyToSelection(const SelectionRule& rule)
{
    // The common path of the tag commands. The rule gets the selected text with CR LF breaks, or
    // an empty string when nothing is selected, and its answer takes the selection's place or goes
    // in at the cursor. No answer leaves the text untouched and returns false; an empty answer
    // would delete the selection. textCursor() returns a copy, so it is set back to move the
    // visible cursor.
    QTextCursor cursor = bodyBox->textCursor();
    const std::optional<std::string> replacement = rule(FromBoxText(cursor.selectedText()));
    if (!replacement) {
        return false;
    }
    cursor.insertText(ToBoxText(*replacement));
    bodyBox->setTextCursor(cursor);
    return true;
}

void WriteMailWindow::TagClick(TagCommand command)
{
    // The result is ignored: when TagReplacement() gives no answer, the text stays as it is
    // without a message.
    ApplyToSelection([command](const std::string& selection) { return TagReplacement(command, selection); });
}

void WriteMailWindow::ColourClick(ColourCommand command)
{
    const std::string colour = Field(color_txt);
    // The rule is not given the selection, so selected text is overwritten by the replacement, not
    // wrapped in it.
    if (!ApplyToSelection([&](const std::string&) { return ColourReplacement(command, colour); })) {
        Tell(kColourMissingMessage);
    }
}

void WriteMailWindow::FontColourClick()
{
    const std::string answer = suite_.platform().dialogs.Input(kFontColourPrompt, kFontColourTitle);
    // The answer is not checked here; even an empty one goes to FontColourReplacement(), which
    // decides whether the text changes.
    ApplyToSelection([&](const std::string& selection) { return FontColourReplacement(answer, selection); });
}

void WriteMailWindow::ColorGuideClick()
{
    const std::string program = AppendName(suite_.platform().appFolder, "htmlclrp");
    if (!suite_.platform().launcher.Start(program, {})) {
        Tell("Could Not Start The Color Guide " + program);
    }
}

QPushButton* WriteMailWindow::AddButtonOf(LinkCommand command) const
{
    // With no default label, a compiler that checks switches over enums can point out a command
    // added without a case. The return after the switch covers values outside the enum.
    switch (command) {
    case LinkCommand::Link:
        return addlink_btn;
    case LinkCommand::Image:
        return addimage_btn;
    case LinkCommand::Anchor:
        return addanchor_btn;
    }
    return addlink_btn;
}

// Gives the button that opens a command's row, while AddButtonOf() gives the one that applies it;
// a new command needs a case in both.
QPushButton* WriteMailWindow::CommandButtonOf(LinkCommand command) const
{
    switch (command) {
    case LinkCommand::Link:
        return link_btn;
    case LinkCommand::Image:
        return image_btn;
    case LinkCommand::Anchor:
        return anchor_btn;
    }
    return link_btn;
}

void WriteMailWindow::OpenEntryRow(LinkCommand command)
{
    // One row open at a time: whatever was open for another command gives way.
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, addlink_btn, addimage_btn, addanchor_btn,
                                                      addform_btn, radio, check, textfield, textarea, submit_btn,
                                                      reset_btn}) {
        w->hide();
    }
    url_txt->show();
    url_lbl->show();
    AddButtonOf(command)->show();
    cancel_btn->show();
    // Only the command's own button stays enabled, so another row cannot be opened until Add or
    // Cancel. For Image, image_btn stays on and the form, link and anchor buttons go off.
    for (QPushButton* b : {form_btn, link_btn, image_btn, anchor_btn}) {
        b->setEnabled(b == CommandButtonOf(command));
    }
}

void WriteMailWindow::LinkClick(LinkCommand command)
{
    OpenEntryRow(command);
}

void WriteMailWindow::LinkAddClick(LinkCommand command)
{
    // The entry is read before the box is cleared below. The row closes and the entry is dropped
    // even when LinkReplacement() gives no answer and the text is unchanged.
    const std::string entry = Field(url_txt);
    ApplyToSelection(
        [&](const std::string& selection) { return LinkReplacement(command, entry, selection); });
    url_txt->hide();
    url_lbl->hide();
    // Hiding this one Add button is enough, since OpenEntryRow() hid the others.
    AddButtonOf(command)->hide();
    url_txt->clear();
    for (QPushButton* b : {form_btn, link_btn, image_btn, anchor_btn}) {
        b->setEnabled(true);
    }
    cancel_btn->hide();
}

void WriteMailWindow::BackgroundClick(BackgroundCommand command)
{
    const BackgroundRule& rule = BackgroundRuleOf(command);
    const std::string answer = suite_.platform().dialogs.Input(rule.prompt, rule.title);
    // As with the colour commands, the selection is not passed on, so selected text is replaced.
    ApplyToSelection([&](const std::string&) { return BackgroundReplacement(command, answer); });
}

void WriteMailWindow::CancelClick()
{
    // The entry keeps its text, so it shows again when the row next opens.
    for (QWidget* w : std::initializer_list<QWidget*>{url_txt, url_lbl, action_lbl, addlink_btn, addimage_btn,
                                                      addanchor_btn, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        // The widgets of both the entry row and the form row are hidden, so one Cancel button
        // serves either.
        w->hide();
    }
    for (QPushButton* b : {link_btn, image_btn, anchor_btn, form_btn}) {
        b->setEnabled(true);
    }
}

// ---- Form builder

void WriteMailWindow::FormClick()
{
    // The form row shares url_txt with the link commands, so only the label and the Add buttons of
    // that row are hidden. While the form row is open the box holds either the form's action or
    // the name of an element, depending on the button pressed next.
    for (QWidget* w : std::initializer_list<QWidget*>{url_lbl, addlink_btn, addimage_btn, addanchor_btn}) {
        w->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, url_txt, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        w->show();
    }
    form_btn->setEnabled(true);
    for (QPushButton* b : {link_btn, image_btn, anchor_btn}) {
        b->setEnabled(false);
    }
}

// Leaves the text of url_txt alone, so each caller decides whether it is kept. form_btn needs no
// change because FormClick() left it enabled.
void WriteMailWindow::CloseFormRow()
{
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, url_txt, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        w->hide();
    }
    for (QPushButton* b : {link_btn, image_btn, anchor_btn}) {
        b->setEnabled(true);
    }
}

void WriteMailWindow::AddformClick()
{
    const std::string action = Field(url_txt);
    ApplyToSelection([&](const std::string& selection) { return FormActionReplacement(action, selection); });
    CloseFormRow();
    // The action is used up here, whereas FormElementClick() keeps its text, which shows again
    // when the row next opens.
    url_txt->clear();
}

void WriteMailWindow::FormElementClick(FormElement element)
{
    const std::string name = Field(url_txt);
    // No answer from the rule is reported as a missing name, in the words kept for that element.
    // The row closes either way, so each element or retry starts from the form button again.
    if (!ApplyToSelection(
            [&](const std::string& selection) { return FormElementReplacement(element, name, selection); })) {
        Tell(FormElementRuleOf(element).missingName);
    }
    CloseFormRow();
    if (element == FormElement::OptionButton) {
        // The click leaves the button checked although it serves as a command here, not as a
        // choice.
        radio->setChecked(false);
    }
}

}  // namespace tess
