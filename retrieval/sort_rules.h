#pragma once

#include <optional>
#include <string>

namespace tess {

// True when text, headers and body as a whole, contains search in the pattern sense: case counted,
// "?", "*", "#" and "[...]" in search keep their meaning. The decoded headers and text of a MIME
// message are searched as well.
bool RuleMatches(const std::string& text, const std::string& search);

// The automatic reply to a received message, before "RE: " is put in front of the subject.
struct AutoReplyDraft {
    std::string to;       // last Reply-To (or, lacking one, From:) value cut at its fixed place
    std::string subject;  // last Subject: value cut at its fixed place
    std::string body;     // "<UL>", each line as "<LI>" line CR LF, "</ul><P>", the reply text
};
AutoReplyDraft AutoReply(const std::string& text, const std::string& replyText);

// The sender's address for a list: the value of the last line beginning "Reply-To" or "From:"
// (exactly this case), cut at its fixed place; nothing when there is neither.
std::optional<std::string> ListAddress(const std::string& text);

// Appends address and CR LF to the list file (an empty line when there is no address), creating
// the file when it is missing. False when the file could not be written.
bool AppendToListFile(const std::string& path, const std::string& address);

}  // namespace tess
