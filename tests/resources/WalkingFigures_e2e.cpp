// The walking figures' lines, run with the headless runner's settings.
// The carrying figure, thirty simulated minutes: every box the source makes is taken off the
// first conveyor by the figure, carried along its course and put on the second conveyor, one at a
// time; none is lost, the model reads back byte-identical and two runs end alike.
// The scripted figure: its script picks two boxes at a time from the source and delivers them to
// the conveyor, ten rounds; the sink gets twenty boxes and the figure ends idle with its script.
// The self-directed figure fetches each box from the source and carries it to the conveyor.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/CarrierLine.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/RecordBytes.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"
#include "workers/walking/GLMan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CarryingFigure, TheFigureCarriesEveryBoxInTurnAndNoneIsLost)
{
    ExpectTheCarrierTakesEveryBoxOnce<CGLMan>(BuildCarryingFigureModel);
}

// The carrying figure saved while it carries a box out and while it walks back, opened again:
// the copy keeps its cycle (state, elapsed time, the box in its hands) and goes on like the
// original, through the next hand-over.
TEST(CarryingFigure, SavedMidCycleAndReopenedGoesOnLikeTheOriginal)
{
    RegisterAllClasses();
    const auto figureOf = [](CQoremuDoc& doc)
    {
        CGLMan* pFound = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pMan = dynamic_cast<CGLMan*>(p))
                pFound = pMan;
        return pFound;
    };
    CQoremuDoc original;
    BuildCarryingFigureModel(original);
    CGLMan* pMan = figureOf(original);
    ASSERT_NE(pMan, nullptr);
    original.ResetClock();
    StartFixedStepRun(original, 0.25, 0.05);
    for (const int nState : {CGLMan::STATE_CARRYING, CGLMan::STATE_WALKING_BACK})
    {
        SCOPED_TRACE(nState);
        for (int i = 0; i < 4000 && (pMan->GetState() != nState || pMan->GetElapsed() <= 0.0f); ++i)
            original.SimulationStep();
        ASSERT_EQ(pMan->GetState(), nState);
        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(original), &strError)) << strError;
        CGLMan* pCopy = figureOf(reopened);
        ASSERT_NE(pCopy, nullptr);
        StartFixedStepRun(reopened, 0.25, 0.05);
        bool bHandedOver = false;
        for (int i = 0; i < 40; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_EQ(pCopy->GetState(), pMan->GetState());
            ASSERT_NEAR(pCopy->GetElapsed(), pMan->GetElapsed(), 1e-4f);
            ASSERT_EQ(pCopy->GetHeldLoad() != nullptr, pMan->GetHeldLoad() != nullptr);
            if (pMan->GetHeldLoad() != nullptr)
            {
                EXPECT_EQ(pCopy->GetHeldLoad()->GetName(), pMan->GetHeldLoad()->GetName());
                EXPECT_EQ(pCopy->GetHeldLoad()->GetParentDevice(), pCopy);
            }
            bHandedOver = bHandedOver || pMan->GetState() == CGLMan::STATE_WALKING_BACK;
            original.SimulationStep();
            reopened.SimulationStep();
        }
        EXPECT_TRUE(bHandedOver);
    }
}

