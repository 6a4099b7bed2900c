/*
 * Checks how a command line is split into words and how a single word is quoted so that splitting
 * gives it back. The splitting rules are a table of lines with their expected words, run as one
 * parameterized test per row. They follow shell quoting but expand nothing and know no operators,
 * so $HOME, *.txt and | come through as plain text. The quoting test feeds its output to the
 * splitter, so the two functions must agree.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using Words = std::vector<std::string>;

struct Case {
    std::string line;
    Words words;
};

class SplitCommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(SplitCommandLineTable, Splits)
{
    // The brackets make leading and trailing blanks visible when a row fails.
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words) << "line [" << GetParam().line << "]";
}

// The rows are C++ literals, so each backslash in the tested line is written twice. A backslash
// before n shows the difference quoting makes: outside quotes it is dropped and leaves n, inside
// double quotes both characters stay.
const Case kCases[] = {
    {"", {}},
    {"   ", {}},
    {" \t\r\n ", {}},
    {"prog", {"prog"}},
    {"  prog  ", {"prog"}},
    {"prog a b", {"prog", "a", "b"}},
    {"prog\ta\t\tb", {"prog", "a", "b"}},
    {"prog\na", {"prog", "a"}},
    // single quotes: everything literal
    {"prog 'a b'", {"prog", "a b"}},
    {"prog 'a\\b'", {"prog", "a\\b"}},
    {"prog '\"x\"'", {"prog", "\"x\""}},
    {"prog '$HOME'", {"prog", "$HOME"}},
    {"prog ''", {"prog", ""}},
    {"prog '' x", {"prog", "", "x"}},
    // double quotes: \" \\ \$ \` escaped, other backslashes kept
    {"prog \"a b\"", {"prog", "a b"}},
    {"prog \"a\\\"b\"", {"prog", "a\"b"}},
    {"prog \"a\\\\b\"", {"prog", "a\\b"}},
    {"prog \"\\$x\"", {"prog", "$x"}},
    {"prog \"\\`x\\`\"", {"prog", "`x`"}},
    {"prog \"a\\nb\"", {"prog", "a\\nb"}},
    {"prog \"it's\"", {"prog", "it's"}},
    {"prog \"\"", {"prog", ""}},
    {"prog \"a\\\nb\"", {"prog", "ab"}},
    // backslash outside quotes
    {"prog a\\ b", {"prog", "a b"}},
    {"prog \\'x\\'", {"prog", "'x'"}},
    {"prog \\\"", {"prog", "\""}},
    {"prog \\\\", {"prog", "\\"}},
    {"prog \\n", {"prog", "n"}},
    {"prog a\\\nb", {"prog", "ab"}},
    {"prog a\\", {"prog", "a\\"}},
    {"prog \\", {"prog", "\\"}},
    // adjacent parts join
    {"prog a'b c'd", {"prog", "ab cd"}},
    {"prog \"a\"'b'c", {"prog", "abc"}},
    {"prog --opt=\"x y\"", {"prog", "--opt=x y"}},
    {"''prog", {"prog"}},
    // unterminated quotes run to the end
    {"prog 'a b", {"prog", "a b"}},
    {"prog \"a b", {"prog", "a b"}},
    {"prog \"a\\", {"prog", "a\\"}},
    // no expansion of any kind, no operators
    {"prog $HOME ~ *.txt `ls` $(id)", {"prog", "$HOME", "~", "*.txt", "`ls`", "$(id)"}},
    {"prog a;b | c > d & e", {"prog", "a;b", "|", "c", ">", "d", "&", "e"}},
    {"prog #comment", {"prog", "#comment"}},
    // real command lines
    {"/usr/bin/xterm -e telnet host.example 23", {"/usr/bin/xterm", "-e", "telnet", "host.example", "23"}},
    {"\"/opt/My Player/play\" \"/home/u/My Files/a.wav\"", {"/opt/My Player/play", "/home/u/My Files/a.wav"}},
    {"caf\xe9 \xff", {"caf\xe9", "\xff"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandLineTable, ::testing::ValuesIn(kCases));

TEST(QuoteCommandWord, PlainWordsStayAndOthersComeBackWhole)
{
    EXPECT_EQ(QuoteCommandWord("/opt/tess/showone"), "/opt/tess/showone");
    EXPECT_EQ(QuoteCommandWord("/home/u/My Apps/showone"), "'/home/u/My Apps/showone'");
    // The empty word matters: it has to be quoted as something, or it would vanish from the line.
    for (const std::string word : {"/home/u/My Apps/showone", "it's", "a\\b", "say \"hi\"", "tab\there", ""}) {
        // The extra --x shows that the quoting closes where the word ends and does not swallow
        // what follows.
        EXPECT_EQ(SplitCommandLine(QuoteCommandWord(word) + " --x"), (Words{word, "--x"})) << word;
    }
}

}  // namespace
}  // namespace tess
