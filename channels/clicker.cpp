/*
 * Runs a channel keypad window on the same Channels and Chanact settings sections as
 * ChannelChanger, so a change to how those sections are laid out affects both. Load fills the
 * lists, keys and arrows build a number in the readout, and EnterBtnClick turns that number into
 * rows whose actions are run. List1, List2 and List4 correspond by row index. Hiding keeps the
 * loaded rows; Unload drops them, and the next ShowChanger loads again.
 */
#include "channels/clicker.h"

#include "channels/channel_logic.h"
#include "channels/channel_picture.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace tess {
namespace {

QString Qs(const std::string& s)
{
    return QString::fromUtf8(s);
}

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

std::vector<std::string> Rows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        rows.push_back(Utf8(list->item(i)->text()));
    }
    return rows;
}

std::string Row(const QListWidget* list, int row)
{
    if (row < 0 || row >= list->count()) {
        return {};
    }
    return Utf8(list->item(row)->text());
}

}  // namespace

clicker::clicker(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("Channel Changer"));
    setWindowIcon(QIcon(QStringLiteral(":/channels/road-sign-turn.svg")));
    setFixedSize(TwipsToPixels(3120), TwipsToPixels(6240));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    Readout = new QLabel(this);
    Readout->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(1695), TwipsToPixels(375));
    Readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label paints its palette's Window color only with auto fill on.
    Readout->setAutoFillBackground(true);
    QPalette readoutPal = Readout->palette();
    readoutPal.setColor(QPalette::Window, QColor(255, 255, 192));
    readoutPal.setColor(QPalette::WindowText, Qt::black);
    Readout->setPalette(readoutPal);
    QFont readoutFont(QStringLiteral("Times New Roman"), 14, QFont::Bold);
    Readout->setFont(readoutFont);

    enter_btn = MakeButton("&Enter", 1920, 120, 1095, 375);
    seven = MakeButton("7", 120, 615, 480, 480);
    Eight = MakeButton("8", 720, 615, 480, 480);
    Nine = MakeButton("9", 1320, 615, 480, 480);
    Four = MakeButton("4", 120, 1215, 480, 480);
    Five = MakeButton("5", 720, 1215, 480, 480);
    Six = MakeButton("6", 1320, 1215, 480, 480);
    one = MakeButton("1", 120, 1815, 480, 480);
    two = MakeButton("2", 720, 1815, 480, 480);
    three = MakeButton("3", 1320, 1815, 480, 480);
    zero = MakeButton("0", 120, 2415, 1695, 480);

    Picture1 = new ChannelPicture(QStringLiteral(":/channels/triangle-left.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Picture1->move(TwipsToPixels(1920), TwipsToPixels(600));
    Picture2 = new ChannelPicture(QStringLiteral(":/channels/triangle-right.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Picture2->move(TwipsToPixels(2520), TwipsToPixels(600));

    Command3 = MakeButton("+", 1920, 1800, 1095, 495);
    Command4 = MakeButton("-", 1920, 2400, 1095, 495);
    Command2 = MakeButton("&Clear", 120, 3000, 1695, 495);
    Command1 = MakeButton("&Close", 1920, 3000, 1095, 495);

    List1 = new QListWidget(this);
    List1->setGeometry(TwipsToPixels(120), TwipsToPixels(3600), TwipsToPixels(615), TwipsToPixels(2595));
    // Disabled to the user, yet code can still set its current row, which the connections below
    // rely on.
    List1->setEnabled(false);
    List2 = new QListWidget(this);
    List2->setGeometry(TwipsToPixels(840), TwipsToPixels(3600), TwipsToPixels(2175), TwipsToPixels(2595));
    // The action lists are working storage: placed where they cannot be seen.
    List3 = new QListWidget(this);
    List3->setGeometry(-2000, 0, 100, 100);
    List4 = new QListWidget(this);
    List4->setGeometry(-2000, 0, 100, 100);

    connect(enter_btn, &QPushButton::clicked, this, &clicker::EnterBtnClick);
    const std::pair<QPushButton*, char> digits[] = {{zero, '0'}, {one, '1'}, {two, '2'}, {three, '3'},
                                                    {Four, '4'}, {Five, '5'}, {Six, '6'}, {seven, '7'},
                                                    {Eight, '8'}, {Nine, '9'}};
    for (const auto& [button, digit] : digits) {
        const char d = digit;
        connect(button, &QPushButton::clicked, this, [this, d] { DigitClick(d); });
    }
    connect(Command2, &QPushButton::clicked, this, &clicker::ClearClick);
    connect(Picture1, &ChannelPicture::clicked, this, &clicker::ChannelDownClick);
    connect(Picture2, &ChannelPicture::clicked, this, &clicker::ChannelUpClick);
    connect(Command4, &QPushButton::clicked, this, &clicker::RemoveClick);
    connect(Command3, &QPushButton::clicked, this, &clicker::AddClick);
    connect(Command1, &QPushButton::clicked, this, &clicker::CloseClick);
    connect(List2, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { List2DblClick(List2->row(item)); });
    // The number and name lists select row for row.
    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) {
        // Stops the two lists from answering each other once their rows agree.
        if (List1->currentRow() != row) {
            List1->setCurrentRow(row);
        }
    });
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (List2->currentRow() != row) {
            List2->setCurrentRow(row);
        }
    });
}

