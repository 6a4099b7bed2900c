#pragma once

#include "components/component_factory.h"
#include "components/ftp_control.h"
#include "components/host_lookup.h"
#include "components/pop_control.h"
#include "components/smtp_control.h"
#include "components/webster.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tess {

// A browser control that loads nothing: the test sets what it reports and fires its events.
class FakeWebster : public Webster {
    Q_OBJECT
public:
    explicit FakeWebster(QWidget* parent = nullptr);

    QWidget* Widget() override { return widget_; }
    void SetPageAddress(const std::string& address) override;
    std::string PageAddress() const override;
    void SetHomePage(const std::string& address) override { home_ = address; }
    std::string HomePage() const override { return home_; }
    void SetLoadImages(bool load) override { loadImages_ = load; }
    bool LoadImages() const override { return loadImages_; }
    void GoBack() override { calls.push_back("GoBack"); }
    void GoForward() override { calls.push_back("GoForward"); }
    void Reload() override { calls.push_back("Reload"); }
    void StopLoading() override { calls.push_back("StopLoading"); }
    void ShowHistory() override { calls.push_back("ShowHistory"); }
    void ShowSource() override { calls.push_back("ShowSource"); }
    bool SavePage(const std::string& file) override;
    void DismissPage(const std::string& address) override;
    long DocumentSize(const std::string& address) override;
    std::string DocumentText(const std::string& address, long offset, long length) override;
    int LoadStatus(const std::string&) override { return status; }
    std::string PageTitle(const std::string& address) override;

    // What the test controls.
    int status = Idle;
    std::map<std::string, std::string> titles;     // address -> title
    std::map<std::string, std::string> documents;  // address -> bytes

    // What the control was asked.
    std::vector<std::string> loads;  // every address set, in order
    std::vector<std::string> calls;  // GoBack, Reload, ... and "SavePage <file>", "DismissPage <address>"

    // Fire the control's events as the real one would.
    void FinishLoad(const std::string& address);        // PageLoaded for address (now shown)
    bool FollowLink(const std::string& address);        // LinkFollowed; true when not cancelled
    void Hover(const std::string& address, bool flag);  // LinkHover

private:
    QWidget* widget_;
    std::string address_;
    std::string home_;
    bool loadImages_ = true;
};

class FakeHostLookup : public HostLookup {
    Q_OBJECT
public:
    std::map<std::string, std::string> addresses;  // host -> address; absent hosts fail with 1001
    std::vector<std::string> lookups;              // hosts asked through SetHostNm

    std::string ResolveHost(const std::string& host) override;
    void SetHostNm(const std::string& host) override;
};

// A POP3 control that talks to no server: it records what it was asked, and the test answers
// through the same events the real one raises.
class FakePopControl : public PopControl {
    Q_OBJECT
public:
    // "Logon user password address", "Retrieve n", "Delete", "Option n", "Quit", "Delete n",
    // "Drop" in order.
    std::vector<std::string> calls;
    std::string protocol = "POP3";  // the factory's method that made it: "POP3" or "IMAP"

    void SetPopCommand(int command) override;
    void RetrieveMessage(int n) override;
    void SetOption(int value) override;
    void DeleteMessage(int n) override;
    void DropConnection() override { calls.push_back("Drop"); }

    // Answer the requests.
    void FinishLogon(int result);                                        // LogonResult, LogonDone
    void Deliver(const std::string& text, int code, long receivedBytes);  // ReceivedBytes, MessageReceived
    void FinishDelete(int code);                                         // DeleteDone
    void FinishQuit(int code);                                           // QuitDone
};

// An FTP control that talks to no server: it records each request with the properties it reads,
// and the test answers by emitting the control's events (they are public signals).
class FakeFtpControl : public FtpControl {
    Q_OBJECT
public:
    // "Logon address user password", "ChangeDir dir", "GetFile remote local type", ... in order.
    std::vector<std::string> calls;
    std::string listing;
    long bytes = 0;

    long BytesTransferred() const override { return bytes; }
    void SetBytesTransferred(long value) override { bytes = value; }
    std::string DirectoryListing() const override { return listing; }

    void Logon() override;
    void Logoff() override { calls.push_back("Logoff"); }
    void ChangeDir() override { calls.push_back("ChangeDir " + RemoteDir); }
    void MakeDir() override { calls.push_back("MakeDir " + RemoteDir); }
    void RemoveDir() override { calls.push_back("RemoveDir " + RemoteDir); }
    void DeleteFile() override { calls.push_back("DeleteFile " + DeleteName); }
    void RenameFile() override { calls.push_back("RenameFile " + RenameFrom + " " + RenameTo); }
    void GetFile() override;
    void SendFile() override;
    void SendString() override { calls.push_back("SendString " + CommandString); }
    void QueryStatus() override { calls.push_back("QueryStatus"); }
    void QuerySystem() override { calls.push_back("QuerySystem"); }
    void CancelRequest() override { calls.push_back("CancelRequest"); }
    void CancelTransfer() override { calls.push_back("CancelTransfer"); }
    void ListDir() override { calls.push_back("ListDir"); }
};

// An SMTP control that talks to no server: it records every send with the members it read, and
// the test answers with Finish (the SendStatus event).
class FakeSmtpControl : public SmtpControl {
    Q_OBJECT
public:
    struct Send {
        // SendMail's arguments (a SendAction 1 copy repeats the last ones).
        std::string serverAddress;
        std::string subject;
        std::string to;
        std::string cc;
        std::string body;
        // The members at the time of the send.
        std::string serverName;
        std::string senderAddress;
        std::string senderUser;
        std::string recipients;
        std::string subjectMember;
        std::string attachmentPath;
        std::string mailerName;
        bool resend = false;  // made by SendAction 1
        bool busy = false;    // made while a send was pending: answered 11000, as the real one does
    };
    std::vector<Send> sends;
    // "SendAction n" and "ConnectionCommand n", in order.
    std::vector<std::string> calls;
    // What the control was built with.
    SettingsStore* settings = nullptr;
    std::function<std::string()> password;

    void SendMail(const std::string& serverAddress, const std::string& subject, const std::string& to,
                  const std::string& cc, const std::string& body) override;
    void SetSendAction(int action) override;
    void SetConnectionCommand(int command) override;

    // Sends not yet answered by Finish.
    int Pending() const { return pending_; }
    // Answers the oldest send: SendStatus(code).
    void Finish(int code);

private:
    Send Record(Send send) const;
    void Add(Send send);
    int pending_ = 0;
};

// Builds fakes and keeps a pointer to each, in order of creation, so a test can drive them.
class FakeComponentFactory : public ComponentFactory {
public:
    std::vector<FakeWebster*> views;
    std::vector<FakeWebster*> fetchers;
    std::vector<FakeHostLookup*> lookups;
    std::vector<FakePopControl*> pops;  // a destroyed control's entry is set to null
    std::vector<FakeFtpControl*> ftps;
    std::vector<FakeSmtpControl*> smtps;  // a destroyed control's entry is set to null

    std::unique_ptr<Webster> CreateBrowserView(QWidget* parent) override;
    std::unique_ptr<Webster> CreateFetcher(QWidget* parent) override;
    std::unique_ptr<HostLookup> CreateHostLookup() override;
    std::unique_ptr<PopControl> CreatePop() override;
    std::unique_ptr<PopControl> CreateImap() override;
    std::unique_ptr<FtpControl> CreateFtp() override;
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings,
                                            std::function<std::string()> password) override;
};

}  // namespace tess
