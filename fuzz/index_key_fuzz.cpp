// The list key of a stored message, and the kind and stored bytes of a received text.
#include "fuzz_check.h"
#include "mailstore/message_store.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The last line (lines end at CR, a LF after it dropped) starting with label in any case, cut from
// character `from` (1-based), at most count bytes: written apart from the product's line splitter.
std::string LastField(const std::string& bytes, const std::string& label, std::size_t from, std::size_t count)
{
    std::string field;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\r', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        bool labelled = line.size() >= label.size();
        for (std::size_t i = 0; labelled && i < label.size(); ++i) {
            char c = line[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            labelled = c == label[i];
        }
        // "FROM:" and "SUBJECT:" cannot both begin one line, so each label is looked for alone.
        if (labelled)
            field = line.size() >= from ? line.substr(from - 1, count) : std::string();
        start = end + 1;
        if (start < bytes.size() && end < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string key = tess::IndexKey(text);
    FUZZ_CHECK(key == LastField(text, "FROM:", 6, 20) + "...." + LastField(text, "SUBJECT:", 9, 30));
    FUZZ_CHECK(key.size() <= 20 + 4 + 30);

    const tess::MessageKind kind = tess::KindOf(text);
    FUZZ_CHECK((kind == tess::MessageKind::Html) == (text.find("</") != std::string::npos));

    const std::string stored = tess::StoredContent(text, kind);
    FUZZ_CHECK(stored.size() >= text.size() + 2);
    FUZZ_CHECK(stored.compare(stored.size() - 2, 2, "\r\n") == 0);
    if (kind == tess::MessageKind::Plain) {
        FUZZ_CHECK(stored.compare(0, text.size(), text) == 0 && stored.size() == text.size() + 2);
        // The list key is read back from the stored file, so storing must not change it.
        FUZZ_CHECK(tess::IndexKey(stored) == key);
    } else {
        // The text sits whole inside a comment that the wrapper opens, so the page shows no header.
        const std::string end = "</body></html>\r\n";
        FUZZ_CHECK(stored.size() >= text.size() + end.size());
        const std::size_t at = stored.size() - end.size() - text.size();
        FUZZ_CHECK(stored.compare(stored.size() - end.size(), end.size(), end) == 0);
        FUZZ_CHECK(stored.compare(at, text.size(), text) == 0);
        FUZZ_CHECK(at >= 4 && stored.compare(at - 4, 4, "<!--") == 0);
    }
    return 0;
}
