// The conveyor connection builder: checks and builds the routes of straight, turn and curve
// pieces that join a source conveyor's outlet to a target conveyor's inlet.
#include "devices/conveyors/ConveyerConnector.h"

#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "geometry/TransformFrame.h"
#include "platform/Messages.h"

#include <cmath>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Degrees to radians as the routes have always converted them.
constexpr double kDegToRad = static_cast<double>(0.0055555557f) * 3.141592653589;
// Headings that differ by less than this are taken as equal.
constexpr double kHeadingTolerance = 0.001;
// Slack for positions, in model units, used where CheckCurveRoute compares the crossing point with
// the ends. Headings use kHeadingTolerance instead.
constexpr double kTolerance = 0.01;

// Each value doubles as the id of the string resource that Check loads for its message, so the
// numbers must stay in step with the resources. The first three are given by the curve route, the
// other five by the turn route.
enum : unsigned
{
    IDS_NO_CONVEYOR_AHEAD = 12408,
    IDS_TOO_CLOSE = 12409,
    IDS_OVERLAP = 12410,
    IDS_ON_SOURCE_LINE = 12411,
    IDS_NOT_AHEAD = 12412,
    IDS_TURN_BEHIND = 12413,
    IDS_TURN_SIDE = 12414,
    IDS_NOT_RIGHT_ANGLE = 12415,
};

// Compares the plain difference without wrapping at a full turn: 359.9999 and 0 do not match.
// Callers therefore bring headings into range first or test the equivalent angles, such as 90 and
// 270, one by one.
bool Near(double a, double b)
{
    return std::fabs(a - b) < kHeadingTolerance;
}

float Heading(float fTurn[4])
{
    return fTurn[2];
}

// The heading, in the element's own frame, of its outlet (or inlet) nIndex (0 main, 1 and 2 the
// branches or side inlets). The conveyors with several ends answer each end from their ports;
// every other element has one, whose geometry gives it.
float EndHeading(CGLElement* p, bool bOutlet, int nIndex)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    // The order of the tests matters only for the fallback: once a type matches, no later type is
    // tried. If its port query fails, control drops to the plain geometry at the end.
    if (auto* pDp = dynamic_cast<CGLDecisionPointConveyer*>(p))
    {
        if (bOutlet ? pDp->GetOutputPort(nIndex, x, y, z, fTurn)
                    : pDp->GetInputPort(nIndex, x, y, z, fTurn))
            return fTurn;
    }
    else if (auto* pCross = dynamic_cast<CGLCrossConveyer*>(p))
    {
        if (bOutlet ? pCross->GetOutputPort(nIndex, x, y, z, fTurn)
                    : pCross->GetInputPort(nIndex, x, y, z, fTurn))
            return fTurn;
    }
    else if (auto* pSection = dynamic_cast<CGLSectionConveyer*>(p))
    {
        const int nEnd = bOutlet ? pSection->GetOutputEnd(nIndex) : pSection->GetInputEnd(nIndex);
        if (nEnd >= 0 && pSection->GetEndFrame(nEnd, x, z, fTurn))
            return fTurn;
    }
    else if (!bOutlet)
    {
        // Only inlets are looked up here. An outlet of either merge type goes straight to the
        // general geometry below.
        if (auto* pMerge = dynamic_cast<CGLMergeConveyer*>(p))
        {
            if (pMerge->GetInputPort(nIndex, x, y, z, fTurn))
                return fTurn;
        }
        else if (auto* pMerge2 = dynamic_cast<CGLLRMergeConveyer*>(p))
        {
            // Both left/right merges, each inlet facing its own way.
            if (pMerge2->GetInputPort(nIndex, x, y, z, fTurn))
                return fTurn;
        }
    }
    // Zeroed so that the heading reads as 0 if the geometry call leaves the array untouched.
    float afTurn[4] = {};
    if (bOutlet)
        p->GetOutletGeometry(nullptr, nullptr, nullptr, afTurn);
    else
        p->GetInletGeometry(nullptr, nullptr, nullptr, afTurn);
    return Heading(afTurn);
}

// Line y = m x + b through (x0, y0) with the heading.
void LineThrough(double x0, double y0, double dHeading, double& m, double& b)
{
    // The sign is turned because headings grow clockwise while slopes grow counterclockwise with y
    // upward. Heading 45 through (2, 3) gives m = -1 and b = 5. At 90 degrees the slope comes out
    // very large instead of infinite, so the formulas built on it still work.
    m = std::tan(-dHeading * kDegToRad);
    b = y0 - m * x0;
}

