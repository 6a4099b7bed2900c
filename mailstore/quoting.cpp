#include "mailstore/quoting.h"
#include "platform/text.h"

#include "platform/textfile.h"

namespace tess {

namespace {

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

}  // namespace

QuotedMessage QuoteReply(const std::string& fileBytes)
{
    QuotedMessage quoted;
    quoted.body = "<ul>";
    for (const std::string& line : SplitLines(fileBytes)) {
        if (StartsWith(line, "Reply-To"))
            quoted.to = Mid(line, 11, 50);
        else if (StartsWith(line, "From:"))
            quoted.to = Mid(line, 7, 50);
        if (StartsWith(line, "Subject:"))
            quoted.subject = "Re:" + Mid(line, 10, 50);
        quoted.body += "<LI>";
        quoted.body += line;
        quoted.body += "\r\n";
    }
    quoted.body += "</ul>";
    return quoted;
}

QuotedMessage QuoteForward(const std::string& fileBytes, const std::string& currentBody)
{
    QuotedMessage quoted;
    quoted.body = currentBody + "<ul>";
    for (const std::string& line : SplitLines(fileBytes)) {
        if (StartsWith(line, "Subject:"))
            quoted.subject = Mid(line, 10, 50);
        quoted.body += "<li>";
        quoted.body += line;
        quoted.body += "\r\n";
    }
    quoted.body += "</ul>";
    return quoted;
}

}  // namespace tess
