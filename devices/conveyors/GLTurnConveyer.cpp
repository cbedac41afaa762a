// The turn conveyor: the L geometry, the corner pusher and its PLC points, the corner transfer,
// dimension editing, archive records, properties and type defaults; and its left- and right-hand
// kinds.
#include "devices/conveyors/GLTurnConveyer.h"

#include "data/PLCDeviceInterface.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTurnConveyer, CGLConveyer, 1)
IMPLEMENT_SERIAL(CGLLeftTurnConveyer, CGLTurnConveyer, VERSIONABLE_SCHEMA | 2)
// The right turn's class record names the straight conveyor as its base, as it always has: a
// class-name test for the turn conveyor does not take it in, although it is built on that class.
IMPLEMENT_SERIAL(CGLRightTurnConveyer, CGLConveyer, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    TURN_V1 = 1, // the version word alone
    TURN_V2_LEGS_PLC = 2,
    TURN_VERSION = TURN_V2_LEGS_PLC,
};

// Versions of the left- and right-hand turns' own record.
enum : int
{
    HANDED_V1 = 1,
    HANDED_V3_PLC = 3,
    HANDED_V4_IN_TURN_RECORD = 4, // the legs, the table and the pusher moved to the turn record
    HANDED_VERSION = HANDED_V4_IN_TURN_RECORD,
};

// The object schema of records written before the turn conveyor had a record of its own.
constexpr unsigned int kSchemaBeforeTurnRecord = 1;

enum : int
{
    KIND_RIGHT_TURN = 12,
    KIND_LEFT_TURN = 13,
};

const CConveyerPlcPoint kTurnPoints[] = {
    {1000006, 1, "モータ駆動", CONVEYER_STATE_MOTOR},
    {1000002, 1, "コンベア発進", CONVEYER_STATE_START},
    {1000013, 1, "プッシャー", CONVEYER_STATE_PUSH_OUT},
    {1000014, 0, "プッシャー出端", CONVEYER_STATE_FRONT_LIMIT},
    {1000015, 0, "プッシャー戻り端", CONVEYER_STATE_RETURN_LIMIT},
};

constexpr double kTurnConveyerLoadLift = 0.013333334;
// How close to the pusher face a load counts as standing at it (float positions).
constexpr double kAtStrokeEnd = 1e-4;
} // namespace

// ---- Construction ----

CGLTurnConveyer::CGLTurnConveyer()
{
    InitializeTurn();
}

CGLTurnConveyer::CGLTurnConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument)
    : CGLConveyer(x, z, y, strName, nNumber, pDocument)
{
    InitializeTurn();
}

void CGLTurnConveyer::InitializeHanded(int nKind)
{
    m_nTurnVersion = HANDED_VERSION;
    m_nKind = nKind;
    m_nKindFlag = 1;
}

// The element's and the straight conveyor's defaults were set when the conveyor was made; the
// turn sets its own over them and leaves the others as they are.
void CGLTurnConveyer::InitializeElement()
{
    InitializeTurn();
}

void CGLTurnConveyer::InitializeTurn()
{
    m_fStartLength = 1.0f;
    m_fEndLength = 0.5f;
    m_fLength = 1.5f;
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fSpeed = 0.8f;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_nForm = m_nForm2 = m_nForm3 = 0;
    m_fCycleTime = 1.0f; // hold time at the stop point
    m_fStopPosition = 1.0f;
    m_bStopPoint = 1;
    m_nStopTurnMode = 1;
    m_bStopHold = 0;
    m_fHoldTime = 0.0f;
    m_bBoxCountFlg = 0;
    m_nBoxCountDef = 0;
    m_fWorkMargin = 0.03f;
    m_nStopPointParam = 0; // TurningPointRotation
    m_fStopRotationAngle = 0.0f;
    m_nTurnVersion = TURN_VERSION;
    m_fPusherPosition = 0.0f;
    m_fPusherStrokeTime = 0.5f;
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    RegisterPlcSignals();
    LoadTypeDefaults(this);
}

int CGLTurnConveyer::ResetForRun()
{
    m_fPusherPosition = 0.0f;
    return CGLConveyer::ResetForRun();
}

// ---- Archive ----

