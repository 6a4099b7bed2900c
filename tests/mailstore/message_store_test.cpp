/*
 * Checks how a message becomes a file and an index entry, then how its text is quoted and scanned
 * for a commercial block. The first tests call the separate steps on strings: the kind, the stored
 * bytes, the file name and the index key. The MailFolder tests run StoreMessage against a
 * temporary mail folder and a real settings file, then read both back. The quoting and commercial
 * tests need no files. Expected strings are written out in full, and leading spaces, line ends and
 * letter case all count.
 */
#include "mailstore/commercial.h"
#include "mailstore/message_store.h"
#include "mailstore/quoting.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tess {
namespace {

namespace fs = std::filesystem;

// The exact head put before an Html message. It ends by opening an HTML comment, so a browser
// hides the mail headers that follow until the text itself closes that comment.
const char* const kWrapper =
    "<html><head><Title>Tessarine</title></head><body bgcolor =#ffffff vlink =#006633><!--";

// Each test gets its own mail folder and settings file, so names and keys taken in one test cannot
// change the suffixes in another.
class MailFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so the pattern must be a writable array
        // and not a string constant.
        char pattern[] = "/tmp/tess-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        mail_ = root_ + "/mail";
        fs::create_directory(mail_);
        settings_ = std::make_unique<SqliteSettingsStore>(root_ + "/settings.sqlite3");
    }
    void TearDown() override
    {
        // The store goes first, while the folder that holds its database still exists.
        settings_.reset();
        // UnwritableFolderStoresNothing leaves the mail folder without write permission or removes
        // it. The rights are given back before the deletion, and the error for a folder that is
        // gone is ignored.
        std::error_code ignored;
        fs::permissions(mail_, fs::perms::owner_all, ignored);
        fs::remove_all(root_);
    }

    // The marker text keeps a missing file apart from an empty one in a comparison.
    std::string FileText(const std::string& name) { return ReadFileBytes(mail_ + "/" + name).value_or("<missing>"); }

    std::string root_;
    std::string mail_;
    std::unique_ptr<SqliteSettingsStore> settings_;
};

// The hour is fixed because file names leave it out: At(5, 7, 3) gives +573.txt, with no 14 in it.
LocalTime At(int day, int minute, int second)
{
    LocalTime t;
    t.day = day;
    t.minute = minute;
    t.second = second;
    t.hour = 14;
    return t;
}

TEST(StoredMessage, KindAndExactBytes)
{
    struct Case {
        const char* name;
        std::string text;
        MessageKind kind;
        std::string stored;
    };
    const std::string plain = "From: Ann Lee\r\nSubject: Lunch\r\n\r\nAt noon?\r\n";
    const std::string quoted = "From: a\r\nSubject: x\r\n\r\nhe wrote <b>hi</b>\r\n";
    const std::string tagSubject = "From: a\r\nSubject: <h3>Lunch</h3>\r\n\r\nbody\r\n";
    // A tag in the subject or the body makes the whole message Html, while a lone less-than sign
    // leaves it Plain. Plain text gets one CR LF at its end, so an empty message is stored as two
    // bytes. Html text goes unchanged between the wrapper and the closing tags.
    const std::vector<Case> cases = {
        {"plain", plain, MessageKind::Plain, plain + "\r\n"},
        {"a quoted fragment in the body", quoted, MessageKind::Html, kWrapper + quoted + "</body></html>\r\n"},
        {"tags around the subject", tagSubject, MessageKind::Html,
         kWrapper + tagSubject + "</body></html>\r\n"},
        {"only a lone <", "a < b\r\n", MessageKind::Plain, "a < b\r\n\r\n"},
        {"empty", "", MessageKind::Plain, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf(c.text), c.kind);
        EXPECT_EQ(StoredContent(c.text, c.kind), c.stored);
    }
}

// Without padding, different times can share a name: day 1, minute 11, second 0 and day 11, minute
// 1, second 0 both give +1110. This is one reason why StoreMessage needs suffixes.
TEST(StoredMessage, NameFromDayMinuteSecondWithoutPadding)
{
    EXPECT_EQ(StoredFileName(At(5, 7, 3), MessageKind::Plain), "+573.txt");
    EXPECT_EQ(StoredFileName(At(31, 59, 0), MessageKind::Html), "+31590.htm");
    EXPECT_EQ(StoredFileName(At(1, 0, 0), MessageKind::Plain), "+100.txt");
}

