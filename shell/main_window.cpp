/*
 * Builds the main window's controls, connects their signals, runs start-up, places the controls
 * and decides whether the window may close. The constructor makes the controls before it wires
 * them, and Load later prepares the folders, starts the home page and reads the settings. Each
 * resize goes through LayOut, which turns the frame's pixels into twips, lets ComputeMainLayout do
 * the arithmetic and places the results. The two browsers and the host lookup are held by unique
 * pointers with raw aliases for use, while the plain controls belong to their Qt parent. Flags
 * make the home page, the saved password and the exit question happen once per run.
 */
#include "shell/main_window.h"

#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/webster.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_search_bar.h"
#include "mailstore/mime_message.h"
#include "platform/credential_store.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "shell/bookmarks_window.h"
#include "shell/icon_button.h"
#include "shell/load_status.h"
#include "shell/main_layout.h"
#include "shell/preferences_window.h"
#include "shell/xdo_window_keys.h"
#include "suite/suite.h"

#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <optional>

namespace tess {

namespace {

// MakeCaption's style sheet spells out the same colour as text, so a change here must be made
// there too.
const QColor kWindowBlue(0, 0, 192);
const char* const kStartPage = "vantiro.htm";
const char* const kChannelProgram = "showone";
const char* const kFirstChannelName = "TESSARINE CHANNEL 1";

// At LayOut's 15 twips to a pixel, an icon's 495 twips come to 33 pixels, the fixed size that
// IconButton sets for itself.
void Place(QWidget* widget, const TwipRect& r)
{
    widget->setGeometry(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                        TwipsToPixels(r.height));
}

// The parent owns the returned box. Read-only, frameless and without focus, it looks like a label
// on the window's blue, and Tab passes it by.
QLineEdit* MakeCaption(const QString& text, QWidget* parent)
{
    auto* caption = new QLineEdit(text, parent);
    caption->setReadOnly(true);
    caption->setFrame(false);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFocusPolicy(Qt::NoFocus);
    caption->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(0,0,192); color: white; }"));
    return caption;
}

}  // namespace

// The order matters: WireEvents connects controls and timers that exist only after BuildControls,
// and a connection from a null sender is not made.
MainWindow::MainWindow(Suite& suite)
    : suite_(suite)
{
    setWindowTitle(QStringLiteral("Tessarine"));
    BuildControls();
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    BuildMenus();
    WireEvents();
}

// Defined here because the header only forward-declares the classes held by unique pointers, and
// deleting them needs their full definitions.
MainWindow::~MainWindow() = default;

// The window is kept but not owned. Null is allowed: LoadSettings, ReadSavedPasswordOnce and the
// first-run prompt then leave out the steps that need it.
void MainWindow::SetPreferencesWindow(PreferencesWindow* window)
{
    preferencesWindow_ = window;
    if (preferencesWindow_ != nullptr) {
        // The overload without arguments is chosen, so the timer runs with the 500 ms that
        // BuildControls gave it.
        connect(preferencesWindow_, &PreferencesWindow::FirstSaved, firstRunPromptTimer, qOverload<>(&QTimer::start));
    }
}

// The caller keeps ownership and must keep the object alive while this window may use it. The
// default made in BuildControls stays in ownWindowKeys_.
void MainWindow::SetWindowKeys(WindowKeys* keys)
{
    windowKeys_ = keys;
}

