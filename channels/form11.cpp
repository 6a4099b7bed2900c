/*
 * Runs the form that registers a channel from a name, an action and a number, typed in or filled
 * from an offer page. Both lookup buttons start the same fetch of the channel directory, and the
 * hidden Option1 remembers whether to add or to locate until Webster1PageLoaded reads it. Adding
 * stores the channel once the directory confirms number and name; locating shows the lines that
 * match the name. Offers take a separate path: ChannelOfferPageLoaded passes an address to
 * Webster2, whose page is parsed into the boxes.
 */
#include "channels/form11.h"

#include "channels/channel_addresses.h"
#include "channels/channel_logic.h"
#include "components/component_factory.h"
#include "components/webster.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <cstdio>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Asks for the size first so that one read from 0 covers the document. The callers read before
// they dismiss the page.
std::string WholeDocument(Webster& control, const std::string& address)
{
    return control.DocumentText(address, 0, control.DocumentSize(address));
}

// Writes text and a line end to a work file and reads it back as lines. A work file that cannot
// be written or read does not stop the work: the text is then split as it is.
std::vector<std::string> ThroughWorkFile(const std::string& path, const std::string& text)
{
    std::vector<std::string> lines;
    // Both fallbacks below split these same bytes, so the lines do not depend on whether the file
    // worked.
    const std::string bytes = OfferTextWithCrLf(text) + "\r\n";
    if (WriteFileAtomic(path, bytes)) {
        if (auto back = ReadFileBytes(path)) {
            lines = SplitLines(*back);
        } else {
            lines = SplitLines(bytes);
        }
    } else {
        lines = SplitLines(bytes);
    }
    // Also tried after a failed write; the result is ignored because there may be no file.
    std::remove(path.c_str());
    return lines;
}

// Takes its position in twips. The parent owns the label, so callers may drop the returned
// pointer.
QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width, int height)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    QFont font(QStringLiteral("Times New Roman"), 12, QFont::Bold);
    label->setFont(font);
    return label;
}

const char* const kPopupText = "Accessing Universal Channel Locator \r\n                          Database\r\n";

}  // namespace

