// The storage-system crane on the double-carriage crane: its record, the flow racks' rules on
// carriage 1's job, the spans of the rack and the job makers of the planned jobs.
#include "devices/cranes/GLGyrdCrane2.h"

#include "control/GLIOSection2.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementProperty.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLGyrdCrane2, CGLZephMultiCrane, VERSIONABLE_SCHEMA | 1)

void RegisterGyrdCrane2Classes(CRuntimeRegistry& reg)
{
    reg.Add<CGLGyrdCrane2>();
}

namespace
{
// The record is its version word and the same fields in every version.
constexpr int GYRD2_VERSION = 1;
} // namespace

CGLGyrdCrane2::CGLGyrdCrane2()
{
    CGLGyrdCrane2::InitializeElement();
}

void CGLGyrdCrane2::InitializeElement()
{
    m_FlowRacks.SetDefaults();
    m_FlowRacks.m_nGyrdVersion = GYRD2_VERSION;
    SetTrackMode(1);
    m_strGyrdText.clear();
    m_nGyrdWord = 0;
    m_nSpanCount = 3;
    m_nSpanCellCount = 4;
    CollectDisabledCells();
    m_nBayCount = 12;
    RestoreDisabledCells();
    RebuildCells();
    RebuildBaySections();
}

void CGLGyrdCrane2::Serialize(CArchive& ar)
{
    CGLZephMultiCrane::Serialize(ar);
    CFlowRacks& f = m_FlowRacks;
    // The version word is written as 1 and not looked at when read.
    ar.SerializeVersion(GYRD2_VERSION, CArchive::EVERY_VERSION, "CGLGyrdCrane2");
    ar.Field(f.m_nFlowRackMode);
    ar.Field(f.m_fFlowRackEndLength);
    ar.Field(f.m_fFlowRackFirstLength);
    ar.Field(f.m_nFlowRackLevels);
    ar.Field(f.m_fFlowRackSlope);
    ar.Field(f.m_fFlowRackSpeed);
    ar.Field(f.m_nFlowRackCapacity);
    ar.Field(f.m_nGyrdOption);
    ar.Field(f.m_nChuteStoring);
    ar.Field(m_nSpanCount);
    ar.Field(m_nSpanCellCount);
    if (ar.IsLoading())
    {
        // Counts from the file size loops and the bay sections: keep them in range.
        if (f.m_nFlowRackLevels < 0 || f.m_nFlowRackLevels > MAX_COUNT ||
            f.m_nFlowRackCapacity < 0 || f.m_nFlowRackCapacity > MAX_COUNT)
            ThrowDamagedRecord("CGLGyrdCrane2", "flow-rack count out of range");
        if (m_nSpanCount < 0 || m_nSpanCount > MAX_SPANS || m_nSpanCellCount < 0 ||
            m_nSpanCellCount > MAX_SPANS)
            ThrowDamagedRecord("CGLGyrdCrane2", "span count out of range");
        // The bay sections are the ones the base record holds: the spans read give new ones
        // only at the next rebuild.
        f.m_nGyrdVersion = GYRD2_VERSION;
    }
}

int CGLGyrdCrane2::ResetForRun()
{
    CGLZephMultiCrane::ResetForRun();
    ResetFlowRackRun();
    return 1;
}

void CGLGyrdCrane2::GetStandardProperties(CPropertyList& list)
{
    using G = CGLGyrdCrane2;
    CGLZephMultiCrane::GetStandardProperties(list);
    AddIntProperty(list, "SpanCount", &G::GetSpanCount, &G::SetSpanCount);
    AddIntProperty(list, "SpanCellCount", &G::GetSpanCellCount, &G::SetSpanCellCount);
}

void CGLGyrdCrane2::AddClassProperties(CPropertyList& list)
{
    using G = CGLGyrdCrane2;
    CGLZephMultiCrane::AddClassProperties(list);
    AddIntProperty(list, "SpanCount", &G::GetSpanCount, &G::SetSpanCount);
    AddIntProperty(list, "SpanCellCount", &G::GetSpanCellCount, &G::SetSpanCellCount);
}

void CGLGyrdCrane2::RebuildBaySections()
{
    // Equal spans, whatever the Form; they are not compared with the bay count.
    const int nSpans = std::clamp(m_nSpanCount, 0, MAX_SPANS);
    m_BaySections.assign(static_cast<std::size_t>(nSpans),
                         static_cast<float>(m_nSpanCellCount) * m_fRackCellLength);
    m_fWidth = m_fRackCellWidth;
    m_fLength = m_nBayCount * m_fRackCellLength;
}

// ---- Jobs ----

