#include "devices/loads/Pallet.h"

#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ArchiveFunctions.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPallet, CBASEWork, VERSIONABLE_SCHEMA | 2)

namespace
{
// A pallet object of schema 1 holds a plain element record, no load part.
constexpr unsigned int PALLET_SCHEMA_V1_ELEMENT_ONLY = 1;

enum : int
{
    PALLET_V1 = 1,               // cursors, remaining extents, row depth, layer height, Limit
    PALLET_V2_FULL = 2,          // + FULL
    PALLET_V3_MAXCOUNT = 3,      // + MaxCount (until the load record carried it)
    PALLET_V4_CHILD = 4,         // + standard child size, placeholder count, compact removal
    PALLET_V5_FILL = 5,          // + drawing lift, fill style
    PALLET_V6_SORTKEY = 6,       // + sort key text
    PALLET_V7_FORMS = 7,         // forms renumbered: a non-zero form moves up by one
    PALLET_V9_BATCH = 9,         // + BatchID
    PALLET_V10_PENDING = 10,     // + pending items
    PALLET_V11_STATE = 11,       // + pending state
    PALLET_V12_HIGHLIGHT = 12,   // + the two highlights
    PALLET_V13_GAPS = 13,        // + the three gaps (older records are rearranged)
    PALLET_V14_VOLUME = 14,      // + volume
    PALLET_V15_ASSORT = 15,      // + AssortCode
    PALLET_V16_MARKS = 16,       // + first mark word
    PALLET_V17_RELEASE = 17,     // + release mark
    PALLET_V18_DRAWING = 18,     // + drawing pair read in place (this version only)
    PALLET_V19_DRAWING_OBJ = 19, // drawing pair as objects
    PALLET_V20_ROUTE = 20,       // + Route, BranchCode, second mark word
    PALLET_V21_DIRECTION = 21,   // + direction mark and its display switch
    PALLET_V22_DIVISION = 22,    // + division count
    PALLET_V23_DECK = 23,        // + deck height; form 8 kept (older form 8 is form 9)
    PALLET_V25_LOADBASE = 25,    // the load attributes live in the load record
    PALLET_VERSION = PALLET_V25_LOADBASE,
};
const char* const PALLET_SECTION = "Pallet";

std::int32_t PalletReadInt(CArchive& ar)
{
    std::int32_t n = 0;
    ar >> n;
    return n;
}

} // namespace

CGLPallet::CGLPallet()
{
    CGLPallet::InitializeElement();
    LoadTypeDefaults(this);
}

CGLPallet::CGLPallet(float x, float fHeight, float y, const std::string& strName, int nId,
                     CElementDocServices* pDocument, CGLElement* pParent)
{
    CGLPallet::InitializeElement();
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
}

CGLPallet::~CGLPallet()
{
    DeletePendingList(m_pPendingItems);
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        ReleaseChildren();
        if (CGLElement* pParent = m_pParentDevice)
        {
            m_pParentDevice = nullptr;
            pParent->OnElementDeleted(this);
        }
    }
    else
    {
        // The document deletes its own elements; the pallet's own dummies are deleted here.
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && p->IsDummy() &&
                (m_pDocument == nullptr || !m_pDocument->IsInElementList(p)))
                delete p;
            else if (p != nullptr && p->m_pParentDevice == this)
                p->SetParentLink(nullptr);
        m_WorkList.clear();
        m_pParentDevice = nullptr;
    }
}

void CGLPallet::OnDocumentClose()
{
    CBASEWork::OnDocumentClose();
    if (m_pDocument == nullptr)
        return;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        std::erase_if(*pList, [this](CGLElement* p) { return m_pDocument->IsInElementList(p); });
}

