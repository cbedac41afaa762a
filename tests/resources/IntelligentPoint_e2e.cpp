// The intelligent-point model run headless for 30 simulated minutes: the point's one rule sends
// the loads in strict turn to its three lines, so that each sink gets every third load, the rule
// counts them, and a copy read back from the same bytes runs the same way.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/intelligent/GLIntelligentPoint.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SPointRun
{
    std::vector<int> trace; // per second: loads accepted by the three sinks
    int nSink[3] = {0, 0, 0};
    int nCounted = 0;
    int nOutOfTurn = 0; // a sink that got a load before the one whose turn it was
};

// An outside controller that decides about the point's loads: it keeps the questions it is sent
// until the test answers them, as the program hands its messages on once per tick.
class CQuestionedController : public CGLElement
{
public:
    CQuestionedController() { m_strName = "CTRL"; }
    void ExecuteCommand(CMessage* pMessage) override { m_Questions.emplace_back(pMessage); }
    // Every question kept is answered "this" with the command (null: left unanswered); the
    // loads asked about are noted in asked.
    void AnswerEach(CGLIntelligentPoint& point, const char* pszCommand,
                    std::vector<std::string>& asked)
    {
        for (const std::unique_ptr<CMessage>& pQuestion : m_Questions)
        {
            const std::string strLoad = pQuestion->GetStringParam("ArrivedElementName");
            asked.push_back(strLoad);
            if (pszCommand == nullptr)
                continue;
            auto* pAnswer = new CMessage;
            pAnswer->SetCommand("ExecUpdateEvent");
            pAnswer->SetOriginName(m_strName);
            pAnswer->SetStringParam("ArrivedElementName", strLoad);
            pAnswer->SetStringParam("NextDeviceName", "this");
            pAnswer->SetStringParam("ExecCommandName", pszCommand);
            point.ExecuteCommand(pAnswer);
        }
        m_Questions.clear();
    }
    std::vector<std::unique_ptr<CMessage>> m_Questions;
};

// A run of steps of 1 s in sub-steps of 0.1 s, without end.
void StartRun(CQoremuDoc& doc)
{
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
}

// The point of the model in doc (null when there is none).
CGLIntelligentPoint* FindPoint(CQoremuDoc& doc)
{
    CGLIntelligentPoint* pPoint = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLIntelligentPoint*>(p))
            pPoint = pFound;
    return pPoint;
}

// The intelligent-point model opened in doc, its point asking ctrl about every load that comes,
// and its run started; null (and a failure) without the point.
CGLIntelligentPoint* OpenAskingPoint(CQoremuDoc& doc, CQuestionedController& ctrl)
{
    CQoremuDoc built;
    BuildIntelligentPointModel(built);
    EXPECT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    CGLIntelligentPoint* pPoint = FindPoint(doc);
    if (pPoint == nullptr)
    {
        ADD_FAILURE() << "no intelligent point";
        return nullptr;
    }
    pPoint->AddNeighbour2(ctrl.m_strName, &ctrl);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetUpdateEvent");
    pSubscribe->SetOriginName(ctrl.m_strName);
    pSubscribe->SetText6("ArrivedBox");
    pSubscribe->SetStringParam("PreviousDeviceName", "ANY");
    pPoint->ExecuteCommand(pSubscribe);
    EXPECT_EQ(pPoint->GetUpdateEvents().size(), 1u);
    StartRun(doc);
    return pPoint;
}

