/*
 * Turns received mail text into the decoded fields, body pieces, attachment bytes, list rows and
 * search text that the rest of the suite shows, with GMime doing the parsing. Parse builds a part
 * tree from the text, Walker hands its leaves and embedded messages to callbacks, and IsBodyText
 * decides which leaves are body and which are attachments. Attachment numbers are not kept between
 * calls: DecodeMessage and AttachmentBytes each parse the text again and count along the same
 * walk, so their counting has to stay in step. The mail list takes a shorter path that parses a
 * header block without its body. Text taken from GMime goes through ValidUtf8 or an equivalent
 * check before it is handed out, while attachment bytes are passed on unchanged.
 */
#include "mailstore/mime_message.h"
#include "mailstore/mime_message_utf8.h"

#include "mailstore/message_store.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

namespace tess {

namespace {

// Has to run before the first GMime call. Parse and DecodeHeaderValue call it themselves, so
// callers need no start-up step.
void InitGMime()
{
    // call_once lets several threads arrive together: one runs g_mime_init and the others wait
    // until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Deleter that gives back one GObject reference. The object itself lives on while something else,
// such as a parser holding its stream, still has a reference.
template <typename T>
struct GUnref {
    void operator()(T* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
// Takes over a reference the caller owns, as the g_mime_..._new functions return. Pointers from
// getters such as g_mime_message_get_from are borrowed and must not be put in one.
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Takes ownership of a GLib-allocated string: it is copied, then freed. Null gives an empty
// string. Do not pass borrowed strings such as header values or file names.
std::string TakeString(char* text)
{
    std::string out = ValidUtf8(text);
    g_free(text);
    return out;
}

// 8-bit bytes: UTF-8 when they are, else Latin-1 (the most common older charset of mail).
std::string Utf8OrLatin1(const std::string& bytes)
{
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return bytes;
    // The converted length is kept because a NUL byte in the input survives conversion, and a
    // plain C string copy would stop there.
    gsize written = 0;
    char* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", "ISO-8859-1", nullptr,
                                &written, nullptr);
    if (!converted)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out(converted, written);
    g_free(converted);
    return out;
}

// One options object shared by the parses and header decodings here. It lives until the program
// ends, so callers must not free it. InitGMime has to come before the first call.
GMimeParserOptions* ParserOptions()
{
    // Undeclared 8-bit header bytes: UTF-8 when valid, else Latin-1.
    static GMimeParserOptions* options = [] {
        GMimeParserOptions* o = g_mime_parser_options_new();
        const char* fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        return o;
    }();
    return options;
}

// Null when GMime can make no message of the text. The stream and parser guards end here, but the
// returned message keeps its own references to what it needs.
GPtr<GMimeMessage> Parse(const std::string& text)
{
    InitGMime();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // Reads the text as one single message. In the mbox format a line starting with "From " would
    // be taken as the border between messages.
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return GPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), ParserOptions()));
}

std::string AddressList(InternetAddressList* list)
{
    if (!list || internet_address_list_length(list) == 0)
        return {};
    // FALSE asks for display names in readable form, not as encoded words.
    return TakeString(internet_address_list_to_string(list, nullptr, FALSE));
}

// The address of a list of one mailbox; several senders name no one address.
std::string SoleMailbox(InternetAddressList* list)
{
    if (!list || internet_address_list_length(list) != 1)
        return {};
    InternetAddress* address = internet_address_list_get_address(list, 0);
    // A list of length one may still hold a named group, which has no address of its own, so that
    // gives an empty string too.
    if (!INTERNET_ADDRESS_IS_MAILBOX(address))
        return {};
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    return addr ? ValidUtf8(addr) : std::string();
}

// Falls back to text/plain, the type MIME gives to a part that declares none.
std::string MimeType(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type)
        return "text/plain";
    return TakeString(g_mime_content_type_get_mime_type(type));
}

bool IsType(GMimeObject* object, const char* type, const char* subtype)
{
    GMimeContentType* ct = g_mime_object_get_content_type(object);
    return ct && g_mime_content_type_is_type(ct, type, subtype);
}

// A part without a disposition counts as not attached, so unmarked text can still become body.
// Case is ignored: "ATTACHMENT" matches as well.
bool IsAttachmentDisposition(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// Decoded bytes of a leaf part, written to out (any GMime stream).
void WriteContent(GMimePart* part, GMimeStream* out)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content)
        g_mime_data_wrapper_write_to_stream(content, out);
}

