// The chute conveyor: capacity, accepting loads, its room query, its transport step, packing,
// the box counter and its archive record.
#include "devices/conveyors/GLShootConveyer.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLShootConveyer, CGLConveyer, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    SHOOT_V2_EXTRA_WORD = 2, // versions 2 and 3 hold a word after the capacity, dropped
    SHOOT_V3_BOX_COUNT = 3,
    SHOOT_V4 = 4,
    SHOOT_VERSION = SHOOT_V4,
};
} // namespace

CGLShootConveyer::CGLShootConveyer()
{
    InitializeShoot();
}

CGLShootConveyer::CGLShootConveyer(float x, float z, float y, const std::string& strName,
                                   int nNumber, CElementDocServices* pDocument)
    : CGLConveyer(x, z, y, strName, nNumber, pDocument)
{
    InitializeShoot();
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fLength = 2.0f;
    m_fDefaultSpeed = 0.8f;
}

void CGLShootConveyer::InitializeElement()
{
    CGLConveyer::InitializeElement();
    InitializeShoot();
}

void CGLShootConveyer::InitializeShoot()
{
    m_nShootVersion = SHOOT_VERSION;
    m_nCapacity = 10;
    m_bHandOverBlocked = 0;
    m_nBoxCount = 0;
}

// ---- Archive and properties ----

void CGLShootConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    // A record newer than this program's is refused, not read as the current one: it may hold
    // fields that would be misread.
    const int nVer = ar.SerializeVersion(SHOOT_VERSION, "CGLShootConveyer");
    ar.Field(m_nCapacity);
    if (!ar.IsStoring() && (nVer == SHOOT_V2_EXTRA_WORD || nVer == SHOOT_V3_BOX_COUNT))
    {
        std::int32_t nDropped = 0;
        ar >> nDropped;
    }
    ar.Field(nVer, SHOOT_V3_BOX_COUNT, m_nBoxCount, 0);
    m_nShootVersion = SHOOT_VERSION;
}

void CGLShootConveyer::AddClassProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using E = CGLElement;
    CGLConveyer::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddSpeedProperty(list, "Speed", &E::GetSpeed, &E::SetSpeed);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Visible", &E::GetVisible, &E::SetVisible);
}

// ---- Ports and layout ----

namespace
{
int SetPort(float x, float h, float fYaw, float fPitch, float* pX, float* pH, float* pY,
            float* pTurn)
{
    if (pX)
        *pX = x;
    if (pH)
        *pH = h;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
    {
        pTurn[0] = 0.0f; // rotation order
        pTurn[1] = 0.0f;
        pTurn[2] = fYaw;
        pTurn[3] = fPitch;
    }
    return 1;
}
} // namespace

int CGLShootConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return SetPort(m_fLength / 2.0f, m_fHeight, 90.0f, m_fOutputElevationAngle, pX, pZ, pY, pTurn);
}

int CGLShootConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return SetPort(-m_fLength / 2.0f, m_fHeight, -90.0f, m_fInputElevationAngle, pX, pZ, pY, pTurn);
}

int CGLShootConveyer::InitializeDeviceLink()
{
    static const float kAngles[] = {0.0f, -90.0f, 90.0f};
    if (m_bInputRotation >= 0 && m_bInputRotation <= 2)
        m_fInputRotationAngle = kAngles[m_bInputRotation];
    return 1;
}

// ---- Run ----

int CGLShootConveyer::ResetForRun()
{
    CGLElement::ResetForRun();
    ResetBoxCount();
    return 1;
}

int CGLShootConveyer::AddBox(CGLElement* pLoad)
{
    // Refused at or above capacity (an archived count may exceed it).
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0;
    if (s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here. Barcode is " +
                                    pLoad->GetBarCode() + ".",
                                0, 1, this);
    pLoad->SetLocalPosition(0.0f, pLoad->m_fPositionZ, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalRotationY(0.0f);
    pLoad->SetFloorField(m_nFloor);
    if (m_bInputRotation)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fInputRotationAngle));
    m_WorkList.push_back(pLoad);
    ReportEvent("ConditionChange", nullptr);
    static const std::string kConnection = "JobRequestConnect1";
    SendJobRequest(kConnection, this, pLoad, 0, m_strJobRequestGroup, false);
    return 1;
}

