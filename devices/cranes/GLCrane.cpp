// The crane's life: construction defaults, modes, motion bands, copies and deletions.
#include "devices/cranes/GLCrane.h"

#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/storage/LocationSortData.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Messages.h"

#include <algorithm>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCrane, CGLElement, VERSIONABLE_SCHEMA | 2)

void RegisterCraneClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCrane>();
    reg.Add<CLocationSortData>();
}

namespace
{
// Defaults of one band, by value column (speed .. slow-end time), empty and loaded.
constexpr float kEmptyProfile[7] = {0.7f, 0.4f, 0.0f, 0.0f, 0.4f, 0.05f, 1.0f};
constexpr float kLoadedProfile[7] = {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 0.05f, 1.0f};
} // namespace

CGLCrane::CGLCrane()
{
    CGLCrane::InitializeElement();
}

CGLCrane::~CGLCrane()
{
    m_CellPallets.clear();
    for (std::vector<CMessage*>* pList : {&m_ReportList, &m_UpdateList, &m_JobQueue})
        DeleteMessages(nullptr, *pList, false);
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        RemoveEditLocationBoxes();
    for (CObject* p : m_OwnedObjects)
        delete p;
    m_OwnedObjects.clear();
    ClearLocationSortCache();
    // Removed alone, the crane takes its pallets, sections and platform loads with it; while
    // the document closes they go with everything else.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        // A load may be listed and held at once: it goes once.
        CElementList gone = m_WorkList;
        gone.insert(gone.end(), m_WorkList2.begin(), m_WorkList2.end());
        gone.insert(gone.end(), m_IOSectionList.begin(), m_IOSectionList.end());
        for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2, &m_pJobPallet})
            gone.push_back(std::exchange(*pp, nullptr));
        std::erase(gone, nullptr);
        RemoveDuplicates(gone);
        m_WorkList.clear();
        m_WorkList2.clear();
        m_IOSectionList.clear();
        for (CGLElement* p : gone)
            RemoveFromDocument(p);
    }
    m_pJobTarget = nullptr;
    m_bShowEditBoxes = 0;
}

void CGLCrane::RemoveFromDocument(CGLElement* pElement)
{
    if (m_pDocument == nullptr || pElement == nullptr)
        return;
    pElement->SetLock(0);
    if (pElement->GetParentDevice() == this)
        pElement->SetParentLink(nullptr);
    m_pDocument->RemoveElement(pElement, 1);
}

void CGLCrane::SetRackCount(int& nCount, int n)
{
    const int nBefore = nCount;
    nCount = std::clamp(n, 0, MAX_COUNT);
    if (static_cast<long long>(m_nBankCount) * m_nBayCount * m_nLevelCount > MAX_CELLS)
        nCount = nBefore;
}

void CGLCrane::SetRackCountByName(int& nCount, int n)
{
    const int nBefore = nCount;
    SetRackCount(nCount, n);
    if (nCount == nBefore || m_bReadingTypeDefaults)
        return;
    // Left as they were, the tables would keep the old layout until the model is read again,
    // and each cell would be looked up at another's index. The disabled marks are taken by the
    // cells of the counts the flag table was made for; pallets keep the cells their locations
    // name, and the rebuild lets go of those the new rack does not hold. The level table
    // follows as after an aisle rebuild: own level heights are kept, new levels get the cell
    // height.
    const int nAfter = nCount;
    nCount = nBefore;
    CollectDisabledCells();
    nCount = nAfter;
    RestoreDisabledCells();
    RebuildCells();
    ApplyLevelSpacing(m_nLevelTableMode, LevelSpacing());
    ClearLocationSortCache();
}

void CGLCrane::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
}

