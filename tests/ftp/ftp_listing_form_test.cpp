/*
 * Parses directory listing lines from several kinds of server into ListEntry values and checks
 * what comes back out of them. Two tables of cases feed the LIST and MLSD parsers through a shared
 * check, which also writes a parsed entry out with FormatListLine and reads it back with
 * ParseListLine, so parser and formatter have to agree. A random sweep reuses the lines of both
 * tables with blanks thrown in. The functions that build a whole listing are then compared with
 * exact text, header and line ends included, and a last table covers how a remote path is resolved
 * against the current one.
 */
#include "components/ftp_listing_form.h"

#include <gtest/gtest.h>

#include <random>

namespace tess {

// GoogleTest finds this by argument-dependent lookup when a comparison of entries fails, so it
// sits in namespace tess and not in the unnamed namespace below, where that lookup would miss it.
void PrintTo(const ListEntry& e, std::ostream* os)
{
    *os << "{kind " << static_cast<int>(e.kind) << ", name \"" << e.name << "\", target \"" << e.target << "\", size "
        << e.size << ", when \"" << e.when << "\"}";
}

namespace {

using Kind = ListEntry::Kind;

// What a line must give: nothing (fits no form) or the entry's kind, name and link target.
struct LineCase {
    const char* what;
    std::string line;
    // When this is false, ExpectEntry compares none of the fields after it.
    bool parsed;
    Kind kind;
    std::string name;
    // Stays empty for entries that are not links.
    std::string target;
};

// Builds a case that must parse. The target defaults to empty, so only link rows spell it out.
LineCase Entry(const char* what, std::string line, Kind kind, std::string name, std::string target = "")
{
    return {what, std::move(line), true, kind, std::move(name), std::move(target)};
}

// Builds a case that must give no entry. Kind::File and the empty strings just fill the struct and
// are not looked at.
LineCase Neither(const char* what, std::string line)
{
    return {what, std::move(line), false, Kind::File, "", ""};
}

// Real LIST lines from several kinds of server.
const std::vector<LineCase> kListLines = {
    Entry("pyftpdlib file", "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt", Kind::File, "readme.txt"),
    Entry("pyftpdlib directory", "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir", Kind::Directory, "subdir"),
    Entry("pyftpdlib link", "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 link.txt -> new.txt", Kind::Link,
          "link.txt", "new.txt"),
    Entry("pyftpdlib, an older file with its year", "-rw-r--r--   1 root     root           22 Jan 01  2020 old.txt",
          Kind::File, "old.txt"),
    Entry("vsftpd with numeric owners", "-rw-r--r--    1 1000     1000           22 Dec 13 18:25 readme.txt", Kind::File,
          "readme.txt"),
    Entry("vsftpd directory", "drwxr-xr-x    2 0        0            4096 Jan 01  2020 pub", Kind::Directory, "pub"),
    Entry("vsftpd link into a folder", "lrwxrwxrwx    1 1000     1000           17 Dec 13 18:26 notes -> archive/notes.txt",
          Kind::Link, "notes", "archive/notes.txt"),
    Entry("no group column", "drwxr-xr-x  3 ftp        512 Jan  1  2020 pub", Kind::Directory, "pub"),
    Entry("an inner blank", "-rw-r--r--   1 root     root           22 Dec 13 18:25 old report.txt", Kind::File,
          "old report.txt"),
    Entry("leading blanks", "-rw-r--r--   1 root     root           22 Dec 13 18:25   two leading.txt", Kind::File,
          "  two leading.txt"),
    Entry("trailing blanks", "-rw-r--r--   1 root     root           22 Dec 13 18:25 trailing.txt  ", Kind::File,
          "trailing.txt  "),
    Entry("a directory with blanks", "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 My Documents", Kind::Directory,
          "My Documents"),
    Entry("a link with blanks on both sides", "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 my link -> new file.txt",
          Kind::Link, "my link", "new file.txt"),
    Entry("a name that looks like a date", "-rw-r--r--   1 root     root           22 Dec 13 18:25 Jan 1 2020 notes",
          Kind::File, "Jan 1 2020 notes"),
    Entry("non-ASCII (UTF-8)", "-rw-r--r--   1 root     root           22 Dec 13 18:25 \xc3\x9c" "bersicht M\xc3\xa4rz.txt",
          Kind::File, "\xc3\x9c" "bersicht M\xc3\xa4rz.txt"),
    Entry("non-ASCII, no blanks", "-rw-r--r--   1 root     root           22 Dec 13 18:25 \xe5\xa0\xb1\xe5\x91\x8a.txt",
          Kind::File, "\xe5\xa0\xb1\xe5\x91\x8a.txt"),
    Entry("an ACL mark after the mode", "-rw-r--r--+  1 user     staff          22 Dec 13 18:25 acl file.txt", Kind::File,
          "acl file.txt"),
    Entry("a device file", "crw-rw----   1 root     tty        4,   1 Dec 13 18:25 tty1", Kind::File, "tty1"),
    Entry("long ISO time style", "-rw-r--r-- 1 user group 22 2026-12-13 18:25 iso name.txt", Kind::File, "iso name.txt"),
    Entry("full ISO time style", "-rw-r--r-- 1 user group 22 2026-12-13 18:25:07.000000000 +0100 full iso.txt", Kind::File,
          "full iso.txt"),
    Entry("DOS directory", "12-13-26  06:25PM       <DIR>          My Folder", Kind::Directory, "My Folder"),
    Entry("DOS file", "01-02-26  09:05AM                 1234 report.doc", Kind::File, "report.doc"),
    Entry("DOS file with blanks, four-digit year, 24 hours", "12-13-2026  18:25                 1234 annual report.pdf",
          Kind::File, "annual report.pdf"),
    Entry("DOS size with separators", "12-13-26  06:25PM            1,234,567 big file.zip", Kind::File, "big file.zip"),
    Neither("free text", "weird line"),
    Neither("a total line", "total 3"),
    Neither("an empty line", ""),
    Neither("a mode without a date", "-rw-r--r-- 1 root root 22 readme.txt"),
    Neither("a date but no name", "-rw-r--r--   1 root     root           22 Dec 13 18:25"),
    Neither("DOS line without a name", "12-13-26  06:25PM       <DIR>"),
};

// One parser's answer for a case: the entry it must give, which the form the control reports
// reads back to.
void ExpectEntry(const LineCase& c, const std::optional<ListEntry>& entry)
{
    // A mismatch here leaves the function, so the fields of a missing entry are not touched.
    ASSERT_EQ(entry.has_value(), c.parsed) << c.what;
    if (entry) {
        EXPECT_EQ(entry->kind, c.kind) << c.what;
        EXPECT_EQ(entry->name, c.name) << c.what;
        EXPECT_EQ(entry->target, c.target) << c.what;
        // The way back goes through ParseListLine even when the entry came from an MLSD line. A
        // name such as "  two leading.txt" survives only if the formatter puts exactly one blank
        // before it and the parser takes exactly one away.
        EXPECT_EQ(ParseListLine(FormatListLine(*entry)), entry) << c.what << ": " << FormatListLine(*entry);
    }
}

class ParseListLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseListLineTest, GivesTheEntry)
{
    ExpectEntry(GetParam(), ParseListLine(GetParam().line));
}

// Test names end in the row's index in the table, which shifts when a row is inserted above it.
// The case's own text in the failure message is the steadier way to find a row.
INSTANTIATE_TEST_SUITE_P(Servers, ParseListLineTest, ::testing::ValuesIn(kListLines));

// Named apart from ParseListLineTest because GoogleTest does not let a plain TEST share a suite
// with tests of another fixture class.
TEST(ParseListLine, KeepsSizeAndTime)
{
    // The one-digit day is padded with a second blank, and the time text must keep both blanks as
    // the server wrote them.
    std::optional<ListEntry> unix = ParseListLine("-rw-r--r--   1 root     root           22 Dec  3 18:25 a");
    ASSERT_TRUE(unix);
    EXPECT_EQ(unix->size, "22");
    EXPECT_EQ(unix->when, "Dec  3 18:25");
    // 12:05AM lies in the first hour of the day, so hour 12 becomes 00 and the result is 00:05.
    // The separator goes from the size (1,234 to 1234), and the year 26 does not appear in the
    // time text.
    std::optional<ListEntry> dos = ParseListLine("12-13-26  12:05AM            1,234 b");
    ASSERT_TRUE(dos);
    EXPECT_EQ(dos->size, "1234");
    EXPECT_EQ(dos->when, "Dec 13 00:05");
}

// In an MLSD line the facts end with a semicolon, one blank follows, and the rest is the name.
// Three blanks after "size=5;" therefore give a name that starts with two. The rows also fix that
// fact names are read in either case, that a line may carry no facts at all, and that the entries
// for the listed directory and its parent are dropped.
const std::vector<LineCase> kMlsdLines = {
    Entry("pyftpdlib file", "type=file;size=22;perm=r;modify=20261213182500;unique=8012; readme.txt", Kind::File,
          "readme.txt"),
    Entry("directory with blanks", "type=dir;sizd=4096;modify=20200101000000;perm=el; my folder", Kind::Directory,
          "my folder"),
    Entry("link with its target", "type=OS.unix=slink:archive/notes.txt;modify=20261213182600; notes", Kind::Link, "notes",
          "archive/notes.txt"),
    // The target ends the reported line, where a CR would read as the line's end.
    Entry("link target ending in CR", "type=OS.unix=slink:archive/notes.txt\r; notes", Kind::Link, "notes",
          "archive/notes.txt"),
    Entry("leading and trailing blanks", "type=file;size=5;   lead and trail  ", Kind::File, "  lead and trail  "),
    Entry("facts in capitals", "Type=File;Size=5; up.txt", Kind::File, "up.txt"),
    Entry("no facts", " bare.txt", Kind::File, "bare.txt"),
    Entry("non-ASCII", "type=file;size=5; \xc3\xa9t\xc3\xa9.txt", Kind::File, "\xc3\xa9t\xc3\xa9.txt"),
    Neither("the directory itself", "type=cdir;perm=el; /pub"),
    Neither("its parent", "type=pdir;perm=el; /"),
    Neither("no name", "type=file;size=5;"),
    Neither("not MLSD", "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt"),
};

class ParseMlsdLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseMlsdLineTest, GivesTheEntry)
{
    // The shared check turns the entry into a LIST line and reads that, so an MLSD entry has to
    // survive the change of form as well.
    ExpectEntry(GetParam(), ParseMlsdLine(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Facts, ParseMlsdLineTest, ::testing::ValuesIn(kMlsdLines));

// Blanks thrown in anywhere: no crash, and whatever parses still reads back the same.
TEST(ListingSweep, RandomBlanksNeverBreakTheParsers)
{
    // The fixed seed makes a build try the same lines on each run, so a failing line can be met
    // again.
    std::mt19937 rng(11);
    // Lines that fit no form go into the pool too, since an inserted blank may bring them closer
    // to one that does.
    std::vector<std::string> lines;
    for (const LineCase& c : kListLines) {
        lines.push_back(c.line);
    }
    for (const LineCase& c : kMlsdLines) {
        lines.push_back(c.line);
    }
    for (int round = 0; round < 20000; ++round) {
        // A fresh copy is taken each round, so the inserts of one round do not pile up in the
        // next.
        std::string line = lines[rng() % lines.size()];
        // Gives 1 to 6 inserts.
        int inserts = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < inserts; ++i) {
            const char* blanks[] = {" ", "  ", "\t", " -> "};
            // The + 1 allows a place after the last character. It also keeps the modulus from
            // being zero for the empty line in the LIST table: size 0 gives rng() % 1, which is
            // place 0.
            line.insert(rng() % (line.size() + 1), blanks[rng() % 4]);
        }
        // Each line goes to both parsers, whichever table it came from, so each also meets the
        // other's form.
        for (const std::optional<ListEntry>& entry : {ParseListLine(line), ParseMlsdLine(line)}) {
            // A link whose name holds " -> " cannot be read back for certain. Name "a -> b" with
            // target "c" is written "a -> b -> c", which reads just as well as "a" pointing to "b
            // -> c", so such entries are left out of the check.
            if (entry && !(entry->kind == Kind::Link && entry->name.find(" -> ") != std::string::npos)) {
                // The assertions stop the sweep at the first bad line and print it, where
                // expectations could fill the log with thousands.
                ASSERT_FALSE(entry->name.empty()) << line;
                ASSERT_EQ(ParseListLine(FormatListLine(*entry)), entry) << line;
            }
        }
        // The results are dropped because only getting through matters here. The second copy has
        // no line end, so a last line that breaks off is tried as well.
        FormListing(line + "\r\n" + line);
        FormMlsdListing(line + "\r\n" + line);
    }
}

// One whole server answer and the exact text that must be reported for it.
struct FormCase {
    const char* what;
    std::string answer;
    std::string listing;
};

class FormListingTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormListingTest, GivesHeaderAndLsLines)
{
    // Whole texts are compared, so the header, the CR LF ends and the order of lines all count.
    // The number after "total" is the count of lines that follow, not the server's figure: the
    // answer with "total 8" and one file reports "total 1".
    EXPECT_EQ(FormListing(GetParam().answer), GetParam().listing) << GetParam().what;
}