// Siblings stack in the order they are made, later ones on top. Backdrops and frames therefore
// come before the icons and boxes that stand on them, and moving a line here can hide a control or
// take its clicks.
void MainWindow::BuildControls()
{
    client_ = new QWidget(this);
    setCentralWidget(client_);
    // A child widget does not paint its palette's window colour by itself; without this the blue
    // set below would not show.
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, kWindowBlue);
    pal.setColor(QPalette::WindowText, Qt::white);
    client_->setPalette(pal);
    // Lets eventFilter catch a double-click on the background, which switches between browser view
    // and mail view.
    client_->installEventFilter(this);

    // The browser view first: making it starts the web engine's processes, which then start up
    // while the rest of the window is built (StartHomePage loads the start page at once).
    ComponentFactory& components = suite_.components();
    // The unique pointer owns the view; the public raw pointer beside it is only a shortcut and
    // must not be deleted. The same holds for mediaBrowser and hostLookup.
    browserView_ = components.CreateBrowserView(client_);
    browserView = browserView_.get();
    // The browser's pages are only shown; what the window reads comes through mediaBrowser.
    browserView->SetKeepsDocumentText(false);
    mediaBrowser_ = components.CreateFetcher(client_);
    mediaBrowser = mediaBrowser_.get();
    mediaBrowser->Widget()->hide();
    hostLookup_ = components.CreateHostLookup();
    hostLookup = hostLookup_.get();

    // Drawn first of the controls, so that it lies behind the upper icon row.
    iconRowBackdrop = new QPushButton(client_);
    iconRowBackdrop->setFocusPolicy(Qt::NoFocus);

    // The list and its search bar get the same folder, so that both work on the same stored mail.
    const std::string mailFolder = AppendName(suite_.platform().appFolder, "mail");
    mailList = new MailList(client_);
    mailList->SetSource(&suite_.platform().settings, mailFolder);
    mailList->hide();
    mailSearch = new MailSearchBar(*mailList, mailFolder, std::string(), client_);
    mailSearch->hide();

    titleLine = new QLabel(client_);
    titleLine->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Times New Roman"), 12);
    titleFont.setBold(true);
    titleLine->setFont(titleFont);
    titleLine->setPalette(pal);

    // Made before the URL button and the address box so that it lies behind them; disabled, it
    // takes neither focus nor typing.
    addressBackdrop = new QLineEdit(client_);
    addressBackdrop->setEnabled(false);

    urlButton = new QPushButton(QStringLiteral("URL"), client_);
    return_btn = new QPushButton(QStringLiteral("Return To &Writing"), client_);
    return_btn->hide();
    FileEntryBox = new QLineEdit(client_);
    // Needed for Ctrl+X, which eventFilter keeps from the address box.
    FileEntryBox->installEventFilter(this);

    // Each icon's tooltip names its command; Tab reaches them in the order of the rows.
    openFileIcon = new IconButton(QStringLiteral(":/icons/open-folder.svg"), QStringLiteral("Open a file (Ctrl+O)"), client_);
    mailCheckIcon = new IconButton(QStringLiteral(":/icons/envelopes.svg"), QStringLiteral("Get new mail"), client_);
    composeIcon = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), QStringLiteral("Write mail"), client_);
    mailViewToggleIcon = new IconButton(QStringLiteral(":/icons/paperclip-notes.svg"),
                              QStringLiteral("Mail view / browser view"), client_);
    preferencesIcon = new IconButton(QStringLiteral(":/icons/road-sign-computer.svg"), QStringLiteral("Preferences (Ctrl+P)"),
                              client_);
    exitIcon = new IconButton(QStringLiteral(":/icons/warning-triangle.svg"), QStringLiteral("Exit (Ctrl+X)"), client_);

    // One frame for each of the five lower-row places. LayOut walks shapes_ alongside its own
    // array of five rectangles, so the two counts must change together.
    for (int i = 0; i < 5; ++i) {
        auto* shape = new QFrame(client_);
        shape->setFrameShape(QFrame::Box);
        shape->setStyleSheet(QStringLiteral("QFrame { border: 1px solid white; }"));
        shapes_.push_back(shape);
    }
    backIcon = new IconButton(QStringLiteral(":/icons/arrow-left.svg"), QStringLiteral("Back (Alt+Left)"), client_);
    stopIcon = new IconButton(QStringLiteral(":/icons/stop-sign.svg"), QStringLiteral("Stop (Esc)"), client_);
    busyIcon = new IconButton(QStringLiteral(":/icons/lightning-red.svg"), client_);
    busyIcon->setFocusPolicy(Qt::NoFocus);  // lies under the reload icon and does nothing
    reloadIcon = new IconButton(QStringLiteral(":/icons/lightning-blue.svg"), QStringLiteral("Reload (F5)"), client_);
    // This lamp and loadimage share one place in LayOut. Each tooltip tells the present state and
    // what a click changes it to.
    noload = new IconButton(QStringLiteral(":/icons/lamp-off.svg"), QStringLiteral("Images are off: turn them on (Ctrl+I)"),
                            client_);
    loadimage = new IconButton(QStringLiteral(":/icons/lamp-on.svg"), QStringLiteral("Images are on: turn them off (Ctrl+I)"),
                               client_);
    forwardIcon = new IconButton(QStringLiteral(":/icons/arrow-right.svg"), QStringLiteral("Forward (Alt+Right)"), client_);

    open_pic = new IconButton(QStringLiteral(":/icons/open-folder.svg"), QStringLiteral("Open the message"), client_);
    reply_pic = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), QStringLiteral("Reply to the message"), client_);
    forward_pic = new IconButton(QStringLiteral(":/icons/envelopes.svg"), QStringLiteral("Forward the message"), client_);
    delete_pic = new IconButton(QStringLiteral(":/icons/letter-bin.svg"), QStringLiteral("Delete the message"), client_);
    open_txt = MakeCaption(QStringLiteral("Open"), client_);
    reply_txt = MakeCaption(QStringLiteral("Reply"), client_);
    forward_txt = MakeCaption(QStringLiteral("Forward"), client_);
    delete_txt = MakeCaption(QStringLiteral("Delete"), client_);
    // The window starts in browser view, so the mail view's icons and captions begin hidden, like
    // the list and the search bar.
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->hide();
        MailViewCaption(i)->hide();
    }

    // The timers only get their intervals here: 100 ms polls the load state ten times a second.
    // None runs yet; Load starts this one, and the first save of the preferences starts the
    // first-run prompt's.
    loadStatusTimer = new QTimer(this);
    loadStatusTimer->setInterval(100);
    loadIndicatorTimer = new QTimer(this);
    loadIndicatorTimer->setInterval(1000);
    voiceChatKeysTimer = new QTimer(this);
    voiceChatKeysTimer->setInterval(3000);
    firstRunPromptTimer = new QTimer(this);
    firstRunPromptTimer->setInterval(500);

    // The default target for keystrokes, owned by the window and used until SetWindowKeys names
    // another.
    ownWindowKeys_ = std::make_unique<XdoWindowKeys>();
    windowKeys_ = ownWindowKeys_.get();
}

