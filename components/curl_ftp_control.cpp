#include "components/curl_ftp_control.h"

#include "components/curl_worker.h"
#include "components/ftp_listing_form.h"
#include "components/ssh_host_keys.h"

#include <QMetaObject>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tess {

namespace {

enum Kind {
    kLogon = 1,
    kLogoff,
    kChangeDir,
    kMakeDir,
    kRemoveDir,
    kDeleteFile,
    kRenameFile,
    kGetFile,
    kSendFile,
    kSendString,
    kQueryStatus,
    kQuerySystem,
    kListDir,
};

constexpr int kBusyCode = 11000;
constexpr int kNotLoggedOnCode = 530;
constexpr int kBadNameCode = 501;
constexpr int kUnsupportedTypeCode = 504;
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
constexpr int kRefusedByServerCode = 550;
// Measured on loopback against curl's own client (bench/ftp_bench.sh): larger buffers did not help.
constexpr long kBufferSize = 100 * 1024;
constexpr long kUploadBufferSize = 256 * 1024;
// SFTP keeps as many requests in flight as one buffer holds (libssh2): libcurl's largest buffers.
constexpr long kSftpBufferSize = 2 * 1024 * 1024;

bool HasLineBreak(const std::string& s)
{
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Percent-encodes every byte of a path except unreserved ones and "/".
std::string EscapePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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
    if (directory && (rest.empty() || url.back() != '/')) {
        url += '/';
    }
    return url;
}

// Anonymous log-ons give no secret away: they may go on in the clear.
bool IsAnonymous(const std::string& user)
{
    std::string u;
    for (char c : user) {
        u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return u.empty() || u == "anonymous" || u == "ftp";
}

// A server's reply line without its code: "550 No such file." gives "No such file.".
std::string ReplyText(const std::string& line)
{
    if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && (line[3] == ' ' || line[3] == '-')) {
        return line.substr(4);
    }
    return line;
}

// A failed request's code in the suite's error table where one fits.
int NetworkCode(CURLcode rc)
{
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

struct CurlFtpControl::Job {
    Job() = default;
    explicit Job(int k, std::string first = {}, std::string second = {}, int transferType = Binary)
        : kind(k)
        , a(std::move(first))
        , b(std::move(second))
        , type(transferType)
    {
    }

    int kind = 0;
    bool sftp = false;
    std::string hostPort;  // as it stands in the URL: the name the certificate must carry
    std::string name;
    int port = 21;
    std::string address;   // where to connect
    std::string caFile;
    bool requireTls = false;
    std::string user;
    std::string password;
    std::string sshFolder;   // SFTP: known_hosts and the default key files
    std::string acceptKey;   // SFTP: a host key blob the user agreed to trust
    std::string passphrase;  // SFTP: the default key file's
    std::string cwd;
    std::string a;  // directory, file or command, by kind
    std::string b;  // second name (rename target, local file)
    int type = Binary;
};

struct CurlFtpControl::Outcome {
    int kind = 0;
    bool ok = false;
    std::string text;  // failure text, or the reply of SendString and the queries
    int code = 0;
    std::string cwd;
    std::optional<std::string> listing;
    std::string a;
    std::string b;
    std::string offeredKey;  // SFTP: the host key kUnknownHostKey asked about
};

// One server exchange as the debug stream shows it.
struct Exchange {
    std::string command;
    std::vector<std::string> lines;
    int code = 0;
};

class CurlFtpControl::Worker {
public:
    explicit Worker(CurlFtpControl* owner)
        : owner_(owner)
    {
        EnsureCurlReady();
        thread_ = std::thread([this] { Loop(); });
    }

    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        abort = true;
        cv_.notify_all();
        thread_.join();
        Reset();
    }

    void Post(Job job)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(job);
        }
        cv_.notify_all();
    }

    std::atomic<bool> abort{false};
    std::atomic<long> bytes{0};

