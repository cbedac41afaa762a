// The vertical buffer of the storage system: sections on two sides, the platform's phases, the
// choice of the receiving section, motion bands, archive and type defaults.
#include "devices/cranes/GLReserver.h"

#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

// Runs a platform that rides up and down a column and carries one load at a time between sections
// on two sides. A call arrives through GetFreeRoom or as a queued transport instruction, and
// TransferStep brings the platform to the caller. AddBox or AddBoxFrom then takes the load over
// and fixes its exit section, and later steps centre it, carry it and put it across. The phase in
// m_nReserverState decides which of these may happen, so each entry point tests it first. m_Motion
// works out the height and m_fPlatformPosition is the copy that drawing, load placing and the next
// trip start from, so the two must be kept in step.
IMPLEMENT_SERIAL(CGLReserver, CGLElement, VERSIONABLE_SCHEMA | 2)

void RegisterReserverClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLReserver>();
}

namespace
{
// Versions of the reserver's record: each added what its line says.
enum : int
{
    RESERVER_V1 = 1,                // phase, sections, platform, speed, dimensions, messages
    RESERVER_V2_MOTION = 2,         // + take and put times, braking, slow end, load offset, motion
    RESERVER_V3_ELEMENT_COLOUR = 3, // the colours kept by the element (older: six floats here)
    RESERVER_V4_EXITS = 4,          // + last side-0 exit, archived value
    RESERVER_V5_LEVELS = 5,         // sections of every level (older: 20)
    RESERVER_V6_KEEP_LOCATION = 6,  // + keep location
    RESERVER_V7_PLACE = 7,          // placed at its column (older: 0.8 further back, sections
                                    //   fixed up after loading)
    RESERVER_V8_COLUMN_SIDE = 8,    // + column side
    RESERVER_V9_BAND_TABLES = 9,    // + motion band tables (older: one band)
    RESERVER_V10_EXIT_SECTION = 10, // + last track indexes, exit section; an old reference and
                                    //   a word gone
    RESERVER_VERSION = RESERVER_V10_EXIT_SECTION,
};
// The version written by Serialize and the constant in the class must be raised together; if one
// is forgotten the build stops here.
static_assert(RESERVER_VERSION == CGLReserver::VERSION);

// Defaults per table (speed .. slow-end time), empty and loaded platform.
constexpr float kEmpty[7] = {3.0f, 0.4f, 0.0f, 0.0f, 0.4f, 0.05f, 1.0f};
// The entries are picked by the table index that Table(bLoaded, k) uses, so both rows must keep
// that order. A loaded platform starts with lower figures: speed 2.0 against 3.0, acceleration and
// braking 0.2 against 0.4.
constexpr float kLoaded[7] = {2.0f, 0.2f, 0.0f, 0.0f, 0.2f, 0.05f, 1.0f};
// The same limit holds when messages are queued and when a record is read, so a list that was
// allowed to grow in a run can also be loaded again.
constexpr std::uint32_t RESERVER_MAX_MESSAGES = 10001;

// The word UNKNOWN counts as no name, just like an empty string; a load marked so gets its exit by
// the other rules of ChooseExitSection.
bool ReserverIsGiven(const std::string& str)
{
    return !str.empty() && str != "UNKNOWN";
}

// A missing parameter gives a static empty string, so the returned reference stays valid after the
// call. An instruction without a destination name therefore leaves m_strDestination empty, which
// EndCallFor treats as matching nobody.
const std::string& TextOf(const CMessage& message, std::string_view strName)
{
    static const std::string kNone;
    const CMessageParam* p = message.FindParam(strName);
    return p != nullptr ? p->GetString() : kNone;
}

// For lists that own their messages. The list is emptied after the deletes so that no freed
// pointer stays behind, and a second call finds nothing to do.
void DeleteAll(std::vector<CMessage*>& list)
{
    for (CMessage* p : list)
        delete p;
    list.clear();
}
} // namespace

CGLReserver::CGLReserver()
{
    // The class is named because virtual dispatch does not reach a derived class from a
    // constructor; a class derived from this one has to run its own set-up itself.
    CGLReserver::InitializeElement();
}

CGLReserver::~CGLReserver()
{
    // The three message lists are owned here and are freed in every case, while the sections and
    // the load below are removed just when the document is not closing.
    DeleteAll(m_TransportRequests);
    DeleteAll(m_ReportMessages);
    DeleteAll(m_UpdateMessages);
    // Removed alone, the reserver takes its sections and its load with it.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        // Each slot is emptied before its section is removed, so code that runs during the removal
        // cannot reach the section through this half-destroyed object.
        for (auto* pSide : {&m_Side0, &m_Side1})
            for (CGLIOSection2*& p : *pSide)
                if (CGLIOSection2* pSection = std::exchange(p, nullptr))
                {
                    // A section that has meanwhile been linked to another parent keeps that link.
                    if (pSection->GetParentDevice() == this)
                        pSection->SetParentLink(nullptr);
                    m_pDocument->RemoveElement(pSection, 1);
                }
        if (CGLElement* pLoad = std::exchange(m_pHeldObject2, nullptr))
        {
            pLoad->SetParentLink(nullptr);
            m_pDocument->RemoveElement(pLoad, 1);
        }
    }
}

void CGLReserver::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nProfileIndex = 0;
    // Gives every motion table one band with its default. This has to come before
    // ApplyMotionSettings, because Band would otherwise make up an entry of zero for an empty
    // table.
    SetProfileCount(1, 1);
    m_ProfileCaptions = {LoadResourceString(786)};
    m_nReserverState = PHASE_IDLE;
    m_nLastSide0Exit = -1;
    m_nArchivedValue = 0;
    m_bKeepLocation = 0;
    m_Side0.fill(nullptr);
    m_Side1.fill(nullptr);
    m_TrackSystems0.fill(nullptr);
    m_TrackSystems1.fill(nullptr);
    // -1 means that no track system has been used yet on that side, so the first search starts at
    // entry 0.
    m_nLastTrackIndex[0] = m_nLastTrackIndex[1] = -1;
    m_pExitSection = nullptr;
    m_fPlatformPosition = m_fTargetHeight = 0.0f;
    m_nExitLevel = 0;
    m_fTakeTime = m_fPutTime = 1.0f;
    m_fLoadOffset = 0.0f;
    m_fCraneHeight = 5.0f;
    m_fPlatformLength = 1.2f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 1.1f;
    m_fColumnDiameter = 0.15f;
    m_fRack1stLevelHeight = 0.25f;
    m_fLevelPitch = 1.0f;
    m_fCellLength = m_fCellWidth = 1.0f;
    // 0 leaves the column to the side found by ComputeColumnSide. In Draw, 1 forces the positive z
    // side and 2 the negative one.
    m_nColumnSide = 0;
    m_nAutoColumnSide = 1;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    SetColor1(0.5f, 0.5f, 0.1f);
    ApplyMotionSettings();
    // Comes last so that stored type defaults replace the values set above rather than being
    // overwritten by them.
    LoadTypeDefaults(this);
}

// ---- Motion ----

float& CGLReserver::Band(std::vector<float>& table)
{
    // An empty table gets one zero entry, so that a reference can be returned.
    if (table.empty())
        table.resize(1, 0.0f);
    // The index is held inside the band count and then inside the table, so a table shorter than
    // the count still gives its last entry. With index 3 and two bands, entry 1 is used. The clamp
    // needs a count of at least 1, which SetProfileCount keeps.
    const auto i = static_cast<std::size_t>(std::clamp(m_nProfileIndex, 0, m_nProfileCount - 1));
    return table[std::min(i, table.size() - 1)];
}