form11::form11(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("New Channel Form"));
    setFixedSize(TwipsToPixels(6525), TwipsToPixels(2100));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    // The labels inherit this palette, which makes their text white on the blue window.
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    MakeLabel(this, "New Channel Name:", 120, 120, 2295, 375);
    MakeLabel(this, "Channel Program File:", 120, 600, 2295, 300);
    MakeLabel(this, "(Or URL)", 120, 870, 2295, 300);
    MakeLabel(this, "Channel #:", 120, 1320, 2295, 375);

    Text1 = new QLineEdit(this);
    Text1->setGeometry(TwipsToPixels(2520), TwipsToPixels(120), TwipsToPixels(3855), TwipsToPixels(375));
    Text2 = new QLineEdit(this);
    Text2->setGeometry(TwipsToPixels(2520), TwipsToPixels(600), TwipsToPixels(3375), TwipsToPixels(375));
    Command1 = new QPushButton(this);
    Command1->setGeometry(TwipsToPixels(6000), TwipsToPixels(600), TwipsToPixels(375), TwipsToPixels(375));
    Command1->setToolTip(QStringLiteral("Browse"));
    Text3 = new QLineEdit(this);
    Text3->setGeometry(TwipsToPixels(2520), TwipsToPixels(1320), TwipsToPixels(855), TwipsToPixels(375));

    Command2 = new QPushButton(QStringLiteral("&Add Channel"), this);
    Command2->setGeometry(TwipsToPixels(3480), TwipsToPixels(1080), TwipsToPixels(1455), TwipsToPixels(375));
    Command4 = new QPushButton(QStringLiteral("&Locate Channel #"), this);
    Command4->setGeometry(TwipsToPixels(3480), TwipsToPixels(1560), TwipsToPixels(1455), TwipsToPixels(375));
    Command3 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command3->setGeometry(TwipsToPixels(5040), TwipsToPixels(1080), TwipsToPixels(1335), TwipsToPixels(375));

    // Covers the controls during a lookup: 6255 by 1815 twips placed at 120, 120 in a window of
    // 6525 by 2100 leaves a border of 150 at the right and 165 at the bottom.
    popup = new QTextEdit(this);
    popup->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(6255), TwipsToPixels(1815));
    popup->setEnabled(false);
    popup->setFont(QFont(QStringLiteral("Times New Roman"), 18, QFont::Bold));
    popup->setPlainText(QString::fromUtf8(kPopupText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    popup->hide();

    // Serves as a flag and is never shown. It can be unchecked from code because it is the only
    // radio button on the form; with an auto-exclusive sibling, Qt would ignore setChecked(false)
    // on the checked one.
    Option1 = new QRadioButton(this);
    Option1->hide();

    Webster1 = suite_.components().CreateFetcher(this);
    // Placed far outside the form, so that FetchDirectory can show the widget without it being
    // seen.
    Webster1->Widget()->setGeometry(-4000, -4000, 100, 20);
    Webster1->Widget()->hide();

    connect(Command1, &QPushButton::clicked, this, &form11::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &form11::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &form11::Command3Click);
    connect(Command4, &QPushButton::clicked, this, &form11::Command4Click);
    connect(Webster1.get(), &Webster::PageLoaded, this, &form11::Webster1PageLoaded);

    Webster2 = suite_.components().CreateFetcher(this);
    Webster2->Widget()->setGeometry(-4000, -4000, 100, 20);
    Webster2->Widget()->hide();
    connect(Webster2.get(), &Webster::PageLoaded, this, &form11::Webster2PageLoaded);
}

form11::~form11()
{
    // The override cursor belongs to the whole application and would outlive a form destroyed
    // during a lookup. The popup still exists here, since QWidget deletes its children later.
    SetBusy(false);
}

// Qt stacks override cursors, so each one set needs exactly one restore. The comparison with busy_
// drops repeated calls: SetBusy(false) called twice restores the cursor once.
void form11::SetBusy(bool busy)
{
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        popup->show();
        popup->raise();
    } else {
        QApplication::restoreOverrideCursor();
        popup->hide();
    }
}

// The result is taken up in Webster1PageLoaded. ForgetDirectory builds the same address to dismiss
// the page, so the two must change together.
void form11::FetchDirectory()
{
    Webster1->Widget()->show();
    Webster1->SetPageAddress(ChannelSiteBase(suite_.platform().appFolder) + "channels.txt");
}

// The chosen file replaces whatever Text2 held; an empty name skips the quoting and leaves the box
// empty.
void form11::Command1Click()
{
    dlog1FileName.clear();
    dlog1FileName = suite_.platform().dialogs.OpenFile("", HomeFolder());
    // The action is a command line: a path with blanks is quoted so that it stays one word.
    Text2->setText(QString::fromUtf8(dlog1FileName.empty() ? dlog1FileName : QuoteCommandWord(dlog1FileName)));
}

void form11::Command2Click()
{
    if (Text3->text().isEmpty()) {
        suite_.platform().dialogs.Message("Please Add Channel Number");
        return;
    }
    if (!ParseChannelNumber(Utf8(Text3->text()))) {
        suite_.platform().dialogs.Message(kChannelNumberRange);
        return;
    }
    // Must be set before the page arrives, since Webster1PageLoaded chooses its branch by it.
    Option1->setChecked(true);
    SetBusy(true);
    FetchDirectory();
}

// Needs no number, because the locate branch searches by the name in Text1 alone.
void form11::Command4Click()
{
    SetBusy(true);
    FetchDirectory();
}

// The boxes are emptied because the same form can be shown again for an offer, and TakeOffer would
// leave old text in any box the offer does not name.
void form11::Command3Click()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    dlog1FileName.clear();
    SetBusy(false);
    hide();
}

void form11::ForgetDirectory()
{
    Webster1->DismissPage(ChannelSiteBase(suite_.platform().appFolder) + "channels.txt");
    Webster1->Widget()->hide();
}

