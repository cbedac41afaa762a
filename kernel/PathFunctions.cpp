#include "kernel/PathFunctions.h"

#include "platform/Paths.h"

#include <filesystem>

#include "platform/Safeguards.h"

void SplitPathParts(const std::string& strPath, std::string& strFolder, std::string& strTitle,
                    std::string& strExtension)
{
    const qpath::SPathParts parts = qpath::SplitPath(strPath);
    strFolder = parts.m_strDrive + parts.m_strDir;
    strTitle = parts.m_strTitle;
    strExtension = parts.m_strExt;
}

std::string GetFullPathText(const std::string& strPath)
{
    if (strPath.empty())
        return strPath;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(qpath::ToNativePath(strPath), ec);
    if (ec)
        return strPath;
    return p.lexically_normal().string();
}

bool MakeRelativePath(std::string& strPath, const std::string& strBaseFile)
{
    std::string strResult;
    if (!qpath::MakeRelative(strPath, strBaseFile, strResult))
        return false;
    strPath = qpath::ToSystemPath(strResult);
    return true;
}

bool MakeAbsolutePath(std::string& strPath, const std::string& strBaseFile)
{
    std::string strResult;
    if (!qpath::MakeAbsolute(strPath, strBaseFile, strResult))
        return false;
    strPath = strResult;
    return true;
}

void SplitDirAndFileName(const std::string& strPath, std::string& strFolder, std::string& strName)
{
    // Paths already made native carry "/", so either separator ends the folder.
    const std::size_t nSep = strPath.find_last_of("\\/");
    if (nSep == std::string::npos)
    {
        strFolder.clear();
        strName = strPath;
        return;
    }
    strFolder = strPath.substr(0, nSep + 1);
    strName = strPath.substr(nSep + 1);
}