float CGLShootConveyer::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (m_WorkList.empty())
        return m_fLength;
    if (static_cast<int>(m_WorkList.size()) < m_nCapacity && pLoad)
        return pLoad->GetLength() + 0.1f;
    return 0.0f;
}

float CGLShootConveyer::MoveChuteLoad(CGLElement* pLoad, float d)
{
    const float x0 = pLoad->GetLocalX();
    if (d > 0.0f)
        pLoad->MoveBy(d, 0.0f, 0.0f);
    const float fMoved = pLoad->GetLocalX() - x0;
    if (fMoved > 0.0f && m_bStopPoint && m_nStopPointParam > 0 && x0 < m_fStopPosition &&
        m_fStopPosition <= x0 + fMoved)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fStopRotationAngle));
    return fMoved;
}

int CGLShootConveyer::TransferStep(float fDt, int nFlag, CGLElement* /*pOrigin*/)
{
    if (CGLElement::TransferStep(fDt, nFlag, nullptr) == 0)
        return 0;
    const float L = m_fLength;
    const float s = fDt * m_fDefaultSpeed;
    bool bTravel = false;
    bool bHanded = false;
    if (!m_WorkList.empty())
    {
        CGLElement* pHead = m_WorkList.front();
        const float x0 = pHead->GetLocalX();
        const float l = pHead->GetLength();
        const float h = l / 2.0f;
        if (m_pNextDevice == nullptr)
        {
            if (x0 < L - h)
                MoveChuteLoad(pHead, std::min(s, L - h - x0));
            if (pHead->GetLocalX() > L)
                pHead->SetLocalPosition(L - h, pHead->m_fPositionZ, 0.0f);
            // Without a next element the head's step counts as travel, resting at the end too.
            bTravel = true;
        }
        else
        {
            const float r = m_pNextDevice->GetFreeRoom(this, pHead);
            const float F = x0 + h + 0.1f * l;
            if (F < L + r)
                MoveChuteLoad(pHead, std::min(s, L + r - F));
            if (!m_bHandOverBlocked && x0 > L - 0.001f &&
                m_pNextDevice->GetFreeRoom(this, pHead) > h)
            {
                pHead->SetLocalRotationY(0.0f);
                if (m_pNextDevice->AddBox(pHead))
                {
                    m_WorkList.erase(m_WorkList.begin());
                    RequestReplenishment();
                    bHanded = true;
                }
            }
        }
    }
    // The loads behind keep a tenth of their own length behind the load ahead; they wait in a
    // step in which the head was handed on.
    for (std::size_t i = 1; !bHanded && i < m_WorkList.size(); ++i)
    {
        CGLElement* pAhead = m_WorkList[i - 1];
        CGLElement* pLoad = m_WorkList[i];
        const float x = pLoad->GetLocalX();
        const float fRearAhead = pAhead->GetLocalX() - pAhead->GetLength() / 2.0f;
        const float fFront = x + pLoad->GetLength() / 2.0f + 0.1f * pLoad->GetLength();
        if (x < L && fRearAhead > fFront)
        {
            MoveChuteLoad(pLoad, std::min(s, fRearAhead - fFront));
            bTravel = true;
        }
    }
    if (m_bLogChildCount && nFlag != 0 && m_pDocument)
        m_pDocument->AppendRecordField(m_strName + "_BOX_COUNT," +
                                       std::to_string(m_WorkList.size()));
    if (bTravel)
        m_fRoomLength += s;
    ReportEvent("ConditionChange", nullptr);
    return 1;
}

