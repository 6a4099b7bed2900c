#include "components/curl_imap_control.h"

#include "components/imap_response.h"
#include "components/mail_line_session.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace tess {

namespace {

// A message's literal is taken whole up to this size; a larger one ends the session.
constexpr std::size_t kLargestLiteral = std::size_t(1) << 30;
constexpr const char* kMailbox = "INBOX";

// "1,5,7:9" for a set of UIDs.
std::string UidSet(const std::set<long long>& uids)
{
    std::string set;
    for (auto it = uids.begin(); it != uids.end();) {
        const long long first = *it;
        long long last = first;
        for (++it; it != uids.end() && *it == last + 1; ++it)
            last = *it;
        if (!set.empty())
            set += ',';
        set += std::to_string(first);
        if (last != first)
            set += ':' + std::to_string(last);
    }
    return set;
}

}  // namespace

// The IMAP session on the worker thread: commands after log-on go over libcurl's connection as
// tagged IMAP lines. Like the POP3 session it fetches the next messages before the caller asks.
struct CurlImapControl::ImapSession : MailLineSession {
    using Job = CurlMailControl::Job;

    std::map<int, long long> uids;  // our number -> UID
    bool uidplus = false;
    std::set<long long> toDelete;  // UIDs, deleted when the session ends
    int tags = 0;
    // UID FETCH commands sent whose replies are not read yet: (tag, number), oldest first.
    std::deque<std::pair<std::string, int>> onTheWire;
    // Bodies that came before their fetch's end, by UID.
    std::map<long long, std::string> arrived;

    bool Quit(CURL* curl) override;

private:
    int Logon(CURL* curl, const Job& job, int& count, std::map<int, std::string>& ids,
              std::set<int>& marked) override;
    int Retrieve(CURL* curl, int n, std::string& text) override;
    int Delete(CURL* curl, int n) override;
    bool AskMessage(CURL* curl, int n) override { return AskFetch(curl, n); }
    void KeepNextReply(CURL* curl) override;
    bool Waiting() const override { return !onTheWire.empty(); }
    void Fail(int code) override;

    std::string NextTag() { return "t" + std::to_string(++tags); }
    // One whole response; false (broken) when the connection failed or the response is malformed.
    bool Read(CURL* curl, ImapResponse& response, bool report);
    // Sends a command and reads up to its tagged answer, giving each untagged response to
    // untagged. The answer's keyword ("OK", "NO", "BAD"), or empty when the session broke.
    std::string Command(CURL* curl, const std::string& command,
                        const std::function<bool(const ImapResponse&)>& untagged = {});
    bool AskFetch(CURL* curl, int n);
    // Reads the reply to the oldest fetch on the wire: its code and the message.
    int ReadFetchReply(CURL* curl, std::string& text, bool report);
    void Drain(CURL* curl);
};

void CurlImapControl::ImapSession::Fail(int code)
{
    MailLineSession::Fail(code);
    onTheWire.clear();
    bytesOnTheWire = 0;
    arrived.clear();
}

bool CurlImapControl::ImapSession::Read(CURL* curl, ImapResponse& response, bool report)
{
    for (;;) {
        if (broken)
            return false;
        std::size_t pos = inputStart;
        switch (TakeImapResponse(input, pos, response, kLargestLiteral)) {
        case ImapTake::Complete:
            inputStart = pos;
            return true;
        case ImapTake::Malformed:
            Fail(kPopDisconnected);
            return false;
        case ImapTake::NeedMore:
            if (report)
                ReportProgress(input.size() - inputStart);
            if (!Fill(curl))
                return false;
        }
    }
}

std::string CurlImapControl::ImapSession::Command(CURL* curl, const std::string& command,
                                                  const std::function<bool(const ImapResponse&)>& untagged)
{
    const std::string tag = NextTag();
    if (broken || !Send(curl, tag + " " + command + "\r\n"))
        return {};
    ImapResponse response;
    while (Read(curl, response, false)) {
        if (response.kind == ImapResponse::Kind::Tagged) {
            if (response.tag != tag) {
                Fail(kPopDisconnected);
                return {};
            }
            return response.keyword;
        }
        if (response.kind != ImapResponse::Kind::Untagged)
            continue;
        // BYE: the server ends the session (as it should after LOGOUT only).
        const bool bye = response.keyword == "BYE" && command != "LOGOUT";
        if (bye || (untagged && !untagged(response))) {
            Fail(kPopDisconnected);
            return {};
        }
    }
    return {};
}

