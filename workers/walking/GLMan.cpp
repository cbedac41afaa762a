// The carrying figure: its carry cycle, hand-over, world points, record, type defaults and drawing.
#include "workers/walking/GLMan.h"

#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TruckModels.h"
#include "elements/TypeDefaults.h"
#include "elements/WorkerFigure.h"
#include "geometry/FigureGeometry.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLMan, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    MAN_V1_FORM = 1,     // a Form word before the state
    MAN_V3_RESERVED = 3, // + two reserved words
    MAN_V4_MESH = 4,     // + the mesh and its placement
    MAN_VERSION = MAN_V4_MESH,
};
const char* const MAN_SECTION = "Man";

// The arms of every built-in form hold the load in the carrying pose.
constexpr float kShoulder = 130.0f;
constexpr float kElbow = -50.0f;
// The cart forms stand the figure beside the course and push a cart whose loading plate starts
// at this corner (figure frame, before the figure's scale); the load rides at kCartLoad from it.
constexpr float kCartShift[3] = {1.0f, 0.0f, 0.6f};
constexpr float kCartCorner[3] = {-0.9f, 0.0f, 0.35f};
constexpr float kCartLoad[3] = {1.5f, 0.1f, 0.6f};
constexpr float kCartPlate[3] = {1.8f, 0.05f, 1.0f};

bool IsCartForm(int nForm)
{
    return nForm == 1 || nForm == 3 || nForm == 4;
}
} // namespace

CGLMan::CGLMan()
{
    CGLMan::InitializeElement();
}

CGLMan::~CGLMan()
{
    delete m_pMesh;
    m_pMesh = nullptr;
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (CGLElement* pLoad = m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        pLoad->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pLoad, 0);
    }
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLMan::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRotationZ = -90.0f;
    m_fCycleTime = 4.0f;
    m_fScale = 1.0f;
    SetColor1(0.5f, 0.9f, 1.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_afBoxOffset = {};
    m_nState = STATE_READY;
    m_nClassVersion = MAN_VERSION;
    m_anReserved = {};
    m_strMeshFile = "man.3ds";
    m_afMeshScale = {1.0f, 1.0f, 1.0f};
    m_afMeshPosition = {};
    m_afMeshRotation = {};
    m_bUseMesh = false;
    LoadTypeDefaults(this);
}

// ---- Simulation ----

float CGLMan::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLMan::PeekFreeRoom(pFrom);
}

float CGLMan::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // Whatever the load's size: the figure carries anything it is handed while idle.
    return m_pHeldObject1 == nullptr && m_nState == STATE_READY && m_bPower != 0 ? 10.0f : 0.0f;
}

int CGLMan::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || IsPowerOff() || m_nState != STATE_READY)
        return 0;
    // The arrival text is built only when a trace writer wants it, as the conveyors do.
    if (CGLConveyer::s_bTraceTexts && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_nState = STATE_CARRYING;
    return 1;
}

int CGLMan::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float fHalf = m_fCycleTime * 0.5f;
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad != nullptr && m_nState == STATE_CARRYING)
    {
        if (m_fSavedFloat <= fHalf)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat >= fHalf)
            m_nState = STATE_HANDING_OVER;
    }
    if (pLoad != nullptr && m_nState == STATE_HANDING_OVER && m_pNextDevice != nullptr &&
        pLoad->GetLength() < m_pNextDevice->GetFreeRoom(this, pLoad) &&
        m_pNextDevice->AddBox(pLoad) != 0)
    {
        m_pHeldObject1 = nullptr;
        m_nState = STATE_WALKING_BACK;
    }
    if (m_pHeldObject1 != nullptr || m_nState != STATE_WALKING_BACK)
        return 1;
    if (m_fSavedFloat <= m_fCycleTime)
        m_fSavedFloat += fDt;
    if (m_fSavedFloat > m_fCycleTime)
    {
        m_fSavedFloat = 0.0f;
        m_nState = STATE_READY;
    }
    return 1;
}

