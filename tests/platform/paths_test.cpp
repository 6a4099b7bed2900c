/*
 * Checks the path helpers: joining names, building file addresses, finding the program and home
 * folders, and testing for and making folders. Expected values come from the system itself where
 * they depend on the machine, such as the executable's link under /proc. The program folder is
 * asked for both before and during the life of a QCoreApplication, so the first of those tests
 * needs a process where none exists yet.
 */
#include "platform/paths.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tess {
namespace {

namespace fs = std::filesystem;

std::string ExeFolder()
{
    // /proc/self/exe is a link to the running binary; canonical follows it to the real path.
    return fs::canonical("/proc/self/exe").parent_path().string();
}

TEST(Paths, AppendName)
{
    EXPECT_EQ(AppendName("/home/u", "mail"), "/home/u/mail");
    EXPECT_EQ(AppendName("/home/u/app", "vantiro.htm"), "/home/u/app/vantiro.htm");
    EXPECT_EQ(AppendName("/", "etc"), "/etc");
    EXPECT_EQ(AppendName("", "x.txt"), "x.txt");
    EXPECT_EQ(AppendName("rel", "x.txt"), "rel/x.txt");
}

TEST(Paths, FileAddress)
{
    EXPECT_EQ(FileAddress("/home/u/x.htm"), "FILE:///home/u/x.htm");
    EXPECT_EQ(FileAddress("/home/u/vantiro.htm"), "FILE:///home/u/vantiro.htm");
    // Spaces and "+" stay as they are, without percent encoding.
    EXPECT_EQ(FileAddress("/a b/c+d.htm"), "FILE:///a b/c+d.htm");
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(FileAddress("rel.htm"), "FILE://" + cwd + "/rel.htm");
}

TEST(Paths, ProgramFolderWithoutApplicationObject)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(ProgramFolder(), ExeFolder());
}

TEST(Paths, ProgramFolderWithApplicationObject)
{
    // QCoreApplication keeps references to argc and argv, so these are declared before it and
    // outlive it.
    char name[] = "paths_test";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    const std::string folder = ProgramFolder();
    EXPECT_EQ(folder, ExeFolder());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
}

TEST(Paths, HomeFolder)
{
    const char* old = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("HOME", "/tmp/some-home/", 1);
    EXPECT_EQ(HomeFolder(), "/tmp/some-home");
    ::setenv("HOME", "/tmp/other", 1);
    EXPECT_EQ(HomeFolder(), "/tmp/other");
    ::unsetenv("HOME");
    EXPECT_FALSE(HomeFolder().empty());
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
}

TEST(Paths, ExistsAndMakeFolder)
{
    std::string tmpl = (fs::temp_directory_path() / "tess-paths-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;
    const std::string file = dir + "/f.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // checks.
    std::ofstream(file) << "x";

    EXPECT_TRUE(FolderExists(dir));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FileExists(dir + "/none"));
    EXPECT_FALSE(FolderExists(dir + "/none"));

    EXPECT_TRUE(MakeFolder(dir + "/mail"));
    EXPECT_TRUE(FolderExists(dir + "/mail"));
    EXPECT_TRUE(MakeFolder(dir + "/mail"));        // already there
    EXPECT_FALSE(MakeFolder(dir + "/a/b"));        // parents are not made
    EXPECT_FALSE(MakeFolder(file));                // a file of that name
    EXPECT_FALSE(FolderExists(dir + "/a"));

    fs::remove_all(dir);
}

}  // namespace
}  // namespace tess
