#include "components/curl_pop_control.h"

#include "components/curl_worker.h"

#include <QMetaObject>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <chrono>
#include <map>
#include <sstream>

namespace tess {

namespace {

constexpr int kCannotDelete = kPopCannotDelete;
constexpr int kRefused = 61;
constexpr int kHostNotFound = 1001;
constexpr int kCannotConnect = kPopCannotConnect;

// A listed size is a hint, not a promise: never reserve more than this ahead.
constexpr std::size_t kLargestReserve = std::size_t(1) << 30;

}  // namespace

namespace {

PopTransport Transport(int port, const std::string& address, int usual, int implicitTls, const char* scheme)
{
    PopTransport transport;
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
            return kCannotDelete;
        if (request == PopRequest::Quit)
            return kPopDisconnected;
        return kCannotConnect;
    case CURLE_LOGIN_DENIED:
        return kPopBadPassword;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHostNotFound;
    case CURLE_COULDNT_CONNECT:
        return kRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return kPopTimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return request == PopRequest::Logon ? kPopNotConnected : kPopDisconnected;
    default:
        return kCannotConnect;
    }
}

// The POP3 session on the worker thread. The commands after log-on go over libcurl's connection
// as plain POP3 lines. The next messages are asked for before the caller has stored the one
// before: small ones several at a time without waiting for the replies (when the server offers
// PIPELINING), a large one read whole while the caller stores. That is what keeps a long check as
// fast as the server.
struct CurlPopControl::Pop3Session : MailLineSession {
    using Job = CurlMailControl::Job;

    bool pipelining = false;
    // Commands sent whose replies are not read yet, oldest first.
    std::deque<std::pair<PopRequest, int>> onTheWire;

    bool Quit(CURL* curl) override;

private:
    int Logon(CURL* curl, const Job& job, int& count, std::map<int, std::string>& ids,
              std::set<int>& marked) override;
    int Retrieve(CURL* curl, int n, std::string& text) override;
    int Delete(CURL* curl, int n) override;
    bool AskMessage(CURL* curl, int n) override { return Ask(curl, PopRequest::Retrieve, n); }
    bool Waiting() const override { return !onTheWire.empty(); }
    bool Pipelines() const override { return pipelining; }

