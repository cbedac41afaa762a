// The built-in model as the program carries it (resource 1000): read headless, run in fixed-step
// mode, and written again by the archive writer.
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

void RegisterBuiltInModelResource();

namespace
{
std::vector<std::uint8_t> BuiltInModelBytes()
{
    static const bool bRegistered = []
    {
        RegisterBuiltInModelResource();
        return true;
    }();
    (void)bRegistered;
    const auto bytes = FindResource(1000, "RCDATA");
    return {bytes.begin(), bytes.end()};
}

template <class T> std::vector<T*> ElementsOf(CQoremuDoc& doc)
{
    std::vector<T*> found;
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(T)))
            found.push_back(static_cast<T*>(p));
    return found;
}

bool IsHeldBySink(CGLElement* pLoad)
{
    CGLElement* pParent = pLoad->GetParentDevice();
    return pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CGLPartSink));
}

// What one run of the model showed.
struct SBuiltInRun
{
    std::vector<std::string> trace; // every load's place after every step
    long long nCreated = 0, nAbsorbed = 0, nOnLine = 0;
    std::map<std::string, std::set<std::string>> conveyorsOf; // load -> lanes it was on
    std::map<std::string, float> lengthOf;                    // load -> its length
    std::set<std::string> left;                               // loads that left the conveyors
    std::map<std::string, long long> absorbedBy;              // sink -> loads it took
};

// The lanes loads ride in travel order: every conveyor's list, each of the merges' inlets and
// its outlet, and the decision points' main lines and branches, each with the name of the
// element it belongs to.
std::vector<std::pair<std::string, const CElementList*>> Lanes(CQoremuDoc& doc)
{
    std::vector<std::pair<std::string, const CElementList*>> lanes;
    for (CGLElement* p : doc.GetElements())
        if (auto* pConveyor = dynamic_cast<CGLConveyer*>(p))
            lanes.emplace_back(p->GetName(), &pConveyor->GetWorkList());
        else if (auto* pMerge = dynamic_cast<CGLMergeConveyer*>(p))
        {
            for (int k = 0; k < 3; ++k)
                lanes.emplace_back(p->GetName(), &pMerge->InletList(k));
            lanes.emplace_back(p->GetName(), &pMerge->m_WorkList2);
        }
        else if (auto* pSplit = dynamic_cast<CGLDecisionPointConveyer*>(p))
        {
            lanes.emplace_back(p->GetName(), &pSplit->m_WorkList);
            lanes.emplace_back(p->GetName(), &pSplit->m_ChildList);
        }
    return lanes;
}

