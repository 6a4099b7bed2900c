#include "retrieval/form3.h"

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

Form3::Form3(Suite& suite, QWidget* parent)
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

    Text5 = new QPlainTextEdit(this);
    Text5->setReadOnly(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    Text5->setFont(font);
    Text5->setGeometry(0, 0, width(), height() - 24);
    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setGeometry(width() / 2 - 40, height() - 23, 80, 22);

    Timer3 = MakeTimer(this, 1000);
    Timer1 = MakeTimer(this, 1500);
    Timer2 = MakeTimer(this, 1000);
    Timer4 = MakeTimer(this, 1000);

    // The protocol is the one chosen when the cycle begins; each cycle has a window of its own.
    pop_ = suite_.Settings().mailProtocol == kImapProtocol ? suite_.components().CreateImap()
                                                           : suite_.components().CreatePop();
    lookup_ = suite_.components().CreateHostLookup();
    POP2 = pop_.get();
    GetAdrs2 = lookup_.get();

    connect(Timer3, &QTimer::timeout, this, &Form3::Timer3Tick);
    connect(Timer1, &QTimer::timeout, this, &Form3::Timer1Tick);
    connect(Timer2, &QTimer::timeout, this, &Form3::Timer2Tick);
    connect(Timer4, &QTimer::timeout, this, &Form3::Timer4Tick);
    connect(Command1, &QPushButton::clicked, this, &Form3::CloseClicked);
    connect(POP2, &PopControl::LogonDone, this, &Form3::OnLogonDone);
    connect(POP2, &PopControl::MessageReceived, this, &Form3::OnMessageReceived);
    connect(POP2, &PopControl::DeleteDone, this, &Form3::OnDeleteDone);
    connect(POP2, &PopControl::QuitDone, this, &Form3::OnQuitDone);
}

// The control goes last: its connection ends (QUIT) when it is destroyed.
Form3::~Form3()
{
    MakeDurable();
}

void Form3::Open()
{
    Text3 = std::to_string(1);  // (a literal here trips a false GCC 12 -Wrestrict warning)
    Option1 = false;
    active_ = true;
    show();
    setCursor(Qt::WaitCursor);
    Timer3->start();
}

void Form3::CloseClicked()
{
    CloseWindow();
}

void Form3::Timer3Tick()
{
    Timer3->stop();
    POP2->ReceivedBytes = 0;
    POP2->AccountUser.clear();
    POP2->AccountPassword.clear();
    POP2->ServerAddress.clear();
    POP2->SetOption(1);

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
    POP2->ServerAddress = GetAdrs2->ResolveHost(host);
    const int lookupError = GetAdrs2->LookupError;
    if (lookupError != 0) {
        Stop(CodeWithText(static_cast<std::int16_t>(lookupError)));
        return;
    }
    POP2->ServerName = host;
    POP2->ServerPort = PortNumber(live.popPort.empty() ? settings.Read("Settings", kPopPortKey, "0") : live.popPort);
    const std::string caFile = settings.Read("Settings", kCaFileKey, "0");
    POP2->TrustedCaFile = caFile == "0" ? std::string() : caFile;
    POP2->AccountUser = live.user;
    POP2->AccountPassword = password;
    POP2->SetPopCommand(PopControl::Logon);
    SetStatus("Contacting Mail Server");
}

