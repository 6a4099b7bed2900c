#include "components/mail_line_session.h"

#include "components/curl_library.h"
#include "components/curl_worker.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tess {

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

}  // namespace

void MailLineSession::Fail(int code)
{
    if (!broken)
        broken = code;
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

}  // namespace tess
