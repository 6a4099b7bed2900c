// The Write Mail window: the mail queue.
#include "compose/write_mail_window.h"

#include "compose/queue_file.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "suite/suite.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace tess {

// ---- Mail queue

void WriteMailWindow::Queue()
{
    // With no recipient or no body nothing is queued, and the window keeps what it holds without a
    // message.
    if (toBox->text().isEmpty() || bodyBox->toPlainText().isEmpty()) {
        return;
    }
    const std::string folder = QueueFolder();
    MakeFolder(folder);
    QDir::setCurrent(QString::fromUtf8(folder));
    mailqueued_mnu->menuAction()->setVisible(true);
    QueuedMessage message;
    message.to = Field(toBox);
    message.subject = Field(subjectBox);
    message.cc = Field(ccListFileBox);
    message.bcc = Field(bccListFileBox);
    message.attachment = Field(attachmentBox);
    message.body = Body();
    // The name holds no year or hour and no leading zeros, so names can clash: 11 January and 1
    // November both begin "q111". WriteQueueFile() then picks another name; an empty result means
    // failure, and the fields must not be cleared.
    if (WriteQueueFile(folder, QueueFileName(suite_.platform().clock.Now()), QueueFileText(message)).empty()) {
        // The message stays in the window rather than being lost.
        Tell("Could Not Write The Message To The Queue Folder " + folder);
        return;
    }
    toBox->clear();
    subjectBox->clear();
    bodyBox->clear();
    ccListFileBox->clear();
    bccListFileBox->clear();
    attachmentBox->clear();
    // A CC list left behind would go with the next, unrelated message.
    ccAddressList.clear();
    SetListOptions(false, false);
    // The text is now a new queue file. Forgetting the one it may have been loaded from keeps a
    // later send from removing that older file.
    queuedMessageFile_.clear();
    RefreshQueueList();
}

// Queues a message without a Write Mail window, in the same file format, with CC, BCC and
// attachment left empty. False means either that To or body was empty, which is silent, or that
// writing failed, which is told to the user.
bool QueueMessageFile(Platform& platform, const std::string& to, const std::string& subject, const std::string& body)
{
    if (to.empty() || body.empty()) {
        return false;
    }
    const std::string folder = AppendName(platform.appFolder, "queue");
    MakeFolder(folder);
    QueuedMessage message;
    message.to = to;
    message.subject = subject;
    message.body = body;
    if (WriteQueueFile(folder, QueueFileName(platform.clock.Now()), QueueFileText(message)).empty()) {
        platform.dialogs.Message("Could Not Write The Message To The Queue Folder " + folder);
        return false;
    }
    return true;
}

// Only ever shows the menu; hiding it when the queue is empty is left to the send and removal
// steps.
void WriteMailWindow::QueueChanged()
{
    RefreshQueueList();
    if (queueFileList->count() > 0) {
        mailqueued_mnu->menuAction()->setVisible(true);
    }
}

// Rebuilds the list from the folder, so any selection is lost and item pointers held from before
// are no longer valid. An empty list is hidden, but a filled one is not shown here:
// EditQueuedClick() does that.
void WriteMailWindow::RefreshQueueList()
{
    queueFileList->clear();
    for (const std::string& name : QueueFileNames(QueueFolder())) {
        queueFileList->addItem(QString::fromUtf8(name));
    }
    if (queueFileList->count() == 0) {
        queueFileList->hide();
    }
}

// Forgets queuedMessageFile_ too, so a caller that wants the file removed after sending must set
// it after this has run. sendingQueueFile_ is kept, since it belongs to a send that may still be
// under way.
void WriteMailWindow::ClearForQueuedMessage()
{
    bodyBox->clear();
    toBox->clear();
    ccListFileBox->clear();
    subjectBox->clear();
    bccListFileBox->clear();
    attachmentBox->clear();
    ccAddressList.clear();
    bccAddressList->clear();
    SetListOptions(false, false);
    queuedMessageFile_.clear();
}

