#include "shell/form1.h"

#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/webster.h"
#include "platform/credential_store.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "shell/icon_button.h"
#include "shell/load_status.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace tess {

namespace {

const QColor kWindowBlue(0, 0, 192);

const char* const kStartPage = "vantiro.htm";
const char* const kChannelProgram = "showone";
const char* const kFirstChannelName = "TESSARINE CHANNEL 1";

void Place(QWidget* widget, const TwipRect& r)
{
    widget->setGeometry(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                        TwipsToPixels(r.height));
}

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

Form1::Form1(Suite& suite)
    : suite_(suite)
{
    setWindowTitle(QStringLiteral("Tessarine"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    BuildControls();
    BuildMenus();
    WireEvents();
}

Form1::~Form1() = default;

void Form1::BuildControls()
{
    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, kWindowBlue);
    pal.setColor(QPalette::WindowText, Qt::white);
    client_->setPalette(pal);
    client_->installEventFilter(this);

    // Drawn first, so that it lies behind the upper icon row.
    Command2 = new QPushButton(client_);
    Command2->setFocusPolicy(Qt::NoFocus);

    List1 = new QListWidget(client_);
    List1->hide();

    Label5 = new QLabel(client_);
    Label5->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Times New Roman"), 12);
    titleFont.setBold(true);
    Label5->setFont(titleFont);
    Label5->setPalette(pal);

    Text1 = new QLineEdit(client_);
    Text1->setEnabled(false);

    Command1 = new QPushButton(QStringLiteral("URL"), client_);
    FileEntryBox = new QLineEdit(client_);
    FileEntryBox->installEventFilter(this);

    Picture1 = new IconButton(QStringLiteral(":/icons/open-folder.svg"), client_);
    Picture2 = new IconButton(QStringLiteral(":/icons/envelopes.svg"), client_);
    Picture3 = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), client_);
    Picture4 = new IconButton(QStringLiteral(":/icons/paperclip-notes.svg"), client_);
    Picture6 = new IconButton(QStringLiteral(":/icons/road-sign-computer.svg"), client_);
    Picture5 = new IconButton(QStringLiteral(":/icons/warning-triangle.svg"), client_);

    for (int i = 0; i < 5; ++i) {
        auto* shape = new QFrame(client_);
        shape->setFrameShape(QFrame::Box);
        shape->setStyleSheet(QStringLiteral("QFrame { border: 1px solid white; }"));
        shapes_.push_back(shape);
    }
    Picture7 = new IconButton(QStringLiteral(":/icons/arrow-left.svg"), client_);
    Picture9 = new IconButton(QStringLiteral(":/icons/stop-sign.svg"), client_);
    Picture11 = new IconButton(QStringLiteral(":/icons/lightning-red.svg"), client_);
    Picture10 = new IconButton(QStringLiteral(":/icons/lightning-blue.svg"), client_);
    noload = new IconButton(QStringLiteral(":/icons/lamp-off.svg"), client_);
    loadimage = new IconButton(QStringLiteral(":/icons/lamp-on.svg"), client_);
    Picture8 = new IconButton(QStringLiteral(":/icons/arrow-right.svg"), client_);

    open_pic = new IconButton(QStringLiteral(":/icons/open-folder.svg"), client_);
    reply_pic = new IconButton(QStringLiteral(":/icons/letter-sent.svg"), client_);
    forward_pic = new IconButton(QStringLiteral(":/icons/envelopes.svg"), client_);
    delete_pic = new IconButton(QStringLiteral(":/icons/warning-triangle.svg"), client_);
    open_txt = MakeCaption(QStringLiteral("Open"), client_);
    reply_txt = MakeCaption(QStringLiteral("Reply"), client_);
    forward_txt = MakeCaption(QStringLiteral("Forward"), client_);
    delete_txt = MakeCaption(QStringLiteral("Delete"), client_);
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->hide();
        MailViewCaption(i)->hide();
    }

    ComponentFactory& components = suite_.components();
    browserView_ = components.CreateBrowserView(client_);
    Webster1 = browserView_.get();
    mediaBrowser_ = components.CreateFetcher(client_);
    Webster2 = mediaBrowser_.get();
    Webster2->Widget()->hide();
    hostLookup_ = components.CreateHostLookup();
    GetAdrs1 = hostLookup_.get();

    Timer7 = new QTimer(this);
    Timer7->setInterval(100);
    Timer4 = new QTimer(this);
    Timer4->setInterval(1000);
}

