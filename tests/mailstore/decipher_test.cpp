// Opening a sealed message in the mail view: the password questions, the decrypted copy, its
// index entry and list row, and what is never written anywhere.
#include "mailstore/cipher.h"
#include "mailstore/commercial_notice_window.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

const std::string kPassword = "harbour lights";
// Mixes UTF-8 text with 0xFF, which UTF-8 never contains, and a control character, so a text
// conversion on the way would show as a difference.
const std::string kBody = "Pier 4 at six. Ça va? \xE2\x82\xAC\xFF\x01";

// The body follows a paragraph tag on the same line, so an armour placed here does not begin at
// the start of a line.
std::string Received(const std::string& body)
{
    return "From: Ann Lee <ann@example.org>\r\nSubject: Sealed\r\n\r\n-->\r\n<p>" + body + "<p></b>\r\n";
}

class DecipherTest : public ::testing::Test {
protected:
    // The order matters: the view and the controls are made inside the host, and the reader is
    // given the finished controls.
    void SetUp() override
    {
        host_ = std::make_unique<QWidget>();
        view_ = suite_.fakes.CreateBrowserView(host_.get());
        controls_ = suite_.MailView(host_.get(), view_.get());
        reader_ = std::make_unique<MailReader>(suite_, controls_);
        // Month 12, day 13 and minute 5 make D12135.HTM the name of the decrypted copy, which the
        // tests below rely on.
        suite_.clock.now.month = 12;
        suite_.clock.now.day = 13;
        suite_.clock.now.minute = 5;
    }

    std::string Store(const std::string& text)
    {
        // Moves the clock on so that two messages in one test are not stored at the same time. The
        // copy's name does not use the seconds and stays the same.
        suite_.clock.now.second++;
        return StoreMessage(*suite_.settings, suite_.mailFolder, text, suite_.clock.now);
    }

    // The stored file's lines joined, as opening hands them to the cipher.
    std::string Joined(const std::string& name)
    {
        // A missing file makes value() throw, which fails the test at once.
        std::string joined;
        for (const std::string& line : SplitLines(ReadFileBytes(suite_.mailFolder + "/" + name).value()))
            joined += line;
        return joined;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(suite_.mailFolder))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted by byte. A hyphen sorts before a
        // dot, which puts D12135-1.HTM ahead of D12135.HTM.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the reader goes before the controls, view, host
    // and suite it was built with.
    MailSuite suite_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Webster> view_;
    MailViewControls controls_;
    std::unique_ptr<MailReader> reader_;
};

TEST_F(DecipherTest, RightPasswordWritesTheDecryptedCopy)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    // The scripted answers are given in turn, one for each password question.
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(name);

    ASSERT_EQ(suite_.dialogs.shown.size(), 2u);
    EXPECT_EQ(suite_.dialogs.shown[0].kind, "masked");
    EXPECT_EQ(suite_.dialogs.shown[0].text, "Enter Decryption Password");
    const std::string copyPath = suite_.mailFolder + "/D12135.HTM";
    EXPECT_EQ(suite_.dialogs.shown[1].text, "Decrypted Message Saved As: " + copyPath);
    // The copy starts with the stored text in its joined form, so the line breaks of the stored
    // file are not kept in it.
    EXPECT_EQ(ReadFileBytes(copyPath).value_or(""), Joined(name) + "\r\n<hr>" + kBody + "*DECRYPTED*\r\n");
    const auto index = suite_.settings->ReadSection("Mail");
    ASSERT_EQ(index.size(), 2u);
    // Entry 0 belongs to the stored message; the copy is added after it, with a DECRYPTED title as
    // key and the file name as value.
    EXPECT_EQ(index[1], (std::pair<std::string, std::string>{"DECRYPTED:D12135.HTM....", "D12135.HTM"}));
    EXPECT_EQ(suite_.Count("RefreshMailList"), 1);
    // The stored, still sealed message is what the view shows.
    EXPECT_EQ(suite_.fakes.views[0]->loads.back(), ReadingAddress(name));

    // Opening the copy asks nothing.
    const std::size_t shown = suite_.dialogs.shown.size();
    // The copy still contains the sealed block and its ENCRYPTED marker, yet it must open without
    // a question.
    reader_->OpenMessage("D12135.HTM");
    EXPECT_EQ(suite_.dialogs.shown.size(), shown);
}

TEST_F(DecipherTest, PasswordIsInNoFileWritten)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(name);
    // Two files prove that the copy was written, so the search below has something to find. It
    // goes through the whole application folder, not just the mail.
    ASSERT_EQ(Files().size(), 2u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite_.appFolder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string bytes = ReadFileBytes(entry.path().string()).value_or("");
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << entry.path();
    }
}

