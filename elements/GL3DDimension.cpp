#include "elements/GL3DDimension.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUnits.h"
#include "elements/ElementViewServices.h"
#include "geometry/DimensionFigures.h"
#include "geometry/GLSolids.h"
#include "kernel/Constants.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGL3DDimension, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : unsigned
{
    IDS_LABEL_FONT = 669,
    IDS_KIND_LENGTH = 11448,
    IDS_KIND_HEIGHT = 11449,
    IDS_KIND_WIDTH = 11450,
    IDS_KIND_ANGLE = 11470,
    IDS_VALUE_KIND_CAPTION = 12370,
    IDM_VALUE_KINDS = 396,
};

constexpr char kConnection[] = "DimensionConnect";
// Radians per degree in the figure layouts, from the kernel's circle constant.
double Degrees()
{
    return GetPi() / 180.0;
}

// The place of a value kind's name in the target's list of 13 names, or -1.
int NamePosition(int nKind)
{
    static const int aKinds[13] = {1, 2, 3, 10, 9, 15, 7, 8, 11, 12, 13, 14, 16};
    for (int i = 0; i < 13; ++i)
        if (aKinds[i] == nKind)
            return i;
    return -1;
}

bool IsAngleKind(int nKind)
{
    return nKind == 10 || nKind == 14 || nKind == 16;
}

// Decimals of a length label by the document's length unit: mm, cm, m, inch, feet.
int LengthDecimals(int nUnit)
{
    static const int aDecimals[5] = {0, 1, 3, 2, 3};
    return nUnit >= 0 && nUnit < 5 ? aDecimals[nUnit] : 3;
}
} // namespace

void CGL3DDimension::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fWidth = 0.5f;
    m_fOutsideLength = 0.5f;
    m_nVersion = 1;
    m_fHeight = 0.025f;
    m_fLength = 1.0f;
    m_fLandingLength = 0.2f;
    m_fAngle = 45.0f;
    m_fLeaderAngle = 70.0f;
    SetColor1(0.0f, 0.8f, 0.0f);
    m_nStyle = STYLE_SPLIT;
    m_fScale = 0.3f;
    m_fLandingAngle = 0.0f;
    m_bSystemFont = 0;
    m_nValueKind = 1;
    m_nTextAnchor = 0;
    m_bLabelFacesViewer = 0;
}

void CGL3DDimension::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The class version is written as 1 and read past: this record has one form.
    std::int32_t nVersion = m_nVersion;
    ar.Field(nVersion);
    ar.Field<std::int32_t>(m_nStyle);
    ar.Field<std::int32_t>(m_bSystemFont);
    ar.Field(m_fOutsideLength);
    ar.Field(m_fLandingLength);
    ar.Field(m_fAngle);
    ar.Field(m_fLeaderAngle);
    ar.Field(m_fLandingAngle);
    ar.Field<std::int32_t>(m_nValueKind);
    ar.Field<std::int32_t>(m_nTextAnchor);
    ar.Field<std::int32_t>(m_bLabelFacesViewer);
}

int CGL3DDimension::GetPropertyPageTexts(std::vector<std::string>& texts)
{
    return ReadMenuTextsIntoRecord396(0, texts) ? 1 : 0;
}

// ---- The measured value ----

CGLElement* CGL3DDimension::FindTarget() const
{
    CConnectionPos pos;
    return FindFirstConnection(this, kConnection, pos);
}

void CGL3DDimension::SetValueKind(int nKind)
{
    m_nValueKind = nKind;
    if (nKind == 3)
    {
        SetRotationY(90.0f);
        m_nTextAnchor = 1;
        m_nForm = 0;
    }
    else if (IsAngleKind(nKind))
    {
        SetRotationY(0.0f);
        m_nForm = 1;
    }
    else
    {
        m_nForm = 0;
        SetRotationY(0.0f);
    }
    if (CGLElement* pTarget = FindTarget())
        SyncFromTarget(pTarget);
}

void CGL3DDimension::SyncFromTarget(CGLElement* pTarget)
{
    if (pTarget == nullptr)
        return;
    std::vector<std::string> names;
    const bool bNames = pTarget->GetPropertyPageTexts(names) != 0;
    switch (m_nValueKind)
    {
    case 1:
        SetLength(pTarget->GetLength());
        break;
    case 2:
        SetLength(pTarget->GetWidth());
        break;
    case 3:
        SetLength(pTarget->GetHeight());
        break;
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 15:
        if (bNames)
            SetLength(pTarget->GetDimensionOffset2(0, m_nValueKind, 0.0f));
        break;
    case 10:
        SetAngle(bNames ? pTarget->GetDimensionOffset2(0, 10, 0.0f) : pTarget->GetAngle());
        break;
    case 14:
    case 16:
        if (bNames)
            SetAngle(pTarget->GetDimensionOffset2(0, m_nValueKind, 0.0f));
        break;
    default:
        break;
    }
}

