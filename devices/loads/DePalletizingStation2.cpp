#include "devices/loads/DePalletizingStation2.h"

#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/Constants.h"
#include "kernel/DeviceMessage.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLDePalletizingStation2, CGLDePalletizingStation, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    DEPAL2_V0 = 0,           // unload period, state and timer
    DEPAL2_V1_GROUP = 1,     // + job-request group
    DEPAL2_V2_MAX_LOADS = 2, // + most loads on the deck
    DEPAL2_V3_PLATFORM = 3,  // + platform group
    DEPAL2_VERSION = DEPAL2_V3_PLATFORM,
};
constexpr double kPi = 3.14159265358979323846;

// The load when its contents follow the order data, else null.
const CBASEWork* FollowsOrderData(CGLElement* pLoad)
{
    auto* pWork = dynamic_cast<CBASEWork*>(pLoad);
    return pWork != nullptr && pWork->HasPurposeFlag8() ? pWork : nullptr;
}
} // namespace

CGLDePalletizingStation2::CGLDePalletizingStation2() : CGLDePalletizingStation(SDerived{})
{
    CGLDePalletizingStation2::InitializeElement();
}

CGLDePalletizingStation2::~CGLDePalletizingStation2()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveEditArrow();
    DiscardStagedLoads();
}

void CGLDePalletizingStation2::InitializeElement()
{
    SetStationDefaults();
    m_nVersion2 = DEPAL2_VERSION;
    m_fSpeed = 1.0f;
    m_nUnloadState = 0;
    m_fUnloadPeriod = 2.0f;
    m_UnloadTimer.SetLimit(2.0);
    m_UnloadTimer.Start();
    m_strJobRequestGroup.clear();
    m_bOrderCheck = 0;
    m_nMaxLoads = 0;
    m_strPlatformGroup.clear();
    LoadTypeDefaults(this);
}

// ---- The edit arrow ----

void CGLDePalletizingStation2::CreateEditArrow()
{
    // An arrow that leads the children taken off out of the station.
    CGLEditLocationArrow* pArrow = NewEditArrow("EDIT_OUT_ARROW_");
    if (pArrow == nullptr)
        return;
    pArrow->SetInOut(1);
    pArrow->SetArrowKind(0);
    AddEditArrow(pArrow, 1.0f, 90.0f);
}

void CGLDePalletizingStation2::GetCreatedNames(std::vector<std::string>& names)
{
    CreateEditArrow();
    AppendEditArrowName(names);
}

void CGLDePalletizingStation2::ArrangeLoads()
{
    TurnEditArrow(0.0, false); // the heading as it comes, 0 to 360 degrees
}

void CGLDePalletizingStation2::OnParametersChanged()
{
    CGLDePalletizingStation::OnParametersChanged();
    ArrangeLoads();
}

// ---- Flow of loads ----

int CGLDePalletizingStation2::GetWorkCount() const
{
    return static_cast<int>(std::count_if(m_WorkList.begin(), m_WorkList.end(),
                                          [](CGLElement* p) { return p && !p->IsDummy(); }));
}

float CGLDePalletizingStation2::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return RoomOfMiddleStopDeck(pLoad, m_nMaxLoads);
}

float CGLDePalletizingStation2::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return PeekRoomOfMiddleStopDeck(m_nMaxLoads);
}

int CGLDePalletizingStation2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad->GetLength() * 0.5f > RoomForArrival(pLoad))
        return 0;
    PlaceArrivingLoad(pLoad, true);
    CGLAGVcontroller::NotifyAGVWorkArrived(this, pLoad);
    m_WorkList.push_back(pLoad);
    return 1;
}

