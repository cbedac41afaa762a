// The conveyor's PLC signal points, its pusher, and the world points of its ends and loads.
// World points come from the conveyor's own position and rotations (the same frame the drawing
// uses), so a headless run answers the same points as one with views open.
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLConveyer.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <type_traits>

#include "platform/Safeguards.h"

namespace
{

// Registration order of the conveyor's points.
const CConveyerPlcPoint kPoints[] = {
    {1000006, 1, "モータ駆動", CONVEYER_STATE_MOTOR},
    {1000002, 1, "コンベア発進", CONVEYER_STATE_START},
    {1000016, 1, "プッシャー上昇", CONVEYER_STATE_PUSHER_UP},
    {1000017, 1, "プッシャー下降", CONVEYER_STATE_PUSHER_DOWN},
    {1000013, 1, "プッシャー押し出し", CONVEYER_STATE_PUSH_OUT},
    {1000019, 0, "プッシャー上限リミット", CONVEYER_STATE_UPPER_LIMIT},
    {1000018, 0, "プッシャー下限リミット", CONVEYER_STATE_LOWER_LIMIT},
    {1000014, 0, "プッシャ前端リミット", CONVEYER_STATE_FRONT_LIMIT},
    {1000015, 0, "プッシャ戻り端リミット", CONVEYER_STATE_RETURN_LIMIT},
};

// Matches id and kind together, so an id asked for under the wrong kind counts as unknown: 1000019
// is listed with kind 0, and a search for it with kind 1 gives null. Callers turn that null into
// -1.
const CConveyerPlcPoint* FindPoint(std::span<const CConveyerPlcPoint> table, int nId,
                                   std::uint32_t nKind)
{
    for (const CConveyerPlcPoint& p : table)
        if (static_cast<int>(p.nId) == nId && p.nKind == nKind)
            return &p;
    return nullptr;
}
} // namespace

// ---- PLC points ----

std::span<const CConveyerPlcPoint> CGLConveyer::GetPlcPointTable() const
{
    return kPoints;
}

void CGLConveyer::RegisterPlcSignals()
{
    // Registers from the same table that ReadPLCPoint and GetPLCSignalBit search, so the ids
    // registered and the ids answered stay one set.
    for (const CConveyerPlcPoint& p : GetPlcPointTable())
        m_pPlcInterface->AddPLCPoint(p.nId, p.nKind, p.pszName, "", 1);
}

int CGLConveyer::GetPlcPoints(std::uint32_t nId, std::vector<std::uint32_t>& ids,
                              std::vector<std::uint32_t>& kinds, std::vector<std::string>& names,
                              std::vector<std::string>& tags,
                              std::vector<std::uint32_t>& values) const
{
    return m_pPlcInterface->GetPLCPoints(nId, ids, kinds, names, tags, values);
}

int CGLConveyer::SetPlcPoint(std::uint32_t nId, const std::string& strName,
                             const std::string& strTag, std::uint32_t nValue)
{
    // The interface takes the tag before the name, the reverse of this method's own parameters.
    // Both are strings, so a swap would still compile.
    m_pPlcInterface->SetPLCPoint(nId, strTag, strName, nValue);
    return 1;
}

int CGLConveyer::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPlcInterface->GetPointTexts(points);
}

// Answers 1 whatever the interface makes of the text; a negative value wraps to a large unsigned
// one.
int CGLConveyer::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPlcInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

// Changes m_nControlWord in spite of its name: the level given sets or clears the bit of a kind 1
// point, which AnimateDevice and the load rules then read.
int CGLConveyer::ReadPLCPoint(int nId, int nLevel)
{
    return DriveOutputPoint(GetPlcPointTable(), *m_pPlcInterface, nId, nLevel, m_nControlWord);
}

// The counterpart for kind 0 points; it only looks at the control word and leaves it as it is.
int CGLConveyer::GetPLCSignalBit(int nId)
{
    return ReadInputPoint(GetPlcPointTable(), *m_pPlcInterface, nId, m_nControlWord);
}

