// The batch-device model run headless for 30 simulated minutes: the bar-code rule sends exactly
// the "BOX" loads to the first line, the turn shares the others between the second and third,
// the state rules raise Flag1 after a minute, and a copy read back from the same bytes runs the
// same way. The schedule manager's row opens the device's window from minute 5 to minute 10,
// which a state rule reads. A batch operator's batches start again in a second run after the
// run reset, which drops the operator's reserved list; a job manager under the operator works
// only from the start of its batch and reports the batch's end.
#include "control/GLBatchOperator.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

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

// The model saved at 5.5 minutes, with its window open, its timer past a minute and its turn
// half way, and opened again: the opened copy goes on as the unsaved model does, load for load,
// with the same variables, window and next device in turn.
TEST(BatchDevices, AModelSavedMidRunGoesOnAsTheUnsavedOne)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildBatchDevicesModel(doc);
    const auto prepare = [](CQoremuDoc& d)
    {
        d.SetEndTime(0);
        d.SetFixedStep(1.0);
        d.SetMaxSubStep(0.1);
    };
    prepare(doc);
    doc.ResetClock();
    doc.StartSimulation();
    for (int nSecond = 1; nSecond <= 333; ++nSecond)
        doc.SimulationStep();
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
    prepare(copy);
    copy.StartSimulation();
    const auto device = [](CQoremuDoc& d) -> CGLBatchDevice*
    {
        for (CGLElement* p : d.GetElements())
            if (auto* pBatch = dynamic_cast<CGLBatchDevice*>(p))
                return pBatch;
        return nullptr;
    };
    CGLBatchDevice* pDevice = device(doc);
    CGLBatchDevice* pCopy = device(copy);
    ASSERT_NE(pDevice, nullptr);
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pDevice->GetLastDevice(), nullptr);
    ASSERT_NE(pCopy->GetLastDevice(), nullptr);
    EXPECT_EQ(pCopy->GetLastDevice()->m_strName, pDevice->GetLastDevice()->m_strName);
    EXPECT_EQ(pDevice->GetCounter(0), 333);
    EXPECT_EQ(pDevice->GetStartStopFlag(), 1);
    const auto state = [](CGLBatchDevice* p)
    {
        std::string s = std::to_string(p->GetCounter(0)) + " " + std::to_string(p->GetFlag(0)) +
                        std::to_string(p->GetFlag(1)) + " " +
                        std::to_string(p->GetStartStopFlag()) + " " +
                        std::to_string(p->GetStartStopCounter()) + " ";
        for (const CGLElement* pNext : p->GetNextDeviceMap())
            s += pNext->m_strName + ":" + std::to_string(pNext->GetWorkList().size()) + " ";
        return s + (p->GetLastDevice() != nullptr ? p->GetLastDevice()->m_strName : "-");
    };
    for (int nSecond = 334; nSecond <= 700; ++nSecond)
    {
        SCOPED_TRACE(nSecond);
        doc.SimulationStep();
        copy.SimulationStep();
        ASSERT_EQ(state(pCopy), state(pDevice));
    }
    EXPECT_EQ(pDevice->GetStartStopFlag(), 0); // the window closed at minute 10 in both
    EXPECT_EQ(pDevice->GetStartStopCounter(), 1);
}

