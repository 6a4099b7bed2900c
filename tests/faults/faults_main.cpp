// The fault tests' program: the tests themselves, or one of the children they start and kill.
#include "tests/faults/check_child.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--check-child") == 0)
        return tess::RunCheckChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--hammer-child") == 0)
        return tess::RunHammerChild(argc, argv);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
