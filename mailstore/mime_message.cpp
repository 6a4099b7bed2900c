#include "mailstore/mime_message.h"
#include "mailstore/message_store.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

namespace tess {

namespace {

void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

template <typename T>
struct GUnref {
    void operator()(T* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

std::string ValidUtf8(const char* text, gssize length = -1)
{
    if (!text)
        return {};
    char* valid = g_utf8_make_valid(text, length);
    std::string out = valid;
    g_free(valid);
    return out;
}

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
    gsize written = 0;
    char* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", "ISO-8859-1", nullptr,
                                &written, nullptr);
    if (!converted)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out(converted, written);
    g_free(converted);
    return out;
}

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

GPtr<GMimeMessage> Parse(const std::string& text)
{
    InitGMime();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return GPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), ParserOptions()));
}

std::string AddressList(InternetAddressList* list)
{
    if (!list || internet_address_list_length(list) == 0)
        return {};
    return TakeString(internet_address_list_to_string(list, nullptr, FALSE));
}

// The address of a list of one mailbox; several senders name no one address.
std::string SoleMailbox(InternetAddressList* list)
{
    if (!list || internet_address_list_length(list) != 1)
        return {};
    InternetAddress* address = internet_address_list_get_address(list, 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address))
        return {};
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    return addr ? ValidUtf8(addr) : std::string();
}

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
        if (stream && g_mime_stream_reset(stream) == 0) {
            std::size_t letters = 0;
            char buffer[65536];
            gssize n = 0;
            while ((n = g_mime_stream_read(stream, buffer, sizeof buffer)) > 0) {
                for (gssize i = 0; i < n; ++i) {
                    const unsigned char c = static_cast<unsigned char>(buffer[i]);
                    letters += g_ascii_isalnum(c) || c == '+' || c == '/';
                }
            }
            g_mime_stream_reset(stream);
            return letters / 4 * 3 + (letters % 4 == 0 ? 0 : letters % 4 - 1);
        }
    }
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
    if (g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    const char* iconvName = g_mime_charset_iconv_name(charset);
    gsize written = 0;
    char* converted = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", iconvName,
                                              "\xEF\xBF\xBD", nullptr, &written, nullptr);
    if (!converted)
        return ValidUtf8(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string out = ValidUtf8(converted, static_cast<gssize>(written));
    g_free(converted);
    return out;
}

// NUL is no character of a text: shown as a replacement character.
std::string WithoutNul(std::string text)
{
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
    std::function<void(GMimePart*, bool inAlternative)> onLeaf;
    std::function<void(GMimeMessagePart*)> onMessage;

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

    void Walk(GMimeObject* object, bool inAlternative = false)
    {
        if (!object)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multi = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multi);
            if (IsType(object, "multipart", "alternative") && count > 0) {
                int chosen = count - 1;  // the last alternative is the richest
                for (int i = count - 1; i >= 0; --i) {
                    if (HasHtml(g_mime_multipart_get_part(multi, i))) {
                        chosen = i;
                        break;
                    }
                }
                Walk(g_mime_multipart_get_part(multi, chosen), true);
                return;
            }
            for (int i = 0; i < count; ++i)
                Walk(g_mime_multipart_get_part(multi, i), inAlternative);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            onMessage(GMIME_MESSAGE_PART(object));
            return;
        }
        if (GMIME_IS_PART(object))
            onLeaf(GMIME_PART(object), inAlternative);
    }
};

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
            if (c == '/' || c == '\\')
                c = '_';
        }
        if (!decoded.empty() && decoded != "." && decoded != "..")
            return decoded;
    }
    const std::size_t slash = type.find('/');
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
    walker.onMessage = [&](GMimeMessagePart*) { ++index; };
    walker.Walk(g_mime_message_get_mime_part(message));
}

