#pragma once

#include <string>

namespace tess {

// OpenSSH's sshd on loopback with a host key of its own, serving SFTP to one system user whose
// sessions start in Home(); started by the constructor, stopped by PID in the destructor. See
// sshd.sh.
class SshdServer {
public:
    SshdServer();
    ~SshdServer();
    SshdServer(const SshdServer&) = delete;
    SshdServer& operator=(const SshdServer&) = delete;

    bool Running() const { return running_; }
    int Port() const { return port_; }
    // "127.0.0.1:<port>", the form the FTP control takes as HostAddress.
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The folder the user's SFTP sessions start in.
    std::string Home() const { return folder_ + "/home"; }
    // The host's public key line ("ssh-ed25519 AAAA..."), as known_hosts holds it after the host.
    std::string HostKeyLine() const;
    // Lets the holder of this public key line log on.
    void AuthorizeKey(const std::string& publicKeyLine);
    // Gives a file or folder made by the test under Home() to the user, as if it had made it.
    void GiveToUser(const std::string& path) const;
    // The server's log (accepted and failed log-ons).
    std::string Log() const;

    static constexpr const char* kUser = "tess-sftp";
    static constexpr const char* kPassword = "pass word";

private:
    std::string folder_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace tess
