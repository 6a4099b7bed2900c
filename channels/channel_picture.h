#pragma once

#include <QLabel>

class QMouseEvent;

namespace tess {

// A picture that acts on a click (the channel windows' arrows, lamps and navigation pictures).
class ChannelPicture : public QLabel {
    Q_OBJECT
public:
    ChannelPicture(const QString& svgResource, QSize size, QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tess