// Works on the table, interface and word it is given and reads no member. The point's value
// decides which level counts as on: with value 1, level 1 sets the bit and level 0 clears it; with
// value 0 it is the other way round. The answer is -1 for an unknown point, otherwise the level
// the point now stands at.
int CGLConveyer::DriveOutputPoint(std::span<const CConveyerPlcPoint> table,
                                  const CPLCDeviceInterface& plc, int nId, int nLevel,
                                  std::uint32_t& nWord)
{
    // An outside controller drives an output point: the level equal to the point's value sets
    // its bit.
    const CConveyerPlcPoint* p = FindPoint(table, nId, 1);
    if (p == nullptr)
        return -1;
    const std::uint32_t nValue = plc.GetPLCValue(p->nId);
    if (static_cast<std::uint32_t>(nLevel) == nValue)
    {
        nWord |= p->nBit;
        return static_cast<int>(nValue);
    }
    // Any level other than the point's value clears the bit, so level 2 against value 1 switches
    // the point off.
    nWord &= ~p->nBit;
    return nValue == 0 ? 1 : 0;
}

// Gives the level an outside controller would see: the point's value while its bit is set, the
// opposite level while it is clear. For 1000018 with value 1, a pusher at the bottom reads 1 and a
// raised one 0; with value 0 the two answers swap.
int CGLConveyer::ReadInputPoint(std::span<const CConveyerPlcPoint> table,
                                const CPLCDeviceInterface& plc, int nId, std::uint32_t nWord)
{
    // An outside controller reads an input point.
    const CConveyerPlcPoint* p = FindPoint(table, nId, 0);
    if (p == nullptr)
        return -1;
    const std::uint32_t nValue = plc.GetPLCValue(p->nId);
    if (nWord & p->nBit)
        return static_cast<int>(nValue);
    return nValue == 0 ? 1 : 0;
}

// ---- Pusher ----

void CGLConveyer::AnimateDevice(float fDt)
{
    // A time of 0 or less (a stored or typed value) moves at once instead of dividing by 0.
    const float fStrokeTime = m_fPusherStrokeTime > 0.0f ? m_fPusherStrokeTime : 1e-6f;
    // With the tiny time in place, a step of 0.01 adds far more than the whole way, and the clamps
    // below stop the pusher exactly at its end.
    const float fLiftTime = m_fPusherLiftTime > 0.0f ? m_fPusherLiftTime : 1e-6f;
    // The stroke runs from 0 to 1 and follows one bit: it extends while the bit is set and returns
    // by itself once it is clear. With a stroke time of 2 and a step of 0.5 each call moves it by
    // 0.25, so the full way takes four calls.
    if (m_nControlWord & CONVEYER_STATE_PUSH_OUT)
    {
        if (m_fPusherStroke < 1.0f)
            m_fPusherStroke = std::fmin(1.0f, m_fPusherStroke + fDt / fStrokeTime);
    }
    else if (m_fPusherStroke > 0.0f)
    {
        m_fPusherStroke = std::fmax(0.0f, m_fPusherStroke - fDt / fStrokeTime);
    }
    // The lift runs from 0 to 0.1 and has a bit for each direction. With neither set it stays at
    // its height, unlike the stroke, which always returns.
    if ((m_nControlWord & CONVEYER_STATE_PUSHER_UP) && m_fPusherLift < 0.1f)
        m_fPusherLift = std::fmin(0.1f, m_fPusherLift + 0.1f * fDt / fLiftTime);
    if ((m_nControlWord & CONVEYER_STATE_PUSHER_DOWN) && m_fPusherLift > 0.0f)
        m_fPusherLift = std::fmax(0.0f, m_fPusherLift - 0.1f * fDt / fLiftTime);
}

// Derives the four limit bits from the pusher's position. It has to run after AnimateDevice, as
// StepPowered calls it, or the bits would show the position before the move. The exact comparisons
// hold because AnimateDevice clamps to the same end values; between the ends both bits of a pair
// are clear, as for a stroke of 0.5.
void CGLConveyer::UpdateStateFlags()
{
    auto set = [this](std::uint32_t nBit, bool bOn)
    {
        if (bOn)
            m_nControlWord |= nBit;
        else
            m_nControlWord &= ~nBit;
    };
    set(CONVEYER_STATE_FRONT_LIMIT, m_fPusherStroke >= 1.0f);
    set(CONVEYER_STATE_RETURN_LIMIT, m_fPusherStroke <= 0.0f);
    set(CONVEYER_STATE_UPPER_LIMIT, m_fPusherLift >= 0.1f);
    set(CONVEYER_STATE_LOWER_LIMIT, m_fPusherLift <= 0.0f);
}

