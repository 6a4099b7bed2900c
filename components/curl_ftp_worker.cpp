/*
 * Runs the FTP and SFTP requests of one control on a thread of its own. Post puts a job in a
 * one-place slot, Loop takes it out and Execute turns it into an Outcome, which goes back to the
 * control's thread as a queued call to Deliver. A request sets up the libcurl handle with Prepare,
 * adds its own options and then calls Perform; while that runs, OnDebug collects the server
 * dialogue in exchanges_, which ReplyTo and Fail read afterwards. The multi handle keeps the
 * connection between requests, and Reset drops it at log-on and log-off. The libcurl handles have
 * no lock: they belong to the worker thread until the destructor has joined it.
 */
#include "components/curl_ftp_worker.h"

#include "components/curl_worker.h"
#include "components/ftp_listing_form.h"
#include "components/ssh_host_keys.h"

#include <QMetaObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tess {

namespace {

// Network failures in the codes of the suite's error table.
constexpr int kFileErrorCode = 24;
constexpr int kConnectionResetCode = 54;
constexpr int kTimedOutCode = 60;
constexpr int kRefusedCode = 61;
constexpr int kDisconnectedCode = 101;
constexpr int kNoDataConnectionCode = 425;
constexpr int kLocalFileCode = 926;
constexpr int kHostNotFoundCode = 1001;
constexpr int kCannotConnectCode = 1013;
constexpr int kCancelledCode = 42;
// Stands for a refusal over SFTP, where the server sends no three-digit reply to pass on.
constexpr int kRefusedByServerCode = 550;
// Measured on loopback against curl's own client (bench/ftp_bench.sh): larger buffers did not help.
constexpr long kBufferSize = 100 * 1024;
constexpr long kUploadBufferSize = 256 * 1024;
// SFTP keeps as many requests in flight as one buffer holds (libssh2): libcurl's largest buffers.
constexpr long kSftpBufferSize = 2 * 1024 * 1024;

// Percent-encodes every byte of a path except unreserved ones and "/".
std::string EscapePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: a negative char would be undefined for isalnum and would
    // give a negative index into hex. A blank (0x20) becomes "%20", and a two-byte UTF-8 letter
    // such as C3 A9 becomes "%C3%A9".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// ftp://host:port/%2F<absolute path> (sftp://host:port/<absolute path>), with a trailing "/" for
// a directory.
std::string Url(bool sftp, const std::string& hostPort, const std::string& absPath, bool directory)
{
    std::string rest = absPath.size() > 1 ? EscapePath(absPath.substr(1)) : std::string();
    std::string url = sftp ? "sftp://" + hostPort + "/" + rest : "ftp://" + hostPort + "/%2F" + rest;
    // libcurl takes a URL ending in "/" as a directory to list and otherwise as a file to fetch. A
    // path that already ends in a slash gets no second one, while the root gets one in any case.
    if (directory && (rest.empty() || url.back() != '/')) {
        url += '/';
    }
    return url;
}

// A server's reply line without its code: "550 No such file." gives "No such file.".
std::string ReplyText(const std::string& line)
{
    // The dash is accepted as well as the blank, so the first line of a multi-line reply loses its
    // code too: "211-Features:" gives "Features:". Lines in the middle of a reply, which need not
    // start with a digit, come back whole.
    if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && (line[3] == ' ' || line[3] == '-')) {
        return line.substr(4);
    }
    return line;
}

// A failed request's code in the suite's error table where one fits.
int NetworkCode(CURLcode rc)
{
    // Used only after the cases with a better answer, such as a server reply or a refused
    // certificate, have been dealt with by Fail or FailSftp. Anything not listed ends as the
    // general connection failure.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHostNotFoundCode;
    case CURLE_COULDNT_CONNECT:
        return kRefusedCode;
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOutCode;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return kConnectionResetCode;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return kDisconnectedCode;
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return kNoDataConnectionCode;
    case CURLE_WRITE_ERROR:
        return kFileErrorCode;
    case CURLE_READ_ERROR:
        return kLocalFileCode;
    default:
        return kCannotConnectCode;
    }
}

}  // namespace

// libcurl is made ready before the thread exists, so Loop can use it from its first job. The
// thread starts in the body, when the members have been initialized.
CurlFtpControl::Worker::Worker(CurlFtpControl* owner)
    : owner_(owner)
{
    EnsureCurlReady();
    thread_ = std::thread([this] { Loop(); });
}

CurlFtpControl::Worker::~Worker()
{
    {
        // stop_ is set under the mutex so that Loop cannot check it, find it false and then sleep
        // through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // Ends a transfer that is still running: OnProgress sees the flag and makes libcurl give up.
    // Without it, join would wait until the transfer finished by itself.
    abort = true;
    cv_.notify_all();
    thread_.join();
    // Only after the join may this thread touch the handles. An outcome still queued for the owner
    // is dropped by Qt once the owner is destroyed.
    Reset();
}

// There is one slot and no queue: a second job posted before Loop has taken the first would
// replace it. The caller must therefore hold back new requests while one is pending.
void CurlFtpControl::Worker::Post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
    }
    cv_.notify_all();
}

