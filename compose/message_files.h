#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// Lines of a file the user wrote with any editor: a line ends at CR LF, CR or LF. A last line
// without an end still counts; nothing follows the last end.
std::vector<std::string> SplitUserLines(const std::string& bytes);

// ---- Mailing lists
// The CC address list: the file's lines joined by ", " (an empty file gives an empty list).
std::string CcAddressList(const std::string& fileBytes);
// The BCC file as it is written back: every comma turned into CR LF, and one CR LF added.
std::string BccRewrite(const std::string& fileBytes);
// One entry per line of the rewritten file, blank lines included.
std::vector<std::string> BccEntries(const std::string& rewrittenBytes);

inline constexpr const char* kAtSignMessage =
    "Only Address Mailing List Files Are Allowed In This Field. To Create A Mailing List, Press ADDRESS "
    "BOOK Above. Do Not Enter Email Addresses Directly Into This Field. To Locate Your Mailing List File, "
    "Press The Button To The Left Of This Field";
inline constexpr const char* kNoListPathMessage = "Enter The Path To Your Mailing List File Before Clicking This Button";
inline constexpr const char* kFileNameInvalid = "File Name Invalid";

// ---- Print, save, preview, open
// "temp.txt": "To:" + to, "SUBJECT:" + subject, the body, each ended by CR LF.
std::string PrintFileText(const std::string& to, const std::string& subject, const std::string& body);
// What goes on paper: the banner, then every line of the print file.
std::vector<std::string> PrintedLines(const std::string& printFileBytes);
// to + "<p>" + subject + "<p>" + body + CR LF.
std::string SavedMessageText(const std::string& to, const std::string& subject, const std::string& body);
// body + CR LF.
std::string PreviewText(const std::string& body);
// Every line of an opened file followed by CR LF.
std::string BodyFromFile(const std::string& fileBytes);

inline constexpr const char* kPreviewFileName = "view.htm";
inline constexpr const char* kPrintFileName = "temp.txt";

// ---- The address book's text editor
// The command for the desktop's text editor, with no file: $VISUAL split into words, else the first
// editor of a short list for which onPath answers true. Nothing when neither gives one: then the
// caller opens a new empty file with xdg-open.
std::optional<std::vector<std::string>> TextEditorCommand(const std::string& visual,
                                                          const std::function<bool(const std::string&)>& onPath);
// True when name is an executable file in one of the folders of pathVariable (":"-separated).
bool FoundOnPath(const std::string& name, const std::string& pathVariable);

}  // namespace tess
