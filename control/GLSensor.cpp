// The photoelectric sensor: load detection on its parent, the on- and off-delay steps, its job
// requests and trace, its PLC point, archive record, values and drawing.
#include "control/GLSensor.h"

#include "data/PLCDeviceInterface.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLSolids.h"
#include "geometry/Segment2D.h"
#include "kernel/MessageParam.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLSensor, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SENSOR_V1 = 1,
    SENSOR_V2_TYPE = 2,     // + sensor type
    SENSOR_V3_MANAGER = 3,  // the delay timer lives in the document's timer manager
    SENSOR_V4_PLC_BEAM = 4, // + PLC point table, beam mode
    SENSOR_V5_SYNC = 5,     // + sync mode, sync time, time of switching ON
    SENSOR_VERSION = SENSOR_V5_SYNC,
};
constexpr std::uint32_t kSensorPoint = 1000001;
const char* const SAVED_LOAD_LINK = "CGLSensor::m_pSavedElement";
const std::string JOB_ON = "JobRequestConnect1";
const std::string JOB_OFF = "JobRequestConnect2";
} // namespace

CGLSensor::CGLSensor()
{
    CGLSensor::InitializeElement();
}

CGLSensor::~CGLSensor()
{
    if (m_pSavedLoad && m_pDocument && !m_pDocument->IsClosing())
        AddLinkPair(SAVED_LOAD_LINK, nullptr);
}

void CGLSensor::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = SENSOR_VERSION;
    m_bPlacedDevice = 0; // moves are turned into the parent's frame
    SetColor1(0.0f, 0.7f, 0.0f);
    SetColor2(0.0f, 0.7f, 0.0f);
    SetColor3(0.8f, 0.5f, 0.0f);
    m_SensingColor[0] = 0.9f;
    m_SensingColor[1] = 0.0f;
    m_SensingColor[2] = 0.0f;
    m_fLength = 0.02f;
    m_fHeight = 0.02f;
    SetColorState(0);
    m_pSavedLoad = nullptr;
    m_fSpeed = 3.0f;
    m_dBeamHeight = 0.0;
    m_nSensorState = 0;
    m_nSensorType = 0;
    m_nTimerId = 0;
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    m_pPlcInterface->AddPLCPoint(kSensorPoint, 0, "光電管スイッチ機能", "", 1);
    m_pLinkedElement = nullptr;
    m_bBeamMode = 0;
    m_bSyncMode = 0;
    m_fSyncTime = 3.0f;
}

void CGLSensor::SetColorState(int nState)
{
    switch (nState)
    {
    case 0:
        SetColor1(m_fColor2R, m_fColor2G, m_fColor2B);
        break;
    case 1:
        SetColor1(m_fColor3R, m_fColor3G, m_fColor3B);
        break;
    case 2:
        SetColor1(m_SensingColor[0], m_SensingColor[1], m_SensingColor[2]);
        break;
    default:
        break;
    }
}

void CGLSensor::SetBeam(double x0, double y0, double x1, double y1, double dHeight)
{
    m_aBeam[0] = x0;
    m_aBeam[1] = y0;
    m_aBeam[2] = x1;
    m_aBeam[3] = y1;
    m_dBeamHeight = dHeight;
}

// ---- The delay timer ----

CTimerManager* CGLSensor::Timers()
{
    CElementDocServices* pDoc = m_pDocument;
    return pDoc ? pDoc->GetTimerManager() : nullptr;
}

void CGLSensor::GetCreatedNames(std::vector<std::string>& /*names*/)
{
    if (CTimerManager* pTimers = Timers())
    {
        m_nTimerId = pTimers->AddTimer(this, CTimer::FLAG_OWNER_POWER | CTimer::FLAG_PARENT_POWER);
        pTimers->SetTimerLimit(this, m_nTimerId, m_fSpeed);
    }
}

void CGLSensor::SetSpeed(float fValue)
{
    m_fSpeed = fValue;
    if (CTimerManager* pTimers = Timers())
        pTimers->SetTimerLimit(this, m_nTimerId, m_fSpeed);
}

void CGLSensor::RestartTimer(float fDt)
{
    if (CTimerManager* pTimers = Timers())
        pTimers->StartTimer(this, m_nTimerId, fDt, 0);
}

