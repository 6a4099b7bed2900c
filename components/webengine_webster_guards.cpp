#include "components/webengine_webster.h"

#include "components/web_address.h"
#include "components/webengine_webster_page.h"

#include <QBuffer>
#include <QDir>
#include <QMetaObject>
#include <QStringList>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <utility>

// What the view's pages may reach and where their links go: the reading view's scheme and its
// guard against remote content, mail safe mode, access to local files, and the navigation and
// new-window decisions.
namespace tess {

namespace {

// The scheme must be known before the application object exists.
const bool kReadingSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(kReadingScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // No flags: not a local scheme (a local one could not show remote pictures when asked, and
    // with local access it could reach files); requests from other pages are refused by the
    // handler instead.
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

}  // namespace

// Serves the reading view's pages from the source the mail reader set; GET only.
class ReadingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    ReadingSource source;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        QByteArray type;
        QByteArray body;
        // Only the reading view itself (or the program) asks: a web page gets none of the mail.
        const QUrl initiator = job->initiator();
        const bool own = initiator.isEmpty() || initiator.scheme() == QLatin1String(kReadingScheme);
        if (job->requestMethod() != "GET" || !own) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (!source.serve || !source.serve(job->requestUrl(), type, body)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }
};

RemoteContentGuard::RemoteContentGuard(QWebEnginePage* page)
    : QWebEngineUrlRequestInterceptor(page)
    , page_(page)
{
}

void RemoteContentGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl page = page_->url();
    if (page.scheme() != QLatin1String(kReadingScheme) &&
        info.firstPartyUrl().scheme() != QLatin1String(kReadingScheme))
        return;
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String(kReadingScheme) || scheme == QLatin1String("data"))
        return;
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && QUrlQuery(page).hasQueryItem(QStringLiteral("remote")))
        return;
    info.block(true);
}

void WebEngineWebster::SetMailSafeMode(bool on)
{
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !on);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    mailSafe_ = on;
}

void WebEngineWebster::SetShippedFolder(const QString& folder)
{
    shippedFolder_ = AbsoluteFolder(folder);
}

bool WebEngineWebster::IsShippedPage(const QUrl& url) const
{
    if (!url.isLocalFile() || shippedFolder_.isEmpty())
        return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString prefix = shippedFolder_ + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return false;
    const QString name = path.mid(prefix.size());
    static const QStringList pages = {QStringLiteral("vantiro.htm"), QStringLiteral("qhelp.htm"),
                                      QStringLiteral("sample1.htm"), QStringLiteral("sample2.htm")};
    return pages.contains(name) || name.startsWith(QStringLiteral("channelsite/"));
}

void WebEngineWebster::ApplyFileAccess(const QUrl& url)
{
    // A local page from anywhere else (a download, a saved page, a message) is outside input.
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                                    !mailSafe_ && IsShippedPage(url));
}

void WebEngineWebster::SetReadingSource(ReadingSource source)
{
    reading_ = std::move(source);
    if (!readingHandler_) {
        const QByteArray scheme(kReadingScheme);
        readingHandler_ = dynamic_cast<ReadingSchemeHandler*>(
            const_cast<QWebEngineUrlSchemeHandler*>(profile_->urlSchemeHandler(scheme)));
        if (!readingHandler_) {
            readingHandler_ = new ReadingSchemeHandler(profile_.get());
            profile_->installUrlSchemeHandler(scheme, readingHandler_);
        }
    }
    readingHandler_->source = reading_;
}

bool WebEngineWebster::OnNavigationRequest(const QUrl& url, int type, bool isMainFrame)
{
    // The reading view's own links (raw text, remote pictures, saving) stay in the reading view.
    if (type == QWebEnginePage::NavigationTypeLinkClicked && isMainFrame &&
        url.scheme() == QLatin1String(kReadingScheme) && page_->url().scheme() == QLatin1String(kReadingScheme)) {
        return !(reading_.command && reading_.command(url));
    }
    // A message does not replace itself: a refresh in stored mail would swap it for another page
    // before it is read.
    if (mailSafe_ && isMainFrame && type == QWebEnginePage::NavigationTypeRedirect)
        return false;
    if (!isMainFrame && ShowsReadingPage()) {
        // The message's frame holds its own document and nothing else: no refresh, no form, no
        // other document in its place. Its links are the view's to follow, after the checks.
        if (type == QWebEnginePage::NavigationTypeLinkClicked) {
            QMetaObject::invokeMethod(this, [this, url] { FollowBodyLink(url); }, Qt::QueuedConnection);
            return false;
        }
        return url.scheme() == QLatin1String("about") && url.path() == QLatin1String("srcdoc") &&
               type != QWebEnginePage::NavigationTypeRedirect;
    }
    if (!isMainFrame)
        return true;
    if (type != QWebEnginePage::NavigationTypeLinkClicked) {
        ApplyFileAccess(url);
        return true;
    }
    bool cancel = false;
    inNavigationRequest_ = true;
    Q_EMIT LinkFollowed(AddressFromUrl(url), &cancel);
    inNavigationRequest_ = false;
    if (!cancel) {
        if (!url.isLocalFile() || page_->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls)) {
            ApplyFileAccess(url);
            return true;
        }
        // A page without access to local files may not open one either; the user's click still
        // does: the view loads it itself, as it loads a typed address.
        inNavigationRequest_ = true;
        Load(url);
        inNavigationRequest_ = false;
    }
    if (loadActive_ && url == activeUrl_) {
        state_ = beforeLoad_.state;
        loadActive_ = beforeLoad_.active;
        activeUrl_ = beforeLoad_.url;
    } else {
        vetoedUrl_ = url;
    }
    return false;
}

QWebEnginePage* WebEngineWebster::OnCreateWindow()
{
    // A link meant for a new window is followed in this view: a throwaway page takes the
    // engine's first navigation, refuses it, and hands its address over.
    auto* catcher = new WebsterPage(profile_.get(), page_);
    catcher->SetNavigationHandler(
        [this, catcher, taken = false](const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) mutable {
            if (taken || !isMainFrame || url.isEmpty() || url == BlankUrl())
                return false;
            taken = true;
            QMetaObject::invokeMethod(this, [this, url] { FollowNewWindowLink(url); }, Qt::QueuedConnection);
            catcher->deleteLater();
            return false;
        });
    return catcher;
}

bool WebEngineWebster::ShowsReadingPage() const
{
    return page_->url().scheme() == QLatin1String(kReadingScheme);
}

void WebEngineWebster::FollowBodyLink(const QUrl& url)
{
    if (!reading_.bodyLink || !reading_.bodyLink(url))
        return;
    bool cancel = false;
    Q_EMIT LinkFollowed(AddressFromUrl(url), &cancel);
    if (!cancel)
        Load(url);
}

void WebEngineWebster::FollowNewWindowLink(const QUrl& url)
{
    // The reading view's header opens no new windows: such a link comes from the message.
    if (ShowsReadingPage()) {
        FollowBodyLink(url);
        return;
    }
    bool cancel = false;
    Q_EMIT LinkFollowed(AddressFromUrl(url), &cancel);
    if (!cancel)
        Load(url);
}

}  // namespace tess
