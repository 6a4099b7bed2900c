#include "components/curl_pop_control.h"

#include "components/curl_worker.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

namespace tess {

namespace {

constexpr int kNotConnected = 57;
constexpr int kBadPassword = 224;
constexpr int kCannotDelete = 226;
constexpr int kNoSuchMessage = 227;
constexpr int kBusy = 11000;
constexpr int kTimedOut = 60;
constexpr int kRefused = 61;
constexpr int kDisconnected = 101;
constexpr int kHostNotFound = 1001;
constexpr int kCannotConnect = 1013;

// A listed size is a hint, not a promise: never reserve more than this ahead.
constexpr std::size_t kLargestReserve = std::size_t(1) << 30;

}  // namespace

PopTransport ChoosePopTransport(int port, const std::string& address)
{
    PopTransport transport;
    transport.port = port > 0 ? port : 110;
    transport.scheme = transport.port == 995 ? "pop3s" : "pop3";
    transport.tlsRequired = !IsLoopbackAddress(address);
    return transport;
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
            return kNoSuchMessage;
        if (request == PopRequest::Delete)
            return kCannotDelete;
        if (request == PopRequest::Quit)
            return kDisconnected;
        return kCannotConnect;
    case CURLE_LOGIN_DENIED:
        return kBadPassword;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHostNotFound;
    case CURLE_COULDNT_CONNECT:
        return kRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return request == PopRequest::Logon ? kNotConnected : kDisconnected;
    default:
        return kCannotConnect;
    }
}

struct CurlPopControl::Job {
    PopRequest request = PopRequest::Logon;
    int message = 0;
    std::string host;     // for the URL and the certificate
    std::string address;  // where to connect
    PopTransport transport;
    std::string user;
    std::string password;
    std::string caFile;
};

// What the worker thread keeps between requests on the connection.
struct CurlPopControl::Session {
    CurlPopControl* control = nullptr;  // reached only through the channel, while it exists
    CurlWorker::Channel* channel = nullptr;
    std::chrono::steady_clock::time_point lastProgress;
    // Message sizes from the scan listing taken at log-on: a message's buffer is sized once.
    std::map<int, std::size_t> sizes;

    void Perform(CURL* curl, const Job& job);
    static int Progress(void* session, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);
};

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// libcurl ends a message at the server's terminating line or when the connection closes, and
// reports both as success. A NOOP that still finds the connection open tells them apart: a message
// cut off by a dropped connection must not be stored (and then deleted) as if it were whole.
bool ConnectionSurvived(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 0L);
    char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    std::string root = url ? url : "";
    root = root.substr(0, root.rfind('/') + 1);
    curl_easy_setopt(curl, CURLOPT_URL, root.c_str());
    long connects = 0;
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    return result == CURLE_OK && connects == 0;
}

// The unique-id listing (UIDL) on the open connection: number -> id. A server without UIDL
// answers -ERR, and the map stays empty.
std::map<int, std::string> ListUniqueIds(CURL* curl)
{
    std::string listing;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "UIDL");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    std::map<int, std::string> ids;
    if (curl_easy_perform(curl) != CURLE_OK)
        return ids;
    std::istringstream lines(listing);
    int number = 0;
    std::string id;
    while (lines >> number >> id)
        ids[number] = id;
    return ids;
}

}  // namespace

int CurlPopControl::Session::Progress(void* session, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* s = static_cast<Session*>(session);
    const auto now = std::chrono::steady_clock::now();
    if (received > 0 && now - s->lastProgress > std::chrono::milliseconds(100)) {
        s->lastProgress = now;
        const long bytes = static_cast<long>(received);
        s->channel->Post([control = s->control, bytes] { control->ReceivedBytes = bytes; });
    }
    return 0;
}

