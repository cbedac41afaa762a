/*
 * Decides whether a load takes a branch by testing two lists of rule groups, and registers the
 * control classes. The public evaluations funnel into EvaluateList, which combines rows into
 * groups and groups into one answer; each row is then judged from the current load, a device
 * connected to the owner, or the owner itself. The current load and the last station range are
 * members shared between these steps, so judging a load changes the object. ApplyRules goes
 * further and clears the matched station marks on the load. Serialize keeps the rules in the model
 * and converts rows of old records.
 */
#include "control/BranchLogic.h"

#include "control/BatchFileReader.h"
#include "control/Denpyou.h"
#include "control/GLFlowController.h"
#include "control/GLPowerControler.h"
#include "control/GLSensor.h"
#include "control/batch/GLBatchDevice.h"
#include "control/service/RegisterServiceClasses.h"
#include "devices/RegisterAllClasses.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBranchLogic, CObject, 1)

namespace
{
// Versions of the branch logic record.
enum : int
{
    BRANCH_V2_SENSE = 2,   // load-count operators and sensor words in their present sense
    BRANCH_V3_RANGE = 3,   // + range from and to, and the load being judged
    BRANCH_V4_NO_LOAD = 4, // the load being judged is no longer stored
    BRANCH_VERSION = BRANCH_V4_NO_LOAD,
};
} // namespace

void RegisterControlClasses(CRuntimeRegistry& reg)
{
    reg.Add<CBranchLogic>();
    reg.Add<CDepalRule>();
    reg.Add<CDeliveryInfo>();
    reg.Add<CBatchFileReader>();
    reg.Add<CGLPowerControler>();
    reg.Add<CGLSensor>();
    reg.Add<CGLFlowController>();
    RegisterSlipClasses(reg);
    // Batch devices and their expressions.
    RegisterBatchDeviceClasses(reg);
    // Passing gates and service devices.
    RegisterServiceClasses(reg);
}

namespace
{
// The owner's connection list in which a device row looks for the device it names.
const std::string CONTROL_CONNECT1 = "ControlConnect1";
} // namespace

CBranchLogic::CBranchLogic() = default;

CBranchLogic::~CBranchLogic()
{
    DeleteRules();
}

// Clearing after the deletes matters because Serialize refills the same lists: a pointer left
// behind would be deleted a second time. A null entry from a damaged record does no harm here.
void CBranchLogic::DeleteRules()
{
    for (CDepalRule* p : m_listFirstRules)
        delete p;
    for (CDepalRule* p : m_listSecondRules)
        delete p;
    m_listFirstRules.clear();
    m_listSecondRules.clear();
}

bool CBranchLogic::EvaluateFirst(CGLElement* pLoad)
{
    // EvaluateLoadRow reads this member, not an argument, so it must be set before the rows are
    // judged. It still points to the load after the return, until another evaluation replaces it
    // or ReleaseLoad drops it.
    m_pCurrentLoad = pLoad;
    return EvaluateList(m_listFirstRules, 1, ERowTest::PLAIN, pLoad);
}

bool CBranchLogic::EvaluateSecond(CGLElement* pLoad)
{
    m_pCurrentLoad = pLoad;
    return EvaluateList(m_listSecondRules, 2, ERowTest::PLAIN, pLoad);
}

// As EvaluateFirst, but a row whose m_bKeep is false counts as holding when its test fails.
bool CBranchLogic::EvaluateFirstNegatable(CGLElement* pLoad)
{
    m_pCurrentLoad = pLoad;
    return EvaluateList(m_listFirstRules, 1, ERowTest::NEGATABLE, pLoad);
}

// Looks at station rows only and leaves the current load as it was. nKind does not choose the
// list, which the caller passes; it chooses the in-use switch and the and/or flag applied to it.
bool CBranchLogic::MatchRules(const std::vector<CDepalRule*>& list, int nKind, CGLElement* pLoad)
{
    return EvaluateList(list, nKind, ERowTest::STATIONS, pLoad);
}

