// The flow racks of the storage-system cranes: settings, building the chutes, putting loads into
// them, ordering their replenishment and the jobs that move pallets between rack and chutes.
#include "devices/cranes/FlowRacks.h"

#include "control/GLIOSection2.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Builds the text that Build uses for a chute's name and bar code. The bank is shifted by the
// crane's offset: with offset 1, bank 2, bay 3, level 1 gives "<area>-02-03-01"; with offset 3,
// bank 1 reads 03.
std::string CellText(const CGLCrane& crane, int nBank, int nBay, int nLevel)
{
    return qtext::Format("%s-%02d-%02d-%02d", crane.m_strJobArea.c_str(),
                         nBank + crane.m_nBankOffset - 1, nBay, nLevel);
}

} // namespace

// Assigning a fresh object makes the member initialisers in the class the single source of the
// defaults, so a new field needs no line here.
void CFlowRacks::SetDefaults()
{
    *this = CFlowRacks{};
}

namespace
{
// Versions of the flow racks' part of the record: each added what its line says.
enum : int
{
    FLOW_RACKS_V1 = 1,               // mode, lengths, levels, slope, speed, capacity, option
    FLOW_RACKS_V2_CHUTES = 2,        // chutes in their present form (older: upgraded on reading)
    FLOW_RACKS_V3_CHUTE_STORING = 3, // + chute storing
    FLOW_RACKS_VERSION = FLOW_RACKS_V3_CHUTE_STORING,
};
// Ties the version written to the file to the constant in the class: raising one without the other
// stops the build.
static_assert(FLOW_RACKS_VERSION == CFlowRacks::VERSION);
} // namespace

// The order of the Field calls is the record's layout, for reading and writing alike. A new field
// goes at the end with a version of its own; moving a line would misread existing records.
void CFlowRacks::Serialize(CArchive& ar, bool& bUpgrade)
{
    bUpgrade = false;
    const int nVer = ar.SerializeVersion(FLOW_RACKS_VERSION, "CGLGyrdCrane");
    ar.Field(m_nFlowRackMode);
    ar.Field(m_fFlowRackEndLength);
    ar.Field(m_fFlowRackFirstLength);
    ar.Field(m_nFlowRackLevels);
    ar.Field(m_fFlowRackSlope);
    ar.Field(m_fFlowRackSpeed);
    ar.Field(m_nFlowRackCapacity);
    ar.Field(m_nGyrdOption);
    ar.Field(nVer, FLOW_RACKS_V3_CHUTE_STORING, m_nChuteStoring, 1);
    // Zero passes this check, as it stands for flow racks without levels or places. A record out
    // of range throws and so does not reach the loops below.
    if (!ar.IsStoring())
    {
        // Counts from the file only ever size loops over the rack: keep them in range.
        if (m_nFlowRackLevels < 0 || m_nFlowRackLevels > CGLCrane::MAX_COUNT ||
            m_nFlowRackCapacity < 0 || m_nFlowRackCapacity > CGLCrane::MAX_COUNT)
            throw CArchiveException(CArchiveException::badSchema,
                                    "CGLGyrdCrane: flow-rack count out of range");
        // The chutes themselves are not touched here. The caller runs UpgradeChutes once the
        // crane's rack lists hold them.
        bUpgrade = nVer < FLOW_RACKS_V2_CHUTES;
    }
    m_nGyrdVersion = VERSION;
}

// ---- Settings ----

int CFlowRacks::IsReady() const
{
    return m_nFlowRackMode != 0 && m_nFlowRackLevels != 0 && m_fFlowRackEndLength != 0.0f &&
           m_fFlowRackFirstLength != 0.0f;
}

// Returns 1 when a level count was set and 0 otherwise. A negative count changes nothing. With 5
// rack levels, 7 is stored as 5.
int CFlowRacks::SetLevelsClamped(const CGLCrane& crane, int n)
{
    if (n < 0)
        return 0;
    if (n == 0)
    {
        // Zero clears the mode along with the count. Setting a positive count later does not bring
        // the mode back; that has to be set separately.
        m_nFlowRackLevels = 0;
        m_nFlowRackMode = 0;
        return 0;
    }
    m_nFlowRackLevels = std::min(n, crane.GetLevelCount());
    return 1;
}

