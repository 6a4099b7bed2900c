#pragma once

#include "components/ftp_control.h"

#include <memory>
#include <string>

namespace tess {

// The FTP control on libcurl. One worker thread per control runs the requests one at a time on
// one libcurl handle, so the server connection is kept across requests (and logged on again by
// libcurl if the server dropped it). Paths are sent whole from the directory the control tracks;
// the listing (MLSD where the server offers it, else LIST) is refreshed before every event that
// changes the directory or its content.
// Passive mode; explicit TLS when the server offers it, the certificate checked against
// ServerName. A named user's password never goes in the clear unless PlainPasswordAgreed: without
// it, a server that offers no TLS ends the log-on with kNoEncryption before the password is sent.
// Anonymous log-ons go on in the clear there.
//
// Codes in RequestFailed: the server's three-digit reply (and its text) when it refused; network
// failures in the suite's error table (61 refused, 60 timed out, 54 reset, 101 cut off, 425 no
// data connection, 1001 host not found, 1013 no safe connection or other), 24 for a local file
// that cannot be written, 926 for one that cannot be read, 42 for a cancelled request, 11000 for
// a request made while one is pending, 530 for a request before log-on, 501 for a missing file
// name or a name holding a line break, 504 for EBCDIC transfers, kNoEncryption.
// kCertificateRefused says which names a refused certificate is for, or that its issuer is not
// trusted. HostAddress may carry a port ("127.0.0.1:2121", "[::1]:2121").
//
// With Protocol Sftp the same requests go over SFTP on the same worker and connection (port 22 by
// default): the host key checked against SshFolder/known_hosts before anything of the user's is
// sent (kUnknownHostKey, kChangedHostKey), then the password, or without one the SSH agent and the
// first default key file (kPassphraseNeeded when it needs one). See components/README.md.
class CurlFtpControl : public FtpControl {
    Q_OBJECT
public:
    explicit CurlFtpControl(QObject* parent = nullptr);
    ~CurlFtpControl() override;

    long BytesTransferred() const override;
    void SetBytesTransferred(long value) override;
    std::string DirectoryListing() const override;

    void Logon() override;
    void Logoff() override;
    void ChangeDir() override;
    void MakeDir() override;
    void RemoveDir() override;
    void DeleteFile() override;
    void RenameFile() override;
    void GetFile() override;
    void SendFile() override;
    void SendString() override;
    void QueryStatus() override;
    void QuerySystem() override;
    void CancelRequest() override;
    void CancelTransfer() override;
    void ListDir() override;

    // The remote directory the control is in.
    std::string CurrentDir() const { return cwd_; }
    bool Busy() const { return busy_; }

private:
    struct Job;
    struct Outcome;

    void Start(Job job);
    void Deliver(const Outcome& outcome);
    void FailLater(const std::string& text, int code);

    class Worker;
    std::unique_ptr<Worker> worker_;
    std::string listing_;
    std::string cwd_ = "/";
    std::string offeredKey_;  // SFTP: the host key the last kUnknownHostKey asked about
    bool loggedOn_ = false;
    bool busy_ = false;
    int busyKind_ = 0;
};

}  // namespace tess
