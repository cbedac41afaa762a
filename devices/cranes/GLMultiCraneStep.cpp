// The two-carriage crane's step: job intake, action lists and their actions, the job makers of
// both carriages, loads taken and put down (with and without a fork), carriage 2's travel and
// the fork stroke.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/MultiCranePlanMessages.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "kernel/AccelMotion.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr float kMultiCraneStepForkRaise = 0.04f; // m, the lift of a raised fork

const std::string kMultiCraneStepExitAny = "at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY";
const std::string kMultiCraneStepNoPallet = " No Shipping Pallet  ";
const std::string kMultiCraneStepCraneError = " CRANE_ERROR ";

const char* Suffix(int nCarriage)
{
    return nCarriage == 0 ? "" : "2";
}
} // namespace

// ---- Jobs of the carriages ----

void CGLMultiCrane::Retarget(int nCarriage)
{
    // New targets: the next travel action of the carriage starts a move to them.
    if (nCarriage == 1)
        m_bTravelArrived2 = m_bLiftArrived2 = 0;
    else
        m_bTravelArrived = m_bLiftArrived = 0;
}

void CGLMultiCrane::ClearJob1()
{
    m_nJobBank = m_nJobBay = m_nJobLevel = 0;
    m_bTravelDone = 0;
    m_pJobTarget = nullptr;
    m_pJobEntry = nullptr;
    m_bTravelArrived = m_bLiftArrived = 0;
    m_nCraneMode = 0;
    m_pHeldObject2 = nullptr;
    m_nForkState = 0;
    // The entry's hand-over offer belongs to the load action that runs: a cleared job waits for
    // nothing, and the next storing action raises it again.
    m_bWaitingForLoad = 0;
    m_bJobEntryGone = 0;
}

void CGLMultiCrane::ClearJob2()
{
    m_nJobBank2 = m_nJobBay2 = m_nJobLevel2 = 0;
    m_bTravelDone = 0;
    m_pJobTarget2 = nullptr;
    m_pJobEntry2 = nullptr;
    m_bTravelArrived2 = m_bLiftArrived2 = 0;
    m_nCraneMode2 = 0;
    m_pHeldObject1 = nullptr;
    m_nForkState2 = 0;
    m_bJobEntryGone2 = 0;
}

// ---- Action lists ----

void CGLMultiCrane::BuildSingleActionList()
{
    for (int n : {ACTION_TRAVEL1, ACTION_LOAD1, ACTION_TRAVEL1, ACTION_UNLOAD1, ACTION_END})
        m_ActionList.push_back(n);
}

void CGLMultiCrane::BuildActionList(const CMessage* pMessage)
{
    const int nMode = pMessage->GetIntParam("m_nNyuSyukoMode");
    const bool bChange = pMessage->GetBoolParam("bChangeActionList") != 0;
    static constexpr int kPlain[9] = {1, 2, 4, 5, 1, 3, 4, 6, 0};
    static constexpr int kLoad2First[9] = {4, 5, 1, 2, 1, 3, 4, 6, 0};
    static constexpr int kUnload2First[9] = {1, 2, 4, 5, 4, 6, 1, 3, 0};
    const int* p = nMode == 7 && bChange   ? kLoad2First
                   : nMode == 8 && bChange ? kUnload2First
                                           : kPlain;
    m_ActionList.insert(m_ActionList.end(), p, p + 9);
}

bool CGLMultiCrane::BuildJobActions(const CMessage* pJob, int nMode)
{
    if (nMode >= 5 && nMode <= 8)
    {
        BuildActionList(pJob);
        m_bPairJob = 1;
    }
    else if (nMode >= 1 && nMode <= 4)
    {
        BuildSingleActionList();
        m_bPairJob = 0;
    }
    else
        return false;
    return true;
}

void CGLMultiCrane::TakeNextAction()
{
    if (!m_ActionList.empty() && m_bActionDone == 1)
    {
        m_bActionDone = 0;
        m_nCurrentAction = m_ActionList.front();
        m_ActionList.erase(m_ActionList.begin());
    }
}

bool CGLMultiCrane::AreCarriagesIdle() const
{
    return m_bActionDone == 0 && m_nCraneMode == 0 && m_nCraneMode2 == 0 && m_nForkState == 0 &&
           m_nForkState2 == 0 && m_ActionList.empty();
}

int CGLMultiCrane::RunTravel(int nCarriage, float& fDt)
{
    if (IsTravelDone(nCarriage))
    {
        m_bTravelDone = 1;
        // Reached from travel actions 1 and 4 only, each of its own carriage; the joint travel
        // that would share it is built by no list.
        m_bActionDone = 1;
    }
    if (!m_bTravelStarted)
    {
        if (nCarriage == 0)
            StartTravel();
        else
            StartTravel2();
        m_bTravelStarted = 1;
    }
    if (nCarriage == 0)
        AdvanceMotion(fDt);
    else
        StepTravel2(fDt);
    return 1;
}

int CGLMultiCrane::EndActions()
{
    m_bTravelStarted = 0;
    ClearJob1();
    ClearJob2();
    m_bActionDone = 0;
    m_nCurrentAction = 0;
    m_ActionList.clear();
    return 1;
}

void CGLMultiCrane::ReleaseJobMarks(const CMessage* p, int nMode)
{
    auto release = [this](int b, int y, int l, bool bStoring)
    {
        if (bStoring)
            SetStoringReserved(b, y, l, 0);
        else
            SetRetrievalReserved(b, y, l, 0);
        if (b >= 3)
            SetRetrievalReserved(b - 2, y, l, 0);
    };
    if (nMode == 4 || nMode == 8)
        release(p->GetIntParam("m_nBank"), p->GetIntParam("m_nBay"), p->GetIntParam("m_nLevel"),
                true);
    if (nMode == 8)
        release(p->GetIntParam("m_nBank2"), p->GetIntParam("m_nBay2"), p->GetIntParam("m_nLevel2"),
                true);
    if (nMode == 3 || nMode == 7)
        release(p->GetIntParam("m_nCraneBankDestination"), p->GetIntParam("m_nCraneBayDestination"),
                p->GetIntParam("m_nCraneLevelDestination"), false);
    if (nMode == 7)
        release(p->GetIntParam("m_nCraneBankDestination2"),
                p->GetIntParam("m_nCraneBayDestination2"),
                p->GetIntParam("m_nCraneLevelDestination2"), false);
}

// ---- The step ----

