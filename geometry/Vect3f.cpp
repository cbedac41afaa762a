/*
 * Does double-precision vector arithmetic and keeps three global vectors that serve as the rows of
 * a 3x3 matrix. The axis setters or SetGlobalAxesFromAxisAngle load the rows, ToGlobalAxes
 * multiplies a vector by them in place, and ResetGlobalAxes restores the identity. The rows are
 * shared by all callers, so all three must be loaded before a vector is turned.
 */
#include "geometry/Vect3f.h"

#include "kernel/Constants.h"
#include "platform/Archive.h"

#include <cmath>

IMPLEMENT_SERIAL(CVect3f, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr double kVect3fDegToRadFactor = 0.005555555555555556; // 1/180
} // namespace

CVect3f GlobalAxisX(1.0, 0.0, 0.0);
CVect3f GlobalAxisY(0.0, 1.0, 0.0);
CVect3f GlobalAxisZ(0.0, 0.0, 1.0);

CVect3f CVect3f::Min(const CVect3f& a, const CVect3f& b)
{
    return CVect3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

CVect3f CVect3f::Max(const CVect3f& a, const CVect3f& b)
{
    return CVect3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

void CVect3f::ToGlobalAxes()
{
    const CVect3f v(*this); // the new x must not feed the new y
    x = GlobalAxisX.Dot(v);
    y = GlobalAxisY.Dot(v);
    z = GlobalAxisZ.Dot(v);
}

double CVect3f::AngleTo(const CVect3f& v) const
{
    const CVect3f u = Normalized();
    const CVect3f w = v.Normalized();
    const double p = u.Length() * w.Length();
    // p is about 1 for ordinary vectors, 0 when either has no length and NaN when a component is
    // NaN; the last two end here with 0.
    if (p == 0.0 || std::isnan(p))
        return 0.0;
    // atan2 of sine and cosine keeps its accuracy near 0 and pi, where acos of the dot product
    // loses digits. For (1, 0, 0) and (0, 2, 0), c is 1 and d is 0, giving pi/2.
    const double c = u.Cross(w).Length() / p;
    const double d = u.Dot(w) / p;
    return std::atan2(c, d);
}

CVect3f CVect3f::Normalized() const
{
    const double dLength = Length();
    // A zero vector has no direction: dividing would give NaN components that spread through
    // every later sum. It stays the zero vector.
    if (dLength == 0.0)
        return CVect3f();
    return CVect3f(x / dLength, y / dLength, z / dLength);
}

CVect3f& CVect3f::SetAllDouble(double d)
{
    x = y = z = d;
    return *this;
}

CVect3f& CVect3f::SetAllFloat(float f)
{
    return SetAllDouble(static_cast<double>(f));
}

CVect3f& CVect3f::SetAllInt(int n)
{
    return SetAllDouble(static_cast<double>(n));
}

CVect3f& CVect3f::Assign(const CVect3f& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
}

CVect3f CVect3f::Cross(const CVect3f& v) const
{
    return CVect3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

double CVect3f::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void CVect3f::Serialize(CArchive& ar)
{
    // The order of these calls is the stored layout; changing it would swap components in data
    // already written.
    ar.Field(x);
    ar.Field(y);
    ar.Field(z);
}

void SetGlobalAxisX(double x, double y, double z)
{
    GlobalAxisX = CVect3f(x, y, z);
}

void SetGlobalAxisY(double x, double y, double z)
{
    GlobalAxisY = CVect3f(x, y, z);
}

void SetGlobalAxisZ(double x, double y, double z)
{
    GlobalAxisZ = CVect3f(x, y, z);
}

void SetGlobalAxesFromAxisAngle(double dAngle, const CVect3f& vAxis)
{
    // The rows form a rotation only if vAxis has unit length. For 90 degrees about (0, 0, 1), c is
    // 0 and s and d are 1, so X is (0, 1, 0) and Y is (-1, 0, 0): (1, 0, 0) becomes (0, -1, 0).
    const double dTheta = GetPi() * dAngle * kVect3fDegToRadFactor;
    const double c = std::cos(dTheta);
    const double s = std::sin(dTheta);
    const double d = 1.0 - c;
    const double ax = vAxis.x, ay = vAxis.y, az = vAxis.z;
    GlobalAxisX = CVect3f(c + d * ax * ax, d * ax * ay + s * az, d * ax * az - s * ay);
    GlobalAxisY = CVect3f(d * ax * ay - s * az, c + d * ay * ay, d * ay * az + s * ax);
    GlobalAxisZ = CVect3f(d * ax * az + s * ay, d * ay * az - s * ax, c + d * az * az);
}

void ResetGlobalAxes()
{
    // SetAllInt returns a reference to the global itself, so the chained write lands in it and not
    // in a copy.
    GlobalAxisX.SetAllInt(0).x = 1.0;
    GlobalAxisY.SetAllInt(0).y = 1.0;
    GlobalAxisZ.SetAllInt(0).z = 1.0;
}
