// Placement of the element base: position, rotation, size and scale, the floor, the bounding
// box and the ends and label points other elements and views ask for.
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/Constants.h"
#include "platform/Text.h"

#include <cmath>

#include "platform/Safeguards.h"

// Holds the element's place, size, angles and floor, and answers with the points that labels,
// links and views ask for. Coordinate triples run x, z, y, except in TranslateBox. Z and Y are
// plain fields, but X goes through GetLocalX and SetLocalX, because a load's holder may keep its X
// in an SKeptPlace entry until ReleaseKeptPlace brings it back. The default label, box and inlet
// end points call one another down to GetPlacedPosition, while the outlet end and the points for a
// load give the local position. The floor is stored from 0, and GetFloor and SetFloor count from
// 1.
int CGLElement::GetFloor()
{
    return m_nFloor + 1;
}

bool CGLElement::IsMoveRestricted()
{
    // One bit is enough: an element held along X alone also answers true, so a caller that needs
    // the axis has to test the flags itself.
    return (m_Flags[0] & (ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X | ELEMENT_FLAG_KEEP_Y)) != 0;
}

int CGLElement::IsPointInside(CGLElement* /*pWorker*/, float /*x*/, float /*y*/)
{
    return 0;
}

void CGLElement::ResetInletSlope()
{
}

void CGLElement::ResetOutletSlope()
{
}

void CGLElement::AdjustInletSlope(float /*fSlope*/)
{
}

void CGLElement::AdjustOutletSlope(float /*fSlope*/)
{
}

// The outputs are left unwritten and the answer is 0, so the caller must set its variables
// beforehand or test the result. GetInletGeometry behaves alike.
int CGLElement::GetOutletGeometry(float* /*pX*/, float* /*pZ*/, float* /*pY*/, float* /*pTurn*/)
{
    return 0;
}

int CGLElement::GetInletGeometry(float* /*pX*/, float* /*pZ*/, float* /*pY*/, float* /*pTurn*/)
{
    return 0;
}

float CGLElement::GetLengthAt(float /*fAny*/)
{
    return m_fLength;
}

float CGLElement::GetEffectiveLength()
{
    return m_fLength;
}

float CGLElement::GetXScale()
{
    return m_fXScale;
}

void CGLElement::SetXScale(float fValue)
{
    m_fXScale = fValue;
}

float CGLElement::GetYScale()
{
    return m_fYScale;
}

void CGLElement::SetYScale(float fValue)
{
    m_fYScale = fValue;
}

float CGLElement::GetZScale()
{
    return m_fZScale;
}

void CGLElement::SetZScale(float fValue)
{
    m_fZScale = fValue;
}

void CGLElement::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    GetPlacedPosition(pX, pZ, pY);
}

void CGLElement::GetLabelPosition2(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetEndPointA(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

// The default corners, here and in GetBoxMin, are both the label position, so the box they
// describe has no extent. The m_fBoxMin and m_fBoxMax fields are not consulted.
void CGLElement::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetBoxMaxAt(const std::string& /*strName*/, float* pX, float* pZ, float* pY)
{
    GetBoxMax(pX, pZ, pY);
}

void CGLElement::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetBoxMinAt(const std::string& /*strName*/, float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
}

void CGLElement::GetEndFacing(CGLElement* /*pToward*/, float* pX, float* pZ, float* pY)
{
    GetBoxMax(pX, pZ, pY);
}

// Gives the local position through GetPosition, whose result is 0 although the outputs are filled.
// The inlet end takes the other path, through GetEndPosition and GetBoxMin, and answers 1.
int CGLElement::GetOutletEnd(int nIgnored, float* pX, float* pZ, float* pY)
{
    return GetPosition(nIgnored, pX, pZ, pY);
}

int CGLElement::GetEndPosition(int /*nKind*/, float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
    return 1;
}

int CGLElement::GetInletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    return GetEndPosition(nKind, pX, pZ, pY);
}

void CGLElement::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    GetPositionAsDouble(pLoad, pX, pZ, pY);
}

