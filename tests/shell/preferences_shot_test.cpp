/*
 * Fills a real settings store in a temporary folder, loads the preferences window from it, and
 * checks the boxes and a picture grabbed from the window. The store has to be filled before
 * LoadFromStore, and the window shown before visibility and positions are checked. The objects are
 * declared from the store up to the window, so the window is destroyed first.
 */
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "shell/preferences_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/recording_suite.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

// The preferences window on a real X display, filled in for a provider with an IMAP server and an
// SMTP server of different names, saved as a picture.
TEST(PreferencesScreenshot, ShowsTheIncomingServerBesideTheSmtpHost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string appFolder = dir.path().toStdString();
    SqliteSettingsStore settings(appFolder + "/settings.sqlite3");
    // Each write is asserted here, so a store that refuses one stops the test at once and not
    // later as a puzzling wrong text.
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"Name", "Jo Reader"},
                                     {"Email", "jo@example.net"},
                                     {"MailHost", "imap.example.net"},
                                     {"Smtp", "smtp.example.net"},
                                     {"User", "jo@example.net"},
                                     {"MailProtocol", "IMAP"},
                                     {"PopPort", "993"},
                                     {"LeaveOnServer", "1"}})
        ASSERT_TRUE(settings.Write("Settings", key, value));
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeComponentFactory components;
    Platform platform{settings, credentials, launcher, dialogs, clock, appFolder};
    RecordingSuite suite(platform, components);

    PreferencesWindow form(suite);
    form.LoadFromStore();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);

    // What the picture shows: both servers, IMAP chosen, the port named after it, all on screen.
    EXPECT_EQ(form.mailhost_txt->text(), QStringLiteral("imap.example.net"));
    EXPECT_EQ(form.smtp_txt->text(), QStringLiteral("smtp.example.net"));
    EXPECT_EQ(form.protocol_box->currentText(), QStringLiteral("IMAP"));
    EXPECT_EQ(form.popport_lbl->text(), QStringLiteral("IMAP Port:"));
    for (QWidget* w : std::initializer_list<QWidget*>{form.mailhost_txt, form.protocol_box, form.popport_lbl}) {
        EXPECT_TRUE(w->isVisible());
        // The box's corner is converted to window coordinates and its whole rectangle has to fit,
        // so a box cut off at the edge fails too.
        EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())));
    }

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // A point just inside the top left corner has to show the window's blue, so an unpainted
    // picture does not pass.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0, 0, 192));
    // The picture is kept only when the variable is set and not empty. The folder has to exist
    // already, because saving an image does not create it.
    if (const char* keep = std::getenv("TESS_SHOT_DIR"); keep && *keep) {
        EXPECT_TRUE(shot.save(QString::fromUtf8(keep) + QStringLiteral("/preferences.png")));
    }
}

}  // namespace
}  // namespace tess
