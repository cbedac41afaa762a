#include "workers/GLInstructionListMan.h"

#include "control/DepalRule.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/cranes/GLLifter.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/MemoMap.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
bool NamesVariable(std::string_view strText)
{
    return !strText.empty() && (strText.front() == '@' || strText.front() == '%');
}

// A new object list that owns copies of the records of type T in the given list.
template <class T> CObList* CopyRecords(const CObList& records)
{
    auto* pCopy = new CObList;
    for (std::size_t i = 0; i < records.GetCount(); ++i)
        if (const auto* pRecord = dynamic_cast<const T*>(records.GetAt(i)))
            pCopy->AddTail(new T(*pRecord));
    return pCopy;
}
CGLInstructionListMan::VariablesWindowFactory g_VariablesWindowFactory = nullptr;
CGLInstructionListMan::LocationInputHandler g_LocationInputHandler = nullptr;
} // namespace

// Ends the activity without releasing a device: the finish step is the regular end.
int CGLInstructionListMan::ReturnToIdle()
{
    m_nWorkState = ILM_STATE_IDLE;
    ResetStepState(0); // the next line starts on the next sub-step
    return 1;
}

void CGLInstructionListMan::SetPositionAndActivate(CGLElement* pConveyer, float x, float z, float y)
{
    if (pConveyer != nullptr && GetParentDevice() == pConveyer)
        SetParentDevice(nullptr);
    SetPosition(x, z, y);
    m_bStepping = true;
}

int CGLInstructionListMan::ResetForRun()
{
    const int nResult = CGLElement::ResetForRun();
    // The selection mark is the document's to clear with its selection (its run reset does):
    // the route tool resets the worker it was called on and must leave it selected.
    // The forklift figures are drawn with a mast of at least 2 m: a lower setting is raised.
    if (m_fForkHeight < 2.0f)
        m_fForkHeight = 2.0f;
    if (m_nForm == 7)
        SetForkDirection();
    m_fForkSideShift = 0.0f;
    SetIdle(2);
    m_PendingLines.clear();
    DropCurrentLine();
    FreeWorkContexts();
    m_fStackHeight = 0.0f;
    // The load in hand is reset with the run; unless it is marked to stay over a reset it
    // leaves the model (after the reset pass, so no element list is walked while it goes).
    if (CGLElement* pLoad = m_pHeldObject1)
    {
        pLoad->ResetForRun();
        if ((pLoad->GetFlagWord(0) & 0x100u) == 0)
        {
            ReleaseHeldLoad();
            if (m_pDocument != nullptr)
                m_pDocument->RemoveElementLater(pLoad);
        }
    }
    delete m_pPickingPattern;
    m_pPickingPattern = nullptr;
    ResetPose();
    ClearVariables();
    m_bLighten = 0; // the brightened drawing ends with the run
    // The per-run texts and maps.
    m_aStatusTexts[TEXT_ACCESS_NAME].clear();
    m_aStatusTexts[49].clear();
    m_KeptNames.RemoveAll();
    m_strPassageText.clear();
    // The stocks forget their requests in the same reset.
    ClearPassage();
    m_pMovableStock = nullptr;
    m_pGoto->Reset();
    // The time chart shows the distances walked per job manager in this run.
    m_pGoto->ClearDistances();
    m_strViaPoint.clear();
    m_pClimb->Reset();
    m_aNameList.clear();
    // A worker that boarded a carrier gets off it and steps itself again, where it stands.
    if (!m_bStepping)
        if (CGLElement* pCarrier = GetParentDevice())
        {
            const float x = GetWorldPositionX(), z = GetWorldPositionZ(), y = GetWorldPositionY();
            pCarrier->OnElementDeleted(this);
            SetParentDevice(nullptr);
            SetPosition(x, z, y);
        }
    m_bStepping = true;
    // The walk starts the run where the worker stands now, facing as it does: no target, turn
    // or plan position of the last run is left for the first steps of the next.
    m_pGoto->GetTurn().SetHeadingOffset(0.0f);
    m_pGoto->GotoDirect(m_fRotationZ, GetLocalX(), m_fPositionY, GetLocalX(), m_fPositionY);
    m_bErrorMarker = false;
    m_nIntervalInt = 0;
    m_fIntervalCountdown = 0.0f;
    m_strIntervalText.clear();
    m_pFloorMoves->Clear();
    m_pPostponedLine = nullptr;
    m_pRouteMaker->ClearRoutes();
    m_pResearch->Reset(nullptr);
    // The areas empty their worker lists at the reset.
    m_pCurrentArea = nullptr;
    SetInArea(false);
    m_pLookedUpArea = nullptr;
    m_pAreaRecord = nullptr;
    m_nStateMarks = 0;
    m_Memo.RemoveAll();
    m_MemoryQueues.clear();
    for (int nIndex : {TEXT_PREPICK_BARCODE, TEXT_PREPICK_DESTINATION, TEXT_PREPICK_SORTING,
                       TEXT_PREPICK_KEY, TEXT_PREPICK_MEMO_KEY, TEXT_PREPICK_MEMO_VALUE})
        m_aStatusTexts[nIndex].clear();
    m_nWorkFlags = 0;
    m_bNoErrorStatus = false; // a flag of the same word: no run inherits it from the last one
    m_nConditionFlags = 0;
    ClearOwnedQueue();
    for (int i = 0; i <= 5; ++i)
        m_aStatusTexts[i].clear();
    return nResult;
}

