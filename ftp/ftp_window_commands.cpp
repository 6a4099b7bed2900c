// The FTP window: the directory and file commands, transfers and their answers.
#include "ftp/ftp_window.h"

#include "components/ftp_control.h"
#include "ftp/ftp_listing.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "suite/suite.h"

#include <QByteArray>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>

#include <cstddef>
#include <string>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s);
}

// Each entry keeps the name's bytes as the server sent them: a name that is not UTF-8 is shown
// approximately but still asked for exactly.
constexpr int kNameRole = Qt::UserRole;

void AddName(QListWidget* list, const std::string& name)
{
    // The list given as parent takes the item in at its end and owns it, so there is no addItem
    // call and nothing to delete here.
    auto* item = new QListWidgetItem(Q(name), list);
    // The size is passed along, so the bytes are copied in full, even past a zero byte, and stay
    // with the item after name is gone.
    item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string NameOf(const QListWidgetItem* item)
{
    QByteArray bytes = item->data(kNameRole).toByteArray();
    // An item without stored bytes yields a null array, and then the shown text has to do. An
    // empty name stored by AddName is empty but not null, so it does not take this way.
    if (bytes.isNull()) {
        return Utf8(item->text());
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::string FtpWindow::Ask(const char* prompt)
{
    return suite_.platform().dialogs.Input(prompt);
}

std::string FtpWindow::Selected(QListWidget* list) const
{
    QListWidgetItem* item = list->currentItem();
    // The current item can stay current after it was deselected, so both are checked. Empty means
    // nothing is selected, and the callers stop on it.
    return item && item->isSelected() ? NameOf(item) : std::string();
}

// ---- Listing

void FtpWindow::ListRemoteDir()
{
    SetBusy(true);
    dirlist->clear();
    filelist->clear();
    // The listing comes back as the call's result, so both lists are filled before this method
    // returns and the pointer goes back.
    ListingSplit split = SplitListing(ftpControl->DirectoryListing());
    for (const std::string& name : split.dirs) {
        AddName(dirlist, name);
    }
    for (const std::string& name : split.files) {
        AddName(filelist, name);
    }
    SetBusy(false);
}

void FtpWindow::GetDirClicked()
{
    ListRemoteDir();
}

// ---- Directories

// An empty answer (or a cancelled prompt) sends nothing: the server would take an empty name for
// the current directory.

void FtpWindow::ChDirClicked()
{
    std::string dir = Ask("New Directory");
    if (dir.empty()) {
        return;
    }
    ftpControl->RemoteDir = dir;
    ftpControl->ChangeDir();
}

void FtpWindow::DirlistDoubleClicked(QListWidgetItem* item)
{
    // The pointer stays busy on return; OnDirChanged takes it off again when the control answers.
    SetBusy(true);
    ftpControl->RemoteDir = NameOf(item);
    ftpControl->ChangeDir();
}

void FtpWindow::MkDirClicked()
{
    SetBusy(true);
    std::string dir = Ask("Enter New Directory Name");
    if (dir.empty()) {
        // The pointer was set before the prompt, so giving up here has to take it off; no answer
        // would come to do it.
        SetBusy(false);
        return;
    }
    // The request takes no arguments: the name goes into the control's member first, and the call
    // after it works from there.
    ftpControl->RemoteDir = dir;
    ftpControl->MakeDir();
}

void FtpWindow::RmDirClicked()
{
    SetBusy(true);
    std::string dir = Ask("Enter Directory Name to Remove");
    if (dir.empty()) {
        SetBusy(false);
        return;
    }
    ftpControl->RemoteDir = dir;
    ftpControl->RemoveDir();
}

void FtpWindow::OnDirChanged(const std::string&)
{
    SetBusy(false);
    noticeBox->setPlainText(QStringLiteral("Retrieving Directory List"));
    dirlist->clear();
    filelist->clear();
    // The directory named by the event is not used; the lists are filled from a new listing by the
    // control.
    ListRemoteDir();
}

void FtpWindow::OnDirMade(const std::string&)
{
    SetBusy(false);
    noticeBox->setPlainText(QStringLiteral("Directory Added"));
    ListRemoteDir();
}

void FtpWindow::OnDirRemoved(const std::string&)
{
    SetBusy(false);
    noticeBox->setPlainText(QStringLiteral("Directory Removed"));
    ListRemoteDir();
}

// ---- Transfers

void FtpWindow::Fetch(const std::string& remote)
{
    SetBusy(true);
    ftpControl->RemoteFile = remote;
    std::string local = suite_.platform().dialogs.SaveFile("", HomeFolder());
    // No local path means the dialog was left without a choice. RemoteFile is already set, but
    // nothing is sent, and the next fetch sets it anew.
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    ftpControl->LocalFile = local;
    StartTransferTimer();
    ftpControl->GetFile();
}

void FtpWindow::GetClicked()
{
    std::string name = Selected(filelist);
    if (name.empty()) {
        noticeBox->setPlainText(QStringLiteral("Please select a file to get."));
        return;
    }
    Fetch(name);
}

void FtpWindow::FilelistDoubleClicked(QListWidgetItem* item)
{
    Fetch(NameOf(item));
}

void FtpWindow::SendClicked()
{
    SetBusy(true);
    ftpControl->RemoteFile = Ask("Remote File Name");
    std::string local = suite_.platform().dialogs.OpenFile("", HomeFolder());
    if (local.empty()) {
        SetBusy(false);
        return;
    }
    ftpControl->LocalFile = local;
    // Button number and TransferType share the same values: with button 2 checked, the loop sets
    // 2. With none checked, the type stays as it was.
    for (int i = 1; i <= 3; ++i) {
        if (transferTypeOptions[i]->isChecked()) {
            ftpControl->TransferType = i;
        }
    }
    StartTransferTimer();
    ftpControl->SendFile();
}

void FtpWindow::OptionClicked(int index)
{
    ftpControl->TransferType = index;
}

void FtpWindow::TransferProgressTick()
{
    transferProgressLabel->setText(QStringLiteral("Transfered: ") + QString::number(ftpControl->BytesTransferred()));
}

void FtpWindow::OnFileSent(const std::string&, const std::string&)
{
    SetBusy(false);
    StopTransferTimer();
    noticeBox->setPlainText(QStringLiteral("File Sent"));
    ListRemoteDir();
}

void FtpWindow::OnFileReceived(const std::string&, const std::string&)
{
    SetBusy(false);
    StopTransferTimer();
    noticeBox->setPlainText(QStringLiteral("File Saved"));
    ftpControl->ListDir();
}

// ---- Files

void FtpWindow::RenameClicked()
{
    SetBusy(true);
    std::string from = Selected(filelist);
    // The prompt comes up only with a file selected. An empty to thus covers both no selection and
    // no new name, and one test ends both cases.
    std::string to = from.empty() ? std::string() : Ask("RENAME To");
    if (to.empty()) {
        SetBusy(false);
        return;
    }
    ftpControl->RenameFrom = from;
    ftpControl->RenameTo = to;
    ftpControl->RenameFile();
}

void FtpWindow::OnFileRenamed(const std::string& from, const std::string& to, int code)
{
    SetBusy(false);
    // Renaming a.txt to b.txt with code 250 shows "RENAME : a.txt / b.txt / 250".
    noticeBox->setPlainText(Q("RENAME : " + from + " / " + to + " / " + std::to_string(code)));
    ListRemoteDir();
}

void FtpWindow::DeleteClicked()
{
    std::string name = Selected(filelist);
    if (name.empty()) {
        return;
    }
    // Set only once a name is known, so the early return above has no pointer to put back.
    SetBusy(true);
    ftpControl->DeleteName = name;
    ftpControl->DeleteFile();
}

void FtpWindow::DeleteFileClicked()
{
    std::string name = Ask("Filename to Delete");
    if (name.empty()) {
        return;
    }
    ftpControl->DeleteName = name;
    ftpControl->DeleteFile();
}

void FtpWindow::OnFileDeleted(const std::string&)
{
    noticeBox->setPlainText(QStringLiteral("File Deleted"));
    // There is no SetBusy(false) here: ListRemoteDir ends with it, which also ends the busy state
    // DeleteClicked began.
    ListRemoteDir();
}

// ---- Cancel

void FtpWindow::CancelClicked()
{
    ftpControl->CancelRequest();
    noticeBox->setPlainText(QStringLiteral("Request Canceled"));
}

void FtpWindow::CancelRequestClicked()
{
    CancelClicked();
}

void FtpWindow::CancelTransferClicked()
{
    ftpControl->CancelTransfer();
    noticeBox->setPlainText(QStringLiteral("Transfer Canceled"));
}

// ---- Raw commands and queries

void FtpWindow::SendStringClicked()
{
    ftpControl->CommandString = Ask("Enter a string to send to FTP server");
    ftpControl->SendString();
}

void FtpWindow::StatusClicked()
{
    ftpControl->QueryStatus();
}

void FtpWindow::SystemClicked()
{
    ftpControl->QuerySystem();
}

void FtpWindow::OnStringSent(const std::string& string, const std::string& reply, int code)
{
    noticeBox->setPlainText(Q("SendString : " + string + "/" + reply + "/" + std::to_string(code)));
}

void FtpWindow::OnInfoReply(const std::string& request, const std::string& reply, int code)
{
    // The request's name picks the box, so a status reply and a system reply can stand side by
    // side. Other names change nothing.
    if (request == "STATUS") {
        statusReplyBox->setPlainText(Q("STATUS:" + reply + " / " + std::to_string(code)));
    } else if (request == "SYSTEM") {
        systemReplyBox->setPlainText(Q("TYPE:" + reply + " / " + std::to_string(code)));
    }
}

}  // namespace tess
