/*
 * Checks the path helpers in qpath against a real Linux file system: mapping between backslash and
 * slash paths, splitting, relative and absolute forms, look-up without case, temporary files,
 * bounded reading and the program and log folders. The pure string helpers run from tables of
 * cases in plain tests. The tests that need files on disk use the PathFiles fixture, which gives
 * each one a new folder and removes it afterwards. Refused calls are checked twice, for the
 * failure itself and for an output argument left as it was.
 */
#include "platform/Paths.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// Mapping to a native path drops the drive letter and turns backslashes into slashes, so the way
// back cannot restore the drive: C:\a\b.txt becomes /a/b.txt and returns as \a\b.txt. A drive
// alone means the root, while C:rel\x, with no separator after the colon, stays relative as rel/x.
TEST(QPath, SystemPathsMapToThisMachineAndBack)
{
    struct
    {
        const char* pszSystem;
        const char* pszNative;
        // Made from pszNative, not from pszSystem, which is why no drive appears in this column.
        const char* pszBack;
    } const aCases[] = {
        {"C:\\a\\b.txt", "/a/b.txt", "\\a\\b.txt"},
        {"d:\\", "/", "\\"},
        {"C:", "/", "\\"},
        {"\\a\\b", "/a/b", "\\a\\b"},
        {"data\\a.txt", "data/a.txt", "data\\a.txt"},
        {".\\data\\a.txt", "./data/a.txt", ".\\data\\a.txt"},
        {"..\\x", "../x", "..\\x"},
        {"C:rel\\x", "rel/x", "rel\\x"},
        {"/already/native", "/already/native", "\\already\\native"},
        {"日本\\ファイル.dat", "日本/ファイル.dat", "日本\\ファイル.dat"},
        {"", "", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszSystem);
        EXPECT_EQ(qpath::ToNativePath(c.pszSystem), c.pszNative);
        EXPECT_EQ(qpath::ToSystemPath(c.pszNative), c.pszBack);
    }
}

// The four parts joined in order give the input again. The extension starts at the last dot after
// the last separator of either kind, so b.tar.gz gives b.tar and .gz, and .profile is all
// extension with an empty title.
TEST(QPath, SplitPathGivesDriveFolderTitleAndExtension)
{
    struct
    {
        const char* psz;
        const char* pszDrive;
        const char* pszDir;
        const char* pszTitle;
        const char* pszExt;
    } const aCases[] = {
        {"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
        {"/opt/qoremu/qoremu", "", "/opt/qoremu/", "qoremu", ""},
        {"b.tar.gz", "", "", "b.tar", ".gz"},
        {"C:\\dir.d\\file", "C:", "\\dir.d\\", "file", ""}, // a dot in a folder is no extension
        {"a/b\\c.x", "", "a/b\\", "c", ".x"},
        {".profile", "", "", "", ".profile"},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.psz);
        const qpath::SPathParts parts = qpath::SplitPath(c.psz);
        EXPECT_EQ(parts.m_strDrive, c.pszDrive);
        EXPECT_EQ(parts.m_strDir, c.pszDir);
        EXPECT_EQ(parts.m_strTitle, c.pszTitle);
        EXPECT_EQ(parts.m_strExt, c.pszExt);
    }
}

TEST(QPath, RelativePathsResolveBackToTheSameFile)
{
    struct
    {
        const char* pszPath;
        const char* pszBase;
        const char* pszRelative;
        const char* pszAbsolute;
    } const aCases[] = {
        {"C:\\m\\data\\a.txt", "C:\\m\\model.emu", "./data/a.txt", "/m/data/a.txt"},
        {"/m/a.txt", "/m/model.emu", "./a.txt", "/m/a.txt"},
        {"/x/y.txt", "/m/sub/model.emu", "../../x/y.txt", "/x/y.txt"},
        {"c:\\M\\a.txt", "C:\\m\\model.emu", "../M/a.txt", "/M/a.txt"}, // names keep their case
        {"/m/./data/../a.txt", "/m/model.emu", "./a.txt", "/m/a.txt"},
        {"/m/..data/a.txt", "/m/model.emu", "./..data/a.txt", "/m/..data/a.txt"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPath);
        // Starts filled, so a call that reports success without writing its result fails the next
        // comparison.
        std::string strRel = "unchanged";
        ASSERT_TRUE(qpath::MakeRelative(c.pszPath, c.pszBase, strRel));
        EXPECT_EQ(strRel, c.pszRelative);
        std::string strAbs;
        ASSERT_TRUE(qpath::MakeAbsolute(strRel, c.pszBase, strAbs));
        EXPECT_EQ(strAbs, c.pszAbsolute);
        // The same relative path written with backslashes must resolve to the same file.
        ASSERT_TRUE(qpath::MakeAbsolute(qpath::ToSystemPath(strRel), c.pszBase, strAbs));
        EXPECT_EQ(strAbs, c.pszAbsolute);
    }
    // One string goes through all three refused calls and is compared once after them, so a write
    // by any of them shows.
    std::string str = "unchanged";
    EXPECT_FALSE(qpath::MakeRelative("D:\\m\\a.txt", "C:\\m\\model.emu", str)); // another drive
    EXPECT_FALSE(qpath::MakeRelative("", "/m/model.emu", str));
    EXPECT_FALSE(qpath::MakeAbsolute("", "/m/model.emu", str));
    EXPECT_EQ(str, "unchanged");
    // A path that is already absolute ignores the base and only loses its drive.
    EXPECT_TRUE(qpath::MakeAbsolute("C:\\abs\\x.dat", "/m/model.emu", str));
    EXPECT_EQ(str, "/abs/x.dat");

    // A relative base file is taken from the working directory, which stays as it was.
    const fs::path cwd = fs::current_path();
    ASSERT_TRUE(qpath::MakeAbsolute("data\\a.txt", "model.emu", str));
    EXPECT_EQ(str, (cwd / "data/a.txt").string());
    EXPECT_EQ(fs::current_path(), cwd);
}