void CGLPallet::InitializeElement()
{
    m_fLayerHeight = m_fRowDepth = 0.0f;
    m_nDirectionMark = 0;
    m_bShowDirectionMark = 0;
    m_nFillStyle = 0;
    m_bFull = 0;
    m_fXGap = 0.02f;
    m_fYGap = 0.0f;
    m_fZGap = 0.02f;
    m_fChildLength = 0.3f;
    m_fChildWidth = 0.3f;
    m_fChildHeight = 0.2f;
    m_fDrawLift = 0.0f;
    m_bPendingHighlight = m_bDoneHighlight = 0;
    m_nFillState = 0;
    m_nPendingState = 0;
    m_nPlaceholderCount = 0;
    m_bCompactOnRemoval = 1;
    m_nReleaseMark = 0;
    m_nVersion = PALLET_VERSION;
    m_nDivisionCount = 4;
    SetLimit(0);
    SetColor1(0.4f, 0.8f, 0.3f);
    m_nBank = m_nBay = m_nLevel = 0;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_fRoomLength = 10.0f;
    ResetLayout();
    m_dVolume = static_cast<double>(m_fLength) * m_fWidth * m_fHeight;
    m_fDeckHeight = m_fHeight * 0.07f;
}

void CGLPallet::ReleaseChildren()
{
    CElementList aChildren;
    aChildren.swap(m_WorkList);
    for (CGLElement* p : aChildren)
    {
        if (p == nullptr)
            continue;
        if (p->IsDummy())
        {
            DiscardDummy(p);
            continue;
        }
        if (m_pParentDevice != nullptr && m_pParentDevice->IsDepalletizer())
            m_pParentDevice->ForgetHeldObject(p);
        p->ResetForRun();
        p->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(p);
    }
}

void CGLPallet::GetDirectionPoint(float* pX, float* pZ, float* pY)
{
    if (m_nDirectionMark < 0 || m_nDirectionMark > 4)
        return;
    // The points follow the pallet wherever it stands now, drawn or not.
    UpdateWorldPoints(nullptr);
    if (m_nDirectionMark == 0)
    {
        GetLabelPosition(pX, pZ, pY);
        return;
    }
    const float* p = m_nDirectionMark == 1 || m_nDirectionMark == 3 ? m_fBoxMax : m_fBoxMin;
    const bool bMirrored = m_nDirectionMark <= 2;
    const float* w = m_RecordedWorldPosition;
    if (pX)
        *pX = bMirrored ? 2.0f * w[0] - p[0] : p[0];
    if (pZ)
        *pZ = p[1];
    if (pY)
        *pY = bMirrored ? 2.0f * w[2] - p[2] : p[2];
}

int CGLPallet::TakeProductQuantity(const std::string& strProduct, const std::string& strExt, int n)
{
    int nTaken = 0;
    for (std::size_t i = 0; i < m_WorkList.size() && nTaken < n;)
    {
        CGLElement* pChild = m_WorkList[i];
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pChild);
        if (pCarton == nullptr)
        {
            // Every child is asked, as every child is counted: the pieces of a pallet or a
            // carrier of loose goods standing on this one are taken where they lie.
            if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(pChild))
                nTaken += pCarrier->TakeProductQuantity(strProduct, strExt, n - nTaken);
            else if (auto* pPallet = dynamic_cast<CGLPallet*>(pChild))
                nTaken += pPallet->TakeProductQuantity(strProduct, strExt, n - nTaken);
            else if (pChild != nullptr && !pChild->IsDummy())
                nTaken += pChild->TakePieceFromLoad(strProduct, n - nTaken);
            ++i;
            continue;
        }
        const int nFrom = pCarton->TakeProductQuantity(strProduct, strExt, n - nTaken);
        nTaken += nFrom;
        if (nFrom == 0 || pCarton->GetQuantity() != 0)
        {
            ++i;
            continue;
        }
        m_WorkList.erase(m_WorkList.begin() + static_cast<std::ptrdiff_t>(i));
        pCarton->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pCarton);
    }
    if (nTaken > 0)
        SetChanged(true);
    return nTaken;
}

int CGLPallet::CountProduct(const std::string& strProduct, const std::string& strExt)
{
    int nSum = 0;
    for (CGLElement* p : m_WorkList)
    {
        const int n = p->CountItems(strProduct, strExt);
        if (n == -1)
            return -1;
        nSum += n;
    }
    return nSum;
}

CGLElement* CGLPallet::TakeCartonOfProduct(const std::string& strProduct, int /*nCount*/)
{
    for (auto it = m_WorkList.begin(); it != m_WorkList.end(); ++it)
    {
        CGLElement* p = *it;
        // A reservation or a placeholder belongs to the pallet and keeps its count: handed out,
        // it would leave the pallet's count of kept places behind and reach a holder as a load.
        if (p == nullptr || p->IsDummy())
            continue;
        if (!strProduct.empty())
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            if (pCarton == nullptr || pCarton->GetProductCode() != strProduct)
                continue;
        }
        m_WorkList.erase(it);
        p->SetParentLink(nullptr); // the asker becomes its holder
        m_bFull = 0;
        return p;
    }
    return nullptr;
}

