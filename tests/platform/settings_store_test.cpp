#include "platform/sqlite_settings_store.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tess {
namespace {

namespace fs = std::filesystem;
using Pairs = SettingsStore::Pairs;

constexpr int kShortBusyMs = 200;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tess-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/settings.sqlite3";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A raw connection, as a tool or another program would have.
    sqlite3* Raw() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        return db;
    }
    static std::string QueryText(sqlite3* db, const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        std::string out;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    std::string dir;
    std::string path;
};

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgConfigHome)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_CONFIG_HOME", (dir + "/cfg").c_str(), 1);
    EXPECT_EQ(SqliteSettingsStore::DefaultPath(), dir + "/cfg/vantiro/settings.sqlite3");
    EXPECT_TRUE(fs::is_directory(dir + "/cfg/vantiro"));

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    EXPECT_EQ(SqliteSettingsStore::DefaultPath(), dir + "/home/.config/vantiro/settings.sqlite3");
    EXPECT_TRUE(fs::is_directory(dir + "/home/.config/vantiro"));

    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(SettingsStoreTest, CreatesExactlyTheTableInWalMode)
{
    SqliteSettingsStore store(path);
    EXPECT_FALSE(fs::exists(path));  // opened at first use
    ASSERT_TRUE(store.Write("Settings", "Name", "Ann"));
    sqlite3* db = Raw();
    EXPECT_EQ(QueryText(db, "SELECT sql FROM sqlite_master WHERE name = 'entries'"),
              "CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT, application TEXT NOT NULL COLLATE "
              "NOCASE, section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT "
              "NULL, UNIQUE(application, section, key))");
    EXPECT_EQ(QueryText(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(db, "SELECT application || '/' || section || '/' || key || '=' || value FROM entries"),
              "VANTIRO/Settings/Name=Ann");
    EXPECT_EQ(QueryText(db, "SELECT typeof(value) FROM entries"), "text");
    sqlite3_close(db);
}

TEST_F(SettingsStoreTest, AbsentKeyGivesDefaultAndAbsentSectionNoPairs)
{
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "0");
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
    EXPECT_TRUE(store.ReadSection("Mail").empty());
    EXPECT_EQ(store.ErrorText(), "");
    ASSERT_TRUE(store.Write("Settings", "Name", "Ann"));
    EXPECT_EQ(store.Read("Settings", "Other", "0"), "0");
    EXPECT_EQ(store.Read("Elsewhere", "Name", "0"), "0");
    EXPECT_TRUE(store.ReadSection("Mail").empty());
    // An empty value is a value, not the default.
    ASSERT_TRUE(store.Write("Settings", "Empty", ""));
    EXPECT_EQ(store.Read("Settings", "Empty", "0"), "");
}

TEST_F(SettingsStoreTest, SectionKeepsOrderOfFirstWriting)
{
    SqliteSettingsStore store(path);
    ASSERT_TRUE(store.Write("Mail", "a", "1"));
    ASSERT_TRUE(store.Write("Mail", "b", "2"));
    ASSERT_TRUE(store.Write("Other", "x", "9"));
    ASSERT_TRUE(store.Write("Mail", "c", "3"));
    EXPECT_EQ(store.ReadSection("Mail"), (Pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}}));

    // Rewriting keeps the place.
    ASSERT_TRUE(store.Write("Mail", "a", "1b"));
    EXPECT_EQ(store.ReadSection("Mail"), (Pairs{{"a", "1b"}, {"b", "2"}, {"c", "3"}}));

    // A deleted key written again goes last.
    ASSERT_TRUE(store.DeleteKey("Mail", "b"));
    EXPECT_EQ(store.ReadSection("Mail"), (Pairs{{"a", "1b"}, {"c", "3"}}));
    ASSERT_TRUE(store.Write("Mail", "b", "2b"));
    EXPECT_EQ(store.ReadSection("Mail"), (Pairs{{"a", "1b"}, {"c", "3"}, {"b", "2b"}}));

    // Even when it was the last row of the table (AUTOINCREMENT never reuses an id).
    ASSERT_TRUE(store.DeleteKey("Mail", "b"));
    ASSERT_TRUE(store.Write("Mail", "d", "4"));
    ASSERT_TRUE(store.Write("Mail", "b", "2c"));
    EXPECT_EQ(store.ReadSection("Mail"), (Pairs{{"a", "1b"}, {"c", "3"}, {"d", "4"}, {"b", "2c"}}));
    EXPECT_EQ(store.ReadSection("Other"), (Pairs{{"x", "9"}}));
}

