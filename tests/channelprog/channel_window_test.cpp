/*
 * Tests a ChannelWindow by stepping its timers by hand, from the intro and its replay to the page
 * buttons, the ticker, the TV news and the navigation pictures. Open builds the window on fake
 * services and must come before the other window helpers, which reach through window_. From there
 * a test calls the tick methods in the order of the intro and moves the fake clock where a step
 * has a pause. Results are read from the labels, from the timers still running and from what the
 * fakes recorded: loads, calls, sounds, started programs and messages.
 */
#include "channelprog/channel_window.h"
#include "channelprog/show_logic.h"
#include "channelprog/sound_player.h"
#include "channels/channel_addresses.h"
#include "channels/channel_picture.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Plays nothing and notes each path in turn. The last entry shows the latest sound, and the size
// shows how often the intro has sounded.
class FakeSoundPlayer : public SoundPlayer {
public:
    std::vector<std::string> played;
    void Play(const std::string& path) override { played.push_back(path); }
};

// Adds the window, its sound player and its browser views to what PlatformTest supplies, such as
// the settings, launcher, dialogs and clock. Its helpers take the intro to the slogan or to its
// end, so a test can start from there.
class ChannelWindowTest : public PlatformTest<> {
protected:
    // The checks come first because a failed ASSERT leaves SetUp, and gtest then does not run the
    // test body. The html folder has to exist before Open writes the music file into it.
    void SetUp() override
    {
        ASSERT_TRUE(host_.Valid());
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/html")));
        player_ = host_.TempPath() + "/player";
        music_ = appFolder_ + "/html/theme.mid";
        // Only the wall clock is set here. Tests that need a matching steady clock call At, and
        // the others just add to steadyMs.
        clock_.now = {2026, 12, 13, 10, 50, 0};
    }

    // Replaces any earlier window with a new, loaded one. The files hold next to nothing because
    // the launcher records a start without running it, so their being there is what counts.
    // Passing false leaves both out.
    ChannelWindow& Open(bool withMusic = true)
    {
        if (withMusic) {
            EXPECT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
            EXPECT_TRUE(WriteFileAtomic(music_, "MThd"));
        }
        window_ = std::make_unique<ChannelWindow>(
            ShowServices{*settings_, launcher_, dialogs_, clock_, sound_, components_, appFolder_, player_});
        window_->Load();
        return *window_;
    }

    // The views are known to be FakeWebster objects because the window got them from components_.
    // Calling these before Open would go through a null window_.
    FakeWebster& Display() { return static_cast<FakeWebster&>(*window_->displayView); }
    FakeWebster& Ticker() { return static_cast<FakeWebster&>(*window_->tickerView); }
    FakeWebster& Fetcher() { return static_cast<FakeWebster&>(*window_->clipFetcher); }

    // Keeps the date and changes both clocks together. Steady time comes from the time of day, so
    // from 11:59:56 to 12:00:04 it grows by 8000 ms, and going to an earlier hour would turn it
    // back.
    void At(int hour, int minute, int second)
    {
        clock_.now.hour = hour;
        clock_.now.minute = minute;
        clock_.now.second = second;
        // Time moves on as much on the steady clock, which the pauses follow.
        clock_.steadyMs = IntroClockSeconds(clock_.now) * 1000;
    }

    // Ticks a timer while it runs; how many ticks it took.
    int TickUntilStopped(QTimer* timer, void (ChannelWindow::*tick)(), int limit = 200)
    {
        int ticks = 0;
        // Without the limit, a step that fails to stop its timer would loop forever, as nothing
        // else here changes the timer or the clock.
        while (timer->isActive() && ticks < limit) {
            (window_.get()->*tick)();
            ++ticks;
        }
        return ticks;
    }

