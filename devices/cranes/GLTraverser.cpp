// The traverser: requests and trips, taking and delivering loads, the stations, the motion
// table, its record, properties and drawing.
#include "devices/cranes/GLTraverser.h"

#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTraverser, CGLElement, 1)

namespace
{
enum : int
{
    TRAVERSER_V1 = 1,          // one speed, no motion record
    TRAVERSER_V2_MOTION = 2,   // + three end values and the motion record
    TRAVERSER_V3_HEIGHTS = 3,  // the car height no longer includes the rails
    TRAVERSER_V4_START = 4,    // + acceleration and slow-start values
    TRAVERSER_V5_PROFILES = 5, // the motion table by profile
    TRAVERSER_VERSION = TRAVERSER_V5_PROFILES,
};
constexpr std::uint32_t kMaxRequests = 100000;

// Defaults of the columns (speed .. slow-end length in archive order), empty then loaded; the
// same values replace bad ones.
constexpr float kTraverserDefaults[CGLTraverser::COLUMN_COUNT] = {
    0.7f, 0.0f, 0.0f, 0.4f, 0.4f, 1.0f, 0.05f, 0.5f, 0.0f, 0.0f, 0.2f, 0.2f, 1.0f, 0.05f};
// Speed, acceleration and deceleration must be above 0; the others only not below 0.
bool TraverserMustBePositive(int nColumn)
{
    const int c = nColumn % CGLTraverser::COL_LOADED;
    return c == CGLTraverser::COL_SPEED || c == CGLTraverser::COL_ACCELERATION ||
           c == CGLTraverser::COL_DECELERATION;
}

} // namespace

CGLTraverser::CGLTraverser()
{
    CGLTraverser::InitializeElement();
}

CGLTraverser::CGLTraverser(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument)
    : CGLTraverser()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLTraverser::~CGLTraverser()
{
    DeleteRequests();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The stations and the loads on the car go with the traverser.
    const CElementList stations[2] = {m_WorkList, m_WorkList2};
    m_WorkList.clear();
    m_WorkList2.clear();
    for (const CElementList& list : stations)
        for (CGLElement* p : list)
            m_pDocument->RemoveElement(p, 1);
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        if (CGLElement* p = *pp)
        {
            *pp = nullptr;
            m_pDocument->RemoveElement(p, 1);
        }
}

