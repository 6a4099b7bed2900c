// The cipher's armour reader over any text, with a fixed password.
#include "fuzz_check.h"
#include "mailstore/cipher.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto body = tess::OpenArmour(text, "fuzz password");
    // Opening needs a sealed block; without a begin line nothing opens.
    if (body)
        FUZZ_CHECK(text.find(tess::kArmourBegin) != std::string::npos);
    return 0;
}
