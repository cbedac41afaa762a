// The Y-shaped left/right merging conveyor: geometry, archive record, request queue and the
// job request on arrival.
#include "devices/conveyors/GLLRMergeConveyer2.h"

#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "devices/conveyors/MergeRecordHead.h"
#include "elements/ElementChildList.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLLRMergeConveyer2, CGLLRMergeConveyer, VERSIONABLE_SCHEMA | 2)

namespace
{
constexpr unsigned int kSchemaBaseRecord = 1; // the element record, not the merging conveyor's
constexpr int kStallLimit = 3;

enum : int
{
    LR2_V2_NO_SENSOR = 2,
    LR2_V3_REQUESTS = 3,
    LR2_V4_JOB_GROUP = 4,
    LR2_V5_OWN_RECORD = 5,
    LR2_VERSION = LR2_V5_OWN_RECORD,
};

// The merging conveyor's record, which this class's record follows.
enum : int
{
    MREC_V2_FORMS_CONTROL = 2,
    MREC_V3_SECOND_LOADS = 3,
    MREC_V4_COLOR4 = 4,
    MREC_V5_SIDE_EDGE = 5, // up to 4 the position was the side edge
    MREC_V6_LENGTHS = 6,   // up to 5 the main and outlet lengths were half the total each
    MREC_V7_BRANCH2 = 7,
    MREC_V8_BRANCH2_POINTS = 8,
    MREC_V9_NO_SENSOR = 9,
    MREC_V10_PLC = 10,
    MREC_V11_REQUESTS = 11,
    MREC_V12_JOB_GROUP = 12,
    MREC_VERSION = MREC_V12_JOB_GROUP,
};
// The version word of the left/right merge's record, which this program once wrote in place of
// the merging conveyor's; the merging conveyor's record never carries it for this class.
constexpr int OWN_LR_RECORD_VERSION = 5;
} // namespace

CGLLRMergeConveyer2::CGLLRMergeConveyer2() : CGLLRMergeConveyer(SLeftUninitialised{})
{
    m_Requests.HoldAsLink(this, "CGLLRMergeConveyer2::m_pPriorityElement");
    CGLLRMergeConveyer2::InitializeElement();
}

void CGLLRMergeConveyer2::InitializeElement()
{
    InitializeLRFields();
    // What a new merging conveyor holds beside the left/right merge's initial values: its stored
    // action-time and spacing values (they grow with deleted loads), its third colour, and no
    // job-request group, sensor switch or request queue.
    m_fRoomLength = 0.4f;
    m_fBranchFreedLength = 0.4f;
    SetColor3(0.4f, 0.9f, 0.4f);
    m_strJobRequestGroup.clear();
    m_bNoSensorQueueing = 0;
    m_Requests.Clear();
    m_Requests.m_nStallCounter = 0;
    m_Requests.m_dPriorityLoadX = 0.0;
    // Made as a merging conveyor first, it reads that conveyor's type defaults as well. Its side
    // is not set yet, and only sides 2 and 3 name another section.
    if (!IsCtrlKeyHeld())
        ExchangeMergeSection(*this, 0, "R_MergeConveyer",
                             &CGLLRMergeConveyer2::ExchangeMergingConveyerKeys);
    // Its own initial values follow; the lengths, the angle, the merge-point turn, the second
    // and third forms, Arrow and Legs keep what that section gave.
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fLength = 2.0f;
    m_fSpeed = 0.8f;
    m_fCycleTime = 1.0f;
    m_nForm = 0;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fMainStop = m_fBranchStop = 0.0f;
    m_fMainSensor = m_fBranchSensor = -0.2f;
    LoadTypeDefaults(this); // this class's keys of the shared section, unless Ctrl is held
    UpdateGeometry();
    // The kind number's companion word is not kept: it is a conveyor's member, and nothing reads
    // it for a merge.
}

void CGLLRMergeConveyer2::ExchangeMergingConveyerKeys(const std::string& strSection,
                                                      const std::string& strFile, bool bWrite)
{
    // The merging conveyor's keys of one side, over the fields as this class maps them: its main
    // length is the outlet's, its outlet length the main inlet's, its branch length the branch
    // inlet's.
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    keys.Speed("Speed", m_fSpeed);
    keys.Sizes(*this, m_fOutletLength, m_fMainInletLength, m_fBranchInletLength);
    keys.Float("Main_StopPosition", m_fMainStop);
    keys.Float("Branch_StopPosition", m_fBranchStop);
    keys.Float("Main_SensorPosition", m_fMainSensor);
    keys.Float("Branch_SensorPosition", m_fBranchSensor);
    ExchangeAngleAndLookKeys(keys);
}

