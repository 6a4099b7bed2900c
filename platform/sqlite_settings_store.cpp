#include "platform/sqlite_settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.h"

namespace tess {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "application TEXT NOT NULL COLLATE NOCASE, section TEXT NOT NULL COLLATE NOCASE, "
    "key TEXT NOT NULL COLLATE NOCASE, value TEXT NOT NULL, UNIQUE(application, section, key));";

constexpr const char* kStatementText[] = {
    // kRead
    "SELECT value FROM entries WHERE application = ?1 AND section = ?2 AND key = ?3",
    // kWrite: an existing key keeps its row, and so its place in the section.
    "INSERT INTO entries(application, section, key, value) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(application, section, key) DO UPDATE SET value = excluded.value",
    // kDeleteKey
    "DELETE FROM entries WHERE application = ?1 AND section = ?2 AND key = ?3",
    // kDeleteSection
    "DELETE FROM entries WHERE application = ?1 AND section = ?2",
    // kReadSection
    "SELECT key, value FROM entries WHERE application = ?1 AND section = ?2 ORDER BY id",
    // kReadTail: the rows after a mark, found by their ids (the unary plus keeps the section's index
    // out, which would visit every row of the section).
    "SELECT id, key, value FROM entries WHERE id > CAST(?3 AS INTEGER) AND +application = ?1 AND +section = ?2 "
    "ORDER BY id",
    // kCountSection
    "SELECT count(*), coalesce(max(id), 0) FROM entries WHERE application = ?1 AND section = ?2",
    // kDataVersion: changes when another connection has committed since this one last asked.
    "PRAGMA data_version",
};

// The answer of a journal_mode pragma.
int ReadMode(void* mode, int columns, char** values, char**)
{
    if (columns > 0 && values[0])
        *static_cast<std::string*>(mode) = values[0];
    return 0;
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Binds the parameters, steps through the rows (handing each to onRow), then resets the statement.
// Returns SQLITE_DONE when all went well, else the failing code.
template <typename OnRow>
int Run(sqlite3_stmt* s, std::initializer_list<const std::string*> params, OnRow onRow)
{
    int rc = SQLITE_OK;
    int index = 1;
    for (const std::string* p : params) {
        // The exact byte length: values may hold any bytes, CR LF and 8-bit characters included.
        rc = sqlite3_bind_text64(s, index++, p->data(), p->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc != SQLITE_OK)
            break;
    }
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            onRow(s);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

void NoRows(sqlite3_stmt*) {}

std::string ColumnText(sqlite3_stmt* s, int column)
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, column));
    const int size = sqlite3_column_bytes(s, column);
    if (!data || size <= 0)
        return std::string();
    return std::string(data, static_cast<std::size_t>(size));
}

std::string Describe(int code, const std::string& path, const char* detail)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "The settings file " + path + " is locked by another program.";
    case SQLITE_NOTADB:
        return "The settings file " + path + " is not a settings database.";
    case SQLITE_CORRUPT:
        return "The settings file " + path + " is damaged.";
    case SQLITE_CANTOPEN:
        return "The settings file " + path + " cannot be opened.";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "The settings file " + path + " cannot be written.";
    case SQLITE_FULL:
        return "The disk that holds the settings file " + path + " is full.";
    case SQLITE_IOERR:
        return "The settings file " + path + " cannot be read or written.";
    case SQLITE_NOMEM:
        return "There is not enough memory for the settings store.";
    default:
        break;
    }
    std::string text = "The settings store " + path + " failed";
    if (detail && *detail)
        text += std::string(": ") + detail;
    return text + ".";
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path, std::string application, int busyTimeoutMs)
    : path_(std::move(path)), application_(std::move(application)), busyTimeoutMs_(busyTimeoutMs)
{
}

SqliteSettingsStore::~SqliteSettingsStore()
{
    Close();
}

std::string SqliteSettingsStore::DefaultPath()
{
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        base = config;
    else
        base = AppendName(HomeFolder(), ".config");
    const std::string folder = AppendName(base, "vantiro");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return AppendName(folder, "settings.sqlite3");
}

