/*
 * Runs the main window: it builds the controls, menus and keys, then sends a typed or clicked
 * address to the browser view, a media player, an outside program or another window of the suite.
 * ClassifyAddress names the rows that fit and ActOnRow acts on them, while the browser's signals
 * come back to set the title line, the blinking reload icon and the address box. Webster1 shows
 * pages; Webster2 fetches media content for ActivatePlugIn. The constructor only builds, so Load
 * must follow it, after SetPreferencesWindow if the stored preferences are to be read.
 */
#include "shell/form1.h"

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
#include "shell/address_rules.h"
#include "shell/form4.h"
#include "shell/form9.h"
#include "shell/icon_button.h"
#include "shell/load_status.h"
#include "shell/main_layout.h"
#include "shell/xdo_window_keys.h"
#include "suite/suite.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <optional>

namespace tess {

namespace {

const QColor kWindowBlue(0, 0, 192);

const char* const kStartPage = "vantiro.htm";
const char* const kChannelProgram = "showone";
const char* const kFirstChannelName = "TESSARINE CHANNEL 1";
const char* const kHelpPage = "qhelp.htm";
const char* const kSamplePage1 = "sample1.htm";
const char* const kSamplePage2 = "sample2.htm";
const char* const kVoiceChatProgram = "speakfre";
const char* const kVoiceChatTitle = "Speak Freely";
// The desktop's default player stands in for the system media player.
const char* const kSystemPlayer = "xdg-open";

// The last part of a path.
std::string BaseName(const std::string& path)
{
    // A path without a slash comes back whole: "/home/a/x.mid" and "x.mid" both give "x.mid".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* const TodaysNewsAddress = "https://apnews.com/";
const char* const WebSearchAddress = "https://duckduckgo.com/";
const char* const SharewareAddress = "https://sourceforge.net/directory/";

// A program box names a file, or a program (a path or a name looked up on the program path)
// followed by its own options.
bool ProgramExists(const std::string& program)
{
    // The whole text is tried as a file first, so that a path with blanks is not cut at them.
    // Otherwise "/opt/p/play -f" is split and only "/opt/p/play" is looked for, because the rest
    // are the program's options.
    if (FileExists(program)) {
        return true;
    }
    const std::vector<std::string> words = SplitCommandLine(program);
    if (words.empty()) {
        return false;
    }
    const std::string& name = words.front();
    // A name with a slash is a path and is tested where it points; a bare name such as "play" is
    // searched for in the folders of PATH.
    if (name.find('/') != std::string::npos) {
        return FileExists(name);
    }
    return !QStandardPaths::findExecutable(QString::fromUtf8(name)).isEmpty();
}

// The layout is reckoned in twips and Qt places widgets in pixels, so the four values are
// converted here and nowhere else in this window.
void Place(QWidget* widget, const TwipRect& r)
{
    widget->setGeometry(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                        TwipsToPixels(r.height));
}

// A caption is a line edit that cannot be edited, framed or focused, so it looks like a label and
// Tab passes it by. The parent widget owns it.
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

// Pairs each of the four types with its switch for ClassifyAddress. ActivatePlugIn does not use
// this: ChoosePlayer takes the types without their switches.
std::array<UserType, 4> UserTypesOf(const LiveSettings& live)
{
    std::array<UserType, 4> types;
    for (int n = 0; n < 4; ++n) {
        types[n] = {live.typeOn[n], live.types[n]};
    }
    return types;
}

}  // namespace

// BuildControls has to come first: WireEvents connects the widgets and timers by pointer, and
// those are null until then. Nothing is loaded or shown here; Load does that.
Form1::Form1(Suite& suite)
    : suite_(suite)
{
    setWindowTitle(QStringLiteral("Tessarine"));
    BuildControls();
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    BuildMenus();
    WireEvents();
}

Form1::~Form1() = default;

// The window is not deleted here. Once it reports its first save, Timer5 starts and Timer5Tick
// asks for the mail host and user name half a second later. The other methods test form4_ for
// null, so the window also runs without one.
void Form1::SetPreferencesWindow(Form4* form4)
{
    form4_ = form4;
    if (form4_ != nullptr) {
        connect(form4_, &Form4::FirstSaved, Timer5, qOverload<>(&QTimer::start));
    }
}

// Replaces the key sender made in BuildControls. Timer2Tick uses the pointer without a test, so it
// must not be null and must outlive this window's last tick.
void Form1::SetWindowKeys(WindowKeys* keys)
{
    windowKeys_ = keys;
}

void Form1::BuildControls()
{
    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, kWindowBlue);
    pal.setColor(QPalette::WindowText, Qt::white);
    client_->setPalette(pal);
    // Lets eventFilter see double clicks on the blue background, which switch between browser and
    // mail view.
    client_->installEventFilter(this);

    // The browser view first: making it starts the web engine's processes, which then start up
    // while the rest of the window is built (StartHomePage loads the start page at once).
    ComponentFactory& components = suite_.components();
    browserView_ = components.CreateBrowserView(client_);
    // browserView_, mediaBrowser_ and hostLookup_ own the objects; Webster1, Webster2 and GetAdrs1
    // are plain pointers to them and must not be deleted.
    Webster1 = browserView_.get();
    // The browser's pages are only shown; what the window reads comes through Webster2.
    Webster1->SetKeepsDocumentText(false);
    mediaBrowser_ = components.CreateFetcher(client_);
    Webster2 = mediaBrowser_.get();
    // Hidden until FetchMedia shows it as a strip at the foot of the browser view.
    Webster2->Widget()->hide();
    hostLookup_ = components.CreateHostLookup();
    GetAdrs1 = hostLookup_.get();

    // Drawn first of the controls, so that it lies behind the upper icon row.
    Command2 = new QPushButton(client_);
    Command2->setFocusPolicy(Qt::NoFocus);

    const std::string mailFolder = AppendName(suite_.platform().appFolder, "mail");
    List1 = new MailList(client_);
    List1->SetSource(&suite_.platform().settings, mailFolder);
    List1->hide();
    mailSearch = new MailSearchBar(*List1, mailFolder, std::string(), client_);
    mailSearch->hide();

    Label5 = new QLabel(client_);
    Label5->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Times New Roman"), 12);
    titleFont.setBold(true);
    Label5->setFont(titleFont);
    Label5->setPalette(pal);

    Text1 = new QLineEdit(client_);
    Text1->setEnabled(false);