// A rule that paints its device paints every batch device of the device's group with it, and
// nothing else of the group.
TEST(BatchDevices, ARuleColourPaintsTheBatchDevicesOfTheGroup)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc);
    auto* pFirst = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 0.0f, 0.0f);
    auto* pSecond = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 2.0f, 0.0f);
    auto* pOutside = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 4.0f, 0.0f);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 2.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pOutside, nullptr);
    ASSERT_NE(pSink, nullptr);
    const float fSinkRed = pSink->GetColor1R(), fSinkBlue = pSink->GetColor1B();
    doc.SelectElement(pFirst);
    doc.SelectElement(pSecond);
    doc.SelectElement(pSink);
    doc.OnGroup();
    ASSERT_NE(pSecond->GetAttachedTo(), nullptr);
    ASSERT_EQ(pSecond->GetAttachedTo(), pFirst->GetAttachedTo());
    CBatchDeviceExpr* pPaint = NewBatchRule(pFirst, "PAINT", false);
    pPaint->m_TrueBranch.m_bEnabled = 1;
    pPaint->m_TrueBranch.m_bSetColor = 1;
    pPaint->m_TrueBranch.m_fRed = 0.0f;
    pPaint->m_TrueBranch.m_fGreen = 0.25f;
    pPaint->m_TrueBranch.m_fBlue = 1.0f;
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.ResetClock();
    doc.StartSimulation();
    doc.SimulationStep();
    for (CGLBatchDevice* p : {pFirst, pSecond})
    {
        SCOPED_TRACE(p->m_strName);
        EXPECT_FLOAT_EQ(p->GetColor1R(), 0.0f);
        EXPECT_FLOAT_EQ(p->GetColor1G(), 0.25f);
        EXPECT_FLOAT_EQ(p->GetColor1B(), 1.0f);
    }
    EXPECT_FLOAT_EQ(pOutside->GetColor1R(), 1.0f); // not in the group: its own red
    EXPECT_FLOAT_EQ(pSink->GetColor1R(), fSinkRed);
    EXPECT_FLOAT_EQ(pSink->GetColor1B(), fSinkBlue);
}

// A window planned by times of day alone counts them from the model's start date-time: in steps
// of half a second from 15 Jan 2004 06:00, the window from 08:30 to 08:31 opens in the step that
// ends 8 h 30 min 1.5 s after the start, not in the one before, and closes as late past 08:31.
TEST(BatchDevices, AWindowByTimesOfDayCountsFromTheStartOfTheModel)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc);
    auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 0.0f, 0.0f);
    ASSERT_NE(pDevice, nullptr);
    doc.SetStartDate(CDateTime(2004, 1, 15, 6, 0, 0));
    pDevice->LoadSchedule({{"B1", pDevice->m_strName, "", "08:30", "08:31", "", "", "", ""}});
    doc.SetEndTime(0);
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.5);
    doc.ResetClock();
    doc.StartSimulation();
    std::vector<std::pair<double, int>> changes; // seconds after the start, new flag
    int nFlag = 0;
    for (int nStep = 1; nStep <= 2 * (8 * 3600 + 32 * 60); ++nStep)
    {
        doc.SimulationStep();
        if (pDevice->GetStartStopFlag() != nFlag)
        {
            nFlag = pDevice->GetStartStopFlag();
            changes.emplace_back(nStep * 0.5, nFlag);
        }
    }
    const std::vector<std::pair<double, int>> expected = {{8 * 3600 + 30 * 60 + 1.5, 1},
                                                          {8 * 3600 + 31 * 60 + 1.5, 0}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(pDevice->GetStartStopCounter(), 1);
    ASSERT_EQ(pDevice->GetScheduleList().size(), 1u);
    EXPECT_EQ(pDevice->GetScheduleList()[0]->m_strActualStart, "01/15/2004 14:30");
    EXPECT_EQ(pDevice->GetScheduleList()[0]->m_strActualEnd, "01/15/2004 14:31");
}