// With bDefaults every band is reset to the defaults; without it the existing bands keep their
// values and just the added ones are filled in. The 14 tables end up with one entry per band,
// which LoadMotionProfiles relies on when it indexes them.
void CGLReserver::SetProfileCount(int nCount, int bDefaults)
{
    m_nProfileCount = std::clamp(nCount, 1, MAX_BANDS);
    const auto n = static_cast<std::size_t>(m_nProfileCount);
    for (int bLoaded = 0; bLoaded < 2; ++bLoaded)
        for (int k = 0; k < 7; ++k)
        {
            std::vector<float>& t = Table(bLoaded, k);
            if (bDefaults)
                t.assign(n, bLoaded ? kLoaded[k] : kEmpty[k]);
            else
                t.resize(n, bLoaded ? kLoaded[k] : kEmpty[k]);
        }
    // There is one limit more than there are bands, since band i covers trips from limit i to
    // limit i + 1: three bands need four limits.
    if (bDefaults)
        m_BandLimits.assign(n + 1, 0.0f);
    else
        m_BandLimits.resize(n + 1, 0.0f);
}

// Repairs the tables in place and then hands the motion one set of them, the loaded one when a
// load is held and the empty one otherwise. m_pHeldObject2 must therefore be up to date before a
// trip is prepared.
void CGLReserver::LoadMotionProfiles()
{
    const int bLoaded = m_pHeldObject2 != nullptr ? 1 : 0;
    for (int i = 0; i < m_nProfileCount; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        for (int b = 0; b < 2; ++b)
        {
            auto at = [&](int v) -> float& { return Table(b, v)[k]; };
            // Written as a negated comparison so that NaN is replaced as well as zero and negative
            // values. Speed, acceleration and braking must be above zero for a trip to make
            // progress.
            for (int v : {SPEED, ACCEL, DECEL})
                if (!(at(v) > 0.0f))
                    at(v) = b ? kLoaded[v] : kEmpty[v];
            // For the slow stretches zero is a valid setting, so just negative values are put back
            // to a default.
            if (at(SLOW_END_TIME) < 0.0f)
                at(SLOW_END_TIME) = 1.0f;
            if (at(SLOW_END_LENGTH) < 0.0f)
                at(SLOW_END_LENGTH) = 0.05f;
            for (int v : {SLOW_START_LENGTH, SLOW_START_TIME})
                if (at(v) < 0.0f)
                    at(v) = 0.0f;
        }
        auto use = [&](int v) { return static_cast<double>(Table(bLoaded, v)[k]); };
        m_Motion.SetProfile(use(SPEED), use(ACCEL), use(SLOW_START_LENGTH), use(SLOW_START_TIME),
                            use(DECEL), use(SLOW_END_LENGTH), use(SLOW_END_TIME), i);
    }
    // The motion starts again from m_fPlatformPosition, so a caller that may hold an old copy has
    // to refresh it from the motion first, as TakeLoadOnto and ChooseExitAgain do. Otherwise the
    // platform would jump back.
    m_Motion.m_dPosition = m_fPlatformPosition;
}

// Recomputes what is derived from the settings and must run again after one of them changes. It
// also replaces the motion's profile with a simple one made from the empty platform's tables,
// which is why Serialize puts the profiles it has read back afterwards.
void CGLReserver::ApplyMotionSettings()
{
    m_fTakeTime = std::max(m_fTakeTime, 0.0f);
    m_fPutTime = std::max(m_fPutTime, 0.0f);
    m_Motion.SetSimpleProfile(Band(Table(0, SPEED)), Band(Table(0, DECEL)),
                              Band(Table(0, SLOW_END_LENGTH)), Band(Table(0, SLOW_END_TIME)));
    // The load crosses one platform width in the take time: 1.1 wide in a time of 1.0 gives a
    // speed of 1.1. A time of zero would divide by zero, so a speed of 100 stands in and the
    // crossing is nearly immediate.
    m_fTakeSpeed = m_fTakeTime > 0.0f ? m_fPlatformWidth / m_fTakeTime : 100.0f;
    m_fPutSpeed = m_fPutTime > 0.0f ? m_fPlatformWidth / m_fPutTime : 100.0f;
}

// Before every trip, the empty ones too: an empty trip after a loaded one would otherwise run
// with the loaded values the motion still holds.
void CGLReserver::SelectMotionProfile()
{
    // The band is chosen by the length of the trip, so m_fTargetHeight and m_fPlatformPosition
    // must both be set before this call.
    const float d = std::fabs(m_fTargetHeight - m_fPlatformPosition);
    int nBand = m_nProfileCount - 1;
    for (int i = 0; i + 1 < static_cast<int>(m_BandLimits.size()) && i < m_nProfileCount; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        // The first match wins, so a length on a shared limit belongs to the lower band. With
        // limits 0, 2 and 5, a trip of 2 takes band 0, a trip of 3 band 1, and a trip of 9 matches
        // none and keeps the last band.
        if (m_BandLimits[k] <= d && d <= m_BandLimits[k + 1])
        {
            nBand = i;
            break;
        }
    }
    LoadMotionProfiles();
    m_Motion.m_nProfile = nBand;
}

// ---- Sections ----

void CGLReserver::PlaceSection(CGLIOSection2* pSection, int nSide, int nLevel)
{
    (nSide == 0 ? m_Side0 : m_Side1)[static_cast<std::size_t>(nLevel)] = pSection;
    // The level must lie in 0..LEVELS-1 and its slot should be free, because the slot is simply
    // overwritten; the two attach methods pass the lowest free level.
    pSection->SetParentLink(this);
    pSection->m_bPlacedDevice = 0;
    pSection->m_fLength = m_fCellLength;
    pSection->m_fWidth = m_fCellWidth;
    // Must be set before GetHeight is read below, since the section's own height goes into the
    // level it is placed at.
    pSection->m_fHeight = 0.0f;
    // Leaves a gap of 0.1 between platform and section. With a platform 1.1 wide and a cell 1.0
    // long, side 0 gets x = 1.05 + 0.1 = 1.15 and side 1 gets -1.15.
    const float x = nSide == 0 ? (m_fPlatformWidth + m_fCellLength) / 2 + 0.1f
                               : -(m_fCellLength / 2) - m_fPlatformWidth / 2 - 0.1f;
    // The section's top (its Height, 0 here, plus the lift of a lift section) meets the level.
    const float z =
        static_cast<float>(nLevel) * m_fLevelPitch + m_fRack1stLevelHeight - pSection->GetHeight();
    // The second coordinate is the height. With a pitch of 1.0 and a first level at 0.25, level 2
    // puts a section without lift at 2.25.
    pSection->SetLocalPosition(x, z, 0.0f);
    // The turn is relative, so placing a section twice would turn it twice. A side-1 section
    // arrives here with a half turn already added by AttachSection, which makes 180 - 90 = 90
    // degrees in all.
    pSection->RotateBy(0.0f, -90.0f, 0.0f);
}

