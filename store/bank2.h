#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

// The purchase total window: shows the total at the moment "&Purchase" was pressed.
class bank2 : public QWidget {
    Q_OBJECT
public:
    explicit bank2(QWidget* parent = nullptr);

    void Command2Clicked();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // "&Purchase": no action
    QPushButton* Command2 = nullptr;  // "&Cancel"
};

}  // namespace tess
