#include "devices/loads/PalletOfBara.h"

#include "data/LabelRecords.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <climits>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPalletOfBara, CBASEWork, VERSIONABLE_SCHEMA | 2)

namespace
{
// An object of schema 1 holds a plain element record, no load part.
constexpr unsigned int BARA_SCHEMA_V1_ELEMENT_ONLY = 1;

enum : int
{
    BARA_V3_SOURCE = 3,     // + source number
    BARA_V4_DECK = 4,       // deck flag (until version 17)
    BARA_V5_FORM = 5,       // form word (until version 17)
    BARA_V6_COLOR2 = 6,     // Color2 as integers (until version 17)
    BARA_V7_CODES = 7,      // + location and handling codes, labels
    BARA_V9_KENPIN = 9,     // + KenpinKubun
    BARA_V11_RESERVED = 11, // + reserved integer
    BARA_V12_KUBUN = 12,    // + Kubun 1 and 3
    BARA_V13_PENDING = 13,  // + pending items
    BARA_V14_STATE = 14,    // + pending state
    BARA_V15_RECORD = 15,   // + record ID
    BARA_V16_ATTRIBUTES = 16,
    BARA_V17_DECK = 17,     // + deck style
    BARA_V18_GROUP = 18,    // + group text (older form)
    BARA_V19_CAPACITY = 19, // + capacity and most loads (older form)
    BARA_V20_CONTENTS = 20, // + show contents
    BARA_V21_TEXTS = 21,    // + text list
    BARA_V22_RELEASE = 22,  // + release mark
    BARA_V23_ROUTE = 23,    // + purpose, route and branch code (older form)
    BARA_V24_AUTOCOLOR = 24,
    BARA_V25_STATUS = 25,   // + status flags
    BARA_V26_LOADBASE = 26, // the load attributes live in the load record
    BARA_VERSION = BARA_V26_LOADBASE,
};

constexpr float GAP = 0.02f;

std::int32_t PalletOfBaraReadInt(CArchive& ar)
{
    std::int32_t n = 0;
    ar >> n;
    return n;
}

std::string ReadText(CArchive& ar)
{
    std::string str;
    ar >> str;
    return str;
}

bool IsBoxLike(CGLElement* p)
{
    return dynamic_cast<CGLBox*>(p) != nullptr || dynamic_cast<CGLPalletOfBara*>(p) != nullptr;
}

// Adds n pieces to a carton of the store; -1 is unlimited, not a count: unlimited pieces make
// the carton unlimited, and an unlimited carton stays so.
void MergePieces(CGLBoxOfCarton* pKept, int n)
{
    if (n == -1)
        pKept->SetQuantity(-1);
    else if (pKept->GetQuantity() != -1)
        pKept->AddQuantity(n);
}

void SetRunBit(CBASEWork* p, int nBit, bool bOn)
{
    p->m_nRunFlags = bOn ? (p->m_nRunFlags | nBit) : (p->m_nRunFlags & ~nBit);
}
} // namespace

CGLPalletOfBara::CGLPalletOfBara()
{
    CGLPalletOfBara::InitializeElement();
}

CGLPalletOfBara::CGLPalletOfBara(float x, float fHeight, float y, const std::string& strName,
                                 int nId, CElementDocServices* pDocument, CGLElement* pParent)
{
    CGLPalletOfBara::InitializeElement();
    SetLocalPosition(x, fHeight, y);
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
}

CGLPalletOfBara::~CGLPalletOfBara()
{
    DeletePendingList(m_pPendingItems);
    DeleteLabels();
    if (m_pDocument != nullptr && m_pDocument->IsClosing())
    {
        // The closing document deletes every element itself, the loads included.
        m_WorkList.clear();
        m_WorkList2.clear();
        m_pParentDevice = nullptr;
        return;
    }
    if (CGLElement* pHolder = m_pParentDevice)
    {
        m_pParentDevice = nullptr;
        pHolder->OnElementDeleted(this);
    }
    ReleaseLoads();
}

void CGLPalletOfBara::ReleaseLoads()
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        CElementList loads;
        loads.swap(*pList);
        for (CGLElement* p : loads)
        {
            p->SetParentLink(nullptr);
            if (m_pDocument != nullptr)
                m_pDocument->RemoveElement(p, 1);
            else
                delete p;
        }
    }
}

void CGLPalletOfBara::DeleteLabels()
{
    for (CLabelInfoOfOneHome* p : m_Labels)
        delete p;
    m_Labels.clear();
}

void CGLPalletOfBara::InitializeElement()
{
    m_fLayerHeight = m_fRowDepth = 0.0f;
    m_bAutoColor = 1;
    m_bShowContents = 0;
    m_nDisplayNumber = 0;
    for (std::string& str : m_aAttributeTexts)
        str.clear();
    m_strRecordID.clear();
    m_nReserved2 = 0;
    m_strLocationCode.clear();
    m_strHandlingCode.clear();
    m_nSourceNumber = 0;
    m_nDeckStyle = 0;
    m_strKenpinKubun.clear();
    m_strKubun1.clear();
    m_strKubun3.clear();
    m_nPendingState = 0;
    m_nReleaseMark = 0;
    m_TextList.clear();
    m_nStatusFlags = 0;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    SetColor1(0.4f, 0.8f, 0.3f);
    SetColor2(0.8f, 0.8f, 0.8f);
    SetColor3(0.5f, 0.5f, 0.5f);
    m_fRoomLength = 10.0f;
    SetBit(ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X | ELEMENT_FLAG_KEEP_Y, false); // move lock
    ResetLayout();
}

