// The batch device: routing loads by its event expressions, the step with its state expressions
// and timer counters, its links, archive record, properties, type defaults and drawing.
#include "control/batch/GLBatchDevice.h"

#include "control/GLBatchOperator.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/BatchDeviceSchedule.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <algorithm>
#include <limits>

#include "platform/Safeguards.h"

// Passes loads on to linked devices as its event expressions decide, and runs its state
// expressions, timers and schedule at each step. A room query records the asker and routes the
// load on trial; AddBox then routes again for that recorded asker, so a query has to come first.
// Loads and steps both end in ApplyBranch, which runs a branch's actions. The links are two
// ordered maps keyed by element name, and the expressions hold element pointers of their own, so
// renaming, deleting, undoing and loading have to keep keys and pointers in step.
IMPLEMENT_SERIAL(CGLBatchDevice, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    BATCH_V1 = 1,           // Division only
    BATCH_V2_VARIABLES = 2, // + start/stop state, schedule, maps, variables and expressions
    BATCH_V3 = 3,           // read as version 2
    BATCH_VERSION = BATCH_V3,
};
// The profile section of the detailed display mode (and without a document), and of the
// simplified one.
const char* const SECTION = "BatchDevice";
const char* const SIMPLE_SECTION = "IntelligentPoint2";
// No variable array of a record is longer than this; a longer count is a damaged file.
constexpr std::uint32_t MAX_STORED_ARRAY = 1u << 16;
// A room of this much or less does not take a load.
constexpr float MIN_ROOM = 0.001f;

void SerializeTextArray(CArchive& ar, std::vector<std::string>& aTexts)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(aTexts.size()));
        for (const std::string& s : aTexts)
            ar << s;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 1);
    // Tested before the array is sized, so that a wrong count cannot force a huge allocation. A
    // count of exactly 65536 still passes.
    if (nCount > MAX_STORED_ARRAY)
        throw CArchiveException(CArchiveException::badIndex, "batch device text array too long");
    aTexts.assign(nCount, std::string());
    for (std::string& s : aTexts)
        ar >> s;
}

template <class T> void SerializeArray(CArchive& ar, std::vector<T>& a)
{
    if (ar.IsStoring())
    {
        ar.WriteValueArray(a);
        return;
    }
    ar.ReadValueArray(a);
    // Here the length is known only after the read, because ReadValueArray takes count and values
    // together.
    if (a.size() > MAX_STORED_ARRAY)
        throw CArchiveException(CArchiveException::badIndex, "batch device array too long");
}

// Whether the model shows the detailed forms (display mode not 0); bNoDocument answers without a
// document.
bool IsDetailedDisplay(CElementDocServices* pDocument, bool bNoDocument)
{
    return pDocument != nullptr ? pDocument->GetDisplayMode() != 0 : bNoDocument;
}

// The rebuilt map keeps its order: every element is entered again under its current name.
void RekeyInOrder(COrderedStringMap& map)
{
    // Taken as a copy, because the map is emptied before the order is walked.
    const std::vector<CGLElement*> order = map.GetOrder();
    map.RemoveAll();
    for (CGLElement* p : order)
        if (p != nullptr)
            map.SetAt(p->m_strName, p);
}
// The undo record of a batch device: the element's record, both device maps in their order and
// a copy of every expression.
class CBatchDeviceUndoState : public CElementUndoState
{
public:
    // The record owns its expression copies and must delete them, while the elements in both lists
    // are only pointed to.
    ~CBatchDeviceUndoState() override { DeleteExpressions(); }
    void DeleteExpressions()
    {
        for (CBatchDeviceExpr* p : m_Exprs)
            delete p;
        m_Exprs.clear();
    }
    // A record can outlive an element it names. RestoreLinks reads the name of each listed element
    // without a null test, so a deleted one has to leave the lists altogether, not be set to null.
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        std::erase(m_Next, pElement);
        std::erase(m_Previous, pElement);
        for (CBatchDeviceExpr* p : m_Exprs)
            p->ForgetElement(pElement);
    }
    // A neighbour that is both next and previous is added once. The answer tells whether the list
    // holds anything at all, including what the caller had already put in it.
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (const CElementList* pList : {&m_Next, &m_Previous})
            for (CGLElement* p : *pList)
                if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                    list.push_back(p);
        return !list.empty();
    }
    // Moves the batch part over instead of copying it. The own expression copies are deleted
    // first, since the move would lose them, and the other list is emptied so that its destructor
    // does not delete what this record now owns.
    void TakeBatchPart(CBatchDeviceUndoState& other)
    {
        DeleteExpressions();
        m_Next = std::move(other.m_Next);
        m_Previous = std::move(other.m_Previous);
        m_Exprs = std::move(other.m_Exprs);
        other.m_Next.clear();
        other.m_Previous.clear();
        other.m_Exprs.clear();
    }
    CElementList m_Next;
    CElementList m_Previous;
    std::vector<CBatchDeviceExpr*> m_Exprs; // owned copies
};

// Null references do not count against an expression, so one that refers to no element at all is
// copied with any set.
bool AllCopied(const CBatchDeviceExpr& expr, const CElementList& copied)
{
    bool bAll = true;
    expr.ForEachReference(
        [&](const CGLElement* p)
        {
            if (p != nullptr && !IsInCopiedSet(copied, p))
                bAll = false;
        });
    return bAll;
}
} // namespace

void RegisterBatchDeviceClasses(CRuntimeRegistry& reg)
{
    RegisterBatchExprClasses(reg);
    reg.Add<CBatchDeviceSchedInfo>();
    reg.Add<CGLBatchDevice>();
    reg.Add<CGLBatchDeviceManager>();
    RegisterBatchOperatorClasses(reg);
}

CGLBatchDevice::CGLBatchDevice()
{
    // The qualified name shows that this class's own version runs: during construction a virtual
    // call would not reach a derived class anyway.
    CGLBatchDevice::InitializeElement();
}

CGLBatchDevice::~CGLBatchDevice()
{
    // Only expressions and schedule records belong to the device. The elements in the maps are not
    // owned and are left alone.
    DeleteExpressions();
    DeleteSchedule();
}

