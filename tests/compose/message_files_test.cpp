/*
 * Checks the text conversions behind mailing lists, printouts, saved messages, previews and opened
 * files, then the choice of a text editor. The conversions take a whole file's text and are
 * compared byte for byte, so the place of each CR LF counts. Two tests also chain a writer with
 * its reader: BccRewrite feeds BccEntries and PrintFileText feeds PrintedLines, so a change to one
 * side's line ends shows up on the other. Only the last test touches the disk; the editor choice
 * gets its lookup as a callable and needs no installed program.
 */
#include "compose/message_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tess {
namespace {

using Lines = std::vector<std::string>;

TEST(MailingLists, CcListJoinsLinesWithCommaAndBlank)
{
    struct Case {
        const char* name;
        std::string file;
        std::string list;
    };
    const Case cases[] = {
        {"three lines", "a@x.org\r\nb@y.org\r\nc@z.org\r\n", "a@x.org, b@y.org, c@z.org"},
        {"one comma line taken unchanged", "a@x.org,b@y.org,c@z.org\r\n", "a@x.org,b@y.org,c@z.org"},
        {"blank line between two addresses", "a@x.org\r\n\r\nb@y.org\r\n", "a@x.org, , b@y.org"},
        {"last line without a line break", "a@x.org\r\nb@y.org", "a@x.org, b@y.org"},
        {"lines written by a Linux editor", "a@x.org\nb@y.org\n", "a@x.org, b@y.org"},
        {"empty file", "", ""},
        {"one empty line", "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CcAddressList(c.file), c.list);
    }
}

TEST(MailingLists, BccFileIsRewrittenWithOneAddressALine)
{
    const std::string file = "x@a.org,y@b.org,z@c.org\r\n";
    const std::string once = BccRewrite(file);
    // Each comma becomes CR LF and one more CR LF is added at the end. The file already ended in
    // one, so two stand there and the entries close with an empty one.
    EXPECT_EQ(once, "x@a.org\r\ny@b.org\r\nz@c.org\r\n\r\n");
    EXPECT_EQ(BccEntries(once), (Lines{"x@a.org", "y@b.org", "z@c.org", ""}));

    // Loading again finds no comma but still adds a line break.
    const std::string twice = BccRewrite(once);
    EXPECT_EQ(twice, once + "\r\n");
    EXPECT_EQ(BccEntries(twice), (Lines{"x@a.org", "y@b.org", "z@c.org", "", ""}));

    // A blank line in the middle stays an entry of its own.
    EXPECT_EQ(BccEntries(BccRewrite("x@a.org\r\n\r\ny@b.org")), (Lines{"x@a.org", "", "y@b.org"}));
    // The added line break alone makes "\r\n", which reads back as one empty entry, not as none.
    EXPECT_EQ(BccEntries(BccRewrite("")), (Lines{""}));
}

TEST(MailingLists, UserLinesEndAtCrLfCrOrLf)
{
    EXPECT_EQ(SplitUserLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitUserLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    // CR LF in this order is one break, but LF CR is two, so two empty lines come out.
    EXPECT_EQ(SplitUserLines("\n\r"), (Lines{"", ""}));
    EXPECT_TRUE(SplitUserLines("").empty());
}

TEST(MessageFiles, PrintOutHasTheBannerThenToSubjectAndBody)
{
    const std::string file = PrintFileText("ann@x.org", "news", "line 1\r\nline 2");
    EXPECT_EQ(file, "To:ann@x.org\r\nSUBJECT:news\r\nline 1\r\nline 2\r\n");
    // The banner is not in the file text; PrintedLines puts it before the file's own lines.
    const Lines banner = {"________________________", "", "Tessarine Email File", "________________________", ""};
    Lines expected = banner;
    for (const char* line : {"To:ann@x.org", "SUBJECT:news", "line 1", "line 2"}) {
        expected.push_back(line);
    }
    EXPECT_EQ(PrintedLines(file), expected);

    // An empty body still gives the five banner lines, the To line and the SUBJECT line.
    const Lines empty = PrintedLines(PrintFileText("", "", ""));
    // The size is asserted before indexing. How many lines follow the SUBJECT line is left open,
    // but the loop requires them to be empty.
    ASSERT_GE(empty.size(), 7u);
    EXPECT_EQ(Lines(empty.begin(), empty.begin() + 5), banner);
    EXPECT_EQ(empty[5], "To:");
    EXPECT_EQ(empty[6], "SUBJECT:");
    for (std::size_t i = 7; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i], "");
    }
}

TEST(MessageFiles, SavedMessagePreviewAndOpenedBody)
{
    EXPECT_EQ(SavedMessageText("to@x.org", "Hi", "<b>x</b>"), "to@x.org<p>Hi<p><b>x</b>\r\n");
    EXPECT_EQ(PreviewText("<h1>T</h1>"), "<h1>T</h1>\r\n");
    EXPECT_EQ(PreviewText(""), "\r\n");

    // Every line of an opened file is followed by CR LF, also the last one without a line break.
    EXPECT_EQ(BodyFromFile("one\r\ntwo"), "one\r\ntwo\r\n");
    EXPECT_EQ(BodyFromFile("one\ntwo\n"), "one\r\ntwo\r\n");
    // No line means no CR LF, unlike PreviewText, which turns empty text into "\r\n".
    EXPECT_EQ(BodyFromFile(""), "");
}

TEST(TextEditor, VisualFirstThenAKnownEditorOnPathElseNothing)
{
    const std::set<std::string> installed = {"mousepad", "kate"};
    const auto onPath = [&](const std::string& name) { return installed.count(name) > 0; };

    // emacs is not in the installed set, so this passes only if a given command is taken without
    // asking onPath. Blanks split it into arguments, and single quotes keep a path with a blank
    // whole.
    EXPECT_EQ(TextEditorCommand("emacs -nw", onPath), (Lines{"emacs", "-nw"}));
    EXPECT_EQ(TextEditorCommand("'/opt/my editor/ed' --new", onPath), (Lines{"/opt/my editor/ed", "--new"}));
    // kate comes before mousepad in the list.
    EXPECT_EQ(TextEditorCommand("", onPath), (Lines{"kate"}));
    EXPECT_EQ(TextEditorCommand("", [](const std::string&) { return false; }), std::nullopt);
}

TEST(TextEditor, FoundOnPathNeedsAnExecutableFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string tool = folder + "/mytool";
    const std::string plain = folder + "/notes";
    // The temporary stream closes at the end of the statement, so the file exists before chmod
    // sets its mode.
    std::ofstream(tool) << "#!/bin/sh\n";
    std::ofstream(plain) << "text\n";
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);

    // The folders are separated by colons, and one that does not exist is passed over without
    // ending the search.
    EXPECT_TRUE(FoundOnPath("mytool", "/nonexistent:" + folder));
    EXPECT_FALSE(FoundOnPath("notes", folder));
    EXPECT_FALSE(FoundOnPath("missing", folder));
    EXPECT_FALSE(FoundOnPath("mytool", ""));
    EXPECT_FALSE(FoundOnPath(tool, folder));  // a path is not a name
}

}  // namespace
}  // namespace tess
