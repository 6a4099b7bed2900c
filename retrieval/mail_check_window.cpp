#include "retrieval/mail_check_window.h"

#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/pop_control.h"
#include "mailstore/message_store.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "retrieval/fetched_record.h"
#include "retrieval/net_error.h"
#include "retrieval/sort_rules.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QCloseEvent>
#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <optional>

namespace tess {

namespace {

const char* const kNotWrittenText =
    "The mail folder could not be written. The messages of this check stay on the mail server and are "
    "fetched again at the next check.";

// How much is stored before the file system is flushed in the background.
constexpr std::size_t kBackgroundFlushBytes = std::size_t(8) << 20;

// The settings that choose how the incoming server is reached, beside its name ("MailHost", else
// the SMTP host "Smtp").
const char* const kPopPortKey = "PopPort";
const char* const kCaFileKey = "MailCaFile";

QTimer* MakeTimer(QObject* parent, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(interval);
    return timer;
}

int PortNumber(const std::string& text)
{
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && port > 0 && port < 65536 ? static_cast<int>(port) : 0;
}

}  // namespace

MailCheckWindow::MailCheckWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("Checking For Mail . . ."));
    setFixedSize(TwipsToPixels(3150), TwipsToPixels(1140));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    statusBox = new QPlainTextEdit(this);
    statusBox->setReadOnly(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    statusBox->setFont(font);
    statusBox->setGeometry(0, 0, width(), height() - 24);
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setGeometry(width() / 2 - 40, height() - 23, 80, 22);

    logonTimer = MakeTimer(this, 1000);
    busyRetryTimer = MakeTimer(this, 1500);
    byteCountTimer = MakeTimer(this, 1000);
    deleteRetryTimer = MakeTimer(this, 1000);

    // The protocol is the one chosen when the cycle begins; each cycle has a window of its own.
    pop_ = suite_.Settings().mailProtocol == kImapProtocol ? suite_.components().CreateImap()
                                                           : suite_.components().CreatePop();
    lookup_ = suite_.components().CreateHostLookup();
    popControl = pop_.get();
    hostLookup = lookup_.get();

    connect(logonTimer, &QTimer::timeout, this, &MailCheckWindow::LogonTick);
    connect(busyRetryTimer, &QTimer::timeout, this, &MailCheckWindow::BusyRetryTick);
    connect(byteCountTimer, &QTimer::timeout, this, &MailCheckWindow::ByteCountTick);
    connect(deleteRetryTimer, &QTimer::timeout, this, &MailCheckWindow::DeleteRetryTick);
    connect(closeButton, &QPushButton::clicked, this, &MailCheckWindow::CloseClicked);
    connect(popControl, &PopControl::LogonDone, this, &MailCheckWindow::OnLogonDone);
    connect(popControl, &PopControl::MessageReceived, this, &MailCheckWindow::OnMessageReceived);
    connect(popControl, &PopControl::DeleteDone, this, &MailCheckWindow::OnDeleteDone);
    connect(popControl, &PopControl::QuitDone, this, &MailCheckWindow::OnQuitDone);
}

// The control goes last: its connection ends (QUIT) when it is destroyed.
MailCheckWindow::~MailCheckWindow()
{
    MakeDurable();
}

void MailCheckWindow::Open()
{
    requestedNumber = std::to_string(1);  // (a literal here trips a false GCC 12 -Wrestrict warning)
    newMailStored = false;
    active_ = true;
    show();
    setCursor(Qt::WaitCursor);
    logonTimer->start();
}

void MailCheckWindow::CloseClicked()
{
    CloseWindow();
}