void CGLElement::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    GetPositionAsDouble(pLoad, pX, pZ, pY);
}

void CGLElement::SetPositionX(float fValue)
{
    // Not written to m_fPositionX directly: while the holder keeps the place, the X that counts is
    // the one in its entry.
    SetLocalX(fValue);
}

void CGLElement::SetPositionZ(float fValue)
{
    m_fPositionZ = fValue;
}

void CGLElement::SetPositionY(float fValue)
{
    m_fPositionY = fValue;
}

// Mind the order: SetPosition(1, 2, 3) puts 2 into Z and 3 into Y.
void CGLElement::SetPosition(float x, float z, float y)
{
    SetLocalX(x);
    m_fPositionZ = z;
    m_fPositionY = y;
}

void CGLElement::SetRotationX(float fRotation)
{
    SetNormalizedRotation(m_fRotationX, fRotation, "X");
}

void CGLElement::SetRotationZ(float fRotation)
{
    SetNormalizedRotation(m_fRotationZ, fRotation, "Z");
}

void CGLElement::SetRotationY(float fRotation)
{
    SetNormalizedRotation(m_fRotationY, fRotation, "Y");
}

// fAngle is the rotation field itself, passed by reference, so returning early is what leaves the
// old angle standing.
void CGLElement::SetNormalizedRotation(float& fAngle, float fDegrees, const char* pszAxis)
{
    // Angles arrive from messages and dialogs: one that is not a finite number would make the
    // element's frame meaningless, so it is refused and the angle stays as it was.
    if (!std::isfinite(fDegrees))
    {
        // Without a document the refusal still happens, only with no trace of it.
        if (m_pDocument)
            m_pDocument->TraceEvent(m_strName + ": rotation " + pszAxis + " of " +
                                        qtext::Format("%g", static_cast<double>(fDegrees)) +
                                        " refused, the angle is not a finite number.",
                                    1, 10, this);
        return;
    }
    fAngle = NormalizeRotation(fDegrees);
}

// Stores the angles as given, without the folding and the finite test of the single-axis setters:
// 270 stays 270.
void CGLElement::SetRotation(float x, float z, float y)
{
    m_fRotationX = x;
    m_fRotationZ = z;
    m_fRotationY = y;
}

void CGLElement::SetPositionXY(float x, float y)
{
    SetLocalX(x);
    m_fPositionY = y;
}

void CGLElement::SetLength(float fValue)
{
    // The place comes back before the new length is stored, because the holder's half length
    // belongs to the old one.
    if (m_bPlaceKept)
        ReleaseKeptPlace(); // the holder keeps the half length with the place
    m_fLength = fValue;
}

// The base holds no loads, so it has no entry to offer. A load whose holder answers this way works
// with its own fields.
SKeptPlace* CGLElement::FindKeptPlace(const CGLElement* /*pLoad*/)
{
    return nullptr;
}

void CGLElement::ForgetKeptPlace(const CGLElement* /*pLoad*/)
{
}

// A kept place the holder cannot find (which the holder's own checks rule out) falls back on the
// load's own fields, which hold the place the load had when the holder took it.
SKeptPlace* CGLElement::HolderEntry() const
{
    // The entry belongs to the holder. Look it up for each use and do not store the pointer, since
    // ForgetKeptPlace ends the arrangement.
    return m_pParentDevice ? m_pParentDevice->FindKeptPlace(this) : nullptr;
}

float CGLElement::KeptLocalX() const
{
    const SKeptPlace* pKept = HolderEntry();
    return pKept ? pKept->fX : m_fPositionX;
}

// Writes to one place only, chosen by the same lookup as in KeptLocalX, so the next read finds the
// value just set.
void CGLElement::SetKeptLocalX(float x)
{
    if (SKeptPlace* pKept = HolderEntry())
        pKept->fX = x;
    else
        m_fPositionX = x;
}

