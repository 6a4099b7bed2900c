#include "tests/fakes/fake_components.h"

namespace tess {

FakeWebster::FakeWebster(QWidget* parent)
    : widget_(new QWidget(parent))
{
}

void FakeWebster::SetPageAddress(const std::string& address)
{
    loads.push_back(address);
    address_ = address;
    // The page stays in this state until the test calls FinishLoad; nothing completes by itself.
    status = Connecting;
}

std::string FakeWebster::PageAddress() const
{
    return address_.empty() ? std::string(kNoPageAddress) : address_;
}

bool FakeWebster::SavePage(const std::string& file)
{
    calls.push_back("SavePage " + file);
    return true;
}

void FakeWebster::DismissPage(const std::string& address)
{
    calls.push_back("DismissPage " + address);
    documents.erase(address);
    // Dismissing some other page leaves the current one alone. After the current one goes,
    // PageAddress falls back to kNoPageAddress.
    if (address == address_) {
        address_.clear();
    }
}

long FakeWebster::DocumentSize(const std::string& address)
{
    // An empty address means the current page, here as in DocumentText and PageTitle.
    auto it = documents.find(address.empty() ? address_ : address);
    return it == documents.end() ? 0 : static_cast<long>(it->second.size());
}

std::string FakeWebster::DocumentText(const std::string& address, long offset, long length)
{
    auto it = documents.find(address.empty() ? address_ : address);
    // substr throws when the offset lies past the end, so that is ruled out first. An offset equal
    // to the size is allowed and gives an empty string.
    if (it == documents.end() || offset < 0 || static_cast<std::size_t>(offset) > it->second.size()) {
        return {};
    }
    // A length beyond the end is cut short: "hello" with offset 3 and length 10 gives "lo". A
    // negative length turns into a huge unsigned one and so reads to the end.
    return it->second.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::string FakeWebster::PageTitle(const std::string& address)
{
    auto it = titles.find(address.empty() ? address_ : address);
    return it == titles.end() ? std::string() : it->second;
}

void FakeWebster::FinishLoad(const std::string& address)
{
    // Takes the address given here, which may differ from the one requested, as after a redirect.
    // Address and status are set first so that slots of PageLoaded see the finished page.
    address_ = address;
    status = Idle;
    Q_EMIT PageLoaded(address);
}

bool FakeWebster::FollowLink(const std::string& address)
{
    bool cancel = false;
    // The slot answers through the pointer to a local variable, so it has to run during the emit;
    // a queued connection would come too late. Without a slot the link is followed.
    Q_EMIT LinkFollowed(address, &cancel);
    if (!cancel) {
        SetPageAddress(address);
    }
    return !cancel;
}

void FakeWebster::Hover(const std::string& address, bool flag)
{
    Q_EMIT LinkHover(address, flag);
}

std::string FakeHostLookup::ResolveHost(const std::string& host)
{
    auto it = addresses.find(host);
    // Only hosts the test put into addresses resolve. The error is reset on success, so
    // LookupError describes the latest call.
    if (it == addresses.end()) {
        LookupError = 1001;
        return {};
    }
    LookupError = 0;
    return it->second;
}

void FakeHostLookup::SetHostNm(const std::string& host)
{
    lookups.push_back(host);
}

std::unique_ptr<Webster> FakeComponentFactory::CreateBrowserView(QWidget* parent)
{
    auto view = std::make_unique<FakeWebster>(parent);
    // The pointer is good only as long as the caller keeps the returned view.
    views.push_back(view.get());
    return view;
}

std::unique_ptr<Webster> FakeComponentFactory::CreateFetcher(QWidget* parent)
{
    auto fetcher = std::make_unique<FakeWebster>(parent);
    fetchers.push_back(fetcher.get());
    return fetcher;
}

std::unique_ptr<HostLookup> FakeComponentFactory::CreateHostLookup()
{
    auto lookup = std::make_unique<FakeHostLookup>();
    lookups.push_back(lookup.get());
    return lookup;
}

void FakePopControl::SetPopCommand(int command)
{
    // The account fields are read at this moment, so the program has to fill them in before it
    // gives the Logon command. DeleteLast is recorded without a number, unlike DeleteMessage,
    // which lets a test tell them apart.
    if (command == Logon)
        calls.push_back("Logon " + AccountUser + " " + AccountPassword + " " + ServerAddress);
    else if (command == DeleteLast)
        calls.push_back("Delete");
    else if (command == Quit)
        calls.push_back("Quit");
    else
        calls.push_back("Command " + std::to_string(command));
}

void FakePopControl::RetrieveMessage(int n)
{
    calls.push_back("Retrieve " + std::to_string(n));
}

void FakePopControl::SetOption(int value)
{
    calls.push_back("Option " + std::to_string(value));
}

void FakePopControl::FinishLogon(int result)
{
    LogonResult = result;
    Q_EMIT LogonDone();
}

void FakePopControl::Deliver(const std::string& text, int code, long receivedBytes)
{
    ReceivedBytes = receivedBytes;
    Q_EMIT MessageReceived(text, code);
}

void FakePopControl::FinishDelete(int code)
{
    Q_EMIT DeleteDone(code);
}

void FakePopControl::DeleteMessage(int n)
{
    calls.push_back("Delete " + std::to_string(n));
}

void FakePopControl::FinishQuit(int code)
{
    Q_EMIT QuitDone(code);
}

std::unique_ptr<PopControl> FakeComponentFactory::CreatePop()
{
    auto pop = std::make_unique<FakePopControl>();
    const std::size_t index = pops.size();
    pops.push_back(pop.get());
    // Clears the slot when the program destroys the control, so a test finds null and not a stale
    // pointer. The index still fits after more controls are added. The lambda uses the factory,
    // which therefore has to outlive its controls.
    QObject::connect(pop.get(), &QObject::destroyed, [this, index] { pops[index] = nullptr; });
    return pop;
}

std::unique_ptr<PopControl> FakeComponentFactory::CreateImap()
{
    std::unique_ptr<PopControl> imap = CreatePop();
    // CreatePop has just appended this control, so back() is the one being returned. IMAP controls
    // thus share the pops list and its clearing on destruction.
    pops.back()->protocol = "IMAP";
    return imap;
}

void FakeFtpControl::Logon()
{
    calls.push_back("Logon " + HostAddress + " " + FtpUser + " " + FtpPassword);
}

void FakeFtpControl::GetFile()
{
    calls.push_back("GetFile " + RemoteFile + " " + LocalFile + " " + std::to_string(TransferType));
}

void FakeFtpControl::SendFile()
{
    calls.push_back("SendFile " + RemoteFile + " " + LocalFile + " " + std::to_string(TransferType));
}

std::unique_ptr<FtpControl> FakeComponentFactory::CreateFtp()
{
    auto ftp = std::make_unique<FakeFtpControl>();
    ftps.push_back(ftp.get());
    return ftp;
}

// Copies the control's current properties over those in send and leaves the SendMail arguments and
// flags as they are. A resend therefore carries the old body but the properties of now.
FakeSmtpControl::Send FakeSmtpControl::Record(Send send) const
{
    send.serverName = ServerName;
    send.senderAddress = SenderAddress;
    send.senderUser = SenderUser;
    send.recipients = Recipients;
    send.subjectMember = Subject;
    send.attachmentPath = AttachmentPath;
    send.mailerName = MailerName;
    return send;
}

void FakeSmtpControl::SendMail(const std::string& serverAddress, const std::string& subject, const std::string& to,
                               const std::string& cc, const std::string& body)
{
    Send send;
    send.serverAddress = serverAddress;
    send.subject = subject;
    send.to = to;
    send.cc = cc;
    send.body = body;
    Add(Record(std::move(send)));
}

void FakeSmtpControl::Add(Send send)
{
    // One send at a time: the real control answers a send made while busy in its own event.
    send.busy = pending_ > 0;
    sends.push_back(std::move(send));
    // Only an accepted send counts as pending, so pending_ does not go above 1 here. A refused one
    // is still listed, marked busy, and its status is queued so that it arrives after the caller
    // has returned to the event loop.
    if (!sends.back().busy)
        ++pending_;
    else
        QMetaObject::invokeMethod(this, [this] { Q_EMIT SendStatus(11000); }, Qt::QueuedConnection);
}

void FakeSmtpControl::SetSendAction(int action)
{
    calls.push_back("SendAction " + std::to_string(action));
    if (action != 1)
        return;
    // The message last given to SendMail (not a busy one, nor a copy).
    Send send;
    // Searches from the newest back. After a send A, a refused send B and a resend of A, it still
    // picks A. If nothing fits, the recorded resend has empty arguments.
    for (auto it = sends.rbegin(); it != sends.rend(); ++it) {
        if (!it->busy && !it->resend) {
            send = *it;
            break;
        }
    }
    // The copied entry has this flag off, and the next search relies on it to skip copies.
    send.resend = true;
    Add(Record(std::move(send)));
}

void FakeSmtpControl::SetConnectionCommand(int command)
{
    calls.push_back("ConnectionCommand " + std::to_string(command));
}

void FakeSmtpControl::Finish(int code)
{
    // Freed before the signal, so a slot that sends the next message from SendStatus is not
    // refused as busy. With nothing pending the status is emitted all the same.
    if (pending_ > 0)
        --pending_;
    Q_EMIT SendStatus(code);
}

std::unique_ptr<SmtpControl> FakeComponentFactory::CreateSmtp(SettingsStore& settings,
                                                              std::function<std::string()> password)
{
    auto smtp = std::make_unique<FakeSmtpControl>();
    // Kept as a pointer, so the settings have to outlive the control's use of them.
    smtp->settings = &settings;
    smtp->password = std::move(password);
    const std::size_t index = smtps.size();
    smtps.push_back(smtp.get());
    QObject::connect(smtp.get(), &QObject::destroyed, [this, index] { smtps[index] = nullptr; });
    return smtp;
}

}  // namespace tess
