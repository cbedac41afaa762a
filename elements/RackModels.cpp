/*
 * Builds rack frames out of boxes by moving the OpenGL matrix from one part to the next. Posts
 * come first, stepped along z by the bay widths with one row more than there are bays; the level
 * parts follow, stepped along y. Whether a step adds up or is forgotten depends on its place
 * inside or outside a glPushMatrix and glPopMatrix pair. Plain boxes are placed by their middle,
 * those of the OnBase helpers by the middle of their underside, so the level offsets differ. The
 * matrix is restored on return, the colour and the GL name are not.
 */
#include "elements/RackModels.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ModelParts.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>
#include <numeric>

#include "platform/Safeguards.h"

namespace
{
// The 0.0 start value makes std::accumulate add in double; an int 0 would cut the partial sums to
// whole numbers. Without bays the sum is 0.
double SumOf(std::span<const float> aValues)
{
    return std::accumulate(aValues.begin(), aValues.end(), 0.0);
}

// The rise from the level below (from the base for the first level).
double LevelStep(std::span<const float> aLevels, size_t i)
{
    // Index i must exist in aLevels. Levels 0.5 and 1.2 give steps 0.5 and 0.7, for a caller whose
    // matrix keeps the height already climbed.
    return i == 0 ? aLevels[0] : aLevels[i] - aLevels[i - 1];
}

// The box is centred on the current origin, so callers move to its middle first.
void DrawBoxCorners(double sx, double sy, double sz, int nSolid)
{
    GLCorner3d c[8];
    DrawQuadHexahedron(MakeBoxCorners(c, sx, sy, sz), nSolid);
}
} // namespace

void DrawRackModel(const CGLElement* pElement, CQoremuView* /*pView*/, int nSolid, double dPost,
                   std::span<const float> aBays, std::span<const float> aLevels)
{
    const double b = dPost;
    const double L = pElement->m_fLength, W = pElement->m_fWidth, H = pElement->m_fHeight;
    glPushMatrix();
    // Middle of the first front post, which puts its foot at y = 0 and its outer edges at x = 0
    // and z = 0.
    glTranslated(b / 2.0, H / 2.0, b / 2.0);
    // Bay widths count from post middle to post middle: bays of 2 and 3 with b = 0.1 put the rows
    // at z = 0.05, 2.05 and 5.05. Without bays one row is still drawn.
    for (size_t k = 0; k <= aBays.size(); ++k)
    {
        SetModelColour1(pElement);
        DrawBoxCorners(b, H, b, nSolid);
        glTranslated(W - b, 0.0, 0.0);
        SetModelColour2(pElement);
        // The extra 0.01 sets the faces 0.005 outside the nominal post, so they do not coincide
        // with the ends of beams and shelves at x = W.
        DrawBoxCorners(b + 0.01, H + 0.01, b + 0.01, nSolid); // back post
        // Back to the front side and one bay on. The last row has no bay after it, so the test
        // also keeps aBays[k] inside the span.
        if (k < aBays.size())
            glTranslated(b - W, 0.0, aBays[k]);
    }
    glPopMatrix();

    if (pElement->m_nForm == 1)
    {
        glPushMatrix();
        glTranslated(W / 2.0, 0.0, b / 2.0);
        // The last back post left the second colour current, and glPopMatrix does not bring a
        // colour back.
        SetModelColour1(pElement);
        for (float fLevel : aLevels)
        {
            glPushMatrix();
            // Half a beam below the level, so that the upper face lies on it.
            glTranslated(0.0, fLevel - b / 2.0, 0.0);
            glPushMatrix();
            for (size_t k = 0; k <= aBays.size(); ++k)
            {
                DrawBoxCorners(W, b, b, nSolid); // cross beam
                if (k < aBays.size())
                    glTranslated(0.0, 0.0, aBays[k]);
            }
            glPopMatrix();
            // The beams along the rack start from the level's origin, not from the last cross beam.
            glTranslated((b - W) / 2.0, 0.0, (L - b) / 2.0);
            // With W = 1 and b = 0.1 the pair stands at x = 0.05 and 0.95, in line with the post
            // middles; in z it runs from 0 to L.
            DrawBoxPair(b, b, L, W - b, 0.0, 0.0, nSolid); // beams along the rack
            glPopMatrix();
        }
        glPopMatrix();
    }
    else if (pElement->m_nForm == 0)
    {
        glPushMatrix();
        SetModelColour1(pElement);
        // One plate covers the whole Width and Length. The bays play no part here, so Length must
        // agree with them for the shelf to end at the last posts.
        glTranslated(W / 2.0, 0.0, L / 2.0);
        for (float fLevel : aLevels)
        {
            glPushMatrix();
            glTranslated(0.0, fLevel - b / 2.0, 0.0);
            DrawBoxCorners(W, b, L, nSolid); // shelf
            glPopMatrix();
        }
        glPopMatrix();
    }
}

