// The palletizing and depalletizing section: modes, the work interval, boxes put onto the pallet
// at the centre, the exit chosen by the branch rules, the marker arrow and the record.
#include "devices/conveyors/GLPalDepalSectionConveyer.h"

#include "control/BranchLogic.h"
#include "data/JobRecords.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementMenu.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "kernel/DeviceMessage.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CGLPalDepalSectionConveyer, CGLSectionConveyer, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    PALDEPAL_V3_END_LISTS = 3, // + two object lists at the end (up to 4)
    PALDEPAL_V4_NO_OLD_WORD = 4,
    PALDEPAL_V5_BRANCH_LOGIC = 5,
    PALDEPAL_VERSION = PALDEPAL_V5_BRANCH_LOGIC,
};
} // namespace

CGLPalDepalSectionConveyer::CGLPalDepalSectionConveyer()
    : m_pBranchLogic(std::make_unique<CBranchLogic>())
{
    CGLPalDepalSectionConveyer::InitializeElement();
}

CGLPalDepalSectionConveyer::~CGLPalDepalSectionConveyer() = default;

void CGLPalDepalSectionConveyer::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeSectionValues(); // the section's values; the type defaults are this kind's own
    SetSize(2.0f, 1.2f, 0.3f);
    m_bEntryBlock = 0;
    m_fEntryBlockTime = 1.0f;
    m_nPalDepalVersion = PALDEPAL_VERSION;
    m_nModeFlags = MODE_PALLETIZE | FLAG_PLACE_BLOCKED;
    m_fWorkInterval = 2.0f;
    m_nWorkCount = 0;
    m_nDePalletCount = 5;
    m_nEndMarkMode = 1;
    m_nLastBoxMarkMode = 0;
    m_nUnloadCountSource = 0;
    m_nCopyAttributes = 0;
    m_WorkTimer.SetLimit(2.0);
    m_WorkTimer.Start();
    m_pBranchLogic->SetOwner(this);
    LoadTypeDefaults(this); // unless Ctrl is held
    ApplyForm();
}

// ---- Modes and the marker ----

void CGLPalDepalSectionConveyer::CycleSectionForm()
{
    auto* pUndo = dynamic_cast<CElementRegistryServices*>(m_pDocument);
    if (pUndo)
    {
        pUndo->BeginUndoGroup();
        pUndo->RecordElementCommand(this, UNDO_STATUS);
    }
    const int nNext = TestFormFlag(MODE_PALLETIZE)     ? MODE_DEPALLETIZE
                      : TestFormFlag(MODE_DEPALLETIZE) ? MODE_PASS
                                                       : MODE_PALLETIZE | FLAG_PLACE_BLOCKED;
    ClearFormFlags(MODE_PALLETIZE | MODE_DEPALLETIZE | FLAG_PLACE_BLOCKED | FLAG_UNLOADING |
                   MODE_PASS);
    SetFormFlags(nNext);
    RebuildMarker(1);
    if (pUndo)
        pUndo->CommitUndoGroup();
}

void CGLPalDepalSectionConveyer::RebuildMarker(int nFlag)
{
    if (nFlag == 1 && GetMarker())
        RemoveMarker();
    if (!TestFormFlag(MODE_PASS))
        CreateMarker();
}

// The removal and the creation are recorded in the document's open undo step, if any.
void CGLPalDepalSectionConveyer::RemoveMarker()
{
    CGLElement* pMarker = GetMarker();
    if (auto* pUndo = dynamic_cast<CElementRegistryServices*>(m_pDocument))
        pUndo->RecordElementCommand(pMarker, UNDO_DELETE); // keeps its place with the section
    m_pHeldObject2 = nullptr;
    if (m_pDocument)
        m_pDocument->RemoveElement(pMarker, 1);
}

