/*
 * Supplies small rules for the channel program, with no windows and no stored state: clock seconds
 * for timing, the word roll, the ticker's anchor and reload minute, and checks on player settings
 * and clip addresses. Each result depends on the arguments alone, so callers hold the current
 * index, anchor and minute and pass them back in.
 */
#include "channelprog/show_logic.h"

#include "platform/like.h"

#include <cctype>

namespace tess {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day)
{
    // Years count from March here, so a leap day comes last; 1970-01-01 becomes day 306 of the
    // year that began in March 1969, and the result is 0.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

const char* const kWords[kRollWords] = {"VANTIROVISION", "CHANNELS", "NEWS", "WEATHER", "BUSINESS", "SPORTS",
                                        "ENTERTAINMENT", "COMMUNICATIONS", "SHOPPING", "BANKING", "COMPUTERS"};

}  // namespace

long long IntroClockSeconds(const LocalTime& time)
{
    return DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600LL + time.minute * 60LL
           + time.second;
}

const char* RollWord(int index)
{
    if (index < 1 || index > kRollWords) {
        return nullptr;
    }
    return kWords[index - 1];
}

int NextTickerAnchor(int anchor)
{
    return anchor >= 10 ? 1 : anchor + 1;
}

int TickerReloadMinute(int minute)
{
    // Minute 50 gives 5.
    return (minute + 15) % 60;
}

PlayerCheck CheckVideoPlayer(const std::string& setting, bool fileExists)
{
    // A player is a full path; on this system paths are separated by "/".
    if (setting == "0" || !Like(setting, "*/*")) {
        return PlayerCheck::NotConfigured;
    }
    return fileExists ? PlayerCheck::Ready : PlayerCheck::Missing;
}

bool IsClipAddress(const std::string& address)
{
    std::string upper = address;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return Like(upper, "*VDO*");
}

}  // namespace tess
