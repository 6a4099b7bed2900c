#pragma once

#include "platform/clock.h"
#include "platform/textfile.h"

#include <string>

namespace tess {

class SettingsStore;

// The settings section that maps list keys to stored message files.
inline constexpr const char* kMailIndexSection = "Mail";

enum class MessageKind { Html, Plain };

// HTML when the received text holds "</" anywhere (headers included), else plain.
MessageKind KindOf(const std::string& text);

// The bytes of the stored file: for the HTML kind the text inside the wrapper whose comment hides
// the header lines; for the plain kind the text alone. Both end with CR LF.
std::string StoredContent(const std::string& text, MessageKind kind);

// The message text a stored file holds: without the HTML kind's wrapper head and tail, or the
// plain kind's final CR LF. Other bytes are given back as they are.
std::string MessageTextOf(const std::string& fileBytes);

// "+" day minute second "." extension, no leading zeros: "+573.txt" for the 5th at 14:07:03.
std::string StoredFileName(const LocalTime& now, MessageKind kind);

// The list key of a stored file: sender part "...." subject part, cut at fixed positions from
// the last FROM: and SUBJECT: lines (any case), body lines included.
std::string IndexKey(const std::string& fileBytes);

// Writes the message into mailFolder under a free name (a taken name is never replaced) and
// returns that bare name; empty when the file could not be written whole. With FileFlush::Later
// the caller makes the file durable (SyncFileSystemOf) before the message may go from the server.
std::string WriteStoredMessage(const std::string& mailFolder, const std::string& text, const LocalTime& now,
                               FileFlush flush = FileFlush::Now);

// Reads the stored file and writes its index entry key -> fileName; false when the file cannot
// be read. A key another file holds gets " (2)", " (3)" ... appended.
bool IndexMessage(SettingsStore& settings, const std::string& mailFolder, const std::string& fileName);

// WriteStoredMessage then IndexMessage, without reading the file back. Returns the stored name,
// or empty when the message could not be both written and indexed (nothing is left behind): it
// must then stay on the server.
std::string StoreMessage(SettingsStore& settings, const std::string& mailFolder, const std::string& text,
                         const LocalTime& now, FileFlush flush = FileFlush::Now);

}  // namespace tess
