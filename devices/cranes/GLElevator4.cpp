// The tray elevator: floor levels by rule, trays on a loop with half-circle turns, stops for
// the stations of the falling side, drawing, record and properties.
#include "devices/cranes/GLElevator4.h"

#include "control/GLIOSection.h"
#include "devices/cranes/GLElevatorParts.h"
#include "devices/cranes/GLLiftProperties.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLElevator4, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
// Versions of the elevator's record: each added what its line says.
enum : int
{
    ELEVATOR4_V1 = 1,                // frame, floors, trays, stations, loads, queues
    ELEVATOR4_V2_RANDOM_LOADING = 2, // + random loading
    ELEVATOR4_VERSION = ELEVATOR4_V2_RANDOM_LOADING,
    // + the trays stopped at stations and how long the loop has stood: written only by a loop
    // saved while it stands for them, so that it serves them after reopening instead of carrying
    // their loads on for a lap
    ELEVATOR4_V3_STOPS = 3,
};
// A tray's next floor index never needs to pass the floors below the top of the frame; the
// bound keeps a damaged geometry (a zero pitch) from running the index away.
constexpr int MAX_NEXT_INDEX = 1000;
} // namespace

CGLElevator4::CGLElevator4()
{
    CGLElevator4::InitializeElement();
}

CGLElevator4::~CGLElevator4()
{
    CElementList held;
    MoveOut(held, m_apStations);
    MoveOut(held, m_apTrayLoad);
    Release(held);
}

void CGLElevator4::SetDefaults()
{
    SetLoopDefaults();
    m_fCraneHeight = 7.75f;
    m_fHeight = m_fCraneHeight;
    m_bRandomLoading = 0;
    m_nNumOfFloors = 11;
    m_fLoopPosition = 0.85f;
    m_fVerticalSpeed = 0.2f;
    m_fCraneBaseHeight = 0.13f;
    m_fCraneBaseWidth = 0.2f;
    m_fCraneBaseLength = 1.6f;
    m_fBottomOffset = 0.5f;
    m_fTopOffset = 0.5f;
    m_fPlatformLength = 0.6f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 0.9f;
    m_fFloorPitch = 0.6f;
    m_fFirstFloorHeight = 0.2f;
    m_fSecondFloorStep = 0.65f;
    m_fCraneColumnDiameter = 0.15f;
    m_fTurnDiameter = 0.5f;
    m_fPitDepth = 0.0f;
    m_fMarkerHeight = 0.2f;
    m_nPlatformCount = 25;
    m_fStopTime = 0.0f;
    m_anStopPlatform.fill(-1);
    ComputeNextStations();
}

void CGLElevator4::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
}

void CGLElevator4::GetCreatedNames(std::vector<std::string>& names)
{
    CGLElement::GetCreatedNames(names);
    OnPlaced();
}

// ---- Setters that keep the element's size in step ----

void CGLElevator4::SetCraneHeight(float f)
{
    m_fCraneHeight = f;
    m_fHeight = f;
}

void CGLElevator4::SetPlatformCount(int n)
{
    // Trays beyond the new count leave the loop with their loads' references; the loads stay
    // with the model until the next reset takes them.
    const int nNew = std::clamp(n, 1, MAX_TRAYS);
    for (int t = nNew; t < m_nPlatformCount; ++t)
        if (std::exchange(At(m_apTrayLoad, t), nullptr) != nullptr)
            --m_nLoadsOnBoard;
    for (std::int32_t& p : m_anStopPlatform)
        if (p >= nNew)
            p = -1;
    m_nPlatformCount = nNew;
    ComputeNextStations();
}

// ---- Geometry ----

float CGLElevator4::FloorHeight(int k) const
{
    if (k <= 0)
        return m_fFirstFloorHeight;
    return m_fFirstFloorHeight + m_fSecondFloorStep + m_fFloorPitch * static_cast<float>(k - 1);
}

float CGLElevator4::GetLoopLength() const
{
    return 2.0f * StraightRun() + m_fTurnDiameter * 3.14159267f;
}

