// The placement station line built with the model builder, written, read back and run headless.
#include "data/JobRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "geometry/ObstacleMap.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const CRuntimeClass kManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};

class CLineJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kManagerClass; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Loads.push_back(pJob->m_strLoadName);
        delete pJob;
    }
    std::vector<std::string> m_Loads;
};

// Two loads on the station overlap when their footprints do at the same height.
bool Overlap(CGLElement* a, CGLElement* b)
{
    return std::fabs(a->GetPositionZ() - b->GetPositionZ()) < 1e-4f &&
           std::fabs(a->GetPositionX() - b->GetPositionX()) <
               (a->GetLength() + b->GetLength()) / 2.0f - 1e-4f &&
           std::fabs(a->GetPositionY() - b->GetPositionY()) <
               (a->GetWidth() + b->GetWidth()) / 2.0f - 1e-4f;
}
} // namespace

TEST(KariokiLineRun, BoxesWaitLaidOutOnTheStationAndEveryOneReachesTheSink)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildKariokiLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pStation = FindOfClass<CGLKarioki>(doc, "KARIOKI_");
    auto* pSource = FindOfClass<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = FindOfClass<CGLPartSink>(doc, "PART_SINK_");
    ASSERT_NE(pStation, nullptr);
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(pSink, nullptr);
    ASSERT_NE(pStation->GetNextDevice(), nullptr);
    constexpr int kBoxes = 12;
    pSource->SetGenerationLimitCountFlag(1);
    pSource->SetGenerationLimitCount(kBoxes);
    CLineJobManager manager;
    manager.m_strName = "JM";
    AddNamedConnectionPair("JobRequestConnect1", pStation, &manager);

    // The station's floor area stands in the walkers' way while it holds a load.
    pStation->SetAreaMode(2);
    CObstacleMap* pMap = doc.GetObstacleMap(pStation->GetFloorField());
    ASSERT_NE(pMap, nullptr);
    doc.RebuildObstacleMaps();
    const std::size_t nOtherObstacles = pMap->GetObstacles().size();

    PrepareRun(doc, 0.5, 0.1);
    int nMostHeld = 0;
    int nStepsWithArea = 0;
    for (int i = 0; i < 360 && pSink->GetAcceptedCount() < kBoxes; ++i) // up to 180 s
    {
        doc.SimulationStep();
        const CElementList& held = pStation->GetWorkList();
        nMostHeld = std::max(nMostHeld, pStation->GetWorkCount());
        const bool bHolds = pStation->GetWorkCount() > 0;
        EXPECT_EQ(pMap->GetObstacles().size(), nOtherObstacles + (bHolds ? 1u : 0u)) << i;
        nStepsWithArea += bHolds ? 1 : 0;
        for (std::size_t a = 0; a < held.size(); ++a)
            for (std::size_t b = a + 1; b < held.size(); ++b)
                EXPECT_FALSE(Overlap(held[a], held[b])) << a << " and " << b;
        for (CGLElement* p : held)
            EXPECT_LE(std::fabs(p->GetPositionX()), pStation->GetLength() / 2.0f);
    }
    EXPECT_GE(nMostHeld, 2); // the slow conveyor made boxes wait on the station
    EXPECT_GT(nStepsWithArea, 0);
    EXPECT_EQ(pSink->GetAcceptedCount(), kBoxes);
    EXPECT_EQ(pStation->GetWorkCount(), 0);
    // One request per box, each named by the box itself.
    std::sort(manager.m_Loads.begin(), manager.m_Loads.end());
    EXPECT_EQ(std::unique(manager.m_Loads.begin(), manager.m_Loads.end()), manager.m_Loads.end());
    EXPECT_EQ(manager.m_Loads.size(), static_cast<std::size_t>(kBoxes));
    RemoveNamedConnectionPair("JobRequestConnect1", pStation, &manager);
}

// The temporary placement station of the stocked inventory, a pallet of cartons on it, deleted
// by the user while the run stands still and given back by the undo leaves every record as the
// model left alone has it. Before, the station came back with its placement grid started afresh
// (its cursor and its layer's height those of an empty station), which only the saved file
// showed.
TEST(KariokiLineRun, AStationWhoseDeleteIsUndoneKeepsItsPlacementGridAsItStood)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("Inventory.emu"));
    CGLElement* pStation = models.pEdited->FindElement("KARIOKI_00005");
    ASSERT_NE(pStation, nullptr);
    ASSERT_GT(pStation->GetWorkCount(), 0);
    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pStation));
    EXPECT_EQ(DifferingRecords(*models.pEdited, *models.pAlone), "");
}
