#pragma once

#include <QDialog>

class QPushButton;

namespace tess {

// The About window: the program's name and maker on the window blue, closed with its button.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QPushButton* closeButton = nullptr;  // "&Close"
};

}  // namespace tess
