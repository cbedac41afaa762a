#include "ConveyerTestKit.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "devices/conveyors/GLInsertSection.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <cmath>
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

// An entry or exit turned to the side moves the conveyor's inlet or outlet point off its run; a
// load still goes in at the foot of the feeder's perpendicular on the run its loads ride along.
TEST(CGLInsertBelt, ATurnedEntryOrExitLeavesTheCrossingOnTheRun)
{
    struct Case
    {
        int nEntryTurns; // each turn cycles the entry form (straight, one side, the other)
        int nExitTurns;
    };
    for (const Case& c : {Case{0, 1}, Case{0, 2}, Case{1, 0}, Case{2, 1}})
    {
        SBeltLine line;
        for (int i = 0; i < c.nEntryTurns; ++i)
            line.pConveyor->CycleForm();
        for (int i = 0; i < c.nExitTurns; ++i)
            line.pConveyor->CycleForm2();
        CTestLoad* pLoad = line.LoadFrom(1.0f, 2.0f);
        ASSERT_EQ(line.pBelt->AddBox(pLoad), 1) << c.nEntryTurns << c.nExitTurns;
        EXPECT_NEAR(pLoad->GetLocalX(), 3.0f, 1e-4f) << c.nEntryTurns << c.nExitTurns;
    }
}

// A load the belt puts onto the line is reported to the line's condition subscriber as it takes
// its place: the report counts it and names it as the head, ahead of the load the line carried.
// A later insertion that leaves the result as it was is not reported.
TEST(CGLInsertBelt, AnInsertedLoadIsReportedToTheLinesConditionSubscribers)
{
    SBeltLine line;
    auto* pPartner = line.model.Add(new CTestPartner("PARTNER"));
    line.pConveyor->AddNeighbour("PARTNER", pPartner);
    auto* pSub = new CMessage;
    pSub->SetCommand("SetReportEvent");
    pSub->SetOriginName("PARTNER");
    pSub->SetEventName("ConditionChange");
    pSub->AddIntReportCondition("ChildCount", ">=", 2);
    pSub->SetVariableParam("ChildCount");
    pSub->SetVariableParam("ChildHeadBarcode");
    line.pConveyor->ExecuteCommand(pSub);
    CTestLoad* pCarried = line.model.AddLoad("A");
    ASSERT_EQ(line.pConveyor->AddBox(pCarried), 1);
    pCarried->SetLocalX(0.5f);
    ASSERT_EQ(pPartner->m_Received.size(), 1u); // the first result, at the arrival

    CTestLoad* pLoad = line.LoadFrom(1.0f, 2.0f); // goes in at 3.0, ahead of A
    ASSERT_EQ(line.pBelt->AddBox(pLoad), 1);
    ASSERT_EQ(line.pConveyor->GetWorkList().front(), pLoad);
    ASSERT_EQ(pPartner->m_Received.size(), 2u);
    const CMessage& report = *pPartner->m_Received[1];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetSenderName(), "LINE");
    EXPECT_EQ(report.GetIntParam("ChildCount"), 2);
    EXPECT_EQ(report.GetBoolParam("ConditionValue"), 1);
    EXPECT_EQ(report.GetStringParam("ChildHeadBarcode"), "BC_L");

    ASSERT_EQ(line.pBelt->AddBox(line.LoadFrom(-0.5f, 2.0f)), 1); // at 1.5: still true
    EXPECT_EQ(line.pConveyor->GetWorkList().size(), 3u);
    EXPECT_EQ(pPartner->m_Received.size(), 2u);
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

// Both side entries count as elements of their own class in the model, not as bare elements.
TEST(CGLInsertBelt, TheBeltAndTheInsertSectionAreConcreteElements)
{
    SBeltLine line;
    EXPECT_EQ(line.pBelt->IsConcreteClass(), 1);
    CGLInsertSectionForConveyer section;
    EXPECT_EQ(section.IsConcreteClass(), 1);
}