// A long section read again and again: only the keys first written since the last look come
// back, with how many pairs the section holds, so that a caller can tell an entry went elsewhere.
TEST_F(SettingsStoreTest, SectionTailHoldsOnlyWhatWasAdded)
{
    SqliteSettingsStore store(path);
    ASSERT_TRUE(store.Write("Mail", "a", "1"));
    ASSERT_TRUE(store.Write("Mail", "b", "2"));
    ASSERT_TRUE(store.Write("Other", "x", "9"));
    SettingsStore::SectionTail tail = store.ReadSectionAfter("Mail", 0);
    ASSERT_TRUE(tail.ok);
    EXPECT_TRUE(tail.whole);
    EXPECT_EQ(tail.added, (Pairs{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(tail.size, 2u);

    // Nothing new: nothing added, and the same mark again.
    const long long mark = tail.mark;
    tail = store.ReadSectionAfter("Mail", mark);
    EXPECT_FALSE(tail.whole);
    EXPECT_TRUE(tail.added.empty());
    EXPECT_EQ(tail.mark, mark);

    // A rewritten key keeps its place and is not new; another section's keys do not count. What
    // this object wrote, its caller knows: no count then.
    ASSERT_TRUE(store.Write("Mail", "a", "1b"));
    ASSERT_TRUE(store.Write("Other", "y", "8"));
    ASSERT_TRUE(store.Write("Mail", "c", "3"));
    ASSERT_TRUE(store.DeleteKey("Mail", "b"));
    tail = store.ReadSectionAfter("Mail", mark);
    EXPECT_EQ(tail.added, (Pairs{{"c", "3"}}));
    EXPECT_FALSE(tail.sized);
    EXPECT_GT(tail.mark, mark);

    // Another program's writes: the section's size comes along, and shows its deletion.
    {
        SqliteSettingsStore other(path);
        ASSERT_TRUE(other.DeleteKey("Mail", "a"));
        ASSERT_TRUE(other.Write("Mail", "d", "4"));
    }
    tail = store.ReadSectionAfter("Mail", tail.mark);
    EXPECT_EQ(tail.added, (Pairs{{"d", "4"}}));
    ASSERT_TRUE(tail.sized);
    EXPECT_EQ(tail.size, 2u);
    EXPECT_TRUE(store.ReadSectionAfter("Mail", tail.mark).added.empty());
    EXPECT_FALSE(store.ReadSectionAfter("Mail", tail.mark).sized);

    // A file that is not a database: not ok, and no pairs a caller could take for the section.
    const std::string garbage = dir + "/garbage.sqlite3";
    {
        std::ofstream out(garbage, std::ios::binary);
        out << std::string(4096, 'x');
    }
    SqliteSettingsStore broken(garbage, kSettingsApplication, kShortBusyMs);
    tail = broken.ReadSectionAfter("Mail", 0);
    EXPECT_FALSE(tail.ok);
    EXPECT_TRUE(tail.added.empty());
}

TEST_F(SettingsStoreTest, NamesCompareWithoutRegardToCase)
{
    SqliteSettingsStore store(path);
    ASSERT_TRUE(store.Write("Settings", "Name", "Ann"));
    EXPECT_EQ(store.Read("SETTINGS", "NAME", "0"), "Ann");
    EXPECT_EQ(store.Read("settings", "name", "0"), "Ann");

    ASSERT_TRUE(store.Write("sEtTiNgS", "nAmE", "Bob"));  // same key: rewritten, not added
    EXPECT_EQ(store.ReadSection("Settings"), (Pairs{{"Name", "Bob"}}));

    SqliteSettingsStore lower(path, "vantiro");
    EXPECT_EQ(lower.Read("Settings", "Name", "0"), "Bob");
    ASSERT_TRUE(lower.Write("SETTINGS", "Email", "b@x"));
    EXPECT_EQ(store.ReadSection("settings"), (Pairs{{"Name", "Bob"}, {"Email", "b@x"}}));

    ASSERT_TRUE(store.DeleteKey("SETTINGS", "EMAIL"));
    EXPECT_EQ(store.Read("Settings", "Email", "0"), "0");
    ASSERT_TRUE(store.DeleteSection("settINGS"));
    EXPECT_TRUE(lower.ReadSection("Settings").empty());

    // Another application is another set of sections.
    SqliteSettingsStore other(path, "OTHERAPP");
    ASSERT_TRUE(store.Write("Settings", "Name", "Ann"));
    EXPECT_EQ(other.Read("Settings", "Name", "0"), "0");
    ASSERT_TRUE(other.Write("Settings", "Name", "Zed"));
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "Ann");
    ASSERT_TRUE(other.DeleteSection("Settings"));
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "Ann");
}

TEST_F(SettingsStoreTest, DeleteKeyAndSection)
{
    SqliteSettingsStore store(path);
    ASSERT_TRUE(store.Write("Sort1", "Search", "x"));
    ASSERT_TRUE(store.Write("Sort1", "Action", "Delete"));
    ASSERT_TRUE(store.Write("Sort1", "Next", " "));
    ASSERT_TRUE(store.Write("Sort2", "Search", "y"));
    EXPECT_TRUE(store.DeleteKey("Sort1", "Nothing"));  // harmless
    EXPECT_TRUE(store.DeleteSection("Sort9"));         // harmless
    ASSERT_TRUE(store.DeleteSection("Sort1"));
    EXPECT_TRUE(store.ReadSection("Sort1").empty());
    EXPECT_EQ(store.Read("Sort1", "Search", "0"), "0");
    EXPECT_EQ(store.Read("Sort2", "Search", "0"), "y");
    EXPECT_EQ(store.ErrorText(), "");
}

TEST_F(SettingsStoreTest, ValuesAreBytes)
{
    std::string value = "Best wishes,\r\nAnn\r\n\r\n-- caf\xe9 \xff\x80\x01 end\r\n";
    value.push_back('\0');
    value += "after nul";
    {
        SqliteSettingsStore store(path);
        ASSERT_TRUE(store.Write("Settings", "Signature", value));
        EXPECT_EQ(store.Read("Settings", "Signature", "0"), value);
        ASSERT_TRUE(store.Write("Mail", "Caf\xe9 line", "m\xe9.txt"));
    }
    SqliteSettingsStore again(path);
    EXPECT_EQ(again.Read("Settings", "Signature", "0"), value);
    EXPECT_EQ(again.ReadSection("Mail"), (Pairs{{"Caf\xe9 line", "m\xe9.txt"}}));
    sqlite3* db = Raw();
    EXPECT_EQ(QueryText(db, "SELECT length(CAST(value AS BLOB)) FROM entries WHERE key = 'Signature'"),
              std::to_string(value.size()));
    sqlite3_close(db);
}

TEST_F(SettingsStoreTest, ReadsWhatAToolSeeded)
{
    sqlite3* db = Raw();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT, application TEXT NOT NULL "
                           "COLLATE NOCASE, section TEXT NOT NULL COLLATE NOCASE, key TEXT NOT NULL COLLATE NOCASE, "
                           "value TEXT NOT NULL, UNIQUE(application, section, key));"
                           "INSERT INTO entries(id, application, section, key, value) VALUES"
                           "(10, 'Vantiro', 'Channels', '7', 'Seven'),"
                           "(3, 'VANTIRO', 'Channels', '1', 'showone'),"
                           "(20, 'vantiro', 'CHANNELS', '2', 'Two');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.ReadSection("Channels"), (Pairs{{"1", "showone"}, {"7", "Seven"}, {"2", "Two"}}));
    ASSERT_TRUE(store.Write("Channels", "3", "Three"));
    EXPECT_EQ(store.ReadSection("channels").back(), (std::pair<std::string, std::string>{"3", "Three"}));
}

TEST_F(SettingsStoreTest, TwoStoreObjectsSeeEachOther)
{
    SqliteSettingsStore a(path);
    SqliteSettingsStore b(path);
    ASSERT_TRUE(a.Write("Settings", "VDO", "player"));
    EXPECT_EQ(b.Read("Settings", "VDO", "0"), "player");
    ASSERT_TRUE(b.Write("Settings", "VDO", "other"));
    EXPECT_EQ(a.Read("Settings", "VDO", "0"), "other");
    ASSERT_TRUE(b.DeleteKey("Settings", "VDO"));
    EXPECT_EQ(a.Read("Settings", "VDO", "0"), "0");
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE((i % 2 ? a : b).Write("List", "k" + std::to_string(i), std::to_string(i)));
    }
    const Pairs pairs = a.ReadSection("List");
    ASSERT_EQ(pairs.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(pairs[static_cast<std::size_t>(i)].first, "k" + std::to_string(i));
}

// Writers in three processes at once on one file: with the busy timeout nobody sees "locked".
TEST_F(SettingsStoreTest, ThreeProcessesWriteAndReadAtOnce)
{
    constexpr int kChildren = 2;
    constexpr int kKeys = 300;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);

    // The file exists before the processes start, as it does after the first start of the suite.
    {
        SqliteSettingsStore store(path);
        ASSERT_TRUE(store.Write("Settings", "Shared", "start"));
    }

    pid_t children[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1);  // wait until the parent opens the gate
            int failures = 0;
            SqliteSettingsStore store(path, kSettingsApplication, 10000);
            const std::string section = "Child" + std::to_string(c);
            for (int i = 0; i < kKeys; ++i) {
                if (!store.Write(section, "k" + std::to_string(i), std::to_string(i)))
                    ++failures;
                if (!store.Write("Settings", "Shared", section + "-" + std::to_string(i)))
                    ++failures;
                if (store.Read(section, "k" + std::to_string(i), "missing") != std::to_string(i))
                    ++failures;
                if (store.Read("Settings", "Shared", "missing") == "missing")
                    ++failures;
            }
            ::_exit(failures > 100 ? 100 : failures);
        }
        children[c] = pid;
    }
    ::close(gate[0]);
    ::close(gate[1]);  // go

    SqliteSettingsStore store(path, kSettingsApplication, 10000);
    int failures = 0;
    for (int i = 0; i < kKeys; ++i) {
        if (!store.Write("Parent", "k" + std::to_string(i), std::to_string(i)))
            ++failures;
        if (store.Read("Settings", "Shared", "missing") == "missing")
            ++failures;
        if (i % 50 == 0)
            store.ReadSection("Child0");
    }
    EXPECT_EQ(failures, 0) << store.ErrorText();

    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failures in a child process";
    }
    for (const std::string section : {"Parent", "Child0", "Child1"}) {
        const Pairs pairs = store.ReadSection(section);
        ASSERT_EQ(pairs.size(), static_cast<std::size_t>(kKeys)) << section;
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_EQ(pairs[static_cast<std::size_t>(i)].first, "k" + std::to_string(i));
            EXPECT_EQ(pairs[static_cast<std::size_t>(i)].second, std::to_string(i));
        }
    }
    EXPECT_EQ(store.ErrorText(), "");
}