void CGLPalDepalSectionConveyer::CreateMarker()
{
    if (m_pDocument == nullptr)
        return;
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName("EDIT_IN_ARROW_", &nNumber);
    auto* pArrow = new CGLEditLocationArrow(0.0f, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    pArrow->SetSize(0.5f, 0.3f, 0.06f);
    const bool bPalletize = TestFormFlag(MODE_PALLETIZE);
    pArrow->SetInOut(bPalletize ? 0 : 1);
    if (bPalletize)
        pArrow->SetColor1(0.0f, 0.2f, 0.8f); // the section's own blue, not the arrow's
    pArrow->SetLocalPosition(0.0f, m_fHeight + 0.03f, bPalletize ? 0.5f : 1.0f);
    m_pHeldObject2 = pArrow;
    ArrangeLoads();
    m_pDocument->AddElement(pArrow);
    if (auto* pUndo = dynamic_cast<CElementRegistryServices*>(m_pDocument))
        pUndo->RecordElementCommand(pArrow, UNDO_CREATE);
}

void CGLPalDepalSectionConveyer::ArrangeLoads()
{
    CGLElement* pMarker = GetMarker();
    if (pMarker == nullptr)
        return;
    constexpr float RAD_TO_DEG = 57.29577951f;
    float fAngle = std::atan2(pMarker->GetLocalY(), pMarker->GetLocalX()) * RAD_TO_DEG;
    if (TestFormFlag(MODE_PALLETIZE))
        fAngle += 180.0f;
    pMarker->SetLocalRotationZ(NormalizeRotation(fAngle));
    pMarker->m_fPositionZ = m_fHeight;
}

void CGLPalDepalSectionConveyer::OnParametersChanged()
{
    CGLSectionConveyer::OnParametersChanged();
    ArrangeLoads();
}

int CGLPalDepalSectionConveyer::GetPosition(int nKind, float* pX, float* pZ, float* pY)
{
    m_nLastPointKind2 = nKind;
    return CGLSectionConveyer::GetPosition(nKind, pX, pZ, pY);
}

int CGLPalDepalSectionConveyer::GetInletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    m_nLastPointKind2 = nKind;
    return CGLSectionConveyer::GetInletEnd(nKind, pX, pZ, pY);
}

void CGLPalDepalSectionConveyer::DrawExtra(CQoremuView* pView) const
{
    if (CGLElement* pMarker = GetMarker())
        pMarker->Draw(pView);
}

void CGLPalDepalSectionConveyer::ShowContextMenu()
{
    TrackElementMenu(m_nForm >= 2 && m_nForm <= 5 ? 8 : 7, 433, this);
}

void CGLPalDepalSectionConveyer::GetCreatedNames(std::vector<std::string>& names)
{
    CGLSectionConveyer::GetCreatedNames(names);
    CreateMarker();
}

// ---- Boxes put onto the pallet ----

bool CGLPalDepalSectionConveyer::IsPalletCompleted() const
{
    if (m_WorkList.empty())
        return true;
    // A load without a completed flag counts as completed; pallets, pallets of loose goods and
    // cartons keep one (their release mark).
    CGLElement* pHead = m_WorkList.front();
    const bool bKeepsMark = pHead->IsPallet() || CachedCast<CGLBoxOfCarton>(pHead) != nullptr;
    return !bKeepsMark || pHead->GetReleaseMark() != 0;
}

void CGLPalDepalSectionConveyer::CompletePallet(CGLElement* pPallet)
{
    m_bPalletCompleted = true;
    if (pPallet)
        pPallet->SetReleaseMark(1);
}

bool CGLPalDepalSectionConveyer::IsAtCentre() const
{
    return !m_WorkList.empty() && m_WorkList.front()->HasBit(LOAD_AT_CENTRE);
}

void CGLPalDepalSectionConveyer::SetAtCentre(bool bAt)
{
    if (!m_WorkList.empty())
        m_WorkList.front()->SetBit(LOAD_AT_CENTRE, bAt);
}

float CGLPalDepalSectionConveyer::GetArrowRoom(CGLElement* /*pArrow*/, CGLElement* pFrom,
                                               CGLElement* pLoad)
{
    if (TestFormFlag(FLAG_PLACE_BLOCKED) || m_pWorkPallet == nullptr || IsPalletCompleted())
        return 0.0f;
    return m_pWorkPallet->GetFreeRoom(pFrom, pLoad);
}

float CGLPalDepalSectionConveyer::PeekArrowRoom(const CGLElement* /*pArrow*/,
                                                const CGLElement* pFrom) const
{
    if (TestFormFlag(FLAG_PLACE_BLOCKED) || m_pWorkPallet == nullptr || IsPalletCompleted())
        return 0.0f;
    return m_pWorkPallet->PeekFreeRoom(pFrom);
}

