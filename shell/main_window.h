#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tess {

class PreferencesWindow;
class BookmarksWindow;
class HostLookup;
class IconButton;
class MailList;
class MailSearchBar;
class Suite;
class Webster;
class WindowKeys;
struct AddressMatch;
struct LiveSettings;

// The main window: browser view and mail view in one, with the icon rows, the address box, the menu
// bar and the timers that follow the browser's loads.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Suite& suite);
    ~MainWindow() override;

    // Start-up: folders, start page, channel 1, settings. Runs once before the window first shows.
    void Load();
    // Loads the start page, once; Load does it too. Called as early as the window exists, so
    // that the page loads while the other windows of start-up are made.
    void StartHomePage();
    // Copies the stored settings into the windows that show them and fills the mail list.
    void LoadSettings();
    // The keyring's saved password into the preferences window, once per run (after the start
    // page, or a few seconds after start-up when it does not come).
    void ReadSavedPasswordOnce();
    // The preferences window that LoadSettings fills and the first-run prompt shows again.
    void SetPreferencesWindow(PreferencesWindow* window);
    // Where the voice chat keystrokes go (the desktop's by default).
    void SetWindowKeys(WindowKeys* keys);
    // Reads the mail index (settings section "Mail") into the mail list, in order of first writing.
    void RefreshMailList();

    // Entry operations other windows press.
    void OldmailBtn();
    // The view toggle of the mail-view icon, "&Open Old", a background double-click and OldmailBtn.
    void ToggleMailView();
    bool MailViewShown() const;

    // Loads address into the browser view and starts the load indicator and the status poll.
    void LoadIntoBrowser(const std::string& address);

    // A typed address: acts on the first row of the address table that matches.
    void DispatchAddress(const std::string& address);
    // Fetches a sound, video or user-defined file in the media browser for a player.
    void FetchMedia(const std::string& address);
    // The media browser's arrival: hands the content to its player.
    void ActivatePlugIn(const std::string& address);
    // Starts the voice chat program; its keystrokes follow when voiceChatKeysTimer expires.
    void Telephone();
    void ShowReturnButton();
    void ReturnClicked();

    // Commands of the menus and icons.
    void LoadClicked();
    void OpenLocalFile();
    void SavePageShown();
    void DismissPageShown();
    void SetImageLoading(bool on);
    void ShowBookmarks();
    void ShowCredits();
    void UpdatePassword();
    void VoiceChatClicked();
    void StopIconClicked();
    // Exit from the menu, the icon or the window frame: asks first when Write Mail holds unsent
    // text (No goes back to it), then ends the program.
    void ExitClicked();
    BookmarksWindow* BookmarkWindow() const { return bookmarksWindow_.get(); }

    // Timer handlers, public so that tests can tick them.
    void LoadStatusTick();
    void LoadIndicatorTick();
    void VoiceChatKeysTick();
    void FirstRunPromptTick();

    // Places every control for the window's current size.
    void LayOut();

    // Hidden fields.
    std::string apppath_txt;
    std::string voiceChatHost;  // voice chat host
    std::string playerStarted;  // media-launched flag

    // Controls other windows and tests reach.
    Webster* browserView = nullptr;
    Webster* mediaBrowser = nullptr;
    HostLookup* hostLookup = nullptr;
    QLabel* titleLine = nullptr;
    QLineEdit* FileEntryBox = nullptr;
    MailList* mailList = nullptr;  // the mail list
    MailSearchBar* mailSearch = nullptr;  // the search box over it
    QTimer* loadStatusTimer = nullptr;
    QTimer* loadIndicatorTimer = nullptr;
    QTimer* voiceChatKeysTimer = nullptr;  // voice chat keys
    QTimer* firstRunPromptTimer = nullptr;  // first-run prompt
    IconButton* reloadIcon = nullptr;
    IconButton* loadimage = nullptr;
    IconButton* noload = nullptr;
    QPushButton* return_btn = nullptr;

    QWidget* MailViewIcon(int n) const;  // 0..3: open, reply, forward, delete
    QWidget* MailViewCaption(int n) const;
    // The menu entry with this exact caption, or null.
    QAction* MenuAction(const QString& caption) const;
    // The browser's keys (Alt+Left, Alt+Right, F5 and Ctrl+R, Esc, Ctrl+L), not in the menus.
    const std::vector<QAction*>& KeyActions() const { return keyActions_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void WireEvents();
    void StartLoadTimers();
    void StopLoadIndicator();
    // Ends blinking and polling with the title of the page still shown (no load is under way).
    void EndLoadShowingPage();
    void MoveOldPassword();
    void EnterAddress();
    bool MayExit();

    void OnPageLoaded(const std::string& address);
    void OnLinkHover(const std::string& address, bool flag);
    void OnLinkFollowed(const std::string& address, bool* cancel);
    void OnAddressFound(const std::string& text);
    // Downloads: where to save (the user's download folder first), progress in the title line,
    // and the end said.
    void OnDownloadRequested(const std::string& address, const std::string& suggestedName, std::string* saveAs);
    void OnDownloadProgress(const std::string& file, long long received, long long total);
    void OnDownloadFinished(const std::string& file, bool ok, const std::string& error);
    // Carries out one row of the address table; false when a link's handler must end there.
    bool ActOnRow(const AddressMatch& match, const std::string& address, const LiveSettings& live, bool link);
    // Starts a configured client; false (after the message) when none is configured.
    bool StartClient(const std::string& program, const char* noneMessage);
    // Starts program with arguments, never through a shell; tells the user when it fails.
    bool Launch(const std::string& program, std::vector<std::string> arguments);

    Suite& suite_;
    std::unique_ptr<Webster> browserView_;
    std::unique_ptr<Webster> mediaBrowser_;
    std::unique_ptr<HostLookup> hostLookup_;

    QWidget* client_ = nullptr;
    QPushButton* urlButton = nullptr;
    QPushButton* iconRowBackdrop = nullptr;
    QLineEdit* addressBackdrop = nullptr;
    IconButton* openFileIcon = nullptr;
    IconButton* mailCheckIcon = nullptr;
    IconButton* composeIcon = nullptr;
    IconButton* mailViewToggleIcon = nullptr;
    IconButton* exitIcon = nullptr;
    IconButton* preferencesIcon = nullptr;
    IconButton* backIcon = nullptr;
    IconButton* forwardIcon = nullptr;
    IconButton* stopIcon = nullptr;
    IconButton* busyIcon = nullptr;
    std::vector<QFrame*> shapes_;  // framing rectangles of the lower row's icons
    IconButton* open_pic = nullptr;
    IconButton* reply_pic = nullptr;
    IconButton* forward_pic = nullptr;
    IconButton* delete_pic = nullptr;
    QLineEdit* open_txt = nullptr;
    QLineEdit* reply_txt = nullptr;
    QLineEdit* forward_txt = nullptr;
    QLineEdit* delete_txt = nullptr;
    QAction* loadImagesAction_ = nullptr;
    PreferencesWindow* preferencesWindow_ = nullptr;
    std::unique_ptr<BookmarksWindow> bookmarksWindow_;
    std::unique_ptr<WindowKeys> ownWindowKeys_;
    bool linkShown_ = false;  // the title line shows a hovered link's address
    WindowKeys* windowKeys_ = nullptr;
    // The file dialog's name, kept between uses as the dialog keeps it.
    std::string openFileName_;
    bool exitConfirmed_ = false;
    bool savedPasswordRead_ = false;
    bool homePageStarted_ = false;
    // The browser's keys (Alt+Left, Alt+Right, F5 and Ctrl+R, Esc, Ctrl+L), not in the menus.
    std::vector<QAction*> keyActions_;
};

}  // namespace tess
