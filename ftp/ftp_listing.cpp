#include "ftp/ftp_listing.h"

#include "components/ftp_listing_form.h"
#include "platform/like.h"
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
    std::string table = code >= -32768 && code <= 32767 ? NetErrorText(static_cast<std::int16_t>(code)) : unknown;
    if ((!replyCode && table != unknown) || text.empty()) {
        return table;
    }
    return text;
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