int CGLDePalletizingStation2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float v = m_fSpeed;
    const float fMid = std::fmin(m_fLength / 2.0f, m_fLength);
    float fFront = m_fLength;
    if (!m_WorkList.empty())
    {
        CGLElement* pHead = m_WorkList.front();
        const float fRoom =
            m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(this, pHead) : 0.0f;
        fFront = std::fmax(m_fLength + fRoom - 0.03f, m_fLength - pHead->GetLength() * 0.5f);
    }
    // Only the first load not yet released is tested and may stop; those behind it wait their turn.
    bool bFirstTaken = false;
    for (std::size_t i = 0; i < m_WorkList.size();)
    {
        CGLElement* b = m_WorkList[i];
        const float fHalf = b->GetLength() * 0.5f;
        if (!bFirstTaken && b->GetReleaseMark() == 0)
        {
            bFirstTaken = true;
            if (IsUnloadFinished(b))
            {
                b->SetReleaseMark(1);
                // Finished while its children are set aside (its order entry gone, its count 0):
                // what is left staged is its own, not the next pallet's to hand out.
                if ((m_nUnloadState & 1) != 0)
                {
                    m_nUnloadState &= ~1;
                    b->SetBit(LOAD_STAGED_HERE, false);
                    DiscardStagedLoads();
                }
            }
            else
            {
                const float x = std::fmin(b->GetLocalX() + fDt * v, fFront - fHalf - 0.03f);
                if (x >= fMid)
                {
                    b->SetLocalX(fMid);
                    m_UnloadTimer.AddTime(fDt);
                    if (m_UnloadTimer.IsExpired())
                    {
                        UnloadPeriod(b);
                        m_UnloadTimer.Start();
                    }
                    fFront = b->GetLocalX() - fHalf - 0.03f;
                    ++i;
                    continue;
                }
            }
        }
        RunOrHandOn(i, fFront, fDt * v);
    }
    return 1;
}

void CGLDePalletizingStation2::OnLoadHandedOn(CGLElement* pLoad)
{
    CGLAGVcontroller::NotifyAGVWorkLeft(this, pLoad);
}

// ---- Unloading ----

int CGLDePalletizingStation2::TargetCount(CGLElement* pPallet)
{
    if (m_bCountFromLoad && (pPallet->IsKindOf(RUNTIME_CLASS(CGLPallet)) ||
                             pPallet->IsKindOf(RUNTIME_CLASS(CGLPalletOfBara)) ||
                             pPallet->IsKindOf(RUNTIME_CLASS(CGLBoxOfCarton))))
        if (auto* pWork = dynamic_cast<CBASEWork*>(pPallet))
            return pWork->GetDepalletizeCount();
    return m_nDePalletCount;
}

bool CGLDePalletizingStation2::IsUnloadFinished(CGLElement* pPallet)
{
    if (m_bOrderCheck == 0)
        return false;
    if (const CBASEWork* pWork = FollowsOrderData(pPallet))
    {
        const CObList* pEntry = FindOrderEntry(*pWork);
        return pEntry == nullptr || pEntry->IsEmpty();
    }
    return TargetCount(pPallet) == 0;
}

// The entry the product master stages the pallet's loads from: the list under its bar code in
// the order file of its batch, or in any order file when it has no batch.
const CObList* CGLDePalletizingStation2::FindOrderEntry(const CBASEWork& pallet)
{
    const auto* pOrders = DocumentRecordOf<COrderFileDB>(this, &CDocumentRecord::m_pOrderFileDB);
    SOrderEntry& e = m_OrderEntry;
    const std::uint64_t nChanges = OrderListChanges();
    // The pallet's keys are compared in place, without copies.
    if (e.bFound && e.pOrders == pOrders && e.nListChanges == nChanges &&
        e.strBatch == pallet.m_strBatchID && e.strBarCode == pallet.m_strBarCode)
        return e.pList;
    e.bFound = true;
    e.pOrders = pOrders;
    e.nListChanges = nChanges;
    e.strBatch = pallet.m_strBatchID;
    e.strBarCode = pallet.m_strBarCode;
    e.pList = pOrders != nullptr ? pOrders->FindOrderList(e.strBatch, e.strBarCode) : nullptr;
    return e.pList;
}

void CGLDePalletizingStation2::ReportCount(unsigned nString, int n, int nOn)
{
    ReportDeviceMessage(this, 1, 1, "%s",
                        qtext::Format(LoadResourceString(nString).c_str(), n, nOn).c_str());
}