TEST_F(DecipherTest, WrongPasswordWritesNothing)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    suite_.dialogs.answers = {"harbour light"};
    reader_->OpenMessage(name);
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"Invalid Password"});
    EXPECT_EQ(Files(), std::vector<std::string>{name});
    // The one entry is the stored message's own.
    EXPECT_EQ(suite_.settings->ReadSection("Mail").size(), 1u);
}

TEST_F(DecipherTest, ShortPasswordsTwiceStopSilently)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    // Four letters is one short of the limit. The refusal is itself the second question, and a
    // second short answer ends the attempt with no message, no copy and no third question.
    suite_.dialogs.answers = {"abcd", ""};
    reader_->OpenMessage(name);
    ASSERT_EQ(suite_.dialogs.shown.size(), 2u);
    EXPECT_EQ(suite_.dialogs.shown[1].text, "Password Must Be 5 Or More Letters");
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(DecipherTest, ShortPasswordThenRightOne)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    suite_.dialogs.answers = {"abc", kPassword};
    reader_->OpenMessage(name);
    // Messages() leaves out the questions, so the single entry is the notice that the copy was
    // saved.
    EXPECT_EQ(suite_.dialogs.Messages().size(), 1u);
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(DecipherTest, ChangedArmourIsAnInvalidPassword)
{
    std::string armour = EncipherBody(kBody, kPassword);
    // Skips the two characters of the line break and lands 38 characters into the sealed data,
    // clear of the begin line.
    const std::size_t at = armour.find("\r\n") + 40;
    armour[at] = armour[at] == 'x' ? 'y' : 'x';
    const std::string name = Store(Received(armour));
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(name);
    // Damaged armour and a wrong password give the same message, so the reader is not told which
    // it was.
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"Invalid Password"});
    EXPECT_EQ(Files().size(), 1u);
}

// The word in a subject line is enough to bring up the password question. With no armour to open,
// even a good password is answered as invalid.
TEST_F(DecipherTest, MarkerWordWithoutArmourAsksThenRefuses)
{
    const std::string name = Store("From: a\r\nSubject: ENCRYPTED files inside\r\n\r\nhello\r\n");
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(name);
    EXPECT_EQ(suite_.dialogs.shown.at(0).text, "Enter Decryption Password");
    EXPECT_EQ(suite_.dialogs.Messages(), std::vector<std::string>{"Invalid Password"});
}

TEST_F(DecipherTest, TakenNameIsNeverReplaced)
{
    const std::string name = Store(Received(EncipherBody(kBody, kPassword)));
    ASSERT_TRUE(WriteFileAtomic(suite_.mailFolder + "/D12135.HTM", "someone else's"));
    // Each opening asks again and writes another copy, so two answers are needed.
    suite_.dialogs.answers = {kPassword, kPassword};
    reader_->OpenMessage(name);
    reader_->OpenMessage(name);
    EXPECT_EQ(ReadFileBytes(suite_.mailFolder + "/D12135.HTM").value_or(""), "someone else's");
    // The copies take -1 and -2 because the plain name is in use, and the file that held it keeps
    // its contents.
    EXPECT_EQ(Files(), (std::vector<std::string>{name, "D12135-1.HTM", "D12135-2.HTM", "D12135.HTM"}));
    const auto index = suite_.settings->ReadSection("Mail");
    // The stored message and its two copies have entries; the file placed by hand has none.
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[2].second, "D12135-2.HTM");
}

TEST_F(DecipherTest, CommercialBlockSealedIsHiddenAddedAfterIsFound)
{
    const std::string block = "<!--\r\n#BUSINESS# = Acme Tools\r\n#MESSAGE# = Half price today\r\n-->\r\n";
    // Sealed with the body: not found, so the message is not commercial and is shown.
    const std::string hidden = Store(Received(EncipherBody(block + kBody, kPassword)));
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(hidden);
    // The password was right, so the block has been opened into the copy, but the notice must
    // still stay away.
    EXPECT_FALSE(reader_->Notice().isVisible());
    EXPECT_EQ(suite_.fakes.views[0]->loads.back(), ReadingAddress(hidden));

    // Added after sealing: the password is asked for first, then the notice is shown.
    suite_.dialogs.shown.clear();
    const std::string found = Store(Received(EncipherBody(kBody, kPassword) + "\r\n" + block));
    suite_.dialogs.answers = {kPassword};
    reader_->OpenMessage(found);
    ASSERT_FALSE(suite_.dialogs.shown.empty());
    EXPECT_EQ(suite_.dialogs.shown[0].text, "Enter Decryption Password");
    // The notice was not visible after the first message, so it is this one's unsealed block that
    // brought it up.
    EXPECT_TRUE(reader_->Notice().isVisible());
}

}  // namespace
}  // namespace tess