// Called once, from the constructor; a second call would connect the handlers again, and each
// click would then act twice.
void MainWindow::WireEvents()
{
    connect(loadStatusTimer, &QTimer::timeout, this, &MainWindow::LoadStatusTick);
    connect(loadIndicatorTimer, &QTimer::timeout, this, &MainWindow::LoadIndicatorTick);
    connect(voiceChatKeysTimer, &QTimer::timeout, this, &MainWindow::VoiceChatKeysTick);
    connect(firstRunPromptTimer, &QTimer::timeout, this, &MainWindow::FirstRunPromptTick);

    connect(openFileIcon, &IconButton::clicked, this, &MainWindow::OpenLocalFile);
    connect(mailCheckIcon, &IconButton::clicked, this, [this] { suite_.ShowMailCheck(); });
    connect(composeIcon, &IconButton::clicked, this, [this] { suite_.ShowComposer(); });
    connect(preferencesIcon, &IconButton::clicked, this, [this] { suite_.ShowPreferences(); });
    connect(loadimage, &IconButton::clicked, this, [this] { SetImageLoading(false); });
    connect(noload, &IconButton::clicked, this, [this] { SetImageLoading(true); });
    connect(return_btn, &QPushButton::clicked, this, &MainWindow::ReturnClicked);
    // The two browsers' arrivals go separate ways: the media browser's content goes to
    // ActivatePlugIn, the visible page's to OnPageLoaded.
    connect(mediaBrowser, &Webster::PageLoaded, this, &MainWindow::ActivatePlugIn);

    connect(mailViewToggleIcon, &IconButton::clicked, this, &MainWindow::ToggleMailView);
    connect(exitIcon, &IconButton::clicked, this, &MainWindow::ExitClicked);
    connect(backIcon, &IconButton::clicked, this, [this] { browserView->GoBack(); });
    connect(forwardIcon, &IconButton::clicked, this, [this] { browserView->GoForward(); });
    connect(stopIcon, &IconButton::clicked, this, &MainWindow::StopIconClicked);
    connect(reloadIcon, &IconButton::clicked, this, [this] { browserView->Reload(); });
    connect(urlButton, &QPushButton::clicked, this, &MainWindow::EnterAddress);
    // Tab walks the address box and the icons in the order they stand on the screen.
    QWidget* order[] = {FileEntryBox, urlButton, backIcon, stopIcon, reloadIcon, loadimage, noload, forwardIcon,
                        mailViewToggleIcon, composeIcon, mailCheckIcon, openFileIcon, preferencesIcon, exitIcon,
                        open_pic, reply_pic, forward_pic, delete_pic};
    // Each step links a neighbouring pair, so 18 widgets need 17 calls; the bound i + 1 keeps
    // order[i + 1] inside the array. Tab skips the hidden ones by itself.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    connect(FileEntryBox, &QLineEdit::returnPressed, this, &MainWindow::EnterAddress);

    connect(browserView, &Webster::PageLoaded, this, &MainWindow::OnPageLoaded);
    // A title that arrives after the page has loaded replaces the one shown then.
    connect(browserView, &Webster::TitleChanged, this, [this](const std::string& address) {
        // During a load the poll timer runs or the state is not Idle, and the new title is passed
        // over so that it does not overwrite the load's status text.
        if (!loadStatusTimer->isActive() && browserView->LoadStatus("") == Webster::Idle)
            titleLine->setText(QString::fromUtf8(browserView->PageTitle(address)));
    });
    connect(browserView, &Webster::LinkHover, this, &MainWindow::OnLinkHover);
    connect(browserView, &Webster::LinkFollowed, this, &MainWindow::OnLinkFollowed);
    connect(browserView, &Webster::LoadAborted, this, [this] { EndLoadShowingPage(); });
    connect(browserView, &Webster::DownloadRequested, this, &MainWindow::OnDownloadRequested);
    connect(browserView, &Webster::DownloadProgress, this, &MainWindow::OnDownloadProgress);
    connect(browserView, &Webster::DownloadFinished, this, &MainWindow::OnDownloadFinished);
    connect(hostLookup, &HostLookup::AddressFound, this, &MainWindow::OnAddressFound);
}

