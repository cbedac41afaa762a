// The intelligent point: routing loads by its rules, update and report events, its links, archive
// record, values, commands, type defaults and drawing.
#include "workers/intelligent/GLIntelligentPoint.h"

#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "elements/ElementUnits.h"
#include "elements/FlowLinks.h"
#include "elements/MessageValues.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLIntelligentPoint, CGLElement, VERSIONABLE_SCHEMA | 6)

namespace
{
using T = CGLIntellPointRuleTerm;

// Versions of the intelligent point's record (a version of 0 or below is read as the first).
enum : int
{
    POINT_V1 = 1,           // value, counters, rules, answers
    POINT_V2_TARGETS = 2,   // + the previous and the next target
    POINT_V3_LAST_NEXT = 3, // + the next element that last took a load (whose turn follows)
    POINT_V4_WAITING = 4,   // + the loads waiting in the point, and the pallets among them
    // Version 2 is the point's record as other readers of the model format know it; version 3
    // was written by earlier builds of this program only, and is still read. Version 4 is written
    // only while loads wait in the point, so that a model saved mid-run keeps them.
    POINT_NEWEST_READ = POINT_V4_WAITING,
};
static_assert(static_cast<int>(POINT_V2_TARGETS) ==
              static_cast<int>(CGLIntelligentPoint::ARCHIVE_VERSION));

const char* const SECTION = "IntelligentPoint";
// The texts of the operations that are not a term's own command.
const std::string OPERATION_NONE_TEXT = "NO_OPERATION";
const std::string ADD_BOX_TEXT = "AddBox";
const std::string OPERATION_EMPTY_TEXT;
// No stored list of a point is longer than this; a longer count is a damaged file.
constexpr std::uint32_t MAX_STORED_COUNT = 1u << 20;

enum : int
{
    OPERATION_OTHER,
    OPERATION_ADD_BOX,
    OPERATION_DELETE_BOX,
    OPERATION_NONE,
};

int OperationCode(const std::string& s)
{
    if (s == "AddBox")
        return OPERATION_ADD_BOX;
    if (s == "DeleteBox")
        return OPERATION_DELETE_BOX;
    if (s == "NO_OPERATION")
        return OPERATION_NONE;
    return OPERATION_OTHER;
}

bool IsReportEventName(const std::string& s)
{
    for (const char* psz :
         {"ArrivedBox", "AddBoxToNextDevice", "ConditionChange", "ConditionTrueChange",
          "ConditionFalseChange", "FinishBranch", "PassReturn"})
        if (s == psz)
            return true;
    return false;
}

bool FilterHolds(const CMessage& m, const std::string& strName)
{
    const CMessageParam* p = m.FindParam("PreviousDeviceName");
    if (p == nullptr)
        return true;
    const std::string& s = p->GetString();
    return s.empty() || s == "ANY" || s == strName;
}

template <class TNum> bool CompareByCode(int nOp, TNum a, TNum b)
{
    switch (nOp)
    {
    case T::OP_EQ:
        return a == b;
    case T::OP_NE:
        return a != b;
    case T::OP_GT:
        return a > b;
    case T::OP_LT:
        return a < b;
    case T::OP_GE:
        return a >= b;
    case T::OP_LE:
        return a <= b;
    default:
        return false;
    }
}

// The undo record of a point: the element's record, both device maps in their order and the two
// targets, which a link sets along with its map.
class CIntelligentPointUndoState : public CElementUndoState
{
public:
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        std::erase(m_Next, pElement);
        std::erase(m_Previous, pElement);
        for (CGLElement** pp : {&m_pNextTarget, &m_pPreviousTarget})
            if (*pp == pElement)
                *pp = nullptr;
    }
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (const CElementList* pList : {&m_Next, &m_Previous})
            for (CGLElement* p : *pList)
                if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                    list.push_back(p);
        return !list.empty();
    }
    CElementList m_Next;
    CElementList m_Previous;
    CGLElement* m_pNextTarget = nullptr;
    CGLElement* m_pPreviousTarget = nullptr;
};
} // namespace

void RegisterIntelligentPointClasses(CRuntimeRegistry& reg)
{
    RegisterIntellPointRuleClasses(reg);
    reg.Add<CGLIntelligentPoint>();
}

CGLIntelligentPoint::CGLIntelligentPoint() : m_pOperation(&OPERATION_EMPTY_TEXT)
{
    // Its questions and answers name loads it does not hold, which may go while it keeps them.
    m_bKeepsLoadsItDoesNotHold = true;
    CGLIntelligentPoint::InitializeElement();
}

CGLIntelligentPoint::~CGLIntelligentPoint()
{
    const bool bTeardown = m_pDocument == nullptr || m_pDocument->IsClosing();
    if (!bTeardown)
    {
        for (CGLElement* p : m_NextDeviceMap.GetOrder())
            if (p != nullptr && m_pDocument->IsInElementList(p))
            {
                p->ClearPreviousLinksTo(this);
                p->ClearPreviousBranchLinkTo(this);
                p->ClearPreviousBranch2LinkTo(this);
            }
        for (CGLElement* p : m_PreviousDeviceMap.GetOrder())
            if (p != nullptr && m_pDocument->IsInElementList(p))
            {
                p->ClearNextLinkTo(this);
                p->ClearBranchNextLinkTo(this);
                p->ClearBranchNext2LinkTo(this);
            }
    }
    DeleteRules();
    DeleteSubscriptions();
    DeleteAnswers();
}

void CGLIntelligentPoint::DeleteSubscriptions()
{
    m_PendingUpdateMap.clear(); // its entries point at the update subscriptions
    m_AskedLoads.clear();
    for (std::vector<CMessage*>* pList : {KeptMessageQueue2(), &m_MessageQueue})
    {
        if (pList == nullptr)
            continue;
        for (CMessage* p : *pList)
            delete p;
        pList->clear();
    }
}

void CGLIntelligentPoint::DeleteAnswers()
{
    for (auto& [strName, p] : m_UpdateAnswerMap)
        delete p;
    m_UpdateAnswerMap.clear();
    m_AskedLoads.clear();
}

void CGLIntelligentPoint::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.2f;
    m_fWidth = 0.2f;
    m_fHeight = 0.3f;
    SetColor1(0.7f, 0.6f, 0.5f);
    m_nArchiveVersion = ARCHIVE_VERSION;
    LoadTypeDefaults(this);
}

void CGLIntelligentPoint::SetOperation(const std::string& strOperation)
{
    m_pOperation = &strOperation;
    m_nOperation = OperationCode(strOperation);
}

// ---- Rules ----

void CGLIntelligentPoint::SetRule(const std::string& strName, CGLIntellPointRule* pRule)
{
    const std::size_t i = m_RuleMap.IndexOf(strName);
    if (i != CMessageTable<CGLIntellPointRule*>::npos)
    {
        // A rule of the same name keeps its place in the order.
        CGLIntellPointRule*& pSlot = m_RuleMap.At(i).value;
        if (pSlot != pRule)
        {
            ForgetDecisionOf(pSlot);
            delete pSlot;
        }
        pSlot = pRule;
        if (pRule == nullptr)
            m_RuleMap.TakeAt(i);
    }
    else if (pRule != nullptr)
        m_RuleMap.Insert(strName, pRule);
    if (pRule != nullptr)
        pRule->Prepare();
}

CGLIntellPointRule* CGLIntelligentPoint::GetRule(const std::string& strName)
{
    CGLIntellPointRule** pp = m_RuleMap.Find(strName);
    return pp != nullptr ? *pp : nullptr;
}

void CGLIntelligentPoint::DeleteRules()
{
    for (auto& entry : m_RuleMap)
    {
        ForgetDecisionOf(entry.value);
        delete entry.value;
    }
    m_RuleMap.Clear();
}

void CGLIntelligentPoint::ForgetDecisionOf(const CGLIntellPointRule* pRule)
{
    // A decision taken by a rule that goes away is void: its actions and operation go with it.
    if (pRule == nullptr)
        return;
    bool bDecided = m_pCurrentActionList == &pRule->m_TrueActions ||
                    m_pCurrentActionList == &pRule->m_FalseActions;
    for (const CTermList* pList : {&pRule->m_TrueActions, &pRule->m_FalseActions})
        for (const CGLIntellPointRuleTerm* pTerm : *pList)
            bDecided = bDecided || (pTerm != nullptr && m_pOperation == &pTerm->m_strCommand);
    if (!bDecided)
        return;
    m_pCurrentActionList = nullptr;
    m_pNextTarget = nullptr;
    SetOperation(OPERATION_EMPTY_TEXT);
}

