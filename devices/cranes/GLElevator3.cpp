// The circulating elevator: stations filed by floor and side, the loop, stops and load transfer,
// drawing, record, properties and type defaults.
#include "devices/cranes/GLElevator3.h"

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
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/Safeguards.h"

// Runs a lift whose platforms hang on a closed rectangular loop, rising on the even-row side and
// falling on the odd-row side. FileStations sorts attached stations into two rows per floor and
// refreshes the height and presence tables that TransferStep reads. TransferStep either moves the
// loop and lets ConsiderStop record which platform halts at which station, or, while a stop
// stands, calls ServeStop on the served places and leaves the loop still. The stop table, transfer
// table and load count must agree, so the code that ends a stop or forgets a load updates them
// together. Drawing, record and properties work on the same fields.
IMPLEMENT_SERIAL(CGLElevator3, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
// Versions of the elevator's record: each added what its line says.
enum : int
{
    ELEVATOR3_V0 = 0,              // dimensions, mode, one station per stop row, floors, loads
    ELEVATOR3_V1_SPARE = 1,        // + spare word
    ELEVATOR3_V2_PLATFORMS = 2,    // + a load per platform (older: 20), pit, beam, counts
    ELEVATOR3_V3_STATIONS = 3,     // + station table, wait time, unloading, stop platforms;
                                   //   a word and an object per unloading flag (3 only)
    ELEVATOR3_V4_TRANSFERS = 4,    // + transfer loads and times
    ELEVATOR3_V5_OWN_POSITION = 5, // the element's position kept (older: set below the pit)
    // The same Serialize code reads older records, so a change of layout needs a new value above,
    // this constant moved to it and a test on the version there.
    ELEVATOR3_VERSION = ELEVATOR3_V5_OWN_POSITION,
};
// The key under which the type defaults are both written and read; with another text, stored
// defaults would no longer be found.
const char* const ELEVATOR3_SECTION = "Elevator3";
} // namespace

// The qualified call names this class's own version, which is also what a virtual call would reach
// while the constructor runs.
CGLElevator3::CGLElevator3()
{
    CGLElevator3::InitializeElement();
}

// Collects the stations and the loads on platforms into one list and releases them together. Loads
// in transfer are left out, since the stations hold them and they would otherwise be released from
// two sides.
CGLElevator3::~CGLElevator3()
{
    CElementList held;
    for (auto& row : m_apStations)
        MoveOut(held, row);
    MoveOut(held, m_apPlatformLoad);
    Release(held);
}

void CGLElevator3::SetDefaults()
{
    SetLoopDefaults();
    // The loads in transfer are held by the stations, yet named here until the transfer ends.
    m_bKeepsLoadsItDoesNotHold = true;
    m_fCraneHeight = 4.5f;
    // The element's general height follows the frame height; SetCraneHeight and Serialize keep the
    // two equal in the same way.
    m_fHeight = m_fCraneHeight;
    // The own colours start as the frame's colour so that what the record carries is never
    // undefined.
    m_fOwnColor1R = m_fOwnColor3R = 0.7f;
    m_fOwnColor1G = m_fOwnColor3G = 0.7f;
    m_fOwnColor1B = m_fOwnColor3B = 0.2f;
    m_fRoomLength = 62.0f;
    m_nNumOfFloors = 2;
    m_fHeightPer1Floor = 3.0f;
    m_fLoopPosition = 0.0f;
    m_fVerticalSpeed = 0.7f;
    m_fCraneBaseHeight = 0.13f;
    m_fCraneBaseWidth = 0.2f;
    m_fCraneBaseLength = 1.7f;
    m_fPlatformLength = 0.8f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 1.1f;
    m_fCraneColumnDiameter = 0.15f;
    m_fCraneLength = 1.3f;
    m_fPitDepth = 0.8f;
    m_fBeamThickness = 0.1f;
    // With the sizes above the loop is 11.0 long, so four platforms follow one another at 2.75.
    m_nPlatformCount = 4;
    m_fWaitTime = 0.0f;
    // -1 means that no platform stands at the place; 0 would not do, as it is the index of the
    // first platform.
    for (auto& row : m_anStopPlatform)
        row.fill(-1);
}

// The order matters: the base values come first, then this class's values, then the stored type
// defaults, which replace what they name.
void CGLElevator3::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    // Example: a stored frame height of 3.0 passes through SetCraneHeight and RefreshGeometry,
    // where floor 1 needs 3.0 + 0.15 and is dropped. The count would then stay at 1 without the
    // line below.
    LoadTypeDefaults(this);
    // A frame height or column read from the type defaults limits the floors only once the floor
    // band of the model the elevator is placed in is known; read here, the default band would
    // drop floors that fit.
    m_nNumOfFloors = 2;
}

// Takes the floor height from the model as the distance between its first two floor levels. A
// model that gives no positive distance leaves 3.0, since a zero height would put all floors at
// one level. Any floor height set before is overwritten, and floors that no longer fit the frame
// are dropped by the refresh.
void CGLElevator3::OnPlaced()
{
    const float f =
        ElevatorParts::FloorHeightForPlace(this, 1) - ElevatorParts::FloorHeightForPlace(this, 0);
    m_fHeightPer1Floor = f > 0.0f ? f : 3.0f;
    RefreshGeometry();
}

// Not a pure query: it also sets the floor height again and files the stations through OnPlaced.
void CGLElevator3::GetCreatedNames(std::vector<std::string>& names)
{
    CGLElement::GetCreatedNames(names);
    OnPlaced();
}

// ---- Setters that keep the element's size in step ----

void CGLElevator3::SetCraneHeight(float f)
{
    m_fCraneHeight = f;
    m_fHeight = f;
    RefreshGeometry();
}

void CGLElevator3::SetHeightPer1Floor(float f)
{
    m_fHeightPer1Floor = f;
    RefreshGeometry();
}

// The diameter is part of the height a floor needs, so a thicker column can also drop the top
// floor.
void CGLElevator3::SetCraneColumnDiameter(float f)
{
    m_fCraneColumnDiameter = f;
    RefreshGeometry();
}

