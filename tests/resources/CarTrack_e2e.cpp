// The car track model run headless for twenty simulated minutes: the dispatcher sends its
// nearest car to the input section, the car takes each box there, turns at the decision point
// into the way of the box's output section and unloads it there; every box reaches the sink of
// its destination and no two cars on one track ever overlap.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/PartSink.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SCarTrackRun
{
    int nSunk = 0;
    int nMade = 0;
    int nOverlaps = 0;
    std::vector<std::string> trace;
};

SCarTrackRun RunCarTrackModel(CQoremuDoc& doc, int nSeconds)
{
    SCarTrackRun run;
    std::vector<CGLPartSink*> sinks;
    std::vector<CGLCarTrackBase*> tracks;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            sinks.push_back(pFound);
        else if (auto* pTrack = AsCarTrack(p))
            tracks.push_back(pTrack);
    EXPECT_EQ(sinks.size(), 2u);
    EXPECT_EQ(tracks.size(), 8u);
    if (sinks.size() != 2)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        for (CGLCarTrackBase* pTrack : tracks)
        {
            const CElementList& cars = pTrack->GetWorkList();
            for (std::size_t k = 1; k < cars.size(); ++k)
                run.nOverlaps += cars[k - 1]->GetLocalX() - cars[k - 1]->m_fLength / 2.0f <
                                         cars[k]->GetLocalX() + cars[k]->m_fLength / 2.0f
                                     ? 1
                                     : 0;
        }
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    for (CGLPartSink* pSink : sinks)
    {
        // Each way gets every other box: a box every 50 s for each.
        EXPECT_GE(pSink->GetAcceptedCount(), nSeconds / 50 - 2);
        run.nSunk += pSink->GetAcceptedCount();
    }
    return run;
}
// Run on side by side for 300 s, the model and its reopened copy sink more loads, and as many.
void ExpectTheReopenedModelSinksAlike(CQoremuDoc& doc, CQoremuDoc& copy)
{
    auto sunk = [](CQoremuDoc& d)
    {
        int n = 0;
        for (CGLElement* p : d.GetElements())
            if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
                n += pSink->GetAcceptedCount();
        return n;
    };
    const int nBefore = sunk(doc);
    for (int i = 1; i <= 3000; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    EXPECT_GT(sunk(doc), nBefore);
    EXPECT_EQ(sunk(copy), sunk(doc));
}
// Runs the model in steps of 0.1 s until a car holds a load (at most 3000 steps): that load,
// or null.
const CGLElement* RunUntilACarHoldsALoad(CQoremuDoc& doc)
{
    StartFixedStepRun(doc, 0.1, 0.1);
    const CGLElement* pTaken = nullptr;
    for (int i = 0; i < 3000 && pTaken == nullptr; ++i)
    {
        doc.SimulationStep();
        for (CGLElement* p : doc.GetElements())
            if (auto* pCar = dynamic_cast<CGLCar*>(p); pCar && pCar->m_pHeldObject1)
                pTaken = pCar->m_pHeldObject1;
    }
    return pTaken;
}
} // namespace

TEST(CarTrackModel, CarsCarryEveryBoxFromTheInputToTheOutputSection)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCarTrackModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes); // reads back byte-identical
    const SCarTrackRun run = RunCarTrackModel(first, 1200);
    // A box every 25 s, bound for the two ways in turn: all but the last three are through.
    EXPECT_GE(run.nSunk, 1200 / 25 - 3);
    EXPECT_EQ(run.nOverlaps, 0);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunCarTrackModel(second, 1200).trace, run.trace); // a reloaded copy runs alike
}

