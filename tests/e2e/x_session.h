#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tess {

// Drives the programs on the test's X display the way a user does: xdotool for keys, typing and
// clicks (XTEST, so they go where a real keyboard's would), and pictures of the screen grabbed
// from this process.
class XSession {
public:
    using Window = qulonglong;

    // Pictures taken with Shot() go into folder, which is emptied first.
    explicit XSession(const QString& folder);

    // xdotool with args; true when it ended with 0. Its standard output goes to *out.
    bool Xdotool(const QStringList& args, QString* out = nullptr);

    // Top-level windows shown now whose title matches the regular expression.
    QList<Window> Shown(const QString& titlePattern);
    // The first shown window matching titlePattern that is not in except, within timeoutMs; 0 if none.
    Window AwaitShown(const QString& titlePattern, int timeoutMs, const QList<Window>& except = {});
    // The first shown top-level window of the program class programClass that has no title (a
    // message box without one) and is not in except, within timeoutMs; 0 if none.
    Window AwaitUntitled(const QString& programClass, int timeoutMs, const QList<Window>& except = {});
    // True once window is no longer shown, within timeoutMs.
    bool AwaitGone(Window window, int timeoutMs);

    // Gives window the keyboard focus (there is no window manager to do it).
    bool Focus(Window window);
    // Key chords such as "ctrl+p", "Tab", "Return", to the focused window.
    bool Keys(const QStringList& chords);
    bool Type(const QString& text);
    bool Click(int x, int y);
    bool WindowGeometry(Window window, QRect* geometry);

    // The screen (window 0) or one window as it shows now.
    QImage Grab(Window window = 0);
    // Grabs and saves name.png in the session's folder; returns the file's path.
    QString Shot(const QString& name, Window window = 0);

    // Polls done every 100 ms (running the event loop) until it holds or timeoutMs have passed.
    static bool Poll(const std::function<bool()>& done, int timeoutMs);

private:
    QString folder_;
};

}  // namespace tess
