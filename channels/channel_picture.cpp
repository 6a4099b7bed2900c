/*
 * Shows an icon as a clickable label.
 */
#include "channels/channel_picture.h"

#include <QIcon>
#include <QMouseEvent>

namespace tess {

ChannelPicture::ChannelPicture(const QString& svgResource, QSize size, QWidget* parent)
    : QLabel(parent)
{
    setFixedSize(size);
    setPixmap(QIcon(svgResource).pixmap(size));
    setCursor(Qt::PointingHandCursor);
}

void ChannelPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the picture, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace tess
