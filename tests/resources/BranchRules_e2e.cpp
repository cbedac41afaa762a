// The branch-rule model run headless for thirty simulated minutes: the last conveyor of line 1
// hands on "A" loads, and "B" loads only while the sensor is ON; line 2's flow controller closes
// and reopens; the power controller switches both first conveyors together.
#include "control/GLFlowController.h"
#include "control/GLPowerControler.h"
#include "control/GLSensor.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The model's parts, found by how they are linked.
struct SModel
{
    CGLSensor* pSensor = nullptr;
    CGLConveyer* pLast = nullptr; // line 1's conveyor with the rules
    CGLPartSink* pSink1 = nullptr;
    CGLFlowController* pFlow = nullptr;
    CGLConveyer* pBeforeFlow = nullptr;
    CGLPartSink* pSink2 = nullptr;
};

SModel FindParts(CQoremuDoc& doc)
{
    SModel m;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSensor = dynamic_cast<CGLSensor*>(p))
            m.pSensor = pSensor;
        else if (auto* pFlow = dynamic_cast<CGLFlowController*>(p))
            m.pFlow = pFlow;
    if (m.pSensor == nullptr || m.pFlow == nullptr)
        return m;
    m.pLast = dynamic_cast<CGLConveyer*>(m.pSensor->GetParentDevice()->m_pNextDevice);
    m.pSink1 = dynamic_cast<CGLPartSink*>(m.pLast->m_pNextDevice);
    for (CGLElement* p : doc.GetElements())
        if (p->m_pNextDevice == m.pFlow)
            m.pBeforeFlow = dynamic_cast<CGLConveyer*>(p);
    m.pSink2 = dynamic_cast<CGLPartSink*>(m.pFlow->m_pNextDevice->m_pNextDevice->m_pNextDevice);
    return m;
}

struct SRulesRun
{
    int nPassedA = 0, nPassedB = 0, nPassedBWhileOff = 0;
    int nFlowCloses = 0, nFlowOpens = 0, nWaitedBeforeFlow = 0;
    long long nAbsorbed1 = 0, nAbsorbed2 = 0, nAbsorbed1LastTenMinutes = 0;
    std::vector<std::string> trace;
};

// Steps of 0.1 s, one sub-step each: the sensor's state is known at every hand-over.
SRulesRun RunRulesModel(CQoremuDoc& doc, int nSeconds)
{
    SRulesRun run;
    const SModel m = FindParts(doc);
    EXPECT_NE(m.pSink1, nullptr);
    EXPECT_NE(m.pSink2, nullptr);
    EXPECT_NE(m.pBeforeFlow, nullptr);
    if (m.pSink1 == nullptr || m.pSink2 == nullptr || m.pBeforeFlow == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    int bWasOpen = m.pFlow->IsOpen();
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        // The loads on the rule conveyor with their destinations, read before the step (a sink
        // may delete a load it took).
        std::vector<std::pair<const CGLElement*, bool>> before;
        for (CGLElement* pLoad : m.pLast->GetWorkList())
            before.emplace_back(pLoad, pLoad->GetDestination() == "A");
        const bool bOnBefore = m.pSensor->IsSensorOn() != 0;
        doc.SimulationStep();
        const bool bOn = bOnBefore || m.pSensor->IsSensorOn() != 0;
        const auto& after = m.pLast->GetWorkList();
        for (const auto& [pLoad, bA] : before)
            if (std::find(after.begin(), after.end(), pLoad) == after.end())
            {
                ++(bA ? run.nPassedA : run.nPassedB);
                run.nPassedBWhileOff += !bA && !bOn;
            }
        if (m.pFlow->IsOpen() != bWasOpen)
            ++(bWasOpen ? run.nFlowCloses : run.nFlowOpens);
        bWasOpen = m.pFlow->IsOpen();
        run.nWaitedBeforeFlow += !bWasOpen && !m.pBeforeFlow->GetWorkList().empty();
        if (i == (nSeconds - 600) * 10)
            run.nAbsorbed1LastTenMinutes = -m.pSink1->GetAcceptedCount();
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.nAbsorbed1 = m.pSink1->GetAcceptedCount();
    run.nAbsorbed1LastTenMinutes += run.nAbsorbed1;
    run.nAbsorbed2 = m.pSink2->GetAcceptedCount();
    return run;
}
} // namespace

