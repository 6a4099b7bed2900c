/*
 * Splits a reported listing into directory names and file names, and checks the small decisions
 * made about links and server addresses. SplitListing is compared row by row with exact lists,
 * then fed randomly damaged text where only one rule must hold: the parent entry stays first. The
 * linked-path cases first decide whether a path names a file and ask for a transfer type only if
 * it does. The last test takes the text of a server box apart into scheme, user, password, host
 * with port, and path.
 */
#include "ftp/ftp_listing.h"

#include <gtest/gtest.h>

#include <random>

namespace tess {
namespace {

using Names = std::vector<std::string>;

struct SplitCase {
    const char* what;
    std::string listing;
    // Starts with ".." in each case, even for empty text, so there is a way up whatever the server
    // sent.
    Names dirs;
    Names files;
};

class SplitListingTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitListingTest, GivesTheTwoLists)
{
    const SplitCase& c = GetParam();
    ListingSplit split = SplitListing(c.listing);
    EXPECT_EQ(split.dirs, c.dirs) << c.what;
    EXPECT_EQ(split.files, c.files) << c.what;
}

// The first line is skipped unread as the header, which is why many cases begin with a bare "h".
// Only CR LF ends a line, and an unfinished last line is dropped. For a line of neither form the
// first letter decides the list and the text after the last blank is the name: "drawer of things"
// starts with d, so it becomes the directory "things".
INSTANTIATE_TEST_SUITE_P(
    Listings, SplitListingTest,
    ::testing::Values(
        SplitCase{"header, directory and file",
                  "total 2\r\n"
                  "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
                  "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n",
                  {"..", "subdir"},
                  {"readme.txt"}},
        SplitCase{"without group column",
                  "header\r\n"
                  "drwxr-xr-x  3 ftp        512 Jan  1  2020 pub\r\n"
                  "-rw-r--r--  1 ftp      10240 Jan  1  2020 ls-lR.gz\r\n",
                  {"..", "pub"},
                  {"ls-lR.gz"}},
        SplitCase{"a name with blanks lists whole",
                  "h\r\n-rw-r--r--   1 owner    group          10 Mar  3 09:00 my old notes.txt\r\n"
                  "drwxr-xr-x   2 owner    group        4096 Mar  3 09:00  My Folder \r\n",
                  {"..", " My Folder "},
                  {"my old notes.txt"}},
        SplitCase{"a symbolic link lists its own name",
                  "h\r\nlrwxrwxrwx   1 root     root            7 Dec 13 18:26 notes -> archive/notes.txt\r\n",
                  {".."},
                  {"notes"}},
        SplitCase{"a DOS line by its fields",
                  "h\r\n12-13-26  06:25PM       <DIR>          My Folder\r\n"
                  "01-02-26  09:05AM                 1234 old report.doc\r\n",
                  {"..", "My Folder"},
                  {"old report.doc"}},
        SplitCase{"a line of neither form keeps the last-blank rule",
                  "h\r\nsome listing line.txt\r\ndrawer of things\r\n",
                  {"..", "things"},
                  {"line.txt"}},
        SplitCase{"upper-case D is a directory too", "h\r\nDIR  Stuff\r\n", {"..", "Stuff"}, {}},
        SplitCase{"a line without a space is the name", "h\r\nplain\r\n", {".."}, {"plain"}},
        SplitCase{"header line only", "total 0\r\n", {".."}, {}},
        SplitCase{"no CR LF at all",
                  "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir",
                  {".."},
                  {}},
        SplitCase{"bare LF does not end a line", "total 1\ndrwx 1 a b 0 Jan 1 00:00 x\n", {".."}, {}},
        SplitCase{"last line without CR LF is left out",
                  "h\r\n-rw 1 a b 1 Jan 1 00:00 kept\r\n-rw 1 a b 1 Jan 1 00:00 dropped",
                  {".."},
                  {"kept"}},
        SplitCase{"an empty line adds an empty file name", "h\r\n\r\n", {".."}, {""}},
        SplitCase{"empty text", "", {".."}, {}}));

TEST(SplitListingSweep, RandomBlanksNeverBreakIt)
{
    const std::string base =
        "total 3\r\ndrwxr-xr-x 2 root root 4096 Dec 13 18:26 subdir\r\n-rw-r--r-- 1 root root 22 Dec 13 readme.txt\r\n";
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text = base;
        // Gives 0 to 11 inserts, so the undamaged text can turn up too.
        int inserts = static_cast<int>(rng() % 12);
        for (int i = 0; i < inserts; ++i) {
            // Single CR and LF can break up a line end, a whole CR LF makes an extra line, and a
            // "d" at the start of a line can turn a file into a directory.
            const char* pieces[] = {" ", "\r", "\n", "\r\n", "\t", "d"};
            text.insert(rng() % (text.size() + 1), pieces[rng() % 6]);
        }
        ListingSplit split = SplitListing(text);
        // Must stop the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(split.dirs.empty());
        EXPECT_EQ(split.dirs.front(), "..");
    }
}