void CGLPalletOfBara::ResetLayout()
{
    m_fLayerBase = 0.0f;
    m_fHeightRemain = m_fHeight;
    m_fCursorX = m_fLength / 30.0f;
    m_fCursorZ = m_fWidth / 30.0f;
    m_fRowRemain = m_fLength - m_fLength / 30.0f;
    m_fWidthRemain = m_fWidth - m_fWidth / 30.0f;
}

int CGLPalletOfBara::ResetForRun()
{
    CBASEWork::ResetForRun();
    ReleaseLoads();
    ResetLayout();
    m_nReleaseMark = 0;
    m_nStatusFlags = 0;
    return 1;
}

void CGLPalletOfBara::OnElementDeleted(CGLElement* pGone)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        pList->erase(std::remove(pList->begin(), pList->end(), pGone), pList->end());
    // Then the element's own handling, as for any element: a worker gone leaves the carrier's
    // access points, and a holder that keeps its loads' loads hears of it.
    CBASEWork::OnElementDeleted(pGone);
}

void CGLPalletOfBara::DeleteHeldObjects()
{
    CBASEWork::DeleteHeldObjects();
    using CSection = CGLPalDepalSectionConveyer;
    if (m_pParentDevice == nullptr || !HasBit(CSection::LOAD_BEING_UNLOADED))
        return;
    for (CGLElement* p : CElementList(m_pParentDevice->m_WorkList2))
        if (p != nullptr && p->HasBit(CSection::LOAD_MADE_BY_UNLOADING))
            SelectHeldForDeletion(p);
}

void CGLPalletOfBara::NotifyHolderChanged(int nLevel, CGLElement* pCarrier)
{
    if (m_pParentDevice != nullptr)
        m_pParentDevice->NotifyHolderChanged(nLevel + 1, pCarrier);
}

void CGLPalletOfBara::ShowContextMenu()
{
    // A holder that shows the menu for its loads itself answers for the carrier.
    if (m_pParentDevice != nullptr && m_pParentDevice->ContainsLoad(this) != 0)
        return;
    TrackElementMenu(IsOnCrane(*this) ? 0 : 2, 461, this);
}

void CGLPalletOfBara::CustomizeContextMenu(CPopupMenu& menu)
{
    AddCraneSectionPopup(*this, menu);
}

int CGLPalletOfBara::InitializeDeviceLink()
{
    if (m_bAutoColor)
        UpdateAutoColor();
    SetChanged(true);
    return 1;
}

CGLPalletOfBara* CGLPalletOfBara::Create()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return nullptr;
    // Named and numbered by the document like every element: a counter of its own would hand out
    // names and ids the model already uses.
    std::string strName;
    const int nId = pDoc->NewElementName("PALLET_", strName);
    auto* pNew = new CGLPalletOfBara(0.0f, 0.0f, 0.0f, strName, nId, pDoc, nullptr);
    GiveSettingsTo(pNew);
    return pNew;
}

void CGLPalletOfBara::GiveSettingsTo(CGLPalletOfBara* pNew)
{
    pNew->SetSize(m_fLength, m_fWidth, m_fHeight);
    pNew->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
    pNew->SetColor2(m_fColor2R, m_fColor2G, m_fColor2B);
    pNew->m_nForm = m_nForm;
    pNew->SetLimit(GetLimit());
    pNew->m_nDeckStyle = m_nDeckStyle;
    pNew->m_bAutoColor = m_bAutoColor;
    pNew->m_bShowContents = m_bShowContents;
    pNew->ResetLayout();
}

void CGLPalletOfBara::Copy(CGLElement* pTarget)
{
    CBASEWork::Copy(pTarget);
    if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(pTarget))
        pCarrier->SetLimit(GetLimit());
}

// ---- Accepting loads ----

int CGLPalletOfBara::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    SetChanged(true);
    int nResult = 0;
    if (auto* pCarton = CachedCast<CGLBoxOfCarton>(pLoad))
    {
        const std::string strDest = pCarton->GetDestination();
        CGLElement* pTarget = nullptr;
        if (!strDest.empty())
            for (CGLElement* p : m_WorkList)
                if (p->GetBarCode() == strDest)
                {
                    pTarget = p;
                    break;
                }
        // A carton for a load on the deck is that load's; the holder hears of it all the same.
        nResult = pTarget != nullptr ? pTarget->AddBox(pCarton) : AddCarton(pCarton);
    }
    else if (IsBoxLike(pLoad))
        nResult = PlaceLoad(pLoad);
    if (nResult != 0 && m_pParentDevice != nullptr)
        m_pParentDevice->NotifyHolderChanged(1, this);
    return nResult;
}

