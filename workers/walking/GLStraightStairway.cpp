// The stairway: its geometry and end points, the climbing points of a chain of flights, its
// obstacles, access through the chain, its record, type defaults, properties and drawing.
#include "workers/walking/GLStraightStairway.h"

#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/ObstacleMap.h"
#include "platform/Archive.h"
#include "workers/walking/ClimbAction.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

// Models a stairway or vertical ladder that can be linked with others into a chain, and plans how
// a worker climbs it from floor to floor. The planner picks the flight with the free end nearest
// each floor, then walks the links between them and appends points with their speeds. Geometry is
// worked out in local coordinates (x along the flight, y up, z across) and turned into world
// points through a frame taken from the element's placement. That stored frame and the two end
// points must be refreshed before they are read, while drawing works from temporary frames. Access
// is shared by the whole chain.
IMPLEMENT_SERIAL(CGLStraightStairway, CGLElement, 1)

namespace
{
// Versions of the stairway's record.
enum : int
{
    STAIRWAY_V1 = 1,              // slope, hand rail, upper landing length, landings, modes
    STAIRWAY_V2_LOWER_LENGTH = 2, // + lower landing length (older: the upper one's)
    // The newest layout, which a loaded stairway is set to. A field added to the record needs a
    // version of its own here and a branch in Serialize for older records.
    STAIRWAY_VERSION = STAIRWAY_V2_LOWER_LENGTH,
};

// The two ends of a flight, as the nEnd arguments and results below use them.
constexpr int kLower = 0, kUpper = 1;
// A chain longer than this is cut: no model stacks that many flights.
constexpr std::size_t kMaxChain = 64;

using Chain = std::array<CGLStraightStairway*, kMaxChain>;

// Looks only at the first n entries, the filled part of the array. The chain walks use it to stop
// in a ring of linked flights.
bool InChain(const Chain& chain, std::size_t n, const CGLStraightStairway* p)
{
    return std::find(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(n), p) !=
           chain.begin() + static_cast<std::ptrdiff_t>(n);
}

// The flights of the chain in the order: this one, then the next flights, then the previous
// ones; nPrevStart tells where the previous flights begin.
std::size_t CollectChain(CGLStraightStairway* pSelf, Chain& chain, std::size_t& nPrevStart)
{
    // In a ring the next walk already lists every flight up to the size limit, so the previous
    // walk adds nothing and nPrevStart equals the returned count.
    std::size_t n = 0;
    chain[n++] = pSelf;
    for (CGLStraightStairway* p = pSelf->GetNextFlight();
         p && n < kMaxChain && !InChain(chain, n, p); p = p->GetNextFlight())
        chain[n++] = p;
    nPrevStart = n;
    for (CGLStraightStairway* p = pSelf->GetPreviousFlight();
         p && n < kMaxChain && !InChain(chain, n, p); p = p->GetPreviousFlight())
        chain[n++] = p;
    return n;
}
} // namespace

CGLStraightStairway::CGLStraightStairway()
{
    // Virtual calls in a constructor do not reach a derived class, so the qualified name states
    // which version runs.
    CGLStraightStairway::InitializeElement();
}

