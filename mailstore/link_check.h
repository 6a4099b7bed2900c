#pragma once

#include <string>
#include <utility>
#include <vector>

class QUrl;

namespace tess {

// The links of an HTML text: each <a>'s href (entities decoded) and its visible text.
std::vector<std::pair<std::string, std::string>> HtmlLinks(const std::string& html);

// The host a link's visible text names when it reads as a web or mail address or a host name
// ("https://www.bank.example/login", "ann@bank.example", "bank.example"), in lower case; empty
// for plain words.
std::string ShownHost(const std::string& text);

// The host a link really goes to: the web host, or a mail address's domain; empty when none.
std::string RealHost(const QUrl& url);

// The question to ask before following url from the message whose HTML is html, when one of its
// links to url's host shows a different host: "This link appears to go to ... Open it?". Empty
// when the link is honest or plain words.
std::string LinkQuestion(const std::string& html, const QUrl& url);

}  // namespace tess
