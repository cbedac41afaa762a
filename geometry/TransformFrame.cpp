#include "geometry/TransformFrame.h"

#include "kernel/Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDegToRadFactor = 0.005555555555555556; // 1/180
constexpr std::size_t kStepBlock = 10;

double ToRadians(double dDegrees)
{
    return GetPi() * dDegrees * kDegToRadFactor;
}

double ToDegrees(double dRadians)
{
    return dRadians * 180.0 / GetPi();
}

// The transposed axis-angle matrix SetGlobalAxesFromAxisAngle loads, from sin and cos.
CMatrix3f StepMatrix(const CVect3f& a, double s, double c)
{
    const double d = 1.0 - c;
    return CMatrix3f(c + d * a.x * a.x, d * a.x * a.y + s * a.z, d * a.x * a.z - s * a.y,
                     d * a.x * a.y - s * a.z, c + d * a.y * a.y, d * a.y * a.z + s * a.x,
                     d * a.x * a.z + s * a.y, d * a.y * a.z - s * a.x, c + d * a.z * a.z);
}

CVect3f RotateWithGlobalAxes(const CVect3f& p, double dAngle, const CVect3f& vAxis)
{
    CVect3f v(p);
    SetGlobalAxesFromAxisAngle(dAngle, vAxis);
    v.ToGlobalAxes();
    ResetGlobalAxes();
    return v;
}

const CVect3f kAxisX(1.0, 0.0, 0.0);
const CVect3f kAxisY(0.0, 1.0, 0.0);
const CVect3f kAxisZ(0.0, 0.0, 1.0);
} // namespace

CTransformFrame::CTransformFrame()
    : m_mWorldToLocal(1, 0, 0, 0, 1, 0, 0, 0, 1), m_mLocalToWorld(1, 0, 0, 0, 1, 0, 0, 0, 1)
{
}

int CTransformFrame::SetPlacement(CVect3f vOrigin, CVect3f vAngles)
{
    if (m_bFrameSet)
        return 0;
    m_vOrigin = vOrigin;
    const double ax = ToRadians(vAngles.x), ay = ToRadians(vAngles.y), az = ToRadians(vAngles.z);
    // Rows built from sin and cos of the negated angle, as the rotation-step matrices are.
    const double sx = std::sin(-ax), cx = std::cos(-ax);
    const double sy = std::sin(-ay), cy = std::cos(-ay);
    const double sz = std::sin(-az), cz = std::cos(-az);
    const CMatrix3f rz(CVect3f(cz, sz, 0.0), CVect3f(-sz, cz, 0.0), CVect3f(0.0, 0.0, 1.0));
    const CMatrix3f ry(CVect3f(cy, 0.0, -sy), CVect3f(0.0, 1.0, 0.0), CVect3f(sy, 0.0, cy));
    const CMatrix3f rx(CVect3f(1.0, 0.0, 0.0), CVect3f(0.0, cx, sx), CVect3f(0.0, -sx, cx));
    m_mLocalToWorld.Assign(rx.Multiply(ry).Multiply(rz));
    m_mWorldToLocal.Assign(m_mLocalToWorld);
    m_mWorldToLocal.Transpose();
    m_bFrameSet = true;
    return 1;
}

void CTransformFrame::Reset()
{
    m_bFrameSet = false;
    m_mWorldToLocal.SetScalar(1);
    m_mLocalToWorld.SetScalar(1);
    m_vOrigin.SetAllInt(0);
    ResetGlobalAxes();
    m_aSteps.clear();
    m_aSteps.shrink_to_fit();
}

void CTransformFrame::AddTranslationStep(double x, double y, double z)
{
    if (m_aSteps.size() == m_aSteps.capacity())
        m_aSteps.reserve(m_aSteps.size() + kStepBlock);
    CTransformStep& step = m_aSteps.emplace_back();
    step.m_vVector = CVect3f(x, y, z);
    step.m_nKind = CTransformStep::translation;
}

