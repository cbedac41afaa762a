/*
 * Compares the vertices of a feedback drawing with a list of expected parts. The builders reduce a
 * shape to its bounds lo and hi and a colour, and the shifting and turning helpers move such parts
 * before the check. MissingParts then looks for the eight corners of a box or prism, or the flats
 * of a wheel or column, and gathers a line for each one not found. The check goes one way:
 * geometry in the drawing that no part asks for is not reported.
 */
#include "tests/support/ModelPartCheck.h"

#include <cmath>

namespace
{
bool Near(const PartVec& a, const PartVec& b, double dTol)
{
    // Each component is compared on its own and strictly, so the tolerance is a cube around b, not
    // a distance. This serves places and colours alike.
    return std::fabs(a[0] - b[0]) < dTol && std::fabs(a[1] - b[1]) < dTol &&
           std::fabs(a[2] - b[2]) < dTol;
}

constexpr double kPlaceTol = 2e-4; // the values are given to four digits
constexpr double kColourTol = 0.01;

bool HasCorner(const std::vector<SFeedbackPrim>& aPrims, const PartVec& p, const PartVec& colour)
{
    // Place and colour must match on the same vertex, and vertices of anything but polygons do not
    // count.
    for (const auto& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (const auto& v : prim.m_aVertices)
                if (Near(v.p, p, kPlaceTol) && Near(v.c, colour, kColourTol))
                    return true;
    return false;
}

std::string Text(const PartVec& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ")";
}

// Each flat of an eight-sided prism lies at its bound, at both ends of its axis.
void AddMissingFlats(const std::vector<SFeedbackPrim>& aPrims, const SModelPart& part,
                     std::vector<std::string>& aMissing)
{
    const int nAxis = part.kind == SModelPart::wheel ? 0 : 1;
    const int a = nAxis == 0 ? 1 : 0, b = 2; // the two directions across the axis
    for (double dEnd : {part.lo[nAxis], part.hi[nAxis]})
        for (int k : {a, b})
            for (double dFlat : {part.lo[k], part.hi[k]})
            {
                // The vertex must lie strictly between the bounds of the other cross direction. An
                // eight-sided outline has such vertices on each flat, while one exactly at the
                // corner of the bounds does not count.
                const int o = k == a ? b : a;
                bool bFound = false;
                for (const auto& prim : aPrims)
                    for (const auto& v : prim.m_aVertices)
                        bFound = bFound ||
                                 (prim.m_kind == SFeedbackPrim::polygon &&
                                  std::fabs(v.p[nAxis] - dEnd) < kPlaceTol &&
                                  std::fabs(v.p[k] - dFlat) < kPlaceTol && v.p[o] > part.lo[o] &&
                                  v.p[o] < part.hi[o] && Near(v.c, part.colour, kColourTol));
                if (!bFound)
                    aMissing.push_back(part.strName + ": no flat at " + std::to_string(dFlat) +
                                       " at the end " + std::to_string(dEnd));
            }
}
} // namespace

SModelPart PartBox(const char* pName, double x0, double x1, double y0, double y1, double z0,
                   double z1, const PartVec& colour)
{
    return {SModelPart::box, pName, {x0, y0, z0}, {x1, y1, z1}, {}, colour};
}

std::vector<SModelPart> PartPair(const char* pName, double x0, double x1, double y0, double y1,
                                 double z0, double z1, const PartVec& colour)
{
    // The mirror swaps the ends as well as their signs, so that lo stays below hi: 0.2..0.5
    // becomes -0.5..-0.2.
    return {PartBox(pName, x0, x1, y0, y1, z0, z1, colour),
            PartBox(pName, -x1, -x0, y0, y1, z0, z1, colour)};
}

SModelPart PartWheel(const char* pName, double x0, double x1, double yc, double zc, double d,
                     const PartVec& colour)
{
    const double r = d / 2.0;
    return {SModelPart::wheel, pName, {x0, yc - r, zc - r}, {x1, yc + r, zc + r}, {}, colour};
}

SModelPart PartCorner(const char* pName, const PartVec& p, const PartVec& colour)
{
    return {SModelPart::box, pName, p, p, {}, colour};
}

std::vector<SModelPart> PartsShifted(std::vector<SModelPart> aParts, double dz)
{
    for (SModelPart& part : aParts)
    {
        part.lo[2] += dz, part.hi[2] += dz;
        // The odd entries of xz are the z values; the other kinds leave xz at zero and are placed
        // by their bounds alone.
        if (part.kind == SModelPart::prism)
            for (size_t i = 1; i < 8; i += 2)
                part.xz[i] += dz;
    }
    return aParts;
}

SModelPart PartQuarterTurned(SModelPart part, double px, double pz)
{
    // The old bounds are copied first because the new z is computed from the old x. About (0, 0),
    // x 1..2 and z 3..5 become x 3..5 and z -2..-1; z changes sign, so its lo comes from the old
    // hi. Kind and xz stay as they are.
    const PartVec lo = part.lo, hi = part.hi;
    part.lo[0] = px + (lo[2] - pz), part.hi[0] = px + (hi[2] - pz);
    part.lo[2] = pz - (hi[0] - px), part.hi[2] = pz - (lo[0] - px);
    return part;
}

std::vector<std::string> MissingParts(const std::vector<SFeedbackPrim>& aPrims,
                                      const std::vector<SModelPart>& aParts)
{
    std::vector<std::string> aMissing;
    for (const SModelPart& part : aParts)
    {
        if (part.kind == SModelPart::wheel || part.kind == SModelPart::column)
        {
            AddMissingFlats(aPrims, part, aMissing);
            continue;
        }
        for (int i = 0; i < 8; ++i)
        {
            // Bit 4 of i picks the height and the low two bits the corner. For i = 6 a box gives
            // low x, high y, high z, and a prism its third pair, xz[4] and xz[5]. A PartCorner has
            // equal bounds, so a miss is listed eight times.
            const double y = (i & 4) != 0 ? part.hi[1] : part.lo[1];
            const size_t k = static_cast<size_t>(2 * (i & 3));
            const PartVec p = part.kind == SModelPart::box
                                  ? PartVec{(i & 1) != 0 ? part.hi[0] : part.lo[0], y,
                                            (i & 2) != 0 ? part.hi[2] : part.lo[2]}
                                  : PartVec{part.xz[k], y, part.xz[k + 1]};
            if (!HasCorner(aPrims, p, part.colour))
                aMissing.push_back(part.strName + " " + Text(p));
        }
    }
    return aMissing;
}

size_t FigureHeadPoints(const std::vector<SFeedbackPrim>& aPrims, const PartVec& feet, double dSize)
{
    size_t n = 0;
    for (const auto& prim : aPrims)
        for (const auto& v : prim.m_aVertices)
            n += std::fabs(std::hypot(v.p[0] - feet[0], v.p[1] - feet[1] - dSize * 1.73,
                                      v.p[2] - feet[2]) -
                           dSize * 0.15) < kPlaceTol;
    return n;
}
