// The traverser and turntable lines run headless: every box the part source makes reaches the
// sink, the traverser carrying each from the input section to the output section its Destination
// names, the turntable turning each by a quarter and handing it to the conveyor at 90 degrees
// with the cycle's timing; a model read back from its bytes runs the same.
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTurnTable.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "kernel/MessageParam.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct STransferRun
{
    int nSunk = 0;
    std::vector<std::string> trace;
    std::vector<double> turnStarts; // seconds at which the table began a turn
    std::vector<double> backHome;   // seconds at which it was back at 0, empty
};

STransferRun RunTransferModel(CQoremuDoc& doc, int nSeconds)
{
    STransferRun run;
    auto* pSink = FirstElementOf<CGLPartSink>(doc);
    auto* pTable = FirstElementOf<CGLTurnTable>(doc);
    EXPECT_NE(pSink, nullptr);
    if (pSink == nullptr)
        return run;
    StartFixedStepRun(doc, 0.05, 0.05);
    int nPhase = 0;
    for (int i = 1; i <= nSeconds * 20; ++i)
    {
        doc.SimulationStep();
        if (pTable != nullptr)
        {
            if (pTable->GetTurnState() == CGLTurnTable::PHASE_TURN && nPhase != 2)
                run.turnStarts.push_back(i * 0.05);
            if (pTable->GetTurnState() == CGLTurnTable::PHASE_IDLE && nPhase == 5)
                run.backHome.push_back(i * 0.05);
            nPhase = pTable->GetTurnState();
        }
        if (i % 1200 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.nSunk = pSink->GetAcceptedCount();
    return run;
}

// The run's seconds, in hundredths, at which the model's part source offered a box in steps nFrom
// up to nTo of 0.05 s.
std::vector<long> SourceOfferTimes(CQoremuDoc& doc, int nFrom, int nTo)
{
    std::vector<long> times;
    auto* pSource = FirstElementOf<CGLPartSource>(doc);
    EXPECT_NE(pSource, nullptr);
    if (pSource == nullptr)
        return times;
    int nOffers = pSource->GetCurrentGenerationCount();
    for (int i = nFrom; i < nTo; ++i)
    {
        doc.SimulationStep();
        if (pSource->GetCurrentGenerationCount() == nOffers)
            continue;
        nOffers = pSource->GetCurrentGenerationCount();
        const double dDays = (doc.GetSimulationTime() - doc.GetStartDate()).GetTotalDays();
        times.push_back(std::lround(dDays * 86400.0 * 100.0));
    }
    return times;
}

CQoremuDoc* ReadBuilt(void (*build)(CQoremuDoc&), CQoremuDoc& into)
{
    CQoremuDoc built;
    build(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    EXPECT_TRUE(ReadModelBytes(into, bytes));
    EXPECT_EQ(WriteModelBytes(into), bytes); // reads back byte-identical
    return &into;
}
} // namespace

TEST(TransferCarModel, TheTraverserCarriesEveryBoxFromTheInputToTheOutputSection)
{
    RegisterAllClasses();
    CQoremuDoc first;
    ReadBuilt(BuildTraverserLineModel, first);
    auto* pCar = FirstElementOf<CGLTraverser>(first);
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->GetInputStations().size(), 1u);
    EXPECT_EQ(pCar->GetOutputStations().size(), 1u);
    const STransferRun run = RunTransferModel(first, 900);
    // A box every 30 s: all but the last two are through.
    EXPECT_GE(run.nSunk, 900 / 30 - 2);

    CQoremuDoc second;
    ReadBuilt(BuildTraverserLineModel, second);
    EXPECT_EQ(RunTransferModel(second, 900).trace, run.trace);
}

TEST(TransferCarModel, TheTurntableTurnsEveryBoxOntoTheConveyorAtNinetyDegrees)
{
    RegisterAllClasses();
    CQoremuDoc first;
    ReadBuilt(BuildTurnTableLineModel, first);
    const STransferRun run = RunTransferModel(first, 600);
    EXPECT_GE(run.nSunk, 600 / 15 - 2);
    // One turn per box, each a source interval after the last: the table is back in time.
    ASSERT_GE(run.turnStarts.size(), 10u);
    for (std::size_t k = 1; k < run.turnStarts.size(); ++k)
        EXPECT_NEAR(run.turnStarts[k] - run.turnStarts[k - 1], 15.0, 0.11) << k;
    // 4 s turning, 1 s waiting, 0.875 s out, the hand-over, 4 s back.
    ASSERT_GE(run.backHome.size(), run.turnStarts.size() - 1);
    for (std::size_t k = 0; k + 1 < run.turnStarts.size(); ++k)
        EXPECT_NEAR(run.backHome[k] - run.turnStarts[k], 9.875, 0.11) << k;
}

TEST(TransferCarModel, TheHoistCraneLiftsEveryBoxOverToTheConveyorItsDestinationNames)
{
    RegisterAllClasses();
    CQoremuDoc first;
    ReadBuilt(BuildHoistCraneLineModel, first);
    auto* pCrane = FirstElementOf<CGLHoistCrane>(first);
    ASSERT_NE(pCrane, nullptr);
    const STransferRun run = RunTransferModel(first, 1200);
    EXPECT_GE(run.nSunk, 1200 / 90 - 2);
    EXPECT_EQ(pCrane->GetHoistFlags() & 1u, pCrane->GetWorkCount() > 0 ? 1u : 0u);

    CQoremuDoc second;
    ReadBuilt(BuildHoistCraneLineModel, second);
    EXPECT_EQ(RunTransferModel(second, 1200).trace, run.trace);
}

// Saved at any point of its cycle (on the way down to a box, waiting over it, carrying it,
// waiting to release it, going home) and opened again, the crane goes on as the one that was
// never saved: it takes the box waited for, delivers the box it carries, and the link it made for
// a delivery goes with the release.
TEST(TransferCarModel, AHoistCraneSavedAtAnyPointOfItsCycleGoesOnAfterReopening)
{
    RegisterAllClasses();
    using H = CGLHoistCrane;
    for (const int nState : {H::STATE_LOWER_TO_JOB, H::STATE_WAIT_LOAD, H::STATE_LIFT,
                             H::STATE_TO_TARGET, H::STATE_LOWER_TO_TARGET, H::STATE_WAIT_RELEASE,
                             H::STATE_RAISE_EMPTY, H::STATE_RETURN_HOME})
    {
        CQoremuDoc doc;
        ReadBuilt(BuildHoistCraneLineModel, doc);
        auto* pCrane = FirstElementOf<CGLHoistCrane>(doc);
        ASSERT_NE(pCrane, nullptr);
        StartFixedStepRun(doc, 0.05, 0.05);
        int nSteps = 0;
        for (; nSteps < 6000 && pCrane->GetHoistState() != nState; ++nSteps)
            doc.SimulationStep();
        ASSERT_LT(nSteps, 6000) << "the crane never reached state " << nState;
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopied = FirstElementOf<CGLHoistCrane>(copy);
        ASSERT_NE(pCopied, nullptr);
        EXPECT_EQ(pCopied->GetHoistState(), nState);
        copy.SetEndTime(0);
        copy.SetFixedStepMode(true);
        copy.SetFixedStep(0.05);
        copy.SetMaxSubStep(0.05);
        copy.StartSimulation();
        bool bTaken = false;
        int nFirstApart = -1; // the first step at which the two cranes' states differ
        for (int i = 0; i < 20 * 300; ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            bTaken |= pCopied->GetHoistState() == CGLHoistCrane::STATE_LIFT;
            if (nFirstApart < 0 && pCopied->GetHoistState() != pCrane->GetHoistState())
                nFirstApart = i;
        }
        EXPECT_EQ(nFirstApart, -1) << "state " << nState << ": the cycles part";
        EXPECT_TRUE(bTaken) << "state " << nState << ": the box waited for is never taken";
        EXPECT_EQ(FirstElementOf<CGLPartSink>(copy)->GetAcceptedCount(),
                  FirstElementOf<CGLPartSink>(doc)->GetAcceptedCount())
            << nState;
        EXPECT_GE(FirstElementOf<CGLPartSink>(copy)->GetAcceptedCount(), 2) << nState;
        EXPECT_EQ(pCopied->GetHoistState(), pCrane->GetHoistState()) << nState;
        const auto nextName = [](CGLHoistCrane* p)
        { return p->GetNextDevice() != nullptr ? p->GetNextDevice()->GetName() : std::string(); };
        EXPECT_EQ(nextName(pCopied), nextName(pCrane)) << nState;
    }
}

// A run reset while the crane carries a box to the conveyor its Destination names: the link the
// crane made for that delivery goes with the reset, so the model saved afterwards holds only the
// links drawn in it, and the next run delivers every box as a fresh line does.
TEST(TransferCarModel, AHoistCraneResetDuringADeliveryLeavesOnlyTheDrawnLinks)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    ReadBuilt(BuildHoistCraneLineModel, doc);
    auto* pCrane = FirstElementOf<CGLHoistCrane>(doc);
    ASSERT_NE(pCrane, nullptr);
    ASSERT_EQ(pCrane->GetNextDevice(), nullptr) << "the model draws no link out of the crane";
    StartFixedStepRun(doc, 0.05, 0.05);
    int nSteps = 0;
    for (; nSteps < 6000 && pCrane->GetHoistState() != CGLHoistCrane::STATE_TO_TARGET; ++nSteps)
        doc.SimulationStep();
    ASSERT_LT(nSteps, 6000) << "the crane never carried a box";
    ASSERT_NE(pCrane->GetNextDevice(), nullptr) << "linked for the delivery";
    CGLElement* pAway = pCrane->GetNextDevice();

    doc.OnSimulationReset();
    EXPECT_EQ(pCrane->GetNextDevice(), nullptr);
    EXPECT_NE(pAway->GetPreviousDevice(), pCrane);
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    auto* pCopied = FirstElementOf<CGLHoistCrane>(copy);
    ASSERT_NE(pCopied, nullptr);
    EXPECT_EQ(pCopied->GetNextDevice(), nullptr) << "the saved model keeps no run's link";

    CQoremuDoc fresh;
    ReadBuilt(BuildHoistCraneLineModel, fresh);
    // The boxes are named on from the first run, so the runs compare by what arrived.
    const int nSunk = RunTransferModel(doc, 600).nSunk;
    EXPECT_GE(nSunk, 600 / 90 - 2);
    EXPECT_EQ(nSunk, RunTransferModel(fresh, 600).nSunk);
}

