#include "components/ftp_listing_form.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

struct FormCase {
    const char* what;
    std::string answer;
    std::string listing;
};

class FormListingTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormListingTest, GivesHeaderAndLsLines)
{
    EXPECT_EQ(FormListing(GetParam().answer), GetParam().listing) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FormListingTest,
    ::testing::Values(
        FormCase{"Unix lines pass unchanged",
                 "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n"
                 "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
                 "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 link.txt -> new.txt\r\n",
                 "total 3\r\n"
                 "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n"
                 "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
                 "lrwxrwxrwx   1 root     root            7 Dec 13 18:26 link.txt -> new.txt\r\n"},
        FormCase{"the server's total line and blank lines go; bare LF ends lines",
                 "total 8\n-rw-r--r-- 1 ftp ftp 5 Jan  1  2020 a b.txt\n\n",
                 "total 1\r\n-rw-r--r-- 1 ftp ftp 5 Jan  1  2020 a b.txt\r\n"},
        FormCase{"DOS lines are rewritten",
                 "12-13-26  06:25PM       <DIR>          Public Files\r\n"
                 "01-02-26  09:05AM                 1234 report.doc\r\n",
                 "total 2\r\n"
                 "drwxr-xr-x   1 owner    group    0 Dec 13 06:25 Public Files\r\n"
                 "-rw-r--r--   1 owner    group    1234 Jan  2 09:05 report.doc\r\n"},
        FormCase{"an empty directory", "", "total 0\r\n"},
        FormCase{"an unknown form passes as it is", "weird line\r\n", "total 1\r\nweird line\r\n"}));

struct PathCase {
    const char* current;
    const char* path;
    const char* resolved;
};

class ResolveRemotePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveRemotePathTest, Resolves)
{
    EXPECT_EQ(ResolveRemotePath(GetParam().current, GetParam().path), GetParam().resolved)
        << GetParam().current << " + " << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, ResolveRemotePathTest,
                         ::testing::Values(PathCase{"/", "pub", "/pub"},
                                           PathCase{"/pub", "..", "/"},
                                           PathCase{"/", "..", "/"},
                                           PathCase{"/pub", "/etc", "/etc"},
                                           PathCase{"/pub", "a/./b/../c/", "/pub/a/c"},
                                           PathCase{"/pub", "", "/pub"},
                                           PathCase{"/pub", "new dir", "/pub/new dir"},
                                           PathCase{"/a/b", "../../..", "/"}));

}  // namespace
}  // namespace tess
