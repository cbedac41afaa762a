// The customer's stock and movable stock: value rules, location array and layout, children and
// records.
#include "customer/TobrelStock.h"

#include "devices/storage/CellPositionCalculator.h"
#include "devices/storage/RackLocationArray.h"
#include "elements/ElementDocServices.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelStock, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTobrelMovableStock, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    STOCK_V2_OPTIONS = 2,
    STOCK_V3_FLAGS = 3,
    STOCK_V4_VALUE8 = 4,
    STOCK_V5_FLAG3 = 5,
    STOCK_V6_OPTION_C = 6,
    STOCK_V7_MODE = 7,
    STOCK_V8_MOVABLE = 8,
    STOCK_V9_RUN = 9,
    STOCK_V10_DOUBLE = 10,
    STOCK_V11_FLOAT = 11,
    STOCK_VERSION = STOCK_V11_FLOAT,
    MOVABLE_V2_WORD = 2,
    MOVABLE_VERSION = MOVABLE_V2_WORD,
};

// The sides of a side count: its integer part after adding 0.99.
int RoundedSides(float fSides)
{
    const double d = std::floor(static_cast<double>(fSides) + 0.99);
    return static_cast<int>(std::clamp(d, 0.0, static_cast<double>(CTobrelStock::kMaxSides)));
}

void DeleteAll(std::vector<CObject*>& list)
{
    for (CObject* p : list)
        delete p;
    list.clear();
}
} // namespace

// ---- Stock ----

CTobrelStock::CTobrelStock()
{
    InitializeStock();
}

CTobrelStock::CTobrelStock(float x, float fHeight, float y, const std::string& strName, int nId,
                           CElementDocServices* pDocument, CGLElement* pParent)
{
    SetPosition(x, fHeight, y);
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    if (pParent != nullptr)
        m_pParentDevice = pParent;
    InitializeStock();
}

CTobrelStock::~CTobrelStock()
{
    if (m_bOwnsLayout)
        delete m_pLayout;
    m_pLayout = nullptr;
    m_pLocations.reset();
    DeleteAll(m_FirstList);
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CTobrelStock::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeStock();
}

void CTobrelStock::InitializeStock()
{
    SetColor1(0.2f, 0.4f, 0.8f);
    SetColor2(0.75f, 0.75f, 0.75f);
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    m_fCycleTime = 5.0f;
    m_nVersion = STOCK_VERSION;
    ApplyValueRules();
    RebuildLocations();
}

void CTobrelStock::ApplyValueRules()
{
    auto atLeast = [](float& f, float fMin, float fDefault)
    {
        if (!(f >= fMin))
            f = fDefault;
    };
    atLeast(m_afValues[VALUE_1], 0.0f, 1.1f);
    atLeast(m_afValues[VALUE_2], 0.0f, 1.1f);
    atLeast(m_afValues[SIDE_DEPTH], 0.0f, 1.1f);
    atLeast(m_afValues[SPAN_EXTRA], 0.0f, 2.5f);
    atLeast(m_afValues[VALUE_5], 0.0f, 0.05f);
    m_afValues[VALUE_6] = m_afValues[VALUE_2] / 4.0f;
    atLeast(m_afValues[SIDE_COUNT], 1.0f, 1.0f);
    m_afValues[SIDE_COUNT] = std::min(m_afValues[SIDE_COUNT], static_cast<float>(kMaxSides));
    atLeast(m_afValues[VALUE_8], 0.0f, 0.0f);
    for (int i : {COUNT_1, COUNT_2, COUNT_3})
        m_anCounts[i] = std::clamp(m_anCounts[i], 1, kMaxCount);
    m_anCounts[CELL_COUNT] = m_anCounts[COUNT_2] * m_anCounts[COUNT_1];
    // Counts that would size a huge location array are not taken.
    if (static_cast<std::int64_t>(m_anCounts[CELL_COUNT]) * m_anCounts[COUNT_3] *
            static_cast<std::int64_t>(m_afValues[SIDE_COUNT]) >
        kMaxCells)
    {
        m_anCounts = {3, 4, 3, 12};
    }
    if (m_nOptionA != 0 && m_nOptionB != 0)
        m_nOptionB = 0;
    SetMode(m_nMode);
}

void CTobrelStock::RebuildLocations()
{
    m_pLocations = std::make_unique<CSimpleRackLocationArray>(
        this, static_cast<int>(m_afValues[SIDE_COUNT]), m_anCounts[CELL_COUNT], m_anCounts[COUNT_3],
        m_afValues[VALUE_1]);
    // Load by load rather than as a list: the list's failure path would take a load that finds no
    // cell out of the model, and this runs while a model file is read.
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsKindOf(RUNTIME_CLASS(CTobrelStock)))
            m_pLocations->StoreLoad(p);
}