bool CGLInstructionListMan::GetAttributeValue(int nMode, const std::string& strKey,
                                              std::string& strValue)
{
    return AccessMemoMap(m_Memo, nMode, strKey, strValue);
}

std::deque<std::string>* CGLInstructionListMan::FindMemoryQueue(const std::string& strKey)
{
    auto it = m_MemoryQueues.find(strKey);
    return it == m_MemoryQueues.end() ? nullptr : &it->second;
}

std::deque<std::string>& CGLInstructionListMan::GetMemoryQueue(const std::string& strKey)
{
    return m_MemoryQueues[strKey];
}

void CGLInstructionListMan::RemoveMemoryQueue(const std::string& strKey)
{
    if (strKey.empty())
        m_MemoryQueues.clear();
    else
        m_MemoryQueues.erase(strKey);
}

const std::string& CGLInstructionListMan::GetStatusText(int nIndex) const
{
    static const std::string strNone;
    return nIndex >= 0 && nIndex < STATUS_TEXT_COUNT ? m_aStatusTexts[nIndex] : strNone;
}

void CGLInstructionListMan::SetStatusText(int nIndex, std::string strText)
{
    if (nIndex >= 0 && nIndex < STATUS_TEXT_COUNT)
        m_aStatusTexts[nIndex] = std::move(strText);
}

void CGLInstructionListMan::SetVariablesWindowFactory(VariablesWindowFactory factory)
{
    g_VariablesWindowFactory = factory;
}

void CGLInstructionListMan::SetLocationInputHandler(LocationInputHandler handler)
{
    g_LocationInputHandler = handler;
}

bool CGLInstructionListMan::AskForLocation(SLocationInput& input)
{
    if (g_LocationInputHandler != nullptr)
        return g_LocationInputHandler(input);
    const std::string strText =
        "Employee Code: " + input.strEmployeeCode + "\nJob Area: " + input.strJobArea +
        "\nJob Type: " + input.strJobType + "\nJob Process: " + input.strJobProcess +
        "\nProduct Info: " + input.strProductInfo + "\nLocation:";
    return GetMessageHost().Prompt(strText, "Input BELMAR Location", input.strLocation);
}

bool CGLInstructionListMan::ShowVariablesDialog()
{
    if (g_VariablesWindowFactory == nullptr)
        return true;
    if (!m_pVariablesWindow)
        m_pVariablesWindow = g_VariablesWindowFactory(*this);
    if (!m_pVariablesWindow)
        return false;
    m_pVariablesWindow->ShowAndRefresh();
    return true;
}

bool CGLInstructionListMan::ResolveDeviceOnFloor(const CMessage& line, CGLElement*& pDevice,
                                                 std::string& strDevice, std::string& strLocation,
                                                 int nSearch)
{
    CInstructionCommandTable table(*this);
    if (!table.ResolveStockLocation(line, strDevice, strLocation, nSearch))
        return false;
    pDevice = m_pDocument ? m_pDocument->FindElementByName(strDevice) : nullptr;
    m_pTargetDevice = pDevice;
    m_pNamedDevice = pDevice;
    SetStatusText(TEXT_FLOOR, GetArgString(line, "Floor", 0));
    // A device on another floor takes a stairway move first; the line runs again after it. A
    // name the model does not know has no floor to climb to, so no climb is asked for.
    if (pDevice != nullptr && &line == m_pCurrentLine &&
        TryInsertFloorMove(pDevice, m_pCurrentLine))
        return false;
    if (strLocation.empty())
        strLocation = "00-00-00";
    SetStatusText(TEXT_TARGET_DEVICE, strDevice);
    m_nWorkState = STATE_GO_TO_TARGET;
    return true;
}

