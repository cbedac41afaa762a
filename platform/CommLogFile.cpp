// The communication log of the serial devices.
#include "platform/CommLogFile.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

bool CCommLogFile::Open(const std::string& strFolder, const std::string& strBase, int /*nLevel*/,
                        bool bOverwrite)
{
    // Finishing the previous log comes first, because Close needs the old m_strPath and m_bWritten
    // to decide whether that file is removed.
    Close();
    std::string strPath = strFolder;
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    strPath += qpath::MakeSafeFileName(strBase) + ".log";
    std::FILE* pFile = std::fopen(strPath.c_str(), bOverwrite ? "w" : "a");
    if (pFile == nullptr)
    {
        std::string strText = LoadResourceString(12109);
        qtext::Replace(strText, "%s", strPath);
        ShowMessageBox(strText, MB_OK | MB_ICONERROR);
        return false;
    }
    m_pFile = pFile;
    m_strPath = strPath;
    // The position right after opening in append mode is not dependable, so the seek makes ftell
    // report the file's size.
    std::fseek(pFile, 0, SEEK_END);
    m_bWritten = std::ftell(pFile) > 0; // an earlier log of the same day
    return true;
}

void CCommLogFile::Close()
{
    if (m_pFile == nullptr)
        return;
    std::fclose(m_pFile);
    // The null handle makes a repeated Close do nothing, as when the destructor runs after an
    // explicit Close.
    m_pFile = nullptr;
    if (!m_bWritten)
        std::remove(m_strPath.c_str());
}

void CCommLogFile::WriteLine(char chKind, const std::string& strText)
{
    if (m_pFile == nullptr)
        return;
    const std::string strTime = CDateTime(GetClock().GetLocalTime()).Format("%H:%M:%S");
    std::fprintf(m_pFile, "%c %s %s\n", chKind, strTime.c_str(), strText.c_str());
    // Flushing per line keeps the messages logged so far in the file if the program ends
    // abnormally.
    std::fflush(m_pFile);
    m_bWritten = true;
}