void CGLDePalletizingStation2::StageChildren(CGLElement* pPallet, int n)
{
    m_WorkList2.clear();
    const std::string strBatch = pPallet->GetBatchID();
    auto stage = [&](CGLElement* p, bool bMadeHere, bool bBatch = true)
    {
        m_WorkList2.push_back(p);
        if (bBatch && !strBatch.empty())
            p->SetBatchID(strBatch);
        if (bMadeHere)
            p->SetBit(LOAD_MADE_HERE, true);
    };
    // Loads made from the pallet's order data, in the order of the data, join the model.
    const auto stageFromOrders = [&](CGLPalletOfBara* pStore)
    {
        std::vector<CGLElement*> aMade;
        const auto* pMaster =
            DocumentRecordOf<CProductMasterDB>(this, &CDocumentRecord::m_pProductMasterDB);
        // One carton per unit of the line's pack level: made anew as far as a plain pallet holds
        // the product, or taken off the store of a pallet of loose goods (already in the model).
        if (pMaster != nullptr && pStore == nullptr)
            pMaster->CreateCartonsForOrder(pPallet, pPallet->GetBatchID(), pPallet->GetBarCode(),
                                           aMade);
        else if (pMaster != nullptr)
            pMaster->TakeCartonsForOrder(pStore, pPallet->GetBatchID(), pPallet->GetBarCode(),
                                         aMade);
        for (CGLElement* p : aMade)
        {
            if (m_pDocument != nullptr && pStore == nullptr)
                m_pDocument->AddElement(p);
            stage(p, true);
            if (pStore != nullptr)
                pStore->AddCartonFromStation(p, 0);
        }
        m_nDePalletCounter = static_cast<int>(aMade.size());
    };
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet))
    {
        if (FollowsOrderData(pPallet))
            return stageFromOrders(pBara);
        const int nPieces = pBara->CountPackPieces(0);
        if (n > 0 && n > nPieces && nPieces > 0)
            return ReportCount(611, n, pBara->GetWorkCount());
        if (n < 0)
            return ReportCount(608, n, 0);
        if (n == 0)
        {
            n = pBara->CountPackPieces(1);
            if (n == -1)
                return ReportCount(612, n, 0);
        }
        m_nDePalletCounter = n;
        // The pieces go back into the store only once all are taken: put back one by one, each
        // would be taken again from the first product, which then gave up more than it held.
        CElementList pieces;
        for (int i = 0; i < n; ++i)
        {
            CGLElement* p = pBara->PopLastWork();
            if (p == nullptr)
                break;
            const bool bCarton = p->IsKindOf(RUNTIME_CLASS(CGLBoxOfCarton));
            stage(p, bCarton);
            if (bCarton)
                pieces.push_back(p);
        }
        for (CGLElement* p : pieces)
            pBara->AddCartonFromStation(p, 0);
        return;
    }
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pPallet))
    {
        if (n < 0)
            return ReportCount(608, n, 0);
        if (n == 0)
        {
            n = pCarton->GetQuantity();
            if (n == -1)
                return ReportCount(610, n, 0);
        }
        // Its pieces are its whole quantity, whatever its pack unit: an OUTER carton holds them
        // as well, and more cartons than that would be made from it otherwise.
        const int nPieces = pCarton->CountPackPieces(1);
        if (n > nPieces && nPieces > 0)
            return ReportCount(609, n, nPieces);
        m_nDePalletCounter = n;
        // Each piece is a carton of the product as the product master makes it (its size and
        // colour); a product the master does not know makes none.
        const auto* pMaster =
            DocumentRecordOf<CProductMasterDB>(this, &CDocumentRecord::m_pProductMasterDB);
        for (int i = 0; i < n && pMaster != nullptr; ++i)
        {
            auto* pNew = dynamic_cast<CGLBoxOfCarton*>(
                pMaster->CreateBoxOfCarton(pCarton->GetProductCode()));
            if (pNew == nullptr)
                break;
            pNew->SetKeyText(pCarton->GetKeyText());
            pNew->SetQuantity(1);
            pNew->SetPackUnitKind(0);
            pNew->SetParentDevice(this); // held here from the start: its holders begin with us
            if (m_pDocument != nullptr)
                m_pDocument->AddElement(pNew);
            stage(pNew, true, false); // a piece made anew takes no batch of the carton
        }
        return;
    }
    if (pPallet->IsKindOf(RUNTIME_CLASS(CGLPallet)) && FollowsOrderData(pPallet))
        return stageFromOrders(nullptr);
    CElementList children;
    pPallet->CollectWorks(children, 1);
    // Counted by the children that can be staged (the first list's real loads), not by the work
    // count of both lists: a count beyond them would stage loads the pallet does not have there.
    const int nOn = static_cast<int>(children.size());
    if (n > 0 && n > nOn)
        return ReportCount(607, n, nOn);
    if (n < 0)
        return ReportCount(608, n, 0);
    if (n == 0)
        n = nOn;
    m_nDePalletCounter = n;
    // The pallet's own loads keep their batch (pieces of loose goods and order loads take it).
    for (int i = 0; i < n; ++i)
        stage(children[static_cast<std::size_t>(i)], false, false);
}