void CGLCrane::SetDefaults()
{
    m_nVersion = 39;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    SetColor2(0.7f, 0.7f, 0.2f);
    SetColor3(0.5f, 0.5f, 0.1f);
    m_fCraneBaseHeight = 0.13f;
    m_fCraneBaseLength = 1.7f;
    m_fCraneBaseWidth = 0.2f;
    m_fCraneColumnDiameter = 0.15f;
    m_fCraneHeight = 5.0f;
    m_fCranePlatformLength = 1.2f;
    m_fCranePlatformHeight = 0.05f;
    m_fCranePlatformWidth = 1.1f;
    m_fRackCellHeight = m_fRackCellLength = m_fRackCellWidth = 1.1f;
    m_fRackSeperation = 2.3f;
    m_fBeamHeight = 0.1f;
    m_nBankCount = 2;
    m_nBayCount = 10;
    m_nLevelCount = 5;
    std::copy_n(std::begin({0.2f, 0.4f, 0.8f}), 3, m_Color4);
    m_bTravelForward = m_bLiftUp = 0;
    m_bTravelArrived = m_bLiftArrived = 0;
    m_nReservedWord = 0;
    m_nJobBank = m_nJobBay = m_nJobLevel = 1;

    SetCraneMode(0);
    m_nGroupNo = 0;
    m_nKeptInt1 = 2;
    m_nKeptInt2 = 10;
    m_nInputDeviceMode = 0;
    m_pInputSection1 = m_pInputSection2 = m_pOutputSection1 = m_pOutputSection2 = nullptr;
    m_pFurtherLink1 = m_pFurtherLink2 = nullptr;
    std::fill_n(&m_InputLinks[0][0], 64, nullptr);
    std::fill_n(&m_OutputLinks[0][0], 64, nullptr);
    m_pJobPallet = nullptr;

    m_fRack1stLevelHeight = m_fRackCellHeight * 0.25f;
    m_strJobPalletName.clear();
    m_nNextOutputNo = 0;
    RebuildCells();

    std::copy_n(std::begin({2.0f, 2.4f, 1.6f, 0.6f, 0.1f, 0.6f}), 6, m_DrawingHints);
    m_nDrawingHint = 1;
    m_fKeptFloat = 1.1f;
    m_nKeptInt3 = m_nKeptInt4 = 0;
    m_nForm = m_nForm2 = m_nForm3 = 0;
    m_fCraneArmWidth = 1.1f;
    m_fCraneArmHeight = 0.01f;
    m_fCraneArmDepth = 0.5f;

    m_nTrackMode = m_nPreviousTrackMode = 1;
    m_nForkState = 0;
    m_fForkSpeed = 0.5f;
    std::copy_n(std::begin({0.5f, 0.1f, 0.5f}), 3, m_Color5);
    m_fForkPosition = 0.0f;
    m_bForkExtended = 1;
    m_nForkSide = 1;
    m_fForkLiftSpeed = 0.2f;
    m_fForkLift = 0.0f;
    m_fPlatformLoadLength = 0.0f;

    m_fTravelPosition = m_fLiftPosition = 1.0f;
    m_TravelMotion.Reset();
    m_LiftMotion.Reset();
    m_TravelMotion.m_dPosition = m_TravelMotion.m_dTarget = m_fTravelPosition;
    m_LiftMotion.m_dPosition = m_LiftMotion.m_dTarget = m_fLiftPosition;
    m_nEditProfileIndex = 0;
    m_nProfileCount = 1;
    SetMotionBandCount(1, 1);

    m_ProfileGroupTexts = {LoadResourceString(787), LoadResourceString(786)};
    ApplyMotionProfiles();

    m_strJobArea.clear();
    m_nCraneNo = 1;
    m_pJobTarget = nullptr;
    m_strJobDestination.clear();
    RebuildLevelTable();
    m_nOutputNo = 0;
    m_nBankOffset = 1;
    m_bRack1Visible = m_bRack2Visible = 1;
    m_nPlatformLengthWord = 1;
    RestoreDisabledCells();
    m_pReferenceIOSection = nullptr;
    m_nLocationLineCode = 1;
    m_nLocationLineFlags = 17;
    m_nJobSelectToggle = 1;
    m_nHomeMode = 0;
    m_fHomeTravel = m_fHomeLift = 1.0f;
    std::fill_n(m_nReservedWords, 8, 0);
    m_nIOSectionJobMode = 0;

    m_nRelocateIfBlocked = 1;
    m_nJobSelectMode = 0;
    m_nStoreSearchRule = m_nRetrieveSearchRule = 0;
    m_nAutoLocation = 0;
    m_nInstructionMode = 0;
    m_nExtra1 = 100;
    m_nExtra2 = 1;

    m_nTravelModeBits = 1;
    m_OutputCursor.SetList(&m_OutputView);
    m_JobSectionCursor.SetList(&m_JobSectionView);
    m_nPalletDrawMode = 1;
    m_Timer.Reset();
}

