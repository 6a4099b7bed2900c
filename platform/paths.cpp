/*
 * Builds paths and finds the program and home folders, asking Qt or the environment first and the
 * system second. Folder results lose trailing slashes, which AppendName relies on to join with
 * exactly one; the checks and MakeFolder query the file system on each call.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character so that the root stays "/": "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string AppendName(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;  // the root folder "/"
    return folder + "/" + name;
}

std::string FileAddress(const std::string& absolutePath)
{
    std::string path = absolutePath;
    // A relative path is resolved against the current directory; if that fails, it goes into the
    // address unchanged.
    if (path.empty() || path.front() != '/') {
        std::error_code ec;
        const auto abs = std::filesystem::absolute(path, ec);
        if (!ec)
            path = abs.string();
    }
    return "FILE://" + path;
}

std::string ProgramFolder()
{
    if (QCoreApplication::instance())
        return WithoutTrailingSlash(QCoreApplication::applicationDirPath().toStdString());
    // Without an application object: the folder of /proc/self/exe.
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink adds no terminating zero, so the length comes from n.
    std::string exe(buffer, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls through to the user database.
    if (home && *home)
        return WithoutTrailingSlash(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return WithoutTrailingSlash(pw->pw_dir);
    return "/";
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // mkdir also fails when the path already exists, which counts as success only for a folder or
    // a link to one.
    return FolderExists(path);
}

}  // namespace tess