int CGLMultiCrane::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // A power-off instruction the scan met holds the crane still for its time, as the base does.
    if (UpdatePowerOffTimer(fDt))
        return 0;
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const bool bIdle = AreCarriagesIdle();
    const bool bNoWork = m_PairCandidates.empty() && m_RunQueue.empty() &&
                         m_InstructionQueue.empty() && m_PairQueue.empty() && m_PairPool.empty();
    // With nothing planned an escape cell left empty is free again at once, not only when the
    // next job arrives.
    if (bIdle && bNoWork && m_bDoubleRack)
        ReleaseEscapeCells();
    // Moves of a pairing round still queued start the intake as well: an escape move back left
    // waiting would keep its pallet in the escape cell.
    if (bIdle && !(m_PairCandidates.empty() && m_RunQueue.empty() && m_InstructionQueue.empty() &&
                   (m_PairQueue.empty() || !m_bPairingMode)))
    {
        if (m_bDoubleRack)
            ReleaseEscapeCells();
        if (m_bPairingMode)
        {
            if (m_PairQueue.empty() && m_PairPool.empty() && !m_bPairReady &&
                !CollectPairRound(fDt))
                return 0;
            while (!m_PairCandidates.empty())
                if (!ExpandPairCandidate())
                {
                    // A round whose every candidate was dropped ends here: left ready with nothing
                    // to run, it would keep the crane from collecting another round for good.
                    if (m_PairCandidates.empty() && m_PairPool.empty())
                    {
                        m_bPairReady = m_bPairHasStoring = m_bPairHasRetrieval = 0;
                        m_PairTimer.Reset();
                    }
                    return 0;
                }
            if (!m_PairPool.empty())
            {
                SortPairPool();
                m_bPairReady = m_bPairHasStoring = m_bPairHasRetrieval = 0;
                m_PairTimer.Reset();
            }
        }
        else if (m_RunQueue.empty() && !PlanNextJob())
            return 0;
        std::vector<CMessage*>& from =
            m_bPairingMode && !m_PairQueue.empty() ? m_PairQueue : m_RunQueue;
        if (from.empty())
            return 0;
        // The step owns the message it takes, whatever the job makers do with the job.
        std::unique_ptr<CMessage> pJob(from.front());
        from.erase(from.begin());
        ConvertSectionDestination(pJob.get());
        const int nMode = pJob->GetIntParam("m_nNyuSyukoMode");
        if (!BuildJobActions(pJob.get(), nMode))
            return 0;
        ReleaseJobMarks(pJob.get(), nMode);
        if (!ReceiveJobMessage(pJob.get(), fDt, nFlag, pOrigin))
            return 0;
        if (nMode >= 5 && !ReceiveJobMessage2(pJob.get()))
        {
            // The pair does not run: the mark carriage 1's retrieval put on its cell goes too, or
            // its pallet would stay out of reach of every retrieval that takes any pallet.
            if (m_nJobMessageType == 3 || m_nJobMessageType == 6)
                SetRetrievalReserved(m_nJobBank, m_nJobBay, m_nJobLevel, 0);
            return 0;
        }
        m_bActionDone = 1;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStart("Crane"), 0, 8, this);
    }
    ReturnLoadsWithoutExit();
    TakeNextAction();
    RunAction(m_nCurrentAction, fDt, nFlag, pOrigin);
    return 1;
}

void CGLMultiCrane::ReturnLoadsWithoutExit()
{
    // 18 is the storage-system crane's hand-over to a chute, which may be deleted as an exit;
    // in 17 that crane has just taken the pallet out for the chute.
    for (int nCarriage : {0, 1})
        if (const int nState = nCarriage == 0 ? m_nCraneMode : m_nCraneMode2;
            (nState == 14 || nState == 17 || nState == 18) &&
            (nCarriage == 0 ? m_pJobTarget : m_pJobTarget2) == nullptr &&
            (nCarriage == 0 ? m_pHeldObject2 : m_pHeldObject1) != nullptr)
            ReturnCarriageLoadToRack(nCarriage);
}

void CGLMultiCrane::ReturnCarriageLoadToRack(int nCarriage)
{
    // Unlike a hand-over that waits for its section, a load whose exit was deleted on the way
    // goes back into the rack: waiting, the carriage would hold it for good, and the job's end
    // would drop it from the platform.
    const bool b2 = nCarriage == 1;
    const int nTravel = b2 ? ACTION_TRAVEL2 : ACTION_TRAVEL1;
    const int nUnload = b2 ? ACTION_UNLOAD2 : ACTION_UNLOAD1;
    const int nAction = m_nCurrentAction;
    // Only in the carriage's own actions: the other carriage's may be running.
    if (nAction != nTravel && nAction != nUnload && nAction != (b2 ? ACTION_LOAD2 : ACTION_LOAD1))
        return;
    // A fork out at the exit draws back with the load first.
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    if (HasFork() && nFork != 0 && nFork != 1)
    {
        if (nFork == 10)
            nFork = 3;
        return;
    }
    CGLElement* pLoad = b2 ? m_pHeldObject1 : m_pHeldObject2;
    // Its location names the cell it came from; a load without one gets a cell by the storing
    // rule (refused, it waits on the platform at the cell as any storing job's load).
    ValidateRackLocation(pLoad);
    (b2 ? m_nCraneMode2 : m_nCraneMode) = 6;
    (b2 ? m_nJobBank2 : m_nJobBank) = (b2 ? m_nTargetBank2 : m_nTargetBank) = pLoad->m_nBank;
    (b2 ? m_nJobBay2 : m_nJobBay) = (b2 ? m_nTargetBay2 : m_nTargetBay) = pLoad->m_nBay;
    (b2 ? m_nJobLevel2 : m_nJobLevel) = (b2 ? m_nTargetLevel2 : m_nTargetLevel) = pLoad->m_nLevel;
    (b2 ? m_fTravelTarget2 : m_fTravelTarget) = b2 ? TravelPositionOfBay2() : TravelPositionOfBay();
    (b2 ? m_fLiftTarget2 : m_fLiftTarget) = LevelPosition(pLoad->m_nLevel) - m_fCraneBaseHeight;
    Retarget(nCarriage);
    // The carriage's next travel action takes it to the cell, and its unload action puts the
    // load in: at the exit already, the carriage travels again before it unloads.
    if (nAction == nUnload)
    {
        m_ActionList.insert(m_ActionList.begin(), nUnload);
        m_nCurrentAction = nTravel;
    }
    m_bTravelStarted = 0;
    m_bActionDone = nAction == nTravel || nAction == nUnload ? 0 : 1;
}

int CGLMultiCrane::RunAction(int nAction, float& fDt, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    switch (nAction)
    {
    case ACTION_END:
        return EndActions();
    case ACTION_TRAVEL1:
    case ACTION_TRAVEL2:
        return RunTravel(nAction == ACTION_TRAVEL1 ? 0 : 1, fDt);
    case ACTION_LOAD1:
        return ActionLoad1(fDt);
    case ACTION_UNLOAD1:
        return ActionUnload1(fDt);
    case ACTION_LOAD2:
        return ActionLoad2(fDt);
    case ACTION_UNLOAD2:
        return ActionUnload2(fDt);
    default:
        return 0;
    }
}

// ---- Job makers ----

void CGLMultiCrane::RefuseJob(CMessage* /*pMessage*/, const std::string& strText)
{
    // Whoever took the message owns it and deletes it (the step, or the scan of the queue that
    // is told so here): a refusal only traces.
    m_bJobRefused = 1;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, 12, this);
}

int CGLMultiCrane::ReceiveJobMessage(CMessage* pMessage, float, int, CGLElement*)
{
    if (pMessage == nullptr)
        return 0;
    m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
    switch (m_nJobMessageType)
    {
    case 2:
        return MakeStoringJob(pMessage);
    case 3:
        return MakeRetrievalJob(pMessage);
    case 6:
        return MakeRetrievalWithReturnJob(pMessage);
    case 9:
        return MakeEscapeJob1(pMessage);
    case 10:
        return MakeReturnJob1(pMessage);
    default:
        return 1;
    }
}

int CGLMultiCrane::ReceiveJobMessage2(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return 0;
    m_nJobMessageType2 = pMessage->GetIntParam("m_nMessageType2");
    switch (m_nJobMessageType2)
    {
    case 2:
        return MakeStoringJob2(pMessage);
    case 3:
        return MakeRetrievalJob2(pMessage);
    case 6:
        return MakeRetrievalWithReturnJob2(pMessage);
    case 9:
        return MakeEscapeJob2(pMessage);
    case 10:
        return MakeReturnJob2(pMessage);
    default:
        return 1;
    }
}