bool SqliteSettingsStore::Open()
{
    if (db_)
        return true;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int rc = OpenOnce();
        if (rc == SQLITE_OK)
            return true;
        Fail(rc);
        Close();  // also when only busy: the next attempt opens again and sets the file up
        if (!RetryAfterBusy(rc, start))
            return false;
    }
}

int SqliteSettingsStore::OpenOnce()
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // Reading the journal mode is the first access to the file: a file that is not a database
    // fails here. Switching to WAL needs the file to itself for a moment; it is done only when the
    // file is not in WAL mode yet. If WAL cannot be had (no shared memory), the old mode stays.
    std::string mode;
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (const unsigned char* text = sqlite3_column_text(s, 0))
                mode = reinterpret_cast<const char*>(text);
            rc = SQLITE_OK;
        }
        const int finalRc = sqlite3_finalize(s);
        if (rc == SQLITE_DONE)
            rc = finalRc;
    }
    if (rc == SQLITE_OK && mode != "wal")
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", ReadMode, &mode, nullptr);
    // In WAL a commit without its own flush is still safe against corruption; the disk catches up
    // at checkpoints and at Sync (the mail check makes its work durable before QUIT).
    if (rc == SQLITE_OK && mode == "wal")
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    return rc;
}

bool SqliteSettingsStore::RetryAfterBusy(int rc, std::chrono::steady_clock::time_point start) const
{
    // SQLite answers "busy" at once, without waiting, where waiting could deadlock (two connections
    // that both want to write, or one switching the file to WAL). Such a call is tried again until
    // the busy timeout has passed; a call that has already waited that long is not.
    const int primary = rc & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        return false;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed >= std::chrono::milliseconds(busyTimeoutMs_))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

void SqliteSettingsStore::Close()
{
    for (auto& s : statements_) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    dataVersion_ = -1;  // a new connection counts its versions afresh
}

sqlite3_stmt* SqliteSettingsStore::Prepare(Statement which)
{
    if (!Open())
        return nullptr;
    sqlite3_stmt*& s = statements_[which];
    if (!s) {
        const int rc = sqlite3_prepare_v3(db_, kStatementText[which], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            s = nullptr;
            Fail(rc);
            return nullptr;
        }
    }
    return s;
}

void SqliteSettingsStore::Fail(int code)
{
    error_ = Describe(code, path_, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    const int primary = code & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        Close();
}

void SqliteSettingsStore::GiveUp()
{
    if (burstDepth_ > 0)
        burstFailed_ = true;
}

void SqliteSettingsStore::BeginBurst()
{
    ++burstDepth_;
}

void SqliteSettingsStore::EndBurst()
{
    if (burstDepth_ > 0 && --burstDepth_ == 0)
        burstFailed_ = false;
}

std::string SqliteSettingsStore::Read(const std::string& section, const std::string& key,
                                      const std::string& defaultValue)
{
    if (burstFailed_)
        return defaultValue;
    const auto start = std::chrono::steady_clock::now();
    std::string value;
    bool found = false;
    for (;;) {
        sqlite3_stmt* s = Prepare(kRead);
        if (!s) {
            GiveUp();
            return defaultValue;
        }
        found = false;
        const int rc = Run(s, {&application_, &section, &key}, [&](sqlite3_stmt* row) {
            value = ColumnText(row, 0);
            found = true;
        });
        if (rc == SQLITE_DONE)
            break;
        Fail(rc);
        if (!RetryAfterBusy(rc, start)) {
            GiveUp();
            return defaultValue;
        }
    }
    error_.clear();
    return found ? value : defaultValue;
}

bool SqliteSettingsStore::Execute(Statement which, std::initializer_list<const std::string*> params)
{
    if (burstFailed_)
        return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        sqlite3_stmt* s = Prepare(which);
        if (!s) {
            GiveUp();
            return false;
        }
        const int rc = Run(s, params, NoRows);
        if (rc == SQLITE_DONE)
            break;
        Fail(rc);
        if (!RetryAfterBusy(rc, start)) {
            GiveUp();
            return false;
        }
    }
    error_.clear();
    return true;
}

