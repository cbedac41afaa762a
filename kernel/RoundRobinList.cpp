#include "kernel/RoundRobinList.h"

#include "platform/Archive.h"
#include "platform/ObList.h"

#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CRoundRobinList, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ROUNDROBIN_V1 = 1,       // index
    ROUNDROBIN_V2_SAVED = 2, // + saved index
    ROUNDROBIN_VERSION = ROUNDROBIN_V2_SAVED,
};
} // namespace

CRoundRobinList::CRoundRobinList()
{
    Init();
}

void CRoundRobinList::Init()
{
    m_pList = nullptr;
    m_nVersion = ROUNDROBIN_VERSION;
    m_nIndex = -1;
    m_nSavedIndex = -1;
}

void CRoundRobinList::SetList(CObList* pList)
{
    m_pList = pList;
    m_nIndex = 0;
}

int CRoundRobinList::SaveIndex()
{
    m_nSavedIndex = m_nIndex;
    return m_nSavedIndex;
}

CObject* CRoundRobinList::GetNextOfKind(const CRuntimeClass* pClass)
{
    if (!m_pList || m_pList->m_aObjects.empty())
        return nullptr;
    const int n = static_cast<int>(m_pList->m_aObjects.size());
    // A position below 0 (a new cursor's -1, or one set through SetIndex) starts at the head too.
    if (m_nIndex > n + 1 || m_nIndex < 0)
        m_nIndex = 0;
    auto matches = [pClass](const CObject* pObject)
    { return pObject && (!pClass || pObject->IsKindOf(pClass)); };
    const int nStart = m_nIndex;
    while (m_nIndex < n)
    {
        CObject* pObject = m_pList->m_aObjects[static_cast<std::size_t>(m_nIndex++)];
        if (matches(pObject))
            return pObject;
    }
    // From the head again, up to where the first pass began.
    m_nIndex = 0;
    while (m_nIndex < nStart && m_nIndex < n)
    {
        CObject* pObject = m_pList->m_aObjects[static_cast<std::size_t>(m_nIndex++)];
        if (matches(pObject))
            return pObject;
    }
    return nullptr;
}

CObject* CRoundRobinList::GetNextAt(int& i)
{
    if (!m_pList || m_pList->m_aObjects.empty())
    {
        i = -1;
        return nullptr;
    }
    const int n = static_cast<int>(m_pList->m_aObjects.size());
    if (i + 1 > n || i < 0)
        i = 0;
    CObject* pObject = m_pList->m_aObjects[static_cast<std::size_t>(i)];
    ++i;
    if (!pObject)
    {
        pObject = m_pList->m_aObjects.front();
        i = 1;
    }
    if (i + 1 > n)
        i = 0;
    if (i == m_nSavedIndex)
        i = -1; // full circle
    if (i != -1)
        m_nIndex = i;
    return pObject;
}

void CRoundRobinList::Serialize(CArchive& ar)
{
    // The word only tells the first layout from the later one: any later word reads alike.
    const int nVer =
        ar.SerializeVersion(ROUNDROBIN_VERSION, CArchive::EVERY_VERSION, "CRoundRobinList");
    ar.Field<std::int32_t>(m_nIndex);
    ar.Field<std::int32_t>(nVer, ROUNDROBIN_V2_SAVED, m_nSavedIndex);
}