int CGLMultiCrane::ReceiveCarriageJob(CMessage* pMessage, int nCarriage)
{
    const int nType = pMessage->GetIntParam(nCarriage == 0 ? "m_nMessageType" : "m_nMessageType2");
    (nCarriage == 0 ? m_nJobMessageType : m_nJobMessageType2) = nType;
    switch (nType)
    {
    case 2:
        return MakeStoringJobFor(pMessage, nCarriage);
    case 3:
        return MakeRetrievalJobFor(pMessage, nCarriage);
    case 6: // the carriage's own maker, which a derived crane may replace
        return nCarriage == 1 ? MakeRetrievalWithReturnJob2(pMessage)
                              : MakeRetrievalWithReturnJob(pMessage);
    case 9:
        return MakeEscapeJobFor(pMessage, nCarriage, 15);
    case 10:
        return MakeEscapeJobFor(pMessage, nCarriage, 16);
    default:
        return 1;
    }
}

void CGLMultiCrane::SetJobCell(int nCarriage, int nBay, int nLevel)
{
    if (nCarriage == 1)
    {
        SetJobBay2(nBay);
        SetJobLevel2(nLevel);
    }
    else
    {
        SetJobBay1(nBay);
        SetJobLevel1(nLevel);
    }
}

void CGLMultiCrane::SetCarriageTargets(int nCarriage, float fTravel, float fLift)
{
    if (nCarriage == 1)
    {
        SetTravelTarget2(fTravel);
        SetLiftTarget2(fLift);
    }
    else
        SetTargets(fTravel, fLift);
}

void CGLMultiCrane::ReadCraneTarget1(const CMessage& m)
{
    m_nJobBank = m.GetIntParam("m_nCraneBankDestination");
    SetJobBay1(m.GetIntParam("m_nCraneBayDestination"));
    SetJobLevel1(m.GetIntParam("m_nCraneLevelDestination"));
    m_nOriginBank = m.GetIntParam("m_nCraneBankOriginal");
    m_nOriginBay = m.GetIntParam("m_nCraneBayOriginal");
    m_nOriginLevel = m.GetIntParam("m_nCraneLevelOriginal");
}

void CGLMultiCrane::ReadCraneTarget2(const CMessage& m)
{
    m_nJobBank2 = m.GetIntParam("m_nCraneBankDestination2");
    SetJobBay2(m.GetIntParam("m_nCraneBayDestination2"));
    SetJobLevel2(m.GetIntParam("m_nCraneLevelDestination2"));
    m_nOriginBank2 = m.GetIntParam("m_nCraneBankOriginal2");
    m_nOriginBay2 = m.GetIntParam("m_nCraneBayOriginal2");
    m_nOriginLevel2 = m.GetIntParam("m_nCraneLevelOriginal2");
}

CGLElement* CGLMultiCrane::TakeRetrievalSection(int nCarriage, CMessage* pMessage, int bRequeue)
{
    const bool b2 = nCarriage == 1;
    int& nState = b2 ? m_nCraneMode2 : m_nCraneMode;
    CGLElement* pSection = ChooseOutputSection(m_nOutputNo, nState, m_nNextOutputNo);
    (b2 ? m_pJobTarget2 : m_pJobTarget) = pSection;
    if (pSection == nullptr)
    {
        if (bRequeue == 1)
        {
            if (b2)
                ClearJob2();
            else
                ClearJob1();
            // The message waits for a free section again: a copy goes back to the queue, the
            // step deletes the one it holds.
            auto* pCopy = new CMessage;
            pCopy->CopyFrom(*pMessage);
            ReceiveTransportInstruction(pCopy);
        }
        return nullptr;
    }
    return pSection;
}

bool CGLMultiCrane::FindRetrievalPallet(int nCarriage, int* pBank, int* pBay, int* pLevel,
                                        CMessage* pMessage, int bRequeue)
{
    const bool b2 = nCarriage == 1;
    if (TakeRetrievalSection(nCarriage, pMessage, bRequeue) == nullptr)
        return false;
    const std::string strNoPallet =
        m_strName + kMultiCraneStepNoPallet + kMultiCraneStepExitAny + (b2 ? "2" : "");
    const std::string& strCode = TextParam(*pMessage, b2 ? "m_strBarcode2" : "m_strBarcode");
    // A refusal ends the carriage's job: the state and section the choice above gave it go.
    auto refuse = [&](const std::string& strText)
    {
        RefuseJob(pMessage, strText);
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 0;
        (b2 ? m_pJobTarget2 : m_pJobTarget) = nullptr;
        return false;
    };
    if (IsOutsideRack(*pBank, *pBay, *pLevel))
        return refuse(m_strName + kMultiCraneStepCraneError + kMultiCraneStepExitAny);
    if (*pBank != 0 || *pBay != 0 || *pLevel != 0)
        return true;
    auto take = [&](const CGLElement* p)
    {
        *pBank = p->m_nBank;
        *pBay = p->m_nBay;
        *pLevel = p->m_nLevel;
        return true;
    };
    if (IsGivenBarCode(strCode))
    {
        if (CGLElement* p = FindRackPalletByBarCode(strCode))
            return take(p);
        return refuse(m_strName + kMultiCraneStepNoPallet + "-barcode-" + strCode +
                      kMultiCraneStepExitAny);
    }
    CGLElement* p = FindAnyPallet(0);
    if (p == nullptr)
        return refuse(strNoPallet);
    if (IsCellUsable(p->m_nBank, p->m_nBay, p->m_nLevel))
        return take(p);
    if (CGLElement* pOther = PickPalletFromFullestList())
        return take(pOther);
    if (FindAnyClearPalletCell(pBank, pBay, pLevel))
        return true;
    return refuse(strNoPallet);
}

int CGLMultiCrane::MakeStoringJobFor(CMessage* pMessage, int nCarriage)
{
    const CMessage& m = *pMessage;
    const bool b2 = nCarriage == 1;
    const char* s = Suffix(nCarriage);
    (b2 ? m_nCraneMode2 : m_nCraneMode) = 5;
    m_fPlatformLoadLength =
        static_cast<float>(m.GetFloatParam(qmulticrane::CParamName("PalletSize", s)));
    const float fTravel = GetIOSectionDestination(m, b2 ? 2 : 1);
    const float fLift =
        static_cast<float>(m.GetFloatParam(qmulticrane::CParamName("m_fYDestination", s))) -
        m_fCraneBaseHeight;
    const std::string& strEntry =
        TextParam(m, qmulticrane::CParamName("m_strDestinationElementName", s));
    CGLElement* pEntry = FindJobEntry(strEntry);
    if (b2)
    {
        SetTravelTarget2(fTravel);
        SetLiftTarget2(fLift);
        SetDestinationName2(strEntry);
        SetEntryNo2(m.GetIntParam("m_nCraneEntryNo2"));
        SetTargetBank2(m.GetIntParam("m_nBank2"));
        SetTargetBay2(m.GetIntParam("m_nBay2"));
        SetTargetLevel2(m.GetIntParam("m_nLevel2"));
        m_pJobEntry2 = pEntry;
    }
    else
    {
        SetTargets(fTravel, fLift);
        m_strDestination = strEntry;
        SetEntryNo1(m.GetIntParam("m_nCraneEntryNo"));
        SetTargetBank(m.GetIntParam("m_nBank"));
        SetTargetBay(m.GetIntParam("m_nBay"));
        SetTargetLevel(m.GetIntParam("m_nLevel"));
        m_pJobEntry = pEntry;
    }
    m_bTravelDone = 0;
    return 1;
}