void CurlFtpControl::Worker::Loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || job_.has_value(); });
            // Stopping goes before a waiting job, so a job posted just before destruction is not
            // run.
            if (stop_) {
                return;
            }
            // The job is moved out and the slot emptied under the lock, but Execute runs after the
            // lock is released. Post and the destructor thus never wait for the network.
            job = std::move(*job_);
            job_.reset();
        }
        Outcome outcome = Execute(job);
        // The outcome is copied into the call, since this loop's own goes away at the end of the
        // round. Deliver then runs in the owner's thread, and the control's members need no lock.
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, outcome] { owner->Deliver(outcome); }, Qt::QueuedConnection);
    }
}

// Gives the job's kind, directory and arguments back in the outcome, so that Deliver can tell what
// was asked. out.cwd starts as the old directory and changes only when a log-on or a change of
// directory succeeds.
CurlFtpControl::Outcome CurlFtpControl::Worker::Execute(const Job& job)
{
    Outcome out;
    out.kind = job.kind;
    out.cwd = job.cwd;
    out.a = job.a;
    out.b = job.b;
    // Points into Loop's local job, so it is good only while this call runs. The callbacks and
    // Fail reach the job through it.
    current_ = &job;
    if (job.sftp) {
        ExecuteSftp(job, out);
        return out;
    }
    switch (job.kind) {
    case kLogon:
        // A log-on starts on a new connection and forgets what the last server could do. Probe
        // must come before ListInto, because it decides between MLSD and LIST. The empty directory
        // asks for the place where the server puts the user.
        Reset();
        if (Probe(job, out)) {
            ListInto(job, "", out, true);
        } else {
            Reset();
        }
        break;
    case kLogoff:
        Reset();
        out.ok = true;
        break;
    case kChangeDir: {
        std::string dir = ResolveRemotePath(job.cwd, job.a);
        // The URL names the full path and libcurl changes no directory itself, so the CWD is sent
        // as a command of its own. If the server refuses it, the request ends before the listing
        // and out.cwd keeps the old directory.
        if (ListInto(job, dir, out, false, {"CWD " + dir})) {
            out.cwd = dir;
        }
        break;
    }
    case kMakeDir:
        ListInto(job, job.cwd, out, false, {"MKD " + ResolveRemotePath(job.cwd, job.a)});
        break;
    case kRemoveDir:
        ListInto(job, job.cwd, out, false, {"RMD " + ResolveRemotePath(job.cwd, job.a)});
        break;
    case kDeleteFile:
        ListInto(job, job.cwd, out, false, {"DELE " + FilePath(job.cwd, job.a)});
        break;
    case kRenameFile:
        // RNTO must directly follow RNFR, and quoted commands go out in the order given. The reply
        // to RNTO can still be looked up afterwards, because exchanges_ is not cleared before the
        // next Prepare.
        if (ListInto(job, job.cwd, out, false,
                     {"RNFR " + FilePath(job.cwd, job.a), "RNTO " + FilePath(job.cwd, job.b)})) {
            out.code = ReplyTo("RNTO").code;
        }
        break;
    case kGetFile:
        GetFile(job, out);
        break;
    case kSendFile:
        SendFileAndList(job, out);
        break;
    case kSendString:
        Command(job, job.a, out);
        break;
    case kQueryStatus:
        Command(job, "STAT", out);
        break;
    case kQuerySystem:
        Command(job, "SYST", out);
        break;
    case kListDir:
        ListInto(job, job.cwd, out, false);
        break;
    }
    return out;
}