bool StartsNoCase(const std::string& text, std::size_t at, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= at + n && g_ascii_strncasecmp(text.c_str() + at, prefix, n) == 0;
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

std::string HumanSize(std::size_t bytes)
{
    char buffer[32];
    if (bytes < 1024)
        std::snprintf(buffer, sizeof buffer, "%zu bytes", bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f KB", bytes / 1024.0);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f MB", bytes / (1024.0 * 1024.0));
    return buffer;
}

// "cid:" references of the HTML point into this message through the reading view's own scheme.
std::string WithPictureLinks(const std::string& html, const std::string& base)
{
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (std::size_t at = 0; at + 4 <= html.size(); ++at) {
        if (!StartsNoCase(html, at, "cid:"))
            continue;
        const char before = at > 0 ? html[at - 1] : ' ';
        if (before != '"' && before != '\'' && before != '=' && before != '(')
            continue;
        out.append(html, from, at - from);
        out += base + "?cid=";
        from = at + 4;
        at += 3;
    }
    out.append(html, from, std::string::npos);
    return out;
}

}  // namespace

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
        attachment.name = AttachmentName(part, index, attachment.type);
        if (const char* cid = g_mime_object_get_content_id(GMIME_OBJECT(part)))
            attachment.contentId = ValidUtf8(cid);
        attachment.size = ContentSize(part);
        attachment.inlinePicture = !attachment.contentId.empty() && !IsAttachmentDisposition(GMIME_OBJECT(part)) &&
                                   attachment.type.rfind("image/", 0) == 0;
        out.attachments.push_back(std::move(attachment));
        ++index;
    };
    walker.onMessage = [&](GMimeMessagePart* part) {
        MimeAttachment attachment;
        attachment.type = "message/rfc822";
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        const char* subject = inner ? g_mime_message_get_subject(inner) : nullptr;
        attachment.name = (subject && *subject ? ValidUtf8(subject) : "message" + std::to_string(index + 1)) + ".eml";
        for (char& c : attachment.name) {
            if (c == '/' || c == '\\')
                c = '_';
        }
        if (inner) {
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
        if (!attachment.inlinePicture)
            continue;
        bool named = false;
        for (const MimeBodyPiece& piece : out.body) {
            if (piece.html && piece.text.find(attachment.contentId) != std::string::npos)
                named = true;
        }
        attachment.inlinePicture = named;
    }
    return out;
}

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
        if (messageIndex++ == index)
            bytes = ContentBytes(part);
    };
    walker.onMessage = [&](GMimeMessagePart* part) {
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

std::optional<std::string> PictureBytes(const std::string& messageText, const std::string& cid, std::string& type)
{
    GPtr<GMimeMessage> message = Parse(messageText);
    if (!message || cid.empty())
        return std::nullopt;
    std::optional<std::string> bytes;
    ForEachAttachment(message.get(), [&](GMimePart* part, std::size_t) {
        const char* id = g_mime_object_get_content_id(GMIME_OBJECT(part));
        if (!bytes && id && cid == id) {
            type = MimeType(GMIME_OBJECT(part));
            bytes = ContentBytes(part);
        }
    });
    return bytes;
}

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
    const std::string utf8 = Utf8OrLatin1(raw);
    return TakeString(g_mime_utils_header_decode_text(ParserOptions(), utf8.c_str()));
}

bool LooksLikeMime(const std::string& messageText)
{
    std::string head = messageText.substr(0, messageText.find("\r\n\r\n"));
    for (char& c : head)
        c = static_cast<char>(g_ascii_tolower(c));
    return head.find("mime-version:") != std::string::npos || head.find("=?") != std::string::npos;
}

std::string DecodedSearchText(const std::string& messageText)
{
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
    if (end != std::string::npos)
        head.erase(end + 2);
    GPtr<GMimeMessage> message = head.empty() ? nullptr : Parse(head);
    MailListEntry entry;
    if (message) {
        if (GDateTime* date = g_mime_message_get_date(message.get())) {
            if (GDateTime* local = g_date_time_to_local(date)) {
                entry.date = TakeString(g_date_time_format(local, "%Y-%m-%d %H:%M"));
                g_date_time_unref(local);
            }
        }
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
    constexpr std::size_t kMost = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    std::string head;
    while (in && head.size() < kMost && head.find("\r\n\r\n") == std::string::npos) {
        const std::size_t had = head.size();
        head.resize(had + kStep);
        in.read(head.data() + had, static_cast<std::streamsize>(kStep));
        head.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    return MailListEntryOfHead(head, rawKey);
}

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\0': out += "\xEF\xBF\xBD"; break;
        default: out += c;
        }
    }
    return out;
}

std::string LinkifiedText(const std::string& text)
{
    std::string out;
    std::size_t from = 0;
    std::size_t at = 0;
    auto isEnd = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>' || c == '"' || c == '\'' ||
               static_cast<unsigned char>(c) < 0x20;
    };
    while (at < text.size()) {
        const bool web = StartsNoCase(text, at, "http://") || StartsNoCase(text, at, "https://");
        const bool www = StartsNoCase(text, at, "www.") && (at == 0 || isEnd(text[at - 1]) || text[at - 1] == '(');
        if (!web && !www) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isEnd(text[end]))
            ++end;
        // Sentence punctuation after an address is not part of it.
        while (end > at && std::strchr(".,;:!?)]", text[end - 1]))
            --end;
        const std::string address = text.substr(at, end - at);
        if (address.size() <= (web ? 8u : 4u)) {
            at = end + 1;
            continue;
        }
        out += EscapeHtml(text.substr(from, at - from));
        const std::string href = www ? "http://" + address : address;
        out += "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(address) + "</a>";
        from = at = end;
    }
    out += EscapeHtml(text.substr(from));
    return out;
}

