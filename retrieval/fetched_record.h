#pragma once

#include <map>
#include <string>
#include <vector>

namespace tess {

class SettingsStore;

// The settings section that keeps the unique ids (UIDL) of messages taken from the server whose
// copy there has not yet gone for good: stored but not deleted in a completed session, or kept on
// the server on purpose ("Leave a copy of messages on the server").
inline constexpr const char* kFetchedSection = "Fetched";

// The record of fetched messages, by unique id. A message is marked Storing before it is written
// into the mail folder: a later session fetches it again and looks for the copy before storing
// it. A message kept on the server on purpose is marked Stored once it is listed, and is skipped.
class FetchedRecord {
public:
    enum class State { None, Storing, Stored };

    explicit FetchedRecord(SettingsStore& settings);

    State Find(const std::string& id);
    bool MarkStoring(const std::string& id);
    bool MarkStored(const std::string& id);
    void Forget(const std::string& id);
    void Forget(const std::vector<std::string>& ids);
    // Drops every id the server no longer lists (listed: number -> id).
    void KeepOnly(const std::map<int, std::string>& listed);
    // True when the record holds ids of a mailbox that the listing names with another validity
    // (IMAP ids "IMAP:mailbox:validity:uid"): the server has numbered that mailbox afresh.
    bool Renumbered(const std::map<int, std::string>& listed);

private:
    SettingsStore& settings_;
};

// True when the mail folder already holds text stored whole, listed or not; an unlisted copy is
// listed. For a message whose storing a cut session may or may not have finished.
bool AlreadyStored(SettingsStore& settings, const std::string& mailFolder, const std::string& text);

}  // namespace tess