// A box bound for an unloading platform (made on a car track with the track's command) gets a
// car as one bound for an output section does: the dispatcher sends its nearest car, which
// takes the box at the input section and sets it down on the platform's deck.
TEST(CarTrackModel, TheDispatcherSendsACarForABoxBoundForAnUnloadingPlatform)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 14.0);
    const SCarIntake intake = AddCarTrackIntake(b);
    const SCarLoop& loop = intake.loop;
    CGLElement* pFeed = intake.pFeed;
    CGLAGVcontroller* pDispatcher = intake.pDispatcher;
    doc.ClearSelection();
    doc.SelectElement(loop.pMain);
    ASSERT_TRUE(doc.OnCreationCommand(33894));
    auto* pPlatform = dynamic_cast<CGLDePalletizingStation2*>(loop.pMain->GetOutStation());
    ASSERT_NE(pPlatform, nullptr);
    // Its creation is one step, taken turned across the track: undone and redone it is so again.
    ASSERT_NE(doc.Undo(), 0);
    EXPECT_FALSE(doc.IsInElementList(pPlatform));
    ASSERT_NE(doc.Redo(), 0);
    ASSERT_TRUE(doc.IsInElementList(pPlatform));
    EXPECT_FLOAT_EQ(pPlatform->GetRotationZ(), -90.0f);
    ASSERT_EQ(loop.pMain->GetOutStation(), pPlatform);
    pPlatform->SetLocalX(3.0f);
    b.ConnectNamed(ControlConnectName(2), pDispatcher, pPlatform);
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", -1.0f, -9.0f);
    b.Set(pSource, "Interval", 20.0);
    LimitGeneration(b, pSource, 1);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    b.Set(pSource, "Height", 0.25);
    b.Set(pSource, "Destination", pPlatform->GetName());
    b.Connect(pSource, pFeed);
    AddCarOnTrack(b, loop.pMain, 1.0f, pDispatcher);
    b.FinishModel();

    StartFixedStepRun(doc, 0.1, 0.1);
    bool bSent = false;
    for (int i = 0; i < 3000 && pPlatform->m_WorkList.empty(); ++i)
    {
        doc.SimulationStep();
        bSent = bSent || !pDispatcher->GetAssignedJobs().empty();
    }
    EXPECT_TRUE(bSent) << "a car was sent; jobs still new: " << pDispatcher->GetNewJobs().size();
    ASSERT_EQ(pPlatform->m_WorkList.size(), 1u) << "the box reached the platform";
    EXPECT_EQ(pPlatform->m_WorkList.front()->GetParentDevice(), pPlatform);
    EXPECT_TRUE(pDispatcher->GetNewJobs().empty());
}

// A parked car that makes way for an approaching car, saved while it evades and reopened,
// stops at its evasion point and parks there, as the running one does.
TEST(CarTrackModel, AnEvadingCarSavedAndReopenedStopsAtItsEvasionPoint)
{
    RegisterAllClasses();
    CQoremuDoc built;
    {
        CModelBuilder b(built, 20.0, 14.0);
        CGLCarTrackBase* pTrack = AddCarTrack(b, 0.0f, 0.0f, 12.0f, 0.0f);
        auto* pDispatcher =
            b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_", -6.0f, 2.0f);
        AddCarOnTrack(b, pTrack, 3.0f, pDispatcher);
        AddCarOnTrack(b, pTrack, 0.6f, pDispatcher);
        b.FinishModel();
    }
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    std::vector<CGLCar*> cars;
    for (CGLElement* p : doc.GetElements())
        if (auto* pCar = dynamic_cast<CGLCar*>(p))
            cars.push_back(pCar);
    ASSERT_EQ(cars.size(), 2u);
    if (cars[0]->GetLocalX() < cars[1]->GetLocalX())
        std::swap(cars[0], cars[1]);
    CGLCar* pParked = cars[0];
    pParked->SetFlags(CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_PARK |
                      CGLCar::CAR_RETURNING_AVAILABLE | CGLCar::CAR_EVADE);
    doc.OnSimulationReset();
    StartFixedStepRun(doc, 0.1, 0.1);
    ASSERT_EQ(pParked->GetJobState(), CGLCar::JOB_PARKED);
    for (int i = 0; i < 40 && pParked->GetJobState() != CGLCar::JOB_EVADING; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pParked->GetJobState(), CGLCar::JOB_EVADING);
    const double dEvadeX = pParked->GetEvadeX();
    EXPECT_NEAR(dEvadeX, 3.0 + 2.0, 1e-4);
    cars[1]->SetPower(0); // no longer coming

    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    StartFixedStepRun(copy, 0.1, 0.1);
    CGLCar* pReopened = nullptr;
    for (CGLElement* p : copy.GetElements())
        if (p->GetName() == pParked->GetName())
            pReopened = dynamic_cast<CGLCar*>(p);
    ASSERT_NE(pReopened, nullptr);
    ASSERT_EQ(pReopened->GetJobState(), CGLCar::JOB_EVADING);
    for (int i = 0; i < 60; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    for (CGLCar* pCar : {pParked, pReopened})
    {
        SCOPED_TRACE(pCar == pParked ? "running" : "reopened");
        EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_PARKED);
        EXPECT_NEAR(pCar->GetLocalX(), dEvadeX - 0.001, 1e-4);
    }
}

