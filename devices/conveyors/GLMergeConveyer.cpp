// The merging conveyor's data model: construction, initial values, geometry, the archive record,
// properties, feeder links, commands and values, PLC points and clean-up.
#include "devices/conveyors/GLMergeConveyer.h"

#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/BranchingParts.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "devices/conveyors/MergeRecordHead.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLMergeConveyer, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{

// Versions of the merge record: what each added (older records keep the initial value).
enum : int
{
    MERGE_V1 = 1, // speed and a form code before Legs
    MERGE_V2_FORMS_CONTROL = 2,
    MERGE_V3_SECOND_LOADS = 3,
    MERGE_V4_COLOR4 = 4,
    MERGE_V5_SIDE_EDGE = 5, // up to 4 the position was the side edge
    MERGE_V6_LENGTHS = 6,   // up to 5 main and outlet length were half the total each
    MERGE_V7_BRANCH2 = 7,
    MERGE_V8_BRANCH2_POINTS = 8,
    MERGE_V9_NO_SENSOR = 9,
    MERGE_V10_PLC = 10,
    MERGE_V11_REQUESTS = 11,
    MERGE_V12_JOB_GROUP = 12,
    MERGE_VERSION = MERGE_V12_JOB_GROUP,
};

constexpr std::array<CConveyerPlcPoint, 2> kMergePlcPoints = {{
    {1000006, 1, "\xE3\x83\xA2\xE3\x83\xBC\xE3\x82\xBF\xE9\xA7\x86\xE5\x8B\x95", 0x10000},
    {1000002, 1, "\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x99\xE3\x82\xA2\xE7\x99\xBA\xE9\x80\xB2", 0x100},
}};

// The dimension handle's range; the setting itself takes any angle a branch can meet the line at.
constexpr float kMinBranchAngle = 10.0f;
constexpr float kMaxBranchAngle = 90.0f;

bool MeetsTheMainLine(float fAngle)
{
    return fAngle > 0.0f && fAngle < 180.0f;
}

} // namespace

bool CGLMergeConveyer::EraseOne(CElementList& list, const CGLElement* p)
{
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// ---- Construction ----

CGLMergeConveyer::CGLMergeConveyer()
{
    m_Requests.HoldAsLink(this, "CGLMergeConveyer::m_pPriorityElement");
    CGLMergeConveyer::InitializeElement();
}

CGLMergeConveyer::CGLMergeConveyer(float x, float z, float y, const std::string& strName,
                                   int nNumber, int nSide, CElementDocServices* pDocument)
    : CGLMergeConveyer()
{
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);
    SetPosition(x, z, y);
    SetRightLeft(nSide);
    // The side names the type-defaults section, and the initialisation read it before the side
    // was known: a left or two-sided merge reads its own section now.
    if (nSide != 1)
    {
        LoadTypeDefaults(this);
        UpdateGeometry();
    }
    m_fMergePointRotationAngle = nSide == 2 ? -90.0f : 90.0f;
    if (nSide == 3)
        m_nControlWord = 0;
}

CGLMergeConveyer::~CGLMergeConveyer()
{
    Messaging().Free();
    m_pPlcInterface.reset();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // Each feeder's own link to the merge goes and its highlight with it. Off side 3 the second
    // and third lists hold elements that feed here through their branch outlets. The fields are
    // cleared in place: a feeder's unlink would call back into the lists being walked.
    auto cut = [this](const CElementList& feeders, CGLElement* CGLElement::*pLink)
    {
        for (CGLElement* p : feeders)
            if (p)
            {
                if (p->*pLink == this)
                    p->*pLink = nullptr;
                p->SetHighlight(0);
            }
    };
    cut(m_BranchFeeders, &CGLElement::m_pNextDevice);
    if (m_nSide == 3)
    {
        cut(m_BranchFeeders2, &CGLElement::m_pNextDevice);
    }
    else
    {
        cut(m_BranchFeeders2, &CGLElement::m_pBranchNextDevice);
        cut(m_BranchFeeders3, &CGLElement::m_pBranchNextDevice2);
    }
    // The loads go with the merge, each cut loose first so that its removal does not call back.
    // The second branch's loads go on every side: off side 3 a feeder of the second list puts
    // its loads there too, and left behind they would point at a merge that is gone.
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &m_ChildList, &m_SecondBranchLoads}, true);
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

