#include "shell/icon_button.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tess {

IconButton::IconButton(const QString& svgResource, QWidget* parent)
    : QLabel(parent)
    , svgResource_(svgResource)
{
    setFixedSize(QSize(33, 33));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

IconButton::IconButton(const QString& svgResource, const QString& command, QWidget* parent)
    : IconButton(svgResource, parent)
{
    setToolTip(command);
    setAccessibleName(command);
}

void IconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    // Drawn here rather than handed to the label: setting the label's pixmap from a paint would
    // ask for a second paint of the icon and of everything under it.
    if (picture_.isNull())
        picture_ = QIcon(svgResource_).pixmap(size());
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    if (hasFocus()) {
        // The window is blue: a white dotted frame shows where the keyboard is.
        QPen pen(Qt::white, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace tess
