#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tess {

// A received message as an independent mail reader shows it; text parts decoded to UTF-8 with LF
// line ends and without a final line break.
struct ParsedMail {
    std::string subject;
    std::string fromName;
    std::string fromAddress;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string type;  // of the whole message, e.g. "multipart/alternative"
    std::optional<std::string> plain;
    std::optional<std::string> html;
    struct Attachment {
        std::string name;
        std::string type;
        std::string bytes;
    };
    std::vector<Attachment> attachments;
    std::vector<std::string> defects;  // what the reader found wrong (Python's email only)
};

// Read by /usr/bin/python3's email package with policy default; nothing when it failed outright.
std::optional<ParsedMail> ParseWithPython(const std::string& message);
// Read by GMime's parser.
std::optional<ParsedMail> ParseWithGMime(const std::string& message);

}  // namespace tess
