#include "kernel/ObList.h"

#include "platform/Archive.h"

#include <algorithm>

IMPLEMENT_SERIAL(CObList, CObject, 0)

bool CObList::RemoveFirst(const CObject* pObject)
{
    auto it = std::find(m_aItems.begin(), m_aItems.end(), pObject);
    if (it == m_aItems.end())
        return false;
    m_aItems.erase(it);
    return true;
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_aItems.size()));
        for (CObject* pObject : m_aItems)
            ar.WriteObject(pObject);
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);   // every reference takes at least its tag word
    for (std::uint32_t i = 0; i < nCount; ++i)
        m_aItems.push_back(ar.ReadObject(RUNTIME_CLASS(CObject)));
}

void DeleteObListObjects(CObList& list)
{
    for (CObject* pObject : list)
        delete pObject;
    list.RemoveAll();
}