float CGLElevator4::TrayLoopCoordinate(int t) const
{
    float u = m_fLoopPosition - static_cast<float>(t) * m_fFloorPitch;
    const float fLength = GetLoopLength();
    // Many trays at a long pitch may reach back more than one lap.
    for (int nGuard = 0; u < 0.0f && fLength > 0.0f && nGuard < MAX_TRAYS; ++nGuard)
        u += fLength;
    return u;
}

float CGLElevator4::LoopHeight(float u, bool* pFalling) const
{
    const float g = StraightRun(), s = HalfTurn();
    // The falling run starts where the top turn ends: its first point is already on it.
    *pFalling = u >= g + s;
    if (u <= g)
        return u;
    if (u < g + s)
        return g;
    if (u <= 2.0f * g + s)
        return s + 2.0f * g - u;
    return 0.0f;
}

void CGLElevator4::ComputeNextStations()
{
    for (int t = 0; t < MAX_TRAYS; ++t)
    {
        bool bFalling = false;
        const float h = LoopHeight(TrayLoopCoordinate(t), &bFalling);
        int r = 0;
        if (h < m_fFirstFloorHeight)
            r = 0;
        else if (h < m_fFirstFloorHeight + m_fSecondFloorStep)
            r = 1;
        else if (m_fFloorPitch > 0.0f)
            r = std::min(
                static_cast<int>((h - m_fFirstFloorHeight - m_fSecondFloorStep) / m_fFloorPitch) +
                    2,
                MAX_NEXT_INDEX);
        else
            r = 2;
        At(m_anNextStation, t) = r;
    }
}

// ---- Stations ----

int CGLElevator4::FindStation(const CGLElement* pStation) const
{
    if (pStation == nullptr)
        return -1;
    for (int i = 0; i < MAX_STATIONS; ++i)
        if (At(m_apStations, i) == pStation)
            return i;
    return -1;
}

int CGLElevator4::AttachStation(CGLElement* pSection)
{
    // Only in/out sections hand loads over and take them; another kind would hold the loop.
    if (AsStation(pSection) == nullptr || FindStation(pSection) >= 0)
        return 0;
    // The section takes the floor size before its place is sought, so a refused one has it too.
    pSection->SetWidth(0.75f);
    pSection->SetLength(0.78f);
    pSection->SetHeight(0.2f);
    pSection->SetForm(2);
    int nIndex = -1;
    // Only the floors served: a station at index 1 of a one-floor lift would never be served.
    for (int i = 0; i < m_nNumOfFloors && i < MAX_STATIONS; ++i)
        if (At(m_apStations, i) == nullptr)
        {
            nIndex = i;
            break;
        }
    if (nIndex < 0)
        return 0;
    pSection->SetParentDevice(this);
    pSection->SetPlacedDevice(1);
    const float z = FloorHeight(nIndex) + m_fBottomOffset - pSection->m_fHeight;
    const float y = (pSection->m_fLength + 2.0f * m_fPlatformLength + m_fTurnDiameter -
                     m_fCraneColumnDiameter / 2.0f + 0.25f) /
                    2.0f;
    pSection->SetPosition(0.0f, z, y);
    pSection->SetPlacedDevice(0);
    At(m_apStations, nIndex) = pSection;
    return 1;
}

void CGLElevator4::SetNumOfFloors(int n)
{
    n = std::clamp(n, 1, MAX_STATIONS);
    for (int i = n; i < m_nNumOfFloors; ++i)
    {
        CGLElement* pStation = std::exchange(At(m_apStations, i), nullptr);
        At(m_anStopPlatform, i) = -1;
        if (pStation != nullptr && m_pDocument != nullptr)
            m_pDocument->RemoveElement(pStation, 1);
    }
    m_nNumOfFloors = n;
}

// ---- Circulation ----

bool CGLElevator4::AnyStationWaiting(bool bUncoveredOnly) const
{
    for (int i = 0; i < m_nNumOfFloors; ++i)
    {
        CGLIOSection* pStation = AsStation(At(m_apStations, i));
        if (pStation == nullptr || (bUncoveredOnly && At(m_anStopPlatform, i) >= 0))
            continue;
        if (pStation->GetActionTime(const_cast<CGLElevator4*>(this), nullptr) == 0.0f)
            return true;
    }
    return false;
}