int CGLGyrdCrane2::ReceiveCarriageJob(CMessage* pMessage, int nCarriage)
{
    if (pMessage == nullptr)
        return 0;
    const int nType = nCarriage == 0
                          ? (m_nJobMessageType = pMessage->GetIntParam("m_nMessageType"))
                          : (m_nJobMessageType2 = pMessage->GetIntParam("m_nMessageType2"));
    int nResult = 0;
    switch (nType)
    {
    case 3:
        nResult = MakeRetrievalJobFor(pMessage, nCarriage);
        break;
    case 6:
        nResult = MakeRetrievalWithReturnJobFor(pMessage, nCarriage);
        break;
    case 2:
        nResult = MakeStoringJobFor(pMessage, nCarriage);
        break;
    case 9:
        nResult = MakeEscapeJobFor(pMessage, nCarriage, 15);
        break;
    case 10:
        nResult = MakeEscapeJobFor(pMessage, nCarriage, 16);
        break;
    default:
        // Transfers are carriage 1's, whichever carriage was asked.
        if (m_nJobMessageType == 8)
            nResult = CFlowRacks::MakeTransferStoring(*this, *pMessage);
        else if (m_nJobMessageType == 7)
            nResult = CFlowRacks::MakeTransferRetrieval(*this, *pMessage);
        break;
    }
    if (!nResult)
        return 0;
    StartTravel();
    return 1;
}

int CGLGyrdCrane2::MakeRetrievalJobFor(CMessage* pMessage, int nCarriage)
{
    // Carriage 2's half of a pair retrieval is the double-carriage crane's: on carriage 1's
    // fields it would restart carriage 1's job, and carriage 2's pallet would never be fetched.
    if (nCarriage == 1)
        return CGLZephMultiCrane::MakeRetrievalJobFor(pMessage, 1);
    const CMessage& m = *pMessage;
    CGLElement* pTarget = CFlowRacks::ChooseRetrievalTarget(*this);
    // Carriage 1's state alone: the crane base's SetCraneMode would also drop the load on
    // carriage 2's platform.
    if (pTarget == nullptr)
    {
        m_nCraneMode = 0;
        return 0;
    }
    m_nCraneMode = CFlowRacks::AsChute(pTarget) != nullptr ? 17 : 13;
    m_pJobTarget = pTarget;
    TakeOutputTurnOf(pTarget);
    ReadCraneTarget1(m);
    if (!TakeRetrievalPallet(m))
        return 0;
    AimAtJobPallet();
    return 1;
}

void CGLGyrdCrane2::TakeOutputTurnOf(const CGLElement* pSection)
{
    // The exit drawn for carriage 1 takes its turn among the exits, as the one carriage 1 chooses
    // in turn does: carriage 2's exit of a pair is then the next free one in turn. It could
    // otherwise be the exit carriage 1's pallet was drawn to while both stood empty, and wait
    // there behind that pallet for good with the other exit free.
    int nTurn = 0;
    for (CGLElement* p : m_IOSectionList)
    {
        auto* pOut = dynamic_cast<CGLIOSection2*>(p);
        if (pOut == nullptr || !p->m_bPower || pOut->GetDirection() != 1)
            continue;
        ++nTurn;
        if (p == pSection)
        {
            m_nNextOutputNo = nTurn;
            return;
        }
    }
}

// ---- Loads handed in and transfers ----

bool CGLGyrdCrane2::TakeLoad(CGLElement* pLoad)
{
    if (m_FlowRacks.m_nFlowRackMode == 0)
        return CGLZephMultiCrane::TakeLoad(pLoad);
    // A second load while platform 1 holds one would replace it: it stays where it is.
    if (pLoad == nullptr || m_pHeldObject2 != nullptr)
        return false;
    if (!ReceiveLoadForCell(pLoad))
        return false;
    m_nTargetBank = pLoad->m_nBank;
    m_fTravelTarget = TravelPositionOfBay();
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    m_nCraneMode = 6;
    m_bWaitingForLoad = 0;
    StartTravel();
    return true;
}

bool CGLGyrdCrane2::SendFinishStoring()
{
    const bool bArrived = IsTravelDone(0);
    CGLElement* pLoad = m_pHeldObject2;
    if ((m_nCraneMode == 14 || m_nCraneMode == 18) && bArrived && m_pJobTarget != nullptr)
    {
        if (pLoad == nullptr)
            return true;
        // The section or chute takes the load across: its width must fit the room.
        if (pLoad->m_fWidth > m_pJobTarget->GetFreeRoom(this, pLoad))
            return true;
        if (StartForkPutFor(0))
            return true;
        if (HandOverTurned(m_pJobTarget))
            ClearJob1();
        m_nForkState = 3;
        return true;
    }
    if (m_nCraneMode == 6 && bArrived && pLoad != nullptr)
    {
        if (StartForkPutFor(0))
            return true;
        // Banks 1 and 2 go through the flow racks' put-away: a load for a chute enters it.
        const int nBank = pLoad->m_nBank;
        const bool bStored = nBank == 1   ? AddRackPallet1(pLoad)
                             : nBank == 2 ? AddRackPallet2(pLoad)
                                          : StoreOnPlatformBank(pLoad);
        // A refused load keeps the fork out and is tried again: retracting it would end the
        // unload action with the load still on the platform, and the job's end would drop it.
        if (!bStored)
            return true;
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad);
        ClearJob1();
        m_nForkState = 3;
        return true;
    }
    // The escape put-downs (15, 16) and the wait at an entry (5) are the double-carriage crane's:
    // its step ends those jobs only on them.
    return CGLZephMultiCrane::SendFinishStoring();
}

bool CGLGyrdCrane2::TakeFromRack()
{
    if (m_nCraneMode != 17)
        return CGLZephMultiCrane::TakeFromRack();
    if (!IsTravelDone(0))
        return false;
    return TakeForChute(StartForkTakeFor(0));
}