void CTransformFrame::AddRotationStep(double dAngle, double x, double y, double z)
{
    if (m_aSteps.size() == m_aSteps.capacity())
        m_aSteps.reserve(m_aSteps.size() + kStepBlock);
    CTransformStep& step = m_aSteps.emplace_back();
    step.m_vVector = CVect3f(x, y, z);
    step.m_dAngle = dAngle;
    step.m_nKind = CTransformStep::rotation;
}

CVect3f& CTransformFrame::LocalToWorld(CVect3f& p) const
{
    if (!m_aSteps.empty())
        p = ApplySteps(p);
    SetGlobalAxesFromMatrix(m_mLocalToWorld);
    p.ToGlobalAxes();
    ResetGlobalAxes();
    p = p.Add(m_vOrigin);
    return p;
}

CVect3f& CTransformFrame::WorldToLocal(CVect3f& p) const
{
    p = p.Subtract(m_vOrigin);
    SetGlobalAxesFromMatrix(m_mWorldToLocal);
    p.ToGlobalAxes();
    ResetGlobalAxes();
    p = ApplyInverseSteps(p);
    return p;
}

CVect3f CTransformFrame::ApplySteps(const CVect3f& p) const
{
    CVect3f v(p);
    for (auto it = m_aSteps.rbegin(); it != m_aSteps.rend(); ++it)
        v = ApplyTransformStep(*it, v);
    return v;
}

CVect3f CTransformFrame::ApplyInverseSteps(const CVect3f& p) const
{
    CVect3f v(p);
    for (const CTransformStep& step : m_aSteps)
        v = ApplyInverseTransformStep(step, v);
    return v;
}

CVect3f ApplyTransformStep(const CTransformStep& step, const CVect3f& p)
{
    switch (step.m_nKind)
    {
    case CTransformStep::rotation:
        return RotateWithGlobalAxes(p, -step.m_dAngle, step.m_vVector);
    case CTransformStep::translation:
        return p.Add(step.m_vVector);
    default:
        return p;
    }
}

CVect3f ApplyInverseTransformStep(const CTransformStep& step, const CVect3f& p)
{
    switch (step.m_nKind)
    {
    case CTransformStep::rotation:
        return RotateWithGlobalAxes(p, step.m_dAngle, step.m_vVector);
    case CTransformStep::translation:
        return p.Subtract(step.m_vVector);
    default:
        return p;
    }
}

void AppendRotationStepsXYZ(CRotationStepList& list, double a, double b, double c)
{
    list.emplace_back(kAxisX, -a);
    list.emplace_back(kAxisY, -b);
    list.emplace_back(kAxisZ, -c);
}

void AppendRotationStepsZYX(CRotationStepList& list, double a, double b, double c)
{
    list.emplace_back(kAxisZ, -c);
    list.emplace_back(kAxisY, -b);
    list.emplace_back(kAxisX, -a);
}

void AppendRotationStepsYZX(CRotationStepList& list, double a, double b, double c)
{
    list.emplace_back(kAxisY, -b);
    list.emplace_back(kAxisZ, -c);
    list.emplace_back(kAxisX, -a);
}

void AppendRotationStepsXZY(CRotationStepList& list, double a, double b, double c)
{
    list.emplace_back(kAxisX, -a);
    list.emplace_back(kAxisZ, -c);
    list.emplace_back(kAxisY, -b);
}

void AppendRotationStepsInOrder(CRotationStepList& list, int nOrder, double a, double b, double c)
{
    switch (nOrder)
    {
    case 1:
        AppendRotationStepsZYX(list, a, b, c);
        break;
    case 2:
        AppendRotationStepsYZX(list, a, b, c);
        break;
    case 3:
        AppendRotationStepsXZY(list, a, b, c);
        break;
    default:
        AppendRotationStepsXYZ(list, a, b, c);
        break;
    }
}