int CGLPalletOfBara::AddBoxInto(CGLElement* pLoad, int nDepth)
{
    if (pLoad != nullptr && nDepth > 0)
        for (CElementList* pList : {&m_WorkList, &m_WorkList2})
            for (CGLElement* pTarget : *pList)
            {
                if (pTarget->IsDummy() || pTarget->GetBarCode() != pLoad->GetBarCode())
                    continue;
                auto* pInto = CachedCast<CGLPalletOfBara>(pTarget);
                for (CElementList* pFrom : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
                {
                    CElementList moved;
                    moved.swap(*pFrom);
                    for (CGLElement* p : moved)
                    {
                        if (p->IsDummy())
                        {
                            pFrom->push_back(p);
                            continue;
                        }
                        // A carrier that holds a load of the entry's bar code takes only what
                        // the entry carries: the entry stays on the arriving load, not lost.
                        if (pInto != nullptr && nDepth - 1 > 0 && pInto->HoldsBarCode(p))
                        {
                            pFrom->push_back(p);
                            pInto->AddBoxInto(p, nDepth - 1);
                            continue;
                        }
                        p->SetParentLink(nullptr);
                        const int nDone = pTarget->AddBox(p);
                        if (nDone == 0) // refused: it stays where it was
                        {
                            p->SetParentLink(pLoad);
                            pFrom->push_back(p);
                        }
                    }
                }
                return 1;
            }
    return AddBox(pLoad);
}

bool CGLPalletOfBara::HoldsBarCode(CGLElement* pLoad) const
{
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (!p->IsDummy() && p->GetBarCode() == pLoad->GetBarCode())
                return true;
    return false;
}

int CGLPalletOfBara::AddCarton(CGLBoxOfCarton* pCarton)
{
    m_strHandlingCode = pCarton->GetHandlingCode();
    m_strLocationCode = pCarton->GetLocationCode();
    pCarton->GetSourceNumber(m_nSourceNumber);
    SetLoadMark2(pCarton->IsLoadMark2());
    SetLoadMark1(pCarton->IsLoadMark1());
    CGLElement* pHolder = m_pParentDevice;
    // Asked for every carton put on the carrier: whether the holder closes carriers is kept per
    // class, not found by comparing class names up the class tree each time.
    if (pHolder != nullptr &&
        AnswerForClass(pHolder->GetRuntimeClass(),
                       [pHolder]
                       {
                           return IsKindOfClassName(pHolder, "CGLRack") ||
                                  IsKindOfClassName(pHolder, "CGLPalletizingStation") ||
                                  IsKindOfClassName(pHolder, "CGLKarioki");
                       }))
    {
        if (pCarton->IsLoadMark2())
            CloseBy(pCarton);
        if (m_nMaxCount > 0 && pCarton->GetQuantity() + CountPieces() >= m_nMaxCount)
            CloseBy(pCarton);
    }
    AddCartonToStore(pCarton);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->NotifyHolderChanged(1, this);
    if (m_bAutoColor)
        UpdateAutoColor();
    return 1;
}

void CGLPalletOfBara::CloseBy(CGLBoxOfCarton* pCarton)
{
    // A rack holder marks the cell of the carton's bay and level as holding a closed pallet.
    if (auto* pRack = dynamic_cast<CGLRack*>(m_pParentDevice))
        pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, pCarton->GetBay(), pCarton->GetLevel());
    pCarton->SetLoadMark2(0);
    m_nStatusFlags |= 1;
}

void CGLPalletOfBara::AddCartonToStore(CGLBoxOfCarton* pCarton)
{
    m_strBatchID = pCarton->GetBatchID();
    for (CGLElement* p : m_WorkList2)
    {
        auto* pKept = dynamic_cast<CGLBoxOfCarton*>(p);
        if (pKept == nullptr || !pKept->IsSameCarton(pCarton))
            continue;
        MergePieces(pKept, pCarton->GetQuantity());
        // The merged carton leaves at the end of the step; it is held by nobody meanwhile: it
        // tells its holder when it goes, and the pallet may have gone first.
        pCarton->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pCarton);
        else
            delete pCarton;
        return;
    }
    pCarton->SetParentDevice(this);
    pCarton->SetPlacedDevice(0); // it turns and moves with the pallet
    for (const auto& [strKey, strValue] : pCarton->m_Memo)
        m_Memo.SetAt(strKey, strValue);
    const std::string strCode = pCarton->GetProductCode();
    auto it = std::find_if(m_WorkList2.begin(), m_WorkList2.end(),
                           [&strCode](CGLElement* p)
                           {
                               auto* c = dynamic_cast<CGLBoxOfCarton*>(p);
                               return c != nullptr && c->GetProductCode() > strCode;
                           });
    m_WorkList2.insert(it, pCarton);
}