// ---- End points ----

void CGLConveyer::LocalToWorldPoint(double dAlong, double dUp, double dAcross, float& x, float& z,
                                    float& y) const
{
    // The local frame has its origin at the middle of the conveyor's length, so the ends lie at
    // minus and plus half the length. The sum is made in double and rounded to float only at the
    // end.
    CMatrixStack stack;
    AppendPlacement(stack);
    double gx = 0.0, gy = 0.0, gz = 0.0;
    stack.TransformPoint(dAlong, dUp, dAcross, gx, gy, gz);
    x = static_cast<float>(gx);
    z = static_cast<float>(gy); // the GL y axis is the height
    y = static_cast<float>(gz);
}

void CGLConveyer::LocalToWorldPoint(double dAlong, double dUp, double dAcross, double& x, double& z,
                                    double& y) const
{
    CMatrixStack stack;
    AppendPlacement(stack);
    // The outputs are passed as x, z, y because the second GL coordinate is the height, which this
    // class calls z. The type of the caller's variables picks between the two overloads.
    stack.TransformPoint(dAlong, dUp, dAcross, x, z, y); // the GL y axis is the height
}

// The answer tells whether a holder's frame is already part of the stack. LocalToWorldFrom needs
// it; LocalToWorldPoint ignores it.
bool CGLConveyer::AppendPlacement(CMatrixStack& stack) const
{
    return AppendDrawnPlacement(*this, stack);
}

// Looks only among the carried loads, so an attached part or a null child answers 0. The index is
// 0 for any carried load, not its place on the list, and -1 where there is none.
int CGLConveyer::FindChildIndex(CGLElement* pChild, int* pIndex)
{
    const bool bCarried = pChild != nullptr && std::find(m_WorkList.begin(), m_WorkList.end(),
                                                         pChild) != m_WorkList.end();
    if (pIndex)
        *pIndex = bCarried ? 0 : -1;
    return bCarried ? 1 : 0;
}

// Converts the point in place. Without a child it is measured from the conveyor's middle and
// floor; with one, from the entry end and the carrying surface. A child that is not carried
// answers 0 and leaves the point untouched.
int CGLConveyer::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    double x = 0.0, z = 0.0, y = 0.0;
    if (pChild == nullptr)
    {
        LocalToWorldPoint(point.x, point.y, point.z, x, z, y);
        // The vector keeps the GL order, so its y member holds the height after the call.
        point = CVect3f(x, z, y);
    }
    else
    {
        if (!FindChildIndex(pChild, nullptr))
            return 0;
        // Carried loads stand on the carrying surface, measured from the entry end.
        CMatrixStack stack;
        const bool bInHolder = AppendPlacement(stack);
        // A load's place counts from the entry end, the frame from the middle: on a conveyor of
        // length 4, place 0 becomes -2 and place 4 becomes 2.
        stack.TransformPoint(point.x - m_fLength / 2.0, point.y + m_fHeight + 0.013333333, point.z,
                             x, z, y);
        // Written back before the holder is asked, since the holder takes the point as local to
        // itself and carries it one level further up.
        point = CVect3f(x, z, y);
        // A holder's frame already applied (a stock's cell) must not be applied a second time.
        if (m_pParentDevice && !bInHolder)
            m_pParentDevice->LocalToWorldFrom(point, this);
    }
    return 1;
}