void CGLElevator3::SetPlatformCount(int n)
{
    m_nPlatformCount = std::clamp(n, 0, MAX_PLATFORMS); // a loop may run without platforms
}

// ---- Loop geometry ----

float CGLElevator3::GetLoopLength() const
{
    // The platforms run on the centre lines of the frame, so each of the four runs is one column
    // diameter shorter than its outer size. With height 4.5, length 1.3 and diameter 0.15 the runs
    // are 4.35 and 1.15, twice each, together 11.0.
    return 2.0f * (m_fCraneHeight + m_fCraneLength) - 4.0f * m_fCraneColumnDiameter;
}

// Platforms follow platform 0 at equal distances, and a negative result is wrapped once by the
// loop length. Example with length 11.0 and four platforms: at loop position 1.0, platform 1 gives
// 1.0 - 2.75 = -1.75, wrapped to 9.25, which lies on the falling run. One wrap is enough while the
// position is not negative, as the distance behind platform 0 stays below one loop length.
float CGLElevator3::PlatformLoopCoordinate(int p) const
{
    const float fLength = GetLoopLength();
    const float fSpacing =
        m_nPlatformCount > 0 ? fLength / static_cast<float>(m_nPlatformCount) : 0;
    float u = m_fLoopPosition - static_cast<float>(p) * fSpacing;
    if (u < 0.0f)
        u += fLength;
    return u;
}

float CGLElevator3::LoopHeight(float u, int* pRun, float* pAcross) const
{
    const float CH = m_fCraneHeight, CL = m_fCraneLength, D = m_fCraneColumnDiameter;
    const float fTop = CH - D;
    int nRun = RUN_BOTTOM;
    float h = 0.0f, fAcross = 0.0f;
    if (u <= fTop)
        nRun = RUN_RISING, h = u;
    else if (u <= CH + CL - 2.0f * D)
        nRun = RUN_TOP, h = fTop, fAcross = u - fTop;
    else if (u <= 2.0f * CH + CL - 3.0f * D)
        nRun = RUN_FALLING, h = 2.0f * CH + CL - 3.0f * D - u, fAcross = CL - D;
    else
        fAcross = CL - D - (u - (2.0f * CH + CL - 3.0f * D));
    if (pRun)
        *pRun = nRun;
    if (pAcross)
        *pAcross = fAcross;
    return h;
}

// ---- Stations ----

void CGLElevator3::FileStations()
{
    const int n = std::clamp(m_nNumOfFloors, 1, MAX_FLOORS);
    const float F = m_fHeightPer1Floor;
    // Filled apart from the member table, so that a station moved to another row cannot overwrite
    // one that has not been visited yet.
    Places<CGLElement*> filed{};
    for (int r = 0; r < STATION_ROWS; ++r)
        for (int c = 0; c < STATION_PLACES; ++c)
        {
            CGLElement* pStation = At(At(m_apStations, r), c);
            if (pStation == nullptr)
                continue;
            // The floor's band is found by comparing with the band limits themselves: a
            // station placed at m x F can divide out just below m and fall a floor short.
            const float z = pStation->m_fPositionZ;
            // Stations below the first floor level count as floor 0, and those above the top level
            // as the top floor. Example with four floors of 3.0: 6.5 is neither below 3.0 nor at
            // 9.0, the loop steps from 1 to 2 because 6.5 is not below 6.0, and stops there as it
            // is below 9.0.
            int m = 0;
            if (z < F)
                m = 0;
            else if (z >= F * static_cast<float>(n - 1))
                m = n - 1;
            else
                for (m = 1; m < n - 1 && !(z < F * static_cast<float>(m + 1)); ++m)
                {
                }
            const int nRow = 2 * m + (r % 2);
            auto& row = At(filed, nRow);
            const auto it = std::find(row.begin(), row.end(), nullptr);
            // A full row keeps the station where it stood rather than losing it.
            if (it != row.end())
                *it = pStation;
            else if (At(At(filed, r), c) == nullptr)
                At(At(filed, r), c) = pStation;
        }
    m_nEvenStations = m_nOddStations = 0;
    for (int r = 0; r < STATION_ROWS; ++r)
    {
        auto& row = At(filed, r);
        // Lowest first; empty places stay behind the stations.
        for (bool bSwapped = true; bSwapped;)
        {
            bSwapped = false;
            for (int c = 0; c + 1 < STATION_PLACES; ++c)
            {
                CGLElement* a = At(row, c);
                CGLElement* b = At(row, c + 1);
                // The comparison must stay strict: with equality included, two stations at one
                // height would be swapped on each pass and the loop would not end.
                if (a != nullptr && b != nullptr && a->m_fPositionZ > b->m_fPositionZ)
                {
                    std::swap(At(row, c), At(row, c + 1));
                    bSwapped = true;
                }
            }
        }
        for (int c = 0; c < STATION_PLACES; ++c)
        {
            CGLElement* p = At(row, c);
            At(At(m_apStations, r), c) = p;
            // These derived tables let TransferStep test heights without going through the station
            // pointers; an empty place has height 0, so the present flag has to be asked first.
            At(At(m_afStationHeight, r), c) = p ? p->m_fPositionZ : 0.0f;
            At(At(m_abStationPresent, r), c) = p ? 1 : 0;
            if (p)
                ++(r % 2 == 0 ? m_nEvenStations : m_nOddStations);
        }
    }
}

