#include "compose/outgoing.h"

namespace tess {

std::string OutgoingSubject(const std::string& subject, bool textOnly)
{
    return textOnly ? subject : "<h3>" + subject + "</h3>";
}

std::string OutgoingRecipients(const std::string& to, const std::string& ccList)
{
    return ccList.empty() ? to : to + ", " + ccList;
}

std::string OutgoingBody(const std::string& body, const std::string& signature, bool textOnly)
{
    if (textOnly)
        return body + "\r\n" + signature;
    return "\r\n-->" + std::string("<p>") + body + "<p>" + signature;
}

std::string CommercialBlock(const std::string& business, const std::string& logo, const std::string& catchLine)
{
    return "<!--\r\n#BUSINESS# = " + business + "\r\n#ICON# = " + logo + "\r\n#MESSAGE# = " + catchLine + "\r\n-->";
}

}  // namespace tess