// Holds the whole decoded part in memory; use ContentSize when the length is enough. A part
// without content gives an empty string.
std::string ContentBytes(GMimePart* part)
{
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    WriteContent(part, mem.get());
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
    return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

std::size_t ContentSize(GMimePart* part)
{
    // Counted, not kept: a large attachment is listed without its bytes in memory. Base64, the
    // usual form of a large one, is counted by its letters without decoding.
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content && g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64) {
        GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
        // The encoded stream is read directly, so it has to start at its beginning. If it cannot
        // be rewound, the count falls through to the decoding path below.
        if (stream && g_mime_stream_reset(stream) == 0) {
            std::size_t letters = 0;
            char buffer[65536];
            gssize n = 0;
            while ((n = g_mime_stream_read(stream, buffer, sizeof buffer)) > 0) {
                for (gssize i = 0; i < n; ++i) {
                    const unsigned char c = static_cast<unsigned char>(buffer[i]);
                    // Line breaks and "=" padding are left out, so the count covers just the
                    // letters that carry six bits each.
                    letters += g_ascii_isalnum(c) || c == '+' || c == '/';
                }
            }
            // Rewound again so that a later read of this part's content starts at the beginning.
            g_mime_stream_reset(stream);
            // Four letters give three bytes; two or three left over give one or two more.
            // "aGVsbG8=" has 7 letters: 7 / 4 * 3 = 3, plus 3 - 1 = 2, so 5 bytes ("hello").
            return letters / 4 * 3 + (letters % 4 == 0 ? 0 : letters % 4 - 1);
        }
    }
    // Other encodings are decoded into a stream that drops the bytes and keeps their number.
    GPtr<GMimeStream> null(g_mime_stream_null_new());
    WriteContent(part, null.get());
    return static_cast<std::size_t>(GMIME_STREAM_NULL(null.get())->written);
}

// The text of a text part in UTF-8, NUL bytes included.
std::string PartTextWithNul(GMimePart* part)
{
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    std::string bytes = ContentBytes(part);
    if (!charset)
        return Utf8OrLatin1(bytes);
    // Both names skip the conversion. Mail labelled us-ascii may still carry 8-bit bytes, and read
    // as UTF-8 these survive where they are valid.
    if (g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    // Mail uses charset names that iconv may know under another spelling, so the name is
    // translated first.
    const char* iconvName = g_mime_charset_iconv_name(charset);
    gsize written = 0;
    char* converted = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", iconvName,
                                              "\xEF\xBF\xBD", nullptr, &written, nullptr);
    // Reached when the charset is unknown or the bytes are not legal in it. Readable ASCII still
    // comes through, with replacement characters between.
    if (!converted)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out = ValidUtf8(converted, static_cast<gssize>(written));
    g_free(converted);
    return out;
}

// NUL is no character of a text: shown as a replacement character.
std::string WithoutNul(std::string text)
{
    // One NUL byte becomes the three bytes of U+FFFD, none of them NUL, so searching on from the
    // same position cannot loop forever. "a", NUL, "b" grows from 3 to 5 bytes.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at))
        text.replace(at, 1, "\xEF\xBF\xBD");
    return text;
}

// The text of a text part in UTF-8; an unknown charset is read as UTF-8 with replacements, an
// undeclared one as UTF-8 or else Latin-1.
std::string PartText(GMimePart* part)
{
    return WithoutNul(PartTextWithNul(part));
}

// Walks the parts in the order a reader meets them. Each leaf goes to onLeaf; of an alternative
// only the richest child that is understood (the HTML one when there is one) is walked.
struct Walker {
    // Both callbacks must be set before Walk: calling an empty std::function throws. The flag
    // tells whether the leaf was reached through an alternative.
    std::function<void(GMimePart*, bool inAlternative)> onLeaf;
    std::function<void(GMimeMessagePart*)> onMessage;