// FormListing keeps the server's order, as the first case shows with readme.txt, subdir, link.txt.
// A DOS line gets a made-up mode, owner and group, and a directory gets size 0 because its line
// has none. For the time, 06:25PM gives 6 + 12 = 18, so 18:25. A line of unknown form is still
// counted in the header.
INSTANTIATE_TEST_SUITE_P(
    Answers, FormListingTest,
    ::testing::Values(
        FormCase{"Unix lines pass unchanged",
                 "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n"
                 "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
                 "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 link.txt -> new.txt\r\n",
                 "total 3\r\n"
                 "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n"
                 "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
                 "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 link.txt -> new.txt\r\n"},
        FormCase{"the server's total line and blank lines go; bare LF ends lines",
                 "total 8\n-rw-r--r-- 1 ftp ftp 5 Jan  1  2020 a b.txt\n\n",
                 "total 1\r\n-rw-r--r-- 1 ftp ftp 5 Jan  1  2020 a b.txt\r\n"},
        FormCase{"DOS lines are rewritten, afternoon hours counted from noon",
                 "12-13-26  06:25PM       <DIR>          Public Files\r\n"
                 "01-02-26  09:05AM                 1234 report.doc\r\n",
                 "total 2\r\n"
                 "drwxr-xr-x   1 owner    group    0 Dec 13 18:25 Public Files\r\n"
                 "-rw-r--r--   1 owner    group    1234 Jan  2 09:05 report.doc\r\n"},
        FormCase{"an empty directory", "", "total 0\r\n"},
        FormCase{"an unknown form passes as it is", "weird line\r\n", "total 1\r\nweird line\r\n"}));

