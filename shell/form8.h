#pragma once

#include <QDialog>

class QPushButton;

namespace tess {

// The About window.
class Form8 : public QDialog {
    Q_OBJECT
public:
    explicit Form8(QWidget* parent = nullptr);

    QPushButton* Command1 = nullptr;  // "&Close"
};

}  // namespace tess
