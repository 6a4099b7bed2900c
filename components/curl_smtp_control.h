#pragma once

#include "components/smtp_control.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace tess {

class CurlWorker;
class SettingsStore;

// How an SMTP connection is made for a port and the address connected to.
struct SmtpTransport {
    std::string scheme;  // "smtp" (STARTTLS) or "smtps" (implicit TLS)
    int port = 587;
    // STARTTLS: required (the password never goes in clear off loopback), or used when offered.
    bool tlsRequired = true;
};
SmtpTransport ChooseSmtpTransport(int port, const std::string& address);

// What went wrong, as far as libcurl tells it.
struct SmtpOutcome {
    int curlCode = 0;
    std::string errorText;  // libcurl's error buffer
    bool connected = false;
    bool allDataSent = false;  // every byte of the message went out
};
// The control's status code: 0 sent, 57 not connected, 211 sender refused, 212 recipient refused,
// 214 data not sent, 215 data sent but not accepted, 530 log-on refused, 1013 no safe connection,
// 101 cut off, else 1012.
int SmtpCodeFromOutcome(const SmtpOutcome& outcome);

// The SMTP control on libcurl. Each send is one connection made by the control's worker thread;
// SendStatus comes back on the UI thread. At each send it reads the port from "SmtpPort" and an
// extra trusted certificate file (PEM) from "MailCaFile", both of section "Settings" (the POP3
// side trusts the same file), and asks password() for the mail password; it logs on as
// SenderUser when both are given and the server offers AUTH.
class CurlSmtpControl : public SmtpControl {
    Q_OBJECT
public:
    CurlSmtpControl(SettingsStore& settings, std::function<std::string()> password, QObject* parent = nullptr);
    ~CurlSmtpControl() override;

    void SendMail(const std::string& serverAddress, const std::string& subject, const std::string& to,
                  const std::string& cc, const std::string& body) override;
    void SetSendAction(int action) override;
    void SetConnectionCommand(int command) override;

private:
    // The message as last given to SendMail, for SendAction 1.
    struct LastMessage {
        std::string serverAddress;
        std::string subject;
        std::string to;
        std::string cc;
        std::string body;
        std::time_t date = 0;
        std::string messageId;
    };

    void Submit(const LastMessage& message);
    void Answer(int code);
    void Finish(int code);

    SettingsStore& settings_;
    std::function<std::string()> password_;
    std::unique_ptr<CurlWorker> worker_;
    std::unique_ptr<LastMessage> last_;
    bool busy_ = false;
};

}  // namespace tess