TEST(IndexKeyTest, ByPositions)
{
    struct Case {
        const char* name;
        std::string file;
        std::string key;
    };
    // A key is the sender, four dots and the subject, each taken from right after the colon. The
    // space there counts towards the limits, so 20 leaves 19 digits of the sender and 30 leaves 29
    // of the subject. Keywords match in either case, but only at the start of a line. A CR ends a
    // line and a bare LF does not: in the LF-only case the sender runs on over the second line and
    // no subject is found.
    const std::vector<Case> cases = {
        {"the example", "From: Ann Lee\r\nSubject: Lunch\r\n\r\nhi\r\n", " Ann Lee.... Lunch"},
        {"nothing found", "hello\r\nworld\r\n", "...."},
        {"sender cut to 20, subject to 30",
         "FROM: 12345678901234567890XYZ\r\nsubject: 123456789012345678901234567890XYZ\r\n",
         " 1234567890123456789.... 12345678901234567890123456789"},
        {"later lines win, body lines count",
         "From: Real\r\nSubject: First\r\n\r\nfrom: Quoted\r\nSUBJECT: Second\r\n", " Quoted.... Second"},
        {"header hidden behind the wrapper on the first line",
         std::string(kWrapper) + "From: Hidden\r\nSubject: Seen\r\n\r\nbody</body></html>\r\n", ".... Seen"},
        {"a line exactly the keyword", "From:\r\nSubject:\r\n", "...."},
        {"LF-only lines are one line", "From: a\nSubject: b\n", " a\nSubject: b\n...."},
        {"CR-only lines split", "From: a\rSubject: b\r", " a.... b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndexKey(c.file), c.key);
    }
}

TEST_F(MailFolder, StoreWritesFileAndIndexEntry)
{
    const std::string text = "From: Ann Lee\r\nSubject: Lunch\r\n\r\nAt noon?\r\n";
    const std::string name = StoreMessage(*settings_, mail_, text, At(5, 7, 3));
    EXPECT_EQ(name, "+573.txt");
    EXPECT_EQ(FileText(name), text + "\r\n");
    const auto entries = settings_->ReadSection("Mail");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, " Ann Lee.... Lunch");
    EXPECT_EQ(entries[0].second, "+573.txt");
}

// Equal times make the file names clash and equal headers make the keys clash. File suffixes count
// from -1 and key suffixes from (2), so the second message is +573-1.txt under a key ending in
// (2).
TEST_F(MailFolder, TakenNameAndTakenKeyBothGetSuffixes)
{
    const std::string older = "From: Ann Lee\r\nSubject: Lunch\r\n\r\nfirst\r\n";
    const std::string newer = "From: Ann Lee\r\nSubject: Lunch\r\n\r\nsecond\r\n";
    const std::string a = StoreMessage(*settings_, mail_, older, At(5, 7, 3));
    const std::string b = StoreMessage(*settings_, mail_, newer, At(5, 7, 3));
    const std::string c = StoreMessage(*settings_, mail_, newer + "x", At(5, 7, 3));
    EXPECT_EQ(a, "+573.txt");
    EXPECT_EQ(b, "+573-1.txt");
    EXPECT_EQ(c, "+573-2.txt");
    // The first file must still hold its own text after two more messages asked for its name.
    EXPECT_EQ(FileText(a), older + "\r\n");
    EXPECT_EQ(FileText(b), newer + "\r\n");
    // Every message stays in the list: a key another file holds gets a suffix.
    const auto entries = settings_->ReadSection("Mail");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::make_pair(std::string(" Ann Lee.... Lunch"), a));
    EXPECT_EQ(entries[1], std::make_pair(std::string(" Ann Lee.... Lunch (2)"), b));
    EXPECT_EQ(entries[2], std::make_pair(std::string(" Ann Lee.... Lunch (3)"), c));
    // Indexing a file again keeps its own entry.
    ASSERT_TRUE(IndexMessage(*settings_, mail_, b));
    EXPECT_EQ(settings_->ReadSection("Mail").size(), 3u);
}

TEST_F(MailFolder, IndexKeepsStoreOrder)
{
    // The subjects are not in alphabetical order, so entries returned sorted by key would fail
    // here.
    const std::vector<std::string> subjects = {"Zebra", "Apple", "Mango"};
    int second = 0;
    for (const std::string& s : subjects)
        StoreMessage(*settings_, mail_, "From: x\r\nSubject: " + s + "\r\n\r\n.\r\n", At(2, 3, second++));
    const auto entries = settings_->ReadSection("Mail");
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(entries[i].first, " x.... " + subjects[i]);
        // Day 2, minute 3 and seconds 0 to 2 give +230.txt, +231.txt and +232.txt.
        EXPECT_EQ(entries[i].second, "+23" + std::to_string(i) + ".txt");
    }
}