// The slopes must differ, since their difference is the divisor. Both callers deal with parallel
// and opposed headings before they get here.
void Intersect(double m1, double b1, double m2, double b2, double& x, double& y)
{
    x = (b1 - b2) / (m2 - m1);
    // Taking y from the second line matters for precision: callers pass the target's line second,
    // which is level in the route frame, while the first may be almost vertical and would magnify
    // any rounding in x.
    y = m2 * x + b2;
}

double Distance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}
} // namespace

CConveyerConnector::CConveyerConnector(CGLElement* pSource, CGLElement* pTarget,
                                       CQoremuDoc* pDocument)
    : m_pSource(pSource), m_pTarget(pTarget), m_pDocument(pDocument)
{
}

// Outlet and inlet numbers are kept counting from 1. Every use subtracts 1 to get the index that
// the elements expect.
void CConveyerConnector::StoreEnds(int nTargetShape, int nSourceShape, int nTargetInlet,
                                   int nSourceOutlet)
{
    m_nTargetShape = nTargetShape;
    m_nSourceShape = nSourceShape;
    m_nTargetInlet = nTargetInlet;
    m_nSourceOutlet = nSourceOutlet;
}

// Runs no route test of its own, so Check should have passed for the same arguments. An S-bend
// with too little room, for instance, would get straights of negative length. An unknown method
// builds nothing.
void CConveyerConnector::Build(int nMethod, int nTargetShape, int nSourceShape, int nTargetInlet,
                               int nSourceOutlet)
{
    StoreEnds(nTargetShape, nSourceShape, nTargetInlet, nSourceOutlet);
    if (m_pSource == nullptr || m_pTarget == nullptr || m_pDocument == nullptr)
        return;
    switch (nMethod)
    {
    case 1:
        m_pSource->ConnectWithConveyor(m_pTarget, m_nSourceOutlet - 1, m_nTargetInlet - 1);
        break;
    case 2:
        ConnectByTurns();
        break;
    case 3:
        ConnectByCurves();
        break;
    default:
        break;
    }
}

// Changes nothing in the model, which is why the document pointer is not needed here. Missing ends
// fail silently. Methods other than 2 and 3 have no route to test and pass once both ends are
// present.
bool CConveyerConnector::Check(int nMethod, int nTargetShape, int nSourceShape, int nTargetInlet,
                               int nSourceOutlet)
{
    StoreEnds(nTargetShape, nSourceShape, nTargetInlet, nSourceOutlet);
    m_nReason = 0;
    if (m_pSource == nullptr || m_pTarget == nullptr)
        return false;
    bool bOk = true;
    if (nMethod == 2)
        bOk = CheckTurnRoute();
    else if (nMethod == 3)
        bOk = CheckCurveRoute();
    // Every route test that returns false has set m_nReason first, so the message always has an id
    // to load.
    if (!bOk)
        ShowMessageBox(LoadResourceString(m_nReason), MB_OK, "ERROR");
    return bOk;
}

namespace
{
// Exchanges choices 2 and 3 when the numbering is swapped: 5 - 2 = 3 and 5 - 3 = 2. Choice 1 is
// left alone.
int ElementLine(int nChoice, bool bSwapped)
{
    if (bSwapped && (nChoice == 2 || nChoice == 3))
        return 5 - nChoice;
    return nChoice;
}
} // namespace

SConnectChoice SConnectChoice::ToElementOrder() const
{
    SConnectChoice c = *this;
    c.m_nSecondLine = ElementLine(m_nSecondLine, m_nSecondKind == 13);
    c.m_nFirstLine = ElementLine(m_nFirstLine, m_nFirstKind == 9);
    return c;
}

bool CConveyerConnector::Check(const SConnectChoice& choice)
{
    // The second pick is the target and the first pick the source, which is why the second kind
    // and line come ahead of the first in the call.
    const SConnectChoice c = choice.ToElementOrder();
    return Check(c.m_nKind, c.m_nSecondKind, c.m_nFirstKind, c.m_nSecondLine, c.m_nFirstLine);
}

void CConveyerConnector::Build(const SConnectChoice& choice)
{
    const SConnectChoice c = choice.ToElementOrder();
    Build(c.m_nKind, c.m_nSecondKind, c.m_nFirstKind, c.m_nSecondLine, c.m_nFirstLine);
}

// ---- Frame ----

