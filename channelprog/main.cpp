/*
 * Starts the channel program: it reads the optional screenshot request, creates the services,
 * hands them to the window and runs the event loop. The window keeps references to services that
 * live in main, so they are declared before it and destroyed after it. Load comes once the window
 * is complete, and its timers begin to fire when exec runs. With a screenshot request, a timer
 * saves the picture and ends the loop with the exit code.
 */
#include "channelprog/channel_window.h"
#include "channelprog/qt_sound_player.h"
#include "components/real_component_factory.h"
#include "platform/dialogs_qt.h"
#include "platform/launcher_qt.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"
#include "platform/system_clock.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

// --screenshot FILE SECONDS: write a picture of the window after that many seconds and end.
// This is how a machine without a desktop shows that the channel program runs.
void TakeScreenshotLater(QWidget& window, const QString& file, int seconds)
{
    // Passing the window as context drops the call if the window is gone first, so the captured
    // reference stays valid.
    QTimer::singleShot(seconds * 1000, &window, [&window, file] {
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen() != nullptr) {
            // This reads the pixels on the screen; grab below has the widgets paint themselves and
            // serves other platforms or an empty result.
            picture = window.screen()->grabWindow(window.winId());
        }
        if (picture.isNull()) {
            picture = window.grab();
        }
        if (!picture.save(file, "PNG")) {
            std::fprintf(stderr, "showone: could not write the screenshot to %s\n", file.toLocal8Bit().constData());
            QCoreApplication::exit(1);
            return;
        }
        QCoreApplication::exit(0);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarine Channel 1"));
    QApplication::setDesktopFileName(QStringLiteral("showone"));

    // The program reads no command line apart from the screenshot option of its tests.
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    QString screenshotFile;
    int screenshotSeconds = 0;
    if (at >= 0) {
        bool ok = false;
        // Both values must follow the option. With "showone --screenshot a.png 3", at is 1 and 3 <
        // 4 holds; without the seconds, 3 < 3 fails, ok stays false and the usage text appears.
        if (at + 2 < args.size()) {
            screenshotSeconds = args.at(at + 2).toInt(&ok);
        }
        if (!ok || screenshotSeconds < 0) {
            std::fprintf(stderr, "usage: showone [--screenshot FILE SECONDS]\n");
            return 2;
        }
        screenshotFile = QDir::current().absoluteFilePath(args.at(at + 1));
    }

    tess::SqliteSettingsStore settings(tess::SqliteSettingsStore::DefaultPath());
    tess::QtLauncher launcher;
    tess::QtDialogs dialogs;
    tess::SystemClock clock;
    tess::QtSoundPlayer sound;

    QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // An unset variable and an empty one both lead to the default folder.
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    tess::RealComponentFactory components(dataHome + QStringLiteral("/vantiro/web"));

    // The desktop's default player stands for the system media player.
    const std::string mediaPlayer = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toUtf8().toStdString();

    tess::ShowServices services{settings, launcher, dialogs, clock, sound, components, tess::ProgramFolder(), mediaPlayer};
    tess::ChannelWindow window(services);
    dialogs.SetParent(&window);
    window.Load();
    window.show();
    if (!screenshotFile.isEmpty()) {
        TakeScreenshotLater(window, screenshotFile, screenshotSeconds);
    }
    return QApplication::exec();
}
