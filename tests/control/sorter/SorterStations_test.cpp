#include "control/sorter/GLCaseSupplyRequester.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/DummyBox.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/TypeDefaults.h"
#include "tests/control/sorter/SorterTestKit.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A terminal of chute 05 under a controller, with its pack station and job managers.
struct SChute
{
    SChute()
        : terminal(0.0f, 0.0f, 0.0f, "TERM", 11, &s.doc),
          station(2.0f, 0.0f, 0.0f, "PACK", 12, &s.doc)
    {
        s.doc.m_Elements = {&terminal, &station};
        terminal.SetShootNo("05");
        station.SetJobRequestGrp("05");
        AddNamedConnectionPair("ControlConnect2", &s.ctrl, &terminal);
        AddNamedConnectionPair("ControlConnect1", &terminal, &station);
        AddNamedConnectionPair("JobRequestConnect3", &terminal, &fullJobs);
        AddNamedConnectionPair("JobRequestConnect1", &station, &packJobs);
        AddNamedConnectionPair("ControlConnect3", &s.ctrl, &feeder);
    }
    ~SChute()
    {
        terminal.m_WorkList.clear();
        station.m_WorkList.clear();
    }
    // The places the station reserved are its own; the loads it holds are the test's. Called
    // while every load it holds is still there.
    void DropReservedPlaces()
    {
        for (CGLElement* p : station.m_WorkList)
            if (p != nullptr && p->IsDummy())
                delete p;
        station.m_WorkList.clear();
    }
    CGLBoxOfCarton* Carton(int bLine, int bGroup)
    {
        auto& p = cartons.emplace_back(NewCarton("A", "C" + std::to_string(cartons.size())));
        p->SetLoadMark2(bLine);
        p->SetLoadMark1(bGroup);
        p->SetShiwakeCode("K1");
        p->SetRecordID("ID7");
        p->SetAttributeText(2, "T2");
        p->SetRoute("R9");
        return p.get();
    }
    SSorter s;
    CGLQUVTerminal terminal;
    CGLQUVPackStation station;
    CSorterJobSink fullJobs{"FULL_JM"}, packJobs{"PACK_JM"};
    CGLElement feeder;
    std::vector<std::unique_ptr<CGLBoxOfCarton>> cartons;
};

// A side point of a sorter station for one output direction: where it stands on the floor.
struct SSidePoint
{
    int nDirection;
    float x, y;
};

// For each case, with that output direction (the input one the opposite) the station's second
// label stands at the case's point, 0.1 m up; with the two directions swapped its end A does.
template <class T> void ExpectSidePointsByTheDirections(T& station, const SSidePoint (&cases)[3])
{
    for (const SSidePoint& c : cases)
    {
        SCOPED_TRACE(c.nDirection);
        station.SetOutputDirection(c.nDirection);
        station.SetInputDirection(2 - c.nDirection); // the input side answers by its own
        float x = 0, z = 0, y = 0;
        station.GetLabelPosition2(&x, &z, &y);
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_NEAR(z, 0.1f, 1e-5f);
        EXPECT_NEAR(y, c.y, 1e-5f);
        station.SetInputDirection(c.nDirection);
        station.SetOutputDirection(2 - c.nDirection);
        station.GetEndPointA(&x, &z, &y);
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_NEAR(z, 0.1f, 1e-5f);
        EXPECT_NEAR(y, c.y, 1e-5f);
    }
}
} // namespace

// The fill account: which modes and limits make the terminal full, and the count never below 0.
TEST(SorterTerminal, FillsByModeAndLimit)
{
    struct SCase
    {
        int nMode, nLimit, nLoads;
        int bFull;
    };
    const SCase cases[] = {{0, 1, 3, 0}, {1, 0, 3, 0}, {1, 2, 1, 0}, {1, 2, 2, 1}};
    for (const SCase& c : cases)
    {
        SChute ch;
        ch.terminal.m_nFillMode = c.nMode;
        ch.terminal.SetCountLimit(c.nLimit);
        for (int i = 0; i < c.nLoads; ++i)
            ch.terminal.AddBox(ch.Carton(0, 0));
        EXPECT_EQ(ch.terminal.IsFull(), c.bFull) << c.nMode << c.nLimit << c.nLoads;
        EXPECT_EQ(ch.terminal.GetFreeRoom(nullptr, nullptr), c.bFull ? 0.0f : 10.0f);
        EXPECT_EQ(ch.feeder.m_bPower, c.bFull ? 0 : 1);
        for (int i = 0; i < c.nLoads + 2; ++i)
            ch.terminal.UpdateFill(ch.cartons[0].get(), false);
        EXPECT_EQ(ch.terminal.m_nFillCount, 0);
    }
}

// Filling by floor area sums each load's length times width, filling by volume its length,
// width and height; the terminal is full at the limit, a limit of 0 never fills, and the sum
// never goes below 0 when more leaves than was counted.
TEST(SorterTerminal, FillsByAreaAndByVolume)
{
    struct SCase
    {
        int nMode;
        float fLimit;
        int nLoads;
        int bFull;
    };
    // Each load is 0.5 x 0.4 x 0.25: 0.2 m2 of floor, 0.05 m3.
    const SCase cases[] = {{2, 0.4f, 1, 0}, {2, 0.4f, 2, 1}, {2, 0.0f, 5, 0},
                           {3, 0.1f, 1, 0}, {3, 0.1f, 2, 1}, {3, 0.0f, 5, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << "/" << c.fLimit << "/" << c.nLoads);
        SChute ch;
        ch.terminal.m_nFillMode = c.nMode;
        ch.terminal.SetAreaLimit(c.nMode == 2 ? c.fLimit : 0.0f);
        ch.terminal.SetVolumeLimit(c.nMode == 3 ? c.fLimit : 0.0f);
        for (int i = 0; i < c.nLoads; ++i)
        {
            CGLBoxOfCarton* p = ch.Carton(0, 0);
            p->SetLength(0.5f);
            p->SetWidth(0.4f);
            p->SetHeight(0.25f);
            ASSERT_EQ(ch.terminal.AddBox(p), 1);
        }
        EXPECT_NEAR(c.nMode == 2 ? ch.terminal.m_fAreaSum : ch.terminal.m_fVolumeSum,
                    (c.nMode == 2 ? 0.2f : 0.05f) * static_cast<float>(c.nLoads), 1e-5f);
        EXPECT_EQ(ch.terminal.IsFull(), c.bFull);
        EXPECT_EQ(ch.terminal.GetFreeRoom(nullptr, nullptr), c.bFull ? 0.0f : 10.0f);
        EXPECT_EQ(ch.feeder.m_bPower, c.bFull ? 0 : 1);
        // Taken off by a worker: the chute is free again once below the limit.
        CGLElement* pTaken = nullptr;
        ASSERT_EQ(ch.terminal.FindWorkByBarCode(&pTaken, ""), 1);
        EXPECT_EQ(ch.terminal.IsFull(), 0);
        EXPECT_EQ(ch.feeder.m_bPower, 1);
        for (int i = 0; i < c.nLoads + 2; ++i)
            ch.terminal.UpdateFill(ch.cartons[0].get(), false);
        EXPECT_EQ(ch.terminal.m_fAreaSum, 0.0f);
        EXPECT_EQ(ch.terminal.m_fVolumeSum, 0.0f);
    }
}

// Released to the next device, a load leaves the fill account; one that the next device takes
// while it is being accepted never enters it, so an empty terminal is never full.
TEST(SorterTerminal, LoadsPassedOnLeaveTheFillAccount)
{
    SChute ch;
    CSorterNext next;
    ch.terminal.m_pNextDevice = &next;
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ASSERT_EQ(ch.terminal.AddBox(ch.Carton(0, 0)), 1);
    EXPECT_EQ(next.m_Taken.size(), 1u);
    EXPECT_TRUE(ch.terminal.m_WorkList.empty());
    EXPECT_EQ(ch.terminal.m_nFillCount, 0);
    EXPECT_EQ(ch.terminal.IsFull(), 0);
    EXPECT_EQ(ch.feeder.m_bPower, 1);

    next.m_bAccept = false;
    ASSERT_EQ(ch.terminal.AddBox(ch.Carton(0, 0)), 1);
    EXPECT_EQ(ch.terminal.m_nFillCount, 1);
    EXPECT_EQ(ch.terminal.IsFull(), 1);
    EXPECT_EQ(ch.feeder.m_bPower, 0);

    next.m_bAccept = true;
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(next.m_Taken.size(), 2u);
    EXPECT_EQ(ch.terminal.m_nFillCount, 0);
    EXPECT_EQ(ch.terminal.IsFull(), 0);
    EXPECT_EQ(ch.feeder.m_bPower, 1);
}

// The station's MaxCount property reaches the terminal's count limit: filling by count, the
// terminal is full at MaxCount loads. The station's own MaxCount stays 0.
TEST(SorterTerminal, MaxCountIsTheCountLimitOfFillingByCount)
{
    SChute ch;
    ch.terminal.m_nFillMode = 1;
    CMessageParam param;
    param.SetString("2");
    ASSERT_TRUE(SetClassPropertyValue(&ch.terminal, "MaxCount", param));
    EXPECT_EQ(ch.terminal.GetCountLimit(), 2);
    EXPECT_EQ(ch.terminal.GetMaxCountValue(), 0);
    ch.terminal.AddBox(ch.Carton(0, 0));
    EXPECT_EQ(ch.terminal.IsFull(), 0);
    ch.terminal.AddBox(ch.Carton(0, 0));
    EXPECT_EQ(ch.terminal.IsFull(), 1);
    EXPECT_EQ(ch.feeder.m_bPower, 0);
    ch.terminal.SetCountLimit(5);
    ASSERT_TRUE(GetClassPropertyValue(&ch.terminal, "MaxCount", param));
    EXPECT_EQ(param.GetInt(), 5);
    EXPECT_EQ(static_cast<CGLElement&>(ch.terminal).GetCarrierRef(), 5);
}

// Timed full: full reported once with the countdown; at its end the chute is free again though
// the loads stay. Untimed, one full job per full period.
TEST(SorterTerminal, TimedFullReportsOnceAndFreesTheChuteWithItsLoads)
{
    SChute ch;
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.m_bTimedFull = 1;
    ch.terminal.m_fActivationTime = 1.0f;
    ch.terminal.AddBox(ch.Carton(0, 0));
    EXPECT_EQ(ch.feeder.m_bPower, 0);
    EXPECT_EQ(ch.terminal.m_bActivated, 1);
    ch.terminal.TransferStep(0.6f, 0, nullptr);
    EXPECT_EQ(ch.feeder.m_bPower, 0);
    ch.terminal.TransferStep(0.6f, 0, nullptr);
    EXPECT_EQ(ch.feeder.m_bPower, 1);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 1);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());

    ch.terminal.m_bTimedFull = 0;
    ch.terminal.AddBox(ch.Carton(0, 0));
    for (int i = 0; i < 3; ++i)
        ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.fullJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(ch.fullJobs.m_Jobs[0], "TERM||");
    EXPECT_EQ(ch.fullJobs.m_Details[0], "|1|0|"); // no location; the terminal's own group
}

