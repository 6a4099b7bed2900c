/*
 * Runs an SSH server for tests through a start and stop script, with the script runner and port
 * picker of the mail server. The other methods reach the server through files in its temporary
 * folder: host key, authorized keys and log.
 */
#include "tests/servers/sshd_server.h"

#include "tests/servers/dovecot_server.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace tess {

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

SshdServer::SshdServer()
{
    char pattern[] = "/tmp/tsshd.XXXXXX";
    if (!mkdtemp(pattern))
        return;
    // Set before the start, so the destructor runs the stop command even after a start that
    // failed.
    folder_ = pattern;
    port_ = FreeLoopbackPort();
    running_ = RunServerScript(TESS_SSHD_SCRIPT, {"start", folder_, std::to_string(port_), kUser, kPassword}) == 0;
}

SshdServer::~SshdServer()
{
    if (folder_.empty())
        return;
    RunServerScript(TESS_SSHD_SCRIPT, {"stop", folder_});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string SshdServer::HostKeyLine() const
{
    std::string line = ReadText(fs::path(folder_) / "host_key.pub");
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

void SshdServer::AuthorizeKey(const std::string& publicKeyLine)
{
    // Opened for appending: keys from several calls add up, one per line.
    std::ofstream out(fs::path(folder_) / "authorized_keys", std::ios::app);
    out << publicKeyLine << '\n';
}

void SshdServer::GiveToUser(const std::string& path) const
{
    const passwd* user = getpwnam(kUser);
    // lchown changes a symbolic link itself, not its target.
    if (user)
        (void)::lchown(path.c_str(), user->pw_uid, user->pw_gid);
}

std::string SshdServer::Log() const
{
    return ReadText(fs::path(folder_) / "log");
}

}  // namespace tess
