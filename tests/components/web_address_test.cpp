/*
 * Covers the helpers that turn typed addresses into URLs and back, compare two URLs, and take the
 * title out of HTML bytes. Three of the tests run a table through one check; the raw-path test
 * first creates a real file for its address to point at.
 */
#include "components/web_address.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(WebAddressTest, AddressesBecomeUrls)
{
    const std::pair<const char*, const char*> table[] = {
        {"FILE:///srv/page.htm", "file:///srv/page.htm"},
        {"File:///srv/page.htm", "file:///srv/page.htm"},
        {"file:///srv/a%20b.htm", "file:///srv/a b.htm"},
        {"  http://Example.COM/Path?q=1  ", "http://example.com/Path?q=1"},
        {"HTTPS://example.com", "https://example.com"},
        {"example.com", "http://example.com"},
        {"", ""},
        // Numeric hosts: the suite's own schemes keep the number, web schemes read it as IPv4.
        {"UCL://12", "ucl://12"},
        {"ucl://300/guide.htm", "ucl://300/guide.htm"},
        {"TEL://10.0.0.5", "tel://10.0.0.5"},
        {"http://12/", "http://0.0.0.12/"},
    };
    // Each row goes through both functions, so a mismatch may come from either. In the Example.COM
    // row the outer blanks go and the host turns to lower case, while "/Path" keeps its capital.
    for (const auto& [address, url] : table)
        EXPECT_EQ(AddressFromUrl(UrlFromAddress(address)), url) << address;
}

TEST(WebAddressTest, FileAddressOfAnExistingFileIsTakenAsItsRawPath)
{
    QTemporaryDir folder;
    // The name is chosen to break URL parsing: "#" would start a fragment and cut the path after
    // "odd ", and "%." is no valid escape.
    const QString path = folder.filePath(QStringLiteral("odd #1 100%.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(UrlFromAddress("FILE://" + path.toUtf8().toStdString()).toLocalFile(), path);
}

TEST(WebAddressTest, SameDocumentIgnoresSpellingOnly)
{
    // The case of the scheme, a missing root slash and a "." segment do not count as a difference;
    // another path or another scheme does.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } table[] = {
        {"http://example.com", "http://example.com/", true},
        {"FILE:///srv/a.htm", "file:///srv/a.htm", true},
        {"http://example.com/a/./b.htm", "http://example.com/a/b.htm", true},
        {"http://example.com/a.htm", "http://example.com/b.htm", false},
        {"http://example.com/a.htm", "https://example.com/a.htm", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(SameDocument(UrlFromAddress(row.a), UrlFromAddress(row.b)), row.same) << row.a << " " << row.b;
}

TEST(WebAddressTest, TitleIsTheFirstTitleElement)
{
    // The binary row passes its length by hand, 2 + 7 + 3 + 8 = 20 bytes, because its first byte
    // is zero and a plain literal would end there. In the first row the blanks around the title go
    // and the two inside it stay.
    const std::pair<std::string, std::string> table[] = {
        {"<html><head><TITLE> Channel  Guide </TITLE></head>", "Channel  Guide"},
        {"<title lang=\"en\">Store</title><title>Second</title>", "Store"},
        {"<titles>not it</titles><title>It</title>", "It"},
        {std::string("\0\xff<title>Bin</title>", 20), "Bin"},
        {"<title>never closed", ""},
        {"no markup at all", ""},
    };
    for (const auto& [document, title] : table)
        EXPECT_EQ(HtmlTitle(document), title) << document;
}

}  // namespace
}  // namespace tess
