// The real program on a virtual display: start-up in a fresh application folder, the start page
// rendered by the web engine, and the screenshot mode that run.sh offers.
#include "platform/sqlite_settings_store.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

class TessmainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString base = QString::fromLocal8Bit(qgetenv("TESS_TEST_APP_DIR"));
        ASSERT_FALSE(base.isEmpty()) << "run through tests/run-test.sh";
        app_ = base + QStringLiteral("/suite");
        QDir(app_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(app_));
        // The application folder is the program's own folder: run a copy from a folder of our own.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSMAIN_PATH), app_ + QStringLiteral("/tessmain")));
        QFile::setPermissions(app_ + QStringLiteral("/tessmain"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    int Run(const QStringList& args, QString* errors = nullptr)
    {
        QProcess p;
        p.setProgram(app_ + QStringLiteral("/tessmain"));
        p.setArguments(args);
        p.setWorkingDirectory(QDir::tempPath());
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(p.waitForFinished(90000)) << "tessmain did not end";
        if (errors != nullptr) {
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString app_;
};

TEST_F(TessmainTest, ScreenshotShowsTheStartPageInTheMainWindow)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(START_PAGE_PATH), app_ + QStringLiteral("/vantiro.htm")));
    const QString shot = app_ + QStringLiteral("/shot.png");

    QString errors;
    ASSERT_EQ(Run({QStringLiteral("--screenshot"), shot}, &errors), 0) << errors.toStdString();

    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    ASSERT_GT(image.width(), 600);
    ASSERT_GT(image.height(), 400);
    // A copy for the folder named by TESS_SHOT_DIR, which collects the pictures of the gui tests.
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        const QString kept = QString::fromLocal8Bit(folder) + QStringLiteral("/main-window.png");
        QFile::remove(kept);
        EXPECT_TRUE(QFile::copy(shot, kept));
    }

    // The window's own blue shows left of the browser view (which starts 8 pixels in).
    EXPECT_EQ(QColor(image.pixel(3, image.height() / 2)), QColor(0, 0, 192));
    // The browser view shows the page: its white body and more than a couple of colours.
    const int top = 80;
    const int bottom = image.height() - 200;
    int white = 0;
    QList<QRgb> seen;
    for (int y = top; y < bottom; y += 7) {
        for (int x = 20; x < image.width() - 20; x += 7) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245) {
                ++white;
            }
            if (seen.size() < 50 && !seen.contains(p)) {
                seen.append(p);
            }
        }
    }
    EXPECT_GT(white, 100) << "no page body in the browser view";
    EXPECT_GE(seen.size(), 10) << "the browser view looks empty";

    // The first start made the folders and registered channel 1.
    EXPECT_TRUE(QDir(app_ + QStringLiteral("/mail")).exists());
    EXPECT_TRUE(QDir(app_ + QStringLiteral("/queue")).exists());
    SqliteSettingsStore settings(SqliteSettingsStore::DefaultPath());
    EXPECT_EQ(settings.Read("Channels", "1", "0"), "TESSARINE CHANNEL 1");
    EXPECT_EQ(settings.Read("Chanact", "1", "0"), app_.toStdString() + "/showone");
}

TEST_F(TessmainTest, MissingStartPageEndsTheScreenshotModeWithAMessage)
{
    const QString shot = app_ + QStringLiteral("/shot.png");
    QString errors;
    EXPECT_EQ(Run({QStringLiteral("--screenshot"), shot}, &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("could not be loaded"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(shot));
    // Start-up went on past the failed page.
    EXPECT_TRUE(QDir(app_ + QStringLiteral("/mail")).exists());
}

}  // namespace
}  // namespace tess
