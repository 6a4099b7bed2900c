/*
 * Drives a channel1 window through its intro, the replay, the page buttons, the ticker, the TV
 * news and the navigation pictures without waiting for a timer. The fixture builds the window from
 * fakes and from files in a temporary folder. A test calls Open first, because the helpers reach
 * through window_, then calls the tick methods itself and moves the fake clock between them. What
 * the window does is read back from the fakes as page loads, sounds, started programs and
 * messages, and the running timers show which step the intro has reached.
 */
#include "channelprog/channel1.h"
#include "channelprog/show_logic.h"
#include "channelprog/sound_player.h"
#include "channels/channel_addresses.h"
#include "channels/channel_picture.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Keeps the paths in the order they were played and makes no sound, so a test can check the latest
// sound as well as the total over two rounds.
class FakeSoundPlayer : public SoundPlayer {
public:
    std::vector<std::string> played;
    void Play(const std::string& path) override { played.push_back(path); }
};

// Holds the services the window is built on and the helpers that bring the intro to a known step.
// gtest makes a new fixture for each test, so neither the clock nor the records carry over.
class Channel1Test : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp at once, and gtest then skips the test body, so no test goes on
    // without its folders.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        appFolder_ = dir_.path().toUtf8().toStdString() + "/app";
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder_ + "/html")));
        settings_ = std::make_unique<SqliteSettingsStore>(dir_.path().toUtf8().toStdString() + "/settings.sqlite3");
        player_ = dir_.path().toUtf8().toStdString() + "/player";
        music_ = appFolder_ + "/html/theme.mid";
        // Sets the wall clock only. The steady clock keeps its initial value until a test calls At
        // or changes steadyMs itself.
        clock_.now = {2026, 12, 13, 10, 50, 0};
    }

    // Builds and loads a new window in place of the one before. The player and the music file need
    // only exist, since the launcher merely records what it is asked to start. With withMusic
    // false neither is written, so a test can decide for itself when the player appears.
    channel1& Open(bool withMusic = true)
    {
        if (withMusic) {
            EXPECT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
            EXPECT_TRUE(WriteFileAtomic(music_, "MThd"));
        }
        window_ = std::make_unique<channel1>(
            ShowServices{*settings_, launcher_, dialogs_, clock_, sound_, components_, appFolder_, player_});
        window_->Load();
        return *window_;
    }

    // These casts hold only because components_ is the fake factory. They also need an open
    // window: window_ is null before Open.
    FakeWebster& Display() { return static_cast<FakeWebster&>(*window_->Webster1); }
    FakeWebster& Ticker() { return static_cast<FakeWebster&>(*window_->Webster2); }
    FakeWebster& Fetcher() { return static_cast<FakeWebster&>(*window_->Webster3); }

    // Sets the time of day and leaves the date alone. Steady time is set outright, not added to,
    // so an earlier time moves it back. At(11, 0, 2) after At(10, 59, 57) puts it 5000 ms further
    // on.
    void At(int hour, int minute, int second)
    {
        clock_.now.hour = hour;
        clock_.now.minute = minute;
        clock_.now.second = second;
        // Time moves on as much on the steady clock, which the pauses follow.
        clock_.steadyMs = IntroClockSeconds(clock_.now) * 1000;
    }

    // Ticks a timer while it runs; how many ticks it took.
    int TickUntilStopped(QTimer* timer, void (channel1::*tick)(), int limit = 200)
    {
        int ticks = 0;
        // The limit keeps a timer that never stops from hanging the test. The count of 200 then
        // fails a comparison with the expected ticks.
        while (timer->isActive() && ticks < limit) {
            (window_.get()->*tick)();
            ++ticks;
        }
        return ticks;
    }

    // Runs the intro from its start to the end of the product name's rise.
    void RunToSlogan()
    {
        channel1& w = *window_;
        TickUntilStopped(w.Timer1, &channel1::Timer1Tick);
        TickUntilStopped(w.Timer2, &channel1::Timer2Tick);
        w.Timer3Tick();
        w.Timer4Tick();
        // Exactly the pause before the rise. With less, the ticks would leave Text3 at 1680 and
        // the loop below would run to its limit.
        clock_.steadyMs += 5000;
        TickUntilStopped(w.Timer5, &channel1::Timer5Tick);
    }

    void RunSloganToEnd()
    {
        channel1& w = *window_;
        clock_.steadyMs += 60000;  // well past the slogan's pause
        // The fake clock stands still during this loop, so the pause must be over before it begins
        // or Timer7 would not stop.
        TickUntilStopped(w.Timer7, &channel1::Timer7Tick);
        TickUntilStopped(w.Timer8, &channel1::Timer8Tick);
        w.Timer9Tick();
    }

    bool IntroShown() const
    {
        // isVisibleTo tells whether a child would show if the window did, so the answer does not
        // depend on the window being on screen.
        const channel1& w = *window_;
        return w.Text1->isVisibleTo(&w) || w.Text2->isVisibleTo(&w) || w.Text3->isVisibleTo(&w)
               || w.Text7->isVisibleTo(&w) || w.Text8->isVisibleTo(&w);
    }

    // The result follows the order Timer1 to Timer10, so position 0 is Timer1 and position 9 is
    // Timer10. Timer11 and Timer17 are left out and checked by themselves, since they do not
    // belong to the intro.
    std::vector<bool> IntroTimersActive() const
    {
        const channel1& w = *window_;
        std::vector<bool> active;
        for (QTimer* t : {w.Timer1, w.Timer2, w.Timer3, w.Timer4, w.Timer5, w.Timer6, w.Timer7, w.Timer8, w.Timer9,
                          w.Timer10}) {
            active.push_back(t->isActive());
        }
        return active;
    }

    std::string Welcome() const { return ChannelSiteBase(appFolder_) + "channel1/welcome.htm"; }

    // Declared first and so destroyed last: the folder is removed only after the settings store
    // inside it has been closed.
    QTemporaryDir dir_;
    std::string appFolder_;
    std::string player_;
    std::string music_;
    std::unique_ptr<SqliteSettingsStore> settings_;
    FakeLauncher launcher_;
    FakeDialogs dialogs_;
    FakeClock clock_;
    FakeSoundPlayer sound_;
    FakeComponentFactory components_;
    // Declared last and so destroyed first, while the services it was given still exist.
    std::unique_ptr<channel1> window_;
};

