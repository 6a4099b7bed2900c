#pragma once

#include "platform/settings_store.h"

#include <chrono>
#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tess {

// The settings store in one SQLite file that both programs share (WAL mode, a busy timeout).
// The file is opened at the first use, and opened again after a failure, so a store that was
// locked or unreadable at one moment works again once the cause is gone. Nothing throws.
class SqliteSettingsStore : public SettingsStore {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    explicit SqliteSettingsStore(std::string path, std::string application = kSettingsApplication,
                                 int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    // $XDG_CONFIG_HOME/vantiro/settings.sqlite3 (default ~/.config/vantiro/); creates the folder.
    static std::string DefaultPath();

    std::string Read(const std::string& section, const std::string& key, const std::string& defaultValue) override;
    bool Write(const std::string& section, const std::string& key, const std::string& value) override;
    bool DeleteKey(const std::string& section, const std::string& key) override;
    bool DeleteSection(const std::string& section) override;
    Pairs ReadSection(const std::string& section) override;
    SectionTail ReadSectionAfter(const std::string& section, long long mark) override;
    std::string ErrorText() const override;
    void BeginBurst() override;
    void EndBurst() override;
    // Syncs the write-ahead log and the database file, which commits do not (synchronous=NORMAL).
    bool Sync() override;

    const std::string& Path() const { return path_; }

private:
    enum Statement { kRead, kWrite, kDeleteKey, kDeleteSection, kReadSection, kReadTail, kCountSection, kDataVersion, kStatementCount };

    // Opens the file and sets it up (WAL, the table) unless already open; retries while busy.
    bool Open();
    int OpenOnce();
    // True (after a short pause) when a call that failed with rc should be tried again.
    bool RetryAfterBusy(int rc, std::chrono::steady_clock::time_point start) const;
    void Close();
    sqlite3_stmt* Prepare(Statement which);
    // Runs a statement that returns no rows.
    bool Execute(Statement which, std::initializer_list<const std::string*> params);
    // Records the failure of the last call on the connection; closes it unless it was only busy.
    void Fail(int code);
    // A call has failed for good: the rest of the burst, if one is open, is not tried.
    void GiveUp();

    std::string path_;
    std::string application_;
    int busyTimeoutMs_;
    sqlite3* db_ = nullptr;
    long long dataVersion_ = -1;  // as ReadSectionAfter last saw it
    sqlite3_stmt* statements_[kStatementCount] = {};
    std::string error_;
    int burstDepth_ = 0;
    bool burstFailed_ = false;
};

}  // namespace tess
