/*
 * Runs incoming-mail requests one at a time: a request made on the UI thread is checked, copied
 * into a job and queued to the worker, where the protocol's session carries it out. Results come
 * back through Finish or FinishLogon, which update the state the UI reads and then emit the
 * matching signal. The flags busy_ and loggedOn_ decide whether a request is queued at all; a
 * refused one is answered through the event loop instead. The helpers at the top choose port,
 * scheme and TLS rule, and turn libcurl results into the control's codes.
 */
#include "components/curl_mail_control.h"

#include "components/curl_worker.h"

#include <QMetaObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace tess {

namespace {

constexpr int kRefused = 61;
constexpr int kHostNotFound = 1001;

PopTransport Transport(int port, const std::string& address, int usual, int implicitTls, const char* scheme)
{
    PopTransport transport;
    // Zero and negative ports both mean the usual one. For POP3, 0 gives "pop3" on 110, while 995
    // gives "pop3s".
    transport.port = port > 0 ? port : usual;
    transport.scheme = std::string(scheme) + (transport.port == implicitTls ? "s" : "");
    transport.tlsRequired = !IsLoopbackAddress(address);
    return transport;
}

}  // namespace

PopTransport ChoosePopTransport(int port, const std::string& address)
{
    return Transport(port, address, 110, 995, "pop3");
}

PopTransport ChooseImapTransport(int port, const std::string& address)
{
    return Transport(port, address, 143, 993, "imap");
}

bool IsLoopbackAddress(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1";
}

int PopCodeFromCurl(int curlCode, PopRequest request)
{
    switch (curlCode) {
    case CURLE_OK:
        return 0;
    case CURLE_WEIRD_SERVER_REPLY:
        // The server answered -ERR: for RETR the message is not there, for DELE it was refused.
        if (request == PopRequest::Retrieve)
            return kPopNoSuchMessage;
        if (request == PopRequest::Delete)
            return kPopCannotDelete;
        if (request == PopRequest::Quit)
            return kPopDisconnected;
        return kPopCannotConnect;
    case CURLE_LOGIN_DENIED:
        return kPopBadPassword;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHostNotFound;
    case CURLE_COULDNT_CONNECT:
        return kRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return kPopTimedOut;
    // The same cut connection reads differently by request: during log-on there was no session yet
    // to lose, later there was.
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return request == PopRequest::Logon ? kPopNotConnected : kPopDisconnected;
    default:
        return kPopCannotConnect;
    }
}

CurlMailControl::CurlMailControl(std::shared_ptr<Session> session, PopTransport (*transport)(int, const std::string&),
                                 QObject* parent)
    : PopControl(parent)
    , session_(std::move(session))
    , transport_(transport)
    // Requests asked for before destruction are still done; cleaning up the handle then ends
    // the open session, and the server makes its deletions final.
    , worker_(std::make_unique<CurlWorker>(this, CurlWorker::AtQuit::RunQueued))
{
    session_->control = this;
}

// Normally only QUIT is left to send; a transfer still running finishes on its own.
CurlMailControl::~CurlMailControl()
{
    // Goes straight to the worker, past the busy_ check, so it queues even behind a running
    // request. The job holds its own share of the session and does not touch this, which is
    // already being destroyed.
    worker_->Submit([session = session_](CURL* curl, CurlWorker::Channel&) {
        if (curl)
            session->Quit(curl);
    });
}

void CurlMailControl::SetPopCommand(int command)
{
    if (command == Logon) {
        Submit(PopRequest::Logon, 0);
    } else if (command == DeleteLast) {
        // Zero when no message has been delivered or the last one was deleted; Submit then refuses
        // the request.
        Submit(PopRequest::Delete, lastDelivered_);
    } else if (command == Quit) {
        Submit(PopRequest::Quit, 0);
    }
}

void CurlMailControl::DeleteMessage(int n)
{
    Submit(PopRequest::Delete, n);
}

