#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tess {

class HostLookup;
class PopControl;
class Suite;

// The mail check window: one check cycle per opening. It looks up the mail host, logs on, asks
// for message 1, 2, 3 ..., stores and deletes each, and closes itself when the server has no
// further message. Requests are paced by timers, not by completion.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(Suite& suite, QWidget* parent = nullptr);
    ~Form3() override;

    // Shows the window and starts a cycle one second later.
    void Open();
    // "&Close": ends the cycle at once, whatever it is doing.
    void CloseClicked();
    bool Closed() const { return closed_; }

    // Timer handlers, public so that tests can tick them.
    void Timer3Tick();  // start
    void Timer1Tick();  // next message
    void Timer2Tick();  // byte display
    void Timer4Tick();  // deletion retry

    // The sorting rules act on each received message here (they may close the window).
    void ApplySortRules(const std::string& text);
    // The Reply action: the reply goes into the mail queue through the Write Mail window.
    void QueueAutoReply(const std::string& text, const std::string& replyText);

    // Hidden state of one cycle.
    std::string Text3 = "1";  // number of the message asked for last
    bool Option1 = false;     // a message was stored and deleted in this cycle

    QPlainTextEdit* Text5 = nullptr;  // status
    QPushButton* Command1 = nullptr;  // "&Close"
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    PopControl* POP2 = nullptr;
    HostLookup* GetAdrs2 = nullptr;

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
    void EndOfMail();
    void CloseWindow();
    void SetStatus(const std::string& text);
    void Tell(const std::string& text);
    static void StartIfOff(QTimer* timer);

    Suite& suite_;
    std::unique_ptr<PopControl> pop_;
    std::unique_ptr<HostLookup> lookup_;
    bool closed_ = false;
    bool toldStoreFailure_ = false;
};

}  // namespace tess