TEST_F(MailFolder, UnwritableFolderStoresNothing)
{
    if (geteuid() == 0)
        fs::remove_all(mail_);  // root writes anywhere: a missing folder fails for everyone
    else
        fs::permissions(mail_, fs::perms::owner_read | fs::perms::owner_exec);
    // A failed write is reported as an empty name and must leave no entry, or the list would show
    // a message that has no file.
    EXPECT_EQ(StoreMessage(*settings_, mail_, "From: a\r\n\r\nb\r\n", At(1, 1, 1)), "");
    EXPECT_TRUE(settings_->ReadSection("Mail").empty());
}

TEST_F(MailFolder, BadInputStoredByteForByte)
{
    // The length is given because a string built from the bare literal would stop at the first
    // NUL.
    std::string nul = std::string("From: a\0b\r\n\r\nx\0y\r\n", 18);
    std::string longLine = "Subject: " + std::string(1 << 20, 'L') + "\r\n";
    std::string eightBit = "From: \xe9\xff\x80\r\nSubject: \xfe\r\n\r\n\xc3\xa9\r\n";
    const std::vector<std::string> texts = {nul, longLine, "no headers at all", "a\rb\rc\r", "a\nb\nc\n",
                                            eightBit};
    int second = 0;
    for (const std::string& text : texts) {
        const std::string name = StoreMessage(*settings_, mail_, text, At(9, 9, second++));
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(FileText(name), StoredContent(text, KindOf(text)));
    }
    // The names follow the order of texts: second 0 is the text with NULs, second 5 the eight-bit
    // one. Both keys keep the raw bytes undecoded.
    EXPECT_EQ(IndexKey(FileText("+990.txt")), std::string(" a\0b", 4) + "....");
    EXPECT_EQ(IndexKey(FileText("+995.txt")), " \xe9\xff\x80.... \xfe");
}

TEST(IndexKeyTest, RandomBytesNeverCrash)
{
    // The fixed seed gives the same 2000 texts in each run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string pieces[] = {"From:", "SUBJECT:", "\r", "\n", "\r\n", "</", "\0", "x", "\xff", " "};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % std::size(pieces)];
        const std::string key = IndexKey(StoredContent(text, KindOf(text)));
        // The longest possible key is 20 for the sender, 4 dots and 30 for the subject.
        EXPECT_LE(key.size(), 54u);
    }
}

// ---- Quoting

const std::string kFixture =
    "Return-Path: <ann@example.org>\r\n"
    "Reply-To: lists@example.org\r\n"
    "From: Ann Lee <ann@example.org>\r\n"
    "Subject: Lunch\r\n"
    "from: ignored@example.org\r\n"
    "\r\n"
    "At noon?\r\n";

// Whichever of Reply-To and From comes last gives the address. Keywords are matched with their
// case, so the lowercase from line is passed over. Each line, the headers and the blank one
// included, becomes a list item with its angle brackets escaped.
TEST(Quoting, ReplyTakesTheLaterOfReplyToAndFrom)
{
    const QuotedMessage reply = QuoteReply(kFixture);
    EXPECT_EQ(reply.to, "Ann Lee <ann@example.org>");
    EXPECT_EQ(reply.subject, "Re:Lunch");
    EXPECT_EQ(reply.body,
              "<ul><LI>Return-Path: &lt;ann@example.org&gt;\r\n"
              "<LI>Reply-To: lists@example.org\r\n"
              "<LI>From: Ann Lee &lt;ann@example.org&gt;\r\n"
              "<LI>Subject: Lunch\r\n"
              "<LI>from: ignored@example.org\r\n"
              "<LI>\r\n"
              "<LI>At noon?\r\n"
              "</ul>");

    const QuotedMessage replyTo = QuoteReply("From: Ann <a@x>\r\nReply-To: b@y\r\n");
    EXPECT_EQ(replyTo.to, "b@y");
    EXPECT_FALSE(replyTo.subject.has_value());
}

// The limit of 50 is counted after the space, unlike in the index key, so 50 of the 60 letters
// remain and Re: comes on top. Keywords in capitals, which IndexKey accepts, find nothing here.
TEST(Quoting, ReplyCutsAtPositions)
{
    const std::string longFrom = "From: " + std::string(60, 'f');
    const std::string longSubject = "Subject: " + std::string(60, 's');
    const QuotedMessage reply = QuoteReply(longFrom + "\r\n" + longSubject + "\r\n");
    EXPECT_EQ(reply.to, std::string(50, 'f'));
    EXPECT_EQ(reply.subject, "Re:" + std::string(50, 's'));
    EXPECT_FALSE(QuoteReply("FROM: a\r\nSUBJECT: b\r\n").to.has_value());
}