namespace
{
// A line through a loading device: a part source -> a conveyor (pIn) -> the device -> a conveyor
// -> a sink. The device's batch is an empty batch file, so every carrier it passes ends the batch.
void AddLoadingDeviceLine(CModelBuilder& b, const std::string& strFirst, CGLElement*& pIn,
                          CGLNizumiDevice*& pDevice)
{
    CGLElement* pSource = AddBoxSource(b, -6.0f, 0.0f, 5.0, 0.4, 0.3, 0.2);
    pIn = AddStraightConveyor(b, -4.0f, 0.0f, 3.0);
    b.Connect(pSource, pIn);
    pDevice =
        dynamic_cast<CGLNizumiDevice*>(b.Create("CGLNizumiDevice", "NIZUMI_DEVICE_", -1.5f, 0.0f));
    ASSERT_NE(pDevice, nullptr);
    b.Connect(pIn, pDevice);
    CGLElement* pOut = AddStraightConveyor(b, 1.0f, 0.0f, 3.0);
    b.Connect(pDevice, pOut);
    b.Connect(pOut, b.Create("CGLPartSink", "PART_SINK_", 4.0f, 0.0f));
    std::ofstream(strFirst).flush();
    ASSERT_EQ(pDevice->StartBatchFile(strFirst), 1);
}

// The line, its device's batch 1 of area 99. The batch operator, which resets the device and
// hears of every batch it starts (ControlConnect1), holds two announced batches, 1 and 2, of area
// 99, and an object in its reserved list, as a model of an older edition may bring.
void BuildLoadingDeviceBatchModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 16.0, 8.0);
    const std::string strFirst = strFolder + "/E1994567.csv";
    CGLElement* pIn = nullptr;
    CGLNizumiDevice* pDevice = nullptr;
    AddLoadingDeviceLine(b, strFirst, pIn, pDevice);
    if (pDevice == nullptr)
        return;
    auto* pOperator = dynamic_cast<CGLBatchOperator*>(
        b.Create("CGLBatchOperator", "BATCH_OPERATOR_", -1.5f, 3.0f));
    ASSERT_NE(pOperator, nullptr);
    b.ConnectNamed("ControlConnect1", pOperator, pDevice);
    for (const std::string& strPath : {strFirst, strFolder + "/E2994567.csv"})
    {
        pOperator->AddBatchRecord(strPath, "08:00");
        pOperator->AnnounceBatchFile(strPath, nullptr);
    }
    auto* pReserved = new CStringArray;
    pReserved->m_aTexts = {"from an older model"};
    pOperator->GetReservedList().push_back(pReserved);
    doc.SetModifiedFlag(false);
}

struct SBatchRun
{
    std::vector<int> status;
    std::string strStartedAt;
    int nSunk = 0;
};

// A run of a minute in steps of one second.
SBatchRun RunBatchModel(CQoremuDoc& doc, CGLBatchOperator& op)
{
    SBatchRun run;
    StartFixedStepRun(doc, 1.0, 0.1);
    for (int i = 0; i < 60; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);
    for (int i = 0; i < op.GetBatchInfoCount(); ++i)
        run.status.push_back(op.GetStatus(i));
    run.strStartedAt = op.GetBatchInfoList()[0]->m_strStartedAt;
    if (auto* pSink = FirstElementOf<CGLPartSink>(doc))
        run.nSunk = pSink->GetAcceptedCount();
    return run;
}
} // namespace

// Two runs in a row with the run reset between them: in each, the loading device ends its batch
// with the first carrier it passes on, and the operator starts the waiting batch 1 of area 99
// (batch 2 waits). The reset puts the records back as the model brought them, so the second run
// starts batch 1 again; it deletes the reserved list, which nothing reads.
TEST(BatchOperatorModel, ASecondRunAfterTheResetStartsTheBatchesAgainWithoutTheReservedList)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_batchop_");
    {
        CQoremuDoc built;
        BuildLoadingDeviceBatchModel(built, strFolder);
        if (HasFatalFailure())
            return;
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pOperator = FirstElementOf<CGLBatchOperator>(doc);
        ASSERT_NE(pOperator, nullptr);
        ASSERT_EQ(pOperator->GetBatchInfoCount(), 2);
        EXPECT_EQ(pOperator->GetStatus(0), 2);
        ASSERT_EQ(pOperator->GetReservedList().size(), 1u) << "read from the model file";

        const SBatchRun first = RunBatchModel(doc, *pOperator);
        EXPECT_EQ(first.status, (std::vector<int>{3, 2}));
        EXPECT_FALSE(first.strStartedAt.empty());
        EXPECT_GT(first.nSunk, 5);
        EXPECT_EQ(pOperator->GetReservedList().size(), 1u) << "a run alone keeps it";

        doc.OnSimulationReset();
        EXPECT_TRUE(pOperator->GetReservedList().empty());
        EXPECT_EQ(pOperator->GetStatus(0), 2) << "waiting again, as the model brought it";
        EXPECT_TRUE(pOperator->GetBatchInfoList()[0]->m_strStartedAt.empty());

        const SBatchRun second = RunBatchModel(doc, *pOperator);
        EXPECT_EQ(second.status, first.status);
        EXPECT_FALSE(second.strStartedAt.empty());
        EXPECT_EQ(second.nSunk, first.nSunk);

        // Saved after the reset, the model keeps both records and no reserved object.
        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopy = FirstElementOf<CGLBatchOperator>(copy);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetBatchInfoCount(), 2);
        EXPECT_TRUE(pCopy->GetReservedList().empty());
    }
    std::filesystem::remove_all(strFolder);
}