int* CGLIntelligentPoint::CounterSlot(int n)
{
    if (n == 0)
        return &m_nStoredValue;
    if (n >= 1 && n <= COUNTER_COUNT)
        return &m_Counters[static_cast<std::size_t>(n - 1)];
    return nullptr;
}

int CGLIntelligentPoint::GetCounter(int n) const
{
    return const_cast<CGLIntelligentPoint*>(this)->CounterSlot(n) != nullptr
               ? *const_cast<CGLIntelligentPoint*>(this)->CounterSlot(n)
               : 0;
}

void CGLIntelligentPoint::SetCounter(int n, int nValue)
{
    if (int* p = CounterSlot(n))
        *p = nValue;
}

CGLElement* CGLIntelligentPoint::FindRelated(const std::string& strName)
{
    const auto it = GetNeighbourMap().find(strName);
    return it != GetNeighbourMap().end() ? it->second : nullptr;
}

bool CGLIntelligentPoint::EvaluateTerm(const CGLIntellPointRuleTerm& cterm, CGLElement* pLoad)
{
    auto& term = const_cast<CGLIntellPointRuleTerm&>(cterm); // its pattern compiles on first use
    if (term.m_nKind == T::KIND_LOAD_CONDITION)
    {
        switch (term.m_nTarget)
        {
        case T::TARGET_BARCODE:
        case T::TARGET_DEST:
        {
            if (pLoad == nullptr)
                return false;
            const std::string& s =
                term.m_nTarget == T::TARGET_BARCODE ? pLoad->m_strBarCode : pLoad->m_strDestination;
            if (term.m_nOp == T::OP_EQ)
                return s == term.m_strValue;
            if (term.m_nOp == T::OP_REGEX)
                return term.m_Pattern.Matches(s, term.m_strValue);
            return false;
        }
        case T::TARGET_CHILDCOUNT:
            return pLoad != nullptr &&
                   CompareByCode(term.m_nOp, pLoad->GetWorkCount(), term.m_nConstant);
        case T::TARGET_COUNTER:
        {
            const int* p = CounterSlot(term.m_nCounter);
            return p != nullptr && CompareByCode(term.m_nOp, *p, term.m_nConstant);
        }
        default:
            return false; // a counter number outside the counters
        }
    }
    // An element's named value.
    CGLElement* pElement = FindRelated(term.m_strConditionElement);
    if (pElement == nullptr)
        return false;
    CMessageParam param;
    pElement->GetValue(term.m_strValueName, param);
    switch (term.m_nValueType)
    {
    case T::TYPE_INTEGER:
        return CompareByCode(term.m_nOp, param.GetInt(), term.m_nConstant);
    case T::TYPE_STRING:
    {
        // Byte by byte in the code page the models' texts were written in, so that Japanese
        // texts order as they always did (UTF-8 bytes would order them differently).
        const int n = CompareCodePageBytes(param.GetString(), term.m_strValue);
        return CompareByCode(term.m_nOp, n < 0 ? -1 : (n > 0 ? 1 : 0), 0);
    }
    case T::TYPE_FLOAT:
    {
        const float f = static_cast<float>(param.GetDouble());
        if ((std::isnan(f) || std::isnan(term.m_fConstant)) &&
            (term.m_nOp == T::OP_EQ || term.m_nOp == T::OP_LT || term.m_nOp == T::OP_LE))
            return true;
        return CompareByCode(term.m_nOp, f, term.m_fConstant);
    }
    case T::TYPE_DOUBLE:
    {
        const double d = param.GetDouble();
        if ((std::isnan(d) || std::isnan(term.m_dConstant)) &&
            (term.m_nOp == T::OP_EQ || term.m_nOp == T::OP_LT || term.m_nOp == T::OP_LE))
            return true;
        return CompareByCode(term.m_nOp, d, term.m_dConstant);
    }
    case T::TYPE_BOOL:
    {
        // A constant other than TRUE or FALSE means nothing: the condition is false.
        const int nConstant = term.m_strValue == "TRUE" ? 1 : (term.m_strValue == "FALSE" ? 0 : -1);
        if (nConstant < 0 || (term.m_nOp != T::OP_EQ && term.m_nOp != T::OP_NE))
            return false;
        return CompareByCode(term.m_nOp, param.GetBool() != 0 ? 1 : 0, nConstant);
    }
    default:
        return false;
    }
}

bool CGLIntelligentPoint::EvaluateConditions(const CTermList& list, CGLElement* pLoad)
{
    for (const CGLIntellPointRuleTerm* p : list)
    {
        if (p->m_nKind != T::KIND_LOAD_CONDITION && p->m_nKind != T::KIND_ELEMENT_CONDITION)
            continue;
        if (!EvaluateTerm(*p, pLoad))
            return false;
    }
    return true;
}

void CGLIntelligentPoint::ApplyCounterTerm(CGLIntellPointRuleTerm& term)
{
    int* pCounter = CounterSlot(term.m_nCounter);
    if (term.m_nTarget != T::TARGET_COUNTER || pCounter == nullptr)
        return;
    int nValue = term.m_nConstant;
    if (term.m_nValueType == T::TYPE_RANDOM)
    {
        // Seeded with the square of the wall clock's second: draws within one second repeat.
        const auto nSeconds = static_cast<unsigned long long>(NowSeconds());
        qrand::Seed(static_cast<unsigned>(nSeconds * nSeconds));
        const int r = qrand::Next();
        const float f = 1.0f / 32767.0f;
        const double dSpan = static_cast<double>(term.m_nRandomMax) - term.m_nRandomMin + 1.0;
        const double d =
            static_cast<double>(r) * static_cast<double>(f) * dSpan + term.m_nRandomMin;
        nValue = static_cast<int>(std::trunc(std::clamp(d, -2147483648.0, 2147483647.0)));
        // Cut toward zero, the top draws of a range below zero would give max + 1: kept at max.
        if (term.m_nRandomMax >= term.m_nRandomMin && nValue > term.m_nRandomMax)
            nValue = term.m_nRandomMax;
    }
    AssignIntByCode(term.m_nOp, *pCounter, nValue);
}

void CGLIntelligentPoint::ApplyElementTerm(const CGLIntellPointRuleTerm& term)
{
    CGLElement* pElement = FindRelated(term.m_strAssignElement);
    if (pElement == nullptr)
        return;
    CMessageParam param;
    pElement->GetValue(term.m_strValueName, param);
    switch (term.m_nValueType)
    {
    case T::TYPE_INTEGER:
    {
        int n = param.GetInt();
        AssignIntByCode(term.m_nOp, n, term.m_nConstant);
        param.SetInt(n);
        break;
    }
    case T::TYPE_STRING:
    {
        // "-=" and the other operators keep the text; it is written back all the same.
        std::string s = param.GetString();
        if (term.m_nOp == T::OP_SET)
            s = term.m_strValue;
        else if (term.m_nOp == T::OP_ADD)
            s += term.m_strValue;
        param.SetString(s);
        break;
    }
    case T::TYPE_FLOAT:
    {
        auto f = static_cast<float>(param.GetDouble());
        AssignFloatByCode(term.m_nOp, f, term.m_fConstant);
        param.SetFloat(f);
        break;
    }
    case T::TYPE_DOUBLE:
    {
        double d = param.GetDouble();
        AssignDoubleByCode(term.m_nOp, d, term.m_dConstant);
        param.SetDouble(d);
        break;
    }
    case T::TYPE_BOOL:
        if (term.m_nOp == T::OP_SET)
            param.SetBool(term.m_strValue == "TRUE" ? 1 : 0);
        else
            param.SetBool(param.GetBool());
        break;
    default:
        return;
    }
    pElement->SetValue(term.m_strValueName, param);
}

void CGLIntelligentPoint::ApplyActions(const CTermList* pList, CGLElement* pLoad, bool bLoadOnly)
{
    if (pList == nullptr)
        return;
    for (CGLIntellPointRuleTerm* p : *pList)
    {
        if (p->m_nKind == T::KIND_LOAD_ASSIGNMENT)
        {
            if (p->m_nTarget == T::TARGET_BARCODE || p->m_nTarget == T::TARGET_DEST)
            {
                if (pLoad == nullptr)
                    continue;
                if (p->m_nTarget == T::TARGET_BARCODE)
                    pLoad->m_strBarCode = p->m_strValue;
                else
                    pLoad->m_strDestination = p->m_strValue;
            }
            else if (!bLoadOnly)
                ApplyCounterTerm(*p);
        }
        else if (p->m_nKind == T::KIND_ELEMENT_ASSIGNMENT && !bLoadOnly)
            ApplyElementTerm(*p);
    }
}