// Fills the lowest free level first, so a gap left by a deleted section is used again before
// higher levels. Returns 0 when the side is full.
int CGLReserver::AttachSide0Section(CGLIOSection2* pSection)
{
    for (int i = 0; i < LEVELS; ++i)
        if (m_Side0[static_cast<std::size_t>(i)] == nullptr)
        {
            PlaceSection(pSection, 0, i);
            return 1;
        }
    return 0;
}

int CGLReserver::AttachSide1Section(CGLIOSection2* pSection)
{
    for (int i = 0; i < LEVELS; ++i)
        if (m_Side1[static_cast<std::size_t>(i)] == nullptr)
        {
            PlaceSection(pSection, 1, i);
            return 1;
        }
    return 0;
}

// The section's direction picks the side: 0 goes to side 0, 1 goes to side 1, and another value is
// refused. The result is 1 once the section stands on a level.
int CGLReserver::AttachSection(CGLElement* pElement)
{
    auto* pSection = dynamic_cast<CGLIOSection2*>(pElement);
    // A section already on one of the levels would otherwise stand on two.
    if (pSection == nullptr || LevelOf(pSection, nullptr) >= 0)
        return 0;
    int bDone = 0;
    if (pSection->GetDirection() == 0)
        bDone = AttachSide0Section(pSection);
    else if (pSection->GetDirection() == 1)
    {
        pSection->RotateBy(0.0f, 180.0f, 0.0f);
        bDone = AttachSide1Section(pSection);
    }
    if (bDone)
    {
        pSection->SetParentLink(this);
        pSection->m_bPlacedDevice = 0;
    }
    return bDone;
}

// Compares pointers and reads nothing from the element, so it can be asked about an element of
// another kind. pSide is written just on a hit, and a caller that reads it afterwards must have
// set a start value.
int CGLReserver::LevelOf(const CGLElement* pSection, int* pSide) const
{
    if (pSection == nullptr)
        return -1;
    for (int i = 0; i < LEVELS; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        if (m_Side0[k] == pSection || m_Side1[k] == pSection)
        {
            if (pSide != nullptr)
                *pSide = m_Side0[k] == pSection ? 0 : 1;
            return i;
        }
    }
    return -1;
}

// A level out of range gives null, as an empty slot does. A side other than 0 is taken as side 1.
CGLIOSection2* CGLReserver::GetSection(int nSide, int nLevel) const
{
    if (nLevel < 0 || nLevel >= LEVELS)
        return nullptr;
    return (nSide == 0 ? m_Side0 : m_Side1)[static_cast<std::size_t>(nLevel)];
}

// The sides are numbered 1 and 2 here, not 0 and 1 as in GetSection and FindSectionByName: 1
// searches m_Side0 and 2 searches m_Side1. With pLevel null it just tells whether there is a free
// level.
bool CGLReserver::FindFreeLevel(int nSide, int* pLevel) const
{
    if (nSide != 1 && nSide != 2)
        return false;
    const auto& side = nSide == 1 ? m_Side0 : m_Side1;
    for (int i = 0; i < LEVELS; ++i)
        if (side[static_cast<std::size_t>(i)] == nullptr)
        {
            if (pLevel != nullptr)
                *pLevel = i;
            return true;
        }
    return false;
}

CGLIOSection2* CGLReserver::FindSectionByName(const std::string& strName, int nSide) const
{
    if (nSide != 0 && nSide != 1)
        return nullptr;
    // An empty name matches the lowest section present on that side.
    for (CGLIOSection2* p : nSide == 0 ? m_Side0 : m_Side1)
        if (p != nullptr && (strName.empty() || p->m_strName == strName))
            return p;
    return nullptr;
}

int CGLReserver::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    // Kind 0 is left to the base class, and kind 1 stands for a section slot. FindChildPlace gives
    // out the same kinds, so the two must change together.
    if (nKind == 0)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    auto* pSection = dynamic_cast<CGLIOSection2*>(pChild);
    if (nKind != 1 || pSection == nullptr || nIndex < 0 || nIndex >= 2 * LEVELS)
        return 0;
    // The index carries the side flag in its tens: side flag 1 is side 0.
    const int nSide = nIndex / LEVELS == 1 ? 0 : 1;
    // Index LEVELS + 3 means side 0, level 3, while index 3 means side 1, level 3.
    const int nLevel = nIndex % LEVELS;
    if (GetSection(nSide, nLevel) != nullptr)
        return 0;
    (nSide == 0 ? m_Side0 : m_Side1)[static_cast<std::size_t>(nLevel)] = pSection;
    // Just the slot and the parent link are restored. Going through PlaceSection would turn the
    // returning section by another quarter turn and reset its size.
    pSection->SetParentLink(this);
    return 1;
}

int CGLReserver::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int nSide = 0;
    const int nLevel = LevelOf(pChild, &nSide);
    if (nLevel < 0)
    {
        // What is not on a level may still be a child known to the base class; kind -1 is reported
        // when it is not found there either.
        if (CGLElement::FindChildPlace(pChild, pKind, pIndex))
            return 1;
        if (pKind != nullptr)
            *pKind = -1;
        return 0;
    }
    if (pKind != nullptr)
        *pKind = 1;
    if (pIndex != nullptr)
        *pIndex = (nSide == 0 ? LEVELS : 0) + nLevel;
    return 1;
}

// Looks on the side opposite to the one named by the flag, that is where a load coming from the
// flagged side would leave. The first section from the bottom whose next device belongs to a
// linear track system decides.
CGLElement* CGLReserver::FindTrackSystem(int bOtherOfSide1) const
{
    for (CGLIOSection2* p : bOtherOfSide1 ? m_Side0 : m_Side1)
        if (p != nullptr && p->m_pNextDevice != nullptr)
            if (auto* pSystem =
                    dynamic_cast<CGLLinearTrackSystem*>(p->m_pNextDevice->GetParentDevice()))
                return pSystem;
    return nullptr;
}

void CGLReserver::CollectTrackSystems()
{
    for (int nSide = 0; nSide < 2; ++nSide)
    {
        auto& sections = nSide == 1 ? m_Side1 : m_Side0;
        auto& list = nSide == 1 ? m_TrackSystems1 : m_TrackSystems0;
        list.fill(nullptr);
        // The list is packed from entry 0 and is not indexed by level. One system fed by three
        // sections appears three times, and m_nLastTrackIndex counts positions in this list.
        std::size_t n = 0;
        for (CGLIOSection2* p : sections)
            if (p != nullptr && p->GetDirection() == 1 && p->m_pNextDevice != nullptr)
                if (CGLElement* pOwner = p->m_pNextDevice->GetParentDevice())
                    list[n++] = pOwner;
    }
}

// Takes the track system that follows a side-0 section or, failing that, one that leads to a
// side-1 section. It is const because Draw calls it, but it does store its result in
// m_nAutoColumnSide.
void CGLReserver::ComputeColumnSide() const
{
    CGLElement* pSystem = nullptr;
    bool bSide0 = true;
    for (CGLIOSection2* p : m_Side0)
        if (pSystem == nullptr && p != nullptr && p->m_pNextDevice != nullptr)
            pSystem = dynamic_cast<CGLLinearTrackSystem*>(p->m_pNextDevice->GetParentDevice());
    if (pSystem == nullptr)
    {
        bSide0 = false;
        for (CGLIOSection2* p : m_Side1)
            if (pSystem == nullptr && p != nullptr && p->m_pPreviousDevice != nullptr)
                pSystem =
                    dynamic_cast<CGLLinearTrackSystem*>(p->m_pPreviousDevice->GetParentDevice());
    }
    if (pSystem == nullptr)
    {
        // With no track system to go by, the column stands on the positive side.
        m_nAutoColumnSide = 1;
        return;
    }
    CVect3f point(GetLocalX(), m_fPositionZ, m_fPositionY);
    pSystem->WorldToLocal(point);
    // The signs of x and z tell in which quarter of the track system's own frame the reserver
    // stands. Found over side 0, a point with x = 2 and z = 3 gives 1, and x = 2 with z = -3 gives
    // -1; found over side 1 the results swap.
    const bool bSame = (point.x >= 0) == (point.z >= 0);
    m_nAutoColumnSide = bSame == bSide0 ? 1 : -1;
}