    Command1 = new QPushButton(QStringLiteral("URL"), client_);
    return_btn = new QPushButton(QStringLiteral("Return To &Writing"), client_);
    return_btn->hide();
    FileEntryBox = new QLineEdit(client_);
    // Needed for Ctrl+X: eventFilter keeps the box from claiming it as Cut.
    FileEntryBox->installEventFilter(this);

    // Each icon's tooltip names its command; Tab reaches them in the order of the rows.
    Picture1 = new IconButton(QStringLiteral(":/icons/open-folder.svg"), QStringLiteral("Open a file (Ctrl+O)"), client_);
    Picture2 = new IconButton(QStringLiteral(":/icons/envelopes.svg"), QStringLiteral("Get new mail"), client_);
    Picture3 = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), QStringLiteral("Write mail"), client_);
    Picture4 = new IconButton(QStringLiteral(":/icons/paperclip-notes.svg"),
                              QStringLiteral("Mail view / browser view"), client_);
    Picture6 = new IconButton(QStringLiteral(":/icons/road-sign-computer.svg"), QStringLiteral("Preferences (Ctrl+P)"),
                              client_);
    Picture5 = new IconButton(QStringLiteral(":/icons/warning-triangle.svg"), QStringLiteral("Exit (Ctrl+X)"), client_);

    // One white frame for each of the five browser icons. LayOut pairs shapes_[i] with the i-th of
    // its own five rectangles, so a change of the count here needs the same change there.
    for (int i = 0; i < 5; ++i) {
        auto* shape = new QFrame(client_);
        shape->setFrameShape(QFrame::Box);
        shape->setStyleSheet(QStringLiteral("QFrame { border: 1px solid white; }"));
        shapes_.push_back(shape);
    }
    Picture7 = new IconButton(QStringLiteral(":/icons/arrow-left.svg"), QStringLiteral("Back (Alt+Left)"), client_);
    Picture9 = new IconButton(QStringLiteral(":/icons/stop-sign.svg"), QStringLiteral("Stop (Esc)"), client_);
    Picture11 = new IconButton(QStringLiteral(":/icons/lightning-red.svg"), client_);
    Picture11->setFocusPolicy(Qt::NoFocus);  // lies under the reload icon and does nothing
    // Made after the red icon and laid on the same spot, so it covers it. Hiding it lets the red
    // one show through, which is how Timer4Tick makes the two colours alternate during a load.
    Picture10 = new IconButton(QStringLiteral(":/icons/lightning-blue.svg"), QStringLiteral("Reload (F5)"), client_);
    noload = new IconButton(QStringLiteral(":/icons/lamp-off.svg"), QStringLiteral("Images are off: turn them on (Ctrl+I)"),
                            client_);
    // Lies on top of noload at the same place. SetImageLoading shows or hides this lamp alone, and
    // when it is hidden the "off" lamp beneath can be seen and clicked.
    loadimage = new IconButton(QStringLiteral(":/icons/lamp-on.svg"), QStringLiteral("Images are on: turn them off (Ctrl+I)"),
                               client_);
    Picture8 = new IconButton(QStringLiteral(":/icons/arrow-right.svg"), QStringLiteral("Forward (Alt+Right)"), client_);

    open_pic = new IconButton(QStringLiteral(":/icons/open-folder.svg"), QStringLiteral("Open the message"), client_);
    reply_pic = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), QStringLiteral("Reply to the message"), client_);
    forward_pic = new IconButton(QStringLiteral(":/icons/envelopes.svg"), QStringLiteral("Forward the message"), client_);
    delete_pic = new IconButton(QStringLiteral(":/icons/letter-bin.svg"), QStringLiteral("Delete the message"), client_);
    open_txt = MakeCaption(QStringLiteral("Open"), client_);
    reply_txt = MakeCaption(QStringLiteral("Reply"), client_);
    forward_txt = MakeCaption(QStringLiteral("Forward"), client_);
    delete_txt = MakeCaption(QStringLiteral("Delete"), client_);
    // The eight mail controls start hidden because the window opens on the browser view;
    // ToggleMailView shows them together with the list.
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->hide();
        MailViewCaption(i)->hide();
    }

    // All four timers are only made here and stand still until started. Timer7 polls the load
    // state ten times a second and Timer4 blinks the reload icon once a second. Timer2 waits for
    // the voice chat program and Timer5 delays the question after the first save; these two repeat
    // by nature, so their handlers stop them.
    Timer7 = new QTimer(this);
    Timer7->setInterval(100);
    Timer4 = new QTimer(this);
    Timer4->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(3000);
    Timer5 = new QTimer(this);
    Timer5->setInterval(500);

    // The default key sender, which stays owned here even when SetWindowKeys puts another in its
    // place.
    ownWindowKeys_ = std::make_unique<XdoWindowKeys>();
    windowKeys_ = ownWindowKeys_.get();
}