    // Looks through nested multiparts, so HTML wrapped with its pictures in a multipart/related
    // still counts. An attached HTML file does not, nor does HTML inside an embedded message,
    // which is neither a multipart nor a leaf.
    static bool HasHtml(GMimeObject* object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multi = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multi); ++i) {
                if (HasHtml(g_mime_multipart_get_part(multi, i)))
                    return true;
            }
            return false;
        }
        return GMIME_IS_PART(object) && IsType(object, "text", "html") && !IsAttachmentDisposition(object);
    }

    // Depth first, children in their stored order. This order defines the attachment numbers, so
    // changing it here changes them for listing and fetching alike.
    void Walk(GMimeObject* object, bool inAlternative = false)
    {
        if (!object)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multi = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multi);
            if (IsType(object, "multipart", "alternative") && count > 0) {
                int chosen = count - 1;  // the last alternative is the richest
                // Searched from the end, so the last child with HTML wins. For plain, html,
                // calendar the choice starts at 2 (calendar) and becomes 1 (html); with no HTML it
                // stays at 2.
                for (int i = count - 1; i >= 0; --i) {
                    if (HasHtml(g_mime_multipart_get_part(multi, i))) {
                        chosen = i;
                        break;
                    }
                }
                // The siblings of the chosen child are skipped whole. Attachments inside them are
                // neither listed nor numbered.
                Walk(g_mime_multipart_get_part(multi, chosen), true);
                return;
            }
            for (int i = 0; i < count; ++i)
                Walk(g_mime_multipart_get_part(multi, i), inAlternative);
            return;
        }
        // An embedded message is handed over as one item and not entered, so its inner parts get
        // no numbers of their own and its text does not mix into the outer body.
        if (GMIME_IS_MESSAGE_PART(object)) {
            onMessage(GMIME_MESSAGE_PART(object));
            return;
        }
        if (GMIME_IS_PART(object))
            onLeaf(GMIME_PART(object), inAlternative);
    }
};

// The one test that divides body from attachments. DecodeMessage, AttachmentBytes and
// ForEachAttachment must all use it, or the numbers would shift. A text part with a file name
// counts as an attachment even without a disposition.
bool IsBodyText(GMimePart* part)
{
    GMimeObject* object = GMIME_OBJECT(part);
    return (IsType(object, "text", "plain") || IsType(object, "text", "html")) && !IsAttachmentDisposition(object) &&
           !g_mime_part_get_filename(part);
}

std::string AttachmentName(GMimePart* part, std::size_t index, const std::string& type)
{
    if (const char* name = g_mime_part_get_filename(part)) {
        std::string decoded = ValidUtf8(name);
        // A name is a name, never a path.
        for (char& c : decoded) {
            // Both separators are replaced whatever the platform: "a/b.txt" becomes "a_b.txt".
            if (c == '/' || c == '\\')
                c = '_';
        }
        // An empty name and the two directory names cannot serve as a file name, so these fall
        // through to a made-up one.
        if (!decoded.empty() && decoded != "." && decoded != "..")
            return decoded;
    }
    const std::size_t slash = type.find('/');
    // Numbered from 1 for the reader: index 2 with type "image/png" gives "part3.png".
    std::string made = "part";
    made += std::to_string(index + 1);
    made += '.';
    made += slash == std::string::npos ? std::string("bin") : type.substr(slash + 1);
    return made;
}

// Calls onPart(part, index) for each attachment or picture in DecodeMessage's order.
void ForEachAttachment(GMimeMessage* message, const std::function<void(GMimePart*, std::size_t)>& onPart)
{
    std::size_t index = 0;
    Walker walker;
    walker.onLeaf = [&](GMimePart* part, bool) {
        if (!IsBodyText(part))
            onPart(part, index++);
    };
    // An embedded message takes a number although it is not passed to onPart, which keeps the
    // indexes of later parts equal to those in DecodedMessage::attachments.
    walker.onMessage = [&](GMimeMessagePart*) { ++index; };
    walker.Walk(g_mime_message_get_mime_part(message));
}

// Characters (not bytes) of a UTF-8 string, at most count.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    const char* start = text.c_str();
    const char* p = start;
    for (std::size_t i = 0; i < count && *p; ++i)
        p = g_utf8_next_char(p);
    return std::string(start, static_cast<std::size_t>(p - start));
}

}  // namespace