// The second argument is the text already in the new message. It is kept in front, and a separate
// list is added behind it.
TEST(Quoting, ForwardTwiceGivesTwoLists)
{
    const QuotedMessage first = QuoteForward("Subject: Lunch\r\nhi\r\n", "");
    EXPECT_EQ(first.subject, "Lunch");
    EXPECT_FALSE(first.to.has_value());
    EXPECT_EQ(first.body, "<ul><li>Subject: Lunch\r\n<li>hi\r\n</ul>");
    const QuotedMessage second = QuoteForward("Subject: Tea\r\n", first.body);
    EXPECT_EQ(second.subject, "Tea");
    EXPECT_EQ(second.body, first.body + "<ul><li>Subject: Tea\r\n</ul>");
}

TEST(Quoting, LinesAreQuotedAsText)
{
    const std::string text = "From: a\r\nSubject: <h3>Hi</h3>\r\n\r\n-->\r\n<p>x</p>\r\n";
    // MessageTextOf takes off the wrapper first, so no list item comes from it. Tags in the
    // message come out as text in the body, while the subject stays unescaped.
    const QuotedMessage reply = QuoteReply(MessageTextOf(StoredContent(text, MessageKind::Html)));
    EXPECT_EQ(reply.to, "a");
    EXPECT_EQ(reply.subject, "Re:<h3>Hi</h3>");
    EXPECT_EQ(reply.body, "<ul><LI>From: a\r\n<LI>Subject: &lt;h3&gt;Hi&lt;/h3&gt;\r\n<LI>\r\n<LI>--&gt;\r\n"
                          "<LI>&lt;p&gt;x&lt;/p&gt;\r\n</ul>");
}

// ---- Commercial block

TEST(Commercial, LineTestByPositions)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool commercial;
        std::string business;
        std::string message;
        bool logoLoaded;
        bool logoShown;
    };
    const std::string longName(60, 'B');
    // All lines of a case go into one block in turn, so a later line can replace a name or hide a
    // logo. An address all in capitals does not count as a logo: alone it leaves the block not
    // commercial, but after a real address it turns logoShown off while logoLoaded stays true. The
    // business name keeps the space after the equals sign and holds 50 characters with it; the
    // message drops that space and holds 50 without it.
    const std::vector<Case> cases = {
        {"writer's layout",
         {"#BUSINESS# = Acme Tools", "#ICON# = http://acme.example/logo.gif", "#MESSAGE# = Sale today"},
         true, " Acme Tools", "Sale today", true, true},
        {"empty logo address", {"#BUSINESS# = Acme", "#ICON# = "}, true, " Acme", "", false, false},
        {"capitals-only logo alone", {"#ICON# = HTTP://ACME/LOGO.GIF"}, false, "", "", false, false},
        {"capitals logo after a real one hides it", {"#ICON# = http://a/l.gif", "#ICON# = X"}, true, "", "",
         true, false},
        {"long business name cut to 49", {"#BUSINESS# = " + longName}, true, " " + std::string(49, 'B'), "",
         false, false},
        {"long catch line cut to 50", {"#MESSAGE# = " + longName}, true, "", std::string(50, 'B'), false,
         false},
        {"keyword not at the start", {" #BUSINESS# = x", "<!-- #MESSAGE# = y"}, false, "", "", false, false},
        {"keyword case counts", {"#business# = x"}, false, "", "", false, false},
        {"last business line wins", {"#BUSINESS# = One", "#BUSINESS# = Two"}, true, " Two", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommercialBlock block;
        for (const std::string& line : c.lines)
            TestCommercialLine(line, block);
        EXPECT_EQ(block.commercial, c.commercial);
        EXPECT_EQ(block.business, c.business);
        EXPECT_EQ(block.message, c.message);
        EXPECT_EQ(block.logoLoaded, c.logoLoaded);
        EXPECT_EQ(block.logoShown, c.logoShown);
    }
    // The table has no column for the address, which keeps its leading space just as the business
    // name does.
    CommercialBlock block;
    TestCommercialLine("#ICON# = http://acme.example/logo.gif", block);
    EXPECT_EQ(block.logo, " http://acme.example/logo.gif");
}

}  // namespace
}  // namespace tess