    // Runs the intro from its start to the end of the product name's rise.
    void RunToSlogan()
    {
        ChannelWindow& w = *window_;
        TickUntilStopped(w.companyRiseTimer, &ChannelWindow::CompanyRiseTick);
        TickUntilStopped(w.presentsSlideTimer, &ChannelWindow::PresentsSlideTick);
        // Showing the banner and turning it blue take one tick each. The blue tick also begins the
        // pause, so the clock may move on only after it.
        w.BannerShowTick();
        w.BannerBlueTick();
        // The full 5 seconds. The loop below does not move the clock, so a shorter step would keep
        // the banner waiting at 1680 until the tick limit.
        clock_.steadyMs += 5000;
        TickUntilStopped(w.bannerRiseTimer, &ChannelWindow::BannerRiseTick);
    }

    void RunSloganToEnd()
    {
        ChannelWindow& w = *window_;
        clock_.steadyMs += 60000;  // well past the slogan's pause
        // One minute covers the slogan's 8 seconds, so the slogan can end although the clock
        // stands still from here on.
        TickUntilStopped(w.sloganTimer, &ChannelWindow::SloganTick);
        TickUntilStopped(w.wordRollTimer, &ChannelWindow::WordRollTick);
        w.IntroEndTick();
    }

    bool IntroShown() const
    {
        // Asks about each label relative to the window. isVisible would report false for all of
        // them while the window itself is not shown.
        const ChannelWindow& w = *window_;
        return w.companyLabel->isVisibleTo(&w) || w.presentsLabel->isVisibleTo(&w) || w.bannerLabel->isVisibleTo(&w)
               || w.sloganLabel->isVisibleTo(&w) || w.wordRollLabel->isVisibleTo(&w);
    }

    // The order of this list is what the expected vectors rely on: welcomePageTimer is at position
    // 5 and introRepeatTimer at position 9. The ticker and load indicator timers are absent
    // because they may run without the intro.
    std::vector<bool> IntroTimersActive() const
    {
        const ChannelWindow& w = *window_;
        std::vector<bool> active;
        for (QTimer* t : {w.companyRiseTimer, w.presentsSlideTimer, w.bannerShowTimer, w.bannerBlueTimer, w.bannerRiseTimer, w.welcomePageTimer, w.sloganTimer, w.wordRollTimer, w.introEndTimer,
                          w.introRepeatTimer}) {
            active.push_back(t->isActive());
        }
        return active;
    }

    std::string Welcome() const { return ChannelSiteBase(appFolder_) + "channel1/welcome.htm"; }

    std::string player_;
    std::string music_;
    FakeSoundPlayer sound_;
    FakeComponentFactory components_;
    // Being the last member, the window is destroyed before the sound player, the components and
    // the services of the base class that it was built on.
    std::unique_ptr<ChannelWindow> window_;
};

