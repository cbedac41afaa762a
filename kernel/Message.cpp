#include "kernel/Message.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CMessage, CObject, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    MESSAGE_V1 = 1,          // names, parameters, watched names, one condition group
    MESSAGE_V2_ATTACHED = 2, // + attached objects
    MESSAGE_VERSION = MESSAGE_V2_ATTACHED,
    // Every condition group is stored (v2 kept only the first): written only by a message of
    // more than one group, so that every other record is version 2.
    MESSAGE_V3_ALL_GROUPS = 3,
};

// Least bytes on disk: a text is at least its length byte; an object reference its tag word;
// a parameter record 14 bytes.
constexpr std::size_t MIN_TEXT = 1;
constexpr std::size_t MIN_OBJECT = 2;
constexpr std::size_t MIN_PARAM = 14;

std::uint32_t CheckedCount(CArchive& ar, std::int32_t nCount, std::size_t nMinBytesEach,
                           const char* pszWhat)
{
    if (nCount < 0)
        throw CArchiveException(CArchiveException::generic,
                                std::string("A message record has a negative count of ") + pszWhat +
                                    ".");
    ar.CheckCount(static_cast<std::uint64_t>(nCount), nMinBytesEach);
    return static_cast<std::uint32_t>(nCount);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life

CMessage::CMessage()
{
    Init();
}

CMessage::~CMessage()
{
    // Conditions go before the watched values they point to.
    m_Conditions.Clear();
    m_WatchedValues.Clear();
    m_Params.Clear();
    m_AttachedObjects.Clear(); // attached objects are not ours
}

void CMessage::Init()
{
    m_nVersion = 2;
    m_nConditionState = 0;
    m_nConditionCount = 0;
    m_nReserved1 = 0;
    m_nReserved2 = 0;
    m_nReserved3 = 0;
    m_nReserved4 = 0;
}

// ---------------------------------------------------------------------------------------------
// Parameters

CMessageParam& CMessage::ParamFor(std::string_view strName)
{
    if (auto* pp = m_Params.Find(strName))
        return **pp;
    return *m_Params.Insert(strName, std::make_unique<CMessageParam>());
}

void CMessage::ReplaceParam(std::string_view strName, std::unique_ptr<CMessageParam> pParam)
{
    const std::size_t i = m_Params.IndexOf(strName);
    if (i == m_Params.npos)
    {
        m_Params.Insert(strName, std::move(pParam));
        return;
    }
    std::unique_ptr<CMessageParam>& slot = m_Params.At(i).value;
    if (slot == pParam)
    {
        pParam.release(); // the same object handed in again
        return;
    }
    // A parameter that is also the watched value of conditions (after an archive read) is
    // replaced there as well, so no condition keeps pointing at the deleted object.
    if (CWatched* pWatched = m_WatchedValues.Find(strName);
        pWatched && pWatched->pValue == slot.get())
    {
        pWatched->pValue = pParam.get();
        if (CGroup* pGroup = m_Conditions.Find(strName))
            for (auto& pCondition : *pGroup)
                pCondition->SetWatchedValue(pParam.get());
    }
    slot = std::move(pParam);
}

void CMessage::SetIntParam(std::string_view strName, int n)
{
    ParamFor(strName).SetInt(n);
}

void CMessage::SetFloatParam(std::string_view strName, float f)
{
    ParamFor(strName).SetFloat(f);
}

void CMessage::SetDoubleParam(std::string_view strName, double d)
{
    ParamFor(strName).SetDouble(d);
}

void CMessage::SetStringParam(std::string_view strName, std::string_view str)
{
    ParamFor(strName).SetString(str);
}

void CMessage::SetBoolParam(std::string_view strName, int b)
{
    ParamFor(strName).SetBool(b);
}

void CMessage::SetVariableParam(std::string_view strName)
{
    auto pParam = std::make_unique<CMessageParam>();
    pParam->SetVariable();
    ReplaceParam(strName, std::move(pParam));
}

bool CMessage::SetSubMessageParam(std::string_view strName, const CMessage* pMessage)
{
    auto pParam = std::make_unique<CMessageParam>();
    const bool bOk = pParam->SetSubMessage(pMessage);
    ReplaceParam(strName, std::move(pParam));
    return bOk;
}

void CMessage::SetParam(std::string_view strName, CMessageParam* pParam)
{
    ReplaceParam(strName, std::unique_ptr<CMessageParam>(pParam));
}

int CMessage::AddListParamItem(std::string_view strName, std::string_view strItemName,
                               CMessageParam* pItem)
{
    std::unique_ptr<CMessageParam> pOwned(pItem);
    auto* pp = m_Params.Find(strName);
    if (!pp)
    {
        auto pList = std::make_unique<CMessageParam>();
        pList->SetType(CMessageParam::TYPE_LIST);
        pp = &m_Params.Insert(strName, std::move(pList));
    }
    return (*pp)->AddListItem(strItemName, pOwned.release());
}

CMessageParam* CMessage::FindParam(std::string_view strName) const
{
    const auto* pp = m_Params.Find(strName);
    return pp ? pp->get() : nullptr;
}

int CMessage::RemoveParam(std::string_view strName)
{
    const std::size_t i = m_Params.IndexOf(strName);
    if (i == m_Params.npos)
        return 0;
    std::unique_ptr<CMessageParam> pParam = m_Params.TakeAt(i);
    // A parameter that conditions watch stays alive as their watched value.
    if (CWatched* pWatched = m_WatchedValues.Find(strName);
        pWatched && pWatched->pValue == pParam.get())
        pWatched->pOwned = std::move(pParam);
    return 1;
}

int CMessage::GetIntParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetInt() : 0;
}