std::string CGL3DDimension::GetValueKindName()
{
    static const unsigned aFallback[3] = {IDS_KIND_LENGTH, IDS_KIND_WIDTH, IDS_KIND_HEIGHT};
    std::vector<std::string> names;
    CGLElement* pTarget = FindTarget();
    if (pTarget != nullptr && pTarget->GetPropertyPageTexts(names) != 0)
    {
        const int nPlace = NamePosition(m_nValueKind);
        if (nPlace < 0 || nPlace >= static_cast<int>(names.size()))
            return {};
        if (names[nPlace].empty() && nPlace < 3)
            return LoadResourceString(aFallback[nPlace]);
        return names[nPlace];
    }
    if (m_nValueKind >= 1 && m_nValueKind <= 3)
        return LoadResourceString(aFallback[m_nValueKind - 1]);
    return m_nValueKind == 10 ? LoadResourceString(IDS_KIND_ANGLE) : std::string();
}

float CGL3DDimension::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == 1 || nKind == 2)
        return bUpper ? 100.0f : 0.1f;
    if (nKind == 10)
        return bUpper ? 360.0f : 1.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGL3DDimension::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind != 1 && nKind != 2 && nKind != 10)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite == 0)
        return nKind == 1 ? m_fLength : nKind == 2 ? m_fWidth : m_fAngle;
    if (nKind == 2)
    {
        SetWidth(fValue);
        return 0.0f;
    }
    if (nKind == 1)
        SetLength(fValue);
    else
        SetAngle(fValue);
    // A dimension with a target keeps showing the target's value.
    if (CGLElement* pTarget = FindTarget())
        SyncFromTarget(pTarget);
    return 0.0f;
}

void CGL3DDimension::AddConnection(const std::string& strName, CGLElement* pElement)
{
    if (strName == kConnection)
        SyncFromTarget(pElement);
    CGLElement::AddConnection(strName, pElement);
}

int CGL3DDimension::InitializeDeviceLink()
{
    if (CGLElement* pTarget = FindTarget())
        SyncFromTarget(pTarget);
    return 1;
}

void CGL3DDimension::ShowContextMenu()
{
    const std::string strCaption = LoadResourceString(IDS_VALUE_KIND_CAPTION) + GetValueKindName();
    std::vector<std::string> names;
    CGLElement* pTarget = FindTarget();
    const bool bNames = pTarget != nullptr && pTarget->GetPropertyPageTexts(names) != 0;
    // One name per value kind of the menu: kinds the target does not name are left out.
    names.resize(13);
    TrackMenuWithCaptions(0, 12, strCaption, bNames ? &names : nullptr);
}

// ---- Drawing ----

std::string CGL3DDimension::GetLabelText() const
{
    if (m_nForm == 1)
        return qtext::Format("%.1f", static_cast<double>(m_fAngle));
    const int nUnit = m_pDocument != nullptr ? m_pDocument->GetLengthUnit() : 0;
    // The document's display value is a float: a length half a last decimal off a label, such
    // as 501.5 mm, rounds as that float does.
    const auto fValue = static_cast<float>(ConvertMetersToLength(nUnit, RoundFloatText(m_fLength)));
    return qtext::Format("%.*f", LengthDecimals(nUnit), static_cast<double>(fValue));
}

void CGL3DDimension::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (!bDrawShape)
    {
        glPopMatrix();
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    const std::string strFace =
        m_bSystemFont ? std::string("System") : LoadResourceString(IDS_LABEL_FONT);
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    ApplyColor();
    glPushMatrix();
    if (m_nForm == 0)
    {
        if (m_nTextAnchor == 0)
            glTranslatef(-m_fLength / 2.0f, 0.0f, 0.0f);
        else if (m_nTextAnchor == 2)
            glTranslatef(-m_fLength, 0.0f, 0.0f);
        DrawLengthDimension(strFace, pView, GetLabelText(), 1);
    }
    else if (m_nForm == 1)
    {
        if (m_nTextAnchor == 0)
            glRotatef(-m_fAngle / 2.0f, 0.0f, 1.0f, 0.0f);
        else if (m_nTextAnchor == 1)
            glRotatef(90.0f - m_fAngle, 0.0f, 1.0f, 0.0f);
        DrawAngleDimension(strFace, pView, GetLabelText(), 1);
    }
    glPopMatrix();
    glPopMatrix();
}