// Puts a new section at the lowest floor that has an empty row, the even side before the odd one,
// and returns 0 when the section is refused or no row is empty. A side takes at most as many
// stations as there are floors. Filing first makes the counts and the place tested below reflect
// where the stations stand now.
int CGLElevator3::AttachStation(CGLElement* pSection)
{
    // Only in/out sections hand loads over and take them; another kind would hold the loop.
    if (AsStation(pSection) == nullptr || FindStation(pSection, nullptr, nullptr))
        return 0;
    FileStations();
    const int n = m_nNumOfFloors;
    if (m_nEvenStations >= n && m_nOddStations >= n)
        return 0;
    for (int r = 0; r < 2 * n && r < STATION_ROWS; ++r)
    {
        const int nSide = r % 2;
        if ((nSide == 0 ? m_nEvenStations : m_nOddStations) >= n)
            continue;
        // FileStations fills rows from place 0, so testing that place tells whether the row is in
        // use.
        CGLElement*& pPlace = At(At(m_apStations, r), 0);
        if (pPlace != nullptr)
            continue;
        pSection->SetParentDevice(this);
        pSection->SetPlacedDevice(1);
        // Twice the distance of the section's middle from the loop's middle. A section 1.0 long at
        // the default sizes gives 1.0 + 1.3 + 0.8 - 0.075 + 0.25 = 3.275, so it stands 1.6375 to
        // its side. Row 3 has r / 2 = 1 and so stands one floor height up.
        const float d = pSection->m_fLength + m_fCraneLength + m_fPlatformLength -
                        m_fCraneColumnDiameter / 2.0f + 0.25f;
        const float s = nSide == 0 ? -1.0f : 1.0f;
        pSection->SetPosition(0.0f, static_cast<float>(r / 2) * m_fHeightPer1Floor, s * d / 2.0f);
        pSection->SetPlacedDevice(0);
        pPlace = pSection;
        // Files again so that the counts, heights and present flags include the new station at
        // once.
        FileStations();
        return 1;
    }
    return 0;
}

bool CGLElevator3::FindStation(const CGLElement* pStation, int* pRow, int* pPlace) const
{
    // Empty places hold null, so a null argument would otherwise match the first of them.
    if (pStation == nullptr)
        return false;
    for (int r = 0; r < STATION_ROWS; ++r)
        for (int c = 0; c < STATION_PLACES; ++c)
            if (At(At(m_apStations, r), c) == pStation)
            {
                if (pRow)
                    *pRow = r;
                if (pPlace)
                    *pPlace = c;
                return true;
            }
    return false;
}

// The counterpart of FindChildPlace: with the index that gave, a station goes back to its row and
// place. FileStations then files it by height, so it may end up elsewhere than the index says. The
// range test keeps the division and remainder inside the table.
int CGLElevator3::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == 0 || nKind == PLACE_PLATFORM)
        return CGLLoopLift::InsertChildAt(pChild, nKind, nIndex);
    // Kind 1 carries the row times the places per row plus the place.
    if (nKind != 1 || nIndex < 0 || nIndex >= STATION_ROWS * STATION_PLACES)
        return 0;
    At(At(m_apStations, nIndex / STATION_PLACES), nIndex % STATION_PLACES) = pChild;
    FileStations();
    return 1;
}

// Stations are looked for here first; what is not a station is left to the loop lift, which
// answers for the platforms.
int CGLElevator3::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int r = 0, c = 0;
    if (FindStation(pChild, &r, &c))
    {
        *pKind = 1;
        *pIndex = r * STATION_PLACES + c;
        return 1;
    }
    return CGLLoopLift::FindChildPlace(pChild, pKind, pIndex);
}

// Lowering the count removes the stations of the dropped floors from the document, unlike
// RefreshGeometry, which merely detaches them. Going from 4 floors to 2 empties rows 4 to 7.
// Raising the count removes nothing and only refiles.
void CGLElevator3::SetNumOfFloors(int n)
{
    n = std::clamp(n, 1, MAX_FLOORS);
    const int nOld = m_nNumOfFloors;
    for (int r = 2 * n; r < 2 * nOld && r < STATION_ROWS; ++r)
        for (int c = 0; c < nOld && c < STATION_PLACES; ++c)
        {
            // The place is emptied before the document is asked to remove the station, so this
            // table no longer names it while the removal runs.
            CGLElement* pStation = std::exchange(At(At(m_apStations, r), c), nullptr);
            if (r < STOP_ROWS && c < STOP_PLACES)
                At(At(m_anStopPlatform, r), c) = -1;
            if (pStation != nullptr && m_pDocument != nullptr)
                m_pDocument->RemoveElement(pStation, 1);
        }
    m_nNumOfFloors = n;
    FileStations();
}

// Keeps as many floors as the frame can carry: floor H needs H floor heights plus one column
// diameter. With floors of 3.0, diameter 0.15 and a frame of 4.5, floor 1 needs 3.15 and fits,
// while floor 2 needs 6.15 and is dropped with those above it. The small allowance keeps a floor
// whose level equals the frame height but for rounding. Floor 0 is not tested, so one floor
// remains.
void CGLElevator3::RefreshGeometry()
{
    m_nNumOfFloors = std::clamp(m_nNumOfFloors, 1, MAX_FLOORS);
    for (int H = 1; H < m_nNumOfFloors; ++H)
    {
        const float fLevel = static_cast<float>(H) * m_fHeightPer1Floor + m_fCraneColumnDiameter;
        if (fLevel <= m_fCraneHeight + 0.00001f)
            continue;
        // The floors above the frame go; their stations stay in the model, unattached. A stop
        // or transfer at one of them ends with it, as at a place beyond the H served on each
        // kept row: the step serves only the rows and places of the floors kept, and a stop
        // left elsewhere would hold the loop for good.
        for (int r = 0; r < STOP_ROWS; ++r)
            for (int c = r < 2 * H ? H : 0; c < STOP_PLACES; ++c)
            {
                // The entry is the index of the platform that stopped, so the platform's unloading
                // mark is cleared before the entry is overwritten. Example for two floors kept:
                // rows 0 to 3 lose their places from 2 on, later rows lose all of theirs.
                std::int32_t& nStop = At(At(m_anStopPlatform, r), c);
                if (nStop >= 0 && nStop < MAX_PLATFORMS)
                    At(m_abUnloading, nStop) = 0;
                nStop = -1;
                At(At(m_afTransferTime, r), c) = 0.0f;
                if (std::exchange(At(At(m_apTransferLoad, r), c), nullptr) != nullptr)
                    m_nLoadsOnBoard = std::max(m_nLoadsOnBoard - 1, 0);
            }
        for (int r = 2 * H; r < STATION_ROWS; ++r)
            for (int c = 0; c < STOP_PLACES; ++c)
                At(At(m_apStations, r), c) = nullptr;
        m_nNumOfFloors = H;
        break;
    }
    FileStations();
}

