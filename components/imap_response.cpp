/*
 * Cuts a buffer of received IMAP bytes into whole responses and reads typed data out of them.
 * TakeImapResponse comes first: it joins the lines of one response into a text, moves literal
 * contents into a separate list, and splits the text into tag or number, keyword and rest. The
 * Parse and Imap readers then work on that result, and ParseImapFetch walks the rest with Tokens,
 * which pairs each "{N}" marker with the next literal in order. ImapQuoted works the other way and
 * makes a string ready to be sent. No state is kept between calls; the caller holds the buffer and
 * the position.
 */
#include "components/imap_response.h"

#include <algorithm>
#include <cctype>

namespace tess {

namespace {

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, so a byte above 127 has to go through unsigned
    // char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A number of at most 18 digits; false for anything else.
bool Number(const std::string& text, long long& value)
{
    // Eighteen digits always fit a long long, so the sum below cannot overflow. Signs and blanks
    // are refused too. On false, value may hold the digits read before the bad character, so
    // callers must use it only on true.
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The literal announced at the end of a line ("{123}" or "{123+}"), or -1.
long long LiteralAtEnd(const std::string& line)
{
    if (line.empty() || line.back() != '}')
        return -1;
    const std::size_t open = line.rfind('{');
    if (open == std::string::npos)
        return -1;
    // For "{123+}" this gives "123+", and the plus is then dropped. "{}" leaves no digits, which
    // Number refuses, so it counts as no literal.
    std::string digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.pop_back();
    long long value = -1;
    return Number(digits, value) ? value : -1;
}

// Cuts at a single blank and steps over it, so two blanks in a row give an empty word. Callers
// must tell that from the end of the text by pos.
std::string NextWord(const std::string& text, std::size_t& pos)
{
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    std::string word = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return word;
}

// Reads the tokens of a FETCH list in turn: atoms, numbers, quoted strings, literals ("{N}",
// the next literal of the response) and parenthesised lists, which are given whole.
class Tokens {
public:
    // Only references are kept, so the text and the literals must outlive this object.
    Tokens(const std::string& text, const std::vector<std::string>& literals)
        : text_(text)
        , literals_(literals)
    {
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    bool At(char c)
    {
        SkipBlanks();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    bool Take(char c)
    {
        if (!At(c))
            return false;
        ++pos_;
        return true;
    }
    // An atom or number; "BODY[]" and "BODY[HEADER.FIELDS (A B)]" count as one atom.
    bool Atom(std::string& out)
    {
        SkipBlanks();
        const std::size_t start = pos_;
        int brackets = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Inside brackets, blanks and parentheses belong to the atom. An atom whose brackets
            // do not balance is refused at the end.
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{'))
                break;
            ++pos_;
        }
        out = text_.substr(start, pos_ - start);
        return !out.empty() && brackets == 0;
    }
    // A string: quoted, literal, or NIL (isNil then).
    bool String(std::string& out, bool& isNil)
    {
        isNil = false;
        SkipBlanks();
        if (Take('"')) {
            out.clear();
            while (pos_ < text_.size() && text_[pos_] != '"') {
                // A backslash is dropped and the character after it is taken as it is, so an
                // escaped quote does not end the string.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size())
                    ++pos_;
                out += text_[pos_++];
            }
            return Take('"');
        }
        if (At('{')) {
            const std::size_t close = text_.find('}', pos_);
            if (close == std::string::npos || literal_ >= literals_.size())
                return false;
            pos_ = close + 1;
            // The number in the braces is not read again here; order alone decides which literal
            // belongs to the marker. Every marker passed must therefore go through this line.
            out = literals_[literal_++];
            return true;
        }
        std::string atom;
        if (!Atom(atom) || Upper(atom) != "NIL")
            return false;
        isNil = true;
        out.clear();
        return true;
    }
    // Any value, skipped; lists nest. Literals inside are counted so that later ones line up.
    bool Skip(int depth = 0)
    {
        // Bounds the recursion, so deeply nested input cannot use up the stack.
        if (depth > 64)
            return false;
        if (Take('(')) {
            while (!At(')')) {
                // Without the end check, a list that is never closed would have no way out of the
                // loop.
                if (pos_ >= text_.size() || !Skip(depth + 1))
                    return false;
            }
            return Take(')');
        }
        if (At('"') || At('{')) {
            std::string ignored;
            bool isNil = false;
            return String(ignored, isNil);
        }
        std::string atom;
        return Atom(atom);
    }
    // A list of atoms such as FLAGS.
    bool AtomList(std::vector<std::string>& out)
    {
        if (!Take('('))
            return false;
        while (!Take(')')) {
            std::string atom;
            if (pos_ >= text_.size() || !Atom(atom))
                return false;
            out.push_back(atom);
        }
        return true;
    }

private:
    const std::string& text_;
    const std::vector<std::string>& literals_;
    std::size_t pos_ = 0;
    std::size_t literal_ = 0;
};

}  // namespace

// Works on local copies and writes pos and out only on Complete. After NeedMore the caller can
// append bytes and call again with the same pos; the response is then read from its start. For "*
// 1 FETCH (BODY[] {5}", CR LF, "hello)", CR LF, the text becomes "* 1 FETCH (BODY[] {5})" and the
// literals hold "hello".
ImapTake TakeImapResponse(const std::string& buffer, std::size_t& pos, ImapResponse& out, std::size_t maxLiteral,
                          std::size_t maxLine)
{
    std::size_t at = pos;
    std::string text;
    std::vector<std::string> literals;
    for (;;) {
        const std::size_t end = buffer.find('\n', at);
        // An unfinished line is waited for only while it is within maxLine; otherwise the buffer
        // could grow without end.
        if (end == std::string::npos)
            return buffer.size() - at > maxLine ? ImapTake::Malformed : ImapTake::NeedMore;
        std::size_t stop = end;
        if (stop > at && buffer[stop - 1] == '\r')
            --stop;
        // The limit also covers the joined text of all the lines; literal contents do not count
        // towards it.
        if (stop - at > maxLine || text.size() + (stop - at) > maxLine)
            return ImapTake::Malformed;
        const std::string line = buffer.substr(at, stop - at);
        // Checked for the lines only; a literal may hold zero bytes.
        if (line.find('\0') != std::string::npos)
            return ImapTake::Malformed;
        at = end + 1;
        text += line;
        const long long literal = LiteralAtEnd(line);
        // A line that announces no literal ends the response. Otherwise the text goes on right
        // after the literal's bytes.
        if (literal < 0)
            break;
        if (static_cast<unsigned long long>(literal) > maxLiteral)
            return ImapTake::Malformed;
        if (buffer.size() - at < static_cast<std::size_t>(literal))
            return ImapTake::NeedMore;
        literals.push_back(buffer.substr(at, static_cast<std::size_t>(literal)));
        at += static_cast<std::size_t>(literal);
    }

    ImapResponse response;
    std::size_t cursor = 0;
    if (text.rfind("+", 0) == 0) {
        response.kind = ImapResponse::Kind::Continuation;
        response.rest = text.size() > 2 ? text.substr(2) : std::string();
    } else {
        const std::string first = NextWord(text, cursor);
        if (first.empty())
            return ImapTake::Malformed;
        response.kind = first == "*" ? ImapResponse::Kind::Untagged : ImapResponse::Kind::Tagged;
        if (response.kind == ImapResponse::Kind::Tagged)
            response.tag = first;
        std::string word = NextWord(text, cursor);
        long long number = -1;
        // In "* 3 FETCH (UID 7)" the 3 becomes the number and FETCH the keyword; in "* OK ready"
        // the first word is already the keyword. A number with no word after it is malformed.
        if (response.kind == ImapResponse::Kind::Untagged && Number(word, number)) {
            response.number = number;
            word = NextWord(text, cursor);
        }
        if (word.empty())
            return ImapTake::Malformed;
        response.keyword = Upper(word);
        response.rest = text.substr(cursor);
    }
    response.literals = std::move(literals);
    out = std::move(response);
    pos = at;
    return ImapTake::Complete;
}

bool ParseImapFetch(const ImapResponse& response, ImapFetch& out)
{
    if (response.kind != ImapResponse::Kind::Untagged || response.keyword != "FETCH" || response.number < 1)
        return false;
    // Filled apart from out, so a malformed list leaves the caller's value untouched.
    ImapFetch fetch;
    Tokens tokens(response.rest, response.literals);
    if (!tokens.Take('('))
        return false;
    while (!tokens.Take(')')) {
        std::string name;
        if (!tokens.Atom(name))
            return false;
        name = Upper(name);
        if (name == "UID" || name == "RFC822.SIZE") {
            std::string value;
            long long number = -1;
            if (!tokens.Atom(value) || !Number(value, number))
                return false;
            (name == "UID" ? fetch.uid : fetch.size) = number;
        } else if (name == "BODY[]") {
            bool isNil = false;
            if (!tokens.String(fetch.body, isNil))
                return false;
            // NIL and an empty string both give an empty body; only this flag tells them apart.
            fetch.hasBody = !isNil;
        } else if (name == "FLAGS") {
            if (!tokens.AtomList(fetch.flags))
                return false;
        } else if (!tokens.Skip()) {
            return false;
        }
    }
    out = std::move(fetch);
    return true;
}

long long ImapUidValidity(const ImapResponse& response)
{
    if (response.keyword != "OK")
        return -1;
    const std::string upper = Upper(response.rest.substr(0, 40));
    if (upper.rfind("[UIDVALIDITY ", 0) != 0)
        return -1;
    const std::size_t close = response.rest.find(']');
    long long value = -1;
    if (close == std::string::npos || !Number(response.rest.substr(13, close - 13), value))
        return -1;
    return value;
}

std::vector<std::string> ImapCapabilities(const ImapResponse& response)
{
    std::string list;
    if (response.keyword == "CAPABILITY") {
        list = response.rest;
    } else if (Upper(response.rest.substr(0, 12)) == "[CAPABILITY ") {
        const std::size_t close = response.rest.find(']');
        if (close == std::string::npos)
            return {};
        list = response.rest.substr(12, close - 12);
    } else {
        return {};
    }
    std::vector<std::string> names;
    std::size_t cursor = 0;
    while (cursor < list.size()) {
        std::string word = NextWord(list, cursor);
        if (!word.empty())
            names.push_back(Upper(word));
    }
    return names;
}

bool ImapSearchNumbers(const ImapResponse& response, std::vector<long long>& numbers)
{
    if (response.keyword != "SEARCH")
        return false;
    std::size_t cursor = 0;
    while (cursor < response.rest.size()) {
        const std::string word = NextWord(response.rest, cursor);
        long long value = -1;
        if (word.empty())
            continue;
        if (!Number(word, value))
            return false;
        numbers.push_back(value);
    }
    return true;
}

std::string ImapQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace tess
