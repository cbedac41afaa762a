/*
 * Answers the open-file dialog with a path set beforehand and passes progress and end messages on
 * to the attached server, returning false where the path or the server is lacking.
 */
#include "tests/support/ServerFrame.h"

bool CServerFrame::ChooseOpenFile(const std::string&, const std::string& strFileName,
                                  const std::string&, std::string& strPath)
{
    // Noted before the check, so a cancelled dialog records its offer too; strPath is then left
    // untouched.
    m_strOfferedFile = strFileName;
    if (m_strOpenFile.empty())
        return false;
    strPath = m_strOpenFile;
    return true;
}

bool CServerFrame::SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                                       const std::string& strModelCode, int nKind)
{
    if (m_pServer == nullptr)
        return false;
    m_pServer->SendProgressMessage(strUser, strSimCode, strModelCode, nKind);
    // True says only that a server was attached.
    return true;
}

bool CServerFrame::SendEndMessage(CQoremuDoc& doc, const std::string& strUser,
                                  const std::string& strSimCode, const std::string& strModelCode)
{
    if (m_pServer == nullptr)
        return false;
    m_pServer->SendEndMessage(doc, strUser, strSimCode, strModelCode);
    return true;
}