namespace
{
// A new folder for each test. TearDown also resets the log folder, since that setting lives
// outside the fixture and would otherwise still name a removed folder in the next test.
class PathFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // real name is known only after the call.
        std::string strTemplate = (fs::temp_directory_path() / "qoremu-paths-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_dir = strTemplate;
    }
    void TearDown() override
    {
        qpath::SetLogFolder("");
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};
} // namespace

// Needs a file system that tells case apart: b.txt and B.txt have to exist side by side.
TEST_F(PathFiles, FindFileNoCaseMatchesEachComponentWithoutCase)
{
    fs::create_directories(m_dir / "Data" / "Sub");
    std::ofstream(m_dir / "Data" / "Sub" / "Job1.DAT") << "x";
    std::ofstream(m_dir / "Data" / "b.txt") << "x";
    // Asked for b.TXT, neither name matches exactly, and B (0x42) sorts before b (0x62), so B.txt
    // is the answer.
    std::ofstream(m_dir / "Data" / "B.txt") << "x";
    const std::string strRoot = m_dir.string();

    struct
    {
        std::string strAsked;
        // Spelled as on disk and with slashes, even when asked with backslashes; empty when any
        // component has no match.
        std::string strFound;
    } const aCases[] = {
        {strRoot + "/Data/Sub/Job1.DAT", strRoot + "/Data/Sub/Job1.DAT"},
        {strRoot + "/data/SUB/job1.dat", strRoot + "/Data/Sub/Job1.DAT"},
        {strRoot + "\\DATA\\sub\\JOB1.dat", strRoot + "/Data/Sub/Job1.DAT"},
        {strRoot + "/data/b.txt", strRoot + "/Data/b.txt"}, // exact name wins
        {strRoot + "/data/b.TXT", strRoot + "/Data/B.txt"}, // else the first in byte order
        {strRoot + "/data/missing.dat", ""},
        {strRoot + "/nofolder/Job1.DAT", ""},
        {"", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strAsked);
        EXPECT_EQ(qpath::FindFileNoCase(c.strAsked), c.strFound);
    }
}