TEST(ScriptedFigure, TheScriptCarriesTwoBoxesARoundToTheConveyor)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_figure.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    CGLAnimateMan* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    CGLElement* pConveyor = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan*>(p))
            pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
        else if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
            pConveyor = p;
    }
    ASSERT_TRUE(pMan && pSource && pSink && pConveyor);
    {
        std::ofstream file(script, std::ios::binary);
        for (int i = 0; i < 10; ++i)
            file << "PICKUP," << pSource->m_strName << "\r\nPICKUP," << pSource->m_strName
                 << "\r\nDELIVER," << pConveyor->m_strName << "\r\n";
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::size_t nMost = 0;
    for (int i = 0; i < 900; ++i)
    {
        doc.SimulationStep();
        nMost = std::max(nMost, pMan->m_WorkList.size());
    }
    std::filesystem::remove(script);
    EXPECT_EQ(nMost, 2u); // two boxes in the arms at a time
    EXPECT_EQ(pSink->GetAcceptedCount(), 20);
    EXPECT_EQ(pMan->GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FALSE(pMan->IsBusy());
    EXPECT_TRUE(pMan->m_WorkList.empty());
}

// One box from a box source to a conveyor, sub-step by sub-step: the figure walks to the
// source's output point when the source first asks it for room, stands there facing the source,
// reaches from above (shoulder 170) and takes the box, walks to the conveyor's input point, turns
// to face the conveyor and puts the box on it.
TEST(ScriptedFigure, FetchesABoxFromAboveAndPutsItOnTheConveyorFacingIt)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_one_box.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    CGLAnimateMan* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLElement* pConveyor = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan*>(p))
            pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
            pConveyor = p;
    }
    ASSERT_TRUE(pMan && pSource && pConveyor);
    ASSERT_NE(pSource->Rename("VELTO_SOURCE_BOX_1", 1), 0);
    std::ofstream(script, std::ios::binary)
        << "PICKUP,VELTO_SOURCE_BOX_1\r\nDELIVER," << pConveyor->m_strName << "\r\n";
    // The source hands out at (-4, -2), a metre ahead of its middle; the conveyor runs along +X
    // from (-0.5, 2).
    float x = 0.0f, h = 0.0f, y = 0.0f;
    pSource->GetEndFacing(pMan, &x, &h, &y);
    ASSERT_FLOAT_EQ(x, -4.0f);
    ASSERT_FLOAT_EQ(y, -2.0f);
    pConveyor->GetBoxMin(&x, &h, &y);
    ASSERT_FLOAT_EQ(x, -0.5f);
    ASSERT_FLOAT_EQ(y, 2.0f);

    doc.SetEndTime(0);
    doc.SetFixedStep(0.1);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    struct SSeen
    {
        bool b = false;
        float x = 0.0f, y = 0.0f, fHeading = 0.0f;
    } atSource, walkOff;
    CGLAnimateMan::SPose reach;
    CGLElement* pBox = nullptr;
    int nStep = 0;
    // A box is taken, and put down, within a step or two: the states between are not all seen.
    for (; nStep < 400 && !(walkOff.b && !pMan->IsBusy()); ++nStep)
    {
        doc.SimulationStep();
        SSeen* pSeen = pMan->GetState() == CGLAnimateMan::STATE_REACHING            ? &atSource
                       : pMan->GetState() == CGLAnimateMan::STATE_WALKING_TO_TARGET ? &walkOff
                                                                                    : nullptr;
        if (pSeen == nullptr || pSeen->b)
            continue;
        *pSeen = {true, pMan->GetLocalX(), pMan->m_fPositionY, pMan->m_fRotationZ};
        if (pSeen == &atSource)
            reach = pMan->GetPickupPose();
        else if (pMan->m_WorkList.size() == 1)
            pBox = pMan->m_WorkList.front();
    }
    std::filesystem::remove(script);
    ASSERT_TRUE(atSource.b && walkOff.b && !pMan->IsBusy()) << nStep;
    EXPECT_FLOAT_EQ(atSource.x, -4.0f);
    EXPECT_FLOAT_EQ(atSource.y, -2.0f);
    EXPECT_NEAR(atSource.fHeading, 180.0f, 1e-4f); // the source's middle lies behind, along -X
    EXPECT_FLOAT_EQ(reach.fShoulder, 170.0f);
    EXPECT_FLOAT_EQ(reach.fElbow, -10.0f);
    ASSERT_NE(pBox, nullptr);
    EXPECT_NEAR(walkOff.fHeading, -48.814f, 1e-3f); // -atan(4 / 3.5): toward the input point
    EXPECT_FLOAT_EQ(pMan->GetLocalX(), -0.5f);
    EXPECT_FLOAT_EQ(pMan->m_fPositionY, 2.0f);
    EXPECT_NEAR(pMan->m_fRotationZ, 0.0f, 1e-4f); // the conveyor's middle lies ahead, along +X
    EXPECT_EQ(pBox->GetParentDevice(), pConveyor);
    EXPECT_TRUE(pMan->m_WorkList.empty());
    EXPECT_EQ(pMan->GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FLOAT_EQ(pMan->GetStackHeight(), 0.0f);
}

// The self-directed figure, without a script, half an hour: each box the source makes is fetched
// by the figure, carried to the conveyor and absorbed by the sink; none is lost, and the model
// reads back byte-identical.
TEST(SelfDirectedFigure, TheFigureFetchesEveryBoxAndCarriesItToTheConveyor)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildSelfDirectedFigureModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLAnimateMan2* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan2*>(p))
            pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            pSink = pK;
    }
    ASSERT_TRUE(pMan && pSource && pSink);
    ASSERT_FALSE(std::filesystem::exists(qpath::ToNativePath(pMan->GetScriptFileName())));
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    int nTaken = 0;
    CGLElement* pHeld = nullptr;
    for (int i = 0; i < 1800; ++i)
    {
        doc.SimulationStep();
        CGLElement* p = pMan->GetHeldLoad();
        if (p != nullptr && p != pHeld)
            ++nTaken;
        pHeld = p;
    }
    EXPECT_FALSE(pMan->IsScriptMode());
    const long long nMade = pSource->GetCurrentGenerationCount();
    const long long nAbsorbed = pSink->GetAcceptedCount();
    EXPECT_GE(nMade, 85); // one box per 20 s: the figure keeps up
    EXPECT_GE(nAbsorbed, nMade - 3);
    long long nOnTheWay = pSource->GetWorkCount() + (pMan->GetHeldLoad() ? 1 : 0);
    for (CGLElement* p : doc.GetElements())
        if (p != pSink && p != pSource)
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                    ++nOnTheWay;
    EXPECT_EQ(nMade, nAbsorbed + nOnTheWay);
    EXPECT_GE(nTaken, nAbsorbed);
    EXPECT_LE(nTaken, nAbsorbed + 1);
}

namespace
{
CGLAnimateMan2* FigureOf(CQoremuDoc& doc)
{
    CGLAnimateMan2* pFound = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pMan = dynamic_cast<CGLAnimateMan2*>(p))
            pFound = pMan;
    return pFound;
}

// Steps the running model until its figure is in the state, and half a second more: halfway
// along the walk, not yet there.
void StepIntoTheWalk(CQoremuDoc& doc, int nState)
{
    CGLAnimateMan2* pMan = FigureOf(doc);
    int nSteps = 0;
    while (pMan->GetMotionState() != nState && nSteps++ < 4000)
        doc.SimulationStep();
    ASSERT_EQ(pMan->GetMotionState(), nState);
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pMan->GetMotionState(), nState);
}

