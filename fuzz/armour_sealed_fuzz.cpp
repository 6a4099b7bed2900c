// The cipher's armour reader over a sealed message with bytes changed, added and taken out, so that
// the input gets past the base64 frame. Whatever still opens must give back the sealed body:
// a changed byte never yields a different body.
#include "fuzz_check.h"
#include "mailstore/cipher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kPassword = "fuzz password";
const char* const kBody = "Meet at the usual place.\r\n<b>Bring the map</b>\r\n";

const std::string& Sealed()
{
    static const std::string armour = [] {
        std::string sealed = "Quoted text\r\n> older reply\r\n" + tess::EncipherBody(kBody, kPassword) + "\r\n";
        // The unchanged message opens, or nothing below means anything.
        FUZZ_CHECK(tess::OpenArmour(sealed, kPassword) == std::string(kBody));
        return sealed;
    }();
    return armour;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text = Sealed();
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() >= 4 && !text.empty()) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
        const char byte = input.ConsumeIntegral<char>();
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            text[at] = byte;
            break;
        case 1:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
            break;
        case 2:
            text.erase(at, 1);
            break;
        default:
            text.erase(at, input.ConsumeIntegralInRange<std::size_t>(1, 80));  // a cut, as a mailer might
            break;
        }
    }
    const auto body = tess::OpenArmour(text, kPassword);
    if (body)
        FUZZ_CHECK(*body == kBody);
    return 0;
}