void CGLBatchDevice::DeleteSchedule()
{
    // Any comparison with NaN is false, so the early return of ProcessSchedule cannot be taken and
    // the next step walks the whole list. The other places that set NaN rely on this too.
    m_dScheduleWake = std::numeric_limits<double>::quiet_NaN();
    for (CBatchDeviceSchedInfo* p : m_ScheduleList)
        delete p;
    m_ScheduleList.clear();
}

void CGLBatchDevice::DeleteExpressions()
{
    for (CBatchDeviceExpr* p : m_ExprList)
        delete p;
    m_ExprList.clear();
}

void CGLBatchDevice::FillVariables()
{
    // All five arrays start with the same length, so one index means the same variable in each of
    // them.
    m_aFloat.assign(VARIABLE_COUNT, 0.0f);
    m_aFlag.assign(VARIABLE_COUNT, 0);
    m_aCountUpEnabled.assign(VARIABLE_COUNT, 0);
    m_aCounter.assign(VARIABLE_COUNT, 0.0);
    m_aStr.assign(VARIABLE_COUNT, std::string());
}

void CGLBatchDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = m_fWidth = m_fHeight = 0.2f;
    SetColor1(1.0f, 0.0f, 0.0f);
    SetColor2(0.5f, 0.0f, 0.0f);
    FillVariables();
    m_nReserved = 1;
    // Comes last, so that whatever the type defaults set replaces the built-in size and colours
    // above.
    LoadTypeDefaults(this);
}

// ---- Archive ----

void CGLBatchDevice::Serialize(CArchive& ar)
{
    // The sequence of calls from here on is the layout of the record, for storing and loading
    // alike. A field put in between would shift everything behind it in records already stored, so
    // a new one needs a new version and a test on nVer.
    CGLElement::Serialize(ar);
    // A newer record is refused: the fields it adds would be read as the next record's.
    const int nVer = ar.SerializeVersion(BATCH_VERSION, "CGLBatchDevice");
    ar.Field(m_nDivision);
    // Done before the version test, so a device from a version 1 record gets its document too.
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = BATCH_VERSION;
    // A version 1 record ends here, and the remaining members keep the values the device had
    // before the load.
    if (nVer < BATCH_V2_VARIABLES)
        return;
    ar.Field(m_bStartStopFlag);
    ar.Field(m_nStartStopCounter);
    ar.Field(m_nReserved);
    ar.Field(m_strReserved);
    // Written as part of a copy: only the links and expressions inside the copied set.
    CElementChildList* pCopy = ar.IsStoring() ? GetActiveChildList(*this) : nullptr;
    if (ar.IsStoring())
        ar << (pCopy != nullptr ? pCopy->m_pCopiedObject : m_pLastDevice);
    else
        ar >> m_pLastDevice;
    if (ar.IsStoring())
        ar.WriteObjectList(m_ScheduleList);
    else
    {
        // An object that already has records may be loaded again. Its old records are freed first,
        // and the wake time that was worked out from them goes with them.
        DeleteSchedule();
        ar.ReadOwnedObjectList(m_ScheduleList);
        // The step and the searches use the records without a null test, so empty places are taken
        // out here.
        std::erase(m_ScheduleList, nullptr);
    }
    if (pCopy != nullptr)
    {
        CElementMap kept;
        // List 2 was filled with the copied neighbours by UpdateChildList, which therefore has to
        // run before a copy is stored. The reduced map is written in the same form as the full
        // one.
        for (CGLElement* p : pCopy->ClassList(2))
            kept[p->m_strName] = p;
        SerializeElementMap(ar, kept, this);
    }
    else
        SerializeElementMap(ar, NeighbourMap(), this);
    SerializeArray(ar, m_aFloat);
    SerializeArray(ar, m_aFlag);
    SerializeArray(ar, m_aCountUpEnabled);
    // Counters are doubles in memory but floats in the record, so they pass through a temporary
    // array. A float holds 24 significant bits: a counter of 16777217 comes back as 16777216.
    // Storing leaves m_aCounter itself untouched, and only a load writes it back.
    std::vector<float> aCounter(m_aCounter.begin(), m_aCounter.end());
    SerializeArray(ar, aCounter);
    if (ar.IsLoading())
        m_aCounter.assign(aCounter.begin(), aCounter.end());
    SerializeTextArray(ar, m_aStr);
    // A copy writes the expressions chosen by UpdateChildList, a full record writes them all. The
    // loading side need not know which of the two it reads.
    if (ar.IsStoring())
        ar.WriteObjectList(pCopy != nullptr ? m_CopiedExprs : m_ExprList);
    else
    {
        DeleteExpressions();
        ar.ReadOwnedObjectList(m_ExprList);
        std::erase(m_ExprList, nullptr);
    }
    if (pCopy != nullptr)
    {
        // List 0 holds the next devices and list 1 the previous ones, the same order in which the
        // full maps are written below. Swapping them would turn the links of a pasted device
        // round.
        for (std::size_t k : {0u, 1u})
        {
            COrderedStringMap kept;
            for (CGLElement* p : pCopy->ClassList(k))
                kept.SetAt(p->m_strName, p);
            kept.Serialize(ar);
        }
        return;
    }
    m_NextDeviceMap.Serialize(ar);
    m_PreviousDeviceMap.Serialize(ar);
}

// ---- Undo and copies ----

CElementUndoState* CGLBatchDevice::CreateUndoState()
{
    auto* p = new CBatchDeviceUndoState;
    p->Clear();
    return p;
}

void CGLBatchDevice::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    auto* p = dynamic_cast<CBatchDeviceUndoState*>(&state);
    // A record of another kind has received the element's part by now and has no place for the
    // rest.
    if (p == nullptr)
        return;
    p->m_Next = m_NextDeviceMap.GetOrder();
    p->m_Previous = m_PreviousDeviceMap.GetOrder();
    // A record may be saved into more than once, and without this the copies would pile up. They
    // are full copies because the device may change or delete its own expressions while the record
    // is kept.
    p->DeleteExpressions();
    for (const CBatchDeviceExpr* pExpr : m_ExprList)
    {
        auto* pCopy = new CBatchDeviceExpr;
        pCopy->CopyFrom(*pExpr);
        p->m_Exprs.push_back(pCopy);
    }
}

