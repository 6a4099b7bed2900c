#include "mailstore/search_query.h"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace tess {
namespace {

enum class Field { Any, Sender, Subject };

struct Word {
    Field field = Field::Any;
    std::string text;
};

// A character the index's tokenizer (unicode61: letters, numbers, private use) keeps in a token.
bool TokenCharacter(gunichar c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_PRIVATE_USE:
        return true;
    default:
        return false;
    }
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && g_ascii_strncasecmp(text.data(), prefix, length) == 0;
}

// Splits typed into words of valid UTF-8: white space, control characters and invalid bytes
// separate them.
std::vector<std::string> SplitWords(const std::string& typed)
{
    std::vector<std::string> words;
    std::string current;
    const char* at = typed.data();
    const char* const end = typed.data() + typed.size();
    auto finish = [&] {
        if (!current.empty())
            words.push_back(std::move(current));
        current.clear();
    };
    while (at < end) {
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) {
            finish();
            ++at;
            continue;
        }
        const char* next = g_utf8_next_char(at);
        if (g_unichar_isspace(c) || g_unichar_iscntrl(c))
            finish();
        else
            current.append(at, next);
        at = next;
    }
    finish();
    return words;
}

// At most kSearchMaxWordBytes bytes of word, cut at a character's start.
std::string CutWord(const std::string& word)
{
    if (word.size() <= kSearchMaxWordBytes)
        return word;
    std::size_t cut = kSearchMaxWordBytes;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
        --cut;
    return word.substr(0, cut);
}

bool HasToken(const std::string& word)
{
    for (const char* p = word.c_str(); *p; p = g_utf8_next_char(p)) {
        if (TokenCharacter(g_utf8_get_char(p)))
            return true;
    }
    return false;
}

// An FTS5 string: in double quotes, a quote inside doubled.
std::string Quoted(const std::string& word)
{
    std::string quoted = "\"";
    for (char c : word) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

}  // namespace

std::string SearchExpression(const std::string& typed)
{
    std::vector<Word> words;
    for (const std::string& raw : SplitWords(typed)) {
        Word word;
        if (StartsWithNoCase(raw, "from:")) {
            word.field = Field::Sender;
            word.text = raw.substr(5);
        } else if (StartsWithNoCase(raw, "subject:")) {
            word.field = Field::Subject;
            word.text = raw.substr(8);
        } else {
            word.text = raw;
        }
        word.text = CutWord(word.text);
        if (!HasToken(word.text))
            continue;
        const bool repeated = std::any_of(words.begin(), words.end(), [&](const Word& other) {
            return other.field == word.field && other.text == word.text;
        });
        if (repeated)
            continue;
        if (words.size() == kSearchMaxWords)
            break;
        words.push_back(std::move(word));
    }

    std::string expression;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!expression.empty())
            expression += " AND ";
        if (words[i].field == Field::Sender)
            expression += "sender : ";
        else if (words[i].field == Field::Subject)
            expression += "subject : ";
        expression += Quoted(words[i].text);
        if (i + 1 == words.size())
            expression += " *";
    }
    return expression;
}

}  // namespace tess
