// The hoist crane: its model, motion table, properties, type defaults, record and drawing, and
// its jobs, commands, states and hand-overs.
#include "devices/cranes/GLHoistCrane.h"

#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ArchiveFunctions.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"
#include "workers/walking/GLMan.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// The schema number 1 given here is apart from HOIST_VERSION. Serialize puts that version into the
// record itself, and it is the number that decides which fields are read.
IMPLEMENT_SERIAL(CGLHoistCrane, CGLElement, 1)

namespace
{
// Serialize compares these numbers with the version of the record being read, so an existing one
// has to keep its value and its block of fields. Fields added later need the next number and their
// own version test. For example, a record of version 4 holds the times, the commands and the
// points, but no home position and no motion table.
enum : int
{
    HOIST_V1 = 1,            // states, targets, single motion values, jobs, motions
    HOIST_V2_TIMES = 2,      // + pick and deliver times
    HOIST_V3_COMMANDS = 3,   // + waiting for worker commands, the command list
    HOIST_V4_POINTS = 4,     // + receiving element, input and output points
    HOIST_V5_HOME = 5,       // + home position
    HOIST_V6_PROFILES = 6,   // the motion table by profile
    HOIST_V7_LAST_INPUT = 7, // + last job position (after a dropped reference)
    HOIST_V8 = 8,            // the last job position alone
    HOIST_VERSION = HOIST_V8,
};
// Section name under which ExchangeProfileDefaults reads and writes the type defaults. With
// another text, defaults already stored would not be found again.
const char* const HOIST_CRANE_SECTION = "Hoist Crane";
// Limit handed to SerializeMessageList for the job list and for the command list when a record is
// read.
constexpr std::uint32_t kMaxMessages = 100000;
using H = CGLHoistCrane;

// The upper row is the set for the empty hook, the lower row the same seven columns for the loaded
// hook, so a loaded column's default sits COL_LOADED places after its empty one.
// ResizeMotionProfiles fills new tables from it, and ApplyMotionProfiles takes single values from
// it to mend unusable entries.
constexpr float kDefaults[H::COLUMN_COUNT] = {0.7f, 0.0f, 0.0f, 0.4f, 0.4f, 1.0f, 0.05f,
                                              0.5f, 0.0f, 0.0f, 0.2f, 0.2f, 1.0f, 0.05f};
// Tells which columns may not be zero: a speed, an acceleration or a deceleration of 0 would leave
// an axis unable to complete a move. The slow start and slow end columns may be 0, which means no
// such phase.
bool MustBePositive(int nColumn)
{
    // The remainder folds the loaded columns onto the empty ones, so one test serves both sets:
    // COL_LOADED + COL_SPEED gives COL_SPEED again.
    const int c = nColumn % H::COL_LOADED;
    return c == H::COL_SPEED || c == H::COL_ACCELERATION || c == H::COL_DECELERATION;
}

// The record's order of the 42 motion columns: (column, axis) pairs of the empty set; the
// loaded set follows in the same order.
constexpr int kRecordOrder[21][2] = {
    {H::COL_SPEED, H::AXIS_X},
    {H::COL_SPEED, H::AXIS_Z},
    {H::COL_SPEED, H::AXIS_HOIST},
    {H::COL_DECELERATION, H::AXIS_X},
    {H::COL_DECELERATION, H::AXIS_Z},
    {H::COL_DECELERATION, H::AXIS_HOIST},
    {H::COL_SLOW_END_LENGTH, H::AXIS_X},
    {H::COL_SLOW_END_LENGTH, H::AXIS_HOIST},
    {H::COL_SLOW_END_LENGTH, H::AXIS_Z},
    {H::COL_SLOW_END_TIME, H::AXIS_HOIST},
    {H::COL_SLOW_END_TIME, H::AXIS_X},
    {H::COL_SLOW_END_TIME, H::AXIS_Z},
    {H::COL_ACCELERATION, H::AXIS_X},
    {H::COL_ACCELERATION, H::AXIS_Z},
    {H::COL_ACCELERATION, H::AXIS_HOIST},
    {H::COL_SLOW_START_LENGTH, H::AXIS_X},
    {H::COL_SLOW_START_LENGTH, H::AXIS_Z},
    {H::COL_SLOW_START_LENGTH, H::AXIS_HOIST},
    {H::COL_SLOW_START_TIME, H::AXIS_X},
    {H::COL_SLOW_START_TIME, H::AXIS_Z},
    {H::COL_SLOW_START_TIME, H::AXIS_HOIST},
};
// The twelve single values of records before the table: entry 0 of these (axis, column).
constexpr int kOldSingles[12][2] = {
    {H::AXIS_HOIST, H::COL_SPEED},
    {H::AXIS_HOIST, H::COL_DECELERATION},
    {H::AXIS_HOIST, H::COL_SLOW_END_LENGTH},
    {H::AXIS_HOIST, H::COL_SLOW_END_TIME},
    {H::AXIS_X, H::COL_SPEED},
    {H::AXIS_X, H::COL_DECELERATION},
    {H::AXIS_X, H::COL_SLOW_END_LENGTH},
    {H::AXIS_X, H::COL_SLOW_END_TIME},
    {H::AXIS_Z, H::COL_SPEED},
    {H::AXIS_Z, H::COL_DECELERATION},
    {H::AXIS_Z, H::COL_SLOW_END_LENGTH},
    {H::AXIS_Z, H::COL_SLOW_END_TIME},
};

// The names "JobRequestConnect1" to "JobRequestConnect4", made once: the room query asks for
// them every sub-step while a load waits under the hook.
const std::string& JobRequestConnection(int n)
{
    // Expects n from 1 to 4 and does not check it; n = 3 answers names[2], "JobRequestConnect3".
    // The reference stays valid for the whole run because the array is static.
    static const std::string names[4] = {"JobRequestConnect1", "JobRequestConnect2",
                                         "JobRequestConnect3", "JobRequestConnect4"};
    return names[n - 1];
}

} // namespace

void RegisterHoistCraneClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLHoistCrane>();
}

CGLHoistCrane::CGLHoistCrane()
{
    // The qualified name says plainly that this class's own version runs: during construction a
    // virtual call could not reach a derived class anyway. A derived class has to set its own
    // defaults in its own constructor.
    CGLHoistCrane::InitializeElement();
}

