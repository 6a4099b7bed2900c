#pragma once

#include <string>

namespace tess {

// folder + "/" + name; folders are kept without a trailing separator.
std::string AppendName(const std::string& folder, const std::string& name);

// "FILE://" followed by the absolute path, e.g. "FILE:///home/u/vantiro.htm".
std::string FileAddress(const std::string& absolutePath);

// The folder that holds the running program file.
std::string ProgramFolder();

// The user's home folder.
std::string HomeFolder();

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates the folder (not its parents); true when it exists afterwards.
bool MakeFolder(const std::string& path);

}  // namespace tess