void Form3::OnLogonDone()
{
    if (closed_ || ending_ || POP2->AccountUser.empty())
        return;
    SetStatus("Logged On");
    const int result = POP2->LogonResult;
    if (result == 0) {
        leaveOnServer_ = suite_.Settings().leaveOnServer;
        // Ids the server no longer lists are gone from it for good.
        if (POP2->MessageCount == 0 || !POP2->UniqueIds.empty()) {
            FetchedRecord record(suite_.platform().settings);
            // A mailbox numbered afresh lists messages stored before under new ids: each is looked
            // for in the mail folder before it is stored.
            recheckAll_ = record.Renumbered(POP2->UniqueIds);
            record.KeepOnly(POP2->UniqueIds);
        }
        if (POP2->MessageCount == 0) {
            EndOfMail();
            return;
        }
        Request(1);
    } else if (result == kPopNotConnected && !retried_) {
        // Cut off before the server answered: once more a second later, as a new check would.
        retried_ = true;
        SetStatus("Contacting Mail Server");
        Timer3->start();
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

void Form3::Request(int n)
{
    FetchedRecord record(suite_.platform().settings);
    for (;; ++n) {
        Text3 = std::to_string(n);
        const auto listed = POP2->UniqueIds.find(n);
        id_ = listed == POP2->UniqueIds.end() ? std::string() : listed->second;
        const FetchedRecord::State state = id_.empty() ? FetchedRecord::State::None : record.Find(id_);
        // Marked for deletion elsewhere and never stored here: the user is done with it.
        if (state == FetchedRecord::State::None && POP2->MarkedForDeletion.count(n))
            continue;
        recovering_ = state == FetchedRecord::State::Storing || (recheckAll_ && state == FetchedRecord::State::None);
        if (state == FetchedRecord::State::Stored) {
            if (leaveOnServer_)
                continue;  // fetched before and left there on purpose
            // Stored and left there while "Leave a copy" was on: it goes without being stored again.
            deleteOnly_ = true;
            POP2->DeleteMessage(n);
            return;
        }
        deleteOnly_ = false;
        StartIfOff(Timer2);
        POP2->RetrieveMessage(n);
        return;
    }
}

void Form3::RequestNext()
{
    Request(std::atoi(Text3.c_str()) + 1);
}

void Form3::OnMessageReceived(const std::string& text, int code)
{
    if (closed_ || ending_)
        return;
    unsetCursor();
    Timer2->stop();
    if (code == kPopNoSuchMessage) {
        EndOfMail();
        return;
    }
    if (code == kPopBusy) {
        Timer1->start();  // the same number once the control is free
        return;
    }
    if (code != 0) {
        // The message stays on the server for a later check.
        if (Tell(CodeAfterPrefix("ERROR (GetMail): ", code)))
            AfterFailure(code);
        return;
    }
    SetStatus("Receiving Mail");
    QPointer<Form3> self(this);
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
            if (!Tell("Message #" + Text3 +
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
        SetStatus("Message #" + Text3 + " Saved");
        Option1 = true;
        RequestNext();
        return;
    }
    POP2->SetPopCommand(PopControl::DeleteLast);
}

void Form3::OnDeleteDone(int code)
{
    if (closed_ || ending_)
        return;
    SetStatus("Message #" + Text3 + " Saved");
    if (code == 0) {
        unsetCursor();
        if (!id_.empty())
            deleted_.push_back(id_);
        if (!deleteOnly_)
            Option1 = true;
        RequestNext();
    } else if (code == kPopBusy) {
        Timer4->start();
    } else if (Tell(CodeAfterPrefix("ERROR (Delete): ", code))) {
        AfterFailure(code);
    }
}

void Form3::AfterFailure(int code)
{
    // Without a connection the next numbers would each fail alike, one box after another: the
    // check ends here, and what is left waits on the server for the next one.
    if (PopSessionLost(code))
        EndOfMail();
    else
        RequestNext();
}

void Form3::OnQuitDone(int code)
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

void Form3::Timer1Tick()
{
    Timer1->stop();
    Request(std::atoi(Text3.c_str()));
}

void Form3::Timer2Tick()
{
    SetStatus(CodeAfterPrefix("Total Received Bytes : ", static_cast<int>(POP2->ReceivedBytes)) + "\r\n");
}

void Form3::Timer4Tick()
{
    Timer4->stop();
    if (deleteOnly_)
        POP2->DeleteMessage(std::atoi(Text3.c_str()));
    else
        POP2->SetPopCommand(PopControl::DeleteLast);
}

void Form3::ApplySortRules(const std::string& text)
{
    const std::array<SortRuleFields, 2> rules = suite_.SortRules();
    QPointer<Form3> self(this);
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
            POP2->SetPopCommand(PopControl::DeleteLast);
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

void Form3::QueueAutoReply(const std::string& text, const std::string& replyText)
{
    const AutoReplyDraft draft = AutoReply(text, replyText);
    suite_.ComposeQueue(draft.to, "RE: " + draft.subject, draft.body);
    SetStatus("Reply Mail Queued");
}

void Form3::EndOfMail()
{
    if (ending_)
        return;
    ending_ = true;
    Timer1->stop();
    Timer2->stop();
    if (!MakeDurable()) {
        // The connection is dropped without QUIT: the server makes no deletion of this check final.
        Tell(kNotWrittenText);
        CloseWindow();
        return;
    }
    if (!deleted_.empty()) {
        // The record of deleted messages can go once the server has confirmed QUIT.
        POP2->SetPopCommand(PopControl::Quit);
        return;
    }
    Announce();
}

bool Form3::MakeDurable()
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
    POP2->DropConnection();
    return false;
}

void Form3::Announce()
{
    if (Option1) {
        Option1 = false;
        if (!Tell("You have new mail"))
            return;
        if (!suite_.MailViewShown())
            suite_.OldmailBtn();
    }
    CloseWindow();
}

void Form3::CloseWindow()
{
    if (closed_)
        return;
    hide();
    close();
}

void Form3::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        active_ = false;
        // Closing ends the control's connection with QUIT (a Delete rule, Close, an error), or
        // drops it when what this check stored could not be written.
        const bool told = flushFailed_;
        if (!MakeDurable() && !told)
            suite_.platform().dialogs.Message(kNotWrittenText);
        Timer1->stop();
        Timer2->stop();
        Timer3->stop();
        Timer4->stop();
        unsetCursor();
        Q_EMIT Finished();
    }
    QWidget::closeEvent(event);
}

void Form3::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        unsetCursor();
    QWidget::changeEvent(event);
}

void Form3::SetStatus(const std::string& text)
{
    Text5->setPlainText(QString::fromUtf8(text));
}

void Form3::Stop(const std::string& text)
{
    active_ = false;
    Tell(text);
}

bool Form3::Tell(const std::string& text)
{
    return InBox([&] { suite_.platform().dialogs.Message(text); });
}

bool Form3::InBox(const std::function<void()>& box)
{
    QPointer<Form3> self(this);
    std::vector<QTimer*> held;
    for (QTimer* timer : {Timer1, Timer2, Timer3, Timer4}) {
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

void Form3::StartIfOff(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

}  // namespace tess
