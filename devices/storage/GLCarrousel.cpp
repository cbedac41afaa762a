// The carrousel's structure: construction, track geometry, strata, archive record, type defaults
// and properties.
#include "devices/storage/GLCarrousel.h"

#include "devices/storage/GLStock.h"
#include "devices/storage/StratumStatus.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "kernel/AccelMotion.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCarrousel, CGLRack, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    CARROUSEL_V2_MOTION = 2,
    CARROUSEL_V3_STATES = 3,
};
constexpr float kPi = 3.14159265358979f;
// Strata, like bays and levels, have an upper bound beyond which a record is damaged.
constexpr int kMaxStrata = 1000;
// The least bin pitch: a loop always has a length.
constexpr float kMinBinPitch = 0.001f;
} // namespace

void RegisterCarrouselClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCarrousel>();
    RegisterStratumStatusClasses(reg);
}

CGLCarrousel::CGLCarrousel()
{
    CGLCarrousel::InitializeElement();
}

CGLCarrousel::CGLCarrousel(float x, float fHeight, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pStock)
    : CGLCarrousel()
{
    PlaceInStock(x, fHeight, y, strName, nNumber, pDocument, pStock);
    if (const CGLStock* p = GetStock())
        TakeStockCellSizes(*p);
    RebuildCells();
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    KeepBinPitchPositive(); // the stock's cell sizes, too, must leave the bins a track
    LayoutTrack();
    UpdateLocalMatrix();
    CreateStrata();
}

CGLCarrousel::~CGLCarrousel()
{
    for (clsStatus* p : m_StratumStates)
        delete p;
    for (CAccelMotion* p : m_Motions)
        delete p;
    // The arrows are listed in the document and leave it with the carrousel, unless the
    // document is closing and deletes them itself.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        for (auto* pList : {&m_InArrows, &m_OutArrows})
            for (CGLEditLocationArrow*& p : *pList)
                if (p != nullptr)
                {
                    CGLEditLocationArrow* pArrow = p;
                    p = nullptr;
                    pArrow->SetParentLink(nullptr);
                    pArrow->SetLock(0);
                    m_pDocument->DeleteObject(pArrow);
                }
}

void CGLCarrousel::SetCarrouselDefaults()
{
    m_nStratumCount = 1;
    m_nStratumLevelCount = 4;
    m_fSpanPartition = 0.05f;
    m_fStratumPartition = 0.1f;
    m_nRotationMode = 0;
    m_bArrow = 0;
    m_bAutoArrow = 1;
    m_bAccelMotion = 1;
    m_fHAcceleration = 0.4f;
    m_fCreepDistance = 0.05f;
    m_fCreepTime = 1.0f;
    m_nCarrouselVersion = CLASS_VERSION;
    m_nSpanCount = 20;
    m_nSpanCellCount = 1;
    m_fRack1stLevelHeight = 0.05f;
    m_bReverseCellOrder = 0;
    m_nCsvCode = 1;
    m_fWidth = 4.0f;
    m_fSpeed = 0.5f;
    SetColor1(0.2f, 0.4f, 0.8f);
    SetColor2(0.5f, 0.5f, 0.5f);
    SetColor3(0.8f, 0.8f, 0.6f);
}

void CGLCarrousel::InitializeElement()
{
    CGLRack::SetDefaults();
    SetCarrouselDefaults();
    UpdateBayCount();
    UpdateLevelCount();
    if (!IsCtrlKeyHeld())
    {
        ExchangeProfileDefaults(0);
        // A type-default file may give a count below 1 (or beyond what cells can hold): it gets
        // the same bounds an edit does, so the cells and bins laid out below always exist.
        m_nSpanCount = std::clamp(m_nSpanCount, 1, MAX_COUNT);
        m_nSpanCellCount = std::clamp(m_nSpanCellCount, 1, MAX_COUNT);
        m_nStratumCount = std::clamp(m_nStratumCount, 1, kMaxStrata);
        m_nStratumLevelCount = std::clamp(m_nStratumLevelCount, 1, MAX_COUNT);
        UpdateBayCount();
        UpdateLevelCount();
        KeepBinPitchPositive();
    }
    RebuildCells();
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    RebuildLevels();
    LayoutTrack();
    // Bins of every stratum evenly from 0; the state records come with the strata.
    m_SpanLengths.assign(0, 0.0f);
    RelayBins(m_nStratumCount);
    UpdateLocalMatrix();
}

