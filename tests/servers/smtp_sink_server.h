#pragma once

#include <string>
#include <vector>

namespace tess {

// smtp_sink.py (an aiosmtpd sink) on a free loopback port, started by the constructor in a
// temporary folder and stopped by PID in the destructor.
class SmtpSinkServer {
public:
    enum class Tls { None, StartTls, Implicit };
    struct Options {
        Tls tls = Tls::None;
        std::string user;  // with a password: AUTH offered and required
        std::string password;
        bool dropAfterData = false;
        double delaySeconds = 0;
        int port = 0;  // 0: a free port
        std::string host = "127.0.0.1";  // the loopback address it listens on
    };
    struct Message {
        std::string bytes;
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::string login;  // empty without AUTH
        bool tls = false;
    };

    explicit SmtpSinkServer(const Options& options);
    ~SmtpSinkServer();
    SmtpSinkServer(const SmtpSinkServer&) = delete;
    SmtpSinkServer& operator=(const SmtpSinkServer&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // The sink's self-signed certificate (localhost, 127.0.0.1), for clients to trust.
    std::string CaFile() const { return folder_ + "/cert.pem"; }
    // What the sink kept, in arrival order.
    std::vector<Message> Messages() const;
    // What the sink wrote to its standard error.
    std::string Log() const;

private:
    std::string folder_;
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace tess
