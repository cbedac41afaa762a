#include "control/jobs/GLJobManager.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "tests/support/OpenedModel.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

struct STrace
{
    int nKind;
    std::string strText;
    double dTime;
};

// A worker whose traces are kept for the test.
class CTracingWorker : public CGLInstructionListMan
{
public:
    void Trace(int /*nSeverity*/, int nKind, const std::string& strText, double dTime) override
    {
        m_Traces.push_back({nKind, strText, dTime});
    }
    std::vector<STrace> m_Traces;
};

// A straight conveyor (its input and output points half its Length behind and ahead of its
// position along +X) that answers access and room questions as the test sets them, and counts
// them.
class CGateDevice : public CGLConveyer
{
public:
    CGateDevice(const std::string& strName, CQoremuDoc* pDoc)
        : CGLConveyer(0.0f, 0.0f, 0.0f, strName, 90, pDoc)
    {
    }
    int RequestAccess(CGLElement*, const std::string&, int*, int*, int) override
    {
        ++m_nRequests;
        return m_bGrant ? 1 : 0;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBoxAt(CGLElement* pLoad, const std::string&) override
    {
        return m_bGrant ? AddBox(pLoad) : 0;
    }
    int AddBox(CGLElement* pLoad) override
    {
        m_pBoarded = pLoad;
        pLoad->SetParentDevice(this);
        GetWorkList().push_back(pLoad);
        return 1;
    }
    bool m_bGrant = false;
    int m_nRequests = 0;
    float m_fRoom = 0.0f;
    CGLElement* m_pBoarded = nullptr;
};

// A job manager stand-in: counts the worker's home reports.
class CHomeDesk : public CGLConveyer
{
public:
    CHomeDesk(const std::string& strName, CQoremuDoc* pDoc)
        : CGLConveyer(20.0f, 0.0f, 0.0f, strName, 91, pDoc)
    {
    }
    void ReportReturnHome(CGLElement* /*pRequester*/) override { ++m_nReports; }
    int m_nReports = 0;
};

// An arrival whose device refused the worker.
int RefusedArrival(CGLInstructionListMan& /*w*/, float& /*fTime*/, int& /*nDone*/)
{
    return CGLInstructionListMan::STEP_INTERRUPTED;
}

// A worker of the given form at the origin in a document, fed with text lines.
// An instruction line as the worker's job manager hands it over: the keyword and its arguments
// bound by the command's signature.
void SendLine(CGLInstructionListMan* pWorker, const std::string& strText)
{
    std::string strKeyword;
    Texts args;
    ASSERT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    if (const CCommandSignature* p = FindCommandSignature(strKeyword))
        p->BindArgsToMessage(*pLine, args);
    pWorker->ReceiveTransportInstruction(std::move(pLine));
}

// A batch run in fixed steps of a tenth of a second, started, in which the worker "MAN" at the
// origin is told to ride the conveyor "BELT" standing at x 5 and then to walk to (5, 0, 6).
struct SRider
{
    CGLConveyer* pBelt;
    CGLInstructionListMan* pWorker;
};
SRider StartRidingTheBelt(CQoremuDoc& doc)
{
    doc.SetBatchRun(1);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    auto* pBelt = new CGLConveyer(5.0f, 0.0f, 0.0f, "BELT", 1, &doc);
    doc.AddNewElement(pBelt);
    auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 2, &doc);
    doc.AddNewElement(pWorker);
    pWorker->SetTurnTime(0.0f);
    doc.StartSimulation();
    for (const char* psz : {"RIDE_ON, BELT", "GOTO_POS, 5, 0, 6"})
        SendLine(pWorker, psz);
    return {pBelt, pWorker};
}

struct SEngine
{
    explicit SEngine(int nForm = 0)
    {
        doc.SetBatchRun(1);
        pWorker = new CTracingWorker;
        pWorker->m_strName = "MAN";
        pWorker->m_pDocument = &doc;
        doc.AddElement(pWorker, true);
        pWorker->SetForm(nForm);
        pWorker->SetSpeed(1.0f);
        pWorker->SetTurnTime(0.0f); // instant turns unless a test wants them
        pWorker->ResetForRun();
    }
    void Queue(const Texts& lines)
    {
        for (const std::string& strText : lines)
            SendLine(pWorker, strText);
    }
    int Step(float fDt = 0.1f) { return pWorker->TransferStep(fDt, 0, nullptr); }
    // Two floors, 3 m apart, and the stairway STAIRS between them at x -6.
    void TwoFloorsWithStairs()
    {
        doc.SetFloorElevations({0.0, 3.0});
        auto* pStairway = new CGLStraightStairway;
        pStairway->m_strName = "STAIRS";
        pStairway->SetPosition(-6.0f, 0.0f, 0.0f);
        doc.AddElement(pStairway, true);
        pStairway->ValidateParameters();
    }
    CGLConveyer* Conveyor(const char* pszName, float x, float y, int nFloor = 0)
    {
        auto* p = new CGLConveyer(x, 0.0f, y, pszName, ++nNumber, &doc);
        doc.AddElement(p, true);
        p->SetFloorField(nFloor);
        return p;
    }
    bool HasTrace(const std::string& strText) const
    {
        for (const STrace& t : pWorker->m_Traces)
            if (t.strText == strText)
                return true;
        return false;
    }
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CTracingWorker* pWorker = nullptr;
    int nNumber = 0;
};

std::size_t CountText(const CScopedMessageRecorder& r, const std::string& strText)
{
    std::size_t n = 0;
    for (const auto& m : r.GetMessages())
        if (m.m_strText.find(strText) != std::string::npos)
            ++n;
    return n;
}

float Distance(float x1, float y1, float x2, float y2)
{
    return std::hypot(x1 - x2, y1 - y2);
}
} // namespace

TEST(WorkerEngine, GeneralLinesRunInOneCallAndTheWorkerStaysIdle)
{
    SEngine e;
    e.Queue({"SET, TRUE", "PLUS_OF_STRING, AB, CD, @v", "PLUS_OF_STRING, @v, E, @w"});
    e.Step();
    EXPECT_TRUE(e.pWorker->GetPendingLines().empty());
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@w"), "ABCDE");
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), "");
}

// Ten general lines and the walk behind them start in one call: the worker walks the whole
// sub-step after they ran.
TEST(WorkerEngine, TenGeneralLinesRunBeforeTheWalkInTheSameSubStep)
{
    SEngine e;
    Texts lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back("INCREMENT, @n");
    lines.push_back("GOTO_POS, 3, 0, 0");
    e.Queue(lines);
    e.Step(1.0f);
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@n"), "10");
    EXPECT_EQ(e.pWorker->GetLinesStarted(), 11u);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 1.0f, 1e-4f);
}

// A general line that cannot run is deleted, the worker made idle and the run stopped with
// message 615 naming the keyword; an unsupported keyword shows message 388 before it. The lines
// behind it stay.
TEST(WorkerEngine, AFailingGeneralLineStopsTheRunWith615)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszKeyword;
        bool bUnsupported;
    } cases[] = {{"DIVIDE_INTEGER, 1, 0, @q, @r", "DIVIDE_INTEGER", false},
                 {"DELIVER_TRACK", "DELIVER_TRACK", true},
                 {"GET_BANKNO", "GET_BANKNO", true}};
    for (const SCase& c : cases)
    {
        SEngine e;
        e.Queue({"SET_VALUE, @before, 1", c.pszLine, "SET_VALUE, @after, 1"});
        EXPECT_THROW(e.Step(), SIM_ERR) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@before"), "1") << c.pszLine;
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "") << c.pszLine;
        EXPECT_EQ(e.pWorker->GetCurrentLine(), nullptr) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE) << c.pszLine;
        EXPECT_TRUE(e.doc.IsRunFinished()) << c.pszLine;
        EXPECT_EQ(e.doc.GetResultCode(), 1) << c.pszLine;
        const std::string str615 = qtext::Format(LoadResourceString(615).c_str(), c.pszKeyword);
        const std::string str388 = qtext::Format(LoadResourceString(388).c_str(), c.pszKeyword);
        EXPECT_EQ(CountText(e.messages, str615), 1u) << c.pszLine;
        EXPECT_EQ(CountText(e.messages, str388), c.bUnsupported ? 1u : 0u) << c.pszLine;
        if (c.bUnsupported)
        {
            ASSERT_EQ(e.messages.GetCount(), 2u) << c.pszLine;
            EXPECT_EQ(e.messages.GetMessages()[0].m_strText, str388) << c.pszLine;
        }
    }
    // SEARCH_WORKPROCESSOR does nothing and the next line runs in the same call.
    SEngine e;
    e.Queue({"SEARCH_WORKPROCESSOR", "SET_VALUE, @after, 1"});
    e.Step();
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "1");
    EXPECT_EQ(e.messages.GetCount(), 0u);
}

TEST(WorkerEngine, TablesHoldTheseCommandsAndAnUnknownKeywordCostsOneSubStep)
{
    EXPECT_NE(W::FindStartHandler("GOTO"), nullptr);
    EXPECT_EQ(W::FindStartHandler("GOTO"), W::FindStartHandler("GOTOB"));
    EXPECT_NE(W::FindArrivalHandler("RIDE_ON"), nullptr);
    EXPECT_EQ(W::FindArrivalHandler("GOTO"), nullptr);

    // Unknown keywords and do-nothing commands: the next line waits one sub-step; no box.
    for (const char* pszFirst : {"NO_SUCH_COMMAND", "DELIVER_FULL_ORICON_TO_CART",
                                 "DELIVER_CURRENT_PICKING_ORICON_TO_CARTC", "TURN_POS, 1, 0, 0"})
    {
        SEngine e;
        e.Queue({pszFirst, "WAIT, 1"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE) << pszFirst;
        EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u) << pszFirst;
        e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WAIT) << pszFirst;
        EXPECT_EQ(e.messages.GetCount(), 0u) << pszFirst;
        EXPECT_EQ(e.HasTrace("Command error [NO_SUCH_COMMAND]."),
                  std::string(pszFirst) == "NO_SUCH_COMMAND");
    }
}

TEST(WorkerEngine, WaitEndsOnTimeAndTheRestGoesToTheNextLine)
{
    SEngine e;
    e.Queue({"WAIT, 1.5", "GOTO_POS, 10, 0, 0"});
    int nSteps = 0;
    while (e.pWorker->GetState() != W::ILM_STATE_WALK && nSteps < 30)
    {
        e.Step(0.1f);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 15);
    // The walk took what the wait left of the fifteenth sub-step: less than one sub-step.
    EXPECT_LT(e.pWorker->GetPositionX(), 0.1f + 1e-4f);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 0.0f, 0.1f);
    for (int i = 0; i < 100; ++i)
        e.Step(0.1f);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 10.0f, 1e-3f);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
}

// Every line starts with the figure's settings sound again, whatever was set in the meantime: a
// scale or fork speed of 0 or less takes its default, a fork height below 2 m becomes 2 m; a
// sound value stays as set.
TEST(WorkerEngine, EachLineStartsWithTheFiguresSettingsSound)
{
    struct SCase
    {
        float fSet;
        float fScale, fForkSpeed, fTransferSpeed, fForkHeight;
    } cases[] = {{0.0f, 1.0f, 1.3f, 1.1f, 2.0f},
                 {-2.0f, 1.0f, 1.3f, 1.1f, 2.0f},
                 {1.5f, 1.5f, 1.5f, 1.5f, 2.0f},
                 {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}};
    for (const SCase& c : cases)
    {
        SEngine e;
        W& w = *e.pWorker;
        w.SetScaleX(c.fSet);
        w.SetScaleY(c.fSet);
        w.SetScaleZ(c.fSet);
        w.SetForkSpeed(c.fSet);
        w.SetForkPalletTransferSpeed(c.fSet);
        w.SetForkHeight(c.fSet);
        e.Queue({"WAIT, 1"});
        e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_WAIT) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetScaleX(), c.fScale) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetScaleY(), c.fScale) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetScaleZ(), c.fScale) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetForkSpeed(), c.fForkSpeed) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetForkPalletTransferSpeed(), c.fTransferSpeed) << c.fSet;
        EXPECT_FLOAT_EQ(w.GetForkHeight(), c.fForkHeight) << c.fSet;
    }
}

// A chain of short activities runs inside one sub-step, each taking the time the one before it
// left: two waits of 0.3 s in a sub-step of 1 s leave 0.4 s to the walk behind them (0.4 m at
// 1 m/s); a wait that ends exactly with a sub-step leaves the walk none of it.
TEST(WorkerEngine, AChainOfShortActivitiesSharesOneSubStep)
{
    struct SCase
    {
        Texts lines;
        float fDt;
        float fWalked;
        int nState;
    } cases[] = {
        {{"WAIT, 0.3", "WAIT, 0.3", "GOTO_POS, 3, 0, 0"}, 1.0f, 0.4f, W::ILM_STATE_WALK},
        {{"WAIT, 0.5", "WAIT, 0.5", "GOTO_POS, 3, 0, 0"}, 1.0f, 0.0f, W::ILM_STATE_IDLE},
        {{"WAIT, 0.25", "GOTO_POS, 0.5, 0, 0", "WAIT, 2"}, 1.0f, 0.5f, W::ILM_STATE_WAIT},
    };
    for (const SCase& c : cases)
    {
        SEngine e;
        e.Queue(c.lines);
        e.Step(c.fDt);
        EXPECT_NEAR(e.pWorker->GetPositionX(), c.fWalked, 1e-4f) << c.lines.front();
        EXPECT_EQ(e.pWorker->GetState(), c.nState) << c.lines.front();
    }
}

// A wait of no time, or of a negative time (a computed variable), ends at once: the walk
// behind it gets the whole sub-step, and no more than the sub-step.
TEST(WorkerEngine, AWaitOfNoTimeEndsAtOnceAndGivesNoTimeAway)
{
    for (const char* pszWait : {"WAIT, 0", "WAIT, -5"})
    {
        SEngine e;
        e.Queue({pszWait, "GOTO_POS, 10, 0, 0"});
        e.Step(0.1f);
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK) << pszWait;
        EXPECT_NEAR(e.pWorker->GetPositionX(), 0.1f, 1e-4f) << pszWait;
    }
}

TEST(WorkerEngine, WaitLogTextCarriesItsFieldsAndTheStartTime)
{
    SEngine e;
    e.pWorker->SetManagerName("JM1");
    for (const char* pszNum : {"7", ""})
    {
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("WAIT");
        pLine->SetStringParam("Seconds", "2.5");
        pLine->SetStringParam("LogNum", pszNum);
        pLine->SetStringParam("LogMes", "A");
        pLine->SetStringParam("LogMes2", "");
        pLine->SetStringParam("LogMes3", "X");
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    }
    e.Step(0.5f);
    ASSERT_EQ(e.pWorker->m_Traces.size(), 1u);
    EXPECT_EQ(e.pWorker->m_Traces[0].strText, "7,A,JM1,,X,2.500000");
    EXPECT_EQ(e.pWorker->m_Traces[0].nKind, 4);
    for (int i = 0; i < 10; ++i)
        e.Step(0.5f);
    EXPECT_EQ(e.pWorker->GetLinesStarted(), 2u);
    EXPECT_EQ(e.pWorker->m_Traces.size(), 1u) << "an empty LogNum writes nothing";
}

TEST(WorkerEngine, FailingLinesReport615OnceAfterTheWorkerIsIdle)
{
    SEngine e;
    e.Queue({"GOTO, NOWHERE", "WAIT, 1"});
    EXPECT_THROW(e.Step(), SIM_ERR);
    EXPECT_EQ(CountText(e.messages, qtext::Format(LoadResourceString(615).c_str(), "GOTO")), 1u);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(e.pWorker->GetCurrentLine(), nullptr);
    EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u);

    // A process error: traced, marked, idle, then the box.
    SEngine p;
    p.pWorker->SetStatusText(W::TEXT_KEYWORD, "PICKUP");
    p.pWorker->SetStatusText(W::TEXT_TARGET_DEVICE, "GONE");
    p.pWorker->SetState(W::ILM_STATE_PREPARE);
    EXPECT_THROW(p.Step(), SIM_ERR);
    EXPECT_TRUE(p.HasTrace("PICKUP Process Error. "));
    EXPECT_TRUE(p.pWorker->GetErrorMarker());
    EXPECT_EQ(p.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(CountText(p.messages, qtext::Format(LoadResourceString(615).c_str(), "PICKUP")), 1u);

    // Set back to its defaults, the worker carries no error mark.
    p.pWorker->InitializeElement();
    EXPECT_FALSE(p.pWorker->GetErrorMarker());
}