// Null gives an empty string, so the result of a GMime getter can be passed in unchecked. A
// negative length means the text ends at its NUL; invalid bytes become U+FFFD.
std::string ValidUtf8(const char* text, gssize length)
{
    if (!text)
        return {};
    char* valid = g_utf8_make_valid(text, length);
    std::string out = valid;
    g_free(valid);
    return out;
}

// A null parse returns the default result with parsed false, which ReadingPage answers by showing
// the raw text.
DecodedMessage DecodeMessage(const std::string& messageText)
{
    DecodedMessage out;
    GPtr<GMimeMessage> message = Parse(messageText);
    if (!message)
        return out;
    out.parsed = true;
    GMimeMessage* m = message.get();
    out.from = AddressList(g_mime_message_get_from(m));
    out.fromAddress = SoleMailbox(g_mime_message_get_from(m));
    out.replyTo = AddressList(g_mime_message_get_reply_to(m));
    out.to = AddressList(g_mime_message_get_to(m));
    out.cc = AddressList(g_mime_message_get_cc(m));
    out.subject = ValidUtf8(g_mime_message_get_subject(m));
    if (GDateTime* date = g_mime_message_get_date(m)) {
        // The date from the message is borrowed, but the local copy is owned and has to be
        // released. Without a date, or when the conversion fails, out.date stays empty.
        GDateTime* local = g_date_time_to_local(date);
        if (local) {
            out.date = TakeString(g_date_time_format(local, "%a, %d %b %Y %H:%M"));
            g_date_time_unref(local);
        }
    }

    std::size_t index = 0;
    Walker walker;
    walker.onLeaf = [&](GMimePart* part, bool) {
        if (IsBodyText(part)) {
            GMimeObject* object = GMIME_OBJECT(part);
            std::string text = PartText(part);
            // This suite's HTML mail of old carries no Content-Type; its "-->" opening tells it.
            const bool html = IsType(object, "text", "html") ||
                              (!g_mime_object_get_header(object, "Content-Type") && WithoutOpeningMarker(text) != text);
            out.body.push_back({html, std::move(text)});
            return;
        }
        MimeAttachment attachment;
        attachment.type = MimeType(GMIME_OBJECT(part));
        // The type has to be set first, since a made-up name takes its extension from it.
        attachment.name = AttachmentName(part, index, attachment.type);
        if (const char* cid = g_mime_object_get_content_id(GMIME_OBJECT(part)))
            attachment.contentId = ValidUtf8(cid);
        attachment.size = ContentSize(part);
        // Provisional: a picture with a Content-ID may be shown inside the HTML. The pass after
        // the walk settles it once the whole body is known.
        attachment.inlinePicture = !attachment.contentId.empty() && !IsAttachmentDisposition(GMIME_OBJECT(part)) &&
                                   attachment.type.rfind("image/", 0) == 0;
        out.attachments.push_back(std::move(attachment));
        // Moves on together with the attachments list, so index equals the position the next entry
        // will get.
        ++index;
    };
    walker.onMessage = [&](GMimeMessagePart* part) {
        MimeAttachment attachment;
        attachment.type = "message/rfc822";
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        const char* subject = inner ? g_mime_message_get_subject(inner) : nullptr;
        // The inner subject serves as file name: "Lunch" gives "Lunch.eml", and with no subject
        // the first entry becomes "message1.eml". Separators are replaced below, as in
        // AttachmentName.
        attachment.name = (subject && *subject ? ValidUtf8(subject) : "message" + std::to_string(index + 1)) + ".eml";
        for (char& c : attachment.name) {
            if (c == '/' || c == '\\')
                c = '_';
        }
        if (inner) {
            // Measures the embedded message by writing it to a counting stream, headers included,
            // the same output AttachmentBytes later returns.
            GPtr<GMimeStream> null(g_mime_stream_null_new());
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, null.get());
            attachment.size = static_cast<std::size_t>(GMIME_STREAM_NULL(null.get())->written);
        }
        out.attachments.push_back(std::move(attachment));
        ++index;
    };
    walker.Walk(g_mime_message_get_mime_part(m));
    // HTML pictures that the HTML does not name are listed after all.
    for (MimeAttachment& attachment : out.attachments) {
        // Runs after the walk because a picture may come before the HTML that names it.
        if (!attachment.inlinePicture)
            continue;
        bool named = false;
        for (const MimeBodyPiece& piece : out.body) {
            // A plain search for the id anywhere in the HTML, not just after "cid:". A picture no
            // HTML piece names goes back to the visible attachment list.
            if (piece.html && piece.text.find(attachment.contentId) != std::string::npos)
                named = true;
        }
        attachment.inlinePicture = named;
    }
    return out;
}