int CGLPalDepalSectionConveyer::AcceptArrowLoad(CGLElement* /*pArrow*/, CGLElement* pLoad)
{
    return PlaceLoadOnPallet(pLoad);
}

int CGLPalDepalSectionConveyer::PlaceLoadOnPallet(CGLElement* pBox)
{
    CGLElement* w = m_pWorkPallet;
    if (pBox == nullptr || w == nullptr || TestFormFlag(FLAG_PLACE_BLOCKED) ||
        IsPalletCompleted() || m_nDePalletCount < 0)
        return 0;
    const bool bMark2 = m_nDePalletCount > 0 && pBox->IsLoadMark2();
    if (!w->AddBox(pBox))
        return 0;
    m_WorkTimer.Start();
    SetFormFlags(FLAG_PLACE_BLOCKED);
    const bool bEnd = m_nEndMarkMode != 0 && pBox->IsLoadMark1();
    if (m_nDePalletCount == 0)
    {
        if (!w->IsFull() && !bEnd)
            return 1;
        pBox->SetLoadMark1(0);
    }
    else
    {
        ++m_nWorkCount;
        if (m_nWorkCount < m_nDePalletCount && !bEnd && !bMark2)
            return 1;
        pBox->SetLoadMark1(0);
        pBox->SetLoadMark2(0);
    }
    CompletePallet(w);
    if (m_nEndMarkMode == 2 && bEnd)
        w->SetLoadMark1(1);
    m_nWorkCount = 0;
    return 1;
}

// ---- Breaking a pallet down ----

namespace
{
const char* const JOB_REQUEST_CONNECTION = "JobRequestConnect1";

enum : int
{
    COPY_BARCODE = 1,
    COPY_DESTINATION = 2,
    COPY_SHIWAKE_CODE = 4,
};

void CopyUnloadAttributes(int nWhich, CGLElement* pFrom, CGLElement* pTo)
{
    if (nWhich & COPY_BARCODE)
        pTo->SetBarCode(pFrom->GetBarCode());
    if (nWhich & COPY_DESTINATION)
        pTo->SetDestination(pFrom->GetDestination());
    if (nWhich & COPY_SHIWAKE_CODE)
        pTo->SetShiwakeCode(pFrom->GetShiwakeCode());
}
} // namespace

void CGLPalDepalSectionConveyer::UnloadStep(CGLElement* pPallet)
{
    if (IsPalletCompleted())
        return;
    int n = m_nDePalletCount;
    if (m_nUnloadCountSource == 1)
        if (auto* pLoad = CachedCast<CBASEWork>(pPallet);
            pLoad && (CachedCast<CGLPallet>(pLoad) || CachedCast<CGLPalletOfBara>(pLoad)))
            n = pLoad->GetDepalletizeCount();
    if (!TestFormFlag(FLAG_UNLOADING))
    {
        if (!BuildUnloadList(pPallet, n))
            return;
        SetFormFlags(FLAG_UNLOADING);
        pPallet->SetBit(LOAD_BEING_UNLOADED, true);
        SendUnloadJobRequests();
    }
    if (CGLElement* pNext = GetMarker() ? GetMarker()->m_pNextDevice : nullptr;
        pNext && !m_WorkList2.empty())
    {
        CGLElement* pBox = m_WorkList2.front();
        CopyUnloadAttributes(m_nCopyAttributes, pPallet, pBox);
        // Only a hand-over restarts the work timer: a refused box stays first and is offered
        // again at the next step while the timer stays run out.
        if (pBox->m_fLength <= pNext->GetFreeRoom(this, pBox) && pNext->AddBox(pBox))
        {
            TakeBoxFromPallet(pPallet, pBox);
            m_WorkTimer.Start();
        }
    }
    if (!m_WorkList2.empty())
        return;
    CompletePallet(pPallet);
    ClearFormFlags(FLAG_UNLOADING);
    pPallet->SetBit(LOAD_BEING_UNLOADED, false);
    SendJobRequest(JOB_REQUEST_CONNECTION, this, pPallet, 0, GetJobRequestGroup(), false);
}