TEST_F(ChannelWindowTest, IntroRunsStepByStep)
{
    ChannelWindow& w = Open();
    EXPECT_EQ(w.windowTitle().toStdString(), "Tessarine Channel 1");
    EXPECT_TRUE(w.companyRiseTimer->isActive());
    EXPECT_TRUE(w.tickerStepTimer->isActive());
    EXPECT_TRUE(w.companyLabel->isVisibleTo(&w));

    // Step 1: companyLabel rises to 660 in 27 ticks.
    EXPECT_EQ(TickUntilStopped(w.companyRiseTimer, &ChannelWindow::CompanyRiseTick), 27);
    EXPECT_EQ(w.CompanyTop(), 660);
    EXPECT_TRUE(w.presentsSlideTimer->isActive());

    // Step 2: "PRESENTS" slides to exactly 3960.
    EXPECT_EQ(TickUntilStopped(w.presentsSlideTimer, &ChannelWindow::PresentsSlideTick), 28);
    EXPECT_EQ(w.PresentsLeft(), 3960);
    EXPECT_TRUE(w.presentsLabel->isVisibleTo(&w));
    EXPECT_TRUE(w.bannerShowTimer->isActive());

    // Step 3: the product name and the first sound.
    w.BannerShowTick();
    EXPECT_FALSE(w.bannerShowTimer->isActive());
    EXPECT_FALSE(w.companyLabel->isVisibleTo(&w));
    EXPECT_FALSE(w.presentsLabel->isVisibleTo(&w));
    EXPECT_TRUE(w.bannerLabel->isVisibleTo(&w));
    EXPECT_EQ(sound_.played, (std::vector<std::string>{appFolder_ + "/html/vantiro.wav"}));

    // Steps 4 and 5: a 5-second pause begun in the last seconds of a minute, then the rise to 80.
    At(10, 59, 57);
    // The pause runs from here, 10:59:57, to 11:00:02, across both a minute and an hour.
    w.BannerBlueTick();
    EXPECT_FALSE(w.bannerBlueTimer->isActive());
    EXPECT_EQ(w.bannerLabel->palette().color(QPalette::Window), QColor(0, 0, 255));
    // These ticks come 0, 1 and 2 seconds into the pause and the one at 11:00:01 comes 4 seconds
    // in, so the banner must not have moved from 1680.
    for (int s : {57, 58, 59}) {
        At(10, 59, s);
        w.BannerRiseTick();
    }
    At(11, 0, 1);
    w.BannerRiseTick();
    EXPECT_EQ(w.BannerTop(), 1680);
    At(11, 0, 2);
    // With the 5 seconds over, fifteen ticks of 100 bring the banner from 1680 to 180, one step
    // short of its end.
    for (int i = 0; i < 15; ++i) {
        w.BannerRiseTick();
    }
    EXPECT_EQ(w.BannerTop(), 180);
    EXPECT_TRUE(w.bannerRiseTimer->isActive());
    At(11, 59, 56);
    // Goes from 180 to 80, which ends the rise, plays the second sound and starts the slogan's
    // time at 11:59:56.
    w.BannerRiseTick();
    EXPECT_FALSE(w.bannerRiseTimer->isActive());
    EXPECT_EQ(w.BannerTop(), 80);
    EXPECT_EQ(sound_.played.back(), appFolder_ + "/html/african2.wav");
    EXPECT_TRUE(w.sloganTimer->isActive());

    // Step 6: the slogan for 8 seconds, across the hour.
    At(12, 0, 3);
    // Only 7 seconds since the rise ended, so the slogan must still be up. One second later the
    // next tick hides it and starts the word roll.
    w.SloganTick();
    EXPECT_TRUE(w.sloganLabel->isVisibleTo(&w));
    EXPECT_TRUE(w.sloganTimer->isActive());
    At(12, 0, 4);
    w.SloganTick();
    EXPECT_FALSE(w.sloganTimer->isActive());
    EXPECT_FALSE(w.sloganLabel->isVisibleTo(&w));
    EXPECT_TRUE(w.wordRollTimer->isActive());

    // Step 7: the word roll of 11 words.
    std::vector<std::string> words;
    while (w.wordRollTimer->isActive()) {
        w.WordRollTick();
        // The timer is checked again after the tick because the last tick stops it and hides the
        // label. Eleven texts are collected over twelve ticks.
        if (w.wordRollTimer->isActive()) {
            words.push_back(w.wordRollLabel->text().toStdString());
        }
    }
    EXPECT_EQ(words.size(), 11u);
    EXPECT_EQ(words.front(), "VANTIROVISION");
    EXPECT_EQ(words.back(), "COMPUTERS");
    EXPECT_FALSE(w.wordRollLabel->isVisibleTo(&w));
    EXPECT_TRUE(w.introEndTimer->isActive());

    // Step 8: the intro ends and the music starts once.
    w.IntroEndTick();
    EXPECT_FALSE(IntroShown());
    EXPECT_FALSE(w.stageButton->isVisibleTo(&w));
    EXPECT_FALSE(w.stageButton->isEnabled());
    // With the intro over, only welcomePageTimer and introRepeatTimer run: the first brings the
    // page, the second starts the intro again if nobody stops it.
    EXPECT_EQ(IntroTimersActive(),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false, true}));
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, player_);
    EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{music_}));

    // Step 9: the welcome page.
    w.WelcomePageTick();
    EXPECT_FALSE(w.welcomePageTimer->isActive());
    EXPECT_TRUE(w.displayView->Widget()->isVisibleTo(&w));
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));
}