int CGLElement::KeptStepMark() const
{
    const SKeptPlace* pKept = HolderEntry();
    return pKept ? pKept->nMark : m_nStepMark;
}

// The load's own mark is narrowed to 16 bits, so without a holder's entry only marks from -32768
// to 32767 read back unchanged.
void CGLElement::SetKeptStepMark(int nMark)
{
    if (SKeptPlace* pKept = HolderEntry())
        pKept->nMark = nMark;
    else
        m_nStepMark = static_cast<std::int16_t>(nMark);
}

void CGLElement::ReleaseKeptPlace()
{
    if (!m_bPlaceKept)
        return;
    // Cleared before anything is copied, so a nested call returns at once. If no entry is found,
    // this is the whole release and the load's own fields stand.
    m_bPlaceKept = false;
    if (SKeptPlace* pKept = HolderEntry())
    {
        // Copy first, forget second: pKept points into the holder's entry, which must not be used
        // after ForgetKeptPlace.
        TakeBackPlace(*pKept);
        m_pParentDevice->ForgetKeptPlace(this);
    }
}

void CGLElement::SetHeight(float fValue)
{
    m_fHeight = fValue;
}

void CGLElement::SetWidth(float fValue)
{
    m_fWidth = fValue;
}

void CGLElement::SetSize(float fLength, float fWidth, float fHeight)
{
    if (m_bPlaceKept)
        ReleaseKeptPlace(); // as SetLength: the holder keeps the half length with the place
    m_fLength = fLength;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
}

// Takes the index counted from 0 and does not check it. SetFloor is the way in for a floor number
// counted from 1.
void CGLElement::SetFloorField(int nValue)
{
    m_nFloor = nValue;
}

void CGLElement::SetOriginX(float fValue)
{
    m_fOriginX = fValue;
}

void CGLElement::SetOriginZ(float fValue)
{
    m_fOriginZ = fValue;
}

void CGLElement::SetOriginY(float fValue)
{
    m_fOriginY = fValue;
}

void CGLElement::SetScale(float fValue)
{
    m_fScale = fValue;
}

int CGLElement::GetCoordinate()
{
    return m_nCoordinate;
}

void CGLElement::SetCoordinate(int nValue)
{
    m_nCoordinate = nValue;
}

float CGLElement::GetWidth() const
{
    return m_fWidth;
}

float CGLElement::GetHeight() const
{
    return m_fHeight;
}

int CGLElement::GetFloorField()
{
    return m_nFloor;
}

float CGLElement::GetPositionX() const
{
    return GetLocalX();
}

float CGLElement::GetPositionZ() const
{
    return m_fPositionZ;
}

float CGLElement::GetPositionY() const
{
    return m_fPositionY;
}

float CGLElement::GetRotationX() const
{
    return m_fRotationX;
}

float CGLElement::GetRotationZ() const
{
    return m_fRotationZ;
}

float CGLElement::GetRotationY() const
{
    return m_fRotationY;
}

// The origin is added without any rotation: origin 10 and local X 2.5 give 12.5. The index plays
// no part.
float CGLElement::GetWorldPositionX(int /*nIndex*/)
{
    return m_fOriginX + GetLocalX();
}

float CGLElement::GetWorldPositionZ(int /*nIndex*/)
{
    return m_fOriginZ + m_fPositionZ;
}

float CGLElement::GetWorldPositionY(int /*nIndex*/)
{
    return m_fOriginY + m_fPositionY;
}

float CGLElement::GetScale()
{
    return m_fScale;
}

float CGLElement::GetStackHeight()
{
    return GetHeight();
}

float CGLElement::GetDimensionOffset(int /*nKind*/, int bUpper)
{
    return bUpper ? -1.0f : 0.0f;
}

