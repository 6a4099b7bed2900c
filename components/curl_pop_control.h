#pragma once

#include "components/pop_control.h"

#include <map>
#include <memory>
#include <string>

namespace tess {

class CurlWorker;

// How a POP3 connection is made for a port and the address connected to.
struct PopTransport {
    std::string scheme;  // "pop3" or "pop3s" (implicit TLS)
    int port = 110;
    // STARTTLS: required (the password never goes in clear off loopback), or used when offered.
    bool tlsRequired = true;
};
PopTransport ChoosePopTransport(int port, const std::string& address);

// True for 127.0.0.0/8 and ::1.
bool IsLoopbackAddress(const std::string& address);

enum class PopRequest { Logon, Retrieve, Delete, Quit };
// A libcurl result as the control's code: 0, 227 no such message, 224 log-on refused, 57 a
// log-on cut off before the server answered (tried again by the caller), else a network error.
int PopCodeFromCurl(int curlCode, PopRequest request);

// The POP3 control on libcurl. One worker thread per control runs the requests in order on one
// connection, and reads the next messages ahead while the caller works; answers come back as
// events on the UI thread. Destroying the control ends the connection with QUIT (making
// deletions final) once the requests already asked for are done.
class CurlPopControl : public PopControl {
    Q_OBJECT
public:
    explicit CurlPopControl(QObject* parent = nullptr);
    ~CurlPopControl() override;

    void SetPopCommand(int command) override;
    void RetrieveMessage(int n) override;
    void DeleteMessage(int n) override;
    void SetOption(int value) override { option_ = value; }

private:
    struct Job;
    struct Session;
    void Submit(PopRequest request, int message);
    void Finish(PopRequest request, int message, int code, std::string text);
    void FinishLogon(int code, int count, std::map<int, std::string> ids);
    void AnswerBusy(PopRequest request);

    std::shared_ptr<Session> session_;
    std::unique_ptr<CurlWorker> worker_;
    bool busy_ = false;
    bool loggedOn_ = false;
    bool quit_ = false;
    int lastDelivered_ = 0;
    int option_ = 0;
};

}  // namespace tess