void CGLDePalletizingStation2::RequestStagedJobs(CGLElement* pPallet)
{
    CGLElement* pArrow = m_pHeldObject1;
    if (pArrow == nullptr)
        return;
    const std::string strGroup = pArrow->GetJobRequestGroup();
    for (CConnectionPos pos = FindConnection(pArrow, "JobRequestConnect1"); pos;)
    {
        CGLElement* pTarget = GetNextConnection("JobRequestConnect1", pos);
        auto* pManager = dynamic_cast<CJobRequestReceiver*>(pTarget);
        if (pManager == nullptr || !IsKindOfClassName(pTarget, "CGLJobManager"))
            continue;
        for (CGLElement* pStaged : m_WorkList2)
        {
            CopyPalletAttributes(m_nInheritFlags, pStaged, pPallet);
            pManager->RequestJob(NewJobRequest(pArrow, pStaged, 0, strGroup), false);
        }
    }
}

void CGLDePalletizingStation2::ApplyLastMark(CGLElement* pPallet, CGLElement* pStaged)
{
    if (m_nLastMarkMode == 1 || (m_nLastMarkMode == 2 && pPallet->IsLoadMark2()))
        pStaged->SetLoadMark2(1);
}

void CGLDePalletizingStation2::UnloadPeriod(CGLElement* pPallet)
{
    const int n = TargetCount(pPallet);
    if ((m_nUnloadState & 1) == 0)
    {
        StageChildren(pPallet, n);
        m_nUnloadState |= 1;
        pPallet->SetBit(LOAD_STAGED_HERE, true);
        RequestStagedJobs(pPallet);
    }
    CGLElement* pArrow = m_pHeldObject1;
    CGLElement* pTarget = pArrow != nullptr ? pArrow->m_pNextDevice : nullptr;
    if (pTarget != nullptr && !m_WorkList2.empty())
    {
        CGLElement* pStaged = m_WorkList2.front();
        CopyPalletAttributes(m_nInheritFlags, pStaged, pPallet);
        // A child that does not fit behind the arrow stays set aside for the next period.
        if (!(pStaged->GetLength() > pTarget->GetFreeRoom(pArrow, pStaged)))
        {
            if (m_nDePalletCounter == 1)
                ApplyLastMark(pPallet, pStaged);
            if (pTarget->AddBox(pStaged))
                AfterHandOver(pPallet, pStaged);
        }
    }
    if (m_WorkList2.empty())
    {
        pPallet->SetReleaseMark(1);
        m_nUnloadState &= ~1;
        pPallet->SetBit(LOAD_STAGED_HERE, false);
        RequestPalletJob(pPallet);
    }
}

void CGLDePalletizingStation2::AfterHandOver(CGLElement* pPallet, CGLElement* pStaged)
{
    std::erase(m_WorkList2, pStaged);
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet))
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pStaged);
        if (pBara->CountPackPieces(0) != -1 && pCarton != nullptr)
            pBara->AddCartonFromStation(pStaged, -pCarton->GetQuantity());
    }
    else if (auto* pSource = dynamic_cast<CGLBoxOfCarton*>(pPallet))
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pStaged);
        if (pSource->GetQuantity() != -1 && pCarton != nullptr)
            pSource->SetQuantity(pSource->GetQuantity() - pCarton->GetQuantity());
    }
    else if (FollowsOrderData(pPallet))
    {
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pStaged))
            if (auto* pLaid = dynamic_cast<CGLPallet*>(pPallet))
                pLaid->TakeProductQuantity(pCarton->GetProductCode(), pCarton->GetKeyText(),
                                           pCarton->GetQuantity());
    }
    else
    {
        std::erase(pPallet->m_WorkList, pStaged);
        // An emptied pallet lays out its next load from the start.
        if (auto* pLaid = dynamic_cast<CGLPallet*>(pPallet); pLaid && pLaid->m_WorkList.empty())
            pLaid->ResetLayout();
    }
    if (m_nDePalletCounter-- == 1)
        ApplyLastMark(pPallet, pStaged);
}

void CGLDePalletizingStation2::DiscardStagedLoads()
{
    const CElementList staged = m_WorkList2;
    m_WorkList2.clear();
    if (m_pDocument == nullptr)
        return;
    for (CGLElement* p : staged)
        if (p != nullptr && p->HasBit(LOAD_MADE_HERE))
        {
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElementLater(p);
        }
}

// ---- Run reset and deletion ----

int CGLDePalletizingStation2::ResetForRun()
{
    CGLDePalletizingStation::ResetForRun();
    SetSelected(0);
    m_UnloadTimer.Start();
    m_nUnloadState = 0;
    DiscardStagedLoads();
    CreateEditArrow();
    return 1;
}