void AppendInverseRotationStepsInOrder(CRotationStepList& list, int nOrder, double a, double b,
                                       double c)
{
    a = -a;
    b = -b;
    c = -c;
    switch (nOrder)
    {
    case 1:
        AppendRotationStepsXYZ(list, a, b, c);
        break;
    case 2:
        AppendRotationStepsXZY(list, a, b, c);
        break;
    case 3:
        AppendRotationStepsYZX(list, a, b, c);
        break;
    default:
        AppendRotationStepsZYX(list, a, b, c);
        break;
    }
}

CMatrix3f BuildRotationFromSteps(const CRotationStepList& list)
{
    CMatrix3f m(1, 0, 0, 0, 1, 0, 0, 0, 1);
    for (const CRotationStep& step : list)
    {
        const double dAngle = step.m_dAngle;
        double s, c;
        // Exact values at the quarter turns, so that composed right angles have exact zeros.
        if (dAngle == 0.0 || dAngle == 360.0 || dAngle == -360.0)
            s = 0.0, c = 1.0;
        else if (dAngle == 90.0 || dAngle == -270.0)
            s = 1.0, c = 0.0;
        else if (dAngle == 180.0 || dAngle == -180.0)
            s = 0.0, c = -1.0;
        else if (dAngle == 270.0 || dAngle == -90.0)
            s = -1.0, c = 0.0;
        else
        {
            const double dTheta = ToRadians(dAngle);
            s = std::sin(dTheta);
            c = std::cos(dTheta);
        }
        m = m.Multiply(StepMatrix(step.m_vAxis, s, c));
    }
    return m;
}

void ClearTransformSteps(CRotationStepList& list)
{
    list.clear();
    list.shrink_to_fit();
}

void MatrixToEulerAngles(const CMatrix3f& m, double& x1, double& y1, double& z1, double& x2,
                         double& y2, double& z2)
{
    const CVect3f& r0 = m.GetRow0();
    const CVect3f& r1 = m.GetRow1();
    const CVect3f& r2 = m.GetRow2();
    // Composing turns that add up to a right angle can carry m02 a rounding step past +-1,
    // where asin has no answer: such a matrix is taken as the right angle it stands for.
    const double m02 = std::clamp(r0.z, -1.0, 1.0);
    y1 = std::asin(m02);
    if (m02 == 1.0 || m02 == -1.0)
    {
        x1 = 0.0;
        z1 = std::atan2(r1.x, r1.y);
        x2 = 0.0;
        z2 = z1;
    }
    else
    {
        x1 = std::atan2(-r1.z, r2.z);
        z1 = std::atan2(-r0.y, r0.x);
        x2 = std::atan2(r1.z, -r2.z);
        z2 = std::atan2(r0.y, -r0.x);
    }
    y2 = y1 >= 0.0 ? GetPi() - y1 : -GetPi() - y1;
    x1 = ToDegrees(x1);
    y1 = ToDegrees(y1);
    z1 = ToDegrees(z1);
    x2 = ToDegrees(x2);
    y2 = ToDegrees(y2);
    z2 = ToDegrees(z2);
}

int CountTinyComponents(double a, double b, double c)
{
    int n = 0;
    for (const double d : {a, b, c})
    {
        const double dAbs = std::fabs(d);
        if (dAbs > 0.0 && dAbs < 0.00001)
            ++n;
    }
    return n;
}

void ChooseEulerSolution(double ax, double ay, double az, double bx, double by, double bz,
                         double& x, double& y, double& z)
{
    const int nA = CountTinyComponents(ax, ay, az);
    const int nB = CountTinyComponents(bx, by, bz);
    bool bTakeB;
    if (nA == 2)
        bTakeB = false;
    else if (nB == 2)
        bTakeB = true;
    else
        bTakeB = std::fabs(ax) > std::fabs(bx);
    x = bTakeB ? bx : ax;
    y = bTakeB ? by : ay;
    z = bTakeB ? bz : az;
}