void CGLTurnConveyer::SerializeTurnRecord(CArchive& ar)
{
    // A record newer than this program's is refused, not read as the current one: it may hold
    // fields that would be misread.
    const int nVer = ar.SerializeVersion(TURN_VERSION, "CGLTurnConveyer");
    ar.Field(nVer, TURN_V2_LEGS_PLC, m_fEndLength);
    ar.Field(nVer, TURN_V2_LEGS_PLC, m_fStartLength);
    if (nVer >= TURN_V2_LEGS_PLC)
        m_pPlcInterface->Serialize(ar);
    ar.Field(nVer, TURN_V2_LEGS_PLC, m_fPusherPosition);
    ar.Field(nVer, TURN_V2_LEGS_PLC, m_fPusherStrokeTime);
    m_nTurnVersion = TURN_VERSION;
}

void CGLTurnConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    SerializeTurnRecord(ar);
}

void CGLTurnConveyer::SerializeHandedRecord(CArchive& ar, const char* pszClass)
{
    const bool bBeforeTurnRecord =
        !ar.IsStoring() && ar.GetObjectSchema() == kSchemaBeforeTurnRecord;
    CGLConveyer::Serialize(ar);
    if (!bBeforeTurnRecord)
        SerializeTurnRecord(ar);
    // A newer class version is refused as the turn record's is.
    const int nVer = ar.SerializeVersion(HANDED_VERSION, pszClass);
    ar.FieldIn(nVer, HANDED_V1, HANDED_V4_IN_TURN_RECORD, m_fEndLength);
    ar.FieldIn(nVer, HANDED_V1, HANDED_V4_IN_TURN_RECORD, m_fStartLength);
    m_nTurnVersion = HANDED_VERSION;
    if (ar.IsStoring())
        return;
    if (nVer == HANDED_V1)
    {
        m_nStopPointParam = 0;
        m_fStopRotationAngle = 0.0f;
    }
    if (nVer == HANDED_V3_PLC)
    {
        m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
        RegisterPlcSignals();
        m_pPlcInterface->Serialize(ar);
        ar.Field(m_fPusherPosition);
        ar.Field(m_fPusherStrokeTime);
    }
}

// ---- PLC points and the pusher ----

std::span<const CConveyerPlcPoint> CGLTurnConveyer::GetPlcPointTable() const
{
    return kTurnPoints;
}

void CGLTurnConveyer::AnimateDevice(float fDt)
{
    // A stroke time of 0 or less moves the pusher to its end in the first sub-step that takes
    // time; one of no time leaves it where it is (no 0 / 0).
    const float fTime = m_fPusherStrokeTime;
    if (!(fDt > 0.0f))
        return;
    if (m_nControlWord & CONVEYER_STATE_PUSH_OUT)
    {
        if (m_fPusherPosition < 1.0f)
            m_fPusherPosition =
                fTime > 0.0f ? std::fmin(1.0f, m_fPusherPosition + fDt / fTime) : 1.0f;
    }
    else if (m_fPusherPosition > 0.0f)
    {
        m_fPusherPosition = fTime > 0.0f ? std::fmax(0.0f, m_fPusherPosition - fDt / fTime) : 0.0f;
    }
}

void CGLTurnConveyer::UpdateStateFlags()
{
    auto set = [this](std::uint32_t nBit, bool bOn)
    {
        if (bOn)
            m_nControlWord |= nBit;
        else
            m_nControlWord &= ~nBit;
    };
    set(CONVEYER_STATE_FRONT_LIMIT, m_fPusherPosition >= 1.0f);
    set(CONVEYER_STATE_RETURN_LIMIT, !(m_fPusherPosition > 0.0f));
}

bool CGLTurnConveyer::CanDrivenLoadLeave(CGLElement* pLoad, double dStep, CElementList& list)
{
    const double X = pLoad->GetLocalX();
    const double h = pLoad->GetLength() / 2.0;
    const double T = m_fStartLength;
    const double W = m_fWidth;
    const double A = T + h - W / 2.0;
    const double B = T + h + W / 2.0;
    if (!(A <= X + dStep && X <= B))
        return CGLConveyer::CanDrivenLoadLeave(pLoad, dStep, list);
    // The pusher face across the inlet leg, from the leg's centre line toward the side leg.
    const double up = (W - 0.03) * m_fPusherPosition - W / 2.0 + 0.03;
    double d = 0.0;
    if (up + h < 0.0)
    {
        // The face is still short of the load's far side: up to the turn point only.
        d = std::min(dStep, T - X);
    }
    else
    {
        // The pusher carries the load: its far side at the pusher face. At the stroke's end
        // the load stands at the zone's far end, where the belt takes it on.
        d = T + h + up - X;
        if (d <= kAtStrokeEnd && m_fPusherPosition >= 1.0f)
            return CGLConveyer::CanDrivenLoadLeave(pLoad, dStep, list);
    }
    if (d > 0.0)
        pLoad->MoveBy(static_cast<float>(d), 0.0f, 0.0f);
    return false;
}