// A model saved in the middle of a run, opened again and reset, starts the batches again as the
// unsaved model does after its reset: the reset gives each record back what the model brought,
// not the state the run had moved it to when it was saved.
TEST(BatchOperatorModel, AModelSavedMidRunAndResetStartsItsBatchesAsTheUnsavedOne)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_batchop_");
    {
        CQoremuDoc built;
        BuildLoadingDeviceBatchModel(built, strFolder);
        if (HasFatalFailure())
            return;
        const std::vector<std::uint8_t> brought = MakeModelBytes(built);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, brought));
        EXPECT_EQ(WriteModelBytes(doc), brought) << "a model that has not run is written as read";
        auto* pOperator = FirstElementOf<CGLBatchOperator>(doc);
        ASSERT_NE(pOperator, nullptr);
        const SBatchRun first = RunBatchModel(doc, *pOperator);
        ASSERT_EQ(first.status, (std::vector<int>{3, 2}));

        CQoremuDoc copy;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc)));
        auto* pCopy = FirstElementOf<CGLBatchOperator>(copy);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetStatus(0), 3) << "opened as saved, the batch started";
        doc.OnSimulationReset();
        copy.OnSimulationReset();
        for (CGLBatchOperator* p : {pOperator, pCopy})
        {
            EXPECT_EQ(p->GetStatus(0), 2) << "waiting again, as the model brought it";
            EXPECT_TRUE(p->GetBatchInfoList()[0]->m_strStartedAt.empty());
        }
        const SBatchRun second = RunBatchModel(doc, *pOperator);
        const SBatchRun copied = RunBatchModel(copy, *pCopy);
        EXPECT_EQ(copied.status, second.status);
        EXPECT_FALSE(copied.strStartedAt.empty());
        EXPECT_EQ(copied.nSunk, second.nSunk);
    }
    std::filesystem::remove_all(strFolder);
}

namespace
{
// Every trace of the run, with the name of the element it concerns.
class CTracingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.push_back({nKind, strText, pElement != nullptr ? pElement->GetName() : ""});
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    struct STrace
    {
        int nKind;
        std::string strText, strElement;
    };
    std::vector<STrace> m_Traces;
    int Count(int nKind, const std::string& strPart, const std::string& strElement = "") const
    {
        int n = 0;
        for (const STrace& t : m_Traces)
            if (t.nKind == nKind && t.strText.find(strPart) != std::string::npos &&
                (strElement.empty() || t.strElement == strElement))
                ++n;
        return n;
    }
};