CGLElement* CGLPallet::SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                                      int nUnitIndex, int n, int& nTaken)
{
    CGLBoxOfCarton* pNew = MakeSplitCarton(this, strProduct, strExt, nUnitIndex,
                                           CountProduct(strProduct, strExt), n, nTaken);
    if (pNew != nullptr)
        TakeProductQuantity(strProduct, strExt, nTaken);
    return pNew;
}

CGLElement* CGLPallet::TakeProductFromCartons(const std::string& strProduct,
                                              const std::string& /*strExt*/, int n, int& nTotal)
{
    nTotal = 0;
    CGLBoxOfCarton* pFirst = nullptr;
    CElementList merged;
    for (CElementList* pList : {&m_WorkList2, &m_WorkList})
        for (CGLElement* p : *pList)
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            if (pCarton == nullptr || pCarton->GetProductCode() != strProduct || n - nTotal < 1)
                continue;
            const int nQuantity = pCarton->GetQuantity();
            if (pFirst == nullptr)
                pFirst = pCarton;
            else
            {
                pFirst->AddQuantity(nQuantity);
                merged.push_back(pCarton);
            }
            nTotal += nQuantity;
        }
    // Removed after the walk: the removal takes each out of the list being walked.
    for (CGLElement* p : merged)
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 0);
        else
        {
            OnElementDeleted(p);
            delete p;
        }
    if (pFirst == nullptr || n - nTotal >= 1)
    {
        nTotal = 0;
        return nullptr;
    }
    return pFirst;
}

bool IsOnCrane(const CGLElement& load)
{
    return load.m_pParentDevice != nullptr && IsKindOfClassName(load.m_pParentDevice, "CGLCrane");
}

void AddCraneSectionPopup(CBASEWork& pallet, CPopupMenu& menu)
{
    constexpr int kFirstId = 40000, kMostItems = 1000; // the block of dynamic command ids
    auto* pMenu = dynamic_cast<CMemoryMenu*>(&menu);
    if (pMenu == nullptr || !IsOnCrane(pallet))
        return;
    std::optional<std::string> name = pallet.GetHolderCraneIOSectionName(0);
    if (!name)
        return;
    CMemoryMenu& sections = pMenu->InsertSubMenu(1, LoadResourceString(879));
    for (int n = 0; name && n < kMostItems; name = pallet.GetHolderCraneIOSectionName(++n))
        sections.AppendItem(static_cast<unsigned>(kFirstId + n), *name);
}

void ResizeLoad(CGLElement& load, float fLength, float fWidth, float fHeight)
{
    load.SetSize(fLength, fWidth, fHeight);
    if (auto* pPallet = dynamic_cast<CGLPallet*>(&load))
        pPallet->ArrangeChildren(0);
}

void CGLPallet::ShowContextMenu()
{
    // A holder that shows the menu for its loads itself answers for the pallet.
    if (m_pParentDevice != nullptr && m_pParentDevice->ContainsLoad(this) != 0)
        return;
    // No crane keeps a menu flag of its own, so the document's crane-menu mode is left as it is.
    TrackElementMenu(IsOnCrane(*this) ? 0 : 1, 461, this);
}

void CGLPallet::CustomizeContextMenu(CPopupMenu& menu)
{
    AddCraneSectionPopup(*this, menu);
}

int CGLPallet::ResetForRun()
{
    CBASEWork::ResetForRun();
    ReleaseChildren();
    ResetLayout();
    m_bFull = 0;
    m_nReleaseMark = 0;
    return 1;
}

void AppendPendingList(std::vector<CObject*>*& pOwn, std::vector<CObject*>* pList)
{
    if (pList == nullptr || pList == pOwn)
        return;
    if (pOwn == nullptr)
    {
        pOwn = pList;
        return;
    }
    pOwn->insert(pOwn->end(), pList->begin(), pList->end());
    delete pList;
}

