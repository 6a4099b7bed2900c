#include "mailstore/commercial.h"

namespace tess {

namespace {

std::string Mid(const std::string& line, std::size_t first, std::size_t count)
{
    if (line.size() < first)
        return {};
    return line.substr(first - 1, count);
}

bool HasSmallLetter(const std::string& text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            return true;
    }
    return false;
}

}  // namespace

void TestCommercialLine(const std::string& line, CommercialBlock& block)
{
    if (line.rfind("#BUSINESS#", 0) == 0) {
        block.business = Mid(line, 13, 50);
        block.commercial = true;
    } else if (line.rfind("#MESSAGE#", 0) == 0) {
        block.message = Mid(line, 13, 50);
        block.commercial = true;
    } else if (line.rfind("#ICON#", 0) == 0) {
        const std::string logo = Mid(line, 9, 50);
        if (HasSmallLetter(logo)) {
            block.logo = logo;
            block.logoLoaded = true;
            block.logoShown = true;
            block.commercial = true;
        } else {
            block.logoShown = false;
        }
    }
}

}  // namespace tess