void CGLMergeConveyer::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeMergeFields();
    m_nKind = 26;
    m_fRoomLength = 0.4f; // the base action-time value
    m_bPower = 1;
    SetColor3(0.4f, 0.9f, 0.4f);
    m_strJobRequestGroup.clear();
    m_bNoSensorQueueing = 0;
    m_nVersion = MERGE_VERSION;
    m_fBranchStop2 = 0.0f;
    m_fBranchSensor2 = -0.2f;
    m_nReserved1 = 0;
    m_fMergePointRotationAngle = 0.0f;
    m_fBranchLength = m_fBranchLength2 = 1.0f;
    m_fMainLength = 1.0f;
    m_fBranchAngle = 90.0f;
    m_fSpacing = 0.4f;
    m_fMergeDelayTimer = 0.0f;
    m_nCapacity = 0;
    m_fGap = 0.03f;
    m_nReserved2 = 0;
    m_nReserved3 = 0;
    m_fReserved4 = 1.0f;
    m_fColor4R = 0.9f;
    m_fColor4G = 0.4f;
    m_fColor4B = 0.4f;
    LoadTypeDefaults(this); // unless Ctrl is held
    UpdateGeometry();
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    AddMergePlcPoints(*m_pPlcInterface);
    if (m_nSide == 3)
        m_nControlWord = 0;
    m_Requests.m_nStallCounter = 0;
    m_Requests.m_dPriorityLoadX = 0.0;
    ClearRequests();
}

void CGLMergeConveyer::AddMergePlcPoints(CPLCDeviceInterface& table)
{
    for (const CConveyerPlcPoint& p : kMergePlcPoints)
        table.AddPLCPoint(p.nId, p.nKind, p.pszName, "", 1);
}

// ---- Geometry ----

void CGLMergeConveyer::UpdateGeometry()
{
    m_fMergeX[INLET_MAIN] = m_fMainLength;
    m_fMergeX[INLET_BRANCH] = m_fBranchLength;
    m_fMergeX[INLET_BRANCH2] = m_fBranchLength2;
    m_fLength = m_fMainLength + m_fOutletLength;
    // A damaged record's angle of 0 or 180 has no sine to divide by: such a merge is laid out as
    // a right-angled one.
    const float fAngle = MeetsTheMainLine(m_fBranchAngle) ? m_fBranchAngle : 90.0f;
    const double theta = fAngle * std::numbers::pi / 180.0;
    const double w2 = m_fWidth / 2.0;
    const float d = static_cast<float>(-w2 / std::tan(theta) - w2 / std::sin(theta));
    m_fEdgeOffset = d;
    const float stops[3] = {m_fMainStop, m_fBranchStop, m_fBranchStop2};
    const float sensors[3] = {m_fMainSensor, m_fBranchSensor, m_fBranchSensor2};
    for (int k = 0; k < 3; ++k)
    {
        const float s = stops[k];
        const float n = sensors[k];
        if (s < -d)
        {
            m_fStopOffset[k] = d + s;
            m_fSensorOffset[k] = n < s ? d + n : d + s;
        }
        else
        {
            m_fStopOffset[k] = m_fSensorOffset[k] = d;
        }
    }
}

void CGLMergeConveyer::SetBranchAngle2(float f)
{
    // Refused at 0 or 180 and beyond: there the branch runs along the main line and the edge
    // offset has no sine or tangent to divide by.
    if (MeetsTheMainLine(f))
        m_fBranchAngle = f;
}

void CGLMergeConveyer::SetLength(float fValue)
{
    m_fMainLength = m_fOutletLength = fValue / 2.0f;
    m_fLength = fValue;
    UpdateGeometry(); // stale merge points would run loads past the new merge point
}

void CGLMergeConveyer::SetRightLeft(int nSide)
{
    m_nSide = nSide;
    m_nKind = nSide == 2 ? 27 : nSide == 3 ? 29 : 26;
}

int CGLMergeConveyer::GetShapeKind()
{
    return m_nSide == 1 ? 10 : m_nSide == 2 ? 11 : m_nSide == 3 ? 13 : 0;
}

int CGLMergeConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return PutEndGeometry(m_fOutletLength, m_fHeight, 0.0f, 0.0f, pX, pZ, pY, pTurn);
}

int CGLMergeConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    GetInputPort(INLET_MAIN, x, y, z, fTurn);
    return PutEndGeometry(x, y, z, fTurn, pX, pZ, pY, pTurn);
}

int CGLMergeConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                              float* pTurn)
{
    return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : 0;
}

int CGLMergeConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                             float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!GetInputPort(nKind, x, y, z, fTurn))
        return 0;
    return PutEndGeometry(x, y, z, fTurn, pX, pZ, pY, pTurn);
}

bool CGLMergeConveyer::GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    y = m_fHeight;
    if (k == INLET_MAIN)
    {
        x = -m_fMainLength;
        z = 0.0f;
        fTurn = 180.0f;
        return true;
    }
    if (k != INLET_BRANCH && !(k == INLET_BRANCH2 && m_nSide == 3))
        return false;
    const bool bPlus = k == INLET_BRANCH && m_nSide != 2;
    const double a = (180.0 - m_fBranchAngle) * std::numbers::pi / 180.0;
    const double dLength = k == INLET_BRANCH ? m_fBranchLength : m_fBranchLength2;
    x = static_cast<float>(std::cos(a) * dLength);
    z = static_cast<float>((bPlus ? 1.0 : -1.0) * std::sin(a) * dLength);
    fTurn = bPlus ? m_fBranchAngle - 180.0f : 180.0f - m_fBranchAngle;
    return true;
}

float CGLMergeConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    // The second branch's handle shows whatever the side.
    const std::optional<float> f = BranchingParts::DimensionLimit(*this, nKind, bUpper, true,
                                                                  kMinBranchAngle, kMaxBranchAngle);
    return f ? *f : CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLMergeConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    float* pField =
        BranchingParts::DimensionHandleField(nKind, &m_fMainLength, &m_fOutletLength,
                                             &m_fBranchLength, &m_fBranchAngle, &m_fBranchLength2);
    if (pField == nullptr)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite)
    {
        // Held to the handle's own limits: a typed angle of 0 or a length below the width would
        // leave no merge area to lay out.
        *pField = std::clamp(fValue, GetDimensionOffset(nKind, 0), GetDimensionOffset(nKind, 1));
        UpdateGeometry();
    }
    return *pField;
}

// ---- Archive ----

void CGLMergeConveyer::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    const CElementList* aLists[] = {&m_WaitingQueue, &m_BranchFeeders, &m_BranchFeeders2,
                                    &m_BranchFeeders3, &m_Requests.m_Queue};
    for (std::size_t k = 0; k < std::size(aLists); ++k)
        m_pUndoSubstitute->KeepCopied(k, *aLists[k], elements);
}

