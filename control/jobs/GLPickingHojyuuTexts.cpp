// The picking-and-replenishment manager's pattern texts: when a picking pattern rules the
// manager, the pattern builder chooses a job's key and records, and the section builder turns
// the records into instruction lines, each of the pattern's first ten sections after its own
// sort, filter, thinning and grouping of the records.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Safeguards.h"

namespace
{
// The pattern's first ten sections steer the builder; the others are never expanded by it.
constexpr int kPatternSections = 10;

// A 1-based column number of the pattern as a row index (-1 reads empty everywhere).
int RowIndex(int nColumnNumber)
{
    return nColumnNumber >= 1 ? nColumnNumber - 1 : -1;
}
} // namespace

// ---- The pattern builder ----

bool CGLPickingHojyuuJM::BuildPatternJobText(CGLElement* pWorker, const std::string& strKey,
                                             CJobInfo& job)
{
    if (m_pPickingPattern == nullptr)
        return false;
    const int nOrder = OrderMode(*m_pPickingPattern);
    const int nKind = RequestKind(*m_pPickingPattern);
    CRowList records;
    std::string strPassed;
    bool bFound = false;
    if (nOrder == 0 && nKind == 2)
    {
        strPassed = job.m_strTag;
        bFound = GetJobRows(records, strPassed);
    }
    else if (nOrder == 0 && nKind == 3)
    {
        strPassed = strKey;
        bFound = std::find(m_lstPendingJobKeys.begin(), m_lstPendingJobKeys.end(), strKey) !=
                     m_lstPendingJobKeys.end() &&
                 TakeNextJobKey(records, strKey, m_lstPendingJobKeys, false, 0, job);
    }
    else if (nOrder == 0 && (nKind == 0 || nKind == 1))
    {
        if (m_lstPendingJobKeys.empty())
            return false;
        strPassed = m_lstPendingJobKeys.front();
        bFound = TakeNextJobKey(records, strKey, m_lstPendingJobKeys, true, 0, job);
    }
    else if (nOrder == 1 && (nKind == 0 || nKind == 1))
    {
        if (m_lstAreaKeys.empty())
            return false;
        strPassed = m_lstAreaKeys.front();
        bFound = TakeNextJobKey(records, strKey, m_lstAreaKeys, true, 1, job);
    }
    else if (nOrder == 1 && nKind == 2)
    {
        if (m_lstAreaKeys.empty())
            return false;
        strPassed = strKey;
        bFound = TakeNextJobKey(records, strKey, m_lstAreaKeys, false, 1, job);
    }
    else if (nOrder == 2)
    {
        CGLElement* pCart = FindNamedElement(job.m_strLoadName);
        if (pCart == nullptr)
            return false;
        strPassed = strKey;
        CTextList containers;
        bFound = SelectStationRows(strKey, pCart->GetMarkText(), records, containers);
    }
    if (!bFound)
        return false;
    BuildRecordJobText(pWorker, records, strPassed, job);
    return true;
}

// ---- The section builder ----

CGLPickingHojyuuJM::SSectionKeys
CGLPickingHojyuuJM::SectionKeysOf(const CPickingPatternSectionInfo& d, const CPickingPatternInfo& p)
{
    SSectionKeys keys;
    int nFlag = 0;
    if (d.m_nPrimaryKey >= 1 && d.m_nPrimaryKey <= 6)
    {
        keys.bKey1 = true;
        keys.nColumn1 = RowIndex(d.SelectColumn(1, p.m_nColumnPos, nFlag));
        keys.bNumeric1 = nFlag != 0;
    }
    if (d.m_nSecondaryKey >= 1 && d.m_nSecondaryKey <= 6)
    {
        keys.bKey2 = true;
        keys.nColumn2 = RowIndex(d.SelectColumn(2, p.m_nColumnPos, nFlag));
        keys.bNumeric2 = nFlag != 0;
    }
    return keys;
}