// ---- Geometry ----

float CGLLRMergeConveyer2::InletClearance(int, double a, double b) const
{
    return static_cast<float>(-b / std::sin(a));
}

float CGLLRMergeConveyer2::RoomAheadOfMergePoint(bool bOneAtATime) const
{
    (void)bOneAtATime;
    return m_ChildList.empty() ? m_fInletLength[0]
                               : CGLLRMergeConveyer::RoomAheadOfMergePoint(false);
}

void CGLLRMergeConveyer2::SetLength(float fValue)
{
    m_fOutletLength = m_fMainInletLength = fValue / 2.0f;
    m_fLength = fValue;
    UpdateGeometry();
}

float CGLLRMergeConveyer2::GetDistanceToEnd(CGLElement* pLoad)
{
    if (!m_WorkList.empty() && m_WorkList.front() == pLoad)
        return m_fLength - pLoad->GetLocalX();
    return m_fLength;
}

float* CGLLRMergeConveyer2::DimensionField(int nKind)
{
    switch (nKind)
    {
    case 7:
        return &m_fOutletLength;
    case 8:
        return &m_fMainInletLength;
    case 9:
        return &m_fBranchInletLength;
    default:
        return CGLLRMergeConveyer::DimensionField(nKind);
    }
}

int CGLLRMergeConveyer2::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return PutEndGeometry(-m_fOutletLength, m_fHeight, 0.0f, 180.0f, pX, pZ, pY, pTurn);
}

// ---- Archive ----

void CGLLRMergeConveyer2::UpdateChildList(const CElementList& elements)
{
    CGLLRMergeConveyer::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(4, m_Requests.m_Queue, elements);
}

void CGLLRMergeConveyer2::Serialize(CArchive& ar)
{
    if (ar.IsLoading() && ar.GetObjectSchema() == kSchemaBaseRecord)
    {
        CGLElement::Serialize(ar);
        // A newer own version is refused, not read as 5: what it added would be misread.
        const int nVer = ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
        if (nVer < LR2_V5_OWN_RECORD)
            ReadFirstSchemaRecord(ar, nVer);
        else
            SerializeOwnItems(ar);
    }
    else if (ar.IsStoring())
    {
        SettleTakenLoad(); // a load put back is saved queued
        CGLElement::Serialize(ar);
        ar.SerializeVersion(MREC_VERSION, "CGLMergeConveyer");
        SerializeMergeRecordItems(ar, MREC_VERSION);
        ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
        SerializeOwnItems(ar);
    }
    else
    {
        CGLElement::Serialize(ar);
        std::int32_t nVer = 0;
        ar >> nVer;
        if (nVer == OWN_LR_RECORD_VERSION)
        {
            // Written by this program before the record followed the merging conveyor's: the
            // left/right merge's record, then this class's items and the job-request group.
            SerializeLRItems(ar, nVer);
            ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
            SerializeOwnItems(ar);
            ar.Field(m_strJobRequestGroup);
        }
        else
        {
            // A newer record may hold fields this program would misread: it is refused, as the
            // merging conveyor's own reader refuses it.
            CArchive::CheckVersion(nVer, MREC_VERSION, "CGLMergeConveyer");
            SerializeMergeRecordItems(ar, nVer);
            // An own version below 5 carries the old block here too, and it has the last word.
            const int nOwn = ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
            if (nOwn < LR2_V5_OWN_RECORD)
                ReadFirstSchemaRecord(ar, nOwn);
            else
                SerializeOwnItems(ar);
        }
    }
    if (ar.IsLoading())
        m_Requests.ReadLink(); // the priority load a model saved mid-run was waiting for
    m_nVersion = LR2_VERSION;
    UpdateGeometry();
}

