#include "components/webengine_webster.h"

#include "components/web_address.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QUrlQuery>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace tess {

// A page that leaves its navigation decisions and new-window requests to its owner.
class WebsterPage : public QWebEnginePage {
public:
    using NavigationHandler = std::function<bool(const QUrl&, NavigationType, bool)>;
    using WindowHandler = std::function<QWebEnginePage*()>;

    WebsterPage(QWebEngineProfile* profile, QObject* parent);

    void SetNavigationHandler(NavigationHandler handler) { onNavigation_ = std::move(handler); }
    void SetWindowHandler(WindowHandler handler) { onCreateWindow_ = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    NavigationHandler onNavigation_;
    WindowHandler onCreateWindow_;
};

WebsterPage::WebsterPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool WebsterPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return onNavigation_ ? onNavigation_(url, type, isMainFrame) : true;
}

QWebEnginePage* WebsterPage::createWindow(WebWindowType)
{
    return onCreateWindow_ ? onCreateWindow_() : nullptr;
}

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

// Keeps a reading view page from reaching the web (remote pictures, style sheets, fonts, frames
// are the usual way a sender learns that and when a message was read), until the user asks for
// it: the page's address then carries "?remote". Links the user follows are main-frame loads
// that LinkFollowed decides.
class RemoteContentGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit RemoteContentGuard(QWebEnginePage* page)
        : QWebEngineUrlRequestInterceptor(page)
        , page_(page)
    {
    }

    // Called on the UI thread. The first party of a custom scheme's page carries no query, so the
    // address shown tells whether the user asked for remote content.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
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

private:
    QWebEnginePage* page_;
};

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

constexpr int kSaveTimeoutMs = 30000;
// net::ERR_ABORTED: the engine gave a navigation up (stopped, replaced by a newer one, refused
// in acceptNavigationRequest, or turned into a download). None of these is a failed load.
constexpr int kAbortedError = -3;

QUrl BlankUrl()
{
    return QUrl(QStringLiteral("about:blank"));
}

std::shared_ptr<QWebEngineProfile> ProfileFor(const QString& dataFolder)
{
    // Two live profiles on one storage folder would fight over its files, so views share one.
    static std::map<QString, std::weak_ptr<QWebEngineProfile>> profiles;
    std::weak_ptr<QWebEngineProfile>& slot = profiles[dataFolder];
    if (auto profile = slot.lock())
        return profile;
    QDir().mkpath(dataFolder);
    auto profile = std::make_shared<QWebEngineProfile>(QStringLiteral("web"));
    profile->setPersistentStoragePath(dataFolder + QStringLiteral("/storage"));
    profile->setCachePath(dataFolder + QStringLiteral("/cache"));
    profile->setDownloadPath(dataFolder + QStringLiteral("/downloads"));
    slot = profile;
    return profile;
}

QString AbsoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

WebEngineWebster::WebEngineWebster(QWidget* parent, const QString& dataFolder)
    : profile_(ProfileFor(AbsoluteFolder(dataFolder.isEmpty() ? DefaultDataFolder() : dataFolder)))
    , view_(new QWebEngineView(parent))
    , page_(new WebsterPage(profile_.get(), nullptr))
{
    page_->SetNavigationHandler([this](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        return OnNavigationRequest(url, type, isMainFrame);
    });
    page_->SetWindowHandler([this] { return OnCreateWindow(); });
    view_->setPage(page_);
    remoteGuard_ = new RemoteContentGuard(page_);
    page_->setUrlRequestInterceptor(remoteGuard_);

    connect(page_, &QWebEnginePage::loadingChanged, this, &WebEngineWebster::OnLoadingChanged);
    connect(page_, &QWebEnginePage::loadProgress, this, &WebEngineWebster::OnLoadProgress);
    connect(page_, &QWebEnginePage::titleChanged, this, [this] {
        if (!noPage_)
            Q_EMIT TitleChanged(AddressOf(page_->url()));
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        Q_EMIT LinkHover(url.toUtf8().toStdString(), !url.isEmpty());
    });
    connect(profile_.get(), &QWebEngineProfile::downloadRequested, this, &WebEngineWebster::OnDownloadRequested);
    userDownloadsExisted_ = QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // The programs' own folder, where the shipped pages lie beside them.
    SetShippedFolder(QCoreApplication::applicationDirPath());
}

WebEngineWebster::~WebEngineWebster()
{
    // A capture still under way must not announce anything from a half-destroyed control.
    ++captureSerial_;
    delete historyDialog_.data();
    delete sourceWindow_.data();
    page_->disconnect(this);
    profile_->disconnect(this);
    delete view_.data();
    delete page_;
}

