// The main window's address dispatch: typed addresses and followed links, the helper programs,
// the media players and the voice chat.
#include "shell/main_window.h"

#include "components/webster.h"
#include "mailstore/mail_search_bar.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "shell/address_rules.h"
#include "shell/window_keys.h"
#include "suite/suite.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <array>

namespace tess {

namespace {

const char* const kVoiceChatProgram = "speakfre";
const char* const kVoiceChatTitle = "Speak Freely";

// The desktop's default player stands in for the system media player.
const char* const kSystemPlayer = "xdg-open";

// A program box names a file, or a program (a path or a name looked up on the program path)
// followed by its own options.
bool ProgramExists(const std::string& program)
{
    if (FileExists(program)) {
        return true;
    }
    const std::vector<std::string> words = SplitCommandLine(program);
    if (words.empty()) {
        return false;
    }
    const std::string& name = words.front();
    if (name.find('/') != std::string::npos) {
        return FileExists(name);
    }
    return !QStandardPaths::findExecutable(QString::fromUtf8(name)).isEmpty();
}

std::array<UserType, 4> UserTypesOf(const LiveSettings& live)
{
    std::array<UserType, 4> types;
    for (int n = 0; n < 4; ++n) {
        types[n] = {live.typeOn[n], live.types[n]};
    }
    return types;
}

}  // namespace

void MainWindow::OnLinkFollowed(const std::string& address, bool* cancel)
{
    QDir::setCurrent(QString::fromUtf8(apppath_txt));
    loadStatusTimer->start();
    const LiveSettings live = suite_.Settings();
    for (const AddressMatch& match : ClassifyAddress(address, true, UserTypesOf(live))) {
        if (match.row == AddressRow::Browser) {
            continue;  // the browser follows the link itself
        }
        *cancel = true;
        if (!ActOnRow(match, address, live, true)) {
            break;
        }
    }
    if (*cancel) {
        // Handed to the suite or refused: the view stays where it is and nothing loads there.
        EndLoadShowingPage();
        return;
    }
    loadIndicatorTimer->start();
}

void MainWindow::OnAddressFound(const std::string& text)
{
    suite_.platform().dialogs.Message(text.empty() ? "Not Connected" : text);
}

void MainWindow::EnterAddress()
{
    const std::string address = FileEntryBox->text().toUtf8().toStdString();
    if (!address.empty()) {
        DispatchAddress(address);
    }
}

void MainWindow::DispatchAddress(const std::string& address)
{
    QDir::setCurrent(QString::fromUtf8(apppath_txt));
    const LiveSettings live = suite_.Settings();
    const std::vector<AddressMatch> matches = ClassifyAddress(address, false, UserTypesOf(live));
    ActOnRow(matches.front(), address, live, false);
}

bool MainWindow::ActOnRow(const AddressMatch& match, const std::string& address, const LiveSettings& live, bool link)
{
    switch (match.row) {
    case AddressRow::Ftp: {
        const FtpTarget target = FtpTargetOf(address);
        // The FTP window reads the scheme (and a user and password) from what it is handed.
        suite_.OpenFtpAddress((target.sftp ? "sftp://" : "") + target.host, target.path);
        break;
    }
    case AddressRow::Gopher:
        StartClient(live.gopher, "Please configure a GOPHER client under General Preferences");
        break;
    case AddressRow::News:
        StartClient(live.news, "Please configure a Newsgroup client under General Preferences");
        break;
    case AddressRow::Telnet:
        if (!StartClient(live.telnet, "Please configure a telnet client under General Preferences")) {
            return false;
        }
        break;
    case AddressRow::Mailto: {
        // The address fills To; its subject, body and copies replace only what it gives, so a
        // subject and body already written stay otherwise.
        const MailtoFields mailto = ParseMailto(address);
        std::string to;
        std::string subject;
        std::string body;
        suite_.ReadComposer(to, subject, body);
        suite_.FillComposer(mailto.to, mailto.subject.empty() ? subject : mailto.subject,
                            mailto.body.empty() ? body : mailto.body);
        if (!mailto.cc.empty()) {
            suite_.SetComposerCc(mailto.cc);
        }
        suite_.ShowComposer();
        break;
    }
    case AddressRow::Media:
    case AddressRow::UserType:
    case AddressRow::RealAudio:
    case AddressRow::Vdo:
        FetchMedia(address);
        break;
    case AddressRow::Store:
        suite_.OpenStore(address);
        break;
    case AddressRow::Channel:
        suite_.TuneChannel(ChannelNumberOf(address));
        break;
    case AddressRow::Telephone:
        voiceChatHost = TelephoneHostOf(address);
        Telephone();
        break;
    case AddressRow::Browser:
        if (!link) {
            LoadIntoBrowser(address);
        }
        break;
    }
    return true;
}

bool MainWindow::StartClient(const std::string& program, const char* noneMessage)
{
    if (program.empty()) {
        suite_.platform().dialogs.Message(noneMessage);
        return false;
    }
    // The address is not handed to the client.
    Launch(program, {});
    return true;
}

bool MainWindow::Launch(const std::string& program, std::vector<std::string> arguments)
{
    // A program box may hold a path with blanks, or a program followed by its own options; the
    // words are split without a shell and every argument we add stays one argument.
    std::vector<std::string> words;
    if (FileExists(program)) {
        words.push_back(program);
    } else {
        words = SplitCommandLine(program);
    }
    bool started = false;
    if (!words.empty()) {
        const std::string name = words.front();
        words.erase(words.begin());
        words.insert(words.end(), arguments.begin(), arguments.end());
        started = suite_.platform().launcher.Start(name, words);
    }
    if (!started) {
        suite_.platform().dialogs.Message("The program \"" + program + "\" could not be started.");
    }
    return started;
}

void MainWindow::FetchMedia(const std::string& address)
{
    setCursor(Qt::SizeAllCursor);
    QWidget* strip = mediaBrowser->Widget();
    strip->raise();
    strip->show();
    mediaBrowser->SetPageAddress(address);
    playerStarted.clear();
}

void MainWindow::ActivatePlugIn(const std::string& address)
{
    unsetCursor();
    StopLoadIndicator();
    if (playerStarted == "1") {
        // The arrival that follows a start is the player's own echo: skip it once.
        playerStarted.clear();
        return;
    }
    Platform& platform = suite_.platform();
    Dialogs& dialogs = platform.dialogs;
    dialogs.Message("Activating Plug-In");

    const long size = mediaBrowser->DocumentSize(address);
    const std::string content = mediaBrowser->DocumentText(address, 0, size);
    mediaBrowser->DismissPage(mediaBrowser->PageAddress());
    mediaBrowser->Widget()->hide();

    const LiveSettings live = suite_.Settings();
    std::array<std::string, 4> types;
    for (int n = 0; n < 4; ++n) {
        types[n] = live.types[n];
    }
    const PlayerChoice choice = ChoosePlayer(address, types);
    const std::string file = AppendName(apppath_txt, choice.fileName);
    std::string program;
    switch (choice.rule) {
    case PlayerRule::None:
        return;
    case PlayerRule::RealAudio: {
        program = platform.settings.Read("Settings", "RealAudio", "0");
        if (program == "0") {
            dialogs.Message("Please Configure Real Audio Settings Under Preferences");
            return;
        }
        // The pointer file's content goes whole, as one argument, and only when it is a stream
        // address: anything else could reach the player as an option.
        const std::string stream = RealAudioStream(content);
        if (stream.empty()) {
            dialogs.Message("The Real Audio file does not hold a stream address.");
            return;
        }
        if (Launch(program, {stream})) {
            playerStarted = "1";
        }
        return;
    }
    case PlayerRule::Vdo:
        program = platform.settings.Read("Settings", "VDO", "0");
        if (program == "0") {
            dialogs.Message("Please Configure VDO Settings Under Preferences");
            return;
        }
        if (!ProgramExists(program)) {
            dialogs.Message("Could Not Locate Your VDO Player. Please Check Your Configuration");
            return;
        }
        WriteFileAtomic(file, content + "\r\n");
        break;
    case PlayerRule::UserType:
        WriteFileAtomic(file, content + "\r\n");
        program = live.opens[choice.type - 1];
        if (program.empty()) {
            dialogs.Message("File To Open Is Not Specified In Preferences");
            return;
        }
        if (!ProgramExists(program)) {
            dialogs.Message("File To Open Not Found");
            return;
        }
        break;
    case PlayerRule::System:
        WriteFileAtomic(file, content + "\r\n");
        program = kSystemPlayer;
        break;
    }
    if (Launch(program, {file})) {
        playerStarted = "1";
    }
}

void MainWindow::Telephone()
{
    const std::string program = AppendName(apppath_txt, kVoiceChatProgram);
    if (!FileExists(program)) {
        suite_.platform().dialogs.Message("SPEAKFRE.EXE Not Found");
        return;
    }
    if (!Launch(program, {})) {
        return;
    }
    voiceChatKeysTimer->start();
    setCursor(Qt::WaitCursor);
}

void MainWindow::VoiceChatClicked()
{
    // From the menu the program gets less time before its keys, and an empty host.
    voiceChatKeysTimer->setInterval(500);
    Telephone();
}

void MainWindow::VoiceChatKeysTick()
{
    unsetCursor();
    const WindowKeys::Handle window = windowKeys_->FindWindow(kVoiceChatTitle);
    voiceChatKeysTimer->stop();
    // No such window: nothing is sent, so no other program gets these keys.
    if (window != 0) {
        windowKeys_->Activate(window);
        windowKeys_->SendKeys(window, "ctrl+n");
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromUtf8(voiceChatHost));
        windowKeys_->SendKeys(window, "ctrl+v");
    }
    voiceChatHost.clear();
    voiceChatKeysTimer->setInterval(3000);
}

void MainWindow::ShowReturnButton()
{
    return_btn->show();
    return_btn->raise();
}

void MainWindow::ReturnClicked()
{
    // Dropped, so that the next preview shows the new file and not this page.
    browserView->DismissPage(browserView->PageAddress());
    return_btn->hide();
    suite_.ShowComposer();
}

}  // namespace tess