void CGLBatchDevice::RestoreLinks(CElementUndoState& state)
{
    ApplyUndoState(state);
    auto* p = dynamic_cast<CBatchDeviceUndoState*>(&state);
    if (p == nullptr)
        return;
    // Both maps are built anew from the saved order and keyed by the names the neighbours bear
    // now, which may differ from those at the time of saving.
    m_NextDeviceMap.RemoveAll();
    for (CGLElement* pNext : p->m_Next)
        m_NextDeviceMap.SetAt(pNext->m_strName, pNext);
    m_PreviousDeviceMap.RemoveAll();
    for (CGLElement* pPrevious : p->m_Previous)
        m_PreviousDeviceMap.SetAt(pPrevious->m_strName, pPrevious);
    DeleteExpressions();
    // Copied once more, not taken over, so the device and the record never own the same
    // expression. The record stays whole until RestoreUndoState exchanges its contents.
    for (const CBatchDeviceExpr* pExpr : p->m_Exprs)
    {
        auto* pCopy = new CBatchDeviceExpr;
        pCopy->CopyFrom(*pExpr);
        m_ExprList.push_back(pCopy);
    }
}

void CGLBatchDevice::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CBatchDeviceUndoState now;
    now.Clear();
    // Has to come before RestoreLinks, which overwrites the state being saved. Afterwards
    // TakeBatchPart moves the saved expressions into the record, so the local one has nothing left
    // to delete when it goes out of scope.
    SaveUndoState(now);
    RestoreLinks(state);
    state.CopyFrom(now);
    if (auto* p = dynamic_cast<CBatchDeviceUndoState*>(&state))
        p->TakeBatchPart(now);
}

void CGLBatchDevice::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    // A last device outside the copied set is written as null. The pasted device then begins its
    // cyclic choice afresh and holds no pointer to a device that was not copied.
    m_pUndoSubstitute->m_pCopiedObject =
        IsInCopiedSet(elements, m_pLastDevice) ? m_pLastDevice : nullptr;
    // The list numbers 0, 1 and 2 are the ones Serialize asks for through ClassList, so both
    // places must change together.
    m_pUndoSubstitute->KeepCopied(0, m_NextDeviceMap.GetOrder(), elements);
    m_pUndoSubstitute->KeepCopied(1, m_PreviousDeviceMap.GetOrder(), elements);
    CElementList neighbours;
    for (const auto& [strName, p] : GetNeighbourMap())
        neighbours.push_back(p);
    m_pUndoSubstitute->KeepCopied(2, neighbours, elements);
    // These pointers are borrowed from m_ExprList, which is why they are cleared and not deleted.
    // They hold only until the expression list changes, so the list is made anew for each copy.
    m_CopiedExprs.clear();
    for (CBatchDeviceExpr* p : m_ExprList)
        if (AllCopied(*p, elements))
            m_CopiedExprs.push_back(p);
}

// ---- Properties and type defaults ----

void CGLBatchDevice::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using B = CGLBatchDevice;
    AddBoolProperty(list, "StartOnlyFlag", &B::GetStartOnlyFlag, &B::SetStartOnlyFlag);
    AddScaleProperty(list, "Scale", &B::GetScaleValue, &B::SetScaleValue);
    AddIntProperty(list, "Division", &B::GetDivision, &B::SetDivision);
    AddBoolProperty(list, "StartStopFlag", &B::GetStartStopFlag, &B::SetStartStopFlag);
    AddIntProperty(list, "StartStopCounter", &B::GetStartStopCounter, &B::SetStartStopCounter);
    AddFloatArrayProperty(list, "Float", &B::GetVariableCount, &B::GetFloat, &B::SetFloat);
    AddBoolArrayProperty(list, "Flag", &B::GetVariableCount, &B::GetFlag, &B::SetFlag);
    AddStringArrayProperty(list, "Str", &B::GetVariableCount, &B::GetStr, &B::SetStr);
    // Both members of the group are indexed alike: CountUpEnabled at an index switches the Counter
    // at the same index.
    CGLElementParamPropertyGroupArray* pTimers =
        AddPropertyGroupArray(list, "TimerCounter", &B::GetVariableCount);
    AddBoolArrayProperty(pTimers->GetMembers(), "CountUpEnabled", &B::GetVariableCount,
                         &B::GetCountUpEnabled, &B::SetCountUpEnabled);
    AddIntArrayProperty(pTimers->GetMembers(), "Counter", &B::GetVariableCount, &B::GetCounter,
                        &B::SetCounter);
}

void CGLBatchDevice::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color3"})
        RemovePropertyByName(list, psz);
}

double CGLBatchDevice::ParseFloat(const std::string& strText)
{
    return qtext::Atof(strText);
}

std::string CGLBatchDevice::FormatFloat(float f)
{
    return qtext::Format("%-f", static_cast<double>(f));
}

void CGLBatchDevice::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        // The active model's display mode decides, also for a device not yet in a model.
        bWrite, IsDetailedDisplay(GetActiveDocument(), true) ? SECTION : SIMPLE_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            auto* p = static_cast<E*>(this);
            SyncProfileFloat(s, f, "Length", p, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", p, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", p, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
        });
}

// ---- Routing ----

bool CGLBatchDevice::MatchLoadFilters(CBatchDeviceExpr& expr, CGLElement* pLoad)
{
    // Both filters have to pass, and one that is switched off passes every load. Without a pattern
    // the text must be equal character for character, so a filter of A1 refuses a1 and A12.
    if (expr.m_bBarCodeFilter)
    {
        const std::string& strCode = pLoad->m_strBarCode;
        if (expr.m_bBarCodePattern
                ? !expr.m_BarCodeMatcher.Matches(strCode, expr.m_strBarCodeFilter)
                : strCode != expr.m_strBarCodeFilter)
            return false;
    }
    if (expr.m_bDestinationFilter)
    {
        const std::string& strDest = pLoad->m_strDestination;
        if (expr.m_bDestinationPattern
                ? !expr.m_DestinationMatcher.Matches(strDest, expr.m_strDestinationFilter)
                : strDest != expr.m_strDestinationFilter)
            return false;
    }
    return true;
}

