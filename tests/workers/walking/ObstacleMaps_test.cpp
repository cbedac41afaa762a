#include "document/QoremuDoc.h"
#include "geometry/ObstacleMap.h"
#include "platform/Clock.h"
#include "workers/walking/GotoAction.h"

#include <gtest/gtest.h>

namespace
{
// A square pillar of 1 m that walkers go round; it stands where the element stands.
class CPillar : public CGLElement
{
public:
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override
    {
        CObstacleMap* pMap = m_pDocument->GetObstacleMap(GetFloorField());
        const double x = GetPositionX(), y = GetPositionY();
        pMap->AddObstacle(m_strName, {x - 0.5, y - 0.5}, {x + 0.5, y - 0.5}, {x + 0.5, y + 0.5},
                          {x - 0.5, y + 0.5});
    }
};

double FirstObstacleX(CQoremuDoc& doc)
{
    const auto& obstacles = doc.GetObstacleMap(0)->GetObstacles();
    return obstacles.empty() ? -1.0 : obstacles.front()->GetPoint(0).x + 0.5;
}
} // namespace

TEST(FloorObstacleMaps, FollowTheElementsThatAddObstaclesOncePerStep)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.05);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
    auto* pPillar = new CPillar;
    pPillar->m_strName = "P1";
    pPillar->SetPosition(2.0f, 0.0f, 0.0f);
    doc.AddElement(pPillar, true);
    doc.StartSimulation();
    doc.SimulationStep();
    ASSERT_EQ(doc.GetObstacleMap(0)->GetObstacles().size(), 1u);
    EXPECT_DOUBLE_EQ(FirstObstacleX(doc), 2.0);

    // A settled floor keeps its map as it is.
    const CObstacleRect* pBefore = doc.GetObstacleMap(0)->GetObstacles().front();
    doc.SimulationStep();
    EXPECT_EQ(doc.GetObstacleMap(0)->GetObstacles().front(), pBefore);

    // Moved during the run: the map follows after the step, and a walk plans round it anew.
    pPillar->SetPositionX(6.0f);
    doc.SimulationStep();
    ASSERT_EQ(doc.GetObstacleMap(0)->GetObstacles().size(), 1u);
    EXPECT_DOUBLE_EQ(FirstObstacleX(doc), 6.0);
    CGotoAction walk;
    walk.PlanPath(doc.GetObstacleMap(0), 0, 0.0f, 0.0f, 4.0f, 0.0f, 0.1f, 0);
    EXPECT_EQ(walk.GetPath().size(), 1u); // the old place is free now
    walk.PlanPath(doc.GetObstacleMap(0), 0, 0.0f, 0.0f, 8.0f, 0.0f, 0.1f, 0);
    EXPECT_GT(walk.GetPath().size(), 1u);

    // A second pillar joins the map; a removed one leaves it.
    auto* pSecond = new CPillar;
    pSecond->m_strName = "P2";
    pSecond->SetPosition(10.0f, 0.0f, 0.0f);
    doc.AddElement(pSecond, true);
    doc.SimulationStep();
    EXPECT_EQ(doc.GetObstacleMap(0)->GetObstacles().size(), 2u);
    doc.UnregisterElement(pSecond);
    doc.SimulationStep();
    EXPECT_EQ(doc.GetObstacleMap(0)->GetObstacles().size(), 1u);
    delete pSecond;
    doc.CloseDocument();
}

// A walker that sets out from within an obstacle's clearance pushes the obstacle's grown edge
// aside for its own planning. The next step builds the floor's map as new: a later walker along
// that margin goes round the obstacle again instead of through the gap the first one left.
TEST(FloorObstacleMaps, AnObstacleThatGaveWayIsWholeAgainAfterTheStep)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.05);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
    auto* pPillar = new CPillar;
    pPillar->m_strName = "P1";
    pPillar->SetPosition(2.0f, 0.0f, 0.0f); // 1.5..2.5 by -0.5..0.5, grown by 0.5: y up to 1
    doc.AddElement(pPillar, true);
    doc.StartSimulation();
    doc.SimulationStep();

    CGotoAction first;
    first.PlanPath(doc.GetObstacleMap(0), 0, 2.0f, 0.9f, 6.0f, 0.9f, 0.5f, 0);
    EXPECT_EQ(first.GetPath().size(), 1u); // the pillar gave way to a start inside its margin

    // In the same step the map still has the gap.
    CGotoAction second;
    second.PlanPath(doc.GetObstacleMap(0), 0, 0.0f, 0.95f, 6.0f, 0.95f, 0.5f, 0);
    EXPECT_EQ(second.GetPath().size(), 1u);

    doc.SimulationStep();
    CGotoAction later;
    later.PlanPath(doc.GetObstacleMap(0), 0, 0.0f, 0.95f, 6.0f, 0.95f, 0.5f, 0);
    EXPECT_GT(later.GetPath().size(), 1u) << "round the whole margin again";
    doc.CloseDocument();
}