// A model saved while a car carries a box to its output section, reopened, runs on as the
// running one: the car keeps its job and delivers the box.
TEST(CarTrackModel, AModelSavedWhileACarDeliversRunsOnAsTheRunningOne)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCarTrackModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    StartFixedStepRun(doc, 0.1, 0.1);
    auto delivering = [](CQoremuDoc& d)
    {
        std::vector<std::string> names;
        for (CGLElement* p : d.GetElements())
            if (auto* pCar = dynamic_cast<CGLCar*>(p))
                if (pCar->GetJobState() == CGLCar::JOB_TO_DELIVERY)
                    names.push_back(pCar->GetName() + " to " + pCar->GetDestination());
        return names;
    };
    for (int i = 0; i < 3000 && delivering(doc).empty(); ++i)
        doc.SimulationStep();
    ASSERT_FALSE(delivering(doc).empty());
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep(); // well under way
    ASSERT_FALSE(delivering(doc).empty());

    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    StartFixedStepRun(copy, 0.1, 0.1);
    EXPECT_EQ(delivering(copy), delivering(doc));
    ExpectTheReopenedModelSinksAlike(doc, copy);
    EXPECT_EQ(delivering(copy), delivering(doc));
}

// A car that may drive forward only and returns home after a delivery finds no route to its
// home on the track behind: the run stops to say so. Run on, the car drives to the end of the
// line, turns there and, back on its home track, stops at its home and is free again.
TEST(CarTrackModel, ACarWithoutARouteHomeStopsAtHomeWhenItComesByThere)
{
    RegisterAllClasses();
    CQoremuDoc built;
    {
        CModelBuilder b(built, 30.0, 14.0);
        CGLCarTrackBase* pHome = AddCarTrack(b, 0.0f, 0.0f, 6.0f, 0.0f);
        CGLCarTrackBase* pWork = AddCarTrack(b, 6.0f, 0.0f, 10.0f, 0.0f);
        b.Connect(pHome, pWork);
        CGLElement* pInput = AddTrackStation(b, "CGLInputSection", "INPUT_SECTION_", pWork, 3.0f);
        CGLElement* pFeed = AddStraightConveyor(b, 9.0f, -6.5f, 5.0, 90.0);
        b.Connect(pFeed, pInput);
        CGLElement* pOutput =
            AddTrackStation(b, "CGLOutputSection", "OUTPUT_SECTION_", pWork, 7.0f);
        CGLElement* pAway = AddStraightConveyor(b, 13.0f, -4.5f, 2.0, 90.0);
        b.Connect(pOutput, pAway);
        b.Connect(pAway, b.Create("CGLPartSink", "PART_SINK_", 13.0f, -6.0f));
        auto* pDispatcher =
            b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_", -6.0f, 2.0f);
        pDispatcher->SetAssignMode(1);
        b.ConnectNamed(ControlConnectName(1), pDispatcher, pInput);
        b.ConnectNamed(ControlConnectName(2), pDispatcher, pOutput);
        CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 9.0f, -9.0f);
        b.Set(pSource, "Interval", 20.0);
        LimitGeneration(b, pSource, 1);
        b.Set(pSource, "Length", 0.4);
        b.Set(pSource, "Width", 0.3);
        b.Set(pSource, "Height", 0.25);
        b.Set(pSource, "Destination", pOutput->GetName());
        b.Connect(pSource, pFeed);
        AddCarOnTrack(b, pHome, 2.0f, pDispatcher);
        for (CGLElement* p : built.GetElements())
            if (auto* pCar = dynamic_cast<CGLCar*>(p))
                pCar->SetFlags(CGLCar::CAR_FORWARD_ROUTES | CGLCar::CAR_RETURN_HOME |
                               CGLCar::CAR_RETURNING_AVAILABLE);
        b.FinishModel();
    }
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    CGLCar* pCar = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pFound = dynamic_cast<CGLCar*>(p))
            pCar = pFound;
        if (auto* pFound = dynamic_cast<CGLPartSink*>(p))
            pSink = pFound;
    }
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(pSink, nullptr);
    const std::string strHome = pCar->GetHomeTrack();
    StartFixedStepRun(doc, 0.1, 0.1);
    bool bReturned = false;
    for (int i = 0; i < 3000 && !bReturned; ++i)
    {
        doc.SimulationStep();
        bReturned = pCar->GetJobState() == CGLCar::JOB_RETURNING;
    }
    ASSERT_TRUE(bReturned) << "the car delivered the box and set off for home";
    EXPECT_NE(pCar->GetTrack()->GetName(), strHome);
    // Each time the car finds no way home the run stops to say so; the user goes on with it.
    int nStops = 0;
    bool bHome = false;
    for (int i = 0; i < 600 && !bHome; ++i)
    {
        if (!doc.IsRunning())
        {
            ++nStops;
            doc.StartSimulation();
        }
        doc.SimulationStep();
        bHome = pCar->GetJobState() != CGLCar::JOB_RETURNING;
    }
    EXPECT_GE(nStops, 1);
    EXPECT_TRUE(bHome) << "the car still drives about at " << pCar->GetLocalX();
    EXPECT_EQ(pCar->GetJobState(), CGLCar::JOB_IDLE);
    EXPECT_EQ(pCar->GetTrack()->GetName(), strHome);
    EXPECT_NEAR(pCar->GetLocalX(), 2.0 + 0.001, 1e-4);
    EXPECT_EQ(pSink->GetAcceptedCount(), 1);
}