bool CGLPalDepalSectionConveyer::BuildUnloadList(CGLElement* pPallet, int n)
{
    m_WorkList2.clear();
    const char* pszName = m_strName.c_str();
    // Every count error stops the run: the step ends inside the report. A negative count is
    // refused for every pallet, an unlimited stock too: it would count the work down from below 0.
    if (n < 0)
        ReportDeviceMessage(this, 1, 0, "%s",
                            qtext::Format(LoadResourceString(485).c_str(), pszName, n).c_str());
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet))
    {
        const int nAvailable = pBara->CountProduct(std::string(), std::string()); // -1: unlimited
        if (nAvailable < 0 && n == 0)
            ReportDeviceMessage(this, 1, 0, "%s",
                                qtext::Format(LoadResourceString(484).c_str(), pszName).c_str());
        if (nAvailable >= 0 && n == 0)
            n = nAvailable;
        if (nAvailable >= 0 && n > nAvailable)
            ReportDeviceMessage(
                this, 1, 0, "%s",
                qtext::Format(LoadResourceString(483).c_str(), pszName, n, nAvailable).c_str());
        const std::string strBatch = pBara->GetBatchID();
        // The pieces stay in the stock until they are handed over, but go back only once all
        // are taken: put back one by one, each would be taken again from the first product,
        // which then gave up more than it held.
        const std::size_t nFirst = m_WorkList2.size();
        for (int i = 0; i < n; ++i)
        {
            CGLElement* pCarton = pBara->PopLastWork(); // one piece as a new carton
            if (pCarton == nullptr)
                break;
            if (!strBatch.empty())
                pCarton->SetBatchID(strBatch);
            pCarton->SetBit(LOAD_MADE_BY_UNLOADING, true);
            pCarton->SetParentLink(this);
            pCarton->SetLocalPosition(pPallet->GetLocalX(), m_fHeight, 0.0f);
            m_WorkList2.push_back(pCarton);
        }
        for (std::size_t i = nFirst; i < m_WorkList2.size(); ++i)
            pBara->AddCartonFromStation(m_WorkList2[i], 0);
    }
    else
    {
        CElementList& onPallet = pPallet->GetWorkList();
        const int nOn = static_cast<int>(onPallet.size());
        if (n == 0)
            n = nOn;
        if (n > nOn)
            ReportDeviceMessage(
                this, 1, 0, "%s",
                qtext::Format(LoadResourceString(483).c_str(), pszName, n, nOn).c_str());
        m_WorkList2.assign(onPallet.begin(), onPallet.begin() + n);
    }
    m_nWorkCount = static_cast<int>(m_WorkList2.size());
    return true;
}

void CGLPalDepalSectionConveyer::TakeBoxFromPallet(CGLElement* pPallet, CGLElement* pBox)
{
    ListErase(m_WorkList2, pBox);
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet))
    {
        if (pBara->CountProduct(std::string(), std::string()) >= 0) // an unlimited stock keeps all
            pBara->AddCartonFromStation(pBox, -1);
    }
    else
        ListErase(pPallet->GetWorkList(), pBox);
    // The box leaves the list directly, not by the pallet's own removal: an emptied pallet would
    // keep the cursor of its last layer and lay out its next load from there.
    if (auto* pLaid = dynamic_cast<CGLPallet*>(pPallet); pLaid && pLaid->GetWorkList().empty())
        pLaid->ResetLayout();
    --m_nWorkCount;
    if (!m_WorkList2.empty())
        return;
    if (m_nLastBoxMarkMode == 1 || (m_nLastBoxMarkMode == 2 && pPallet->IsLoadMark2()))
        pBox->SetLoadMark2(1);
}

void CGLPalDepalSectionConveyer::SendUnloadJobRequests()
{
    CGLElement* pMarker = GetMarker();
    if (pMarker == nullptr)
        return;
    const std::string strGroup = pMarker->GetJobRequestGroup();
    for (CConnectionPos pos = FindConnection(pMarker, JOB_REQUEST_CONNECTION); pos;)
    {
        CGLElement* pTarget = GetNextConnection(JOB_REQUEST_CONNECTION, pos);
        auto* pManager = dynamic_cast<CJobRequestReceiver*>(pTarget);
        if (pManager == nullptr || !IsKindOfClassName(pTarget, "CGLJobManager"))
            continue;
        for (CGLElement* pBox : m_WorkList2)
            pManager->RequestJob(NewJobRequest(pMarker, pBox, 0, strGroup), false);
    }
}

void CGLPalDepalSectionConveyer::ForgetHeldObject(CGLElement* pObject)
{
    ListErase(m_WorkList2, pObject);
}

// ---- The move ----

