/*
 * Runs a small shopping window: a fetched document becomes item rows, and double-clicks add rows
 * to or take them from a purchase list while a total follows. EnterStoreClicked gives the typed
 * address to the fetcher, whose PageLoaded signal brings control to OnPageLoaded to fill List1.
 * AddItem and RemoveItem leave parsing and arithmetic to the store_price functions. The total has
 * no variable of its own: it lives as text in Text1 and is read back from there for each change.
 */
#include "store/bank1.h"

#include "components/component_factory.h"
#include "components/webster.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "store/bank2.h"
#include "store/store_price.h"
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

// Turns layout units into pixels at 15 to one; the integer division drops a remainder, and a width
// of 1815 gives 121 pixels.
void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

constexpr const char* kNoPrice = "This item has no price.";
constexpr const char* kNotWhole = "The quantity is not a whole number.";
constexpr const char* kBadTotal = "The total is not a number.";

}  // namespace

bank1::bank1(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint)
    , suite_(suite)
    , fetcher_(suite.components().CreateFetcher(this))
{
    // Webster1 is a plain alias of the object fetcher_ owns. It must be set before BuildControls,
    // which asks it for its widget, and the connects must follow BuildControls, which creates the
    // buttons and lists they name.
    Webster1 = fetcher_.get();
    BuildControls();
    connect(Command6, &QPushButton::clicked, this, &bank1::EnterStoreClicked);
    connect(Command1, &QPushButton::clicked, this, &bank1::FundsClicked);
    connect(Command2, &QPushButton::clicked, this, &bank1::MerchantClicked);
    connect(Command3, &QPushButton::clicked, this, &bank1::TransferClicked);
    connect(Command4, &QPushButton::clicked, this, &bank1::PurchaseClicked);
    connect(Command5, &QPushButton::clicked, this, &bank1::CancelClicked);
    connect(List1, &QListWidget::itemDoubleClicked, this, &bank1::AddItem);
    connect(List2, &QListWidget::itemDoubleClicked, this, &bank1::RemoveItem);
    connect(Webster1, &Webster::PageLoaded, this, &bank1::OnPageLoaded);
}

bank1::~bank1() = default;

void bank1::BuildControls()
{
    setWindowTitle(QStringLiteral("Netpurse"));
    // The fixed size, 330 by 355 pixels, has to be set before the yellow line and the fetcher's
    // strip are placed, since both use width().
    setFixedSize(4950 / 15, 5325 / 15);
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
    Text3 = box(120, 240, 3255, 285);
    label("Store Account #:", 3480, 0, 1335, 240);
    Text4 = box(3480, 240, 1335, 285);
    auto* line = new QFrame(this);
    line->setAutoFillBackground(true);
    QPalette yellow = line->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    line->setPalette(yellow);
    line->setGeometry(0, 720 / 15, width(), 2);

    Command6 = button("&Enter Store", 120, 960);
    Command1 = button("C&urrent Available Funds", 120, 1560);
    Command2 = button("&Merchant Information", 120, 2160);
    Command3 = button("&Funds Transfer", 120, 2760);
    List1 = new QListWidget(this);
    Place(List1, 2280, 960, 2535, 2010);
    label("Quantity", 3600, 3000, 840, 285);
    text2 = box(4440, 3000, 375, 285);
    text2->setText(QStringLiteral("1"));
    label("Purchase The Following:", 2280, 3330, 2535, 255);
    List2 = new QListWidget(this);
    Place(List2, 2280, 3600, 2535, 645);
    label("Total:", 3240, 4320, 600, 285);
    label("$", 3900, 4320, 180, 285);
    Text1 = box(4080, 4320, 735, 285);
    Text1->setText(QStringLiteral("0"));
    Command5 = button("&Cancel", 120, 4680);
    Command4 = button("&Purchase", 3000, 4680);

    // The fetcher's strip sits beyond the window's edge: it works unseen.
    QWidget* strip = Webster1->Widget();
    strip->setParent(this);
    strip->setGeometry(width() + 100, 0, 200, 20);
    strip->hide();
}

void bank1::OpenAddress(const std::string& address)
{
    Text3->setText(QString::fromUtf8(address));
}