// A stairway placed on a device leaves its parent's children with it.
CGLStraightStairway::~CGLStraightStairway()
{
    // The parent is not told while the document is closing, nor when the stairway has no document.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLStraightStairway::InitializeElement()
{
    // The base sets its own values first, and the stairway's follow. The type defaults come last
    // so that they can replace the built-in numbers.
    CGLElement::InitializeElement();
    m_fLength = 4.0f;
    m_fWidth = 1.2f;
    m_fHeight = 3.0f;
    SetColor1(0.5f, 0.8f, 0.6f);
    m_fSlopeThickness = 0.15f;
    m_fHandRailThickness = 0.06f;
    m_fHandRailHeight = 1.2f;
    m_fLandingLengthUp = 1.2f;
    m_fLandingLengthDown = 1.2f;
    m_bLowerLanding = 1;
    m_bUpperLanding = 1;
    m_nLowerMode = 2;
    m_nUpperMode = 2;
    m_nVersion = STAIRWAY_VERSION;
    ValidateParameters();
    LoadTypeDefaults(this);
}

// ---- Geometry ----

void CGLStraightStairway::ValidateParameters()
{
    // Raises dimensions to usable values and then refreshes the frame and end points. The rail
    // thickness is settled before the checks that compare with it: with a rail of 0.06, a slope
    // thickness of 0.05 becomes 0.12. The positive length also keeps the divisions by it in the
    // slope angle valid.
    m_fLength = std::max(m_fLength, 0.1f);
    m_fWidth = std::max(m_fWidth, 0.1f);
    m_fHandRailThickness = std::max(m_fHandRailThickness, 0.001f);
    if (m_fSlopeThickness < m_fHandRailThickness)
        m_fSlopeThickness = 2.0f * m_fHandRailThickness;
    if (m_fHandRailHeight < m_fHandRailThickness)
        m_fHandRailHeight = 2.0f * m_fHandRailThickness;
    m_fHeight = std::max(m_fHeight, 0.0f);
    if (m_fLength < m_fHandRailThickness)
        m_fLength = 2.0f * m_fHandRailThickness;
    // A negative or non-number landing would lay the platform and its step-off over the flight.
    m_fLandingLengthUp =
        std::isfinite(m_fLandingLengthUp) ? std::max(m_fLandingLengthUp, 0.0f) : 0.0f;
    m_fLandingLengthDown =
        std::isfinite(m_fLandingLengthDown) ? std::max(m_fLandingLengthDown, 0.0f) : 0.0f;
    UpdateEndPoints();
}

CLocalMatrixCalculator CGLStraightStairway::CurrentFrame() const
{
    // From the element's own placement, as it is drawn: a headless run plans the same climbs.
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With the identity as the reference side, local points convert straight to world coordinates.
    // Nothing is stored in the element, so const methods can ask for the frame as well.
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    CLocalMatrixCalculator frame;
    frame.CaptureMatrices(kIdentity, adFrame);
    return frame;
}

void CGLStraightStairway::CaptureFrame()
{
    // The stored frame does not follow the element by itself. After a move it is stale until this
    // runs, usually through UpdateEndPoints.
    m_Frame = CurrentFrame();
}

void CGLStraightStairway::LocalToWorld(double x, double y, double z, double& wx, double& wh,
                                       double& wy)
{
    // Uses the stored frame, so UpdateEndPoints must have run since the last change of placement.
    // The result comes in the order x, height, y.
    m_Frame.LocalToReference(nullptr, x, y, z, wx, wh, wy);
}

void CGLStraightStairway::EndPointsIn(const CLocalMatrixCalculator& frame, float* pUpper,
                                      float* pLower) const
{
    // An end point lies in the middle of its landing, or at the end of the slope when there is no
    // landing. With length 4 and landings of 1.2 the ends are at local x 2.6 and -2.6; without
    // landings they are at 2 and -2. A vertical flight has both ends at x = L, one above the
    // other.
    const double L = m_fLength;
    double a = m_bUpperLanding ? (L + m_fLandingLengthUp) / 2.0 : L / 2.0;
    double b = m_bLowerLanding ? -(L + m_fLandingLengthDown) / 2.0 : -L / 2.0;
    if (IsVertical())
        a = b = L;
    // Writes x, height, y in that order, so index 1 of an end point is its height everywhere in
    // this class.
    auto at = [&](double dLocal, double dHeight, float* pEnd)
    {
        double x = 0, h = 0, y = 0;
        frame.LocalToReference(nullptr, dLocal, dHeight, 0.0, x, h, y);
        pEnd[0] = static_cast<float>(x);
        pEnd[1] = static_cast<float>(h);
        pEnd[2] = static_cast<float>(y);
    };
    at(a, m_fHeight, pUpper);
    at(b, 0.0, pLower);
}

void CGLStraightStairway::UpdateEndPoints()
{
    // The frame must be captured first, since the end points are computed through it.
    CaptureFrame();
    EndPointsIn(m_Frame, m_afUpperEnd, m_afLowerEnd);
}

void CGLStraightStairway::GetBoxMax(float* pX, float* pZ, float* pY)
{
    // Reports the upper end point, not the corner of a bounding box. It is recomputed on each
    // call, so the answer follows a moved stairway. The second argument receives the height, and a
    // null pointer skips that coordinate.
    UpdateEndPoints();
    if (pX)
        *pX = m_afUpperEnd[0];
    if (pZ)
        *pZ = m_afUpperEnd[1];
    if (pY)
        *pY = m_afUpperEnd[2];
}

void CGLStraightStairway::GetBoxMin(float* pX, float* pZ, float* pY)
{
    // The counterpart of GetBoxMax for the lower end, with the same order of coordinates and the
    // same treatment of null pointers.
    UpdateEndPoints();
    if (pX)
        *pX = m_afLowerEnd[0];
    if (pZ)
        *pZ = m_afLowerEnd[1];
    if (pY)
        *pY = m_afLowerEnd[2];
}

CGLStraightStairway* CGLStraightStairway::GetPreviousFlight() const
{
    // The cast gives null for a missing neighbour and for a device that is not a stairway, so a
    // chain ends there. A link to itself counts as no link.
    auto* p = dynamic_cast<CGLStraightStairway*>(m_pPreviousDevice);
    return p == this ? nullptr : p;
}

CGLStraightStairway* CGLStraightStairway::GetNextFlight() const
{
    auto* p = dynamic_cast<CGLStraightStairway*>(m_pNextDevice);
    return p == this ? nullptr : p;
}

int CGLStraightStairway::SideOf(double x, double h, double y) const
{
    // Relies on the stored frame, unlike the joined checks, which build a fresh one.
    return SideIn(m_Frame, x, h, y);
}

int CGLStraightStairway::SideIn(const CLocalMatrixCalculator& frame, double x, double h,
                                double y) const
{
    // Returns 0 when the point is within the width, 1 beyond the positive z side and 2 beyond the
    // negative one, the same numbers as the landing modes. With a width of 1.2, z = 0.7 gives 1, z
    // = -0.7 gives 2, and a point straight ahead at z = 0 gives 0.
    double lx = 0, ly = 0, lz = 0;
    frame.ReferenceToLocal(nullptr, x, h, y, lx, ly, lz);
    if (lz > m_fWidth / 2.0)
        return 1;
    if (lz < -m_fWidth / 2.0)
        return 2;
    return 0;
}

// Both flights as they stand now, worked out without storing anything: drawing asks too.
bool CGLStraightStairway::IsLowerJoined() const
{
    // Joined means that the previous flight's upper end lies on the side named by the lower mode:
    // 0 straight on, 1 or 2 sideways. A link alone is not enough, and without a landing the end
    // counts as free.
    const CGLStraightStairway* p = GetPreviousFlight();
    if (!m_bLowerLanding || p == nullptr)
        return false;
    float afUpper[3], afLower[3];
    p->EndPointsIn(p->CurrentFrame(), afUpper, afLower);
    return SideIn(CurrentFrame(), afUpper[0], afUpper[1], afUpper[2]) == m_nLowerMode;
}

bool CGLStraightStairway::IsUpperJoined() const
{
    // The mirror case: the next flight's lower end is tested against the upper mode.
    const CGLStraightStairway* p = GetNextFlight();
    if (!m_bUpperLanding || p == nullptr)
        return false;
    float afUpper[3], afLower[3];
    p->EndPointsIn(p->CurrentFrame(), afUpper, afLower);
    return SideIn(CurrentFrame(), afLower[0], afLower[1], afLower[2]) == m_nUpperMode;
}

double CGLStraightStairway::FloorHeight(int nFloor)
{
    CElementDocServices* pDoc = m_pDocument;
    // Without a document or floors the height is 0. A floor number out of range takes the nearest
    // existing floor, so 7 in a model of three floors gives floor 2.
    if (pDoc == nullptr || pDoc->GetFloorCount() < 1)
        return 0.0;
    return pDoc->GetFloorElevation(std::clamp(nFloor, 0, pDoc->GetFloorCount() - 1));
}

bool CGLStraightStairway::GetFreeEndAtFloor(int nFloor, double& dEndHeight, int& nEnd)
{
    // Finds the end where a worker could get on or off for this floor. The refresh also leaves the
    // stored frame current, which PlanClimb relies on when it adds points for the flight found.
    UpdateEndPoints();
    const double h = FloorHeight(nFloor);
    const double dUp = std::fabs(m_afUpperEnd[1] - h);
    const double dLow = std::fabs(m_afLowerEnd[1] - h);
    if (!IsVertical())
    {
        // A joined end leads to another flight, not to a floor. With one end joined the other is
        // returned however far it is from the floor, and the caller compares the distances. With
        // both joined the flight offers no end.
        const bool bLow = IsLowerJoined(), bUp = IsUpperJoined();
        if (bLow && bUp)
            return false;
        if (bLow || bUp)
        {
            nEnd = bLow ? kUpper : kLower;
            dEndHeight = bLow ? m_afUpperEnd[1] : m_afLowerEnd[1];
            return true;
        }
    }
    // With a choice of both ends the nearer one wins, and a tie goes to the lower end. For ends at
    // 0 and 3 and a floor at 3, the distances are 0 and 3, so the upper end is taken.
    nEnd = dUp < dLow ? kUpper : kLower;
    dEndHeight = nEnd == kUpper ? m_afUpperEnd[1] : m_afLowerEnd[1];
    return true;
}

CGLStraightStairway* CGLStraightStairway::FindFlightForFloor(int nFloor, int& nEnd, int& nDirection)
{
    // Returns null, leaving nEnd and nDirection untouched, when no flight in the chain has a free
    // end.
    const double h = FloorHeight(nFloor);
    // The candidates: this flight, the previous flights, then the next flights; each walk stops
    // at a flight already listed, so in a ring the previous walk takes every flight.
    Chain order{};
    std::size_t k = 0;
    order[k++] = this;
    for (CGLStraightStairway* p = GetPreviousFlight(); p && k < kMaxChain && !InChain(order, k, p);
         p = p->GetPreviousFlight())
        order[k++] = p;
    // Marks the end of the previous flights in the list, from which nDirection is told below.
    const std::size_t nNextStart = k;
    for (CGLStraightStairway* p = GetNextFlight(); p && k < kMaxChain && !InChain(order, k, p);
         p = p->GetNextFlight())
        order[k++] = p;
    CGLStraightStairway* pBest = nullptr;
    double dBest = 0.0;
    for (std::size_t i = 0; i < k; ++i)
    {
        double dEnd = 0.0;
        int e = 0;
        if (!order[i]->GetFreeEndAtFloor(nFloor, dEnd, e))
            continue;
        const double d = std::fabs(h - dEnd);
        // The strict comparison keeps the earlier candidate on a tie, so this flight is preferred,
        // then the previous ones by closeness in the chain.
        if (pBest == nullptr || d < dBest)
        {
            pBest = order[i];
            dBest = d;
            nEnd = e;
            // 1 means the flight is reached through the previous links, 0 that it is this flight
            // or lies along the next links.
            nDirection = (i >= 1 && i < nNextStart) ? 1 : 0;
        }
    }
    return pBest;
}

// ---- Climbing points ----

void CGLStraightStairway::Add(std::vector<CXYZPointForClimb*>& points, double x, double y, double z,
                              double hs, double vs)
{
    // The point is allocated here and ownership passes to whoever holds the list. hs and vs are
    // its horizontal and vertical speeds.
    double wx = 0, wh = 0, wy = 0;
    LocalToWorld(x, y, z, wx, wh, wy);
    points.push_back(new CXYZPointForClimb(wx, wh, wy, hs, vs));
}

void CGLStraightStairway::AddEndPoint(std::vector<CXYZPointForClimb*>& points, int nEnd, double v)
{
    // Adds the point in the middle of the landing, at walking pace: 0.6 of the given speed, with
    // no vertical part.
    const double L = m_fLength, H = m_fHeight;
    if (IsVertical())
        Add(points, 0.0, nEnd == kUpper ? H : 0.0, 0.0, 0.6 * v, 0.0);
    else if (nEnd == kUpper)
        Add(points, (m_fLandingLengthUp + L) / 2.0, H, 0.0, 0.6 * v, 0.0);
    else
        Add(points, -(m_fLandingLengthDown + L) / 2.0, 0.0, 0.0, 0.6 * v, 0.0);
}

void CGLStraightStairway::AddStepOffPoint(std::vector<CXYZPointForClimb*>& points, int nEnd,
                                          double v)
{
    // Adds the point on the floor just off the flight, where the worker arrives or leaves.
    const double L = m_fLength, W = m_fWidth;
    const double y = nEnd == kUpper ? m_fHeight : 0.0;
    if (IsVertical())
    {
        Add(points, -L, y, 0.0, 0.6 * v, 0.0);
        return;
    }
    const double g = nEnd == kUpper ? m_fLandingLengthUp : m_fLandingLengthDown;
    const int bLanding = nEnd == kUpper ? m_bUpperLanding : m_bLowerLanding;
    const int nMode = nEnd == kUpper ? m_nUpperMode : m_nLowerMode;
    const double sign = nEnd == kUpper ? 1.0 : -1.0;
    // Example for the upper end with length 4, width 1.2 and landing 1.2: mode 2 steps off
    // sideways at x = 2.6, z = -1.2, mode 0 goes straight on to x = 3.8, and without a landing the
    // point is x = 3.2. The lower end mirrors x only; the side in z stays as the mode names it.
    double x = L / 2.0 + g, z = 0.0;
    if (bLanding)
    {
        if (nMode == 1 || nMode == 2)
        {
            x = (g + L) / 2.0;
            z = nMode == 1 ? W : -W;
        }
        else
            x = L / 2.0 + 1.5 * g;
    }
    Add(points, sign * x, y, z, 0.6 * v, 0.0);
}

void CGLStraightStairway::AddSlopePoints(std::vector<CXYZPointForClimb*>& points, int nUp, double v)
{
    const double L = m_fLength, H = m_fHeight;
    // A vertical flight is first approached on the level, then climbed with a vertical speed only.
    if (IsVertical())
    {
        Add(points, 0.0, nUp ? 0.0 : H, 0.0, 0.6 * v, 0.0);
        Add(points, 0.0, nUp ? H : 0.0, 0.0, 0.0, 0.5 * v);
        return;
    }
    // Half the given speed is spent along the slope and split by its angle. With length 4 and
    // height 3 the cosine is 0.8 and the sine 0.6, so a speed of 1 gives 0.4 horizontally and 0.3
    // vertically. The near end of the slope is still reached at walking pace.
    const double a = std::atan(H / L);
    Add(points, nUp ? -L / 2.0 : L / 2.0, nUp ? 0.0 : H, 0.0, 0.6 * v, 0.0);
    Add(points, nUp ? L / 2.0 : -L / 2.0, nUp ? H : 0.0, 0.0, 0.5 * v * std::cos(a),
        0.5 * v * std::sin(a));
}

void CGLStraightStairway::AddLandingTurn(std::vector<CXYZPointForClimb*>& points, int nUp, double v)
{
    if (IsVertical())
        return;
    // Adds the point where the worker leaves this landing for the neighbouring flight, which is
    // the next one going up and the previous one going down.
    const double L = m_fLength, W = m_fWidth, H = m_fHeight;
    CGLStraightStairway* pNeighbour = nUp ? GetNextFlight() : GetPreviousFlight();
    int nSide = 0;
    if (pNeighbour != nullptr)
    {
        // The neighbour's end points may be stale, so they are refreshed first. SideOf also needs
        // this flight's own frame to be current, which the callers see to.
        pNeighbour->UpdateEndPoints();
        const float* e = nUp ? pNeighbour->GetLowerEnd() : pNeighbour->GetUpperEnd();
        nSide = SideOf(e[0], e[1], e[2]);
    }
    const double g = nUp ? m_fLandingLengthUp : m_fLandingLengthDown;
    const double sign = nUp ? 1.0 : -1.0;
    const double y = nUp ? H : 0.0;
    // Straight on, or with no neighbour, the point is the outer edge of the landing. Sideways it
    // is the edge beside the landing's middle: with the default sizes and side 2 going up, x = 2.6
    // and z = -0.6.
    if (nSide == 0)
        Add(points, sign * (L / 2.0 + g), y, 0.0, 0.6 * v, 0.0);
    else
        Add(points, sign * (L + g) / 2.0, y, nSide == 1 ? W / 2.0 : -W / 2.0, 0.6 * v, 0.0);
}

void CGLStraightStairway::Traverse(CGLStraightStairway* pTarget, int nTargetEnd, int nUp,
                                   std::vector<CXYZPointForClimb*>& points, double v, int nDepth)
{
    // Bounds the recursion, which otherwise has no end in a ring that does not contain the target.
    if (nDepth > static_cast<int>(kMaxChain))
        return;
    UpdateEndPoints();
    // A climb enters at the lower end and a descent at the upper one.
    const int nEntry = nUp ? kLower : kUpper;
    AddEndPoint(points, nEntry, v);
    // If the target end is the one just entered, the worker steps off without using the slope.
    if (!(this == pTarget && nTargetEnd == nEntry))
    {
        AddSlopePoints(points, nUp, v);
        // An intermediate flight hands over to its neighbour and returns, so only the target
        // flight adds a step-off point.
        if (this != pTarget)
        {
            AddLandingTurn(points, nUp, v);
            if (CGLStraightStairway* p = nUp ? GetNextFlight() : GetPreviousFlight())
                p->Traverse(pTarget, nTargetEnd, nUp, points, v, nDepth + 1);
            return;
        }
        AddEndPoint(points, nTargetEnd, v);
    }
    AddStepOffPoint(points, nTargetEnd, v);
}

int CGLStraightStairway::PlanClimb(int nFrom, int nTo, std::vector<CXYZPointForClimb*>& points,
                                   float fSpeed, float& fFootX, float& fFootH, float& fFootY)
{
    // Returns 0 without touching the list when there is nothing to climb: the same floor twice, no
    // usable flight, or both floors served by the same end of the same flight.
    if (nFrom == nTo)
        return 0;
    int s = 0, nDir = 0;
    CGLStraightStairway* pA = FindFlightForFloor(nFrom, s, nDir);
    if (pA == nullptr)
        return 0;
    int e = 0, nDown = 0;
    // The search starts from pA, so nDown tells the way from pA to pB along the links.
    CGLStraightStairway* pB = pA->FindFlightForFloor(nTo, e, nDown);
    if (pB == nullptr || (pB == pA && e == s))
        return 0;
    const double v = fSpeed;
    // The caller's list may already hold points, so the climb's own part begins here.
    const std::size_t nFirst = points.size();
    pA->AddStepOffPoint(points, s, v);
    pA->AddEndPoint(points, s, v);
    if (pB == pA)
        pA->Traverse(pB, e, s == kLower ? 1 : 0, points, v, 0);
    else if (nDown)
    {
        // Leaving down from the upper end means walking the whole of pA. From the lower end pA's
        // slope is not used and the climb starts on the previous flight.
        if (s == kUpper)
            pA->Traverse(pB, e, 0, points, v, 0);
        else if (CGLStraightStairway* p = pA->GetPreviousFlight())
        {
            // Got on at the end that leads on: the worker turns on its landing to the flight.
            pA->AddLandingTurn(points, 0, v);
            p->Traverse(pB, e, 0, points, v, 0);
        }
    }
    else
    {
        if (s == kLower)
            pA->Traverse(pB, e, 1, points, v, 0);
        else if (CGLStraightStairway* p = pA->GetNextFlight())
        {
            pA->AddLandingTurn(points, 1, v);
            p->Traverse(pB, e, 1, points, v, 0);
        }
    }
    // The first point is the step-off point at the start. It is handed back as the place to walk
    // to, and is deleted and removed so that the list holds only the points after it.
    CXYZPointForClimb* pFoot = points[nFirst];
    fFootX = static_cast<float>(pFoot->m_x);
    fFootH = static_cast<float>(pFoot->m_h);
    fFootY = static_cast<float>(pFoot->m_y);
    delete pFoot;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(nFirst));
    return points.size() > nFirst ? 1 : 0;
}

