/*
 * Composes 4x4 frames in software and keeps them on a stack whose top is the current matrix.
 * Translate and Scale edit the affected columns of the top directly, while Rotate builds a full
 * matrix and goes through MultMatrix. The free functions work on plain arrays and let their output
 * overlap their input by finishing in locals first. Push and Pop move the top, so a pointer from
 * GetMatrix should be fetched again after either.
 */
#include "geometry/MatrixStack.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr std::size_t kReservedLevels = 32;
} // namespace

void SetIdentityMatrix4(double adOut[16])
{
    // Every fifth element is on the diagonal: 0, 5, 10 and 15.
    for (int k = 0; k < 16; ++k)
        adOut[k] = (k % 5 == 0) ? 1.0 : 0.0;
}

void MultiplyMatrix4(const double a[16], const double b[16], double adOut[16])
{
    // Built in a local because MultMatrix passes the top as both a and adOut; writing directly
    // would overwrite elements still to be read.
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d += a[4 * k + row] * b[4 * col + k];
            r[4 * col + row] = d;
        }
    std::memcpy(adOut, r, sizeof r);
}

void InvertRigidMatrix4(const double m[16], double adOut[16])
{
    double r[16];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[4 * row + c] = m[4 * c + row];
    // The new translation is minus the transposed rotation times the old one. For a quarter turn
    // about z moved by (1, 0, 0) it is (0, 1, 0), which the original frame takes back to the
    // origin. With scaling in m the transpose is no longer the inverse.
    for (int row = 0; row < 3; ++row)
        r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
    r[3] = r[7] = r[11] = 0.0;
    r[15] = 1.0;
    std::memcpy(adOut, r, sizeof r);
}

CMatrixStack::CMatrixStack()
{
    SetIdentityMatrix4(m_adFirst);
}

void CMatrixStack::LoadIdentity()
{
    SetIdentityMatrix4(Top());
}

void CMatrixStack::LoadMatrix(const double adMatrix[16])
{
    std::memcpy(Top(), adMatrix, 16 * sizeof(double));
}

void CMatrixStack::MultMatrix(const double adMatrix[16])
{
    MultiplyMatrix4(Top(), adMatrix, Top());
}

void CMatrixStack::Translate(double x, double y, double z)
{
    double* m = Top();
    // Only the last column changes: M × T.
    for (int row = 0; row < 4; ++row)
        m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
}

void CMatrixStack::Rotate(double dAngle, double x, double y, double z)
{
    const double dLength = std::sqrt(x * x + y * y + z * z);
    if (dLength == 0.0)
        return; // no axis: the GL call leaves the matrix as it is as well
    x /= dLength;
    y /= dLength;
    z /= dLength;
    // For 90 degrees about z, c is about 0 and s is 1, so r[1] is 1 and r[4] is -1: the x axis
    // turns onto the y axis.
    const double dTheta = dAngle * kPi / 180.0;
    const double c = std::cos(dTheta);
    const double s = std::sin(dTheta);
    const double d = 1.0 - c;
    const double r[16] = {
        x * x * d + c,
        y * x * d + z * s,
        x * z * d - y * s,
        0.0,
        x * y * d - z * s,
        y * y * d + c,
        y * z * d + x * s,
        0.0,
        x * z * d + y * s,
        y * z * d - x * s,
        z * z * d + c,
        0.0,
        0.0,
        0.0,
        0.0,
        1.0,
    };
    MultMatrix(r);
}

void CMatrixStack::Scale(double x, double y, double z)
{
    // Scales the three axis columns and leaves the translation column alone, so the frame's origin
    // stays where it is.
    double* m = Top();
    for (int row = 0; row < 4; ++row)
    {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

void CMatrixStack::Push()
{
    if (m_aPushed.empty())
        m_aPushed.reserve(16 * kReservedLevels);
    // The copy goes through a local because the insert may move the vector's storage, and the
    // current top may lie in it.
    double adTop[16];
    std::memcpy(adTop, GetMatrix(), sizeof adTop);
    m_aPushed.insert(m_aPushed.end(), adTop, adTop + 16);
}

bool CMatrixStack::Pop()
{
    if (m_aPushed.empty())
        return false;
    // Shrinking keeps the vector's capacity, so pushing again to the same depth allocates nothing.
    m_aPushed.resize(m_aPushed.size() - 16);
    return true;
}

void TurnByMatrix4(const double m[16], double& x, double& y, double& z)
{
    const double ax = x, ay = y, az = z;
    x = m[0] * ax + m[4] * ay + m[8] * az;
    y = m[1] * ax + m[5] * ay + m[9] * az;
    z = m[2] * ax + m[6] * ay + m[10] * az;
}

void CMatrixStack::TransformPoint(double x, double y, double z, double& dOutX, double& dOutY,
                                  double& dOutZ) const
{
    const double* m = GetMatrix();
    dOutX = m[0] * x + m[4] * y + m[8] * z + m[12];
    dOutY = m[1] * x + m[5] * y + m[9] * z + m[13];
    dOutZ = m[2] * x + m[6] * y + m[10] * z + m[14];
}
