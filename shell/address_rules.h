#pragma once

#include "platform/text.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tess {

// The rows of the address table, in the order they are tested.
enum class AddressRow {
    Ftp = 1,
    Gopher = 2,
    News = 3,
    Telnet = 4,
    Mailto = 5,
    Media = 6,      // ends in WAV, AVI or MID
    UserType = 7,   // a user-defined type that is on
    Store = 8,      // ends in lower-case "xxx"
    Channel = 9,    // UCL://
    Telephone = 10, // TEL://
    RealAudio = 11, // ends in .RAM
    Vdo = 12,
    Browser = 13,   // none of the above
};

// A user-defined file type as the preferences window holds it.
struct UserType {
    bool on = false;
    std::string type;
};

struct AddressMatch {
    AddressRow row;
    int type = 0;  // 1..4 for AddressRow::UserType, else 0
    bool operator==(const AddressMatch&) const = default;
};

// Typed addresses act on the first matching row only; clicked links on every matching row.
// Browser is returned exactly when nothing else matched.
std::vector<AddressMatch> ClassifyAddress(const std::string& address, bool link, const std::array<UserType, 4>& types);

struct FtpTarget {
    std::string host;
    std::string path;  // empty when the address names only a host
    bool sftp = false;  // an "SFTP://" address
    bool operator==(const FtpTarget&) const = default;
};
// "FTP://H/D/F" gives host H and path "D/F"; "SFTP://H/D/F" the same for SFTP.
FtpTarget FtpTargetOf(const std::string& address);
// A mailto address read as RFC 6068 has it: the addresses before "?" and the "to", "cc",
// "subject" and "body" fields of the query (names in any case), all percent-decoded; more "to" and
// "cc" fields add to the lists. Line breaks of the body become CR LF; other fields are ignored.
struct MailtoFields {
    std::string to;
    std::string cc;
    std::string subject;
    std::string body;
    bool operator==(const MailtoFields&) const = default;
};
MailtoFields ParseMailto(const std::string& address);
// "UCL://12" gives "12".
std::string ChannelNumberOf(const std::string& address);
// "TEL://host" gives "host".
std::string TelephoneHostOf(const std::string& address);

// What the media browser's arrival hands the content to.
enum class PlayerRule { RealAudio, Vdo, UserType, System, None };
struct PlayerChoice {
    PlayerRule rule = PlayerRule::None;
    int type = 0;          // 1..4 for PlayerRule::UserType
    std::string fileName;  // the work file in the application folder; empty for RealAudio and None
    bool operator==(const PlayerChoice&) const = default;
};
// The first rule that fits address; user-defined types count whether or not their option is on.
PlayerChoice ChoosePlayer(const std::string& address, const std::array<std::string, 4>& types);

// The stream address a Real Audio pointer file holds: one line (a line end after it is dropped)
// that is an address "scheme://...", with no blanks or control characters. Anything else, such as
// text that a player would take for an option, gives "".
std::string RealAudioStream(const std::string& content);

// minute + interval, wrapped into the hour.
int NextCheckMinute(int minute, int interval);

// The bookmark file: room for 31 entries.
inline constexpr std::size_t kBookmarkLines = 31;
// Every non-empty line, in file order.
std::vector<std::string> ParseBookmarks(const std::string& bytes);
// The entries, each with CR LF, padded with empty lines to 31 lines; a longer list is written whole.
std::string BookmarkFileBytes(const std::vector<std::string>& entries);

}  // namespace tess