int CGLCarrousel::UpdateBayCount()
{
    m_nBayCount = m_nSpanCount * m_nSpanCellCount;
    return m_nBayCount;
}

int CGLCarrousel::UpdateLevelCount()
{
    m_nLevelCount = m_nStratumLevelCount * m_nStratumCount;
    return m_nLevelCount;
}

float CGLCarrousel::GetBinPitch() const
{
    return static_cast<float>(m_nSpanCellCount + 1) * m_fRackBarDiameter +
           static_cast<float>(m_nSpanCellCount) * m_fCellLength + m_fSpanPartition;
}

float CGLCarrousel::GetStratumPitch() const
{
    return static_cast<float>(m_nStratumLevelCount + 1) * m_fRackBarDiameter +
           static_cast<float>(m_nStratumLevelCount) * m_fCellHeight + m_fStratumPartition;
}

float CGLCarrousel::GetCellAlongBin(int j) const
{
    const float Lb = static_cast<float>(m_nSpanCellCount + 1) * m_fRackBarDiameter +
                     static_cast<float>(m_nSpanCellCount) * m_fCellLength;
    const float z = Lb / 2.0f - m_fCellLength / 2.0f - m_fRackBarDiameter -
                    static_cast<float>(j) * (m_fRackBarDiameter + m_fCellLength);
    // A bin's frame stays right-handed on the mirrored track, so its along axis runs the other
    // way there: the cells take the mirrored places of the plain track's cells.
    return m_bReverseCellOrder ? -z : z;
}

// A gap between bins so far below nothing that the bins would leave the track no length is
// raised to the least that gives the pitch a length, as counts below 1 are raised to 1: a
// carrousel with no loop could be saved but never read again.
void CGLCarrousel::KeepBinPitchPositive()
{
    if (GetBinPitch() > 0.0f)
        return;
    const float fBin = static_cast<float>(m_nSpanCellCount + 1) * m_fRackBarDiameter +
                       static_cast<float>(m_nSpanCellCount) * m_fCellLength;
    m_fSpanPartition = kMinBinPitch - fBin;
}

void CGLCarrousel::LayoutTrack()
{
    const float L = static_cast<float>(m_nSpanCount) * GetBinPitch();
    const float C = kPi * (m_fWidth - 2.0f * m_fCellWidth);
    const float S = (L - C) / 2.0f;
    m_fLength = S + m_fWidth;
    m_fFirstStraightEnd = S;
    m_fFarCurveEnd = L / 2.0f;
    m_fSecondStraightEnd = L - C / 2.0f;
    m_fLoopLength = L;
}

void CGLCarrousel::SelectTrackForm()
{
    UpdatePoints();
}

// ---- Track geometry ----

void CGLCarrousel::GetTrackPoint(float u, float* pX, float* pZ, float* pNx, float* pNz) const
{
    const float w = m_fWidth / 2.0f;
    const float d = m_fCellWidth;
    const float R = w - d;
    const float S = m_fFirstStraightEnd;
    const float L = m_fLoopLength;
    float x = 0, z = 0, nx = 0, nz = 0;
    if (u < S)
    {
        x = d;
        z = w + u;
        nx = -1.0f;
    }
    else if (u < L / 2.0f)
    {
        const float a = R > 0.0f ? (u - S) / R : 0.0f;
        x = w - R * std::cos(a);
        z = w + S + R * std::sin(a);
        nx = -std::cos(a);
        nz = std::sin(a);
    }
    else if (u < m_fSecondStraightEnd)
    {
        x = m_fWidth - d;
        z = w + S - (u - L / 2.0f);
        nx = 1.0f;
    }
    else
    {
        const float a = R > 0.0f ? (u - m_fSecondStraightEnd) / R : 0.0f;
        x = w + R * std::cos(a);
        z = w - R * std::sin(a);
        nx = std::cos(a);
        nz = -std::sin(a);
    }
    if (m_bReverseCellOrder)
    {
        x = m_fWidth - x;
        nx = -nx;
    }
    *pX = x;
    *pZ = z;
    if (pNx)
        *pNx = nx;
    if (pNz)
        *pNz = nz;
}

