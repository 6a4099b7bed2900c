#include "mailstore/message_store.h"
#include "platform/text.h"

#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"

#include <cstdio>
#include <string_view>

namespace tess {

namespace {

const char* const kWrapperStart =
    "<html><head><Title>Tessarine</title></head><body "
    "bgcolor ="
    "#ffffff "
    "vlink ="
    "#006633"
    ">"
    "<!--";
const char* const kWrapperEnd = "</body></html>";

}  // namespace

MessageKind KindOf(const std::string& text)
{
    return text.find("</") != std::string::npos ? MessageKind::Html : MessageKind::Plain;
}

std::string StoredContent(const std::string& text, MessageKind kind)
{
    std::string content;
    if (kind == MessageKind::Html) {
        const std::string start = kWrapperStart;
        const std::string end = kWrapperEnd;
        content.reserve(start.size() + text.size() + end.size() + 2);
        content += start;
        content += text;
        content += end;
    } else {
        content.reserve(text.size() + 2);
        content += text;
    }
    content += "\r\n";
    return content;
}

std::string StoredFileName(const LocalTime& now, MessageKind kind)
{
    return "+" + std::to_string(now.day) + std::to_string(now.minute) + std::to_string(now.second) +
           (kind == MessageKind::Html ? ".htm" : ".txt");
}

std::string IndexKey(const std::string& fileBytes)
{
    // Looked at in place, since a stored message may be many megabytes long.
    std::string sender;
    std::string subject;
    ForEachLine(fileBytes, [&](std::string_view line) {
        if (StartsUpper(line, "FROM:"))
            sender = Mid(line, 6, 20);
        else if (StartsUpper(line, "SUBJECT:"))
            subject = Mid(line, 9, 30);
    });
    return sender + "...." + subject;
}

namespace {

// Writes the stored file's bytes under a free name; the bare name, or empty.
std::string WriteStoredFile(const std::string& mailFolder, const std::string& content, MessageKind kind,
                            const LocalTime& now, FileFlush flush)
{
    const std::string path = FreeFileName(AppendName(mailFolder, StoredFileName(now, kind)));
    if (!WriteFileAtomic(path, content, flush))
        return {};
    return path.substr(path.rfind('/') + 1);
}

bool IndexStoredBytes(SettingsStore& settings, const std::string& fileName, const std::string& bytes)
{
    // Every notification and every thread with one person shares a key; an entry written over
    // would take the older message out of the list, so a key taken by another file gets a suffix.
    const std::string base = IndexKey(bytes);
    std::string key = base;
    for (int n = 2;; ++n) {
        const std::string taken = settings.Read(kMailIndexSection, key, "");
        if (taken.empty() || taken == fileName)
            break;
        key = base + " (" + std::to_string(n) + ")";
    }
    return settings.Write(kMailIndexSection, key, fileName);
}

}  // namespace

std::string WriteStoredMessage(const std::string& mailFolder, const std::string& text, const LocalTime& now,
                               FileFlush flush)
{
    const MessageKind kind = KindOf(text);
    return WriteStoredFile(mailFolder, StoredContent(text, kind), kind, now, flush);
}

bool IndexMessage(SettingsStore& settings, const std::string& mailFolder, const std::string& fileName)
{
    const auto bytes = ReadFileBytes(AppendName(mailFolder, fileName));
    return bytes && IndexStoredBytes(settings, fileName, *bytes);
}

std::string StoreMessage(SettingsStore& settings, const std::string& mailFolder, const std::string& text,
                         const LocalTime& now, FileFlush flush)
{
    // The bytes just written are indexed without reading the file back.
    const MessageKind kind = KindOf(text);
    const std::string content = StoredContent(text, kind);
    const std::string name = WriteStoredFile(mailFolder, content, kind, now, flush);
    if (!name.empty() && !IndexStoredBytes(settings, name, content)) {
        // A file the mail list does not name is out of the user's reach: better the message stays
        // on the server for a later check than that it is deleted there.
        std::remove(AppendName(mailFolder, name).c_str());
        return {};
    }
    return name;
}

std::string MessageTextOf(const std::string& fileBytes)
{
    std::string text = fileBytes;
    const std::string start = kWrapperStart;
    const std::string end = std::string(kWrapperEnd) + "\r\n";
    if (text.rfind(start, 0) == 0) {
        text.erase(0, start.size());
        if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            text.erase(text.size() - end.size());
        return text;
    }
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.erase(text.size() - 2);
    return text;
}

}  // namespace tess
