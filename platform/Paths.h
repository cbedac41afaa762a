#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Paths. The system's texts (model files, profiles, data-file names) write paths with
// backslashes and drive letters; this machine's paths use "/". The conversion happens here and
// nowhere else. Folder names returned here have no trailing separator.
namespace qpath
{
// "C:\a\b.txt" -> "/a/b.txt" (a drive letter names the filesystem root), "\a" -> "/a",
// "a\b" -> "a/b" (relative stays relative), "C:a" -> "a". A path already in this machine's
// form passes unchanged.
std::string ToNativePath(std::string_view strPath);
// "/a/b.txt" -> "\a\b.txt", "./data/a.txt" -> ".\data\a.txt": separators only, no drive letter.
std::string ToSystemPath(std::string_view strPath);

// The parts of a path, in either form, as the C runtime's path splitter gives them: drive "C:"
// (or empty), folder with its trailing separator, title without extension, extension with its
// dot. Separators are kept as written. "C:\a\b.txt" -> "C:", "\a\", "b", ".txt".
struct SPathParts
{
    std::string m_strDrive;
    std::string m_strDir;
    std::string m_strTitle;
    std::string m_strExt;
};
SPathParts SplitPath(std::string_view strPath);

// The path of strPath relative to the folder of strBaseFile, in this machine's form with a
// leading "./" or "../" ("/m/data/a.txt" from "/m/model.emu" -> "./data/a.txt"). Either input
// may be in the system's form; relative inputs are taken from the working directory (which is
// never changed). False, leaving strResult alone, when no relative form exists (two different
// drive letters, an empty path).
bool MakeRelative(std::string_view strPath, std::string_view strBaseFile, std::string& strResult);
// A relative strPath resolved against the folder of strBaseFile (an absolute one is only
// normalised), in this machine's form. False, leaving strResult alone, for an empty path.
bool MakeAbsolute(std::string_view strPath, std::string_view strBaseFile, std::string& strResult);

// The file or folder a path names, where each component that does not exist as written is
// matched without ASCII case (the system's files were written on a case-blind filesystem).
// Empty when nothing matches. The path may be in either form; the result is in this machine's.
std::string FindFileNoCase(std::string_view strPath);

// The folder of the running program.
std::string GetProgramFolder();
// The running program's file name without its extension ("qoremu" when it cannot be told).
std::string GetProgramName();
// The folder for temporary files ($TMPDIR, else /tmp).
std::string GetTempFolder();
// Creates a new empty file with a unique name starting with strPrefix in the temporary folder
// and returns its path; empty when it cannot be created.
std::string CreateTempFile(std::string_view strPrefix);
// Creates a new empty folder with a unique name starting with strPrefix in the temporary
// folder and returns its path; empty when it cannot be created.
std::string CreateTempFolder(std::string_view strPrefix);
// The largest file ReadWholeFile reads: far above any model, picture or data file the program
// reads (a replay's data file, the largest of them, stops at half of it), and small enough that
// a wrong path costs no more than a moment's memory. A reader of a data file gives its own, lower
// limit, fit for what the file holds.
inline constexpr std::uint64_t kMaxWholeFileBytes = std::uint64_t{1} << 30; // 1 GiB
// Reads a whole regular file of at most nMaxBytes into aBytes. False, leaving aBytes alone, when
// the path cannot be read as such a file (missing, no permission, a folder, a device, a pipe, a
// larger file, a read error); pstrReason, when given, then receives a sentence naming the path and
// the cause. A pipe or a device is refused at once, never read or waited on.
bool ReadWholeFile(const std::string& strPath, std::vector<std::uint8_t>& aBytes,
                   std::string* pstrReason = nullptr, std::uint64_t nMaxBytes = kMaxWholeFileBytes);
// The same into a text, as the readers of text files hold their bytes.
bool ReadWholeFile(const std::string& strPath, std::string& strBytes,
                   std::string* pstrReason = nullptr, std::uint64_t nMaxBytes = kMaxWholeFileBytes);
// Reads the first nBytes of such a file (fewer when it is shorter), refusing as ReadWholeFile
// does: a reader checks a file's header before it reads all of it.
bool ReadFileStart(const std::string& strPath, std::size_t nBytes,
                   std::vector<std::uint8_t>& aBytes, std::string* pstrReason = nullptr);
// Opens a regular file of at most nMaxBytes for reading as a stream ("rb"), for a reader that
// reads it bit by bit as a run goes on; null, with the cause in pstrReason as ReadWholeFile
// gives it, for anything else. A pipe or a device is refused at once, never waited on.
std::FILE* OpenRegularFile(const std::string& strPath, std::uint64_t nMaxBytes,
                           std::string* pstrReason = nullptr);
// A text made fit to be one file name inside a folder: path separators, drive colons and
// control characters become '_', and so does every "..", so the name can never leave the
// folder; an empty text gives "_".
std::string MakeSafeFileName(std::string_view strName);
// The log folder: "Log" under the program's folder, created when it is missing. The folder
// answered is remembered as the one the program made (see GetMadeLogFolder).
std::string GetLogFolder();
// The log folder GetLogFolder has answered so far; empty while no log was asked for (the
// program removes it at exit when it is empty).
std::string GetMadeLogFolder();
// The program's log-folder settings: the mode (0 the log folder, 1 the folder a caller proposes,
// 2 the first alternative folder) and the two alternative folder texts.
struct SLogFolderSettings
{
    int nMode = 0;
    std::string strFolder1;
    std::string strFolder2;
};
const SLogFolderSettings& GetLogFolderSettings();
void SetLogFolderSettings(SLogFolderSettings settings);
// Replaces the log folder (tests); an empty text returns to the program's "Log" folder.
void SetLogFolder(std::string strFolder);
} // namespace qpath