void CGLTurnConveyer::LimitLoadPosition(CGLElement* pLoad)
{
    if (m_bStopHold && pLoad->GetLocalX() > m_fStartLength)
        pLoad->SetLocalX(m_fStartLength);
}

// ---- Points and ports ----

void CGLTurnConveyer::LoadPoint(CGLElement* pLoad, double s, double* pX, double* pZ, double* pY)
{
    const double T = m_fStartLength;
    const double W = m_fWidth;
    const double hc = pLoad->m_fPositionZ + m_fHeight + kTurnConveyerLoadLift;
    double x = 0.0, z = 0.0;
    if (pLoad->GetLocalX() <= T)
    {
        x = s - T;
        z = pLoad->m_fPositionY + W / 2.0;
    }
    else
    {
        z = IsLeftHand() ? W / 2.0 - (s - T) : W / 2.0 + (s - T);
    }
    // Answered in double precision: a reported place is not rounded to the float of a drawing.
    CMatrixStack stack;
    AppendPlacement(stack);
    double wx = 0.0, wz = 0.0, wy = 0.0;
    stack.TransformPoint(x, hc, z, wx, wz, wy);
    if (pX)
        *pX = wx;
    if (pZ)
        *pZ = wz;
    if (pY)
        *pY = wy;
}

void CGLTurnConveyer::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad == nullptr)
    {
        CGLConveyer::GetPositionAsDouble(nullptr, pX, pZ, pY);
        return;
    }
    if (pLoad->GetParentDevice() == this && !FindChildIndex(pLoad, nullptr))
    {
        // A stopper or sensor placed on the turn stands where the turn draws it: along the inlet
        // leg from its inlet end, across from the leg's centre line, its height from the floor.
        double x = 0.0, h = 0.0, z = 0.0;
        LocalToWorldPoint(pLoad->GetLocalX() - m_fStartLength, pLoad->m_fPositionZ,
                          pLoad->m_fPositionY + m_fWidth / 2.0, x, h, z);
        if (pX)
            *pX = x;
        if (pZ)
            *pZ = h;
        if (pY)
            *pY = z;
        return;
    }
    LoadPoint(pLoad, pLoad->GetLocalX(), pX, pZ, pY);
}

void CGLTurnConveyer::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad)
        LoadPoint(pLoad, static_cast<double>(pLoad->GetLocalX()) + pLoad->GetLength(), pX, pZ, pY);
}

void CGLTurnConveyer::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad)
        LoadPoint(pLoad, static_cast<double>(pLoad->GetLocalX()) - pLoad->GetLength(), pX, pZ, pY);
}

int CGLTurnConveyer::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    // No object: a point of the conveyor's own frame, answered as the straight conveyor answers
    // it (a stopper on the turn finds its place through that answer).
    if (pChild == nullptr)
        return CGLConveyer::LocalToWorldFrom(point, nullptr);
    if (!FindChildIndex(pChild, nullptr))
    {
        // The right turn answers an object it does not carry in its own frame, as the curve
        // does; the left turn leaves the point as the straight conveyor does.
        if (!IsLeftHand())
            LocalToWorld(point);
        return 0;
    }
    // The left turn maps its loads onto the L as the right turn does (at the height of the
    // straight mapping): the straight mapping would put a load past the corner off the belt.
    MapOntoTurn(point, pChild);
    if (m_pParentDevice)
        m_pParentDevice->LocalToWorldFrom(point, this);
    return 1;
}

void CGLTurnConveyer::MapOntoTurn(CVect3f& point, CGLElement* pLoad)
{
    const double T = m_fStartLength;
    CMatrixStack stack;
    AppendPlacement(stack);
    stack.Translate(-T, m_fHeight + kTurnConveyerLoadLift, m_fWidth / 2.0);
    if (pLoad->GetLocalX() > T)
    {
        // Past the turn point the load's frame is turned onto the side leg.
        stack.Translate(T, 0.0, 0.0);
        stack.Rotate(90.0, 0.0, IsLeftHand() ? 1.0 : -1.0, 0.0);
        stack.Translate(-T, 0.0, 0.0);
    }
    double x = 0.0, y = 0.0, z = 0.0;
    stack.TransformPoint(point.x, point.y, point.z, x, y, z);
    point = CVect3f(x, y, z);
}