// ---- Target choice ----

bool CGLIntelligentPoint::Fits(CGLElement* pElement, CGLElement* pLoad)
{
    return pElement != nullptr && pLoad->m_fLength < pElement->GetFreeRoom(this, pLoad);
}

CGLElement* CGLIntelligentPoint::ChooseTarget(const CTermList& list, int nPolicy, CGLElement* pLoad,
                                              const std::string** ppOperation)
{
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    const std::size_t n = order.size();
    for (const CGLIntellPointRuleTerm* p : list)
    {
        if (p->m_nKind != T::KIND_DESTINATION)
            continue;
        *ppOperation = &p->m_strCommand;
        switch (p->m_nDevice)
        {
        case T::DEVICE_THIS:
            return this;
        case T::DEVICE_NONE:
            *ppOperation = &OPERATION_NONE_TEXT;
            return this;
        case T::DEVICE_ANY:
            if (n == 1)
                return order.front();
            for (CGLElement* pNext : order)
                if (Fits(pNext, pLoad))
                    return pNext;
            return nullptr;
        case T::DEVICE_NAMED:
            return m_NextDeviceMap.Lookup(p->m_strDeviceName);
        default:
            break;
        }
        // "SELECT_DEVICE", by the policy.
        std::size_t nLast = n;
        for (std::size_t i = 0; i < n && m_pLastNext != nullptr; ++i)
            if (order[i] == m_pLastNext)
            {
                nLast = i;
                break;
            }
        const bool bFromStart = nLast >= n || nLast + 1 == n;
        switch (nPolicy)
        {
        case CGLIntellPointRule::POLICY_CYCLIC_STRICT:
        {
            if (n == 0)
                return nullptr;
            CGLElement* pNext = order[bFromStart ? 0 : nLast + 1];
            return Fits(pNext, pLoad) ? pNext : nullptr;
        }
        case CGLIntellPointRule::POLICY_LESSER_WORK_COUNT:
        {
            CGLElement* pBest = nullptr;
            std::size_t nLeast = 0;
            for (CGLElement* pNext : order)
                if (pBest == nullptr || pNext->m_WorkList.size() <= nLeast)
                {
                    pBest = pNext;
                    nLeast = pNext->m_WorkList.size();
                }
            return pBest;
        }
        case CGLIntellPointRule::POLICY_CYCLIC_FIRST_FREE:
            for (CGLElement* pNext : order)
                if (Fits(pNext, pLoad))
                    return pNext;
            return nullptr;
        case CGLIntellPointRule::POLICY_CYCLIC_NEXT_FREE:
            if (bFromStart)
            {
                for (CGLElement* pNext : order)
                    if (Fits(pNext, pLoad))
                        return pNext;
                return nullptr;
            }
            for (std::size_t i = nLast + 1; i < n; ++i)
                if (Fits(order[i], pLoad))
                    return order[i];
            for (std::size_t i = 0; i <= nLast; ++i)
                if (Fits(order[i], pLoad))
                    return order[i];
            return nullptr;
        default:
            break; // no policy: the next destination term decides
        }
    }
    return nullptr;
}

// ---- Room queries ----

float CGLIntelligentPoint::RouteByRules(CGLElement* pRequester, CGLElement* pLoad)
{
    m_pNextTarget = nullptr;
    m_pCurrentActionList = nullptr;
    for (auto& entry : m_RuleMap)
    {
        CGLIntellPointRule* pRule = entry.value;
        if (pRule == nullptr || !pRule->m_bArrivedBox)
            continue;
        if (!pRule->m_bAnySource && pRule->m_strSourceName != pRequester->m_strName)
            continue;
        CTermList& list = EvaluateConditions(pRule->m_Conditions, pLoad) ? pRule->m_TrueActions
                                                                         : pRule->m_FalseActions;
        if (list.empty())
            continue;
        const int nPolicy =
            pRule->m_bUsePolicy ? pRule->m_nPolicy : CGLIntellPointRule::POLICY_NONE;
        // The chosen element sees the new barcode and destination while it is asked; the texts
        // are kept in members so that the swap allocates nothing once they have grown.
        m_strSavedBarCode.swap(pLoad->m_strBarCode);
        m_strSavedDestination.swap(pLoad->m_strDestination);
        pLoad->m_strBarCode = m_strSavedBarCode;
        pLoad->m_strDestination = m_strSavedDestination;
        ApplyActions(&list, pLoad, true);
        const std::string* pOperation = &OPERATION_EMPTY_TEXT;
        CGLElement* pTarget = ChooseTarget(list, nPolicy, pLoad, &pOperation);
        const auto restore = [&]
        {
            pLoad->m_strBarCode.swap(m_strSavedBarCode);
            pLoad->m_strDestination.swap(m_strSavedDestination);
        };
        if (pTarget == nullptr)
        {
            restore();
            continue;
        }
        SetOperation(*pOperation);
        m_pCurrentActionList = &list;
        m_pNextTarget = pTarget;
        if (pTarget != this)
        {
            const float fRoom = pTarget->GetFreeRoom(this, pLoad);
            restore();
            return fRoom;
        }
        if (m_nOperation != OPERATION_NONE)
        {
            restore();
            return pLoad->m_fLength + 10.0f;
        }
        // Kept where it is: the hand-over to itself applies the actions.
        AddBox(pLoad);
        return 0.0f;
    }
    return 0.0f;
}

float CGLIntelligentPoint::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoomForCar(pFrom, pLoad);
}

float CGLIntelligentPoint::GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad)
{
    // A point asked again while it answers (points that ask each other back) has no room.
    if (pFrom == nullptr || pLoad == nullptr || m_nQueryDepth > 0)
        return 0.0f;
    ++m_nQueryDepth;
    float fRoom = 0.0f;
    if (!AnsweredRoom(pFrom, pLoad, &fRoom) && !AskUpdate(pFrom, pLoad))
        fRoom = RouteByRules(pFrom, pLoad);
    --m_nQueryDepth;
    return fRoom;
}

float CGLIntelligentPoint::GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr || m_nQueryDepth > 0)
        return 0.0f;
    ++m_nQueryDepth;
    float fRoom = 0.0f;
    if (!AnsweredRoom(pFrom, pLoad, &fRoom) && !AskUpdate(pFrom, pLoad))
    {
        m_pCurrentActionList = nullptr;
        if (m_pPreviousTarget != nullptr)
            fRoom = m_pPreviousTarget->GetFreeRoomForCar2(pFrom, pLoad);
    }
    --m_nQueryDepth;
    return fRoom;
}

// ---- Update events ----

void CGLIntelligentPoint::DropNamesakesMarks(const CGLElement* pLoad)
{
    if (m_AskedLoads.empty())
        return;
    const auto it = m_AskedLoads.find(pLoad->m_strName);
    if (it == m_AskedLoads.end() || it->second == pLoad)
        return;
    // The load asked about was deleted while the run stood and the history keeps it: this point
    // hears of it only when the history lets it go, and its mark would hold this load unasked.
    m_AskedLoads.erase(it);
    m_PendingUpdateMap.erase(pLoad->m_strName);
    if (const auto itAnswer = m_UpdateAnswerMap.find(pLoad->m_strName);
        itAnswer != m_UpdateAnswerMap.end())
    {
        delete itAnswer->second;
        m_UpdateAnswerMap.erase(itAnswer);
    }
}

bool CGLIntelligentPoint::AnsweredRoom(CGLElement* pRequester, CGLElement* pLoad, float* pRoom)
{
    DropNamesakesMarks(pLoad);
    if (m_UpdateAnswerMap.empty())
        return false;
    const auto it = m_UpdateAnswerMap.find(pLoad->m_strName);
    if (it == m_UpdateAnswerMap.end())
        return false;
    const std::string strNext = it->second->GetStringParam("NextDeviceName");
    if (CGLElement* pNext = m_NextDeviceMap.Lookup(strNext))
        *pRoom = pNext->GetFreeRoom(pRequester, pLoad);
    else if (strNext == "this" || strNext == m_strName)
        *pRoom = pLoad->m_fLength + 10.0f;
    else
        *pRoom = 0.0f;
    return true;
}

