#pragma once

#include "components/ftp_control.h"

#include <memory>
#include <string>

namespace tess {

// The FTP control on libcurl. One worker thread per control runs the requests one at a time on
// one libcurl handle, so the server connection is kept across requests (and logged on again by
// libcurl if the server dropped it). Paths are sent whole from the directory the control tracks;
// the listing is refreshed before every event that changes the directory or its content.
// Passive mode; explicit TLS when the server offers it, with certificate verification against the
// system's authorities (a server that offers no TLS is used in the clear, as anonymous FTP is).
//
// Codes in RequestFailed: the server's three-digit reply when it refused, libcurl's code for
// other failures (42 for a cancelled request), 11000 for a request made while one is pending,
// 530 for a request before log-on, 501 for a name holding a line break, 504 for EBCDIC transfers.
// HostAddress may carry a port ("127.0.0.1:2121", "[::1]:2121").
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
    bool loggedOn_ = false;
    bool busy_ = false;
    int busyKind_ = 0;
};

}  // namespace tess
