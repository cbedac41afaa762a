// Drawing of the curved conveyors: the deck bent along the arc, rollers, guides, legs,
// stringers, arrow, zone marks and the loads placed along the arc. Reads the model only.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/ConveyorLists.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kTurnCurveConveyerDrawDeg = 3.14159265358979323846 / 180.0;
constexpr int kSteps = 13; // the arc is cut into 13 equal steps

// Points of the arc: radius rho at station i (fractions allowed), height h above the level the
// caller set, raised by the climb reached at that station.
struct CArc
{
    const CCurveShape& s;
    void Vertex(double rho, double dStation, double h) const
    {
        const double theta = s.dAngle * dStation / kSteps * kTurnCurveConveyerDrawDeg;
        const double x = rho * std::cos(theta);
        glVertex3d(s.bRight ? -x : x, h + s.dClimb * dStation / kSteps, -rho * std::sin(theta));
    }
    void RadialNormal(double dStation, double sign) const
    {
        const double theta = s.dAngle * dStation / kSteps * kTurnCurveConveyerDrawDeg;
        const double x = sign * std::cos(theta);
        glNormal3d(s.bRight ? -x : x, 0.0, -sign * std::sin(theta));
    }
    // The faces of a band.
    enum : unsigned
    {
        TOP = 1,
        BOTTOM = 2,
        OUTER = 4, // away from the centre
        INNER = 8, // toward the centre
        ENDS = 16, // the pieces closing it at the inlet and at dEnd
        CLOSED = TOP | BOTTOM | OUTER | INNER | ENDS,
    };
    // A band of rectangular section (rIn..rOut, hLow..hHigh) from the inlet to station dEnd,
    // with the faces asked for.
    void Band(double rIn, double rOut, double hLow, double hHigh, double dEnd,
              unsigned nFaces = CLOSED) const
    {
        const COutlineFaces outline; // outlined while the Frames switch is on
        auto strip = [&](auto vertexPair)
        {
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= kSteps; ++i)
            {
                const double d = std::fmin(static_cast<double>(i), dEnd);
                vertexPair(d);
                if (d >= dEnd)
                    break;
            }
            glEnd();
        };
        if ((nFaces & TOP) != 0)
            strip(
                [&](double d)
                {
                    glNormal3d(0, 1, 0);
                    Vertex(rOut, d, hHigh);
                    Vertex(rIn, d, hHigh);
                });
        if ((nFaces & BOTTOM) != 0)
            strip(
                [&](double d)
                {
                    glNormal3d(0, -1, 0);
                    Vertex(rIn, d, hLow);
                    Vertex(rOut, d, hLow);
                });
        if ((nFaces & OUTER) != 0)
            strip(
                [&](double d)
                {
                    RadialNormal(d, 1.0);
                    Vertex(rOut, d, hLow);
                    Vertex(rOut, d, hHigh);
                });
        if ((nFaces & INNER) != 0)
            strip(
                [&](double d)
                {
                    RadialNormal(d, -1.0);
                    Vertex(rIn, d, hHigh);
                    Vertex(rIn, d, hLow);
                });
        if ((nFaces & ENDS) == 0)
            return;
        for (double d : {0.0, dEnd})
        {
            glBegin(GL_QUADS);
            Vertex(rIn, d, hLow);
            Vertex(rOut, d, hLow);
            Vertex(rOut, d, hHigh);
            Vertex(rIn, d, hHigh);
            glEnd();
        }
    }
    // The plain curve's belt (rIn..rOut): its surface 0.01 above the belt level, end faces down
    // to 0.01 below it at the inlet and the outlet, and, drawn solid, its underside 0.02 below,
    // facing down.
    void Belt(double rIn, double rOut) const
    {
        const COutlineFaces outline; // outlined while the Frames switch is on
        glBegin(GL_QUAD_STRIP);
        glNormal3d(0, 1, 0);
        for (int i = 0; i <= kSteps; ++i)
        {
            Vertex(rOut, i, 0.01);
            Vertex(rIn, i, 0.01);
        }
        glEnd();
        const double theta = s.dAngle * kTurnCurveConveyerDrawDeg;
        const double xOut = -std::sin(theta);
        for (int i : {0, kSteps})
        {
            glBegin(GL_QUADS);
            if (i == 0)
                glNormal3d(0, 0, 1); // against the travel at the inlet
            else
                glNormal3d(s.bRight ? -xOut : xOut, 0, -std::cos(theta));
            Vertex(rIn, i, -0.01);
            Vertex(rOut, i, -0.01);
            Vertex(rOut, i, 0.01);
            Vertex(rIn, i, 0.01);
            glEnd();
        }
        if (DrawnSolid(1) == 0)
            return; // an outlined belt has no underside
        glBegin(GL_QUAD_STRIP);
        glNormal3d(0, -1, 0);
        for (int i = 0; i <= kSteps; ++i)
        {
            Vertex(rIn, i, -0.02);
            Vertex(rOut, i, -0.02);
        }
        glEnd();
    }
};