void bank1::EnterStoreClicked()
{
    // This reset comes before the address test, so pressing the button with an empty address box
    // still drops the old items and total.
    if (List1->count() > 0 && !List1->item(0)->text().isEmpty()) {
        List1->clear();
        List2->clear();
        Text1->setText(QStringLiteral("0"));
        text2->setText(QStringLiteral("1"));
    }
    if (Text3->text().isEmpty()) {
        suite_.platform().dialogs.Message("Please Enter Store URL Above");
        return;
    }
    Webster1->SetPageAddress(Utf8(Text3->text()));
    Webster1->Widget()->show();
}

void bank1::OnPageLoaded(const std::string& address)
{
    std::string text = Webster1->DocumentText(address, 0, Webster1->DocumentSize(address)) + "\r\n";
    // The document goes through a work file as the store has always read it; should the folder
    // refuse the file, the same lines come from memory.
    const std::string work = AppendName(suite_.platform().appFolder, "bank.tmp");
    // Stays empty when either the write or the read back fails, and the loop below then splits
    // text itself.
    std::optional<std::string> back;
    if (WriteFileAtomic(work, text)) {
        back = ReadFileBytes(work);
        std::remove(work.c_str());
    }
    for (const std::string& line : SplitLines(back ? *back : text)) {
        List1->addItem(QString::fromUtf8(line));
    }
    Webster1->DismissPage(Webster1->PageAddress());
    Webster1->Widget()->hide();
}

// Price, quantity and new total are all worked out before a widget changes, so a refusal leaves
// list and total in step. With "Pen $12.50", quantity 3 and total 0, the price rounds to 12, the
// total becomes 36 and the row reads "Pen $12.50 #3".
void bank1::AddItem(QListWidgetItem* item)
{
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string line = Utf8(item->text());
    const std::string quantityText = Utf8(text2->text());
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
    std::optional<std::string> total = AdjustTotal(Utf8(Text1->text()), *price, *quantity, true);
    if (!total) {
        dialogs.Message(kBadTotal);
        return;
    }
    List2->addItem(QString::fromUtf8(PurchaseRow(line, quantityText)));
    Text1->setText(QString::fromUtf8(*total));
}

// Undoes AddItem from the row's text alone: "Pen $12.50 #3" splits into the item and 3, and a
// total of 36 goes back to 0. On a refusal the row stays and the total is untouched.
void bank1::RemoveItem(QListWidgetItem* item)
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
    std::optional<std::string> total = AdjustTotal(Utf8(Text1->text()), *price, *parts.quantity, false);
    if (!total) {
        dialogs.Message(kBadTotal);
        return;
    }
    Text1->setText(QString::fromUtf8(*total));
    // takeItem only detaches the row and passes its ownership to the caller, so it must be deleted
    // here. After that item dangles, so nothing may use it below.
    delete List2->takeItem(List2->row(item));
}

void bank1::PurchaseClicked()
{
    // AdjustTotal writes zero as exactly "0", the text BuildControls starts with, so this catches
    // both a fresh window and a total brought back to zero.
    if (Text1->text() == QStringLiteral("0")) {
        return;
    }
    // Made at the first purchase and reused afterwards. It receives a copy of the total, so later
    // changes to the list do not show there until the button is pressed again.
    if (!bank2_) {
        bank2_ = std::make_unique<bank2>(suite_.platform().dialogs, this);
    }
    bank2_->Text1->setText(QStringLiteral("$") + Text1->text());
    bank2_->show();
    bank2_->raise();
}

// No account service is connected to the store: nothing is asked for (a password or PIN would go
// nowhere), no balance is made up and nothing is reported as transferred.
void bank1::FundsClicked()
{
    suite_.platform().dialogs.Message(kNoAccountService);
}

void bank1::MerchantClicked()
{
}

void bank1::TransferClicked()
{
    suite_.platform().dialogs.Message(kNoAccountService);
}

void bank1::CancelClicked()
{
    List1->clear();
    List2->clear();
    Webster1->Widget()->hide();
    Text1->setText(QStringLiteral("0"));
    text2->setText(QStringLiteral("1"));
    Text3->clear();
    Text4->clear();
    hide();
}

}  // namespace tess
