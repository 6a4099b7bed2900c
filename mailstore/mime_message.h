#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// One part of a message that is not shown as its text: an attachment, or a picture the HTML
// refers to by "cid:".
struct MimeAttachment {
    std::string name;       // file name (UTF-8), or a made-up one
    std::string type;       // "application/pdf"
    std::string contentId;  // without angle brackets; empty when none
    std::size_t size = 0;   // decoded bytes
    bool inlinePicture = false;  // referred to from the HTML, not listed
};

// A piece of the body, in message order: HTML to render, or text to show escaped.
struct MimeBodyPiece {
    bool html = false;
    std::string text;  // UTF-8
};

// What the reader sees of a message, everything decoded to UTF-8.
struct DecodedMessage {
    bool parsed = false;  // false: the text could not be read as a message at all
    std::string from;
    std::string fromAddress;  // the first sender's address alone ("ann@example.org"), else ""
    std::string replyTo;
    std::string to;
    std::string cc;
    std::string date;  // local time, "" when the message has none
    std::string subject;
    std::vector<MimeBodyPiece> body;
    std::vector<MimeAttachment> attachments;
};

// Decodes a message text (not a stored file: see MessageTextOf) with GMime: RFC 2047 words,
// charsets, transfer encodings, the HTML alternative when there is one. Whatever could be decoded
// of a broken message is kept.
DecodedMessage DecodeMessage(const std::string& messageText);

// The decoded bytes of attachment `index` (as listed in DecodedMessage::attachments), or of the
// part whose Content-ID is cid; nullopt when there is none.
std::optional<std::string> AttachmentBytes(const std::string& messageText, std::size_t index);
std::optional<std::string> PictureBytes(const std::string& messageText, const std::string& cid, std::string& type);

// The body as plain text lines: text parts as they are, HTML parts through htmlToText (the
// caller's converter; null keeps the HTML). This suite's "-->" opening is dropped.
std::string BodyText(const DecodedMessage& message, std::string (*htmlToText)(const std::string&));

// An RFC 2047 header value decoded to UTF-8 (8-bit bytes read as UTF-8, else Latin-1).
std::string DecodeHeaderValue(const std::string& raw);

// True when the message's headers speak MIME (a MIME-Version header or encoded words): such a
// message is quoted and searched decoded; an old plain one keeps its lines as they are.
bool LooksLikeMime(const std::string& messageText);

// Headers and text of a MIME message (else empty), decoded, for searching: "From: ...", "To: ...", "Subject: ..."
// lines, then the body text (HTML as it is).
std::string DecodedSearchText(const std::string& messageText);

// A mail list row for the stored file: the decoded sender (20 characters), "....", the decoded
// subject (30 characters), as the index key is cut. The raw key, made valid UTF-8 and with its
// encoded words decoded, when the file gives neither.
std::string MailListRow(const std::string& fileHead, const std::string& rawKey);
// The same for the stored file at path, of which only the head is read.
std::string MailListRowOf(const std::string& path, const std::string& rawKey);
// The row and the message's date in local time ("2026-12-14 18:40"; empty without a readable Date
// header), from one reading of the file's head.
struct MailListEntry {
    std::string row;
    std::string date;
};
MailListEntry MailListEntryOfHead(const std::string& fileHead, const std::string& rawKey);
MailListEntry MailListEntryOf(const std::string& path, const std::string& rawKey);

// The reading view's page for a stored message. base is the address of the page ("tessmail:NAME"),
// from which the links to pictures, attachments, the raw text and remote pictures are made.
struct ReadingPageOptions {
    std::string base;
    bool remoteAllowed = false;
    // The sender's address when remote pictures can be remembered for it ("?remote&always").
    std::string sender;
};
std::string ReadingPage(const DecodedMessage& message, const std::string& messageText, const ReadingPageOptions& options);

// This suite's HTML body begins with "-->" (or "<!-- -->"), which closes the stored file's header
// comment; the reading view has no such comment, so the marker goes.
std::string WithoutOpeningMarker(const std::string& html);

// text escaped for HTML, with web addresses made links.
std::string EscapeHtml(const std::string& text);
std::string LinkifiedText(const std::string& text);

}  // namespace tess