// Several processes find no file and create it at the same moment.
TEST_F(SettingsStoreTest, ProcessesCreateTheFileAtOnce)
{
    constexpr int kChildren = 4;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1);
            SqliteSettingsStore store(path, kSettingsApplication, 10000);
            int failures = 0;
            for (int i = 0; i < 20; ++i) {
                if (!store.Write("Child" + std::to_string(c), "k" + std::to_string(i), "v")) {
                    ++failures;
                    std::fprintf(stderr, "child %d: %s\n", c, store.ErrorText().c_str());
                }
            }
            ::_exit(failures);
        }
        children[c] = pid;
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    SqliteSettingsStore store(path);
    for (int c = 0; c < kChildren; ++c)
        EXPECT_EQ(store.ReadSection("Child" + std::to_string(c)).size(), 20u);
}

TEST_F(SettingsStoreTest, FileThatIsNotADatabase)
{
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>((i * 37 + 11) & 0xff));
    }
    const auto before = fs::file_size(path);
    SqliteSettingsStore store(path, kSettingsApplication, kShortBusyMs);
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
    EXPECT_FALSE(store.ErrorText().empty());
    EXPECT_NE(store.ErrorText().find("not a settings database"), std::string::npos) << store.ErrorText();
    EXPECT_FALSE(store.Write("Settings", "Name", "Ann"));
    EXPECT_FALSE(store.DeleteKey("Settings", "Name"));
    EXPECT_FALSE(store.DeleteSection("Settings"));
    EXPECT_TRUE(store.ReadSection("Settings").empty());
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "0");
    EXPECT_FALSE(store.ErrorText().empty());
    EXPECT_EQ(fs::file_size(path), before);  // left as it was

    // Once the file is gone the same store object works.
    fs::remove(path);
    EXPECT_TRUE(store.Write("Settings", "Name", "Ann"));
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "Ann");
    EXPECT_EQ(store.ErrorText(), "");
}

