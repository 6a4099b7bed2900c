/*
 * Checks the channel rules that work on plain strings, with no window, settings store or fetcher
 * involved: channel numbers, rows of numbers, directory lines, offer pages and site addresses.
 * Much of it runs tables of cases in a loop, where an EXPECT lets the later rows run after a
 * failure. A number is treated in two ways here: some functions go by its value, so "005" counts
 * as 5, while directory lookups compare its text, so "012" and "12" differ.
 */
#include "channels/channel_addresses.h"
#include "channels/channel_logic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tess {
namespace {

// The result is an optional because -1 is a valid channel number and cannot double as a sign of
// failure. Blanks around the digits are dropped, but a blank between them refuses the text. The
// range is judged by value and not by length: twenty zeros and a 7 still give 7.
TEST(ChannelNumber, ParsesSixteenBitNumbersOnly)
{
    struct Case {
        std::string text;
        std::optional<int> value;
    } cases[] = {
        {"7", 7},          {"005", 5},         {"-1", -1},        {"+12", 12},       {" 12 ", 12},
        {"32767", 32767},  {"-32768", -32768}, {"32768", {}},     {"-32769", {}},    {"", {}},
        {"-", {}},         {"1a", {}},         {"1 2", {}},       {"0x10", {}},      {"99999999999999999999", {}},
        {"000000000000000000007", 7},
    };
    for (const Case& c : cases) {
        const auto got = ParseChannelNumber(c.text);
        // This has to stop the test on a mismatch, because the comparison below dereferences
        // c.value knowing only that got holds a number.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.value) << c.text;
        }
    }
}

// The readout is parsed, stepped and written anew, so "005" plus one gives "6" and loses its
// zeros. When the readout is no number, or the step would pass 32767 or -32768, the result is
// empty and the caller has nothing to display.
TEST(ChannelNumber, StepsStayInRangeOrLeaveTheReadoutAlone)
{
    struct Case {
        std::string readout;
        int delta;
        std::optional<std::string> next;
    } cases[] = {
        {"9", +1, "10"},   {"0", -1, "-1"},   {"005", +1, "6"},      {"-1", +1, "0"},
        {"32767", +1, {}}, {"-32768", -1, {}}, {"32766", +1, "32767"}, {"123456", +1, {}},
        {"", +1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepChannel(c.readout, c.delta), c.next) << c.readout << " " << c.delta;
    }
}

TEST(ChannelRows, TextMatchIsExactAndNumberMatchIsNumeric)
{
    // "5" stands twice, so a match must report both rows, 1 and 3, counted from zero.
    const std::vector<std::string> numbers = {"1", "5", "12", "5", "x"};
    EXPECT_TRUE(RowsWithText(numbers, "005").empty());
    EXPECT_EQ(RowsWithText(numbers, "5"), (std::vector<int>{1, 3}));
    EXPECT_EQ(RowsWithNumber(numbers, 5), (std::vector<int>{1, 3}));
    EXPECT_EQ(RowsWithNumber(numbers, 12), (std::vector<int>{2}));
    // The row "x" is no number and must not pass for -1.
    EXPECT_TRUE(RowsWithNumber(numbers, -1).empty());
}

TEST(ChannelAction, WebAddressesInAnyCase)
{
    struct Case {
        std::string action;
        bool web;
    } cases[] = {
        {"HTTP://example.org/", true}, {"http://example.org/", true}, {"hTtP://x", true},
        {"https://example.org/", true}, {"HTTPS://EXAMPLE.ORG/", true}, {"httpsx://example.org/", false},
        {"ftp://example.org/", false},  {"/usr/bin/showone", false}, {"HTTP:/", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAction(c.action), c.web) << c.action;
    }
}

// "(012)" and "(12)" are separate entries with different names, which is what shows that the
// number is compared as text.
const char* const kDirectory =
    "Channel directory\r\n"
    "(1) TESSARINE CHANNEL 1 - the channel program\r\n"
    "(012) Zero Lead\r\n"
    "(12) Weather Desk - the weather at a glance\r\n"
    "(7) Open [Books]\r\n";

