#include "kernel/TimerManager.h"

#include "kernel/RunContext.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTimer, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTimerManager, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    TIMER_V1_FLOATS = 1, // limit set, running, elapsed and limit as floats
    TIMER_V2 = 2,        // elapsed and limit as doubles, + id, flags, fired
    TIMER_VERSION = TIMER_V2,
};

// Old records hold single-precision values; they are widened through their shortest decimal
// text ("%g") so that a stored 0.1f reads back as the double 0.1, not 0.100000001490116.
double WidenThroughText(float f)
{
    char aBuf[64];
    auto res = std::to_chars(aBuf, aBuf + sizeof aBuf, static_cast<double>(f),
                             std::chars_format::general, 6);
    double d = 0.0;
    std::from_chars(aBuf, res.ptr, d);
    return d;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CTimer

CTimer::CTimer() = default;

CTimer::CTimer(int nTimerID, int nFlags)
{
    m_nTimerID = nTimerID;
    m_nFlags = nFlags;
}

CTimer::CTimer(double dLimit)
{
    m_dLimit = dLimit;
    m_bLimitSet = 1;
}

void CTimer::Init()
{
    m_nFlags = 0;
    m_nTimerID = 0;
    m_bLimitSet = 0;
    m_dLimit = 0.0;
    m_bRunning = 0;
    m_dElapsed = 0.0;
    m_bFired = 0;
    m_nVersion = TIMER_VERSION;
}

void CTimer::Start()
{
    m_bRunning = 1;
    m_dElapsed = 0.0;
}

void CTimer::Reset()
{
    m_bRunning = 0;
    m_dElapsed = 0.0;
}

void CTimer::Rearm()
{
    m_dElapsed = 0.0;
    m_bFired = 0;
}

double CTimer::AddTime(double dt)
{
    if (m_bRunning)
        m_dElapsed += dt;
    return m_dElapsed;
}

int CTimer::IsExpired() const
{
    return (m_bLimitSet && m_bRunning && m_dElapsed >= m_dLimit) ? 1 : 0;
}

bool CTimer::CheckFire()
{
    if (!m_bLimitSet || m_bFired || !m_bRunning || m_dElapsed < m_dLimit)
        return false;
    m_bFired = 1;
    return true;
}

void CTimer::SetLimit(double dLimit)
{
    m_dLimit = dLimit;
    m_bLimitSet = 1;
}

void CTimer::SetNoLimit()
{
    m_dLimit = 9999999.0;
    m_bLimitSet = 0;
}

double CTimer::GetOverrun() const
{
    return IsExpired() ? m_dElapsed - m_dLimit : 0.0;
}

void CTimer::Serialize(CArchive& ar)
{
    // The word tells only the first layout from the current one: any word from 2 up reads the
    // current layout.
    const int nVer = ar.SerializeVersion(TIMER_VERSION, CArchive::EVERY_VERSION, "CTimer");
    ar.Field<std::int32_t>(m_bLimitSet);
    ar.Field<std::int32_t>(m_bRunning);
    if (nVer < TIMER_V2)
    {
        // Read only: version 1 held the two times as floats and nothing after them; they are
        // widened here and written back in the current form.
        float fElapsed = 0.0f, fLimit = 0.0f;
        ar >> fElapsed >> fLimit;
        m_dElapsed = WidenThroughText(fElapsed);
        m_dLimit = WidenThroughText(fLimit);
        return; // id, flags and fired are not in the record and keep their values
    }
    ar.Field(m_dElapsed);
    ar.Field(m_dLimit);
    ar.Field<std::int32_t>(m_nTimerID);
    ar.Field<std::int32_t>(m_nFlags);
    ar.Field<std::int32_t>(m_bFired);
}

// ---------------------------------------------------------------------------------------------
// CTimerManager

CTimerManager::CTimerManager()
{
    Init();
}

CTimerManager::~CTimerManager()
{
    for (Entry& entry : m_aTable)
        DeleteObListObjects(*entry.second);
    for (auto& [pElement, pList] : m_Parked)
        DeleteObListObjects(*pList);
}

void CTimerManager::Init()
{
    m_nVersion = 1;
}

CObList* CTimerManager::FindList(const CGLElement* pElement) const
{
    if (m_Index.empty()) // asked for every element that goes, mostly with no timers at all
        return nullptr;
    auto it = m_Index.find(pElement);
    return it == m_Index.end() ? nullptr : m_aTable[it->second].second.get();
}

void CTimerManager::RemoveEntry(const CGLElement* pElement)
{
    auto it = m_Index.find(pElement);
    if (it == m_Index.end())
        return;
    const std::size_t nPos = it->second;
    m_Index.erase(it);
    if (m_aTable[nPos].second)
        DeleteObListObjects(*m_aTable[nPos].second);
    m_aTable.erase(m_aTable.begin() + static_cast<std::ptrdiff_t>(nPos));
    for (std::size_t i = nPos; i < m_aTable.size(); ++i)
        m_Index[m_aTable[i].first] = i;
}

CObList* CTimerManager::FindTimerList(CGLElement* pElement, int bCreate)
{
    auto it = m_Index.find(pElement);
    if (it != m_Index.end())
    {
        if (m_aTable[it->second].second)
            return m_aTable[it->second].second.get();
        RemoveEntry(pElement); // an entry without a list is dropped
        return nullptr;
    }
    if (!bCreate)
        return nullptr;
    m_Index[pElement] = m_aTable.size();
    m_aTable.emplace_back(pElement, std::make_unique<CObList>());
    return m_aTable.back().second.get();
}

template <class F> void CTimerManager::ForMatching(CGLElement* pElement, int nTimerID, F&& f)
{
    CObList* pList = FindList(pElement);
    if (!pList)
        return;
    for (CObject* pObject : pList->m_aObjects)
    {
        auto* pTimer = static_cast<CTimer*>(pObject);
        if (nTimerID == -1 || pTimer->GetTimerID() == nTimerID)
            f(*pTimer);
    }
}

int CTimerManager::AddTimer(CGLElement* pElement, int nFlags)
{
    CObList* pList = FindList(pElement);
    // The lowest positive id that no timer of this element holds.
    int nID = 1;
    if (pList)
    {
        for (bool bFound = true; bFound;)
        {
            bFound = false;
            for (CObject* pObject : pList->m_aObjects)
            {
                if (static_cast<CTimer*>(pObject)->GetTimerID() == nID)
                {
                    ++nID;
                    bFound = true;
                    break;
                }
            }
        }
    }
    if (nID > MAX_TIMER_ID)
        return 0;
    pList = FindTimerList(pElement, 1);
    pList->m_aObjects.push_back(new CTimer(nID, nFlags));
    return nID;
}

void CTimerManager::RemoveTimer(CGLElement* pElement, int nTimerID)
{
    CObList* pList = FindList(pElement);
    if (!pList)
        return;
    for (std::size_t i = 0; i < pList->m_aObjects.size();)
    {
        auto* pTimer = static_cast<CTimer*>(pList->m_aObjects[i]);
        if (nTimerID == -1 || pTimer->GetTimerID() == nTimerID)
        {
            pList->m_aObjects.erase(pList->m_aObjects.begin() + static_cast<std::ptrdiff_t>(i));
            delete pTimer;
        }
        else
            ++i;
    }
    if (pList->m_aObjects.empty())
        RemoveEntry(pElement);
}

void CTimerManager::SetTimerLimit(CGLElement* pElement, int nTimerID, double dLimit)
{
    ForMatching(pElement, nTimerID, [&](CTimer& timer) { timer.SetLimit(dLimit); });
}

void CTimerManager::ResetTimer(CGLElement* pElement, int nTimerID)
{
    ForMatching(pElement, nTimerID,
                [](CTimer& timer)
                {
                    timer.SetElapsed(0.0);
                    timer.SetFired(false);
                    timer.SetRunning(false);
                });
}

void CTimerManager::StartTimer(CGLElement* pElement, int nTimerID, double dInitial,
                               int bKeepElapsed)
{
    ForMatching(pElement, nTimerID,
                [&](CTimer& timer)
                {
                    if (!bKeepElapsed)
                        timer.Start();
                    else
                        timer.SetRunning(true);
                    timer.SetElapsed(timer.GetElapsed() + dInitial);
                });
}

void CTimerManager::StopTimer(CGLElement* pElement, int nTimerID, int bPause)
{
    ForMatching(pElement, nTimerID,
                [&](CTimer& timer)
                {
                    if (!bPause)
                        timer.Reset();
                    else
                        timer.SetRunning(false);
                });
}

int CTimerManager::IsTimerExpired(CGLElement* pElement, int nTimerID) const
{
    const CObList* pList = FindList(pElement);
    if (!pList)
        return 0;
    for (CObject* pObject : pList->m_aObjects)
    {
        auto* pTimer = static_cast<CTimer*>(pObject);
        if (nTimerID == -1 || pTimer->GetTimerID() == nTimerID)
            return pTimer->IsExpired();
    }
    return 0;
}

double CTimerManager::GetTimerProgress(CGLElement* pElement, int nTimerID) const
{
    const CObList* pList = FindList(pElement);
    if (!pList)
        return 0.0;
    for (CObject* pObject : pList->m_aObjects)
    {
        auto* pTimer = static_cast<CTimer*>(pObject);
        if (pTimer->GetTimerID() != nTimerID)
            continue;
        // A limit of 0 (or less) is reached as soon as the timer runs; no division by it.
        if (pTimer->GetLimit() <= 0.0)
            return pTimer->IsRunning() ? 1.0 : 0.0;
        return pTimer->GetElapsed() / pTimer->GetLimit();
    }
    return 0.0;
}

void CTimerManager::Step(double dt)
{
    // Timers belong to elements; without the element model installed no element exists.
    const CElementAccess* pAccess = GetElementAccess();
    if (!pAccess)
        return;
    for (std::size_t i = 0; i < m_aTable.size(); ++i)
    {
        CGLElement* pElement = m_aTable[i].first;
        CObList* pList = m_aTable[i].second.get();
        if (!pList)
            continue;
        for (std::size_t j = 0; j < pList->m_aObjects.size(); ++j)
        {
            auto* pTimer = static_cast<CTimer*>(pList->m_aObjects[j]);
            // A stopped timer neither counts nor fires: it is passed over before its owner's
            // power is asked (most of a model's timers wait stopped most of the time).
            if (!pTimer->IsRunning())
                continue;
            const int nFlags = pTimer->GetFlags();
            if (nFlags & CTimer::FLAG_SUSPENDED)
                continue;
            if ((nFlags & CTimer::FLAG_OWNER_POWER) && !pAccess->GetPower(pElement))
                continue;
            if (nFlags & CTimer::FLAG_PARENT_POWER)
            {
                CGLElement* pParent = pAccess->GetParentDevice(pElement);
                if (pParent && !pAccess->GetPower(pParent))
                    continue;
            }
            const double dBefore = pTimer->GetElapsed();
            pTimer->AddTime(dt);
            if (pTimer->CheckFire())
            {
                pAccess->OnTimerExpired(pElement, pTimer->GetTimerID(),
                                        pTimer->GetElapsed() - dBefore);
                if (nFlags & CTimer::FLAG_CYCLIC)
                    pTimer->Rearm(); // the excess over the limit is dropped
            }
        }
    }
}

void CTimerManager::SerializeElementTimers(CArchive& ar, CGLElement* pElement)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(FindList(pElement));
        return;
    }
    CObList* pRead = nullptr;
    ar >> pRead;
    if (!pRead)
        return;
    // The element's entry owns the list and, once checked, its timers: claimed, so the reader of
    // the archive never keeps (and deletes) them a second time.
    ar.ClaimOwnership(pRead);
    std::unique_ptr<CObList> pList(pRead);
    // Only timers belong in the list; anything else is a damaged record.
    for (std::size_t i = 0; i < pList->m_aObjects.size();)
    {
        CObject* pObject = pList->m_aObjects[i];
        if (!pObject)
        {
            pList->m_aObjects.erase(pList->m_aObjects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!pObject->IsKindOf(RUNTIME_CLASS(CTimer)))
        {
            // The list goes; its objects stay, as they may be referenced elsewhere in the archive.
            throw CArchiveException(CArchiveException::badClass,
                                    "A timer list holds an object that is not a timer.");
        }
        ++i;
    }
    for (CObject* pTimer : pList->m_aObjects)
        ar.ClaimOwnership(pTimer);
    // A list read for an element that already has one replaces it. An empty list read is an
    // entry too, so the element's record writes back as it was read.
    RemoveEntry(pElement);
    m_Index[pElement] = m_aTable.size();
    m_aTable.emplace_back(pElement, std::move(pList));
}

