/*
 * Turns FTP and SFTP requests into jobs for a worker and the worker's outcomes into Qt signals.
 * Each request method packs its fields into a Job for Start, which refuses unfit ones, adds the
 * connection details and posts the rest. Deliver takes the outcome, updates the session and emits
 * the signal. One job runs at a time, and the login state, directory and listing carry over from
 * one job to the next.
 */
#include "components/curl_ftp_control.h"

#include "components/curl_ftp_worker.h"
#include "components/curl_worker.h"
#include "components/ftp_listing_form.h"

#include <QMetaObject>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace tess {

namespace {

constexpr int kBusyCode = 11000;
constexpr int kBadNameCode = 501;
constexpr int kUnsupportedTypeCode = 504;

bool HasLineBreak(const std::string& s)
{
    // The length 3 keeps the NUL in the set; a plain C string would end before it. FTP commands
    // end at a line break, so a name holding one could start a second command.
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Anonymous log-ons give no secret away: they may go on in the clear.
bool IsAnonymous(const std::string& user)
{
    std::string u;
    for (char c : user) {
        u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // An empty user counts as anonymous, and after the lower-casing so does "Anonymous" or "FTP".
    return u.empty() || u == "anonymous" || u == "ftp";
}

}  // namespace

// What a and b hold depends on the kind: remote and local file for a transfer, old and new name
// for a rename.
CurlFtpControl::Job::Job(int k, std::string first, std::string second, int transferType)
    : kind(k)
    , a(std::move(first))
    , b(std::move(second))
    , type(transferType)
{
}

CurlFtpControl::CurlFtpControl(QObject* parent)
    : FtpControl(parent)
    , worker_(std::make_unique<Worker>(this))
{
}

CurlFtpControl::~CurlFtpControl() = default;

long CurlFtpControl::BytesTransferred() const
{
    return worker_->bytes;
}

void CurlFtpControl::SetBytesTransferred(long value)
{
    worker_->bytes = value;
}

std::string CurlFtpControl::DirectoryListing() const
{
    return listing_;
}

// Queued, so the signal comes after the request method has returned. The text is copied into the
// lambda, and Qt drops the call if the control is destroyed first.
void CurlFtpControl::FailLater(const std::string& text, int code)
{
    QMetaObject::invokeMethod(
        this, [this, text, code] { Q_EMIT RequestFailed(text, code); }, Qt::QueuedConnection);
}

// The first check that fails decides the message. Nothing in the control changes until all have
// passed, so a refused request does not disturb a running one.
void CurlFtpControl::Start(Job job)
{
    if (busy_) {
        FailLater("The FTP control is busy", kBusyCode);
        return;
    }
    if (!loggedOn_ && job.kind != kLogon && job.kind != kLogoff) {
        FailLater("Not logged on", kNotLoggedOnCode);
        return;
    }
    if (HasLineBreak(job.a) || (job.kind == kRenameFile && HasLineBreak(job.b))) {
        FailLater("A name or command may not hold a line break", kBadNameCode);
        return;
    }
    bool sftp = Protocol == Scheme::Sftp;
    if ((job.kind == kGetFile || job.kind == kSendFile) && job.type == Ebcdic) {
        FailLater(sftp ? "SFTP has no EBCDIC transfers: choose Binary." : "EBCDIC transfers are not supported.",
                  kUnsupportedTypeCode);
        return;
    }
    // SFTP moves bytes as they are; a file to convert would arrive unconverted without a word.
    if ((job.kind == kGetFile || job.kind == kSendFile) && job.type == Ascii && sftp) {
        FailLater("SFTP has no ASCII transfers: choose Binary.", kUnsupportedTypeCode);
        return;
    }
    // A path ending in "/" names a directory: fetching it would save its listing.
    bool needsFile = job.kind == kGetFile || job.kind == kSendFile || job.kind == kDeleteFile || job.kind == kRenameFile;
    // The test for empty must come before back(), which is undefined on an empty string.
    if (needsFile && (job.a.empty() || job.a.back() == '/' || (job.kind == kRenameFile && job.b.empty()))) {
        FailLater("No file name given", kBadNameCode);
        return;
    }
    HostPort endpoint = SplitHostPort(HostAddress);
    job.address = endpoint.host;
    job.sftp = sftp;
    // A port given in HostAddress wins; without one, SFTP gets 22 and FTP gets 21.
    job.port = endpoint.port > 0 ? endpoint.port : sftp ? 22 : 21;
    job.name = ServerName.empty() ? endpoint.host : ServerName;
    job.hostPort = UrlHost(job.name) + ":" + std::to_string(job.port);
    job.caFile = TrustedCaFile;
    job.user = FtpUser;
    job.password = FtpPassword;
    // For example, user "anna" requires TLS until PlainPasswordAgreed is set, while "ftp" or no
    // user does not.
    job.requireTls = !IsAnonymous(FtpUser) && !PlainPasswordAgreed;
    if (sftp) {
        const char* home = std::getenv("HOME");
        // getenv gives null when HOME is unset, and a std::string may not be built from null; the
        // folder is then "/.ssh".
        job.sshFolder = !SshFolder.empty() ? SshFolder : std::string(home ? home : "") + "/.ssh";
        job.passphrase = KeyPassphrase;
        // The agreement covers just the key recorded from the last failed logon, and it is passed
        // on only with a new logon.
        if (job.kind == kLogon && HostKeyAgreed) {
            job.acceptKey = offeredKey_;
        }
    }
    job.cwd = cwd_;
    busy_ = true;
    busyKind_ = job.kind;
    // Cleared before posting, or a cancel meant for the previous job would stop this one.
    worker_->abort = false;
    worker_->Post(std::move(job));
}

// The busy flag and the session state are settled before a signal goes out, so a slot can start
// the next request at once.
void CurlFtpControl::Deliver(const Outcome& o)
{
    busy_ = false;
    busyKind_ = 0;
    // Kept even when the job failed; an outcome without a listing leaves the old one in place.
    if (o.listing) {
        listing_ = *o.listing;
    }
    if (!o.ok) {
        if (o.kind == kLogon) {
            loggedOn_ = false;
            offeredKey_ = o.offeredKey;
        }
        Q_EMIT RequestFailed(o.text, o.code);
        return;
    }
    // Reached only on success, so a failed directory change keeps the former directory.
    cwd_ = o.cwd;
    switch (o.kind) {
    case kLogon:
        loggedOn_ = true;
        Q_EMIT LoggedOn();
        break;
    case kLogoff:
        loggedOn_ = false;
        listing_.clear();
        // Replaces the directory just taken from the outcome, so the next session starts at the
        // root.
        cwd_ = "/";
        Q_EMIT LoggedOff();
        break;
    case kChangeDir:
        Q_EMIT DirChanged(o.cwd);
        break;
    case kMakeDir:
        Q_EMIT DirMade(o.a);
        break;
    case kRemoveDir:
        Q_EMIT DirRemoved(o.a);
        break;
    case kDeleteFile:
        Q_EMIT FileDeleted(o.a);
        break;
    case kRenameFile:
        Q_EMIT FileRenamed(o.a, o.b, o.code);
        break;
    case kGetFile:
        Q_EMIT FileReceived(o.a, o.b);
        break;
    case kSendFile:
        // The arguments are swapped against FileReceived, so both signals name the source first.
        Q_EMIT FileSent(o.b, o.a);
        break;
    case kSendString:
        Q_EMIT StringSent(o.a, o.text, o.code);
        break;
    case kQueryStatus:
        Q_EMIT InfoReply("STATUS", o.text, o.code);
        break;
    case kQuerySystem:
        Q_EMIT InfoReply("SYSTEM", o.text, o.code);
        break;
    // A directory listing ends here without a signal; its text is already in listing_.
    default:
        break;
    }
}

void CurlFtpControl::Logon()
{
    Start(Job(kLogon));
}

void CurlFtpControl::Logoff()
{
    Start(Job(kLogoff));
}

void CurlFtpControl::ChangeDir()
{
    Start(Job(kChangeDir, RemoteDir));
}

void CurlFtpControl::MakeDir()
{
    Start(Job(kMakeDir, RemoteDir));
}

void CurlFtpControl::RemoveDir()
{
    Start(Job(kRemoveDir, RemoteDir));
}

void CurlFtpControl::DeleteFile()
{
    Start(Job(kDeleteFile, DeleteName));
}

void CurlFtpControl::RenameFile()
{
    Start(Job(kRenameFile, RenameFrom, RenameTo));
}

void CurlFtpControl::GetFile()
{
    Start(Job(kGetFile, RemoteFile, LocalFile, TransferType));
}

void CurlFtpControl::SendFile()
{
    Start(Job(kSendFile, RemoteFile, LocalFile, TransferType));
}

void CurlFtpControl::SendString()
{
    Start(Job(kSendString, CommandString));
}

void CurlFtpControl::QueryStatus()
{
    Start(Job(kQueryStatus));
}

void CurlFtpControl::QuerySystem()
{
    Start(Job(kQuerySystem));
}

// Only raises a flag for the worker. The control stays busy until Deliver runs, and an idle
// control ignores the call.
void CurlFtpControl::CancelRequest()
{
    if (busy_) {
        worker_->abort = true;
    }
}

// Leaves other work alone: a logon or a listing under way is not stopped.
void CurlFtpControl::CancelTransfer()
{
    if (busy_ && (busyKind_ == kGetFile || busyKind_ == kSendFile)) {
        worker_->abort = true;
    }
}

// Carries no path of its own; Start adds the current directory to the job.
void CurlFtpControl::ListDir()
{
    Start(Job(kListDir));
}

}  // namespace tess