void CGLCrane::SetCraneMode(int nMode)
{
    m_nForkState = 0;
    m_pJobTarget = nullptr;
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    m_bTravelArrived = m_bLiftArrived = 0;
    m_bWaitingForLoad = 0;
    m_bJobEntryGone = 0;
    m_nCraneMode = nMode;
}

int CGLCrane::GetJobSelectKind() const
{
    if (m_nJobSelectMode == 0)
        return 0;
    return m_nJobSelectToggle == 0 ? 1 : 2;
}

void CGLCrane::SetMotionBandCount(int nCount, int bFill)
{
    const int n = std::clamp(nCount, 0, MAX_BANDS);
    for (int nAxis = 0; nAxis < 2; ++nAxis)
        for (int bLoaded = 0; bLoaded < 2; ++bLoaded)
            for (int v = 0; v < 7; ++v)
            {
                std::vector<float>& a = ProfileArray(nAxis, bLoaded, v);
                a.resize(static_cast<std::size_t>(n), 0.0f);
                if (bFill)
                    std::fill(a.begin(), a.end(), bLoaded ? kLoadedProfile[v] : kEmptyProfile[v]);
            }
    const std::size_t nLimits = n > 0 ? static_cast<std::size_t>(n) + 1 : 0;
    m_TravelBandLimits.resize(nLimits, 0.0f);
    m_LiftBandLimits.resize(nLimits, 0.0f);
    if (bFill)
    {
        std::fill(m_TravelBandLimits.begin(), m_TravelBandLimits.end(), 0.0f);
        std::fill(m_LiftBandLimits.begin(), m_LiftBandLimits.end(), 0.0f);
    }
}

void CGLCrane::ShowContextMenu()
{
    TrackElementMenu(8, 440, this);
}

int CGLCrane::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_WorkList2.size());
}

bool CGLCrane::IsBusy()
{
    // The plain crane has no carriage places of its own to ask.
    return FindIOSectionOfKind(1) != nullptr;
}

void CGLCrane::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    auto* p = dynamic_cast<CGLCrane*>(pTarget);
    if (p == nullptr)
        return;
    for (int nAxis = 0; nAxis < 2; ++nAxis)
    {
        const std::vector<float>& from = ProfileArray(nAxis, 0, 0);
        std::vector<float>& to = p->ProfileArray(nAxis, 0, 0);
        const auto k = static_cast<std::size_t>(p->m_nEditProfileIndex);
        if (!from.empty() && k < to.size())
            to[k] = from[0];
    }
    p->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
    p->SetColor2(m_fColor2R, m_fColor2G, m_fColor2B);
    p->SetColor3(m_fColor3R, m_fColor3G, m_fColor3B);
    p->m_fCraneBaseHeight = m_fCraneBaseHeight;
    p->m_fCraneBaseLength = m_fCraneBaseLength;
    p->m_fCraneBaseWidth = m_fCraneBaseWidth;
    p->m_fCranePlatformHeight = m_fCranePlatformHeight;
    p->m_fCranePlatformLength = m_fCranePlatformLength;
    p->m_fCranePlatformWidth = m_fCranePlatformWidth;
    p->m_fCraneColumnDiameter = m_fCraneColumnDiameter;
    p->m_fRackCellHeight = m_fRackCellHeight;
    p->m_fRackCellLength = m_fRackCellLength;
    p->m_fRackCellWidth = m_fRackCellWidth;
    p->m_fRackSeperation = m_fRackSeperation;
    p->m_nLevelCount = m_nLevelCount;
    p->m_nBankCount = m_nBankCount;
    p->m_nBayCount = m_nBayCount;
    std::copy_n(m_Color4, 3, p->m_Color4);
    p->m_fBeamHeight = m_fBeamHeight;
    p->m_fCraneHeight = m_fCraneHeight;
    p->m_fTravelPosition = p->m_fLiftPosition = 0.0f;
    p->m_pHeldObject1 = nullptr;
    // The copy's cells follow its counts.
    p->RestoreDisabledCells();
    p->RebuildCells();
    p->RebuildLevelTable();
}