void CGLCarrousel::ProjectOntoTrack(float x, float z, float* pU, float* pHeading) const
{
    const float w = m_fWidth / 2.0f;
    const float S = m_fFirstStraightEnd;
    const float E2 = m_fSecondStraightEnd;
    const float R = w - m_fCellWidth;
    const bool bReverse = m_bReverseCellOrder != 0;
    float u = 0.0f, e = 0.0f;
    if (z >= w && z <= w + S)
    {
        const bool bFirst = (x <= w) != bReverse;
        u = bFirst ? z - w : E2 - (z - w);
        e = (x <= w) ? 0.0f : kPi;
    }
    else
    {
        const float xx = bReverse ? m_fWidth - x : x;
        float a = 0.0f;
        if (z > w + S)
        {
            a = std::atan((z - (w + S)) / (w - xx));
            if (!(a > 0.0f))
                a += kPi;
            u = S + a * R;
            e = a;
        }
        else
        {
            a = std::atan((w - z) / (xx - w));
            if (!(a > 0.0f))
                a += kPi;
            u = E2 + a * R;
            e = kPi + a;
        }
        if (bReverse)
            e = kPi - e;
    }
    if (!(u >= 0.0f))
        u = 0.0f;
    if (m_fLoopLength > 0.0f && u >= m_fLoopLength)
        u -= m_fLoopLength;
    *pU = u;
    if (pHeading)
        *pHeading = e;
}

// ---- Strata ----

void CGLCarrousel::RelayBins(int nStrata)
{
    float u0 = m_SpanLengths.empty() ? 0.0f : m_SpanLengths[0];
    const float P = GetBinPitch();
    const float L = m_fLoopLength;
    // A loop made shorter by an edit may end before the first bin's place: the bin goes round
    // to where that place falls on the new loop, so that every bin stays on it.
    if (L > 0.0f && (u0 >= L || u0 < 0.0f))
    {
        u0 = std::fmod(u0, L);
        if (u0 < 0.0f)
            u0 += L;
    }
    m_SpanLengths.assign(static_cast<std::size_t>(m_nSpanCount) * std::max(nStrata, 0), 0.0f);
    for (int t = 0; t < nStrata; ++t)
        for (int k = 0; k < m_nSpanCount; ++k)
        {
            float f = u0 + static_cast<float>(k) * P;
            if (L > 0.0f && f >= L)
                f -= L;
            m_SpanLengths[static_cast<std::size_t>(t) * m_nSpanCount + k] = f;
        }
}

void CGLCarrousel::RemoveStratumObjects(std::size_t i)
{
    if (i < m_StratumStates.size())
        delete m_StratumStates[i];
    if (i < m_Motions.size())
        delete m_Motions[i];
    for (auto* pList : {&m_InArrows, &m_OutArrows})
        if (i < pList->size() && (*pList)[i] != nullptr)
        {
            CGLEditLocationArrow* p = (*pList)[i];
            (*pList)[i] = nullptr;
            p->SetLock(0);
            p->SetParentLink(nullptr);
            if (m_pDocument != nullptr)
                m_pDocument->DeleteObject(p);
            else
                delete p;
        }
}