double CMessage::GetFloatParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetDouble() : 0.0;
}

double CMessage::GetDoubleParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetDouble() : 0.0;
}

int CMessage::GetBoolParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetBool() : 0;
}

std::string CMessage::GetStringParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetString() : std::string();
}

std::unique_ptr<CMessage> CMessage::GetSubMessageParam(std::string_view strName) const
{
    const CMessageParam* p = FindParam(strName);
    return p ? p->GetSubMessage() : nullptr;
}

void CMessage::GetNextParam(MessagePos& pos, std::string_view& strName,
                            CMessageParam*& pParam) const
{
    if (pos == 0 || pos > m_Params.GetCount())
    {
        pos = 0;
        strName = {};
        pParam = nullptr;
        return;
    }
    const auto& entry = m_Params.At(pos - 1);
    strName = entry.strName;
    pParam = entry.value.get();
    pos = pos < m_Params.GetCount() ? pos + 1 : 0;
}

void CMessage::GetNextParam(MessagePos& pos, std::string& strName, CMessageParam*& pParam) const
{
    std::string_view sv;
    GetNextParam(pos, sv, pParam);
    strName.assign(sv);
}

// ---------------------------------------------------------------------------------------------
// Report conditions

CMessageParam* CMessage::BindWatched(std::string_view strName, std::string_view strNewType)
{
    if (CWatched* pWatched = m_WatchedValues.Find(strName))
        return pWatched->pValue;
    CWatched watched;
    watched.pOwned = std::make_unique<CMessageParam>();
    if (!strNewType.empty())
        watched.pOwned->SetType(strNewType);
    watched.pValue = watched.pOwned.get();
    return m_WatchedValues.Insert(strName, std::move(watched)).pValue;
}

void CMessage::AddBoundCondition(std::unique_ptr<CMessageReportCondition> pCondition,
                                 std::string_view strNewType)
{
    const std::string& strName = pCondition->GetParamName();
    pCondition->SetWatchedValue(BindWatched(strName, strNewType));
    CGroup* pGroup = m_Conditions.Find(strName);
    if (!pGroup)
        pGroup = &m_Conditions.Insert(strName, CGroup());
    ClearIteration(); // positions of a changed table are not valid any more
    pGroup->push_back(std::move(pCondition));
    ++m_nConditionCount;
}