void CGLMergeConveyer::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        SettleTakenLoad(m_WaitingQueue, MERGE_LOAD_MAY_PASS); // a load put back is saved queued
    CGLElement::Serialize(ar);
    // A record newer than this program's is refused, not read as version 12: the fields it added
    // would be read as the next object's.
    const int nVer = ar.SerializeVersion(MERGE_VERSION, "CGLMergeConveyer");
    const bool bStore = ar.IsStoring();
    SerializeMergeRecordHead(ar, *this, Messaging(), nVer < MERGE_V2_FORMS_CONTROL);
    ar.Field(m_nReserved1);
    ar.Field(m_bMergePointRotation);
    ar.Field(m_fMergePointRotationAngle);
    ar.Field(m_fBranchLength);
    ar.Field(m_fBranchAngle);
    ar.Field(m_nSide);
    ar.Field(m_nMergePriority);
    ar.Field(m_fSpacing);
    ar.ObjectList(ListToWrite(*this, 0, m_WaitingQueue));
    ar.ObjectList(ListToWrite(*this, 1, m_BranchFeeders));
    ar.ObjectList(ListToWrite(*this, 2, m_BranchFeeders2));
    ar.ObjectList(ListToWrite(*this, 3, m_BranchFeeders3));
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_nForm2);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_nForm3);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_fMergeDelayTimer);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_bMergeDelay);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_nCapacity);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_bControlMode);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_fGap);
    ar.Field(nVer, MERGE_V2_FORMS_CONTROL, m_nReserved2, 1);
    if (nVer >= MERGE_V3_SECOND_LOADS)
        ar.ObjectList(m_SecondBranchLoads);
    ar.Field(nVer, MERGE_V4_COLOR4, m_fColor4R);
    ar.Field(nVer, MERGE_V4_COLOR4, m_fColor4G);
    ar.Field(nVer, MERGE_V4_COLOR4, m_fColor4B);
    ar.Field(nVer, MERGE_V6_LENGTHS, m_fMainLength);
    ar.Field(nVer, MERGE_V6_LENGTHS, m_fOutletLength);
    ar.Field(nVer, MERGE_V7_BRANCH2, m_fBranchLength2);
    ar.Field(nVer, MERGE_V8_BRANCH2_POINTS, m_fBranchStop2);
    ar.Field(nVer, MERGE_V8_BRANCH2_POINTS, m_fBranchSensor2);
    ar.Field(nVer, MERGE_V9_NO_SENSOR, m_bNoSensorQueueing);
    if (nVer >= MERGE_V10_PLC)
        m_pPlcInterface->Serialize(ar);
    ar.Field(nVer, MERGE_V10_PLC, m_fReserved4);
    ar.Field(nVer, MERGE_V10_PLC, m_nReserved3);
    ar.Field(nVer, MERGE_V11_REQUESTS, m_Requests.m_nStallCounter);
    ar.Field(nVer, MERGE_V11_REQUESTS, m_Requests.m_dPriorityLoadX);
    if (nVer >= MERGE_V11_REQUESTS)
        ar.ObjectList(ListToWrite(*this, 4, m_Requests.m_Queue));
    ar.Field(nVer, MERGE_V12_JOB_GROUP, m_strJobRequestGroup);
    if (!bStore)
    {
        m_Requests.ReadLink();
        SetRightLeft(m_nSide);
        if (nVer < MERGE_V5_SIDE_EDGE)
            m_fPositionY += m_fWidth / 2.0f;
        if (nVer < MERGE_V6_LENGTHS)
            m_fMainLength = m_fOutletLength = m_fLength / 2.0f;
        m_nVersion = MERGE_VERSION;
    }
    UpdateGeometry();
}

// ---- Properties ----

void CGLMergeConveyer::AddClassProperties(CPropertyList& list)
{
    using M = CGLMergeConveyer;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    BranchingParts::AddLegsArrowSpeedRows<M>(list);
    AddLengthProperty(list, "BranchLength", &M::GetBranchLength, &M::SetBranchLength);
    AddFloatProperty(list, "BranchAngle", &M::GetBranchAngle2, &M::SetBranchAngle2);
    AddBoolProperty(list, "InputRotation", &M::GetInputRotation, &M::SetInputRotation);
    AddFloatProperty(list, "InputRotationAngle", &M::GetInputRotationAngle,
                     &M::SetInputRotationAngle);
    AddBoolProperty(list, "BranchInputRotation", &M::GetBranchInputRotation,
                    &M::SetBranchInputRotation);
    AddFloatProperty(list, "BranchInputRotationAngle", &M::GetBranchInputRotationAngle,
                     &M::SetBranchInputRotationAngle);
    AddBoolProperty(list, "MergePointRotation", &M::GetMergePointRotation,
                    &M::SetMergePointRotation);
    AddFloatProperty(list, "MergePointRotationAngle", &M::GetMergePointRotationAngle,
                     &M::SetMergePointRotationAngle);
    BranchingParts::AddMergePointRows<M>(list, true);
}

