// What the Write Mail window gives the SMTP control: subject, recipients, body, commercial block.
#include "compose/outgoing.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(Outgoing, SubjectIsAsTypedForBothKinds)
{
    EXPECT_EQ(OutgoingSubject("news", false), "news");
    EXPECT_EQ(OutgoingSubject("news", true), "news");
    EXPECT_EQ(OutgoingSubject(" a <b> ", false), " a <b> ");
}

TEST(Outgoing, RecipientsAddTheCcListAfterACommaAndBlank)
{
    EXPECT_EQ(OutgoingRecipients("ann@example.org", "bob@example.org, cy@example.org"),
              "ann@example.org, bob@example.org, cy@example.org");
    EXPECT_EQ(OutgoingRecipients("ann@example.org", ""), "ann@example.org");
    // A CC list of a blank line and an address keeps its empty entry: the list is used as loaded.
    EXPECT_EQ(OutgoingRecipients("ann@example.org", ", bob@example.org"), "ann@example.org, , bob@example.org");
}

TEST(Outgoing, BodyTakesItsHtmlOrTextForm)
{
    struct Case {
        const char* body;
        const char* signature;
        bool textOnly;
        const char* expected;
    };
    const Case cases[] = {
        {"hi", "sig", false, "<!-- -->\r\n<p>hi<p>sig\r\n</p>"},
        {"hi", "sig", true, "hi\r\nsig"},
        {"", "", false, "<!-- -->\r\n<p><p>\r\n</p>"},
        {"", "", true, "\r\n"},
        {"a\r\nb", "-- \r\nAnn", true, "a\r\nb\r\n-- \r\nAnn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutgoingBody(c.body, c.signature, c.textOnly), c.expected) << c.body << " textOnly=" << c.textOnly;
}

TEST(Outgoing, CommercialBlockKeepsEachKeywordAtALineStart)
{
    const std::string block = CommercialBlock("Acme", "http://acme.example/logo.gif", "Best anvils");
    EXPECT_EQ(block, "<!--\r\n#BUSINESS# = Acme\r\n#ICON# = http://acme.example/logo.gif\r\n"
                     "#MESSAGE# = Best anvils\r\n-->");
    // Answers are used as typed, blanks and all; empty logo and catch line are allowed.
    EXPECT_EQ(CommercialBlock(" Acme ", "", ""), "<!--\r\n#BUSINESS# =  Acme \r\n#ICON# = \r\n#MESSAGE# = \r\n-->");
    // Appended to a body without a final line break, "<!--" continues its last line.
    EXPECT_EQ("Hello" + CommercialBlock("A", "L", "C"), "Hello<!--\r\n#BUSINESS# = A\r\n#ICON# = L\r\n#MESSAGE# = C\r\n-->");
}

}  // namespace
}  // namespace tess