void Form1::BuildMenus()
{
    QMenuBar* bar = menuBar();
    auto add = [this](QMenu* menu, const char* caption, const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, "&Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    add(file, "&Load", QKeySequence(Qt::CTRL | Qt::Key_L));
    add(file, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    QAction* exitAction = add(file, "&Exit", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, [this] { suite_.Exit(); });

    QMenu* prefs = bar->addMenu(QStringLiteral("&Preferences"));
    add(prefs, "&Configure System", QKeySequence(Qt::CTRL | Qt::Key_P));
    loadImagesAction_ = add(prefs, "&Load Images", QKeySequence(Qt::CTRL | Qt::Key_I));
    loadImagesAction_->setCheckable(true);
    loadImagesAction_->setChecked(true);
    prefs->addSeparator();
    add(prefs, "&Source ");
    add(prefs, "&History");
    prefs->addSeparator();
    add(prefs, "&Dismiss Page");

    QMenu* mail = bar->addMenu(QStringLiteral("&Mail Options"));
    QAction* openOld = add(mail, "&Open Old");
    connect(openOld, &QAction::triggered, this, &Form1::ToggleMailView);
    add(mail, "&Get New ");
    add(mail, "&Write ");
    mail->addSeparator();
    add(mail, "&Sorting");
    mail->addSeparator();
    add(mail, "&Update Password");

    // Menus without entries act on their title.
    bar->addAction(QStringLiteral("&FTP"));
    bar->addAction(QStringLiteral("&Channels"));

    QMenu* bookmark = bar->addMenu(QStringLiteral("&Bookmark"));
    add(bookmark, "&Today's News");
    add(bookmark, "We&b Search");
    add(bookmark, "&Shareware");
    bookmark->addSeparator();
    add(bookmark, "Bookmark", QKeySequence(Qt::CTRL | Qt::Key_B));

    QMenu* comms = bar->addMenu(QStringLiteral("&Communications"));
    add(comms, "&Voice Chat");
    comms->addSeparator();
    add(comms, "Vi&deo Conference")->setEnabled(false);
    comms->addSeparator();
    add(comms, "&Online Banking")->setEnabled(false);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* about = add(help, "&About");
    connect(about, &QAction::triggered, this, [this] { suite_.ShowAbout(); });
    add(help, "&Credits");
    add(help, "Email &Sample1");
    add(help, "Email S&ample2");
    help->addSeparator();
    add(help, "&Help ", QKeySequence(Qt::CTRL | Qt::Key_H));
}

void Form1::WireEvents()
{
    connect(Timer7, &QTimer::timeout, this, &Form1::Timer7Tick);
    connect(Timer4, &QTimer::timeout, this, &Form1::Timer4Tick);

    connect(Picture4, &IconButton::clicked, this, &Form1::ToggleMailView);
    connect(Picture5, &IconButton::clicked, this, [this] { suite_.Exit(); });
    connect(Picture7, &IconButton::clicked, this, [this] { Webster1->GoBack(); });
    connect(Picture8, &IconButton::clicked, this, [this] { Webster1->GoForward(); });
    connect(Picture9, &IconButton::clicked, this, &Form1::StopIconClicked);
    connect(Picture10, &IconButton::clicked, this, [this] { Webster1->Reload(); });
    connect(Command1, &QPushButton::clicked, this, &Form1::EnterAddress);
    connect(FileEntryBox, &QLineEdit::returnPressed, this, &Form1::EnterAddress);

    connect(Webster1, &Webster::PageLoaded, this, &Form1::OnPageLoaded);
    connect(Webster1, &Webster::LinkHover, this, &Form1::OnLinkHover);
    connect(Webster1, &Webster::LinkFollowed, this, &Form1::OnLinkFollowed);
    connect(GetAdrs1, &HostLookup::AddressFound, this, &Form1::OnAddressFound);
}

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

QAction* Form1::MenuAction(const QString& caption) const
{
    for (QAction* top : menuBar()->actions()) {
        if (top->text() == caption) {
            return top;
        }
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

void Form1::Load()
{
    Platform& platform = suite_.platform();

    // The browser view is raised over the list, so the list shows only when the view is hidden.
    List1->lower();
    Command2->lower();

    apppath_txt = platform.appFolder;
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    MakeFolder(AppendName(apppath_txt, "mail"));
    MakeFolder(AppendName(apppath_txt, "queue"));
    QDir::setCurrent(QString::fromUtf8(apppath_txt));

    const std::string startPage = FileAddress(AppendName(apppath_txt, kStartPage));
    Webster1->SetHomePage(startPage);
    Webster1->SetPageAddress(startPage);
    Webster1->Widget()->raise();

    SettingsStore& settings = platform.settings;
    if (settings.Read("Channels", "1", "0") == "0") {
        settings.Write("Channels", "1", kFirstChannelName);
        settings.Write("Chanact", "1", AppendName(apppath_txt, kChannelProgram));
    }

    MoveOldPassword();
    LoadSettings();

    Timer7->start();

    const std::string storeError = settings.ErrorText();
    if (!storeError.empty()) {
        // Told once, after the window is up, so that start-up itself never waits on the user.
        QTimer::singleShot(0, this, [this, storeError] {
            suite_.platform().dialogs.Message("Your settings could not be read or saved: " + storeError +
                                              "\nTessarine runs with default settings until this is mended.");
        });
    }
}

void Form1::MoveOldPassword()
{
    // Older installations kept the mail password in clear text; it moves into the keyring once.
    Platform& platform = suite_.platform();
    const std::string old = platform.settings.Read("Settings", "Text", "0");
    if (old == "0") {
        return;
    }
    if (platform.credentials.Write(old) != CredentialStore::Result::Ok) {
        // No keyring: keep it for this run rather than leave it in clear text on disk.
        suite_.MailPassword() = old;
        QTimer::singleShot(0, this, [this] {
            suite_.platform().dialogs.Message(
                "Your saved mail password could not be moved into the desktop keyring; "
                "it is kept for this run only.");
        });
    }
    platform.settings.DeleteKey("Settings", "Text");
}

void Form1::LoadSettings()
{
    Platform& platform = suite_.platform();

    std::string saved;
    if (platform.credentials.Read(saved) == CredentialStore::Result::Ok) {
        suite_.MailPassword() = saved;
    }
    RefreshMailList();
}

void Form1::RefreshMailList()
{
    Platform& platform = suite_.platform();
    List1->clear();
    List2.clear();
    for (const auto& [key, value] : platform.settings.ReadSection("Mail")) {
        List1->addItem(QString::fromUtf8(key));
        List2.push_back(value);
    }
}

void Form1::OldmailBtn()
{
    ToggleMailView();
}

void Form1::ToggleMailView()
{
    QWidget* view = Webster1->Widget();
    view->setVisible(view->isHidden());
    const bool mailView = view->isHidden();
    List1->setVisible(mailView);
    for (int i = 0; i < 4; ++i) {
        MailViewIcon(i)->setVisible(mailView);
        MailViewCaption(i)->setVisible(mailView);
    }
}

bool Form1::MailViewShown() const
{
    return Webster1->Widget()->isHidden();
}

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

void Form1::StopLoadIndicator()
{
    Timer4->stop();
    Picture10->show();
}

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
    unsetCursor();
    Webster1->StopLoading();
    StopLoadIndicator();
}

void Form1::OnPageLoaded(const std::string& address)
{
    StopLoadIndicator();
    Timer7->stop();
    Label5->setText(QString::fromUtf8(Webster1->PageTitle(address)));
}

void Form1::OnLinkHover(const std::string& address, bool flag)
{
    if (flag) {
        Label5->setText(QStringLiteral("URL: ") + QString::fromUtf8(address));
    } else {
        Label5->setText(QString::fromUtf8(Webster1->PageTitle(Webster1->PageAddress())));
    }
}

void Form1::OnLinkFollowed(const std::string&, bool*)
{
    // A followed link is a load like any other: the indicator blinks and the poll reports it.
    StartLoadTimers();
}

void Form1::OnAddressFound(const std::string& text)
{
    suite_.platform().dialogs.Message(text.empty() ? "Not Connected" : text);
}

void Form1::EnterAddress()
{
    const std::string address = FileEntryBox->text().toUtf8().toStdString();
    if (!address.empty()) {
        LoadIntoBrowser(address);
    }
}

void Form1::LayOut()
{
    const QRect frame = frameGeometry();
    const MainLayout l = ComputeMainLayout(frame.width() * 15, frame.height() * 15, frame.top() * 15);

    Place(Webster1->Widget(), l.browser);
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
    LayOut();
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    suite_.Exit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileEntryBox && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+X is Exit here, not Cut: let the window's shortcut have it.
        auto* key = static_cast<QKeyEvent*>(event);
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
