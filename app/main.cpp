/*
 * Starts the program: reads the options, builds the platform services and the component factory,
 * hands them to the suite and runs the event loop. With --screenshot or --exit-when-loaded,
 * watchers are attached to the main window before start-up, and they end the loop with 0 on
 * success or 1 on failure. Without these options the loop runs until the suite or Qt ends it.
 */
#include "app/app_suite.h"
#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/dialogs_qt.h"
#include "platform/keychain_credential_store.h"
#include "platform/launcher_qt.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/system_clock.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

// --screenshot FILE: once the start page has loaded, write a picture of the main window and end.
// This is how a machine without a desktop shows that the suite runs.
// --exit-when-loaded: end as soon as the start page has loaded (to time start-up).
void WatchStartPage(tess::MainWindow& form, const QString& file)
{
    constexpr int kGiveUpMs = 60000;
    // Runs from the event loop after this function has returned, so the file name is copied, while
    // the form is held by reference and must outlive the loop.
    auto finish = [&form, file] {
        QPixmap picture;
        // On X11 the window is taken from the screen as displayed. Elsewhere, or if that gives no
        // picture, the widget draws itself into one.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && form.screen() != nullptr) {
            picture = form.screen()->grabWindow(form.winId());
        }
        if (picture.isNull()) {
            picture = form.grab();
        }
        if (!picture.save(file, "PNG")) {
            std::fprintf(stderr, "tessmain: could not write the screenshot to %s\n", file.toLocal8Bit().constData());
            QCoreApplication::exit(1);
            return;
        }
        QCoreApplication::exit(0);
    };
    QObject::connect(form.browserView, &tess::Webster::PageLoaded, &form, [finish, file](const std::string&) {
        // No file name means that only --exit-when-loaded was given; with both options the picture
        // is still taken.
        if (file.isEmpty()) {
            QCoreApplication::exit(0);
            return;
        }
        // Let the view paint the page before the picture is taken.
        QTimer::singleShot(800, finish);
    });
    // A failed load is found by asking for the status every 200 ms. The form owns the timer and
    // deletes it.
    auto* watch = new QTimer(&form);
    QObject::connect(watch, &QTimer::timeout, &form, [&form] {
        if (form.browserView->LoadStatus("") == tess::Webster::LoadFailed) {
            std::fprintf(stderr, "tessmain: the start page could not be loaded\n");
            QCoreApplication::exit(1);
        }
    });
    watch->start(200);
    // The limit counts from this call, so start-up time is part of it. The message states the same
    // 60 seconds as kGiveUpMs and has to change with it.
    QTimer::singleShot(kGiveUpMs, &form, [] {
        std::fprintf(stderr, "tessmain: the start page did not load within 60 seconds\n");
        QCoreApplication::exit(1);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarine"));
    QApplication::setDesktopFileName(QStringLiteral("tessmain"));

    QString screenshotFile;
    // Read after QApplication is built, which has by then removed the options meant for Qt itself.
    const QStringList args = QApplication::arguments();
    const bool exitWhenLoaded = args.contains(QStringLiteral("--exit-when-loaded"));
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0) {
        // The option needs a file after it: for "tessmain --screenshot", at is 1 and the size 2,
        // so 1 + 1 >= 2 ends with status 2 before any store is opened.
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "usage: tessmain [--screenshot FILE | --exit-when-loaded]\n");
            return 2;
        }
        // Resolved now against the starting directory, so a later change of directory does not
        // move the file.
        screenshotFile = QDir::current().absoluteFilePath(args.at(at + 1));
    }

    tess::SqliteSettingsStore settings(tess::SqliteSettingsStore::DefaultPath());
    tess::KeychainCredentialStore credentials;
    tess::QtLauncher launcher;
    tess::QtDialogs dialogs;
    tess::SystemClock clock;
    // The suite keeps references to this object and to the component factory, so both are declared
    // before it and destroyed after it.
    tess::Platform platform{settings, credentials, launcher, dialogs, clock, tess::ProgramFolder()};

    QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // An unset and an empty variable are treated alike: both fall back to .local/share in the home
    // directory.
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    tess::RealComponentFactory components(dataHome + QStringLiteral("/vantiro/web"));

    tess::AppSuite suite(platform, components);
    // Watch before start-up: the page may finish loading while start-up still waits on the keyring.
    if (!screenshotFile.isEmpty() || exitWhenLoaded) {
        WatchStartPage(suite.CreateMainWindow(), screenshotFile);
    }
    suite.Start();
    // Returns the code passed to exit(), so a script can tell a loaded page from a failure.
    return QApplication::exec();
}
