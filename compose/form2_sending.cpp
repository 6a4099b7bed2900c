// The Write Mail window: Send, the send status, the BCC run and "Commercial Mail".
#include "compose/form2.h"
#include "compose/form2_box_text.h"

#include "compose/outgoing.h"
#include "components/host_lookup.h"
#include "components/smtp_control.h"
#include "components/smtp_message.h"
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

void Form2::Send()
{
    if (Text2->text().isEmpty()) {
        return;
    }
    if (Text4->text().isEmpty()) {
        Tell("Please Enter Subject");
        return;
    }
    setCursor(Qt::WaitCursor);
    // The host is taken from the live preferences at every send, so a host typed or corrected
    // after the window first opened is the one looked up and named to TLS.
    const LiveSettings live = suite_.Settings();
    Text6 = live.smtp;
    const std::string address = GetAdrs1->ResolveHost(Text6);
    if (GetAdrs1->LookupError != 0) {
        unsetCursor();
        Tell(CodeWithText(static_cast<std::int16_t>(GetAdrs1->LookupError)));
        return;
    }
    QDir::setCurrent(QString::fromUtf8(suite_.platform().appFolder));
    if (live.email.empty()) {
        unsetCursor();
        Tell("Configure Your Email Address Under Preferences");
        suite_.ShowPreferences();
        return;
    }
    SMTP2->SenderAddress = MailboxText(live.name, live.email);
    SMTP2->SenderUser = live.user;
    SMTP2->ServerAddress = address;
    const bool textOnly = textonly_option->isChecked();
    const std::string subject = Field(Text4);
    SMTP2->Subject = OutgoingSubject(subject, textOnly);
    // The CC list goes with the message only while its option is on.
    const std::string ccList = cc_option->isChecked() ? Text8 : std::string();
    SMTP2->Recipients = OutgoingRecipients(Field(Text2), ccList);
    // The wrapped form is made for this send only: the Body field keeps what the user wrote, so
    // a failed send can be sent again without wrapping it twice.
    const std::string assembled = OutgoingBody(Body(), textOnly ? live.signature2 : live.signature, textOnly);
    SMTP2->ServerName = live.smtp;
    SMTP2->BlankText.clear();
    SMTP2->AttachmentPath = Field(Text7);
    SMTP2->MailerName = kMailerName;
    SMTP2->BlankValue = 0;
    // The control takes one request at a time and answers a second one "busy" at once, leaving
    // the first to report: only a send made while idle is the one the next status belongs to.
    const bool accepted = !awaitingStatus_;
    if (accepted) {
        awaitingStatus_ = true;
        sendingQueueFile_ = queuedMessageFile_;
        bccHeld_ = false;
    }
    SMTP2->SendMail(address, subject, Field(Text2), ccList, assembled);
}

void Form2::SMTP2SendStatus(int code)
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
        Text3->clear();
        Text8.clear();
        SMTP2->BlankText.clear();
        List1->hide();
        if (bcc_option->isChecked()) {
            if (bccHeld_) {
                return;  // "Cancel Mai&ling" came while this copy was on its way
            }
            List1->show();
            cancelmailing_mnu->setVisible(true);
            const QString first = List1->count() > 0 ? List1->item(0)->text() : QString();
            Text2->setText(first);
            SMTP2->Recipients = first.toUtf8().toStdString();
            SMTP2->BlankText.clear();
            bcctimer->start();
        } else {
            Text1->clear();
            Text2->clear();
            Text3->clear();
            Text8.clear();
            Text4->clear();
            Text7->clear();
            List1->hide();
            cancelmailing_mnu->setVisible(false);
            Text9->clear();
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
        SMTP2->SetSendAction(0);
        SMTP2->SetConnectionCommand(8);
        SMTP2->SetConnectionCommand(5);
        return;
    }
    Tell(CodeAfterPrefix("ERROR (Send): ", code));
}

void Form2::BcctimerTick()
{
    if (awaitingStatus_) {
        return;  // the previous copy has not reported yet; the next tick tries again
    }
    // Blank lines of the list file are no addresses: they are passed over, not the end.
    while (List1->count() > 0 && List1->item(0)->text().trimmed().isEmpty()) {
        delete List1->takeItem(0);
    }
    if (List1->count() > 0) {
        // The copy goes to the entry it removes, also when the previous copy failed and its
        // address was never replaced by this one.
        const QString first = List1->item(0)->text();
        Text2->setText(first);
        SMTP2->Recipients = first.toUtf8().toStdString();
        bccCopyAddress_ = SMTP2->Recipients;
        awaitingStatus_ = true;
        SMTP2->SetSendAction(1);
        delete List1->takeItem(0);
        return;
    }
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    List1->hide();
    SetListOptions(false, false);
    bcctimer->stop();
    cancelmailing_mnu->setVisible(false);
    Text9->clear();
    if (!bccFailed_.empty()) {
        std::string addresses;
        for (const std::string& address : bccFailed_) {
            addresses += (addresses.empty() ? "" : ", ") + address;
        }
        bccFailed_.clear();
        Tell("These Addresses Were Not Mailed: " + addresses);
    }
}

void Form2::CancelMailingClick()
{
    bcctimer->stop();
    bccHeld_ = true;
    Tell("Mailing Canceled");
    List1->hide();
}

void Form2::CommercialClick()
{
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string business = dialogs.Input("Enter Your Business Name", "Name");
    if (business.empty()) {
        return;
    }
    const std::string logo = dialogs.Input("Enter The URL To Your Logo (Must be GIF or BMP)", "LOGO");
    const std::string catchLine = dialogs.Input("Enter A One-Line Catch Message", "CATCH");
    QTextCursor cursor = Text1->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToBoxText(CommercialBlock(business, logo, catchLine)));
    Text1->setTextCursor(cursor);
}

}  // namespace tess