void CGLPalDepalSectionConveyer::MoveForm(int /*nForm*/, float fDt)
{
    CGLElement* p = m_WorkList.front();
    if (!IsAtCentre())
    {
        ApproachCentre(p, fDt);
        if (m_WorkList.empty() || m_WorkList.front() != p || !IsAtCentre())
            return;
    }
    if (TestFormFlag(MODE_PALLETIZE) && !TestFormFlag(FLAG_WAIT_EXIT))
    {
        m_WorkTimer.AddTime(fDt);
        if (m_WorkTimer.IsExpired())
        {
            if (!IsPalletCompleted())
                ClearFormFlags(FLAG_PLACE_BLOCKED);
            m_pWorkPallet = p;
            fDt = static_cast<float>(m_WorkTimer.GetOverrun());
        }
    }
    else if (TestFormFlag(MODE_DEPALLETIZE) && !TestFormFlag(FLAG_WAIT_EXIT | FLAG_TURN_HOLD))
    {
        m_WorkTimer.AddTime(fDt);
        if (m_WorkTimer.IsExpired())
        {
            UnloadStep(p);
            fDt = static_cast<float>(m_WorkTimer.GetOverrun());
        }
    }
    else if (TestFormFlag(MODE_PASS))
        CompletePallet(p);
    if (!IsPalletCompleted())
        return;
    m_pWorkPallet = nullptr;
    if (!TestFormFlag(FLAG_EXIT_CHOSEN))
    {
        SetFormFlags(FLAG_WAIT_EXIT | FLAG_PLACE_BLOCKED);
        const int nExit = ChooseExitByRules(p);
        if (nExit >= 0)
        {
            m_nExitSide = nExit;
            ClearFormFlags(FLAG_WAIT_EXIT);
            SetFormFlags(FLAG_EXIT_CHOSEN);
            if (TurnsAt(nExit))
            {
                SetFormFlags(FLAG_TURN_HOLD);
                m_HoldTimer.SetLimit(m_fCycleTime);
                m_HoldTimer.Start();
            }
        }
    }
    if (!TestFormFlag(FLAG_EXIT_CHOSEN))
        return;
    CBranchLogic& rules = *m_pBranchLogic;
    if (rules.MatchRules(rules.GetRules(1), 1, p))
        rules.ApplyRules(rules.GetRules(1), 1, p);
    if (m_bHoldAtCentre && TestFormFlag(FLAG_TURN_HOLD))
    {
        m_HoldTimer.AddTime(fDt);
        if (!m_HoldTimer.IsExpired())
            return;
        if (m_bEntryBlock)
        {
            m_EntryBlockTimer.SetLimit(m_fEntryBlockTime);
            m_EntryBlockTimer.Start();
        }
    }
    SetAtCentre(false);
    ClearFormFlags(FLAG_EXIT_CHOSEN | FLAG_TURN_HOLD);
}

void CGLPalDepalSectionConveyer::ApproachCentre(CGLElement* p, float& fDt)
{
    const float L = m_fLength;
    const float v = m_fSpeed;
    const float x = p->GetLocalX();
    const float x2 = x + v * fDt;
    if (x < L / 2.0f)
    {
        if (x2 < L / 2.0f)
        {
            p->SetLocalX(x2);
            return;
        }
        p->SetLocalX(L / 2.0f);
        fDt -= v > 0.0f ? (L / 2.0f - x) / v : 0.0f;
        SetAtCentre(true);
        m_bPalletCompleted = false;
        if (!TestFormFlag(MODE_PASS))
            m_WorkTimer.AddTime(fDt);
        return;
    }
    CGLElement* pOutlet = OutletOf(m_nExitSide);
    float fLimit = L - p->m_fLength / 2.0f;
    if (pOutlet)
        fLimit += pOutlet->GetFreeRoom(this, p) - m_fLoadGap;
    const bool bHandOver = pOutlet && fLimit >= L;
    fLimit = std::min(fLimit, L);
    if (fLimit > x2)
    {
        p->SetLocalX(x2);
        return;
    }
    // A pallet already past the limit (the outlet's room shrank) stays where it is: never back.
    p->SetLocalX(std::max(x, fLimit));
    if (bHandOver && pOutlet->AddBox(p))
    {
        auto it = std::find(m_WorkList.begin(), m_WorkList.end(), p);
        if (it != m_WorkList.end())
            m_WorkList.erase(it);
    }
}

