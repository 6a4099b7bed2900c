/*
 * Shows an SVG resource as a fixed 33 x 33 label and emits clicked() when the left button is
 * released over it.
 */
#include "ftp/picture_button.h"

#include <QIcon>
#include <QMouseEvent>

namespace tess {

PictureButton::PictureButton(const QString& svgResource, QWidget* parent)
    : QLabel(parent)
{
    const QSize size(33, 33);
    setFixedSize(size);
    setPixmap(QIcon(svgResource).pixmap(size));
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the label gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace tess