// The caller keeps n within 0 to 3, as it indexes the array directly. The order must match
// MailViewCaption's, so that one n gives an icon and its own caption.
QWidget* MainWindow::MailViewIcon(int n) const
{
    QWidget* icons[] = {open_pic, reply_pic, forward_pic, delete_pic};
    return icons[n];
}

QWidget* MainWindow::MailViewCaption(int n) const
{
    QWidget* captions[] = {open_txt, reply_txt, forward_txt, delete_txt};
    return captions[n];
}

void MainWindow::Load()
{
    Platform& platform = suite_.platform();

    // The browser view is raised over the list, so the list shows only when the view is hidden.
    mailList->lower();
    // Lowered after the list, the backdrop ends up beneath it at the very bottom of the stack.
    iconRowBackdrop->lower();

    apppath_txt = platform.appFolder;
    // Relative paths used from here on resolve inside the application folder.
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    MakeFolder(AppendName(apppath_txt, "mail"));
    MakeFolder(AppendName(apppath_txt, "queue"));
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    // Does nothing when the page was already started before Load; otherwise the page begins
    // loading while the settings are read.
    StartHomePage();
    // The view was made first and so lies under the controls made after it until it is raised.
    browserView->Widget()->raise();

    SettingsStore& settings = platform.settings;
    // A locked or broken store costs start-up one busy timeout, not one per setting.
    std::optional<SettingsBurst> burst(std::in_place, settings);
    // "0" is the default for a missing key, so only a store without a first channel gets one. Name
    // and command share key "1" in their two sections.
    if (settings.Read("Channels", "1", "0") == "0") {
        settings.Write("Channels", "1", kFirstChannelName);
        // A command line: an application folder with blanks is quoted so that it stays one word.
        settings.Write("Chanact", "1", QuoteCommandWord(AppendName(apppath_txt, kChannelProgram)));
    }

    // Done ahead of the timed read below, so that a password moved now is already in the keyring
    // when that read comes.
    MoveOldPassword();
    LoadSettings();

    // The start page is already loading by now, and this poll follows its progress.
    loadStatusTimer->start();
    // A start page that never arrives does not keep the saved password away for long.
    QTimer::singleShot(3000, this, &MainWindow::ReadSavedPasswordOnce);

    // The text is copied into the handler below, which runs from the event loop after Load has
    // returned and its locals are gone.
    const std::string storeError = settings.ErrorText();
    // Ends the burst here instead of at the end of the function; the optional exists to make that
    // possible.
    burst.reset();
    if (!storeError.empty()) {
        // Told once, after the window is up, so that start-up itself never waits on the user.
        QTimer::singleShot(0, this, [this, storeError] {
            suite_.platform().dialogs.Message("Your settings could not be read or saved: " + storeError +
                                              "\nTessarine runs with default settings until this is mended.");
        });
    }
}