void CGLPickingHojyuuJM::BuildSectionTexts(CGLElement* pWorker, const CRowList& records,
                                           const std::string& /*strKey*/,
                                           const CPickingPatternInfo& pattern)
{
    m_nStepNo = 1;
    for (int n = 0; n < kPatternSections; ++n)
    {
        const CPickingPatternSectionInfo& d = pattern.m_Sections[n];
        const SSectionKeys keys = SectionKeysOf(d, pattern);
        // The records are shared by every list; only the lists are made and dropped.
        CRowList B = records;
        if (d.HasKeys())
        {
            CRowList sorted;
            if (SortRecordsByKeys(B, d, keys, sorted))
                B.swap(sorted);
        }
        if (d.m_nStage2 != 0)
        {
            CRowList kept;
            FilterRecords(B, d.m_nStage2, pattern, kept);
            B.swap(kept);
        }
        if (d.m_nStage3 != 0)
        {
            CRowList kept;
            if (ThinRecords(B, d.m_nStage3, keys, kept))
                B.swap(kept);
        }
        CRowGroups groups;
        bool bGrouped = false;
        if (d.m_nStage4 != 0)
            bGrouped = GroupRecords(B, d, keys, pattern, groups);
        if (!bGrouped)
            for (CStringArray* pRecord : B)
                groups.push_back({pRecord});
        ExpandSectionForRecords(n, m_abUsesPickingInfo[static_cast<std::size_t>(n)],
                                m_abUsesDeliverInfo[static_cast<std::size_t>(n)], groups, bGrouped,
                                pWorker);
    }
}

// ---- Sort ----

bool CGLPickingHojyuuJM::KeyLess(const std::string& a, const std::string& b, bool bNumeric)
{
    return bNumeric ? qtext::Atoi(a) < qtext::Atoi(b) : a < b;
}

bool CGLPickingHojyuuJM::KeyEqual(const std::string& a, const std::string& b, bool bNumeric)
{
    return bNumeric ? qtext::Atoi(a) == qtext::Atoi(b) : a == b;
}

bool CGLPickingHojyuuJM::SortRecordsByKeys(const CRowList& records,
                                           const CPickingPatternSectionInfo& d,
                                           const SSectionKeys& keys, CRowList& out)
{
    out.clear();
    // A key code outside the six columns (and 0, not set) is a broken description: the sort
    // keeps no record, and the section is expanded for none.
    const auto known = [](int nCode) { return nCode >= 0 && nCode <= 6; };
    if (!known(d.m_nPrimaryKey) || !known(d.m_nSecondaryKey))
        return true;
    // A sort by the second key alone names no first column: the step is left out.
    if (!keys.bKey1)
        return false;
    const auto reaches = [](const CStringArray* p, int nColumn)
    { return nColumn < 0 || static_cast<std::size_t>(nColumn) < p->m_aTexts.size(); };
    const bool bAllReach = std::all_of(records.begin(), records.end(),
                                       [&](const CStringArray* p)
                                       {
                                           return p != nullptr && reaches(p, keys.nColumn1) &&
                                                  (!keys.bKey2 || reaches(p, keys.nColumn2));
                                       });
    if (!bAllReach)
    {
        // Short records take the keys of the record before them in the list: insert one by
        // one as the rule walks the list.
        for (CStringArray* pRecord : records)
            if (pRecord != nullptr)
                InsertRecordSorted(out, pRecord, keys);
        return true;
    }
    // Every record has its own keys: the insertion walk is then exactly a stable ascending
    // order, made without walking the list for every record.
    out = records;
    std::stable_sort(out.begin(), out.end(),
                     [&](const CStringArray* a, const CStringArray* b)
                     {
                         const std::string& a1 = Column(*a, keys.nColumn1);
                         const std::string& b1 = Column(*b, keys.nColumn1);
                         if (KeyLess(a1, b1, keys.bNumeric1))
                             return true;
                         if (!keys.bKey2 || !KeyEqual(a1, b1, keys.bNumeric1))
                             return false;
                         return KeyLess(Column(*a, keys.nColumn2), Column(*b, keys.nColumn2),
                                        keys.bNumeric2);
                     });
    return true;
}

