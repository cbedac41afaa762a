// The turntable: taking a load, the phases of its cycle, the work points, values from outside,
// its record, properties, type defaults and drawing.
#include "devices/cranes/GLTurnTable.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTurnTable, CGLElement, 1)

namespace
{
enum : int
{
    TURNTABLE_V1 = 1,          // direction, angle, phase, positions, times
    TURNTABLE_V2_SWAP = 2,     // + swapping the load's length and width
    TURNTABLE_V3_LEGS = 3,     // + legs
    TURNTABLE_V4_BACKWARD = 4, // + turn angle, unloading backward, request text
    TURNTABLE_VERSION = TURNTABLE_V4_BACKWARD,
};
const char* const TURN_TABLE_SECTION = "TurnTable";
const std::string kJobRequestConnection = "JobRequestConnect1";
constexpr double kPi = 3.14159265358979323846;
} // namespace

CGLTurnTable::CGLTurnTable()
{
    CGLTurnTable::InitializeElement();
}

CGLTurnTable::CGLTurnTable(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument)
    : CGLTurnTable()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLTurnTable::~CGLTurnTable()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
    ReleaseHeldLoad();
}

CGLElement* CGLTurnTable::Create()
{
    std::string strName;
    const int n = NewCopyNumber("TURNTABLE_", strName);
    if (n == 0)
        return nullptr;
    return new CGLTurnTable(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLTurnTable::InitializeElement()
{
    m_bLegs = 1;
    m_strRequestText.clear();
    m_fTurnAngle = 90.0f;
    m_bUnloadBackward = 0;
    m_nTurnTableVersion = TURNTABLE_VERSION;
    m_bTurnNegative = 0;
    m_fAngle = 0.0f;
    m_nTurnState = PHASE_IDLE;
    m_fLoadPos = 0.7f;
    m_fUnloadPos = 0.7f;
    m_fTurnTime = 4.0f;
    m_fWaitTime = 1.0f;
    m_fPhaseTime = 0.0f;
    m_bSwapLoadSize = 0;
    m_fLength = 0.7f;
    m_fHeight = 1.0f;
    m_fRoomLength = 1.4f;
    m_fSpeed = 0.8f;
    // The element's class words, as every new turntable carries them in its record.
    m_nExtra1 = 250;
    m_nExtra2 = 1;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    LoadTypeDefaults(this);
}

void CGLTurnTable::ReleaseHeldLoad()
{
    CGLElement* pLoad = m_pHeldObject1;
    m_pHeldObject1 = nullptr;
    if (pLoad != nullptr && pLoad->m_pParentDevice == this)
        pLoad->SetParentLink(nullptr);
    ReleaseElement(m_pDocument, pLoad);
}

// ---- Simulation ----

float CGLTurnTable::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLTurnTable::PeekFreeRoom(pFrom);
}

int CGLTurnTable::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || !m_bPower || m_nTurnState != PHASE_IDLE)
        return 0;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(-m_fLoadPos, 0.0f, 0.0f);
    m_nTurnState = PHASE_LOAD_IN;
    return 1;
}