float CGL3DDimension::MeasureLabel(CQoremuView* pView, const std::string& strFace,
                                   const std::string& strLabel) const
{
    float w = 0.0f, h = 0.0f;
    if (CElementViewServices* pServices = GetElementViewServices(pView))
        pServices->MeasureGLText(strFace, 0, strLabel, &w, &h);
    return w;
}

void CGL3DDimension::DrawLabel(CQoremuView* pView, const std::string& strFace,
                               const std::string& strLabel) const
{
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    OrientLabel(pView);
    glTranslatef(0.0f, 0.0f, 0.08f);
    SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
    ApplyColor();
    float w = 0.0f, h = 0.0f;
    if (CElementViewServices* pServices = GetElementViewServices(pView))
        pServices->DrawGLText(strFace, strLabel, &w, &h, 0.0, 0);
}

void CGL3DDimension::DrawExtensionLines(int nSolid) const
{
    const double H = m_fHeight;
    glPushMatrix();
    glTranslated(0.0, H / 2, 0.0);
    DrawBox(H, H, m_fWidth, nSolid);
    glTranslated(m_fLength, 0.0, 0.0);
    DrawBox(H, H, m_fWidth, nSolid);
    glPopMatrix();
}

void CGL3DDimension::DrawArms(int nSolid) const
{
    const double R = m_fLength, H = m_fHeight, A = m_fAngle * Degrees();
    glPushMatrix();
    glTranslated(R, H / 2, 0.0);
    DrawBox(m_fWidth, H, H, nSolid);
    glTranslated(R * std::cos(A) - R, 0.0, -R * std::sin(A));
    glRotated(m_fAngle, 0.0, 1.0, 0.0);
    DrawBox(m_fWidth, H, H, nSolid);
    glPopMatrix();
}

// The landing at the leader's end and the leader from the current origin.
void CGL3DDimension::DrawLeaderFigure(int nSolid) const
{
    const double H = m_fHeight, a = 4.0 * H, T = m_fOutsideLength, Ld = m_fLandingLength;
    const double a1 = m_fLeaderAngle * Degrees();
    glPushMatrix();
    glPushMatrix();
    glTranslated(Ld / 2 + T * std::cos(a1), H / 2, -T * std::sin(a1));
    glTranslated(-Ld / 2, 0.0, 0.0);
    glRotated(m_fLandingAngle, 0.0, 1.0, 0.0);
    glTranslated(Ld / 2, 0.0, 0.0);
    DrawBox(Ld, H, H, nSolid);
    glPopMatrix();
    glRotated(m_fLeaderAngle, 0.0, 1.0, 0.0);
    DrawLeaderArrow(T, a, H, nSolid);
    glPopMatrix();
}

// Moves beyond the end of the landing, on its outer side, by half the label's width w.
void CGL3DDimension::MoveBeyondLanding(float w) const
{
    const double T = m_fOutsideLength, Ld = m_fLandingLength, S = m_fScale;
    const double a1 = m_fLeaderAngle * Degrees(), a2 = m_fLandingAngle * Degrees();
    const double z = -T * std::sin(a1) - Ld * std::sin(a2);
    const double dHalf = std::cos(a2) >= 0.0 ? w * S / 2 : -w * S / 2;
    glTranslated(T * std::cos(a1) + Ld * std::cos(a2) + dHalf, 0.0, z);
}

void CGL3DDimension::DrawLengthDimension(const std::string& strFace, CQoremuView* pView,
                                         const std::string& strLabel, int nSolid) const
{
    const double L = m_fLength, H = m_fHeight, S = m_fScale, a = 4.0 * H;
    const float w = MeasureLabel(pView, strFace, strLabel);
    switch (m_nStyle)
    {
    case STYLE_SPLIT:
    {
        DrawExtensionLines(nSolid);
        const double g = std::max((L - w * S) / 2 - 0.01, 0.1);
        DrawSplitDimensionLine(L, g, a, H, nSolid);
        glTranslated(L / 2, 0.0, 0.3 * S);
        break;
    }
    case STYLE_CONTINUOUS:
        DrawExtensionLines(nSolid);
        DrawDimensionLine(L, a, H, nSolid);
        glTranslated(L / 2, 0.0, -0.1);
        break;
    case STYLE_OUTSIDE:
        DrawExtensionLines(nSolid);
        DrawOutsideArrows(L, m_fOutsideLength, a, H, nSolid);
        glTranslated(L / 2, 0.0, 0.3 * S);
        break;
    case STYLE_LEADER:
        glPushMatrix();
        glPushMatrix();
        glTranslated(L / 2, H / 2, 0.0);
        DrawBox(L, H, H, nSolid);
        glPopMatrix();
        DrawExtensionLines(nSolid);
        glPopMatrix();
        glPushMatrix();
        glTranslated(L / 2, 0.0, 0.0);
        DrawLeaderFigure(nSolid);
        glPopMatrix();
        glTranslated(L / 2, 0.0, 0.1);
        MoveBeyondLanding(w);
        break;
    default:
        return; // no figure, no label
    }
    glScaled(S, S, S);
    DrawLabel(pView, strFace, strLabel);
}