int CGLMultiCrane::MakeRetrievalJobFor(CMessage* pMessage, int nCarriage)
{
    const CMessage& m = *pMessage;
    const bool b2 = nCarriage == 1;
    const char* s = Suffix(nCarriage);
    if (b2)
        ReadCraneTarget2(m);
    else
        ReadCraneTarget1(m);
    int& nBank = b2 ? m_nJobBank2 : m_nJobBank;
    int nBay = b2 ? GetJobBay2() : GetJobBay1();
    int nLevel = b2 ? GetJobLevel2() : GetJobLevel1();
    const bool bFound = b2 ? FindRetrievalPallet2(&nBank, &nBay, &nLevel, pMessage, 1)
                           : FindRetrievalPallet1(&nBank, &nBay, &nLevel, pMessage, 1);
    SetJobCell(nCarriage, nBay, nLevel);
    if (!bFound)
        return 0;
    std::string& strName = b2 ? m_strJobPalletName2 : m_strJobPalletName;
    strName = TextParam(m, qmulticrane::CParamName("m_strPalletName", s));
    CGLElement* pPallet = IsGivenText(strName) ? FindRackPalletByName(strName)
                                               : FindRackPallet4(nBank, nBay, nLevel, 0);
    (b2 ? m_pJobPallet2 : m_pJobPallet) = pPallet;
    if (pPallet == nullptr)
    {
        RefuseJob(pMessage,
                  m_strName + kMultiCraneStepNoPallet + kMultiCraneStepExitAny + (b2 ? "2" : ""));
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 0;
        (b2 ? m_pJobTarget2 : m_pJobTarget) = nullptr;
        return 0;
    }
    if (const std::string& str = TextParam(m, qmulticrane::CParamName("m_strDestination", s));
        IsGivenText(str))
        pPallet->SetDestination(str);
    SetCarriageTargets(nCarriage, static_cast<float>(nBay) * m_fRackCellLength,
                       LevelPosition(nLevel) - m_fCraneBaseHeight);
    SetRetrievalReserved(nBank, nBay, nLevel, 1);
    return 1;
}

int CGLMultiCrane::MakeRetrievalWithReturnJobFor(CMessage* pMessage, int nCarriage)
{
    CMessage& m = *pMessage;
    const bool b2 = nCarriage == 1;
    const std::string s = Suffix(nCarriage);
    if (b2)
        ReadCraneTarget2(m);
    else
        ReadCraneTarget1(m);
    const int nBank = b2 ? m_nJobBank2 : m_nJobBank;
    const int nBay = b2 ? GetJobBay2() : GetJobBay1();
    const int nLevel = b2 ? GetJobLevel2() : GetJobLevel1();
    if (IsOutsideRack(nBank, nBay, nLevel))
    {
        RefuseJob(pMessage, m_strName + kMultiCraneStepCraneError + kMultiCraneStepExitAny);
        return 0;
    }
    CGLElement* p = FindRackPallet4(nBank, nBay, nLevel, 0);
    (b2 ? m_pJobPallet2 : m_pJobPallet) = p;
    if (p == nullptr)
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, "%02d-%02d-%02d.", nBank, nBay, nLevel);
        m_strLocationText = sz;
        const CGLElement* pHeld = GetCell(nBank, nBay, nLevel);
        TraceCell((pHeld != nullptr ? pHeld->m_strName : std::string("Not Element")) +
                      ",Location " + m_strLocationText,
                  1, 32);
        RefuseJob(pMessage,
                  m_strName + kMultiCraneStepNoPallet + "at GET_ELEMENT_FROM_RACK_FOR_EXIT");
        return 0;
    }
    if (const std::string& str = TextParam(m, qmulticrane::CParamName("m_strDestination", s));
        IsGivenText(str))
        p->SetDestination(str);
    if (const std::string& str = TextParam(m, qmulticrane::CParamName("m_strBarcode", s));
        !str.empty())
        p->SetBarCode(str);
    if (const std::string& str = TextParam(m, qmulticrane::CParamName("m_strGroup", s));
        !str.empty())
        p->SetLoadText2(str);
    CGLElement* pTarget = FindReturnSection(
        nCarriage, TextParam(m, qmulticrane::CParamName("m_strIOSecitionName", s)), pMessage);
    (b2 ? m_pJobTarget2 : m_pJobTarget) = pTarget;
    if (pTarget == nullptr)
        return 0;
    SetCarriageTargets(nCarriage, static_cast<float>(nBay) * m_fRackCellLength,
                       LevelPosition(nLevel) - m_fCraneBaseHeight);
    (b2 ? m_nCraneMode2 : m_nCraneMode) = 13;
    SetRetrievalReserved(nBank, nBay, nLevel, 1);
    return 1;
}

CGLElement* CGLMultiCrane::FindReturnSection(int nCarriage, const std::string& strName,
                                             CMessage* pMessage)
{
    // The crane's own choice of a section gives carriage 1's job state: carriage 2's leaves it as
    // carriage 1's job has it, or a front pallet carriage 1 moves aside would go out as well.
    const int nState1 = m_nCraneMode;
    CGLElement* pSection = FindJobIOSection(strName, pMessage);
    if (nCarriage == 1)
        m_nCraneMode = nState1;
    return pSection;
}

int CGLMultiCrane::MakeEscapeJobFor(CMessage* pMessage, int nCarriage, int nState)
{
    const bool b2 = nCarriage == 1;
    if (b2)
        ReadCraneTarget2(*pMessage);
    else
        ReadCraneTarget1(*pMessage);
    const int nBay = b2 ? m_nOriginBay2 : m_nOriginBay;
    const int nLevel = b2 ? m_nOriginLevel2 : m_nOriginLevel;
    (b2 ? m_pJobPallet2 : m_pJobPallet) =
        FindRackPallet4(b2 ? m_nOriginBank2 : m_nOriginBank, nBay, nLevel, 0);
    SetCarriageTargets(nCarriage, static_cast<float>(nBay) * m_fRackCellLength,
                       LevelPosition(nLevel) - m_fCraneBaseHeight);
    (b2 ? m_nCraneMode2 : m_nCraneMode) = nState;
    return 1;
}

// ---- Load and unload actions ----

bool CGLMultiCrane::PickJobPallet(int nCarriage)
{
    const bool b2 = nCarriage == 1;
    CGLElement*& pJob = b2 ? m_pJobPallet2 : m_pJobPallet;
    CGLElement* pPallet = pJob;
    if (pPallet == nullptr)
        return false;
    TracePickedUpAtCell(pPallet, m_strJobArea);
    // The platform takes the pallet only once the rack has let it go: one that cannot be taken
    // out would otherwise stand in its rack list and on the platform at once.
    if (!TakeOutOfRack(pPallet))
        return false;
    (b2 ? m_pHeldObject1 : m_pHeldObject2) = pPallet;
    pPallet->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pJob = nullptr;
    return true;
}

bool CGLMultiCrane::StoreOnPlatformBank(CGLElement* pLoad)
{
    const int nBank = pLoad->m_nBank;
    return nBank >= 1 && nBank <= 4 && AddRackPalletN(pLoad, nBank);
}