TEST(WorkerEngine, OwnKeywordsSetPickingCountsAndDropBadLines)
{
    SEngine e;
    e.pWorker->GetVariables().SetList("@info", new CPickingInfo);
    struct SCase
    {
        const char* pszItem;
        bool bTaken;
    } cases[] = {{"PICKING_COUNT", true}, {"STOCK_COUNT", true}, {"WEIGHT", false}};
    for (const SCase& c : cases)
    {
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("SET_PICKING_INFO");
        pLine->SetStringParam("Info", "@info");
        pLine->SetStringParam("Item", c.pszItem);
        pLine->SetStringParam("Value", "7");
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        e.Step();
        EXPECT_EQ(e.HasTrace("Command error [SET_PICKING_INFO]."), !c.bTaken) << c.pszItem;
    }
    const auto* pInfo = dynamic_cast<CPickingInfo*>(e.pWorker->GetVariables().GetList("@info"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->m_nPickingCount, 7);
    EXPECT_EQ(pInfo->m_nStockCount, 7);
    EXPECT_EQ(e.messages.GetCount(), 0u);
}

TEST(WorkerEngine, LabelListsGoToThePalletAndTakeTheProduct)
{
    SEngine e;
    CTracingWorker& w = *e.pWorker;
    auto* pLabels = new CObList;
    for (const char* pszHome : {"H1", "H2"})
    {
        auto* pHome = new CLabelInfoOfOneHome;
        pHome->m_strHome = pszHome;
        pHome->m_Products.AddTail(new CLabelInfoOfOneProduct);
        pLabels->AddTail(pHome);
    }
    w.GetVariables().SetList("@labels", pLabels);
    w.GetVariables().SetString("@code", "P-77");
    // No pallet carried yet, then a pallet; a list that does not exist is dropped too.
    const Texts lines = {"SET_LABEL_INFO_LIST_TO_PALLET, @labels",
                         "SET_PRODUCT_INFO_TO_LABEL_INFO_LIST, @code, @labels",
                         "SET_PRODUCT_INFO_TO_LABEL_INFO_LIST, P, @none"};
    for (const std::string& strLine : lines)
    {
        e.Queue({strLine});
        e.Step();
    }
    EXPECT_TRUE(e.HasTrace("Command error [SET_LABEL_INFO_LIST_TO_PALLET]."));
    for (CObject* p : *pLabels)
    {
        auto* pHome = dynamic_cast<CLabelInfoOfOneHome*>(p);
        ASSERT_NE(pHome, nullptr);
        auto* pProduct = dynamic_cast<CLabelInfoOfOneProduct*>(pHome->m_Products.GetHead());
        ASSERT_NE(pProduct, nullptr);
        EXPECT_EQ(pProduct->m_strProduct, "P-77") << pHome->m_strHome;
    }
    EXPECT_TRUE(e.HasTrace("Command error [SET_PRODUCT_INFO_TO_LABEL_INFO_LIST]."));

    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", 1, nullptr, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    w.GetWorkList().push_back(pPallet);
    e.Queue({lines[0]});
    e.Step();
    // A name that holds no list is dropped with a trace and the pallet keeps its labels.
    auto countDrops = [&w]()
    {
        return std::count_if(
            w.m_Traces.begin(), w.m_Traces.end(),
            [](const STrace& t)
            { return t.strText == "Command error [SET_LABEL_INFO_LIST_TO_PALLET]."; });
    };
    const auto nDropsBefore = countDrops();
    e.Queue({"SET_LABEL_INFO_LIST_TO_PALLET, @none"});
    e.Step();
    EXPECT_EQ(countDrops(), nDropsBefore + 1);
    std::vector<CLabelInfoOfOneHome*> homes;
    pPallet->GetLabelInfos(homes);
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_EQ(homes[1]->m_strHome, "H2");
    for (CLabelInfoOfOneHome* p : homes)
        delete p;
    EXPECT_EQ(e.messages.GetCount(), 0u);
    w.GetWorkList().clear();
}

TEST(WorkerEngine, DeliveryIntoACaseWaitsWhileTheCaseRefuses)
{
    // The worker stands at the device with the command's arrival phase due.
    auto arrive = [](SEngine& e, const char* pszKeyword, CGLElement* pDevice)
    {
        W& w = *e.pWorker;
        w.SetStatusText(W::TEXT_KEYWORD, pszKeyword);
        w.SetTargetDevice(pDevice);
        w.SetArrivalHandler(W::FindArrivalHandler(pszKeyword));
        w.SetState(W::ILM_STATE_ARRIVED);
    };
    auto box = [](SEngine& e, const char* pszName)
    {
        auto* p = new CGLBox(0, 0, 0, pszName, "b", 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&e.doc);
        e.doc.AddElement(p, true);
        p->SetLength(0.5f);
        return p;
    };
    {
        // Carried loads go into the case; while it refuses them the worker waits.
        SEngine e;
        W& w = *e.pWorker;
        auto* pCase = new CGateDevice("CASE", &e.doc);
        e.doc.AddElement(pCase, true);
        CGLBox* pA = box(e, "A");
        CGLBox* pB = box(e, "B");
        w.GetWorkList() = {pA, pB};
        arrive(e, "DELIVER_INTO_CASE_ON_DEVICE", pCase);
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        EXPECT_EQ(w.GetWorkList().size(), 2u) << "refused loads stay carried";
        pCase->m_bGrant = true;
        e.Step();
        EXPECT_TRUE(w.GetWorkList().empty());
        EXPECT_EQ(pCase->GetWorkList().size(), 2u);
        EXPECT_EQ(w.GetCarriedStackHeight(), 0.0f);
        EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
    }
}

TEST(WorkerEngine, CurrentWorkIsTheHandThenTheWorkListsHeads)
{
    SEngine e;
    W& w = *e.pWorker;
    CGLElement* pHeld = e.Conveyor("HELD", 0.0f, 0.0f);
    CGLElement* pFirst = e.Conveyor("FIRST", 0.0f, 0.0f);
    CGLElement* pSecond = e.Conveyor("SECOND", 0.0f, 0.0f);
    w.GetWorkList2().push_back(pSecond);
    EXPECT_EQ(w.GetCurrentWork(), pSecond);
    w.GetWorkList().push_back(pFirst);
    EXPECT_EQ(w.GetCurrentWork(), pFirst);
    w.GiveLoad(pHeld, 2);
    EXPECT_EQ(w.GetCurrentWork(), pHeld);
    w.GiveLoad(nullptr, 0);
    pHeld->SetParentDevice(nullptr);
    w.GetWorkList().clear();
    w.GetWorkList2().clear();
    EXPECT_EQ(w.GetCurrentWork(), nullptr);
}

// The executor's own marking lines write onto the load the worker carries and let the line
// behind them start in the same sub-step; without a load they are dropped with a trace only.
// LOAD_CART starts nothing: its next line waits a sub-step.
TEST(WorkerEngine, OwnLoadLinesMarkTheCarriedLoadOrAreDropped)
{
    struct SCase
    {
        const char* pszLine;
        bool bLoad;
        const char* pszBarCode;
        const char* pszDestination;
        bool bNextAtOnce;
        bool bDropped;
    } cases[] = {
        {"SET_BARCODE_TO_ORICON, @ship", true, "S-9", "UNKNOWN", true, false},
        {"SET_DESTINATION_TO_PALLET, 3F", true, "b", "3F", true, false},
        {"SET_BARCODE_TO_ORICON, @ship", false, "b", "UNKNOWN", false, true},
        {"SET_DESTINATION_TO_PALLET, 3F", false, "b", "UNKNOWN", false, true},
        {"UNLOAD_CART, CART", true, "b", "UNKNOWN", true, false},
        {"PICKUP_PICKING_COMPLETE_ORICON_FROM_CART, CART", true, "b", "UNKNOWN", true, false},
        {"LOAD_CART, CART", true, "b", "UNKNOWN", false, false},
    };
    // The box comes with barcode "b" and destination "UNKNOWN".
    for (const SCase& c : cases)
    {
        SEngine e;
        W& w = *e.pWorker;
        w.GetVariables().SetString("@ship", "S-9");
        auto* pBox = new CGLBox(0, 0, 0, "BOX", "b", 50, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(&e.doc);
        e.doc.AddElement(pBox, true);
        if (c.bLoad)
            w.GetWorkList().push_back(pBox);
        e.Queue({c.pszLine, "WAIT, 1"});
        e.Step();
        EXPECT_EQ(w.GetState() == W::ILM_STATE_WAIT, c.bNextAtOnce) << c.pszLine;
        EXPECT_EQ(pBox->GetBarCode(), c.pszBarCode) << c.pszLine;
        EXPECT_EQ(pBox->GetDestination(), c.pszDestination) << c.pszLine;
        const std::string strKeyword =
            std::string(c.pszLine).substr(0, std::string(c.pszLine).find(','));
        EXPECT_EQ(e.HasTrace("Command error [" + strKeyword + "]."), c.bDropped) << c.pszLine;
        EXPECT_EQ(e.messages.GetCount(), 0u) << c.pszLine;
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WAIT) << c.pszLine;
        w.GetWorkList().clear();
    }
}

// Blocks and loops whose lines take time: a pass that waits goes on in later sub-steps, the
// loop's test runs again after it, and a break inside a decided block leaves the loop. Stray
// block ends are unknown lines that are traced and dropped; the run goes on.
TEST(WorkerEngine, BlocksAndLoopsSpanSubStepsWhenTheirLinesTakeTime)
{
    struct SCase
    {
        Texts lines;
        const char* pszPasses; // @k at the end
        float fSeconds;        // simulated time the job takes; below 0: not checked
        bool bStrayTraced;
    } cases[] = {
        {{"SET_INT_VALUE, @n, 3", "FOR", "DECREMENT, @n", "DO", "INCREMENT, @k", "WAIT, 0.5",
          "ENDFOR", "SET_VALUE, @done, 1"},
         "3",
         1.5f,
         false},
        {{"FOR", "SET, TRUE", "DO", "INCREMENT, @k", "WAIT, 0.5", "IF", "EQUAL, @k, 2", "THEN",
          "BREAK_FOR", "ENDIF", "ENDFOR", "SET_VALUE, @done, 1"},
         "2",
         1.0f,
         false},
        {{"NOT_IF", "SET, TRUE", "THEN", "WAIT, 5", "ELSE_IF", "SET, TRUE", "THEN", "INCREMENT, @k",
          "WAIT, 0.5", "ELSE", "WAIT, 5", "ENDIF", "SET_VALUE, @done, 1"},
         "1",
         0.5f,
         false},
        {{"ELSE_IF", "ELSE", "ENDIF", "INCREMENT, @k", "SET_VALUE, @done, 1"}, "1", -1.0f, true},
    };
    for (const SCase& c : cases)
    {
        SEngine e;
        W& w = *e.pWorker;
        e.Queue(c.lines);
        int nSteps = 0;
        while (w.GetVariables().GetString("@done").empty() && nSteps < 100)
        {
            e.Step(0.1f);
            ++nSteps;
        }
        const std::string strCase = c.lines[0] + " " + c.pszPasses;
        EXPECT_EQ(w.GetVariables().GetString("@done"), "1") << strCase;
        EXPECT_EQ(w.GetVariables().GetString("@k"), c.pszPasses) << strCase;
        // Every wait that ran took its time, and the job ended within a sub-step of the last.
        if (c.fSeconds >= 0.0f)
        {
            EXPECT_GE(nSteps * 0.1f, c.fSeconds - 0.01f) << strCase;
            EXPECT_LE(nSteps * 0.1f, c.fSeconds + 0.11f) << strCase;
        }
        EXPECT_TRUE(w.GetPendingLines().empty()) << strCase;
        EXPECT_FALSE(e.doc.IsRunFinished()) << strCase;
        EXPECT_EQ(e.HasTrace("Command error [ELSE]."), c.bStrayTraced) << strCase;
        EXPECT_EQ(e.HasTrace("Command error [ENDIF]."), c.bStrayTraced) << strCase;
        EXPECT_FALSE(e.HasTrace("Command error [ELSE_IF].")) << strCase;
    }
}

// A model saved at any sub-step of a loop whose passes wait, with a decided block and a break
// in its body, goes on in the reopened copy as in the unsaved one: the same passes, and done at
// the same sub-step. Passes: 0.5 s and a 0.2 s branch, then 0.5 s and the break.
TEST(WorkerEngine, ALoopSavedMidRunGoesOnAsBeforeOnceReopened)
{
    const Texts lines = {"SET_INT_VALUE, @n, 3",
                         "FOR",
                         "DECREMENT, @n",
                         "DO",
                         "INCREMENT, @k",
                         "WAIT, 0.5",
                         "NOT_IF",
                         "EQUAL, @k, 2",
                         "THEN",
                         "WAIT, 0.2",
                         "ELSE",
                         "BREAK_FOR",
                         "ENDIF",
                         "ENDFOR",
                         "SET_VALUE, @done, 1"};
    for (int nSaveAt = 1; nSaveAt <= 12; ++nSaveAt)
    {
        SCOPED_TRACE(nSaveAt);
        SEngine e;
        e.Queue(lines);
        for (int i = 0; i < nSaveAt; ++i)
            e.Step();
        CQoremuDoc again;
        again.SetBatchRun(1);
        std::string strError;
        ASSERT_TRUE(ReadBackModel(e.doc, again, strError)) << strError;
        auto* pAgain = dynamic_cast<W*>(again.FindElementByName("MAN"));
        ASSERT_NE(pAgain, nullptr);
        int nSteps = nSaveAt;
        for (; nSteps < 100 && pAgain->GetVariables().GetString("@done").empty(); ++nSteps)
        {
            e.Step();
            pAgain->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(pAgain->GetVariables().GetString("@k"),
                      e.pWorker->GetVariables().GetString("@k"));
            ASSERT_EQ(pAgain->GetVariables().GetString("@done"),
                      e.pWorker->GetVariables().GetString("@done"));
        }
        EXPECT_EQ(pAgain->GetVariables().GetString("@k"), "2");
        // 1.2 s of waits: done within the sub-step after the last one ends.
        EXPECT_GE(nSteps, 12);
        EXPECT_LE(nSteps, 13);
        EXPECT_TRUE(pAgain->GetPendingLines().empty());
    }
}

TEST(WorkerEngine, AGeneralLoopThatNeverEndsIsStoppedWith615)
{
    SEngine e;
    e.Queue({"FOR", "SET, TRUE", "DO", "PLUS_OF_STRING, A, B, @v", "ENDFOR"});
    EXPECT_THROW(e.Step(), SIM_ERR);
    EXPECT_EQ(CountText(e.messages, LoadResourceString(615).substr(0, 6)), 1u);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_GT(e.pWorker->GetLinesStarted(),
              static_cast<std::uint64_t>(W::MAX_GENERAL_LINES_PER_CALL));
}

TEST(WorkerEngine, PowerOffAndBoardedWorkersDoNothing)
{
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        SEngine e;
        e.Queue({"GOTO_POS, 5, 0, 0"});
        if (nCase == 0)
            e.pWorker->SetPower(0);
        else
            e.pWorker->SetStepping(false);
        for (int i = 0; i < 10; ++i)
            e.Step();
        EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u) << nCase;
        EXPECT_EQ(e.pWorker->GetPositionX(), 0.0f) << nCase;
        EXPECT_EQ(e.pWorker->GetLinesStarted(), 0u) << nCase;
    }
}

// A worker that switches its own power off with a line of its job keeps the line it took next:
// the line waits at the head of the queue while the power is off, and runs once it is on again.
TEST(WorkerEngine, ALineTakenAfterThePowerWentOffWaitsForThePower)
{
    SEngine e;
    e.Queue({"POWER_OFF", "GOTO_POS, 5, 0, 0", "WAIT, 1"});
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.pWorker->IsPowerOff());
    ASSERT_EQ(e.pWorker->GetPendingLines().size(), 2u);
    EXPECT_EQ(e.pWorker->GetPendingLines().front()->GetCommand(), "GOTO_POS");
    EXPECT_EQ(e.pWorker->GetCurrentLine(), nullptr);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(e.pWorker->GetPositionX(), 0.0f);
    EXPECT_EQ(e.messages.GetCount(), 0u);

    e.pWorker->SetPower(1);
    e.Step(1.0f);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 1.0f, 1e-4f);
    EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u);
}

TEST(WorkerEngine, RefusedAccessKeepsTheWorkerTurnedAndAsking)
{
    SEngine e;
    auto* pGate = new CGateDevice("GATE", &e.doc);
    e.doc.AddElement(pGate, true);
    e.pWorker->SetStatusText(W::TEXT_KEYWORD, "PICKUP");
    e.pWorker->SetDeviceInWork(pGate);
    e.pWorker->SetState(W::ILM_STATE_TURN);
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_EQ(pGate->m_nRequests, 5);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_TURN);
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, W::WORK_FLAG_ACCESS_WAIT);
    pGate->m_bGrant = true;
    e.Step();
    // Granted: the worker goes on to the device checks and the approach.
    EXPECT_EQ(pGate->m_nRequests, 6);
    EXPECT_NE(e.pWorker->GetState(), W::ILM_STATE_TURN);
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, 0u);
}

// An idle worker with nothing to do rests through its sub-steps; whatever would make it act
// wakes it on the next one: a line handed to it, a text of a line's state or a setting written
// from outside, a walk it was given.
TEST(WorkerEngine, AnIdleWorkerWakesForALineAndForWhatIsWrittenIntoItsState)
{
    SEngine e;
    W& w = *e.pWorker;
    for (int i = 0; i < 30; ++i)
        e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(w.GetPositionX(), 0.0f);

    // What a line's start clears is cleared on the next sub-step, resting or not; what it keeps
    // (the order id, the manager) stays.
    const int aCleared[] = {W::TEXT_PREPICK_MEMO_KEY, W::TEXT_TARGET_DEVICE, W::TEXT_FLOOR,
                            W::TEXT_CASE_TYPE};
    for (const int nSlot : aCleared)
        w.SetStatusText(nSlot, "left");
    w.SetStatusText(W::TEXT_ORDER_ID, "left");
    e.Step();
    for (const int nSlot : aCleared)
        EXPECT_EQ(w.GetStatusText(nSlot), "") << nSlot;
    EXPECT_EQ(w.GetStatusText(W::TEXT_ORDER_ID), "left");
    for (int i = 0; i < 10; ++i)
        e.Step();
    w.SetWorkFlags(W::WORK_FLAG_ACCESS_HELD);
    e.Step();
    EXPECT_EQ(w.GetWorkFlags(), 0u);
    e.Step();
    w.SetTimerKindSetting(2);
    e.Step();
    EXPECT_EQ(w.GetTimerKindSetting(), 0);

    // A speed set while it rests is the speed of its next walk; the line starts in the next
    // sub-step and the walk ends where the line says.
    for (int i = 0; i < 10; ++i)
        e.Step();
    w.SetSpeed(2.0f);
    e.Queue({"GOTO_POS, 10, 0, 0"});
    e.Step(0.1f);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
    EXPECT_NEAR(w.GetPositionX(), 0.2f, 1e-4f);
    for (int i = 0; i < 100; ++i)
        e.Step(0.1f);
    EXPECT_NEAR(w.GetPositionX(), 10.0f, 1e-3f);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);

    // Resting again, it takes the next line as soon as it comes.
    for (int i = 0; i < 10; ++i)
        e.Step();
    e.Queue({"WAIT, 1"});
    e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_WAIT);
    EXPECT_EQ(w.GetStatusText(W::TEXT_KEYWORD), "WAIT");
}