// Recomputes the stored end and turn points from the present placement, size and forms. The
// getters below call it before they read those fields, which would otherwise still show the
// conveyor as it was before a move. The view is not used, so null will do.
void CGLConveyer::UpdateEndPoints(CQoremuView* /*pView*/)
{
    const double L = m_fLength;
    const double H = m_fHeight;
    // How far a side opening lies from the end and from the centre line: a width of 3 gives 1.6.
    const double b = m_fWidth * 0.53333336;
    const double h = L / 2.0;
    if (m_nInputForm == 0)
    {
        LocalToWorldPoint(-h, H, 0.0, m_fInputPointX, m_fInputPointZ, m_fInputPointY);
        LocalToWorldPoint(0.0, 0.0, 0.0, m_fInputTurnX, m_fInputTurnZ, m_fInputTurnY);
    }
    else
    {
        // A side entry lies b in from the entry end and b off the centre line. With length 10 and
        // width 3 that is -3.4 along and 1.6 across, negative for form 1. The turn point is the
        // spot on the centre line beside it.
        LocalToWorldPoint(b - h, H, m_nInputForm == 1 ? -b : b, m_fInputPointX, m_fInputPointZ,
                          m_fInputPointY);
        LocalToWorldPoint(b - h, H, 0.0, m_fInputTurnX, m_fInputTurnZ, m_fInputTurnY);
    }
    // The middle of the entry end whatever the form; it differs from the input point only for a
    // side entry.
    LocalToWorldPoint(-h, H, 0.0, m_fInputEndX, m_fInputEndZ, m_fInputEndY);
    if (m_nOutputForm == 0)
    {
        // A straight exit leaves the output turn fields unwritten, so GetOutputTurnPoint must not
        // read them in that case.
        LocalToWorldPoint(h, H, 0.0, m_fOutputPointX, m_fOutputPointZ, m_fOutputPointY);
    }
    else
    {
        // The signs are the reverse of the entry's: form 1 lies at plus b here and at minus b
        // there.
        LocalToWorldPoint(h - b, H, m_nOutputForm == 1 ? b : -b, m_fOutputPointX, m_fOutputPointZ,
                          m_fOutputPointY);
        LocalToWorldPoint(h - b, H, 0.0, m_fOutputTurnX, m_fOutputTurnZ, m_fOutputTurnY);
    }
    LocalToWorldPoint(h, H, 0.0, m_fOutputEndX, m_fOutputEndZ, m_fOutputEndY);
}

namespace
{
// Writes a point to the given outputs (each may be null).
template <class T>
void Put(T* pX, T* pZ, T* pY, std::type_identity_t<T> x, std::type_identity_t<T> z,
         std::type_identity_t<T> y)
{
    // The value types are kept out of template deduction, so the pointers alone fix T and the
    // values convert to it.
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}
} // namespace

// Kinds other than 0 answer 0 and leave the outputs as they were; GetOutletEnd, GetEndPosition and
// GetInletEnd do the same.
int CGLConveyer::GetPosition(int nKind, float* pX, float* pZ, float* pY)
{
    if (nKind != 0)
        return 0;
    UpdateEndPoints(nullptr);
    // For a side exit this gives the middle of the conveyor's end, not the opening; GetOutletEnd
    // gives the opening where loads go out.
    if (m_nOutputForm != 0)
        Put(pX, pZ, pY, m_fOutputEndX, m_fOutputEndZ, m_fOutputEndY);
    else
        Put(pX, pZ, pY, m_fOutputPointX, m_fOutputPointZ, m_fOutputPointY);
    return 1;
}

float CGLConveyer::GetPlacedPositionX()
{
    // Makes the same choice as GetPosition, and like the two getters after it computes all points
    // afresh for one coordinate.
    UpdateEndPoints(nullptr);
    return m_nOutputForm != 0 ? m_fOutputEndX : m_fOutputPointX;
}

float CGLConveyer::GetPlacedPositionZ()
{
    UpdateEndPoints(nullptr);
    return m_nOutputForm != 0 ? m_fOutputEndZ : m_fOutputPointZ;
}

float CGLConveyer::GetPlacedPositionY()
{
    UpdateEndPoints(nullptr);
    return m_nOutputForm != 0 ? m_fOutputEndY : m_fOutputPointY;
}

int CGLConveyer::GetOutletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    if (nKind != 0)
        return 0;
    UpdateEndPoints(nullptr);
    Put(pX, pZ, pY, m_fOutputPointX, m_fOutputPointZ, m_fOutputPointY);
    return 1;
}

// Gives the outlet point, and GetBoxMin the inlet point; they are not sorted corners. On a
// conveyor turned half round the maximum can have the smaller x.
void CGLConveyer::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetOutletEnd(0, pX, pZ, pY);
}

void CGLConveyer::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetInletEnd(0, pX, pZ, pY);
}

int CGLConveyer::GetEndPosition(int nKind, float* pX, float* pZ, float* pY)
{
    if (nKind != 0)
        return 0;
    UpdateEndPoints(nullptr);
    // The entry's counterpart of GetPosition: a side entry answers with the middle of the end.
    if (m_nInputForm != 0)
        Put(pX, pZ, pY, m_fInputEndX, m_fInputEndZ, m_fInputEndY);
    else
        Put(pX, pZ, pY, m_fInputPointX, m_fInputPointZ, m_fInputPointY);
    return 1;
}

