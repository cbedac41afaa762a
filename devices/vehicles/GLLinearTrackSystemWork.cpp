// The linear track system's work: shipping work, automatic shipping, storing, and the services
// its shuttles and point sections ask for.
#include "control/GLIOSection2.h"
#include "control/GLIOSection3.h"
#include "customer/TobrelPallet.h"
#include "devices/TurnedHandOver.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLReserver.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/SharedFunctions.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/DateTime.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
bool Contains(const CElementList& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}
} // namespace

// ---- Receiving work ----

void CGLLinearTrackSystem::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    if (pMessage->GetIntParam("m_nMessageType") == 2)
    {
        const std::string strName = pMessage->GetStringParam("m_strDestinationElementName");
        int nPoint = -1, nLevelIndex = -1;
        CGLElement* pSection = FindPointSection(strName, &nPoint, &nLevelIndex);
        CGLLinearTrack* pTrack = pSection ? m_Serving[nLevelIndex] : nullptr;
        if (pTrack != nullptr)
        {
            pMessage->SetIntParam("m_nLevel", nLevelIndex + 1);
            pMessage->SetStringParam("m_strInOutElementName", strName);
            pTrack->ReceiveTransportInstruction(pMessage);
            return;
        }
        // A storing job no track here serves joins the shipping work; the step then treats it
        // by its command word (deleted unless it names shipping work).
    }
    m_ShipWorkList.push_back(pMessage);
    m_ShipWorkKeys.push_back(ReadShipWorkKeys(*pMessage));
}

CGLLinearTrackSystem::SShipWorkKeys CGLLinearTrackSystem::ReadShipWorkKeys(const CMessage& work)
{
    SShipWorkKeys keys;
    const std::string& strCommand = work.GetCommand();
    keys.nKind = strCommand == "SHIP_PALLET" ? 1 : strCommand == "SHIP_BYCODE" ? 2 : 0;
    if (keys.nKind == 1)
    {
        keys.nBank = work.GetIntParam("Bank");
        keys.nBay = work.GetIntParam("Bay");
        keys.nLevel = work.GetIntParam("Level");
    }
    else if (keys.nKind == 2)
    {
        keys.strCode = work.GetStringParam("Code");
        keys.nCount = work.GetIntParam("Count");
    }
    keys.strExit = work.GetStringParam("Exit");
    if (keys.strExit.empty())
        keys.strExit = work.GetStringParam("m_strIOSecitionName");
    return keys;
}

void CGLLinearTrackSystem::RebuildShipWorkKeys()
{
    m_ShipWorkKeys.clear();
    for (const CMessage* p : m_ShipWorkList)
        m_ShipWorkKeys.push_back(ReadShipWorkKeys(*p));
}

// ---- The step ----

