#include "components/curl_pop_control.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <sstream>
#include <mutex>
#include <thread>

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

// The system's authorities stay trusted when an extra certificate file is given.
const char* const kSystemCaFolder = "/etc/ssl/certs";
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

struct CurlPopControl::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool quit = false;
    bool done = false;
    CurlPopControl* owner = nullptr;  // null once the control is gone
    std::chrono::steady_clock::time_point lastProgress;
    // Message sizes from the scan listing taken at log-on: a message's buffer is sized once.
    std::map<int, std::size_t> sizes;

    void Run();
    void Perform(CURL* curl, const Job& job);
    // Runs fn on the UI thread if the control still exists.
    template <typename Fn>
    void Post(Fn fn)
    {
        std::lock_guard lock(mutex);
        if (owner)
            QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
    }
};

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

int Progress(void* worker, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* w = static_cast<CurlPopControl::Worker*>(worker);
    const auto now = std::chrono::steady_clock::now();
    if (received > 0 && now - w->lastProgress > std::chrono::milliseconds(100)) {
        w->lastProgress = now;
        const long bytes = static_cast<long>(received);
        w->Post([w, bytes] {
            if (w->owner)
                w->owner->ReceivedBytes = bytes;
        });
    }
    return 0;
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

std::string UrlHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

void CurlPopControl::Worker::Perform(CURL* curl, const Job& job)
{
    std::string url = job.transport.scheme + "://" + UrlHost(job.host) + ":" + std::to_string(job.transport.port) + "/";
    if (job.request != PopRequest::Logon)
        url += std::to_string(job.message);

    // Connect to the address looked up already, while TLS checks the certificate against the name.
    curl_slist* resolve = nullptr;
    if (!job.address.empty() && job.address != job.host) {
        const std::string entry = job.host + ":" + std::to_string(job.transport.port) + ":" + UrlHost(job.address);
        resolve = curl_slist_append(resolve, entry.c_str());
    }

    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, job.transport.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCaFolder);
    }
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
    }
    lastProgress = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(curl);

    int code = PopCodeFromCurl(result, job.request);
    if (code == 0 && job.request == PopRequest::Retrieve && !ConnectionSurvived(curl))
        code = kDisconnected;
    if (job.request == PopRequest::Logon) {
        sizes.clear();
        std::istringstream listing(body);
        int number = 0;
        std::size_t size = 0;
        while (listing >> number >> size)
            sizes[number] = size;
        body.clear();
    }
    curl_easy_setopt(curl, CURLOPT_RESOLVE, nullptr);
    curl_slist_free_all(resolve);
    if (code != 0)
        body.clear();
    const PopRequest request = job.request;
    const int message = job.message;
    Post([this, request, message, code, text = std::move(body)]() mutable {
        if (owner)
            owner->Finish(request, message, code, std::move(text));
    });
}

void CurlPopControl::Worker::Run()
{
    CURL* curl = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return quit || !jobs.empty(); });
            if (jobs.empty())
                break;  // quit, with every request asked for done
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        if (curl)
            Perform(curl, job);
    }
    // Sends QUIT on the open connection: the server makes this session's deletions final.
    if (curl)
        curl_easy_cleanup(curl);
    std::lock_guard lock(mutex);
    done = true;
    wake.notify_all();
}

CurlPopControl::CurlPopControl(QObject* parent)
    : PopControl(parent)
    , worker_(std::make_shared<Worker>())
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_->owner = this;
    std::thread([worker = worker_] { worker->Run(); }).detach();
}

CurlPopControl::~CurlPopControl()
{
    std::unique_lock lock(worker_->mutex);
    worker_->owner = nullptr;
    worker_->quit = true;
    worker_->wake.notify_all();
    // Normally only QUIT is left to send; a transfer still running finishes on its own.
    worker_->wake.wait_for(lock, std::chrono::seconds(5), [this] { return worker_->done; });
}

void CurlPopControl::SetPopCommand(int command)
{
    if (command == Logon) {
        Submit(PopRequest::Logon, 0);
    } else if (command == DeleteLast) {
        Submit(PopRequest::Delete, lastDelivered_);
    }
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
    std::lock_guard lock(worker_->mutex);
    worker_->jobs.push_back(std::move(job));
    worker_->wake.notify_all();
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
        if (code == 0)
            lastDelivered_ = 0;
        Q_EMIT DeleteDone(code);
        break;
    }
}

}  // namespace tess
