#pragma once

#include <string>
#include <vector>

namespace tess {

// A port on loopback that nothing listens on right now.
int FreeLoopbackPort();
// Runs "bash script args..." and waits for it; its exit status, -1 when it could not run.
int RunServerScript(const std::string& script, const std::vector<std::string>& args);

// dovecot (POP3 and IMAP on loopback, STLS/STARTTLS, POP3S and IMAPS with a certificate of its
// own) in a temporary folder, started by the constructor and stopped by PID in the destructor.
// See dovecot.sh.
class DovecotServer {
public:
    // pop3sPort 0: a free port. uidplus false: IMAP does not offer UIDPLUS. address: the loopback
    // address it listens on (its certificate names it too).
    explicit DovecotServer(int pop3sPort = 0, std::string user = "test", std::string password = "secret",
                           bool uidplus = true, std::string address = "127.0.0.1");
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    bool Running() const { return running_; }
    int Pop3Port() const { return pop3Port_; }
    int Pop3sPort() const { return pop3sPort_; }
    int ImapPort() const { return imapPort_; }
    int ImapsPort() const { return imapsPort_; }
    // The server's self-signed certificate (for localhost and 127.0.0.1), to trust in clients.
    std::string CaFile() const { return folder_ + "/ca.pem"; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }

    // Puts a message into the mailbox; messages are numbered in the order they were added.
    // flags: maildir flags, as another client left them ("T": \Deleted, "S": \Seen).
    void AddMessage(const std::string& bytes, const std::string& flags = "");
    // Flags every message \Deleted, as a session cut short between flagging and expunging leaves them.
    void MarkAllDeleted();
    // Each message file's maildir flags ("" for new mail), in the order the messages were added.
    std::vector<std::string> Flags() const;
    // The bytes of the messages the mailbox holds, in the order they were added.
    std::vector<std::string> Messages() const;
    // The server's log (log-ins with ", TLS," when the session was encrypted).
    std::string Log() const;

private:
    std::string folder_;
    std::string user_;
    std::string password_;
    int pop3Port_ = 0;
    int pop3sPort_ = 0;
    int imapPort_ = 0;
    int imapsPort_ = 0;
    int added_ = 0;
    bool running_ = false;
};

}  // namespace tess
