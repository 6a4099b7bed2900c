/*
 * Turns the bytes of mailing lists, opened files and composed messages into lines and texts for
 * mail, and picks a text editor. SplitUserLines is the base for the CC list, the BCC entries and
 * an opened body, so a change in how it ends lines reaches all three. BccEntries expects what
 * BccRewrite returns, and PrintedLines what PrintFileText returns. Only FoundOnPath looks at the
 * disk.
 */
#include "compose/message_files.h"

#include "platform/launcher.h"
#include "platform/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

const char kCrLf[] = "\r\n";

}  // namespace

// Each line is cut from start up to the end mark, and start then moves past that mark. So
// "a\r\n\nb" gives "a", an empty line and "b".
std::vector<std::string> SplitUserLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(bytes, start, i - start);
            ++i;
            // CR LF is one end; without this step its LF would add an empty line.
            if (c == '\r' && i < bytes.size() && bytes[i] == '\n') {
                ++i;
            }
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size()) {
        lines.emplace_back(bytes, start, bytes.size() - start);
    }
    return lines;
}

std::string CcAddressList(const std::string& fileBytes)
{
    std::string list;
    bool first = true;
    for (const std::string& line : SplitUserLines(fileBytes)) {
        if (!first) {
            list += ", ";
        }
        list += line;
        first = false;
    }
    return list;
}

// "a,b" becomes "a\r\nb\r\n", which is two entries. A file that already ends with a line end gets
// a second one, so BccEntries then returns a blank last entry.
std::string BccRewrite(const std::string& fileBytes)
{
    std::string out;
    out.reserve(fileBytes.size() + 2);
    for (const char c : fileBytes) {
        if (c == ',') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    out += kCrLf;
    return out;
}

std::vector<std::string> BccEntries(const std::string& rewrittenBytes)
{
    return SplitUserLines(rewrittenBytes);
}

std::string PrintFileText(const std::string& to, const std::string& subject, const std::string& body)
{
    return "To:" + to + kCrLf + "SUBJECT:" + subject + kCrLf + body + kCrLf;
}

std::vector<std::string> PrintedLines(const std::string& printFileBytes)
{
    const std::string rule(24, '_');
    std::vector<std::string> lines = {rule, "", "Tessarine Email File", rule, ""};
    for (std::string& line : SplitLines(printFileBytes)) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string SavedMessageText(const std::string& to, const std::string& subject, const std::string& body)
{
    return to + "<p>" + subject + "<p>" + body + kCrLf;
}

std::string PreviewText(const std::string& body)
{
    return body + kCrLf;
}

std::string BodyFromFile(const std::string& fileBytes)
{
    return JoinLinesCrLf(SplitUserLines(fileBytes));
}

std::optional<std::vector<std::string>> TextEditorCommand(const std::string& visual,
                                                          const std::function<bool(const std::string&)>& onPath)
{
    // Words from visual are returned without asking onPath; only the built-in names are checked,
    // in list order.
    if (std::vector<std::string> words = SplitCommandLine(visual); !words.empty()) {
        return words;
    }
    static const char* const editors[] = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                          "pluma", "xed", "featherpad", "leafpad"};
    for (const char* editor : editors) {
        if (onPath(editor)) {
            return std::vector<std::string>{editor};
        }
    }
    return std::nullopt;
}

bool FoundOnPath(const std::string& name, const std::string& pathVariable)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // With no further colon, end is the size, so start becomes size + 1 and the loop stops: for
    // "/a:/b" start goes 0, 3, 6.
    while (start <= pathVariable.size()) {
        std::size_t end = pathVariable.find(':', start);
        if (end == std::string::npos) {
            end = pathVariable.size();
        }
        const std::string folder = pathVariable.substr(start, end - start);
        // An empty entry means the current folder; programs are not taken from there.
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            struct stat st {};
            // A folder can pass the X_OK check too, so the regular-file test is needed.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

}  // namespace tess