int CGLPalDepalSectionConveyer::ChooseExitByRules(CGLElement* pPallet)
{
    const bool bFirst = m_pBranchLogic->EvaluateFirst(pPallet);
    const bool bSecond = !bFirst && ((m_pBranchLogic->GetModeFlags() & 16) != 0 ||
                                     m_pBranchLogic->EvaluateSecond(pPallet));
    switch (m_nForm)
    {
    case 0:
        return bFirst ? SECTION_END_FRONT : bSecond ? SECTION_END_MINUS_Z : -1;
    case 1:
        return bFirst ? SECTION_END_PLUS_Z : bSecond ? SECTION_END_MINUS_Z : -1;
    case 2:
    case 3:
    case 4:
        return bFirst ? SECTION_END_BACK : -1;
    default:
        return bFirst ? SECTION_END_FRONT : bSecond ? SECTION_END_PLUS_Z : -1;
    }
}

bool CGLPalDepalSectionConveyer::TurnsAt(int nExit) const
{
    if (m_nEntrySide == SECTION_END_BACK || m_nEntrySide == SECTION_END_FRONT)
        return m_nForm == 4 ? nExit == SECTION_END_BACK
                            : nExit == SECTION_END_PLUS_Z || nExit == SECTION_END_MINUS_Z;
    return nExit == SECTION_END_BACK || nExit == SECTION_END_FRONT;
}

// ---- Run and deletion ----

int CGLPalDepalSectionConveyer::ResetForRun()
{
    CGLSectionConveyer::ResetForRun();
    m_nWorkCount = 0;
    if (TestFormFlag(MODE_PALLETIZE) || TestFormFlag(MODE_DEPALLETIZE))
    {
        m_nModeFlags =
            TestFormFlag(MODE_PALLETIZE) ? MODE_PALLETIZE | FLAG_PLACE_BLOCKED : MODE_DEPALLETIZE;
        if (GetMarker() == nullptr)
            RebuildMarker(0);
    }
    else
    {
        m_nModeFlags = MODE_PASS;
        RebuildMarker(1);
    }
    m_WorkTimer.SetLimit(m_fWorkInterval);
    m_WorkTimer.Start();
    m_HoldTimer.Reset();
    m_EntryBlockTimer.Reset();
    m_pWorkPallet = nullptr;
    // No unloading goes on over the reset (bit 8 is clear): the next unload step sets the boxes
    // aside afresh, so none stays listed, for a deletion to take along, from the last run.
    m_WorkList2.clear();
    // A load kept over the reset clears its run bits itself; this covers one not reset yet.
    for (CGLElement* p : m_WorkList)
        p->SetBit(LOAD_AT_CENTRE, false);
    m_bPalletCompleted = false;
    m_pBranchLogic->ClearLoad();
    return 1;
}

void CGLPalDepalSectionConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == GetMarker())
        m_pHeldObject2 = nullptr;
    if (pGone == m_pWorkPallet)
        m_pWorkPallet = nullptr;
    // The count, the wait for an exit and the turn hold belong to the pallet at the centre: one
    // queued behind it leaves them alone. Kept after it, they would stop the next pallet there.
    if (!m_WorkList.empty() && m_WorkList.front() == pGone)
    {
        m_nWorkCount = 0;
        ClearFormFlags(FLAG_WAIT_EXIT | FLAG_EXIT_CHOSEN | FLAG_TURN_HOLD);
    }
    if (TestFormFlag(MODE_DEPALLETIZE) && pGone && pGone->HasBit(LOAD_BEING_UNLOADED))
    {
        // The cartons set aside from a pallet of loose goods go with it.
        ClearFormFlags(FLAG_UNLOADING);
        for (CGLElement* p : m_WorkList2)
            if (p->HasBit(LOAD_MADE_BY_UNLOADING) && m_pDocument)
                m_pDocument->RemoveElementLater(p);
        m_WorkList2.clear();
    }
    m_pBranchLogic->ReleaseLoad(pGone);
    CGLSectionConveyer::OnElementDeleted(pGone);
}

