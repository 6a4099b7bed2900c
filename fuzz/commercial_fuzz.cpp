// The commercial block of a stored message, tested line by line as the reader does.
#include "fuzz_check.h"
#include "mailstore/commercial.h"
#include "platform/textfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string From(const std::string& line, std::size_t first)
{
    return line.size() >= first ? line.substr(first - 1, 50) : std::string();
}

bool HasSmallLetter(const std::string& text)
{
    return text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    tess::CommercialBlock block;
    tess::CommercialBlock expected;
    for (const std::string& line : tess::SplitLines(bytes)) {
        tess::TestCommercialLine(line, block);
        // The same rules, written apart: keyword at the start, value at a fixed place, later wins.
        if (line.rfind("#BUSINESS#", 0) == 0) {
            expected.business = From(line, 13);
            expected.commercial = true;
        } else if (line.rfind("#MESSAGE#", 0) == 0) {
            expected.message = From(line, 13);
            expected.commercial = true;
        } else if (line.rfind("#ICON#", 0) == 0) {
            const std::string logo = From(line, 9);
            expected.logoShown = HasSmallLetter(logo);
            if (expected.logoShown) {
                expected.logo = logo;
                expected.logoLoaded = true;
                expected.commercial = true;
            }
        }
        FUZZ_CHECK(block.commercial == expected.commercial);
        FUZZ_CHECK(block.business == expected.business);
        FUZZ_CHECK(block.message == expected.message);
        FUZZ_CHECK(block.logo == expected.logo);
        FUZZ_CHECK(block.logoLoaded == expected.logoLoaded);
        FUZZ_CHECK(block.logoShown == expected.logoShown);
        FUZZ_CHECK(block.business.size() <= 50 && block.message.size() <= 50 && block.logo.size() <= 50);
        // A logo on view is always one that was loaded.
        FUZZ_CHECK(!block.logoShown || block.logoLoaded);
    }
    return 0;
}