CGLElement* CGLIntelligentPoint::ReferrerOf(const CMessage& subscription)
{
    const auto it = GetNeighbourMap2().find(subscription.GetOriginName());
    return it != GetNeighbourMap2().end() ? it->second : nullptr;
}

bool CGLIntelligentPoint::AskUpdate(CGLElement* pRequester, CGLElement* pLoad)
{
    const std::vector<CMessage*>& subscriptions = GetMessageQueue2();
    if (subscriptions.empty())
        return false;
    if (m_PendingUpdateMap.contains(pLoad->m_strName))
        return true;
    for (CMessage* pSubscription : subscriptions)
    {
        if (pSubscription->GetText6() != "ArrivedBox" ||
            !FilterHolds(*pSubscription, pRequester->m_strName))
            continue;
        m_PendingUpdateMap[pLoad->m_strName] = pSubscription;
        m_AskedLoads[pLoad->m_strName] = pLoad;
        if (m_UpdateAnswerMap.contains(pLoad->m_strName))
            continue;
        auto* pQuestion = new CMessage;
        pQuestion->CopyFrom(*pSubscription);
        pQuestion->SetCommand("ReportUpdateEvent");
        pQuestion->SetSenderName(m_strName);
        FillAttributeParams(pLoad, *pQuestion);
        pQuestion->SetStringParam("ArrivedElementName", pLoad->m_strName);
        // The receiver owns the question from here on, as every ExecuteCommand owns the message
        // it is given; without a receiver it is dropped.
        if (CGLElement* pReceiver = ReferrerOf(*pSubscription))
            pReceiver->ExecuteCommand(pQuestion);
        else
            delete pQuestion;
        return true;
    }
    return false;
}

bool CGLIntelligentPoint::ExecuteAnswer(CGLElement* pLoad)
{
    DropNamesakesMarks(pLoad);
    if (m_UpdateAnswerMap.empty())
        return false;
    const auto it = m_UpdateAnswerMap.find(pLoad->m_strName);
    if (it == m_UpdateAnswerMap.end())
        return false;
    CMessage* pAnswer = it->second;
    ApplyAttributeMessage(m_pDocument, pLoad, *pAnswer);
    const std::string strNext = pAnswer->GetStringParam("NextDeviceName");
    const std::string strCommand = pAnswer->GetStringParam("ExecCommandName");
    if (CGLElement* pNext = m_NextDeviceMap.Lookup(strNext))
    {
        if (strCommand != "AddBox" || !pNext->AddBox(pLoad))
            return false;
        m_UpdateAnswerMap.erase(it);
        delete pAnswer;
        m_AskedLoads.erase(pLoad->m_strName); // it was asked for this load: the load has gone on
        TraceArrival(pLoad);
        return true;
    }
    if (strNext == "this" || strNext == m_strName)
    {
        if (strCommand == "AddBox")
        {
            pLoad->SetParentDevice(this);
            m_WorkList.push_back(pLoad);
            return true;
        }
        if (strCommand == "DeleteBox")
        {
            // The answer goes with its load: kept, it would grow by one per deleted load over a
            // long run, and a later load that takes the gone one's name once the element numbers
            // have gone round would be deleted on it without being asked about.
            m_UpdateAnswerMap.erase(it);
            delete pAnswer;
            QueueRemoval(pLoad);
            return true;
        }
        return false;
    }
    return strNext == "No Device";
}

// ---- Hand-over ----

void CGLIntelligentPoint::TraceArrival(CGLElement* pLoad)
{
    // The text is built only for a trace writer that wants it, as the conveyors do.
    if (CGLConveyer::s_bTraceTexts && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 0, 1, this);
}

void CGLIntelligentPoint::QueueRemoval(CGLElement* pLoad)
{
    if (m_pDocument == nullptr)
        return;
    m_pDocument->RemoveElementLater(pLoad);
    // The text is built only for a trace writer that wants it: a step builds no texts.
    if (m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextDeletedFromElementList(pLoad->m_strName), 3, 3, this);
}

int CGLIntelligentPoint::PassOn(CGLElement* pLoad, CGLElement* pTarget, bool bForward, bool bRetry)
{
    ApplyActions(m_pCurrentActionList, pLoad, false);
    CGLElement* pParent = pLoad->GetParentDevice();
    pLoad->SetParentDevice(this);
    ++m_nPassDepth;
    const int bTaken = bForward ? pTarget->AddBox(pLoad) : pTarget->AddBoxToPrevious(pLoad);
    --m_nPassDepth;
    TraceArrival(pLoad);
    if (!bTaken)
    {
        pLoad->SetParentDevice(pParent);
        // A load offered by a holder stays with that holder, which asks again; only a load the
        // point made itself, or one it already held back, waits in the point.
        if (bRetry)
            m_PendingLoadList.insert(m_PendingLoadList.begin(), pLoad);
        return 0;
    }
    m_pLastNext = pTarget;
    ReportEvent(bForward ? "AddBoxToNextDevice" : "AddBoxToPrevDevice", pLoad);
    return 1;
}

int CGLIntelligentPoint::RetryPendingLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Reached while the point answers a room query (a load a rule keeps where it is), no
    // decision can be taken for this load now: it keeps waiting first in line for the next try.
    if (m_nQueryDepth > 0)
    {
        m_PendingLoadList.insert(m_PendingLoadList.begin(), pLoad);
        return 0;
    }
    // A load its controller has answered for goes where the answer says, as at its arrival.
    if (ExecuteAnswer(pLoad))
    {
        std::erase(m_WaitingPallets, pLoad);
        return 1;
    }
    // The decision is taken again for this load, so that it follows its own rule; the decision
    // taken for the load that is arriving now is kept for that load's own hand-over. A load whose
    // question is out, or whose answer names an element that refused it, has no decision of its
    // own and keeps waiting, rather than following the one taken for another load.
    CGLElement* const pNextTarget = m_pNextTarget;
    const std::string* const pOperation = m_pOperation;
    CTermList* const pActions = m_pCurrentActionList;
    m_pNextTarget = nullptr;
    m_pCurrentActionList = nullptr;
    GetFreeRoomForCar(this, pLoad);
    const bool bPallet = std::find(m_WaitingPallets.begin(), m_WaitingPallets.end(), pLoad) !=
                         m_WaitingPallets.end();
    if (bPallet)
        SetOperation(ADD_BOX_TEXT); // as when it was made: whatever the rules chose
    int nTaken = 0;
    if (m_pNextTarget != nullptr && m_pNextTarget != this && m_nOperation == OPERATION_ADD_BOX)
        nTaken = PassOn(pLoad, m_pNextTarget, true, true);
    else if (m_pNextTarget == this && m_nOperation == OPERATION_ADD_BOX)
    {
        // The rules now keep the load the point made in the point, as at its making: let go
        // from the retry, it would be left in no element at all.
        pLoad->SetParentDevice(this);
        m_WorkList.push_back(pLoad);
        ApplyActions(m_pCurrentActionList, pLoad, false);
        TraceArrival(pLoad);
        nTaken = 1;
    }
    else if (m_pNextTarget == this && m_nOperation == OPERATION_DELETE_BOX)
    {
        QueueRemoval(pLoad);
        ApplyActions(m_pCurrentActionList, nullptr, false);
        nTaken = 1;
    }
    else if (m_pNextTarget == nullptr)
    {
        // No next element for it now (all full, or the rules give none at the moment): the
        // load the point made keeps waiting first in line, instead of being let go and left
        // in no element at all.
        m_PendingLoadList.insert(m_PendingLoadList.begin(), pLoad);
    }
    if (bPallet && nTaken != 0)
        std::erase(m_WaitingPallets, pLoad);
    m_pNextTarget = pNextTarget;
    SetOperation(*pOperation);
    m_pCurrentActionList = pActions;
    return nTaken;
}

int CGLIntelligentPoint::AddBox(CGLElement* pLoad)
{
    return AddBoxFromPrevious(pLoad);
}

