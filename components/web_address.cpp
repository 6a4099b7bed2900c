#include "components/web_address.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace tess {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string TrimSpace(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

QUrl UrlFromAddress(const std::string& address)
{
    const std::string trimmed = TrimSpace(address);
    if (trimmed.empty())
        return {};
    const QString text = QString::fromUtf8(trimmed);
    if (StartsWithNoCase(trimmed, "file://")) {
        // File addresses carry the raw path, so a name with '#', '?' or '%' must not be parsed as
        // URL syntax when the file is there; an escaped address (as links report them) is not.
        const QString path = text.mid(7);
        if (path.startsWith(QLatin1Char('/')) && QFileInfo::exists(path))
            return QUrl::fromLocalFile(path);
        return QUrl(text, QUrl::TolerantMode);
    }
    return QUrl::fromUserInput(text);
}

std::string AddressFromUrl(const QUrl& url)
{
    const QString text = url.toString();
    // QUrl reads a bare number as an IPv4 host: "UCL://12" comes back as "ucl://0.0.0.12". The
    // engine does the same for web schemes, but for the suite's own (channel and voice chat
    // addresses) the number the link had is given back.
    static const QStringList webSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                           QStringLiteral("file"), QStringLiteral("ws"), QStringLiteral("wss")};
    const QStringList parts = url.host().split(QLatin1Char('.'));
    if (webSchemes.contains(url.scheme()) || !url.userInfo().isEmpty() || parts.size() != 4 ||
        parts[0] != QStringLiteral("0"))
        return text.toUtf8().toStdString();
    const QString prefix = url.scheme() + QStringLiteral("://") + url.host();
    if (!text.startsWith(prefix))
        return text.toUtf8().toStdString();
    quint32 number = 0;
    for (int i = 1; i < 4; ++i) {
        bool isNumber = false;
        number = (number << 8) | parts[i].toUInt(&isNumber);
        if (!isNumber)
            return text.toUtf8().toStdString();
    }
    const QString original = url.scheme() + QStringLiteral("://") + QString::number(number) + text.mid(prefix.size());
    return original.toUtf8().toStdString();
}

QString DocumentKey(const QUrl& url)
{
    QUrl key = url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    // The engine reports "http://host" as "http://host/"; StripTrailingSlash keeps a lone "/".
    if (key.path() == QStringLiteral("/"))
        key.setPath(QString());
    return key.toString(QUrl::FullyEncoded);
}

bool SameDocument(const QUrl& a, const QUrl& b)
{
    return DocumentKey(a) == DocumentKey(b);
}

std::string HtmlTitle(const std::string& document)
{
    const std::string lower = LowerAscii(document);
    std::size_t open = lower.find("<title");
    // "<titles>" or similar is not the element.
    while (open != std::string::npos && open + 6 < lower.size() && lower[open + 6] != '>' &&
           !std::isspace(static_cast<unsigned char>(lower[open + 6])))
        open = lower.find("<title", open + 6);
    if (open == std::string::npos)
        return {};
    const std::size_t start = lower.find('>', open);
    if (start == std::string::npos)
        return {};
    const std::size_t end = lower.find("</title", start);
    if (end == std::string::npos)
        return {};
    return TrimSpace(document.substr(start + 1, end - start - 1));
}

}  // namespace tess