// ---- Circulation ----

int CGLElevator3::CountStops() const
{
    int nStops = 0;
    for (const auto& row : m_anStopPlatform)
        for (int p : row)
            nStops += p >= 0 ? 1 : 0;
    return nStops;
}

// Does one of two things per step: with the loop stopped it serves the stops, otherwise it moves
// the loop and looks for platforms that reached a station during the move. When the last stop ends
// the loop does not move until the next step. Several platforms may stop in one step, and the loop
// waits for all of them.
int CGLElevator3::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float fLength = GetLoopLength();
    FileStations();
    const int n = std::clamp(m_nNumOfFloors, 1, MAX_FLOORS);
    if (m_nCirculationMode == MODE_STOPPED)
    {
        for (int r = 0; r < 2 * n; ++r)
            for (int c = 0; c < n; ++c)
                if (At(At(m_anStopPlatform, r), c) >= 0)
                    ServeStop(r, c, fDt);
        if (CountStops() == 0)
        {
            m_nCirculationMode = MODE_CIRCULATING;
            m_nExtraFlag = 0;
        }
        return 1;
    }
    const float fTravel = fDt * m_fVerticalSpeed;
    AdvanceLoop(fTravel, fLength);
    // A loop that does not move reaches no station. Without this return, the allowance below would
    // let a platform standing just under a station stop there with no travel at all.
    if (m_fVerticalSpeed <= 0.0f)
        return 1;
    const float fTop = m_fCraneHeight - m_fCraneColumnDiameter;
    for (int p = 0; p < m_nPlatformCount; ++p)
    {
        int nRun = RUN_RISING;
        const float h = LoopHeight(PlatformLoopCoordinate(p), &nRun, nullptr);
        if (nRun == RUN_RISING || nRun == RUN_TOP)
        {
            // The rising side and the top serve the even rows, the falling side and the bottom the
            // odd ones; a side without stations needs no search.
            if (m_nEvenStations < 1)
                continue;
            for (int r = 2 * n - 2; r >= 0; r -= 2)
                for (int c = n - 1; c >= 0; --c)
                {
                    if (!At(At(m_abStationPresent, r), c))
                        continue;
                    const float v = At(At(m_afStationHeight, r), c);
                    // True in the step in which the platform reaches or passes the station height.
                    // At 0.7 m/s and a step of 0.1 s the travel is 0.07: a platform now at 3.04
                    // passed the station at 3.0, as 0.04 is less than 0.07. One step later, at
                    // 3.11, it is already too far on. The 0.0001 lets a platform that rounding
                    // left just short count as arrived.
                    if (v >= 0.0f && (v <= h || v - h <= 0.0001f) && fTravel > h - v)
                        ConsiderStop(r, c, p);
                }
        }
        else
        {
            if (m_nOddStations < 1)
                continue;
            for (int r = 1; r <= 2 * n - 1; r += 2)
                for (int c = 0; c < n; ++c)
                {
                    if (!At(At(m_abStationPresent, r), c))
                        continue;
                    const float v = At(At(m_afStationHeight, r), c);
                    // The mirror of the test above, for platforms coming down. Stations above the
                    // top run are left out, since a platform entering the falling run would not
                    // have passed them.
                    if (v <= fTop && h <= v && fTravel > v - h)
                        ConsiderStop(r, c, p);
                }
        }
    }
    return 1;
}

// Decides whether platform p halts at a station it has just reached. A loaded one halts where its
// destination names the station and the load is shorter than the room offered; without enough room
// it goes round again. An empty one halts where a load is ready, and at the first station it meets
// when nothing is on board, which brings an idle loop to rest.
void CGLElevator3::ConsiderStop(int nRow, int nPlace, int p)
{
    CGLIOSection* pStation = AsStation(At(At(m_apStations, nRow), nPlace));
    if (pStation == nullptr)
        return;
    bool bStop = false;
    if (CGLElement* pLoad = At(m_apPlatformLoad, p))
        // The name compared is the one a look-up of the destination would find.
        bStop = pLoad->m_strDestination == pStation->m_strName &&
                pLoad->m_fLength < pStation->GetOutputRoom(this, pLoad);
    else
        bStop = pStation->GetActionTime(this, nullptr) == 0.0f || m_nLoadsOnBoard == 0;
    if (!bStop)
        return;
    // Recording the stop also stops the whole loop, since all platforms share one position.
    At(At(m_anStopPlatform, nRow), nPlace) = p;
    m_nCirculationMode = MODE_STOPPED;
}

// Asks whether a load is ready at a station where no platform stands; ServeStop uses it to wake an
// idle loop. A station with a platform already before it is left out, as moving the loop would
// take that platform away.
bool CGLElevator3::AnyUncoveredWaitingStation() const
{
    for (int r = 0; r < STOP_ROWS; ++r)
        for (int c = 0; c < STOP_PLACES; ++c)
        {
            CGLIOSection* pStation = AsStation(At(At(m_apStations, r), c));
            if (pStation != nullptr && At(At(m_anStopPlatform, r), c) < 0 &&
                pStation->GetActionTime(const_cast<CGLElevator3*>(this), nullptr) == 0.0f)
                return true;
        }
    return false;
}

