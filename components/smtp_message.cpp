#include "components/smtp_message.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tess {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool IsPrintableAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Removes the quotes of a quoted string and the backslashes that escape within it.
std::string Unquote(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            continue;
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes the base64 of bytes at out; with lineLength > 0, a CR LF after every lineLength characters
// and after the last. Returns the end of what was written.
char* WriteBase64(const std::string& bytes, std::size_t lineLength, char* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t column = 0;
    auto put = [&](char c) {
        *out++ = c;
        if (lineLength > 0 && ++column == lineLength) {
            *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const unsigned v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        put(kBase64[v >> 18 & 63]);
        put(kBase64[v >> 12 & 63]);
        put(kBase64[v >> 6 & 63]);
        put(kBase64[v & 63]);
    }
    if (i < size) {
        unsigned v = in[i] << 16;
        if (i + 1 < size)
            v |= in[i + 1] << 8;
        put(kBase64[v >> 18 & 63]);
        put(kBase64[v >> 12 & 63]);
        put(i + 1 < size ? kBase64[v >> 6 & 63] : '=');
        put('=');
    }
    if (lineLength > 0 && column > 0) {
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

std::size_t Base64Size(std::size_t size, std::size_t lineLength)
{
    const std::size_t characters = (size + 2) / 3 * 4;
    return characters + (lineLength > 0 ? (characters + lineLength - 1) / lineLength * 2 : 0);
}

std::string Base64(const std::string& bytes)
{
    std::string out(Base64Size(bytes.size(), 0), '\0');
    WriteBase64(bytes, 0, out.data());
    return out;
}

void AppendBase64Lines(std::string& out, const std::string& bytes)
{
    const std::size_t start = out.size();
    out.resize(start + Base64Size(bytes.size(), 76));
    char* end = WriteBase64(bytes, 76, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string Hex2(unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[c >> 4], digits[c & 15]};
}

// A display name as a header may carry it: plain words, a quoted string, or encoded words.
std::string FormatName(const std::string& name)
{
    if (!IsPrintableAscii(name))
        return EncodeHeaderText(name);
    if (name.find_first_of("()<>[]:;@\\,.\"") == std::string::npos)
        return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FormatAddressList(const std::string& list)
{
    std::string out;
    for (const std::string& entry : SplitAddressList(list)) {
        const MailAddress parsed = ParseAddress(entry);
        if (!out.empty())
            out += ",\r\n ";
        out += parsed.name.empty() ? parsed.address : FormatName(parsed.name) + " <" + parsed.address + ">";
    }
    return out;
}

// name="value" for a MIME parameter; outside printable ASCII the RFC 2231 form as well.
std::string FileNameParameter(const std::string& key, const std::string& value)
{
    if (IsPrintableAscii(value) && value.find_first_of("\"\\") == std::string::npos)
        return key + "=\"" + value + "\"";
    std::string encoded;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '.' || c == '-' || c == '_')
            encoded += c;
        else
            encoded += "%" + Hex2(u);
    }
    return key + "*=UTF-8''" + encoded;
}

std::string AttachmentType(const std::string& name)
{
    static const std::array<std::pair<const char*, const char*>, 10> types{{
        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".bmp", "image/bmp"},
        {".htm", "text/html"},
        {".html", "text/html"},
        {".txt", "text/plain"},
        {".pdf", "application/pdf"},
        {".zip", "application/zip"},
    }};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [extension, type] : types) {
        const std::string ext = extension;
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return type;
    }
    return "application/octet-stream";
}

std::string EncodeBody(const std::string& body, const std::string& encoding)
{
    if (encoding == "quoted-printable")
        return EncodeQuotedPrintable(body);
    if (encoding == "base64")
        return EncodeBase64Lines(body);
    return body;
}

}  // namespace

std::vector<std::string> SplitAddressList(const std::string& list)
{
    std::vector<std::string> entries;
    std::string current;
    bool quoted = false;
    int angle = 0;
    int comment = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if ((quoted || comment > 0) && c == '\\' && i + 1 < list.size()) {
            current += c;
            current += list[++i];
            continue;
        }
        if (c == '"' && comment == 0)
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++comment;
        else if (!quoted && c == ')' && comment > 0)
            --comment;
        else if (!quoted && comment == 0 && c == '<')
            ++angle;
        else if (!quoted && comment == 0 && c == '>' && angle > 0)
            --angle;
        else if (!quoted && comment == 0 && angle == 0 && c == ',') {
            entries.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    entries.push_back(current);

    std::vector<std::string> kept;
    for (const std::string& entry : entries) {
        std::string trimmed = Trim(entry);
        if (!trimmed.empty())
            kept.push_back(std::move(trimmed));
    }
    return kept;
}

MailAddress ParseAddress(const std::string& entry)
{
    // Find "<" outside quotes and comments; what is outside comments also makes the bare form.
    bool quoted = false;
    int comment = 0;
    std::size_t open = std::string::npos;
    std::string bare;
    std::string commentText;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if ((quoted || comment > 0) && c == '\\' && i + 1 < entry.size()) {
            (comment > 0 ? commentText : bare) += entry.substr(i, 2);
            ++i;
            continue;
        }
        if (c == '"' && comment == 0) {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            if (comment++ == 0)
                continue;
        } else if (!quoted && c == ')' && comment > 0) {
            if (--comment == 0)
                continue;
        } else if (!quoted && comment == 0 && c == '<' && open == std::string::npos) {
            open = i;
            break;
        }
        (comment > 0 ? commentText : bare) += c;
    }

    MailAddress result;
    if (open != std::string::npos) {
        const std::size_t close = entry.find('>', open + 1);
        result.address = Trim(entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        result.name = Trim(Unquote(Trim(bare)));
        return result;
    }
    result.address = Trim(bare);
    result.name = Trim(commentText);
    return result;
}

bool IsValidAddress(const std::string& address)
{
    if (address.empty() || address.size() > 254)
        return false;
    std::string local;
    std::string domain;
    if (address.front() == '"') {
        // A quoted local part: anything printable up to the closing quote.
        std::size_t i = 1;
        for (; i < address.size() && address[i] != '"'; ++i) {
            const char c = address[i];
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
            if (c == '\\')
                ++i;
        }
        if (i + 1 >= address.size() || address[i + 1] != '@')
            return false;
        local = address.substr(0, i + 1);
        domain = address.substr(i + 2);
    } else {
        const std::size_t at = address.rfind('@');
        if (at == std::string::npos)
            return false;
        local = address.substr(0, at);
        domain = address.substr(at + 1);
        for (char c : local) {
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || std::string("<>()[],;:\\\"@").find(c) != std::string::npos)
                return false;
        }
    }
    if (local.empty() || domain.empty())
        return false;
    if (domain.front() == '[')
        return domain.back() == ']' && domain.find_first_of(" \t\r\n", 0) == std::string::npos;
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos)
        return false;
    return std::all_of(domain.begin(), domain.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '-' || c == '.' || u >= 0x80;
    });
}