void DeletePendingList(std::vector<CObject*>*& pList)
{
    if (pList == nullptr)
        return;
    for (CObject* p : *pList)
        delete p;
    delete pList;
    pList = nullptr;
}

void CGLPallet::AddPendingItems(std::vector<CObject*>* pList)
{
    AppendPendingList(m_pPendingItems, pList);
}

// ---- Size and kind ----

void CGLPallet::SetLength(float f)
{
    m_fLength = f;
    m_fRowRemain = m_fLength - m_fLength / 30.0f;
}

void CGLPallet::SetHeight(float f)
{
    m_fHeight = f;
    m_fHeightRemain = m_fHeight;
}

void CGLPallet::SetWidth(float f)
{
    m_fWidth = f;
    m_fWidthRemain = m_fWidth - m_fWidth / 30.0f;
}

void CGLPallet::SetSize(float fLength, float fWidth, float fHeight)
{
    m_fLength = fLength;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    m_fRowRemain = m_fLength - RowMargin();
    m_fHeightRemain = m_fHeight;
    m_fWidthRemain = m_fWidth - m_fWidth / 30.0f;
}

void CGLPallet::TurnOf(double& dCos, double& dSin) const
{
    if (std::bit_cast<std::uint32_t>(m_fRotationZ) != std::bit_cast<std::uint32_t>(m_fTurnFor))
    {
        const double a = m_fRotationZ * 3.14159265358979323846 / 180.0;
        m_dTurnCos = std::cos(a);
        m_dTurnSin = std::sin(a);
        m_fTurnFor = m_fRotationZ;
    }
    dCos = m_dTurnCos;
    dSin = m_dTurnSin;
}

float CGLPallet::GetLength() const
{
    if (m_fRotationZ == 0.0f || IsPlacedDevice())
        return m_fLength;
    double c = 0.0, s = 0.0;
    TurnOf(c, s);
    return static_cast<float>(std::fabs(m_fLength * c + m_fWidth * s));
}

float CGLPallet::GetWidth() const
{
    if (m_fRotationZ == 0.0f || IsPlacedDevice())
        return m_fWidth;
    double c = 0.0, s = 0.0;
    TurnOf(c, s);
    return static_cast<float>(std::fabs(m_fWidth * c + m_fLength * s));
}

float CGLPallet::GetLengthAt(float fAngle)
{
    const double b = (fAngle + m_fRotationZ) * 3.14159265358979323846 / 180.0;
    return static_cast<float>(std::fabs(m_fLength * std::cos(b) + m_fWidth * std::sin(b)));
}

float CGLPallet::GetStackHeight()
{
    const bool bEmpty = GetWorkCount() == 0;
    if (m_nForm == 0)
        return bEmpty ? m_fDeckHeight : m_fCursorHeight + m_fDeckHeight + m_fLayerHeight;
    if (m_nForm == 1)
        return bEmpty ? m_fDeckHeight : m_fHeight;
    return m_fHeight;
}

float CGLPallet::GetContentVolume()
{
    float f = 0.0f;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            f += p->GetContentVolume();
    return f;
}

void CGLPallet::CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes)
{
    CBASEWork::CopyAttributesFrom(codes);
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->CopyAttributesFrom(codes);
}

void CGLPallet::FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->FillDataMaps(keys, texts, nKind);
}

bool CGLPallet::CollectStockRecords(std::vector<std::vector<std::string>>& rows)
{
    // Mixed when two children carry different non-empty product codes, also with a load of no
    // code between them (that load does not make them one product). Dummies are no loads and
    // have no stock row: the first real load speaks for the pallet.
    std::string strCode;
    bool bMixed = false;
    CElementList children;
    for (CGLElement* p : m_WorkList)
        if (dynamic_cast<CBASEWork*>(p) != nullptr && !p->IsDummy())
        {
            children.push_back(p);
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            const std::string strOwn = pCarton ? pCarton->GetProductCode() : std::string();
            if (!strOwn.empty() && !strCode.empty() && strOwn != strCode)
                bMixed = true;
            else if (!strOwn.empty())
                strCode = strOwn;
        }
    if (children.empty())
        return false;
    if (bMixed)
    {
        bool bAny = false;
        for (CGLElement* p : children)
            bAny = static_cast<CBASEWork*>(p)->CollectStockRecords(rows) || bAny;
        return bAny;
    }
    const std::size_t nFirst = rows.size();
    if (!static_cast<CBASEWork*>(children.front())->CollectStockRecords(rows))
        return false;
    if (rows.size() > nFirst)
    {
        std::vector<std::string>& row = rows[nFirst];
        if (row.size() < 14)
            row.resize(14);
        row[2] = std::to_string(CountPackPieces(1));
        row[12].assign(1, '2');
    }
    return true;
}

