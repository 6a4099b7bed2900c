#pragma once

#include <optional>
#include <string>

namespace tess {

// One entry of a directory listing, read from the listing's structure.
struct ListEntry {
    enum class Kind { File, Directory, Link };
    Kind kind = Kind::File;
    std::string name;    // as the server spells it, blanks included
    std::string target;  // a link's target, when the listing gives it
    std::string size = "0";
    std::string when = "Jan  1 00:00";  // "Dec 13 18:25" or "Jan  1  2020"; this when not given
    bool operator==(const ListEntry&) const = default;
};

// One line of a LIST answer in the Unix "ls -l" form or the DOS/Windows form
// ("12-13-26  06:25PM  <DIR>  My Folder"). The Unix name is everything after the time or year
// column, blanks included; a link's name is the part before " -> ". Nothing for a line that fits
// neither form.
std::optional<ListEntry> ParseListLine(const std::string& line);

// One line of an MLSD answer ("type=file;size=22;modify=20261213182500; name"). Nothing for the
// directory itself, its parent, and lines without facts and name.
std::optional<ListEntry> ParseMlsdLine(const std::string& line);

// The entry as an "ls -l" line that ParseListLine reads back to the same entry.
std::string FormatListLine(const ListEntry& entry);

// A server's LIST answer in the form the FTP control reports: a header line "total N", then one
// "ls -l" line per entry, each ended by CR LF. Unix lines pass unchanged, DOS-style lines are
// rewritten, blank lines and the server's own "total" line are dropped; lines of no known form
// pass as they are.
std::string FormListing(const std::string& listAnswer);

// An MLSD answer in the same form, sorted by name; the directory itself and its parent are left
// out.
std::string FormMlsdListing(const std::string& mlsdAnswer);

// An SFTP listing (libcurl's "ls -l" lines built from the server's long names, a link's target
// after " -> ") in the same form, sorted by name; ".", ".." and names holding "/" are left out.
std::string FormSftpListing(const std::string& sftpAnswer);

// A server box's or HostAddress's text split into host and port: "host", "host:2121",
// "[2001:db8::1]:2121"; a bare IPv6 address has no port. port is 0 when none (or no valid one)
// is given; blanks around the text are dropped.
struct HostPort {
    std::string host;
    int port = 0;
    bool operator==(const HostPort&) const = default;
};
HostPort SplitHostPort(const std::string& text);

// The directory reached from current by path: absolute paths replace it, "." and ".." and empty
// parts are resolved. Always absolute, without a trailing "/" except for the root.
std::string ResolveRemotePath(const std::string& current, const std::string& path);

}  // namespace tess
