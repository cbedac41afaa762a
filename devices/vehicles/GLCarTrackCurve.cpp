// The curved car tracks: the arc's geometry, where cars and stations lie on it, records,
// properties and type defaults.
#include "devices/vehicles/GLCarTrackCurve.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "devices/vehicles/GLCar.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLLeftCurveCarTrackBase, CGLCarTrackBase, 1)
IMPLEMENT_SERIAL(CGLRightCurveCarTrackBase, CGLCarTrackBase, 1)

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kCarTrackCurveDegToRad = kPi / 180.0;
constexpr int CURVE_VERSION = 2;
// The first model archive version whose curves store their angle and radius.
constexpr int MODEL_V4_CURVES = 4;
} // namespace

CGLCurveCarTrack::CGLCurveCarTrack(bool bRight) : m_bRight(bRight)
{
    CGLCurveCarTrack::InitializeElement();
}

void CGLCurveCarTrack::InitializeElement()
{
    CGLCarTrackBase::InitializeElement();
    // The car track's own initialisation takes the straight track's type defaults: the height,
    // width and colour a curve's own section does not hold come from there.
    LoadTrackTypeDefaults();
    m_nCurveVersion = CURVE_VERSION;
    m_fAngle = 90.0f;
    m_fRadius = 2.0f;
    m_nShowMark2 = 1;
    // Here, not in the named constructors: a curve the document places by its class name takes
    // its side's type defaults too.
    LoadTypeDefaults(this);
    UpdateLength();
}

void CGLCurveCarTrack::UpdateLength()
{
    m_fLength = static_cast<float>(kPi * m_fAngle / 180.0 * m_fRadius);
}

// Length follows the arc at once: cars running to an old Length would leave the drawn arc short
// of its end or run on past it, and be handed on from a point the arc does not reach.
void CGLCurveCarTrack::SetRadius(float f)
{
    m_fRadius = f;
    UpdateLength();
}

void CGLCurveCarTrack::SetAngle(float f)
{
    m_fAngle = f;
    UpdateLength();
}

void CGLCurveCarTrack::ArcPoint(double s, double* pX, double* pY, double* pTurn) const
{
    const double R = m_fRadius;
    const double dArc = kPi * m_fAngle * R / 180.0;
    const double dTurn = dArc > 0.0 ? s / dArc * m_fAngle : 0.0;
    const double phi = dTurn * kCarTrackCurveDegToRad;
    *pX = R * std::sin(phi);
    *pY = Side() * (R - R * std::cos(phi));
    *pTurn = -Side() * dTurn;
}

bool CGLCurveCarTrack::GetOutletPose(int n, float* pX, float* pZ, float* pY, float* pTurn)
{
    if (n != 0)
        return false;
    const double a = m_fAngle * kCarTrackCurveDegToRad;
    *pX = static_cast<float>(m_fRadius * std::sin(a));
    *pZ = m_fHeight;
    *pY = static_cast<float>(Side() * (m_fRadius - m_fRadius * std::cos(a)));
    *pTurn = static_cast<float>(-Side() * m_fAngle);
    return true;
}

int CGLCurveCarTrack::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float x = 0.0f, z = 0.0f, y = 0.0f, fTurn = 0.0f;
    GetOutletPose(0, &x, &z, &y, &fTurn);
    return WritePortPose(true, x, z, y, fTurn, pX, pZ, pY, pTurn);
}

int CGLCurveCarTrack::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    if (pChild == nullptr || GetCarLane(static_cast<CGLCar*>(pChild)) < 0)
        return CGLCarTrackBase::LocalToWorldFrom(point, pChild);
    double x = 0.0, y = 0.0, dTurn = 0.0;
    ArcPoint(pChild->GetLocalX(), &x, &y, &dTurn);
    float fX = 0.0f, fZ = 0.0f, fY = 0.0f;
    TrackPointToWorld(static_cast<float>(x), static_cast<float>(y), pChild->m_fPositionZ, &fX, &fZ,
                      &fY);
    point = CVect3f(fX, fZ, fY);
    return 1;
}

float CGLCurveCarTrack::GetCarHeading(CGLCar* pCar)
{
    const double dArc = kPi * m_fAngle * m_fRadius / 180.0;
    const double dTurn = dArc > 0.0 ? pCar->GetLocalX() / dArc * m_fAngle : 0.0;
    return static_cast<float>(pCar->m_fRotationZ + m_fRotationZ - Side() * dTurn - 90.0);
}

double CGLCurveCarTrack::GetStationPosition(const CGLElement* pStation)
{
    const double R = m_fRadius;
    const double x = pStation->GetLocalX(), z = pStation->m_fPositionY;
    const double m = m_bRight ? R - z : R + z;
    const double dHalf = kPi * R;
    const double dArc = kPi * m_fAngle * R / 180.0;
    if ((x > 0.0 && m > 0.0) || (x < 0.0 && m < 0.0))
        return R * std::atan(x / m);
    if (x > 0.0 && m <= 0.0)
        return std::min(dHalf - R * std::atan(-x / m), dArc);
    if (x <= 0.0 && m >= 0.0)
    {
        if (m == 0.0 && x == 0.0)
            return 0.0; // the arc's start seen from its centre line: no angle to take
        const double d = dHalf - R * std::atan(-x / m);
        return d <= dArc ? d : 0.0;
    }
    return 0.0;
}

float CGLCurveCarTrack::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind == 9)
    {
        if (bWrite)
            SetRadius(fValue);
        return m_fRadius;
    }
    if (nKind == 10)
    {
        if (bWrite)
            SetAngle(fValue);
        return m_fAngle;
    }
    return CGLCarTrackBase::GetDimensionOffset2(bWrite, nKind, fValue);
}