CGLElement* CGLTraverser::Create()
{
    std::string strName;
    const int n = NewCopyNumber("TRAVERSER_", strName);
    if (n == 0)
        return nullptr;
    return new CGLTraverser(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLTraverser::InitializeElement()
{
    m_bForward = 0;
    m_nTraverserState = STATE_IDLE;
    m_fCarPosition = 0.55f;
    m_fTraverserBarDiameter = 0.1f;
    m_fTraverserHeight = 0.3f;
    m_fTraverserWidth = 1.1f;
    m_fTraverserLength = 1.1f;
    m_fTraverserPlatformLength = 10.0f;
    m_fTraverserPlatformHeight = 0.1f;
    m_fTraverserPlatformWidth = 0.9f;
    m_nProfileIndex = 0;
    m_nProfileCount = 1;
    m_nTraverserVersion = TRAVERSER_VERSION;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    ResizeMotionProfiles(1, 1);
    ApplyMotionProfiles();
    // A new car has no trip pending: its first step must leave it where it stands.
    SetCarPosition(m_fCarPosition);
    SetColor1(0.5f, 0.1f, 0.5f);
    SetColor2(0.3f, 0.3f, 0.8f);
    SetColor3(0.6f, 0.6f, 0.2f);
}

// ---- The motion table ----

void CGLTraverser::ResizeMotionProfiles(int nCount, int bReset)
{
    const std::size_t n = static_cast<std::size_t>(std::clamp(nCount, 0, MAX_PROFILES));
    for (int c = 0; c < COLUMN_COUNT; ++c)
    {
        m_Columns[c].resize(n, 0.0f);
        if (bReset)
            std::fill(m_Columns[c].begin(), m_Columns[c].end(), kTraverserDefaults[c]);
    }
    m_ProfileDistance.resize(n > 0 ? n + 1 : 0, 0.0f);
    if (bReset)
        std::fill(m_ProfileDistance.begin(), m_ProfileDistance.end(), 0.0f);
}

float CGLTraverser::GetColumnValue(int nColumn) const
{
    const std::vector<float>& a = m_Columns[nColumn];
    return (m_nProfileIndex >= 0 && static_cast<std::size_t>(m_nProfileIndex) < a.size())
               ? a[static_cast<std::size_t>(m_nProfileIndex)]
               : 0.0f;
}

void CGLTraverser::SetColumnValue(int nColumn, float fValue)
{
    std::vector<float>& a = m_Columns[nColumn];
    if (m_nProfileIndex >= 0 && static_cast<std::size_t>(m_nProfileIndex) < a.size())
        a[static_cast<std::size_t>(m_nProfileIndex)] = fValue;
}

int CGLTraverser::ApplyMotionProfiles()
{
    // A count set without resizing may exceed the columns: only profiles every column holds
    // are applied.
    // The motion refuses profiles beyond its own table; their columns are still mended.
    std::size_t n = static_cast<std::size_t>(std::max(m_nProfileCount, 0));
    for (const std::vector<float>& a : m_Columns)
        n = std::min(n, a.size());
    const int nBase = IsCarLoaded() ? COL_LOADED : 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        for (int c = 0; c < COLUMN_COUNT; ++c)
        {
            float& f = m_Columns[c][i];
            if (TraverserMustBePositive(c) ? !(f > 0.0f) : !(f >= 0.0f))
                f = kTraverserDefaults[c];
        }
        m_motion.m_dPosition = m_fCarPosition;
        auto v = [this, i, nBase](int c) { return static_cast<double>(m_Columns[nBase + c][i]); };
        m_motion.SetProfile(v(COL_SPEED), v(COL_ACCELERATION), v(COL_SLOW_START_LENGTH),
                            v(COL_SLOW_START_TIME), v(COL_DECELERATION), v(COL_SLOW_END_LENGTH),
                            v(COL_SLOW_END_TIME), static_cast<int>(i));
    }
    return m_nProfileCount;
}

void CGLTraverser::SetCarPosition(float fPosition)
{
    m_fCarPosition = fPosition;
    // A profile index outside the table reads 0: the car then runs at the default rates
    // rather than crawling.
    const float fSpeed = GetColumnValue(COL_SPEED);
    const float fDecel = GetColumnValue(COL_DECELERATION);
    m_motion.SetSimpleProfile(fSpeed > 0.0f ? fSpeed : kTraverserDefaults[COL_SPEED],
                              fDecel > 0.0f ? fDecel : kTraverserDefaults[COL_DECELERATION],
                              GetColumnValue(COL_SLOW_END_LENGTH),
                              GetColumnValue(COL_SLOW_END_TIME));
    m_motion.m_dPosition = fPosition;
    m_motion.StartMove(fPosition);
}

// ---- Stations ----

int CGLTraverser::AttachStation(CElementList& list, CGLElement* pSection)
{
    if (pSection == nullptr)
        return 0;
    pSection->SetParentDevice(this);
    pSection->SetPlacedDevice(0);
    if (std::find(list.begin(), list.end(), pSection) != list.end())
        return 0;
    list.insert(list.begin(), pSection);
    m_bStationsKnown = false; // a load on the car may be waiting for a station of this name
    return 1;
}

int CGLTraverser::AttachOutputSection(CGLElement* pSection)
{
    return AttachStation(m_WorkList2, pSection);
}

int CGLTraverser::AttachInputSection(CGLElement* pSection)
{
    return AttachStation(m_WorkList, pSection);
}

CGLElement* CGLTraverser::FindStation(const std::string& strName)
{
    if (CGLElement* p = FindElementByName(m_WorkList, strName))
        return p;
    return FindElementByName(m_WorkList2, strName);
}

float CGLTraverser::GetStationPosition(const std::string& strName)
{
    CGLElement* p = FindStation(strName);
    return p != nullptr ? p->GetLocalX() : -1.0f;
}

// The child lists hold the stations: what the car holds are the loads in its two places.
int CGLTraverser::GetWorkCount() const
{
    return (m_pHeldObject1 != nullptr ? 1 : 0) + (m_pHeldObject2 != nullptr ? 1 : 0);
}

// ---- Requests and the step ----

void CGLTraverser::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_listRequests.push_back(pMessage);
}

