#include "geometry/LocalMatrixCalculator.h"

#include "geometry/MatrixStack.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstring>

IMPLEMENT_SERIAL(CLocalMatrixCalculator, CObject, 1)

namespace
{
// Below this the rotation part has no usable inverse (a frame scaled to nothing, or a
// calculator never captured): the adjugate result is kept rather than divided by ~0.
constexpr long double kSingularDeterminant = 1e-12L;

template <class T>
void Convert(const double t[16], const double a[9], const double f[16], double x, double y,
             double z, T& outX, T& outY, T& outZ)
{
    const long double dx =
        (long double)f[0] * x + (long double)f[4] * y + (long double)f[8] * z + f[12] - t[12];
    const long double dy =
        (long double)f[1] * x + (long double)f[5] * y + (long double)f[9] * z + f[13] - t[13];
    const long double dz =
        (long double)f[2] * x + (long double)f[6] * y + (long double)f[10] * z + f[14] - t[14];
    long double aOut[3];
    for (int j = 0; j < 3; ++j)
        aOut[j] = dx * a[j] + dy * a[3 + j] + dz * a[6 + j];
    // The cofactor block transposed is the adjugate of T's rotation part: the inverse times the
    // determinant. Inside a scaled frame the determinant must be divided out, or points come
    // back scaled by it; a pure rotation (determinant 1) is left untouched, bit for bit.
    const long double det =
        (long double)t[0] * a[0] + (long double)t[4] * a[1] + (long double)t[8] * a[2];
    if (std::fabs(det - 1.0L) > 1e-12L && std::fabs(det) > kSingularDeterminant)
        for (long double& d : aOut)
            d /= det;
    outX = static_cast<T>(aOut[0]);
    outY = static_cast<T>(aOut[1]);
    outZ = static_cast<T>(aOut[2]);
}
} // namespace

void InverseRotation3x3(const double m[16], double adOut[9])
{
    adOut[0] = m[5] * m[10] - m[9] * m[6];
    adOut[1] = m[9] * m[2] - m[10] * m[1];
    adOut[2] = m[6] * m[1] - m[5] * m[2];
    adOut[3] = m[8] * m[6] - m[10] * m[4];
    adOut[4] = m[0] * m[10] - m[8] * m[2];
    adOut[5] = m[4] * m[2] - m[0] * m[6];
    adOut[6] = m[9] * m[4] - m[5] * m[8];
    adOut[7] = m[8] * m[1] - m[9] * m[0];
    adOut[8] = m[5] * m[0] - m[4] * m[1];
}

void ConvertPointBetweenMatrices(const double t[16], const double a[9], const double f[16],
                                 double x, double y, double z, double& dOutX, double& dOutY,
                                 double& dOutZ)
{
    Convert(t, a, f, x, y, z, dOutX, dOutY, dOutZ);
}

void ConvertPointBetweenMatricesF(const double t[16], const double a[9], const double f[16],
                                  double x, double y, double z, float& fOutX, float& fOutY,
                                  float& fOutZ)
{
    Convert(t, a, f, x, y, z, fOutX, fOutY, fOutZ);
}

CLocalMatrixCalculator::CLocalMatrixCalculator()
{
    std::memset(m_adLocalInverse, 0, sizeof m_adLocalInverse);
    std::memset(m_adReference, 0, sizeof m_adReference);
    std::memset(m_adLocal, 0, sizeof m_adLocal);
    std::memset(m_adReferenceInverse, 0, sizeof m_adReferenceInverse);
}

void CLocalMatrixCalculator::CaptureMatrices(const double adReference[16], const double adLocal[16])
{
    std::memcpy(m_adReference, adReference, sizeof m_adReference);
    InverseRotation3x3(m_adReference, m_adReferenceInverse);
    std::memcpy(m_adLocal, adLocal, sizeof m_adLocal);
    InverseRotation3x3(m_adLocal, m_adLocalInverse);
}

void CLocalMatrixCalculator::CaptureMatrices(const double adReference[16],
                                             const CMatrixStack& stack)
{
    CaptureMatrices(adReference, stack.GetMatrix());
}

void CLocalMatrixCalculator::LocalToReference(const void*, double x, double y, double z,
                                              double& dOutX, double& dOutY, double& dOutZ) const
{
    ConvertPointBetweenMatrices(m_adReference, m_adReferenceInverse, m_adLocal, x, y, z, dOutX,
                                dOutY, dOutZ);
}

void CLocalMatrixCalculator::LocalToReferenceF(const void*, double x, double y, double z,
                                               float& fOutX, float& fOutY, float& fOutZ) const
{
    ConvertPointBetweenMatricesF(m_adReference, m_adReferenceInverse, m_adLocal, x, y, z, fOutX,
                                 fOutY, fOutZ);
}

void CLocalMatrixCalculator::ReferenceToLocal(const void*, double x, double y, double z,
                                              double& dOutX, double& dOutY, double& dOutZ) const
{
    ConvertPointBetweenMatrices(m_adLocal, m_adLocalInverse, m_adReference, x, y, z, dOutX, dOutY,
                                dOutZ);
}

void CLocalMatrixCalculator::ReferenceToLocalF(const void*, double x, double y, double z,
                                               float& fOutX, float& fOutY, float& fOutZ) const
{
    ConvertPointBetweenMatricesF(m_adLocal, m_adLocalInverse, m_adReference, x, y, z, fOutX, fOutY,
                                 fOutZ);
}

void CLocalMatrixCalculator::Serialize(CArchive& ar)
{
    // The word is written as constructed and read back without a meaning: the layout never
    // changed, so every stored version reads alike and the version stays as constructed.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CLocalMatrixCalculator");
    auto fields = [&ar](CLocalMatrixCalculator& c)
    {
        for (double& d : c.m_adLocal)
            ar.Field(d);
        for (int i = 0; i < 9; ++i)
            ar.Field(c.m_adLocalInverse[i]);
        for (double& d : c.m_adReference)
            ar.Field(d);
        for (int i = 0; i < 9; ++i)
            ar.Field(c.m_adReferenceInverse[i]);
    };
    if (ar.IsStoring())
    {
        fields(*this);
        return;
    }
    // Read into a copy, so that a short archive leaves the calculator as it was.
    CLocalMatrixCalculator read;
    fields(read);
    std::memcpy(m_adLocal, read.m_adLocal, sizeof m_adLocal);
    std::memcpy(m_adLocalInverse, read.m_adLocalInverse, sizeof m_adLocalInverse);
    std::memcpy(m_adReference, read.m_adReference, sizeof m_adReference);
    std::memcpy(m_adReferenceInverse, read.m_adReferenceInverse, sizeof m_adReferenceInverse);
}