int CGLLinearTrackSystem::TransferStep(float fDt, int, CGLElement*)
{
    if (IsPowerOff())
        return 0;
    if (m_bAutoMode)
        AutoShip(fDt);
    if (m_ShipWorkKeys.size() != m_ShipWorkList.size())
        RebuildShipWorkKeys();
    auto drop = [this](std::size_t i)
    {
        m_ShipWorkList.erase(m_ShipWorkList.begin() + static_cast<std::ptrdiff_t>(i));
        m_ShipWorkKeys.erase(m_ShipWorkKeys.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (std::size_t i = 0; i < m_ShipWorkList.size();)
    {
        CMessage* pWork = m_ShipWorkList[i];
        const SShipWorkKeys& keys = m_ShipWorkKeys[i];
        CGLElement* pPallet = nullptr;
        if (keys.nKind == 1)
        {
            if (m_pRack != nullptr)
                pPallet = m_pRack->GetLoadAt(keys.nBank, keys.nBay, keys.nLevel);
        }
        else if (keys.nKind == 2)
            pPallet = FindPalletByCode(keys.strCode, keys.nCount);
        else
        {
            TraceSystem(LogTextWorkListMessageDeleted(), 3, 3);
            delete pWork;
            drop(i);
            continue;
        }
        if (pPallet == nullptr)
        {
            TraceSystem(LogTextShippingError(), 1, 12);
            drop(i);
            ReturnWorkToSender(pWork);
            continue;
        }
        const int nStarted = ShipPalletTo(pWork, pPallet, keys.strExit);
        if (nStarted < 0)
        {
            drop(i);
            ReturnWorkToSender(pWork);
        }
        else if (nStarted > 0)
        {
            delete pWork;
            drop(i);
        }
        else if (m_nShipInOrder == 1)
            break;
        else
            ++i;
    }
    return 1;
}

// ---- Shipping ----

float CGLLinearTrackSystem::GetSectionPosition(int nPoint, CGLElement* pSection)
{
    if (pSection == nullptr)
        return 0.0f;
    // A section of several cells is loaded at its end place on the point's side.
    if (auto* pCells = dynamic_cast<CGLIOSection3*>(pSection);
        pCells && nPoint >= 0 && nPoint < POINTS)
        return pCells->GetEndPlaceY(m_Points[nPoint].bFarEnd != 0);
    return pSection->m_fPositionY;
}

// The smaller of the section's two room answers (its own and what lies beyond it): above 0
// without a load, at least the load's length with one.
int CGLLinearTrackSystem::HasRoomFor(CGLElement* pSection, CGLElement* pLoad)
{
    if (pSection == nullptr)
        return 0;
    if (pLoad == nullptr)
        return CanTakeLoad(pSection, this, nullptr) ? 1 : 0;
    const float fRoom =
        std::min(pSection->GetFreeRoom(this, pLoad), pSection->GetFreeRoomThrough(this, pLoad));
    // A room just the load's length is enough: a section one pallet long offers exactly that
    // while empty, and a strictly larger room would leave its shipments waiting for good.
    return fRoom >= pLoad->m_fLength;
}

int CGLLinearTrackSystem::CountHeld(CGLElement* pSection)
{
    int n = static_cast<int>(pSection->GetWorkList().size());
    if (pSection->m_pNextDevice != nullptr)
        n += static_cast<int>(pSection->m_pNextDevice->GetWorkList().size());
    return n;
}

bool CGLLinearTrackSystem::IsOutputSection(CGLElement* pSection)
{
    return CachedCast<const CGLOutputSection>(pSection) != nullptr;
}

int CGLLinearTrackSystem::HasReserverPort(const std::string& strName, int nSide)
{
    const int nMode = nSide == 0 ? POINT_STORING : POINT_SHIPPING;
    for (int k = 0; k < POINTS; ++k)
    {
        if (m_Points[k].nMode != nMode)
            continue;
        CGLElement* pFirst = nullptr;
        for (int i = 0; i < m_nLevelCount && pFirst == nullptr; ++i)
            pFirst = m_Sections[k][i];
        if (pFirst == nullptr)
            continue;
        CGLElement* pNeighbour = nSide == 0 ? pFirst->m_pPreviousDevice : pFirst->m_pNextDevice;
        auto* pReserver =
            CachedCast<CGLReserver>(pNeighbour ? pNeighbour->GetParentDevice() : nullptr);
        if (pReserver != nullptr)
            return pReserver->FindSectionByName(strName, nSide) != nullptr;
    }
    return 0;
}

CGLElement* CGLLinearTrackSystem::FindReserverPort(int nSide)
{
    const int nMode = nSide == 0 ? POINT_STORING : POINT_SHIPPING;
    for (int k = 0; k < POINTS; ++k)
    {
        if (m_Points[k].nMode != nMode)
            continue;
        CGLElement* pFirst = nullptr;
        for (int i = 0; i < m_nLevelCount && pFirst == nullptr; ++i)
            pFirst = m_Sections[k][i];
        if (pFirst == nullptr)
            continue;
        CGLElement* pNeighbour = nSide == 0 ? pFirst->m_pPreviousDevice : pFirst->m_pNextDevice;
        auto* pReserver =
            pNeighbour ? dynamic_cast<CGLReserver*>(pNeighbour->GetParentDevice()) : nullptr;
        if (pReserver == nullptr)
            continue;
        if (CGLElement* pPort = pReserver->FindSectionByName(std::string(), nSide))
            return pPort;
    }
    return nullptr;
}

CGLElement* CGLLinearTrackSystem::FindSectionNear(int nLevel, float fPos, int* pPoint, bool bOutput,
                                                  const std::string& strName)
{
    if (nLevel < 1 || nLevel > MAX_LEVELS)
        return nullptr;
    // A port the reserver does not know rules out every in/out section before any is asked for
    // its room: asking wakes a held section.
    if (!bOutput && !strName.empty() && !HasReserverPort(strName, 1))
        return nullptr;
    CGLElement* pBest = nullptr;
    float fBest = 0.0f;
    for (int k = 0; k < POINTS; ++k)
    {
        if (m_Points[k].nMode != POINT_SHIPPING)
            continue;
        CGLElement* p = m_Sections[k][nLevel - 1];
        // Pallets are shipped into the in/out sections of a shipping point, else into its
        // output sections.
        const bool bKind =
            p != nullptr &&
            (bOutput ? IsOutputSection(p) : CachedCast<const CGLIOSection3>(p) != nullptr);
        if (!bKind || !HasRoomFor(p, nullptr))
            continue;
        // Chosen by where the section stands, not by its loading place: a long section whose
        // end reaches toward the cell is not preferred over a nearer one.
        const float d = std::fabs(p->m_fPositionY - fPos);
        if (pBest == nullptr || d < fBest)
        {
            pBest = p;
            fBest = d;
            if (pPoint)
                *pPoint = k;
        }
    }
    return pBest;
}

CGLElement* CGLLinearTrackSystem::FindShippingSection(int nLevel, float fPos,
                                                      const std::string& strName, int* pPoint)
{
    return FindSectionNear(nLevel, fPos, pPoint, false, strName);
}

CGLElement* CGLLinearTrackSystem::FindOutputSection(int nLevel, float fPos, int* pPoint)
{
    return FindSectionNear(nLevel, fPos, pPoint, true, {});
}

int CGLLinearTrackSystem::IsLevelShipping(int nLevel) const
{
    for (const CElementList& list : m_Shipping)
        for (const CGLElement* p : list)
            if (p->m_nLevel == nLevel)
                return 1;
    return 0;
}

CMessage* CGLLinearTrackSystem::MakeShippingInstruction(CGLElement* pPallet, CGLLinearTrack*,
                                                        CGLElement* pSection)
{
    auto* p = new CMessage;
    p->SetCommand("SHIPPING_FROM_RACK");
    p->SetSenderName(m_strName);
    const float fPos =
        m_pRack != nullptr
            ? m_pRack->GetCellPosition(pPallet->GetBank(), pPallet->GetBay(), pPallet->GetLevel())
            : 0.0f;
    p->SetFloatParam("m_fZDestination", -fPos);
    p->SetStringParam("m_strDestinationElementName", pPallet->m_strName);
    p->SetIntParam("m_nMessageType", 3);
    p->SetIntParam("m_nLevel", pPallet->GetLevel());
    p->SetStringParam("m_strInOutElementName", pSection->m_strName);
    return p;
}

void CGLLinearTrackSystem::CopyWorkAttributes(CGLElement* pPallet, CMessage* pWork)
{
    auto* pLoad = dynamic_cast<CBASEWork*>(pPallet);
    const std::string strBarcode = pWork->GetStringParam("m_strBarcode");
    if (!strBarcode.empty())
        pPallet->SetBarCode(strBarcode);
    const std::string strGroup = pWork->GetStringParam("m_strGroup");
    if (!strGroup.empty())
        pPallet->SetLoadText2(strGroup);
    const std::string strDestination = pWork->GetStringParam("m_strPalletDestination");
    if (!strDestination.empty())
        pPallet->SetDestination(strDestination);
    const std::string strSorting = pWork->GetStringParam("m_strShiwakeCode");
    if (!strSorting.empty())
        pPallet->SetShiwakeCode(strSorting);
    const int nPurpose = pWork->GetIntParam("m_nPurpose");
    if (nPurpose != 0)
    {
        // Only a load keeps a purpose word: a customer pallet's pack-count slot holds its boxes
        // per pallet, which a purpose must not overwrite.
        if (pLoad != nullptr)
            pLoad->m_nPurpose = nPurpose;
        if ((nPurpose & 0xE) != 0)
        {
            pPallet->SetBatchID(pWork->GetStringParam("BatchID"));
            if (pLoad != nullptr)
                pLoad->SetSeqID(pWork->GetStringParam("SeqID"));
        }
    }
    if (const int n = pWork->GetIntParam("m_nDepalltizeCount"); n != 0 && pLoad != nullptr)
        pLoad->SetDepalletizeCount(n);
    if (pWork->GetBoolParam("bBatchLast"))
        pPallet->SetLoadMark1(1); // the last load of its batch
}

void CGLLinearTrackSystem::AttachPickList(const CMessage* pWork, CGLElement* pPallet)
{
    auto* pCustomer = dynamic_cast<CTobrelPallet*>(pPallet);
    const CMessageParam* pList = pWork->FindParam("PickList");
    if (pCustomer == nullptr || pList == nullptr)
        return;
    // The work's pick list replaces what the pallet was told before.
    pCustomer->ClearInstructions();
    MessagePos pos = pList->GetFirstItemPosition();
    while (pos)
    {
        const CMessageParam* pItem = pList->GetNextItem(pos);
        if (std::unique_ptr<CMessage> pSub = pItem != nullptr ? pItem->GetSubMessage() : nullptr)
            pCustomer->ReceiveTransportInstruction(pSub.release());
    }
}

int CGLLinearTrackSystem::ShipPallet(CMessage* pWork, CGLElement* pPallet)
{
    return ShipPalletTo(pWork, pPallet, ReadShipWorkKeys(*pWork).strExit);
}

int CGLLinearTrackSystem::ShipPalletTo(CMessage* pWork, CGLElement* pPallet,
                                       const std::string& strName)
{
    const int nBank = pPallet->GetBank(), nBay = pPallet->GetBay(), nLevel = pPallet->GetLevel();
    CGLLinearTrack* pTrack = GetServingTrack(nLevel);
    if (pTrack == nullptr)
    {
        TraceSystem(LogTextNoLinearTrack(), 1, 12);
        return -1;
    }
    const float fPos = -m_pRack->GetCellPosition(nBank, nBay, nLevel);
    int nPoint = 0;
    CGLElement* pSection = FindShippingSection(nLevel, fPos, strName, &nPoint);
    if (pSection == nullptr)
        pSection = FindOutputSection(nLevel, fPos, &nPoint);
    if (pSection == nullptr)
        return 0;
    if (!pTrack->HasRoomForJob(m_Points[nPoint].nCellCount, nLevel, CountHeld(pSection)))
        return 0;
    if (!HasRoomFor(pSection, pPallet))
        return 0;
    if (m_nShipInOrder == 1 && !Contains(m_PointQueue[nPoint], pPallet))
        m_PointQueue[nPoint].push_back(pPallet);
    const std::string strDestination = pWork->GetStringParam("Destination");
    if (!strDestination.empty() && strDestination != "UNKNOWN")
        pPallet->SetDestination(strDestination);
    AttachPickList(pWork, pPallet);
    CopyWorkAttributes(pPallet, pWork);
    CElementList& rack = nBank == 1 ? m_WorkList : m_WorkList2;
    if (Contains(rack, pPallet))
    {
        std::erase(rack, pPallet);
        m_Shipping[nBank == 1 ? 0 : 1].push_back(pPallet);
    }
    else
        TraceSystem(LogTextPalletError(), 1, 12);
    CMessage* pJob = MakeShippingInstruction(pPallet, pTrack, pSection);
    pJob->SetSubMessageParam("ControlMessage", pWork);
    pTrack->ReceiveTransportInstruction(pJob);
    return 1;
}

int CGLLinearTrackSystem::GetStockCount(const std::string& strCode, int nLeast)
{
    auto* pPallet = dynamic_cast<CTobrelPallet*>(FindPalletByCode(strCode, nLeast));
    return pPallet != nullptr ? pPallet->GetTotalQuantity() : 0;
}

CGLElement* CGLLinearTrackSystem::FindPalletByCode(const std::string& strCode, int nCount)
{
    // The customer pallet of the item with the fewest pieces that still has the count; on a
    // tie the earlier (bank 1 before bank 2).
    CTobrelPallet* pBest = nullptr;
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
        {
            auto* pPallet = dynamic_cast<CTobrelPallet*>(p);
            if (pPallet == nullptr || pPallet->GetProductCode() != strCode ||
                pPallet->GetTotalQuantity() < nCount)
                continue;
            if (pBest == nullptr || pPallet->GetTotalQuantity() < pBest->GetTotalQuantity())
                pBest = pPallet;
        }
    return pBest;
}

void CGLLinearTrackSystem::AutoShip(float fDt)
{
    if (m_pDocument == nullptr)
        return;
    const double dDays =
        (m_pDocument->GetSimulationTime() - m_pDocument->GetStartDate()).GetTotalDays();
    const double dElapsed = std::trunc(dDays * 86400.0 + 5.787037037037037e-6);
    if (dElapsed < m_fShippingStartTime)
        return;
    m_fShippingTimer += fDt;
    if (m_fShippingTimer < m_fShippingInterval)
        return;
    if (m_WorkList.empty() && m_WorkList2.empty())
        return;
    const int nBank = m_WorkList.size() < m_WorkList2.size() ? 2 : 1;
    CElementList& rack = nBank == 1 ? m_WorkList : m_WorkList2;
    CGLElement* pSection = nullptr;
    CGLElement* pPallet = TakeShippablePallet(rack, &pSection);
    if (pPallet == nullptr)
        return;
    m_Shipping[nBank - 1].push_back(pPallet);
    CGLLinearTrack* pTrack = GetServingTrack(pPallet->GetLevel());
    pTrack->ReceiveTransportInstruction(MakeShippingInstruction(pPallet, pTrack, pSection));
    m_fShippingTimer = 0.0f;
}

CGLElement* CGLLinearTrackSystem::TakeShippablePallet(CElementList& list, CGLElement** ppSection)
{
    // The levels that could ship now (a shuttle, no shipment under way, a shipping section of a
    // kind shipments go to, with room, that the shuttle is not already serving) are found
    // first, so that a sub-step in which no level can ship walks no list.
    bool bOpen[MAX_LEVELS] = {};
    bool bAny = false;
    auto takesShipments = [](CGLElement* p)
    { return CachedCast<const CGLIOSection3>(p) != nullptr || IsOutputSection(p); };
    for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
    {
        if (m_Serving[i] == nullptr)
            continue;
        for (int k = 0; k < POINTS && !bOpen[i]; ++k)
            bOpen[i] = m_Points[k].nMode == POINT_SHIPPING && takesShipments(m_Sections[k][i]) &&
                       HasRoomFor(m_Sections[k][i], nullptr) &&
                       !m_Serving[i]->HasJobForSection(i + 1, m_Sections[k][i]->m_strName);
        bAny = bAny || bOpen[i];
    }
    if (!bAny)
        return nullptr;
    for (const CElementList& shipping : m_Shipping)
        for (const CGLElement* p : shipping)
            if (p->m_nLevel >= 1 && p->m_nLevel <= MAX_LEVELS)
                bOpen[p->m_nLevel - 1] = false;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        CGLElement* p = *it;
        const int nLevel = p->GetLevel();
        if (nLevel < 1 || nLevel > MAX_LEVELS || !bOpen[nLevel - 1])
            continue;
        CGLLinearTrack* pTrack = GetServingTrack(nLevel);
        if (m_pRack->GetLoadAt(p->GetBank(), p->GetBay(), nLevel) == nullptr)
            continue;
        const float fPos = -m_pRack->GetCellPosition(p->GetBank(), p->GetBay(), nLevel);
        int nPoint = 0;
        CGLElement* pSection = FindShippingSection(nLevel, fPos, {}, &nPoint);
        if (pSection == nullptr)
            pSection = FindOutputSection(nLevel, fPos, &nPoint);
        if (pSection == nullptr || !HasRoomFor(pSection, p) ||
            pTrack->HasJobForSection(nLevel, pSection->m_strName))
            continue;
        list.erase(it);
        if (m_nShipInOrder == 1 && !Contains(m_PointQueue[nPoint], p))
            m_PointQueue[nPoint].push_back(p);
        *ppSection = pSection;
        return p;
    }
    return nullptr;
}

bool CGLLinearTrackSystem::IsHeldHere(const CGLElement* pLoad) const
{
    const CGLElement* pParent = pLoad->m_pParentDevice;
    return pParent == this || (pParent != nullptr && pParent->m_pParentDevice == this);
}

int CGLLinearTrackSystem::TakeQueueTurn(CGLElement* pLoad)
{
    if (m_nShipInOrder == 0 || pLoad == nullptr)
        return 1;
    int nPoint = -1;
    for (int i = 0; i < MAX_LEVELS && nPoint < 0; ++i)
        for (int k = 0; k < POINTS && nPoint < 0; ++k)
            if (m_Points[k].nMode == POINT_SHIPPING && m_Sections[k][i] != nullptr &&
                m_Sections[k][i] == pLoad->m_pParentDevice)
                nPoint = k;
    if (nPoint < 0)
        return 1;
    CElementList& q = m_PointQueue[nPoint];
    // A queued pallet no longer held by the system, a shuttle or a section of it left other
    // than in its turn (a worker took it off its section for good): left at the head it would
    // hold every pallet behind it for ever. One put back where it stood keeps its turn.
    while (!q.empty() && q.front() != pLoad && !IsHeldHere(q.front()))
        q.erase(q.begin());
    if (q.empty())
        return 1;
    if (q.front() == pLoad)
    {
        q.erase(q.begin());
        return 1;
    }
    return !Contains(q, pLoad);
}

// ---- Services of the shuttles and sections ----

CGLElement* CGLLinearTrackSystem::FindLevelSection(int nLevel, const std::string& strName,
                                                   int* pPoint)
{
    if (nLevel < 1 || nLevel > MAX_LEVELS)
        return nullptr;
    for (int k = 0; k < POINTS; ++k)
    {
        CGLElement* p = m_Sections[k][nLevel - 1];
        if (p != nullptr && p->m_strName == strName)
        {
            if (pPoint)
                *pPoint = k;
            return p;
        }
    }
    return nullptr;
}

CGLElement* CGLLinearTrackSystem::FindPalletByName(const std::string& strName)
{
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2, &m_Shipping[0], &m_Shipping[1]})
        for (CGLElement* p : *pList)
            if (p->m_strName == strName)
                return p;
    return nullptr;
}