// The belt's access points follow its feeder: the crossing on the conveyor stands for the belt,
// the entry point lies half a conveyor width towards the feeder; a crossing past an end without
// a neighbour leaves the conveyor's own points.
TEST(CGLInsertBelt, AccessPointsMoveToWhereTheFeederMeetsTheConveyor)
{
    SBeltLine line;
    float x0 = 0.0f, z0 = 0.0f, y0 = 0.0f, xEnd = 0.0f, zEnd = 0.0f, yEnd = 0.0f;
    line.pConveyor->GetLabelPosition(&x0, &z0, &y0);
    line.pConveyor->GetOutletEnd(0, &xEnd, &zEnd, &yEnd);
    float x = 0.0f, z = 0.0f, y = 0.0f;
    line.pBelt->GetLabelPosition(&x, &z, &y);
    EXPECT_FLOAT_EQ(x, x0) << "no feeder: the conveyor's point";

    auto* pFeeder = line.model.Add(new CTestSink("FEEDER"));
    pFeeder->SetPosition(1.0f, z0, 2.0f);
    line.pBelt->SetPreviousDevice(pFeeder);
    line.pBelt->GetLabelPosition(&x, &z, &y);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(z, z0);
    line.pBelt->GetBoxMax(&x, &z, &y);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    line.pBelt->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 1.0f, 1e-3f);
    EXPECT_GT(y, 0.0f) << "towards the feeder";
    float xs = 0.0f, zs = 0.0f, ys = 0.0f;
    line.pConveyor->GetEndPosition(0, &xs, &zs, &ys);
    EXPECT_NEAR(std::hypot(x - 1.0f, z - zs, y), 0.5f * line.pConveyor->GetWidth(), 1e-4f);

    // Past the conveyor's end, which has no neighbour: the conveyor's own points.
    pFeeder->SetPosition(5.0f, z0, 2.0f);
    line.pBelt->GetLabelPosition(&x, &z, &y);
    EXPECT_FLOAT_EQ(x, x0);
    EXPECT_FLOAT_EQ(y, y0);
    line.pBelt->GetBoxMax(&x, &z, &y);
    EXPECT_FLOAT_EQ(x, xEnd);
    EXPECT_FLOAT_EQ(y, yEnd);
}

// With the conveyor's entry and exit turned to the side, the belt's access points that the
// feeder does not move are the conveyor's own entry and exit points, not the ends of its run.
TEST(CGLInsertBelt, AccessPointsAtAnEndAreTheConveyorsOwnWithTurnedEnds)
{
    using Getter = void (CGLElement::*)(float*, float*, float*);
    struct SPoint
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
    };
    auto get = [](CGLElement* p, Getter g)
    {
        SPoint r;
        (p->*g)(&r.x, &r.z, &r.y);
        return r;
    };
    SBeltLine line;
    line.pConveyor->CycleForm();
    line.pConveyor->CycleForm2();
    SPoint run;
    line.pConveyor->GetEndPosition(0, &run.x, &run.z, &run.y);
    const SPoint entry = get(line.pConveyor, &CGLElement::GetBoxMin);
    const SPoint exit = get(line.pConveyor, &CGLElement::GetBoxMax);
    ASSERT_GT(std::hypot(entry.x - run.x, entry.y - run.y), 0.01f) << "the entry is turned";
    auto expectAt = [&](Getter g, const SPoint& want, const char* pszWhat)
    {
        const SPoint at = get(line.pBelt, g);
        EXPECT_NEAR(at.x, want.x, 1e-5f) << pszWhat;
        EXPECT_NEAR(at.z, want.z, 1e-5f) << pszWhat;
        EXPECT_NEAR(at.y, want.y, 1e-5f) << pszWhat;
    };
    expectAt(&CGLElement::GetBoxMin, entry, "no feeder: entry");
    expectAt(&CGLElement::GetBoxMax, exit, "no feeder: exit");
    // Feeders whose lines meet the conveyor's line beyond an end without a neighbour.
    auto* pFeeder = line.model.Add(new CTestSink("FEEDER"));
    line.pBelt->SetPreviousDevice(pFeeder);
    pFeeder->SetPosition(6.0f, 0.0f, 2.0f);
    expectAt(&CGLElement::GetBoxMax, exit, "past the exit");
    pFeeder->SetPosition(-6.0f, 0.0f, 2.0f);
    expectAt(&CGLElement::GetBoxMin, entry, "before the entry");
    expectAt(&CGLElement::GetBoxMax, entry, "before the entry, the end point");
}

