/*
 * Decides what channel texts mean, without windows or settings: it parses and steps channel
 * numbers, finds list rows by spelling or by value, tells web actions from command lines, and
 * reads channel offer pages. Stepping and searching by value both rest on ParseChannelNumber, so
 * one rule says what counts as a number. Text that is no number gives an empty result rather than
 * an error.
 */
#include "channels/channel_logic.h"
#include "platform/text.h"

#include "platform/like.h"

#include <cctype>
#include <limits>

namespace tess {
namespace {

// Only the text is upper-cased, so the prefix must already be in capitals or its letters would not
// match.
bool StartsWithNoCase(const std::string& text, const std::string& upperPrefix)
{
    if (text.size() < upperPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != upperPrefix[i]) {
            return false;
        }
    }
    return true;
}

// Characters from a 1-based position, at most length of them; empty when the line is shorter.
std::string CharactersFrom(const std::string& line, std::size_t position, std::size_t length)
{
    if (line.size() < position) {
        return {};
    }
    // Position 15 is offset 14; substr stops at the end of a shorter line.
    return line.substr(position - 1, length);
}

}  // namespace

std::optional<std::int16_t> ParseChannelNumber(const std::string& text)
{
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && text[i] == ' ') {
        ++i;
    }
    while (end > i && text[end - 1] == ' ') {
        --end;
    }
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end) {
        return std::nullopt;
    }
    // For "-12" the value goes 1, then 12; the sign is applied after the loop.
    long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
        // Long digit runs stop here, before the value could overflow.
        if (value > 32768) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    // The loop lets 32768 through because -32768 is valid; plain 32768 is refused here.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::optional<std::string> StepChannel(const std::string& readout, int delta)
{
    const auto current = ParseChannelNumber(readout);
    if (!current) {
        return std::nullopt;
    }
    // The sum is an int, so 32767 + 1 is 32768 and is refused instead of wrapping round.
    const int next = *current + delta;
    if (next < std::numeric_limits<std::int16_t>::min() || next > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return std::to_string(next);
}

std::vector<int> RowsWithText(const std::vector<std::string>& numbers, const std::string& readout)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == readout) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

std::vector<int> RowsWithNumber(const std::vector<std::string>& numbers, std::int16_t typed)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // An entry that is no number is passed over.
        const auto number = ParseChannelNumber(numbers[i]);
        if (number && *number == typed) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

bool IsWebAction(const std::string& action)
{
    return StartsWithNoCase(action, "HTTP://") || StartsWithNoCase(action, "HTTPS://");
}

bool DirectoryLists(const std::string& directory, const std::string& number, const std::string& name)
{
    // Number 5 and name News make the pattern *(5) News*.
    return Like(directory, "*(" + number + ") " + name + "*");
}

std::vector<std::string> LinesNaming(const std::vector<std::string>& upperLines, const std::string& upperName)
{
    std::vector<std::string> found;
    const std::string pattern = "*" + upperName + "*";
    for (const std::string& line : upperLines) {
        if (Like(line, pattern)) {
            found.push_back(line);
        }
    }
    return found;
}

ChannelOffer ParseChannelOffer(const std::vector<std::string>& lines)
{
    ChannelOffer offer;
    for (const std::string& line : lines) {
        // "CHANNEL_NAME" and two separators: the value starts at character 15; the two longer
        // keywords put it at 17.
        if (StartsWithNoCase(line, "CHANNEL_NAME")) {
            // A short line still sets the field, to an empty string, which differs from a field
            // that was never set.
            offer.name = CharactersFrom(line, 15, 50);
        } else if (StartsWithNoCase(line, "CHANNEL_ACTION")) {
            offer.action = CharactersFrom(line, 17, 60);
        } else if (StartsWithNoCase(line, "CHANNEL_NUMBER")) {
            offer.number = CharactersFrom(line, 17, 60);
        }
    }
    return offer;
}

// A CR goes in only before an LF that lacks one, so pairs already there are not doubled and a
// second pass changes nothing.
std::string OfferTextWithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

bool IsOfferAddress(const std::string& address)
{
    // Raised to capitals to meet the capital pattern, so add_chan matches too.
    return Like(UpperCase(address), "*ADD_CHAN*");
}

}  // namespace tess
