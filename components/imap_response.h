#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tess {

// One server response of IMAP (RFC 9051 / 3501), with its literals taken out of the line.
struct ImapResponse {
    enum class Kind { Untagged, Tagged, Continuation };
    Kind kind = Kind::Untagged;
    std::string tag;      // tagged responses only
    long long number = -1;  // "* 3 FETCH", "* 5 EXISTS": the number; else -1
    std::string keyword;  // "OK", "NO", "BAD", "BYE", "FETCH", "EXISTS", "CAPABILITY" ... in capitals
    std::string rest;     // what follows the keyword; each literal stands there as "{N}"
    std::vector<std::string> literals;  // in order of appearance
};

enum class ImapTake { Complete, NeedMore, Malformed };

// Takes one whole response from buffer at pos (advanced past it when Complete). A literal is
// taken only whole; one announced larger than maxLiteral, or a line longer than maxLine, is
// malformed, so that a server cannot make the reader hold without bound.
ImapTake TakeImapResponse(const std::string& buffer, std::size_t& pos, ImapResponse& out, std::size_t maxLiteral,
                          std::size_t maxLine = 1 << 20);

// The data of one FETCH response.
struct ImapFetch {
    long long uid = -1;
    long long size = -1;  // RFC822.SIZE
    bool hasBody = false;  // BODY[] came (NIL counts as no body)
    std::string body;
    std::vector<std::string> flags;  // as sent, e.g. "\\Deleted"
};
// Reads "* n FETCH (...)"; false when the response is no FETCH or its list is malformed.
bool ParseImapFetch(const ImapResponse& response, ImapFetch& out);

// "[UIDVALIDITY 3857529045]" in an OK response: the number, else -1.
long long ImapUidValidity(const ImapResponse& response);
// The capability names of a CAPABILITY response, or of "[CAPABILITY ...]" in a status response,
// in capitals; empty when there are none.
std::vector<std::string> ImapCapabilities(const ImapResponse& response);
// The numbers of a SEARCH response; false when one of them is not a number.
bool ImapSearchNumbers(const ImapResponse& response, std::vector<long long>& numbers);

// A string as an IMAP quoted string.
std::string ImapQuoted(const std::string& text);

}  // namespace tess