// Parses the message again and counts as DecodeMessage does. An index past the last attachment
// leaves the result nullopt; an attachment without content gives an empty string instead.
std::optional<std::string> AttachmentBytes(const std::string& messageText, std::size_t index)
{
    GPtr<GMimeMessage> message = Parse(messageText);
    if (!message)
        return std::nullopt;
    std::optional<std::string> bytes;
    std::size_t messageIndex = 0;
    Walker walker;
    walker.onLeaf = [&](GMimePart* part, bool) {
        if (IsBodyText(part))
            return;
        // The counter moves on for each attachment, wanted or not, but only the matching one is
        // decoded.
        if (messageIndex++ == index)
            bytes = ContentBytes(part);
    };
    walker.onMessage = [&](GMimeMessagePart* part) {
        // Counted before the inner message is looked at, so an embedded message that cannot be
        // read still keeps its number.
        if (messageIndex++ != index)
            return;
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        if (!inner)
            return;
        GPtr<GMimeStream> mem(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem.get());
        GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
        bytes = std::string(reinterpret_cast<const char*>(array->data), array->len);
    };
    walker.Walk(g_mime_message_get_mime_part(message.get()));
    return bytes;
}

// The id is compared exactly, without angle brackets. type is written only when a part is found,
// so it keeps the caller's value on nullopt.
std::optional<std::string> PictureBytes(const std::string& messageText, const std::string& cid, std::string& type)
{
    GPtr<GMimeMessage> message = Parse(messageText);
    if (!message || cid.empty())
        return std::nullopt;
    std::optional<std::string> bytes;
    ForEachAttachment(message.get(), [&](GMimePart* part, std::size_t) {
        const char* id = g_mime_object_get_content_id(GMIME_OBJECT(part));
        // The walk cannot be stopped early, so the test on bytes makes the first of several parts
        // with the same id win.
        if (!bytes && id && cid == id) {
            type = MimeType(GMIME_OBJECT(part));
            bytes = ContentBytes(part);
        }
    });
    return bytes;
}

// Removes at most one marker, along with the blanks before it: "\r\n--><p>Hi" becomes "<p>Hi".
// Text without a marker comes back unchanged, blanks included, and DecodeMessage relies on that to
// recognise HTML with no Content-Type.
std::string WithoutOpeningMarker(const std::string& html)
{
    std::size_t at = html.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return html;
    if (html.compare(at, 8, "<!-- -->") == 0)
        return html.substr(at + 8);
    if (html.compare(at, 3, "-->") == 0)
        return html.substr(at + 3);
    return html;
}

std::string BodyText(const DecodedMessage& message, std::string (*htmlToText)(const std::string&))
{
    std::string text;
    for (const MimeBodyPiece& piece : message.body) {
        // Keeps the last line of one piece from running into the first line of the next, without
        // adding a blank line where a break is already there.
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        if (piece.html) {
            const std::string html = WithoutOpeningMarker(piece.text);
            text += htmlToText ? htmlToText(html) : html;
        } else {
            text += piece.text;
        }
    }
    return text;
}

std::string DecodeHeaderValue(const std::string& raw)
{
    InitGMime();
    // Converted before decoding, so raw 8-bit bytes and encoded words in the same value both end
    // up as UTF-8.
    const std::string utf8 = Utf8OrLatin1(raw);
    return TakeString(g_mime_utils_header_decode_text(ParserOptions(), utf8.c_str()));
}

bool LooksLikeMime(const std::string& messageText)
{
    // Without a blank line find gives npos and the whole text counts as headers.
    std::string head = messageText.substr(0, messageText.find("\r\n\r\n"));
    for (char& c : head)
        c = static_cast<char>(g_ascii_tolower(c));
    // A quick text test with no parsing. "=?" anywhere in the headers is enough, so mail with
    // encoded words but no MIME-Version header is decoded too.
    return head.find("mime-version:") != std::string::npos || head.find("=?") != std::string::npos;
}