void CGLCarrousel::ClearStrataObjects()
{
    for (std::size_t i = 0; i < std::max({m_StratumStates.size(), m_Motions.size(),
                                          m_InArrows.size(), m_OutArrows.size()});
         ++i)
        RemoveStratumObjects(i);
    m_StratumStates.clear();
    m_Motions.clear();
    m_InArrows.clear();
    m_OutArrows.clear();
}

void CGLCarrousel::AddStratumObjects(int nStratum)
{
    m_StratumStates.push_back(new clsStatus);
    m_Motions.push_back(new CAccelMotion);
    const float h = static_cast<float>(nStratum - 1) * GetStratumPitch() + m_fRack1stLevelHeight;
    for (int bOut = 0; bOut < 2; ++bOut)
    {
        CGLEditLocationArrow* pArrow = nullptr;
        if (m_pDocument != nullptr)
        {
            int nNumber = 0;
            const std::string strName =
                m_pDocument->NewElementName(bOut ? "EDIT_OUT_ARROW_" : "EDIT_IN_ARROW_", &nNumber);
            pArrow =
                new CGLEditLocationArrow(0.0f, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
            pArrow->SetPlacedDevice(0); // its position is in the carrousel's frame
            pArrow->SetLock(0);
            pArrow->SetVisible(1);
            pArrow->SetInOut(bOut);
            pArrow->SetArrowKind(1);
            const float fLift = bOut ? pArrow->GetHeight() : 0.0f;
            pArrow->SetLocalPosition(m_fWidth / 2.0f, h + fLift, 0.0f);
            // The carrousel's own part: it joins the model without an "added" trace line.
            if (CElementRegistryServices* pRegistry = RegistryOf(this))
                pRegistry->AddElementQuiet(pArrow, true);
            else
                m_pDocument->AddElement(pArrow);
        }
        (bOut ? m_OutArrows : m_InArrows).push_back(pArrow);
        PlaceArrow(pArrow);
    }
}

void CGLCarrousel::CreateStrata()
{
    m_SpanLengths.assign(0, 0.0f);
    RelayBins(m_nStratumCount);
    ClearStrataObjects();
    for (int t = 1; t <= m_nStratumCount; ++t)
        AddStratumObjects(t);
}

void CGLCarrousel::ResizeStrata()
{
    RelayBins(m_nStratumCount);
    const auto n = static_cast<std::size_t>(std::max(m_nStratumCount, 0));
    while (m_StratumStates.size() < n)
        AddStratumObjects(static_cast<int>(m_StratumStates.size()) + 1);
    while (m_StratumStates.size() > n)
    {
        RemoveStratumObjects(m_StratumStates.size() - 1);
        m_StratumStates.pop_back();
        m_Motions.pop_back();
        m_InArrows.pop_back();
        m_OutArrows.pop_back();
    }
}

void CGLCarrousel::Revalidate()
{
    const int nBays = m_nBayCount, nLevels = m_nLevelCount;
    m_nSpanCount = std::clamp(m_nSpanCount, 1, MAX_COUNT);
    m_nSpanCellCount = std::clamp(m_nSpanCellCount, 1, MAX_COUNT);
    UpdateBayCount();
    m_nStratumCount = std::clamp(m_nStratumCount, 1, kMaxStrata);
    m_nStratumLevelCount = std::clamp(m_nStratumLevelCount, 1, MAX_COUNT);
    UpdateLevelCount();
    if (m_nBayCount != nBays || m_nLevelCount != nLevels ||
        static_cast<double>(m_nBayCount) * m_nLevelCount > MAX_CELLS)
    {
        // The loads leave with the cells they stood in, as at a reset, rather than stay in the
        // model in no cell.
        RemoveStoredLoads();
        RebuildCells();
        SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
        RebuildLevels();
    }
    KeepBinPitchPositive();
    LayoutTrack();
    RelayBins(m_nStratumCount);
    SelectTrackForm();
    UpdateLocalMatrix();
}

// ---- Arrows ----

void CGLCarrousel::PlaceArrow(CGLElement* pArrow)
{
    if (pArrow == nullptr || !m_bAutoArrow)
        return;
    for (const auto* pList : {&m_InArrows, &m_OutArrows})
        if (std::find(pList->begin(), pList->end(), pArrow) != pList->end())
        {
            float u = 0.0f, e = 0.0f;
            ProjectOntoTrack(pArrow->GetLocalX(), pArrow->GetLocalY(), &u, &e);
            pArrow->SetLocalRotationZ(e * 180.0f / kPi);
            return;
        }
}

void CGLCarrousel::UpdatePoints()
{
    for (auto* pList : {&m_InArrows, &m_OutArrows})
        for (CGLEditLocationArrow* p : *pList)
            PlaceArrow(p);
}

void CGLCarrousel::ArrangeLoads()
{
    UpdatePoints();
}

CGLEditLocationArrow* CGLCarrousel::GetInArrow(int t) const
{
    return t >= 1 && static_cast<std::size_t>(t) <= m_InArrows.size() ? m_InArrows[t - 1] : nullptr;
}

CGLEditLocationArrow* CGLCarrousel::GetOutArrow(int t) const
{
    return t >= 1 && static_cast<std::size_t>(t) <= m_OutArrows.size() ? m_OutArrows[t - 1]
                                                                       : nullptr;
}

// Worked out from where the arrow stands whenever it is asked, so that the point follows its
// arrow whatever moved it: a drag, an undo, a model read or an arrow given back to its stratum.
float CGLCarrousel::GetTrackPositionOf(const CGLEditLocationArrow* pArrow) const
{
    if (pArrow == nullptr)
        return -1.0f;
    auto* p = const_cast<CGLEditLocationArrow*>(pArrow);
    float u = 0.0f;
    ProjectOntoTrack(p->GetLocalX(), p->GetLocalY(), &u, nullptr);
    return u;
}

float CGLCarrousel::GetInPoint(int t) const
{
    return GetTrackPositionOf(GetInArrow(t));
}

float CGLCarrousel::GetOutPoint(int t) const
{
    return GetTrackPositionOf(GetOutArrow(t));
}

const clsStatus* CGLCarrousel::GetStratumState(int t) const
{
    return t >= 1 && static_cast<std::size_t>(t) <= m_StratumStates.size() ? m_StratumStates[t - 1]
                                                                           : nullptr;
}

float CGLCarrousel::GetBinPosition(int s, int t) const
{
    const std::size_t n = static_cast<std::size_t>(t - 1) * m_nSpanCount + (s - 1);
    return s >= 1 && s <= m_nSpanCount && t >= 1 && n < m_SpanLengths.size() ? m_SpanLengths[n]
                                                                             : 0.0f;
}

void CGLCarrousel::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
        for (auto* pList : {&m_InArrows, &m_OutArrows})
            for (std::size_t i = 0; i < pList->size(); ++i)
                if ((*pList)[i] == pGone)
                    (*pList)[i] = nullptr;
    CGLRack::OnElementDeleted(pGone);
}