TEST(WorkerEngine, AnInterruptedJobIsSetAsideAndTakenUpAfterTheDelay)
{
    // The delay is counted in whole sub-steps: each 0.1 s sub-step that finds it running is
    // spent on it, and the job comes back on the first sub-step that finds it over.
    struct SCase
    {
        bool bResumable;
        const char* pszDelay;
        int nStepsUntilBack;
    };
    for (const SCase& c : {SCase{false, "", 0}, SCase{true, "2", 21}, SCase{true, "0.25", 4}})
    {
        SCOPED_TRACE(c.pszDelay);
        const bool bResumable = c.bResumable;
        SEngine e;
        W& w = *e.pWorker;
        auto* pDesk = new CHomeDesk("DESK", &e.doc);
        e.doc.AddElement(pDesk, true);
        auto* pGate = new CGateDevice("BELT", &e.doc);
        e.doc.AddElement(pGate, true);
        pGate->m_bGrant = true;
        CGLElement* pCarried = e.Conveyor("CARRIED", 0.0f, 0.0f);
        w.GetWorkList().push_back(pCarried);
        if (bResumable)
            e.Queue({std::string("DO_ANOTHER_JOB_IF_INTERRUPTED, DESK, ") + c.pszDelay});
        e.Queue({"RIDE_ON, BELT", "WAIT, 1"});
        for (int i = 0;
             i < 50 && w.GetState() != W::ILM_STATE_ARRIVED && w.GetWorkContextCount() == 0; ++i)
        {
            e.Step();
            if (w.GetStatusText(W::TEXT_KEYWORD) == "RIDE_ON")
                w.SetArrivalHandler(&RefusedArrival);
        }
        if (!bResumable)
        {
            // Without the resume setting the refused arrival is simply tried again.
            ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            e.Step();
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_EQ(w.GetWorkContextCount(), 0u);
            EXPECT_EQ(pDesk->m_nReports, 0);
            continue;
        }
        // Set aside: the carried load and the job's lines went with it, the manager was told.
        ASSERT_EQ(w.GetWorkContextCount(), 1u);
        EXPECT_EQ(pDesk->m_nReports, 1);
        EXPECT_TRUE(w.GetWorkList().empty());
        EXPECT_TRUE(w.GetPendingLines().empty());
        const W::SWorkContext* pJob = w.GetTopWorkContext();
        ASSERT_NE(pJob->pLine, nullptr);
        EXPECT_EQ(pJob->pLine->GetCommand(), "RIDE_ON");
        EXPECT_EQ(pJob->lines.size(), 1u);
        EXPECT_EQ(pJob->strManager, "DESK");

        // Meanwhile the worker is free for other lines; a home report is held back. The job
        // comes back once the queue stayed empty for the delay.
        for (int i = 0; i < 50 && w.GetState() != W::ILM_STATE_IDLE; ++i)
            e.Step(); // the leave motions
        ASSERT_EQ(w.GetResumeDelay(), std::stof(c.pszDelay))
            << "the leave ends on a sub-step's end";
        e.Queue({"REPORT_RETURN_HOME_POS, DESK"});
        int nSteps = 0;
        while (w.GetWorkContextCount() != 0 && nSteps < 100)
        {
            e.Step();
            ++nSteps;
        }
        EXPECT_EQ(pDesk->m_nReports, 1);
        EXPECT_EQ(nSteps, c.nStepsUntilBack);
        EXPECT_EQ(w.GetResumedFlag(), 1);
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList().front(), pCarried);
        EXPECT_EQ(w.GetStatusText(W::TEXT_KEYWORD), "RIDE_ON") << "the command runs again";
        ASSERT_EQ(w.GetPendingLines().size(), 1u);
        EXPECT_EQ(w.GetPendingLines().front()->GetCommand(), "WAIT");
    }
}

TEST(WorkerEngine, RunResetLeavesNothingOfTheLastRun)
{
    for (const bool bKept : {false, true})
    {
        SEngine e;
        W& w = *e.pWorker;
        auto* pBox = new CGLBox(0, 0, 0, "BOX", "b", 900, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(&e.doc);
        e.doc.AddElement(pBox, true);
        if (bKept)
            pBox->SetFlagWord(0, pBox->GetFlagWord(0) | 0x100u);
        ASSERT_TRUE(w.TakeInHand(pBox));
        // A worker that boarded a belt and was left with texts, variables and a saved job.
        auto* pBelt = new CGateDevice("BELT", &e.doc);
        e.doc.AddElement(pBelt, true);
        pBelt->SetPosition(4.0f, 0.0f, 2.0f);
        ASSERT_EQ(pBelt->AddBox(&w), 1);
        w.SetStepping(false);
        for (const int nSlot : {0, 5, 48, 49})
            w.SetStatusText(nSlot, "old");
        // The setting texts stay over the reset.
        const int anKept[] = {6, 10, 14, 54, 55, 60};
        for (const int nSlot : anKept)
            w.SetStatusText(nSlot, "kept");
        w.GetVariables().SetString("@v", "old");
        w.SetArmAngles(10.0f, 20.0f);
        e.Queue({"WAIT, 1"});
        w.SaveWorkContext();
        w.SetViaPointName("BELT");

        EXPECT_EQ(w.ResetForRun(), 1);
        e.doc.DrainRemovalQueue();
        EXPECT_TRUE(w.GetPendingLines().empty()) << "the lines not yet run go with the run";
        EXPECT_FLOAT_EQ(w.GetArmAngleA(), 150.0f) << "the arms are back at rest";
        EXPECT_FLOAT_EQ(w.GetArmAngleB(), -70.0f);
        EXPECT_EQ(w.GetViaPointName(), "");
        EXPECT_EQ(w.GetHeldLoad(), bKept ? pBox : nullptr);
        EXPECT_EQ(e.doc.FindElementByName("BOX") != nullptr, bKept);
        EXPECT_TRUE(w.IsStepping());
        EXPECT_EQ(w.GetParentDevice(), nullptr);
        EXPECT_TRUE(pBelt->GetWorkList().empty()) << "the belt no longer carries the worker";
        for (const int nSlot : {0, 5, 48, 49})
            EXPECT_EQ(w.GetStatusText(nSlot), "") << nSlot;
        for (const int nSlot : anKept)
            EXPECT_EQ(w.GetStatusText(nSlot), "kept") << nSlot;
        EXPECT_EQ(w.GetVariables().GetString("@v"), "");
        EXPECT_EQ(w.GetWorkContextCount(), 0u);
        EXPECT_EQ(w.GetCarriedStackHeight(), 0.0f);
    }
    // A fork lift starts the run with its fork set to the side its setting names.
    SEngine e(7);
    W& w = *e.pWorker;
    w.SetForkSideMode(2);
    w.SetForkAngle(30.0f);
    w.SetForkOffset(0.1f);
    w.ResetForRun();
    EXPECT_EQ(w.GetForkDirection(), 2);
    EXPECT_FLOAT_EQ(w.GetForkAngle(), -90.0f);
    EXPECT_FLOAT_EQ(w.GetForkOffset(), -0.6f);
}

// A worker waiting behind a belt for its loads is let go by the model reset: the belt no longer
// passes its loads to it, the worker is behind no device, and a PICKUP of the next run links it
// behind the belt again.
TEST(WorkerEngine, RunResetUnlinksAWorkerWaitingBehindADevice)
{
    SEngine e;
    W& w = *e.pWorker;
    CGLConveyer* pBelt = e.Conveyor("BELT", 3.0f, 0.0f);
    e.Queue({"PICKUP, BELT"});
    for (int i = 0; i < 300 && pBelt->GetNextDevice() != &w; ++i)
        e.Step();
    ASSERT_EQ(pBelt->GetNextDevice(), &w);
    ASSERT_EQ(w.GetPreviousDevice(), pBelt);

    e.doc.OnSimulationReset();
    EXPECT_EQ(pBelt->GetNextDevice(), nullptr);
    EXPECT_EQ(w.GetPreviousDevice(), nullptr);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);

    e.Queue({"PICKUP, BELT"});
    for (int i = 0; i < 300 && pBelt->GetNextDevice() != &w; ++i)
        e.Step();
    EXPECT_EQ(pBelt->GetNextDevice(), &w);
}

// A model reset in the middle of a walk: the walk of the next run starts where the worker
// stands. Its plan position (what the way-blocking test compares) is its own place, not the goal
// of the walk cut off, and a quarter turn of the last run is not saved with the model.
TEST(WorkerEngine, RunResetStartsTheWalkWhereTheWorkerStands)
{
    SEngine e;
    W& w = *e.pWorker;
    e.Queue({"GOTO_POS, 10, 0, 0"});
    e.Step(1.0f);
    e.Step(1.0f);
    ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
    const float x = w.GetPositionX(), y = w.GetPositionY();
    ASSERT_GT(x, 1.0f);
    ASSERT_LT(x, 9.0f);
    w.GetGotoAction().GetTurn().QuarterTurn(30.0); // as sideways work leaves it

    e.doc.OnSimulationReset();
    EXPECT_FLOAT_EQ(w.GetPositionX(), x);
    double gx = 0.0, gy = 0.0;
    w.GetPlanPosition(gx, gy);
    EXPECT_FLOAT_EQ(static_cast<float>(gx), x);
    EXPECT_FLOAT_EQ(static_cast<float>(gy), y);
    EXPECT_FLOAT_EQ(w.GetGotoAction().GetTurn().GetTargetHeading(), w.GetRotationZ());
    CArchive out;
    w.GetGotoAction().Serialize(out);
    EXPECT_EQ(out.GetBuffer()[0], 7) << "saved as a walk with no quarter turn";
    float t = 0.5f, wx = x, wy = y, h = w.GetRotationZ();
    EXPECT_TRUE(w.GetGotoAction().Step(t, wx, wy, h, "JM"));
    EXPECT_FLOAT_EQ(wx, x) << "nothing is left to walk";
    EXPECT_FLOAT_EQ(t, 0.5f);
}

// A stacking stock whose cells are busy while the test says so.
class CBusyStackingStock : public CGLDandumiStock
{
public:
    bool IsCellMarkedAt(const std::string& /*strLocation*/) override { return m_bBusy; }
    bool m_bBusy = true;
};

TEST(WorkerEngine, CheckStepWaitsForAMovingLaneAndABusyStackingCell)
{
    SEngine e;
    W& w = *e.pWorker;
    auto* pStock = new CGLStockOfFlowRack(0.0f, 0.0f, 0.0f, "FLOW", 1, &e.doc);
    e.doc.AddElement(pStock, true);
    pStock->SetFlowRackMode(1);
    pStock->SetRackBayCount(2);
    pStock->SetRackLevelCount(2);
    pStock->ValidateParameters();
    auto* pRack = AddFlowRackToStock(pStock);
    ASSERT_NE(pRack, nullptr);
    pRack->SetCellFlag(RACK_CELL_FLOWING, 1, 1);
    // A cell's access name names the rack, the name it is known by and how the lane is worked.
    CGLBox* pLoad = new CGLBox(0, 0, 0, "CELL_LOAD", "b", 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pLoad->SetDocument(&e.doc);
    e.doc.AddElement(pLoad, true);
    for (const int nPickSide : {0, 1})
    {
        w.GoToDeviceCell(nPickSide, pStock, pLoad, nullptr, 1, 2, 1);
        EXPECT_EQ(w.GetStatusText(W::TEXT_ACCESS_NAME), "1-2-1|" + pRack->GetName() + "|" +
                                                            pRack->GetGroupName() + "|" +
                                                            (nPickSide == 1 ? "F" : "B"));
        EXPECT_EQ(pLoad->GetBay(), 2);
        w.SetIdle(0);
    }
    auto* pStacking = new CBusyStackingStock;
    pStacking->m_strName = "STACK";
    pStacking->SetDocument(&e.doc);
    e.doc.AddElement(pStacking, true);

    // Each device holds the worker in the check while it is not ready, then lets it on.
    struct SCase
    {
        CGLElement* pDevice;
        std::function<void()> release;
    } cases[] = {
        {pStock, [&] { pRack->ClearCellFlag(RACK_CELL_FLOWING, 1, 1); }},
        {pStacking, [&] { pStacking->m_bBusy = false; }},
    };
    for (const SCase& c : cases)
    {
        w.SetStatusText(W::TEXT_KEYWORD, "PICKUP");
        w.SetStatusText(W::TEXT_ACCESS_NAME, "1-1-1|R|R|");
        w.SetDeviceInWork(c.pDevice);
        w.SetWorkCell(1, 1, 1);
        w.SetState(W::ILM_STATE_CHECK_DEVICE);
        e.Step();
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_CHECK_DEVICE) << c.pDevice->GetName();
        c.release();
        e.Step();
        EXPECT_NE(w.GetState(), W::ILM_STATE_CHECK_DEVICE) << c.pDevice->GetName();
        w.SetIdle(0);
    }
}

TEST(WorkerCommands, TurnPosFacesThePointAtOnce)
{
    struct SCase
    {
        const char* pszLine;
        float fRotation;
    } cases[] = {
        {"TURN_POS, 1, 0, 0", 90.0f},      {"TURN_POS, -1, 0, 0", -90.0f},
        {"TURN_POS, 0, 0, 1", 0.0f},       {"TURN_POS, 0, 0, -1", 180.0f},
        {"TURN_POS, 0.0005, 0, 0", 33.0f}, // within 0.001: unchanged
    };
    for (const SCase& c : cases)
    {
        SEngine e;
        e.pWorker->SetRotationZ(33.0f);
        e.Queue({c.pszLine});
        e.Step();
        EXPECT_FLOAT_EQ(e.pWorker->GetRotationZ(), c.fRotation) << c.pszLine;
    }
}

// The shown "RotationTime" is the time of a quarter turn in a run: a line's walk starts with a
// quarter turn that takes 0.5 s for 0.5 and none for 0 (a turn at once), the line start keeping
// the setting.
TEST(WorkerCommands, TheRotationTimeIsTheTimeOfAQuarterTurnInARun)
{
    struct SCase
    {
        double dRotationTime;
        float fAfterQuarterSecond, fAfterHalfSecond;
    } cases[] = {{0.5, 45.0f, 90.0f}, {1.0, 22.5f, 45.0f}, {0.0, 90.0f, 90.0f}};
    for (const SCase& c : cases)
    {
        SEngine e;
        e.pWorker->SetRotationZ(0.0f);
        CPropertyList shown;
        e.pWorker->GetStandardProperties(shown);
        const int n = shown.Find("RotationTime");
        ASSERT_GE(n, 0);
        ASSERT_TRUE(shown.GetAt(n)->SetNumber(e.pWorker, c.dRotationTime));
        e.Queue({"GOTO_POS, 10, 0, 0"});
        for (int i = 0; i < 5; ++i)
            e.Step(0.05f);
        EXPECT_NEAR(e.pWorker->GetRotationZ(), c.fAfterQuarterSecond, 1e-3f) << c.dRotationTime;
        for (int i = 0; i < 5; ++i)
            e.Step(0.05f);
        EXPECT_NEAR(e.pWorker->GetRotationZ(), c.fAfterHalfSecond, 1e-3f) << c.dRotationTime;
    }
}

// The walk ends on the point; the worker then faces the centre point and passes the device-side
// states with no device before the next line starts.
TEST(WorkerCommands, GotoPosAndTurnFacesTheCentreAfterTheWalk)
{
    struct SCase
    {
        const char* pszLine;
        float fRotation;
    } cases[] = {
        {"GOTO_POS_AND_TURN, 3, 0, 0, 3, 0, 5", 0.0f},
        {"GOTO_POS_AND_TURN, 3, 0, 0, 3, 0, -5", 180.0f},
        {"GOTO_POS_AND_TURN, 3, 0, 0, 8, 0, 0", 90.0f},
    };
    for (const SCase& c : cases)
    {
        SEngine e;
        e.Queue({c.pszLine, "PLUS_OF_STRING, A, B, @after"});
        for (int i = 0; i < 200 && e.pWorker->GetVariables().GetString("@after").empty(); ++i)
            e.Step(0.1f);
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "AB") << c.pszLine;
        EXPECT_NEAR(e.pWorker->GetPositionX(), 3.0f, 1e-3f) << c.pszLine;
        EXPECT_NEAR(e.pWorker->GetPositionY(), 0.0f, 1e-3f) << c.pszLine;
        EXPECT_NEAR(e.pWorker->GetRotationZ(), c.fRotation, 1e-3f) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE) << c.pszLine;
    }
}