int CGLElevator4::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const int n = std::clamp(m_nNumOfFloors, 1, MAX_STATIONS);
    if (m_nCirculationMode == MODE_STOPPED)
    {
        bool bRemaining = false;
        for (int i = 0; i < n; ++i)
        {
            std::int32_t& nStop = At(m_anStopPlatform, i);
            if (nStop < 0)
                continue;
            CGLIOSection* pStation = AsStation(At(m_apStations, i));
            if (pStation == nullptr || nStop >= m_nPlatformCount)
            {
                nStop = -1;
                continue;
            }
            CGLElement*& pLoad = At(m_apTrayLoad, nStop);
            if (pLoad != nullptr)
            {
                if (pStation->GetOutputRoom(this, pLoad) > 0.0f &&
                    m_fStopTime > pStation->GetProcessTimeLength())
                {
                    if (pStation->AcceptOutputLoad(pLoad))
                    {
                        pLoad = nullptr;
                        --m_nLoadsOnBoard;
                    }
                    // A refused load rides on and passes the station again next lap.
                    if (m_nLoadsOnBoard > 0)
                        nStop = -1;
                }
            }
            else if (pStation->GetActionTime(this, nullptr) == 0.0f)
                m_nExtraFlag = 1;
            else if (m_nLoadsOnBoard > 0)
                nStop = -1;
            else
            {
                if (AnyStationWaiting(true))
                    nStop = -1;
                if (!AnyStationWaiting(false))
                    m_fStopTime = 0.0f;
            }
            bRemaining = bRemaining || nStop >= 0;
        }
        if (bRemaining)
        {
            m_fStopTime += fDt;
            return 1;
        }
        m_nCirculationMode = MODE_CIRCULATING;
        m_nExtraFlag = 0;
        m_fStopTime = 0.0f;
        return 1;
    }
    AdvanceLoop(fDt * m_fVerticalSpeed, GetLoopLength());
    const bool bForwards = m_fVerticalSpeed > 0.0f;
    for (int t = 0; t < m_nPlatformCount; ++t)
    {
        bool bFalling = false;
        const float v = LoopHeight(TrayLoopCoordinate(t), &bFalling);
        std::int32_t& r = At(m_anNextStation, t);
        if (!bFalling)
        {
            if (bForwards && FloorHeight(r) <= v && r < MAX_NEXT_INDEX)
                ++r;
            else if (!bForwards && r >= 1 && v <= FloorHeight(r - 1))
                --r;
            continue;
        }
        if (bForwards)
        {
            if (r >= 1 && FloorHeight(r - 1) >= v)
            {
                --r;
                if (r < n)
                    ConsiderStop(r, t);
            }
        }
        else if (FloorHeight(r) <= v && r < MAX_NEXT_INDEX)
        {
            if (r < n)
                ConsiderStop(r, t);
            ++r;
        }
    }
    return 1;
}

void CGLElevator4::ConsiderStop(int nIndex, int t)
{
    CGLIOSection* pStation = AsStation(At(m_apStations, nIndex));
    if (pStation == nullptr)
        return;
    bool bStop = false;
    if (CGLElement* pLoad = At(m_apTrayLoad, t))
        // The name compared is the one a look-up of the destination would find.
        bStop = pLoad->m_strDestination == pStation->m_strName;
    else if (pStation->GetActionTime(this, nullptr) == 0.0f)
        // Random loading takes a waiting load on about every second pass, drawn from the
        // models' own 15-bit generator so that a seeded run repeats.
        bStop = m_bRandomLoading == 0 || (qrand::Next() * 2) / qrand::RAND_MAXIMUM != 0 ||
                m_nLoadsOnBoard == 0;
    else
        bStop = m_nLoadsOnBoard == 0;
    if (!bStop)
        return;
    At(m_anStopPlatform, nIndex) = t;
    m_nCirculationMode = MODE_STOPPED;
}

