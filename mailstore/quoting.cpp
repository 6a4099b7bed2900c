/*
 * Builds the recipient, subject and HTML list body that a reply or a forward puts into the compose
 * window. There are two routes: the plain one splits the stored bytes and cuts header values by
 * their position in the line, while the decoded one is given decoded values and a plain text body.
 * Both pass message text through EscapeHtml before it enters the list. The functions keep no
 * state; a reply starts a new body, a forward puts its list after currentBody.
 */
#include "mailstore/quoting.h"
#include "mailstore/mime_message.h"
#include "platform/text.h"

#include "platform/textfile.h"

namespace tess {

namespace {

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// "<LI>From: ..." and "<LI>Subject: ..." and the body lines, escaped, each ended by CR LF.
std::string DecodedItems(const DecodedMessage& message, const std::string& bodyText, const char* item)
{
    std::string items;
    items += item + std::string("From: ") + EscapeHtml(message.from) + "\r\n";
    items += item + std::string("Subject: ") + EscapeHtml(message.subject) + "\r\n";
    // Decoded text may end its lines with LF alone.
    std::size_t from = 0;
    // A last line without LF still counts, and a closing LF adds no empty item: "a\r\n\nb\n" gives
    // the items "a", "" and "b".
    while (from < bodyText.size()) {
        std::size_t end = bodyText.find('\n', from);
        if (end == std::string::npos)
            end = bodyText.size();
        std::string line = bodyText.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        items += item;
        items += EscapeHtml(line);
        items += "\r\n";
        from = end + 1;
    }
    return items;
}

// The first 50 characters, as the header values are cut.
std::string First50(const std::string& text)
{
    std::size_t at = 0;
    // Each round takes one lead byte and then its UTF-8 continuation bytes (10xxxxxx), so a
    // character is not cut in half: 60 times "é" gives 50 characters in 100 bytes.
    for (int n = 0; n < 50 && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

}  // namespace

QuotedMessage QuoteReplyDecoded(const DecodedMessage& message, const std::string& bodyText)
{
    QuotedMessage quoted;
    const std::string& to = message.replyTo.empty() ? message.from : message.replyTo;
    if (!to.empty())
        quoted.to = to;
    quoted.subject = "Re:" + First50(message.subject);
    quoted.body = "<ul>" + DecodedItems(message, bodyText, "<LI>") + "</ul>";
    return quoted;
}

QuotedMessage QuoteForwardDecoded(const DecodedMessage& message, const std::string& bodyText,
                                  const std::string& currentBody)
{
    QuotedMessage quoted;
    quoted.subject = First50(message.subject);
    quoted.body = currentBody + "<ul>" + DecodedItems(message, bodyText, "<li>") + "</ul>";
    return quoted;
}

QuotedMessage QuoteReply(const std::string& fileBytes)
{
    QuotedMessage quoted;
    quoted.body = "<ul>";
    for (const std::string& line : SplitLines(fileBytes)) {
        // The start is one more than the length of the name with its colon and one blank:
        // "Reply-To: " has 10 characters, hence 11; likewise 7 and 10 below.
        if (StartsWith(line, "Reply-To"))
            quoted.to = Mid(line, 11, 50);
        else if (StartsWith(line, "From:"))
            quoted.to = Mid(line, 7, 50);
        if (StartsWith(line, "Subject:"))
            quoted.subject = "Re:" + Mid(line, 10, 50);
        quoted.body += "<LI>";
        quoted.body += EscapeHtml(line);
        quoted.body += "\r\n";
    }
    quoted.body += "</ul>";
    return quoted;
}

QuotedMessage QuoteForward(const std::string& fileBytes, const std::string& currentBody)
{
    QuotedMessage quoted;
    quoted.body = currentBody + "<ul>";
    for (const std::string& line : SplitLines(fileBytes)) {
        if (StartsWith(line, "Subject:"))
            quoted.subject = Mid(line, 10, 50);
        quoted.body += "<li>";
        quoted.body += EscapeHtml(line);
        quoted.body += "\r\n";
    }
    quoted.body += "</ul>";
    return quoted;
}

}  // namespace tess