// The difference is divided by the number of levels, not by the gaps between them. With 3.0 first,
// 2.0 end and 4 levels the step is -0.25, so the levels measure 3.0, 2.75, 2.5 and 2.25.
float CFlowRacks::LevelStep() const
{
    if (m_nFlowRackLevels <= 0)
        return 0.0f;
    return (m_fFlowRackEndLength - m_fFlowRackFirstLength) / static_cast<float>(m_nFlowRackLevels);
}

// Scales the capacity by the chute's length relative to the first level's and drops the fraction.
// With 10 places at 3.0, a length of 2.75 gives 9.17, so 9, and 2.25 gives 7.5, so 7.
int CFlowRacks::LevelPlaces(int i, float fLength) const
{
    // The first level has the full capacity by definition; the zero test keeps the division below
    // from running on a zero length.
    if (i <= 1 || m_fFlowRackFirstLength == 0.0f)
        return m_nFlowRackCapacity;
    return static_cast<int>(fLength / m_fFlowRackFirstLength *
                            static_cast<float>(m_nFlowRackCapacity));
}

// ---- Building ----

int CFlowRacks::Build(CGLCrane& crane)
{
    CElementDocServices* pDoc = crane.m_pDocument;
    // Leaving before Remove means that a call with incomplete settings keeps the chutes that are
    // already there.
    if (pDoc == nullptr || !IsReady())
        return 0;
    // The new chutes need empty cells. Remove goes by the present level count, so chutes above a
    // count that was lowered beforehand are not reached by it.
    Remove(crane);
    const float fCellWidth = crane.m_fRackCellWidth;
    // The slope is in degrees and std::sin takes radians. A width of 1.1 and a slope of 5 give
    // about -0.096.
    const float fInset = -fCellWidth * static_cast<float>(std::sin(m_fFlowRackSlope * kDegrees));
    const float fStep = LevelStep();
    // Side 0 is bank 1 and side 1 is bank 2.
    for (int nSide = 0; nSide < 2; ++nSide)
    {
        // Each level's length is the one below it plus the step, summed level by level: the
        // step times the level rounds to other floats, and the places cut from them may differ
        // by one (2.4 less a hair gives 7 places of 3.0 m's 10, 2.4 itself 8).
        float L = m_fFlowRackFirstLength;
        for (int i = 1; i <= m_nFlowRackLevels; ++i)
        {
            if (i > 1)
                L += fStep;
            for (int b = 1; b <= crane.GetBayCount(); ++b)
            {
                const std::string strCell = CellText(crane, nSide + 1, b, i);
                int nId = 0;
                // The call is made for the id; the element's name is put together from the cell
                // text instead.
                pDoc->NewElementName("FLOWRACK", &nId);
                auto* pChute =
                    new CGLShootConveyer(0.0f, 0.0f, 0.0f, "FLOWRACK" + strCell, nId, pDoc);
                // Half of what the chute is longer than the cell, with opposite signs on the two
                // sides, so that the overhang points opposite ways. Width 1.1 and length 3.0 give
                // -0.95 on bank 1 and 0.95 on bank 2.
                const float fAlong = nSide == 0 ? (fCellWidth - L) / 2 : (L - fCellWidth) / 2;
                pChute->SetLocalPosition(fInset, 0.0f, fAlong);
                pChute->SetLocalRotationZ(nSide == 0 ? 90.0f : -90.0f);
                pChute->m_fRotationY = -m_fFlowRackSlope;
                pChute->m_fLength = L;
                pChute->SetCapacity(LevelPlaces(i, L));
                // The chute's length runs across the aisle, so its width takes up the cell's
                // length along the aisle.
                pChute->m_fWidth = crane.m_fRackCellLength;
                pChute->SetSpeed(m_fFlowRackSpeed);
                pChute->m_fHeight = 0.0f;
                pChute->SetLocation(nSide + 1, b, i);
                pChute->SetBarCode("bar" + strCell);
                const bool bAdded =
                    nSide == 0 ? crane.AddRackPallet1(pChute) : crane.AddRackPallet2(pChute);
                // The document gets the chute once the rack has accepted it. A refused chute is
                // listed nowhere and still belongs to this loop, which deletes it and carries on;
                // Build returns 1 all the same.
                if (bAdded)
                    pDoc->AddElement(pChute);
                else
                    delete pChute;
            }
        }
    }
    return 1;
}