int CGLConveyer::GetInletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    if (nKind != 0)
        return 0;
    UpdateEndPoints(nullptr);
    Put(pX, pZ, pY, m_fInputPointX, m_fInputPointZ, m_fInputPointY);
    return 1;
}

void CGLConveyer::GetInputTurnPoint(float& x, float& z, float& y)
{
    UpdateEndPoints(nullptr);
    x = m_fInputTurnX;
    z = m_fInputTurnZ;
    y = m_fInputTurnY;
}

void CGLConveyer::GetOutputTurnPoint(float& x, float& z, float& y)
{
    // Other forms fall back to the input's turn point, as a straight exit has none of its own.
    if (m_nOutputForm == 1 || m_nOutputForm == 2)
    {
        UpdateEndPoints(nullptr);
        x = m_fOutputTurnX;
        z = m_fOutputTurnZ;
        y = m_fOutputTurnY;
        return;
    }
    GetInputTurnPoint(x, z, y);
}

// Exit frame: (along, up, across) of the end, the rotation order (0), and the angles about the
// along axis, the vertical axis and the across axis.
int CGLConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    // These are local coordinates, so no end points need refreshing; the end's middle is given
    // whatever the output form.
    Put(pX, pZ, pY, m_fLength / 2.0f, m_fHeight, 0.0f);
    if (pTurn)
    {
        pTurn[0] = 0.0f; // rotation order
        pTurn[1] = 0.0f;
        pTurn[2] = 0.0f;
        pTurn[3] = m_fOutputElevationAngle;
    }
    return 1;
}

int CGLConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    Put(pX, pZ, pY, -m_fLength / 2.0f, m_fHeight, 0.0f);
    if (pTurn)
    {
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        // The inlet faces backwards along the conveyor, half a turn about the vertical axis from
        // the outlet.
        pTurn[2] = 180.0f;
        pTurn[3] = m_fInputElevationAngle;
    }
    return 1;
}

int CGLConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn)
{
    // The rotation order is cleared even where the kind is refused; the other outputs then stay
    // untouched.
    if (pTurn)
        pTurn[0] = 0.0f;
    if (nKind != 0)
        return 0;
    return GetOutletGeometry(pX, pZ, pY, pTurn);
}

int CGLConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pTurn)
        pTurn[0] = 0.0f;
    if (nKind != 0)
        return 0;
    return GetInletGeometry(pX, pZ, pY, pTurn);
}

void CGLConveyer::AdjustInletSlope(float /*fSlope*/)
{
    // Works as a switch and ignores its argument: an angle in use goes back to 0, and an angle of
    // 0 is computed from the placement. A level conveyor therefore stays at 0.
    if (m_fInputElevationAngle != 0.0f)
        m_fInputElevationAngle = 0.0f;
    else
        UpdateInputElevation();
}

void CGLConveyer::AdjustOutletSlope(float /*fSlope*/)
{
    if (m_fOutputElevationAngle != 0.0f)
        m_fOutputElevationAngle = 0.0f;
    else
        UpdateOutputElevation();
}

void CGLConveyer::UpdateInputElevation()
{
    // Without a rotation about either of these axes the conveyor counts as level, and the end
    // points need no computing.
    if (m_fRotationX == 0.0f && m_fRotationY == 0.0f)
    {
        m_fInputElevationAngle = 0.0f;
        return;
    }
    UpdateEndPoints(nullptr);
    // The rise from input to output over the length is the sine of the slope. With straight ends,
    // length 10 and a rise of 5 it is 0.5, an angle of 30 degrees. A length of 0 gives 0 instead
    // of a division by zero.
    const double s = m_fLength > 0.0f ? (m_fOutputPointZ - m_fInputPointZ) / m_fLength : 0.0;
    // Rounding may bring the ratio of a steep conveyor just past 1, where asin has no answer;
    // hence the clamp.
    m_fInputElevationAngle = static_cast<float>(std::asin(std::fmax(-1.0, std::fmin(1.0, s))) *
                                                180.0 / std::numbers::pi);
}

