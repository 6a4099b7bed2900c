/*
 * Pins the lookup that turns 16-bit error codes into texts, and the two ways a code is written
 * into a message. Sampled rows fix the exact wording, then a sweep over the whole int16_t range
 * fixes how many codes have a row and how many texts differ. Adding or dropping a row changes
 * those totals, so table and test move together.
 */
#include "retrieval/net_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace tess {
namespace {

TEST(NetErrorText, KnownCodesGiveTheirRowsText)
{
    struct Case {
        std::int16_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No error."},
        {4, "System level interrupt interrupted socket operation."},
        {57, "The current socket has not been connected."},
        {227, "Unable to get mail."},
        {350, "File aciton pending further information."},
        {437, "Article rejected, do no resend."},
        {553, "File name not allowed."},
        {1001, "Host not found."},
        {1004, "No data available for request."},
        {1100, "Invalid or unsupported attachment."},
        {11000, "Requested operation already being executed.  Retry the request or continue."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetErrorText(c.code), c.text) << c.code;
    }
}

TEST(NetErrorText, SharedTextsAndUnknownCodes)
{
    EXPECT_EQ(NetErrorText(423), NetErrorText(430));
    EXPECT_EQ(NetErrorText(926), NetErrorText(927));
    EXPECT_EQ(NetErrorText(926), "Local file is invalid.");

    // 57 has a row and -57 has none, so the sign must survive up to the lookup.
    for (std::int16_t code : {std::int16_t{1}, std::int16_t{1005}, std::int16_t{-1}, std::int16_t{-57},
                              std::int16_t{999}, std::numeric_limits<std::int16_t>::min(),
                              std::numeric_limits<std::int16_t>::max()}) {
        EXPECT_EQ(NetErrorText(code), "Unknown error code.") << code;
    }
}

TEST(NetErrorText, EveryCodeOfTheRangeIsEitherARowOrUnknown)
{
    // 98 codes have rows; only the two shared pairs repeat a text.
    int known = 0;
    std::set<std::string> texts;
    // The counter is an int because an int16_t could not pass 32767, and the loop would not end.
    for (int code = std::numeric_limits<std::int16_t>::min(); code <= std::numeric_limits<std::int16_t>::max();
         ++code) {
        const std::string text = NetErrorText(static_cast<std::int16_t>(code));
        ASSERT_FALSE(text.empty());
        if (text != "Unknown error code.") {
            ++known;
            texts.insert(text);
        }
    }
    EXPECT_EQ(known, 98);
    EXPECT_EQ(texts.size(), 96u);
}

TEST(NetErrorText, NumberForms)
{
    EXPECT_EQ(CodeWithText(1001), "1001 - Host not found.");
    EXPECT_EQ(CodeWithText(-5), "-5 - Unknown error code.");
    // A code of zero or more gets a blank where the minus sign would stand: after the prefix's own
    // blank, 550 follows two blanks and -3 follows one.
    EXPECT_EQ(CodeAfterPrefix("ERROR (Send): ", 550), "ERROR (Send):  550");
    EXPECT_EQ(CodeAfterPrefix("ERROR (Logon): ", 0), "ERROR (Logon):  0");
    EXPECT_EQ(CodeAfterPrefix("ERROR (GetMail): ", -3), "ERROR (GetMail): -3");
}

}  // namespace
}  // namespace tess