int CGLElevator4::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    const int i = FindStation(pChild);
    if (pChild == nullptr || i < 0)
        return CGLLoopLift::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, PLACE_STATION, i);
}

int CGLElevator4::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_STATION)
        return CGLLoopLift::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || nIndex < 0 || nIndex >= MAX_STATIONS ||
        At(m_apStations, nIndex) != nullptr || FindStation(pChild) >= 0)
        return 0; // a swap back must not hold it twice
    At(m_apStations, nIndex) = pChild;
    return 1;
}

void CGLElevator4::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLLoopLift::FindChildPlaceState(pChild, pWord, pReal);
    if (const int i = FindStation(pChild); pChild != nullptr && i >= 0)
        *pWord = At(m_anStopPlatform, i);
}

void CGLElevator4::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLLoopLift::RestoreChildPlaceState(pChild, nWord, fReal);
    if (const int i = FindStation(pChild); pChild != nullptr && i >= 0)
        At(m_anStopPlatform, i) = nWord;
}

std::int32_t* CGLElevator4::StopOf(const CGLElement* pStation)
{
    // The stop the const question finds, in a lift that may change it.
    return const_cast<std::int32_t*>(std::as_const(*this).StopOf(pStation));
}

const std::int32_t* CGLElevator4::StopOf(const CGLElement* pStation) const
{
    const int i = FindStation(pStation);
    return i < 0 ? nullptr : &At(m_anStopPlatform, i);
}

int CGLElevator4::ResetForRun()
{
    for (int i = 0; i < m_nNumOfFloors && i < MAX_STATIONS; ++i)
        At(m_anStopPlatform, i) = -1;
    return 1;
}

void CGLElevator4::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr || ForgetCarried(pGone))
        return;
    ForgetInWorkLists(pGone);
    m_nLoadsOnBoard -= ForgetIn(m_apTrayLoad, pGone);
    m_nLoadsOnBoard = std::max(m_nLoadsOnBoard, 0);
    for (int i = 0; i < MAX_STATIONS; ++i)
        if (At(m_apStations, i) == pGone)
        {
            At(m_apStations, i) = nullptr;
            At(m_anStopPlatform, i) = -1;
        }
    CGLElement::OnElementDeleted(pGone);
}

void CGLElevator4::DeleteHeldObjects()
{
    CElementList held = HeldForDeletion();
    Append(held, m_apTrayLoad);
    Append(held, m_apStations);
    MarkForDeletion(held);
}

void CGLElevator4::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    auto* p = dynamic_cast<CGLElevator4*>(pTarget);
    if (p == nullptr || p == this)
        return;
    p->SetVerticalSpeed(m_fVerticalSpeed);
    p->SetCraneBaseHeight(m_fCraneBaseHeight);
    p->SetCraneBaseLength(m_fCraneBaseLength);
    p->SetCraneBaseWidth(m_fCraneBaseWidth);
    p->SetPlatformHeight(m_fPlatformHeight);
    p->SetPlatformLength(m_fPlatformLength);
    p->SetPlatformWidth(m_fPlatformWidth);
    p->SetCraneColumnDiameter(m_fCraneColumnDiameter);
    p->SetCraneHeight(m_fCraneHeight);
    p->m_fLoopPosition = 0.0f;
    p->SetNumOfFloors(m_nNumOfFloors);
    p->m_pHeldObject1 = nullptr;
    // The loop now stands at its start: trays keeping the floors of their old place would pass
    // a floor without a stop.
    p->ComputeNextStations();
}

// ---- Drawing ----

