// Populating a compact sorter: trays along a chain of sections, outlets with their cage stations
// along a straight section, deleting both again, the chain's length and a new straight section
// inserted between two sections. These run on user commands, never in a step.
#include "control/CageSections.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/FlowLinks.h"
#include "elements/SharedFunctions.h"

#include <cmath>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned int
{
    IDS_INPUT_INCOMPLETE = 432,
};
constexpr double kRadToDeg = 57.29577951308232;

// Adds an element the user's command made as the document adds new ones: on the active layer,
// told to the connection sink. A stand-in document only lists it.
void AddAsNew(CElementDocServices* pDocument, CGLElement* pElement)
{
    if (CQoremuDoc* pDoc = DocumentOf(pDocument))
        pDoc->AddNewElement(pElement);
    else
        pDocument->AddElement(pElement);
}
} // namespace

// ---- Trays ----

int CGLCompactSorter::CreateTrays(int bCopyAttachSide, CGLCompactSorter* pFirst, double x,
                                  double dPitch, double dTrayWidth, double dTrayLength,
                                  double dTrayHeight)
{
    // A pitch of 0 or less (or not a number) gives no finite tray positions: nothing is made.
    if (m_pDocument == nullptr || pFirst == nullptr || !(dPitch > 0.0))
        return 0;
    // The sections take first's speeds (and tray side) before any tray is placed: a tray whose
    // place falls on a section's end goes on to the next section and takes its putting speed.
    CGLCompactSorter* S = this;
    for (int nVisited = 0; S != nullptr && nVisited <= s_nInstances; ++nVisited)
    {
        if (S != pFirst)
        {
            S->m_dPuttingSpeed = pFirst->m_dPuttingSpeed;
            S->m_fSpareFloat = pFirst->m_fSpareFloat;
            if (bCopyAttachSide)
                S->m_nAttachSide = pFirst->m_nAttachSide;
        }
        S = AsSorter(S->m_pNextDevice);
        if (S == pFirst)
            break;
    }
    int nMade = 0;
    const double h = dTrayLength / 2.0;
    S = this;
    for (int nVisited = 0; S != nullptr && nVisited <= s_nInstances; ++nVisited)
    {
        const double dRest = S->GetLength() - x - h;
        const int n = static_cast<int>(dRest / dPitch + 0.00001);
        const double dCarry = dPitch - h - (dRest - n * dPitch);
        for (int i = n; i >= 0; --i)
        {
            int nId = 0;
            const std::string strName = m_pDocument->NewElementName("CGLTray_", &nId);
            CGLElement* pTray = CreateElementByClassName(RUNTIME_CLASS(CGLTray), 0.0f, 0.0f, 0.0f,
                                                         strName, nId, m_pDocument);
            if (pTray == nullptr)
                return nMade;
            pTray->SetParentDevice(S);
            pTray->m_fLength = static_cast<float>(dTrayLength);
            pTray->m_fWidth = static_cast<float>(dTrayWidth);
            pTray->m_fPositionZ = static_cast<float>(dTrayHeight);
            // A position past the end of an open chain has no place: that tray is not made.
            if (!S->PlaceTray(static_cast<CGLTray*>(pTray), static_cast<float>(i * dPitch + h + x)))
            {
                DestroyElement(m_pDocument, pTray);
                continue;
            }
            m_pDocument->AddElement(pTray);
            ++nMade;
        }
        CGLCompactSorter* pNext = AsSorter(S->m_pNextDevice);
        if (pNext == pFirst)
            break;
        S = pNext;
        x = dCarry;
    }
    return nMade;
}

int CGLCompactSorter::GenerateTrays(double dNominalPitch, double dTrayWidth, double dTrayLength,
                                    double dTrayHeight, int nAttachSide)
{
    const int n = dNominalPitch > 0.0 ? static_cast<int>(GetChainLength() / dNominalPitch) : 0;
    return FillChainWithTrays(n, dTrayWidth, dTrayLength, dTrayHeight, nAttachSide);
}

int CGLCompactSorter::FillChainWithTrays(int nTrays, double dTrayWidth, double dTrayLength,
                                         double dTrayHeight, int nAttachSide)
{
    // A chain shorter than one pitch has no even spacing.
    if (!(dTrayWidth > 0.0) || !(dTrayLength > 0.0) || nTrays <= 0)
    {
        ShowElementMessageId(m_pDocument, IDS_INPUT_INCOMPLETE);
        return 0;
    }
    if (nAttachSide != 3)
        SetAttachSide(nAttachSide);
    // The exact share of the chain, not a pitch rounded for showing: a pitch a little short
    // would fit one tray more than asked.
    return CreateTrays(nAttachSide != 3, this, 0.0, GetChainLength() / nTrays, dTrayWidth,
                       dTrayLength, dTrayHeight);
}

int CGLCompactSorter::DeleteAllTrays(CGLCompactSorter* pOrigin)
{
    const int n = ReleaseWalk(pOrigin, true, true);
    return n != 0 ? n : ReleaseWalk(pOrigin, false, true);
}

// ---- Chain length ----

