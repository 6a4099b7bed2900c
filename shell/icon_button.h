#pragma once

#include <QLabel>
#include <QPixmap>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace tess {

// A 33 x 33 picture that acts on a click, like the main window's icons. It takes keyboard focus
// by Tab, shows a frame while it has it, and acts on Space or Enter as on a click. The picture is
// drawn from its SVG at the first paint, so that building a window does not wait for it.
class IconButton : public QLabel {
    Q_OBJECT
public:
    IconButton(const QString& svgResource, QWidget* parent);
    // The tooltip naming the command.
    IconButton(const QString& svgResource, const QString& command, QWidget* parent);

    const QString& Picture() const { return svgResource_; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString svgResource_;
    QPixmap picture_;
};

}  // namespace tess