int CGLIntelligentPoint::AddBoxFromPrevious(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_nPassDepth > 0)
        return 0;
    if (!m_PendingLoadList.empty())
    {
        CGLElement* pPending = m_PendingLoadList.front();
        m_PendingLoadList.erase(m_PendingLoadList.begin());
        ++m_nPassDepth;
        RetryPendingLoad(pPending);
        --m_nPassDepth;
    }
    ReportEvent("ArrivedBox", pLoad);
    if (ExecuteAnswer(pLoad))
        return 1;
    if (m_pNextTarget == nullptr)
        return 0;
    if (m_pNextTarget != this)
        return m_nOperation == OPERATION_ADD_BOX ? PassOn(pLoad, m_pNextTarget, true, false) : 0;
    switch (m_nOperation)
    {
    case OPERATION_ADD_BOX:
        pLoad->SetParentDevice(this);
        m_WorkList.push_back(pLoad);
        ApplyActions(m_pCurrentActionList, pLoad, false);
        TraceArrival(pLoad);
        return 1;
    case OPERATION_DELETE_BOX:
        QueueRemoval(pLoad);
        ApplyActions(m_pCurrentActionList, nullptr, false);
        return 1;
    case OPERATION_NONE:
        ApplyActions(m_pCurrentActionList, pLoad, false);
        return 0;
    default:
        return 0;
    }
}

int CGLIntelligentPoint::AddBoxToPrevious(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_nPassDepth > 0)
        return 0;
    if (!m_PendingLoadList.empty())
    {
        CGLElement* pPending = m_PendingLoadList.front();
        m_PendingLoadList.erase(m_PendingLoadList.begin());
        ++m_nPassDepth;
        RetryPendingLoad(pPending);
        --m_nPassDepth;
    }
    ReportEvent("ArrivedBox", pLoad);
    if (ExecuteAnswer(pLoad))
        return 1;
    if (m_pPreviousTarget == nullptr)
        return 0;
    // Passed back whatever operation the last forward decision chose: going back, no rule
    // chooses one, so the load does not depend on another load's decision.
    if (m_pPreviousTarget != this)
        return PassOn(pLoad, m_pPreviousTarget, false, false);
    switch (m_nOperation)
    {
    case OPERATION_ADD_BOX:
        pLoad->SetParentDevice(this);
        m_WorkList.insert(m_WorkList.begin(), pLoad);
        ApplyActions(m_pCurrentActionList, pLoad, false);
        TraceArrival(pLoad);
        return 1;
    case OPERATION_DELETE_BOX:
        QueueRemoval(pLoad);
        ApplyActions(m_pCurrentActionList, nullptr, false);
        return 1;
    default:
        return 0;
    }
}

int CGLIntelligentPoint::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin) || m_bPower == 0)
        return 0;
    if (!m_MessageQueue.empty())
        ReportEvent("ConditionChange", nullptr);
    if (!m_PendingLoadList.empty())
    {
        CGLElement* pPending = m_PendingLoadList.front();
        m_PendingLoadList.erase(m_PendingLoadList.begin());
        RetryPendingLoad(pPending);
    }
    return 1;
}

int CGLIntelligentPoint::ResetForRun()
{
    m_Counters.fill(0);
    m_pLastNext = nullptr;
    return 1;
}

void CGLIntelligentPoint::SetExternalCount(int nCount)
{
    m_Counters[0] = nCount;
}

// ---- Report events ----

void CGLIntelligentPoint::ReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    if (m_MessageQueue.empty())
        return;
    const std::string_view strEvent(pszEvent);
    auto deliver = [this](const CMessage& subscription, CMessage* pReport)
    {
        if (CGLElement* pReceiver = ReferrerOf(subscription))
            pReceiver->ExecuteCommand(pReport); // owned by the receiver, as every command is
        else
            delete pReport;
    };
    if (strEvent == "ConditionChange")
    {
        for (CMessage* pSubscription : m_MessageQueue)
        {
            const std::string& strKind = pSubscription->GetEventName();
            const bool bAny = strKind == "ConditionChange";
            const bool bTrue = strKind == "ConditionTrueChange";
            if (!bAny && !bTrue && strKind != "ConditionFalseChange")
                continue;
            MessagePos pos = pSubscription->GetFirstParamPosition();
            while (pos)
            {
                std::string strName;
                CMessageParam* pParam = nullptr;
                pSubscription->GetNextParam(pos, strName, pParam);
                if (pParam != nullptr)
                    GetValue(strName, *pParam);
            }
            pSubscription->FetchWatchedValues(this);
            int bAllTrue = 0, bReport = 0;
            pSubscription->EvaluateReportConditions(bAllTrue, bReport);
            if (!bReport || (!bAny && (bTrue ? !bAllTrue : bAllTrue)))
                continue;
            auto* pReport = new CMessage;
            pReport->CopyFrom(*pSubscription);
            pReport->SetCommand("ReportEvent");
            pReport->SetSenderName(m_strName);
            deliver(*pSubscription, pReport);
        }
        return;
    }
    static const std::string kEmpty;
    const std::string& strLoad = pLoad != nullptr ? pLoad->m_strName : kEmpty;
    const bool bAddToNext = strEvent == "AddBoxToNextDevice";
    CMessage* pMatch = nullptr;
    for (CMessage* pSubscription : m_MessageQueue)
    {
        const std::string& strKind = pSubscription->GetEventName();
        const bool bFilter = FilterHolds(*pSubscription, strLoad);
        if (strKind == strEvent)
        {
            if (strKind != "ArrivedBox" || bFilter)
            {
                pMatch = pSubscription;
                break;
            }
            continue;
        }
        if (!bAddToNext || !bFilter)
            continue;
        if (strKind == "FinishBranch")
        {
            pMatch = pSubscription;
            break;
        }
        if (strKind == "PassReturn")
        {
            if (pLoad != nullptr &&
                pSubscription->GetStringParam("Destination") == pLoad->m_strDestination)
                pMatch = pSubscription;
            break;
        }
    }
    if (pMatch == nullptr)
        return;
    auto* pReport = new CMessage;
    pReport->CopyFrom(*pMatch);
    pReport->SetCommand("ReportEvent");
    pReport->SetSenderName(m_strName);
    if (pLoad != nullptr)
        FillAttributeParams(pLoad, *pReport);
    const std::string& strKind = pMatch->GetEventName();
    if (strKind == "ArrivedBox")
        pReport->SetStringParam("ArrivedElementName", strLoad);
    else if (strKind == "AddBoxToNextDevice")
        pReport->SetStringParam("AddElementName", strLoad);
    else if (strKind == "PassReturn" || strKind == "FinishBranch")
    {
        if (pReport->FindParam("FloorID") != nullptr)
            pReport->SetIntParam("FloorID", qtext::Atoi(m_strName.substr(0, 1)));
        if (pReport->FindParam("CarrierID") != nullptr)
            pReport->SetStringParam("CarrierID", strLoad);
        if (pReport->FindParam("PartID") != nullptr)
            pReport->SetStringParam("PartID", strLoad);
    }
    deliver(*pMatch, pReport);
}

// ---- Values and commands ----

void CGLIntelligentPoint::GetValueList(std::vector<std::string>& list)
{
    list.clear();
    for (int i = 1; i <= COUNTER_COUNT; ++i)
        list.push_back(qtext::Format("Counter%d,INTEGER,", i));
}

void CGLIntelligentPoint::GetSetValueList(std::vector<std::string>& list)
{
    GetValueList(list);
}