CGLElement* CGLBatchDevice::SelectNextDevice(CBatchDeviceExpr& expr, bool bTrue, CGLElement* pLoad)
{
    const CBatchDeviceNextInf& branch = bTrue ? expr.m_TrueBranch : expr.m_FalseBranch;
    const CBatchDeviceExpr::SBranchCode& code = expr.GetRouteCode().branch[bTrue ? 1 : 0];
    // A fixed target wins over the target code and the policy, and it is returned even when it is
    // not in the next device map.
    if (branch.m_pTarget != nullptr)
        return branch.m_pTarget;
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    if (order.empty())
        return nullptr;
    CGLElement* pChosen = nullptr;
    if (code.nTarget == CBatchDeviceExpr::TARGET_ANY)
        pChosen = order.front();
    else if (code.nTarget != CBatchDeviceExpr::TARGET_SELECT)
        return nullptr;
    else if (code.nPolicy == CBatchDeviceExpr::POLICY_CYCLIC)
    {
        // Finds the place of the device that took the last load and goes one further. With A, B, C
        // in the map, A gives B. C is at index 2, and since 3 is not below the size, A follows. A
        // last device that has left the map makes the search run to the end, which also gives A.
        std::size_t i = 0;
        while (i < order.size() && order[i] != m_pLastDevice)
            ++i;
        pChosen =
            (m_pLastDevice == nullptr || i + 1 >= order.size()) ? order.front() : order[i + 1];
    }
    else if (code.nPolicy == CBatchDeviceExpr::POLICY_FIRST)
        pChosen = order.front();
    else if (code.nPolicy == CBatchDeviceExpr::POLICY_LESSER_WORK)
    {
        // The device with the fewest loads wins, and on equal counts the later one does: counts of
        // 2, 1, 1 choose the third device. A device without a position list counts as 0. This
        // policy returns straight away, without the extra room query made below.
        std::size_t nLeast = 0;
        for (CGLElement* p : order)
        {
            const CElementList* pWorks = p->GetPositionList();
            const std::size_t n = pWorks != nullptr ? pWorks->size() : 0;
            if (pChosen == nullptr || n <= nLeast)
            {
                pChosen = p;
                nLeast = n;
            }
        }
        return pChosen;
    }
    else
        return nullptr;
    // Asked once, answer unused: a batch device behind learns who asks it.
    if (pChosen != nullptr)
        pChosen->GetFreeRoom(this, pLoad);
    return pChosen;
}

// Tries the event expressions in list order and stops at the first that settles on a device, even
// when that device then answers that it has no room. The three outputs are set together only in
// that case. A null asker or load returns before touching them, so callers have to initialise
// them.
float CGLBatchDevice::RouteLoad(CGLElement* pAsker, CGLElement* pLoad, CGLElement** ppDevice,
                                bool* pbTrue, CBatchDeviceExpr** ppExpr)
{
    if (pAsker == nullptr || pLoad == nullptr)
        return 0.0f;
    *ppDevice = nullptr;
    *ppExpr = nullptr;
    for (CBatchDeviceExpr* pExpr : m_ExprList)
    {
        CBatchDeviceExpr& e = *pExpr;
        if (!e.m_bEvent)
            continue;
        const CBatchDeviceExpr::SRouteCode& code = e.GetRouteCode();
        if (!code.bArrivedBox)
            continue;
        // An expression with a fixed source serves that asker alone. One without a source serves
        // an asker only if its code accepts any source.
        if (e.m_pSourceElement != nullptr ? e.m_pSourceElement != pAsker : !code.bAnySource)
            continue;
        const bool bPass = MatchLoadFilters(e, pLoad);
        // A load the filters refuse does not skip the expression but takes its false branch, and
        // the condition is not evaluated for it. The false branch can thus send on everything a
        // bar code filter turns away.
        const bool bTrue = bPass && (!e.HasCondition() || e.EvaluateCondition());
        CBatchDeviceNextInf& branch = bTrue ? e.m_TrueBranch : e.m_FalseBranch;
        // A branch that is switched off leaves the load to the next expression in the list.
        if (!branch.m_bEnabled)
            continue;
        CGLElement* pDevice = SelectNextDevice(e, bTrue, pLoad);
        // A branch without a target acts on the load where it stands, and the answer 0 keeps the
        // load with its giver. Room queries come through here as well as transfers, so these
        // actions run whenever either of them reaches such a branch.
        if (code.branch[bTrue ? 1 : 0].nTarget == CBatchDeviceExpr::TARGET_NONE)
        {
            ApplyBranch(pLoad, bTrue, pExpr);
            return 0.0f;
        }
        if (pDevice == nullptr)
            continue;
        *ppDevice = pDevice;
        *pbTrue = bTrue;
        *ppExpr = pExpr;
        // The device asks in its own name, so that a batch device behind it records this one as
        // the asker for the AddBox that may follow.
        return pDevice->GetFreeRoom(this, pLoad);
    }
    return 0.0f;
}

float CGLBatchDevice::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoomForCar(pFrom, pLoad);
}

float CGLBatchDevice::GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad)
{
    // Batch devices can form a ring. If A asks B and B asks A again, the second query ends here
    // with 0 instead of recursing for ever, and it leaves the recorded asker as it was.
    if (m_bInRoomQuery)
        return 0.0f;
    m_bInRoomQuery = 1;
    // AddBox is not told who gives the load, so the asker is kept here for the transfer to route
    // by.
    m_pRequester = pFrom;
    CGLElement* pDevice = nullptr;
    bool bTrue = false;
    CBatchDeviceExpr* pExpr = nullptr;
    const float fRoom = RouteLoad(pFrom, pLoad, &pDevice, &bTrue, &pExpr);
    m_bInRoomQuery = 0;
    return fRoom;
}

