/*
 * Turns the directory answers of FTP and SFTP servers into one form of text: a "total" line, then
 * "ls -l" style lines, each ended by CR LF. AnswerLines splits an answer, the parsers turn a line
 * into a ListEntry or nullopt, FormatListLine writes an entry out again and Joined adds the
 * header. LIST answers keep their order and any line that is already Unix style or not understood,
 * while MLSD and SFTP answers are rewritten from the parsed entries and sorted by name. Two
 * further helpers split a host from its port and resolve remote paths. No state is kept between
 * calls.
 */
#include "components/ftp_listing_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace tess {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A blank-separated field of a line and where it ends.
struct Field {
    std::string text;
    // Offset just past the field in the line, so a parser can cut the name from the original text
    // with its inner blanks intact.
    std::size_t end = 0;
};

// Runs of blanks count as one separator, but the offsets still refer to the unchanged line: "a  b"
// gives "a" ending at 1 and "b" ending at 4.
std::vector<Field> Fields(const std::string& line)
{
    std::vector<Field> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = line.find(' ', pos);
        if (end == std::string::npos) {
            end = line.size();
        }
        fields.push_back({line.substr(pos, end - pos), end});
        pos = end;
    }
    return fields;
}

// The length limits matter to callers that pass the text to std::stoi, which throws on overflow.
// The default of 20 digits is enough for the largest unsigned 64-bit size.
bool Digits(const std::string& s, std::size_t min = 1, std::size_t max = 20)
{
    if (s.size() < min || s.size() > max) {
        return false;
    }
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// 1 to 12 for an English month abbreviation in any case, else 0.
int MonthOf(const std::string& s)
{
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (Lower(s) == Lower(kMonths[i])) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// "hh:mm", the hour of one or two digits.
bool IsClock(const std::string& s)
{
    std::size_t colon = s.find(':');
    return colon != std::string::npos && Digits(s.substr(0, colon), 1, 2) && Digits(s.substr(colon + 1), 2, 2);
}

// "2026-12-13".
bool IsIsoDate(const std::string& s)
{
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && Digits(s.substr(0, 4)) && Digits(s.substr(5, 2)) &&
           Digits(s.substr(8, 2));
}

// "18:25", "18:25:07" or "18:25:07.123456789".
bool IsIsoTime(const std::string& s)
{
    // Only the first five characters and a colon after them are tested, since ParseUnix keeps no
    // more than "hh:mm" of the time.
    return s.size() >= 5 && IsClock(s.substr(0, 5)) && (s.size() == 5 || s[5] == ':');
}

// Pads the day to two columns as "ls -l" does: 12, 3 and "18:26" give "Dec  3 18:26". The month
// indexes kMonths, so callers must pass 1 to 12.
std::string When(int month, int day, const std::string& clock)
{
    std::string d = std::to_string(day);
    return std::string(kMonths[static_cast<std::size_t>(month - 1)]) + (d.size() < 2 ? "  " : " ") + d + " " + clock;
}

bool IsPermissions(const std::string& s)
{
    // One type letter and nine mode letters, with an optional eleventh character that "ls" adds
    // for access lists, extended attributes or a security context.
    if (s.size() != 10 && !(s.size() == 11 && std::string("+@.").find(s[10]) != std::string::npos)) {
        return false;
    }
    if (std::string("-dlbcps").find(s[0]) == std::string::npos) {
        return false;
    }
    for (std::size_t i = 1; i < 10; ++i) {
        if (std::string("rwxsStTl-").find(s[i]) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// "drwxr-xr-x 2 owner group 4096 Dec 13 18:26 name", the group column optional, the time column
// a year for older entries; also the long ISO form "... 4096 2026-12-13 18:26 name".
std::optional<ListEntry> ParseUnix(const std::string& line)
{
    std::vector<Field> f = Fields(line);
    if (f.size() < 5 || !IsPermissions(f[0].text)) {
        return std::nullopt;
    }
    std::optional<std::size_t> nameAt;
    ListEntry entry;
    // The group column may be missing, so the date is searched for instead of expected at a fixed
    // field; the number just before it is the size. In "drwxr-xr-x 2 owner group 4096 Dec 13 18:26
    // name", i = 2 follows a number but "owner" is no month, and i = 5 matches, giving size 4096.
    // The first match ends the search.
    for (std::size_t i = 2; i + 1 < f.size() && !nameAt; ++i) {
        if (!Digits(f[i - 1].text)) {
            continue;
        }
        int month = MonthOf(f[i].text);
        if (month && i + 2 < f.size() && Digits(f[i + 1].text, 1, 2) && (IsClock(f[i + 2].text) || Digits(f[i + 2].text, 4, 4))) {
            int day = std::stoi(f[i + 1].text);
            // A year gets a leading blank so that it fills the same five columns as a clock: "
            // 2024" beside "18:26".
            entry.when = When(month, day,
                              IsClock(f[i + 2].text) ? f[i + 2].text : " " + f[i + 2].text);
            // Skips exactly one blank, so further blanks are kept as part of the name.
            nameAt = f[i + 2].end + 1;
        } else if (IsIsoDate(f[i].text) && IsIsoTime(f[i + 1].text)) {
            int m = std::stoi(f[i].text.substr(5, 2));
            std::size_t end = f[i + 1].end;
            // "--full-iso" adds the zone.
            if (i + 2 < f.size() && f[i + 2].text.size() == 5 && (f[i + 2].text[0] == '+' || f[i + 2].text[0] == '-') &&
                Digits(f[i + 2].text.substr(1))) {
                end = f[i + 2].end;
            }
            // IsIsoDate checks the shape only, so a month such as 13 can arrive here; it becomes 1
            // to keep the index in When valid. Seconds, fraction and zone are dropped.
            entry.when = When(m >= 1 && m <= 12 ? m : 1, std::stoi(f[i].text.substr(8, 2)), f[i + 1].text.substr(0, 5));
            nameAt = end + 1;
        }
        if (nameAt) {
            entry.size = f[i - 1].text;
        }
    }
    if (!nameAt || *nameAt >= line.size()) {
        return std::nullopt;
    }
    entry.name = line.substr(*nameAt);
    switch (f[0].text[0]) {
    case 'd':
        entry.kind = ListEntry::Kind::Directory;
        break;
    case 'l': {
        entry.kind = ListEntry::Kind::Link;
        // "current -> releases/7" becomes name "current" and target "releases/7"; the first arrow
        // splits. Without an arrow the target stays empty.
        std::size_t arrow = entry.name.find(" -> ");
        if (arrow != std::string::npos) {
            entry.target = entry.name.substr(arrow + 4);
            entry.name.resize(arrow);
        }
        break;
    }
    default:
        entry.kind = ListEntry::Kind::File;
    }
    if (entry.name.empty()) {
        return std::nullopt;
    }
    return entry;
}

// "12-13-26  06:25PM       <DIR>          My Folder" or "01-02-2026  18:05  1,234 report.doc".
std::optional<ListEntry> ParseDos(const std::string& line)
{
    std::vector<Field> f = Fields(line);
    if (f.size() < 4) {
        return std::nullopt;
    }
    const std::string& date = f[0].text;
    // Fixing the length to "mm-dd-yy" or "mm-dd-yyyy" first makes the indexing of characters 2 and
    // 5 below valid.
    if (date.size() != 8 && date.size() != 10) {
        return std::nullopt;
    }
    char sep = date[2];
    if ((sep != '-' && sep != '/') || date[5] != sep || !Digits(date.substr(0, 2)) || !Digits(date.substr(3, 2)) ||
        !Digits(date.substr(6))) {
        return std::nullopt;
    }
    int month = std::stoi(date.substr(0, 2));
    int day = std::stoi(date.substr(3, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    std::string clock = f[1].text;
    std::size_t next = 2;
    std::string half;
    // The half of the day may be attached, as in "06:25PM", or be a field of its own, as in "06:25
    // PM"; in the second case the size or <DIR> column moves from field 2 to field 3.
    std::size_t letters = clock.find_first_not_of("0123456789:");
    if (letters != std::string::npos) {
        half = Lower(clock.substr(letters));
        clock.resize(letters);
    } else if (Lower(f[2].text) == "am" || Lower(f[2].text) == "pm") {
        half = Lower(f[2].text);
        next = 3;
    }
    if (clock.size() == 4) {
        clock = "0" + clock;  // "6:25PM"
    }
    // The last condition demands at least one more field after the size or <DIR> column, which is
    // the name.
    if (!IsClock(clock) || clock.size() != 5 || !(half.empty() || half == "am" || half == "pm") || next + 1 >= f.size()) {
        return std::nullopt;
    }
    int hour = std::stoi(clock.substr(0, 2));
    // Converts to 24 hours: 06:25 pm becomes 18:25, 12:05 am becomes 00:05, and 12:05 pm stays as
    // it is.
    if (half == "pm" && hour < 12) {
        hour += 12;
    } else if (half == "am" && hour == 12) {
        hour = 0;
    }
    ListEntry entry;
    entry.when = When(month, day, (hour < 10 ? "0" : "") + std::to_string(hour) + clock.substr(2));
    const std::string& kind = f[next].text;
    std::size_t nameAt = f[next].end + 1;
    if (Lower(kind) == "<dir>") {
        entry.kind = ListEntry::Kind::Directory;
        // The column is padded: a directory's name starts at the next non-blank.
        nameAt = line.find_first_not_of(' ', f[next].end);
    } else {
        // Drops thousands separators, so "1,234" and "1.234" both give "1234". Anything else that
        // is not a digit rejects the line.
        std::string digits;
        for (char c : kind) {
            if (c != ',' && c != '.') {
                digits += c;
            }
        }
        if (!Digits(digits)) {
            return std::nullopt;
        }
        entry.size = digits;
    }
    if (nameAt == std::string::npos || nameAt >= line.size()) {
        return std::nullopt;
    }
    entry.name = line.substr(nameAt);
    return entry;
}

std::string Joined(const std::vector<std::string>& lines)
{
    // The total is the number of lines that follow, not the disk blocks that "ls" counts.
    std::string out = "total " + std::to_string(lines.size()) + "\r\n";
    for (const std::string& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

// The answer's lines without their line ends; blank lines dropped.
std::vector<std::string> AnswerLines(const std::string& answer)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < answer.size()) {
        // A last line without a newline still counts: it runs to the end of the answer.
        std::size_t end = answer.find('\n', pos);
        std::string line = answer.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? answer.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

std::optional<ListEntry> ParseListLine(const std::string& line)
{
    // The two forms cannot be confused: a Unix line starts with a type letter or a dash, a DOS
    // line with a digit.
    if (std::optional<ListEntry> entry = ParseUnix(line)) {
        return entry;
    }
    return ParseDos(line);
}

std::optional<ListEntry> ParseMlsdLine(const std::string& line)
{
    // Facts, each "name=value;", then one blank and the name to the end of the line.
    std::size_t blank = line.find(' ');
    // A line may start with the blank when it has no facts; otherwise the character before the
    // blank must be the semicolon that closes the last fact.
    if (blank == std::string::npos || blank + 1 >= line.size() || (blank > 0 && line[blank - 1] != ';')) {
        return std::nullopt;
    }
    ListEntry entry;
    entry.name = line.substr(blank + 1);
    std::size_t pos = 0;
    while (pos < blank) {
        // Always found: the check above guarantees a semicolon just before the blank, so pos moves
        // past one fact each time and stops at the blank.
        std::size_t end = line.find(';', pos);
        std::string fact = line.substr(pos, end - pos);
        pos = end + 1;
        std::size_t eq = fact.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = Lower(fact.substr(0, eq));
        std::string value = fact.substr(eq + 1);
        std::string lowerValue = Lower(value);
        if (key == "type") {
            // These stand for the listed directory itself and its parent, which are not entries in
            // it.
            if (lowerValue == "cdir" || lowerValue == "pdir") {
                return std::nullopt;
            }
            if (lowerValue == "dir") {
                entry.kind = ListEntry::Kind::Directory;
            } else if (lowerValue.rfind("os.unix=slink", 0) == 0 || lowerValue == "os.unix=symlink") {
                entry.kind = ListEntry::Kind::Link;
                std::size_t colon = value.find(':');
                if (colon != std::string::npos) {
                    // Cut from value, not lowerValue, because the case of a path matters.
                    entry.target = value.substr(colon + 1);
                    // The target ends the "ls -l" line reported, where a CR reads as the line's end.
                    while (!entry.target.empty() && entry.target.back() == '\r') {
                        entry.target.pop_back();
                    }
                }
            }
        } else if ((key == "size" || key == "sizd") && Digits(value)) {
            // The time reads yyyymmddhhmm, with anything after that ignored: "20261213182600"
            // gives "Dec 13 18:26". A month or day out of range leaves the entry's default time,
            // and the month check also protects the index in When.
            entry.size = value;
        } else if (key == "modify" && value.size() >= 12 && Digits(value.substr(0, 12))) {
            int month = std::stoi(value.substr(4, 2));
            int day = std::stoi(value.substr(6, 2));
            if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
                entry.when = When(month, day, value.substr(8, 2) + ":" + value.substr(10, 2));
            }
        }
    }
    if (entry.name == "." || entry.name == "..") {
        return std::nullopt;
    }
    return entry;
}

std::string FormatListLine(const ListEntry& entry)
{
    // Permissions, link count, owner and group are fixed fillers; only the first letter of the
    // mode carries information, namely the entry's kind.
    const char* mode = entry.kind == ListEntry::Kind::Directory ? "drwxr-xr-x"
                       : entry.kind == ListEntry::Kind::Link    ? "lrwxrwxrwx"
                                                                : "-rw-r--r--";
    // An entry without a usable size, such as a directory parsed from a DOS line, is written with
    // 0.
    std::string size = Digits(entry.size) ? entry.size : "0";
    std::string line = std::string(mode) + "   1 owner    group    " + size + " " +
                       (entry.when.empty() ? ListEntry().when : entry.when) + " " + entry.name;
    if (entry.kind == ListEntry::Kind::Link && !entry.target.empty()) {
        line += " -> " + entry.target;
    }
    return line;
}

std::string FormListing(const std::string& listAnswer)
{
    std::vector<std::string> lines;
    for (const std::string& line : AnswerLines(listAnswer)) {
        // The server's own total is dropped because Joined writes a new one.
        if (line.rfind("total ", 0) == 0) {
            continue;
        }
        if (!ParseUnix(line)) {
            if (std::optional<ListEntry> dos = ParseDos(line)) {
                lines.push_back(FormatListLine(*dos));
                continue;
            }
        }
        // Unix lines go through verbatim, which keeps their real permissions and owner. Lines that
        // neither parser understands are kept too, so they also count in the total.
        lines.push_back(line);
    }
    return Joined(lines);
}

std::string FormMlsdListing(const std::string& mlsdAnswer)
{
    std::vector<ListEntry> entries;
    for (const std::string& line : AnswerLines(mlsdAnswer)) {
        // Lines that do not parse, and the entries for the directory itself and its parent, are
        // left out.
        if (std::optional<ListEntry> entry = ParseMlsdLine(line)) {
            entries.push_back(*entry);
        }
    }
    // MLSD comes in no particular order; by name, as LIST usually is.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.name < b.name; });
    // The order is by character code, so "Zeta" comes before "alpha"; equal names keep the
    // server's order.
    std::vector<std::string> lines;
    for (const ListEntry& entry : entries) {
        lines.push_back(FormatListLine(entry));
    }
    return Joined(lines);
}

std::string FormSftpListing(const std::string& sftpAnswer)
{
    std::vector<ListEntry> entries;
    for (const std::string& line : AnswerLines(sftpAnswer)) {
        // Unlike FormListing, this drops lines that do not parse and rewrites the others, so the
        // server's permissions and owner give way to FormatListLine's fillers.
        std::optional<ListEntry> entry = ParseListLine(line);
        // A name no directory can hold is the server's fault: it is left out rather than asked for.
        if (!entry || entry->name.empty() || entry->name == "." || entry->name == ".." ||
            entry->name.find('/') != std::string::npos) {
            continue;
        }
        entries.push_back(*entry);
    }
    // SFTP servers list in directory order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.name < b.name; });
    std::vector<std::string> lines;
    for (const ListEntry& entry : entries) {
        lines.push_back(FormatListLine(entry));
    }
    return Joined(lines);
}

// Port 0 in the result means that no usable port was given. "ftp.example.org:2121" gives that host
// and 2121, "[::1]:2121" gives "::1" and 2121, and "[::1]" gives "::1" and 0.
HostPort SplitHostPort(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    std::string t = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::string host = t;
    std::string port;
    if (!t.empty() && t[0] == '[') {
        std::size_t close = t.find(']');
        if (close != std::string::npos && (close + 1 == t.size() || t[close + 1] == ':')) {
            host = t.substr(1, close - 1);
            port = close + 1 < t.size() ? t.substr(close + 2) : std::string();
            if (port.empty()) {
                return {host, 0};
            }
        }
    } else if (std::size_t colon = t.find(':'); colon != std::string::npos && colon == t.rfind(':')) {
        // Reached only with a single colon. Text with several, such as "::1", is taken as a bare
        // IPv6 address and returned whole with port 0.
        host = t.substr(0, colon);
        port = t.substr(colon + 1);
    }
    // The limit of five digits is tested before std::stoi runs, so the conversion cannot overflow.
    // A bad port, as in "host:99999", returns the whole trimmed text as the host.
    if (port.empty() || !Digits(port, 1, 5) || std::stoi(port) < 1 || std::stoi(port) > 65535) {
        return {t, 0};
    }
    return {host, std::stoi(port)};
}

// Works on the text alone, without asking the server. "/a/b" with "../c" joins to "/a/b/../c", the
// ".." removes "b", and the result is "/a/c". An absolute path ignores current.
std::string ResolveRemotePath(const std::string& current, const std::string& path)
{
    std::string joined = (!path.empty() && path[0] == '/') ? path : current + "/" + path;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Equality is allowed so that the empty part after a final slash is still read; pos then
    // becomes size + 1 and ends the loop.
    while (pos <= joined.size()) {
        std::size_t end = joined.find('/', pos);
        if (end == std::string::npos) {
            end = joined.size();
        }
        std::string part = joined.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // At the root there is nothing left to remove, so a surplus ".." has no effect: "/"
            // with "../../x" gives "/x".
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts) {
        out += "/" + part;
    }
    // The result starts with a slash and has none at the end, except for the root itself.
    return out.empty() ? "/" : out;
}

}  // namespace tess
