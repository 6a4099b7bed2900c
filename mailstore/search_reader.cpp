/*
 * Answers a typed search from the database file: the text becomes an FTS5 expression, the path is
 * checked with stat, a connection is opened or reused, and its prepared statement collects the
 * names. The connection is kept between searches and dropped when the file is gone, has been
 * replaced or a step fails, so that a later search opens it afresh.
 */
#include "mailstore/search_reader.h"

#include "mailstore/search_query.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace tess {
namespace {

// The search box waits at most this long for another program's lock.
constexpr int kBusyMs = 100;

// Writes in place keep device and inode, a new file at the same path does not. The open connection
// holds the old inode, so its number cannot be reused meanwhile.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

struct MailSearchReader::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* search = nullptr;
    struct stat file {};

    // Also cleans up a half-made connection: SQLite accepts null for both calls, and a failed open
    // can still leave a handle to close.
    ~Connection()
    {
        sqlite3_finalize(search);
        sqlite3_close_v2(db);
    }
};

MailSearchReader::MailSearchReader(std::string databasePath)
    : path_(std::move(databasePath))
{
}

// Defaulted here because unique_ptr needs the complete Connection to delete it.
MailSearchReader::~MailSearchReader() = default;

std::optional<std::vector<std::string>> MailSearchReader::Search(const std::string& typed)
{
    std::vector<std::string> names;
    const std::string expression = SearchExpression(typed);
    if (expression.empty())
        return names;

    struct stat current {};
    if (::stat(path_.c_str(), &current) != 0) {
        // Not created yet: nothing is indexed.
        connection_.reset();
        return names;
    }
    if (connection_ && !SameFile(current, connection_->file))
        connection_.reset();  // recreated by the writer since
    if (!connection_) {
        auto connection = std::make_unique<Connection>();
        // Taken before opening: if the file is replaced in between, the next search sees a
        // difference and reopens.
        connection->file = current;
        // Never created here: only the writer makes the database.
        if (sqlite3_open_v2(path_.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            return std::nullopt;
        sqlite3_busy_timeout(connection->db, kBusyMs);
        sqlite3_stmt* version = nullptr;
        int rc = sqlite3_prepare_v2(connection->db, "PRAGMA user_version", -1, &version, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(version);
        // A database whose version was never set reads 0, not 2, and gives an empty list.
        const bool upToDate = rc == SQLITE_ROW && sqlite3_column_int(version, 0) == kMailSearchSchemaVersion;
        sqlite3_finalize(version);
        if (rc != SQLITE_ROW)
            return std::nullopt;
        if (!upToDate)
            return names;  // being built or rebuilt by the writer
        if (sqlite3_prepare_v3(connection->db,
                               "SELECT name FROM files WHERE id IN (SELECT rowid FROM mail WHERE mail MATCH ?1)", -1,
                               SQLITE_PREPARE_PERSISTENT, &connection->search, nullptr) != SQLITE_OK)
            return std::nullopt;
        connection_ = std::move(connection);
    }

    sqlite3_stmt* s = connection_->search;
    // SQLITE_STATIC makes no copy, so expression must stay unchanged until the bindings are
    // cleared.
    sqlite3_bind_text64(s, 1, expression.data(), expression.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 0));
        names.emplace_back(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    }
    // Ends the read transaction, which would otherwise pin an old snapshot between searches.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
        // Opened afresh next time: a damaged file is replaced by the writer.
        connection_.reset();
        // Names gathered before the failure are discarded, never returned as a partial result.
        return std::nullopt;
    }
    return names;
}

}  // namespace tess