float CGLBatchDevice::GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad)
{
    if (m_bInRoomQuery)
        return 0.0f;
    m_bInRoomQuery = 1;
    m_pRequester = pFrom;
    // This query runs against the flow: it goes to the first previous device only, and no
    // expression is consulted. Without a previous device there is no room.
    CGLElement* pFirst = m_PreviousDeviceMap.GetFirstMapped();
    const float fRoom = pFirst == nullptr ? 0.0f : pFirst->GetFreeRoomForCar2(this, pLoad);
    m_bInRoomQuery = 0;
    return fRoom;
}

int CGLBatchDevice::AddBox(CGLElement* pLoad)
{
    return AddBoxFromPrevious(pLoad);
}

int CGLBatchDevice::AddBoxFromPrevious(CGLElement* pLoad)
{
    // A load that comes back to this device while it is still handing one on is refused, which
    // ends a ring of batch devices.
    if (m_bInTransfer || pLoad == nullptr)
        return 0;
    m_bInTransfer = 1;
    CGLElement* pDevice = nullptr;
    bool bTrue = false;
    CBatchDeviceExpr* pExpr = nullptr;
    int nAnswer = 0;
    // The load is routed afresh, because the result of the query is not kept and variables may
    // have changed since. If no asker is recorded, RouteLoad gives 0 and the load is refused.
    const float fRoom = RouteLoad(m_pRequester, pLoad, &pDevice, &bTrue, &pExpr);
    if (fRoom > MIN_ROOM && pExpr != nullptr)
    {
        // The room test above holds for both actions, so a load is deleted only when the chosen
        // device could have taken it. Any other action code leaves the answer at 0.
        const int nAction = pExpr->GetRouteCode().branch[bTrue ? 1 : 0].nAction;
        if (nAction == CBatchDeviceExpr::ACTION_ADD_BOX)
            nAnswer = HandOverLoad(pLoad, pDevice, bTrue, pExpr) ? 1 : 0;
        else if (nAction == CBatchDeviceExpr::ACTION_DELETE_BOX)
        {
            if (m_pDocument != nullptr)
            {
                // The load has to outlive this call: a batch device in front still reads its name
                // and may set its bar code after AddBox returns.
                m_pDocument->RemoveElementLater(pLoad);
                // The deletion text of a load names the device that deleted it.
                if (m_pDocument->IsTraceListening())
                    m_pDocument->TraceEvent(LogTextDeletedBy(m_strName), 3, 3, this);
            }
            // Passing null runs the actions and the colour change but skips the bar code and
            // destination, which would be wasted on a load about to go.
            ApplyBranch(nullptr, bTrue, pExpr);
            nAnswer = 1;
        }
    }
    // Every path after the flag was set comes through here. A return added above without clearing
    // it would make the device refuse all later loads.
    m_bInTransfer = 0;
    return nAnswer;
}

int CGLBatchDevice::AddBoxToPrevious(CGLElement* pLoad)
{
    if (m_bInTransfer)
        return 0;
    CGLElement* pFirst = m_PreviousDeviceMap.GetFirstMapped();
    if (pFirst == nullptr || pFirst == this)
        return 0;
    // Guarded like the accepting side: devices that are each other's previous device hand a
    // load back round their ring once, not for ever.
    m_bInTransfer = 1;
    const int nAnswer = pFirst->AddBoxToPrevious(pLoad);
    m_bInTransfer = 0;
    return nAnswer;
}

bool CGLBatchDevice::HandOverLoad(CGLElement* pLoad, CGLElement* pDevice, bool bTrue,
                                  CBatchDeviceExpr* pExpr)
{
    // A route that leads back to the device itself is refused, as it would hand the load round
    // without moving it.
    if (pDevice == nullptr || pDevice == this || pLoad == nullptr)
        return false;
    CGLElement* pParent = pLoad->GetParentDevice();
    // The parent is set before the hand-over, so the receiver can see where the load comes from. A
    // refusal puts the former parent back, since the load then stays with its giver.
    pLoad->SetParentDevice(this);
    const int bTaken = pDevice->AddBox(pLoad);
    // The text is built only for a trace writer that wants it.
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 0, 1, this);
    if (!bTaken)
    {
        pLoad->SetParentDevice(pParent);
        return false;
    }
    // Applied only once the load has been accepted, so a refused load changes no variable and no
    // colour. The last device moves on at the same point, which means the cyclic choice offers the
    // same device again after a refusal.
    ApplyBranch(pLoad, bTrue, pExpr);
    m_pLastDevice = pDevice;
    return true;
}

void CGLBatchDevice::ApplyBranch(CGLElement* pLoad, bool bTrue, CBatchDeviceExpr* pExpr)
{
    if (pExpr == nullptr)
        return;
    CBatchDeviceNextInf& branch = bTrue ? pExpr->m_TrueBranch : pExpr->m_FalseBranch;
    // The actions run in list order and before the load is changed, so they still find its old bar
    // code and destination.
    for (CBatchDeviceExprTerm* p : bTrue ? pExpr->m_listTrueActions : pExpr->m_listFalseActions)
        CBatchDeviceExprTerm::Execute(p);
    if (branch.m_bSetColor)
    {
        SetColor1(branch.m_fRed, branch.m_fGreen, branch.m_fBlue);
        CGLElement* pGroup = m_pAttachedTo;
        // Batch devices in the same group take the colour as well, while members of other kinds
        // keep theirs.
        if (pGroup != nullptr && pGroup->IsGroup())
            for (CGLElement* p : pGroup->GetWorkList()) // a group lists its members here
                if (p != this && p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGLBatchDevice)))
                    p->SetColor1(branch.m_fRed, branch.m_fGreen, branch.m_fBlue);
    }
    // State expressions and deleted loads come with null, and then only the device side of the
    // branch applies.
    if (pLoad != nullptr)
    {
        if (branch.m_bSetBarCode)
            pLoad->SetBarCode(branch.m_strBarCode);
        if (branch.m_bSetDestination)
            pLoad->SetDestination(branch.m_strDestination);
    }
}

// ---- The step ----

