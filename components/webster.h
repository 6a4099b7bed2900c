#pragma once

#include <QObject>

#include <string>

class QWidget;

namespace tess {

// The placeholder address a browser control reports when it holds no page.
inline constexpr const char* kNoPageAddress = "Webster://Internal/211";

// A browser control: a visible view or a hidden fetcher. Addresses and document text are bytes
// (UTF-8 for addresses). Every event is delivered on the UI thread.
class Webster : public QObject {
    Q_OBJECT
public:
    // LoadStatus values.
    enum Status {
        Idle = 0,
        Connecting = 1,
        WaitingForServer = 2,
        LoadingPage = 3,
        LoadingImages = 4,
        LoadFailed = 5,
        ServerError = 6,
    };

    using QObject::QObject;
    ~Webster() override = default;

    // The widget to place on a window (a view, or the fetcher's slim progress strip).
    virtual QWidget* Widget() = 0;

    // Setting starts a load; PageLoaded follows when it succeeds.
    virtual void SetPageAddress(const std::string& address) = 0;
    virtual std::string PageAddress() const = 0;
    virtual void SetHomePage(const std::string& address) = 0;
    virtual std::string HomePage() const = 0;
    virtual void SetLoadImages(bool load) = 0;
    virtual bool LoadImages() const = 0;

    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    // Also cancels the downloads in progress.
    virtual void StopLoading() = 0;
    virtual void ShowHistory() = 0;
    virtual void ShowSource() = 0;
    // Writes the page shown to file; false when it could not.
    virtual bool SavePage(const std::string& file) = 0;
    virtual void DismissPage(const std::string& address) = 0;

    // Whether a page that loaded keeps a copy of its document for DocumentText (the default). A
    // view whose document nobody reads announces each page without waiting for that copy.
    virtual void SetKeepsDocumentText(bool keep) { (void)keep; }
    // The fetched document of address (the page shown for an empty address).
    virtual long DocumentSize(const std::string& address) = 0;
    virtual std::string DocumentText(const std::string& address, long offset, long length) = 0;
    // The state of the load in progress for an empty address.
    virtual int LoadStatus(const std::string& address) = 0;
    virtual std::string PageTitle(const std::string& address) = 0;

Q_SIGNALS:
    // The user followed a link; setting *cancel keeps the control where it is.
    // Never raised for addresses set through SetPageAddress.
    void LinkFollowed(const std::string& address, bool* cancel);
    // A load ended successfully; the document text is available (unless it is not kept).
    void PageLoaded(const std::string& address);
    // The title of the page shown at address changed (it may come after PageLoaded).
    void TitleChanged(const std::string& address);
    // The pointer entered (flag true) or left (flag false) a link.
    void LinkHover(const std::string& address, bool flag);
    // A load ended without a new page: stopped, replaced, refused or turned into a download. The
    // page shown before stays.
    void LoadAborted(const std::string& address);
    // The page asks to download address (a link the view cannot show, the page menu's "Save
    // link"). The handler sets *saveAs to the file to write; left empty, nothing is downloaded.
    void DownloadRequested(const std::string& address, const std::string& suggestedName, std::string* saveAs);
    // Bytes received so far for the download into file; total is -1 while unknown.
    void DownloadProgress(const std::string& file, long long received, long long total);
    // The download into file ended: whole and in place (ok), or cancelled or failed with nothing
    // left behind; error says why, empty when it was cancelled.
    void DownloadFinished(const std::string& file, bool ok, const std::string& error);
};

}  // namespace tess
