#pragma once

#include <string>

namespace tess {

// The text an HTML body shows, as the reading view converts it for quoting and searching
// (Qt's HTML reader; needs a QGuiApplication).
std::string HtmlToText(const std::string& html);

}  // namespace tess
