#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace tess {

class HostLookup;
class IconButton;
class Suite;
class Webster;

// The main window: browser view and mail view in one, with the icon rows, the address box, the menu
// bar and the timers that follow the browser's loads.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Suite& suite);
    ~Form1() override;

    // Start-up: folders, start page, channel 1, settings. Runs once before the window first shows.
    void Load();
    // Copies the stored settings into the windows that show them and fills the mail list.
    void LoadSettings();
    // Reads the mail index (settings section "Mail") into the mail list, in order of first writing.
    void RefreshMailList();

    // Entry operations other windows press.
    void OldmailBtn();
    // The view toggle of the mail-view icon, "&Open Old", a background double-click and OldmailBtn.
    void ToggleMailView();
    bool MailViewShown() const;

    // Loads address into the browser view and starts the load indicator and the status poll.
    void LoadIntoBrowser(const std::string& address);

    // Timer handlers, public so that tests can tick them.
    void Timer7Tick();
    void Timer4Tick();

    // Places every control for the window's current size.
    void LayOut();

    // Hidden fields.
    std::string apppath_txt;
    std::string Text2;  // voice chat host
    std::string Text3;  // media-launched flag
    std::vector<std::string> List2;  // message file name of each mail list line

    // Controls other windows and tests reach.
    Webster* Webster1 = nullptr;
    Webster* Webster2 = nullptr;
    HostLookup* GetAdrs1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* FileEntryBox = nullptr;
    QListWidget* List1 = nullptr;
    QTimer* Timer7 = nullptr;
    QTimer* Timer4 = nullptr;
    IconButton* Picture10 = nullptr;

    QWidget* MailViewIcon(int n) const;  // 0..3: open, reply, forward, delete
    QWidget* MailViewCaption(int n) const;
    // The menu entry with this exact caption, or null.
    QAction* MenuAction(const QString& caption) const;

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
    void MoveOldPassword();
    void EnterAddress();
    void StopIconClicked();

    void OnPageLoaded(const std::string& address);
    void OnLinkHover(const std::string& address, bool flag);
    void OnLinkFollowed(const std::string& address, bool* cancel);
    void OnAddressFound(const std::string& text);

    Suite& suite_;
    std::unique_ptr<Webster> browserView_;
    std::unique_ptr<Webster> mediaBrowser_;
    std::unique_ptr<HostLookup> hostLookup_;

    QWidget* client_ = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLineEdit* Text1 = nullptr;
    IconButton* Picture1 = nullptr;
    IconButton* Picture2 = nullptr;
    IconButton* Picture3 = nullptr;
    IconButton* Picture4 = nullptr;
    IconButton* Picture5 = nullptr;
    IconButton* Picture6 = nullptr;
    IconButton* Picture7 = nullptr;
    IconButton* Picture8 = nullptr;
    IconButton* Picture9 = nullptr;
    IconButton* Picture11 = nullptr;
    IconButton* loadimage = nullptr;
    IconButton* noload = nullptr;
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
};

}  // namespace tess
