#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// Characters first..first+count-1 of line, counted from 1; shorter or empty past the end.
// Header values are cut out at fixed positions this way.
std::string Mid(std::string_view line, std::size_t first, std::size_t count);

// True when line begins with prefix (given in capitals), the line's ASCII letters compared upper-cased.
bool StartsUpper(std::string_view line, std::string_view prefix);

// text with every letter upper-cased, byte by byte.
std::string UpperCase(std::string text);

// text with each "%XX" (two hexadecimal digits) made the byte it stands for, as in addresses.
std::string PercentDecoded(const std::string& text);

}  // namespace tess
