#include "devices/loads/PartSink.h"

#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ManagerNotices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPartSink, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SINK_V1 = 1,       // layout floats, Interval, elapsed time, Limit
    SINK_V2_GROUP = 2, // + job-request group
    SINK_V3_MARK = 3,  // + direction mark and its display switch
    SINK_V4_COUNT = 4, // + count limit and accepted count
    SINK_VERSION = SINK_V4_COUNT,
};
const char* const PART_SINK_SECTION = "PartSink";
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
} // namespace

CGLPartSink::CGLPartSink()
{
    CGLPartSink::InitializeElement();
}

CGLPartSink::~CGLPartSink()
{
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        RemoveHeldLoads();
}

void CGLPartSink::InitializeElement()
{
    SetColor1(0.56f, 0.5f, 0.5f);
    m_fLength = 1.0f;
    m_fWidth = 1.0f;
    m_fHeight = 1.7f;
    m_fDXFPositionX = m_fLength;
    m_fDXFPositionY = m_fWidth;
    m_fDXFPositionZ = m_fHeight;
    m_strDestination.clear();
    m_fElapsed = 0.0f;
    m_fInterval = 5.0f;
    m_nAcceptedCount = 0;
    m_nCountLimit = 0;
    m_nDirectionMark = 0;
    m_bMarkVisible = 0;
    m_strJobRequestGroup.clear();
    m_bLimit = 0;
    m_fRemovedLength = m_fLength - m_fLength / 30.0f;
    m_fLayoutHeight = m_fHeight;
    m_fLayoutWidth = m_fWidth - m_fWidth / 30.0f;
    m_fLastX = m_fLength / 30.0f;
    m_fPileHeight = 0.0f;
    m_fLastY = m_fWidth / 30.0f;
    m_nVersion = SINK_VERSION;
    LoadTypeDefaults(this);
}

// ---- Simulation ----

float CGLPartSink::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLPartSink::PeekFreeRoom(pFrom);
}

float CGLPartSink::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (m_bLimit && m_fPileHeight >= m_fHeight)
        return 0.0f;
    return FLT_MAX; // any load fits
}

static_assert(std::is_same_v<decltype(&CGLBox::SetParentDevice), void (CBASEWork::*)(CGLElement*)>);
static_assert(std::is_same_v<decltype(&CGLBox::SetPlacedDevice), void (CGLElement::*)(int)>);
static_assert(std::is_same_v<decltype(&CGLPartSink::GetWorkObject), CGLElement* (CGLElement::*)()>);
static_assert(std::is_same_v<decltype(&CGLConveyer::GetWorkObject), CGLElement* (CGLElement::*)()>);
static_assert(
    std::is_same_v<decltype(&CGLConveyer::AddControlConnection), int (CGLElement::*)(int)>);

int CGLPartSink::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    float h = pLoad->GetHeight();
    // Asked for every load absorbed: the answer is kept per class, not found up the class tree.
    if (AnswerForClass(pLoad->GetRuntimeClass(),
                       [pLoad] { return pLoad->IsKindOf(RUNTIME_CLASS(CGLPallet)); }))
    {
        CGLPallet* pPallet = static_cast<CGLPallet*>(pLoad);
        h = pPallet->GetHeight() * 0.1f;
        pPallet->SetDrawLift(0.0f);
    }
    // The text is made only for a trace that is listened to.
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    NotifyShippingManagers(this, pLoad);
    SignalFlowControllers1(this);
    pLoad->SetPosition(0.0f, m_fPileHeight, 0.0f);
    m_fPileHeight += h;
    // A plain box from the plain conveyor it is located at, which takes no control connection,
    // to a sink of this class, which answers for itself as its work object: only its location
    // and link change. Nearly every load a line absorbs.
    CGLElement* pLeft = pLoad->m_pParentDevice;
    if (&typeid(*pLoad) == &typeid(CGLBox) && pLeft != nullptr &&
        pLeft == pLoad->m_apLocationHolder[0] && &typeid(*pLeft) == &typeid(CGLConveyer) &&
        &typeid(*this) == &typeid(CGLPartSink))
    {
        CGLBox* pBox = static_cast<CGLBox*>(pLoad);
        pBox->MoveToNextHolder(this);
        pBox->m_bPlacedDevice = 0;
    }
    else
    {
        pLoad->SetParentDevice(this);
        pLoad->SetPlacedDevice(0);
    }
    m_WorkList.push_back(pLoad);
    ++m_nAcceptedCount;
    if (m_nCountLimit != 0 && m_nAcceptedCount >= m_nCountLimit)
    {
        SetSelected(1);
        if (m_pDocument != nullptr)
            m_pDocument->StopSimulation(1, 0); // the current step completes
    }
    return 1;
}