TEST_F(ChannelWindowTest, PausesFollowTheSteadyClockNotTheWallClock)
{
    ChannelWindow& w = Open();
    clock_.now = {2026, 12, 31, 23, 59, 58};
    // An arbitrary steady time that has nothing to do with the date above. The pause may use only
    // the difference between two such readings.
    clock_.steadyMs = 1000000;
    TickUntilStopped(w.companyRiseTimer, &ChannelWindow::CompanyRiseTick);
    TickUntilStopped(w.presentsSlideTimer, &ChannelWindow::PresentsSlideTick);
    w.BannerShowTick();
    w.BannerBlueTick();
    // The wall clock is set back an hour during the 5-second pause: the pause still ends on time.
    clock_.now = {2026, 12, 31, 22, 59, 58};
    // One millisecond short of the pause, so the tick must not move the banner. The next one, at
    // 5000 ms, takes it from 1680 to 1580.
    clock_.steadyMs += 4999;
    w.BannerRiseTick();
    EXPECT_EQ(w.BannerTop(), 1680);
    clock_.steadyMs += 1;
    w.BannerRiseTick();
    EXPECT_EQ(w.BannerTop(), 1580);
}

TEST_F(ChannelWindowTest, WelcomePageLeftAloneReplaysTheIntro)
{
    ChannelWindow& w = Open();
    RunToSlogan();
    RunSloganToEnd();
    w.WelcomePageTick();
    ASSERT_TRUE(w.introRepeatTimer->isActive());

    // Takes the display away and starts again with the company label's timer. The stage button
    // returns but stays disabled, so this round cannot be skipped by a click.
    w.IntroRepeatTick();
    EXPECT_FALSE(w.introRepeatTimer->isActive());
    EXPECT_FALSE(w.displayView->Widget()->isVisibleTo(&w));
    EXPECT_TRUE(w.stageButton->isVisibleTo(&w));
    EXPECT_FALSE(w.stageButton->isEnabled());
    EXPECT_TRUE(w.companyRiseTimer->isActive());

    // The texts stay where they ended: one tick each, then "PRESENTS" again.
    EXPECT_EQ(TickUntilStopped(w.companyRiseTimer, &ChannelWindow::CompanyRiseTick), 1);
    EXPECT_FALSE(w.companyLabel->isVisibleTo(&w));
    EXPECT_EQ(TickUntilStopped(w.presentsSlideTimer, &ChannelWindow::PresentsSlideTick), 1);
    EXPECT_TRUE(w.presentsLabel->isVisibleTo(&w));
    w.BannerShowTick();
    w.BannerBlueTick();
    clock_.steadyMs += 5000;
    // The banner kept its place at 80 from the first round, so one tick is enough where the first
    // rise took sixteen.
    EXPECT_EQ(TickUntilStopped(w.bannerRiseTimer, &ChannelWindow::BannerRiseTick), 1);
    RunSloganToEnd();
    // The banner sound and the sound at the end of the rise, once in each of the two rounds.
    EXPECT_EQ(sound_.played.size(), 4u);
    EXPECT_EQ(launcher_.started.size(), 1u);  // the music is not started again
    // The welcome page is fetched afresh.
    w.WelcomePageTick();
    EXPECT_EQ(Display().calls.back(), "DismissPage " + Welcome());
    EXPECT_EQ(Display().loads.back(), Welcome());
}

TEST_F(ChannelWindowTest, FollowingALinkStopsTheReplay)
{
    ChannelWindow& w = Open();
    RunToSlogan();
    RunSloganToEnd();
    w.WelcomePageTick();
    Display().FinishLoad(Welcome());
    EXPECT_TRUE(Display().FollowLink("https://example.org/"));
    // Following the link is enough to stop the replay. The indicator starts at the same moment and
    // runs until the linked page has finished loading.
    EXPECT_FALSE(w.introRepeatTimer->isActive());
    EXPECT_TRUE(w.loadIndicatorTimer->isActive());
    Display().FinishLoad("https://example.org/");
    EXPECT_FALSE(w.loadIndicatorTimer->isActive());
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    EXPECT_TRUE(w.back->isVisibleTo(&w));
}

