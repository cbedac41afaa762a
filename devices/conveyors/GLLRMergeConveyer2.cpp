// The Y-shaped left/right merging conveyor: geometry, archive record, request queue and the
// job request on arrival.
#include "devices/conveyors/GLLRMergeConveyer2.h"

#include "elements/ElementChildList.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLLRMergeConveyer2, CGLLRMergeConveyer, VERSIONABLE_SCHEMA | 2)

namespace
{
constexpr unsigned int kSchemaBaseRecord = 1; // before the left/right merge's record
constexpr int kStallLimit = 3;

enum : int
{
    LR2_V2_NO_SENSOR = 2,
    LR2_V3_REQUESTS = 3,
    LR2_V4_JOB_GROUP = 4,
    LR2_V5_OWN_RECORD = 5,
    LR2_VERSION = LR2_V5_OWN_RECORD,
};
} // namespace

CGLLRMergeConveyer2::CGLLRMergeConveyer2()
{
    UpdateGeometry(); // the base built it with its own clearances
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
    if (pX)
        *pX = -m_fOutletLength;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
        *pTurn = 180.0f;
    return 1;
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
        const int nVer = ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
        if (nVer < LR2_V5_OWN_RECORD)
            ReadFirstSchemaRecord(ar, nVer);
        else
            SerializeOwnItems(ar);
    }
    else
    {
        CGLLRMergeConveyer::Serialize(ar);
        ar.SerializeVersion(LR2_VERSION, "CGLLRMergeConveyer2");
        SerializeOwnItems(ar);
        ar.Field(m_strJobRequestGroup);
    }
    m_nVersion = LR2_VERSION;
    UpdateGeometry();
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
    std::int32_t nNoSensorQueueing = 0; // every load of this merge queues at its sensor
    ar.Field(nVer, LR2_V2_NO_SENSOR, nNoSensorQueueing);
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

int CGLLRMergeConveyer2::ResetForRun()
{
    m_Requests.Clear();
    return CGLLRMergeConveyer::ResetForRun();
}

void CGLLRMergeConveyer2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    m_Requests.Forget(pGone);
    CGLLRMergeConveyer::OnElementDeleted(pGone);
}

void CGLLRMergeConveyer2::AppendExpectedLoad(CGLElement* pLoad)
{
    if (pLoad != nullptr &&
        std::find(m_MergeQueue.begin(), m_MergeQueue.end(), pLoad) == m_MergeQueue.end())
        m_MergeQueue.push_back(pLoad);
}
