// The batch-device model run headless for 30 simulated minutes: the bar-code rule sends exactly
// the "BOX" loads to the first line, the turn shares the others between the second and third,
// the state rules raise Flag1 after a minute, and a copy read back from the same bytes runs the
// same way. The schedule manager's row opens the device's window from minute 5 to minute 10,
// which a state rule reads.
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

void RegisterAllClasses();

namespace
{
struct SRun
{
    std::vector<int> trace; // per second: loads accepted by the three sinks
    int nSink[3] = {0, 0, 0};
    int nFlagAt59 = -1, nFlagAt61 = -1;
    int nWindowAt4 = -1, nWindowAt6 = -1, nWindowAt11 = -1; // Flag2 at minutes 4, 6 and 11
    int nWindowsClosed = -1;
    int nWrongLine = 0; // loads seen on a line they do not belong to
};

SRun RunModel(const std::vector<std::uint8_t>& bytes)
{
    SRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, bytes));
    CGLBatchDevice* pDevice = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pBatch = dynamic_cast<CGLBatchDevice*>(p))
            pDevice = pBatch;
    if (pDevice == nullptr || pDevice->GetExpressions().size() != 5)
    {
        ADD_FAILURE() << "no batch device with its five rules";
        return run;
    }
    CGLElement* lines[3] = {pDevice->GetExpressions()[0]->m_TrueBranch.m_pTarget, nullptr, nullptr};
    const std::vector<CGLElement*>& order = pDevice->GetNextDeviceMap().GetOrder();
    if (lines[0] == nullptr || order.size() != 2)
    {
        ADD_FAILURE() << "the device lost its links: " << (lines[0] != nullptr) << " "
                      << order.size();
        return run;
    }
    lines[1] = order[0];
    lines[2] = order[1];
    CGLPartSink* sinks[3];
    for (int i = 0; i < 3; ++i)
    {
        sinks[i] = dynamic_cast<CGLPartSink*>(lines[i]->GetNextDevice());
        if (sinks[i] == nullptr)
        {
            ADD_FAILURE() << "line " << i << " has no sink";
            return run;
        }
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    for (int nSecond = 1; nSecond <= 1800; ++nSecond)
    {
        doc.SimulationStep();
        if (nSecond == 59)
            run.nFlagAt59 = pDevice->GetFlag(0);
        if (nSecond == 61)
            run.nFlagAt61 = pDevice->GetFlag(0);
        if (nSecond == 240)
            run.nWindowAt4 = pDevice->GetFlag(1);
        if (nSecond == 360)
            run.nWindowAt6 = pDevice->GetFlag(1);
        if (nSecond == 660)
        {
            run.nWindowAt11 = pDevice->GetStartStopFlag();
            run.nWindowsClosed = pDevice->GetStartStopCounter();
        }
        for (int i = 0; i < 3; ++i)
        {
            for (CGLElement* pLoad : lines[i]->GetWorkList())
                if ((pLoad->m_strBarCode.rfind("BOX", 0) == 0) != (i == 0))
                    ++run.nWrongLine;
            run.trace.push_back(sinks[i]->GetAcceptedCount());
        }
    }
    for (int i = 0; i < 3; ++i)
        run.nSink[i] = sinks[i]->GetAcceptedCount();
    return run;
}
} // namespace

TEST(BatchDevices, RulesRouteByBarCodeAndInTurnAndTheModelRunsTheSameAfterReading)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildBatchDevicesModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical

    const SRun run = RunModel(bytes);
    EXPECT_EQ(run.nWrongLine, 0);
    // A load every 2 s for 30 minutes, every third a "BOX": about 300 and 600, less those
    // still on their way.
    EXPECT_GT(run.nSink[0], 280);
    EXPECT_LE(run.nSink[0], 300);
    EXPECT_GT(run.nSink[1] + run.nSink[2], 570);
    EXPECT_LE(std::abs(run.nSink[1] - run.nSink[2]), 1);
    EXPECT_LE(std::abs(run.nSink[1] + run.nSink[2] - 2 * run.nSink[0]), 2);
    EXPECT_EQ(run.nFlagAt59, 0);
    EXPECT_EQ(run.nFlagAt61, 1);
    EXPECT_EQ(run.nWindowAt4, 0);
    EXPECT_EQ(run.nWindowAt6, 1);
    EXPECT_EQ(run.nWindowAt11, 0);
    EXPECT_EQ(run.nWindowsClosed, 1);

    const SRun again = RunModel(bytes);
    EXPECT_EQ(again.trace, run.trace);
}