// Saves the running model, opens it again and steps both side by side while bGoOn says so
// (at most nSteps): the two figures keep the same state and place.
void ExpectTheReopenedFigureWalksAlike(CQoremuDoc& original, int nSteps,
                                       const std::function<bool(CGLAnimateMan2&)>& bGoOn)
{
    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(original), &strError)) << strError;
    CGLAnimateMan2* pMan = FigureOf(original);
    CGLAnimateMan2* pCopy = FigureOf(reopened);
    ASSERT_NE(pCopy, nullptr);
    StartFixedStepRun(reopened, 0.25, 0.05);
    for (int i = 0; i < nSteps && bGoOn(*pMan); ++i)
    {
        original.SimulationStep();
        reopened.SimulationStep();
        ASSERT_EQ(pCopy->GetMotionState(), pMan->GetMotionState()) << "step " << i;
        ASSERT_NEAR(pCopy->GetLocalX(), pMan->GetLocalX(), 1e-4f) << "step " << i;
        ASSERT_NEAR(pCopy->m_fPositionY, pMan->m_fPositionY, 1e-4f) << "step " << i;
    }
}

// Opens again the model saved at a moment of its figure's script and runs it beside the unsaved
// one, one sub-step a step, until the original's sink has nBoxes and its figure has ended its
// command: at every step the copy's figure writes the original's record, the boxes stand at the
// same places and the sinks count alike.
template <class TFigure>
void ExpectTheReopenedModelGoesOnAlike(CQoremuDoc& original, TFigure* pMan, CGLPartSink* pSink,
                                       int nStep, int nBoxes)
{
    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(original), &strError)) << strError;
    auto* pCopy = dynamic_cast<TFigure*>(reopened.FindElement(pMan->GetName()));
    auto* pCopySink = dynamic_cast<CGLPartSink*>(reopened.FindElement(pSink->GetName()));
    ASSERT_TRUE(pCopy && pCopySink);
    StartFixedStepRun(reopened, 0.05, 0.05);
    for (int i = 0; i < 20000 && (pSink->GetAcceptedCount() < nBoxes || pMan->IsBusy());
         ++i, ++nStep)
    {
        SCOPED_TRACE(nStep);
        ASSERT_EQ(WriteRecordBytes(pCopy, &reopened), WriteRecordBytes(pMan, &original));
        std::vector<std::string> loads, copyLoads;
        AppendLoadTrace(original, nStep, loads);
        AppendLoadTrace(reopened, nStep, copyLoads);
        ASSERT_EQ(copyLoads, loads);
        ASSERT_EQ(pCopySink->GetAcceptedCount(), pSink->GetAcceptedCount());
        original.SimulationStep();
        reopened.SimulationStep();
    }
    EXPECT_EQ(pSink->GetAcceptedCount(), nBoxes);
    EXPECT_EQ(pCopySink->GetAcceptedCount(), nBoxes);
    EXPECT_EQ(WriteRecordBytes(pCopy, &reopened), WriteRecordBytes(pMan, &original));
}
} // namespace

// The self-directed figure saved while it walks to the source and while it walks to the
// conveyor, opened again: the copy walks on to the same place, puts its load down at the same
// step and goes on like the original.
TEST(SelfDirectedFigure, SavedWhileWalkingAndReopenedWalksOnLikeTheOriginal)
{
    RegisterAllClasses();
    CQoremuDoc original;
    BuildSelfDirectedFigureModel(original);
    CGLAnimateMan2* pMan = FigureOf(original);
    ASSERT_NE(pMan, nullptr);
    original.ResetClock();
    StartFixedStepRun(original, 0.25, 0.05);
    for (int nState :
         {CGLAnimateMan2::STATE_WALKING_TO_SOURCE, CGLAnimateMan2::STATE_WALKING_TO_TARGET})
    {
        SCOPED_TRACE(nState);
        StepIntoTheWalk(original, nState);
        bool bPutDown = false;
        ExpectTheReopenedFigureWalksAlike(
            original, 200,
            [&](CGLAnimateMan2& man)
            {
                bPutDown = bPutDown || man.GetMotionState() == CGLAnimateMan2::STATE_LOWERING;
                return true;
            });
        EXPECT_TRUE(bPutDown); // the comparison ran past a hand-over
    }
}

// The same figure playing a script, saved while its GOTO walks it to the conveyor: opened again,
// it walks on to the same stand point, ends the command there and goes on alike, its script
// played.
TEST(SelfDirectedFigure, SavedWhileItsScriptWalksAndReopenedEndsTheWalkAlike)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_saved_walk_script.dat";
    CQoremuDoc original;
    BuildSelfDirectedFigureModel(original);
    CGLAnimateMan2* pMan = FigureOf(original);
    ASSERT_NE(pMan, nullptr);
    CGLElement* pConveyor = nullptr;
    for (CGLElement* p : original.GetElements())
        if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
            pConveyor = p;
    ASSERT_NE(pConveyor, nullptr);
    std::ofstream(script, std::ios::binary) << "GOTO," << pConveyor->m_strName << "\r\n";
    pMan->SetScriptFileName(script.string());
    original.ResetClock();
    StartFixedStepRun(original, 0.25, 0.05);
    StepIntoTheWalk(original, CGLAnimateMan2::STATE_WALKING_TO_TARGET);
    EXPECT_TRUE(pMan->IsScriptMode());
    // Compared past the walk's end: the copy, whose record holds its place in the script, does
    // not play its GOTO again but stays idle with it, until the source's question sends both out.
    bool bEnded = false;
    ExpectTheReopenedFigureWalksAlike(original, 200,
                                      [&](CGLAnimateMan2& man)
                                      {
                                          bEnded = bEnded || !man.IsBusy();
                                          return true;
                                      });
    EXPECT_TRUE(bEnded);
    EXPECT_FALSE(pMan->IsBusy());
    std::filesystem::remove(script);
}

