#pragma once

// Shared by the FTP control's files only: the requests as the worker thread gets them, their
// outcomes, and the worker that runs them on libcurl.
#include "components/curl_ftp_control.h"
#include "components/curl_library.h"
#include "components/ssh_host_keys.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tess {

// What a request asks for, as Job::kind and Outcome::kind carry it.
enum FtpRequestKind {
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

// Refused before log-on, or a refused SFTP log-on.
inline constexpr int kNotLoggedOnCode = 530;

struct CurlFtpControl::Job {
    Job() = default;
    explicit Job(int k, std::string first = {}, std::string second = {}, int transferType = Binary);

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
    explicit Worker(CurlFtpControl* owner);
    ~Worker();
    void Post(Job job);

    std::atomic<bool> abort{false};
    std::atomic<long> bytes{0};

private:
    void Loop();
    Outcome Execute(const Job& job);

    // The same requests over SFTP: libcurl's SFTP commands ("rm", "rename", ...) stand in for FTP's,
    // and what SFTP has no command for is answered here.
    void ExecuteSftp(const Job& job, Outcome& out);
    void SendFileAndList(const Job& job, Outcome& out);

    // A path as one argument of libcurl's SFTP commands: quoted, with its quotes and backslashes
    // escaped.
    static std::string SftpArg(const std::string& path);
    static std::string FilePath(const std::string& cwd, const std::string& name);
    void Reset();

    // The handle's request, driven through a multi handle that keeps the connection. libcurl 7.88
    // can sit out its full one-second wait when a reused connection's reply is already buffered;
    // short waits keep the state machine moving.
    CURLcode Perform();

    // Options every request shares; the handle (and its connection) survives curl_easy_reset.
    void Prepare(const Job& job, const std::string& url);

    // The host key is checked before anything of the user's goes out; then the password, or with
    // none the SSH agent and the default key file.
    void PrepareSsh(const Job& job);
    static bool HasAgent();

    // Picks the first of the default key files and stops before connecting when it needs a
    // passphrase that was not given.
    bool SftpKeyReady(const Job& job, Outcome& out);
    static int OnHostKey(void* self, int, const char* key, size_t length);

    // Logs on and asks which features the server has: MLSD lists by facts, not by a text layout.
    bool Probe(const Job& job, Outcome& out);

    // Runs the quote commands (if any) and lists dir ("" for the log-on folder) into out.
    bool ListInto(const Job& job, const std::string& dir, Outcome& out, bool logon,
                  const std::vector<std::string>& quote = {});
    void Command(const Job& job, const std::string& command, Outcome& out);
    void GetFile(const Job& job, Outcome& out);
    bool SendFile(const Job& job, Outcome& out);

    // The failure as the server gave it when it refused the last command, else the network's.
    void Fail(CURLcode rc, Outcome& out);

    // Why the server's certificate was refused, as the user can act on it: which names it is for,
    // or that its issuer is not trusted.
    std::string CertificateRefusal();
    void FailSftp(CURLcode rc, Outcome& out);

    // A new file beside path, with the permissions a new file gets (the umask's), opened for
    // writing; its name in temp. -1 when none can be made.
    static int CreateBeside(const std::string& path, std::string& temp);
    const Exchange& ReplyTo(const std::string& command);
    static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow);
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static size_t OnString(char* data, size_t size, size_t count, void* target);
    static size_t OnFile(char* data, size_t size, size_t count, void* file);
    static size_t OnRead(char* data, size_t size, size_t count, void* file);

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

}  // namespace tess