QString WebEngineWebster::DefaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vantiro/web");
}

QWidget* WebEngineWebster::Widget()
{
    return view_.data();
}

void WebEngineWebster::SetPageAddress(const std::string& address)
{
    const QUrl url = UrlFromAddress(address);
    if (!url.isValid() || url.isEmpty()) {
        state_ = LoadFailed;
        return;
    }
    spellings_[DocumentKey(url)] = address;
    Load(url);
}

std::string WebEngineWebster::PageAddress() const
{
    if (noPage_)
        return kNoPageAddress;
    if (!pendingUrl_.isEmpty())
        return AddressOf(pendingUrl_);
    return AddressOf(page_->url());
}

void WebEngineWebster::SetHomePage(const std::string& address)
{
    homePage_ = address;
}

std::string WebEngineWebster::HomePage() const
{
    return homePage_;
}

void WebEngineWebster::SetLoadImages(bool load)
{
    loadImages_ = load;
    page_->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, load);
}

bool WebEngineWebster::LoadImages() const
{
    return loadImages_;
}

void WebEngineWebster::GoBack()
{
    // back() may do nothing after a navigation started by script; going to the item works.
    QWebEngineHistory* history = page_->history();
    if (history->canGoBack()) {
        ForgetQueuedLoad();
        history->goToItem(history->backItem());
    }
}

void WebEngineWebster::GoForward()
{
    QWebEngineHistory* history = page_->history();
    if (history->canGoForward()) {
        ForgetQueuedLoad();
        history->goToItem(history->forwardItem());
    }
}

void WebEngineWebster::Reload()
{
    if (noPage_)
        return;
    ForgetQueuedLoad();
    page_->triggerAction(QWebEnginePage::Reload);
}

void WebEngineWebster::StopLoading()
{
    for (const Download& d : std::vector<Download>(downloads_)) {
        if (d.request && !d.request->isFinished())
            d.request->cancel();
    }
    // The user's stop ends the load quietly; the engine's abort that follows is not a failure.
    stopRequested_ = true;
    ForgetQueuedLoad();
    page_->triggerAction(QWebEnginePage::Stop);
    if (loadActive_) {
        loadActive_ = false;
        state_ = Idle;
    }
}

void WebEngineWebster::ShowHistory()
{
    if (!historyDialog_) {
        historyDialog_ = new QDialog(view_ ? view_->window() : nullptr);
        historyDialog_->setAttribute(Qt::WA_DeleteOnClose);
        historyDialog_->setWindowTitle(tr("History"));
        historyDialog_->resize(480, 320);
        auto* list = new QListWidget(historyDialog_);
        list->setObjectName(QStringLiteral("historyList"));
        auto* layout = new QVBoxLayout(historyDialog_);
        layout->addWidget(list);
        connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            QWebEngineHistory* history = page_->history();
            const int index = item->data(Qt::UserRole).toInt();
            if (index >= 0 && index < history->count()) {
                ForgetQueuedLoad();
                history->goToItem(history->itemAt(index));
            }
            historyDialog_->close();
        });
    }
    auto* list = historyDialog_->findChild<QListWidget*>(QStringLiteral("historyList"));
    list->clear();
    QWebEngineHistory* history = page_->history();
    if (!noPage_) {
        for (int i = 0; i < history->count(); ++i) {
            const QWebEngineHistoryItem entry = history->itemAt(i);
            const QString address = entry.url().toString();
            const QString title = entry.title();
            auto* item = new QListWidgetItem(title.isEmpty() || title == address ? address : title + QStringLiteral(" - ") + address);
            item->setData(Qt::UserRole, i);
            if (i == history->currentItemIndex()) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            list->addItem(item);
        }
    }
    historyDialog_->show();
    historyDialog_->raise();
    historyDialog_->activateWindow();
}

void WebEngineWebster::ShowSource()
{
    if (!sourceWindow_) {
        sourceWindow_ = new QPlainTextEdit;
        sourceWindow_->setAttribute(Qt::WA_DeleteOnClose);
        sourceWindow_->setReadOnly(true);
        sourceWindow_->setLineWrapMode(QPlainTextEdit::NoWrap);
        sourceWindow_->resize(720, 520);
    }
    sourceWindow_->setWindowTitle(tr("Source of %1").arg(QString::fromUtf8(PageAddress())));
    sourceWindow_->clear();
    if (!noPage_) {
        QPointer<QPlainTextEdit> window = sourceWindow_;
        page_->toHtml([window](const QString& html) {
            if (window)
                window->setPlainText(html);
        });
    }
    sourceWindow_->show();
    sourceWindow_->raise();
    sourceWindow_->activateWindow();
}

