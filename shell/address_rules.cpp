/*
 * Decides from the text of an address what should handle it and cuts out the parts that handler
 * needs. ClassifyAddress gives the matching rows; FtpTargetOf, ParseMailto, ChannelNumberOf and
 * TelephoneHostOf then split an address by position and do not check that its scheme fits, so
 * classification belongs first. The other functions choose a player, check a stream address,
 * compute a minute and convert bookmark files. They work only on their arguments and keep no
 * state.
 */
#include "shell/address_rules.h"
#include "platform/text.h"

#include "platform/like.h"
#include "platform/textfile.h"

#include <algorithm>
#include <cctype>

namespace tess {

namespace {

bool Begins(const std::string& upper, const char* prefix)
{
    return upper.rfind(prefix, 0) == 0;
}

// The text after the first occurrence of separator, less `skip` more characters, at most `limit`.
std::string After(const std::string& address, char separator, std::size_t skip, std::size_t limit)
{
    const std::size_t at = address.find(separator);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + 1 + skip;
    // substr throws when its start lies beyond the end, so a short address such as "ftp:/" gives
    // an empty text here.
    if (from >= address.size()) {
        return {};
    }
    return address.substr(from, limit);
}

bool UserTypeMatches(const std::string& upper, const UserType& type)
{
    // An empty type would leave the bare pattern "*", which matches every address, so it is ruled
    // out first.
    return type.on && !type.type.empty() && Like(upper, UpperCase(type.type) + "*");
}

// The upper-case extension of the address's last path segment (no query or fragment).
std::string ExtensionOf(const std::string& address)
{
    std::string path = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        path = path.substr(slash + 1);
    }
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : UpperCase(path.substr(dot + 1));
}

}  // namespace

std::vector<AddressMatch> ClassifyAddress(const std::string& address, bool link, const std::array<UserType, 4>& types)
{
    const std::string u = UpperCase(address);
    std::vector<AddressMatch> matches;
    auto add = [&](bool test, AddressRow row, int type = 0) {
        if (test && (link || matches.empty())) {
            matches.push_back({row, type});
        }
    };

    add(Begins(u, "FTP://") || Begins(u, "SFTP://"), AddressRow::Ftp);
    add(Begins(u, "GOPHER://"), AddressRow::Gopher);
    add(Begins(u, "NEWS:"), AddressRow::News);
    add(Begins(u, "TELNET:"), AddressRow::Telnet);
    add(Begins(u, "MAILTO:"), AddressRow::Mailto);
    add(Like(u, "*WAV") || Like(u, "*AVI") || Like(u, "*MID"), AddressRow::Media);
    for (int n = 0; n < 4; ++n) {
        // User types are numbered from 1; the other rows carry 0.
        add(UserTypeMatches(u, types[n]), AddressRow::UserType, n + 1);
    }
    // Tested on the address as given, because the lower-case pattern would not fit the upper-case
    // copy.
    add(Like(address, "*xxx"), AddressRow::Store);
    add(Begins(u, "UCL://"), AddressRow::Channel);
    add(Begins(u, "TEL://"), AddressRow::Telephone);
    add(Like(u, "*.RAM"), AddressRow::RealAudio);
    // A typed address must end in .VDO; a link only has to hold it (a query may follow).
    add(Like(u, link ? "*.VDO*" : "*.VDO") && !Like(u, "*VDOLIVE*"), AddressRow::Vdo);
    if (matches.empty()) {
        matches.push_back({AddressRow::Browser, 0});
    }
    return matches;
}

FtpTarget FtpTargetOf(const std::string& address)
{
    const std::string rest = After(address, '/', 1, 100);
    const std::size_t slash = rest.find('/');
    const bool sftp = Begins(UpperCase(address), "SFTP://");
    if (slash == std::string::npos) {
        return {rest, "", sftp};
    }
    return {rest.substr(0, slash), rest.substr(slash + 1), sftp};
}