// Delegating to the default constructor puts every default in place first, so the position, name,
// number and document given here are not overwritten by InitializeElement.
CGLHoistCrane::CGLHoistCrane(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
    : CGLHoistCrane()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

// The queued jobs and commands belong to the crane and are freed in every case, without a trace.
// The held load and the parent are dealt with only while a document is there and is not closing;
// otherwise they are left untouched.
CGLHoistCrane::~CGLHoistCrane()
{
    DeleteMessages(m_listJobs, false);
    DeleteMessages(m_listCommands, false);
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (CGLElement* p = m_pHeldObject1)
    {
        // Cleared before the removal, so that code reached from RemoveElement no longer finds the
        // load on this crane.
        m_pHeldObject1 = nullptr;
        m_pDocument->RemoveElement(p, 1);
    }
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

// Answers a new crane at the origin with a fresh name and number, or null when NewCopyNumber
// yields 0. The crane has no document yet, so whoever receives it has to attach one before name
// lookups and traces can work.
CGLElement* CGLHoistCrane::Create()
{
    std::string strName;
    const int n = NewCopyNumber("HOIST_CRANE_", strName);
    if (n == 0)
        return nullptr;
    return new CGLHoistCrane(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

// Sets the state of a new crane: stopped, one motion profile, hook at the hoist base and trolley
// in the middle. The order matters in the second half: the table must have its row before
// ApplyMotionProfiles reads it, and the motions need their positions before StartMove makes those
// positions their targets.
void CGLHoistCrane::InitializeElement()
{
    // Its jobs keep the loads they name while those still stand on the feeder.
    m_bKeepsLoadsItDoesNotHold = true;
    m_nHoistVersion = HOIST_VERSION;
    m_nHoistState = STATE_STOP;
    m_nTargetMode = 1;
    // A negative value switches the sensor test in GetFreeRoom off, so by default a load is
    // noticed at whatever distance from the feeder's end it is.
    m_fPreviousSensorPosition = -1.0f;
    m_fTargetX = m_fTargetHeight = m_fTargetZ = 0.0f;
    m_fHoistBase = 3.5f;
    m_fHomeX = m_fHomeZ = m_fHomeDepth = 0.0f;
    m_fPickTime = m_fDeliverTime = 5.0f;
    m_fSavedFloat = 0.0f;
    m_fInputPoint[0] = -5.0f;
    m_fInputPoint[1] = m_fInputPoint[2] = 0.0f;
    m_fOutputPoint[0] = 5.0f;
    m_fOutputPoint[1] = m_fOutputPoint[2] = 0.0f;
    m_bWaitStartCommand = m_bWaitConveyanceCommand = m_bWaitCompletionCommand = 0;
    m_strJobElementName.clear();
    m_nProfileCount = 1;
    m_nProfileIndex = 0;
    m_fLastInputX = m_fLastInputHeight = m_fLastInputZ = 0.0f;
    m_arrAxisTexts[0] = LoadResourceString(784);
    m_arrAxisTexts[1] = LoadResourceString(926);
    m_arrAxisTexts[2] = LoadResourceString(786);
    m_fLength = 10.0f;
    m_fWidth = 6.0f;
    m_fHeight = 4.0f;
    SetColor1(0.5f, 0.25f, 0.25f);
    SetColor2(0.1f, 0.5f, 0.0f);
    ResizeMotionProfiles(1, 1);
    for (CAccelMotion& m : m_Motions)
        m.m_dPosition = 0.0;
    // The hoist's position is the height of the hook's underside above the crane's origin, not a
    // distance downwards. It therefore starts at the base height of 3.5 and not at 0 like the
    // other two axes.
    m_Motions[AXIS_HOIST].m_dPosition = m_fHoistBase;
    ApplyMotionProfiles();
    for (int a = 0; a < AXIS_COUNT; ++a)
    {
        // Each axis is sent to where it already stands, which makes target and position equal.
        // With the arrival mark set as well, there is no leftover move to run.
        m_Motions[a].StartMove(m_Motions[a].m_dPosition);
        m_bAxisArrived[a] = true;
    }
    m_nHoistFlags = 0;
    // Runs last, so that stored type defaults can replace the constants set above.
    LoadTypeDefaults(this);
}

// ---- Footprint, frames and work points ----

float CGLHoistCrane::ClampX(float x) const
{
    // The footprint is centred on the crane's origin: with a length of 10, x = 7 becomes 5 and x =
    // -8 becomes -5. The length must not be negative, since std::clamp requires its lower limit
    // not to exceed the upper one.
    return std::clamp(x, -m_fLength / 2.0f, m_fLength / 2.0f);
}

float CGLHoistCrane::ClampZ(float z) const
{
    return std::clamp(z, -m_fWidth / 2.0f, m_fWidth / 2.0f);
}

// Turns a world point, given as x, height, z, into the crane's own frame and pulls it inside the
// footprint, so that no target lies beyond the rails. The height in out[1] is passed on unclamped.
void CGLHoistCrane::ToCraneFrame(float x, float y, float z, float out[3])
{
    CVect3f p(x, y, z);
    WorldToLocal(p);
    out[0] = ClampX(static_cast<float>(p.x));
    out[1] = static_cast<float>(p.y);
    out[2] = ClampZ(static_cast<float>(p.z));
}

namespace
{
// Note which value goes where: pZ receives the height (p.y) and pY the depth (p.z). The position
// getters of the elements use the same naming, which is why callers here pass their variables on
// as (x, z, y). A null pointer skips that value.
void WorldOf(CGLElement& crane, const float* pLocal, float* pX, float* pZ, float* pY)
{
    CVect3f p(pLocal[0], pLocal[1], pLocal[2]);
    crane.LocalToWorld(p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}
} // namespace

// Answers the input point in world coordinates, not a corner of the crane's box; GetBoxMax does
// the same with the output point. Code that needs the real extent has to take the length, width
// and height.
void CGLHoistCrane::GetBoxMin(float* pX, float* pZ, float* pY)
{
    WorldOf(*this, m_fInputPoint, pX, pZ, pY);
}

void CGLHoistCrane::GetBoxMax(float* pX, float* pZ, float* pY)
{
    WorldOf(*this, m_fOutputPoint, pX, pZ, pY);
}

void CGLHoistCrane::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    WorldOf(*this, centre, pX, pZ, pY);
}

// Moves the input point to the device's position. It changes the point alone: jobs already queued
// keep the coordinates they were made with.
void CGLHoistCrane::SetInputPointFrom(CGLElement* pDevice)
{
    if (pDevice == nullptr)
        return;
    float x = 0, z = 0, y = 0;
    pDevice->GetPosition(0, &x, &z, &y);
    // The variable z holds the height here and y the depth, so they go in as the second and third
    // argument. Swapping them would turn the height into a position across the rails.
    ToCraneFrame(x, z, y, m_fInputPoint);
}

void CGLHoistCrane::SetOutputPointFrom(CGLElement* pDevice)
{
    if (pDevice == nullptr)
        return;
    float x = 0, z = 0, y = 0;
    pDevice->GetPosition(0, &x, &z, &y);
    ToCraneFrame(x, z, y, m_fOutputPoint);
}

void CGLHoistCrane::GetHomePosition(float* pX, float* pZ, float* pDepth) const
{
    if (pX)
        *pX = m_fHomeX;
    if (pZ)
        *pZ = m_fHomeZ;
    if (pDepth)
        *pDepth = m_fHomeDepth;
}

// x and z are kept inside the footprint, while y is stored as a depth below the hoist base. The
// resting hook height is m_fHoistBase - m_fHomeDepth: with a base of 3.5 and a depth of 0.5 the
// hook rests at 3.0.
void CGLHoistCrane::SetHomePosition(float x, float y, float z)
{
    m_fHomeX = ClampX(x);
    m_fHomeZ = ClampZ(z);
    m_fHomeDepth = y;
}

// Gives the distance from the hook down to the load's underside. Targets are raised by it and Draw
// hangs the load lower by it, so both must use this one method. The folding container has to be
// tested before the pallet of loose goods, because it would pass that cast too. A null load counts
// as 0.
float CGLHoistCrane::GetLoadHeight(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0.0f;
    // A folding container (a kind of pallet of loose goods) hangs by its own height.
    if (CachedCast<CGLOricon>(pLoad) != nullptr)
        return pLoad->GetHeight();
    // A pallet of loose goods hangs by the height of what it holds, not by its full size.
    if (auto* pLoose = CachedCast<CGLPalletOfBara>(pLoad))
        return pLoose->GetLoadedHeight();
    if (pLoad->IsPallet())
        return pLoad->GetLoadHeight();
    return pLoad->GetHeight();
}

// ---- Motion table ----

void CGLHoistCrane::ResizeMotionProfiles(int nCount, int bReset)
{
    const std::size_t n = static_cast<std::size_t>(std::clamp(nCount, 0, MAX_PROFILES));
    for (int a = 0; a < AXIS_COUNT; ++a)
    {
        for (int c = 0; c < COLUMN_COUNT; ++c)
        {
            m_Columns[a][c].resize(n, 0.0f);
            if (bReset)
                std::fill(m_Columns[a][c].begin(), m_Columns[a][c].end(), kDefaults[c]);
        }
        // Each profile needs a lower and an upper bound, and neighbours share one: 3 profiles take
        // 4 bounds per axis, and no profiles take none.
        m_Bounds[a].resize(n > 0 ? n + 1 : 0, 0.0f);
        if (bReset)
            std::fill(m_Bounds[a].begin(), m_Bounds[a].end(), 0.0f);
    }
}

// Reads the row chosen by m_nProfileIndex, the profile being edited, which is not the profile an
// axis is moving with. An index outside the column answers 0.
float CGLHoistCrane::GetColumnValue(int nAxis, int nColumn) const
{
    const std::vector<float>& v = m_Columns[nAxis][nColumn];
    return (m_nProfileIndex >= 0 && static_cast<std::size_t>(m_nProfileIndex) < v.size())
               ? v[static_cast<std::size_t>(m_nProfileIndex)]
               : 0.0f;
}

// Writes into the table alone and ignores an index outside the column. The motions work with their
// own copy, so a new value takes effect when ApplyMotionProfiles next runs.
void CGLHoistCrane::SetColumnValue(int nAxis, int nColumn, float fValue)
{
    std::vector<float>& v = m_Columns[nAxis][nColumn];
    if (m_nProfileIndex >= 0 && static_cast<std::size_t>(m_nProfileIndex) < v.size())
        v[static_cast<std::size_t>(m_nProfileIndex)] = fValue;
}

// Mends the table and copies it into the three motions. The empty or the loaded set is picked once
// per call, by whether a load hangs on the hook at that moment. The row count is the smallest of
// m_nProfileCount and the column lengths, so columns of unequal length, as a record may bring, are
// not read past their end.
int CGLHoistCrane::ApplyMotionProfiles()
{
    std::size_t n = static_cast<std::size_t>(std::max(m_nProfileCount, 0));
    for (const auto& axis : m_Columns)
        for (const std::vector<float>& v : axis)
            n = std::min(n, v.size());
    // The motion refuses profiles beyond its own table; their columns are still mended.
    const int nBase = m_pHeldObject1 != nullptr ? COL_LOADED : 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int a = 0; a < AXIS_COUNT; ++a)
        {
            for (int c = 0; c < COLUMN_COUNT; ++c)
            {
                float& f = m_Columns[a][c][i];
                // The comparisons are written negated so that a value that is not a number fails
                // them as well and gets the default. For a speed, 0 is replaced; for a slow
                // length, 0 stays and -1 is replaced.
                if (MustBePositive(c) ? !(f > 0.0f) : !(f >= 0.0f))
                    f = kDefaults[c];
            }
            auto v = [this, a, i, nBase](int c)
            { return static_cast<double>(m_Columns[a][nBase + c][i]); };
            m_Motions[a].SetProfile(v(COL_SPEED), v(COL_ACCELERATION), v(COL_SLOW_START_LENGTH),
                                    v(COL_SLOW_START_TIME), v(COL_DECELERATION),
                                    v(COL_SLOW_END_LENGTH), v(COL_SLOW_END_TIME),
                                    static_cast<int>(i));
        }
    return m_nProfileCount;
}

// Picks a profile per axis from the distance between the job position and the delivery target, so
// both must be set before the call. With two profiles and the bounds 0, 5 and 20, a distance of 3
// gives profile 0 and 12 gives profile 1. Exactly 5 fits both and takes the first, while 30 fits
// none and takes the last.
void CGLHoistCrane::ChooseProfiles()
{
    const float d[AXIS_COUNT] = {std::fabs(m_fTargetX - m_fLastInputX),
                                 std::fabs(m_fTargetZ - m_fLastInputZ),
                                 std::fabs(m_fTargetHeight - m_fLastInputHeight)};
    // The choice may not exceed what the table holds or what the motion has room for, whatever
    // m_nProfileCount says.
    const int nProfiles = std::min<int>({m_nProfileCount, static_cast<int>(m_Columns[0][0].size()),
                                         CAccelMotion::DEFAULT_PROFILES});
    for (int a = 0; a < AXIS_COUNT; ++a)
    {
        const std::vector<float>& b = m_Bounds[a];
        // Bounds never set (all 0) choose nothing: the first profile serves every move.
        const bool bUnset = std::all_of(b.begin(), b.end(), [](float f) { return f == 0.0f; });
        int nChosen = bUnset ? 0 : std::max(nProfiles - 1, 0);
        for (int i = 0; !bUnset && i < nProfiles && static_cast<std::size_t>(i) + 1 < b.size(); ++i)
            if (b[static_cast<std::size_t>(i)] <= d[a] &&
                d[a] <= b[static_cast<std::size_t>(i) + 1])
            {
                nChosen = i;
                break;
            }
        m_Motions[a].m_nProfile = nChosen;
    }
}

// Clears the arrival mark even when the axis already stands at the target; the next AdvanceAxis
// then settles it. Calling the motion's StartMove without this method would leave the mark set,
// and the axis would not be advanced.
void CGLHoistCrane::StartMove(int nAxis, float fTarget)
{
    m_Motions[nAxis].StartMove(fTarget);
    m_bAxisArrived[nAxis] = false;
}

bool CGLHoistCrane::AdvanceBoth(float fDt)
{
    // Both axes move in every sub-step, whichever arrives first.
    const bool bX = AdvanceAxis(AXIS_X, fDt);
    const bool bZ = AdvanceAxis(AXIS_Z, fDt);
    return bX && bZ;
}

// Answers whether the axis stands at its target. An axis that has arrived is not advanced again
// and keeps answering true, so a state can ask in every sub-step while it waits for something
// else. Time left over in fBudget on arrival is dropped, not carried into the next move.
bool CGLHoistCrane::AdvanceAxis(int nAxis, float fDt)
{
    if (!m_bAxisArrived[nAxis])
    {
        float fBudget = fDt;
        if (m_Motions[nAxis].Advance(&fBudget))
            m_bAxisArrived[nAxis] = true;
    }
    return m_bAxisArrived[nAxis];
}

// ---- Jobs, commands and requests ----

void CGLHoistCrane::DeleteMessages(std::vector<CMessage*>& list, bool bTrace)
{
    for (CMessage* p : list)
    {
        // Each discarded job or command is told by its own text form, so the trace says
        // which ones the reset dropped.
        if (bTrace && m_pDocument != nullptr)
            m_pDocument->TraceEvent(p->ToText() + LogTextDeviceReset(), 3, 11, this);
        delete p;
    }
    list.clear();
    // The loads and names run parallel to the job list, so they are emptied with it. The command
    // list has no such companions, hence the test for which list was passed.
    if (&list == &m_listJobs)
    {
        m_JobLoads.clear();
        m_JobNames.clear();
    }
}

// Takes over the message and queues it as the last job; a null message is ignored. The three lists
// must stay equally long and in the same order, since entry i of each describes the same job. The
// load is left null here and is known by name until QueueJob or TakeJob sets it.
void CGLHoistCrane::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    m_listJobs.push_back(pMessage);
    m_JobLoads.push_back(nullptr);
    m_JobNames.push_back(pMessage->GetStringParam("ElementName"));
}

// The crane owns the command from here on. Commands are used in the order of arrival, one per
// ReceiveCommand, and may arrive before the crane waits for them.
void CGLHoistCrane::AddCommand(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_listCommands.push_back(pMessage);
}

// Shifts a world point from the device to the place where a worker holds the load; y is the
// height. For a device that is none of the four worker classes the point stays as it is. The first
// class that fits ends the search, so the offset is added once.
void CGLHoistCrane::AdjustForWorker(CGLElement* pDevice, float& x, float& y, float& z) const
{
    // The walking figures hold the load at their hand.
    const auto addHand = [&](auto* pMan)
    {
        if (pMan == nullptr)
            return false;
        float fX = 0.0f, fHeight = 0.0f, fDepth = 0.0f;
        pMan->GetLoadAnchorOffset(&fX, &fHeight, &fDepth);
        x += fX;
        y += fHeight;
        z += fDepth;
        return true;
    };
    if (addHand(CachedCast<CGLMan>(pDevice)) || addHand(CachedCast<CGLAnimateMan2>(pDevice)) ||
        addHand(CachedCast<CGLAnimateMan>(pDevice)))
        return;
    auto* pWorker = CachedCast<CGLInstructionListMan>(pDevice);
    if (pWorker == nullptr)
        return;
    // The worker is given the point's height over its own floor and answers the step from there
    // to where it carries the load, so a hand-carried load is met at the hand, however high the
    // point was asked.
    const double dFloor =
        m_pDocument != nullptr ? m_pDocument->GetFloorElevation(pWorker->m_nFloor) : 0.0;
    // With y = 4.2 on a floor at 3.0 the worker is asked with 1.2. Its answer is a step, which is
    // why it is added to the point below and does not replace it.
    float fX = 0.0f, fDepth = 0.0f;
    float fHeight = static_cast<float>(y - dFloor);
    pWorker->GetCarryPoint(fX, fHeight, fDepth);
    x += fX;
    y += fHeight;
    z += fDepth;
}

// A job whose load is known is compared by element alone, so another load of the same name does
// not count as queued. The name decides only for jobs whose load is still null. pLoad must not be
// null.
bool CGLHoistCrane::IsJobQueued(CGLElement* pLoad) const
{
    for (std::size_t i = 0; i < m_listJobs.size(); ++i)
        if (m_JobLoads[i] == pLoad ||
            (m_JobLoads[i] == nullptr && m_JobNames[i] == pLoad->GetName()))
            return true;
    return false;
}

// This question can change the crane: the first load whose name fits is stored as the job's load.
// After that, a second load of the same name is answered with false. Without a current job name
// the answer is false for every load.
bool CGLHoistCrane::IsCurrentJobLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_strJobElementName.empty())
        return false;
    // The job names its load: a crane read from a model knows only that name until the load
    // is asked about, and from then on keeps the load itself.
    if (m_pJobLoad == nullptr && pLoad->GetName() == m_strJobElementName)
        m_pJobLoad = pLoad;
    return pLoad == m_pJobLoad;
}

