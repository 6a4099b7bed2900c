#include "mailstore/search_query.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tess {
namespace {

enum class Field { Any, Sender, Subject };

struct Word {
    Field field = Field::Any;
    std::string text;
    bool cut = false;  // only its beginning is looked for
    std::size_t lastToken = 0;  // characters
};

// The index's own tokenizer (unicode61, remove_diacritics 2), asked for a word's last token: a
// word that is punctuation to the index would be an empty phrase, which nothing matches. Its
// Unicode tables are older than glib's, so only it can tell. Without it (no memory), every word
// counts as one long token.
class IndexTokenizer {
public:
    IndexTokenizer()
    {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
            return;
        fts5_api* api = nullptr;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT fts5(?1)", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_pointer(s, 1, &api, "fts5_api_ptr", nullptr);
            sqlite3_step(s);
        }
        sqlite3_finalize(s);
        void* context = nullptr;
        const char* arguments[] = {"remove_diacritics", "2"};
        if (api && api->xFindTokenizer(api, "unicode61", &context, &methods_) == SQLITE_OK &&
            methods_.xCreate(context, arguments, 2, &tokenizer_) != SQLITE_OK)
            tokenizer_ = nullptr;
    }
    ~IndexTokenizer()
    {
        if (tokenizer_)
            methods_.xDelete(tokenizer_);
        sqlite3_close(db_);
    }

    // The characters of the word's last token; 0 when it has none.
    std::size_t LastTokenLength(const std::string& word)
    {
        if (!tokenizer_)
            return word.size();
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t length = 0;
        methods_.xTokenize(tokenizer_, &length, FTS5_TOKENIZE_QUERY, word.data(), static_cast<int>(word.size()),
                           [](void* length, int, const char* token, int bytes, int, int) {
                               *static_cast<std::size_t*>(length) =
                                   static_cast<std::size_t>(g_utf8_strlen(token, bytes));
                               return SQLITE_OK;
                           });
        return length;
    }

private:
    sqlite3* db_ = nullptr;
    fts5_tokenizer methods_{};
    Fts5Tokenizer* tokenizer_ = nullptr;
    std::mutex mutex_;
};

std::size_t LastTokenLength(const std::string& word)
{
    static IndexTokenizer tokenizer;
    return tokenizer.LastTokenLength(word);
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
        if (words.size() == kSearchMaxWords)
            break;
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
        const std::size_t length = word.text.size();
        word.text = CutWord(word.text);
        word.cut = word.text.size() < length;
        word.lastToken = LastTokenLength(word.text);
        if (word.lastToken == 0)
            continue;
        const bool repeated = std::any_of(words.begin(), words.end(), [&](const Word& other) {
            return other.field == word.field && other.text == word.text;
        });
        if (repeated)
            continue;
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
        const bool typing = i + 1 == words.size() && words[i].lastToken >= kSearchMinPrefix;
        if (words[i].cut || typing)
            expression += " *";
    }
    return expression;
}

}  // namespace tess
