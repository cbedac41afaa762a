#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "resources/generator/ModelBuilder.h"
#include "shell/DocumentShell.h"
#include "views/QoremuView.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The program's own shell, with the user's answer to the save dialog and a progress window
// that counts its steps.
class CRouteListShell : public CQtDocumentShell
{
public:
    using CQtDocumentShell::CQtDocumentShell;

    struct SStepCount : CProgressWindow
    {
        void Step(int nSteps) override { *pSteps += nSteps; }
        int* pSteps = nullptr;
    };

    bool ChooseSaveFile(const std::string& strExt, const std::string& strName,
                        const std::string& strFilter, std::string& strPath) override
    {
        m_strExt = strExt;
        m_strProposed = strName;
        m_strFilter = strFilter;
        strPath = m_strPath;
        return !m_strPath.empty();
    }
    std::unique_ptr<CProgressWindow> OpenProgress(const std::string&, const std::string&,
                                                  int nRange) override
    {
        m_nRange = nRange;
        auto pWindow = std::make_unique<SStepCount>();
        pWindow->pSteps = &m_nSteps;
        return pWindow;
    }

    std::string m_strPath, m_strExt, m_strProposed, m_strFilter;
    int m_nRange = 0, m_nSteps = 0;
};

std::vector<std::string> RouteListLines(const std::string& strPath)
{
    std::ifstream in(strPath);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    return lines;
}
} // namespace

// The two view commands on the selected worker: 33863 writes the storing list, 33862 the
// retrieval list, one line per cell, and the worker keeps its routes until its next run reset.
TEST(RouteListCommands, TheViewCommandsWriteTheListsOfTheSelectedWorker)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    CRouteListShell shell(nullptr); // no frame: nothing here is sent to a planning system
    doc.SetShell(&shell);
    CModelBuilder b(doc);
    auto* pWorker = static_cast<CGLInstructionListMan*>(
        b.Create("CGLInstructionListMan", "INSTRUCTION_LIST_MAN_", 0.0f, -8.0f));
    ASSERT_TRUE(pWorker->Rename("ILM_1", 1) != 0);
    const std::string strFolder = qpath::CreateTempFolder("routecmds");
    CQoremuView view(&doc);

    // The first selected element is not a worker: nothing is asked or written.
    doc.SelectElement(doc.FindElement("RACKS_A1"));
    shell.m_strPath = strFolder + "/none.csv";
    ASSERT_TRUE(view.OnCommand(33863));
    EXPECT_TRUE(shell.m_strProposed.empty());
    EXPECT_FALSE(std::filesystem::exists(shell.m_strPath));

    doc.ClearSelection();
    doc.SelectElement(pWorker);
    struct SCase
    {
        unsigned nCommand;
        const char* pszProposed;
    };
    for (const SCase& c : {SCase{33863, "LRI_ILM_1.csv"}, SCase{33862, "LRO_ILM_1.csv"}})
    {
        shell.m_strPath = strFolder + "/" + c.pszProposed;
        shell.m_nSteps = 0;
        ASSERT_TRUE(view.OnCommand(c.nCommand));
        EXPECT_EQ(shell.m_strProposed, c.pszProposed);
        EXPECT_EQ(shell.m_strExt, "txt");
        EXPECT_EQ(shell.m_strFilter, "csv file (*.csv)|*.csv|All Files (*.*)|*.*||");
        EXPECT_EQ(shell.m_nRange, 4) << "one step per column: 2 banks x 2 bays";
        EXPECT_EQ(shell.m_nSteps, 4);
        const std::vector<std::string> lines = RouteListLines(shell.m_strPath);
        ASSERT_EQ(lines.size(), 8u) << c.pszProposed;
        EXPECT_EQ(lines[0].substr(0, lines[0].find(',')), "\"RACKS_A1-01-01-01\"");
        EXPECT_EQ(lines[7].substr(0, lines[7].find(',')), "\"RACKS_A1-02-02-02\"");
        EXPECT_EQ(pWorker->GetRouteMaker().GetRoutes().size(), 4u) << c.pszProposed;
        EXPECT_EQ(pWorker->GetRouteMaker().GetKeep(), 0);
        EXPECT_FLOAT_EQ(pWorker->GetPositionX(), 0.0f);
        EXPECT_FLOAT_EQ(pWorker->GetPositionY(), -8.0f);
    }
    // The model's run reset, before the next run, takes the drawn routes away.
    doc.OnSimulationReset();
    EXPECT_TRUE(pWorker->GetRouteMaker().GetRoutes().empty());
    doc.SetShell(nullptr);
    std::filesystem::remove_all(strFolder);
}