std::string EncodeBase64Lines(const std::string& bytes)
{
    std::string out;
    AppendBase64Lines(out, bytes);
    return out;
}

std::string EncodeQuotedPrintable(const std::string& bytes)
{
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](const std::string& token) {
        if (lineLength + token.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += token;
        lineLength += token.size();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        const bool lineEnds = i + 1 == bytes.size() || (bytes[i + 1] == '\r' && i + 2 < bytes.size() && bytes[i + 2] == '\n');
        if ((c == ' ' || c == '\t') && !lineEnds)
            put(std::string(1, c));
        else if (u >= 33 && u <= 126 && c != '=')
            put(std::string(1, c));
        else
            put("=" + Hex2(u));
    }
    return out;
}

std::string EncodeHeaderText(const std::string& text)
{
    if (IsPrintableAscii(text) && text.size() <= 900)
        return text;
    // 45 bytes give 60 characters of base64, so each encoded word stays within 75.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = std::min(text.size(), i + 45);
        // Do not cut a UTF-8 sequence: back off over continuation bytes.
        while (end < text.size() && end > i + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string BodyTransferEncoding(const std::string& body)
{
    if (body.find('\0') != std::string::npos)
        return "base64";
    bool eightBit = false;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r') {
            if (i + 1 >= body.size() || body[i + 1] != '\n')
                return "quoted-printable";
            if (i - lineStart > 998)
                return "quoted-printable";
            ++i;
            lineStart = i + 1;
        } else if (c == '\n') {
            return "quoted-printable";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            eightBit = true;
        }
    }
    if (body.size() - lineStart > 998)
        return "quoted-printable";
    return eightBit ? "8bit" : "7bit";
}

std::string MailDate(std::time_t when)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    const long offset = local.tm_gmtoff / 60;
    const long absolute = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

std::string BuildMessage(const OutgoingMail& mail, const std::string& boundary)
{
    std::string head;
    head += "Date: " + mail.date + "\r\n";
    head += "From: " + FormatAddressList(mail.from) + "\r\n";
    const std::string to = FormatAddressList(mail.to);
    if (!to.empty())
        head += "To: " + to + "\r\n";
    const std::string cc = FormatAddressList(mail.cc);
    if (!cc.empty())
        head += "Cc: " + cc + "\r\n";
    head += "Subject: " + EncodeHeaderText(mail.subject) + "\r\n";
    head += "Message-ID: " + mail.messageId + "\r\n";
    if (!mail.mailer.empty())
        head += "X-Mailer: " + EncodeHeaderText(mail.mailer) + "\r\n";
    head += "MIME-Version: 1.0\r\n";

    // The HTML form of the body opens with a line "-->" that closes the receiving side's comment.
    const bool html = mail.body.rfind("\r\n-->", 0) == 0;
    const std::string encoding = BodyTransferEncoding(mail.body);
    const std::string bodyHead = std::string("Content-Type: ") + (html ? "text/html" : "text/plain") +
                                 "; charset=utf-8\r\nContent-Transfer-Encoding: " + encoding + "\r\n";
    if (!mail.hasAttachment)
        return head + bodyHead + "\r\n" + EncodeBody(mail.body, encoding);

    const std::string encodedBody = EncodeBody(mail.body, encoding);
    std::string out;
    out.reserve(head.size() + encodedBody.size() + Base64Size(mail.attachment.size(), 76) + 1024);
    out += head;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + bodyHead + "\r\n";
    out += encodedBody;
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: " + AttachmentType(mail.attachmentName) + "; " +
           FileNameParameter("name", mail.attachmentName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + FileNameParameter("filename", mail.attachmentName) + "\r\n\r\n";
    AppendBase64Lines(out, mail.attachment);
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace tess
