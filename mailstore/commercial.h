#pragma once

#include <string>

namespace tess {

// What the lines of a stored message tell about its commercial block. Values are cut at fixed
// positions and never trimmed; a later line with the same keyword wins.
struct CommercialBlock {
    bool commercial = false;
    std::string business;  // for the notice's business name label
    std::string message;   // for the notice's catch message box
    std::string logo;      // address of the logo last loaded
    bool logoLoaded = false;  // a logo was loaded by this opening
    bool logoShown = false;   // the logo view is visible (a later capitals-only logo hides it)
};

// Tests one line of a stored message for "#BUSINESS#", "#MESSAGE#" and "#ICON#" at its start.
void TestCommercialLine(const std::string& line, CommercialBlock& block);

}  // namespace tess
