// The Write Mail window: print, save, preview, open, close, the address book and the attachment.
#include "compose/write_mail_window.h"

#include "compose/message_files.h"
#include "compose/print_job.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "suite/suite.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tess {
namespace {

// std::getenv() gives null for an unset name, and building a std::string from null is undefined,
// so unset and empty are made the same here.
std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// ---- Whole-message commands

void WriteMailWindow::PrintClick()
{
    // The text is printed by way of a file: written, read back, then split by PrintedLines(). Once
    // the write has succeeded, each way out removes the file.
    const std::string temp = AppendName(QDir::currentPath().toUtf8().toStdString(), kPrintFileName);
    std::remove(temp.c_str());
    if (!WriteFileAtomic(temp, PrintFileText(Field(toBox), Field(subjectBox), Body()))) {
        Tell("Could Not Write " + temp);
        return;
    }
    const std::optional<std::string> written = ReadFileBytes(temp);
    if (!written) {
        std::remove(temp.c_str());
        Tell("Could Not Read " + temp);
        return;
    }
    // The PDF path is settled before printing because PrintOnDefaultPrinter() takes it up front;
    // the user hears of a PDF only when the outcome is SavedAsPdf.
    const std::string pdf = FreeFileName(AppendName(suite_.platform().appFolder, "printout.pdf"));
    const PrintOutcome outcome = PrintOnDefaultPrinter(PrintedLines(*written), pdf);
    std::remove(temp.c_str());
    if (outcome.kind == PrintOutcome::SavedAsPdf) {
        Tell("No Printer Found. The Message Was Printed To " + outcome.pdfPath);
    } else if (outcome.kind == PrintOutcome::Failed) {
        Tell("Could Not Print The Message");
    }
}

void WriteMailWindow::SaveClick()
{
    const std::string path = suite_.platform().dialogs.SaveFile("Save Message", HomeFolder());
    if (path.empty()) {
        return;
    }
    if (!WriteFileAtomic(path, SavedMessageText(Field(toBox), Field(subjectBox), Body()))) {
        Tell("Could Not Save " + path);
        return;
    }
    Tell("File Saved");
}

void WriteMailWindow::ViewClick()
{
    // The earlier preview is removed first, so a failed write cannot leave an old message to be
    // taken for this one. The window hides only after the write succeeds; on failure it stays open
    // with its text.
    const std::string appFolder = suite_.platform().appFolder;
    QDir::setCurrent(QString::fromUtf8(appFolder));
    const std::string preview = AppendName(appFolder, kPreviewFileName);
    std::remove(preview.c_str());
    if (!WriteFileAtomic(preview, PreviewText(Body()))) {
        Tell("Could Not Write " + preview);
        return;
    }
    hide();
    previewShown_ = true;
    suite_.ShowInBrowserView(FileAddress(preview));
    suite_.ShowReturnButton();
}

void WriteMailWindow::OpenClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("Open", HomeFolder());
    if (path.empty()) {
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read " + path);
        return;
    }
    // Only the body is replaced; To, Subject, the lists and the attachment stay as they were.
    SetBody(BodyFromFile(*bytes));
}

// Closing empties and hides the window rather than destroying it, so it reopens blank with its
// default options. A send already under way is not affected: Send() copied the queue file's name
// to sendingQueueFile_, which is left alone here, so a success still removes that file.
void WriteMailWindow::CloseClick()
{
    // The queued file Send Next took stays queued: a later send is another message.
    queuedMessageFile_.clear();
    bodyBox->clear();
    toBox->clear();
    ccListFileBox->clear();
    ccAddressList.clear();
    bccListFileBox->clear();
    subjectBox->clear();
    attachmentBox->clear();
    normal_option->setChecked(true);
    hide();
    bccAddressList->clear();
    SetListOptions(false, false);
    person_option->setChecked(true);
    html_option->setChecked(true);
}

void WriteMailWindow::AddressBookClick()
{
    Launcher& launcher = suite_.platform().launcher;
    const std::string path = EnvOrEmpty("PATH");
    const auto command =
        TextEditorCommand(EnvOrEmpty("VISUAL"), [&path](const std::string& name) { return FoundOnPath(name, path); });
    bool started = false;
    if (command) {
        // The first element is the program and the rest are its arguments, so command must hold at
        // least one element; with exactly one, the argument vector is empty.
        started = launcher.Start(command->front(), std::vector<std::string>(command->begin() + 1, command->end()));
    } else {
        // No editor known by name: let the desktop open a new empty list file with its own choice.
        const std::string file = FreeFileName(AppendName(suite_.platform().appFolder, "maillist.txt"));
        // The order matters: xdg-open needs an existing file, so the empty list file is written
        // first and nothing is started if that fails.
        started = WriteFileAtomic(file, "") && launcher.Start("xdg-open", {file});
    }
    if (!started) {
        Tell("Could Not Start A Text Editor");
    }
}

void WriteMailWindow::AttachClick()
{
    // Only the path is kept; Send() passes it to smtpControl as AttachmentPath.
    const std::string path = suite_.platform().dialogs.OpenFile("Attach", HomeFolder());
    if (!path.empty()) {
        attachmentBox->setText(QString::fromUtf8(path));
    }
}

}  // namespace tess
