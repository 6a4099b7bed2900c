/*
 * Starts a Python mail sink as a child process and reads back what it stored on disk. The
 * constructor turns the options into arguments, spawns the child with its standard output on a
 * pipe and waits there for the line naming its port; a port above 0 means the server is up.
 * Messages() then parses the numbered file pairs under out. The destructor ends the child before
 * removing the folder it writes to.
 */
#include "tests/servers/smtp_sink_server.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tess {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads the line "PORT n" the sink prints once it listens; 0 when it does not come in time.
int ReadPort(int fd)
{
    // The line may arrive in pieces, such as "PORT 25" and then "25" with the newline, so the text
    // is gathered over several reads and a number counts once its newline is there.
    std::string text;
    // 200 waits of 100 ms: a silent sink is given up after about 20 seconds.
    for (int waited = 0; waited < 200; ++waited) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A read of 0 bytes means the sink closed its output without naming a port, so waiting
            // longer is pointless.
            if (n <= 0)
                return 0;
            text.append(buffer, static_cast<std::size_t>(n));
            const auto at = text.find("PORT ");
            const auto end = text.find('\n', at);
            if (at != std::string::npos && end != std::string::npos)
                return std::atoi(text.c_str() + at + 5);
        }
    }
    return 0;
}

}  // namespace

SmtpSinkServer::SmtpSinkServer(const Options& options)
{
    char pattern[] = "/tmp/tsmtp.XXXXXX";
    if (!mkdtemp(pattern))
        return;
    folder_ = pattern;

    // The interpreter needs its full path because posix_spawn, unlike posix_spawnp, does not
    // search PATH.
    std::vector<std::string> args = {"/usr/bin/python3", TESS_SMTP_SINK_SCRIPT, "--out", folder_ + "/out",
                                     "--cert-dir", folder_};
    args.insert(args.end(), {"--host", options.host});
    args.push_back("--tls");
    args.push_back(options.tls == Tls::StartTls ? "starttls" : options.tls == Tls::Implicit ? "implicit" : "none");
    // The user name decides: a password without a user is not passed on.
    if (!options.user.empty()) {
        args.insert(args.end(), {"--user", options.user, "--password", options.password});
    }
    if (options.dropAfterData)
        args.push_back("--drop-after-data");
    if (options.port > 0)
        args.insert(args.end(), {"--port", std::to_string(options.port)});
    if (options.delaySeconds > 0)
        args.insert(args.end(), {"--delay", std::to_string(options.delaySeconds)});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on descriptor
    // 1 loses the flag and stays open as its standard output.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string log = folder_ + "/log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end has to be closed before ReadPort runs. While it was open, a child
    // that died would not cause an end of file, and the whole waiting time would pass.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        // The process ID is kept even when no port comes, so the destructor still ends that child.
        pid_ = pid;
        port_ = ReadPort(out[0]);
    }
    ::close(out[0]);
}

SmtpSinkServer::~SmtpSinkServer()
{
    // Waiting after the signal reaps the child and makes sure it no longer writes when the folder
    // is removed.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::vector<SmtpSinkServer::Message> SmtpSinkServer::Messages() const
{
    std::vector<Message> messages;
    // Messages are numbered from 1 without gaps; the first number lacking an .env file ends the
    // list.
    for (int n = 1;; ++n) {
        const fs::path base = fs::path(folder_) / "out" / std::to_string(n);
        if (!fs::exists(base.string() + ".env"))
            break;
        Message message;
        message.bytes = ReadAll(base.string() + ".eml");
        std::istringstream envelope(ReadAll(base.string() + ".env"));
        std::string line;
        while (std::getline(envelope, line)) {
            // Only the first blank splits the line, so a value may hold further blanks. A line
            // without one is all key, with an empty value. Repeated RCPT lines add up, while for
            // the other keys the last line wins.
            const auto blank = line.find(' ');
            const std::string key = line.substr(0, blank);
            const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            if (key == "MAIL")
                message.mailFrom = value;
            else if (key == "RCPT")
                message.recipients.push_back(value);
            else if (key == "AUTH")
                message.login = value;
            else if (key == "TLS")
                message.tls = value == "yes";
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

std::string SmtpSinkServer::Log() const
{
    return ReadAll(fs::path(folder_) / "log");
}

}  // namespace tess