// Remembers the load last queued and mirrors it in the link pair. Serialize does not write the
// pointer itself but gets it back from that pair after reading, so the pointer and the link have
// to change together.
void CGLHoistCrane::SetRecordedLoad(CGLElement* pLoad)
{
    if (pLoad == m_pRecordedLoad)
        return;
    m_pRecordedLoad = pLoad;
    AddLinkPair(kRecordedLoadLinkKey, pLoad);
}

// Expects a point in the crane's frame and a load that is not null. The stored height is that of
// the hook, not of the point: a load 0.5 high standing at 0.8 is queued with 1.3, so that the hook
// stops at its top.
void CGLHoistCrane::QueueJob(CGLElement* /*pDevice*/, CGLElement* pLoad, float x, float y, float z)
{
    SetRecordedLoad(pLoad);
    auto* pJob = new CMessage;
    pJob->SetStringParam("ElementName", pLoad->GetName());
    pJob->SetFloatParam("InputXpos", ClampX(x));
    pJob->SetFloatParam("InputYpos", y + GetLoadHeight(pLoad));
    pJob->SetFloatParam("InputZpos", ClampZ(z));
    ReceiveTransportInstruction(pJob);
    // ReceiveTransportInstruction has just added an empty entry for this job. Filling it in spares
    // the later search by name and tells loads of equal name apart.
    m_JobLoads.back() = pLoad;
}

