#pragma once

#include <QObject>

#include <string>

namespace tess {

// FTP or SFTP client keeping one connection and the current remote directory across requests.
// Requests answer through the events below or RequestFailed.
class FtpControl : public QObject {
    Q_OBJECT
public:
    enum Transfer { Ascii = 1, Binary = 2, Ebcdic = 3 };
    // RequestFailed's code when a named user's log-on stopped because the server offers no
    // encryption: the password was not sent.
    static constexpr int kNoEncryption = 11001;
    // SFTP: the server's host key is not in known_hosts. The text asks whether to trust it, with
    // the key's type and fingerprint; nothing was sent. HostKeyAgreed and a new Logon trust it.
    static constexpr int kUnknownHostKey = 11002;
    // SFTP: known_hosts holds another key for this server (or this key is revoked): refused.
    static constexpr int kChangedHostKey = 11003;
    // SFTP: the default key file needs its passphrase (KeyPassphrase) before the log-on can go on.
    static constexpr int kPassphraseNeeded = 11004;
    // A server's certificate was refused; the text says why in words a user can act on.
    static constexpr int kCertificateRefused = 11005;

    enum class Scheme { Ftp, Sftp };

    using QObject::QObject;
    ~FtpControl() override = default;

    // Where to connect: the looked-up address, with ":port" when not 21 ("[::1]:2121" for IPv6).
    std::string HostAddress;
    // FTP (default port 21) or SFTP over SSH (default port 22).
    Scheme Protocol = Scheme::Ftp;
    // The host name the user typed, which the server's certificate must carry; empty: the address.
    std::string ServerName;
    // A certificate file (PEM) trusted besides the system's authorities; empty: none.
    std::string TrustedCaFile;
    // The user agreed to send a named user's password to a server that offers no encryption.
    bool PlainPasswordAgreed = false;
    // SFTP: the folder of known_hosts and the default key files; empty: ~/.ssh.
    std::string SshFolder;
    // SFTP: the user trusts the host key the last kUnknownHostKey showed (that key only).
    bool HostKeyAgreed = false;
    // SFTP: the passphrase of the default key file, when it has one.
    std::string KeyPassphrase;
    std::string FtpUser;
    std::string FtpPassword;
    std::string RemoteDir;
    std::string DeleteName;
    std::string RenameFrom;
    std::string RenameTo;
    std::string RemoteFile;
    std::string LocalFile;
    int TransferType = Binary;
    std::string CommandString;

    // Updated while a transfer runs.
    virtual long BytesTransferred() const = 0;
    virtual void SetBytesTransferred(long value) = 0;
    // A header line, then one "ls -l" line per entry, each ended by CR LF.
    virtual std::string DirectoryListing() const = 0;

    virtual void Logon() = 0;
    virtual void Logoff() = 0;
    virtual void ChangeDir() = 0;
    virtual void MakeDir() = 0;
    virtual void RemoveDir() = 0;
    virtual void DeleteFile() = 0;
    virtual void RenameFile() = 0;
    virtual void GetFile() = 0;
    virtual void SendFile() = 0;
    virtual void SendString() = 0;
    virtual void QueryStatus() = 0;
    virtual void QuerySystem() = 0;
    virtual void CancelRequest() = 0;
    virtual void CancelTransfer() = 0;
    virtual void ListDir() = 0;

Q_SIGNALS:
    void LoggedOn();
    void LoggedOff();
    void DirChanged(const std::string& directory);
    void DirMade(const std::string& directory);
    void DirRemoved(const std::string& directory);
    void FileDeleted(const std::string& name);
    void FileRenamed(const std::string& from, const std::string& to, int code);
    void FileSent(const std::string& local, const std::string& remote);
    void FileReceived(const std::string& remote, const std::string& local);
    void StringSent(const std::string& string, const std::string& reply, int code);
    // request: the request answered ("STATUS" or "SYSTEM").
    void InfoReply(const std::string& request, const std::string& reply, int code);
    void RequestFailed(const std::string& text, int code);
};

}  // namespace tess
