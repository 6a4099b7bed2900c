// The message the SMTP control sends, built with GMime: address lists, the sender's mailbox and
// the message read piece by piece with the attachment streamed from its file.
#include "components/smtp_message.h"
#include "tests/sending/mail_parsers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace tess {
namespace {

// Each entry becomes a pair of name and address, in list order, with an empty name where the list
// gives none.
TEST(AddressList, ReadsNamesAddressesCommentsAndGroups)
{
    struct Case {
        const char* list;
        std::vector<std::pair<std::string, std::string>> mailboxes;
    };
    // A comma inside quotes does not separate entries, a trailing comment serves as the name, an
    // encoded word is decoded to UTF-8, a group yields its members without the group's name, and
    // empty entries are dropped: "a@x, , b@y," gives two mailboxes, not four.
    const Case cases[] = {
        {"ann@x.org", {{"", "ann@x.org"}}},
        {"Ann Lee <ann@x.org>, bob@y.org", {{"Ann Lee", "ann@x.org"}, {"", "bob@y.org"}}},
        {"\"Lee, Ann\" <ann@x.org>,cy@z.org", {{"Lee, Ann", "ann@x.org"}, {"", "cy@z.org"}}},
        {"ann@x.org (Ann Lee)", {{"Ann Lee", "ann@x.org"}}},
        {"=?UTF-8?B?Wm/Dqw==?= <zoe@x.org>", {{"Zo\xC3\xAB", "zoe@x.org"}}},
        {"friends: a@x.org, b@y.org;", {{"", "a@x.org"}, {"", "b@y.org"}}},
        {"a@x, , b@y,", {{"", "a@x"}, {"", "b@y"}}},  // a CC list file with a blank line
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const MailAddress& a : ParseAddressList(c.list))
            got.emplace_back(a.name, a.address);
        EXPECT_EQ(got, c.mailboxes) << c.list;
    }
}