// Makes the oldest job the current one, erasing the front of all three lists together. Each caller
// must be in a state where the hook is empty, because the targets are overwritten at once.
void CGLHoistCrane::TakeJob()
{
    if (m_listJobs.empty())
        return;
    CMessage* p = m_listJobs.front();
    m_pJobLoad = m_JobLoads.front();
    m_listJobs.erase(m_listJobs.begin());
    m_JobLoads.erase(m_JobLoads.begin());
    m_JobNames.erase(m_JobNames.begin());
    m_strJobElementName = p->GetStringParam("ElementName");
    if (m_pJobLoad == nullptr && m_pDocument != nullptr)
        m_pJobLoad = m_pDocument->FindElementByName(m_strJobElementName);
    // The job position is stored twice: the target is replaced by the delivery point later, while
    // the last input stays as the start from which ChooseProfiles measures. Its height already
    // includes the load, as QueueJob wrote it.
    m_fTargetX = m_fLastInputX = static_cast<float>(p->GetFloatParam("InputXpos"));
    m_fTargetHeight = m_fLastInputHeight = static_cast<float>(p->GetFloatParam("InputYpos"));
    m_fTargetZ = m_fLastInputZ = static_cast<float>(p->GetFloatParam("InputZpos"));
    delete p;
    // Sent before the state changes and also when the crane then has to wait for a start command.
    SendJobRequest(0);
    if (m_bWaitStartCommand)
        m_nHoistState = STATE_WAIT_START;
    else
    {
        m_nHoistState = STATE_TO_JOB;
        StartMove(AXIS_X, m_fTargetX);
        StartMove(AXIS_Z, m_fTargetZ);
    }
}

// The stages 0, 1 and 2 stand for job taken, hook lowered at the pickup and hook lowered at the
// target, and use connections 2, 3 and 4. Connection 1 is kept for the request AddBox makes for
// the load itself. Without a fitting receiver the answer is false and the crane goes on
// regardless.
bool CGLHoistCrane::SendJobRequest(int n)
{
    if (n < 0 || n > 2)
        return false;
    auto* pReceiver =
        dynamic_cast<CJobRequestReceiver*>(FindJobManager(this, JobRequestConnection(n + 2)));
    if (pReceiver == nullptr)
        return false;
    pReceiver->RequestJob(new CJobInfo(this, this, m_strName, 1, 0, std::string()), false);
    return true;
}

// Uses up the oldest command, whether or not it fits, and answers true only when its word belongs
// to the present waiting state. TransferStep calls it in the three states that wait for a command,
// so commands arriving at other times stay queued.
bool CGLHoistCrane::ReceiveCommand()
{
    if (m_listCommands.empty())
        return false;
    CMessage* p = m_listCommands.front();
    m_listCommands.erase(m_listCommands.begin());
    const std::string strWord = p->GetCommand();
    delete p;
    return (strWord == "SEND_STARTING_COMMAND" && m_nHoistState == STATE_WAIT_START) ||
           (strWord == "SEND_CONVEYANCE_COMMAND" && m_nHoistState == STATE_WAIT_CONVEYANCE) ||
           (strWord == "SEND_COMPLETION_COMMAND" && m_nHoistState == STATE_WAIT_COMPLETION);
}

// The range tests rely on the numeric order of the state constants, so a state inserted among them
// changes these answers. A crane raising its empty hook or travelling home counts as stopped,
// since it can take a new job. An unknown name throws instead of answering false.
bool CGLHoistCrane::IsInState(const std::string& strName) const
{
    const int s = m_nHoistState;
    if (strName == "STOP")
        return s == STATE_STOP || s == STATE_RAISE_EMPTY || s == STATE_RETURN_HOME;
    if (strName == "WAKEUP")
        return s >= STATE_WAIT_START && s <= STATE_LOWER_TO_JOB;
    if (strName == "WAIT_PICKUP")
        return s == STATE_WAIT_CONVEYANCE || s == STATE_WAIT_LOAD;
    if (strName == "GO")
        return s >= STATE_LIFT && s <= STATE_LOWER_TO_TARGET;
    if (strName == "WAIT_DELIVER")
        return s == STATE_WAIT_COMPLETION || s == STATE_WAIT_RELEASE;
    throw CResult(CResult::FAILED);
}

// In modes 1 to 3 the load names its receiver, and null means that the name is empty, unknown or
// the crane's own. Falling back to the next element is left to the callers. In the other modes the
// next element is the answer, which may itself be null.
CGLElement* CGLHoistCrane::FindReceiver(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return nullptr;
    std::string strName;
    switch (m_nTargetMode)
    {
    case 1:
        strName = pLoad->GetDestination();
        break;
    case 2:
        strName = pLoad->GetBarCode();
        break;
    case 3:
        strName = pLoad->GetShiwakeCode();
        break;
    default:
        return m_pNextDevice;
    }
    if (m_pDocument == nullptr || strName.empty())
        return nullptr;
    CGLElement* p = m_pDocument->FindElementByName(strName);
    return p == this ? nullptr : p;
}

// Answers the text that FindReceiver would search for, or null when the mode does not go by name.
// The pointer leads into the load or into strScratch, so it may not outlive either. The modes here
// have to match the switch in FindReceiver.
const std::string* CGLHoistCrane::ReceiverNameOf(CGLElement* pLoad, std::string& strScratch) const
{
    if (m_nTargetMode < 1 || m_nTargetMode > 3)
        return nullptr;
    // A load's own fields are read in place; any other element through its getter.
    if (auto* pWork = CachedCast<CBASEWork>(pLoad))
        return m_nTargetMode == 1   ? &pWork->m_strDestination
               : m_nTargetMode == 2 ? &pWork->m_strBarCode
                                    : &pWork->m_strAssortCode;
    strScratch = m_nTargetMode == 1   ? pLoad->GetDestination()
                 : m_nTargetMode == 2 ? pLoad->GetBarCode()
                                      : pLoad->GetShiwakeCode();
    return &strScratch;
}

// The cache does not know which number it was filled for, so each one has to be used with a fixed
// n: m_Manager1 with 1 and m_Manager3 with 3.
CGLElement* CGLHoistCrane::JobManagerOn(CCachedConnection& cache, int n)
{
    return cache.Get(*this, [this, n] { return FindJobManager(this, JobRequestConnection(n)); });
}