// The same figure playing a script of a GOTO and two fetches, saved at each moment of it (on the
// GOTO walk, walking to the source, reaching, carrying, reaching to put the box down) and opened
// again, runs beside the unsaved model to the script's end: the same boxes at the same places at
// every step, the figure's own record alike, and both boxes at the sink.
TEST(SelfDirectedFigure, SavedAtAnyMomentOfItsScriptAndReopenedGoesOnLikeTheOriginal)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_saved_script_moments.dat";
    struct
    {
        const char* pszMoment;
        int nState;
        bool bCarrying;
    } const aMoments[] = {
        {"GOTO walk", CGLAnimateMan2::STATE_WALKING_TO_TARGET, false},
        {"walking to the source", CGLAnimateMan2::STATE_WALKING_TO_SOURCE, false},
        {"reaching", CGLAnimateMan2::STATE_REACHING, false},
        {"carrying", CGLAnimateMan2::STATE_WALKING_TO_TARGET, true},
        {"reaching to put down", CGLAnimateMan2::STATE_REACHING_TO_PUT, true},
    };
    for (const auto& moment : aMoments)
    {
        SCOPED_TRACE(moment.pszMoment);
        CQoremuDoc original;
        BuildSelfDirectedFigureModel(original);
        CGLAnimateMan2* pMan = FigureOf(original);
        ASSERT_NE(pMan, nullptr);
        CGLElement* pSource = nullptr;
        CGLElement* pConveyor = nullptr;
        CGLPartSink* pSink = nullptr;
        for (CGLElement* p : original.GetElements())
            if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
                pConveyor = p;
            else if (dynamic_cast<CGLPartSource*>(p) != nullptr)
                pSource = p;
            else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
                pSink = pK;
        ASSERT_TRUE(pSource && pConveyor && pSink);
        {
            std::ofstream file(script, std::ios::binary);
            file << "GOTO," << pConveyor->m_strName << "\r\n";
            for (int i = 0; i < 2; ++i)
                file << "PICKUP," << pSource->m_strName << "\r\nDELIVER," << pConveyor->m_strName
                     << "\r\n";
        }
        pMan->SetScriptFileName(script.string());
        const auto bReached = [&](const CGLAnimateMan2& man)
        {
            return man.GetMotionState() == moment.nState &&
                   (man.GetHeldLoad() != nullptr) == moment.bCarrying;
        };
        original.ResetClock();
        StartFixedStepRun(original, 0.05, 0.05);
        int nStep = 0;
        for (; nStep < 20000 && !bReached(*pMan); ++nStep)
            original.SimulationStep();
        ASSERT_TRUE(bReached(*pMan));
        ASSERT_TRUE(pMan->IsScriptMode());

        ExpectTheReopenedModelGoesOnAlike(original, pMan, pSink, nStep, 2);
    }
    std::filesystem::remove(script);
}

// A run reset in the middle of a carry: the figure stands idle with empty hands, and the next run
// starts afresh. Playing a script, it has let go of the conveyor its DELIVER linked it to and
// plays the script again from its first line; in its automatic mode it keeps its links, and the
// source's questions send it out again.
TEST(SelfDirectedFigure, AfterARunResetTheNextRunStartsAfreshInEitherMode)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_reset_figure_script.dat";
    for (const bool bScript : {true, false})
    {
        SCOPED_TRACE(bScript ? "script" : "automatic");
        CQoremuDoc doc;
        BuildSelfDirectedFigureModel(doc);
        CGLAnimateMan2* pMan = FigureOf(doc);
        ASSERT_NE(pMan, nullptr);
        CGLElement* pSource = nullptr;
        CGLElement* pConveyor = nullptr;
        CGLPartSink* pSink = nullptr;
        for (CGLElement* p : doc.GetElements())
        {
            if (dynamic_cast<CGLPartSource*>(p) != nullptr)
                pSource = p;
            else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
                pSink = pK;
            else if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
                pConveyor = p;
        }
        ASSERT_TRUE(pSource && pConveyor && pSink);
        if (bScript)
        {
            std::ofstream file(script, std::ios::binary);
            for (int i = 0; i < 3; ++i)
                file << "PICKUP," << pSource->m_strName << "\r\nDELIVER," << pConveyor->m_strName
                     << "\r\n";
            file.close();
            pMan->SetScriptFileName(script.string());
        }
        doc.ResetClock();
        StartFixedStepRun(doc, 0.25, 0.05);
        StepIntoTheWalk(doc, CGLAnimateMan2::STATE_WALKING_TO_TARGET);
        ASSERT_NE(pMan->GetHeldLoad(), nullptr);
        ASSERT_EQ(pMan->IsScriptMode(), bScript);
        ASSERT_EQ(pMan->m_pNextDevice, pConveyor);

        doc.OnSimulationReset();
        EXPECT_EQ(pMan->GetMotionState(), CGLAnimateMan2::STATE_IDLE);
        EXPECT_EQ(pMan->GetHeldLoad(), nullptr);
        EXPECT_FALSE(pMan->IsBusy());
        EXPECT_FALSE(pMan->IsScriptMode());
        EXPECT_FALSE(pMan->IsTurnStarted());
        EXPECT_EQ(pMan->m_pNextDevice == pConveyor, !bScript);
        EXPECT_EQ(pConveyor->m_pPreviousDevice == pMan, !bScript);
        EXPECT_EQ(pSource->m_pNextDevice == pMan, !bScript);

        const long long nBefore = pSink->GetAcceptedCount();
        StartFixedStepRun(doc, 0.25, 0.05);
        for (int i = 0; i < 4000; ++i) // 1000 s
            doc.SimulationStep();
        const long long nDelivered = pSink->GetAcceptedCount() - nBefore;
        if (bScript)
        {
            // Its three rounds once more, and then it waits at the end of the script.
            EXPECT_EQ(nDelivered, 3);
            EXPECT_FALSE(pMan->IsBusy());
            EXPECT_EQ(pMan->GetMotionState(), CGLAnimateMan2::STATE_IDLE);
        }
        else
        {
            EXPECT_GE(nDelivered, 1000 / 20 - 3); // one box per 20 s: it keeps up again
        }
    }
    std::filesystem::remove(script);
}

