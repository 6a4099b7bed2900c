#pragma once

#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tess {

// Answers questions from a queue (an empty answer once the queue is used up) and records
// everything it was asked or told.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind;  // "message", "input", "masked", "open", "save", "yesno"
        std::string text;  // message text or prompt
        std::string title;
    };

    std::deque<std::string> answers;
    std::vector<Shown> shown;

    void Message(const std::string& text, const std::string& title) override;
    std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
    std::string MaskedInput(const std::string& prompt, const std::string& title) override;
    std::string OpenFile(const std::string& title, const std::string& startFolder, const std::string& filter) override;
    std::string SaveFile(const std::string& title, const std::string& startFolder, const std::string& filter) override;
    // Recorded as "yesno"; the answer "Yes" from the queue says yes, anything else (or none) no.
    bool YesNo(const std::string& question, const std::string& title) override;

    // The texts of the message boxes shown, in order.
    std::vector<std::string> Messages() const;

    // Run while a box is "open", after it was recorded: a test that runs a nested event loop here
    // makes the box modal for real (timers and events go on underneath).
    std::function<void()> whileOpen;

private:
    std::string Answer(const char* kind, const std::string& text, const std::string& title);
};

class FakeClock : public Clock {
public:
    LocalTime now;
    LocalTime Now() override { return now; }
    long long steadyMs = 0;
    long long SteadyMs() override { return steadyMs; }
};

// Records what it was asked to start; starts nothing.
class FakeLauncher : public Launcher {
public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Started> started;
    bool succeed = true;

    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool StartCommandLine(const std::string& commandLine) override;
};

// An in-memory keyring that can be switched to "unavailable".
class FakeCredentialStore : public CredentialStore {
public:
    bool available = true;
    bool hasSecret = false;
    std::string secret;

    Result Read(std::string& out) override;
    Result Write(const std::string& value) override;
    Result Remove() override;
};

}  // namespace tess
