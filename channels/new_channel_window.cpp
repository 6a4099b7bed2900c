/*
 * Lets the user register a channel after checking it against a directory fetched from the channel
 * site. AddChannelClick and LocateClick share one fetch, and addModeOption tells
 * DirectoryPageLoaded which of the two asked for it. An add ends in two settings written under the
 * channel number, a locate in messages with the matching lines. A second fetcher serves offer
 * pages, which ChannelOfferPageLoaded recognises by address and OfferPageLoaded turns into box
 * contents. The pages are read out before they are dismissed, and the busy state is ended before
 * any result is shown.
 */
#include "channels/new_channel_window.h"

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

// Names, numbers and actions leave the Qt boxes as UTF-8, matching the fromUtf8 calls that fill
// them.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// The length comes from the control itself, so the read that starts at 0 takes in the whole
// document. Call it before DismissPage for the same address.
std::string WholeDocument(Webster& control, const std::string& address)
{
    return control.DocumentText(address, 0, control.DocumentSize(address));
}

// Writes text and a line end to a work file and reads it back as lines. A work file that cannot
// be written or read does not stop the work: the text is then split as it is.
std::vector<std::string> ThroughWorkFile(const std::string& path, const std::string& text)
{
    std::vector<std::string> lines;
    // Kept in a variable because it is both the file's content and what gets split when the file
    // cannot be written or read back.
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
    // Done after the lines are in memory, so the work file is not left behind for the next call.
    std::remove(path.c_str());
    return lines;
}

// Coordinates and sizes are twips, converted here. Qt deletes the label together with its parent,
// which is why the constructor ignores the result.
QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width, int height)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    QFont font(QStringLiteral("Times New Roman"), 12, QFont::Bold);
    label->setFont(font);
    return label;
}

// Holds CR LF line ends, which the constructor changes to plain line feeds before the text goes
// into the popup.
const char* const kPopupText = "Accessing Universal Channel Locator \r\n                          Database\r\n";

}  // namespace

