/*
 * Checks reading and writing of ini files by section and key, down to the exact bytes left on
 * disk. The ProfileFile fixture gives each test its own folder and an ini path in it, where no
 * file exists until a test writes one. Tests put raw bytes there behind the profile functions'
 * back, call those functions, then compare the value returned or the whole file. Because the
 * functions keep a cache, SetUp flushes it and WriteBytes moves the file time, so that a stale
 * copy cannot pass for the file.
 */
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A fresh folder per test, removed afterwards.
class ProfileFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strTemplate = (fs::temp_directory_path() / "qoremu-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_dir = strTemplate;
        m_strPath = (m_dir / "Qoremu.ini").string();
        FlushProfileCache();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The temporary stream closes at the end of its statement, before the time is read, so no
    // later flush can undo the new time. The shift grows with each call: two writes within one
    // clock tick end up one and two seconds ahead and still differ.
    void WriteBytes(const std::string& strBytes)
    {
        std::ofstream(m_strPath, std::ios::binary) << strBytes;
        // Make the change visible even on a coarse file-time clock: size or time must differ.
        const auto t = fs::last_write_time(m_strPath);
        fs::last_write_time(m_strPath, t + std::chrono::seconds(++m_nTouch));
    }
    // Reads past the profile functions, so line ends and non-ASCII bytes are compared as stored.
    std::string ReadBytes() const
    {
        std::ifstream in(m_strPath, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path m_dir;
    std::string m_strPath;
    int m_nTouch = 0;
};
} // namespace

TEST_F(ProfileFile, ReadsWithCaseBlindNamesTrimmedValuesAndDefaults)
{
    // The second [conveyer] is ignored as a whole, not merged: its Height is found nowhere and
    // gives the default.
    WriteBytes("; element defaults\r\n"
               "[Conveyer]\r\n"
               "Width = 0.6 \r\n"
               "speed=\"0.5\"\r\n"
               "Form_1=12abc\r\n"
               "Empty=\r\n"
               "Width=9\r\n" // a repeated key: the first counts
               "[Crane]\r\n"
               "Width=1.2\r\n"
               "[conveyer]\r\n"
               "Height=3\r\n"); // a repeated section: the first counts
    struct
    {
        const char* pszSection;
        const char* pszKey;
        // The default passed below is -1, which tells a missing key (-1) from one that is present
        // but empty.
        const char* pszValue;
    } const aCases[] = {
        {"Conveyer", "Width", "0.6"},      {"CONVEYER", "width", "0.6"},
        {" Conveyer ", " Width ", "0.6"},  {"Conveyer", "Speed", "0.5"}, // quotes removed
        {"Conveyer", "Empty", ""},         {"Crane", "Width", "1.2"},
        {"Conveyer", "Height", "-1"},      {"Conveyer", "Length", "-1"},
        {"AGV Controller", "Width", "-1"}, {"Conveyer", "; element defaults", "-1"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszSection) + "/" + c.pszKey);
        EXPECT_EQ(GetProfileString(m_strPath, c.pszSection, c.pszKey, "-1"), c.pszValue);
    }
    // A number is read up to the first character that does not fit: 12abc gives 12 and 0.5 gives
    // 0. The default stands in only for a missing key, not for a value cut short.
    EXPECT_EQ(GetProfileInt(m_strPath, "Conveyer", "Form_1", -1), 12);
    EXPECT_EQ(GetProfileInt(m_strPath, "Conveyer", "Speed", -1), 0);
    EXPECT_EQ(GetProfileInt(m_strPath, "Conveyer", "Missing", -1), -1);
    EXPECT_EQ(GetProfileString((m_dir / "absent.ini").string(), "Conveyer", "Width", "-1"), "-1");
}

// An empty path stands for no file at all, so a write reports failure and leaves nothing in the
// folder.
TEST_F(ProfileFile, EmptyPathReadsDefaultsAndWritesNothing)
{
    EXPECT_EQ(GetProfileString("", "Conveyer", "Width", "-1"), "-1");
    EXPECT_EQ(GetProfileInt("", "Conveyer", "Width", 7), 7);
    EXPECT_FALSE(WriteProfileString("", "Conveyer", "Width", "1"));
    EXPECT_TRUE(fs::is_empty(m_dir));
}