void CGLRightTurnConveyer::GetLoadTurnPoint(CVect3f& point, CGLElement* pLoad)
{
    MapOntoTurn(point, pLoad);
    // The parent converts the point from the element's frame whatever it carries itself: a
    // conveyor holding the turn would answer a child it does not carry with no conversion.
    if (m_pParentDevice)
        m_pParentDevice->LocalToWorld(point);
}

int CGLRightTurnConveyer::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    if (pChild == nullptr || !FindChildIndex(pChild, nullptr))
        return CGLTurnConveyer::LocalToWorldFrom(point, pChild);
    GetLoadTurnPoint(point, pChild);
    return 1;
}

void CGLTurnConveyer::UpdateEndPoints(CQoremuView* /*pView*/)
{
    const double W = m_fWidth;
    const double H = m_fHeight;
    const double E = m_fEndLength;
    LocalToWorldPoint(-m_fStartLength, H, W / 2.0, m_fInputEndX, m_fInputEndZ, m_fInputEndY);
    LocalToWorldPoint(0.0, 0.0, 0.0, m_fInputTurnX, m_fInputTurnZ, m_fInputTurnY);
    LocalToWorldPoint(0.0, H, IsLeftHand() ? W / 2.0 - E : W / 2.0 + E, m_fOutputEndX,
                      m_fOutputEndZ, m_fOutputEndY);
    // The straight conveyor's end queries read the inlet and outlet points: here the ends.
    m_fInputPointX = m_fInputEndX;
    m_fInputPointZ = m_fInputEndZ;
    m_fInputPointY = m_fInputEndY;
    m_fOutputPointX = m_fOutputEndX;
    m_fOutputPointZ = m_fOutputEndZ;
    m_fOutputPointY = m_fOutputEndY;
}

int CGLTurnConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pX)
        *pX = -m_fStartLength;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = m_fWidth / 2.0f;
    if (pTurn)
    {
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        pTurn[2] = 180.0f;
        pTurn[3] = 0.0f;
    }
    return 1;
}

int CGLTurnConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    const bool bLeft = IsLeftHand();
    if (pX)
        *pX = 0.0f;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = bLeft ? m_fWidth / 2.0f - m_fEndLength : m_fWidth / 2.0f + m_fEndLength;
    if (pTurn)
    {
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        pTurn[2] = bLeft ? 90.0f : -90.0f;
        pTurn[3] = 0.0f;
    }
    return 1;
}

namespace
{
int RefusePort(float* pTurn)
{
    if (pTurn)
        pTurn[0] = 0.0f;
    return 0;
}
} // namespace

int CGLTurnConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                             float* pTurn)
{
    return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : RefusePort(pTurn);
}

int CGLTurnConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                            float* pTurn)
{
    return nKind == 0 ? GetInletGeometry(pX, pZ, pY, pTurn) : RefusePort(pTurn);
}

// ---- Dimension editing: the only path that keeps Length = T + E ----

float CGLTurnConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 2:
        return bUpper ? m_fStartLength : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    case 7:
    case 8:
        return bUpper ? 50.0f : m_fWidth;
    default:
        return CGLConveyer::GetDimensionOffset(nKind, bUpper);
    }
}

float CGLTurnConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if ((nKind != 7 && nKind != 8) || (bWrite != 0 && bWrite != 1))
        return CGLConveyer::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite == 0)
        return nKind == 7 ? m_fStartLength : m_fEndLength;
    if (nKind == 7)
        SetStartLength(fValue);
    else
        SetEndLength(fValue);
    m_fLength = m_fEndLength + m_fStartLength;
    return 0.0f;
}

// ---- Properties ----

void CGLTurnConveyer::AddClassProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using T = CGLTurnConveyer;
    using E = CGLElement;
    CGLConveyer::AddClassProperties(list);
    RemovePropertyByName(list, "Length");
    RemoveColor3Properties(list);
    AddFloatProperty(list, "StartLength", &T::GetStartLength, &T::SetStartLength);
    AddFloatProperty(list, "EndLength", &T::GetEndLength, &T::SetEndLength);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
}

