#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tess {

class Suite;
class Webster;
class bank2;

// The store window "Netpurse": a store document's items, a purchase list with its running total,
// and the account prompts.
class bank1 : public QWidget {
    Q_OBJECT
public:
    explicit bank1(Suite& suite, QWidget* parent = nullptr);
    ~bank1() override;

    // The address dispatcher's hand-over: the store address goes into Text3.
    void OpenAddress(const std::string& address);

    // Handlers, one per event.
    void EnterStoreClicked();
    void FundsClicked();
    void MerchantClicked();
    void TransferClicked();
    void PurchaseClicked();
    void CancelClicked();
    void AddItem(QListWidgetItem* item);     // double-click on the item list
    void RemoveItem(QListWidgetItem* item);  // double-click on the purchase list

    // The total window, once "&Purchase" has made it.
    bank2* TotalWindow() const { return bank2_.get(); }

    QLineEdit* Text3 = nullptr;        // store address
    QLineEdit* Text4 = nullptr;        // store account number
    QPushButton* Command6 = nullptr;   // "&Enter Store"
    QPushButton* Command1 = nullptr;   // "C&urrent Available Funds"
    QPushButton* Command2 = nullptr;   // "&Merchant Information"
    QPushButton* Command3 = nullptr;   // "&Funds Transfer"
    QListWidget* List1 = nullptr;      // items
    QLineEdit* text2 = nullptr;        // quantity
    QListWidget* List2 = nullptr;      // purchase list
    QLineEdit* Text1 = nullptr;        // total
    QPushButton* Command5 = nullptr;   // "&Cancel"
    QPushButton* Command4 = nullptr;   // "&Purchase"
    Webster* Webster1 = nullptr;       // hidden fetcher of the store document

private:
    void BuildControls();
    void OnPageLoaded(const std::string& address);

    Suite& suite_;
    std::unique_ptr<Webster> fetcher_;
    std::unique_ptr<bank2> bank2_;
};

}  // namespace tess
