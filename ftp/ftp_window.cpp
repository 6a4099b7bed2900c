/*
 * Builds the FTP window and drives its log-on, linked-file fetch, log-off and failure handling. A
 * log-on runs in steps joined by signals: LogonClicked starts the host lookup, OnAddressFound
 * loads the FTP control and calls Logon, and the control answers through OnLoggedOn or
 * OnRequestFailed. A failure the user can settle by an answer sets one more property on the
 * control and calls Logon again, without a new lookup. The steps share logonHost_ and logonPort_,
 * saved for the time the lookup takes, and logonPending_, which tells a failed log-on from any
 * other failed request.
 */
#include "ftp/ftp_window.h"

#include "components/component_factory.h"
#include "components/ftp_control.h"
#include "components/ftp_listing_form.h"
#include "components/host_lookup.h"
#include "ftp/ftp_listing.h"
#include "ftp/picture_button.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/twips.h"
#include "retrieval/net_error.h"
#include "suite/suite.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace tess {
namespace {

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Utf8 and Q are each other's reverse: strings are UTF-8 outside the widgets and QString inside
// them, so names beyond ASCII survive the trip both ways.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s);
}

}  // namespace

FtpWindow::FtpWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
    , suite_(suite)
    , ftp_(suite.components().CreateFtp())
    , lookup_(suite.components().CreateHostLookup())
{
    // Plain pointers to objects that ftp_ and lookup_ own, so they must not be deleted. They are
    // set before WireEvents, which connects to both.
    ftpControl = ftp_.get();
    hostLookup = lookup_.get();
    // The order matters: WireEvents connects the widgets that BuildControls creates, and Load
    // checks an option button and clears lists that must exist by then.
    BuildControls();
    WireEvents();
    Load();
}

// Defined here, where the component headers are included, because unique_ptr needs the complete
// types to delete what it holds.
FtpWindow::~FtpWindow() = default;