std::string ReadingPage(const DecodedMessage& message, const std::string& messageText, const ReadingPageOptions& options)
{
    const std::string remote = options.remoteAllowed ? " * data:" : "";
    // Nothing runs, and nothing is fetched from outside the message unless the user asked.
    const auto policyMeta = [&](const char* frames) {
        return "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
               "object-src 'none'; base-uri 'none'; form-action 'none'; frame-src " + std::string(frames) +
               "; img-src tessmail: data:" + remote + "; style-src 'unsafe-inline' tessmail:" + remote +
               "; font-src tessmail:" + remote + "; media-src tessmail:" + remote + "\">\n";
    };

    // The message's own document: it goes into a sandboxed frame of its own below the suite's
    // header, so its style sheet reaches nothing of the header and nothing it draws (fixed or
    // absolute blocks, negative margins) leaves the frame's box.
    std::string body;
    body.reserve(messageText.size() + 1024);
    body += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n" + policyMeta("'none'");
    body += "<style>.tess-text{white-space:pre-wrap;overflow-wrap:anywhere;font:14px monospace}</style>\n";
    body += "</head><body>\n";
    if (!message.parsed) {
        body += "<div class=\"tess-text\">" +
                EscapeHtml(ValidUtf8(messageText.data(), static_cast<gssize>(messageText.size()))) + "</div>\n";
    } else {
        if (message.body.empty())
            body += "<div class=\"tess-text\"></div>\n";
        for (const MimeBodyPiece& piece : message.body) {
            if (piece.html)
                body += "<div class=\"tess-html\">" +
                        WithPictureLinks(WithoutOpeningMarker(piece.text), options.base) + "</div>\n";
            else
                body += "<div class=\"tess-text\">" + LinkifiedText(piece.text) + "</div>\n";
        }
    }
    body += "</body></html>\n";

    std::string page;
    page.reserve(body.size() + body.size() / 4 + 4096);
    // The message's frame inherits this policy as well. Its links would navigate it, which the
    // top document's policy must let through to the view: the view refuses every such navigation
    // and follows the link itself after its checks.
    page += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n" + policyMeta("*");
    page += "<title>" + EscapeHtml(message.parsed ? message.subject : std::string()) + "</title>\n";
    // The header keeps its natural height (at most half the view, then it scrolls); the message's
    // frame takes the rest and scrolls on its own.
    page += "<style>html,body{height:100%;margin:0;padding:0;overflow:hidden}"
            "body{display:flex;flex-direction:column}"
            "#tess-head{flex:none;max-height:50%;overflow:auto;font:13px sans-serif;background:#eef0f6;color:#000;"
            "border-bottom:1px solid #99a;padding:6px 10px}#tess-head th{text-align:right;padding-right:8px;"
            "vertical-align:top}#tess-head a{color:#1a3a9a}"
            ".tess-bar{background:#fff6c8;border:1px solid #cb5;padding:3px 6px;margin-top:4px}"
            "#tess-body{flex:1 1 auto;min-height:0;width:100%;border:0;display:block;background:#fff}</style>\n";
    page += "</head><body>\n<div id=\"tess-head\">";
    if (!message.parsed) {
        page += "<p>This message could not be decoded; it is shown as it was received.</p>";
    } else {
        page += "<table>";
        const std::pair<const char*, const std::string*> rows[] = {
            {"From", &message.from}, {"To", &message.to},           {"Cc", &message.cc},
            {"Date", &message.date}, {"Subject", &message.subject},
        };
        for (const auto& [label, value] : rows) {
            if (value->empty() && std::strcmp(label, "From") != 0 && std::strcmp(label, "Subject") != 0)
                continue;
            page += "<tr><th>" + std::string(label) + ":</th><td>" + EscapeHtml(*value) + "</td></tr>";
        }
        page += "</table>\n";
        bool listed = false;
        for (std::size_t i = 0; i < message.attachments.size(); ++i) {
            const MimeAttachment& a = message.attachments[i];
            if (a.inlinePicture)
                continue;
            if (!listed)
                page += "<div class=\"tess-attachments\">Attachments:<ul>";
            listed = true;
            page += "<li>" + EscapeHtml(a.name) + " (" + EscapeHtml(a.type) + ", " + HumanSize(a.size) +
                    ") <a href=\"" + EscapeHtml(options.base) + "?save=" + std::to_string(i) + "\">Save</a></li>";
        }
        if (listed)
            page += "</ul></div>\n";
        bool html = false;
        for (const MimeBodyPiece& piece : message.body)
            html = html || piece.html;
        page += "<div><a href=\"" + EscapeHtml(options.base) + "?raw\">Show raw message</a></div>\n";
        if (html && !options.remoteAllowed) {
            page += "<div class=\"tess-bar\">Remote pictures in this message are blocked. <a href=\"" +
                    EscapeHtml(options.base) + "?remote\">Show remote pictures</a>";
            if (!options.sender.empty())
                page += " <a href=\"" + EscapeHtml(options.base) + "?remote&amp;always\">Always show remote pictures from " +
                        EscapeHtml(options.sender) + "</a>";
            page += "</div>\n";
        }
    }
    page += "</div>\n";
    // No scripts (the sandbox allows none), no forms, no navigating the view itself; the same
    // origin only so that the frame's pictures come from the message as the header's would.
    // Links meant for a new window reach the view, which follows them as its own.
    page += "<iframe id=\"tess-body\" title=\"Message\" sandbox=\"allow-same-origin allow-popups\" srcdoc=\"";
    page += EscapeHtml(body);
    page += "\"></iframe>\n</body></html>\n";
    return page;
}

}  // namespace tess
