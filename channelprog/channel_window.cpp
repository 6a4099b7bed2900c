/*
 * Plays a timed intro and then acts as a small browser with a ticker strip, all in one window. The
 * constructor builds the widgets and connects their signals but starts nothing; Load opens the
 * ticker page and starts the first intro timer. Each intro step stops its own timer and starts the
 * next: company, presents, banner, slogan, word roll, end, welcome page. Clicks on the stage, a
 * category, TV News or a ticker link stop part or all of that chain and hide its labels. Later
 * page loads are tracked through the signals of the browser controls.
 */
#include "channelprog/channel_window.h"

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

// Builds a bold label owned by parent, with ink as text colour and paper as background. A child
// label appears together with its window, so the constructor hides all of them but the company
// label and the ticks show the others in turn.
QLabel* IntroText(QWidget* parent, const char* text, double points, const QColor& ink, const QColor& paper,
                  bool border, bool centred)
{
    auto* label = new QLabel(Shown(text), parent);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    // Without this the label would not fill its own background, and neither paper nor the banner's
    // later change to blue would be seen.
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

// The timer is not running yet, and once started it repeats. A step that should happen once must
// therefore stop its timer in its own tick.
QTimer* MakeTimer(QObject* parent, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setInterval(interval);
    return timer;
}

// The display and the stage button both take this place, so pages appear exactly where the intro
// ran. The banner's rise ends once its top is at or above kStageTop.
constexpr int kStageLeft = 1200;
constexpr int kStageTop = 120;
constexpr int kStageWidth = 7215;
constexpr int kStageHeight = 4335;

}  // namespace

