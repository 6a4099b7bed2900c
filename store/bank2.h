#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

class Dialogs;

// What the account buttons say: the store has no account service to send anything to.
inline constexpr const char* kNoAccountService =
    "No account service is connected to the store. Nothing was transferred and no balance is known.";

// The purchase total window: shows the total at the moment "&Purchase" was pressed.
class bank2 : public QWidget {
    Q_OBJECT
public:
    explicit bank2(Dialogs& dialogs, QWidget* parent = nullptr);

    void Command1Clicked();
    void Command2Clicked();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // "&Purchase": says that nothing can be bought
    QPushButton* Command2 = nullptr;  // "&Cancel"

private:
    Dialogs& dialogs_;
};

}  // namespace tess