// The loading device's line of the model above, whose first conveyor also asks the job manager
// JM_1 (job area 99, two workers) for a worker per box. The batch operator knows the manager
// both ways: the manager waits on it (ControlConnect1) and hears of every batch it starts. The
// manager's current batch file is the device's batch 1; batch 2 waits in its queue.
void BuildManagerUnderOperatorModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 16.0, 12.0);
    const std::string strFirst = strFolder + "/E1994567.csv";
    const std::string strSecond = strFolder + "/E2994567.csv";
    CGLElement* pIn = nullptr;
    CGLNizumiDevice* pDevice = nullptr;
    AddLoadingDeviceLine(b, strFirst, pIn, pDevice);
    if (pDevice == nullptr)
        return;
    std::ofstream(strSecond).flush();

    CGLJobManager* pManager =
        AddManagerWithWorkers(b, "JM_1", -4.0f,
                              {"GOTO,@@JobRequestDeviceName", "WAIT,2", "RETURN_HOME_POS",
                               "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                              2, -4.0f);
    pManager->SetJobArea("99");
    b.ConnectNamed("JobRequestConnect1", pIn, pManager);
    pManager->SetCurrentBatchFile(strFirst);
    pManager->GetBatchFileQueue().push_back(strSecond);

    auto* pOperator = dynamic_cast<CGLBatchOperator*>(
        b.Create("CGLBatchOperator", "BATCH_OPERATOR_", -1.5f, 3.0f));
    ASSERT_NE(pOperator, nullptr);
    b.ConnectNamed("ControlConnect1", pOperator, pDevice);
    b.ConnectNamed("ControlConnect1", pOperator, pManager);
    b.ConnectNamed("ControlConnect1", pManager, pOperator);
    for (const std::string& strPath : {strFirst, strSecond})
    {
        pOperator->AddBatchRecord(strPath, "08:00");
        pOperator->AnnounceBatchFile(strPath, nullptr);
    }
    doc.SetModifiedFlag(false);
}
} // namespace

// A plain job manager under a batch operator, the model read from its file and run as it is read:
// it hands out nothing until the operator tells it that its current batch (the device's batch 1)
// has started. It then starts the next batch of its queue, batch 2 (the batch number, kind and
// file are those of the file's name), hands the waiting jobs to its workers, and when no job is
// left it reports the end of batch 2, which the operator then starts; batch 1 was started by the
// device.
TEST(BatchOperatorModel, APlainManagerRunsOnlyFromTheStartOfItsBatchAndReportsItsEnd)
{
    RegisterAllClasses();
    const std::string strFolder = qpath::CreateTempFolder("qoremu_batchjm_");
    {
        CQoremuDoc built;
        BuildManagerUnderOperatorModel(built, strFolder);
        if (HasFatalFailure())
            return;
        CTracingDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
        auto* pOperator = FirstElementOf<CGLBatchOperator>(doc);
        auto* pManager = dynamic_cast<CGLJobManager*>(doc.FindElementByName("JM_1"));
        ASSERT_NE(pOperator, nullptr);
        ASSERT_NE(pManager, nullptr);
        ASSERT_EQ(pManager->GetBatchFileQueue().size(), 1u) << "read from the model file";
        ASSERT_EQ(pManager->GetWaitingWorkers().size(), 2u);

        StartFixedStepRun(doc, 0.5, 0.1);
        std::size_t nQueuedBeforeStart = 0, nBusyBeforeStart = 0;
        int nStartStep = -1;
        std::size_t nMostBusy = 0;
        for (int i = 0; i < 240; ++i) // two minutes
        {
            doc.SimulationStep();
            if (nStartStep < 0 && pManager->IsStarted() == 0)
            {
                nQueuedBeforeStart = std::max(nQueuedBeforeStart, pManager->GetJobQueue().size());
                nBusyBeforeStart = std::max(nBusyBeforeStart, pManager->GetBusyWorkers().size());
            }
            else if (nStartStep < 0)
                nStartStep = i;
            nMostBusy = std::max(nMostBusy, pManager->GetBusyWorkers().size());
        }
        doc.StopSimulation(1, 0);

        EXPECT_GE(nQueuedBeforeStart, 1u) << "jobs wait for the batch";
        EXPECT_EQ(nBusyBeforeStart, 0u) << "no worker goes out before the batch starts";
        ASSERT_GT(nStartStep, 0);
        EXPECT_EQ(pManager->GetBatchNoText(), "2");
        EXPECT_EQ(pManager->GetBatchKind(), "45");
        EXPECT_TRUE(pManager->GetBatchFileQueue().empty());
        EXPECT_TRUE(pManager->GetCurrentBatchFile().empty());
        EXPECT_GE(nMostBusy, 1u);
        EXPECT_GE(doc.Count(14, " Report Return of "), 2) << "the jobs were carried out";
        EXPECT_EQ(pManager->IsBatchEndReported(), 1);
        EXPECT_EQ(pOperator->GetStatus(1), 3) << "batch 2 started at the manager's report";
        EXPECT_EQ(doc.Count(20, "E2994567.csv", "JM_1"), 1);
        EXPECT_EQ(doc.Count(20, "E1994567.csv", "JM_1"), 0);
    }
    std::filesystem::remove_all(strFolder);
}