// ---- Obstacles and access ----

void CGLStraightStairway::AddObstacles()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return;
    // The corners below are converted through the stored frame, so it has to be current.
    UpdateEndPoints();
    const double L = m_fLength, W = m_fWidth;
    auto addRect = [this](CObstacleMap* pMap, double x0, double x1, double w)
    {
        if (pMap == nullptr)
            return;
        // The corners go round the rectangle in order. Their height is dropped, as the map is a
        // plan view of one floor.
        const double ax[4] = {x1, x1, x0, x0};
        const double az[4] = {w / 2.0, -w / 2.0, -w / 2.0, w / 2.0};
        CPoint2D c[4];
        for (int i = 0; i < 4; ++i)
        {
            double x = 0, h = 0, y = 0;
            m_Frame.LocalToReference(nullptr, ax[i], 0.0, az[i], x, h, y);
            c[i] = CPoint2D{x, y};
        }
        pMap->AddObstacle(m_strName, c[0], c[1], c[2], c[3]);
    };
    if (!IsVertical())
    {
        // A sloped flight blocks only the map of its own floor, landings included: with the
        // default sizes from x = -3.2 to 3.2.
        const double x0 = -L / 2.0 - (m_bLowerLanding ? m_fLandingLengthDown : 0.0);
        const double x1 = L / 2.0 + (m_bUpperLanding ? m_fLandingLengthUp : 0.0);
        addRect(pDoc->GetObstacleMap(GetFloorField()), x0, x1, W);
        return;
    }
    auto spans = [pDoc](CGLStraightStairway* p, int i)
    {
        // A vertical flight touches a floor from 0.5 below its foot up to the top of its hand
        // rail. With the foot at 0, height 3 and rail 1.2, that covers floors from -0.5 to 4.2.
        const double h = pDoc->GetFloorElevation(i);
        const double low = p->GetLowerEnd()[1];
        return low - 0.5 <= h && h <= low + p->GetHeight() + p->GetHandRailHeight();
    };
    CGLStraightStairway* pNext = GetNextFlight();
    // spans reads the neighbour's stored lower end, so this must come before the loop.
    if (pNext)
        pNext->UpdateEndPoints();
    // Where two stacked flights reach the same floor, the next one enters the obstacle and this
    // one leaves it out, so the floor does not get it from both.
    for (int i = 0; i < pDoc->GetFloorCount(); ++i)
        if (spans(this, i) && !(pNext && spans(pNext, i)))
            addRect(pDoc->GetObstacleMap(i), -L / 2.0, L / 2.0, W);
}

