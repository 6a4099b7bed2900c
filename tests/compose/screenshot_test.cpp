#include "compose/write_mail_window.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/recording_suite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

// The composer on a real X display with a few tags in its body, saved as a picture.
TEST(ComposerScreenshot, ShowsTheBlueWindowWithTaggedBody)
{
    const char* appDir = std::getenv("TESS_TEST_APP_DIR");
    ASSERT_NE(appDir, nullptr);
    const std::string appFolder = appDir;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SqliteSettingsStore settings(dir.path().toStdString() + "/settings.sqlite3");
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeComponentFactory components;
    Platform platform{settings, credentials, launcher, dialogs, clock, appFolder};
    RecordingSuite suite(platform, components);
    suite.settings.smtp = "mail.example.org";

    WriteMailWindow form(suite);
    form.Load();
    form.resize(760, 640);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.toBox->setText(QStringLiteral("ann@example.org"));
    form.subjectBox->setText(QStringLiteral("Our summer party"));
    form.SetBody("Summer party");
    QTextCursor cursor = form.bodyBox->textCursor();
    cursor.select(QTextCursor::Document);
    form.bodyBox->setTextCursor(cursor);
    form.Button(QStringLiteral("Headline"))->click();
    form.Button(QStringLiteral("Paragraph"))->click();
    form.bodyBox->insertPlainText(QStringLiteral("Come to the garden on "));
    cursor = form.bodyBox->textCursor();
    cursor.insertText(QStringLiteral("Saturday"));
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 8);
    form.bodyBox->setTextCursor(cursor);
    form.Button(QStringLiteral("Bold"))->click();
    form.Button(QStringLiteral("Line Break"))->click();
    form.color_txt->setText(QStringLiteral("#FFFFC0"));
    form.Button(QStringLiteral("Back Color"))->click();
    form.link_btn->click();
    form.url_txt->setText(QStringLiteral("http://example.org/map.htm"));
    QTest::qWait(50);

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QString::fromUtf8(appFolder) + QStringLiteral("/compose-shot.png");
    ASSERT_TRUE(shot.save(file));
    // A copy for whoever looks at the picture after the run, when they name a folder for it.
    if (const char* keep = std::getenv("TESS_SHOT_DIR"); keep && *keep) {
        EXPECT_TRUE(shot.save(QString::fromUtf8(keep) + QStringLiteral("/composer.png")));
    }

    // The window's background is the suite's blue: look left of the tag buttons' grid, below the menus.
    const QPoint blueSpot = form.centralWidget()->mapTo(&form, QPoint(2, 2));
    EXPECT_EQ(shot.pixelColor(blueSpot), QColor(0, 0, 192));

    // The body shows text: its box holds pixels of more than one colour.
    const QRect body(form.bodyBox->viewport()->mapTo(&form, QPoint(0, 0)), form.bodyBox->viewport()->size());
    QColor first = shot.pixelColor(body.topLeft() + QPoint(4, 4));
    int other = 0;
    for (int y = body.top(); y < body.top() + 40 && y < shot.height(); ++y) {
        for (int x = body.left(); x < body.right() && x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) != first) {
                ++other;
            }
        }
    }
    EXPECT_GT(other, 50);
    EXPECT_EQ(form.Body(), "<h1>Summer party</h1><p>Come to the garden on <b>Saturday</b><br><body bgcolor=#FFFFC0>");
}

}  // namespace
}  // namespace tess