// Empties the flow-rack levels of all banks. There is no chute test: whatever element
// FindRackPallet returns for a cell is removed, a pallet as well.
void CFlowRacks::Remove(CGLCrane& crane)
{
    CElementDocServices* pDoc = crane.m_pDocument;
    if (pDoc == nullptr)
        return;
    for (int nBank = 1; nBank <= crane.GetBankCount(); ++nBank)
        for (int nLevel = 1; nLevel <= m_nFlowRackLevels; ++nLevel)
            for (int nBay = 1; nBay <= crane.GetBayCount(); ++nBay)
                if (CGLElement* p = crane.FindRackPallet(nBank, nBay, nLevel, 0))
                {
                    // The crane lets go first, while the element still exists: it reads the
                    // element's bank, bay and level to free the cell, and clears its own
                    // references. RemoveElement comes last for that reason.
                    crane.OnElementDeleted(p);
                    if (p->GetParentDevice() == &crane)
                        p->SetParentLink(nullptr);
                    pDoc->RemoveElement(p, 1);
                }
}

// Turns the chutes back by a quarter and swaps their local X and Z. Nothing marks a chute as
// converted, so a second run would turn it again: call it once, for a record that Serialize
// reported as old.
void CFlowRacks::UpgradeChutes(CGLCrane& crane)
{
    for (CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            if (AsChute(p) != nullptr)
            {
                p->SetLocalRotationZ(p->GetLocalRotationZ() - 90.0f);
                // Both values are read before SetLocalPosition overwrites them. X 0.2 and Z 0.5
                // become X 0.5 and Z 0.2.
                const float fOldZ = p->m_fPositionZ, fOldX = p->GetLocalX();
                p->SetLocalPosition(fOldZ, 0.0f, fOldX);
            }
}

// ---- Chutes ----

CGLShootConveyer* CFlowRacks::AsChute(CGLElement* p)
{
    // Null gives null, so the content of an empty cell can be passed in directly.
    return dynamic_cast<CGLShootConveyer*>(p);
}

// An element that is no chute answers 0, the same as a chute without room.
int CFlowRacks::FreePlaces(CGLElement* pChute, int bIgnorePending)
{
    CGLShootConveyer* p = AsChute(pChute);
    return p != nullptr ? p->GetRoomCount(bIgnorePending) : 0;
}

// Searches bank by bank, then level by level, then along the bays, within the flow-rack levels.
// When several chutes share a bar code, this order decides which one is found.
CGLShootConveyer* CFlowRacks::ChuteOfBarcode(const CGLCrane& crane, const std::string& strCode,
                                             int* pBank, int* pBay, int* pLevel) const
{
    for (int b = 1; b <= crane.GetBankCount(); ++b)
        for (int l = 1; l <= m_nFlowRackLevels; ++l)
            for (int y = 1; y <= crane.GetBayCount(); ++y)
                if (CGLShootConveyer* pChute = AsChute(crane.GetCell(b, y, l));
                    pChute != nullptr && pChute->m_strBarCode == strCode)
                {
                    // Only pBank is tested: a caller passes all three pointers or none.
                    if (pBank != nullptr)
                    {
                        *pBank = b;
                        *pBay = y;
                        *pLevel = l;
                    }
                    return pChute;
                }
    return nullptr;
}

CGLShootConveyer* CFlowRacks::FindChuteForBarcode(const CGLCrane& crane, const std::string& strCode,
                                                  int& nBank, int& nBay, int& nLevel,
                                                  int bIgnorePending) const
{
    int b = 0, y = 0, l = 0;
    CGLShootConveyer* pChute = ChuteOfBarcode(crane, strCode, &b, &y, &l);
    // Only the first chute of the code is considered; if it has no room, a second one with the
    // same code is not tried. The caller's bank, bay and level then keep their values.
    if (pChute == nullptr || pChute->GetRoomCount(bIgnorePending) == 0)
        return nullptr;
    nBank = b;
    nBay = y;
    nLevel = l;
    return pChute;
}

// The load's own bank, bay and level choose the chute, so its location must be set before the
// call. On 0 the caller still has the load to place.
int CFlowRacks::PutIntoChute(CGLCrane& crane, CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CGLShootConveyer* pChute =
        AsChute(crane.GetCell(pLoad->m_nBank, pLoad->m_nBay, pLoad->m_nLevel));
    if (pChute == nullptr)
        return 0;
    // Inside the chute the load lies straight in the chute's frame, so its turn is cleared before
    // AddBox and remembered in case of a refusal.
    const float fOldTurn = pLoad->GetLocalRotationZ();
    pLoad->SetLocalRotationZ(0.0f);
    if (!pChute->AddBox(pLoad))
    {
        // Refused, the load goes on to the rack as it came, turned as before.
        pLoad->SetLocalRotationZ(fOldTurn);
        return 0;
    }
    // Without a run the chute does not step: its loads are laid out at once.
    const CElementRegistryServices* pRegistry = RegistryOf(&crane);
    if (pRegistry == nullptr || !pRegistry->IsRunning())
        pChute->PackLoads();
    // The load has arrived, so one box fewer is on order. A refused load has returned above and
    // leaves the count alone.
    pChute->DecrementBoxCount();
    return 1;
}

// Call this while the crane still holds its state: the test for a carried pallet needs the
// platform load and mode 6, and OnElementDeleted resets both. With flow racks on, pGone must not
// be null.
void CFlowRacks::ForgetOrderedPallet(const CGLCrane& crane, const CGLElement* pGone) const
{
    if (m_nFlowRackMode == 0 || dynamic_cast<const CGLShootConveyer*>(pGone) != nullptr)
        return;
    // Two ways lead to the chute: by cell for a pallet on the platform, by bar code for one in the
    // rack whose flag word 1 was set by RequestTransferForChute. Any other element leaves this
    // null and no count changes.
    CGLShootConveyer* pChute = nullptr;
    if (pGone == crane.GetPlatformLoad() && crane.GetCraneMode() == 6)
    {
        // Taken for its chute, it carries the chute's cell; a load stored into a chute is never
        // routed to one with boxes on order, so a pending chute there waits for this one.
        pChute = AsChute(crane.GetCell(pGone->m_nBank, pGone->m_nBay, pGone->m_nLevel));
    }
    else if (pGone->GetFlagWord(1) != 0)
        pChute = ChuteOfBarcode(crane, pGone->m_strBarCode); // still in the rack, held for it
    if (pChute != nullptr && pChute->HasPendingBoxes())
        pChute->DecrementBoxCount();
}

// Returns 1 when a transfer was ordered, and 0 when flow racks are off or the rack has no matching
// pallet to give.
int CFlowRacks::RequestTransferForChute(CGLCrane& crane, CGLElement* pChute) const
{
    // Without a chute there is no bar code to order a pallet by: nothing is asked.
    if (pChute == nullptr || m_nFlowRackMode == 0)
        return 0;
    CGLElement* pPallet = crane.FindRackPalletByBarCode(pChute->m_strBarCode);
    if (pPallet == nullptr || !MakeTransferMessage(crane, pPallet, pChute))
        return 0;
    // The mark keeps FindRackPalletByBarCode from returning this pallet again, so a second request
    // for the same code gets another pallet or none. ForgetOrderedPallet reads it too.
    pPallet->SetFlagWord(1, 1);
    return 1;
}

int CFlowRacks::MakeTransferMessage(CGLCrane& crane, CGLElement* pPallet, CGLElement* pChute)
{
    if (pPallet == nullptr || pChute == nullptr)
        return 0;
    auto* pMessage = new CMessage;
    // Despite the parameter names, this is the cell where the pallet stands now, the one to fetch
    // it from. The message does not name the chute's cell; the bar code is the link back to it.
    pMessage->SetIntParam("m_nCraneBankDestination", pPallet->m_nBank);
    pMessage->SetIntParam("m_nCraneBayDestination", pPallet->m_nBay);
    pMessage->SetIntParam("m_nCraneLevelDestination", pPallet->m_nLevel);
    pMessage->SetStringParam("m_strPalletName", pPallet->m_strName);
    pMessage->SetStringParam("m_strBarcode", pPallet->m_strBarCode);
    pMessage->SetIntParam("m_nMessageType", 7);
    // The message is handed over to the crane and not used or deleted here afterwards.
    crane.ReceiveTransportInstruction(pMessage);
    return 1;
}

CGLElement* CFlowRacks::FindRackPalletByBarCode(const CGLCrane& crane,
                                                const std::string& strCode) const
{
    // Goes in list order, the first rack side before the second, so which of several equal pallets
    // is returned depends on the lists, not on the cells.
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
        {
            // A pallet already ordered to its chute is held for that transfer.
            if (p->GetFlagWord(1) != 0 || p->m_strBarCode != strCode)
                continue;
            // A chute carries the same bar code as the pallets meant for it. Without this test the
            // search could answer with the chute that needs the pallet.
            if (m_nFlowRackMode != 0 && AsChute(p) != nullptr)
                continue;
            return p;
        }
    return nullptr;
}

CGLElement* CFlowRacks::FindRandomPallet(const CGLCrane& crane)
{
    // Two passes over the same lists: the first counts the pallets, the second walks to the one
    // drawn. Chutes are left out of both, which keeps count and draw in step.
    int n = 0;
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            n += AsChute(p) == nullptr;
    if (n == 0)
        return nullptr;
    // With 5 pallets, a random value of 12 gives 2, the third pallet. In the walk below nPick is
    // lowered for pallets only, because the chute test comes first in the condition.
    int nPick = qrand::Next() % n;
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            if (AsChute(p) == nullptr && nPick-- == 0)
                return p;
    return nullptr;
}

// ---- Cells ----

bool CFlowRacks::TestCellContent(const CGLElement* pContent, int nWant) const
{
    // The cast is there because AsChute and FreePlaces take a non-const pointer.
    auto* p = const_cast<CGLElement*>(pContent);
    // Passing 0 to FreePlaces counts a chute with boxes on order as full, so new loads do not take
    // the place kept for an ordered pallet. ForgetOrderedPallet relies on this.
    if (nWant == 0)
        return p == nullptr ||
               (AsChute(p) != nullptr && m_nChuteStoring != 0 && FreePlaces(p, 0) > 0);
    // For a retrieval any content will do, a chute included.
    if (nWant == 1)
        return p != nullptr;
    return false;
}

bool CFlowRacks::IsCellFreeAndEmpty(const CGLCrane& crane, int nBank, int nBay, int nLevel) const
{
    // A negative value is no set of flags and is sorted out before the disabled bit is tested.
    const int f = crane.GetCellFlags(nBank, nBay, nLevel);
    if (f < 0 || (f & CRANE_CELL_DISABLED) != 0)
        return false;
    // A pallet's cell is never free; a chute's only while it takes more loads.
    return TestCellContent(crane.GetCell(nBank, nBay, nLevel), 0);
}

// ---- Jobs ----

int CFlowRacks::MakeTransferStoring(CGLCrane& crane, const CMessage& message)
{
    // Fills the job's bank, bay and level, which the range check and both targets below are
    // computed from.
    crane.ReadCraneTarget(message);
    crane.m_strDestination.clear();
    // The mode is written directly: SetCraneMode would also clear the held objects, and with them
    // the load on the platform that is to be stored.
    crane.m_nCraneMode = 6;
    if (crane.IsOutsideRack(crane.m_nJobBank, crane.m_nJobBay, crane.m_nJobLevel))
    {
        crane.RefuseJob(nullptr, crane.m_strName + " CRANE_ERROR " +
                                     "at STORE_ELEMENT_TO_RACK_FOR_TRANSFER");
        return 0;
    }
    // The lift is measured from the top of the crane's base: with a base height of 0.13, a level
    // at 1.375 gives a target of 1.245.
    crane.m_fLiftTarget = crane.LevelPosition(crane.m_nJobLevel) - crane.m_fCraneBaseHeight;
    // In front of the job bay by the platform's length (the load on it is not measured).
    crane.m_fTravelTarget = crane.TravelPositionOfBay();
    crane.m_bWaitingForLoad = 0;
    return 1;
}

int CFlowRacks::MakeTransferRetrieval(CGLCrane& crane, const CMessage& message)
{
    crane.ReadCraneTarget(message);
    crane.m_nCraneMode = 12;
    const std::string strError =
        " CRANE_ERROR " + std::string("at GET_ELEMENT_FROM_RACK_FOR_TRANSFER_FLOWRACK");
    // A zero in any of the three means that the message names no full cell, and the job is refused
    // like one outside the rack.
    if (crane.m_nJobBank == 0 || crane.m_nJobBay == 0 || crane.m_nJobLevel == 0 ||
        crane.IsOutsideRack(crane.m_nJobBank, crane.m_nJobBay, crane.m_nJobLevel))
    {
        crane.RefuseJob(nullptr, crane.m_strName + strError);
        return 0;
    }
    crane.m_strJobPalletName = CGLCrane::TextParam(message, "m_strPalletName");
    // A given name decides over the cell: the pallet is then looked up by name, and the cell
    // lookup serves jobs without one.
    crane.m_pJobPallet =
        CGLCrane::IsGivenText(crane.m_strJobPalletName)
            ? crane.FindRackPalletByName(crane.m_strJobPalletName)
            : crane.FindRackPallet(crane.m_nJobBank, crane.m_nJobBay, crane.m_nJobLevel, 0);
    CGLElement* p = crane.m_pJobPallet;
    if (p == nullptr)
    {
        crane.RefuseJob(nullptr, crane.m_strName + " No Shipping Pallet " +
                                     "at GET_ELEMENT_FROM_RACK_FOR_EXIT1");
        return 0;
    }
    const std::string& d = CGLCrane::TextParam(message, "m_strDestination");
    // The pallet keeps the destination it has unless the message says "UNKNOWN" or the job names
    // no pallet.
    if (d == "UNKNOWN" || crane.m_strJobPalletName.empty())
        p->SetDestination(d);
    // After a lookup by name the pallet's location may differ from the job's; from here on both
    // name the job's cell.
    p->SetLocation(crane.m_nJobBank, crane.m_nJobBay, crane.m_nJobLevel);
    crane.m_fLiftTarget = crane.LevelPosition(crane.m_nJobLevel) - crane.m_fCraneBaseHeight;
    // Unlike in storing, the pallet is known here and is passed in for the travel target.
    crane.m_fTravelTarget = crane.TravelPositionOfBayFor(p);
    crane.m_bWaitingForLoad = 0;
    return 1;
}

// Takes the first match: an output section (direction 1) with both lists empty, otherwise a chute
// that is not full. On false strName is unchanged. ChooseRetrievalTarget applies the same
// conditions but draws at random.
bool CFlowRacks::TakeOutputSectionName(CGLCrane& crane, std::string& strName)
{
    for (CGLElement* p : crane.m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && pSection->GetDirection() == 1 && p->m_WorkList.empty() &&
            p->m_WorkList2.empty())
        {
            strName = p->m_strName;
            return true;
        }
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            if (AsChute(p) != nullptr && !p->IsFull())
            {
                strName = p->m_strName;
                return true;
            }
    return false;
}

CGLElement* CFlowRacks::ChooseRetrievalTarget(CGLCrane& crane)
{
    auto isFreeOutput = [](CGLElement* p)
    {
        auto* pSection = dynamic_cast<CGLIOSection2*>(p);
        return pSection != nullptr && pSection->GetDirection() == 1 && p->m_WorkList.empty() &&
               p->m_WorkList2.empty();
    };
    auto isOpenChute = [](CGLElement* p) { return AsChute(p) != nullptr && !p->IsFull(); };
    int n = 0;
    for (CGLElement* p : crane.m_IOSectionList)
        n += isFreeOutput(p);
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            n += isOpenChute(p);
    if (n == 0)
        return nullptr;
    // Sections and chutes are drawn from as one row, sections first, and nPick runs on from one
    // loop to the next. With 2 free sections and 3 open chutes, a pick of 3 is the second open
    // chute.
    int nPick = qrand::Next() % n;
    for (CGLElement* p : crane.m_IOSectionList)
        if (isFreeOutput(p) && nPick-- == 0)
            return p;
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            if (isOpenChute(p) && nPick-- == 0)
                return p;
    return nullptr;
}

// ---- Rack ----

void CFlowRacks::ClearRack(CGLCrane& crane)
{
    CElementDocServices* pDoc = crane.m_pDocument;
    for (CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
    {
        // The pallets are split off and the list is replaced before anything is removed. Removing
        // an element can change the crane's lists, which must not happen under a loop that walks
        // them.
        CElementList kept;
        CElementList gone;
        for (CGLElement* p : *pList)
            (AsChute(p) != nullptr ? kept : gone).push_back(p);
        pList->swap(kept);
        for (CGLElement* p : gone)
        {
            // The cell table names the pallet too and is cleared before the element is deleted, so
            // that no cell points to a deleted pallet.
            crane.ClearCell(p->m_nBank, p->m_nBay, p->m_nLevel);
            if (pDoc != nullptr)
            {
                if (p->GetParentDevice() == &crane)
                    p->SetParentLink(nullptr);
                pDoc->RemoveElement(p, 1);
            }
        }
    }
}

// Tells whether the crane has an output section or a chute at all. Neither their contents nor a
// running job matter: a full chute also gives true.
bool CFlowRacks::IsBusy(CGLCrane& crane)
{
    for (CGLElement* p : crane.m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && pSection->GetDirection() == 1)
            return true;
    for (const CElementList* pList : {&crane.m_WorkList, &crane.m_WorkList2})
        for (CGLElement* p : *pList)
            if (AsChute(p) != nullptr)
                return true;
    return false;
}

// Looks through the flow-rack levels for the cell whose element knows the bar code, and leaves
// strOut unchanged when there is none.
bool CFlowRacks::GetLocationText(const CGLCrane& crane, const std::string& strCode,
                                 std::string& strOut) const
{
    for (int b = 1; b <= crane.GetBankCount(); ++b)
        for (int l = 1; l <= m_nFlowRackLevels; ++l)
            for (int y = 1; y <= crane.GetBayCount(); ++y)
            {
                CGLElement* p = crane.GetCell(b, y, l);
                if (p == nullptr || p->FindLocationByBarCode(strCode, 1) == nullptr)
                    continue;
                // This text differs from CellText: the numbers are padded with blanks and the bank
                // is not shifted by the offset, as in "<area>- 1- 3- 2". The two must not be
                // compared with each other.
                strOut = qtext::Format("%s-%2d-%2d-%2d", crane.m_strJobArea.c_str(), b, y, l);
                return true;
            }
    return false;
}
