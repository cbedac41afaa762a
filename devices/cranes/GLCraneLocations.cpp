// The crane's level table and bay sections, its location services and the location-edit boxes.
#include "devices/cranes/GLCrane.h"
#include "devices/storage/LocationSortData.h"
#include "devices/storage/StockRows.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUnits.h"
#include "elements/LinkInfo.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// "area-bank-bay-level" with two-digit numbers.
std::string LocationText(const std::string& strArea, int nBank, int nBay, int nLevel)
{
    // The %02d fields pad but don't cut: area "A", 1, 2, 3 gives "A-01-02-03", while a bay of 100
    // or more widens its field.
    return qtext::Format("%s-%02d-%02d-%02d", strArea.c_str(), nBank, nBay, nLevel);
}

// Entry 0 = first, every further entry one pitch and one beam higher.
void FillLevelTable(std::vector<float>& table, int nCount, float fFirst, float fPitch, float fBeam)
{
    // The limit is one above MAX_COUNT because callers ask for one entry more than there are
    // levels, the last one marking the top of the rack.
    table.assign(static_cast<std::size_t>(std::clamp(nCount, 0, CGLCrane::MAX_COUNT + 1)), 0.0f);
    if (table.empty())
        return;
    table[0] = fFirst;
    // Each entry builds on the one below it: first 0.2, pitch 1.5 and beam 0.1 give 0.2, 1.8, 3.4.
    for (std::size_t i = 1; i < table.size(); ++i)
        table[i] = table[i - 1] + fPitch + fBeam;
}
} // namespace

// ---- Level table ----

float CGLCrane::LevelPosition(int n) const
{
    if (m_LevelPositions.empty())
        return 0.0f;
    // Levels count from 1 and the table from 0. A level outside the table reads its nearest end,
    // so level 0 gives the same height as level 1.
    const int i = std::clamp(n - 1, 0, static_cast<int>(m_LevelPositions.size()) - 1);
    return m_LevelPositions[static_cast<std::size_t>(i)];
}

// Clear height of a level: the gap up to the next entry less the beam between them. It needs entry
// n + 1, which is why the table holds one more entry than there are levels. Meant for n from 1 to
// m_nLevelCount.
float CGLCrane::LevelHeight(int n) const
{
    return LevelPosition(n + 1) - m_fBeamHeight - LevelPosition(n);
}

// Lays out uniform levels from the rack settings and overwrites whatever heights the table held,
// so a crane with its own level heights must go through ApplyLevelSpacing with a mode other than 0
// instead.
int CGLCrane::RebuildLevelTable()
{
    FillLevelTable(m_LevelPositions, m_nLevelCount + 1, m_fRack1stLevelHeight, m_fRackCellHeight,
                   m_fBeamHeight);
    // The last entry is the top of the uppermost level, so it serves as the height of both the
    // element and the crane.
    if (!m_LevelPositions.empty())
        m_fHeight = m_fCraneHeight = m_LevelPositions.back();
    RebuildBaySections();
    return 1;
}

// Rebuilds the table from individual clear heights. spacing[0] is the position of the first level,
// each later entry the clear height below the next position, without the beam. Mode 0 ignores the
// spacing and lays out uniform levels. The mode itself is not stored here.
void CGLCrane::ApplyLevelSpacing(int nMode, const std::vector<float>& spacing)
{
    if (nMode == 0)
    {
        RebuildLevelTable();
        return;
    }
    // The lower limit of 1 keeps the table from being empty, which the write to entry 0 and the
    // back() call below depend on.
    m_LevelPositions.assign(
        static_cast<std::size_t>(std::clamp(m_nLevelCount + 1, 1, MAX_COUNT + 1)), 0.0f);
    m_LevelPositions[0] = spacing.empty() ? m_fRack1stLevelHeight : spacing[0];
    // Levels beyond the end of the spacing get the uniform cell height, so raising the level count
    // keeps the existing heights and adds standard levels on top.
    for (std::size_t i = 1; i < m_LevelPositions.size(); ++i)
        m_LevelPositions[i] = m_LevelPositions[i - 1] + m_fBeamHeight +
                              (i < spacing.size() ? spacing[i] : m_fRackCellHeight);
    RebuildBaySections();
    m_fHeight = m_fCraneHeight = m_LevelPositions.back();
}