private:
    void Loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || job_.has_value(); });
                if (stop_) {
                    return;
                }
                job = std::move(*job_);
                job_.reset();
            }
            Outcome outcome = Execute(job);
            QMetaObject::invokeMethod(
                owner_, [owner = owner_, outcome] { owner->Deliver(outcome); }, Qt::QueuedConnection);
        }
    }

    Outcome Execute(const Job& job)
    {
        Outcome out;
        out.kind = job.kind;
        out.cwd = job.cwd;
        out.a = job.a;
        out.b = job.b;
        current_ = &job;
        if (job.sftp) {
            ExecuteSftp(job, out);
            return out;
        }
        switch (job.kind) {
        case kLogon:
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

    // The same requests over SFTP: libcurl's SFTP commands ("rm", "rename", ...) stand in for FTP's,
    // and what SFTP has no command for is answered here.
    void ExecuteSftp(const Job& job, Outcome& out)
    {
        switch (job.kind) {
        case kLogon:
            Reset();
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

    void SendFileAndList(const Job& job, Outcome& out)
    {
        if (SendFile(job, out)) {
            // The file is there even when the new listing cannot be had.
            Outcome listed = out;
            if (ListInto(job, job.cwd, listed, false)) {
                out = listed;
            }
            out.ok = true;
        }
    }

    // A path as one argument of libcurl's SFTP commands: quoted, with its quotes and backslashes
    // escaped.
    static std::string SftpArg(const std::string& path)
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

    static std::string FilePath(const std::string& cwd, const std::string& name)
    {
        if (!name.empty() && name[0] == '/') {
            return name;
        }
        return cwd == "/" ? "/" + name : cwd + "/" + name;
    }

    void Reset()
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

    // The handle's request, driven through a multi handle that keeps the connection. libcurl 7.88
    // can sit out its full one-second wait when a reused connection's reply is already buffered;
    // short waits keep the state machine moving.
    CURLcode Perform()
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
                libcurl::multi_poll(multi_, nullptr, 0, 10, nullptr);
            }
        }
        int left = 0;
        while (CURLMsg* msg = libcurl::multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_) {
                rc = msg->data.result;
            }
        }
        libcurl::multi_remove_handle(multi_, curl_);
        return rc;
    }

    // Options every request shares; the handle (and its connection) survives curl_easy_reset.
    void Prepare(const Job& job, const std::string& url)
    {
        if (!curl_) {
            curl_ = libcurl::easy_init();
        }
        libcurl::easy_reset(curl_);
        exchanges_.clear();
        libcurl::easy_setopt(curl_, CURLOPT_URL, url.c_str());
        // Connect to the address looked up already, while TLS checks the certificate against the
        // name the user typed.
        if (resolve_) {
            libcurl::slist_free_all(resolve_);
        }
        resolve_ = PinnedAddress(job.name, job.port, job.address);
        libcurl::easy_setopt(curl_, CURLOPT_RESOLVE, resolve_);
        libcurl::easy_setopt(curl_, CURLOPT_USERNAME, job.user.c_str());
        current_ = &job;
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
            libcurl::easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        }
        libcurl::easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        libcurl::easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 30L);
        libcurl::easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
        libcurl::easy_setopt(curl_, CURLOPT_BUFFERSIZE, job.sftp ? kSftpBufferSize : kBufferSize);
        libcurl::easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, job.sftp ? kSftpBufferSize : kUploadBufferSize);
        libcurl::easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        libcurl::easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
        libcurl::easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
        libcurl::easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
        libcurl::easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &Worker::OnDebug);
        libcurl::easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    }

    // The host key is checked before anything of the user's goes out; then the password, or with
    // none the SSH agent and the default key file.
    void PrepareSsh(const Job& job)
    {
        libcurl::easy_setopt(curl_, CURLOPT_SSH_HOSTKEYFUNCTION, &Worker::OnHostKey);
        libcurl::easy_setopt(curl_, CURLOPT_SSH_HOSTKEYDATA, this);
        if (!job.password.empty()) {
            libcurl::easy_setopt(curl_, CURLOPT_PASSWORD, job.password.c_str());
            libcurl::easy_setopt(curl_, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD));
            return;
        }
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

    static bool HasAgent()
    {
        const char* sock = std::getenv("SSH_AUTH_SOCK");
        return sock && *sock;
    }

    // Picks the first of the default key files and stops before connecting when it needs a
    // passphrase that was not given.
    bool SftpKeyReady(const Job& job, Outcome& out)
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

    static int OnHostKey(void* self, int, const char* key, size_t length)
    {
        auto* w = static_cast<Worker*>(self);
        const Job& job = *w->current_;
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
        if (verdict == HostKeyVerdict::Unknown && !job.acceptKey.empty() && job.acceptKey == blob) {
            // Kept for the next log-on as OpenSSH keeps it; a file that cannot be written only
            // means the user is asked again next time.
            mkdir(job.sshFolder.c_str(), 0700);
            std::ofstream outFile(file, std::ios::binary | std::ios::app);
            if (!known.empty() && known.back() != '\n') {
                outFile << '\n';
            }
            outFile << KnownHostsLine(job.name, job.port, blob);
            return CURLKHMATCH_OK;
        }
        w->refusedKey_ = verdict;
        return verdict == HostKeyVerdict::Unknown ? CURLKHMATCH_MISSING : CURLKHMATCH_MISMATCH;
    }

    // Logs on and asks which features the server has: MLSD lists by facts, not by a text layout.
    bool Probe(const Job& job, Outcome& out)
    {
        Prepare(job, "ftp://" + job.hostPort + "/");
        libcurl::easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        curl_slist* list = libcurl::slist_append(nullptr, "*FEAT");
        libcurl::easy_setopt(curl_, CURLOPT_QUOTE, list);
        CURLcode rc = Perform();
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
                if (at != std::string::npos && line.size() >= at + 4 && line.compare(at, 4, "MLST") == 0) {
                    mlsd_ = true;
                }
            }
        }
        return true;
    }

    // Runs the quote commands (if any) and lists dir ("" for the log-on folder) into out.
    bool ListInto(const Job& job, const std::string& dir, Outcome& out, bool logon,
                  const std::vector<std::string>& quote = {})
    {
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
            Fail(rc, out);
            if (logon) {
                Reset();
            }
            return false;
        }
        if (logon) {
            char* entry = nullptr;
            libcurl::easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
            out.cwd = entry && entry[0] == '/' ? ResolveRemotePath("/", entry) : "/";
        }
        out.listing = job.sftp ? FormSftpListing(body) : mlsd_ ? FormMlsdListing(body) : FormListing(body);
        out.ok = true;
        return true;
    }

    void Command(const Job& job, const std::string& command, Outcome& out)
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

    void GetFile(const Job& job, Outcome& out)
    {
        std::string local = job.b;
        std::string temp;
        int fd = CreateBeside(local, temp);
        FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!file) {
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
        written = fclose(file) == 0 && written;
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

    bool SendFile(const Job& job, Outcome& out)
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

    // The failure as the server gave it when it refused the last command, else the network's.
    void Fail(CURLcode rc, Outcome& out)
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
        if (!exchanges_.empty() && exchanges_.back().code >= 400) {
            const Exchange& last = exchanges_.back();
            out.text = last.lines.empty() ? std::string() : ReplyText(last.lines.back());
            out.code = last.code;
            return;
        }
        out.text = libcurl::easy_strerror(rc);
        out.code = NetworkCode(rc);
    }

    // Why the server's certificate was refused, as the user can act on it: which names it is for,
    // or that its issuer is not trusted.
    std::string CertificateRefusal()
    {
        std::string detail = errorText_;
        std::string name = current_ ? current_->name : std::string();
        curl_certinfo* info = nullptr;
        libcurl::easy_getinfo(curl_, CURLINFO_CERTINFO, &info);
        bool nameMismatch = detail.find("host name") != std::string::npos ||
                            detail.find("subject name") != std::string::npos ||
                            detail.find("does not match") != std::string::npos;
        if (nameMismatch) {
            std::string names;
            if (info && info->num_of_certs > 0) {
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
        return colon == std::string::npos ? text + "." : text + " (" + detail.substr(colon + 9) + ").";
    }

    void FailSftp(CURLcode rc, Outcome& out)
    {
        const Job& job = *current_;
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

    // A new file beside path, with the permissions a new file gets (the umask's), opened for
    // writing; its name in temp. -1 when none can be made.
    static int CreateBeside(const std::string& path, std::string& temp)
    {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
            int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST) {
                return fd;
            }
        }
        return -1;
    }

    const Exchange& ReplyTo(const std::string& command)
    {
        static const Exchange none;
        for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it) {
            if (it->command == command || it->command.rfind(command + " ", 0) == 0) {
                return *it;
            }
        }
        return none;
    }

    static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        (void)dltotal;
        (void)ultotal;
        auto* w = static_cast<Worker*>(self);
        curl_off_t now = dlnow > 0 ? dlnow : ulnow;
        if (w->counting_ && now > 0) {
            w->bytes = static_cast<long>(now);
        }
        return w->abort ? 1 : 0;
    }

    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        // The transfer's own bytes pass here too: only the command channel is kept, and nothing else
        // is copied.
        if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) {
            return 0;
        }
        auto* w = static_cast<Worker*>(self);
        std::string text(data, size);
        if (type == CURLINFO_HEADER_OUT) {
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            // The password never leaves this handler.
            if (text.rfind("PASS ", 0) == 0) {
                text = "PASS";
            }
            w->exchanges_.push_back({text, {}, 0});
        } else if (type == CURLINFO_HEADER_IN) {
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
                if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                    std::isdigit(static_cast<unsigned char>(line[1])) &&
                    std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ') {
                    ex.code = std::stoi(line.substr(0, 3));
                }
            }
        }
        return 0;
    }

    static size_t OnString(char* data, size_t size, size_t count, void* target)
    {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    static size_t OnFile(char* data, size_t size, size_t count, void* file)
    {
        return std::fwrite(data, size, count, static_cast<FILE*>(file));
    }

    static size_t OnRead(char* data, size_t size, size_t count, void* file)
    {
        size_t n = std::fread(data, size, count, static_cast<FILE*>(file));
        if (n == 0 && std::ferror(static_cast<FILE*>(file))) {
            return CURL_READFUNC_ABORT;
        }
        return n;
    }

    CurlFtpControl* owner_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<Job> job_;
    bool stop_ = false;
    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* resolve_ = nullptr;
    bool mlsd_ = false;  // the server lists by facts (MLSD)
    std::vector<Exchange> exchanges_;
    bool counting_ = false;  // a file transfer runs: its progress is BytesTransferred
    const Job* current_ = nullptr;  // the job whose request runs
    char errorText_[CURL_ERROR_SIZE] = {};
    std::string keyFile_;                      // SFTP: the default key file of this log-on
    std::optional<HostKeyVerdict> refusedKey_;  // SFTP: why the host key was refused
    std::string offered_;                      // SFTP: the host key last refused as unknown
};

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

