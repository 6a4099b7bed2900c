#pragma once

#include "suite/suite.h"

#include <QWidget>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QListWidget;
class QRadioButton;
class QTimer;

namespace tess {

// The preferences window "System Preferences". Its boxes are the program's live settings; only
// Save writes them to the settings store. It owns the check timer that starts automatic mail
// checks and the prompts for the in-memory mail password.
class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesWindow(Suite& suite, QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    // Fills the boxes from the settings store (start-up), ticking what the store says is on.
    void LoadFromStore();
    // Reads the saved password from the keyring and ticks "Save Password" when there is one. Done
    // once the start page shows: a keyring still locked at log-in may take its time to answer.
    void ReadSavedPassword();
    // The boxes as the rest of the program reads them.
    LiveSettings Live() const;

    // Handlers, public so that tests can press them without a screen.
    void SaveClicked();
    void CancelClicked();
    void SavePasswordClicked();
    void AutoCheckClicked();
    void UserOptionClicked(int n);  // n = 1..4
    // A double-click unticks an option (the single options cannot be unticked by a click).
    void OptionDoubleClicked(QRadioButton* option);
    // Browse buttons: n = 0 gopher, 1 news, 2 telnet, 3 Real Audio, 4 VDO, 5..8 the types' programs.
    void BrowseClicked(int n);
    // Forgets the sender selected in remote_list: its remote pictures wait for the user again.
    void ForgetClicked();
    void AutoCheckTick();
    // The protocol choice changed: the port's caption follows it.
    void ProtocolChosen();

    QLineEdit* name_txt = nullptr;
    QLineEdit* email_txt = nullptr;
    QLineEdit* smtp_txt = nullptr;
    // The incoming server; empty: the SMTP host.
    QLineEdit* mailhost_txt = nullptr;
    QLineEdit* user_txt = nullptr;
    QLineEdit* popport_txt = nullptr;  // the incoming port, POP3 or IMAP
    QLabel* popport_lbl = nullptr;     // names the incoming port after the protocol
    QComboBox* protocol_box = nullptr;  // "POP3" or "IMAP"
    QLineEdit* smtpport_txt = nullptr;
    QCheckBox* savePasswordCheck = nullptr;
    QCheckBox* autoCheckToggle = nullptr;  // "Check Email Every:"; the check timer runs while it is on
    QRadioButton* everyMinuteOption = nullptr;  // 1
    QRadioButton* everyFiveMinutesOption = nullptr;  // 5
    QRadioButton* everyTenMinutesOption = nullptr;  // 10
    QRadioButton* everyThirtyMinutesOption = nullptr;  // 30 minute(s)
    QPlainTextEdit* signature_txt = nullptr;
    QPlainTextEdit* signature_txt2 = nullptr;
    QLineEdit* gopher_txt = nullptr;
    QLineEdit* news_txt = nullptr;
    QLineEdit* telnet_txt = nullptr;
    QLineEdit* realAudioBox = nullptr;  // Real Audio
    QLineEdit* vdoPlayerBox = nullptr;  // VDO Player
    QRadioButton* user_option[4] = {};
    QLineEdit* type_txt[4] = {};
    QLineEdit* open_txt[4] = {};
    QPushButton* browse_btn[9] = {};
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    // The senders remembered by "Always show remote pictures from ..." in the reading view.
    QListWidget* remote_list = nullptr;
    QPushButton* forget_btn = nullptr;
    // The next-check minute, 0 to 59 as decimal text; empty when none.
    std::string nextCheckAt;
    QTimer* autoCheckTimer = nullptr;  // the check timer
    QCheckBox* leaveOnServerCheck = nullptr;  // "Leave a copy of messages on the server"

Q_SIGNALS:
    // The very first Save of this installation: the main window asks to confirm host and user.
    void FirstSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The remembered senders are read afresh: the reading view adds to them at any time.
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void LoadRemoteSenders();
    // The interval ticked: 1, 5, 10 or 30; 0 when none.
    int TickedInterval() const;
    void SetNextCheckFromNow(int interval);

    Suite& suite_;
    // The open-file dialog's file name, kept between uses as the dialog keeps it.
    std::string dialogFileName_;
    bool toldNoKeyring_ = false;

    // Getmail_btn for the check timer, unless a check is still busy.
    void CheckMail();
    // The keyring did not answer at start-up: what it holds is unknown, and an unticked
    // "Save Password" then says nothing about it until the user clicks the box.
    bool savedPasswordUnknown_ = true;
    bool firstSaveSeen_ = false;
};

}  // namespace tess