void FtpWindow::BuildControls()
{
    setWindowTitle(QStringLiteral("Tessarine FTP"));
    setWindowIcon(QIcon(QStringLiteral(":/ftpicons/floppy.svg")));
    setFixedSize(TwipsToPixels(4800), TwipsToPixels(5955));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont bold = font();
    bold.setBold(true);

    auto label = [&](const char* text, int left, int top, int width, int height) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFont(bold);
        Place(l, left, top, width, height);
        return l;
    };
    auto box = [&](int left, int top, int width, int height) {
        auto* e = new QLineEdit(this);
        Place(e, left, top, width, height);
        return e;
    };
    auto memo = [&](int left, int top, int width, int height) {
        auto* m = new QPlainTextEdit(this);
        Place(m, left, top, width, height);
        return m;
    };
    QFont small = font();
    small.setPointSizeF(7.5);
    auto button = [&](const char* text, int left, int top, int width, int height) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setFont(small);
        Place(b, left, top, width, height);
        return b;
    };
    // The caption is a label of its own, set 120 twips left of the picture and 495 below its top:
    // a picture at 1440, 1320 has its caption at 1320, 1815.
    auto picture = [&](const char* icon, const char* caption, int left, int top) {
        auto* p = new PictureButton(QString::fromUtf8(icon), this);
        p->move(TwipsToPixels(left), TwipsToPixels(top));
        auto* c = label(caption, left - 120, top + 495, 735, 240);
        c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return p;
    };

    label("FTP Server:", 120, 120, 1300, 285);
    server_txt = box(1440, 120, 1875, 285);
    // The order of the items is the protocol's index, 0 for FTP and 1 for SFTP, which
    // ApplyServerEntry and OnAddressFound rely on.
    protocolBox = new QComboBox(this);
    protocolBox->addItem(QStringLiteral("FTP"));
    protocolBox->addItem(QStringLiteral("SFTP"));
    protocolBox->setToolTip(QStringLiteral("Protocol: FTP (port 21) or SFTP over SSH (port 22)"));
    Place(protocolBox, 3375, 120, 960, 285);
    label("Username:", 120, 360, 1300, 285);
    username_txt = box(1440, 360, 2895, 285);
    username_txt->setText(QStringLiteral("anonymous"));
    label("Password:", 120, 600, 1300, 285);
    password_txt = box(1440, 600, 2895, 285);
    password_txt->setEchoMode(QLineEdit::Password);
    password_txt->setText(
        Q(suite_.platform().settings.Read("Settings", kDefaultFtpPasswordKey, kDefaultFtpPasswordValue)));
    // Hidden until an address brings a path. OnLoggedOn reads its text whether it shows or not, so
    // hiding the box alone does not drop the path.
    linkedPathBox = box(120, 960, 4215, 285);
    linkedPathBox->hide();

    logonPicture = picture(":/ftpicons/lightning-blue.svg", "Logon", 1440, 1320);
    transferProgressLabel = label("", 2040, 1440, 1815, 255);
    logoffPicture = picture(":/ftpicons/warning-triangle.svg", "Logoff", 3840, 1320);
    noticeBox = memo(1440, 2040, 2895, 375);
    // Two lines of a failure's text fit the box's 25 pixels at the buttons' size.
    noticeBox->setFont(small);
    noticeBox->document()->setDocumentMargin(1);
    dirlist = new QListWidget(this);
    Place(dirlist, 1440, 2400, 2895, 645);
    filelist = new QListWidget(this);
    Place(filelist, 1440, 3000, 2895, 1620);

    chDirButton = button("ChDir", 600, 2040, 735, 255);
    getDirButton = button("GetDir", 600, 2400, 735, 255);
    getButton = button("Get", 600, 2760, 735, 255);
    rmDirButton = button("RmDir", 600, 3120, 735, 255);
    mkDirButton = button("MkDir", 600, 3480, 735, 255);
    sendButton = button("Send", 600, 3840, 735, 255);
    renameButton = button("Rename", 600, 4200, 735, 255);

    deletePicture = picture(":/ftpicons/no-entry.svg", "Delete", 1440, 4680);
    cancelPicture = picture(":/ftpicons/black-cross.svg", "Cancel ", 3840, 4680);

    transferTypeGroup = new QGroupBox(QStringLiteral("Transfer"), this);
    transferTypeGroup->setFont(bold);
    transferTypeGroup->setStyleSheet(QStringLiteral("QGroupBox, QRadioButton { color: white; }"));
    Place(transferTypeGroup, 120, 4800, 1215, 1095);
    // The index doubles as the transfer type, so slot 0 stays empty and the loop starts at 1. The
    // buttons stand 255 twips apart, at 240, 495 and 750, and exclude each other because they
    // share the group box as parent.
    const char* types[] = {nullptr, "ASCII", "Binary", "EBCDIC"};
    for (int i = 1; i <= 3; ++i) {
        transferTypeOptions[i] = new QRadioButton(QString::fromUtf8(types[i]), transferTypeGroup);
        transferTypeOptions[i]->setGeometry(TwipsToPixels(120), TwipsToPixels(240 + (i - 1) * 255), TwipsToPixels(1000), TwipsToPixels(255));
    }
    closeButton = button("&Close", 1440, 5520, 2895, 375);

    // From here the left edge is 6720 or more while the window is fixed at 4800 wide, so these
    // controls are out of sight but still exist and take signals and text.
    logonButton = button("Logon", 6720, 120, 1095, 375);
    logoffButton = button("Logoff", 6720, 600, 1095, 375);
    statusButton = button("Status", 6720, 1080, 1095, 375);
    systemButton = button("System", 6720, 1560, 1095, 375);
    sendStringButton = button("SendString", 6720, 2040, 1095, 375);
    deleteFileButton = button("DeleteFile", 6720, 2520, 1095, 375);
    cancelTransferButton = button("CancelTransfer", 6720, 3000, 1095, 375);
    cancelRequestButton = button("CancelRequest", 6720, 3480, 1095, 375);
    statusReplyBox = memo(7080, 3960, 1095, 495);
    systemReplyBox = memo(7080, 4560, 1095, 495);
    failureRecordBox = memo(7080, 5160, 1095, 495);

    // Only prepared here: StartTransferTimer and StopTransferTimer run it around a transfer.
    transferProgressTimer = new QTimer(this);
    transferProgressTimer->setInterval(100);
}

