// The sorting window: choosing an action, storing and removing a rule, and the location copying.
#include "retrieval/sorting_rules_window.h"
#include "suite/suite.h"
#include "tests/mailstore/mail_suite.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// Works the sorting window through its handlers and compares its widgets with the settings store.
// The entry fields hold a search text, an action word and a location; an option button picks one
// of two rows, and AddClick writes the entry to section Sort1 or Sort2. LoadRules goes the other
// way, from the store to the rows, and Rules hands out what the mail check needs. Prompts are
// answered from a list prepared in suite_.dialogs, so no test waits for a user. This helper turns
// Qt strings into UTF-8 for comparison with the stored ones.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

class SortingRulesWindowTest : public ::testing::Test {
protected:
    // A missing value reads as "0", which keeps it apart from the single blank the window stores
    // for an empty location.
    std::string Stored(const char* section, const char* key) { return suite_.settings->Read(section, key, "0"); }

    // Must stay above form_, which takes a reference to it while being constructed.
    MailSuite suite_;
    SortingRulesWindow form_{suite_};
};

TEST_F(SortingRulesWindowTest, StartsEmptyWithTheActionListAndDisabledRows)
{
    EXPECT_EQ(form_.actionCombo->placeholderText(), QStringLiteral("Action To Take"));
    // No entry is selected at first, which is what lets the placeholder text show.
    EXPECT_EQ(form_.actionCombo->currentIndex(), -1);
    QStringList items;
    for (int i = 0; i < form_.actionCombo->count(); ++i)
        items << form_.actionCombo->itemText(i);
    EXPECT_EQ(items, (QStringList{"Reply", "Delete", "Open Program", "Add To List"}));
    // This hidden box supplies the action that is stored, so its starting text matters: it is what
    // Add writes when no action was chosen.
    EXPECT_EQ(form_.actionWordBox->text(), QStringLiteral("Text1"));
    EXPECT_TRUE(form_.actionWordBox->isHidden());
    EXPECT_FALSE(form_.locationBox->isEnabled());
    for (QLineEdit* f : {form_.sortsearch_txt, form_.sorttype_txt, form_.sortlocation_txt, form_.sortsearch2_txt,
                         form_.sorttype2_txt, form_.sortlocation2_txt})
        EXPECT_FALSE(f->isEnabled());
    EXPECT_EQ(form_.add_btn->text(), QStringLiteral("&Add"));
    EXPECT_EQ(form_.remove_btn->text(), QStringLiteral("&Remove"));
    EXPECT_EQ(form_.save_btn->text(), QStringLiteral("&Save"));
}