// The full states are traced for the controller under "name,QUV_TERMINAL,chute": every step of a
// full terminal that has no full job yet (kind 23), the start of a timed full state (23) and a
// chute-full reset (24). Without a controller nothing is traced.
TEST(SorterTerminal, FullStatesAreTracedForTheControllerByTerminalAndChute)
{
    const auto terminalTraces = [](const CTestDocServices& doc)
    {
        std::vector<std::string> v;
        for (const auto& t : doc.m_Trace)
            if (t.m_strText.find(",QUV_TERMINAL,") != std::string::npos)
                v.push_back(t.m_strText + "|" + std::to_string(t.m_nSeverity) + "|" +
                            std::to_string(t.m_nKind));
        return v;
    };
    const std::string kFull = "TERM,QUV_TERMINAL,05|0|23", kReset = "TERM,QUV_TERMINAL,05|0|24";
    {
        SChute ch;
        ch.fullJobs.m_strGroup = "07"; // serves another group: the full job is asked every step
        ch.terminal.SetJobRequestGrp("05");
        ch.terminal.m_nFillMode = 1;
        ch.terminal.SetCountLimit(1);
        ch.terminal.AddBox(ch.Carton(0, 0));
        ch.s.doc.m_Trace.clear();
        for (int i = 0; i < 3; ++i)
            ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(terminalTraces(ch.s.doc), std::vector<std::string>(3, kFull));
        for (const auto& t : ch.s.doc.m_Trace)
            EXPECT_EQ(t.m_pElement, &ch.s.ctrl) << t.m_strText;
        ch.s.doc.m_Trace.clear();
        ch.terminal.Reset(); // a worker's RESET_CHUTE_FULL
        ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(terminalTraces(ch.s.doc), std::vector<std::string>{kReset});
    }
    {
        SChute ch;
        ch.terminal.m_nFillMode = 1;
        ch.terminal.SetCountLimit(1);
        ch.terminal.m_bTimedFull = 1;
        ch.terminal.m_fActivationTime = 1.0f;
        ch.s.doc.m_Trace.clear();
        ch.terminal.AddBox(ch.Carton(0, 0));
        for (int i = 0; i < 3; ++i)
            ch.terminal.TransferStep(0.6f, 0, nullptr);
        EXPECT_EQ(terminalTraces(ch.s.doc), (std::vector<std::string>{kFull, kReset}));
    }
    CTestDocServices doc;
    CGLQUVTerminal alone(0.0f, 0.0f, 0.0f, "TERM", 11, &doc);
    alone.SetShootNo("05");
    alone.m_nFillMode = 1;
    alone.SetCountLimit(1);
    std::unique_ptr<CGLBoxOfCarton> pCarton(NewCarton("A"));
    ASSERT_EQ(alone.AddBox(pCarton.get()), 1);
    alone.TransferStep(0.1f, 0, nullptr);
    alone.Reset();
    EXPECT_TRUE(terminalTraces(doc).empty());
    alone.m_WorkList.clear();
}

// Saved while a timed full state counts down, the reopened terminal frees its chute when the time
// left has run out, as the unsaved one does, and keeps its loads.
TEST(SorterTerminal, ASavedTimedFullFreesTheChuteAfterTheTimeLeft)
{
    SSorter s;
    CGLQUVTerminal terminal(0.0f, 0.0f, 0.0f, "TERM", 11, &s.doc);
    terminal.SetShootNo("05");
    terminal.m_nFillMode = 1;
    terminal.SetCountLimit(1);
    terminal.m_bTimedFull = 1;
    terminal.m_fActivationTime = 1.0f;
    std::unique_ptr<CGLBoxOfCarton> pCarton(NewCarton("A"));
    ASSERT_EQ(terminal.AddBox(pCarton.get()), 1);
    terminal.TransferStep(0.6f, 0, nullptr);
    std::unique_ptr<CGLQUVTerminal> pCopy(RoundTrip<CGLQUVTerminal>(&terminal, &s.doc, true));
    ASSERT_NE(pCopy, nullptr);
    for (CGLQUVTerminal* p : {&terminal, pCopy.get()})
    {
        SSorter other;
        CGLElement feeder;
        AddNamedConnectionPair("ControlConnect2", &other.ctrl, p);
        AddNamedConnectionPair("ControlConnect3", &other.ctrl, &feeder);
        other.ctrl.ReportChuteFull("05", 1);
        ASSERT_EQ(feeder.m_bPower, 0);
        p->TransferStep(0.3f, 0, nullptr);
        EXPECT_EQ(feeder.m_bPower, 0) << (p == &terminal ? "unsaved" : "reopened");
        p->TransferStep(0.3f, 0, nullptr);
        EXPECT_EQ(feeder.m_bPower, 1) << (p == &terminal ? "unsaved" : "reopened");
        EXPECT_EQ(p->GetWorkCount(), 1);
        RemoveNamedConnectionPair("ControlConnect2", &other.ctrl, p);
        RemoveNamedConnectionPair("ControlConnect3", &other.ctrl, &feeder);
    }
    terminal.m_WorkList.clear();
}

// A full terminal whose managers serve other groups asks again at every step: a manager of its
// group linked later gets the request, once.
TEST(SorterTerminal, AFullTerminalAsksAManagerOfItsGroupLinkedLater)
{
    SChute ch;
    ch.terminal.SetJobRequestGrp("05");
    ch.fullJobs.m_strGroup = "07";
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.AddBox(ch.Carton(0, 0));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    EXPECT_EQ(ch.terminal.m_bFullJobRequested, 0);
    CSorterJobSink own{"OWN_JM"};
    own.m_strGroup = "0?";
    AddNamedConnectionPair("JobRequestConnect3", &ch.terminal, &own);
    for (int i = 0; i < 3; ++i)
        ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    ASSERT_EQ(own.m_Jobs.size(), 1u);
    EXPECT_EQ(own.m_Details[0], "|1|0|05");
    RemoveNamedConnectionPair("JobRequestConnect3", &ch.terminal, &own);
}

// With the controller's full-report mode 1 a full terminal asks for no worker itself; the
// controller asks it when the chute's conveyor is full, and a terminal whose stopper is up then
// asks nothing.
TEST(SorterTerminal, InFullMode1TheControllerAsksForTheFullJob)
{
    SChute ch;
    ch.s.ctrl.m_nFullMode = 1;
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.AddBox(ch.Carton(0, 0));
    for (int i = 0; i < 3; ++i)
        ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    ch.terminal.SetStopperUp(1);
    ch.s.ctrl.ReportConveyorFull("05", 1);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    EXPECT_EQ(ch.terminal.m_bFullJobRequested, 0);
    ch.terminal.SetStopperUp(0);
    ch.s.ctrl.ReportConveyorFull("05", 1);
    ch.s.ctrl.ReportConveyorFull("05", 1);
    ASSERT_EQ(ch.fullJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(ch.fullJobs.m_Jobs[0], "TERM||");
}

// The group a linked manager serves is read at every step: a manager whose group is edited to
// serve the full terminal's gets the request, though its link stayed as it was.
TEST(SorterTerminal, AFullTerminalAsksAManagerWhoseGroupWasEditedToServeIt)
{
    SChute ch;
    ch.terminal.SetJobRequestGrp("05");
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.AddBox(ch.Carton(0, 0));
    for (const char* pszGroup : {"07", "[", "9?"})
    {
        SCOPED_TRACE(pszGroup);
        ch.fullJobs.m_strGroup = pszGroup;
        ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    }
    ch.fullJobs.m_strGroup = "0?";
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.fullJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(ch.fullJobs.m_Details[0], "|1|0|05");
}

// The marks of an arriving load: line only raises the stopper, both set the branch report.
TEST(SorterTerminal, ActsOnTheMarksOfArrivingLoads)
{
    struct SCase
    {
        int bLine, bGroup;
        int bStopper, bPending;
    };
    for (const SCase& c : {SCase{1, 0, 1, 0}, SCase{1, 1, 0, 1}, SCase{0, 0, 0, 0}})
    {
        SChute ch;
        ch.s.Box("1,B1,05,K1,1,1");
        ch.terminal.AddBox(ch.Carton(c.bLine, c.bGroup));
        EXPECT_EQ(ch.terminal.GetStopperUp(), c.bStopper);
        ch.terminal.m_bStopperUp = 1; // keeps the load on the terminal
        ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(ch.terminal.m_bBranchReportPending, 0);
        EXPECT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetBoolParam("BranchCompleted"), c.bPending);
    }
}

// Auto-drop: nothing without a container; a drop hands the load's texts to the container, and a
// line mark has the station ask for the container's removal and the box counted as packed.
TEST(SorterTerminal, DropsLoadsIntoTheContainer)
{
    SChute ch;
    ch.s.Box("1,B1,05,K1,1,2");
    ch.s.Box("1,B2,05,K1,1,2");
    ch.terminal.SetAutoDrop(1);
    ch.terminal.AddBox(ch.Carton(0, 0));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 1);
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    pContainer->m_strName = "BOX";
    pContainer->SetBatchID("BATCH1");
    ch.station.AddBox(pContainer.get());
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 0);
    EXPECT_EQ(pContainer->GetShiwakeCode(), "K1");
    EXPECT_EQ(pContainer->GetBarCode(), "ID7");
    EXPECT_EQ(pContainer->GetKubun(2), "T2");
    EXPECT_EQ(pContainer->GetRoute(), "R9");
    EXPECT_TRUE(ch.packJobs.m_Jobs.empty());
    ch.terminal.AddBox(ch.Carton(1, 0));
    ch.terminal.m_bStopperUp = 0;
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.packJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(ch.packJobs.m_Jobs[0], "PACK|BOX|" + pContainer->GetBatchID());
    EXPECT_EQ(ch.packJobs.m_Details[0], "|1|0|05"); // no location
    EXPECT_EQ(ch.station.IsClosed(), 1);
    EXPECT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetIntParam("Counter"), 1);
    // Closed: the next load stays until the container is taken out.
    ch.terminal.AddBox(ch.Carton(0, 0));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 1);
    CGLElement* pTaken = nullptr;
    EXPECT_EQ(ch.station.FindWorkByBarCode(&pTaken, "ID7"), 1);
    EXPECT_EQ(pTaken, pContainer.get());
    EXPECT_EQ(ch.station.IsClosed(), 0);
    // The dropped cartons belong to the container now.
    ch.cartons[0].release();
    ch.cartons[1].release();
}