CTobrelMovableStock* CTobrelStock::MovableParent() const
{
    return dynamic_cast<CTobrelMovableStock*>(m_pParentDevice);
}

void CTobrelStock::RebuildLayout()
{
    if (CTobrelMovableStock* pParent = MovableParent())
    {
        if (m_bOwnsLayout)
            delete m_pLayout;
        m_bOwnsLayout = false;
        m_pLayout = pParent->GetLayoutObject();
        return;
    }
    // The object stays the same for the stock's life: children hold it.
    if (!m_bOwnsLayout)
    {
        m_pLayout = new CCellPositionCalculator;
        m_bOwnsLayout = true;
    }
    // No frame of the element's own: it is made on demand and freed again, so a pointer to it
    // could dangle; the layout's points stay in the stock's frame.
    m_pLayout->SetFrame(m_pDocument, nullptr);
    m_pLayout->SetLayout(static_cast<int>(m_afValues[SIDE_COUNT]), m_anCounts[CELL_COUNT],
                         m_anCounts[COUNT_3], m_afValues[VALUE_1], m_afValues[VALUE_2],
                         m_afValues[SIDE_DEPTH], m_afValues[SPAN_EXTRA], m_afValues[VALUE_8],
                         m_afValues[VALUE_6]);
    m_pLayout->SetEndsClosed(m_nOptionA, m_nOptionB);
}

void CTobrelStock::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(STOCK_VERSION, "CTobrelStock");
    ar.Field(m_nStoredWord);
    for (int i = VALUE_1; i <= SIDE_COUNT; ++i)
        ar.Field(m_afValues[static_cast<std::size_t>(i)]);
    for (int& n : m_anCounts)
        ar.Field(n);
    ar.Field(nVer, STOCK_V2_OPTIONS, m_nOptionA);
    ar.Field(nVer, STOCK_V2_OPTIONS, m_nOptionB);
    ar.Field(nVer, STOCK_V3_FLAGS, m_bFlag1);
    ar.Field(nVer, STOCK_V3_FLAGS, m_bFlag2);
    ar.Field(nVer, STOCK_V4_VALUE8, m_afValues[VALUE_8]);
    ar.Field(nVer, STOCK_V5_FLAG3, m_bFlag3);
    ar.Field(nVer, STOCK_V6_OPTION_C, m_nOptionC);
    ar.Field(nVer, STOCK_V7_MODE, m_nMode);
    if (nVer >= STOCK_V8_MOVABLE)
    {
        if (ar.IsStoring())
            ar.WriteObject(m_pMovable);
        else
            m_pMovable = static_cast<CTobrelMovableStock*>(
                ar.ReadObject(RUNTIME_CLASS(CTobrelMovableStock)));
    }
    ar.Field(nVer, STOCK_V9_RUN, m_bRunFlag);
    if (nVer == STOCK_V10_DOUBLE)
        ar.Field<double>(nVer, STOCK_V10_DOUBLE, m_fLastValue);
    else
        ar.Field(nVer, STOCK_V11_FLOAT, m_fLastValue);
    m_nVersion = STOCK_VERSION;
    if (ar.IsLoading())
    {
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
        ApplyValueRules();
        RebuildLocations();
        RebuildLayout();
        DeleteAll(m_FirstList);
        ar.ReadOwnedObjectList(m_FirstList);
        std::erase(m_FirstList, nullptr);
    }
    else
        ar.WriteObjectList(m_FirstList);
}

// ---- Movable stock ----

CTobrelMovableStock::CTobrelMovableStock()
{
    InitializeMovable();
}

CTobrelMovableStock::~CTobrelMovableStock()
{
    // The children share this stock's layout object: they go first.
    DeleteChildren();
    DeleteChildRecords();
}

void CTobrelMovableStock::InitializeElement()
{
    CTobrelStock::InitializeElement();
    InitializeMovable();
}

void CTobrelMovableStock::InitializeMovable()
{
    SetColor1(0.5f, 0.5f, 1.0f);
    m_afValues[SIDE_COUNT] = 2.0f;
    m_bDoubleSided = 1;
    m_nChildCount = 1;
    m_nMovableVersion = MOVABLE_VERSION;
    RebuildLayout();
}

void CTobrelMovableStock::DeleteChildRecords()
{
    DeleteAll(m_ChildRecords);
}

std::vector<CTobrelStock*> CTobrelMovableStock::Children() const
{
    std::vector<CTobrelStock*> children;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->GetParentDevice() == this &&
            p->IsKindOf(RUNTIME_CLASS(CTobrelStock)))
            children.push_back(static_cast<CTobrelStock*>(p));
    return children;
}