void CGLCarrousel::DeleteHeldObjects()
{
    CGLRack::DeleteHeldObjects();
    // The edit arrows are parts of the carrousel: they go in the same step, and its undo puts
    // each back at its stratum.
    for (auto* pList : {&m_InArrows, &m_OutArrows})
        for (CGLEditLocationArrow* p : std::vector<CGLEditLocationArrow*>(*pList))
            SelectHeldForDeletion(p);
}

namespace
{
// The undo places of the edit arrows (index: the stratum's), after the rack's cell.
constexpr int PLACE_IN_ARROW = CGLRack::RACK_PLACE_CELL + 1;
constexpr int PLACE_OUT_ARROW = CGLRack::RACK_PLACE_CELL + 2;
} // namespace

int CGLCarrousel::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (pChild != nullptr)
        for (auto* pList : {&m_InArrows, &m_OutArrows})
            for (std::size_t i = 0; i < pList->size(); ++i)
                if ((*pList)[i] == pChild)
                {
                    return AnswerChildPlace(pKind, pIndex,
                                            pList == &m_InArrows ? PLACE_IN_ARROW : PLACE_OUT_ARROW,
                                            static_cast<int>(i));
                }
    return CGLRack::FindChildPlace(pChild, pKind, pIndex);
}

int CGLCarrousel::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_IN_ARROW && nKind != PLACE_OUT_ARROW)
        return CGLRack::InsertChildAt(pChild, nKind, nIndex);
    auto* pArrow = dynamic_cast<CGLEditLocationArrow*>(pChild);
    auto& arrows = nKind == PLACE_IN_ARROW ? m_InArrows : m_OutArrows;
    // Only into the empty place of a stratum the carrousel still has.
    if (pArrow == nullptr || nIndex < 0 || static_cast<std::size_t>(nIndex) >= arrows.size() ||
        arrows[static_cast<std::size_t>(nIndex)] != nullptr ||
        FindChildPlace(pChild, nullptr, nullptr))
        return 0;
    arrows[static_cast<std::size_t>(nIndex)] = pArrow;
    PlaceArrow(pArrow);
    return 1;
}

