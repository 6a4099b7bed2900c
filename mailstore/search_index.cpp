/*
 * Keeps a full-text index of the message files of a mail folder in an SQLite database and answers
 * searches from it. Sync, Add and Remove merely queue a job under a mutex; one worker thread takes
 * the jobs in order and is the sole user of the writing connection, so its statements and
 * bookkeeping need no lock. Searches go through a separate reader with its own mutex. RunJob is
 * the centre of the worker: it opens the database, does the job, fills a new database again from
 * the known names, and replaces a damaged one once. Signals are emitted from the worker thread.
 */
#include "mailstore/search_index.h"

#include "mailstore/search_reader.h"
#include "platform/paths.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

// Stored in the database's user_version. OpenWriter keeps a database whose number matches, without
// looking at its tables, so a change to kSchema needs a new number to take effect.
constexpr int kSchemaVersion = kMailSearchSchemaVersion;

// The index of two-character beginnings makes the search box's second keystroke as quick as the
// later ones; longer beginnings are quick without one.
constexpr const char* kSchema =
    "CREATE TABLE files(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
    "mtime INTEGER NOT NULL);"
    "CREATE VIRTUAL TABLE mail USING fts5(sender, subject, text, tokenize = 'unicode61 remove_diacritics 2', "
    "prefix = '2');";

// Files per write transaction: large enough that a sync of tens of thousands is not held up by
// commits, small enough that searches see it progress.
constexpr int kBatchFiles = 256;
// The worker blocks nobody: it waits for another program's lock longer than a search does.
constexpr int kWriteBusyMs = 5000;

// The low byte of an SQLite result is its primary code. Masking lets extended codes count too:
// SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
bool Damaged(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// The text for a damaged index says it could not be replaced because RunJob gets here with such a
// code only after Recreate has been tried.
std::string Reason(int rc, const std::string& path)
{
    const std::string index = "The mail search index " + path;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return index + " is in use by another program. Close it, then search again.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return index + " is damaged and could not be replaced. Delete it; it will be rebuilt.";
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return index + " cannot be written. Check the permissions of its folder.";
    case SQLITE_FULL:
        return "The disk that holds the mail search index " + path + " is full.";
    case SQLITE_IOERR:
        return index + " cannot be read or written.";
    case SQLITE_NOMEM:
        return "There is not enough memory for the mail search index.";
    default:
        return index + " failed: " + sqlite3_errstr(rc) + ".";
    }
}

// A file counts as unchanged when both values are equal. A newer and an older time both count as a
// change, so a file restored from a backup is indexed again.
struct FileStamp {
    long long size = -1;
    long long mtime = -1;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& info)
{
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// Device and inode together identify a file whatever its name. EnsureOpen compares them to notice
// that the path now leads to another file than the open connection does.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> FileIdOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// The whole file and the stamp of what was read; nullopt when it cannot be read.
std::optional<std::pair<std::string, FileStamp>> ReadMessageFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::pair<std::string, FileStamp>> result;
    // The stamp comes from the open descriptor, before the reading starts. It belongs to the file
    // actually read, and if the file is changed meanwhile the older time stored here lets a later
    // sync see the difference.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t got = 0;
        bool failed = false;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file became shorter after fstat; what was read is kept and cut to its
            // real length below. Only a read error makes the result nullopt.
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (!failed) {
            bytes.resize(got);
            result.emplace(std::move(bytes), StampOf(info));
        }
    }
    ::close(fd);
    return result;
}