CGLElement* CGLInstructionListMan::GetNamedDevice()
{
    if (m_pNamedDevice == nullptr && m_pDocument != nullptr)
        m_pNamedDevice = m_pDocument->FindElementByName(m_aStatusTexts[TEXT_TARGET_DEVICE]);
    return m_pNamedDevice;
}

// The floor's leading number, not its first digit alone: "10F" is the tenth floor, not the first.
int CGLInstructionListMan::LifterFloorIndex(const std::string& strFloor)
{
    return LeadingInt(strFloor) - 1;
}

void CGLInstructionListMan::SetTargetLocation(CGLElement* pElement, int nBank, int nBay, int nLevel,
                                              CMessage* pLine)
{
    if (pElement != nullptr)
        pElement->SetLocation(nBank, nBay, nLevel);
    if (pLine != nullptr)
    {
        pLine->SetIntParam("Bank", nBank);
        pLine->SetIntParam("Bay", nBay);
        pLine->SetIntParam("Level", nLevel);
    }
    SetWorkCell(nBank, nBay, nLevel);
}

void CGLInstructionListMan::DefaultStockLocation(CGLElement* pElement, int& nBank, int& nBay,
                                                 int& nLevel)
{
    auto* pStock = dynamic_cast<CGLStock*>(pElement);
    if (pStock == nullptr || nBank != 0 || nBay != 0 || nLevel != 0)
        return;
    int b = 0, y = 0, l = 0;
    if (pStock->FindEmptyCell(&b, &y, &l) == 0 && pStock->GetFirstCellAddress(&b, &y, &l) == 0)
        return;
    nBank = b;
    nBay = y;
    nLevel = l;
}

int CGLInstructionListMan::CountLocationDashes(std::string_view strText)
{
    const auto n = std::count(strText.begin(), strText.end(), '-');
    return static_cast<int>(std::min<std::ptrdiff_t>(n, 3));
}

CGLElement* CGLInstructionListMan::FindLoadOnTargetDevice(const std::string& strBarCode)
{
    if (m_pTargetDevice == nullptr)
        return nullptr;
    if (CGLElement* pLoad = m_pTargetDevice->FindLocationByBarCode(strBarCode, 1))
        return pLoad;
    // The two held-load queries an element has (there is no third to ask).
    for (CGLElement* pHeld : {m_pTargetDevice->GetHeldObject1(), m_pTargetDevice->GetHeldObject2()})
        if (pHeld != nullptr && (strBarCode.empty() || pHeld->GetBarCode() == strBarCode))
            return pHeld;
    return nullptr;
}

CGLElement* CGLInstructionListMan::FindWorkByKey(const std::string& strKey, int nLevel)
{
    return FindWork(nLevel, strKey, 0, 0);
}

int CGLInstructionListMan::FloorOfTarget(CGLElement* pDevice) const
{
    // A lifter serves several floors: the line's floor text says which one the worker goes to.
    if (CachedCast<CGLLifter>(pDevice) != nullptr)
        return LifterFloorIndex(m_aStatusTexts[TEXT_FLOOR]);
    return pDevice->GetFloorField();
}

void CGLInstructionListMan::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    if (m_pHeldObject1 == pGone)
        ReleaseHeldLoad();
    for (CGLElement** pp : DeviceReferences())
        if (*pp == pGone)
            *pp = nullptr;
    // A load the worker carries is taken out of the model twice over: the worker hears of it as
    // a worker and then as its holder. While the undo history keeps it, what was set aside for
    // its return stays; only an element gone for good (its commands removed first) loses it.
    if (!pGone->HasUndoRecords())
    {
        std::erase_if(m_SetAsideReferences,
                      [pGone](const auto& ref) { return ref.second == pGone; });
        std::erase_if(m_SetAsideWays,
                      [pGone](const SSetAsideWay& way) { return way.pStairway == pGone; });
    }
    if (m_pXmlRecord == pGone)
        m_pXmlRecord = nullptr;
    m_pFloorMoves->RemoveWaysThrough(pGone);
    for (SWorkContext& c : m_WorkContexts)
    {
        if (c.pHeld == pGone)
            c.pHeld = nullptr;
        std::erase(c.work1, pGone);
        std::erase(c.work2, pGone);
    }
}