void CGLReserver::FixUpAfterLoad()
{
    // m_nVersionRead is set by Serialize, so this must run after the record has been read. For
    // older records it brings the sections to depth 0, the same value PlaceSection gives them.
    if (m_nVersionRead >= RESERVER_V7_PLACE)
        return;
    for (auto* pSide : {&m_Side0, &m_Side1})
        for (CGLIOSection2* p : *pSide)
            if (p != nullptr)
                p->m_fPositionY = 0.0f;
}

// Each side is walked through a copy, so a slot that is cleared while its section is being
// selected does not disturb the loop.
void CGLReserver::DeleteHeldObjects()
{
    // Its sections and its load go in the same step; the undo gives them back to their places.
    for (auto* pSide : {&m_Side0, &m_Side1})
        for (CGLIOSection2* p : std::vector<CGLIOSection2*>(pSide->begin(), pSide->end()))
            SelectHeldForDeletion(p);
    SelectHeldForDeletion(m_pHeldObject2);
}

// ---- Run ----

void CGLReserver::ReceiveTransportInstruction(CMessage* pMessage)
{
    // The queue takes over the message and frees it when it is served, cancelled or pushed out.
    // TransferStep serves the oldest one first, once the platform is idle.
    if (pMessage == nullptr)
        return;
    // A flood of instructions must not grow the list without bound: the oldest make room.
    if (m_TransportRequests.size() >= RESERVER_MAX_MESSAGES)
    {
        delete m_TransportRequests.front();
        m_TransportRequests.erase(m_TransportRequests.begin());
    }
    m_TransportRequests.push_back(pMessage);
}

int CGLReserver::ResetForRun()
{
    m_nLastSide0Exit = -1;
    m_nLastTrackIndex[0] = m_nLastTrackIndex[1] = -1;
    m_nReserverState = PHASE_IDLE;
    m_pExitSection = nullptr;
    DeleteMessages(this, m_TransportRequests, true);
    ReleaseElement(m_pDocument, m_pHeldObject2);
    m_fPlatformPosition = 0.0f;
    // Position and target are set to the same height, so the motion has no old trip left to
    // finish.
    m_Motion.m_dPosition = m_Motion.m_dTarget = 0.0;
    m_fLoadOffset = 0.0f;
    // The platform stands at the foot of the column, at no station: no section sees it ready.
    m_nExtraFlag = 0;
    // The column's side is settled for the run whether or not a view has drawn the reserver.
    ComputeColumnSide();
    return 1;
}

// Asking for room is what calls the platform. The answer is 0 in every case: the caller has to
// wait until the platform stands at its station and then hand its load over through AddBox or
// AddBoxFrom. A request made while the platform is busy changes nothing, so the caller has to ask
// again.
float CGLReserver::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    if (m_nReserverState != PHASE_IDLE || pFrom == nullptr)
        return 0.0f;
    m_nReserverState = PHASE_CALLED;
    m_nExtraFlag = 0;
    // The platform comes for the asking section: once it stands there, that section (and no
    // other) sees it ready and hands its load over.
    m_strDestination = pFrom->m_strName;
    // The height of the section's output point (its end at its own Height), worked out here
    // rather than taken from the point its drawing records, which a run without views never
    // refreshes; in the reserver's frame, as the platform moves, like a transport instruction's.
    float fHeight = pFrom->m_fPositionZ + pFrom->m_fHeight;
    // The position of an own section is already relative to the reserver; for another device the
    // reserver's height is taken off. An output point at 3.0 with the reserver standing at 1.0
    // gives a target of 2.0.
    if (pFrom->GetParentDevice() != this)
        fHeight -= m_fPositionZ;
    m_fTargetHeight = fHeight;
    // The order matters: the target gives the trip length that picks the band, and the motion must
    // hold that band's values before it starts.
    SelectMotionProfile();
    m_Motion.StartMove(m_fTargetHeight);
    return 0.0f;
}

bool CGLReserver::HasRoomFor(CGLElement* pSection, CGLElement* pLoad)
{
    const float L = pLoad->m_fLength;
    // Both measures have to cover the load's length; exactly enough room is accepted.
    return pSection->GetFreeRoom(this, pLoad) >= L &&
           pSection->GetFreeRoomThrough(this, pLoad) >= L;
}

int CGLReserver::ChooseByTrackSystem(CGLElement* pLoad)
{
    // The list belongs to the side opposite to the one the load came from, and each origin side
    // keeps its own place in the rotation.
    auto& list = m_bFromSide1 ? m_TrackSystems0 : m_TrackSystems1;
    int& nPos = m_nLastTrackIndex[m_bFromSide1 ? 1 : 0];
    for (int k = 1; k <= LEVELS; ++k)
    {
        // The search starts behind the last system used and wraps, trying that one last. After
        // entry 2 it goes to 3, 4 and so on, then 0, 1 and 2.
        const int j = ((nPos < 0 ? -1 : nPos) + k) % LEVELS;
        auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(list[static_cast<std::size_t>(j)]);
        if (pSystem == nullptr)
            continue;
        const int nLevel = pSystem->AssignCellForReserver(this, pLoad);
        // A level outside the range counts as a refusal and the next system is tried. The place in
        // the rotation moves on just after a success.
        if (nLevel >= 0 && nLevel < LEVELS)
        {
            nPos = j;
            // The level may hold no section, which leaves m_pExitSection null although a level is
            // returned; both callers that act on the choice test for that.
            m_pExitSection = GetSection(m_bFromSide1 ? 0 : 1, nLevel);
            return nLevel;
        }
    }
    return -1;
}

// Tries three rules in order: the section named by the load, the track systems of the opposite
// side, then the opposite side's sections in turn. Returns the level and sets m_pExitSection, or
// returns -1 when nothing fits now. m_bFromSide1 must be set before the call.
int CGLReserver::ChooseExitSection(CGLElement* pLoad)
{
    m_pExitSection = nullptr;
    if (ReserverIsGiven(pLoad->m_strDestination))
        for (int i = 0; i < LEVELS; ++i)
            for (CGLIOSection2* p :
                 {m_Side1[static_cast<std::size_t>(i)], m_Side0[static_cast<std::size_t>(i)]})
                if (p != nullptr && p->m_strName == pLoad->m_strDestination)
                {
                    // A named section without room ends the search, so the load waits for it and
                    // is not sent elsewhere. A name that matches no section falls through to the
                    // rules below.
                    if (!HasRoomFor(p, pLoad))
                        return -1;
                    m_pExitSection = p;
                    return i;
                }
    if (FindTrackSystem(m_bFromSide1) != nullptr)
    {
        // A load that already has a level is first offered with its location kept. If that fails
        // and m_bKeepLocation is not 1, the location is cleared and the systems are asked once
        // more.
        if (pLoad->m_nLevel > 0)
        {
            const int n = ChooseByTrackSystem(pLoad);
            if (n >= 0 || m_bKeepLocation == 1)
                return n;
            pLoad->SetLocation(0, 0, 0);
        }
        return ChooseByTrackSystem(pLoad);
    }
    const auto& other = m_bFromSide1 ? m_Side0 : m_Side1;
    for (int k = 1; k <= LEVELS; ++k)
    {
        // Continues behind the last exit used and wraps, which spreads loads over the levels:
        // after level 4, level 5 is tried first. Despite its name the counter serves both
        // directions.
        const int i = ((m_nLastSide0Exit < 0 ? -1 : m_nLastSide0Exit) + k) % LEVELS;
        CGLIOSection2* p = other[static_cast<std::size_t>(i)];
        if (p != nullptr && HasRoomFor(p, pLoad))
        {
            m_pExitSection = p;
            m_nLastSide0Exit = i;
            return i;
        }
    }
    return -1;
}

