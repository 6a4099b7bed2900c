#pragma once

#include <cstdint>
#include <string>

namespace tess {

// Text of a network error code of the mail, host-lookup and file-transfer controls;
// "Unknown error code." for any code without a row.
std::string NetErrorText(std::int16_t code);

// "1001 - Host not found.": the code in plain decimal, " - ", its text.
std::string CodeWithText(std::int16_t code);

// prefix + the code with a blank before it when zero or positive, "-" when negative:
// CodeAfterPrefix("ERROR (Send): ", 550) gives "ERROR (Send):  550".
std::string CodeAfterPrefix(const std::string& prefix, int code);

}  // namespace tess
