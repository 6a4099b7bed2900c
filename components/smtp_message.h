#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tess {

// The outgoing message as it goes on the wire, built with GMime so that every other mail program
// reads it as it was meant: address lists, encoded words, transfer encodings and MIME structure
// all come from the library, never from hand-written rules.

// ---- Addresses
struct MailAddress {
    std::string name;     // display name, decoded; may be empty
    std::string address;  // local@domain
};

// The mailboxes of an address list as GMime reads it (groups give their members).
std::vector<MailAddress> ParseAddressList(const std::string& list);
// A mailbox address that can go into MAIL FROM or RCPT TO: local@domain without blanks, controls
// or angle brackets.
bool IsValidAddress(const std::string& address);
// "Ann Lee <ann@example.org>" (quoted or in encoded words when the name needs it), or the bare
// address without a name.
std::string MailboxText(const std::string& name, const std::string& address);

// ---- The message
// The first line of the Write Mail window's HTML body form: an empty comment to any HTML reader,
// and the end of the comment that hides the header lines on this suite's own receiving side.
inline constexpr const char* kHtmlBodyStart = "<!-- -->";
// The body is in the HTML form (begins with kHtmlBodyStart).
inline bool IsHtmlBody(const std::string& body) { return body.rfind(kHtmlBodyStart, 0) == 0; }

struct OutgoingMail {
    std::string from;  // a mailbox, e.g. MailboxText()
    std::string to;    // address lists for the To and Cc headers
    std::string cc;
    std::string subject;  // as typed; encoded words are made as needed
    std::string mailer;   // X-Mailer
    std::string body;
    // HTML mail: body is the text/html part and plainText its text/plain alternative.
    bool html = false;
    std::string plainText;
    std::time_t date = 0;
    std::string messageId;       // without angle brackets
    std::string attachmentPath;  // empty: no attachment
};

// The message with CR LF line ends, read piece by piece: what GMime wrote around the attachment
// from memory, the attachment itself from its file through GMime's base64 encoder as the reader
// goes, so memory stays flat whatever the attachment's size.
class MessageReader {
public:
    // Null when the attachment cannot be opened.
    static std::unique_ptr<MessageReader> Open(const OutgoingMail& mail);
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // Up to size bytes into buffer; 0 at the end or when the attachment could not be read.
    std::size_t Read(char* buffer, std::size_t size);
    bool Finished() const { return finished_; }
    bool Failed() const { return failed_; }

private:
    MessageReader() = default;

    std::string head_;  // up to the attachment's content (or the whole message)
    std::string tail_;  // after it
    std::size_t headSent_ = 0;
    std::size_t tailSent_ = 0;
    void* attachment_ = nullptr;  // GMimeStream of the encoded file; null without attachment
    bool finished_ = false;
    bool failed_ = false;
};

// The whole message in memory (for small messages and tests); empty when the attachment cannot
// be read.
std::string BuildMessage(const OutgoingMail& mail);

}  // namespace tess