// Clears the window before reading, so a failed read leaves it blank rather than showing another
// message's fields. The list paths are filled in but their addresses are not loaded;
// LoadListsOfQueuedMessage() follows for that.
bool WriteMailWindow::ReadQueuedMessage(const std::string& name)
{
    ClearForQueuedMessage();
    const std::string folder = QueueFolder();
    QDir::setCurrent(QString::fromUtf8(folder));
    const std::string path = AppendName(folder, name);
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Queued Message " + path);
        return false;
    }
    const QueuedMessage message = ReadQueueFile(*bytes);
    toBox->setText(QString::fromUtf8(message.to));
    subjectBox->setText(QString::fromUtf8(message.subject));
    ccListFileBox->setText(QString::fromUtf8(message.cc));
    bccListFileBox->setText(QString::fromUtf8(message.bcc));
    attachmentBox->setText(QString::fromUtf8(message.attachment));
    SetBody(message.body);
    return true;
}

// The queue file holds the paths of the lists, not their addresses, so changes made to a list file
// after queueing take effect now.
void WriteMailWindow::LoadListsOfQueuedMessage()
{
    if (!ccListFileBox->text().isEmpty()) {
        CcOptionClick();
    }
    if (!bccListFileBox->text().isEmpty()) {
        BccOptionClick();
    }
}

void WriteMailWindow::RemoveSentQueueFile(const std::string& name)
{
    const std::string path = AppendName(QueueFolder(), name);
    // A file that is already gone counts as removed, for instance when it was deleted from the
    // queue during the send. errno is read only after a failed remove.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        Tell("The Message Was Sent But Could Not Be Removed From The Queue: " + path);
    }
    // The window may hold another queued message by the time the status arrives; its link is then
    // kept.
    if (queuedMessageFile_ == name) {
        queuedMessageFile_.clear();
    }
    RefreshQueueList();
    if (queueFileList->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void WriteMailWindow::SendNextQueuedClick()
{
    ClearForQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(QueueFolder()));
    RefreshQueueList();
    if (queueFileList->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
        return;
    }
    // The oldest message goes first; its file stays in the queue until the message has been
    // sent (status 0).
    const std::string name = OldestQueueFile(QueueFolder());
    if (name.empty() || !ReadQueuedMessage(name)) {
        return;
    }
    // This must follow ReadQueuedMessage(), which clears the field. Send() copies it so that
    // SmtpSendStatus() knows which file to remove.
    queuedMessageFile_ = name;
    // The lists must be loaded before Send(), which takes the CC addresses from ccAddressList.
    LoadListsOfQueuedMessage();
    if (!toBox->text().isEmpty()) {
        Send();
    }
    // The file goes only when success is reported, so the message just sent may still be counted
    // here.
    RefreshQueueList();
    if (queueFileList->count() > 0) {
        QDir::setCurrent(QString::fromUtf8(MailFolder()));
    } else {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void WriteMailWindow::EditQueuedClick()
{
    RefreshQueueList();
    queueFileList->setVisible(queueFileList->count() > 0);
}

void WriteMailWindow::QueueFileDblClick(const QString& name)
{
    if (name.isEmpty()) {
        mailqueued_mnu->menuAction()->setVisible(false);
        queueFileList->hide();
        return;
    }
    // ReadQueuedMessage() leaves queuedMessageFile_ empty and it is not set here, so sending a
    // message opened this way leaves its file in the queue.
    if (!ReadQueuedMessage(name.toUtf8().toStdString())) {
        return;
    }
    queueFileList->hide();
    LoadListsOfQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

void WriteMailWindow::DeleteQueuedClick()
{
    if (queueFileList->isHidden()) {
        Tell("Please Press Edit Queued Mail And Selected A Message (By Clicking It Once) Before Choosing The "
             "Delete Option");
        return;
    }
    const QListWidgetItem* selected = queueFileList->currentItem();
    // A Qt list can have a current item that is not selected, so both are tested before anything
    // is deleted.
    if (!selected || !selected->isSelected()) {
        return;
    }
    // The name is copied out now because RefreshQueueList() destroys the item that selected points
    // to.
    const std::string path = AppendName(QueueFolder(), selected->text().toUtf8().toStdString());
    if (!FileExists(path)) {
        Tell("File Not Found");
        return;
    }
    if (std::remove(path.c_str()) != 0) {
        Tell("Could Not Delete " + path);
        return;
    }
    RefreshQueueList();
    queueFileList->hide();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

}  // namespace tess