void CGLMan::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        m_fSavedFloat = 0.0f;
        m_nState = STATE_READY;
    }
    CGLElement::OnElementDeleted(pGone);
}

int CGLMan::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // Its deletion made the figure ready again: left so, it would stand with the load for good.
    if (bDone && pChild != nullptr && pChild == m_pHeldObject1 && m_nState == STATE_READY)
    {
        m_fSavedFloat = 0.0f;
        m_nState = STATE_CARRYING;
    }
    return bDone;
}

void CGLMan::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    if (pChild == nullptr || pChild != m_pHeldObject1)
    {
        CGLElement::FindChildPlaceState(pChild, pWord, pReal);
        return;
    }
    *pWord = m_nState;
    *pReal = m_fSavedFloat;
}

void CGLMan::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    // Only a state in which the figure holds its load: the carry goes on from there.
    if (pChild == nullptr || pChild != m_pHeldObject1 ||
        (nWord != STATE_CARRYING && nWord != STATE_HANDING_OVER))
        return;
    m_nState = nWord;
    m_fSavedFloat = fReal;
}

CGLMan::SCoursePose CGLMan::GetCoursePose() const
{
    SCoursePose pose;
    const float fLength = m_fLength;
    if (m_nState == STATE_HANDING_OVER)
    {
        pose.fAlong = -fLength;
        pose.fTurn = 180.0f;
        return pose;
    }
    // a runs from 0 to 2 over the cycle: out with the load in the first half, back in the second.
    // Where the cycle leaves the turn alone the figure stands unturned: the drawing keeps no
    // turn of its own from one frame to the next.
    const float a = m_fCycleTime > 0.0f ? 2.0f * m_fSavedFloat / m_fCycleTime : 0.0f;
    if (a <= 1.0f)
        pose.fAlong = -fLength * a;
    else if (a < 2.0f)
        pose.fAlong = fLength * (a - 1.0f) - fLength;
    if (m_nForm == 0)
    {
        // A short course is walked sideways: the figure turns only a quarter.
        const float c = fLength > 0.2f ? 180.0f : 90.0f;
        if (a <= 0.2f)
            pose.fTurn = c * a * 5.0f;
        else if (a <= 1.0f)
            pose.fTurn = c;
        else if (a <= 1.2f)
            pose.fTurn = c - (a - 1.0f) * c * 5.0f;
    }
    else if (a > 0.5f && a <= 0.8f)
        pose.fTurn = (a - 0.5f) * 599.39996f;
    else if (a > 0.8f && a <= 1.6f)
        pose.fTurn = 180.0f;
    else if (a > 1.6f && a <= 2.0f)
        pose.fTurn = 180.0f - (a - 1.6f) * 450.0f;
    return pose;
}

