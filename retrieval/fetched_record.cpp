/*
 * Remembers in the settings store how far each server message got, and finds copies that an
 * interrupted session left in the mail folder. Each id becomes a hex key whose value is one of two
 * words, so the state outlives the program. The marking and forgetting methods change single
 * entries or sets of them, while the checks against a server listing read the whole section. The
 * search for a copy goes by file content and does not use the recorded ids.
 */
#include "retrieval/fetched_record.h"

#include "mailstore/message_store.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace tess {

namespace {

const char* const kStoring = "storing";
const char* const kStored = "stored";

// Setting names compare without regard to case and unique ids do not: the key is the id in hex.
std::string KeyOf(const std::string& id)
{
    // Each byte gives two lower-case digits, high half first: "aB" becomes "6142". Ids differing
    // only in case thus get different keys.
    static const char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(id.size() * 2);
    for (unsigned char c : id) {
        key += digits[c >> 4];
        key += digits[c & 15];
    }
    return key;
}

std::string IdOf(const std::string& key)
{
    // Reverses KeyOf and relies on its lower-case digits; an odd last digit is dropped.
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string id;
    for (std::size_t i = 0; i + 1 < key.size(); i += 2)
        id += static_cast<char>(value(key[i]) * 16 + value(key[i + 1]));
    return id;
}

// "IMAP:mailbox:validity:uid" -> {"IMAP:mailbox:", "validity"}; other ids have no mailbox.
std::pair<std::string, std::string> MailboxAndValidity(const std::string& id)
{
    if (id.rfind("IMAP:", 0) != 0)
        return {};
    // Searching from the right lets the mailbox name hold colons itself. In "IMAP:INBOX:7:42" the
    // colons found are at 12 and 10, giving "IMAP:INBOX:" and "7". A position below 5 would be the
    // colon of the "IMAP:" prefix.
    const std::size_t uid = id.rfind(':');
    if (uid < 6)
        return {};
    const std::size_t validity = id.rfind(':', uid - 1);
    if (validity == std::string::npos || validity < 5)
        return {};
    return {id.substr(0, validity + 1), id.substr(validity + 1, uid - validity - 1)};
}

}  // namespace

FetchedRecord::FetchedRecord(SettingsStore& settings)
    : settings_(settings)
{
}

FetchedRecord::State FetchedRecord::Find(const std::string& id)
{
    const std::string value = settings_.Read(kFetchedSection, KeyOf(id), "");
    if (value == kStored)
        return State::Stored;
    if (value == kStoring)
        return State::Storing;
    // A missing entry and an unknown value both count as never fetched.
    return State::None;
}

bool FetchedRecord::MarkStoring(const std::string& id)
{
    return settings_.Write(kFetchedSection, KeyOf(id), kStoring);
}

bool FetchedRecord::MarkStored(const std::string& id)
{
    return settings_.Write(kFetchedSection, KeyOf(id), kStored);
}

void FetchedRecord::Forget(const std::string& id)
{
    settings_.DeleteKey(kFetchedSection, KeyOf(id));
}

void FetchedRecord::Forget(const std::vector<std::string>& ids)
{
    std::set<std::string> keys;
    for (const std::string& id : ids)
        keys.insert(KeyOf(id));
    const SettingsStore::Pairs recorded = settings_.ReadSection(kFetchedSection);
    // The usual case after a whole session: everything goes, in one write.
    if (std::all_of(recorded.begin(), recorded.end(), [&](const auto& pair) { return keys.count(pair.first) > 0; })) {
        settings_.DeleteSection(kFetchedSection);
        return;
    }
    for (const std::string& key : keys)
        settings_.DeleteKey(kFetchedSection, key);
}

// An empty listing clears the whole record, so call this only when the listing is known to be
// complete.
void FetchedRecord::KeepOnly(const std::map<int, std::string>& listed)
{
    std::set<std::string> keys;
    for (const auto& [number, id] : listed)
        keys.insert(KeyOf(id));
    for (const auto& [key, value] : settings_.ReadSection(kFetchedSection)) {
        if (!keys.count(key))
            settings_.DeleteKey(kFetchedSection, key);
    }
}

// Must run before KeepOnly, which deletes the old ids this compares. A recorded "IMAP:INBOX:7:42"
// against a listed "IMAP:INBOX:8:1" gives true.
bool FetchedRecord::Renumbered(const std::map<int, std::string>& listed)
{
    std::map<std::string, std::string> validities;
    for (const auto& [number, id] : listed) {
        auto [mailbox, validity] = MailboxAndValidity(id);
        if (!mailbox.empty())
            validities[mailbox] = validity;
    }
    if (validities.empty())
        return false;
    for (const auto& [key, value] : settings_.ReadSection(kFetchedSection)) {
        const auto [mailbox, validity] = MailboxAndValidity(IdOf(key));
        // An id without a mailbox yields an empty name, which is never in the map, so it cannot
        // match.
        const auto now = validities.find(mailbox);
        if (now != validities.end() && now->second != validity)
            return true;
    }
    return false;
}

bool AlreadyStored(SettingsStore& settings, const std::string& mailFolder, const std::string& text)
{
    const std::string content = StoredContent(text, KindOf(text));
    const std::string listedName = settings.Read(kMailIndexSection, IndexKey(content), "");
    // The index entry alone is not enough: the file must still hold the same bytes. An unreadable
    // file gives no value and compares unequal.
    if (!listedName.empty() && ReadFileBytes(AppendName(mailFolder, listedName)) == content)
        return true;
    // Written but cut off before it was listed: list that copy rather than write a second one.
    std::set<std::string> listed;
    for (const auto& [key, name] : settings.ReadSection(kMailIndexSection))
        listed.insert(name);
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder, error)) {
        const std::string name = entry.path().filename().string();
        // Dot names include the temporary files of WriteFileAtomic. Comparing sizes first avoids
        // reading files that cannot match.
        if (name.empty() || name[0] == '.' || listed.count(name) || !entry.is_regular_file(error) ||
            entry.file_size(error) != content.size())
            continue;
        if (ReadFileBytes(entry.path().string()) == content)
            return IndexMessage(settings, mailFolder, name);
    }
    return false;
}

}  // namespace tess