bool SqliteSettingsStore::Write(const std::string& section, const std::string& key, const std::string& value)
{
    return Execute(kWrite, {&application_, &section, &key, &value});
}

bool SqliteSettingsStore::DeleteKey(const std::string& section, const std::string& key)
{
    return Execute(kDeleteKey, {&application_, &section, &key});
}

bool SqliteSettingsStore::DeleteSection(const std::string& section)
{
    return Execute(kDeleteSection, {&application_, &section});
}

SettingsStore::Pairs SqliteSettingsStore::ReadSection(const std::string& section)
{
    if (burstFailed_)
        return Pairs();
    const auto start = std::chrono::steady_clock::now();
    Pairs pairs;
    for (;;) {
        sqlite3_stmt* s = Prepare(kReadSection);
        if (!s) {
            GiveUp();
            return Pairs();
        }
        pairs.clear();
        const int rc = Run(s, {&application_, &section},
                           [&](sqlite3_stmt* row) { pairs.emplace_back(ColumnText(row, 0), ColumnText(row, 1)); });
        if (rc == SQLITE_DONE)
            break;
        Fail(rc);
        if (!RetryAfterBusy(rc, start)) {
            GiveUp();
            return Pairs();
        }
    }
    error_.clear();
    return pairs;
}

SettingsStore::SectionTail SqliteSettingsStore::ReadSectionAfter(const std::string& section, long long mark)
{
    SectionTail tail;
    tail.whole = mark <= 0;
    if (burstFailed_) {
        tail.ok = false;
        return tail;
    }
    const std::string after = std::to_string(std::max(mark, 0LL));
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        sqlite3_stmt* rows = Prepare(kReadTail);
        sqlite3_stmt* count = rows ? Prepare(kCountSection) : nullptr;
        sqlite3_stmt* dataVersion = count ? Prepare(kDataVersion) : nullptr;
        if (!dataVersion) {
            GiveUp();
            tail.ok = false;
            return tail;
        }
        tail.added.clear();
        tail.mark = std::max(mark, 0LL);
        // The rows, the count and the data version in one read transaction, so that they agree.
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        int rc = Run(rows, {&application_, &section, &after}, [&](sqlite3_stmt* row) {
            tail.mark = std::max(tail.mark, static_cast<long long>(sqlite3_column_int64(row, 0)));
            tail.added.emplace_back(ColumnText(row, 1), ColumnText(row, 2));
        });
        // Counting visits every entry of the section: only when another connection has written
        // since this one last looked (what this one wrote, its caller knows of).
        long long version = -1;
        if (rc == SQLITE_DONE)
            rc = Run(dataVersion, {}, [&](sqlite3_stmt* row) { version = sqlite3_column_int64(row, 0); });
        tail.sized = tail.whole || version != dataVersion_;
        if (rc == SQLITE_DONE && tail.sized) {
            rc = Run(count, {&application_, &section}, [&](sqlite3_stmt* row) {
                tail.size = static_cast<std::size_t>(sqlite3_column_int64(row, 0));
                tail.mark = std::max(tail.mark, static_cast<long long>(sqlite3_column_int64(row, 1)));
            });
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_DONE)
            dataVersion_ = version;
        if (rc == SQLITE_DONE)
            break;
        Fail(rc);
        if (!RetryAfterBusy(rc, start)) {
            GiveUp();
            tail.added.clear();
            tail.ok = false;
            return tail;
        }
    }
    error_.clear();
    return tail;
}

std::string SqliteSettingsStore::ErrorText() const
{
    return error_;
}

bool SqliteSettingsStore::Sync()
{
    // What SQLite itself would sync at each commit under synchronous=FULL: the log, then the file.
    const bool log = SyncFile(path_ + "-wal");
    const bool file = SyncFile(path_);
    return log && file;
}

}  // namespace tess
