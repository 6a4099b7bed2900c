// The bookmark file, and the address rules that act on the addresses it holds.
#include "fuzz_check.h"
#include "shell/address_rules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> entries = tess::ParseBookmarks(bytes);
    std::size_t kept = 0;
    for (const std::string& entry : entries) {
        FUZZ_CHECK(!entry.empty());
        FUZZ_CHECK(entry.find('\r') == std::string::npos);
        kept += entry.size();
    }
    FUZZ_CHECK(kept <= bytes.size());

    // Saved and loaded again, the list is the same, and the file has room for 31 entries.
    const std::string file = tess::BookmarkFileBytes(entries);
    FUZZ_CHECK(tess::ParseBookmarks(file) == entries);
    std::size_t lineEnds = 0;
    for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2))
        ++lineEnds;
    FUZZ_CHECK(lineEnds >= tess::kBookmarkLines);
    FUZZ_CHECK(file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") == 0);

    // An address typed or clicked from the list: a typed one acts on one row, and the browser row
    // comes exactly when no other row does.
    FuzzedDataProvider input(data, size);
    std::array<tess::UserType, 4> types;
    for (tess::UserType& type : types) {
        type.on = input.ConsumeBool();
        type.type = input.ConsumeRandomLengthString(8);
    }
    const std::string address = input.ConsumeRemainingBytesAsString();
    const std::vector<tess::AddressMatch> typed = tess::ClassifyAddress(address, false, types);
    const std::vector<tess::AddressMatch> clicked = tess::ClassifyAddress(address, true, types);
    FUZZ_CHECK(typed.size() == 1);
    // A link only has to hold ".VDO"; a typed address must end in it.
    FUZZ_CHECK(!clicked.empty());
    FUZZ_CHECK(clicked.front() == typed.front() ||
               (typed.front().row == tess::AddressRow::Browser && clicked.front().row == tess::AddressRow::Vdo));
    for (std::size_t i = 0; i < clicked.size(); ++i) {
        if (clicked[i].row == tess::AddressRow::Browser)
            FUZZ_CHECK(clicked.size() == 1);
        // Rows come in table order, each once.
        if (i > 0)
            FUZZ_CHECK(clicked[i - 1].row < clicked[i].row ||
                       (clicked[i - 1].row == clicked[i].row && clicked[i - 1].type < clicked[i].type));
    }
    return 0;
}
