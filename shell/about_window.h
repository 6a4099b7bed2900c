#pragma once

#include <QDialog>

class QPushButton;

namespace tess {

// The About window.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QPushButton* closeButton = nullptr;  // "&Close"
};

}  // namespace tess