int CGLTurnTable::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float d = m_bTurnNegative ? -m_fTurnAngle : m_fTurnAngle;
    float t = fDt;
    CGLElement* pLoad = m_pHeldObject1;
    // Each phase that ends within the step hands the time it did not need to the next one.
    if (m_nTurnState == PHASE_LOAD_IN && pLoad != nullptr)
    {
        const float s = t * m_fSpeed;
        const float x = pLoad->GetLocalX() + s;
        if (x < 0.0f)
        {
            pLoad->SetLocalX(x);
            return 1;
        }
        pLoad->SetLocalX(0.0f);
        m_nTurnState = PHASE_TURN;
        m_fPhaseTime = 0.0f;
        t = m_fSpeed > 0.0f ? x / m_fSpeed : 0.0f;
    }
    if (m_nTurnState == PHASE_TURN)
    {
        const float g = m_fTurnTime > 0.0f ? d * t / m_fTurnTime : d;
        const float e = m_fAngle + g;
        // The turn ends on the target angle, whichever way the table turns.
        if ((d > 0.0f && e < d) || (d < 0.0f && e > d))
        {
            m_fAngle = e;
            m_fPhaseTime += t;
            return 1;
        }
        m_nTurnState = PHASE_WAIT;
        m_fAngle = d;
        m_fPhaseTime = 0.0f;
        t = d != 0.0f ? (e - d) * m_fTurnTime / d : t;
    }
    if (m_nTurnState == PHASE_WAIT)
    {
        if (t + m_fPhaseTime < m_fWaitTime)
        {
            m_fPhaseTime += t;
            return 1;
        }
        // What goes on is the step's own time less the whole wait: a wait that began in an
        // earlier step ends this one.
        t -= m_fWaitTime;
        m_nTurnState = PHASE_LOAD_OUT;
        m_fPhaseTime = 0.0f;
        SendJobRequest(kJobRequestConnection, this, pLoad, 0, m_strRequestText, true);
        if (t < 0.0f)
            return 1;
    }
    if (m_nTurnState == PHASE_LOAD_OUT)
    {
        if (m_pNextDevice == nullptr || pLoad == nullptr)
            return 1;
        const float s = t * m_fSpeed;
        if (!m_bUnloadBackward)
        {
            const float x = pLoad->GetLocalX() + s;
            if (x < m_fUnloadPos)
            {
                pLoad->SetLocalX(x);
                return 1;
            }
            pLoad->SetLocalX(m_fUnloadPos);
            t = m_fSpeed > 0.0f ? (x - m_fUnloadPos) / m_fSpeed : 0.0f;
        }
        else
        {
            // Tested where the load goes (x - s): tested at x + s it would be carried past its
            // end point and set back.
            const float x = pLoad->GetLocalX() - s;
            if (x > -m_fUnloadPos)
            {
                pLoad->SetLocalX(x);
                return 1;
            }
            // Unloading backward, the step ends where the load reaches its end point; the
            // hand-over comes with the next step.
            pLoad->SetLocalX(-m_fUnloadPos);
            m_nTurnState = PHASE_HAND_OVER;
            m_fPhaseTime = 0.0f;
            return 1;
        }
        m_nTurnState = PHASE_HAND_OVER;
        m_fPhaseTime = 0.0f;
    }
    if (m_nTurnState == PHASE_HAND_OVER && pLoad != nullptr)
    {
        if (m_pNextDevice == nullptr)
            return 1;
        float fRoom = m_pNextDevice->GetFreeRoom(this, pLoad);
        if (m_fUnloadPos - m_fLength > 0.0f)
            fRoom += m_fUnloadPos - m_fLength;
        if (pLoad->GetLength() / 2.0f >= fRoom)
            return 1;
        if (m_bUnloadBackward)
            pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 180.0f);
        if (m_pNextDevice->AddBox(pLoad) == 0)
        {
            // Offered again next step, turned as it was.
            if (m_bUnloadBackward)
                pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() - 180.0f);
            return 1;
        }
        if (m_bSwapLoadSize)
        {
            const float fLength = pLoad->GetLength();
            pLoad->SetLength(pLoad->GetWidth());
            pLoad->SetWidth(fLength);
        }
        m_pHeldObject1 = nullptr;
        pLoad = nullptr;
    }
    if (m_nTurnState == PHASE_HAND_OVER && pLoad == nullptr)
    {
        const float e = m_fAngle - (m_fTurnTime > 0.0f ? d * t / m_fTurnTime : d);
        // Back toward 0 from the side the turn went to: by the flag alone, a negative angle
        // would snap back to 0 at once.
        const bool bGoingOn = d < 0.0f ? e < 0.0f : e > 0.0f;
        if (bGoingOn)
        {
            m_fAngle = e;
            m_fPhaseTime += t;
        }
        else
        {
            m_nTurnState = PHASE_IDLE;
            m_fAngle = 0.0f;
            m_fPhaseTime = 0.0f;
        }
    }
    return 1;
}

int CGLTurnTable::ResetForRun()
{
    ReleaseHeldLoad();
    m_nTurnState = PHASE_IDLE;
    m_fAngle = 0.0f;
    // Cleared with the phase, as a deletion does: a model saved after a reset keeps no time of
    // the cycle that was dropped (every phase sets it before it is read).
    m_fPhaseTime = 0.0f;
    return 1;
}

void CGLTurnTable::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    // A load still on the table keeps its cycle: started over, the table would take another
    // load in its place and lose this one.
    if (m_pHeldObject1 == nullptr)
    {
        m_nTurnState = PHASE_IDLE;
        m_fAngle = 0.0f;
        m_fPhaseTime = 0.0f;
    }
    CGLElement::OnElementDeleted(pGone);
}

int CGLTurnTable::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // Its deletion started the cycle over: left idle, the table would take the next load in its
    // place and keep this one on it for good.
    if (bDone && pChild != nullptr && pChild == m_pHeldObject1 && m_nTurnState == PHASE_IDLE)
        m_nTurnState = PHASE_LOAD_IN;
    return bDone;
}

void CGLTurnTable::ShowContextMenu()
{
    TrackElementMenu(5, 396, this);
}

