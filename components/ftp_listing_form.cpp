#include "components/ftp_listing_form.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace tess {
namespace {

bool IsUnixLine(const std::string& line)
{
    if (line.size() < 10) {
        return false;
    }
    if (std::string("-dlbcps").find(line[0]) == std::string::npos) {
        return false;
    }
    for (int i = 1; i < 10; ++i) {
        if (std::string("rwxsStTl-").find(line[static_cast<std::size_t>(i)]) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// "12-13-26  06:25PM  <DIR>  name" or "12-13-26  06:25PM  1234  name" as an "ls -l" line.
bool DosToUnix(const std::string& line, std::string& out)
{
    std::istringstream in(line);
    std::string date, time, sizeOrDir;
    if (!(in >> date >> time >> sizeOrDir)) {
        return false;
    }
    int month = 0, day = 0, year = 0;
    char d1 = 0, d2 = 0;
    std::istringstream ds(date);
    if (!(ds >> month >> d1 >> day >> d2 >> year) || d1 != '-' || d2 != '-' || month < 1 || month > 12) {
        return false;
    }
    bool dir = sizeOrDir == "<DIR>";
    if (!dir) {
        for (char c : sizeOrDir) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return false;
            }
        }
    }
    std::string name;
    std::getline(in, name);
    std::size_t start = name.find_first_not_of(' ');
    if (start == std::string::npos) {
        return false;
    }
    name = name.substr(start);
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::ostringstream o;
    o << (dir ? "drwxr-xr-x" : "-rw-r--r--") << "   1 owner    group    " << (dir ? "0" : sizeOrDir) << ' '
      << months[month - 1] << ' ' << (day < 10 ? " " : "") << day << ' ' << time.substr(0, 5) << ' ' << name;
    out = o.str();
    return true;
}

}  // namespace

std::string FormListing(const std::string& listAnswer)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < listAnswer.size()) {
        std::size_t end = listAnswer.find('\n', pos);
        std::string line = listAnswer.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? listAnswer.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        if (line.empty() || line.rfind("total ", 0) == 0) {
            continue;
        }
        std::string unixLine;
        if (!IsUnixLine(line) && DosToUnix(line, unixLine)) {
            line = unixLine;
        }
        lines.push_back(line);
    }
    std::string out = "total " + std::to_string(lines.size()) + "\r\n";
    for (const std::string& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

std::string ResolveRemotePath(const std::string& current, const std::string& path)
{
    std::string joined = (!path.empty() && path[0] == '/') ? path : current + "/" + path;
    std::vector<std::string> parts;
    std::size_t pos = 0;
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
    return out.empty() ? "/" : out;
}

}  // namespace tess
