/*
 * Drives the store window through its widgets, with a fake fetcher in place of the network and
 * recorded dialogs in place of message boxes. The usual path is to enter an address, click, let
 * the fetcher deliver a document, and then move its lines between the item list and the purchase
 * list while watching the total. The item text carries the price and the purchase row carries the
 * quantity too, so the tests compare exact strings. They also cover what survives a second store,
 * a cancel and a refused row.
 */
#include "platform/paths.h"
#include "store/store_window.h"
#include "store/total_window.h"
#include "tests/fakes/qt_text.h"
#include "tests/fakes/window_test.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace tess {
namespace {

const std::string kStore = "http://shop.example/items.xxx";
// Mixes priced lines with lines that have none. The comma in the tea line must not split it, and
// the last line has no line ending but must still be listed.
const std::string kDocument =
    "Welcome to the shop\r\n"
    "Blue shirt $(12)\r\n"
    "Tea, one pound $12.50\r\n"
    "Coffee $12.51\r\n"
    "Catalogue (free)\r\n"
    "Lamp $7";

class StoreTest : public WindowTest<StoreWindow> {
protected:
    // The tests use store_ directly, so the window is brought into being here, after the base
    // fixture is ready.
    void SetUp() override
    {
        WindowTest::SetUp();
        TheWindow();
    }

    // A reference to the fixture's pointer, not to the window, so it can be bound before the
    // window exists.
    std::unique_ptr<StoreWindow>& store_ = window_;

    FakeWebster& Fetcher() { return *components_.fetchers.at(0); }

    // "&Enter Store" on address and the document's arrival.
    void EnterStore(const std::string& address = kStore, const std::string& document = kDocument)
    {
        // The click starts the load, and FinishLoad then reports the arrival. The text must be
        // stored under the address before that, because the window reads it when told the page is
        // there.
        store_->OpenAddress(address);
        store_->enterStoreButton->click();
        Fetcher().documents[address] = document;
        Fetcher().FinishLoad(address);
    }