// Owns one prepared statement, which is why it cannot be copied: two owners would finalize it
// twice. It is reused for many rows; Run and Done bring it back to its unbound state after each
// use.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s_); }

    int Prepare(sqlite3* db, const char* sql)
    {
        sqlite3_finalize(s_);
        s_ = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    }
    void Finalize()
    {
        sqlite3_finalize(s_);
        s_ = nullptr;
    }
    sqlite3_stmt* get() const { return s_; }
    void Text(int index, const std::string& text)
    {
        // SQLITE_STATIC means SQLite keeps the pointer and takes no copy. The string must stay
        // alive and unchanged until Run or Done clears the bindings, so do not pass a temporary.
        sqlite3_bind_text64(s_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    void Int(int index, long long value) { sqlite3_bind_int64(s_, index, value); }
    int Step() { return sqlite3_step(s_); }
    // Steps to the end; SQLITE_OK when it got there.
    int Run()
    {
        int rc;
        while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {
        }
        // The reset ends the statement's hold on the database and makes it ready for the next use;
        // clearing the bindings drops the pointers to the caller's strings. rc was saved before,
        // so an error is still returned.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // After stepping by hand.
    int Done(int rc)
    {
        // A row is a success here as well, since Find stops after the first one. Column values
        // must have been read before this call, because the reset invalidates them.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }
    std::string ColumnText(int column) const
    {
        // The blob is fetched before its size, the order in which SQLite guarantees that both fit
        // together. Using the size keeps a name with a NUL byte whole.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s_, column));
        const int size = sqlite3_column_bytes(s_, column);
        return data && size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

int IntPragma(sqlite3* db, const char* sql, long long& value)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void RemoveDatabaseFiles(const std::string& path)
{
    // The side files go too: a write-ahead log or journal left behind belongs to the old database
    // and must not be met by a new one of the same name. A file that does not exist is no problem.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
}

enum class JobKind { Sync, Add, Remove };

// For a Sync, names is the complete list of files to be indexed, and may be empty. For Add and
// Remove it holds exactly one name, which RunJob takes with front().
struct Job {
    JobKind kind = JobKind::Sync;
    std::vector<std::string> names;
};

struct Indexed {
    long long id = 0;
    FileStamp stamp;
};

}  // namespace

// The mutex guards jobs and syncs, readMutex guards reader. The connection, its statements,
// openedAs, known, haveKnown and refill belong to the worker thread. The owner, path and
// mailFolder are set before that thread starts and stay as they are.
struct MailSearchIndex::State {
    MailSearchIndex* owner = nullptr;
    std::string path;
    std::string mailFolder;

    // Shared with the worker.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    int syncs = 0;  // queued or running
    // Atomic because the worker also reads it without the mutex, in the middle of a sync and while
    // waiting for a database lock.
    std::atomic<bool> stopping{false};
    std::thread worker;

    // The worker's connection.
    sqlite3* db = nullptr;
    FileId openedAs;
    Statement findFile, insertFile, updateFile, deleteFile, insertText, deleteText, allFiles;
    // What the last sync named, with the Adds and Removes since: what a database recreated in the
    // middle of other work is filled from again.
    std::unordered_set<std::string> known;
    bool haveKnown = false;
    // Set when OpenWriter has made a new database, cleared when a sync begins to fill it. Until a
    // first sync has named the files there is nothing to fill it from, and the flag stays set.
    bool refill = false;

    // The caller's read connection.
    std::mutex readMutex;
    std::optional<MailSearchReader> reader;

    void Run();
    void RunJob(const Job& job);
    int EnsureOpen();
    int OpenWriter(bool fresh);
    int Recreate();
    void CloseWriter();
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int Find(const std::string& name, std::optional<Indexed>& found);
    int Drop(long long id);
    int Store(const std::string& name, const std::optional<Indexed>& existing, const FileStamp& stamp,
              const SearchDocument& document);
    int IndexFile(const std::string& name, const std::optional<Indexed>& existing);
    int DoSync(const std::vector<std::string>& names);
    int DoAdd(const std::string& name);
    int DoRemove(const std::string& name);
    bool NewerSyncQueued() const;
    std::unordered_set<std::string> QueuedAdds() const;
    // The worker waits for another program's lock, but not past its own stop.
    static int BusyWait(void* state, int count);
};

MailSearchIndex::MailSearchIndex(std::string databasePath, std::string mailFolder, QObject* parent)
    : QObject(parent)
    , state_(std::make_unique<State>())
{
    state_->owner = this;
    state_->path = std::move(databasePath);
    state_->mailFolder = std::move(mailFolder);
    state_->reader.emplace(state_->path);
    // Started last, when the other fields are in place. The thread holds a plain pointer to State,
    // which is valid because the destructor joins the thread before state_ is released.
    state_->worker = std::thread([state = state_.get()] { state->Run(); });
}

MailSearchIndex::~MailSearchIndex()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Set under the mutex although it is atomic: otherwise the worker could test its
        // condition, miss the change and then go to sleep after the notification had passed.
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // Waits for the running job, which a sync cuts short at its next file. Jobs still queued are
    // dropped.
    state_->worker.join();
}

void MailSearchIndex::Sync(std::vector<std::string> fileNames)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->jobs.push_back({JobKind::Sync, std::move(fileNames)});
        // Counted in the same locked step as the queuing, so Syncing() is true as soon as Sync has
        // returned, unless the worker has already finished.
        ++state_->syncs;
    }
    state_->wake.notify_all();
}

void MailSearchIndex::Add(const std::string& fileName)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->jobs.push_back({JobKind::Add, {fileName}});
    }
    state_->wake.notify_all();
}

