/*
 * Checks the path helpers with Windows and POSIX spellings through the same calls. The conversions
 * rewrite their first argument in place and report success by the return value; the splitting
 * calls fill output strings.
 */
#include "kernel/PathFunctions.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(PathFunctions, RelativeAndAbsolutePathsConvertBothWays)
{
    // Taken first so that the last check can show that no conversion moved the process's working
    // directory.
    const std::filesystem::path cwdBefore = std::filesystem::current_path();

    std::string strPath = "C:\\m\\data\\a.txt";
    ASSERT_TRUE(MakeRelativePath(strPath, "C:\\m\\model.emu"));
    EXPECT_EQ(strPath, ".\\data\\a.txt");

    strPath = "C:\\m\\other\\b.txt";
    ASSERT_TRUE(MakeRelativePath(strPath, "C:\\m\\sub\\model.emu"));
    EXPECT_EQ(strPath, "..\\other\\b.txt");

    // Different drives share no root, so there is no relative form; the call returns false and
    // leaves the text alone.
    strPath = "D:\\m\\data\\a.txt";
    EXPECT_FALSE(MakeRelativePath(strPath, "C:\\m\\model.emu"));
    EXPECT_EQ(strPath, "D:\\m\\data\\a.txt");

    // A model on this machine: the stored relative text resolves against the model's folder.
    strPath = ".\\data\\a.txt";
    ASSERT_TRUE(MakeAbsolutePath(strPath, "/home/u/models/model.emu"));
    EXPECT_EQ(strPath, "/home/u/models/data/a.txt");
    ASSERT_TRUE(MakeRelativePath(strPath, "/home/u/models/model.emu"));
    EXPECT_EQ(strPath, ".\\data\\a.txt");

    strPath = "";
    EXPECT_FALSE(MakeAbsolutePath(strPath, "/home/u/model.emu"));

    EXPECT_EQ(std::filesystem::current_path(), cwdBefore);
}

TEST(PathFunctions, SplittingPaths)
{
    std::string strFolder, strName;
    SplitDirAndFileName("C:\\a\\b.txt", strFolder, strName);
    EXPECT_EQ(strFolder, "C:\\a\\");
    EXPECT_EQ(strName, "b.txt");
    // The outputs still hold the previous result, so a path without a folder has to clear
    // strFolder, not skip it.
    SplitDirAndFileName("b.txt", strFolder, strName);
    EXPECT_EQ(strFolder, "");
    EXPECT_EQ(strName, "b.txt");

    std::string strTitle, strExt;
    SplitPathParts("C:\\a\\b.txt", strFolder, strTitle, strExt);
    EXPECT_EQ(strFolder, "C:\\a\\");
    EXPECT_EQ(strTitle, "b");
    EXPECT_EQ(strExt, ".txt");

    EXPECT_EQ(GetFullPathText("/x/./y/../z.txt"), "/x/z.txt");
    EXPECT_EQ(GetFullPathText("rel.txt"), (std::filesystem::current_path() / "rel.txt").string());
}