// Takes one stop a step further. A loaded platform hands its load over, then the stop stays until
// the transfer time has run; an empty one stays while the station has a load ready. With nothing
// on board the platform rests. Setting the entry to -1 ends the stop, and TransferStep starts the
// loop once no entry is left.
void CGLElevator3::ServeStop(int nRow, int nPlace, float fDt)
{
    std::int32_t& nStop = At(At(m_anStopPlatform, nRow), nPlace);
    const int p = nStop;
    CGLIOSection* pStation = AsStation(At(At(m_apStations, nRow), nPlace));
    if (pStation == nullptr || p < 0 || p >= MAX_PLATFORMS)
    {
        nStop = -1;
        return;
    }
    CGLElement*& pTransfer = At(At(m_apTransferLoad, nRow), nPlace);
    float& fTransferTime = At(At(m_afTransferTime, nRow), nPlace);
    if (CGLElement* pLoad = At(m_apPlatformLoad, p))
    {
        // A load whose destination changed since the stop was made rides on; holding the loop
        // for it would stop the elevator for good.
        if (pLoad->m_strDestination != pStation->m_strName)
        {
            nStop = -1;
            return;
        }
        // If the station does not take the load, nothing changes and the hand-over is tried again
        // in the next step, with the loop still standing.
        if (pStation->AcceptOutputLoad(pLoad))
        {
            At(m_abUnloading, p) = 1;
            At(m_apPlatformLoad, p) = nullptr;
            // The load has left the platform but is still counted as on board until EndTransfer.
            // This step already counts towards the transfer time.
            pTransfer = pLoad;
            fTransferTime = fDt;
        }
        return;
    }
    // The stop is kept so that the platform stays in front of the station until its load has been
    // handed over.
    if (pStation->GetActionTime(this, nullptr) == 0.0f)
    {
        m_nExtraFlag = 1;
        return;
    }
    if (m_nLoadsOnBoard > 0)
    {
        // Example with a process time of 2.0 and steps of 0.5: the hand-over sets 0.5, three more
        // steps bring 1.0, 1.5 and 2.0, and the step after that ends the transfer. With no
        // transfer here but loads elsewhere on the loop, the stop ends at once so that those loads
        // can travel on.
        if (pTransfer != nullptr && fTransferTime <= pStation->GetProcessTimeLength() - fDt)
        {
            fTransferTime += fDt;
            m_nExtraFlag = 1;
            return;
        }
        EndTransfer(nRow, nPlace, p);
        nStop = -1;
        m_nExtraFlag = 1;
        return;
    }
    // Nothing is on board, so the platform rests here until another station needs one. While the
    // loop is on its way there, empty platforms may halt at stations they pass, since the load
    // count is still 0; such a stop is freed here in the next step.
    if (AnyUncoveredWaitingStation())
        nStop = -1;
    m_nExtraFlag = 1;
}

// The load count goes down only if a transfer was really named, so calling this for a place
// without one, or twice, does not count a load off again. The stop entry itself is left to the
// caller.
void CGLElevator3::EndTransfer(int nRow, int nPlace, int p)
{
    At(At(m_afTransferTime, nRow), nPlace) = 0.0f;
    if (p >= 0 && p < MAX_PLATFORMS)
        At(m_abUnloading, p) = 0;
    if (std::exchange(At(At(m_apTransferLoad, nRow), nPlace), nullptr) != nullptr)
        m_nLoadsOnBoard = std::max(m_nLoadsOnBoard - 1, 0);
}

// The caller knows the stop by its address alone, so the row and place are found by comparing
// addresses; they are needed to reach the transfer tables, which are laid out alike.
void CGLElevator3::OnStationLoadTaken(std::int32_t* pStop, int p)
{
    // A station given a load while its own waited hands that one over before the delivery's
    // time is up: the delivery ends with the stop, or it would count as on board for good and
    // the empty loop would never come to rest.
    for (int r = 0; r < STOP_ROWS; ++r)
        for (int c = 0; c < STOP_PLACES; ++c)
            if (&At(At(m_anStopPlatform, r), c) == pStop)
            {
                EndTransfer(r, c, p);
                return;
            }
}

std::int32_t* CGLElevator3::StopOf(const CGLElement* pStation)
{
    // The stop the const question finds, in a lift that may change it.
    return const_cast<std::int32_t*>(std::as_const(*this).StopOf(pStation));
}

const std::int32_t* CGLElevator3::StopOf(const CGLElement* pStation) const
{
    int r = 0, c = 0;
    // The station may stand at a row or place the stop table does not have; it then has no stop to
    // point at.
    if (!FindStation(pStation, &r, &c) || r >= STOP_ROWS || c >= STOP_PLACES)
        return nullptr;
    return &At(At(m_anStopPlatform, r), c);
}

// Empties the stop and transfer tables only. The unloading marks and the load count depend on
// them, so a caller has to reset those too, as ResetForRun does.
void CGLElevator3::ClearStops()
{
    for (auto& row : m_anStopPlatform)
        row.fill(-1);
    for (auto& row : m_apTransferLoad)
        row.fill(nullptr);
    for (auto& row : m_afTransferTime)
        row.fill(0.0f);
}

// Brings the loop back to an empty, running state. The loop position is not changed, so platforms
// start from where they last stood. Loads in transfer are merely forgotten here, because the
// stations hold them, while loads on platforms are released from the document.
int CGLElevator3::ResetForRun()
{
    ClearStops();
    for (auto& row : m_apStations)
        for (CGLElement* p : row)
            if (CGLIOSection* pStation = AsStation(p))
                pStation->SetHoldingTime(0.0f);
    // Loads still riding belong to no one after the reset: they leave the model with it.
    for (CGLElement*& p : m_apPlatformLoad)
        if (p != nullptr)
        {
            if (m_pDocument != nullptr)
                ReleaseElement(m_pDocument, p);
            p = nullptr;
        }
    m_abUnloading.fill(0);
    m_nLoadsOnBoard = 0;
    m_nCirculationMode = MODE_CIRCULATING;
    // Comes after the tables are cleared, so it has no stops or transfers left to end for floors
    // that do not fit.
    RefreshGeometry();
    return 1;
}

// Removes a deleted element wherever it may be named: work lists, platforms, stations and
// transfers. The load count drops by the number of places that named it.
void CGLElevator3::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr || ForgetCarried(pGone))
        return;
    ForgetInWorkLists(pGone);
    m_nLoadsOnBoard -= ForgetIn(m_apPlatformLoad, pGone);
    for (int r = 0; r < STATION_ROWS; ++r)
        for (int c = 0; c < STATION_PLACES; ++c)
        {
            CGLElement*& p = At(At(m_apStations, r), c);
            if (p == pGone)
                p = nullptr;
            // Read after the place may have been emptied, so a station that is itself being
            // deleted is not called.
            CGLIOSection* pStation = AsStation(p);
            const bool bStop = r < STOP_ROWS && c < STOP_PLACES;
            // The station, as the load's holder, may have heard of it first and forgotten it:
            // the load handed to it whose transfer has not ended is its held load as well.
            if (pStation != nullptr && (pStation->GetHeldLoad() == pGone ||
                                        (bStop && At(At(m_apTransferLoad, r), c) == pGone)))
            {
                // The station forgets the load itself; a load on its other place stays there.
                pStation->SetHoldingTime(0.0f);
                if (bStop)
                    At(At(m_anStopPlatform, r), c) = -1;
            }
        }
    // Must follow the loop above, which still compares the transfer entries with the deleted
    // element to find the stop that has to end.
    for (auto& row : m_apTransferLoad)
        m_nLoadsOnBoard -= ForgetIn(row, pGone);
    // The count is held at 0, since both empty platforms and resting stops depend on comparing it
    // with 0.
    m_nLoadsOnBoard = std::max(m_nLoadsOnBoard, 0);
    CGLElement::OnElementDeleted(pGone);
}

