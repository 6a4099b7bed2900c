// The Write Mail window: print, save, preview, open, close, the address book and the attachment.
#include "compose/form2.h"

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

// getenv returns null for an unset variable, and building a std::string from null is undefined, so
// unset and empty both come back as "".
std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// ---- Whole-message commands

void Form2::PrintClick()
{
    // The print file goes in the process's current directory, not a fixed folder. ViewClick
    // changes that directory to the app folder, so after a preview the file lands there instead.
    const std::string temp = AppendName(QDir::currentPath().toUtf8().toStdString(), kPrintFileName);
    std::remove(temp.c_str());
    if (!WriteFileAtomic(temp, PrintFileText(Field(Text2), Field(Text4), Body()))) {
        Tell("Could Not Write " + temp);
        return;
    }
    // What gets printed is the text read back from disk, not the fields themselves. From here on
    // the job works from this in-memory copy.
    const std::optional<std::string> written = ReadFileBytes(temp);
    if (!written) {
        std::remove(temp.c_str());
        Tell("Could Not Read " + temp);
        return;
    }
    // The PDF name is picked before it is known whether a printer exists, because the print call
    // needs it ready as the fallback target.
    const std::string pdf = FreeFileName(AppendName(suite_.platform().appFolder, "printout.pdf"));
    const PrintOutcome outcome = PrintOnDefaultPrinter(PrintedLines(*written), pdf);
    // Removed ahead of the outcome checks so that success, PDF fallback and failure all clean up
    // alike.
    std::remove(temp.c_str());
    if (outcome.kind == PrintOutcome::SavedAsPdf) {
        Tell("No Printer Found. The Message Was Printed To " + outcome.pdfPath);
    } else if (outcome.kind == PrintOutcome::Failed) {
        Tell("Could Not Print The Message");
    }
}

void Form2::SaveClick()
{
    const std::string path = suite_.platform().dialogs.SaveFile("Save Message", HomeFolder());
    if (path.empty()) {
        return;
    }
    if (!WriteFileAtomic(path, SavedMessageText(Field(Text2), Field(Text4), Body()))) {
        Tell("Could Not Save " + path);
        return;
    }
    Tell("File Saved");
}

// Shows the body alone, without the Text2 and Text4 fields that printing and saving include.
void Form2::ViewClick()
{
    const std::string appFolder = suite_.platform().appFolder;
    QDir::setCurrent(QString::fromUtf8(appFolder));
    const std::string preview = AppendName(appFolder, kPreviewFileName);
    std::remove(preview.c_str());
    if (!WriteFileAtomic(preview, PreviewText(Body()))) {
        Tell("Could Not Write " + preview);
        return;
    }
    // The window hides only once the preview is written; a failed write returns earlier and leaves
    // the user in the form.
    hide();
    previewShown_ = true;
    suite_.ShowInBrowserView(FileAddress(preview));
    suite_.ShowReturnButton();
}

void Form2::OpenClick()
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
    // Reached only after a successful read, so a cancelled dialog or unreadable file leaves the
    // current body untouched.
    SetBody(BodyFromFile(*bytes));
}

// Hides the window and resets its fields and options rather than destroying it, so the same object
// can be shown again blank.
void Form2::CloseClick()
{
    // The queued file Send Next took stays queued: a later send is another message.
    queuedMessageFile_.clear();
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text8.clear();
    Text9->clear();
    Text4->clear();
    Text7->clear();
    normal_option->setChecked(true);
    hide();
    List1->clear();
    SetListOptions(false, false);
    person_option->setChecked(true);
    html_option->setChecked(true);
}

void Form2::AddressBookClick()
{
    Launcher& launcher = suite_.platform().launcher;
    const std::string path = EnvOrEmpty("PATH");
    const auto command =
        TextEditorCommand(EnvOrEmpty("VISUAL"), [&path](const std::string& name) { return FoundOnPath(name, path); });
    bool started = false;
    if (command) {
        // The first element is the program and the rest are its arguments: {"ed", "-x"} starts
        // "ed" with {"-x"}. The list must not be empty.
        started = launcher.Start(command->front(), std::vector<std::string>(command->begin() + 1, command->end()));
    } else {
        // No editor known by name: let the desktop open a new empty list file with its own choice.
        const std::string file = FreeFileName(AppendName(suite_.platform().appFolder, "maillist.txt"));
        // The && skips the launch when the file cannot be written; either failure ends in the same
        // message below.
        started = WriteFileAtomic(file, "") && launcher.Start("xdg-open", {file});
    }
    if (!started) {
        Tell("Could Not Start A Text Editor");
    }
}

// Only the path is stored, and the file is not opened here. A new choice replaces the previous
// one, while cancelling keeps it.
void Form2::AttachClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("Attach", HomeFolder());
    if (!path.empty()) {
        Text7->setText(QString::fromUtf8(path));
    }
}

}  // namespace tess