TEST(WorkerCommands, ALifterIsReachedOnTheFloorItsLineNames)
{
    // The worker on the ground floor; a stairway up to the first floor; a lifter standing on the
    // ground floor serves both. The line's floor text decides whether the climb comes first.
    struct SCase
    {
        const char* pszFloor;
        bool bClimbFirst;
    } cases[] = {
        {"1F", false},
        {"2F", true},
        {"10F", false}, // the tenth floor has no way: the walk goes on where the worker is
        {"", false},
    };
    for (const SCase& c : cases)
    {
        SEngine e;
        e.TwoFloorsWithStairs();
        auto* pLifter = new CGLLifter;
        pLifter->m_strName = "LIFT";
        pLifter->m_pDocument = &e.doc;
        pLifter->SetPosition(6.0f, 0.0f, 0.0f);
        e.doc.AddElement(pLifter, true);
        e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2"});
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("GOTO");
        pLine->SetStringParam("Device", "LIFT");
        pLine->SetStringParam("Floor", c.pszFloor);
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        // The way's line takes no time: the lifter's line starts in the same sub-step.
        e.Step();
        ASSERT_EQ(e.pWorker->GetTargetDevice(), pLifter) << c.pszFloor;

        if (c.bClimbFirst)
        {
            // The climb to floor 2 comes first; the lifter's line waits behind it and runs again.
            ASSERT_EQ(e.pWorker->GetPendingLines().size(), 2u) << c.pszFloor;
            const CMessage& climb = *e.pWorker->GetPendingLines().front();
            EXPECT_EQ(climb.GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
            EXPECT_EQ(climb.GetStringParam("Device"), "STAIRS");
            EXPECT_EQ(climb.GetIntParam("Floor"), 2);
            EXPECT_EQ(e.pWorker->GetPendingLines().back()->GetCommand(), "GOTO");
        }
        else
        {
            EXPECT_TRUE(e.pWorker->GetPendingLines().empty()) << c.pszFloor;
            EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_FLOOR), c.pszFloor);
            EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_TARGET_DEVICE), "LIFT");
        }
        // Toward the stairway (-X) or straight to the lifter (+X).
        for (int i = 0; i < 10; ++i)
            e.Step();
        EXPECT_EQ(e.pWorker->GetPositionX() < 0.0f, c.bClimbFirst) << c.pszFloor;
        // On the way to the stairway the stairway is the worker's target.
        EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_TARGET_DEVICE),
                  c.bClimbFirst ? "STAIRS" : "LIFT")
            << c.pszFloor;
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
    }
}

// A climb writes the stairway log lines: waiting to get on, let on, and off at the last point.
TEST(WorkerCommands, AClimbWritesItsStairwayLogLines)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
    e.pWorker->SetManagerName("JM");
    e.Queue({"SET_LOG_AT_STAIRWAY, 11, wait, 12, on, 13, off", "SET_OTHER_FLOOR_WAY, STAIRS, 1, 2",
             "GOTO, CV_UP"});
    for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetFloorField(), 1);
    std::vector<std::string> logs;
    for (const STrace& t : e.pWorker->m_Traces)
        if (t.nKind == 4)
            logs.push_back(t.strText);
    EXPECT_EQ(logs, (std::vector<std::string>{"11,wait,JM", "12,on,JM", "13,off,JM"}));
}

// The stairway log lines are placed within their sub-step at the time already used: the worker
// let on at the foot of the stairway is traced at the time its walk there took in that sub-step.
TEST(WorkerCommands, StairwayLogLinesArePlacedAtTheTimeUsedInTheirSubStep)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
    e.pWorker->SetManagerName("JM");
    e.Queue({"SET_LOG_AT_STAIRWAY, 11, wait, 12, on, 13, off", "SET_OTHER_FLOOR_WAY, STAIRS, 1, 2",
             "GOTO, CV_UP"});
    const float fDt = 0.3f;
    const auto logTimes = [&e]
    {
        std::vector<double> v;
        for (const STrace& t : e.pWorker->m_Traces)
            if (t.nKind == 4)
                v.push_back(t.dTime);
        return v;
    };
    double dWalkedInThatSubStep = -1.0;
    for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
    {
        const double dBefore = e.pWorker->GetGotoAction().GetMaxDistance();
        const std::size_t nBefore = logTimes().size();
        e.Step(fDt);
        if (nBefore == 0 && !logTimes().empty())
            dWalkedInThatSubStep = e.pWorker->GetGotoAction().GetMaxDistance() - dBefore;
    }
    ASSERT_EQ(e.pWorker->GetFloorField(), 1);
    const std::vector<double> times = logTimes();
    ASSERT_EQ(times.size(), 3u);
    for (const double d : times)
    {
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, fDt);
    }
    ASSERT_GT(dWalkedInThatSubStep, 0.0);
    ASSERT_LT(dWalkedInThatSubStep / e.pWorker->GetSpeed(), fDt);
    // Waiting and let on at the first attempt: both at the end of the walk to the foot.
    EXPECT_NEAR(times[0], dWalkedInThatSubStep / e.pWorker->GetSpeed(), 1e-4);
    EXPECT_DOUBLE_EQ(times[1], times[0]);
}

// A full stairway keeps the worker waiting: the wait is reported once, marked in the worker's own
// work flags (stored with it), and the climb starts when a place comes free.
TEST(WorkerCommands, AWaitAtAFullStairwayIsReportedOnceAndKeptByTheWorker)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
    CGLElement* pStairway = e.doc.FindElementByName("STAIRS");
    ASSERT_NE(pStairway, nullptr);
    pStairway->SetMaxOfAccess(1);
    CGLElement other;
    int nFull = 0, nBusy = 0;
    ASSERT_TRUE(pStairway->RequestAccess(&other, std::string(), &nFull, &nBusy, 0));
    e.pWorker->SetManagerName("JM");
    e.Queue({"SET_LOG_AT_STAIRWAY, 11, wait, 12, on, 13, off", "SET_OTHER_FLOOR_WAY, STAIRS, 1, 2",
             "GOTO, CV_UP"});
    auto logs = [&e]
    {
        std::vector<std::string> v;
        for (const STrace& t : e.pWorker->m_Traces)
            if (t.nKind == 4)
                v.push_back(t.strText);
        return v;
    };
    for (int i = 0; i < 300; ++i)
        e.Step();
    EXPECT_EQ(logs(), std::vector<std::string>{"11,wait,JM"});
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, W::WORK_FLAG_ACCESS_WAIT);
    EXPECT_EQ(e.pWorker->GetFloorField(), 0);
    pStairway->ReleaseAccess(&other, std::string(), &nFull, &nBusy);
    for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetFloorField(), 1);
    EXPECT_EQ(logs(), (std::vector<std::string>{"11,wait,JM", "12,on,JM", "13,off,JM"}));
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, 0u);
}

// A GOTOB behind a floor move climbs the stairway backwards: on every point of the climb the
// figure faces away from where a GOTO faces.
TEST(WorkerCommands, AGotoBackwardsClimbsTheStairwayFacingAway)
{
    std::vector<float> headings[2];
    for (int b = 0; b < 2; ++b)
    {
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
        e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", b ? "GOTOB, CV_UP" : "GOTO, CV_UP"});
        for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
        {
            e.Step();
            if (e.pWorker->GetState() == W::ILM_STATE_CLIMB)
                headings[b].push_back(e.pWorker->GetRotationZ());
        }
        ASSERT_EQ(e.pWorker->GetFloorField(), 1) << b;
    }
    ASSERT_FALSE(headings[0].empty());
    ASSERT_EQ(headings[0].size(), headings[1].size());
    // Once the first turn is done both climbers are turned to their points.
    const std::size_t nLast = headings[0].size() - 1;
    EXPECT_NEAR(std::fabs(NormalizeHeading180(headings[0][nLast] - headings[1][nLast])), 180.0f,
                1e-2f);
}

// The special status "no_error" goes with the line a floor move postpones, through the status
// line put in front of it; a run reset ends it, so the next run's floor moves carry none.
TEST(WorkerCommands, TheNoErrorStatusGoesWithThePostponedLineAndEndsWithTheRun)
{
    for (const bool bReset : {false, true})
    {
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
        e.Queue({"SET_SPECIAL_STATUS, no_error"});
        e.Step();
        if (bReset)
            e.doc.OnSimulationReset();
        e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", "GOTO, CV_UP"});
        e.Step();
        std::vector<std::string> words;
        for (const auto& pLine : e.pWorker->GetPendingLines())
            words.push_back(pLine->GetCommand());
        const std::vector<std::string> expected =
            bReset ? std::vector<std::string>{"GOTO_FLOOR_THROUGH_STAIRWAY", "GOTO"}
                   : std::vector<std::string>{"GOTO_FLOOR_THROUGH_STAIRWAY", "SET_SPECIAL_STATUS",
                                              "GOTO"};
        EXPECT_EQ(words, expected) << bReset;
        // Up on the second floor the walk runs with the status the line before it set.
        for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
            e.Step();
        ASSERT_EQ(e.pWorker->GetFloorField(), 1) << bReset;
        e.Step();
        EXPECT_EQ(e.pWorker->HasNoErrorStatus(), !bReset);
    }
}

// Declaring or forgetting a way between floors takes no time: the walk behind it starts in the
// same sub-step and walks the whole of it.
TEST(WorkerCommands, FloorWayLinesLeaveTheSubStepToTheNextLine)
{
    for (const char* pszWay : {"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", "RESET_OTHER_FLOOR_WAY"})
    {
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Queue({pszWay, "GOTO_POS, 3, 0, 0"});
        e.Step(1.0f);
        EXPECT_NEAR(e.pWorker->GetPositionX(), 1.0f, 1e-4f) << pszWay;
    }
}

// Forgotten ways put no climb in front of a walk to another floor: the worker walks toward the
// device on its own floor, away from the stairway it would otherwise climb first.
TEST(WorkerCommands, AfterTheWaysAreForgottenAWalkToAnotherFloorStaysOnTheWorkersFloor)
{
    for (const bool bForget : {false, true})
    {
        SCOPED_TRACE(bForget);
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Conveyor("CV_UP", 6.0f, 0.0f, 1);
        Texts lines = {"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2"};
        if (bForget)
            lines.push_back("RESET_OTHER_FLOOR_WAY");
        lines.push_back("GOTO, CV_UP");
        e.Queue(lines);
        e.Step();
        std::vector<std::string> words;
        for (const auto& pLine : e.pWorker->GetPendingLines())
            words.push_back(pLine->GetCommand());
        const Texts expected = bForget ? Texts{} : Texts{"GOTO_FLOOR_THROUGH_STAIRWAY", "GOTO"};
        EXPECT_EQ(words, expected);
        for (int i = 0; i < 10; ++i)
            e.Step();
        EXPECT_EQ(e.pWorker->GetPositionX() > 0.0f, bForget);
        EXPECT_EQ(e.pWorker->GetFloorField(), 0);
    }
}

// A floor way's stairway and floors may be variables of the worker's job; declared from floor 2
// down to 1, the way serves the climb from floor 1 up to 2.
TEST(WorkerCommands, AFloorWayTakesItsStairwayAndFloorsFromVariables)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    e.Conveyor("CV_UP", -6.0f, 6.0f, 1);
    e.Queue({"SET_VALUE, @stairs, STAIRS", "SET_VALUE, @from, 2", "SET_VALUE, @to, 1",
             "SET_OTHER_FLOOR_WAY, @stairs, @from, @to", "GOTO, CV_UP"});
    e.Step();
    ASSERT_EQ(e.pWorker->GetPendingLines().size(), 2u);
    const CMessage& climb = *e.pWorker->GetPendingLines().front();
    EXPECT_EQ(climb.GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    EXPECT_EQ(climb.GetStringParam("Device"), "STAIRS");
    EXPECT_EQ(climb.GetIntParam("Floor"), 2);
    for (int i = 0; i < 600 && e.pWorker->GetFloorField() == 0; ++i)
        e.Step();
    EXPECT_EQ(e.pWorker->GetFloorField(), 1);
}

// Declaring a way through a stairway ends the worker's shadow link to it, in the worker's list and
// in the stairway's list of incoming links; a shadow link the stairway holds to the worker stays.
TEST(WorkerCommands, AFloorWayEndsTheWorkersShadowLinkToTheStairway)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    CGLElement* pStairway = e.doc.FindElementByName("STAIRS");
    ASSERT_NE(pStairway, nullptr);
    AddNamedConnectionPair("ShadowLink", e.pWorker, pStairway);
    AddNamedConnectionPair("ShadowLink", pStairway, e.pWorker);
    AddNamedConnectionPair("ControlConnect1", e.pWorker, pStairway);
    e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2"});
    e.Step();
    EXPECT_EQ(CountConnections(e.pWorker, "ShadowLink"), 0);
    EXPECT_FALSE(FindIncomingConnection(pStairway, "ShadowLink"));
    EXPECT_EQ(CountConnections(pStairway, "ShadowLink"), 1);
    EXPECT_TRUE(FindIncomingConnection(e.pWorker, "ShadowLink"));
    EXPECT_EQ(CountConnections(e.pWorker, "ControlConnect1"), 1);
}

// A climbing line that cannot be resolved (floor 0, a floor above the model's two, an element
// that is no stairway, a name no element has) is traced as a command error and deleted; the line
// after it runs. A way declared through an element that is no stairway still puts the climb in
// front of a walk to the other floor, and that climb fails in the same way.
TEST(WorkerCommands, AClimbThatCannotBeResolvedIsACommandError)
{
    struct SCase
    {
        Texts lines;
    } const aCases[] = {
        {{"GOTO_FLOOR_THROUGH_STAIRWAY, STAIRS, 0", "GOTO_POS, 1, 0, 0"}},
        {{"GOTO_FLOOR_THROUGH_STAIRWAY, STAIRS, 3", "GOTO_POS, 1, 0, 0"}},
        {{"GOTO_FLOOR_THROUGH_STAIRWAY, CV_UP, 2", "GOTO_POS, 1, 0, 0"}},
        {{"GOTO_FLOOR_THROUGH_STAIRWAY, NOWHERE, 2", "GOTO_POS, 1, 0, 0"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.lines.front());
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Conveyor("CV_UP", 6.0f, 0.0f, 1);
        e.Queue(c.lines);
        e.Step();
        EXPECT_TRUE(e.HasTrace("Command error [GOTO_FLOOR_THROUGH_STAIRWAY]."));
        EXPECT_EQ(e.pWorker->GetFloorField(), 0);
        // The walk behind the failed line goes on.
        for (int i = 0; i < 20; ++i)
            e.Step();
        EXPECT_NEAR(e.pWorker->GetPositionX(), 1.0f, 1e-4f);
    }

    SEngine e;
    e.TwoFloorsWithStairs();
    e.Conveyor("CV_UP", 6.0f, 0.0f, 1);
    e.Conveyor("CV_SIDE", -6.0f, 0.0f, 0);
    e.Queue({"SET_OTHER_FLOOR_WAY, CV_SIDE, 1, 2", "GOTO, CV_UP"});
    e.Step();
    ASSERT_FALSE(e.pWorker->GetPendingLines().empty());
    EXPECT_EQ(e.pWorker->GetPendingLines().front()->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    for (int i = 0; i < 3 && !e.HasTrace("Command error [GOTO_FLOOR_THROUGH_STAIRWAY]."); ++i)
        e.Step();
    EXPECT_TRUE(e.HasTrace("Command error [GOTO_FLOOR_THROUGH_STAIRWAY]."));
    EXPECT_EQ(e.pWorker->GetFloorField(), 0);
}

// With a Form that has hand motions, GOTO_POS_AND_TURN passes the device states with no device in
// work too: the carrying posture, the Form's approach and leave, an arrival with nothing to do
// and the finish; it ends idle at its point, facing the centre, with the hands down again.
TEST(WorkerCommands, GotoPosAndTurnEndsIdleWithEveryForm)
{
    for (int nForm : {1, 2, 3, 4, 7, 8, 100, 101, 104})
    {
        SCOPED_TRACE(nForm);
        SEngine e(nForm);
        e.pWorker->SetTurnTime(0.5f);
        e.Queue({"GOTO_POS_AND_TURN, 3, 0, 0, 8, 1, 0", "PLUS_OF_STRING, A, B, @after"});
        for (int i = 0; i < 400 && e.pWorker->GetVariables().GetString("@after").empty(); ++i)
            e.Step(0.1f);
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "AB");
        EXPECT_NEAR(e.pWorker->GetPositionX(), 3.0f, 1e-3f);
        EXPECT_NEAR(e.pWorker->GetPositionY(), 0.0f, 1e-3f);
        EXPECT_NEAR(e.pWorker->GetRotationZ(), 90.0f, 1e-3f);
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        EXPECT_FLOAT_EQ(e.pWorker->GetHandHeight(), 0.0f);
    }
}

TEST(WorkerCommands, QueuedSetSpeedAndRaiseHand)
{
    SEngine e;
    e.Queue({"QUEUED_SET_SPEED, -2", "GOTO_POS, 3, 0, 0"});
    e.Step(1.0f);
    EXPECT_FLOAT_EQ(e.pWorker->GetSpeed(), -2.0f);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 1.0f, 1e-4f) << "walks at 1.0";

    SEngine r;
    r.pWorker->SetArmAngles(150.0f, -70.0f);
    r.Queue({"RAISE_HAND, Right, 2"});
    r.Step(0.5f);
    EXPECT_FLOAT_EQ(r.pWorker->GetArmSpeeds()[0], -150.0f);
    EXPECT_FLOAT_EQ(r.pWorker->GetArmSpeeds()[1], 80.0f);
    EXPECT_EQ(r.pWorker->GetStepFlags() & 0x50, 0x50);
    EXPECT_NEAR(r.pWorker->GetArmAngleA(), 75.0f, 1e-3f);
    EXPECT_NEAR(r.pWorker->GetArmAngleB(), -30.0f, 1e-3f);
    for (int i = 0; i < 20; ++i)
        r.Step(0.5f);
    EXPECT_EQ(r.pWorker->GetState(), W::ILM_STATE_IDLE);
    EXPECT_EQ(r.pWorker->GetStepFlags(), 3) << "the raised hand lasts until idle";

    // Arms that stand elsewhere (on their way back) still take the pace of the start pose
    // 150 / -70: 2 x (0 - 150) / 2 and 2 x (10 + 70) / 2.
    SEngine m;
    m.pWorker->SetArmAngles(100.0f, 0.0f);
    m.Queue({"RAISE_HAND, Left, 2"});
    m.Step(0.1f);
    EXPECT_FLOAT_EQ(m.pWorker->GetArmSpeeds()[0], -150.0f);
    EXPECT_FLOAT_EQ(m.pWorker->GetArmSpeeds()[1], 80.0f);
    EXPECT_EQ(m.pWorker->GetStepFlags() & 0x60, 0x60);
}