CGLElement* CGLLinearTrackSystem::FindLoadInPointSection(int nLevel, const std::string& strPoint,
                                                         const std::string& strLoad)
{
    CGLElement* pSection = FindLevelSection(nLevel, strPoint, nullptr);
    if (pSection == nullptr)
        return nullptr;
    for (CGLElement* p : pSection->GetWorkList())
        if (p != nullptr && p->m_strName == strLoad)
            return p;
    return nullptr;
}

int CGLLinearTrackSystem::FindPlaceForLoad(CGLElement* pLoad, int nLevel, int* pBank, int* pBay)
{
    if (pLoad == nullptr || m_pRack == nullptr)
        return 0;
    int nBank = 0, nBay = 0, nFound = nLevel;
    if (!m_pRack->FindFreeCell(pLoad, &nBank, &nBay, &nFound))
        return 0;
    *pBank = nBank;
    *pBay = nBay;
    return 1;
}

int CGLLinearTrackSystem::IsPointSectionLoaded(int nLevel, const std::string& strPoint)
{
    CGLElement* p = FindLevelSection(nLevel, strPoint, nullptr);
    return p != nullptr && !p->GetWorkList().empty();
}

CGLElement* CGLLinearTrackSystem::TakeFromPointSection(int nLevel, const std::string& strPoint)
{
    CGLElement* pSection = FindLevelSection(nLevel, strPoint, nullptr);
    CGLElement* pLoad = nullptr;
    if (auto* pCells = dynamic_cast<CGLIOSection3*>(pSection))
        return pCells->FindWorkByBarCode(&pLoad, {}) ? pLoad : nullptr; // in its ready states
    if (auto* pInput = dynamic_cast<CGLInputSection*>(pSection))
        return pInput->TakeOutLoad(&pLoad) ? pLoad : nullptr;
    return nullptr;
}

