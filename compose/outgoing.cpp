/*
 * Joins the window's fields into the subject, recipient list and body for the SMTP control, each
 * function working from its arguments alone.
 */
#include "compose/outgoing.h"

#include "components/smtp_message.h"

namespace tess {

std::string OutgoingSubject(const std::string& subject, bool /*textOnly*/)
{
    return subject;
}

std::string OutgoingRecipients(const std::string& to, const std::string& ccList)
{
    // An empty list must add nothing, or the recipients would end in a stray ", ".
    return ccList.empty() ? to : to + ", " + ccList;
}

std::string OutgoingBody(const std::string& body, const std::string& signature, bool textOnly)
{
    if (textOnly)
        return body + "\r\n" + signature;
    return std::string(kHtmlBodyStart) + "\r\n<p>" + body + "<p>" + signature + "\r\n</p>";
}

std::string CommercialBlock(const std::string& business, const std::string& logo, const std::string& catchLine)
{
    return "<!--\r\n#BUSINESS# = " + business + "\r\n#ICON# = " + logo + "\r\n#MESSAGE# = " + catchLine + "\r\n-->";
}

}  // namespace tess