// The inverse of ApplyLevelSpacing: positions 0.2, 1.8, 3.4 with a beam of 0.1 give 0.2, 1.5, 1.5.
// Both directions use the current beam height, so after a beam change the round trip keeps the
// positions and it is the clear heights that shift.
std::vector<float> CGLCrane::LevelSpacing() const
{
    std::vector<float> spacing(m_LevelPositions.size(), 0.0f);
    for (std::size_t i = 0; i < spacing.size(); ++i)
        spacing[i] = i == 0 ? m_LevelPositions[0]
                            : m_LevelPositions[i] - m_LevelPositions[i - 1] - m_fBeamHeight;
    return spacing;
}

// ResetAisleGeometry comes first because it raises the level and bay counts to at least 1, and the
// level table and bay sections are sized from those counts.
void CGLCrane::RebuildForAisle()
{
    ResetAisleGeometry();
    RestoreDisabledCells();
    RebuildCells();
    // LevelSpacing returns its own vector, read from the old table before ApplyLevelSpacing
    // overwrites it.
    ApplyLevelSpacing(m_nLevelTableMode, LevelSpacing());
    ClearLocationSortCache();
}

void CGLCrane::OnParametersChanged()
{
    // Changed settings rebuild the level table, and with it the bay sections and the heights.
    // A crane with its own level heights (a table mode other than 0) keeps them: a refresh of
    // every element must not turn them back into uniform levels.
    if (m_nLevelTableMode == 0)
        RebuildLevelTable();
    else
        ApplyLevelSpacing(m_nLevelTableMode, LevelSpacing());
}

// The bank count is fixed at 2, one bank for each side of the aisle, matching the two pallet lists
// m_WorkList and m_WorkList2.
void CGLCrane::ResetAisleGeometry()
{
    if (!m_LevelPositions.empty())
        m_fCraneHeight = m_LevelPositions.back();
    m_nBankCount = 2;
    m_nLevelCount = std::max(m_nLevelCount, 1);
    m_nBayCount = std::max(m_nBayCount, 1);
    ApplyMotionProfiles();
}

void CGLCrane::RebuildBaySections()
{
    if (m_nForm == 0)
    {
        // An odd bay goes to the second section: 7 bays of length 1.2 split into 3 and 4, giving
        // sections of 3.6 and 4.8.
        const int h = m_nBayCount / 2;
        m_BaySections = {h * m_fRackCellLength, (m_nBayCount - h) * m_fRackCellLength};
    }
    else if (m_nForm == 1)
        m_BaySections.assign(static_cast<std::size_t>(std::clamp(m_nBayCount, 0, MAX_COUNT)),
                             m_fRackCellLength);
    // Width and length follow the settings for every form, even one that leaves the sections as
    // they were.
    m_fWidth = m_fRackCellWidth;
    m_fLength = m_nBayCount * m_fRackCellLength;
}

// ---- Location services ----

CGLElement* CGLCrane::FindCellObject(const std::string& strName, int nBank, int nBay, int nLevel,
                                     int nMask)
{
    if (strName != m_strJobArea)
        return nullptr;
    // Callers number banks from m_nBankOffset, the crane from 1: with an offset of 3, bank 4 is
    // the crane's bank 2.
    CGLElement* p = FindRackPallet(nBank - m_nBankOffset + 1, nBay, nLevel, 0);
    if (p != nullptr && nMask != 0)
    {
        // A mask claims the pallet: if one of its bits is already set, another claim holds it and
        // nothing is returned; otherwise all its bits are set. A mask of 0 is a plain lookup that
        // changes nothing.
        const auto nBits = static_cast<unsigned int>(nMask);
        if (p->GetFlagWord(0) & nBits)
            return nullptr;
        p->SetFlagWord(0, p->GetFlagWord(0) | nBits);
    }
    return p;
}