int CGLReserver::TakeLoadOnto(CGLElement* pLoad, CGLElement* pSection)
{
    // A return of 0 here or below leaves the load with its sender, which may offer it again. It is
    // taken just by an empty platform that has arrived at its station.
    if (pLoad == nullptr || m_pHeldObject2 != nullptr || m_nReserverState != PHASE_AT_STATION)
        return 0;
    int nSide = 0;
    // Has to be settled before the exit is chosen, because the chooser looks at the opposite side.
    // A sender that is not one of the sections counts as side 0.
    m_bFromSide1 = LevelOf(pSection, &nSide) >= 0 && nSide == 1 ? 1 : 0;
    const int nLevel = ChooseExitSection(pLoad);
    // A level a track system names may hold no section: with no exit to put the load over to,
    // the load stays where it is rather than ride the platform with nowhere to go.
    if (nLevel < 0 || m_pExitSection == nullptr)
        return 0;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 0, 1, this);
    // The load starts at the section's x, for example 1.15, and MoveLoadAcross brings this offset
    // to 0 while the platform takes it.
    m_fLoadOffset = pSection != nullptr ? pSection->GetLocalX() : 0.0f;
    m_pHeldObject2 = pLoad;
    // The load's own place follows it across and up the platform (drawing and the load's world
    // place read it), instead of standing at the reserver's origin and being moved when drawn.
    pLoad->SetLocalPosition(m_fLoadOffset, m_fPlatformPosition + m_fPlatformHeight, 0.0f);
    pLoad->SetParentLink(this);
    pLoad->m_bPlacedDevice = 0;
    m_nReserverState = PHASE_TAKING;
    m_nExtraFlag = 0;
    m_fTargetHeight = m_pExitSection->m_fPositionZ;
    m_fPlatformPosition = static_cast<float>(m_Motion.m_dPosition);
    // m_pHeldObject2 is already set at this point, so the trip gets the loaded values.
    SelectMotionProfile();
    m_nExitLevel = nLevel;
    // The trip is prepared here, but the platform stays put while the load is being centred:
    // TransferStep does not advance the motion in the taking phase.
    m_Motion.StartMove(m_fTargetHeight);
    return 1;
}

// Withdraws what a section has asked for, both its instructions still waiting in the queue and a
// call the platform is already answering. The match is by name.
void CGLReserver::CancelCall(const CGLElement* pSection)
{
    if (pSection == nullptr)
        return;
    // A platform left waiting at an empty section would serve no other caller for good.
    const std::string& strName = pSection->m_strName;
    std::erase_if(m_TransportRequests,
                  [&strName](CMessage* p)
                  {
                      if (TextOf(*p, "m_strDestinationElementName") != strName)
                          return false;
                      // The predicate frees the message it is about to drop, because erase_if
                      // removes just the pointer.
                      delete p;
                      return true;
                  });
    EndCallFor(strName);
}

void CGLReserver::EndCallFor(const std::string& strCaller)
{
    // From the taking phase on the load is already on the platform, so the end of its caller no
    // longer stops the trip.
    if ((m_nReserverState == PHASE_CALLED || m_nReserverState == PHASE_AT_STATION) &&
        !m_strDestination.empty() && strCaller == m_strDestination)
    {
        m_nReserverState = PHASE_IDLE;
        m_nExtraFlag = 0;
        // The platform may be stopped between two levels; the next trip is measured from this
        // height.
        m_fPlatformPosition = static_cast<float>(m_Motion.m_dPosition);
    }
}

// For a sender given by the caller, which need not be one of the reserver's sections. Without one,
// the load's present parent counts as the sender.
int CGLReserver::AddBoxFrom(CGLElement* pLoad, CGLElement* pSender)
{
    if (pLoad == nullptr)
        return 0;
    return TakeLoadOnto(pLoad, pSender != nullptr ? pSender : pLoad->GetParentDevice());
}

int CGLReserver::AddBox(CGLElement* pLoad)
{
    // Only a load handed from one of the reserver's own sections is taken.
    if (pLoad == nullptr || LevelOf(pLoad->GetParentDevice(), nullptr) < 0)
        return 0;
    return TakeLoadOnto(pLoad, pLoad->GetParentDevice());
}

void CGLReserver::ChooseExitAgain()
{
    // Unlike a full exit, which the platform waits at, an exit deleted on the way (or not named
    // by an older record) never takes the load: the load gets its exit again as at the
    // take-over, and the platform waits with it until one has room.
    const int nLevel = ChooseExitSection(m_pHeldObject2);
    if (nLevel < 0 || m_pExitSection == nullptr)
    {
        // The phase is left as it is, so the next TransferStep finds a load without an exit and
        // comes here again.
        m_pExitSection = nullptr;
        return;
    }
    // Applies even if the load was already being put across: the platform must first ride to the
    // new level. The load keeps the offset it has reached and later moves from there to the new
    // section.
    m_nReserverState = PHASE_CARRYING;
    m_nExitLevel = nLevel;
    m_fTargetHeight = m_pExitSection->m_fPositionZ;
    m_fPlatformPosition = static_cast<float>(m_Motion.m_dPosition);
    SelectMotionProfile();
    m_Motion.StartMove(m_fTargetHeight);
}

// Moves the held load between the platform's centre at 0 and the x of the exit section, and
// returns true on arrival. With the default sizes and times, crossing from 1.15 to 0 at a speed of
// 1.1 takes about 1.05.
bool CGLReserver::MoveLoadAcross(int bTowardCentre, float& fDt)
{
    const float fTarget =
        bTowardCentre || m_pExitSection == nullptr ? 0.0f : m_pExitSection->GetLocalX();
    const float fSpeed = bTowardCentre ? m_fTakeSpeed : m_fPutSpeed;
    const bool bDone = MoveTowardWithTime(&fDt, fSpeed, fTarget, &m_fLoadOffset) != 0;
    if (m_pHeldObject2 != nullptr)
        m_pHeldObject2->SetLocalPosition(m_fLoadOffset, m_fPlatformPosition + m_fPlatformHeight,
                                         0.0f);
    return bDone;
}