SPointRun RunPointModel(const std::vector<std::uint8_t>& bytes)
{
    SPointRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(ReadModelBytes(doc, bytes));
    CGLIntelligentPoint* pPoint = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLIntelligentPoint*>(p))
            pPoint = pFound;
    if (pPoint == nullptr || pPoint->GetRules().GetCount() != 1 ||
        pPoint->GetNextDeviceMap().GetCount() != 3)
    {
        ADD_FAILURE() << "no intelligent point with its rule and three lines";
        return run;
    }
    CGLPartSink* sinks[3];
    for (int i = 0; i < 3; ++i)
    {
        sinks[i] = dynamic_cast<CGLPartSink*>(
            pPoint->GetNextDeviceMap().GetOrder()[static_cast<std::size_t>(i)]->GetNextDevice());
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
    int nTotal = 0;
    for (int nSecond = 1; nSecond <= 1800; ++nSecond)
    {
        doc.SimulationStep();
        for (int i = 0; i < 3; ++i)
        {
            const int n = sinks[i]->GetAcceptedCount();
            run.trace.push_back(n);
            // In strict turn the first line is never behind a later one, and never more than
            // one load ahead of the last.
            if (i > 0 && n > sinks[0]->GetAcceptedCount())
                ++run.nOutOfTurn;
            nTotal = n;
        }
        if (sinks[0]->GetAcceptedCount() > nTotal + 1)
            ++run.nOutOfTurn;
    }
    for (int i = 0; i < 3; ++i)
        run.nSink[i] = sinks[i]->GetAcceptedCount();
    run.nCounted = pPoint->GetCounter(1);
    return run;
}
} // namespace

TEST(IntelligentPoint, AStrictTurnSendsEveryThirdLoadToEachSinkAndTheModelRunsTheSameAfterReading)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentPointModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical

    const SPointRun run = RunPointModel(bytes);
    EXPECT_EQ(run.nOutOfTurn, 0);
    // A load every 2 s for 30 minutes: about 300 per sink, less those still on their way.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GT(run.nSink[i], 290) << i;
        EXPECT_LE(run.nSink[i], 300) << i;
        EXPECT_LE(std::abs(run.nSink[i] - run.nSink[0]), 1) << i;
    }
    // Every load that passed was counted by the rule.
    EXPECT_GE(run.nCounted, run.nSink[0] + run.nSink[1] + run.nSink[2]);
    EXPECT_LE(run.nCounted, run.nSink[0] + run.nSink[1] + run.nSink[2] + 6);

    const SPointRun again = RunPointModel(bytes);
    EXPECT_EQ(again.trace, run.trace);
}

// A box the point is told to make while it has no line to send it to waits in the point, and
// goes down a line to its sink once the lines are linked again.
TEST(IntelligentPoint, ABoxMadeWhileNoLineIsLinkedWaitsAndGoesOnOnceOneIs)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildIntelligentPointModel(doc);
    CGLIntelligentPoint* pPoint = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLIntelligentPoint*>(p))
            pPoint = pFound;
    ASSERT_NE(pPoint, nullptr);
    const std::vector<CGLElement*> lines = pPoint->GetNextDeviceMap().GetOrder();
    ASSERT_EQ(lines.size(), 3u);
    for (CGLElement* p : lines)
        pPoint->RemoveFromDeviceMaps(p);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    auto* pMake = new CMessage;
    pMake->SetCommand("AddBox");
    pPoint->ExecuteCommand(pMake);
    ASSERT_EQ(pPoint->GetPendingLoads().size(), 1u);
    CGLElement* pBox = pPoint->GetPendingLoads().front();
    const std::string strBox = pBox->m_strName;
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pPoint->GetPendingLoads().size(), 1u);
    EXPECT_EQ(pPoint->GetPendingLoads().front(), pBox);
    for (CGLElement* p : lines)
    {
        auto* pLink = new CMessage;
        pLink->SetCommand("SetNextDevice");
        pLink->SetStringParam("NextDeviceName", p->m_strName);
        pPoint->ExecuteCommand(pLink);
    }
    int nAccepted = 0;
    for (int i = 0; i < 60; ++i)
        doc.SimulationStep();
    EXPECT_TRUE(pPoint->GetPendingLoads().empty());
    for (CGLElement* p : lines)
        nAccepted += dynamic_cast<CGLPartSink*>(p->GetNextDevice())->GetAcceptedCount();
    EXPECT_GT(nAccepted, 0);
    EXPECT_EQ(doc.FindElementByName(strBox), nullptr) << strBox << " still in the model";
}

