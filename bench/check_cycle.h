#pragma once
// What the mail check benchmarks share: the real mail controls behind the test suite's fakes, an
// account on the dovecot a benchmark starts, and one timed check cycle of the mail check window.
#include "components/curl_imap_control.h"
#include "components/curl_pop_control.h"
#include "retrieval/mail_check_window.h"
#include "tests/mailstore/mail_suite.h"
#include "tests/servers/dovecot_server.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

namespace bench {

class CurlPopFactory : public tess::FakeComponentFactory {
public:
    std::unique_ptr<tess::PopControl> CreatePop() override { return std::make_unique<tess::CurlPopControl>(); }
    std::unique_ptr<tess::PopControl> CreateImap() override { return std::make_unique<tess::CurlImapControl>(); }
};

// The suite's account on server: POP3 (fetch and delete) or IMAP (leave a copy), over STARTTLS.
inline void UseDovecot(tess::MailSuite& suite, const tess::DovecotServer& server, bool imap)
{
    suite.live.smtp = "localhost";
    suite.live.user = server.User();
    suite.live.popPort = std::to_string(imap ? server.ImapPort() : server.Pop3Port());
    suite.live.mailProtocol = imap ? tess::kImapProtocol : tess::kPop3Protocol;
    suite.live.leaveOnServer = imap;
    suite.password = server.Password();
    suite.settings->Write("Settings", "Smtp", "localhost");
    suite.settings->Write("Settings", "MailCaFile", server.CaFile());
}

// One check cycle of the mail check window, from its start (the window's one-second pause left
// out) to its end and then atEnd; the seconds it took.
inline double TimedCheck(tess::MailSuite& suite, CurlPopFactory& factory, const std::function<void()>& atEnd = {})
{
    tess::MailCheckWindow form(suite);
    factory.lookups.back()->addresses = {{"localhost", "127.0.0.1"}};
    QEventLoop loop;
    QObject::connect(&form, &tess::MailCheckWindow::Finished, &loop, &QEventLoop::quit);
    form.Open();
    form.logonTimer->stop();
    const auto start = std::chrono::steady_clock::now();
    form.LogonTick();
    if (!form.Closed())
        loop.exec();
    if (atEnd)
        atEnd();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
