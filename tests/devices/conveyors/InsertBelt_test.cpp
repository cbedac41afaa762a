#include "ConveyerTestKit.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// A conveyor 4 m long along X from -2 to 2 with a belt on it.
struct SBeltLine
{
    SBeltLine()
    {
        pConveyor = model.AddConveyer("LINE", 4.0f);
        pBelt = model.Add(
            new CGLInsertBelt(0.0f, 0.0f, 0.0f, "INSERT_00001", 0, &model.m_doc, pConveyor));
    }
    // A load standing on a point-like feeder at (x, y) of the floor.
    CTestLoad* LoadFrom(float x, float y, float fLength = 0.4f)
    {
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        pFeeder->SetPosition(x, 0.0f, y);
        CTestLoad* pLoad = model.AddLoad("L", fLength);
        pLoad->m_pParentDevice = pFeeder;
        return pLoad;
    }
    CConveyerModel model;
    CGLConveyer* pConveyor = nullptr;
    CGLInsertBelt* pBelt = nullptr;
};
} // namespace

TEST(CGLInsertBelt, InsertsWhereTheFeederMeetsTheConveyor)
{
    struct Case
    {
        float x;
        float fPosition; // along the conveyor from its start
    };
    // At the foot of the perpendicular; beyond an end clamped to it.
    for (const Case& c : {Case{1.0f, 3.0f}, Case{-1.5f, 0.5f}, Case{5.0f, 4.0f}, Case{-3.0f, 0.0f}})
    {
        SBeltLine line;
        CTestLoad* pLoad = line.LoadFrom(c.x, 2.0f);
        EXPECT_FLOAT_EQ(line.pBelt->GetFreeRoom(pLoad->m_pParentDevice, pLoad), 4.0f) << c.x;
        ASSERT_EQ(line.pBelt->AddBox(pLoad), 1) << c.x;
        ASSERT_EQ(line.pConveyor->GetWorkList().size(), 1u);
        EXPECT_NEAR(pLoad->GetLocalX(), c.fPosition, 1e-4f) << c.x;
        EXPECT_EQ(pLoad->GetParentDevice(), line.pConveyor);
    }
}

TEST(CGLInsertBelt, ParallelFeedersAndShortRoomAreRefused)
{
    SBeltLine line;
    // A feeding conveyor parallel to the line: no crossing, every time.
    CGLConveyer* pParallel = line.model.AddConveyer("PARALLEL", 2.0f);
    pParallel->SetPosition(0.0f, 0.0f, 3.0f);
    CTestLoad* pLoad = line.model.AddLoad("P");
    pLoad->m_pParentDevice = pParallel;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(line.pBelt->GetFreeRoom(pParallel, pLoad), 0.0f);
        EXPECT_EQ(line.pBelt->AddBox(pLoad), 0);
    }
    // Room is offered only when it exceeds 1.1 times the load's length.
    CTestLoad* pLong = line.LoadFrom(0.0f, 2.0f, 3.7f);
    EXPECT_FLOAT_EQ(line.pBelt->GetFreeRoom(pLong->m_pParentDevice, pLong), 0.0f);
    CTestLoad* pFits = line.LoadFrom(0.0f, 2.0f, 3.6f);
    EXPECT_FLOAT_EQ(line.pBelt->GetFreeRoom(pFits->m_pParentDevice, pFits), 4.0f);
    EXPECT_FLOAT_EQ(line.pBelt->GetFreeRoom(nullptr, pFits), 0.0f);
    // A load without a holder is refused.
    EXPECT_EQ(line.pBelt->AddBox(line.model.AddLoad("LOOSE")), 0);
}

TEST(CGLInsertBelt, ItIsNamedAsItsConveyorAndKeepsItsFeedersByName)
{
    SBeltLine line;
    EXPECT_EQ(line.pBelt->GetName(), "LINE");
    auto* pFeeder = line.model.Add(new CTestSink("FEEDER"));
    line.pBelt->SetPreviousDevice(pFeeder);
    EXPECT_EQ(line.pBelt->GetNeighbourMap().count("FEEDER"), 1u);
    CArchive out;
    out.WriteObject(line.pBelt);
    CArchive in(out.GetBuffer());
    auto* pBack = dynamic_cast<CGLInsertBelt*>(in.ReadObject(RUNTIME_CLASS(CGLInsertBelt)));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(pBack->GetNeighbourMap().count("FEEDER"), 1u);
    EXPECT_NE(pBack->GetNeighbourMap().at("FEEDER"), nullptr);
    for (CObject* p : in.GetLoadedObjects())
        delete p;
    line.pBelt->ClearPreviousLinksTo(pFeeder);
    EXPECT_TRUE(line.pBelt->GetNeighbourMap().empty());
}