float CGLTurnTable::GetDimensionOffset(int nKind, int bUpper)
{
    // The bounds of the size fields: lower 0.1 m, upper 50 m (10 m for the height).
    if (nKind >= 1 && nKind <= 3 && bUpper == 0)
        return 0.1f;
    if (nKind >= 1 && nKind <= 3 && bUpper == 1)
        return nKind == 3 ? 10.0f : 50.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

bool CGLTurnTable::FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                                 double dDistance, int /*nTag*/, CPathFinderNode*& pNode)
{
    return MakeNodeAlongLength(finder, pElement, m_fLength, dDistance, nKind, pNode);
}

bool CGLTurnTable::CanRouteThrough(CPathFinderNodeList& list)
{
    AddMiddleNode(this, list, m_fLength);
    return true;
}

// ---- Values from outside ----

void CGLTurnTable::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL"};
}

void CGLTurnTable::GetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "ChildCount,INTEGER"};
}

int CGLTurnTable::GetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "Power")
        param.SetBool(m_bPower);
    else if (strName == "ChildCount")
        param.SetInt(GetWorkCount());
    else
        return 0;
    return 1;
}

int CGLTurnTable::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName != "Power")
        return 0;
    SetPower(param.GetBool());
    return 1;
}

// ---- Work points ----

// Worked out when asked rather than while drawing: a run without a view, or with the table out
// of sight, still finds where loads enter and leave.
void CGLTurnTable::UpdateWorkPoints()
{
    const double a = kPi * m_fTurnAngle / 180.0;
    double c = std::cos(a), s = std::sin(a);
    if (m_bUnloadBackward)
    {
        c = -c;
        s = -s;
    }
    const double dSide = m_bTurnNegative ? m_fLength * s : -m_fLength * s;
    CVect3f points[3] = {CVect3f(-m_fLength, m_fHeight, 0.0), CVect3f(0.0, 0.0, 0.0),
                         CVect3f(m_fLength * c, m_fHeight, dSide)};
    for (int i = 0; i < 3; ++i)
    {
        LocalToWorld(points[i]);
        m_aWorkPoints[i][0] = static_cast<float>(points[i].x);
        m_aWorkPoints[i][1] = static_cast<float>(points[i].y);
        m_aWorkPoints[i][2] = static_cast<float>(points[i].z);
    }
    for (int k = 0; k < 3; ++k)
    {
        m_fBoxMin[k] = m_aWorkPoints[0][k];
        m_fBoxMax[k] = m_aWorkPoints[2][k];
    }
}

namespace
{
void Put(const float* p, float* pX, float* pZ, float* pY)
{
    if (pX)
        *pX = p[0];
    if (pZ)
        *pZ = p[1];
    if (pY)
        *pY = p[2];
}
} // namespace

void CGLTurnTable::GetBoxMin(float* pX, float* pZ, float* pY)
{
    UpdateWorkPoints();
    Put(m_aWorkPoints[0], pX, pZ, pY);
}

void CGLTurnTable::GetBoxMax(float* pX, float* pZ, float* pY)
{
    UpdateWorkPoints();
    Put(m_aWorkPoints[2], pX, pZ, pY);
}

void CGLTurnTable::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    UpdateWorkPoints();
    Put(m_aWorkPoints[1], pX, pZ, pY);
}

float CGLTurnTable::GetPlacedPositionX()
{
    UpdateWorkPoints();
    return m_aWorkPoints[2][0];
}

float CGLTurnTable::GetPlacedPositionZ()
{
    UpdateWorkPoints();
    return m_aWorkPoints[2][1];
}

float CGLTurnTable::GetPlacedPositionY()
{
    UpdateWorkPoints();
    return m_aWorkPoints[2][2];
}

int CGLTurnTable::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    if (nIndex != 0)
        return 0;
    GetBoxMax(pX, pZ, pY);
    return 1;
}

int CGLTurnTable::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    if (nIndex != 0)
        return 0;
    GetBoxMin(pX, pZ, pY);
    return 1;
}

// ---- Archive, properties and type defaults ----

void CGLTurnTable::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(TURNTABLE_VERSION, "CGLTurnTable");
    ar.Field<std::int32_t>(m_bTurnNegative);
    ar.Field(m_fAngle);
    ar.Field<std::int32_t>(m_nTurnState);
    for (float* pf : {&m_fLoadPos, &m_fUnloadPos, &m_fTurnTime, &m_fWaitTime, &m_fPhaseTime})
        ar.Field(*pf);
    ar.Field<std::int32_t>(nVer, TURNTABLE_V2_SWAP, m_bSwapLoadSize);
    ar.Field<std::int32_t>(nVer, TURNTABLE_V3_LEGS, m_bLegs);
    ar.Field(nVer, TURNTABLE_V4_BACKWARD, m_fTurnAngle);
    ar.Field<std::int32_t>(nVer, TURNTABLE_V4_BACKWARD, m_bUnloadBackward);
    ar.Field(nVer, TURNTABLE_V4_BACKWARD, m_strRequestText);
    if (!ar.IsStoring())
    {
        if (m_nTurnState < PHASE_IDLE || m_nTurnState > PHASE_HAND_OVER)
            throw CArchiveException(CArchiveException::generic,
                                    "turntable record with an unknown phase");
        // A phase past 0 needs the load the record names; without one the table starts over.
        if (m_pHeldObject1 == nullptr && m_nTurnState != PHASE_IDLE &&
            m_nTurnState != PHASE_HAND_OVER)
        {
            m_nTurnState = PHASE_IDLE;
            m_fAngle = 0.0f;
        }
        m_fRoomLength = 2.0f * m_fLength;
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
    }
}