void CGLCurveCarTrack::Serialize(CArchive& ar)
{
    CGLCarTrackBase::Serialize(ar);
    // Models of archive version 3 and older store nothing for a curve: it was a quarter circle
    // of the track's Length.
    if (!ar.IsStoring())
        if (const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
            pDoc != nullptr && pDoc->IsReadingModel() &&
            pDoc->GetArchiveVersion() < MODEL_V4_CURVES)
        {
            m_fRadius = static_cast<float>(2.0 * m_fLength / kPi);
            return;
        }
    // The stored version is not compared: every version holds these fields.
    ar.SerializeVersion(CURVE_VERSION, CArchive::EVERY_VERSION, "CGLCurveCarTrack");
    ar.Field(m_fAngle);
    ar.Field(m_fRadius);
    if (ar.IsStoring())
        return;
    if (!std::isfinite(m_fAngle) || !std::isfinite(m_fRadius))
        throw CArchiveException(CArchiveException::generic,
                                "curve car track: angle or radius is not a number");
    UpdateLength();
}

// A copy is the same arc: the element's copy gives it this curve's Length, which would otherwise
// disagree with the copy's own angle and radius, and be set back to them when the model is read.
void CGLCurveCarTrack::Copy(CGLElement* pTarget)
{
    CGLCarTrackBase::Copy(pTarget);
    if (auto* pCurve = dynamic_cast<CGLCurveCarTrack*>(pTarget);
        pCurve != nullptr && pCurve != this)
    {
        pCurve->m_fAngle = m_fAngle;
        pCurve->SetRadius(m_fRadius);
    }
}

void CGLCurveCarTrack::AddClassProperties(CPropertyList& list)
{
    using C = CGLCurveCarTrack;
    using T = CGLCarTrackBase;
    CGLCarTrackBase::AddClassProperties(list);
    AddFloatProperty(list, "Angle", &C::GetAngle, &C::SetAngle);
    AddFloatProperty(list, "Radius", &C::GetRadius, &C::SetRadius);
    AddBoolProperty(list, "Track", &T::GetBodyShown, &T::SetBodyShown);
    AddBoolProperty(list, "Arrow", &T::GetArrowShown, &T::SetArrowShown);
}

void CGLCurveCarTrack::GetStandardProperties(CPropertyList& list)
{
    using C = CGLCurveCarTrack;
    using T = CGLCarTrackBase;
    using E = CGLElement;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "Track", &T::GetBodyShown, &T::SetBodyShown);
    AddBoolProperty(list, "Arrow", &T::GetArrowShown, &T::SetArrowShown);
    CPropertyList& size = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(size, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(size, "Width", &E::GetWidth, &E::SetWidth);
    AddFloatProperty(size, "Angle", &C::GetAngle, &C::SetAngle);
    AddLengthProperty(size, "Radius", &C::GetRadius, &C::SetRadius);
}

void CGLCurveCarTrack::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "Angle", m_fAngle);
    WriteProfileFloat(strSection, strFile, "Radius", m_fRadius);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark2 != 0);
}

void CGLCurveCarTrack::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLCurveCarTrack;
    CGLCarTrackBase::ReadProfile(strSection, strFile);
    SyncProfileFloat(strSection, strFile, "Angle", this, &C::GetAngle, &C::SetAngle);
    SyncProfileFloat(strSection, strFile, "Radius", this, &C::GetRadius, &C::SetRadius);
    UpdateLength(); // the arc decides Length, whatever the section says
}

void CGLCurveCarTrack::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, m_bRight ? "RightCurveCarTrackBase" : "LeftCurveCarTrackBase",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLCurveCarTrack::ShowContextMenu()
{
    TrackElementMenu(0, 434, this);
}

void CGLCurveCarTrack::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(0, names, 434);
}

// ---- The two sides ----

CGLLeftCurveCarTrackBase::CGLLeftCurveCarTrackBase(float x, float z, float y,
                                                   const std::string& strName, int nNumber,
                                                   CElementDocServices* pDocument)
    : CGLLeftCurveCarTrackBase()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLElement* CGLLeftCurveCarTrackBase::Create()
{
    std::string strName;
    const int n = NewCopyNumber("LEFT_CURVE_CARTRACK_", strName);
    if (n == 0)
        return nullptr;
    return new CGLLeftCurveCarTrackBase(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLLeftCurveCarTrackBase::AddClassProperties(CPropertyList& list)
{
    using L = CGLLeftCurveCarTrackBase;
    CGLCurveCarTrack::AddClassProperties(list);
    AddBoolProperty(list, "LogChildElementCount", &L::GetLogChildElementCount,
                    &L::SetLogChildElementCount);
}

CGLRightCurveCarTrackBase::CGLRightCurveCarTrackBase(float x, float z, float y,
                                                     const std::string& strName, int nNumber,
                                                     CElementDocServices* pDocument)
    : CGLRightCurveCarTrackBase()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLElement* CGLRightCurveCarTrackBase::Create()
{
    std::string strName;
    const int n = NewCopyNumber("RIGHT_CURVE_CARTRACK_", strName);
    if (n == 0)
        return nullptr;
    return new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLRightCurveCarTrackBase::AddClassProperties(CPropertyList& list)
{
    using T = CGLCarTrackBase;
    CGLCurveCarTrack::AddClassProperties(list);
    AddFloatProperty(list, "TrackSpeed", &T::GetTrackSpeed, &T::SetTrackSpeed);
}