void CGLSensor::ResetTimer()
{
    if (CTimerManager* pTimers = Timers())
        pTimers->StopTimer(this, m_nTimerId, 0);
}

bool CGLSensor::IsTimerExpired()
{
    CTimerManager* pTimers = Timers();
    return m_nTimerId > 0 && pTimers && pTimers->IsTimerExpired(this, m_nTimerId) == 1;
}

// ---- Archive ----

void CGLSensor::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SENSOR_VERSION, "CGLSensor");
    if (ar.IsLoading() && nVer < SENSOR_V3_MANAGER)
    {
        CTimer old; // the delay timer of the oldest records, replaced by a manager timer
        old.Serialize(ar);
    }
    for (float& f : m_SensingColor)
        ar.Field(f);
    ar.Field(m_strJobText);
    ar.Field(m_nSensorState);
    if (ar.IsStoring())
        ar.WriteObject(m_pLinkedElement);
    else
        m_pLinkedElement = dynamic_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    ar.Field(nVer, SENSOR_V2_TYPE, m_nSensorType);
    if (nVer >= SENSOR_V3_MANAGER)
    {
        ar.Field(m_nTimerId);
        CElementDocServices* pDoc = ar.m_pElementDocument;
        CTimerManager* pTimers = pDoc ? pDoc->GetTimerManager() : nullptr;
        CTimerManager scratch; // without a document the timer record is read and dropped
        (pTimers ? *pTimers : scratch).SerializeElementTimers(ar, this);
    }
    else if (ar.m_pElementDocument)
    {
        // An old record's timer ran regardless of power.
        m_pDocument = ar.m_pElementDocument;
        if (CTimerManager* pTimers = Timers())
        {
            m_nTimerId = pTimers->AddTimer(this, 0);
            pTimers->SetTimerLimit(this, m_nTimerId, m_fSpeed);
        }
    }
    if (nVer >= SENSOR_V4_PLC_BEAM)
        m_pPlcInterface->Serialize(ar);
    ar.Field(nVer, SENSOR_V4_PLC_BEAM, m_bBeamMode);
    ar.Field(nVer, SENSOR_V5_SYNC, m_bSyncMode);
    ar.Field(nVer, SENSOR_V5_SYNC, m_fSyncTime);
    ar.Field(nVer, SENSOR_V5_SYNC, m_OnTime);
    m_nVersion = SENSOR_VERSION;
    if (ar.IsLoading())
    {
        // The load of the previous step came back with the element's link pair: a model saved
        // mid-run goes on seeing it, its delay running on rather than starting again.
        m_pSavedLoad = nullptr;
        const std::string strLink = m_strName + ":" + SAVED_LOAD_LINK;
        for (const CLinkInfo* p : m_ConnectionList)
            if (p != nullptr && p->m_strName == strLink)
                m_pSavedLoad = p->m_pElement;
    }
}

// ---- Properties and values ----

void CGLSensor::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddBoolProperty(list, "Busy", &CGLSensor::IsSensorOn, &CGLSensor::SetBusy);
    AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &CGLElement::SetSpeed);
}

void CGLSensor::GetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "Busy,BOOL", "Speed,FLOAT"};
}

void CGLSensor::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "Speed,FLOAT"};
}

int CGLSensor::GetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "Power")
        param.SetBool(GetPower());
    else if (strName == "Speed")
        param.SetFloat(m_fSpeed);
    else if (strName == "Busy")
        param.SetBool(IsSensorOn());
    else
        return 0;
    return 1;
}

int CGLSensor::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "Power")
        SetPower(param.GetBool());
    else if (strName == "Speed")
        SetSpeed(static_cast<float>(param.GetDouble()));
    else
        return 0;
    return 1;
}

// ---- PLC ----

int CGLSensor::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPlcInterface->GetPointTexts(points);
}

int CGLSensor::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPlcInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

int CGLSensor::GetPLCSignalBit(int nId)
{
    if (nId != static_cast<int>(kSensorPoint))
        return -1;
    const auto nValue = static_cast<int>(m_pPlcInterface->GetPLCValue(kSensorPoint));
    if (m_nSensorState & SENSOR_STATE_LATCH)
        return nValue;
    return nValue == 0 ? 1 : 0;
}