void CGLElevator4::DrawTrays(CQoremuView* pView, int bBody, int bChildren) const
{
    const float g = StraightRun(), s = HalfTurn(), e = m_fTurnDiameter;
    const float fBottom = m_fBottomOffset;
    for (int t = 0; t < m_nPlatformCount; ++t)
    {
        const float u = TrayLoopCoordinate(t);
        float fOutward = -1.0f; // across the loop: -1 the rising side, +1 the falling side
        glPushMatrix();
        if (u <= g)
        {
            glTranslatef(0.0f, u + fBottom, -e / 2.0f);
            glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
        }
        else if (u - g <= s)
        {
            const float a = (u - g) * 180.0f / s;
            glTranslatef(0.0f, g + fBottom, 0.0f);
            glRotatef(a, 1.0f, 0.0f, 0.0f);
            // The tray turns with the chain: over the top it comes round upside down.
            glTranslatef(0.0f, 0.0f, -e / 2.0f);
            if (a < 150.0f)
                glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
        }
        else if (u - g - s <= g)
        {
            glTranslatef(0.0f, g - (u - g - s) + fBottom, e / 2.0f);
            fOutward = 1.0f;
        }
        else if (u - 2.0f * g - s <= s)
        {
            const float a = (u - 2.0f * g - s) * 180.0f / s;
            glTranslatef(0.0f, fBottom, 0.0f);
            glRotatef(a, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, e / 2.0f);
            const float fTilt = 90.0f - a;
            if (fTilt < -60.0f)
                glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
            else if (fTilt <= 0.0f)
                glRotatef(fTilt, 1.0f, 0.0f, 0.0f);
            fOutward = 1.0f;
        }
        else
        {
            glPopMatrix();
            continue;
        }
        glTranslatef(0.0f, -m_fPlatformHeight / 2.0f, fOutward * m_fPlatformLength / 2.0f);
        if (bBody)
        {
            // Named again: the load of the platform before named itself.
            glLoadName(static_cast<GLuint>(m_nId));
            ElevatorParts::SetColour(this, m_fColor2R, m_fColor2G, m_fColor2B);
            DrawBox(m_fPlatformWidth, m_fPlatformHeight, m_fPlatformLength, 1);
        }
        if (bChildren)
            if (CGLElement* pLoad = At(m_apTrayLoad, t))
            {
                // The load stands on the tray's top, centred on it, not sunk into the box.
                glTranslatef(0.0f, m_fPlatformHeight / 2.0f, 0.0f);
                pLoad->Draw(pView);
            }
        glPopMatrix();
    }
}

void CGLElevator4::Draw(CQoremuView* pView) const
{
    int bChildren = 1, bBody = 1;
    BeginDraw(pView, bChildren, bBody);
    if (bChildren)
        DrawAll(pView, m_apStations);
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    glTranslatef(0.0f, -m_fPitDepth, 0.0f);
    if (bBody)
    {
        const float D = m_fCraneColumnDiameter;
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        for (float x : {-(m_fPlatformWidth + D) / 2.0f, (m_fPlatformWidth + D) / 2.0f})
        {
            glPushMatrix();
            glTranslatef(x, 0.0f, 0.0f);
            DrawBoxOnBase(m_fCraneBaseWidth, m_fCraneBaseHeight, m_fCraneBaseLength, 1);
            glTranslatef(0.0f, m_fCraneBaseHeight, 0.0f);
            DrawBoxOnBase(D, m_fCraneHeight - m_fCraneBaseHeight, D + m_fTurnDiameter, 1);
            glPopMatrix();
        }
        ElevatorParts::SetColour(this, 1.0f, 0.0f, 0.0f);
        for (int k = 0; k < m_nNumOfFloors; ++k)
            for (float x : {-(m_fPlatformWidth + D) / 2.0f, (m_fPlatformWidth + D) / 2.0f})
            {
                glPushMatrix();
                glTranslatef(x, FloorHeight(k) + m_fBottomOffset, m_fTurnDiameter / 2.0f);
                DrawBox(D + 0.02f, m_fMarkerHeight, D + 0.02f, 1);
                glPopMatrix();
            }
    }
    // The trays follow the body answer and their loads the children answer: an elevator whose
    // body waits for the translucent pass still shows its loads in the opaque one.
    if (bBody || bChildren)
        DrawTrays(pView, bBody, bChildren);
    glPopMatrix();
    glPopMatrix();
}

// ---- Archive ----

