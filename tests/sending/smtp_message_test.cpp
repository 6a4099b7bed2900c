// The message the SMTP control sends: address lists, encodings and the assembled MIME message.
#include "components/smtp_message.h"
#include "tests/sending/mime_parts.h"

#include <gtest/gtest.h>

#include <map>

namespace tess {
namespace {

std::string DecodeBase64(const std::string& text)
{
    return DecodeBase64Text(text);
}

std::string DecodeQuotedPrintable(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST(AddressList, SplitsAtCommasOutsideQuotesBracketsAndComments)
{
    struct Case {
        const char* list;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"ann@x.org", {"ann@x.org"}},
        {"ann@x.org, bob@y.org,cy@z.org", {"ann@x.org", "bob@y.org", "cy@z.org"}},
        {"\"Lee, Ann\" <ann@x.org>, bob@y.org", {"\"Lee, Ann\" <ann@x.org>", "bob@y.org"}},
        {"ann@x.org (Lee, Ann), bob@y.org", {"ann@x.org (Lee, Ann)", "bob@y.org"}},
        {"\"A \\\" , B\" <a@x>, c@y", {"\"A \\\" , B\" <a@x>", "c@y"}},
        {"a@x, , b@y,", {"a@x", "b@y"}},  // blank entries of a CC list with a blank line
        {"", {}},
        {"  ,  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitAddressList(c.list), c.entries) << c.list;
}

TEST(AddressList, ParsesNamesAndAddresses)
{
    struct Case {
        const char* entry;
        const char* name;
        const char* address;
    };
    const Case cases[] = {
        {"ann@x.org", "", "ann@x.org"},
        {"Ann Lee <ann@x.org>", "Ann Lee", "ann@x.org"},
        {"\"Lee, Ann\" <ann@x.org>", "Lee, Ann", "ann@x.org"},
        {"\"Ann \\\"the\\\" Lee\" < ann@x.org >", "Ann \"the\" Lee", "ann@x.org"},
        {"ann@x.org (Ann Lee)", "Ann Lee", "ann@x.org"},
        {"<ann@x.org>", "", "ann@x.org"},
        {"Ann Lee", "", "Ann Lee"},
    };
    for (const Case& c : cases) {
        const MailAddress a = ParseAddress(c.entry);
        EXPECT_EQ(a.name, c.name) << c.entry;
        EXPECT_EQ(a.address, c.address) << c.entry;
    }
}

TEST(AddressList, TellsValidAddresses)
{
    const std::map<std::string, bool> cases = {
        {"ann@x.org", true},
        {"ann.lee+tag@mail.x-y.org", true},
        {"\"ann lee\"@x.org", true},
        {"ann@[127.0.0.1]", true},
        {"", false},
        {"ann", false},
        {"ann@", false},
        {"@x.org", false},
        {"ann lee@x.org", false},
        {"ann@x..org", false},
        {"ann@x.org\r\nRCPT TO:<evil@y>", false},
        {"a<b@x.org", false},
        {"ann@x org", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(IsValidAddress(address), valid) << address;
}

TEST(Encodings, Base64LinesDecodeToTheBytes)
{
    for (std::size_t size : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 1000u}) {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(i * 31 % 256);
        const std::string encoded = EncodeBase64Lines(bytes);
        EXPECT_EQ(DecodeBase64(encoded), bytes) << size;
        for (const std::string& line : Lines(encoded))
            EXPECT_LE(line.size(), 76u);
    }
    EXPECT_EQ(EncodeBase64Lines("Man"), "TWFu\r\n");
    EXPECT_EQ(EncodeBase64Lines("Ma"), "TWE=\r\n");
}

TEST(Encodings, QuotedPrintableKeepsLinesShortAndDecodesBack)
{
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a=b", "a=3Db"},
        {"tail \r\nnext", "tail=20\r\nnext"},
        {"bare\nLF and \r CR", "bare=0ALF and =0D CR"},
        {"caf\xC3\xA9", "caf=C3=A9"},
        {"end\t", "end=09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeQuotedPrintable(c.text), c.encoded) << c.text;
        EXPECT_EQ(DecodeQuotedPrintable(EncodeQuotedPrintable(c.text)), c.text) << c.text;
    }
    const std::string longLine(2000, 'y');
    const std::string encoded = EncodeQuotedPrintable(longLine + "=" + longLine);
    for (const std::string& line : Lines(encoded))
        EXPECT_LE(line.size(), 76u);
    EXPECT_EQ(DecodeQuotedPrintable(encoded), longLine + "=" + longLine);
}

TEST(Encodings, BodyIsSentUnencodedWhenItsLinesAllow)
{
    const std::map<std::string, std::string> cases = {
        {"\r\n--><p>hi<p>sig", "7bit"},
        {"hi\r\nsig", "7bit"},
        {"", "7bit"},
        {"caf\xC3\xA9\r\n", "8bit"},
        {std::string(998, 'a') + "\r\nb", "7bit"},
        {std::string(999, 'a') + "\r\nb", "quoted-printable"},
        {"b\r\n" + std::string(999, 'a'), "quoted-printable"},
        {"bare\nLF", "quoted-printable"},
        {"bare\rCR", "quoted-printable"},
        {std::string("nul\0byte", 8), "base64"},
    };
    for (const auto& [body, encoding] : cases)
        EXPECT_EQ(BodyTransferEncoding(body), encoding) << body.substr(0, 20);
}

TEST(Encodings, HeaderTextIsEncodedOnlyWhenItMustBe)
{
    EXPECT_EQ(EncodeHeaderText("<h3>news</h3>"), "<h3>news</h3>");
    EXPECT_EQ(EncodeHeaderText("caf\xC3\xA9"), "=?UTF-8?B?Y2Fmw6k=?=");
    // A line break cannot smuggle in a header.
    EXPECT_EQ(EncodeHeaderText("x\r\nBcc: evil@y").find("\r\nBcc"), std::string::npos);
    // Long non-ASCII text is cut into encoded words of whole characters.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xC3\xA9";
    const std::string encoded = EncodeHeaderText(text);
    std::string decoded;
    for (const std::string& line : Lines(encoded)) {
        const std::string word = line.substr(line.find("=?"));
        EXPECT_LE(word.size(), 75u);
        const std::string payload = DecodeBase64(word.substr(10, word.size() - 12));
        EXPECT_NE(static_cast<unsigned char>(payload.front()) & 0xC0, 0x80u) << "starts inside a character";
        decoded += payload;
    }
    EXPECT_EQ(decoded, text);
}

OutgoingMail Mail()
{
    OutgoingMail mail;
    mail.from = "ann@example.org";
    mail.to = "Bob <bob@example.org>";
    mail.cc = "cy@example.org, \"Lee, Di\" <di@example.org>";
    mail.subject = "<h3>news</h3>";
    mail.mailer = "VantiroVision";
    mail.body = "\r\n--><p>hi<p>sig";
    mail.date = "Sun, 13 Dec 2026 19:13:13 +0000";
    mail.messageId = "<1@example.org>";
    return mail;
}

TEST(BuildMessage, WritesTheHeadersAndTheBodyAsGiven)
{
    const std::string message = BuildMessage(Mail(), "B");
    EXPECT_EQ(message,
              "Date: Sun, 13 Dec 2026 19:13:13 +0000\r\n"
              "From: ann@example.org\r\n"
              "To: Bob <bob@example.org>\r\n"
              "Cc: cy@example.org,\r\n \"Lee, Di\" <di@example.org>\r\n"
              "Subject: <h3>news</h3>\r\n"
              "Message-ID: <1@example.org>\r\n"
              "X-Mailer: VantiroVision\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/html; charset=utf-8\r\n"
              "Content-Transfer-Encoding: 7bit\r\n"
              "\r\n"
              "\r\n--><p>hi<p>sig");
}

TEST(BuildMessage, TextOnlyMailIsPlainTextAndEmptyCcIsLeftOut)
{
    OutgoingMail mail = Mail();
    mail.body = "hi\r\nsig";
    mail.cc = "";
    const std::string message = BuildMessage(mail, "B");
    EXPECT_NE(message.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(message.find("Cc:"), std::string::npos);
    EXPECT_EQ(message.substr(message.find("\r\n\r\n") + 4), "hi\r\nsig");
}

TEST(BuildMessage, AttachmentIsABase64PartThatDecodesToTheFile)
{
    OutgoingMail mail = Mail();
    mail.hasAttachment = true;
    mail.attachmentName = "pic \"1\".GIF";
    for (int i = 0; i < 5000; ++i)
        mail.attachment += static_cast<char>(i * 131 % 256);
    const std::string message = BuildMessage(mail, "=_b");
    EXPECT_NE(message.find("Content-Type: multipart/mixed; boundary=\"=_b\"\r\n"), std::string::npos);
    const auto first = message.find("\r\n--=_b\r\n");
    const auto second = message.find("\r\n--=_b\r\n", first + 1);
    const auto end = message.find("--=_b--\r\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The body part keeps the body's bytes exactly.
    const std::string bodyPart = message.substr(first + 9, second - first - 9);
    EXPECT_EQ(bodyPart.substr(bodyPart.find("\r\n\r\n") + 4), mail.body);
    const std::string filePart = message.substr(second + 9, end - second - 9);
    const std::string fileHead = filePart.substr(0, filePart.find("\r\n\r\n"));
    EXPECT_NE(fileHead.find("Content-Type: image/gif;"), std::string::npos);
    EXPECT_NE(fileHead.find("Content-Transfer-Encoding: base64"), std::string::npos);
    EXPECT_NE(fileHead.find("filename*=UTF-8''pic%20%221%22.GIF"), std::string::npos);
    EXPECT_EQ(DecodeBase64(filePart.substr(filePart.find("\r\n\r\n") + 4)), mail.attachment);
}

TEST(BuildMessage, NamesOutsideAsciiAndLongBodiesAreEncoded)
{
    OutgoingMail mail = Mail();
    mail.to = "Zo\xC3\xAB <zoe@example.org>";
    mail.subject = "caf\xC3\xA9";
    mail.body = std::string(1200, 'z');
    const std::string message = BuildMessage(mail, "B");
    EXPECT_NE(message.find("To: =?UTF-8?B?Wm/Dqw==?= <zoe@example.org>\r\n"), std::string::npos);
    EXPECT_NE(message.find("Subject: =?UTF-8?B?Y2Fmw6k=?=\r\n"), std::string::npos);
    EXPECT_NE(message.find("Content-Transfer-Encoding: quoted-printable\r\n"), std::string::npos);
    for (const std::string& line : Lines(message))
        EXPECT_LE(line.size(), 998u);
}

TEST(MailDate, HasTheMessageDateForm)
{
    const std::string date = MailDate(0);
    // "Thu, 1 Jan 1970 00:00:00 +0000" in UTC; the zone differs elsewhere, the form does not.
    EXPECT_TRUE(date.size() >= 30 && date.size() <= 31) << date;
    EXPECT_EQ(date[3], ',');
    EXPECT_TRUE(date[date.size() - 5] == '+' || date[date.size() - 5] == '-') << date;
}

}  // namespace
}  // namespace tess