// Deleting a batch device by the menu frees its neighbours, whether the deletion is kept in the
// history or not: the conveyor before it no longer hands loads to it, the one behind it no
// longer names it as its feeder.
TEST(BatchDevices, ADeletedDeviceLeavesNoLinkOnTheConveyorsAroundIt)
{
    for (const int nUndoDepth : {0, 100})
    {
        SCOPED_TRACE(nUndoDepth);
        CQoremuDoc doc;
        CModelBuilder b(doc, 16.0, 8.0);
        CGLElement* pIn = AddStraightConveyor(b, -4.0f, 0.0f, 3.0);
        auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", -1.5f, 0.0f);
        ASSERT_NE(pDevice, nullptr);
        CGLElement* pOut = AddStraightConveyor(b, 1.0f, 0.0f, 3.0);
        b.Connect(pIn, pDevice);
        b.Connect(pDevice, pOut);
        ASSERT_EQ(pIn->GetNextDevice(), pDevice);
        ASSERT_EQ(pOut->GetPreviousDevice(), pDevice);
        doc.SetUndoDepth(nUndoDepth);
        doc.ClearSelection();
        doc.SelectElement(pDevice);
        doc.OnDelete();
        EXPECT_EQ(pIn->GetNextDevice(), nullptr);
        EXPECT_EQ(pOut->GetPreviousDevice(), nullptr);
    }
}

// A state rule "E's Flag1 is TRUE OR D's own Flag2 is TRUE" raises D's Flag3. Deleting E by the
// menu in a run (it leaves the model at the end of the step) makes the first term invalid and
// compiles the condition again without it: with D's Flag2 FALSE the rule no longer holds, while
// with Flag2 TRUE it still does.
TEST(BatchDevices, DeletingTheElementOfAConditionTermLeavesTheRestOfTheCondition)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 16.0, 8.0);
    auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", -1.5f, 0.0f);
    auto* pOther = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 1.5f, 0.0f);
    ASSERT_NE(pDevice, nullptr);
    ASSERT_NE(pOther, nullptr);
    CBatchDeviceExpr* pRule = NewBatchRule(pDevice, "EITHER", false);
    pRule->m_listCondition = {NewBatchTerm(pOther, "Flag1", "", "BOOL", "==", "TRUE"),
                              NewBatchTerm(pDevice, "Flag2", "", "BOOL", "==", "TRUE")};
    pRule->m_listCondition[0]->m_nConnector = CBatchDeviceExprTerm::CONNECT_OR;
    pRule->m_TrueBranch.m_bEnabled = 1;
    pRule->m_listTrueActions = {NewBatchTerm(pDevice, "Flag3", "", "BOOL", "=", "TRUE")};
    std::string strMessage;
    ASSERT_EQ(pRule->Compile(strMessage), 0);
    pOther->SetFlag(0, 1);

    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_EQ(pDevice->GetFlag(2), 1); // E's flag holds the condition

    const std::string strOther = pOther->GetName();
    doc.ClearSelection();
    doc.SelectElement(pOther);
    doc.OnDelete();
    doc.SimulationStep();
    ASSERT_EQ(doc.FindElement(strOther), nullptr);
    EXPECT_EQ(pRule->m_listCondition[0]->m_bValid, 0);
    EXPECT_EQ(pRule->m_listCondition[0]->m_pElement, nullptr);
    ASSERT_EQ(pRule->m_listProgram.size(), 1u); // the second term alone, by its own number
    EXPECT_EQ(pRule->m_listProgram[0]->m_nOp, CBatchDeviceExprObj::OP_TERM);
    EXPECT_EQ(pRule->m_listProgram[0]->m_nOperand, 2);
    pDevice->SetFlag(2, 0);
    doc.SimulationStep();
    EXPECT_EQ(pDevice->GetFlag(2), 0);
    pDevice->SetFlag(1, 1);
    doc.SimulationStep();
    EXPECT_EQ(pDevice->GetFlag(2), 1);
}