// ---- Detection ----

CGLElement* CGLSensor::FindOverhangingLoad(float x)
{
    for (CGLElement* pPrev :
         {m_pParentDevice->m_pPreviousDevice, m_pParentDevice->m_pPreviousDevice2,
          m_pParentDevice->m_pPreviousDevice3, m_pParentDevice->m_pPreviousDevice4})
    {
        if (pPrev == nullptr)
            continue;
        double dOverhang = 0.0;
        pPrev->GetEndGap(&dOverhang, 0);
        // The first reaching element ends this walk only: an empty one still leaves the next
        // element's rear load to be looked for.
        if (dOverhang >= x)
            return pPrev->GetLeadingWork(this);
    }
    return nullptr;
}

CGLElement* CGLSensor::DetectLoad()
{
    if (m_bBeamMode)
    {
        CQoremuDoc* pDoc = DocumentOf(m_pDocument);
        if (pDoc == nullptr)
            return nullptr;
        const CSegment2D beam(CPoint2D{m_aBeam[0], m_aBeam[1]}, CPoint2D{m_aBeam[2], m_aBeam[3]});
        return pDoc->FindLoadCrossingSegment(beam, m_dBeamHeight);
    }
    const float x = GetLocalX();
    CGLElement* pLoad = m_pParentDevice->FindWorkAtX(x);
    if (pLoad == nullptr)
        pLoad = FindOverhangingLoad(x);
    if (pLoad == nullptr)
        pLoad = FindRearLoadOverNext(this, x);
    if (pLoad == nullptr)
        return nullptr;
    const float fBase = m_pParentDevice->GetHeight();
    if (fBase > m_fPositionZ)
        return nullptr;
    return fBase + pLoad->GetHeight() >= m_fPositionZ ? pLoad : nullptr;
}

// ---- The step ----

void CGLSensor::SetSavedLoad(CGLElement* pLoad)
{
    if (pLoad == m_pSavedLoad)
        return;
    m_pSavedLoad = pLoad;
    // The link pair lets the model tell the sensor when the load is deleted.
    AddLinkPair(SAVED_LOAD_LINK, pLoad);
}

void CGLSensor::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pSavedLoad)
        m_pSavedLoad = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLSensor::Latch(bool bOn)
{
    const bool bLatched = (m_nSensorState & SENSOR_STATE_LATCH) != 0;
    if (bOn == bLatched)
        return;
    if (bOn)
    {
        m_nSensorState |= SENSOR_STATE_LATCH;
        SensorOn();
    }
    else
    {
        m_nSensorState &= ~SENSOR_STATE_LATCH;
        SensorOff();
    }
}

int CGLSensor::TransferStep(float fDt, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    if (m_pParentDevice == nullptr)
        return 1;
    CGLElement* pSaved = m_pSavedLoad;
    CGLElement* pCurrent = DetectLoad();
    const bool bLatched = (m_nSensorState & SENSOR_STATE_LATCH) != 0;
    if (m_nSensorType == 0)
    {
        if (pCurrent)
        {
            if (pSaved == nullptr)
                SetColorState(1);
            else if (pSaved != pCurrent)
            {
                Latch(false);
                SetColorState(0);
            }
            if (pSaved != pCurrent)
            {
                SetSavedLoad(pCurrent);
                RestartTimer(fDt);
            }
            if (GetPower() && IsTimerExpired())
            {
                Latch(true);
                SetColorState(2);
            }
        }
        else if (pSaved)
        {
            Latch(false);
            SetColorState(0);
            SetSavedLoad(nullptr);
            ResetTimer();
        }
        else
        {
            SetColorState(0);
            if (bLatched)
            {
                Latch(false);
                ResetTimer();
            }
        }
    }
    else if (m_nSensorType == 1)
    {
        if (pCurrent)
        {
            if (pSaved == nullptr)
            {
                SetSavedLoad(pCurrent);
                SetColorState(2);
                Latch(true);
                ResetTimer();
            }
            else
                SetSavedLoad(pCurrent);
        }
        else
        {
            if (pSaved)
            {
                SetColorState(2);
                RestartTimer(fDt);
                SetSavedLoad(nullptr);
            }
            if (IsTimerExpired())
            {
                Latch(false);
                SetColorState(0);
            }
        }
    }
    return 1;
}

