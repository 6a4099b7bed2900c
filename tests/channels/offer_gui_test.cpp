#include "app/app_suite.h"
#include "channels/form11.h"
#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "shell/form1.h"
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
    AppSuite suite(platform, components);
    suite.Start(false);
    Form1& form = *suite.MainWindow();
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.LoadIntoBrowser(FileAddress(appDir + "/add_chan.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return suite.NewChannelForm() && suite.NewChannelForm()->isVisible(); }, 20000));
    form11& offer = *suite.NewChannelForm();
    EXPECT_EQ(offer.Text1->text(), QStringLiteral("Tom & Jerry <Garden>"));
    EXPECT_EQ(offer.Text2->text(), QStringLiteral("https://garden.example/live?a=1&b=2"));
    EXPECT_EQ(offer.Text3->text(), QStringLiteral("44"));
    EXPECT_FALSE(FileExists(appDir + "/chandata.txt"));
}

}  // namespace
}  // namespace tess