// The outputs are written only on success. The bay plays no part, as all cells share one length
// and width; the height is 95% of the level's clear height.
bool CGLCrane::GetCellSize(const std::string& strArea, int nBank, int /*nBay*/, int nLevel,
                           float& fLength, float& fWidth, float& fHeight)
{
    if (strArea != m_strJobArea || nBank < m_nBankOffset ||
        nBank > m_nBankOffset + m_nBankCount - 1)
        return false;
    fLength = m_fRackCellLength;
    fWidth = m_fRackCellWidth;
    fHeight = LevelHeight(nLevel) * 0.95f;
    return true;
}

// Searches m_WorkList before m_WorkList2 and takes the first match. With bMark, reserved pallets
// are passed over and the one found is reserved at once, so a repeated call moves on to the next
// pallet with that code. Without it, reserved pallets are found too and no flag changes.
bool CGLCrane::FindPalletLocationByBarCode(const std::string& strCode, std::string& strArea,
                                           int& nBank, int& nBay, int& nLevel, int bMark)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
        {
            if (p->m_strBarCode != strCode ||
                (bMark && (p->GetFlagWord(0) & CRANE_PALLET_RESERVED) != 0))
                continue;
            // Back from the crane's own bank number to the callers': bank 2 with an offset of 3 is
            // reported as 4.
            nBank = p->m_nBank + m_nBankOffset - 1;
            nBay = p->m_nBay;
            nLevel = p->m_nLevel;
            strArea = m_strJobArea;
            if (bMark)
                p->SetFlagWord(0, p->GetFlagWord(0) | CRANE_PALLET_RESERVED);
            return true;
        }
    nBank = nBay = nLevel = 0;
    strArea.clear();
    return false;
}

// Area and bank are checked here, bay and level are left to GetCell. False means the location is
// not this crane's, has no cell object, or TakeFoundPallet gave nothing back.
bool CGLCrane::ReservePalletAt(const std::string& strArea, int nBank, int nBay, int nLevel,
                               int bMark)
{
    if (strArea != m_strJobArea || nBank < m_nBankOffset ||
        nBank > m_nBankOffset + m_nBankCount - 1)
        return false;
    CGLElement* p = GetCell(nBank - m_nBankOffset + 1, nBay, nLevel);
    return p != nullptr && TakeFoundPallet(p, bMark) != nullptr;
}

// Adds to the caller's list without clearing it, so several cranes can fill one list; the return
// value counts this crane's additions alone. The order is bank, then level, then bay.
int CGLCrane::ListLocationsByShiwakeCode(const std::string& strCode, std::vector<std::string>& list)
{
    int nAdded = 0;
    for (int b = 1; b <= m_nBankCount; ++b)
        for (int l = 1; l <= m_nLevelCount; ++l)
            for (int y = 1; y <= m_nBayCount; ++y)
            {
                CGLElement* p = GetCell(b, y, l);
                if (p == nullptr || !IsCellUsable(b, y, l) || p->GetShiwakeCode() != strCode)
                    continue;
                list.push_back(LocationText(m_strJobArea, b + m_nBankOffset - 1, y, l));
                ++nAdded;
            }
    return nAdded;
}