std::array<CGLElement**, 12> CGLInstructionListMan::DeviceReferences()
{
    return {&m_pTargetDevice, &m_pNamedDevice,   &m_pDeviceInWork,        &m_pChosen,
            &m_pPathElement,  &m_pMovableStock,  &m_pResearch->m_pDevice, &m_pResearch->m_pLoad,
            &m_pExitPoint,    &m_pEntrancePoint, &m_pRouteTarget,         &m_pLeftStock};
}

bool CGLInstructionListMan::HasHandlingTime()
{
    const int nForm = GetForm();
    return nForm != 0 && nForm != 20 && nForm != 21;
}

void CGLInstructionListMan::StartWorkTimer(int nKind, float fSeconds)
{
    // The worker's timer-kind setting overrides the kind a command asks for.
    m_nTimerKinds = m_nTimerKind == 1 ? 1 : m_nTimerKind == 2 ? 2 : nKind;
    m_fWaitElapsed = 0.0f;
    m_fWaitLength = fSeconds;
}

bool CGLInstructionListMan::RearmBeforeWorkTimer()
{
    // A time kept for after the work is spent once, when the worker leaves.
    if (!HasHandlingTime() || IsWorkTimerKind(1) || !(m_fWaitLength > 0.0f))
        return false;
    m_nTimerKinds |= 2;
    m_fWaitElapsed = 0.0f;
    return true;
}

bool CGLInstructionListMan::RunRearmedBeforeWorkTimer(float& fTime)
{
    if (!IsWorkTimerKind(2) || !HasHandlingTime())
        return true;
    if (!RunWorkTimer(fTime))
        return false;
    m_nTimerKinds &= ~2;
    return true;
}

bool CGLInstructionListMan::RunWorkTimer(float& fTime)
{
    // A negative time (a computed variable) takes no time: taken as written it would hand the
    // next activity more time than the sub-step has.
    const float fLength = std::max(m_fWaitLength, 0.0f);
    const float fStep = std::min(fLength, fTime);
    m_fWaitElapsed += fStep;
    fTime -= fStep;
    if (m_fWaitElapsed < fLength)
        return false;
    fTime += m_fWaitElapsed - fLength;
    return true;
}

// The engine's arrival at the device: once the before-the-work timer has run out the arrival is
// traced, the work texts describe what the worker carries and the carried pieces become the
// handled count that the progress reports add.
int CGLInstructionListMan::FinishHandlingPhase(float& fTime)
{
    // The walking figures (Forms 0, 20, 21) spend no handling time, here or at the end.
    if (HasHandlingTime() && IsWorkTimerKind(2) && !RunBeforeWorkTimer(fTime))
        return 0;
    m_nTimerKinds &= ~2;
    TraceArrival();
    FillWorkTexts();
    m_nArrivalInt = GetCarriedPieceCount();
    m_nWorkState = STATE_HANDLING;
    return m_nArrivalInt;
}

// The engine's end of the work at the device, once the after-the-work timer has run out.
void CGLInstructionListMan::FinishWaitingPhase(float& fTime)
{
    if (HasHandlingTime() && IsWorkTimerKind(1) && !RunAfterWorkTimer(fTime))
        return;
    m_nTimerKinds &= ~1;
    m_nWorkState = STATE_HANDLED;
}

namespace
{
void DescribeTable(const CParametersOfILM& table, std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    table.GetNames(names);
    for (const std::string& strName : names)
    {
        if (!table.IsList(strName))
        {
            lines.push_back(strName + " == " + table.GetString(strName));
            continue;
        }
        const CObject* pObject = table.GetList(strName);
        if (const auto* pList = dynamic_cast<const CObList*>(pObject))
        {
            if (pList->GetCount() > 0 && pList->GetAt(0) != nullptr)
                lines.push_back(strName + " == (list of " +
                                pList->GetAt(0)->GetRuntimeClass()->m_lpszClassName + ")");
        }
        else if (pObject != nullptr)
        {
            lines.push_back(strName + " == (object of " +
                            pObject->GetRuntimeClass()->m_lpszClassName + ")");
        }
    }
}
} // namespace