bool CGLMultiCrane::EndsWaitWithoutEntry(int nCarriage)
{
    const bool b2 = nCarriage == 1;
    int& bGone = b2 ? m_bJobEntryGone2 : m_bJobEntryGone;
    if (!bGone)
        return false;
    bGone = 0;
    // A load already handed in goes on to its cell.
    if ((b2 ? m_nCraneMode2 : m_nCraneMode) != 5 ||
        (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr)
        return false;
    // Unlike a wait for a load that is late, the wait ends when the entry is deleted: no load
    // can come from it any more. A fork out for the load draws back first, which ends the action.
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    const bool bForkOut = HasFork() && nFork != 0;
    if (b2)
        ClearJob2();
    else
        ClearJob1();
    if (bForkOut)
    {
        (b2 ? m_bForkExtended2 : m_bForkExtended) = 0;
        nFork = 3;
    }
    return true;
}

bool CGLMultiCrane::EndsWithoutStroke(int nCarriage)
{
    // A carriage whose job ended on the way (its load or its entry deleted) has no stroke to
    // make: its action ends at once. A fork's action otherwise ends only with its cycle, which
    // would never run, and the crane would take no job any more.
    const bool b2 = nCarriage == 1;
    if ((b2 ? m_nCraneMode2 : m_nCraneMode) != 0 || (b2 ? m_nForkState2 : m_nForkState) != 0)
        return false;
    m_bActionDone = 1;
    return true;
}

int CGLMultiCrane::ActionLoad(int nCarriage, float& fDt)
{
    const bool b2 = nCarriage == 1;
    EndsWaitWithoutEntry(nCarriage);
    const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
    int& nForkBank = b2 ? m_nForkBank2 : m_nForkBank;
    if (nState == 13)
        nForkBank = b2 ? m_nJobBank2 : m_nJobBank;
    else if (nState == 15 || nState == 16)
        nForkBank = b2 ? m_nOriginBank2 : m_nOriginBank;
    m_bTravelStarted = 0;
    CGLElement*& pPlatform = b2 ? m_pHeldObject1 : m_pHeldObject2;
    const bool bArrived = IsTravelDone(nCarriage);
    // A storing job waits at its entry; the entry hands the load over while the crane waits.
    if (nState == 5)
        m_bWaitingForLoad = bArrived && pPlatform == nullptr ? 1 : 0;
    if (HasFork())
    {
        if (EndsWithoutStroke(nCarriage))
            return 1;
        if (b2)
        {
            RunForkCycle2(fDt);
            TakeFromRack2();
        }
        else
        {
            RunForkCycleFor(0, fDt);
            TakeFromRack();
        }
        return 1;
    }
    // Each state acts on arrival; the action ends unless it waits for something.
    switch (bArrived ? nState : 0)
    {
    case 5:
        if (pPlatform == nullptr)
            return 1;
        break;
    case 12:
    {
        // A rack pallet is carried to the cell its bar code names.
        CGLElement*& pJob = b2 ? m_pJobPallet2 : m_pJobPallet;
        if (pJob == nullptr)
            break;
        CGLElement* pPallet = pJob;
        m_fPlatformLoadLength = PalletLoadLength(pPallet);
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 6;
        pPlatform = pPallet;
        pPallet->SetFlagWord(1, 0);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPickedUp(pPallet->m_strName), 0, 1, this);
        if (!TakeOutOfRack(pPallet))
            return 1;
        int& nBank = b2 ? m_nJobBank2 : m_nJobBank;
        int& nBay = b2 ? m_nJobBay2 : m_nJobBay;
        int& nLevel = b2 ? m_nJobLevel2 : m_nJobLevel;
        FindCellForBarCode(pPallet->m_strBarCode, nBank, nBay, nLevel, 1);
        if (nBank == 0 || nBay == 0 || nLevel == 0)
            return 1;
        pPallet->SetLocation(nBank, nBay, nLevel);
        const float fLift = LevelPosition(nLevel) - m_fCraneBaseHeight;
        if (b2)
        {
            m_fTravelTarget2 = TravelPositionOfBay2();
            m_fLiftTarget2 = fLift;
            Retarget(1);
            StartTravel2();
        }
        else
        {
            m_fTravelTarget = TravelPositionOfBay();
            m_fLiftTarget = fLift;
            // A new move: the crane's travel-done flag drops, as carriage 2's start drops it.
            m_bTravelDone = 0;
            Retarget(0);
            StartTravel();
        }
        pJob = nullptr;
        break;
    }
    case 13:
    {
        CGLElement* pJob = b2 ? m_pJobPallet2 : m_pJobPallet;
        if (pJob != nullptr)
            m_fPlatformLoadLength = PalletLoadLength(pJob);
        if (!(b2 ? PickJobPallet2() : PickJobPallet1()))
            return 1;
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 14;
        CGLElement* pTarget = b2 ? m_pJobTarget2 : m_pJobTarget;
        if (pTarget == nullptr)
            return 1;
        const float fTravel = SectionTravelTarget(nCarriage, pTarget, pPlatform->m_fLength);
        const float fLift = pTarget->m_fPositionZ + pTarget->m_fHeight - m_fCraneBaseHeight;
        (b2 ? m_fTravelTarget2 : m_fTravelTarget) = fTravel;
        (b2 ? m_fLiftTarget2 : m_fLiftTarget) = fLift;
        Retarget(nCarriage);
        break;
    }
    case 15:
    case 16:
    {
        CGLElement* pJob = b2 ? m_pJobPallet2 : m_pJobPallet;
        if (pJob != nullptr)
            m_fPlatformLoadLength = PalletLoadLength(pJob);
        if (!(b2 ? PickJobPallet2() : PickJobPallet1()))
            return 1;
        (b2 ? m_fTravelTarget2 : m_fTravelTarget) =
            static_cast<float>(b2 ? m_nJobBay2 : m_nJobBay) * m_fRackCellLength;
        (b2 ? m_fLiftTarget2 : m_fLiftTarget) =
            LevelPosition(b2 ? m_nJobLevel2 : m_nJobLevel) - m_fCraneBaseHeight;
        Retarget(nCarriage);
        break;
    }
    default:
        break;
    }
    m_bActionDone = 1;
    return 1;
}

