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
class TotalWindow : public QWidget {
    Q_OBJECT
public:
    explicit TotalWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    void PurchaseClicked();
    void CancelClicked();

    QLabel* totalCaption = nullptr;
    QLineEdit* totalBox = nullptr;
    QPushButton* purchaseButton = nullptr;  // "&Purchase": says that nothing can be bought
    QPushButton* cancelButton = nullptr;  // "&Cancel"

private:
    Dialogs& dialogs_;
};

}  // namespace tess