std::string DecodedSearchText(const std::string& messageText)
{
    // Skips the parse for old plain mail. The empty result tells the caller that there is no
    // decoded form to search.
    if (!LooksLikeMime(messageText))
        return {};
    const DecodedMessage message = DecodeMessage(messageText);
    if (!message.parsed)
        return {};
    std::string text = "From: " + message.from + "\r\nReply-To: " + message.replyTo + "\r\nTo: " + message.to +
                       "\r\nCc: " + message.cc + "\r\nSubject: " + message.subject + "\r\n\r\n";
    return text + BodyText(message, nullptr);
}

MailListEntry MailListEntryOfHead(const std::string& fileHead, const std::string& rawKey)
{
    InitGMime();
    std::string head = MessageTextOf(fileHead);
    // Only the header block matters here; the body may be cut anywhere.
    const std::size_t end = head.find("\r\n\r\n");
    // Keeps the CR LF that ends the last header line and drops the blank line and the body, so a
    // body cut in the middle cannot affect the parse.
    if (end != std::string::npos)
        head.erase(end + 2);
    GPtr<GMimeMessage> message = head.empty() ? nullptr : Parse(head);
    MailListEntry entry;
    if (message) {
        if (GDateTime* date = g_mime_message_get_date(message.get())) {
            if (GDateTime* local = g_date_time_to_local(date)) {
                // Year first with leading zeros, so comparing these strings as text also orders
                // them by time.
                entry.date = TakeString(g_date_time_format(local, "%Y-%m-%d %H:%M"));
                g_date_time_unref(local);
            }
        }
        // Tried in order: the first sender's display name, then its address, then the raw From
        // value. Unlike SoleMailbox, this takes the first of several senders.
        std::string sender;
        InternetAddressList* from = g_mime_message_get_from(message.get());
        if (from && internet_address_list_length(from) > 0) {
            InternetAddress* first = internet_address_list_get_address(from, 0);
            const char* name = internet_address_get_name(first);
            if (name && *name)
                sender = ValidUtf8(name);
            else if (INTERNET_ADDRESS_IS_MAILBOX(first))
                sender = ValidUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(first)));
        }
        if (sender.empty()) {
            // Not an address GMime can read (a bare 8-bit name): the value as it stands.
            const char* raw = g_mime_object_get_header(GMIME_OBJECT(message.get()), "From");
            sender = raw ? DecodeHeaderValue(raw) : std::string();
            const std::size_t start = sender.find_first_not_of(" \t");
            sender = start == std::string::npos ? std::string() : sender.substr(start);
        }
        const std::string subject = ValidUtf8(g_mime_message_get_subject(message.get()));
        // One of the two is enough: sender "Ann" with no subject gives "Ann....". With neither,
        // the row comes from the key below, while a date already found is kept.
        if (!sender.empty() || !subject.empty()) {
            entry.row = FirstCharacters(sender, 20) + "...." + FirstCharacters(subject, 30);
            return entry;
        }
    }
    entry.row = DecodeHeaderValue(rawKey);
    return entry;
}

std::string MailListRow(const std::string& fileHead, const std::string& rawKey)
{
    return MailListEntryOfHead(fileHead, rawKey).row;
}

std::string MailListRowOf(const std::string& path, const std::string& rawKey)
{
    return MailListEntryOf(path, rawKey).row;
}

MailListEntry MailListEntryOf(const std::string& path, const std::string& rawKey)
{
    // Only the header block is read, in small steps: a long list stays quick to fill whatever
    // the messages weigh.
    constexpr std::size_t kStep = 4096;
    // At most 16 steps of 4096 bytes. A longer header block is cut there and parsed as far as it
    // goes.
    constexpr std::size_t kMost = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    std::string head;
    // Searches the whole head so far, so a blank line split between two steps is still found. A
    // file that cannot be opened skips the loop, and the row then comes from rawKey.
    while (in && head.size() < kMost && head.find("\r\n\r\n") == std::string::npos) {
        const std::size_t had = head.size();
        head.resize(had + kStep);
        in.read(head.data() + had, static_cast<std::streamsize>(kStep));
        // Shrinks to what was really read, so no zero bytes from the resize stay at the end. A
        // short read also puts the stream in a failed state, which ends the loop.
        head.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    return MailListEntryOfHead(head, rawKey);
}

}  // namespace tess