// Qt puts a later child above its earlier siblings, so the order of creation decides what covers
// what: the stage over the display, the intro labels over the stage. services is copied, but the
// objects its references name must outlive the window.
ChannelWindow::ChannelWindow(const ShowServices& services, QWidget* parent)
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
    tickerView = services_.components.CreateBrowserView(this);
    Place(tickerView->Widget(), 1920, 5400, 6015, 1335);
    // The three strips cover the ticker's top, left and right edges. The ticker ends at 1920 +
    // 6015 = 7935; the right strip starts 300 twips before that and is 330 wide, so it reaches 15
    // past the edge.
    for (QRect r : {QRect(1920 - 15, 5400 - 15, 6015 + 30, 60), QRect(1920 - 15, 5400, 60, 1335),
                    QRect(1920 + 6015 - 300, 5400, 330, 1335)}) {
        auto* cover = new QLabel(this);
        cover->setAutoFillBackground(true);
        Place(cover, r.x(), r.y(), r.width(), r.height());
    }

    displayView = services_.components.CreateBrowserView(this);
    Place(displayView->Widget(), kStageLeft, kStageTop, kStageWidth, kStageHeight);
    displayView->Widget()->hide();

    clipFetcher = services_.components.CreateFetcher(this);
    // A place far outside the window, so that TvNewsClick can show the control without anything
    // being seen.
    clipFetcher->Widget()->setGeometry(-4000, -4000, 100, 20);
    clipFetcher->Widget()->hide();

    stageButton = new QPushButton(this);
    Place(stageButton, kStageLeft, kStageTop, kStageWidth, kStageHeight);

    companyLabel = IntroText(this, "QMX\r\nINC.\r\n", 36, kDarkBlue, kSilver, false, true);
    Place(companyLabel, 2880, companyTop_, 3855, 855);
    presentsLabel = IntroText(this, "PRESENTS", 12.75, QColor(255, 0, 0), kSilver, false, false);
    Place(presentsLabel, presentsLeft_, 2040, 1335, 345);
    presentsLabel->hide();
    bannerLabel = IntroText(this, "Tessarine\r\n", 33.75, Qt::black, kLightYellow, true, true);
    Place(bannerLabel, 1200, bannerTop_, 7215, 900);
    bannerLabel->hide();
    sloganLabel = IntroText(this, "INTERACTIVE MEDIA \r\nFOR THE \r\n21st CENTURY!\r\n", 18, Qt::black, kSilver, false,
                      true);
    Place(sloganLabel, 3240, 1680, 3375, 2295);
    sloganLabel->hide();
    wordRollLabel = IntroText(this, "", 15.75, Qt::white, kDarkBlue, true, true);
    Place(wordRollLabel, 1200, 3960, 7215, 495);
    wordRollLabel->hide();

    channelsButton = CategoryButton("Channels", 480);
    news = CategoryButton("News", 960);
    weather = CategoryButton("Weather", 1440);
    businessButton = CategoryButton("Business", 1920);
    sportsButton = CategoryButton("Sports", 2400);
    entertainmentButton = CategoryButton("Entertain", 2880);
    computersButton = CategoryButton("Computers", 3360);
    tvNewsButton = CategoryButton("TV News", 3840);
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    Place(closeButton, 120, 5640, 975, 255);

    back = Picture(":/showone/back.svg", 3120, 4680);
    stop = Picture(":/showone/stop.svg", 4560, 4680);
    busyPicture = Picture(":/showone/reload-red.svg", 5280, 4680);
    // Not made with Picture, whose extra frame would cover the red picture. The blue one lies
    // exactly on busyPicture, so hiding it uncovers the red one.
    refresh_pic = new ChannelPicture(QStringLiteral(":/showone/reload-blue.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(refresh_pic, 5280, 4680, 495, 495);
    forward = Picture(":/showone/forward.svg", 6000, 4680);
    imagesOffPicture = Picture(":/showone/lamp-off.svg", 3840, 4680);
    // The lit lamp lies on the unlit one in the same frame. Showing or hiding it alone changes
    // both the look and which of the two click handlers can be reached.
    imagesOnPicture = new ChannelPicture(QStringLiteral(":/showone/lamp-on.svg"), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(imagesOnPicture, 3840, 4680, 495, 495);

    companyRiseTimer = MakeTimer(this, 25);
    presentsSlideTimer = MakeTimer(this, 25);
    bannerShowTimer = MakeTimer(this, 10);
    bannerBlueTimer = MakeTimer(this, 50);
    bannerRiseTimer = MakeTimer(this, 50);
    welcomePageTimer = MakeTimer(this, 500);
    sloganTimer = MakeTimer(this, 100);
    wordRollTimer = MakeTimer(this, 500);
    introEndTimer = MakeTimer(this, 1000);
    introRepeatTimer = MakeTimer(this, 20000);
    loadIndicatorTimer = MakeTimer(this, 1000);
    tickerStepTimer = MakeTimer(this, 10000);

    connect(companyRiseTimer, &QTimer::timeout, this, &ChannelWindow::CompanyRiseTick);
    connect(presentsSlideTimer, &QTimer::timeout, this, &ChannelWindow::PresentsSlideTick);
    connect(bannerShowTimer, &QTimer::timeout, this, &ChannelWindow::BannerShowTick);
    connect(bannerBlueTimer, &QTimer::timeout, this, &ChannelWindow::BannerBlueTick);
    connect(bannerRiseTimer, &QTimer::timeout, this, &ChannelWindow::BannerRiseTick);
    connect(welcomePageTimer, &QTimer::timeout, this, &ChannelWindow::WelcomePageTick);
    connect(sloganTimer, &QTimer::timeout, this, &ChannelWindow::SloganTick);
    connect(wordRollTimer, &QTimer::timeout, this, &ChannelWindow::WordRollTick);
    connect(introEndTimer, &QTimer::timeout, this, &ChannelWindow::IntroEndTick);
    connect(introRepeatTimer, &QTimer::timeout, this, &ChannelWindow::IntroRepeatTick);
    connect(loadIndicatorTimer, &QTimer::timeout, this, &ChannelWindow::LoadIndicatorTick);
    connect(tickerStepTimer, &QTimer::timeout, this, &ChannelWindow::TickerStepTick);

    connect(stageButton, &QPushButton::clicked, this, &ChannelWindow::StageClick);
    // TV News is not in this table because its button fetches a clip instead of opening a page on
    // the display.
    const std::pair<QPushButton*, std::string> categories[] = {
        {channelsButton, GuidePage()},
        {news, NewsPageAddress},
        {weather, WeatherPageAddress},
        {businessButton, BusinessPageAddress},
        {sportsButton, SportsPageAddress},
        {entertainmentButton, EntertainmentPageAddress},
        {computersButton, ComputersPageAddress},
    };
    for (const auto& [button, address] : categories) {
        // The table ends with the constructor, so each lambda keeps its own copy of the address.
        const std::string target = address;
        connect(button, &QPushButton::clicked, this, [this, target] { CategoryClick(target); });
    }
    connect(tvNewsButton, &QPushButton::clicked, this, &ChannelWindow::TvNewsClick);
    connect(closeButton, &QPushButton::clicked, this, &ChannelWindow::CloseClick);
    connect(back, &ChannelPicture::clicked, this, &ChannelWindow::BackClick);
    connect(forward, &ChannelPicture::clicked, this, &ChannelWindow::ForwardClick);
    connect(refresh_pic, &ChannelPicture::clicked, this, &ChannelWindow::RefreshClick);
    connect(stop, &ChannelPicture::clicked, this, &ChannelWindow::StopClick);
    connect(imagesOnPicture, &ChannelPicture::clicked, this, &ChannelWindow::DisableImagesClick);
    connect(imagesOffPicture, &ChannelPicture::clicked, this, &ChannelWindow::EnableImagesClick);

    connect(displayView.get(), &Webster::LinkFollowed, this, &ChannelWindow::DisplayLinkFollowed);
    connect(displayView.get(), &Webster::PageLoaded, this, &ChannelWindow::DisplayPageLoaded);
    connect(tickerView.get(), &Webster::LinkFollowed, this, &ChannelWindow::TickerLinkFollowed);
    connect(clipFetcher.get(), &Webster::PageLoaded, this, &ChannelWindow::ClipPageLoaded);
}

// Defined here because the header only declares Webster, and unique_ptr needs the complete type to
// delete it.
ChannelWindow::~ChannelWindow() = default;

void ChannelWindow::Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Returns the button unconnected; the caller adds the click handler. The frame reaches 105 twips
// past the button on each side and is 255 + 210 = 465 high, so buttons spaced 480 apart leave 15
// twips between frames. A taller button needs wider spacing.
QPushButton* ChannelWindow::CategoryButton(const char* caption, int top)
{
    // A frame with curved corners around each button.
    auto* frame = new QFrame(this);
    frame->setStyleSheet(QStringLiteral("QFrame { border: 5px solid #000080; border-radius: 7px; }"));
    Place(frame, 120 - 105, top - 105, 975 + 210, 255 + 210);
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    Place(button, 120, top, 975, 255);
    return button;
}

ChannelPicture* ChannelWindow::Picture(const char* icon, int left, int top)
{
    // Each picture sits on a plain button that serves as its frame.
    auto* frame = new QPushButton(this);
    // The frame has no click handler, so it should not take keyboard focus either.
    frame->setFocusPolicy(Qt::NoFocus);
    Place(frame, left - 120, top - 120, 735, 735);
    auto* picture = new ChannelPicture(QString::fromUtf8(icon), QSize(TwipsToPixels(495), TwipsToPixels(495)), this);
    Place(picture, left, top, 495, 495);
    return picture;
}

std::string ChannelWindow::WelcomePage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/welcome.htm";
}

std::string ChannelWindow::GuidePage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/guide.htm";
}