// A schedule manager made in a model keeps its default file name and reads nothing: a
// ScheduleData.csv lying where a relative name would lead does not move the start date; the
// rows come with the model, or from a reload of the manager, which also moves the start day.
TEST(BatchDevices, ANewScheduleManagerReadsNoScheduleUntilReloaded)
{
    const std::filesystem::path file =
        std::filesystem::path(qpath::GetProgramFolder()) / "ScheduleData.csv";
    ASSERT_FALSE(std::filesystem::exists(file));
    struct SRemove
    {
        ~SRemove() { std::filesystem::remove(path); }
        std::filesystem::path path;
    } const removeAtEnd{file};
    std::ofstream(file) << "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n";
    CQoremuDoc doc;
    const CDateTime start = doc.GetStartDate();
    CModelBuilder b(doc, 8.0, 8.0);
    auto* pManager = b.CreateAs<CGLBatchDeviceManager>("CGLBatchDeviceManager",
                                                       "BATCH_DEVICE_MANAGER_", 0.0f, 0.0f);
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetDataFileName(), "ScheduleData.csv");
    EXPECT_TRUE(pManager->GetRows().empty());
    EXPECT_EQ(doc.GetStartDate().m_dt, start.m_dt);

    // The reload of the manager in the model reads it and starts the simulation at its batch.
    EXPECT_EQ(pManager->InitializeDeviceLink(), 1);
    EXPECT_EQ(pManager->GetRows().size(), 1u);
    EXPECT_EQ(doc.GetStartDate().m_dt, CDateTime(2004, 1, 15, 8, 0, 0).m_dt);
    EXPECT_EQ(doc.GetStartDay().Format("%Y-%m-%d %H:%M:%S"), "2004-01-15 00:00:00");
}

// A reload of the manager in a running model: the run starts again at the earliest planned start
// of all rows (a two-digit year of 84 is 1984), not at the first row's, and the connected device
// takes its rows, each of which then opens its window when its start comes.
TEST(BatchDevices, AReloadedScheduleStartsTheRunAtItsEarliestBatch)
{
    RegisterAllClasses();
    const std::filesystem::path folder = qpath::CreateTempFolder("batchearliest");
    const std::filesystem::path file = folder / "Plan.csv";
    std::ofstream(file) << "ID,DEVICE,X,START,END,A,B,C,D\n"
                           "B1,IP2_1,x,04/01/15 08:00,04/01/15 09:00,,,,\n"
                           "B2,IP2_1,x,84/01/01 00:10,84/01/01 00:20,,,,\n"
                           "B3,IP2_2,x,84/01/01 00:05,84/01/01 00:30,,,,\n";
    CQoremuDoc doc;
    CModelBuilder b(doc, 8.0, 8.0);
    auto* pManager = b.CreateAs<CGLBatchDeviceManager>("CGLBatchDeviceManager",
                                                       "BATCH_DEVICE_MANAGER_", 0.0f, 0.0f);
    auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 2.0f, 0.0f);
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pDevice, nullptr);
    NameElement(pDevice, "IP2_1");
    AddNamedConnectionPair("BatchScheduleControl", pManager, pDevice);
    pManager->SetDataFileName(file.string());
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(1.0);
    doc.ResetClock();
    doc.StartSimulation();
    for (int i = 0; i < 30; ++i)
        doc.SimulationStep();

    EXPECT_EQ(pManager->InitializeDeviceLink(), 1);
    ASSERT_EQ(pManager->GetRows().size(), 3u);
    EXPECT_EQ(doc.GetStartDate().Format("%Y-%m-%d %H:%M:%S"), "1984-01-01 00:05:00");
    EXPECT_EQ(doc.GetSimulationTime().Format("%Y-%m-%d %H:%M:%S"), "1984-01-01 00:05:00");
    ASSERT_EQ(pDevice->GetScheduleList().size(), 2u);
    EXPECT_EQ(pDevice->GetScheduleList()[1]->m_strPlannedStart, "01/01/1984 00:10:00");

    doc.StartSimulation();
    int nOpenedAt = -1;
    for (int nSecond = 1; nSecond <= 400 && nOpenedAt < 0; ++nSecond)
    {
        doc.SimulationStep();
        if (pDevice->GetStartStopFlag() == 1)
            nOpenedAt = nSecond;
    }
    EXPECT_EQ(nOpenedAt, 302); // B2 at 00:10, five minutes and a second after the start
    EXPECT_EQ(pDevice->GetScheduleList()[0]->m_nState, 1); // B1 waits for 2004
    RemoveNamedConnectionPair("BatchScheduleControl", pManager, pDevice);
    std::filesystem::remove_all(folder);
}

