/*
 * Takes an offer page from a file on disk through the real web engine and the real fetcher into
 * the New Channel Form. Only the credentials, launcher, dialogs and clock are fakes; settings go
 * to a real SQLite file. The main window has to be shown and exposed before the page is loaded,
 * and everything after the load is awaited through the event loop.
 */
#include "app/app_suite.h"
#include "channels/new_channel_window.h"
#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "shell/main_window.h"
#include "tests/fakes/fake_platform.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tess {
namespace {

// A plain-text offer page shown by the real web engine: the engine would show it as one <pre>
// block with "&" as "&amp;"; the form gets the lines as the file holds them.
TEST(OfferGuiTest, PlainTextOfferPageFillsTheNewChannelForm)
{
    // The variable must name a folder the test can write to; the first ASSERT ends the test when
    // the page cannot be written.
    const std::string appDir = qEnvironmentVariable("TESS_TEST_APP_DIR").toUtf8().toStdString();
    ASSERT_TRUE(WriteFileAtomic(appDir + "/vantiro.htm", "<html><head><title>Start</title></head></html>"));
    ASSERT_TRUE(WriteFileAtomic(appDir + "/add_chan.txt",
                                "Offered by the garden people\n"
                                "CHANNEL_NAME: Tom & Jerry <Garden>\n"
                                "CHANNEL_ACTION: https://garden.example/live?a=1&b=2\n"
                                "CHANNEL_NUMBER: 44\n"));
    SqliteSettingsStore settings(appDir + "/settings.sqlite3");
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    Platform platform{settings, credentials, launcher, dialogs, clock, appDir};
    RealComponentFactory components(QString::fromUtf8(appDir) + QStringLiteral("/web"));
    // Declared after the platform and the factory it is given, so it is destroyed before them.
    AppSuite suite(platform, components);
    suite.Start(false);
    MainWindow& form = *suite.Main();
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.LoadIntoBrowser(FileAddress(appDir + "/add_chan.txt"));
    // The form may not exist yet while the page is loading, so the pointer is tested before the
    // visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return suite.NewChannel() && suite.NewChannel()->isVisible(); }, 20000));
    NewChannelWindow& offer = *suite.NewChannel();
    EXPECT_EQ(offer.nameBox->text(), QStringLiteral("Tom & Jerry <Garden>"));
    EXPECT_EQ(offer.actionBox->text(), QStringLiteral("https://garden.example/live?a=1&b=2"));
    EXPECT_EQ(offer.numberBox->text(), QStringLiteral("44"));
    EXPECT_FALSE(FileExists(appDir + "/chandata.txt"));
}

}  // namespace
}  // namespace tess
