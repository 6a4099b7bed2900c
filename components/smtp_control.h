#pragma once

#include <QObject>

#include <string>

namespace tess {

// SMTP client. One send at a time; the result arrives as SendStatus.
class SmtpControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SmtpControl() override = default;

    std::string ServerName;
    std::string ServerAddress;
    std::string SenderAddress;
    std::string Recipients;
    std::string SenderUser;
    std::string Subject;
    std::string AttachmentPath;
    std::string MailerName;
    std::string BlankText;
    int BlankValue = 0;

    virtual void SendMail(const std::string& serverAddress, const std::string& subject,
                          const std::string& to, const std::string& cc, const std::string& body) = 0;
    // 1: send the last message again with the current members; 0: stop.
    virtual void SetSendAction(int action) = 0;
    // 8 then 5 after status 57 (drop and renew the connection).
    virtual void SetConnectionCommand(int command) = 0;

Q_SIGNALS:
    // 0 sent, 57 not connected, 12050 to be ignored, else a failure code.
    void SendStatus(int code);
};

}  // namespace tess