// Deleting a car track deletes its stations and its car with it; undoing the delete brings the
// track back with its stations attached at their places and its car on it.
TEST(CarTrackModel, ADeletedTrackTakesItsStationsAndCarAlongAndUndoBringsThemBack)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 14.0);
    CGLCarTrackBase* pTrack = AddCarTrack(b, 0.0f, 0.0f, 10.0f, 0.0f);
    CGLElement* pInput = AddTrackStation(b, "CGLInputSection", "INPUT_SECTION_", pTrack, 3.0f);
    CGLElement* pOutput = AddTrackStation(b, "CGLOutputSection", "OUTPUT_SECTION_", pTrack, 7.0f);
    auto* pDispatcher =
        b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_", -6.0f, 2.0f);
    AddCarOnTrack(b, pTrack, 1.0f, pDispatcher);
    b.FinishModel();
    CGLElement* pCar = pTrack->GetWorkList().front();
    const std::string strTrack = pTrack->GetName();
    const std::string strInput = pInput->GetName();
    const std::string strOutput = pOutput->GetName();
    const std::string strCar = pCar->GetName();

    doc.ClearSelection();
    doc.SelectElement(pTrack);
    doc.OnDelete();
    for (const std::string& str : {strTrack, strInput, strOutput, strCar})
        EXPECT_EQ(doc.FindElement(str), nullptr) << str;

    ASSERT_TRUE(doc.Undo());
    auto* pBack = dynamic_cast<CGLCarTrackBase*>(doc.FindElement(strTrack));
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->GetInStation(), nullptr);
    ASSERT_NE(pBack->GetOutStation(), nullptr);
    EXPECT_EQ(pBack->GetInStation()->GetName(), strInput);
    EXPECT_EQ(pBack->GetOutStation()->GetName(), strOutput);
    EXPECT_EQ(doc.FindElement(strInput), pBack->GetInStation());
    EXPECT_EQ(doc.FindElement(strOutput), pBack->GetOutStation());
    ASSERT_EQ(pBack->GetWorkCount(), 1);
    EXPECT_EQ(pBack->GetWorkList().front()->GetName(), strCar);
    EXPECT_EQ(pBack->GetOccupancyState(), CGLCarTrackBase::OCC_ONE_FORWARD);
}

// A model saved while a car waits at the input section for its box, reopened, runs on as the
// running one: the car takes the box there and delivers it.
TEST(CarTrackModel, AModelSavedWhileACarWaitsForItsBoxRunsOnAsTheRunningOne)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCarTrackModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    StartFixedStepRun(doc, 0.1, 0.1);
    auto waiting = [](CQoremuDoc& d)
    {
        std::vector<std::string> names;
        for (CGLElement* p : d.GetElements())
            if (auto* pCar = dynamic_cast<CGLCar*>(p))
                if (pCar->GetJobState() == CGLCar::JOB_AT_PICKUP &&
                    pCar->GetHeldObject1() == nullptr)
                    names.push_back(pCar->GetName() + " at " + pCar->GetDestination());
        return names;
    };
    for (int i = 0; i < 3000 && waiting(doc).empty(); ++i)
        doc.SimulationStep();
    ASSERT_FALSE(waiting(doc).empty());

    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    StartFixedStepRun(copy, 0.1, 0.1);
    EXPECT_EQ(waiting(copy), waiting(doc));
    ExpectTheReopenedModelSinksAlike(doc, copy);
}

