// The worker's line executor and its per-sub-step state machine: lines are taken from the line
// queue and offered to the general commands, the floor-move manager and the worker's own
// tables; the machine then walks, turns, climbs, waits and works at the device, passing the
// time left in a sub-step on to the next activity.
#include "control/GLIOSection2.h"
#include "data/DataRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLStock.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Constants.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Safeguards.h"

namespace
{
// Engine kinds of a keyword, looked up once when its line starts so that the steps compare
// bits, not texts.
enum : unsigned
{
    KIND_ENDS_AT_WALK_END = 1,      // the GOTO family: the command ends where the walk ends
    KIND_CLIMB = 2,                 // GOTO_FLOOR_THROUGH_STAIRWAY
    KIND_TURN_ONLY = 4,             // GOTO_AND_TURN: ends after the turn
    KIND_KEEPS_LINE = 8,            // the line stays current until replaced
    KIND_DELIVERS = 16,             // begins with DELIVER or UNLOAD
    KIND_UNLOAD_REACH = 32,         // UNLOAD, DO_UNLOAD: reach motions for unknown forms
    KIND_REPLENISH = 64,            // REPLENISH_SUPPLY
    KIND_FROM_PALLET = 128,         // PICKUP_FROM_PALLET
    KIND_DELIVER_BY_PRODUCT = 256,  // DELIVER_BY_SYOUHIN_CODE: carriers and cases at the target
    KIND_DELIVER_CHILD2 = 512,      // DELIVER_CHILD2: carriers at the target
    KIND_PICKUP_BY_PRODUCT3 = 1024, // PICKUP_BY_SYOUHIN_CODE3: cases for the worker
    KIND_PICKUP_BY_PRODUCT = 2048,  // PICKUP_BY_SYOUHIN_CODE, _CODE2
};

// The product-code commands: at a device not in work they wait for their IO section's load.
constexpr unsigned KINDS_PRODUCT_CODE = KIND_PICKUP_BY_PRODUCT | KIND_PICKUP_BY_PRODUCT3 |
                                        KIND_DELIVER_BY_PRODUCT | KIND_DELIVER_CHILD2;

const std::unordered_map<std::string, unsigned>& KindTable()
{
    static const std::unordered_map<std::string, unsigned> table = {
        {"GOTO", KIND_ENDS_AT_WALK_END},
        {"GOTOB", KIND_ENDS_AT_WALK_END},
        {"GOTO_POS", KIND_ENDS_AT_WALK_END},
        {"GO_TO_LOCATION", KIND_ENDS_AT_WALK_END},
        {"RETURN_HOME_POS", KIND_ENDS_AT_WALK_END},
        {"GOTO_FLOOR_THROUGH_STAIRWAY", KIND_CLIMB},
        {"GOTO_AND_TURN", KIND_TURN_ONLY},
        {"PICKUP_BY_SYOUHIN_CODE", KIND_PICKUP_BY_PRODUCT},
        {"PICKUP_BY_SYOUHIN_CODE_WITH_TIME_LOG", KIND_PICKUP_BY_PRODUCT},
        {"PICKUP_BY_SYOUHIN_CODE2", KIND_PICKUP_BY_PRODUCT},
        {"PICKUP_BY_SYOUHIN_CODE2_WITH_TIME_LOG", KIND_PICKUP_BY_PRODUCT},
        {"PICKUP_BY_SYOUHIN_CODE3", KIND_KEEPS_LINE | KIND_PICKUP_BY_PRODUCT3},
        {"PICKUP_BY_SYOUHIN_CODE3_WITH_TIME_LOG", KIND_KEEPS_LINE | KIND_PICKUP_BY_PRODUCT3},
        {"DELIVER_BY_SYOUHIN_CODE", KIND_KEEPS_LINE | KIND_DELIVERS | KIND_DELIVER_BY_PRODUCT},
        {"DELIVER_BY_SYOUHIN_CODE_WITH_TIME_LOG",
         KIND_KEEPS_LINE | KIND_DELIVERS | KIND_DELIVER_BY_PRODUCT},
        {"DELIVER_CHILD2", KIND_KEEPS_LINE | KIND_DELIVERS | KIND_DELIVER_CHILD2},
        {"DELIVER_CHILD2_WITH_TIME_LOG", KIND_KEEPS_LINE | KIND_DELIVERS | KIND_DELIVER_CHILD2},
        {"UNLOAD", KIND_DELIVERS | KIND_UNLOAD_REACH},
        {"DO_UNLOAD", KIND_UNLOAD_REACH},
        {"REPLENISH_SUPPLY", KIND_REPLENISH},
        {"PICKUP_FROM_PALLET", KIND_FROM_PALLET},
    };
    return table;
}

bool StartsWith(const std::string& s, const char* pszPrefix)
{
    return s.rfind(pszPrefix, 0) == 0;
}
} // namespace

int CGLInstructionListMan::LineKindsOf(const std::string& strKeyword) const
{
    const auto& table = KindTable();
    const auto it = table.find(strKeyword);
    unsigned nKinds = it == table.end() ? 0u : it->second;
    if (StartsWith(strKeyword, "DELIVER") || StartsWith(strKeyword, "UNLOAD"))
        nKinds |= KIND_DELIVERS;
    return static_cast<int>(nKinds);
}

// The time within the sub-step is not passed on: the document's trace stamps the sub-step's time.
void CGLInstructionListMan::Trace(int nSeverity, int nKind, const std::string& strText,
                                  double /*dTime*/)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

// Traces a pending time-log text stamped with the time of the sub-step reached, and empties it.
// A log record is an event, not a fault: severity 0.
void CGLInstructionListMan::TraceSlot(int nSlot, float fTime)
{
    std::string& strText = m_aStatusTexts[nSlot];
    if (strText.empty())
        return;
    Trace(0, 4, strText, static_cast<double>(m_fSubStepTime - fTime));
    strText.clear();
}