void CGLSensor::SensorOn()
{
    if (m_bSyncMode)
        m_OnTime = CDateTime::GetCurrentTime();
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent("Sensor On", 0, 14, this);
    m_nSensorState |= SENSOR_STATE_OUTPUT;
    SendJobRequest(JOB_ON, this, m_pParentDevice, 0, m_strJobText, true);
}

void CGLSensor::SensorOff()
{
    // The rest would go to the document's sync delay, which waits for nothing: only the trace
    // hears of it.
    if (m_bSyncMode && m_pDocument && m_pDocument->IsTraceListening())
    {
        const double dElapsed = (CDateTime::GetCurrentTime().m_dt - m_OnTime.m_dt) * 86400.0;
        if (m_fSyncTime > dElapsed)
        {
            m_pDocument->TraceEvent(qtext::Format("sync time %f", m_fSyncTime - dElapsed), 0, 14,
                                    this);
        }
    }
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent("Sensor Off", 0, 14, this);
    m_nSensorState &= ~SENSOR_STATE_OUTPUT;
    SendJobRequest(JOB_OFF, this, m_pParentDevice, 0, m_strJobText, true);
}

int CGLSensor::ResetForRun()
{
    if (CTimerManager* pTimers = Timers())
        pTimers->ResetTimer(this, m_nTimerId);
    SetSavedLoad(nullptr);
    SetColorState(0);
    m_nSensorState = 0;
    return 1;
}

// ---- Placement ----

void CGLSensor::MoveBy(float dx, float dz, float dy)
{
    if (m_pParentDevice == nullptr)
    {
        CGLElement::MoveBy(dx, dz, dy);
        return;
    }
    // The move comes in the world's axes: turned into the parent's (its heading and its
    // parent's), whose X runs along the conveyor, as the stopper turns it; a sensor whose
    // placed-device flag is set moves in its own axes.
    float x = 0.0f, y = 0.0f;
    TurnMoveIntoParent(this, dx, dy, x, y);
    if (m_bBeamMode)
    {
        SetLocalX(GetLocalX() + x);
        m_fPositionZ += dz;
        m_fPositionY += y;
        return;
    }
    SetLocalX(std::clamp(GetLocalX() + x, 0.0f, m_pParentDevice->GetLength()));
}

// Where the sensor stands: its parent answers for an element placed on it (a conveyor turns the
// sensor's place along it into the model's frame).
void CGLSensor::GetPlacedPosition(float* pX, float* pZ, float* pY)
{
    if (m_pParentDevice == nullptr)
    {
        CGLElement::GetPlacedPosition(pX, pZ, pY);
        return;
    }
    double x = 0.0, z = 0.0, y = 0.0;
    m_pParentDevice->GetPositionAsDouble(this, &x, &z, &y);
    if (pX)
        *pX = static_cast<float>(x);
    if (pZ)
        *pZ = static_cast<float>(z);
    if (pY)
        *pY = static_cast<float>(y);
}

// The output point is worked out when asked, the same point a draw would capture, so that a run
// without a view still has it and drawing changes nothing.
float CGLSensor::GetPlacedPositionX()
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    GetPlacedPosition(&x, &z, &y);
    return x;
}

float CGLSensor::GetPlacedPositionZ()
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    GetPlacedPosition(&x, &z, &y);
    return z;
}

float CGLSensor::GetPlacedPositionY()
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    GetPlacedPosition(&x, &z, &y);
    return y;
}

// The view's focus asks this of an element on a parent: it finds the sensor where it stands.
float CGLSensor::GetWorldPositionX(int /*nIndex*/)
{
    return GetPlacedPositionX();
}

float CGLSensor::GetWorldPositionZ(int /*nIndex*/)
{
    return GetPlacedPositionZ();
}

float CGLSensor::GetWorldPositionY(int /*nIndex*/)
{
    return GetPlacedPositionY();
}

float CGLSensor::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == 2 && (bUpper == 0 || bUpper == 1))
        return bUpper ? 10.0f : 0.1f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

// ---- Drawing ----

void CGLSensor::ShowContextMenu()
{
    ShowPopupMenu396(3, this);
}

void CGLSensor::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
