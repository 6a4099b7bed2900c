/*
 * Builds outgoing mail with GMime and hands it out in blocks, so that a large attachment need not
 * be held in memory. MessageReader::Open serialises the message once with a random token where the
 * attachment's data belongs and splits the text there into head_ and tail_. Read then gives out
 * the head, the file's base64 as it is read from disk, and the tail, in that order. BuildMessage
 * runs the same reader to its end and collects the text. The address functions stand apart and
 * parse, check or format mailboxes.
 */
#include "components/smtp_message.h"

// GLib first: Qt's "signals" keyword would break its headers.
#include <gmime/gmime.h>

#include <QFileInfo>
#include <QMimeDatabase>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <random>

namespace tess {

namespace {

void InitGMime()
{
    // GMime has to be initialised before its other functions are used. With call_once, threads
    // arriving together wait until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one reference of a GObject.
template <typename T>
struct Ref {
    T* p = nullptr;
    // Takes over the caller's reference without adding one. It suits functions that return a new
    // object; a borrowed pointer would be released once too often.
    explicit Ref(T* object)
        : p(object)
    {
    }
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Hands the reference to the caller; p is null afterwards, so the destructor leaves the object
    // alone.
    T* release() { return std::exchange(p, nullptr); }
};

// GMime keeps text with bare LF line ends; the writer's format options give CR LF on the wire.
std::string WithLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// Open searches the serialised message for this token, so it must not occur in the mail itself; 32
// random hex digits make that very unlikely. The generator is per thread and needs no lock.
std::string RandomToken()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string out = "tess-attachment-";
    for (int i = 0; i < 32; ++i)
        out += hex[generator() & 15];
    return out;
}

void AddAddresses(GMimeMessage* message, GMimeAddressType type, const std::string& list)
{
    if (list.empty())
        return;
    InternetAddressList* parsed = internet_address_list_parse(nullptr, list.c_str());
    if (!parsed)
        return;
    // The message owns the list it returns, and appending takes references to the entries, so only
    // the parsed list is released here.
    internet_address_list_append(g_mime_message_get_addresses(message, type), parsed);
    g_object_unref(parsed);
}

void CollectMailboxes(InternetAddressList* list, std::vector<MailAddress>& out)
{
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* entry = internet_address_list_get_address(list, i);
        // A group has no address of its own. Its members are added in its place, so nested groups
        // come out as one flat list in the original order.
        if (INTERNET_ADDRESS_IS_GROUP(entry)) {
            CollectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)), out);
            continue;
        }
        const char* name = internet_address_get_name(entry);
        const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry));
        // GMime gives null for a missing name, from which a std::string cannot be made.
        out.push_back({name ? name : "", address ? address : ""});
    }
}