// Number and name must fit the same line, and both act as patterns: "?" stands for one character,
// "#" for one digit, "*" for a run of characters and brackets for one character out of a list.
// "Open [Books]" therefore asks for a single letter B, o, k or s after the blank, but the
// directory has "[" there, so the entry is not found.
TEST(ChannelDirectory, MatchesNameAndNumberAsTyped)
{
    struct Case {
        std::string number;
        std::string name;
        bool listed;
    } cases[] = {
        {"12", "Weather Desk", true},
        {"12", "weather desk", false},  // case counts
        {"12", "Weather", true},        // more text after the name
        {"13", "Weather Desk", false},
        {"012", "Weather Desk", false},  // the number as the directory writes it
        {"012", "Zero Lead", true},
        {"12", "Weather D?sk", true},  // wildcards in the typed texts
        {"1#", "Weather Desk", true},
        {"12", "[VW]eather Desk", true},
        {"12", "W*Desk", true},
        {"1", "Weather Desk", false},
        {"", "", false},
        {"7", "Open [Books]", false},  // brackets are a character list, not literal text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryLists(kDirectory, c.number, c.name), c.listed) << c.number << " " << c.name;
    }
}

TEST(ChannelDirectory, LocateFindsUpperCaseLinesNamingTheName)
{
    const std::vector<std::string> lines = {"(4) MARKET WATCH DESK", "(12) WEATHER DESK - AT A GLANCE", "(5) SPORTS"};
    // The name goes through UpperCase first because the lines are in capitals. A hit may stand
    // anywhere in the line, and the lines keep their order.
    EXPECT_EQ(LinesNaming(lines, UpperCase("desk")),
              (std::vector<std::string>{"(4) MARKET WATCH DESK", "(12) WEATHER DESK - AT A GLANCE"}));
    EXPECT_TRUE(LinesNaming(lines, "RADIO").empty());
    EXPECT_EQ(LinesNaming(lines, "SP?RTS"), (std::vector<std::string>{"(5) SPORTS"}));
}

// A value starts two characters after its keyword, whatever those two are. "CHANNEL_NUMBER::44"
// skips "::" and gives "44", and "CHANNEL_NAMEXYLater Name" skips "XY".
TEST(ChannelOffer, KeywordsInAnyCaseValuesAtTheirPositions)
{
    const std::vector<std::string> lines = {
        "Some page text",
        "channel_name: Garden Show",
        "Channel_Action= http://garden.example/",
        "CHANNEL_NUMBER::44",
        " CHANNEL_NAME: indented lines carry nothing",
        "CHANNEL_NAMEXYLater Name",  // any two separators; the later line wins
    };
    const ChannelOffer offer = ParseChannelOffer(lines);
    EXPECT_EQ(offer.name, "Later Name");
    EXPECT_EQ(offer.action, "http://garden.example/");
    EXPECT_EQ(offer.number, "44");
}

// Names are cut to 50 characters and actions to 60. A keyword with nothing behind it gives an
// empty value, which differs from a missing keyword, where the field holds no value.
TEST(ChannelOffer, LongValuesAreCutAndShortLinesGiveEmptyValues)
{
    const std::string longName(80, 'n');
    const std::string longAction(90, 'a');
    const ChannelOffer offer = ParseChannelOffer({"CHANNEL_NAME: " + longName, "CHANNEL_ACTION: " + longAction,
                                                  "CHANNEL_NUMBER"});
    EXPECT_EQ(offer.name, std::string(50, 'n'));
    EXPECT_EQ(offer.action, std::string(60, 'a'));
    EXPECT_EQ(offer.number, "");
    EXPECT_FALSE(ParseChannelOffer({"nothing here"}).name.has_value());
}

TEST(ChannelOffer, AddressMarkerInAnyCase)
{
    EXPECT_TRUE(IsOfferAddress("http://x.example/add_chan.htm"));
    EXPECT_TRUE(IsOfferAddress("HTTP://X/ADD_CHAN"));
    EXPECT_FALSE(IsOfferAddress("http://x.example/add-chan.htm"));
}

// The base ends in a slash, so callers can append a file name directly.
TEST(ChannelSite, BaseIsTheFileAddressOfTheShippedFolder)
{
    EXPECT_EQ(ChannelSiteBase("/opt/tess"), "FILE:///opt/tess/channelsite/");
    EXPECT_EQ(TvNewsClipAddress("/opt/tess"), "FILE:///opt/tess/channelsite/channel1/tvnews.vdo");
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// Only a line feed without a carriage return before it is changed. An existing CR LF is not
// doubled, and the lone CR between "c" and "d" stays.
TEST(ChannelOffer, LoneLineFeedsBecomeLineEnds)
{
    EXPECT_EQ(OfferTextWithCrLf("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
    EXPECT_EQ(OfferTextWithCrLf("\n"), "\r\n");
    EXPECT_EQ(OfferTextWithCrLf(""), "");
}

}  // namespace
}  // namespace tess