// The crane drawn with a link of its own to the sink still lifts each box over to the conveyor
// its Destination names: the line runs as the one without that link, and the drawn link stays.
TEST(TransferCarModel, AHoistCraneWithADrawnNextLinkDeliversEachBoxToTheConveyorItNames)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    ReadBuilt(BuildHoistCraneLineModel, doc);
    auto* pCrane = FirstElementOf<CGLHoistCrane>(doc);
    auto* pSink = FirstElementOf<CGLPartSink>(doc);
    ASSERT_NE(pCrane, nullptr);
    ASSERT_NE(pSink, nullptr);
    ASSERT_TRUE(ConnectElementsSimple(pCrane, pSink, 0, 0));
    const STransferRun run = RunTransferModel(doc, 1200);
    EXPECT_GE(run.nSunk, 1200 / 90 - 2);
    EXPECT_EQ(pCrane->GetNextDevice(), pSink) << "the drawn link stays";
    EXPECT_EQ(pCrane->GetHoistFlags() & 1u, 0u);

    CQoremuDoc fresh;
    ReadBuilt(BuildHoistCraneLineModel, fresh);
    EXPECT_EQ(RunTransferModel(fresh, 1200).trace, run.trace);
}

// Saved while the crane carries a box to the conveyor it linked itself to and opened again, the
// crane delivers that box, takes the link back as the line never saved does, and the two lines
// go on alike.
TEST(TransferCarModel, AHoistCraneSavedDuringADeliveryFinishesItAfterReopening)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    ReadBuilt(BuildHoistCraneLineModel, doc);
    auto* pCrane = FirstElementOf<CGLHoistCrane>(doc);
    ASSERT_NE(pCrane, nullptr);
    StartFixedStepRun(doc, 0.05, 0.05);
    int nSteps = 0;
    for (; nSteps < 6000 && pCrane->GetHoistState() != CGLHoistCrane::STATE_TO_TARGET; ++nSteps)
        doc.SimulationStep();
    ASSERT_LT(nSteps, 6000) << "the crane never carried a box";
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
    auto* pCopied = FirstElementOf<CGLHoistCrane>(copy);
    ASSERT_NE(pCopied, nullptr);
    ASSERT_NE(pCopied->GetNextDevice(), nullptr) << "the delivery's link is saved with it";
    EXPECT_EQ(pCopied->GetTempChildDevice(), pCopied->GetNextDevice());
    EXPECT_EQ(pCopied->GetHoistFlags() & 1u, 1u);
    copy.SetEndTime(0);
    copy.SetFixedStepMode(true);
    copy.SetFixedStep(0.05);
    copy.SetMaxSubStep(0.05);
    copy.StartSimulation();
    for (int i = 0; i < 20 * 60 && pCopied->GetHoistState() != CGLHoistCrane::STATE_RAISE_EMPTY;
         ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    ASSERT_EQ(pCopied->GetHoistState(), CGLHoistCrane::STATE_RAISE_EMPTY) << "never delivered";
    EXPECT_EQ(pCopied->GetNextDevice(), nullptr) << "the link goes with the delivery";
    EXPECT_EQ(pCopied->GetHoistFlags() & 1u, 0u);
    for (int i = 0; i < 20 * 600; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    EXPECT_EQ(FirstElementOf<CGLPartSink>(copy)->GetAcceptedCount(),
              FirstElementOf<CGLPartSink>(doc)->GetAcceptedCount());
    EXPECT_GE(FirstElementOf<CGLPartSink>(copy)->GetAcceptedCount(), 600 / 90 - 2);
}

// The traverser line saved while the car runs to a box, or while it carries one, runs on when
// opened again as the unsaved line does: the car stands where the running one stands at every
// step until it has handed that box to the output section.
TEST(TransferCarModel, ATraverserSavedOnItsWayRunsOnAsTheUnsavedOneDoes)
{
    RegisterAllClasses();
    for (const int nState : {CGLTraverser::STATE_FETCHING, CGLTraverser::STATE_CARRYING})
    {
        SCOPED_TRACE(nState);
        CQoremuDoc doc;
        ReadBuilt(BuildTraverserLineModel, doc);
        auto* pCar = FirstElementOf<CGLTraverser>(doc);
        ASSERT_NE(pCar, nullptr);
        StartFixedStepRun(doc, 0.05, 0.05);
        // Saved on the way: the car has left where it stood.
        int nSteps = 0;
        for (float fFrom = pCar->GetCarPosition();
             nSteps < 6000 && !(pCar->GetTraverserState() == nState && pCar->IsArrived() == 0 &&
                                std::fabs(pCar->GetCarPosition() - fFrom) > 0.2f);
             ++nSteps)
        {
            if (pCar->GetTraverserState() != nState)
                fFrom = pCar->GetCarPosition();
            doc.SimulationStep();
        }
        ASSERT_LT(nSteps, 6000) << "the car never ran in state " << nState;
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopied = FirstElementOf<CGLTraverser>(copy);
        ASSERT_NE(pCopied, nullptr);
        StartFixedStepRun(copy, 0.05, 0.05);
        // Compared until the box the car fetches or carries is handed over and the car is idle.
        bool bCarried = nState == CGLTraverser::STATE_CARRYING;
        const std::string strBox = bCarried ? pCar->m_pHeldObject2->GetName() : std::string();
        int i = 0;
        for (; i < 20 * 120 && !(bCarried && pCar->GetTraverserState() == 0); ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(pCopied->GetTraverserState(), pCar->GetTraverserState()) << i;
            ASSERT_NEAR(pCopied->GetCarPosition(), pCar->GetCarPosition(), 1e-4) << i;
            bCarried |= pCar->GetTraverserState() == CGLTraverser::STATE_CARRYING;
        }
        ASSERT_LT(i, 20 * 120) << "the car never finished its delivery";
        CGLElement* pOut = copy.FindElementByName("OUTPUT_SECTION_00003");
        ASSERT_NE(pOut, nullptr);
        ASSERT_NE(pOut->m_pHeldObject1, nullptr);
        if (!strBox.empty())
        {
            EXPECT_EQ(pOut->m_pHeldObject1->GetName(), strBox);
        }
        EXPECT_EQ(pOut->m_pHeldObject1->GetName(),
                  doc.FindElementByName("OUTPUT_SECTION_00003")->m_pHeldObject1->GetName());
    }
}

// The turntable line saved in the middle of the turn, the wait, the move off or the turn back,
// and opened again, turns and moves its box step for step as the unsaved line does until the
// table is back at its start.
TEST(TransferCarModel, ATurntableSavedInEachPhaseGoesOnAsTheUnsavedOne)
{
    RegisterAllClasses();
    for (const int nPhase : {CGLTurnTable::PHASE_TURN, CGLTurnTable::PHASE_WAIT,
                             CGLTurnTable::PHASE_LOAD_OUT, CGLTurnTable::PHASE_HAND_OVER})
    {
        SCOPED_TRACE(nPhase);
        CQoremuDoc doc;
        ReadBuilt(BuildTurnTableLineModel, doc);
        auto* pTable = FirstElementOf<CGLTurnTable>(doc);
        ASSERT_NE(pTable, nullptr);
        StartFixedStepRun(doc, 0.05, 0.05);
        // Three steps into the phase: its time and angle are under way when saved.
        int nSteps = 0, nInPhase = 0;
        for (; nSteps < 6000 && nInPhase < 3; ++nSteps)
        {
            doc.SimulationStep();
            nInPhase = pTable->GetTurnState() == nPhase ? nInPhase + 1 : 0;
        }
        ASSERT_EQ(nInPhase, 3) << "the table never stayed in the phase";
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopied = FirstElementOf<CGLTurnTable>(copy);
        ASSERT_NE(pCopied, nullptr);
        StartFixedStepRun(copy, 0.05, 0.05);
        int i = 0;
        for (; i < 20 * 20 && pTable->GetTurnState() != CGLTurnTable::PHASE_IDLE; ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(pCopied->GetTurnState(), pTable->GetTurnState()) << i;
            ASSERT_NEAR(pCopied->GetTableAngle(), pTable->GetTableAngle(), 1e-3) << i;
            ASSERT_EQ(pCopied->GetWorkCount(), pTable->GetWorkCount()) << i;
            if (pTable->m_pHeldObject1 != nullptr)
            {
                ASSERT_NEAR(pCopied->m_pHeldObject1->GetLocalX(),
                            pTable->m_pHeldObject1->GetLocalX(), 1e-4)
                    << i;
            }
        }
        EXPECT_LT(i, 20 * 20) << "the table never came back";
        EXPECT_EQ(pCopied->GetTurnState(), CGLTurnTable::PHASE_IDLE);
    }
}

// A reset while the table holds a box in its wait takes the box out of the model and brings the
// table back to its start: empty, at 0 degrees, ready for the next box, which it then takes
// through a whole cycle. ChildCount reads 1 from the step a box is taken until the conveyor
// after the table has it.
TEST(TransferCarModel, AResetDuringTheWaitTakesTheBoxAwayAndTheNextBoxGoesThroughAWholeCycle)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    ReadBuilt(BuildTurnTableLineModel, doc);
    auto* pTable = FirstElementOf<CGLTurnTable>(doc);
    ASSERT_NE(pTable, nullptr);
    auto childCount = [pTable]()
    {
        CMessageParam param;
        EXPECT_EQ(pTable->GetValue("ChildCount", param), 1);
        return param.GetInt();
    };
    StartFixedStepRun(doc, 0.05, 0.05);
    for (int i = 0; i < 20 * 60 && pTable->GetTurnState() != CGLTurnTable::PHASE_WAIT; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pTable->GetTurnState(), CGLTurnTable::PHASE_WAIT);
    ASSERT_NE(pTable->m_pHeldObject1, nullptr);
    const std::string strBox = pTable->m_pHeldObject1->GetName();
    EXPECT_EQ(childCount(), 1);

    doc.OnSimulationReset();
    EXPECT_EQ(pTable->GetTurnState(), CGLTurnTable::PHASE_IDLE);
    EXPECT_FLOAT_EQ(pTable->GetTableAngle(), 0.0f);
    EXPECT_EQ(childCount(), 0);
    EXPECT_EQ(doc.FindElement(strBox), nullptr) << "the box stays in the model";

    StartFixedStepRun(doc, 0.05, 0.05);
    CGLElement* pOut = pTable->m_pNextDevice;
    ASSERT_NE(pOut, nullptr);
    std::vector<int> phases;
    for (int i = 0; i < 20 * 60 && (phases.empty() || phases.back() != CGLTurnTable::PHASE_IDLE ||
                                    phases.size() < 2);
         ++i)
    {
        CGLElement* pHeld = pTable->m_pHeldObject1;
        doc.SimulationStep();
        const int nPhase = pTable->GetTurnState();
        if (phases.empty() || phases.back() != nPhase)
            phases.push_back(nPhase);
        if (nPhase >= CGLTurnTable::PHASE_LOAD_IN && nPhase <= CGLTurnTable::PHASE_LOAD_OUT)
        {
            ASSERT_EQ(childCount(), 1) << "phase " << nPhase << ", step " << i;
        }
        else if (nPhase == CGLTurnTable::PHASE_IDLE)
        {
            ASSERT_EQ(childCount(), 0) << "step " << i;
        }
        if (pHeld != nullptr && pTable->m_pHeldObject1 == nullptr)
        {
            EXPECT_EQ(pHeld->GetParentDevice(), pOut) << "the box left the table for the conveyor";
        }
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
}

// The turntable line saved while its source counts towards a box (in the middle of an interval,
// one step before a box is due, in the step that made one) and opened again makes its next boxes
// at the times the unsaved line makes them: one every 15 s, the first after 15 s.
TEST(TransferCarModel, ATurntableLineSavedMidRunMakesItsBoxesWhenTheUnsavedOneDoes)
{
    RegisterAllClasses();
    constexpr int kSteps = 1300; // 65 s of steps of 0.05 s
    CQoremuDoc unsaved;
    ReadBuilt(BuildTurnTableLineModel, unsaved);
    StartFixedStepRun(unsaved, 0.05, 0.05);
    const std::vector<long> all = SourceOfferTimes(unsaved, 0, kSteps);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.front(), 1500);
    for (std::size_t k = 1; k < all.size(); ++k)
        EXPECT_NEAR(all[k] - all[k - 1], 1500, 5) << k; // within a step of 15 s
    for (const int nSaveAfter : {150, 299, 300, 450, 899})
    {
        SCOPED_TRACE(nSaveAfter);
        CQoremuDoc doc;
        ReadBuilt(BuildTurnTableLineModel, doc);
        StartFixedStepRun(doc, 0.05, 0.05);
        SourceOfferTimes(doc, 0, nSaveAfter);
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        StartFixedStepRun(copy, 0.05, 0.05);
        std::vector<long> expected;
        for (const long t : all)
            if (t > nSaveAfter * 5)
                expected.push_back(t);
        EXPECT_EQ(SourceOfferTimes(copy, nSaveAfter, kSteps), expected);
    }
}