void CGLCrane::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    // The in/out sections are parts of the crane: they go in the same step and its undo gives
    // them back into the crane's list.
    for (CGLElement* p : CElementList(m_IOSectionList))
        SelectHeldForDeletion(p);
    // The location-edit boxes shown for the crane go with it (and come back with its undo): left
    // behind they would stand in the model for a crane that is gone.
    for (CGLElement* p : CElementList(m_ChildList))
        SelectHeldForDeletion(p);
}

void CGLCrane::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // A platform load: the other place decides whether the job is over.
    if (pGone == m_pHeldObject1 || pGone == m_pHeldObject2)
    {
        CGLElement* pOther = pGone == m_pHeldObject1 ? m_pHeldObject2 : m_pHeldObject1;
        // The load left takes the first place: the job goes on with it as with a single load
        // (left in the second place it would never be put down, the crane stuck at the rack).
        m_pHeldObject2 = pOther;
        m_pHeldObject1 = nullptr;
        // The job may still name the load it took: never keep a reference to a deleted element.
        if (m_pJobPallet == pGone)
            m_pJobPallet = nullptr;
        if (pOther == nullptr)
            SetCraneMode(0);
        return;
    }
    for (SQueuedJob& job : m_JobHeads)
        if (job.pEntry == pGone)
            job.pEntry = nullptr;
    // The step ends the storing job that waits there (no load can come from it any more).
    if (pGone == m_pJobEntry && m_nCraneMode == 5)
        m_bJobEntryGone = 1;
    if (pGone == m_pJobPallet)
    {
        m_pJobPallet = nullptr;
        if (m_pHeldObject1 == nullptr && m_pHeldObject2 == nullptr)
            SetCraneMode(0);
    }
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        if (ListErase(*pList, pGone))
        {
            const int n = CellIndex(pGone->m_nBank, pGone->m_nBay, pGone->m_nLevel);
            if (n >= 0 && m_CellPallets[static_cast<std::size_t>(n)] == pGone)
            {
                m_CellPallets[static_cast<std::size_t>(n)] = nullptr;
                UpdateFreeCell(n);
            }
        }
    // A pallet no longer listed may still be named by a cell (a stale table): never keep it.
    for (std::size_t n = 0; n < m_CellPallets.size(); ++n)
        if (m_CellPallets[n] == pGone)
        {
            m_CellPallets[n] = nullptr;
            UpdateFreeCell(static_cast<int>(n));
        }
    if (ListErase(m_IOSectionList, pGone))
        RebuildJobIOSectionList();
    ListErase(m_ChildList, pGone);
    for (CGLElement** pp :
         {&m_pInputSection1, &m_pInputSection2, &m_pOutputSection1, &m_pOutputSection2,
          &m_pFurtherLink1, &m_pFurtherLink2, &m_pJobTarget, &m_pReferenceIOSection, &m_pJobEntry})
        if (*pp == pGone)
            *pp = nullptr;
    std::replace(&m_InputLinks[0][0], &m_InputLinks[0][0] + 64, pGone,
                 static_cast<CGLElement*>(nullptr));
    std::replace(&m_OutputLinks[0][0], &m_OutputLinks[0][0] + 64, pGone,
                 static_cast<CGLElement*>(nullptr));
    CGLElement::OnElementDeleted(pGone);
}

void CGLCrane::OnDocumentClose()
{
    // The shown edit boxes are listed in the document, which deletes them with every other
    // element: the crane only lets go of them (removed here they would be deleted under the
    // close's walk, which still names them).
    m_ChildList.clear();
    m_bShowEditBoxes = 0;
    CGLElement::OnDocumentClose();
}

int CGLCrane::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int n = 0;
    if (IndexOfObject(m_IOSectionList, pChild, n))
    {
        return AnswerChildPlace(pKind, pIndex, PLACE_IO_SECTION, n);
    }
    if (CGLElement::FindChildPlace(pChild, pKind, pIndex))
        return 1;
    if (pKind)
        *pKind = -1;
    return 0;
}