TEST_F(Channel1Test, IntroRunsStepByStep)
{
    channel1& w = Open();
    EXPECT_EQ(w.windowTitle().toStdString(), "Tessarine Channel 1");
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_TRUE(w.Timer17->isActive());
    EXPECT_TRUE(w.Text1->isVisibleTo(&w));

    // Step 1: Text1 rises to 660 in 27 ticks.
    EXPECT_EQ(TickUntilStopped(w.Timer1, &channel1::Timer1Tick), 27);
    EXPECT_EQ(w.Text1Top(), 660);
    EXPECT_TRUE(w.Timer2->isActive());

    // Step 2: "PRESENTS" slides to exactly 3960.
    EXPECT_EQ(TickUntilStopped(w.Timer2, &channel1::Timer2Tick), 28);
    EXPECT_EQ(w.Text2Left(), 3960);
    EXPECT_TRUE(w.Text2->isVisibleTo(&w));
    EXPECT_TRUE(w.Timer3->isActive());

    // Step 3: the product name and the first sound.
    w.Timer3Tick();
    EXPECT_FALSE(w.Timer3->isActive());
    EXPECT_FALSE(w.Text1->isVisibleTo(&w));
    EXPECT_FALSE(w.Text2->isVisibleTo(&w));
    EXPECT_TRUE(w.Text3->isVisibleTo(&w));
    EXPECT_EQ(sound_.played, (std::vector<std::string>{appFolder_ + "/html/vantiro.wav"}));

    // Steps 4 and 5: a 5-second pause begun in the last seconds of a minute, then the rise to 80.
    At(10, 59, 57);
    // This tick begins the pause at 10:59:57, so it ends at 11:00:02. A count made from the
    // seconds field alone would go wrong at the turn of the minute.
    w.Timer4Tick();
    EXPECT_FALSE(w.Timer4->isActive());
    EXPECT_EQ(w.Text3->palette().color(QPalette::Window), QColor(0, 0, 255));
    for (int s : {57, 58, 59}) {
        At(10, 59, s);
        w.Timer5Tick();
    }
    At(11, 0, 1);
    w.Timer5Tick();
    EXPECT_EQ(w.Text3Top(), 1680);
    At(11, 0, 2);
    // The pause is over and each tick moves Text3 up by 100: 1680 - 15 * 100 = 180.
    for (int i = 0; i < 15; ++i) {
        w.Timer5Tick();
    }
    EXPECT_EQ(w.Text3Top(), 180);
    EXPECT_TRUE(w.Timer5->isActive());
    At(11, 59, 56);
    // The sixteenth step, 180 - 100 = 80, ends the rise. The slogan's 8 seconds count from this
    // tick, which is why it is made at 11:59:56.
    w.Timer5Tick();
    EXPECT_FALSE(w.Timer5->isActive());
    EXPECT_EQ(w.Text3Top(), 80);
    EXPECT_EQ(sound_.played.back(), appFolder_ + "/html/african2.wav");
    EXPECT_TRUE(w.Timer7->isActive());

    // Step 6: the slogan for 8 seconds, across the hour.
    At(12, 0, 3);
    // Seven of the 8 seconds have passed, so the slogan shows and its timer runs on. The tick at
    // 12:00:04 completes them.
    w.Timer7Tick();
    EXPECT_TRUE(w.Text7->isVisibleTo(&w));
    EXPECT_TRUE(w.Timer7->isActive());
    At(12, 0, 4);
    w.Timer7Tick();
    EXPECT_FALSE(w.Timer7->isActive());
    EXPECT_FALSE(w.Text7->isVisibleTo(&w));
    EXPECT_TRUE(w.Timer8->isActive());

    // Step 7: the word roll of 11 words.
    std::vector<std::string> words;
    while (w.Timer8->isActive()) {
        w.Timer8Tick();
        // The tick that stops Timer8 ends the roll and is not counted as a word, so eleven words
        // take twelve ticks.
        if (w.Timer8->isActive()) {
            words.push_back(w.Text8->text().toStdString());
        }
    }
    EXPECT_EQ(words.size(), 11u);
    EXPECT_EQ(words.front(), "VANTIROVISION");
    EXPECT_EQ(words.back(), "COMPUTERS");
    EXPECT_FALSE(w.Text8->isVisibleTo(&w));
    EXPECT_TRUE(w.Timer9->isActive());

    // Step 8: the intro ends and the music starts once.
    w.Timer9Tick();
    EXPECT_FALSE(IntroShown());
    EXPECT_FALSE(w.Command15->isVisibleTo(&w));
    EXPECT_FALSE(w.Command15->isEnabled());
    // The two timers left running are Timer6, which brings the welcome page, and Timer10, which
    // replays the intro.
    EXPECT_EQ(IntroTimersActive(),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false, true}));
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, player_);
    EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{music_}));

    // Step 9: the welcome page.
    w.Timer6Tick();
    EXPECT_FALSE(w.Timer6->isActive());
    EXPECT_TRUE(w.Webster1->Widget()->isVisibleTo(&w));
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));
}