bool WebEngineWebster::SavePage(const std::string& file)
{
    if (noPage_ || savePending_ || file.empty())
        return false;
    const QString path = QFileInfo(QString::fromUtf8(file)).absoluteFilePath();
    // The engine's page saving creates the user's download folder whatever the profile says;
    // one that was not there before is taken away again if it stayed empty.
    const QString userDownloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const bool hadUserDownloads = QFileInfo::exists(userDownloads);

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    savePending_ = true;
    saveFinished_ = false;
    saveSucceeded_ = false;
    saveLoop_ = &loop;
    page_->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
    timeout.start(kSaveTimeoutMs);
    if (!saveFinished_)
        loop.exec();
    saveLoop_ = nullptr;
    savePending_ = false;
    if (!saveFinished_ && saveDownload_)
        saveDownload_->cancel();
    saveDownload_.clear();
    if (!hadUserDownloads)
        QDir().rmdir(userDownloads);
    return saveFinished_ && saveSucceeded_;
}

void WebEngineWebster::DismissPage(const std::string& address)
{
    profile_->clearHttpCache();
    if (noPage_ || (!address.empty() && !IsShownAddress(address)))
        return;
    text_.clear();
    textUrl_.clear();
    ++captureSerial_;
    QWebEngineHistory* history = page_->history();
    ForgetQueuedLoad();
    if (history->canGoBack()) {
        history->goToItem(history->backItem());
        return;
    }
    noPage_ = true;
    blanking_ = true;
    loadActive_ = false;
    state_ = Idle;
    page_->setUrl(BlankUrl());
}

long WebEngineWebster::DocumentSize(const std::string& address)
{
    return HasCapturedText(address) ? static_cast<long>(text_.size()) : 0;
}

std::string WebEngineWebster::DocumentText(const std::string& address, long offset, long length)
{
    if (!HasCapturedText(address) || offset < 0 || length <= 0 || offset >= static_cast<long>(text_.size()))
        return {};
    return text_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

int WebEngineWebster::LoadStatus(const std::string&)
{
    return state_;
}

std::string WebEngineWebster::PageTitle(const std::string& address)
{
    if (noPage_ || (!address.empty() && !IsShownAddress(address)))
        return {};
    return page_->title().toUtf8().toStdString();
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

void WebEngineWebster::Load(const QUrl& url)
{
    noPage_ = false;
    blanking_ = false;
    if (inNavigationRequest_) {
        // The engine is deciding a navigation; starting another from inside that decision is not
        // safe, so this one starts as soon as the decision has returned.
        QueueLoad(url, true);
        return;
    }
    ForgetQueuedLoad();
    page_->setUrl(url);
}

void WebEngineWebster::QueueLoad(const QUrl& url, bool replacesRefusedLink)
{
    pendingUrl_ = url;
    QMetaObject::invokeMethod(
        this,
        [this, replacesRefusedLink] {
            if (pendingUrl_.isEmpty())
                return;
            const QUrl next = std::exchange(pendingUrl_, QUrl());
            if (replacesRefusedLink)
                reissuedUrl_ = next;
            page_->setUrl(next);
        },
        Qt::QueuedConnection);
}

void WebEngineWebster::ForgetQueuedLoad()
{
    pendingUrl_.clear();
    reissuedUrl_.clear();
}

void WebEngineWebster::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const QUrl url = info.url();
    if (blanking_ && url == BlankUrl()) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            blanking_ = false;
            page_->history()->clear();
        }
        return;
    }

    const bool aborted = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
                         (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                          info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain &&
                          info.errorCode() == kAbortedError);
    if (!reissuedUrl_.isEmpty() && url == reissuedUrl_ && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        // The refused navigation's abort can come after the load that replaced it has started,
        // and then takes that load with it: start it once more, from the event loop (a load started
        // inside this report has been seen to arrive as an empty document).
        const QUrl again = std::exchange(reissuedUrl_, QUrl());
        if (aborted) {
            QueueLoad(again, false);
            return;
        }
    }

    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (!vetoedUrl_.isEmpty() && url == vetoedUrl_) {
            vetoedUrl_.clear();
            return;
        }
        beforeLoad_ = {state_, loadActive_, activeUrl_};
        activeUrl_ = url;
        loadActive_ = true;
        stopRequested_ = false;
        noPage_ = false;
        state_ = Connecting;
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        loadActive_ = false;
        state_ = Idle;
        CaptureAndAnnounce(url);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (loadActive_) {
            loadActive_ = false;
            state_ = Idle;
            Q_EMIT LoadAborted(AddressOf(url));
        }
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (aborted) {
            // Only the load the state describes ends here; a vetoed or replaced one leaves it.
            if (loadActive_ && (stopRequested_ || url == activeUrl_)) {
                loadActive_ = false;
                state_ = Idle;
                Q_EMIT LoadAborted(AddressOf(url));
            }
            return;
        }
        loadActive_ = false;
        state_ = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? ServerError : LoadFailed;
        // The view now shows an error page; text captured earlier for this address is stale.
        if (SameDocument(url, textUrl_)) {
            text_.clear();
            textUrl_.clear();
        }
        return;
    }
}