double CConveyerConnector::GetWorldHeading(CGLElement* p)
{
    if (p->IsAttached() == 0 || p->GetAttachedTo() == nullptr)
        return p->GetRotationZ();
    // The element's rotation after those of its frame chain, outermost first: a holder that is
    // part of a device turns with that device too.
    std::vector<const CGLElement*> chain;
    // The limit of 64 ends the walk even if the holders form a loop.
    for (const CGLElement* q = p; q != nullptr && chain.size() < 64; q = q->GetFrameHolder())
        chain.push_back(q);
    CRotationStepList steps;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        AppendRotationStepsXYZ(steps, (*it)->GetRotationX(), (*it)->GetRotationZ(),
                               (*it)->GetRotationY());
    const CMatrix3f m = BuildRotationFromSteps(steps);
    double a[3], b[3], r[3];
    MatrixToEulerAngles(m, a[0], a[1], a[2], b[0], b[1], b[2]);
    ChooseEulerSolution(a[0], a[1], a[2], b[0], b[1], b[2], r[0], r[1], r[2]);
    // The Z rotation went in as the second angle of each step, so the heading is read back from
    // the second slot.
    return r[1];
}

// Drops whole turns but keeps the sign, so the result lies between -360 and 360, both excluded:
// 450 becomes 90 and -450 becomes -90. That is why the turn route tests 270 as well as 90.
double CConveyerConnector::ReduceTurns(double d)
{
    const long n = static_cast<long>(d);
    return d - 360.0 * static_cast<double>(n / 360);
}

// Expresses both ends in a frame where material enters the target along +x. The a2 heading is then
// 0 apart from rounding, and a1 is the source's heading relative to the target's inflow. All route
// formulas rely on this, and finished pieces must be turned back with RotateIntoModel.
CConveyerConnector::SRoute CConveyerConnector::ToRouteFrame() const
{
    SRoute r;
    float ox = 0, oz = 0, oy = 0, ix = 0, iz = 0, iy = 0;
    m_pSource->GetPosition(m_nSourceOutlet - 1, &ox, &oz, &oy);
    m_pTarget->GetEndPosition(m_nTargetInlet - 1, &ix, &iz, &iy);
    const double dOutlet = EndHeading(m_pSource, true, m_nSourceOutlet - 1);
    // An inlet's heading faces outward, against the flow, so half a turn gives the direction of
    // travel into the target.
    const double dInflow = EndHeading(m_pTarget, false, m_nTargetInlet - 1) - 180.0;
    const double dTarget = GetWorldHeading(m_pTarget);
    r.ref = dTarget + dInflow;
    // Turned about the model origin by -ref: the polar angle grows by ref.
    const double c = std::cos(r.ref * M_PI / 180.0), s = std::sin(r.ref * M_PI / 180.0);
    // With ref 90 the point (3, 2) becomes (-2, 3), and the travel direction of heading 90, which
    // is (0, -1), becomes (1, 0).
    r.x1 = ox * c - oy * s;
    r.y1 = ox * s + oy * c;
    r.x2 = ix * c - iy * s;
    r.y2 = ix * s + iy * c;
    r.a1 = static_cast<float>(GetWorldHeading(m_pSource) - r.ref + dOutlet);
    r.a2 = static_cast<float>(dTarget - r.ref + dInflow);
    return r;
}

CConveyerConnector::SRoute CConveyerConnector::ToCurveFrame() const
{
    // The curve tests sort a1 into quadrants between -180 and 180, so a heading of 270 is turned
    // into -90 here. ConnectByTurns and CheckTurnRoute use the unadjusted frame and judge the
    // angle by TurnDelta.
    SRoute r = ToRouteFrame();
    if (r.a1 < -180.0f)
        r.a1 += 360.0f;
    else if (r.a1 > 180.0f)
        r.a1 -= 360.0f;
    return r;
}

// The exact inverse of the turn in ToRouteFrame: with ref 90, (-2, 3) goes back to (3, 2). It
// reads the piece's current position and adds to its rotation, so it must run exactly once per
// piece, after the piece is placed in the route frame.
void CConveyerConnector::RotateIntoModel(CGLElement* p, double dRef)
{
    const double c = std::cos(dRef * M_PI / 180.0), s = std::sin(dRef * M_PI / 180.0);
    const double x = p->GetPositionX(), y = p->GetPositionY();
    p->SetPositionXY(static_cast<float>(x * c + y * s), static_cast<float>(-x * s + y * c));
    p->SetRotationZ(static_cast<float>(p->GetRotationZ() + dRef));
    p->SetChanged(true);
}

// ---- Pieces ----

void CConveyerConnector::TakeSourceLevel(CGLElement* p)
{
    p->SetFloorField(m_pSource->GetFloorField());
    p->SetPositionZ(m_pSource->GetPositionZ());
}