void CGLConveyer::UpdateOutputElevation()
{
    if (m_fRotationX == 0.0f && m_fRotationY == 0.0f)
    {
        m_fOutputElevationAngle = 0.0f;
        return;
    }
    UpdateEndPoints(nullptr);
    const double s = m_fLength > 0.0f ? (m_fOutputPointZ - m_fInputPointZ) / m_fLength : 0.0;
    // The same slope with the opposite sign, since the outlet faces the other way: the 30 degrees
    // of the inlet are -30 here.
    m_fOutputElevationAngle = static_cast<float>(-std::asin(std::fmax(-1.0, std::fmin(1.0, s))) *
                                                 180.0 / std::numbers::pi);
}

// ---- Points at carried loads ----

bool CGLConveyer::GetLoadWorldPoint(CGLElement* pLoad, double& x, double& z, double& y)
{
    // The list is searched before pLoad is read, so a stranger is never touched. A false answer
    // leaves x, z and y alone, which GetPositionAsDouble relies on for its fallback.
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) == m_WorkList.end())
        return false;
    LocalToWorldPoint(pLoad->GetLocalX() - m_fLength / 2.0,
                      pLoad->m_fPositionZ + m_fHeight + 0.013333334, pLoad->GetLocalY(), x, z, y);
    return true;
}

bool CGLConveyer::GetLoadPointAhead(CGLElement* pLoad, double& x, double& z, double& y)
{
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) == m_WorkList.end())
        return false;
    const double l = pLoad->GetLength();
    // The point lies one load length from the load's centre in the direction it will leave: along
    // the conveyor for a straight exit, across it for a side one. A load of length 0.6 at place 2
    // on a conveyor of length 10 goes from -3 to -2.4 along.
    double dAlong = pLoad->GetLocalX() - m_fLength / 2.0;
    double dAcross = pLoad->GetLocalY();
    if (m_nOutputForm == 0)
        dAlong += l;
    else
        dAcross += m_nOutputForm == 1 ? l : -l;
    LocalToWorldPoint(dAlong, pLoad->m_fPositionZ + m_fHeight + 0.013333334, dAcross, x, z, y);
    return true;
}

bool CGLConveyer::GetLoadPointBehind(CGLElement* pLoad, double& x, double& z, double& y)
{
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) == m_WorkList.end())
        return false;
    const double l = pLoad->GetLength();
    double dAlong = pLoad->GetLocalX() - m_fLength / 2.0;
    double dAcross = pLoad->GetLocalY();
    // The same distance the other way, with both signs reversed against GetLoadPointAhead.
    if (m_nOutputForm == 0)
        dAlong -= l;
    else
        dAcross += m_nOutputForm == 1 ? -l : l;
    LocalToWorldPoint(dAlong, pLoad->m_fPositionZ + m_fHeight + 0.013333334, dAcross, x, z, y);
    return true;
}

void CGLConveyer::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    // The conveyor's own position is the answer for a null load and for an element neither carried
    // nor placed here.
    double x = GetLocalX(), z = m_fPositionZ, y = m_fPositionY;
    if (pLoad != nullptr && !GetLoadWorldPoint(pLoad, x, z, y) && pLoad->GetParentDevice() == this)
    {
        // An element placed on the conveyor (a sensor, a stopper) counts its height from the
        // conveyor's floor, as it is drawn; only carried loads stand on the carrying surface.
        CVect3f p(static_cast<double>(pLoad->GetLocalX()) - m_fLength / 2.0, pLoad->m_fPositionZ,
                  pLoad->m_fPositionY);
        // Without a child the point counts from the conveyor's middle, which is why half the
        // length was taken off above.
        LocalToWorldFrom(p, nullptr);
        x = p.x;
        z = p.y;
        y = p.z;
    }
    Put(pX, pZ, pY, x, z, y);
}

void CGLConveyer::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    double x = 0.0, z = 0.0, y = 0.0;
    // Only a load on the list has a point ahead; for others the element base answers.
    if (!GetLoadPointAhead(pLoad, x, z, y))
    {
        CGLElement::GetInletPointFor(pLoad, pX, pZ, pY);
        return;
    }
    Put(pX, pZ, pY, x, z, y);
}

void CGLConveyer::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    double x = 0.0, z = 0.0, y = 0.0;
    if (!GetLoadPointBehind(pLoad, x, z, y))
    {
        CGLElement::GetOutletPointFor(pLoad, pX, pZ, pY);
        return;
    }
    Put(pX, pZ, pY, x, z, y);
}
