#pragma once

#include <cstddef>
#include <string>

namespace tess {

// Characters first..first+count-1 of line, counted from 1; shorter or empty past the end.
// Header values are cut out at fixed positions this way.
std::string Mid(const std::string& line, std::size_t first, std::size_t count);

// True when line begins with prefix (given in capitals), the line's ASCII letters compared upper-cased.
bool StartsUpper(const std::string& line, const std::string& prefix);

// text with every letter upper-cased, byte by byte.
std::string UpperCase(std::string text);

}  // namespace tess
