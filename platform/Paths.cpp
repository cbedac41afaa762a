#include "platform/Paths.h"

#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/Safeguards.h"

namespace fs = std::filesystem;

namespace qpath
{
namespace
{
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasDrive(std::string_view str)
{
    return str.size() >= 2 && str[1] == ':' &&
           ((str[0] >= 'A' && str[0] <= 'Z') || (str[0] >= 'a' && str[0] <= 'z'));
}

std::string g_strLogFolder;              // the test override; empty: the program's "Log" folder
std::string g_strMadeLogFolder;          // the folder GetLogFolder answered last
qpath::SLogFolderSettings g_LogSettings; // mode 0 and no alternative folders at start

// An absolute, lexically normal form of a native path, taking relative paths from the working
// directory.
fs::path Absolute(const std::string& strNative)
{
    fs::path p(strNative);
    if (p.is_relative())
    {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        p = (ec ? fs::path("/") : cwd) / p;
    }
    return p.lexically_normal();
}
} // namespace

std::string ToNativePath(std::string_view strPath)
{
    const bool bDrive = HasDrive(strPath);
    std::string str(bDrive ? strPath.substr(2) : strPath);
    qtext::Replace(str, '\\', '/');
    // "C:" alone names the drive's root; "C:a" (relative to the drive's current folder) is
    // taken as relative.
    if (bDrive && str.empty())
        return "/";
    return str;
}

std::string ToSystemPath(std::string_view strPath)
{
    std::string str(strPath);
    qtext::Replace(str, '/', '\\');
    return str;
}

SPathParts SplitPath(std::string_view strPath)
{
    SPathParts parts;
    if (HasDrive(strPath))
    {
        parts.m_strDrive = std::string(strPath.substr(0, 2));
        strPath.remove_prefix(2);
    }
    std::size_t nName = 0;
    for (std::size_t i = 0; i < strPath.size(); ++i)
        if (IsSeparator(strPath[i]))
            nName = i + 1;
    parts.m_strDir = std::string(strPath.substr(0, nName));
    const std::string_view strName = strPath.substr(nName);
    const std::size_t nDot = strName.rfind('.');
    parts.m_strTitle = std::string(strName.substr(0, nDot));
    if (nDot != std::string_view::npos)
        parts.m_strExt = std::string(strName.substr(nDot));
    return parts;
}

bool MakeRelative(std::string_view strPath, std::string_view strBaseFile, std::string& strResult)
{
    if (strPath.empty() || strBaseFile.empty())
        return false;
    if (HasDrive(strPath) && HasDrive(strBaseFile) &&
        !qtext::EqualsNoCase(strPath.substr(0, 1), strBaseFile.substr(0, 1)))
        return false;
    const fs::path target = Absolute(ToNativePath(strPath));
    const fs::path folder = Absolute(ToNativePath(strBaseFile)).parent_path();
    const fs::path rel = target.lexically_relative(folder);
    if (rel.empty())
        return false;
    std::string str = rel.generic_string();
    if (str == ".")
        str.clear();
    // Only a step up begins with ".."; a name such as "..data" is a name in the folder.
    if (str != ".." && !str.starts_with("../"))
        str = "./" + str;
    strResult = str;
    return true;
}

bool MakeAbsolute(std::string_view strPath, std::string_view strBaseFile, std::string& strResult)
{
    if (strPath.empty())
        return false;
    fs::path p(ToNativePath(strPath));
    if (p.is_relative())
        p = Absolute(ToNativePath(strBaseFile)).parent_path() / p;
    strResult = p.lexically_normal().generic_string();
    return true;
}

std::string FindFileNoCase(std::string_view strPath)
{
    const std::string strNative = ToNativePath(strPath);
    if (strNative.empty())
        return std::string();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(strNative, ec)))
        return strNative;

    const fs::path path(strNative);
    fs::path found = path.is_absolute() ? path.root_path() : fs::path();
    for (const fs::path& part : path.relative_path())
    {
        const std::string strPart = part.string();
        if (strPart.empty())
            continue;
        const fs::path exact = found / part;
        if (strPart == "." || strPart == ".." || fs::exists(fs::symlink_status(exact, ec)))
        {
            found = exact;
            continue;
        }
        // The first match in byte order, so the choice between "a" and "A" never depends on
        // the order the folder happens to list them in.
        std::string strBest;
        const fs::path dir = found.empty() ? fs::path(".") : found;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        {
            const std::string strName = it->path().filename().string();
            if (qtext::EqualsNoCase(strName, strPart) && (strBest.empty() || strName < strBest))
                strBest = strName;
        }
        if (strBest.empty())
            return std::string();
        found /= strBest;
    }
    return found.string();
}

