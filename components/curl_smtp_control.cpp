#include "components/curl_smtp_control.h"

#include "components/curl_worker.h"
#include "components/smtp_message.h"
#include "platform/settings_store.h"

#include <QMetaObject>
#include <QString>
#include <QTextDocumentFragment>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace tess {

namespace {

constexpr int kSent = 0;
constexpr int kNotConnected = 57;
constexpr int kTimedOut = 60;
constexpr int kDisconnected = 101;
constexpr int kNoConnection = 210;
constexpr int kBadSender = 211;
constexpr int kBadRecipient = 212;
constexpr int kDataNotSent = 214;
constexpr int kDataNotAccepted = 215;
constexpr int kBadCc = 217;
constexpr int kLogonRefused = 530;
constexpr int kCannotSend = 1012;
constexpr int kNoSafeConnection = 1013;
constexpr int kBadAttachment = 1100;
constexpr int kBusy = 11000;

const char* const kSettingsSection = "Settings";

bool IsLoopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string RandomHex(std::size_t digits)
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < digits; ++i)
        out += hex[generator() & 15];
    return out;
}

std::string DomainOf(const std::string& address)
{
    const auto at = address.rfind('@');
    return at == std::string::npos || at + 1 == address.size() ? std::string("localhost") : address.substr(at + 1);
}

// The one address of the sender's mailbox, or nothing when there is not exactly one valid one.
std::optional<std::string> SenderOf(const std::string& mailbox)
{
    const auto parsed = ParseAddressList(mailbox);
    if (parsed.size() != 1 || !IsValidAddress(parsed.front().address))
        return std::nullopt;
    return parsed.front().address;
}

// Every address of a list as GMime reads it; nothing when one of them is not valid.
std::optional<std::vector<std::string>> AddressesOf(const std::string& list)
{
    std::vector<std::string> addresses;
    for (const MailAddress& entry : ParseAddressList(list)) {
        if (!IsValidAddress(entry.address))
            return std::nullopt;
        addresses.push_back(entry.address);
    }
    // Text that is not blank but names no mailbox is no list either.
    if (addresses.empty() && !Trimmed(list).empty())
        return std::nullopt;
    return addresses;
}

}  // namespace

SmtpTransport ChooseSmtpTransport(int port, const std::string& address)
{
    SmtpTransport transport;
    transport.port = port > 0 && port < 65536 ? port : 587;
    transport.scheme = transport.port == 465 ? "smtps" : "smtp";
    transport.tlsRequired = !IsLoopback(address);
    return transport;
}

int SmtpCodeFromOutcome(const SmtpOutcome& outcome)
{
    const auto said = [&](const char* text) { return outcome.errorText.find(text) != std::string::npos; };
    switch (outcome.curlCode) {
    case CURLE_OK:
        return kSent;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return kNotConnected;
    case CURLE_OPERATION_TIMEDOUT:
        return outcome.connected ? kTimedOut : kNotConnected;
    case CURLE_LOGIN_DENIED:
        return kLogonRefused;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return kNoSafeConnection;
    default:
        break;
    }
    if (said("MAIL failed"))
        return kBadSender;
    if (said("RCPT failed"))
        return kBadRecipient;
    if (said("DATA failed"))
        return kDataNotSent;
    if (outcome.allDataSent)
        return kDataNotAccepted;  // refused, or cut off, after the whole message went out
    switch (outcome.curlCode) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return outcome.connected ? kDisconnected : kNotConnected;
    case CURLE_WEIRD_SERVER_REPLY:
        return kNoSafeConnection;
    default:
        return kCannotSend;
    }
}

namespace {

struct SendJob {
    std::string host;     // for the URL and the certificate
    std::string address;  // where to connect
    SmtpTransport transport;
    std::string user;
    std::string password;
    std::string caFile;
    std::string mailFrom;
    std::vector<std::string> recipients;
    OutgoingMail mail;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MessageReader*>(source);
    const std::size_t n = reader->Read(buffer, size * count);
    // A short file must not end the message early as if it were complete.
    return reader->Failed() ? CURL_READFUNC_ABORT : n;
}

int StopWhenQuitting(void* channel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CurlWorker::Channel*>(channel)->Quitting() ? 1 : 0;
}

int Perform(CURL* curl, SendJob& job, CurlWorker::Channel& channel)
{
    // The attachment is read from its file while the message goes out.
    const std::unique_ptr<MessageReader> reader = MessageReader::Open(job.mail);
    if (!reader)
        return kBadAttachment;

    const std::string url = job.transport.scheme + "://" + UrlHost(job.host) + ":" + std::to_string(job.transport.port);
    // Connect to the address looked up already, while TLS checks the certificate against the name.
    curl_slist* resolve = PinnedAddress(job.host, job.transport.port, job.address);
    curl_slist* recipients = nullptr;
    for (const std::string& recipient : job.recipients)
        recipients = libcurl::slist_append(recipients, ("<" + recipient + ">").c_str());
    const std::string mailFrom = "<" + job.mailFrom + ">";

    char errorText[CURL_ERROR_SIZE] = "";
    libcurl::easy_reset(curl);
    libcurl::easy_setopt(curl, CURLOPT_URL, url.c_str());
    libcurl::easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    libcurl::easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!job.user.empty() && !job.password.empty()) {
        libcurl::easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
        libcurl::easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    }
    SetMailTls(curl, job.transport.tlsRequired, job.caFile);
    libcurl::easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    libcurl::easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    libcurl::easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    libcurl::easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    libcurl::easy_setopt(curl, CURLOPT_READDATA, reader.get());
    libcurl::easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    // One connection per message: nothing is left open between sends.
    libcurl::easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    libcurl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    libcurl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    libcurl::easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl::easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    libcurl::easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    libcurl::easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenQuitting);
    libcurl::easy_setopt(curl, CURLOPT_XFERINFODATA, &channel);
    const CURLcode result = libcurl::easy_perform(curl);

    SmtpOutcome outcome;
    outcome.curlCode = result;
    outcome.errorText = errorText;
    curl_off_t connectTime = 0;
    libcurl::easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    outcome.connected = connectTime > 0;
    outcome.allDataSent = reader->Finished();
    libcurl::easy_reset(curl);
    libcurl::slist_free_all(recipients);
    libcurl::slist_free_all(resolve);
    return reader->Failed() ? kBadAttachment : SmtpCodeFromOutcome(outcome);
}

}  // namespace