void CGLTurnTable::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
}

void CGLTurnTable::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color3", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using S = CGLTurnTable;
    using E = CGLElement;
    CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Dimention");
    if (pGroup != nullptr)
    {
        AddLengthProperty(pGroup->GetChildren(), "Length", &E::GetLength, &E::SetLength);
        AddLengthProperty(pGroup->GetChildren(), "Height", &E::GetHeight, &E::SetHeight);
    }
    AddLengthProperty(list, "LoadPos", &S::GetLoadPos, &S::SetLoadPos);
    AddLengthProperty(list, "UnloadPos", &S::GetUnloadPos, &S::SetUnloadPos);
    AddBoolProperty(list, "Arrow", &S::GetArrow, &S::SetArrow);
    AddBoolProperty(list, "Legs", &S::GetLegs, &S::SetLegs);
}

void CGLTurnTable::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "Speed", m_fSpeed);
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "LoadPos", m_fLoadPos);
    WriteProfileFloat(strSection, strFile, "UnloadPos", m_fUnloadPos);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileBool(strSection, strFile, "Arrow", GetShowMark1() != 0);
    WriteProfileBool(strSection, strFile, "Legs", m_bLegs != 0);
}

void CGLTurnTable::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLTurnTable;
    using E = CGLElement;
    SyncProfileSpeed(strSection, strFile, "Speed", this, &E::GetSpeed, &E::SetSpeed);
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "LoadPos", this, &S::GetLoadPos, &S::SetLoadPos);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileBool(strSection, strFile, "Arrow", this, &S::SetArrow, true);
    SyncProfileBool(strSection, strFile, "Legs", this, &S::SetLegs, true);
}

void CGLTurnTable::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, TURN_TABLE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

namespace
{
// The colour itself, then the element's state colour (selection, highlight) over it.
void TurnTablePaintElement(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}
} // namespace

void CGLTurnTable::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren && m_pHeldObject1 != nullptr)
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fHeight + 0.013333334f, 0.0f);
        glRotatef(m_fAngle, 0.0f, 1.0f, 0.0f);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
    if (bShape)
    {
        const double L = m_fLength, H = m_fHeight;
        glLoadName(static_cast<GLuint>(m_nId));
        TurnTablePaintElement(this, m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslated(0.0, H - 0.1, 0.0);
        DrawTube(L, 0.1, 24, 1);
        glPopMatrix();
        TurnTablePaintElement(this, m_fColor1R, m_fColor1G, m_fColor1B);
        if (m_bLegs)
        {
            const double w = 2.0 * L / 15.0;
            // The legs stop under the disc: of the full Height their tops would lie in the
            // disc's top face and show through it.
            for (const double z : {-L / 2.0, L / 2.0})
            {
                glPushMatrix();
                glTranslated(0.0, 0.0, z);
                DrawBoxOnBase(w, H - 0.1, w, 1);
                glPopMatrix();
            }
        }
        // Two rails on the table's top along its sides, turning with it.
        glPushMatrix();
        glTranslated(0.0, H, 0.0);
        glRotatef(m_fAngle, 0.0f, 1.0f, 0.0f);
        for (const double z : {-L * 0.6, L * 0.6})
        {
            glPushMatrix();
            glTranslated(0.0, 0.0, z);
            DrawBoxOnBase(1.6 * L, 0.08, 0.04, 1);
            glPopMatrix();
        }
        glPopMatrix();
        // The arrow last: its lines leave the lighting on. It shows also while the view draws
        // every element forced (showing the hidden ones).
        if (GetShowMark1() || IsShowingHiddenElements(pView))
        {
            glPushMatrix();
            glTranslated(0.0, H + 0.026666667, 0.0);
            glRotatef(m_fAngle, 0.0f, 1.0f, 0.0f);
            glColor3f(1.0f, 0.0f, 0.0f);
            DrawArrowLines(2.0 * L / 3.0, 1.0);
            glPopMatrix();
        }
    }
    glPopMatrix();
}
