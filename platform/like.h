#pragma once

#include <string_view>

namespace tess {

// Pattern test with "*" (any run), "?" (one character), "#" (one digit) and bracketed lists
// ("[abc]", "[a-z]", "[!0-9]"); case counted. Runs in O(text x pattern) at worst.
// A "[" with no closing "]" matches a literal "[".
//
// Details: characters are bytes, compared exactly (ranges by unsigned byte value). "!" negates a
// list only as its first character. "-" first or last in a list is literal. A list ends at the
// first "]", so "]" cannot be in a list; outside a list "]" is literal. "[]" matches the empty
// string (it consumes no character, as in Visual Basic's Like); "[!]" matches any one character.
// A reversed range such as "[z-a]" contains no characters.
bool Like(std::string_view text, std::string_view pattern);

}  // namespace tess
