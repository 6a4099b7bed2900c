#pragma once

#include <string>

namespace tess {

// The most words a search looks for, and the most bytes of one word: longer input is cut, so
// that no typed text can build an expression the index refuses.
inline constexpr std::size_t kSearchMaxWords = 32;
inline constexpr std::size_t kSearchMaxWordBytes = 200;
// The last word matches as a beginning from this many characters of its last token on: a
// beginning of one character would run through a good part of the index at every keystroke.
inline constexpr std::size_t kSearchMinPrefix = 2;

// The user's search text as an FTS5 MATCH expression over the columns sender, subject and text.
// Words are separated by white space and control characters; every word must occur (AND).
// "from:WORD" and "subject:WORD" (prefix in any case) limit that word to the sender or the
// subject. The last word also matches as the beginning of a word (see kSearchMinPrefix), so that
// the list narrows while one types. Every word is quoted, so that nothing typed is FTS5 syntax (quotes, stars, colons,
// brackets, minus, AND/OR/NOT/NEAR are plain text); a word in which the index's tokenizer finds
// no token (punctuation alone) is left out, as are repeated words. Bytes that are not UTF-8 separate
// words. A word longer than kSearchMaxWordBytes is looked for by its beginning. Empty when nothing
// is left to search for.
std::string SearchExpression(const std::string& typed);

}  // namespace tess