TEST_F(Channel1Test, PausesFollowTheSteadyClockNotTheWallClock)
{
    channel1& w = Open();
    // The wall clock stands just before a new year and the steady clock has an unrelated value, so
    // a pause worked out from the date and time would be noticed.
    clock_.now = {2026, 12, 31, 23, 59, 58};
    clock_.steadyMs = 1000000;
    TickUntilStopped(w.Timer1, &channel1::Timer1Tick);
    TickUntilStopped(w.Timer2, &channel1::Timer2Tick);
    w.Timer3Tick();
    w.Timer4Tick();
    // The wall clock is set back an hour during the 5-second pause: the pause still ends on time.
    clock_.now = {2026, 12, 31, 22, 59, 58};
    // At 4999 ms Text3 must still be at 1680. One millisecond more completes the 5000, and the
    // first step takes it to 1580.
    clock_.steadyMs += 4999;
    w.Timer5Tick();
    EXPECT_EQ(w.Text3Top(), 1680);
    clock_.steadyMs += 1;
    w.Timer5Tick();
    EXPECT_EQ(w.Text3Top(), 1580);
}

TEST_F(Channel1Test, WelcomePageLeftAloneReplaysTheIntro)
{
    channel1& w = Open();
    RunToSlogan();
    RunSloganToEnd();
    w.Timer6Tick();
    ASSERT_TRUE(w.Timer10->isActive());

    // The replay hides the display and brings the stage button back disabled, so a click cannot
    // cut this round short.
    w.Timer10Tick();
    EXPECT_FALSE(w.Timer10->isActive());
    EXPECT_FALSE(w.Webster1->Widget()->isVisibleTo(&w));
    EXPECT_TRUE(w.Command15->isVisibleTo(&w));
    EXPECT_FALSE(w.Command15->isEnabled());
    EXPECT_TRUE(w.Timer1->isActive());

    // The texts stay where they ended: one tick each, then "PRESENTS" again.
    EXPECT_EQ(TickUntilStopped(w.Timer1, &channel1::Timer1Tick), 1);
    EXPECT_FALSE(w.Text1->isVisibleTo(&w));
    EXPECT_EQ(TickUntilStopped(w.Timer2, &channel1::Timer2Tick), 1);
    EXPECT_TRUE(w.Text2->isVisibleTo(&w));
    w.Timer3Tick();
    w.Timer4Tick();
    clock_.steadyMs += 5000;
    // Text3 already stands at 80, so the first tick after the pause ends the rise. The first round
    // needed sixteen.
    EXPECT_EQ(TickUntilStopped(w.Timer5, &channel1::Timer5Tick), 1);
    RunSloganToEnd();
    // Each round plays two sounds, and there were two rounds.
    EXPECT_EQ(sound_.played.size(), 4u);
    EXPECT_EQ(launcher_.started.size(), 1u);  // the music is not started again
    // The welcome page is fetched afresh.
    w.Timer6Tick();
    EXPECT_EQ(Display().calls.back(), "DismissPage " + Welcome());
    EXPECT_EQ(Display().loads.back(), Welcome());
}

