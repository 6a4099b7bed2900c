#pragma once

#include <string>
#include <vector>

namespace tess {

// Just enough MIME reading for the tests to look inside a received message.
std::string DecodeBase64Text(const std::string& text);
// The header block (up to the first empty line) and what follows it.
std::string HeaderBlock(const std::string& message);
std::string BodyOf(const std::string& message);
// The value of the first header of that name (unfolded), empty when absent.
std::string HeaderValue(const std::string& message, const std::string& name);
// The parts between the boundary lines of a multipart message.
std::vector<std::string> MultipartParts(const std::string& message, const std::string& boundary);

}  // namespace tess
