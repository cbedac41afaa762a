// Frames of the element base: points between an element's frame and the model's frame through
// the chain of attachments and parents. Computed from positions and rotations with the
// geometry's matrix code, so the simulation never needs a draw; drawing uses the same frames.
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// One element's own step, in the drawing's order: translation by its position (X, height, Y),
// then its rotations about X, the height axis and Y. Matrix axes: x = X, y = height, z = Y.
void MultiplyOwnStep(const CGLElement* p, CMatrixStack& stack)
{
    stack.Translate(p->GetPositionX(), p->GetPositionZ(), p->GetPositionY());
    stack.Rotate(p->GetRotationX(), 1.0, 0.0, 0.0);
    stack.Rotate(p->GetRotationZ(), 0.0, 1.0, 0.0);
    stack.Rotate(p->GetRotationY(), 0.0, 0.0, 1.0);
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
// Origin plus position, through the attached-to object's frame when the element is attached.
CVect3f PlacedOrigin(CGLElement* p)
{
    CVect3f v(p->m_fOriginX + p->GetLocalX(), p->m_fOriginZ + p->m_fPositionZ,
              p->m_fOriginY + p->m_fPositionY);
    if (p->m_bAttached && p->m_pAttachedTo)
        p->m_pAttachedTo->LocalToWorld(v);
    return v;
}
} // namespace

void CGLElement::BuildFrameMatrix(double* pMatrix) const
{
    BuildFrameMatrixFrom(0, pMatrix);
}

const CGLElement* CGLElement::GetFrameHolder() const
{
    if (IsAttached() && GetAttachedTo())
        return GetAttachedTo();
    if (IsPlacedDevice())
        return nullptr;
    return GetParentDevice();
}

bool CGLElement::GetHeldElementFrame(const CGLElement* /*pHeld*/, double* /*pMatrix*/) const
{
    return false; // most holders leave a held element where its own placement puts it
}

void CGLElement::BuildFrameMatrixFrom(int nStart, double* pMatrix) const
{
    if (pMatrix == nullptr)
        return;
    // From the top of the chain down to its nStart-th element (0: this one); a chain never holds
    // more elements than the model, and a cycle of attachments is cut rather than followed.
    // A fixed array: walking guides ask for their frame in every sub-step.
    std::array<const CGLElement*, 64> chain{};
    std::size_t nChain = 0;
    // A holder that stands the element at a place of its own gives the frame of that place.
    double adHeld[16];
    bool bHeld = false;
    for (const CGLElement* p = this; p && nChain < chain.size(); p = p->GetFrameHolder())
    {
        chain[nChain++] = p;
        const CGLElement* pHolder = p->GetFrameHolder();
        if (pHolder != nullptr && pHolder->GetHeldElementFrame(p, adHeld))
        {
            bHeld = true;
            break;
        }
    }
    CMatrixStack stack;
    if (bHeld)
        stack.LoadMatrix(adHeld);
    const std::size_t nSkip = std::clamp<std::size_t>(nStart < 0 ? 0 : nStart, 0, nChain);
    for (std::size_t i = nChain; i-- > nSkip;)
        MultiplyOwnStep(chain[i], stack);
    for (int i = 0; i < 16; ++i)
        pMatrix[i] = stack.GetMatrix()[i];
}

void CGLElement::BuildInverseFrameMatrix(double* pMatrix)
{
    if (pMatrix == nullptr)
        return;
    double m[16];
    BuildFrameMatrix(m);
    InvertRigidMatrix4(m, pMatrix);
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
    CVect3f p(m_fOriginX + GetLocalX(), m_fOriginZ + m_fPositionZ, m_fOriginY + m_fPositionY);
    if (m_bAttached && m_pAttachedTo)
        m_pAttachedTo->LocalToWorld(p);
    else if (!IsPlacedDevice() && m_pParentDevice)
        m_pParentDevice->LocalToWorldFrom(p, this);
    else
        p = CVect3f(GetLocalX(), m_fPositionZ, m_fPositionY);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

float CGLElement::GetPlacedPositionX()
{
    return static_cast<float>(PlacedOrigin(this).x);
}

float CGLElement::GetPlacedPositionZ()
{
    return static_cast<float>(PlacedOrigin(this).y);
}

float CGLElement::GetPlacedPositionY()
{
    return static_cast<float>(PlacedOrigin(this).z);
}

void CGLElement::GetStorageLocation(int* pBank, int* pBay, int* pLevel)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    // Up through the parents to the element that a cell storage holds; a placed device met
    // first ends the search. Bounded, so a damaged chain of parents cannot hang.
    CGLElement* p = this;
    for (int n = 0; p && n < 10000; ++n, p = p->GetParentDevice())
    {
        CGLElement* pParent = p->GetParentDevice();
        if (pParent && pParent->IsCellStorage())
        {
            p->GetLocation(&nBank, &nBay, &nLevel);
            break;
        }
        if (p->IsPlacedDevice())
            break;
    }
    if (pBank)
        *pBank = nBank;
    if (pBay)
        *pBay = nBay;
    if (pLevel)
        *pLevel = nLevel;
}

// ---- Local frame and screen position ----

CLocalMatrixCalculator* CGLElement::CreateLocalFrame(CQoremuView* /*pView*/)
{
    // The world is the reference: the frame is known headless and equals what a draw places.
    if (m_pLocalMatrix == nullptr)
        m_pLocalMatrix = new CLocalMatrixCalculator;
    double adIdentity[16], adLocal[16];
    SetIdentityMatrix4(adIdentity);
    BuildFrameMatrix(adLocal);
    m_pLocalMatrix->CaptureMatrices(adIdentity, adLocal);
    return m_pLocalMatrix;
}

void CGLElement::ClearLocalFrame()
{
    if (m_pDocument && !m_pDocument->CanClearLocalFrame(this))
        return;
    m_Flags[0] &= ~(ELEMENT_FLAG_12 | ELEMENT_FLAG_20);
    delete m_pLocalMatrix;
    m_pLocalMatrix = nullptr;
}

void CGLElement::ProjectToScreen(CQoremuView* /*pView*/, double x, double y, double z, float* pX,
                                 float* pY, float* pZ)
{
    // The point of the element's frame in the model's frame (what every caller places with).
    double m[16];
    BuildFrameMatrix(m);
    CVect3f p(x, y, z);
    Transform(m, p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pY)
        *pY = static_cast<float>(p.y);
    if (pZ)
        *pZ = static_cast<float>(p.z);
}

CLocalMatrixCalculator* CGLElement::GetLocalFrame()
{
    return m_pLocalMatrix;
}

void CGLElement::ApplyFrameStep(double* /*pMatrix*/)
{
}

void CGLElement::ApplyFrameStepFrom(int /*nStart*/, double* /*pMatrix*/)
{
}

void CGLElement::ApplyInverseFrameStep(double* /*pMatrix*/)
{
}

void CGLElement::ApplyStartFrameStep(double* /*pMatrix*/)
{
}

int CGLElement::LocalToWorldFrom(CVect3f& point, CGLElement* /*pChild*/)
{
    LocalToWorld(point);
    return 1;
}

int CGLElement::WorldToLocalFrom(CVect3f& point, CGLElement* /*pChild*/)
{
    WorldToLocal(point);
    return 1;
}

int CGLElement::WorldToLocalAt(CVect3f& point, int /*nIndex*/)
{
    WorldToLocal(point);
    return 1;
}
