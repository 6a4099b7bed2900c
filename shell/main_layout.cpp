#include "shell/main_layout.h"

#include <algorithm>

namespace tess {

namespace {

constexpr int kIcon = 495;
constexpr int kBrowserLeft = 120;
constexpr int kBrowserTop = 1080;
constexpr int kUpperRowTop = 240;
constexpr int kAddressWidth = 3975;
constexpr int kRowHeight = 285;
constexpr int kTitleWidth = 5415;
constexpr int kTitleTop = 720;
constexpr int kTitleHeight = 315;
constexpr int kBackdropWidth = 3735;
constexpr int kCaptionHeight = 285;
constexpr int kIconColumn = 240;  // the mail view's icons, from the browser view's left edge
constexpr int kSearchGap = 60;

TwipRect Icon(int left, int top)
{
    return {left, top, kIcon, kIcon};
}

}  // namespace

MainLayout ComputeMainLayout(int w, int h, int t)
{
    MainLayout l;

    const int browserWidth = w - 200;
    // h - 1.5 * (1080 - t + 750), kept in whole twips.
    const int browserHeight = h - (3 * (kBrowserTop - t + 750)) / 2;
    l.browser = {kBrowserLeft, kBrowserTop, browserWidth, browserHeight};
    l.x = browserWidth / 2;
    const int x = l.x;

    // Lower row: 120 twips below the browser view's bottom edge.
    const int rowTop = browserHeight + 1200;
    const int fieldTop = rowTop + 120;
    l.addressBox = {x, fieldTop, kAddressWidth, kRowHeight};
    l.urlButton = {x - 600, fieldTop, 495, kRowHeight};
    l.greyBox = {x - 735, rowTop, kAddressWidth + 735 + 120, kIcon};
    l.forwardIcon = Icon(x - 1345, rowTop);
    l.imagesLamp = Icon(x - 1945, rowTop);
    l.activityIcon = Icon(x - 2545, rowTop);
    l.stopIcon = Icon(x - 3145, rowTop);
    l.backIcon = Icon(x - 3745, rowTop);

    l.mailViewIcon = Icon(x, kUpperRowTop);
    l.composeIcon = Icon(x - 600, kUpperRowTop);
    l.mailCheckIcon = Icon(x - 1200, kUpperRowTop);
    l.openIcon = Icon(x - 1800, kUpperRowTop);
    l.preferencesIcon = Icon(x + 600, kUpperRowTop);
    l.exitIcon = Icon(x + 1200, kUpperRowTop);
    l.rowBackdrop = {x - kBackdropWidth / 2 - 50, kUpperRowTop - 60, kBackdropWidth, kIcon + 120};

    l.titleLine = {x - kTitleWidth / 2, kTitleTop, kTitleWidth, kTitleHeight};

    // The mail view takes the browser view's place: its icons in a column at the left, the search
    // box and under it the list in the rest, growing with the window.
    const int iconLeft = kBrowserLeft + kIconColumn;
    const int listLeft = iconLeft + kIcon + kIconColumn;
    const int listWidth = std::max(kBrowserLeft + browserWidth - listLeft, 2 * kIcon);
    l.searchBox = {listLeft, kBrowserTop, listWidth, kRowHeight};
    const int listTop = kBrowserTop + kRowHeight + kSearchGap;
    l.mailList = {listLeft, listTop, listWidth, std::max(browserHeight - kRowHeight - kSearchGap, 2 * kIcon)};
    auto caption = [iconLeft](int top) { return TwipRect{iconLeft - 120, top, kIcon + 240, kCaptionHeight}; };
    l.openPic = Icon(iconLeft, 1320);
    l.openCaption = caption(1800);
    l.replyPic = Icon(iconLeft, 2280);
    l.replyCaption = caption(2760);
    l.forwardPic = Icon(iconLeft, 3240);
    l.forwardCaption = caption(3720);
    l.deletePic = Icon(iconLeft, 4200);
    l.deleteCaption = caption(4680);
    return l;
}

}  // namespace tess