TEST_F(ChannelWindowTest, StageClickDuringTheFirstStepsShowsTheWelcomePageWithoutReplay)
{
    ChannelWindow& w = Open();
    // Stops well before the 27 ticks of the rise, so the click falls in the first step.
    for (int i = 0; i < 5; ++i) {
        w.CompanyRiseTick();
    }
    w.stageButton->click();
    EXPECT_FALSE(IntroShown());
    EXPECT_FALSE(w.stageButton->isEnabled());
    // The click ends the whole chain and leaves just the welcome page to come. The replay timer is
    // started at the intro's end, which is not reached, and so is the music.
    EXPECT_EQ(IntroTimersActive(),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}));
    w.WelcomePageTick();
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));
    EXPECT_FALSE(w.introRepeatTimer->isActive());
    EXPECT_TRUE(launcher_.started.empty());
    w.stageButton->click();  // disabled now: nothing more happens
    // WelcomePageTick left this timer stopped, and a disabled button ignores click(), so it must
    // still be stopped.
    EXPECT_FALSE(w.welcomePageTimer->isActive());
}

TEST_F(ChannelWindowTest, StageClickDuringTheSloganLetsTheIntroEnd)
{
    ChannelWindow& w = Open();
    RunToSlogan();
    ASSERT_TRUE(w.sloganTimer->isActive());
    w.SloganTick();
    w.stageButton->click();
    // Both timers run now: the click brings the welcome page at once, while the slogan and the
    // steps after it carry on to the normal end.
    EXPECT_TRUE(w.welcomePageTimer->isActive());
    EXPECT_TRUE(w.sloganTimer->isActive());
    w.WelcomePageTick();
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));

    RunSloganToEnd();
    EXPECT_TRUE(w.introRepeatTimer->isActive());
    EXPECT_EQ(launcher_.started.size(), 1u);
    w.WelcomePageTick();
    // The second load comes from the intro's end, which asks for the welcome page again although
    // the click had already brought it.
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome(), Welcome()}));
}

TEST_F(ChannelWindowTest, MusicNeedsBothThePlayerAndTheFile)
{
    // Leaves out the player and the music file. The intro still has to finish, and MusicStarted
    // has to stay false.
    ChannelWindow& w = Open(false);
    RunToSlogan();
    RunSloganToEnd();
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_FALSE(w.MusicStarted());
}

TEST_F(ChannelWindowTest, CategoryButtonEndsEverything)
{
    struct Case {
        // Member pointers let the table name the buttons without a window, and the loop applies
        // them to the window opened for each case.
        QPushButton* ChannelWindow::*button;
        std::string address;
    } cases[] = {
        {&ChannelWindow::channelsButton, ChannelSiteBase(appFolder_) + "channel1/guide.htm"},
        {&ChannelWindow::news, NewsPageAddress},
        {&ChannelWindow::weather, WeatherPageAddress},
        {&ChannelWindow::businessButton, BusinessPageAddress},
        {&ChannelWindow::sportsButton, SportsPageAddress},
        {&ChannelWindow::entertainmentButton, EntertainmentPageAddress},
        {&ChannelWindow::computersButton, ComputersPageAddress},
    };
    for (const Case& c : cases) {
        // The old window goes first, so its timers and views are gone before the next one is built
        // on the same services.
        window_.reset();
        ChannelWindow& w = Open();
        RunToSlogan();
        (w.*c.button)->click();
        EXPECT_FALSE(IntroShown()) << c.address;
        // No intro timer may survive the press, or a later tick could put the welcome page or the
        // replay over the chosen page. The ticker's timer is not among these ten and runs on.
        EXPECT_EQ(IntroTimersActive(), std::vector<bool>(10, false)) << c.address;
        EXPECT_TRUE(w.loadIndicatorTimer->isActive());
        EXPECT_TRUE(w.tickerStepTimer->isActive());
        EXPECT_TRUE(w.displayView->Widget()->isVisibleTo(&w));
        EXPECT_EQ(Display().loads, (std::vector<std::string>{c.address}));
    }
    // The files for the music are there, so an empty list shows that the press came before the
    // intro's end and stopped it.
    EXPECT_TRUE(launcher_.started.empty());  // no music
}

