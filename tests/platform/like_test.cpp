/*
 * Checks the wildcard matcher Like(text, pattern) in three ways. A table of hand-written cases
 * fixes the meaning of each pattern form, including lists, unclosed brackets and raw bytes. A loop
 * of random patterns then compares Like with a slow but simple matcher built inside the test, so
 * the two must agree on combinations nobody wrote down. The last tests use very long texts, where
 * a matcher that retries each star against each earlier one would not finish in reasonable time.
 * The tests share no state and can run in any order.
 */
#include "platform/like.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace tess {
namespace {

// The strings are std::string rather than const char* so that a row can hold NUL bytes; such rows
// must pass the length, as in std::string("a\0b", 3), or the text would end at the NUL.
struct Case {
    std::string text;
    std::string pattern;
    bool expected;
};

class LikeTable : public ::testing::TestWithParam<Case> {};

TEST_P(LikeTable, Matches)
{
    const Case& c = GetParam();
    EXPECT_EQ(Like(c.text, c.pattern), c.expected) << "text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
}

// Rows with several stars test backtracking. "mississippi" holds "iss" at offsets 1 and 4, so
// "m*iss*iss*ppi" matches with the last star taking "i", while a third "iss" has nowhere to go. In
// "[a-c-e]" the range a-c is complete, so the second "-" and the "e" stand for themselves and "d"
// fails.
const Case kCases[] = {
    // empty text and pattern
    {"", "", true},
    {"a", "", false},
    {"", "a", false},
    {"", "*", true},
    {"", "**", true},
    {"", "?", false},
    {"", "#", false},
    {"", "[a]", false},
    // literals, case counted
    {"abc", "abc", true},
    {"abc", "ABC", false},
    {"ABC", "abc", false},
    {"abc", "abcd", false},
    {"abcd", "abc", false},
    // "?" exactly one character
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abbc", "a?c", false},
    {"abc", "???", true},
    {"abc", "????", false},
    {"abc", "??", false},
    // "#" one digit
    {"a1", "a#", true},
    {"a9", "a#", true},
    {"a0", "a#", true},
    {"ax", "a#", false},
    {"a12", "a#", false},
    {"a12", "a##", true},
    {"2024-05-01", "####-##-##", true},
    {"2024-5-01", "####-##-##", false},
    // "*" at ends, in the middle, several
    {"abc", "*", true},
    {"abc", "a*", true},
    {"abc", "*c", true},
    {"abc", "*b*", true},
    {"abc", "a*c", true},
    {"ac", "a*c", true},
    {"abc", "a*b*c", true},
    {"abc", "*a*b*c*", true},
    {"abc", "*c*b*", false},
    {"abc", "b*", false},
    {"abc", "*b", false},
    {"a", "a*a", false},
    {"aa", "a*a", true},
    {"aXbXc", "a*b*c", true},
    {"abcabc", "*abc", true},
    {"abcab", "*abc", false},
    {"mississippi", "m*iss*ppi", true},
    {"mississippi", "m*iss*iss*ppi", true},
    {"mississippi", "m*iss*iss*iss*ppi", false},
    {"HTTP://WWW.X.COM/A.WAV", "HTTP://*.WAV", true},
    {"HTTP://WWW.X.COM/A.WAV", "*.wav", false},
    {"abc", "***", true},
    {"abc", "a***c", true},
    {"xyzabc", "*?bc", true},
    {"bc", "*?bc", false},
    {"a1b", "*#*", true},
    {"ab", "*#*", false},
    // lists
    {"b", "[abc]", true},
    {"d", "[abc]", false},
    {"m", "[a-z]", true},
    {"M", "[a-z]", false},
    {"M", "[a-zA-Z]", true},
    {"5", "[0-9]", true},
    {"5", "[!0-9]", false},
    {"x", "[!0-9]", true},
    {"", "[!0-9]", false},
    {"xy", "[!0-9]", false},
    {"-", "[-a]", true},
    {"-", "[a-]", true},
    {"b", "[a-]", false},
    {"-", "[!-a]", false},
    {"b", "[!-a]", true},
    {"-", "[a-c-e]", true},
    {"d", "[a-c-e]", false},
    {"e", "[a-c-e]", true},
    {"!", "[a!]", true},
    {"!", "[!!]", false},
    {"?", "[?]", true},
    {"x", "[?]", false},
    {"*", "[*]", true},
    {"x", "[*]", false},
    {"#", "[#]", true},
    {"5", "[#]", false},
    {"[", "[[]", true},
    {"a", "[z-a]", false},  // reversed range: no characters
    {"z", "[z-a]", false},
    {"a1", "[a-c]#", true},
    {"xa1y", "*[a-c]#*", true},
    {"xd1y", "*[a-c]#*", false},
    {"file7.htm", "file[0-9].htm", true},
    {"fileA.htm", "file[!0-9].htm", true},
    // "]" outside a list is literal
    {"]", "]", true},
    {"a]", "a]", true},
    {"x]", "[x]]", true},
    // "[]" matches the empty string; "[!]" any one character
    {"ab", "a[]b", true},
    {"axb", "a[]b", false},
    {"", "[]", true},
    {"a", "[]", false},
    {"x", "[!]", true},
    {"", "[!]", false},
    {"xy", "[!]", false},
    // an unclosed "[" is a literal "["
    {"[", "[", true},
    {"[abc", "[abc", true},
    {"a", "[abc", false},
    {"x[y", "x[y", true},
    {"x[yz", "*[y*", true},
    {"[!", "[!", true},
    {"ab[", "*[", true},
    {"[a]", "[[]a]", true},
    // 8-bit bytes compared exactly
    {"caf\xe9", "caf\xe9", true},
    {"caf\xe9", "caf?", true},
    {"caf\xe9", "caf\xc9", false},
    {"\xe9", "[\xe0-\xef]", true},
    {"\xf0", "[\xe0-\xef]", false},
    {"\xff", "[!a-z]", true},
    {"\xff", "[\xfe-\xff]", true},
    {"\x80x", "*x", true},
    // NUL bytes are ordinary bytes
    {std::string("a\0b", 3), std::string("a?b", 3), true},
    {std::string("a\0b", 3), std::string("a\0b", 3), true},
    {std::string("a\0b", 3), "ab", false},
};

// A TEST_P body runs only for instantiated suites. This makes one test per row, numbered by its
// index from 0, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, LikeTable, ::testing::ValuesIn(kCases));

// Random patterns built from known pieces, checked against a plain dynamic-programming matcher.
TEST(Like, AgreesWithDynamicProgrammingOnRandomCases)
{
    struct Piece {
        const char* text;
        bool star;
        // Null for a star, which has no single-byte test; the loop below must look at star before
        // calling it.
        bool (*matches)(char);
    };
    // Each list piece is closed, so joining pieces in any order cannot change what one of them
    // means. The star stands twice to be drawn in 2 of 11 picks.
    const Piece pieces[] = {
        {"a", false, [](char c) { return c == 'a'; }},
        {"b", false, [](char c) { return c == 'b'; }},
        {"1", false, [](char c) { return c == '1'; }},
        {"?", false, [](char) { return true; }},
        {"#", false, [](char c) { return c >= '0' && c <= '9'; }},
        {"[ab]", false, [](char c) { return c == 'a' || c == 'b'; }},
        {"[!a]", false, [](char c) { return c != 'a'; }},
        {"[0-1]", false, [](char c) { return c == '0' || c == '1'; }},
        {"[b]", false, [](char c) { return c == 'b'; }},
        {"*", true, nullptr},
        {"*", true, nullptr},
    };
    const char alphabet[] = {'a', 'b', '1', '0', 'x'};
    // The fixed seed gives the same 20000 rounds on every run, so a failure can be repeated.
    std::uint32_t x = 2024;
    auto next = [&x](std::uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32. With an odd factor and an odd addend the lowest
        // bit merely alternates, which is why the low 8 bits are dropped before the remainder is
        // taken.
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<const Piece*> tokens;
        std::string pattern;
        // Gives 0 to 6 pieces, so the empty pattern is covered too; the text below has 0 to 8
        // bytes.
        const auto count = next(7);
        for (std::uint32_t i = 0; i < count; ++i) {
            const Piece* piece = &pieces[next(std::size(pieces))];
            tokens.push_back(piece);
            pattern += piece->text;
        }
        std::string text;
        const auto length = next(9);
        for (std::uint32_t i = 0; i < length; ++i)
            text.push_back(alphabet[next(std::size(alphabet))]);

        // dp[i][j]: the first i tokens match the first j bytes.
        std::vector<std::vector<bool>> dp(tokens.size() + 1, std::vector<bool>(text.size() + 1, false));
        // No tokens match the empty text. The rest of row 0 stays false, since no tokens cannot
        // match a byte.
        dp[0][0] = true;
        for (std::size_t i = 1; i <= tokens.size(); ++i) {
            // Starts at 0 because a star can match nothing. A star either takes no byte (the row
            // above) or one more byte (the cell to the left, already filled). For "a*" on "ab",
            // dp[1][1] is true, so dp[2][1] and then dp[2][2] become true.
            for (std::size_t j = 0; j <= text.size(); ++j) {
                if (tokens[i - 1]->star)
                    dp[i][j] = dp[i - 1][j] || (j > 0 && dp[i][j - 1]);
                else
                    dp[i][j] = j > 0 && dp[i - 1][j - 1] && tokens[i - 1]->matches(text[j - 1]);
            }
        }
        ASSERT_EQ(Like(text, pattern), dp[tokens.size()][text.size()]) << "text \"" << text << "\" pattern \""
                                                                        << pattern << "\"";
    }
}

TEST(Like, PathologicalPatternFinishes)
{
    // There is no time check here: a matcher with runaway backtracking shows itself by not
    // finishing. In the failing cases the stars can be placed in a huge number of ways before the
    // missing last character rules them all out.
    const std::string text(100 * 1024, 'a');
    EXPECT_FALSE(Like(text, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(Like(text, "*a*a*a*a*a*a*a*a*a"));
    EXPECT_FALSE(Like(text, "*a*a*a*a*a*a*a*a*b*"));
    EXPECT_FALSE(Like(text, "*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab*"));
    EXPECT_FALSE(Like(text, "*?a?a?a?a?a?a?a?a?b*"));
    EXPECT_FALSE(Like(text, "*[a]*[a]*[a]*[a]*[a]*[!a]*"));
    EXPECT_TRUE(Like(text + "b", "*a*a*a*a*a*a*a*a*b"));
    // The only "b" lies in the middle, at offset 102400, with as many bytes after it for the last
    // star to take.
    EXPECT_TRUE(Like(text + "b" + text, "*a*a*a*a*a*a*a*a*b*"));
}

TEST(Like, LongTextWithNeedle)
{
    std::string text(1 << 20, 'x');
    // Puts the word near the end, with 94 bytes of "x" after it, so the search must cross about a
    // million bytes first. "needles" then fails only at its last letter, and "#" fails on the "d".
    text.replace(text.size() - 100, 6, "needle");
    EXPECT_TRUE(Like(text, "*needle*"));
    EXPECT_TRUE(Like(text, "*ne?dle*"));
    EXPECT_TRUE(Like(text, "*[n]eedle*"));
    EXPECT_FALSE(Like(text, "*needles*"));
    EXPECT_FALSE(Like(text, "*nee#le*"));
}

}  // namespace
}  // namespace tess