void CGLPalletOfBara::AddCartonFromStation(CGLElement* pLoad, int n)
{
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
    if (pCarton == nullptr)
        return;
    const int nAdd = n == 0 ? pCarton->GetQuantity() : n;
    for (CGLElement* p : m_WorkList2)
        if (auto* pKept = dynamic_cast<CGLBoxOfCarton*>(p); pKept && pKept->IsSameCarton(pCarton))
        {
            // A negative count takes pieces off; only the carton's own quantity is unlimited.
            if (n == 0)
                MergePieces(pKept, nAdd);
            else if (pKept->GetQuantity() != -1)
                pKept->AddQuantity(n);
            return;
        }
    if (n < 0)
        return;
    if (CGLBoxOfCarton* pNew = NewCartonFrom(pCarton, nAdd, pCarton->GetPackUnit()))
    {
        pNew->SetBarCode("");
        AddCartonToStore(pNew);
    }
}

float CGLPalletOfBara::GetLength() const
{
    return m_Footprint.Length(m_fRotationZ, IsPlacedDevice() != 0, m_fLength, m_fWidth);
}

float CGLPalletOfBara::GetWidth() const
{
    return m_Footprint.Width(m_fRotationZ, IsPlacedDevice() != 0, m_fLength, m_fWidth);
}

int CGLPalletOfBara::PlaceLoad(CGLElement* pLoad)
{
    const float L = m_fLength, W = m_fWidth;
    const float l = pLoad->GetLength(), w = pLoad->GetWidth(), h = pLoad->GetStackHeight();
    if (m_WorkList.empty())
    {
        // An emptied deck is laid out afresh: the cursors of the loads taken off would put the
        // next one beyond the pallet's edge, above layers no longer there, or refuse it by Limit.
        ResetLayout();
        m_fRowDepth = m_fLayerHeight = 0.0f;
        m_fRowRemain = L;
        m_fWidthRemain = W;
    }
    if (!(l + GAP < m_fRowRemain))
    {
        m_fCursorZ += m_fRowDepth + GAP;
        m_fWidthRemain -= m_fRowDepth + GAP;
        m_fRowDepth = 0.0f;
        m_fRowRemain = L;
        m_fCursorX = L / 30.0f;
        if (!(w + GAP < m_fWidthRemain))
        {
            m_fCursorX = L / 30.0f;
            m_fCursorZ = W / 30.0f;
            m_fRowRemain = L;
            m_fWidthRemain = W;
            m_fLayerBase += m_fLayerHeight;
            m_fHeightRemain -= m_fLayerHeight;
            m_fLayerHeight = 0.0f;
            if (h >= m_fHeightRemain && GetLimit())
            {
                m_fRoomLength = -1.0f;
                return 0;
            }
        }
    }
    pLoad->SetLocalPosition(m_fCursorX + l / 2.0f - L / 2.0f, m_fLayerBase,
                            m_fCursorZ + w / 2.0f - W / 2.0f);
    m_fCursorX += l + GAP;
    m_fRowRemain -= l + GAP;
    m_fRowDepth = std::max(m_fRowDepth, w);
    m_fLayerHeight = std::max(m_fLayerHeight, h);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0); // it turns and moves with the pallet
    m_WorkList.push_back(pLoad);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->NotifyHolderChanged(1, this);
    return 1;
}

float CGLPalletOfBara::GetFreeRoom(CGLElement* pFrom, CGLElement*)
{
    // Asking changes nothing here.
    return CGLPalletOfBara::PeekFreeRoom(pFrom);
}

// ---- Kind, sizes and counts ----

void CGLPalletOfBara::SetSize(float fLength, float fWidth, float fHeight)
{
    CBASEWork::SetSize(fLength, fWidth, fHeight);
    if (IsEmpty())
        ResetLayout();
}

float CGLPalletOfBara::GetStackHeight()
{
    return m_nDeckStyle != 0 || HoldsAnything() ? m_fHeight : 0.1f * m_fHeight;
}

float CGLPalletOfBara::GetSpeed()
{
    return m_bPower != 0 && GetLinkWord() == 0 ? m_fSpeed : 0.0f;
}

float CGLPalletOfBara::GetLoadedHeight()
{
    return 0.07f * m_fHeight + m_fLayerBase + m_fLayerHeight;
}

int CGLPalletOfBara::CountPieces()
{
    int n = 0;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            n += p->CountPieces();
    return n;
}

int CGLPalletOfBara::GetWorkCount() const
{
    int n = static_cast<int>(m_WorkList.size());
    for (CGLElement* p : m_WorkList2)
        if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
        {
            if (c->GetQuantity() == -1)
                return INT_MAX;
            n += c->GetQuantity();
        }
    return n;
}

int CGLPalletOfBara::CountInnerPacks()
{
    return CountInnerPacksOn(m_WorkList);
}

int CGLPalletOfBara::CountPackPieces(int bAll)
{
    int n = 0;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
                n += c->CountPackPieces(bAll);
            else if (auto* b = dynamic_cast<CGLPalletOfBara*>(p))
                n += b->CountPackPieces(bAll);
            else if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
                n += pPallet->CountPackPieces(bAll);
    return n;
}

void CGLPalletOfBara::FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            p->FillDataMaps(keys, texts, nKind);
}