// Advances the platform by one time step. The phases are tested one after another and not as
// alternatives, so a single step can finish taking, begin carrying and go on to putting.
int CGLReserver::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nReserverState == PHASE_IDLE && !m_TransportRequests.empty())
    {
        // The unique_ptr frees the instruction at the end of this block, so its height and
        // destination name are read before that.
        std::unique_ptr<CMessage> pMessage(m_TransportRequests.front());
        m_TransportRequests.erase(m_TransportRequests.begin());
        m_nReserverState = PHASE_CALLED;
        m_nExtraFlag = 0;
        // The instruction gives an absolute height and the platform moves in the reserver's frame:
        // 3.25 with the reserver at 1.0 becomes 2.25.
        m_fTargetHeight =
            static_cast<float>(pMessage->GetFloatParam("m_fYDestination")) - m_fPositionZ;
        SelectMotionProfile();
        m_Motion.StartMove(m_fTargetHeight);
        m_strDestination = TextOf(*pMessage, "m_strDestinationElementName");
    }
    if (m_nReserverState == PHASE_CALLED)
    {
        float t = fDt;
        const int bArrived = m_Motion.Advance(&t);
        // The empty platform is drawn where it is on its way too, not only a loaded one.
        m_fPlatformPosition = static_cast<float>(m_Motion.m_dPosition);
        if (bArrived)
        {
            m_nReserverState = PHASE_AT_STATION;
            m_nExtraFlag = 1;
        }
    }
    if ((m_nReserverState == PHASE_CARRYING || m_nReserverState == PHASE_PUTTING) &&
        m_pHeldObject2 != nullptr && m_pExitSection == nullptr)
        ChooseExitAgain();
    // Taking, carrying and putting share this one time value, while the trip to a caller above
    // works on a value of its own.
    float t = fDt;
    if (m_nReserverState == PHASE_TAKING && MoveLoadAcross(1, t))
        m_nReserverState = PHASE_CARRYING;
    if (m_nReserverState == PHASE_CARRYING)
    {
        const int bArrived = m_Motion.Advance(&t);
        m_fPlatformPosition = static_cast<float>(m_Motion.m_dPosition);
        CGLElement* pLoad = m_pHeldObject2;
        if (pLoad != nullptr)
            pLoad->SetLocalPosition(m_fLoadOffset, m_fPlatformPosition + m_fPlatformHeight, 0.0f);
        // Room is tested again on arrival, because the exit was chosen when the load was taken and
        // may have filled up since. Until both measures fit, the phase stays at carrying and the
        // platform waits.
        if (bArrived && m_nExitLevel >= 0 && pLoad != nullptr && m_pExitSection != nullptr &&
            !(pLoad->m_fLength > m_pExitSection->GetFreeRoom(this, pLoad)) &&
            !(pLoad->m_fLength > m_pExitSection->GetFreeRoomThrough(this, pLoad)))
            m_nReserverState = PHASE_PUTTING;
    }
    if (m_nReserverState == PHASE_PUTTING && m_pHeldObject2 != nullptr &&
        m_pExitSection != nullptr && MoveLoadAcross(0, t))
    {
        CGLElement* pLoad = m_pHeldObject2;
        const float fTurn = pLoad->GetLocalRotationZ();
        // Turns the load from the platform's frame into the section's: a load at 0 put onto a
        // section at 90 becomes 0 - 90 + 180 = 90.
        pLoad->SetLocalRotationZ(fTurn - m_pExitSection->GetLocalRotationZ() + 180.0f);
        // The platform lets go before the section takes over, so a look at the reserver during
        // AddBox finds it empty. The load and its rotation are put back if the section refuses.
        m_pHeldObject2 = nullptr;
        if (m_pExitSection->AddBox(pLoad))
        {
            m_nExtraFlag = 1;
            m_nReserverState = PHASE_IDLE;
        }
        else
        {
            // Refused: the load stays on the platform and is offered again next step.
            m_pHeldObject2 = pLoad;
            pLoad->SetLocalRotationZ(fTurn);
        }
    }
    return 1;
}

void CGLReserver::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // The track system is found through the sections, so the news is passed on before the slots
    // below are cleared. It is not told of its own deletion.
    if (CGLElement* pSystem = FindTrackSystem(m_bFromSide1); pSystem != nullptr && pSystem != pGone)
        pSystem->OnElementDeleted(pGone);
    // With its load gone the platform has nothing left to deliver and is free for the next call
    // from where it stands.
    if (pGone == m_pHeldObject2)
    {
        m_pHeldObject2 = nullptr;
        m_nReserverState = PHASE_IDLE;
        return;
    }
    // Unlike a late load, which the platform waits for, a caller that is deleted never hands one
    // over: the call ends and the platform is free for the next.
    EndCallFor(pGone->m_strName);
    // Any element may be told of: it is compared as an element, never cast to a section.
    for (auto* pSide : {&m_Side0, &m_Side1})
        std::replace_if(
            pSide->begin(), pSide->end(),
            [pGone](const CGLIOSection2* p) { return static_cast<const CGLElement*>(p) == pGone; },
            static_cast<CGLIOSection2*>(nullptr));
    for (auto* pList : {&m_TrackSystems0, &m_TrackSystems1})
        std::replace(pList->begin(), pList->end(), pGone, static_cast<CGLElement*>(nullptr));
    // A load still on the platform then has no exit, which makes TransferStep choose another one
    // through ChooseExitAgain.
    if (m_pExitSection == pGone)
        m_pExitSection = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Archive ----