    bool ReadBody(CURL* curl, std::string& text, bool report);
    // Sends a command; its reply is read later, in turn.
    bool Ask(CURL* curl, PopRequest request, int n);
    // Reads the reply to the oldest command on the wire: its code, and a message's text. The
    // code given to -ERR depends on the command; a failed connection gives its own code.
    int ReadReply(CURL* curl, std::string& text, bool report);
    // Reads the oldest reply on the wire and keeps it in ahead when it is a message's.
    void KeepNextReply(CURL* curl) override;
    // Reads replies until the one to (request, n); messages read on the way are kept.
    int ReplyTo(CURL* curl, PopRequest request, int n, std::string& text);
    // Reads every reply still on the way.
    void Drain(CURL* curl);
    void Fail(int code) override;
};

namespace {

// Small messages are asked for in a row up to this many listed bytes, which the connection's
// buffers take in while the caller is busy.
constexpr std::size_t kPipelinedBytes = 64 * 1024;
// A larger message is read ahead whole, up to this size; a larger one waits to be asked for.
constexpr std::size_t kLargestReadAhead = std::size_t(16) << 20;
// No byte from the server for this long ends the session.
constexpr int kSilenceMs = 60000;

bool Wait(CURL* curl, short events)
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (libcurl::easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return false;
    pollfd wait{socket, events, 0};
    return poll(&wait, 1, kSilenceMs) > 0;
}

// The listings' "number value" lines.
template <typename Value>
std::map<int, Value> NumberedLines(const std::string& listing)
{
    std::map<int, Value> values;
    std::istringstream lines(listing);
    int number = 0;
    Value value{};
    while (lines >> number >> value)
        values[number] = value;
    return values;
}

std::string CommandLine(PopRequest request, int n)
{
    switch (request) {
    case PopRequest::Retrieve:
        return "RETR " + std::to_string(n) + "\r\n";
    case PopRequest::Delete:
        return "DELE " + std::to_string(n) + "\r\n";
    case PopRequest::Quit:
        return "QUIT\r\n";
    case PopRequest::Logon:
        break;
    }
    return {};
}

}  // namespace

void MailLineSession::Fail(int code)
{
    if (!broken)
        broken = code;
}

void CurlPopControl::Pop3Session::Fail(int code)
{
    MailLineSession::Fail(code);
    onTheWire.clear();
    bytesOnTheWire = 0;
}

CURLcode MailLineSession::Connect(CURL* curl, const CurlMailControl::Job& job)
{
    connected = false;
    broken = 0;
    input.clear();
    inputStart = 0;
    const std::string url =
        job.transport.scheme + "://" + UrlHost(job.host) + ":" + std::to_string(job.transport.port) + "/";
    // Connect to the address looked up already, while TLS checks the certificate against the name.
    curl_slist* resolve = PinnedAddress(job.host, job.transport.port, job.address);
    libcurl::easy_setopt(curl, CURLOPT_URL, url.c_str());
    libcurl::easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    libcurl::easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
    libcurl::easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    SetMailTls(curl, job.transport.tlsRequired, job.caFile);
    libcurl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    libcurl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // libcurl stops once logged on (greeting, STARTTLS, authentication) and leaves the connection.
    libcurl::easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode result = libcurl::easy_perform(curl);
    libcurl::easy_setopt(curl, CURLOPT_RESOLVE, nullptr);
    libcurl::slist_free_all(resolve);
    connected = result == CURLE_OK;
    return result;
}

void MailLineSession::Drop(CURL* curl)
{
    connected = false;
    Fail(kPopDisconnected);
    curl_socket_t socket = CURL_SOCKET_BAD;
    // Whatever libcurl tries to say when it closes the handle later goes nowhere.
    if (libcurl::easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

void MailLineSession::ReportProgress(std::size_t size)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress > std::chrono::milliseconds(100)) {
        lastProgress = now;
        const long bytes = static_cast<long>(size);
        channel->Post([control = control, bytes] { control->ReceivedBytes = bytes; });
    }
}

bool MailLineSession::ReadBytes(CURL* curl, std::size_t count, std::string& out)
{
    for (;;) {
        const std::size_t take = std::min(count, input.size() - inputStart);
        out.append(input, inputStart, take);
        inputStart += take;
        count -= take;
        if (count == 0)
            return true;
        ReportProgress(out.size());
        if (!Fill(curl))
            return false;
    }
}

bool MailLineSession::Send(CURL* curl, const std::string& line)
{
    std::size_t done = 0;
    while (done < line.size()) {
        std::size_t sent = 0;
        const CURLcode result = libcurl::easy_send(curl, line.data() + done, line.size() - done, &sent);
        if (result == CURLE_AGAIN) {
            if (!Wait(curl, POLLOUT)) {
                Fail(kPopTimedOut);
                return false;
            }
            continue;
        }
        if (result != CURLE_OK) {
            Fail(kPopDisconnected);
            return false;
        }
        done += sent;
    }
    return true;
}

bool MailLineSession::Fill(CURL* curl)
{
    if (inputStart > 0 && inputStart * 2 >= input.size()) {
        input.erase(0, inputStart);
        inputStart = 0;
    }
    char buffer[256 * 1024];
    for (;;) {
        std::size_t got = 0;
        const CURLcode result = libcurl::easy_recv(curl, buffer, sizeof buffer, &got);
        if (result == CURLE_AGAIN) {
            if (!Wait(curl, POLLIN)) {
                Fail(kPopTimedOut);
                return false;
            }
            continue;
        }
        if (result != CURLE_OK || got == 0) {
            Fail(kPopDisconnected);
            return false;
        }
        input.append(buffer, got);
        return true;
    }
}

bool MailLineSession::ReadLine(CURL* curl, std::string& line)
{
    for (;;) {
        const std::size_t end = input.find('\n', inputStart);
        if (end != std::string::npos) {
            std::size_t stop = end;
            if (stop > inputStart && input[stop - 1] == '\r')
                --stop;
            line.assign(input, inputStart, stop - inputStart);
            inputStart = end + 1;
            return true;
        }
        if (!Fill(curl))
            return false;
    }
}

// A multi-line body up to its "." line, with the dot-stuffing taken out and line ends kept. A
// connection that ends before the "." line gives no text: a cut message is never taken as whole.
bool CurlPopControl::Pop3Session::ReadBody(CURL* curl, std::string& text, bool report)
{
    for (;;) {
        std::size_t end;
        while ((end = input.find('\n', inputStart)) != std::string::npos) {
            const std::size_t length = end + 1 - inputStart;
            const char* line = input.data() + inputStart;
            inputStart = end + 1;
            if (line[0] == '.') {
                if (length == 2 || (length == 3 && line[1] == '\r'))
                    return true;
                text.append(line + 1, length - 1);
            } else {
                text.append(line, length);
            }
        }
        if (report)
            ReportProgress(text.size());
        if (!Fill(curl)) {
            text.clear();
            return false;
        }
    }
}

bool CurlPopControl::Pop3Session::Ask(CURL* curl, PopRequest request, int n)
{
    if (broken || !Send(curl, CommandLine(request, n)))
        return false;
    onTheWire.emplace_back(request, n);
    if (request == PopRequest::Retrieve) {
        askedUpTo = std::max(askedUpTo, n);
        if (auto size = sizes.find(n); size != sizes.end())
            bytesOnTheWire += size->second;
    }
    return true;
}

int CurlPopControl::Pop3Session::ReadReply(CURL* curl, std::string& text, bool report)
{
    const auto [request, n] = onTheWire.front();
    std::string status;
    if (!ReadLine(curl, status))
        return broken;
    onTheWire.pop_front();
    const auto size = sizes.find(n);
    if (request == PopRequest::Retrieve && size != sizes.end())
        bytesOnTheWire -= std::min(bytesOnTheWire, size->second);
    if (status.rfind("+OK", 0) != 0) {
        if (request == PopRequest::Retrieve)
            return kPopNoSuchMessage;
        return request == PopRequest::Delete ? kCannotDelete : kPopDisconnected;
    }
    if (request == PopRequest::Retrieve) {
        if (size != sizes.end())
            text.reserve(std::min<std::size_t>(size->second, kLargestReserve));
        if (!ReadBody(curl, text, report))
            return broken;
    }
    return 0;
}

int CurlPopControl::Pop3Session::ReplyTo(CURL* curl, PopRequest request, int n, std::string& text)
{
    while (!onTheWire.empty()) {
        const auto [nextRequest, m] = onTheWire.front();
        if (nextRequest == request && m == n)
            return ReadReply(curl, text, request == PopRequest::Retrieve);
        KeepNextReply(curl);
        if (broken)
            return broken;
    }
    return broken ? broken : kPopDisconnected;
}

void CurlPopControl::Pop3Session::KeepNextReply(CURL* curl)
{
    const auto [request, n] = onTheWire.front();
    std::string text;
    const int code = ReadReply(curl, text, false);
    if (!broken && request == PopRequest::Retrieve)
        ahead[n] = {code, std::move(text)};
}

void CurlPopControl::Pop3Session::Drain(CURL* curl)
{
    while (!onTheWire.empty() && !broken)
        KeepNextReply(curl);
}

int CurlPopControl::Pop3Session::Logon(CURL* curl, const Job& job, int& count, std::map<int, std::string>& ids,
                                       std::set<int>& /*marked*/)
{
    // A new log-on is a new session.
    pipelining = false;
    onTheWire.clear();
    ForgetAhead();
    const CURLcode result = Connect(curl, job);
    if (result != CURLE_OK)
        return PopCodeFromCurl(result, PopRequest::Logon);

    // The capabilities, the scan listing (every message's size) and the unique ids, asked for in
    // one go; a server without CAPA or UIDL answers -ERR to it and works as before.
    std::string status;
    std::string capabilities;
    std::string listing;
    std::string uidl;
    const auto readListing = [&](std::string& body) {
        return ReadLine(curl, status) && (status.rfind("+OK", 0) != 0 || ReadBody(curl, body, false));
    };
    if (!Send(curl, "CAPA\r\nLIST\r\nUIDL\r\n") || !readListing(capabilities) || !readListing(listing))
        return kPopNotConnected;
    if (status.rfind("+OK", 0) != 0)
        return kCannotConnect;
    if (!readListing(uidl))
        return kPopNotConnected;
    std::istringstream lines(capabilities);
    for (std::string line; std::getline(lines, line);)
        pipelining = pipelining || line.rfind("PIPELINING", 0) == 0;
    sizes = NumberedLines<std::size_t>(listing);
    ids = NumberedLines<std::string>(uidl);
    count = static_cast<int>(sizes.size());
    return 0;
}

int CurlPopControl::Pop3Session::Retrieve(CURL* curl, int n, std::string& text)
{
    if (int code = 0; TakeAhead(n, code, text))
        return code;
    const bool asked = std::find(onTheWire.begin(), onTheWire.end(), std::make_pair(PopRequest::Retrieve, n)) !=
                       onTheWire.end();
    if (!asked) {
        if (!pipelining)
            Drain(curl);
        if (!Ask(curl, PopRequest::Retrieve, n))
            return broken;
    }
    lastProgress = std::chrono::steady_clock::now();
    return ReplyTo(curl, PopRequest::Retrieve, n, text);
}

namespace {

// What to do about the next message of size bytes when held bytes are asked for or read ahead
// already (holding: any at all): small ones are asked for in a row without waiting (pipelining),
// a larger one is read whole while the caller stores the one before.
enum class AheadStep { Stop, Pipeline, ReadWhole };
AheadStep ReadAheadStep(std::size_t size, std::size_t held, bool holding, bool pipelining)
{
    if (pipelining && size <= kPipelinedBytes)
        return held + size > kPipelinedBytes && holding ? AheadStep::Stop : AheadStep::Pipeline;
    // One at a time: read now, while the caller stores the message before.
    return holding || size > kLargestReadAhead ? AheadStep::Stop : AheadStep::ReadWhole;
}

}  // namespace

void MailLineSession::ReadAhead(CURL* curl)
{
    for (int next = askedUpTo + 1; !broken; ++next) {
        const auto size = sizes.find(next);
        if (size == sizes.end() || ahead.count(next))
            return;
        // What is read ahead and not yet asked for counts as well: the caller takes one message
        // at a time.
        std::size_t held = bytesOnTheWire;
        for (const auto& [number, reply] : ahead)
            held += reply.second.size();
        const bool holding = Waiting() || !ahead.empty();
        switch (ReadAheadStep(size->second, held, holding, Pipelines())) {
        case AheadStep::Stop:
            return;
        case AheadStep::Pipeline:
            // Sent now, read in turn behind the caller's next request.
            if (!AskMessage(curl, next))
                return;
            continue;
        case AheadStep::ReadWhole:
            // Nothing else is on the wire (holding is false), so the reply read is this one's.
            if (AskMessage(curl, next))
                KeepNextReply(curl);
            return;
        }
    }
}

bool MailLineSession::TakeAhead(int n, int& code, std::string& text)
{
    // Messages read ahead and passed over are not asked for any more.
    ahead.erase(ahead.begin(), ahead.lower_bound(n));
    const auto ready = ahead.find(n);
    if (ready == ahead.end())
        return false;
    code = ready->second.first;
    text = std::move(ready->second.second);
    ahead.erase(ready);
    return true;
}

void MailLineSession::ForgetAhead()
{
    sizes.clear();
    ahead.clear();
    askedUpTo = 0;
    bytesOnTheWire = 0;
}

int CurlPopControl::Pop3Session::Delete(CURL* curl, int n)
{
    if (!pipelining)
        Drain(curl);
    if (!Ask(curl, PopRequest::Delete, n))
        return broken;
    std::string ignored;
    return ReplyTo(curl, PopRequest::Delete, n, ignored);
}

bool CurlPopControl::Pop3Session::Quit(CURL* curl)
{
    if (!connected || broken)
        return false;
    connected = false;
    Drain(curl);
    ahead.clear();
    if (!Ask(curl, PopRequest::Quit, 0))
        return false;
    std::string ignored;
    return ReplyTo(curl, PopRequest::Quit, 0, ignored) == 0;
}

void MailLineSession::Perform(CURL* curl, const CurlMailControl::Job& job)
{
    const PopRequest request = job.request;
    const int message = job.message;
    if (request == PopRequest::Logon) {
        std::map<int, std::string> ids;
        std::set<int> marked;
        int count = -1;
        const int code = Logon(curl, job, count, ids, marked);
        if (code != 0) {
            ids.clear();
            marked.clear();
            count = -1;
        }
        channel->Post([control = control, code, count, ids = std::move(ids), marked = std::move(marked)]() mutable {
            control->FinishLogon(code, count, std::move(ids), std::move(marked));
        });
        return;
    }
    std::string text;
    int code = 0;
    if (!connected) {
        code = request == PopRequest::Quit ? kPopDisconnected : kPopNotConnected;
    } else if (request == PopRequest::Retrieve) {
        code = Retrieve(curl, message, text);
    } else if (request == PopRequest::Delete) {
        code = Delete(curl, message);
    } else {
        code = Quit(curl) ? 0 : kPopDisconnected;
    }
    if (code != 0)
        text.clear();
    channel->Post([control = control, request, message, code, text = std::move(text)]() mutable {
        control->Finish(request, message, code, std::move(text));
    });
    // The answer is on its way; the caller works on it while the next messages come in.
    if (connected && request != PopRequest::Quit)
        ReadAhead(curl);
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
    worker_->Submit([session = session_](CURL* curl, CurlWorker::Channel&) {
        if (curl)
            session->Quit(curl);
    });
}

CurlPopControl::CurlPopControl(QObject* parent)
    : CurlMailControl(std::make_shared<Pop3Session>(), &ChoosePopTransport, parent)
{
}

void CurlMailControl::SetPopCommand(int command)
{
    if (command == Logon) {
        Submit(PopRequest::Logon, 0);
    } else if (command == DeleteLast) {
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
    if (request != PopRequest::Logon && (!loggedOn_ || (request == PopRequest::Delete && message == 0))) {
        const int code = !loggedOn_ ? kPopNotConnected : kCannotDelete;
        QMetaObject::invokeMethod(this, [this, request, code] { Finish(request, 0, code, {}); }, Qt::QueuedConnection);
        busy_ = true;
        return;
    }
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
        session->channel = &channel;
        session->Perform(curl, job);
    });
}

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

void CurlMailControl::FinishLogon(int code, int count, std::map<int, std::string> ids, std::set<int> marked)
{
    busy_ = false;
    loggedOn_ = code == 0;
    LogonResult = code;
    MessageCount = count;
    UniqueIds = std::move(ids);
    MarkedForDeletion = std::move(marked);
    Q_EMIT LogonDone();
}

}  // namespace tess