float CGLPalletOfBara::GetLoadVolume()
{
    // A carton counts its volume times its quantity where that volume is one unit's, its own
    // size in the alternate mode; the master's figure already holds its pieces and is counted
    // once (times the quantity again it would grow with the square of the pieces). Any other
    // load counts its own volume once.
    const bool bAlternate = m_pDocument != nullptr && m_pDocument->GetAlternateMode() != 0;
    float f = 0.0f;
    for (CElementList* pList : {&m_WorkList2, &m_WorkList})
        for (CGLElement* p : *pList)
        {
            auto* c = dynamic_cast<CGLBoxOfCarton*>(p);
            const int nQuantity = c != nullptr && bAlternate ? c->GetQuantity() : 1;
            f += static_cast<float>(nQuantity) * p->GetContentVolume();
        }
    return f;
}

bool CGLPalletOfBara::IsCountLimitReached()
{
    return m_nMaxCount > 0 && CountPackPieces(0) >= m_nMaxCount;
}

bool CGLPalletOfBara::IsLoadComplete()
{
    // Closing counts only without a count limit: a negative MaxCount never completes.
    if (m_nMaxCount > 0)
        return IsCountLimitReached();
    return m_nMaxCount == 0 && (m_nStatusFlags & 1) != 0;
}

bool CGLPalletOfBara::IsEmpty()
{
    return m_WorkList.empty() && m_WorkList2.empty();
}

int CGLPalletOfBara::CountNonCartons()
{
    return static_cast<int>(std::count_if(m_WorkList.begin(), m_WorkList.end(),
                                          [](CGLElement* p)
                                          { return dynamic_cast<CGLBoxOfCarton*>(p) == nullptr; }));
}

// ---- Taking loads ----

CGLElement* CGLPalletOfBara::PopLastWork()
{
    int nTaken = 0;
    if (CGLElement* p = TakeCartonOfProduct("", "", 1, nTaken))
        return p;
    return TakeLoadByBarCode("");
}

int CGLPalletOfBara::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    for (auto it = m_WorkList2.begin(); it != m_WorkList2.end(); ++it)
        if (dynamic_cast<CGLBoxOfCarton*>(*it) != nullptr && (*it)->GetBarCode() == strCode)
        {
            if (ppOut != nullptr)
                *ppOut = *it;
            m_WorkList2.erase(it);
            if (m_bAutoColor)
                UpdateAutoColor();
            return 1;
        }
    return CBASEWork::FindWorkByBarCode(ppOut, strCode);
}

CGLElement* CGLPalletOfBara::FindWork(int nDepth, const std::string& strKey, int nRemove,
                                      int nKeyKind)
{
    CElementList second;
    second.swap(m_WorkList2); // the search runs over the work list only
    CGLElement* p = CBASEWork::FindWork(nDepth, strKey, nRemove, nKeyKind);
    second.swap(m_WorkList2);
    return p;
}

CGLElement* CGLPalletOfBara::TakeLoadByBarCode(const std::string& strCode)
{
    CGLElement* p = nullptr;
    return CBASEWork::FindWorkByBarCode(&p, strCode) ? p : nullptr;
}

CGLElement* CGLPalletOfBara::FindLoadByBarCode(const std::string& strCode)
{
    for (CGLElement* p : m_WorkList)
        if (p->GetBarCode() == strCode)
            return p;
    return nullptr;
}

CGLElement* CGLPalletOfBara::TakeFirstCarton()
{
    CElementList& list = m_WorkList.empty() ? m_WorkList2 : m_WorkList;
    if (list.empty() || dynamic_cast<CGLBoxOfCarton*>(list.front()) == nullptr)
        return nullptr;
    CGLElement* p = list.front();
    list.erase(list.begin());
    p->SetParentLink(nullptr);
    if (m_bAutoColor)
        UpdateAutoColor();
    return p;
}

bool CGLPalletOfBara::TakeOffLoad(CGLElement* pLoad)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        if (auto it = std::find(pList->begin(), pList->end(), pLoad); it != pList->end())
        {
            pList->erase(it);
            pLoad->SetParentLink(nullptr);
            return true;
        }
    return false;
}

CGLElement* CGLPalletOfBara::TakeChildAt(int nPosition)
{
    return TakeChildAtFromList(nPosition, 3);
}

CGLElement* CGLPalletOfBara::TakeChildAtFromList(int nPosition, int nListKind)
{
    CElementList& list = nListKind == 4 ? m_WorkList2 : m_WorkList;
    if (nPosition < 0 || nPosition >= static_cast<int>(list.size()))
        return nullptr;
    CGLElement* p = list[static_cast<std::size_t>(nPosition)];
    list.erase(list.begin() + nPosition);
    return p;
}

bool CGLPalletOfBara::FindChildByBarCodeInLists(const std::string& strCode, int& nPosition,
                                                int& nListKind)
{
    for (int nKind : {3, 4})
    {
        const CElementList& list = nKind == 3 ? m_WorkList : m_WorkList2;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i]->IsDummy() && list[i]->GetBarCode() == strCode)
            {
                nPosition = static_cast<int>(i);
                nListKind = nKind;
                return true;
            }
    }
    return false;
}