// Opens the built-in model and runs it for dSeconds in fixed steps of 0.5 s (sub-steps of at
// most 0.1 s), checking after every step that no load overlaps another on a lane and that every
// load made is either on the line or absorbed.
SBuiltInRun RunBuiltInModel(double dSeconds)
{
    SBuiltInRun run;
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, BuiltInModelBytes(), &strError)) << strError;
    doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    doc.SetEndTime(0);
    doc.ResetClock();
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.1);
    qrand::Seed(1); // the shared generator that the decision point's split draws from
    doc.StartSimulation();

    const auto lanes = Lanes(doc);
    const std::vector<CGLPartSource*> sources = ElementsOf<CGLPartSource>(doc);
    const std::vector<CGLPartSink*> sinks = ElementsOf<CGLPartSink>(doc);
    const int nSteps = static_cast<int>(dSeconds / 0.5);
    std::set<std::string> onConveyors;
    for (int nStep = 0; nStep < nSteps; ++nStep)
    {
        doc.SimulationStep();
        EXPECT_TRUE(doc.IsRunning());
        long long nOnConveyors = 0;
        std::set<std::string> onConveyorsNow;
        for (const auto& [strLane, pLoads] : lanes)
        {
            const CElementList& loads = *pLoads;
            nOnConveyors += static_cast<long long>(loads.size());
            for (std::size_t i = 0; i < loads.size(); ++i)
            {
                CGLElement* p = loads[i];
                run.conveyorsOf[p->GetName()].insert(strLane);
                run.lengthOf[p->GetName()] = p->GetLength();
                onConveyorsNow.insert(p->GetName());
                char sz[160];
                std::snprintf(sz, sizeof sz, "%d %s %s %.5f", nStep, p->GetName().c_str(),
                              strLane.c_str(), p->GetPositionX());
                run.trace.push_back(sz);
                if (i == 0)
                    continue;
                // Travel order: the load ahead is nearer the exit end. Its rear edge stays at or
                // beyond the front edge of the load behind it.
                CGLElement* pAhead = loads[i - 1];
                const float fGap = (pAhead->GetPositionX() - pAhead->GetLength() / 2.0f) -
                                   (p->GetPositionX() + p->GetLength() / 2.0f);
                EXPECT_GE(fGap, -0.001f) << p->GetName() << " runs into " << pAhead->GetName()
                                         << " on " << strLane << " at step " << nStep;
            }
        }
        for (const std::string& strName : onConveyors)
            if (onConveyorsNow.count(strName) == 0)
                run.left.insert(strName);
        onConveyors = std::move(onConveyorsNow);
        long long nCreated = 0, nAbsorbed = 0, nHeldBySinks = 0;
        for (CGLPartSource* pSource : sources)
            nCreated += pSource->GetCurrentGenerationCount();
        for (CGLPartSink* pSink : sinks)
        {
            nAbsorbed += pSink->GetAcceptedCount();
            nHeldBySinks += static_cast<long long>(pSink->GetWorkList().size());
            run.absorbedBy[pSink->GetName()] = pSink->GetAcceptedCount();
        }
        // Nothing is lost and nothing appears from nowhere: the model holds exactly the loads
        // on the conveyors and those the sinks have not let go of yet.
        long long nLoadsInModel = 0;
        for (CGLElement* p : doc.GetElements())
            if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
            {
                ++nLoadsInModel;
                EXPECT_TRUE(IsHeldBySink(p) || p->GetParentDevice() != nullptr) << p->GetName();
            }
        EXPECT_EQ(nLoadsInModel, nOnConveyors + nHeldBySinks) << "step " << nStep;
        EXPECT_EQ(nCreated, nAbsorbed + nOnConveyors) << "step " << nStep;
        run.nCreated = nCreated;
        run.nAbsorbed = nAbsorbed;
        run.nOnLine = nOnConveyors;
    }
    return run;
}
} // namespace

TEST(BuiltInModel, IsADistributionLineOnFloorZero)
{
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, BuiltInModelBytes()));
    const std::vector<CGLPartSource*> sources = ElementsOf<CGLPartSource>(doc);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_GE(ElementsOf<CGLConveyer>(doc).size(), 2u);
    EXPECT_EQ(ElementsOf<CGLMergeConveyer>(doc).size(), 1u);         // the two lines join
    EXPECT_EQ(ElementsOf<CGLDecisionPointConveyer>(doc).size(), 1u); // and split again
    EXPECT_EQ(ElementsOf<CGLPartSink>(doc).size(), 2u);
    // Two kinds of boxes: different sizes, colours and intervals.
    EXPECT_NE(sources[0]->GetBoxLength(), sources[1]->GetBoxLength());
    EXPECT_NE(sources[0]->GetInterval(), sources[1]->GetInterval());
    EXPECT_NE(sources[0]->GetColor1R(), sources[1]->GetColor1R());
    for (CGLElement* p : doc.GetElements())
        EXPECT_EQ(p->GetFloor(), 1) << p->GetName(); // floor 0, counted from 1
    const SFloorRecord* pFloor = doc.GetFloorRecord(0);
    ASSERT_NE(pFloor, nullptr);
    EXPECT_EQ(pFloor->m_bPlate, 1);
    EXPECT_GT(doc.GetGrid().m_dSpacing, 0.0);
}

