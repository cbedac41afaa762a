#pragma once

#include "tests/support/GlFeedback.h"

#include <array>
#include <string>
#include <vector>

// Checks a drawing read back through GL feedback (unlit, so that each vertex keeps the colour
// it was drawn in) against a list of the parts a model should have: boxes by their extents,
// quadrilateral prisms by their corners, eight-sided prisms by their flats, each in its colour.

using PartVec = std::array<double, 3>;

struct SModelPart
{
    enum Kind
    {
        box,    // lo..hi
        prism,  // the four (x, z) corners over lo[1]..hi[1]
        wheel,  // eight-sided, its axis along x over lo[0]..hi[0], its flats at the other bounds
        column, // eight-sided, its axis along y over lo[1]..hi[1], its flats at the other bounds
    } kind;
    std::string strName;
    PartVec lo, hi;
    std::array<double, 8> xz; // prism only
    PartVec colour;
};

SModelPart PartBox(const char* pName, double x0, double x1, double y0, double y1, double z0,
                   double z1, const PartVec& colour);
// The box and its mirror about x = 0.
std::vector<SModelPart> PartPair(const char* pName, double x0, double x1, double y0, double y1,
                                 double z0, double z1, const PartVec& colour);
// An eight-sided wheel of diameter d with its axle along x over x0..x1, centred at (yc, zc).
SModelPart PartWheel(const char* pName, double x0, double x1, double yc, double zc, double d,
                     const PartVec& colour);
// A point the drawing has a corner at.
SModelPart PartCorner(const char* pName, const PartVec& p, const PartVec& colour);
// Every part moved by dz along z.
std::vector<SModelPart> PartsShifted(std::vector<SModelPart> aParts, double dz);
// The part turned a quarter (from +z towards +x) about the upright through (px, pz).
SModelPart PartQuarterTurned(SModelPart part, double px, double pz);

// One line for each corner or flat the drawing lacks.
std::vector<std::string> MissingParts(const std::vector<SFeedbackPrim>& aPrims,
                                      const std::vector<SModelPart>& aParts);

// How many points lie on the head of the worker figure (a sphere of 0.15 at 1.73 above its
// feet) drawn at dSize of its size standing at feet.
size_t FigureHeadPoints(const std::vector<SFeedbackPrim>& aPrims, const PartVec& feet,
                        double dSize);