float CGLCompactSorter::GetChainLengthWalk(CGLCompactSorter*& pStart, bool bDownstream)
{
    // Summed in single precision from the far end back to this section: the order decides the
    // last digit, and with it how many trays of a nominal pitch the chain takes.
    std::vector<CGLCompactSorter*> chain;
    CGLCompactSorter* p = this;
    bool bClosed = false;
    for (int nVisited = 0; nVisited <= s_nInstances && p != nullptr; ++nVisited)
    {
        chain.push_back(p);
        CGLElement* pNext = bDownstream ? p->m_pNextDevice : p->m_pPreviousDevice;
        if (pNext == pStart)
        {
            bClosed = true;
            break;
        }
        p = AsSorter(pNext);
    }
    if (!bClosed)
        pStart = nullptr;
    float fSum = 0.0f;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        fSum = (*it)->GetLength() + fSum;
    return fSum;
}

float CGLCompactSorter::GetChainLength()
{
    CGLCompactSorter* pStart = this;
    const float a = GetChainLengthWalk(pStart, true);
    if (pStart != nullptr)
        return a;
    pStart = this;
    return GetChainLengthWalk(pStart, false) - GetLength() + a;
}

// ---- Outlets ----

int CGLCompactSorter::CreateOutlets(int bSideA, int bSideB, double a, double b, double c, double d,
                                    double e, int bGrouped, int nCageCount, int f)
{
    // Without a document no outlet could be named or added: refused as a bent section is.
    if ((!bSideA && !bSideB) || GetSectionKind() != 0 || m_pDocument == nullptr)
        return 0;
    if (!bGrouped)
        f = 1;
    e = std::fabs(e);
    const double g = f * c, m = g + b, U = m_fLength - a;
    int k = m > 0.0 ? static_cast<int>(U / m) : 0;
    if (U - k * m > g)
        ++k;
    double zA = -(5.0 / 6.0) * d, zB = (5.0 / 6.0) * d;
    if (!m_WorkList.empty())
    {
        const float tw = m_WorkList.front()->m_fWidth;
        switch (m_nAttachSide)
        {
        case 0:
            zA -= tw;
            break;
        case 1:
            zB += tw;
            break;
        case 2:
            zA -= (tw - m_fWidth) / 2.0;
            zB += (tw - m_fWidth) / 2.0;
            break;
        default:
            break;
        }
    }
    const double y = -(d / 2.0) * std::sin(e / kRadToDeg) - m_fWidth / 2.0;
    double dCursor = a - c / 2.0;
    for (int nGroup = 0; nGroup < k; ++nGroup)
    {
        for (int i = 0; i < f; ++i)
        {
            dCursor += c;
            if (bSideA)
                MakeOutlet(dCursor, y, zA, false, c, d, e, nCageCount);
            if (bSideB)
                MakeOutlet(dCursor, y, zB, true, c, d, e, nCageCount);
        }
        dCursor += b;
    }
    return 1;
}

void CGLCompactSorter::MakeOutlet(double dAlong, double y, double z, bool bSideB, double c,
                                  double d, double e, int nCageCount)
{
    float qx = 0.0f, qh = 0.0f, qz = 0.0f;
    ProjectToScreen(nullptr, dAlong, y, z, &qx, &qh, &qz);
    int nId = 0;
    std::string strName = m_pDocument->NewElementName("CMPTCT_OUTPUT_", &nId);
    const float fAcross = bSideB ? m_fWidth / 2.0f : -m_fWidth / 2.0f;
    auto* pOutlet = new CGLSorterOutputSection(static_cast<float>(dAlong),
                                               bSideB ? static_cast<float>(y) : 0.0f,
                                               fAcross - 0.6f, strName, nId, m_pDocument, this);
    strName = m_pDocument->NewElementName("CAGE_STATION2_", &nId);
    auto* pCage = new CGLCageStation2(qx, m_fHeight + qh, qz, strName, nId, m_pDocument);
    pCage->m_fWidth = static_cast<float>(c);
    pCage->m_fLength = static_cast<float>(d);
    pCage->m_fRotationZ = m_fRotationZ + (bSideB ? -90.0f : 90.0f);
    pCage->m_fRotationY = static_cast<float>(-e);
    pCage->SetNyukoFunction(0);
    pCage->SetDePalletCount(nCageCount);
    AddAsNew(m_pDocument, pCage);
    std::vector<std::string> created;
    pCage->GetCreatedNames(created);
    if (CGLCageInput* pIn = pCage->GetInputSection())
    {
        pIn->SetLength(static_cast<float>(0.2 * d));
        pIn->SetWidth(static_cast<float>(c));
        pIn->SetPointOffset(static_cast<float>(-0.4 * d), 0.0f, 0.0f);
        ConnectElementsSimple(pOutlet, pIn, 0, 0);
    }
    if (CGLElement* pOut = pCage->GetOutputSection())
    {
        pOut->SetLength(static_cast<float>(0.2 * d));
        pOut->SetWidth(static_cast<float>(c));
    }
    if (CGLElement* pCageLoad = pCage->GetHeldObject1())
    {
        pCageLoad->SetForm(6);
        pCageLoad->SetLength(static_cast<float>(c));
        pCageLoad->SetWidth(static_cast<float>(d));
    }
    AddAsNew(m_pDocument, pOutlet);
    if (!AttachOutputSection(pOutlet))
        m_pDocument->RemoveElement(pOutlet, 1);
}