void CGLMan::WorldPoint(float fAlong, float* pX, float* pZ, float* pY)
{
    CVect3f p(0.0, 0.0, fAlong);
    LocalToWorld(p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

void CGLMan::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    WorldPoint(0.0f, pX, pZ, pY);
}

void CGLMan::GetBoxMin(float* pX, float* pZ, float* pY)
{
    WorldPoint(0.0f, pX, pZ, pY);
}

void CGLMan::GetBoxMax(float* pX, float* pZ, float* pY)
{
    WorldPoint(-m_fLength, pX, pZ, pY);
}

void CGLMan::GetLoadAnchorOffset(float* pX, float* pHeight, float* pY)
{
    // The load's place as Draw puts it, in the frame of the figure standing at its course end
    // (x across, z the way the arms reach), which that stand turns half round from the element.
    double x = 0.0, h = 0.0, z = 0.0;
    const double dScale = m_fScale;
    const double dLength = m_pHeldObject1 != nullptr ? m_pHeldObject1->GetLength() : 0.0;
    // The truck and the cart stand off the course before the figure turns: the half turn
    // below carries the negated shift back on to the element's frame.
    const auto standOff = [&]
    {
        x -= kCartShift[0];
        h += kCartShift[1];
        z -= kCartShift[2];
    };
    if ((m_bUseMesh && m_pMesh != nullptr) || !m_ChildList.empty())
    {
        x = m_afBoxOffset[0];
        h = m_afBoxOffset[1];
        z = m_afBoxOffset[2];
    }
    else if (IsCartForm(m_nForm))
    {
        // The cart carries the load a quarter of its length past its spot on the plate.
        x = (kCartCorner[0] + kCartLoad[0]) * dScale + dLength * 0.25;
        h = (kCartCorner[1] + kCartLoad[1]) * dScale;
        z = (kCartCorner[2] + kCartLoad[2]) * dScale;
        standOff();
    }
    else if (m_nForm == 2)
    {
        // The truck lays its load on the forks at the figure's scale.
        GetForm2HoldPosition(&x, &h, &z, 0.0f, 0.0f, 0.0f);
        if (m_fYScale != 0.0f)
            z += dLength * 0.5 / m_fYScale;
        x *= dScale;
        h *= dScale;
        z *= dScale;
        standOff();
    }
    else
    {
        // The hand function adds the arms' reach to its third value; the wrist's quarter turn
        // lays the load's length and BoxXPosn along that reach and BoxZPosn across.
        GetWorkerHandPosition(&x, &h, &z, kShoulder, kElbow);
        x = x * dScale - m_afBoxOffset[2];
        h = h * dScale + m_afBoxOffset[1];
        z = z * dScale + m_afBoxOffset[0] + dLength * 0.5;
    }
    const double t = (m_fRotationZ + 180.0) * 3.14159265358979323846 / 180.0;
    if (pX)
        *pX = static_cast<float>(std::cos(t) * x + std::sin(t) * z);
    if (pHeight)
        *pHeight = static_cast<float>(h);
    if (pY)
        *pY = static_cast<float>(-std::sin(t) * x + std::cos(t) * z);
}

// ---- Archive, properties and type defaults ----

void CGLMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    if (ar.IsStoring())
        m_nClassVersion = MAN_VERSION;
    const int nVer = ar.SerializeVersion(MAN_VERSION, "CGLMan");
    if (ar.IsLoading() && nVer <= MAN_V1_FORM)
        ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(m_nState);
    ar.Field(m_fScale);
    for (float& f : m_afBoxOffset)
        ar.Field(f);
    if (nVer >= MAN_V3_RESERVED)
        for (int& n : m_anReserved)
            ar.Field<std::int32_t>(n);
    if (nVer >= MAN_V4_MESH)
    {
        ar.Field(m_strMeshFile);
        if (ar.IsStoring())
            ar.WriteObject(m_pMesh);
        else
        {
            delete m_pMesh;
            m_pMesh = nullptr;
            m_pMesh = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
            if (m_pMesh != nullptr)
                m_pMesh->m_pParentDevice = this;
        }
        for (auto* pValues : {&m_afMeshScale, &m_afMeshRotation, &m_afMeshPosition})
            for (float& f : *pValues)
                ar.Field(f);
        ar.Field<std::int32_t>(m_bUseMesh);
    }
    if (ar.IsLoading())
    {
        m_nClassVersion = MAN_VERSION;
        m_pDocument = ar.m_pElementDocument;
    }
}

void CGLMan::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddFloatProperty(list, "CycleTime", &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddFloatProperty(list, "CourseLength", &CGLMan::GetCourseLength, &CGLMan::SetCourseLength);
    AddFloatProperty(list, "BoxXPosn", &CGLMan::GetBoxXPosn, &CGLMan::SetBoxXPosn);
    AddFloatProperty(list, "BoxYPosn", &CGLMan::GetBoxYPosn, &CGLMan::SetBoxYPosn);
    AddFloatProperty(list, "BoxZPosn", &CGLMan::GetBoxZPosn, &CGLMan::SetBoxZPosn);
}