void CurlFtpControl::Worker::ExecuteSftp(const Job& job, Outcome& out)
{
    switch (job.kind) {
    case kLogon:
        Reset();
        // SftpKeyReady chooses keyFile_, which PrepareSsh reads when ListInto sets up the
        // connection, so the order matters. If a passphrase is missing, the log-on ends here
        // without contacting the server.
        if (!SftpKeyReady(job, out) || !ListInto(job, "", out, true)) {
            Reset();
        }
        break;
    case kLogoff:
        Reset();
        out.ok = true;
        break;
    case kChangeDir: {
        std::string dir = ResolveRemotePath(job.cwd, job.a);
        // No command is needed before the listing: reading the directory already shows whether it
        // can be entered.
        if (ListInto(job, dir, out, false)) {
            out.cwd = dir;
        }
        break;
    }
    case kMakeDir:
        ListInto(job, job.cwd, out, false, {"mkdir " + SftpArg(ResolveRemotePath(job.cwd, job.a))});
        break;
    case kRemoveDir:
        ListInto(job, job.cwd, out, false, {"rmdir " + SftpArg(ResolveRemotePath(job.cwd, job.a))});
        break;
    case kDeleteFile:
        // SFTP's remove takes a link away, never what it points to.
        ListInto(job, job.cwd, out, false, {"rm " + SftpArg(FilePath(job.cwd, job.a))});
        break;
    case kRenameFile:
        ListInto(job, job.cwd, out, false,
                 {"rename " + SftpArg(FilePath(job.cwd, job.a)) + " " + SftpArg(FilePath(job.cwd, job.b))});
        break;
    case kGetFile:
        GetFile(job, out);
        break;
    case kSendFile:
        SendFileAndList(job, out);
        break;
    case kSendString:
        // One of libcurl's SFTP commands ("chmod 644 file", "ln target link", ...), as typed.
        if (ListInto(job, job.cwd, out, false, {job.a})) {
            out.text = "OK";
        }
        break;
    case kQueryStatus:
        // SFTP has no counterpart to STAT, so the answer is put together from the job alone and
        // nothing is sent. It does not show whether the connection is still up.
        out.text = "Connected to " + job.hostPort + " by SFTP as " + job.user + ", in " + job.cwd;
        out.ok = true;
        break;
    case kQuerySystem:
        out.text = "SFTP (SSH File Transfer Protocol)";
        out.ok = true;
        break;
    case kListDir:
        ListInto(job, job.cwd, out, false);
        break;
    }
}

void CurlFtpControl::Worker::SendFileAndList(const Job& job, Outcome& out)
{
    if (SendFile(job, out)) {
        // The file is there even when the new listing cannot be had.
        Outcome listed = out;
        // The listing works on a copy. If it fails, the error text and code go into the copy and
        // are dropped with it, and the upload still counts as done.
        if (ListInto(job, job.cwd, listed, false)) {
            out = listed;
        }
        out.ok = true;
    }
}

// libcurl splits its SFTP commands at blanks, so a path goes in double quotes, with quotes and
// backslashes inside it escaped. The name a "b" becomes "a \"b\"" with the outer quotes included.
std::string CurlFtpControl::Worker::SftpArg(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Makes a file name absolute: "a.txt" in "/pub" gives "/pub/a.txt", and in "/" it gives "/a.txt"
// without a doubled slash. A name that starts with "/" is used as it is, and ".." is not worked
// out here.
std::string CurlFtpControl::Worker::FilePath(const std::string& cwd, const std::string& name)
{
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return cwd == "/" ? "/" + name : cwd + "/" + name;
}

// Closes the connection and brings the worker back to its first state. Each pointer is set to
// null, so a second call does nothing and the next Prepare and Perform create new handles. Fail
// reads curl_, so it has to run before this.
void CurlFtpControl::Worker::Reset()
{
    mlsd_ = false;
    if (resolve_) {
        libcurl::slist_free_all(resolve_);
        resolve_ = nullptr;
    }
    if (curl_) {
        libcurl::easy_cleanup(curl_);
        curl_ = nullptr;
    }
    if (multi_) {
        libcurl::multi_cleanup(multi_);  // says QUIT on the connection it keeps
        multi_ = nullptr;
    }
}

// Does the work of a blocking transfer, but on a multi handle that outlives the request. The open
// connection is stored there and the next request finds it again.
CURLcode CurlFtpControl::Worker::Perform()
{
    if (!multi_) {
        multi_ = libcurl::multi_init();
    }
    libcurl::multi_add_handle(multi_, curl_);
    int running = 1;
    CURLcode rc = CURLE_OK;
    while (running) {
        CURLMcode mc = libcurl::multi_perform(multi_, &running);
        if (mc != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running) {
            // Waits for network activity, but for at most 10 ms, so that multi_perform soon calls
            // OnProgress again and a cancelled request ends quickly even when the server is
            // silent.
            libcurl::multi_poll(multi_, nullptr, 0, 10, nullptr);
        }
    }
    int left = 0;
    // multi_perform reports only that the loop has worked; the transfer's own result comes as a
    // message. It has to be read before the handle is removed, because removal discards it.
    while (CURLMsg* msg = libcurl::multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_) {
            rc = msg->data.result;
        }
    }
    // Takes the easy handle out so that the next request can set it up and add it again. The
    // connection stays behind in multi_.
    libcurl::multi_remove_handle(multi_, curl_);
    return rc;
}