void CConveyerConnector::Register(CGLElement* p)
{
    m_pDocument->AddNewElement(p);
    // Registering puts an element on the document's current floor: the pieces stay on the floor
    // of the conveyors they join.
    p->SetFloorField(m_pSource->GetFloorField());
}

CGLElement* CConveyerConnector::NewStraight(double x, double y)
{
    std::string strName;
    const int nId = m_pDocument->NewElementName("STRAIGHT_CONVEYER_", strName);
    auto* p = new CGLConveyer(static_cast<float>(x), 0.0f, static_cast<float>(y), strName, nId,
                              m_pDocument);
    TakeSourceLevel(p);
    return p;
}

CGLElement* CConveyerConnector::NewCurve(bool bRight, double x, double y, const char* pszPrefix)
{
    std::string strName;
    const int nId = m_pDocument->NewElementName(pszPrefix, strName);
    auto* p = new CGLTurnCurveConveyer(static_cast<float>(x), 0.0f, static_cast<float>(y), strName,
                                       nId, m_pDocument, bRight ? 1 : 0);
    p->SetRightTurn(bRight ? 1 : 0);
    TakeSourceLevel(p);
    return p;
}

// Lays a straight between q and p along heading a. The sign s tells which end q is: -1 when q is
// the upstream end, 1 when it is the downstream end.
CGLElement* CConveyerConnector::MakeStraight(SPoint q, SPoint p, double a, int s)
{
    CGLElement* pPiece = NewStraight(q.x, q.y);
    const double L = Distance(q.x, q.y, p.x, p.y);
    pPiece->SetWidth(m_pSource->GetWidth());
    pPiece->SetLength(static_cast<float>(L));
    pPiece->SetRotationZ(static_cast<float>(a));
    // The position is the midpoint. From q = (4, -4) to p = (10, -4) with a = 0 and s = -1, L is 6
    // and the centre is (7, -4). The y term needs no 180 because y runs against the heading's
    // sine.
    pPiece->SetPositionXY(static_cast<float>(q.x + s * std::cos((a + 180.0) * kDegToRad) * L / 2),
                          static_cast<float>(q.y + s * std::sin(a * kDegToRad) * L / 2));
    pPiece->SetSpeed(m_pSource->GetSpeed());
    Register(pPiece);
    return pPiece;
}

CGLElement* CConveyerConnector::MakeCurve(bool bRight, SPoint o, SPoint t, double dSweep,
                                          double dRotation)
{
    auto* p = static_cast<CGLTurnCurveConveyer*>(
        NewCurve(bRight, o.x, o.y, bRight ? "RIGHT_CURVE_CONVEYER_" : "LEFT_CURVE_CONVEYER_"));
    p->SetAngle(static_cast<float>(dSweep));
    // The distance from the centre o to the tangent point t is the radius of the centre line; half
    // the width is added for the outer edge. A centre line of 4 and a width of 1 store 4.5.
    p->SetRadius(static_cast<float>(Distance(o.x, o.y, t.x, t.y) + m_pSource->GetWidth() * 0.5));
    p->SetWidth(m_pSource->GetWidth());
    p->SetRotationZ(static_cast<float>(dRotation));
    p->OnParametersChanged(); // its length follows the new radius and angle
    p->InitializeDeviceLink();
    p->SetSpeed(m_pSource->GetSpeed());
    Register(p);
    return p;
}

// The piece comes back placed in the route frame and not yet in the document. The caller records,
// links, rotates and registers it.
CGLElement* CConveyerConnector::NewTurn(bool bRight, double x, double y, double dRotation,
                                        double dStart, double dEnd)
{
    std::string strName;
    const int nId =
        m_pDocument->NewElementName(bRight ? "RIGHT_CONVEYER_" : "LEFT_CONVEYER_", strName);
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    CGLTurnConveyer* p = bRight ? static_cast<CGLTurnConveyer*>(new CGLRightTurnConveyer(
                                      fx, 0.0f, fy, strName, nId, m_pDocument))
                                : new CGLLeftTurnConveyer(fx, 0.0f, fy, strName, nId, m_pDocument);
    p->SetStartLength(static_cast<float>(dStart));
    p->SetEndLength(static_cast<float>(dEnd));
    // The leg setters leave the run of the transport at the class default: loads would be handed
    // on before the end of the second leg, often before the turn.
    p->SetLength(static_cast<float>(dStart + dEnd));
    p->SetRotationZ(static_cast<float>(dRotation));
    TakeSourceLevel(p);
    p->SetWidth(m_pSource->GetWidth());
    p->SetSpeed(m_pSource->GetSpeed());
    p->InitializeDeviceLink();
    return p;
}

