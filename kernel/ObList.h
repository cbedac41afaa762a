#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <vector>

// A list of object references in the model format's object-list form: stored as a count and
// then each object through the archive's object writer. The list does not own its objects;
// an owner that does frees them with DeleteObListObjects.
class CObList : public CObject
{
    DECLARE_SERIAL(CObList)
public:
    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    void Serialize(CArchive& ar) override;

    std::size_t GetCount() const { return m_aItems.size(); }
    bool IsEmpty() const { return m_aItems.empty(); }
    CObject* GetAt(std::size_t nIndex) const { return m_aItems[nIndex]; }
    CObject* GetHead() const { return m_aItems.empty() ? nullptr : m_aItems.front(); }
    void AddTail(CObject* pObject) { m_aItems.push_back(pObject); }
    void AddHead(CObject* pObject) { m_aItems.insert(m_aItems.begin(), pObject); }
    void RemoveAt(std::size_t nIndex) { m_aItems.erase(m_aItems.begin() + nIndex); }
    bool RemoveFirst(const CObject* pObject);   // removes its first occurrence; false when absent
    void RemoveAll() { m_aItems.clear(); }

    std::vector<CObject*>::const_iterator begin() const { return m_aItems.begin(); }
    std::vector<CObject*>::const_iterator end() const { return m_aItems.end(); }

private:
    std::vector<CObject*> m_aItems;
};

// Deletes every non-null object of the list in list order, then empties the list.
void DeleteObListObjects(CObList& list);