TEST(FormMlsdListing, GivesLsLinesByNameWithoutTheDirectoryItself)
{
    // The server sends the folder first, yet the file comes first in the result: its name starts
    // with a blank, which sorts before "m". Four lines come in and two are dropped, so the header
    // says 2. The digits 20261213182600 become "Dec 13 18:26".
    EXPECT_EQ(FormMlsdListing("type=cdir;perm=el; .\r\n"
                              "type=pdir;perm=el; ..\r\n"
                              "type=dir;modify=20261213182600;perm=el; my folder\r\n"
                              "type=file;size=22;modify=20261213182500;perm=r;  old report.txt\r\n"),
              "total 2\r\n"
              "-rw-r--r--   1 owner    group    22 Dec 13 18:25  old report.txt\r\n"
              "drwxr-xr-x   1 owner    group    0 Dec 13 18:26 my folder\r\n");
    // Even an empty answer yields the header line.
    EXPECT_EQ(FormMlsdListing(""), "total 0\r\n");
    // What the control reports reads back unchanged as a listing.
    const std::string link = FormMlsdListing("type=OS.unix=slink:archive/notes.txt\r; notes\r\n");
    // FormListing drops the old header and writes a new one, so equality shows that the count came
    // out the same and that the link line passed whole.
    EXPECT_EQ(FormListing(link), link);
}

