// The search box's text as an FTS5 expression: whatever is typed, the expression is valid UTF-8,
// runs without an error on a table made as the mail search index makes it, and finds a message
// whose sender, subject and text are the typed text itself (it holds every word).
#include "fuzz_check.h"
#include "mailstore/search_query.h"

#include <glib.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Table {
    Table()
    {
        FUZZ_CHECK(sqlite3_open(":memory:", &db) == SQLITE_OK);
        FUZZ_CHECK(sqlite3_exec(db,
                                "CREATE VIRTUAL TABLE mail USING fts5(sender, subject, text, "
                                "tokenize = 'unicode61 remove_diacritics 2');"
                                "INSERT INTO mail(rowid, sender, subject, text) VALUES"
                                "(1, 'Ann Example <ann@example.org>', 'Quarterly report', 'The board met.'),"
                                "(2, 'J\xC3\xB6rg <jm@example.net>', 'Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln', "
                                "'Caf\xC3\xA9 and strudel at noon.');",
                                nullptr, nullptr, nullptr) == SQLITE_OK);
        FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT rowid FROM mail WHERE mail MATCH ?1", -1, &match, nullptr) ==
                   SQLITE_OK);
        FUZZ_CHECK(sqlite3_prepare_v2(db, "INSERT INTO mail(rowid, sender, subject, text) VALUES(100, ?1, ?1, ?1)",
                                      -1, &insert, nullptr) == SQLITE_OK);
        FUZZ_CHECK(sqlite3_prepare_v2(db, "DELETE FROM mail WHERE rowid = 100", -1, &remove, nullptr) == SQLITE_OK);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* match = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
};

void Step(Table& table, sqlite3_stmt* s)
{
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(table.db));
    FUZZ_CHECK(rc == SQLITE_DONE);
    sqlite3_reset(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Table table;
    const std::string typed(reinterpret_cast<const char*>(data), size);
    const std::string expression = tess::SearchExpression(typed);
    FUZZ_CHECK(g_utf8_validate(expression.data(), static_cast<gssize>(expression.size()), nullptr));
    if (expression.empty())
        return 0;

    // Bytes that are not UTF-8 separate words for the search but not always for the tokenizer
    // (it reads a stray byte as a Latin-1 letter), so only a valid text is its own document.
    const bool own = typed.find('\0') == std::string::npos &&
                     g_utf8_validate(typed.data(), static_cast<gssize>(typed.size()), nullptr);
    if (own) {
        sqlite3_bind_text64(table.insert, 1, typed.data(), typed.size(), SQLITE_STATIC, SQLITE_UTF8);
        Step(table, table.insert);
    }
    sqlite3_bind_text64(table.match, 1, expression.data(), expression.size(), SQLITE_STATIC, SQLITE_UTF8);
    bool found = false;
    int rc;
    while ((rc = sqlite3_step(table.match)) == SQLITE_ROW)
        found = found || sqlite3_column_int64(table.match, 0) == 100;
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "sqlite: %s\nexpression: %s\n", sqlite3_errmsg(table.db), expression.c_str());
    FUZZ_CHECK(rc == SQLITE_DONE);
    sqlite3_reset(table.match);
    if (own) {
        FUZZ_CHECK(found);
        Step(table, table.remove);
    }
    return 0;
}
