#include "components/webengine_webster.h"

#include "components/web_address.h"
#include "components/webengine_webster_page.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>

#include <algorithm>
#include <string>

// Saving the page and downloading links: written beside the chosen file and renamed into place.
namespace tess {

namespace {

constexpr int kSaveTimeoutMs = 30000;

}  // namespace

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

}  // namespace tess
