// The reference for tessmain's start-up: the least a Qt program needs to show the same page in a
// web view. Ends with 0 when the page has loaded, 1 when it failed.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bare FILE\n");
        return 2;
    }
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool ok) { QCoreApplication::exit(ok ? 0 : 1); });
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    // The same size as tessmain's window, which covers the screen even without a window manager.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        view.setGeometry(screen->availableGeometry());
    }
    view.showMaximized();
    return QApplication::exec();
}