// Tells how much room there is for the load under the hook, which has to be at least its length
// for the feeder to send it. A manager on connection 1 or 3 means the receiver is not asked, and
// length + 0.1 lets the load in: 1.2 gives 1.3. A name that found nobody is remembered too, and
// the next element then answers.
float CGLHoistCrane::ReadyRoom(CGLElement* pLoad)
{
    if (JobManagerOn(m_Manager1, 1) != nullptr || JobManagerOn(m_Manager3, 3) != nullptr)
        return pLoad->GetLength() + 0.1f;
    // The receiver is looked up by name once for the waiting load, and again when the text it
    // is named by changes, rather than at every question; taking the load looks it up afresh.
    CGLElement* pNamed = nullptr;
    std::string strScratch;
    if (const std::string* pName = ReceiverNameOf(pLoad, strScratch))
    {
        // A receiver renamed meanwhile is no longer the one the text names.
        if (pLoad != m_pNamedLoad || m_nTargetMode != m_nNamedMode || *pName != m_strNamedBy ||
            (m_pNamedReceiver != nullptr && m_pNamedReceiver->m_strName != m_strNamedBy))
        {
            m_pNamedLoad = pLoad;
            m_nNamedMode = m_nTargetMode;
            m_strNamedBy = *pName;
            m_pNamedReceiver = FindReceiver(pLoad);
        }
        pNamed = m_pNamedReceiver;
    }
    CGLElement* pReceiver = pNamed != nullptr ? pNamed : m_pNextDevice;
    // With no receiver at all the load is still taken. The crane then holds it at the top of the
    // lift until SetDeliveryTarget names one.
    return pReceiver != nullptr ? pReceiver->GetFreeRoom(this, pLoad) : pLoad->GetLength() + 0.1f;
}

// Called by the feeder again and again, this question also drives the pickup: it queues a job for
// a load not yet known and starts the waiting timer. It answers 0 until the hook is down, the load
// is the current job's, it has come close enough and the pick time has passed.
float CGLHoistCrane::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr)
        return 0.0f;
    const float d = pFrom->GetDistanceToEnd(pLoad);
    // With the sensor at 0.5, a load still 0.8 from the feeder's end is ignored and no job is
    // queued; at 0.4 it is noticed.
    if (m_fPreviousSensorPosition >= 0.0f && d > m_fPreviousSensorPosition)
        return 0.0f;
    // Asked before the queue is searched, because a job being carried out has already left the
    // queue. Without it the load waiting under the hook would be queued a second time.
    const bool bCurrent = IsCurrentJobLoad(pLoad);
    if (!bCurrent && !IsJobQueued(pLoad))
    {
        float x = 0, z = 0, y = 0;
        pFrom->GetEndFacing(this, &x, &z, &y);
        // The names follow the getters, with z as the height, so the arguments arrive in the order
        // x, height, depth that AdjustForWorker expects.
        AdjustForWorker(pFrom, x, z, y);
        float local[3];
        ToCraneFrame(x, z, y, local);
        QueueJob(pFrom, pLoad, local[0], local[1], local[2]);
    }
    if (m_pHeldObject1 == nullptr && m_nHoistState == STATE_WAIT_LOAD && m_bPower && bCurrent &&
        pLoad->GetLength() >= d)
    {
        // The first such question starts the waiting timer; the load is asked for once the
        // pick time has passed.
        if (m_nExtraFlag == 0)
        {
            m_nExtraFlag = 1;
            return 0.0f;
        }
        // The time is counted in TransferStep, not here, so asking often does not shorten the
        // wait. After a conveyance command the time already equals m_fPickTime and the first
        // question gets through.
        if (m_fSavedFloat >= m_fPickTime)
            return ReadyRoom(pLoad);
    }
    return 0.0f;
}

// Takes the load onto the hook, settles where it goes and starts the lift. It answers 0 and
// changes nothing unless the crane has power, an empty hook and is waiting for a load.
int CGLHoistCrane::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || !m_bPower ||
        m_nHoistState != STATE_WAIT_LOAD)
        return 0;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
    SetRecordedLoad(nullptr);
    // With a manager on connection 1 the receiver is not looked up here. The manager is told of
    // the load, and the lift ends in waiting until m_pTempChildDevice has been set through
    // SetDeliveryTarget.
    if (auto* pManager = CachedCast<CJobRequestReceiver>(JobManagerOn(m_Manager1, 1)))
    {
        auto* pJob = new CJobInfo(this, pLoad, m_strName, 1, 0, std::string());
        pJob->m_strBatchID = pLoad->GetBatchID();
        pManager->RequestJob(pJob, false);
    }
    else
    {
        // Looked up afresh instead of using ReadyRoom's remembered answer, which may be older than
        // the load's present destination.
        m_pTempChildDevice = FindReceiver(pLoad);
        // The crane's next element is linked already, and a link that could not be made is no
        // link to cut: marked, the release would cut the crane's own next link. A crane linked
        // to another next element in the model delivers without a link of its own: linking
        // would replace the drawn link, and the release would leave the crane with none.
        if (m_pTempChildDevice != nullptr && m_pTempChildDevice != m_pNextDevice)
        {
            // The mark records that this delivery made the link itself. The release and
            // ResetForRun cut the link to the next element only when they find the mark.
            if (m_pNextDevice == nullptr && ConnectElementsSimple(this, m_pTempChildDevice, 0, 0))
                m_nHoistFlags |= static_cast<int>(HOIST_FLAG_LINKED);
        }
        else if (m_pTempChildDevice == nullptr)
            m_pTempChildDevice = m_pNextDevice;
        if (CGLElement* pTo = m_pTempChildDevice)
        {
            // A walking worker takes the load where it stands; other elements at their inlet.
            float x = 0, z = 0, y = 0;
            if (CachedCast<CGLAnimateMan2>(pTo) != nullptr)
                pTo->GetPlacedPosition(&x, &z, &y);
            else
                pTo->GetInletEnd(0, &x, &z, &y);
            SetDeliveryTarget(pTo, x, z, y);
        }
    }
    m_nHoistState = STATE_LIFT;
    StartMove(AXIS_HOIST, m_fHoistBase - m_fHomeDepth);
    // Has to follow SetDeliveryTarget, because the distances are measured to the target set there.
    // The profile chosen also times the lift just started.
    ChooseProfiles();
    return 1;
}

// Expects a world point with the height in y. The output point keeps the place as given, while the
// target is moved to the worker's hand where there is one. Naming the device also ends the wait at
// the top of the lift.
void CGLHoistCrane::SetDeliveryTarget(CGLElement* pDevice, float x, float y, float z)
{
    ToCraneFrame(x, y, z, m_fOutputPoint);
    AdjustForWorker(pDevice, x, y, z);
    float target[3];
    ToCraneFrame(x, y, z, target);
    m_fTargetX = target[0];
    m_fTargetHeight = target[1];
    m_fTargetZ = target[2];
    m_pTempChildDevice = pDevice;
    // The target is the hook's height, so the load's height goes on top: an inlet at 0.6 and a
    // load 0.4 high give 1.0. Before the pickup, the load queued last stands in for the held one;
    // with neither, nothing is added.
    m_fTargetHeight += GetLoadHeight(m_pHeldObject1 != nullptr ? m_pHeldObject1 : m_pRecordedLoad);
}

// Queues a pickup at a world point given from outside. The input point is moved in every case,
// even for a null load or one that already has a job, and the queue is changed only for a new
// load.
void CGLHoistCrane::RequestPickupAt(CGLElement* pDevice, CGLElement* pLoad, float x, float y,
                                    float z, int bWorker)
{
    float local[3];
    ToCraneFrame(x, y, z, local);
    std::copy(local, local + 3, m_fInputPoint);
    if (pLoad == nullptr || IsJobQueued(pLoad) || IsCurrentJobLoad(pLoad))
        return;
    if (bWorker && pDevice != nullptr)
    {
        // The line's height is counted from the worker: its own height is added before it is
        // asked, so that it is asked from the point's height over its floor.
        y += pDevice->m_fPositionZ;
        AdjustForWorker(pDevice, x, y, z);
        ToCraneFrame(x, y, z, local);
    }
    QueueJob(pDevice, pLoad, local[0], local[1], local[2]);
}

// ---- The step ----