// A box that is complete but not the last of its group lets the chute's stopper down only at
// the terminal's next drop when it drops automatically: the stopper that its line-complete
// carton raised stays up while the container waits to be taken away, and goes down when the
// next container has come. A terminal that does not drop lowers it at once.
TEST(SorterTerminal, ACompleteBoxLowersTheStopperAtTheNextDrop)
{
    SChute ch;
    for (const char* psz : {"1,B1,05,K1,1,2", "1,B2,05,K1,1,2", "1,B3,05,K1,1,2"})
        ch.s.Box(psz);
    ch.terminal.SetAutoDrop(1);
    std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0));
    ch.station.AddBox(pFirst.get());
    ch.terminal.AddBox(ch.Carton(1, 0));
    ASSERT_EQ(ch.terminal.GetStopperUp(), 1);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.terminal.GetWorkCount(), 0);
    ASSERT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetIntParam("Counter"), 1);
    ASSERT_EQ(ch.station.IsClosed(), 1);
    EXPECT_EQ(ch.terminal.GetStopperUp(), 1);
    EXPECT_EQ(ch.terminal.m_bStopperActionPending, 1);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetStopperUp(), 1);
    EXPECT_EQ(ch.terminal.GetFreeRoom(nullptr, nullptr), 0.0f);

    CGLElement* pTaken = nullptr;
    ASSERT_EQ(ch.station.FindWorkByBarCode(&pTaken, ""), 1);
    std::unique_ptr<CGLOricon> pSecond(NewContainer("", 0));
    ch.station.AddBox(pSecond.get());
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetStopperUp(), 0);
    EXPECT_EQ(ch.terminal.m_bStopperActionPending, 0);
    EXPECT_EQ(ch.terminal.GetFreeRoom(nullptr, nullptr), 10.0f);
    ch.cartons[0].release(); // in the first container now
    ch.station.m_WorkList.clear();

    ch.terminal.SetAutoDrop(0);
    ch.terminal.SetStopperUp(1);
    ch.s.ctrl.ReportPackingComplete("05", 0);
    EXPECT_EQ(ch.terminal.GetStopperUp(), 0);
    EXPECT_EQ(ch.terminal.m_bStopperActionPending, 0);
}

// A dropped load that is neither a carton nor a container carries no marks of its own: the
// marks of the drop before it stay in force, so a line mark left by a carton counts it as
// another packed box and asks for the container's removal again.
TEST(SorterTerminal, AnUnmarkedKindOfLoadDropsUnderTheMarksOfTheDropBefore)
{
    SChute ch;
    for (const char* psz : {"1,B1,05,K1,1,1", "1,B2,05,K1,1,1", "1,B3,05,K1,1,1"})
        ch.s.Box(psz);
    ch.terminal.SetAutoDrop(1);
    std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0));
    ch.station.AddBox(pFirst.get());
    ch.terminal.AddBox(ch.Carton(1, 0));
    ch.terminal.m_bStopperUp = 0;
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.s.ctrl.GetBatchSummaries().size(), 1u);
    ASSERT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetIntParam("Counter"), 1);
    ASSERT_EQ(ch.packJobs.m_Jobs.size(), 1u);
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(ch.station.FindWorkByBarCode(&pTaken, ""), 1);
    std::unique_ptr<CGLOricon> pSecond(NewContainer("", 0));
    ch.station.AddBox(pSecond.get());
    CSorterNext plain; // a load of another kind, with both marks set
    plain.m_strName = "PLAIN";
    plain.m_fLength = 0.4f;
    plain.SetLoadMark1(1);
    plain.SetLoadMark2(0);
    ch.terminal.AddBox(&plain);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 0);
    ASSERT_EQ(ch.s.ctrl.GetBatchSummaries().size(), 1u);
    EXPECT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetIntParam("Counter"), 2);
    EXPECT_EQ(ch.packJobs.m_Jobs.size(), 2u);
    EXPECT_EQ(ch.terminal.m_bBranchReportPending, 0);
    EXPECT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetBoolParam("BranchCompleted"), 0);
    ch.cartons[0].release(); // in the first container now
    ch.station.m_WorkList.clear();
    pSecond->m_WorkList.clear();
}

// Loads that waited for a container go into it one per step, the first first: a load that
// closes its box (both marks, which raise no stopper) has the box taken away before the load
// behind it is dropped, so that load waits for the next container.
TEST(SorterTerminal, WaitingLoadsDropOnePerStepAndStopAtTheBoxTheyClose)
{
    SChute ch;
    ch.s.Box("1,B1,05,K1,1,2");
    ch.terminal.SetAutoDrop(1);
    CGLBoxOfCarton* pClosing = ch.Carton(1, 1);
    CGLBoxOfCarton* pNext = ch.Carton(0, 0);
    CGLBoxOfCarton* pLast = ch.Carton(0, 0);
    for (CGLBoxOfCarton* p : {pClosing, pNext, pLast})
        ch.terminal.AddBox(p);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.terminal.GetWorkCount(), 3);
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    pContainer->m_strName = "BOX";
    ch.station.AddBox(pContainer.get());
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.m_WorkList, (CElementList{pNext, pLast}));
    EXPECT_EQ(ch.packJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(ch.station.IsClosed(), 1);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.GetWorkCount(), 2);

    // The next container takes the waiting loads one per step, in their order.
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(ch.station.FindWorkByBarCode(&pTaken, ""), 1);
    EXPECT_EQ(pTaken, pContainer.get());
    std::unique_ptr<CGLOricon> pSecond(NewContainer("", 0));
    ch.station.AddBox(pSecond.get());
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.m_WorkList, (CElementList{pLast}));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(ch.terminal.m_WorkList.empty());
    EXPECT_EQ(ch.packJobs.m_Jobs.size(), 1u);
    // The dropped cartons belong to the containers now.
    for (auto& p : ch.cartons)
        p.release();
}

// Auto-drop with loads waiting before the terminal and nothing on the pack station: a container
// is asked for through the terminal's area 0 and a place held for it, once; without a manager
// for area 0 nothing is asked or held until one is linked.
TEST(SorterTerminal, WaitingLoadsAskForAContainerOnce)
{
    SChute ch;
    ch.terminal.SetAutoDrop(1);
    ch.terminal.m_bJobRequestKind[0] = 1;
    ch.terminal.m_listJobRequestTargets[0] = {"0"};
    CSorterNext before;
    ch.terminal.m_pPreviousDevice = &before;
    std::unique_ptr<CGLBoxOfCarton> pWaiting(NewCarton("A", "W"));
    before.m_WorkList.push_back(pWaiting.get());
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(ch.station.m_WorkList.empty());
    CSorterJobSink areaJobs{"AREA_JM"};
    AddNamedConnectionPair("JobRequestConnect1", &ch.terminal, &areaJobs);
    for (int i = 0; i < 3; ++i)
        ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(areaJobs.m_Jobs.size(), 1u);
    EXPECT_EQ(areaJobs.m_Jobs[0].rfind("TERM|", 0), 0u); // the terminal asks
    ASSERT_EQ(ch.station.m_WorkList.size(), 1u);
    EXPECT_TRUE(ch.station.m_WorkList[0]->IsDummy());
    EXPECT_EQ(ch.station.HasPendingWork(), 1);
    RemoveNamedConnectionPair("JobRequestConnect1", &ch.terminal, &areaJobs);
    before.m_WorkList.clear();
    ch.station.m_WorkList[0]->SetParentLink(nullptr);
    delete ch.station.m_WorkList[0];
    ch.station.m_WorkList.clear();
}

// Rewired between two steps with as many links as before (the view's disconnect of the old
// partner, a named connection to the new one): the terminal drops into the new pack station's
// container and asks the new full-job manager, not the ones it used before.
TEST(SorterTerminal, APartnerReplacedBetweenStepsIsTheOneUsed)
{
    SChute ch;
    ch.s.Box("1,B1,05,K1,1,2");
    CGLQUVPackStation other(4.0f, 0.0f, 0.0f, "PACK2", 13, &ch.s.doc);
    ch.s.doc.m_Elements.push_back(&other);
    std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0)), pSecond(NewContainer("", 0));
    ch.station.AddBox(pFirst.get());
    other.AddBox(pSecond.get());
    ch.terminal.SetAutoDrop(1);
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.TransferStep(0.1f, 0, nullptr); // the pack station found
    ch.terminal.RequestFullJobForController();  // the full-job manager found
    ASSERT_EQ(ch.fullJobs.m_Jobs.size(), 1u);
    ch.terminal.Reset(); // a worker's RESET_CHUTE_FULL
    CSorterJobSink otherJobs{"OTHER_JM"};
    EXPECT_TRUE(DisconnectElements(&ch.terminal, &ch.station));
    AddNamedConnectionPair("ControlConnect1", &ch.terminal, &other);
    EXPECT_TRUE(DisconnectElements(&ch.terminal, &ch.fullJobs));
    AddNamedConnectionPair("JobRequestConnect3", &ch.terminal, &otherJobs);
    ch.terminal.AddBox(ch.Carton(0, 0));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pFirst->GetShiwakeCode(), "");
    EXPECT_EQ(pSecond->GetShiwakeCode(), "K1");
    EXPECT_EQ(ch.fullJobs.m_Jobs.size(), 1u); // full before the drop: asked of the new manager
    EXPECT_EQ(otherJobs.m_Jobs.size(), 1u);
    RemoveNamedConnectionPair("JobRequestConnect3", &ch.terminal, &otherJobs);
    RemoveNamedConnectionPair("ControlConnect1", &ch.terminal, &other);
    ch.cartons[0].release(); // in the second container now
    ch.station.m_WorkList.clear();
    other.m_WorkList.clear();
}

// A container that refuses the dropped load: the load is removed at the end of the step and
// traced.
TEST(SorterTerminal, ARefusedDropIsRemovedAndTraced)
{
    SChute ch;
    ch.terminal.SetAutoDrop(1);
    CSorterNext refusing;
    refusing.m_bAccept = false;
    refusing.m_fLength = 0.4f;
    ch.station.AddBox(&refusing);
    CGLBoxOfCarton* pCarton = ch.Carton(0, 0);
    ch.terminal.AddBox(pCarton);
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.s.doc.m_RemovedLater.size(), 1u);
    EXPECT_EQ(ch.s.doc.m_RemovedLater[0], pCarton);
    EXPECT_TRUE(ch.s.Traced(" AutoDrop Failed  Deleted :C0."));
}