// A run reset clears the point's counters and whose turn it was: the first load of the new run
// goes down the first line again, while the rule, the lines and the chosen next element stay.
TEST(IntelligentPoint, ARunResetStartsTheTurnAgainAtTheFirstLineAndClearsTheCounters)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildIntelligentPointModel(doc);
    CGLIntelligentPoint* pPoint = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLIntelligentPoint*>(p))
            pPoint = pFound;
    ASSERT_NE(pPoint, nullptr);
    const std::vector<CGLElement*> lines = pPoint->GetNextDeviceMap().GetOrder();
    ASSERT_EQ(lines.size(), 3u);
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    // Run a minute, then on until the first line has just taken a load: the second line's turn.
    for (int i = 0; i < 60; ++i)
        doc.SimulationStep();
    for (int i = 0; i < 60 && pPoint->GetLastNextDeviceName() != lines[0]->m_strName; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pPoint->GetLastNextDeviceName(), lines[0]->m_strName);
    const int nCountedBefore = pPoint->GetCounter(1);
    ASSERT_GT(nCountedBefore, 10);
    CGLElement* const pTarget = pPoint->GetNextTarget();

    doc.OnSimulationReset();
    EXPECT_EQ(pPoint->GetCounter(1), 0);
    EXPECT_EQ(pPoint->GetLastNextDeviceName(), "");
    EXPECT_EQ(pPoint->GetRules().GetCount(), 1u);
    EXPECT_EQ(pPoint->GetNextDeviceMap().GetOrder(), lines);
    EXPECT_EQ(pPoint->GetNextTarget(), pTarget);

    doc.ResetClock();
    doc.StartSimulation();
    for (int i = 0; i < 60 && pPoint->GetLastNextDeviceName().empty(); ++i)
        doc.SimulationStep();
    EXPECT_EQ(pPoint->GetLastNextDeviceName(), lines[0]->m_strName);
    EXPECT_GE(pPoint->GetCounter(1), 1);
    EXPECT_LT(pPoint->GetCounter(1), nCountedBefore);
}

// A box or a pallet the point made that waits in it while no line is linked is kept when the
// model is saved mid-run: the model opened again still has it waiting in the point, and it goes
// down a line to its sink once the lines are linked there.
TEST(IntelligentPoint, AMadeLoadWaitingWhenTheModelIsSavedStillWaitsAfterReopening)
{
    RegisterAllClasses();
    for (const char* pszCommand : {"AddBox", "AddPallet"})
    {
        SCOPED_TRACE(pszCommand);
        CQoremuDoc doc;
        BuildIntelligentPointModel(doc);
        const auto pointOf = [](CQoremuDoc& d)
        {
            CGLIntelligentPoint* pFound = nullptr;
            for (CGLElement* p : d.GetElements())
                if (auto* pPoint = dynamic_cast<CGLIntelligentPoint*>(p))
                    pFound = pPoint;
            return pFound;
        };
        CGLIntelligentPoint* pPoint = pointOf(doc);
        ASSERT_NE(pPoint, nullptr);
        std::vector<std::string> lineNames;
        for (CGLElement* p : pPoint->GetNextDeviceMap().GetOrder())
            lineNames.push_back(p->m_strName);
        ASSERT_EQ(lineNames.size(), 3u);
        for (CGLElement* p : std::vector<CGLElement*>(pPoint->GetNextDeviceMap().GetOrder()))
            pPoint->RemoveFromDeviceMaps(p);
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
        doc.ResetClock();
        doc.StartSimulation();
        auto* pMake = new CMessage;
        pMake->SetCommand(pszCommand);
        pPoint->ExecuteCommand(pMake);
        ASSERT_EQ(pPoint->GetPendingLoads().size(), 1u);
        const std::string strLoad = pPoint->GetPendingLoads().front()->m_strName;
        doc.SimulationStep();

        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc), &strError)) << strError;
        CGLIntelligentPoint* pCopy = pointOf(reopened);
        ASSERT_NE(pCopy, nullptr);
        ASSERT_EQ(pCopy->GetPendingLoads().size(), 1u);
        EXPECT_EQ(pCopy->GetPendingLoads().front(), reopened.FindElementByName(strLoad));
        reopened.SetEndTime(0);
        reopened.SetFixedStep(1.0);
        reopened.SetMaxSubStep(0.1);
        reopened.StartSimulation();
        for (const std::string& strName : lineNames)
        {
            auto* pLink = new CMessage;
            pLink->SetCommand("SetNextDevice");
            pLink->SetStringParam("NextDeviceName", strName);
            pCopy->ExecuteCommand(pLink);
        }
        for (int i = 0; i < 60; ++i)
            reopened.SimulationStep();
        EXPECT_TRUE(pCopy->GetPendingLoads().empty());
        int nAccepted = 0;
        for (const std::string& strName : lineNames)
            nAccepted +=
                dynamic_cast<CGLPartSink*>(reopened.FindElementByName(strName)->GetNextDevice())
                    ->GetAcceptedCount();
        EXPECT_GT(nAccepted, 0);
        EXPECT_EQ(reopened.FindElementByName(strLoad), nullptr) << strLoad << " still in the model";
    }
}