std::string ChannelWindow::TickerPage() const
{
    return ChannelSiteBase(services_.appFolder) + "channel1/scroll.htm";
}

// Gives the path html/name under appFolder. The names passed in must match the files that
// make_sounds writes: vantiro.wav, african2.wav and theme.mid.
std::string ChannelWindow::SoundFile(const char* name) const
{
    return AppendName(AppendName(services_.appFolder, "html"), name);
}

void ChannelWindow::Load()
{
    tickerView->SetPageAddress(TickerPage());
    // The full name is needed: inside the class, the plain name finds the getter without
    // parameters and hides the free function.
    reloadMinute_ = ::tess::TickerReloadMinute(services_.clock.Now().minute);
    companyRiseTimer->start();
    tickerStepTimer->start();
}

// Also takes away the stage button, which would otherwise cover the display. It stops no timer, so
// callers first stop those whose ticks would show a label again.
void ChannelWindow::HideIntro()
{
    companyLabel->hide();
    presentsLabel->hide();
    bannerLabel->hide();
    sloganLabel->hide();
    wordRollLabel->hide();
    stageButton->setEnabled(false);
    stageButton->hide();
}

void ChannelWindow::StopIntroTimers(int last)
{
    // The order gives last its meaning: 5 stops the steps up to the banner's rise, and 10 adds the
    // welcome page, slogan, word roll, end and repeat timers. last must stay within 0 to 10, and a
    // timer put in the middle shifts what the callers' numbers cover.
    QTimer* const timers[] = {companyRiseTimer, presentsSlideTimer, bannerShowTimer, bannerBlueTimer, bannerRiseTimer, welcomePageTimer, sloganTimer, wordRollTimer, introEndTimer, introRepeatTimer};
    for (int i = 0; i < last; ++i) {
        timers[i]->stop();
    }
}