void MainWindow::StartHomePage()
{
    // Load calls this again after an early call; without the flag the start page would be loaded
    // twice.
    if (homePageStarted_) {
        return;
    }
    homePageStarted_ = true;
    // Takes the folder from the platform, not from apppath_txt, which is still empty when this
    // runs before Load.
    const std::string startPage = FileAddress(AppendName(suite_.platform().appFolder, kStartPage));
    browserView->SetHomePage(startPage);
    browserView->SetPageAddress(startPage);
}

void MainWindow::MoveOldPassword()
{
    // Older installations kept the mail password in clear text; it moves into the keyring once.
    Platform& platform = suite_.platform();
    // The default "0" means there is nothing to move, which is also what later runs find once the
    // key is deleted.
    const std::string old = platform.settings.Read("Settings", "Text", "0");
    if (old == "0") {
        return;
    }
    if (platform.credentials.Write(old) != CredentialStore::Result::Ok) {
        // No keyring: keep it for this run rather than leave it in clear text on disk.
        suite_.MailPassword() = old;
        // Posted to the event loop so that start-up does not stop at a message box.
        QTimer::singleShot(0, this, [this] {
            suite_.platform().dialogs.Message(
                "Your saved mail password could not be moved into the desktop keyring; "
                "it is kept for this run only.");
        });
    }
    // Reached whether or not the keyring took the password: after a failure it lives only in
    // memory, and the user must enter it again next run.
    platform.settings.DeleteKey("Settings", "Text");
}

void MainWindow::LoadSettings()
{
    // Without a preferences window the sort rules and the mail list are still loaded.
    if (preferencesWindow_ != nullptr) {
        preferencesWindow_->LoadFromStore();
    }
    suite_.LoadSortRules();
    RefreshMailList();
}

void MainWindow::ReadSavedPasswordOnce()
{
    // A call that comes before the preferences window is set leaves the flag alone, so a later
    // call can still do the read.
    if (savedPasswordRead_ || preferencesWindow_ == nullptr) {
        return;
    }
    savedPasswordRead_ = true;
    preferencesWindow_->ReadSavedPassword();
}

void MainWindow::FirstRunPromptTick()
{
    // Stopped first: the message box's own event loop must not see this timer again.
    firstRunPromptTimer->stop();
    suite_.platform().dialogs.Message(
        "To Reduce New User Logon Errors, Tessarine Requires That You Confirm Your SMTP Host And User Name. "
        "You Will Only Need To Do This Once.");
    if (preferencesWindow_ != nullptr) {
        // Emptied so that the user has to type both entries again when the preferences open below.
        preferencesWindow_->smtp_txt->clear();
        preferencesWindow_->user_txt->clear();
    }
    suite_.ShowPreferences();
}

