#pragma once

#include "platform/Object.h"

// The 3-D vector of the whole system: positions, directions, sizes and axes. Every component
// is a double, whatever the name says. Operations that make a new vector return it by value
// and leave their operands unchanged.
class CVect3f : public CObject
{
    DECLARE_SERIAL(CVect3f)
public:
    CVect3f() = default;
    CVect3f(double dX, double dY, double dZ) : x(dX), y(dY), z(dZ) {}
    CVect3f(const CVect3f& v) = default;
    CVect3f& operator=(const CVect3f& v) = default;

    // Componentwise minima and maxima of a and b; on equal components b's is taken.
    static CVect3f Min(const CVect3f& a, const CVect3f& b);
    static CVect3f Max(const CVect3f& a, const CVect3f& b);

    // Replaces this vector v by (X·v, Y·v, Z·v), X, Y, Z being the global axis vectors.
    void ToGlobalAxes();

    // Angle in radians in [0, pi]; 0 when either vector has zero length.
    double AngleTo(const CVect3f& v) const;
    // This vector divided by its length; the zero vector stays the zero vector.
    CVect3f Normalized() const;

    CVect3f& SetAllDouble(double d);
    CVect3f& SetAllFloat(float f);
    CVect3f& SetAllInt(int n);
    CVect3f& Assign(const CVect3f& v);

    CVect3f Add(const CVect3f& v) const { return CVect3f(x + v.x, y + v.y, z + v.z); }
    CVect3f Subtract(const CVect3f& v) const { return CVect3f(x - v.x, y - v.y, z - v.z); }
    CVect3f DivideDouble(double d) const { return CVect3f(x / d, y / d, z / d); }
    CVect3f DivideFloat(float f) const { return DivideDouble(static_cast<double>(f)); }
    CVect3f DivideInt(int n) const { return DivideDouble(static_cast<double>(n)); }
    CVect3f Cross(const CVect3f& v) const;
    CVect3f MultiplyDouble(double d) const { return CVect3f(d * x, d * y, d * z); }
    CVect3f MultiplyFloat(float f) const { return MultiplyDouble(static_cast<double>(f)); }
    CVect3f MultiplyInt(int n) const { return MultiplyDouble(static_cast<double>(n)); }
    double Dot(const CVect3f& v) const { return x * v.x + y * v.y + z * v.z; }
    // Exact comparison of all three components, no tolerance.
    bool IsEqual(const CVect3f& v) const { return x == v.x && y == v.y && z == v.z; }
    double Length() const;

    // Three little-endian doubles x, y, z; nothing else.
    void Serialize(CArchive& ar) override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The three global axis vectors: a shared scratch rotation. A user loads all three, turns one
// or more vectors with CVect3f::ToGlobalAxes and (the transform frames) resets them at once.
// Not guarded: UI thread only, nothing interleaved between loading and use.
extern CVect3f GlobalAxisX;
extern CVect3f GlobalAxisY;
extern CVect3f GlobalAxisZ;

void SetGlobalAxisX(double x, double y, double z);
void SetGlobalAxisY(double x, double y, double z);
void SetGlobalAxisZ(double x, double y, double z);
// Loads the rotation by dAngle degrees about vAxis (not normalized); ToGlobalAxes then turns a
// vector by -dAngle about the axis (right-hand rule).
void SetGlobalAxesFromAxisAngle(double dAngle, const CVect3f& vAxis);
void ResetGlobalAxes();