// Saved mid-run after the point handed its first, second, third or fourth load on, the model
// opened again goes on with the strict turn where it stood: the next load goes down the line
// after the one that took the last, and the three lines take their loads second for second as in
// the unsaved model.
TEST(IntelligentPoint, AModelSavedMidRunGoesOnWithTheStrictTurnWhereItStood)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentPointModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    // The loads each line took so far: those on its conveyor and those its sink accepted.
    const auto takenByLines = [](CQoremuDoc& d)
    {
        std::vector<std::size_t> taken;
        for (CGLElement* p : d.GetElements())
            if (auto* pPoint = dynamic_cast<CGLIntelligentPoint*>(p))
                for (CGLElement* pLine : pPoint->GetNextDeviceMap().GetOrder())
                    taken.push_back(
                        pLine->m_WorkList.size() +
                        static_cast<std::size_t>(dynamic_cast<CGLPartSink*>(pLine->GetNextDevice())
                                                     ->GetAcceptedCount()));
        return taken;
    };
    const auto startRun = [](CQoremuDoc& d)
    {
        d.SetEndTime(0);
        d.SetFixedStep(1.0);
        d.SetMaxSubStep(0.1);
        d.StartSimulation();
    };
    for (const std::size_t nHandedOn : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(nHandedOn);
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        doc.ResetClock();
        startRun(doc);
        std::vector<std::size_t> taken = takenByLines(doc);
        ASSERT_EQ(taken.size(), 3u);
        for (int i = 0; i < 600 && taken[0] + taken[1] + taken[2] < nHandedOn; ++i)
        {
            doc.SimulationStep();
            taken = takenByLines(doc);
        }
        ASSERT_EQ(taken[0] + taken[1] + taken[2], nHandedOn);

        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc), &strError)) << strError;
        startRun(reopened);
        const std::vector<std::size_t> atSave = taken;
        int nNextLine = -1; // the line that takes the first load after the save
        for (int nSecond = 1; nSecond <= 60; ++nSecond)
        {
            doc.SimulationStep();
            reopened.SimulationStep();
            const std::vector<std::size_t> copied = takenByLines(reopened);
            ASSERT_EQ(copied, takenByLines(doc)) << "second " << nSecond;
            for (int k = 0; k < 3 && nNextLine < 0; ++k)
                if (copied[static_cast<std::size_t>(k)] > atSave[static_cast<std::size_t>(k)])
                    nNextLine = k;
        }
        EXPECT_EQ(nNextLine, static_cast<int>(nHandedOn % 3));
    }
}