namespace
{
struct SScriptedLine
{
    CGLAnimateMan* pMan = nullptr;
    CGLPartSource* pSource = nullptr;
    CGLPartSink* pSink = nullptr;
    CGLElement* pConveyor = nullptr;
};

SScriptedLine ScriptedLineOf(CQoremuDoc& doc)
{
    SScriptedLine line;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pM = dynamic_cast<CGLAnimateMan*>(p))
            line.pMan = pM;
        else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
            line.pSource = pS;
        else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
            line.pSink = pK;
        else if (p->m_strName.rfind("STRAIGHT_CONVEYER_", 0) == 0)
            line.pConveyor = p;
    }
    return line;
}

// Writes the script: nRounds times two PICKUP lines naming the source and a DELIVER line naming
// the conveyor.
void WriteTwoBoxRounds(const std::filesystem::path& script, const SScriptedLine& line, int nRounds)
{
    std::ofstream file(script, std::ios::binary);
    for (int i = 0; i < nRounds; ++i)
        file << "PICKUP," << line.pSource->m_strName << "\r\nPICKUP," << line.pSource->m_strName
             << "\r\nDELIVER," << line.pConveyor->m_strName << "\r\n";
}

void StepUntilCarrying(CQoremuDoc& doc, const CGLAnimateMan* pMan, std::size_t nLoads)
{
    for (int i = 0; i < 4000 && pMan->m_WorkList.size() < nLoads; ++i)
        doc.SimulationStep();
}
} // namespace

// A run reset while the figure carries two boxes: the script starts again from its first line and
// the next run delivers every box of it.
TEST(ScriptedFigure, AResetWhileCarryingStartsTheScriptAgain)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_reset.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    const SScriptedLine line = ScriptedLineOf(doc);
    ASSERT_TRUE(line.pMan && line.pSource && line.pSink && line.pConveyor);
    WriteTwoBoxRounds(script, line, 2);
    doc.ResetClock();
    StartFixedStepRun(doc, 0.25, 0.05);
    StepUntilCarrying(doc, line.pMan, 2);
    ASSERT_EQ(line.pMan->m_WorkList.size(), 2u);
    ASSERT_EQ(line.pMan->m_WorkList.back()->GetParentDevice(), line.pMan);

    doc.OnSimulationReset();
    EXPECT_EQ(line.pMan->GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FALSE(line.pMan->IsBusy());
    EXPECT_TRUE(line.pMan->m_WorkList.empty());
    EXPECT_FLOAT_EQ(line.pMan->GetStackHeight(), 0.0f);
    EXPECT_EQ(line.pSource->m_pNextDevice, nullptr);
    EXPECT_EQ(line.pMan->m_pPreviousDevice, nullptr);

    const long long nBefore = line.pSink->GetAcceptedCount();
    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 8000; ++i)
        doc.SimulationStep();
    std::filesystem::remove(script);
    EXPECT_EQ(line.pSink->GetAcceptedCount() - nBefore, 4);
    EXPECT_FALSE(line.pMan->IsBusy());
    EXPECT_TRUE(line.pMan->m_WorkList.empty());
}

// The figure deleted while it carries two boxes takes them out of the model with it; the source
// it was taking from no longer offers to it and the run goes on.
TEST(ScriptedFigure, DeletedWhileCarryingTakesItsBoxesAlong)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_delete.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    const SScriptedLine line = ScriptedLineOf(doc);
    ASSERT_TRUE(line.pMan && line.pSource && line.pSink && line.pConveyor);
    WriteTwoBoxRounds(script, line, 1);
    doc.ResetClock();
    StartFixedStepRun(doc, 0.25, 0.05);
    StepUntilCarrying(doc, line.pMan, 2);
    ASSERT_EQ(line.pMan->m_WorkList.size(), 2u);
    const std::vector<CGLElement*> carried = line.pMan->m_WorkList;
    const CGLElement* pManElement = line.pMan;
    const std::size_t nElements = doc.GetElements().size();

    doc.ClearSelection();
    doc.SelectElement(line.pMan);
    doc.OnDelete();
    doc.SimulationStep(); // a running model lets go of what was deleted at the step's end
    std::filesystem::remove(script);
    EXPECT_EQ(doc.GetElements().size(), nElements - 3);
    for (CGLElement* p : doc.GetElements())
    {
        EXPECT_NE(p, pManElement);
        EXPECT_EQ(std::count(carried.begin(), carried.end(), p), 0) << p->m_strName;
    }
    EXPECT_EQ(line.pSource->m_pNextDevice, nullptr);
    for (int i = 0; i < 400; ++i)
        doc.SimulationStep();
}