// A hand kept up (KEEP_FORK) stays up through other lines; DOWN_FORK and DOWN_FOLK let the
// finish step lower it, and the worker is idle again after it.
// A hand raised with no time takes 100 degrees a second for the first arm and the output-side
// pace of the second (with PickTime 2: 2 x (-20 + 70) / 2); a speed of 0 set by a line stays 0
// for both the worker and its walk, and a number with trailing text counts by its number.
TEST(WorkerCommands, RaiseHandWithNoTimeAndSpeedsOfNoneOrWithText)
{
    SEngine r;
    r.pWorker->SetPickTime(2.0f);
    r.pWorker->SetArmAngles(150.0f, -70.0f);
    r.Queue({"RAISE_HAND, left, 0"});
    r.Step(0.1f);
    EXPECT_FLOAT_EQ(r.pWorker->GetArmSpeeds()[0], 100.0f);
    EXPECT_FLOAT_EQ(r.pWorker->GetArmSpeeds()[1], 50.0f);
    EXPECT_EQ(r.pWorker->GetStepFlags() & 0x60, 0x60);

    for (const auto& [pszValue, fSpeed] : {std::pair{"0", 0.0f}, std::pair{"1.5m/s", 1.5f}})
    {
        SEngine e;
        e.Queue({std::string("QUEUED_SET_SPEED, ") + pszValue});
        e.Step();
        EXPECT_FLOAT_EQ(e.pWorker->GetSpeed(), fSpeed) << pszValue;
        EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), fSpeed) << pszValue;
    }
}

TEST(WorkerCommands, DownForkLowersAHandKeptUp)
{
    for (const char* pszLine : {"DOWN_FORK", "DOWN_FOLK", "WAIT, 0.5"})
    {
        SCOPED_TRACE(pszLine);
        SEngine e(7);
        W& w = *e.pWorker;
        w.SetFacePoint(0.0f, 1.5f, 0.0f);
        float fTime = 100.0f;
        ASSERT_TRUE(w.MoveHandHeight(true, fTime));
        const float fRaised = w.GetHandHeight();
        ASSERT_GT(fRaised, 0.5f);
        e.Queue({"KEEP_FORK, TRUE", pszLine});
        for (int i = 0; i < 100 && !(w.GetPendingLines().empty() &&
                                     w.GetState() == W::ILM_STATE_IDLE && i > 0);
             ++i)
            e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
        const bool bDown = std::string(pszLine).starts_with("DOWN");
        EXPECT_FLOAT_EQ(w.GetHandHeight(), bDown ? 0.0f : fRaised);
    }
}

TEST(WorkerCommands, GotoBackwardsWalksTheSamePathFacingAway)
{
    float afEnd[2][3] = {};
    float afHeading[2] = {};
    for (int b = 0; b < 2; ++b)
    {
        SEngine e;
        CGLConveyer* pDevice = e.Conveyor("CV1", 6.0f, 4.0f);
        e.Queue({b ? "GOTOB, CV1" : "GOTO, CV1"});
        e.Step(0.5f);
        afHeading[b] = e.pWorker->GetRotationZ();
        for (int i = 0; i < 100; ++i)
            e.Step(0.5f);
        afEnd[b][0] = e.pWorker->GetPositionX();
        afEnd[b][1] = e.pWorker->GetPositionY();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        float x = 0.0f, z = 0.0f, y = 0.0f;
        pDevice->GetBoxMin(&x, &z, &y);
        EXPECT_LT(Distance(afEnd[b][0], afEnd[b][1], x, y), 2.0f) << "at the input side";
    }
    EXPECT_FLOAT_EQ(afEnd[0][0], afEnd[1][0]);
    EXPECT_FLOAT_EQ(afEnd[0][1], afEnd[1][1]);
    EXPECT_NEAR(std::fabs(NormalizeHeading180(afHeading[0] - afHeading[1])), 180.0f, 1e-3f);
}

// A walk to a device closes the pending time-log texts with the device's name. GOTO ends at the
// input side, or at the output side with REVERSE; CHECK_INVENTORY goes to the output side,
// keeps the product for its arrival and makes no approach or leave motion there.
TEST(WorkerCommands, DeviceWalksEndAtTheirSideAndCloseThePendingLogs)
{
    struct SCase
    {
        const char* pszLine;
        bool bOutputSide;
        const char* pszProduct;
    } cases[] = {
        {"GOTO, CV1", false, ""},
        {"GOTO, CV1, REVERSE", true, ""},
        {"CHECK_INVENTORY, CV1, P42", true, "P42"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SEngine e;
        W& w = *e.pWorker;
        CGLConveyer* pDevice = e.Conveyor("CV1", 6.0f, 4.0f);
        pDevice->SetLength(4.0f);
        w.SetStatusText(34, "1,start,JM");
        w.SetStatusText(35, "2,end,JM");
        e.Queue({c.pszLine});
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_EQ(w.GetStatusText(57), c.pszProduct);
        const bool bCheck = *c.pszProduct != '\0';
        EXPECT_EQ(w.GetStepFlags() & (W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH),
                  bCheck ? 0 : W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
        EXPECT_TRUE(e.HasTrace("1,start,JM,CV1")) << "traced as the walk starts";
        EXPECT_EQ(w.GetStatusText(35), "2,end,JM,CV1");
        for (int i = 0; i < 300 && !(w.GetState() == W::ILM_STATE_IDLE && i > 0); ++i)
            e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
        EXPECT_TRUE(e.HasTrace("2,end,JM,CV1")) << "traced at the device";
        float ix = 0.0f, iz = 0.0f, iy = 0.0f, ox = 0.0f, oz = 0.0f, oy = 0.0f;
        pDevice->GetBoxMin(&ix, &iz, &iy);
        pDevice->GetBoxMax(&ox, &oz, &oy);
        const float fToInput = Distance(w.GetPositionX(), w.GetPositionY(), ix, iy);
        const float fToOutput = Distance(w.GetPositionX(), w.GetPositionY(), ox, oy);
        EXPECT_EQ(fToOutput < fToInput, c.bOutputSide) << fToInput << " " << fToOutput;
    }
}

// A line's Reverse argument "REVERSE" (that text only) sends the worker to the other side of the
// device: a GOTO to the output side, a PICKUP to the input side.
TEST(WorkerCommands, ReverseSendsTheWorkerToTheDevicesOtherSide)
{
    struct SCase
    {
        const char* pszLine;
        bool bOutputSide;
    };
    for (const SCase& c : {SCase{"GOTO, CV1", false}, SCase{"GOTO, CV1, REVERSE", true},
                           SCase{"GOTO, CV1, reverse", false}, SCase{"GOTO, CV1, YES", false},
                           SCase{"PICKUP, CV1", true}, SCase{"PICKUP, CV1, REVERSE", false}})
    {
        SCOPED_TRACE(c.pszLine);
        SEngine e;
        W& w = *e.pWorker;
        CGLConveyer* pDevice = e.Conveyor("CV1", 6.0f, 4.0f);
        pDevice->SetLength(4.0f);
        e.Queue({c.pszLine});
        // A GOTO ends where it arrives; a PICKUP at an empty conveyor waits there.
        auto bThere = [&w]
        { return w.GetState() == W::ILM_STATE_IDLE || w.GetState() == W::ILM_STATE_ARRIVED; };
        int i = 0;
        for (; i < 300 && !(bThere() && i > 0); ++i)
            e.Step();
        ASSERT_LT(i, 300);
        float ix = 0.0f, iz = 0.0f, iy = 0.0f, ox = 0.0f, oz = 0.0f, oy = 0.0f;
        pDevice->GetBoxMin(&ix, &iz, &iy);
        pDevice->GetBoxMax(&ox, &oz, &oy);
        const float fToInput = Distance(w.GetPositionX(), w.GetPositionY(), ix, iy);
        const float fToOutput = Distance(w.GetPositionX(), w.GetPositionY(), ox, oy);
        EXPECT_EQ(fToOutput < fToInput, c.bOutputSide) << fToInput << " " << fToOutput;
    }
}

// The way home: a home manager on another floor first takes the worker up the stairway; then it
// walks to its home position, and the pending time-log texts close with "HOM_POS".
TEST(WorkerCommands, ReturnHomeClimbsToTheHomeFloorAndClosesTheLogs)
{
    for (const int nHomeFloor : {0, 1})
    {
        SCOPED_TRACE(nHomeFloor);
        SEngine e;
        W& w = *e.pWorker;
        e.TwoFloorsWithStairs();
        auto* pDesk = new CHomeDesk("DESK", &e.doc);
        e.doc.AddElement(pDesk, true);
        pDesk->SetFloorField(nHomeFloor);
        w.SetWorkerLinkName("DESK");
        w.SetHomePosition(3.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, nHomeFloor);
        w.SetStatusText(34, "1,start,JM");
        w.SetStatusText(35, "2,end,JM");
        e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", "RETURN_HOME_POS"});
        bool bClimbed = false;
        for (int i = 0;
             i < 2000 && !(bClimbed == (nHomeFloor == 1) && w.GetPendingLines().empty() &&
                           w.GetState() == W::ILM_STATE_IDLE && i > 0);
             ++i)
        {
            e.Step();
            bClimbed = bClimbed || w.GetState() == W::ILM_STATE_CLIMB;
        }
        EXPECT_EQ(bClimbed, nHomeFloor == 1);
        EXPECT_EQ(w.GetFloorField(), nHomeFloor);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
        EXPECT_NEAR(w.GetPositionX(), 3.0f, 1e-3f);
        EXPECT_NEAR(w.GetPositionY(), 4.0f, 1e-3f);
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
        if (nHomeFloor == 0)
        {
            EXPECT_TRUE(e.HasTrace("1,start,JM,HOM_POS")) << "traced as the walk starts";
            EXPECT_TRUE(e.HasTrace("2,end,JM,HOM_POS")) << "traced at home";
        }
    }
}

// Back home, the worker tells the element it names; a name no element bears tells nobody and the
// line is accepted all the same, so the next line walks on.
TEST(WorkerCommands, ReportReturnHomeTellsTheNamedElementOrNobody)
{
    for (const char* pszDevice : {"DESK", "NOWHERE"})
    {
        SCOPED_TRACE(pszDevice);
        SEngine e;
        W& w = *e.pWorker;
        auto* pDesk = new CHomeDesk("DESK", &e.doc);
        e.doc.AddElement(pDesk, true);
        e.Queue({std::string("REPORT_RETURN_HOME_POS, ") + pszDevice, "GOTO_POS, 3, 0, 0"});
        for (int i = 0; i < 3; ++i)
            e.Step();
        EXPECT_EQ(pDesk->m_nReports, std::string(pszDevice) == "DESK" ? 1 : 0);
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
        EXPECT_FALSE(e.doc.IsRunFinished());
        EXPECT_TRUE(w.GetPendingLines().empty());
        EXPECT_EQ(w.GetStatusText(W::TEXT_KEYWORD), "GOTO_POS") << "the next line runs";
        EXPECT_GT(w.GetPositionX(), 0.0f);
    }
}

TEST(WorkerCommands, RideOnWaitsForRoomThenBoards)
{
    SEngine e;
    auto* pGate = new CGateDevice("BELT", &e.doc);
    e.doc.AddElement(pGate, true);
    e.pWorker->SetTurnTime(0.0f);
    e.Queue({"RIDE_ON, BELT", "WAIT, 1"});
    pGate->m_fRoom = e.pWorker->GetLength(); // not more than the worker's length
    for (int i = 0; i < 200 && e.pWorker->GetState() != W::ILM_STATE_ARRIVED; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_ARRIVED);
    for (int i = 0; i < 3; ++i)
        e.Step();
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_ARRIVED) << "retried every sub-step";
    EXPECT_EQ(pGate->m_pBoarded, nullptr);
    pGate->m_fRoom = 10.0f;
    e.Step();
    EXPECT_EQ(pGate->m_pBoarded, e.pWorker);
    EXPECT_FALSE(e.pWorker->IsStepping());
    e.Step();
    EXPECT_EQ(e.pWorker->GetPendingLines().size(), 1u) << "a boarded worker is carried";
    e.pWorker->ResetForRun();
    EXPECT_TRUE(e.pWorker->IsStepping());
}

// A worker riding a conveyor with no next element to its end steps off at the conveyor's
// output point, steps itself again and goes on with its next line.
TEST(WorkerCommands, ARiderStepsOffAtTheConveyorsEndAndWalksOn)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto [pBelt, pWorker] = StartRidingTheBelt(doc);
    bool bRode = false;
    for (int i = 0; i < 2000 && !(bRode && pWorker->IsStepping()); ++i)
    {
        doc.SimulationStep();
        bRode = bRode || pWorker->GetParentDevice() == pBelt;
    }
    ASSERT_TRUE(bRode) << "the worker boards the conveyor";
    ASSERT_TRUE(pWorker->IsStepping()) << "it steps off at the end";
    EXPECT_EQ(pWorker->GetParentDevice(), nullptr);
    EXPECT_TRUE(pBelt->GetWorkList().empty());
    // The output point: the conveyor's far end on its centre line.
    EXPECT_NEAR(pWorker->GetPositionX(), 5.0f + 0.5f * pBelt->GetLength(), 1e-3f);
    EXPECT_NEAR(pWorker->GetPositionY(), 0.0f, 1e-3f);
    for (int i = 0; i < 400 && !pWorker->GetPendingLines().empty(); ++i)
        doc.SimulationStep();
    for (int i = 0; i < 400 && pWorker->GetState() != W::ILM_STATE_IDLE; ++i)
        doc.SimulationStep();
    EXPECT_TRUE(pWorker->GetPendingLines().empty());
    EXPECT_NEAR(pWorker->GetPositionX(), 5.0f, 0.05f) << "the next line walks it on";
    EXPECT_NEAR(pWorker->GetPositionY(), 6.0f, 0.05f);
}

// A model saved while the worker rides the conveyor goes on as the unsaved one: the reopened
// worker is still carried (its next line waits), steps off at the conveyor's output point and
// then walks on.
TEST(WorkerCommands, ARiderSavedOnTheConveyorRidesOnOnceReopened)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto [pBelt, pWorker] = StartRidingTheBelt(doc);
    for (int i = 0; i < 2000 && pWorker->GetParentDevice() != pBelt; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pWorker->GetParentDevice(), pBelt) << "the worker boards the conveyor";
    doc.SimulationStep();
    ASSERT_FALSE(pWorker->IsStepping());

    CArchive out;
    doc.WriteModel(out);
    CArchive in(out.GetBuffer());
    CQoremuDoc again;
    again.SetBatchRun(1);
    again.SetFixedStepMode(true);
    again.SetFixedStep(0.1);
    ASSERT_TRUE(again.ReadModel(in));
    auto* pBelt2 = dynamic_cast<CGLConveyer*>(again.FindElementByName("BELT"));
    auto* pWorker2 = dynamic_cast<CGLInstructionListMan*>(again.FindElementByName("MAN"));
    ASSERT_TRUE(pBelt2 != nullptr && pWorker2 != nullptr);
    EXPECT_EQ(pWorker2->GetParentDevice(), pBelt2);
    EXPECT_FALSE(pWorker2->IsStepping()) << "still carried, not stepping itself";
    again.StartSimulation();
    again.SimulationStep();
    EXPECT_EQ(pWorker2->GetPendingLines().size(), 1u) << "the next line waits for the ride";
    for (int i = 0; i < 2000 && !pWorker2->IsStepping(); ++i)
        again.SimulationStep();
    ASSERT_TRUE(pWorker2->IsStepping()) << "it steps off at the end";
    EXPECT_EQ(pWorker2->GetParentDevice(), nullptr);
    EXPECT_TRUE(pBelt2->GetWorkList().empty());
    EXPECT_NEAR(pWorker2->GetPositionX(), 5.0f + 0.5f * pBelt2->GetLength(), 1e-3f);
    for (int i = 0; i < 800 && !(pWorker2->GetPendingLines().empty() &&
                                 pWorker2->GetState() == W::ILM_STATE_IDLE);
         ++i)
        again.SimulationStep();
    EXPECT_NEAR(pWorker2->GetPositionX(), 5.0f, 0.05f) << "the next line walks it on";
    EXPECT_NEAR(pWorker2->GetPositionY(), 6.0f, 0.05f);
}