int CGLCrane::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == PLACE_IO_SECTION)
    {
        if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
            return 0; // already held: a swap back must not hold it twice
        InsertObjectAt(m_IOSectionList, pChild, nIndex);
        RebuildJobIOSectionList();
        return 1;
    }
    const int bInserted = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // A pallet given back to a rack side takes again the cell its location names (a side may
    // hold a pallet of the other bank).
    if (bInserted && (nKind == 0 || nKind == 1) &&
        CellIndex(pChild->m_nBank, pChild->m_nBay, pChild->m_nLevel) >= 0)
        SetCell(pChild->m_nBank, pChild->m_nBay, pChild->m_nLevel, pChild);
    return bInserted;
}

namespace
{
// The word of the platform load's undo place: the crane's mode and fork state, and its marks.
constexpr int JOB_KEPT = 1 << 16, TRAVEL_ARRIVED = 1 << 17, LIFT_ARRIVED = 1 << 18,
              WAITING_FOR_LOAD = 1 << 19, ENTRY_GONE = 1 << 20, JOB_PALLET = 1 << 21;
// The word of an IO section's undo place when it is the job's target: the crane's mode then.
constexpr int TARGET_KEPT = 1 << 22;
// In the platform load's (or the job pallet's) word: the job's target is the IO section at the
// index in bits 24 to 29 (bit 30 is the two-carriage crane's own mark), which its own undo place
// gives back before the load.
constexpr int TARGET_SECTION = 1 << 23, SECTION_SHIFT = 24, MAX_SECTION_INDEX = 0x3F;
} // namespace

void CGLCrane::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild != nullptr && pChild == m_pJobTarget && m_nCraneMode > 0 && m_nCraneMode <= 0xFF)
    {
        *pWord = TARGET_KEPT | m_nCraneMode;
        return;
    }
    // Only a job its delete ends (the load alone on the platform, or the pallet it fetches while
    // the platform is empty) and that names no target element but one of its IO sections: any
    // other target is a reference the word cannot keep.
    const bool bAlone =
        pChild != nullptr && ((pChild == m_pHeldObject2 && !m_pHeldObject1) ||
                              (pChild == m_pHeldObject1 && !m_pHeldObject2) ||
                              (pChild == m_pJobPallet && !m_pHeldObject1 && !m_pHeldObject2));
    int nSection = -1;
    if (m_pJobTarget != nullptr && !IndexOfObject(m_IOSectionList, m_pJobTarget, nSection))
        return;
    if (!bAlone || nSection > MAX_SECTION_INDEX || m_nCraneMode <= 0 || m_nCraneMode > 0xFF ||
        m_nForkState < 0 || m_nForkState > 0xFF)
        return;
    *pWord = JOB_KEPT | m_nCraneMode | (m_nForkState << 8) |
             (nSection >= 0 ? TARGET_SECTION | (nSection << SECTION_SHIFT) : 0) |
             (m_bTravelArrived ? TRAVEL_ARRIVED : 0) | (m_bLiftArrived ? LIFT_ARRIVED : 0) |
             (m_bWaitingForLoad ? WAITING_FOR_LOAD : 0) | (m_bJobEntryGone ? ENTRY_GONE : 0) |
             (pChild == m_pJobPallet ? JOB_PALLET : 0);
}