// A model saved and opened again plays the script its figure was given. A model whose figure's
// record ends with the nine words (saved before the script's name was kept) opens with the rest
// of the figure as saved and the default script.
TEST(ScriptedFigure, AReopenedModelPlaysTheScriptItsFigureWasGiven)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_saved.dat";
    CQoremuDoc doc;
    BuildScriptedFigureModel(doc, script.string());
    const SScriptedLine line = ScriptedLineOf(doc);
    ASSERT_TRUE(line.pMan && line.pSource && line.pSink && line.pConveyor);
    WriteTwoBoxRounds(script, line, 1);
    const std::int32_t nMarker = 0x51AB0C3D; // a counter value no other word of the model holds
    line.pMan->SetCountInput(nMarker);
    const std::vector<std::uint8_t> bytes = WriteModelBytes(doc);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, bytes, &strError)) << strError;
    const SScriptedLine copy = ScriptedLineOf(reopened);
    ASSERT_TRUE(copy.pMan && copy.pSink);
    EXPECT_EQ(copy.pMan->GetScriptFileName(), script.string());
    reopened.ResetClock();
    StartFixedStepRun(reopened, 0.25, 0.05);
    for (int i = 0; i < 4000; ++i)
        reopened.SimulationStep();
    std::filesystem::remove(script);
    EXPECT_EQ(copy.pSink->GetAcceptedCount(), 2);

    // The same figure in the older form: schema 1, no name after the counter and stack height.
    std::vector<std::uint8_t> older = bytes;
    const std::string strClass = "CGLAnimateMan";
    const auto itClass = std::search(older.begin(), older.end(), strClass.begin(), strClass.end());
    ASSERT_NE(itClass, older.end());
    ASSERT_EQ(*(itClass - 4), 2); // the schema word before the name's length
    *(itClass - 4) = 1;
    std::uint8_t aMarker[4];
    std::memcpy(aMarker, &nMarker, sizeof aMarker);
    const auto itMarker = std::search(older.begin(), older.end(), aMarker, aMarker + 4);
    ASSERT_NE(itMarker, older.end());
    CArchive name;
    name << script.string();
    const auto itName = itMarker + 8; // after the counter value and the stack height
    ASSERT_TRUE(std::equal(name.GetBuffer().begin(), name.GetBuffer().end(), itName));
    older.erase(itName, itName + static_cast<long>(name.GetBuffer().size()));
    CQoremuDoc old;
    ASSERT_TRUE(ReadModelBytes(old, older, &strError)) << strError;
    const SScriptedLine oldLine = ScriptedLineOf(old);
    ASSERT_TRUE(oldLine.pMan && oldLine.pSource && oldLine.pSink && oldLine.pConveyor);
    EXPECT_EQ(old.GetElements().size(), doc.GetElements().size());
    EXPECT_EQ(oldLine.pMan->GetScriptFileName(), ".\\animate_man1.dat");
    EXPECT_EQ(oldLine.pMan->GetCounterValue(), nMarker);
    EXPECT_EQ(oldLine.pMan->m_strName, line.pMan->m_strName);

    // A figure of a later schema than this program's is not misread: the model opens only in
    // part, without it.
    std::vector<std::uint8_t> later = bytes;
    *(std::search(later.begin(), later.end(), strClass.begin(), strClass.end()) - 4) = 3;
    CScopedMessageRecorder messages;
    CQoremuDoc refused;
    ReadModelBytes(refused, later, &strError);
    EXPECT_TRUE(refused.IsPartlyRead());
    EXPECT_EQ(ScriptedLineOf(refused).pMan, nullptr);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_TRUE(messages.Contains("CGLAnimateMan record of version 3"))
        << messages.GetMessages()[0].m_strText;
}

namespace
{
// A figure's record at rest ends as it always has: the nine words, the first of them 1, and the
// script's name, nothing after it.
void ExpectTheRecordAtRest(const std::vector<std::uint8_t>& record, const std::string& strScript)
{
    CArchive name;
    name << strScript;
    const std::vector<std::uint8_t>& text = name.GetBuffer();
    ASSERT_GT(record.size(), text.size() + 36);
    const auto itName = record.end() - static_cast<long>(text.size());
    EXPECT_TRUE(std::equal(text.begin(), text.end(), itName));
    std::int32_t nMarker = 0;
    std::memcpy(&nMarker, &*(itName - 36), sizeof nMarker);
    EXPECT_EQ(nMarker, 1);
}
} // namespace