// ---- Line queue ----

void CGLInstructionListMan::ReceiveTransportInstruction(CMessage* pLine)
{
    ReceiveTransportInstruction(std::unique_ptr<CMessage>(pLine));
}

void CGLInstructionListMan::ReceiveTransportInstruction(std::unique_ptr<CMessage> pLine)
{
    if (pLine)
        m_PendingLines.push_back(std::move(pLine));
}

// The trace texts of a fetched line go to a hook that records nothing, and the class names a
// recording document could be asked for on the first fetch are used by nothing: neither is made.
std::unique_ptr<CMessage> CGLInstructionListMan::FetchNextLine()
{
    if (m_PendingLines.empty())
        return nullptr;
    std::unique_ptr<CMessage> pLine = std::move(m_PendingLines.front());
    m_PendingLines.pop_front();
    if (pLine.get() == m_pPostponedLine)
        m_pPostponedLine = nullptr;
    return pLine;
}

// The current line leaves; a saved move request that holds it lets it go first.
void CGLInstructionListMan::DropCurrentLine()
{
    if (m_pCurrentLine != nullptr && m_pResearch->m_pLine == m_pCurrentLine)
        m_pResearch->ReleaseLine();
    delete m_pCurrentLine;
    m_pCurrentLine = nullptr;
}

// ---- Per-line state ----

namespace
{
// The status texts of a line, which every reset of its state clears.
constexpr int LINE_TEXT_SLOTS[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                   31, 32, 33, 36, 37, 64, 39, 40, 41, 42, 43, 44,
                                   45, 46, 47, 48, 50, 51, 52, 53, 56, 57, 58, 59};

// Zero as a reset writes it (not minus zero, which a reset would turn into it).
bool IsPlainZero(float f)
{
    return std::bit_cast<std::uint32_t>(f) == 0;
}

bool IsPlainZero(double d)
{
    return std::bit_cast<std::uint64_t>(d) == 0;
}
} // namespace

// A field added here is checked in IsStepStateReset too, or a resting worker would keep it.
void CGLInstructionListMan::ResetStepState(int nKind)
{
    m_bRestartMove = false;
    for (int i : LINE_TEXT_SLOTS)
        m_aStatusTexts[i].clear();
    if (nKind == 2)
    {
        m_aStatusTexts[34].clear();
        m_aStatusTexts[35].clear();
    }
    // The loads a line waits for are counted for that line alone: counts left by an earlier line
    // would end a pick from a pallet before its Count came over, or hold a plain pick-up for
    // loads it never asked for.
    m_nReceivedCount = 0;
    m_nExpectedCount = 0;
    m_aStatusTexts.NoteLineTextsEmpty();
    if (nKind == 0 || nKind == 2)
        m_nWorkFlags = 0;
    m_nLineKind = 0;
    m_nTimerKind = 0; // the log type of SET_LOG_TYPE holds for the next command only
    m_pfnArrival = nullptr;
    m_bInsertReported = false;
    m_fWaitLength = m_fWaitElapsed = 0.0f;
    m_nTimerKinds = 0;
    m_pDeviceInWork = nullptr;
    m_nInWork = 0;
    for (int& n : m_anCellInWork)
        n = 0;
    m_nStairwayInserted = 0;
    // The sideways shift of the last stand-off belongs to its line's turn.
    m_adStandOff[0] = m_adStandOff[1] = 0.0;
    m_pClimb->Reset();
    m_pClimb->SetReverse(0);
    ApplyStepSettings();
}

bool CGLInstructionListMan::IsStepStateReset() const
{
    // Each field ResetStepState writes, as it writes it.
    if (m_bRestartMove || m_nWorkFlags != 0 || m_nReceivedCount != 0 || m_nExpectedCount != 0 ||
        m_nLineKind != 0 || m_nTimerKind != 0 || m_pfnArrival != nullptr || m_bInsertReported ||
        !IsPlainZero(m_fWaitLength) || !IsPlainZero(m_fWaitElapsed) || m_nTimerKinds != 0 ||
        m_pDeviceInWork != nullptr || m_nInWork != 0 || m_anCellInWork[0] != 0 ||
        m_anCellInWork[1] != 0 || m_anCellInWork[2] != 0 || m_nStairwayInserted != 0 ||
        !IsPlainZero(m_adStandOff[0]) || !IsPlainZero(m_adStandOff[1]) || !m_pClimb->IsReset())
        return false;
    if (m_aStatusTexts.AreLineTextsKnownEmpty())
        return true;
    std::size_t nLengths = 0;
    for (int i : LINE_TEXT_SLOTS)
        nLengths |= m_aStatusTexts[i].size();
    if (nLengths != 0)
        return false;
    m_aStatusTexts.NoteLineTextsEmpty();
    return true;
}

void CGLInstructionListMan::ApplyStepSettings()
{
    m_pGoto->SetWalkBackwards(0);
    m_pGoto->SetSpeed(m_fSpeed);
    m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
    auto unitIfNone = [](float& f)
    {
        if (f <= 0.0f)
            f = 1.0f;
    };
    unitIfNone(m_fScale);
    unitIfNone(m_fXScale);
    unitIfNone(m_fYScale);
    unitIfNone(m_fZScale);
    if (m_fForkSpeed <= 0.0f)
        m_fForkSpeed = 1.3f;
    if (m_fForkPalletTransferSpeed <= 0.0f)
        m_fForkPalletTransferSpeed = 1.1f;
    if (m_fForkHeight < 2.0f)
        m_fForkHeight = 2.0f;
}

void CGLInstructionListMan::SetIdle(int nKind)
{
    m_nWorkState = ILM_STATE_IDLE;
    m_nStepFlags = STEP_FLAG_LEAVE | STEP_FLAG_APPROACH;
    m_nTimerKinds = 0;
    ReleasePreviousDevice();
    m_pNextDevice = nullptr;
    for (int i = 0; i < 3; ++i)
        m_anLastCell[i] = m_anCellInWork[i];
    ClearStockRoute();
    ResetStepState(nKind);
}