// An outside controller that has every load deleted at the point: each answer is used up with
// its load, so that a run of days keeps no answer for loads long gone (the point and the model
// file would grow by one answer per load), and a load that later comes by under the name of a
// gone one, once the element numbers have gone round, is asked about like any other.
TEST(IntelligentPoint, AnswersThatDeleteLoadsGoWithTheirLoadsAndALoadOfAReusedNameIsAskedAgain)
{
    RegisterAllClasses();
    CQuestionedController ctrl; // outlives the model that names it
    CQoremuDoc doc;
    CGLIntelligentPoint* pPoint = OpenAskingPoint(doc, ctrl);
    ASSERT_NE(pPoint, nullptr);
    std::vector<std::string> asked;
    const auto answerEach = [&] { ctrl.AnswerEach(*pPoint, "DeleteBox", asked); };
    for (int i = 0; i < 300; ++i) // five minutes of a load every 2 s
    {
        doc.SimulationStep();
        answerEach();
    }
    ASSERT_GT(asked.size(), 100u);
    std::size_t nKept = 0;
    for (const std::string& strLoad : asked)
        if (doc.FindElementByName(strLoad) == nullptr && pPoint->HasAnswer(strLoad))
            ++nKept;
    EXPECT_EQ(nKept, 0u) << "answers kept for deleted loads";
    for (CGLElement* p : doc.GetElements())
        EXPECT_EQ(p->GetParentDevice() == pPoint, false) << p->m_strName << " kept in the point";

    // The element numbers go round after 99999, as they do in a run of days: the next load the
    // source makes takes the name of the first load the controller had deleted.
    const std::string strFirst = asked.front();
    ASSERT_EQ(doc.FindElementByName(strFirst), nullptr);
    const int nFirstId = std::atoi(strFirst.substr(strFirst.size() - 5).c_str());
    doc.SetElementIdCounter(100000 + nFirstId - 1);
    const std::size_t nAskedBefore = asked.size();
    bool bMade = false, bAskedAgain = false;
    for (int i = 0; i < 10 && !bAskedAgain; ++i)
    {
        doc.SimulationStep();
        bMade = bMade || doc.FindElementByName(strFirst) != nullptr;
        for (const std::unique_ptr<CMessage>& pQuestion : ctrl.m_Questions)
            bAskedAgain =
                bAskedAgain || pQuestion->GetStringParam("ArrivedElementName") == strFirst;
        answerEach();
    }
    EXPECT_TRUE(bMade) << strFirst << " was not made again";
    EXPECT_TRUE(bAskedAgain) << strFirst << " was dealt with on the answer to its namesake";
    EXPECT_GT(asked.size(), nAskedBefore);
}