void MailSearchIndex::Remove(const std::string& fileName)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->jobs.push_back({JobKind::Remove, {fileName}});
    }
    state_->wake.notify_all();
}

bool MailSearchIndex::Syncing() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->syncs > 0;
}

std::optional<std::vector<std::string>> MailSearchIndex::Search(const std::string& typed)
{
    std::lock_guard<std::mutex> lock(state_->readMutex);
    // Searches wait for one another here, but not for the worker, which does not take this mutex.
    return state_->reader->Search(typed);
}

void MailSearchIndex::State::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Stopping goes before queued jobs, so closing does not wait for a long queue.
            if (stopping)
                break;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Runs without the mutex, so callers can queue further jobs meanwhile and the sync can
        // look into the queue itself.
        RunJob(job);
        if (job.kind == JobKind::Sync) {
            std::lock_guard<std::mutex> lock(mutex);
            --syncs;
        } else if (!stopping) {
            Q_EMIT owner->Updated();
        }
    }
    CloseWriter();
}

void MailSearchIndex::State::RunJob(const Job& job)
{
    // A damaged database found in the middle of a job is recreated, and the job done once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Checked for every job, since the database file may have been deleted between two jobs.
        int rc = EnsureOpen();
        if (rc == SQLITE_OK) {
            switch (job.kind) {
            case JobKind::Sync:
                rc = DoSync(job.names);
                break;
            case JobKind::Add:
                rc = DoAdd(job.names.front());
                break;
            case JobKind::Remove:
                rc = DoRemove(job.names.front());
                break;
            }
        }
        if (rc == SQLITE_OK) {
            // Example: the database was deleted and an Add comes next. EnsureOpen makes a new one,
            // DoAdd stores that single message, and this sync brings back the others. After a Sync
            // job refill is already false.
            if (refill && haveKnown && !stopping) {
                // The database was new: what earlier syncs indexed is indexed again.
                refill = false;
                // A copy is needed, because DoSync takes a vector and assigns known anew while it
                // reads the names.
                const std::vector<std::string> names(known.begin(), known.end());
                rc = DoSync(names);
            }
            if (rc == SQLITE_OK)
                return;
        }
        // Autocommit is off while a transaction is open. SQLite ends the transaction itself on
        // some errors, and then there is nothing left to roll back.
        if (db && sqlite3_get_autocommit(db) == 0)
            Exec("ROLLBACK");
        // Only the first attempt may recreate the database, so one that is damaged again at once
        // ends in Unavailable and not in a loop.
        if (Damaged(rc) && attempt == 0) {
            CloseWriter();
            rc = Recreate();
            if (rc == SQLITE_OK)
                continue;
        }
        // Closing makes the next job start with a fresh attempt to open. The failed job itself is
        // not queued again.
        CloseWriter();
        Q_EMIT owner->Unavailable(QString::fromUtf8(Reason(rc, path)));
        return;
    }
}

int MailSearchIndex::State::EnsureOpen()
{
    const std::optional<FileId> current = FileIdOf(path);
    if (db && current && *current == openedAs)
        return SQLITE_OK;
    // Deleted or replaced since it was opened.
    CloseWriter();
    const int rc = OpenWriter(!current);
    if (Damaged(rc)) {
        CloseWriter();
        return Recreate();
    }
    return rc;
}

// The connection must be closed before this is called, as both callers do, because the files are
// deleted under it. Success leaves refill set, so the contents come back through RunJob.
int MailSearchIndex::State::Recreate()
{
    RemoveDatabaseFiles(path);
    const int rc = OpenWriter(true);
    if (rc != SQLITE_OK)
        CloseWriter();
    return rc;
}

