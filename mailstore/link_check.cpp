/*
 * Pulls the links out of a message's HTML and finds whether a link's visible text names another
 * host than the one it leads to. HtmlLinks scans the raw markup and yields pairs of href and text.
 * LinkQuestion takes those pairs, keeps the ones whose RealHost equals that of the address about
 * to be followed, and compares it with what ShownHost reads from the text. An empty string means
 * "nothing found" all the way through, so an empty question means the link needs no asking.
 */
#include "mailstore/link_check.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

#include <cctype>

namespace tess {

namespace {

// Only text is folded, so word must be given in lower case; a text that ends before word does is
// no match.
bool StartsNoCase(const std::string& text, std::size_t at, const char* word)
{
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The end of the tag that begins at `at` (past its '>'), skipping quoted values.
std::size_t TagEnd(const std::string& html, std::size_t at)
{
    // Holds the quote mark that is open, or 0. The other kind of mark inside it is plain text, so
    // title="it's > here" does not end the tag early.
    char quote = 0;
    for (std::size_t i = at; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    // A tag that is never closed runs to the end of the HTML.
    return html.size();
}

// The value of attribute name in the tag text (without "<a" and ">"); empty when absent.
std::string Attribute(const std::string& tag, const char* name)
{
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/'))
            ++i;
        // Each round reads one name and, after an equals sign, its value. The name is lower-cased
        // before the comparison, so HREF is found when "href" is asked for.
        const std::size_t nameStart = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>')
            ++i;
        std::string attr = tag.substr(nameStart, i - nameStart);
        for (char& c : attr)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                // A value whose closing quote is missing takes the rest of the tag.
                const std::size_t end = tag.find(quote, i);
                value = tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? tag.size() : end + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !IsSpace(tag[i]))
                    ++i;
                value = tag.substr(start, i - start);
            }
        }
        // The first attribute of that name decides, even when its value is empty.
        if (attr == name)
            return value;
        // A stray ">" gives an empty name and moves nothing; without this step the loop would stay
        // on it for ever.
        if (attr.empty() && i == nameStart)
            ++i;
    }
    return {};
}

// Qt decodes the entities ("a&amp;b" becomes "a&b"), and simplified() turns runs of white space
// into single spaces.
std::string PlainText(const std::string& html)
{
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(html)).toPlainText().simplified().toUtf8().toStdString();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutWww(const std::string& host)
{
    return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HtmlLinks(const std::string& html)
{
    std::vector<std::pair<std::string, std::string>> links;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        // The character after the "a" must be white space or ">", or <abbr> and <article> would
        // count as links.
        if (!StartsNoCase(html, at + 1, "a") || at + 2 >= html.size() || !(IsSpace(html[at + 2]) || html[at + 2] == '>')) {
            ++at;
            continue;
        }
        const std::size_t tagEnd = TagEnd(html, at);
        // Leaves out "<a" and the final ">". For <a href="x"> at 0, tagEnd is 12, and the nine
        // characters from 2 are passed on.
        const std::string href = Attribute(html.substr(at + 2, tagEnd - at - 3), "href");
        // The text runs to the closing tag, or to the next link's opening when it has none.
        std::size_t end = tagEnd;
        while ((end = html.find('<', end)) != std::string::npos) {
            if (StartsNoCase(html, end + 1, "/a") &&
                (end + 3 >= html.size() || IsSpace(html[end + 3]) || html[end + 3] == '>'))
                break;
            if (StartsNoCase(html, end + 1, "a") && end + 2 < html.size() && (IsSpace(html[end + 2]) || html[end + 2] == '>'))
                break;
            ++end;
        }
        if (end == std::string::npos)
            end = html.size();
        if (!href.empty())
            links.emplace_back(PlainText(href), PlainText(html.substr(tagEnd, end - tagEnd)));
        // Resuming at the end of the text, not past it, lets a link's opening that ended this one
        // be read as the next link.
        at = end;
    }
    return links;
}

std::string ShownHost(const std::string& text)
{
    const QString shown = QString::fromUtf8(text).trimmed();
    // White space inside means plain words, such as "click here".
    if (shown.isEmpty() || shown.contains(QRegularExpression(QStringLiteral("\\s"))))
        return {};
    static const QRegularExpression web(QStringLiteral("^[a-z][a-z0-9+.-]*://"), QRegularExpression::CaseInsensitiveOption);
    if (web.match(shown).hasMatch())
        return Lower(QUrl(shown).host().toUtf8().toStdString());
    QString rest = shown;
    if (rest.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    // A mail address shows its domain; anything else must read as a host name with a dot and a
    // top-level name of letters, perhaps with a path.
    static const QRegularExpression host(QStringLiteral("^(?:[^@/\\s]+@)?((?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+"
                                                        "[a-z]{2,63})\\.?(?:[:/?#].*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only the host is captured: "bank.example:8080/x" gives "bank.example", while "1.5" fails
    // because its last label has no letters.
    const QRegularExpressionMatch match = host.match(rest);
    return match.hasMatch() ? Lower(match.captured(1).toUtf8().toStdString()) : std::string();
}

std::string RealHost(const QUrl& url)
{
    // A mailto URL has no host part; its address is the path, and the domain is what follows the
    // last "@".
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
        const QString address = url.path();
        const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
        return at < 0 ? std::string() : Lower(address.mid(at + 1).section(QLatin1Char('?'), 0, 0).toUtf8().toStdString());
    }
    return Lower(url.host().toUtf8().toStdString());
}

std::string LinkQuestion(const std::string& html, const QUrl& url)
{
    const std::string real = RealHost(url);
    if (real.empty())
        return {};
    const auto key = [](const QUrl& u) {
        return u.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash).toString(QUrl::FullyEncoded);
    };
    // The links to exactly this address; when the engine spelled it otherwise, every link to its
    // host (a deceptive one among them asks).
    std::vector<std::string> exact;
    std::vector<std::string> sameHost;
    for (const auto& [href, text] : HtmlLinks(html)) {
        const QUrl target(QString::fromUtf8(href).trimmed());
        if (RealHost(target) != real)
            continue;
        sameHost.push_back(text);
        if (key(target) == key(url))
            exact.push_back(text);
    }
    for (const std::string& text : exact.empty() ? sameHost : exact) {
        const std::string shown = ShownHost(text);
        if (!shown.empty() && WithoutWww(shown) != WithoutWww(real))
            return "This link appears to go to " + shown + " but actually goes to " + real + ". Open it?";
    }
    return {};
}

}  // namespace tess
