/*
 * Pins down the text rules behind the store's arithmetic: reading a price from an item line,
 * reading a typed quantity, joining both into a purchase row and splitting it again, and moving a
 * running total. Failure is an empty optional throughout, so a caller can tell "no price" from a
 * price of 0. The tables hold the boundary cases for rounding, stray text and overflow.
 */
#include "store/store_price.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// An empty price means the line must be refused, not counted as 0.
struct PriceCase {
    std::string item;
    std::optional<std::int32_t> price;
};

class ItemPriceTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ItemPriceTest, ReadsThePrice)
{
    EXPECT_EQ(ItemPrice(GetParam().item), GetParam().price) << GetParam().item;
}

// Halves round to the even neighbour: 12.50 gives 12 and 13.50 gives 14, while 12.51 gives 13.
// Parentheses around the number are optional and a lone closing one is accepted, but other text
// after the number or a second dollar sign refuses the line. The result must fit 32 signed bits,
// so 2147483647 passes and one more fails. In the long case 49 zeros and "12" give 1, which fits
// reading just the first 50 characters of the number.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemPriceTest,
    ::testing::Values(PriceCase{"Blue shirt $12", 12},
                      PriceCase{"Blue shirt $(12)", 12},
                      PriceCase{"Lamp $( 12 )", 12},
                      PriceCase{"Blue shirt $12)", 12},
                      PriceCase{"Tea $12.50", 12},
                      PriceCase{"Tea $12.51", 13},
                      PriceCase{"Tea $13.50", 14},
                      PriceCase{"Tea $12.5000", 12},
                      PriceCase{"Tea $12.49999", 12},
                      PriceCase{"Tea $0.5", 0},
                      PriceCase{"Tea $.6", 1},
                      PriceCase{"Tea $ 7", 7},
                      PriceCase{"Two prices $5 and $6", std::nullopt},
                      PriceCase{"Dollar first $$5", std::nullopt},
                      PriceCase{"Paren inside $(12) each", std::nullopt},
                      PriceCase{"No price here", std::nullopt},
                      PriceCase{"Nothing after $", std::nullopt},
                      PriceCase{"Words $twelve", std::nullopt},
                      PriceCase{"Too big $2147483648", std::nullopt},
                      PriceCase{"Largest $2147483647", 2147483647},
                      PriceCase{"Far too big $99999999999999999999", std::nullopt},
                      PriceCase{"Long $" + std::string(49, '0') + "12", 1},
                      PriceCase{"Refund $-3", -3}));

struct QuantityCase {
    const char* text;
    std::optional<std::int32_t> quantity;
};

class QuantityTest : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityTest, ReadsWholeNumbersOnly)
{
    EXPECT_EQ(ParseQuantity(GetParam().text), GetParam().quantity) << GetParam().text;
}

// An empty box counts as one piece, and surrounding spaces are ignored. Fractions, trailing
// letters and values beyond 32 bits are refused instead of being cut down to something usable.
INSTANTIATE_TEST_SUITE_P(Quantities, QuantityTest,
                         ::testing::Values(QuantityCase{"", 1},
                                           QuantityCase{"1", 1},
                                           QuantityCase{" 3 ", 3},
                                           QuantityCase{"2.5", std::nullopt},
                                           QuantityCase{"two", std::nullopt},
                                           QuantityCase{"3x", std::nullopt},
                                           QuantityCase{"-", std::nullopt},
                                           QuantityCase{"99999999999", std::nullopt}));

TEST(PurchaseRowTest, RoundTripsItemAndQuantity)
{
    // backItem and backQuantity are what splitting the joined row must return; an empty quantity
    // comes back as 1.
    struct Case {
        std::string item, quantity, backItem;
        std::optional<std::int32_t> backQuantity;
    } cases[] = {
        {"Shirt $(12)", "2", "Shirt $(12)", 2},
        {"Shirt $(12)", "", "Shirt $(12)", 1},
        {"Item #4 $3", "5", "Item #4 $3", 5},
        {"Tea $1", "x", "Tea $1", std::nullopt},
    };
    // The split has to use the last " #", because an item may contain one itself: "Item #4 $3 #5"
    // must give "Item #4 $3" and 5. With quantity "x" the item is still returned and just the
    // quantity is empty.
    for (const Case& c : cases) {
        std::string row = PurchaseRow(c.item, c.quantity);
        EXPECT_EQ(row, c.item + " #" + c.quantity);
        RowParts parts = SplitPurchaseRow(row);
        EXPECT_EQ(parts.item, c.backItem) << row;
        EXPECT_EQ(parts.quantity, c.backQuantity) << row;
    }
}

TEST(AdjustTotalTest, AddsAndSubtracts)
{
    EXPECT_EQ(AdjustTotal("0", 12, 2, true), "24");
    EXPECT_EQ(AdjustTotal("24", 12, 2, false), "0");
    // Totals may go below zero: 5 - 12 * 1 = -7.
    EXPECT_EQ(AdjustTotal("5", 12, 1, false), "-7");
    // The product needs 64 bits: 2147483647 squared is 4611686014132420609, and adding the old
    // total gives the expected value.
    EXPECT_EQ(AdjustTotal("2147483647", 2147483647, 2147483647, true), "4611686016279904256");
    // A total that is not a number gives no result. Unlike an empty quantity, an empty total has
    // no default, and a sum past the 64-bit maximum is refused instead of wrapping.
    EXPECT_EQ(AdjustTotal("abc", 1, 1, true), std::nullopt);
    EXPECT_EQ(AdjustTotal("", 1, 1, true), std::nullopt);
    EXPECT_EQ(AdjustTotal("9223372036854775807", 1, 1, true), std::nullopt);
}

}  // namespace
}  // namespace tess