CGLElement* CGLLinearTrackSystem::TakeFromRack(CGLElement* pLoad)
{
    // A pallet whose shipment started stands in its bank's shipping list until a shuttle takes it.
    for (int b = 0; b < 2; ++b)
    {
        CElementList& rack = b == 0 ? m_WorkList : m_WorkList2;
        for (CElementList* pList : {&rack, &m_Shipping[b]})
            if (Contains(*pList, pLoad))
            {
                std::erase(*pList, pLoad);
                if (m_pRack != nullptr)
                    m_pRack->RemoveLoad(pLoad);
                return pLoad;
            }
    }
    return nullptr;
}

float CGLLinearTrackSystem::GetLoadOffset(CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    return m_pRack != nullptr ? -m_pRack->GetCellPositionFor(pLoad, nBank, nBay, nLevel) : 0.0f;
}

float CGLLinearTrackSystem::GetPointSectionPosition(int nLevel, const std::string& strPoint,
                                                    int* pSide)
{
    int nPoint = 0;
    CGLElement* p = FindLevelSection(nLevel, strPoint, &nPoint);
    if (p == nullptr)
    {
        if (pSide)
            *pSide = 1;
        return 0.0f;
    }
    if (pSide)
        *pSide = m_Points[nPoint].nBank;
    return GetSectionPosition(nPoint, p);
}