int CurlImapControl::ImapSession::Logon(CURL* curl, const Job& job, int& count, std::map<int, std::string>& ids,
                                       std::set<int>& marked)
{
    uids.clear();
    uidplus = false;
    toDelete.clear();
    onTheWire.clear();
    arrived.clear();
    ForgetAhead();
    const CURLcode result = Connect(curl, job);
    if (result != CURLE_OK)
        return PopCodeFromCurl(result, PopRequest::Logon);

    const auto capabilities = [this](const ImapResponse& response) {
        for (const std::string& name : ImapCapabilities(response))
            uidplus = uidplus || name == "UIDPLUS";
        return true;
    };
    long long exists = -1;
    long long validity = -1;
    const auto selected = [&](const ImapResponse& response) {
        if (response.keyword == "EXISTS")
            exists = response.number;
        if (const long long value = ImapUidValidity(response); value >= 0)
            validity = value;
        return true;
    };
    if (Command(curl, "CAPABILITY", capabilities).empty())
        return kPopNotConnected;
    const std::string select = Command(curl, std::string("SELECT ") + kMailbox, selected);
    if (select.empty())
        return kPopNotConnected;
    // No INBOX, or one the server will not open: nothing can be fetched.
    if (select != "OK" || exists < 0 || validity < 0)
        return kPopCannotConnect;

    // Every message's UID, size and flags. Those flagged \Deleted are on their way out and not new
    // mail; they are listed all the same, marked, so that one this suite stored and flagged in a
    // session cut short before its expunge is removed now rather than left flagged for good.
    std::map<long long, ImapFetch> listed;  // by sequence number
    bool malformed = false;
    const auto fetched = [&](const ImapResponse& response) {
        if (response.keyword != "FETCH")
            return true;
        ImapFetch fetch;
        if (!ParseImapFetch(response, fetch) || fetch.uid < 1) {
            malformed = true;
            return false;
        }
        ImapFetch& entry = listed[response.number];
        // A server may split one message's data over several FETCH responses.
        entry.uid = fetch.uid;
        if (fetch.size >= 0)
            entry.size = fetch.size;
        if (!fetch.flags.empty())
            entry.flags = fetch.flags;
        return true;
    };
    if (exists > 0) {
        const std::string answer = Command(curl, "FETCH 1:* (UID RFC822.SIZE FLAGS)", fetched);
        if (answer.empty())
            return malformed ? kPopDisconnected : kPopNotConnected;
        if (answer != "OK")
            return kPopCannotConnect;
    }
    int n = 0;
    const std::string prefix = std::string("IMAP:") + kMailbox + ":" + std::to_string(validity) + ":";
    for (const auto& [sequence, fetch] : listed) {
        const bool deleted = std::any_of(fetch.flags.begin(), fetch.flags.end(), [](const std::string& flag) {
            return flag == "\\Deleted" || flag == "\\DELETED";
        });
        ++n;
        if (deleted)
            marked.insert(n);
        uids[n] = fetch.uid;
        sizes[n] = fetch.size > 0 ? static_cast<std::size_t>(fetch.size) : 0;
        ids[n] = prefix + std::to_string(fetch.uid);
    }
    count = n;
    return 0;
}

bool CurlImapControl::ImapSession::AskFetch(CURL* curl, int n)
{
    const auto uid = uids.find(n);
    if (broken || uid == uids.end())
        return false;
    const std::string tag = NextTag();
    if (!Send(curl, tag + " UID FETCH " + std::to_string(uid->second) + " (BODY.PEEK[])\r\n"))
        return false;
    onTheWire.emplace_back(tag, n);
    askedUpTo = std::max(askedUpTo, n);
    bytesOnTheWire += sizes[n];
    return true;
}