void CGLReserver::Serialize(CArchive& ar)
{
    // Reading and writing run through the same statements, so their order is the file format. A
    // new field needs a new version number and a test on it, or older records would be read out of
    // step.
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(RESERVER_VERSION, "CGLReserver");
    if (nVer < RESERVER_V1)
        ThrowDamagedRecord("CGLReserver", "version " + std::to_string(nVer));
    m_nVersionRead = nVer;
    ar.Field(m_nReserverState);
    // The phase steers every later step, so a value outside the known range is refused instead of
    // being carried into a run.
    if (!bStoring && (m_nReserverState < 0 || m_nReserverState > PHASE_PUTTING))
        ThrowDamagedRecord("CGLReserver", "phase " + std::to_string(m_nReserverState));
    if (nVer < RESERVER_V10_EXIT_SECTION)
        ar.ReadObject(nullptr); // an old reference, no longer kept
    const int nLevels = nVer < RESERVER_V5_LEVELS ? OLD_LEVELS : LEVELS;
    if (!bStoring)
    {
        m_Side0.fill(nullptr);
        m_Side1.fill(nullptr);
    }
    // The slots are stored level by level, side 0 before side 1. An older record fills just its
    // OLD_LEVELS levels, and the ones above stay empty from the clearing before.
    for (int i = 0; i < nLevels; ++i)
        for (auto* pSide : {&m_Side0, &m_Side1})
        {
            CGLIOSection2*& p = (*pSide)[static_cast<std::size_t>(i)];
            if (bStoring)
                ar.WriteObject(p);
            else
                p = static_cast<CGLIOSection2*>(ar.ReadObject(RUNTIME_CLASS(CGLIOSection2)));
        }
    ar.Dropped<std::int32_t>(nVer, RESERVER_V10_EXIT_SECTION);
    ar.Field(m_fPlatformPosition);
    ar.Field(m_fTargetHeight);
    ar.Field(m_nExitLevel);
    if (nVer < RESERVER_V3_ELEMENT_COLOUR)
    {
        float f[6] = {};
        // All six values must be read to keep the place in the record, though just the last three
        // are used as the colour.
        for (float& x : f)
            ar >> x;
        SetColor1(f[3], f[4], f[5]);
    }
    // Older records know one band, so the tables are cut to one before the single values below are
    // read into them.
    if (nVer < RESERVER_V9_BAND_TABLES)
        SetProfileCount(1, 1);
    // Stores the speed of the current band. In records with band tables, the tables read further
    // down replace this value.
    ar.Field(Band(Table(0, SPEED)));
    for (float* p : {&m_fCraneHeight, &m_fPlatformLength, &m_fPlatformHeight, &m_fPlatformWidth,
                     &m_fColumnDiameter, &m_fRack1stLevelHeight, &m_fLevelPitch, &m_fCellLength,
                     &m_fCellWidth})
        ar.Field(*p);
    if (bStoring)
        ar.WriteObjectList(m_TransportRequests);
    else
    {
        // Requests that the object already holds are freed first, as reading would otherwise lose
        // them.
        DeleteAll(m_TransportRequests);
        ar.ReadOwnedObjectList(m_TransportRequests);
        if (m_TransportRequests.size() > RESERVER_MAX_MESSAGES)
            ThrowDamagedRecord("CGLReserver", "request count");
    }
    SerializeMessageList(ar, m_ReportMessages, RESERVER_MAX_MESSAGES, "CGLReserver",
                         ECountForm::int32);
    SerializeMessageList(ar, m_UpdateMessages, RESERVER_MAX_MESSAGES, "CGLReserver",
                         ECountForm::int32);
    if (nVer >= RESERVER_V2_MOTION)
    {
        ar.Field(m_fTakeTime);
        ar.Field(m_fPutTime);
        ar.Field(Band(Table(0, DECEL)));
        ar.Field(Band(Table(0, SLOW_END_LENGTH)));
        ar.Field(Band(Table(0, SLOW_END_TIME)));
        ar.Field(m_fLoadOffset);
        m_Motion.Serialize(ar);
    }
    else
    {
        // Records without a stored motion start their trip again from the saved height to the
        // saved target.
        m_Motion.m_dPosition = m_fPlatformPosition;
        m_Motion.StartMove(m_fTargetHeight);
    }
    ar.Field(nVer, RESERVER_V4_EXITS, m_nLastSide0Exit);
    ar.Field(nVer, RESERVER_V4_EXITS, m_nArchivedValue);
    ar.Field(nVer, RESERVER_V6_KEEP_LOCATION, m_bKeepLocation);
    ar.Field(nVer, RESERVER_V8_COLUMN_SIDE, m_nColumnSide);
    if (nVer >= RESERVER_V9_BAND_TABLES)
    {
        int n = m_nProfileCount;
        ar.Field(n);
        if (!bStoring)
        {
            if (n < 1 || n > MAX_BANDS)
                ThrowDamagedRecord("CGLReserver", "band count " + std::to_string(n));
            // Brings the tables and limits to the new count without resetting them; the arrays
            // that follow then have to match it.
            SetProfileCount(n, 0);
        }
        const auto nBands = static_cast<std::size_t>(m_nProfileCount);
        for (int k = 0; k < 7; ++k)
            for (int bLoaded = 0; bLoaded < 2; ++bLoaded)
            {
                ar.ValueArray(Table(bLoaded, k));
                // LoadMotionProfiles indexes each table by band number without a test of its own,
                // so a shorter table would be read past its end.
                if (Table(bLoaded, k).size() != nBands)
                    ThrowDamagedRecord("CGLReserver", "motion table size");
            }
        ar.ValueArray(m_BandLimits);
        if (m_BandLimits.size() != nBands + 1)
            ThrowDamagedRecord("CGLReserver", "band limit count");
    }
    if (nVer >= RESERVER_V10_EXIT_SECTION)
    {
        ar.Field(m_nLastTrackIndex[0]);
        ar.Field(m_nLastTrackIndex[1]);
        if (bStoring)
            ar.WriteObject(m_pExitSection);
        else
            m_pExitSection = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    }
    if (!bStoring)
    {
        // These are starting points of rotations, so a value out of range is brought back and not
        // refused; -1 still means none used yet.
        m_nLastTrackIndex[0] = std::clamp(m_nLastTrackIndex[0], -1, LEVELS - 1);
        m_nLastTrackIndex[1] = std::clamp(m_nLastTrackIndex[1], -1, LEVELS - 1);
        m_nLastSide0Exit = std::clamp(m_nLastSide0Exit, -1, LEVELS - 1);
        m_nProfileIndex = std::clamp(m_nProfileIndex, 0, m_nProfileCount - 1);
        if (nVer < RESERVER_V7_PLACE)
        {
            // Old files kept the reserver 0.8 further back along its turned axis.
            constexpr double kDegrees = 3.14159265358979323846 / 180.0;
            // The shift follows the reserver's rotation: at 0 degrees it is 0.8 in Y, at 90
            // degrees 0.8 in X.
            SetLocalX(GetLocalX() + 0.8f * static_cast<float>(std::sin(m_fRotationZ * kDegrees)));
            m_fPositionY += 0.8f * static_cast<float>(std::cos(m_fRotationZ * kDegrees));
            // The sections are read once the whole model is: fix them up then.
            if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
                pRegistry->AddPostLoadFixup(this);
            else
                FixUpAfterLoad();
        }
        // The motion read goes on with the values of the trip it was saved in: the simple
        // profile must not stand in for a loaded band's. Every trip chooses its values anew.
        CAccelMotionValues kept;
        if (nVer >= RESERVER_V2_MOTION)
            kept = m_Motion.m_Profiles;
        ApplyMotionSettings();
        if (nVer >= RESERVER_V2_MOTION)
            m_Motion.m_Profiles = kept;
    }
}

// ---- Type defaults ----

void CGLReserver::ExchangeProfileDefaults(int bWrite)
{
    // The first function writes the values and the second reads them back through the setters.
    // Each key has to be spelled alike in both, or a saved default is not found again.
    ExchangeProfileSection(
        bWrite, "Reserver",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileSpeed(s, f, "CraneSpeed", GetVerticalSpeed());
            WriteProfileFloat(s, f, "RackCellLength", m_fCellLength);
            WriteProfileFloat(s, f, "RackCellHeight", m_fLevelPitch);
            WriteProfileFloat(s, f, "RackCellWidth", m_fCellWidth);
            WriteProfileFloat(s, f, "CraneHeight", m_fCraneHeight);
            WriteProfileFloat(s, f, "CranePlatformLength", m_fPlatformLength);
            WriteProfileFloat(s, f, "CranePlatformHeight", m_fPlatformHeight);
            WriteProfileFloat(s, f, "CranePlatformWidth", m_fPlatformWidth);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileColor1(s, f, this);
            WriteProfileBool(s, f, "PalletVisible", GetShowMark1() != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using R = CGLReserver;
            SyncProfileSpeed(s, f, "CraneSpeed", this, &R::GetVerticalSpeed, &R::SetVerticalSpeed);
            SyncProfileFloat(s, f, "RackCellLength", this, &R::GetCellLength, &R::SetCellLength);
            SyncProfileFloat(s, f, "RackCellHeight", this, &R::GetLevelPitch, &R::SetLevelPitch);
            SyncProfileFloat(s, f, "RackCellWidth", this, &R::GetCellWidth, &R::SetCellWidth);
            SyncProfileFloat(s, f, "CraneHeight", this, &R::GetCraneHeight, &R::SetCraneHeight);
            SyncProfileFloat(s, f, "CranePlatformLength", this, &R::GetPlatformLength,
                             &R::SetPlatformLength);
            SyncProfileFloat(s, f, "CranePlatformHeight", this, &R::GetPlatformHeight,
                             &R::SetPlatformHeight);
            SyncProfileFloat(s, f, "CranePlatformWidth", this, &R::GetPlatformWidth,
                             &R::SetPlatformWidth);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", this, &R::GetRack1stLevelHeight,
                             &R::SetRack1stLevelHeight);
            SyncProfileColor1(s, f, this);
            SyncProfileBool(s, f, "PalletVisible", static_cast<CGLElement*>(this),
                            &CGLElement::SetShowMark1, true);
            // The values read may include a new speed or platform width, so the motion profile and
            // the take and put speeds are worked out again.
            ApplyMotionSettings();
        });
}

