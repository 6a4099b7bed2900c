/*
 * Checks how addresses are sorted into handlers, cut into the parts handed over and matched to
 * players, and also the text form of the bookmark file, the minute of the next check and mailto
 * parsing. The tests are largely tables of inputs with expected results, run in a loop that adds
 * the input to the failure message so the failing row can be found. Inputs go in as plain
 * arguments, and the user types shared by the dispatch cases are constant, so the tests do not
 * depend on each other's order.
 */
#include "platform/textfile.h"
#include "shell/address_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using Row = AddressRow;
using Matches = std::vector<AddressMatch>;

// Types 1 and 3 are on: "*.DOC" and "DOC"; type 2 is on but empty; type 4 is off.
const std::array<UserType, 4> kTypes = {{{true, "*.DOC"}, {true, ""}, {true, "doc"}, {false, ".PDF"}}};

// Expected matches for one address, first when typed, then when clicked as a link. Both are lists
// because a link may match several rows. The number after Row::UserType is the type's place
// counted from 1; other rows leave it at its default.
struct DispatchCase {
    const char* address;
    Matches typed;
    Matches link;
};

TEST(AddressRulesTest, TypedTakesTheFirstRowAndLinksTakeEveryRow)
{
    const DispatchCase cases[] = {
        {"ftp://files.example.org", {{Row::Ftp}}, {{Row::Ftp}}},
        {"FTP://h/d/f", {{Row::Ftp}}, {{Row::Ftp}}},
        {"sftp://h:2222/d/f", {{Row::Ftp}}, {{Row::Ftp}}},
        {"gopher://g.example.org/1", {{Row::Gopher}}, {{Row::Gopher}}},
        {"news:comp.lang.c", {{Row::News}}, {{Row::News}}},
        {"telnet:bbs.example.org", {{Row::Telnet}}, {{Row::Telnet}}},
        {"mailto:jo@example.org?subject=hi", {{Row::Mailto}}, {{Row::Mailto}}},
        {"http://example.org/song.mid", {{Row::Media}}, {{Row::Media}}},
        {"http://example.org/song.mid?a", {{Row::Browser}}, {{Row::Browser}}},
        {"http://example.org/clip.AVI", {{Row::Media}}, {{Row::Media}}},
        // Type "*.DOC" gives the pattern "*.DOC*": contains .DOC anywhere.
        {"http://example.org/report.doc?v=2", {{Row::UserType, 1}}, {{Row::UserType, 1}}},
        // Type "doc" gives "DOC*": only addresses that begin with DOC; both types match this one.
        {"doc.example.org/a.doc", {{Row::UserType, 1}}, {{Row::UserType, 1}, {Row::UserType, 3}}},
        {"docs.example.org/", {{Row::UserType, 3}}, {{Row::UserType, 3}}},
        // Type 4 is off; type 2 is on but empty and matches nothing.
        {"http://example.org/a.pdf", {{Row::Browser}}, {{Row::Browser}}},
        {"http://shop.example.org/cartxxx", {{Row::Store}}, {{Row::Store}}},
        {"http://shop.example.org/cartXXX", {{Row::Browser}}, {{Row::Browser}}},
        {"UCL://12", {{Row::Channel}}, {{Row::Channel}}},
        {"ucl://7/song.wav", {{Row::Media}}, {{Row::Media}, {Row::Channel}}},
        {"TEL://talk.example.org", {{Row::Telephone}}, {{Row::Telephone}}},
        {"http://radio.example.org/live.ram", {{Row::RealAudio}}, {{Row::RealAudio}}},
        {"http://v.example.org/clip.vdo", {{Row::Vdo}}, {{Row::Vdo}}},
        // .vdo inside: loaded when typed, fetched when clicked.
        {"http://v.example.org/clip.vdo?x=1", {{Row::Browser}}, {{Row::Vdo}}},
        {"http://v.example.org/VdoLive/clip.vdo", {{Row::Browser}}, {{Row::Browser}}},
        {"http://example.org/", {{Row::Browser}}, {{Row::Browser}}},
        {"", {{Row::Browser}}, {{Row::Browser}}},
    };
    // The second argument is false for typed and true for a link; the word in the message tells
    // which of the two checks failed.
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyAddress(c.address, false, kTypes), c.typed) << "typed " << c.address;
        EXPECT_EQ(ClassifyAddress(c.address, true, kTypes), c.link) << "link " << c.address;
    }
}