// Selecting the belt highlights its feeders; clearing the selection takes the highlight away.
TEST(CGLInsertBelt, SelectingTheBeltHighlightsItsFeeders)
{
    SBeltLine line;
    auto* pFeeder = line.model.Add(new CTestSink("FEEDER"));
    line.pBelt->SetPreviousDevice(pFeeder);
    line.model.m_doc.SelectElement(line.pBelt);
    EXPECT_EQ(pFeeder->GetHighlight(), 3);
    line.model.m_doc.ClearSelection();
    EXPECT_EQ(pFeeder->GetHighlight(), 0);
}

// A belt put on a line by the editor, fed by a conveyor that crosses the line, works as saved:
// in the reopened model the crossing conveyor's load goes onto the line where the two meet.
TEST(CGLInsertBelt, AReopenedModelInsertsTheCrossingConveyorsLoadsOntoTheLine)
{
    CArchive out;
    {
        CConveyerModel model;
        CGLConveyer* pLine = model.AddConveyer("LINE", 4.0f); // x from -2 to 2
        CGLConveyer* pSide = model.AddConveyer("SIDE", 2.0f);
        pSide->SetPosition(1.0f, 0.0f, -2.0f);
        pSide->m_fRotationZ = 90.0f; // across the line, meeting it 3 m from its start
        model.m_doc.SelectElement(pLine);
        ASSERT_TRUE(model.m_doc.OnCreationCommand(33236));
        auto* pBelt = dynamic_cast<CGLInsertBelt*>(model.m_doc.GetElements().back());
        ASSERT_NE(pBelt, nullptr);
        CConveyerModel::Link(pSide, pBelt);
        CTestLoad* pLoad = model.AddLoad("BOX", 0.4f);
        ASSERT_EQ(pSide->AddBox(pLoad), 1);
        model.m_doc.WriteModel(out);
    }
    CConveyerModel model;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(model.m_doc.ReadModel(in));
    auto* pLine = dynamic_cast<CGLConveyer*>(model.m_doc.FindElementByName("LINE"));
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->m_WorkList2.size(), 1u) << "the line still holds its belt";
    ASSERT_NE(dynamic_cast<CGLInsertBelt*>(pLine->m_WorkList2.front()), nullptr);
    CGLElement* pLoad = model.m_doc.FindElementByName("BOX");
    ASSERT_NE(pLoad, nullptr);
    for (int i = 0; i < 200 && pLoad->GetParentDevice() != pLine; ++i)
        model.Step();
    ASSERT_EQ(pLoad->GetParentDevice(), pLine);
    EXPECT_NEAR(pLoad->GetLocalX(), 3.0f, 0.1f);
}

// The belt's size is its conveyor's: a conveyor made longer, wider and higher after the belt
// was put on it shows the new size in the belt's properties, and the saved belt holds it.
TEST(CGLInsertBelt, ItShowsAndSavesTheSizeOfItsConveyorAsResized)
{
    CArchive out;
    {
        CConveyerModel model;
        CGLConveyer* pLine = model.AddConveyer("LINE", 4.0f);
        model.m_doc.SelectElement(pLine);
        ASSERT_TRUE(model.m_doc.OnCreationCommand(33236));
        auto* pBelt = dynamic_cast<CGLInsertBelt*>(model.m_doc.GetElements().back());
        ASSERT_NE(pBelt, nullptr);
        for (const auto& [pszName, fValue] :
             {std::pair{"Length", 6.5f}, std::pair{"Width", 0.9f}, std::pair{"Height", 0.7f}})
        {
            CMessageParam value;
            value.SetFloat(fValue);
            ASSERT_TRUE(SetClassPropertyValue(pLine, pszName, value)) << pszName;
            CMessageParam shown;
            ASSERT_TRUE(GetClassPropertyValue(pBelt, pszName, shown)) << pszName;
            EXPECT_FLOAT_EQ(static_cast<float>(shown.GetDouble()), fValue) << pszName;
        }
        model.m_doc.WriteModel(out);
    }
    CConveyerModel model;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(model.m_doc.ReadModel(in));
    auto* pLine = dynamic_cast<CGLConveyer*>(model.m_doc.FindElementByName("LINE"));
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->m_WorkList2.size(), 1u);
    const CGLElement* pBelt = pLine->m_WorkList2.front();
    EXPECT_FLOAT_EQ(pBelt->m_fLength, 6.5f);
    EXPECT_FLOAT_EQ(pBelt->m_fWidth, 0.9f);
    EXPECT_FLOAT_EQ(pBelt->m_fHeight, 0.7f);
}