void CGL3DDimension::DrawAngleDimension(const std::string& strFace, CQoremuView* pView,
                                        const std::string& strLabel, int nSolid) const
{
    const double R = m_fLength, H = m_fHeight, S = m_fScale, a = 4.0 * H, A = m_fAngle;
    const float w = MeasureLabel(pView, strFace, strLabel);
    // A zero radius has no arc to measure along: no gap and no tail (instead of a division by 0).
    const double dGap = R != 0.0 ? w * S * 180.0 / (GetPi() * R) : 0.0;
    const double dTail = R != 0.0 ? m_fOutsideLength * 180.0 / (GetPi() * R) : 0.0;
    double dOffset = 0.1;
    switch (m_nStyle)
    {
    case STYLE_SPLIT:
        DrawArms(nSolid);
        DrawDimensionArcStart(R, (A - dGap) / 2, a, H, nSolid);
        DrawDimensionArcEnd(R, (A + dGap) / 2, A, a, H, nSolid);
        break;
    case STYLE_CONTINUOUS:
        DrawArms(nSolid);
        DrawDimensionArc(R, A, a, H, nSolid);
        dOffset = -0.5;
        break;
    case STYLE_OUTSIDE:
        DrawArms(nSolid);
        glPushMatrix();
        glRotated(A, 0.0, 1.0, 0.0);
        DrawDimensionArcStart(R, dTail, a, H, nSolid);
        glPopMatrix();
        glPushMatrix();
        glRotated(-A, 0.0, 1.0, 0.0);
        DrawDimensionArcEnd(R, A - dTail, A, a, H, nSolid);
        glPopMatrix();
        break;
    case STYLE_LEADER:
        glPushMatrix();
        DrawDimensionArc(R, A, 0.0, H, nSolid);
        DrawArms(nSolid);
        glPopMatrix();
        glTranslated(R * std::cos(A / 2 * Degrees()), 0.0, -R * std::sin(A / 2 * Degrees()));
        glRotated(A / 2 - 90.0, 0.0, 1.0, 0.0);
        DrawLeaderFigure(nSolid);
        glTranslated(0.0, 0.0, 0.1);
        MoveBeyondLanding(w);
        glScaled(S, S, S);
        DrawLabel(pView, strFace, strLabel);
        return;
    default:
        return; // no figure, no label
    }
    // The label in the middle of the arc.
    const double r = R - 0.3 * S;
    glTranslated(r * std::cos(A / 2 * Degrees()), 0.0, -r * std::sin(A / 2 * Degrees()));
    glScaled(S, S, S);
    glRotated(A / 2 - 90.0, 0.0, 1.0, 0.0);
    glTranslated(0.0, 0.0, dOffset);
    DrawLabel(pView, strFace, strLabel);
}

void CGL3DDimension::OrientLabel(CQoremuView* pView) const
{
    if (m_bLabelFacesViewer == 0)
        return;
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    if (m_nForm == 1)
    {
        glRotatef(90.0f - m_fAngle / 2.0f, 0.0f, 1.0f, 0.0f);
        if (m_nTextAnchor == 0)
            glRotatef(m_fAngle / 2.0f, 0.0f, 1.0f, 0.0f);
        else if (m_nTextAnchor == 1)
            glRotatef(m_fAngle - 90.0f, 0.0f, 1.0f, 0.0f);
    }
    glRotatef(-m_fRotationY, 0.0f, 0.0f, 1.0f);
    glRotatef(-m_fRotationZ, 0.0f, 1.0f, 0.0f);
    glRotatef(-m_fRotationX, 1.0f, 0.0f, 0.0f);
    if (IsElementGroupMember(this) || !IsPlacedDevice())
        UndoParentRotations(this);
    if (CElementViewServices* pServices = GetElementViewServices(pView))
    {
        glRotatef(pServices->GetCameraAzimuth(), 0.0f, 1.0f, 0.0f);
        glRotatef(-pServices->GetCameraElevation(), 1.0f, 0.0f, 0.0f);
    }
}