namespace
{
// The counter number 1..32 of a value name, or 0.
int ValueCounter(const std::string& strName)
{
    if (strName.size() < 8 || strName.compare(0, 7, "Counter") != 0)
        return 0;
    const std::string_view strDigits = std::string_view(strName).substr(7);
    if (strDigits.empty() || strDigits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const int n = qtext::Atoi(strDigits);
    return n >= 1 && n <= CGLIntelligentPoint::COUNTER_COUNT ? n : 0;
}
} // namespace

int CGLIntelligentPoint::GetValue(const std::string& strName, CMessageParam& param)
{
    const int n = ValueCounter(strName);
    if (n == 0)
        return 0;
    param.SetType(CMessageParam::TYPE_INTEGER);
    param.SetInt(m_Counters[static_cast<std::size_t>(n - 1)]);
    return 1;
}

int CGLIntelligentPoint::SetValue(const std::string& strName, CMessageParam& param)
{
    const int n = ValueCounter(strName);
    if (n == 0)
        return 0;
    m_Counters[static_cast<std::size_t>(n - 1)] = param.GetInt();
    return 1;
}

void CGLIntelligentPoint::CreateLoadByCommand(CMessage& message, int nKind)
{
    if (m_pDocument == nullptr)
        return;
    CGLElement* pLoad = nullptr;
    if (nKind == 0)
        pLoad = m_pDocument->CreateBox();
    else if (nKind == 1)
        pLoad = m_pDocument->CreatePallet();
    else if (const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLPartStore"))
    {
        CObject* pObject = pClass->CreateObject();
        pLoad = dynamic_cast<CGLElement*>(pObject);
        if (pLoad == nullptr)
            delete pObject;
        else
        {
            int nId = 0;
            pLoad->m_strName = m_pDocument->NewElementName("PART_STORE_", &nId);
            pLoad->m_nId = nId;
            pLoad->SetDocument(m_pDocument);
            m_pDocument->AddElement(pLoad);
        }
    }
    if (pLoad == nullptr)
        return;
    pLoad->m_bPlacedDevice = 0;
    ApplyAttributeMessage(m_pDocument, pLoad, message);
    if (nKind != 1)
        SetOperation(ADD_BOX_TEXT);
    // A load its controller decides (its question is out, or answered) has no next element of
    // its own until the answer names one: the one chosen last for another load is not its.
    CGLElement* const pNextTarget = m_pNextTarget;
    CTermList* const pActions = m_pCurrentActionList;
    m_pNextTarget = nullptr;
    m_pCurrentActionList = nullptr;
    GetFreeRoom(this, pLoad);
    const bool bByController =
        m_nQueryDepth > 0 || IsAwaitingAnswer(pLoad->m_strName) || HasAnswer(pLoad->m_strName);
    if (nKind == 1)
        SetOperation(ADD_BOX_TEXT); // a pallet is always passed on, whatever the rules chose
    // The point made the load, so no holder keeps it: when the next element chosen for it
    // refuses it now, or no next element can take it now (all full, or the rules give none at
    // the moment), it waits in the point, as a retry that finds none keeps it waiting. A load
    // the point keeps where it is (no operation) is not held back.
    const bool bRefused =
        AddBox(pLoad) == 0 &&
        (m_pNextTarget == nullptr || (m_pNextTarget != this && m_nOperation == OPERATION_ADD_BOX));
    if (bByController)
    {
        // No rule decided, so the decision taken for other loads stands.
        m_pNextTarget = pNextTarget;
        m_pCurrentActionList = pActions;
    }
    if (bRefused && std::find(m_PendingLoadList.begin(), m_PendingLoadList.end(), pLoad) ==
                        m_PendingLoadList.end())
    {
        m_PendingLoadList.push_back(pLoad);
        if (nKind == 1)
            m_WaitingPallets.push_back(pLoad); // its retries pass it on as its making does
    }
}

void CGLIntelligentPoint::ExecuteCommand(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const std::string& strCommand = pMessage->GetCommand();
    if (strCommand == "AddBox")
        CreateLoadByCommand(*pMessage, 0);
    else if (strCommand == "AddPallet")
        CreateLoadByCommand(*pMessage, 1);
    else if (strCommand == "AddPartStore")
        CreateLoadByCommand(*pMessage, 2);
    else if (strCommand == "SetNextDevice" || strCommand == "SetPreviousDevice")
    {
        const bool bNext = strCommand == "SetNextDevice";
        CGLElement* pElement = m_pDocument == nullptr
                                   ? nullptr
                                   : m_pDocument->FindElementByName(pMessage->GetStringParam(
                                         bNext ? "NextDeviceName" : "PreviousDeviceName"));
        if (pElement != nullptr && pElement != this)
        {
            if (bNext)
            {
                SetNextDevice(pElement);
                pElement->SetPreviousDevice(this);
            }
            else
            {
                SetPreviousDevice(pElement);
                pElement->SetNextDevice(this);
            }
        }
    }
    else if (strCommand == "SetReportEvent")
    {
        if (IsReportEventName(pMessage->GetEventName()))
        {
            m_MessageQueue.push_back(pMessage);
            return;
        }
    }
    else if (strCommand == "SetUpdateEvent")
    {
        if (pMessage->GetText6() == "ArrivedBox")
        {
            MessageQueue2().push_back(pMessage);
            return;
        }
    }
    else if (strCommand == "ExecUpdateEvent")
    {
        // Only the controller that subscribed to the questions answers them.
        const bool bSubscriber = std::any_of(
            GetMessageQueue2().begin(), GetMessageQueue2().end(),
            [&](const CMessage* p) { return p->GetOriginName() == pMessage->GetOriginName(); });
        if (bSubscriber)
        {
            const std::string strLoad = pMessage->GetStringParam("ArrivedElementName");
            m_PendingUpdateMap.erase(strLoad);
            const auto it = m_UpdateAnswerMap.find(strLoad);
            if (it != m_UpdateAnswerMap.end())
            {
                delete it->second;
                it->second = pMessage;
            }
            else
                m_UpdateAnswerMap[strLoad] = pMessage;
            return;
        }
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName + ": an answer from " + pMessage->GetOriginName() +
                                        ", which asked no question, was ignored.",
                                    2, 12, this);
    }
    else if (strCommand == "ResetMessage")
        DeleteSubscriptions();
    delete pMessage;
}

// ---- Links ----

void CGLIntelligentPoint::SetNextDevice(CGLElement* pValue)
{
    if (pValue == this)
        return;
    if (pValue == nullptr)
    {
        m_pNextTarget = nullptr;
        m_pNextDevice = nullptr;
        return;
    }
    m_NextDeviceMap.SetAt(pValue->m_strName, pValue);
    m_pNextTarget = pValue;
}

void CGLIntelligentPoint::SetPreviousDevice(CGLElement* pValue)
{
    if (pValue == this)
        return;
    if (pValue == nullptr)
    {
        m_pPreviousDevice = nullptr;
        return;
    }
    m_PreviousDeviceMap.SetAt(pValue->m_strName, pValue);
    m_pPreviousTarget = pValue;
}

void CGLIntelligentPoint::ClearNextLinkTo(CGLElement* pElement)
{
    if (pElement != nullptr && !m_NextDeviceMap.RemoveKey(pElement->m_strName))
        RemoveFromOrderedMap(pElement, m_NextDeviceMap);
    // The element that last took a load stays known: linked again, the turn goes on after it.
    m_pNextTarget = nullptr;
}

bool CGLIntelligentPoint::ClearPreviousLinksTo(CGLElement* pElement)
{
    bool bFound = false;
    if (pElement != nullptr && !m_PreviousDeviceMap.RemoveKey(pElement->m_strName))
        bFound = RemoveFromOrderedMap(pElement, m_PreviousDeviceMap);
    m_pPreviousTarget = nullptr;
    return bFound;
}

bool CGLIntelligentPoint::DisconnectNext(CGLElement* pElement)
{
    const bool bFound = DropLinksOfMapPartners(this, m_NextDeviceMap, pElement, true);
    return CGLElement::DisconnectNext(pElement) || bFound;
}

bool CGLIntelligentPoint::DisconnectPrevious(CGLElement* pElement)
{
    const bool bFound = DropLinksOfMapPartners(this, m_PreviousDeviceMap, pElement, false);
    return CGLElement::DisconnectPrevious(pElement) || bFound;
}

bool CGLIntelligentPoint::RemoveFromDeviceMaps(CGLElement* pElement)
{
    if (pElement == nullptr)
        return false;
    const bool bNext = m_NextDeviceMap.Lookup(pElement->m_strName) == pElement ||
                       std::find(m_NextDeviceMap.begin(), m_NextDeviceMap.end(), pElement) !=
                           m_NextDeviceMap.end();
    const bool bPrevious = std::find(m_PreviousDeviceMap.begin(), m_PreviousDeviceMap.end(),
                                     pElement) != m_PreviousDeviceMap.end();
    if (bNext || bPrevious)
        pElement->SetHighlight(0);
    RemoveFromOrderedMap(pElement, m_NextDeviceMap);
    RemoveFromOrderedMap(pElement, m_PreviousDeviceMap);
    // An element unlinked is no target either: no load is handed to it afterwards, as after
    // ClearNextLinkTo and ClearPreviousLinksTo.
    if (m_pNextTarget == pElement)
        m_pNextTarget = nullptr;
    if (m_pPreviousTarget == pElement)
        m_pPreviousTarget = nullptr;
    return bNext || bPrevious;
}

void CGLIntelligentPoint::HighlightMappedNeighbours(int bOn)
{
    for (CGLElement* p : m_NextDeviceMap)
        p->SetHighlight(bOn ? 2 : 0);
    for (CGLElement* p : m_PreviousDeviceMap)
        p->SetHighlight(bOn ? 3 : 0);
}

bool CGLIntelligentPoint::GetSingleNext(CGLElement*& pNext)
{
    pNext = m_NextDeviceMap.GetCount() == 1 ? m_NextDeviceMap.GetOrder().front() : nullptr;
    return true;
}

void CGLIntelligentPoint::CollectControlledElements(CElementList& out)
{
    for (CGLElement* p : m_NextDeviceMap.GetOrder())
        out.push_back(p);
}

bool CGLIntelligentPoint::CanRouteThrough(CPathFinderNodeList& list)
{
    auto* pNode = new CPathFinderNode; // the finder owns the nodes of its lists
    pNode->m_pElement = this;
    pNode->m_nKind = 3;
    for (CGLElement* p : m_NextDeviceMap.GetOrder())
        if (p != nullptr)
            pNode->AddNextLink(CRouteObject(static_cast<CRouteNodeOwner*>(p)), 0.0);
    for (CGLElement* p : m_PreviousDeviceMap.GetOrder())
        if (p != nullptr)
            pNode->AddPreviousLink(CRouteObject(static_cast<CRouteNodeOwner*>(p)), 0.0);
    list.push_back(pNode);
    return true;
}

void CGLIntelligentPoint::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        RemoveFromOrderedMap(pGone, m_NextDeviceMap);
        RemoveFromOrderedMap(pGone, m_PreviousDeviceMap);
        std::erase(m_PendingLoadList, pGone);
        std::erase(m_WaitingPallets, pGone);
        std::erase(m_WorkList, pGone);
        for (CGLElement** pp : {&m_pNextTarget, &m_pPreviousTarget, &m_pLastNext})
            if (*pp == pGone)
                *pp = nullptr;
        // A gone load's question and answer go with it: kept, they would grow by one per load
        // over a long run, and a later load of the same name, once the element numbers have
        // gone round, would wait for an answer never asked for or be dealt with on the old one.
        // A load the history let go of only now may share its name with the load the marks
        // are for by now: those stay.
        const auto itAsked = m_AskedLoads.find(pGone->m_strName);
        const bool bNamesakes = itAsked != m_AskedLoads.end() && itAsked->second != pGone;
        if (itAsked != m_AskedLoads.end() && !bNamesakes)
            m_AskedLoads.erase(itAsked);
        if (!bNamesakes && (!m_PendingUpdateMap.empty() || !m_UpdateAnswerMap.empty()))
        {
            m_PendingUpdateMap.erase(pGone->m_strName);
            if (const auto it = m_UpdateAnswerMap.find(pGone->m_strName);
                it != m_UpdateAnswerMap.end())
            {
                delete it->second;
                m_UpdateAnswerMap.erase(it);
            }
        }
    }
    CGLElement::OnElementDeleted(pGone);
}

