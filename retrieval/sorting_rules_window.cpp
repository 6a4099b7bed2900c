/*
 * Builds the rule editor and moves rules between its entry fields, its two rule rows and the
 * settings store. A rule is put together from the search field, the hidden action word and the
 * location box; AddClick copies these three into the row whose option button is on and stores them
 * under that row's section. LoadRules goes the other way, from the store to the rows, and Rules
 * reads the rows as they stand on screen. Choosing an option button must therefore come before
 * adding or removing.
 */
#include "retrieval/sorting_rules_window.h"

#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tess {

namespace {

// Strings leave the window as UTF-8, matching the fromUtf8 calls that bring stored values back in.
std::string Text(const QLineEdit* field)
{
    return field->text().toUtf8().toStdString();
}

// The window background is dark blue, so the default text colour would be hard to read. Only the
// text role of the label's own palette is changed. The parent owns the label.
QLabel* WhiteLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

}  // namespace

SortingRulesWindow::SortingRulesWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("Email Sorting"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    setPalette(pal);

    auto* main = new QVBoxLayout(this);
    QLabel* heading = WhiteLabel("Email Sorting", this);
    QFont font = heading->font();
    font.setPointSize(18);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    main->addWidget(heading);

    auto* entry = new QHBoxLayout;
    entry->addWidget(WhiteLabel("Search For:", this));
    search_txt = new QLineEdit(this);
    entry->addWidget(search_txt, 1);
    actionCombo = new QComboBox(this);
    actionCombo->setPlaceholderText(QStringLiteral("Action To Take"));
    actionCombo->addItems({QStringLiteral("Reply"), QStringLiteral("Delete"), QStringLiteral("Open Program"),
                      QStringLiteral("Add To List")});
    // With index -1 no item is chosen, which is what lets the placeholder text show.
    actionCombo->setCurrentIndex(-1);
    entry->addWidget(actionCombo);
    main->addLayout(entry);

    // Not added to a layout and hidden: it only holds the action word until AddClick reads it. The
    // word can differ from the item shown, as "Open Program" is kept as "Program".
    actionWordBox = new QLineEdit(QStringLiteral("Text1"), this);
    actionWordBox->hide();
    locationBox = new QPlainTextEdit(this);
    locationBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    locationBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    locationBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Stays locked until the Reply action is chosen, the one case where the user types straight
    // into it.
    locationBox->setEnabled(false);
    main->addWidget(locationBox, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(WhiteLabel("Search", this), 0, 1);
    grid->addWidget(WhiteLabel("Action", this), 0, 2);
    grid->addWidget(WhiteLabel("Location", this), 0, 3);
    search1_option = new QRadioButton(this);
    search2_option = new QRadioButton(this);
    // The group makes the two buttons exclusive, so at most one row is selected.
    auto* options = new QButtonGroup(this);
    options->addButton(search1_option);
    options->addButton(search2_option);
    sortsearch_txt = new QLineEdit(this);
    sorttype_txt = new QLineEdit(this);
    sortlocation_txt = new QLineEdit(this);
    sortsearch2_txt = new QLineEdit(this);
    sorttype2_txt = new QLineEdit(this);
    sortlocation2_txt = new QLineEdit(this);
    // Ties each row's fields to its section in the settings store. LoadRules, Rules, AddClick and
    // RemoveClick all work through this table, so it must be filled before they run.
    rows_[0] = Row{sortsearch_txt, sorttype_txt, sortlocation_txt, "Sort1"};
    rows_[1] = Row{sortsearch2_txt, sorttype2_txt, sortlocation2_txt, "Sort2"};
    QRadioButton* heads[2] = {search1_option, search2_option};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(heads[i], i + 1, 0);
        grid->addWidget(rows_[i].search, i + 1, 1);
        grid->addWidget(rows_[i].type, i + 1, 2);
        grid->addWidget(rows_[i].location, i + 1, 3);
        for (QLineEdit* field : {rows_[i].search, rows_[i].type, rows_[i].location})
            field->setEnabled(false);
    }
    main->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    add_btn = new QPushButton(QStringLiteral("&Add"), this);
    remove_btn = new QPushButton(QStringLiteral("&Remove"), this);
    save_btn = new QPushButton(QStringLiteral("&Save"), this);
    for (QPushButton* b : {add_btn, remove_btn, save_btn})
        buttons->addWidget(b);
    main->addLayout(buttons);
    setFixedSize(TwipsToPixels(7200), TwipsToPixels(5400));

    // This signal comes only from a choice by the user, and also when the same item is chosen
    // again, so the path prompt can be repeated.
    connect(actionCombo, &QComboBox::textActivated, this, &SortingRulesWindow::ActionComboClick);
    connect(search1_option, &QRadioButton::clicked, this, &SortingRulesWindow::Search1OptionClick);
    connect(search2_option, &QRadioButton::clicked, this, &SortingRulesWindow::Search2OptionClick);
    connect(add_btn, &QPushButton::clicked, this, &SortingRulesWindow::AddClick);
    connect(remove_btn, &QPushButton::clicked, this, &SortingRulesWindow::RemoveClick);
    connect(save_btn, &QPushButton::clicked, this, &SortingRulesWindow::SaveClick);
    // Unlike clicked, textChanged also fires when code sets the text. Loading, adding or removing
    // the second rule can therefore rewrite the location box too.
    connect(sortlocation2_txt, &QLineEdit::textChanged, this, &SortingRulesWindow::SortLocation2Change);
    // QLineEdit has no double-click signal, so the event is caught in eventFilter.
    sortlocation_txt->installEventFilter(this);
}

