/*
 * Tests the text of a received message against a rule's search pattern, and prepares what a
 * matching rule may need: a reply draft, a sender's address, or a list file with one more line.
 * The functions share no state, and only AppendToListFile touches the disk.
 */
#include "retrieval/sort_rules.h"
#include "mailstore/mime_message.h"
#include "platform/text.h"

#include "platform/like.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace tess {

namespace {

}  // namespace

bool RuleMatches(const std::string& text, const std::string& search)
{
    // The stars let the search text stand anywhere: "offer" becomes "*offer*". The raw text is
    // tried first, so decoding is done only after a miss.
    const std::string pattern = "*" + search + "*";
    if (Like(text, pattern))
        return true;
    // A word in an encoded subject or a quoted-printable body counts as well.
    const std::string decoded = DecodedSearchText(text);
    return !decoded.empty() && Like(decoded, pattern);
}

AutoReplyDraft AutoReply(const std::string& text, const std::string& replyText)
{
    AutoReplyDraft draft;
    draft.body = "<UL>";
    for (const std::string& line : SplitLines(text)) {
        if (StartsUpper(line, "REPLY-TO"))
            draft.to = Mid(line, 11, 50);
        else if (StartsUpper(line, "FROM:"))
            draft.to = Mid(line, 7, 50);
        if (StartsUpper(line, "SUBJECT:"))
            draft.subject = Mid(line, 10, 50);
        draft.body += "<LI>" + line + "\r\n";
    }
    draft.body += "</ul><P>" + replyText;
    return draft;
}

std::optional<std::string> ListAddress(const std::string& text)
{
    std::optional<std::string> address;
    for (const std::string& line : SplitLines(text)) {
        if (line.rfind("Reply-To", 0) == 0)
            address = Mid(line, 11, 50);
        else if (line.rfind("From:", 0) == 0)
            address = Mid(line, 7, 50);
    }
    return address;
}

bool AppendToListFile(const std::string& path, const std::string& address)
{
    std::optional<std::string> old = ReadFileBytes(path);
    if (!old && FileExists(path))
        return false;  // there but unreadable: never replace it with the new line alone
    // A missing file counts as empty, so the first address creates it. The old bytes are written
    // back together with the new line.
    std::string bytes = old.value_or(std::string());
    bytes += address;
    bytes += "\r\n";
    return WriteFileAtomic(path, bytes);
}

}  // namespace tess