// Sets what the requests have in common. It must be called first in each request, since it wipes
// the options of the one before; callers add theirs afterwards.
void CurlFtpControl::Worker::Prepare(const Job& job, const std::string& url)
{
    if (!curl_) {
        curl_ = libcurl::easy_init();
    }
    // Clears the options, among them custom commands, upload mode and callbacks, but not the
    // connection. Without it a LIST after an upload would still be an upload.
    libcurl::easy_reset(curl_);
    // References obtained from ReplyTo end here. What Fail and ReplyTo see afterwards belongs to
    // this request alone.
    exchanges_.clear();
    libcurl::easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // Connect to the address looked up already, while TLS checks the certificate against the
    // name the user typed.
    if (resolve_) {
        libcurl::slist_free_all(resolve_);
    }
    // libcurl keeps the pointer and does not copy the list, so the list is held in a member until
    // the next Prepare or Reset.
    resolve_ = PinnedAddress(job.name, job.port, job.address);
    libcurl::easy_setopt(curl_, CURLOPT_RESOLVE, resolve_);
    libcurl::easy_setopt(curl_, CURLOPT_USERNAME, job.user.c_str());
    current_ = &job;
    // A verdict left from an earlier log-on would make FailSftp report a host key problem for an
    // unrelated failure.
    refusedKey_.reset();
    errorText_[0] = '\0';
    libcurl::easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText_);
    if (job.sftp) {
        PrepareSsh(job);
    } else {
        libcurl::easy_setopt(curl_, CURLOPT_PASSWORD, job.password.c_str());
        // A named user's password goes in the clear only with the user's consent.
        SetMailTls(curl_, job.requireTls, job.caFile);
        // The certificate's names, for telling the user which name it is for when it is refused.
        libcurl::easy_setopt(curl_, CURLOPT_CERTINFO, 1L);
        // The whole path goes out in a single command, with no CWD for each directory on the way.
        // The paths sent are absolute, so they do not depend on where the server thinks the
        // session is.
        libcurl::easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    }
    // libcurl must not use signals for its timeouts here, as they would hit the whole process and
    // not just this thread.
    libcurl::easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    libcurl::easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that leaves a command unanswered for 60 seconds ends the request as timed out,
    // which NetworkCode turns into 60. A long transfer that keeps moving is not cut off by this.
    libcurl::easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    libcurl::easy_setopt(curl_, CURLOPT_BUFFERSIZE, job.sftp ? kSftpBufferSize : kBufferSize);
    libcurl::easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, job.sftp ? kSftpBufferSize : kUploadBufferSize);
    // Progress calls are off by default. Without them OnProgress would not run, and neither
    // cancelling nor the byte count would work.
    libcurl::easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    libcurl::easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
    libcurl::easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // OnDebug is called only in verbose mode. It fills exchanges_, so turning this off would take
    // away the server's replies and the MLSD detection.
    libcurl::easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    libcurl::easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &Worker::OnDebug);
    libcurl::easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
}

void CurlFtpControl::Worker::PrepareSsh(const Job& job)
{
    libcurl::easy_setopt(curl_, CURLOPT_SSH_HOSTKEYFUNCTION, &Worker::OnHostKey);
    libcurl::easy_setopt(curl_, CURLOPT_SSH_HOSTKEYDATA, this);
    // With a password only that method is allowed, and neither the agent nor a key file is tried.
    if (!job.password.empty()) {
        libcurl::easy_setopt(curl_, CURLOPT_PASSWORD, job.password.c_str());
        libcurl::easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD));
        return;
    }
    // When there is neither agent nor key file, types stays 0 and no method is allowed; FailSftp
    // has its own text for that case.
    long types = 0;
    if (HasAgent()) {
        types |= CURLSSH_AUTH_AGENT;
    }
    if (!keyFile_.empty()) {
        types |= CURLSSH_AUTH_PUBLICKEY;
        libcurl::easy_setopt(curl_, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile_.c_str());
        // Empty: the public key is derived from the private one.
        libcurl::easy_setopt(curl_, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        libcurl::easy_setopt(curl_, CURLOPT_KEYPASSWD, job.passphrase.c_str());
    }
    libcurl::easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES, types);
}

bool CurlFtpControl::Worker::HasAgent()
{
    const char* sock = std::getenv("SSH_AUTH_SOCK");
    return sock && *sock;
}

// Picks the key file for a log-on without password. keyFile_ stays set after the log-on, because a
// later request may have to log on again. Returning true with an empty keyFile_ is normal: a
// password was given, or the folder holds none of the files and only the agent is left.
bool CurlFtpControl::Worker::SftpKeyReady(const Job& job, Outcome& out)
{
    keyFile_.clear();
    if (!job.password.empty()) {
        return true;
    }
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        std::string path = job.sshFolder + "/" + name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The first file that can be opened is the one used. If the server refuses it, the later
        // names are not tried.
        keyFile_ = path;
        if (PrivateKeyEncrypted(text.str()) && job.passphrase.empty()) {
            out.text = "The key file " + path + " needs its passphrase.";
            out.code = FtpControl::kPassphraseNeeded;
            return false;
        }
        return true;
    }
    return true;
}