void CGLPalletOfBara::TakeChildrenByDestination(const std::string& strDestination,
                                                const std::string& strKey, CElementList& out)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (auto it = pList->begin(); it != pList->end();)
        {
            CGLElement* p = *it;
            // The key is the load's sort key (its destination bar code), as on a plain pallet.
            if ((strDestination.empty() || p->GetDestination() == strDestination) &&
                p->GetLoadText1() == strKey)
            {
                it = pList->erase(it);
                out.push_back(p);
            }
            else
                ++it;
        }
}

int CGLPalletOfBara::UnloadAll()
{
    // Each carton of the store at entry is taken and added again once: adding it back must not
    // make the walk find it again. The cartons of a break-down on the deck stay where they are.
    CElementList held;
    for (CGLElement* p : m_WorkList2)
        if (dynamic_cast<CGLBoxOfCarton*>(p) != nullptr)
            held.push_back(p);
    for (CGLElement* p : held)
    {
        TakeOffLoad(p);
        // A deck load that the carton is meant for may refuse it: the carton then goes back into
        // the store instead of being left held by nothing.
        if (AddBox(p) == 0)
            AddCartonToStore(static_cast<CGLBoxOfCarton*>(p));
    }
    return 0;
}

// ---- Stock rows and routes ----

bool CGLPalletOfBara::CollectStockRecords(std::vector<std::vector<std::string>>& rows)
{
    // Every load of the store gives its rows, a carton its own row: asking the folding containers
    // alone gave no row for the cartons the store holds, and a stock's pallets of loose goods
    // were missing from the inventory written from the model.
    bool bAdded = false;
    for (CGLElement* p : m_WorkList2)
        if (auto* pLoad = dynamic_cast<CBASEWork*>(p); pLoad != nullptr && !p->IsDummy())
            bAdded = pLoad->CollectStockRecords(rows) || bAdded;
    return bAdded;
}

void CGLPalletOfBara::CollectRoutes(std::vector<std::string>& routes)
{
    // Each load answers in its own way: a carton gives its holder's route when it has none, a
    // container or carrier the routes of what it holds, a box its own.
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p != nullptr && !p->IsDummy())
                p->CollectTexts(routes);
}

// ---- Texts, labels and pending items ----

bool CGLPalletOfBara::HasText(const std::string& str) const
{
    return std::find(m_TextList.begin(), m_TextList.end(), str) != m_TextList.end();
}

void CGLPalletOfBara::GetTextList(std::vector<std::string>& list) const
{
    list.insert(list.end(), m_TextList.begin(), m_TextList.end());
}

void CGLPalletOfBara::SetLabelInfos(const std::vector<CLabelInfoOfOneHome*>& list)
{
    DeleteLabels();
    for (const CLabelInfoOfOneHome* p : list)
        m_Labels.push_back(new CLabelInfoOfOneHome(*p));
}

void CGLPalletOfBara::GetLabelInfos(std::vector<CLabelInfoOfOneHome*>& list) const
{
    for (CLabelInfoOfOneHome* p : list)
        delete p;
    list.clear();
    for (const CLabelInfoOfOneHome* p : m_Labels)
        list.push_back(new CLabelInfoOfOneHome(*p));
}

void CGLPalletOfBara::SetPendingItems(std::vector<CObject*>* p)
{
    if (p == m_pPendingItems)
        return;
    DeletePendingList(m_pPendingItems);
    m_pPendingItems = p;
}

void CGLPalletOfBara::AddPendingItems(std::vector<CObject*>* pList)
{
    AppendPendingList(m_pPendingItems, pList);
}

// ---- Plain values ----

std::string CGLPalletOfBara::GetAttributeText(int n)
{
    return n >= 0 && n < 3 ? m_aAttributeTexts[n] : std::string();
}

void CGLPalletOfBara::SetAttributeText(int n, const std::string& str)
{
    if (n >= 0 && n < 3)
        m_aAttributeTexts[n] = str;
}

std::string CGLPalletOfBara::GetKubun(int nType)
{
    return nType == 1 ? m_strKubun1 : nType == 2 ? m_strKenpinKubun : nType == 3 ? m_strKubun3 : "";
}

void CGLPalletOfBara::SetKubun(int nType, const std::string& str)
{
    if (nType == 1)
        m_strKubun1 = str;
    else if (nType == 2)
        m_strKenpinKubun = str;
    else if (nType == 3)
        m_strKubun3 = str;
}

void CGLPalletOfBara::UpdateAutoColor()
{
    if (m_WorkList2.empty())
        return;
    auto* pFirst = dynamic_cast<CGLBoxOfCarton*>(m_WorkList2.front());
    if (pFirst == nullptr)
        return;
    const std::string strCode = pFirst->GetProductCode();
    int aSum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < strCode.size(); ++i)
    {
        const int c = static_cast<unsigned char>(strCode[i]);
        aSum[i % 3] = (aSum[i % 3] + c) % 10;
    }
    SetColor3(0.07f * static_cast<float>(aSum[0]) + 0.2f,
              0.07f * static_cast<float>(aSum[1]) + 0.2f,
              0.07f * static_cast<float>(aSum[2]) + 0.2f);
    UpdateDisplayNumber();
}