// libcurl's SFTP lines (LF ends, the server's order): by name, links kept as links, and the names a
// server must never send (".", "..", a "/" inside) left out.
TEST(FormSftpListing, GivesLsLinesByNameWithoutNamesNoDirectoryHolds)
{
    // Of the seven lines three remain: "." and ".." go, and so do the two names holding a slash.
    // The double blank in "a  b.txt" must last both as a name and as a link target. Link count,
    // owner and group are replaced by fixed words, while size and time are kept.
    EXPECT_EQ(FormSftpListing("drwxr-xr-x    3 ann      ann          4096 Dec 14 15:58 .\n"
                              "-rw-r--r--    1 ann      ann             5 Dec 14 15:58 a  b.txt\n"
                              "drwxr-xr-x    4 root     root         4096 Dec 14 15:58 ..\n"
                              "-rw-r--r--    1 ann      ann             5 Dec 14 15:58 ../escape.txt\n"
                              "-rw-r--r--    1 ann      ann             5 Dec 14 15:58 /etc/passwd\n"
                              "lrwxrwxrwx    1 ann      ann             8 Dec 14 15:58 link.txt -> a  b.txt\n"
                              "drwxr-xr-x    2 ann      ann          4096 Dec 14 15:58 sub\n"),
              "total 3\r\n"
              "-rw-r--r--   1 owner    group    5 Dec 14 15:58 a  b.txt\r\n"
              "lrwxrwxrwx   1 owner    group    8 Dec 14 15:58 link.txt -> a  b.txt\r\n"
              "drwxr-xr-x   1 owner    group    4096 Dec 14 15:58 sub\r\n");
}