// Turns about the height axis by the angle of station i, with the curve's hand.
void TurnToStation(const CCurveShape& s, double dStation)
{
    const double a = s.dAngle * dStation / kSteps;
    glRotated(s.bRight ? -a : a, 0.0, 1.0, 0.0);
}
} // namespace

CCurveShape::CCurveShape(const CGLConveyer& conv, double dOuterRadius, double dArcAngle,
                         double dRise, bool bRightHand)
    : dRadius(dOuterRadius), dWidth(conv.m_fWidth), dHeight(conv.m_fHeight), dAngle(dArcAngle),
      dClimb(dRise), dLength(conv.m_fLength), nForm(conv.m_nForm), bLegs(conv.m_bLegs != 0),
      bArrow(conv.m_nShowMark1 != 0), bRight(bRightHand)
{
}

void ApplyCurveLoadSteps(double x, double c, double dAngle, double dClimb, double dLength,
                         bool bRight)
{
    CMatrixStack stack;
    AppendCurveLoadSteps(stack, x, c, dAngle, dClimb, dLength, bRight);
    glMultMatrixd(stack.GetMatrix());
}

CGLTurnCurveConveyer::~CGLTurnCurveConveyer()
{
    // A closing document's views take their contexts, and the lists in them, along; without a
    // view whose context could be made current there is nothing to free them in.
    if (m_nDisplayList != 0 && m_pDocument != nullptr && !m_pDocument->IsClosing() &&
        m_pDocument->MakeViewContextCurrent())
    {
        glDeleteLists(m_nDisplayList, 3);
        m_pDocument->ReleaseViewContext();
    }
    m_nDisplayList = 0;
}

void CGLTurnCurveConveyer::BuildDisplayLists(int nOption, int nSolid)
{
    SetDisplayListDirty(0);
    // Only a block that still exists is freed: names of a block freed elsewhere may since belong
    // to another owner's lists.
    if (m_nDisplayList != 0 && glIsList(m_nDisplayList))
        glDeleteLists(m_nDisplayList, 3);
    m_nDisplayList = glGenLists(3);
    if (m_nDisplayList == 0)
        return;
    CurveConveyorDrawParams params;
    params.length = m_fLength;
    params.height = m_fHeight;
    params.width = m_fWidth;
    params.angle = m_fAngle;
    params.climb = m_fClimb;
    params.form = m_nForm;
    params.arrow = m_nShowMark1;
    params.legs = m_bLegs;
    BuildCurveConveyorLists(m_nDisplayList, params, 2, nOption, nSolid); // the left-hand body
}