// The traverser line with the car in DoubleMode, saved while the car fetches the second box with
// the first on board, or while it carries both, runs on when opened again as the unsaved line
// does: the car stands where the running one stands at every step until it has handed both
// boxes to the output section and is idle again.
TEST(TransferCarModel, ADoubleModeTraverserSavedWithTwoBoxesRunsOnAsTheUnsavedOneDoes)
{
    RegisterAllClasses();
    for (const int nState : {CGLTraverser::STATE_FETCHING_SECOND, CGLTraverser::STATE_CARRYING})
    {
        SCOPED_TRACE(nState);
        CQoremuDoc doc;
        ReadBuilt(BuildTraverserLineModel, doc);
        auto* pCar = FirstElementOf<CGLTraverser>(doc);
        ASSERT_NE(pCar, nullptr);
        pCar->SetDoubleMode(1);
        StartFixedStepRun(doc, 0.05, 0.05);
        // Saved with a box on board; while carrying, with both on board and the car on its way.
        int nSteps = 0;
        for (; nSteps < 20 * 600 &&
               !(pCar->GetTraverserState() == nState && pCar->m_pHeldObject2 != nullptr &&
                 (nState != CGLTraverser::STATE_CARRYING ||
                  (pCar->m_pHeldObject1 != nullptr && pCar->IsArrived() == 0)));
             ++nSteps)
            doc.SimulationStep();
        ASSERT_LT(nSteps, 20 * 600) << "the car never held a box in state " << nState;
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopied = FirstElementOf<CGLTraverser>(copy);
        ASSERT_NE(pCopied, nullptr);
        EXPECT_EQ(pCopied->GetDoubleMode(), 1);
        StartFixedStepRun(copy, 0.05, 0.05);
        bool bCarried = nState == CGLTraverser::STATE_CARRYING;
        int i = 0;
        for (; i < 20 * 120 && !(bCarried && pCar->GetTraverserState() == 0); ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(pCopied->GetTraverserState(), pCar->GetTraverserState()) << i;
            ASSERT_NEAR(pCopied->GetCarPosition(), pCar->GetCarPosition(), 1e-4) << i;
            ASSERT_EQ(pCopied->GetWorkCount(), pCar->GetWorkCount()) << i;
            bCarried |= pCar->GetTraverserState() == CGLTraverser::STATE_CARRYING;
        }
        ASSERT_LT(i, 20 * 120) << "the car never finished its delivery";
        EXPECT_EQ(pCopied->GetWorkCount(), 0);
    }
}

