#pragma once

#include <glib.h>

#include <string>

namespace tess {

// length bytes of text (up to its NUL when -1) as valid UTF-8, each invalid sequence replaced;
// "" for null. Shared by the message decoding and the reading page.
std::string ValidUtf8(const char* text, gssize length = -1);

}  // namespace tess
