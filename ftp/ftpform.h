#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tess {

class FtpControl;
class HostLookup;
class PictureButton;
class Suite;
struct ServerEntry;

// The anonymous password's setting (section "Settings") and its default, an address of no one.
inline constexpr const char* kDefaultFtpPasswordKey = "DefaultFtpPassword";
inline constexpr const char* kDefaultFtpPasswordValue = "guest@tessarine.invalid";
// A certificate file (PEM, section "Settings") trusted besides the system's, for FTP servers with
// an authority of their own.
inline constexpr const char* kFtpCaFileKey = "FtpCaFile";

// The FTP window: log-on through the host lookup, the remote directory as two lists, and the
// commands that move, fetch, send, rename and delete. All protocol work is the FTP control's.
class ftpform : public QWidget {
    Q_OBJECT
public:
    explicit ftpform(Suite& suite, QWidget* parent = nullptr);
    ~ftpform() override;

    // The address dispatcher's hand-over: shows Text5 with path and puts host into server_txt. host
    // may begin with "sftp://" (which chooses SFTP) and carry "user:password@", which go to their
    // own boxes.
    void OpenAddress(const std::string& host, const std::string& path);

    // Fills the two lists from the control's listing.
    void ListRemoteDir();
    // Progress, every 100 ms while a transfer runs.
    void Timer1Tick();
    // True while the hourglass pointer shows.
    bool BusyPointer() const { return busy_; }

    // Handlers of the controls, one per event.
    void LogonClicked();
    void LogoffClicked();
    void ChDirClicked();
    void GetDirClicked();
    void GetClicked();
    void RmDirClicked();
    void MkDirClicked();
    void SendClicked();
    void RenameClicked();
    void DeleteClicked();
    void CancelClicked();
    void CloseClicked();
    void OptionClicked(int index);
    void DirlistDoubleClicked(QListWidgetItem* item);
    void FilelistDoubleClicked(QListWidgetItem* item);
    void StatusClicked();
    void SystemClicked();
    void SendStringClicked();
    void DeleteFileClicked();
    void CancelTransferClicked();
    void CancelRequestClicked();

    // Visible controls.
    QLineEdit* server_txt = nullptr;
    QComboBox* Combo1 = nullptr;  // protocol: 0 FTP, 1 SFTP
    QLineEdit* username_txt = nullptr;
    QLineEdit* password_txt = nullptr;
    QLineEdit* Text5 = nullptr;
    PictureButton* Picture1 = nullptr;  // log on
    QLabel* Label3 = nullptr;
    PictureButton* Picture2 = nullptr;  // log off
    QPlainTextEdit* text3 = nullptr;
    QListWidget* dirlist = nullptr;
    QListWidget* filelist = nullptr;
    QPushButton* Command2 = nullptr;   // "ChDir"
    QPushButton* Command15 = nullptr;  // "GetDir"
    QPushButton* Command7 = nullptr;   // "Get"
    QPushButton* Command11 = nullptr;  // "RmDir"
    QPushButton* Command6 = nullptr;   // "MkDir"
    QPushButton* Command8 = nullptr;   // "Send"
    QPushButton* Command10 = nullptr;  // "Rename"
    PictureButton* Picture6 = nullptr;  // delete
    PictureButton* Picture7 = nullptr;  // cancel
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1[4] = {nullptr, nullptr, nullptr, nullptr};  // 1 ASCII, 2 Binary, 3 EBCDIC
    QPushButton* Command16 = nullptr;  // "&Close"

    // Beyond the right edge, never seen.
    QPushButton* Command1 = nullptr;   // "Logon"
    QPushButton* Command3 = nullptr;   // "Logoff"
    QPushButton* Command4 = nullptr;   // "Status"
    QPushButton* Command5 = nullptr;   // "System"
    QPushButton* Command12 = nullptr;  // "SendString"
    QPushButton* Command9 = nullptr;   // "DeleteFile"
    QPushButton* Command13 = nullptr;  // "CancelTransfer"
    QPushButton* Command14 = nullptr;  // "CancelRequest"
    QPlainTextEdit* Text1 = nullptr;   // status reply
    QPlainTextEdit* Text2 = nullptr;   // system reply
    QPlainTextEdit* Text4 = nullptr;   // failure record

    QTimer* Timer1 = nullptr;
    FtpControl* Ftp1 = nullptr;
    HostLookup* GetAdrs1 = nullptr;

private:
    void BuildControls();
    // Puts what the server box or an address held into the boxes it belongs to.
    void ApplyServerEntry(const ServerEntry& entry);
    // Asks about what stopped an SFTP log-on before anything was sent; true when it goes on.
    bool ResumeSshLogon(const std::string& text, int code);
    void WireEvents();
    void Load();
    void SetBusy(bool busy);
    void StartTransferTimer();
    void StopTransferTimer();
    void Fetch(const std::string& remote);
    void FetchLinkedFile();
    std::string Ask(const char* prompt);
    // The name of the entry selected in list, as the server spells it; empty when none.
    std::string Selected(QListWidget* list) const;

    void OnAddressFound(const std::string& address);
    void OnLoggedOn();
    void OnLoggedOff();
    void OnDirChanged(const std::string& directory);
    void OnDirMade(const std::string& directory);
    void OnDirRemoved(const std::string& directory);
    void OnFileDeleted(const std::string& name);
    void OnFileRenamed(const std::string& from, const std::string& to, int code);
    void OnFileSent(const std::string& local, const std::string& remote);
    void OnFileReceived(const std::string& remote, const std::string& local);
    void OnStringSent(const std::string& string, const std::string& reply, int code);
    void OnInfoReply(const std::string& request, const std::string& reply, int code);
    void OnRequestFailed(const std::string& text, int code);

    Suite& suite_;
    std::unique_ptr<FtpControl> ftp_;
    std::unique_ptr<HostLookup> lookup_;
    bool busy_ = false;
    // The server box at the last Logon: the host looked up and the port given with it (0: none).
    std::string logonHost_;
    int logonPort_ = 0;
    bool logonPending_ = false;
};

}  // namespace tess
