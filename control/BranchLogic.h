#pragma once

#include "control/DepalRule.h"
#include "platform/BlockStorage.h"
#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;
class CGLElement;

// The branch rules an element checks a load against: two lists of rule groups, each group a list
// of text rows. A list holds by AND or OR over its groups, a group over its rows; a row tests the
// load, a device on the owner's "ControlConnect1", or is answered by the owner.
class CBranchLogic : public CObject
{
    DECLARE_SERIAL(CBranchLogic)
public:
    CBranchLogic();
    ~CBranchLogic() override;
    CBranchLogic(const CBranchLogic&) = delete;
    CBranchLogic& operator=(const CBranchLogic&) = delete;
    // Its conveyor asks it in every sub-step: it lives beside the elements.
    static void* operator new(std::size_t nSize)
    {
        return BlockStorage::New(nSize, alignof(std::max_align_t));
    }
    static void operator delete(void* p, std::size_t nSize) noexcept
    {
        BlockStorage::Delete(p, nSize, alignof(std::max_align_t));
    }

    void Serialize(CArchive& ar) override;

    void SetOwner(CGLElement* pOwner) { m_pOwner = pOwner; }
    CGLElement* GetOwner() const { return m_pOwner; }

    // Whether the first-branch list is in use; a list not in use is never asked.
    bool IsFirstInUse() const { return m_bUseFirstRules != 0; }
    // What a step about to evaluate the first list fetches ahead.
    const void* PrefetchAddress() const { return &m_listFirstRules; }
    void SetFirstInUse(bool bUse)
    {
        m_bUseFirstRules = bUse ? 1 : 0;
        WriteFirstInUseCopy();
    }
    // An owner that asks the first switch in every sub-step keeps a copy of it in its own lines,
    // which these rules write from now on whenever the switch is set or read; the owner outlives
    // its rules.
    void KeepFirstInUseCopy(std::uint8_t* pCopy)
    {
        m_pFirstInUseCopy = pCopy;
        WriteFirstInUseCopy();
    }

    // Each makes the load the current one; an empty list gives false.
    bool EvaluateFirst(CGLElement* pLoad);
    bool EvaluateSecond(CGLElement* pLoad);
    bool EvaluateFirstNegatable(CGLElement* pLoad);

    // Station rows only: whether the load (or, with none, the current load) is pending at the
    // stations of the list, combined by the OR bit and in-use flag of kind 1 or 2; other
    // load-information rows hold, other rows do not.
    bool MatchRules(const std::vector<CDepalRule*>& list, int nKind, CGLElement* pLoad);
    // When MatchRules holds, clears the load's pending stations of the list; true when every
    // group cleared at least one.
    bool ApplyRules(const std::vector<CDepalRule*>& list, int nKind, CGLElement* pLoad);

    CGLElement* ReleaseLoad(CGLElement* pLoad); // answers the current load before the call
    void ClearLoad() { m_pCurrentLoad = nullptr; }
    CGLElement* GetCurrentLoad() const { return m_pCurrentLoad; }

    void SetSecondInUse(bool bUse) { m_bUseSecondRules = bUse ? 1 : 0; }
    void SetModeFlags(int nFlags) { m_nModeFlags = nFlags; }
    int GetModeFlags() const { return m_nModeFlags; }
    // The list of kind 1 (first branch) or 2 (second branch); the rule set owns its groups.
    std::vector<CDepalRule*>& GetRules(int nKind)
    {
        return nKind == 2 ? m_listSecondRules : m_listFirstRules;
    }
    int GetFirstRuleCount() const { return static_cast<int>(m_listFirstRules.size()); }
    int GetRangeFrom() const { return m_nRangeFrom; }
    int GetRangeTo() const { return m_nRangeTo; }

private:
    enum class ERowTest
    {
        PLAIN,     // the row's own answer
        NEGATABLE, // the answer compared with the row's keep flag
        STATIONS,  // station rows only
    };
    bool EvaluateList(const std::vector<CDepalRule*>& list, int nKind, ERowTest nTest,
                      CGLElement* pLoad);
    bool EvaluateRow(const SRuleRow& row);
    bool EvaluateDeviceRow(const SRuleRow& row, CGLElement* pDevice);
    bool EvaluateLoadRow(const SRuleRow& row);
    bool MatchStationRow(const SRuleRow& row, CGLElement* pLoad);
    int GetStationIndex(const SRuleRow& row);
    void ConvertOldRows();
    void DeleteRules();
    void WriteFirstInUseCopy()
    {
        if (m_pFirstInUseCopy != nullptr)
            *m_pFirstInUseCopy = m_bUseFirstRules != 0 ? 1 : 0;
    }

    std::vector<CDepalRule*> m_listFirstRules;  // owned
    std::vector<CDepalRule*> m_listSecondRules; // owned
    int m_bUseFirstRules = 0;
    int m_bUseSecondRules = 0;
    int m_nModeFlags = 5; // 1: first list holds when any group holds; 4: same, second list
    CGLElement* m_pOwner = nullptr;
    CGLElement* m_pCurrentLoad = nullptr;
    int m_nRangeFrom = 0, m_nRangeTo = 0;
    std::uint8_t* m_pFirstInUseCopy = nullptr;
};