namespace {

// CR LF, CR or LF each become CR LF, the line break of the Write Mail window's bytes.
std::string CrLfLines(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // CR LF is one break, so its LF is skipped; otherwise "a\r\nb" would gain an empty
            // line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty additions are dropped, so the list gets no stray separators.
void AddToList(std::string& list, const std::string& more)
{
    if (more.empty()) {
        return;
    }
    list += list.empty() ? more : ", " + more;
}

}  // namespace

MailtoFields ParseMailto(const std::string& address)
{
    MailtoFields fields;
    const std::string rest = After(address, ':', 0, std::string::npos);
    const std::size_t question = rest.find('?');
    fields.to = PercentDecoded(rest.substr(0, question));
    if (question == std::string::npos) {
        return fields;
    }
    const std::string query = rest.substr(question + 1);
    std::size_t start = 0;
    // The last part ends at query.size(), which sets start one past it and ends the loop. An empty
    // query makes one harmless pass with an empty name.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        std::string name = PercentDecoded(pair.substr(0, equals));
        // The unsigned char parameter matters: tolower is undefined for negative values, which
        // bytes above 127 can be in a plain char.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string value = equals == std::string::npos ? std::string() : PercentDecoded(pair.substr(equals + 1));
        if (name == "to") {
            AddToList(fields.to, value);
        } else if (name == "cc") {
            AddToList(fields.cc, value);
        } else if (name == "subject") {
            fields.subject = value;
        } else if (name == "body") {
            fields.body = CrLfLines(value);
        }
        start = end + 1;
    }
    return fields;
}

std::string ChannelNumberOf(const std::string& address)
{
    return After(address, '/', 1, 50);
}

std::string TelephoneHostOf(const std::string& address)
{
    return After(address, ':', 2, 50);
}

// The first rule that fits wins, so an address holding both "WAV" and "AVI" gets "temp.wav". The
// extension test comes before the looser searches through the whole address.
PlayerChoice ChoosePlayer(const std::string& address, const std::array<std::string, 4>& types)
{
    const std::string u = UpperCase(address);
    // By the extension only: ".ra" inside a host or folder name says nothing about the file.
    const std::string extension = ExtensionOf(address);
    if (extension == "RA" || extension == "RAM") {
        return {PlayerRule::RealAudio, 0, ""};
    }
    if (Like(u, "*.VDO*")) {
        return {PlayerRule::Vdo, 0, "vdotemp.vdo"};
    }
    for (int n = 0; n < 4; ++n) {
        // An empty type stands for a text no address holds in practice.
        const std::string type = types[n].empty() ? std::string("000000000000000") : UpperCase(types[n]);
        if (Like(u, type + "*")) {
            return {PlayerRule::UserType, n + 1, "temp." + types[n]};
        }
    }
    if (Like(u, "*WAV*")) {
        return {PlayerRule::System, 0, "temp.wav"};
    }
    if (Like(u, "*AVI*")) {
        return {PlayerRule::System, 0, "temp.avi"};
    }
    if (Like(u, "*MID*")) {
        return {PlayerRule::System, 0, "temp.mid"};
    }
    return {};
}

std::string RealAudioStream(const std::string& content)
{
    std::string line = content;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    const std::size_t colon = line.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(line[0]))) {
        return {};
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return {};
        }
    }
    // A scheme with nothing after "://" names no stream.
    if (colon + 3 == line.size()) {
        return {};
    }
    for (const char c : line) {
        // The cast keeps bytes above 127 from counting as control characters where char is signed.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return {};
        }
    }
    return line;
}

// Minute 50 with interval 15 gives 65, so 5. One subtraction is enough while minute is 0 to 59 and
// interval at most 60.
int NextCheckMinute(int minute, int interval)
{
    const int next = minute + interval;
    return next > 59 ? next - 60 : next;
}

// Dropping empty lines also removes the padding that BookmarkFileBytes adds, so non-empty entries
// come back as they were.
std::vector<std::string> ParseBookmarks(const std::string& bytes)
{
    std::vector<std::string> entries;
    for (std::string& line : SplitLines(bytes)) {
        if (!line.empty()) {
            entries.push_back(std::move(line));
        }
    }
    return entries;
}

std::string BookmarkFileBytes(const std::vector<std::string>& entries)
{
    std::vector<std::string> lines = entries;
    // Pads a short list with empty lines up to kBookmarkLines; a longer list is written whole.
    if (lines.size() < kBookmarkLines) {
        lines.resize(kBookmarkLines);
    }
    return JoinLinesCrLf(lines);
}

}  // namespace tess
