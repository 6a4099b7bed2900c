// The mail view's search on a generated store: the box narrows the list and Esc clears it, the
// list's commands act on the rows shown, a message stored while a search is under way shows when
// it matches, and a search index that cannot be read leaves the list whole.
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/mail_search_bar.h"
#include "mailstore/message_store.h"
#include "mailstore/search_index.h"
#include "platform/paths.h"
#include "tests/mailstore/mail_suite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

bool Eventually(const std::function<bool()>& check)
{
    QElapsedTimer timer;
    timer.start();
    while (!check()) {
        if (timer.elapsed() > 30000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

const char* const kTopics[] = {"invoice", "garden", "holiday", "concert"};

class MailSearchBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<QWidget>();
        view_ = suite_.fakes.CreateBrowserView(host_.get());
        controls_ = suite_.MailView(host_.get(), view_.get());
        view_->Widget()->hide();
        reader_ = std::make_unique<MailReader>(suite_, controls_);
        database_ = AppendName(suite_.appFolder, "search.sqlite3");
        bar_ = new MailSearchBar(*controls_.mailList, suite_.mailFolder, database_, host_.get());
        controls_.searchBar = bar_;
        bar_->setGeometry(0, 0, 600, 24);
        controls_.mailList->setGeometry(0, 30, 600, 400);
        host_->resize(600, 440);
        host_->show();
        // Forty messages, ten on each topic; message n's subject is "<topic> n".
        for (int n = 0; n < 40; ++n)
            names_.push_back(Store(kTopics[n % 4], n));
        List().Refresh();
    }

    MailList& List() { return *controls_.mailList; }

    std::string Store(const std::string& topic, int n)
    {
        suite_.clock.now.minute = n / 60;
        suite_.clock.now.second = n % 60;
        return StoreMessage(*suite_.settings, suite_.mailFolder,
                            "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) +
                                "@example.org>\r\nSubject: " + topic + " " + std::to_string(n) +
                                "\r\n\r\nAbout the " + topic + ", number " + std::to_string(n) + ".\r\n",
                            suite_.clock.now);
    }

    // Types text into the box and waits for the list to settle on the search's answer.
    void Type(const QString& text)
    {
        bar_->Box()->setText(text);
        QTest::qWait(300);
        QApplication::processEvents();
    }

    bool Indexed()
    {
        bar_->Start();
        return Eventually([this] {
            const auto found = bar_->Index()->Search("number");
            return !bar_->Index()->Syncing() && found && found->size() == static_cast<std::size_t>(List().count());
        });
    }

    std::vector<std::string> Shown()
    {
        std::vector<std::string> files;
        for (int row = 0; row < List().count(); ++row)
            files.push_back(List().FileAt(row));
        return files;
    }

    MailSuite suite_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Webster> view_;
    MailViewControls controls_;
    std::unique_ptr<MailReader> reader_;
    std::string database_;
    MailSearchBar* bar_ = nullptr;
    std::vector<std::string> names_;
};

TEST_F(MailSearchBarTest, TypedWordsNarrowTheListAndEscClearsIt)
{
    ASSERT_TRUE(Indexed());
    Type(QStringLiteral("garden"));
    ASSERT_EQ(List().count(), 10);
    for (int row = 0; row < List().count(); ++row)
        EXPECT_EQ(List().FileAt(row), names_[static_cast<std::size_t>(1 + 4 * row)]) << row;  // in the index's order
    EXPECT_EQ(bar_->Status()->text(), QStringLiteral("10 messages found"));

    // Every word must be there; subject: and from: keep a word to its field.
    Type(QStringLiteral("garden 13"));
    EXPECT_EQ(Shown(), std::vector<std::string>{names_[13]});
    EXPECT_EQ(bar_->Status()->text(), QStringLiteral("1 message found"));
    Type(QStringLiteral("from:sender subject:holiday"));
    EXPECT_EQ(List().count(), 10);
    Type(QStringLiteral("subject:sender"));
    EXPECT_EQ(List().count(), 0);

    bar_->Box()->setFocus();
    QTest::keyClick(bar_->Box(), Qt::Key_Escape);
    EXPECT_TRUE(bar_->Box()->text().isEmpty());
    EXPECT_EQ(Shown(), names_);
    EXPECT_TRUE(bar_->Status()->text().isEmpty());
}

// Open, Reply and Delete act on the rows shown: Delete in a narrowed list takes the selected
// message and nothing else.
TEST_F(MailSearchBarTest, CommandsActOnTheRowsShown)
{
    ASSERT_TRUE(Indexed());
    Type(QStringLiteral("concert"));
    ASSERT_EQ(List().count(), 10);
    List().setCurrentRow(2);  // "concert 11"
    static_cast<QPushButton*>(controls_.icons[1])->click();
    EXPECT_EQ(suite_.composerSubject, "Re:concert 11");

    List().setCurrentRow(2);
    static_cast<QPushButton*>(controls_.icons[3])->click();
    EXPECT_FALSE(FileExists(AppendName(suite_.mailFolder, names_[11])));
    EXPECT_EQ(List().count(), 9);
    EXPECT_EQ(suite_.settings->ReadSection(kMailIndexSection).size(), 39u);

    bar_->Clear();
    std::vector<std::string> rest = names_;
    rest.erase(rest.begin() + 11);
    EXPECT_EQ(Shown(), rest);
    for (const std::string& name : rest)
        EXPECT_TRUE(FileExists(AppendName(suite_.mailFolder, name))) << name;
    // The deleted message is out of the index as well.
    ASSERT_TRUE(Eventually([this] {
        const auto found = bar_->Index()->Search("concert");
        return found && found->size() == 9u;
    }));
}

TEST_F(MailSearchBarTest, StoredMessageThatMatchesJoinsTheNarrowedList)
{
    ASSERT_TRUE(Indexed());
    Type(QStringLiteral("holiday"));
    ASSERT_EQ(List().count(), 10);
    const std::string other = Store("invoice", 100);
    const std::string matching = Store("holiday", 101);
    List().Refresh();
    ASSERT_TRUE(Eventually([this] { return List().count() == 11; }));
    EXPECT_EQ(List().FileAt(10), matching);
    EXPECT_EQ(bar_->Status()->text(), QStringLiteral("11 messages found"));
    bar_->Clear();
    EXPECT_EQ(List().count(), 42);
    EXPECT_EQ(List().FileAt(40), other);
}

// Quotes, stars, colons, brackets, NUL, SQL: searched as words, never an error box.
TEST_F(MailSearchBarTest, AnyTypedTextIsSearchedAsWords)
{
    ASSERT_TRUE(Indexed());
    const QString inputs[] = {
        QStringLiteral("\"garden"), QStringLiteral("garden*"), QStringLiteral("subject:"), QStringLiteral("(garden) OR"),
        QStringLiteral("'; DROP TABLE entries; --"), QString::fromUtf8("garden\0x", 8), QStringLiteral("NEAR(garden"),
        QStringLiteral(":::"), QStringLiteral("-garden"),
    };
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        Type(input);
        EXPECT_TRUE(suite_.dialogs.Messages().empty());
        EXPECT_FALSE(bar_->Status()->text().contains(QStringLiteral("unavailable")));
        EXPECT_LE(List().count(), 40);
    }
    Type(QStringLiteral("garden*"));
    EXPECT_EQ(List().count(), 10);
    EXPECT_EQ(suite_.settings->ReadSection(kMailIndexSection).size(), 40u);
}

// Another program holds the index locked: search says it is unavailable, the list stays whole
// and Delete still works.
TEST_F(MailSearchBarTest, LockedIndexLeavesTheListWholeAndWorking)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(x);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    Type(QStringLiteral("invoice"));
    EXPECT_TRUE(bar_->Status()->text().contains(QStringLiteral("unavailable"))) << bar_->Status()->text().toStdString();
    EXPECT_EQ(List().count(), 40);
    List().setCurrentRow(0);
    static_cast<QPushButton*>(controls_.icons[3])->click();
    EXPECT_FALSE(FileExists(AppendName(suite_.mailFolder, names_[0])));
    EXPECT_EQ(List().count(), 39);
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

}  // namespace
}  // namespace tess
