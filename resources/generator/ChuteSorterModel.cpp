// The chute sorter line of the model builder: cartons on a feed line, the sorter controller with
// its plan, a decision point by destination and two chutes whose terminals drop the cartons into
// the containers on their pack stations. Container lines bring the empty containers to the
// stations; workers carry the packed ones to the outgoing line and its sink.
#include "control/BranchLogic.h"
#include "control/DepalRule.h"
#include "control/jobs/GLJobManager.h"
#include "control/sorter/GLQUVSorterController.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"

#include <filesystem>
#include <fstream>

namespace
{
void WriteText(const std::filesystem::path& path, const std::string& strText)
{
    std::ofstream file(path, std::ios::binary);
    file << strText;
    if (!file)
        throw CModelBuildError("cannot write " + path.string());
}
} // namespace

std::string WriteChuteSorterPlan(const std::string& strFolder)
{
    const std::filesystem::path folder = strFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Chute 05 sorts class K1 (product A), chute 06 class K2 (product B); each chute fills two
    // boxes of two cartons.
    WriteText(folder / "Q1A2P1T1.csv", "1,05,K1,1\n1,06,K2,2\n");
    WriteText(folder / "P1A2P1T1.csv", "1,S1,0,1,A,K1,4,1,1\n1,S2,0,1,B,K2,4,1,1\n");
    WriteText(folder / "R1A2P1T1.csv",
              "1,BOX1,05,K1,1,2,1\n1,BOX2,05,K1,2,2,1\n1,BOX3,06,K2,1,2,1\n1,BOX4,06,K2,2,2,1\n");
    const std::filesystem::path entry = folder / "E1A2P1T1.csv";
    WriteText(entry, "");
    return entry.string();
}

void BuildChuteSorterModelWithPlan(CQoremuDoc& doc, const std::string& strPlanFolder)
{
    CModelBuilder b(doc, 24.0, 14.0);
    auto conveyor = [&b](float x, float y, float fLength, float fHeading)
    {
        CGLElement* p = AddStraightConveyor(b, x, y, fLength, 0.0, 0.5);
        if (fHeading != 0.0f)
            b.Set(p, "RotationZ", fHeading);
        return p;
    };
    // The feed line: eight conveyors of 1 m, each holding a carton, products A and B in turn.
    std::vector<CGLElement*> feed;
    for (int i = 0; i < 8; ++i)
    {
        feed.push_back(conveyor(-10.0f + static_cast<float>(i), 0.0f, 1.0f, 0.0f));
        if (i > 0)
            b.Connect(feed[i - 1], feed[i]);
    }
    auto* pController = b.CreateAs<CGLQUVSorterController>("CGLQUVSorterController",
                                                           "QUV_SORTER_CONTROLLER_", -1.5f, 0.0f);
    b.Connect(feed.back(), pController);
    auto* pSplit = b.CreateAs<CGLDecisionPointConveyer>("CGLDecisionPointConveyer",
                                                        "DECISION_POINT_CONVEYER_", 0.0f, 0.0f);
    std::vector<std::string> created;
    pSplit->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    b.Connect(pController, pSplit);
    // Destination 05 takes the branch, every other load the main outlet.
    auto* pRule = new CDepalRule;
    pRule->AddRow({"CHUTE_05", "", LoadResourceString(877), LoadResourceString(11487), "05"});
    pSplit->m_pBranchLogic->GetRules(1).push_back(pRule);
    pSplit->m_pBranchLogic->SetFirstInUse(true);

    struct SChute
    {
        const char* pszShoot;
        bool bBranch;
        float x, y, fHeading;
    };
    const SChute chutes[] = {{"05", true, 0.0f, 1.25f, 90.0f}, {"06", false, 1.05f, 0.0f, 0.0f}};
    // The outgoing container line: a conveyor of 4 m into a sink that keeps what it gets. The
    // packing manager's workers carry each packed container there from its station.
    CGLElement* pOut = conveyor(2.0f, -5.0f, 4.0f, 0.0f);
    NameElement(pOut, "CONTAINER_OUT");
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 4.2f, -5.4f);
    b.Set(pSink, "Interval", 100000.0);
    b.Connect(pOut, pSink);
    CGLJobManager* pPacking =
        AddManagerWithWorkers(b, "JM_PACK", -1.0f,
                              {"PICKUP,@@JobRequestDeviceName", "DELIVER,CONTAINER_OUT",
                               "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                              2, -7.0f);
    for (const SChute& c : chutes)
    {
        CGLElement* pChute = conveyor(c.x, c.y, 2.0f, c.fHeading);
        if (!ConnectElements(pSplit, pChute, c.bBranch, 0, 0, false))
            throw CModelBuildError(pChute->GetName() + " refused a link from the decision point");
        const bool bAlongY = c.fHeading != 0.0f;
        const float tx = bAlongY ? c.x : c.x + 2.6f, ty = bAlongY ? c.y + 2.6f : c.y;
        auto* pTerminal = b.CreateAs<CGLQUVTerminal>("CGLQUVTerminal", "QUV_TERMINAL_", tx, ty);
        if (c.fHeading != 0.0f)
            b.Set(pTerminal, "RotationZ", c.fHeading);
        pTerminal->SetShootNo(c.pszShoot);
        pTerminal->SetAutoDrop(1);
        b.Connect(pChute, pTerminal);
        const float sx = bAlongY ? tx + 1.2f : tx, sy = bAlongY ? ty : ty - 1.2f;
        auto* pStation =
            b.CreateAs<CGLQUVPackStation>("CGLQUVPackStation", "QUV_PACK_STATION_", sx, sy);
        pStation->SetJobRequestGrp(c.pszShoot);
        b.ConnectNamed("ControlConnect1", pTerminal, pStation);
        b.ConnectNamed("ControlConnect2", pController, pTerminal);
        b.ConnectNamed("JobRequestConnect1", pStation, pPacking);
        // The container line: a container source -> a conveyor of 3 m ending at the station,
        // which takes one container at a time.
        CGLElement* pContainers = b.Create("CGLOriconSource", "ORICON_SOURCE_", sx + 5.0f, sy);
        b.Set(pContainers, "Interval", 20.0);
        CGLElement* pLine = conveyor(sx + 2.1f, sy, 3.0f, 180.0f);
        b.Set(pLine, "Width", 0.7);
        b.Connect(pContainers, pLine);
        b.Connect(pLine, pStation);
    }
    b.ConnectNamed("ControlConnect3", pController, feed.front());
    for (std::size_t i = 0; i < feed.size(); ++i)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        if (pCarton == nullptr)
            throw CModelBuildError("no carton");
        pCarton->SetProductCode(i % 2 == 0 ? "A" : "B");
        pCarton->SetQuantity(1);
        pCarton->SetLength(0.4f);
        pCarton->SetWidth(0.3f);
        pCarton->SetHeight(0.25f);
        if (feed[i]->AddBox(pCarton) == 0)
            throw CModelBuildError("a feed conveyor refused its carton");
    }
    const std::string strEntry = WriteChuteSorterPlan(strPlanFolder);
    if (pController->LoadBatchFile("1", strEntry, "P1", "T1") == 0)
        throw CModelBuildError("the sorter controller refused its plan");
    doc.GetRecord().m_strDeviceLibraryFolder = LoadResourceString(458) + "/";
    doc.SetModifiedFlag(false);
}

void BuildChuteSorterModel(CQoremuDoc& doc)
{
    const std::filesystem::path folder = qpath::CreateTempFolder("qoremu_sorter_plan_");
    try
    {
        BuildChuteSorterModelWithPlan(doc, folder.string());
    }
    catch (...)
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        throw;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