// Matches first and changes the load only after a match. True means that each group cleared at
// least one mark; with an or-list a group that did not match can make the answer false although
// marks of another group were cleared.
bool CBranchLogic::ApplyRules(const std::vector<CDepalRule*>& list, int nKind, CGLElement* pLoad)
{
    if (pLoad == nullptr || !MatchRules(list, nKind, pLoad))
        return false;
    bool bAll = true;
    for (CDepalRule* pGroup : list)
    {
        bool bApplied = false;
        for (const SRuleRow& row : pGroup->GetCompiledRows())
        {
            // Takes the station rows that MatchStationRow tests against the load; a row naming a
            // device in cell 1 is passed over.
            if (row.m_nCategory != SRuleRow::LOAD_INFO || row.m_nItem != SRuleRow::STATION ||
                !row.Cell(1).empty())
                continue;
            const int nIndex = GetStationIndex(row);
            // A station named by two rows is cleared by the first one; the second finds the mark
            // gone and leaves it alone.
            if (pLoad->IsMarkSet(nIndex))
            {
                pLoad->SetMark(nIndex); // clears the station's flag
                bApplied = true;
            }
        }
        bAll = bAll && bApplied;
    }
    return bAll;
}

bool CBranchLogic::EvaluateList(const std::vector<CDepalRule*>& list, int nKind, ERowTest nTest,
                                CGLElement* pLoad)
{
    // An empty or switched-off list answers false, even where its groups are joined by "and", so
    // the result after the loop needs at least one group.
    if (list.empty() || (nKind == 2 ? m_bUseSecondRules : m_bUseFirstRules) == 0)
        return false;
    // Bit 1 joins the groups of the first list by "or", bit 4 those of the second. With flags 4
    // the second list holds as soon as one group holds, while the first needs all of its groups.
    const bool bOrList = (m_nModeFlags & (nKind == 2 ? 4 : 1)) != 0;
    for (CDepalRule* pGroup : list)
    {
        const bool bOrGroup = pGroup->IsOrGroup();
        // The answer of a group in which no row decides: an and-group without rows holds, an
        // or-group without rows does not.
        bool bGroup = !bOrGroup;
        for (const SRuleRow& row : pGroup->GetCompiledRows())
        {
            bool bHolds = false;
            if (nTest == ERowTest::STATIONS)
                bHolds = MatchStationRow(row, pLoad);
            else if (nTest == ERowTest::NEGATABLE)
                bHolds = EvaluateRow(row) == row.m_bKeep;
            else
                bHolds = EvaluateRow(row);
            // A true row settles an or-group and a false row an and-group; the rows after it are
            // not evaluated, so they do not set the station range either.
            if (bHolds == bOrGroup)
            {
                bGroup = bOrGroup;
                break;
            }
        }
        // The same short cut one level up: for groups false, true an or-list goes on to the second
        // and returns true, an and-list returns false at the first.
        if (bGroup == bOrList)
            return bOrList;
    }
    return !bOrList;
}

bool CBranchLogic::EvaluateRow(const SRuleRow& row)
{
    const std::vector<std::string>& texts = *row.m_pTexts;
    // Relies on the order of the categories: one numbered below POWER never reaches
    // EvaluateDeviceRow.
    const bool bDeviceRow = row.m_nCategory >= SRuleRow::POWER;
    if (!row.Cell(1).empty())
    {
        if (bDeviceRow && m_pOwner != nullptr)
        {
            CConnectionPos pos = FindConnection(m_pOwner, CONTROL_CONNECT1);
            // The first connected device of that name decides. When none has it, the row falls
            // through to the owner's own test below.
            while (pos)
            {
                CGLElement* pDevice = GetNextConnection(CONTROL_CONNECT1, pos);
                if (pDevice != nullptr && pDevice->m_strName == row.Cell(1))
                    return EvaluateDeviceRow(row, pDevice);
            }
        }
    }
    else if (row.m_nCategory != SRuleRow::OTHER && !bDeviceRow)
        return EvaluateLoadRow(row);
    // Rows left over go to the owner: those of category OTHER, device rows without a device found,
    // and load rows with cell 1 filled. Without an owner they are false.
    return m_pOwner != nullptr && m_pOwner->MatchesLoadRule(this, texts, row.m_bPattern ? 1 : 0);
}

bool CBranchLogic::EvaluateDeviceRow(const SRuleRow& row, CGLElement* pDevice)
{
    bool bState = false;
    switch (row.m_nCategory)
    {
    case SRuleRow::LOAD_COUNT:
        return row.Compare(pDevice->GetWorkCount());
    case SRuleRow::POWER:
        bState = pDevice->GetPower() != 0;
        break;
    case SRuleRow::SENSOR:
        bState = pDevice->IsPowered() != 0;
        break;
    case SRuleRow::FULL:
        bState = pDevice->IsFull() != 0;
        break;
    default:
        return false;
    }
    // Item 1 asks for the state, item 2 for its opposite; another item is false in either state.
    return row.m_nItem == 1 ? bState : row.m_nItem == 2 && !bState;
}

