#pragma once

#include "components/webster.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDialog;
class QEventLoop;
class QPlainTextEdit;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace tess {

class WebsterPage;
class ReadingSchemeHandler;
class RemoteContentGuard;

// Stored mail's reading view is made in memory and served under this scheme ("tessmail:NAME").
inline constexpr const char* kReadingScheme = "tessmail";

// Where the reading view's pages come from (the mail reader). A page of the scheme fetches nothing
// from outside the message unless its address asks for it with "?remote".
struct ReadingSource {
    // The type and bytes of the page or part at url; false: there is none.
    std::function<bool(const QUrl& url, QByteArray& type, QByteArray& body)> serve;
    // A link of the reading view that is a command (saving an attachment): true when handled,
    // and then nothing is loaded.
    std::function<bool(const QUrl& url)> command;
    // A link clicked in the message's own frame (or meant by it for a new window): true lets
    // the view follow it as any link (LinkFollowed first); false leaves the view where it is.
    // Unset: such links are not followed.
    std::function<bool(const QUrl& url)> bodyLink;
};

// The visible browser view on Qt WebEngine. Its profile keeps storage, cache and downloads under
// a data folder of the suite's own; the web engine's default profile is never used.
class WebEngineWebster : public Webster {
    Q_OBJECT
public:
    // An empty dataFolder means DefaultDataFolder(). Views on the same folder share one profile.
    explicit WebEngineWebster(QWidget* parent, const QString& dataFolder = QString());
    ~WebEngineWebster() override;

    // $XDG_DATA_HOME/vantiro/web (default ~/.local/share/vantiro/web).
    static QString DefaultDataFolder();

    QWidget* Widget() override;

    void SetPageAddress(const std::string& address) override;
    std::string PageAddress() const override;
    void SetHomePage(const std::string& address) override;
    std::string HomePage() const override;
    void SetLoadImages(bool load) override;
    bool LoadImages() const override;

    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void StopLoading() override;
    void ShowHistory() override;
    void ShowSource() override;
    bool SavePage(const std::string& file) override;
    void DismissPage(const std::string& address) override;

    long DocumentSize(const std::string& address) override;
    void SetKeepsDocumentText(bool keep) override;
    std::string DocumentText(const std::string& address, long offset, long length) override;
    int LoadStatus(const std::string& address) override;
    std::string PageTitle(const std::string& address) override;

    // Stored mail is outside input: shown with scripts off and without the page reaching other
    // local files. Off restores the web engine's usual settings.
    void SetMailSafeMode(bool on);
    // The folder whose shipped pages (start page, help, samples, channel site) may read other
    // local files; every other page may not. The program's folder unless set.
    void SetShippedFolder(const QString& folder);

    // The source of the reading view's pages; an empty source serves nothing.
    void SetReadingSource(ReadingSource source);

private:
    bool OnNavigationRequest(const QUrl& url, int type, bool isMainFrame);
    QWebEnginePage* OnCreateWindow();
    void FollowNewWindowLink(const QUrl& url);
    // The reading view shows a message (its address is of the reading scheme).
    bool ShowsReadingPage() const;
    // A link of the message's frame, followed (or not) once the engine's decision has returned.
    void FollowBodyLink(const QUrl& url);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnLoadProgress(int percent);
    void OnDownloadRequested(QWebEngineDownloadRequest* download);
    void Load(const QUrl& url);
    // Starts url from the event loop, outside the engine's own calls. A load that replaces a
    // refused link is watched, so that the link's late abort does not end it.
    void QueueLoad(const QUrl& url, bool replacesRefusedLink);
    // A navigation the user or program starts now outdates a load still queued or reissued.
    void ForgetQueuedLoad();
    void CaptureAndAnnounce(const QUrl& url);
    std::string AddressOf(const QUrl& url) const;
    bool IsShownAddress(const std::string& address) const;
    bool HasCapturedText(const std::string& address) const;
    bool IsShippedPage(const QUrl& url) const;
    // Sets the page's access to local files for the document url is about to become.
    void ApplyFileAccess(const QUrl& url);

    std::shared_ptr<QWebEngineProfile> profile_;
    QPointer<QWebEngineView> view_;
    // Owned; deleted before the profile is let go, as the web engine requires.
    WebsterPage* page_ = nullptr;

    int state_ = Idle;
    // PageAddress reads the placeholder: nothing loaded yet, or the page was dismissed.
    bool noPage_ = true;
    // Addresses as the program set them (by DocumentKey), given back while such a document is
    // shown, so "FILE:///..." reads back as written.
    std::map<QString, std::string> spellings_;
    QUrl pendingUrl_;
    // A load started in place of a refused link until the engine has ended that link's navigation.
    // Stop and every newer navigation forget it.
    QUrl reissuedUrl_;
    bool inNavigationRequest_ = false;
    bool mailSafe_ = false;
    QString shippedFolder_;
    // The load the state describes; events of other loads (aborted ones) do not touch the state.
    QUrl activeUrl_;
    bool loadActive_ = false;
    // A link click refused through LinkFollowed still starts and aborts a load in the engine:
    // for web schemes the start comes after the refusal (vetoedUrl_ waits for it), for other
    // schemes before it (the state from before that start is put back).
    QUrl vetoedUrl_;
    struct LoadState {
        int state = Idle;
        bool active = false;
        QUrl url;
    };
    LoadState beforeLoad_;
    bool stopRequested_ = false;
    // The empty page shown after the last page was dismissed; its load is not reported.
    bool blanking_ = false;

    // The page text captured at the end of the last successful load.
    std::string text_;
    QUrl textUrl_;
    bool keepText_ = true;
    quint64 captureSerial_ = 0;

    std::string homePage_;
    bool loadImages_ = true;

    // SavePage waits in saveLoop_ for the engine's download of the page to end.
    bool savePending_ = false;
    bool saveFinished_ = false;
    bool saveSucceeded_ = false;
    QEventLoop* saveLoop_ = nullptr;
    QPointer<QWebEngineDownloadRequest> saveDownload_;

    // Downloads of links, written under a temporary name beside the chosen file and renamed
    // into place when complete.
    struct Download {
        QPointer<QWebEngineDownloadRequest> request;
        QString file;
    };
    std::vector<Download> downloads_;
    // The engine's page saving makes the user's download folder whatever the profile says; one
    // that was not there when the view was made is taken away again if it stayed empty.
    bool userDownloadsExisted_ = true;
    void StartDownload(QWebEngineDownloadRequest* download, const QString& file);
    void EndDownload(QWebEngineDownloadRequest* download);
    ReadingSource reading_;
    QPointer<ReadingSchemeHandler> readingHandler_;
    RemoteContentGuard* remoteGuard_ = nullptr;

    QPointer<QDialog> historyDialog_;
    QPointer<QPlainTextEdit> sourceWindow_;
};

}  // namespace tess
