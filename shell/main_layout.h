#pragma once

#include "platform/twips.h"

namespace tess {

// A control's place in twips, relative to the window's client area.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where every control of the main window goes for a window of outer width w and height h (twips)
// whose top edge is at t (twips, negative for a maximized window on some desktops).
struct MainLayout {
    int x = 0;  // half the browser view's width
    TwipRect browser;
    // Lower row, left to right.
    TwipRect backIcon, stopIcon, activityIcon, imagesLamp, forwardIcon, greyBox, urlButton, addressBox;
    // Upper row, left to right.
    TwipRect openIcon, mailCheckIcon, composeIcon, mailViewIcon, preferencesIcon, exitIcon, rowBackdrop;
    TwipRect titleLine;
    TwipRect searchBox;  // the mail view's search box, over the list
    TwipRect mailList;
    TwipRect openPic, openCaption, replyPic, replyCaption, forwardPic, forwardCaption, deletePic, deleteCaption;
};

MainLayout ComputeMainLayout(int w, int h, int t);

}  // namespace tess