void CurlMailControl::RetrieveMessage(int n)
{
    Submit(PopRequest::Retrieve, n);
}

void CurlMailControl::DropConnection()
{
    // After the requests already asked for: a deletion asked for goes to the server, and is then
    // never made final.
    worker_->Submit([session = session_](CURL* curl, CurlWorker::Channel&) {
        if (curl)
            session->Drop(curl);
    });
}

void CurlMailControl::Submit(PopRequest request, int message)
{
    if (busy_) {
        AnswerBusy(request);
        return;
    }
    // For example, DeleteLast straight after log-on arrives with message 0 and is answered 226
    // without reaching the server.
    if (request != PopRequest::Logon && (!loggedOn_ || (request == PopRequest::Delete && message == 0))) {
        const int code = !loggedOn_ ? kPopNotConnected : kPopCannotDelete;
        // Queued, so the caller's signal never fires inside its own call. Until it runs, busy_
        // holds off further requests, and Finish clears it.
        QMetaObject::invokeMethod(this, [this, request, code] { Finish(request, 0, code, {}); }, Qt::QueuedConnection);
        busy_ = true;
        return;
    }
    // Everything is copied here because the worker must not read the control's fields while the UI
    // thread may change them.
    Job job;
    job.request = request;
    job.message = message;
    job.host = ServerName.empty() ? ServerAddress : ServerName;
    job.address = ServerAddress;
    job.transport = transport_(ServerPort, ServerAddress);
    job.user = AccountUser;
    job.password = AccountPassword;
    job.caFile = TrustedCaFile;
    busy_ = true;
    worker_->Submit([session = session_, job = std::move(job)](CURL* curl, CurlWorker::Channel& channel) {
        if (!curl)
            return;
        // Set before Perform, since the session posts its answer through it.
        session->channel = &channel;
        session->Perform(curl, job);
    });
}

// Does not go through Finish, which would clear busy_ while the earlier request is still running.
void CurlMailControl::AnswerBusy(PopRequest request)
{
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            switch (request) {
            case PopRequest::Logon:
                LogonResult = kPopBusy;
                Q_EMIT LogonDone();
                break;
            case PopRequest::Retrieve:
                Q_EMIT MessageReceived(std::string(), kPopBusy);
                break;
            case PopRequest::Delete:
                Q_EMIT DeleteDone(kPopBusy);
                break;
            case PopRequest::Quit:
                Q_EMIT QuitDone(kPopBusy);
                break;
            }
        },
        Qt::QueuedConnection);
}

void CurlMailControl::Finish(PopRequest request, int message, int code, std::string text)
{
    // Cleared before the signal, so a slot can ask for the next request at once.
    busy_ = false;
    switch (request) {
    case PopRequest::Logon:
        loggedOn_ = code == 0;
        LogonResult = code;
        Q_EMIT LogonDone();
        break;
    case PopRequest::Retrieve:
        if (code == 0) {
            lastDelivered_ = message;
            ReceivedBytes = static_cast<long>(text.size());
        }
        Q_EMIT MessageReceived(text, code);
        break;
    case PopRequest::Delete:
        // After message 3 is delivered, deleting 3 resets this to 0, but deleting 2 leaves it at
        // 3.
        if (code == 0 && message == lastDelivered_)
            lastDelivered_ = 0;
        Q_EMIT DeleteDone(code);
        break;
    case PopRequest::Quit:
        // The log-on counts as over even when QUIT failed.
        loggedOn_ = false;
        Q_EMIT QuitDone(code);
        break;
    }
}

void CurlMailControl::FinishLogon(int code, int count, std::map<int, std::string> ids, std::set<int> marked)
{
    busy_ = false;
    loggedOn_ = code == 0;
    LogonResult = code;
    MessageCount = count;
    UniqueIds = std::move(ids);
    MarkedForDeletion = std::move(marked);
    // Emitted last, so slots find the count, ids and marks already in place.
    Q_EMIT LogonDone();
}

}  // namespace tess