GMimeObject* TextPart(const char* subtype, const std::string& text, bool quotedPrintable)
{
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    // The text is set before the encoding because the best encoding is worked out from the
    // content. The 7-bit limit lets the part pass servers that do not take 8-bit mail.
    g_mime_text_part_set_text(part, WithLf(text).c_str());
    // The HTML part stays quoted-printable so that its tags remain readable in the raw message,
    // which is how this suite's own receiving side tells HTML mail from plain.
    g_mime_part_set_content_encoding(GMIME_PART(part),
                                     quotedPrintable
                                         ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                         : g_mime_part_get_best_content_encoding(GMIME_PART(part),
                                                                                 GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

// The attachment's bytes as base64 lines ended by CR LF, read from the file as they are asked for.
GMimeStream* EncodedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Opening a directory for reading succeeds, so anything but a regular file is refused here,
    // not at the first read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // From here on the stream owns the descriptor and closes it. The filter stream holds its own
    // reference to the file stream, which therefore outlives this Ref.
    Ref<GMimeStream> file(g_mime_stream_fs_new(fd));
    GMimeStream* filtered = g_mime_stream_filter_new(file.p);
    // The order matters: base64 comes first, then its line ends become CR LF. Reversed, the line
    // conversion would alter the file's own bytes.
    for (GMimeFilter* filter : {g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_BASE64, TRUE),
                                g_mime_filter_unix2dos_new(FALSE)}) {
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
        g_object_unref(filter);
    }
    return filtered;
}

GMimeObject* AttachmentPart(const std::string& path, const std::string& placeholder)
{
    const QString file = QString::fromUtf8(path);
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    const QByteArray major = type.section(QLatin1Char('/'), 0, 0).toUtf8();
    // Everything after the first slash: "image/png" gives "image" and "png".
    const QByteArray minor = type.section(QLatin1Char('/'), 1).toUtf8();
    GMimePart* part = g_mime_part_new_with_type(major.constData(), minor.constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    // Only the last part of the path is sent, so the sender's folder names stay out of the mail.
    g_mime_part_set_filename(part, QFileInfo(file).fileName().toUtf8().constData());
    // A stand-in already in base64, so GMime writes it as it is; the reader puts the file's
    // encoded bytes in its place while sending.
    const std::string stand = placeholder + "\n";
    Ref<GMimeStream> memory(g_mime_stream_mem_new_with_buffer(stand.data(), stand.size()));
    Ref<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(memory.p, GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(part, content.p);
    // This has to agree with the wrapper's encoding above, or GMime would recode the token and
    // Open could not find it.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

std::string Serialize(GMimeObject* object)
{
    Ref<GMimeStream> memory(g_mime_stream_mem_new());
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(object, options, memory.p);
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
    // The stream owns the byte array, so the text is copied before the stream goes.
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace

std::vector<MailAddress> ParseAddressList(const std::string& list)
{
    InitGMime();
    std::vector<MailAddress> out;
    InternetAddressList* parsed = internet_address_list_parse(nullptr, list.c_str());
    if (parsed) {
        CollectMailboxes(parsed, out);
        g_object_unref(parsed);
    }
    return out;
}

// Checks the shape, not the full grammar: text on both sides of the last '@', 254 bytes at most,
// and no space, control character or angle bracket. "a@" and "@b" fail.
bool IsValidAddress(const std::string& address)
{
    const std::size_t at = address.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || address.size() > 254)
        return false;
    for (const char c : address) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '<' || c == '>')
            return false;
    }
    return true;
}

std::string MailboxText(const std::string& name, const std::string& address)
{
    InitGMime();
    // An empty name is passed as null, meaning a mailbox without a display name.
    Ref<InternetAddress> mailbox(internet_address_mailbox_new(name.empty() ? nullptr : name.c_str(), address.c_str()));
    // Encoded: GMime writes a name with quotes in it correctly only in the form for headers.
    char* text = internet_address_to_string(mailbox.p, nullptr, TRUE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::unique_ptr<MessageReader> MessageReader::Open(const OutgoingMail& mail)
{
    InitGMime();
    std::unique_ptr<MessageReader> reader(new MessageReader);
    Ref<GMimeStream> encoded(nullptr);
    if (!mail.attachmentPath.empty()) {
        // The file is opened before anything is built, so an attachment that cannot be opened ends
        // the call early with null.
        encoded.p = EncodedFile(mail.attachmentPath);
        if (!encoded.p)
            return nullptr;
    }

    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    AddAddresses(message.p, GMIME_ADDRESS_TYPE_FROM, mail.from);
    AddAddresses(message.p, GMIME_ADDRESS_TYPE_TO, mail.to);
    AddAddresses(message.p, GMIME_ADDRESS_TYPE_CC, mail.cc);
    g_mime_message_set_subject(message.p, mail.subject.c_str(), "utf-8");
    GDateTime* date = g_date_time_new_from_unix_local(static_cast<gint64>(mail.date));
    g_mime_message_set_date(message.p, date);
    g_date_time_unref(date);
    if (!mail.messageId.empty())
        g_mime_message_set_message_id(message.p, mail.messageId.c_str());
    if (!mail.mailer.empty())
        g_mime_object_set_header(GMIME_OBJECT(message.p), "X-Mailer", mail.mailer.c_str(), "utf-8");

    GMimeObject* body = nullptr;
    if (mail.html) {
        GMimeMultipart* alternative = g_mime_multipart_new_with_subtype("alternative");
        Ref<GMimeObject> plain(TextPart("plain", mail.plainText, false));
        Ref<GMimeObject> html(TextPart("html", mail.body, true));
        // The plain part goes first: in multipart/alternative the parts run from simplest to
        // richest, and a mail reader shows the last one it can handle.
        g_mime_multipart_add(alternative, plain.p);
        g_mime_multipart_add(alternative, html.p);
        body = GMIME_OBJECT(alternative);
    } else {
        body = TextPart("plain", mail.body, false);
    }
    Ref<GMimeObject> top(body);
    const std::string placeholder = RandomToken();
    if (encoded.p) {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        Ref<GMimeObject> attachment(AttachmentPart(mail.attachmentPath, placeholder));
        g_mime_multipart_add(mixed, attachment.p);
        // The mixed part holds its own reference to body, so the one in top is given up before top
        // takes over the new outer part.
        g_object_unref(top.release());
        top.p = GMIME_OBJECT(mixed);
    }
    g_mime_message_set_mime_part(message.p, top.p);

    std::string text = Serialize(GMIME_OBJECT(message.p));
    if (!encoded.p) {
        // Without an attachment the whole message is the head, and Read finds nothing after it.
        reader->head_ = std::move(text);
        return reader;
    }
    // The serialiser wrote the token's LF as CR LF. The whole line is cut out, since the encoded
    // file brings its own line ends.
    const std::string stand = placeholder + "\r\n";
    const std::size_t at = text.find(stand);
    if (at == std::string::npos)
        return nullptr;
    reader->head_ = text.substr(0, at);
    reader->tail_ = text.substr(at + stand.size());
    // Ownership passes to the reader; on the earlier returns, encoded releases the stream itself.
    reader->attachment_ = encoded.release();
    return reader;
}

MessageReader::~MessageReader()
{
    // Still set only when reading stopped before the end of the file, as Read releases the stream
    // there and clears the pointer.
    if (attachment_)
        g_object_unref(static_cast<GMimeStream*>(attachment_));
}

// Returns 0 at the end and also on failure, which Failed tells apart. One call can span sections:
// with a 30-byte head and room for 100, it copies the head and then asks the attachment for up to
// 70 bytes.
std::size_t MessageReader::Read(char* buffer, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && !finished_ && !failed_) {
        if (headSent_ < head_.size()) {
            const std::size_t part = std::min(size - n, head_.size() - headSent_);
            head_.copy(buffer + n, part, headSent_);
            headSent_ += part;
            n += part;
        } else if (attachment_) {
            auto* stream = static_cast<GMimeStream*>(attachment_);
            const ssize_t got = g_mime_stream_read(stream, buffer + n, size - n);
            if (got < 0) {
                failed_ = true;
                // Drops what this call has copied so far; failed_ stays set, so later calls return
                // 0 as well.
                return 0;
            }
            n += static_cast<std::size_t>(got);
            if (got == 0) {  // the file and the encoder's last line are through
                g_object_unref(stream);
                // Sends the next round of the loop on to the tail, and keeps the destructor from
                // releasing the stream a second time.
                attachment_ = nullptr;
            }
            if (got > 0)
                break;  // hand the encoded bytes on; the next call reads on
        } else if (tailSent_ < tail_.size()) {
            const std::size_t part = std::min(size - n, tail_.size() - tailSent_);
            tail_.copy(buffer + n, part, tailSent_);
            tailSent_ += part;
            n += part;
        } else {
            finished_ = true;
        }
    }
    return n;
}

std::string BuildMessage(const OutgoingMail& mail)
{
    const auto reader = MessageReader::Open(mail);
    if (!reader)
        return {};
    std::string out;
    char buffer[65536];
    while (std::size_t n = reader->Read(buffer, sizeof buffer))
        out.append(buffer, n);
    // A failure part way through the attachment discards the text gathered so far, so a truncated
    // message is not returned.
    return reader->Failed() ? std::string() : out;
}

}  // namespace tess