void FtpWindow::WireEvents()
{
    connect(logonPicture, &PictureButton::clicked, this, &FtpWindow::LogonClicked);
    connect(logonButton, &QPushButton::clicked, this, &FtpWindow::LogonClicked);
    connect(logoffPicture, &PictureButton::clicked, this, &FtpWindow::LogoffClicked);
    connect(logoffButton, &QPushButton::clicked, this, &FtpWindow::LogoffClicked);
    connect(chDirButton, &QPushButton::clicked, this, &FtpWindow::ChDirClicked);
    connect(getDirButton, &QPushButton::clicked, this, &FtpWindow::GetDirClicked);
    connect(getButton, &QPushButton::clicked, this, &FtpWindow::GetClicked);
    connect(rmDirButton, &QPushButton::clicked, this, &FtpWindow::RmDirClicked);
    connect(mkDirButton, &QPushButton::clicked, this, &FtpWindow::MkDirClicked);
    connect(sendButton, &QPushButton::clicked, this, &FtpWindow::SendClicked);
    connect(renameButton, &QPushButton::clicked, this, &FtpWindow::RenameClicked);
    connect(deletePicture, &PictureButton::clicked, this, &FtpWindow::DeleteClicked);
    connect(cancelPicture, &PictureButton::clicked, this, &FtpWindow::CancelClicked);
    connect(closeButton, &QPushButton::clicked, this, &FtpWindow::CloseClicked);
    // The clicked signal comes from the user and not from setChecked, so checking a button in code
    // does not run OptionClicked. Each lambda holds its own copy of i.
    for (int i = 1; i <= 3; ++i) {
        connect(transferTypeOptions[i], &QRadioButton::clicked, this, [this, i] { OptionClicked(i); });
    }
    connect(dirlist, &QListWidget::itemDoubleClicked, this, &FtpWindow::DirlistDoubleClicked);
    connect(filelist, &QListWidget::itemDoubleClicked, this, &FtpWindow::FilelistDoubleClicked);
    connect(statusButton, &QPushButton::clicked, this, &FtpWindow::StatusClicked);
    connect(systemButton, &QPushButton::clicked, this, &FtpWindow::SystemClicked);
    connect(sendStringButton, &QPushButton::clicked, this, &FtpWindow::SendStringClicked);
    connect(deleteFileButton, &QPushButton::clicked, this, &FtpWindow::DeleteFileClicked);
    connect(cancelTransferButton, &QPushButton::clicked, this, &FtpWindow::CancelTransferClicked);
    connect(cancelRequestButton, &QPushButton::clicked, this, &FtpWindow::CancelRequestClicked);
    connect(transferProgressTimer, &QTimer::timeout, this, &FtpWindow::TransferProgressTick);

    connect(hostLookup, &HostLookup::AddressFound, this, &FtpWindow::OnAddressFound);
    connect(ftpControl, &FtpControl::LoggedOn, this, &FtpWindow::OnLoggedOn);
    connect(ftpControl, &FtpControl::LoggedOff, this, &FtpWindow::OnLoggedOff);
    connect(ftpControl, &FtpControl::DirChanged, this, &FtpWindow::OnDirChanged);
    connect(ftpControl, &FtpControl::DirMade, this, &FtpWindow::OnDirMade);
    connect(ftpControl, &FtpControl::DirRemoved, this, &FtpWindow::OnDirRemoved);
    connect(ftpControl, &FtpControl::FileDeleted, this, &FtpWindow::OnFileDeleted);
    connect(ftpControl, &FtpControl::FileRenamed, this, &FtpWindow::OnFileRenamed);
    connect(ftpControl, &FtpControl::FileSent, this, &FtpWindow::OnFileSent);
    connect(ftpControl, &FtpControl::FileReceived, this, &FtpWindow::OnFileReceived);
    connect(ftpControl, &FtpControl::StringSent, this, &FtpWindow::OnStringSent);
    connect(ftpControl, &FtpControl::InfoReply, this, &FtpWindow::OnInfoReply);
    connect(ftpControl, &FtpControl::RequestFailed, this, &FtpWindow::OnRequestFailed);
}

void FtpWindow::Load()
{
    // Checking the button does not reach the control, so the type is set on both to make them
    // start out equal.
    transferTypeOptions[2]->setChecked(true);
    ftpControl->TransferType = FtpControl::Binary;
    dirlist->clear();
    filelist->clear();
    SetBusy(false);
}