CGLStraightStairway* CGLStraightStairway::AccessFlight()
{
    Chain chain{};
    std::size_t nPrevStart = 0;
    const std::size_t n = CollectChain(this, chain, nPrevStart);
    // The flight with the lowest id stands for the whole chain, whichever flight is asked: ids 12,
    // 7 and 9 give 7. Requests and releases thus meet at the same element.
    CGLStraightStairway* pBest = chain[0];
    for (std::size_t i = 1; i < n; ++i)
        if (chain[i]->GetId() < pBest->GetId())
            pBest = chain[i];
    return pBest;
}

int CGLStraightStairway::RequestAccess(CGLElement* pRequester, const std::string& strKey,
                                       int* pFull, int* pBusy, int nPriority)
{
    // The qualified call runs the base's handling on the chosen flight. A plain virtual call would
    // come back here without end.
    return AccessFlight()->CGLElement::RequestAccess(pRequester, strKey, pFull, pBusy, nPriority);
}

void CGLStraightStairway::ReleaseAccess(CGLElement* pRequester, const std::string& strKey,
                                        int* pFull, int* pBusy)
{
    // Must choose the flight in the same way as RequestAccess, or the release would go to an
    // element that never got the request.
    AccessFlight()->CGLElement::ReleaseAccess(pRequester, strKey, pFull, pBusy);
}

