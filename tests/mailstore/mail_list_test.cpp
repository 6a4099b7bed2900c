/*
 * Tests the stored-mail list against the message index in the settings store: rows must match the
 * index entries in key, file and order, and a refresh must keep what was already read of the rows
 * that stay. The fixture stores generated messages, refreshes the list, acts on it through the
 * window's icons, then compares the rows with a fresh read of the index. One test drives the model
 * alone with made-up entries. A stored message reaches the list through Refresh, so the order is
 * store, refresh, then look at the rows.
 */
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "platform/paths.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/mailstore/mail_suite.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// What the list shows of one row.
struct Shown {
    std::string file;
    std::string key;
    QString text;
    QString date;
    bool operator==(const Shown&) const = default;
};

class MailListTest : public ::testing::Test {
protected:
    // TZ is set before a message is stored or a date formatted, and tzset makes the C library take
    // it up. Hiding the browser view puts the window in mail view, and the reader comes last
    // because it is built on the filled-in controls.
    void SetUp() override
    {
        // Dates are shown in local time: the tests read them in UTC.
        setenv("TZ", "UTC", 1);
        tzset();
        host_ = std::make_unique<QWidget>();
        view_ = suite_.fakes.CreateBrowserView(host_.get());
        controls_ = suite_.MailView(host_.get(), view_.get());
        view_->Widget()->hide();
        reader_ = std::make_unique<MailReader>(suite_, controls_);
    }

    MailList& List() { return *controls_.mailList; }

    // n messages as the mail check stores them, each with its own sender, subject and date.
    std::vector<std::string> Generate(int n)
    {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            // The counter runs on across calls, so a second Generate goes on where the first
            // stopped. It also sets the clock: message 137 is stored at minute 2, second 17. From
            // message 3600 on the minute would pass 59.
            suite_.clock.now.second = next_ % 60;
            suite_.clock.now.minute = next_ / 60;
            const std::string text = "From: Sender " + std::to_string(next_) + " <s" + std::to_string(next_) +
                                     "@example.org>\r\nSubject: Message " + std::to_string(next_) +
                                     "\r\nDate: Mon, 14 Dec 2026 " + std::to_string(10 + next_ % 12) +
                                     ":05:00 +0000\r\n\r\nBody " + std::to_string(next_) + "\r\n";
            ++next_;
            // Not flushed one by one: thousands of messages, and no crash to survive here.
            names.push_back(StoreMessage(*suite_.settings, suite_.mailFolder, text, suite_.clock.now, FileFlush::Later));
            EXPECT_FALSE(names.back().empty());
        }
        return names;
    }

    // Reads the text of the whole list, so afterwards every row counts as decoded; the tests that
    // check DecodedCount do without it.
    std::vector<Shown> Rows()
    {
        std::vector<Shown> rows;
        for (int row = 0; row < List().count(); ++row)
            rows.push_back({List().FileAt(row), List().KeyAt(row), List().TextAt(row), List().DateAt(row)});
        return rows;
    }

    // Holds for a list that is not narrowed. The ASSERT leaves this helper, not the calling test,
    // and keeps the loop from reading past the last row when the counts differ.
    void ExpectRowsFollowTheIndex()
    {
        const auto index = suite_.settings->ReadSection(kMailIndexSection);
        ASSERT_EQ(static_cast<std::size_t>(List().count()), index.size());
        for (std::size_t i = 0; i < index.size(); ++i) {
            EXPECT_EQ(List().KeyAt(static_cast<int>(i)), index[i].first) << i;
            EXPECT_EQ(List().FileAt(static_cast<int>(i)), index[i].second) << i;
        }
    }

    // Destroyed from the bottom up: the reader goes before the controls it works on, and the view
    // before the host widget that was given as its parent.
    MailSuite suite_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Webster> view_;
    MailViewControls controls_;
    std::unique_ptr<MailReader> reader_;
    int next_ = 0;
};