// An area that belongs to a group lies where the group places it: a worker walking there is in
// the area (beyond its admitted workers, so under its zone's speed), also after the group has been
// moved, and the old place is no longer the area's.
TEST(WorkerCommands, AWorkerWalksIntoAnAreaWhereItsGroupPlacesIt)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    doc.SetBatchRun(1);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(2.0f, 0.0f, 0.0f);
    doc.AddNewElement(pArea);
    auto* pBelt = new CGLConveyer(6.0f, 0.0f, 0.0f, "BELT", 1, &doc);
    doc.AddNewElement(pBelt);
    doc.SelectElement(pArea);
    doc.SelectElement(pBelt);
    doc.OnGroup();
    auto* pGroup = pArea->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    auto* pWorker = new CGLInstructionListMan(2.0f, 0.0f, 5.0f, "MAN", 2, &doc);
    doc.AddNewElement(pWorker);
    CBlockProperty zone;
    zone.m_strZoneId = "PICK";
    zone.m_nKind = CBlockProperty::KIND_ABSOLUTE;
    zone.m_fValue = 0.5f;
    pWorker->SetBlockProperties(0, {&zone});
    doc.StartSimulation();
    auto walkTo = [&](const char* pszLine)
    {
        SendLine(pWorker, pszLine);
        for (int i = 0; i < 2000 && !(pWorker->GetPendingLines().empty() &&
                                      pWorker->GetState() == W::ILM_STATE_IDLE && i > 0);
             ++i)
            doc.SimulationStep();
        ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_IDLE);
        doc.SimulationStep(); // the idle worker's area update
    };
    walkTo("GOTO_POS, 2, 0, 0");
    EXPECT_EQ(pWorker->GetCurrentArea(), pArea);
    EXPECT_TRUE(pWorker->IsInArea());

    pGroup->MoveBy(10.0f, 0.0f, 0.0f);
    walkTo("GOTO_POS, 2, 0, 0.5");
    EXPECT_EQ(pWorker->GetCurrentArea(), nullptr) << "the group took the area away";
    EXPECT_FALSE(pWorker->IsInArea());
    walkTo("GOTO_POS, 12, 0, 0");
    EXPECT_NEAR(pWorker->GetPositionX(), 12.0f, 1e-3f);
    EXPECT_NEAR(pWorker->GetPositionY(), 0.0f, 1e-3f);
    EXPECT_EQ(pWorker->GetCurrentArea(), pArea);
    EXPECT_TRUE(pWorker->IsInArea());
    EXPECT_EQ(CountText(messages, "615"), 0u);
}

// A worker added to a job manager walks the manager's zones at their speed, also in the model
// saved and opened again; a worker of no manager walks them at its own speed either way.
TEST(WorkerCommands, TheManagersZoneSpeedsHoldInAModelOpenedAgain)
{
    for (const bool bOfManager : {true, false})
        for (const bool bReopen : {false, true})
        {
            SCOPED_TRACE(std::string(bOfManager ? "of the manager" : "of no manager") +
                         (bReopen ? ", opened again" : ", as built"));
            CScopedMessageRecorder messages;
            CQoremuDoc doc;
            auto* pArea = new CGLAreaDevice;
            pArea->SetProcessName("PICK");
            pArea->SetPosition(0.0f, 0.0f, 0.0f);
            doc.AddNewElement(pArea);
            auto* pManager = new CGLJobManager;
            pManager->m_strName = "JM";
            pManager->SetDocument(&doc);
            doc.AddElement(pManager, true);
            pManager->InitializeElement();
            auto* pZone = new CBlockProperty;
            pZone->m_strZoneId = "PICK";
            pZone->m_nKind = CBlockProperty::KIND_PERCENT;
            pZone->m_fValue = 50.0f;
            pManager->GetWorkerParamList().push_back(pZone);
            auto* pWorker = new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "MAN", 3, &doc);
            doc.AddNewElement(pWorker);
            if (bOfManager)
            {
                AddNamedConnectionPair("WorkerLink", pManager, pWorker);
                pManager->AddWorker(pWorker);
            }
            CQoremuDoc opened;
            std::string strError;
            CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
            ASSERT_NE(pRun, nullptr) << strError;
            auto* pMan = dynamic_cast<CGLInstructionListMan*>(pRun->FindElementByName("MAN"));
            ASSERT_NE(pMan, nullptr);
            pRun->SetBatchRun(1);
            pRun->SetFixedStepMode(true);
            pRun->SetFixedStep(0.1);
            pRun->SetEndTime(0);
            pRun->StartSimulation();
            pRun->SimulationStep();
            // Waiting in the area, the worker takes the zone's speed at every update.
            SendLine(pMan, "WAIT, 5");
            pRun->SimulationStep();
            pRun->SimulationStep();
            EXPECT_FLOAT_EQ(pMan->GetGotoAction().GetSpeed(),
                            bOfManager ? 0.5f * pMan->GetSpeed() : pMan->GetSpeed());
            EXPECT_EQ(pMan->IsInArea(), bOfManager);
            EXPECT_EQ(CountText(messages, "615"), 0u);
        }
}

TEST(WorkerCommands, GotoAndTurnEndsAtTheSideWithoutAskingForAccess)
{
    for (const bool bReverse : {false, true})
    {
        SEngine e;
        auto* pGate = new CGateDevice("GATE", &e.doc);
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        e.pWorker->SetRotationZ(10.0f);
        e.Queue({bReverse ? "GOTO_AND_TURN, GATE, REVERSE" : "GOTO_AND_TURN, GATE"});
        for (int i = 0; i < 200; ++i)
            e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        // Either side: 0.2 beyond the end point (output 6.0, input 4.0), the output side facing
        // back along the conveyor.
        EXPECT_NEAR(e.pWorker->GetPositionX(), bReverse ? 3.8f : 6.2f, 1e-3f);
        EXPECT_NEAR(e.pWorker->GetPositionY(), 3.0f, 1e-3f);
        if (!bReverse)
        {
            EXPECT_NEAR(e.pWorker->GetRotationZ(), -90.0f, 1e-3f);
        }
        EXPECT_EQ(pGate->m_nRequests, 0);
    }
}

TEST(WorkerDeviceSides, StandOffByFormLoadAndKeyword)
{
    SEngine e;
    CGLConveyer* pDevice = e.Conveyor("CV1", 0.0f, 0.0f);
    CGLConveyer* pLoad = e.Conveyor("LOAD1", 20.0f, 0.0f);
    pLoad->SetLength(1.2f);
    pLoad->SetWidth(0.8f);
    struct SCase
    {
        int nForm;
        int nStepFlags;
        bool bLoad;
        const char* pszKeyword;
        float fAlong;
        float fSideways;
    } cases[] = {
        {1, 3, false, "", 1.1f, 0.0f},      {1, 7, false, "", 0.7f, -0.5f},
        {50, 3, false, "LOAD", 0.7f, 0.0f}, {50, 3, false, "UNLOAD", 0.2f, 0.0f},
        {7, 3, false, "", 1.5f, 0.0f},      {50, 3, true, "", 1.4f, 0.0f}, // the load stays
    };
    for (const SCase& c : cases)
    {
        W& w = *e.pWorker;
        w.SetForm(c.nForm);
        w.ClearStepFlags(~0);
        w.SetStepFlags(c.nStepFlags);
        w.SetScaleZ(0.5f); // "ScaleZ"
        w.SetStatusText(W::TEXT_KEYWORD, c.pszKeyword);
        if (c.bLoad)
            w.GiveLoad(pLoad, 1);
        float x = 3.0f, y = 4.0f; // 5 from the reference at the origin
        w.ApplyStandOff(pDevice, x, y, 0.0f, 0.0f);
        EXPECT_NEAR(x, 3.0f + 0.6f * c.fAlong + 0.8f * c.fSideways, 1e-4f) << c.nForm;
        EXPECT_NEAR(y, 4.0f + 0.8f * c.fAlong + 0.6f * c.fSideways, 1e-4f) << c.nForm;
        EXPECT_NEAR(w.GetStandOffOffsets()[0], 0.8f * c.fSideways, 1e-4f);
        w.SetScaleZ(1.0f);
    }
}

// The sideways stand-off of one line is that line's: a later sideways turn at a conveyor's insert
// point faces the conveyor the same whether or not the line before stood sideways at a device.
TEST(WorkerDeviceSides, TheStandOffOffsetsEndWithTheirLine)
{
    float afHeading[2] = {};
    for (const bool bSidewaysBefore : {false, true})
    {
        SEngine e(1);
        auto* pGate = new CGateDevice("GATE", &e.doc);
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        auto* pBelt = new CGateDevice("BELT", &e.doc);
        e.doc.AddElement(pBelt, true);
        pBelt->SetPosition(0.0f, 0.0f, -6.0f);
        pBelt->SetLength(4.0f);
        pBelt->SetRotationZ(90.0f);
        if (bSidewaysBefore)
            e.Queue({"SET_SIDEWAYS"});
        e.Queue({"GOTO_AND_TURN, GATE"});
        for (int i = 0; i < 300 && !(i > 0 && e.pWorker->GetState() == W::ILM_STATE_IDLE); ++i)
            e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        e.Queue({"SET_SIDEWAYS", "DELIVER_INSERT, BELT"});
        e.Step();
        for (int i = 0; i < 300 && (e.pWorker->GetState() == W::ILM_STATE_WALK ||
                                    e.pWorker->GetState() == W::ILM_STATE_TURN);
             ++i)
            e.Step();
        ASSERT_NE(e.pWorker->GetState(), W::ILM_STATE_WALK);
        afHeading[bSidewaysBefore ? 1 : 0] = e.pWorker->GetRotationZ();
    }
    EXPECT_NEAR(afHeading[1], afHeading[0], 1e-3f);
}

// A worker with the fixed-position setting works every device from where it stands.
TEST(WorkerDeviceSides, AFixedWorkerStaysWhereItIs)
{
    for (const char* pszLine : {"GOTO_AND_TURN, GATE", "GOTO_AND_TURN, GATE, REVERSE"})
    {
        SEngine e(1);
        auto* pGate = new CGateDevice("GATE", &e.doc);
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        e.pWorker->SetFixedPosition(true);
        e.pWorker->SetPosition(-1.0f, 0.0f, 2.0f);
        e.Queue({pszLine});
        for (int i = 0; i < 100 && !(i > 0 && e.pWorker->GetState() == W::ILM_STATE_IDLE); ++i)
            e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE) << pszLine;
        EXPECT_NEAR(e.pWorker->GetPositionX(), -1.0f, 1e-4f) << pszLine;
        EXPECT_NEAR(e.pWorker->GetPositionY(), 2.0f, 1e-4f) << pszLine;
    }
}

TEST(WorkerDeviceSides, ForkDirectionsLinksAndLines)
{
    SEngine e;
    W& w = *e.pWorker;
    w.SetForkSideMode(2);
    for (const int nForm : {7, 1})
    {
        w.SetForm(nForm);
        const int d = w.SetForkDirection();
        EXPECT_EQ(d, nForm == 7 ? 2 : 0);
        EXPECT_FLOAT_EQ(w.GetForkAngle(), nForm == 7 ? -90.0f : 90.0f);
        EXPECT_FLOAT_EQ(w.GetForkOffset(), nForm == 7 ? -0.6f : 0.6f);
    }
    EXPECT_EQ(w.ForkDirectionFromAngle(-90.0f, -0.6f), 2);
    EXPECT_EQ(w.ForkDirectionFromAngle(45.0f, 0.3f), 2) << "an odd pair changes nothing";
    EXPECT_EQ(w.ForkDirectionFromAngle(0.0f, 0.0f), 1);
    EXPECT_EQ(w.ForkDirectionFromAngle(90.0f, 0.6f), 0);

    CGLConveyer* pA = e.Conveyor("A", 0.0f, 5.0f);
    CGLConveyer* pB = e.Conveyor("B", 5.0f, 5.0f);
    pA->SetNextDevice(pB);
    EXPECT_EQ(w.AttachAsNextDevice(pA), 0);
    EXPECT_EQ(w.AttachAsNextDevice(nullptr), 0);
    EXPECT_EQ(w.AttachAsNextDevice(pB), 1);
    EXPECT_EQ(pB->GetNextDevice(), &w);
    EXPECT_EQ(w.AttachAsNextDevice(pB), 1) << "already behind it";
    EXPECT_EQ(w.GetPreviousDevice(), pB);
    CGLConveyer* pC = e.Conveyor("C", 10.0f, 5.0f);
    EXPECT_EQ(w.AttachAsNextDevice(pC), 1);
    EXPECT_EQ(pB->GetNextDevice(), nullptr) << "the earlier device lets the worker go";
    EXPECT_EQ(w.GetPreviousDevice(), pC);

    e.Queue({"A1", "A2", "A3"});
    // A sender that knows the worker only as an element queues its line the same way.
    auto* pLine = new CMessage;
    pLine->SetCommand("A4");
    static_cast<CGLElement&>(w).ReceiveTransportInstruction(pLine);
    for (const char* p : {"A1", "A2", "A3", "A4"})
    {
        const std::unique_ptr<CMessage> pNext = w.FetchNextLine();
        ASSERT_NE(pNext, nullptr) << p;
        EXPECT_EQ(pNext->GetCommand(), p);
    }
    EXPECT_EQ(w.FetchNextLine(), nullptr);
}

// A fork lift opened from a file starts each run with its fork where its fork-side setting puts
// it, whatever pose the last run left it in: 90 degrees and 0.6 to the one side, straight ahead,
// or -90 and -0.6 to the other.
TEST(WorkerDeviceSides, AReopenedForkLiftStartsTheRunWithItsForkToItsSide)
{
    struct SCase
    {
        int nSideMode;
        int nDirection;
        float fAngle, fOffset;
    } cases[] = {{0, 0, 90.0f, 0.6f}, {1, 1, 0.0f, 0.0f}, {2, 2, -90.0f, -0.6f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nSideMode);
        SEngine e(7);
        e.pWorker->SetForkSideMode(c.nSideMode);
        CQoremuDoc again;
        again.SetBatchRun(1);
        std::string strError;
        ASSERT_TRUE(ReadBackModel(e.doc, again, strError)) << strError;
        auto* pAgain = dynamic_cast<W*>(again.FindElementByName("MAN"));
        ASSERT_NE(pAgain, nullptr);
        pAgain->SetForkAngle(45.0f);
        pAgain->SetForkOffset(0.3f);
        again.OnSimulationReset();
        EXPECT_EQ(pAgain->GetForkDirection(), c.nDirection);
        EXPECT_FLOAT_EQ(pAgain->GetForkAngle(), c.fAngle);
        EXPECT_FLOAT_EQ(pAgain->GetForkOffset(), c.fOffset);
    }
}

TEST(WorkerTiming, WorkTimersGiveBackWhatTheyDoNotNeed)
{
    SEngine e(1);
    W& w = *e.pWorker;
    w.StartWorkTimer(2, 0.0f);
    float t = 0.4f;
    EXPECT_TRUE(w.RunBeforeWorkTimer(t));
    EXPECT_FLOAT_EQ(t, 0.4f);

    w.StartWorkTimer(2, 2.5f);
    int nSubSteps = 0;
    for (bool bOver = false; !bOver; ++nSubSteps)
    {
        t = 1.0f;
        bOver = w.RunBeforeWorkTimer(t);
    }
    EXPECT_EQ(nSubSteps, 3);
    EXPECT_FLOAT_EQ(t, 0.5f);

    w.SetTimerKindSetting(1);
    w.StartWorkTimer(2, 1.0f);
    EXPECT_TRUE(w.IsWorkTimerKind(1));
    EXPECT_FALSE(w.IsWorkTimerKind(2));
}

TEST(WorkerTiming, ForkLiftPosesOnApproachAndLeave)
{
    SEngine e(7);
    W& w = *e.pWorker;
    w.ClearStepFlags(~0);
    w.SetStepFlags(W::STEP_FLAG_APPROACH | W::STEP_FLAG_SIDEWAYS);
    w.SetCarryPose(25);
    w.SetForkAngle(0.0f);
    w.SetForkOffset(0.0f);
    w.SetState(W::ILM_STATE_APPROACH);
    float t = 0.1f;
    w.ApproachStep(t);
    EXPECT_LT(w.GetForkAngle(), 0.0f);
    EXPECT_LT(w.GetForkOffset(), 0.0f);
    for (int i = 0; i < 100 && w.GetCarryPose() == 25; ++i)
    {
        t = 0.1f;
        w.ApproachStep(t);
    }
    EXPECT_EQ(w.GetCarryPose(), 28);
    EXPECT_FLOAT_EQ(w.GetForkAngle(), -90.0f);
    for (int i = 0; i < 100 && w.GetState() == W::ILM_STATE_APPROACH; ++i)
    {
        t = 0.1f;
        w.ApproachStep(t);
    }
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_EQ(w.GetCarryPose(), 0);
    EXPECT_FLOAT_EQ(w.GetForkOffset(), 0.6f);

    // A quarter turn of -90 degrees (class 1) or of +90 (class 0) as the last turn.
    for (const int nTurnClass : {1, 0})
    {
        w.ClearStepFlags(~0);
        w.SetStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_SIDEWAYS);
        w.SetCarryPose(0);
        w.GetGotoAction().GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        w.GetGotoAction().GetTurn().QuarterTurn(nTurnClass == 1 ? -30.0 : 30.0);
        w.SetState(W::ILM_STATE_LEAVE);
        for (int i = 0; i < 100 && w.GetState() == W::ILM_STATE_LEAVE; ++i)
        {
            t = 0.1f;
            w.LeaveStep(t);
        }
        EXPECT_EQ(w.GetCarryPose(), 18);
        EXPECT_FLOAT_EQ(w.GetForkOffset(), nTurnClass == 1 ? 0.6f : -0.6f);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_FINISH);
    }
}