// A load that goes while the point holds a question or an answer for it leaves neither behind,
// whichever way it goes: the user deletes it while it waits for its answer (also in a model
// saved with the question out and opened again), a run reset takes it, or the user deletes it
// after an answer has kept it in the point. Once the element numbers
// have gone round, a load of the same name is asked about like any other (left behind, the mark
// made it wait for ever unasked, the answer kept it in the point unasked). A load the user deletes
// while the run stands is kept by the undo history, which a run started by the remote START keeps:
// its mark stays while the history may give the load back, yet a later load of its name is asked
// about all the same.
TEST(IntelligentPoint, AGoneLoadLeavesNoQuestionNorAnswerAndALoadOfItsNameIsAskedAgain)
{
    RegisterAllClasses();
    enum EWay
    {
        DELETED_WAITING,
        REOPENED_DELETED_WAITING, // the model saved with the question out and opened again
        RESET_WAITING,
        DELETED_KEPT,
        DELETED_STOPPED // deleted while the run stands, then the remote START
    };
    for (const EWay way :
         {DELETED_WAITING, REOPENED_DELETED_WAITING, RESET_WAITING, DELETED_KEPT, DELETED_STOPPED})
    {
        SCOPED_TRACE(way);
        CQuestionedController ctrl; // outlives the model that names it
        CQoremuDoc doc;
        CQoremuDoc reopened;
        CQoremuDoc* pDoc = &doc;
        CGLIntelligentPoint* pPoint = OpenAskingPoint(doc, ctrl);
        ASSERT_NE(pPoint, nullptr);
        std::vector<std::string> asked;
        const auto answerEach = [&](const char* pszCommand)
        { ctrl.AnswerEach(*pPoint, pszCommand, asked); };
        // The first load is asked about and left unanswered, or answered to stay in the point.
        for (int i = 0; i < 20 && asked.empty(); ++i)
        {
            doc.SimulationStep();
            answerEach(way == DELETED_KEPT ? "AddBox" : nullptr);
        }
        ASSERT_EQ(asked.size(), 1u);
        const std::string strFirst = asked.front();
        CGLElement* pFirst = doc.FindElementByName(strFirst);
        ASSERT_NE(pFirst, nullptr);
        if (way == DELETED_KEPT)
        {
            for (int i = 0; i < 60 && pFirst->GetParentDevice() != pPoint; ++i)
                doc.SimulationStep(); // handed over into the point
            ASSERT_EQ(pFirst->GetParentDevice(), pPoint);
            ASSERT_TRUE(pPoint->HasAnswer(strFirst));
        }
        else
            ASSERT_TRUE(pPoint->IsAwaitingAnswer(strFirst));
        if (way == REOPENED_DELETED_WAITING)
        {
            ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc)));
            pDoc = &reopened;
            pPoint = FindPoint(reopened);
            ASSERT_NE(pPoint, nullptr);
            pPoint->AddNeighbour2(ctrl.m_strName, &ctrl);
            ASSERT_TRUE(pPoint->IsAwaitingAnswer(strFirst));
            pFirst = reopened.FindElementByName(strFirst);
            ASSERT_NE(pFirst, nullptr);
            StartRun(reopened);
        }

        if (way == RESET_WAITING)
        {
            pDoc->OnSimulationReset();
            pDoc->StartSimulation();
        }
        else if (way == DELETED_STOPPED)
        {
            pDoc->StopSimulation(1, 0);
            pDoc->ClearSelection();
            pDoc->SelectElement(pFirst);
            pDoc->OnDelete();
            ASSERT_TRUE(pDoc->CanUndo()) << "the history keeps the load";
            std::string strReply;
            pDoc->ExecuteRemoteCommand("START", strReply);
            ASSERT_FALSE(pDoc->GetUndoManager()->GetUndoList().empty())
                << "the remote start keeps the history";
        }
        else
        {
            pDoc->ClearSelection();
            pDoc->SelectElement(pFirst);
            pDoc->OnDelete();
            pDoc->SimulationStep(); // a deletion in a run is made at the end of the step
            answerEach("DeleteBox");
        }
        ASSERT_EQ(pDoc->FindElementByName(strFirst), nullptr);
        if (way != DELETED_STOPPED)
        {
            EXPECT_FALSE(pPoint->IsAwaitingAnswer(strFirst));
            EXPECT_FALSE(pPoint->HasAnswer(strFirst));
        }

        // The next load the source makes takes the gone one's name.
        const int nFirstId = std::atoi(strFirst.substr(strFirst.size() - 5).c_str());
        pDoc->SetElementIdCounter(100000 + nFirstId - 1);
        asked.clear();
        bool bMade = false;
        for (int i = 0; i < 60; ++i)
        {
            pDoc->SimulationStep();
            bMade = bMade || pDoc->FindElementByName(strFirst) != nullptr;
            answerEach("DeleteBox");
        }
        EXPECT_TRUE(bMade) << strFirst << " was not made again";
        EXPECT_NE(std::find(asked.begin(), asked.end(), strFirst), asked.end())
            << strFirst << " was not asked about";
    }
}