bool CGLPartSink::TakesLoadsQuietly() const
{
    // An arrival tells the watchers connected to the sink alone; a kind derived from it may do
    // more.
    return typeid(*this) == typeid(CGLPartSink) && HasNoLinks();
}

int CGLPartSink::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    WakeFromRest(); // the walk steps it again: the rest is over
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    m_fElapsed += fDt;
    if (m_fElapsed >= m_fInterval)
    {
        m_fElapsed = 0.0f;
        if (!m_WorkList.empty())
        {
            CGLElement* pNewest = m_WorkList.back();
            m_fLastX = pNewest->GetPositionX();
            m_fPileHeight = pNewest->GetPositionZ();
            m_fLastY = pNewest->GetPositionY();
            m_fRemovedLength += pNewest->GetLength();
            // It stays held until the document removes it and tells the sink.
            if (m_pDocument != nullptr)
                m_pDocument->RemoveElementLater(pNewest);
        }
    }
    if (m_bLogChildCount && nFlag == 1 && m_pDocument != nullptr)
        m_pDocument->AppendRecordField(m_strName + "_BOX_COUNT," +
                                       std::to_string(m_WorkList.size()));
    // Until the next removal is due it only counts: loads it accepts meanwhile wait for that.
    if (m_pDocument != nullptr && m_pDocument->GetRestSubSteps() != 0 && m_bLogChildCount == 0)
        m_Rest.TryBegin(*this, m_fElapsed, fDt, [this](float f) { return f >= m_fInterval; });
    return 1;
}

void CGLPartSink::RemoveHeldLoads()
{
    while (!m_WorkList.empty())
    {
        CGLElement* p = m_WorkList.back();
        m_WorkList.pop_back();
        if (p == nullptr)
            continue;
        p->SetLock(0);
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr); // the sink is letting go of it already
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 0);
    }
}

int CGLPartSink::ResetForRun()
{
    WakeFromRest();
    RemoveHeldLoads();
    m_fRemovedLength = m_fLayoutHeight = m_fLayoutWidth = 1.0f;
    m_fElapsed = m_fLastX = m_fPileHeight = m_fLastY = 0.0f;
    m_nAcceptedCount = 0;
    m_strDestination.clear();
    return 1;
}

// ---- Reference points ----

void CGLPartSink::ShowContextMenu()
{
    TrackElementMenu(8, 459, this);
}

void CGLPartSink::UpdateReferencePoints()
{
    // The frame the sink is drawn in, from the model: drawing only reads it, and workers ask in
    // their steps. A sink on the floor turned about the height axis alone, as nearly every one
    // is, needs no frame matrix; any other takes the whole chain of its holders.
    if (IsAttached() || m_fRotationX != 0.0f || m_fRotationY != 0.0f)
    {
        const double aLocal[3][2] = {
            {m_fLength / 2.0, m_fWidth / 2.0}, {0.0, m_fWidth / 2.0}, {m_fLength / 2.0, 0.0}};
        for (int n = 0; n < 3; ++n)
        {
            CVect3f p(aLocal[n][0], 0.0, aLocal[n][1]);
            LocalToWorld(p);
            m_aRefPoints[n][0] = static_cast<float>(p.x);
            m_aRefPoints[n][1] = static_cast<float>(p.y);
            m_aRefPoints[n][2] = static_cast<float>(p.z);
        }
        return;
    }
    const double a = m_fRotationZ * kDegToRad;
    auto world = [&](int n, double lx, double ly)
    {
        m_aRefPoints[n][0] = static_cast<float>(GetLocalX() + lx * std::cos(a) + ly * std::sin(a));
        m_aRefPoints[n][1] = m_fPositionZ;
        m_aRefPoints[n][2] = static_cast<float>(m_fPositionY - lx * std::sin(a) + ly * std::cos(a));
    };
    world(0, m_fLength / 2.0, m_fWidth / 2.0);
    world(1, 0.0, m_fWidth / 2.0);
    world(2, m_fLength / 2.0, 0.0);
}

void CGLPartSink::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    UpdateReferencePoints();
    if (pX)
        *pX = m_aRefPoints[0][0];
    if (pZ)
        *pZ = m_aRefPoints[0][1];
    if (pY)
        *pY = m_aRefPoints[0][2];
}

