#pragma once

#include "shell/window_keys.h"

namespace tess {

// WindowKeys on X11 through libxdo. Without an X display every window is missing.
class XdoWindowKeys : public WindowKeys {
public:
    XdoWindowKeys();
    ~XdoWindowKeys() override;
    XdoWindowKeys(const XdoWindowKeys&) = delete;
    XdoWindowKeys& operator=(const XdoWindowKeys&) = delete;

    Handle FindWindow(const std::string& title) override;
    void Activate(Handle window) override;
    bool SendKeys(Handle window, const std::string& keys) override;

private:
    // Connects at first use, so that a program that never sends keys never opens a display.
    bool Connect();

    void* xdo_ = nullptr;
    bool tried_ = false;
};

}  // namespace tess