void MailCheckWindow::LogonTick()
{
    logonTimer->stop();
    popControl->ReceivedBytes = 0;
    popControl->AccountUser.clear();
    popControl->AccountPassword.clear();
    popControl->ServerAddress.clear();
    popControl->SetOption(1);

    const LiveSettings live = suite_.Settings();
    if (live.smtp.empty() && live.mailHost.empty()) {
        Stop("Please Configure Your System Under Preferences Before Checking For Mail");
        return;
    }
    if (suite_.MailPassword().empty()) {
        std::string answer;
        if (!InBox([&] { answer = suite_.platform().dialogs.MaskedInput("Please Enter Password"); }))
            return;
        suite_.MailPassword() = answer;
        if (answer.empty()) {
            Stop("Please Configure Your Password");
            return;
        }
    }
    const std::string password = suite_.MailPassword();
    SettingsStore& settings = suite_.platform().settings;
    // Older settings name one host for both ways; "Smtp" is then the incoming server too.
    const std::string host = !live.mailHost.empty() ? live.mailHost : settings.Read("Settings", "Smtp", "0");
    if (live.user.empty()) {
        Stop("Please Configure Your Username Under Preferences");
        return;
    }
    setCursor(Qt::WaitCursor);
    SetStatus("Contacting Mail Server");
    popControl->ServerAddress = hostLookup->ResolveHost(host);
    const int lookupError = hostLookup->LookupError;
    if (lookupError != 0) {
        Stop(CodeWithText(static_cast<std::int16_t>(lookupError)));
        return;
    }
    popControl->ServerName = host;
    popControl->ServerPort = PortNumber(live.popPort.empty() ? settings.Read("Settings", kPopPortKey, "0") : live.popPort);
    const std::string caFile = settings.Read("Settings", kCaFileKey, "0");
    popControl->TrustedCaFile = caFile == "0" ? std::string() : caFile;
    popControl->AccountUser = live.user;
    popControl->AccountPassword = password;
    popControl->SetPopCommand(PopControl::Logon);
    SetStatus("Contacting Mail Server");
}

void MailCheckWindow::OnLogonDone()
{
    if (closed_ || ending_ || popControl->AccountUser.empty())
        return;
    SetStatus("Logged On");
    const int result = popControl->LogonResult;
    if (result == 0) {
        leaveOnServer_ = suite_.Settings().leaveOnServer;
        // Ids the server no longer lists are gone from it for good.
        if (popControl->MessageCount == 0 || !popControl->UniqueIds.empty()) {
            FetchedRecord record(suite_.platform().settings);
            // A mailbox numbered afresh lists messages stored before under new ids: each is looked
            // for in the mail folder before it is stored.
            recheckAll_ = record.Renumbered(popControl->UniqueIds);
            record.KeepOnly(popControl->UniqueIds);
        }
        if (popControl->MessageCount == 0) {
            EndOfMail();
            return;
        }
        Request(1);
    } else if (result == kPopNotConnected && !retried_) {
        // Cut off before the server answered: once more a second later, as a new check would.
        retried_ = true;
        SetStatus("Contacting Mail Server");
        logonTimer->start();
    } else if (result == kPopNotConnected) {
        // Twice: the check ends here, and the check timer's next interval is the next try.
        Stop(CodeAfterPrefix("ERROR (Logon): ", result) + " - " + NetErrorText(static_cast<std::int16_t>(result)) +
             " The mail server ended the connection without answering.");
    } else if (result == kPopBadPassword) {
        // Forgotten, so that the next check asks for it instead of failing the same way.
        suite_.MailPassword().clear();
        Stop(CodeAfterPrefix("ERROR (Logon): ", result) + " - The mail server refused the user name or password.");
    } else {
        Stop(CodeAfterPrefix("ERROR (Logon): ", result));
    }
}

void MailCheckWindow::Request(int n)
{
    FetchedRecord record(suite_.platform().settings);
    for (;; ++n) {
        requestedNumber = std::to_string(n);
        const auto listed = popControl->UniqueIds.find(n);
        id_ = listed == popControl->UniqueIds.end() ? std::string() : listed->second;
        const FetchedRecord::State state = id_.empty() ? FetchedRecord::State::None : record.Find(id_);
        // Marked for deletion elsewhere and never stored here: the user is done with it.
        if (state == FetchedRecord::State::None && popControl->MarkedForDeletion.count(n))
            continue;
        recovering_ = state == FetchedRecord::State::Storing || (recheckAll_ && state == FetchedRecord::State::None);
        if (state == FetchedRecord::State::Stored) {
            if (leaveOnServer_)
                continue;  // fetched before and left there on purpose
            // Stored and left there while "Leave a copy" was on: it goes without being stored again.
            deleteOnly_ = true;
            popControl->DeleteMessage(n);
            return;
        }
        deleteOnly_ = false;
        StartIfOff(byteCountTimer);
        popControl->RetrieveMessage(n);
        return;
    }
}

void MailCheckWindow::RequestNext()
{
    Request(std::atoi(requestedNumber.c_str()) + 1);
}

