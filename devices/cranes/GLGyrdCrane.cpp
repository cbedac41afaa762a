// The storage-system crane: the base crane with flow racks of chutes in its lowest levels.
#include "devices/cranes/GLGyrdCrane.h"

#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <cmath>

#include "platform/Safeguards.h"

// Versionable: the record's own version word, not the class schema, tells its layout.
IMPLEMENT_SERIAL(CGLGyrdCrane, CGLCrane, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLocTable, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterGyrdCraneClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLGyrdCrane>();
    reg.Add<CLocTable>();
}

CGLGyrdCrane::CGLGyrdCrane()
{
    m_FlowRacks.SetDefaults();
    m_nTrackMode = 1;
}

void CGLGyrdCrane::InitializeElement()
{
    // The crane's defaults end with its "Crane" section; the storage-system values follow it.
    CGLCrane::InitializeElement();
    m_FlowRacks.SetDefaults();
    SetTrackMode(1);
    m_strGyrdText.clear();
    m_nGyrdWord = 0;
}

void CGLGyrdCrane::Serialize(CArchive& ar)
{
    CGLCrane::Serialize(ar);
    bool bUpgrade = false;
    m_FlowRacks.Serialize(ar, bUpgrade);
    if (bUpgrade)
        CFlowRacks::UpgradeChutes(*this);
}

int CGLGyrdCrane::ResetForRun()
{
    const int n = CGLCrane::ResetForRun();
    ResetFlowRackRun();
    return n;
}

// ---- Settings ----

void CGLGyrdCrane::SetFlowRackCapacity(int n)
{
    if (n > 0)
        m_FlowRacks.m_nFlowRackCapacity = n;
}

void CGLGyrdCrane::SetFlowRackSpeed(float f)
{
    if (f > 0.0f)
        m_FlowRacks.m_fFlowRackSpeed = f;
}

int CGLGyrdCrane::SetFlowRackLevelsClamped(int n)
{
    return m_FlowRacks.SetLevelsClamped(*this, n);
}

void CGLGyrdCrane::SetFlowRackFirstLength(float f)
{
    if (f >= 0.0f)
        m_FlowRacks.m_fFlowRackFirstLength = f;
}

void CGLGyrdCrane::SetFlowRackEndLength(float f)
{
    if (f >= 0.0f)
        m_FlowRacks.m_fFlowRackEndLength = f;
}

void CGLGyrdCrane::SetFlowRackLevels(int n)
{
    if (n >= 0)
        m_FlowRacks.m_nFlowRackLevels = n;
}

// ---- Chutes and transfers ----

CGLShootConveyer* CGLGyrdCrane::FindChuteForBarcode(const std::string& strCode, int& nBank,
                                                    int& nBay, int& nLevel,
                                                    int bIgnorePending) const
{
    return m_FlowRacks.FindChuteForBarcode(*this, strCode, nBank, nBay, nLevel, bIgnorePending);
}

int CGLGyrdCrane::MakeTransferMessage(CGLElement* pPallet, CGLElement* pChute)
{
    return CFlowRacks::MakeTransferMessage(*this, pPallet, pChute);
}

int CGLGyrdCrane::RequestTransferForChute(CGLElement* pChute)
{
    return m_FlowRacks.RequestTransferForChute(*this, pChute);
}

// ---- Jobs ----

int CGLGyrdCrane::ReceiveJobMessage(CMessage* pMessage, float fDt, int nFlag, CGLElement* pOrigin)
{
    if (pMessage == nullptr)
        return 0;
    const int nType = pMessage->GetIntParam("m_nMessageType");
    if (nType != 7 && nType != 8)
        return CGLCrane::ReceiveJobMessage(pMessage, fDt, nFlag, pOrigin);
    m_nJobMessageType = nType;
    if (!(nType == 7 ? MakeTransferRetrieval(pMessage) : MakeTransferStoring(pMessage)))
        return 0;
    StartTravel();
    return 1;
}

int CGLGyrdCrane::MakeTransferRetrieval(CMessage* pMessage)
{
    return pMessage != nullptr ? CFlowRacks::MakeTransferRetrieval(*this, *pMessage) : 0;
}

int CGLGyrdCrane::MakeTransferStoring(CMessage* pMessage)
{
    return pMessage != nullptr ? CFlowRacks::MakeTransferStoring(*this, *pMessage) : 0;
}

int CGLGyrdCrane::MakeRetrievalJob(CMessage* pMessage)
{
    const CMessage& m = *pMessage;
    CGLElement* pTarget = CFlowRacks::ChooseRetrievalTarget(*this);
    if (pTarget == nullptr)
    {
        SetCraneMode(0);
        return 0;
    }
    SetCraneMode(CFlowRacks::AsChute(pTarget) != nullptr ? 17 : 13);
    m_pJobTarget = pTarget;
    ReadCraneTarget(m);
    if (!TakeRetrievalPallet(m))
        return 0;
    AimAtJobPallet();
    return 1;
}

// ---- Loads handed in, the rack and the chutes ----

bool CGLGyrdCrane::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject2 != nullptr)
        return false;
    if (m_FlowRacks.m_nFlowRackMode == 0)
        return CGLCrane::TakeLoad(pLoad);
    if (!ReceiveLoadForCell(pLoad))
        return false;
    m_fTravelTarget = TravelPositionOfBay();
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    m_nCraneMode = 6;
    StartTravel();
    return true;
}

bool CGLGyrdCrane::SendFinishStoring()
{
    // Hand-overs to an IO section (14) or a chute (18) measure the load's length; everything
    // else, the put-down into the rack and the chutes among it, is the base crane's.
    const bool bArrived = m_bTravelArrived && m_bLiftArrived;
    if ((m_nCraneMode == 14 || m_nCraneMode == 18) && bArrived && m_pJobTarget != nullptr)
    {
        CGLElement* pLoad = m_pHeldObject2;
        if (pLoad == nullptr)
            return true;
        const float fRoom = m_pJobTarget->GetFreeRoom(this, pLoad);
        // An IO section needs more room than the load's length, a chute that length.
        const bool bFits =
            m_nCraneMode == 14 ? pLoad->m_fLength < fRoom : !(pLoad->m_fLength > fRoom);
        if (!bFits)
            return true;
        if (StartForkPut())
            return true;
        if (HandOverTurned(m_pJobTarget))
            SetCraneMode(19);
        m_nForkState = 3;
        return true;
    }
    return CGLCrane::SendFinishStoring();
}

bool CGLGyrdCrane::TakeFromRack()
{
    if (!m_bTravelArrived || !m_bLiftArrived)
        return false;
    if (m_nCraneMode != 17)
        return CGLCrane::TakeFromRack();
    // The chute gone, the pallet stays in its cell as for a retrieval whose exit is gone; one
    // already taken out goes back in with the crane's step.
    if (m_pJobTarget == nullptr)
    {
        if (m_pHeldObject2 == nullptr)
            EndRetrievalWithoutTarget();
        return true;
    }
    return TakeForChute(StartForkTake());
}

// ---- CLocTable ----

void CLocTable::Serialize(CArchive& ar)
{
    ar.Field(m_strText1);
    ar.Field(m_strText2);
}
