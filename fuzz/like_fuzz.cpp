// The Like pattern test, against a plain table-filling matcher written from its documented rules.
#include "fuzz_check.h"
#include "platform/like.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Element {
    bool star = false;
    std::bitset<256> bytes;  // the bytes one character may be, when not a star
};

std::vector<Element> Elements(const std::string& pattern)
{
    std::vector<Element> elements;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        Element e;
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c == '*') {
            e.star = true;
        } else if (c == '?') {
            e.bytes.set();
        } else if (c == '#') {
            for (unsigned d = '0'; d <= '9'; ++d)
                e.bytes.set(d);
        } else if (c == '[' && pattern.find(']', i + 1) != std::string::npos) {
            std::size_t j = i + 1;
            const bool negate = pattern[j] == '!';
            if (negate)
                ++j;
            const std::size_t close = pattern.find(']', j);
            if (close == std::string::npos) {  // "[!" with no "]" after the "!"
                e.bytes.set('[');
                elements.push_back(e);
                continue;
            }
            for (std::size_t k = j; k < close; ++k) {
                const auto lo = static_cast<unsigned char>(pattern[k]);
                if (pattern[k + 1] == '-' && k + 2 < close) {
                    for (unsigned v = lo; v <= static_cast<unsigned char>(pattern[k + 2]); ++v)
                        e.bytes.set(v);
                    k += 2;
                } else {
                    e.bytes.set(lo);
                }
            }
            i = close;
            if (!negate && close == j)
                continue;  // "[]" takes no character
            if (negate)
                e.bytes.flip();
        } else {
            e.bytes.set(c);
        }
        elements.push_back(e);
    }
    return elements;
}

bool Reference(const std::string& text, const std::string& pattern)
{
    const std::vector<Element> elements = Elements(pattern);
    // reach[i]: the elements so far can take exactly the first i bytes of text.
    std::vector<bool> reach(text.size() + 1, false);
    reach[0] = true;
    for (const Element& e : elements) {
        std::vector<bool> next(text.size() + 1, false);
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (e.star)
                next[i] = reach[i] || (i > 0 && next[i - 1]);
            else
                next[i] = i > 0 && reach[i - 1] && e.bytes.test(static_cast<unsigned char>(text[i - 1]));
        }
        reach = std::move(next);
    }
    return reach[text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString(96);
    const std::string text = input.ConsumeRemainingBytesAsString();
    FUZZ_CHECK(tess::Like(text, pattern) == Reference(text, pattern));
    // With stars around it the pattern becomes a middle segment, which is searched for, not anchored.
    const std::string inside = "*" + pattern + "*";
    FUZZ_CHECK(tess::Like(text, inside) == Reference(text, inside));
    return 0;
}
