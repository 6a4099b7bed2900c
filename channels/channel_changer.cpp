/*
 * Runs the channel changer window: settings rows are read into lists, a number is keyed in or a
 * name double-clicked, and the matching action goes to the browser or is started as a program. Row
 * position ties a number, its name and its action together, so the lists must be filled, cleared
 * and reordered as one. Running an action only hides the window, with its readout and rows kept;
 * closing, adding or removing unloads it, and the next ShowChanger reads the settings afresh.
 */
#include "channels/channel_changer.h"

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

// Gives an empty string for a row outside the list, such as the -1 Qt reports when no row is
// current.
std::string Row(const QListWidget* list, int row)
{
    if (row < 0 || row >= list->count()) {
        return {};
    }
    return Utf8(list->item(row)->text());
}

}  // namespace

ChannelChanger::ChannelChanger(Suite& suite, QWidget* parent)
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

    channelDownPicture = new ChannelPicture(QStringLiteral(":/channels/triangle-left.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    channelDownPicture->move(TwipsToPixels(1920), TwipsToPixels(600));
    channelUpPicture = new ChannelPicture(QStringLiteral(":/channels/triangle-right.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    channelUpPicture->move(TwipsToPixels(2520), TwipsToPixels(600));

    addButton = MakeButton("+", 1920, 1800, 1095, 495);
    removeButton = MakeButton("-", 1920, 2400, 1095, 495);
    clearButton = MakeButton("&Clear", 120, 3000, 1695, 495);
    closeButton = MakeButton("&Close", 1920, 3000, 1095, 495);

    numberList = new QListWidget(this);
    numberList->setGeometry(TwipsToPixels(120), TwipsToPixels(3600), TwipsToPixels(615), TwipsToPixels(2595));
    numberList->setEnabled(false);
    nameList = new QListWidget(this);
    nameList->setGeometry(TwipsToPixels(840), TwipsToPixels(3600), TwipsToPixels(2175), TwipsToPixels(2595));
    // The action lists are working storage: placed where they cannot be seen.
    actionKeyList = new QListWidget(this);
    actionKeyList->setGeometry(-2000, 0, 100, 100);
    actionList = new QListWidget(this);
    actionList->setGeometry(-2000, 0, 100, 100);

    connect(enter_btn, &QPushButton::clicked, this, &ChannelChanger::EnterBtnClick);
    const std::pair<QPushButton*, char> digits[] = {{zero, '0'}, {one, '1'}, {two, '2'}, {three, '3'},
                                                    {Four, '4'}, {Five, '5'}, {Six, '6'}, {seven, '7'},
                                                    {Eight, '8'}, {Nine, '9'}};
    for (const auto& [button, digit] : digits) {
        // Each lambda needs its own copy: it runs long after the loop ends, and C++17 does not let
        // a lambda capture a structured binding.
        const char d = digit;
        connect(button, &QPushButton::clicked, this, [this, d] { DigitClick(d); });
    }
    connect(clearButton, &QPushButton::clicked, this, &ChannelChanger::ClearClick);
    connect(channelDownPicture, &ChannelPicture::clicked, this, &ChannelChanger::ChannelDownClick);
    connect(channelUpPicture, &ChannelPicture::clicked, this, &ChannelChanger::ChannelUpClick);
    connect(removeButton, &QPushButton::clicked, this, &ChannelChanger::RemoveClick);
    connect(addButton, &QPushButton::clicked, this, &ChannelChanger::AddClick);
    connect(closeButton, &QPushButton::clicked, this, &ChannelChanger::CloseClick);
    connect(nameList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { NameDoubleClick(nameList->row(item)); });
    // The number and name lists select row for row.
    connect(nameList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Selecting row 3 here makes the number list report row 3 back; its handler then finds
        // both equal and the exchange stops.
        if (numberList->currentRow() != row) {
            numberList->setCurrentRow(row);
        }
    });
    connect(numberList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (nameList->currentRow() != row) {
            nameList->setCurrentRow(row);
        }
    });
}

QPushButton* ChannelChanger::MakeButton(const char* caption, int left, int top, int width, int height)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    return button;
}

