// The store's price rule: item prices, quantities, purchase rows and the running total.
#include "fuzz_check.h"
#include "store/store_price.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ToText(__int128 value)
{
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        const int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    }
    return negative ? "-" + digits : digits;
}

// The total after the change, worked out in 128 bits: "-" and digits only, the result in 64 bits.
std::optional<std::string> ExpectedTotal(const std::string& total, std::int32_t price, std::int32_t quantity, bool add)
{
    std::string t = Trimmed(total);
    const bool negative = !t.empty() && t[0] == '-';
    if (negative)
        t.erase(0, 1);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    __int128 value = 0;
    for (char c : t) {
        value = value * 10 + (c - '0');
        if (value > (static_cast<__int128>(1) << 64))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    const __int128 delta = static_cast<__int128>(price) * quantity;
    const __int128 result = add ? value + delta : value - delta;
    if (result < std::numeric_limits<std::int64_t>::min() || result > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return ToText(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::int32_t number = input.ConsumeIntegral<std::int32_t>();
    const std::int32_t price = input.ConsumeIntegral<std::int32_t>();
    const bool add = input.ConsumeBool();
    const std::string quantityText = input.ConsumeRandomLengthString(24);
    const std::string item = input.ConsumeRemainingBytesAsString();

    // Only the text after the first "$" counts.
    const std::optional<std::int32_t> itemPrice = tess::ItemPrice(item);
    const std::size_t dollar = item.find('$');
    FUZZ_CHECK(dollar != std::string::npos || !itemPrice);
    if (dollar != std::string::npos)
        FUZZ_CHECK(tess::ItemPrice("Item $" + item.substr(dollar + 1)) == itemPrice);

    // Whole numbers read as themselves, as prices and as quantities.
    const std::string numberText = std::to_string(number);
    FUZZ_CHECK(tess::ItemPrice("Item $" + numberText) == number);
    FUZZ_CHECK(tess::ItemPrice("Item $(" + numberText + ")") == number);
    FUZZ_CHECK(tess::ParseQuantity(" " + numberText + "\t") == number);
    // A half goes to the even neighbour; the odd largest value has no even neighbour in range.
    const std::int64_t even = number % 2 == 0 ? number : static_cast<std::int64_t>(number) + 1;
    const auto half = tess::ItemPrice("Item $" + numberText + ".5");
    if (number >= 0) {
        FUZZ_CHECK(half.has_value() == (even <= std::numeric_limits<std::int32_t>::max()));
        if (half)
            FUZZ_CHECK(*half == even);
    }

    // A row gives back the item and the quantity typed, as long as the quantity holds no "#".
    const std::optional<std::int32_t> quantity = tess::ParseQuantity(quantityText);
    if (quantityText.find('#') == std::string::npos) {
        const tess::RowParts parts = tess::SplitPurchaseRow(tess::PurchaseRow(item, quantityText));
        FUZZ_CHECK(parts.item == item);
        FUZZ_CHECK(parts.quantity == quantity);
    }
    const tess::RowParts parts = tess::SplitPurchaseRow(item);
    FUZZ_CHECK(parts.item.size() <= item.size());

    // The total, against the same sum done in 128 bits.
    const std::int32_t times = quantity.value_or(number);
    FUZZ_CHECK(tess::AdjustTotal(quantityText, price, times, add) == ExpectedTotal(quantityText, price, times, add));
    FUZZ_CHECK(tess::AdjustTotal(numberText, price, times, add) == ExpectedTotal(numberText, price, times, add));
    return 0;
}