// ---- Properties and menu ----

void CGLReserver::AddClassProperties(CPropertyList& list)
{
    using R = CGLReserver;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    // Length, Height and Width describe the cell, with Height being the distance between two
    // levels, and not the size of the whole reserver.
    AddLengthProperty(list, "Length", &R::GetCellLength, &R::SetCellLength);
    AddLengthProperty(list, "Height", &R::GetLevelPitch, &R::SetLevelPitch);
    AddLengthProperty(list, "Width", &R::GetCellWidth, &R::SetCellWidth);
    AddSpeedProperty(list, "VerticalSpeed", &R::GetVerticalSpeed, &R::SetVerticalSpeed);
    AddSpeedProperty(list, "VerticalAcceleration", &R::GetVerticalAcceleration,
                     &R::SetVerticalAcceleration);
    AddLengthProperty(list, "PlatformLength", &R::GetPlatformLength, &R::SetPlatformLength);
    AddLengthProperty(list, "PlatformHeight", &R::GetPlatformHeight, &R::SetPlatformHeight);
    AddLengthProperty(list, "PlatformWidth", &R::GetPlatformWidth, &R::SetPlatformWidth);
    AddLengthProperty(list, "CraneHeight", &R::GetCraneHeight, &R::SetCraneHeight);
    AddLengthProperty(list, "Rack1stLevelHeight", &R::GetRack1stLevelHeight,
                      &R::SetRack1stLevelHeight);
    AddTimeProperty(list, "TakeTime", &R::GetTakeTime, &R::SetTakeTime);
    AddTimeProperty(list, "PutTime", &R::GetPutTime, &R::SetPutTime);
    AddLengthProperty(list, "SlowLength", &R::GetSlowLength, &R::SetSlowLength);
    AddTimeProperty(list, "SlowTime", &R::GetSlowTime, &R::SetSlowTime);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

void CGLReserver::GetStandardProperties(CPropertyList& list)
{
    using R = CGLReserver;
    BuildStandardProperties(list);
    // The general groups are taken out first, since Dimention and Speed are added again below with
    // the reserver's own entries. The names are lookup keys and must keep this spelling.
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &R::GetCellLength, &R::SetCellLength);
    AddLengthProperty(dim, "Height", &R::GetLevelPitch, &R::SetLevelPitch);
    AddLengthProperty(dim, "Width", &R::GetCellWidth, &R::SetCellWidth);
    AddLengthProperty(dim, "CraneHeight", &R::GetCraneHeight, &R::SetCraneHeight);
    AddLengthProperty(dim, "Rack1stLevelHeight", &R::GetRack1stLevelHeight,
                      &R::SetRack1stLevelHeight);
    CPropertyList& platform =
        AddPropertyGroup(list, "Dimention-CranePlatform", "Dimention")->GetChildren();
    AddLengthProperty(platform, "Length", &R::GetPlatformLength, &R::SetPlatformLength);
    AddLengthProperty(platform, "Height", &R::GetPlatformHeight, &R::SetPlatformHeight);
    AddLengthProperty(platform, "Width", &R::GetPlatformWidth, &R::SetPlatformWidth);
    CPropertyList& speed = AddPropertyGroup(list, "Speed", "Color1")->GetChildren();
    AddSpeedProperty(speed, "VerticalSpeed", &R::GetVerticalSpeed, &R::SetVerticalSpeed);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

void CGLReserver::ShowContextMenu()
{
    TrackElementMenu(7, 458, this);
}

CGLElement* CGLReserver::Create()
{
    ShowMessageBox("CGLReserver::Create() not implemented!");
    return nullptr;
}

// ---- Event reports ----

bool CGLReserver::HasReportEvent(const std::string& strEvent) const
{
    for (const CMessage* p : m_ReportMessages)
        if (p->GetEventName() == strEvent)
            return true;
    return false;
}

// Takes over the message whatever the result: it is kept on true and has been freed on false, so
// the caller must not use it after a refusal.
bool CGLReserver::KeepReportSubscription(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return false;
    // A list longer than a record may hold could not be read back: the message is freed.
    if (m_ReportMessages.size() >= RESERVER_MAX_MESSAGES)
    {
        delete pMessage;
        return false;
    }
    m_ReportMessages.push_back(pMessage);
    return true;
}

// ---- Drawing ----

void CGLReserver::Draw(CQoremuView* pView) const
{
    // Everything up to the matching pop is drawn in the reserver's frame, so the heights and
    // offsets used below are relative to it.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bParts = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bParts, &bBody);
    // Moved or relinked in the editor, the column follows its track system at once. The
    // sections keep their own points up to date as they change: they need no redraw mark.
    if (IsSelected() || IsChanged())
        ComputeColumnSide();
    if (bParts)
        for (const auto* pSide : {&m_Side0, &m_Side1})
            for (CGLIOSection2* p : *pSide)
                if (p != nullptr)
                    p->Draw(pView);
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    if (bBody)
    {
        glPushMatrix();
        // The platform's underside is at m_fPlatformPosition; the load stands on its top, higher
        // by m_fPlatformHeight.
        glTranslatef(0.0f, m_fPlatformPosition, 0.0f);
        DrawBoxOnBase(m_fPlatformWidth, m_fPlatformHeight, m_fPlatformLength, 1);
        glPopMatrix();
    }
    // The carried load keeps its place on the platform up to date in the step; it is shown
    // turned by 180 degrees about its place across the platform.
    if (bParts && m_pHeldObject2 != nullptr)
    {
        glPushMatrix();
        // Shifting by the offset, turning and shifting back turns the load about its own place:
        // with an offset of 1.15, a point at x = 1.35 is drawn at 0.95.
        glTranslatef(m_fLoadOffset, 0.0f, 0.0f);
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(-m_fLoadOffset, 0.0f, 0.0f);
        m_pHeldObject2->Draw(pView);
        glPopMatrix();
    }
    const bool bPlus = m_nColumnSide == 1 || (m_nColumnSide != 2 && m_nAutoColumnSide >= 0);
    // The column touches the end of the platform from outside: a length of 1.2 and a diameter of
    // 0.15 put its centre at 0.675 or -0.675.
    const float z = bPlus ? (m_fPlatformLength + m_fColumnDiameter) / 2
                          : -(m_fPlatformLength / 2) - (m_fColumnDiameter / 2);
    if (bBody)
    {
        // The colour is set again because drawing the load in between may have changed it.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, z);
        DrawBoxOnBase(m_fColumnDiameter, m_fCraneHeight, m_fColumnDiameter, 1);
        glPopMatrix();
    }
    glPopMatrix();
}