void CurlFtpControl::FailLater(const std::string& text, int code)
{
    QMetaObject::invokeMethod(
        this, [this, text, code] { Q_EMIT RequestFailed(text, code); }, Qt::QueuedConnection);
}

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
    if (needsFile && (job.a.empty() || job.a.back() == '/' || (job.kind == kRenameFile && job.b.empty()))) {
        FailLater("No file name given", kBadNameCode);
        return;
    }
    HostPort endpoint = SplitHostPort(HostAddress);
    job.address = endpoint.host;
    job.sftp = sftp;
    job.port = endpoint.port > 0 ? endpoint.port : sftp ? 22 : 21;
    job.name = ServerName.empty() ? endpoint.host : ServerName;
    job.hostPort = UrlHost(job.name) + ":" + std::to_string(job.port);
    job.caFile = TrustedCaFile;
    job.user = FtpUser;
    job.password = FtpPassword;
    job.requireTls = !IsAnonymous(FtpUser) && !PlainPasswordAgreed;
    if (sftp) {
        const char* home = std::getenv("HOME");
        job.sshFolder = !SshFolder.empty() ? SshFolder : std::string(home ? home : "") + "/.ssh";
        job.passphrase = KeyPassphrase;
        if (job.kind == kLogon && HostKeyAgreed) {
            job.acceptKey = offeredKey_;
        }
    }
    job.cwd = cwd_;
    busy_ = true;
    busyKind_ = job.kind;
    worker_->abort = false;
    worker_->Post(std::move(job));
}

void CurlFtpControl::Deliver(const Outcome& o)
{
    busy_ = false;
    busyKind_ = 0;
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
    cwd_ = o.cwd;
    switch (o.kind) {
    case kLogon:
        loggedOn_ = true;
        Q_EMIT LoggedOn();
        break;
    case kLogoff:
        loggedOn_ = false;
        listing_.clear();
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

void CurlFtpControl::CancelRequest()
{
    if (busy_) {
        worker_->abort = true;
    }
}

void CurlFtpControl::CancelTransfer()
{
    if (busy_ && (busyKind_ == kGetFile || busyKind_ == kSendFile)) {
        worker_->abort = true;
    }
}

void CurlFtpControl::ListDir()
{
    Start(Job(kListDir));
}

}  // namespace tess
