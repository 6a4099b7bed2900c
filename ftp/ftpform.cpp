/*
 * Runs an FTP and SFTP client window: it builds the widgets in code, ties clicks to handlers and
 * hands the protocol work to the control Ftp1, whose signals bring the answers back. A log-on goes
 * from the server box through the host lookup to OnAddressFound, then to the control, and ends in
 * OnLoggedOn or OnRequestFailed. Commands fill the control's request members before the call that
 * uses them; answers such as OnDirMade then take off the busy pointer and list the directory
 * again. logonPending_ tells a failed log-on from another failure, because only a log-on may be
 * resumed after a question to the user.
 */
#include "ftp/ftpform.h"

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

int Px(int twips)
{
    // A twip is 1/1440 inch, so 15 make one pixel at 96 dpi. The division drops the remainder:
    // 4800 gives 320 pixels, while 1300 gives 86.
    return twips / 15;
}

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s);
}

// Each entry keeps the name's bytes as the server sent them: a name that is not UTF-8 is shown
// approximately but still asked for exactly.
constexpr int kNameRole = Qt::UserRole;

void AddName(QListWidget* list, const std::string& name)
{
    auto* item = new QListWidgetItem(Q(name), list);
    // The bytes go in a role of their own because Q replaces invalid sequences when it decodes,
    // and the server's spelling could not be won back from the shown text.
    item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string NameOf(const QListWidgetItem* item)
{
    QByteArray bytes = item->data(kNameRole).toByteArray();
    // Null, unlike empty, means that nothing was stored under the role; the shown text is then
    // turned back into UTF-8.
    if (bytes.isNull()) {
        return Utf8(item->text());
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

ftpform::ftpform(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
    , suite_(suite)
    , ftp_(suite.components().CreateFtp())
    , lookup_(suite.components().CreateHostLookup())
{
    // Ftp1 and GetAdrs1 only borrow the objects; ftp_ and lookup_ own them and free them with the
    // window.
    Ftp1 = ftp_.get();
    GetAdrs1 = lookup_.get();
    // The order matters: WireEvents connects the widgets made here, and Load sets the option
    // buttons and empties the lists.
    BuildControls();
    WireEvents();
    Load();
}

// Defaulted here and not in the header, where FtpControl and HostLookup are only declared: the
// unique_ptr members need the full types to delete them.
ftpform::~ftpform() = default;

void ftpform::BuildControls()
{
    setWindowTitle(QStringLiteral("Tessarine FTP"));
    setWindowIcon(QIcon(QStringLiteral(":/ftpicons/floppy.svg")));
    // The window is 320 by 397 pixels and cannot be resized, so anything placed from 4800 twips on
    // to the right stays out of view.
    setFixedSize(Px(4800), Px(5955));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont bold = font();
    bold.setBold(true);

    // The helpers below give each widget this window as its parent, so Qt deletes them with it and
    // the pointers kept in the members need no clean-up.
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
    auto picture = [&](const char* icon, const char* caption, int left, int top) {
        auto* p = new PictureButton(QString::fromUtf8(icon), this);
        p->move(Px(left), Px(top));
        // The caption starts 120 twips left of the icon and 495 below its top, centred in a width
        // of 735. For "Logon" at 1440, 1320 that is 1320, 1815, or pixel 88, 121.
        auto* c = label(caption, left - 120, top + 495, 735, 240);
        c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return p;
    };

    label("FTP Server:", 120, 120, 1300, 285);
    server_txt = box(1440, 120, 1875, 285);
    Combo1 = new QComboBox(this);
    Combo1->addItem(QStringLiteral("FTP"));
    Combo1->addItem(QStringLiteral("SFTP"));
    Combo1->setToolTip(QStringLiteral("Protocol: FTP (port 21) or SFTP over SSH (port 22)"));
    Place(Combo1, 3375, 120, 960, 285);
    label("Username:", 120, 360, 1300, 285);
    username_txt = box(1440, 360, 2895, 285);
    username_txt->setText(QStringLiteral("anonymous"));
    label("Password:", 120, 600, 1300, 285);
    password_txt = box(1440, 600, 2895, 285);
    password_txt->setEchoMode(QLineEdit::Password);
    password_txt->setText(
        Q(suite_.platform().settings.Read("Settings", kDefaultFtpPasswordKey, kDefaultFtpPasswordValue)));
    // Holds the remote path from an address. It stays hidden until OpenAddress or an entry with a
    // path shows it, and OnLoggedOn decides by its text whether to fetch a file.
    Text5 = box(120, 960, 4215, 285);
    Text5->hide();

    Picture1 = picture(":/ftpicons/lightning-blue.svg", "Logon", 1440, 1320);
    Label3 = label("", 2040, 1440, 1815, 255);
    Picture2 = picture(":/ftpicons/warning-triangle.svg", "Logoff", 3840, 1320);
    text3 = memo(1440, 2040, 2895, 375);
    // Two lines of a failure's text fit the box's 25 pixels at the buttons' size.
    text3->setFont(small);
    text3->document()->setDocumentMargin(1);
    dirlist = new QListWidget(this);
    Place(dirlist, 1440, 2400, 2895, 645);
    filelist = new QListWidget(this);
    Place(filelist, 1440, 3000, 2895, 1620);

    Command2 = button("ChDir", 600, 2040, 735, 255);
    Command15 = button("GetDir", 600, 2400, 735, 255);
    Command7 = button("Get", 600, 2760, 735, 255);
    Command11 = button("RmDir", 600, 3120, 735, 255);
    Command6 = button("MkDir", 600, 3480, 735, 255);
    Command8 = button("Send", 600, 3840, 735, 255);
    Command10 = button("Rename", 600, 4200, 735, 255);

    Picture6 = picture(":/ftpicons/no-entry.svg", "Delete", 1440, 4680);
    Picture7 = picture(":/ftpicons/black-cross.svg", "Cancel ", 3840, 4680);

    Frame1 = new QGroupBox(QStringLiteral("Transfer"), this);
    Frame1->setFont(bold);
    Frame1->setStyleSheet(QStringLiteral("QGroupBox, QRadioButton { color: white; }"));
    Place(Frame1, 120, 4800, 1215, 1095);
    // Slot 0 is unused, so that the index of a button is also its TransferType value, from 1 to 3.
    const char* types[] = {nullptr, "ASCII", "Binary", "EBCDIC"};
    for (int i = 1; i <= 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(types[i]), Frame1);
        // Positions count from the frame's corner, not the window's. The tops are 240, 495 and 750
        // twips, which gives pixels 16, 33 and 50.
        Option1[i]->setGeometry(Px(120), Px(240 + (i - 1) * 255), Px(1000), Px(255));
    }
    Command16 = button("&Close", 1440, 5520, 2895, 375);

    // A left edge of 6720 twips is pixel 448, past the window's 320. These widgets still work:
    // their clicks are wired, and Text1, Text2 and Text4 take replies and failures.
    Command1 = button("Logon", 6720, 120, 1095, 375);
    Command3 = button("Logoff", 6720, 600, 1095, 375);
    Command4 = button("Status", 6720, 1080, 1095, 375);
    Command5 = button("System", 6720, 1560, 1095, 375);
    Command12 = button("SendString", 6720, 2040, 1095, 375);
    Command9 = button("DeleteFile", 6720, 2520, 1095, 375);
    Command13 = button("CancelTransfer", 6720, 3000, 1095, 375);
    Command14 = button("CancelRequest", 6720, 3480, 1095, 375);
    Text1 = memo(7080, 3960, 1095, 495);
    Text2 = memo(7080, 4560, 1095, 495);
    Text4 = memo(7080, 5160, 1095, 495);

    Timer1 = new QTimer(this);
    // Only the interval is set here; the timer runs from StartTransferTimer to StopTransferTimer.
    Timer1->setInterval(100);
}

void ftpform::WireEvents()
{
    // Each visible log-on and log-off picture shares its handler with a button outside the view,
    // so both ways do the same.
    connect(Picture1, &PictureButton::clicked, this, &ftpform::LogonClicked);
    connect(Command1, &QPushButton::clicked, this, &ftpform::LogonClicked);
    connect(Picture2, &PictureButton::clicked, this, &ftpform::LogoffClicked);
    connect(Command3, &QPushButton::clicked, this, &ftpform::LogoffClicked);
    connect(Command2, &QPushButton::clicked, this, &ftpform::ChDirClicked);
    connect(Command15, &QPushButton::clicked, this, &ftpform::GetDirClicked);
    connect(Command7, &QPushButton::clicked, this, &ftpform::GetClicked);
    connect(Command11, &QPushButton::clicked, this, &ftpform::RmDirClicked);
    connect(Command6, &QPushButton::clicked, this, &ftpform::MkDirClicked);
    connect(Command8, &QPushButton::clicked, this, &ftpform::SendClicked);
    connect(Command10, &QPushButton::clicked, this, &ftpform::RenameClicked);
    connect(Picture6, &PictureButton::clicked, this, &ftpform::DeleteClicked);
    connect(Picture7, &PictureButton::clicked, this, &ftpform::CancelClicked);
    connect(Command16, &QPushButton::clicked, this, &ftpform::CloseClicked);
    for (int i = 1; i <= 3; ++i) {
        // The index is captured by value: each button keeps its own number after the loop has
        // moved on.
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { OptionClicked(i); });
    }
    connect(dirlist, &QListWidget::itemDoubleClicked, this, &ftpform::DirlistDoubleClicked);
    connect(filelist, &QListWidget::itemDoubleClicked, this, &ftpform::FilelistDoubleClicked);
    connect(Command4, &QPushButton::clicked, this, &ftpform::StatusClicked);
    connect(Command5, &QPushButton::clicked, this, &ftpform::SystemClicked);
    connect(Command12, &QPushButton::clicked, this, &ftpform::SendStringClicked);
    connect(Command9, &QPushButton::clicked, this, &ftpform::DeleteFileClicked);
    connect(Command13, &QPushButton::clicked, this, &ftpform::CancelTransferClicked);
    connect(Command14, &QPushButton::clicked, this, &ftpform::CancelRequestClicked);
    connect(Timer1, &QTimer::timeout, this, &ftpform::Timer1Tick);

    // From here on the senders are the lookup and the control. Their signals are the way back for
    // the requests that the click handlers start.
    connect(GetAdrs1, &HostLookup::AddressFound, this, &ftpform::OnAddressFound);
    connect(Ftp1, &FtpControl::LoggedOn, this, &ftpform::OnLoggedOn);
    connect(Ftp1, &FtpControl::LoggedOff, this, &ftpform::OnLoggedOff);
    connect(Ftp1, &FtpControl::DirChanged, this, &ftpform::OnDirChanged);
    connect(Ftp1, &FtpControl::DirMade, this, &ftpform::OnDirMade);
    connect(Ftp1, &FtpControl::DirRemoved, this, &ftpform::OnDirRemoved);
    connect(Ftp1, &FtpControl::FileDeleted, this, &ftpform::OnFileDeleted);
    connect(Ftp1, &FtpControl::FileRenamed, this, &ftpform::OnFileRenamed);
    connect(Ftp1, &FtpControl::FileSent, this, &ftpform::OnFileSent);
    connect(Ftp1, &FtpControl::FileReceived, this, &ftpform::OnFileReceived);
    connect(Ftp1, &FtpControl::StringSent, this, &ftpform::OnStringSent);
    connect(Ftp1, &FtpControl::InfoReply, this, &ftpform::OnInfoReply);
    connect(Ftp1, &FtpControl::RequestFailed, this, &ftpform::OnRequestFailed);
}

void ftpform::Load()
{
    Option1[2]->setChecked(true);
    // setChecked does not emit clicked, so OptionClicked does not run and the control has to be
    // given the matching type here.
    Ftp1->TransferType = FtpControl::Binary;
    dirlist->clear();
    filelist->clear();
    SetBusy(false);
}

void ftpform::SetBusy(bool busy)
{
    // A plain flag, not a count: one SetBusy(false) ends the busy state however many calls began
    // it. A method that calls ListRemoteDir therefore comes back with the pointer normal.
    busy_ = busy;
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

std::string ftpform::Ask(const char* prompt)
{
    return suite_.platform().dialogs.Input(prompt);
}

std::string ftpform::Selected(QListWidget* list) const
{
    QListWidgetItem* item = list->currentItem();
    // An item can be current without being selected, for instance after a Ctrl-click took the
    // selection off, and then it must not be acted on.
    return item && item->isSelected() ? NameOf(item) : std::string();
}

void ftpform::StartTransferTimer()
{
    Label3->clear();
    // Set to zero before the timer starts, so that the first tick does not show the count of the
    // transfer before.
    Ftp1->SetBytesTransferred(0);
    Timer1->start();
}

void ftpform::StopTransferTimer()
{
    Timer1->stop();
    // The last count goes too, so the label is empty between transfers. Calling this with no
    // transfer running does no harm to the timer, as OnRequestFailed does after other failures.
    Label3->clear();
}

void ftpform::OpenAddress(const std::string& host, const std::string& path)
{
    Text5->show();
    Text5->setText(Q(path));
    // Comes after path is set, so a path inside host replaces the one given separately. It also
    // moves scheme, user and password out of host before the server box is filled.
    ApplyServerEntry(ParseServerEntry(host));
}

void ftpform::ApplyServerEntry(const ServerEntry& entry)
{
    // An entry without a scheme leaves the protocol the user chose.
    if (entry.schemeGiven) {
        Combo1->setCurrentIndex(entry.sftp ? 1 : 0);
    }
    // A password in an address never stays on the screen in clear text.
    if (entry.userGiven) {
        username_txt->setText(Q(entry.user));
    }
    // An entry with a user but no password leaves the password box, and with it the default, as it
    // stands.
    if (!entry.password.empty()) {
        password_txt->setText(Q(entry.password));
    }
    if (!entry.path.empty()) {
        Text5->show();
        Text5->setText(Q(entry.path));
    }
    // Replaces the whole text, so the parts moved to other boxes are gone from this one.
    // LogonClicked relies on that: it reads the box again to split off the port.
    server_txt->setText(Q(entry.server));
}

// ---- Log-on and log-off

void ftpform::LogonClicked()
{
    SetBusy(true);
    // "sftp://ann@files.example.org:2222/pub" typed whole: each part to its box.
    ApplyServerEntry(ParseServerEntry(Utf8(server_txt->text())));
    // "ftp.example.org:2121", typed or from an "FTP://host:port/" address: the port is not part
    // of the name to look up.
    HostPort typed = SplitHostPort(Utf8(server_txt->text()));
    // Kept in members because the answer arrives in OnAddressFound, which needs host and port as
    // they were at the click and not what the box may hold by then.
    logonHost_ = typed.host;
    logonPort_ = typed.port;
    // Starts the lookup of the bare host name. Both members are set by now, since the handler of
    // the answer reads them.
    GetAdrs1->SetHostNm(logonHost_);
}

void ftpform::OnAddressFound(const std::string& address)
{
    // An empty address is the lookup's way to report failure. The log-on ends here, before the
    // control was given anything, so logonPending_ is not touched.
    if (address.empty()) {
        SetBusy(false);
        // If the lookup gave no code of its own, 1001 stands in, so that NetErrorText gets a code
        // other than 0.
        int code = GetAdrs1->LookupError != 0 ? GetAdrs1->LookupError : 1001;
        text3->setPlainText(Q(NetErrorText(static_cast<std::int16_t>(code))));
        return;
    }
    text3->setPlainText(Q(address));
    std::string where = address;
    // Port 0 means none was typed, and the address goes out bare. With port 2222, ":2222" is
    // added; an address that itself holds colons (IPv6) is put in brackets first, or its end could
    // not be told from the port.
    if (logonPort_ > 0) {
        where = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
                std::to_string(logonPort_);
    }
    Ftp1->HostAddress = where;
    Ftp1->ServerName = logonHost_;
    // "0" is the default and means that no file is set; the control gets an empty string for it.
    std::string caFile = suite_.platform().settings.Read("Settings", kFtpCaFileKey, "0");
    Ftp1->TrustedCaFile = caFile == "0" ? std::string() : caFile;
    // A new log-on forgets what the user agreed to in an earlier one: the plain password here, the
    // host key and the passphrase below. The retries in OnRequestFailed and ResumeSshLogon call
    // Logon directly and do not pass here, so their answers hold until the log-on they belong to
    // is over.
    Ftp1->PlainPasswordAgreed = false;
    Ftp1->Protocol = Combo1->currentIndex() == 1 ? FtpControl::Scheme::Sftp : FtpControl::Scheme::Ftp;
    Ftp1->HostKeyAgreed = false;
    Ftp1->KeyPassphrase.clear();
    Ftp1->FtpUser = Utf8(username_txt->text());
    Ftp1->FtpPassword = Utf8(password_txt->text());
    // Set before the call, so that a failure reported while Logon still runs is already known to
    // be the log-on's.
    logonPending_ = true;
    Ftp1->Logon();
}

void ftpform::OnLoggedOn()
{
    logonPending_ = false;
    text3->setPlainText(QStringLiteral("Logged In!"));
    // A path that NamesFile takes for a file goes straight to the download, without a listing
    // first. Otherwise the listing follows, and its end takes off the busy pointer set by the
    // log-on.
    if (!NamesFile(Utf8(Text5->text()))) {
        ListRemoteDir();
        return;
    }
    FetchLinkedFile();
}

// Fetch for the path in Text5: the file comes from an address and not from the list, so its
// transfer type is worked out from the path.
void ftpform::FetchLinkedFile()
{
    SetBusy(true);
    std::string path = Utf8(Text5->text());
    Ftp1->RemoteFile = path;
    std::string local = suite_.platform().dialogs.SaveFile("", HomeFolder());
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    Ftp1->LocalFile = local;
    // The option buttons keep showing the user's choice.
    Ftp1->TransferType = LinkedTransferType(path);
    StartTransferTimer();
    Ftp1->GetFile();
}

void ftpform::LogoffClicked()
{
    SetBusy(true);
    Ftp1->Logoff();
    // The lists are emptied without waiting for the answer; the busy pointer stays until
    // OnLoggedOff or OnRequestFailed.
    dirlist->clear();
    filelist->clear();
}

void ftpform::OnLoggedOff()
{
    SetBusy(false);
    text3->clear();
    Text4->clear();
    // Without this, the next log-on would find the old path and could fetch that file again. User
    // name and password are kept.
    Text5->clear();
    server_txt->clear();
    Text5->hide();
}

// ---- Listing

void ftpform::ListRemoteDir()
{
    SetBusy(true);
    dirlist->clear();
    filelist->clear();
    // DirectoryListing hands back its result directly, so no signal is needed to fill the lists;
    // SplitListing parts it into directories and files.
    ListingSplit split = SplitListing(Ftp1->DirectoryListing());
    for (const std::string& name : split.dirs) {
        AddName(dirlist, name);
    }
    for (const std::string& name : split.files) {
        AddName(filelist, name);
    }
    SetBusy(false);
}

void ftpform::GetDirClicked()
{
    ListRemoteDir();
}

// ---- Directories

// An empty answer (or a cancelled prompt) sends nothing: the server would take an empty name for
// the current directory.

void ftpform::ChDirClicked()
{
    std::string dir = Ask("New Directory");
    if (dir.empty()) {
        return;
    }
    Ftp1->RemoteDir = dir;
    Ftp1->ChangeDir();
}

void ftpform::DirlistDoubleClicked(QListWidgetItem* item)
{
    // Not taken off in this method: OnDirChanged does it on success, OnRequestFailed on failure.
    SetBusy(true);
    Ftp1->RemoteDir = NameOf(item);
    Ftp1->ChangeDir();
}

void ftpform::MkDirClicked()
{
    SetBusy(true);
    std::string dir = Ask("Enter New Directory Name");
    if (dir.empty()) {
        // No request goes out, so no signal would come to take the pointer off.
        SetBusy(false);
        return;
    }
    Ftp1->RemoteDir = dir;
    Ftp1->MakeDir();
}

void ftpform::RmDirClicked()
{
    SetBusy(true);
    std::string dir = Ask("Enter Directory Name to Remove");
    if (dir.empty()) {
        SetBusy(false);
        return;
    }
    Ftp1->RemoteDir = dir;
    Ftp1->RemoveDir();
}

void ftpform::OnDirChanged(const std::string&)
{
    SetBusy(false);
    text3->setPlainText(QStringLiteral("Retrieving Directory List"));
    dirlist->clear();
    filelist->clear();
    // The lists always come from a fresh listing, so the directory named by the signal is not
    // needed.
    ListRemoteDir();
}

void ftpform::OnDirMade(const std::string&)
{
    SetBusy(false);
    text3->setPlainText(QStringLiteral("Directory Added"));
    ListRemoteDir();
}

void ftpform::OnDirRemoved(const std::string&)
{
    SetBusy(false);
    text3->setPlainText(QStringLiteral("Directory Removed"));
    ListRemoteDir();
}

// ---- Transfers

void ftpform::Fetch(const std::string& remote)
{
    SetBusy(true);
    // Names travel through members of the control, since GetFile takes no arguments; LocalFile
    // follows once the user has chosen.
    Ftp1->RemoteFile = remote;
    std::string local = suite_.platform().dialogs.SaveFile("", HomeFolder());
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    Ftp1->LocalFile = local;
    // Started before GetFile, because it sets the byte count to zero and would otherwise wipe out
    // progress already made.
    StartTransferTimer();
    Ftp1->GetFile();
}

void ftpform::GetClicked()
{
    std::string name = Selected(filelist);
    if (name.empty()) {
        text3->setPlainText(QStringLiteral("Please select a file to get."));
        return;
    }
    Fetch(name);
}

void ftpform::FilelistDoubleClicked(QListWidgetItem* item)
{
    Fetch(NameOf(item));
}

void ftpform::SendClicked()
{
    SetBusy(true);
    Ftp1->RemoteFile = Ask("Remote File Name");
    std::string local = suite_.platform().dialogs.OpenFile("", HomeFolder());
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    Ftp1->LocalFile = local;
    // Read from the buttons again because FetchLinkedFile may have set another type without
    // changing them. Button 3 checked gives type 3.
    for (int i = 1; i <= 3; ++i) {
        if (Option1[i]->isChecked()) {
            Ftp1->TransferType = i;
        }
    }
    StartTransferTimer();
    Ftp1->SendFile();
}

void ftpform::OptionClicked(int index)
{
    Ftp1->TransferType = index;
}

void ftpform::Timer1Tick()
{
    Label3->setText(QStringLiteral("Transfered: ") + QString::number(Ftp1->BytesTransferred()));
}

void ftpform::OnFileSent(const std::string&, const std::string&)
{
    SetBusy(false);
    // A finished transfer stops its own timer here; one that fails is stopped in OnRequestFailed.
    StopTransferTimer();
    text3->setPlainText(QStringLiteral("File Sent"));
    ListRemoteDir();
}

void ftpform::OnFileReceived(const std::string&, const std::string&)
{
    SetBusy(false);
    StopTransferTimer();
    text3->setPlainText(QStringLiteral("File Saved"));
    Ftp1->ListDir();
}

// ---- Files

void ftpform::RenameClicked()
{
    SetBusy(true);
    std::string from = Selected(filelist);
    // Without a selected file no prompt appears, and to stays empty just as after a cancelled
    // prompt, so the one test below serves both.
    std::string to = from.empty() ? std::string() : Ask("RENAME To");
    if (to.empty()) {
        SetBusy(false);
        return;
    }
    Ftp1->RenameFrom = from;
    Ftp1->RenameTo = to;
    Ftp1->RenameFile();
}

void ftpform::OnFileRenamed(const std::string& from, const std::string& to, int code)
{
    SetBusy(false);
    text3->setPlainText(Q("RENAME : " + from + " / " + to + " / " + std::to_string(code)));
    ListRemoteDir();
}

void ftpform::DeleteClicked()
{
    std::string name = Selected(filelist);
    if (name.empty()) {
        return;
    }
    // Comes after the check, so that leaving without a selection has nothing to undo.
    SetBusy(true);
    Ftp1->DeleteName = name;
    Ftp1->DeleteFile();
}

void ftpform::DeleteFileClicked()
{
    std::string name = Ask("Filename to Delete");
    if (name.empty()) {
        return;
    }
    Ftp1->DeleteName = name;
    Ftp1->DeleteFile();
}

void ftpform::OnFileDeleted(const std::string&)
{
    text3->setPlainText(QStringLiteral("File Deleted"));
    // Also ends the busy state from DeleteClicked, as ListRemoteDir finishes with SetBusy(false).
    ListRemoteDir();
}

// ---- Cancel

void ftpform::CancelClicked()
{
    Ftp1->CancelRequest();
    // Shown as soon as the cancel is handed over, without waiting for an answer.
    text3->setPlainText(QStringLiteral("Request Canceled"));
}

void ftpform::CancelRequestClicked()
{
    CancelClicked();
}

void ftpform::CancelTransferClicked()
{
    Ftp1->CancelTransfer();
    text3->setPlainText(QStringLiteral("Transfer Canceled"));
}

// ---- Raw commands and queries

void ftpform::SendStringClicked()
{
    // The server's answer comes back through StringSent, and OnStringSent shows it beside the
    // string that was sent.
    Ftp1->CommandString = Ask("Enter a string to send to FTP server");
    Ftp1->SendString();
}

void ftpform::StatusClicked()
{
    Ftp1->QueryStatus();
}

void ftpform::SystemClicked()
{
    Ftp1->QuerySystem();
}

void ftpform::OnStringSent(const std::string& string, const std::string& reply, int code)
{
    text3->setPlainText(Q("SendString : " + string + "/" + reply + "/" + std::to_string(code)));
}

void ftpform::OnInfoReply(const std::string& request, const std::string& reply, int code)
{
    // Replies to both queries arrive through the same signal; the request's name sends each to its
    // own box, and an unknown name is dropped.
    if (request == "STATUS") {
        Text1->setPlainText(Q("STATUS:" + reply + " / " + std::to_string(code)));
    } else if (request == "SYSTEM") {
        Text2->setPlainText(Q("TYPE:" + reply + " / " + std::to_string(code)));
    }
}

void ftpform::OnRequestFailed(const std::string& text, int code)
{
    SetBusy(false);
    // Every failure is recorded here, even one the user is then asked about. Text "Refused" with
    // code 550 reads "Refused/550".
    Text4->setPlainText(Q(text + "/" + std::to_string(code)));
    // Copied and cleared at once, so a later failure is not taken for the log-on's. The ways that
    // try again set the member once more.
    bool logon = logonPending_;
    logonPending_ = false;
    // The log-on stopped before the password went out; it goes in the clear only if the user
    // says so, for this log-on.
    if (logon && code == FtpControl::kNoEncryption &&
        suite_.platform().dialogs.YesNo("This server does not offer encryption. Send your password unencrypted?")) {
        // The busy state and the flag were taken off above, so the second attempt has to set both
        // again before Logon.
        SetBusy(true);
        Ftp1->PlainPasswordAgreed = true;
        logonPending_ = true;
        Ftp1->Logon();
        return;
    }
    // True means that a new attempt is under way, and its outcome will be reported by its own
    // signal; the text of this failure is then not shown.
    if (logon && ResumeSshLogon(text, code)) {
        return;
    }
    // A request refused while another runs leaves that one (and its progress) going.
    if (code != 11000) {
        StopTransferTimer();
    }
    // Reached for an unknown host key when the user said no, or when no log-on was pending. The
    // other codes get their text from FailureText.
    text3->setPlainText(code == FtpControl::kUnknownHostKey
                            ? QStringLiteral("The server's host key was not trusted: nothing was sent.")
                            : Q(FailureText(text, code)));
}

// Turns a stopped log-on into a question and, if the answer allows it, calls Logon again with the
// answer stored in the control. On false nothing was restarted, and OnRequestFailed goes on to
// show the failure.
bool ftpform::ResumeSshLogon(const std::string& text, int code)
{
    Dialogs& dialogs = suite_.platform().dialogs;
    if (code == FtpControl::kUnknownHostKey) {
        if (!dialogs.YesNo(text + "\nAre you sure you want to continue connecting?")) {
            return false;
        }
        // Stays set through further rounds of the same log-on, for instance one that next stops
        // for a passphrase, until OnAddressFound takes it back.
        Ftp1->HostKeyAgreed = true;
    } else if (code == FtpControl::kPassphraseNeeded) {
        std::string passphrase = dialogs.MaskedInput(text + "\nPassphrase:");
        // An empty answer counts as giving up, the same as a cancelled prompt.
        if (passphrase.empty()) {
            return false;
        }
        Ftp1->KeyPassphrase = passphrase;
    } else {
        if (code == FtpControl::kChangedHostKey) {
            // A warning to read, with nothing to click that would go on.
            dialogs.Message(text);
        }
        // A changed host key and the codes not handled here end the log-on; only the changed key
        // brings a message box first.
        return false;
    }
    // OnRequestFailed has just cleared both, so they are set again; without logonPending_, a
    // second question in the same log-on would not be asked.
    SetBusy(true);
    logonPending_ = true;
    Ftp1->Logon();
    return true;
}

// ---- Close

void ftpform::CloseClicked()
{
    // Hides the window and keeps the object, so it can be shown again. Server, path, messages and
    // lists are emptied for that; user name, password, protocol and transfer type stay as they
    // are.
    hide();
    SetBusy(false);
    Text5->clear();
    Text5->hide();
    server_txt->clear();
    text3->clear();
    Text4->clear();
    dirlist->clear();
    filelist->clear();
}

}  // namespace tess