TEST_F(Channel1Test, FollowingALinkStopsTheReplay)
{
    channel1& w = Open();
    RunToSlogan();
    RunSloganToEnd();
    w.Timer6Tick();
    Display().FinishLoad(Welcome());
    EXPECT_TRUE(Display().FollowLink("https://example.org/"));
    // The replay is called off when the link is followed, before the new page has arrived, so a
    // slow page is not covered by the intro.
    EXPECT_FALSE(w.Timer10->isActive());
    EXPECT_TRUE(w.Timer11->isActive());
    Display().FinishLoad("https://example.org/");
    EXPECT_FALSE(w.Timer11->isActive());
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    EXPECT_TRUE(w.back->isVisibleTo(&w));
}

TEST_F(Channel1Test, StageClickDuringTheFirstStepsShowsTheWelcomePageWithoutReplay)
{
    channel1& w = Open();
    // Five of the 27 ticks leave Text1 still on its way up.
    for (int i = 0; i < 5; ++i) {
        w.Timer1Tick();
    }
    w.Command15->click();
    EXPECT_FALSE(IntroShown());
    EXPECT_FALSE(w.Command15->isEnabled());
    // Only Timer6 is left. With Timer10 stopped the intro does not come back, and Timer9's step,
    // which starts the music, is never reached.
    EXPECT_EQ(IntroTimersActive(),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}));
    w.Timer6Tick();
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));
    EXPECT_FALSE(w.Timer10->isActive());
    EXPECT_TRUE(launcher_.started.empty());
    w.Command15->click();  // disabled now: nothing more happens
    // Timer6Tick has stopped this timer, so a click that still counted would show up as the timer
    // running again.
    EXPECT_FALSE(w.Timer6->isActive());
}

TEST_F(Channel1Test, StageClickDuringTheSloganLetsTheIntroEnd)
{
    channel1& w = Open();
    RunToSlogan();
    ASSERT_TRUE(w.Timer7->isActive());
    w.Timer7Tick();
    w.Command15->click();
    // A click this late brings the welcome page early but does not cancel the intro: Timer7 runs
    // on beside Timer6.
    EXPECT_TRUE(w.Timer6->isActive());
    EXPECT_TRUE(w.Timer7->isActive());
    w.Timer6Tick();
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome()}));

    RunSloganToEnd();
    EXPECT_TRUE(w.Timer10->isActive());
    EXPECT_EQ(launcher_.started.size(), 1u);
    w.Timer6Tick();
    // The page is loaded once for the click and once more for the intro's own end.
    EXPECT_EQ(Display().loads, (std::vector<std::string>{Welcome(), Welcome()}));
}

