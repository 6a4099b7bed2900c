#include "components/webengine_webster.h"

#include "components/web_address.h"
#include "components/webengine_webster_page.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tess {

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

namespace {

// net::ERR_ABORTED: the engine gave a navigation up (stopped, replaced by a newer one, refused
// in acceptNavigationRequest, or turned into a download). None of these is a failed load.
constexpr int kAbortedError = -3;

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

}  // namespace

QUrl BlankUrl()
{
    return QUrl(QStringLiteral("about:blank"));
}

QString AbsoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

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