// Twips are pixels times 15. A frame of 800 x 600 pixels at the screen's top gives w = 12000, h =
// 9000 and t = 0, hence a browser view 11800 wide and 9000 - 2745 = 6255 twips high.
void MainWindow::LayOut()
{
    const QRect frame = frameGeometry();
    const MainLayout l = ComputeMainLayout(frame.width() * 15, frame.height() * 15, frame.top() * 15);

    Place(browserView->Widget(), l.browser);
    // Takes the lowest 300 twips of the browser view's area; in the example above that is 7035 to
    // 7335. The widget is hidden, so this only gives it a size.
    Place(mediaBrowser->Widget(), {l.browser.left, l.browser.top + l.browser.height - 300, l.browser.width, 300});

    Place(FileEntryBox, l.addressBox);
    Place(urlButton, l.urlButton);
    Place(addressBackdrop, l.greyBox);
    Place(forwardIcon, l.forwardIcon);
    Place(loadimage, l.imagesLamp);
    Place(noload, l.imagesLamp);
    // The reload icon and the busy icon share one rectangle; which of them is seen depends on
    // stacking and visibility, not on the layout.
    Place(reloadIcon, l.activityIcon);
    Place(busyIcon, l.activityIcon);
    Place(stopIcon, l.stopIcon);
    Place(backIcon, l.backIcon);
    Place(return_btn, {l.browser.left, l.backIcon.top, 2400, l.backIcon.height});
    // Listed in the order the frames are matched to icons: shapes_[0] surrounds the back icon,
    // shapes_[4] the forward icon.
    const TwipRect framed[] = {l.backIcon, l.stopIcon, l.activityIcon, l.imagesLamp, l.forwardIcon};
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const TwipRect& r = framed[i];
        // The frame reaches 30 twips, or 2 pixels, beyond the icon on each side: 495 + 60 = 555
        // twips, which is 37 pixels.
        Place(shapes_[i], {r.left - 30, r.top - 30, r.width + 60, r.height + 60});
    }

    Place(mailViewToggleIcon, l.mailViewIcon);
    Place(composeIcon, l.composeIcon);
    Place(mailCheckIcon, l.mailCheckIcon);
    Place(openFileIcon, l.openIcon);
    Place(preferencesIcon, l.preferencesIcon);
    Place(exitIcon, l.exitIcon);
    Place(iconRowBackdrop, l.rowBackdrop);

    Place(titleLine, l.titleLine);

    // The mail view's controls are placed even while hidden, so they already fit the window when
    // they are shown.
    Place(mailList, l.mailList);
    Place(mailSearch, l.searchBox);
    Place(open_pic, l.openPic);
    Place(open_txt, l.openCaption);
    Place(reply_pic, l.replyPic);
    Place(reply_txt, l.replyCaption);
    Place(forward_pic, l.forwardPic);
    Place(forward_txt, l.forwardCaption);
    Place(delete_pic, l.deletePic);
    Place(delete_txt, l.deleteCaption);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // The base class comes first so that QMainWindow has handled the new size before the controls
    // are placed.
    QMainWindow::resizeEvent(event);
    LayOut();
}

// Asks only when the composer holds unsent text. On No it brings the composer forward and leaves
// the flag unset, so the next attempt asks again.
bool MainWindow::MayExit()
{
    if (exitConfirmed_) {
        return true;
    }
    if (suite_.ComposerHoldsUnsentText() &&
        !suite_.platform().dialogs.YesNo("Discard the message you are writing?", "Tessarine")) {
        suite_.ShowComposer();
        return false;
    }
    // Asked once: the windows that close on the way out do not ask again.
    exitConfirmed_ = true;
    return true;
}

void MainWindow::ExitClicked()
{
    if (MayExit()) {
        // If Exit closes this window in turn, closeEvent finds exitConfirmed_ set and does not
        // repeat the question.
        suite_.Exit();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!MayExit()) {
        // An ignored close event keeps the window open, which is how No cancels a close from the
        // window frame.
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the whole program, even when other windows are still open.
    suite_.Exit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event to the focused widget before it tries shortcuts; a line edit that
    // accepts it would keep Ctrl+X as Cut.
    if (watched == FileEntryBox && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+X is Exit here, not Cut: let the window's shortcut have it.
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+X, for one, goes on to the line edit.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_X) {
            event->ignore();
            // Returning true keeps the event from the line edit, and as it stays ignored, the
            // shortcut may fire.
            return true;
        }
    }
    if (watched == client_ && event->type() == QEvent::MouseButtonDblClick) {
        ToggleMailView();
        return true;
    }
    // Events not handled above take their normal course.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tess