std::string GetProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return exe.parent_path().string();
}

std::string GetProgramName()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.stem().empty())
        return "qoremu";
    return exe.stem().string();
}

std::string GetTempFolder()
{
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    if (ec)
        p = "/tmp";
    std::string str = p.string();
    while (str.size() > 1 && str.back() == '/')
        str.pop_back();
    return str;
}

namespace
{
// The prefix names the file or folder; separators in it would point elsewhere.
std::string TempTemplate(std::string_view strPrefix, std::string_view strSuffix)
{
    std::string strName(strPrefix);
    qtext::Remove(strName, '/');
    qtext::Remove(strName, '\\');
    return GetTempFolder() + "/" + strName + "XXXXXX" + std::string(strSuffix);
}
} // namespace

std::string CreateTempFile(std::string_view strPrefix)
{
    std::string strTemplate = TempTemplate(strPrefix, ".tmp");
    const int fd = ::mkstemps(strTemplate.data(), 4);
    if (fd < 0)
        return std::string();
    ::close(fd);
    return strTemplate;
}

std::string CreateTempFolder(std::string_view strPrefix)
{
    std::string strTemplate = TempTemplate(strPrefix, "");
    if (::mkdtemp(strTemplate.data()) == nullptr)
        return std::string();
    return strTemplate;
}

namespace
{
// "16 MiB", "64 KiB" or "100 bytes": a limit as a reader's message gives it.
std::string SizeText(std::uint64_t nBytes)
{
    if (nBytes >= (std::uint64_t{1} << 20) && nBytes % (std::uint64_t{1} << 20) == 0)
        return std::to_string(nBytes >> 20) + " MiB";
    if (nBytes >= 1024 && nBytes % 1024 == 0)
        return std::to_string(nBytes >> 10) + " KiB";
    return std::to_string(nBytes) + " bytes";
}

bool Refuse(const std::string& strPath, const std::string& strCause, std::string* pstrReason)
{
    if (pstrReason != nullptr)
        *pstrReason = "Cannot read the file " + strPath + ": " + strCause + ".";
    return false;
}

// Opens a regular file of at most nMaxBytes for reading; -1, with the cause given, for anything
// else. Not blocking while it opens: opening a pipe for reading would otherwise wait for a writer.
// The type and the size come from the opened file, so what is read is what was checked.
int OpenChecked(const std::string& strPath, std::uint64_t nMaxBytes, struct stat& st,
                std::string* pstrReason)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        Refuse(strPath, std::strerror(errno), pstrReason);
        return -1;
    }
    st = {};
    if (::fstat(fd, &st) != 0)
    {
        const int nError = errno;
        ::close(fd);
        Refuse(strPath, std::strerror(nError), pstrReason);
        return -1;
    }
    if (!S_ISREG(st.st_mode))
    {
        ::close(fd);
        Refuse(strPath,
               S_ISDIR(st.st_mode)    ? "it is a folder"
               : S_ISFIFO(st.st_mode) ? "it is a pipe"
                                      : "it is a device, not a regular file",
               pstrReason);
        return -1;
    }
    if (static_cast<std::uint64_t>(st.st_size) > nMaxBytes)
    {
        ::close(fd);
        Refuse(strPath,
               "it holds " + std::to_string(st.st_size) + " bytes, more than the " +
                   SizeText(nMaxBytes) + " a file may hold",
               pstrReason);
        return -1;
    }
    return fd;
}

