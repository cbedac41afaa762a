#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

class CGLElement;

// A slip: a key and, per item key, a planned and a done count. Part sources build slips; the
// slip manager counts the loads that arrive against them.
class CDenpyou : public CObject
{
    DECLARE_SERIAL(CDenpyou)
public:
    CDenpyou() = default;
    ~CDenpyou() override;
    CDenpyou(const CDenpyou&) = delete;
    CDenpyou& operator=(const CDenpyou&) = delete;

    void Serialize(CArchive& ar) override;

    const std::string& GetKey() const { return m_strKey; }
    void SetKey(const std::string& strKey) { m_strKey = strKey; }

    // Adds to the planned count of an item (a new item starts with nothing done).
    void AddCount(const std::string& strItem, int nCount);
    // Adds to the done count; true when the slip is complete. bComplete reports that this item
    // reached its plan exactly. An unknown item and a count past the plan are reported.
    bool CountDone(const std::string& strItem, int nCount, bool& bComplete);
    // Counts a carton by its item code (its group text) and a pallet by its sorting code, each
    // with its pieces; other loads do not count.
    bool AddLoad(CGLElement* pLoad, bool& bComplete);
    // Whether every item's count at nIndex (0 planned, 1 done) reaches its plan.
    bool IsComplete(int nIndex) const;

    std::string m_strKey;
    CMapStringToOb m_Items; // item key -> owned CWordArray [planned, done]
    std::int32_t m_bChanged = 0;
    std::int32_t m_nVersion = 1;
};

void RegisterSlipClasses(CRuntimeRegistry& reg);