TEST_F(MailListTest, DeleteOfOneRowAmongManyLeavesTheOthersAsTheyWere)
{
    const std::vector<std::string> names = Generate(300);
    List().Refresh();
    std::vector<Shown> before = Rows();
    ASSERT_EQ(before.size(), 300u);
    // Message 7 has the hour 10 + 7 % 12 = 17, and UTC leaves it as it stands.
    EXPECT_EQ(before[7].text, QStringLiteral("Sender 7....Message 7"));
    EXPECT_EQ(before[7].date, QStringLiteral("2026-12-14 17:05"));

    // Rows follow the order of storing, so row 137 is names[137]. The click acts on the current
    // row, hence the selection first.
    List().setCurrentRow(137);
    static_cast<QPushButton*>(controls_.icons[3])->click();

    EXPECT_FALSE(FileExists(AppendName(suite_.mailFolder, names[137])));
    EXPECT_TRUE(suite_.dialogs.Messages().empty());
    before.erase(before.begin() + 137);
    // Comparing whole rows, text and date included, catches a shift by one that a count of 299
    // would not show.
    EXPECT_EQ(Rows(), before);
    ExpectRowsFollowTheIndex();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(FileExists(AppendName(suite_.mailFolder, names[i])), i != 137) << i;

    // A refresh afterwards finds nothing to change.
    List().Refresh();
    EXPECT_EQ(Rows(), before);
}

TEST_F(MailListTest, StoredMessageIsOneNewRowAndTheOthersAreNotReadAgain)
{
    Generate(200);
    List().Refresh();
    // The text is thrown away: reading it is what makes the model decode the row and count it.
    for (int row = 0; row < List().count(); ++row)
        List().TextAt(row);
    ASSERT_EQ(List().Model().DecodedCount(), 200);

    const std::vector<std::string> added = Generate(1);
    List().Refresh();
    ASSERT_EQ(List().count(), 201);
    // The rows read before are kept; the new one waits until it is shown.
    EXPECT_EQ(List().Model().DecodedCount(), 200);
    EXPECT_EQ(List().FileAt(200), added[0]);
    // Comes after the count above, because this call reads the new row. The counter stood at 200
    // after the first batch, hence the number in sender and subject.
    EXPECT_EQ(List().TextAt(200), QStringLiteral("Sender 200....Message 200"));
    ExpectRowsFollowTheIndex();
}

TEST_F(MailListTest, ListOfThousandsOpensReadingOnlyTheRowsInSight)
{
    Generate(2000);
    // A height of 300 pixels leaves room for a small part of the 2000 rows. The host must be shown
    // and its events processed, or nothing is painted and no row is read.
    controls_.mailList->setGeometry(0, 0, 500, 300);
    host_->resize(500, 300);
    host_->show();
    List().Refresh();
    List().ShowNewest();
    QApplication::processEvents();
    ASSERT_EQ(List().count(), 2000);
    // More than none shows that painting did reach the model; fewer than 100 shows that it did not
    // go through the whole list.
    EXPECT_GT(List().Model().DecodedCount(), 0);
    EXPECT_LT(List().Model().DecodedCount(), 100);
}

// Another program (a second copy of the suite on the same settings) deletes and adds entries.
TEST_F(MailListTest, EntriesChangedElsewhereAreFollowed)
{
    Generate(20);
    List().Refresh();
    SqliteSettingsStore other(AppendName(suite_.appFolder, "settings.sqlite3"));
    // Read once before the deletions, so 4 and 19 mean places among the original 20 entries.
    const auto index = other.ReadSection(kMailIndexSection);
    ASSERT_TRUE(other.DeleteKey(kMailIndexSection, index[4].first));
    ASSERT_TRUE(other.DeleteKey(kMailIndexSection, index[19].first));
    ASSERT_TRUE(other.Write(kMailIndexSection, "Elsewhere....New", "+elsewhere.txt"));
    List().Refresh();
    ExpectRowsFollowTheIndex();
    // 20 entries less 2 plus 1 make 19, with the new entry last at row 18.
    EXPECT_EQ(List().count(), 19);
    EXPECT_EQ(List().TextAt(18), QStringLiteral("Elsewhere....New"));  // no such file: the key itself
}

