// The listing parsers, the FTP control's listing form and the remote path the FTP window moves to.
#include "components/ftp_listing_form.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void CheckListing(const std::string& answer)
{
    const std::string listing = tess::FormListing(answer);
    // "total N", then N lines, each ended by CR LF.
    FUZZ_CHECK(listing.rfind("total ", 0) == 0);
    FUZZ_CHECK(listing.size() >= 2 && listing.compare(listing.size() - 2, 2, "\r\n") == 0);
    const std::size_t headerEnd = listing.find("\r\n");
    const std::string count = listing.substr(6, headerEnd - 6);
    FUZZ_CHECK(!count.empty() && count.find_first_not_of("0123456789") == std::string::npos);
    const auto lines = static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n'));
    FUZZ_CHECK(std::to_string(lines - 1) == count);
    for (std::size_t at = listing.find('\n'); at != std::string::npos; at = listing.find('\n', at + 1))
        FUZZ_CHECK(listing[at - 1] == '\r');
    // No blank line is reported, and a listing read again is the same listing.
    FUZZ_CHECK(listing.find("\n\r\n") == std::string::npos);
    FUZZ_CHECK(tess::FormListing(listing) == listing);
}

// Whatever a parser makes of a line has a name and reads back the same from the form the control
// reports (a link whose own name holds " -> " cannot: that arrow splits name from target).
void CheckEntry(const std::optional<tess::ListEntry>& entry)
{
    if (!entry)
        return;
    FUZZ_CHECK(!entry->name.empty());
    if (entry->kind == tess::ListEntry::Kind::Link && entry->name.find(" -> ") != std::string::npos)
        return;
    FUZZ_CHECK(tess::ParseListLine(tess::FormatListLine(*entry)) == entry);
}

void CheckMlsd(const std::string& answer)
{
    const std::string listing = tess::FormMlsdListing(answer);
    FUZZ_CHECK(listing.rfind("total ", 0) == 0);
    FUZZ_CHECK(tess::FormListing(listing) == listing);
}

void CheckPath(const std::string& current, const std::string& path)
{
    const std::string resolved = tess::ResolveRemotePath(current, path);
    FUZZ_CHECK(!resolved.empty() && resolved[0] == '/');
    FUZZ_CHECK(resolved == "/" || resolved.back() != '/');
    FUZZ_CHECK(resolved.find("//") == std::string::npos);
    const std::string marked = resolved + "/";
    FUZZ_CHECK(marked.find("/./") == std::string::npos && marked.find("/../") == std::string::npos);
    // An absolute result is a fixed point, wherever one stands.
    FUZZ_CHECK(tess::ResolveRemotePath(current, resolved) == resolved);
    FUZZ_CHECK(tess::ResolveRemotePath("/", resolved) == resolved);
    // ".." from the result takes off its last part.
    const std::string up = tess::ResolveRemotePath(resolved, "..");
    FUZZ_CHECK(up == (resolved == "/" ? "/" : resolved.substr(0, std::max<std::size_t>(resolved.rfind('/'), 1))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckListing(text);
    CheckEntry(tess::ParseListLine(text));
    CheckEntry(tess::ParseMlsdLine(text));
    CheckMlsd(text);

    FuzzedDataProvider input(data, size);
    const std::string current = input.ConsumeRandomLengthString(200);
    CheckPath(current, input.ConsumeRemainingBytesAsString());
    return 0;
}