int CGLPallet::CountPackPieces(int bAll)
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            n += pCarton->CountPackPieces(bAll);
        else if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(p))
            n += pCarrier->CountPackPieces(bAll);
        else if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
            n += pPallet->CountPackPieces(bAll);
    return n;
}

int CountInnerPacksOn(const CElementList& loads)
{
    int n = 0;
    for (CGLElement* p : loads)
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            n += pCarton->CountInnerPacks();
        else if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(p))
            n += pCarrier->CountInnerPacks();
        else if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
            n += pPallet->CountInnerPacks();
    return n;
}

int CGLPallet::CountInnerPacks()
{
    return (m_nForm == 2 ? 1 : 0) + CountInnerPacksOn(m_WorkList);
}

int CGLPallet::CountPieces()
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            n += p->CountPieces();
    return n;
}

void CGLPallet::CollectTexts(std::vector<std::string>& texts)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->CollectTexts(texts);
}

float CGLPallet::GetSpeed()
{
    return (m_bPower != 0 && GetLinkWord() == 0) ? m_fSpeed : 0.0f;
}

void CGLPallet::NotifyHolderChanged(int nLevel, CGLElement* /*pCarrier*/)
{
    if (m_pParentDevice != nullptr)
        m_pParentDevice->NotifyHolderChanged(nLevel + 1, this);
}

// ---- World points of held children ----

void CGLPallet::WorldOfChild(CGLElement* pLoad, double dAheadX, double* pX, double* pZ, double* pY)
{
    double lx = pLoad != nullptr ? pLoad->GetPositionX() : 0.0;
    double lz = pLoad != nullptr ? pLoad->GetPositionZ() : 0.0;
    double ly = pLoad != nullptr ? pLoad->GetPositionY() : 0.0;
    switch (m_nForm)
    {
    case 0:
    case 3:
        lz += m_fHeight / 15.0;
        break;
    case 1:
        lz += m_fHeight * 0.05;
        break;
    case 5:
        lx += m_fLength * 0.7 - 0.5;
        lz += m_fHeight / 15.0 + m_fHeight / 8.0;
        break;
    default:
        break;
    }
    lx += dAheadX;
    // The point in the pallet's frame goes through the pallet's own placement (its turns in the
    // drawing's order: about X, the height axis, then Y) and on through what carries it, as the
    // pallet and its children are drawn: a pallet on a turned conveyor turns its children too.
    CVect3f p(lx, lz, ly);
    auto turn = [](double dDeg, double& a, double& b)
    {
        if (dDeg == 0.0)
            return;
        const double r = dDeg * 3.14159265358979323846 / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        const double a0 = a;
        a = a0 * c - b * s;
        b = a0 * s + b * c;
    };
    turn(m_fRotationY, p.x, p.y);  // about Y: X towards the height
    turn(-m_fRotationZ, p.x, p.z); // about the height axis: X towards -Y
    turn(m_fRotationX, p.y, p.z);  // about X: the height towards Y
    p.x += GetLocalX();
    p.y += m_fPositionZ;
    p.z += m_fPositionY;
    if (IsAttached() && GetAttachedTo() != nullptr)
        GetAttachedTo()->LocalToWorld(p);
    else if (m_pParentDevice != nullptr && m_pParentDevice->LocalToWorldFrom(p, this) == 0)
        m_pParentDevice->LocalToWorld(p); // a holder that does not carry it as a load
    if (pX)
        *pX = p.x;
    if (pZ)
        *pZ = p.y;
    if (pY)
        *pY = p.z;
}

void CGLPallet::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    WorldOfChild(pLoad, 0.0, pX, pZ, pY);
}

void CGLPallet::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    WorldOfChild(pLoad, 0.5, pX, pZ, pY); // the exit point of a held child
}