void CGLBatchDevice::ClearPulses(float /*fDt*/)
{
    for (CBatchDeviceExpr* pExpr : m_ExprList)
        for (auto* pList : {&pExpr->m_listTrueActions, &pExpr->m_listFalseActions})
            for (CBatchDeviceExprTerm* p : *pList)
            {
                // A term that cannot be written at the moment is passed over with its pending mark
                // still set, so its pulse is ended at a later step once it has an element and is
                // valid.
                if (!p->m_bPending || !p->m_bValid || p->m_pElement == nullptr || !p->IsPulse())
                    continue;
                p->m_bPending = 0;
                p->WriteFalse();
            }
}

void CGLBatchDevice::AdvanceTimerCounters(float fDt)
{
    // A loaded record brings the two arrays with lengths of their own, so the shorter one sets the
    // limit.
    const std::size_t n = std::min(m_aCountUpEnabled.size(), m_aCounter.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m_aCountUpEnabled[i] != 0)
            m_aCounter[i] += static_cast<double>(fDt);
}

void CGLBatchDevice::EvaluateStateExpressions(float /*fDt*/)
{
    for (CBatchDeviceExpr* pExpr : m_ExprList)
    {
        if (pExpr->m_bEvent)
            continue;
        // The branch follows the level of the condition, not its change: a condition that holds
        // for ten steps runs the true actions ten times. An expression without a condition takes
        // its true branch. Later expressions already see what earlier ones have written.
        ApplyBranch(nullptr, !pExpr->HasCondition() || pExpr->EvaluateCondition(), pExpr);
    }
}

int CGLBatchDevice::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Without power the rest of the step is left out, so timers stand still, pulses stay as they
    // are and no window opens or closes.
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin) || m_bPower == 0)
        return 0;
    // Pulses are ended first, so one raised by the expressions below stays visible until the next
    // step. Timers and schedule come before the expressions, so that conditions see the values of
    // this step and not of the one before.
    ClearPulses(fDt);
    AdvanceTimerCounters(fDt);
    ProcessSchedule(fDt);
    EvaluateStateExpressions(fDt);
    return 1;
}

void CGLBatchDevice::OnSimulationStart()
{
    CGLElement::OnSimulationStart();
    // Raised for this one pass only, so an expression that reads the flag can tell the start from
    // an ordinary step.
    m_bStartOnlyFlag = 1;
    ClearPulses(0.0f);
    EvaluateStateExpressions(0.0f);
    m_bStartOnlyFlag = 0;
}

int CGLBatchDevice::ResetForRun()
{
    // The values are cleared but the arrays keep their lengths, so indexes stay valid.
    std::fill(m_aCounter.begin(), m_aCounter.end(), 0.0);
    std::fill(m_aFloat.begin(), m_aFloat.end(), 0.0f);
    std::fill(m_aFlag.begin(), m_aFlag.end(), 0);
    std::fill(m_aCountUpEnabled.begin(), m_aCountUpEnabled.end(), 0);
    for (std::string& s : m_aStr)
        s.clear();
    m_bStartStopFlag = 0;
    // A new run may begin earlier than the last one ended. With the old wake time kept, the
    // schedule would sleep until the clock came round to it again.
    m_dScheduleWake = std::numeric_limits<double>::quiet_NaN();
    m_nStartStopCounter = 0;
    m_pLastDevice = nullptr;
    return 1;
}

// ---- The schedule ----

void CGLBatchDevice::LoadSchedule(const std::vector<std::vector<std::string>>& rows)
{
    // The former timetable is replaced, not added to. Column 1 of a row names its device; a
    // matching row with fewer than five fields still makes a record, but an empty one that never
    // opens.
    DeleteSchedule();
    for (const std::vector<std::string>& row : rows)
        if (row.size() > 1 && row[1] == m_strName)
            m_ScheduleList.push_back(new CBatchDeviceSchedInfo(&row));
}

void CGLBatchDevice::StartScheduleRecord(CBatchDeviceSchedInfo* pRecord)
{
    // Null is accepted because SetStartStopFlag passes on the result of its search untested.
    if (pRecord == nullptr)
        return;
    pRecord->m_nState = CBatchDeviceSchedInfo::STATE_OPEN;
    // An open record waits for its planned end and no longer for its start, so the stored wake
    // time no longer fits.
    m_dScheduleWake = std::numeric_limits<double>::quiet_NaN();
    pRecord->m_strActualStart = FormatScheduleStamp(m_pDocument);
}

void CGLBatchDevice::StopScheduleRecord(CBatchDeviceSchedInfo* pRecord)
{
    if (pRecord == nullptr)
        return;
    pRecord->m_nState = CBatchDeviceSchedInfo::STATE_CLOSED;
    m_dScheduleWake = std::numeric_limits<double>::quiet_NaN();
    pRecord->m_strActualEnd = FormatScheduleStamp(m_pDocument);
    ++m_nStartStopCounter;
    // Column 0 of the row is the batch id to report under. A record without a row is closed and
    // counted but not reported.
    if (pRecord->m_pRow == nullptr || pRecord->m_pRow->m_aTexts.empty())
        return;
    // A cast of null gives null, so a device connected to no manager simply reports nothing.
    if (auto* pManager = dynamic_cast<CBatchResultReceiver*>(FindScheduleManager(this)))
        pManager->UpdateBatchResult(pRecord->m_pRow->m_aTexts[0], pRecord->m_strActualStart,
                                    pRecord->m_strActualEnd);
}

CBatchDeviceSchedInfo* CGLBatchDevice::FindEarliestScheduleRecord(bool bPlanned)
{
    CBatchDeviceSchedInfo* pBest = nullptr;
    for (CBatchDeviceSchedInfo* p : m_ScheduleList)
    {
        if (p->m_nState !=
            (bPlanned ? CBatchDeviceSchedInfo::STATE_PLANNED : CBatchDeviceSchedInfo::STATE_OPEN))
            continue;
        const std::string& strTime = bPlanned ? p->m_strPlannedStart : p->m_strPlannedEnd;
        // The strict comparison keeps the record that stands first in the list when two texts are
        // equal.
        if (pBest == nullptr ||
            strTime < (bPlanned ? pBest->m_strPlannedStart : pBest->m_strPlannedEnd))
            pBest = p;
    }
    return pBest;
}