void CGLTraverser::DeleteRequests()
{
    for (CMessage* p : m_listRequests)
        delete p;
    m_listRequests.clear();
}

bool CGLTraverser::TakeRequest()
{
    if (m_listRequests.empty())
        return false;
    CMessage* p = m_listRequests.front();
    m_listRequests.erase(m_listRequests.begin());
    m_fAux1 = static_cast<float>(p->GetFloatParam("m_fXDestination"));
    m_strDestination = p->GetStringParam("m_strDestinationElementName");
    delete p;
    return true;
}

void CGLTraverser::ResolveStations()
{
    m_pDeliveryStation = m_pHeldObject2 != nullptr ? FindStation(m_strDestination) : nullptr;
    m_pSecondStation =
        m_pHeldObject1 != nullptr ? FindStation(m_pHeldObject1->GetDestination()) : nullptr;
    m_bStationsKnown = true;
}

bool CGLTraverser::DeliverTo(CGLElement*& pPlace, CGLElement* pStation)
{
    CGLElement* pLoad = pPlace;
    if (pLoad == nullptr || pStation == nullptr ||
        !(pLoad->GetLength() < pStation->GetFreeRoom(this, pLoad)))
        return false;
    // A station that refuses after all leaves the load on the car: it is offered again next
    // step rather than lost.
    if (pStation->AddBox(pLoad) == 0)
        return false;
    pPlace = nullptr;
    return true;
}

int CGLTraverser::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !m_bPower)
        return 0;
    if (m_nTraverserState == STATE_IDLE && TakeRequest())
    {
        m_nTraverserState = STATE_FETCHING;
        m_bForward = m_fCarPosition < m_fAux1 ? 1 : 0;
        m_motion.StartMove(m_fAux1);
        m_nExtraFlag = 0;
    }
    if (m_nTraverserState == STATE_FETCHING && !m_listRequests.empty() &&
        m_pHeldObject2 != nullptr && m_nDoubleMode && TakeRequest())
    {
        m_nTraverserState = STATE_FETCHING_SECOND;
        m_motion.StartMove(m_fAux1);
        m_nExtraFlag = 0;
    }
    if (m_nExtraFlag == 0)
    {
        float fBudget = fDt;
        if (m_motion.Advance(&fBudget))
            m_nExtraFlag = 1;
    }
    m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
    if (m_nTraverserState == STATE_CARRYING && m_nExtraFlag == 1)
    {
        if (!m_bStationsKnown)
            ResolveStations();
        if (m_pHeldObject2 != nullptr && DeliverTo(m_pHeldObject2, m_pDeliveryStation) &&
            !m_nDoubleMode)
        {
            m_nTraverserState = STATE_IDLE;
            m_nExtraFlag = 0;
        }
        if (m_nDoubleMode)
        {
            // The second place's load is offered from the same car position, whether or not
            // the first place's load has been taken yet.
            if (m_pHeldObject1 != nullptr)
                DeliverTo(m_pHeldObject1, m_pSecondStation);
            if (m_pHeldObject1 == nullptr && m_pHeldObject2 == nullptr)
            {
                m_nTraverserState = STATE_IDLE;
                m_nExtraFlag = 0;
            }
        }
    }
    return 1;
}