TEST(BranchRulesModel, RulesSensorFlowControllerAndPowerSteerBothLines)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildBranchRulesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes); // reads back byte-identical

    const SRulesRun run = RunRulesModel(first, 1800);
    EXPECT_GT(run.nPassedA, 100);
    EXPECT_GT(run.nPassedB, 100);
    EXPECT_EQ(run.nPassedBWhileOff, 0);
    EXPECT_GT(run.nAbsorbed1LastTenMinutes, 50); // no stall
    EXPECT_GT(run.nAbsorbed1, 0);
    EXPECT_GT(run.nAbsorbed2, 0);
    EXPECT_GT(run.nFlowCloses, 1);
    EXPECT_GE(run.nFlowOpens, run.nFlowCloses - 1);
    EXPECT_GT(run.nWaitedBeforeFlow, 0);

    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunRulesModel(second, 1800).trace, run.trace); // a reloaded copy runs alike

    // Switching one first conveyor off switches its channel: both lines' first conveyors stop.
    CElementList firsts;
    for (CGLElement* p : first.GetElements())
        if (IsKindOfClassName(p, "CGLPowerControler"))
            CollectConnectionTargets(p, ControlConnectName(1), firsts);
    ASSERT_EQ(firsts.size(), 2u);
    firsts[0]->SetPower(0);
    EXPECT_EQ(firsts[1]->GetPower(), 0);
    std::vector<std::pair<CGLElement*, float>> positions;
    for (CGLElement* pConveyor : firsts)
        for (CGLElement* pLoad : static_cast<CGLConveyer*>(pConveyor)->GetWorkList())
            positions.emplace_back(pLoad, pLoad->GetPositionX());
    ASSERT_FALSE(positions.empty());
    for (int i = 0; i < 50; ++i)
        first.SimulationStep();
    for (const auto& [pLoad, x] : positions)
        EXPECT_FLOAT_EQ(pLoad->GetPositionX(), x) << pLoad->GetName();
    firsts[1]->SetPower(1);
    EXPECT_EQ(firsts[0]->GetPower(), 1);

    // The names the requests recorded go into the model file with the controller and come back.
    CQoremuDoc saved;
    ASSERT_TRUE(ReadModelBytes(saved, WriteModelBytes(first)));
    int nControllers = 0;
    for (CGLElement* p : saved.GetElements())
        if (auto* pPower = dynamic_cast<CGLPowerControler*>(p))
        {
            ++nControllers;
            EXPECT_EQ(pPower->GetSwitchedOffBy(1), std::vector<std::string>{firsts[0]->GetName()});
            EXPECT_EQ(pPower->GetSwitchedOnBy(1), std::vector<std::string>{firsts[1]->GetName()});
        }
    EXPECT_EQ(nControllers, 1);
}

// A power-on request that waits for the rest of its channel is kept in the model file: after
// reopening, the channel's last off conveyor asking too switches both on.
TEST(BranchRulesModel, AWaitingPowerRequestOutlivesASaveAndReopen)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildBranchRulesModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto channel = [](CQoremuDoc& d, CGLPowerControler*& pPower)
    {
        CElementList firsts;
        for (CGLElement* p : d.GetElements())
            if ((pPower = dynamic_cast<CGLPowerControler*>(p)) != nullptr)
                break;
        if (pPower != nullptr)
            CollectConnectionTargets(pPower, ControlConnectName(1), firsts);
        return firsts;
    };
    CGLPowerControler* pPower = nullptr;
    const CElementList firsts = channel(doc, pPower);
    ASSERT_EQ(firsts.size(), 2u);
    firsts[0]->SetPower(0); // off at once, the whole channel
    ASSERT_EQ(firsts[1]->GetPower(), 0);
    pPower->SetOnMode(1);
    firsts[0]->SetPower(1);
    EXPECT_EQ(firsts[0]->GetPower(), 0); // waits for the other one
    EXPECT_EQ(firsts[1]->GetPower(), 0);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc), &strError)) << strError;
    CGLPowerControler* pReopened = nullptr;
    const CElementList again = channel(reopened, pReopened);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(pReopened->GetOnRequests(1), std::vector<std::string>{firsts[0]->GetName()});
    CGLElement* pOther = again[0]->GetName() == firsts[1]->GetName() ? again[0] : again[1];
    CGLElement* pAsked = pOther == again[0] ? again[1] : again[0];
    pOther->SetPower(1);
    EXPECT_EQ(pOther->GetPower(), 1);
    EXPECT_EQ(pAsked->GetPower(), 1);
    EXPECT_TRUE(pReopened->GetOnRequests(1).empty());
}