// Returns the number of items, not of pallets, while the list gets each location once. An empty
// destination matches every pallet, but the route must be equal, so an empty route matches only
// pallets without one. Reserved pallets don't count.
int CountProductInPalletList(const CElementList& pallets, const std::string& strProduct,
                             const std::string& strDestination, const std::string& strRoute,
                             const std::string& strArea, int nBankOffset,
                             std::vector<std::string>& list)
{
    int nTotal = 0;
    for (CGLElement* p : pallets)
    {
        if ((p->GetFlagWord(0) & CRANE_PALLET_RESERVED) != 0 ||
            (!strDestination.empty() && p->m_strDestination != strDestination) ||
            p->GetRoute() != strRoute)
            continue;
        const int n = p->CountItems(strProduct, "");
        if (n <= 0)
            continue;
        // An offset of 0 or less writes the pallet's bank number unchanged.
        const std::string strText =
            LocationText(strArea, nBankOffset > 0 ? p->m_nBank + nBankOffset - 1 : p->m_nBank,
                         p->m_nBay, p->m_nLevel);
        // The list may already hold this location from an earlier call; the items are still added
        // to the total.
        if (std::find(list.begin(), list.end(), strText) == list.end())
            list.push_back(strText);
        nTotal += n;
    }
    return nTotal;
}

int CGLCrane::CountProductInRacks(const std::string& strProduct, const std::string& strDestination,
                                  const std::string& strRoute, std::vector<std::string>& list)
{
    return CountProductInPalletList(m_WorkList, strProduct, strDestination, strRoute, m_strJobArea,
                                    m_nBankOffset, list) +
           CountProductInPalletList(m_WorkList2, strProduct, strDestination, strRoute, m_strJobArea,
                                    m_nBankOffset, list);
}

void CGLCrane::ListControlJobManagers(std::vector<std::string>& list)
{
    list.clear();
    for (const CLinkInfo* p : m_ConnectionList)
        if (p != nullptr && p->m_strName == "ControlConnect8" && p->m_pElement != nullptr &&
            IsKindOfClassName(p->m_pElement, "CGLJobManager"))
            list.push_back(p->m_pElement->m_strName);
}

// Passes one line at a time to the callback, in the order bank, bay, level. The short form has
// location and manager; the detailed form has one line per location and connected job manager.
void CGLCrane::WriteLocationLines(const std::string& strManager,
                                  const std::function<void(const std::string&)>& write,
                                  int bDetailed, const std::string& strSiteText,
                                  const std::string& strStamp)
{
    std::vector<std::string> managers;
    std::string strNow;
    if (bDetailed)
    {
        ListControlJobManagers(managers);
        // The time the file is written, not the model's clock.
        strNow = strStamp.empty() ? FormatNowText() : strStamp;
    }
    // The lowest five bits become five 0/1 columns, lowest first: 5 is written as 1,0,1,0,0.
    const int f = m_nLocationLineFlags;
    for (int b = m_nBankOffset; b <= m_nBankOffset + m_nBankCount - 1; ++b)
        for (int y = 1; y <= m_nBayCount; ++y)
            for (int l = 1; l <= m_nLevelCount; ++l)
            {
                const std::string strLocation = LocationText(m_strJobArea, b, y, l);
                if (!bDetailed)
                {
                    write(strLocation + ", " + strManager + "\n");
                    continue;
                }
                auto line = [&](const std::string& strJobManager)
                {
                    write(qtext::Format(
                        "%s,%s,%s,%s,%02d,%d,%d,%d,%d,%d,%s,%s\n", strSiteText.c_str(),
                        strLocation.c_str(), strManager.c_str(), strJobManager.c_str(),
                        m_nLocationLineCode, f & 1, (f >> 1) & 1, (f >> 2) & 1, (f >> 3) & 1,
                        (f >> 4) & 1, strNow.c_str(), strNow.c_str()));
                };
                // A location without a job manager still gets its line, with that column empty.
                if (managers.empty())
                    line("");
                for (const std::string& m : managers)
                    line(m);
            }
}

// ---- Edit boxes ----

