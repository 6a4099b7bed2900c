/*
 * Lets the user fetch a store document, pick items from it and see what they add up to.
 * EnterStoreClicked sets the fetcher's address, and the PageLoaded signal later leads to
 * OnPageLoaded, which turns the document's lines into rows of itemList. Double-clicks run AddItem
 * and RemoveItem, which keep purchaseList and the text in totalBox in step through the store_price
 * functions. PurchaseClicked copies the total into a TotalWindow, and CancelClicked resets the
 * fields and hides the window for later use.
 */
#include "store/store_window.h"

#include "components/component_factory.h"
#include "components/webster.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "platform/twips.h"
#include "store/store_price.h"
#include "store/total_window.h"
#include "suite/suite.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>

#include <cstdio>

namespace tess {
namespace {

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The store_price functions work on bytes. The characters they search for are ASCII, which in
// UTF-8 never occur inside a longer character, so item names in other scripts do not confuse them.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

constexpr const char* kNoPrice = "This item has no price.";
constexpr const char* kNotWhole = "The quantity is not a whole number.";
constexpr const char* kBadTotal = "The total is not a number.";

}  // namespace

// The order matters: fetcher_ exists before the body runs, storeFetcher must point to it before
// BuildControls takes its widget, and the signals can be connected only once BuildControls has
// made their senders.
StoreWindow::StoreWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
    , suite_(suite)
    , fetcher_(suite.components().CreateFetcher(this))
{
    storeFetcher = fetcher_.get();
    BuildControls();
    connect(enterStoreButton, &QPushButton::clicked, this, &StoreWindow::EnterStoreClicked);
    connect(availableFundsButton, &QPushButton::clicked, this, &StoreWindow::FundsClicked);
    connect(merchantInfoButton, &QPushButton::clicked, this, &StoreWindow::MerchantClicked);
    connect(fundsTransferButton, &QPushButton::clicked, this, &StoreWindow::TransferClicked);
    connect(purchaseButton, &QPushButton::clicked, this, &StoreWindow::PurchaseClicked);
    connect(cancelButton, &QPushButton::clicked, this, &StoreWindow::CancelClicked);
    connect(itemList, &QListWidget::itemDoubleClicked, this, &StoreWindow::AddItem);
    connect(purchaseList, &QListWidget::itemDoubleClicked, this, &StoreWindow::RemoveItem);
    connect(storeFetcher, &Webster::PageLoaded, this, &StoreWindow::OnPageLoaded);
}

// Defined here because the header only forward-declares Webster and TotalWindow, while unique_ptr
// needs the full types to delete them. Members are destroyed before the QWidget base, so
// totalWindow_ has left the child list by the time Qt deletes the remaining children.
StoreWindow::~StoreWindow() = default;

void StoreWindow::BuildControls()
{
    setWindowTitle(QStringLiteral("Netpurse"));
    setFixedSize(TwipsToPixels(4950), TwipsToPixels(5325));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // The small system font the window's places were measured for.
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);

    auto label = [this](const char* text, int left, int top, int width, int height) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        Place(l, left, top, width, height);
        return l;
    };
    auto box = [this](int left, int top, int width, int height) {
        auto* e = new QLineEdit(this);
        Place(e, left, top, width, height);
        return e;
    };
    auto button = [this](const char* text, int left, int top) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        Place(b, left, top, 1815, 495);
        return b;
    };

    label("Store Address (URL)", 120, 0, 3255, 240);
    storeAddressBox = box(120, 240, 3255, 285);
    label("Store Account #:", 3480, 0, 1335, 240);
    accountNumberBox = box(3480, 240, 1335, 285);
    auto* line = new QFrame(this);
    line->setAutoFillBackground(true);
    QPalette yellow = line->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    line->setPalette(yellow);
    // width() is already the final width, because setFixedSize ran first; the strip's position
    // below depends on this too.
    line->setGeometry(0, TwipsToPixels(720), width(), 2);

    enterStoreButton = button("&Enter Store", 120, 960);
    // The ampersand sets the Alt shortcut. It stands before the u because "&Cancel" already uses
    // C; a new button needs a letter of its own as well.
    availableFundsButton = button("C&urrent Available Funds", 120, 1560);
    merchantInfoButton = button("&Merchant Information", 120, 2160);
    fundsTransferButton = button("&Funds Transfer", 120, 2760);
    itemList = new QListWidget(this);
    Place(itemList, 2280, 960, 2535, 2010);
    label("Quantity", 3600, 3000, 840, 285);
    quantityBox = box(4440, 3000, 375, 285);
    quantityBox->setText(QStringLiteral("1"));
    label("Purchase The Following:", 2280, 3330, 2535, 255);
    purchaseList = new QListWidget(this);
    Place(purchaseList, 2280, 3600, 2535, 645);
    label("Total:", 3240, 4320, 600, 285);
    label("$", 3900, 4320, 180, 285);
    totalBox = box(4080, 4320, 735, 285);
    totalBox->setText(QStringLiteral("0"));
    cancelButton = button("&Cancel", 120, 4680);
    purchaseButton = button("&Purchase", 3000, 4680);

    // The fetcher's strip sits beyond the window's edge: it works unseen.
    QWidget* strip = storeFetcher->Widget();
    strip->setParent(this);
    strip->setGeometry(width() + 100, 0, 200, 20);
    // Without an explicit hide, Qt would show the strip together with the window, as it does other
    // children. EnterStoreClicked shows it for a fetch and OnPageLoaded hides it again.
    strip->hide();
}