void CTimerManager::ParkListedTimers(const CGLElement* pElement)
{
    auto it = m_Index.find(pElement);
    if (it == m_Index.end())
        return;
    std::unique_ptr<CObList> pList = std::move(m_aTable[it->second].second);
    RemoveEntry(pElement); // the entry is empty now: nothing of the list is deleted
    if (pList && !pList->m_aObjects.empty())
    {
        DropParkedTimers(pElement);
        m_Parked[pElement] = std::move(pList);
    }
}

void CTimerManager::UnparkKeptTimers(CGLElement* pElement)
{
    auto it = m_Parked.find(pElement);
    if (it == m_Parked.end())
        return;
    std::unique_ptr<CObList> pList = std::move(it->second);
    m_Parked.erase(it);
    // Timers made for it while it was away (none are) would go with the parked ones.
    RemoveEntry(pElement);
    m_Index[pElement] = m_aTable.size();
    m_aTable.emplace_back(pElement, std::move(pList));
}

void CTimerManager::DropKeptTimers(const CGLElement* pElement)
{
    auto it = m_Parked.find(pElement);
    if (it == m_Parked.end())
        return;
    DeleteObListObjects(*it->second);
    m_Parked.erase(it);
}

void CTimerManager::Serialize(CArchive& ar)
{
    // The record is the version word alone; a reader takes it and needs nothing from it.
    std::int32_t nVersion = m_nVersion;
    if (ar.IsStoring())
        ar << nVersion;
    else
        ar >> nVersion;
}