void CGLCrane::CreateEditLocationBoxes(int bShow)
{
    m_bShowEditBoxes = bShow;
    // Boxes from an earlier call go first, or showing them twice would leave two in each cell.
    // With bShow at 0 this is all that happens.
    RemoveEditLocationBoxes();
    if (!bShow || m_pDocument == nullptr)
        return;
    for (int b = 0; b < m_nBankCount; ++b)
        for (int y = 0; y < m_nBayCount; ++y)
            for (int l = 1; l <= m_nLevelCount; ++l)
            {
                int nId = 0;
                const std::string strName = m_pDocument->NewElementName("EDIT_", &nId);
                auto* p = new CGLEditLocationBox(
                    0.0f, 0.0f, 0.0f, strName, "", nId, m_fRackCellLength, LevelHeight(l),
                    m_fRackCellWidth, 0.8f, 0.1f, 0.1f, this, m_pDocument);
                // The boxes carry the crane's own numbers, counted from 1 and without the bank
                // offset, as GetCellFlags takes them.
                p->m_nBank = b + 1;
                p->m_nBay = y + 1;
                p->m_nLevel = l;
                p->m_bPlacedDevice = 0;
                p->SetLock(1);
                // The box takes the cell's disabled mark without reporting it back: a report
                // writes the cell's whole flag byte and would drop its reservations.
                const int f = GetCellFlags(b + 1, y + 1, l);
                // A negative result has to be ruled out before the bit test, since a value such as
                // -1 has every bit set and would mark the box as disabled.
                p->SetEditFlags(f >= 0 && (f & CRANE_CELL_DISABLED) != 0 ? 1 : 0);
                m_pDocument->AddElement(p);
                m_ChildList.push_back(p);
            }
}

void CGLCrane::RemoveEditLocationBoxes()
{
    // While a model is read the archive still refers to the boxes (the document's list names
    // them after the crane): they stay hidden and leave once the model is read (AfterLoad).
    if (m_bReadingRecord)
        return;
    // The swap empties m_ChildList before the first box is removed, so the loop runs over a list
    // that nothing called during the removal can change.
    CElementList boxes;
    boxes.swap(m_ChildList);
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (CGLElement* p : boxes)
    {
        if (p == nullptr)
            continue;
        p->SetLock(0);
        p->SetParentLink(nullptr);
        // Id and name are copied first because they are needed after RemoveElement, when the box
        // itself is no longer touched.
        const int nId = p->m_nId;
        const std::string strName = p->m_strName;
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 1);
        if (pRegistry != nullptr)
            pRegistry->ReleaseElementName(nId, strName);
    }
}

// Adds to the rows without clearing them and returns whether at least one cell had stock records.
bool CGLCrane::CollectLoadRecords(std::vector<std::vector<std::string>>& rows)
{
    bool bAny = false;
    for (int nBank = 1; nBank <= m_nBankCount; ++nBank)
        for (int nBay = 1; nBay <= m_nBayCount; ++nBay)
            for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
            {
                CGLElement* p = FindRackPallet(nBank, nBay, nLevel, 0);
                // The cast of a null pointer gives null, so an empty cell and a load of another
                // type are skipped by the same test.
                auto* pWork = dynamic_cast<CBASEWork*>(p);
                std::vector<std::vector<std::string>> made;
                if (pWork == nullptr || !pWork->CollectStockRecords(made))
                    continue;
                bAny = true;
                AppendStockRows(made, m_strJobArea, nBank + m_nBankOffset - 1, nBay, nLevel, p,
                                rows);
            }
    return bAny;
}

// Unlike the other lists, this one is cleared first, and its entries have neither the area nor the
// bank offset: "01-02-03" is the crane's own bank 1.
void CGLCrane::ListGroupLocations(const std::string& strGroup, std::vector<std::string>& list)
{
    list.clear();
    // Three numbers of up to 11 characters, two dashes and the terminator need at most 36 bytes.
    char sz[48];
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p->GetLoadText2() == strGroup)
            {
                std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", p->m_nBank, p->m_nBay, p->m_nLevel);
                list.emplace_back(sz);
            }
}
