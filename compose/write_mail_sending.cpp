// The Write Mail window: Send, the send status, the BCC run and "Commercial Mail".
#include "compose/write_mail_box_text.h"
#include "compose/write_mail_window.h"

#include "components/host_lookup.h"
#include "components/smtp_control.h"
#include "components/smtp_message.h"
#include "compose/outgoing.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "retrieval/net_error.h"
#include "suite/suite.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

#include <cstdint>
#include <utility>

namespace tess {
namespace {

constexpr int kSent = 0;
constexpr int kNotConnected = 57;
constexpr int kIgnoredStatus = 12050;
// The control's answer to a request made while it was busy; the send under way goes on.
constexpr int kBusy = 11000;

}  // namespace

// ---- Sending

void WriteMailWindow::Send()
{
    if (toBox->text().isEmpty()) {
        return;
    }
    if (subjectBox->text().isEmpty()) {
        Tell("Please Enter Subject");
        return;
    }
    setCursor(Qt::WaitCursor);
    // The host is taken from the live preferences at every send, so a host typed or corrected
    // after the window first opened is the one looked up and named to TLS.
    const LiveSettings live = suite_.Settings();
    smtpServerName = live.smtp;
    const std::string address = hostLookup->ResolveHost(smtpServerName);
    if (hostLookup->LookupError != 0) {
        unsetCursor();
        Tell(CodeWithText(static_cast<std::int16_t>(hostLookup->LookupError)));
        return;
    }
    QDir::setCurrent(QString::fromUtf8(suite_.platform().appFolder));
    if (live.email.empty()) {
        unsetCursor();
        Tell("Configure Your Email Address Under Preferences");
        suite_.ShowPreferences();
        return;
    }
    smtpControl->SenderAddress = MailboxText(live.name, live.email);
    smtpControl->SenderUser = live.user;
    smtpControl->ServerAddress = address;
    const bool textOnly = textonly_option->isChecked();
    const std::string subject = Field(subjectBox);
    smtpControl->Subject = OutgoingSubject(subject, textOnly);
    // The CC list goes with the message only while its option is on.
    const std::string ccList = cc_option->isChecked() ? ccAddressList : std::string();
    smtpControl->Recipients = OutgoingRecipients(Field(toBox), ccList);
    // The wrapped form is made for this send only: the Body field keeps what the user wrote, so
    // a failed send can be sent again without wrapping it twice.
    const std::string assembled = OutgoingBody(Body(), textOnly ? live.signature2 : live.signature, textOnly);
    smtpControl->ServerName = live.smtp;
    smtpControl->BlankText.clear();
    smtpControl->AttachmentPath = Field(attachmentBox);
    smtpControl->MailerName = kMailerName;
    smtpControl->BlankValue = 0;
    // The control takes one request at a time and answers a second one "busy" at once, leaving
    // the first to report: only a send made while idle is the one the next status belongs to.
    const bool accepted = !awaitingStatus_;
    if (accepted) {
        awaitingStatus_ = true;
        sendingQueueFile_ = queuedMessageFile_;
        bccHeld_ = false;
    }
    smtpControl->SendMail(address, subject, Field(toBox), ccList, assembled);
}

void WriteMailWindow::SmtpSendStatus(int code)
{
    if (code != kBusy) {
        awaitingStatus_ = false;
    }
    unsetCursor();
    if (code != kBusy) {
        const std::string sentFile = std::exchange(sendingQueueFile_, std::string());
        if (code == kSent && !sentFile.empty()) {
            RemoveSentQueueFile(sentFile);
        }
    }
    if (code == kSent) {
        bccCopyAddress_.clear();
        ccListFileBox->clear();
        ccAddressList.clear();
        smtpControl->BlankText.clear();
        bccAddressList->hide();
        if (bcc_option->isChecked()) {
            if (bccHeld_) {
                return;  // "Cancel Mai&ling" came while this copy was on its way
            }
            bccAddressList->show();
            cancelmailing_mnu->setVisible(true);
            const QString first = bccAddressList->count() > 0 ? bccAddressList->item(0)->text() : QString();
            toBox->setText(first);
            smtpControl->Recipients = first.toUtf8().toStdString();
            smtpControl->BlankText.clear();
            bcctimer->start();
        } else {
            bodyBox->clear();
            toBox->clear();
            ccListFileBox->clear();
            ccAddressList.clear();
            subjectBox->clear();
            attachmentBox->clear();
            bccAddressList->hide();
            cancelmailing_mnu->setVisible(false);
            bccListFileBox->clear();
            SetListOptions(false, false);
            queuedMessageFile_.clear();
        }
        return;
    }
    if (code == kIgnoredStatus) {
        return;
    }
    if (code != kBusy && !bccCopyAddress_.empty()) {
        // A failed copy of a BCC run is told once, with the others, when the run ends: a box per
        // copy would pile up under the running timer.
        bccFailed_.push_back(std::exchange(bccCopyAddress_, std::string()));
        return;
    }
    if (code == kNotConnected) {
        Tell("Socket Not Connected");
        smtpControl->SetSendAction(0);
        smtpControl->SetConnectionCommand(8);
        smtpControl->SetConnectionCommand(5);
        return;
    }
    Tell(CodeAfterPrefix("ERROR (Send): ", code));
}

void WriteMailWindow::BcctimerTick()
{
    if (awaitingStatus_) {
        return;  // the previous copy has not reported yet; the next tick tries again
    }
    // Blank lines of the list file are no addresses: they are passed over, not the end.
    while (bccAddressList->count() > 0 && bccAddressList->item(0)->text().trimmed().isEmpty()) {
        delete bccAddressList->takeItem(0);
    }
    if (bccAddressList->count() > 0) {
        // The copy goes to the entry it removes, also when the previous copy failed and its
        // address was never replaced by this one.
        const QString first = bccAddressList->item(0)->text();
        toBox->setText(first);
        smtpControl->Recipients = first.toUtf8().toStdString();
        bccCopyAddress_ = smtpControl->Recipients;
        awaitingStatus_ = true;
        smtpControl->SetSendAction(1);
        delete bccAddressList->takeItem(0);
        return;
    }
    bodyBox->clear();
    toBox->clear();
    ccListFileBox->clear();
    subjectBox->clear();
    bccAddressList->hide();
    SetListOptions(false, false);
    bcctimer->stop();
    cancelmailing_mnu->setVisible(false);
    bccListFileBox->clear();
    if (!bccFailed_.empty()) {
        std::string addresses;
        for (const std::string& address : bccFailed_) {
            addresses += (addresses.empty() ? "" : ", ") + address;
        }
        bccFailed_.clear();
        Tell("These Addresses Were Not Mailed: " + addresses);
    }
}

void WriteMailWindow::CancelMailingClick()
{
    bcctimer->stop();
    bccHeld_ = true;
    Tell("Mailing Canceled");
    bccAddressList->hide();
}

void WriteMailWindow::CommercialClick()
{
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string business = dialogs.Input("Enter Your Business Name", "Name");
    if (business.empty()) {
        return;
    }
    const std::string logo = dialogs.Input("Enter The URL To Your Logo (Must be GIF or BMP)", "LOGO");
    const std::string catchLine = dialogs.Input("Enter A One-Line Catch Message", "CATCH");
    QTextCursor cursor = bodyBox->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToBoxText(CommercialBlock(business, logo, catchLine)));
    bodyBox->setTextCursor(cursor);
}

}  // namespace tess
