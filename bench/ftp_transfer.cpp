// One transfer through the suite's FTP control, for bench/ftp_bench.sh and bench/sftp_bench.sh:
//   ftp_transfer get|put [sftp://]HOST:PORT USER PASSWORD REMOTE LOCAL
// Prints the seconds the transfer took (log-on excluded); exits non-zero when it failed. With
// "sftp://" and an empty PASSWORD the control logs on with the key files in $HOME/.ssh, whose
// known_hosts must hold the server's key.
#include "components/curl_ftp_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7 || (std::strcmp(argv[1], "get") != 0 && std::strcmp(argv[1], "put") != 0)) {
        std::fprintf(stderr, "usage: ftp_transfer get|put HOST:PORT USER PASSWORD REMOTE LOCAL\n");
        return 2;
    }
    const bool get = std::strcmp(argv[1], "get") == 0;
    tess::CurlFtpControl ftp;
    std::string host = argv[2];
    if (host.rfind("sftp://", 0) == 0) {
        ftp.Protocol = tess::FtpControl::Scheme::Sftp;
        host.erase(0, 7);
    }
    ftp.HostAddress = host;
    ftp.FtpUser = argv[3];
    ftp.FtpPassword = argv[4];
    // The loopback server offers no TLS.
    ftp.PlainPasswordAgreed = true;
    ftp.RemoteFile = argv[5];
    ftp.LocalFile = argv[6];
    ftp.TransferType = tess::FtpControl::Binary;
    QElapsedTimer timer;
    int status = 1;
    QObject::connect(&ftp, &tess::FtpControl::LoggedOn, [&] {
        timer.start();
        get ? ftp.GetFile() : ftp.SendFile();
    });
    auto done = [&] {
        std::printf("%.3f\n", static_cast<double>(timer.nsecsElapsed()) / 1e9);
        status = 0;
        app.quit();
    };
    QObject::connect(&ftp, &tess::FtpControl::FileReceived, done);
    QObject::connect(&ftp, &tess::FtpControl::FileSent, done);
    QObject::connect(&ftp, &tess::FtpControl::RequestFailed, [&](const std::string& text, int code) {
        std::fprintf(stderr, "ftp_transfer: %s (%d)\n", text.c_str(), code);
        app.quit();
    });
    ftp.Logon();
    app.exec();
    return status;
}
