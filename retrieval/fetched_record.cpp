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
    static const char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(id.size() * 2);
    for (unsigned char c : id) {
        key += digits[c >> 4];
        key += digits[c & 15];
    }
    return key;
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

bool AlreadyStored(SettingsStore& settings, const std::string& mailFolder, const std::string& text)
{
    const std::string content = StoredContent(text, KindOf(text));
    const std::string listedName = settings.Read(kMailIndexSection, IndexKey(content), "");
    if (!listedName.empty() && ReadFileBytes(AppendName(mailFolder, listedName)) == content)
        return true;
    // Written but cut off before it was listed: list that copy rather than write a second one.
    std::set<std::string> listed;
    for (const auto& [key, name] : settings.ReadSection(kMailIndexSection))
        listed.insert(name);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || listed.count(name) || !entry.is_regular_file(error) ||
            entry.file_size(error) != content.size())
            continue;
        if (ReadFileBytes(entry.path().string()) == content)
            return IndexMessage(settings, mailFolder, name);
    }
    return false;
}

}  // namespace tess