std::vector<std::string> CGLInstructionListMan::DescribeVariables()
{
    std::vector<std::string> lines;
    if (auto* pDoc = DocumentOf(this))
        if (const auto* pGlobal =
                dynamic_cast<const CParametersOfILM*>(pDoc->GetRecord().m_pGlobalVariables.get()))
        {
            lines.push_back(" *** parameters at Global ***");
            DescribeTable(*pGlobal, lines);
        }
    lines.push_back(" *** parameters at " + GetName() + " ***");
    DescribeTable(GetVariables(), lines);
    // The list is alphabetical, letter case aside, as a sorted list box keeps it.
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b)
              {
                  const int n = qtext::CompareNoCase(a, b);
                  return n != 0 ? n < 0 : a < b;
              });
    return lines;
}

CGLElement* CGLInstructionListMan::GetCurrentWork()
{
    if (m_pHeldObject1 != nullptr)
        return m_pHeldObject1;
    if (!GetWorkList().empty())
        return GetWorkList().front();
    return GetWorkList2().empty() ? nullptr : GetWorkList2().front();
}

CParametersOfILM& CGLInstructionListMan::GetVariables()
{
    m_Variables.SetDocument(DocumentOf(this));
    return m_Variables;
}

std::string CGLInstructionListMan::GetDottedPart(std::string_view strText, int nPart)
{
    for (int i = 0; i < nPart; ++i)
    {
        const std::size_t nDot = strText.find('.');
        if (nDot == std::string_view::npos)
            return std::string();
        strText.remove_prefix(nDot + 1);
    }
    return std::string(strText.substr(0, strText.find('.')));
}

std::string CGLInstructionListMan::GetArgString(const CMessage& line, std::string_view strName,
                                                int nPart)
{
    std::string strText = line.GetStringParam(strName);
    const std::string strPart = nPart >= 0 ? GetDottedPart(strText, nPart) : strText;
    if (strPart.empty())
        return std::string();
    return NamesVariable(strPart) ? GetVariables().GetString(strPart) : strText;
}

int CGLInstructionListMan::GetArgInt(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return 0;
    return NamesVariable(strPart) ? GetVariables().GetInt(strPart) : line.GetIntParam(strName);
}

bool CGLInstructionListMan::GetArgBool(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return false;
    return NamesVariable(strPart) ? GetVariables().GetBool(strPart)
                                  : line.GetBoolParam(strName) != 0;
}

float CGLInstructionListMan::GetArgFloat(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return 0.0f;
    return NamesVariable(strPart) ? GetVariables().GetFloat(strPart)
                                  : static_cast<float>(line.GetFloatParam(strName));
}

bool CGLInstructionListMan::GetVariableArgName(const CMessage& line, std::string_view strName,
                                               std::string& strOut, int nPart)
{
    std::string strPart = line.GetStringParam(strName);
    if (nPart >= 0)
        strPart = GetDottedPart(strPart, nPart);
    if (!NamesVariable(strPart))
        return false;
    strOut = std::move(strPart);
    return true;
}

void CGLInstructionListMan::ResolveValueText(std::string_view strText, std::string& strOut)
{
    strOut = NamesVariable(strText) ? GetVariables().GetString(strText) : std::string(strText);
}

void CGLInstructionListMan::SetStringVariable(const CMessage& line, std::string_view strName,
                                              std::string_view strValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetValue(strVariable, strValue, CVarnameToTypeAndValue::TYPE_STRING);
}

void CGLInstructionListMan::SetIntVariable(const CMessage& line, std::string_view strName,
                                           int nValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetInt(strVariable, nValue);
}

void CGLInstructionListMan::SetFloatVariable(const CMessage& line, std::string_view strName,
                                             float fValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetFloat(strVariable, fValue);
}

void CGLInstructionListMan::SetBoolVariable(const CMessage& line, std::string_view strName,
                                            bool bValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetBool(strVariable, bValue);
}

int CGLInstructionListMan::SetListVariable(std::string_view strVarName, CObject* pObject)
{
    GetVariables().SetList(strVarName, pObject);
    return 1;
}

void CGLInstructionListMan::SetConditionResult(bool bResult)
{
    if (m_nConditionFlags & CONDITION_NOT)
        bResult = !bResult;
    // The word holds only the result and the one-shot NOT: writing the result clears the NOT.
    m_nConditionFlags = bResult ? CONDITION_RESULT : 0;
}