    QListWidgetItem* Item(const std::string& text)
    {
        // Needs the full line, and takes the first of equal rows. A text that is not listed gives
        // null, which Add would pass straight on.
        auto found = store_->itemList->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    void Add(const std::string& item, const std::string& quantity)
    {
        // The quantity box is filled first because AddItem is given just the row and takes the
        // quantity from the box.
        store_->quantityBox->setText(QString::fromUtf8(quantity));
        store_->AddItem(Item(item));
    }

    std::string Total() { return Utf8(store_->totalBox->text()); }
};

TEST_F(StoreTest, EnterStoreListsTheDocumentLineByLine)
{
    EXPECT_EQ(Utf8(store_->windowTitle()), "Netpurse");
    EXPECT_FALSE(Fetcher().Widget()->isVisibleTo(store_.get()));
    store_->OpenAddress(kStore);
    store_->enterStoreButton->click();
    EXPECT_EQ(Fetcher().loads, std::vector<std::string>{kStore});
    // While loading, the fetcher's widget counts as visible but sits at or beyond the window's
    // right edge, so the user does not see it. It is hidden again once the page has been read and
    // dismissed.
    EXPECT_TRUE(Fetcher().Widget()->isVisibleTo(store_.get()));
    EXPECT_GE(Fetcher().Widget()->x(), store_->width());
    Fetcher().documents[kStore] = kDocument;
    Fetcher().FinishLoad(kStore);
    EXPECT_EQ(Items(store_->itemList),
              (std::vector<std::string>{"Welcome to the shop", "Blue shirt $(12)", "Tea, one pound $12.50",
                                        "Coffee $12.51", "Catalogue (free)", "Lamp $7"}));
    EXPECT_EQ(Fetcher().calls, std::vector<std::string>{"DismissPage " + kStore});
    EXPECT_FALSE(Fetcher().Widget()->isVisibleTo(store_.get()));
    // The document must reach the list without leaving a work file in the application folder.
    EXPECT_FALSE(FileExists(appFolder_ + "/bank.tmp"));
}

TEST_F(StoreTest, EmptyAddressIsToldAndNothingIsFetched)
{
    store_->enterStoreButton->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please Enter Store URL Above"});
    EXPECT_TRUE(Fetcher().loads.empty());
}

// The total and row expected after one add. The unnamed namespace keeps this type apart from the
// PriceCase in the price tests.
struct PriceCase {
    const char* item;
    const char* quantity;
    const char* total;
    const char* row;
};

class StoreAddTest : public StoreTest, public ::testing::WithParamInterface<PriceCase> {};

// Removal must undo exactly what adding did, so each case ends at "0" with an empty purchase list
// and no dialog.
TEST_P(StoreAddTest, AddingAndRemovingMovesTheTotalByPriceTimesQuantity)
{
    const PriceCase& c = GetParam();
    EnterStore();
    Add(c.item, c.quantity);
    EXPECT_EQ(Total(), c.total) << c.item;
    ASSERT_EQ(Items(store_->purchaseList), std::vector<std::string>{c.row});
    store_->RemoveItem(store_->purchaseList->item(0));
    EXPECT_EQ(Total(), "0") << c.item;
    EXPECT_EQ(store_->purchaseList->count(), 0);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

// The row keeps the quantity as typed: an empty box gives "Lamp $7 #", yet it counts as one piece
// both when added and when removed. Prices are rounded before multiplying, so $12.50 counts as 12
// and $12.51 as 13.
INSTANTIATE_TEST_SUITE_P(Items, StoreAddTest,
                         ::testing::Values(PriceCase{"Blue shirt $(12)", "2", "24", "Blue shirt $(12) #2"},
                                           PriceCase{"Tea, one pound $12.50", "1", "12", "Tea, one pound $12.50 #1"},
                                           PriceCase{"Coffee $12.51", "1", "13", "Coffee $12.51 #1"},
                                           PriceCase{"Lamp $7", "", "7", "Lamp $7 #"},
                                           PriceCase{"Lamp $7", "3", "21", "Lamp $7 #3"}));

TEST_F(StoreTest, TotalRunsOverSeveralItems)
{
    EnterStore();
    Add("Blue shirt $(12)", "2");
    Add("Lamp $7", "");
    Add("Coffee $12.51", "3");
    // 2 * 12 + 1 * 7 + 3 * 13 = 70. Removing the lamp in row 1 takes off 7 and leaves the order of
    // the others unchanged.
    EXPECT_EQ(Total(), "70");
    store_->RemoveItem(store_->purchaseList->item(1));
    EXPECT_EQ(Total(), "63");
    EXPECT_EQ(Items(store_->purchaseList), (std::vector<std::string>{"Blue shirt $(12) #2", "Coffee $12.51 #3"}));
}

TEST_F(StoreTest, ItemsWithoutPriceAndOddQuantitiesChangeNothingAndAreTold)
{
    EnterStore();
    Add("Lamp $7", "1");
    // Each of these four adds must fail before touching the list or the total, leaving the first
    // lamp's 7 and one message per attempt.
    Add("Welcome to the shop", "1");
    Add("Catalogue (free)", "2");
    Add("Lamp $7", "1.5");
    Add("Lamp $7", "two");
    EXPECT_EQ(Total(), "7");
    EXPECT_EQ(Items(store_->purchaseList), std::vector<std::string>{"Lamp $7 #1"});
    EXPECT_EQ(dialogs_.Messages(),
              (std::vector<std::string>{"This item has no price.", "This item has no price.",
                                        "The quantity is not a whole number.", "The quantity is not a whole number."}));

    // A row whose quantity was edited into something else is kept and told about.
    store_->purchaseList->item(0)->setText(QStringLiteral("Lamp $7 #x"));
    // Removal works from the row's text, not from remembered numbers. With "#x" there is no amount
    // to subtract, so dropping the row would leave the total wrong.
    store_->RemoveItem(store_->purchaseList->item(0));
    EXPECT_EQ(Total(), "7");
    EXPECT_EQ(store_->purchaseList->count(), 1);
    EXPECT_EQ(dialogs_.Messages().back(), "The quantity is not a whole number.");
}

TEST_F(StoreTest, EnterStoreTwiceReplacesTheListsOnlyWhenTheFirstRowHoldsText)
{
    EnterStore();
    Add("Lamp $7", "2");
    // The first row holds "Welcome to the shop", so the second document starts afresh: items,
    // purchases and total are cleared and the quantity goes back to 1.
    EnterStore("http://shop.example/other.xxx", "Pen $1\r\nInk $2");
    EXPECT_EQ(Items(store_->itemList), (std::vector<std::string>{"Pen $1", "Ink $2"}));
    EXPECT_EQ(store_->purchaseList->count(), 0);
    EXPECT_EQ(Total(), "0");
    EXPECT_EQ(Utf8(store_->quantityBox->text()), "1");

    // A list whose first row is empty is kept, and the new document's lines follow it.
    store_->CancelClicked();
    // The leading line break makes row 0 an empty string, which is what the window takes as a list
    // with nothing to replace.
    EnterStore("http://shop.example/blank.xxx", "\r\nCup $3");
    Add("Cup $3", "5");
    // The pen is appended, and the purchase state survives with it: the total stays at 5 * 3 = 15
    // and the quantity box at 5.
    EnterStore("http://shop.example/other.xxx", "Pen $1");
    EXPECT_EQ(Items(store_->itemList), (std::vector<std::string>{"", "Cup $3", "Pen $1"}));
    EXPECT_EQ(Total(), "15");
    EXPECT_EQ(Utf8(store_->quantityBox->text()), "5");
}

TEST_F(StoreTest, PurchaseShowsTheTotalWindowWithTheNewestTotal)
{
    EnterStore();
    store_->purchaseButton->click();
    // The total window is created on the first purchase with a total other than 0, so until then
    // the pointer is null.
    EXPECT_EQ(store_->PurchaseTotalWindow(), nullptr) << "a total of 0 does nothing";
    Add("Lamp $7", "1");
    store_->purchaseButton->click();
    TotalWindow* total = store_->PurchaseTotalWindow();
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->isVisible());
    EXPECT_EQ(Utf8(total->windowTitle()), "Form2");
    EXPECT_EQ(Utf8(total->totalBox->text()), "$7");
    Add("Blue shirt $(12)", "1");
    store_->purchaseButton->click();
    // The same window is reused, and its text is refreshed by the click: 7 + 12 = 19.
    EXPECT_EQ(store_->PurchaseTotalWindow(), total);
    EXPECT_EQ(Utf8(total->totalBox->text()), "$19");
    // Nothing can be bought: the window says so and stays.
    dialogs_.shown.clear();
    total->purchaseButton->click();
    EXPECT_TRUE(total->isVisible());
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kNoAccountService});
    // Cancelling hides the window and empties its box without destroying it, so the pointer can
    // still be used below.
    total->cancelButton->click();
    EXPECT_FALSE(total->isVisible());
    EXPECT_EQ(Utf8(total->totalBox->text()), "");
}