void CurlPopControl::Session::Perform(CURL* curl, const Job& job)
{
    std::string url = job.transport.scheme + "://" + UrlHost(job.host) + ":" + std::to_string(job.transport.port) + "/";
    if (job.request == PopRequest::Retrieve || job.request == PopRequest::Delete)
        url += std::to_string(job.message);

    // Connect to the address looked up already, while TLS checks the certificate against the name.
    curl_slist* resolve = PinnedAddress(job.host, job.transport.port, job.address);

    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    SetMailTls(curl, job.transport.tlsRequired, job.caFile);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);  // fewer, larger reads for big messages
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    switch (job.request) {
    case PopRequest::Logon:
        // The scan listing (LIST) logs on and tells every message's size.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        break;
    case PopRequest::Retrieve:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        if (auto size = sizes.find(job.message); size != sizes.end())
            body.reserve(std::min<std::size_t>(size->second, kLargestReserve));
        break;
    case PopRequest::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case PopRequest::Quit:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "QUIT");
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    }
    lastProgress = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(curl);

    int code = PopCodeFromCurl(result, job.request);
    if (code == 0 && job.request == PopRequest::Retrieve) {
        // A message of the size the listing gave is whole; only a shorter or unlisted one costs
        // the extra round trip that tells a cut connection from the end of the message.
        const auto listed = sizes.find(job.message);
        const bool whole = listed != sizes.end() && body.size() == listed->second;
        if (!whole && !ConnectionSurvived(curl))
            code = kDisconnected;
    }
    int count = -1;
    std::map<int, std::string> ids;
    if (job.request == PopRequest::Logon) {
        sizes.clear();
        std::istringstream listing(body);
        int number = 0;
        std::size_t size = 0;
        while (listing >> number >> size)
            sizes[number] = size;
        body.clear();
        if (code == 0) {
            count = static_cast<int>(sizes.size());
            ids = ListUniqueIds(curl);
        }
    }
    curl_easy_setopt(curl, CURLOPT_RESOLVE, nullptr);
    curl_slist_free_all(resolve);
    if (code != 0)
        body.clear();
    const PopRequest request = job.request;
    const int message = job.message;
    if (request == PopRequest::Logon) {
        channel->Post([control = control, code, count, ids = std::move(ids)]() mutable {
            control->FinishLogon(code, count, std::move(ids));
        });
        return;
    }
    channel->Post([control = control, request, message, code, text = std::move(body)]() mutable {
        control->Finish(request, message, code, std::move(text));
    });
}

CurlPopControl::CurlPopControl(QObject* parent)
    : PopControl(parent)
    , session_(std::make_shared<Session>())
    // Requests asked for before destruction are still done; cleaning up the handle then sends
    // QUIT on the open connection, and the server makes this session's deletions final.
    , worker_(std::make_unique<CurlWorker>(this, CurlWorker::AtQuit::RunQueued))
{
    session_->control = this;
}

// Normally only QUIT is left to send; a transfer still running finishes on its own.
CurlPopControl::~CurlPopControl() = default;

void CurlPopControl::SetPopCommand(int command)
{
    if (command == Logon) {
        Submit(PopRequest::Logon, 0);
    } else if (command == DeleteLast) {
        Submit(PopRequest::Delete, lastDelivered_);
    } else if (command == Quit) {
        Submit(PopRequest::Quit, 0);
    }
}

void CurlPopControl::DeleteMessage(int n)
{
    Submit(PopRequest::Delete, n);
}

void CurlPopControl::RetrieveMessage(int n)
{
    Submit(PopRequest::Retrieve, n);
}

void CurlPopControl::Submit(PopRequest request, int message)
{
    if (busy_) {
        AnswerBusy(request);
        return;
    }
    if (request != PopRequest::Logon && (!loggedOn_ || (request == PopRequest::Delete && message == 0))) {
        const int code = !loggedOn_ ? kNotConnected : kCannotDelete;
        QMetaObject::invokeMethod(this, [this, request, code] { Finish(request, 0, code, {}); }, Qt::QueuedConnection);
        busy_ = true;
        return;
    }
    Job job;
    job.request = request;
    job.message = message;
    job.host = ServerName.empty() ? ServerAddress : ServerName;
    job.address = ServerAddress;
    job.transport = ChoosePopTransport(ServerPort, ServerAddress);
    job.user = AccountUser;
    job.password = AccountPassword;
    job.caFile = TrustedCaFile;
    busy_ = true;
    worker_->Submit([session = session_, job = std::move(job)](CURL* curl, CurlWorker::Channel& channel) {
        if (!curl)
            return;
        session->channel = &channel;
        session->Perform(curl, job);
    });
}

void CurlPopControl::AnswerBusy(PopRequest request)
{
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            switch (request) {
            case PopRequest::Logon:
                LogonResult = kBusy;
                Q_EMIT LogonDone();
                break;
            case PopRequest::Retrieve:
                Q_EMIT MessageReceived(std::string(), kBusy);
                break;
            case PopRequest::Delete:
                Q_EMIT DeleteDone(kBusy);
                break;
            case PopRequest::Quit:
                Q_EMIT QuitDone(kBusy);
                break;
            }
        },
        Qt::QueuedConnection);
}

void CurlPopControl::Finish(PopRequest request, int message, int code, std::string text)
{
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
        if (code == 0 && message == lastDelivered_)
            lastDelivered_ = 0;
        Q_EMIT DeleteDone(code);
        break;
    case PopRequest::Quit:
        loggedOn_ = false;
        Q_EMIT QuitDone(code);
        break;
    }
}

void CurlPopControl::FinishLogon(int code, int count, std::map<int, std::string> ids)
{
    busy_ = false;
    loggedOn_ = code == 0;
    LogonResult = code;
    MessageCount = count;
    UniqueIds = std::move(ids);
    Q_EMIT LogonDone();
}

}  // namespace tess