// Builds the list of what goes with the elevator: loads on platforms, stations and loads in
// transfer. The latter are looked up in the list first, since a load may be in it already.
void CGLElevator3::DeleteHeldObjects()
{
    CElementList held = HeldForDeletion();
    Append(held, m_apPlatformLoad);
    for (const auto& row : m_apStations)
        Append(held, row);
    // Loads in transfer, each marked once.
    for (const auto& row : m_apTransferLoad)
        for (CGLElement* p : row)
            if (p != nullptr && std::find(held.begin(), held.end(), p) == held.end())
                held.push_back(p);
    MarkForDeletion(held);
}

// ---- Drawing ----

void CGLElevator3::DrawPlatforms(CQoremuView* pView, int bBody, int bChildren) const
{
    const float D = m_fCraneColumnDiameter;
    const float fLift = D / 2.0f + m_fCraneBaseHeight;
    for (int p = 0; p < m_nPlatformCount; ++p)
    {
        int nRun = RUN_RISING;
        float b = 0.0f;
        const float h = LoopHeight(PlatformLoopCoordinate(p), &nRun, &b);
        // A negative distance across means a coordinate beyond the end of the loop, as can happen
        // when the frame was made smaller after the position was set; there is no place to draw
        // such a platform.
        if (nRun == RUN_BOTTOM && b < 0.0f)
            continue;
        glPushMatrix();
        // The box is drawn around its middle, so half its thickness is taken off to bring its top
        // to the loop height. Across, the distance is shifted to run from -0.575 to 0.575 at the
        // default sizes, which puts the rising side on the negative side, where AttachStation
        // places even rows.
        glTranslatef(0.0f, fLift + h - m_fPlatformHeight / 2.0f,
                     D / 2.0f + b - m_fCraneLength / 2.0f);
        if (bBody)
        {
            // Named again: the load of the platform before named itself.
            glLoadName(static_cast<GLuint>(m_nId));
            ElevatorParts::SetColour(this, m_fColor2R, m_fColor2G, m_fColor2B);
            DrawBox(m_fPlatformWidth, m_fPlatformHeight, m_fPlatformLength, 1);
        }
        if (bChildren)
            if (CGLElement* pLoad = At(m_apPlatformLoad, p))
            {
                // Moves from the middle of the platform to 0.05 above its top; the turn comes
                // after it, so the shift stays vertical and the load turns on the spot.
                glTranslatef(0.0f, m_fPlatformHeight / 2.0f + 0.05f, 0.0f);
                glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
                pLoad->Draw(pView);
            }
        glPopMatrix();
    }
}

void CGLElevator3::Draw(CQoremuView* pView) const
{
    int bChildren = 1, bBody = 1;
    BeginDraw(pView, bChildren, bBody);
    glLoadName(static_cast<GLuint>(m_nId));
    const float D = m_fCraneColumnDiameter, CL = m_fCraneLength, T = m_fBeamThickness;
    const float fBase = m_fCraneBaseHeight;
    if (bBody)
    {
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        // Base boxes at the two ends of the loop, columns at its corners, beams joining them.
        for (float y : {-CL / 2.0f, CL / 2.0f})
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, y);
            DrawBoxOnBase(m_fCraneBaseLength, fBase, m_fCraneBaseWidth, 1);
            for (float x : {-m_fPlatformWidth / 2.0f, m_fPlatformWidth / 2.0f})
            {
                glPushMatrix();
                glTranslatef(x, fBase, 0.0f);
                DrawBoxOnBase(D, m_fCraneHeight, D, 1);
                glPopMatrix();
            }
            glPopMatrix();
        }
        for (float x : {-m_fPlatformWidth / 2.0f, m_fPlatformWidth / 2.0f})
            for (float fLevel : {fBase, fBase + m_fCraneHeight - T})
            {
                glPushMatrix();
                glTranslatef(x, fLevel, 0.0f);
                DrawBoxOnBase(D, T, CL, 1);
                glPopMatrix();
            }
        // Floor markers on the four columns.
        ElevatorParts::SetColour(this, 1.0f, 0.0f, 0.0f);
        for (int H = 0; H < m_nNumOfFloors; ++H)
        {
            const float fLevel = static_cast<float>(H) * m_fHeightPer1Floor;
            for (float x : {-m_fPlatformWidth / 2.0f, m_fPlatformWidth / 2.0f})
                for (float y : {-CL / 2.0f, CL / 2.0f})
                {
                    glPushMatrix();
                    // Raised by half a column and the base height, the same lift as for the
                    // platforms, so a platform's top meets the marker when it is at that floor.
                    // The marker is 0.02 wider than the column, which keeps it visible outside it.
                    glTranslatef(x, fLevel + D / 2.0f + fBase, y);
                    DrawBox(D + 0.02f, T, D + 0.02f, 1);
                    glPopMatrix();
                }
        }
    }
    // The platforms follow the body answer and their loads the children answer: an elevator
    // whose body waits for the translucent pass still shows its loads in the opaque one.
    if (bBody || bChildren)
        DrawPlatforms(pView, bBody, bChildren);
    // No redraw mark is passed on to the stations: nothing of theirs reads it.
    if (bChildren)
        for (int r = 0; r < STATION_ROWS; ++r)
            for (CGLElement* pStation : At(m_apStations, r))
            {
                if (pStation == nullptr)
                    continue;
                const float fShift = (CL - 1.3f) / 2.0f;
                glPushMatrix();
                glTranslatef(0.0f, D / 2.0f + fBase - pStation->m_fHeight,
                             r % 2 == 0 ? -fShift : fShift);
                pStation->Draw(pView);
                glPopMatrix();
            }
    // Pairs with the matrix that BeginDraw leaves pushed, not with a push in this method; an early
    // return would leave the stack unbalanced.
    glPopMatrix();
}