// Release modes: 0 always, 1 when the chute's case supply is finished, 2 when all are.
TEST(SorterTerminal, ReleasesByMode)
{
    struct SCase
    {
        int nMode;
        const char* pszChute;
        int nSupplyState;
        int bReleased;
    };
    const SCase cases[] = {{0, "", 0, 1},
                           {1, "JOB_REQUESTED", 2, 0},
                           {1, "FINISH", 0, 1},
                           {2, "FINISH", 1, 0},
                           {2, "", 2, 1}};
    for (const SCase& c : cases)
    {
        SChute ch;
        CSorterNext next;
        ch.terminal.m_pNextDevice = &next;
        ch.terminal.m_nReleaseMode = c.nMode;
        if (*c.pszChute)
            ch.s.ctrl.m_CaseSupplyChutes.SetAt("05", c.pszChute);
        ch.s.ctrl.m_nCaseSupplyState = c.nSupplyState;
        ch.terminal.m_WorkList.push_back(ch.Carton(0, 0));
        ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(next.m_Taken.size(), static_cast<std::size_t>(c.bReleased)) << c.nMode;
    }

    // Any closed pack station holds the loads back, not only the first one linked.
    SChute ch;
    CSorterNext next;
    ch.terminal.m_pNextDevice = &next;
    CGLQUVPackStation second(4.0f, 0.0f, 0.0f, "PACK2", 13, &ch.s.doc);
    ch.s.doc.m_Elements.push_back(&second);
    AddNamedConnectionPair("ControlConnect1", &ch.terminal, &second);
    CSorterJobSink secondJobs{"PACK2_JM"};
    AddNamedConnectionPair("JobRequestConnect1", &second, &secondJobs);
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    second.AddBox(pContainer.get());
    second.RequestJob();
    ASSERT_EQ(second.IsClosed(), 1);
    ASSERT_EQ(ch.station.IsClosed(), 0);
    ch.terminal.m_WorkList.push_back(ch.Carton(0, 0));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(next.m_Taken.empty());
    second.m_WorkList.clear();
    RemoveNamedConnectionPair("JobRequestConnect1", &second, &secondJobs);
    RemoveNamedConnectionPair("ControlConnect1", &ch.terminal, &second);
}

// A terminal with no sorter controller reports to no one: a full one asks no worker, it drops
// nothing into a waiting container, and only release mode 0 lets its loads go on.
TEST(SorterTerminal, WithoutAControllerItAsksNoWorkerDropsNothingAndReleasesOnlyAlways)
{
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        SChute ch;
        RemoveNamedConnectionPair("ControlConnect2", &ch.s.ctrl, &ch.terminal);
        CSorterNext next;
        ch.terminal.m_pNextDevice = &next;
        ch.terminal.m_nReleaseMode = nMode;
        // What the controller would answer with "release": the chute and all chutes finished.
        ch.s.ctrl.m_CaseSupplyChutes.SetAt("05", "FINISH");
        ch.s.ctrl.m_nCaseSupplyState = 2;
        ch.terminal.m_WorkList.push_back(ch.Carton(0, 0));
        ch.terminal.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(next.m_Taken.size(), nMode == 0 ? 1u : 0u);
    }
    SChute ch;
    RemoveNamedConnectionPair("ControlConnect2", &ch.s.ctrl, &ch.terminal);
    ch.terminal.m_nFillMode = 1;
    ch.terminal.SetCountLimit(1);
    ch.terminal.SetAutoDrop(1);
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    ch.station.AddBox(pContainer.get());
    ASSERT_EQ(ch.terminal.AddBox(ch.Carton(1, 0)), 1);
    for (int i = 0; i < 3; ++i)
        ch.terminal.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch.terminal.IsFull(), 1);
    EXPECT_TRUE(ch.fullJobs.m_Jobs.empty());
    EXPECT_EQ(ch.terminal.GetWorkCount(), 1);
    EXPECT_EQ(pContainer->GetShiwakeCode(), "");
    EXPECT_TRUE(ch.packJobs.m_Jobs.empty());
    ch.station.m_WorkList.clear();
}

// A run reset empties the terminal, its fill account and its stopper state, and lets the next
// full period ask for a worker again; a timed full state's countdown is left as it stood.
TEST(SorterTerminal, ARunResetLowersTheStopperAndEmptiesTheAccountButKeepsTheCountdown)
{
    for (int bTimed : {0, 1})
    {
        SCOPED_TRACE(bTimed);
        SChute ch;
        CSorterJobSink stopperJobs{"STOPPER_JM"};
        AddNamedConnectionPair("JobRequestConnect2", &ch.terminal, &stopperJobs);
        ch.terminal.m_nFillMode = 1;
        ch.terminal.SetCountLimit(1);
        ch.terminal.m_bTimedFull = bTimed;
        ch.terminal.m_fActivationTime = 5.0f;
        ch.terminal.AddBox(ch.Carton(1, 0)); // a line mark raises the stopper
        ch.terminal.TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(ch.terminal.RequestStopperJob(), 1);
        ASSERT_EQ(ch.terminal.GetStopperUp(), 1);
        ASSERT_EQ(ch.terminal.m_bStopperActionPending, 1);
        ASSERT_EQ(ch.terminal.IsFull(), 1);
        ASSERT_EQ(ch.terminal.m_bFullJobRequested, bTimed ? 0 : 1);

        EXPECT_EQ(ch.terminal.ResetForRun(), 1);
        EXPECT_EQ(ch.terminal.GetWorkCount(), 0);
        EXPECT_EQ(ch.terminal.m_nFillCount, 0);
        EXPECT_EQ(ch.terminal.IsFull(), 0);
        EXPECT_EQ(ch.terminal.GetStopperUp(), 0);
        EXPECT_EQ(ch.terminal.m_bStopperActionPending, 0);
        EXPECT_EQ(ch.terminal.m_bFullJobRequested, 0);
        EXPECT_EQ(ch.terminal.GetFreeRoom(nullptr, nullptr), 10.0f);
        EXPECT_EQ(ch.terminal.m_bActivated, bTimed);
        EXPECT_FLOAT_EQ(ch.terminal.m_fRemainingTime, bTimed ? 4.0f : 0.0f);
        if (!bTimed)
        {
            ch.terminal.AddBox(ch.Carton(0, 0));
            ch.terminal.TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(ch.fullJobs.m_Jobs.size(), 2u) << "the next full period asks again";
        }
        RemoveNamedConnectionPair("JobRequestConnect2", &ch.terminal, &stopperJobs);
    }
}

// A load of the group's last box that came before a run reset belongs to the run that ended: a
// terminal that had no sorter controller to tell then reports no branch of the next run's plan
// as completed once it has one.
TEST(SorterTerminal, ARunResetForgetsTheBranchReportOfTheRunBefore)
{
    SChute ch;
    RemoveNamedConnectionPair("ControlConnect2", &ch.s.ctrl, &ch.terminal);
    ch.terminal.AddBox(ch.Carton(1, 1));
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.terminal.ResetForRun(), 1);
    AddNamedConnectionPair("ControlConnect2", &ch.s.ctrl, &ch.terminal);
    ch.s.Box("1,B1,05,K1,1,1");
    ch.terminal.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(ch.s.ctrl.GetBatchSummaries().size(), 1u);
    EXPECT_EQ(ch.s.ctrl.GetBatchSummaries()[0]->GetBoolParam("BranchCompleted"), 0);
}

// The three reference points a worker walks to: the top, and the sides the station's output and
// input directions name, half the plate and 0.3 m out (the plate, not the frame standing on it).
TEST(SorterTerminal, ReferencePointsLieBesideThePlateByTheDirections)
{
    CTestDocServices doc;
    CGLQUVTerminal terminal(2.0f, 0.0f, 3.0f, "TERM", 1, &doc);
    terminal.SetPlateLength(1.6f);
    terminal.SetPlateWidth(1.0f);
    terminal.SetPosition(2.0f, 0.0f, 3.0f);
    float x = 0, z = 0, y = 0;
    terminal.GetLabelPosition(&x, &z, &y);
    EXPECT_NEAR(x, 2.0f, 1e-5f);
    EXPECT_NEAR(z, 0.1f, 1e-5f);
    EXPECT_NEAR(y, 3.0f, 1e-5f);
    const SSidePoint aCases[] = {
        {0, 2.0f - 1.1f, 3.0f}, {1, 2.0f, 3.0f + 0.8f}, {2, 2.0f, 3.0f - 0.8f}};
    ExpectSidePointsByTheDirections(terminal, aCases);
}