void CTobrelMovableStock::GetUnlistedParts(std::vector<CGLElement*>& parts) const
{
    for (CTobrelStock* p : Children())
        parts.push_back(p);
}

void CTobrelMovableStock::DeleteChildren()
{
    const std::vector<CTobrelStock*> children = Children();
    std::erase_if(m_WorkList, [&children](CGLElement* p)
                  { return std::find(children.begin(), children.end(), p) != children.end(); });
    for (CTobrelStock* p : children)
    {
        p->SetParentLink(nullptr); // it need not tell us it goes
        delete p;
    }
}

float CTobrelMovableStock::GetSpan()
{
    return static_cast<float>(RoundedSides(m_afValues[SIDE_COUNT])) * m_afValues[SIDE_DEPTH] +
           m_afValues[SPAN_EXTRA];
}

int CTobrelMovableStock::GetChildOffset(CGLElement* pChild)
{
    int nTotal = 0;
    for (CTobrelStock* p : Children())
    {
        if (p == pChild)
            return nTotal;
        nTotal = static_cast<int>(static_cast<float>(nTotal) + p->GetSideCount());
    }
    return -1;
}

CTobrelStock* CTobrelMovableStock::FindChildAt(int n, int* pBefore)
{
    int nTotal = 0;
    for (CTobrelStock* p : Children())
    {
        const int nBefore = nTotal;
        nTotal = static_cast<int>(static_cast<float>(nTotal) + p->GetSideCount());
        if (nTotal >= n)
        {
            if (pBefore != nullptr)
                *pBefore = nBefore;
            return p;
        }
    }
    return nullptr;
}

void CTobrelMovableStock::BuildChildren(int bCreate)
{
    DeleteChildRecords();
    const int r = RoundedSides(m_afValues[SIDE_COUNT]);
    m_nChildCount = m_bDoubleSided ? r / 2 + r % 2 : r;
    if (bCreate)
    {
        DeleteChildren();
        for (int i = 0; i < m_nChildCount; ++i)
        {
            auto* pChild = new CTobrelStock(0.0f, 0.0f, 0.0f, m_strName, m_nId, m_pDocument, this);
            m_WorkList.push_back(pChild);
        }
    }
    const std::vector<CTobrelStock*> children = Children();
    float fOffset = 0.0f;
    for (std::size_t i = 0; i < children.size() && static_cast<int>(i) < m_nChildCount; ++i)
    {
        CTobrelStock* p = children[i];
        const bool bLast = static_cast<int>(i) + 1 == m_nChildCount;
        const int nSides = !m_bDoubleSided ? 1 : (bLast && r % 2 == 1) ? 1 : 2;
        p->SetPosition(fOffset, 0.0f, 0.0f);
        p->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
        p->SetLayoutValue(SIDE_COUNT, static_cast<float>(nSides));
        for (EValue e : {VALUE_1, VALUE_2, SIDE_DEPTH, VALUE_5, VALUE_6})
            p->SetLayoutValue(e, m_afValues[e]);
        p->SetLayoutValue(SPAN_EXTRA, 0.0f);
        p->SetLayoutValue(VALUE_8, 0.0f);
        for (ECount e : {COUNT_1, COUNT_2, COUNT_3, CELL_COUNT})
            p->SetCount(e, m_anCounts[e]);
        p->SetOptionA(0);
        p->SetOptionB(0);
        p->SetOptionC(m_nOptionC);
        p->SetRunFlag();
        // A new child too: it has no layout object until it takes the row's.
        p->RebuildLayout();
        fOffset += static_cast<float>(nSides) * m_afValues[SIDE_DEPTH];
    }
    m_nState = 3;
}

void CTobrelMovableStock::Serialize(CArchive& ar)
{
    CTobrelStock::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteObjectList(m_ChildRecords);
    else
    {
        DeleteChildRecords();
        ar.ReadOwnedObjectList(m_ChildRecords);
        std::erase(m_ChildRecords, nullptr);
    }
    const int nVer = ar.SerializeVersion(MOVABLE_VERSION, "CTobrelMovableStock");
    ar.Field(m_bDoubleSided);
    ar.Field(m_afPair[0]);
    ar.Field(m_afPair[1]);
    ar.Field(m_nChildCount);
    ar.Field(nVer, MOVABLE_V2_WORD, m_nStoredWord);
    m_nMovableVersion = MOVABLE_VERSION;
    if (ar.IsLoading())
    {
        m_bDoubleSided = m_bDoubleSided != 0 ? 1 : 0;
        RebuildLayout();
        BuildChildren(0);
    }
}