// ---- Answers ----

void CGLInstructionListMan::QueueAnswerNames(const std::string& strQueried,
                                             const std::vector<std::string>& names)
{
    m_strAnswerSource = strQueried;
    m_AnswerNames.insert(m_AnswerNames.end(), names.begin(), names.end());
}

bool CGLInstructionListMan::AcceptsAnswerFrom(CGLElement* pFrom)
{
    // The element asked is not part of the worker's record: a worker read back from a model
    // while it waits takes the answer to the names it saved from whoever brings it.
    return pFrom && (m_strAnswerSource.empty() || pFrom->GetName() == m_strAnswerSource);
}

bool CGLInstructionListMan::TakeAnswerName(std::string& strName)
{
    if (m_AnswerNames.empty())
        return false;
    strName = std::move(m_AnswerNames.front());
    m_AnswerNames.pop_front();
    return true;
}

void CGLInstructionListMan::AnswerText(const std::string& strText)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetString(strName, strText);
}

void CGLInstructionListMan::AnswerBool(bool b)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetBool(strName, b);
}

void CGLInstructionListMan::AnswerObject(CObject* pObject)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetList(strName, pObject);
    else
        CParametersOfILM::DeleteListObject(pObject);
}

bool CGLInstructionListMan::AnswerLocation(const std::string& strCode, const char* pszKind)
{
    AnswerText(strCode);
    std::string strDevice;
    std::string strLocation;
    const auto* pDocument = DocumentOf(this);
    if (pDocument && pDocument->ConvertLocationCode(strCode, pszKind, strDevice, strLocation))
    {
        AnswerText(strDevice);
        AnswerText(strLocation);
        return true;
    }
    std::string strDropped;
    TakeAnswerName(strDropped);
    TakeAnswerName(strDropped);
    return false;
}

bool CGLInstructionListMan::FinishAnswer(bool bResult)
{
    ReturnToIdle();
    return bResult;
}

bool CGLInstructionListMan::ReceiveEntryLocation(CGLElement* pFrom, const std::string& strCode)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    return FinishAnswer(AnswerLocation(strCode, "ENTRY"));
}

bool CGLInstructionListMan::ReceiveEntryLocation2(CGLElement* pFrom, const std::string& strCode)
{
    return ReceiveEntryLocation(pFrom, strCode);
}

bool CGLInstructionListMan::ReceivePickingLocation(CGLElement* pFrom, const std::string& strCode,
                                                   const CPickingInfo& pickingInfo, bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "PICKING");
    AnswerObject(new CPickingInfo(pickingInfo));
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceiveShippingLocation(CGLElement* pFrom, const std::string& strCode,
                                                    bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "SHIPPING");
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceivePickingLocationList(CGLElement* pFrom,
                                                       const std::string& strCode,
                                                       const CObList& pickingInfos, bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "PICKING");
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceivePickingList(CGLElement* pFrom, const CObList& pickingInfos,
                                               int nCount)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetInt(strName, nCount);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceivePickingList2(CGLElement* pFrom, const CObList& pickingInfos)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveDeliveryList(CGLElement* pFrom, const CObList& deliveryInfos,
                                                bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CDeliveryInfo>(deliveryInfos));
    AnswerBool(bFlag);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveLabelList(CGLElement* pFrom, const CObList& labels)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    std::string strName;
    if (TakeAnswerName(strName))
        if (auto* pProduct = dynamic_cast<CLabelInfoOfOneProduct*>(GetVariables().GetList(strName)))
            for (std::size_t i = 0; i < labels.GetCount(); ++i)
                if (const auto* pLabel = dynamic_cast<const CLabelInfoOfOneLabel*>(labels.GetAt(i)))
                    pProduct->m_Labels.AddTail(new CLabelInfoOfOneLabel(*pLabel));
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveTextAndPickingList(CGLElement* pFrom, const std::string& strText,
                                                      const CObList& pickingInfos)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerText(strText);
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    AnswerBool(true);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveText(CGLElement* pFrom, const std::string& strText)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerText(strText);
    return FinishAnswer(true);
}

void CGLInstructionListMan::MakeRoutePreview(int nKind)
{
    ResetForRun();
    m_pRouteMaker->SetKeep(1);
    m_pRouteMaker->MakeLocationRouteFile(*this, nKind);
    ResetForRun();
    m_pRouteMaker->SetKeep(0);
}