int CGLMultiCrane::ActionUnload(int nCarriage, float& fDt)
{
    const bool b2 = nCarriage == 1;
    // A carriage still waiting at a deleted entry (a joint action ended before its load came).
    EndsWaitWithoutEntry(nCarriage);
    const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
    CGLElement* pLoad = b2 ? m_pHeldObject1 : m_pHeldObject2;
    if (pLoad != nullptr)
    {
        int& nForkBank = b2 ? m_nForkBank2 : m_nForkBank;
        if (nState == 6)
            nForkBank = b2 ? m_nTargetBank2 : m_nTargetBank;
        else if (nState == 15 || nState == 16)
            nForkBank = b2 ? m_nJobBank2 : m_nJobBank;
    }
    m_bTravelStarted = 0;
    if (HasFork())
    {
        if (EndsWithoutStroke(nCarriage))
            return 1;
        if (b2)
        {
            RunForkCycle2(fDt);
            SendFinishStoring2();
        }
        else
        {
            RunForkCycleFor(0, fDt);
            SendFinishStoring();
        }
        return 1;
    }
    auto clear = [&]()
    {
        if (b2)
            ClearJob2();
        else
            ClearJob1();
    };
    CGLElement* pTarget = b2 ? m_pJobTarget2 : m_pJobTarget;
    // Each state acts on arrival; the action ends unless it waits for something.
    const int nArrivedState = IsTravelDone(nCarriage) ? nState : 0;
    if (nArrivedState == 6 && pLoad != nullptr)
    {
        // A load the rack refuses stays on the platform and the action waits: ending it would
        // leave the load on no list at all.
        if (!StoreOnPlatformBank(pLoad))
            return 1;
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad);
        clear();
    }
    else if (nArrivedState == 14 && pTarget != nullptr && pLoad != nullptr)
    {
        // A section without room keeps the action waiting: the load stays with its job.
        if (!(pLoad->m_fLength < pTarget->GetFreeRoom(this, pLoad)))
            return 1;
        if (!m_ReportList.empty())
            SendReportEvent("FinishShippingToIOSection", pLoad);
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() - 90.0f);
        if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
            pWork->SetPreviousLocation(m_strName);
        (b2 ? m_pHeldObject1 : m_pHeldObject2) = nullptr;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPutDown(pLoad->m_strName), 0, 17, this);
        pTarget->AddBox(pLoad);
        clear();
    }
    else if ((nArrivedState == 15 || nArrivedState == 16) && pLoad != nullptr)
    {
        pLoad->m_nBank = b2 ? m_nJobBank2 : m_nJobBank;
        pLoad->m_nBay = b2 ? m_nJobBay2 : m_nJobBay;
        pLoad->m_nLevel = b2 ? m_nJobLevel2 : m_nJobLevel;
        if (!StoreOnPlatformBank(pLoad))
            return 1;
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad);
        clear();
    }
    else if (nArrivedState == 5 && pLoad == nullptr)
        m_bTravelDone = 1;
    m_bActionDone = 1;
    return 1;
}

// ---- Loads handed in ----

int CGLMultiCrane::TakeLoadAt2(CGLElement* pLoad)
{
    if (!HasFork())
        return TakeLoad(pLoad) ? 1 : 0;
    const int nNewFork = m_nTrackMode == 1 ? 6 : 3;
    if (m_nForkState == 10)
    {
        if (!TakeLoad(pLoad))
            return 0;
        m_nForkState = nNewFork;
        return 1;
    }
    if (m_nForkState2 == 10)
    {
        if (!TakeLoad(pLoad))
            return 0;
        m_nForkState2 = nNewFork;
        return 1;
    }
    // Only a carriage that waits for a load sends its fork out: an idle or loaded one would
    // reach for a load it cannot take. The device offers the load again.
    if (m_nForkState == 0 && m_nCraneMode == 5)
        m_nForkState = 2;
    else if (m_nForkState2 == 0 && m_nCraneMode2 == 5)
        m_nForkState2 = 2;
    return 0;
}

int CGLMultiCrane::HandInCarriage() const
{
    // Carriage 2 takes its load after carriage 1 has its own, or once carriage 1 has no job any
    // more (its load deleted on the way): else carriage 2 would wait at the entry for good.
    if (m_pHeldObject2 == nullptr && m_nCraneMode != 0)
        return m_pHeldObject1 == nullptr && m_nCraneMode == 5 ? 0 : -1;
    return m_pHeldObject1 == nullptr && m_nCraneMode2 == 5 ? 1 : -1;
}

bool CGLMultiCrane::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return false;
    const int nCarriage = HandInCarriage();
    if (nCarriage < 0)
        return false;
    const bool b2 = nCarriage == 1;
    CGLElement*& pPlatform = b2 ? m_pHeldObject1 : m_pHeldObject2;
    if (CGLElement* pTarget = FindIOSection(pLoad->m_strDestination, 2))
    {
        (b2 ? m_pJobTarget2 : m_pJobTarget) = pTarget;
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 14;
        (b2 ? m_nForkState2 : m_nForkState) = 3;
        pPlatform = pLoad;
        PlaceOnPlatform(pLoad);
        pLoad->SetParentDevice(this);
        (b2 ? m_fTravelTarget2 : m_fTravelTarget) =
            SectionTravelTarget(nCarriage, pTarget, pLoad->m_fLength);
        (b2 ? m_fLiftTarget2 : m_fLiftTarget) =
            pTarget->m_fPositionZ + pTarget->m_fHeight - m_fCraneBaseHeight;
    }
    else
    {
        const int nOldBank = pLoad->m_nBank, nOldBay = pLoad->m_nBay, nOldLevel = pLoad->m_nLevel;
        pLoad->m_nBank = b2 ? m_nTargetBank2 : m_nTargetBank;
        pLoad->m_nBay = b2 ? m_nTargetBay2 : m_nTargetBay;
        pLoad->m_nLevel = b2 ? m_nTargetLevel2 : m_nTargetLevel;
        if (!ValidateRackLocation(pLoad))
        {
            // A refused load stays with the handing device as it came.
            pLoad->m_nBank = nOldBank;
            pLoad->m_nBay = nOldBay;
            pLoad->m_nLevel = nOldLevel;
            return false;
        }
        TracePickedUpAtCell(pLoad, m_strName);
        pPlatform = pLoad;
        PlaceOnPlatform(pLoad);
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 6;
        (b2 ? m_nJobBank2 : m_nJobBank) = pLoad->m_nBank;
        (b2 ? m_nJobBay2 : m_nJobBay) = pLoad->m_nBay;
        (b2 ? m_nJobLevel2 : m_nJobLevel) = pLoad->m_nLevel;
        if (b2)
            m_fTravelTarget2 = TravelPositionOfBay2();
        else
            m_fTravelTarget = TravelPositionOfBay();
        (b2 ? m_fLiftTarget2 : m_fLiftTarget) = LevelPosition(pLoad->m_nLevel) - m_fCraneBaseHeight;
    }
    m_bWaitingForLoad = 0;
    // The move starts with the carriage's next travel action, not here: with two loads at one
    // entry the mast stays there until the second is in.
    Retarget(nCarriage);
    return true;
}

// ---- Transfers with a fork ----

bool CGLMultiCrane::SendFinishStoringFor(int nCarriage)
{
    const bool b2 = nCarriage == 1;
    if (!IsTravelDone(nCarriage))
        return false;
    const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
    CGLElement* pLoad = b2 ? m_pHeldObject1 : m_pHeldObject2;
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    auto clear = [&]()
    {
        if (b2)
            ClearJob2();
        else
            ClearJob1();
    };
    if (nState == 6 && pLoad != nullptr)
    {
        if ((b2 ? StartForkPut2() : StartForkPutFor(0)))
            return true;
        // A load the rack refuses stays on the extended fork and is offered again.
        if (!StoreOnPlatformBank(pLoad))
            return true;
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad);
        clear();
        nFork = 3;
        return true;
    }
    CGLElement* pTarget = b2 ? m_pJobTarget2 : m_pJobTarget;
    if (nState == 14 && pTarget != nullptr && pLoad != nullptr)
    {
        if (!(pLoad->m_fLength < pTarget->GetFreeRoom(this, pLoad)))
            return true;
        if ((b2 ? StartForkPut2() : StartForkPutFor(0)))
            return true;
        if (!m_ReportList.empty())
            SendReportEvent("FinishShippingToIOSection", pLoad);
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() - 90.0f);
        if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
            pWork->SetPreviousLocation(m_strName);
        (b2 ? m_pHeldObject1 : m_pHeldObject2) = nullptr;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPutDown(pLoad->m_strName), 0, 17, this);
        pTarget->AddBox(pLoad);
        clear();
        nFork = 3;
        return true;
    }
    if ((nState == 15 || nState == 16) && pLoad != nullptr)
    {
        if ((b2 ? StartForkPut2() : StartForkPutFor(0)))
            return true;
        pLoad->m_nBank = b2 ? m_nJobBank2 : m_nJobBank;
        pLoad->m_nBay = b2 ? m_nJobBay2 : m_nJobBay;
        pLoad->m_nLevel = b2 ? m_nJobLevel2 : m_nJobLevel;
        if (!StoreOnPlatformBank(pLoad))
            return true;
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad);
        if (nState == 16 && (b2 ? m_nCraneMode : m_nCraneMode2) == 0)
            m_bEscapeOut = 0;
        clear();
        nFork = 3;
        return true;
    }
    if (nState == 5 && pLoad == nullptr)
        m_bTravelDone = 1;
    return false;
}

