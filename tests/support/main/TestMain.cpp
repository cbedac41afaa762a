// The main of every test executable: registers the classes once, as the program does at
// start-up, then runs the tests.
#include "devices/RegisterAllClasses.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv)
{
    // The tests' files go to a folder of this process: two checkouts testing at once on one
    // machine would otherwise write and delete each other's files of the same name.
    std::string strTempFolder;
    if (std::getenv("TEST_TMPDIR") == nullptr)
    {
        strTempFolder = qpath::CreateTempFolder("qoremu_test_");
        if (!strTempFolder.empty())
        {
            ::setenv("TEST_TMPDIR", strTempFolder.c_str(), 1);
            // The temporary folder of the library and of the program's own paths.
            ::setenv("TMPDIR", strTempFolder.c_str(), 1);
        }
    }
    RegisterAllClasses();
    testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    if (!strTempFolder.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(strTempFolder, error);
    }
    return nResult;
}
