#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tess {

// The price of a store item line: the text after its first "$", at most 50 bytes, less its last
// byte when it holds ")"; read as a number ("(12" and "12" both give 12) and rounded to a whole
// number, halves to the even one. Empty when the line carries no price that fits 32 bits.
std::optional<std::int32_t> ItemPrice(const std::string& item);

// The quantity box: 1 when empty, else a whole 32-bit number; empty when it is not one.
std::optional<std::int32_t> ParseQuantity(const std::string& text);

// A purchase list row: the item line, " #", the quantity as typed.
std::string PurchaseRow(const std::string& item, const std::string& quantity);

// A purchase row taken apart at its last "#": the item line before " #" and the quantity after it
// (1 when nothing follows); empty quantity when that text is not a whole number.
struct RowParts {
    std::string item;
    std::optional<std::int32_t> quantity;
};
RowParts SplitPurchaseRow(const std::string& row);

// total + delta × quantity as decimal text; empty when the total is not a number or the result
// leaves the 64-bit range.
std::optional<std::string> AdjustTotal(const std::string& total, std::int32_t price, std::int32_t quantity,
                                       bool add);

}  // namespace tess