float CGLLinearTrackSystem::GetPointRoom(CGLElement* pLoad, int nLevel, const std::string& strPoint)
{
    CGLElement* p = FindLevelSection(nLevel, strPoint, nullptr);
    if (p == nullptr)
        return 0.0f;
    return std::min(p->GetFreeRoom(this, pLoad), p->GetFreeRoomThrough(this, pLoad));
}

int CGLLinearTrackSystem::PutToPointSection(CGLElement* pLoad, int nLevel,
                                            const std::string& strPoint)
{
    CGLElement* p = FindLevelSection(nLevel, strPoint, nullptr);
    if (p == nullptr || pLoad == nullptr)
        return 0;
    // The shuttle offers a refused load again in its next step: turned only when taken.
    const int bTaken = AddBoxTurned(
        p, pLoad, NormalizeRotation(pLoad->GetRotationZ() - p->GetRotationZ() + 90.0f));
    if (bTaken)
        pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) & ~1u); // no longer promised to a job
    return bTaken;
}

int CGLLinearTrackSystem::StoreInRack(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pRack == nullptr)
        return 0;
    int nBank = 0, nBay = 0, nLevel = 0;
    if (!m_pRack->ChooseCell(pLoad, &nBank, &nBay, &nLevel))
        return 0;
    pLoad->SetBank(nBank);
    pLoad->SetBay(nBay);
    pLoad->SetLevel(nLevel);
    if (nBank == 1)
        return AddToRack1(pLoad);
    if (nBank == 2)
        return AddToRack2(pLoad);
    return 0;
}

