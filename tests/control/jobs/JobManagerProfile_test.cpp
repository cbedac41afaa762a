/*
 * Checks how a job manager's worker settings travel to and from a section of an ini file. Reading
 * a section does two things at once: a key that is present sets its setting, and an absent key is
 * written into the file, so a read also changes the file. The first two tests call ReadProfile and
 * WriteProfile directly, while the last one places managers through document commands and lets
 * them read the file named by SetProfileFileName. The tests look at results both through
 * GetProfileString and in the raw text of the file.
 */
#include "JobManagerTestKit.h"
#include "elements/TypeDefaults.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{
// Owns one ini file for its lifetime. The path depends on the process id alone, so test processes
// running side by side stay apart, but two objects alive in one process would share a file.
// Removing the file and flushing the profile cache go together at both ends, so that no entries of
// an earlier file carry over.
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
    // Counts keys by their equals signs, which holds as long as no value contains one. The
    // increment steps past the sign just found.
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
    WriteProfileString(file.strPath, s, "Worker90RotationTime", "2.5");
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->ReadProfile(s, file.strPath);
    // The file holds 60 times the stored speed: 60.000000 reads as 1.0 and is written back as
    // 60.000000.
    EXPECT_FLOAT_EQ(pManager->GetWorkerStyleBlock().fSpeed, 1.0f);
    // The fraction is cut off, not rounded: 3.7 gives 3.
    EXPECT_FLOAT_EQ(pManager->GetWorkerStyleBlock().nCapacity, 3);
    EXPECT_EQ(pManager->GetManAutoDel(), 1);
    // Written again, the values come out in the file's forms.
    pManager->WriteProfile("Copy", file.strPath);
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "WorkerColor_2_Green", "?"), "255");
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "WorkerSpeed", "?"), "60.000000");
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "ManAutoDel", "?"), "TRUE");
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "Worker90RotationTime", "?"), "2.500000");
    // This key was not set above, so the copy shows the manager's own value.
    EXPECT_EQ(GetProfileString(file.strPath, "Copy", "WorkerAvoidanceLength", "?"), "0.640000");
    EXPECT_EQ(pManager->FormatFloat(0.5f), "0.500000");
}

// The three managers that keep type defaults take their worker settings, when they are placed,
// from a worker section next to their own: present keys set the settings, absent ones are
// filled in.
TEST(CGLJobManagerProfile, PlacedManagersReadTheirWorkerSectionAfterTheirOwn)
{
    const struct
    {
        unsigned nCommand;
        const char* pszSection;
        const char* pszWorkerSection;
    } aCases[] = {
        {33243, "Picking TM", "Picking TM Worker"},
        {33147, "General TM", "General TM Worker"},
        {33652, "XML TM", "XML TM Worker"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWorkerSection);
        SProfileFile file;
        WriteProfileString(file.strPath, c.pszWorkerSection, "WorkerSpeed", "60.000000");
        WriteProfileString(file.strPath, c.pszWorkerSection, "WorkerColor_2_Green", "255");
        FlushProfileCache();
        SetProfileFileName(file.strPath);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        // Reset before the ASSERT lines below, because a failing one leaves the test at once and
        // the file name outlives this pass.
        SetProfileFileName({});
        FlushProfileCache();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pManager = dynamic_cast<CGLJobManager*>(doc.GetElements().front());
        ASSERT_NE(pManager, nullptr);
        EXPECT_FLOAT_EQ(pManager->GetWorkerStyleBlock().fSpeed, 1.0f);
        // Three floats per colour, so green of colour 2 is at (2 - 1) * 3 + 1 = 4, and 255 becomes
        // 1.0.
        EXPECT_FLOAT_EQ(pManager->GetWorkerColors()[4], 1.0f);
        EXPECT_EQ(GetProfileString(file.strPath, c.pszWorkerSection, "WorkerCapacity", "?"), "1");
        EXPECT_EQ(GetProfileString(file.strPath, c.pszWorkerSection, "WorkerColor_1_Red", "?"),
                  "127");
        const std::string strText = file.Text();
        // The closing bracket matters: without it "[Picking TM" would also match "[Picking TM
        // Worker]".
        const std::size_t nOwn = strText.find(std::string("[") + c.pszSection + "]");
        ASSERT_NE(nOwn, std::string::npos);
        // The worker section held two keys before; the placing added the other 33 to it.
        const std::size_t nWorker = strText.find(std::string("[") + c.pszWorkerSection + "]");
        ASSERT_NE(nWorker, std::string::npos);
        int nKeys = 0;
        // If the worker section is the last one, nEnd is npos. The loop still ends, since a failed
        // find also gives npos, which is not less than nEnd.
        const std::size_t nEnd = strText.find('[', nWorker + 1);
        for (std::size_t i = nWorker; (i = strText.find('=', i)) < nEnd; ++i)
            ++nKeys;
        EXPECT_EQ(nKeys, 35);
    }
}