namespace
{
// The flags of the pallet at the centre that its delete clears; the count rides in the upper
// half of the word (the truck berth keeps its own marks of the head load between them). The
// unloading mark goes with them: given back without it, a pallet whose cartons were set aside
// would be counted out afresh and its cartons given back would stay on the section for good.
constexpr int CENTRE_FLAGS =
    CGLPalDepalSectionConveyer::FLAG_WAIT_EXIT | CGLPalDepalSectionConveyer::FLAG_EXIT_CHOSEN |
    CGLPalDepalSectionConveyer::FLAG_TURN_HOLD | CGLPalDepalSectionConveyer::FLAG_UNLOADING;
constexpr int COUNT_SHIFT = 16;
} // namespace

void CGLPalDepalSectionConveyer::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLSectionConveyer::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild == nullptr || m_WorkList.empty() || m_WorkList.front() != pChild)
        return;
    *pWord = (m_nModeFlags & CENTRE_FLAGS) | (m_nWorkCount << COUNT_SHIFT);
    *pReal = m_fHoldTime;
}

void CGLPalDepalSectionConveyer::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLSectionConveyer::RestoreChildPlaceState(pChild, nWord, fReal);
    if (pChild == nullptr || m_WorkList.empty() || m_WorkList.front() != pChild)
        return;
    // Counted afresh, the pallet given back would take a whole pallet's boxes more.
    m_nWorkCount = nWord >> COUNT_SHIFT;
    m_nModeFlags = (m_nModeFlags & ~CENTRE_FLAGS) | (nWord & CENTRE_FLAGS);
    m_fHoldTime = fReal;
}

// ---- Archive and type defaults ----

void CGLPalDepalSectionConveyer::Serialize(CArchive& ar)
{
    CGLSectionConveyer::Serialize(ar);
    const int nVer = ar.SerializeVersion(PALDEPAL_VERSION, "CGLPalDepalSectionConveyer");
    m_nPalDepalVersion = PALDEPAL_VERSION;
    ar.Field(m_fWorkInterval);
    ar.Field(m_nDePalletCount);
    ar.Field(m_nWorkCount);
    ar.Field(m_nModeFlags);
    if (!ar.IsStoring() && nVer < PALDEPAL_V4_NO_OLD_WORD)
    {
        CElementList discarded[2];
        ar.ObjectList(discarded[0]);
        ar.ObjectList(discarded[1]);
    }
    if (!ar.IsStoring() && nVer < PALDEPAL_V5_BRANCH_LOGIC)
    {
        int nDiscarded = 0;
        ar.Field(nDiscarded);
        ar.Field(nDiscarded);
    }
    m_WorkTimer.Serialize(ar);
    ar.Field(m_nCopyAttributes);
    ar.Field(m_nLastBoxMarkMode);
    ar.Field(m_nUnloadCountSource);
    if (!ar.IsStoring() && nVer < PALDEPAL_V4_NO_OLD_WORD)
    {
        int nDiscarded = 0;
        ar.Field(nDiscarded);
    }
    if (!ar.IsStoring() && nVer >= PALDEPAL_V3_END_LISTS && nVer < PALDEPAL_V5_BRANCH_LOGIC)
    {
        CElementList discarded[2];
        ar.ObjectList(discarded[0]);
        ar.ObjectList(discarded[1]);
    }
    if (nVer >= PALDEPAL_V5_BRANCH_LOGIC)
        m_pBranchLogic->Serialize(ar);
    // The record holds no pallet that boxes go onto; after every step it is the pallet waiting
    // at the centre for a box (placing open), so a model saved then takes the next box at once.
    if (!ar.IsStoring())
        m_pWorkPallet = TestFormFlag(MODE_PALLETIZE) && !TestFormFlag(FLAG_PLACE_BLOCKED) &&
                                IsAtCentre() && !IsPalletCompleted()
                            ? m_WorkList.front()
                            : nullptr;
}

void CGLPalDepalSectionConveyer::ExchangeProfileDefaults(int bWrite)
{
    auto exchange = [this](const std::string& s, const std::string& f, bool bWriteKeys)
    {
        CMergeProfileKeys keys(s, f, bWriteKeys);
        ExchangeSizeKeys(keys);
        keys.Int("DePalletCount", m_nDePalletCount);
        ExchangeLookKeys(keys);
    };
    ExchangeProfileSection(
        bWrite, "PalDepalSectionConveyer",
        [&exchange](const std::string& s, const std::string& f) { exchange(s, f, true); },
        [&exchange](const std::string& s, const std::string& f) { exchange(s, f, false); });
}
