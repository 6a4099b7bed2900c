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
class FtpWindow : public QWidget {
    Q_OBJECT
public:
    explicit FtpWindow(Suite& suite, QWidget* parent = nullptr);
    ~FtpWindow() override;

    // The address dispatcher's hand-over: shows linkedPathBox with path and puts host into server_txt. host
    // may begin with "sftp://" (which chooses SFTP) and carry "user:password@", which go to their
    // own boxes.
    void OpenAddress(const std::string& host, const std::string& path);

    // Fills the two lists from the control's listing.
    void ListRemoteDir();
    // Progress, every 100 ms while a transfer runs.
    void TransferProgressTick();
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
    QComboBox* protocolBox = nullptr;  // protocol: 0 FTP, 1 SFTP
    QLineEdit* username_txt = nullptr;
    QLineEdit* password_txt = nullptr;
    QLineEdit* linkedPathBox = nullptr;
    PictureButton* logonPicture = nullptr;  // log on
    QLabel* transferProgressLabel = nullptr;
    PictureButton* logoffPicture = nullptr;  // log off
    QPlainTextEdit* noticeBox = nullptr;
    QListWidget* dirlist = nullptr;
    QListWidget* filelist = nullptr;
    QPushButton* chDirButton = nullptr;   // "ChDir"
    QPushButton* getDirButton = nullptr;  // "GetDir"
    QPushButton* getButton = nullptr;   // "Get"
    QPushButton* rmDirButton = nullptr;  // "RmDir"
    QPushButton* mkDirButton = nullptr;   // "MkDir"
    QPushButton* sendButton = nullptr;   // "Send"
    QPushButton* renameButton = nullptr;  // "Rename"
    PictureButton* deletePicture = nullptr;  // delete
    PictureButton* cancelPicture = nullptr;  // cancel
    QGroupBox* transferTypeGroup = nullptr;
    QRadioButton* transferTypeOptions[4] = {nullptr, nullptr, nullptr, nullptr};  // 1 ASCII, 2 Binary, 3 EBCDIC
    QPushButton* closeButton = nullptr;  // "&Close"

    // Beyond the right edge, never seen.
    QPushButton* logonButton = nullptr;   // "Logon"
    QPushButton* logoffButton = nullptr;   // "Logoff"
    QPushButton* statusButton = nullptr;   // "Status"
    QPushButton* systemButton = nullptr;   // "System"
    QPushButton* sendStringButton = nullptr;  // "SendString"
    QPushButton* deleteFileButton = nullptr;   // "DeleteFile"
    QPushButton* cancelTransferButton = nullptr;  // "CancelTransfer"
    QPushButton* cancelRequestButton = nullptr;  // "CancelRequest"
    QPlainTextEdit* statusReplyBox = nullptr;   // status reply
    QPlainTextEdit* systemReplyBox = nullptr;   // system reply
    QPlainTextEdit* failureRecordBox = nullptr;   // failure record

    QTimer* transferProgressTimer = nullptr;
    FtpControl* ftpControl = nullptr;
    HostLookup* hostLookup = nullptr;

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
