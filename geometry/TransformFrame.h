#pragma once

#include "geometry/Matrix3f.h"

#include <vector>

// One extra step of a transform frame, acting in the element's own coordinates.
class CTransformStep
{
public:
    enum Kind : int
    {
        rotation = 0,    // about m_vVector by m_dAngle
        translation = 1, // by m_vVector
    };                   // any other kind does nothing

    virtual ~CTransformStep() = default;

    CVect3f m_vVector;     // rotation axis (not normalized) or translation
    double m_dAngle = 0.0; // degrees, rotations only
    int m_nKind = rotation;
};

// Converts points between an element's own coordinates and world coordinates:
// world = origin + R·(S1(S2(…Sn(p)))), R = Rx(x)·Ry(y)·Rz(z), S1 the first step added.
class CTransformFrame
{
public:
    CTransformFrame();
    virtual ~CTransformFrame() = default;

    // Sets origin and rotation once; 0 (and no change) while the frame is already set.
    int SetPlacement(CVect3f vOrigin, CVect3f vAngles);
    // Unsets the frame: identity rotation, zero origin, no steps.
    void Reset();

    void AddTranslationStep(double x, double y, double z);
    void AddRotationStep(double dAngle, double x, double y, double z);
    void AddRotationStepX(double dAngle) { AddRotationStep(dAngle, 1.0, 0.0, 0.0); }
    void AddRotationStepY(double dAngle) { AddRotationStep(dAngle, 0.0, 1.0, 0.0); }
    void AddRotationStepZ(double dAngle) { AddRotationStep(dAngle, 0.0, 0.0, 1.0); }

    // Convert p in place and return it.
    CVect3f& LocalToWorld(CVect3f& p) const;
    CVect3f& WorldToLocal(CVect3f& p) const;

    // Every step applied, from the last added to the first; the inverse from first to last.
    CVect3f ApplySteps(const CVect3f& p) const;
    CVect3f ApplyInverseSteps(const CVect3f& p) const;

    bool IsSet() const { return m_bFrameSet; }
    const CMatrix3f& GetLocalToWorld() const { return m_mLocalToWorld; }
    const CMatrix3f& GetWorldToLocal() const { return m_mWorldToLocal; }

private:
    bool m_bFrameSet = false;
    CVect3f m_vOrigin;
    CMatrix3f m_mWorldToLocal; // transpose of m_mLocalToWorld
    CMatrix3f m_mLocalToWorld;
    std::vector<CTransformStep> m_aSteps; // grows in blocks, no step allocated singly
};

// Kind 0 turns p by +angle about the axis, kind 1 adds the vector, other kinds return p.
CVect3f ApplyTransformStep(const CTransformStep& step, const CVect3f& p);
// Kind 0 turns p by -angle, kind 1 subtracts the vector, other kinds return p.
CVect3f ApplyInverseTransformStep(const CTransformStep& step, const CVect3f& p);

// One rotation of a rotation-step list: angle in degrees about an axis (not normalized).
class CRotationStep
{
public:
    CRotationStep() = default;
    CRotationStep(const CVect3f& vAxis, double dAngle) : m_vAxis(vAxis), m_dAngle(dAngle) {}
    virtual ~CRotationStep() = default;

    CVect3f m_vAxis;
    double m_dAngle = 0.0;
};

using CRotationStepList = std::vector<CRotationStep>;

// Axis orders of an element's rotation: 0 (and any other value) XYZ, 1 ZYX, 2 YZX, 3 XZY.
void AppendRotationStepsXYZ(CRotationStepList& list, double a, double b, double c);
void AppendRotationStepsZYX(CRotationStepList& list, double a, double b, double c);
void AppendRotationStepsYZX(CRotationStepList& list, double a, double b, double c);
void AppendRotationStepsXZY(CRotationStepList& list, double a, double b, double c);
void AppendRotationStepsInOrder(CRotationStepList& list, int nOrder, double a, double b, double c);
// The steps whose composition is the inverse of AppendRotationStepsInOrder's for that order.
void AppendInverseRotationStepsInOrder(CRotationStepList& list, int nOrder, double a, double b,
                                       double c);
// S(axis1, angle1) × S(axis2, angle2) × … in list order; the identity for an empty list.
// Returned by value rather than on the heap, so no caller can leak it.
CMatrix3f BuildRotationFromSteps(const CRotationStepList& list);
// Empties the list and frees its storage.
void ClearTransformSteps(CRotationStepList& list);

// The two Euler solutions (degrees) of a rotation Rx(a)·Ry(b)·Rz(c).
void MatrixToEulerAngles(const CMatrix3f& m, double& x1, double& y1, double& z1, double& x2,
                         double& y2, double& z2);
// Picks one of the triples A and B (see CountTinyComponents).
void ChooseEulerSolution(double ax, double ay, double az, double bx, double by, double bz,
                         double& x, double& y, double& z);
// How many of the values have a magnitude above 0 and below 0.00001.
int CountTinyComponents(double a, double b, double c);
