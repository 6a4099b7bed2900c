// The IMAP response reader: whatever a server sends, each response is taken whole or not at all,
// never past the buffer, and what the parsers make of it holds together.
#include "components/imap_response.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string buffer(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    constexpr std::size_t kMaxLiteral = 4096;
    for (;;) {
        tess::ImapResponse response;
        const std::size_t before = pos;
        const tess::ImapTake taken = tess::TakeImapResponse(buffer, pos, response, kMaxLiteral, 8192);
        if (taken != tess::ImapTake::Complete) {
            // A response that is not complete must leave pos where it was, so that reading could
            // resume from the same place.
            FUZZ_CHECK(pos == before);
            break;
        }
        // Each complete response must use at least one byte, which is also what makes this loop
        // end.
        FUZZ_CHECK(pos > before && pos <= buffer.size());
        std::size_t literalBytes = 0;
        for (const std::string& literal : response.literals) {
            FUZZ_CHECK(literal.size() <= kMaxLiteral);
            literalBytes += literal.size();
        }
        // Literals are cut from the bytes just taken, so together they cannot be longer than that
        // stretch.
        FUZZ_CHECK(literalBytes <= pos - before);
        FUZZ_CHECK(response.kind != tess::ImapResponse::Kind::Tagged || !response.tag.empty());
        tess::ImapFetch fetch;
        // A fetch must carry a message number from 1 up, and body text may be present only when
        // hasBody is set.
        if (tess::ParseImapFetch(response, fetch)) {
            FUZZ_CHECK(response.number >= 1);
            FUZZ_CHECK(fetch.hasBody || fetch.body.empty());
        }
        // The results of these two calls are dropped; they run only to show that no response makes
        // them crash.
        tess::ImapUidValidity(response);
        tess::ImapCapabilities(response);
        std::vector<long long> numbers;
        if (tess::ImapSearchNumbers(response, numbers)) {
            for (long long number : numbers)
                FUZZ_CHECK(number >= 0);
        }
    }
    return 0;
}