void DrawCurveShape(const CGLElement* pElement, const CCurveShape& s)
{
    const double R = s.dRadius, W = s.dWidth, H = s.dHeight;
    const double ri = R - W, r = R - W / 2.0;
    const CArc arc{s};
    auto colour1 = [&]
    {
        SetElementPartColor(*pElement, pElement->m_fColor1R, pElement->m_fColor1G,
                            pElement->m_fColor1B);
        pElement->ApplyColor();
    };
    auto colour2 = [&]
    {
        SetElementPartColor(*pElement, pElement->m_fColor2R, pElement->m_fColor2G,
                            pElement->m_fColor2B);
        pElement->ApplyColor();
    };

    glPushMatrix();
    glTranslated(0.0, H, 0.0);
    if (s.nForm != 4 && s.nForm != 5)
    {
        colour2();
        if (s.bPlainCurve)
            arc.Belt(ri, R);
        else // top, end faces and underside: its edges are open, closed only in Form 2 below
            arc.Band(ri, R, -0.01, 0.01, kSteps, CArc::TOP | CArc::BOTTOM | CArc::ENDS);
    }
    glTranslated(0.0, -0.02, 0.0);                 // the base level
    const double dUp = s.bPlainCurve ? 0.02 : 0.0; // the level guides and arrow start from
    if (s.nForm == 5)
    {
        colour2();
        const double n = s.bPlainCurve ? s.dRollerBasis : R * s.dAngle * 16.666667 / 180.0;
        const int nCount = n > 0.0 ? static_cast<int>(std::ceil(n)) : 0;
        for (int k = 0; k < nCount; ++k)
        {
            glPushMatrix();
            glTranslated(0.0, dUp + s.dClimb * k / n, 0.0);
            // Turned about the arc's centre, as the deck and guides are: the drawing's own
            // off-centre axis lies only Width / Angle (a few millimetres) from it.
            TurnToStation(s, kSteps * k / n);
            glTranslated(s.bRight ? -ri : ri, 0.0, 0.0);
            // The tube's axis along the radius, outwards from the inner edge across the belt:
            // towards -x on a right-hand curve.
            glRotated(s.bRight ? 90.0 : -90.0, 0.0, 0.0, 1.0);
            DrawTube(0.02, W, 6, 1);
            glPopMatrix();
        }
    }
    if (s.nForm == 2 && !s.bPlainCurve && DrawnSolid(1) != 0)
    {
        // The closed edges, drawn solid only, as thin bands: they show from both sides, as one
        // strip would not.
        colour2();
        arc.Band(ri - 0.005, ri + 0.005, 0.01, 0.03, kSteps);
        arc.Band(R - 0.005, R + 0.005, 0.01, 0.03, kSteps);
    }
    if (s.bArrow)
    {
        glPushMatrix();
        SetElementPartColor(*pElement, 1.0f, 0.0f, 0.0f);
        glTranslated(s.bRight ? -r : r, dUp + 0.05, 0.0);
        glRotated(90.0, 0.0, 1.0, 0.0); // x along the inlet's travel (-z)
        const double k = s.dLength != 0.0 ? 0.3 * s.dClimb / s.dLength : 0.0;
        glBegin(GL_LINES);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(0.3, k, 0.0);
        glVertex3d(0.3, k, 0.0);
        glVertex3d(0.2, k, 0.1);
        glVertex3d(0.3, k, 0.0);
        glVertex3d(0.2, k, -0.1);
        glEnd();
        glPopMatrix();
    }
    if (s.nForm != 2)
    {
        colour1();
        // The plain curve's guides are walls of two sides and a top, open below and at the ends.
        const unsigned nGuideFaces =
            s.bPlainCurve ? CArc::TOP | CArc::OUTER | CArc::INNER : CArc::CLOSED;
        for (double rho : {ri, R})
            arc.Band(rho - W / 30.0, rho + W / 30.0, dUp - 0.02, dUp + 0.06, kSteps, nGuideFaces);
    }
    glPopMatrix();

    if (s.bPlainCurve && s.nForm == 2)
        return; // the plain curve's Form 2 is the bare belt: no guides, legs or rails
    if (s.bLegs)
    {
        colour1();
        const double dPost = s.bPlainCurve ? 0.03 : W / 15.0;
        const double dBase = (s.nForm == 3 ? H : 0.0) + (s.bPlainCurve ? 0.02 : 0.0);
        auto legPair = [&](double dStation)
        {
            glPushMatrix();
            TurnToStation(s, dStation);
            const double h = dBase + s.dClimb * dStation / kSteps + H / 2.0;
            for (double rho : {ri, R})
            {
                glPushMatrix();
                glTranslated(s.bRight ? -rho : rho, h, 0.0);
                DrawBox(dPost, H, dPost, 1);
                glPopMatrix();
            }
            glPopMatrix();
        };
        // Outlined, the plain curve stands on its two end leg pairs only, without its rails.
        const bool bFullFrame = s.nForm != 1 && (!s.bPlainCurve || DrawnSolid(1) != 0);
        if (!bFullFrame)
        {
            legPair(0.0);
            legPair(kSteps);
        }
        else
        {
            for (double d = 0.0; d <= kSteps; d += 2.5)
                legPair(d);
        }
        // The stringers: bands open at their ends.
        if (bFullFrame && s.nForm != 3)
            for (double rho : {ri, R})
            {
                if (s.bPlainCurve) // of the guides' section
                    arc.Band(rho - W / 30.0, rho + W / 30.0, 0.3 * H, 0.3 * H + W / 15.0, 12.5,
                             CArc::CLOSED & ~CArc::ENDS);
                else
                    arc.Band(rho - 0.02, rho + 0.02, 0.2 * H - 0.02, 0.2 * H + 0.02, 12.5,
                             CArc::CLOSED & ~CArc::ENDS);
            }
    }
}