bool CGLMultiCrane::TakeFromRackFor(int nCarriage)
{
    const bool b2 = nCarriage == 1;
    if (!IsTravelDone(nCarriage))
        return false;
    const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    CGLElement* pJob = b2 ? m_pJobPallet2 : m_pJobPallet;
    // Carriage 1 carries a rack pallet to the cell its bar code names as the crane base does;
    // carriage 2 the same way with its own fields and travel.
    if (nState == 12 && !b2)
        return CGLCrane::TakeFromRack();
    if (nState == 12)
    {
        if (StartForkTake2())
        {
            if (pJob != nullptr)
                m_fPlatformLoadLength = PalletLoadLength(pJob);
            return true;
        }
        m_nCraneMode2 = 6;
        if (pJob == nullptr)
            return false;
        m_pHeldObject1 = pJob;
        pJob->SetFlagWord(1, 0);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPickedUp(pJob->m_strName), 0, 1, this);
        if (!TakeOutOfRack(pJob))
            return false;
        FindCellForBarCode(pJob->m_strBarCode, m_nJobBank2, m_nJobBay2, m_nJobLevel2, 1);
        if (m_nJobBank2 != 0 && m_nJobBay2 != 0 && m_nJobLevel2 != 0)
        {
            pJob->SetLocation(m_nJobBank2, m_nJobBay2, m_nJobLevel2);
            m_fLiftTarget2 = LevelPosition(m_nJobLevel2) - m_fCraneBaseHeight;
            m_bWaitingForLoad = 0;
            m_fTravelTarget2 = TravelPositionOfBay2();
            StartTravel2();
            m_pJobPallet2 = nullptr;
            nFork = 3;
        }
        return false;
    }
    if (nState == 13)
    {
        if ((b2 ? StartForkTake2() : StartForkTakeFor(0)))
        {
            if (pJob != nullptr)
                m_fPlatformLoadLength = PalletLoadLength(pJob);
            return true;
        }
        if (!(b2 ? PickJobPallet2() : PickJobPallet1()))
            return false;
        (b2 ? m_nCraneMode2 : m_nCraneMode) = 14;
        // The fork hands over where the single crane's does: in front of the carriage's own
        // place, above the section's top (a lift section's with the lift up).
        if (CGLElement* pTarget = b2 ? m_pJobTarget2 : m_pJobTarget)
        {
            CGLElement* pLoad = b2 ? m_pHeldObject1 : m_pHeldObject2;
            (b2 ? m_fTravelTarget2 : m_fTravelTarget) =
                SectionTravelTarget(nCarriage, pTarget, pLoad->m_fLength);
            const float h = pTarget->GetHeight();
            (b2 ? m_fLiftTarget2 : m_fLiftTarget) =
                pTarget->m_fPositionZ + h + h * 0.1f * 0.5f - m_fCraneBaseHeight;
        }
        Retarget(nCarriage);
        nFork = 3;
        return false;
    }
    if (nState == 15 || nState == 16)
    {
        if ((b2 ? StartForkTake2() : StartForkTakeFor(0)))
        {
            if (pJob != nullptr)
                m_fPlatformLoadLength = PalletLoadLength(pJob);
            return true;
        }
        if (!(b2 ? PickJobPallet2() : PickJobPallet1()))
            return false;
        (b2 ? m_fTravelTarget2 : m_fTravelTarget) =
            static_cast<float>(b2 ? m_nJobBay2 : m_nJobBay) * m_fRackCellLength;
        (b2 ? m_fLiftTarget2 : m_fLiftTarget) =
            LevelPosition(b2 ? m_nJobLevel2 : m_nJobLevel) - m_fCraneBaseHeight;
        if (nState == 15)
            m_bEscapeOut = b2 ? 5 : 1;
        Retarget(nCarriage);
        nFork = 3;
    }
    return false;
}

bool CGLMultiCrane::StartForkPutFor(int nCarriage)
{
    return StartForkPutOf(nCarriage == 1 ? m_nForkState2 : m_nForkState);
}

bool CGLMultiCrane::StartForkTakeFor(int nCarriage)
{
    int& nFork = nCarriage == 1 ? m_nForkState2 : m_nForkState;
    if (nFork == 10)
        return false;
    // A fork already on its way (or back with the load) goes on with its cycle.
    if (nFork == 0)
        nFork = 2;
    return true;
}

// ---- Fork cycles ----

void CGLMultiCrane::RunForkCycleFor(int nCarriage, float& fDt)
{
    if (m_nTrackMode == 1)
    {
        if (nCarriage == 1)
            RunLiftFork2(fDt);
        else
            RunLiftForkFor(0, fDt);
    }
    else if (m_nTrackMode == 2)
    {
        if (nCarriage == 1)
            RunSlideFork2(fDt);
        else
            RunSlideForkFor(0, fDt);
    }
}

