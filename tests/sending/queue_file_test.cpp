// Queue files: layout, name, the reading rules and names that are already taken.
#include "compose/queue_file.h"

#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under /tmp and deletes it with its contents
// afterwards, so names taken in one test are free in the next.
class QueueFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tqueue.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Read(const std::string& name) const { return ReadFileBytes(folder_ + "/" + name).value_or("<none>"); }

    std::string folder_;
};

TEST(QueueFileText, LinesThreeToFiveAreEmptyWithoutCcBccOrAttachment)
{
    QueuedMessage m;
    m.to = "ann@example.org";
    m.subject = "Lunch";
    m.body = "See you\r\nat noon";
    // The recipient stands after "FROM:". An empty CC, BCC or attachment leaves an empty line
    // without its label, so the body starts at line six in any case. One CRLF is added after the
    // body.
    EXPECT_EQ(QueueFileText(m), "FROM: ann@example.org\r\nSUBJECT: Lunch\r\n\r\n\r\n\r\nSee you\r\nat noon\r\n");
}

TEST(QueueFileText, CcAndBccHaveNoBlankAfterTheColon)
{
    QueuedMessage m;
    m.to = "ann@example.org";
    m.subject = "S";
    m.cc = "/home/u/cc.txt";
    // A single blank is not empty, so the label is written, and the blank in "BCC: " is the value
    // itself.
    m.bcc = " ";
    m.attachment = "/home/u/a.gif";
    m.body = "b";
    EXPECT_EQ(QueueFileText(m),
              "FROM: ann@example.org\r\nSUBJECT: S\r\nCC:/home/u/cc.txt\r\nBCC: \r\nATTACHMENT: /home/u/a.gif\r\nb\r\n");
}

TEST(QueueFileName, HasNoLeadingZerosYearOrHour)
{
    struct Case {
        LocalTime now;
        const char* name;
    };
    // The name joins month, day, minute and second as plain numbers: 3, 5, 7 and 9 give q3579.
    // Different times can therefore share a name, which is why WriteQueueFile has to cope with a
    // taken one.
    const Case cases[] = {
        {{2026, 3, 5, 10, 7, 9}, "q3579.txt"},
        {{2026, 12, 31, 23, 59, 59}, "q12315959.txt"},
        {{1999, 1, 1, 0, 0, 0}, "q1100.txt"},
        {{2026, 3, 5, 22, 7, 9}, "q3579.txt"},  // another hour, the same name
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueueFileName(c.now), c.name);
}

void ExpectMessage(const QueuedMessage& m, const QueuedMessage& expected, const std::string& what)
{
    // Compared field by field, without stopping at the first difference, so a failure shows each
    // wrong field along with the case it belongs to.
    EXPECT_EQ(m.to, expected.to) << what;
    EXPECT_EQ(m.subject, expected.subject) << what;
    EXPECT_EQ(m.cc, expected.cc) << what;
    EXPECT_EQ(m.bcc, expected.bcc) << what;
    EXPECT_EQ(m.attachment, expected.attachment) << what;
    EXPECT_EQ(m.body, expected.body) << what;
}

TEST(ReadQueueFile, TheFiveLinesAtTheirPlacesThenTheBodyVerbatim)
{
    struct Case {
        const char* what;
        std::string file;
        QueuedMessage expected;
    };
    // Longer than the 50 bytes that SurvivesArbitraryBytes allows for To, so this case shows that
    // nothing is cut when the five lines are in place.
    const std::string sixty(60, 'x');
    // Exactly one line break is taken off the end of the body, the one QueueFileText adds:
    // "x\r\n\r\n" comes back as "x\r\n". Labels count only in the first five lines.
    const Case cases[] = {
        {"plain message with empty lines three to five",
         "FROM: ann@example.org\r\nSUBJECT: Lunch\r\n\r\n\r\n\r\nab\r\ncd\r\n",
         {"ann@example.org", "Lunch", "", "", "", "ab\r\ncd"}},
        {"lists and attachment, labels in any case",
         "From: a@x\r\nSubject: S\r\nCc:/l/cc.txt\r\nbcc:/l/bcc.txt\r\nATTACHMENT: /f/a.gif\r\nbody\r\n",
         {"a@x", "S", "/l/cc.txt", "/l/bcc.txt", "/f/a.gif", "body"}},
        {"body lines with labels stay body lines",
         "FROM: a@x\r\nSUBJECT: S\r\n\r\n\r\n\r\nhello\r\nfrom: b@y\r\nplease cc: me\r\n\r\nbye\r\n",
         {"a@x", "S", "", "", "", "hello\r\nfrom: b@y\r\nplease cc: me\r\n\r\nbye"}},
        {"a 60 character To comes back whole",
         "FROM: " + sixty + "\r\nSUBJECT: S\r\n\r\n\r\n\r\nb\r\n",
         {sixty, "S", "", "", "", "b"}},
        {"labels too short for their text give empty fields",
         "FROM:\r\nSUBJECT:\r\nCC:\r\nBCC:\r\nATTACHMENT:\r\n",
         {"", "", "", "", "", ""}},
        {"a body that ends in a line break keeps it",
         "FROM: a@x\r\nSUBJECT: S\r\n\r\n\r\n\r\nx\r\n\r\n",
         {"a@x", "S", "", "", "", "x\r\n"}},
    };
    for (const Case& c : cases)
        ExpectMessage(ReadQueueFile(c.file), c.expected, c.what);
}

