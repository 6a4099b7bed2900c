#pragma once

#include <string>

namespace tess {

// A server's LIST answer in the form the FTP control reports: a header line "total N", then one
// "ls -l" line per entry, each ended by CR LF. Unix lines pass unchanged, DOS-style lines
// ("12-13-26  06:25PM  <DIR>  name") are rewritten, blank lines and the server's own "total" line
// are dropped.
std::string FormListing(const std::string& listAnswer);

// The directory reached from current by path: absolute paths replace it, "." and ".." and empty
// parts are resolved. Always absolute, without a trailing "/" except for the root.
std::string ResolveRemotePath(const std::string& current, const std::string& path);

}  // namespace tess
