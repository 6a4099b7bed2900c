#include "shell/xdo_window_keys.h"

// xdo.h pulls in Xlib, whose macros clash with Qt's names: this file includes no Qt header.
extern "C" {
#include <xdo.h>
}

#include <cstdlib>
#include <cstring>
#include <string>

namespace tess {

namespace {

// xdo matches titles by regular expression: anchor it and escape every special character, so the
// title is matched exactly and whole.
std::string ExactTitlePattern(const std::string& title)
{
    std::string pattern = "^";
    for (char c : title) {
        if (std::strchr(".[]{}()\\*+?^$|", c) != nullptr) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

xdo_t* Xdo(void* p)
{
    return static_cast<xdo_t*>(p);
}

}  // namespace

XdoWindowKeys::XdoWindowKeys() = default;

XdoWindowKeys::~XdoWindowKeys()
{
    if (xdo_ != nullptr) {
        xdo_free(Xdo(xdo_));
    }
}

bool XdoWindowKeys::Connect()
{
    if (!tried_) {
        tried_ = true;
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') {
            xdo_ = xdo_new(nullptr);
        }
    }
    return xdo_ != nullptr;
}

WindowKeys::Handle XdoWindowKeys::FindWindow(const std::string& title)
{
    if (!Connect()) {
        return 0;
    }
    const std::string pattern = ExactTitlePattern(title);
    xdo_search_t search;
    std::memset(&search, 0, sizeof search);
    search.winname = pattern.c_str();
    search.searchmask = SEARCH_NAME;
    search.max_depth = -1;
    search.require = xdo_search::SEARCH_ANY;
    search.only_visible = 0;
    Window* windows = nullptr;
    unsigned int count = 0;
    Handle found = 0;
    if (xdo_search_windows(Xdo(xdo_), &search, &windows, &count) == XDO_SUCCESS && count > 0) {
        found = windows[0];
    }
    std::free(windows);
    return found;
}

void XdoWindowKeys::Activate(Handle window)
{
    if (window == 0 || !Connect()) {
        return;
    }
    // Activation needs a window manager; focusing works without one.
    xdo_activate_window(Xdo(xdo_), window);
    xdo_focus_window(Xdo(xdo_), window);
}

bool XdoWindowKeys::SendKeys(Handle window, const std::string& keys)
{
    if (window == 0 || !Connect()) {
        return false;
    }
    constexpr useconds_t kDelayBetweenKeysUs = 12000;
    return xdo_send_keysequence_window(Xdo(xdo_), window, keys.c_str(), kDelayBetweenKeysUs) == XDO_SUCCESS;
}

}  // namespace tess