int CGLHoistCrane::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !m_bPower)
        return 0;
    // A new job also turns the crane round on its way home. It may be taken before the switch,
    // since none of the sub-step's time has been spent yet and the first move can use it.
    if ((m_nHoistState == STATE_STOP || m_nHoistState == STATE_RETURN_HOME) && !m_listJobs.empty())
        TakeJob();
    if (m_nHoistState == STATE_WAIT_START && ReceiveCommand())
    {
        m_nHoistState = STATE_TO_JOB;
        StartMove(AXIS_X, m_fTargetX);
        StartMove(AXIS_Z, m_fTargetZ);
    }
    // One state's work per sub-step from here: a state entered below acts from the next
    // sub-step on, so the time of one sub-step is never spent twice, on a move and the next.
    switch (m_nHoistState)
    {
    case STATE_TO_JOB:
        if (AdvanceBoth(fDt))
        {
            m_nHoistState = STATE_LOWER_TO_JOB;
            StartMove(AXIS_HOIST, m_fTargetHeight);
        }
        break;
    case STATE_LOWER_TO_JOB:
        if (AdvanceAxis(AXIS_HOIST, fDt))
        {
            SendJobRequest(1);
            if (m_bWaitConveyanceCommand)
                m_nHoistState = STATE_WAIT_CONVEYANCE;
            else
            {
                // The timer is only made ready here. It starts with the first question in
                // GetFreeRoom that finds the load within reach, so an early hook does not use up
                // the pick time while it waits.
                m_nHoistState = STATE_WAIT_LOAD;
                m_fSavedFloat = 0.0f;
                m_nExtraFlag = 0;
            }
        }
        break;
    case STATE_WAIT_CONVEYANCE:
        if (ReceiveCommand())
        {
            // The command replaces the pick time: with the time set to its full value and the mark
            // set, the next question goes straight on to the receiver's room.
            m_nHoistState = STATE_WAIT_LOAD;
            m_fSavedFloat = m_fPickTime;
            m_nExtraFlag = 1;
        }
        break;
    case STATE_WAIT_LOAD:
        if (m_nExtraFlag)
            m_fSavedFloat += fDt;
        break;
    case STATE_LIFT:
        // Once up, the axis keeps answering true, so this test is repeated without moving anything
        // until a receiver is known.
        if (AdvanceAxis(AXIS_HOIST, fDt) && m_pTempChildDevice != nullptr)
        {
            m_nHoistState = STATE_TO_TARGET;
            StartMove(AXIS_X, m_fTargetX);
            StartMove(AXIS_Z, m_fTargetZ);
        }
        break;
    case STATE_TO_TARGET:
        if (AdvanceBoth(fDt))
        {
            m_nHoistState = STATE_LOWER_TO_TARGET;
            StartMove(AXIS_HOIST, m_fTargetHeight);
        }
        break;
    case STATE_LOWER_TO_TARGET:
        if (AdvanceAxis(AXIS_HOIST, fDt))
        {
            SendJobRequest(2);
            if (m_bWaitCompletionCommand)
                m_nHoistState = STATE_WAIT_COMPLETION;
            else
            {
                // The deliver time starts at 0 here, whereas after a completion command it is set
                // to its full value, so that the load is handed over as soon as there is room.
                m_nHoistState = STATE_WAIT_RELEASE;
                m_fSavedFloat = 0.0f;
                m_nExtraFlag = 0;
            }
        }
        break;
    case STATE_WAIT_COMPLETION:
        if (ReceiveCommand())
        {
            m_nHoistState = STATE_WAIT_RELEASE;
            m_fSavedFloat = m_fDeliverTime;
        }
        break;
    case STATE_WAIT_RELEASE:
    {
        CGLElement* pLoad = m_pHeldObject1;
        // The load goes to the element the crane lowered it onto, which a delivery target set
        // from outside may make another than the crane's next element.
        CGLElement* pTo = m_pTempChildDevice != nullptr ? m_pTempChildDevice : m_pNextDevice;
        if (pLoad == nullptr || pTo == nullptr ||
            pLoad->GetLength() > pTo->GetFreeRoom(this, pLoad))
            break;
        // Time counts only in sub-steps in which the receiver has room. With a deliver time of 5
        // and sub-steps of 0.5, ten of them count and the eleventh hands the load over.
        if (m_fSavedFloat < m_fDeliverTime)
        {
            m_fSavedFloat += fDt;
            break;
        }
        // A receiver that refuses leaves everything as it was, and the hand-over is tried again in
        // the next sub-step. The hook must therefore not be cleared before this call has
        // succeeded.
        if (pTo->AddBox(pLoad) == 0)
            break;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextDelivered(pLoad->GetName()), 0, 28, this);
        m_pHeldObject1 = nullptr;
        m_pTempChildDevice = nullptr;
        if (m_nTargetMode != 0 && (m_nHoistFlags & static_cast<int>(HOIST_FLAG_LINKED)))
        {
            // The link made for this delivery goes (the crane's next element since, also when
            // a delivery target set from outside took the load elsewhere), and with it the
            // mark: a later release through the crane's own next element must not cut that one.
            DisconnectElements(this, m_pNextDevice);
            m_nHoistFlags &= ~static_cast<int>(HOIST_FLAG_LINKED);
        }
        m_nHoistState = STATE_RAISE_EMPTY;
        m_fTargetHeight = m_fHoistBase - m_fHomeDepth;
        StartMove(AXIS_HOIST, m_fTargetHeight);
        // Ends the job: from here on the same load is no longer the current one, so it can be
        // queued again if it comes back to a feeder of this crane.
        m_strJobElementName.clear();
        m_pJobLoad = nullptr;
        break;
    }
    case STATE_RAISE_EMPTY:
        if (AdvanceAxis(AXIS_HOIST, fDt))
        {
            // The next job starts from the raised height over the last target, without a trip home
            // in between.
            if (!m_listJobs.empty())
                TakeJob();
            else
            {
                m_fTargetX = m_fHomeX;
                m_fTargetZ = m_fHomeZ;
                m_nHoistState = STATE_RETURN_HOME;
                StartMove(AXIS_X, m_fTargetX);
                StartMove(AXIS_Z, m_fTargetZ);
            }
        }
        break;
    case STATE_RETURN_HOME:
        if (AdvanceBoth(fDt))
            m_nHoistState = STATE_STOP;
        break;
    default:
        break;
    }
    return 1;
}

// Puts the crane back to its home position with nothing queued, held or remembered. The flags are
// cleared after the test for the link, since that test needs them, and a load still on the hook is
// removed from the model.
int CGLHoistCrane::ResetForRun()
{
    m_nHoistState = STATE_STOP;
    // A run stopped during a delivery leaves the link made for it; no release will cut it now,
    // and kept it would stay in the model and take the loads of later runs without a receiver.
    if (m_nTargetMode != 0 && (m_nHoistFlags & static_cast<int>(HOIST_FLAG_LINKED)))
        DisconnectElements(this, m_pNextDevice);
    m_nHoistFlags = 0;
    DeleteMessages(m_listJobs, true);
    DeleteMessages(m_listCommands, true);
    if (CGLElement* p = m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        if (p->m_pParentDevice == this)
            p->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 1);
    }
    m_pTempChildDevice = nullptr;
    SetRecordedLoad(nullptr);
    m_pJobLoad = nullptr;
    // The remembered receiver would otherwise answer for a load of the last run.
    m_pNamedLoad = m_pNamedReceiver = nullptr;
    m_strJobElementName.clear();
    m_nExtraFlag = 0;
    m_fSavedFloat = 0.0f;
    // In the order of the axis numbers: X, Z, hoist.
    const float start[AXIS_COUNT] = {m_fHomeX, m_fHomeZ, m_fHoistBase - m_fHomeDepth};
    // Runs after the hook has been emptied, so the motions get the columns for the empty hook.
    ApplyMotionProfiles();
    for (int a = 0; a < AXIS_COUNT; ++a)
    {
        // The last run's profile choice would time the next run's first moves otherwise.
        m_Motions[a].m_nProfile = 0;
        m_Motions[a].m_dPosition = start[a];
        m_Motions[a].StartMove(start[a]);
        m_bAxisArrived[a] = true;
    }
    return 1;
}

// Forgets the element wherever the crane points to it, comparing pointers without using the
// element. A queued job stays when its load goes: its entry turns to null and the job is known by
// name again. Any further pointer to an element kept by this class needs its own line here.
void CGLHoistCrane::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        if (pGone == m_pHeldObject1)
        {
            m_pHeldObject1 = nullptr;
            // Without its load the hoist has nothing to deliver, so it stops where it is. From
            // this state the next sub-step can take a queued job.
            m_nHoistState = STATE_STOP;
        }
        if (pGone == m_pTempChildDevice)
            m_pTempChildDevice = nullptr;
        if (pGone == m_pRecordedLoad)
            m_pRecordedLoad = nullptr;
        if (pGone == m_pJobLoad)
            m_pJobLoad = nullptr;
        if (pGone == m_pNamedLoad || pGone == m_pNamedReceiver)
            m_pNamedLoad = m_pNamedReceiver = nullptr;
        m_Manager1.OnElementDeleted(pGone);
        m_Manager3.OnElementDeleted(pGone);
        std::replace(m_JobLoads.begin(), m_JobLoads.end(), pGone,
                     static_cast<CGLElement*>(nullptr));
    }
    CGLElement::OnElementDeleted(pGone);
}