TEST(ReadQueueFile, FilesWithoutTheLayoutAreReadByTheirLabelsAsBefore)
{
    struct Case {
        const char* what;
        std::string file;
        QueuedMessage expected;
    };
    // Here the body lines are joined without their breaks, so "ab" and "cd" become "abcd", unlike
    // files with the layout, whose body is kept verbatim.
    const Case cases[] = {
        {"lines three to five missing",
         "FROM: a@x\r\nSUBJECT: S\r\nab\r\ncd\r\n",
         {"a@x", "S", "", "", "", "abcd"}},
        {"labels in another order; a body line holding cc: anywhere is dropped",
         "SUBJECT: S\r\nFROM: a@x\r\none\r\nplease cc: me\r\ntwo\r\n",
         {"a@x", "S", "", "", "", "onetwo"}},
        {"a line ending in a bare CR ends there; LF after CR is dropped",
         "FROM: a@x\rSUBJECT: S\r\n\r\n\r\n\r\nx\ry\r\n",
         {"a@x", "S", "", "", "", "xy"}},
        {"nothing at all", "", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases)
        ExpectMessage(ReadQueueFile(c.file), c.expected, c.what);
}

TEST(ReadQueueFile, WhatIsQueuedComesBackUnchanged)
{
    QueuedMessage m;
    m.to = "Ann Lee <ann@example.org>";
    m.subject = "Re: lunch \xC3\xA9t\xC3\xA9";
    // A list path of 120 bytes whose 50th byte falls inside a two-byte character.
    m.cc = "/home/u/" + std::string(41, 'l') + "\xC3\xA9" + std::string(68, 'x') + ".txt";
    // 8 + 41 + 2 + 68 + 4 bytes. The two-byte character takes the 50th and 51st, so a cut after 50
    // bytes would split it.
    ASSERT_EQ(m.cc.size(), 123u);
    m.bcc = m.cc;
    m.attachment = "/home/u/pic.gif";
    // Label-like lines, an empty line and trailing breaks are all in the body, so reading by label
    // or trimming the end would change it.
    m.body = "<b>Hello</b>\r\n\r\nFrom: a stranger\r\nCC: nobody\r\nSUBJECT: none\r\n\r\n";
    ExpectMessage(ReadQueueFile(QueueFileText(m)), m, "round trip");
}

TEST(ReadQueueFile, SurvivesArbitraryBytes)
{
    std::string bytes;
    // 7919 is odd, so each run of 256 steps yields every byte value once, and the input is the
    // same on every run. The largest product, 4095 * 7919, still fits an int.
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919) % 256);
    // Each step starts the input at another byte; besides not crashing, the reader must keep To
    // within 50 bytes and make no body longer than its input.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 97) {
        const std::string input = bytes.substr(cut);
        const QueuedMessage m = ReadQueueFile(input);
        EXPECT_LE(m.to.size(), 50u);
        EXPECT_LE(m.body.size(), input.size());
    }
}