void CGLShootConveyer::OnElementDeleted(CGLElement* pGone)
{
    // Both load lists: a load gone from either is replaced as one handed on would be, but not
    // one a run reset takes away: the ordered box would be counted past the reset, and the rack
    // pallet ordered for it leaves the model by the same reset, so it would never come.
    const CElementRegistryServices* pRegistry = RegistryOf(this);
    const bool bReplace = pRegistry == nullptr || !pRegistry->IsResettingRun();
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        auto it = std::find(pList->begin(), pList->end(), pGone);
        if (it == pList->end())
            continue;
        if (pGone == pList->back())
            m_fRoomLength += pGone->GetLength();
        pList->erase(it);
        if (bReplace)
            RequestReplenishment();
    }
    // The conveyor's handling as well: an attached stopper or sensor leaves its list too.
    CGLConveyer::OnElementDeleted(pGone);
}

// ---- Packing and the box counter ----

void CGLShootConveyer::PackLoads()
{
    float c = m_fLength;
    for (CGLElement* p : m_WorkList)
    {
        if (p != m_WorkList.front())
            c -= 0.1f * p->GetLength();
        p->SetLocalPosition(c - p->GetLength() / 2.0f, p->m_fPositionZ, p->GetLocalY());
        c -= p->GetLength();
    }
}

int CGLShootConveyer::DecrementBoxCount()
{
    m_nBoxCount = std::max(0, m_nBoxCount - 1);
    return m_nBoxCount;
}

int CGLShootConveyer::RequestReplenishment()
{
    // Only a chute of a storage-system crane's flow rack orders a replacement, from that crane.
    auto* pCrane = dynamic_cast<CGLGyrdCrane*>(m_pParentDevice);
    if (pCrane == nullptr)
        return 0;
    const int n = pCrane->RequestTransferForChute(this);
    if (n != 0)
        IncrementBoxCount();
    return n;
}

// ---- Picking ----

namespace
{
// Items of the product taken out of one load: a carton of the document standing for them, and
// their number. Pallets of loose goods honour the pack unit; other loads give what their carton
// query gives.
CGLElement* TakeItemsFrom(CGLElement* pLoad, const std::string& strProduct, int nUnit, int n,
                          int& nTaken)
{
    nTaken = 0;
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pLoad))
        return pBara->TakeCartonOfUnit(strProduct, nUnit, n, nTaken);
    CGLElement* pTaken = pLoad->TakeCartonOfProduct(strProduct, n);
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pTaken))
        nTaken = std::max(0, pCarton->GetQuantity());
    return pTaken;
}
} // namespace

CGLElement* CGLShootConveyer::PickItems(const std::string& strProduct, int nUnit, int nWanted,
                                        int& nPicked)
{
    nPicked = 0;
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* pFirst = nullptr;
    int nTotal = 0;
    // The loads may leave the list while their items are taken: walk a copy. A wanted count of
    // 0 or less asks no load (a negative one would never be met), but emptied loads still go.
    const CElementList loads = m_WorkList;
    for (CGLElement* pLoad : loads)
    {
        if (nTotal >= nWanted)
            break;
        int nTaken = 0;
        CGLElement* pTaken = TakeItemsFrom(pLoad, strProduct, nUnit, nWanted - nTotal, nTaken);
        if (pTaken == nullptr)
            continue;
        nTotal += nTaken;
        if (pFirst == nullptr)
            pFirst = pTaken;
        else if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(pTaken, 1);
        else
            delete pTaken;
    }
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pFirst))
        pCarton->SetQuantity(nTotal);
    // The answer goes to the picker: a carton split off a load comes with that load as its
    // parent although the load does not hold it, and the load may leave the model just below.
    if (pFirst != nullptr && pFirst->GetParentDevice() != nullptr &&
        std::find(m_WorkList.begin(), m_WorkList.end(), pFirst->GetParentDevice()) !=
            m_WorkList.end())
        pFirst->SetParentLink(nullptr);
    // An emptied load leaves the chute before the model, so it is not counted as travel as a
    // deleted last load is; its replacement is ordered.
    auto* pCrane = dynamic_cast<CGLGyrdCrane*>(m_pParentDevice);
    if (pCrane != nullptr && pCrane->RemovesEmptiedLoads() && m_pDocument != nullptr)
    {
        CElementList emptied;
        for (CGLElement* pLoad : m_WorkList)
            if (!pLoad->HoldsAnything())
                emptied.push_back(pLoad);
        for (CGLElement* pLoad : emptied)
        {
            m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pLoad));
            m_pDocument->RemoveElement(pLoad, 1);
            RequestReplenishment();
        }
    }
    nPicked = nTotal;
    return pFirst;
}

