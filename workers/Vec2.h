#pragma once

#include "geometry/Segment2D.h"

#include <cmath>

// Vectors of the floor plane for the worker's sideways approach to a device: (x, y) in
// doubles.
inline CPoint2D Vec2FromFloats(float a, float b)
{
    return {static_cast<double>(a), static_cast<double>(b)};
}
inline CPoint2D Vec2Sub(const CPoint2D& a, const CPoint2D& b)
{
    return {a.x - b.x, a.y - b.y};
}
inline CPoint2D Vec2Add(const CPoint2D& a, const CPoint2D& b)
{
    return {a.x + b.x, a.y + b.y};
}
inline CPoint2D Vec2Scale(double s, const CPoint2D& a)
{
    return {s * a.x, s * a.y};
}
inline double Vec2Dot(const CPoint2D& a, const CPoint2D& b)
{
    return a.x * b.x + a.y * b.y;
}
inline double Vec2Cross(const CPoint2D& a, const CPoint2D& b)
{
    return a.x * b.y - a.y * b.x;
}
inline double Vec2Length(const CPoint2D& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline double Vec2Distance(const CPoint2D& a, const CPoint2D& b)
{
    return Vec2Length(Vec2Sub(a, b));
}

// The distance from p to its foot on the segment s0-s1, or -1 when the foot lies outside the
// segment. A segment of no length has no foot (the ratio is not a number): -1 as well.
inline double DistanceToSegment(const CPoint2D& p, const CPoint2D& s0, const CPoint2D& s1)
{
    const CPoint2D d = Vec2Sub(s1, s0);
    const double dLength = Vec2Length(d);
    const double t = Vec2Dot(d, Vec2Sub(p, s0)) / (dLength * dLength);
    if (!(t >= 0.0) || t > 1.0)
        return -1.0;
    return Vec2Distance(p, Vec2Add(s0, Vec2Scale(t, d)));
}

// 1 when p lies left of the line from a through b, -1 right of it, 0 on it.
inline int SideOfLine(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p)
{
    const double c = Vec2Cross(Vec2Sub(b, a), Vec2Sub(p, a));
    return c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
}