void CGLPickingHojyuuJM::InsertRecordSorted(CRowList& list, CStringArray* pRecord,
                                            const SSectionKeys& keys)
{
    const std::string& new1 = Column(*pRecord, keys.nColumn1);
    const std::string& new2 = keys.bKey2 ? Column(*pRecord, keys.nColumn2) : std::string();
    const std::string* pLast1 = nullptr;
    const std::string* pLast2 = nullptr;
    static const std::string kEmptyKey;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        const CStringArray& e = **it;
        // A listed record too short for a key takes that of the record before it.
        const bool bReach1 =
            keys.nColumn1 >= 0 && static_cast<std::size_t>(keys.nColumn1) < e.m_aTexts.size();
        const std::string& e1 = bReach1 ? e.m_aTexts[static_cast<std::size_t>(keys.nColumn1)]
                                        : (pLast1 != nullptr ? *pLast1 : kEmptyKey);
        pLast1 = &e1;
        const std::string* pE2 = &kEmptyKey;
        if (keys.bKey2)
        {
            const bool bReach2 =
                keys.nColumn2 >= 0 && static_cast<std::size_t>(keys.nColumn2) < e.m_aTexts.size();
            pE2 = bReach2 ? &e.m_aTexts[static_cast<std::size_t>(keys.nColumn2)]
                          : (pLast2 != nullptr ? pLast2 : &kEmptyKey);
            pLast2 = pE2;
        }
        if (KeyLess(new1, e1, keys.bNumeric1) ||
            (keys.bKey2 && KeyEqual(new1, e1, keys.bNumeric1) &&
             KeyLess(new2, *pE2, keys.bNumeric2)))
        {
            list.insert(it, pRecord);
            return;
        }
    }
    list.push_back(pRecord);
}

// ---- Filter and thinning ----

bool CGLPickingHojyuuJM::IsDuplicateRecord(const CRowList& kept, const CStringArray& record)
{
    return std::any_of(kept.begin(), kept.end(),
                       [&](const CStringArray* p) { return p->m_aTexts == record.m_aTexts; });
}

void CGLPickingHojyuuJM::FilterRecords(const CRowList& records, int nMode,
                                       const CPickingPatternInfo& p, CRowList& out)
{
    out.clear();
    if (nMode == 1 || nMode == 2)
    {
        // Location A (c5) or location B (c6) given: a text that is not blank.
        const int nColumn = RowIndex(p.m_nColumnPos[nMode == 1 ? 4 : 5]);
        for (CStringArray* pRecord : records)
            if (!qtext::Trimmed(Column(*pRecord, nColumn)).empty())
                out.push_back(pRecord);
    }
    else if (nMode == 3)
    {
        for (CStringArray* pRecord : records)
            if (!IsDuplicateRecord(out, *pRecord))
                out.push_back(pRecord);
    }
}

bool CGLPickingHojyuuJM::ThinRecords(const CRowList& records, int nMode, const SSectionKeys& keys,
                                     CRowList& out)
{
    out.clear();
    // Thinning by keys that name no column has nothing to compare: the step is left out.
    if ((nMode == 2 && !keys.bKey1) || (nMode == 3 && (!keys.bKey1 || !keys.bKey2)))
        return false;
    if (nMode == 1)
    {
        if (!records.empty())
            out.push_back(records.front());
        return true;
    }
    if (nMode != 2 && nMode != 3)
        return true; // keeps nothing
    const CStringArray* pPrevious = nullptr;
    for (CStringArray* pRecord : records)
    {
        bool bKeep = pPrevious == nullptr ||
                     Column(*pRecord, keys.nColumn1) != Column(*pPrevious, keys.nColumn1);
        if (!bKeep && nMode == 3)
            bKeep = Column(*pRecord, keys.nColumn2) != Column(*pPrevious, keys.nColumn2);
        if (bKeep)
            out.push_back(pRecord);
        pPrevious = pRecord;
    }
    return true;
}

// ---- Grouping ----

bool CGLPickingHojyuuJM::GroupRecords(const CRowList& records, const CPickingPatternSectionInfo& d,
                                      const SSectionKeys& keys, const CPickingPatternInfo& p,
                                      CRowGroups& groups)
{
    groups.clear();
    const int nMode = d.m_nStage4;
    if (nMode < 1 || nMode > 3)
        return true; // no group: the section is expanded for nothing
    // The ID (c1), location A (c5) or location B (c6).
    static constexpr int kGroupColumn[4] = {0, 0, 4, 5};
    const int nColumn = RowIndex(p.m_nColumnPos[kGroupColumn[nMode]]);
    if (d.m_nSecondaryKey != 0)
    {
        if (!keys.bKey1 || !keys.bKey2)
            return false; // keys that name no column: the step is left out
        GroupByColumnPerKeys(records, nColumn, keys, groups);
    }
    else if (d.m_nPrimaryKey != 0)
    {
        if (!keys.bKey1)
            return false;
        GroupByColumnPerKey(records, nColumn, keys, groups);
    }
    else
        GroupByColumn(records, nColumn, groups);
    return true;
}