TEST_F(ChannelWindowTest, TickerWalksItsAnchorsAndReloadsEveryQuarterHour)
{
    // Comes before Open because the reload minute is taken from the clock while the window opens:
    // 50 + 15 = 65 passes the hour and becomes 5.
    At(10, 50, 0);
    ChannelWindow& w = Open();
    const std::string page = ChannelSiteBase(appFolder_) + "channel1/scroll.htm";
    EXPECT_EQ(Ticker().loads, (std::vector<std::string>{page}));
    EXPECT_EQ(w.TickerReloadMinute(), 5);  // started in the last quarter: wraps into the next hour
    At(10, 51, 0);
    // Minute 51 is no reload minute, so these ticks only move from anchor to anchor. After anchor
    // 10 the walk returns to 1, and the twelfth tick reaches 2.
    for (int i = 0; i < 12; ++i) {
        w.TickerStepTick();
    }
    std::vector<std::string> expected = {page};
    for (int anchor : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}) {
        expected.push_back(page + "#" + std::to_string(anchor));
    }
    EXPECT_EQ(Ticker().loads, expected);
    EXPECT_TRUE(Ticker().calls.empty());

    At(11, 5, 0);
    // Minute 5 has come: the page is dismissed and loaded without an anchor, and the next reload
    // is due at 5 + 15 = 20. Anchor 3 falls to this tick, so the next one shows 4.
    w.TickerStepTick();
    EXPECT_EQ(Ticker().calls, (std::vector<std::string>{"DismissPage " + page + "#3"}));
    EXPECT_EQ(Ticker().loads.back(), page);
    EXPECT_EQ(w.TickerReloadMinute(), 20);
    w.TickerStepTick();
    EXPECT_EQ(Ticker().loads.back(), page + "#4");
}

TEST_F(ChannelWindowTest, TickerLinkOpensInTheDisplay)
{
    ChannelWindow& w = Open();
    w.CompanyRiseTick();
    EXPECT_FALSE(Ticker().FollowLink("https://apnews.com/"));  // cancelled: the ticker stays
    EXPECT_FALSE(IntroShown());
    EXPECT_EQ(IntroTimersActive(), std::vector<bool>(10, false));
    EXPECT_TRUE(w.tickerStepTimer->isActive());
    // The link loads in the display without the busy indicator, which a category button does
    // start.
    EXPECT_FALSE(w.loadIndicatorTimer->isActive());
    EXPECT_TRUE(w.displayView->Widget()->isVisibleTo(&w));
    EXPECT_EQ(Display().loads, (std::vector<std::string>{"https://apnews.com/"}));
}

class TvNewsTest : public ChannelWindowTest {
protected:
    std::string Clip() const { return TvNewsClipAddress(appFolder_); }
    std::string PointerFile() const { return appFolder_ + "/vdotemp.vdo"; }

    // Stores the document first and reports the load second. The window takes the text when the
    // report comes, so the other order would give it nothing to read.
    void ClipArrives()
    {
        Fetcher().documents[Clip()] = "https://video.example/news.stream";
        Fetcher().FinishLoad(Clip());
    }
};

