#pragma once

#include <optional>
#include <string>

namespace tess {

struct DecodedMessage;

// What replying or forwarding puts into the Write Mail window. A field left empty (nullopt)
// keeps what the window holds.
struct QuotedMessage {
    std::optional<std::string> to;
    std::optional<std::string> subject;
    std::string body;
};

// The message text quoted line by line (each line escaped) as an HTML list: To from the last "Reply-To" or "From:"
// line, Subject "Re:" and the subject. Header names count only in this exact case.
QuotedMessage QuoteReply(const std::string& fileBytes);

// As a reply, but appended to the body the window already holds, the subject unchanged and the
// To field left to the caller.
QuotedMessage QuoteForward(const std::string& fileBytes, const std::string& currentBody);

// A MIME message quoted decoded, in the same layout: an "<LI>From:" and an "<LI>Subject:" line
// with the decoded values, then the lines of bodyText (the decoded body as plain text), each
// escaped for HTML. To is the Reply-To address, else the sender.
QuotedMessage QuoteReplyDecoded(const DecodedMessage& message, const std::string& bodyText);
QuotedMessage QuoteForwardDecoded(const DecodedMessage& message, const std::string& bodyText,
                                  const std::string& currentBody);

}  // namespace tess
