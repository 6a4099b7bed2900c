/*
 * Sorts the keyword lines of a stored message into a block that the caller keeps from one line to
 * the next; a line without a keyword at its start changes nothing.
 */
#include "mailstore/commercial.h"
#include "platform/text.h"

namespace tess {

namespace {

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
        // A logo without a letter from a to z, an empty one included, only clears logoShown; an
        // earlier address, logoLoaded and commercial stay as they were.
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
