#pragma once

#include "platform/clock.h"

#include <optional>
#include <string>

namespace tess {

// Markers of the mail flow: a text holding "ENCRYPTED" is offered for deciphering, one holding
// "DECRYPTED" (a decrypted copy) never again.
inline constexpr const char* kEncryptedMarker = "*ENCRYPTED*";
inline constexpr const char* kDecryptedMarker = "*DECRYPTED*";
inline constexpr std::size_t kMinPasswordLength = 5;

// The first line of a sealed body; it holds neither marker word.
inline constexpr const char* kArmourBegin = "-----BEGIN TESSARINE SEALED MESSAGE-----";

// Seals body under password (Argon2id key, XChaCha20-Poly1305) and returns the armour: the begin
// line, base64 lines of at most 76 characters, then "*ENCRYPTED*". Plain ASCII, so it crosses
// SMTP unchanged. The password itself is not in the result.
std::string EncipherBody(const std::string& body, const std::string& password);

// Finds a sealed block in text (line breaks may have been removed) and opens it with password.
// Nothing when no block opens: a wrong password, a changed byte, no block at all.
std::optional<std::string> OpenArmour(const std::string& text, const std::string& password);

// "D" month day minute ".HTM", decimal without leading zeros; the hour is not part of it.
std::string DecryptedCopyName(const LocalTime& now);

// The stored text, CR LF, "<hr>", the opened body, "*DECRYPTED*", CR LF.
std::string DecryptedCopy(const std::string& storedText, const std::string& openedBody);

}  // namespace tess
