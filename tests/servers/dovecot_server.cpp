/*
 * Runs a mail server for tests by handing a shell script the folder, ports and log-in, then works
 * on the mailbox through its maildir files, not over the network. The constructor makes a
 * temporary folder, picks four different ports and runs the start command; the destructor runs the
 * stop command and deletes the folder. Adding, flagging and reading messages meet in the user's
 * Maildir there, where a message's state lies in its directory (new or cur) and in the letters
 * after ":2," in its name. RunServerScript and FreeLoopbackPort keep no state and serve other test
 * servers too.
 */
#include "tests/servers/dovecot_server.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tess {

namespace {

namespace fs = std::filesystem;

int RunScript(const std::vector<std::string>& args)
{
    return RunServerScript(TESS_DOVECOT_SCRIPT, args);
}

// A file that cannot be opened reads as an empty string, so Log() is simply empty when the server
// never started.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

int RunServerScript(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"bash", script};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so all must not change until the spawn is done.
    // The null pointer added last ends the array, as posix_spawnp requires.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A script ended by a signal has no exit status and gives -1, like one that could not be
    // spawned. Callers compare with 0, so both count as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, which makes bind choose a free one; getsockname then reads the chosen
    // number back. If either call fails the result is 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

DovecotServer::DovecotServer(int pop3sPort, std::string user, std::string password, bool uidplus,
                             std::string address)
    : user_(std::move(user))
    , password_(std::move(password))
{
    char pattern[] = "/tmp/tdc.XXXXXX";
    // mkdtemp writes the final name over the X's, so pattern has to be a writable array. On
    // failure folder_ stays empty, which tells the destructor there is nothing to stop or delete.
    if (!mkdtemp(pattern))
        return;
    folder_ = pattern;
    pop3Port_ = FreeLoopbackPort();
    pop3sPort_ = pop3sPort > 0 ? pop3sPort : FreeLoopbackPort();
    while (pop3sPort_ == pop3Port_)
        pop3sPort_ = FreeLoopbackPort();
    // Each port bound at once would be free for all four: take them apart.
    for (int* port : {&imapPort_, &imapsPort_}) {
        // imapPort_ is settled in the first round, so imapsPort_ can be compared with it in the
        // second. The pointer test keeps imapPort_ from being compared with itself, which would
        // loop forever.
        do
            *port = FreeLoopbackPort();
        while (*port == pop3Port_ || *port == pop3sPort_ || (port == &imapsPort_ && *port == imapPort_));
    }
    // The script takes its arguments by position: "-" fills the place of "nouidplus" so that the
    // address stays the last one.
    running_ = RunScript({"start", folder_, std::to_string(pop3Port_), std::to_string(pop3sPort_), user_, password_,
                          std::to_string(imapPort_), std::to_string(imapsPort_), uidplus ? "-" : "nouidplus", address}) == 0;
}

DovecotServer::~DovecotServer()
{
    if (folder_.empty())
        return;
    // The server is stopped while its folder still exists, since the script gets nothing but that
    // folder to find it by. The error code overload keeps a failed removal from throwing out of
    // the destructor.
    RunScript({"stop", folder_});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void DovecotServer::AddMessage(const std::string& bytes, const std::string& flags)
{
    // dovecot numbers new mail by the time in its file name.
    ++added_;
    const fs::path folder = fs::path(folder_) / "home" / user_ / "Maildir";
    // The first message is named "1700000001.M1.test", the second "1700000002.M2.test". The
    // counter gives messages added within one second different, rising times, and sorting by name
    // in Messages() and Flags() relies on that.
    const std::string name = std::to_string(1700000000 + added_) + ".M" + std::to_string(added_) + ".test";
    {
        // The file is written in tmp and renamed when complete, so the server does not find half a
        // message. The block closes the stream, and so flushes it, before the rename.
        std::ofstream out(folder / "tmp" / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Mail another client has seen lies in cur with its flags.
    const fs::path place = flags.empty() ? folder / "new" / name : folder / "cur" / (name + ":2," + flags);
    fs::rename(folder / "tmp" / name, place);
    const std::string target = place.string();
    (void)::chown(target.c_str(), 8, 8);  // the system user "mail"
}

void DovecotServer::MarkAllDeleted()
{
    const fs::path folder = fs::path(folder_) / "home" / user_ / "Maildir";
    for (const char* sub : {"new", "cur"}) {
        // The paths are collected before any rename, because the renames put files into cur,
        // possibly the directory being listed. Files moved out of new turn up again in the cur
        // round, where they already have their T and are renamed to the same name.
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder / sub, error))
            files.push_back(entry.path());
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            // With ":2,S" at the end, flags becomes "S", then "ST"; a name without ":2," starts
            // from no flags and ends in ":2,T".
            const std::size_t info = name.find(":2,");
            std::string flags = info == std::string::npos ? std::string() : name.substr(info + 3);
            if (info != std::string::npos)
                name.erase(info);
            if (flags.find('T') == std::string::npos)
                flags += 'T';
            std::sort(flags.begin(), flags.end());  // maildir keeps them in ASCII order
            fs::rename(file, folder / "cur" / (name + ":2," + flags));
        }
    }
}

std::vector<std::string> DovecotServer::Messages() const
{
    const fs::path folder = fs::path(folder_) / "home" / user_ / "Maildir";
    std::vector<fs::path> files;
    for (const char* sub : {"new", "cur"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder / sub, error))
            files.push_back(entry.path());
    }
    // Sorted by file name alone: sorting whole paths would put all of cur before new, whatever the
    // order of arrival.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    std::vector<std::string> messages;
    for (const fs::path& file : files)
        messages.push_back(ReadAll(file));
    return messages;
}

std::vector<std::string> DovecotServer::Flags() const
{
    const fs::path folder = fs::path(folder_) / "home" / user_ / "Maildir";
    std::vector<std::string> names;
    for (const char* sub : {"new", "cur"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder / sub, error))
            names.push_back(entry.path().filename().string());
    }
    // The times at the front of the names differ, so the flags at the end do not affect the order,
    // and entry i belongs to entry i of Messages() while the mailbox is unchanged.
    std::sort(names.begin(), names.end());
    std::vector<std::string> flags;
    for (const std::string& name : names) {
        const std::size_t info = name.find(":2,");
        flags.push_back(info == std::string::npos ? std::string() : name.substr(info + 3));
    }
    return flags;
}

std::string DovecotServer::Log() const
{
    return ReadAll(fs::path(folder_) / "log");
}

}  // namespace tess