int CGLLinearTrackSystem::AddToRack(CElementList& list, CGLElement* pLoad)
{
    if (pLoad == nullptr || Contains(list, pLoad) || m_pRack == nullptr)
        return 0;
    // A load the array holds already (a reserver's claim) keeps its cell.
    m_pRack->RemoveLoad(pLoad);
    if (!m_pRack->StoreLoad(pLoad))
        return 0;
    pLoad->SetParentLink(this);
    pLoad->m_bPlacedDevice = 0;
    if (auto* pPallet = dynamic_cast<CTobrelPallet*>(pLoad))
        pPallet->SetHolderName(m_strName);
    list.push_back(pLoad);
    return 1;
}

int CGLLinearTrackSystem::AddToRack1(CGLElement* pLoad)
{
    return AddToRack(m_WorkList, pLoad);
}

int CGLLinearTrackSystem::AddToRack2(CGLElement* pLoad)
{
    return AddToRack(m_WorkList2, pLoad);
}

void CGLLinearTrackSystem::ReturnTakenPallets(int nLevel)
{
    for (int b = 0; b < 2; ++b)
    {
        CElementList& rack = b == 0 ? m_WorkList : m_WorkList2;
        CElementList& shipping = m_Shipping[b];
        for (auto it = shipping.begin(); it != shipping.end();)
            if ((*it)->GetLevel() == nLevel)
            {
                rack.insert(rack.begin(), *it);
                it = shipping.erase(it);
            }
            else
                ++it;
    }
}

