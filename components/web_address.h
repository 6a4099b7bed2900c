#pragma once

#include <QUrl>

#include <string>

namespace tess {

// The URL an address names. Addresses come as "http://...", "https://...", "FILE:///abs/path"
// (scheme in any case, the path raw as on disk) or typed text such as "example.com".
QUrl UrlFromAddress(const std::string& address);

// The address text the controls report for a URL (UTF-8, percent-escapes decoded where harmless;
// a numeric host of a scheme that is not the web's as the number it was written as).
std::string AddressFromUrl(const QUrl& url);

// A key equal for URLs that name the same document: a trailing slash and "." segments do not
// count (the scheme's case never does: URLs hold it in lower case).
QString DocumentKey(const QUrl& url);
bool SameDocument(const QUrl& a, const QUrl& b);

// The trimmed text of the first <title> element of an HTML document; empty when it has none.
std::string HtmlTitle(const std::string& document);

}  // namespace tess
