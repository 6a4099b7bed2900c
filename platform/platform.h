#pragma once

#include <string>

namespace tess {

class SettingsStore;
class CredentialStore;
class Launcher;
class Dialogs;
class Clock;

// The host's services one program run uses, and its application folder.
struct Platform {
    SettingsStore& settings;
    CredentialStore& credentials;
    Launcher& launcher;
    Dialogs& dialogs;
    Clock& clock;
    // Folder of the program file, without a trailing separator.
    std::string appFolder;
};

}  // namespace tess
