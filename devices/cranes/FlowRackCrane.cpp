// The rack rules both storage-system cranes share, over the single and the double-carriage crane.
#include "devices/cranes/FlowRackCrane.h"

#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"

#include <type_traits>

#include "platform/Safeguards.h"

template <class TBase> bool CFlowRackCrane<TBase>::AddRackPallet1(CGLElement* pPallet)
{
    return pPallet != nullptr && (PutIntoOwnChute(pPallet) || CGLCrane::AddRackPallet1(pPallet));
}

template <class TBase> bool CFlowRackCrane<TBase>::AddRackPallet2(CGLElement* pPallet)
{
    return pPallet != nullptr && (PutIntoOwnChute(pPallet) || CGLCrane::AddRackPallet2(pPallet));
}

template <class TBase> int CFlowRackCrane<TBase>::AddPalletToRack3(CGLElement* pPallet)
{
    if constexpr (std::is_base_of_v<CGLMultiCrane, TBase>)
        if (pPallet != nullptr && PutIntoOwnChute(pPallet))
            return 1;
    return TBase::AddPalletToRack3(pPallet);
}

template <class TBase> int CFlowRackCrane<TBase>::AddPalletToRack4(CGLElement* pPallet)
{
    if constexpr (std::is_base_of_v<CGLMultiCrane, TBase>)
        if (pPallet != nullptr && PutIntoOwnChute(pPallet))
            return 1;
    return TBase::AddPalletToRack4(pPallet);
}

template <class TBase> bool CFlowRackCrane<TBase>::PutIntoOwnChute(CGLElement* pPallet)
{
    pPallet->SetFlagWord(1, 0);
    if (m_FlowRacks.m_nFlowRackMode == 0)
        return false;
    if (PutIntoChute(pPallet))
        return true;
    // A pallet without a cell of its own (the add-pallet commands give bay and level 0) gets
    // the one the storing rule finds, which may be a chute's cell with a free place: it goes
    // into that chute, as a load stored there does. Put beside the chute on the rack side it
    // would stand in for the chute in the cell table, and a saved model would lose it.
    const bool bNamed = pPallet->m_nBank != 0 && pPallet->m_nBay != 0 && pPallet->m_nLevel != 0;
    return !bNamed && this->ValidateRackLocation(pPallet) && PutIntoChute(pPallet);
}

template <class TBase>
CGLElement* CFlowRackCrane<TBase>::FindRackPalletByBarCode(const std::string& strCode) const
{
    return m_FlowRacks.FindRackPalletByBarCode(*this, strCode);
}

template <class TBase>
bool CFlowRackCrane<TBase>::FindCellForBarCode(const std::string& strCode, int& nBank, int& nBay,
                                               int& nLevel, int bIgnorePending)
{
    return m_FlowRacks.FindChuteForBarcode(*this, strCode, nBank, nBay, nLevel, bIgnorePending) !=
           nullptr;
}

template <class TBase>
bool CFlowRackCrane<TBase>::TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay,
                                     int* pLevel, int nWant, int /*bSkipReserved*/) const
{
    if (!this->IsCellUsable(nBank, nBay, nLevel) ||
        !m_FlowRacks.TestCellContent(this->GetCell(nBank, nBay, nLevel), nWant))
        return false;
    *pBank = nBank;
    *pBay = nBay;
    *pLevel = nLevel;
    return true;
}

template <class TBase>
bool CFlowRackCrane<TBase>::IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const
{
    return m_FlowRacks.IsCellFreeAndEmpty(*this, nBank, nBay, nLevel);
}

template <class TBase> bool CFlowRackCrane<TBase>::TakeOutputSectionName(std::string& strName)
{
    return CFlowRacks::TakeOutputSectionName(*this, strName);
}

template <class TBase>
bool CFlowRackCrane<TBase>::GetLocationText(CGLElement* pLoad, std::string& strOut)
{
    static const std::string kNone;
    return m_FlowRacks.GetLocationText(*this, pLoad != nullptr ? pLoad->m_strBarCode : kNone,
                                       strOut);
}

template <class TBase> void CFlowRackCrane<TBase>::ClearRack()
{
    CFlowRacks::ClearRack(*this);
}

template <class TBase> bool CFlowRackCrane<TBase>::IsBusy()
{
    return CFlowRacks::IsBusy(*this);
}