void WebEngineWebster::OnLoadProgress(int percent)
{
    if (loadActive_ && percent > 0)
        state_ = LoadingPage;
}

void WebEngineWebster::OnDownloadRequested(QWebEngineDownloadRequest* download)
{
    if (download->page() != page_)
        return;
    if (!download->isSavePageDownload() || !savePending_) {
        // A link to a file, or the page menu's "Save page": the user chooses where it goes. One
        // left unaccepted is cancelled by the engine, so nothing is dropped anywhere unasked.
        if (download->isSavePageDownload())
            download->setSavePageFormat(QWebEngineDownloadRequest::MimeHtmlSaveFormat);
        std::string saveAs;
        Q_EMIT DownloadRequested(AddressFromUrl(download->url()), download->downloadFileName().toUtf8().toStdString(),
                                 &saveAs);
        if (!saveAs.empty())
            StartDownload(download, QFileInfo(QString::fromUtf8(saveAs)).absoluteFilePath());
        return;
    }
    // SavePage's own download.
    saveDownload_ = download;
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (!download->isFinished())
            return;
        saveFinished_ = true;
        saveSucceeded_ = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (saveLoop_)
            saveLoop_->quit();
    });
    download->accept();
}

void WebEngineWebster::StartDownload(QWebEngineDownloadRequest* download, const QString& file)
{
    const QFileInfo target(file);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName() + QStringLiteral(".part"));
    downloads_.push_back({download, file});
    const std::string name = file.toUtf8().toStdString();
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, name] {
        Q_EMIT DownloadProgress(name, download->receivedBytes(), download->totalBytes());
    });
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (download->isFinished())
            EndDownload(download);
    });
    download->accept();
}

void WebEngineWebster::EndDownload(QWebEngineDownloadRequest* download)
{
    const auto it = std::find_if(downloads_.begin(), downloads_.end(),
                                 [download](const Download& d) { return d.request == download; });
    if (it == downloads_.end())
        return;
    const QString file = it->file;
    downloads_.erase(it);
    const QString part = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const std::string name = file.toUtf8().toStdString();
    if (download->isSavePageDownload() && !userDownloadsExisted_)
        QDir().rmdir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        QFile::remove(part);
        const bool cancelled = download->state() == QWebEngineDownloadRequest::DownloadCancelled;
        Q_EMIT DownloadFinished(name, false, cancelled ? std::string() : download->interruptReasonString().toUtf8().toStdString());
        return;
    }
    // The chosen file is replaced only by a whole download (the save dialog asked about it).
    QFile::remove(file);
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        Q_EMIT DownloadFinished(name, false, "it could not be renamed into place");
        return;
    }
    Q_EMIT DownloadFinished(name, true, std::string());
}

void WebEngineWebster::SetKeepsDocumentText(bool keep)
{
    keepText_ = keep;
}

void WebEngineWebster::CaptureAndAnnounce(const QUrl& url)
{
    const quint64 serial = ++captureSerial_;
    if (!keepText_) {
        text_.clear();
        textUrl_.clear();
        Q_EMIT PageLoaded(AddressOf(url));
        return;
    }
    page_->toHtml([this, serial, url](const QString& html) {
        if (serial != captureSerial_)
            return;
        text_ = html.toUtf8().toStdString();
        textUrl_ = url;
        Q_EMIT PageLoaded(AddressOf(url));
    });
}

std::string WebEngineWebster::AddressOf(const QUrl& url) const
{
    const auto spelling = spellings_.find(DocumentKey(url));
    return spelling != spellings_.end() ? spelling->second : AddressFromUrl(url);
}

bool WebEngineWebster::IsShownAddress(const std::string& address) const
{
    return !noPage_ && SameDocument(UrlFromAddress(address), page_->url());
}

bool WebEngineWebster::HasCapturedText(const std::string& address) const
{
    if (noPage_ || textUrl_.isEmpty() || !SameDocument(textUrl_, page_->url()))
        return false;
    return address.empty() || SameDocument(UrlFromAddress(address), textUrl_);
}

}  // namespace tess
