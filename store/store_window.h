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
class TotalWindow;

// The store window "Netpurse": a store document's items, a purchase list with its running total,
// and the account prompts.
class StoreWindow : public QWidget {
    Q_OBJECT
public:
    explicit StoreWindow(Suite& suite, QWidget* parent = nullptr);
    ~StoreWindow() override;

    // The address dispatcher's hand-over: the store address goes into storeAddressBox.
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
    TotalWindow* PurchaseTotalWindow() const { return totalWindow_.get(); }

    QLineEdit* storeAddressBox = nullptr;        // store address
    QLineEdit* accountNumberBox = nullptr;        // store account number
    QPushButton* enterStoreButton = nullptr;   // "&Enter Store"
    QPushButton* availableFundsButton = nullptr;   // "C&urrent Available Funds"
    QPushButton* merchantInfoButton = nullptr;   // "&Merchant Information"
    QPushButton* fundsTransferButton = nullptr;   // "&Funds Transfer"
    QListWidget* itemList = nullptr;      // items
    QLineEdit* quantityBox = nullptr;        // quantity
    QListWidget* purchaseList = nullptr;      // purchase list
    QLineEdit* totalBox = nullptr;        // total
    QPushButton* cancelButton = nullptr;   // "&Cancel"
    QPushButton* purchaseButton = nullptr;   // "&Purchase"
    Webster* storeFetcher = nullptr;       // hidden fetcher of the store document

private:
    void BuildControls();
    void OnPageLoaded(const std::string& address);

    Suite& suite_;
    std::unique_ptr<Webster> fetcher_;
    std::unique_ptr<TotalWindow> totalWindow_;
};

}  // namespace tess