// ---- Archive ----

void CGLElevator3::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(ELEVATOR3_VERSION, "CGLElevator3");
    // Counts, mode and stop entries index the fixed tables: a value outside them (or a newer
    // record) is refused as damaged rather than read past the tables.
    if (nVer < ELEVATOR3_V0)
        ThrowDamagedRecord("CGLElevator3", "version " + std::to_string(nVer));
    // The order of this list is part of the record; sorting it or adding to it would shift what
    // follows.
    for (float* p :
         {&m_fOwnColor1B, &m_fOwnColor1G, &m_fOwnColor1R, &m_fCraneBaseHeight, &m_fCraneBaseLength,
          &m_fCraneBaseWidth, &m_fCraneColumnDiameter, &m_fCraneHeight, &m_fLoopPosition,
          &m_fVerticalSpeed, &m_fPlatformHeight, &m_fPlatformLength, &m_fPlatformWidth,
          &m_fOwnColor3B, &m_fOwnColor3G, &m_fOwnColor3R})
        ar.Field(*p);
    ar.Field(m_nCirculationMode);
    if (!bStoring && m_nCirculationMode != MODE_CIRCULATING && m_nCirculationMode != MODE_STOPPED)
        ThrowDamagedRecord("CGLElevator3",
                           "circulation mode " + std::to_string(m_nCirculationMode));
    if (nVer >= ELEVATOR3_V3_STATIONS)
    {
        for (int r = 0; r < STATION_ROWS; ++r)
            for (int c = 0; c < STATION_PLACES; ++c)
            {
                // Flags and heights are stored although they can be derived; FileStations works
                // them out again after loading.
                ar.Field(At(At(m_abStationPresent, r), c));
                ar.Field(At(At(m_afStationHeight, r), c));
                ar.Field(At(At(m_apStations, r), c));
            }
    }
    else
    {
        for (auto& row : m_apStations)
            row.fill(nullptr);
        for (int r = 0; r < STOP_ROWS; ++r)
        {
            // An older record has one station per row, which goes to place 0; the other places
            // were emptied above.
            CGLElement*& p = At(At(m_apStations, r), 0);
            ar.Field(p);
            if (CGLIOSection* pStation = AsStation(p); pStation && pStation->GetHoldingTime() > 0)
                pStation->SetHoldingTime(0.0f);
        }
    }
    ar.Field(m_nNumOfFloors);
    ar.Field(m_fHeightPer1Floor);
    ar.Field(nVer, ELEVATOR3_V1_SPARE, m_nSpare);
    if (!bStoring && (m_nNumOfFloors < 1 || m_nNumOfFloors > MAX_FLOORS))
        ThrowDamagedRecord("CGLElevator3", "floor count " + std::to_string(m_nNumOfFloors));
    // A record before version 2 brings just 20 loads, so the places after them have to be empty
    // beforehand.
    if (!bStoring)
        m_apPlatformLoad.fill(nullptr);
    const int nLoads = nVer >= ELEVATOR3_V2_PLATFORMS ? MAX_PLATFORMS : 20;
    for (int p = 0; p < nLoads; ++p)
        ar.Field(At(m_apPlatformLoad, p));
    SerializeMessageLists(ar, "CGLElevator3");
    if (nVer >= ELEVATOR3_V2_PLATFORMS)
    {
        for (float* p : {&m_fCraneLength, &m_fPitDepth, &m_fBeamThickness})
            ar.Field(*p);
        ar.Field(m_nPlatformCount);
        ar.Field(m_nLoadsOnBoard);
        if (!bStoring && (m_nPlatformCount < 0 || m_nPlatformCount > MAX_PLATFORMS))
            ThrowDamagedRecord("CGLElevator3",
                               "platform count " + std::to_string(m_nPlatformCount));
        // The largest count possible is one load on each platform and one in transfer at each stop
        // place, as both kinds count as on board.
        if (!bStoring &&
            (m_nLoadsOnBoard < 0 || m_nLoadsOnBoard > MAX_PLATFORMS + STOP_ROWS * STOP_PLACES))
            ThrowDamagedRecord("CGLElevator3", "loads on board " + std::to_string(m_nLoadsOnBoard));
    }
    if (nVer >= ELEVATOR3_V3_STATIONS)
    {
        ar.Dropped<std::int32_t>(nVer, ELEVATOR3_V3_STATIONS, ELEVATOR3_V4_TRANSFERS);
        ar.Field(m_fWaitTime);
        for (std::int32_t& b : m_abUnloading)
        {
            ar.Field(b);
            ar.Dropped<CGLElement*>(nVer, ELEVATOR3_V3_STATIONS, ELEVATOR3_V4_TRANSFERS);
        }
        for (auto& row : m_anStopPlatform)
            for (std::int32_t& p : row)
            {
                ar.Field(p);
                // -1 is a valid entry here, meaning no platform; other values have to be platform
                // indices.
                if (!bStoring && (p < -1 || p >= MAX_PLATFORMS))
                    ThrowDamagedRecord("CGLElevator3", "stop platform " + std::to_string(p));
            }
    }
    if (nVer >= ELEVATOR3_V4_TRANSFERS)
        for (int r = 0; r < STOP_ROWS; ++r)
            for (int c = 0; c < STOP_PLACES; ++c)
            {
                ar.Field(At(At(m_apTransferLoad, r), c));
                ar.Field(At(At(m_afTransferTime, r), c));
            }
    SerializeRequests(ar);
    if (bStoring)
        return;
    // Set from the frame height just read, so the two heights agree whatever the base part of the
    // record held.
    m_fHeight = m_fCraneHeight;
    // Default pit depth 0.8 gives a position of -0.8. A record before version 2 has no pit depth,
    // so the value the element already has is used.
    if (nVer < ELEVATOR3_V5_OWN_POSITION)
        m_fPositionZ = -m_fPitDepth;
    // The floor limit waits until the stations the record names are read too.
    if (auto* pReg = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
        pReg->AddPostLoadFixup(this);
}