int CMessage::AddReportCondition(const CMessageReportCondition& condition)
{
    auto pCondition = std::make_unique<CMessageReportCondition>();
    pCondition->CopyFrom(condition);
    AddBoundCondition(std::move(pCondition), {});
    return 0;
}

namespace
{
template <class FSet>
std::unique_ptr<CMessageReportCondition> MakeCondition(std::string_view strName,
                                                       std::string_view strOperator, FSet&& set)
{
    auto pCondition = std::make_unique<CMessageReportCondition>();
    pCondition->SetParamName(strName);
    pCondition->SetOperator(strOperator); // kept even when unknown: it then tests FALSE
    set(pCondition->GetValue());
    return pCondition;
}
} // namespace

int CMessage::AddBoolReportCondition(std::string_view strName, std::string_view strOperator, int b)
{
    AddBoundCondition(MakeCondition(strName, strOperator, [&](CMessageParam& v) { v.SetBool(b); }),
                      {});
    return 1;
}

int CMessage::AddIntReportCondition(std::string_view strName, std::string_view strOperator, int n)
{
    AddBoundCondition(MakeCondition(strName, strOperator, [&](CMessageParam& v) { v.SetInt(n); }),
                      {});
    return 1;
}

int CMessage::AddFloatReportCondition(std::string_view strName, std::string_view strOperator,
                                      float f)
{
    AddBoundCondition(MakeCondition(strName, strOperator, [&](CMessageParam& v) { v.SetFloat(f); }),
                      {});
    return 1;
}

int CMessage::AddDoubleReportCondition(std::string_view strName, std::string_view strOperator,
                                       double d)
{
    AddBoundCondition(
        MakeCondition(strName, strOperator, [&](CMessageParam& v) { v.SetDouble(d); }), {});
    return 1;
}

int CMessage::AddStringReportCondition(std::string_view strName, std::string_view strOperator,
                                       std::string_view str)
{
    AddBoundCondition(
        MakeCondition(strName, strOperator, [&](CMessageParam& v) { v.SetString(str); }), {});
    return 1;
}

void CMessage::ClearIteration()
{
    m_posPendingGroup = 0;
    m_nPendingNext = 0;
    m_posIterNext = 0;
}

MessagePos CMessage::GetFirstConditionPosition()
{
    ClearIteration();
    return m_Conditions.IsEmpty() ? 0 : 1;
}

void CMessage::GetNextCondition(MessagePos& pos, std::string_view& strName,
                                CMessageReportCondition*& pCondition)
{
    // The rest of a group of several conditions is handed out before the table moves on.
    if (m_posPendingGroup != 0 && m_posPendingGroup <= m_Conditions.GetCount())
    {
        auto& entry = m_Conditions.At(m_posPendingGroup - 1);
        if (m_nPendingNext < entry.value.size())
        {
            strName = entry.strName;
            pCondition = entry.value[m_nPendingNext++].get();
            if (m_nPendingNext >= entry.value.size())
            {
                pos = m_posIterNext;
                ClearIteration();
            }
            return;
        }
    }
    ClearIteration();
    if (pos == 0 || pos > m_Conditions.GetCount())
    {
        pos = 0;
        strName = {};
        pCondition = nullptr;
        return;
    }
    auto& entry = m_Conditions.At(pos - 1);
    const MessagePos posNext = pos < m_Conditions.GetCount() ? pos + 1 : 0;
    strName = entry.strName;
    pCondition = entry.value.empty() ? nullptr : entry.value.front().get();
    if (entry.value.size() <= 1)
        pos = posNext;
    else
    {
        m_posPendingGroup = pos; // the caller's position stays; it calls again
        m_nPendingNext = 1;
        m_posIterNext = posNext;
    }
}

