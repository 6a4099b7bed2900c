#pragma once

#include "components/curl_library.h"
#include "components/curl_worker.h"
#include "components/pop_control.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tess {

inline constexpr int kPopCannotDelete = 226;
inline constexpr int kPopCannotConnect = 1013;  // TLS or another connection failure

// How an incoming-mail connection is made for a port and the address connected to.
struct PopTransport {
    std::string scheme;  // "pop3", "pop3s", "imap" or "imaps" (the last of each: implicit TLS)
    int port = 110;
    // STARTTLS: required (the password never goes in clear off loopback), or used when offered.
    bool tlsRequired = true;
};
// POP3: 0 means 110; 995 means implicit TLS.
PopTransport ChoosePopTransport(int port, const std::string& address);
// IMAP: 0 means 143; 993 means implicit TLS.
PopTransport ChooseImapTransport(int port, const std::string& address);

// True for 127.0.0.0/8 and ::1.
bool IsLoopbackAddress(const std::string& address);

enum class PopRequest { Logon, Retrieve, Delete, Quit };
// A libcurl result as the control's code: 0, 227 no such message, 224 log-on refused, 57 a
// log-on cut off before the server answered (tried again by the caller), else a network error.
int PopCodeFromCurl(int curlCode, PopRequest request);

// The incoming-mail control on libcurl, for POP3 and IMAP alike: the requests, their answers on
// the UI thread and the end of the connection. One worker thread per control runs the requests
// in order on one connection; the protocol's session speaks the commands. Destroying the control
// ends the connection properly (QUIT, LOGOUT) once the requests already asked for are done, which
// makes deletions final, unless the connection was dropped.
class CurlMailControl : public PopControl {
    Q_OBJECT
public:
    ~CurlMailControl() override;

    void SetPopCommand(int command) override;
    void RetrieveMessage(int n) override;
    void DeleteMessage(int n) override;
    void SetOption(int value) override { option_ = value; }
    void DropConnection() override;

    // One request as the worker thread gets it.
    struct Job {
        PopRequest request = PopRequest::Logon;
        int message = 0;
        std::string host;     // for the URL and the certificate
        std::string address;  // where to connect
        PopTransport transport;
        std::string user;
        std::string password;
        std::string caFile;
    };

    // The protocol's side of the connection, on the worker thread. It answers each request by
    // posting Finish (FinishLogon for a log-on) through channel.
    class Session {
    public:
        virtual ~Session() = default;
        virtual void Perform(CURL* curl, const Job& job) = 0;
        // Ends the session properly once the replies on the way are read; true when the server
        // confirmed it. Does nothing after Drop.
        virtual bool Quit(CURL* curl) = 0;
        // Cuts the connection without ending the session: the server makes nothing final.
        virtual void Drop(CURL* curl) = 0;

        CurlMailControl* control = nullptr;  // reached only through the channel, while it exists
        CurlWorker::Channel* channel = nullptr;
    };

    void Finish(PopRequest request, int message, int code, std::string text);
    void FinishLogon(int code, int count, std::map<int, std::string> ids, std::set<int> marked);

protected:
    CurlMailControl(std::shared_ptr<Session> session, PopTransport (*transport)(int, const std::string&),
                    QObject* parent);

private:
    void Submit(PopRequest request, int message);
    void AnswerBusy(PopRequest request);

    std::shared_ptr<Session> session_;
    PopTransport (*transport_)(int, const std::string&);
    std::unique_ptr<CurlWorker> worker_;
    bool busy_ = false;
    bool loggedOn_ = false;
    int lastDelivered_ = 0;
    int option_ = 0;
};

// Line-based protocol I/O on the connection libcurl made and logged on, shared by the POP3 and
// IMAP sessions.
class MailLineSession : public CurlMailControl::Session {
public:
    // Runs one request and posts its answer; then lets the protocol read ahead.
    void Perform(CURL* curl, const CurlMailControl::Job& job) override;
    void Drop(CURL* curl) override;

protected:
    // The protocol's requests. Logon gives the message count, the unique ids by number and the
    // numbers already marked for deletion on the server.
    virtual int Logon(CURL* curl, const CurlMailControl::Job& job, int& count, std::map<int, std::string>& ids,
                      std::set<int>& marked) = 0;
    virtual int Retrieve(CURL* curl, int n, std::string& text) = 0;
    virtual int Delete(CURL* curl, int n) = 0;

    // Reading ahead. The protocol asks for message n (its reply is read later, in turn), reads
    // the oldest reply on the wire into ahead, and tells whether replies are on the wire and
    // whether small messages may be asked for without waiting.
    virtual bool AskMessage(CURL* curl, int n) = 0;
    virtual void KeepNextReply(CURL* curl) = 0;
    virtual bool Waiting() const = 0;
    virtual bool Pipelines() const { return true; }
    // After an answer is on its way: asks for the messages after those asked for so far, before
    // the caller wants them.
    void ReadAhead(CURL* curl);
    // Message n when it was read ahead: its code and text, taken out (and those before it, which
    // the caller passed over, dropped).
    bool TakeAhead(int n, int& code, std::string& text);
    void ForgetAhead();

    std::map<int, std::size_t> sizes;  // listed at log-on
    // Messages read ahead of the caller's requests: number -> (code, text).
    std::map<int, std::pair<int, std::string>> ahead;
    int askedUpTo = 0;                // the highest message number asked for so far
    std::size_t bytesOnTheWire = 0;  // listed bytes of the messages asked for, not yet read

    // libcurl connects, speaks TLS (STARTTLS or implicit) and logs on, then leaves the connection
    // to us (CURLOPT_CONNECT_ONLY). Resets the input and the broken state first.
    CURLcode Connect(CURL* curl, const CurlMailControl::Job& job);
    bool Send(CURL* curl, const std::string& line);
    // Reads more bytes into input; false (and broken) when the connection ended or went silent.
    bool Fill(CURL* curl);
    // One line without its CR LF.
    bool ReadLine(CURL* curl, std::string& line);
    // Exactly count bytes appended to out.
    bool ReadBytes(CURL* curl, std::size_t count, std::string& out);
    // Reports the bytes received so far of a message to the control now and then.
    void ReportProgress(std::size_t bytes);
    // Marks the connection broken with the code every later request is answered with.
    virtual void Fail(int code);


    bool connected = false;
    // Once the connection failed, the code every later request is answered with.
    int broken = 0;
    std::string input;           // bytes received and not yet read
    std::size_t inputStart = 0;  // where the unread part of input begins
    std::chrono::steady_clock::time_point lastProgress;
};

// The POP3 control. The next messages are read ahead while the caller stores the one before.
class CurlPopControl : public CurlMailControl {
    Q_OBJECT
public:
    explicit CurlPopControl(QObject* parent = nullptr);

private:
    struct Pop3Session;
};

}  // namespace tess