int CGLStraightStairway::GetAccessLimit(const std::string& strKey, CGLElement* pRequester)
{
    Chain chain{};
    std::size_t nPrevStart = 0;
    const std::size_t n = CollectChain(this, chain, nPrevStart);
    // The chain admits as many as its flights together: three flights with a limit of 2 each give
    // 6.
    int nSum = 0;
    for (std::size_t i = 0; i < n; ++i)
        nSum += chain[i]->CGLElement::GetAccessLimit(strKey, pRequester);
    return nSum;
}

float CGLStraightStairway::GetDimensionOffset(int nKind, int bUpper)
{
    // Only kinds 1 to 3 are answered here: 1, 1 and 0 for the lower value, 50, 10 and 10 for the
    // upper. Other kinds go to the base.
    if (!bUpper && nKind >= 1 && nKind <= 3)
        return nKind == 3 ? 0.0f : 1.0f;
    if (bUpper == 1 && nKind >= 1 && nKind <= 3)
        return nKind == 1 ? 50.0f : 10.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

// ---- Record ----

void CGLStraightStairway::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The order of the fields below is the record's layout. Moving one would make existing records
    // read into the wrong members.
    const int v = ar.SerializeVersion(m_nVersion, "CGLStraightStairway");
    ar.Field(m_fSlopeThickness);
    ar.Field(m_fHandRailThickness);
    ar.Field(m_fHandRailHeight);
    ar.Field(m_fLandingLengthUp);
    ar.Field(m_bLowerLanding);
    ar.Field(m_bUpperLanding);
    ar.Field(m_nLowerMode);
    ar.Field(m_nUpperMode);
    if (v >= STAIRWAY_V2_LOWER_LENGTH)
        ar.Field(m_fLandingLengthDown);
    else if (ar.IsLoading())
        m_fLandingLengthDown = m_fLandingLengthUp;
    // On loading, the stored frame is read to keep the place in the record. ValidateParameters
    // then replaces it with one built from the element's placement.
    m_Frame.Serialize(ar);
    if (ar.IsLoading())
    {
        // Checked before ValidateParameters, which would quietly turn a landing length that is not
        // a number into 0. A record with such a value is refused instead.
        for (const float f : {m_fSlopeThickness, m_fHandRailThickness, m_fHandRailHeight,
                              m_fLandingLengthUp, m_fLandingLengthDown})
            if (!std::isfinite(f))
                throw CArchiveException(CArchiveException::generic,
                                        "stairway: a dimension is not a number");
        m_nVersion = STAIRWAY_VERSION;
        ValidateParameters();
    }
}

