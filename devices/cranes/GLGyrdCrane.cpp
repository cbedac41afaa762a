// The storage-system crane: the base crane with flow racks of chutes in its lowest levels.
#include "devices/cranes/GLGyrdCrane.h"

#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <cmath>

#include "platform/Safeguards.h"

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
    m_bForkExtended = 1;
    m_nForkSide = 1;
    m_fPlatformLoadLength = 0.0f;
    m_strGyrdText.clear();
    m_nGyrdWord = 0;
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

int CGLGyrdCrane::BuildFlowRacks()
{
    return m_FlowRacks.Build(*this);
}

void CGLGyrdCrane::RemoveFlowRacks()
{
    m_FlowRacks.Remove(*this);
}

// ---- Chutes and transfers ----

CGLShootConveyer* CGLGyrdCrane::FindChuteForBarcode(const std::string& strCode, int& nBank,
                                                    int& nBay, int& nLevel,
                                                    int bIgnorePending) const
{
    return m_FlowRacks.FindChuteForBarcode(*this, strCode, nBank, nBay, nLevel, bIgnorePending);
}

bool CGLGyrdCrane::FindCellForBarCode(const std::string& strCode, int& nBank, int& nBay,
                                      int& nLevel, int bIgnorePending)
{
    return FindChuteForBarcode(strCode, nBank, nBay, nLevel, bIgnorePending) != nullptr;
}

int CGLGyrdCrane::PutIntoChute(CGLElement* pLoad)
{
    return CFlowRacks::PutIntoChute(*this, pLoad);
}

int CGLGyrdCrane::MakeTransferMessage(CGLElement* pPallet, CGLElement* pChute)
{
    return CFlowRacks::MakeTransferMessage(*this, pPallet, pChute);
}

int CGLGyrdCrane::RequestTransferForChute(CGLElement* pChute)
{
    return m_FlowRacks.RequestTransferForChute(*this, pChute);
}

CGLElement* CGLGyrdCrane::FindRackPalletByBarCode(const std::string& strCode) const
{
    return m_FlowRacks.FindRackPalletByBarCode(*this, strCode);
}

CGLElement* CGLGyrdCrane::FindAnyRetrievalPallet()
{
    return CFlowRacks::FindRandomPallet(*this);
}

bool CGLGyrdCrane::AddRackPallet1(CGLElement* pPallet)
{
    if (pPallet == nullptr)
        return false;
    pPallet->SetFlagWord(1, 0);
    if (m_FlowRacks.m_nFlowRackMode != 0 && PutIntoChute(pPallet))
        return true;
    return CGLCrane::AddRackPallet1(pPallet);
}

bool CGLGyrdCrane::AddRackPallet2(CGLElement* pPallet)
{
    if (pPallet == nullptr)
        return false;
    pPallet->SetFlagWord(1, 0);
    if (m_FlowRacks.m_nFlowRackMode != 0 && PutIntoChute(pPallet))
        return true;
    return CGLCrane::AddRackPallet2(pPallet);
}

// ---- Cells ----

bool CGLGyrdCrane::TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel,
                            int nWant, int /*bSkipReserved*/) const
{
    if (!IsCellUsable(nBank, nBay, nLevel) ||
        !m_FlowRacks.TestCellContent(GetCell(nBank, nBay, nLevel), nWant))
        return false;
    *pBank = nBank;
    *pBay = nBay;
    *pLevel = nLevel;
    return true;
}

bool CGLGyrdCrane::IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const
{
    return m_FlowRacks.IsCellFreeAndEmpty(*this, nBank, nBay, nLevel);
}

bool CGLGyrdCrane::GetLocationText(CGLElement* pLoad, std::string& strOut)
{
    static const std::string kNone;
    return m_FlowRacks.GetLocationText(*this, pLoad != nullptr ? pLoad->m_strBarCode : kNone,
                                       strOut);
}

void CGLGyrdCrane::ClearRack()
{
    CFlowRacks::ClearRack(*this);
}

bool CGLGyrdCrane::IsBusy()
{
    return CFlowRacks::IsBusy(*this);
}

void CGLGyrdCrane::DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const
{
    CFlowRacks::DrawRackSide(*this, pallets, pView);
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

bool CGLGyrdCrane::TakeOutputSectionName(std::string& strName)
{
    return CFlowRacks::TakeOutputSectionName(*this, strName);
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
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    const float fCell = m_fRackCellLength;
    m_fTravelTarget =
        static_cast<float>(m_pJobPallet->m_nBay) * fCell - fCell / 2 +
        (m_nTrackMode == 2 ? PalletLoadLength(m_pJobPallet) / 2 : m_fCranePlatformLength / 2);
    return 1;
}

// ---- Loads handed in, the rack and the chutes ----

bool CGLGyrdCrane::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject2 != nullptr)
        return false;
    if (m_FlowRacks.m_nFlowRackMode == 0)
        return CGLCrane::TakeLoad(pLoad);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 2, 1, this);
    int nBank = 0, nBay = 0, nLevel = 0;
    if (FindChuteForBarcode(pLoad->m_strBarCode, nBank, nBay, nLevel, 0) != nullptr)
        pLoad->SetLocation(nBank, nBay, nLevel);
    else if (!ValidateRackLocation(pLoad))
        return false;
    m_pHeldObject2 = pLoad;
    PlaceOnPlatform(pLoad);
    m_strDestination.clear();
    m_nJobBank = pLoad->m_nBank;
    m_nJobBay = pLoad->m_nBay;
    m_nJobLevel = pLoad->m_nLevel;
    m_fTravelTarget = TravelPositionOfBay();
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    m_nCraneMode = 6;
    StartTravel();
    return true;
}

bool CGLGyrdCrane::HandOverTurned(CGLElement* pTarget)
{
    CGLElement* pLoad = m_pHeldObject2;
    const float fTurn = pLoad->GetLocalRotationZ();
    pLoad->SetLocalRotationZ(fTurn - 90.0f);
    m_pHeldObject2 = nullptr;
    if (!pTarget->AddBox(pLoad))
    {
        // A target that refuses leaves the load on the platform: it is tried again.
        pLoad->SetLocalRotationZ(fTurn);
        m_pHeldObject2 = pLoad;
        pLoad->SetParentLink(this);
        return false;
    }
    if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
        pWork->SetPreviousLocation(m_strName);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextPutDown(pLoad->m_strName), 2, 17, this);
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
    if (StartForkTake())
    {
        if (m_pJobPallet != nullptr)
            m_fPlatformLoadLength = PalletLoadLength(m_pJobPallet);
        return true;
    }
    if (StartChuteApproach())
        m_nForkState = 3;
    return false;
}

bool CGLGyrdCrane::StartChuteApproach()
{
    if (!TakeJobPalletOntoPlatform())
        return false;
    CGLElement* pChute = m_pJobTarget;
    if (pChute == nullptr)
        return false;
    // The bay's far end, where the chute's inlet is.
    m_fTravelTarget = static_cast<float>(pChute->m_nBay) * m_fRackCellLength;
    m_fLiftTarget = LevelPosition(pChute->m_nLevel) - m_fCraneBaseHeight;
    m_nCraneMode = 18;
    StartTravel();
    return true;
}

// ---- CLocTable ----

void CLocTable::Serialize(CArchive& ar)
{
    ar.Field(m_strText1);
    ar.Field(m_strText2);
}
