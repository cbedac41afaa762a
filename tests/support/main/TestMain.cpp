// The main of every test executable: registers the classes once, as the program does at
// start-up, then runs the tests.
#include "devices/RegisterAllClasses.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    RegisterAllClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