void CGLElevator4::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const bool bStops = bStoring && m_nCirculationMode == MODE_STOPPED &&
                        std::any_of(m_anStopPlatform.begin(), m_anStopPlatform.end(),
                                    [](std::int32_t n) { return n >= 0; });
    const int nVer = ar.SerializeVersion(bStops ? ELEVATOR4_V3_STOPS : ELEVATOR4_VERSION,
                                         ELEVATOR4_V3_STOPS, "CGLElevator4");
    if (nVer < ELEVATOR4_V1)
        ThrowDamagedRecord("CGLElevator4", "version " + std::to_string(nVer));
    for (float* p : {&m_fCraneBaseHeight, &m_fCraneBaseLength, &m_fCraneBaseWidth, &m_fBottomOffset,
                     &m_fTopOffset, &m_fCraneColumnDiameter, &m_fCraneHeight, &m_fLoopPosition,
                     &m_fVerticalSpeed, &m_fPlatformHeight, &m_fPlatformLength, &m_fPlatformWidth,
                     &m_fFloorPitch, &m_fFirstFloorHeight, &m_fSecondFloorStep})
        ar.Field(*p);
    ar.Field(m_nCirculationMode);
    ar.Field(m_nNumOfFloors);
    ar.Field(m_nSpare);
    for (float* p : {&m_fTurnDiameter, &m_fPitDepth, &m_fMarkerHeight})
        ar.Field(*p);
    ar.Field(m_nPlatformCount);
    ar.Field(m_nLoadsOnBoard);
    if (!bStoring)
    {
        if (m_nCirculationMode != MODE_CIRCULATING && m_nCirculationMode != MODE_STOPPED)
            ThrowDamagedRecord("CGLElevator4",
                               "circulation mode " + std::to_string(m_nCirculationMode));
        if (m_nNumOfFloors < 1 || m_nNumOfFloors > MAX_STATIONS)
            ThrowDamagedRecord("CGLElevator4", "floor count " + std::to_string(m_nNumOfFloors));
        if (m_nPlatformCount < 1 || m_nPlatformCount > MAX_TRAYS)
            ThrowDamagedRecord("CGLElevator4", "tray count " + std::to_string(m_nPlatformCount));
        if (m_nLoadsOnBoard < 0 || m_nLoadsOnBoard > MAX_TRAYS)
            ThrowDamagedRecord("CGLElevator4", "loads on board " + std::to_string(m_nLoadsOnBoard));
    }
    for (CGLElement*& p : m_apStations)
        ar.Field(p);
    for (CGLElement*& p : m_apTrayLoad)
        ar.Field(p);
    SerializeMessageLists(ar, "CGLElevator4");
    if (!bStoring)
        ComputeNextStations();
    ar.Field(nVer, ELEVATOR4_V2_RANDOM_LOADING, m_bRandomLoading);
    SerializeRequests(ar);
    if (nVer >= ELEVATOR4_V3_STOPS)
    {
        ar.Field(m_fStopTime);
        for (std::int32_t& n : m_anStopPlatform)
            ar.Field(n);
    }
    if (bStoring)
        return;
    m_fHeight = m_fCraneHeight;
    if (nVer < ELEVATOR4_V3_STOPS)
    {
        m_anStopPlatform.fill(-1);
        m_fStopTime = 0.0f;
        return;
    }
    for (std::int32_t& n : m_anStopPlatform)
        if (n < 0 || n >= m_nPlatformCount)
            n = -1;
    if (!std::isfinite(m_fStopTime))
        m_fStopTime = 0.0f;
}

// ---- Properties ----

void CGLElevator4::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator4;
    ElevatorParts::AddLiftClassRows(*this, list);
    // Length, Height and Width name the crane base here; the element's own rows would repeat
    // the names.
    for (const char* psz : {"Length", "Height", "Width"})
        RemovePropertyByName(list, psz);
    ElevatorParts::AddCraneBaseRows<E>(list);
    AddSpeedProperty(list, "VerticalSpeed", &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    ElevatorParts::AddPlatformAndColumnRows<E>(list, "CraneHeight");
    AddIntProperty(list, "NumOfFloors", &E::GetNumOfFloors, &E::SetNumOfFloorsProperty);
}