TEST_F(TvNewsTest, PlayerSettingDecides)
{
    struct Case {
        // Tells a missing key from a stored value: false deletes the key, true writes vdo.
        bool set;
        std::string vdo;
        std::string message;  // empty: the player starts
    } cases[] = {
        {false, "", "Please Configure VDO Settings Under Tessarine's Preferences"},
        {true, "0", "Please Configure VDO Settings Under Tessarine's Preferences"},
        {true, "mpv", "Please Configure VDO Settings Under Tessarine's Preferences"},
        {true, "/no/such/player", "Could Not Locate Your VDO Player. Please Check Your Configuration"},
        {true, "PLAYER", ""},
    };
    // Leaves the player file unwritten, so only the last case, which writes it, can find a player
    // at that path.
    ChannelWindow& w = Open(false);
    for (const Case& c : cases) {
        dialogs_.shown.clear();
        launcher_.started.clear();
        // Clears the pointer file before the press, so the checks below see only what this case
        // wrote.
        std::remove(PointerFile().c_str());
        // "PLAYER" is replaced by the path in the temporary folder. The other values are written
        // to the settings as they stand.
        const std::string vdo = c.vdo == "PLAYER" ? player_ : c.vdo;
        if (c.set) {
            settings_->Write("Settings", "VDO", vdo);
        } else {
            settings_->DeleteKey("Settings", "VDO");
        }
        if (c.vdo == "PLAYER") {
            ASSERT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
        }
        w.tvNewsButton->click();
        EXPECT_EQ(w.cursor().shape(), Qt::SizeAllCursor);
        EXPECT_TRUE(w.loadIndicatorTimer->isActive());
        EXPECT_EQ(Fetcher().loads.back(), Clip());
        ClipArrives();
        EXPECT_FALSE(w.loadIndicatorTimer->isActive());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs_.shown.empty());
            ASSERT_EQ(launcher_.started.size(), 1u);
            EXPECT_EQ(launcher_.started[0].program, player_);
            EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{PointerFile()}));
            // The clip's text goes into the file with CR LF at its end, and the player is started
            // with the path of that file as its only argument.
            EXPECT_EQ(ReadFileBytes(PointerFile()), "https://video.example/news.stream\r\n");
        } else {
            EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{c.message})) << c.vdo;
            EXPECT_TRUE(launcher_.started.empty());
            EXPECT_FALSE(FileExists(PointerFile()));
        }
    }
}

TEST_F(TvNewsTest, OnlyTheFirstReportIsHandledUntilTheNextPress)
{
    ChannelWindow& w = Open(false);
    ASSERT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
    settings_->Write("Settings", "VDO", player_);
    w.tvNewsButton->click();
    EXPECT_FALSE(w.displayView->Widget()->isVisibleTo(&w));  // the display keeps its visibility
    ClipArrives();
    // A second report for the same press. The first has been handled, so the player must not start
    // twice.
    ClipArrives();
    EXPECT_EQ(launcher_.started.size(), 1u);
    // A new press makes the window accept one more report, which brings the count to two.
    w.tvNewsButton->click();
    ClipArrives();
    EXPECT_EQ(launcher_.started.size(), 2u);
}

TEST_F(ChannelWindowTest, NavigationPicturesAndLamps)
{
    ChannelWindow& w = Open();
    w.news->click();
    w.LoadIndicatorTick();
    EXPECT_FALSE(w.refresh_pic->isVisibleTo(&w));  // the busy blink shows the red picture
    EXPECT_TRUE(w.busyPicture->isVisibleTo(&w));
    w.LoadIndicatorTick();
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    // Leaves the indicator on its red picture, so the check after StopClick shows that stopping
    // also restores refresh_pic.
    w.LoadIndicatorTick();
    w.StopClick();
    EXPECT_FALSE(w.loadIndicatorTimer->isActive());
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    w.BackClick();
    w.ForwardClick();
    w.RefreshClick();
    // These are the display's calls in the order of the clicks. The page opened by the news button
    // is not among them, since the fake lists loads separately.
    EXPECT_EQ(Display().calls, (std::vector<std::string>{"StopLoading", "GoBack", "GoForward", "Reload"}));

    w.DisableImagesClick();
    EXPECT_FALSE(w.imagesOnPicture->isVisibleTo(&w));
    EXPECT_FALSE(Display().LoadImages());
    w.EnableImagesClick();
    EXPECT_TRUE(w.imagesOnPicture->isVisibleTo(&w));
    EXPECT_TRUE(Display().LoadImages());
}

}  // namespace
}  // namespace tess