// A turret truck's fork turned for a side: coming from pose 20 it turns to -90 degrees while
// sliding to -0.6 and then slides over to 0.6 (pose 18); from 21 it turns to 90 and ends at
// -0.6 (pose 19). Leaving, the fork slides back through the middle to the far side and turns
// straight as it comes to the middle again (pose 0).
TEST(WorkerTiming, TurretForkPosesOnApproachAndLeave)
{
    struct SCase
    {
        int nStartPose;
        float fAngle, fOffset; // at the device
        int nArrivedPose;
    };
    for (const int nForm : {3, 101})
        for (const SCase& c : {SCase{20, -90.0f, 0.6f, 18}, SCase{21, 90.0f, -0.6f, 19}})
        {
            SCOPED_TRACE(testing::Message() << "Form " << nForm << " pose " << c.nStartPose);
            SEngine e(nForm);
            W& w = *e.pWorker;
            w.ClearStepFlags(~0);
            w.SetStepFlags(W::STEP_FLAG_APPROACH | W::STEP_FLAG_SIDEWAYS);
            w.SetCarryPose(c.nStartPose);
            w.SetForkAngle(0.0f);
            w.SetForkOffset(0.0f);
            w.SetState(W::ILM_STATE_APPROACH);
            std::vector<int> poses{c.nStartPose};
            for (int i = 0; i < 200 && w.GetState() == W::ILM_STATE_APPROACH; ++i)
            {
                float t = 0.1f;
                w.ApproachStep(t);
                if (w.GetCarryPose() != poses.back())
                    poses.push_back(w.GetCarryPose());
            }
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_EQ(poses, (std::vector<int>{c.nStartPose, c.nStartPose == 20 ? 17 : 16,
                                               c.nArrivedPose}));
            EXPECT_FLOAT_EQ(w.GetForkAngle(), c.fAngle);
            EXPECT_FLOAT_EQ(w.GetForkOffset(), c.fOffset);

            w.ClearStepFlags(~0);
            w.SetStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_SIDEWAYS);
            w.SetState(W::ILM_STATE_LEAVE);
            poses = {c.nArrivedPose};
            float fFarSide = 0.0f;
            for (int i = 0; i < 200 && w.GetState() == W::ILM_STATE_LEAVE; ++i)
            {
                float t = 0.1f;
                w.LeaveStep(t);
                if (w.GetCarryPose() != poses.back())
                {
                    poses.push_back(w.GetCarryPose());
                    if (poses.size() == 3)
                        fFarSide = w.GetForkOffset();
                }
            }
            EXPECT_EQ(w.GetState(), W::ILM_STATE_FINISH);
            const bool bLeft = c.nArrivedPose == 18;
            EXPECT_EQ(poses,
                      (std::vector<int>{c.nArrivedPose, bLeft ? 20 : 21, bLeft ? 22 : 23, 0}));
            EXPECT_FLOAT_EQ(fFarSide, bLeft ? -0.6f : 0.6f) << "the far side before turning back";
            EXPECT_FLOAT_EQ(w.GetForkAngle(), 0.0f);
            EXPECT_FLOAT_EQ(w.GetForkOffset(), 0.0f);
        }
}

// At the device the worker takes its carrying pose by the turn still left toward the device: a
// worker that turned to face it has none left, and takes the pose of a turn below 45 degrees:
// the turret truck 21; the fork lift turns its fork straight (29, 0) and takes pose 18 as it
// leaves. Working sideways it has the quarter turn to its side left,
// a turn to the left of 45 degrees or more: the turret truck takes 20 and turns its fork over
// (17, 18) and back (20, 22, 0); the fork lift takes 25, slides its fork over (28) and takes 18 as
// it leaves.
TEST(WorkerTiming, TheCarryingPoseAtTheDeviceFollowsTheTurnLeftTowardIt)
{
    struct SCase
    {
        int nForm;
        bool bSideways;
        std::vector<int> poses;
    } cases[] = {{3, false, {0, 21}},
                 {101, false, {0, 21}},
                 {3, true, {0, 20, 17, 18, 20, 22, 0}},
                 {7, false, {0, 29, 0, 18}},
                 {7, true, {0, 25, 28, 18}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Form " << c.nForm << (c.bSideways ? " sideways" : ""));
        SEngine e(c.nForm);
        W& w = *e.pWorker;
        e.Conveyor("CV1", 6.0f, 4.0f)->SetLength(4.0f);
        if (c.bSideways)
            e.Queue({"SET_SIDEWAYS"});
        e.Queue({"DELIVER, CV1"});
        std::vector<int> poses{w.GetCarryPose()};
        bool bAtDevice = false;
        for (int i = 0; i < 2000 && !(bAtDevice && w.GetState() == W::ILM_STATE_IDLE); ++i)
        {
            e.Step(0.05f);
            bAtDevice = bAtDevice || w.GetState() >= W::ILM_STATE_APPROACH;
            if (w.GetCarryPose() != poses.back())
                poses.push_back(w.GetCarryPose());
        }
        EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
        EXPECT_EQ(poses, c.poses);
    }
}

// A fork lift with its fork turned to a side (direction 0 turns it to 90 degrees, 2 to -90)
// faces the device at the end of its turn: before it arrives it turns the fork straight and
// reaches in, which takes as long whatever the sub-step.
TEST(WorkerTiming, AForkLiftTurnsItsForkStraightAndReachesInBeforeItArrivesWhateverTheSubStep)
{
    // 90 degrees at 150 x 1.1 degrees per second, then a reach of 0.9 at 1.1 per second.
    const float fExpected = 90.0f / 165.0f + 0.9f / 1.1f;
    for (const int nSide : {0, 2})
        for (const float fDt : {0.05f, 0.1f, 0.5f})
        {
            SCOPED_TRACE(testing::Message() << "side " << nSide << ", sub-step " << fDt);
            SEngine e(7);
            W& w = *e.pWorker;
            w.SetForkSideMode(nSide);
            e.Conveyor("CV1", 6.0f, 4.0f)->SetLength(4.0f);
            e.Queue({"DELIVER, CV1"});
            float fApproach = 0.0f;
            int i = 0;
            for (; i < 2000 && w.GetState() != W::ILM_STATE_APPROACH; ++i)
                e.Step(fDt);
            for (; i < 2000 && w.GetState() == W::ILM_STATE_APPROACH; ++i)
            {
                fApproach += fDt;
                e.Step(fDt);
            }
            ASSERT_LT(i, 2000);
            EXPECT_NEAR(fApproach, fExpected, fDt + 1e-3f);
            EXPECT_FLOAT_EQ(w.GetForkAngle(), 0.0f);
            EXPECT_FLOAT_EQ(w.GetForkOffset(), 0.0f);
        }
}

// A fork lift saved while it reaches in at a device and opened again goes on as it would have,
// whichever side its fork is set to: the same reach, fork angle, pose and fork direction (which
// decides how it reaches in) at every sub-step.
TEST(WorkerTiming, AForkLiftSavedDuringItsApproachGoesOnAsBeforeOnceReopened)
{
    for (const int nSide : {0, 1, 2})
    {
        SCOPED_TRACE(nSide);
        SEngine e(7);
        W& w = *e.pWorker;
        w.SetForkSideMode(nSide);
        e.Conveyor("CV1", 6.0f, 4.0f)->SetLength(4.0f);
        e.Queue({"DELIVER, CV1"});
        for (int i = 0; i < 2000 && w.GetState() != W::ILM_STATE_APPROACH; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_APPROACH);
        CQoremuDoc again;
        again.SetBatchRun(1);
        std::string strError;
        ASSERT_TRUE(ReadBackModel(e.doc, again, strError)) << strError;
        auto* pAgain = dynamic_cast<W*>(again.FindElementByName("MAN"));
        ASSERT_NE(pAgain, nullptr);
        for (int i = 0; i < 300 && w.GetState() != W::ILM_STATE_IDLE; ++i)
        {
            e.Step();
            pAgain->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(pAgain->GetState(), w.GetState()) << "sub-step " << i;
            ASSERT_FLOAT_EQ(pAgain->GetForkTransfer(), w.GetForkTransfer()) << "sub-step " << i;
            ASSERT_FLOAT_EQ(pAgain->GetForkAngle(), w.GetForkAngle()) << "sub-step " << i;
            ASSERT_EQ(pAgain->GetCarryPose(), w.GetCarryPose()) << "sub-step " << i;
            ASSERT_EQ(pAgain->GetForkDirection(), w.GetForkDirection()) << "sub-step " << i;
        }
        EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
    }
}

// A fork lift that works sideways turns its side to the device, the quarter nearer to the
// heading it arrives with, and shifts its fork toward the side of that quarter turn when it leaves:
// to 0.6 after a turn of -90 degrees, to -0.6 after one of +90. Coming from below the device's line
// it turns the other way than coming from above it.
TEST(WorkerTiming, TheSidewaysForkLeavesTowardTheSideOfTheWalkingActionsLastTurn)
{
    const struct
    {
        float fY, fForkOffset;
    } aSides[] = {{4.0f, 0.6f}, {-4.0f, -0.6f}, {0.5f, 0.6f}};
    for (const auto& side : aSides)
    {
        const float fY = side.fY;
        SCOPED_TRACE(fY);
        SEngine e(7);
        W& w = *e.pWorker;
        CGLConveyer* pDevice = e.Conveyor("CV1", 6.0f, fY);
        pDevice->SetLength(4.0f);
        e.Queue({"DELIVER, CV1"});
        e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
        w.SetStepFlags(W::STEP_FLAG_SIDEWAYS);
        w.SetForkOffset(0.0f);
        for (int i = 0; i < 600 && w.GetState() != W::ILM_STATE_IDLE; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_IDLE);
        EXPECT_EQ(w.GetCarryPose(), 18);
        EXPECT_FLOAT_EQ(w.GetForkOffset(), side.fForkOffset);
    }
    SEngine e(7);
    W& w = *e.pWorker;
    w.GetGotoAction().GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    for (const double dSide : {-30.0, 30.0})
    {
        SCOPED_TRACE(dSide);
        w.GetGotoAction().GetTurn().SetTargetToward(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        w.GetGotoAction().GetTurn().QuarterTurn(dSide);
        w.ClearStepFlags(~0);
        w.SetStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_SIDEWAYS);
        w.SetCarryPose(0);
        w.SetForkOffset(0.0f);
        w.SetState(W::ILM_STATE_LEAVE);
        for (int i = 0; i < 100 && w.GetState() == W::ILM_STATE_LEAVE; ++i)
        {
            float t = 0.1f;
            w.LeaveStep(t);
        }
        EXPECT_EQ(w.GetState(), W::ILM_STATE_FINISH);
        EXPECT_FLOAT_EQ(w.GetForkOffset(), dSide < 0.0 ? 0.6f : -0.6f);
    }
}

TEST(WorkerTiming, InsertPointBesideAConveyorAndRepeatedMoves)
{
    SEngine e;
    W& w = *e.pWorker;
    auto* pBelt = new CGateDevice("BELT", &e.doc);
    e.doc.AddElement(pBelt, true);
    pBelt->SetLength(2.0f);
    float ax = 0.0f, az = 0.0f, ay = 0.0f, bx = 0.0f, bz = 0.0f, by = 0.0f;
    pBelt->GetBoxMin(&ax, &az, &ay);
    pBelt->GetBoxMax(&bx, &bz, &by);
    // Beyond the output end and to one side of the belt's line.
    const float ux = bx - ax, uy = by - ay;
    w.SetPosition(bx + ux + uy, 0.0f, by + uy - ux);
    w.SetStatusText(W::TEXT_KEYWORD, "UNLOAD_INSERT");
    EXPECT_TRUE(w.StartMoveToDevice(2, nullptr, pBelt, "", 0, nullptr, 0, 0, 0));
    EXPECT_FLOAT_EQ(static_cast<float>(w.GetInsertDistance()), pBelt->GetLength());
    EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
    EXPECT_EQ(e.messages.GetCount(), 0u);

    // Not a straight conveyor: 617 once per command, and the walk starts all the same.
    auto* pOther = new CGLElement;
    pOther->m_strName = "OTHER";
    e.doc.AddElement(pOther, true);
    for (int i = 0; i < 2; ++i)
        w.StartMoveToDevice(2, nullptr, pOther, "", 0, nullptr, 0, 0, 0);
    EXPECT_EQ(CountText(e.messages, "命令(UNLOAD_INSERT)不支持直线传送带以外的设备。"), 1u);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);

    // A repeated move walks again to the saved target from where the worker stands.
    for (const int nMode : {1, 0})
    {
        w.SetPosition(-5.0f, 0.0f, -5.0f);
        w.StartMoveToDevice(nMode, nullptr, pBelt, "INPOS", 1, nullptr, 1, 2, 3);
        double fx = 0.0, fy = 0.0;
        w.GetGotoAction().GetFinalTarget(fx, fy);
        w.SetPosition(9.0f, 0.0f, 9.0f);
        w.StartMoveToDevice(-1, nullptr, nullptr, "", 0, nullptr, 0, 0, 0);
        EXPECT_EQ(w.GetResearchParam().m_nMoveMode, nMode);
        EXPECT_EQ(w.GetResearchParam().m_nBank, 1);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        double gx = 0.0, gy = 0.0;
        w.GetGotoAction().GetFinalTarget(gx, gy);
        EXPECT_NEAR(gx, fx, 1e-3) << nMode;
        EXPECT_NEAR(gy, fy, 1e-3) << nMode;
    }
}

// A move started again from where the worker stands (a rectify device left mid-walk) takes back
// the via-point of a cell move, not that of a move to a device side. A worker on a fixed
// position keeps the via-point once its walk is planned, so the name can be read afterwards.
TEST(WorkerTiming, ARepeatedCellMoveTakesBackItsViaPointAndASideMoveDoesNot)
{
    for (const int nMode : {1, 0})
    {
        SCOPED_TRACE(nMode);
        SEngine e;
        W& w = *e.pWorker;
        CGLConveyer* pDevice = e.Conveyor("CV1", 6.0f, 4.0f);
        pDevice->SetLength(4.0f);
        w.SetFixedPosition(true);
        w.SetViaPointName("GATE");
        ASSERT_TRUE(w.StartMoveToDevice(nMode, nullptr, pDevice, "INPOS", 1, nullptr, 1, 2, 3));
        w.SetViaPointName("");
        ASSERT_TRUE(w.RestartStoredMove());
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_EQ(w.GetViaPointName(), nMode == 1 ? "GATE" : "");
    }
}

// Beside a conveyor the worker stands half its width off the conveyor's line plus its clearance:
// 0.2 for a walking figure with empty hands, 0.2 + 1.7 for a vehicle form.
TEST(WorkerTiming, TheInsertPointKeepsTheWorkersClearanceFromTheConveyor)
{
    for (const auto& [nForm, fClearance] : {std::pair{0, 0.2f}, std::pair{1, 1.9f}})
    {
        SEngine e(nForm);
        W& w = *e.pWorker;
        auto* pBelt = new CGateDevice("BELT", &e.doc);
        e.doc.AddElement(pBelt, true);
        pBelt->SetLength(2.0f);
        float ax = 0.0f, az = 0.0f, ay = 0.0f;
        pBelt->GetBoxMin(&ax, &az, &ay);
        w.SetPosition(ax + 1.0f, 0.0f, ay + 3.0f);
        w.SetStatusText(W::TEXT_KEYWORD, "DELIVER_INSERT");
        ASSERT_TRUE(w.StartMoveToDevice(2, nullptr, pBelt, "", 0, nullptr, 0, 0, 0));
        double x = 0.0, y = 0.0;
        w.GetGotoAction().GetFinalTarget(x, y);
        EXPECT_NEAR(x, ax + 1.0, 1e-4) << nForm;
        EXPECT_NEAR(y, ay + 0.5 * w.GetWidth() + fClearance, 1e-4) << nForm;
        EXPECT_NEAR(w.GetInsertDistance(), 1.0, 1e-4) << nForm;
    }
}

// Leaving a rectify device in the middle of a walk plans the stored move anew, toward where the
// device stands now; without it the walk keeps its old path.
TEST(WorkerCommands, LeavingARectifyDeviceReplansTheStoredMove)
{
    for (const bool bLeft : {false, true})
    {
        SEngine e;
        CGLConveyer* pDevice = e.Conveyor("CV1", 8.0f, 0.0f);
        e.Queue({"GOTO, CV1"});
        e.Step(0.5f);
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
        pDevice->SetPosition(0.0f, 0.0f, 8.0f);
        if (bLeft)
            e.pWorker->OnLeftRectifyDevice(nullptr);
        for (int i = 0; i < 4; ++i)
            e.Step(0.5f);
        // Replanned: up +Y toward the moved device; else still along +X.
        EXPECT_EQ(e.pWorker->GetPositionY() > 0.5f, bLeft);
        EXPECT_EQ(e.pWorker->GetPositionX() > 2.0f, !bLeft);
    }
    CGLInstructionListMan idle;
    EXPECT_FALSE(idle.RestartStoredMove()) << "nothing stored";
}

// A general line that asks about a device on another floor sends the worker up the stairway
// first: the line waits behind the climb and is asked again on that floor, with no error and
// without stopping the run. The lines after it wait too.
TEST(WorkerCommands, AGeneralLineAboutADeviceUpstairsWaitsBehindTheClimb)
{
    for (const char* pszLine : {"IS_THERE_WORK_LOCATION, CV_UP, 01-01-01, P, @none, 0",
                                "CHECK_STOCK_EMPTY_PALLET, STOCK_UP, 01-01-01, @empty",
                                "CHECK_STOCK_ZAIKO, STOCK_UP, 01-01-01, 0, @n, @exists",
                                "CHECKOUT_LOCATION, STOCK_UP, 01-01-01, B1, D1"})
    {
        SCOPED_TRACE(pszLine);
        SEngine e;
        e.TwoFloorsWithStairs();
        e.Conveyor("CV_UP", 6.0f, 0.0f, 1);
        auto* pStock = new CGLStock(6.0f, 0.0f, 2.0f, "STOCK_UP", 900, &e.doc);
        e.doc.AddElement(pStock, true);
        pStock->SetFloorField(1);
        e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", pszLine, "SET_VALUE, @after, 1"});
        ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
        EXPECT_FALSE(e.doc.IsRunFinished());
        ASSERT_EQ(e.pWorker->GetPendingLines().size(), 3u);
        auto it = e.pWorker->GetPendingLines().begin();
        EXPECT_EQ((*it)->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
        EXPECT_EQ((*++it)->GetCommand(),
                  std::string(pszLine).substr(0, std::string(pszLine).find(',')));
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "");
        // Up the stairway; on the upper floor the line runs and the one after it too.
        for (int i = 0; i < 400 && e.pWorker->GetVariables().GetString("@after").empty(); ++i)
            ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(e.pWorker->GetFloorField(), 1);
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "1");
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
    }
}