// Loads only on first use or after an Unload, so a changer hidden by an action comes back with its
// readout and selection.
void ChannelChanger::ShowChanger()
{
    if (!loaded_) {
        Load();
    }
    show();
    raise();
    activateWindow();
}

// Clearing first keeps a second Load from doubling the rows. Actions are later matched to numbers
// by row alone, so both sections must list their channels in the same order.
void ChannelChanger::Load()
{
    loaded_ = true;
    numberList->clear();
    nameList->clear();
    actionKeyList->clear();
    actionList->clear();
    SettingsStore& settings = suite_.platform().settings;
    for (const auto& [key, value] : settings.ReadSection("Channels")) {
        numberList->addItem(Qs(key));
        nameList->addItem(Qs(value));
    }
    for (const auto& [key, value] : settings.ReadSection("Chanact")) {
        actionKeyList->addItem(Qs(key));
        actionList->addItem(Qs(value));
    }
}

// Resets loaded_ so that the next ShowChanger reads the settings again, which is how added or
// removed channels come into view.
void ChannelChanger::Unload()
{
    hide();
    loaded_ = false;
    Readout->clear();
    numberList->clear();
    nameList->clear();
    actionKeyList->clear();
    actionList->clear();
}

// Each row spelled exactly like the text becomes current in turn, so with several the last one
// stays. Without a match the earlier selection remains. The name list's signal moves the number
// list along.
void ChannelChanger::SetReadout(const std::string& text)
{
    Readout->setText(Qs(text));
    if (text.empty()) {
        return;
    }
    for (int row : RowsWithText(Rows(numberList), text)) {
        nameList->setCurrentRow(row);
    }
}

std::string ChannelChanger::ReadoutText() const
{
    return Utf8(Readout->text());
}

void ChannelChanger::RunChannelAction(const std::string& action)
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

// Compares by value, so a readout of 05 runs keys 5 and 05 alike, one after the other. Text that
// is no 16-bit number, such as 99999, runs nothing.
void ChannelChanger::EnterBtnClick()
{
    const auto typed = ParseChannelNumber(ReadoutText());
    if (!typed) {
        return;
    }
    for (int row : RowsWithNumber(Rows(numberList), *typed)) {
        RunChannelAction(Row(actionList, row));
    }
}

// Appends to the text: 1 then 2 reads 12, with a selection attempt after each digit. Length is not
// limited here; EnterBtnClick refuses a number that grew too large.
void ChannelChanger::DigitClick(char digit)
{
    SetReadout(ReadoutText() + digit);
}

void ChannelChanger::ClearClick()
{
    SetReadout("");
}

// From 7 with +1 the readout becomes 8 and is entered as if typed. If no channel has that number,
// the readout still moves on, so a gap can be stepped across. An empty readout gives no starting
// point.
void ChannelChanger::Step(int delta)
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

void ChannelChanger::ChannelDownClick()
{
    Step(-1);
}

void ChannelChanger::ChannelUpClick()
{
    Step(+1);
}

void ChannelChanger::RemoveClick()
{
    // Only a row the user can see selected is removed; a current row without a selection is not.
    const int row = nameList->currentRow();
    const QListWidgetItem* item = nameList->currentItem();
    if (item != nullptr && item->isSelected() && row < numberList->count()) {
        // Read the number before its item is deleted: it is the key in both sections.
        const std::string number = Row(numberList, row);
        SettingsStore& settings = suite_.platform().settings;
        settings.DeleteKey("Channels", number);
        settings.DeleteKey("Chanact", number);
        // takeItem hands the item over, so it must be deleted here. The saved row serves both
        // lists because taking the first item can move the current row of each.
        delete numberList->takeItem(row);
        delete nameList->takeItem(row);
    }
    // Runs even when nothing was removed. After a removal it also drops the action rows, which no
    // longer line up with the other lists.
    Unload();
}

void ChannelChanger::AddClick()
{
    Q_EMIT NewChannelFormRequested();
    Unload();
}

void ChannelChanger::CloseClick()
{
    Unload();
}

void ChannelChanger::closeEvent(QCloseEvent* event)
{
    event->accept();
    Unload();
}

// Goes by row and leaves the readout as it is.
void ChannelChanger::NameDoubleClick(int row)
{
    RunChannelAction(Row(actionList, row));
}

}  // namespace tess
