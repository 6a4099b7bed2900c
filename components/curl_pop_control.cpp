#include "components/curl_pop_control.h"

#include "components/curl_library.h"
#include "components/mail_line_session.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace tess {

namespace {

// A listed size is a hint, not a promise: never reserve more than this ahead.
constexpr std::size_t kLargestReserve = std::size_t(1) << 30;

}  // namespace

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

void CurlPopControl::Pop3Session::Fail(int code)
{
    MailLineSession::Fail(code);
    onTheWire.clear();
    bytesOnTheWire = 0;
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
        return request == PopRequest::Delete ? kPopCannotDelete : kPopDisconnected;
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
        return kPopCannotConnect;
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

CurlPopControl::CurlPopControl(QObject* parent)
    : CurlMailControl(std::make_shared<Pop3Session>(), &ChoosePopTransport, parent)
{
}

}  // namespace tess
