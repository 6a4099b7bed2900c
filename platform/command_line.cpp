#include "platform/launcher.h"

namespace tess {

// POSIX shell quoting without any expansion: words are separated by unquoted blanks (space, tab,
// CR, LF); single quotes keep everything literally; inside double quotes a backslash escapes only
// '"', '\', '$' and '`' (and a backslash-newline disappears); outside quotes a backslash keeps the
// next character literally (backslash-newline disappears, a final lone backslash stays).
// Adjacent quoted and unquoted parts form one word; "" alone makes an empty word. Operators such
// as ';', '|', '>' and '&' and the characters '$', '`', '*', '~', '#' are ordinary characters.
std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    const std::size_t n = commandLine.size();
    std::size_t i = 0;

    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    while (i < n) {
        const char c = commandLine[i];
        if (blank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            ++i;
        } else if (c == '\\') {
            if (i + 1 < n) {
                if (commandLine[i + 1] != '\n') {
                    word.push_back(commandLine[i + 1]);
                    inWord = true;
                }
                i += 2;
            } else {
                word.push_back('\\');
                inWord = true;
                ++i;
            }
        } else if (c == '\'') {
            inWord = true;
            ++i;
            while (i < n && commandLine[i] != '\'')
                word.push_back(commandLine[i++]);
            if (i < n)
                ++i;  // closing quote
        } else if (c == '"') {
            inWord = true;
            ++i;
            while (i < n && commandLine[i] != '"') {
                const char d = commandLine[i];
                if (d == '\\' && i + 1 < n) {
                    const char e = commandLine[i + 1];
                    if (e == '"' || e == '\\' || e == '$' || e == '`') {
                        word.push_back(e);
                        i += 2;
                        continue;
                    }
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                }
                word.push_back(d);
                ++i;
            }
            if (i < n)
                ++i;  // closing quote
        } else {
            word.push_back(c);
            inWord = true;
            ++i;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string QuoteCommandWord(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\r\n\\'\"") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace tess