bool CBranchLogic::EvaluateLoadRow(const SRuleRow& row)
{
    // A section conveyor hands in its head pallet, the first load it holds, so the current load
    // is the target load for every owner.
    CGLElement* pLoad = m_pCurrentLoad;
    // Without a load the test is false whatever it asks, even "not done"; a negated row then
    // holds.
    if (pLoad == nullptr)
        return false;
    switch (row.m_nCategory)
    {
    case SRuleRow::LOAD_INFO:
    {
        // A pattern row takes cell 4 as it stands: "this" is then position 0, not the owner's.
        if (row.m_nItem == SRuleRow::STATION)
            return pLoad->IsMarkSet(row.m_bPattern ? row.m_nValue : GetStationIndex(row)) != 0;
        // A load's texts are read where they are kept, not copied; an element that works its
        // texts out hands over a copy.
        auto* pWork = CachedCast<CBASEWork>(pLoad);
        const std::string* pValue = nullptr;
        // Declared outside the switch because pValue may point to it until the comparison at the
        // end.
        std::string strValue;
        std::string strOwnValue;
        const bool bOwn = row.m_bThis && !row.m_bPattern && m_pOwner != nullptr;
        switch (row.m_nItem)
        {
        case SRuleRow::BAR_CODE:
            if (pWork != nullptr)
                pValue = &pWork->m_strBarCode;
            else
                strValue = pLoad->GetBarCode();
            if (bOwn)
                strOwnValue = m_pOwner->GetBarCode();
            break;
        case SRuleRow::DESTINATION:
            if (pWork != nullptr)
                pValue = &pWork->m_strDestination;
            else
                strValue = pLoad->GetDestination();
            if (bOwn)
                strOwnValue = m_pOwner->GetDestination();
            break;
        case SRuleRow::SORTING_CODE:
            if (pWork != nullptr)
                pValue = &pWork->m_strAssortCode;
            else
                strValue = pLoad->GetShiwakeCode();
            if (bOwn)
                strOwnValue = m_pOwner->GetShiwakeCode();
            break;
        default:
            return false;
        }
        if (pValue == nullptr)
            pValue = &strValue;
        if (row.m_bPattern)
            return row.MatchText(*pValue);
        // Without an owner "this" has nothing to stand for and is compared as written.
        return *pValue == (bOwn ? strOwnValue : row.Cell(4));
    }
    case SRuleRow::REMAINING:
        return row.Compare(pLoad->GetWorkCount());
    case SRuleRow::BANK:
        return row.Compare(pLoad->GetBank());
    case SRuleRow::BAY:
        return row.Compare(pLoad->GetBay());
    case SRuleRow::LEVEL:
        return row.Compare(pLoad->GetLevel());
    case SRuleRow::STATIONS_DONE:
    {
        // A row with m_bRangeKept set uses the range left by the last row that brought one,
        // possibly from an earlier evaluation or from the model file. After a row with range 3 to
        // 7, such a row tests 3 to 7 again.
        if (!row.m_bRangeKept)
        {
            m_nRangeFrom = row.m_nRangeFrom;
            m_nRangeTo = row.m_nRangeTo;
        }
        const bool bDone = pLoad->AreMarksComplete(m_nRangeFrom, m_nRangeTo);
        // Item 1 asks for a range still incomplete; other items ask for a complete one.
        return row.m_nItem == 1 ? !bDone : bDone;
    }
    default:
        return false;
    }
}

bool CBranchLogic::MatchStationRow(const SRuleRow& row, CGLElement* pLoad)
{
    if (row.m_nCategory != SRuleRow::LOAD_INFO || !row.Cell(1).empty())
        return false;
    // Other load information rows count as holding here, so one of them alone satisfies an
    // or-group.
    if (row.m_nItem != SRuleRow::STATION)
        return true;
    // The fallback serves MatchRules called without a load; the load of the last evaluation is
    // then tested.
    CGLElement* pTarget = pLoad != nullptr ? pLoad : m_pCurrentLoad;
    return pTarget != nullptr && pTarget->IsMarkSet(GetStationIndex(row)) != 0;
}

