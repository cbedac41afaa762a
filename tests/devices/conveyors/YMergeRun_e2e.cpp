// A Y-shaped merge in a whole line: fed on both inlets by box sources through conveyors, handing
// on through a conveyor to a sink.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
void SetFixedSteps(CQoremuDoc& doc)
{
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.05);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
}

// Where every load of the model is: its holder and its place there, in millimetres.
std::string LoadPlaces(CQoremuDoc& doc)
{
    std::vector<std::string> places;
    for (CGLElement* p : doc.GetElements())
        for (const CElementList* pList : {&p->m_WorkList, &p->m_WorkList2, &p->m_ChildList})
            for (CGLElement* pLoad : *pList)
                places.push_back(pLoad->GetName() + "@" + p->GetName() + ":" +
                                 std::to_string(std::lround(pLoad->GetLocalX() * 1000.0f)));
    std::sort(places.begin(), places.end());
    std::string str;
    for (const std::string& s : places)
        str += s + " ";
    return str;
}

// The merge's settings of a run; the model and its run are the same for each.
struct SYMergeRun
{
    const char* pszCase;
    int bControlMode;
    int nMaxLoadCount;
    int bMergeDelay;
    int nMergePriority;
};
} // namespace

// Feeders press on the merge from both inlets: in the control mode they get room in turn (one
// load on the merge at a time, or one per inlet and one through the merge point), otherwise the
// loads queue at their sensor points, with or without a merge delay and an inlet priority. A
// model saved at any step of the run and opened again goes on as the run it was saved from: the
// loads stand in the same places step by step.
TEST(YMergeRun, SavedAtAnyStepItGoesOnAsTheRunDoes)
{
    RegisterAllClasses();
    for (const SYMergeRun& c :
         {SYMergeRun{"room in turn", 1, 1, 0, 0}, SYMergeRun{"one at a time", 1, 0, 0, 0},
          SYMergeRun{"merge delay, branch first", 0, 0, 1, 2}})
    {
        SCOPED_TRACE(c.pszCase);
        CScopedTestClock clock;
        CQoremuDoc built;
        CModelBuilder b(built, 30.0, 30.0);
        auto* pBuilt = b.CreateAs<CGLLRMergeConveyer2>("CGLLRMergeConveyer2", "LR2_", 10.0f, 10.0f);
        // Each source has made its loads before the model is first saved: what the test watches
        // after that is the merge and its conveyors.
        auto feed = [&b](float x, float y, double dHeading)
        {
            CGLElement* pSource = AddBoxSource(b, x, y, 0.2, 0.3);
            LimitGeneration(b, pSource, 6);
            CGLElement* pConveyor = AddStraightConveyor(b, x, y, 3.0, dHeading);
            b.Connect(pSource, pConveyor);
            return pConveyor;
        };
        b.Connect(feed(9.0f, 6.0f, -90.0), pBuilt);
        b.Connect(feed(9.0f, 14.0f, 90.0), pBuilt, 1);
        CGLElement* pOut = AddStraightConveyor(b, 8.0f, 10.0f, 2.0, 180.0);
        b.Connect(pBuilt, pOut);
        b.Connect(pOut, b.Create("CGLPartSink", "PART_SINK_", 6.5f, 10.0f));
        b.FinishModel();
        pBuilt->m_bControlMode = c.bControlMode;
        pBuilt->m_nMaxLoadCount = c.nMaxLoadCount;
        pBuilt->m_bMergeDelay = c.bMergeDelay;
        pBuilt->m_nMergePriority = c.nMergePriority;
        SetFixedSteps(built);
        built.StartSimulation();
        for (int i = 0; i < 60; ++i)
            built.SimulationStep();
        // Run on as a saved model is, opened from its file.
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, WriteModelBytes(built), &strError)) << strError;
        const std::string strMerge = pBuilt->GetName();
        built.CloseDocument();
        auto* pMerge = dynamic_cast<CGLLRMergeConveyer2*>(doc.FindElementByName(strMerge));
        ASSERT_NE(pMerge, nullptr);
        SetFixedSteps(doc);
        doc.StartSimulation();

        // The model as saved before each step, and where the loads stood after it.
        constexpr int kSaves = 240, kAfter = 40;
        std::vector<std::vector<std::uint8_t>> saved;
        std::vector<std::string> places;
        int nTurnsPassed = 0;
        for (int i = 0; i < kSaves + kAfter; ++i)
        {
            if (i < kSaves)
                saved.push_back(WriteModelBytes(doc));
            CGLElement* pHead =
                pMerge->GetRequestQueue().empty() ? nullptr : pMerge->GetRequestQueue().front();
            doc.SimulationStep();
            if (pHead != nullptr && !pMerge->GetRequestQueue().empty() &&
                pMerge->GetRequestQueue().front() != pHead)
                ++nTurnsPassed;
            places.push_back(LoadPlaces(doc));
        }
        if (c.bControlMode)
        {
            EXPECT_GT(nTurnsPassed, 0); // the turn did pass between the feeders
        }
        doc.CloseDocument();

        for (int nSaved = 0; nSaved < kSaves; ++nSaved)
        {
            SCOPED_TRACE("saved before step " + std::to_string(nSaved));
            CQoremuDoc again;
            ASSERT_TRUE(ReadModelBytes(again, saved[nSaved], &strError)) << strError;
            SetFixedSteps(again);
            again.StartSimulation();
            for (int i = 0; i < kAfter; ++i)
            {
                again.SimulationStep();
                ASSERT_EQ(LoadPlaces(again), places[nSaved + i])
                    << "step " << i << " after reopening";
            }
            again.CloseDocument();
        }
    }
}
