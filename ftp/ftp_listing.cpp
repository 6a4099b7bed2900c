/*
 * Turns plain text into what the FTP window shows or sends: listings into two name lists, a typed
 * address into its parts, a failure code into a status line, and a path into a transfer type. Each
 * function works on its arguments alone, so they can be called in any order.
 */
#include "ftp/ftp_listing.h"

#include "components/ftp_listing_form.h"
#include "platform/like.h"
#include "platform/text.h"
#include "retrieval/net_error.h"

#include <cctype>
#include <cstdint>

namespace tess {

ListingSplit SplitListing(const std::string& listing)
{
    ListingSplit split;
    split.dirs.push_back("..");
    std::size_t pos = listing.find("\r\n");
    if (pos == std::string::npos) {
        return split;
    }
    // Steps over the header's CR LF: with "total 3" the break is found at 7, so the first entry
    // starts at 9.
    pos += 2;
    for (;;) {
        std::size_t end = listing.find("\r\n", pos);
        if (end == std::string::npos) {
            break;
        }
        std::string line = listing.substr(pos, end - pos);
        pos = end + 2;
        if (std::optional<ListEntry> entry = ParseListLine(line)) {
            (entry->kind == ListEntry::Kind::Directory ? split.dirs : split.files).push_back(entry->name);
            continue;
        }
        std::size_t space = line.rfind(' ');
        std::string name = space == std::string::npos ? line : line.substr(space + 1);
        bool isDir = !line.empty() && std::toupper(static_cast<unsigned char>(line[0])) == 'D';
        (isDir ? split.dirs : split.files).push_back(name);
    }
    return split;
}

bool NamesFile(const std::string& path)
{
    return !path.empty() && Like(path, "*.*");
}

std::string FailureText(const std::string& text, int code)
{
    static const std::string unknown = NetErrorText(-1);
    // The FTP replies of the table (110 to 553) are generic: the server's own words say more.
    bool replyCode = code >= 110 && code < 600;
    // A code outside 16 bits would wrap in the cast and pick a wrong text (76597 would become
    // 11061), so it counts as unknown.
    std::string table = code >= -32768 && code <= 32767 ? NetErrorText(static_cast<std::int16_t>(code)) : unknown;
    if ((!replyCode && table != unknown) || text.empty()) {
        return table;
    }
    return text;
}

namespace {

// Only text is folded to lower case, so prefix must already be in lower case.
bool StartsNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

ServerEntry ParseServerEntry(const std::string& text)
{
    ServerEntry entry;
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    std::string rest = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    for (const char* scheme : {"sftp://", "ftp://"}) {
        if (StartsNoCase(rest, scheme)) {
            entry.schemeGiven = true;
            entry.sftp = scheme[0] == 's';
            rest.erase(0, std::string(scheme).size());
            break;
        }
    }
    // The path goes before the "@" is searched for, so "user:p@ss@host:21/pub/a@b" gives path
    // "pub/a@b", password "p@ss" and server "host:21".
    std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        entry.path = rest.substr(slash + 1);
        rest.erase(slash);
    }
    // The last "@": a password may hold one.
    std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        std::string credentials = rest.substr(0, at);
        rest.erase(0, at + 1);
        // The first colon ends the user, so a password may hold more of them. Decoding comes after
        // the split, which keeps "%3A" or "%40" from acting as a separator.
        std::size_t colon = credentials.find(':');
        entry.userGiven = true;
        entry.user = PercentDecoded(credentials.substr(0, colon));
        if (colon != std::string::npos) {
            entry.password = PercentDecoded(credentials.substr(colon + 1));
        }
    }
    entry.server = rest;
    return entry;
}

int LinkedTransferType(const std::string& path)
{
    std::string upper = path;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return Like(upper, "*.TXT") || Like(upper, "*.HTM*") ? 1 : 2;
}

}  // namespace tess