TEST_F(Channel1Test, MusicNeedsBothThePlayerAndTheFile)
{
    // Neither file is written, so the intro runs to its end without starting a program.
    channel1& w = Open(false);
    RunToSlogan();
    RunSloganToEnd();
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_FALSE(w.MusicStarted());
}

TEST_F(Channel1Test, CategoryButtonEndsEverything)
{
    struct Case {
        // A pointer to member names the button before a window exists, which the table needs
        // because the loop opens a new window for each case.
        QPushButton* channel1::*button;
        std::string address;
    } cases[] = {
        {&channel1::Command1, ChannelSiteBase(appFolder_) + "channel1/guide.htm"},
        {&channel1::news, NewsPageAddress},
        {&channel1::weather, WeatherPageAddress},
        {&channel1::Command11, BusinessPageAddress},
        {&channel1::Command4, SportsPageAddress},
        {&channel1::Command7, EntertainmentPageAddress},
        {&channel1::Command14, ComputersPageAddress},
    };
    for (const Case& c : cases) {
        // Destroys the old window before the next one is built. The assignment in Open alone would
        // let both exist for a moment.
        window_.reset();
        channel1& w = Open();
        RunToSlogan();
        (w.*c.button)->click();
        EXPECT_FALSE(IntroShown()) << c.address;
        // This covers Timer6 and Timer10 too, so neither the welcome page nor a replay can replace
        // the chosen page.
        EXPECT_EQ(IntroTimersActive(), std::vector<bool>(10, false)) << c.address;
        EXPECT_TRUE(w.Timer11->isActive());
        EXPECT_TRUE(w.Timer17->isActive());
        EXPECT_TRUE(w.Webster1->Widget()->isVisibleTo(&w));
        EXPECT_EQ(Display().loads, (std::vector<std::string>{c.address}));
    }
    // Open wrote both the player and the music file, so it is the ended intro that keeps the music
    // from starting.
    EXPECT_TRUE(launcher_.started.empty());  // no music
}

TEST_F(Channel1Test, TickerWalksItsAnchorsAndReloadsEveryQuarterHour)
{
    // The time is set before Open because the window works out its first reload minute while it
    // opens: 50 + 15 = 65, and 65 - 60 = 5.
    At(10, 50, 0);
    channel1& w = Open();
    const std::string page = ChannelSiteBase(appFolder_) + "channel1/scroll.htm";
    EXPECT_EQ(Ticker().loads, (std::vector<std::string>{page}));
    EXPECT_EQ(w.TickerReloadMinute(), 5);  // started in the last quarter: wraps into the next hour
    At(10, 51, 0);
    // Ten ticks visit the ten anchors and two more begin again at 1 and 2. Minute 51 is not the
    // reload minute, so the page is not dismissed.
    for (int i = 0; i < 12; ++i) {
        w.Timer17Tick();
    }
    std::vector<std::string> expected = {page};
    for (int anchor : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}) {
        expected.push_back(page + "#" + std::to_string(anchor));
    }
    EXPECT_EQ(Ticker().loads, expected);
    EXPECT_TRUE(Ticker().calls.empty());

    At(11, 5, 0);
    // The reload tick loads the page without an anchor and moves the next reload to 5 + 15 = 20.
    // It uses up anchor 3, so the walk goes on at 4.
    w.Timer17Tick();
    EXPECT_EQ(Ticker().calls, (std::vector<std::string>{"DismissPage " + page + "#3"}));
    EXPECT_EQ(Ticker().loads.back(), page);
    EXPECT_EQ(w.TickerReloadMinute(), 20);
    w.Timer17Tick();
    EXPECT_EQ(Ticker().loads.back(), page + "#4");
}

TEST_F(Channel1Test, TickerLinkOpensInTheDisplay)
{
    channel1& w = Open();
    w.Timer1Tick();
    EXPECT_FALSE(Ticker().FollowLink("https://apnews.com/"));  // cancelled: the ticker stays
    EXPECT_FALSE(IntroShown());
    EXPECT_EQ(IntroTimersActive(), std::vector<bool>(10, false));
    EXPECT_TRUE(w.Timer17->isActive());
    // Unlike a category button, a ticker link does not start the busy blink.
    EXPECT_FALSE(w.Timer11->isActive());
    EXPECT_TRUE(w.Webster1->Widget()->isVisibleTo(&w));
    EXPECT_EQ(Display().loads, (std::vector<std::string>{"https://apnews.com/"}));
}

