#pragma once

#include "geometry/Vect3f.h"

// A 3x3 matrix of doubles holding rotations. Rows are vectors; vectors are columns, so M
// applied to v is (row0·v, row1·v, row2·v) and A × B applied to v turns v by B, then by A.
// The default matrix is the zero matrix, not the identity. Only the destructor is virtual:
// nothing derives from it, and its products run inline in every frame conversion.
class CMatrix3f
{
public:
    CMatrix3f() = default;
    CMatrix3f(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
              double m21, double m22);
    CMatrix3f(const CVect3f& vRow0, const CVect3f& vRow1, const CVect3f& vRow2);
    CMatrix3f(const CMatrix3f& m) = default;
    CMatrix3f& operator=(const CMatrix3f& m) = default;
    virtual ~CMatrix3f() = default;

    double Determinant() const;
    CMatrix3f& Transpose(); // in place

    void SetRow0(const CVect3f& v) { m_vRow0.Assign(v); }
    void SetRow1(const CVect3f& v) { m_vRow1.Assign(v); }
    void SetRow2(const CVect3f& v) { m_vRow2.Assign(v); }
    // The rows themselves: changes through them change the matrix.
    CVect3f& GetRow0() { return m_vRow0; }
    CVect3f& GetRow1() { return m_vRow1; }
    CVect3f& GetRow2() { return m_vRow2; }
    const CVect3f& GetRow0() const { return m_vRow0; }
    const CVect3f& GetRow1() const { return m_vRow1; }
    const CVect3f& GetRow2() const { return m_vRow2; }

    // Exact comparison, row by row.
    bool IsEqual(const CMatrix3f& m) const;
    // Zero everywhere, then n on the diagonal (1 gives the identity).
    CMatrix3f& SetScalar(int n);
    CMatrix3f& Assign(const CMatrix3f& m);
    // this × B; a matrix may be multiplied by itself.
    CMatrix3f Multiply(const CMatrix3f& b) const;
    CVect3f Transform(const CVect3f& v) const;

private:
    CVect3f m_vRow0;
    CVect3f m_vRow1;
    CVect3f m_vRow2;
};

// Loads the matrix's rows into the global axes, so that CVect3f::ToGlobalAxes applies it.
void SetGlobalAxesFromMatrix(const CMatrix3f& m);