// ---- Type defaults, menu, properties ----

void CGLStraightStairway::ExchangeProfileDefaults(int bWrite)
{
    // The two functions must use the same key names. The landing modes are not among the defaults
    // and keep the values set at initialization.
    ExchangeProfileSection(
        bWrite, "StraightStairway parameters",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileFloat(s, f, "SlopeThickness", m_fSlopeThickness);
            WriteProfileFloat(s, f, "HandRailThickness", m_fHandRailThickness);
            WriteProfileFloat(s, f, "HandRailHeight", m_fHandRailHeight);
            WriteProfileFloat(s, f, "LandingLengthUp", m_fLandingLengthUp);
            WriteProfileFloat(s, f, "LandingLengthDown", m_fLandingLengthDown);
            WriteProfileColor1(s, f, this);
            WriteProfileBool(s, f, "StairwayLowerLanding", m_bLowerLanding != 0);
            WriteProfileBool(s, f, "StairwayUpperLanding", m_bUpperLanding != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using C = CGLStraightStairway;
            using E = CGLElement;
            // Length, height and width have accessors that belong to CGLElement, so they are
            // paired with a pointer of that type.
            E* pBase = this;
            SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", pBase, &E::GetWidth, &E::SetWidth);
            SyncProfileFloat(s, f, "SlopeThickness", this, &C::GetSlopeThickness,
                             &C::SetSlopeThickness);
            SyncProfileFloat(s, f, "HandRailThickness", this, &C::GetHandRailThickness,
                             &C::SetHandRailThickness);
            SyncProfileFloat(s, f, "HandRailHeight", this, &C::GetHandRailHeight,
                             &C::SetHandRailHeight);
            SyncProfileFloat(s, f, "LandingLengthUp", this, &C::GetLandingLengthUp,
                             &C::SetLandingLengthUp);
            SyncProfileFloat(s, f, "LandingLengthDown", this, &C::GetLandingLengthDown,
                             &C::SetLandingLengthDown);
            SyncProfileColor1(s, f, this);
            SyncProfileBool(s, f, "StairwayLowerLanding", this, &C::SetLowerLanding, true);
            SyncProfileBool(s, f, "StairwayUpperLanding", this, &C::SetUpperLanding, true);
        });
    // Values taken from the profile are checked and the end points follow them at once: a
    // headless run plans its climbs from them without a drawing in between.
    ValidateParameters();
}

