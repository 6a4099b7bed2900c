/*
 * Pins the arithmetic that places the main window's controls, and the texts its title line shows
 * while a page loads. ComputeMainLayout takes the frame's width, height and top in twips, 15 to a
 * pixel, and the checks recompute its places from those three numbers, so no window is needed.
 * LoadStatusTitle is checked as a plain table from state number to text.
 */
#include "shell/load_status.h"
#include "shell/main_layout.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// A maximized 1280 x 1024 window whose frame sits 4 pixels above the screen.
TEST(MainLayout, MaximizedWindow)
{
    // In pixels times 15: 1280 gives 19200, 1024 gives 15360, and 4 above the screen gives -60.
    const MainLayout l = ComputeMainLayout(19200, 15360, -60);

    EXPECT_EQ(l.browser.left, 120);
    EXPECT_EQ(l.browser.top, 1080);
    EXPECT_EQ(l.browser.width, 19000);
    EXPECT_EQ(l.browser.height, 15360 - 2835);  // 1.5 * (1080 + 60 + 750)
    // Half the view's width, 19000 / 2, not half the window's 19200; the offsets below are counted
    // from it.
    EXPECT_EQ(l.x, 9500);

    const int rowTop = l.browser.height + 1200;
    EXPECT_EQ(rowTop, l.browser.top + l.browser.height + 120);
    struct Expect {
        const TwipRect& rect;
        int left;
        int top;
    };
    // A row that repeats the place's own coordinate, as titleLine does for its top, pins only the
    // other one. The mail icons go down in steps of 960, each caption 480 under its picture.
    const Expect lower[] = {
        {l.addressBox, 9500, rowTop + 120},
        {l.urlButton, 9500 - 600, rowTop + 120},
        {l.greyBox, 9500 - 735, rowTop},
        {l.forwardIcon, 9500 - 1345, rowTop},
        {l.imagesLamp, 9500 - 1945, rowTop},
        {l.activityIcon, 9500 - 2545, rowTop},
        {l.stopIcon, 9500 - 3145, rowTop},
        {l.backIcon, 9500 - 3745, rowTop},
        {l.mailViewIcon, 9500, 240},
        {l.composeIcon, 9500 - 600, 240},
        {l.mailCheckIcon, 9500 - 1200, 240},
        {l.openIcon, 9500 - 1800, 240},
        {l.preferencesIcon, 9500 + 600, 240},
        {l.exitIcon, 9500 + 1200, 240},
        {l.titleLine, 9500 - 5415 / 2, l.titleLine.top},
        {l.openPic, 360, 1320},
        {l.openCaption, l.openCaption.left, 1800},
        {l.replyPic, 360, 2280},
        {l.replyCaption, l.replyCaption.left, 2760},
        {l.forwardPic, 360, 3240},
        {l.forwardCaption, l.forwardCaption.left, 3720},
        {l.deletePic, 360, 4200},
        {l.deleteCaption, l.deleteCaption.left, 4680},
    };
    for (const auto& e : lower) {
        EXPECT_EQ(e.rect.left, e.left);
        EXPECT_EQ(e.rect.top, e.top);
    }
    EXPECT_EQ(l.addressBox.width, 3975);
    EXPECT_EQ(l.titleLine.width, 5415);
    // The mail view fills the browser view's place beside its icon column: the search box at the
    // top, the list under it down to the browser view's bottom edge.
    EXPECT_EQ(l.searchBox.left, l.mailList.left);
    EXPECT_EQ(l.searchBox.top, l.browser.top);
    EXPECT_EQ(l.searchBox.width, l.mailList.width);
    EXPECT_GT(l.mailList.top, l.searchBox.top + l.searchBox.height);
    EXPECT_GT(l.mailList.left, l.openPic.left + l.openPic.width);
    EXPECT_EQ(l.mailList.left + l.mailList.width, l.browser.left + l.browser.width);
    EXPECT_EQ(l.mailList.top + l.mailList.height, l.browser.top + l.browser.height);
    // Integer division: 3735 / 2 is 1867, so the backdrop starts at 7583.
    EXPECT_EQ(l.rowBackdrop.left, 9500 - 3735 / 2 - 50);
    EXPECT_EQ(l.rowBackdrop.width, 3735);
    EXPECT_EQ(l.backIcon.width, 495);
    EXPECT_EQ(l.backIcon.height, 495);
}

TEST(MainLayout, SmallWindowMovesTheRowsWithTheView)
{
    // Nothing is clipped by rule: a window smaller than its controls gives overlapping places.
    const MainLayout l = ComputeMainLayout(3000, 2400, 0);
    EXPECT_EQ(l.browser.width, 2800);
    // With the frame's top at 0 the height loses 1.5 * (1080 + 750) = 2745, which leaves -345: a
    // negative height is passed on, not raised to 0.
    EXPECT_EQ(l.browser.height, 2400 - 2745);
    EXPECT_EQ(l.x, 1400);
    EXPECT_EQ(l.backIcon.left, 1400 - 3745);
    EXPECT_EQ(l.addressBox.top, l.browser.height + 1320);
}

TEST(LoadStatusTitle, TitleLineTexts)
{
    // States outside 1 to 6 give a null pointer, not an empty string, so a caller must test the
    // result before using it.
    EXPECT_EQ(LoadStatusTitle(0), nullptr);
    EXPECT_STREQ(LoadStatusTitle(1), "Connecting");
    EXPECT_STREQ(LoadStatusTitle(2), "Waiting For Server");
    EXPECT_STREQ(LoadStatusTitle(3), "Loading Page");
    EXPECT_STREQ(LoadStatusTitle(4), "Loading Images");
    EXPECT_STREQ(LoadStatusTitle(5), "Load Failed");
    EXPECT_STREQ(LoadStatusTitle(6), "Server Error");
    EXPECT_EQ(LoadStatusTitle(7), nullptr);
    EXPECT_EQ(LoadStatusTitle(-1), nullptr);
}

}  // namespace
}  // namespace tess