void DrawFlowRackModel(const CGLElement* pElement, CQoremuView* /*pView*/, int nSolid, double dPost,
                       double dHeight, double dDepth, double dRise, int bFlatTop, double dTilt,
                       double dLaneLength, std::span<const float> aBays,
                       std::span<const float> aLevels)
{
    const double b = dPost, H = dHeight, D = dDepth, r = dRise, F = dLaneLength;
    // Colours go through the element's colour operation, alpha included, so that a translucent
    // flow rack shows translucent in the translucent pass rather than opaque.
    glLoadName(static_cast<GLuint>(pElement->GetId()));
    glPushMatrix();
    glPushMatrix();
    glTranslated(b / 2.0, H / 2.0, b / 2.0);
    for (size_t k = 0; k <= aBays.size(); ++k)
    {
        SetModelColour1(pElement);
        DrawBox(b, H, b, nSolid);
        // The back post is r taller on the same floor, so its middle lies r / 2 higher: H = 2 and
        // r = 0.4 give a middle of 1.2 for a height of 2.4.
        glTranslated(D - b, r / 2.0, 0.0);
        SetModelColour2(pElement);
        DrawBox(b + 0.01, H + r + 0.01, b + 0.01, nSolid);
        // The r / 2 must be taken back as well, or the posts would climb from bay to bay.
        if (k < aBays.size())
            glTranslated(b - D, -r / 2.0, aBays[k]);
    }
    glPopMatrix();

    const double l = SumOf(aBays);
    // Picks the highest level by its index, which relies on aLevels being ascending: of three
    // levels, index 2 stays flat.
    auto tilt = [&](size_t i) { return bFlatTop && i + 1 == aLevels.size() ? 0.0 : dTilt; };
    if (pElement->m_nForm == 1)
    {
        glPushMatrix();
        SetModelColour1(pElement);
        glTranslated(b / 2.0, -b / 2.0, b / 2.0);
        for (size_t i = 0; i < aLevels.size(); ++i)
        {
            // This step lies outside the brackets below and adds up, hence the rise from the level
            // before and not the height itself. The tilt stays inside them, so the next rise is
            // still vertical.
            glTranslated(0.0, LevelStep(aLevels, i), 0.0);
            glPushMatrix();
            // Turns about the front post's axis before moving out along the lane: the front end
            // keeps its height and a positive tilt lifts the back.
            glRotated(tilt(i), 0.0, 0.0, 1.0);
            glTranslated(F / 2.0, 0.0, 0.0);
            for (size_t k = 0; k <= aBays.size(); ++k)
            {
                DrawBox(F - b, b, b, nSolid); // cross beam
                if (k < aBays.size())
                    glTranslated(0.0, 0.0, aBays[k]);
            }
            glPopMatrix();
            glPushMatrix();
            // The walk over the bays ended with the bracket, so the same tilt is set again for the
            // rails.
            glRotated(tilt(i), 0.0, 0.0, 1.0);
            glTranslated(0.0, 0.0, l / 2.0);
            DrawBox(b, b, l, nSolid); // front rail
            glTranslated(D - b, 0.0, 0.0);
            DrawBox(b, b, l, nSolid); // back rail
            glPopMatrix();
        }
        glPopMatrix();
    }
    else if (pElement->m_nForm == 0)
    {
        glPushMatrix();
        SetModelColour1(pElement);
        glTranslated(0.0, -b / 2.0, (b + l) / 2.0);
        for (size_t i = 0; i < aLevels.size(); ++i)
        {
            glPushMatrix();
            // Unlike the lane frames, the bracket here closes after each level, so the full height
            // is used. The plate turns about its front edge at x = 0.
            glTranslated(0.0, aLevels[i], 0.0);
            glRotated(tilt(i), 0.0, 0.0, 1.0);
            glTranslated(F / 2.0, 0.0, 0.0);
            DrawBox(F, b, b + l, nSolid); // lane plate
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
}

void DrawMovableRackModel(const CGLElement* pElement, CQoremuView* /*pView*/, int nSolid,
                          int nUnits, double dPost, double dHeight, double dDepth, int nFirstPairs,
                          int nSecondPairs, double dSpacing, double dUnitLength, double dAisle,
                          std::span<const float> aBays, std::span<const float> aLevels)
{
    const double b = dPost, H = dHeight, D = dDepth, g = dSpacing, Lz = dUnitLength;
    const double m = SumOf(aBays);
    const size_t nBays = aBays.size();
    glLoadName(static_cast<GLuint>(pElement->GetId()));
    SetModelColour1(pElement);
    glPushMatrix();
    // The step at the end of the loop adds up over the units: depth 1 and aisle 2 place them at x
    // = 0, 3, 4 and 7.
    for (int nUnit = 0; nUnit < nUnits; ++nUnit)
    {
        glPushMatrix();
        glTranslated(b / 2.0, H / 2.0, b / 2.0);
        for (size_t k = 0; k <= nBays; ++k)
        {
            DrawBox(b, H, b, nSolid);
            glPushMatrix();
            glTranslated(D - b, 0.0, 0.0);
            DrawBox(b, H, b, nSolid);
            glPopMatrix();
            // Here the bays add up to the length over the outer post faces, so the first and last
            // steps lose half a post. Bays of 2 and 3 with b = 0.1 put the middles at 0.05, 2 and
            // 4.95, the faces at 0 and 5; a single bay loses both halves.
            if (k < nBays)
                glTranslated(0.0, 0.0,
                             aBays[k] - (k == 0 ? b / 2.0 : 0.0) -
                                 (k + 1 == nBays ? b / 2.0 : 0.0));
        }
        glPopMatrix();

        if (pElement->m_nForm == 0 && !aLevels.empty())
        {
            glPushMatrix();
            glTranslated(D / 2.0, aLevels[0] - b / 2.0, m / 2.0);
            for (size_t i = 0; i < aLevels.size(); ++i)
            {
                if (i > 0)
                    glTranslated(0.0, aLevels[i] - aLevels[i - 1], 0.0);
                DrawBox(D, b, m, nSolid); // shelf
            }
            glPopMatrix();
        }
        else if (pElement->m_nForm == 1 && !aLevels.empty())
        {
            glPushMatrix();
            // A full b below the level, not half, because the OnBase boxes grow upwards from the
            // origin.
            glTranslated(D / 2.0, aLevels[0] - b, m / 2.0);
            for (size_t i = 0; i < aLevels.size(); ++i)
            {
                if (i > 0)
                    glTranslated(0.0, aLevels[i] - aLevels[i - 1], 0.0);
                DrawBoxPairOnBase(b, b, m, D - b, 0.0, 0.0, nSolid);
                // cross bars in pairs from -m/2, whether or not they fit in the unit
                for (int k = 0; k < nFirstPairs * nSecondPairs; ++k)
                    for (double dInto : {0.15, 0.85})
                    {
                        glPushMatrix();
                        glTranslated(0.0, 0.0, -m / 2.0 + (k + dInto) * g);
                        DrawBoxOnBase(D, b, b, nSolid);
                        glPopMatrix();
                    }
            }
            glPopMatrix();

            // End bracing: crossing diagonals between the levels, level bars at the top.
            const size_t nLast = aLevels.size() - 1;
            // A single level has no step above it; the test avoids reading aLevels[1], and then
            // only the level bars are drawn.
            const double dFirstStep = nLast > 0 ? aLevels[1] - aLevels[0] : 0.0;
            glPushMatrix();
            // Starts a quarter step up, the middle height of the first diagonal. Two levels at 1
            // and 3 put the diagonals at 1.5 and 2.5; the walk ends at 3.5 and the quarter step
            // taken back below leads to 3.
            glTranslated(D / 2.0, aLevels[0] + dFirstStep / 4.0, Lz / 2.0);
            for (size_t i = 0; i < nLast; ++i)
            {
                const double dHalf = (aLevels[i + 1] - aLevels[i]) / 2.0;
                // atan2 answers radians while glRotated takes degrees, hence the factor.
                const double dAngle = std::atan2(dHalf / D, 1.0) * 57.29564553093965;
                // Reaches between the post middles: half step 0.5, D = 1.3 and b = 0.1 give a
                // length of 1.3.
                const double dBrace = std::sqrt(dHalf * dHalf + (D - b) * (D - b));
                // The lower diagonal rises towards the back and the upper one falls towards it, so
                // they meet there halfway between the levels.
                for (double dSign : {1.0, -1.0})
                {
                    glPushMatrix();
                    glRotated(dSign * dAngle, 0.0, 0.0, 1.0);
                    DrawBoxPairOnBase(dBrace, b, b, 0.0, 0.0, Lz - b, nSolid);
                    glPopMatrix();
                    glTranslated(0.0, dHalf, 0.0);
                }
            }
            if (nLast > 0)
                glTranslated(0.0, -(aLevels[nLast] - aLevels[nLast - 1]) / 4.0, 0.0);
            DrawBoxPairOnBase(D, b, b, 0.0, 0.0, Lz - b, nSolid);
            glPopMatrix();
        }
        // the next unit: back to back with this one, or across an aisle after an even one
        glTranslated(D + (nUnit % 2 == 0 ? dAisle : 0.0), 0.0, 0.0);
    }
    glPopMatrix();
}

namespace
{
// Expects the origin on the floor, midway between the two post rows. The walk goes towards -z and
// is undone at the end.
void DrawCranePosts(double p, double W, double H, std::span<const float> aBays, int nSolid)
{
    glPushMatrix();
    for (size_t k = 0; k <= aBays.size(); ++k)
    {
        DrawBoxPairOnBase(p, H, p, W, 0.0, 0.0, nSolid);
        if (k < aBays.size())
            glTranslated(0.0, 0.0, -aBays[k]);
    }
    glPopMatrix();
}
} // namespace

void DrawCraneRackFrame(const CGLElement* pCrane, CQoremuView* /*pView*/, int nSolid, double dPost,
                        std::span<const float> aBays, std::span<const float> aLevels)
{
    const double p = dPost;
    const double L = pCrane->m_fLength, W = pCrane->m_fWidth, H = pCrane->m_fHeight;
    // The bays place only the posts; the beams below take the crane's Length, so both must agree
    // for the beams to end at the last posts.
    DrawCranePosts(p, W, H, aBays, nSolid);
    for (float fLevel : aLevels)
    {
        glPushMatrix();
        glTranslated(0.0, fLevel - p, -L / 2.0);
        DrawBoxPairOnBase(p, p, L, W, 0.0, 0.0, nSolid); // beams along the aisle
        DrawBoxPairOnBase(W, p, p, 0.0, 0.0, L, nSolid); // cross beams at both ends
        glPopMatrix();
    }
}

void DrawCraneRackFrameBraced(const CGLElement* pCrane, int nSide, CQoremuView* /*pView*/,
                              int nSolid, double dPost, std::span<const float> aBays,
                              std::span<const float> aLevels)
{
    const double p = dPost;
    const double L = pCrane->m_fLength, W = pCrane->m_fWidth, H = pCrane->m_fHeight;
    DrawCranePosts(p, W, H, aBays, nSolid);
    for (size_t i = 0; i < aLevels.size(); ++i)
    {
        const double dLevel = aLevels[i];
        glPushMatrix();
        glTranslated(0.0, dLevel - p, 0.0);
        double dBefore = 0.0; // the widths of the bays before this one
        for (float fBay : aBays)
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, -aBays[0] / 2.0 - dBefore);
            // The two supports lie 0.35 of the bay either side of the current origin.
            DrawBoxPairOnBase(p + W, p, p, 0.0, 0.0, 0.7 * fBay, nSolid);
            DrawCornerPosts(p + W, p, fBay, p, 0.15 * fBay, nSolid);
            glPopMatrix();
            dBefore += fBay;
        }
        glPopMatrix();
        glPushMatrix();
        // The rail hangs below the supports: it fills the height from 2p to 1.3p under the level,
        // while they start at p under it.
        glTranslated(nSide == 1 ? -W / 2.0 : W / 2.0, dLevel - 2.0 * p, -L / 2.0);
        DrawBoxOnBase(0.7 * p, 0.7 * p, L, nSolid); // rail
        glPopMatrix();
        // The highest level gets supports and a rail but no brace, and aLevels[i + 1] is not read
        // past the end.
        if (i + 1 == aLevels.size())
            break;
        const double dStep = aLevels[i + 1] - dLevel;
        const bool bOdd = nSide % 2 != 0;
        glPushMatrix();
        glTranslated(bOdd ? p / 2.0 : -p / 2.0, dLevel - p + dStep / 2.0, 0.0);
        glRotated(std::atan2((bOdd ? dStep : -dStep) / W, 1.0) * 57.324840764331206, 0.0, 0.0, 1.0);
        // The brace is the diagonal of Width and step, centred between both levels in the plane of
        // the first posts: W = 3 and a step of 4 give a length of 5. Odd and even sides lean
        // opposite ways.
        DrawBoxOnBase(std::sqrt(W * W + dStep * dStep), p, p, nSolid); // brace
        glPopMatrix();
    }
}

// Every element's draw takes the view alone, as all element draws of the program do, so the two
// flags stop here.
void DrawStockElements(const CElementList& elements, CQoremuView* pView, int /*nShowAll*/,
                       int /*nSolid*/)
{
    // Null entries are passed over before the group test sees them.
    for (CGLElement* pElement : elements)
        if (pElement != nullptr && !IsElementGroupMember(pElement))
            pElement->Draw(pView);
}
