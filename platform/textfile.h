#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tess {

// Lines end at CR; a LF right after the CR is dropped. A last line without CR still counts.
std::vector<std::string> SplitLines(const std::string& bytes);
// Each line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

std::optional<std::string> ReadFileBytes(const std::string& path);

// Writes the whole file under a temporary name in the same folder, syncs it and renames it into
// place, so a crash never leaves a half-written file under the real name.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);

// path itself when no file of that name exists, else the first free "name-N.ext" (N from 1).
std::string FreeFileName(const std::string& path);

}  // namespace tess