namespace
{
// The word of the held load's undo place: the hoist's state and marks of what named the load.
constexpr int HOIST_KEPT = 1 << 16, HOIST_JOB_LOAD = 1 << 17, HOIST_RECORDED = 1 << 18;
} // namespace

// Packs what OnElementDeleted is about to wipe into one word, so it has to be called while the
// load still hangs on the hook. The low eight bits hold the state and the bits from 16 up the
// marks: a state value of 5 with all three marks gives 458752 + 5 = 458757. A stopped hoist adds
// nothing to the base's answer.
void CGLHoistCrane::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild == nullptr || pChild != m_pHeldObject1 || m_nHoistState <= STATE_STOP ||
        m_nHoistState > 0xFF)
        return;
    *pWord = HOIST_KEPT | m_nHoistState | (pChild == m_pJobLoad ? HOIST_JOB_LOAD : 0) |
             (pChild == m_pRecordedLoad ? HOIST_RECORDED : 0);
}

// The counterpart of FindChildPlaceState. The load has to be back on the hook before the word is
// used. OnElementDeleted leaves the targets and the axis motions alone, so bringing the state back
// is enough for the interrupted move to go on.
void CGLHoistCrane::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // The delete stopped the hoist; one that took up other work since keeps it.
    if ((nWord & HOIST_KEPT) == 0 || pChild == nullptr || pChild != m_pHeldObject1 ||
        m_nHoistState != STATE_STOP)
        return;
    m_nHoistState = nWord & 0xFF;
    if ((nWord & HOIST_JOB_LOAD) != 0)
        m_pJobLoad = pChild;
    if ((nWord & HOIST_RECORDED) != 0)
        m_pRecordedLoad = pChild;
}

void CGLHoistCrane::ShowContextMenu()
{
    TrackElementMenu(4, 432, this);
}

// Kind 3 is the height, with its smaller upper bound. Other kinds, and values of bUpper other than
// 0 and 1, are answered by the base class.
float CGLHoistCrane::GetDimensionOffset(int nKind, int bUpper)
{
    // The bounds of the size fields: lower 1 m, upper 50 m (10 m for the height).
    if (nKind >= 1 && nKind <= 3 && bUpper == 0)
        return 1.0f;
    if (nKind >= 1 && nKind <= 3 && bUpper == 1)
        return nKind == 3 ? 10.0f : 50.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

// ---- Archive ----

void CGLHoistCrane::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(HOIST_VERSION, "CGLHoistCrane");
    ar.Field<std::int32_t>(m_nHoistFlags);
    ar.Field<std::int32_t>(m_nHoistState);
    ar.Field<std::int32_t>(m_nTargetMode);
    for (float* pf : {&m_fPreviousSensorPosition, &m_fTargetX, &m_fTargetHeight, &m_fTargetZ})
        ar.Field(*pf);
    if (!bStoring && nVer < HOIST_V6_PROFILES)
    {
        // Old records have a single value per column, which goes into row 0, so there must be at
        // least one row. No reset is asked for: the columns that these records lack keep what they
        // hold.
        ResizeMotionProfiles(std::max<int>(1, static_cast<int>(m_Columns[0][0].size())), 0);
        for (const auto& s : kOldSingles)
            ar.Field(m_Columns[s[0]][s[1]][0]);
    }
    ar.Field(m_fHoistBase);
    ar.Field(m_strJobElementName);
    if (bStoring)
        ar.WriteObjectList(m_listJobs);
    else
    {
        // An element may be read into while it has jobs; they are freed first so that they are
        // neither leaked nor mixed with the new ones.
        DeleteMessages(m_listJobs, false);
        SerializeMessageList(ar, m_listJobs, kMaxMessages, "hoist crane record");
        // The companions are rebuilt to the length of the list just read. The loads are not in the
        // record, so each job is known by name until it is taken.
        m_JobLoads.assign(m_listJobs.size(), nullptr);
        m_JobNames.clear();
        for (const CMessage* p : m_listJobs)
            m_JobNames.push_back(p->GetStringParam("ElementName"));
    }
    // The record has the hoist first, unlike the axis numbers, so a plain loop from 0 to
    // AXIS_COUNT would give the axes each other's motions.
    for (const int a : {AXIS_HOIST, AXIS_X, AXIS_Z})
        m_Motions[a].Serialize(ar);
    if (nVer >= HOIST_V2_TIMES)
    {
        ar.Field(m_fPickTime);
        ar.Field(m_fDeliverTime);
    }
    if (nVer >= HOIST_V3_COMMANDS)
    {
        ar.Field<std::int32_t>(m_bWaitStartCommand);
        ar.Field<std::int32_t>(m_bWaitConveyanceCommand);
        ar.Field<std::int32_t>(m_bWaitCompletionCommand);
        if (bStoring)
            ar.WriteObjectList(m_listCommands);
        else
        {
            DeleteMessages(m_listCommands, false);
            SerializeMessageList(ar, m_listCommands, kMaxMessages, "hoist crane record");
        }
    }
    if (nVer >= HOIST_V4_POINTS)
    {
        if (bStoring)
            ar << m_pTempChildDevice;
        else
            ar >> m_pTempChildDevice;
        for (float& f : m_fInputPoint)
            ar.Field(f);
        for (float& f : m_fOutputPoint)
            ar.Field(f);
    }
    if (nVer >= HOIST_V5_HOME)
    {
        ar.Field(m_fHomeX);
        ar.Field(m_fHomeZ);
        ar.Field(m_fHomeDepth);
    }
    if (nVer >= HOIST_V6_PROFILES)
    {
        ar.Field<std::int32_t>(m_nProfileIndex);
        ar.Field<std::int32_t>(m_nProfileCount);
        // Writes 21 columns for the empty hook and then the same 21 for the loaded one, 42 in all,
        // in the order of kRecordOrder.
        for (int nLoaded = 0; nLoaded < 2; ++nLoaded)
            for (const auto& o : kRecordOrder)
                ar.ValueArray(m_Columns[o[1]][o[0] + nLoaded * COL_LOADED]);
        for (std::vector<float>& b : m_Bounds)
            ar.ValueArray(b);
        if (!bStoring)
        {
            // The sizes are checked against the limit but not against one another. A count larger
            // than the columns is allowed, as ApplyMotionProfiles goes by the smaller of them.
            if (m_nProfileCount < 0 || m_nProfileCount > MAX_PROFILES)
                ThrowDamagedRecord("hoist crane record",
                                   "profile count " + std::to_string(m_nProfileCount),
                                   CArchiveException::generic);
            for (const auto& axis : m_Columns)
                for (const std::vector<float>& v : axis)
                    if (v.size() > static_cast<std::size_t>(MAX_PROFILES))
                        ThrowDamagedRecord("hoist crane record",
                                           "a motion column of " + std::to_string(v.size()) +
                                               " profiles",
                                           CArchiveException::generic);
            for (const std::vector<float>& b : m_Bounds)
                if (b.size() > static_cast<std::size_t>(MAX_PROFILES) + 1)
                    ThrowDamagedRecord("hoist crane record", "too many distance bounds",
                                       CArchiveException::generic);
        }
    }
    if (nVer >= HOIST_V7_LAST_INPUT)
    {
        if (!bStoring && nVer == HOIST_V7_LAST_INPUT)
        {
            // Version 7 has an element reference in this place. It must be read, though it is not
            // used, or the three values after it would be taken from the wrong position.
            CGLElement* pDropped = nullptr;
            ar >> pDropped;
        }
        ar.Field(m_fLastInputX);
        ar.Field(m_fLastInputHeight);
        ar.Field(m_fLastInputZ);
    }
    if (!bStoring)
    {
        // TransferStep and IsInState work with the state as a number, so a value outside the known
        // range is refused as a damaged record.
        if (m_nHoistState < STATE_STOP || m_nHoistState > STATE_RETURN_HOME)
            ThrowDamagedRecord("hoist crane record", "state " + std::to_string(m_nHoistState),
                               CArchiveException::generic);
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
        // The load is not part of the record; IsCurrentJobLoad finds it again by the job's name.
        m_pJobLoad = nullptr;
        m_pRecordedLoad = RemoveLinkPair(kRecordedLoadLinkKey); // answers the linked element
        // The arrival marks are not stored but worked out from each motion's position and target,
        // so this has to come after the motions have been read. An axis saved in the middle of a
        // move goes on moving.
        for (int a = 0; a < AXIS_COUNT; ++a)
            m_bAxisArrived[a] = m_Motions[a].IsAtPosition(m_Motions[a].m_dTarget) != 0;
    }
}