NewChannelWindow::NewChannelWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("New Channel Form"));
    setFixedSize(TwipsToPixels(6525), TwipsToPixels(2100));
    setAutoFillBackground(true);
    // Starts from the present palette, so only the two roles set below change. The labels pick up
    // the white text by inheritance.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    MakeLabel(this, "New Channel Name:", 120, 120, 2295, 375);
    MakeLabel(this, "Channel Program File:", 120, 600, 2295, 300);
    MakeLabel(this, "(Or URL)", 120, 870, 2295, 300);
    MakeLabel(this, "Channel #:", 120, 1320, 2295, 375);

    nameBox = new QLineEdit(this);
    nameBox->setGeometry(TwipsToPixels(2520), TwipsToPixels(120), TwipsToPixels(3855), TwipsToPixels(375));
    actionBox = new QLineEdit(this);
    actionBox->setGeometry(TwipsToPixels(2520), TwipsToPixels(600), TwipsToPixels(3375), TwipsToPixels(375));
    browseButton = new QPushButton(this);
    browseButton->setGeometry(TwipsToPixels(6000), TwipsToPixels(600), TwipsToPixels(375), TwipsToPixels(375));
    browseButton->setToolTip(QStringLiteral("Browse"));
    numberBox = new QLineEdit(this);
    numberBox->setGeometry(TwipsToPixels(2520), TwipsToPixels(1320), TwipsToPixels(855), TwipsToPixels(375));

    addChannelButton = new QPushButton(QStringLiteral("&Add Channel"), this);
    addChannelButton->setGeometry(TwipsToPixels(3480), TwipsToPixels(1080), TwipsToPixels(1455), TwipsToPixels(375));
    locateButton = new QPushButton(QStringLiteral("&Locate Channel #"), this);
    locateButton->setGeometry(TwipsToPixels(3480), TwipsToPixels(1560), TwipsToPixels(1455), TwipsToPixels(375));
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setGeometry(TwipsToPixels(5040), TwipsToPixels(1080), TwipsToPixels(1335), TwipsToPixels(375));

    // Made to lie over the boxes and buttons: it starts at 120 twips and ends at 120 + 6255 = 6375
    // across and 120 + 1815 = 1935 down, inside the 6525 by 2100 window. It is disabled so that
    // its text cannot be edited.
    popup = new QTextEdit(this);
    popup->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(6255), TwipsToPixels(1815));
    popup->setEnabled(false);
    popup->setFont(QFont(QStringLiteral("Times New Roman"), 18, QFont::Bold));
    popup->setPlainText(QString::fromUtf8(kPopupText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    popup->hide();

    // A hidden button used as a flag. Keep it the only radio button directly on this window: Qt
    // refuses to uncheck the checked member of an auto-exclusive group, and AddModeArrived relies
    // on unchecking it.
    addModeOption = new QRadioButton(this);
    addModeOption->hide();

    directoryFetcher = suite_.components().CreateFetcher(this);
    // The widget is shown while the directory loads, so it sits well outside the visible area.
    directoryFetcher->Widget()->setGeometry(-4000, -4000, 100, 20);
    directoryFetcher->Widget()->hide();

    connect(browseButton, &QPushButton::clicked, this, &NewChannelWindow::BrowseClick);
    connect(addChannelButton, &QPushButton::clicked, this, &NewChannelWindow::AddChannelClick);
    connect(cancelButton, &QPushButton::clicked, this, &NewChannelWindow::CancelClick);
    connect(locateButton, &QPushButton::clicked, this, &NewChannelWindow::LocateClick);
    connect(directoryFetcher.get(), &Webster::PageLoaded, this, &NewChannelWindow::DirectoryPageLoaded);

    offerFetcher = suite_.components().CreateFetcher(this);
    offerFetcher->Widget()->setGeometry(-4000, -4000, 100, 20);
    offerFetcher->Widget()->hide();
    connect(offerFetcher.get(), &Webster::PageLoaded, this, &NewChannelWindow::OfferPageLoaded);
}

NewChannelWindow::~NewChannelWindow()
{
    // Restores the application-wide cursor if the window goes away in the middle of a lookup; when
    // idle it does nothing.
    SetBusy(false);
}

// Acts only on a change of state. Qt keeps override cursors on a stack, so a second set without a
// restore would leave the wait cursor on, and an extra restore could remove one set elsewhere.
void NewChannelWindow::SetBusy(bool busy)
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

// DirectoryPageLoaded carries on when the page arrives. The address has to match the one in
// ForgetDirectory, which dismisses the page by it.
void NewChannelWindow::FetchDirectory()
{
    directoryFetcher->Widget()->show();
    directoryFetcher->SetPageAddress(ChannelSiteBase(suite_.platform().appFolder) + "channels.txt");
}

// The previous action is overwritten in any case; with an empty file name the box ends up empty,
// without going through the quoting.
void NewChannelWindow::BrowseClick()
{
    browsedFileName.clear();
    browsedFileName = suite_.platform().dialogs.OpenFile("", HomeFolder());
    // The action is a command line: a path with blanks is quoted so that it stays one word.
    actionBox->setText(QString::fromUtf8(browsedFileName.empty() ? browsedFileName : QuoteCommandWord(browsedFileName)));
}

// Refuses a missing or unusable number before anything is fetched. The name is not checked here
// but against the directory in AddModeArrived.
void NewChannelWindow::AddChannelClick()
{
    if (numberBox->text().isEmpty()) {
        suite_.platform().dialogs.Message("Please Add Channel Number");
        return;
    }
    if (!ParseChannelNumber(Utf8(numberBox->text()))) {
        suite_.platform().dialogs.Message(kChannelNumberRange);
        return;
    }
    // Set ahead of the fetch, because the page handler has no other sign of which button was
    // pressed.
    addModeOption->setChecked(true);
    SetBusy(true);
    FetchDirectory();
}

// The number box plays no part here: the search goes by name, and the number is what the user
// wants to find.
void NewChannelWindow::LocateClick()
{
    SetBusy(true);
    FetchDirectory();
}

// Clears the boxes as well as hiding the window, since the object lives on and a later offer fills
// only the boxes it names.
void NewChannelWindow::CancelClick()
{
    nameBox->clear();
    actionBox->clear();
    numberBox->clear();
    browsedFileName.clear();
    SetBusy(false);
    hide();
}

// The counterpart of FetchDirectory. It is called once the directory text has been copied, as the
// page is dismissed here.
void NewChannelWindow::ForgetDirectory()
{
    directoryFetcher->DismissPage(ChannelSiteBase(suite_.platform().appFolder) + "channels.txt");
    directoryFetcher->Widget()->hide();
}

void NewChannelWindow::DirectoryPageLoaded(const std::string& address)
{
    const std::string directory = WholeDocument(*directoryFetcher, address);
    // Comes before either branch, so their messages are not shown under the popup and the wait
    // cursor.
    SetBusy(false);
    if (addModeOption->isChecked()) {
        AddModeArrived(directory);
    } else {
        LocateModeArrived(directory);
    }
}

// Reads the boxes again when the directory arrives, and checks the pair before the number's range.
// When refused, the name and action are kept and only the number has to be entered again.
void NewChannelWindow::AddModeArrived(const std::string& directory)
{
    // Cleared at the top, so that every return below leaves the window ready for a locate.
    addModeOption->setChecked(false);
    const std::string name = Utf8(nameBox->text());
    const std::string number = Utf8(numberBox->text());
    Dialogs& dialogs = suite_.platform().dialogs;
    if (!DirectoryLists(directory, number, name)) {
        dialogs.Message("Channel Not Found. Please Verify Channel Name and Number.");
        numberBox->clear();
        ForgetDirectory();
        return;
    }
    const auto key = ParseChannelNumber(number);
    if (!key) {
        // A number the directory matched through its wildcards is still no channel number.
        dialogs.Message(kChannelNumberRange);
        numberBox->clear();
        ForgetDirectory();
        return;
    }
    SettingsStore& settings = suite_.platform().settings;
    // Both entries use the number as parsed, so spellings that parse to the same number share one
    // key, and the action can be found by the same key as the name.
    settings.Write("Channels", std::to_string(*key), name);
    settings.Write("Chanact", std::to_string(*key), Utf8(actionBox->text()));
    nameBox->clear();
    actionBox->clear();
    numberBox->clear();
    browsedFileName.clear();
    ForgetDirectory();
    hide();
}

// Upper case on both sides makes the comparison blind to case, and the messages show the
// upper-case lines. A name found on three lines brings three messages, one after the other.
void NewChannelWindow::LocateModeArrived(const std::string& directory)
{
    const std::string upperDirectory = UpperCase(directory);
    const std::string upperName = UpperCase(Utf8(nameBox->text()));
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

// Puts the offered number in unchecked; AddChannelClick applies the range when the user presses
// the button.
void NewChannelWindow::TakeOffer(const std::vector<std::string>& lines)
{
    const ChannelOffer offer = ParseChannelOffer(lines);
    if (offer.name) {
        nameBox->setText(QString::fromUtf8(*offer.name));
    }
    if (offer.action) {
        actionBox->setText(QString::fromUtf8(*offer.action));
    }
    if (offer.number) {
        numberBox->setText(QString::fromUtf8(*offer.number));
    }
}

// Uses offerFetcher and not directoryFetcher, so a directory lookup under way keeps its page.
void NewChannelWindow::FetchOffer(const std::string& address)
{
    offerFetcher->SetPageAddress(address);
}

void NewChannelWindow::OfferPageLoaded(const std::string& address)
{
    const std::string workFile = AppendName(suite_.platform().appFolder, "chandata.txt");
    std::remove(workFile.c_str());
    // The page text is fetched as an argument here, which puts the read before the dismissal on
    // the next line.
    TakeOffer(ThroughWorkFile(workFile, WholeDocument(*offerFetcher, address)));
    offerFetcher->DismissPage(address);
    // Looks at the box after the offer is applied, so a name that was there before also brings the
    // window up.
    if (!nameBox->text().isEmpty()) {
        show();
        raise();
    }
}

// Takes a function and not a window, so that the window is asked for only when the address is an
// offer. The offer's contents reach the boxes later, through OfferPageLoaded.
void ChannelOfferPageLoaded(const std::string& address, const std::string& workFolder,
                            const std::function<NewChannelWindow&()>& form)
{
    std::remove(AppendName(workFolder, "chandata.txt").c_str());
    if (IsOfferAddress(address)) {
        form().FetchOffer(address);
    }
}

}  // namespace tess
