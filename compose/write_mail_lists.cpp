// The Write Mail window: the CC and BCC mailing list files.
#include "compose/write_mail_window.h"

#include "compose/message_files.h"
#include "components/smtp_control.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "suite/suite.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QString>

#include <optional>
#include <string>

namespace tess {

// ---- Mailing lists

void WriteMailWindow::SetListOptions(bool cc, bool bcc)
{
    cc_option->setChecked(cc);
    bcc_option->setChecked(bcc);
}

void WriteMailWindow::CcBrowseClick()
{
    // Browsing only fills in the path. No addresses are loaded until CcOptionClick() runs.
    const std::string path = suite_.platform().dialogs.OpenFile("CC Mailing List", HomeFolder());
    if (!path.empty()) {
        ccListFileBox->setText(QString::fromUtf8(path));
    }
}

void WriteMailWindow::BccBrowseClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("BCC Mailing List", HomeFolder());
    if (!path.empty()) {
        bccListFileBox->setText(QString::fromUtf8(path));
    }
}

// Loads the CC list named in the box. The option is set here as well as by the user's click
// because LoadListsOfQueuedMessage() calls this directly; each failure switches it off again, and
// then Send() adds no CC recipients.
void WriteMailWindow::CcOptionClick()
{
    cc_option->setChecked(true);
    // A failed load leaves no list in force, not even the one loaded before.
    ccAddressList.clear();
    const std::string path = Field(ccListFileBox);
    if (path.empty()) {
        Tell(kNoListPathMessage);
        cc_option->setChecked(false);
        return;
    }
    if (!FileExists(path)) {
        Tell(kFileNameInvalid);
        cc_option->setChecked(false);
        ccListFileBox->clear();
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Mailing List File " + path);
        cc_option->setChecked(false);
        return;
    }
    ccAddressList = CcAddressList(*bytes);
    // This is the bare address; Send() replaces it with the name and address together. When it is
    // empty the list stays loaded and the option on, and Send() makes its own check.
    smtpControl->SenderAddress = suite_.Settings().email;
    if (smtpControl->SenderAddress.empty()) {
        Tell("Configure Your Email Address Under Preferences");
        suite_.ShowPreferences();
    }
}

// Sets the list directly, without a file, and keeps the option in step: an empty list switches it
// off.
void WriteMailWindow::SetCcList(const std::string& ccList)
{
    ccAddressList = ccList;
    cc_option->setChecked(!ccList.empty());
}

// Drops the loaded addresses but leaves the path in its box, so the option can load the same file
// again.
void WriteMailWindow::CcOptionDblClick()
{
    cc_option->setChecked(false);
    ccAddressList.clear();
}

void WriteMailWindow::BccOptionClick()
{
    bccAddressList->clear();
    bcc_option->setChecked(true);
    const std::string path = Field(bccListFileBox);
    if (path.empty()) {
        Tell(kNoListPathMessage);
        bcc_option->setChecked(false);
        return;
    }
    if (!FileExists(path)) {
        Tell(kFileNameInvalid);
        bcc_option->setChecked(false);
        bccListFileBox->setText(QStringLiteral(" "));
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Mailing List File " + path);
        bcc_option->setChecked(false);
        return;
    }
    // The list file itself is changed on disk. The entries below come from the rewritten text, not
    // from the bytes first read, so the list shown and the file agree.
    const std::string rewritten = BccRewrite(*bytes);
    if (!WriteFileAtomic(path, rewritten)) {
        Tell("Could Not Rewrite The Mailing List File " + path);
        bcc_option->setChecked(false);
        return;
    }
    // BcctimerTick() works through these from the top, removing each entry as its copy is sent.
    for (const std::string& entry : BccEntries(rewritten)) {
        bccAddressList->addItem(QString::fromUtf8(entry));
    }
}

void WriteMailWindow::BccOptionDblClick()
{
    bcc_option->setChecked(false);
    bccAddressList->clear();
}

}  // namespace tess
