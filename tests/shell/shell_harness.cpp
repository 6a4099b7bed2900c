/*
 * Runs real main and preferences windows on top of a recording suite, so a test can drive the
 * shell and then read back what it asked for. ShellTest::Start builds the platform, then the
 * component factory, then the suite, each later object being handed references to the earlier
 * ones, so teardown runs in the opposite order. A request for one of the shell's own windows is
 * logged first and then forwarded to the window that answers it. Keys sent to other programs end
 * up as text events in the fake key sender, which the fixture keeps across restarts.
 */
#include "tests/shell/shell_harness.h"

#include "shell/main_window.h"
#include "shell/preferences_window.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <fstream>

namespace tess {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

WindowKeys::Handle FakeWindowKeys::FindWindow(const std::string& title)
{
    // Handles are index + 1, which leaves 0 free to mean "not found": with titles {"A", "B"}, "B"
    // gives 2. If a title occurs twice, the first one wins.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] == title) {
            return i + 1;
        }
    }
    return 0;
}

void FakeWindowKeys::Activate(Handle window)
{
    events.push_back("activate " + std::to_string(window));
}

bool FakeWindowKeys::SendKeys(Handle window, const std::string& keys)
{
    // The clipboard is read at the moment of sending, because a later copy would replace the text
    // that a paste key would have inserted here.
    const std::string clipboard = Utf8(QGuiApplication::clipboard()->text());
    events.push_back("keys " + std::to_string(window) + " " + keys + " [" + clipboard + "]");
    return true;
}

ShellSuite::ShellSuite(Platform& platform, ComponentFactory& components)
    : RecordingSuite(platform, components)
{
    composerTo = "old@example.org";
    composerSubject = "Draft subject";
    composerBody = "Draft body";
}

ShellSuite::~ShellSuite()
{
    // The windows were built on *this, so they go while the object is still a whole ShellSuite.
    // The main window goes first because it was given a raw pointer to the preferences window;
    // default member order would destroy them the other way round.
    mainWindow_.reset();
    preferencesWindow_.reset();
}

void ShellSuite::Start()
{
    mainWindow_ = std::make_unique<MainWindow>(*this);
    preferencesWindow_ = std::make_unique<PreferencesWindow>(*this);
    // Both windows exist and are linked before Load, since Settings() dereferences the preferences
    // window and start-up may call back into this suite.
    mainWindow_->SetPreferencesWindow(preferencesWindow_.get());
    mainWindow_->Load();
}

void ShellSuite::Telephone()
{
    Record("Telephone");
    mainWindow_->Telephone();
}

void ShellSuite::LoadIntoBrowser(const std::string& address)
{
    Record("LoadIntoBrowser", {address});
    mainWindow_->LoadIntoBrowser(address);
}

void ShellSuite::ShowReturnButton()
{
    Record("ShowReturnButton");
    mainWindow_->ShowReturnButton();
}

void ShellSuite::RefreshMailList()
{
    Record("RefreshMailList");
    mainWindow_->RefreshMailList();
}

void ShellSuite::ShowPreferences()
{
    Record("ShowPreferences");
    preferencesWindow_->show();
}

LiveSettings ShellSuite::Settings() { return preferencesWindow_->Live(); }

void ShellSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    Record("FillComposer", {to, subject, body});
}

void ShellSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    Record("ReadComposer");
    RecordingSuite::ReadComposer(to, subject, body);
}

std::string ShellSuite::CallText(const SuiteCall& call) const
{
    // An empty result marks a call as not listed. Other calls join their arguments with bars:
    // FillComposer with "a", "b", "c" gives "FillComposer a|b|c", and a call without arguments
    // gives just its name.
    for (const char* unlisted : {"Telephone", "LoadIntoBrowser", "ShowReturnButton", "RefreshMailList",
                                 "ShowPreferences", "LoadSortRules", "SetComposerCc"}) {
        if (call.name == unlisted)
            return {};
    }
    std::string text = call.name;
    for (std::size_t i = 0; i < call.args.size(); ++i)
        text += (i == 0 ? " " : "|") + call.args[i];
    return text;
}

ShellTest::ShellTest()
{
    EXPECT_TRUE(host_.Valid());
}

ShellTest::~ShellTest()
{
    suite_.reset();
    components_.reset();
}

MainWindow& ShellTest::Start()
{
    // On a restart the old suite and components must be gone before emplace destroys the platform
    // they were built on.
    suite_.reset();
    components_.reset();
    platform_.emplace(host_.Bind());
    components_ = std::make_unique<FakeComponentFactory>();
    suite_ = std::make_unique<ShellSuite>(*platform_, *components_);
    suite_->Start();
    // The fake keys are attached after start-up has run. Events and window titles from before a
    // restart stay in keys_.
    suite_->mainWindow().SetWindowKeys(&keys_);
    return suite_->mainWindow();
}

void ShellTest::StartPageShown()
{
    // Finishes the first address the view was asked to load; at(0) throws if start-up requested
    // none. Processing events then runs work that was queued by the arrival.
    View().FinishLoad(View().loads.at(0));
    QCoreApplication::processEvents();
}

std::string ShellTest::AppFile(const std::string& name) const
{
    return appFolder_ + "/" + name;
}

std::string ShellTest::MakeProgram(const std::string& name) const
{
    const std::string path = AppFile(name);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before its permissions are set and before a test can run it.
    std::ofstream(path) << "#!/bin/sh\n";
    QFile::setPermissions(QString::fromUtf8(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace tess