void CGLPallet::GetOutletPointFor(CGLElement* /*pLoad*/, double* pX, double* pZ, double* pY)
{
    // A child is approached where the pallet itself is left.
    float x = 0.0f, z = 0.0f, y = 0.0f;
    GetBoxMax(&x, &z, &y);
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}

// ---- Archive ----

void CGLPallet::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // An object of schema 1 carries a plain element record without the load part.
    if (bStoring || ar.GetObjectSchema() != PALLET_SCHEMA_V1_ELEMENT_ONLY)
        CBASEWork::Serialize(ar);
    else
        CGLElement::Serialize(ar);
    if (!bStoring)
        m_nPlainLead = 0; // the children are the file's now
    // Records before version 25 hold load attributes that the load record carries from then on:
    // the ranges ending at PALLET_V25_LOADBASE are read here and never written.
    // A newer stored version ends the load, as for every record: its fields cannot be known.
    const int v = ar.SerializeVersion(PALLET_VERSION, "CGLPallet");
    if (v < PALLET_V25_LOADBASE)
        SetLimit(PalletReadInt(ar));
    for (float* pf : {&m_fCursorX, &m_fCursorHeight, &m_fCursorY, &m_fRowRemain, &m_fHeightRemain,
                      &m_fWidthRemain, &m_fRowDepth, &m_fLayerHeight})
        ar.Field(*pf);
    ar.Field<std::int32_t>(v, PALLET_V2_FULL, m_bFull);
    ar.FieldIn<std::int32_t>(v, PALLET_V3_MAXCOUNT, PALLET_V25_LOADBASE, m_nMaxCount);
    ar.Field(v, PALLET_V4_CHILD, m_fChildLength);
    ar.Field(v, PALLET_V4_CHILD, m_fChildWidth);
    ar.Field(v, PALLET_V4_CHILD, m_fChildHeight);
    ar.Field<std::int32_t>(v, PALLET_V4_CHILD, m_nPlaceholderCount);
    ar.Field<std::int32_t>(v, PALLET_V4_CHILD, m_bCompactOnRemoval);
    ar.Field(v, PALLET_V5_FILL, m_fDrawLift);
    ar.Field<std::int32_t>(v, PALLET_V5_FILL, m_nFillStyle);
    ar.FieldIn(v, PALLET_V6_SORTKEY, PALLET_V25_LOADBASE, m_strDestBarCode);
    bool bRearrange = false;
    if (v == PALLET_V7_FORMS)
    {
        // Read only: version 7 renumbered the forms and holds none of the items up to the gaps;
        // its children are arranged again.
        if (m_nForm != 0)
            ++m_nForm;
        bRearrange = true;
    }
    else
    {
        ar.FieldIn(v, PALLET_V9_BATCH, PALLET_V25_LOADBASE, m_strBatchID);
        if (bStoring)
            ar.WriteObjectList(m_pPendingItems != nullptr ? *m_pPendingItems
                                                          : std::vector<CObject*>());
        else if (v >= PALLET_V10_PENDING)
        {
            // What a failed read leaves is the archive's to delete; an item belongs to the pallet
            // from its claim on, so a claim refused by a damaged file leaves the list holding
            // exactly the items claimed before it.
            std::vector<CObject*> items;
            ar.ReadObjectList(items);
            DeletePendingList(m_pPendingItems);
            for (CObject* p : items)
            {
                if (p == nullptr)
                    continue;
                ar.ClaimOwnership(p);
                if (m_pPendingItems == nullptr)
                    m_pPendingItems = new std::vector<CObject*>;
                m_pPendingItems->push_back(p);
            }
        }
        ar.Field<std::int32_t>(v, PALLET_V11_STATE, m_nPendingState);
        ar.Field<std::int32_t>(v, PALLET_V12_HIGHLIGHT, m_bPendingHighlight);
        ar.Field<std::int32_t>(v, PALLET_V12_HIGHLIGHT, m_bDoneHighlight);
        if (v >= PALLET_V13_GAPS)
        {
            ar.Field(m_fXGap);
            ar.Field(m_fYGap);
            ar.Field(m_fZGap);
        }
        else
            bRearrange = true; // older records place their children without gaps
    }
    ar.FieldIn<float>(v, PALLET_V14_VOLUME, PALLET_V25_LOADBASE, m_dVolume);
    ar.FieldIn(v, PALLET_V15_ASSORT, PALLET_V25_LOADBASE, m_strAssortCode);
    ar.FieldIn<std::int32_t>(v, PALLET_V16_MARKS, PALLET_V25_LOADBASE, m_nRunFlags);
    ar.Field<std::int32_t>(v, PALLET_V17_RELEASE, m_nReleaseMark);
    if (v < PALLET_V25_LOADBASE)
    {
        // Later versions store the pair as objects, version 18 in place after a presence flag.
        if (v > PALLET_V18_DRAWING || (v == PALLET_V18_DRAWING && PalletReadInt(ar) != 0))
            ReadOldDrawingPair(ar, v > PALLET_V18_DRAWING);
    }
    ar.FieldIn(v, PALLET_V20_ROUTE, PALLET_V25_LOADBASE, m_strRoute);
    ar.FieldIn(v, PALLET_V20_ROUTE, PALLET_V25_LOADBASE, m_strBranchCode);
    ar.FieldIn<std::int32_t>(v, PALLET_V20_ROUTE, PALLET_V25_LOADBASE, m_nPurpose);
    ar.Field<std::int32_t>(v, PALLET_V21_DIRECTION, m_nDirectionMark);
    ar.Field<std::int32_t>(v, PALLET_V21_DIRECTION, m_bShowDirectionMark);
    ar.Field<std::int32_t>(v, PALLET_V22_DIVISION, m_nDivisionCount);
    ar.Field(v, PALLET_V23_DECK, m_fDeckHeight, m_fHeight * 0.07f);
    if (v < PALLET_V23_DECK && m_nForm == 8)
        m_nForm = 9;
    // Arranged once the form is final: a version-7 four-place cart (form 8 before version 23)
    // lays its children out as one, not as the shelf cart its interim number names.
    if (bRearrange)
        ArrangeChildren(1);
}