// Sets a point in time and returns at once; ticks poll PauseEnded instead of blocking the event
// loop. One field serves both intro pauses because the second starts only after the first is over.
void ChannelWindow::StartPause(int seconds)
{
    // The steady clock: a wall clock set back while the intro runs would stall it.
    pauseEnd_ = services_.clock.SteadyMs() + seconds * 1000LL;
}

bool ChannelWindow::PauseEnded()
{
    // With no pause ever set this is true, so a waiting tick goes ahead.
    return !pauseEnd_ || services_.clock.SteadyMs() >= *pauseEnd_;
}

void ChannelWindow::CompanyRiseTick()
{
    companyTop_ -= 100;
    Place(companyLabel, 2880, companyTop_, 3855, 855);
    // From 3360 in steps of 100, the 27th tick reaches 660 and ends the rise, after about 0.7
    // seconds at 25 ms a tick.
    if (companyTop_ <= 750) {
        companyRiseTimer->stop();
        presentsSlideTimer->start();
    }
}

void ChannelWindow::PresentsSlideTick()
{
    presentsLabel->show();
    presentsLabel->raise();
    presentsLeft_ += 100;
    // Steps of 100 from 1200 give 3900 and then 4000, so the 28th tick is pulled back to 3960. The
    // label is placed after this check, so the overshoot is never drawn.
    if (presentsLeft_ >= 3960) {
        presentsLeft_ = 3960;
        presentsSlideTimer->stop();
        bannerShowTimer->start();
    }
    Place(presentsLabel, presentsLeft_, 2040, 1335, 345);
}

void ChannelWindow::BannerShowTick()
{
    // One tick is enough. The banner first appears in light yellow, and the next step turns it
    // blue 50 ms later.
    bannerShowTimer->stop();
    companyLabel->hide();
    presentsLabel->hide();
    bannerLabel->show();
    bannerLabel->raise();
    bannerBlueTimer->start();
    services_.sound.Play(SoundFile("vantiro.wav"));
}

void ChannelWindow::BannerBlueTick()
{
    bannerBlueTimer->stop();
    QPalette pal = bannerLabel->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    bannerLabel->setPalette(pal);
    // The banner rests for five seconds. The rise timer runs meanwhile, but its ticks return early
    // until the pause has ended.
    StartPause(5);
    bannerRiseTimer->start();
}