// The scripted figure saved at each moment of its script (on a GOTO walk, walking to the source,
// reaching, waiting with one box in its arms for the next, carrying its stack, handing it over;
// one sub-step a step, so that the arms' moments are seen) and opened again runs
// beside the unsaved model to the script's end: the same boxes at the same places at every step,
// the figure's own record alike, and every box at the sink. At rest, before the run and after its
// reset, the figure's record keeps its older form.
TEST(ScriptedFigure, SavedAtAnyMomentOfItsScriptAndReopenedGoesOnLikeTheOriginal)
{
    RegisterAllClasses();
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / "qoremu_scripted_saved_mid_run.dat";
    struct
    {
        const char* pszMoment;
        std::function<bool(const CGLAnimateMan&)> bReached;
    } const aMoments[] = {
        {"GOTO walk",
         [](const CGLAnimateMan& m) {
             return m.GetState() == CGLAnimateMan::STATE_WALKING_TO_TARGET && m.m_WorkList.empty();
         }},
        {"walking to the source", [](const CGLAnimateMan& m)
         { return m.GetState() == CGLAnimateMan::STATE_WALKING_TO_SOURCE; }},
        {"reaching",
         [](const CGLAnimateMan& m) { return m.GetState() == CGLAnimateMan::STATE_REACHING; }},
        {"carrying",
         [](const CGLAnimateMan& m) {
             return m.GetState() == CGLAnimateMan::STATE_WALKING_TO_TARGET &&
                    m.m_WorkList.size() == 2;
         }},
        {"waiting for the box",
         [](const CGLAnimateMan& m) {
             return m.GetState() == CGLAnimateMan::STATE_READY_TO_TAKE && m.m_WorkList.size() == 1;
         }},
        {"handing over",
         [](const CGLAnimateMan& m) { return m.GetState() == CGLAnimateMan::STATE_HANDING_OVER; }},
    };
    for (const auto& moment : aMoments)
    {
        SCOPED_TRACE(moment.pszMoment);
        CQoremuDoc original;
        BuildScriptedFigureModel(original, script.string());
        const SScriptedLine line = ScriptedLineOf(original);
        ASSERT_TRUE(line.pMan && line.pSource && line.pSink && line.pConveyor);
        {
            std::ofstream file(script, std::ios::binary);
            file << "GOTO," << line.pConveyor->m_strName << "\r\n";
        }
        {
            std::ofstream file(script, std::ios::binary | std::ios::app);
            for (int i = 0; i < 2; ++i)
                file << "PICKUP," << line.pSource->m_strName << "\r\nPICKUP,"
                     << line.pSource->m_strName << "\r\nDELIVER," << line.pConveyor->m_strName
                     << "\r\n";
        }
        const std::vector<std::uint8_t> atRest = WriteRecordBytes(line.pMan, &original);
        original.ResetClock();
        StartFixedStepRun(original, 0.05, 0.05);
        int nStep = 0;
        for (; nStep < 20000 && !moment.bReached(*line.pMan); ++nStep)
            original.SimulationStep();
        ASSERT_TRUE(moment.bReached(*line.pMan));

        ExpectTheReopenedModelGoesOnAlike(original, line.pMan, line.pSink, nStep, 4);

        // After a run reset the figure is at rest again and writes its record in the form it
        // had before the run.
        original.OnSimulationReset();
        ExpectTheRecordAtRest(atRest, script.string());
        ExpectTheRecordAtRest(WriteRecordBytes(line.pMan, &original), script.string());
    }
    std::filesystem::remove(script);
}

// The self-directed figure told to find its target by the load's destination: every box whose
// destination names the conveyor it is not linked to goes there and is put down on it, facing
// it, and none goes down the linked line; a box without a destination then follows the link,
// which the first box re-made to the named conveyor.
TEST(SelfDirectedFigure, ABoxGoesToTheConveyorItsDestinationNames)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 14.0, 10.0);
    auto* pBoxes = dynamic_cast<CGLPartSource*>(AddBoxSource(b, -5.0f, -2.0f, 20.0));
    ASSERT_NE(pBoxes, nullptr);
    auto* pMan = b.CreateAs<CGLAnimateMan2>("CGLAnimateMan2", "INTELLIGENT_MAN_", -2.0f, 0.0f);
    b.Connect(pBoxes, pMan);
    CGLElement* pLinked = AddStraightConveyor(b, 1.0f, 2.0f, 3.0, 0.0, 0.5);
    b.Connect(pMan, pLinked);
    auto* pLinkedSink = b.CreateAs<CGLPartSink>("CGLPartSink", "PART_SINK_", 4.8f, 2.0f);
    b.Connect(pLinked, pLinkedSink);
    CGLElement* pNamed = AddStraightConveyor(b, 1.0f, -2.0f, 3.0, 0.0, 0.5);
    auto* pNamedSink = b.CreateAs<CGLPartSink>("CGLPartSink", "PART_SINK_", 4.8f, -2.0f);
    b.Connect(pNamed, pNamedSink);
    b.FinishModel();
    ASSERT_FALSE(std::filesystem::exists(qpath::ToNativePath(pMan->GetScriptFileName())));
    pMan->SetDestinationMode(CGLAnimateMan2::DESTINATION_BY_DESTINATION);
    StartFixedStepRun(doc, 1.0, 0.1);
    int nPutDown = 0;
    for (int i = 0; i < 600; ++i)
    {
        if (CGLElement* pBox = pBoxes->GetHeldBox())
            pBox->m_strDestination = i < 400 ? pNamed->m_strName : std::string();
        const bool bHeld = pMan->GetHeldLoad() != nullptr;
        doc.SimulationStep();
        if (bHeld && pMan->GetHeldLoad() == nullptr && i < 400)
        {
            // Put down standing at the named conveyor's input end (x -0.5), its reach of 0.4 m
            // back, facing along the conveyor (+X).
            ++nPutDown;
            EXPECT_NEAR(pMan->GetLocalX(), -0.9f, 1e-3f) << "step " << i;
            EXPECT_NEAR(pMan->m_fPositionY, -2.0f, 1e-3f) << "step " << i;
            EXPECT_NEAR(pMan->m_fRotationZ, 0.0f, 1e-3f) << "step " << i;
            EXPECT_EQ(pMan->m_pNextDevice, pNamed) << "step " << i;
        }
    }
    EXPECT_GE(nPutDown, 15);
    EXPECT_GE(pNamedSink->GetAcceptedCount(), 15);
    // The boxes of the last 200 s carry no destination: they follow the link, now to the named
    // conveyor, which the figure was linked to by the first box it found a target for.
    EXPECT_EQ(pLinkedSink->GetAcceptedCount(), 0);
    EXPECT_EQ(pMan->m_pNextDevice, pNamed);
}