void CGLPalletOfBara::UpdateDisplayNumber()
{
    auto* pFirst = m_WorkList2.empty() ? nullptr : dynamic_cast<CGLBoxOfCarton*>(m_WorkList2[0]);
    if (pFirst == nullptr)
        return;
    if (pFirst->GetQuantity() != -1)
    {
        m_nDisplayNumber = pFirst->GetQuantity();
        return;
    }
    int nAll = 0;
    for (const char ch : pFirst->GetProductCode())
        nAll = (nAll + static_cast<unsigned char>(ch)) % 125;
    m_nDisplayNumber = nAll + 125;
}

// ---- Archive ----

void CGLPalletOfBara::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // An automatic colour is written as the contents give it: read back, the colour is worked
    // out before the cartons of a record met later are read, which a damaged model can order
    // otherwise than a saved one.
    if (bStoring && m_bAutoColor)
        UpdateAutoColor();
    // An object of schema 1 carries a plain element record without the load part.
    if (bStoring || ar.GetObjectSchema() != BARA_SCHEMA_V1_ELEMENT_ONLY)
        CBASEWork::Serialize(ar);
    else
        CGLElement::Serialize(ar);
    // Records before version 26 hold load attributes that the load record carries from then on:
    // they are read here and never written.
    const int v = ar.SerializeVersion(BARA_VERSION, "CGLPalletOfBara");
    const bool bOld = !bStoring && v < BARA_V26_LOADBASE;
    if (bOld)
        SetLimit(PalletOfBaraReadInt(ar));
    for (float* pf : {&m_fCursorX, &m_fLayerBase, &m_fCursorZ, &m_fRowRemain, &m_fHeightRemain,
                      &m_fWidthRemain, &m_fRowDepth, &m_fLayerHeight})
        ar.Field(*pf);
    ar.Field<std::int32_t>(v, BARA_V3_SOURCE, m_nSourceNumber);
    if (!bStoring && v > BARA_V3_SOURCE && v < BARA_V17_DECK)
        m_nDeckStyle = PalletOfBaraReadInt(ar) != 0 ? 1 : 0;
    if (!bStoring && v > BARA_V4_DECK && v < BARA_V17_DECK)
    {
        PalletOfBaraReadInt(ar);
        m_nForm = m_nForm == 3 ? 1 : 0;
    }
    if (!bStoring && v > BARA_V5_FORM && v < BARA_V17_DECK)
    {
        m_fColor2R = static_cast<float>(PalletOfBaraReadInt(ar));
        m_fColor2G = static_cast<float>(PalletOfBaraReadInt(ar));
        m_fColor2B = static_cast<float>(PalletOfBaraReadInt(ar));
    }
    if (v >= BARA_V7_CODES)
    {
        ar.Field(m_strLocationCode);
        ar.Field(m_strHandlingCode);
        if (bStoring)
            ar.WriteObjectList(m_Labels);
        else
        {
            std::vector<CLabelInfoOfOneHome*> labels;
            ar.ReadOwnedObjectList(labels);
            DeleteLabels();
            m_Labels = std::move(labels);
        }
    }
    if (bOld && v > BARA_V7_CODES)
        m_strBatchID = ReadText(ar);
    ar.Field(v, BARA_V9_KENPIN, m_strKenpinKubun);
    if (bOld && v > BARA_V9_KENPIN)
        m_strDestBarCode = ReadText(ar); // the load's sort key, as the carton's record holds it
    ar.Field<std::int32_t>(v, BARA_V11_RESERVED, m_nReserved2);
    ar.Field(v, BARA_V12_KUBUN, m_strKubun1);
    ar.Field(v, BARA_V12_KUBUN, m_strKubun3);
    if (bStoring)
        ar.WriteObjectList(m_pPendingItems != nullptr ? *m_pPendingItems : std::vector<CObject*>());
    else if (v >= BARA_V13_PENDING)
    {
        auto* pList = new std::vector<CObject*>;
        try
        {
            ar.ReadOwnedObjectList(*pList);
        }
        catch (...)
        {
            // The list holds only what it claimed (the rest is the archive's to delete): those
            // items are the pallet's and go with the list.
            DeletePendingList(pList);
            throw;
        }
        if (pList->empty())
            delete pList;
        else
            SetPendingItems(pList);
    }
    ar.Field<std::int32_t>(v, BARA_V14_STATE, m_nPendingState);
    ar.Field(v, BARA_V15_RECORD, m_strRecordID);
    if (bOld && v >= BARA_V15_RECORD)
    {
        SetRunBit(this, 1, PalletOfBaraReadInt(ar) != 0);
        SetRunBit(this, 2, PalletOfBaraReadInt(ar) != 0);
    }
    for (std::string& str : m_aAttributeTexts)
        ar.Field(v, BARA_V16_ATTRIBUTES, str);
    ar.Field<std::int32_t>(v, BARA_V17_DECK, m_nDeckStyle);
    if (bOld && v >= BARA_V18_GROUP)
        m_strGroup = ReadText(ar);
    if (bOld && v >= BARA_V19_CAPACITY)
    {
        float fCapacity = 0.0f;
        ar >> fCapacity;
        m_dVolume = fCapacity;
        m_nMaxCount = PalletOfBaraReadInt(ar);
    }
    ar.Field<std::int32_t>(v, BARA_V20_CONTENTS, m_bShowContents);
    if (v >= BARA_V21_TEXTS)
    {
        if (!bStoring)
            m_TextList.clear();
        ar.StringList(m_TextList);
    }
    ar.Field<std::int32_t>(v, BARA_V22_RELEASE, m_nReleaseMark);
    if (bOld && v >= BARA_V23_ROUTE)
    {
        m_nPurpose = PalletOfBaraReadInt(ar);
        m_strRoute = ReadText(ar);
        m_strBranchCode = ReadText(ar);
    }
    ar.Field<std::int32_t>(v, BARA_V24_AUTOCOLOR, m_bAutoColor);
    ar.Field<std::int32_t>(v, BARA_V25_STATUS, m_nStatusFlags);
    if (bOld && v >= BARA_V25_STATUS)
    {
        m_strAssortCode = ReadText(ar);
        m_strSeqID = ReadText(ar);
    }
    // Limit goes with the element record (its saved word), not with this record.
    if (!bStoring)
    {
        m_pDocument = ar.m_pElementDocument;
        if (m_bAutoColor)
            UpdateAutoColor();
        else
            UpdateDisplayNumber(); // the number is not stored: it follows the first carton
    }
}