void ChannelWindow::BannerRiseTick()
{
    if (!PauseEnded()) {
        return;
    }
    bannerTop_ -= 100;
    Place(bannerLabel, 1200, bannerTop_, 7215, 900);
    // From 1680 in steps of 100, the 16th move reaches 80, the first value not above 120. The
    // eight-second pause set here is how long the slogan stays, and the sound starts along with
    // it.
    if (bannerTop_ <= kStageTop) {
        bannerRiseTimer->stop();
        StartPause(8);
        sloganTimer->start();
        services_.sound.Play(SoundFile("african2.wav"));
    }
}

void ChannelWindow::SloganTick()
{
    sloganLabel->show();
    sloganLabel->raise();
    if (PauseEnded()) {
        sloganTimer->stop();
        sloganLabel->hide();
        // RollWord is asked from index 1 upwards, so each roll has to start there again.
        wordIndex_ = 1;
        wordRollTimer->start();
    }
}

void ChannelWindow::WordRollTick()
{
    wordRollLabel->show();
    wordRollLabel->raise();
    // A null word marks the end of the list. It is found one tick after the last word was set, so
    // that word also stays for its full 500 ms.
    if (const char* word = RollWord(wordIndex_)) {
        wordRollLabel->setText(QString::fromUtf8(word));
        ++wordIndex_;
        return;
    }
    wordRollTimer->stop();
    wordRollLabel->hide();
    introEndTimer->start();
}

// Hands over from the intro to the display: the welcome page follows after 500 ms, and the intro
// returns after 20 seconds unless something stops introRepeatTimer first.
void ChannelWindow::IntroEndTick()
{
    StopIntroTimers(5);
    introEndTimer->stop();
    HideIntro();
    welcomePageTimer->start();
    introRepeatTimer->start();
    // The flag is set only after a start was asked for. Once set, repeats of the intro do not
    // start the tune a second time; if the player or the tune is missing, the next pass looks
    // again.
    if (!musicStarted_) {
        const std::string music = SoundFile("theme.mid");
        if (!services_.mediaPlayer.empty() && FileExists(services_.mediaPlayer) && FileExists(music)) {
            services_.launcher.Start(services_.mediaPlayer, {music});
            musicStarted_ = true;
        }
    }
}

// Shows the display here, not earlier, because both ways in, IntroEndTick and StageClick, have
// just hidden the stage that lies over it.
void ChannelWindow::WelcomePageTick()
{
    welcomePageTimer->stop();
    displayView->Widget()->show();
    if (displayView->PageAddress() == WelcomePage()) {
        displayView->DismissPage(WelcomePage());
    }
    displayView->SetPageAddress(WelcomePage());
}

void ChannelWindow::IntroRepeatTick()
{
    introRepeatTimer->stop();
    displayView->Widget()->hide();
    stageButton->show();
    companyRiseTimer->start();
}

// Blinks once a second between the blue picture and the red one below it. The timer may be stopped
// while the blue one is hidden, so code that stops it must also call refresh_pic->show().
void ChannelWindow::LoadIndicatorTick()
{
    // isHidden looks at this widget's own state; isVisible would also be false while the whole
    // window is not shown.
    refresh_pic->setVisible(refresh_pic->isHidden());
}

void ChannelWindow::TickerStepTick()
{
    // Setting the same page with a new anchor moves the strip on, so anchor 1 gives scroll.htm#1.
    // The anchor is advanced only after use.
    tickerView->SetPageAddress(TickerPage() + "#" + std::to_string(tickerAnchor_));
    tickerAnchor_ = NextTickerAnchor(tickerAnchor_);
    const int minute = services_.clock.Now().minute;
    // Ticks come ten seconds apart, so several fall within one minute and an equality test does
    // not skip it in normal running. The next reload minute is worked out before the page is
    // dropped and loaded afresh without an anchor.
    if (minute == reloadMinute_) {
        reloadMinute_ = ::tess::TickerReloadMinute(minute);
        tickerView->DismissPage(tickerView->PageAddress());
        tickerView->Widget()->hide();
        tickerView->Widget()->show();
        tickerView->SetPageAddress(TickerPage());
    }
}