void CGLCarrousel::ShowContextMenu()
{
    TrackElementMenu(4, 446, nullptr);
}

// ---- Archive record ----

void CGLCarrousel::Serialize(CArchive& ar)
{
    CGLRack::Serialize(ar);
    const bool bStore = ar.IsStoring();
    // Every stored version is read: a newer record is read as this one's, its tail unread.
    const int nVer = ar.SerializeVersion(CLASS_VERSION, CArchive::EVERY_VERSION, "CGLCarrousel");
    ar.Field(m_fRack1stLevelHeight);
    ar.Field(m_nStratumCount);
    ar.Field(m_nStratumLevelCount);
    ar.Field(m_fSpanPartition);
    ar.Field(m_fStratumPartition);
    ar.Field(m_nRotationMode);
    ar.Field(m_bArrow);
    ar.Field(m_bAutoArrow);
    ar.Field(m_fFirstStraightEnd);
    ar.Field(m_fFarCurveEnd);
    ar.Field(m_fSecondStraightEnd);
    ar.Field(m_fLoopLength);
    if (!bStore)
    {
        ClearStrataObjects();
        // The counts are stored as edited: the bays, levels and bins follow them only at the
        // next refresh or reset, and every reader of them checks their bounds. A count beyond
        // what a refresh allows is brought down to it; only a track of no length is damage.
        m_nSpanCount = std::min(m_nSpanCount, MAX_COUNT);
        m_nSpanCellCount = std::min(m_nSpanCellCount, MAX_COUNT);
        m_nStratumCount = std::min(m_nStratumCount, kMaxStrata);
        m_nStratumLevelCount = std::min(m_nStratumLevelCount, MAX_COUNT);
        if (!(m_fLoopLength > 0.0f))
            throw CArchiveException(CArchiveException::generic,
                                    "CGLCarrousel " + m_strName +
                                        ": its track has no length (the record is damaged)");
    }
    if (nVer >= CARROUSEL_V3_STATES)
    {
        if (bStore)
        {
            ar.WriteObjectList(m_StratumStates);
            ar.WriteObjectList(m_Motions);
        }
        else
        {
            ar.ReadOwnedObjectList(m_StratumStates);
            ar.ReadOwnedObjectList(m_Motions);
        }
    }
    else
    {
        std::int32_t n = 0;
        ar >> n;
        if (n < 0 || n > kMaxStrata)
            throw CArchiveException(CArchiveException::generic,
                                    "CGLCarrousel " + m_strName + ": stratum count " +
                                        std::to_string(n) + " is out of range");
        for (int i = 0; i < n; ++i)
        {
            m_StratumStates.push_back(new clsStatus);
            m_Motions.push_back(new CAccelMotion);
        }
    }
    if (bStore)
    {
        ar.WriteObjectList(m_InArrows);
        ar.WriteObjectList(m_OutArrows);
    }
    else
    {
        ar.ReadObjectList(m_InArrows);
        ar.ReadObjectList(m_OutArrows);
    }
    ar.Field(nVer, CARROUSEL_V2_MOTION, m_bAccelMotion);
    ar.Field(nVer, CARROUSEL_V2_MOTION, m_fHAcceleration);
    ar.Field(nVer, CARROUSEL_V2_MOTION, m_fCreepDistance);
    ar.Field(nVer, CARROUSEL_V2_MOTION, m_fCreepTime);
    if (bStore)
        return;
    const std::size_t n = m_StratumStates.size();
    const bool bNull = std::any_of(m_StratumStates.begin(), m_StratumStates.end(),
                                   [](const clsStatus* p) { return p == nullptr; }) ||
                       std::any_of(m_Motions.begin(), m_Motions.end(),
                                   [](const CAccelMotion* p) { return p == nullptr; });
    // Every served stratum has a state record, a motion and a place for each arrow; strata
    // beyond them (added by an edit before a reset) have none of these, and the served strata
    // beyond StratumCount (taken away by an edit before a reset) keep theirs until the reset.
    if (bNull || m_Motions.size() != n || m_InArrows.size() != n || m_OutArrows.size() != n ||
        n > static_cast<std::size_t>(kMaxStrata))
        throw CArchiveException(CArchiveException::generic,
                                "CGLCarrousel " + m_strName +
                                    ": its stratum records do not agree (the record is damaged)");
    m_nCarrouselVersion = CLASS_VERSION;
    // Arrows of older files were saved as placed in the model's frame; theirs is the carrousel's.
    for (auto* pList : {&m_InArrows, &m_OutArrows})
        for (CGLEditLocationArrow* p : *pList)
            if (p != nullptr)
                p->SetPlacedDevice(0);
    SelectTrackForm();
    UpdateLocalMatrix();
}