// The pack station's answers with a reservation only, a container, and a container too long for
// the room behind it.
TEST(SorterPackStation, AnswersByWhatItHolds)
{
    SChute ch;
    EXPECT_EQ(ch.station.ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(ch.station.IsClosed(), 0);
    EXPECT_EQ(ch.station.GetContainer(), nullptr);
    EXPECT_FALSE(ch.station.HoldsAnything());
    EXPECT_EQ(ch.station.HasPendingWork(), 1);
    EXPECT_EQ(ch.station.GetTerminal(), &ch.terminal);
    ch.station.RequestJob(); // without a container: marked, nothing sent
    EXPECT_TRUE(ch.packJobs.m_Jobs.empty());
    EXPECT_EQ(ch.station.IsClosed(), 0);
    // The placeholder that keeps the reserved spot is the station's own; the fixture clears the
    // station's list, so it goes here.
    ASSERT_EQ(ch.station.m_WorkList.size(), 1u);
    ASSERT_TRUE(ch.station.m_WorkList[0]->IsDummy());
    ch.station.m_WorkList[0]->SetParentLink(nullptr);
    delete ch.station.m_WorkList[0];
    ch.station.m_WorkList.clear();

    SChute ch2;
    CSorterNext next;
    ch2.station.m_pNextDevice = &next;
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    pContainer->SetLength(0.6f);
    next.m_fRoom = 0.6f;
    ch2.station.AddBox(pContainer.get());
    EXPECT_EQ(pContainer->GetPositionX(), 0.0f);
    ch2.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(next.m_Taken.empty());
    next.m_fRoom = 0.7f;
    ch2.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(next.m_Taken.size(), 1u);

    // A next device that has the room but refuses the container: it stays as it was, still
    // asked to be taken away (the station stays closed).
    SChute ch3;
    CSorterNext refusing;
    refusing.m_bAccept = false;
    ch3.station.m_pNextDevice = &refusing;
    std::unique_ptr<CGLOricon> pKept(NewContainer("", 0));
    pKept->SetLength(0.6f);
    ASSERT_EQ(ch3.station.AddBox(pKept.get()), 1);
    ch3.station.RequestJob();
    ch3.station.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(ch3.station.GetContainer(), pKept.get());
    EXPECT_EQ(pKept->GetParentDevice(), &ch3.station);
    EXPECT_EQ(ch3.station.IsClosed(), 1);
    EXPECT_EQ(ch3.station.m_WorkList.size(), 1u);
}

// The requester matches the entry code's area and type, asks for each pack station of the
// batch's chutes (waiting for a place when none is free) and reports each chute supplied.
TEST(SorterCaseSupply, RequestsMatchingPlansAndReportsSuppliedChutes)
{
    struct SCase
    {
        const char* pszArea;
        const char* pszType;
        int bMatch;
    };
    const SCase cases[] = {{"23", "45", 1}, {"24", "45", 0}, {"", "", 1}, {"23", "46", 0}};
    for (const SCase& c : cases)
    {
        SSorter s;
        CGLCaseSupplyRequester requester;
        requester.SetWorkingArea(c.pszArea);
        requester.SetWorkType(c.pszType);
        CSorterJobSink jobs;
        AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
        AddNamedConnectionPair("ControlConnect7", &s.ctrl, &requester);
        int nCount = -1;
        EXPECT_EQ(requester.StartBatch({}, nCount, "1", "X\\E1234567.csv", ""), c.bMatch);
        EXPECT_EQ(nCount, c.bMatch ? 0 : -1);
    }

    SChute a;
    CGLQUVTerminal t2(0.0f, 0.0f, 0.0f, "TERM2", 21, &a.s.doc);
    CGLQUVPackStation p2(0.0f, 0.0f, 0.0f, "PACK2", 22, &a.s.doc);
    a.s.doc.m_Elements.push_back(&t2);
    a.s.doc.m_Elements.push_back(&p2);
    t2.SetShootNo("7");
    p2.SetJobRequestGrp("7");
    AddNamedConnectionPair("ControlConnect1", &t2, &p2);
    a.s.Sorter("7,ID,0,1,A,K1,1,1,1");
    a.s.ctrl.m_SorterRows[0]->SetStringParam("ChuteNo", "05");
    a.s.Sorter("7,ID,0,1,B,K2,1,1,1");
    a.s.ctrl.m_SorterRows[1]->SetStringParam("ChuteNo", "7");
    CGLCaseSupplyRequester requester;
    requester.m_pDocument = &a.s.doc;
    CSorterJobSink jobs;
    AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
    AddNamedConnectionPair("ControlConnect7", &a.s.ctrl, &requester);
    AddNamedConnectionPair("ControlConnect1", &requester, &a.station);
    AddNamedConnectionPair("ControlConnect1", &requester, &p2);
    p2.ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f); // its one place is taken
    int nCount = 0;
    EXPECT_EQ(requester.StartBatch(a.s.ctrl.m_SorterRows, nCount, "007", "X\\E1234567.csv", ""), 1);
    EXPECT_EQ(nCount, 2);
    // The station's own element request: no location, kind 1, priority 0, its group.
    ASSERT_EQ(jobs.m_Jobs.size(), 1u);
    EXPECT_EQ(jobs.m_Jobs[0], "PACK|PACK|");
    EXPECT_EQ(jobs.m_Details[0], "|1|0|05");
    EXPECT_EQ(requester.m_PendingRequests.size(), 1u);
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("7"), "JOB_REQUESTED");
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(jobs.m_Jobs.size(), 1u); // still no place
    p2.RemoveAllLoads();
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(jobs.m_Jobs.size(), 2u);
    EXPECT_TRUE(requester.m_PendingRequests.empty());
    a.s.ctrl.m_nCaseSupplyOutstanding = 2;
    std::unique_ptr<CGLOricon> c1(NewContainer("", 0)), c2(NewContainer("", 0));
    a.station.AddBox(c1.get());
    p2.AddBox(c2.get());
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(requester.m_nOutstanding, 0);
    EXPECT_EQ(a.s.ctrl.m_nCaseSupplyState, 2);
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("05"), "FINISH");
    p2.m_WorkList.clear();
}

// A plan whose area is "nn" is for every area. Rows count for a station when their batch has
// the batch's number and their chute is the station's exactly; a station with several such rows
// is asked for once.
TEST(SorterCaseSupply, RowsOfTheBatchNumberAndTheStationsExactChuteAskForItOnce)
{
    struct SCase
    {
        const char* pszWorkingArea;
        const char* pszPlan;
        const char* pszBatch;
        std::vector<std::pair<const char*, const char*>> rows; // BatchNo, ChuteNo
        int nAnswer;
        int nRequested;
    };
    const SCase cases[] = {
        {"24", "X\\E1nn4567.csv", "1", {{"1", "05"}}, 1, 1},
        {"24", "X\\E1234567.csv", "1", {{"1", "05"}}, 0, 0},
        {"", "X\\E1234567.csv", "007", {{"7", "05"}}, 1, 1},
        {"", "X\\E1234567.csv", "007", {{"7", "5"}, {"7", "005"}}, 1, 0},
        {"", "X\\E1234567.csv", "7", {{"007", "05"}, {"7", "05"}, {"7", "05"}}, 1, 1},
        {"", "X\\E1234567.csv", "8", {{"7", "05"}}, 1, 0},
        {"", "X\\E1234567.csv", "0", {{"A", "05"}}, 1, 1}, // no digits: 0
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszPlan) + " " + c.pszBatch);
        SChute a;
        CGLCaseSupplyRequester requester;
        requester.m_pDocument = &a.s.doc;
        requester.SetWorkingArea(c.pszWorkingArea);
        CSorterJobSink jobs;
        AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
        AddNamedConnectionPair("ControlConnect7", &a.s.ctrl, &requester);
        AddNamedConnectionPair("ControlConnect1", &requester, &a.station);
        std::vector<std::unique_ptr<CMessage>> owned;
        std::vector<CMessage*> rows;
        for (const auto& [pszBatchNo, pszChuteNo] : c.rows)
        {
            owned.push_back(std::make_unique<CMessage>());
            owned.back()->SetStringParam("BatchNo", pszBatchNo);
            owned.back()->SetStringParam("ChuteNo", pszChuteNo);
            rows.push_back(owned.back().get());
        }
        int nCount = -1;
        EXPECT_EQ(requester.StartBatch(rows, nCount, c.pszBatch, c.pszPlan, ""), c.nAnswer);
        EXPECT_EQ(nCount, c.nAnswer ? c.nRequested : -1);
        EXPECT_EQ(jobs.m_Jobs.size(), static_cast<std::size_t>(c.nRequested));
        EXPECT_EQ(a.s.ctrl.m_CaseSupplyChutes.Find("05") != nullptr, c.nRequested > 0);
        a.DropReservedPlaces();
    }
}

// Two chutes requested: a station that already holds a case when the batch starts is reported at
// the first step, the other once its case comes; then the requester is done and reports nothing
// more, whatever its stations receive.
TEST(SorterCaseSupply, EachRequestedChuteIsReportedOnceItsStationHoldsACase)
{
    SChute a;
    CGLQUVTerminal t2(0.0f, 0.0f, 0.0f, "TERM2", 21, &a.s.doc);
    CGLQUVPackStation p2(0.0f, 0.0f, 0.0f, "PACK2", 22, &a.s.doc);
    a.s.doc.m_Elements.push_back(&t2);
    a.s.doc.m_Elements.push_back(&p2);
    t2.SetShootNo("06");
    p2.SetJobRequestGrp("06");
    AddNamedConnectionPair("ControlConnect1", &t2, &p2);
    CGLCaseSupplyRequester requester;
    requester.m_pDocument = &a.s.doc;
    CSorterJobSink jobs;
    AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
    AddNamedConnectionPair("ControlConnect7", &a.s.ctrl, &requester);
    AddNamedConnectionPair("ControlConnect1", &requester, &a.station);
    AddNamedConnectionPair("ControlConnect1", &requester, &p2);
    std::unique_ptr<CGLOricon> c1(NewContainer("", 0)), c2(NewContainer("", 0));
    a.station.SetLength(3.0f); // room for a case and a reservation
    a.station.SetWidth(3.0f);
    a.station.SetMaxCountValue(2);
    ASSERT_EQ(a.station.AddBox(c1.get()), 1); // holds a case from the start
    CMessage row5, row6;
    row5.SetStringParam("BatchNo", "3");
    row5.SetStringParam("ChuteNo", "05");
    row6.SetStringParam("BatchNo", "3");
    row6.SetStringParam("ChuteNo", "06");
    int nCount = 0;
    ASSERT_EQ(requester.StartBatch({&row5, &row6}, nCount, "3", "X\\E1234567.csv", ""), 1);
    ASSERT_EQ(nCount, 2);
    EXPECT_EQ(jobs.m_Jobs.size(), 2u);
    a.s.ctrl.m_nCaseSupplyOutstanding = nCount; // as the controller adds it up
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("05"), "FINISH");
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("06"), "JOB_REQUESTED");
    EXPECT_EQ(requester.m_nOutstanding, 1);
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(a.s.ctrl.m_nCaseSupplyOutstanding, 1); // 05 is not reported twice
    ASSERT_EQ(p2.AddBox(c2.get()), 1);
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("06"), "FINISH");
    EXPECT_EQ(requester.m_nOutstanding, 0);
    EXPECT_EQ(a.s.ctrl.m_nCaseSupplyOutstanding, 0);
    EXPECT_EQ(a.s.ctrl.m_nCaseSupplyState, 2);
    // Done: the chutes asked again by the controller are not reported by this requester.
    a.s.ctrl.m_CaseSupplyChutes.SetAt("05", "JOB_REQUESTED");
    requester.m_RequestedChutes.SetAt("05", "JOB_REQUESTED"); // only a count above 0 reports
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(*a.s.ctrl.m_CaseSupplyChutes.Find("05"), "JOB_REQUESTED");
    EXPECT_EQ(a.s.ctrl.m_nCaseSupplyOutstanding, 0);
    p2.m_WorkList.clear();
    a.DropReservedPlaces();
}

// A waiting request while the requester has no job manager stays waiting and takes no place at
// its station (each step would take another one); once a manager is linked it goes out with the
// one place it then reserves.
TEST(SorterCaseSupply, AWaitingRequestWithoutAManagerReservesNothingUntilOneIsLinked)
{
    SChute a;
    CGLCaseSupplyRequester requester;
    requester.m_pDocument = &a.s.doc;
    CSorterJobSink jobs;
    AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
    AddNamedConnectionPair("ControlConnect7", &a.s.ctrl, &requester);
    AddNamedConnectionPair("ControlConnect1", &requester, &a.station);
    ASSERT_EQ(a.station.ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1); // its one place
    CMessage row;
    row.SetStringParam("BatchNo", "1");
    row.SetStringParam("ChuteNo", "05");
    int nCount = 0;
    ASSERT_EQ(requester.StartBatch({&row}, nCount, "1", "X\\E1234567.csv", ""), 1);
    EXPECT_EQ(nCount, 1);
    ASSERT_EQ(requester.m_PendingRequests.size(), 1u);
    EXPECT_TRUE(jobs.m_Jobs.empty());
    RemoveNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
    a.DropReservedPlaces();
    for (int i = 0; i < 3; ++i)
        requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(requester.m_PendingRequests.size(), 1u);
    EXPECT_TRUE(a.station.m_WorkList.empty());
    EXPECT_EQ(requester.m_RequestedChutes.Find("05"), nullptr);
    AddNamedConnectionPair("JobRequestConnect1", &requester, &jobs);
    requester.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(requester.m_PendingRequests.empty());
    EXPECT_EQ(jobs.m_Jobs.size(), 1u);
    EXPECT_EQ(a.station.m_WorkList.size(), 1u);
    ASSERT_NE(requester.m_RequestedChutes.Find("05"), nullptr);
    EXPECT_EQ(*requester.m_RequestedChutes.Find("05"), "JOB_REQUESTED");
    EXPECT_EQ(requester.m_nOutstanding, 1);
    a.DropReservedPlaces();
}

