// One transfer through the suite's FTP control, for bench/ftp_bench.sh:
//   ftp_transfer get|put HOST:PORT USER PASSWORD REMOTE LOCAL
// Prints the seconds the transfer took (log-on excluded); exits non-zero when it failed.
#include "components/curl_ftp_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7 || (std::strcmp(argv[1], "get") != 0 && std::strcmp(argv[1], "put") != 0)) {
        std::fprintf(stderr, "usage: ftp_transfer get|put HOST:PORT USER PASSWORD REMOTE LOCAL\n");
        return 2;
    }
    const bool get = std::strcmp(argv[1], "get") == 0;
    tess::CurlFtpControl ftp;
    ftp.HostAddress = argv[2];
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
