#pragma once

#include "data/KlvServerWnd.h"
#include "document/DocumentSettings.h"

#include <string>

class CQoremuDoc;

// The program's frame as the command server and a document see it. To the server it answers
// the active document; to the document it is the shell, whose progress messages go to the
// frame's server (none without one) and whose dialogs are all left unanswered, as a user
// cancelling them, but for the open-file dialog, in which the user picks m_strOpenFile (when
// there is one).
class CServerFrame : public CKlvServerHost, public CDocumentShell
{
public:
    CQoremuDoc* GetActiveDocument() override { return m_pDoc; }

    void OpenEnvironmentSheet(CQoremuDoc&, const CEnvironmentSettings&) override {}
    bool ChooseUnits(int&, int&, int&) override { return false; }
    bool EditMaxSubStep(double&) override { return false; }
    bool EditStartDate(CDateTime&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&,
                        std::string&) override
    {
        return false;
    }
    bool ChooseOpenFile(const std::string&, const std::string& strFileName, const std::string&,
                        std::string& strPath) override;
    void OpenLightDialog(CQoremuDoc&) override {}
    void ApplyLightToActiveView(const SLightRecord&) override {}
    void OpenHomePage() override {}
    void OpenJobManagerConnections(CQoremuDoc& /*doc*/) override {}
    bool SendProgressMessage(const std::string& strUser, const std::string& strSimCode,
                             const std::string& strModelCode, int nKind) override;
    bool SendEndMessage(CQoremuDoc& doc, const std::string& strUser, const std::string& strSimCode,
                        const std::string& strModelCode) override;

    CQoremuDoc* m_pDoc = nullptr;
    CKlvServerWnd* m_pServer = nullptr;
    std::string m_strOpenFile;
    std::string m_strOfferedFile; // the file name the last open dialog offered
};