// ---- Properties and type defaults ----

void CGLPallet::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor3Properties(list);
    RemovePowerProperty(list);
    using P = CGLPallet;
    AddStringProperty(list, "BarCode", &P::GetBarCode, &P::SetBarCode);
    AddBoolProperty(list, "Limit", &P::GetLimit, &P::SetLimit);
    AddLengthProperty(list, "ChildLength", &P::GetChildLength, &P::SetChildLength);
    AddLengthProperty(list, "ChildHeight", &P::GetChildHeight, &P::SetChildHeight);
    AddLengthProperty(list, "ChildWidth", &P::GetChildWidth, &P::SetChildWidth);
    AddIntProperty(list, "Bank", &P::GetBank, &P::SetBank);
    AddIntProperty(list, "Bay", &P::GetBay, &P::SetBay);
    AddIntProperty(list, "Level", &P::GetLevel, &P::SetLevel);
    AddIntProperty(list, "MaxCount", &P::GetMaxCount, &P::SetMaxCount);
    AddStringProperty2(list, "Destination", &P::GetDestination, &P::SetDestination);
    AddStringProperty2(list, "BatchID", &P::GetBatchID, &P::SetBatchID);
    AddLengthProperty(list, "XGap", &P::GetXGap, &P::SetXGap);
    AddLengthProperty(list, "YGap", &P::GetYGap, &P::SetYGap);
    AddLengthProperty(list, "ZGap", &P::GetZGap, &P::SetZGap);
}

void CGLPallet::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileBool(strSection, strFile, "Limit", GetLimit() != 0);
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "ChildLength", m_fChildLength);
    WriteProfileFloat(strSection, strFile, "ChildHeight", m_fChildHeight);
    WriteProfileFloat(strSection, strFile, "ChildWidth", m_fChildWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
}

void CGLPallet::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using P = CGLPallet;
    using E = CGLElement;
    SyncProfileBool(strSection, strFile, "Limit", this, &P::SetLimit, GetLimit() != 0);
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "ChildLength", this, &P::GetChildLength,
                     &P::SetChildLength);
    SyncProfileFloat(strSection, strFile, "ChildHeight", this, &P::GetChildHeight,
                     &P::SetChildHeight);
    SyncProfileFloat(strSection, strFile, "ChildWidth", this, &P::GetChildWidth, &P::SetChildWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &E::GetForm, &E::SetForm);
}

void CGLPallet::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, PALLET_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
