#pragma once

#include <QProcess>

#include <string>
#include <vector>

namespace tess {

// The loopback FTP server of tests/servers/ftp_server.py: user "tess" with full rights in home,
// anonymous read-only access to anon. Stopped (by its process id) when destroyed.
class FtpTestServer {
public:
    // extra: further arguments such as {"--throttle", "200000"}.
    FtpTestServer(const std::string& home, const std::string& anon, std::vector<std::string> extra = {});
    ~FtpTestServer();

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    // "127.0.0.1:<port>", the form the control takes as HostAddress.
    std::string Address() const;
    // Control connections clients have opened so far.
    int Connections();
    // Passwords (PASS commands) the server has received so far.
    int Passwords();

    static constexpr const char* kUser = "tess";
    static constexpr const char* kPassword = "pass word";

private:
    void ReadEvents();

    QProcess process_;
    int port_ = 0;
    int connections_ = 0;
    int passwords_ = 0;
};

}  // namespace tess