// Pieces must come in flow order, with at least one of them. Two pieces make three links: source
// to first, first to second, second to target. Only the outer links use the chosen outlet and
// inlet; the pieces join each other at index 0.
void CConveyerConnector::LinkChain(CGLElement* const* pPieces, int nCount)
{
    ConnectElementsSimple(m_pSource, pPieces[0], m_nSourceOutlet - 1, 0);
    for (int i = 1; i < nCount; ++i)
        ConnectElementsSimple(pPieces[i - 1], pPieces[i], 0, 0);
    ConnectElementsSimple(pPieces[nCount - 1], m_pTarget, 0, m_nTargetInlet - 1);
}

// Must run before LinkChain, because it reads the device that the source's outlet still feeds. The
// whole connection forms one undo group.
void CConveyerConnector::RecordUndo(CGLElement* const* pCreated, int nCount, bool bTargetFirst)
{
    m_pDocument->BeginUndoGroup();
    for (int i = 0; i < nCount; ++i)
        m_pDocument->RecordUndoCommand(pCreated[i], UNDO_CREATE);
    m_pDocument->RecordUndoCommand(bTargetFirst ? m_pTarget : m_pSource, UNDO_CONNECT);
    m_pDocument->RecordUndoCommand(bTargetFirst ? m_pSource : m_pTarget, UNDO_CONNECT);
    // The element the source's outlet fed until now loses its previous link to the source.
    const int nOutlet = m_nSourceOutlet - 1;
    CGLElement* pReplaced = nOutlet == 0   ? m_pSource->GetNextDevice()
                            : nOutlet == 1 ? m_pSource->GetBranchNextDevice()
                            : nOutlet == 2 ? m_pSource->GetBranchNextDevice2()
                                           : nullptr;
    // Source and target are already recorded above, so they are not recorded a second time.
    if (pReplaced != nullptr && pReplaced != m_pTarget && pReplaced != m_pSource)
        m_pDocument->RecordUndoCommand(pReplaced, UNDO_CONNECT);
    m_pDocument->CommitUndoGroup();
}

// ---- Method 3: curves ----

void CConveyerConnector::ConnectByCurves()
{
    const SRoute r = ToCurveFrame();
    // With a2 at 0 this is in effect a1: 0 means parallel flow, 180 either way means opposed flow,
    // and anything else means that the two lines cross.
    const float d = r.a1 - r.a2;
    if (Near(d, 0.0))
        MakeSBend(r);
    else if (Near(std::fabs(d), 180.0))
        MakeCurveUTurn(r);
    else
        ConnectCorner(r, d);
}

// Joins two crossing lines with one curve and one straight. For a source at (0, 0) heading 90 and
// a target at (10, -4), the lines cross at (0, -4), with legs of 4 and 10. The curve runs from (0,
// 0) to (4, -4) around (4, 0), and the straight covers the last 6.
void CConveyerConnector::ConnectCorner(const SRoute& r, float d)
{
    double m1, b1, m2, b2, cx, cy;
    LineThrough(r.x1, r.y1, r.a1, m1, b1);
    LineThrough(r.x2, r.y2, r.a2, m2, b2);
    Intersect(m1, b1, m2, b2, cx, cy);
    const double dist1 = Distance(cx, cy, r.x1, r.y1), dist2 = Distance(cx, cy, r.x2, r.y2);
    // Legs equal within rounding count as equal: the straight then follows the curve.
    const bool bStraightFirst = dist1 > dist2 + 1e-6;
    // The curve uses up the shorter leg, so both tangent points lie this far from the crossing.
    // The straight fills what is left of the longer leg.
    const double rad = bStraightFirst ? dist2 : dist1;
    const auto Along = [&](double dHeading)
    {
        return SPoint{cx + rad * std::cos(dHeading * kDegToRad),
                      cy - rad * std::sin(dHeading * kDegToRad)};
    };
    const SPoint q1 = Along(r.a1 + 180.0), q2 = Along(r.a2);
    // The centre: the perpendicular to the source's line through Q1, at Q2's abscissa.
    double mp = 0.0, bp = 0.0;
    if (m1 == 0.0)
        ShowMessageBox("Perpendicular Error", MB_OK, "Error");
    else
    {
        mp = -1.0 / m1;
        bp = q1.y - mp * q1.x;
    }
    // The target's line is level in this frame, so the radius that meets it at Q2 is vertical and
    // the centre shares Q2's x.
    const SPoint o{q2.x, mp * q2.x + bp};
    const double dRotation = d > 0 && r.a1 < 0 ? r.a1 + 90.0 - r.a2 : r.a1 - 90.0 - r.a2;
    bool bRight;
    // Right angles are decided by the sign of d because the slope near 90 degrees can take either
    // sign through rounding. For other angles, slope and size agree on the side: d = 45 gives m1 =
    // -1, both comparisons are false, and the curve is a right one.
    if (Near(std::fabs(d), 90.0))
        bRight = d > 0;
    else
        bRight = (m1 >= 0) == (std::fabs(d) > 90.0);
    CGLElement* pCurve = MakeCurve(bRight, o, q1, std::fabs(d), dRotation);
    CGLElement* pStraight = bStraightFirst ? MakeStraight(q1, SPoint{r.x1, r.y1}, r.a1, 1)
                                           : MakeStraight(q2, SPoint{r.x2, r.y2}, r.a2, -1);
    RotateIntoModel(pCurve, r.ref);
    RotateIntoModel(pStraight, r.ref);
    CGLElement* const aChain[2] = {bStraightFirst ? pStraight : pCurve,
                                   bStraightFirst ? pCurve : pStraight};
    // Recorded before the pieces join the conveyors: the undo gives the links back as they were.
    CGLElement* const aCreated[2] = {pStraight, pCurve};
    RecordUndo(aCreated, 2, true);
    LinkChain(aChain, 2);
}

