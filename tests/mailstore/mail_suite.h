#pragma once

#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "platform/sqlite_settings_store.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/recording_suite.h"
#include "tests/fakes/test_platform.h"

#include <functional>
#include <memory>
#include <string>

namespace tess {

// The settings file, whose flush a test can make fail (a full or failing disk).
class TestSettingsStore : public SqliteSettingsStore {
public:
    using SqliteSettingsStore::SqliteSettingsStore;
    bool failSync = false;
    bool Sync() override { return !failSync && SqliteSettingsStore::Sync(); }
};

// One program run for the mail windows under test: a temporary application folder with its
// "mail" folder, a real settings file, the platform fakes, and the shared recording Suite.
class MailSuite : public RecordingSuite, public TestPlatform<TestSettingsStore> {
public:
    // components: the factory the windows get; null means the fakes of this suite.
    explicit MailSuite(ComponentFactory* components = nullptr);
    ~MailSuite() override;

    std::string mailFolder;
    // The settings file (the preferences' boxes, RecordingSuite::settings, are `live` here).
    using TestPlatform<TestSettingsStore>::settings;
    FakeComponentFactory fakes;
    LiveSettings& live = RecordingSuite::settings;
    // The hooks of GetmailBtn and DelBtn under their earlier names.
    std::function<void()>& onGetmail = hooks["GetmailBtn"];
    std::function<void()>& onDel = hooks["DelBtn"];

    // The main window's mail view as a MailReader sees it, made in host around view: the mail
    // list on this suite's index and mail folder, the address box, the icons and their captions.
    MailViewControls MailView(QWidget* host, Webster* view);

private:
    std::unique_ptr<Platform> platform_;
};

}  // namespace tess