// A current directory, the path asked for from there, and the absolute path that must result.
struct PathCase {
    const char* current;
    const char* path;
    const char* resolved;
};

class ResolveRemotePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveRemotePathTest, Resolves)
{
    // These cases carry no description, so both inputs are printed on failure.
    EXPECT_EQ(ResolveRemotePath(GetParam().current, GetParam().path), GetParam().resolved)
        << GetParam().current << " + " << GetParam().path;
}

// Parts are worked off from left to right: from /pub, "a/./b/../c/" adds a, skips ".", adds b,
// takes b away again for "..", adds c and drops the last slash, which gives /pub/a/c. Going up
// from the root stays at the root, a path with a leading slash ignores the current directory, and
// an empty path keeps it.
INSTANTIATE_TEST_SUITE_P(Paths, ResolveRemotePathTest,
                         ::testing::Values(PathCase{"/", "pub", "/pub"},
                                           PathCase{"/pub", "..", "/"},
                                           PathCase{"/", "..", "/"},
                                           PathCase{"/pub", "/etc", "/etc"},
                                           PathCase{"/pub", "a/./b/../c/", "/pub/a/c"},
                                           PathCase{"/pub", "", "/pub"},
                                           PathCase{"/pub", "new dir", "/pub/new dir"},
                                           PathCase{"/a/b", "../../..", "/"}));

}  // namespace
}  // namespace tess