void MailCheckWindow::OnMessageReceived(const std::string& text, int code)
{
    if (closed_ || ending_)
        return;
    unsetCursor();
    byteCountTimer->stop();
    if (code == kPopNoSuchMessage) {
        EndOfMail();
        return;
    }
    if (code == kPopBusy) {
        busyRetryTimer->start();  // the same number once the control is free
        return;
    }
    if (code != 0) {
        // The message stays on the server for a later check.
        if (Tell(CodeAfterPrefix("ERROR (GetMail): ", code)))
            AfterFailure(code);
        return;
    }
    SetStatus("Receiving Mail");
    QPointer<MailCheckWindow> self(this);
    ApplySortRules(text);
    if (!self || closed_)
        return;
    Platform& platform = suite_.platform();
    FetchedRecord record(platform.settings);
    const std::string mailFolder = AppendName(platform.appFolder, "mail");
    bool stored = recovering_ && AlreadyStored(platform.settings, mailFolder, text);
    if (!stored) {
        // Marked before it is written: a session cut in between looks for the copy next time.
        if (!id_.empty())
            record.MarkStoring(id_);
        // Flushed once for the whole session before QUIT: until then the server keeps the message.
        stored = !StoreMessage(platform.settings, mailFolder, text, platform.clock.Now(), FileFlush::Later).empty();
    }
    unsynced_ = unsynced_ || stored;
    if (stored) {
        // A flush now and then of several megabytes at once: flushing all the time would hold
        // up the writing of small files.
        unflushedBytes_ += text.size();
        if (unflushedBytes_ >= kBackgroundFlushBytes) {
            unflushedBytes_ = 0;
            if (!flusher_)
                flusher_ = std::make_unique<BackgroundFlusher>(mailFolder);
            flusher_->Nudge();
        }
    }
    if (!stored) {
        if (!id_.empty())
            record.Forget(id_);
        // Not written: the message stays on the server for a later cycle; the next one is asked for.
        if (!toldStoreFailure_) {
            toldStoreFailure_ = true;
            if (!Tell("Message #" + requestedNumber +
                      " could not be saved in the mail folder. It stays on the mail server, and so does any "
                      "other message that cannot be saved in this check."))
                return;
        }
        RequestNext();
        return;
    }
    // Deleted, the message's id needs no more than "storing" until QUIT clears it: a cut session
    // fetches it again and finds the copy. Left on the server, it is skipped from now on.
    if (!id_.empty() && leaveOnServer_)
        record.MarkStored(id_);
    suite_.RefreshMailList();
    if (leaveOnServer_) {
        SetStatus("Message #" + requestedNumber + " Saved");
        newMailStored = true;
        RequestNext();
        return;
    }
    popControl->SetPopCommand(PopControl::DeleteLast);
}

void MailCheckWindow::OnDeleteDone(int code)
{
    if (closed_ || ending_)
        return;
    SetStatus("Message #" + requestedNumber + " Saved");
    if (code == 0) {
        unsetCursor();
        if (!id_.empty())
            deleted_.push_back(id_);
        if (!deleteOnly_)
            newMailStored = true;
        RequestNext();
    } else if (code == kPopBusy) {
        deleteRetryTimer->start();
    } else if (Tell(CodeAfterPrefix("ERROR (Delete): ", code))) {
        AfterFailure(code);
    }
}

void MailCheckWindow::AfterFailure(int code)
{
    // Without a connection the next numbers would each fail alike, one box after another: the
    // check ends here, and what is left waits on the server for the next one.
    if (PopSessionLost(code))
        EndOfMail();
    else
        RequestNext();
}

void MailCheckWindow::OnQuitDone(int code)
{
    if (closed_ || !ending_)
        return;
    if (code == 0) {
        // The server has made this session's deletions final.
        FetchedRecord(suite_.platform().settings).Forget(deleted_);
        deleted_.clear();
    }
    Announce();
}

void MailCheckWindow::BusyRetryTick()
{
    busyRetryTimer->stop();
    Request(std::atoi(requestedNumber.c_str()));
}

void MailCheckWindow::ByteCountTick()
{
    SetStatus(CodeAfterPrefix("Total Received Bytes : ", static_cast<int>(popControl->ReceivedBytes)) + "\r\n");
}

void MailCheckWindow::DeleteRetryTick()
{
    deleteRetryTimer->stop();
    if (deleteOnly_)
        popControl->DeleteMessage(std::atoi(requestedNumber.c_str()));
    else
        popControl->SetPopCommand(PopControl::DeleteLast);
}