SortingRulesWindow::~SortingRulesWindow() = default;

void SortingRulesWindow::LoadRules()
{
    SettingsStore& settings = suite_.platform().settings;
    for (const Row& row : rows_) {
        const auto load = [&](QLineEdit* field, const char* key) {
            // "0" is the default that marks a missing value, so a value stored as "0" also shows
            // as a blank.
            std::string value = settings.Read(row.section, key, "0");
            field->setText(QString::fromUtf8(value == "0" ? " " : value));
        };
        load(row.search, "Search");
        load(row.type, "Action");
        load(row.location, "Next");
    }
}

std::array<SortRuleFields, 2> SortingRulesWindow::Rules() const
{
    std::array<SortRuleFields, 2> rules;
    // The values are assigned by position: search, action, location. Index 0 is the first row.
    for (int i = 0; i < 2; ++i)
        rules[static_cast<std::size_t>(i)] = {Text(rows_[i].search), Text(rows_[i].type), Text(rows_[i].location)};
    return rules;
}

// Sets the action word and prepares the location box to suit it. Reply opens the box for typing,
// Delete empties it, and the other two fill it from a prompt. Nothing reaches a row or the store
// until AddClick.
void SortingRulesWindow::ActionComboClick(const QString& item)
{
    Dialogs& dialogs = suite_.platform().dialogs;
    if (item == QStringLiteral("Reply")) {
        actionWordBox->setText(QStringLiteral("Reply"));
        dialogs.Message("Enter Your Reply Message");
        locationBox->setEnabled(true);
        locationBox->setReadOnly(false);
        locationBox->setFocus();
    } else if (item == QStringLiteral("Delete")) {
        actionWordBox->setText(QStringLiteral("Delete"));
        locationBox->clear();
    } else if (item == QStringLiteral("Open Program")) {
        actionWordBox->setText(QStringLiteral("Program"));
        locationBox->setPlainText(QString::fromUtf8(dialogs.Input("Program Path")));
    } else if (item == QStringLiteral("Add To List")) {
        actionWordBox->setText(QStringLiteral("List"));
        locationBox->setPlainText(QString::fromUtf8(dialogs.Input("Path To List")));
    }
}

// Checks the button itself, so a direct call has the same effect as a click; setChecked does not
// emit clicked, so the handler is not entered again. The other row's fields keep their state.
void SortingRulesWindow::Search1OptionClick()
{
    search1_option->setChecked(true);
    for (QLineEdit* field : {sortsearch_txt, sorttype_txt, sortlocation_txt})
        field->setEnabled(true);
}

void SortingRulesWindow::Search2OptionClick()
{
    search2_option->setChecked(true);
    for (QLineEdit* field : {sortsearch2_txt, sorttype2_txt, sortlocation2_txt})
        field->setEnabled(true);
}

// The pointer leads into rows_ and is valid as long as the window exists.
const SortingRulesWindow::Row* SortingRulesWindow::Selected() const
{
    if (search1_option->isChecked())
        return &rows_[0];
    if (search2_option->isChecked())
        return &rows_[1];
    return nullptr;
}

void SortingRulesWindow::AddClick()
{
    const Row* row = Selected();
    if (!row)
        return;
    SettingsStore& settings = suite_.platform().settings;
    const std::string search = Text(search_txt);
    const std::string action = Text(actionWordBox);
    // Read before the row is changed: setting the second row's location fires SortLocation2Change,
    // which overwrites this box.
    const std::string location = locationBox->toPlainText().toUtf8().toStdString();
    row->search->setText(search_txt->text());
    settings.Write(row->section, "Search", search);
    row->type->setText(actionWordBox->text());
    settings.Write(row->section, "Action", action);
    row->location->setText(QString::fromUtf8(location));
    // Delete needs no location, so a single blank is stored for it, the same filler LoadRules uses
    // for a missing value.
    const bool hasLocation = action == "Reply" || action == "Program" || action == "List";
    settings.Write(row->section, "Next", hasLocation ? location : std::string(" "));
}

void SortingRulesWindow::RemoveClick()
{
    const Row* row = Selected();
    if (!row)
        return;
    // A row with an empty search field leaves the store alone, so a second click on a row just
    // cleared deletes nothing more.
    if (!Text(row->search).empty())
        suite_.platform().settings.DeleteSection(row->section);
    row->search->clear();
    row->type->clear();
    row->location->clear();
}

// Writes nothing to the store, as AddClick has done that already. It locks the location box again
// and hides the window, whose fields keep their contents.
void SortingRulesWindow::SaveClick()
{
    locationBox->setReadOnly(true);
    locationBox->setEnabled(false);
    hide();
}

// Brings the first rule's location back into the larger box, where a long text is easier to read.
// The second row does the same on each text change.
void SortingRulesWindow::SortLocationDblClick()
{
    locationBox->setPlainText(sortlocation_txt->text());
}

void SortingRulesWindow::SortLocation2Change()
{
    locationBox->setPlainText(sortlocation2_txt->text());
}

bool SortingRulesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sortlocation_txt && event->type() == QEvent::MouseButtonDblClick) {
        SortLocationDblClick();
        // Returning true ends the event here, so the field does not also select the word under the
        // mouse. Other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tess