TEST(AddressList, TellsAddressesFitForTheEnvelope)
{
    // An address is written into an SMTP command line, so spaces, angle brackets and line breaks
    // must be rejected: a CR LF inside it would end that command and begin another.
    const std::map<std::string, bool> cases = {
        {"ann@x.org", true},          {"ann.lee+tag@mail.x-y.org", true}, {"", false},
        {"ann", false},               {"ann@", false},                    {"@x.org", false},
        {"ann lee@x.org", false},     {"ann@x.org\r\nRCPT TO:<evil@y>", false},
        {"a<b@x.org", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(IsValidAddress(address), valid) << address;
}

TEST(AddressList, SenderMailboxReadsBackAsNameAndAddress)
{
    // These names need different treatment in a header: a comma and inner quotes call for quoting,
    // non-ASCII letters for encoding, and an empty name must stay empty. The round trip checks the
    // meaning, not the exact spelling.
    for (const std::string name : {"Ann Lee", "Lee, Ann", "Ann \"the\" Lee", "Zo\xC3\xAB M\xC3\xBCller", ""}) {
        const auto back = ParseAddressList(MailboxText(name, "ann@example.org"));
        ASSERT_EQ(back.size(), 1u) << name;
        EXPECT_EQ(back.front().name, name);
        EXPECT_EQ(back.front().address, "ann@example.org");
    }
}

// The message with its random part boundaries replaced by one fixed text.
std::string WithFixedBoundaries(std::string message)
{
    // Each pass handles one declared boundary. The search text is 10 characters long, so the value
    // starts at at + 10 and runs to the next quote. Every occurrence becomes "B", then the 9
    // characters of boundary= are put in capitals so that the next search passes over them;
    // without that the loop would never end. For example, boundary="xyz" becomes BOUNDARY="B".
    for (std::size_t at; (at = message.find("boundary=\"")) != std::string::npos;) {
        const std::size_t start = at + 10;
        const std::string boundary = message.substr(start, message.find('"', start) - start);
        for (std::size_t i; (i = message.find(boundary)) != std::string::npos;)
            message.replace(i, boundary.size(), "B");
        message.replace(at, 9, "BOUNDARY=");
    }
    return message;
}

class MessageReaderTest : public ::testing::Test {
protected:
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Date and message id are fixed, so two messages built from the same mail can be compared once
    // their boundaries are evened out.
    static OutgoingMail Mail()
    {
        OutgoingMail mail;
        mail.from = "Ann Lee <ann@example.org>";
        mail.to = "bob@example.org";
        mail.subject = "Our summer party";
        mail.mailer = "VantiroVision";
        mail.body = "party on friday\r\nbring food";
        mail.date = 1800000000;
        mail.messageId = "1@example.org";
        return mail;
    }

    // Removes the folder and the files written into it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(MessageReaderTest, SmallReadsGiveTheSameMessageWithTheFileIntact)
{
    OutgoingMail mail = Mail();
    std::string bytes;
    // 131 is odd, so every run of 256 bytes contains each byte value once, among them NUL, CR and
    // LF, which a text-mode step would damage. For example, i = 2 gives 262 % 256 = 6.
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 131 % 256);
    mail.attachmentPath = WriteFile("pic.gif", "GIF89a" + bytes);
    const std::string whole = BuildMessage(mail);
    ASSERT_FALSE(whole.empty());

    const auto reader = MessageReader::Open(mail);
    ASSERT_TRUE(reader);
    std::string pieces;
    // Seven bytes is far less than a line, so reads stop in the middle of headers and encoded
    // data, and the reader has to carry its position across calls.
    char buffer[7];
    while (const std::size_t n = reader->Read(buffer, sizeof buffer))
        pieces.append(buffer, n);
    // Read returns 0 to end the loop, so these two checks tell a complete message from one broken
    // off by an error.
    EXPECT_TRUE(reader->Finished());
    EXPECT_FALSE(reader->Failed());
    EXPECT_TRUE(WithFixedBoundaries(pieces) == WithFixedBoundaries(whole));

    // Every line ends with CR LF and none is too long for SMTP.
    for (std::size_t at = 0, next; (next = whole.find('\n', at)) != std::string::npos; at = next + 1) {
        EXPECT_TRUE(next > 0 && whole[next - 1] == '\r') << "bare LF at " << next;
        // The distance counts the CR but not the LF, so this is slightly stricter than SMTP's
        // limit of 998 characters before the CR LF.
        EXPECT_LE(next - at, 998u);
    }
    const auto parsed = ParseWithGMime(whole);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->attachments.size(), 1u);
    EXPECT_EQ(parsed->attachments[0].name, "pic.gif");
    EXPECT_EQ(parsed->attachments[0].type, "image/gif");  // from the desktop's MIME database
    EXPECT_EQ(parsed->attachments[0].bytes, "GIF89a" + bytes);
    EXPECT_EQ(parsed->plain, "party on friday\nbring food");
}

TEST_F(MessageReaderTest, AnAttachmentThatCannotBeOpenedGivesNoMessage)
{
    OutgoingMail mail = Mail();
    mail.attachmentPath = dir.path().toStdString() + "/missing.bin";
    EXPECT_FALSE(MessageReader::Open(mail));
    // On Linux a folder can be opened for reading, so a successful open alone does not prove that
    // there is a file to attach.
    mail.attachmentPath = dir.path().toStdString();  // a folder
    EXPECT_FALSE(MessageReader::Open(mail));
    EXPECT_TRUE(BuildMessage(mail).empty());
}

TEST_F(MessageReaderTest, HtmlMailIsAnAlternativeOfPlainTextAndHtml)
{
    OutgoingMail mail = Mail();
    mail.html = true;
    mail.body = "<!-- -->\r\n<p>caf\xC3\xA9 on friday<p><i>Ann</i>\r\n</p>";
    // The plain text is supplied by the caller here and not derived from the HTML body.
    mail.plainText = "caf\xC3\xA9 on friday\n\nAnn";
    mail.to = "Zo\xC3\xAB <zoe@example.org>";
    const std::string message = BuildMessage(mail);
    // The raw HTML keeps its comment and closing tag readable: this suite's receiving side
    // recognises HTML mail by them.
    EXPECT_NE(message.find("<!-- -->\r\n"), std::string::npos);
    EXPECT_NE(message.find("\r\n</p>"), std::string::npos);
    // Two independent parsers read the same bytes, so a mistake shared by GMime's writing and
    // reading sides would still show up.
    for (const auto& parse : {ParseWithGMime, ParseWithPython}) {
        const auto parsed = parse(message);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->type, "multipart/alternative");
        EXPECT_EQ(parsed->subject, "Our summer party");
        EXPECT_EQ(parsed->fromName, "Ann Lee");
        EXPECT_EQ(parsed->to, std::vector<std::string>{"zoe@example.org"});
        EXPECT_EQ(parsed->plain, "caf\xC3\xA9 on friday\n\nAnn");
        EXPECT_EQ(parsed->html, "<!-- -->\n<p>caf\xC3\xA9 on friday<p><i>Ann</i>\n</p>");
        EXPECT_TRUE(parsed->defects.empty());
    }
}

}  // namespace
}  // namespace tess