void ReplaceFigureMesh(CGLElement& figure, CGL3DSGraphic*& pMesh,
                       const std::array<float, 3>& position, const std::array<float, 3>& scale,
                       const std::array<float, 3>& rotation, const std::string& strPath)
{
    delete pMesh;
    pMesh = new CGL3DSGraphic(position[0], position[1], position[2], figure.m_strName, figure.m_nId,
                              figure.m_pDocument);
    pMesh->m_pParentDevice = &figure;
    pMesh->LoadFromFile(strPath);
    pMesh->SetMeshScale(scale[0] * 0.001f, scale[1] * 0.001f, scale[2] * 0.001f);
    pMesh->SetRotation(rotation[0], rotation[1], rotation[2]);
}

int CGLMan::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    if (nCount != 1 || names.empty())
        return nCount - 1;
    ReplaceFigureMesh(*this, m_pMesh, m_afMeshPosition, m_afMeshScale, m_afMeshRotation,
                      names.front());
    return 0;
}

void CGLMan::ShowContextMenu()
{
    TrackElementMenu(2, 448, this);
}

void CGLMan::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, MAN_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

void CGLMan::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Time", m_fCycleTime);
    WriteProfileFloat(s, f, "Scale", m_fScale);
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "BoxXPosn", m_afBoxOffset[0]);
    WriteProfileFloat(s, f, "BoxYPosn", m_afBoxOffset[1]);
    WriteProfileFloat(s, f, "BoxZPosn", m_afBoxOffset[2]);
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileColor3(s, f, this);
    WriteProfileForm(s, f, "Form_1", m_nForm);
}

void CGLMan::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    SyncProfileFloat(s, f, "Time", this, &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
    SyncProfileFloat(s, f, "Scale", this, &CGLElement::GetScale, &CGLElement::SetScale);
    SyncProfileFloat(s, f, "Length", this, &CGLMan::GetCourseLength, &CGLMan::SetCourseLength);
    SyncProfileFloat(s, f, "BoxXPosn", this, &CGLMan::GetBoxXPosn, &CGLMan::SetBoxXPosn);
    SyncProfileFloat(s, f, "BoxYPosn", this, &CGLMan::GetBoxYPosn, &CGLMan::SetBoxYPosn);
    SyncProfileFloat(s, f, "BoxZPosn", this, &CGLMan::GetBoxZPosn, &CGLMan::SetBoxZPosn);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileForm(s, f, "Form_1", this, &CGLElement::GetForm, &CGLElement::SetForm);
}

// ---- Drawing ----

void CGLMan::DrawHeldLoadAt(CQoremuView* pView, float x, float y, float z) const
{
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad == nullptr || m_fScale == 0.0f)
        return;
    glPushMatrix();
    glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
    glTranslatef(x, y, z);
    pLoad->Draw(pView);
    glPopMatrix();
}

