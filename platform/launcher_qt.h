#pragma once

#include "platform/launcher.h"

namespace tess {

// Starts programs detached with QProcess, never through a shell.
class QtLauncher : public Launcher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool StartCommandLine(const std::string& commandLine) override;
};

}  // namespace tess