void CGLMergeConveyer::GetStandardProperties(CPropertyList& list)
{
    using M = CGLMergeConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "Dimention");
    RemovePropertyByName(list, "BarCode");
    const bool bBoth = m_nSide == 3;
    if (!bBoth)
        RemovePropertyByName(list, "Color3");
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &M::GetMainLength, &M::SetMainLength);
    AddLengthProperty(dim, "Length_2", &M::GetOutletLength, &M::SetOutletLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddLengthProperty(dim, "BranchLength", &M::GetBranchLength, &M::SetBranchLength);
    if (bBoth)
    {
        AddLengthProperty(dim, "BranchLength2", &M::GetBranchLength2, &M::SetBranchLength2);
        AddLengthProperty(dim, "Main_StopPosition", &M::GetMainStopPosition,
                          &M::SetMainStopPosition);
        AddLengthProperty(dim, "R_StopPosition", &M::GetBranchStopPosition,
                          &M::SetBranchStopPosition);
        AddLengthProperty(dim, "L_StopPosition", &M::GetBranchStopPosition2,
                          &M::SetBranchStopPosition2);
        AddLengthProperty(dim, "Main_SensorPosition", &M::GetMainSensorPosition,
                          &M::SetMainSensorPosition);
        AddLengthProperty(dim, "R_SensorPosition", &M::GetBranchSensorPosition,
                          &M::SetBranchSensorPosition);
        AddLengthProperty(dim, "L_SensorPosition", &M::GetBranchSensorPosition2,
                          &M::SetBranchSensorPosition2);
    }
    else
    {
        AddLengthProperty(dim, "Main_StopPosition", &M::GetMainStopPosition,
                          &M::SetMainStopPosition);
        AddLengthProperty(dim, "Branch_StopPosition", &M::GetBranchStopPosition,
                          &M::SetBranchStopPosition);
        AddLengthProperty(dim, "Main_SensorPosition", &M::GetMainSensorPosition,
                          &M::SetMainSensorPosition);
        AddLengthProperty(dim, "Branch_SensorPosition", &M::GetBranchSensorPosition,
                          &M::SetBranchSensorPosition);
    }
    AddFloatProperty(dim, "Angle", &M::GetBranchAngle2, &M::SetBranchAngle2);
    if (bBoth)
    {
        CPropertyList& c4 = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
        AddFloatProperty(c4, "R", &M::GetColor4R, &M::SetColor4R);
        AddFloatProperty(c4, "G", &M::GetColor4G, &M::SetColor4G);
        AddFloatProperty(c4, "B", &M::GetColor4B, &M::SetColor4B);
    }
    AddIntProperty(list, "Form2", &M::GetForm2, &M::SetForm2, "Form");
    AddIntProperty(list, "Form3", &M::GetForm3, &M::SetForm3, "Form2");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &M::GetLegs, &M::SetLegs);
}

// ---- Type defaults ----

void CGLMergeConveyer::ExchangeProfileDefaults(int bWrite)
{
    const char* pszSection = m_nSide == 3   ? "MergeConveyer"
                             : m_nSide == 2 ? "L_MergeConveyer"
                                            : "R_MergeConveyer";
    ExchangeMergeSection(*this, bWrite, pszSection, &CGLMergeConveyer::ExchangeProfileKeys);
}

void CGLMergeConveyer::ExchangeProfileKeys(const std::string& strSection,
                                           const std::string& strFile, bool bWrite)
{
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    keys.Speed("Speed", m_fSpeed);
    keys.Sizes(*this, m_fMainLength, m_fOutletLength, m_fBranchLength);
    if (m_nSide == 3)
    {
        keys.Float("BranchLength2", m_fBranchLength2);
        keys.Float("Main_StopPosition", m_fMainStop);
        keys.Float("R_StopPosition", m_fBranchStop);
        keys.Float("L_StopPosition", m_fBranchStop2);
        keys.Float("Main_SensorPosition", m_fMainSensor);
        keys.Float("R_SensorPosition", m_fBranchSensor);
        keys.Float("L_SensorPosition", m_fBranchSensor2);
    }
    else
    {
        keys.Float("Main_StopPosition", m_fMainStop);
        keys.Float("Branch_StopPosition", m_fBranchStop);
        keys.Float("Main_SensorPosition", m_fMainSensor);
        keys.Float("Branch_SensorPosition", m_fBranchSensor);
    }
    // A file's angle goes through the setter's limits, as a typed one does.
    float fAngle = m_fBranchAngle;
    keys.Float("BranchAngle", fAngle);
    SetBranchAngle2(fAngle);
    keys.Bool("MergePointRotation", m_bMergePointRotation);
    keys.Colors(*this, m_nSide == 3);
    if (m_nSide == 3)
        keys.Color(4, m_fColor4R, m_fColor4G, m_fColor4B);
    keys.FormsArrowAndLegs(*this);
}