void form11::Webster1PageLoaded(const std::string& address)
{
    // Copied out before the branches run, because they dismiss the page.
    const std::string directory = WholeDocument(*Webster1, address);
    // Ends the wait first, so that the messages of either branch do not appear with the wait
    // cursor and the popup still up.
    SetBusy(false);
    if (Option1->isChecked()) {
        AddModeArrived(directory);
    } else {
        LocateModeArrived(directory);
    }
}

// Each way out dismisses the directory page. A refusal clears only the number, so the name and the
// action stay for another try.
void form11::AddModeArrived(const std::string& directory)
{
    // Reset before the early returns, so that a refused add does not turn the next locate into an
    // add.
    Option1->setChecked(false);
    const std::string name = Utf8(Text1->text());
    const std::string number = Utf8(Text3->text());
    Dialogs& dialogs = suite_.platform().dialogs;
    if (!DirectoryLists(directory, number, name)) {
        dialogs.Message("Channel Not Found. Please Verify Channel Name and Number.");
        Text3->clear();
        ForgetDirectory();
        return;
    }
    const auto key = ParseChannelNumber(number);
    if (!key) {
        // A number the directory matched through its wildcards is still no channel number.
        dialogs.Message(kChannelNumberRange);
        Text3->clear();
        ForgetDirectory();
        return;
    }
    SettingsStore& settings = suite_.platform().settings;
    // The key is the parsed number written out again, not the typed text, so name and action are
    // stored under one spelling of it.
    settings.Write("Channels", std::to_string(*key), name);
    settings.Write("Chanact", std::to_string(*key), Utf8(Text2->text()));
    Text1->clear();
    Text2->clear();
    Text3->clear();
    dlog1FileName.clear();
    ForgetDirectory();
    hide();
}

// Directory and name are both put in upper case, which makes the search ignore case; the lines
// shown come from the upper-case copy.
void form11::LocateModeArrived(const std::string& directory)
{
    const std::string upperDirectory = UpperCase(directory);
    const std::string upperName = UpperCase(Utf8(Text1->text()));
    if (upperName.empty()) {
        return;
    }
    const std::string workFile = AppendName(suite_.platform().appFolder, "channels.ucl");
    const auto found = LinesNaming(ThroughWorkFile(workFile, upperDirectory), upperName);
    Dialogs& dialogs = suite_.platform().dialogs;
    for (const std::string& line : found) {
        dialogs.Message(line);
    }
    if (found.empty()) {
        dialogs.Message("Channel Name Not Found");
    }
    ForgetDirectory();
}

// The number goes in as text, without a range check; Command2Click checks it when the channel is
// added.
void form11::TakeOffer(const std::vector<std::string>& lines)
{
    const ChannelOffer offer = ParseChannelOffer(lines);
    if (offer.name) {
        Text1->setText(QString::fromUtf8(*offer.name));
    }
    if (offer.action) {
        Text2->setText(QString::fromUtf8(*offer.action));
    }
    if (offer.number) {
        Text3->setText(QString::fromUtf8(*offer.number));
    }
}

// Has its own fetcher, so an offer does not replace a directory page that Webster1 is loading.
void form11::FetchOffer(const std::string& address)
{
    Webster2->SetPageAddress(address);
}

void form11::Webster2PageLoaded(const std::string& address)
{
    const std::string workFile = AppendName(suite_.platform().appFolder, "chandata.txt");
    std::remove(workFile.c_str());
    // The document is read while the arguments are evaluated, and so before DismissPage below.
    TakeOffer(ThroughWorkFile(workFile, WholeDocument(*Webster2, address)));
    Webster2->DismissPage(address);
    // Tests the box and not the offer: a name already typed in counts even if the page gave none.
    if (!Text1->text().isEmpty()) {
        show();
        raise();
    }
}

// form is called only for an offer address, so an ordinary page does not bring the form into
// being. This only starts the fetch; the boxes are filled in Webster2PageLoaded.
void ChannelOfferPageLoaded(const std::string& address, const std::string& workFolder,
                            const std::function<form11&()>& form)
{
    std::remove(AppendName(workFolder, "chandata.txt").c_str());
    if (IsOfferAddress(address)) {
        form().FetchOffer(address);
    }
}

}  // namespace tess
