// The reading view of a stored message: any bytes give a page of valid UTF-8 in which every
// header value, attachment name and text part is escaped.
#include "fuzz_check.h"
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The explicit length makes GLib read past a NUL byte and reject it, so a text holding one fails
// here; an empty text passes.
bool ValidUtf8(const std::string& text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool Escaped(const std::string& text)
{
    return text.find_first_of("<>\"'") == std::string::npos;
}

// Linkified text holds no markup but its own links.
bool OnlyLinks(std::string text)
{
    // Each search starts over from the front, because an erase can join the bytes around it into a
    // new tag. A link to u with the text t loses its closing tag, then the quote and bracket, then
    // the nine-character opening, and leaves ut.
    for (const char* tag : {"</a>", "\">"}) {
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag))
            text.erase(at, std::char_traits<char>::length(tag));
    }
    for (std::size_t at = text.find("<a href=\""); at != std::string::npos; at = text.find("<a href=\""))
        text.erase(at, 9);
    return text.find_first_of("<>") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tess::MessageTextOf(bytes);
    const tess::DecodedMessage message = tess::DecodeMessage(text);
    tess::ReadingPageOptions options;
    options.base = "tessmail:+1.htm";
    const std::string page = tess::ReadingPage(message, text, options);
    FUZZ_CHECK(ValidUtf8(page));
    FUZZ_CHECK(page.find("<th>From:</th>") != std::string::npos || page.find("could not be decoded") != std::string::npos);
    for (const std::string* value : {&message.from, &message.to, &message.cc, &message.date, &message.subject}) {
        FUZZ_CHECK(ValidUtf8(*value));
        // An empty value passes without being looked for; any other must stand in the page in its
        // escaped form.
        FUZZ_CHECK(value->empty() || page.find(tess::EscapeHtml(*value)) != std::string::npos);
    }
    for (const tess::MimeAttachment& a : message.attachments) {
        FUZZ_CHECK(ValidUtf8(a.name) && ValidUtf8(a.type));
        FUZZ_CHECK(a.name.find('/') == std::string::npos);
        // The list tag before the name and the bracket after it tie the match to a whole list
        // entry. Inline pictures are excused from having one.
        FUZZ_CHECK(a.inlinePicture || page.find("<li>" + tess::EscapeHtml(a.name) + " (") != std::string::npos);
    }
    for (const tess::MimeBodyPiece& piece : message.body) {
        FUZZ_CHECK(ValidUtf8(piece.text));
        // Pieces that are already HTML are checked for valid UTF-8 alone.
        if (!piece.html) {
            const std::string shown = tess::LinkifiedText(piece.text);
            FUZZ_CHECK(OnlyLinks(shown));
            // The message's own document stands escaped in its frame's srcdoc.
            FUZZ_CHECK(page.find(tess::EscapeHtml(shown)) != std::string::npos);
        }
    }
    FUZZ_CHECK(Escaped(tess::EscapeHtml(bytes)));
    // The raw bytes go in undecoded as both arguments, so the row must come out valid even when
    // its input is not.
    const std::string row = tess::MailListRow(bytes, bytes);
    FUZZ_CHECK(ValidUtf8(row));
    return 0;
}
