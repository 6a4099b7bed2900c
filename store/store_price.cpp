/*
 * Holds the text and number rules behind the store's purchase list, as functions without shared
 * state. ItemPrice and ParseQuantity read the two factors, AdjustTotal applies their product to
 * the total, and PurchaseRow and SplitPurchaseRow carry item and quantity through a list row and
 * back. Unusable input gives an empty optional, not an exception.
 */
#include "store/store_price.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace tess {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b])) {
        ++b;
    }
    while (e > b && IsBlank(text[e - 1])) {
        --e;
    }
    return text.substr(b, e - b);
}

// True for an empty string as well, so callers must deal with missing digits themselves.
bool AllDigits(const std::string& s)
{
    for (char c : s) {
        // isdigit is undefined for negative values, which bytes of non-ASCII UTF-8 text can be
        // where char is signed; hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> ToInt32(long long value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Decimal text "[-]digits[.digits]" rounded to a whole number, halves to the even one. Done on the
// digits, so 12.50 and 12.51 round as written and not as their nearest binary fractions.
std::optional<std::int32_t> RoundDecimal(const std::string& text)
{
    std::string s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    std::size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // One side of the point may be missing: "12." gives 12 and ".5" gives 0, but "." alone is
    // refused.
    if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction)) {
        return std::nullopt;
    }
    std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? std::string("0") : whole.substr(first);
    // With leading zeros gone, ten digits are enough for a 32-bit value, and the limit keeps stoll
    // from throwing on overflow.
    if (whole.size() > 10) {
        return std::nullopt;
    }
    long long value = std::stoll(whole);
    if (!fraction.empty()) {
        bool restZero = fraction.find_first_not_of('0', 1) == std::string::npos;
        // The sign is already off, so the odd test sees a value of zero or more: 12.50 stays 12,
        // 13.50 becomes 14 and 12.51 becomes 13.
        if (fraction[0] > '5' || (fraction[0] == '5' && !restZero) || (fraction[0] == '5' && value % 2 == 1)) {
            ++value;
        }
    }
    return ToInt32(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> ItemPrice(const std::string& item)
{
    std::size_t dollar = item.find('$');
    if (dollar == std::string::npos) {
        return std::nullopt;
    }
    // "Pen ($12.50)" leaves "12.50)" here, then "12.50", and the result is 12. Words after the
    // number, as in "$12.50 each", make RoundDecimal refuse the line.
    std::string part = item.substr(dollar + 1, 50);
    if (part.find(')') != std::string::npos) {
        part.pop_back();
    }
    part = Trim(part);
    if (!part.empty() && part[0] == '(') {
        part = Trim(part.substr(1));
    }
    return RoundDecimal(part);
}

std::optional<std::int32_t> ParseQuantity(const std::string& text)
{
    std::string s = Trim(text);
    if (s.empty()) {
        return 1;
    }
    std::size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // Refuses a lone sign and more than ten digits. Leading zeros count here, unlike in
    // RoundDecimal.
    if (digits == s.size() || !AllDigits(s.substr(digits)) || s.size() - digits > 10) {
        return std::nullopt;
    }
    long long value = std::stoll(s.substr(digits));
    return ToInt32(s[0] == '-' ? -value : value);
}

std::string PurchaseRow(const std::string& item, const std::string& quantity)
{
    return item + " #" + quantity;
}

RowParts SplitPurchaseRow(const std::string& row)
{
    // The last "#" is the one PurchaseRow added, since an accepted quantity holds none: "Pen #2 $5
    // #3" gives "Pen #2 $5" and 3.
    std::size_t hash = row.rfind('#');
    if (hash == std::string::npos) {
        return {row, 1};
    }
    std::string item = row.substr(0, hash);
    if (!item.empty() && item.back() == ' ') {
        item.pop_back();
    }
    return {item, ParseQuantity(row.substr(hash + 1))};
}

std::optional<std::string> AdjustTotal(const std::string& total, std::int32_t price, std::int32_t quantity,
                                       bool add)
{
    std::string t = Trim(total);
    long long value = 0;
    // from_chars takes a minus but no plus sign, and the end test refuses trailing text such as
    // "36x".
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    // Widened before multiplying: the product of two 32-bit values always fits 64 bits, so only
    // the sum or difference below can overflow.
    long long delta = static_cast<long long>(price) * quantity;
    long long result = 0;
    if (add ? __builtin_add_overflow(value, delta, &result) : __builtin_sub_overflow(value, delta, &result)) {
        return std::nullopt;
    }
    return std::to_string(result);
}

}  // namespace tess