// Runs the floor limit that Serialize put off: dropping floors and filing need the stations' own
// heights, which are not known until they have been read.
void CGLElevator3::AfterLoad()
{
    CGLElement::AfterLoad();
    RefreshGeometry();
}

// ---- Properties ----

void CGLElevator3::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator3;
    ElevatorParts::AddLiftClassRows(*this, list);
    // The overall size follows from the frame and platform sizes, so these rows are taken out
    // again after the shared rows were added.
    for (const char* psz : {"Length", "Height", "Width"})
        RemovePropertyByName(list, psz);
    ElevatorParts::AddCraneBaseRows<E>(list);
    ElevatorParts::AddOwnColourRows<E>(list);
    AddSpeedProperty(list, "VerticalSpeed", &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    ElevatorParts::AddPlatformAndColumnRows<E>(list, "CraneHeight");
    AddIntProperty(list, "NumOfFloors", &E::GetNumOfFloors, &E::SetNumOfFloorsProperty);
}

void CGLElevator3::GetStandardProperties(CPropertyList& list)
{
    using E = CGLElevator3;
    BuildStandardProperties(list);
    // The groups are removed and some added anew with this elevator's own rows. The names are
    // keys, so their spelling has to match the one used when the groups were built.
    for (const char* psz : {"Dimention", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    // The setter drops floors that no longer fit, so editing a size here can also change the floor
    // count.
    AddLengthProperty(dim, "CraneHeight", &E::GetCraneHeight, &E::SetCraneHeight);
    AddLengthProperty(dim, "CraneLength", &E::GetCraneLength, &E::SetCraneLength);
    AddLengthProperty(dim, "CraneColumnDiameter", &E::GetCraneColumnDiameter,
                      &E::SetCraneColumnDiameter);
    AddLengthProperty(dim, "HeightPer1Floor", &E::GetHeightPer1Floor, &E::SetHeightPer1Floor);
    CPropertyList& base = AddPropertyGroup(list, "Dimention-CraneBase", "Dimention")->GetChildren();
    ElevatorParts::AddCraneBaseRows<E>(base);
    CPropertyList& platform =
        AddPropertyGroup(list, "Dimention-Platform", "Dimention-CraneBase")->GetChildren();
    ElevatorParts::AddPlatformSizeRows<E>(platform, "");
    AddIntProperty(platform, "Count", &E::GetPlatformCount, &E::SetPlatformCount);
    AddSpeedProperty(list, "Speed", &E::GetVerticalSpeed, &E::SetVerticalSpeed, "Color2");
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

// ---- Type defaults ----

float CGLElevator3::ParseProfileValue(const std::string& str)
{
    return static_cast<float>(ProfileTextToNumber(str));
}

std::string CGLElevator3::FormatProfileValue(float f)
{
    return FormatProfileNumber(f);
}

// The key texts have to be the same as those in ReadProfileDefaults, or a value written would not
// be found again.
void CGLElevator3::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileSpeed(s, f, "CraneSpeed", m_fVerticalSpeed);
    WriteProfileFloat(s, f, "CraneBaseLength", m_fCraneBaseLength);
    WriteProfileFloat(s, f, "CraneBaseHeight", m_fCraneBaseHeight);
    WriteProfileFloat(s, f, "CraneBaseWidth", m_fCraneBaseWidth);
    WriteProfileFloat(s, f, "CraneHeight", m_fCraneHeight);
    WriteProfileFloat(s, f, "CranePlatformLength", m_fPlatformLength);
    WriteProfileFloat(s, f, "CranePlatformHeight", m_fPlatformHeight);
    WriteProfileFloat(s, f, "CranePlatformWidth", m_fPlatformWidth);
    WriteProfileFloat(s, f, "CraneLength", m_fCraneLength);
    WriteProfileFloat(s, f, "CraneColumnDiameter", m_fCraneColumnDiameter);
    WriteProfileFloat(s, f, "HeightPer1Floor", m_fHeightPer1Floor);
    WriteProfileFloat(s, f, "PlatformCount", static_cast<float>(m_nPlatformCount));
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
}

// Values go through the setters, so those for frame height and column diameter also adjust the
// floors as they are read.
void CGLElevator3::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElevator3;
    SyncProfileSpeed(s, f, "CraneSpeed", this, &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    SyncProfileFloat(s, f, "CraneBaseLength", this, &E::GetCraneBaseLength, &E::SetCraneBaseLength);
    SyncProfileFloat(s, f, "CraneBaseHeight", this, &E::GetCraneBaseHeight, &E::SetCraneBaseHeight);
    SyncProfileFloat(s, f, "CraneBaseWidth", this, &E::GetCraneBaseWidth, &E::SetCraneBaseWidth);
    SyncProfileFloat(s, f, "CraneHeight", this, &E::GetCraneHeight, &E::SetCraneHeight);
    SyncProfileFloat(s, f, "CranePlatformLength", this, &E::GetPlatformLength,
                     &E::SetPlatformLength);
    SyncProfileFloat(s, f, "CranePlatformHeight", this, &E::GetPlatformHeight,
                     &E::SetPlatformHeight);
    SyncProfileFloat(s, f, "CranePlatformWidth", this, &E::GetPlatformWidth, &E::SetPlatformWidth);
    SyncProfileFloat(s, f, "CraneLength", this, &E::GetCraneLength, &E::SetCraneLength);
    SyncProfileFloat(s, f, "CraneColumnDiameter", this, &E::GetCraneColumnDiameter,
                     &E::SetCraneColumnDiameter);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileBool(s, f, "PalletVisible", this, &CGLElement::SetShowMark1, true);
}

// Binds both directions to the same section, so what is written for this type is what a new
// elevator reads.
void CGLElevator3::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ELEVATOR3_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}