void CGLBatchDevice::ProcessSchedule(float /*fDt*/)
{
    // With no window left to open or close, the wake time is infinity and every step returns here
    // until something sets it to NaN again.
    if (m_pDocument != nullptr && m_pDocument->GetSimulationTime().m_dt < m_dScheduleWake)
        return; // nothing is due: the window stays as the last pass left it
    // Begins with the present flag, so a window switched on by hand stays on while no record
    // closes.
    int bWindow = m_bStartStopFlag;
    for (CBatchDeviceSchedInfo* p : m_ScheduleList)
    {
        // The state on entry is kept for both tests, so a record opened in this pass is not closed
        // in the same pass. If its planned end has passed too, the next step closes it and both
        // stamps have been written by then.
        const int nState = p->m_nState;
        if (nState == CBatchDeviceSchedInfo::STATE_EMPTY ||
            nState == CBatchDeviceSchedInfo::STATE_CLOSED)
            continue;
        if (nState == CBatchDeviceSchedInfo::STATE_PLANNED &&
            p->IsPlannedTimeReached(false, m_pDocument))
            StartScheduleRecord(p);
        if (nState == CBatchDeviceSchedInfo::STATE_OPEN &&
            p->IsPlannedTimeReached(true, m_pDocument))
        {
            StopScheduleRecord(p);
            bWindow = 0;
        }
        if (p->m_nState == CBatchDeviceSchedInfo::STATE_OPEN)
            bWindow = 1;
    }
    m_bStartStopFlag = bWindow;
    // Takes the nearest moment at which a record can change: starts for planned records, ends for
    // open ones. A planned start at 45000.25 and an open end at 45000.5 give 45000.25. A time that
    // cannot be read counts as infinity and does not affect the minimum.
    double dWake = std::numeric_limits<double>::infinity();
    for (CBatchDeviceSchedInfo* p : m_ScheduleList)
        if (p->m_nState == CBatchDeviceSchedInfo::STATE_PLANNED ||
            p->m_nState == CBatchDeviceSchedInfo::STATE_OPEN)
            dWake =
                std::min(dWake, p->PlannedMoment(p->m_nState == CBatchDeviceSchedInfo::STATE_OPEN,
                                                 m_pDocument));
    m_dScheduleWake = dWake;
}

void CGLBatchDevice::SetStartStopFlag(int bOn)
{
    // Only a change of the flag acts, so setting it twice opens no second record.
    if (!m_bStartStopFlag && bOn)
    {
        // Opens the record ahead of its planned start if need be, and does nothing to the list
        // when no planned one is left.
        StartScheduleRecord(FindEarliestScheduleRecord(true));
        m_bStartStopFlag = 1;
    }
    else if (m_bStartStopFlag && !bOn)
    {
        if (CBatchDeviceSchedInfo* p = FindEarliestScheduleRecord(false))
            StopScheduleRecord(p);
        else
            ++m_nStartStopCounter; // a window closed by hand with no record open still counts
        m_bStartStopFlag = 0;
    }
}

// ---- Links ----

void CGLBatchDevice::SetNextDevice(CGLElement* pValue)
{
    // Null clears the single link of the base class only, and the entries of the map stay.
    if (pValue == nullptr)
    {
        m_pNextDevice = nullptr;
        return;
    }
    // A device linked to itself would be offered its own loads.
    if (pValue == this)
        return;
    m_NextDeviceMap.SetAt(pValue->m_strName, pValue);
}

void CGLBatchDevice::SetPreviousDevice(CGLElement* pValue)
{
    if (pValue == nullptr)
    {
        m_pPreviousDevice = nullptr;
        return;
    }
    if (pValue == this)
        return;
    m_PreviousDeviceMap.SetAt(pValue->m_strName, pValue);
}

void CGLBatchDevice::ClearNextLinkTo(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    // The name finds the entry quickly, but an element renamed since it was entered still sits
    // under its old key. The search by pointer then takes it out.
    if (m_NextDeviceMap.Lookup(pElement->m_strName) == pElement)
        m_NextDeviceMap.RemoveKey(pElement->m_strName);
    else
        RemoveFromOrderedMap(pElement, m_NextDeviceMap);
    ForgetDevice(pElement);
}

bool CGLBatchDevice::ClearPreviousLinksTo(CGLElement* pElement)
{
    if (pElement == nullptr)
        return true;
    if (m_PreviousDeviceMap.Lookup(pElement->m_strName) == pElement)
        m_PreviousDeviceMap.RemoveKey(pElement->m_strName);
    else
        RemoveFromOrderedMap(pElement, m_PreviousDeviceMap);
    ForgetDevice(pElement);
    return true;
}

// The devices of the maps are told to drop their links here; the maps keep their entries.
bool CGLBatchDevice::DisconnectNext(CGLElement* pElement)
{
    const bool bFound = DropLinksOfMapPartners(this, m_NextDeviceMap, pElement, true);
    // The base class is called first and the own result joined afterwards, since the other order
    // would skip its work whenever a map partner was found.
    return CGLElement::DisconnectNext(pElement) || bFound;
}

bool CGLBatchDevice::DisconnectPrevious(CGLElement* pElement)
{
    const bool bFound = DropLinksOfMapPartners(this, m_PreviousDeviceMap, pElement, false);
    return CGLElement::DisconnectPrevious(pElement) || bFound;
}

bool CGLBatchDevice::ReleaseDevice(CGLElement* pElement)
{
    if (pElement == nullptr)
        return false;
    // The two removals are separate statements because a device can be in both maps, and a
    // combined condition would stop after the first hit.
    bool bWas = RemoveFromOrderedMap(pElement, m_NextDeviceMap);
    if (RemoveFromOrderedMap(pElement, m_PreviousDeviceMap))
        bWas = true;
    if (bWas)
        pElement->SetHighlight(0);
    ForgetDevice(pElement);
    return bWas;
}