void CGLStraightStairway::ShowContextMenu()
{
    TrackElementMenu(4, 440, this);
}

void CGLStraightStairway::AddClassProperties(CPropertyList& list)
{
    using C = CGLStraightStairway;
    using E = CGLElement;
    // The base fills the list first, because the removals below act on entries it has added.
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemovePowerProperty(list);
    RemoveFormProperty(list);
    AddFloatProperty(list, "SlopeThickness", &C::GetSlopeThickness, &C::SetSlopeThickness);
    AddFloatProperty(list, "HandRailThickness", &C::GetHandRailThickness, &C::SetHandRailThickness);
    AddFloatProperty(list, "HandRailHeight", &C::GetHandRailHeight, &C::SetHandRailHeight);
    AddFloatProperty(list, "LandingLengthUp", &C::GetLandingLengthUp, &C::SetLandingLengthUp);
    AddFloatProperty(list, "LandingLengthDown", &C::GetLandingLengthDown, &C::SetLandingLengthDown);
    AddBoolProperty(list, "StairwayLowerLanding", &C::GetLowerLanding, &C::SetLowerLanding);
    AddBoolProperty(list, "StairwayUpperLanding", &C::GetUpperLanding, &C::SetUpperLanding);
    // Modes follow the side numbers of SideIn: 0 straight on, 1 the positive z side, 2 the
    // negative one.
    AddIntProperty(list, "StairwayLowerMode", &C::GetLowerMode, &C::SetLowerMode);
    AddIntProperty(list, "StairwayUpperMode", &C::GetUpperMode, &C::SetUpperMode);
    AddFloorProperty(list, "Floor", &E::GetFloorField, &E::SetFloorField);
}

