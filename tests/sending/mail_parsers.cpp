/*
 * Parses one raw message with two unrelated readers, Python's email package in a child process and
 * GMime inside this one, and brings both results into the same ParsedMail form, so a test can hold
 * them against the same expectations. The helpers even out the differences: JSON values and GMime
 * address lists become plain strings, and text bodies from either reader pass through WithoutCr.
 * Either parser returns nothing when its reader yields no message. Only the Python path fills the
 * defects.
 */
#include "tests/sending/mail_parsers.h"

// GLib first: Qt's "signals" keyword would break its headers.
#include <gmime/gmime.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <mutex>

namespace tess {

namespace {

// LF line ends, and no final line break: the end of the data on the wire adds one.
std::string WithoutCr(std::string text)
{
    // Removes each CR, also one without an LF after it, but only one final LF: "a\r\n\r\n" becomes
    // "a\n".
    std::erase(text, '\r');
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> Strings(const QJsonValue& value)
{
    // A missing key or a value that is no array reads as an empty array, so an absent list gives
    // an empty result.
    std::vector<std::string> out;
    for (const QJsonValue& v : value.toArray())
        out.push_back(v.toString().toStdString());
    return out;
}

std::optional<std::string> OptionalText(const QJsonValue& value)
{
    // Null or a missing key means the message has no such part; an empty string is a part that is
    // there but empty, and stays distinct from it.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return WithoutCr(value.toString().toStdString());
}

std::vector<std::string> Mailboxes(InternetAddressList* list)
{
    std::vector<std::string> out;
    // A null list, as for an absent header, gives no entries. Address groups are skipped together
    // with their members.
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            out.push_back(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    return out;
}

std::string DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream* memory = g_mime_stream_mem_new();
    // Writing the wrapper's content to a stream undoes the transfer encoding, such as base64. The
    // byte array belongs to the memory stream, so it is copied before the stream is released.
    g_mime_data_wrapper_write_to_stream(content, memory);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    std::string out(reinterpret_cast<const char*>(bytes->data), bytes->len);
    g_object_unref(memory);
    return out;
}

}  // namespace

std::optional<ParsedMail> ParseWithPython(const std::string& message)
{
    QTemporaryFile file;
    if (!file.open())
        return std::nullopt;
    file.write(message.data(), static_cast<qint64>(message.size()));
    // The script opens the file by its name, so buffered bytes must be written out before it
    // starts. The file lives until this function returns.
    file.flush();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TESS_PARSE_MAIL_SCRIPT), file.fileName()});
    // A failed start, a run of over 60 seconds and a nonzero exit code all count as no result.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Output that is not a JSON object also ends up as an empty object, so it is treated as a
    // failure.
    if (o.isEmpty())
        return std::nullopt;
    ParsedMail mail;
    mail.subject = o.value(QStringLiteral("subject")).toString().toStdString();
    mail.fromName = o.value(QStringLiteral("from_name")).toString().toStdString();
    mail.fromAddress = o.value(QStringLiteral("from_address")).toString().toStdString();
    mail.to = Strings(o.value(QStringLiteral("to")));
    mail.cc = Strings(o.value(QStringLiteral("cc")));
    mail.type = o.value(QStringLiteral("type")).toString().toStdString();
    mail.plain = OptionalText(o.value(QStringLiteral("plain")));
    mail.html = OptionalText(o.value(QStringLiteral("html")));
    // Attachment bytes travel as hex digits because JSON strings cannot hold arbitrary bytes.
    for (const QJsonValue& v : o.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject a = v.toObject();
        mail.attachments.push_back({a.value(QStringLiteral("name")).toString().toStdString(),
                                    a.value(QStringLiteral("type")).toString().toStdString(),
                                    QByteArray::fromHex(a.value(QStringLiteral("hex")).toString().toLatin1())
                                        .toStdString()});
    }
    mail.defects = Strings(o.value(QStringLiteral("defects")));
    return mail;
}

std::optional<ParsedMail> ParseWithGMime(const std::string& message)
{
    // GMime must be initialised before its first use; later and concurrent calls wait for that one
    // initialisation and skip it.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!parsed)
        return std::nullopt;
    ParsedMail mail;
    // The strings GMime returns as const belong to the parsed message, so they are copied into
    // mail before the message is released at the end.
    const char* subject = g_mime_message_get_subject(parsed);
    mail.subject = subject ? subject : "";
    InternetAddressList* from = g_mime_message_get_from(parsed);
    if (from && internet_address_list_length(from) > 0) {
        // Only the first sender counts. An address without a display name gives a null name,
        // stored as empty.
        InternetAddress* a = internet_address_list_get_address(from, 0);
        mail.fromName = internet_address_get_name(a) ? internet_address_get_name(a) : "";
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            mail.fromAddress = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
    }
    mail.to = Mailboxes(g_mime_message_get_to(parsed));
    mail.cc = Mailboxes(g_mime_message_get_cc(parsed));
    GMimeObject* top = g_mime_message_get_mime_part(parsed);
    if (GMimeContentType* type = top ? g_mime_object_get_content_type(top) : nullptr) {
        char* text = g_mime_content_type_get_mime_type(type);
        mail.type = text;
        g_free(text);
    }
    GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(parsed));
    do {
        GMimeObject* current = g_mime_part_iter_get_current(iter);
        // In a do-while loop, continue jumps to the condition, so the iterator still moves on past
        // containers and other objects that are no leaf part.
        if (!current || !GMIME_IS_PART(current))
            continue;
        GMimePart* part = GMIME_PART(current);
        GMimeContentType* type = g_mime_object_get_content_type(current);
        // Tested before the text case, so that an attached text file is listed as an attachment
        // and does not become the body.
        if (g_mime_part_is_attachment(part)) {
            char* mime = g_mime_content_type_get_mime_type(type);
            const char* name = g_mime_part_get_filename(part);
            mail.attachments.push_back({name ? name : "", mime, DecodedContent(part)});
            g_free(mime);
        } else if (GMIME_IS_TEXT_PART(current)) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(current));
            // Text other than HTML goes to the plain slot. The first part to reach a slot keeps
            // it; later ones are ignored.
            std::optional<std::string>& slot =
                g_mime_content_type_is_type(type, "text", "html") ? mail.html : mail.plain;
            if (!slot)
                slot = WithoutCr(text ? text : "");
            g_free(text);
        }
    } while (g_mime_part_iter_next(iter));
    g_mime_part_iter_free(iter);
    g_object_unref(parsed);
    return mail;
}

}  // namespace tess