void CGLTurnCurveConveyer::DrawLoads(CQoremuView* pView) const
{
    const double c = CentreRadius();
    glPushMatrix();
    glTranslated(0.0, m_fHeight + 0.02, 0.0);
    for (CGLElement* p : m_WorkList)
    {
        glPushMatrix();
        ApplyCurveLoadSteps(p->GetLocalX(), c, m_fAngle, m_fClimb, m_fLength, m_bRightTurn != 0);
        p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLTurnCurveConveyer::DrawEndPlates() const
{
    if (!m_bSelected)
        return;
    // A selected curve shows the slope it meets a neighbour with as a plate beyond that end.
    auto plate = [this](bool bOutlet, float fRaise)
    {
        float x = 0.0f, h = 0.0f, z = 0.0f, afTurn[4] = {};
        if (bOutlet)
            OutletPort(&x, &h, &z, afTurn);
        else
            InletPort(&x, &h, &z, afTurn);
        ApplyColor();
        glPushMatrix();
        glTranslatef(x, h, z);
        RotateInOrder(static_cast<int>(afTurn[0]), afTurn[1], afTurn[2], afTurn[3]);
        glTranslatef(0.0f, fRaise, -m_fWidth / 2.0f);
        DrawCornerBox(0.5, 0.02, m_fWidth, 1);
        glPopMatrix();
    };
    if (m_fInputElevationAngle != 0.0f)
        plate(false, -0.01f);
    if (m_fOutputElevationAngle != 0.0f)
        plate(true, -0.001f);
}

void CGLTurnCurveConveyer::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (m_nForm == 7)
    {
        glPopMatrix();
        return;
    }
    if (bDrawChildren)
        DrawLoads(pView);
    const double c = CentreRadius();
    for (CGLElement* p : m_TargetList)
    {
        if (!IsPartPlacedOn(p, *this))
            continue;
        glPushMatrix();
        ApplyCurveLoadSteps(p->GetLocalX(), c, m_fAngle, m_fClimb, m_fLength, m_bRightTurn != 0);
        p->Draw(pView);
        glPopMatrix();
    }
    if (!bDrawShape || m_nForm == 6)
    {
        glPopMatrix();
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    DrawZoneMarks(1);
    DrawEndPlates();
    CCurveShape s(*this, m_fRadius, m_fAngle, m_fClimb, IsRightTurn());
    // A view that also shows hidden elements shows the curve's direction, Arrow flag or not.
    s.bArrow = s.bArrow || IsShowingHiddenElements(pView);
    DrawCurveShape(this, s);
    glPopMatrix();
}
