// The IMAP response reader against responses as real servers send them, and against broken ones.
#include "components/imap_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// Feeds byte strings to the IMAP response reader and checks what it and the interpreters built on
// it make of them. TakeOne reads from offset 0 and requires the offset to reach the end of the
// input for a complete response and to stay at 0 otherwise, so an unfinished or malformed response
// must consume nothing. The response it returns is then handed to ImapCapabilities,
// ImapUidValidity, ImapSearchNumbers or ParseImapFetch, which work on the parsed form and not on
// the bytes.
ImapResponse TakeOne(const std::string& bytes, ImapTake expected = ImapTake::Complete)
{
    std::size_t pos = 0;
    ImapResponse response;
    EXPECT_EQ(TakeImapResponse(bytes, pos, response, 1 << 20), expected) << bytes;
    if (expected == ImapTake::Complete)
        EXPECT_EQ(pos, bytes.size()) << bytes;
    else
        EXPECT_EQ(pos, 0u) << bytes;
    return response;
}

TEST(ImapResponseTest, ResponsesOfASession)
{
    const ImapResponse greeting = TakeOne("* OK [CAPABILITY IMAP4rev1 SASL-IR UIDPLUS] Dovecot ready.\r\n");
    EXPECT_EQ(greeting.kind, ImapResponse::Kind::Untagged);
    EXPECT_EQ(greeting.keyword, "OK");
    // Names come back in upper case: "IMAP4rev1" on the wire is expected as "IMAP4REV1".
    EXPECT_EQ(ImapCapabilities(greeting), (std::vector<std::string>{"IMAP4REV1", "SASL-IR", "UIDPLUS"}));

    const ImapResponse exists = TakeOne("* 172 EXISTS\r\n");
    EXPECT_EQ(exists.number, 172);
    EXPECT_EQ(exists.keyword, "EXISTS");

    // The value is above 2147483647, so a signed 32-bit integer could not hold it.
    EXPECT_EQ(ImapUidValidity(TakeOne("* OK [UIDVALIDITY 3857529045] UIDs valid\r\n")), 3857529045LL);
    EXPECT_EQ(ImapUidValidity(TakeOne("* OK [UIDNEXT 4392] Predicted next UID\r\n")), -1);

    const ImapResponse tagged = TakeOne("t2 NO Mailbox doesn't exist: INBOX\r\n");
    EXPECT_EQ(tagged.kind, ImapResponse::Kind::Tagged);
    EXPECT_EQ(tagged.tag, "t2");
    EXPECT_EQ(tagged.keyword, "NO");

    std::vector<long long> numbers;
    EXPECT_TRUE(ImapSearchNumbers(TakeOne("* SEARCH 2 84 882\r\n"), numbers));
    EXPECT_EQ(numbers, (std::vector<long long>{2, 84, 882}));
    numbers.clear();
    EXPECT_FALSE(ImapSearchNumbers(TakeOne("* SEARCH 2 x4\r\n"), numbers));

    EXPECT_EQ(TakeOne("+ go ahead\r\n").kind, ImapResponse::Kind::Continuation);
}

TEST(ImapResponseTest, FetchesWithLiteralsAreByteExact)
{
    const std::string body = "Subject: dots\r\n\r\n.\r\n..\r\nline with ) and {5}\r\n" + std::string(1, '\0') + "end";
    // The announced length is the byte count of the body, so the ")", the "{5}" and the NUL inside
    // it must be taken as content, not as syntax.
    const std::string wire = "* 3 FETCH (UID 17 BODY[] {" + std::to_string(body.size()) + "}\r\n" + body + ")\r\n";
    const ImapResponse response = TakeOne(wire);
    ImapFetch fetch;
    ASSERT_TRUE(ParseImapFetch(response, fetch));
    EXPECT_EQ(fetch.uid, 17);
    EXPECT_TRUE(fetch.hasBody);
    EXPECT_EQ(fetch.body, body);

    ASSERT_TRUE(ParseImapFetch(TakeOne("* 1 FETCH (UID 7 RFC822.SIZE 2201 FLAGS (\\Seen \\Deleted))\r\n"), fetch));
    EXPECT_EQ(fetch.uid, 7);
    EXPECT_EQ(fetch.size, 2201);
    EXPECT_EQ(fetch.flags, (std::vector<std::string>{"\\Seen", "\\Deleted"}));
    // The same fetch object held a body after the parse above, so this also shows that a new parse
    // clears it.
    EXPECT_FALSE(fetch.hasBody);

    // A quoted body, NIL, and attributes this reader does not know are passed over.
    ASSERT_TRUE(ParseImapFetch(TakeOne("* 2 FETCH (MODSEQ (12) BODY[] \"a \\\"b\\\"\" UID 8)\r\n"), fetch));
    EXPECT_EQ(fetch.body, "a \"b\"");
    EXPECT_EQ(fetch.uid, 8);
    ASSERT_TRUE(ParseImapFetch(TakeOne("* 2 FETCH (UID 8 BODY[] NIL)\r\n"), fetch));
    EXPECT_FALSE(fetch.hasBody);
}

TEST(ImapResponseTest, PartsAndBadInput)
{
    // Taken only whole: a cut line or literal waits for more.
    TakeOne("* 3 FETCH (UID 17 BODY[] {10}\r\n12345", ImapTake::NeedMore);
    TakeOne("* 3 EXI", ImapTake::NeedMore);
    // A literal larger than allowed, a NUL in a line, an over-long line: malformed.
    TakeOne("* 3 FETCH (UID 17 BODY[] {99999999999}\r\n", ImapTake::Malformed);
    // The length is given because a string built from the literal alone would end at the NUL.
    TakeOne(std::string("* 3 EX\0ISTS\r\n", 13), ImapTake::Malformed);
    std::size_t pos = 0;
    ImapResponse response;
    // A hundred bytes without a line end would otherwise wait for more; the limit of 50 makes them
    // malformed.
    EXPECT_EQ(TakeImapResponse(std::string(100, 'a'), pos, response, 10, 50), ImapTake::Malformed);
    TakeOne("\r\n", ImapTake::Malformed);

    // Lists that do not hold together are no FETCH.
    ImapFetch fetch;
    for (const char* wire : {"* 3 FETCH (UID x)\r\n", "* 3 FETCH (UID 5\r\n", "* 3 FETCH UID 5\r\n",
                             "* 3 FETCH (BODY[] {3}\r\n)\r\n", "* FETCH (UID 5)\r\n", "* 3 FETCH (FLAGS (\\Seen)\r\n"}) {
        std::size_t at = 0;
        ImapResponse parsed;
        // Some of these may not get past the reader: in the fourth, the literal of 3 bytes
        // swallows ")\r\n" and leaves the line without an end.
        if (TakeImapResponse(wire, at, parsed, 1 << 20) == ImapTake::Complete)
            EXPECT_FALSE(ParseImapFetch(parsed, fetch)) << wire;
    }
}

}  // namespace
}  // namespace tess