// ---- Properties and drawing ----

void CGLPalletOfBara::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    using P = CGLPalletOfBara;
    AddStringProperty(list, "BarCode", &P::GetBarCode, &P::SetBarCode);
    AddBoolProperty(list, "Limit", &P::GetLimit, &P::SetLimit);
    AddIntProperty(list, "Bank", &P::GetBank, &P::SetBank);
    AddIntProperty(list, "Bay", &P::GetBay, &P::SetBay);
    AddIntProperty(list, "Level", &P::GetLevel, &P::SetLevel);
    AddStringProperty2(list, "Destination", &P::GetDestination, &P::SetDestination);
    AddStringProperty2(list, "BatchID", &P::GetBatchID, &P::SetBatchID);
    AddIntProperty(list, "MaxOfAccess", &P::GetMaxOfAccess, &P::SetMaxOfAccess);
    AddStringProperty2(list, "KenpinKubun", &P::GetKenpinKubun, &P::SetKenpinKubun);
}

void CGLPalletOfBara::DrawNumber() const
{
    auto* pFirst = m_WorkList2.empty() ? nullptr : dynamic_cast<CGLBoxOfCarton*>(m_WorkList2[0]);
    const int nShown =
        pFirst != nullptr && pFirst->GetQuantity() != -1 ? pFirst->GetQuantity() : m_nDisplayNumber;
    ApplyElementColor(this, m_fColor3R, m_fColor3G, m_fColor3B);
    // The figure stands centred on the pallet, its layers a tenth of the height each.
    DrawLooseGoodsStack(m_fLength, m_fHeight, m_fWidth, nShown, 1);
}

void CGLPalletOfBara::DrawContents(CQoremuView* pView) const
{
    SetGLColor(0.4f, 0.8f, 0.3f); // the loads' and the count figure's colour, whatever Color1 is
    if (m_bShowContents)
    {
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
        return;
    }
    // Hidden contents (only a folding container draws them) show as a count figure standing on
    // its floor, which is where it reads best.
    const int nCount = static_cast<int>(m_WorkList.size() + m_WorkList2.size());
    DrawLooseGoodsStack(m_fLength, m_fHeight, m_fWidth, nCount, 1);
}

void CGLPalletOfBara::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        bShape = 0;
    glLoadName(static_cast<GLuint>(m_nId));
    // As for every load, drawing refreshes no world points (a moved mark included): drawing only
    // reads the model, and whoever reads the points refreshes them.
    if (bShape)
    {
        if (m_nDeckStyle != 0)
        {
            // The cage around the goods, closed for deck style 1 and open at the ends for 2.
            ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
            glPushMatrix();
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            glTranslatef(-m_fWidth / 2.0f, 0.0f, -m_fLength / 2.0f);
            DrawLatticeContainer(m_fLength, m_fHeight, m_fWidth, m_nDeckStyle == 1 ? 0 : 1, 1);
            glPopMatrix();
        }
        if (!m_WorkList2.empty() && m_nForm != 1)
        {
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        }
        else
        {
            if (!m_WorkList2.empty())
                DrawNumber();
            // The frame: a deck 0.05 Height thick on two bars 0.02 Height high, 0.07 in all.
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            glPushMatrix();
            glTranslatef(-m_fLength / 2.0f, 0.0f, -m_fWidth / 2.0f);
            DrawPalletBase(m_fLength, 0.05 * m_fHeight, m_fWidth, 0.02 * m_fHeight, 0.05 * m_fWidth,
                           1);
            glPopMatrix();
            if (m_bShowContents)
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.07f * m_fHeight, 0.0f);
                DrawContents(pView);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}