TEST_F(SettingsStoreTest, FolderThatCannotHoldTheFile)
{
    SqliteSettingsStore store(dir + "/no/such/folder/settings.sqlite3", kSettingsApplication, kShortBusyMs);
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
    EXPECT_FALSE(store.Write("Settings", "Name", "Ann"));
    EXPECT_FALSE(store.ErrorText().empty());
}

// Another connection holds an exclusive transaction for longer than the busy timeout.
// With exclusiveFile the connection also keeps the whole file to itself (locking_mode=EXCLUSIVE),
// which blocks readers too; it can get that only while no other connection has the file open.
class Locker {
public:
    Locker(const std::string& path, bool exclusiveFile)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        if (exclusiveFile) {
            EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        EXPECT_EQ(sqlite3_exec(db_,
                               "BEGIN EXCLUSIVE;"
                               "CREATE TABLE IF NOT EXISTS locker(x);"
                               "INSERT INTO locker VALUES(1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~Locker() { Release(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    void Release()
    {
        if (db_) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// The other connection takes the file before this store's first use: reads give the default, writes
// fail, ErrorText says so; once the lock is released the same store object works.
TEST_F(SettingsStoreTest, LockedLongerThanTheBusyTimeoutThenReleased)
{
    {
        SqliteSettingsStore seed(path);
        ASSERT_TRUE(seed.Write("Settings", "Name", "Ann"));
    }
    Locker locker(path, true);
    SqliteSettingsStore store(path, kSettingsApplication, kShortBusyMs);
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
    EXPECT_NE(store.ErrorText().find("locked"), std::string::npos) << store.ErrorText();
    EXPECT_FALSE(store.Write("Settings", "Email", "a@x"));
    EXPECT_FALSE(store.ErrorText().empty());
    EXPECT_TRUE(store.ReadSection("Settings").empty());
    EXPECT_FALSE(store.DeleteSection("Settings"));
    EXPECT_FALSE(store.ErrorText().empty());

    locker.Release();
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "Ann");
    EXPECT_EQ(store.ErrorText(), "");
    EXPECT_TRUE(store.Write("Settings", "Email", "a@x"));
    EXPECT_EQ(store.ReadSection("Settings"), (Pairs{{"Name", "Ann"}, {"Email", "a@x"}}));

    // Locked again while this store is open: in WAL mode it keeps reading the last committed
    // values, and its writes wait for the busy timeout, then fail.
    Locker again(path, false);
    EXPECT_FALSE(store.Write("Settings", "Name", "Bob"));
    EXPECT_NE(store.ErrorText().find("locked"), std::string::npos) << store.ErrorText();
    EXPECT_FALSE(store.DeleteKey("Settings", "Name"));
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "Ann");
    again.Release();
    EXPECT_TRUE(store.Write("Settings", "Name", "Bob"));
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "Bob");
    EXPECT_EQ(store.ErrorText(), "");
}

// Start-up and Save are bursts of calls: once one finds the file locked, the rest are not tried
// (each would wait out the busy timeout again); the next burst tries afresh.
TEST_F(SettingsStoreTest, BurstStopsTryingAfterTheFirstFailure)
{
    {
        SqliteSettingsStore seed(path);
        ASSERT_TRUE(seed.Write("Settings", "Name", "Ann"));
    }
    Locker locker(path, true);
    SqliteSettingsStore store(path, kSettingsApplication, kShortBusyMs);
    {
        const SettingsBurst burst(store);
        EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
        locker.Release();
        // Free now, but this burst has given up on the store.
        {
            const SettingsBurst inner(store);
            EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
        }
        EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
        EXPECT_FALSE(store.Write("Settings", "Email", "a@x"));
        EXPECT_TRUE(store.ReadSection("Settings").empty());
        EXPECT_FALSE(store.DeleteKey("Settings", "Name"));
        EXPECT_NE(store.ErrorText().find("locked"), std::string::npos) << store.ErrorText();
    }
    const SettingsBurst next(store);
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "Ann");
    EXPECT_TRUE(store.Write("Settings", "Email", "a@x"));
    EXPECT_EQ(store.ErrorText(), "");
}

// A file created by another program that still holds it locked (no table yet): the store cannot
// even create its table, and works once the lock is gone.
TEST_F(SettingsStoreTest, NewFileLockedAtFirstUseWorksLater)
{
    Locker locker(path, true);
    SqliteSettingsStore store(path, kSettingsApplication, kShortBusyMs);
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "dflt");
    EXPECT_FALSE(store.ErrorText().empty());
    EXPECT_FALSE(store.Write("Settings", "Name", "Ann"));
    locker.Release();
    EXPECT_TRUE(store.Write("Settings", "Name", "Ann")) << store.ErrorText();
    EXPECT_EQ(store.Read("Settings", "Name", "dflt"), "Ann");
    EXPECT_EQ(store.ErrorText(), "");
}

TEST_F(SettingsStoreTest, WaitsForAShortLock)
{
    {
        SqliteSettingsStore seed(path);
        ASSERT_TRUE(seed.Write("Settings", "Name", "Ann"));
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked before this process opens the file, so the child shares no SQLite state with us.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE entries SET value = 'Locked' WHERE key = 'Name';",
                              nullptr, nullptr, nullptr);
        (void)::write(ready[1], "x", 1);
        ::usleep(400 * 1000);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The other process holds the write lock; our write waits for it within the busy timeout.
    SqliteSettingsStore store(path, kSettingsApplication, 5000);
    EXPECT_TRUE(store.Write("Settings", "Name", "Bob")) << store.ErrorText();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(store.Read("Settings", "Name", "0"), "Bob");
}

}  // namespace
}  // namespace tess
