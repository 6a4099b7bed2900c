// Which messages a sorting rule matches, the automatic reply built from a message, and the
// address a List rule takes.
#include "retrieval/sort_rules.h"

#include "platform/textfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

const std::string kMessage =
    "Return-Path: <ann@example.org>\r\n"
    "From: Ann Lee <ann@example.org>\r\n"
    "Subject: Invoice 2024 for Lunch\r\n"
    "\r\n"
    "Please pay by Friday. Questions: bob@example.org\r\n";

TEST(SortRules, MatchTable)
{
    struct Case {
        const char* search;
        bool matches;
    };
    const Case cases[] = {
        {"Invoice", true},
        {"invoice", false},  // case counted
        {"INVOICE", false},
        {"Invoice ####", true},  // "#" is any digit
        {"Invoice #", true},
        {"#", true},
        {"Invoice 2024 #", false},  // "#" is never a literal "#" or a letter
        {"bob@example.org", true},  // an address anywhere, the body included
        {"ann@example.org", true},
        {"Subject: Invoice", true},  // header lines count
        {"Lunch\r\n\r\nPlease", true},
        {" ", true},  // a never-saved rule's blank matches any message holding a blank
        {"Fri?ay", true},
        {"Fri*pay", false},  // "*" spans, but in order
        {"pay*Fri", true},
        {"[A-C]nn", true},
        {"[!A]nn Lee", false},
        {"Refund", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleMatches(kMessage, c.search), c.matches) << c.search;
    EXPECT_FALSE(RuleMatches("nospacesatall", " "));
}

TEST(SortRules, MimeMessagesMatchDecodedAsWell)
{
    const std::string message = "From: =?UTF-8?Q?Ren=C3=A9?= <rene@example.org>\r\n"
                                "Subject: =?ISO-8859-1?Q?R=E9union_mensuelle?=\r\nMIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=utf-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                "Ordre du jour: le budget de l'ann=C3=A9e et une tr=\r\nes longue ligne\r\n";
    struct Case {
        const char* search;
        bool matches;
    };
    const Case cases[] = {
        {"R\xC3\xA9union mensuelle", true},      // the encoded subject, decoded
        {"Ren\xC3\xA9", true},                   // the encoded sender
        {"ann\xC3\xA9" "e", true},                 // the quoted-printable body
        {"tres longue", true},                 // across a soft line break
        {"=?ISO-8859-1?Q?R=E9union", true},    // the raw text as before
        {"r\xC3\xA9union", false},               // case still counted
        {"Reunion", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleMatches(message, c.search), c.matches) << c.search;
}

TEST(SortRules, AutoReplyQuotesEveryLineAndTakesTheLastAddressAndSubject)
{
    const std::string text =
        "From: Ann Lee <ann@example.org>\r\n"
        "reply-to: desk@example.org\r\n"
        "Subject: first\r\n"
        "SUBJECT: Lunch on Friday\r\n"
        "\r\n"
        "See you.\r\n";
    const AutoReplyDraft draft = AutoReply(text, "I am away until Monday.");
    EXPECT_EQ(draft.to, "desk@example.org");  // characters 11 to 60 of the Reply-To line
    EXPECT_EQ(draft.subject, "Lunch on Friday");
    EXPECT_EQ(draft.body,
              "<UL><LI>From: Ann Lee <ann@example.org>\r\n<LI>reply-to: desk@example.org\r\n"
              "<LI>Subject: first\r\n<LI>SUBJECT: Lunch on Friday\r\n<LI>\r\n<LI>See you.\r\n"
              "</ul><P>I am away until Monday.");
}

TEST(SortRules, AutoReplyCutsAtFixedPlaces)
{
    const std::string longAddress(70, 'a');
    const AutoReplyDraft draft = AutoReply("From: " + longAddress + "\r\nSubject:x\r\n", "");
    EXPECT_EQ(draft.to, std::string(50, 'a'));
    EXPECT_EQ(draft.subject, "");  // characters 10 on: "Subject:x" has none
    EXPECT_EQ(AutoReply("Subject: only\r\n", "").to, "");
}

TEST(SortRules, ListAddressTakesTheLastExactCaseLine)
{
    struct Case {
        std::string text;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"From: ann@example.org\r\n\r\nhi\r\n", "ann@example.org"},
        {"From: ann@example.org\r\nReply-To: list@example.org\r\n", "list@example.org"},
        {"Reply-To: list@example.org\r\nFrom: ann@example.org\r\n", "ann@example.org"},  // the last found
        {"FROM: ann@example.org\r\nreply-to: x@example.org\r\n", std::nullopt},         // exact case only
        {"Subject: none\r\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListAddress(c.text), c.address) << c.text;
}

TEST(SortRules, ListFileGrowsByOneLine)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toUtf8().toStdString() + "/list.txt";
    ASSERT_TRUE(AppendToListFile(path, "ann@example.org"));  // created when missing
    ASSERT_TRUE(AppendToListFile(path, ""));
    ASSERT_TRUE(AppendToListFile(path, "bob@example.org"));
    EXPECT_EQ(ReadFileBytes(path), "ann@example.org\r\n\r\nbob@example.org\r\n");
    EXPECT_FALSE(AppendToListFile(dir.path().toUtf8().toStdString() + "/no/such/folder/list.txt", "x"));
}

}  // namespace
}  // namespace tess
