#pragma once

#include <string>
#include <vector>

namespace tess {

// The two lists the FTP window shows for one directory listing.
struct ListingSplit {
    std::vector<std::string> dirs;   // ".." first
    std::vector<std::string> files;
};

// Splits a listing of a header line and then one line per entry, each ended by CR LF. The header
// line never shows; a text without CR LF gives only "..". A line in the Unix "ls -l" or the DOS form
// gives its name by its fields (blanks included; a link's own name, not its target) and is a
// directory by its type. Any other line falls back to the old rule: the name is the text after the
// line's last space (the whole line without one), and a line starting with "d" or "D" is a
// directory. A last line without CR LF is left out.
ListingSplit SplitListing(const std::string& listing);

// A remote path from an "FTP://" address names a file (and is fetched after log-on) when it holds a
// dot.
bool NamesFile(const std::string& path);

// What the status line says about a failed request: the error table's text for a network, host
// lookup or local failure, else the text the control gave (the server's own reply).
std::string FailureText(const std::string& text, int code);

// What the server box (or an address handed to the window) holds:
// "[ftp://|sftp://][user[:password]@]host[:port][/path]". User and password are percent-decoded;
// server is the host and port only.
struct ServerEntry {
    bool sftp = false;
    bool schemeGiven = false;  // "ftp://" or "sftp://" was written
    std::string user;
    std::string password;
    bool userGiven = false;
    std::string server;
    std::string path;  // without its leading "/"; empty when none
    bool operator==(const ServerEntry&) const = default;
};
ServerEntry ParseServerEntry(const std::string& text);

// The transfer type for fetching that file: 1 (ASCII) for text and HTML pages, else 2 (binary).
int LinkedTransferType(const std::string& path);

}  // namespace tess