// "This" stands for the owner's berth state at the moment of the test, so the same row can mean
// another station later. Without an owner the row's own value is used.
int CBranchLogic::GetStationIndex(const SRuleRow& row)
{
    return row.m_bThis && m_pOwner != nullptr ? m_pOwner->GetBerthState() : row.m_nValue;
}

// Forgets the load if it is the current one, so that no pointer to it stays behind. The answer is
// the load held before the call, even when that is another one and is kept.
CGLElement* CBranchLogic::ReleaseLoad(CGLElement* pLoad)
{
    CGLElement* pBefore = m_pCurrentLoad;
    if (pLoad == m_pCurrentLoad)
        m_pCurrentLoad = nullptr;
    return pBefore;
}

void CBranchLogic::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // A newer record is refused: what it adds after the range would be read as the owner's
    // next fields.
    const int nVer = ar.SerializeVersion(BRANCH_VERSION, "CBranchLogic");
    // The lists own their groups: each is claimed, so a reference to an object held elsewhere
    // is refused.
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_listFirstRules);
        ar.WriteObjectList(m_listSecondRules);
    }
    else
    {
        // Rules already held are deleted first, since reading into the lists would lose the only
        // pointers to them.
        DeleteRules();
        ar.ReadOwnedObjectList(m_listFirstRules);
        ar.ReadOwnedObjectList(m_listSecondRules);
    }
    ar.Field(m_bUseFirstRules);
    WriteFirstInUseCopy();
    ar.Field(m_bUseSecondRules);
    ar.Field(m_nModeFlags);
    // The order of the fields is the record format. Records older than version 3 have no range and
    // get 0 for both ends.
    ar.Field(nVer, BRANCH_V3_RANGE, m_nRangeFrom, 0);
    ar.Field(nVer, BRANCH_V3_RANGE, m_nRangeTo, 0);
    // Only version 3 records carry this load; it must still be read from them to reach the owner's
    // next field.
    ar.FieldIn(nVer, BRANCH_V3_RANGE, BRANCH_V4_NO_LOAD, m_pCurrentLoad);
    if (ar.IsLoading())
    {
        // Has to come before the conversion, which uses each group without testing it for null.
        for (const auto* pList : {&m_listFirstRules, &m_listSecondRules})
            for (const CDepalRule* pGroup : *pList)
                if (pGroup == nullptr)
                    throw CArchiveException(
                        CArchiveException::generic,
                        "The model file is damaged: a branch rule list holds no group.");
        if (nVer < BRANCH_V2_SENSE)
            ConvertOldRows();
    }
}

// Turns version 1 rows into the present sense by reversing them: an old count row "> 3" was true
// at a count of 2 and becomes "<= 3". Running it twice would restore the old sense, so only the
// version test in Serialize may lead here.
void CBranchLogic::ConvertOldRows()
{
    const std::string strCount = LoadResourceString(824);
    const std::string strSensor = LoadResourceString(864);
    const std::string strSensorOn = LoadResourceString(863);
    const std::string strSensorOff = LoadResourceString(862);
    const std::pair<const char*, const char*> NEGATIONS[] = {
        {">", "<="}, {">=", "<"}, {"<", ">="}, {"<=", ">"}, {"==", "!="}, {"!=", "=="}};
    for (auto* pList : {&m_listFirstRules, &m_listSecondRules})
        for (CDepalRule* pGroup : *pList)
            for (int i = 0; i < pGroup->GetRowCount(); ++i)
            {
                std::vector<std::string>& texts = pGroup->GetRowTexts(i);
                // Cells 2 and 3 are used below; a shorter row stays as it is.
                if (texts.size() < 4)
                    continue;
                if (texts[2] == strCount)
                {
                    // Trimmed as the evaluation trims it, so a blank-padded operator keeps its
                    // meaning too.
                    const std::string strOp = qtext::Trimmed(texts[3]);
                    for (const auto& [pszFrom, pszTo] : NEGATIONS)
                        if (strOp == pszFrom)
                        {
                            texts[3] = pszTo;
                            // One replacement per row. An operator not in the table stays
                            // unchanged.
                            break;
                        }
                }
                else if (texts[2] == strSensor && texts[3] == strSensorOn)
                    texts[3] = strSensorOff;
                else if (texts[2] == strSensor && texts[3] == strSensorOff)
                    texts[3] = strSensorOn;
            }
}