void CGLTurnConveyer::GetStandardProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using T = CGLTurnConveyer;
    using E = CGLElement;
    // The element's standard set first: the straight conveyor's list leaves the list as it is
    // for a conveyor inside a flow-rack stock, and rebuilds the same set in place otherwise.
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "BarCode", "Color3"})
        RemovePropertyByName(list, psz);
    CGLConveyer::GetStandardProperties(list);
    for (const char* psz : {"ElevationAngle", "Color3", "CutLength", "FullCountCheck", "BeltType",
                            "IOMarkVisible", "Dimention"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &T::GetStartLength, &T::SetStartLength);
    AddLengthProperty(dim, "Length_2", &T::GetEndLength, &T::SetEndLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddIntProperty(list, "TurningPointRotation", &C::GetStopPointParam, &C::SetStopPointParam,
                   "InputRotation");
    CPropertyList& delay = AddPropertyGroup(list, "DelayTime")->GetChildren();
    AddBoolProperty(delay, "Enable", &C::GetStopHoldEnabled, &C::SetStopHoldEnabled);
    AddFloatProperty(delay, "Time", &E::GetCycleTime, &E::SetCycleTime);
}

// ---- Type defaults ----

void CGLTurnConveyer::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "RightTurnConveyer",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLTurnConveyer::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "Speed", GetConveyerSpeed());
    WriteProfileFloat(strSection, strFile, "Length_1", m_fStartLength);
    WriteProfileFloat(strSection, strFile, "Length_2", m_fEndLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileWhole(strSection, strFile, "TurningPointRotation", m_nStopPointParam + 1.0);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileForm(strSection, strFile, "Form_2", m_nForm2);
    WriteProfileForm(strSection, strFile, "Form_3", m_nForm3);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
    WriteProfileBool(strSection, strFile, "Legs", m_bLegs != 0);
}

void CGLTurnConveyer::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLConveyer;
    using T = CGLTurnConveyer;
    using E = CGLElement;
    auto* e = static_cast<E*>(this);
    auto* c = static_cast<C*>(this);
    SyncProfileSpeed(strSection, strFile, "Speed", e, &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    SyncProfileFloat(strSection, strFile, "Length_1", this, &T::GetStartLength, &T::SetStartLength);
    SyncProfileFloat(strSection, strFile, "Length_2", this, &T::GetEndLength, &T::SetEndLength);
    SyncProfileFloat(strSection, strFile, "Height", e, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", e, &E::GetWidth, &E::SetWidth);
    // Stored one higher; "-1" counts as absent.
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, "TurningPointRotation", strText, d))
        m_nStopPointParam = ProfileNumberToInt(d - 1.0);
    else
        WriteProfileWhole(strSection, strFile, "TurningPointRotation", m_nStopPointParam + 1.0);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", e, &E::GetForm, &E::SetForm);
    SyncProfileForm(strSection, strFile, "Form_2", c, &C::GetForm2, &C::SetForm2);
    SyncProfileForm(strSection, strFile, "Form_3", c, &C::GetForm3, &C::SetForm3);
    SyncProfileBool(strSection, strFile, "Arrow", e, &E::SetShowMark1, true);
    SyncProfileBool(strSection, strFile, "Legs", c, &C::SetLegs, true);
}

// ---- Left- and right-hand turns ----

CGLLeftTurnConveyer::CGLLeftTurnConveyer()
{
    InitializeHanded(KIND_LEFT_TURN);
}

CGLLeftTurnConveyer::CGLLeftTurnConveyer(float x, float z, float y, const std::string& strName,
                                         int nNumber, CElementDocServices* pDocument)
    : CGLTurnConveyer(x, z, y, strName, nNumber, pDocument)
{
    InitializeHanded(KIND_LEFT_TURN);
}

void CGLLeftTurnConveyer::InitializeElement()
{
    CGLTurnConveyer::InitializeElement();
    InitializeHanded(KIND_LEFT_TURN);
}

void CGLLeftTurnConveyer::Serialize(CArchive& ar)
{
    SerializeHandedRecord(ar, "CGLLeftTurnConveyer");
}

CGLRightTurnConveyer::CGLRightTurnConveyer()
{
    InitializeHanded(KIND_RIGHT_TURN);
}

CGLRightTurnConveyer::CGLRightTurnConveyer(float x, float z, float y, const std::string& strName,
                                           int nNumber, CElementDocServices* pDocument)
    : CGLTurnConveyer(x, z, y, strName, nNumber, pDocument)
{
    InitializeHanded(KIND_RIGHT_TURN);
}

void CGLRightTurnConveyer::InitializeElement()
{
    CGLTurnConveyer::InitializeElement();
    InitializeHanded(KIND_RIGHT_TURN);
}

void CGLRightTurnConveyer::Serialize(CArchive& ar)
{
    SerializeHandedRecord(ar, "CGLRightTurnConveyer");
}

void CGLTurnConveyer::ShowContextMenu()
{
    TrackElementMenu(3, 439, this);
}
