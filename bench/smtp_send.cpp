// One message with an attachment sent through the SMTP control; prints the milliseconds from
// SendMail to SendStatus and the status. Used by bench/smtp_bench.sh.
//   smtp_send PORT ATTACHMENT
#include "components/curl_smtp_control.h"
#include "platform/settings_store.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

namespace {

// Only the port is asked for.
class PortSettings : public tess::SettingsStore {
public:
    explicit PortSettings(std::string port)
        : port_(std::move(port))
    {
    }
    // Looks at the key alone and ignores the section. Any key but SmtpPort gets the caller's own
    // default, so the control runs as if nothing else were configured.
    std::string Read(const std::string&, const std::string& key, const std::string& defaultValue) override
    {
        return key == "SmtpPort" ? port_ : defaultValue;
    }
    // Nothing can be stored: writes and deletions report failure.
    bool Write(const std::string&, const std::string&, const std::string&) override { return false; }
    bool DeleteKey(const std::string&, const std::string&) override { return false; }
    bool DeleteSection(const std::string&) override { return false; }
    Pairs ReadSection(const std::string&) override { return {}; }
    std::string ErrorText() const override { return {}; }

private:
    std::string port_;
};

}  // namespace

int main(int argc, char** argv)
{
    // argc counts the program name too. Exit code 2 marks wrong usage, 1 a failed send.
    if (argc != 3) {
        std::fprintf(stderr, "usage: smtp_send PORT ATTACHMENT\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    PortSettings settings(argv[1]);
    tess::CurlSmtpControl smtp(settings, [] { return std::string(); });
    smtp.ServerAddress = "127.0.0.1";
    smtp.SenderAddress = "ann@example.org";
    smtp.Recipients = "bob@example.org";
    smtp.Subject = "bench";
    smtp.MailerName = "VantiroVision";
    smtp.AttachmentPath = argv[2];

    // Stays -1 until SendStatus delivers a code.
    int status = -1;
    // The steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    // Connected before SendMail is called. The handler keeps the code and ends the event loop,
    // which lets main go on to the timing.
    QObject::connect(&smtp, &tess::SmtpControl::SendStatus, &app, [&](int code) {
        status = code;
        app.quit();
    });
    smtp.SendMail("127.0.0.1", "bench", "bob@example.org", "", "The file is attached.");
    app.exec();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Two fields on one line: the milliseconds, then the status.
    std::printf("%lld %d\n", static_cast<long long>(ms.count()), status);
    // Only status 0 counts as sent.
    return status == 0 ? 0 : 1;
}