void FtpWindow::SetBusy(bool busy)
{
    // A plain flag and not a count: one SetBusy(false) ends the wait however many SetBusy(true)
    // calls came before. Flag and pointer change together, so BusyPointer matches what is on the
    // screen.
    busy_ = busy;
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void FtpWindow::StartTransferTimer()
{
    transferProgressLabel->clear();
    // Zeroed before the timer starts, so that the first tick does not find the count of the
    // previous transfer.
    ftpControl->SetBytesTransferred(0);
    transferProgressTimer->start();
}

void FtpWindow::StopTransferTimer()
{
    transferProgressTimer->stop();
    transferProgressLabel->clear();
}

void FtpWindow::OpenAddress(const std::string& host, const std::string& path)
{
    // Only fills the boxes; the log-on waits for LogonClicked. The path goes in first, so a path
    // written inside host replaces it when ApplyServerEntry runs.
    linkedPathBox->show();
    linkedPathBox->setText(Q(path));
    ApplyServerEntry(ParseServerEntry(host));
}

void FtpWindow::ApplyServerEntry(const ServerEntry& entry)
{
    // Parts the entry lacks leave their boxes alone: a bare "host" keeps the chosen protocol, the
    // user name and the password. Only the server box is written every time, which strips it down
    // to host and port.
    if (entry.schemeGiven) {
        protocolBox->setCurrentIndex(entry.sftp ? 1 : 0);
    }
    // A password in an address never stays on the screen in clear text.
    if (entry.userGiven) {
        username_txt->setText(Q(entry.user));
    }
    if (!entry.password.empty()) {
        password_txt->setText(Q(entry.password));
    }
    if (!entry.path.empty()) {
        linkedPathBox->show();
        linkedPathBox->setText(Q(entry.path));
    }
    server_txt->setText(Q(entry.server));
}

// ---- Log-on and log-off

void FtpWindow::LogonClicked()
{
    // The pointer stays busy past the end of this method, until a later handler clears it.
    SetBusy(true);
    // "sftp://ann@files.example.org:2222/pub" typed whole: each part to its box.
    ApplyServerEntry(ParseServerEntry(Utf8(server_txt->text())));
    // "ftp.example.org:2121", typed or from an "FTP://host:port/" address: the port is not part
    // of the name to look up.
    HostPort typed = SplitHostPort(Utf8(server_txt->text()));
    // Kept as members because the address arrives by signal, and the server box may have been
    // edited or emptied by then.
    logonHost_ = typed.host;
    logonPort_ = typed.port;
    hostLookup->SetHostNm(logonHost_);
}

void FtpWindow::OnAddressFound(const std::string& address)
{
    // An empty address means the lookup failed. The log-on ends here without touching the control,
    // and 1001 stands in when the lookup left no code of its own.
    if (address.empty()) {
        SetBusy(false);
        int code = hostLookup->LookupError != 0 ? hostLookup->LookupError : 1001;
        noticeBox->setPlainText(Q(NetErrorText(static_cast<std::int16_t>(code))));
        return;
    }
    noticeBox->setPlainText(Q(address));
    // With a port, an address that holds colons needs brackets to keep the two apart: "::1" and
    // 2222 become "[::1]:2222". Without a port the address goes as it came.
    std::string where = address;
    if (logonPort_ > 0) {
        where = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
                std::to_string(logonPort_);
    }
    ftpControl->HostAddress = where;
    // HostAddress now holds the numeric address, so the name the user typed is handed over
    // separately.
    ftpControl->ServerName = logonHost_;
    // "0" is the default for a setting that is not there and is turned into an empty file name.
    std::string caFile = suite_.platform().settings.Read("Settings", kFtpCaFileKey, "0");
    ftpControl->TrustedCaFile = caFile == "0" ? std::string() : caFile;
    // Consent lasts for one log-on: both agreements and the key's passphrase are reset here, so an
    // answer given for one server does not carry over to the next. The retries after a failure
    // call Logon directly and skip this method, which is why the answer they have just set
    // survives.
    ftpControl->PlainPasswordAgreed = false;
    ftpControl->Protocol = protocolBox->currentIndex() == 1 ? FtpControl::Scheme::Sftp : FtpControl::Scheme::Ftp;
    ftpControl->HostKeyAgreed = false;
    ftpControl->KeyPassphrase.clear();
    ftpControl->FtpUser = Utf8(username_txt->text());
    ftpControl->FtpPassword = Utf8(password_txt->text());
    // Set before Logon, so that a failure reported during the call already counts as a failed
    // log-on.
    logonPending_ = true;
    ftpControl->Logon();
}

void FtpWindow::OnLoggedOn()
{
    logonPending_ = false;
    noticeBox->setPlainText(QStringLiteral("Logged In!"));
    // With "pub/readme.txt" in the box the file is fetched at once; with "pub" or an empty box the
    // directory is listed.
    if (!NamesFile(Utf8(linkedPathBox->text()))) {
        ListRemoteDir();
        return;
    }
    FetchLinkedFile();
}

void FtpWindow::FetchLinkedFile()
{
    SetBusy(true);
    std::string path = Utf8(linkedPathBox->text());
    ftpControl->RemoteFile = path;
    std::string local = suite_.platform().dialogs.SaveFile("", HomeFolder());
    // No local name means no transfer: the wait ends and the session stays logged on.
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    ftpControl->LocalFile = local;
    // The option buttons keep showing the user's choice.
    ftpControl->TransferType = LinkedTransferType(path);
    // Must come before GetFile, because it sets the byte count back to zero.
    StartTransferTimer();
    ftpControl->GetFile();
}

void FtpWindow::LogoffClicked()
{
    // The lists are emptied at once, without waiting for the server. OnLoggedOff ends the wait and
    // clears the other boxes when the control reports back.
    SetBusy(true);
    ftpControl->Logoff();
    dirlist->clear();
    filelist->clear();
}

void FtpWindow::OnLoggedOff()
{
    // Protocol, user name and password stay for the next log-on. The linked path is cleared as
    // well as hidden, since the next OnLoggedOn would otherwise fetch the old file again.
    SetBusy(false);
    noticeBox->clear();
    failureRecordBox->clear();
    linkedPathBox->clear();
    server_txt->clear();
    linkedPathBox->hide();
}

// ---- Failures

void FtpWindow::OnRequestFailed(const std::string& text, int code)
{
    SetBusy(false);
    // The raw text and code are recorded whatever the notice box ends up showing, for example "No
    // such file/550".
    failureRecordBox->setPlainText(Q(text + "/" + std::to_string(code)));
    // The flag is copied and cleared first, so a later failure is not taken for a log-on's. The
    // branches that try again set it anew.
    bool logon = logonPending_;
    logonPending_ = false;
    // The log-on stopped before the password went out; it goes in the clear only if the user
    // says so, for this log-on.
    if (logon && code == FtpControl::kNoEncryption &&
        suite_.platform().dialogs.YesNo("This server does not offer encryption. Send your password unencrypted?")) {
        // The control still holds the address, user and password from OnAddressFound, so only the
        // consent is added. On a "no" the code runs on to the notice below.
        SetBusy(true);
        ftpControl->PlainPasswordAgreed = true;
        logonPending_ = true;
        ftpControl->Logon();
        return;
    }
    // True means a new log-on is under way, so the notice and the progress are left to its
    // outcome.
    if (logon && ResumeSshLogon(text, code)) {
        return;
    }
    // A request refused while another runs leaves that one (and its progress) going.
    if (code != 11000) {
        StopTransferTimer();
    }
    // An unknown host key gets here during a log-on when the user declined it, so a fixed sentence
    // replaces the control's text, which served as the question.
    noticeBox->setPlainText(code == FtpControl::kUnknownHostKey
                            ? QStringLiteral("The server's host key was not trusted: nothing was sent.")
                            : Q(FailureText(text, code)));
}

bool FtpWindow::ResumeSshLogon(const std::string& text, int code)
{
    // One call settles one obstacle. The new Logon may fail on the next one and come back here
    // through OnRequestFailed: first the unknown host key, then the passphrase. HostKeyAgreed
    // stays true through that second round, as only OnAddressFound resets it.
    Dialogs& dialogs = suite_.platform().dialogs;
    if (code == FtpControl::kUnknownHostKey) {
        if (!dialogs.YesNo(text + "\nAre you sure you want to continue connecting?")) {
            return false;
        }
        ftpControl->HostKeyAgreed = true;
    } else if (code == FtpControl::kPassphraseNeeded) {
        std::string passphrase = dialogs.MaskedInput(text + "\nPassphrase:");
        // An empty passphrase gives up the log-on, and the caller then shows the failure.
        if (passphrase.empty()) {
            return false;
        }
        ftpControl->KeyPassphrase = passphrase;
    } else {
        if (code == FtpControl::kChangedHostKey) {
            // A warning to read, with nothing to click that would go on.
            dialogs.Message(text);
        }
        // A changed host key and codes not handled here both end in false, so no Logon follows and
        // the caller reports the failure.
        return false;
    }
    // OnRequestFailed has already cleared the busy state and the pending flag, so both are set
    // again before the new attempt.
    SetBusy(true);
    logonPending_ = true;
    ftpControl->Logon();
    return true;
}

// ---- Close

void FtpWindow::CloseClicked()
{
    // The window is hidden and not destroyed, so what it showed has to be cleared by hand before
    // it is opened again. Protocol, user name and password keep their values.
    hide();
    SetBusy(false);
    linkedPathBox->clear();
    linkedPathBox->hide();
    server_txt->clear();
    noticeBox->clear();
    failureRecordBox->clear();
    dirlist->clear();
    filelist->clear();
}

}  // namespace tess