// For dx = 10 and dy = 4, L is 3: a straight of 3, two quarter curves that together advance 4 and
// shift 4 sideways, then another straight of 3. CheckCurveRoute demands dx of at least |dy|, which
// keeps L from going negative.
void CConveyerConnector::MakeSBend(const SRoute& r)
{
    const double dx = r.x2 - r.x1, dy = r.y2 - r.y1, ady = std::fabs(dy);
    const int s = dy < 0 ? -1 : 1;
    const float w = m_pSource->GetWidth(), hgt = m_pSource->GetHeight();
    // Each curve's centre line has a radius of half the sideways shift, and half the width is
    // added as in MakeCurve. A width of 1 and a shift of 4 give 2.5.
    const auto R = static_cast<float>((w + ady) / 2.0);
    const double L = (dx - ady) / 2.0;
    const auto Shape = [&](CGLElement* p)
    {
        p->SetHeight(hgt);
        p->SetWidth(w);
    };
    CGLElement* pStraight1 = NewStraight(r.x1 + L / 2.0, r.y1);
    pStraight1->SetLength(static_cast<float>(L));
    Shape(pStraight1);
    auto* pCurve1 = static_cast<CGLTurnCurveConveyer*>(
        NewCurve(s > 0, r.x1 + L, r.y1 + s * ady / 2.0,
                 s > 0 ? "Right_Curve_Conveyer_" : "Left_Curve_Conveyer_"));
    // The sweep is not set here, unlike in MakeCurve, so the layout depends on new curves starting
    // out as quarter turns.
    pCurve1->SetRadius(R);
    pCurve1->SetRotationZ(-90.0f);
    Shape(pCurve1);
    auto* pCurve2 = static_cast<CGLTurnCurveConveyer*>(
        NewCurve(s<0, r.x1 + L + ady, r.y1 + s * ady / 2.0, s> 0 ? "Left_Curve_Conveyer_"
                                                                 : "Right_Curve_Conveyer_"));
    pCurve2->SetRadius(R);
    pCurve2->SetRotationZ(s > 0 ? 180.0f : 0.0f);
    Shape(pCurve2);
    for (CGLElement* p : {static_cast<CGLElement*>(pCurve1), static_cast<CGLElement*>(pCurve2)})
        p->OnParametersChanged(); // their lengths follow the new radius
    CGLElement* pStraight2 = NewStraight(r.x1 + L + ady + L / 2.0, r.y2);
    pStraight2->SetLength(static_cast<float>(L));
    Shape(pStraight2);
    // These pieces are not registered when they are made, unlike those of MakeStraight and
    // MakeCurve. They are recorded, linked and rotated first, and registered last.
    CGLElement* const aPieces[4] = {pStraight1, pCurve1, pCurve2, pStraight2};
    RecordUndo(aPieces, 4, true);
    LinkChain(aPieces, 4);
    for (CGLElement* p : aPieces)
    {
        p->InitializeDeviceLink();
        RotateIntoModel(p, r.ref);
    }
    for (CGLElement* p : aPieces)
        Register(p);
}