int CurlImapControl::ImapSession::ReadFetchReply(CURL* curl, std::string& text, bool report)
{
    const auto [tag, n] = onTheWire.front();
    const long long uid = uids[n];
    ImapResponse response;
    lastProgress = std::chrono::steady_clock::now();
    while (Read(curl, response, report)) {
        if (response.kind == ImapResponse::Kind::Tagged) {
            if (response.tag != tag) {
                Fail(kPopDisconnected);
                break;
            }
            onTheWire.pop_front();
            bytesOnTheWire -= std::min(bytesOnTheWire, sizes[n]);
            const auto body = arrived.find(uid);
            if (response.keyword == "OK" && body != arrived.end()) {
                text = std::move(body->second);
                arrived.erase(body);
                return 0;
            }
            // Gone since the listing (expunged elsewhere): as POP3's missing message.
            if (response.keyword == "OK" || response.keyword == "NO")
                return kPopNoSuchMessage;
            return kPopCannotConnect;
        }
        if (response.kind == ImapResponse::Kind::Untagged && response.keyword == "BYE") {
            Fail(kPopDisconnected);
            break;
        }
        if (response.kind != ImapResponse::Kind::Untagged || response.keyword != "FETCH")
            continue;
        ImapFetch fetch;
        if (!ParseImapFetch(response, fetch)) {
            Fail(kPopDisconnected);
            break;
        }
        // The server may answer the fetches asked for after this one before it ends this one, and
        // send flag changes of other messages in between: each body is kept by its UID.
        if (fetch.hasBody)
            arrived[fetch.uid >= 0 ? fetch.uid : uid] = std::move(fetch.body);
    }
    text.clear();
    return broken;
}

void CurlImapControl::ImapSession::KeepNextReply(CURL* curl)
{
    const int n = onTheWire.front().second;
    std::string text;
    const int code = ReadFetchReply(curl, text, false);
    if (!broken)
        ahead[n] = {code, std::move(text)};
}

void CurlImapControl::ImapSession::Drain(CURL* curl)
{
    while (!onTheWire.empty() && !broken)
        KeepNextReply(curl);
}

int CurlImapControl::ImapSession::Retrieve(CURL* curl, int n, std::string& text)
{
    if (int code = 0; TakeAhead(n, code, text))
        return code;
    if (!uids.count(n))
        return kPopNoSuchMessage;
    const bool asked = std::any_of(onTheWire.begin(), onTheWire.end(), [n](const auto& sent) { return sent.second == n; });
    if (!asked && !AskFetch(curl, n))
        return broken ? broken : kPopDisconnected;
    while (!onTheWire.empty() && onTheWire.front().second != n) {
        KeepNextReply(curl);
        if (broken)
            return broken;
    }
    if (onTheWire.empty())
        return broken ? broken : kPopDisconnected;
    return ReadFetchReply(curl, text, true);
}

int CurlImapControl::ImapSession::Delete(CURL* /*curl*/, int n)
{
    const auto uid = uids.find(n);
    if (uid == uids.end())
        return kPopCannotDelete;
    // Carried out when the session ends, once the caller has made the stored copies durable.
    toDelete.insert(uid->second);
    return 0;
}

bool CurlImapControl::ImapSession::Quit(CURL* curl)
{
    if (!connected || broken)
        return false;
    connected = false;
    Drain(curl);
    ahead.clear();
    bool done = !broken;
    if (done && !toDelete.empty()) {
        const std::string set = UidSet(toDelete);
        done = Command(curl, "UID STORE " + set + " +FLAGS.SILENT (\\Deleted)") == "OK";
        if (done && uidplus) {
            done = Command(curl, "UID EXPUNGE " + set) == "OK";
        } else if (done) {
            // Without UID EXPUNGE, EXPUNGE removes every flagged message: only when the flagged
            // ones are all ours, never what the user marked elsewhere (those stay flagged).
            std::vector<long long> flagged;
            bool readable = true;
            const auto found = [&](const ImapResponse& response) {
                if (response.keyword == "SEARCH")
                    readable = ImapSearchNumbers(response, flagged) && readable;
                return true;
            };
            done = Command(curl, "UID SEARCH DELETED", found) == "OK" && readable;
            const bool onlyOurs = std::all_of(flagged.begin(), flagged.end(), [this](long long uid) {
                return toDelete.count(uid) > 0;
            });
            if (done && onlyOurs)
                done = Command(curl, "EXPUNGE") == "OK";
        }
        toDelete.clear();
    }
    // The deletions are made whether or not the goodbye is answered.
    if (!broken)
        Command(curl, "LOGOUT");
    return done;
}

CurlImapControl::CurlImapControl(QObject* parent)
    : CurlMailControl(std::make_shared<ImapSession>(), &ChooseImapTransport, parent)
{
}

}  // namespace tess