// A new requester's marker and settings, its property lists, its type defaults in the profile
// section of its kind (sizes and the two colours it shows), and what setting it up again and a
// run reset keep.
using CaseSupplyRequesterDefaults = CTypeDefaultsFileTest;
TEST_F(CaseSupplyRequesterDefaults, ANewRequesterWritesItsSectionAndKeepsItsSettings)
{
    CGLCaseSupplyRequester r;
    EXPECT_EQ(
        (std::vector<float>{r.m_fColor1R, r.m_fColor1G, r.m_fColor1B, r.m_fColor2R, r.m_fColor2G,
                            r.m_fColor2B, r.m_fColor3R, r.m_fColor3G, r.m_fColor3B, r.m_fLength,
                            r.m_fWidth, r.m_fHeight, r.GetFreeRoomThrough(nullptr, nullptr)}),
        (std::vector<float>{0.3f, 0.2f, 0.6f, 0.3f, 0.5f, 0.6f, 0.5f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f,
                            0.6f}));
    const std::vector<std::string> lines = FileLines();
    for (const char* psz :
         {"[CaseSupplyRequester]", "Length=0.600000", "Height=0.600000", "Width=0.600000",
          "Color_1_Red=76", "Color_1_Green=51", "Color_1_Blue=153", "Color_2_Red=76",
          "Color_2_Green=127", "Color_2_Blue=153"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Color_3", 0), std::string::npos) << line;

    WriteFile("[CaseSupplyRequester]\r\nLength=2.5\r\nColor_1_Red=255\r\n");
    CGLCaseSupplyRequester fromFile;
    EXPECT_FLOAT_EQ(fromFile.m_fLength, 2.5f);
    EXPECT_FLOAT_EQ(fromFile.m_fColor1R, 1.0f);
    EXPECT_FLOAT_EQ(fromFile.m_fWidth, 0.6f);

    const std::vector<std::string> names = PropertyNames(r);
    for (const char* psz : {"Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"WorkingArea", "WorkType"}));
    CPropertyList standard;
    r.GetStandardProperties(standard);
    EXPECT_GT(standard.GetCount(), 0);
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        EXPECT_EQ(standard.Find(psz), -1) << psz;

    r.SetWorkType("45");
    r.SetWorkingArea("23");
    r.m_nOutstanding = 2;
    r.m_RequestedChutes.SetAt("05", "JOB_REQUESTED");
    r.m_PendingRequests.push_back(new CJobInfo(&r, &r));
    EXPECT_EQ(r.ResetForRun(), 1); // drops the waiting requests only
    EXPECT_TRUE(r.m_PendingRequests.empty());
    EXPECT_EQ(r.m_nOutstanding, 2);
    EXPECT_NE(r.m_RequestedChutes.Find("05"), nullptr);
    r.m_PendingRequests.push_back(new CJobInfo(&r, &r));
    r.InitializeElement(); // the count and the chutes start again; the rest stays
    EXPECT_EQ(r.m_nOutstanding, 0);
    EXPECT_EQ(r.m_RequestedChutes.Find("05"), nullptr);
    EXPECT_EQ(r.GetWorkType(), "45");
    EXPECT_EQ(r.GetWorkingArea(), "23");
    EXPECT_EQ(r.m_PendingRequests.size(), 1u);
}

// The three records: written and read back, older versions by their fields, newer refused.
TEST(SorterStations, RecordsRoundTrip)
{
    CTestDocServices doc;
    struct SBare
    {
        CGLQUVTerminal terminal;
        CGLQUVPackStation station;
        SSorter s;
    } ch;
    ch.terminal.SetShootNo("05");
    ch.terminal.m_nFillMode = 2;
    ch.terminal.m_fAreaLimit = 1.5f;
    ch.terminal.m_nReleaseMode = 2;
    ch.terminal.m_fColor4[1] = 0.5f;
    ch.terminal.m_bFullJobRequested = 1;
    ch.station.m_bContainerJobRequested = 1;
    std::unique_ptr<CGLQUVTerminal> pT(RoundTrip<CGLQUVTerminal>(&ch.terminal, &ch.s.doc));
    ASSERT_NE(pT, nullptr);
    EXPECT_EQ(pT->GetShootNo(), "05");
    EXPECT_EQ(pT->m_fAreaLimit, 1.5f);
    EXPECT_EQ(pT->m_nReleaseMode, 2);
    EXPECT_EQ(pT->m_fColor4[1], 0.5f);
    EXPECT_EQ(pT->m_bFullJobRequested, 1);
    std::unique_ptr<CGLQUVPackStation> pP(RoundTrip<CGLQUVPackStation>(&ch.station, &ch.s.doc));
    ASSERT_NE(pP, nullptr);
    EXPECT_EQ(pP->m_bContainerJobRequested, 1);
    CGLCaseSupplyRequester requester;
    requester.SetWorkType("45");
    requester.m_nOutstanding = 3;
    requester.m_RequestedChutes.SetAt("05", "JOB_REQUESTED");
    requester.m_PendingRequests.push_back(new CJobInfo(&ch.station, &ch.station));
    std::unique_ptr<CGLCaseSupplyRequester> pR(
        RoundTrip<CGLCaseSupplyRequester>(&requester, &ch.s.doc));
    ASSERT_NE(pR, nullptr);
    EXPECT_EQ(pR->GetWorkType(), "45");
    EXPECT_EQ(pR->m_nOutstanding, 3);
    EXPECT_EQ(pR->m_PendingRequests.size(), 1u);
    EXPECT_NE(pR->m_RequestedChutes.Find("05"), nullptr);

    // Older versions: the pack station's 1 keeps no request flag, the requester's 1 reads its
    // two texts only; a version above the newest is refused.
    struct SCase
    {
        CGLElement* pElement;
        int nVersion;
        bool bThrows;
    };
    CGLQUVPackStation station1;
    CGLCaseSupplyRequester requester1;
    for (const SCase& c : {SCase{&station1, 1, false}, SCase{&station1, 3, true},
                           SCase{&requester1, 1, false}, SCase{&requester1, 5, true}})
    {
        CArchive out;
        if (c.pElement == &station1)
            static_cast<CGLKarioki&>(station1).CGLKarioki::Serialize(out);
        else
            static_cast<CGLElement&>(requester1).CGLElement::Serialize(out);
        out << static_cast<std::int32_t>(c.nVersion);
        if (c.pElement == &requester1)
            out << std::string("T") << std::string("A");
        CArchive in(out.GetBuffer());
        if (c.bThrows)
        {
            EXPECT_THROW(c.pElement->Serialize(in), CArchiveException);
            continue;
        }
        c.pElement->Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
    EXPECT_EQ(station1.m_bContainerJobRequested, 0);
    EXPECT_EQ(requester1.GetWorkingArea(), "A");
}

// Older terminal records: the fields of their version only; the count limit of the station is
// cleared from version 8 on; a version above the newest is refused.
TEST(SorterStations, OlderTerminalRecordsReadTheirOwnFields)
{
    for (int v : {1, 5, 9, 11})
    {
        CGLQUVTerminal source, read;
        CArchive out;
        static_cast<CGLKarioki&>(source).CGLKarioki::Serialize(out);
        out << static_cast<std::int32_t>(v) << static_cast<std::int32_t>(1) << std::string("07");
        if (v > 1)
            for (int i = 0; i < 6; ++i)
                out << 0.3f;
        if (v > 2)
            for (int i = 0; i < 4; ++i)
                out << static_cast<std::int32_t>(1);
        if (v > 3)
            out << static_cast<std::int32_t>(1);
        if (v > 4)
            out << static_cast<std::int32_t>(2) << 1.5f << 2.5f << static_cast<std::int32_t>(3)
                << 0.5f << 0.25f;
        if (v > 5)
            out << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(1) << 4.0f << 1.0f
                << static_cast<std::int32_t>(1);
        if (v > 6)
            out << static_cast<std::int32_t>(6);
        if (v > 7)
            out << static_cast<std::int32_t>(1);
        if (v > 8)
            out << 0.1f << 0.2f << 0.3f;
        if (v >= 10)
            out << static_cast<std::int32_t>(1);
        CArchive in(out.GetBuffer());
        if (v > CGLQUVTerminal::TERMINAL_VERSION)
        {
            EXPECT_THROW(read.Serialize(in), CArchiveException);
            continue;
        }
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << v;
        EXPECT_EQ(read.GetShootNo(), "07");
        EXPECT_EQ(read.GetStopperUp(), 1);
        EXPECT_EQ(read.GetFrameHeight(), v > 1 ? 0.3f : 0.2f);
        EXPECT_EQ(read.m_nFillMode, v > 4 ? 2 : 0);
        EXPECT_EQ(read.m_fAreaLimit, v > 4 ? 1.5f : 0.0f);
        EXPECT_EQ(read.m_nCountLimit, v > 6 ? 6 : 0);
        EXPECT_EQ(read.m_fColor4[2], v > 8 ? 0.3f : 0.0f);
    }
}

// Reference points come from the placement frame: they follow the station when it moves.
// A container that arrives while the next station has room leaves at once and stands where the
// next station puts it, not at that station's origin; one handed on from a station that keeps
// its places (no rearranging) leaves its placeholder where it stood here.
TEST(SorterPackStation, AContainerHandedOnStandsWhereTheNextStationPutsIt)
{
    SChute ch;
    CGLKarioki next(6.0f, 0.0f, 0.0f, "NEXT", 13, &ch.s.doc);
    next.SetLength(3.0f);
    next.SetWidth(3.0f);
    ch.s.doc.m_Elements.push_back(&next);
    ch.station.m_pNextDevice = &next;
    // Where the next station puts a container given to it directly.
    CGLKarioki same(6.0f, 0.0f, 0.0f, "SAME", 14, &ch.s.doc);
    same.SetLength(3.0f);
    same.SetWidth(3.0f);
    std::unique_ptr<CGLOricon> pDirect(NewContainer("", 0));
    ASSERT_EQ(same.AddBox(pDirect.get()), 1);
    EXPECT_NE(pDirect->GetPositionX(), 0.0f);
    std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0));
    ASSERT_EQ(ch.station.AddBox(pFirst.get()), 1);
    ASSERT_EQ(pFirst->GetParentDevice(), &next);
    EXPECT_EQ(pFirst->GetPositionX(), pDirect->GetPositionX());
    EXPECT_EQ(pFirst->GetPositionZ(), pDirect->GetPositionZ());
    EXPECT_EQ(pFirst->GetPositionY(), pDirect->GetPositionY());
    same.RemoveLoad(pDirect.get());
    pDirect->SetParentLink(nullptr);
    next.RemoveLoad(pFirst.get());
    pFirst->SetParentLink(nullptr);

    SChute kept;
    kept.station.SetMaxCountValue(2);
    kept.station.SetRearrange(0);
    std::unique_ptr<CGLOricon> pSecond(NewContainer("", 0)), pThird(NewContainer("", 0));
    ASSERT_EQ(kept.station.AddBox(pSecond.get()), 1);
    ASSERT_EQ(kept.station.AddBox(pThird.get()), 1);
    kept.station.m_pNextDevice = &next;
    kept.station.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(kept.station.m_WorkList.size(), 2u);
    CGLElement* pHolder = nullptr;
    for (CGLElement* p : kept.station.m_WorkList)
        if (p->IsDummy())
            pHolder = p;
    ASSERT_NE(pHolder, nullptr);
    ASSERT_EQ(pThird->GetParentDevice(), &next);
    EXPECT_EQ(pHolder->GetPositionX(), 0.0f);
    EXPECT_EQ(pHolder->GetPositionZ(), 0.0f);
    EXPECT_EQ(pHolder->GetPositionY(), 0.0f);
    next.RemoveLoad(pThird.get());
    pThird->SetParentLink(nullptr);
    // Rearranging again, the station lets its places go with the last container, which leaves
    // as the test ends.
    kept.station.SetRearrange(1);
}

// The sides for the three directions: behind the station along its length, or out to either
// side across it, 0.3 beyond its edge and at its top.
TEST(SorterPackStation, SidePointsFollowTheOutputAndInputDirections)
{
    CTestDocServices doc;
    CGLQUVPackStation station(2.0f, 0.0f, 3.0f, "PACK", 1, &doc);
    station.SetPosition(2.0f, 0.0f, 3.0f);
    const SSidePoint aCases[] = {
        {0, 2.0f - 0.9f, 3.0f}, {1, 2.0f, 3.0f + 0.9f}, {2, 2.0f, 3.0f - 0.9f}};
    ExpectSidePointsByTheDirections(station, aCases);
}

// A place kept by a placeholder without a count is no reservation, holds no container and never
// closes the station; two containers of one barcode leave by barcode one per call.
TEST(SorterPackStation, AnEmptyPlaceholderReservesNothingAndABarcodeTakesOneContainer)
{
    SChute ch;
    ASSERT_EQ(ch.station.ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
    ASSERT_EQ(ch.station.m_WorkList.size(), 1u);
    auto* pHolder = dynamic_cast<CDummyBox*>(ch.station.m_WorkList[0]);
    ASSERT_NE(pHolder, nullptr);
    pHolder->SetCount(0);
    EXPECT_EQ(ch.station.HasPendingWork(), 0);
    EXPECT_FALSE(ch.station.IsCaseReserved());
    EXPECT_FALSE(ch.station.HoldsAnything());
    ch.station.RequestJob();
    EXPECT_EQ(ch.station.IsClosed(), 0);
    pHolder->SetParentLink(nullptr);
    delete pHolder;
    ch.station.m_WorkList.clear();

    SChute two;
    two.station.SetMaxCountValue(2);
    std::unique_ptr<CGLOricon> pA(NewContainer("", 0)), pB(NewContainer("", 0));
    pA->SetBarCode("C1");
    pB->SetBarCode("C1");
    ASSERT_EQ(two.station.AddBox(pA.get()), 1);
    ASSERT_EQ(two.station.AddBox(pB.get()), 1);
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(two.station.FindWorkByBarCode(&pTaken, "C1"), 1);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_NE(two.station.GetContainer(), nullptr);
    EXPECT_NE(two.station.GetContainer(), pTaken);
    pTaken->SetParentLink(nullptr);
}

TEST(SorterPackStation, ReferencePointsFollowThePlacement)
{
    CTestDocServices doc;
    CGLQUVPackStation station(2.0f, 0.0f, 3.0f, "PACK", 1, &doc);
    station.SetPosition(2.0f, 0.0f, 3.0f);
    float x = 0, z = 0, y = 0;
    station.GetLabelPosition(&x, &z, &y);
    EXPECT_NEAR(x, 2.0f, 1e-5f);
    EXPECT_NEAR(z, 0.1f, 1e-5f);
    EXPECT_NEAR(y, 3.0f, 1e-5f);
    station.GetLabelPosition2(&x, &z, &y); // output direction 0: behind the station
    EXPECT_NEAR(x, 2.0f - 0.9f, 1e-5f);
    EXPECT_NEAR(y, 3.0f, 1e-5f);
    station.SetPosition(5.0f, 0.0f, 3.0f);
    EXPECT_NEAR(station.GetWorldPositionX(), 5.0f, 1e-5f);
    EXPECT_NEAR(station.GetWorldPositionY(), 3.0f, 1e-5f);
}

// The pack station's property pages have no speed, barcode, third colour or form; its size and
// its two colours stay.
TEST(SorterPackStation, PropertyPagesShowNoSpeedBarCodeThirdColourOrForm)
{
    CGLQUVPackStation station;
    CPropertyList list;
    station.GetStandardProperties(list);
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p->GetName());
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    for (const char* psz : {"Dimention", "Color1", "Color2", "Power"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 1) << psz;
}

TEST(SorterTerminal, PropertyPagesGroupThePlateFrameStopperAndFourthColour)
{
    CGLQUVTerminal terminal;
    CPropertyList list;
    terminal.GetStandardProperties(list);
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p->GetName());
    const auto at = [&names](const char* psz)
    { return std::find(names.begin(), names.end(), psz) - names.begin(); };
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Dimention");
    for (const char* psz : {"Speed", "BarCode", "Child", "Gap"})
        EXPECT_EQ(at(psz), static_cast<long>(names.size())) << psz;
    EXPECT_EQ(at("Color4"), at("Color3") + 1);
    EXPECT_LT(at("Dimention-Frame"), at("Dimention-Stopper"));
    EXPECT_LT(at("Dimention-Stopper"), at("AutoDrop"));
    EXPECT_EQ(at("StopperUp"), static_cast<long>(names.size()) - 1);
    struct
    {
        const char* pszGroup;
        std::vector<std::string> children;
    } const aGroups[] = {
        {"Dimention", {"Length", "Height", "Width"}},
        {"Dimention-Frame", {"Length", "Height", "Width", "Thickness"}},
        {"Dimention-Stopper", {"Height", "Thickness"}},
        {"Color4", {"R", "G", "B"}},
    };
    for (const auto& g : aGroups)
    {
        SCOPED_TRACE(g.pszGroup);
        auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(
            list.GetAt(static_cast<int>(at(g.pszGroup))));
        ASSERT_NE(pGroup, nullptr);
        std::vector<std::string> children;
        for (const auto& p : pGroup->GetChildren())
            children.push_back(p->GetName());
        EXPECT_EQ(children, g.children);
    }
}

// The ends of the plate, not of the narrower frame standing on it.
TEST(SorterTerminal, AttachPointsAreTheEndsOfItsTop)
{
    CGLQUVTerminal terminal;
    terminal.SetPlateLength(1.6f);
    terminal.SetFrameLength(1.2f);
    terminal.SetHeight(0.7f);
    // The turn values: rotation order, tilt, heading, elevation.
    float x = 0.0f, z = 0.0f, y = 1.0f, afTurn[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_EQ(terminal.GetInletGeometry(&x, &z, &y, afTurn), 1);
    EXPECT_FLOAT_EQ(x, -0.8f);
    EXPECT_FLOAT_EQ(z, 0.7f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(afTurn[0], 0.0f);
    EXPECT_FLOAT_EQ(afTurn[2], 180.0f);
    ASSERT_EQ(terminal.GetOutletGeometry(&x, &z, &y, afTurn), 1);
    EXPECT_FLOAT_EQ(x, 0.8f);
    EXPECT_FLOAT_EQ(afTurn[2], 0.0f);
    // The main ends answer as kind 0; there is no branch outlet or side inlet.
    ASSERT_EQ(terminal.GetInletGeometryOfKind(0, &x, &z, &y, afTurn), 1);
    EXPECT_FLOAT_EQ(x, -0.8f);
    for (int nKind : {1, 2})
    {
        EXPECT_EQ(terminal.GetInletGeometryOfKind(nKind, &x, &z, &y, afTurn), 0) << nKind;
        EXPECT_EQ(terminal.GetOutletGeometryOfKind(nKind, &x, &z, &y, afTurn), 0) << nKind;
    }
}

// Type defaults: the terminal writes its section's 24 keys in order (colours as 0-255, the form
// 1-based, the flags as TRUE/FALSE) and a new terminal reads them back; the pack station writes
// its nine.
TEST(SorterStations, TypeDefaultsWriteTheirKeysInOrderAndReadThemBack)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLQUVTerminal terminal;
        terminal.SetPlateLength(0.7f);
        terminal.SetColor4R(0.2f);
        terminal.SetForm(2);
        terminal.SetAutoDrop(1);
        terminal.SetStopperUp(0);
        terminal.ExchangeProfileDefaults(1);
        CGLQUVPackStation station;
        station.SetLength(1.5f);
        station.ExchangeProfileDefaults(1);
    }
    // The keys of a section in file order, and the value of each.
    auto section = [&strProfile](const std::string& strName)
    {
        std::ifstream file(strProfile);
        std::vector<std::string> keys;
        std::map<std::string, std::string> values;
        bool bIn = false;
        for (std::string strLine; std::getline(file, strLine);)
        {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            if (!strLine.empty() && strLine.front() == '[')
                bIn = strLine == "[" + strName + "]";
            else if (const std::size_t at = strLine.find('='); bIn && at != std::string::npos)
            {
                keys.push_back(strLine.substr(0, at));
                values[keys.back()] = strLine.substr(at + 1);
            }
        }
        return std::pair{keys, values};
    };
    const auto [terminalKeys, terminalValues] = section("Sorter Terminal");
    EXPECT_EQ(
        terminalKeys,
        (std::vector<std::string>{
            "Length",        "Height",         "Width",         "FrameLength",      "FrameHeight",
            "FrameWidth",    "FrameThickness", "StopperHeight", "StopperThickness", "Color_1_Red",
            "Color_1_Green", "Color_1_Blue",   "Color_2_Red",   "Color_2_Green",    "Color_2_Blue",
            "Color_3_Red",   "Color_3_Green",  "Color_3_Blue",  "Color_4_Red",      "Color_4_Green",
            "Color_4_Blue",  "Form_1",         "AutoDrop",      "StopperUp"}));
    const std::pair<const char*, const char*> written[] = {{"Length", "0.700000"},
                                                           {"Color_4_Red", "51"},
                                                           {"Form_1", "3"},
                                                           {"AutoDrop", "TRUE"},
                                                           {"StopperUp", "FALSE"}};
    for (const auto& [pszKey, pszValue] : written)
        EXPECT_EQ(terminalValues.at(pszKey), pszValue) << pszKey;
    const auto [stationKeys, stationValues] = section("Sorter PackStation");
    EXPECT_EQ(stationKeys, (std::vector<std::string>{"Length", "Height", "Width", "Color_1_Red",
                                                     "Color_1_Green", "Color_1_Blue", "Color_2_Red",
                                                     "Color_2_Green", "Color_2_Blue"}));
    EXPECT_EQ(stationValues.at("Length"), "1.500000");
    {
        CGLQUVTerminal terminal;
        EXPECT_FLOAT_EQ(terminal.GetPlateLength(), 0.7f);
        EXPECT_FLOAT_EQ(terminal.GetColor4R(), 0.2f);
        EXPECT_EQ(terminal.GetForm(), 2);
        EXPECT_EQ(terminal.GetAutoDrop(), 1);
        CGLQUVPackStation station;
        EXPECT_FLOAT_EQ(station.GetLength(), 1.5f);
    }
    SetProfileFileName("");
}

// A profile that has no section for the class yet: a new pack station or terminal keeps its own
// size and colours, and its section is started with them (not with a plain station's), so the
// next one made gets them too (colours as whole 0-255 parts).
TEST(SorterStations, ANewStationStartsItsProfileSectionWithItsOwnDefaults)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Other]\nKey=1\n"));
    {
        CGLQUVPackStation station;
        EXPECT_FLOAT_EQ(station.GetLength(), 1.2f);
        EXPECT_FLOAT_EQ(station.GetWidth(), 1.2f);
        EXPECT_FLOAT_EQ(station.GetHeight(), 0.1f);
        EXPECT_NEAR(station.GetColor1B(), 0.9f, 1.0f / 255.0f);
        EXPECT_NEAR(station.GetColor2R(), 0.2f, 1.0f / 255.0f);
        CGLQUVPackStation second;
        EXPECT_FLOAT_EQ(second.GetLength(), 1.2f);
        EXPECT_FLOAT_EQ(second.GetHeight(), 0.1f);
        for (int i = 0; i < 2; ++i)
        {
            CGLQUVTerminal terminal;
            EXPECT_FLOAT_EQ(terminal.GetLength(), 0.8f) << i;
            EXPECT_FLOAT_EQ(terminal.GetWidth(), 0.8f) << i;
            EXPECT_FLOAT_EQ(terminal.GetHeight(), 0.1f) << i;
            EXPECT_NEAR(terminal.GetColor1R(), 0.9f, 1.0f / 255.0f) << i;
            EXPECT_NEAR(terminal.GetColor2G(), 0.7f, 1.0f / 255.0f) << i;
        }
    }
    SetProfileFileName("");
}

// Placed by its creation command with no profile, a terminal has the sizes and colours of a new
// one: a 1.0 x 1.0 plate 0.1 thick, a 0.8 x 0.8 frame with 0.2 m walls, a 0.5 m stopper, both
// 0.01 thick, the stopper down, never full and dropping nothing by itself.
TEST(SorterTerminal, APlacedTerminalStartsWithItsOwnSizesAndColours)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33281));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLQUVTerminal*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("QUV_TERMINAL_", 0), 0u) << p->GetName();
    const std::pair<const char*, float> sizes[] = {{"plate length", p->GetPlateLength()},
                                                   {"plate width", p->GetPlateWidth()},
                                                   {"height", p->GetHeight()},
                                                   {"frame length", p->GetFrameLength()},
                                                   {"frame width", p->GetFrameWidth()},
                                                   {"frame height", p->GetFrameHeight()},
                                                   {"frame thickness", p->GetFrameThickness()},
                                                   {"stopper height", p->GetStopperHeight()},
                                                   {"stopper thickness", p->GetStopperThickness()}};
    const float expected[] = {1.0f, 1.0f, 0.1f, 0.8f, 0.8f, 0.2f, 0.01f, 0.5f, 0.01f};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_FLOAT_EQ(sizes[i].second, expected[i]) << sizes[i].first;
    EXPECT_FLOAT_EQ(p->GetFreeRoomThrough(nullptr, nullptr), 0.8f);
    const std::vector<float> colours = {p->GetColor1R(), p->GetColor1G(), p->GetColor1B(),
                                        p->GetColor2R(), p->GetColor2G(), p->GetColor2B(),
                                        p->GetColor3R(), p->GetColor3G(), p->GetColor3B(),
                                        p->GetColor4R(), p->GetColor4G(), p->GetColor4B()};
    EXPECT_EQ(colours, (std::vector<float>{0.9f, 0.6f, 0.5f, 0.0f, 0.7f, 0.1f, 0.5f, 0.6f, 0.6f,
                                           0.8f, 0.0f, 0.0f}));
    EXPECT_EQ(p->GetStopperUp(), 0);
    EXPECT_EQ(p->GetAutoDrop(), 0);
    EXPECT_EQ(p->GetShootNo(), "");
    EXPECT_EQ(p->IsFull(), 0);
    EXPECT_EQ(p->GetFreeRoom(nullptr, nullptr), 10.0f);
}