void CMessage::GetNextWatched(MessagePos& pos, std::string_view& strName,
                              CMessageParam*& pValue) const
{
    if (pos == 0 || pos > m_WatchedValues.GetCount())
    {
        pos = 0;
        strName = {};
        pValue = nullptr;
        return;
    }
    const auto& entry = m_WatchedValues.At(pos - 1);
    strName = entry.strName;
    pValue = entry.value.pValue;
    pos = pos < m_WatchedValues.GetCount() ? pos + 1 : 0;
}

CMessageParam* CMessage::FindWatched(std::string_view strName) const
{
    const CWatched* pWatched = m_WatchedValues.Find(strName);
    return pWatched ? pWatched->pValue : nullptr;
}

void CMessage::EvaluateReportConditions(int& bAllTrue, int& bReport)
{
    bAllTrue = 1;
    for (const auto& group : m_Conditions)
        for (const auto& pCondition : group.value)
            if (!pCondition->Evaluate()) // every condition is evaluated, no short cut
                bAllTrue = 0;
    const int nNewState = bAllTrue ? 1 : 2;
    bReport = (m_nConditionState == 0 || m_nConditionState != nNewState) ? 1 : 0;
    m_nConditionState = nNewState;
    SetBoolParam("ConditionValue", bAllTrue);
}