int CGLTraverser::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    auto takeOnCar = [this](CGLElement* p)
    {
        p->SetParentDevice(this);
        p->SetPlacedDevice(0);
        p->SetLocalPosition(0.0f, 0.0f, 0.0f);
    };
    if (!m_nDoubleMode)
    {
        if (m_pHeldObject1 != nullptr || m_pHeldObject2 != nullptr)
            return 0;
        m_pHeldObject2 = pLoad;
    }
    else if (m_pHeldObject2 == nullptr)
    {
        if (m_pHeldObject1 != nullptr)
            return 0;
        // The first load waits on the car for the second.
        m_pHeldObject2 = pLoad;
        takeOnCar(pLoad);
        return 1;
    }
    else if (m_pHeldObject1 == nullptr)
        m_pHeldObject1 = pLoad;
    else
        return 0;
    takeOnCar(pLoad);
    StartTrip();
    return 1;
}

void CGLTraverser::StartTrip()
{
    m_strDestination = m_pHeldObject2->GetDestination();
    m_fAux1 = GetStationPosition(m_strDestination);
    if (m_fAux1 < 0.0f)
    {
        m_nTraverserState = STATE_NO_STATION;
        return;
    }
    m_nTraverserState = STATE_CARRYING;
    ResolveStations();
    m_nExtraFlag = 0;
    m_bForward = m_fAux1 > m_fCarPosition ? 1 : 0;
    m_motion.StartMove(m_fAux1);
}

int CGLTraverser::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // A load given back to the car (an undone delete) sets off again as one taken on does: its
    // deletion left the car idle, which would stand with it for good.
    if (bDone && pChild != nullptr && (pChild == m_pHeldObject1 || pChild == m_pHeldObject2))
        ResumeWithLoadGivenBack();
    return bDone;
}

void CGLTraverser::ResumeWithLoadGivenBack()
{
    if (m_nTraverserState == STATE_IDLE && m_pHeldObject2 != nullptr &&
        (!m_nDoubleMode || m_pHeldObject1 != nullptr))
        StartTrip();
}

int CGLTraverser::ResetForRun()
{
    CGLElement::ResetForRun();
    m_fCarPosition = m_fTraverserLength / 2.0f; // the car stands at the start of its track
    ApplyMotionProfiles();
    // The trip under way is dropped with its request: the first step after the reset must not
    // resume it.
    m_motion.m_dPosition = m_fCarPosition;
    m_motion.StartMove(m_fCarPosition);
    m_nTraverserState = STATE_IDLE;
    m_bForward = 0;
    DeleteRequests();
    m_strDestination.clear();
    m_nExtraFlag = 0;
    return 1;
}

void CGLTraverser::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && (pGone == m_pHeldObject1 || pGone == m_pHeldObject2))
    {
        if (pGone == m_pHeldObject1)
            m_pHeldObject1 = nullptr;
        if (pGone == m_pHeldObject2)
            m_pHeldObject2 = nullptr;
        m_nTraverserState = STATE_IDLE;
        // The car chose the loaded car's rates in its own reset, and the reset then took the
        // load off: the run starts with an empty car, which runs at the empty car's rates.
        if (const CElementRegistryServices* pRegistry = RegistryOf(this);
            pRegistry != nullptr && pRegistry->IsResettingRun())
        {
            ApplyMotionProfiles();
            m_motion.StartMove(m_fCarPosition);
        }
        return;
    }
    if (pGone != nullptr && (pGone == m_pDeliveryStation || pGone == m_pSecondStation))
        m_bStationsKnown = false;
    std::erase(m_WorkList, pGone);
    std::erase(m_WorkList2, pGone);
    CGLElement::OnElementDeleted(pGone);
}