// A terminal's type defaults are those of its own section: the plain station's section does not
// reach its station part (load size, gaps, limit), while its own section does.
TEST(SorterTerminal, ANewTerminalTakesOnlyItsOwnProfileSection)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Karioki]\nLimit=TRUE\nChildLength=0.700000\n"
                                                  "XGap=0.250000\n[Sorter Terminal]\n"
                                                  "FrameLength=1.500000\n"));
    CGLQUVTerminal terminal;
    EXPECT_EQ(terminal.GetLimit(), 0);
    EXPECT_FLOAT_EQ(terminal.GetChildLength(), 0.4f);
    EXPECT_FLOAT_EQ(terminal.GetXGap(), 0.02f);
    EXPECT_FLOAT_EQ(terminal.GetFrameLength(), 1.5f);
    SetProfileFileName("");
}

// A new pack station holds one container: a second is refused. Its third colour is (0.5, 0.6,
// 0.6) and a load passed through it finds 1.2 m of room. Asked to have the container taken away
// with no job manager linked, it counts as asked; its own part of the record, last, is the
// version 2 and that flag.
TEST(SorterPackStation, ANewStationHoldsOneContainerAndWritesVersionTwoAndItsFlag)
{
    CTestDocServices doc;
    CGLQUVPackStation station(2.0f, 0.0f, 0.0f, "PACK", 12, &doc);
    EXPECT_EQ(station.GetMaxCountValue(), 1);
    EXPECT_FLOAT_EQ(station.GetColor3R(), 0.5f);
    EXPECT_FLOAT_EQ(station.GetColor3G(), 0.6f);
    EXPECT_FLOAT_EQ(station.GetColor3B(), 0.6f);
    EXPECT_FLOAT_EQ(station.GetFreeRoomThrough(nullptr, nullptr), 1.2f);
    std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0)), pSecond(NewContainer("", 0));
    ASSERT_EQ(station.AddBox(pFirst.get()), 1);
    EXPECT_EQ(station.AddBox(pSecond.get()), 0);
    EXPECT_EQ(station.GetContainer(), pFirst.get());
    EXPECT_EQ(station.RequestJob(), 0);
    EXPECT_EQ(station.IsClosed(), 1);
    CArchive out;
    station.Serialize(out);
    const std::vector<std::uint8_t>& bytes = out.GetBuffer();
    ASSERT_GE(bytes.size(), 8u);
    const std::vector<std::uint8_t> tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}));
    station.m_WorkList.clear();
    pFirst->SetParentLink(nullptr);
}