void StoreWindow::OpenAddress(const std::string& address)
{
    storeAddressBox->setText(QString::fromUtf8(address));
}

void StoreWindow::EnterStoreClicked()
{
    if (itemList->count() > 0 && !itemList->item(0)->text().isEmpty()) {
        itemList->clear();
        purchaseList->clear();
        totalBox->setText(QStringLiteral("0"));
        quantityBox->setText(QStringLiteral("1"));
    }
    if (storeAddressBox->text().isEmpty()) {
        suite_.platform().dialogs.Message("Please Enter Store URL Above");
        return;
    }
    storeFetcher->SetPageAddress(Utf8(storeAddressBox->text()));
    storeFetcher->Widget()->show();
}

void StoreWindow::OnPageLoaded(const std::string& address)
{
    std::string text = storeFetcher->DocumentText(address, 0, storeFetcher->DocumentSize(address)) + "\r\n";
    // The document goes through a work file as the store has always read it; should the folder
    // refuse the file, the same lines come from memory.
    const std::string work = AppendName(suite_.platform().appFolder, "bank.tmp");
    std::optional<std::string> back;
    if (WriteFileAtomic(work, text)) {
        back = ReadFileBytes(work);
        std::remove(work.c_str());
    }
    // Rows are added below those already in itemList; nothing is cleared here, as that is left to
    // EnterStoreClicked and CancelClicked.
    for (const std::string& line : SplitLines(back ? *back : text)) {
        itemList->addItem(QString::fromUtf8(line));
    }
    storeFetcher->DismissPage(storeFetcher->PageAddress());
    storeFetcher->Widget()->hide();
}

// Changes nothing until price, quantity and total have all been accepted. For "Lamp $7.50" with
// quantity 2 and total 10, the price rounds to the even 8, the total becomes 26 and the new row is
// "Lamp $7.50 #2".
void StoreWindow::AddItem(QListWidgetItem* item)
{
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string line = Utf8(item->text());
    const std::string quantityText = Utf8(quantityBox->text());
    std::optional<std::int32_t> price = ItemPrice(line);
    if (!price) {
        dialogs.Message(kNoPrice);
        return;
    }
    std::optional<std::int32_t> quantity = ParseQuantity(quantityText);
    if (!quantity) {
        dialogs.Message(kNotWhole);
        return;
    }
    // The total comes from an edit box the user can type in, so it may not be a number at all;
    // text such as "abc" ends in kBadTotal.
    std::optional<std::string> total = AdjustTotal(Utf8(totalBox->text()), *price, *quantity, true);
    if (!total) {
        dialogs.Message(kBadTotal);
        return;
    }
    // The quantity is stored as typed, even when empty. "Lamp $7.50 #" is read back as quantity 1,
    // the same value ParseQuantity gave when the item was added.
    purchaseList->addItem(QString::fromUtf8(PurchaseRow(line, quantityText)));
    totalBox->setText(QString::fromUtf8(*total));
}

// Works the price and quantity out again from the row, so the rounding is the same as in AddItem:
// "Lamp $7.50 #2" takes 16 off, and 26 returns to 10. A refused row stays in the list.
void StoreWindow::RemoveItem(QListWidgetItem* item)
{
    Dialogs& dialogs = suite_.platform().dialogs;
    RowParts parts = SplitPurchaseRow(Utf8(item->text()));
    std::optional<std::int32_t> price = ItemPrice(parts.item);
    if (!price) {
        dialogs.Message(kNoPrice);
        return;
    }
    if (!parts.quantity) {
        dialogs.Message(kNotWhole);
        return;
    }
    std::optional<std::string> total = AdjustTotal(Utf8(totalBox->text()), *price, *parts.quantity, false);
    if (!total) {
        dialogs.Message(kBadTotal);
        return;
    }
    totalBox->setText(QString::fromUtf8(*total));
    // Taking the row out of the list makes the caller its owner, so without the delete it would
    // leak. The text was copied into parts earlier, and item must not be used after this.
    delete purchaseList->takeItem(purchaseList->row(item));
}

void StoreWindow::PurchaseClicked()
{
    if (totalBox->text() == QStringLiteral("0")) {
        return;
    }
    // One TotalWindow serves all purchases. Closing it only hides it, as Qt does by default, so
    // the pointer stays valid and the next press refills the box and shows it again.
    if (!totalWindow_) {
        totalWindow_ = std::make_unique<TotalWindow>(suite_.platform().dialogs, this);
    }
    totalWindow_->totalBox->setText(QStringLiteral("$") + totalBox->text());
    totalWindow_->show();
    totalWindow_->raise();
}

// No account service is connected to the store: nothing is asked for (a password or PIN would go
// nowhere), no balance is made up and nothing is reported as transferred.
void StoreWindow::FundsClicked()
{
    suite_.platform().dialogs.Message(kNoAccountService);
}

void StoreWindow::MerchantClicked()
{
}

void StoreWindow::TransferClicked()
{
    suite_.platform().dialogs.Message(kNoAccountService);
}

// The object survives, so the total and quantity must return to the "0" and "1" that BuildControls
// set; otherwise the next showing would start from an old sum over an empty list.
void StoreWindow::CancelClicked()
{
    itemList->clear();
    purchaseList->clear();
    storeFetcher->Widget()->hide();
    totalBox->setText(QStringLiteral("0"));
    quantityBox->setText(QStringLiteral("1"));
    storeAddressBox->clear();
    accountNumberBox->clear();
    hide();
}

}  // namespace tess
