// A colour picker for writing HTML mail: the chosen colour goes to the clipboard as "#rrggbb",
// ready to paste into the composer's colour field.
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QColorDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("htmlclrp"));

    const QColor colour = QColorDialog::getColor(Qt::white, nullptr, QStringLiteral("HTML Color Guide"));
    if (!colour.isValid()) {
        return 0;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(colour.name(QColor::HexRgb));
    // On X11 the clipboard's content lives in the program that set it: stay until another program
    // takes the clipboard over, as command-line clipboard tools do.
    if (!clipboard->ownsClipboard()) {
        return 0;
    }
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