// ---- Feeder links ----

void CGLMergeConveyer::SetPreviousBranchFeeder(CGLElement* pElement)
{
    m_pPreviousBranchDevice = pElement;
    if (pElement && !Contains(m_BranchFeeders, pElement))
        m_BranchFeeders.push_back(pElement);
}

void CGLMergeConveyer::SetPreviousBranchFeeder2(CGLElement* pElement)
{
    m_pPreviousBranchDevice2 = pElement;
    if (pElement && !Contains(m_BranchFeeders2, pElement))
        m_BranchFeeders2.push_back(pElement);
}

void CGLMergeConveyer::AddFeeder(CGLElement* pFeeder, int nKind, int nInlet)
{
    if (pFeeder == nullptr)
        return;
    // A feeder linked again keeps its place and leaves the last-linked feeder as it was.
    if (m_nSide == 3)
    {
        if (nInlet == 1 && !Contains(m_BranchFeeders, pFeeder))
            SetPreviousBranchFeeder(pFeeder);
        else if (nInlet != 1 && !Contains(m_BranchFeeders2, pFeeder))
            SetPreviousBranchFeeder2(pFeeder);
        return;
    }
    if (nKind >= 0 && nKind <= 2 && nInlet != 0 && !Contains(m_BranchFeeders, pFeeder))
        SetPreviousBranchFeeder(pFeeder);
}

bool CGLMergeConveyer::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 2;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

int CGLMergeConveyer::IsInputOf(CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0;
    if (Contains(m_BranchFeeders, pElement))
        return 1;
    return Contains(m_BranchFeeders2, pElement) ? 2 : 0;
}

int CGLMergeConveyer::RemoveInletLink(CGLElement* pElement)
{
    if (m_pPreviousBranchDevice == pElement)
        m_pPreviousBranchDevice = nullptr;
    return EraseOne(m_BranchFeeders, pElement) ? 1 : 0;
}

int CGLMergeConveyer::RemoveInletLink2(CGLElement* pElement)
{
    if (m_pPreviousBranchDevice2 == pElement)
        m_pPreviousBranchDevice2 = nullptr;
    return EraseOne(m_BranchFeeders2, pElement) ? 1 : 0;
}

bool CGLMergeConveyer::UnlinkFeeder(CGLElement* pElement)
{
    const bool b1 = RemoveInletLink(pElement) != 0;
    const bool b2 = RemoveInletLink2(pElement) != 0;
    if (!(b1 || b2))
        return false;
    pElement->SetHighlight(0);
    return true;
}

// Whatever kind of element asks, it gets the last load of the inlet it feeds or none: a feeder of
// a branch is never answered with the main inlet's load, nor one of the second branch with the
// first branch's.
CGLElement* CGLMergeConveyer::GetTrailingWork(CGLElement* pAsker)
{
    if (pAsker == nullptr)
        return CGLElement::GetTrailingWork(nullptr);
    const CElementList& list = *m_pInlets[InletOf(pAsker)];
    return list.empty() ? nullptr : list.back();
}

// ---- PLC points ----

int CGLMergeConveyer::ReadPLCPoint(int nId, int nLevel)
{
    return CGLConveyer::DriveOutputPoint(kMergePlcPoints, *m_pPlcInterface, nId, nLevel,
                                         m_nControlWord);
}

int CGLMergeConveyer::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPlcInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

int CGLMergeConveyer::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPlcInterface->GetPointTexts(points);
}

// ---- Counts, run reset and clean-up ----

int CGLMergeConveyer::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_WorkList2.size() + m_ChildList.size() +
                            m_SecondBranchLoads.size());
}

int CGLMergeConveyer::ResetForRun()
{
    Messaging().Free();
    m_WaitingQueue.clear();
    m_Taken.pLoad = nullptr; // the queue place noted for a load a worker took is gone with it
    ClearRequests();
    return 1;
}

