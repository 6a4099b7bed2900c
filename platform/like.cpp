#include "platform/like.h"

#include <bitset>
#include <cstddef>
#include <cstring>
#include <vector>

// The pattern is tokenised once into single-character tokens and stars, then cut at the stars into
// segments of fixed length. Every token consumes exactly one byte, so the text must start with the
// first segment and end with the last, and each middle segment may be matched at its leftmost place
// after the previous one: taking the leftmost place never hurts the later segments. No step goes
// back, so a search costs at most (text length x segment length) per segment: O(text x pattern).
// Segments made only of literal bytes are found with string_view::find.

namespace tess {
namespace {

struct Token {
    enum class Kind { Literal, Any, Set, Star };
    Kind kind = Kind::Literal;
    unsigned char byte = 0;
    std::bitset<256> set;

    bool Matches(unsigned char c) const
    {
        switch (kind) {
        case Kind::Literal:
            return c == byte;
        case Kind::Any:
            return true;
        case Kind::Set:
            return set[c];
        case Kind::Star:
            break;
        }
        return false;
    }
};

struct Segment {
    std::size_t begin = 0;  // first token
    std::size_t size = 0;   // number of tokens = bytes consumed
    bool literalOnly = true;
    std::string_view literal;  // the bytes, when literalOnly
    // Offset of the first literal token when the segment also has wildcards: candidates are found
    // with memchr on that byte.
    std::size_t anchor = std::string_view::npos;
};

// Parses "[...]" starting at pattern[i] == '['. Returns false when no "]" closes it.
// On success sets `token` (or `empty` for "[]") and `next` to the index after the "]".
bool ParseList(std::string_view pattern, std::size_t i, Token& token, bool& empty, std::size_t& next)
{
    std::size_t j = i + 1;
    bool negate = false;
    if (j < pattern.size() && pattern[j] == '!') {
        negate = true;
        ++j;
    }
    const std::size_t close = pattern.find(']', j);
    if (close == std::string_view::npos)
        return false;

    std::bitset<256> set;
    for (std::size_t k = j; k < close; ++k) {
        const auto c = static_cast<unsigned char>(pattern[k]);
        // A range needs a character on both sides of the '-'; a '-' first or last is literal.
        if (k + 2 < close && pattern[k + 1] == '-') {
            const auto hi = static_cast<unsigned char>(pattern[k + 2]);
            for (unsigned v = c; v <= hi; ++v)
                set.set(v);
            k += 2;
        } else {
            set.set(c);
        }
    }
    next = close + 1;
    empty = !negate && close == j;
    if (negate)
        set.flip();
    if (set.count() == 1) {  // "[x]" is just "x"
        token.kind = Token::Kind::Literal;
        for (unsigned v = 0; v < 256; ++v) {
            if (set.test(v))
                token.byte = static_cast<unsigned char>(v);
        }
    } else {
        token.kind = Token::Kind::Set;
        token.set = set;
    }
    return true;
}

std::vector<Token> Tokenise(std::string_view pattern)
{
    std::vector<Token> tokens;
    tokens.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        Token t;
        if (c == '*') {
            if (tokens.empty() || tokens.back().kind != Token::Kind::Star) {
                t.kind = Token::Kind::Star;
                tokens.push_back(t);
            }
            ++i;
            continue;
        }
        if (c == '?') {
            t.kind = Token::Kind::Any;
            ++i;
        } else if (c == '#') {
            t.kind = Token::Kind::Set;
            for (unsigned d = '0'; d <= '9'; ++d)
                t.set.set(d);
            ++i;
        } else if (c == '[') {
            bool empty = false;
            std::size_t next = 0;
            if (ParseList(pattern, i, t, empty, next)) {
                i = next;
                if (empty)
                    continue;  // "[]" matches the empty string
            } else {
                t.kind = Token::Kind::Literal;  // unclosed "[" is a literal "["
                t.byte = '[';
                ++i;
            }
        } else {
            t.kind = Token::Kind::Literal;
            t.byte = static_cast<unsigned char>(c);
            ++i;
        }
        tokens.push_back(t);
    }
    return tokens;
}

bool MatchAt(const std::vector<Token>& tokens, const Segment& seg, std::string_view text, std::size_t pos)
{
    if (seg.literalOnly)
        return text.compare(pos, seg.size, seg.literal) == 0;
    for (std::size_t k = 0; k < seg.size; ++k) {
        if (!tokens[seg.begin + k].Matches(static_cast<unsigned char>(text[pos + k])))
            return false;
    }
    return true;
}

// Leftmost position p in [from, end - seg.size] where the segment matches, or npos.
std::size_t FindSegment(const std::vector<Token>& tokens, const Segment& seg, std::string_view text,
                        std::size_t from, std::size_t end)
{
    if (end < from || end - from < seg.size)
        return std::string_view::npos;
    if (seg.literalOnly)
        return text.substr(0, end).find(seg.literal, from);
    if (seg.anchor != std::string_view::npos) {
        const int byte = tokens[seg.begin + seg.anchor].byte;
        const std::size_t last = end - seg.size;  // last candidate start
        std::size_t p = from;
        while (p <= last) {
            const void* hit = std::memchr(text.data() + p + seg.anchor, byte, last - p + 1);
            if (!hit)
                return std::string_view::npos;
            p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - seg.anchor;
            if (MatchAt(tokens, seg, text, p))
                return p;
            ++p;
        }
        return std::string_view::npos;
    }
    bool firstMatches[256];
    for (unsigned v = 0; v < 256; ++v)
        firstMatches[v] = tokens[seg.begin].Matches(static_cast<unsigned char>(v));
    for (std::size_t p = from; p + seg.size <= end; ++p) {
        if (firstMatches[static_cast<unsigned char>(text[p])] && MatchAt(tokens, seg, text, p))
            return p;
    }
    return std::string_view::npos;
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern)
{
    const std::vector<Token> tokens = Tokenise(pattern);

    // Literal bytes of each literal-only segment, laid out contiguously for find().
    std::string literals;
    literals.reserve(tokens.size());
    std::vector<Segment> segments(1);
    std::vector<std::size_t> literalStart(1, 0);
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Kind::Star) {
            segments.push_back(Segment{k + 1, 0, true, {}});
            literalStart.push_back(literals.size());
            continue;
        }
        Segment& seg = segments.back();
        if (t.kind == Token::Kind::Literal) {
            literals.push_back(static_cast<char>(t.byte));
            if (seg.anchor == std::string_view::npos)
                seg.anchor = seg.size;
        } else {
            seg.literalOnly = false;
        }
        ++seg.size;
    }
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (segments[s].literalOnly)
            segments[s].literal = std::string_view(literals).substr(literalStart[s], segments[s].size);
    }

    const Segment& head = segments.front();
    if (segments.size() == 1)
        return text.size() == head.size && MatchAt(tokens, head, text, 0);

    const Segment& tail = segments.back();
    if (text.size() < head.size + tail.size)
        return false;
    if (!MatchAt(tokens, head, text, 0))
        return false;
    const std::size_t end = text.size() - tail.size;
    if (!MatchAt(tokens, tail, text, end))
        return false;

    std::size_t pos = head.size;
    for (std::size_t s = 1; s + 1 < segments.size(); ++s) {
        const Segment& seg = segments[s];
        if (seg.size == 0)
            continue;
        const std::size_t p = FindSegment(tokens, seg, text, pos, end);
        if (p == std::string_view::npos)
            return false;
        pos = p + seg.size;
    }
    return true;
}

}  // namespace tess