// Reads at most nLimit bytes from the start of a regular file of at most nMaxBytes.
template <class TBytes>
bool ReadRegularFile(const std::string& strPath, std::uint64_t nMaxBytes, std::uint64_t nLimit,
                     TBytes& aBytes, std::string* pstrReason)
{
    struct stat st = {};
    const int fd = OpenChecked(strPath, nMaxBytes, st, pstrReason);
    if (fd < 0)
        return false;
    // One buffer of the file's size, read into in place. A file that shrinks meanwhile gives
    // what it still held; one that grows gives the size it had when it was checked.
    TBytes aRead(static_cast<std::size_t>(std::min<std::uint64_t>(st.st_size, nLimit)),
                 typename TBytes::value_type{});
    std::size_t nDone = 0;
    int nError = 0;
    while (nDone < aRead.size())
    {
        const ssize_t n = ::read(fd, aRead.data() + nDone, aRead.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            nError = errno;
            break;
        }
        if (n == 0)
            break;
        nDone += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (nError != 0)
        return Refuse(strPath, std::strerror(nError), pstrReason);
    aRead.resize(nDone);
    aBytes = std::move(aRead);
    return true;
}
} // namespace

bool ReadWholeFile(const std::string& strPath, std::vector<std::uint8_t>& aBytes,
                   std::string* pstrReason, std::uint64_t nMaxBytes)
{
    return ReadRegularFile(strPath, nMaxBytes, nMaxBytes, aBytes, pstrReason);
}

bool ReadWholeFile(const std::string& strPath, std::string& strBytes, std::string* pstrReason,
                   std::uint64_t nMaxBytes)
{
    return ReadRegularFile(strPath, nMaxBytes, nMaxBytes, strBytes, pstrReason);
}

bool ReadFileStart(const std::string& strPath, std::size_t nBytes,
                   std::vector<std::uint8_t>& aBytes, std::string* pstrReason)
{
    return ReadRegularFile(strPath, kMaxWholeFileBytes, nBytes, aBytes, pstrReason);
}

std::FILE* OpenRegularFile(const std::string& strPath, std::uint64_t nMaxBytes,
                           std::string* pstrReason)
{
    struct stat st = {};
    const int fd = OpenChecked(strPath, nMaxBytes, st, pstrReason);
    if (fd < 0)
        return nullptr;
    // A regular file never blocks; the flag is cleared so the stream reads as any other.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* pFile = ::fdopen(fd, "rb");
    if (pFile == nullptr)
    {
        const int nError = errno;
        ::close(fd);
        Refuse(strPath, std::strerror(nError), pstrReason);
    }
    return pFile;
}

std::string GetLogFolder()
{
    const std::string str = g_strLogFolder.empty() ? GetProgramFolder() + "/Log" : g_strLogFolder;
    std::error_code ec;
    fs::create_directories(str, ec); // a folder that cannot be made is still answered
    g_strMadeLogFolder = str;
    return str;
}

std::string GetMadeLogFolder()
{
    return g_strMadeLogFolder;
}

const SLogFolderSettings& GetLogFolderSettings()
{
    return g_LogSettings;
}

void SetLogFolderSettings(SLogFolderSettings settings)
{
    g_LogSettings = std::move(settings);
}

std::string MakeSafeFileName(std::string_view strName)
{
    std::string str(strName);
    for (char& ch : str)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\' || ch == ':')
            ch = '_';
    }
    for (std::size_t i = str.find(".."); i != std::string::npos; i = str.find("..", i))
        str.replace(i, 2, "__");
    return str.empty() ? std::string("_") : str;
}

void SetLogFolder(std::string strFolder)
{
    g_strLogFolder = std::move(strFolder);
}
} // namespace qpath
