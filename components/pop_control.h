#pragma once

#include <QObject>

#include <map>
#include <set>
#include <string>

namespace tess {

// Answer codes of a POP3 control that its callers act on.
inline constexpr int kPopNotConnected = 57;   // no session: not logged on, or its connection is gone
inline constexpr int kPopTimedOut = 60;       // the server went silent; the session is over
inline constexpr int kPopDisconnected = 101;  // the connection was cut; the session is over
inline constexpr int kPopBadPassword = 224;
inline constexpr int kPopNoSuchMessage = 227;
inline constexpr int kPopBusy = 11000;

// True when the connection itself is gone: every later request of the session fails alike, until
// the next log-on.
inline constexpr bool PopSessionLost(int code)
{
    return code == kPopNotConnected || code == kPopTimedOut || code == kPopDisconnected;
}

// The incoming-mail client: POP3, or IMAP seen the same way (a count, the messages by number, a
// deletion per message, an end that makes the deletions final). One request at a time: a request
// made while busy is answered with 11000 in its own event. The connection ends (making deletions
// final) when the control is destroyed, unless it was dropped.
class PopControl : public QObject {
    Q_OBJECT
public:
    enum Command { Logon = 1, Quit = 2, DeleteLast = 8 };

    using QObject::QObject;
    ~PopControl() override = default;

    std::string AccountUser;
    std::string AccountPassword;
    std::string ServerAddress;
    // The server's host name, for the certificate check (ServerAddress is where to connect);
    // empty: ServerAddress itself.
    std::string ServerName;
    // 0: port 110, STARTTLS when offered (required off loopback); 995 means implicit TLS.
    int ServerPort = 0;
    // A certificate file (PEM) trusted besides the system's, for a server with its own authority.
    std::string TrustedCaFile;
    // Read in LogonDone: 0 logged on, 57 not connected, else an error code.
    int LogonResult = 0;
    // Bytes of the message arriving; reset to 0 by the caller.
    long ReceivedBytes = 0;
    // Set before LogonDone with result 0: the number of messages the server listed (-1 unknown),
    // and each message's unique id by number (UIDL; empty when the server offers none).
    int MessageCount = -1;
    std::map<int, std::string> UniqueIds;
    // The numbers among them already marked for deletion on the server (IMAP's \Deleted), by
    // another program or by a session cut short before its deletions were made: not new mail.
    std::set<int> MarkedForDeletion;

    // 1: log on (answered by LogonDone); 2: end the session with QUIT, which makes this session's
    // deletions final (QuitDone); 8: delete the message last delivered (DeleteDone).
    virtual void SetPopCommand(int command) = 0;
    // Fetch message n (answered by MessageReceived).
    virtual void RetrieveMessage(int n) = 0;
    // Delete message n without fetching it (answered by DeleteDone).
    virtual void DeleteMessage(int n) = 0;
    // The one more numeric option set before each cycle; its meaning is the control's.
    virtual void SetOption(int value) = 0;
    // Cuts the connection after the requests already asked for, without ending the session: the
    // server makes none of its deletions final. Later requests answer 57.
    virtual void DropConnection() = 0;

Q_SIGNALS:
    void LogonDone();
    // Whole message with CR LF line ends; code 0, 227 no such message, 11000 busy, else failure
    // (PopSessionLost tells the failures that end the session).
    void MessageReceived(const std::string& text, int code);
    void DeleteDone(int code);
    // 0: the server confirmed QUIT and has made the deletions final.
    void QuitDone(int code);
};

}  // namespace tess