void CGLDePalletizingStation2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
    {
        CGLAGVcontroller::NotifyAGVWorkLeft(this, pGone);
        std::erase(m_WorkList, pGone);
    }
    std::erase(m_WorkList2, pGone); // a deleted staged load must not be handed on later
    if (pGone->HasBit(LOAD_STAGED_HERE))
    {
        m_nUnloadState &= ~1;
        DiscardStagedLoads();
    }
    CGLDePalletizingStation::OnElementDeleted(pGone);
}

void CGLDePalletizingStation2::ForgetHeldObject(CGLElement* pObject)
{
    std::erase(m_WorkList2, pObject);
}

float CGLDePalletizingStation2::GetPositionX() const
{
    if (auto* pTrack = dynamic_cast<CGLCarTrackBase*>(m_pParentDevice))
        return static_cast<float>(pTrack->GetStationPosition(this));
    return GetLocalX();
}

void CGLDePalletizingStation2::MoveBy(float dx, float dz, float dy)
{
    // A set placed-device flag keeps the move as given.
    if (IsPlacedDevice() == 0 && m_pParentDevice != nullptr)
    {
        float fTurn = m_pParentDevice->GetRotationZ();
        if (CGLElement* pGrand = m_pParentDevice->GetParentDevice())
            fTurn += pGrand->GetRotationZ();
        const double a = NormalizeAngle180(fTurn) * kPi / 180.0;
        const double x = dx, y = dy;
        dx = static_cast<float>(x * std::cos(a) - y * std::sin(a));
        dy = static_cast<float>(x * std::sin(a) + y * std::cos(a));
    }
    SetLocalX(GetLocalX() + dx);
    m_fPositionZ += dz;
    m_fPositionY += dy;
}

void CGLDePalletizingStation2::GetUnloadingPoint(double* pX, double* pZ, double* pY)
{
    double x = GetLocalX(), z = m_fPositionZ, y = m_fPositionY;
    float fTurn = m_fRotationZ;
    if (m_pParentDevice != nullptr)
    {
        m_pParentDevice->GetPositionAsDouble(this, &x, &z, &y);
        fTurn += m_pParentDevice->GetRotationZ();
    }
    const double a = fTurn * kPi / 180.0;
    if (pX)
        *pX = x + std::cos(a) * m_fLength / 2.0;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y - std::sin(a) * m_fLength / 2.0;
}

// ---- Archive, drawing and type defaults ----

void CGLDePalletizingStation2::Serialize(CArchive& ar)
{
    CGLDePalletizingStation::Serialize(ar);
    const int nVer =
        SerializeStationVersion(ar, DEPAL2_VERSION, DEPAL2_V0, "CGLDePalletizingStation2");
    ar.Field(m_fUnloadPeriod);
    ar.Field<std::int32_t>(m_nUnloadState);
    m_UnloadTimer.Serialize(ar);
    ar.Field(nVer, DEPAL2_V1_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, DEPAL2_V2_MAX_LOADS, m_nMaxLoads);
    ar.Field(nVer, DEPAL2_V3_PLATFORM, m_strPlatformGroup);
}

void CGLDePalletizingStation2::WriteProfile(const std::string& strSection,
                                            const std::string& strFile)
{
    WriteDeckSpeedDefault(strSection, strFile);
    CGLDePalletizingStation::WriteProfile(strSection, strFile);
}

void CGLDePalletizingStation2::ReadProfile(const std::string& strSection,
                                           const std::string& strFile)
{
    ReadDeckSpeedDefault(strSection, strFile);
    CGLDePalletizingStation::ReadProfile(strSection, strFile);
}

const char* CGLDePalletizingStation2::GetProfileSection() const
{
    return "DePalletizingStation2";
}

void CGLDePalletizingStation2::ShowContextMenu()
{
    TrackElementMenu(1, 436, this);
}

void CGLDePalletizingStation2::Draw(CQoremuView* pView) const
{
    // An invisible station is still drawn for a pick, so that it can be chosen in the view.
    if (!m_bVisible && !IsShowingHiddenElements(pView) && !IsSelectRendering())
        return;
    // The edit arrow goes with the loads: not in Form 4, which draws nothing, nor in Form 7.
    if (DrawStation(pView, false) && m_nForm != 7 && m_pHeldObject1 != nullptr)
    {
        glPushMatrix();
        ApplyElementPlacement(this);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
}

void CGLDePalletizingStation2::GetStandardProperties(CPropertyList& list)
{
    BuildDeckStandardProperties(list, false);
}
