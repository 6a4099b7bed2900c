// The channel offer page as the channel window reads it, the directory match and channel numbers.
#include "channels/channel_logic.h"
#include "fuzz_check.h"
#include "platform/textfile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Text with none of these characters stands for itself in a pattern, so a plain find() can serve
// as the expected answer. A lone ']' is an ordinary character and needs no mention.
bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?#[") != std::string::npos;
}

// The value of the last line beginning with keyword (any case): `count` bytes from `from` (1-based).
std::optional<std::string> LastValue(const std::vector<std::string>& lines, const std::string& keyword,
                                     std::size_t from, std::size_t count)
{
    std::optional<std::string> value;
    for (const std::string& line : lines) {
        // Only the line's bytes are raised to capitals, so keyword must be given in capitals.
        bool match = line.size() >= keyword.size();
        for (std::size_t i = 0; match && i < keyword.size(); ++i)
            match = std::toupper(static_cast<unsigned char>(line[i])) == keyword[i];
        // There is no break, so a later match replaces an earlier one. A matching line that ends
        // before `from` gives an empty string, which differs from nullopt, the answer when no line
        // matches.
        if (match)
            value = line.size() >= from ? line.substr(from - 1, count) : std::string();
    }
    return value;
}

// Blanks, one sign, then digits; written apart from the product's parser.
std::optional<long> NumberOf(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    // Trims blanks at both ends only; one left inside, as in "- 5", fails the digit test below.
    std::string s = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+')
        s.erase(0, 1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Drops leading zeros but keeps the last digit, so "000" becomes "0" and "0000012" is not
    // refused for its length.
    s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
    // More than six digits cannot fit the 16-bit range, and stopping here keeps std::stol from
    // throwing on a huge number.
    if (s.size() > 6)
        return std::nullopt;
    const long value = negative ? -std::stol(s) : std::stol(s);
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return value;
}

void CheckOffer(const std::string& page)
{
    const std::string text = tess::OfferTextWithCrLf(page);
    // A line feed with no CR before it gains one: "a\nb\r\n" has one such feed and grows from 5
    // bytes to 6. A second pass must find none left.
    std::size_t loneFeeds = 0;
    for (std::size_t i = 0; i < page.size(); ++i)
        loneFeeds += page[i] == '\n' && (i == 0 || page[i - 1] != '\r');
    FUZZ_CHECK(text.size() == page.size() + loneFeeds);
    FUZZ_CHECK(tess::OfferTextWithCrLf(text) == text);

    // The window reads the page back through a work file, as lines ended at CR.
    const std::vector<std::string> lines = tess::SplitLines(text + "\r\n");
    for (const std::string& line : lines)
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);

    const tess::ChannelOffer offer = tess::ParseChannelOffer(lines);
    // Values start two characters after the keyword: CHANNEL_NAME has 12 letters, so
    // "CHANNEL_NAME: News" gives "News" from character 15.
    FUZZ_CHECK(offer.name == LastValue(lines, "CHANNEL_NAME", 15, 50));
    FUZZ_CHECK(offer.action == LastValue(lines, "CHANNEL_ACTION", 17, 60));
    FUZZ_CHECK(offer.number == LastValue(lines, "CHANNEL_NUMBER", 17, 60));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The page check takes the whole input; the checks below cut the same bytes up afresh.
    CheckOffer(std::string(reinterpret_cast<const char*>(data), size));

    FuzzedDataProvider input(data, size);
    const std::string number = input.ConsumeRandomLengthString(16);
    const std::string name = input.ConsumeRandomLengthString(64);
    const std::string directory = input.ConsumeRemainingBytesAsString();

    const std::optional<std::int16_t> parsed = tess::ParseChannelNumber(number);
    const std::optional<long> expected = NumberOf(number);
    FUZZ_CHECK(parsed.has_value() == expected.has_value());
    if (parsed) {
        FUZZ_CHECK(*parsed == *expected);
        // The step starts from the number's text but answers in plain form: " +007" gives "6" and
        // "8". At the limits there is no answer, so "32767" steps down to "32766" but not up.
        for (int delta : {-1, +1}) {
            const auto stepped = tess::StepChannel(number, delta);
            const long next = *expected + delta;
            FUZZ_CHECK(stepped.has_value() == (next >= -32768 && next <= 32767));
            if (stepped)
                FUZZ_CHECK(*stepped == std::to_string(next));
        }
    }

    const bool listed = tess::DirectoryLists(directory, number, name);
    // Without wildcards, number "12" and name "News" are listed exactly when "(12) News" occurs
    // somewhere in the directory.
    if (!HasWildcard(number) && !HasWildcard(name))
        FUZZ_CHECK(listed == (directory.find("(" + number + ") " + name) != std::string::npos));

    const std::vector<std::string> lines = tess::SplitLines(directory);
    const std::vector<std::string> found = tess::LinesNaming(lines, name);
    std::size_t next = 0;
    for (const std::string& line : found) {
        while (next < lines.size() && lines[next] != line)
            ++next;
        FUZZ_CHECK(next < lines.size());  // found lines are lines of the list, in list order
        // Moving past the matched line makes a repeated line in found need its own copy in the
        // list.
        ++next;
    }
    if (!HasWildcard(name)) {
        std::size_t naming = 0;
        // Counts a line once however often it holds the name; an empty name counts every line.
        for (const std::string& line : lines)
            naming += line.find(name) != std::string::npos;
        FUZZ_CHECK(found.size() == naming);
    }
    return 0;
}
