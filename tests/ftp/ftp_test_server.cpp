/*
 * Runs the Python FTP server as a child process and counts the events it prints. The constructor
 * waits for a first line with the port number; without one port_ stays 0, which is how Started()
 * tells that the start failed. The counters move only when a caller asks for them, since
 * ReadEvents is what takes in the output.
 */
#include "tests/ftp/ftp_test_server.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <csignal>

namespace tess {

FtpTestServer::FtpTestServer(const std::string& home, const std::string& anon, std::vector<std::string> extra)
{
    QStringList args{QStringLiteral(TESS_FTP_SERVER_SCRIPT),
                     QStringLiteral("--home"), QString::fromUtf8(home),
                     QStringLiteral("--anon"), QString::fromUtf8(anon),
                     QStringLiteral("--user"), QString::fromUtf8(kUser),
                     QStringLiteral("--password"), QString::fromUtf8(kPassword),
                     QStringLiteral("--exit-on-eof")};
    for (const std::string& e : extra) {
        args << QString::fromUtf8(e);
    }
    // Errors go straight to the test's own error output, which leaves standard output to the lines
    // read here.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: its modules (pyftpdlib) are not in other installations.
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    // One deadline covers all reads, because the line may arrive in pieces.
    QDeadlineTimer deadline(15000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n')) {
        if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        out += process_.readAllStandardOutput();
    }
    if (out.startsWith("PORT ")) {
        // For "PORT 2121" the line end is at index 9, so 9 - 5 = 4 characters are taken from index
        // 5.
        port_ = out.mid(5, out.indexOf('\n') - 5).trimmed().toInt();
    }
}

FtpTestServer::~FtpTestServer()
{
    if (process_.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        // Asks politely first and forces the end only after five seconds.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

void FtpTestServer::ReadEvents()
{
    // The server prints its line before it answers, so a client that has heard back has been
    // counted.
    process_.waitForReadyRead(50);
    // A line that is not complete yet stays in the buffer for the next call, so it is not counted
    // by halves.
    while (process_.canReadLine()) {
        QByteArray line = process_.readLine();
        if (line.startsWith("CONNECT")) {
            ++connections_;
        } else if (line.startsWith("PASS")) {
            ++passwords_;
        }
    }
}

int FtpTestServer::Connections()
{
    ReadEvents();
    return connections_;
}

int FtpTestServer::Passwords()
{
    ReadEvents();
    return passwords_;
}

std::string FtpTestServer::Address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace tess