bool CGLInstructionListMan::TryInsertFloorMove(CGLElement* pDevice, CMessage* pLine)
{
    if (pDevice == nullptr)
        return false;
    return TryInsertFloorMoveToFloor(FloorOfTarget(pDevice), pLine);
}

bool CGLInstructionListMan::TryInsertFloorMoveToFloor(int nFloor, CMessage* pLine)
{
    if (pLine == nullptr || pLine != m_pCurrentLine)
        return false;
    const bool bSaved = m_pResearch->m_pLine == pLine;
    std::unique_ptr<CMessage> pOwned(m_pCurrentLine);
    if (!m_pFloorMoves->InsertFloorMoveToFloor(*this, nFloor, pOwned, m_PendingLines))
    {
        m_pCurrentLine = pOwned.release();
        return false;
    }
    // The line now waits in the queue behind the climb.
    if (bSaved)
        m_pResearch->ReleaseLine();
    m_pCurrentLine = nullptr;
    m_nStairwayInserted = 1;
    return true;
}

// ---- Line executor ----

// A line that cannot run: the state is made idle first, since the error box stops the run and
// does not come back.
void CGLInstructionListMan::FailLine(bool bReport)
{
    const std::string strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    DropCurrentLine();
    SetIdle(0);
    if (bReport)
        ReportFailedLine(strKeyword);
    else if (!m_strLineFailureReason.empty())
        m_strLineFailureReason.clear();
}

void CGLInstructionListMan::ReportFailedLine(const std::string& strKeyword)
{
    const std::string strReason = std::exchange(m_strLineFailureReason, std::string());
    if (strReason.empty())
    {
        ReportDeviceMessage(this, 1, 0, LoadResourceString(615).c_str(), strKeyword.c_str());
        return;
    }
    const std::string strFormat = LoadResourceString(615) + "\n%s";
    ReportDeviceMessage(this, 1, 0, strFormat.c_str(), strKeyword.c_str(), strReason.c_str());
}

int CGLInstructionListMan::ExecuteCurrentLine(float fDt)
{
    // The end of a line's start: the start's time log, and the line let go unless its command
    // keeps it current; a line the saved move request holds stays with it.
    auto endLineStart = [this, fDt]()
    {
        TraceSlot(34, fDt);
        if (m_pCurrentLine == nullptr || ((m_nLineKind | m_nWalkStartKind) & KIND_KEEPS_LINE) != 0)
            return;
        if (m_pResearch->m_pLine == m_pCurrentLine)
            m_pCurrentLine = nullptr;
        else
            DropCurrentLine();
    };
    int nGeneralLines = 0;
    for (;;)
    {
        m_fLineTimeLeft = fDt;
        int nStarted = 0;
        std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
        // General commands take no simulated time: they run until a line is not one of them.
        bool bGeneral = true;
        while (bGeneral)
        {
            std::unique_ptr<CMessage> pLine = FetchNextLine();
            DropCurrentLine();
            if (!pLine)
                return 0;
            ++m_nLinesStarted;
            m_pCurrentLine = pLine.release();
            strKeyword = m_pCurrentLine->GetCommand();
            m_aStatusTexts[46] = m_pCurrentLine->GetStringParam("Comment");
            if (++nGeneralLines > MAX_GENERAL_LINES_PER_CALL)
            {
                // A loop of general lines whose test never ends would hold the program here.
                Trace(1, 10, "Command error [" + strKeyword + "].", m_fSubStepTime - fDt);
                FailLine(true);
                return 0;
            }
            // The table keeps no state of its own, so one made for the line is the worker's table.
            CInstructionCommandTable general(*this);
            const int nStateBefore = m_nWorkState;
            try
            {
                bGeneral = general.Execute(strKeyword, *m_pCurrentLine);
            }
            catch (const CResult& result)
            {
                // A device on another floor put a climb before the line, which waits behind it
                // and runs again up there: that is no failure.
                if (result.IsFailure() && m_pCurrentLine == nullptr && m_nStairwayInserted != 0)
                {
                    m_strLineFailureReason.clear();
                    return 0;
                }
                if (result.IsFailure())
                {
                    FailLine(true);
                    return 0;
                }
                bGeneral = false;
            }
            // A general line walks nowhere: a device it resolved leaves the worker's state as it
            // was, or a later line that starts without a state of its own waits for that walk.
            if (m_nWorkState == ILM_STATE_PREPARE && nStateBefore != ILM_STATE_PREPARE)
                m_nWorkState = nStateBefore;
            if (m_pCurrentLine == nullptr)
                return 0; // a general command handed the line on
            // A query or report waits for its answer: the lines after it would otherwise start
            // now and be cut short when the answer makes the worker idle.
            if (bGeneral && m_nWorkState == ILM_STATE_HALT)
            {
                DropCurrentLine();
                return 0;
            }
        }

        m_nLineKind = static_cast<unsigned>(LineKindsOf(strKeyword));
        m_pfnArrival = FindArrivalHandler(strKeyword);
        if (m_pFloorMoves->ExecuteCommand(*this, strKeyword, *m_pCurrentLine))
        {
            // A way declared or forgotten takes no time: the next line starts in this sub-step.
            DropCurrentLine();
            continue;
        }
        if (IsPowerOff())
        {
            // A line a general command switched the power off before is not thrown away: it
            // waits at the head of the queue until the power is on again.
            if (m_pResearch->m_pLine == m_pCurrentLine)
                m_pResearch->ReleaseLine();
            m_PendingLines.emplace_front(m_pCurrentLine);
            m_pCurrentLine = nullptr;
            break;
        }
        if (StartHandler pfnStart = FindStartHandler(strKeyword))
        {
            const int nCode = pfnStart(*this, *m_pCurrentLine, nStarted);
            if (nCode == LINE_FAILED)
            {
                const bool bStairway = m_nStairwayInserted != 0;
                if (bStairway)
                {
                    // The line waits behind the climb; only the stairway flag is left to clear.
                    if (m_pCurrentLine != nullptr)
                        DropCurrentLine();
                    return 0;
                }
                FailLine(true);
                return 0;
            }
            if (nCode == LINE_DONE)
            {
                DropCurrentLine();
                continue;
            }
        }
        else if (ExecuteOwnKeyword(strKeyword, nStarted) == LINE_FAILED)
        {
            return 0;
        }
        endLineStart();
        return nStarted;
    }
    endLineStart();
    return 0;
}