// A reload reads the schedule, and the device takes its rows. In the run the device reports each
// window it closes to the manager: the reports of one run go into one result file beside the
// schedule, after the schedule's rows; the document's run reset closes it, and the next run's
// reports go into the next numbered file.
TEST(BatchDevices, EachRunsReportsGoIntoANewResultFileAfterTheRows)
{
    RegisterAllClasses();
    const std::filesystem::path folder = qpath::CreateTempFolder("batchruns");
    std::ofstream(folder / "ScheduleData.csv")
        << "ID,DEVICE,X,START,END,A,B,C,D\n"
           "B1,IP2_1,x,04/01/15 06:01,04/01/15 06:02,a,b,,\n"
           "B2,IP2_1,x,04/01/15 06:04,04/01/15 06:05,a,b,,\n"
           "B3,IP2_1,x,04/01/15 06:06,04/01/15 06:07,a,b,,\n";
    CQoremuDoc doc;
    CModelBuilder b(doc, 8.0, 8.0);
    auto* pManager = b.CreateAs<CGLBatchDeviceManager>("CGLBatchDeviceManager",
                                                       "BATCH_DEVICE_MANAGER_", 0.0f, 0.0f);
    auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", 2.0f, 0.0f);
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pDevice, nullptr);
    NameElement(pDevice, "IP2_1");
    AddNamedConnectionPair("BatchScheduleControl", pManager, pDevice);
    pManager->SetDataFileName((folder / "ScheduleData.csv").string());
    ASSERT_EQ(pManager->InitializeDeviceLink(), 1);
    ASSERT_EQ(pDevice->GetScheduleList().size(), 3u);
    EXPECT_EQ(doc.GetStartDate().Format("%Y-%m-%d %H:%M:%S"), "2004-01-15 06:01:00");
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(1.0);
    const auto run = [&doc](int nSeconds)
    {
        doc.StartSimulation();
        for (int i = 0; i < nSeconds; ++i)
            doc.SimulationStep();
    };
    run(150); // B1's window, from 06:01 to 06:02
    doc.OnSimulationReset();
    run(420); // B2's and B3's
    doc.OnSimulationReset();
    RemoveNamedConnectionPair("BatchScheduleControl", pManager, pDevice);

    const std::string strRows = "B1,IP2_1,x,04/01/15 06:01,04/01/15 06:02,a,b,,\n"
                                "B2,IP2_1,x,04/01/15 06:04,04/01/15 06:05,a,b,,\n"
                                "B3,IP2_1,x,04/01/15 06:06,04/01/15 06:07,a,b,,\n";
    const auto read = [&folder](const char* pszName)
    {
        std::ifstream in(folder / pszName);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("ScheduleData01.csv"),
              strRows +
                  "B1,IP2_1,,04/01/15 06:01,04/01/15 06:02,a,b,04/01/15 06:01,04/01/15 06:02\n");
    EXPECT_EQ(read("ScheduleData02.csv"),
              strRows +
                  "B2,IP2_1,,04/01/15 06:04,04/01/15 06:05,a,b,04/01/15 06:04,04/01/15 06:05\n"
                  "B3,IP2_1,,04/01/15 06:06,04/01/15 06:07,a,b,04/01/15 06:06,04/01/15 06:07\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "ScheduleData03.csv"));
    std::filesystem::remove_all(folder);
}
