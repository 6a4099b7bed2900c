/*
 * Checks the text helpers in two groups: splitting and joining lines as plain string functions,
 * and reading, writing and naming files in a real folder. FileTest makes a new temporary folder
 * for each test and removes it afterwards, so tests share no files and Names() shows whatever a
 * call left behind. The last test moves the process into that folder to try relative names.
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tess {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A CR ends a line and takes one LF right behind it along. A terminator at the end of the text
// opens no further line: "abc\r\ndef\r\n" gives two lines, not three.
TEST(SplitLines, Table)
{
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("abc"), (Lines{"abc"}));
    EXPECT_EQ(SplitLines("abc\r"), (Lines{"abc"}));
    EXPECT_EQ(SplitLines("abc\r\n"), (Lines{"abc"}));
    EXPECT_EQ(SplitLines("abc\r\ndef"), (Lines{"abc", "def"}));
    EXPECT_EQ(SplitLines("abc\r\ndef\r\n"), (Lines{"abc", "def"}));
    EXPECT_EQ(SplitLines("\r"), (Lines{""}));
    EXPECT_EQ(SplitLines("\r\n"), (Lines{""}));
    EXPECT_EQ(SplitLines("\r\n\r\n"), (Lines{"", ""}));
    EXPECT_EQ(SplitLines("a\r\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\r\n\nb"), (Lines{"a", "\nb"}));  // only one LF right after the CR is dropped
    EXPECT_EQ(SplitLines("a\nb"), (Lines{"a\nb"}));          // a LF alone stays in the line
    EXPECT_EQ(SplitLines("\n"), (Lines{"\n"}));
    EXPECT_EQ(SplitLines("a\n\rb"), (Lines{"a\n", "b"}));
    EXPECT_EQ(SplitLines("caf\xe9\r\n\xff"), (Lines{"caf\xe9", "\xff"}));
    // The length 5 is needed: built from the literal alone, the string would stop at the NUL and
    // hold just "a".
    EXPECT_EQ(SplitLines(std::string("a\0b\r\n", 5)), (Lines{std::string("a\0b", 3)}));
}

// The last line gets its CR LF too, which keeps one empty line ("\r\n") apart from no lines ("").
// The round trip holds because no line here contains a CR.
TEST(JoinLinesCrLf, Table)
{
    EXPECT_EQ(JoinLinesCrLf({}), "");
    EXPECT_EQ(JoinLinesCrLf({""}), "\r\n");
    EXPECT_EQ(JoinLinesCrLf({"a", "b"}), "a\r\nb\r\n");
    const Lines lines{"one", "", "th\xe9ree"};
    EXPECT_EQ(SplitLines(JoinLinesCrLf(lines)), lines);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tess-textfile-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in tmpl, so dir can be set only after the
        // call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // The mode is restored first: a test may have left the folder read-only, and its entries could
    // not be removed then.
    void TearDown() override
    {
        ::chmod(dir.c_str(), 0700);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string P(const std::string& name) const { return dir + "/" + name; }
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};

TEST_F(FileTest, WriteThenReadBytes)
{
    // 12 bytes with a CR LF and two bytes that are not UTF-8, then a NUL and 200000 letters:
    // 200013 bytes that must come back unchanged.
    std::string bytes("line\r\nzwei\xe9\xff", 12);
    bytes.push_back('\0');
    bytes += std::string(200000, 'q');
    ASSERT_TRUE(WriteFileAtomic(P("a.txt"), bytes));
    const auto back = ReadFileBytes(P("a.txt"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});  // no temporary file left
}

TEST_F(FileTest, WriteReplacesAndKeepsMode)
{
    // The old text is longer than the new one, so a tail left behind would show.
    ASSERT_TRUE(WriteFileAtomic(P("a.txt"), "old contents that are longer"));
    ::chmod(P("a.txt").c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomic(P("a.txt"), "new"));
    EXPECT_EQ(ReadFileBytes(P("a.txt")).value_or("?"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(P("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(FileTest, WriteEmptyFile)
{
    ASSERT_TRUE(WriteFileAtomic(P("empty"), ""));
    // "?" marks a failed read, which would otherwise look like the empty file.
    EXPECT_EQ(ReadFileBytes(P("empty")).value_or("?"), "");
}

TEST_F(FileTest, WriteIntoMissingFolderFails)
{
    EXPECT_FALSE(WriteFileAtomic(P("missing/a.txt"), "x"));
    EXPECT_FALSE(fs::exists(P("missing")));
}

TEST_F(FileTest, WriteOverFolderFailsAndLeavesNoTemporaryFile)
{
    fs::create_directory(P("taken"));
    EXPECT_FALSE(WriteFileAtomic(P("taken"), "x"));
    EXPECT_TRUE(fs::is_directory(P("taken")));
    EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

TEST_F(FileTest, WriteIntoReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ::chmod(dir.c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomic(P("a.txt"), "x"));
}

TEST_F(FileTest, WriteOverFullFolderFailsAndLeavesNoPartialFile)
{
    fs::create_directories(P("busy/inner"));
    EXPECT_FALSE(WriteFileAtomic(P("busy"), std::string(100000, 'z')));
    EXPECT_EQ(Names(), std::vector<std::string>{"busy"});
}

TEST_F(FileTest, ReadMissingOrFolderGivesNothing)
{
    EXPECT_FALSE(ReadFileBytes(P("nothing.txt")).has_value());
    // Linux lets a folder be opened for reading and fails only at the read itself, so this is a
    // different case from the missing file.
    EXPECT_FALSE(ReadFileBytes(dir).has_value());
}

TEST_F(FileTest, FreeFileName)
{
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a.txt"));
    Touch(P("a.txt"));
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a-1.txt"));
    Touch(P("a-1.txt"));
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a-2.txt"));
    Touch(P("a-2.txt"));
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a-3.txt"));
    // The first free number, past a gap; "a-04.txt" and "a-3.txt.bak" are other names.
    Touch(P("a-4.txt"));
    Touch(P("a-04.txt"));
    Touch(P("a-3.txt.bak"));
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a-3.txt"));
    Touch(P("a-3.txt"));
    // 3 and 4 are both taken now, so the search goes on to 5.
    EXPECT_EQ(FreeFileName(P("a.txt")), P("a-5.txt"));

    Touch(P("noext"));
    EXPECT_EQ(FreeFileName(P("noext")), P("noext-1"));

    Touch(P("x+y.htm"));
    EXPECT_EQ(FreeFileName(P("x+y.htm")), P("x+y-1.htm"));

    Touch(P("two.dots.tar"));
    EXPECT_EQ(FreeFileName(P("two.dots.tar")), P("two.dots-1.tar"));

    Touch(P(".hidden"));
    EXPECT_EQ(FreeFileName(P(".hidden")), P(".hidden-1"));

    fs::create_directory(P("dir.d"));
    Touch(P("dir.d/file"));
    EXPECT_EQ(FreeFileName(P("dir.d/file")), P("dir.d/file-1"));  // a dot in a folder name is no extension

    fs::create_directory(P("sub"));  // a folder takes the name as well as a file does
    EXPECT_EQ(FreeFileName(P("sub")), P("sub-1"));
}

TEST_F(FileTest, FreeFileNameRelative)
{
    // The current folder belongs to the whole process; it is put back before TearDown removes the
    // one the test moved into.
    const auto old = fs::current_path();
    fs::current_path(dir);
    Touch("m.txt");
    EXPECT_EQ(FreeFileName("m.txt"), "m-1.txt");
    EXPECT_EQ(FreeFileName("n.txt"), "n.txt");
    EXPECT_TRUE(WriteFileAtomic("rel.txt", "r"));
    EXPECT_EQ(ReadFileBytes(P("rel.txt")).value_or("?"), "r");
    fs::current_path(old);
}

}  // namespace
}  // namespace tess