void CGLLRMergeConveyer2::SerializeMergeRecordItems(CArchive& ar, int nVer)
{
    // The merging conveyor's record, its fields read as this class maps them: its branch length
    // is the branch inlet's, its main length the outlet's and its outlet length the main inlet's;
    // its spacing value is the freed branch length. The fields the class has no use for (the
    // second branch, the PLC point table, the reserved words and the merge-delay timer) are
    // written as a new merging conveyor has them and dropped when read.
    const bool bStore = ar.IsStoring();
    SerializeMergeRecordHead(ar, *this, Messaging(), nVer < MREC_V2_FORMS_CONTROL);
    std::int32_t nReserved1 = 0;
    ar.Field(nReserved1);
    ar.Field(m_bMergePointRotation);
    ar.Field(m_fMergePointRotationAngle);
    ar.Field(m_fBranchInletLength);
    ar.Field(m_fAngle);
    ar.Field(m_nSide);
    ar.Field(m_nMergePriority);
    ar.Field(m_fBranchFreedLength);
    ar.ObjectList(ListToWrite(*this, 0, m_MergeQueue));
    for (std::size_t k = 0; k < 3; ++k)
        ar.ObjectList(ListToWrite(*this, k + 1, m_BranchFeeders[k]));
    float fMergeDelayTimer = 0.0f; // the class times its delays per inlet
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_nForm2);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_nForm3);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, fMergeDelayTimer);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_bMergeDelay);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_nMaxLoadCount);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_bControlMode);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_fLoadGap);
    ar.Field(nVer, MREC_V2_FORMS_CONTROL, m_bOldFormat, 1);
    if (nVer >= MREC_V3_SECOND_LOADS)
        ar.ObjectList(m_SecondBranchLoads);
    for (float& f : m_afColor4)
        ar.Field(nVer, MREC_V4_COLOR4, f);
    ar.Field(nVer, MREC_V6_LENGTHS, m_fOutletLength);
    ar.Field(nVer, MREC_V6_LENGTHS, m_fMainInletLength);
    float fBranchLength2 = 1.0f, fBranchStop2 = 0.0f, fBranchSensor2 = -0.2f;
    ar.Field(nVer, MREC_V7_BRANCH2, fBranchLength2);
    ar.Field(nVer, MREC_V8_BRANCH2_POINTS, fBranchStop2);
    ar.Field(nVer, MREC_V8_BRANCH2_POINTS, fBranchSensor2);
    ar.Field(nVer, MREC_V9_NO_SENSOR, m_bNoSensorQueueing);
    if (nVer >= MREC_V10_PLC)
    {
        CPLCDeviceInterface table;
        if (bStore)
            CGLMergeConveyer::AddMergePlcPoints(table);
        table.Serialize(ar);
    }
    float fReserved4 = 1.0f;
    std::int32_t nReserved3 = 0;
    ar.Field(nVer, MREC_V10_PLC, fReserved4);
    ar.Field(nVer, MREC_V10_PLC, nReserved3);
    ar.Field(nVer, MREC_V11_REQUESTS, m_Requests.m_nStallCounter);
    ar.Field(nVer, MREC_V11_REQUESTS, m_Requests.m_dPriorityLoadX);
    if (nVer >= MREC_V11_REQUESTS)
        ar.ObjectList(ListToWrite(*this, 4, m_Requests.m_Queue));
    ar.Field(nVer, MREC_V12_JOB_GROUP, m_strJobRequestGroup);
    if (!bStore)
    {
        if (nVer < MREC_V5_SIDE_EDGE)
            m_fPositionY += m_fWidth / 2.0f;
        if (nVer < MREC_V6_LENGTHS)
            m_fOutletLength = m_fMainInletLength = m_fLength / 2.0f;
    }
}

void CGLLRMergeConveyer2::SerializeOwnItems(CArchive& ar)
{
    // The derived geometry is written for readers of the record; reading recomputes it.
    ar.Field(m_fDelayElapsed[0]);
    ar.Field(m_fDelayElapsed[1]);
    for (int k : {1, 0})
    {
        ar.Field(m_fClearance[k]);
        ar.Field(m_fStopOffset[k]);
        ar.Field(m_fSensorOffset[k]);
    }
    ar.Field(m_fInletLength[0]);
    ar.Field(m_fInletLength[1]);
}

