// What search sees of a stored message: a MIME message decoded, an old plain one by its header
// lines and text.
#include "mailstore/search_index.h"

#include "mailstore/html_text.h"
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"

#include <glib.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {
namespace {

std::string Utf8OrLatin1(const std::string& bytes)
{
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return bytes;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

bool StartsWithNoCase(std::string_view line, std::string_view label)
{
    return line.size() >= label.size() && g_ascii_strncasecmp(line.data(), label.data(), label.size()) == 0;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

// A message without MIME headers: its header lines up to the first empty line, the rest as stored.
SearchDocument PlainDocument(const std::string& messageText)
{
    SearchDocument document;
    // Without an empty line, the text is both header lines and body.
    std::size_t bodyAt = messageText.find("\r\n\r\n");
    bodyAt = bodyAt == std::string::npos ? 0 : bodyAt + 4;
    const std::string_view head(messageText.data(), bodyAt == 0 ? messageText.size() : bodyAt);
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find('\n', start);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (document.from.empty() && StartsWithNoCase(line, "from:"))
            document.from = Trimmed(line.substr(5));
        else if (document.subject.empty() && StartsWithNoCase(line, "subject:"))
            document.subject = Trimmed(line.substr(8));
        start = end + 1;
    }
    const std::string body = messageText.substr(bodyAt);
    const std::string html = WithoutOpeningMarker(body);
    // This suite's HTML body is searched by what the reading view shows of it.
    document.text = html == body ? body : HtmlToText(html);
    document.from = Utf8OrLatin1(document.from);
    document.subject = Utf8OrLatin1(document.subject);
    document.text = Utf8OrLatin1(document.text);
    return document;
}

}  // namespace

SearchDocument SearchDocumentOf(const std::string& fileBytes)
{
    const std::string text = MessageTextOf(fileBytes);
    if (LooksLikeMime(text)) {
        const DecodedMessage message = DecodeMessage(text);
        if (message.parsed) {
            SearchDocument document;
            document.from = message.from;
            document.subject = message.subject;
            document.text = message.to + "\n" + message.cc + "\n" + BodyText(message, HtmlToText);
            for (const MimeAttachment& attachment : message.attachments) {
                if (!attachment.inlinePicture)
                    document.text += "\n" + attachment.name;
            }
            return document;
        }
    }
    return PlainDocument(text);
}

}  // namespace tess