template <class TBase> CGLElement* CFlowRackCrane<TBase>::FindAnyRetrievalPallet()
{
    return CFlowRacks::FindRandomPallet(*this);
}

template <class TBase>
void CFlowRackCrane<TBase>::DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const
{
    CFlowRacks::DrawRackSide(*this, pallets, pView);
}

template <class TBase> void CFlowRackCrane<TBase>::OnElementDeleted(CGLElement* pGone)
{
    // Left counted, the chute would stay closed to its own bar code for good.
    if (pGone != nullptr)
        m_FlowRacks.ForgetOrderedPallet(*this, pGone);
    TBase::OnElementDeleted(pGone);
}

// ---- Job flow parts ----

template <class TBase> bool CFlowRackCrane<TBase>::StartChuteApproach()
{
    if (!PickPalletForChute())
        return false;
    CGLElement* pChute = this->m_pJobTarget;
    if (pChute == nullptr)
        return false;
    // The bay's far end, where the chute's inlet is.
    this->m_fTravelTarget = static_cast<float>(pChute->m_nBay) * this->m_fRackCellLength;
    this->m_fLiftTarget = this->LevelPosition(pChute->m_nLevel) - this->m_fCraneBaseHeight;
    this->m_nCraneMode = 18;
    this->StartTravel();
    return true;
}

template <class TBase> void CFlowRackCrane<TBase>::ResetFlowRackRun()
{
    this->m_bForkExtended = 1;
    this->m_nForkSide = 1;
    this->m_fPlatformLoadLength = 0.0f;
    m_strGyrdText.clear();
    m_nGyrdWord = 0;
}

template <class TBase> bool CFlowRackCrane<TBase>::ReceiveLoadForCell(CGLElement* pLoad)
{
    if (this->m_pDocument != nullptr)
        this->m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 0, 1, this);
    int nBank = 0, nBay = 0, nLevel = 0;
    if (m_FlowRacks.FindChuteForBarcode(*this, pLoad->m_strBarCode, nBank, nBay, nLevel, 0) !=
        nullptr)
        pLoad->SetLocation(nBank, nBay, nLevel);
    else if (!this->ValidateRackLocation(pLoad))
        return false;
    this->m_pHeldObject2 = pLoad;
    this->PlaceOnPlatform(pLoad);
    this->m_strDestination.clear();
    this->m_nJobBank = pLoad->m_nBank;
    this->m_nJobBay = pLoad->m_nBay;
    this->m_nJobLevel = pLoad->m_nLevel;
    return true;
}

template <class TBase> void CFlowRackCrane<TBase>::AimAtJobPallet()
{
    this->m_fLiftTarget = this->LevelPosition(this->m_nJobLevel) - this->m_fCraneBaseHeight;
    this->m_fTravelTarget = this->TravelPositionOfBayFor(this->m_pJobPallet);
}

template <class TBase> bool CFlowRackCrane<TBase>::TakeForChute(bool bForkTaking)
{
    if (bForkTaking)
    {
        if (this->m_pJobPallet != nullptr)
            this->m_fPlatformLoadLength = this->PalletLoadLength(this->m_pJobPallet);
        return true;
    }
    if (StartChuteApproach())
        this->m_nForkState = 3;
    return false;
}

template <class TBase> bool CFlowRackCrane<TBase>::HandOverTurned(CGLElement* pTarget)
{
    CGLElement* pLoad = this->m_pHeldObject2;
    const float fTurn = pLoad->GetLocalRotationZ();
    pLoad->SetLocalRotationZ(fTurn - 90.0f);
    this->m_pHeldObject2 = nullptr;
    if (!pTarget->AddBox(pLoad))
    {
        // A target that refuses leaves the load on the platform: it is tried again.
        pLoad->SetLocalRotationZ(fTurn);
        this->m_pHeldObject2 = pLoad;
        pLoad->SetParentLink(this);
        return false;
    }
    if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
        pWork->SetPreviousLocation(this->m_strName);
    // Reported once the target has taken it: a refused load is offered again and must not be
    // reported twice.
    if (!this->m_ReportList.empty())
        this->SendReportEvent("FinishShippingToIOSection", pLoad);
    if (this->m_pDocument != nullptr)
        this->m_pDocument->TraceEvent(LogTextPutDown(pLoad->m_strName), 0, 17, this);
    return true;
}

template class CFlowRackCrane<CGLCrane>;
template class CFlowRackCrane<CGLZephMultiCrane>;
