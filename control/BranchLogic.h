#pragma once

#include "platform/Object.h"

#include <vector>

class CArchive;
class CGLElement;

// The branch rules an element checks a load against: two lists of rule groups, each group a
// list of text rows. This holds the lists, their switches and the record and does not evaluate
// the rows (categories, operators, station ranges): a list in use answers as an empty list
// does, it never holds.
class CBranchLogic : public CObject
{
    DECLARE_SERIAL(CBranchLogic)
public:
    CBranchLogic();
    ~CBranchLogic() override;
    CBranchLogic(const CBranchLogic&) = delete;
    CBranchLogic& operator=(const CBranchLogic&) = delete;

    void Serialize(CArchive& ar) override;

    void SetOwner(CGLElement* pOwner) { m_pOwner = pOwner; }
    CGLElement* GetOwner() const { return m_pOwner; }

    // Whether the first-branch list is in use; a list not in use is never asked.
    bool IsFirstInUse() const { return m_bUseFirstRules != 0; }
    void SetFirstInUse(bool bUse) { m_bUseFirstRules = bUse ? 1 : 0; }

    // Each makes the load the current one; an empty list gives false.
    bool EvaluateFirst(CGLElement* pLoad);
    bool EvaluateSecond(CGLElement* pLoad);
    bool EvaluateFirstNegatable(CGLElement* pLoad);

    CGLElement* ReleaseLoad(CGLElement* pLoad); // answers the current load before the call
    void ClearLoad() { m_pCurrentLoad = nullptr; }
    CGLElement* GetCurrentLoad() const { return m_pCurrentLoad; }

    int GetFirstRuleCount() const { return static_cast<int>(m_listFirstRules.size()); }

private:
    void DeleteRules();

    std::vector<CObject*> m_listFirstRules;  // rule groups, owned
    std::vector<CObject*> m_listSecondRules; // rule groups, owned
    int m_bUseFirstRules = 0;
    int m_bUseSecondRules = 0;
    int m_nModeFlags = 5; // 1: first list holds when any group holds; 4: same, second list
    CGLElement* m_pOwner = nullptr;
    CGLElement* m_pCurrentLoad = nullptr;
    int m_nRangeFrom = 0, m_nRangeTo = 0;
};

void RegisterControlClasses(CRuntimeRegistry& reg);