CurlSmtpControl::CurlSmtpControl(SettingsStore& settings, std::function<std::string()> password, QObject* parent)
    : SmtpControl(parent)
    , settings_(settings)
    , password_(std::move(password))
    // A send not yet begun is dropped at destruction.
    , worker_(std::make_unique<CurlWorker>(this, CurlWorker::AtQuit::DropQueued))
{
}

// A send in progress is stopped by its progress callback.
CurlSmtpControl::~CurlSmtpControl() = default;

void CurlSmtpControl::SendMail(const std::string& serverAddress, const std::string& subject, const std::string& to,
                               const std::string& cc, const std::string& body)
{
    if (busy_) {
        Answer(kBusy);
        return;
    }
    auto message = std::make_unique<LastMessage>();
    message->serverAddress = serverAddress;
    message->subject = subject;
    message->to = to;
    message->cc = cc;
    message->body = body;
    message->date = std::time(nullptr);
    const auto sender = SenderOf(SenderAddress);
    message->messageId = RandomHex(32) + "@" + DomainOf(sender.value_or(std::string()));
    last_ = std::move(message);
    Submit(*last_);
}

void CurlSmtpControl::SetSendAction(int action)
{
    if (action != 1)
        return;  // 0: nothing runs between sends, so there is nothing to stop
    if (busy_) {
        Answer(kBusy);
        return;
    }
    if (!last_) {
        Answer(kNoConnection);
        return;
    }
    Submit(*last_);
}

void CurlSmtpControl::SetConnectionCommand(int)
{
    // Every send makes and ends its own connection: there is none to drop or renew.
}

void CurlSmtpControl::Submit(const LastMessage& message)
{
    const auto sender = SenderOf(SenderAddress);
    if (!sender) {
        Answer(kBadSender);
        return;
    }
    if (!AddressesOf(message.to)) {
        Answer(kBadRecipient);
        return;
    }
    if (!AddressesOf(message.cc)) {
        Answer(kBadCc);
        return;
    }
    auto recipients = AddressesOf(Recipients);
    if (!recipients || recipients->empty()) {
        Answer(kBadRecipient);
        return;
    }

    SendJob job;
    const std::string address = message.serverAddress.empty() ? ServerAddress : message.serverAddress;
    // A blank preference box reads as one blank: that is no name.
    const std::string name = Trimmed(ServerName);
    job.host = name.empty() ? address : name;
    job.address = address;
    job.transport = ChooseSmtpTransport(std::atoi(settings_.Read(kSettingsSection, "SmtpPort", "").c_str()),
                                        address.empty() ? job.host : address);
    job.caFile = settings_.Read(kSettingsSection, "MailCaFile", "0");
    if (job.caFile == "0")
        job.caFile.clear();  // the store's "not set"
    job.user = Trimmed(SenderUser);
    if (!job.user.empty() && password_)
        job.password = password_();
    job.mailFrom = *sender;
    job.recipients = std::move(*recipients);
    job.mail.from = SenderAddress;
    job.mail.to = message.to;
    job.mail.cc = message.cc;
    job.mail.subject = Subject.empty() ? message.subject : Subject;
    job.mail.mailer = MailerName;
    job.mail.body = message.body;
    // HTML mail goes with a plain-text alternative that Qt's HTML reading makes from it, here on
    // the UI thread where text documents belong.
    job.mail.html = IsHtmlBody(message.body);
    if (job.mail.html) {
        const QString plain = QTextDocumentFragment::fromHtml(QString::fromUtf8(message.body)).toPlainText();
        // The line break before the closing tag reads as a trailing blank.
        job.mail.plainText = plain.trimmed().toUtf8().toStdString();
    }
    job.mail.date = message.date;
    job.mail.messageId = message.messageId;
    job.mail.attachmentPath = AttachmentPath;

    busy_ = true;
    worker_->Submit([this, job = std::move(job)](CURL* curl, CurlWorker::Channel& channel) mutable {
        const int code = curl ? Perform(curl, job, channel) : kCannotSend;
        channel.Post([this, code] { Finish(code); });
    });
}

void CurlSmtpControl::Answer(int code)
{
    // A busy answer leaves the send in progress alone; any other answer ends this request.
    if (code != kBusy)
        busy_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            if (code == kBusy)
                Q_EMIT SendStatus(code);
            else
                Finish(code);
        },
        Qt::QueuedConnection);
}

void CurlSmtpControl::Finish(int code)
{
    busy_ = false;
    Q_EMIT SendStatus(code);
}

}  // namespace tess
