#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tess {

class BackgroundFlusher;

class HostLookup;
class PopControl;
class Suite;

// The mail check window: one check cycle per opening. It looks up the mail host, logs on, asks
// for message 1, 2, 3 ..., stores and deletes each, and closes itself when the server has no
// further message. Each request is made when the answer to the one before has been handled.
// Messages whose unique id says they were stored already (a cut session, "Leave a copy of
// messages on the server") are not stored again.
class MailCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit MailCheckWindow(Suite& suite, QWidget* parent = nullptr);
    ~MailCheckWindow() override;

    // Shows the window and starts a cycle one second later.
    void Open();
    // "&Close": ends the cycle at once, whatever it is doing.
    void CloseClicked();
    bool Closed() const { return closed_; }
    // A cycle is under way or waits for an answer in one of its boxes: a new one must not
    // replace it. False once it stopped idle after a refusal, and once closed.
    bool Busy() const { return !closed_ && (active_ || boxes_ > 0); }

    // Timer handlers, public so that tests can tick them.
    void LogonTick();  // start
    void BusyRetryTick();  // asks again for the message the control was too busy to take
    void ByteCountTick();  // byte display
    void DeleteRetryTick();  // deletion retry

    // The sorting rules act on each received message here (they may close the window).
    void ApplySortRules(const std::string& text);
    // The Reply action: the reply goes into the mail queue through the Write Mail window.
    void QueueAutoReply(const std::string& text, const std::string& replyText);

    // Hidden state of one cycle.
    std::string requestedNumber = "1";  // number of the message asked for last
    bool newMailStored = false;     // a message was stored and deleted in this cycle

    QPlainTextEdit* statusBox = nullptr;  // status
    QPushButton* closeButton = nullptr;  // "&Close"
    QTimer* busyRetryTimer = nullptr;
    QTimer* byteCountTimer = nullptr;
    QTimer* logonTimer = nullptr;
    QTimer* deleteRetryTimer = nullptr;
    PopControl* popControl = nullptr;
    HostLookup* hostLookup = nullptr;

Q_SIGNALS:
    // The window has closed and its cycle is over; its owner may delete it.
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnLogonDone();
    void OnMessageReceived(const std::string& text, int code);
    void OnDeleteDone(int code);
    void OnQuitDone(int code);
    // Asks for message n, or for the first one after it that is not to be skipped.
    void Request(int n);
    void RequestNext();
    // After a failure told to the user: the next number, or the end when the session is gone.
    void AfterFailure(int code);
    void EndOfMail();
    // Makes the messages stored in this session and their records durable (once, before QUIT).
    // False when that failed: the connection is then dropped without QUIT.
    bool MakeDurable();
    void Announce();
    void CloseWindow();
    // Tells and stops: the window stays open and idle.
    void Stop(const std::string& text);
    void SetStatus(const std::string& text);
    // Message box. False when the window was closed while it was open (it may be gone already:
    // the caller returns at once).
    bool Tell(const std::string& text);
    // Runs a modal box with the cycle's timers held; false as for Tell.
    bool InBox(const std::function<void()>& box);
    static void StartIfOff(QTimer* timer);

    Suite& suite_;
    std::unique_ptr<PopControl> pop_;
    std::unique_ptr<HostLookup> lookup_;
    bool closed_ = false;
    bool active_ = false;  // opened and neither stopped idle nor ended
    int boxes_ = 0;        // boxes of this window open now
    bool ending_ = false;  // end of mail reached: QUIT and the announcement
    bool toldStoreFailure_ = false;
    bool leaveOnServer_ = false;
    std::string id_;          // unique id of the message asked for, empty when unknown
    bool deleteOnly_ = false;  // deleting a message stored already, without fetching it
    bool recovering_ = false;  // the message may have been stored by a cut session
    std::vector<std::string> deleted_;  // ids deleted in this session, final at QUIT
    bool unsynced_ = false;  // stored messages or records not yet flushed to disk
    bool flushFailed_ = false;
    bool retried_ = false;      // the log-on was tried again after the server closed at once
    bool recheckAll_ = false;   // the mailbox was renumbered: look for every message's copy
    // Writes stored messages out while the check goes on, so that the flush before QUIT is short.
    std::unique_ptr<BackgroundFlusher> flusher_;
    std::size_t unflushedBytes_ = 0;
};

}  // namespace tess
