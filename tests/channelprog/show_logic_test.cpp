/*
 * Checks the plain rules behind the show: clock arithmetic, the word roll, the ticker's cycle and
 * reload minute, and the tests on player paths and clip addresses. The tests pass fixed values
 * straight to the functions and compare the results, so they need no window and share no state.
 */
#include "channelprog/show_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

TEST(IntroClockSeconds, CountAcrossMinutesHoursDaysAndYears)
{
    struct Case {
        LocalTime from;
        LocalTime to;
        long long seconds;
    } cases[] = {
        {{2026, 12, 13, 10, 59, 57}, {2026, 12, 13, 11, 0, 2}, 5},
        {{2026, 12, 13, 10, 15, 59}, {2026, 12, 13, 10, 16, 0}, 1},
        {{2026, 12, 31, 23, 59, 55}, {2027, 1, 1, 0, 0, 3}, 8},
        {{2028, 2, 28, 23, 59, 59}, {2028, 2, 29, 0, 0, 0}, 1},
        {{2028, 2, 29, 12, 0, 0}, {2028, 3, 1, 12, 0, 0}, 86400},
    };
    // Differences between two readings are compared, so carries show up directly: 2028 is a leap
    // year, so one second after 28 February 23:59:59 is the 29th.
    for (const Case& c : cases) {
        EXPECT_EQ(IntroClockSeconds(c.to) - IntroClockSeconds(c.from), c.seconds);
    }
    EXPECT_EQ(IntroClockSeconds({1970, 1, 1, 0, 0, 0}), 0);
}

TEST(WordRoll, ElevenWordsInOrder)
{
    std::vector<std::string> words;
    // Runs from 0 through kRollWords + 1 and skips null results, so an extra word at either edge
    // would fail the comparison.
    for (int i = 0; i <= kRollWords + 1; ++i) {
        if (const char* word = RollWord(i)) {
            words.push_back(word);
        }
    }
    EXPECT_EQ(words, (std::vector<std::string>{"VANTIROVISION", "CHANNELS", "NEWS", "WEATHER", "BUSINESS", "SPORTS",
                                               "ENTERTAINMENT", "COMMUNICATIONS", "SHOPPING", "BANKING",
                                               "COMPUTERS"}));
}

TEST(Ticker, AnchorsAndReloadMinute)
{
    std::vector<int> anchors;
    int anchor = 1;
    // Twelve steps are enough to see the wrap from 10 back to 1.
    for (int i = 0; i < 12; ++i) {
        anchors.push_back(anchor);
        anchor = NextTickerAnchor(anchor);
    }
    EXPECT_EQ(anchors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
    // The reload falls 15 minutes on, modulo 60: 45 + 15 gives 0, and 59 + 15 = 74 gives 14.
    EXPECT_EQ(TickerReloadMinute(0), 15);
    EXPECT_EQ(TickerReloadMinute(44), 59);
    EXPECT_EQ(TickerReloadMinute(45), 0);
    EXPECT_EQ(TickerReloadMinute(59), 14);
}

TEST(VideoPlayer, ConfiguredPathThatExists)
{
    // A bare name such as "mpv" counts as not configured even when the flag says the file exists;
    // Missing is reported only for a full path.
    EXPECT_EQ(CheckVideoPlayer("0", true), PlayerCheck::NotConfigured);
    EXPECT_EQ(CheckVideoPlayer("", false), PlayerCheck::NotConfigured);
    EXPECT_EQ(CheckVideoPlayer("mpv", true), PlayerCheck::NotConfigured);
    EXPECT_EQ(CheckVideoPlayer("/usr/bin/none", false), PlayerCheck::Missing);
    EXPECT_EQ(CheckVideoPlayer("/usr/bin/mpv", true), PlayerCheck::Ready);
}

TEST(VideoPlayer, ClipAddressesNameVdo)
{
    EXPECT_TRUE(IsClipAddress("http://video.example/news.vdo"));
    EXPECT_TRUE(IsClipAddress("FILE:///x/NEWS.VDO"));
    EXPECT_FALSE(IsClipAddress("http://video.example/news.mp4"));
}

}  // namespace
}  // namespace tess