// The rows follow whatever the index holds, and keep what was read of the rows that stay.
TEST(MailListModelTest, SyncFollowsTheEntries)
{
    using Pairs = SettingsStore::Pairs;
    // decodedAfter counts the start rows whose key and file both live on. In the third case b and
    // c are left, so it is 2; where b names file 7 instead of 2, its old text no longer counts and
    // 3 remain.
    const Pairs start = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    const struct {
        const char* what;
        Pairs entries;
        int decodedAfter;
    } cases[] = {
        {"added at the end", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}, 4},
        {"one gone in the middle", {{"a", "1"}, {"c", "3"}, {"d", "4"}}, 3},
        {"first and last gone, two added", {{"b", "2"}, {"x", "8"}, {"c", "3"}, {"y", "9"}}, 2},
        {"a key naming another file", {{"a", "1"}, {"b", "7"}, {"c", "3"}, {"d", "4"}}, 3},
        {"in another order", {{"d", "4"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}, 4},
        {"all gone", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailListModel model;
        model.SetMailFolder("/nonexistent");
        model.Sync(start);
        for (int row = 0; row < model.Count(); ++row)
            model.TextAt(row);
        model.Sync(c.entries);
        ASSERT_EQ(model.Count(), static_cast<int>(c.entries.size()));
        for (int row = 0; row < model.Count(); ++row) {
            EXPECT_EQ(model.KeyAt(row), c.entries[static_cast<std::size_t>(row)].first);
            EXPECT_EQ(model.FileAt(row), c.entries[static_cast<std::size_t>(row)].second);
        }
        // KeyAt and FileAt above do not decode, so the count still tells what Sync kept.
        EXPECT_EQ(model.DecodedCount(), c.decodedAfter);
    }
}

TEST_F(MailListTest, DateColumnIsEmptyWithoutADate)
{
    suite_.clock.now.second = 1;
    StoreMessage(*suite_.settings, suite_.mailFolder, "From: a\r\nSubject: undated\r\n\r\nx\r\n", suite_.clock.now);
    suite_.clock.now.second = 2;
    StoreMessage(*suite_.settings, suite_.mailFolder,
                 "From: b\r\nSubject: odd\r\nDate: yesterday, around noon\r\n\r\nx\r\n", suite_.clock.now);
    suite_.clock.now.second = 3;
    StoreMessage(*suite_.settings, suite_.mailFolder,
                 "From: c\r\nSubject: zoned\r\nDate: Sun, 13 Dec 2026 23:30:00 -0500\r\n\r\nx\r\n", suite_.clock.now);
    List().Refresh();
    ASSERT_EQ(List().count(), 3);
    // Row 0 has no Date header and row 1 has one that is not a date. Row 2 is 23:30 at five hours
    // behind UTC, which is 04:30 on the next day.
    EXPECT_EQ(List().DateAt(0), QString());
    EXPECT_EQ(List().DateAt(1), QString());
    EXPECT_EQ(List().DateAt(2), QStringLiteral("2026-12-14 04:30"));
}

// A narrowed list: the commands act on the rows shown, and Delete takes the selected message only.
TEST_F(MailListTest, DeleteInANarrowedListTakesTheSelectedMessageOnly)
{
    const std::vector<std::string> names = Generate(50);
    List().Refresh();
    std::vector<Shown> all = Rows();
    // The set has no order of its own; the rows come in the index's order, so row 1 is names[20].
    List().Narrow(std::unordered_set<std::string>{names[10], names[20], names[30]});
    ASSERT_EQ(List().count(), 3);
    EXPECT_EQ(List().FileAt(1), names[20]);

    // Row 1 counts in the narrowed list. Taken as a place in the whole list it would be names[1].
    List().setCurrentRow(1);
    static_cast<QPushButton*>(controls_.icons[3])->click();
    EXPECT_FALSE(FileExists(AppendName(suite_.mailFolder, names[20])));
    ASSERT_EQ(List().count(), 2);
    EXPECT_EQ(List().FileAt(0), names[10]);
    EXPECT_EQ(List().FileAt(1), names[30]);

    // nullopt lifts the narrowing. The 49 other rows must be back in their old order.
    List().Narrow(std::nullopt);
    all.erase(all.begin() + 20);
    EXPECT_EQ(Rows(), all);
    ExpectRowsFollowTheIndex();
}

}  // namespace
}  // namespace tess