void Form1::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Left out, the shortcut is an empty key sequence, which means none. The window context makes
    // a key work wherever the focus is in this window, but not in the suite's other windows.
    auto add = [this](QMenu* menu, const char* caption, const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    connect(add(file, "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this, &Form1::OpenLocalFile);
    // Ctrl+L goes to the address box, as in every browser (below).
    connect(add(file, "&Load"), &QAction::triggered, this, &Form1::LoadClicked);
    connect(add(file, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this, &Form1::SavePageShown);
    file->addSeparator();
    QAction* exitAction = add(file, "&Exit", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, &Form1::ExitClicked);

    QMenu* prefs = bar->addMenu(QStringLiteral("&Preferences"));
    connect(add(prefs, "&Configure System", QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, this,
            [this] { suite_.ShowPreferences(); });
    loadImagesAction_ = add(prefs, "&Load Images", QKeySequence(Qt::CTRL | Qt::Key_I));
    loadImagesAction_->setCheckable(true);
    loadImagesAction_->setChecked(true);
    // The action has already flipped its tick when this runs: the tick is the new state.
    connect(loadImagesAction_, &QAction::triggered, this, &Form1::SetImageLoading);
    prefs->addSeparator();
    connect(add(prefs, "&Source "), &QAction::triggered, this, [this] { Webster1->ShowSource(); });
    connect(add(prefs, "&History"), &QAction::triggered, this, [this] { Webster1->ShowHistory(); });
    prefs->addSeparator();
    connect(add(prefs, "&Dismiss Page"), &QAction::triggered, this, &Form1::DismissPageShown);

    QMenu* mail = bar->addMenu(QStringLiteral("&Mail Options"));
    QAction* openOld = add(mail, "&Open Old");
    connect(openOld, &QAction::triggered, this, &Form1::ToggleMailView);
    connect(add(mail, "&Get New "), &QAction::triggered, this, [this] { suite_.GetmailBtn(); });
    connect(add(mail, "&Write "), &QAction::triggered, this, [this] { suite_.ShowComposer(); });
    mail->addSeparator();
    connect(add(mail, "&Sorting"), &QAction::triggered, this, [this] { suite_.ShowSorting(); });
    mail->addSeparator();
    connect(add(mail, "&Update Password"), &QAction::triggered, this, &Form1::UpdatePassword);

    // Menus without entries act on their title.
    connect(bar->addAction(QStringLiteral("&FTP")), &QAction::triggered, this, [this] { suite_.ShowFtp(); });
    connect(bar->addAction(QStringLiteral("&Channels")), &QAction::triggered, this,
            [this] { suite_.ShowChannels(); });

    QMenu* bookmark = bar->addMenu(QStringLiteral("&Bookmark"));
    connect(add(bookmark, "&Today's News"), &QAction::triggered, this, [this] { LoadIntoBrowser(TodaysNewsAddress); });
    connect(add(bookmark, "We&b Search"), &QAction::triggered, this, [this] { LoadIntoBrowser(WebSearchAddress); });
    connect(add(bookmark, "&Shareware"), &QAction::triggered, this, [this] { LoadIntoBrowser(SharewareAddress); });
    bookmark->addSeparator();
    connect(add(bookmark, "Bookmark", QKeySequence(Qt::CTRL | Qt::Key_B)), &QAction::triggered, this,
            &Form1::ShowBookmarks);

    QMenu* comms = bar->addMenu(QStringLiteral("&Communications"));
    connect(add(comms, "&Voice Chat"), &QAction::triggered, this, &Form1::VoiceChatClicked);
    comms->addSeparator();
    // Greyed out and without a handler, like the banking entry below.
    add(comms, "Vi&deo Conference")->setEnabled(false);
    comms->addSeparator();
    add(comms, "&Online Banking")->setEnabled(false);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* about = add(help, "&About");
    connect(about, &QAction::triggered, this, [this] { suite_.ShowAbout(); });
    connect(add(help, "&Credits"), &QAction::triggered, this, &Form1::ShowCredits);
    // The help and sample pages start no timers.
    connect(add(help, "Email &Sample1"), &QAction::triggered, this,
            [this] { Webster1->SetPageAddress("file://" + AppendName(apppath_txt, kSamplePage1)); });
    connect(add(help, "Email S&ample2"), &QAction::triggered, this,
            [this] { Webster1->SetPageAddress("file://" + AppendName(apppath_txt, kSamplePage2)); });
    help->addSeparator();
    connect(add(help, "&Help ", QKeySequence(Qt::CTRL | Qt::Key_H)), &QAction::triggered, this,
            [this] { Webster1->SetPageAddress(FileAddress(AppendName(apppath_txt, kHelpPage))); });

    // The browser's keys, as users know them from other browsers; they act as the icons do.
    auto key = [this](std::initializer_list<QKeySequence> keys, auto&& handler) {
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        // These actions stand in no menu, so the window itself has to hold them; an action that
        // belongs to no widget never gets its key.
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        keyActions_.push_back(action);
    };
    key({QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { Webster1->GoBack(); });
    key({QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { Webster1->GoForward(); });
    key({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { Webster1->Reload(); });
    key({QKeySequence(Qt::Key_Escape)}, &Form1::StopIconClicked);
    // Find, in the mail view: the search box over the list.
    key({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
        // In the browser view the search box is hidden, so the key does nothing there.
        if (MailViewShown())
            mailSearch->FocusBox();
    });
    key({QKeySequence(Qt::CTRL | Qt::Key_L)}, [this] {
        FileEntryBox->setFocus(Qt::ShortcutFocusReason);
        FileEntryBox->selectAll();
    });
}

void Form1::WireEvents()
{
    connect(Timer7, &QTimer::timeout, this, &Form1::Timer7Tick);
    connect(Timer4, &QTimer::timeout, this, &Form1::Timer4Tick);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2Tick);
    connect(Timer5, &QTimer::timeout, this, &Form1::Timer5Tick);

    connect(Picture1, &IconButton::clicked, this, &Form1::OpenLocalFile);
    connect(Picture2, &IconButton::clicked, this, [this] { suite_.ShowMailCheck(); });
    connect(Picture3, &IconButton::clicked, this, [this] { suite_.ShowComposer(); });
    connect(Picture6, &IconButton::clicked, this, [this] { suite_.ShowPreferences(); });
    connect(loadimage, &IconButton::clicked, this, [this] { SetImageLoading(false); });
    connect(noload, &IconButton::clicked, this, [this] { SetImageLoading(true); });
    connect(return_btn, &QPushButton::clicked, this, &Form1::ReturnClicked);
    // This signal ends what FetchMedia begins: when the media content has arrived, ActivatePlugIn
    // picks a player for it.
    connect(Webster2, &Webster::PageLoaded, this, &Form1::ActivatePlugIn);

    connect(Picture4, &IconButton::clicked, this, &Form1::ToggleMailView);
    connect(Picture5, &IconButton::clicked, this, &Form1::ExitClicked);
    connect(Picture7, &IconButton::clicked, this, [this] { Webster1->GoBack(); });
    connect(Picture8, &IconButton::clicked, this, [this] { Webster1->GoForward(); });
    connect(Picture9, &IconButton::clicked, this, &Form1::StopIconClicked);
    connect(Picture10, &IconButton::clicked, this, [this] { Webster1->Reload(); });
    connect(Command1, &QPushButton::clicked, this, &Form1::EnterAddress);
    // Tab walks the address box and the icons in the order they stand on the screen.
    QWidget* order[] = {FileEntryBox, Command1, Picture7, Picture9, Picture10, loadimage, noload, Picture8,
                        Picture4, Picture3, Picture2, Picture1, Picture6, Picture5,
                        open_pic, reply_pic, forward_pic, delete_pic};
    // Each call places one widget right after another, so the chain has to be built from front to
    // back: 18 widgets take 17 calls. The bound is written as i + 1 so that order[i + 1] stays
    // inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    connect(FileEntryBox, &QLineEdit::returnPressed, this, &Form1::EnterAddress);

    connect(Webster1, &Webster::PageLoaded, this, &Form1::OnPageLoaded);
    // A title that arrives after the page has loaded replaces the one shown then.
    connect(Webster1, &Webster::TitleChanged, this, [this](const std::string& address) {
        // While Timer7 runs, the title line belongs to the load state, and a title set now would
        // be overwritten at the next tick. OnPageLoaded sets the title itself when the load ends.
        if (!Timer7->isActive() && Webster1->LoadStatus("") == Webster::Idle)
            Label5->setText(QString::fromUtf8(Webster1->PageTitle(address)));
    });
    connect(Webster1, &Webster::LinkHover, this, &Form1::OnLinkHover);
    connect(Webster1, &Webster::LinkFollowed, this, &Form1::OnLinkFollowed);
    connect(Webster1, &Webster::LoadAborted, this, [this] { EndLoadShowingPage(); });
    connect(Webster1, &Webster::DownloadRequested, this, &Form1::OnDownloadRequested);
    connect(Webster1, &Webster::DownloadProgress, this, &Form1::OnDownloadProgress);
    connect(Webster1, &Webster::DownloadFinished, this, &Form1::OnDownloadFinished);
    connect(GetAdrs1, &HostLookup::AddressFound, this, &Form1::OnAddressFound);
}

// n runs from 0 to 3, and the same n gives the matching caption in MailViewCaption. Keep both
// arrays in the same order.
QWidget* Form1::MailViewIcon(int n) const
{
    QWidget* icons[] = {open_pic, reply_pic, forward_pic, delete_pic};
    return icons[n];
}

QWidget* Form1::MailViewCaption(int n) const
{
    QWidget* captions[] = {open_txt, reply_txt, forward_txt, delete_txt};
    return captions[n];
}

// Compares captions letter for letter, with the "&" and any blank at the end: "&Bookmark" finds
// the menu title and "Bookmark" the entry inside it. Titles are tested before the entries beneath
// them, one level deep, and the first match wins. A caption that is not there gives null.
QAction* Form1::MenuAction(const QString& caption) const
{
    for (QAction* top : menuBar()->actions()) {
        if (top->text() == caption) {
            return top;
        }
        // FTP and Channels are plain actions on the bar, so their menu is null.
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                if (action->text() == caption) {
                    return action;
                }
            }
        }
    }
    return nullptr;
}

// Brings the built window to life. The start page is asked for before the settings are read, so
// that it loads in the meantime; the saved password and the mail list follow when it has arrived.
// The application folder has to be set first, since the paths below and in later handlers are
// built from apppath_txt.
void Form1::Load()
{
    Platform& platform = suite_.platform();

    // The browser view is raised over the list, so the list shows only when the view is hidden.
    List1->lower();
    Command2->lower();

    apppath_txt = platform.appFolder;
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    // The same folder that the mail list and its search box were given in BuildControls.
    MakeFolder(AppendName(apppath_txt, "mail"));
    MakeFolder(AppendName(apppath_txt, "queue"));
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    StartHomePage();
    Webster1->Widget()->raise();

    SettingsStore& settings = platform.settings;
    // A locked or broken store costs start-up one busy timeout, not one per setting.
    std::optional<SettingsBurst> burst(std::in_place, settings);
    // "0" is the default that stands for "never set". After the first run the key holds a name, so
    // this block is skipped and later changes to channel 1 are kept.
    if (settings.Read("Channels", "1", "0") == "0") {
        settings.Write("Channels", "1", kFirstChannelName);
        // A command line: an application folder with blanks is quoted so that it stays one word.
        settings.Write("Chanact", "1", QuoteCommandWord(AppendName(apppath_txt, kChannelProgram)));
    }

    MoveOldPassword();
    LoadSettings();

    // Only the polling starts, not Timer4, so the title line reports the start page while the
    // reload icon does not blink.
    Timer7->start();
    // A start page that never arrives does not keep the saved password away for long.
    QTimer::singleShot(3000, this, &Form1::ReadSavedPasswordOnce);

    const std::string storeError = settings.ErrorText();
    // Held in an optional so that it can be ended here by hand. The first channel, MoveOldPassword
    // and LoadSettings all run inside the burst.
    burst.reset();
    if (!storeError.empty()) {
        // Told once, after the window is up, so that start-up itself never waits on the user.
        QTimer::singleShot(0, this, [this, storeError] {
            suite_.platform().dialogs.Message("Your settings could not be read or saved: " + storeError +
                                              "\nTessarine runs with default settings until this is mended.");
        });
    }
}

// May be called ahead of Load to gain time; the flag turns the second call into nothing. It takes
// the folder from the platform because apppath_txt is still empty before Load.
void Form1::StartHomePage()
{
    if (homePageStarted_) {
        return;
    }
    homePageStarted_ = true;
    const std::string startPage = FileAddress(AppendName(suite_.platform().appFolder, kStartPage));
    Webster1->SetHomePage(startPage);
    Webster1->SetPageAddress(startPage);
}

void Form1::MoveOldPassword()
{
    // Older installations kept the mail password in clear text; it moves into the keyring once.
    Platform& platform = suite_.platform();
    // "0" means that no password was stored under the old key, which is the usual case.
    const std::string old = platform.settings.Read("Settings", "Text", "0");
    if (old == "0") {
        return;
    }
    if (platform.credentials.Write(old) != CredentialStore::Result::Ok) {
        // No keyring: keep it for this run rather than leave it in clear text on disk.
        suite_.MailPassword() = old;
        // Queued for the event loop, so that the box does not hold up the rest of Load.
        QTimer::singleShot(0, this, [this] {
            suite_.platform().dialogs.Message(
                "Your saved mail password could not be moved into the desktop keyring; "
                "it is kept for this run only.");
        });
    }
    // Reached whether or not the keyring took the password. Once the key is gone, the next run
    // reads "0" and returns at once.
    platform.settings.DeleteKey("Settings", "Text");
}

void Form1::LoadSettings()
{
    // The preferences window loads the stored settings, so without one this step is skipped and
    // the sort rules and mail list still follow.
    if (form4_ != nullptr) {
        form4_->LoadFromStore();
    }
    suite_.LoadSortRules();
    RefreshMailList();
}

void Form1::RefreshMailList()
{
    // Only what the index gained since the last look is read; rows are decoded when first shown.
    // At start-up the list is read once the start page is up (or when it is first wanted).
    List1->Refresh();
}

void Form1::OldmailBtn()
{
    ToggleMailView();
}

// The hidden state of the browser view is the only record of which view is on; no flag has to be
// kept in step. isHidden is asked rather than isVisible, because isVisible is also false while the
// main window itself is not yet shown.
void Form1::ToggleMailView()
{
    QWidget* view = Webster1->Widget();
    view->setVisible(view->isHidden());
    // Read after the flip: a view that was showing is hidden now, so mailView is true and the
    // list, search box, icons and captions appear.
    const bool mailView = view->isHidden();
    List1->setVisible(mailView);
    mailSearch->setVisible(mailView);
    // The search index is brought up to date once the mail view is first wanted, not at start-up.
    if (mailView)
        mailSearch->Start();
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->setVisible(mailView);
        MailViewCaption(i)->setVisible(mailView);
    }
}

bool Form1::MailViewShown() const
{
    return Webster1->Widget()->isHidden();
}

// The way to load a page with the full display of progress. Handlers that call SetPageAddress on
// their own, such as the help entries, get the page without the blinking icon.
void Form1::LoadIntoBrowser(const std::string& address)
{
    Webster1->SetPageAddress(address);
    StartLoadTimers();
}

void Form1::StartLoadTimers()
{
    Timer4->start();
    Timer7->start();
}

// The timer may stop while the blue icon is in its hidden half, so it is shown again. Timer7 is
// left alone here, since Timer7Tick goes on polling after a server error.
void Form1::StopLoadIndicator()
{
    Timer4->stop();
    Picture10->show();
}

// A state without a title leaves the line as it is. A failed load ends both the blinking and the
// polling, so the failure stays readable. A server error ends only the blinking; polling goes on
// until OnPageLoaded or another handler stops it.
void Form1::Timer7Tick()
{
    const int state = Webster1->LoadStatus("");
    const char* title = LoadStatusTitle(state);
    if (title != nullptr) {
        Label5->setText(QString::fromUtf8(title));
    }
    if (state == Webster::LoadFailed || state == Webster::ServerError) {
        StopLoadIndicator();
    }
    if (state == Webster::LoadFailed) {
        Timer7->stop();
    }
}

void Form1::Timer4Tick()
{
    Picture10->setVisible(Picture10->isHidden());
}

void Form1::StopIconClicked()
{
    // FetchMedia sets a special cursor, which would otherwise stay until the content arrives.
    unsetCursor();
    Webster1->StopLoading();
    StopLoadIndicator();
}

// Two callers race for this: the first page load and the three-second timer of Load. The flag is
// set before the read, so a second call that comes in while the keyring is being asked returns at
// once. Without a preferences window the flag stays false and a later page load tries again.
void Form1::ReadSavedPasswordOnce()
{
    if (savedPasswordRead_ || form4_ == nullptr) {
        return;
    }
    savedPasswordRead_ = true;
    form4_->ReadSavedPassword();
}

// The normal end of a load. Timer7 has to stop here, or its next tick could put a load state over
// the page title. The first arrival also sets off the two slow start-up jobs, each queued so that
// this handler returns first.
void Form1::OnPageLoaded(const std::string& address)
{
    // After the first page has painted: the keyring may take its time, and the mail list of a
    // long index is read.
    if (!savedPasswordRead_) {
        QTimer::singleShot(0, this, &Form1::ReadSavedPasswordOnce);
    }
    if (!List1->Loaded()) {
        QTimer::singleShot(0, List1, &MailList::Load);
    }
    StopLoadIndicator();
    Timer7->stop();
    // The address box names the page shown, however it came (a link, a step back, a preview),
    // unless the user is typing there.
    if (!FileEntryBox->hasFocus() && !address.empty())
        FileEntryBox->setText(QString::fromUtf8(address));
    Label5->setText(QString::fromUtf8(Webster1->PageTitle(address)));
    // The suite is told of every page, and it is left to the suite to know which ones belong to a
    // channel.
    suite_.ChannelPageLoaded(address);
}

void Form1::OnLinkHover(const std::string& address, bool flag)
{
    if (flag) {
        linkShown_ = true;
        Label5->setText(QStringLiteral("URL: ") + QString::fromUtf8(address));
    } else if (linkShown_) {
        // Only a link's address gives way to the title: the engine also reports "no link" as a
        // page loads, and the state of the load must stay in the title line then.
        linkShown_ = false;
        Label5->setText(QString::fromUtf8(Webster1->PageTitle(Webster1->PageAddress())));
    }
}

// Runs before the view follows a link and decides whether it may. *cancel has to come in as false:
// it is only ever set to true here, and it is tested after the loop. If a row other than Browser
// matches, the view stays put; otherwise the view loads the link itself and Timer4 starts the
// blinking.
void Form1::OnLinkFollowed(const std::string& address, bool* cancel)
{
    QDir::setCurrent(QString::fromUtf8(apppath_txt));
    Timer7->start();
    const LiveSettings live = suite_.Settings();
    for (const AddressMatch& match : ClassifyAddress(address, true, UserTypesOf(live))) {
        if (match.row == AddressRow::Browser) {
            continue;  // the browser follows the link itself
        }
        *cancel = true;
        // ActOnRow gives false only when a telnet address finds no client set up. The user has
        // been told by then, and the rows after it are not tried.
        if (!ActOnRow(match, address, live, true)) {
            break;
        }
    }
    if (*cancel) {
        // Handed to the suite or refused: the view stays where it is and nothing loads there.
        EndLoadShowingPage();
        return;
    }
    Timer4->start();
}

// For loads that end without a new page, such as an aborted one or a link handed to the suite.
// PageLoaded will not come to tidy up, so both timers stop here and the title of the page still
// shown returns.
void Form1::EndLoadShowingPage()
{
    StopLoadIndicator();
    Timer7->stop();
    Label5->setText(QString::fromUtf8(Webster1->PageTitle("")));
}

// The answer goes back through saveAs, and an empty path means that the user cancelled. With a
// folder "/home/a/Downloads" and the name "x.zip", the dialog opens on "/home/a/Downloads/x.zip".
void Form1::OnDownloadRequested(const std::string&, const std::string& suggestedName, std::string* saveAs)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt can name a download folder that does not exist, so it is checked and the home folder
    // takes its place.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QString::fromUtf8(HomeFolder());
    }
    const std::string name = suggestedName.empty() ? std::string("download") : suggestedName;
    *saveAs = suite_.platform().dialogs.SaveFile("Save As", AppendName(folder.toUtf8().toStdString(), name));
    Label5->setText(saveAs->empty() ? QStringLiteral("Download cancelled")
                                    : QStringLiteral("Downloading ") + QString::fromUtf8(BaseName(*saveAs)));
}

void Form1::OnDownloadProgress(const std::string& file, long long received, long long total)
{
    // Short enough for the title line; how to cancel is in its tooltip.
    const QString name = QString::fromUtf8(BaseName(file));
    // A total of zero or less means the size is not known; testing it first also keeps the
    // division from dividing by zero. Percentages round down, so 2 of 3 bytes show 66%. Kilobytes
    // round up, so 1 byte shows 1 KB and 1025 bytes show 2 KB.
    if (total > 0) {
        Label5->setText(QStringLiteral("Downloading %1: %2%").arg(name).arg(received * 100 / total));
    } else {
        Label5->setText(QStringLiteral("Downloading %1: %2 KB").arg(name).arg((received + 1023) / 1024));
    }
    Label5->setToolTip(QStringLiteral("Esc cancels the download"));
}

// Three outcomes: done, cancelled and failed. A cancel is told apart by its empty error text and
// gets no message box, since the user asked for it. The tooltip goes in each case, because Esc has
// nothing left to cancel.
void Form1::OnDownloadFinished(const std::string& file, bool ok, const std::string& error)
{
    Label5->setToolTip(QString());
    const std::string name = BaseName(file);
    if (ok) {
        Label5->setText(QString::fromUtf8("Downloaded " + name));
        suite_.platform().dialogs.Message("The download is complete: " + file);
    } else if (error.empty()) {
        Label5->setText(QString::fromUtf8("Download of " + name + " cancelled"));
    } else {
        Label5->setText(QString::fromUtf8("Download of " + name + " failed"));
        suite_.platform().dialogs.Message("The download of " + name + " failed: " + error);
    }
}

void Form1::OnAddressFound(const std::string& text)
{
    // Empty text is how a lookup without a result arrives.
    suite_.platform().dialogs.Message(text.empty() ? "Not Connected" : text);
}

void Form1::EnterAddress()
{
    const std::string address = FileEntryBox->text().toUtf8().toStdString();
    if (!address.empty()) {
        DispatchAddress(address);
    }
}

void Form1::DispatchAddress(const std::string& address)
{
    // OpenLocalFile makes the home folder current, so the application folder is set again before
    // relative names are resolved.
    QDir::setCurrent(QString::fromUtf8(apppath_txt));
    const LiveSettings live = suite_.Settings();
    const std::vector<AddressMatch> matches = ClassifyAddress(address, false, UserTypesOf(live));
    // front() needs no test: ClassifyAddress gives Browser when nothing else fits, so the list is
    // not empty. Typed addresses act on one row, so the result, which only tells a link whether to
    // go on, is not used.
    ActOnRow(matches.front(), address, live, false);
}

// Does the work for one row and says whether a link may go on to its next one. Only the Telnet row
// can answer false. The link flag matters to the Browser row alone.
bool Form1::ActOnRow(const AddressMatch& match, const std::string& address, const LiveSettings& live, bool link)
{
    switch (match.row) {
    case AddressRow::Ftp: {
        const FtpTarget target = FtpTargetOf(address);
        // The FTP window reads the scheme (and a user and password) from what it is handed.
        suite_.OpenFtpAddress((target.sftp ? "sftp://" : "") + target.host, target.path);
        break;
    }
    case AddressRow::Gopher:
        StartClient(live.gopher, "Please configure a GOPHER client under General Preferences");
        break;
    case AddressRow::News:
        StartClient(live.news, "Please configure a Newsgroup client under General Preferences");
        break;
    case AddressRow::Telnet:
        if (!StartClient(live.telnet, "Please configure a telnet client under General Preferences")) {
            return false;
        }
        break;
    case AddressRow::Mailto: {
        // The address fills To; its subject, body and copies replace only what it gives, so a
        // subject and body already written stay otherwise.
        const MailtoFields mailto = ParseMailto(address);
        // FillComposer sets all three fields at once, so the present ones are read first and
        // passed back where the link is silent. With "mailto:X?subject=Hi" the To becomes X and
        // the subject "Hi", while a body already typed stays. The To read here is not used.
        std::string to;
        std::string subject;
        std::string body;
        suite_.ReadComposer(to, subject, body);
        suite_.FillComposer(mailto.to, mailto.subject.empty() ? subject : mailto.subject,
                            mailto.body.empty() ? body : mailto.body);
        if (!mailto.cc.empty()) {
            suite_.SetComposerCc(mailto.cc);
        }
        suite_.ShowComposer();
        break;
    }
    // These rows share one fetch. Which player gets the content is decided afresh in
    // ActivatePlugIn, from the address that arrives.
    case AddressRow::Media:
    case AddressRow::UserType:
    case AddressRow::RealAudio:
    case AddressRow::Vdo:
        FetchMedia(address);
        break;
    case AddressRow::Store:
        suite_.OpenStore(address);
        break;
    case AddressRow::Channel:
        suite_.TuneChannel(ChannelNumberOf(address));
        break;
    case AddressRow::Telephone:
        // Text2 carries the host across the wait: Telephone starts the program, and Timer2Tick
        // pastes the host and then clears it.
        Text2 = TelephoneHostOf(address);
        Telephone();
        break;
    case AddressRow::Browser:
        // A link is followed by the view itself; loading it here too would fetch it twice.
        if (!link) {
            LoadIntoBrowser(address);
        }
        break;
    }
    return true;
}

// False means only that no program is set up. If a program is set up but does not start, Launch
// tells the user and the answer is still true, so a link goes on to its next row.
bool Form1::StartClient(const std::string& program, const char* noneMessage)
{
    if (program.empty()) {
        suite_.platform().dialogs.Message(noneMessage);
        return false;
    }
    // The address is not handed to the client.
    Launch(program, {});
    return true;
}

// Gives the program's own options first and ours after them: "play -q" with the argument "/a/b
// c.mid" starts "play" with the two arguments "-q" and "/a/b c.mid". An empty program box yields
// no words, so nothing is started and the message below appears.
bool Form1::Launch(const std::string& program, std::vector<std::string> arguments)
{
    // A program box may hold a path with blanks, or a program followed by its own options; the
    // words are split without a shell and every argument we add stays one argument.
    std::vector<std::string> words;
    if (FileExists(program)) {
        words.push_back(program);
    } else {
        words = SplitCommandLine(program);
    }
    bool started = false;
    if (!words.empty()) {
        // Copied, not referred to, because the erase on the next line moves the words.
        const std::string name = words.front();
        words.erase(words.begin());
        words.insert(words.end(), arguments.begin(), arguments.end());
        started = suite_.platform().launcher.Start(name, words);
    }
    if (!started) {
        suite_.platform().dialogs.Message("The program \"" + program + "\" could not be started.");
    }
    return started;
}

// Starts the fetch and returns; PageLoaded from Webster2 then calls ActivatePlugIn.
void Form1::FetchMedia(const std::string& address)
{
    setCursor(Qt::SizeAllCursor);
    QWidget* strip = Webster2->Widget();
    strip->raise();
    strip->show();
    Webster2->SetPageAddress(address);
    // A "1" left from an earlier player start would make ActivatePlugIn take this content for an
    // echo and skip it.
    Text3.clear();
}

// Hands fetched media to a player in four steps: copy the content, dismiss it from Webster2,
// choose a rule by address, then start the program with a work file or, for Real Audio, with the
// stream address. Each early return leaves Text3 empty, so the next arrival is handled as usual.
void Form1::ActivatePlugIn(const std::string& address)
{
    unsetCursor();
    StopLoadIndicator();
    if (Text3 == "1") {
        // The arrival that follows a start is the player's own echo: skip it once.
        Text3.clear();
        return;
    }
    Platform& platform = suite_.platform();
    Dialogs& dialogs = platform.dialogs;
    dialogs.Message("Activating Plug-In");

    // The content is copied out before DismissPage drops the document; the rules below work from
    // the copy alone.
    const long size = Webster2->DocumentSize(address);
    const std::string content = Webster2->DocumentText(address, 0, size);
    Webster2->DismissPage(Webster2->PageAddress());
    Webster2->Widget()->hide();

    const LiveSettings live = suite_.Settings();
    std::array<std::string, 4> types;
    for (int n = 0; n < 4; ++n) {
        types[n] = live.types[n];
    }
    // The switches of the user types are not passed, so a type that is turned off can still choose
    // its program here.
    const PlayerChoice choice = ChoosePlayer(address, types);
    // For Real Audio and for no rule the file name is empty, and those two cases do not use this
    // path.
    const std::string file = AppendName(apppath_txt, choice.fileName);
    std::string program;
    switch (choice.rule) {
    case PlayerRule::None:
        return;
    case PlayerRule::RealAudio: {
        program = platform.settings.Read("Settings", "RealAudio", "0");
        // "0" is the default for a player that was never set.
        if (program == "0") {
            dialogs.Message("Please Configure Real Audio Settings Under Preferences");
            return;
        }
        // The pointer file's content goes whole, as one argument, and only when it is a stream
        // address: anything else could reach the player as an option.
        const std::string stream = RealAudioStream(content);
        if (stream.empty()) {
            dialogs.Message("The Real Audio file does not hold a stream address.");
            return;
        }
        if (Launch(program, {stream})) {
            Text3 = "1";
        }
        return;
    }
    case PlayerRule::Vdo:
        program = platform.settings.Read("Settings", "VDO", "0");
        if (program == "0") {
            dialogs.Message("Please Configure VDO Settings Under Preferences");
            return;
        }
        if (!ProgramExists(program)) {
            dialogs.Message("Could Not Locate Your VDO Player. Please Check Your Configuration");
            return;
        }
        // Written only after the player has been found, so a wrong setting leaves no new file
        // behind. It has to be on disk before Launch, which hands the player its path.
        WriteFileAtomic(file, content + "\r\n");
        break;
    case PlayerRule::UserType:
        WriteFileAtomic(file, content + "\r\n");
        // Type numbers run from 1 to 4 and the array from 0 to 3, so type 2 reads opens[1].
        program = live.opens[choice.type - 1];
        if (program.empty()) {
            dialogs.Message("File To Open Is Not Specified In Preferences");
            return;
        }
        if (!ProgramExists(program)) {
            dialogs.Message("File To Open Not Found");
            return;
        }
        break;
    case PlayerRule::System:
        WriteFileAtomic(file, content + "\r\n");
        program = kSystemPlayer;
        break;
    }
    // The flag is set only after a successful start. If the program did not start, no echo is
    // expected and the next arrival must not be skipped.
    if (Launch(program, {file})) {
        Text3 = "1";
    }
}

// The first half of a call. The program needs time to open its window, so Timer2 is started and
// Timer2Tick does the rest; the wait cursor shows until then. If the program is missing or fails
// to start, the timer stays off and no keys are sent.
void Form1::Telephone()
{
    const std::string program = AppendName(apppath_txt, kVoiceChatProgram);
    if (!FileExists(program)) {
        suite_.platform().dialogs.Message("SPEAKFRE.EXE Not Found");
        return;
    }
    if (!Launch(program, {})) {
        return;
    }
    Timer2->start();
    setCursor(Qt::WaitCursor);
}

void Form1::VoiceChatClicked()
{
    // From the menu the program gets less time before its keys, and an empty host.
    Timer2->setInterval(500);
    Telephone();
}

// The second half of a call, run once for each start. It looks for the window by its title, brings
// it to the front, sends Ctrl+N and pastes the host kept in Text2.
void Form1::Timer2Tick()
{
    unsetCursor();
    const WindowKeys::Handle window = windowKeys_->FindWindow(kVoiceChatTitle);
    Timer2->stop();
    // No such window: nothing is sent, so no other program gets these keys.
    if (window != 0) {
        windowKeys_->Activate(window);
        windowKeys_->SendKeys(window, "ctrl+n");
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // The host has to be on the clipboard before Ctrl+V is sent. Whatever the user had copied
        // is replaced, but only when the window was found.
        clipboard->setText(QString::fromUtf8(Text2));
        windowKeys_->SendKeys(window, "ctrl+v");
    }
    Text2.clear();
    Timer2->setInterval(3000);
}

void Form1::Timer5Tick()
{
    // Stopped first: the message box's own event loop must not see this timer again.
    Timer5->stop();
    suite_.platform().dialogs.Message(
        "To Reduce New User Logon Errors, Tessarine Requires That You Confirm Your SMTP Host And User Name. "
        "You Will Only Need To Do This Once.");
    // Both boxes are emptied, so the user has to type the host and name again in the window that
    // opens next.
    if (form4_ != nullptr) {
        form4_->smtp_txt->clear();
        form4_->user_txt->clear();
    }
    suite_.ShowPreferences();
}

void Form1::ShowReturnButton()
{
    return_btn->show();
    // LayOut places the button in the icon row, so it is raised to lie above the icons there.
    return_btn->raise();
}

void Form1::ReturnClicked()
{
    // Dropped, so that the next preview shows the new file and not this page.
    Webster1->DismissPage(Webster1->PageAddress());
    return_btn->hide();
    suite_.ShowComposer();
}

void Form1::LoadClicked()
{
    const std::string address = suite_.platform().dialogs.Input("Enter URL To Load", "Load URL");
    // An empty answer loads nothing. Any other goes through the same rows as the address box, so a
    // mailto or FTP address works here too.
    if (!address.empty()) {
        DispatchAddress(address);
    }
}

void Form1::OpenLocalFile()
{
    const std::string home = HomeFolder();
    QDir::setCurrent(QString::fromUtf8(home));
    const std::string chosen =
        suite_.platform().dialogs.OpenFile("Open", dlog1FileName_.empty() ? home : dlog1FileName_);
    // Cancel leaves the dialog's name from its last use, as the dialog keeps it.
    if (!chosen.empty()) {
        dlog1FileName_ = chosen;
    }
    // Still empty only if no name is remembered. After "a.htm" was opened once, Cancel loads
    // "a.htm" again.
    if (dlog1FileName_.empty()) {
        return;
    }
    Webster1->SetPageAddress(FileAddress(dlog1FileName_));
}

void Form1::SavePageShown()
{
    // Open shares this name. It is dropped even if the save is then cancelled, so the next Open
    // starts in the home folder and a Cancel there loads nothing.
    dlog1FileName_.clear();
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string chosen = dialogs.SaveFile("Save", HomeFolder());
    if (chosen.empty()) {
        return;
    }
    if (Webster1->SavePage(chosen)) {
        dialogs.Message("Site Saved To Disk");
    } else {
        dialogs.Message("The page could not be saved to " + chosen + ".");
    }
    dlog1FileName_.clear();
}

void Form1::DismissPageShown()
{
    Webster1->DismissPage(Webster1->PageAddress());
    // Dismissing the last page leaves the view without an address; the start page set in
    // StartHomePage then fills it.
    if (Webster1->PageAddress() == kNoPageAddress) {
        Webster1->SetPageAddress(Webster1->HomePage());
    }
    Webster1->Widget()->update();
}

// Keeps the menu tick, the view and the lamp in step, whichever of them the user clicked.
void Form1::SetImageLoading(bool on)
{
    // setChecked does not send triggered, so this call does not come back here through the menu
    // action.
    loadImagesAction_->setChecked(on);
    Webster1->SetLoadImages(on);
    loadimage->setVisible(on);
}

void Form1::ShowBookmarks()
{
    // Made and read from disk on first use only, so changes that were not saved survive closing
    // and reopening the window. form9_ is destroyed before the base class deletes its children, so
    // the Qt parent does not delete it a second time.
    if (!form9_) {
        form9_ = std::make_unique<Form9>(suite_, apppath_txt, this);
        form9_->LoadFile();
    }
    form9_->Text1->setText(QString::fromUtf8(Webster1->PageAddress()));
    form9_->show();
    form9_->raise();
}

void Form1::ShowCredits()
{
    suite_.platform().dialogs.Message(
        "The following free programs come with this version of Tessarine:\r\n"
        "1) HTML Colour Picker version 3.0 - the Tessarine team, colours@tessarine.example\r\n"
        "2) Speak Freely - its author can be reached through the address in the program's About box\r\n"
        "You may contact these vendors for new versions or commercial versions of their products");
}

void Form1::UpdatePassword()
{
    // Held in the suite's memory; nothing here writes it to the keyring.
    suite_.MailPassword() = suite_.platform().dialogs.MaskedInput("Please Enter Password", "Password");
}

// Turns the window size into the place of each control. The layout counts 15 twips to the pixel,
// so a frame 800 pixels wide goes in as 12000. The frame's own size is used, with title bar and
// borders, so ComputeMainLayout has to allow for them.
void Form1::LayOut()
{
    const QRect frame = frameGeometry();
    const MainLayout l = ComputeMainLayout(frame.width() * 15, frame.height() * 15, frame.top() * 15);

    Place(Webster1->Widget(), l.browser);
    // The media strip covers the lowest 300 twips, or 20 pixels at that rate, of the browser view.
    Place(Webster2->Widget(), {l.browser.left, l.browser.top + l.browser.height - 300, l.browser.width, 300});

    Place(FileEntryBox, l.addressBox);
    Place(Command1, l.urlButton);
    Place(Text1, l.greyBox);
    Place(Picture8, l.forwardIcon);
    Place(loadimage, l.imagesLamp);
    Place(noload, l.imagesLamp);
    Place(Picture10, l.activityIcon);
    Place(Picture11, l.activityIcon);
    Place(Picture9, l.stopIcon);
    Place(Picture7, l.backIcon);
    Place(return_btn, {l.browser.left, l.backIcon.top, 2400, l.backIcon.height});
    // In the order in which the frames are matched to the icons. Each frame stands 30 twips
    // outside its icon on every side, hence the 60 more in width and height: an icon at left 300
    // and 480 wide gets a frame at 270 that is 540 wide.
    const TwipRect framed[] = {l.backIcon, l.stopIcon, l.activityIcon, l.imagesLamp, l.forwardIcon};
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const TwipRect& r = framed[i];
        Place(shapes_[i], {r.left - 30, r.top - 30, r.width + 60, r.height + 60});
    }

    Place(Picture4, l.mailViewIcon);
    Place(Picture3, l.composeIcon);
    Place(Picture2, l.mailCheckIcon);
    Place(Picture1, l.openIcon);
    Place(Picture6, l.preferencesIcon);
    Place(Picture5, l.exitIcon);
    Place(Command2, l.rowBackdrop);

    Place(Label5, l.titleLine);

    Place(List1, l.mailList);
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

void Form1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Each change of size places all controls anew; no layout manager does it for them.
    LayOut();
}

// The Exit command and the window's close button both ask here. Only an unsent message raises the
// question, and a "no" brings that message back to the front. Once the answer is true, it stays
// true for the rest of the run.
bool Form1::MayExit()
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

void Form1::ExitClicked()
{
    if (MayExit()) {
        suite_.Exit();
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!MayExit()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
    suite_.Exit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileEntryBox && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+X is Exit here, not Cut: let the window's shortcut have it.
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt first offers a shortcut key to the focused box, and a line edit would claim Ctrl+X
        // for Cut. Ignoring the event and returning true keeps it from the box, so the key goes on
        // to the Exit action. The modifiers must be Ctrl alone, so Ctrl+Shift+X passes through
        // untouched.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_X) {
            event->ignore();
            return true;
        }
    }
    if (watched == client_ && event->type() == QEvent::MouseButtonDblClick) {
        ToggleMailView();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tess