void MailCheckWindow::ApplySortRules(const std::string& text)
{
    const std::array<SortRuleFields, 2> rules = suite_.SortRules();
    QPointer<MailCheckWindow> self(this);
    for (const SortRuleFields& rule : rules) {
        // Each rule is tested after the one before it has acted, whatever it did, as long as an
        // action (a box of another window) did not take this window away.
        if (!self)
            return;
        if (rule.search.empty() || !RuleMatches(text, rule.search))
            continue;
        if (rule.action == "Reply") {
            QueueAutoReply(text, rule.location);
        } else if (rule.action == "Delete") {
            SetStatus("Mail File Deleted");
            // The control carries out the deletion before its connection ends with this window,
            // so the message cannot come back to fire the rule again.
            popControl->SetPopCommand(PopControl::DeleteLast);
            CloseClicked();
            suite_.GetmailBtn();
        } else if (rule.action == "Program") {
            suite_.platform().launcher.StartCommandLine(rule.location);
            SetStatus("Opening Local File");
        } else if (rule.action == "List") {
            SetStatus("Adding To Mailing List");
            // The address goes to the list file only; a draft in the Write Mail window keeps its To.
            const std::optional<std::string> address = ListAddress(text);
            AppendToListFile(rule.location, address.value_or(std::string()));
        }
    }
}

void MailCheckWindow::QueueAutoReply(const std::string& text, const std::string& replyText)
{
    const AutoReplyDraft draft = AutoReply(text, replyText);
    suite_.ComposeQueue(draft.to, "RE: " + draft.subject, draft.body);
    SetStatus("Reply Mail Queued");
}

void MailCheckWindow::EndOfMail()
{
    if (ending_)
        return;
    ending_ = true;
    busyRetryTimer->stop();
    byteCountTimer->stop();
    if (!MakeDurable()) {
        // The connection is dropped without QUIT: the server makes no deletion of this check final.
        Tell(kNotWrittenText);
        CloseWindow();
        return;
    }
    if (!deleted_.empty()) {
        // The record of deleted messages can go once the server has confirmed QUIT.
        popControl->SetPopCommand(PopControl::Quit);
        return;
    }
    Announce();
}

bool MailCheckWindow::MakeDurable()
{
    // Nothing of this session is final on the server before QUIT, so one flush of the mail
    // folder's file system and of the settings store here stands for one per stored message.
    if (!unsynced_)
        return !flushFailed_;
    unsynced_ = false;
    Platform& platform = suite_.platform();
    const bool mailWritten = SyncFileSystemOf(AppendName(platform.appFolder, "mail"));
    const bool recordWritten = platform.settings.Sync();
    if (mailWritten && recordWritten)
        return true;
    // What was deleted on the server in this session must not go for good: its copy may be lost.
    flushFailed_ = true;
    popControl->DropConnection();
    return false;
}

void MailCheckWindow::Announce()
{
    if (newMailStored) {
        newMailStored = false;
        if (!Tell("You have new mail"))
            return;
        if (!suite_.MailViewShown())
            suite_.OldmailBtn();
    }
    CloseWindow();
}

void MailCheckWindow::CloseWindow()
{
    if (closed_)
        return;
    hide();
    close();
}

void MailCheckWindow::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        active_ = false;
        // Closing ends the control's connection with QUIT (a Delete rule, Close, an error), or
        // drops it when what this check stored could not be written.
        const bool told = flushFailed_;
        if (!MakeDurable() && !told)
            suite_.platform().dialogs.Message(kNotWrittenText);
        busyRetryTimer->stop();
        byteCountTimer->stop();
        logonTimer->stop();
        deleteRetryTimer->stop();
        unsetCursor();
        Q_EMIT Finished();
    }
    QWidget::closeEvent(event);
}

void MailCheckWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        unsetCursor();
    QWidget::changeEvent(event);
}

void MailCheckWindow::SetStatus(const std::string& text)
{
    statusBox->setPlainText(QString::fromUtf8(text));
}

void MailCheckWindow::Stop(const std::string& text)
{
    active_ = false;
    Tell(text);
}

bool MailCheckWindow::Tell(const std::string& text)
{
    return InBox([&] { suite_.platform().dialogs.Message(text); });
}

bool MailCheckWindow::InBox(const std::function<void()>& box)
{
    QPointer<MailCheckWindow> self(this);
    std::vector<QTimer*> held;
    for (QTimer* timer : {busyRetryTimer, byteCountTimer, logonTimer, deleteRetryTimer}) {
        if (timer->isActive()) {
            timer->stop();
            held.push_back(timer);
        }
    }
    ++boxes_;
    box();
    if (!self)
        return false;
    --boxes_;
    if (closed_)
        return false;
    for (QTimer* timer : held)
        timer->start();
    return true;
}

void MailCheckWindow::StartIfOff(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

}  // namespace tess