class TvNewsTest : public Channel1Test {
protected:
    std::string Clip() const { return TvNewsClipAddress(appFolder_); }
    std::string PointerFile() const { return appFolder_ + "/vdotemp.vdo"; }

    // The clip's text must be in place before the load is reported as finished, because the window
    // reads it on that report.
    void ClipArrives()
    {
        Fetcher().documents[Clip()] = "https://video.example/news.stream";
        Fetcher().FinishLoad(Clip());
    }
};

TEST_F(TvNewsTest, PlayerSettingDecides)
{
    struct Case {
        // False removes the key, so that a missing setting is tried apart from a stored "0".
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
    // Opened without the player file, so that it first exists when the last case writes it.
    channel1& w = Open(false);
    for (const Case& c : cases) {
        dialogs_.shown.clear();
        launcher_.started.clear();
        // Removed before each press, so that a missing or present file speaks for this case alone.
        std::remove(PointerFile().c_str());
        const std::string vdo = c.vdo == "PLAYER" ? player_ : c.vdo;
        if (c.set) {
            settings_->Write("Settings", "VDO", vdo);
        } else {
            settings_->DeleteKey("Settings", "VDO");
        }
        if (c.vdo == "PLAYER") {
            ASSERT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
        }
        w.Command8->click();
        EXPECT_EQ(w.cursor().shape(), Qt::SizeAllCursor);
        EXPECT_TRUE(w.Timer11->isActive());
        EXPECT_EQ(Fetcher().loads.back(), Clip());
        ClipArrives();
        EXPECT_FALSE(w.Timer11->isActive());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs_.shown.empty());
            ASSERT_EQ(launcher_.started.size(), 1u);
            EXPECT_EQ(launcher_.started[0].program, player_);
            EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{PointerFile()}));
            // The player is given the path of this file, not the stream address. The file holds
            // the clip's text with CR LF added.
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
    channel1& w = Open(false);
    ASSERT_TRUE(WriteFileAtomic(player_, "#!/bin/sh\n"));
    settings_->Write("Settings", "VDO", player_);
    w.Command8->click();
    EXPECT_FALSE(w.Webster1->Widget()->isVisibleTo(&w));  // the display keeps its visibility
    ClipArrives();
    // The first report used up the press, so this one starts nothing. Only another press makes the
    // window listen again.
    ClipArrives();
    EXPECT_EQ(launcher_.started.size(), 1u);
    w.Command8->click();
    ClipArrives();
    EXPECT_EQ(launcher_.started.size(), 2u);
}

TEST_F(Channel1Test, NavigationPicturesAndLamps)
{
    channel1& w = Open();
    w.news->click();
    w.Timer11Tick();
    EXPECT_FALSE(w.refresh_pic->isVisibleTo(&w));  // the busy blink shows the red picture
    EXPECT_TRUE(w.Picture4->isVisibleTo(&w));
    w.Timer11Tick();
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    // The third tick turns the blink to red again, so StopClick has to bring refresh_pic back
    // itself.
    w.Timer11Tick();
    w.StopClick();
    EXPECT_FALSE(w.Timer11->isActive());
    EXPECT_TRUE(w.refresh_pic->isVisibleTo(&w));
    w.BackClick();
    w.ForwardClick();
    w.RefreshClick();
    // The fake keeps page loads in a list of their own, so the load made by the news button does
    // not appear here.
    EXPECT_EQ(Display().calls, (std::vector<std::string>{"StopLoading", "GoBack", "GoForward", "Reload"}));

    w.Picture2Click();
    EXPECT_FALSE(w.Picture2->isVisibleTo(&w));
    EXPECT_FALSE(Display().LoadImages());
    w.Picture3Click();
    EXPECT_TRUE(w.Picture2->isVisibleTo(&w));
    EXPECT_TRUE(Display().LoadImages());
}

}  // namespace
}  // namespace tess