void CGLPartSink::GetBoxMin(float* pX, float* pZ, float* pY)
{
    UpdateReferencePoints();
    const float* p1 = m_aRefPoints[0];
    const float* p2 = m_aRefPoints[1];
    const float* p3 = m_aRefPoints[2];
    float x = p1[0], z = p1[1], y = p1[2];
    switch (m_nDirectionMark)
    {
    case 1:
        x = p2[0], z = p2[1], y = p2[2];
        break;
    case 2:
        x = p3[0], z = p3[1], y = p3[2];
        break;
    case 3:
        x = 2.0f * p1[0] - p2[0], z = p3[1], y = 2.0f * p1[2] - p2[2];
        break;
    case 4:
        x = 2.0f * p1[0] - p3[0], z = p3[1], y = 2.0f * p1[2] - p3[2];
        break;
    default:
        break;
    }
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}

void CGLPartSink::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
}

// ---- Archive, properties and type defaults ----

void CGLPartSink::Serialize(CArchive& ar)
{
    WakeFromRest(); // the count stored is what the skipped sub-steps made
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SINK_VERSION, "CGLPartSink");
    for (float* pf : {&m_fLastX, &m_fPileHeight, &m_fLastY, &m_fRemovedLength, &m_fLayoutHeight,
                      &m_fLayoutWidth, &m_fInterval, &m_fElapsed})
        ar.Field(*pf);
    ar.Field<std::int32_t>(m_bLimit);
    ar.Field(nVer, SINK_V2_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, SINK_V3_MARK, m_nDirectionMark);
    ar.Field<std::int32_t>(nVer, SINK_V3_MARK, m_bMarkVisible);
    ar.Field<std::int32_t>(nVer, SINK_V4_COUNT, m_nCountLimit);
    ar.Field<std::int32_t>(nVer, SINK_V4_COUNT, m_nAcceptedCount);
}

void CGLPartSink::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    using S = CGLPartSink;
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
    AddBoolProperty(list, "Limit", &S::GetLimit, &S::SetLimit);
    AddBoolProperty(list, "LogChildElementCount", &S::GetLogChildElementCount,
                    &S::SetLogChildElementCount);
}

void CGLPartSink::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using S = CGLPartSink;
    AddBoolProperty(list, "Limit", &S::GetLimit, &S::SetLimit);
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
}

void CGLPartSink::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileBool(strSection, strFile, "Limit", m_bLimit != 0);
    WriteProfileFloat(strSection, strFile, "ProcessTime", m_fInterval);
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
}

void CGLPartSink::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLPartSink;
    using E = CGLElement;
    SyncProfileBool(strSection, strFile, "Limit", this, &S::SetLimit, false);
    SyncProfileFloat(strSection, strFile, "ProcessTime", this, &S::GetInterval, &S::SetInterval);
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
}

void CGLPartSink::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, PART_SINK_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

void CGLPartSink::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The loads follow the children answer, not the body's: a translucent sink, whose body waits
    // for the translucent pass, still shows what it holds in the opaque one.
    if (bChildren)
        for (CGLElement* p : m_WorkList)
        {
            if (p == nullptr)
                continue;
            glPushMatrix();
            glTranslatef(p->GetLength() / 2.0f, m_fHeight * 0.05f, p->GetWidth() / 2.0f);
            p->Draw(pView);
            glPopMatrix();
        }
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        if (DrawingDataHoldsData(m_pDXFData))
            DrawDrawingData(pView); // scaled to the sink's size
        else
        {
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            glPushMatrix();
            glTranslatef(m_fLength / 2.0f, 0.0f, m_fWidth / 2.0f);
            DrawBoxOnBase(m_fLength, m_fHeight * 0.05, m_fWidth, 1); // base plate
            glPopMatrix();
            glPushMatrix();
            glTranslatef(0.05f, 0.0f, 0.05f);
            DrawBoxOnBase(0.1, m_fHeight, 0.1, 1); // post
            glPopMatrix();
        }
        if (m_bMarkVisible)
        {
            glColor3f(0.7f, 0.0f, 0.0f);
            glPushMatrix();
            glTranslatef(m_fLength / 2.0f, 0.2f, m_fWidth / 2.0f);
            if (m_nDirectionMark >= 2)
                glRotatef(-90.0f * static_cast<float>(m_nDirectionMark - 1), 0.0f, 1.0f, 0.0f);
            if (m_nDirectionMark != 0)
                glTranslatef(-m_fLength / 2.0f, 0.0f, 0.0f);
            DrawFlatArrow(0.2, 0.3462);
            glPopMatrix();
        }
    }
    glPopMatrix();
}