void CGLTraverser::ShowContextMenu()
{
    TrackElementMenu(6, 459, this);
}

// ---- Archive and properties ----

void CGLTraverser::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(TRAVERSER_VERSION, "CGLTraverser");
    ar.Field<std::int32_t>(m_bForward);
    for (float* pf : {&m_fTraverserBarDiameter, &m_fTraverserHeight, &m_fTraverserLength,
                      &m_fTraverserPlatformHeight, &m_fTraverserPlatformLength,
                      &m_fTraverserPlatformWidth, &m_fCarPosition})
        ar.Field(*pf);
    if (!bStoring && nVer < TRAVERSER_V5_PROFILES)
    {
        ResizeMotionProfiles(std::max<int>(1, static_cast<int>(m_Columns[0].size())), 0);
        ar.Field(m_Columns[COL_SPEED][0]);
    }
    ar.Field(m_fTraverserWidth);
    ar.Field<std::int32_t>(m_nTraverserState);
    if (nVer >= TRAVERSER_V2_MOTION)
    {
        if (!bStoring && nVer < TRAVERSER_V5_PROFILES)
            for (int c : {COL_DECELERATION, COL_SLOW_END_LENGTH, COL_SLOW_END_TIME})
                ar.Field(m_Columns[c][0]);
        m_motion.Serialize(ar);
    }
    if (!bStoring && nVer < TRAVERSER_V3_HEIGHTS)
    {
        m_fTraverserHeight += m_fTraverserPlatformHeight;
        m_fTraverserPlatformHeight = m_fTraverserHeight * 0.33333334f;
        SetColor3(0.6f, 0.6f, 0.2f);
    }
    if (!bStoring && nVer == TRAVERSER_V4_START)
        for (int c : {COL_ACCELERATION, COL_SLOW_START_TIME, COL_SLOW_START_LENGTH})
            ar.Field(m_Columns[c][0]);
    else if (!bStoring && nVer < TRAVERSER_V4_START)
    {
        m_Columns[COL_ACCELERATION][0] = m_Columns[COL_DECELERATION][0];
        m_Columns[COL_SLOW_START_TIME][0] = 0.0f;
        m_Columns[COL_SLOW_START_LENGTH][0] = 0.0f;
    }
    if (nVer >= TRAVERSER_V5_PROFILES)
    {
        for (std::vector<float>& a : m_Columns)
            ar.ValueArray(a);
        ar.ValueArray(m_ProfileDistance);
        ar.Field<std::int32_t>(m_nProfileIndex);
        ar.Field<std::int32_t>(m_nProfileCount);
        if (!bStoring)
        {
            for (const std::vector<float>& a : m_Columns)
                if (a.size() > static_cast<std::size_t>(MAX_PROFILES))
                    ThrowDamagedRecord("traverser record",
                                       "a motion column of " + std::to_string(a.size()) +
                                           " profiles",
                                       CArchiveException::generic);
            if (m_ProfileDistance.size() > static_cast<std::size_t>(MAX_PROFILES) + 1)
                ThrowDamagedRecord("traverser record", "too many profile distances",
                                   CArchiveException::generic);
            if (m_nProfileCount < 0 || m_nProfileCount > MAX_PROFILES)
                ThrowDamagedRecord("traverser record",
                                   "profile count " + std::to_string(m_nProfileCount),
                                   CArchiveException::generic);
        }
    }
    if (!bStoring && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    m_bStationsKnown = false;
    if (bStoring)
        ar.WriteObjectList(m_listRequests);
    else
    {
        DeleteRequests();
        const std::uint32_t n = ar.ReadCount();
        if (n > kMaxRequests)
            ThrowDamagedRecord("traverser record", "request queue of " + std::to_string(n),
                               CArchiveException::generic);
        ar.CheckCount(n, 2);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            auto* p = static_cast<CMessage*>(ar.ReadObject(RUNTIME_CLASS(CMessage)));
            ar.ClaimOwnership(p);
            if (p != nullptr)
                m_listRequests.push_back(p);
        }
        if (!IsKnownState(m_nTraverserState))
            ThrowDamagedRecord("traverser record", "state " + std::to_string(m_nTraverserState),
                               CArchiveException::generic);
    }
}