void CConveyerConnector::MakeCurveUTurn(const SRoute& r)
{
    // The source runs toward -x and the target toward +x, so the half circle sits at the smaller
    // x. If the source ends there, the curve comes first and the straight runs back at the
    // target's level; otherwise the straight leads at the source's level.
    const bool bCurveFirst = r.x1 <= r.x2;
    const double g = bCurveFirst ? r.x1 : r.x2, v = bCurveFirst ? r.y2 : r.y1;
    const double ymid = (r.y1 + r.y2) / 2.0;
    const bool bRight = r.y1 - r.y2 > 0;
    CGLElement* pCurve =
        MakeCurve(bRight, SPoint{g, ymid}, SPoint{g, bRight ? r.y1 : r.y2}, 180.0, 90.0);
    CGLElement* pStraight =
        MakeStraight(SPoint{r.x1, v}, SPoint{r.x2, v}, bCurveFirst ? 0.0 : 180.0, -1);
    RotateIntoModel(pCurve, r.ref);
    RotateIntoModel(pStraight, r.ref);
    CGLElement* const aChain[2] = {bCurveFirst ? pCurve : pStraight,
                                   bCurveFirst ? pStraight : pCurve};
    // Recorded before the pieces join the conveyors: the undo gives the links back as they were.
    CGLElement* const aCreated[2] = {pStraight, pCurve};
    RecordUndo(aCreated, 2, true);
    LinkChain(aChain, 2);
}

bool CConveyerConnector::CheckCurveRoute()
{
    const SRoute r = ToCurveFrame();
    const float d = r.a1 - r.a2;
    const double dx = r.x2 - r.x1;
    const auto Refuse = [this](unsigned nReason)
    {
        m_nReason = nReason;
        return false;
    };
    if (Near(d, 0.0))
    {
        if (dx < 0)
            return Refuse(IDS_NO_CONVEYOR_AHEAD);
        // Two quarter curves, each with a radius of half the sideways shift, need a forward run
        // equal to the full shift: for dy = 4, dx must be at least 4.
        if (dx < std::fabs(r.y2 - r.y1))
            return Refuse(IDS_TOO_CLOSE);
        return true;
    }
    if (Near(std::fabs(d), 180.0))
    {
        // Side by side, the two conveyors need half of each width between their centre lines:
        // widths 1 and 2 need 1.5.
        const double dMean = (m_pSource->GetWidth() + m_pTarget->GetWidth()) / 2.0;
        return std::fabs(r.y1 - r.y2) >= dMean || Refuse(IDS_OVERLAP);
    }
    double m1, b1, m2, b2, X, Y;
    LineThrough(r.x1, r.y1, r.a1, m1, b1);
    LineThrough(r.x2, r.y2, r.a2, m2, b2);
    Intersect(m1, b1, m2, b2, X, Y);
    bool bOk = true;
    // The target's line must be met before its inlet. A crossing within the target's own length is
    // reported as an overlap, any other as nothing ahead.
    if (r.x2 - X < kTolerance)
    {
        m_nReason =
            X < r.x2 || X > r.x2 + m_pTarget->GetLength() ? IDS_NO_CONVEYOR_AHEAD : IDS_OVERLAP;
        // The result is held back instead of returned, because the test of the source's side below
        // can still replace the reason.
        bOk = false;
    }
    const double a1 = r.a1, x1 = r.x1, y1 = r.y1;
    bool bAhead;
    // The crossing must lie in the quadrant toward which the source flows. Heading a moves along
    // (cos a, -sin a), so 0 to 90 means x rising and y falling, and negative headings mean y
    // rising.
    if (a1 >= 0 && a1 <= 90)
        bAhead = X >= x1 - kTolerance && Y <= y1 + kTolerance;
    else if (a1 > 90)
        bAhead = X <= x1 + kTolerance && Y <= y1 + kTolerance;
    else if (a1 >= -90)
        bAhead = X >= x1 - kTolerance && Y >= y1 - kTolerance;
    else
        bAhead = X <= x1 + kTolerance && Y >= y1 - kTolerance;
    if (!bAhead)
        return Refuse(IDS_NO_CONVEYOR_AHEAD);
    return bOk;
}

// ---- Method 2: right-angle turns ----

double CConveyerConnector::TurnDelta() const
{
    // The same relative heading as a1 in the route frame, but with whole turns removed.
    return ReduceTurns(GetWorldHeading(m_pSource) - GetWorldHeading(m_pTarget) +
                       EndHeading(m_pSource, true, m_nSourceOutlet - 1) -
                       (EndHeading(m_pTarget, false, m_nTargetInlet - 1) - 180.0));
}