void CGLCrane::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // The target's delete left the job without it; a crane that has ended that job since (or
    // taken another) keeps what it does now.
    if ((nWord & TARGET_KEPT) != 0)
    {
        if (pChild != nullptr && m_pJobTarget == nullptr && m_nCraneMode == (nWord & 0xFF))
            m_pJobTarget = pChild;
        return;
    }
    // The delete set the crane idle; one that took up another job since keeps it.
    const bool bInRack =
        (nWord & JOB_PALLET) != 0 &&
        (std::find(m_WorkList.begin(), m_WorkList.end(), pChild) != m_WorkList.end() ||
         std::find(m_WorkList2.begin(), m_WorkList2.end(), pChild) != m_WorkList2.end());
    if ((nWord & JOB_KEPT) == 0 || m_nCraneMode != 0 || pChild == nullptr ||
        (pChild != m_pHeldObject1 && pChild != m_pHeldObject2 && !bInRack))
        return;
    if ((nWord & TARGET_SECTION) != 0)
    {
        const auto n = static_cast<std::size_t>((nWord >> SECTION_SHIFT) & MAX_SECTION_INDEX);
        if (n >= m_IOSectionList.size())
            return; // the target is not back: the crane stays idle rather than go nowhere
        m_pJobTarget = m_IOSectionList[n];
    }
    m_nCraneMode = nWord & 0xFF;
    m_nForkState = (nWord >> 8) & 0xFF;
    m_bTravelArrived = (nWord & TRAVEL_ARRIVED) != 0 ? 1 : 0;
    m_bLiftArrived = (nWord & LIFT_ARRIVED) != 0 ? 1 : 0;
    m_bWaitingForLoad = (nWord & WAITING_FOR_LOAD) != 0 ? 1 : 0;
    m_bJobEntryGone = (nWord & ENTRY_GONE) != 0 ? 1 : 0;
    if ((nWord & JOB_PALLET) != 0)
        m_pJobPallet = pChild;
}

int CGLCrane::AttachIOSection(CGLElement* pSection)
{
    if (pSection == nullptr)
        return 0;
    pSection->SetParentDevice(this);
    auto* p = dynamic_cast<CGLIOSection2*>(pSection);
    if (p == nullptr)
        return 0;
    const int nKind = p->GetDirection();
    if (nKind == 0 || nKind == 1)
    {
        CElementDocServices* pDoc = m_pDocument;
        const auto h = static_cast<float>(pDoc != nullptr ? pDoc->GetFloorElevation(0) : 0.0);
        p->MoveBy(nKind == 0 ? 1.3f : -1.3f, h, 0.8f);
        p->RotateBy(0.0f, 180.0f, 0.0f);
    }
    p->m_bPlacedDevice = 0;
    m_IOSectionList.push_back(p);
    RebuildJobIOSectionList();
    return 1;
}

void CGLCrane::RebuildJobIOSectionList()
{
    m_JobIOSectionList = m_IOSectionList;
    for (std::size_t i = 0; i < m_JobIOSectionList.size(); ++i)
        for (std::size_t j = i + 1; j < m_JobIOSectionList.size(); ++j)
            if (SortOrderOf(m_JobIOSectionList[j]) < SortOrderOf(m_JobIOSectionList[i]))
                std::swap(m_JobIOSectionList[i], m_JobIOSectionList[j]);
    m_JobSectionView.m_aObjects.assign(m_JobIOSectionList.begin(), m_JobIOSectionList.end());
    m_JobSectionCursor.Reset();
}

void CGLCrane::SyncCursor(CRoundRobinList& cursor, CObList& view, const CElementList& sections)
{
    if (view.m_aObjects.size() != sections.size() ||
        !std::equal(sections.begin(), sections.end(), view.m_aObjects.begin()))
        view.m_aObjects.assign(sections.begin(), sections.end());
    if (cursor.GetList() != &view)
    {
        const int nIndex = cursor.GetIndex();
        cursor.SetList(&view);
        cursor.SetIndex(nIndex);
    }
    // A stored or stale index past the list would never come back round to itself.
    if (cursor.GetIndex() < 0 || cursor.GetIndex() >= static_cast<int>(sections.size()))
        cursor.Reset();
}

int CGLCrane::SortOrderOf(CGLElement* pSection)
{
    auto* p = dynamic_cast<CGLIOSection2*>(pSection);
    return p != nullptr ? p->GetSortOrder() : 0;
}

CGLElement* CGLCrane::FindIOSectionOfKind(int nKind)
{
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && pSection->GetDirection() == nKind)
            return p;
    return nullptr;
}

CGLElement* CGLCrane::FindIOSection(const std::string& strName, int nKind)
{
    // Kind 0: an input section, else an output one; 1 input only; 2 output only.
    for (int nWant : {0, 1})
    {
        if ((nKind == 1 && nWant == 1) || (nKind == 2 && nWant == 0))
            continue;
        for (CGLElement* p : m_IOSectionList)
            if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
                pSection != nullptr && p->m_strName == strName && pSection->GetDirection() == nWant)
                return p;
    }
    return nullptr;
}