// Called by libcurl during Perform, on the worker thread, before the user is authenticated. Any
// answer other than CURLKHMATCH_OK ends the connection. The verdict is left in refusedKey_ and the
// key in offered_ for FailSftp to explain.
int CurlFtpControl::Worker::OnHostKey(void* self, int, const char* key, size_t length)
{
    auto* w = static_cast<Worker*>(self);
    const Job& job = *w->current_;
    // The key may hold zero bytes, so it is copied by its length.
    std::string blob(key, length);
    std::string file = job.sshFolder + "/known_hosts";
    std::string known;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        known = text.str();
    }
    HostKeyVerdict verdict = CheckKnownHosts(known, job.name, job.port, blob);
    if (verdict == HostKeyVerdict::Known) {
        return CURLKHMATCH_OK;
    }
    w->offered_ = blob;
    // Consent covers just the key the user was shown: it must match byte for byte, and only for a
    // host with no entry. If the server now offers another key, the user is asked again; a changed
    // or revoked key cannot be accepted this way.
    if (verdict == HostKeyVerdict::Unknown && !job.acceptKey.empty() && job.acceptKey == blob) {
        // Kept for the next log-on as OpenSSH keeps it; a file that cannot be written only
        // means the user is asked again next time.
        mkdir(job.sshFolder.c_str(), 0700);
        std::ofstream outFile(file, std::ios::binary | std::ios::app);
        // If the last line of the file has no line end, the new entry would otherwise be joined to
        // it and spoil both.
        if (!known.empty() && known.back() != '\n') {
            outFile << '\n';
        }
        outFile << KnownHostsLine(job.name, job.port, blob);
        return CURLKHMATCH_OK;
    }
    w->refusedKey_ = verdict;
    return verdict == HostKeyVerdict::Unknown ? CURLKHMATCH_MISSING : CURLKHMATCH_MISMATCH;
}

// Makes the connection and logs on without transferring anything, then asks for the server's
// features. The "*" tells libcurl to go on when FEAT is refused, so an older server passes with
// mlsd_ false and is listed with LIST.
bool CurlFtpControl::Worker::Probe(const Job& job, Outcome& out)
{
    Prepare(job, "ftp://" + job.hostPort + "/");
    libcurl::easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_slist* list = libcurl::slist_append(nullptr, "*FEAT");
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, list);
    CURLcode rc = Perform();
    // libcurl does not copy the command list, so it must live until Perform returns. The option is
    // cleared before the list is freed, leaving no stale pointer in the handle.
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    libcurl::slist_free_all(list);
    if (rc != CURLE_OK) {
        Fail(rc, out);
        return false;
    }
    const Exchange& feat = ReplyTo("FEAT");
    if (feat.code == 211) {
        for (const std::string& line : feat.lines) {
            std::size_t at = line.find_first_not_of(' ');
            // Servers announce MLSD under the name MLST, on an indented line such as " MLST
            // type*;size*;". The length is checked first so that four characters can be compared.
            if (at != std::string::npos && line.size() >= at + 4 && line.compare(at, 4, "MLST") == 0) {
                mlsd_ = true;
            }
        }
    }
    return true;
}

// Sends the quoted commands and then lists dir over the same connection. The commands carry no
// "*", so the first refusal ends the request before the rest and the listing. That is how the
// callers make a change and get the new listing in one request.
bool CurlFtpControl::Worker::ListInto(const Job& job, const std::string& dir, Outcome& out, bool logon,
                                      const std::vector<std::string>& quote)
{
    // With no directory given, the path is left relative, so the server's own starting directory
    // is listed; for SFTP, "/~/" means the user's home.
    std::string url = !dir.empty() ? Url(job.sftp, job.hostPort, dir, true)
                      : job.sftp   ? "sftp://" + job.hostPort + "/~/"
                                   : "ftp://" + job.hostPort + "/";
    Prepare(job, url);
    if (mlsd_) {
        libcurl::easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, "MLSD");
    }
    std::string body;
    libcurl::easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Worker::OnString);
    libcurl::easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    curl_slist* list = nullptr;
    for (const std::string& q : quote) {
        list = libcurl::slist_append(list, q.c_str());
    }
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, list);
    CURLcode rc = Perform();
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    libcurl::slist_free_all(list);
    if (rc != CURLE_OK) {
        // Fail comes before Reset because it may still ask the handle for the certificate's data.
        Fail(rc, out);
        if (logon) {
            Reset();
        }
        return false;
    }
    if (logon) {
        char* entry = nullptr;
        // The string belongs to the handle, so it is turned into out.cwd at once. A server that
        // names no absolute directory puts the control in "/".
        libcurl::easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
        out.cwd = entry && entry[0] == '/' ? ResolveRemotePath("/", entry) : "/";
    }
    out.listing = job.sftp ? FormSftpListing(body) : mlsd_ ? FormMlsdListing(body) : FormListing(body);
    out.ok = true;
    return true;
}