void CConveyerConnector::ConnectByTurns()
{
    const double delta = TurnDelta();
    const SRoute r = ToRouteFrame();
    const double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    const double h = m_pSource->GetWidth() / 2.0;
    CGLElement* aPieces[2] = {nullptr, nullptr};
    int nCount = 2;
    if (Near(delta, 0.0))
    {
        // Parallel flow takes two turns that share the run across. From (0, 0) to (10, 4) the
        // first turn has legs of 5 and 2, the second legs of 2 and 5.
        const double xm = (x1 + x2) / 2.0;
        if (y1 <= y2)
        {
            aPieces[0] = NewTurn(true, xm, y1 - h, 0.0, (x2 - x1) / 2, (y2 - y1) / 2);
            aPieces[1] = NewTurn(false, xm + h, y2, -90.0, (y2 - y1) / 2, (x2 - x1) / 2);
        }
        else
        {
            aPieces[0] = NewTurn(false, xm, y1 - h, 0.0, (x2 - x1) / 2, (y1 - y2) / 2);
            aPieces[1] = NewTurn(true, xm - h, y2, 90.0, (y1 - y2) / 2, (x2 - x1) / 2);
        }
    }
    else if (Near(std::fabs(delta), 90.0) || Near(std::fabs(delta), 270.0))
    {
        // One turn is enough: its first leg covers the y distance along the source's flow, its
        // second the x distance into the target.
        nCount = 1;
        if (y2 - y1 >= 0)
            aPieces[0] = NewTurn(false, x1 + h, y2, -90.0, y2 - y1, x2 - x1);
        else
            aPieces[0] = NewTurn(true, x1 - h, y2, 90.0, y1 - y2, x2 - x1);
    }
    else if (Near(std::fabs(delta), 180.0))
    {
        const bool bRight = y1 >= y2;
        // The loop closes beyond the smaller x, with h added to the legs that reach past it. For
        // x1 = 10, x2 = 4, h = 0.5 and dy = 3, the legs are 6.5 and 0.5, then 2.5 and 0.5. In both
        // cases the two middle legs add up to dy.
        const double g = x1 >= x2 ? x2 : x1;
        const double dy = bRight ? y1 - y2 : y2 - y1;
        const double s1 = x1 >= x2 ? x1 - x2 + h : h, e1 = x1 >= x2 ? h : dy - h;
        const double s2 = x1 >= x2 ? dy - h : h, e2 = x1 >= x2 ? h : x2 - x1 + h;
        aPieces[0] = NewTurn(bRight, g - h, y1 + h, bRight ? -180.0 : 180.0, s1, e1);
        aPieces[1] = NewTurn(bRight, bRight ? g - 2 * h : g, y2, bRight ? 90.0 : -90.0, s2, e2);
    }
    else
        return;
    // Any other angle has returned by now, so no empty undo group is written and LinkChain never
    // gets a null piece.
    RecordUndo(aPieces, nCount, false);
    LinkChain(aPieces, nCount);
    for (int i = 0; i < nCount; ++i)
    {
        RotateIntoModel(aPieces[i], r.ref);
        Register(aPieces[i]);
    }
}

bool CConveyerConnector::CheckTurnRoute()
{
    const double delta = TurnDelta();
    const SRoute r = ToRouteFrame();
    const double dx = r.x2 - r.x1, dy = r.y2 - r.y1, w = m_pSource->GetWidth();
    const auto Refuse = [this](unsigned nReason)
    {
        m_nReason = nReason;
        return false;
    };
    if (Near(delta, 0.0))
    {
        // Both limits are one full width, since each of the two turns takes up half a width in
        // either direction.
        if (std::fabs(dy) < w)
            return Refuse(IDS_ON_SOURCE_LINE);
        if (dx < w)
            return Refuse(IDS_NOT_AHEAD);
        return true;
    }
    if (Near(std::fabs(delta), 90.0) || Near(std::fabs(delta), 270.0))
    {
        if (dx < w / 2)
            return Refuse(IDS_TURN_BEHIND);
        // A heading of -270 is the same direction as 90. Such a source flows toward -y, so the
        // target must lie at least half a width below it; for the opposite heading it must lie as
        // far above.
        const bool bRightHand = Near(delta, 90.0) || Near(delta, -270.0);
        if ((bRightHand && dy > -w / 2) || (!bRightHand && dy < w / 2))
            return Refuse(IDS_TURN_SIDE);
        return true;
    }
    // Refuse returns false, so the right side of the test both stores the reason and gives the
    // result.
    if (Near(std::fabs(delta), 180.0))
        return std::fabs(dy) >= w || Refuse(IDS_ON_SOURCE_LINE);
    return Refuse(IDS_NOT_RIGHT_ANGLE);
}