int CGLLinearTrackSystem::IsLevelTrackIdle(int nLevel)
{
    CGLLinearTrack* p = GetServingTrack(nLevel);
    return p != nullptr && p->IsBusy() == 0;
}

int CGLLinearTrackSystem::IsSectionAwaited(const std::string& strName)
{
    for (int i = 0; i < MAX_LEVELS; ++i)
        for (int k = 0; k < POINTS; ++k)
            if (m_Sections[k][i] != nullptr && m_Sections[k][i]->m_strName == strName)
                return m_Serving[i] != nullptr && m_Serving[i]->IsApproachingSection(strName);
    return 0;
}

int CGLLinearTrackSystem::IsStoringSectionNearEnd(CGLElement* pElement)
{
    for (int k = 0; k < POINTS; ++k)
        if (m_Points[k].nMode == POINT_STORING)
            for (int i = 0; i < MAX_LEVELS; ++i)
                if (m_Sections[k][i] == pElement && pElement != nullptr)
                    return m_Points[k].bFarEnd == 0;
    return 1;
}

CGLElement* CGLLinearTrackSystem::GetLoadAtGlobal(int nGlobalBank, int nBay, int nLevel)
{
    return m_pRack != nullptr ? m_pRack->GetLoadAt(nGlobalBank - m_nFirstBank + 1, nBay, nLevel)
                              : nullptr;
}