void CGLCompactSorter::DeleteOutlets()
{
    if (m_pDocument == nullptr)
        return;
    // Each removal tells this section, which takes the outlet out of its list.
    const CElementList outlets = m_OutletList;
    for (CGLElement* s : outlets)
    {
        CGLElement* pNext = s->m_pNextDevice;
        if (pNext != nullptr && pNext->GetParentDevice() != nullptr &&
            pNext->GetParentDevice()->IsKindOf(RUNTIME_CLASS(CGLCageStation2)))
            m_pDocument->RemoveElement(pNext->GetParentDevice(), 1);
        m_pDocument->RemoveElement(s, 1);
    }
    m_OutletList.clear();
}

// ---- Inserting a section ----

CGLCompactSorter::CGLCompactSorter(CGLCompactSorter* pFrom, const CVect3f& P1, const CVect3f& P2,
                                   const std::string& strName, int nNumber,
                                   CElementDocServices* pDocument)
    : CGLCompactSorter()
{
    SetLocalX(P1.x);
    m_fPositionY = P1.z;
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
    const CVect3f D(P2.x - P1.x, P2.y - P1.y, P2.z - P1.z);
    m_fLength = static_cast<float>(D.Length());
    const CVect3f flat(D.x, 0.0f, D.z);
    // Straight up or down the section stands upright: the angle to a flat part of no length
    // would be 0 and lay it flat across a span it does not reach.
    const double dSlope = flat.Length() > 0.0 ? D.AngleTo(flat) * kRadToDeg : 90.0;
    m_fRotationY = static_cast<float>(D.y < 0.0f ? -dSlope : dSlope);
    const double h = flat.Length() > 0.0 ? CVect3f(1.0f, 0.0f, 0.0f).AngleTo(flat) : 0.0;
    const double l = m_fLength * std::fabs(std::cos(m_fRotationY / kRadToDeg));
    // The turn about the height axis runs from +X towards -Z: the global axes take the turn by h
    // and carry (l, 0, 0) with it; the other sense when that misses P2 (heights taken as 0).
    SetGlobalAxisX(std::cos(h), 0.0, std::sin(h));
    SetGlobalAxisY(0.0, 1.0, 0.0);
    SetGlobalAxisZ(-std::sin(h), 0.0, std::cos(h));
    CVect3f e(l, 0.0, 0.0);
    e.ToGlobalAxes();
    const double ex = e.x - D.x, ez = e.z - D.z;
    m_fRotationZ =
        static_cast<float>(std::sqrt(ex * ex + ez * ez) > 0.0001 ? -h * kRadToDeg : h * kRadToDeg);
    if (pFrom != nullptr)
    {
        m_bStopped = pFrom->m_bStopped;
        m_dPuttingSpeed = pFrom->m_dPuttingSpeed;
        m_fSpareFloat = pFrom->m_fSpareFloat;
        m_fWidth = pFrom->m_fWidth;
        m_fHeight = pFrom->m_fHeight;
        m_nAttachSide = pFrom->m_nAttachSide;
        m_fPositionZ = P1.y - pFrom->m_fHeight;
    }
}

CGLCompactSorter* CGLCompactSorter::InsertSectionBetween(CGLCompactSorter* pA, CGLCompactSorter* pB)
{
    // A section no document takes in would belong to nothing: none is made without one.
    if (pA == nullptr || pB == nullptr || pA->m_pDocument == nullptr)
        return nullptr;
    CVect3f aStart, aEnd, bStart, bEnd;
    pA->GetTrackEnds(aStart, aEnd);
    pB->GetTrackEnds(bStart, bEnd);
    float a[3] = {}, b[3] = {};
    pA->ProjectToScreen(nullptr, aEnd.x, aEnd.y, aEnd.z, &a[0], &a[1], &a[2]);
    pB->ProjectToScreen(nullptr, bStart.x, bStart.y, bStart.z, &b[0], &b[1], &b[2]);
    const CVect3f P1(a[0], a[1], a[2]), P2(b[0], b[1], b[2]);
    int nId = 0;
    const std::string strName = pA->m_pDocument->NewElementName("COMPACT_SORTER_", &nId);
    auto* pNew = new CGLCompactSorter(pA, P1, P2, strName, nId, pA->m_pDocument);
    ConnectElementsSimple(pA, pNew, 0, 0);
    ConnectElementsSimple(pNew, pB, 0, 0);
    AddAsNew(pA->m_pDocument, pNew);
    pNew->m_dPuttingSpeed = pA->m_dPuttingSpeed;
    pNew->m_fSpareFloat = pA->m_fSpareFloat;
    pNew->m_nAttachSide = pA->m_nAttachSide;
    return pNew;
}
