// The main window's downloads: where a file goes, its progress and its end in the title line.
#include "shell/main_window.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "suite/suite.h"

#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

namespace tess {

namespace {

// The last part of a path.
std::string BaseName(const std::string& path)
{
    // For "/home/a/x.zip" the last slash is at 7, so the name is "x.zip". Without a slash the
    // whole text is the name, and a path ending in a slash gives an empty one.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void MainWindow::OnDownloadRequested(const std::string&, const std::string& suggestedName, std::string* saveAs)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The desktop can name a download folder that was never created, so the home folder takes its
    // place then.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QString::fromUtf8(HomeFolder());
    }
    const std::string name = suggestedName.empty() ? std::string("download") : suggestedName;
    *saveAs = suite_.platform().dialogs.SaveFile("Save As", AppendName(folder.toUtf8().toStdString(), name));
    // An empty path is how a cancelled dialog shows, and the caller gets the same empty path
    // through saveAs.
    titleLine->setText(saveAs->empty() ? QStringLiteral("Download cancelled")
                                    : QStringLiteral("Downloading ") + QString::fromUtf8(BaseName(*saveAs)));
}

void MainWindow::OnDownloadProgress(const std::string& file, long long received, long long total)
{
    // Short enough for the title line; how to cancel is in its tooltip.
    const QString name = QString::fromUtf8(BaseName(file));
    // A total of zero or less gives no percentage and must not reach the division.
    if (total > 0) {
        // Multiplied before dividing, as these are whole numbers: 512 of 2048 gives 51200 / 2048 =
        // 25, while dividing first would stay at 0 until the end.
        titleLine->setText(QStringLiteral("Downloading %1: %2%").arg(name).arg(received * 100 / total));
    } else {
        // Rounded up, so that 1 byte already shows as 1 KB and 1025 bytes as 2 KB.
        titleLine->setText(QStringLiteral("Downloading %1: %2 KB").arg(name).arg((received + 1023) / 1024));
    }
    titleLine->setToolTip(QStringLiteral("Esc cancels the download"));
}

void MainWindow::OnDownloadFinished(const std::string& file, bool ok, const std::string& error)
{
    // Cleared whatever the outcome, since the hint set during progress no longer applies.
    titleLine->setToolTip(QString());
    const std::string name = BaseName(file);
    if (ok) {
        titleLine->setText(QString::fromUtf8("Downloaded " + name));
        // Not ok with an empty error text means cancelled, which gets the title line only; success
        // and real failures also get a dialog.
        suite_.platform().dialogs.Message("The download is complete: " + file);
    } else if (error.empty()) {
        titleLine->setText(QString::fromUtf8("Download of " + name + " cancelled"));
    } else {
        titleLine->setText(QString::fromUtf8("Download of " + name + " failed"));
        suite_.platform().dialogs.Message("The download of " + name + " failed: " + error);
    }
}

}  // namespace tess
