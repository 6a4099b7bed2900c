// The sealed body: what it looks like on the wire and which changes make it refuse to open.
#include "mailstore/cipher.h"

#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

const std::string kPassword = "tulip garden";

std::string AllBytes()
{
    std::string bytes;
    // The counter is an int, since an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// The armour with its line breaks removed, as the reader joins a stored file's lines.
std::string Joined(const std::string& text)
{
    std::string joined;
    for (const std::string& line : SplitLines(text))
        joined += line;
    return joined;
}

// Covers the empty body, null and high bytes, UTF-8, a long body and trailing line breaks. Each
// armour is opened both as written and with its lines joined, because stored messages reach the
// cipher joined.
TEST(Cipher, BodiesComeBackByteForByte)
{
    const std::string bodies[] = {
        "Meet at noon.",
        "",
        "<b>Grüße</b> aus Köln – €5 \xF0\x9F\x8C\xB7\r\nzweite Zeile\r\n",
        AllBytes(),
        std::string(100000, '\xFF'),
        "ends with a line break\r\n",
    };
    for (const std::string& body : bodies) {
        const std::string armour = EncipherBody(body, kPassword);
        EXPECT_EQ(OpenArmour(armour, kPassword), body);
        EXPECT_EQ(OpenArmour(Joined(armour), kPassword), body);
    }
}

TEST(Cipher, ArmourIsShortAsciiLinesWithTheMarkerLast)
{
    // 512 bytes make the armour fill several lines, so the length limit is tested on full ones.
    const std::string armour = EncipherBody(AllBytes() + AllBytes(), kPassword);
    const auto lines = SplitLines(armour);
    // Begin line, data and marker make three lines at least.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), kArmourBegin);
    EXPECT_EQ(lines.back(), "*ENCRYPTED*");
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 76u);
        for (char c : line)
            EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(c);
    }
    // Only the trailing marker may hold the marker words.
    EXPECT_EQ(armour.find("ENCRYPTED"), armour.size() - std::string("ENCRYPTED*").size());
    EXPECT_EQ(armour.find("DECRYPTED"), std::string::npos);
    // The begin line must hold neither marker word, and checking for their shared ending rules out
    // both.
    EXPECT_EQ(std::string(kArmourBegin).find("CRYPTED"), std::string::npos);
}

TEST(Cipher, PasswordIsNotInTheArmour)
{
    const std::string body = "The password is not in here.";
    for (const std::string& password : {std::string("abcde"), std::string("AAAAAAAAAAAAAAAAAAAA")}) {
        const std::string armour = EncipherBody(body, password);
        EXPECT_EQ(armour.find(password), std::string::npos);
        EXPECT_EQ(armour.find(body), std::string::npos);
    }
}

// Two sealings of one body under one password must differ, so equal messages cannot be recognised
// by their armour.
TEST(Cipher, EachSealingIsFresh)
{
    EXPECT_NE(EncipherBody("same", kPassword), EncipherBody("same", kPassword));
}

// The wrong passwords differ by the case of one letter, by a trailing space, by being empty and by
// being cut short, so the password must be used exactly as typed. The result is nullopt and not an
// empty string, because an empty body is a valid one.
TEST(Cipher, WrongPasswordDoesNotOpen)
{
    const std::string armour = EncipherBody("secret plans", kPassword);
    for (const std::string& wrong : {std::string("tulip gardeN"), std::string("tulip garden "), std::string(""),
                                     std::string("tulip")})
        EXPECT_EQ(OpenArmour(armour, wrong), std::nullopt) << wrong;
}

TEST(Cipher, AnyChangedCharacterIsRefused)
{
    const std::string armour = EncipherBody("pay 100 to Ann", kPassword);
    // The sealed data runs from after the first line break to before the last one, which leaves
    // out the begin line and the closing marker.
    const std::size_t start = armour.find("\r\n") + 2;
    const std::size_t end = armour.rfind("\r\n");
    // One character in each field of the sealed data: version, salt, nonce, ciphertext, tag.
    // (Each try derives a key, so not every character.)
    for (std::size_t offset : {0u, 8u, 30u, 60u, 84u}) {
        const std::size_t i = start + offset;
        ASSERT_LT(i, end);
        std::string changed = armour;
        // A becomes B and anything else becomes A, so the character is sure to change.
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(OpenArmour(changed, kPassword), std::nullopt) << "at " << offset;
    }
}

// Malformed input must give nullopt and not throw: half an armour, the marker word without armour,
// a begin line with no data, and characters that cannot be sealed data.
TEST(Cipher, CutOrMissingArmourIsRefused)
{
    const std::string armour = EncipherBody("pay 100 to Ann", kPassword);
    EXPECT_EQ(OpenArmour(armour.substr(0, armour.size() / 2), kPassword), std::nullopt);
    EXPECT_EQ(OpenArmour("Subject: ENCRYPTED news\r\n\r\nNothing sealed here.", kPassword), std::nullopt);
    EXPECT_EQ(OpenArmour(std::string(kArmourBegin) + "\r\n*ENCRYPTED*", kPassword), std::nullopt);
    EXPECT_EQ(OpenArmour(std::string(kArmourBegin) + "!!!!", kPassword), std::nullopt);
}

TEST(Cipher, OpensInsideAStoredMessage)
{
    const std::string armour = EncipherBody("inner", kPassword);
    const std::string older = EncipherBody("older, other password", "another one");
    // A reply that quotes an older sealed block, in the HTML frame sending puts around a body.
    const std::string stored = "<html><body><!--From: Ann\r\nSubject: x\r\n\r\n-->\r\n<p>> " + older +
                               "\r\n<p>" + armour + "<p>Ann's signature</body></html>\r\n";
    // The older block comes first in the text, yet each password must find its own block. Opening
    // therefore cannot stop at the first block that refuses.
    EXPECT_EQ(OpenArmour(Joined(stored), kPassword), "inner");
    EXPECT_EQ(OpenArmour(Joined(stored), "another one"), "older, other password");
}

TEST(Cipher, DecryptedCopyNameAndLayout)
{
    struct Case {
        int month, day, hour, minute;
        const char* name;
    };
    // The name is D, then month, day and minute without padding; the hour is left out. So 1, 2, 3,
    // 4 gives D124 and 10, 1, 0, 0 gives D1010. Different times can share a name: January 12 and
    // November 2, both at minute 4, give D1124, so callers must expect a taken name.
    for (const Case& c : {Case{1, 2, 3, 4, "D124.HTM"}, Case{12, 31, 23, 59, "D123159.HTM"},
                          Case{10, 1, 0, 0, "D1010.HTM"}}) {
        LocalTime now;
        now.month = c.month;
        now.day = c.day;
        now.hour = c.hour;
        now.minute = c.minute;
        EXPECT_EQ(DecryptedCopyName(now), c.name);
    }
    // The stored text stays whole in front, and the DECRYPTED marker comes last, after the opened
    // body.
    EXPECT_EQ(DecryptedCopy("stored*ENCRYPTED*", "body"), "stored*ENCRYPTED*\r\n<hr>body*DECRYPTED*\r\n");
}

}  // namespace
}  // namespace tess