void CGLTraverser::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    using S = CGLTraverser;
    using E = CGLElement;
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
    AddSpeedProperty(list, "Speed", &S::GetSpeedValue, &S::SetSpeedValue);
    AddFloatProperty(list, "TraverserPlatformHeight", &S::GetTraverserPlatformHeight,
                     &S::SetTraverserPlatformHeight);
    AddFloatProperty(list, "TraverserPlatformLength", &S::GetTraverserPlatformLength,
                     &S::SetTraverserPlatformLength);
    AddFloatProperty(list, "TraverserPlatformWidth", &S::GetTraverserPlatformWidth,
                     &S::SetTraverserPlatformWidth);
    AddFloatProperty(list, "TraverserHeight", &S::GetTraverserHeight, &S::SetTraverserHeight);
    AddFloatProperty(list, "TraverserLength", &S::GetTraverserLength, &S::SetTraverserLength);
    AddFloatProperty(list, "TraverserWidth", &S::GetTraverserWidth, &S::SetTraverserWidth);
    AddFloatProperty(list, "TraverserBarDiameter", &S::GetTraverserBarDiameter,
                     &S::SetTraverserBarDiameter);
    AddFloatProperty(list, "HAcceleration", &S::GetHAcceleration, &S::SetHAcceleration);
    AddFloatProperty(list, "HSlowTime", &S::GetHSlowTime, &S::SetHSlowTime);
    AddFloatProperty(list, "HSlowLength", &S::GetHSlowLength, &S::SetHSlowLength);
}

// ---- Drawing ----

namespace
{
// The colour itself, then the element's state colour (selection, highlight) over it.
void TraverserPaintElement(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}
} // namespace

void CGLTraverser::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    const double L = m_fTraverserPlatformLength, H = m_fTraverserPlatformHeight;
    const double D = m_fTraverserBarDiameter, W = m_fTraverserPlatformWidth;
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        TraverserPaintElement(this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawCornerBoxPair(L, H, D, 0.0, 0.0, W, 1); // the two rails, W apart across the track
    }
    // The body and the loads on the car follow their own answers: a car whose body waits for
    // the translucent pass still shows its loads in the opaque one, and that pass draws the body
    // alone.
    if (bShape || bChildren)
    {
        glPushMatrix();
        glTranslated(m_fCarPosition, H, (W + D) / 2.0);
        if (bShape)
        {
            TraverserPaintElement(this, m_fColor2R, m_fColor2G, m_fColor2B);
            // The body stands on the rails rather than centred at their top, so that a load
            // drawn at the body's height rests on it.
            DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
            if (m_nDoubleMode)
            {
                glPushMatrix();
                glTranslated(m_fTraverserLength, 0.0, 0.0);
                DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
                glPopMatrix();
            }
        }
        if (bChildren)
        {
            if (m_pHeldObject1 != nullptr)
            {
                glPushMatrix();
                glTranslated(m_fTraverserLength, m_fTraverserHeight, 0.0);
                m_pHeldObject1->Draw(pView);
                glPopMatrix();
            }
            if (m_pHeldObject2 != nullptr)
            {
                glPushMatrix();
                glTranslated(0.0, m_fTraverserHeight, 0.0);
                if (!m_nDoubleMode)
                    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
                m_pHeldObject2->Draw(pView);
                glPopMatrix();
            }
        }
        glPopMatrix();
    }
    if (bChildren)
        for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
            for (CGLElement* p : *pList)
                if (p != nullptr)
                    p->Draw(pView);
    glPopMatrix();
}