TEST_F(SortingRulesWindowTest, ActionChoices)
{
    struct Case {
        const char* item;
        std::vector<std::string> answers;
        const char* word;
        std::string location;
        std::vector<std::string> shown;  // prompts and messages, in order
    };
    const Case cases[] = {
        {"Reply", {}, "Reply", "old text", {"Enter Your Reply Message"}},
        {"Delete", {}, "Delete", "", {}},
        {"Open Program", {"/usr/bin/xmessage hi"}, "Program", "/usr/bin/xmessage hi", {"Program Path"}},
        {"Add To List", {"/home/me/list.txt"}, "List", "/home/me/list.txt", {"Path To List"}},
    };
    // One window serves all the rows, so each round first resets the dialogs and the location.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        suite_.dialogs.shown.clear();
        suite_.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        // Known text shows what each choice does to the location: Reply keeps it, Delete empties
        // it, and the other two replace it with the answer to their prompt.
        form_.locationBox->setPlainText(QStringLiteral("old text"));
        form_.ActionComboClick(QString::fromUtf8(c.item));
        EXPECT_EQ(Utf8(form_.actionWordBox->text()), c.word);
        EXPECT_EQ(Utf8(form_.locationBox->toPlainText()), c.location);
        std::vector<std::string> shown;
        for (const auto& s : suite_.dialogs.shown)
            shown.push_back(s.text);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(SortingRulesWindowTest, AddStoresTheSelectedRule)
{
    form_.AddClick();  // no row chosen: nothing
    // Even the default row must stay unwritten: with no option chosen there is no target section.
    EXPECT_EQ(Stored("Sort1", "Search"), "0");

    // A real click, so that the button's own signal enables the row; the other row has to stay
    // disabled.
    form_.search2_option->click();
    EXPECT_TRUE(form_.sortsearch2_txt->isEnabled());
    EXPECT_FALSE(form_.sortsearch_txt->isEnabled());
    form_.search_txt->setText(QStringLiteral("Invoice"));
    form_.ActionComboClick(QStringLiteral("Reply"));
    // The line break has to survive both the store and the row, since a reply may run over several
    // lines.
    form_.locationBox->setPlainText(QStringLiteral("Thanks,\nwe pay on Friday."));
    form_.AddClick();
    EXPECT_EQ(Stored("Sort2", "Search"), "Invoice");
    EXPECT_EQ(Stored("Sort2", "Action"), "Reply");
    EXPECT_EQ(Stored("Sort2", "Next"), "Thanks,\nwe pay on Friday.");
    // Read straight after Add, with no LoadRules in between, so a new rule counts at once.
    const auto rules = form_.Rules();
    EXPECT_EQ(rules[1].search, "Invoice");
    EXPECT_EQ(rules[1].action, "Reply");
    EXPECT_EQ(rules[1].location, "Thanks,\nwe pay on Friday.");

    form_.search1_option->click();
    form_.search_txt->setText(QStringLiteral("WIN"));
    // Choosing Delete empties the location, so no reply text can end up in this rule. Add then
    // stores the empty location as one blank.
    form_.ActionComboClick(QStringLiteral("Delete"));
    form_.AddClick();
    EXPECT_EQ(Stored("Sort1", "Action"), "Delete");
    EXPECT_EQ(Stored("Sort1", "Next"), " ");  // Delete has no location
}

TEST_F(SortingRulesWindowTest, AddWithoutAnActionStoresText1)
{
    form_.search1_option->click();
    form_.search_txt->setText(QStringLiteral("x"));
    form_.AddClick();
    EXPECT_EQ(Stored("Sort1", "Action"), "Text1");
    EXPECT_EQ(Stored("Sort1", "Next"), " ");
}

TEST_F(SortingRulesWindowTest, RemoveDeletesTheSectionAndEmptiesTheRow)
{
    suite_.settings->Write("Sort1", "Search", "WIN");
    suite_.settings->Write("Sort1", "Action", "Delete");
    suite_.settings->Write("Sort1", "Next", " ");
    // The window was built before these values were written, so they have to be loaded for the row
    // to have something to lose.
    form_.LoadRules();
    form_.search1_option->click();
    form_.RemoveClick();
    EXPECT_TRUE(suite_.settings->ReadSection("Sort1").empty());
    // Removing leaves the row truly empty, whereas loading a missing rule fills it with blanks.
    EXPECT_TRUE(form_.sortsearch_txt->text().isEmpty());
    EXPECT_TRUE(form_.sorttype_txt->text().isEmpty());
    EXPECT_TRUE(form_.sortlocation_txt->text().isEmpty());
    form_.RemoveClick();  // nothing stored any more: no complaint
    EXPECT_TRUE(suite_.dialogs.shown.empty());
}

TEST_F(SortingRulesWindowTest, LoadRulesMakesMissingValuesABlank)
{
    // Only the second section is written, so one load covers both the missing and the stored case.
    suite_.settings->Write("Sort2", "Search", "Order");
    suite_.settings->Write("Sort2", "Action", "List");
    suite_.settings->Write("Sort2", "Next", "/tmp/list.txt");
    form_.LoadRules();
    const auto rules = form_.Rules();
    // A blank search matches almost every message, so an unsaved rule is harmless only because its
    // action is a blank as well.
    EXPECT_EQ(rules[0].search, " ");
    EXPECT_EQ(rules[0].action, " ");
    EXPECT_EQ(rules[0].location, " ");
    EXPECT_EQ(rules[1].location, "/tmp/list.txt");
    // Every change of the second rule's location, the load's too, is copied into the entry.
    EXPECT_EQ(form_.locationBox->toPlainText(), QStringLiteral("/tmp/list.txt"));
}

TEST_F(SortingRulesWindowTest, LocationCopying)
{
    form_.sortlocation_txt->setText(QStringLiteral("first"));
    EXPECT_TRUE(form_.locationBox->toPlainText().isEmpty());  // a change of the first is not copied
    // The first row's location reaches the entry only through the double click; the second row's
    // is copied on every change and replaces what was there.
    form_.SortLocationDblClick();
    EXPECT_EQ(form_.locationBox->toPlainText(), QStringLiteral("first"));
    form_.sortlocation2_txt->setText(QStringLiteral("second"));
    EXPECT_EQ(form_.locationBox->toPlainText(), QStringLiteral("second"));
}

TEST_F(SortingRulesWindowTest, SaveLocksTheEntryAndHides)
{
    // A window that was never shown already counts as hidden, so without this the last check would
    // prove nothing.
    form_.show();
    form_.ActionComboClick(QStringLiteral("Reply"));
    EXPECT_TRUE(form_.locationBox->isEnabled());
    EXPECT_FALSE(form_.locationBox->isReadOnly());
    form_.SaveClick();
    // Read-only is separate from disabled: Reply had left the box enabled and writable, and saving
    // takes the writing away.
    EXPECT_TRUE(form_.locationBox->isReadOnly());
    EXPECT_TRUE(form_.isHidden());
}

}  // namespace
}  // namespace tess