TEST_F(PathFiles, TempFilesAreNewEmptyAndUnique)
{
    ::setenv("TMPDIR", m_dir.c_str(), 1);
    // The folder follows TMPDIR as set just before, which keeps the files made below inside the
    // fixture's folder.
    EXPECT_EQ(qpath::GetTempFolder(), m_dir.string());
    const std::string a = qpath::CreateTempFile("VEM");
    const std::string b = qpath::CreateTempFile("VEM");
    const std::string c = qpath::CreateTempFile("../VEM"); // stays in the folder
    ::unsetenv("TMPDIR");
    // TMPDIR is cleared before this first fatal assertion. Otherwise a failure would leave it
    // naming a folder that TearDown removes, and the next SetUp would take its temporary directory
    // from there.
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    for (const std::string& str : {a, b, c})
    {
        SCOPED_TRACE(str);
        EXPECT_EQ(fs::path(str).parent_path(), m_dir);
        EXPECT_NE(fs::path(str).filename().string().find("VEM"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(str));
        EXPECT_EQ(fs::file_size(str), 0u);
    }
}

TEST_F(PathFiles, ReadWholeFileReadsOnlyRegularFilesUpToTheLimitAndSaysWhyItRefuses)
{
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait
    // without end.
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A file past the limit costs nothing on disk: it is sparse, and it is never read.
    const fs::path huge = m_dir / "huge.bin";
    std::ofstream(huge).close();
    // One byte past the limit is the smallest size that has to be refused.
    fs::resize_file(huge, qpath::kMaxWholeFileBytes + 1);
    const fs::path plain = m_dir / "model.emu";
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold only "ab".
    std::ofstream(plain, std::ios::binary) << std::string("ab\0cd", 5);
    std::ofstream(m_dir / "empty.txt").close();

    struct
    {
        std::string strPath;
        const char* pszCause; // null: read
        std::vector<std::uint8_t> aBytes;
    } const aCases[] = {
        {fifo.string(), "it is a pipe", {}},
        {"/dev/zero", "it is a device, not a regular file", {}},
        {m_dir.string(), "it is a folder", {}},
        {huge.string(), "more than the 1024 MiB a file may hold", {}},
        {(m_dir / "missing.emu").string(), "No such file or directory", {}},
        {plain.string(), nullptr, {'a', 'b', 0, 'c', 'd'}},
        {(m_dir / "empty.txt").string(), nullptr, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strPath);
        // The single 9 serves both outcomes: a refused read must leave it, and a successful one
        // must replace it rather than append, so the empty file gives an empty vector.
        std::vector<std::uint8_t> aBytes = {9};
        std::string strReason;
        const auto tStart = std::chrono::steady_clock::now();
        const bool bRead = qpath::ReadWholeFile(c.strPath, aBytes, &strReason);
        // /dev/zero has no end, so a reader that took it for a file would go on filling memory.
        EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
        if (c.pszCause == nullptr)
        {
            EXPECT_TRUE(bRead) << strReason;
            EXPECT_EQ(aBytes, c.aBytes);
            continue;
        }
        EXPECT_FALSE(bRead);
        EXPECT_EQ(aBytes, std::vector<std::uint8_t>{9}); // left alone
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix; the cause may stand anywhere after it.
        EXPECT_EQ(strReason.rfind("Cannot read the file " + c.strPath + ": ", 0), 0u) << strReason;
        EXPECT_NE(strReason.find(c.pszCause), std::string::npos) << strReason;
    }
}

// Both ways in, reading whole and opening a stream, get the same path and limit and must agree on
// the outcome and on the form of the reason.
TEST_F(PathFiles, AReaderGivesItsOwnLimitAndAStreamIsOpenedOnlyOnARegularFileWithinIt)
{
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path plain = m_dir / "plan.txt";
    std::ofstream(plain, std::ios::binary) << "0123456789";

    struct
    {
        std::string strPath;
        // The limit is inclusive: ten bytes pass within 10 and fail within 9. Zero is a real
        // limit, not a sign for none. A device reports no useful size, so /dev/zero has to be
        // refused by its kind even under 16 MiB.
        std::uint64_t nMaxBytes;
        const char* pszCause; // null: read
    } const aCases[] = {
        {plain.string(), 10, nullptr}, // the limit itself is allowed
        {plain.string(), 9, "it holds 10 bytes, more than the 9 bytes a file may hold"},
        {plain.string(), 0, "more than the 0 bytes"},
        {fifo.string(), 10, "it is a pipe"},
        {"/dev/zero", std::uint64_t{16} << 20, "it is a device, not a regular file"},
        {m_dir.string(), 10, "it is a folder"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strPath + " within " + std::to_string(c.nMaxBytes));
        const auto tStart = std::chrono::steady_clock::now();
        std::string strText = "kept", strReason;
        const bool bRead = qpath::ReadWholeFile(c.strPath, strText, &strReason, c.nMaxBytes);
        std::string strStreamReason;
        std::FILE* pFile = qpath::OpenRegularFile(c.strPath, c.nMaxBytes, &strStreamReason);
        EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
        if (c.pszCause == nullptr)
        {
            EXPECT_TRUE(bRead) << strReason;
            EXPECT_EQ(strText, "0123456789");
            ASSERT_NE(pFile, nullptr) << strStreamReason;
            // Room for the ten digits and the terminator, so one fgets takes the whole file and
            // also shows that the stream stands at its start.
            char sz[16] = {};
            EXPECT_NE(std::fgets(sz, sizeof sz, pFile), nullptr);
            EXPECT_STREQ(sz, "0123456789");
            std::fclose(pFile);
            continue;
        }
        EXPECT_FALSE(bRead);
        EXPECT_EQ(strText, "kept");
        EXPECT_EQ(pFile, nullptr);
        // The expectation above does not end the test, so a stream opened against it is still
        // closed.
        if (pFile != nullptr)
            std::fclose(pFile);
        for (const std::string& str : {strReason, strStreamReason})
        {
            EXPECT_EQ(str.rfind("Cannot read the file " + c.strPath + ": ", 0), 0u) << str;
            EXPECT_NE(str.find(c.pszCause), std::string::npos) << str;
        }
    }
}

TEST_F(PathFiles, ProgramAndLogFolders)
{
    const std::string strProgram = qpath::GetProgramFolder();
    // The folder is recognised by the test program itself, which must be built under this name.
    EXPECT_TRUE(fs::exists(fs::path(strProgram) / "test_platform_unit"));

    // Neither logs nor Log exists yet, so the parent has to be created too.
    const fs::path log = m_dir / "logs" / "Log";
    qpath::SetLogFolder(log.string());
    EXPECT_EQ(qpath::GetLogFolder(), log.string());
    EXPECT_TRUE(fs::is_directory(log)); // created on first use
    qpath::SetLogFolder("");
    // An empty setting means the default, a Log folder beside the program.
    EXPECT_EQ(qpath::GetLogFolder(), strProgram + "/Log");
    // Other test programs of this folder may be writing their logs there meanwhile: the folder
    // goes only when it is empty.
    std::error_code ec;
    // Unlike remove_all, remove refuses a folder that still has files, and the error code keeps
    // that refusal from throwing.
    fs::remove(fs::path(strProgram) / "Log", ec);
}