// A general line that names a device (a stock cell, a conveyor's loads) takes no time and walks
// nowhere: the worker stays idle, and a line after it that starts without walking runs and
// ends, so the job goes on to its next line.
// A device command whose device stands upstairs puts the climb before its line without a box or
// a trace of a failed command; after the climb the same line runs again and delivers there.
TEST(WorkerCommands, ADeviceCommandUpstairsClimbsFirstAndRunsAgainWithoutABox)
{
    SEngine e;
    e.TwoFloorsWithStairs();
    CGLConveyer* pUp = e.Conveyor("CV_UP", 6.0f, 0.0f, 1);
    pUp->SetLength(4.0f);
    auto* pBox = new CGLBox(0, 0, 0, "B1", "B1", 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&e.doc);
    e.doc.AddElement(pBox, true);
    pBox->SetLength(0.5f);
    ASSERT_EQ(e.pWorker->AddBox(pBox), 1);
    e.pWorker->SetState(W::ILM_STATE_IDLE);
    e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", "DELIVER, CV_UP"});
    ASSERT_NO_THROW(e.Step());
    ASSERT_EQ(e.pWorker->GetPendingLines().size(), 2u);
    EXPECT_EQ(e.pWorker->GetPendingLines().front()->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    EXPECT_EQ(e.pWorker->GetPendingLines().back()->GetCommand(), "DELIVER");
    for (int i = 0; i < 1000 && !(e.pWorker->GetPendingLines().empty() &&
                                  e.pWorker->GetState() == W::ILM_STATE_IDLE &&
                                  e.pWorker->GetWorkList().empty());
         ++i)
        ASSERT_NO_THROW(e.Step());
    EXPECT_EQ(e.pWorker->GetFloorField(), 1);
    EXPECT_TRUE(e.pWorker->GetWorkList().empty());
    EXPECT_EQ(pBox->GetParentDevice(), pUp);
    EXPECT_EQ(e.messages.GetCount(), 0u);
    EXPECT_FALSE(e.HasTrace("Command error [DELIVER]."));
}

TEST(WorkerCommands, AGeneralLineAboutADeviceLeavesTheWorkerIdle)
{
    for (const char* pszLine : {"IS_THERE_WORK_LOCATION, CV1, 01-01-01, P, @none, 0",
                                "CHECK_STOCK_EMPTY_PALLET, STOCK1, 01-01-01, @empty",
                                "CHECK_STOCK_ZAIKO, STOCK1, 01-01-01, 0, @n, @exists"})
    {
        SCOPED_TRACE(pszLine);
        SEngine e;
        e.Conveyor("CV1", 6.0f, 0.0f);
        auto* pStock = new CGLStock(6.0f, 0.0f, 2.0f, "STOCK1", 900, &e.doc);
        e.doc.AddElement(pStock, true);
        e.Queue({pszLine});
        ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        e.Queue({pszLine, "UNLOAD_CART", "SET_VALUE, @after, 1"});
        for (int i = 0; i < 10 && e.pWorker->GetVariables().GetString("@after").empty(); ++i)
            ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@after"), "1");
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        EXPECT_EQ(CountText(e.messages, "615"), 0u);
    }
}

// PICKUP_FROM_PALLET walks nowhere until the worker can stand behind the device: while another
// element follows the device the worker waits where it is, asking again every sub-step; once
// the device is free it becomes the worker's previous device and the worker walks to its
// output side.
TEST(WorkerCommands, PickupFromPalletWaitsUntilItCanStandBehindTheDevice)
{
    SEngine e;
    CGLConveyer* pBelt = e.Conveyor("BELT", 6.0f, 0.0f);
    pBelt->SetLength(2.0f);
    CGLConveyer* pOther = e.Conveyor("OTHER", 20.0f, 0.0f);
    pBelt->SetNextDevice(pOther);
    CGLConveyer* pCase = e.Conveyor("CASE", 30.0f, 0.0f);
    e.pWorker->GiveLoad(pCase, 1);
    e.Queue({"PICKUP_FROM_PALLET, BELT, 2"});
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_PREPARE);
    EXPECT_EQ(pBelt->GetNextDevice(), pOther);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 0.0f, 1e-4f) << "no walk yet";

    pBelt->SetNextDevice(nullptr);
    e.Step();
    EXPECT_EQ(pBelt->GetNextDevice(), e.pWorker);
    EXPECT_EQ(e.pWorker->GetPreviousDevice(), pBelt);
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    EXPECT_GT(e.pWorker->GetPositionX(), 0.0f);
    for (int i = 0; i < 200 && e.pWorker->GetState() == W::ILM_STATE_WALK; ++i)
        e.Step();
    EXPECT_NE(e.pWorker->GetState(), W::ILM_STATE_WALK);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    pBelt->GetBoxMax(&x, &h, &y);
    EXPECT_GT(e.pWorker->GetPositionX(), x - 1e-3f) << "at the output side, stood off from it";
}

// A walking figure (Form 1, scale 1) stands 1.1 beyond a device's output point, along the line
// from the device's reference point, and faces back along the device; working sideways it stands
// 0.7 beyond it and 0.5 to the side, and turns its side to the device: a quarter on from facing
// it as if it stood on the line, toward the heading it arrived with (to +Y). A copy saved
// half-way there ends the same.
TEST(WorkerDeviceSides, AWalkingFigureStandsOffTheOutputSideByItsForm)
{
    struct SCase
    {
        bool bSideways;
        float x, y, fHeading;
    } cases[] = {{false, 6.0f + 1.1f, 3.0f, -90.0f}, {true, 6.0f + 0.7f, 3.0f - 0.5f, 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bSideways);
        SEngine e(1);
        auto* pGate = new CGateDevice("GATE", &e.doc); // output point (6, 3), reference (5, 3)
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        W& w = *e.pWorker;
        if (c.bSideways)
            e.Queue({"SET_SIDEWAYS"});
        e.Queue({"GOTO_AND_TURN, GATE"});
        int i = 0;
        for (; i < 300 && w.GetState() != W::ILM_STATE_WALK; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_NEAR(w.GetStandOffOffsets()[0], 0.0, 1e-6);
        EXPECT_NEAR(w.GetStandOffOffsets()[1], c.bSideways ? -0.5 : 0.0, 1e-6);
        e.Step();
        CQoremuDoc again;
        again.SetBatchRun(1);
        std::string strError;
        ASSERT_TRUE(ReadBackModel(e.doc, again, strError)) << strError;
        auto* pAgain = dynamic_cast<W*>(again.FindElementByName("MAN"));
        ASSERT_NE(pAgain, nullptr);
        for (; i < 300 && w.GetState() != W::ILM_STATE_IDLE; ++i)
        {
            e.Step();
            pAgain->TransferStep(0.1f, 0, nullptr);
        }
        for (W* p : {&w, pAgain})
        {
            EXPECT_EQ(p->GetState(), W::ILM_STATE_IDLE);
            EXPECT_NEAR(p->GetPositionX(), c.x, 1e-4f);
            EXPECT_NEAR(p->GetPositionY(), c.y, 1e-4f);
            EXPECT_NEAR(p->GetRotationZ(), c.fHeading, 1e-3f);
        }
    }
}

// Every figure form walks to its own distance beyond the output point (6, 3) of a gate whose
// reference point is (5, 3), and working sideways to its own distance along and to the side. The
// scales differ (ScaleX 1, ScaleY 2, ScaleZ 3) so that each distance shows which one it takes.
TEST(WorkerDeviceSides, EachFigureFormStandsOffTheOutputSideByItsOwnDistances)
{
    struct SCase
    {
        int nForm;
        float fAlong;                        // straight on
        float fSidewaysAlong, fSidewaysSide; // with SET_SIDEWAYS
    } const cases[] = {
        {1, 1.1f, 0.7f, -1.0f},   {2, 0.3f, 0.8f, 0.0f},     {3, 3.0f, 1.5f, -0.55f},
        {4, 1.4f, 0.7f, -1.0f},   {5, 1.0f, 0.6f, -2.0f},    {6, 1.0f, 0.6f, -2.0f},
        {7, 3.0f, 1.8f, -0.86f},  {8, 1.3f, 0.7f, -1.0f},    {9, 2.0f, 0.6f, 0.4f},
        {100, 0.8f, 0.8f, 0.0f},  {101, 3.4f, 1.0f, -1.04f}, {102, 3.0f, 0.8f, -1.6f},
        {103, 3.2f, 0.8f, -1.6f}, {104, 1.7f, 0.8f, -1.6f},  {50, 0.2f, 0.2f, 0.0f},
    };
    for (const SCase& c : cases)
        for (const bool bSideways : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "form " << c.nForm << (bSideways ? " sideways" : ""));
            SEngine e(c.nForm);
            auto* pGate = new CGateDevice("GATE", &e.doc);
            e.doc.AddElement(pGate, true);
            pGate->SetPosition(5.0f, 0.0f, 3.0f);
            pGate->SetLength(2.0f);
            W& w = *e.pWorker;
            w.SetScaleX(1.0f);
            w.SetScaleY(2.0f);
            w.SetScaleZ(3.0f);
            if (bSideways)
                e.Queue({"SET_SIDEWAYS"});
            e.Queue({"GOTO_AND_TURN, GATE"});
            for (int i = 0; i < 20 && w.GetState() != W::ILM_STATE_WALK; ++i)
                e.Step();
            ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
            double x = 0.0, y = 0.0;
            w.GetGotoAction().GetFinalTarget(x, y);
            EXPECT_NEAR(x, 6.0 + (bSideways ? c.fSidewaysAlong : c.fAlong), 1e-4);
            EXPECT_NEAR(y, 3.0 + (bSideways ? c.fSidewaysSide : 0.0f), 1e-4);
        }
}

// At the input side (4, 3) the line from the reference point runs toward -X: a Form 1 figure
// stands 1.1 further toward -X; working sideways 0.7 toward -X and, the sideways shift turning
// with that line, 0.5 toward +Y, with the stand-off offsets (0, 0.5).
TEST(WorkerDeviceSides, AtTheInputSideTheStandOffRunsTheOtherWay)
{
    for (const bool bSideways : {false, true})
    {
        SCOPED_TRACE(bSideways);
        SEngine e(1);
        auto* pGate = new CGateDevice("GATE", &e.doc);
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        W& w = *e.pWorker;
        if (bSideways)
            e.Queue({"SET_SIDEWAYS"});
        e.Queue({"GOTO_AND_TURN, GATE, REVERSE"});
        for (int i = 0; i < 20 && w.GetState() != W::ILM_STATE_WALK; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
        double x = 0.0, y = 0.0;
        w.GetGotoAction().GetFinalTarget(x, y);
        EXPECT_NEAR(x, 4.0 - (bSideways ? 0.7 : 1.1), 1e-4);
        EXPECT_NEAR(y, 3.0 + (bSideways ? 0.5 : 0.0), 1e-4);
        EXPECT_NEAR(w.GetStandOffOffsets()[0], 0.0, 1e-6);
        EXPECT_NEAR(w.GetStandOffOffsets()[1], bSideways ? 0.5 : 0.0, 1e-6);
    }
}

// A walking figure (Form 0) stands 0.2 x ScaleX beyond the output point, plus what it holds: the
// load's Width when that is not smaller than its Length, else its Length; with empty hands a LOAD
// line adds ScaleZ, any other line nothing. ScaleX 2 and ScaleZ 0.5 tell the two scales apart.
TEST(WorkerDeviceSides, AWalkingFiguresStandOffGrowsWithWhatItHoldsAndForALoadLine)
{
    struct SCase
    {
        const char* pszLine;
        float fLength, fWidth; // of the load in hand; 0: none
        float fAlong;
    } const cases[] = {
        {"GOTO_AND_TURN, GATE", 0.0f, 0.0f, 0.4f},
        {"GOTO_AND_TURN, GATE", 1.2f, 0.8f, 0.4f + 1.2f},
        {"GOTO_AND_TURN, GATE", 0.5f, 0.9f, 0.4f + 0.9f},
        {"GOTO_AND_TURN, GATE", 0.7f, 0.7f, 0.4f + 0.7f},
        {"LOAD, GATE", 0.0f, 0.0f, 0.4f + 0.5f},
        {"LOAD, GATE", 1.2f, 0.8f, 0.4f + 1.2f},
        {"PICKUP, GATE", 0.0f, 0.0f, 0.4f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.pszLine << " holding " << c.fLength << " x " << c.fWidth);
        SEngine e(0);
        auto* pGate = new CGateDevice("GATE", &e.doc); // output point (6, 3), reference (5, 3)
        e.doc.AddElement(pGate, true);
        pGate->SetPosition(5.0f, 0.0f, 3.0f);
        pGate->SetLength(2.0f);
        W& w = *e.pWorker;
        w.SetScaleX(2.0f);
        w.SetScaleZ(0.5f);
        if (c.fLength > 0.0f)
        {
            auto* pBox =
                new CGLBox(0, 0, 0, "HELD", "h", 900, c.fLength, 0.2f, c.fWidth, 1, 0, 0, nullptr);
            pBox->SetDocument(&e.doc);
            e.doc.AddElement(pBox, true);
            ASSERT_TRUE(w.TakeInHand(pBox));
        }
        e.Queue({c.pszLine});
        for (int i = 0; i < 20 && w.GetState() != W::ILM_STATE_WALK; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
        double x = 0.0, y = 0.0;
        w.GetGotoAction().GetFinalTarget(x, y);
        EXPECT_NEAR(x, 6.0 + c.fAlong, 1e-4);
        EXPECT_NEAR(y, 3.0, 1e-4);
    }
}

// The arms swing out to the output side's 180 / -20 from 150 / -70 at 2 x the swing / PickTime:
// with PickTime 2 that takes 1 s; with PickTime 0 it is done in the sub-step the worker arrives.
// A worker with the fixed-position setting swings its arms where it stands, facing as it was.
TEST(WorkerDeviceSides, TheOutputSideSwingTakesHalfThePickTime)
{
    struct SCase
    {
        float fPickTime;
        bool bFixed;
    } cases[] = {{0.0f, false}, {2.0f, false}, {2.0f, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fPickTime << (c.bFixed ? " fixed" : ""));
        SEngine e(0);
        W& w = *e.pWorker;
        w.SetPickTime(c.fPickTime);
        w.SetFixedPosition(c.bFixed);
        w.SetPosition(-1.0f, 0.0f, 2.0f);
        w.SetRotationZ(10.0f);
        CGLConveyer* pDevice = e.Conveyor("CV1", 5.0f, 3.0f);
        pDevice->SetLength(2.0f);
        auto* pBox = new CGLBox;
        pBox->m_strName = "B1";
        e.doc.AddElement(pBox, true);
        pDevice->AddBox(pBox);
        e.Queue({"PICKUP, CV1"});
        int i = 0, nSwing = 0;
        for (; i < 300 && (i == 0 || w.GetState() == W::ILM_STATE_WALK); ++i)
            e.Step();
        for (; i < 300 &&
               (w.GetState() == W::ILM_STATE_TURN || w.GetState() == W::ILM_STATE_APPROACH);
             ++i, ++nSwing)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        EXPECT_FLOAT_EQ(w.GetArmAngleA(), 180.0f);
        EXPECT_FLOAT_EQ(w.GetArmAngleB(), -20.0f);
        EXPECT_NEAR(nSwing * 0.1f, c.fPickTime / 2.0f, 0.1f + 1e-4f);
        if (c.bFixed)
        {
            EXPECT_NEAR(w.GetPositionX(), -1.0f, 1e-4f);
            EXPECT_NEAR(w.GetPositionY(), 2.0f, 1e-4f);
            EXPECT_NEAR(w.GetRotationZ(), 10.0f, 1e-3f);
        }
        else
        {
            EXPECT_NEAR(w.GetPositionX(), 6.2f, 1e-4f); // 0.2 beyond the output end
        }
    }
}

// Each side swings at its own pace: taking at the output side the arms reach 180 / -20 in half
// the PickTime, putting at the input side they reach 140 / -20 in half the DeliverTime, whatever
// the other time is.
TEST(WorkerDeviceSides, EachSideSwingsTheArmsToItsOwnPoseInHalfItsOwnTime)
{
    struct SCase
    {
        const char* pszLine;
        float fPickTime, fDeliverTime;
        float fArmA;
    } const cases[] = {{"PICKUP, CV1", 2.0f, 6.0f, 180.0f}, {"DELIVER, CV1", 6.0f, 2.0f, 140.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SEngine e(0);
        W& w = *e.pWorker;
        w.SetPickTime(c.fPickTime);
        w.SetDeliverTime(c.fDeliverTime);
        w.SetPosition(-1.0f, 0.0f, 2.0f);
        CGLConveyer* pDevice = e.Conveyor("CV1", 5.0f, 3.0f);
        pDevice->SetLength(2.0f);
        auto* pBox = new CGLBox;
        pBox->m_strName = "B1";
        e.doc.AddElement(pBox, true);
        pDevice->AddBox(pBox);
        e.Queue({c.pszLine});
        int i = 0, nSwing = 0;
        for (; i < 300 && (i == 0 || w.GetState() == W::ILM_STATE_WALK); ++i)
            e.Step();
        for (; i < 300 &&
               (w.GetState() == W::ILM_STATE_TURN || w.GetState() == W::ILM_STATE_APPROACH);
             ++i, ++nSwing)
            e.Step();
        EXPECT_FLOAT_EQ(w.GetArmTargets()[0], c.fArmA);
        EXPECT_FLOAT_EQ(w.GetArmTargets()[1], -20.0f);
        EXPECT_NEAR(nSwing * 0.1f, 1.0f, 0.1f + 1e-4f);
    }
}