// Nothing is stored on a write: fValue is dropped and the answer is -1, against 0 for a read.
float CGLElement::GetDimensionOffset2(int bWrite, int /*nKind*/, float /*fValue*/)
{
    return bWrite ? -1.0f : 0.0f;
}

void CGLElement::SetAngle(float /*fAngle*/)
{
}

// SetAngle discards its value, so this stays 0 whatever was set before.
float CGLElement::GetAngle()
{
    return 0.0f;
}

void CGLElement::SetRightLeft(int /*nSide*/)
{
}

int CGLElement::GetRightLeft()
{
    return 0;
}

void CGLElement::GetLabelPosition3(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetLabelPosition4(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

float CGLElement::NormalizeRotation(float fDegrees)
{
    // 180 and -180 both stay as they are. The remainder is exact in double and fits a float again.
    return static_cast<float>(NormalizeAngle180(fDegrees));
}

void CGLElement::SetFloor(int nFloor)
{
    // Testing for less than 1 first also keeps the subtraction from overflowing at the smallest
    // int.
    int nIndex = nFloor < 1 ? 0 : nFloor - 1;
    if (m_pDocument)
    {
        // With three floors nLast is 2: floor 2 is stored as 1, and floor 9 is cut to 2. A
        // document without floors gives -1, which ends as index 0. With no document there is no
        // upper limit.
        const int nLast = m_pDocument->GetFloorCount() - 1;
        if (nIndex > nLast)
            nIndex = nLast < 0 ? 0 : nLast;
    }
    SetFloorField(nIndex);
}

void CGLElement::RotateBy(float rx, float rz, float ry)
{
    // An attached element ignores the turn altogether; its angles stay as they are.
    if (m_bAttached)
        return;
    // Takes off one full turn at most: 350 + 20 = 370 becomes 10, while exactly 360 stays. The sum
    // must lie within -720 and 720 to end inside one turn.
    auto turn = [](float f)
    {
        if (f > 360.0f)
            f -= 360.0f;
        else if (f < -360.0f)
            f += 360.0f;
        return f;
    };
    m_fRotationX = turn(m_fRotationX + rx);
    m_fRotationZ = turn(m_fRotationZ + rz);
    m_fRotationY = turn(m_fRotationY + ry);
}

// Copies the local position only, not the origin, so two elements with different origins still
// differ in world position. The source is read through its getters, which also find an X kept by
// its holder.
void CGLElement::CopyPositionFrom(CGLElement* pSource)
{
    if (pSource == nullptr)
        return;
    SetLocalX(pSource->GetPositionX());
    m_fPositionZ = pSource->GetPositionZ();
    m_fPositionY = pSource->GetPositionY();
}

// Each output may be null and is then skipped, so a caller can ask for one coordinate alone. The
// result is 0 in every case and says nothing about success.
int CGLElement::GetPosition(int /*nIgnored*/, float* pX, float* pZ, float* pY)
{
    if (pX)
        *pX = GetLocalX();
    if (pZ)
        *pZ = m_fPositionZ;
    if (pY)
        *pY = m_fPositionY;
    return 0;
}

void CGLElement::GetPositionAsDouble(CGLElement* /*pIgnored*/, double* pX, double* pZ, double* pY)
{
    if (pX)
        *pX = GetLocalX();
    if (pZ)
        *pZ = m_fPositionZ;
    if (pY)
        *pY = m_fPositionY;
}

// The order here is x, y, z, matching the box indices 0, 1 and 2. Both corners move by the same
// amounts, so the box keeps its size.
void CGLElement::TranslateBox(float dx, float dy, float dz)
{
    m_fBoxMin[0] += dx;
    m_fBoxMin[1] += dy;
    m_fBoxMin[2] += dz;
    m_fBoxMax[0] += dx;
    m_fBoxMax[1] += dy;
    m_fBoxMax[2] += dz;
}