// ---- Type defaults and properties ----

void CGLCarrousel::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Carrousel",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileSpeed(s, f, "Speed", m_fSpeed);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileFloat(s, f, "SpanPartition", m_fSpanPartition);
            WriteProfileFloat(s, f, "StratumPartition", m_fStratumPartition);
            WriteProfileWhole(s, f, "SpanCount", m_nSpanCount);
            WriteProfileWhole(s, f, "SpanCellCount", m_nSpanCellCount);
            WriteProfileWhole(s, f, "StratumCount", m_nStratumCount);
            WriteProfileWhole(s, f, "StratumLevelCount", m_nStratumLevelCount);
            WriteProfileFloat(s, f, "HAcceleration", m_fHAcceleration);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
            WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
            WriteProfileBool(s, f, "Arrow", m_bArrow != 0);
            WriteProfileBool(s, f, "ReverseCellOrder", m_bReverseCellOrder != 0);
            WriteProfileBool(s, f, "AutoArrow", m_bAutoArrow != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using C = CGLCarrousel;
            using R = CGLRack;
            using E = CGLElement;
            SyncProfileSpeed(s, f, "Speed", static_cast<E*>(this), &E::GetSpeed, &E::SetSpeed);
            SyncProfileFloat(s, f, "Width", this, &C::GetTrackWidth, &C::SetTrackWidth);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", static_cast<R*>(this),
                             &R::GetRack1stLevelHeight, &R::SetRack1stLevelHeight);
            SyncProfileFloat(s, f, "SpanPartition", this, &C::GetSpanPartition,
                             &C::SetSpanPartition);
            SyncProfileFloat(s, f, "StratumPartition", this, &C::GetStratumPartition,
                             &C::SetStratumPartition);
            SyncProfileInt(s, f, "SpanCount", static_cast<R*>(this), &R::GetSpanCount,
                           &R::SetSpanCount);
            SyncProfileInt(s, f, "SpanCellCount", static_cast<R*>(this), &R::GetSpanCellCount,
                           &R::SetSpanCellCount);
            SyncProfileInt(s, f, "StratumCount", this, &C::GetStratumCount, &C::SetStratumCount);
            SyncProfileInt(s, f, "StratumLevelCount", this, &C::GetStratumLevelCount,
                           &C::SetStratumLevelCount);
            SyncProfileFloat(s, f, "HAcceleration", this, &C::GetHAcceleration,
                             &C::SetHAcceleration);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileColor3(s, f, this);
            // A missing switch is written with the given default, as every boolean key is,
            // not with the carrousel's current setting (unlike the numbers and colours above).
            SyncProfileBool(s, f, "PalletVisible", static_cast<E*>(this), &E::SetShowMark1, true);
            SyncProfileBool(s, f, "Arrow", this, &C::SetArrow, false);
            SyncProfileBool(s, f, "ReverseCellOrder", static_cast<R*>(this),
                            &R::SetReverseCellOrder, false);
            SyncProfileBool(s, f, "AutoArrow", this, &C::SetAutoArrow, true);
        });
}