void CGLStraightStairway::GetStandardProperties(CPropertyList& list)
{
    using C = CGLStraightStairway;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The names, including the spelling of Dimention, are the keys by which entries are found.
    // That group is removed and then built anew with the stairway's own lengths.
    for (const char* psz : {"Dimention", "Power", "Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddLengthProperty(dim, "SlopeThickness", &C::GetSlopeThickness, &C::SetSlopeThickness);
    AddLengthProperty(dim, "HandRailThickness", &C::GetHandRailThickness, &C::SetHandRailThickness);
    AddLengthProperty(dim, "HandRailHeight", &C::GetHandRailHeight, &C::SetHandRailHeight);
    AddLengthProperty(dim, "LandingLengthUp", &C::GetLandingLengthUp, &C::SetLandingLengthUp);
    AddLengthProperty(dim, "LandingLengthDown", &C::GetLandingLengthDown, &C::SetLandingLengthDown);
    AddBoolProperty(list, "StairwayLowerLanding", &C::GetLowerLanding, &C::SetLowerLanding);
    AddBoolProperty(list, "StairwayUpperLanding", &C::GetUpperLanding, &C::SetUpperLanding);
}

// ---- Drawing ----

void CGLStraightStairway::DrawSloped(int nSolid) const
{
    // Draws in the element's local frame, which Draw has set up. Each part pushes and pops the
    // matrix, so none shifts the next.
    const double L = m_fLength, W = m_fWidth, H = m_fHeight;
    const double T = m_fSlopeThickness, r = m_fHandRailThickness, rh = m_fHandRailHeight;
    const double a = std::atan(H / L);
    // Length of the slab along the slope: for length 4 and height 3 it is 4 / 0.8 = 5, tilted by
    // about 36.9 degrees around the middle of the flight.
    const double s = L / std::cos(a);
    // The slab and its rails, tilted along the flight.
    glPushMatrix();
    glTranslated(0.0, H / 2.0, 0.0);
    glRotated(a * 180.0 / std::numbers::pi, 0.0, 0.0, 1.0);
    DrawBox(s, T, W, nSolid);
    for (const double z : {W / 2.0, -W / 2.0})
    {
        glPushMatrix();
        // The offset is applied inside the tilted frame, so the rail runs parallel to the slab.
        glTranslated(0.0, rh, z);
        DrawBox(s, r, r, nSolid);
        glPopMatrix();
    }
    glPopMatrix();
    // Posts at both ends of each rail.
    for (const double x : {-L / 2.0, L / 2.0})
        for (const double z : {W / 2.0, -W / 2.0})
        {
            glPushMatrix();
            glTranslated(x, x > 0 ? H : 0.0, z);
            DrawBoxOnBase(r, rh, r, nSolid);
            glPopMatrix();
        }
    // Landings, with rails on the sides not joined to a neighbour.
    auto landing = [&](double x0, double g, double y, int nMode, bool bJoined)
    {
        glPushMatrix();
        // Half the thickness is taken off so that the top of the platform, not its middle, lies at
        // the height y.
        glTranslated(x0 + g / 2.0, y - T / 2.0, 0.0);
        DrawBox(g, T, W, nSolid);
        glPopMatrix();
        // The side that leads to the neighbour gets no rail. Mode 0 matches neither side, so both
        // rails are drawn for a straight connection.
        const int nOpen = bJoined ? nMode : -1;
        for (int side = 1; side <= 2; ++side)
        {
            if (side == nOpen)
                continue;
            glPushMatrix();
            glTranslated(x0 + g / 2.0, y + rh, side == 1 ? W / 2.0 : -W / 2.0);
            DrawBox(g, r, r, nSolid);
            glPopMatrix();
        }
    };
    if (m_bLowerLanding)
        landing(-L / 2.0 - m_fLandingLengthDown, m_fLandingLengthDown, 0.0, m_nLowerMode,
                IsLowerJoined());
    if (m_bUpperLanding)
    {
        const bool bJoined = IsUpperJoined();
        landing(L / 2.0, m_fLandingLengthUp, H, m_nUpperMode, bJoined);
        if (bJoined && m_nUpperMode != 0)
        {
            // A next flight that leaves sideways: the far end is closed by a piece of rail
            // across. Straight on it stays open, as the next flight continues there.
            glPushMatrix();
            glTranslated(L / 2.0 + m_fLandingLengthUp, H + rh, 0.0);
            DrawBox(r, r, W, nSolid);
            glPopMatrix();
        }
    }
}

void CGLStraightStairway::DrawVertical(int nSolid) const
{
    const double L = m_fLength, W = m_fWidth, r = m_fHandRailThickness;
    // The posts rise past the upper floor by the slope thickness and the rail height: 3 + 0.15 +
    // 1.2 = 4.35 with the default sizes, which gives 14 rungs.
    const double top = m_fHeight + m_fSlopeThickness + m_fHandRailHeight;
    for (const double x : {-L / 2.0, L / 2.0})
        for (const double z : {W / 2.0, -W / 2.0})
        {
            glPushMatrix();
            glTranslated(x, 0.0, z);
            DrawBoxOnBase(r, top, r, nSolid);
            glPopMatrix();
        }
    // Rungs every 0.3 m between the front posts.
    for (double y = 0.3; y < top; y += 0.3)
    {
        glPushMatrix();
        glTranslated(-L / 2.0, y, 0.0);
        DrawBox(r, r, W, nSolid);
        glPopMatrix();
    }
}

void CGLStraightStairway::Draw(CQoremuView* pView) const
{
    // A hidden stairway is still drawn while it is selected.
    if (!IsSelected() && !m_bVisible)
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId)); // a click on the flight picks it
        // The flight's own colour is set first, so that the state colour applied next can take its
        // place.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        if (IsVertical())
            DrawVertical(1);
        else
            DrawSloped(1);
    }
    glPopMatrix();
}