// The keywords the executor carries out itself. LINE_FAILED when the line was dropped.
int CGLInstructionListMan::ExecuteOwnKeyword(const std::string& strKeyword, int& nStarted)
{
    auto drop = [this, &strKeyword]()
    {
        if (m_nStairwayInserted == 0)
        {
            Trace(1, 10, "Command error [" + strKeyword + "].", m_fSubStepTime - m_fLineTimeLeft);
            DropCurrentLine();
        }
        return LINE_FAILED;
    };
    CMessage& line = *m_pCurrentLine;
    if (strKeyword == "GOTO_FLOOR_THROUGH_STAIRWAY")
    {
        if (m_pPostponedLine != nullptr && m_pPostponedLine->GetCommand() == "GOTOB")
        {
            m_pClimb->SetReverse(1);
            m_pGoto->SetWalkBackwards(1);
        }
        if (!StartMoveToDevice(3, &line, nullptr, std::string(), 0, nullptr, 0, 0, 0))
            return drop();
        m_nWalkStartKind = m_nLineKind;
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "PICKUP_PICKING_COMPLETE_ORICON_FROM_CART" || strKeyword == "UNLOAD_CART")
    {
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "LOAD_CART")
        return LINE_ACCEPTED;
    if (strKeyword == "SET_BARCODE_TO_ORICON" || strKeyword == "SET_DESTINATION_TO_PALLET")
    {
        CGLElement* pLoad = GetCurrentWork();
        if (pLoad == nullptr)
            return drop();
        if (strKeyword == "SET_BARCODE_TO_ORICON")
            pLoad->SetBarCode(GetArgString(line, "ShippingNo", 0));
        else
            pLoad->SetDestination(GetArgString(line, "Floor", 0));
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "SET_PICKING_INFO")
    {
        // The variable is named by the argument as written, not by its value.
        auto* pInfo =
            dynamic_cast<CPickingInfo*>(GetVariables().GetList(line.GetStringParam("Info")));
        const std::string strItem = GetArgString(line, "Item", 0);
        if (pInfo == nullptr || (strItem != "PICKING_COUNT" && strItem != "STOCK_COUNT"))
            return drop();
        (strItem == "PICKING_COUNT" ? pInfo->m_nPickingCount : pInfo->m_nStockCount) =
            GetArgInt(line, "Value");
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "SET_LABEL_INFO_LIST_TO_PALLET")
    {
        // The pallet keeps its own copies of the homes' label records.
        auto* pPallet = dynamic_cast<CGLPalletOfBara*>(GetCurrentWork());
        auto* pList = dynamic_cast<CObList*>(GetVariables().GetList(line.GetStringParam("Info")));
        // A name that holds no list is a bad line, not an order to wipe the pallet's labels.
        if (pPallet == nullptr || pList == nullptr)
            return drop();
        std::vector<CLabelInfoOfOneHome*> homes;
        for (CObject* p : *pList)
            if (auto* pHome = dynamic_cast<CLabelInfoOfOneHome*>(p))
                homes.push_back(pHome);
        pPallet->SetLabelInfos(homes);
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "SET_PRODUCT_INFO_TO_LABEL_INFO_LIST")
    {
        auto* pList =
            dynamic_cast<CObList*>(GetVariables().GetList(line.GetStringParam("LabelInfoList")));
        if (pList == nullptr)
            return drop();
        SetProductOnLabels(*pList, GetArgString(line, "ProductInfo", 0));
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    if (strKeyword == "PICKUP_LOCATION_WITH_PICKING_INFO" ||
        strKeyword == "PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON" ||
        strKeyword == "PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET")
    {
        if (!StartPickupByPickingInfo(strKeyword, line))
            return drop();
        nStarted = 1;
        return LINE_ACCEPTED;
    }
    Trace(1, 10, "Command error [" + strKeyword + "].", m_fSubStepTime - m_fLineTimeLeft);
    m_aStatusTexts[TEXT_KEYWORD].clear();
    return LINE_ACCEPTED;
}

void CGLInstructionListMan::SetProductOnLabels(const CObList& labels, const std::string& strProduct)
{
    // A home's labels hang under its product entries, which hold the product text for them.
    for (CObject* p : labels)
        if (auto* pHome = dynamic_cast<CLabelInfoOfOneHome*>(p))
            for (CObject* q : pHome->m_Products)
                if (auto* pProduct = dynamic_cast<CLabelInfoOfOneProduct*>(q))
                    pProduct->m_strProduct = strProduct;
}

// Product codes compare in their first 32 characters, as the product records keep them. A
// character is a byte of the code page, so a double-byte character counts two.
namespace
{
std::string ProductKey(const std::string& strProduct)
{
    return CodePageLeft(strProduct, 32);
}
} // namespace

int CGLInstructionListMan::FindProductAmount(const CObList& list, const std::string& strCode)
{
    const std::string code = ProductKey(strCode);
    for (const CObject* p : list)
        if (const auto* pAmount = dynamic_cast<const CProductAmountInfo*>(p))
            if (ProductKey(pAmount->m_strProduct) == code)
                return pAmount->m_nAmount;
    return 0;
}

int CGLInstructionListMan::BuildProductAmountList(const CObList& source, const CObList& done,
                                                  CObList& out)
{
    for (const CObject* p : source)
    {
        const auto* pSource = dynamic_cast<const CProductAmountInfo*>(p);
        if (pSource == nullptr)
            continue;
        auto pLine = std::make_unique<CProductAmountInfo>();
        pLine->m_strProduct = ProductKey(pSource->m_strProduct);
        pLine->m_nAmount = FindProductAmount(done, pLine->m_strProduct);
        pLine->m_nRemainder = pSource->m_nAmount - pLine->m_nAmount;
        out.AddTail(pLine.release());
    }
    return 1;
}

int CGLInstructionListMan::ExecuteArrivalCommand(float& fTime, int& nDone)
{
    nDone = 0;
    if (m_pfnArrival != nullptr)
    {
        const int nResult = m_pfnArrival(*this, fTime, nDone);
        if (nDone == 0)
            return nResult;
        return m_nWorkState == ILM_STATE_ARRIVED ? STEP_END_TICK : STEP_CONTINUE_AFTER_ARRIVAL;
    }
    // A command without an arrival phase is done at the device.
    nDone = 1;
    m_nWorkState = ILM_STATE_LEAVE;
    return STEP_CONTINUE_AFTER_ARRIVAL;
}

// ---- Set-aside jobs ----

void CGLInstructionListMan::SaveWorkContext()
{
    SWorkContext& c = m_WorkContexts.emplace_back();
    c.pHeld = m_pHeldObject1;
    c.work1 = GetWorkList();
    c.work2 = GetWorkList2();
    // The command's line: the current one, else the one the saved move request keeps.
    if (m_pCurrentLine != nullptr)
    {
        if (m_pResearch->m_pLine == m_pCurrentLine)
            m_pResearch->ReleaseLine();
        c.pLine.reset(m_pCurrentLine);
        m_pCurrentLine = nullptr;
    }
    else if (m_pResearch->m_pLine != nullptr)
        c.pLine.reset(m_pResearch->ReleaseLine());
    c.lines = std::move(m_PendingLines);
    m_PendingLines.clear();
    m_pPostponedLine = nullptr;
    c.strManager = m_aStatusTexts[61];
    c.fWaitingTime = m_fResumeDelay;
}

bool CGLInstructionListMan::RestoreWorkContext()
{
    if (m_WorkContexts.empty())
        return false;
    SWorkContext c = std::move(m_WorkContexts.back());
    m_WorkContexts.pop_back();
    CElementList& work1 = GetWorkList();
    CElementList& work2 = GetWorkList2();
    // Nothing the worker picked up meanwhile is lost: it goes behind the saved loads.
    if (c.pHeld != nullptr)
    {
        if (m_pHeldObject1 == nullptr)
            m_pHeldObject1 = c.pHeld;
        else
            c.work1.insert(c.work1.begin(), c.pHeld);
    }
    work1.insert(work1.begin(), c.work1.begin(), c.work1.end());
    work2.insert(work2.begin(), c.work2.begin(), c.work2.end());
    DropCurrentLine();
    m_pCurrentLine = c.pLine.release();
    m_PendingLines.splice(m_PendingLines.begin(), c.lines);
    m_aStatusTexts[61] = std::move(c.strManager);
    m_fResumeDelay = c.fWaitingTime;
    return true;
}

void CGLInstructionListMan::FreeWorkContexts()
{
    m_WorkContexts.clear();
}

void CGLInstructionListMan::AbandonWork()
{
    SaveWorkContext();
    m_pHeldObject1 = nullptr;
    GetWorkList().clear();
    GetWorkList2().clear();
    m_nResumed = 0;
    const std::string& strManager = m_aStatusTexts[61];
    if (m_pDocument != nullptr && !strManager.empty())
        if (CGLElement* pManager = m_pDocument->FindElementByName(strManager))
            pManager->ReportReturnHome(this);
}

// ---- Steps ----

bool CGLInstructionListMan::TryRest(float fTime)
{
    // An idle worker rests: with no line to take or take up again and its line's state reset
    // already, a reset would write what stands. A line handed to it, a set-aside job, or any
    // change of that state wakes it on its next sub-step.
    if (!(m_PendingLines.empty() && m_WorkContexts.empty() && m_pCurrentLine == nullptr &&
          IsStepStateReset()))
        return false;
    ApplyStepSettings(); // speeds or scales set from outside apply as a reset applies them
    m_nWalkStartKind = 0;
    m_fLineTimeLeft = fTime;
    return true;
}

int CGLInstructionListMan::StartNextLine(float& fTime)
{
    if (TryRest(fTime))
        return STEP_END_TICK;
    if (m_PendingLines.empty() && !m_WorkContexts.empty())
    {
        // A set-aside job is taken up once the queue has stayed empty for the resume delay:
        // each sub-step that finds the delay running spends itself on it whole, and the job
        // comes back on the first sub-step that finds it over.
        if (m_fResumeDelay > 0.0f)
        {
            m_fResumeDelay -= fTime;
            return STEP_END_TICK;
        }
        RestoreWorkContext();
        if (m_pCurrentLine != nullptr)
        {
            if (m_pResearch->m_pLine == m_pCurrentLine)
                m_pResearch->ReleaseLine();
            m_PendingLines.emplace_front(m_pCurrentLine);
            m_pCurrentLine = nullptr;
        }
        m_nResumed = 1;
    }
    ResetStepState(0);
    m_nWalkStartKind = 0;
    const std::uint64_t nLinesBefore = m_nLinesStarted;
    if (ExecuteCurrentLine(fTime) == 1)
        return STEP_CONTINUE;
    // With no line taken nothing changed since the reset above.
    if (m_nLinesStarted != nLinesBefore)
        ResetStepState(0);
    return STEP_END_TICK;
}

void CGLInstructionListMan::StartWait(float fSeconds)
{
    m_fWaitLength = fSeconds;
    m_fWaitElapsed = 0.0f;
    m_nWorkState = ILM_STATE_WAIT;
}

int CGLInstructionListMan::WaitStep(float& fTime)
{
    // A negative length waits no time: taken as written it would hand the next line more time
    // than the sub-step has.
    const float fLength = std::max(m_fWaitLength, 0.0f);
    const float s = std::min(fLength, fTime);
    m_fWaitElapsed += s;
    fTime -= s;
    if (m_fWaitElapsed >= fLength)
    {
        fTime += m_fWaitElapsed - fLength;
        SetIdle(0);
    }
    return STEP_CONTINUE;
}

int CGLInstructionListMan::PrepareStep(float& /*fTime*/)
{
    if (m_nForm == 7)
        SetForkDirection();
    const std::string& strTarget = m_aStatusTexts[TEXT_TARGET_DEVICE];
    CGLElement* pTarget = m_pTargetDevice != nullptr && m_pTargetDevice->GetName() == strTarget
                              ? m_pTargetDevice
                              : nullptr;
    if (pTarget == nullptr)
        return STEP_ERROR;
    if (m_nLineKind & KIND_FROM_PALLET)
    {
        // Already behind the device counts as attached: the walk goes on.
        if (AttachAsNextDevice(pTarget) == 0)
            return STEP_END_TICK;
        WalkToOutputSide(pTarget, std::string());
    }
    return STEP_CONTINUE;
}

int CGLInstructionListMan::WalkStep(float& fTime)
{
    if (m_nForm != 7)
        m_fForkTurnAngle = 0.0f;
    float x = GetLocalX(), y = m_fPositionY, h = m_fRotationZ;
    const bool bDone = m_pGoto->Step(fTime, x, y, h, GetManagerName());
    if (!m_pGoto->IsFrameChangePending())
    {
        SetLocalX(x);
        m_fPositionY = y;
        m_fRotationZ = h;
    }
    if (m_bRestartMove)
    {
        m_bRestartMove = false;
        if (!bDone && RestartStoredMove())
            return STEP_CONTINUE;
    }
    if (!bDone)
        return STEP_CONTINUE;
    // At a passage stop of a movable stock the worker asks for the aisle or releases the stock.
    if (m_nPassageCount > 0 && StopForPassage())
        return STEP_CONTINUE;
    // The legs of a stock-aisle route end in their own arrivals; an entrance that does not
    // admit the worker yet is asked again in the next sub-step.
    if (m_nStockRouteLeg == ROUTE_LEG_EXIT)
    {
        ArriveAtStockExit();
        return STEP_CONTINUE;
    }
    if (m_nStockRouteLeg == ROUTE_LEG_ENTRANCE)
        return ArriveAtStockEntrance(static_cast<double>(fTime)) ? STEP_CONTINUE : STEP_END_TICK;
    if (m_nLineKind & KIND_CLIMB)
    {
        m_nWorkState = ILM_STATE_CLIMB;
        return STEP_CONTINUE;
    }
    if (m_nLineKind & KIND_ENDS_AT_WALK_END)
    {
        // The walk's end is an arrival: its record counts what the worker carries here.
        TraceSlot(35, fTime);
        FinishHandlingPhase(fTime);
        SetIdle(0);
        return STEP_CONTINUE;
    }
    // A device command turns toward the device, with the stand-off offsets in the sideways
    // variant.
    m_pGoto->SetWalkBackwards(0);
    const float fx = m_afFacePoint[0], fy = m_afFacePoint[2];
    if (m_nStepFlags & STEP_FLAG_SIDEWAYS)
    {
        m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
        m_pGoto->TurnTowardOffset(m_fRotationZ, GetLocalX(), m_fPositionY,
                                  static_cast<float>(-m_adStandOff[0]),
                                  static_cast<float>(-m_adStandOff[1]), fx, fy);
        // Working sideways the worker stands with its side to the device: the quarter turn
        // nearer to the way it faces as it arrives.
        m_pGoto->GetTurn().QuarterTurn(m_fRotationZ);
    }
    else
        m_pGoto->TurnToward(m_fRotationZ, GetLocalX(), m_fPositionY, fx, fy);
    m_nWorkState = ILM_STATE_TURN;
    return STEP_CONTINUE;
}

// At the device, before its access: the product-code commands whose carriers or cases are still
// to be made go into the timed generation steps (the elapsed time starting at 0).
bool CGLInstructionListMan::EnterItemStep()
{
    int nNext = 0;
    if ((m_nWorkFlags & WORK_FLAG_CARRIER_STEP) != 0 && (m_nLineKind & KIND_DELIVER_BY_PRODUCT))
    {
        if (CountCasesNeeded())
        {
            if (CountCarriersNeeded())
                nNext = ILM_STATE_ITEM_STEP1;
            else
            {
                m_nWorkFlags &= ~WORK_FLAG_CARRIER_STEP;
                nNext = ILM_STATE_ITEM_STEP2;
            }
        }
        else
            m_nWorkFlags &= ~(WORK_FLAG_CARRIER_STEP | WORK_FLAG_CASE_STEP);
    }
    else if ((m_nWorkFlags & WORK_FLAG_CARRIER_STEP) != 0 && (m_nLineKind & KIND_DELIVER_CHILD2))
    {
        if (CountCarriersNeeded())
            nNext = ILM_STATE_ITEM_STEP1;
        else
            m_nWorkFlags &= ~WORK_FLAG_CARRIER_STEP;
    }
    else if ((m_nWorkFlags & WORK_FLAG_CASE_STEP) != 0 && (m_nLineKind & KIND_PICKUP_BY_PRODUCT3))
    {
        if (m_aStatusTexts[TEXT_CASE_TYPE] == "BARA_INTO_ORICON" && CountCasesNeeded())
            nNext = ILM_STATE_ITEM_STEP2;
        else
            m_nWorkFlags &= ~WORK_FLAG_CASE_STEP;
    }
    if (nNext == 0)
        return false;
    m_fWaitElapsed = 0.0f;
    m_nWorkState = nNext;
    return true;
}

int CGLInstructionListMan::ClimbStep(float& fTime)
{
    if (!m_pClimb->Step(this, fTime))
        return STEP_CONTINUE;
    m_nFloor = m_nClimbTargetFloor;
    SetIdle(1);
    if (ExecuteCurrentLine(fTime) != 1)
        ResetStepState(0);
    return STEP_END_TICK;
}

int CGLInstructionListMan::TurnStep(float& fTime)
{
    float h = m_fRotationZ;
    const bool bDone = m_pGoto->StepTurn(fTime, h);
    m_fRotationZ = h;
    if (!bDone)
        return STEP_CONTINUE;
    if (m_nLineKind & KIND_TURN_ONLY)
    {
        TraceSlot(35, fTime);
        FinishHandlingPhase(fTime);
        SetIdle(0);
        return STEP_CONTINUE;
    }
    if (m_pDeviceInWork != nullptr)
    {
        TraceSlot(35, fTime);
        if (EnterItemStep())
            return STEP_CONTINUE;
        int nFull = 0, nBusy = 0;
        m_nInWork = 1;
        if (!m_pDeviceInWork->RequestAccess(this, m_aStatusTexts[TEXT_ACCESS_NAME], &nFull, &nBusy,
                                            0))
        {
            m_nWorkFlags |= WORK_FLAG_ACCESS_WAIT;
            return STEP_END_TICK; // asked again on the next sub-step
        }
        m_nWorkFlags &= ~WORK_FLAG_ACCESS_WAIT;
        m_nWorkFlags |= WORK_FLAG_ACCESS_HELD;
    }
    // A product-code line at its IO section waits, turned toward it, for the load it is to
    // work on; its arrival is logged when that load is there. Away from a stock cell its cases
    // and carriers are made where the arrival asks for them, not in the item steps here.
    else if ((m_nLineKind & KINDS_PRODUCT_CODE) != 0 && !HasIOSectionLoadForLine())
        return STEP_END_TICK;
    else
        TraceSlot(35, fTime);
    m_nWorkState = ILM_STATE_CHECK_DEVICE;
    return STEP_CONTINUE;
}

bool CGLInstructionListMan::HasIOSectionLoadForLine() const
{
    const auto* pSection = dynamic_cast<const CGLIOSection2*>(m_pTargetDevice);
    if (pSection == nullptr)
        return true; // only an IO section is waited for
    if (!pSection->IsHandingOver())
        return false;
    // The load the line names by its barcode (text slot 43); a line that names none takes any.
    const std::string& strCode = std::as_const(m_aStatusTexts)[43];
    for (CGLElement* pLoad : pSection->GetWorkList())
        if (pLoad != nullptr && (strCode.empty() || pLoad->GetBarCode() == strCode))
            return true;
    return false;
}

int CGLInstructionListMan::CheckStep(float& fTime)
{
    // A flow-rack lane that is moving: the stock says when the worker may reach into it.
    if (auto* pStock = CachedCast<CGLStock>(m_pDeviceInWork))
    {
        const int nBay = m_anCellInWork[1], nLevel = m_anCellInWork[2];
        auto* pFlow = CachedCast<CGLFlowRack>(pStock->FindRackOfBank(m_anCellInWork[0], nBay));
        if (pFlow != nullptr && (pFlow->GetCellFlags(nBay, nLevel) & RACK_CELL_FLOWING) != 0 &&
            pStock->ExecuteFlowRackCommand((m_nWorkFlags & WORK_FLAG_PICK_SIDE) != 0 ? 1 : 0,
                                           m_aStatusTexts[TEXT_ACCESS_NAME]) == 0)
            return STEP_END_TICK;
    }
    // A stacking stock whose cell is marked busy holds the worker back; a replenishment goes on.
    if ((m_nLineKind & KIND_REPLENISH) == 0)
        if (auto* pStacking = CachedCast<CGLDandumiStock>(m_pDeviceInWork))
            if (pStacking->IsCellMarkedAt(m_aStatusTexts[TEXT_ACCESS_NAME]))
                return STEP_END_TICK;
    if (m_nStepFlags & STEP_FLAG_APPROACH)
    {
        // The remaining turn toward the face point picks the carrying pose of the turning
        // forms.
        const double dFace = CYRotateAction::HeadingToward(
            0.0f, 0, m_fRotationZ, GetLocalX(), m_fPositionY, m_afFacePoint[0], m_afFacePoint[2]);
        const double dRest = std::fabs(NormalizeAngle180(dFace - m_fRotationZ));
        switch (m_nForm)
        {
        case 1:
        case 4:
        case 8:
        case 100:
        case 102:
        case 103:
        case 104:
        case 2: // no posture of its own is given for the hand truck: it raises its hands too
            if (!MoveHandHeight(true, fTime))
                return STEP_CONTINUE;
            break;
        case 3:
        case 101:
            if (!MoveHandHeight(true, fTime))
                return STEP_CONTINUE;
            m_nCarryPose = dRest > 45.0 ? 20 : 21;
            break;
        case 7:
        {
            SetForkDirection();
            if (!MoveHandHeight(true, fTime))
                return STEP_CONTINUE;
            static const int aAbove[3] = {25, 32, 28}, aBelow[3] = {27, 31, 26};
            const int d = std::clamp(m_nForkDirection, 0, 2);
            if (dRest > 45.0)
                m_nCarryPose = aAbove[d];
            else if (dRest < 45.0)
                m_nCarryPose = aBelow[d];
            else if (d != 1)
                m_nCarryPose = d == 0 ? 29 : 30;
            break;
        }
        default:
            break;
        }
    }
    m_nWorkState = ILM_STATE_APPROACH;
    return STEP_CONTINUE;
}

int CGLInstructionListMan::FinishStep(float& fTime)
{
    if (HasHandlingTime() && (m_nStepFlags & STEP_FLAG_KEEP_HANDS) == 0 &&
        !MoveHandHeight(false, fTime))
        return STEP_CONTINUE;
    if (m_pDeviceInWork != nullptr)
    {
        int nFull = 0, nBusy = 0;
        m_pDeviceInWork->ReleaseAccess(this, m_aStatusTexts[TEXT_ACCESS_NAME], &nFull, &nBusy);
        m_nInWork = 0;
        m_nWorkFlags &= ~WORK_FLAG_ACCESS_HELD;
    }
    // A product-code line that the stock cell did not complete walks on to the next cell.
    constexpr unsigned KINDS_BY_PRODUCT =
        KIND_PICKUP_BY_PRODUCT3 | KIND_DELIVER_BY_PRODUCT | KIND_DELIVER_CHILD2;
    if ((m_nLineKind & KINDS_BY_PRODUCT) != 0 && ContinueAtNextCell())
        return STEP_CONTINUE;
    SetIdle(0);
    return STEP_CONTINUE;
}

void CGLInstructionListMan::ProcessError()
{
    const std::string strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    Trace(1, 12, LogTextProcessError(strKeyword), m_fSubStepTime);
    m_bErrorMarker = true;
    FailLine(false);
    ReportFailedLine(strKeyword);
}

int CGLInstructionListMan::RunStateSteps(float& fTime)
{
    auto stop = [](int nResult) { return nResult == STEP_END_TICK || nResult == STEP_ERROR; };
    for (;;)
    {
        if (m_nWorkState == ILM_STATE_HALT)
            return 0;
        const float fTimeBefore = fTime;
        const int nStateBefore = m_nWorkState;
        const std::uint64_t nLinesBefore = m_nLinesStarted;
        int r = STEP_CONTINUE;
        // Read as a const worker reads it: a resting worker's step makes no access that counts.
        if (std::as_const(m_aStatusTexts)[TEXT_KEYWORD].empty())
        {
            r = StartNextLine(fTime);
            if (r == STEP_END_TICK)
                return 0;
        }
        if (m_nWorkState == ILM_STATE_IDLE)
            ResetStepState(0);
        else
        {
            if (m_nWorkState == ILM_STATE_WAIT)
                r = WaitStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_PREPARE)
                r = PrepareStep(fTime);
            // Every sub-step: the tracking field a model keeps is the in-area state, which this
            // update itself sets, so it cannot be what turns the update on.
            if (!stop(r))
                UpdateCurrentArea(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_WALK)
                r = WalkStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_CLIMB)
                r = ClimbStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_TURN)
                r = TurnStep(fTime);
            // The timed generations of carriers and cases of the product-code commands; back
            // in the turn state the access request follows.
            if (!stop(r) && m_nWorkState == ILM_STATE_ITEM_STEP1)
            {
                if ((m_nWorkFlags & WORK_FLAG_CARRIER_STEP) == 0 || StepCarrierGeneration(fTime))
                    m_nWorkState = (m_nLineKind & KIND_DELIVER_CHILD2) != 0 ? ILM_STATE_TURN
                                                                            : ILM_STATE_ITEM_STEP2;
            }
            if (!stop(r) && m_nWorkState == ILM_STATE_ITEM_STEP2)
            {
                if ((m_nWorkFlags & WORK_FLAG_CASE_STEP) == 0 || StepCaseGeneration(fTime))
                    m_nWorkState = ILM_STATE_TURN;
            }
            if (!stop(r) && m_nWorkState == ILM_STATE_CHECK_DEVICE)
                r = CheckStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_APPROACH)
                r = ApproachStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_ARRIVED)
            {
                int nDone = 0;
                r = ExecuteArrivalCommand(fTime, nDone);
                if (r == STEP_INTERRUPTED)
                {
                    if (m_nResumed == 0)
                        return 0;
                    AbandonWork();
                    m_nWorkState = ILM_STATE_LEAVE;
                }
                if (!stop(r))
                    m_nResumed = 0;
            }
            if (!stop(r) && m_nWorkState == ILM_STATE_LEAVE)
                r = LeaveStep(fTime);
            if (!stop(r) && m_nWorkState == ILM_STATE_FINISH)
                r = FinishStep(fTime);
        }
        if (r == STEP_END_TICK)
            return 0;
        if (r == STEP_ERROR)
        {
            ProcessError();
            return 1;
        }
        if (fTime <= 0.0f || m_nWorkState == ILM_STATE_HALT)
            return 0;
        // A pass that used no time, changed no state and started no line would repeat for
        // ever (a walk that did not start, a refused device): the sub-step ends.
        if (fTime == fTimeBefore && m_nWorkState == nStateBefore && m_nLinesStarted == nLinesBefore)
            return 0;
    }
}

int CGLInstructionListMan::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!m_bStepping)
        return 0;
    m_fSubStepTime = fDt;
    // The rest after a job runs down here; the job manager keeping the worker takes it back
    // once nothing is left of it.
    if (m_fIntervalCountdown > 0.0f)
        m_fIntervalCountdown -= fDt;
    CGLElement::TransferStep(fDt, nFlag, pOrigin);
    int nResult = 0;
    bool bRestedThrough = false;
    if (!IsPowerOff())
    {
        float fTime = fDt;
        // A worker with no line rests here as the first round of its state steps would let it
        // (StartNextLine), without the round.
        if (std::as_const(m_aStatusTexts)[TEXT_KEYWORD].empty() && m_nWorkState != ILM_STATE_HALT &&
            TryRest(fTime))
            bRestedThrough = true;
        else
            nResult = RunStateSteps(fTime);
    }
    // The walk and the lines write the place in many ways: the other walkers' leg tests learn
    // of it once, here. A worker that rested through the sub-step did nothing, so did not move
    // itself, and whoever else moved it told of it.
    if (!bRestedThrough)
        NoteLegPlaceChanged();
    return nResult;
}