TEST(AddressRulesTest, AllTypesOffLeaveTheirAddressesToTheOtherRows)
{
    // The third type, "*", would take any address if it were on. Getting Browser shows that a
    // pattern is ignored while its type is off.
    const std::array<UserType, 4> off = {{{false, "*.DOC"}, {false, "DOC"}, {false, "*"}, {false, "X"}}};
    EXPECT_EQ(ClassifyAddress("doc.example.org/a.doc", true, off), Matches{{Row::Browser}});
    // The same "*" switched on, still in third place, now takes an address that would otherwise go
    // to the browser. The result gets extra parentheses because the comma inside its braces would
    // split the macro's arguments.
    const std::array<UserType, 4> all = {{{false, ""}, {false, ""}, {true, "*"}, {false, ""}}};
    EXPECT_EQ(ClassifyAddress("http://example.org/", false, all), (Matches{{Row::UserType, 3}}));
}

TEST(AddressRulesTest, HandOverParts)
{
    struct FtpCase {
        const char* address;
        FtpTarget target;
    };
    const FtpCase ftp[] = {
        {"ftp://files.example.org", {"files.example.org", ""}},
        {"FTP://files.example.org/", {"files.example.org", ""}},
        {"FTP://H/D/F", {"H", "D/F"}},
        {"ftp://h/pub/deep/file.tgz", {"h", "pub/deep/file.tgz"}},
        {"ftp:/", {"", ""}},
        {"SFTP://ann@h:2222/d/f", {"ann@h:2222", "d/f", true}},
        {"ftp://ann:pw@h:2121/dir", {"ann:pw@h:2121", "dir"}},
    };
    for (const auto& c : ftp) {
        EXPECT_EQ(FtpTargetOf(c.address), c.target) << c.address;
    }
    // At most 100 characters of host and path together.
    const FtpTarget longOne = FtpTargetOf("ftp://h/" + std::string(200, 'p'));
    // The separating slash counts towards the limit: 1 for the host, 1 for the slash and 98 of the
    // 200 p's make 100. The path is what gets cut.
    EXPECT_EQ(longOne.host, "h");
    EXPECT_EQ(longOne.path.size(), 98u);

    // Channel and telephone parts are what follows the scheme, cut at 50 characters: 80 digits or
    // letters leave 50, and a bare scheme leaves an empty string.
    EXPECT_EQ(ChannelNumberOf("UCL://12"), "12");
    EXPECT_EQ(ChannelNumberOf("ucl://7"), "7");
    EXPECT_EQ(ChannelNumberOf("ucl://"), "");
    EXPECT_EQ(ChannelNumberOf("ucl://" + std::string(80, '9')).size(), 50u);
    EXPECT_EQ(TelephoneHostOf("TEL://talk.example.org"), "talk.example.org");
    EXPECT_EQ(TelephoneHostOf("tel:/"), "");
    EXPECT_EQ(TelephoneHostOf("tel://" + std::string(80, 'h')).size(), 50u);
}