float CGLLinearTrackSystem::GetFillPercent()
{
    return m_pRack != nullptr ? m_pRack->GetFillRate() : 100.0f;
}

void CGLLinearTrackSystem::EnableReserverLevels(const CGLElement* pReserver, bool bAlone)
{
    if (bAlone)
        for (int l = 1; l <= m_nLevelCount; ++l)
            m_pRack->SetLevelFlag(l, 0);
    int nPoint = -1;
    for (int i = 0; i < m_nLevelCount && nPoint < 0; ++i)
        for (int k = 0; k < POINTS && nPoint < 0; ++k)
        {
            CGLElement* p = m_Sections[k][i];
            if (m_Points[k].nMode == POINT_STORING && p != nullptr &&
                p->m_pPreviousDevice != nullptr &&
                p->m_pPreviousDevice->GetParentDevice() == pReserver)
                nPoint = k;
        }
    if (nPoint >= 0)
        for (int i = 0; i < m_nLevelCount; ++i)
            if (m_Sections[nPoint][i] != nullptr && m_Placed[i] != nullptr &&
                m_Sections[nPoint][i]->m_pPreviousDevice != nullptr)
                m_pRack->SetLevelFlag(i + 1, 1);
}

const CGLElement* CGLLinearTrackSystem::ReserverOfLevel(int nLevel) const
{
    if (nLevel < 1 || nLevel > m_nLevelCount || nLevel > MAX_LEVELS)
        return nullptr;
    for (int k = 0; k < POINTS; ++k)
    {
        const CGLElement* p = m_Sections[k][nLevel - 1];
        if (m_Points[k].nMode == POINT_STORING && p != nullptr && p->m_pPreviousDevice != nullptr &&
            p->m_pPreviousDevice->GetParentDevice() != nullptr)
            return p->m_pPreviousDevice->GetParentDevice();
    }
    return nullptr;
}

int CGLLinearTrackSystem::AssignCellForReserver(CGLElement* pReserver, CGLElement* pLoad)
{
    if (pReserver == nullptr || pLoad == nullptr || m_pRack == nullptr)
        return -1;
    const int nBank = pLoad->GetBank(), nBay = pLoad->GetBay(), nLevel = pLoad->GetLevel();
    // A load asked for again (its exit could not take it) gives up the cell it was given before,
    // and gets it back should no cell be found now: it never holds two.
    const bool bHeld = m_pRack->RemoveLoad(pLoad) != 0;
    // Only an unset bank (0 or less) becomes "any bank"; one below the first bank stays out of
    // range, so a load addressed to another system's bank finds no cell here.
    pLoad->SetBank(nBank > 0 ? nBank - m_nFirstBank + 1 : 0);
    // The levels whose storing point this reserver feeds, and nothing else, take part.
    EnableReserverLevels(pReserver, true);
    int b = 0, y = 0, l = 0;
    if (!m_pRack->ChooseCell(pLoad, &b, &y, &l))
    {
        pLoad->SetBank(nBank);
        pLoad->SetBay(nBay);
        pLoad->SetLevel(nLevel);
        if (bHeld)
            m_pRack->StoreLoad(pLoad);
        return -1;
    }
    pLoad->SetBank(b);
    pLoad->SetBay(y);
    pLoad->SetLevel(l);
    m_pRack->StoreLoad(pLoad);
    return l - 1;
}
