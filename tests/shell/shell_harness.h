#pragma once

#include "shell/window_keys.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/recording_suite.h"
#include "tests/fakes/test_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tess {

class MainWindow;
class PreferencesWindow;

// Records which windows were asked for keys and keys sent; finds only the windows it is told of.
class FakeWindowKeys : public WindowKeys {
public:
    std::vector<std::string> windows;  // titles of the windows that exist; handle = index + 1
    std::vector<std::string> events;   // "activate N", "keys N ctrl+n", with the clipboard seen at each send

    Handle FindWindow(const std::string& title) override;
    void Activate(Handle window) override;
    bool SendKeys(Handle window, const std::string& keys) override;
};

// The shell's windows on the shared recording Suite; the main and preferences windows answer
// for themselves.
class ShellSuite : public RecordingSuite {
public:
    ShellSuite(Platform& platform, ComponentFactory& components);
    ~ShellSuite() override;

    // Creates the main and preferences windows and runs start-up.
    void Start();

    MainWindow& mainWindow() { return *mainWindow_; }
    PreferencesWindow& preferences() { return *preferencesWindow_; }

    // The shell's own windows (recorded in log, not listed in calls).
    void Telephone() override;
    void LoadIntoBrowser(const std::string& address) override;
    void ShowReturnButton() override;
    void RefreshMailList() override;
    void ShowPreferences() override;
    LiveSettings Settings() override;
    // Recorded, the Write Mail fields staying as the test set them.
    void FillComposer(const std::string& to, const std::string& subject, const std::string& body) override;
    void ReadComposer(std::string& to, std::string& subject, std::string& body) override;

protected:
    // "Name arg|arg", with the Write Mail texts; the shell's own windows, the sorting rules and
    // the CC list are not listed.
    std::string CallText(const SuiteCall& call) const override;

private:
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<PreferencesWindow> preferencesWindow_;
};

// One program run on a temporary application folder, a real settings file and fakes.
class ShellTest : public PlatformTest<> {
protected:
    ShellTest();
    ~ShellTest() override;

    SettingsStore& Settings() { return *settings_; }
    // Starts (or restarts) the shell on the same store, keyring and application folder.
    MainWindow& Start();
    FakeWebster& View() { return *components_->views.at(0); }
    FakeWebster& Media() { return *components_->fetchers.at(0); }
    // The start page arrives, and what waits for it (the keyring read) runs.
    void StartPageShown();
    // The path of a file in the application folder.
    std::string AppFile(const std::string& name) const;
    // Makes an executable file in the application folder and gives its path.
    std::string MakeProgram(const std::string& name) const;

    FakeWindowKeys keys_;
    std::optional<Platform> platform_;
    std::unique_ptr<FakeComponentFactory> components_;
    std::unique_ptr<ShellSuite> suite_;
};

std::string Utf8(const QString& text);

}  // namespace tess