bool CMessage::OwnsCondition(const CMessageReportCondition* pCondition) const
{
    for (const auto& group : m_Conditions)
        for (const auto& p : group.value)
            if (p.get() == pCondition)
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Attached objects

void CMessage::SetAttachedObject(std::string_view strName, CObject* pObject)
{
    if (CObject** pp = m_AttachedObjects.Find(strName))
        *pp = pObject;
    else
        m_AttachedObjects.Insert(strName, pObject);
}

CObject* CMessage::LookupAttachedObject(std::string_view strName) const
{
    CObject* const* pp = m_AttachedObjects.Find(strName);
    return pp ? *pp : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Copy

CMessage* CMessage::CopyFrom(const CMessage& source)
{
    if (&source == this)
        return this;
    m_strCommand = source.m_strCommand;
    m_nReserved3 = source.m_nReserved3;
    m_strOriginName = source.m_strOriginName;
    m_strSenderName = source.m_strSenderName;
    m_strText3 = source.m_strText3;
    m_strEventName = source.m_strEventName;
    m_strText6 = source.m_strText6;
    m_nReserved1 = source.m_nReserved1;
    ClearIteration();

    for (const auto& entry : source.m_Params)
    {
        auto pCopy = std::make_unique<CMessageParam>();
        pCopy->CopyFrom(*entry.value);
        ReplaceParam(entry.strName, std::move(pCopy));
    }
    // The copy's watched values are its own, so that filling them leaves the source alone.
    for (const auto& entry : source.m_WatchedValues)
    {
        auto pCopy = std::make_unique<CMessageParam>();
        pCopy->CopyFrom(*entry.value.pValue);
        CWatched* pWatched = m_WatchedValues.Find(entry.strName);
        if (!pWatched)
            pWatched = &m_WatchedValues.Insert(entry.strName, CWatched());
        if (CGroup* pGroup = m_Conditions.Find(entry.strName))
            for (auto& pCondition : *pGroup)
                pCondition->SetWatchedValue(pCopy.get());
        pWatched->pValue = pCopy.get();
        pWatched->pOwned = std::move(pCopy);
    }
    for (const auto& entry : source.m_Conditions)
    {
        CGroup group;
        CMessageParam* pWatched = BindWatched(entry.strName, {});
        for (const auto& pCondition : entry.value)
        {
            auto pCopy = std::make_unique<CMessageReportCondition>();
            pCopy->CopyFrom(*pCondition);
            pCopy->SetWatchedValue(pWatched);
            group.push_back(std::move(pCopy));
        }
        if (CGroup* pOld = m_Conditions.Find(entry.strName))
            *pOld = std::move(group);
        else
            m_Conditions.Insert(entry.strName, std::move(group));
    }
    // The count follows the conditions actually held.
    m_nConditionCount = 0;
    for (const auto& entry : m_Conditions)
        m_nConditionCount += static_cast<int>(entry.value.size());
    return this;
}

// ---------------------------------------------------------------------------------------------
// Archive

void CMessage::Serialize(CArchive& ar)
{
    // Words up to 2 differ only in the attached objects; 3 is this program's own word for a
    // record of every group, so a word above it names a layout not known here and is refused.
    // Of one group or none, versions 2 and 3 are the same bytes.
    const int nVer =
        ar.SerializeVersion(m_Conditions.GetCount() > 1 ? MESSAGE_V3_ALL_GROUPS : MESSAGE_VERSION,
                            MESSAGE_V3_ALL_GROUPS, "CMessage");
    ar.Field(m_nReserved2);
    ar.Field(m_nReserved3);
    ar.Field(m_nReserved4);
    // The count stored is the writer's; a reader counts the conditions it actually reads.
    std::int32_t nStoredCount = m_nConditionCount;
    ar.Field(nStoredCount);
    // The iteration state is transient: no name is stored, an empty text stands in its place.
    std::string strIterName;
    ar.Field(strIterName);
    ar.Field(m_strOriginName);
    ar.Field(m_strSenderName);
    ar.Field(m_strText3);
    ar.Field(m_strCommand);
    ar.Field(m_strEventName);
    ar.Field(m_strText6);
    // The lists name shared objects: a reader resolves them (pending conditions, watched
    // parameters, groups of older records) where a writer only lists what it holds.
    if (ar.IsStoring())
        WriteLists(ar);
    else
    {
        // Names read come in the order they were written: each goes behind the names of its
        // bucket read before it, or every round trip would turn the buckets round.
        SetTablesReading(true);
        try
        {
            ReadLists(ar, nVer);
        }
        catch (...)
        {
            SetTablesReading(false);
            throw;
        }
        SetTablesReading(false);
    }
}

void CMessage::SetTablesReading(bool bReading)
{
    m_Params.SetReading(bReading);
    m_WatchedValues.SetReading(bReading);
    m_Conditions.SetReading(bReading);
    m_AttachedObjects.SetReading(bReading);
}

void CMessage::WriteLists(CArchive& ar) const
{
    ar << static_cast<std::int32_t>(0); // no pending conditions
    ar << static_cast<std::int32_t>(m_Params.GetCount());
    for (const auto& entry : m_Params)
    {
        ar << entry.strName;
        entry.value->Serialize(ar);
    }
    ar << static_cast<std::int32_t>(m_WatchedValues.GetCount());
    for (const auto& entry : m_WatchedValues)
        ar << entry.strName;
    ar << static_cast<std::int32_t>(m_Conditions.GetCount());
    for (const auto& entry : m_Conditions)
    {
        ar << entry.strName << static_cast<std::int32_t>(entry.value.size());
        for (const auto& pCondition : entry.value)
            ar.WriteObject(pCondition.get());
    }
    ar.WriteCount(static_cast<std::uint32_t>(m_AttachedObjects.GetCount()));
    for (const auto& entry : m_AttachedObjects)
    {
        ar << entry.strName;
        ar.WriteObject(entry.value);
    }
}

void CMessage::ReadLists(CArchive& ar, int nVer)
{
    ClearIteration();

    // Older records store the writer's pending conditions; they are the same objects as the
    // first conditions of a group (then the group refers back to them) or orphans kept until
    // the message goes, since the archive may refer to them again. Every condition the message
    // keeps is claimed as it is taken: the model's reader keeps (and deletes) what nothing
    // claims, and a damaged file that names one condition in two messages is refused.
    std::int32_t nRaw = 0;
    ar >> nRaw;
    const std::uint32_t nPending = CheckedCount(ar, nRaw, MIN_OBJECT, "pending conditions");
    for (std::uint32_t i = 0; i < nPending; ++i)
    {
        CMessageReportCondition* pRead = nullptr;
        ar >> pRead;
        if (pRead && std::none_of(m_aOrphans.begin(), m_aOrphans.end(),
                                  [&](const auto& p) { return p.get() == pRead; }))
        {
            ar.ClaimOwnership(pRead);
            m_aOrphans.emplace_back(pRead);
        }
    }

    ar >> nRaw;
    const std::uint32_t nParams = CheckedCount(ar, nRaw, MIN_TEXT + MIN_PARAM, "parameters");
    for (std::uint32_t i = 0; i < nParams; ++i)
    {
        std::string strName;
        ar >> strName;
        auto pParam = std::make_unique<CMessageParam>();
        pParam->Serialize(ar);
        ReplaceParam(strName, std::move(pParam));
    }

    // A watched name with a parameter of that name watches the parameter itself; the others
    // get their own empty value when a condition needs them. Left unbound, a stored
    // subscription's condition could never be true again after a reload; an empty value tests
    // FALSE until the element first fills it.
    ar >> nRaw;
    const std::uint32_t nWatched = CheckedCount(ar, nRaw, MIN_TEXT, "watched values");
    for (std::uint32_t i = 0; i < nWatched; ++i)
    {
        std::string strName;
        ar >> strName;
        CMessageParam* pParam = FindParam(strName);
        if (pParam && !m_WatchedValues.Find(strName))
        {
            CWatched watched;
            watched.pValue = pParam;
            m_WatchedValues.Insert(strName, std::move(watched));
        }
    }

    ar >> nRaw;
    std::uint32_t nGroups = CheckedCount(ar, nRaw, MIN_TEXT + 4, "condition groups");
    if (nVer < MESSAGE_V3_ALL_GROUPS && nGroups > 1)
        nGroups = 1; // older records hold the first group only, whatever the count says
    for (std::uint32_t g = 0; g < nGroups; ++g)
    {
        std::string strName;
        ar >> strName >> nRaw;
        const std::uint32_t nConditions = CheckedCount(ar, nRaw, MIN_OBJECT, "conditions");
        for (std::uint32_t i = 0; i < nConditions; ++i)
        {
            CMessageReportCondition* pRead = nullptr;
            ar >> pRead;
            if (!pRead || OwnsCondition(pRead))
                continue; // a damaged record names no condition, or one twice
            std::unique_ptr<CMessageReportCondition> pCondition;
            auto it = std::find_if(m_aOrphans.begin(), m_aOrphans.end(),
                                   [&](const auto& p) { return p.get() == pRead; });
            if (it != m_aOrphans.end())
            {
                it->release(); // claimed when it was read as pending
                m_aOrphans.erase(it);
            }
            else
                ar.ClaimOwnership(pRead);
            pCondition.reset(pRead);
            // Filed and bound under the group's name.
            pCondition->SetParamName(strName);
            AddBoundCondition(std::move(pCondition), {});
        }
    }
    // The count follows the conditions actually read (the older writer counted every group).
    m_nConditionCount = 0;
    for (const auto& entry : m_Conditions)
        m_nConditionCount += static_cast<int>(entry.value.size());

    if (nVer >= MESSAGE_V2_ATTACHED)
    {
        const std::uint32_t nAttached = ar.ReadCount();
        ar.CheckCount(nAttached, MIN_TEXT + MIN_OBJECT);
        for (std::uint32_t i = 0; i < nAttached; ++i)
        {
            std::string strName;
            ar >> strName;
            SetAttachedObject(strName, ar.ReadObject(RUNTIME_CLASS(CObject)));
        }
    }
}
