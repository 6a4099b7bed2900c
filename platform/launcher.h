#pragma once

#include <string>
#include <vector>

namespace tess {

// Starts outside programs without waiting for them, never through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;

    // True when the program started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // The command line is split as a shell would split it (quotes, backslashes), but not run by one.
    virtual bool StartCommandLine(const std::string& commandLine) = 0;
};

// Splits a command line into words the way a POSIX shell does for quoting; no expansion of any kind.
// An unterminated quote runs to the end of the text.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The word as SplitCommandLine reads it back whole: unchanged when it holds no blank, quote or
// backslash, else in single quotes.
std::string QuoteCommandWord(const std::string& word);

}  // namespace tess