void CGLCarrousel::GetStandardProperties(CPropertyList& list)
{
    using C = CGLCarrousel;
    using R = CGLRack;
    using E = CGLElement;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "BarCode", "Visible", "Form", "Layer"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Width", &C::GetTrackWidth, &C::SetTrackWidth);
    AddLengthProperty(dim, "BarDiameter", &R::GetRackBarDiameter, &R::SetRackBarDiameter);
    AddLengthProperty(dim, "Rack1stLevelHeight", &R::GetRack1stLevelHeight,
                      &R::SetRack1stLevelHeight);
    AddLengthProperty(dim, "SpanPartition", &C::GetSpanPartition, &C::SetSpanPartition);
    AddLengthProperty(dim, "StratumPartition", &C::GetStratumPartition, &C::SetStratumPartition);
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &R::GetCellLength, &R::SetCellLength);
    AddLengthProperty(cell, "Height", &R::GetCellHeight, &R::SetCellHeight);
    AddLengthProperty(cell, "Width", &R::GetCellWidth, &R::SetCellWidth);
    CPropertyList& loc = AddPropertyGroup(list, "Location")->GetChildren();
    AddIntProperty(loc, "SpanCount", &R::GetSpanCount, &R::SetSpanCount);
    AddIntProperty(loc, "SpanCellCount", &R::GetSpanCellCount, &R::SetSpanCellCount);
    AddIntProperty(loc, "StratumCount", &C::GetStratumCount, &C::SetStratumCount);
    AddIntProperty(loc, "StratumLevelCount", &C::GetStratumLevelCount, &C::SetStratumLevelCount);
    AddBoolProperty(list, "PalletVisible", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Arrow", &C::GetArrow, &C::SetArrow);
    AddBoolProperty(list, "ReverseCellOrder", &R::GetReverseCellOrder, &R::SetReverseCellOrder);
    AddBoolProperty(list, "AutoArrow", &C::GetAutoArrow, &C::SetAutoArrow);
}

// ---- The add-carrousel command ----

CGLCarrousel* AddCarrouselToStock(CGLStock* pStock)
{
    CElementDocServices* pDoc = pStock != nullptr ? pStock->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return nullptr;
    float x = 0.0f, z = 0.0f;
    pStock->GetNextRackPosition(&x, &z);
    int nNumber = 0;
    const std::string strName = pDoc->NewElementName("ROTATE_RACK_", &nNumber);
    auto* p = new CGLCarrousel(x, 0.0f, z, strName, nNumber, pDoc, pStock);
    // A part of the stock before the stock takes it (its frame is then the stock's), never the
    // selected element itself.
    p->SetPlacedDevice(0);
    if (!pStock->AddRack(p))
    {
        delete p;
        return nullptr;
    }
    pDoc->AddNewElement(p); // a new element of the model: it takes the lowest active layer
    return p;
}
