#pragma once

#include <string>

namespace tess {

struct Platform;
class ComponentFactory;

// What the windows offer each other. Windows never include each other's headers; they reach the
// others through this interface, which the application implements with the real windows.
class Suite {
public:
    virtual ~Suite() = default;

    virtual Platform& platform() = 0;
    virtual ComponentFactory& components() = 0;

    // The mail password held in memory for this run; empty until entered.
    virtual std::string& MailPassword() = 0;

    // Entry operations of the main window.
    virtual void OldmailBtn() = 0;

    // Windows opened from the main window's menus and icons. Each is created at first use and from
    // then on only shown and hidden.
    virtual void ShowAbout() = 0;

    // Ends the program at once: every window closes, nothing is saved and nothing is asked.
    virtual void Exit() = 0;
};

}  // namespace tess
