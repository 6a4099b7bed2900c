#pragma once

#include <string>

namespace tess {

// Keystrokes to another program's window, found by its exact title.
class WindowKeys {
public:
    using Handle = unsigned long;

    virtual ~WindowKeys() = default;

    // The window titled exactly title; 0 when there is none or no desktop to ask.
    virtual Handle FindWindow(const std::string& title) = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual void Activate(Handle window) = 0;
    // Sends a key combination such as "ctrl+n" to that window only; false when it could not.
    virtual bool SendKeys(Handle window, const std::string& keys) = 0;
};

}  // namespace tess