TEST_F(QueueFolder, ATakenNameIsNeverReplaced)
{
    // The returned name is the one really used, with the number put before the extension. In the
    // sorted list "q3579-1.txt" precedes "q3579.txt" because "-" sorts before ".".
    EXPECT_EQ(WriteQueueFile(folder_, "q3579.txt", "first"), "q3579.txt");
    EXPECT_EQ(WriteQueueFile(folder_, "q3579.txt", "second"), "q3579-1.txt");
    EXPECT_EQ(WriteQueueFile(folder_, "q3579.txt", "third"), "q3579-2.txt");
    EXPECT_EQ(Read("q3579.txt"), "first");
    EXPECT_EQ(Read("q3579-1.txt"), "second");
    EXPECT_EQ(Read("q3579-2.txt"), "third");
    // No temporary file is left behind, and the list holds exactly the three.
    EXPECT_EQ(QueueFileNames(folder_), (std::vector<std::string>{"q3579-1.txt", "q3579-2.txt", "q3579.txt"}));
}

TEST_F(QueueFolder, WritersRacingForOneNameAllKeepTheirFiles)
{
    std::vector<std::thread> writers;
    // Sized before the threads start, so each writes its own element without a lock; the names are
    // read only after all have been joined.
    std::vector<std::string> names(8);
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] { names[i] = WriteQueueFile(folder_, "q1100.txt", "writer " + std::to_string(i)); });
    for (auto& w : writers)
        w.join();
    // std::unique compares neighbours only, so equal names must first be brought together. Two
    // failed writes would show up here too, as two empty names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(QueueFileNames(folder_).size(), 8u);
    // Distinct names alone would not prove that no writer's content was lost, so each text must
    // also be found in some file.
    for (int i = 0; i < 8; ++i) {
        bool found = false;
        for (const auto& name : QueueFileNames(folder_))
            found = found || Read(name) == "writer " + std::to_string(i);
        EXPECT_TRUE(found) << i;
    }
}

TEST_F(QueueFolder, AFolderThatCannotBeWrittenGivesNoName)
{
    EXPECT_EQ(WriteQueueFile(folder_ + "/missing", "q1.txt", "x"), "");
    if (::geteuid() != 0) {  // root writes anyway
        ::chmod(folder_.c_str(), 0500);
        // Mode 0500 still allows listing and entering the folder but no new entry in it, so the
        // write has to fail and report an empty name.
        EXPECT_EQ(WriteQueueFile(folder_, "q1.txt", "x"), "");
        ::chmod(folder_.c_str(), 0700);
    }
}

TEST_F(QueueFolder, NamesComeInNameOrderWithoutFoldersOrHiddenFiles)
{
    // The expected order ignores case and compares digits as text: Q10 comes after q1 and before
    // q9. By byte value the capital Q would come first.
    for (const char* name : {"q9.txt", "Q10.txt", "q1.txt", ".q0.txt.tmp-1-1"})
        std::ofstream(folder_ + "/" + name) << "x";
    // A folder with a fitting name shows that the kind of entry decides, not the name alone.
    fs::create_directory(folder_ + "/q5.txt");
    EXPECT_EQ(QueueFileNames(folder_), (std::vector<std::string>{"q1.txt", "Q10.txt", "q9.txt"}));
    EXPECT_TRUE(QueueFileNames(folder_ + "/missing").empty());
}

TEST_F(QueueFolder, OldestFileIsTheOneWrittenLongestAgoWhateverItsName)
{
    // Write times are set by hand from one common instant, since files made in quick succession
    // could get times too close to tell apart.
    const auto now = fs::file_time_type::clock::now();
    const std::pair<const char*, int> files[] = {{"q1.txt", -10}, {"q12315959.txt", -300}, {"q9.txt", -20}};
    for (const auto& [name, age] : files) {
        std::ofstream(folder_ + "/" + name) << "x";
        fs::last_write_time(folder_ + "/" + name, now + std::chrono::seconds(age));
    }
    // The file 300 seconds old wins, although q1.txt comes first by name.
    EXPECT_EQ(OldestQueueFile(folder_), "q12315959.txt");
    fs::remove(folder_ + "/q12315959.txt");
    // Of the remaining two, q9.txt is 20 seconds old and q1.txt only 10, so age again goes against
    // name order.
    EXPECT_EQ(OldestQueueFile(folder_), "q9.txt");
    EXPECT_EQ(OldestQueueFile(folder_ + "/missing"), "");
}

}  // namespace
}  // namespace tess