TEST(AddressRulesTest, PlayerRulesInTheirOrder)
{
    // User-defined types count here whether or not their option is on.
    const std::array<std::string, 4> types = {"", "*.doc", "DOC", ""};
    // The expected choice holds the rule, the number of the user type (0 for other rules) and the
    // name of the temporary file, empty where none is used.
    struct PlayerCase {
        const char* address;
        PlayerChoice choice;
    };
    // Some addresses fit several rules and so pin their order: "a.doc.wav" goes to user type 2
    // ahead of the system player, and "wavy/a.avi" gets temp.wav because "wav" in the path counts
    // before the avi ending. A user type's text is put behind "temp." unchanged, which turns
    // "*.doc" into "temp.*.doc". A query or fragment behind ".ra" does not hide the extension.
    const PlayerCase cases[] = {
        {"http://r.example.org/live.ram", {PlayerRule::RealAudio, 0, ""}},
        {"http://r.example.org/live.ra?x", {PlayerRule::RealAudio, 0, ""}},
        {"http://v.example.org/clip.vdo?x", {PlayerRule::Vdo, 0, "vdotemp.vdo"}},
        {"http://e.example.org/a.doc.wav", {PlayerRule::UserType, 2, "temp.*.doc"}},
        {"doc.example.org/a", {PlayerRule::UserType, 3, "temp.DOC"}},
        {"http://e.example.org/a.wav", {PlayerRule::System, 0, "temp.wav"}},
        {"http://e.example.org/wavy/a.avi", {PlayerRule::System, 0, "temp.wav"}},
        {"http://e.example.org/a.avi", {PlayerRule::System, 0, "temp.avi"}},
        {"http://e.example.org/a.MID", {PlayerRule::System, 0, "temp.mid"}},
        {"http://e.example.org/a.htm", {PlayerRule::None, 0, ""}},
        // Real Audio by the extension only, not ".ra" anywhere in the address.
        {"http://www.radio.example/song.wav", {PlayerRule::System, 0, "temp.wav"}},
        {"http://r.example.org/a.rar/x.mid", {PlayerRule::System, 0, "temp.mid"}},
        {"http://r.example.org/Live.RA#t", {PlayerRule::RealAudio, 0, ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChoosePlayer(c.address, types), c.choice) << c.address;
    }
}

TEST(AddressRulesTest, RealAudioContentMustBeOneAddress)
{
    // Content and the stream taken from it; an empty stream means the content was refused. A line
    // end after the address is dropped, but a second line, a blank inside, text before the
    // address, a missing scheme or nothing behind "://" refuses the whole content.
    const std::pair<const char*, const char*> cases[] = {
        {"rtsp://stream.example.org/live.rm", "rtsp://stream.example.org/live.rm"},
        {"pnm://s.example.org/a.ra\r\n", "pnm://s.example.org/a.ra"},
        {"-o/tmp/x rtsp://s.example.org/", ""},
        {"--help", ""},
        {"rtsp://a.example.org/\r\nrtsp://b.example.org/", ""},
        {"rtsp://s.example.org/a b", ""},
        {"stream.example.org/a.rm", ""},
        {"://s.example.org/", ""},
        {"rtsp://", ""},
        {"", ""},
    };
    for (const auto& [content, stream] : cases) {
        EXPECT_EQ(RealAudioStream(content), stream) << content;
    }
}

TEST(AddressRulesTest, NextCheckMinuteWrapsIntoTheHour)
{
    // Minute, interval, expected minute. 54 + 5 = 59 stays in the hour, 55 + 5 = 60 becomes 0, and
    // 45 + 30 = 75 becomes 15.
    const int cases[][3] = {{0, 5, 5}, {54, 5, 59}, {55, 5, 0}, {57, 5, 2}, {58, 5, 3}, {50, 10, 0}, {45, 30, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(NextCheckMinute(c[0], c[1]), c[2]) << c[0] << "+" << c[1];
    }
}

TEST(AddressRulesTest, BookmarkFileHasRoomFor31AndKeepsMore)
{
    // Three entries are filled up with 28 empty lines to 31, and reading drops the fillers again.
    const std::string three = BookmarkFileBytes({"http://a/", "http://b/", "http://c/"});
    EXPECT_EQ(SplitLines(three).size(), 31u);
    EXPECT_EQ(three.substr(0, 11), "http://a/\r\n");
    // Two line ends in a row at the very end show that the last filler line is terminated like the
    // others.
    EXPECT_EQ(three.substr(three.size() - 4), "\r\n\r\n");
    EXPECT_EQ(ParseBookmarks(three), (std::vector<std::string>{"http://a/", "http://b/", "http://c/"}));

    // Forty is above 31, so no empty lines are added and no entry is cut off.
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back("http://site" + std::to_string(i) + ".example/");
    }
    const std::string bytes = BookmarkFileBytes(forty);
    EXPECT_EQ(SplitLines(bytes).size(), 40u);
    EXPECT_EQ(ParseBookmarks(bytes), forty);

    // Empty lines anywhere are skipped; a last line without CR LF still counts.
    EXPECT_EQ(ParseBookmarks("\r\na\r\n\r\nb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ParseBookmarks(""), std::vector<std::string>{});
    // An empty entry is written as an empty line and dropped at the next reading.
    EXPECT_EQ(ParseBookmarks(BookmarkFileBytes({"a", "", "b"})), (std::vector<std::string>{"a", "b"}));
}

TEST(AddressRules, MailtoFollowsRfc6068)
{
    struct Case {
        const char* address;
        MailtoFields fields;
    };
    // Expected fields in the order to, cc, subject, body. Repeated to and cc values are joined
    // with a comma and a blank; unknown fields such as x-extra are dropped. A lone %0A in the body
    // becomes CR LF just as %0D%0A does. A plus sign stays a plus, and "%zz", which is no hex
    // code, stays as written while "%25" beside it becomes "%".
    const Case cases[] = {
        {"mailto:ann@example.org?subject=Hi&cc=bob@example.org", {"ann@example.org", "bob@example.org", "Hi", ""}},
        {"MAILTO:jo@example.org?Subject=hi%20there%3F&BODY=line%201%0D%0Aline%202%0Aend",
         {"jo@example.org", "", "hi there?", "line 1\r\nline 2\r\nend"}},
        {"mailto:a@x.org,b@y.org?to=c@z.org&cc=d@x.org&cc=e@y.org&x-extra=1",
         {"a@x.org,b@y.org, c@z.org", "d@x.org, e@y.org", "", ""}},
        {"mailto:?to=ann@example.org&subject=caf%C3%A9+bar", {"ann@example.org", "", "caf\xC3\xA9+bar", ""}},
        {"mailto:%22Lee%2C%20Ann%22%20%3Cann@x.org%3E", {"\"Lee, Ann\" <ann@x.org>", "", "", ""}},
        {"mailto:ann@x.org?subject=50%25%zz", {"ann@x.org", "", "50%%zz", ""}},
        {"mailto:", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseMailto(c.address), c.fields) << c.address;
    }
}

}  // namespace
}  // namespace tess
