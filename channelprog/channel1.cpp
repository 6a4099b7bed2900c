/*
 * Builds a fixed-size window around three browser controls and drives it with timers and clicks.
 * The constructor only creates and connects things; Load then sets the ticker going and starts
 * Timer1. The intro is a chain in which each step stops its own timer and starts the next: 1, 2,
 * 3, 4, 5, 7, 8, 9, then 6 for the welcome page and 10 to begin again. Clicks on categories or
 * ticker links break the chain and send an address to the display. Timer11 blinks the reload
 * picture during loading, and Timer17 moves the ticker along independently of the intro.
 */
#include "channelprog/channel1.h"

#include "channelprog/show_logic.h"
#include "channelprog/sound_player.h"
#include "channels/channel_addresses.h"
#include "channels/channel_picture.h"
#include "components/component_factory.h"
#include "components/webster.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "shell/main_layout.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace tess {
namespace {

const QColor kLightYellow(255, 255, 192);
const QColor kSilver(192, 192, 192);
const QColor kDarkBlue(0, 0, 192);

// Texts keep their CR LF line ends; a label shows a line break for each.
QString Shown(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel* IntroText(QWidget* parent, const char* text, double points, const QColor& ink, const QColor& paper,
                  bool border, bool centred)
{
    auto* label = new QLabel(Shown(text), parent);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    // Without this a child label does not paint its own background, and the paper colour would not
    // show.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, paper);
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    if (border) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    label->setAlignment(centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The timer is left stopped and repeating. A tick meant to run once must therefore stop its own
// timer.
QTimer* MakeTimer(QObject* parent, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(interval);
    return timer;
}

// The stage in twips. The display and the stage button share this rectangle, and Timer5Tick ends
// the title's climb at its top.
constexpr int kStageLeft = 1200;
constexpr int kStageTop = 120;
constexpr int kStageWidth = 7215;
constexpr int kStageHeight = 4335;

}  // namespace

channel1::channel1(const ShowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint)
    , services_(services)
{
    setWindowTitle(QStringLiteral("Tessarine Channel 1"));
    setWindowIcon(QIcon(QStringLiteral(":/showone/channel-one.svg")));
    // The window's outer size less its title bar and borders.
    setFixedSize(TwipsToPixels(8475 - 120), TwipsToPixels(6270 - 360));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightYellow);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // The ticker first, so that the boxes that frame its strip lie above it.
    Webster2 = services_.components.CreateBrowserView(this);
    Place(Webster2->Widget(), 1920, 5400, 6015, 1335);
    // Strips over the top, left and right edges of the ticker. The right one starts at 7635, which
    // is 300 twips inside the ticker's edge at 7935, and runs 30 past it.
    for (QRect r : {QRect(1920 - 15, 5400 - 15, 6015 + 30, 60), QRect(1920 - 15, 5400, 60, 1335),
                    QRect(1920 + 6015 - 300, 5400, 330, 1335)}) {
        auto* cover = new QLabel(this);
        cover->setAutoFillBackground(true);
        Place(cover, r.x(), r.y(), r.width(), r.height());
    }

    Webster1 = services_.components.CreateBrowserView(this);
    Place(Webster1->Widget(), kStageLeft, kStageTop, kStageWidth, kStageHeight);
    // Hidden while the intro runs; Timer6Tick, CategoryClick, TvNewsClick's siblings and the
    // ticker's links decide when the stage gives way to it.
    Webster1->Widget()->hide();

    Webster3 = services_.components.CreateFetcher(this);
    // Far outside the window, so it stays out of sight even after TvNewsClick shows it.
    Webster3->Widget()->setGeometry(-4000, -4000, 100, 20);
    Webster3->Widget()->hide();

    // Made after the display and before the texts: later siblings lie higher, so the button covers
    // the display and the intro texts lie on the button.
    Command15 = new QPushButton(this);
    Place(Command15, kStageLeft, kStageTop, kStageWidth, kStageHeight);

    Text1 = IntroText(this, "QMX\r\nINC.\r\n", 36, kDarkBlue, kSilver, false, true);
    Place(Text1, 2880, text1Top_, 3855, 855);
    Text2 = IntroText(this, "PRESENTS", 12.75, QColor(255, 0, 0), kSilver, false, false);
    Place(Text2, text2Left_, 2040, 1335, 345);
    Text2->hide();
    Text3 = IntroText(this, "Tessarine\r\n", 33.75, Qt::black, kLightYellow, true, true);
    Place(Text3, 1200, text3Top_, 7215, 900);
    Text3->hide();
    Text7 = IntroText(this, "INTERACTIVE MEDIA \r\nFOR THE \r\n21st CENTURY!\r\n", 18, Qt::black, kSilver, false,
                      true);
    Place(Text7, 3240, 1680, 3375, 2295);
    Text7->hide();
    Text8 = IntroText(this, "", 15.75, Qt::white, kDarkBlue, true, true);
    Place(Text8, 1200, 3960, 7215, 495);
    Text8->hide();

    Command1 = CategoryButton("Channels", 480);
    news = CategoryButton("News", 960);
    weather = CategoryButton("Weather", 1440);
    Command11 = CategoryButton("Business", 1920);
    Command4 = CategoryButton("Sports", 2400);
    Command7 = CategoryButton("Entertain", 2880);
    Command14 = CategoryButton("Computers", 3360);
    Command8 = CategoryButton("TV News", 3840);
    Command9 = new QPushButton(QStringLiteral("&Close"), this);
    Place(Command9, 120, 5640, 975, 255);

    back = Picture(":/showone/back.svg", 3120, 4680);
    stop = Picture(":/showone/stop.svg", 4560, 4680);
    // The red picture lies under the blue one in the same place, so hiding refresh_pic uncovers
    // it; Timer11Tick blinks them that way. The blue one is made directly because Picture would
    // put a second frame button over the red one.
    Picture4 = Picture(":/showone/reload-red.svg", 5280, 4680);
    refresh_pic = new ChannelPicture(QStringLiteral(":/showone/reload-blue.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(refresh_pic, 5280, 4680, 495, 495);
    forward = Picture(":/showone/forward.svg", 6000, 4680);
    // The same layering as the reload pair: the dark lamp lies below, the lit one above, and
    // showing or hiding Picture2 switches between them.
    Picture3 = Picture(":/showone/lamp-off.svg", 3840, 4680);
    Picture2 = new ChannelPicture(QStringLiteral(":/showone/lamp-on.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(Picture2, 3840, 4680, 495, 495);

    Timer1 = MakeTimer(this, 25);
    Timer2 = MakeTimer(this, 25);
    Timer3 = MakeTimer(this, 10);
    Timer4 = MakeTimer(this, 50);
    Timer5 = MakeTimer(this, 50);
    Timer6 = MakeTimer(this, 500);
    Timer7 = MakeTimer(this, 100);
    Timer8 = MakeTimer(this, 500);
    Timer9 = MakeTimer(this, 1000);
    Timer10 = MakeTimer(this, 20000);
    Timer11 = MakeTimer(this, 1000);
    Timer17 = MakeTimer(this, 10000);

    connect(Timer1, &QTimer::timeout, this, &channel1::Timer1Tick);
    connect(Timer2, &QTimer::timeout, this, &channel1::Timer2Tick);
    connect(Timer3, &QTimer::timeout, this, &channel1::Timer3Tick);
    connect(Timer4, &QTimer::timeout, this, &channel1::Timer4Tick);
    connect(Timer5, &QTimer::timeout, this, &channel1::Timer5Tick);
    connect(Timer6, &QTimer::timeout, this, &channel1::Timer6Tick);
    connect(Timer7, &QTimer::timeout, this, &channel1::Timer7Tick);
    connect(Timer8, &QTimer::timeout, this, &channel1::Timer8Tick);
    connect(Timer9, &QTimer::timeout, this, &channel1::Timer9Tick);
    connect(Timer10, &QTimer::timeout, this, &channel1::Timer10Tick);
    connect(Timer11, &QTimer::timeout, this, &channel1::Timer11Tick);
    connect(Timer17, &QTimer::timeout, this, &channel1::Timer17Tick);

    connect(Command15, &QPushButton::clicked, this, &channel1::StageClick);
    const std::pair<QPushButton*, std::string> categories[] = {
        {Command1, GuidePage()},
        {news, NewsPageAddress},
        {weather, WeatherPageAddress},
        {Command11, BusinessPageAddress},
        {Command4, SportsPageAddress},
        {Command7, EntertainmentPageAddress},
        {Command14, ComputersPageAddress},
    };
    for (const auto& [button, address] : categories) {
        // The lambda needs a string of its own, since the table is gone when the constructor
        // returns.
        const std::string target = address;
        connect(button, &QPushButton::clicked, this, [this, target] { CategoryClick(target); });
    }
    // Not in the table above, because this button fetches a clip instead of opening a page in the
    // display.
    connect(Command8, &QPushButton::clicked, this, &channel1::TvNewsClick);
    connect(Command9, &QPushButton::clicked, this, &channel1::CloseClick);
    connect(back, &ChannelPicture::clicked, this, &channel1::BackClick);
    connect(forward, &ChannelPicture::clicked, this, &channel1::ForwardClick);
    connect(refresh_pic, &ChannelPicture::clicked, this, &channel1::RefreshClick);
    connect(stop, &ChannelPicture::clicked, this, &channel1::StopClick);
    connect(Picture2, &ChannelPicture::clicked, this, &channel1::Picture2Click);
    connect(Picture3, &ChannelPicture::clicked, this, &channel1::Picture3Click);

    connect(Webster1.get(), &Webster::LinkFollowed, this, &channel1::DisplayLinkFollowed);
    connect(Webster1.get(), &Webster::PageLoaded, this, &channel1::DisplayPageLoaded);
    connect(Webster2.get(), &Webster::LinkFollowed, this, &channel1::TickerLinkFollowed);
    connect(Webster3.get(), &Webster::PageLoaded, this, &channel1::ClipPageLoaded);
}

// Defined here, where Webster is a complete type. The header only declares it, and the unique_ptr
// members need the full type to delete their objects.
channel1::~channel1() = default;

// Takes twips for position and size; the members that hold moving positions are in twips as well.
void channel1::Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QPushButton* channel1::CategoryButton(const char* caption, int top)
{
    // A frame with curved corners around each button.
    auto* frame = new QFrame(this);
    frame->setStyleSheet(QStringLiteral("QFrame { border: 5px solid #000080; border-radius: 7px; }"));
    // The frame reaches 105 twips beyond the button on each side. It is created first so that the
    // button lies above it.
    Place(frame, 120 - 105, top - 105, 975 + 210, 255 + 210);
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    Place(button, 120, top, 975, 255);
    return button;
}

ChannelPicture* channel1::Picture(const char* icon, int left, int top)
{
    // Each picture sits on a plain button that serves as its frame.
    auto* frame = new QPushButton(this);
    // Keeps the frame out of the Tab order, as it is only decoration.
    frame->setFocusPolicy(Qt::NoFocus);
    // A margin of 120 twips on each side: 495 + 240 = 735.
    Place(frame, left - 120, top - 120, 735, 735);
    auto* picture = new ChannelPicture(QString::fromUtf8(icon), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(picture, left, top, 495, 495);
    return picture;
}

std::string channel1::WelcomePage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/welcome.htm";
}

std::string channel1::GuidePage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/guide.htm";
}

std::string channel1::TickerPage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/scroll.htm";
}

std::string channel1::SoundFile(const char* name) const
{
    return AppendName(AppendName(services_.appFolder, "html"), name);
}

// Call it once the window is built. Of the intro timers only Timer1 is started here, as each step
// starts the one after it.
void channel1::Load()
{
    Webster2->SetPageAddress(TickerPage());
    reloadMinute_ = ::tess::TickerReloadMinute(services_.clock.Now().minute);
    Timer1->start();
    Timer17->start();
}

void channel1::HideIntro()
{
    Text1->hide();
    Text2->hide();
    Text3->hide();
    Text7->hide();
    Text8->hide();
    Command15->setEnabled(false);
    Command15->hide();
}

// Stops Timer1 up to the timer with the number last, which must be 10 at most. With 5 it ends the
// moving texts only; with 10 it also ends the welcome page's delay and the restart of the intro.
// Timer11 and Timer17 are not in the list and keep their own course.
void channel1::StopIntroTimers(int last)
{
    QTimer* const timers[] = {Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7, Timer8, Timer9, Timer10};
    for (int i = 0; i < last; ++i) {
        timers[i]->stop();
    }
}

// Does not wait: it notes an end time that later ticks compare with PauseEnded. At 20000 ms a
// pause of 5 gives 25000. There is one end time, so a new pause replaces the old one.
void channel1::StartPause(int seconds)
{
    // The steady clock: a wall clock set back while the intro runs would stall it.
    pauseEnd_ = services_.clock.SteadyMs() + seconds * 1000LL;
}

// With no pause ever started, this counts as ended.
bool channel1::PauseEnded()
{
    return !pauseEnd_ || services_.clock.SteadyMs() >= *pauseEnd_;
}

// Text1 climbs 100 twips per tick from 3360. After 26 ticks it stands at 760, still above the
// limit of 750 in value, so the 27th tick puts it at 660 and hands over to Timer2.
void channel1::Timer1Tick()
{
    text1Top_ -= 100;
    Place(Text1, 2880, text1Top_, 3855, 855);
    if (text1Top_ <= 750) {
        Timer1->stop();
        Timer2->start();
    }
}

void channel1::Timer2Tick()
{
    Text2->show();
    Text2->raise();
    text2Left_ += 100;
    if (text2Left_ >= 3960) {
        // Cut back before the text is placed: from 1200 the 28th step would reach 4000, and the
        // text is to end exactly at 3960.
        text2Left_ = 3960;
        Timer2->stop();
        Timer3->start();
    }
    Place(Text2, text2Left_, 2040, 1335, 345);
}

void channel1::Timer3Tick()
{
    // A single step: the timer only provides the short delay before the title replaces the first
    // two texts.
    Timer3->stop();
    Text1->hide();
    Text2->hide();
    Text3->show();
    Text3->raise();
    Timer4->start();
    services_.sound.Play(SoundFile("vantiro.wav"));
}

void channel1::Timer4Tick()
{
    Timer4->stop();
    QPalette pal = Text3->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    Text3->setPalette(pal);
    // The end time must be set before Timer5 begins to tick, or its first tick would find no pause
    // and move the title at once.
    StartPause(5);
    Timer5->start();
}

// Ticks pass without effect until the pause is over. Then the title climbs from 1680 in steps of
// 100: the 15th leaves it at 180, the 16th at 80, which is past the stage's top of 120 and ends
// the move.
void channel1::Timer5Tick()
{
    if (!PauseEnded()) {
        return;
    }
    text3Top_ -= 100;
    Place(Text3, 1200, text3Top_, 7215, 900);
    if (text3Top_ <= kStageTop) {
        Timer5->stop();
        // The title is done with its pause, so the same end time now serves to keep Text7 up for 8
        // seconds.
        StartPause(8);
        Timer7->start();
        services_.sound.Play(SoundFile("african2.wav"));
    }
}

void channel1::Timer7Tick()
{
    Text7->show();
    Text7->raise();
    if (PauseEnded()) {
        Timer7->stop();
        Text7->hide();
        // Back to the first word, so that each pass of the intro shows the whole roll.
        wordIndex_ = 1;
        Timer8->start();
    }
}

void channel1::Timer8Tick()
{
    Text8->show();
    Text8->raise();
    // A null word marks the end of the roll. It is met one tick after the last word, so that word
    // stays up for a full interval like the others.
    if (const char* word = RollWord(wordIndex_)) {
        Text8->setText(QString::fromUtf8(word));
        ++wordIndex_;
        return;
    }
    Timer8->stop();
    Text8->hide();
    Timer9->start();
}

// Ends the intro. The welcome page follows half a second later through Timer6, and Timer10 brings
// the intro back after 20 seconds unless something stops it first.
void channel1::Timer9Tick()
{
    StopIntroTimers(5);
    Timer9->stop();
    HideIntro();
    Timer6->start();
    Timer10->start();
    // The flag is set only once a player has been started, so repeats of the intro do not start
    // another. While the player or the music file is missing, each pass looks again.
    if (!musicStarted_) {
        const std::string music = SoundFile("theme.mid");
        if (!services_.mediaPlayer.empty() && FileExists(services_.mediaPlayer) && FileExists(music)) {
            services_.launcher.Start(services_.mediaPlayer, {music});
            musicStarted_ = true;
        }
    }
}

void channel1::Timer6Tick()
{
    Timer6->stop();
    Webster1->Widget()->show();
    // On a later pass the display may still be at the welcome page; that page is dismissed before
    // the same address is set again.
    if (Webster1->PageAddress() == WelcomePage()) {
        Webster1->DismissPage(WelcomePage());
    }
    Webster1->SetPageAddress(WelcomePage());
}

void channel1::Timer10Tick()
{
    Timer10->stop();
    Webster1->Widget()->hide();
    Command15->show();
    Timer1->start();
}

void channel1::Timer11Tick()
{
    // isHidden reads the picture's own flag, so each tick simply flips it. The red picture beneath
    // shows in between.
    refresh_pic->setVisible(refresh_pic->isHidden());
}

void channel1::Timer17Tick()
{
    // The number goes on as the fragment of the page address, the first being #1, and is then
    // advanced for the next tick.
    Webster2->SetPageAddress(TickerPage() + "#" + std::to_string(tickerAnchor_));
    tickerAnchor_ = NextTickerAnchor(tickerAnchor_);
    const int minute = services_.clock.Now().minute;
    if (minute == reloadMinute_) {
        // Worked out anew right away. A tick comes every 10 seconds, so about six fall within one
        // minute, and with the old value left in place each of them would reload the page.
        reloadMinute_ = ::tess::TickerReloadMinute(minute);
        Webster2->DismissPage(Webster2->PageAddress());
        Webster2->Widget()->hide();
        Webster2->Widget()->show();
        Webster2->SetPageAddress(TickerPage());
    }
}

void channel1::StageClick()
{
    StopIntroTimers(5);
    HideIntro();
    // The welcome page opens from Timer6Tick half a second later.
    Timer6->start();
}

void channel1::CategoryClick(const std::string& address)
{
    // The reload picture blinks until DisplayPageLoaded or StopClick stops it.
    Timer11->start();
    // All ten, because a late Timer6 would put the welcome page over the chosen one, and Timer10
    // would bring the intro back over it.
    StopIntroTimers(10);
    HideIntro();
    Webster1->Widget()->show();
    Webster1->SetPageAddress(address);
}

void channel1::TvNewsClick()
{
    // Lets ClipPageLoaded act once more; it handles one load per click.
    clipHandled_ = false;
    Timer11->start();
    StopIntroTimers(10);
    HideIntro();
    // The busy cursor stays until the clip page has loaded or the stop picture is clicked.
    setCursor(Qt::SizeAllCursor);
    Webster3->Widget()->show();
    Webster3->SetPageAddress(TvNewsClipAddress(services_.appFolder));
}

void channel1::ClipPageLoaded(const std::string& address)
{
    Timer11->stop();
    refresh_pic->show();
    unsetCursor();
    // Further loads in the fetcher still end the blinking and the busy cursor above, but do not
    // start a player again.
    if (clipHandled_) {
        return;
    }
    clipHandled_ = true;
    const std::string text = Webster3->DocumentText(address, 0, Webster3->DocumentSize(address));
    // Only an address that passes as a clip leads on to the player; for others the text just read
    // is dropped.
    if (!IsClipAddress(address)) {
        return;
    }
    // The setting holds the player's path, with "0" as the default when there is none. A missing
    // setting and a path without a file give different messages.
    const std::string player = services_.settings.Read("Settings", "VDO", "0");
    switch (CheckVideoPlayer(player, FileExists(player))) {
    case PlayerCheck::NotConfigured:
        services_.dialogs.Message("Please Configure VDO Settings Under Tessarine's Preferences");
        return;
    case PlayerCheck::Missing:
        services_.dialogs.Message("Could Not Locate Your VDO Player. Please Check Your Configuration");
        return;
    case PlayerCheck::Ready:
        break;
    }
    const std::string pointerFile = AppendName(services_.appFolder, "vdotemp.vdo");
    // The pointer file has one fixed name, so the one from the previous clip is removed before the
    // new text is written.
    std::remove(pointerFile.c_str());
    WriteFileAtomic(pointerFile, text + "\r\n");
    // The player gets the pointer file as one argument, whatever characters its path holds.
    services_.launcher.Start(player, {pointerFile});
}

// Once a link is followed in the display, the intro must not take the stage back, so its restart
// is stopped. The link itself is not cancelled.
void channel1::DisplayLinkFollowed(const std::string&, bool*)
{
    Timer10->stop();
    Timer11->start();
}

void channel1::DisplayPageLoaded(const std::string&)
{
    Timer11->stop();
    back->show();
    forward->show();
    // The blinking may have stopped while the blue picture was hidden, so it is shown again
    // explicitly.
    refresh_pic->show();
}

void channel1::TickerLinkFollowed(const std::string& address, bool* cancel)
{
    // The ticker must not leave its own page: the link is cancelled there and opened in the
    // display instead. A caller may pass null for cancel.
    if (cancel != nullptr) {
        *cancel = true;
    }
    StopIntroTimers(10);
    HideIntro();
    Webster1->Widget()->show();
    Webster1->SetPageAddress(address);
}

void channel1::BackClick()
{
    Webster1->GoBack();
}

void channel1::ForwardClick()
{
    Webster1->GoForward();
}

void channel1::RefreshClick()
{
    Webster1->Reload();
}

void channel1::StopClick()
{
    // Also clears the busy cursor that TvNewsClick may have set.
    unsetCursor();
    Webster1->StopLoading();
    Timer11->stop();
    refresh_pic->show();
}

// Hiding the lit lamp uncovers the dark one, which then takes the next click and leads to
// Picture3Click.
void channel1::Picture2Click()
{
    Picture2->hide();
    Webster1->SetLoadImages(false);
}

void channel1::Picture3Click()
{
    Picture2->show();
    Webster1->SetLoadImages(true);
}

void channel1::CloseClick()
{
    // Players started from here keep running; the program ends at once.
    QApplication::closeAllWindows();
    // Leaves the event loop with code 0 even if a window did not close.
    QCoreApplication::exit(0);
}

}  // namespace tess