TEST_F(StoreTest, CancelClearsEverythingAndHides)
{
    // Shown first, since a window that was never visible would pass the hidden check without
    // proving anything.
    store_->show();
    EnterStore();
    Add("Lamp $7", "4");
    store_->accountNumberBox->setText(QStringLiteral("12345"));
    store_->cancelButton->click();
    EXPECT_FALSE(store_->isVisible());
    EXPECT_EQ(store_->itemList->count(), 0);
    EXPECT_EQ(store_->purchaseList->count(), 0);
    EXPECT_EQ(Total(), "0");
    EXPECT_EQ(Utf8(store_->quantityBox->text()), "1");
    EXPECT_EQ(Utf8(store_->storeAddressBox->text()), "");
    EXPECT_EQ(Utf8(store_->accountNumberBox->text()), "");
    // The fetcher's widget must be out of sight too, so that it does not linger when the store is
    // opened again.
    EXPECT_FALSE(Fetcher().Widget()->isVisibleTo(store_.get()));
}

TEST_F(StoreTest, AccountButtonsSayNoServiceIsConnectedAndAskForNoSecrets)
{
    store_->availableFundsButton->click();
    store_->fundsTransferButton->click();
    store_->merchantInfoButton->click();
    std::vector<std::string> shown;
    // Kind and text are both compared, so a prompt asking for input would show up here as a
    // different kind.
    for (const auto& s : dialogs_.shown) {
        shown.push_back(s.kind + ":" + s.text);
    }
    const std::string said = std::string("message:") + kNoAccountService;
    // Three clicks give two messages, so one of the buttons opens no dialog at all.
    EXPECT_EQ(shown, (std::vector<std::string>{said, said}));
    // The wording must say plainly that no money moved, as a transfer button was among those
    // clicked.
    EXPECT_NE(std::string(kNoAccountService).find("Nothing was transferred"), std::string::npos);
}

}  // namespace
}  // namespace tess
