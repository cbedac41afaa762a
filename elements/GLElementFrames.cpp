// Frames of the element base: points between an element's frame and the model's frame through
// the chain of attachments and parents. Computed from positions and rotations with the
// geometry's matrix code, so the simulation never needs a draw; drawing uses the same frames.
#include <cmath>

#include "elements/GLElement.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"

#include "platform/Safeguards.h"

namespace
{
// The frame an element's position refers to: the object it is attached to, nothing for a
// placed device (the model's frame), else its parent device.
CGLElement* NextInChain(CGLElement* p)
{
    if (p->IsAttached() && p->GetAttachedTo())
        return p->GetAttachedTo();
    if (p->IsPlacedDevice())
        return nullptr;
    return p->GetParentDevice();
}

// One element's own step: translation by its position (X, height, Y), then its rotations
// about the height axis, X and Y. Matrix axes: x = X, y = height, z = Y.
void MultiplyOwnStep(CGLElement* p, CMatrixStack& stack)
{
    stack.Translate(p->GetPositionX(), p->GetPositionZ(), p->GetPositionY());
    stack.Rotate(p->GetRotationZ(), 0.0, 1.0, 0.0);
    stack.Rotate(p->GetRotationX(), 1.0, 0.0, 0.0);
    stack.Rotate(p->GetRotationY(), 0.0, 0.0, 1.0);
}

void InvertRigid(const double m[16], double adOut[16])
{
    // Rotation transposed, translation turned back: R^T, -R^T t.
    double r[16];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[4 * row + c] = m[4 * c + row];
    for (int row = 0; row < 3; ++row)
        r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
    r[3] = r[7] = r[11] = 0.0;
    r[15] = 1.0;
    for (int i = 0; i < 16; ++i)
        adOut[i] = r[i];
}

void Transform(const double m[16], CVect3f& p)
{
    const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    p.x = x;
    p.y = y;
    p.z = z;
}
} // namespace

void CGLElement::BuildFrameMatrix(double* pMatrix)
{
    if (pMatrix == nullptr)
        return;
    // From the top of the chain down to this element; a chain never holds more elements than
    // the model, and a cycle of attachments is cut rather than followed forever.
    CElementList chain;
    for (CGLElement* p = this; p && chain.size() < 64; p = NextInChain(p))
        chain.push_back(p);
    CMatrixStack stack;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        MultiplyOwnStep(*it, stack);
    for (int i = 0; i < 16; ++i)
        pMatrix[i] = stack.GetMatrix()[i];
}

void CGLElement::BuildInverseFrameMatrix(double* pMatrix)
{
    if (pMatrix == nullptr)
        return;
    double m[16];
    BuildFrameMatrix(m);
    InvertRigid(m, pMatrix);
}

void CGLElement::LocalToWorld(CVect3f& point)
{
    double m[16];
    BuildFrameMatrix(m);
    Transform(m, point);
}

void CGLElement::WorldToLocal(CVect3f& point)
{
    double m[16];
    BuildInverseFrameMatrix(m);
    Transform(m, point);
}

void CGLElement::WorldToLocalChain(CVect3f& point)
{
    WorldToLocal(point);
}

void CGLElement::WorldToLocalChainFrom(CVect3f& point, CGLElement* /*pChild*/)
{
    WorldToLocal(point);
}

void CGLElement::GetPlacedPosition(float* pX, float* pZ, float* pY)
{
    CVect3f p(m_fOriginX + m_fPositionX, m_fOriginZ + m_fPositionZ, m_fOriginY + m_fPositionY);
    if (m_bAttached && m_pAttachedTo)
        m_pAttachedTo->LocalToWorld(p);
    else if (!IsPlacedDevice() && m_pParentDevice)
        m_pParentDevice->LocalToWorldFrom(p, this);
    else
        p = CVect3f(m_fPositionX, m_fPositionZ, m_fPositionY);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}