// An input section whose hand-over time is 0 offers its box in the sub-step the car stops there,
// before the car is ready to take it; the car takes it in the next one. The box is turned by the
// car's heading once, as with the usual hand-over time, not once more for the refused offer.
// The intake track is turned by 30 degrees so that a second turn would show.
TEST(CarTrackModel, ABoxOfferedBeforeTheCarIsReadyIsTurnedOnceWhenTaken)
{
    RegisterAllClasses();
    std::vector<float> turns;
    for (const char* pszHandOver : {"2", "0"})
    {
        SCOPED_TRACE(pszHandOver);
        CQoremuDoc doc;
        BuildCarTrackModel(doc);
        CGLInputSection* pInput = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pFound = dynamic_cast<CGLInputSection*>(p))
                pInput = pFound;
        ASSERT_NE(pInput, nullptr);
        CGLElementParamProperty* pTime = FindPropertyByName(pInput, "ProcessTimeLength");
        ASSERT_NE(pTime, nullptr);
        pTime->FromString(pInput, pszHandOver, "");
        pInput->GetParentDevice()->SetRotationZ(30.0f);
        const CGLElement* pTaken = RunUntilACarHoldsALoad(doc);
        ASSERT_NE(pTaken, nullptr) << "a car took the first box";
        turns.push_back(pTaken->m_fRotationZ);
    }
    EXPECT_FLOAT_EQ(turns[1], turns[0]);
}

// The same on a decision point: its input section, turned 30 degrees off the usual, offers the
// box before the car standing there can take it; the box reaches the car turned once.
TEST(CarTrackModel, ABoxOfferedOnADecisionPointBeforeTheCarIsReadyIsTurnedOnceWhenTaken)
{
    RegisterAllClasses();
    std::vector<float> turns;
    for (const char* pszHandOver : {"2", "0"})
    {
        SCOPED_TRACE(pszHandOver);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 14.0);
        const SCarLoop loop = AddCarLoop(b, 0.0f, 0.0f, false);
        CGLCarTrackBase* pFork = AsCarTrack(loop.pFirst->m_pNextDevice);
        ASSERT_NE(pFork, nullptr);
        CGLElement* pInput = AddTrackStation(b, "CGLInputSection", "INPUT_SECTION_", pFork, 0.4f);
        pInput->SetRotationZ(-60.0f);
        CGLElement* pFeed = AddStraightConveyor(b, 3.4f, -6.5f, 5.0, 90.0);
        b.Connect(pFeed, pInput);
        auto* pDispatcher =
            b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_", -6.0f, 2.0f);
        pDispatcher->SetAssignMode(1);
        b.ConnectNamed(ControlConnectName(1), pDispatcher, pInput);
        CGLElement* pOutput =
            AddTrackStation(b, "CGLOutputSection", "OUTPUT_SECTION_", loop.pMain, 3.0f);
        b.ConnectNamed(ControlConnectName(2), pDispatcher, pOutput);
        CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 3.4f, -9.0f);
        b.Set(pSource, "Interval", 20.0);
        LimitGeneration(b, pSource, 1);
        b.Set(pSource, "Length", 0.4);
        b.Set(pSource, "Width", 0.3);
        b.Set(pSource, "Height", 0.25);
        b.Set(pSource, "Destination", pOutput->GetName());
        b.Connect(pSource, pFeed);
        AddCarOnTrack(b, loop.pFirst, 1.0f, pDispatcher);
        b.FinishModel();
        CGLElementParamProperty* pTime = FindPropertyByName(pInput, "ProcessTimeLength");
        ASSERT_NE(pTime, nullptr);
        pTime->FromString(pInput, pszHandOver, "");

        const CGLElement* pTaken = RunUntilACarHoldsALoad(doc);
        ASSERT_NE(pTaken, nullptr) << "the car took the box on the decision point";
        EXPECT_EQ(pFork->GetWorkCount(), 1) << "taken there";
        turns.push_back(pTaken->m_fRotationZ);
    }
    EXPECT_FLOAT_EQ(turns[1], turns[0]);
}
