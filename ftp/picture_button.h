#pragma once

#include <QLabel>

class QMouseEvent;

namespace tess {

// A 33 x 33 picture that acts on a click.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    PictureButton(const QString& svgResource, QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tess