// The place reserved for a container is the one the container will take: the station's origin.
TEST(SorterPackStation, AReservedPlaceStandsWhereItsContainerWill)
{
    SChute ch;
    ASSERT_EQ(ch.station.ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
    ASSERT_EQ(ch.station.m_WorkList.size(), 1u);
    CGLElement* pHolder = ch.station.m_WorkList[0];
    ASSERT_TRUE(pHolder->IsDummy());
    EXPECT_EQ(pHolder->GetPositionX(), 0.0f);
    EXPECT_EQ(pHolder->GetPositionZ(), 0.0f);
    EXPECT_EQ(pHolder->GetPositionY(), 0.0f);
    std::unique_ptr<CGLOricon> pContainer(NewContainer("", 0));
    pContainer->SetLength(0.4f);
    pContainer->SetWidth(0.4f);
    pContainer->SetHeight(0.2f);
    ASSERT_EQ(ch.station.AddBox(pContainer.get()), 1);
    EXPECT_EQ(ch.station.GetContainer(), pContainer.get());
    EXPECT_EQ(ch.station.HasPendingWork(), 0);
    EXPECT_EQ(pContainer->GetPositionX(), 0.0f);
    EXPECT_EQ(pContainer->GetPositionY(), 0.0f);
}

// However the container leaves, the request to take it away ends with it: the next container
// brought to the station is open for the terminal's drops.
TEST(SorterPackStation, TheNextContainerIsOpenHoweverTheLastOneLeft)
{
    enum EWay
    {
        TAKE_NEXT,
        BY_BARCODE,
        RUN_RESET
    };
    for (EWay way : {TAKE_NEXT, BY_BARCODE, RUN_RESET})
    {
        SChute ch;
        std::unique_ptr<CGLOricon> pFirst(NewContainer("", 0)), pSecond(NewContainer("", 0));
        pFirst->SetBarCode("C1");
        ASSERT_EQ(ch.station.AddBox(pFirst.get()), 1);
        ch.station.RequestJob();
        ASSERT_EQ(ch.station.IsClosed(), 1) << way;
        CGLElement* pTaken = nullptr;
        if (way == TAKE_NEXT)
            EXPECT_EQ(ch.station.TakeNextLoad(&pTaken), 1);
        else if (way == BY_BARCODE)
            EXPECT_EQ(ch.station.FindWorkByBarCode(&pTaken, "C1"), 1);
        else
            ch.station.ResetForRun();
        EXPECT_EQ(ch.station.GetContainer(), nullptr) << way;
        pFirst->SetParentLink(nullptr);
        ASSERT_EQ(ch.station.AddBox(pSecond.get()), 1) << way;
        EXPECT_EQ(ch.station.GetContainer(), pSecond.get()) << way;
        EXPECT_EQ(ch.station.IsClosed(), 0) << way;
        ch.packJobs.m_Jobs.clear();
    }
}