// Cuts the intro short and goes on to the welcome page. Unlike IntroEndTick, this handler starts
// neither the music nor the repeat timer.
void ChannelWindow::StageClick()
{
    StopIntroTimers(5);
    HideIntro();
    welcomePageTimer->start();
}

void ChannelWindow::CategoryClick(const std::string& address)
{
    loadIndicatorTimer->start();
    // All ten, including the repeat timer, so that the intro does not come back over the page the
    // user picked.
    StopIntroTimers(10);
    HideIntro();
    displayView->Widget()->show();
    displayView->SetPageAddress(address);
}

// Only asks the hidden fetcher for the clip page; ClipPageLoaded does the rest when it arrives.
// Clearing clipHandled_ allows one result for this click, and the changed cursor stays until that
// load or a click on stop.
void ChannelWindow::TvNewsClick()
{
    clipHandled_ = false;
    loadIndicatorTimer->start();
    StopIntroTimers(10);
    HideIntro();
    setCursor(Qt::SizeAllCursor);
    clipFetcher->Widget()->show();
    clipFetcher->SetPageAddress(TvNewsClipAddress(services_.appFolder));
}

void ChannelWindow::ClipPageLoaded(const std::string& address)
{
    // The indicator and cursor are reset before the check below, so that every load event ends the
    // waiting state, even one that is otherwise ignored.
    loadIndicatorTimer->stop();
    refresh_pic->show();
    unsetCursor();
    if (clipHandled_) {
        return;
    }
    // Set before the early returns, so a click whose page is no clip or whose player is missing
    // also counts as handled, and a further load event does not repeat the message.
    clipHandled_ = true;
    const std::string text = clipFetcher->DocumentText(address, 0, clipFetcher->DocumentSize(address));
    if (!IsClipAddress(address)) {
        return;
    }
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
    // One file name serves all clips, so the old file is removed before the new text is written.
    // The player is started last because it reads this file.
    const std::string pointerFile = AppendName(services_.appFolder, "vdotemp.vdo");
    std::remove(pointerFile.c_str());
    WriteFileAtomic(pointerFile, text + "\r\n");
    // The player gets the pointer file as one argument, whatever characters its path holds.
    services_.launcher.Start(player, {pointerFile});
}

void ChannelWindow::DisplayLinkFollowed(const std::string&, bool*)
{
    // A user who follows a link is reading, so the intro must not hide the display again.
    introRepeatTimer->stop();
    loadIndicatorTimer->start();
}

void ChannelWindow::DisplayPageLoaded(const std::string&)
{
    loadIndicatorTimer->stop();
    back->show();
    forward->show();
    refresh_pic->show();
}

void ChannelWindow::TickerLinkFollowed(const std::string& address, bool* cancel)
{
    // Cancelling keeps the ticker on its own page while the link opens on the display. The pointer
    // may be null.
    if (cancel != nullptr) {
        *cancel = true;
    }
    StopIntroTimers(10);
    HideIntro();
    displayView->Widget()->show();
    displayView->SetPageAddress(address);
}

void ChannelWindow::BackClick()
{
    displayView->GoBack();
}

void ChannelWindow::ForwardClick()
{
    displayView->GoForward();
}

void ChannelWindow::RefreshClick()
{
    displayView->Reload();
}

void ChannelWindow::StopClick()
{
    unsetCursor();
    displayView->StopLoading();
    // A stopped page may bring no load event, so the indicator is ended here as well.
    loadIndicatorTimer->stop();
    refresh_pic->show();
}

void ChannelWindow::DisableImagesClick()
{
    // Uncovers the unlit lamp, whose click leads to EnableImagesClick.
    imagesOnPicture->hide();
    displayView->SetLoadImages(false);
}

void ChannelWindow::EnableImagesClick()
{
    imagesOnPicture->show();
    displayView->SetLoadImages(true);
}

void ChannelWindow::CloseClick()
{
    // Players started from here keep running; the program ends at once.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace tess
