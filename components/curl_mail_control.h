#pragma once

#include "components/curl_library.h"
#include "components/curl_worker.h"
#include "components/pop_control.h"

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

}  // namespace tess
