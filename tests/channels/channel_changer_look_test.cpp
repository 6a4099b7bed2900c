#include "channels/channel_changer.h"
#include "tests/channels/channel_suite.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

// The changer as the user sees it on a real display: dark blue, a light yellow readout with the
// typed number, and the channel list. TESS_SHOT_FILE, when set, keeps the picture.
TEST(ChannelChangerLook, ShowsTheChangerOnScreen)
{
    ChannelSuite t;
    t.Start();
    t.settings->Write("Channels", "12", "Weather Desk");
    t.settings->Write("Chanact", "12", "http://weather.example/");
    t.suite().ShowChannels();
    ChannelChanger& c = *t.suite().Changer();
    c.DigitClick('1');
    c.DigitClick('2');
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    QTest::qWait(300);

    QImage shot = c.screen()->grabWindow(c.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* file = std::getenv("TESS_SHOT_FILE")) {
        shot.save(QString::fromLocal8Bit(file), "PNG");
    }
    EXPECT_EQ(shot.pixelColor(124, 20), QColor(0, 0, 192));     // between readout and "&Enter"
    EXPECT_EQ(shot.pixelColor(10, 14), QColor(255, 255, 192));  // the readout's left end
    EXPECT_EQ(c.nameList->currentRow(), 1);
}

}  // namespace
}  // namespace tess
