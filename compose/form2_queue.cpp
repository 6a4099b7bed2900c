// The Write Mail window: the mail queue.
#include "compose/form2.h"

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

void Form2::Queue()
{
    // A missing recipient or body ends the call silently; a missing subject does not.
    if (Text2->text().isEmpty() || Text1->toPlainText().isEmpty()) {
        return;
    }
    const std::string folder = QueueFolder();
    MakeFolder(folder);
    QDir::setCurrent(QString::fromUtf8(folder));
    mailqueued_mnu->menuAction()->setVisible(true);
    QueuedMessage message;
    message.to = Field(Text2);
    message.subject = Field(Text4);
    message.cc = Field(Text3);
    message.bcc = Field(Text9);
    message.attachment = Field(Text7);
    message.body = Body();
    // WriteQueueFile answers with the name it really used, so an empty answer means failure. The
    // name carries month, day, minute and second without padding: 7 March at 10:05:09 gives
    // q3759.txt, and if that is taken the file becomes q3759-1.txt, so no queued message is
    // overwritten.
    if (WriteQueueFile(folder, QueueFileName(suite_.platform().clock.Now()), QueueFileText(message)).empty()) {
        // The message stays in the window rather than being lost.
        Tell("Could Not Write The Message To The Queue Folder " + folder);
        return;
    }
    Text2->clear();
    Text4->clear();
    Text1->clear();
    Text3->clear();
    Text9->clear();
    Text7->clear();
    // A CC list left behind would go with the next, unrelated message.
    Text8.clear();
    SetListOptions(false, false);
    // Send copies this name and status 0 removes that file, so a leftover name would tie the next
    // message to an old queue file.
    queuedMessageFile_.clear();
    RefreshQueueList();
}

// Queues a message without the window. The CC, BCC and attachment fields stay empty, which
// QueueFileText writes as blank lines to keep the five header lines at their places. Empty input
// returns false silently; a failed write also shows a message.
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

void Form2::QueueChanged()
{
    RefreshQueueList();
    if (File1->count() > 0) {
        mailqueued_mnu->menuAction()->setVisible(true);
    }
}

// Rebuilds the list from the folder on disk, which drops any selection. It hides an empty list but
// does not show a filled one; that is left to EditQueuedClick.
void Form2::RefreshQueueList()
{
    File1->clear();
    for (const std::string& name : QueueFileNames(QueueFolder())) {
        File1->addItem(QString::fromUtf8(name));
    }
    if (File1->count() == 0) {
        File1->hide();
    }
}

void Form2::ClearForQueuedMessage()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    Text9->clear();
    Text7->clear();
    Text8.clear();
    List1->clear();
    SetListOptions(false, false);
    queuedMessageFile_.clear();
}

// Clears the window before reading, so after a failed read no part of the earlier message is left.
// The clearing also empties queuedMessageFile_, so a caller that wants the file removed after
// sending must set the name afterwards.
bool Form2::ReadQueuedMessage(const std::string& name)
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
    Text2->setText(QString::fromUtf8(message.to));
    Text4->setText(QString::fromUtf8(message.subject));
    Text3->setText(QString::fromUtf8(message.cc));
    Text9->setText(QString::fromUtf8(message.bcc));
    Text7->setText(QString::fromUtf8(message.attachment));
    SetBody(message.body);
    return true;
}

// ReadQueuedMessage restores the text of Text3 and Text9 but leaves Text8 and List1 empty, so the
// option handlers are run here for the fields that have text.
void Form2::LoadListsOfQueuedMessage()
{
    if (!Text3->text().isEmpty()) {
        CcOptionClick();
    }
    if (!Text9->text().isEmpty()) {
        BccOptionClick();
    }
}

void Form2::RemoveSentQueueFile(const std::string& name)
{
    const std::string path = AppendName(QueueFolder(), name);
    // ENOENT means the file is already gone, which is the wanted result, so it is not reported.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        Tell("The Message Was Sent But Could Not Be Removed From The Queue: " + path);
    }
    // The window may hold another message by the time the status arrives; its file name must then
    // stay.
    if (queuedMessageFile_ == name) {
        queuedMessageFile_.clear();
    }
    RefreshQueueList();
    if (File1->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void Form2::SendNextQueuedClick()
{
    ClearForQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(QueueFolder()));
    RefreshQueueList();
    if (File1->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
        return;
    }
    // The oldest message goes first; its file stays in the queue until the message has been
    // sent (status 0).
    const std::string name = OldestQueueFile(QueueFolder());
    if (name.empty() || !ReadQueuedMessage(name)) {
        return;
    }
    // Set after ReadQueuedMessage, which clears it, and before Send, which copies it to know which
    // file to remove on status 0.
    queuedMessageFile_ = name;
    LoadListsOfQueuedMessage();
    if (!Text2->text().isEmpty()) {
        Send();
    }
    RefreshQueueList();
    if (File1->count() > 0) {
        QDir::setCurrent(QString::fromUtf8(MailFolder()));
    } else {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void Form2::EditQueuedClick()
{
    RefreshQueueList();
    File1->setVisible(File1->count() > 0);
}

void Form2::File1DblClick(const QString& name)
{
    if (name.isEmpty()) {
        mailqueued_mnu->menuAction()->setVisible(false);
        File1->hide();
        return;
    }
    if (!ReadQueuedMessage(name.toUtf8().toStdString())) {
        return;
    }
    File1->hide();
    LoadListsOfQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

void Form2::DeleteQueuedClick()
{
    if (File1->isHidden()) {
        Tell("Please Press Edit Queued Mail And Selected A Message (By Clicking It Once) Before Choosing The "
             "Delete Option");
        return;
    }
    const QListWidgetItem* selected = File1->currentItem();
    if (!selected || !selected->isSelected()) {
        return;
    }
    const std::string path = AppendName(QueueFolder(), selected->text().toUtf8().toStdString());
    if (!FileExists(path)) {
        Tell("File Not Found");
        return;
    }
    if (std::remove(path.c_str()) != 0) {
        Tell("Could Not Delete " + path);
        return;
    }
    // The refresh deletes the list's items, so selected must not be used after it.
    RefreshQueueList();
    File1->hide();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

}  // namespace tess