void CGLLRMergeConveyer2::ReadFirstSchemaRecord(CArchive& ar, int nVer)
{
    ar.Field(m_bLegs);
    Messaging().Serialize(ar);
    ar.Field(m_bInputRotation);
    ar.Field(m_fInputRotationAngle);
    ar.Field(m_bBranchInputRotation);
    ar.Field(m_fBranchInputRotationAngle);
    ar.Field(m_fBranchStop);
    ar.Field(m_fMainStop);
    ar.Field(m_fMainSensor);
    ar.Field(m_fBranchSensor);
    std::int32_t nReserved = 0;
    ar.Field(nReserved);
    ar.Field(m_bMergePointRotation);
    ar.Field(m_fMergePointRotationAngle);
    ar.Field(m_fBranchInletLength);
    ar.Field(m_fAngle);
    ar.Field(m_nMergePriority);
    ar.Field(m_fBranchFreedLength);
    ar.ObjectList(ListToWrite(*this, 0, m_MergeQueue));
    for (std::size_t k = 0; k < 3; ++k)
        ar.ObjectList(ListToWrite(*this, k + 1, m_BranchFeeders[k]));
    ar.Field(m_nForm2);
    ar.Field(m_nForm3);
    ar.Field(m_fDelayElapsed[0]);
    ar.Field(m_fDelayElapsed[1]);
    ar.Field(m_bMergeDelay);
    ar.Field(m_nMaxLoadCount);
    ar.Field(m_bControlMode);
    ar.Field(m_fLoadGap);
    ar.Field(m_bOldFormat);
    ar.ObjectList(m_SecondBranchLoads);
    ar.Field(m_fOutletLength);
    ar.Field(m_fMainInletLength);
    ar.Field(nVer, LR2_V2_NO_SENSOR, m_bNoSensorQueueing);
    ar.Field(nVer, LR2_V3_REQUESTS, m_Requests.m_nStallCounter);
    ar.Field(nVer, LR2_V3_REQUESTS, m_Requests.m_dPriorityLoadX);
    if (nVer >= LR2_V3_REQUESTS)
        ar.ObjectList(ListToWrite(*this, 4, m_Requests.m_Queue));
    ar.Field(nVer, LR2_V4_JOB_GROUP, m_strJobRequestGroup);
}

// ---- Properties ----

void CGLLRMergeConveyer2::AddClassProperties(CPropertyList& list)
{
    using L = CGLLRMergeConveyer;
    CGLLRMergeConveyer::AddClassProperties(list);
    RemovePropertyByName(list, "ConveyerForm");
    // Replaces the row in its place, as the left/right merge's own outlet length does.
    AddFloatProperty(list, "Length", &L::GetBranchInletLength, &L::SetBranchInletLength);
}

// ---- Room, accepting, run state ----

float CGLLRMergeConveyer2::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    const float fRoom = CGLLRMergeConveyer::GetFreeRoom(pFrom, pLoad);
    if (!m_bControlMode)
        return fRoom;
    return m_Requests.Grant(pFrom, pLoad, fRoom, kStallLimit);
}

float CGLLRMergeConveyer2::PeekFreeRoom(const CGLElement* pFrom) const
{
    // In control mode room is granted for a load only.
    return m_bControlMode ? 0.0f : CGLLRMergeConveyer::PeekFreeRoom(pFrom);
}

void CGLLRMergeConveyer2::OnAccepting(CGLElement* pSender)
{
    m_Requests.Forget(pSender);
}

void CGLLRMergeConveyer2::OnAccepted(CGLElement* pLoad)
{
    if (m_ConnectionList.empty())
        return;
    static const std::string kConnection = "JobRequestConnect1";
    SendJobRequest(kConnection, this, pLoad, 0, m_strJobRequestGroup, true);
}

// The merging conveyor's run reset: the subscriptions go and both queues are emptied (the
// left/right merge keeps its merge queue over a run start; this one does not).
int CGLLRMergeConveyer2::ResetForRun()
{
    CGLLRMergeConveyer::ResetForRun();
    m_MergeQueue.clear();
    m_Requests.Clear();
    return 1;
}

void CGLLRMergeConveyer2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    m_Requests.Forget(pGone);
    CGLLRMergeConveyer::OnElementDeleted(pGone);
}

void CGLLRMergeConveyer2::AppendToWaitingQueue(CGLElement* pLoad)
{
    if (pLoad != nullptr &&
        std::find(m_MergeQueue.begin(), m_MergeQueue.end(), pLoad) == m_MergeQueue.end())
        m_MergeQueue.push_back(pLoad);
}