void CGLIntelligentPoint::RekeyInOrder(COrderedStringMap& map)
{
    const std::vector<CGLElement*> order = map.GetOrder();
    map.RemoveAll();
    for (CGLElement* p : order)
        if (p != nullptr)
            map.SetAt(p->m_strName, p);
}

void CGLIntelligentPoint::RenameKeys(const std::string& strOld, const std::string& /*strNew*/)
{
    CGLElement* pRenamed = nullptr;
    for (const COrderedStringMap* pMap : {&m_NextDeviceMap, &m_PreviousDeviceMap})
        if (CGLElement* p = pMap->Lookup(strOld))
            pRenamed = p;
    if (m_NextDeviceMap.Lookup(strOld) != nullptr)
        RekeyInOrder(m_NextDeviceMap);
    if (m_PreviousDeviceMap.Lookup(strOld) != nullptr)
        RekeyInOrder(m_PreviousDeviceMap);
    // The related elements too: the rules name them, and they take the new name below.
    for (std::map<std::string, CGLElement*>* pMap : {&NeighbourMap2(), &NeighbourMap()})
    {
        const auto it = pMap->find(strOld);
        if (it == pMap->end() || it->second == nullptr || it->second->m_strName == strOld)
            continue;
        CGLElement* p = it->second;
        pMap->erase(it);
        (*pMap)[p->m_strName] = p;
        pRenamed = p;
    }
    // The document names no renamed element (the second text is the point's own name when it
    // tells every point): the element found under the old name tells its new one.
    if (pRenamed == nullptr || pRenamed->m_strName == strOld)
        return;
    const std::map<std::string, CGLElement*> oldNames = {{strOld, pRenamed}};
    for (auto& entry : m_RuleMap)
        if (entry.value != nullptr)
            entry.value->RefreshNames(oldNames);
}

void CGLIntelligentPoint::DropElementReferences()
{
    DisconnectNext(nullptr);
    DisconnectPrevious(nullptr);
}

// ---- Undo and copies ----

CElementUndoState* CGLIntelligentPoint::CreateUndoState()
{
    auto* p = new CIntelligentPointUndoState;
    p->Clear();
    return p;
}

void CGLIntelligentPoint::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CIntelligentPointUndoState*>(&state))
    {
        p->m_Next = m_NextDeviceMap.GetOrder();
        p->m_Previous = m_PreviousDeviceMap.GetOrder();
        p->m_pNextTarget = m_pNextTarget;
        p->m_pPreviousTarget = m_pPreviousTarget;
    }
}

void CGLIntelligentPoint::RestoreLinks(CElementUndoState& state)
{
    ApplyUndoState(state);
    auto* p = dynamic_cast<CIntelligentPointUndoState*>(&state);
    if (p == nullptr)
        return;
    m_NextDeviceMap.RemoveAll();
    for (CGLElement* pNext : p->m_Next)
        m_NextDeviceMap.SetAt(pNext->m_strName, pNext);
    m_PreviousDeviceMap.RemoveAll();
    for (CGLElement* pPrevious : p->m_Previous)
        m_PreviousDeviceMap.SetAt(pPrevious->m_strName, pPrevious);
    // The targets go back with the links that set them: an undone link hands no load back to the
    // element it linked, and a link given back hands loads to it again.
    m_pNextTarget = p->m_pNextTarget;
    m_pPreviousTarget = p->m_pPreviousTarget;
}

void CGLIntelligentPoint::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CIntelligentPointUndoState now;
    now.Clear();
    SaveUndoState(now);
    RestoreLinks(state);
    state.CopyFrom(now);
    if (auto* p = dynamic_cast<CIntelligentPointUndoState*>(&state))
    {
        p->m_Next = now.m_Next;
        p->m_Previous = now.m_Previous;
        p->m_pNextTarget = now.m_pNextTarget;
        p->m_pPreviousTarget = now.m_pPreviousTarget;
    }
}

void CGLIntelligentPoint::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(0, m_NextDeviceMap.GetOrder(), elements);
    m_pUndoSubstitute->KeepCopied(1, m_PreviousDeviceMap.GetOrder(), elements);
    CElementList related;
    for (const auto& [strName, p] : GetNeighbourMap())
        related.push_back(p);
    m_pUndoSubstitute->KeepCopied(2, related, elements);
}

// ---- Archive ----

