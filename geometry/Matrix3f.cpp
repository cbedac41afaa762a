/*
 * Keeps a 3x3 matrix as three row vectors and works almost wholly through the operations of those
 * vectors. Products and transforms are dot products returned as new values, while Transpose,
 * SetScalar and Assign change the matrix in place and return it for chaining.
 * SetGlobalAxesFromMatrix copies the rows into the global axes, which are shared by the whole
 * program.
 */
#include "geometry/Matrix3f.h"

#include <utility>

CMatrix3f::CMatrix3f(double m00, double m01, double m02, double m10, double m11, double m12,
                     double m20, double m21, double m22)
    : m_vRow0(m00, m01, m02), m_vRow1(m10, m11, m12), m_vRow2(m20, m21, m22)
{
}

CMatrix3f::CMatrix3f(const CVect3f& vRow0, const CVect3f& vRow1, const CVect3f& vRow2)
    : m_vRow0(vRow0), m_vRow1(vRow1), m_vRow2(vRow2)
{
}

// Expanded along row 0. A rotation gives 1 up to rounding, a mirrored frame -1, and SetScalar(2)
// gives 8.
double CMatrix3f::Determinant() const
{
    const CVect3f& r0 = m_vRow0;
    const CVect3f& r1 = m_vRow1;
    const CVect3f& r2 = m_vRow2;
    return r0.x * (r1.y * r2.z - r1.z * r2.y) - r0.y * (r1.x * r2.z - r1.z * r2.x) +
           r0.z * (r1.x * r2.y - r1.y * r2.x);
}

CMatrix3f& CMatrix3f::Transpose()
{
    std::swap(m_vRow0.y, m_vRow1.x);
    std::swap(m_vRow0.z, m_vRow2.x);
    std::swap(m_vRow1.z, m_vRow2.y);
    return *this;
}

bool CMatrix3f::IsEqual(const CMatrix3f& m) const
{
    return m_vRow0.IsEqual(m.m_vRow0) && m_vRow1.IsEqual(m.m_vRow1) && m_vRow2.IsEqual(m.m_vRow2);
}

CMatrix3f& CMatrix3f::SetScalar(int n)
{
    m_vRow0.SetAllInt(0);
    m_vRow1.SetAllInt(0);
    m_vRow2.SetAllInt(0);
    const double d = static_cast<double>(n);
    m_vRow0.x = d;
    m_vRow1.y = d;
    m_vRow2.z = d;
    return *this;
}

CMatrix3f& CMatrix3f::Assign(const CMatrix3f& m)
{
    m_vRow0.Assign(m.m_vRow0);
    m_vRow1.Assign(m.m_vRow1);
    m_vRow2.Assign(m.m_vRow2);
    return *this;
}

// Gathers b's columns first, so that each element is a row of this matrix dotted with a column of
// b.
CMatrix3f CMatrix3f::Multiply(const CMatrix3f& b) const
{
    const CVect3f c0(b.m_vRow0.x, b.m_vRow1.x, b.m_vRow2.x);
    const CVect3f c1(b.m_vRow0.y, b.m_vRow1.y, b.m_vRow2.y);
    const CVect3f c2(b.m_vRow0.z, b.m_vRow1.z, b.m_vRow2.z);
    return CMatrix3f(m_vRow0.Dot(c0), m_vRow0.Dot(c1), m_vRow0.Dot(c2), m_vRow1.Dot(c0),
                     m_vRow1.Dot(c1), m_vRow1.Dot(c2), m_vRow2.Dot(c0), m_vRow2.Dot(c1),
                     m_vRow2.Dot(c2));
}

CVect3f CMatrix3f::Transform(const CVect3f& v) const
{
    return CVect3f(m_vRow0.Dot(v), m_vRow1.Dot(v), m_vRow2.Dot(v));
}

// The axes keep these rows until something assigns them again; later changes to m do not reach
// them.
void SetGlobalAxesFromMatrix(const CMatrix3f& m)
{
    GlobalAxisX.Assign(m.GetRow0());
    GlobalAxisY.Assign(m.GetRow1());
    GlobalAxisZ.Assign(m.GetRow2());
}