// Sends one raw FTP command and returns the server's answer as text. The reply "214-Commands:", "
// LIST", "214 End" becomes three lines, "Commands:", " LIST" and "End", joined with CR LF. A 5xx
// reply also gives ok, with its number in out.code.
void CurlFtpControl::Worker::Command(const Job& job, const std::string& command, Outcome& out)
{
    Prepare(job, Url(false, job.hostPort, job.cwd, true));
    libcurl::easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // "*": a refusal is an answer to show, not a failure of the request.
    curl_slist* list = libcurl::slist_append(nullptr, ("*" + command).c_str());
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, list);
    CURLcode rc = Perform();
    libcurl::easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    libcurl::slist_free_all(list);
    if (rc != CURLE_OK) {
        Fail(rc, out);
        return;
    }
    const Exchange& reply = ReplyTo(command);
    std::string text;
    for (const std::string& line : reply.lines) {
        text += (text.empty() ? "" : "\r\n") + ReplyText(line);
    }
    out.text = text;
    out.code = reply.code;
    out.ok = true;
}

// Downloads into a temporary file next to the target and renames it at the end. Until then a local
// file of that name stays untouched, and a failed or cancelled download leaves it as it was.
void CurlFtpControl::Worker::GetFile(const Job& job, Outcome& out)
{
    std::string local = job.b;
    std::string temp;
    int fd = CreateBeside(local, temp);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        // Here the file was created but fdopen failed, so nothing else owns the descriptor and it
        // must be closed by hand. Otherwise fclose closes it.
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        out.text = "The local file cannot be written";
        out.code = kFileErrorCode;
        return;
    }
    Prepare(job, Url(job.sftp, job.hostPort, FilePath(job.cwd, job.a), false));
    if (!job.sftp) {
        libcurl::easy_setopt(curl_, CURLOPT_TRANSFERTEXT, job.type == Ascii ? 1L : 0L);
    }
    libcurl::easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Worker::OnFile);
    libcurl::easy_setopt(curl_, CURLOPT_WRITEDATA, file);
    counting_ = true;
    CURLcode rc = Perform();
    counting_ = false;
    bool written = fflush(file) == 0;
    // fclose stands on the left so that it runs even when the flush failed. A full disk may show
    // only at these two steps, so both are checked before the rename.
    written = fclose(file) == 0 && written;
    // The rename is evaluated last, and only when the transfer and the writing both succeeded.
    if (rc != CURLE_OK || !written || std::rename(temp.c_str(), local.c_str()) != 0) {
        unlink(temp.c_str());
        if (rc != CURLE_OK) {
            Fail(rc, out);
        } else {
            out.text = "The local file cannot be written";
            out.code = kFileErrorCode;
        }
        return;
    }
    out.ok = true;
}

// Opens the local file before anything is set up, so an unreadable file costs no contact with the
// server. It leaves out.ok to SendFileAndList.
bool CurlFtpControl::Worker::SendFile(const Job& job, Outcome& out)
{
    std::string local = job.b;
    FILE* file = std::fopen(local.c_str(), "rb");
    if (!file) {
        out.text = "The local file cannot be read";
        out.code = kLocalFileCode;
        return false;
    }
    Prepare(job, Url(job.sftp, job.hostPort, FilePath(job.cwd, job.a), false));
    libcurl::easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    if (job.type == Ascii && !job.sftp) {
        // Text goes over the wire with CR LF line ends; the server writes its own.
        libcurl::easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 1L);
        libcurl::easy_setopt(curl_, CURLOPT_CRLF, 1L);
    }
    libcurl::easy_setopt(curl_, CURLOPT_READFUNCTION, &Worker::OnRead);
    libcurl::easy_setopt(curl_, CURLOPT_READDATA, file);
    counting_ = true;
    CURLcode rc = Perform();
    counting_ = false;
    std::fclose(file);
    if (rc != CURLE_OK) {
        Fail(rc, out);
        return false;
    }
    return true;
}

