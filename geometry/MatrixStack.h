#pragma once

#include <vector>

// 4x4 matrices of 16 doubles in OpenGL column-major order: element k = 4·column + row, the
// translation in elements 12, 13 and 14.

void SetIdentityMatrix4(double adOut[16]);
// adOut = a × b (b applied first to column vectors); adOut may alias a or b.
void MultiplyMatrix4(const double a[16], const double b[16], double adOut[16]);
// The inverse of a frame of rotations and a translation: the rotation transposed, the
// translation turned back; adOut may alias m.
void InvertRigidMatrix4(const double m[16], double adOut[16]);
// The direction (x, y, z, 0) through m: turned by its rotation, not moved by its translation.
void TurnByMatrix4(const double m[16], double& x, double& y, double& z);

// A software model-view matrix stack with the semantics of the GL matrix calls: each operation
// multiplies the current matrix on the right (glTranslated, glRotated, glScaled,
// glMultMatrixd), so the last operation is the first applied to a vertex. The simulation
// computes frames with it and never needs a GL context; drawing loads the same matrices with
// glLoadMatrixd(GetMatrix()), so a headless run and a drawn frame see identical numbers.
class CMatrixStack
{
public:
    CMatrixStack(); // one identity matrix

    void LoadIdentity();
    void LoadMatrix(const double adMatrix[16]);
    void MultMatrix(const double adMatrix[16]);
    void Translate(double x, double y, double z);
    // dAngle in degrees about the axis (x, y, z), which is normalized as the GL call does.
    void Rotate(double dAngle, double x, double y, double z);
    void Scale(double x, double y, double z);

    // Push copies the current matrix; Pop of the last matrix is refused (returns false), as
    // the GL stack refuses an underflow.
    void Push();
    bool Pop();
    int GetDepth() const { return 1 + static_cast<int>(m_aPushed.size() / 16); }

    const double* GetMatrix() const
    {
        return m_aPushed.empty() ? m_adFirst : m_aPushed.data() + m_aPushed.size() - 16;
    }

    // The point (x, y, z, 1) through the current matrix.
    void TransformPoint(double x, double y, double z, double& dOutX, double& dOutY,
                        double& dOutZ) const;

private:
    double* Top() { return const_cast<double*>(GetMatrix()); }

    // The first level lives in the object, so a frame worked out in a step allocates nothing;
    // each pushed level adds 16 doubles.
    double m_adFirst[16];
    std::vector<double> m_aPushed;
};