namespace
{
// Groups in order of first appearance; the current set starts afresh whenever the record's
// keys differ from the previous record's (never without keys).
template <class TNewSet>
void GroupInto(const CGLPickingHojyuuJM::CRowList& records, int nColumn,
               CGLPickingHojyuuJM::CRowGroups& groups, TNewSet&& startsNewSet)
{
    std::unordered_map<std::string, std::size_t> current;
    const CStringArray* pPrevious = nullptr;
    for (CStringArray* pRecord : records)
    {
        if (startsNewSet(pPrevious, pRecord))
            current.clear();
        pPrevious = pRecord;
        const std::string& V = CGLPickingHojyuuJM::Column(*pRecord, nColumn);
        const auto [it, bNew] = current.try_emplace(V, groups.size());
        if (bNew)
            groups.push_back({pRecord});
        else
            groups[it->second].push_back(pRecord);
    }
}
} // namespace

void CGLPickingHojyuuJM::GroupByColumn(const CRowList& records, int nColumn, CRowGroups& groups)
{
    GroupInto(records, nColumn, groups,
              [](const CStringArray*, const CStringArray*) { return false; });
}

void CGLPickingHojyuuJM::GroupByColumnPerKey(const CRowList& records, int nColumn,
                                             const SSectionKeys& keys, CRowGroups& groups)
{
    GroupInto(records, nColumn, groups,
              [&](const CStringArray* pPrevious, const CStringArray* pRecord)
              {
                  return pPrevious == nullptr ||
                         Column(*pRecord, keys.nColumn1) != Column(*pPrevious, keys.nColumn1);
              });
}

void CGLPickingHojyuuJM::GroupByColumnPerKeys(const CRowList& records, int nColumn,
                                              const SSectionKeys& keys, CRowGroups& groups)
{
    GroupInto(records, nColumn, groups,
              [&](const CStringArray* pPrevious, const CStringArray* pRecord)
              {
                  return pPrevious == nullptr ||
                         Column(*pRecord, keys.nColumn1) != Column(*pPrevious, keys.nColumn1) ||
                         Column(*pRecord, keys.nColumn2) != Column(*pPrevious, keys.nColumn2);
              });
}

// ---- Expansion ----

void CGLPickingHojyuuJM::ExpandSectionForRecords(int n, int bPicking, int bDeliver,
                                                 const CRowGroups& groups, bool bGrouped,
                                                 CGLElement* pWorker)
{
    // The section's records: every record while they are expanded one by one; for groups,
    // the records of the groups not yet expanded.
    CRowList all;
    for (const CRowList& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    std::size_t nDone = 0;
    CRowList remaining;
    for (const CRowList& group : groups)
    {
        if (group.empty())
            continue;
        CObList picking, deliver;
        if (bPicking != 0)
            CollectPickingInfo(group, picking);
        if (bDeliver != 0)
            CollectDeliverInfo(group, deliver);
        if (bGrouped)
        {
            remaining.assign(all.begin() + static_cast<std::ptrdiff_t>(nDone), all.end());
            ExpandSectionLines(n, remaining, group.front(), picking, deliver, group, pWorker);
        }
        else
            ExpandSectionLines(n, all, group.front(), picking, deliver, group, pWorker);
        nDone += group.size();
        ++m_nStepNo;
    }
}

void CGLPickingHojyuuJM::ExpandSectionLines(int n, const CRowList& sectionRecords,
                                            const CStringArray* pRecord, CObList& picking,
                                            CObList& deliver, const CRowList& recordList,
                                            CGLElement* pWorker)
{
    SGiven given;
    if (n >= 0 && n < SECTION_COUNT)
        for (const std::string& strLine : m_alstSubcommand[static_cast<std::size_t>(n)])
            if (!ExpandSubcommandLine(strLine, sectionRecords, pRecord, picking, deliver, pWorker,
                                      given, recordList))
                m_CommandList[0].push_back(strLine);
    if (!given.bPicking)
        DeleteObListObjects(picking);
    if (!given.bDeliver)
        DeleteObListObjects(deliver);
    if (m_bPatternMultiJob == 0)
        return;
    // A multi-job hand-out keeps each record's lines as instructions with that record's values.
    SetCurrentRecordFields(pRecord);
    RefreshSystemVariables(pWorker);
    AppendCommandLines(1, false, false);
    CopyLineList(m_lstExtraLines, m_CommandList[0]);
    m_CommandList[0].clear();
}