namespace
{
// The place codes live only in an undo record in memory: they need to be distinct, not fixed.
constexpr int PLACE_SECOND_BRANCH = 6;
constexpr int PLACE_QUEUE_STEP = 10; // above every load place and the attached objects' own
} // namespace

// An attached stopper or sensor is found in its own list, so that an undone deletion puts it back
// there and it is drawn with the merge again.
int CGLMergeConveyer::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (FindAttachedPlace(m_TargetList, pChild, pKind, pIndex))
        return 1;
    return FindMergePlace(*this, m_SecondBranchLoads, m_WaitingQueue, pChild, pKind, pIndex);
}

int CGLMergeConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_ATTACHED)
        return InsertAtMergePlace(*this, m_SecondBranchLoads, m_WaitingQueue, pChild, nKind,
                                  nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    return InsertAttachedAt(m_TargetList, pChild, nIndex);
}

void CGLMergeConveyer::TakeBackReadPart(CGLElement* pPart)
{
    ::TakeBackReadPart(*this, m_TargetList, pPart);
}

void CGLMergeConveyer::OnChildAdded(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    m_TargetList.push_back(pChild);
    pChild->SetPosition(0.0f, pChild->GetPositionZ(), 0.0f);
}

int CGLMergeConveyer::FindMergePlace(CGLElement& merge, const CElementList& secondBranch,
                                     const CElementList& queue, CGLElement* pChild, int* pKind,
                                     int* pIndex)
{
    int nKind = -1, nIndex = 0;
    if (!merge.CGLElement::FindChildPlace(pChild, &nKind, &nIndex))
    {
        const auto it = std::find(secondBranch.begin(), secondBranch.end(), pChild);
        if (pChild == nullptr || it == secondBranch.end())
            return 0;
        nKind = PLACE_SECOND_BRANCH;
        nIndex = static_cast<int>(it - secondBranch.begin());
    }
    if (const auto it = std::find(queue.begin(), queue.end(), pChild); it != queue.end())
        nKind += PLACE_QUEUE_STEP * static_cast<int>(it - queue.begin() + 1);
    return AnswerChildPlace(pKind, pIndex, nKind, nIndex);
}

int CGLMergeConveyer::InsertAtMergePlace(CGLElement& merge, CElementList& secondBranch,
                                         CElementList& queue, CGLElement* pChild, int nKind,
                                         int nIndex)
{
    if (pChild == nullptr || nKind < 0 || merge.FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    auto insertAt = [pChild](CElementList& list, int n)
    {
        const long nAt = std::clamp<long>(n, 0, static_cast<long>(list.size()));
        list.insert(list.begin() + nAt, pChild);
    };
    const int nList = nKind % PLACE_QUEUE_STEP;
    if (nList == PLACE_SECOND_BRANCH)
        insertAt(secondBranch, nIndex);
    else if (!merge.CGLElement::InsertChildAt(pChild, nList, nIndex))
        return 0;
    if (nKind >= PLACE_QUEUE_STEP)
        insertAt(queue, nKind / PLACE_QUEUE_STEP - 1);
    return 1;
}

int CGLMergeConveyer::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    SettleTakenLoad(m_WaitingQueue, MERGE_LOAD_MAY_PASS);
    CGLElement* pTaken = TakeQueuedLoad(m_WaitingQueue, strCode, MERGE_LOAD_MAY_PASS, 0.0f);
    if (pTaken == nullptr)
        return 0;
    if (ppOut)
        *ppOut = pTaken;
    return 1;
}

void CGLMergeConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (m_Taken.pLoad == pGone)
        m_Taken.pLoad = nullptr;
    EraseOne(m_ChildList, pGone);
    EraseOne(m_SecondBranchLoads, pGone);
    EraseOne(m_WaitingQueue, pGone);
    EraseOne(m_TargetList, pGone); // an attached part
    if (m_Requests.m_pPriorityLoad == pGone)
        m_Requests.m_pPriorityLoad = nullptr;
    ForgetRequester(pGone);
    // A feeder that goes for good feeds no more.
    for (CElementList* pFeeders : {&m_BranchFeeders, &m_BranchFeeders2, &m_BranchFeeders3})
        std::erase(*pFeeders, pGone);
    CGLElement::OnElementDeleted(pGone); // main inlet and outlet
}