void CGLIntelligentPoint::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // Loads that wait in the point (boxes and pallets it made) are in no other element's record:
    // saved without them, a model opened again would hold them in no element at all. A copy
    // carries none: the loads are not copied with the point.
    const bool bWaiting =
        ar.IsStoring() && !m_PendingLoadList.empty() && GetActiveChildList(*this) == nullptr;
    // The next element that last took a load decides whose turn follows: a point that handed a
    // load on in the run names it, so a model saved mid-run goes on with the turn where it
    // stood. A point that handed none on (a model not run, or reset) is written as before.
    const bool bInTurn =
        ar.IsStoring() && m_pLastNext != nullptr && GetActiveChildList(*this) == nullptr;
    int nVer = ar.SerializeVersion(bWaiting  ? POINT_V4_WAITING
                                   : bInTurn ? POINT_V3_LAST_NEXT
                                             : ARCHIVE_VERSION,
                                   POINT_NEWEST_READ, "CGLIntelligentPoint");
    if (nVer < POINT_V1)
        nVer = POINT_V1;
    m_nArchiveVersion = ARCHIVE_VERSION;
    ar.Field(m_nStoredValue);
    for (int& n : m_Counters)
        ar.Field(n);
    // Every list and map of the record carries a full 32-bit count, not the archive's short
    // count form.
    constexpr ECountForm kCount = ECountForm::int32;
    // Stored texts.
    if (ar.IsStoring())
    {
        WriteListCount(ar, m_StoredTextList.size(), kCount);
        for (const std::string& s : m_StoredTextList)
            ar << s;
    }
    else
    {
        const std::uint32_t nCount = ReadListCount(ar, kCount, "CGLIntelligentPoint");
        ar.CheckCount(nCount, 1);
        if (nCount > MAX_STORED_COUNT)
            throw CArchiveException(CArchiveException::badIndex,
                                    "intelligent point: too many texts");
        m_StoredTextList.assign(nCount, std::string());
        for (std::string& s : m_StoredTextList)
            ar >> s;
    }
    // Rules, by name.
    if (ar.IsStoring())
    {
        WriteListCount(ar, m_RuleMap.GetCount(), kCount);
        // Each bucket from its last rule to its first: reading enters every rule at the head
        // of its bucket, so the model opens again with the same rule deciding first.
        for (std::size_t i = 0; i < m_RuleMap.GetCount();)
        {
            std::size_t nEnd = i;
            while (nEnd < m_RuleMap.GetCount() &&
                   m_RuleMap.At(nEnd).nBucket == m_RuleMap.At(i).nBucket)
                ++nEnd;
            for (std::size_t k = nEnd; k > i; --k)
            {
                ar << m_RuleMap.At(k - 1).strName;
                ar.WriteObject(m_RuleMap.At(k - 1).value);
            }
            i = nEnd;
        }
    }
    else
    {
        DeleteRules();
        const std::uint32_t nCount = ReadListCount(ar, kCount, "CGLIntelligentPoint");
        ar.CheckCount(nCount, 3);
        // Each rule read goes to the head of its bucket, as a model's rule table is rebuilt: of
        // two rules in one bucket, the one stored later decides first.
        for (std::uint32_t i = 0; i < nCount; ++i)
        {
            std::string strName;
            ar >> strName;
            CGLIntellPointRule* pRule = nullptr;
            ar >> pRule;
            ar.ClaimOwnership(pRule);
            if (pRule != nullptr)
                SetRule(strName, pRule);
        }
    }
    // Written as part of a copy: only the links inside the copied set, as the element's own
    // links are, so that a pasted copy neither carries nor links elements outside it.
    CElementChildList* pCopy = ar.IsStoring() ? GetActiveChildList(*this) : nullptr;
    if (pCopy != nullptr)
        for (std::size_t k : {0u, 1u})
        {
            COrderedStringMap kept;
            for (CGLElement* p : pCopy->ClassList(k))
                kept.SetAt(p->m_strName, p);
            kept.Serialize(ar);
        }
    else
    {
        m_NextDeviceMap.Serialize(ar);
        m_PreviousDeviceMap.Serialize(ar);
    }
    if (ar.IsStoring())
        NeighbourMap().erase("UNKNOWN");
    if (pCopy != nullptr)
    {
        CElementMap kept;
        for (CGLElement* p : pCopy->ClassList(2))
            kept[p->m_strName] = p;
        SerializeElementMap(ar, kept, this);
    }
    else
        SerializeElementMap(ar, NeighbourMap(), this);
    // Subscriptions, questions out and answers in.
    if (ar.IsStoring())
    {
        SerializeMessageList(ar, m_MessageQueue, MAX_STORED_COUNT, "CGLIntelligentPoint", kCount);
        RecMessageQueue2(
            ar.IsStoring(), [&](std::vector<CMessage*>& list)
            { SerializeMessageList(ar, list, MAX_STORED_COUNT, "CGLIntelligentPoint", kCount); });
        for (const std::map<std::string, CMessage*>* pMap :
             {&m_PendingUpdateMap, &m_UpdateAnswerMap})
        {
            WriteListCount(ar, pMap->size(), kCount);
            for (const auto& [strName, p] : *pMap)
            {
                ar << strName;
                ar.WriteObject(p);
            }
        }
    }
    else
    {
        DeleteSubscriptions();
        DeleteAnswers();
        SerializeMessageList(ar, m_MessageQueue, MAX_STORED_COUNT, "CGLIntelligentPoint", kCount);
        RecMessageQueue2(
            ar.IsStoring(), [&](std::vector<CMessage*>& list)
            { SerializeMessageList(ar, list, MAX_STORED_COUNT, "CGLIntelligentPoint", kCount); });
        for (std::map<std::string, CMessage*>* pMap : {&m_PendingUpdateMap, &m_UpdateAnswerMap})
        {
            const bool bAnswers = pMap == &m_UpdateAnswerMap;
            const std::uint32_t nCount = ReadListCount(ar, kCount, "CGLIntelligentPoint");
            ar.CheckCount(nCount, 3);
            for (std::uint32_t i = 0; i < nCount; ++i)
            {
                std::string strName;
                CMessage* p = nullptr;
                ar >> strName >> p;
                if (p == nullptr)
                    continue;
                if (!bAnswers)
                {
                    // A question names one of the subscriptions just read; anything else is
                    // left to the reader of the model, which owns what nothing claims.
                    if (std::find(GetMessageQueue2().begin(), GetMessageQueue2().end(), p) !=
                        GetMessageQueue2().end())
                        (*pMap)[strName] = p;
                    continue;
                }
                ar.ClaimOwnership(p);
                auto& slot = (*pMap)[strName];
                delete slot; // a name written twice keeps its last answer
                slot = p;
            }
        }
    }
    if (nVer >= POINT_V2_TARGETS)
    {
        std::string strPrevious = m_pPreviousTarget != nullptr ? m_pPreviousTarget->m_strName : "";
        std::string strNext = m_pNextTarget != nullptr ? m_pNextTarget->m_strName : "";
        ar.Field(strPrevious);
        ar.Field(strNext);
        if (ar.IsLoading())
        {
            m_pPreviousTarget = m_PreviousDeviceMap.Lookup(strPrevious);
            m_pNextTarget = m_NextDeviceMap.Lookup(strNext);
        }
    }
    else if (ar.IsLoading())
    {
        m_pPreviousTarget = nullptr;
        m_pNextTarget = nullptr;
    }
    if (nVer >= POINT_V3_LAST_NEXT)
    {
        // A copy starts the turn afresh, as from a record of version 2.
        std::string strLastNext = bInTurn ? GetLastNextDeviceName() : std::string();
        ar.Field(strLastNext);
        if (ar.IsLoading())
            SetLastNextDeviceName(strLastNext);
    }
    if (nVer >= POINT_V4_WAITING)
        for (CElementList* pList : {&m_PendingLoadList, &m_WaitingPallets})
        {
            if (ar.IsStoring())
            {
                WriteListCount(ar, pList->size(), kCount);
                for (CGLElement* p : *pList)
                    ar.WriteObject(p);
                continue;
            }
            pList->clear();
            const std::uint32_t nCount = ReadListCount(ar, kCount, "CGLIntelligentPoint");
            ar.CheckCount(nCount, 2);
            for (std::uint32_t i = 0; i < nCount; ++i)
            {
                auto* p = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
                if (p != nullptr && p != this &&
                    std::find(pList->begin(), pList->end(), p) == pList->end())
                    pList->push_back(p);
            }
        }
    if (ar.IsLoading())
        std::erase_if(m_WaitingPallets,
                      [this](CGLElement* p)
                      {
                          return std::find(m_PendingLoadList.begin(), m_PendingLoadList.end(), p) ==
                                 m_PendingLoadList.end();
                      });
    if (ar.IsLoading() && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
}

// ---- Properties, type defaults and drawing ----

void CGLIntelligentPoint::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // "Dimention" is the size group: Length, Width and Height.
    for (const char* psz : {"Dimention", "Power", "Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

std::string CGLIntelligentPoint::FormatFloat(float f)
{
    return qtext::Format("%-f", static_cast<double>(f));
}

void CGLIntelligentPoint::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileColor1(s, f, this); },
        [this](const std::string& s, const std::string& f) { SyncProfileColor1(s, f, this); });
}

void CGLIntelligentPoint::ShowContextMenu()
{
    // Shown as the resource holds it: the point does not adjust it.
    TrackElementMenu(3, 459, nullptr);
}

void CGLIntelligentPoint::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // A three-sided pyramid standing on its base.
        DrawCone(m_fLength, m_fHeight, 3, 1);
    }
    glPopMatrix();
}
