/*
 * Fetches one address at a time into memory and answers questions about the bytes it keeps.
 * SetPageAddress starts either a queued disk read or a network request; both end in Arrived, which
 * stores the bytes and emits PageLoaded, or in Failed, which sets a state and emits nothing.
 * Arriving bytes are filed under shown_, so a fetch in progress has to be cancelled, and serial_
 * raised, before shown_ changes. The query methods pass their argument through Resolve and Find.
 */
#include "components/network_fetcher.h"

#include "components/web_address.h"

#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace tess {

namespace {

bool SameAddress(const std::string& a, const std::string& b)
{
    return a == b || SameDocument(UrlFromAddress(a), UrlFromAddress(b));
}

}  // namespace

NetworkFetcher::NetworkFetcher(QWidget* parent)
    : strip_(new QLabel(parent))
    , network_(new QNetworkAccessManager(this))
{
    strip_->setTextFormat(Qt::PlainText);
    strip_->setMargin(2);
    // Redirects are followed except from https down to http. The document is still stored under
    // the address asked for, not the one redirected to.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkFetcher::~NetworkFetcher()
{
    CancelFetch();
    // The label may have been deleted by its parent widget already; strip_ is then null and the
    // delete does nothing.
    delete strip_.data();
}

QWidget* NetworkFetcher::Widget()
{
    return strip_.data();
}

void NetworkFetcher::SetPageAddress(const std::string& address)
{
    CancelFetch();
    const quint64 serial = ++serial_;
    shown_ = address;
    state_ = Connecting;
    ShowStrip(tr("connecting"));

    const QUrl url = UrlFromAddress(address);
    if (url.isLocalFile()) {
        // Read once the setter has returned, so the arrival comes as a network fetch's would.
        const QString path = url.toLocalFile();
        QMetaObject::invokeMethod(
            this,
            [this, serial, path] {
                // A later call raises serial_, say from 5 to 6, and the queued lambda still
                // holding 5 then drops out.
                if (serial == serial_)
                    ReadFile(path);
            },
            Qt::QueuedConnection);
        return;
    }
    if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
        // This failure is set before the setter returns, so LoadStatus can tell it at once.
        Failed(LoadFailed);
        return;
    }
    QNetworkReply* reply = network_->get(QNetworkRequest(url));
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // A progress report of 0 bytes leaves the state at Connecting.
        if (received > 0)
            state_ = LoadingPage;
        ShowStrip(tr("%n bytes", nullptr, static_cast<int>(received)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnReplyFinished(reply); });
}

std::string NetworkFetcher::PageAddress() const
{
    return shown_.empty() ? std::string(kNoPageAddress) : shown_;
}

void NetworkFetcher::SetHomePage(const std::string& address)
{
    homePage_ = address;
}

std::string NetworkFetcher::HomePage() const
{
    return homePage_;
}

void NetworkFetcher::SetLoadImages(bool load)
{
    // Kept for the caller to read back; raw bytes have no images to hold back.
    loadImages_ = load;
}

bool NetworkFetcher::LoadImages() const
{
    return loadImages_;
}

void NetworkFetcher::GoBack()
{
}

void NetworkFetcher::GoForward()
{
}

void NetworkFetcher::ShowHistory()
{
}

void NetworkFetcher::ShowSource()
{
}

void NetworkFetcher::Reload()
{
    if (!shown_.empty()) {
        // A copy, so that the argument does not alias shown_, which SetPageAddress assigns to.
        const std::string again = shown_;
        SetPageAddress(again);
    }
}

void NetworkFetcher::StopLoading()
{
    // Once a fetch has failed, stopping leaves its failure code in place for LoadStatus.
    if (state_ != Connecting && state_ != LoadingPage)
        return;
    CancelFetch();
    // A queued file read has no reply to abort; the new serial is what stops it.
    ++serial_;
    state_ = Idle;
    ShowStrip(tr("stopped"));
}

