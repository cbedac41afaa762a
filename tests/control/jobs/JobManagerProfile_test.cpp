#include "JobManagerTestKit.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{
struct SProfileFile
{
    SProfileFile()
    {
        strPath = (std::filesystem::temp_directory_path() /
                   ("qoremu_worker_profile_" + std::to_string(::getpid()) + ".ini"))
                      .string();
        std::filesystem::remove(strPath);
        FlushProfileCache();
    }
    ~SProfileFile()
    {
        std::filesystem::remove(strPath);
        FlushProfileCache();
    }
    std::string Text() const
    {
        std::ifstream in(strPath);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string strPath;
};
} // namespace

// Values are written from the current settings; a switch gets its key's fixed default, so the
// smoothing that a new worker has on is written "FALSE".
TEST(CGLJobManagerProfile, AnEmptySectionGetsEveryWorkerKeyWithTheCurrentSettings)
{
    SProfileFile file;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->ReadProfile("Picking TM Worker", file.strPath);
    const std::string strText = file.Text();
    int nKeys = 0;
    for (std::size_t i = 0; (i = strText.find('=', i)) != std::string::npos; ++i)
        ++nKeys;
    EXPECT_EQ(nKeys, 35);
    struct
    {
        const char* pszKey;
        const char* pszValue;
    } const aCases[] = {
        {"WorkerSpeed", "66.000000"}, {"WorkerColor_1_Red", "127"},
        {"WorkerCapacity", "1"},      {"ManAutoGen", "FALSE"},
        {"WorkerSmoothing", "FALSE"}, {"WorkerForkHeight", "2.000000"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(GetProfileString(file.strPath, "Picking TM Worker", c.pszKey, "?"), c.pszValue)
            << c.pszKey;
}

TEST(CGLJobManagerProfile, KeysReadBackIntoTheWorkerSettings)
{
    SProfileFile file;
    const std::string s = "General TM Worker";
    WriteProfileString(file.strPath, s, "WorkerSpeed", "60.000000");
    WriteProfileString(file.strPath, s, "WorkerColor_2_Green", "255");
    WriteProfileString(file.strPath, s, "WorkerCapacity", "3.7");
    WriteProfileString(file.strPath, s, "ManAutoDel", "true");
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->ReadProfile(s, file.strPath);
    EXPECT_FLOAT_EQ(pManager->GetWorkerStyleBlock().fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(pManager->GetWorkerStyleBlock().nCapacity, 3);
    EXPECT_EQ(pManager->GetManAutoDel(), 1);
    // Written again, the values come out in the file's forms.
    pManager->WriteProfile("Copy", file.strPath);
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "WorkerColor_2_Green", "?"), "255");
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "WorkerSpeed", "?"), "60.000000");
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "ManAutoDel", "?"), "TRUE");
    EXPECT_EQ(pManager->FormatFloat(0.5f), "0.500000");
}