// Reset while the car carries a box, the traverser line's next run goes as one of the line reset
// as it was opened: the car, emptied by the reset, runs its trips at the empty car's rates (it
// used to keep the loaded car's, which its own reset chose before the box was taken off).
TEST(TransferCarModel, AResetWhileTheCarCarriesABoxRunsOnAsAResetAtTheOpening)
{
    RegisterAllClasses();
    CQoremuDoc run, fresh;
    ReadBuilt(BuildTraverserLineModel, run);
    ReadBuilt(BuildTraverserLineModel, fresh);
    auto* pCar = FirstElementOf<CGLTraverser>(run);
    auto* pFreshCar = FirstElementOf<CGLTraverser>(fresh);
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(pFreshCar, nullptr);
    StartFixedStepRun(run, 0.05, 0.05);
    int nSteps = 0;
    for (; nSteps < 6000 && pCar->GetTraverserState() != CGLTraverser::STATE_CARRYING; ++nSteps)
        run.SimulationStep();
    ASSERT_LT(nSteps, 6000) << "the car never carried a box";
    run.OnSimulationStartStop();
    run.OnSimulationReset();
    fresh.OnSimulationReset();
    ASSERT_EQ(pCar->m_pHeldObject2, nullptr);
    StartFixedStepRun(run, 0.05, 0.05);
    StartFixedStepRun(fresh, 0.05, 0.05);
    int nMoved = 0; // steps the car was under way
    for (int i = 0; i < 20 * 120; ++i)
    {
        run.SimulationStep();
        fresh.SimulationStep();
        ASSERT_EQ(pCar->GetTraverserState(), pFreshCar->GetTraverserState()) << i;
        ASSERT_NEAR(pCar->GetCarPosition(), pFreshCar->GetCarPosition(), 1e-4) << i;
        nMoved += pCar->GetTraverserState() != CGLTraverser::STATE_IDLE;
    }
    EXPECT_GT(nMoved, 0);
}
