#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace tess {

// ---- Addresses
struct MailAddress {
    std::string name;     // display name without quotes; may be empty
    std::string address;  // local@domain as given, without angle brackets
};

// Entries of a comma-separated address list; commas inside quotes, angle brackets or comments do
// not separate. Blank entries are dropped, the others trimmed.
std::vector<std::string> SplitAddressList(const std::string& list);
// "Ann Lee <ann@x>", "\"Lee, Ann\" <ann@x>", "ann@x (Ann Lee)" and "ann@x" forms.
MailAddress ParseAddress(const std::string& entry);
// local@domain: both parts present, no blanks, controls or brackets (a quoted local part may hold
// blanks).
bool IsValidAddress(const std::string& address);

// ---- Encodings
// Base64 in lines of 76 characters, each ended by CR LF.
std::string EncodeBase64Lines(const std::string& bytes);
// Quoted-printable (soft breaks keep lines within 76 characters; CR LF pairs stay line breaks).
std::string EncodeQuotedPrintable(const std::string& bytes);
// A header value as it may be written: unchanged when it is printable ASCII that fits a header
// line, else as UTF-8 encoded words (never splitting a character).
std::string EncodeHeaderText(const std::string& text);
// "7bit", "8bit", "quoted-printable" or "base64": unencoded whenever the lines allow it (CR LF
// line ends, none longer than 998 bytes, no NUL).
std::string BodyTransferEncoding(const std::string& body);

// "Sun, 13 Dec 2026 19:13:13 +0100" in the local time zone.
std::string MailDate(std::time_t when);

// ---- The message
struct OutgoingMail {
    std::string from;     // SenderAddress
    std::string to;       // address lists for the To and Cc headers
    std::string cc;
    std::string subject;  // as it goes into the header
    std::string mailer;   // X-Mailer
    std::string body;
    std::string date;       // MailDate()
    std::string messageId;  // "<...@...>"
    bool hasAttachment = false;
    std::string attachmentName;
    std::string attachment;  // the file's bytes
};

// The whole message with CR LF line ends; boundary separates the parts when there is an
// attachment and must not occur in the body.
std::string BuildMessage(const OutgoingMail& mail, const std::string& boundary);

}  // namespace tess