void CGLBatchDevice::HighlightLinkedDevices(int bOn)
{
    for (CGLElement* p : m_NextDeviceMap)
        p->SetHighlight(bOn ? 2 : 0);
    // A device in both maps ends up with highlight 3, as this loop runs second.
    for (CGLElement* p : m_PreviousDeviceMap)
        p->SetHighlight(bOn ? 3 : 0);
}

void CGLBatchDevice::ForgetDevice(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    for (CBatchDeviceExpr* pExpr : m_ExprList)
    {
        // The message is written only for an expression that really held the element, and it names
        // both.
        if (pExpr->ForgetElement(pElement) && m_pDocument != nullptr)
            m_pDocument->TraceEvent(pExpr->m_strName + " からデバイス " + pElement->m_strName +
                                        " が削除されました",
                                    3, 12, this);
    }
    if (m_pLastDevice == pElement)
        m_pLastDevice = nullptr;
    // The next load offered would otherwise be routed for a deleted asker.
    if (m_pRequester == pElement)
        m_pRequester = nullptr;
}

void CGLBatchDevice::OnElementDeleted(CGLElement* pGone)
{
    // The trace text reads the name of the element, so this has to be called while the object
    // still exists.
    ForgetDevice(pGone);
    // A deleted element leaves both maps too, so that no route ever reaches it.
    if (pGone != nullptr)
    {
        RemoveFromOrderedMap(pGone, m_NextDeviceMap);
        RemoveFromOrderedMap(pGone, m_PreviousDeviceMap);
    }
    CGLElement::OnElementDeleted(pGone);
}

void CGLBatchDevice::RemoveNeighbour2(const std::string& strName)
{
    // The map the device stores and copies with it: the name leaves the map it was found in.
    const auto it = NeighbourMap().find(strName);
    if (it == NeighbourMap().end())
        return;
    // Fetched before the erase, which makes the iterator invalid.
    CGLElement* pElement = it->second;
    NeighbourMap().erase(it);
    ForgetDevice(pElement);
}

void CGLBatchDevice::RebuildNameMaps(const CElementList& elements,
                                     const std::map<std::string, CGLElement*>& substitutes,
                                     CElementList& dropped)
{
    CGLElement::RebuildNameMaps(elements, substitutes, dropped);
    // Devices outside the set are reported with the element's own dropped references, and
    // every element reported is forgotten by the rules.
    RemapOrderedMap(m_NextDeviceMap, elements, substitutes, dropped);
    // After both remaps the maps may hold substitutes that bear other names than the elements they
    // replace, hence the new keys below.
    RemapOrderedMap(m_PreviousDeviceMap, elements, substitutes, dropped);
    RekeyInOrder(m_NextDeviceMap);
    RekeyInOrder(m_PreviousDeviceMap);
    for (CGLElement* p : dropped)
        ForgetDevice(p);
    // What the terms were bound to dates from before the exchange, so they have to give it up.
    for (CBatchDeviceExpr* p : m_ExprList)
        p->UnbindTerms();
}

void CGLBatchDevice::RekeyDeviceMaps(const std::string& strOldName)
{
    // Runs after the element has its new name, while the maps still list it under the old one. The
    // old name therefore shows which map is affected, and a map without that key is left alone.
    if (m_NextDeviceMap.Lookup(strOldName) != nullptr)
        RekeyInOrder(m_NextDeviceMap);
    if (m_PreviousDeviceMap.Lookup(strOldName) != nullptr)
        RekeyInOrder(m_PreviousDeviceMap);
    const auto it = NeighbourMap().find(strOldName);
    if (it != NeighbourMap().end() && it->second != nullptr && it->second->m_strName != strOldName)
    {
        CGLElement* p = it->second;
        // A key cannot be changed in place, so the entry is taken out and entered again.
        NeighbourMap().erase(it);
        NeighbourMap()[p->m_strName] = p;
    }
    for (CBatchDeviceExpr* p : m_ExprList)
        p->UnbindTerms();
}

void CGLBatchDevice::RenameKeys(const std::string& strOld, const std::string& /*strNew*/)
{
    RekeyDeviceMaps(strOld);
}

void CGLBatchDevice::DropElementReferences()
{
    DisconnectNext(nullptr);
    DisconnectPrevious(nullptr);
}

// ---- Drawing ----

void CGLBatchDevice::ShowContextMenu()
{
    TrackElementMenu(3, 459, this);
}

void CGLBatchDevice::Draw(CQoremuView* pView) const
{
    // The matching pop at the end keeps the placement and scale of this element away from the next
    // one drawn.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape && m_pDocument != nullptr && m_pDocument->GetDisplayMode() == 1)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // The id goes on OpenGL's name stack, so that a pick in selection mode can be traced back
        // to this element.
        glLoadName(static_cast<GLuint>(m_nId));
        // The detailed form, scaled by Scale: a box, a sphere resting on the floor, a disc or a
        // tube; another Form draws nothing.
        glScalef(m_fScale, m_fScale, m_fScale);
        switch (m_nForm)
        {
        case 0:
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
            break;
        case 1:
            // Length serves as the radius, so raising the centre by it sets the ball on the floor:
            // a length of 0.2 makes it reach from 0 to 0.4 before scaling.
            glTranslatef(0.0f, m_fLength, 0.0f);
            DrawQuadricSphere(m_fLength, 24, 10, 1); // the smooth ball: 24 slices, 10 stacks
            break;
        case 2: // the disc: a cone of Division sides standing on its base
            DrawCone(m_fLength, m_fHeight, m_nDivision, 1);
            break;
        case 3:
            DrawTube(m_fLength, m_fHeight, m_nDivision, 1);
            break;
        default:
            break;
        }
    }
    else if (bShape)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glLoadName(static_cast<GLuint>(m_nId));
        // A three-sided pyramid in colour 1 and, turned over, one in colour 2.
        DrawCone(m_fLength, m_fHeight, 3, 1);
        // The shift is made in the turned axes, where minus is up. With a height of 0.2 the second
        // pyramid starts at 0.1 and points down to -0.1, so it overlaps the lower half of the
        // first.
        glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, -m_fHeight / 2.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawCone(m_fLength, m_fHeight, 3, 1);
    }
    glPopMatrix();
}
