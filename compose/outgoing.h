#pragma once

#include <string>

namespace tess {

// How the Write Mail window turns its fields into what it gives the SMTP control.

inline constexpr const char* kMailerName = "VantiroVision";

// The subject as typed, for both kinds: tags in a subject are noise to every other mail program.
std::string OutgoingSubject(const std::string& subject, bool textOnly);
// The To field, then ", " + the CC address list when that list is not empty.
std::string OutgoingRecipients(const std::string& to, const std::string& ccList);
// HTML: "<!-- -->" + CR LF + "<p>" + body + "<p>" + signature + CR LF + "</p>". The first line is
// an empty comment to any HTML reader and closes the comment this suite's receiving side opens
// before the header lines; the closing tag on a line of its own marks the mail as HTML there.
// Text-Only: body + CR LF + signature.
std::string OutgoingBody(const std::string& body, const std::string& signature, bool textOnly);
// The commercial block appended to the Body: "<!--", the three keyword lines and "-->", each but
// the last ended by CR LF. The answers go in as typed.
std::string CommercialBlock(const std::string& business, const std::string& logo, const std::string& catchLine);

}  // namespace tess
