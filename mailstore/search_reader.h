#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// The mail search database's tables (written by MailSearchIndex): a database of another version
// is rebuilt by the writer and found empty by a reader until then.
inline constexpr int kMailSearchSchemaVersion = 2;

// A read connection to a mail search database, for one thread. It is opened at the first search
// and again after the writer has recreated the file; it never creates or changes the database.
class MailSearchReader {
public:
    explicit MailSearchReader(std::string databasePath);
    ~MailSearchReader();
    MailSearchReader(const MailSearchReader&) = delete;
    MailSearchReader& operator=(const MailSearchReader&) = delete;

    // File names of the messages matching typed (see SearchExpression), in no particular order;
    // empty when typed holds nothing to search for or nothing is indexed yet. nullopt when the
    // database cannot be read (locked by another program, damaged); it waits at most about 100 ms
    // for a lock.
    std::optional<std::vector<std::string>> Search(const std::string& typed);

private:
    struct Connection;
    std::string path_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace tess