// The self-directed figure deleted by the user while it carries a box takes the box out of the
// model with it; the source and the conveyor it served are no longer linked to it, and the model
// runs on.
TEST(SelfDirectedFigure, DeletedWhileCarryingTakesItsBoxAlong)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildSelfDirectedFigureModel(doc);
    CGLAnimateMan2* pMan = FigureOf(doc);
    ASSERT_NE(pMan, nullptr);
    CGLElement* pSource = pMan->m_pPreviousDevice;
    CGLElement* pConveyor = pMan->m_pNextDevice;
    ASSERT_TRUE(pSource && pConveyor);
    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 4000 && pMan->GetHeldLoad() == nullptr; ++i)
        doc.SimulationStep();
    const CGLElement* pBox = pMan->GetHeldLoad();
    ASSERT_NE(pBox, nullptr);
    const CGLElement* pManElement = pMan;
    const std::size_t nElements = doc.GetElements().size();

    doc.ClearSelection();
    doc.SelectElement(pMan);
    doc.OnDelete();
    doc.SimulationStep(); // a running model lets go of what was deleted at the step's end
    EXPECT_EQ(doc.GetElements().size(), nElements - 2);
    for (CGLElement* p : doc.GetElements())
    {
        EXPECT_NE(p, pManElement);
        EXPECT_NE(p, pBox) << p->m_strName;
    }
    EXPECT_EQ(pSource->m_pNextDevice, nullptr);
    EXPECT_EQ(pConveyor->m_pPreviousDevice, nullptr);
    for (int i = 0; i < 400; ++i)
        doc.SimulationStep();
}

// The source deleted by the user while the self-directed figure walks to it or reaches for its
// box: the figure lowers its arms and stands idle with empty hands, ready for the next source's
// question, instead of waiting at the deleted source for good.
TEST(SelfDirectedFigure, ASourceDeletedBeforeItsHandOverLeavesTheFigureIdle)
{
    RegisterAllClasses();
    for (const int nState :
         {CGLAnimateMan2::STATE_WALKING_TO_SOURCE, CGLAnimateMan2::STATE_REACHING})
    {
        SCOPED_TRACE(nState);
        CQoremuDoc doc;
        BuildSelfDirectedFigureModel(doc);
        CGLAnimateMan2* pMan = FigureOf(doc);
        ASSERT_NE(pMan, nullptr);
        CGLElement* pSource = pMan->m_pPreviousDevice;
        ASSERT_NE(pSource, nullptr);
        StartFixedStepRun(doc, 0.25, 0.05);
        for (int i = 0; i < 4000 && pMan->GetMotionState() != nState; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pMan->GetMotionState(), nState);
        doc.ClearSelection();
        doc.SelectElement(pSource);
        doc.OnDelete();
        for (int i = 0; i < 20; ++i)
            doc.SimulationStep();
        EXPECT_EQ(pMan->GetMotionState(), CGLAnimateMan2::STATE_IDLE);
        EXPECT_EQ(pMan->GetHeldLoad(), nullptr);
        EXPECT_EQ(pMan->GetSource(), nullptr);
    }
}

// The conveyor deleted by the user while the self-directed figure carries a box to it: the
// figure keeps the box in its hands and waits to choose its next target, instead of walking on
// and holding the box out where the conveyor stood.
TEST(SelfDirectedFigure, AConveyorDeletedOnTheWayLeavesTheBoxInHandUntilANewLink)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildSelfDirectedFigureModel(doc);
    CGLAnimateMan2* pMan = FigureOf(doc);
    ASSERT_NE(pMan, nullptr);
    CGLElement* pConveyor = pMan->m_pNextDevice;
    ASSERT_NE(pConveyor, nullptr);
    StartFixedStepRun(doc, 0.25, 0.05);
    StepIntoTheWalk(doc, CGLAnimateMan2::STATE_WALKING_TO_TARGET);
    const CGLElement* pBox = pMan->GetHeldLoad();
    ASSERT_NE(pBox, nullptr);
    doc.ClearSelection();
    doc.SelectElement(pConveyor);
    doc.OnDelete();
    for (int i = 0; i < 400; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pMan->GetMotionState(), CGLAnimateMan2::STATE_CHOOSING_TARGET);
    EXPECT_EQ(pMan->GetHeldLoad(), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), pMan);
}

// After the user's run reset the figure no longer names its source, which still offers it its
// boxes; the figure deleted then is let go by the source too, which no longer offers its boxes
// to the deleted figure, and the model runs on past the source's next box.
TEST(SelfDirectedFigure, DeletedAfterARunResetIsLetGoByItsSource)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildSelfDirectedFigureModel(doc);
    CGLAnimateMan2* pMan = FigureOf(doc);
    ASSERT_NE(pMan, nullptr);
    CGLElement* pSource = pMan->m_pPreviousDevice;
    ASSERT_NE(pSource, nullptr);
    doc.OnSimulationReset();
    EXPECT_EQ(pMan->m_pPreviousDevice, nullptr);
    EXPECT_EQ(pSource->m_pNextDevice, pMan);
    StartFixedStepRun(doc, 0.25, 0.05);
    doc.SimulationStep();
    doc.ClearSelection();
    doc.SelectElement(pMan);
    doc.OnDelete();
    doc.SimulationStep(); // a running model lets go of what was deleted at the step's end
    ASSERT_EQ(FigureOf(doc), nullptr);
    ASSERT_EQ(pSource->m_pNextDevice, nullptr);
    for (int i = 0; i < 400; ++i) // 100 s: the source's boxes are due every 20 s
        doc.SimulationStep();
    for (CGLElement* p : doc.GetElements())
    {
        if (p->GetParentDevice() != nullptr)
        {
            EXPECT_TRUE(doc.IsInElementList(p->GetParentDevice())) << p->m_strName;
        }
    }
}