void CGLMultiCrane::RunLiftForkFor(int nCarriage, float& fDt)
{
    const bool b2 = nCarriage == 1;
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    float& fLift = b2 ? m_fForkLift2 : m_fForkLift;
    int& bExtended = b2 ? m_bForkExtended2 : m_bForkExtended;
    int& nSide = b2 ? m_nForkSide2 : m_nForkSide;
    const bool bLoaded = (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr;
    auto lift = [&](int bUp)
    {
        return MoveTowardWithTime(&fDt, m_fForkLiftSpeed, bUp ? kMultiCraneStepForkRaise : 0.0,
                                  &fLift) != 0;
    };
    if (nFork == 4 && lift(1))
        nFork = 2;
    if (nFork == 6 && lift(1))
        nFork = 3;
    if (nFork == 2)
    {
        nSide = CycleForkSide(nCarriage, 0);
        if ((b2 ? MoveFork2(bExtended, nSide, fDt) : MoveForkFor(0, bExtended, nSide, fDt)))
        {
            nFork = bLoaded ? 5 : 10;
            bExtended = 0;
        }
    }
    if (nFork == 3)
    {
        nSide = CycleForkSide(nCarriage, 0);
        if ((b2 ? MoveFork2(bExtended, nSide, fDt) : MoveForkFor(0, bExtended, nSide, fDt)))
        {
            bExtended = 1;
            if ((b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr)
                nFork = 7;
            else
            {
                if ((b2 || m_bPairJob == 0) && m_pDocument != nullptr)
                    m_pDocument->TraceEvent(LogTextStop("Crane"), 0, 9, this);
                nFork = 0;
                m_bActionDone = 1;
            }
        }
    }
    if (nFork == 5 && lift(0))
        nFork = 10;
    if (nFork == 7 && lift(0))
    {
        nFork = 1;
        m_bActionDone = 1;
    }
}

void CGLMultiCrane::RunSlideForkFor(int nCarriage, float& fDt)
{
    const bool b2 = nCarriage == 1;
    int& nFork = b2 ? m_nForkState2 : m_nForkState;
    float& fSlide = b2 ? m_fForkLift2 : m_fForkLift;
    int& bExtended = b2 ? m_bForkExtended2 : m_bForkExtended;
    int& nSide = b2 ? m_nForkSide2 : m_nForkSide;
    auto loaded = [&]() { return (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr; };
    auto slide = [&](int bOut)
    {
        if (m_fPlatformLoadLength > m_fCranePlatformLength)
        {
            fSlide = m_fCranePlatformLength;
            return true;
        }
        const float fOuter = m_fCranePlatformLength - 2 * m_fCraneArmDepth - m_fPlatformLoadLength;
        return MoveTowardWithTime(&fDt, m_fForkLiftSpeed, bOut ? fOuter : 0.0, &fSlide) != 0;
    };
    if (nFork == 2)
    {
        nSide = CycleForkSide(nCarriage, 1);
        if ((b2 ? MoveFork2(bExtended, nSide, fDt) : MoveForkFor(0, bExtended, nSide, fDt)))
        {
            nFork = loaded() ? 10 : 9;
            bExtended = 0;
        }
    }
    if (nFork == 3)
    {
        nSide = CycleForkSide(nCarriage, 1);
        if ((b2 ? MoveFork2(bExtended, nSide, fDt) : MoveForkFor(0, bExtended, nSide, fDt)))
        {
            bExtended = 1;
            if (loaded())
            {
                nFork = 1;
                m_bActionDone = 1;
            }
            else
                nFork = 8;
        }
    }
    if (nFork == 9 && slide(1))
        nFork = 10;
    if (nFork == 8 && slide(0))
    {
        if ((b2 || m_bPairJob == 0) && m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStop("Crane"), 0, 9, this);
        nFork = 0;
        m_bActionDone = 1;
    }
}

void CGLMultiCrane::AfterLoad()
{
    CGLCrane::AfterLoad();
    if (m_nCraneMode2 == 5 && m_pJobEntry2 == nullptr)
        m_pJobEntry2 = FindJobEntry(m_strDestinationName2);
    // Carriage 1's job type is not in the record (carriage 2's is). A carriage waiting at its
    // entry runs a storing job; one carrying a load to its section runs a retrieval when the job
    // took the load from a cell (a storing job redirected there names no cell). Both hand over
    // at the section with the plain stroke.
    if (m_nJobMessageType == 0 && m_nCraneMode == 5)
        m_nJobMessageType = 2;
    else if (m_nJobMessageType == 0 && m_nCraneMode == 14)
        m_nJobMessageType = m_nJobBank > 0 ? 3 : 2;
    // The source cell of a running escape or return move is not in the record: while its pallet
    // still waits there to be taken, the pallet's cell is that source, which the fork's side
    // and stroke are drawn from.
    for (int nCarriage : {0, 1})
    {
        const bool b2 = nCarriage == 1;
        const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
        const CGLElement* pPallet = b2 ? m_pJobPallet2 : m_pJobPallet;
        if ((nState != 15 && nState != 16) || pPallet == nullptr)
            continue;
        (b2 ? m_nOriginBank2 : m_nOriginBank) = pPallet->m_nBank;
        (b2 ? m_nOriginBay2 : m_nOriginBay) = pPallet->m_nBay;
        (b2 ? m_nOriginLevel2 : m_nOriginLevel) = pPallet->m_nLevel;
    }
}

int CGLMultiCrane::ForkSideOf(int nCarriage)
{
    const bool b2 = nCarriage == 1;
    const CGLElement* pLoad = b2 ? m_pHeldObject1 : m_pHeldObject2;
    auto even = [](int n) { return n % 2 == 0 ? 1 : 0; };
    switch (b2 ? m_nCraneMode2 : m_nCraneMode)
    {
    case 5:
        // The entry the Destination text names, found when the job was made or the model was
        // read: the fork cycle looks nothing up by name.
        return IsOnPositiveSide(b2 ? m_pJobEntry2 : m_pJobEntry) ? 1 : 0;
    case 6:
        return pLoad != nullptr ? even(pLoad->m_nBank) : 0;
    case 13:
        return even(b2 ? m_nJobBank2 : m_nJobBank);
    case 14:
        return IsOnPositiveSide(b2 ? m_pJobTarget2 : m_pJobTarget) ? 1 : 0;
    case 15:
    case 16:
        return pLoad != nullptr ? even(b2 ? m_nJobBank2 : m_nJobBank)
                                : even(b2 ? m_nOriginBank2 : m_nOriginBank);
    default:
        return 0;
    }
}

int CGLMultiCrane::CycleForkSide(int nCarriage, int /*bSlide*/)
{
    return nCarriage == 1 ? ForkSideFor2() : ForkSideOf(0);
}

float CGLMultiCrane::ForkReach(int nCarriage) const
{
    const bool b2 = nCarriage == 1;
    const int nType = b2 ? m_nJobMessageType2 : m_nJobMessageType;
    const int nLoadAction = b2 ? ACTION_LOAD2 : ACTION_LOAD1;
    const int nUnloadAction = b2 ? ACTION_UNLOAD2 : ACTION_UNLOAD1;
    // Transfers with an IO section always use the plain reach.
    const bool bSection = (nType == 2 && m_nCurrentAction == nLoadAction) ||
                          ((nType == 3 || nType == 6) && m_nCurrentAction == nUnloadAction);
    const int nBank = b2 ? m_nForkBank2 : m_nForkBank;
    if (!bSection && (nBank == 3 || nBank == 4))
        return m_fRackSeperation + m_fCraneBaseLength;
    return m_fRackSeperation;
}

bool CGLMultiCrane::MoveForkFor(int nCarriage, int bExtend, int nSide, float& fDt)
{
    double dTarget = 0.0;
    if (bExtend)
    {
        dTarget = ForkReach(nCarriage) * 0.5;
        if (nSide == 0)
            dTarget = -dTarget;
    }
    float& fPosition = nCarriage == 1 ? m_fForkPosition2 : m_fForkPosition;
    return MoveTowardWithTime(&fDt, m_fForkSpeed, dTarget, &fPosition) != 0;
}

// ---- Carriage 2's travel ----

void CGLMultiCrane::StartTravel2()
{
    SelectMotionBands(m_fTravelTarget2, m_fLiftTarget2);
    m_bTravelDone = 0;
    m_TravelMotion.StartMove(m_fTravelTarget2 - m_fCranePlatformLength);
    m_LiftMotion.StartMove(m_fLiftTarget2);
    m_bTravelArrived2 = m_bLiftArrived2 = 0;
}

void CGLMultiCrane::StepTravel2(float& fDt)
{
    float fLift = fDt, fTravel = fDt;
    if (!m_bLiftArrived2)
    {
        if (m_LiftMotion.Advance(&fLift))
            m_bLiftArrived2 = 1;
        m_fLiftPosition = static_cast<float>(m_LiftMotion.m_dPosition);
    }
    if (!m_bTravelArrived2)
    {
        if (m_TravelMotion.Advance(&fTravel))
            m_bTravelArrived2 = 1;
        m_fTravelPosition = static_cast<float>(m_TravelMotion.m_dPosition);
    }
    fDt = std::min(fLift, fTravel);
}

float CGLMultiCrane::TravelPositionOfBay2() const
{
    if (m_nTrackMode < 0 || m_nTrackMode > 2)
        return 0.0f;
    return m_nJobBay2 * m_fRackCellLength - m_fRackCellLength * 0.5f +
           m_fCranePlatformLength * 0.5f;
}