TEST(BuiltInModel, ThirtyMinutesOfBoxesFlowFromSourcesToSinks)
{
    const SBuiltInRun run = RunBuiltInModel(1800.0);
    // Boxes every 4 s and every 2.5 s for 30 minutes: about 450 + 720.
    EXPECT_GT(run.nCreated, 1100);
    EXPECT_GT(run.nAbsorbed, 1050);
    EXPECT_EQ(run.nCreated, run.nAbsorbed + run.nOnLine);
    // Every box that left the conveyors had travelled the whole of its line: the red line's
    // two conveyors, the merge; the cyan line's straight conveyor, curve and the conveyor down
    // to the merge, the merge; then the conveyor to the decision point, the decision point and
    // one of its two outlet conveyors.
    EXPECT_EQ(static_cast<long long>(run.left.size()), run.nAbsorbed);
    long long nRed = 0, nCyan = 0;
    for (const std::string& strName : run.left)
    {
        const bool bRed = run.lengthOf.at(strName) > 0.5f;
        ++(bRed ? nRed : nCyan);
        EXPECT_EQ(run.conveyorsOf.at(strName).size(), bRed ? 6u : 7u) << strName;
    }
    EXPECT_GT(nRed, 400);
    EXPECT_GT(nCyan, 650);
    // The decision point splits the boxes about half and half between the two sinks.
    ASSERT_EQ(run.absorbedBy.size(), 2u);
    for (const auto& [strSink, nTaken] : run.absorbedBy)
    {
        EXPECT_GT(nTaken, run.nAbsorbed * 2 / 5) << strSink;
        EXPECT_LT(nTaken, run.nAbsorbed * 3 / 5) << strSink;
    }
}

TEST(BuiltInModel, TwoRunsGiveTheSameTrace)
{
    const SBuiltInRun first = RunBuiltInModel(600.0);
    const SBuiltInRun second = RunBuiltInModel(600.0);
    ASSERT_FALSE(first.trace.empty());
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.nCreated, second.nCreated);
    EXPECT_EQ(first.nAbsorbed, second.nAbsorbed);
}

TEST(BuiltInModel, WrittenAgainIsByteIdenticalToTheResource)
{
    const std::vector<std::uint8_t> bytes = BuiltInModelBytes();
    ASSERT_GT(bytes.size(), 20u);
    // A model file: the 16-byte "Version Checker" header, then the record version 40.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), std::string("Version Checker", 16));
    EXPECT_EQ(bytes[16] | bytes[17] << 8 | bytes[18] << 16 | bytes[19] << 24, 40);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    EXPECT_EQ(doc.GetLoadedVersion(), 40);
    const std::vector<std::uint8_t> again = WriteModelBytes(doc);
    EXPECT_EQ(again.size(), bytes.size());
    std::size_t nFirst = 0;
    while (nFirst < again.size() && nFirst < bytes.size() && again[nFirst] == bytes[nFirst])
        ++nFirst;
    EXPECT_EQ(nFirst, bytes.size()) << "first difference at byte " << nFirst;
}

// A model saved in the middle of a run and opened again runs on exactly as the original does.
TEST(BuiltInModel, SavedMidRunAndReopenedRunsOnLikeTheOriginal)
{
    constexpr int kQuarterHour = 1800; // steps of 0.5 s
    CScopedTestClock clock; // the wall times the model keeps follow this clock alike for both
    CQoremuDoc original;
    ASSERT_TRUE(ReadModelBytes(original, BuiltInModelBytes()));
    original.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    original.ResetClock();
    StartFixedStepRun(original, 0.5, 0.1);
    for (int i = 0; i < kQuarterHour; ++i)
    {
        clock.Advance(0.5);
        original.SimulationStep();
    }

    const std::vector<std::uint8_t> saved = WriteModelBytes(original);
    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, saved, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(reopened), saved);
    StartFixedStepRun(reopened, 0.5, 0.1);

    std::vector<std::string> traceOriginal, traceReopened;
    for (int i = 0; i < kQuarterHour; ++i)
    {
        clock.Advance(0.5);
        // Both draw their random splits from the one shared generator: each step starts it
        // alike for both.
        qrand::Seed(static_cast<unsigned int>(i + 1));
        original.SimulationStep();
        qrand::Seed(static_cast<unsigned int>(i + 1));
        reopened.SimulationStep();
        AppendLoadTrace(original, i, traceOriginal);
        AppendLoadTrace(reopened, i, traceReopened);
    }
    ASSERT_FALSE(traceOriginal.empty());
    EXPECT_EQ(traceReopened, traceOriginal);
    EXPECT_EQ(reopened.GetElementCount(), original.GetElementCount());
    EXPECT_EQ(WriteModelBytes(reopened), WriteModelBytes(original));
}