int CGLShootConveyer::GetRoomCount(int bIgnorePending)
{
    if (m_nBoxCount > 0 && !bIgnorePending)
        return 0;
    return m_nCapacity - static_cast<int>(m_WorkList.size());
}

// ---- Drawing: loads from the head until their running length passes the chute's ----

void CGLShootConveyer::DrawLoads(CQoremuView* pView) const
{
    if (m_WorkList.empty())
        return;
    glPushMatrix();
    glTranslatef(-m_fLength / 2.0f, m_fHeight * 1.05f, 0.0f);
    float fRunning = m_WorkList.front()->GetLength();
    for (CGLElement* p : m_WorkList)
    {
        fRunning += p->GetLength();
        glPushMatrix();
        p->Draw(pView);
        glPopMatrix();
        if (fRunning > m_fLength)
            break;
    }
    glPopMatrix();
}

void CGLShootConveyer::Draw(CQoremuView* pView) const
{
    const double L = m_fLength, W = m_fWidth, H = m_fHeight;
    const double t = 0.05 * H; // the plate's thickness
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren)
    {
        DrawLoads(pView);
        // A part placed on the chute is left to it by the view, as on any conveyor.
        glPushMatrix();
        glTranslated(-L / 2.0, 0.0, 0.0);
        for (CGLElement* p : m_TargetList)
            if (IsPartPlacedOn(p, *this))
                p->Draw(pView);
        glPopMatrix();
    }
    if (!bDrawShape)
    {
        glPopMatrix();
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    glTranslated(0.0, H, 0.0);
    SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
    ApplyColor();
    DrawBox(L, t, W, 1);
    if (m_nShowMark1 || m_bSelected)
    {
        glPushMatrix();
        SetElementPartColor(*this, 1.0f, 0.0f, 0.0f);
        glTranslated(0.0, t, 0.0);
        DrawArrowLines(L / 3.0, 1.0);
        glPopMatrix();
    }
    if (m_nForm != 2)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        const double w15 = W / 15.0;
        glPushMatrix();
        glTranslated(0.0, 0.0, W / 2.0);
        DrawBoxPair(L, 0.1 * H, w15, 0.0, 0.0, -W, 1); // the side rails
        glPopMatrix();
        auto legPair = [&](double dAlong)
        {
            glPushMatrix();
            glTranslated(dAlong, -H / 2.0, W / 2.0);
            DrawBoxPair(w15, H, w15, 0.0, 0.0, -W, 1);
            glPopMatrix();
        };
        if (m_bLegs)
        {
            legPair(-L / 2.0);
            legPair(L / 2.0);
            if (m_nForm != 1)
            {
                legPair(-L / 4.0);
                legPair(0.0);
                legPair(L / 4.0);
                glPushMatrix();
                glTranslated(0.0, -0.2 * H, W / 2.0);
                DrawBoxPair(L, w15, w15, 0.0, 0.0, -W, 1); // braces along both sides
                glPopMatrix();
                glPushMatrix();
                glTranslated(-L / 2.0, -0.2 * H, 0.0);
                DrawBoxPair(w15, w15, W, L, 0.0, 0.0, 1); // and across both ends
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
    glPopMatrix();
}

void CGLShootConveyer::ShowContextMenu()
{
    ShowPopupMenu396(12, this);
}
