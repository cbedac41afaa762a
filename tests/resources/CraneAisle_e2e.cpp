// A generated crane aisle run headless: a box fed into the loop's first merge goes round the
// closed loop and comes back to the merge, and a pallet the crane retrieves to its output
// station joins the loop through the merge's branch inlet. A reloaded copy runs alike.
#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
struct SAisleRun
{
    std::set<const CGLElement*> boxVisited; // the pieces the box rode on
    int nBoxBackAtMerge = 0;                // arrivals at the first merge after the first
    bool bPalletOnBranch = false;           // seen on the merge's branch inlet
    bool bPalletOnMain = false;             // seen on its main inlet on the way in
    const CGLElement* pPalletAfterMerge = nullptr;
    std::vector<std::string> trace;
};

SAisleRun RunAisle(CQoremuDoc& doc, std::vector<CGLElement*>& loop)
{
    SAisleRun run;
    CGLCrane* pCrane = nullptr;
    CGLMergeConveyer* pMerge = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
            pCrane = pFound;
        if (p->m_strName.rfind("PART_SOURCE_", 0) == 0)
            pMerge = dynamic_cast<CGLMergeConveyer*>(p->m_pNextDevice);
    }
    EXPECT_NE(pCrane, nullptr);
    EXPECT_NE(pMerge, nullptr);
    if (pCrane == nullptr || pMerge == nullptr)
        return run;
    loop.clear();
    for (CGLElement* p = pMerge; p != nullptr && loop.size() < 100;)
    {
        loop.push_back(p);
        p = p->m_pNextDevice;
        if (p == pMerge)
            break;
    }
    StartFixedStepRun(doc, 0.1, 0.1);
    const CGLElement* pBoxWasOn = nullptr;
    for (int i = 0; i < 1500; ++i)
    {
        if (i == 100)
        {
            auto* pJob = new CMessage;
            pJob->SetIntParam("m_nMessageType", 3);
            pJob->SetIntParam("m_nCraneBankDestination", 1);
            pJob->SetIntParam("m_nCraneBayDestination", 3);
            pJob->SetIntParam("m_nCraneLevelDestination", 2);
            pCrane->ReceiveTransportInstruction(pJob);
        }
        doc.SimulationStep();
        for (CGLElement* p : doc.GetElements())
        {
            const CGLElement* pOn = p->GetParentDevice();
            if (pOn == nullptr)
                continue;
            if (p->m_strName.rfind("BOX_", 0) == 0)
            {
                run.boxVisited.insert(pOn);
                if (pOn == pMerge && pBoxWasOn != pMerge && pBoxWasOn != nullptr)
                    ++run.nBoxBackAtMerge;
                pBoxWasOn = pOn;
            }
            else if (p->m_strName.rfind("PALLET_", 0) == 0)
            {
                run.bPalletOnBranch |= CGLMergeConveyer::Contains(
                    pMerge->InletList(CGLMergeConveyer::INLET_BRANCH), p);
                // Until it first leaves the merge (it comes round again on the main inlet).
                run.bPalletOnMain |=
                    run.pPalletAfterMerge == nullptr &&
                    CGLMergeConveyer::Contains(pMerge->InletList(CGLMergeConveyer::INLET_MAIN), p);
                if (run.pPalletAfterMerge == nullptr && run.bPalletOnBranch && pOn != pMerge)
                    run.pPalletAfterMerge = pOn;
            }
        }
        if (i % 50 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    return run;
}
} // namespace

TEST(CraneAisleModel, ABoxGoesRoundTheLoopAndARetrievedPalletJoinsAtTheMerge)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildCraneAisleModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes);
    std::vector<CGLElement*> loop;
    const SAisleRun run = RunAisle(first, loop);
    // Merge, straight, decision point, two turns, the return merge and point, two turns.
    ASSERT_EQ(loop.size(), 9u);
    for (const CGLElement* p : loop)
        EXPECT_EQ(run.boxVisited.count(p), 1u) << p->m_strName;
    EXPECT_GE(run.nBoxBackAtMerge, 2);
    EXPECT_TRUE(run.bPalletOnBranch);
    EXPECT_FALSE(run.bPalletOnMain);
    EXPECT_EQ(run.pPalletAfterMerge, loop[1]);

    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunAisle(second, loop).trace, run.trace);
}