// ---- Properties and type defaults ----

void CGLHoistCrane::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveSizeProperties(list);
    RemoveColor3Properties(list);
    using S = CGLHoistCrane;
    struct SValue
    {
        const char* pszName;
        int nAxis;
        int nColumn;
    };
    AddFloatProperty(list, "PreviousSensorPosition", &S::GetPreviousSensorPosition,
                     &S::SetPreviousSensorPosition);
    const SValue values[] = {
        {"CraneVerticalSpeed", AXIS_HOIST, COL_SPEED},
        {"VAcceleration", AXIS_HOIST, COL_DECELERATION},
        {"VSlowLength", AXIS_HOIST, COL_SLOW_END_LENGTH},
        {"VSlowTime", AXIS_HOIST, COL_SLOW_END_TIME},
        {"CraneXAxisSpeed", AXIS_X, COL_SPEED},
        {"XAcceleration", AXIS_X, COL_DECELERATION},
        {"XSlowLength", AXIS_X, COL_SLOW_END_LENGTH},
        {"XSlowTime", AXIS_X, COL_SLOW_END_TIME},
        {"CraneZAxisSpeed", AXIS_Z, COL_SPEED},
        {"ZAcceleration", AXIS_Z, COL_DECELERATION},
        {"ZSlowLength", AXIS_Z, COL_SLOW_END_LENGTH},
        {"ZSlowTime", AXIS_Z, COL_SLOW_END_TIME},
    };
    for (const SValue& v : values)
    {
        // Copied into the lambdas by value, because the properties outlive this loop and a
        // reference to v would then lead nowhere.
        const int a = v.nAxis, c = v.nColumn;
        PlaceProperty(list,
                      new CGLElementParamfloatProperty(
                          v.pszName,
                          [a, c](CGLElement& e)
                          { return static_cast<CGLHoistCrane&>(e).GetColumnValue(a, c); },
                          [a, c](CGLElement& e, float f)
                          { static_cast<CGLHoistCrane&>(e).SetColumnValue(a, c, f); }),
                      {});
    }
    AddFloatProperty(list, "HoistBase", &S::GetHoistBase, &S::SetHoistBase);
}

// Drops the general entries that are not wanted for this crane and adds groups for speeds and home
// position. A group that could not be made is skipped together with its entries.
void CGLHoistCrane::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color3"})
        RemovePropertyByName(list, psz);
    using S = CGLHoistCrane;
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "CraneSpeed"))
    {
        AddSpeedProperty(pGroup->GetChildren(), "Vertical", &S::GetCraneVerticalSpeed,
                         &S::SetCraneVerticalSpeed);
        AddSpeedProperty(pGroup->GetChildren(), "X_Axis", &S::GetCraneXAxisSpeed,
                         &S::SetCraneXAxisSpeed);
    }
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "HomePosition"))
    {
        AddLengthProperty(pGroup->GetChildren(), "X", &S::GetHomeX, &S::SetHomeX);
        AddLengthProperty(pGroup->GetChildren(), "Z", &S::GetHomeZ, &S::SetHomeZ);
        AddLengthProperty(pGroup->GetChildren(), "Y", &S::GetHomeDepth, &S::SetHomeDepth);
    }
}

// The keys have to be spelled exactly as in ReadProfile; a value written under a different key
// would not be found when the defaults are read back.
void CGLHoistCrane::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "CraneVerticalSpeed", GetCraneVerticalSpeed());
    WriteProfileSpeed(strSection, strFile, "CraneXAxisSpeed", GetCraneXAxisSpeed());
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "HomeXPosn", m_fHomeX);
    WriteProfileFloat(strSection, strFile, "HomeZPosn", m_fHomeZ);
    WriteProfileFloat(strSection, strFile, "HomeYPosn", m_fHomeDepth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
}

void CGLHoistCrane::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLHoistCrane;
    using E = CGLElement;
    SyncProfileSpeed(strSection, strFile, "CraneVerticalSpeed", this, &S::GetCraneVerticalSpeed,
                     &S::SetCraneVerticalSpeed);
    SyncProfileSpeed(strSection, strFile, "CraneXAxisSpeed", this, &S::GetCraneXAxisSpeed,
                     &S::SetCraneXAxisSpeed);
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "HomeXPosn", this, &S::GetHomeX, &S::SetHomeX);
    SyncProfileFloat(strSection, strFile, "HomeZPosn", this, &S::GetHomeZ, &S::SetHomeZ);
    SyncProfileFloat(strSection, strFile, "HomeYPosn", this, &S::GetHomeDepth, &S::SetHomeDepth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
}

void CGLHoistCrane::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, HOIST_CRANE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

namespace
{
// The colour itself, then the element's state colour (selection, highlight) over it.
void PaintElement(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}
} // namespace

// Draws in the crane's frame and in two parts, which DrawElementCommon allows separately through
// bShape and bChildren. Within the gantry part the translations add up, each piece being placed
// from the one before.
void CGLHoistCrane::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glPushMatrix();
        // Gives the shapes that follow the crane's number for OpenGL's selection mode, so that a
        // click on them can be traced back to this element.
        glLoadName(static_cast<GLuint>(m_nId));
        const double L = m_fLength, W = m_fWidth, H = m_fHeight;
        const double x = m_Motions[AXIS_X].m_dPosition, z = m_Motions[AXIS_Z].m_dPosition;
        const double hoist = m_Motions[AXIS_HOIST].m_dPosition;
        glTranslated(0.0, H, 0.0);
        PaintElement(this, m_fColor1R, m_fColor1G, m_fColor1B);
        for (const double side : {-W / 2.0, W / 2.0})
        {
            // Saved and restored for each side, so that the second girder is placed from the
            // middle and not from the first.
            glPushMatrix();
            glTranslated(0.0, 0.0, side);
            DrawBoxOnBase(L, 0.2, 0.2, 1); // girder
            glPopMatrix();
        }
        glTranslated(x, 0.2, 0.0);
        DrawBoxOnBase(0.2, 0.2, W, 1); // cross beam
        glTranslated(0.0, -0.2, z);
        PaintElement(this, m_fColor2R, m_fColor2G, m_fColor2B);
        DrawBoxOnBase(0.3, 0.5, 0.5, 1); // trolley
        // A hook raised above the gantry is drawn where it is: the ropes then reach down to it.
        const double r = H - hoist - 0.15;
        // r is the length of the ropes, leaving 0.15 for the hook below them. With a height of 4
        // and the hoist at 3.5 they are 0.35 long, and the hook reaches from 3.65 down to 3.5, the
        // hoist position.
        glTranslated(0.0, -r, 0.0);
        for (const double side : {-0.065, 0.065})
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, side);
            DrawBoxOnBase(0.02, r, 0.02, 1); // rope
            glPopMatrix();
        }
        glTranslated(0.0, -0.15, 0.0);
        DrawBoxOnBase(0.05, 0.15, 0.15, 1); // hook
        glPopMatrix();
    }
    // The load on the hook follows the children answer, apart from the gantry: a crane whose
    // gantry waits for the translucent pass still shows its load in the opaque one. The hook's
    // underside is at the hoist position.
    if (bChildren && m_pHeldObject1 != nullptr)
    {
        glPushMatrix();
        // The gantry's matrix has been taken off again, so this starts from the crane's origin.
        // With the hoist at 1.3 and a load 0.5 high, its underside is at 0.8, the height it was
        // picked up from, so it does not jump when it changes to the hook.
        glTranslated(m_Motions[AXIS_X].m_dPosition,
                     m_Motions[AXIS_HOIST].m_dPosition - GetLoadHeight(m_pHeldObject1),
                     m_Motions[AXIS_Z].m_dPosition);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}
