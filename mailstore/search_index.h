#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// What search sees of a stored message, decoded as the reading view decodes it (UTF-8).
struct SearchDocument {
    std::string from;     // decoded sender ("Ann Example <ann@example.org>")
    std::string subject;  // decoded
    std::string text;     // To and Cc, the body as plain text, the attachments' names
};

// From a stored file's bytes (wrapper and all). A MIME message is decoded (RFC 2047 words,
// transfer encodings, charsets), its HTML through the reading view's text conversion. An old
// plain message gives its "From:" and "Subject:" header lines and its text as stored (an HTML
// body as its text; bytes that are not UTF-8 read as Latin-1). Needs a QGuiApplication.
SearchDocument SearchDocumentOf(const std::string& fileBytes);

// The full-text index of one mail folder: an SQLite FTS5 database of its own (never the
// settings store), which can be deleted at any time and is rebuilt from the folder.
//
// One background thread writes (syncs and single messages, in the order asked); Search runs on
// the caller's thread over a read connection of its own (WAL), so searching works while a sync
// runs and finds what is indexed so far.
class MailSearchIndex : public QObject {
    Q_OBJECT
public:
    MailSearchIndex(std::string databasePath, std::string mailFolder, QObject* parent = nullptr);
    // Stops the worker after the file it is on; an unfinished sync is resumed by the next one.
    ~MailSearchIndex() override;

    // Brings the index in line with these file names (the mail index's values): indexes the files
    // not yet indexed or changed since (by size and modification time), drops the files not named.
    // In the background; a missing, corrupt or outdated database is recreated first. A file that
    // cannot be read is left out until a later sync. A newer Sync makes a running one stop early.
    void Sync(std::vector<std::string> fileNames);
    // One stored message (indexed again when it changed) / one deleted, queued behind whatever
    // runs. A sync never drops a file whose Add is waiting behind it.
    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);

    // File names of the indexed messages matching typed (see SearchExpression), in no particular
    // order; empty when typed holds nothing to search for or nothing is indexed yet. nullopt when
    // the index cannot be read (locked by another program, damaged): search is unavailable then.
    // Waits at most about 100 ms for a lock (see MailSearchReader).
    std::optional<std::vector<std::string>> Search(const std::string& typed);

    bool Syncing() const;  // a sync runs or is queued

Q_SIGNALS:
    // From the worker, delivered on the owner's thread: how far a sync is (files checked of the
    // files named); done == total when it has finished.
    void Progress(int done, int total);
    // A single message was added or removed (a search under way may find more or less now).
    void Updated();
    // The database could not be used or recreated (instead of the sync's last Progress); the
    // reason in words a user can act on. The next job tries again.
    void Unavailable(const QString& reason);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Where the index of a mail folder lives: in "vantiro/" under the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), one database per mail folder, named by a hash of the folder's
// absolute path. Creates the folder.
std::string MailSearchDatabasePath(const std::string& mailFolder);

}  // namespace tess
