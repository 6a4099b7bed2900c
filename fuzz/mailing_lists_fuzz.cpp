// The CC and BCC mailing-list files the composer reads.
#include "compose/message_files.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Line ends in a user's file: CR LF, CR or LF each count once.
std::size_t LineEnds(const std::string& bytes)
{
    std::size_t ends = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')))
            ++ends;
    }
    return ends;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> lines = tess::SplitUserLines(bytes);
    const bool unended = !bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n';
    FUZZ_CHECK(lines.size() == LineEnds(bytes) + (unended ? 1 : 0));
    std::size_t kept = 0;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        kept += line.size();
    }
    // Only line-end bytes are dropped.
    FUZZ_CHECK(kept == bytes.size() - static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r')) -
                           static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));

    // The CC list: the lines joined by ", ".
    const std::string cc = tess::CcAddressList(bytes);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "" : ", ") + lines[i];
    FUZZ_CHECK(cc == joined);

    // The BCC file: every comma becomes a line end, and one more ends the file.
    const std::string rewritten = tess::BccRewrite(bytes);
    const auto commas = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), ','));
    FUZZ_CHECK(rewritten.size() == bytes.size() + commas + 2);
    FUZZ_CHECK(rewritten.find(',') == std::string::npos);
    FUZZ_CHECK(rewritten.compare(rewritten.size() - 2, 2, "\r\n") == 0);
    const std::vector<std::string> entries = tess::BccEntries(rewritten);
    FUZZ_CHECK(entries.size() == LineEnds(rewritten));
    // Rewriting an already rewritten file changes nothing but the added line end.
    FUZZ_CHECK(tess::BccEntries(tess::BccRewrite(rewritten)).size() == entries.size() + 1);
    return 0;
}
