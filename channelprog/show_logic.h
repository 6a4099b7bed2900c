#pragma once

#include "platform/clock.h"

#include <string>

namespace tess {

// Seconds since 1970-01-01 of a local time: pauses count whole seconds across a minute, hour or
// day boundary.
long long IntroClockSeconds(const LocalTime& time);

// The intro's word roll: words 1 to 11; nothing outside that range.
const char* RollWord(int index);
inline constexpr int kRollWords = 11;

// The ticker's next anchor: 1 to 10, then 1 again.
int NextTickerAnchor(int anchor);

// The minute of the next fresh ticker fetch: 15 minutes on, within the hour.
int TickerReloadMinute(int minute);

// What "TV News" can do with the configured video player.
enum class PlayerCheck {
    NotConfigured,  // "0" or not a path
    Missing,        // no file there
    Ready,
};
PlayerCheck CheckVideoPlayer(const std::string& setting, bool fileExists);

// Whether an address names a clip pointer file ("VDO" anywhere, any case).
bool IsClipAddress(const std::string& address);

}  // namespace tess
