#pragma once

#include "platform/Object.h"

class CMatrixStack;

// The 3x3 cofactor block of the rotation part of M (16 doubles, column-major), row by row.
void InverseRotation3x3(const double m[16], double adOut[9]);

// The point (x, y, z) taken through F into eye coordinates and back through T:
// R_T⁻¹·(F·p − t_T), A being InverseRotation3x3(T).
void ConvertPointBetweenMatrices(const double t[16], const double a[9], const double f[16],
                                 double x, double y, double z, double& dOutX, double& dOutY,
                                 double& dOutZ);
void ConvertPointBetweenMatricesF(const double t[16], const double a[9], const double f[16],
                                  double x, double y, double z, float& fOutX, float& fOutY,
                                  float& fOutZ);

// Converts points between a frame that an element sets up while it places its parts (the local
// frame) and the reference frame, world coordinates as seen through the view's camera. The
// matrices come from our own matrix stack, never from the GL state, so the frame is known in a
// headless run and before the first draw. Before the first capture every conversion gives the
// origin.
class CLocalMatrixCalculator : public CObject
{
    DECLARE_SERIAL(CLocalMatrixCalculator)
public:
    CLocalMatrixCalculator();

    // Snapshots the reference matrix (the view's model-view matrix after its camera transform;
    // the identity when the world itself is the reference) and the local matrix (the frame
    // current where the owner captures). Replaces all four blocks.
    void CaptureMatrices(const double adReference[16], const double adLocal[16]);
    // The same with the local matrix taken from the top of the stack.
    void CaptureMatrices(const double adReference[16], const CMatrixStack& stack);

    // The context pointer is not used.
    void LocalToReference(const void* pContext, double x, double y, double z, double& dOutX,
                          double& dOutY, double& dOutZ) const;
    void LocalToReferenceF(const void* pContext, double x, double y, double z, float& fOutX,
                           float& fOutY, float& fOutZ) const;
    void ReferenceToLocal(const void* pContext, double x, double y, double z, double& dOutX,
                          double& dOutY, double& dOutZ) const;
    void ReferenceToLocalF(const void* pContext, double x, double y, double z, float& fOutX,
                           float& fOutY, float& fOutZ) const;

    const double* GetLocalMatrix() const { return m_adLocal; }
    const double* GetReferenceMatrix() const { return m_adReference; }

    // 404 bytes: version, local matrix, local inverse rotation, reference matrix, reference
    // inverse rotation. The stored version is read and ignored.
    void Serialize(CArchive& ar) override;

private:
    int m_nVersion = 1;
    double m_adLocalInverse[16]; // first 9 used
    double m_adReference[16];
    double m_adLocal[16];
    double m_adReferenceInverse[16]; // first 9 used: the view's billboard matrix
};
