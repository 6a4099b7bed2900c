/*
 * Runs xdotool as a child process for each action or window search, and grabs pictures through
 * Qt's screen. The Await methods repeat a search through Poll, which keeps this process's event
 * loop running between tries, while each xdotool call blocks until it ends. Input methods wait a
 * little after sending, so the driven program can react before the next step. Keys and Type name
 * no window, so Focus has to come first. The only state kept between calls is the picture folder.
 */
#include "tests/e2e/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>

namespace tess {

XSession::XSession(const QString& folder)
    : folder_(folder)
{
    // Pictures left by an earlier run would otherwise pass for this run's. The folder has to exist
    // again before Shot, because saving an image does not create directories.
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
}

bool XSession::Xdotool(const QStringList& args, QString* out)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    // Also false when xdotool could not be started. In both cases *out is left as the caller had
    // it.
    if (!xdotool.waitForFinished(15000)) {
        xdotool.kill();
        // Collects the killed process before the QProcess is destroyed.
        xdotool.waitForFinished(2000);
        return false;
    }
    if (out != nullptr) {
        *out = QString::fromLocal8Bit(xdotool.readAllStandardOutput());
    }
    // The exit code means nothing after a crash, so the exit status is checked too. *out has been
    // filled by now even if this returns false.
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QList<XSession::Window> XSession::Shown(const QString& titlePattern)
{
    // Stays empty if xdotool times out, so that case gives an empty list just like a search
    // without a match.
    QString out;
    // Without a window manager the top-level windows are the root window's children.
    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
             QStringLiteral("1"), QStringLiteral("--name"), titlePattern},
            &out);
    QList<Window> windows;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const Window id = line.trimmed().toULongLong(&ok);
        if (ok) {
            windows.append(id);
        }
    }
    return windows;
}

XSession::Window XSession::AwaitShown(const QString& titlePattern, int timeoutMs, const QList<Window>& except)
{
    // Zero stands for no window, so it survives as the result if the time runs out.
    Window found = 0;
    Poll(
        [&] {
            for (Window w : Shown(titlePattern)) {
                if (!except.contains(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

XSession::Window XSession::AwaitUntitled(const QString& programClass, int timeoutMs, const QList<Window>& except)
{
    Window found = 0;
    Poll(
        [&] {
            QString out;
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
                     QStringLiteral("1"), QStringLiteral("--class"), programClass},
                    &out);
            // Qt leaves WM_NAME, which the search by name reads, empty for a window without a
            // title of its own.
            const QList<Window> titled = Shown(QStringLiteral("."));
            for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // A line that is not a number converts to 0, which the next check drops.
                const Window w = line.trimmed().toULongLong();
                if (w != 0 && !titled.contains(w) && !except.contains(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool XSession::AwaitGone(Window window, int timeoutMs)
{
    return Poll(
        [&] {
            QString out;
            // By class as well as by name: a window without a title has no name to find it by.
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
                     QStringLiteral("1"), QStringLiteral("--name"), QStringLiteral("--class"), QStringLiteral(".")},
                    &out);
            // Compares whole lines, so window 123 is not mistaken for 1234.
            return !out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(QString::number(window));
        },
        timeoutMs);
}

bool XSession::Focus(Window window)
{
    if (!Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)})) {
        return false;
    }
    // Let the program take in the focus change before the first key arrives.
    QTest::qWait(300);
    return true;
}

bool XSession::Keys(const QStringList& chords)
{
    // All chords go into one call and are pressed in list order: "ctrl+p", "Tab" becomes key
    // --delay 60 ctrl+p Tab.
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    args += chords;
    const bool sent = Xdotool(args);
    QTest::qWait(150);
    return sent;
}

bool XSession::Type(const QString& text)
{
    const bool typed = Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    QTest::qWait(150);
    return typed;
}

bool XSession::Click(int x, int y)
{
    // The coordinates are screen coordinates, as no window is named. One call moves the pointer
    // and then presses button 1, so the click lands at the new position.
    const bool clicked = Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
                                  QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
    return clicked;
}

bool XSession::WindowGeometry(Window window, QRect* geometry)
{
    QString out;
    if (!Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out)) {
        return false;
    }
    // Output of X=10, Y=20, WIDTH=300, HEIGHT=200 gives QRect(10, 20, 300, 200). A missing size
    // stays at -1 and makes the method return false, though *geometry has been written by then.
    int values[4] = {-1, -1, -1, -1};
    const char* names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(QLatin1String(names[i]))) {
                values[i] = line.mid(static_cast<qsizetype>(qstrlen(names[i]))).toInt();
            }
        }
    }
    *geometry = QRect(values[0], values[1], values[2], values[3]);
    return values[2] > 0 && values[3] > 0;
}

QImage XSession::Grab(Window window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(static_cast<WId>(window)).toImage() : QImage();
}

QString XSession::Shot(const QString& name, Window window)
{
    const QString file = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
    Grab(window).save(file, "PNG");
    return file;
}

bool XSession::Poll(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done()) {
            return true;
        }
        QTest::qWait(100);
    }
    // One last check after the deadline, so a condition met during the final wait still counts and
    // a timeoutMs of 0 tests once. A slow done can carry the call past timeoutMs.
    return done();
}

}  // namespace tess