// Only the line of the key is rewritten, and it is rewritten whole: "  KEY = old ; x" becomes
// "KEY=new", losing its indent, spaces and trailing text. Added lines take the file's own line
// ends, and a last line without one stays so when a key is appended after it.
TEST_F(ProfileFile, WritesKeepEveryOtherByteOfTheFile)
{
    struct
    {
        const char* pszName;
        const char* pszBefore;
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
        const char* pszAfter;
    } const aCases[] = {
        {"replace in place, keeping the stored key's spelling",
         "; c\r\n[A]\r\n  KEY = old ; x\r\nNext=1\r\n\r\n[B]\r\nKEY=b\r\n", "a", "key", "new",
         "; c\r\n[A]\r\nKEY=new\r\nNext=1\r\n\r\n[B]\r\nKEY=b\r\n"},
        {"append to a section, before its trailing blank lines", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
         "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"append to the last section of a file without a final line end", "[A]\nx=1", "A", "y", "2",
         "[A]\nx=1\ny=2"},
        {"append a section, in the file's line ends", "[A]\nx=1\n", "B", "y", "2",
         "[A]\nx=1\n[B]\ny=2\n"},
        {"append a section after a last line without a line end", "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"CP932 bytes elsewhere stay as they are",
         "[\x83\x52\x83\x93]\r\nname=\x93\xfa\x96\x7b\r\n[A]\r\nx=1\r\n", "A", "x", "2",
         "[\x83\x52\x83\x93]\r\nname=\x93\xfa\x96\x7b\r\n[A]\r\nx=2\r\n"},
        {"a value with a line break is cut there", "[A]\r\nx=1\r\n", "A", "x", "2\r\n[Evil]\r\ny=3",
         "[A]\r\nx=2\r\n"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // The cases share one path, so each write has to start from these bytes and not from what
        // the case before left in the cache.
        WriteBytes(c.pszBefore);
        EXPECT_TRUE(WriteProfileString(m_strPath, c.pszSection, c.pszKey, c.pszValue));
        EXPECT_EQ(ReadBytes(), c.pszAfter);
    }
}

TEST_F(ProfileFile, FirstWriteCreatesTheFileAndReadsSeeLaterChangesOnDisk)
{
    ASSERT_FALSE(fs::exists(m_strPath));
    EXPECT_TRUE(WriteProfileString(m_strPath, "Conveyer", "Width", "0.6"));
    EXPECT_TRUE(WriteProfileString(m_strPath, "Conveyer", "Length", "2"));
    EXPECT_TRUE(WriteProfileString(m_strPath, "Crane", "Speed", "TRUE"));
    // A new file gets CR LF line ends; keys and sections stand in the order they were first
    // written.
    EXPECT_EQ(ReadBytes(), "[Conveyer]\r\nWidth=0.6\r\nLength=2\r\n[Crane]\r\nSpeed=TRUE\r\n");
    EXPECT_EQ(GetProfileString(m_strPath, "Crane", "Speed", "-1"), "TRUE");

    // Another program changes the file: the next read sees it.
    WriteBytes("[Conveyer]\r\nWidth=0.8\r\n");
    EXPECT_EQ(GetProfileString(m_strPath, "Conveyer", "Width", "-1"), "0.8");
    EXPECT_EQ(GetProfileString(m_strPath, "Crane", "Speed", "-1"), "-1");
    // With the file gone, the value read a moment ago must not be answered from the cache.
    fs::remove(m_strPath);
    EXPECT_EQ(GetProfileString(m_strPath, "Conveyer", "Width", "-1"), "-1");
}

// Each name would read back as something else: a bracket ends the section name early, a line break
// splits the header, and key x=y with value 1 would become key x with value y=1.
TEST_F(ProfileFile, WritesRefuseNamesThatWouldBreakTheFile)
{
    EXPECT_FALSE(WriteProfileString(m_strPath, "A]B", "x", "1"));
    EXPECT_FALSE(WriteProfileString(m_strPath, "A\nB", "x", "1"));
    EXPECT_FALSE(WriteProfileString(m_strPath, "A", "x=y", "1"));
    EXPECT_FALSE(WriteProfileString(m_strPath, "A", "", "1"));
    // Refusal comes before the file is created, so not even an empty one is left.
    EXPECT_FALSE(fs::exists(m_strPath));
    // A write into a folder that does not exist reports failure.
    EXPECT_FALSE(
        WriteProfileString((m_dir / "no" / "such" / "folder.ini").string(), "A", "x", "1"));
}