// Takes position and size in twips, whereas ChannelPicture is given a size already converted to
// pixels. The button is a child of this window, which deletes it.
QPushButton* clicker::MakeButton(const char* caption, int left, int top, int width, int height)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    return button;
}

// A window hidden by an action is still loaded and returns as it was. The raise and activate calls
// are for one that is already open behind others.
void clicker::ShowChanger()
{
    if (!loaded_) {
        Load();
    }
    show();
    raise();
    activateWindow();
}

// Empties the lists before filling them, so loading twice does not double the rows. Actions are
// paired with numbers by position, which holds while both sections list their channels in the same
// order.
void clicker::Load()
{
    loaded_ = true;
    List1->clear();
    List2->clear();
    List3->clear();
    List4->clear();
    SettingsStore& settings = suite_.platform().settings;
    for (const auto& [key, value] : settings.ReadSection("Channels")) {
        List1->addItem(Qs(key));
        List2->addItem(Qs(value));
    }
    for (const auto& [key, value] : settings.ReadSection("Chanact")) {
        List3->addItem(Qs(key));
        List4->addItem(Qs(value));
    }
}

// Clearing loaded_ matters as much as clearing the lists: without it ShowChanger would show an
// empty window.
void clicker::Unload()
{
    hide();
    loaded_ = false;
    Readout->clear();
    List1->clear();
    List2->clear();
    List3->clear();
    List4->clear();
}

// Matches spelling, not value: 07 does not select a channel stored as 7, though EnterBtnClick
// would run it. Setting the row on List2 moves List1 through the connection made in the
// constructor.
void clicker::SetReadout(const std::string& text)
{
    Readout->setText(Qs(text));
    if (text.empty()) {
        return;
    }
    for (int row : RowsWithText(Rows(List1), text)) {
        List2->setCurrentRow(row);
    }
}

std::string clicker::ReadoutText() const
{
    return Utf8(Readout->text());
}

// Hides in both branches without unloading, so the readout is still there for the next channel up
// or down.
void clicker::RunChannelAction(const std::string& action)
{
    if (IsWebAction(action)) {
        // The main window loads it with its load indicator and status poll running.
        suite_.LoadIntoBrowser(action);
        hide();
        return;
    }
    // A program that cannot be started is ignored: channels never report.
    suite_.platform().launcher.StartCommandLine(action);
    hide();
}

// Rows are collected before the first action runs. Several can match, as keys 5 and 05 do, and
// each has its action run.
void clicker::EnterBtnClick()
{
    const auto typed = ParseChannelNumber(ReadoutText());
    if (!typed) {
        return;
    }
    for (int row : RowsWithNumber(Rows(List1), *typed)) {
        RunChannelAction(Row(List4, row));
    }
}

void clicker::DigitClick(char digit)
{
    SetReadout(ReadoutText() + digit);
}

void clicker::ClearClick()
{
    SetReadout("");
}

// Steps from the number shown, not from the selected row: 12 with -1 gives 11 even if no channel
// 11 exists, and then nothing is run. Leading zeros go, so 007 with +1 reads 8.
void clicker::Step(int delta)
{
    const std::string readout = ReadoutText();
    if (readout.empty()) {
        return;
    }
    const auto next = StepChannel(readout, delta);
    if (!next) {
        return;  // out of range: the readout stays as it is and nothing starts
    }
    SetReadout(*next);
    EnterBtnClick();
}

void clicker::ChannelDownClick()
{
    Step(-1);
}

void clicker::ChannelUpClick()
{
    Step(+1);
}

void clicker::RemoveClick()
{
    // Only a row the user can see selected is removed; a current row without a selection is not.
    const int row = List2->currentRow();
    const QListWidgetItem* item = List2->currentItem();
    if (item != nullptr && item->isSelected() && row < List1->count()) {
        // Both keys are deleted by number, not by row, so the text must be taken before its item
        // goes.
        const std::string number = Row(List1, row);
        SettingsStore& settings = suite_.platform().settings;
        settings.DeleteKey("Channels", number);
        settings.DeleteKey("Chanact", number);
        // takeItem gives up ownership, hence the delete.
        delete List1->takeItem(row);
        delete List2->takeItem(row);
    }
    // List4 still holds the removed channel's action here; unloading clears it before a row could
    // be matched wrongly.
    Unload();
}

void clicker::AddClick()
{
    // The signal goes out before the window unloads, so a directly connected slot still finds the
    // readout and lists as they were.
    Q_EMIT NewChannelFormRequested();
    Unload();
}

void clicker::CloseClick()
{
    Unload();
}

void clicker::closeEvent(QCloseEvent* event)
{
    event->accept();
    Unload();
}

// Runs the row's action without touching the readout.
void clicker::List2DblClick(int row)
{
    RunChannelAction(Row(List4, row));
}

}  // namespace tess