int MailSearchIndex::State::BusyWait(void* state, int count)
{
    const auto* s = static_cast<MailSearchIndex::State*>(state);
    // count is the number of earlier calls for the same lock. With 10 ms of sleep each, the 500th
    // repeat reaches 500 * 10 = 5000 and gives up; returning 0 makes SQLite report SQLITE_BUSY.
    if (s->stopping || count * 10 >= kWriteBusyMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// Opens or creates the database, brings its schema into being and prepares the statements. On an
// error db may still hold a half-opened connection, and the callers close it with CloseWriter.
int MailSearchIndex::State::OpenWriter(bool fresh)
{
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // Installed before the first statement, as even the change of journal mode can meet another
    // program's lock.
    sqlite3_busy_handler(db, BusyWait, this);
    // With a write-ahead log, readers go on while the worker writes. NORMAL may lose the latest
    // commits in a power failure but keeps the database consistent. A negative cache size counts
    // KiB: 32768 KiB are 32 MiB.
    rc = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-32768;");
    if (rc != SQLITE_OK)
        return rc;
    long long version = 0;
    long long tables = 0;
    rc = IntPragma(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK)
        rc = IntPragma(db, "SELECT count(*) FROM sqlite_master", tables);
    if (rc != SQLITE_OK)
        return rc;
    // A new file has version 0 as well, so the number alone does not tell an old schema from an
    // empty database; the count of tables does.
    if (version != kSchemaVersion && tables != 0) {
        // Another version's tables: built again from the files.
        CloseWriter();
        RemoveDatabaseFiles(path);
        return OpenWriter(true);
    }
    if (tables == 0) {
        // Tables and version number are committed together. If the program ends in between, the
        // next start finds an empty database and not tables without their version. IMMEDIATE takes
        // the write lock at the start.
        rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            rc = Exec(kSchema);
        if (rc == SQLITE_OK)
            rc = Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        if (rc == SQLITE_OK)
            rc = Exec("COMMIT");
        if (rc != SQLITE_OK)
            return rc;
        // Also reached for a file that existed but was empty, where the caller passed false.
        fresh = true;
    }
    const std::pair<Statement*, const char*> statements[] = {
        {&findFile, "SELECT id, size, mtime FROM files WHERE name = ?1"},
        {&insertFile, "INSERT INTO files(name, size, mtime) VALUES(?1, ?2, ?3)"},
        {&updateFile, "UPDATE files SET size = ?2, mtime = ?3 WHERE id = ?1"},
        {&deleteFile, "DELETE FROM files WHERE id = ?1"},
        {&insertText, "INSERT INTO mail(rowid, sender, subject, text) VALUES(?1, ?2, ?3, ?4)"},
        {&deleteText, "DELETE FROM mail WHERE rowid = ?1"},
        {&allFiles, "SELECT id, name, size, mtime FROM files"},
    };
    // Has to come after the schema, since preparing a statement fails when its tables do not
    // exist.
    for (const auto& [statement, sql] : statements) {
        rc = statement->Prepare(db, sql);
        if (rc != SQLITE_OK)
            return rc;
    }
    const std::optional<FileId> id = FileIdOf(path);
    if (!id)
        return SQLITE_CANTOPEN;
    openedAs = *id;
    if (fresh)
        refill = true;
    return SQLITE_OK;
}

void MailSearchIndex::State::CloseWriter()
{
    // Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until the
    // last one is finalized. With nothing open all of this has no effect, so it may be called
    // repeatedly.
    for (Statement* s : {&findFile, &insertFile, &updateFile, &deleteFile, &insertText, &deleteText, &allFiles})
        s->Finalize();
    sqlite3_close_v2(db);
    db = nullptr;
}

int MailSearchIndex::State::Find(const std::string& name, std::optional<Indexed>& found)
{
    found.reset();
    findFile.Text(1, name);
    const int rc = findFile.Step();
    if (rc == SQLITE_ROW)
        found = Indexed{sqlite3_column_int64(findFile.get(), 0),
                        {sqlite3_column_int64(findFile.get(), 1), sqlite3_column_int64(findFile.get(), 2)}};
    return findFile.Done(rc);
}

// files.id and the rowid of mail are the same number, and both rows must go together. This runs
// inside the caller's transaction, so a failure between the two deletions is rolled back.
int MailSearchIndex::State::Drop(long long id)
{
    deleteText.Int(1, id);
    int rc = deleteText.Run();
    if (rc == SQLITE_OK) {
        deleteFile.Int(1, id);
        rc = deleteFile.Run();
    }
    return rc;
}

// Replaces or creates both rows of a message and must run inside a transaction. A known file keeps
// its id: the old text is deleted, the stamp updated and the new text inserted under the same
// number.
int MailSearchIndex::State::Store(const std::string& name, const std::optional<Indexed>& existing,
                                  const FileStamp& stamp, const SearchDocument& document)
{
    long long id = 0;
    int rc;
    if (existing) {
        id = existing->id;
        deleteText.Int(1, id);
        rc = deleteText.Run();
        if (rc != SQLITE_OK)
            return rc;
        updateFile.Int(1, id);
        updateFile.Int(2, stamp.size);
        updateFile.Int(3, stamp.mtime);
        rc = updateFile.Run();
    } else {
        insertFile.Text(1, name);
        insertFile.Int(2, stamp.size);
        insertFile.Int(3, stamp.mtime);
        rc = insertFile.Run();
        // Must be read before the text is inserted, since that insert would change the last rowid.
        // After a failed insert the value is not used.
        id = sqlite3_last_insert_rowid(db);
    }
    if (rc != SQLITE_OK)
        return rc;
    insertText.Int(1, id);
    insertText.Text(2, document.from);
    insertText.Text(3, document.subject);
    insertText.Text(4, document.text);
    return insertText.Run();
}

// Indexes the named file unless it is indexed as it stands; a file that cannot be read is left
// as it is (a later sync tries again).
int MailSearchIndex::State::IndexFile(const std::string& name, const std::optional<Indexed>& existing)
{
    const std::string filePath = AppendName(mailFolder, name);
    struct stat info {};
    if (::stat(filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return SQLITE_OK;
    // This comparison makes a repeated sync cheap: an unchanged file costs one stat and is not
    // read.
    if (existing && existing->stamp == StampOf(info))
        return SQLITE_OK;
    const auto file = ReadMessageFile(filePath);
    if (!file)
        return SQLITE_OK;
    // Stores the stamp of the reading, not the one from stat above; the file may have changed
    // between the two.
    return Store(name, existing, file->second, SearchDocumentOf(file->first));
}

bool MailSearchIndex::State::NewerSyncQueued() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The running job was taken off the queue by Run, so a Sync found here was requested after it.
    for (const Job& job : jobs) {
        if (job.kind == JobKind::Sync)
            return true;
    }
    return false;
}

std::unordered_set<std::string> MailSearchIndex::State::QueuedAdds() const
{
    std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    for (const Job& job : jobs) {
        if (job.kind == JobKind::Add)
            names.insert(job.names.front());
    }
    return names;
}

int MailSearchIndex::State::DoSync(const std::vector<std::string>& names)
{
    // The whole table is read into memory first. That saves a query for each name, and the reading
    // statement is finished before the deletions start.
    std::unordered_map<std::string, Indexed> indexed;
    int rc;
    while ((rc = allFiles.Step()) == SQLITE_ROW) {
        indexed.emplace(allFiles.ColumnText(1),
                        Indexed{sqlite3_column_int64(allFiles.get(), 0),
                                {sqlite3_column_int64(allFiles.get(), 2), sqlite3_column_int64(allFiles.get(), 3)}});
    }
    rc = allFiles.Done(rc);
    if (rc != SQLITE_OK)
        return rc;

    std::unordered_set<std::string> named;
    std::vector<std::string> order;
    named.reserve(names.size());
    order.reserve(names.size());
    for (const std::string& name : names) {
        // Drops repeated names and keeps the order of first appearance: a, b, a becomes a, b. The
        // caller's order thus decides which messages can be found first.
        if (named.insert(name).second)
            order.push_back(name);
    }
    known = named;
    haveKnown = true;
    // This sync fills the database itself, so RunJob need not do it once more. If the database is
    // recreated later, OpenWriter sets the flag again.
    refill = false;

    // Files no longer named go first; one stored since the list was made is still on its way.
    const std::unordered_set<std::string> adding = QueuedAdds();
    // The deletions have a transaction of their own, so vanished messages leave the search results
    // before the longer indexing begins.
    rc = Exec("BEGIN");
    for (auto it = indexed.begin(); rc == SQLITE_OK && it != indexed.end();) {
        if (!named.count(it->first) && !adding.count(it->first)) {
            rc = Drop(it->second.id);
            it = indexed.erase(it);
        } else {
            ++it;
        }
    }
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    if (rc != SQLITE_OK)
        return rc;

    const int total = static_cast<int>(order.size());
    int done = 0;
    rc = Exec("BEGIN");
    for (const std::string& name : order) {
        if (rc != SQLITE_OK)
            break;
        // The queue is looked at once per batch, beginning with done == 0, so an outdated list is
        // given up before its first file. Stopping is tested for every file. The final Progress is
        // left out in this case.
        if (stopping || (done % kBatchFiles == 0 && NewerSyncQueued())) {
            // Everything indexed so far stays; the next sync goes on from there.
            return Exec("COMMIT");
        }
        const auto found = indexed.find(name);
        rc = IndexFile(name, found == indexed.end() ? std::nullopt : std::optional<Indexed>(found->second));
        ++done;
        // With 600 files there are commits after 256 and 512, and the last 88 are committed after
        // the loop; Progress reports 256, 512 and 600.
        if (rc == SQLITE_OK && done % kBatchFiles == 0) {
            rc = Exec("COMMIT");
            Q_EMIT owner->Progress(done, total);
            if (rc == SQLITE_OK)
                rc = Exec("BEGIN");
        }
    }
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    if (rc != SQLITE_OK)
        return rc;
    Q_EMIT owner->Progress(total, total);
    return SQLITE_OK;
}

int MailSearchIndex::State::DoAdd(const std::string& name)
{
    // Recorded before the database is touched: if it turns out damaged, the refill then includes
    // this name too.
    known.insert(name);
    std::optional<Indexed> existing;
    int rc = Exec("BEGIN");
    if (rc == SQLITE_OK)
        rc = Find(name, existing);
    if (rc == SQLITE_OK)
        rc = IndexFile(name, existing);
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    return rc;
}

int MailSearchIndex::State::DoRemove(const std::string& name)
{
    // Forgotten first, so that a refill does not bring the message back. A name that is not
    // indexed is no error; the transaction then commits without changes.
    known.erase(name);
    std::optional<Indexed> existing;
    int rc = Exec("BEGIN");
    if (rc == SQLITE_OK)
        rc = Find(name, existing);
    if (rc == SQLITE_OK && existing)
        rc = Drop(existing->id);
    if (rc == SQLITE_OK)
        rc = Exec("COMMIT");
    return rc;
}

std::string MailSearchDatabasePath(const std::string& mailFolder)
{
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path is accepted; an unset, empty or relative value leads to .cache in the
    // home folder.
    if (cache && cache[0] == '/')
        base = cache;
    else
        base = AppendName(HomeFolder(), ".cache");
    const std::string folder = AppendName(base, "vantiro");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // FNV-1a over the absolute path: stable from run to run, unlike std::hash.
    std::string absolute = std::filesystem::absolute(mailFolder, ec).lexically_normal().string();
    // Different spellings of one folder should give one database: "/a/./mail/" is normalized to
    // "/a/mail/" and then cut to "/a/mail". The root "/" keeps its slash. Symbolic links are not
    // resolved.
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : absolute) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[64];
    // 64 bits are 16 hex digits, zeros in front included, which makes 36 characters and fits name.
    // Changing the hash or this pattern leads to a new, empty database beside the old one.
    std::snprintf(name, sizeof name, "mail-search-%016llx.sqlite3", static_cast<unsigned long long>(hash));
    return AppendName(folder, name);
}

}  // namespace tess

// Compiled here rather than with the library's other meta-object code, so that a program using
// the search index alone does not pull in the mail windows.
#include "moc_search_index.cpp"