void CGLMan::DrawFigure(CQoremuView* pView, int bBody, int bContents) const
{
    const SCoursePose pose = GetCoursePose();
    const float fScale = m_fScale;
    const int nSolid = 1;
    // The figure's place on its course and its turn, then its size.
    auto place = [&]
    {
        glTranslatef(0.0f, 0.0f, pose.fAlong);
        glRotatef(-pose.fTurn, 0.0f, 1.0f, 0.0f);
        glScalef(fScale, fScale, fScale);
    };
    if (m_bUseMesh && m_pMesh != nullptr)
    {
        place();
        if (bBody)
            m_pMesh->DrawWithPickName(pView, m_nId);
        if (bContents)
            DrawHeldLoadAt(pView, m_afBoxOffset[0], m_afBoxOffset[1], m_afBoxOffset[2]);
        return;
    }
    if (!m_ChildList.empty())
    {
        place();
        if (bBody)
            for (CGLElement* pChild : m_ChildList)
                pChild->Draw(pView);
        if (bContents)
            DrawHeldLoadAt(pView, m_afBoxOffset[0], m_afBoxOffset[1], m_afBoxOffset[2]);
        return;
    }
    if (m_nForm == 2)
    {
        glTranslatef(kCartShift[0], kCartShift[1], kCartShift[2]);
        place();
        // The worker has no mast height of its own: the truck's mast stands 2 m, as the
        // animated workers' trucks do, instead of lying flat on the rails.
        DrawForm2Truck(this, pView, 0, nSolid, bContents, bBody, 0.0f, 0.0f, 2.0f);
        return;
    }
    if (IsCartForm(m_nForm))
    {
        glTranslatef(kCartShift[0], kCartShift[1], kCartShift[2]);
        place();
        if (bBody)
        {
            // The cart: a light grey frame on four wheels, a loading plate (Color 3 for forms 1
            // and 3) and the push handle the figure holds.
            glPushMatrix();
            glTranslatef(kCartCorner[0], kCartCorner[1], kCartCorner[2]);
            SetGLColor(0.8f, 0.8f, 0.8f);
            for (const float fx : {0.1f, kCartPlate[0] - 0.1f})
                for (const float fz : {0.1f, kCartPlate[2] - 0.1f})
                {
                    glPushMatrix();
                    glTranslatef(fx, 0.05f, fz);
                    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
                    DrawTube(0.05, 0.04, 8, nSolid);
                    glPopMatrix();
                }
            glPushMatrix();
            // The plate's top is the load's floor.
            glTranslatef(kCartPlate[0] * 0.5f, kCartLoad[1] - kCartPlate[1] * 0.5f,
                         kCartPlate[2] * 0.5f);
            if (m_nForm != 4)
                SetGLColor(m_fColor3R, m_fColor3G, m_fColor3B);
            DrawBox(kCartPlate[0], kCartPlate[1], kCartPlate[2], nSolid);
            glPopMatrix();
            SetGLColor(0.8f, 0.8f, 0.8f);
            glTranslatef(kCartPlate[0] * 0.5f, kCartLoad[1], 0.0f);
            DrawBoxOnBase(kCartPlate[0], 0.9, 0.04, nSolid);
            glPopMatrix();
            DrawWorkerFigure(this, pView, 0, nSolid, kShoulder, kElbow, nullptr, 0);
        }
        if (bContents && m_pHeldObject1 != nullptr)
        {
            glPushMatrix();
            glTranslatef(kCartCorner[0] + kCartLoad[0], kCartCorner[1] + kCartLoad[1],
                         kCartCorner[2] + kCartLoad[2]);
            DrawHeldLoadAt(pView, m_pHeldObject1->GetLength() * 0.25f, 0.0f, 0.0f);
            glPopMatrix();
        }
        return;
    }
    place();
    if (bBody)
        DrawWorkerFigure(this, pView, 0, nSolid, kShoulder, kElbow, nullptr, 0);
    CGLElement* pLoad = m_pHeldObject1;
    if (!bContents || pLoad == nullptr)
        return;
    // The hands' chain: shoulder, elbow and the wrist turned so that the load lies level.
    glPushMatrix();
    glTranslatef(0.28f, 1.5f, 0.0f);
    glRotatef(kShoulder, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.28f, 0.0f);
    glRotatef(kElbow, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.27f, -0.05f);
    glRotatef(-80.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-0.3f, 0.0f, 0.0f);
    glTranslatef(0.02f, 0.0f, 0.06f);
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    DrawHeldLoadAt(pView, pLoad->GetLength() * 0.5f + m_afBoxOffset[0], m_afBoxOffset[1],
                   m_afBoxOffset[2]);
    glPopMatrix();
}

void CGLMan::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren || bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        DrawFigure(pView, bDrawShape, bDrawChildren);
    }
    glPopMatrix();
}
