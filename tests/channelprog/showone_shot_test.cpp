#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int CountColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                ++count;
            }
        }
    }
    return count;
}

// The real program on a real display: after its intro the display holds the shipped welcome page
// and the ticker strip shows an item. TESS_SHOT_FILE or TESS_SHOT_DIR, when set, keeps the picture.
TEST(ShowoneShot, WelcomePageAndTickerAfterTheIntro)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("showone.png"));
    QProcess program;
    program.start(QStringLiteral(TESS_SHOWONE), {QStringLiteral("--screenshot"), file, QStringLiteral("34")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForFinished(120000)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    if (const char* keep = std::getenv("TESS_SHOT_FILE")) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(file, QString::fromLocal8Bit(keep));
    }
    // TESS_SHOT_DIR, when set, names a folder that collects the pictures of all such tests.
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        const QString kept = QString::fromLocal8Bit(folder) + QStringLiteral("/showone.png");
        QFile::remove(kept);
        EXPECT_TRUE(QFile::copy(file, kept));
    }
    // The display (1200, 120, 7215, 4335 twips): the welcome page's blue heading and box.
    const QRect display(80, 8, 481, 289);
    EXPECT_GT(CountColour(shot, display, QColor(0, 0, 192)), 300);
    // No intro box is left on the stage: silver and the word roll's dark blue bar are gone.
    EXPECT_LT(CountColour(shot, display, QColor(192, 192, 192)), 50);
    // The ticker strip (1920, 5400 twips) shows an item's dark blue text.
    const QRect ticker(128, 360, 400, 30);
    EXPECT_GT(CountColour(shot, ticker, QColor(0, 0, 128)), 20);
}

}  // namespace