bool NetworkFetcher::SavePage(const std::string& file)
{
    // During a reload the earlier bytes are still stored, and those are saved.
    const Document* document = Find(shown_);
    if (!document || file.empty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile out(QString::fromUtf8(file));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const auto size = static_cast<qint64>(document->bytes.size());
    if (out.write(document->bytes.data(), size) != size) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void NetworkFetcher::DismissPage(const std::string& address)
{
    const std::string target = Resolve(address);
    if (target.empty())
        return;
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                    [&](const Document& d) { return SameAddress(d.address, target); }),
                     documents_.end());
    // Dismissing a document other than the one shown leaves a running fetch and the strip alone.
    if (!SameAddress(target, shown_))
        return;
    if (state_ == Connecting || state_ == LoadingPage) {
        CancelFetch();
        ++serial_;
        state_ = Idle;
    }
    shown_ = documents_.empty() ? std::string() : documents_.back().address;
    if (strip_)
        strip_->clear();
}

long NetworkFetcher::DocumentSize(const std::string& address)
{
    const Document* document = Find(Resolve(address));
    // 0 stands both for an address not stored and for a document that arrived empty.
    return document ? static_cast<long>(document->bytes.size()) : 0;
}

std::string NetworkFetcher::DocumentText(const std::string& address, long offset, long length)
{
    const Document* document = Find(Resolve(address));
    // With 10 bytes stored, offset 8 and length 5 give the last 2 bytes, since substr stops at the
    // end. An offset beyond the size would make substr throw, so it is turned away here.
    if (!document || offset < 0 || length <= 0 || offset >= static_cast<long>(document->bytes.size()))
        return {};
    return document->bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

int NetworkFetcher::LoadStatus(const std::string&)
{
    // There is one state, that of the latest fetch, whichever address is asked about.
    return state_;
}

std::string NetworkFetcher::PageTitle(const std::string& address)
{
    const std::string target = Resolve(address);
    const Document* document = Find(target);
    std::string title = document ? HtmlTitle(document->bytes) : std::string();
    return title.empty() ? target : title;
}

void NetworkFetcher::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Failed(LoadFailed);
        return;
    }
    const QByteArray data = file.readAll();
    // readAll returns what it got even when reading breaks off, so the error is checked separately
    // and a partial file is not stored.
    if (file.error() != QFileDevice::NoError) {
        Failed(LoadFailed);
        return;
    }
    Arrived(data.toStdString());
}

void NetworkFetcher::OnReplyFinished(QNetworkReply* reply)
{
    reply_.clear();
    // The reply is still emitting its signal here, so it may only be deleted later.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before error(), because Qt reports a 404 as an error too and it would end as
    // LoadFailed. Without an HTTP response the status is 0 and the error check decides.
    if (status >= 400) {
        Failed(ServerError);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Failed(LoadFailed);
        return;
    }
    Arrived(reply->readAll().toStdString());
}

void NetworkFetcher::Arrived(std::string bytes)
{
    // Slots of PageLoaded may change shown_, so the signal is given this copy.
    const std::string address = shown_;
    const auto size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    // The newest arrival goes last: it is what is shown again when a later one is dismissed.
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                    [&](const Document& d) { return d.address == address; }),
                     documents_.end());
    documents_.push_back({address, std::move(bytes)});
    state_ = Idle;
    ShowStrip(tr("%n bytes", nullptr, size));
    // Emitted last, so that a slot finds the document stored and may start the next fetch.
    Q_EMIT PageLoaded(address);
}

void NetworkFetcher::Failed(int state)
{
    state_ = state;
    ShowStrip(state == ServerError ? tr("server error") : tr("failed"));
}

void NetworkFetcher::CancelFetch()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_.clear();
    // abort emits finished at once. Without the disconnect, OnReplyFinished would report a failure
    // for a fetch that was merely given up.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void NetworkFetcher::ShowStrip(const QString& note)
{
    if (strip_)
        strip_->setText(QString::fromUtf8(shown_) + QStringLiteral("  ") + note);
}

const NetworkFetcher::Document* NetworkFetcher::Find(const std::string& address) const
{
    if (address.empty())
        return nullptr;
    // An exact match wins over an equivalent spelling, and the newest entry over older ones. The
    // returned pointer is valid only until documents_ changes.
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        if (it->address == address)
            return &*it;
    }
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        if (SameAddress(it->address, address))
            return &*it;
    }
    return nullptr;
}

std::string NetworkFetcher::Resolve(const std::string& address) const
{
    return address.empty() ? shown_ : address;
}

}  // namespace tess
