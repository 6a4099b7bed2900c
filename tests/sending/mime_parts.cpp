/*
 * Cuts pieces out of a raw message by searching its text, without building a tree of parts. The
 * searches rely on CRLF line ends: without an empty CRLF line the whole text counts as headers and
 * the body is empty. A part from MultipartParts can itself be given to the header and body
 * functions, and a base64 body then to DecodeBase64Text.
 */
#include "tests/sending/mime_parts.h"

#include <algorithm>
#include <cctype>

namespace tess {

std::string DecodeBase64Text(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        // Line breaks and "=" padding are skipped.
        if (at == std::string::npos)
            continue;
        // Six bits come in per character and eight go out: "TW" gives 19 and 22, so 1238 in 12
        // bits; shifted right by 4 that is 77, "M", with 4 bits left over.
        buffer = buffer << 6 | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return out;
}

std::string HeaderBlock(const std::string& message)
{
    const auto end = message.find("\r\n\r\n");
    // Keeps the CRLF that ends the last header line.
    return end == std::string::npos ? message : message.substr(0, end + 2);
}

std::string BodyOf(const std::string& message)
{
    const auto end = message.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : message.substr(end + 4);
}

std::string HeaderValue(const std::string& message, const std::string& name)
{
    // The added CRLF lets the first header match like the others, and a name is found only at a
    // line start.
    const std::string head = "\r\n" + HeaderBlock(message);
    std::string lowerHead = head;
    std::string lowerName = "\r\n" + name + ":";
    for (auto* s : {&lowerHead, &lowerName})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::tolower(c); });
    const auto at = lowerHead.find(lowerName);
    if (at == std::string::npos)
        return {};
    std::string value;
    std::size_t i = at + lowerName.size();
    for (;;) {
        const auto end = head.find("\r\n", i);
        value += head.substr(i, end - i);
        // A line starting with a blank or tab continues the value; the break goes, the blank
        // stays: "a\r\n b" gives "a b".
        if (end == std::string::npos || end + 2 >= head.size() || (head[end + 2] != ' ' && head[end + 2] != '\t'))
            break;
        i = end + 2;
    }
    const auto first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
}

std::vector<std::string> MultipartParts(const std::string& message, const std::string& boundary)
{
    std::vector<std::string> parts;
    const std::string separator = "\r\n--" + boundary;
    auto at = message.find(separator);
    while (at != std::string::npos) {
        const auto start = at + separator.size();
        // The boundary followed by "--" closes the multipart.
        if (message.compare(start, 2, "--") == 0)
            break;
        const auto next = message.find(separator, start);
        if (next == std::string::npos)
            break;
        parts.push_back(message.substr(start + 2, next - start - 2));
        at = next;
    }
    return parts;
}

}  // namespace tess