// Turns a libcurl failure into text and code, the most telling cause first. The TLS cases go
// before the server's reply: a server without TLS answers the request for it with a 5xx, and that
// number would hide kNoEncryption.
void CurlFtpControl::Worker::Fail(CURLcode rc, Outcome& out)
{
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        out.text = "Request canceled";
        out.code = kCancelledCode;
        return;
    }
    if (current_ && current_->sftp) {
        FailSftp(rc, out);
        return;
    }
    switch (rc) {
    case CURLE_USE_SSL_FAILED:
        out.text = "This server does not offer encryption.";
        out.code = FtpControl::kNoEncryption;
        return;
    case CURLE_PEER_FAILED_VERIFICATION:
        out.text = CertificateRefusal();
        out.code = FtpControl::kCertificateRefused;
        return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        out.text = std::string("No safe connection: ") + libcurl::easy_strerror(rc);
        out.code = kCannotConnectCode;
        return;
    default:
        break;
    }
    // Prefers the server's own words: "550 No such file." gives code 550 and the text "No such
    // file.". The last line is used because it closes a multi-line reply.
    if (!exchanges_.empty() && exchanges_.back().code >= 400) {
        const Exchange& last = exchanges_.back();
        out.text = last.lines.empty() ? std::string() : ReplyText(last.lines.back());
        out.code = last.code;
        return;
    }
    out.text = libcurl::easy_strerror(rc);
    out.code = NetworkCode(rc);
}

std::string CurlFtpControl::Worker::CertificateRefusal()
{
    std::string detail = errorText_;
    std::string name = current_ ? current_->name : std::string();
    curl_certinfo* info = nullptr;
    libcurl::easy_getinfo(curl_, CURLINFO_CERTINFO, &info);
    // libcurl has one result code for both causes, so the wording of its error text decides
    // between a wrong name and an untrusted issuer.
    bool nameMismatch = detail.find("host name") != std::string::npos ||
                        detail.find("subject name") != std::string::npos ||
                        detail.find("does not match") != std::string::npos;
    if (nameMismatch) {
        std::string names;
        if (info && info->num_of_certs > 0) {
            // Entry 0 is the server's own certificate. The alternative names win over the subject
            // whichever comes first: they overwrite it, while the subject is taken only when names
            // is still empty.
            for (curl_slist* field = info->certinfo[0]; field; field = field->next) {
                std::string f = field->data;
                static const std::string san = "X509v3 Subject Alternative Name:";
                static const std::string subject = "Subject:";
                if (f.rfind(san, 0) == 0) {
                    names = f.substr(san.size());
                } else if (names.empty() && f.rfind(subject, 0) == 0) {
                    names = f.substr(subject.size());
                }
            }
        }
        // "DNS:a.example, DNS:b.example" becomes "a.example, b.example". The search goes on from
        // the place of the last removal.
        for (const std::string tag : {"DNS:", "IP Address:"}) {
            for (std::size_t at = names.find(tag); at != std::string::npos; at = names.find(tag, at)) {
                names.erase(at, tag.size());
            }
        }
        std::size_t first = names.find_first_not_of(' ');
        names = first == std::string::npos ? std::string() : names.substr(first);
        std::string text = "The server's certificate is not for " + name;
        return names.empty() ? text + "." : text + ": it is for " + names + ".";
    }
    std::string text = "The server's certificate is not from a trusted issuer";
    std::size_t colon = detail.find("problem: ");
    // "problem: " is 9 characters long, so "SSL certificate problem: self-signed certificate" adds
    // "(self-signed certificate)" to the text.
    return colon == std::string::npos ? text + "." : text + " (" + detail.substr(colon + 9) + ").";
}

void CurlFtpControl::Worker::FailSftp(CURLcode rc, Outcome& out)
{
    const Job& job = *current_;
    // A refused host key is checked first, since libcurl's result does not tell an unknown key
    // from a changed or revoked one. Only the unknown case hands the key back in offeredKey, so
    // only there can the user agree to it.
    if (refusedKey_) {
        std::string what = SshKeyLabel(offered_) + " key fingerprint is " + SshFingerprint(offered_) + ".";
        std::string known = job.sshFolder + "/known_hosts";
        switch (*refusedKey_) {
        case HostKeyVerdict::Unknown:
            out.text = "The authenticity of host '" + job.name + " (" + job.address + ")' can't be established.\n" +
                       what + "\nThis key is not known by any other names.";
            out.code = FtpControl::kUnknownHostKey;
            out.offeredKey = offered_;
            return;
        case HostKeyVerdict::Revoked:
            out.text = "The host key of " + job.name + " is marked as revoked in " + known + ". " + what +
                       " Log-on refused.";
            break;
        default:
            out.text = "WARNING: THE HOST KEY OF " + job.name + " HAS CHANGED! Someone could be eavesdropping, "
                       "or the host key was replaced. " + what + " " + known +
                       " holds another key for this host. Log-on refused.";
            break;
        }
        out.code = FtpControl::kChangedHostKey;
        return;
    }
    std::string detail = errorText_[0] ? std::string(errorText_) : libcurl::easy_strerror(rc);
    switch (rc) {
    case CURLE_LOGIN_DENIED:
        out.code = kNotLoggedOnCode;
        if (!job.password.empty()) {
            out.text = "Log-on as " + job.user + " by password refused.";
        } else {
            std::string tried;
            // Uses the same two conditions as PrepareSsh, so the text names the methods that were
            // allowed: "the SSH agent", "the key file" with its path, or both joined with "and".
            if (HasAgent()) {
                tried = "the SSH agent";
            }
            if (!keyFile_.empty()) {
                tried += (tried.empty() ? "the key file " : " and the key file ") + keyFile_;
            }
            out.text = tried.empty() ? "Log-on as " + job.user + " refused: no password, no SSH agent and no key file in " +
                                           job.sshFolder + "."
                                     : "Log-on as " + job.user + " by " + tried + " refused.";
        }
        return;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        out.text = detail;
        out.code = kRefusedByServerCode;
        return;
    default:
        out.text = detail;
        out.code = rc == CURLE_SSH ? kCannotConnectCode : NetworkCode(rc);
        return;
    }
}