struct LinkCase {
    const char* path;
    bool namesFile;
    // Compared only when namesFile is true; the 0 in the other rows is a filler.
    int type;
};

class LinkedFileTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedFileTest, DecidesFetchAndType)
{
    const LinkCase& c = GetParam();
    EXPECT_EQ(NamesFile(c.path), c.namesFile) << c.path;
    if (c.namesFile) {
        EXPECT_EQ(LinkedTransferType(c.path), c.type) << c.path;
    }
}

// The last ending decides, in any case of letters: "notes.txt.gz" gives 2 for its .gz although
// .txt stands before it, and "docs/page.Html" gives 1. A last part without a dot, as in "pub/dir",
// counts as no file.
INSTANTIATE_TEST_SUITE_P(Paths, LinkedFileTest,
                         ::testing::Values(LinkCase{"pub/readme.txt", true, 1},
                                           LinkCase{"pub/README.TXT", true, 1},
                                           LinkCase{"index.htm", true, 1},
                                           LinkCase{"docs/page.Html", true, 1},
                                           LinkCase{"notes.txt.gz", true, 2},
                                           LinkCase{"pub/tool.zip", true, 2},
                                           LinkCase{"image.png", true, 2},
                                           LinkCase{"pub/dir", false, 0},
                                           LinkCase{"", false, 0}));

// The server box and addresses handed to the window: scheme, user and password each to their box,
// and only host and port left for the server box.
TEST(ServerEntryTest, SplitsWhatTheServerBoxHolds)
{
    struct Case {
        const char* text;
        // In these rows the first flag is true for sftp, the second where a scheme is written, and
        // the third where a user part stands before the host.
        ServerEntry entry;
    };
    // In "a%40b:p%3Aw@x@host" the last "@" ends the user part and the first ":" divides it. With
    // the percent codes decoded, that gives user "a@b" and password "p:w@x". The port stays with
    // the host, the slash before the path is dropped, and blanks around the text go. Empty text
    // must equal a default ServerEntry.
    const Case cases[] = {
        {"files.example.org", {false, false, "", "", false, "files.example.org", ""}},
        {" files.example.org:2121 ", {false, false, "", "", false, "files.example.org:2121", ""}},
        {"ftp://ann:pw@host:2121/dir", {false, true, "ann", "pw", true, "host:2121", "dir"}},
        {"SFTP://ann@host/pub/a.txt", {true, true, "ann", "", true, "host", "pub/a.txt"}},
        {"sftp://host:2222", {true, true, "", "", false, "host:2222", ""}},
        {"ftp://a%40b:p%3Aw@x@host/", {false, true, "a@b", "p:w@x", true, "host", ""}},
        {"sftp://[::1]:2222/", {true, true, "", "", false, "[::1]:2222", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseServerEntry(c.text), c.entry);
    }
}

}  // namespace
}  // namespace tess