// Creates a new file in the target's directory, so that the later rename stays within one file
// system. Returns the descriptor with the name in temp, or -1 on failure.
int CurlFtpControl::Worker::CreateBeside(const std::string& path, std::string& temp)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process number keeps programs apart, and the atomic counter keeps the workers of
        // several controls apart. "a.txt" in process 123 gives "a.txt.part123-0", then
        // "a.txt.part123-1".
        temp = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes open fail when the name exists, so no file is overwritten; that case alone
        // leads to another try. Mode 0666 is narrowed by the umask, giving the finished file
        // ordinary permissions.
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Searches from the newest exchange back. A command matches whole or when followed by a blank:
// "RNTO" finds "RNTO /pub/b", while "STAT" does not find "STATUS". The result must not be kept
// past the next Prepare.
const Exchange& CurlFtpControl::Worker::ReplyTo(const std::string& command)
{
    static const Exchange none;
    for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it) {
        if (it->command == command || it->command.rfind(command + " ", 0) == 0) {
            return *it;
        }
    }
    return none;
}

int CurlFtpControl::Worker::OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                                       curl_off_t ulnow)
{
    (void)dltotal;
    (void)ultotal;
    auto* w = static_cast<Worker*>(self);
    // A download moves dlnow and an upload moves ulnow. The count is stored only while counting_
    // is set, so listings do not disturb it, and a zero at the start leaves the old value.
    curl_off_t now = dlnow > 0 ? dlnow : ulnow;
    if (w->counting_ && now > 0) {
        w->bytes = static_cast<long>(now);
    }
    // A value other than 0 makes libcurl end the transfer, and Fail then reports the request as
    // cancelled.
    return w->abort ? 1 : 0;
}

int CurlFtpControl::Worker::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    // The transfer's own bytes pass here too: only the command channel is kept, and nothing else
    // is copied.
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) {
        return 0;
    }
    auto* w = static_cast<Worker*>(self);
    std::string text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        // Without the line end, ReplyTo can compare the whole command.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        // The password never leaves this handler.
        if (text.rfind("PASS ", 0) == 0) {
            text = "PASS";
        }
        w->exchanges_.push_back({text, {}, 0});
    } else if (type == CURLINFO_HEADER_IN) {
        // Code 0 marks an exchange still waiting for its final line. The greeting comes before any
        // command, and a transfer gets a second reply, such as 226 after 150; each gets an
        // exchange with an empty command. Fail thus sees the latest reply, while ReplyTo finds the
        // first one to the command.
        if (w->exchanges_.empty() || w->exchanges_.back().code != 0) {
            w->exchanges_.push_back({});
        }
        Exchange& ex = w->exchanges_.back();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? text.size() : end + 1;
            while (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            ex.lines.push_back(line);
            // Only three digits and a blank close a reply. "211-Features:" and the indented lines
            // after it leave the code at 0, so lines arriving in later calls join the same
            // exchange.
            if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                std::isdigit(static_cast<unsigned char>(line[1])) &&
                std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ') {
                ex.code = std::stoi(line.substr(0, 3));
            }
        }
    }
    return 0;
}

size_t CurlFtpControl::Worker::OnString(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // libcurl takes any other number than the bytes it passed as a write error and ends the
    // transfer.
    return size * count;
}

size_t CurlFtpControl::Worker::OnFile(char* data, size_t size, size_t count, void* file)
{
    // A full disk gives a short count, which libcurl reports as CURLE_WRITE_ERROR.
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

size_t CurlFtpControl::Worker::OnRead(char* data, size_t size, size_t count, void* file)
{
    size_t n = std::fread(data, size, count, static_cast<FILE*>(file));
    // To libcurl, 0 means the end of the file. A read error also gives 0 and must be told apart,
    // or a file cut short would count as sent whole.
    if (n == 0 && std::ferror(static_cast<FILE*>(file))) {
        return CURL_READFUNC_ABORT;
    }
    return n;
}

}  // namespace tess
