// The double-carriage crane's step: job intake from the planned jobs, the action lists with the
// joint actions of both forks, the joint load and unload, travel starts that place the mast by
// the carriage order, and the start and end of the carriages' jobs.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/cranes/MultiCranePlanMessages.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"

#include <cmath>
#include <memory>
#include <span>

#include "platform/Safeguards.h"

using qmulticrane::CParamName;

namespace
{
bool IsRetrieval(int t)
{
    return t == 3 || t == 6;
}
} // namespace

// ---- Action lists ----

void CGLZephMultiCrane::BuildSingleActionList2()
{
    for (int n : {ACTION_TRAVEL2, ACTION_LOAD2, ACTION_TRAVEL2, ACTION_UNLOAD2, ACTION_END})
        m_ActionList.push_back(n);
}

void CGLZephMultiCrane::MarkAdjacentPair(const CMessage* pMessage)
{
    const int nMode = pMessage->GetIntParam("m_nNyuSyukoMode");
    if (!m_bDoubleFork || nMode < 5 || nMode > 8)
        return;
    const int t1 = pMessage->GetIntParam("m_nMessageType");
    const int t2 = pMessage->GetIntParam("m_nMessageType2");
    SCell c1, c2;
    if (t1 == 2 || t2 == 2)
    {
        c1 = {pMessage->GetIntParam("m_nBank"), pMessage->GetIntParam("m_nBay"),
              pMessage->GetIntParam("m_nLevel")};
        c2 = {pMessage->GetIntParam("m_nBank2"), pMessage->GetIntParam("m_nBay2"),
              pMessage->GetIntParam("m_nLevel2")};
    }
    else if (IsRetrieval(t1) && IsRetrieval(t2))
    {
        c1 = {pMessage->GetIntParam("m_nCraneBankDestination"),
              pMessage->GetIntParam("m_nCraneBayDestination"),
              pMessage->GetIntParam("m_nCraneLevelDestination")};
        c2 = {pMessage->GetIntParam("m_nCraneBankDestination2"),
              pMessage->GetIntParam("m_nCraneBayDestination2"),
              pMessage->GetIntParam("m_nCraneLevelDestination2")};
    }
    else
        return;
    if (c1.nBank != c2.nBank || c1.nLevel != c2.nLevel)
        return;
    if ((m_nCarriageOrder != 0 && c1.nBay == c2.nBay + 1) ||
        (m_nCarriageOrder == 0 && c1.nBay + 1 == c2.nBay))
        m_bAdjacentPair = 1;
}

void CGLZephMultiCrane::BuildActionListZ(const CMessage* pMessage)
{
    const int nMode = pMessage->GetIntParam("m_nNyuSyukoMode");
    const int c = pMessage->GetBoolParam("bChangeActionList");
    m_bSameIOSection =
        TextParam(*pMessage, "m_strIOSecitionName") == TextParam(*pMessage, "m_strIOSecitionName2")
            ? 1
            : 0;
    // At the section both forks work together when both carriages use the same one; at the
    // rack when, besides, the two cells stand side by side.
    const bool bSame = m_bSameIOSection != 0;
    const bool bBoth = m_bAdjacentPair != 0 && bSame;
    static constexpr int kLoadJoint[] = {1, 8}, kLoadEach[] = {1, 2, 4, 5};
    static constexpr int kLoadJointSwapped[] = {4, 8}, kLoadEachSwapped[] = {4, 5, 1, 2};
    static constexpr int kUnloadJoint[] = {1, 9}, kUnloadEach[] = {1, 3, 4, 6};
    static constexpr int kUnloadJointSwapped[] = {4, 9}, kUnloadEachSwapped[] = {4, 6, 1, 3};
    using CActions = std::span<const int>;
    const CActions sameLoad = bSame ? CActions(kLoadJoint) : CActions(kLoadEach);
    const CActions sameUnload = bSame ? CActions(kUnloadJoint) : CActions(kUnloadEach);
    CActions load = sameLoad, unload = sameUnload;
    if (nMode == 7 && c == 0)
        load = bBoth ? CActions(kLoadJoint) : CActions(kLoadEach);
    else if (nMode == 7 && c == 1)
        load = bBoth ? CActions(kLoadJointSwapped) : CActions(kLoadEachSwapped);
    else if (nMode == 5 && c == 0)
    {
        load = kLoadEach;
        unload = kUnloadEach;
    }
    else if (nMode == 8 && c == 0)
        unload = bBoth ? CActions(kUnloadJoint) : CActions(kUnloadEach);
    else if (nMode == 8 && c == 1)
        unload = bBoth ? CActions(kUnloadJointSwapped) : CActions(kUnloadEachSwapped);
    m_ActionList.insert(m_ActionList.end(), load.begin(), load.end());
    m_ActionList.insert(m_ActionList.end(), unload.begin(), unload.end());
    m_ActionList.push_back(ACTION_END);
    m_bAdjacentPair = 0;
}

// ---- Job start and end ----

void CGLZephMultiCrane::ReleaseEscapeCellOfJob(const CMessage* pMessage)
{
    const int t = pMessage->GetIntParam("m_nMessageType");
    SCell c;
    if (t == 2)
        c = {pMessage->GetIntParam("m_nBank"), pMessage->GetIntParam("m_nBay"),
             pMessage->GetIntParam("m_nLevel")};
    else if (IsRetrieval(t))
        c = {pMessage->GetIntParam("m_nCraneBankDestination"),
             pMessage->GetIntParam("m_nCraneBayDestination"),
             pMessage->GetIntParam("m_nCraneLevelDestination")};
    else
        return;
    for (const SLocation& k : m_KnownEscapeCells)
        if (k.nBank == c.nBank && k.nBay == c.nBay && k.nLevel == c.nLevel)
        {
            if (t == 2)
                SetStoringReserved(c.nBank, c.nBay, c.nLevel, 0);
            else
                SetRetrievalReserved(c.nBank, c.nBay, c.nLevel, 0);
            SetEscapeMark(c.nBank, c.nBay, c.nLevel, 1);
            return;
        }
}

void CGLZephMultiCrane::SetCarriageOrderFromJob(const CMessage* pMessage)
{
    const double dBound = -(static_cast<double>(m_nBayCount) * m_fRackCellLength * 0.5);
    m_nCarriageOrder = pMessage->GetFloatParam("ZDisplacement") < dBound ? 1 : 0;
}

int CGLZephMultiCrane::EndActions()
{
    CGLMultiCrane::EndActions();
    m_nEscapeState = ESCAPE_NONE;
    m_nCarriageOrder = 1;
    return 1;
}

int CGLZephMultiCrane::ReceiveCarriageJob(CMessage* pMessage, int nCarriage)
{
    if (pMessage == nullptr)
        return 0;
    if (pMessage->GetIntParam(nCarriage == 0 ? "m_nMessageType" : "m_nMessageType2") == 6)
    {
        (nCarriage == 0 ? m_nJobMessageType : m_nJobMessageType2) = 6;
        return MakeRetrievalWithReturnJobFor(pMessage, nCarriage);
    }
    return CGLMultiCrane::ReceiveCarriageJob(pMessage, nCarriage);
}

int CGLZephMultiCrane::MakeRetrievalWithReturnJobFor(CMessage* pMessage, int nCarriage)
{
    const std::string_view s = nCarriage == 0 ? "" : "2";
    // The pick gives the pallet this count.
    (nCarriage == 0 ? m_nPalletMark1 : m_nPalletMark2) =
        pMessage->GetIntParam(CParamName("m_nDepalltizeCount", s));
    // A job that finds no section still leaves its texts and batch attributes on the pallet it
    // found.
    (nCarriage == 0 ? m_pJobPallet : m_pJobPallet2) = nullptr;
    const int bStarted = CGLMultiCrane::MakeRetrievalWithReturnJobFor(pMessage, nCarriage);
    CGLElement* pPallet = nCarriage == 0 ? m_pJobPallet : m_pJobPallet2;
    if (pPallet == nullptr)
        return bStarted;
    // A pallet destination wins over the plain destination.
    if (const std::string& str = TextParam(*pMessage, CParamName("m_strPalletDestination", s));
        !str.empty())
        pPallet->SetDestination(str);
    if (const std::string& str = TextParam(*pMessage, CParamName("m_strShiwakeCode", s));
        !str.empty())
        pPallet->SetShiwakeCode(str);
    CMessage batch;
    for (const char* psz :
         {"m_nPurpose", "SeqID", "BatchID", "m_nDepalltizeCount", "m_strBunkiCode", "bBatchLast"})
        if (const CMessageParam* p = pMessage->FindParam(CParamName(psz, s)))
        {
            auto* pCopy = new CMessageParam;
            pCopy->CopyFrom(*p);
            batch.SetParam(psz, pCopy);
        }
    ApplyBatchAttributes(pPallet, batch);
    return bStarted;
}

CGLElement* CGLZephMultiCrane::FindReturnSection(int nCarriage, const std::string& strName,
                                                 CMessage* pMessage)
{
    if (!strName.empty())
        return CGLMultiCrane::FindReturnSection(nCarriage, strName, pMessage);
    return ChooseOutputSection(m_nOutputNo, nCarriage == 1 ? m_nCraneMode2 : m_nCraneMode,
                               m_nNextOutputNo);
}

// ---- The step ----

CGLZephMultiCrane::SZephPlanState CGLZephMultiCrane::CurrentZephPlanState()
{
    SZephPlanState state;
    state.base = CurrentPlanState();
    state.nQueue = m_InstructionQueue.size();
    state.nSettings = m_nInstructionSelectMode | m_nCarriageOrder << 2 | m_nEscapeState << 4 |
                      m_bDoubleFork << 8 | m_bPairChecks << 9 | m_bUseEscapeCells << 10 |
                      m_bEndBay1 << 11 | m_bEndBay2 << 12 | m_bDoubleRack << 13;
    return state;
}

int CGLZephMultiCrane::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (UpdatePowerOffTimer(fDt))
        return 0;
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const bool bIdle = AreCarriagesIdle();
    if (!bIdle)
        m_bPlanFruitless = false; // what the crane does may free what a waiting job needs
    if (bIdle && !(m_PairCandidates.empty() && m_RunQueue.empty() && m_InstructionQueue.empty()))
    {
        if (m_RunQueue.empty())
        {
            // The plan reads message parameters by name: it runs again only after a change.
            if (m_bPlanFruitless && m_FruitlessPlan == CurrentZephPlanState())
            {
                ++m_nSkippedScans;
                return 0;
            }
            const std::size_t nQueued = m_InstructionQueue.size();
            if (!PlanNextJobZ())
            {
                // Only a plan that took nothing is fruitless: one that took an instruction and
                // dropped it, or switched the crane off, looks at the rest again.
                if (m_InstructionQueue.size() == nQueued && m_RunQueue.empty() &&
                    !IsPowerOffRunning())
                {
                    m_FruitlessPlan = CurrentZephPlanState();
                    m_bPlanFruitless = true;
                }
                return 0;
            }
            m_bPlanFruitless = false;
        }
        if (m_RunQueue.empty())
            return 0;
        // The step owns the message it takes, whatever the job makers do with the job.
        std::unique_ptr<CMessage> pJob(m_RunQueue.front());
        m_RunQueue.erase(m_RunQueue.begin());
        if (pJob == nullptr)
            return 0;
        ConvertSectionDestination(pJob.get());
        MarkAdjacentPair(pJob.get());
        ReleaseEscapeCellOfJob(pJob.get());
        const int nMode = pJob->GetIntParam("m_nNyuSyukoMode");
        if (!BuildJobActions(pJob.get(), nMode))
            return 0;
        if (nMode <= 4)
        {
            if (!ReceiveCarriageJob(pJob.get(), 0))
                return 0;
        }
        else
        {
            // A work name of the job names the rack pallet whose cell the carriage serves.
            for (int nCarriage : {0, 1})
            {
                const char* pszName = nCarriage == 0 ? "m_strWorkName" : "m_strWorkName2";
                const std::string strName = pJob->GetStringParam(pszName);
                if (strName.empty())
                    continue;
                int b = 0, y = 0, l = 0;
                FindPalletCellByName(strName, &b, &y, &l);
                if (b <= 0 || y <= 0 || l <= 0)
                    continue;
                const bool b2 = nCarriage == 1;
                if (nMode == 8)
                {
                    pJob->SetIntParam(b2 ? "m_nBank2" : "m_nBank", b);
                    pJob->SetIntParam(b2 ? "m_nBay2" : "m_nBay", y);
                    pJob->SetIntParam(b2 ? "m_nLevel2" : "m_nLevel", l);
                }
                else if (nMode == 7)
                {
                    pJob->SetIntParam(b2 ? "m_nCraneBankDestination2" : "m_nCraneBankDestination",
                                      b);
                    pJob->SetIntParam(b2 ? "m_nCraneBayDestination2" : "m_nCraneBayDestination", y);
                    pJob->SetIntParam(b2 ? "m_nCraneLevelDestination2" : "m_nCraneLevelDestination",
                                      l);
                }
            }
            if (!ReceiveCarriageJob(pJob.get(), 0) || !ReceiveCarriageJob(pJob.get(), 1))
            {
                AbortWith(470);
                return 0;
            }
        }
        SetCarriageOrderFromJob(pJob.get());
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStart("Crane"), 0, 8, this);
        m_bActionDone = 1;
        m_bEscapeOut = nMode;
        m_bChangeActionList = pJob->GetBoolParam("bChangeActionList");
    }
    SplitJointActionWithoutSection();
    ReturnLoadsWithoutExit();
    TakeNextAction();
    RunActionZ(m_nCurrentAction, fDt);
    return 1;
}

void CGLZephMultiCrane::SplitJointActionWithoutSection()
{
    const int nAction = m_nCurrentAction;
    if (nAction != ACTION_TRAVEL_BOTH && nAction != ACTION_LOAD_BOTH &&
        nAction != ACTION_UNLOAD_BOTH)
        return;
    // 18 is the storage-system crane's hand-over to a chute, which may be deleted as an exit.
    auto lost = [this](int nCarriage)
    {
        const bool b2 = nCarriage == 1;
        const int nState = b2 ? m_nCraneMode2 : m_nCraneMode;
        return (nState == 14 || nState == 18) && (b2 ? m_pJobTarget2 : m_pJobTarget) == nullptr &&
               (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr;
    };
    // Likewise a carriage waiting for its load at an entry that was deleted.
    const bool bEntryGone =
        (m_bJobEntryGone && m_nCraneMode == 5) || (m_bJobEntryGone2 && m_nCraneMode2 == 5);
    // And a carriage whose job ended in the joint fork cycle or the joint pick-up (its load or
    // pallet deleted): both run two jobs only, and the other carriage would stand for good.
    auto ended = [this](int nCarriage)
    {
        const bool b2 = nCarriage == 1;
        return (b2 ? m_nCraneMode2 : m_nCraneMode) == 0 &&
               (b2 ? m_nForkState2 : m_nForkState) == 0 && (b2 ? m_nCraneMode : m_nCraneMode2) != 0;
    };
    const bool bJobEnded =
        (HasFork() ? m_nJointPhase == JOINT_FORKS : nAction == ACTION_LOAD_BOTH) &&
        (ended(0) || ended(1));
    if (!lost(0) && !lost(1) && !bEntryGone && !bJobEnded)
        return;
    if (bJobEnded && HasFork())
    {
        // The forks worked as one at the rack or the exit: the other carriage stands at its
        // place, though the mast travelled for carriage 1 (whose arrival its job's end cleared).
        // A load taken at the entry has its carriage's new target already.
        const int nOther = ended(0) ? m_nCraneMode2 : m_nCraneMode;
        if (nAction == ACTION_UNLOAD_BOTH || nOther == 12 || nOther == 13 || nOther == 15 ||
            nOther == 16)
        {
            if (ended(0))
                m_bTravelArrived2 = m_bLiftArrived2 = 1;
            else
                m_bTravelArrived = m_bLiftArrived = 1;
        }
        // The fork of the ended job draws back in its carriage's own action.
        for (int nCarriage : {0, 1})
            if (ended(nCarriage) && ((nCarriage == 1 ? m_fForkPosition2 : m_fForkPosition) != 0.0 ||
                                     (nCarriage == 1 ? m_fForkLift2 : m_fForkLift) != 0.0))
            {
                (nCarriage == 1 ? m_bForkExtended2 : m_bForkExtended) = 0;
                (nCarriage == 1 ? m_nForkState2 : m_nForkState) = 3;
            }
    }
    // Forks out at the exit or the entry draw back first, together or each in its turn; the
    // joint action goes on until both rest (a fork drawn back empty would end it while the other
    // still lowers its load).
    if (HasFork() && !bJobEnded)
    {
        bool bOut = false;
        for (int nCarriage : {0, 1})
        {
            int& nFork = nCarriage == 1 ? m_nForkState2 : m_nForkState;
            if (nFork == 0 || nFork == 1)
                continue;
            // Only the joint cycle or the carriage whose turn it is runs a fork on. A joint cycle
            // that drew back one fork loaded and one empty leaves the empty one to finish in its
            // carriage's own action: waiting for it here would hold the crane for good.
            if (m_nJointPhase != JOINT_FORKS && nCarriage != (m_nJointPhase == 0 ? 0 : 1))
                continue;
            if (nFork == 10)
                nFork = 3;
            bOut = true;
        }
        if (bOut)
        {
            m_bActionDone = 0;
            return;
        }
    }
    // Then each carriage runs its own action of the kind, in which a load whose exit is gone goes
    // back into its cell and a wait at a deleted entry ends: in the joint one, the carriages
    // would hold their loads (or wait) for good, and the job's end would drop the loads from the
    // platforms.
    const int nOwn1 = nAction == ACTION_LOAD_BOTH     ? ACTION_LOAD1
                      : nAction == ACTION_UNLOAD_BOTH ? ACTION_UNLOAD1
                                                      : ACTION_TRAVEL1;
    const int nOwn2 = nOwn1 == ACTION_LOAD1     ? ACTION_LOAD2
                      : nOwn1 == ACTION_UNLOAD1 ? ACTION_UNLOAD2
                                                : ACTION_TRAVEL2;
    // A carriage that has taken its load already has nothing to pick up; a fork still in its
    // cycle ends it in its carriage's own action.
    auto needs = [&](int nState, int nFork)
    {
        if (HasFork() && nFork != 0 && nFork != 1)
            return true;
        return nAction == ACTION_LOAD_BOTH
                   ? nState == 5 || nState == 12 || nState == 13 || nState == 15 || nState == 16
                   : nState != 0;
    };
    const bool bOwn1 = needs(m_nCraneMode, m_nForkState),
               bOwn2 = needs(m_nCraneMode2, m_nForkState2);
    m_nJointPhase = m_bTurnTravel = 0;
    m_bTravelStarted = 0;
    m_bActionDone = bOwn1 || bOwn2 ? 0 : 1;
    if (bOwn1 && bOwn2)
        m_ActionList.insert(m_ActionList.begin(), nOwn2);
    if (bOwn1 || bOwn2)
        m_nCurrentAction = bOwn1 ? nOwn1 : nOwn2;
}

int CGLZephMultiCrane::RunActionZ(int nAction, float& fDt)
{
    switch (nAction)
    {
    case ACTION_END:
        return EndActions();
    case ACTION_TRAVEL_BOTH:
        // Both carriages ride one mast: carriage 2's step gets the time carriage 1's left, so
        // the mast never moves twice in one step. (No action list of this crane builds it.)
        RunTravel(0, fDt);
        RunTravel(1, fDt);
        return 1;
    case ACTION_LOAD_BOTH:
        return LoadBoth(fDt);
    case ACTION_UNLOAD_BOTH:
        return UnloadBoth(fDt);
    default:
        return RunAction(nAction, fDt, 0, nullptr);
    }
}

// ---- Travel ----

void CGLZephMultiCrane::StartTravel()
{
    SelectMotionBands(m_fTravelTarget, m_fLiftTarget);
    m_bTravelDone = 0;
    float x = m_fTravelTarget;
    if (m_bDoubleFork)
    {
        const bool bShift = m_pHeldObject1 != nullptr && m_bEscapeOut == 7 ? m_bSameIOSection == 0
                                                                           : m_nCarriageOrder != 0;
        if (bShift)
            x -= m_fCranePlatformLength;
    }
    m_TravelMotion.StartMove(x);
    m_LiftMotion.StartMove(m_fLiftTarget);
    m_bTravelArrived = m_bLiftArrived = 0;
}

void CGLZephMultiCrane::StartTravel2Z()
{
    SelectMotionBands(m_fTravelTarget2, m_fLiftTarget2);
    m_bTravelDone = 0;
    const bool bShift =
        m_nCarriageOrder == 0 || (m_bSameIOSection == 0 && m_pHeldObject1 != nullptr);
    m_TravelMotion.StartMove(bShift ? m_fTravelTarget2 - m_fCranePlatformLength : m_fTravelTarget2);
    m_LiftMotion.StartMove(m_fLiftTarget2);
    m_bTravelArrived2 = m_bLiftArrived2 = 0;
}

// ---- Hand-in at the entry ----

int CGLZephMultiCrane::HandInCarriage() const
{
    // As on the two-carriage crane, carriage 2 also takes its load once carriage 1 has no job.
    if (m_pHeldObject2 == nullptr && m_nCraneMode != 0)
        return m_nCraneMode == 5 ? 0 : -1;
    return m_pHeldObject1 == nullptr && m_nCraneMode2 == 5 && IsTwoCarriageJobRunning() ? 1 : -1;
}

int CGLZephMultiCrane::TakeLoadAt2(CGLElement* pLoad)
{
    if (!HasFork())
        return TakeLoad(pLoad) ? 1 : 0;
    const int nNewFork = m_nTrackMode == 1 ? 6 : 3;
    if (m_pHeldObject2 == nullptr && m_nForkState == 10)
    {
        if (!TakeLoad(pLoad))
            return 0;
        m_nForkState = nNewFork;
        return 1;
    }
    if ((m_pHeldObject2 != nullptr || m_nCraneMode == 0) && m_pHeldObject1 == nullptr &&
        m_nForkState2 == 10 && IsTwoCarriageJobRunning())
    {
        if (!TakeLoad(pLoad))
            return 0;
        m_nForkState2 = nNewFork;
        return 1;
    }
    // Both resting forks of carriages that wait at the entry go out for the loads in the same
    // call; the entry offers again. A carriage with other work keeps its fork in.
    if (m_nForkState == 0 && m_nCraneMode == 5)
        m_nForkState = 2;
    if (m_nForkState2 == 0 && m_nCraneMode2 == 5 && IsTwoCarriageJobRunning())
        m_nForkState2 = 2;
    return 0;
}

// ---- Joint load and unload ----

int CGLZephMultiCrane::LoadBoth(float& fDt)
{
    if (m_nCraneMode == 13 || m_nCraneMode2 == 13)
    {
        m_nForkBank = m_nJobBank;
        m_nForkBank2 = m_nJobBank2;
    }
    // A carriage moving a pallet aside beside one at a section: the cells it moves between win.
    if (m_nCraneMode == 15 || m_nCraneMode == 16 || m_nCraneMode2 == 15 || m_nCraneMode2 == 16)
    {
        m_nForkBank = m_nOriginBank;
        m_nForkBank2 = m_nOriginBank2;
    }
    m_bTravelStarted = 0;
    // The first load handed in gives its carriage new targets; the mast still stands at the
    // section until the second one is in.
    const bool bAtSection = m_nCraneMode == 5 || m_nCraneMode2 == 5;
    const bool bArrived =
        IsTravelDone(0) || (bAtSection && (m_pHeldObject1 != nullptr || m_pHeldObject2 != nullptr));
    if (bAtSection)
        m_bWaitingForLoad = bArrived && (m_pHeldObject1 == nullptr || m_pHeldObject2 == nullptr);
    // The mast travelled to the entry for carriage 1 and stays there until both loads are in:
    // carriage 2, waiting at the same entry, has arrived with it (its fork takes the second
    // load only once it has).
    if (bArrived && m_nCraneMode2 == 5)
        m_bTravelArrived2 = m_bLiftArrived2 = 1;
    if (HasFork())
    {
        // Both forks go out together for the two loads at the shared entry and for pallets side
        // by side in the rack; a pair in other states takes its loads one after the other.
        if (m_nJointPhase != JOINT_FORKS && (m_nJointPhase != 0 || !IsJointPick()))
            return RunBothInTurn(ACTION_LOAD1, ACTION_LOAD2, fDt);
        return RunJointTransfer(fDt, true);
    }
    // Both loads handed in (each for its cell or for an exit), or a carriage's job gone: no
    // carriage waits or picks any more, and the joint pick-up is over.
    auto picks = [](int n) { return n == 5 || n == 13 || n == 15 || n == 16; };
    if (!picks(m_nCraneMode) && !picks(m_nCraneMode2))
    {
        m_bActionDone = 1;
        return 1;
    }
    // Both carriages act together once the mast stands: an action ended before that would
    // leave the loads where they are.
    if (!bArrived)
        return 1;
    // No joint pick-up from two cells (state 12) here: no job puts carriage 2 in that state.
    if (m_nCraneMode == 5 || m_nCraneMode2 == 5)
    {
        // Both loads arrive through the hand-in while the crane waits here.
        if (m_pHeldObject1 == nullptr || m_pHeldObject2 == nullptr)
            return 0;
    }
    else if (m_nCraneMode == 13 && m_nCraneMode2 == 13)
    {
        if (m_pJobPallet != nullptr)
            m_fPlatformLoadLength = PalletLoadLength(m_pJobPallet);
        if (!PickWithMark(0) || !PickWithMark(1))
            return 1;
        m_nCraneMode = m_nCraneMode2 = 14;
        if (m_pJobTarget == nullptr || m_pJobTarget2 == nullptr)
            return 1;
        m_fTravelTarget2 = GetSectionTravelTarget(
            m_pJobTarget2, 2, m_pHeldObject1 != nullptr ? m_pHeldObject1->m_fLength : 0.0f, 1);
        m_fTravelTarget = GetSectionTravelTarget(
            m_pJobTarget, 1, m_pHeldObject2 != nullptr ? m_pHeldObject2->m_fLength : 0.0f, 0);
        // Both platforms stop where a load's base stands on the section: its top, a lift
        // section's with its lift up, as with the forks.
        m_fLiftTarget2 =
            m_pJobTarget2->m_fPositionZ + m_pJobTarget2->GetHeight() - m_fCraneBaseHeight;
        m_fLiftTarget = m_pJobTarget->m_fPositionZ + m_pJobTarget->GetHeight() - m_fCraneBaseHeight;
        StartTravel2Z();
        StartTravel();
    }
    else if ((m_nCraneMode == 15 || m_nCraneMode == 16) &&
             (m_nCraneMode2 == 15 || m_nCraneMode2 == 16))
    {
        if (!PickWithMark(0) || !PickWithMark(1))
            return 1;
        // One mast for both platforms: both travel targets are carriage 1's job bay.
        m_fTravelTarget2 = m_fTravelTarget = static_cast<float>(m_nJobBay) * m_fRackCellLength;
        m_fLiftTarget2 = LevelPosition(m_nJobLevel2) - m_fCraneBaseHeight;
        m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
        StartTravel2Z();
        StartTravel();
    }
    m_bActionDone = 1;
    return 1;
}

int CGLZephMultiCrane::UnloadBoth(float& fDt)
{
    if (m_nCraneMode == 6 || m_nCraneMode2 == 6)
    {
        m_nForkBank = m_nTargetBank;
        m_nForkBank2 = m_nTargetBank2;
    }
    if (m_nCraneMode == 15 || m_nCraneMode == 16 || m_nCraneMode2 == 15 || m_nCraneMode2 == 16)
    {
        m_nForkBank = m_nJobBank;
        m_nForkBank2 = m_nJobBank2;
    }
    m_bTravelStarted = 0;
    if (HasFork())
    {
        if (m_nJointPhase != JOINT_FORKS && (m_nJointPhase != 0 || !IsJointPutDown()))
            return RunBothInTurn(ACTION_UNLOAD1, ACTION_UNLOAD2, fDt);
        return RunJointTransfer(fDt, false);
    }
    // A load for a cell beside one for an exit, or one load gone, has no joint put-down: each
    // carriage unloads in its turn, as with forks. Put away together, the load for the exit
    // would go into the rack, or the action would wait for good.
    if (m_nJointPhase != 0 || !IsJointPutDown())
        return RunBothInTurn(ACTION_UNLOAD1, ACTION_UNLOAD2, fDt);
    // Both carriages in one state, both loaded.
    const bool bArrived = IsTravelDone(0);
    CGLElement* pLoad1 = m_pHeldObject2;
    CGLElement* pLoad2 = m_pHeldObject1;
    if (bArrived && (m_nCraneMode == 6 || m_nCraneMode == 15 || m_nCraneMode == 16))
    {
        if (m_nCraneMode == 15 || m_nCraneMode == 16)
        {
            pLoad2->SetLocation(m_nJobBank2, m_nJobBay2, m_nJobLevel2);
            pLoad1->SetLocation(m_nJobBank, m_nJobBay, m_nJobLevel);
        }
        if (!PutAwayBoth(false))
            return 1;
    }
    else if (bArrived && m_nCraneMode == 14 && m_pJobTarget != nullptr && m_pJobTarget2 != nullptr)
    {
        // A section without room keeps the action waiting: both loads stay with their jobs.
        if (!(pLoad1->m_fLength < m_pJobTarget->GetFreeRoom(this, pLoad1)))
            return 1;
        DeliverBoth();
    }
    m_bActionDone = 1;
    return 1;
}

int CGLZephMultiCrane::RunBothInTurn(int nFirst, int nSecond, float& fDt)
{
    // A joint action whose carriages are in different states has no joint transfer: the two
    // transfers run one after the other.
    m_bActionDone = 0;
    // The travel before the joint action placed one platform; the carriage whose turn it is
    // first brings its own in front of its target (a load for an exit, a cell of its own), or
    // its transfer would wait there for ever.
    const int nCarriage = m_nJointPhase == 0 ? 0 : 1;
    const int nState = nCarriage == 0 ? m_nCraneMode : m_nCraneMode2;
    const int nFork = nCarriage == 0 ? m_nForkState : m_nForkState2;
    if (nState != 0 && (!HasFork() || nFork == 0 || nFork == 1) && !IsTravelDone(nCarriage))
    {
        if (!m_bTurnTravel)
        {
            if (nCarriage == 0)
                StartTravel();
            else
                StartTravel2();
            m_bTurnTravel = 1;
        }
        if (nCarriage == 0)
            AdvanceMotion(fDt);
        else
            StepTravel2(fDt);
        return 1;
    }
    m_bTurnTravel = 0;
    RunAction(m_nJointPhase == 0 ? nFirst : nSecond, fDt, 0, nullptr);
    if (m_bActionDone)
    {
        m_bActionDone = 0;
        m_bTravelStarted = 0;
        if (m_nJointPhase == 0)
            m_nJointPhase = 1;
        else
        {
            m_nJointPhase = 0;
            m_bActionDone = 1;
        }
    }
    return 1;
}

void CGLZephMultiCrane::AfterLoad()
{
    CGLMultiCrane::AfterLoad();
    // The turn of a joint action is not in the record: the forks tell it. Both forks in one
    // cycle run together; a first carriage whose transfer is over leaves the turn to the second.
    m_nJointPhase = m_bTurnTravel = 0;
    const bool bLoad = m_nCurrentAction == ACTION_LOAD_BOTH;
    if ((!bLoad && m_nCurrentAction != ACTION_UNLOAD_BOTH) || m_bActionDone || !HasFork())
        return;
    auto resting = [](int n) { return n == 0 || n == 1; };
    if (m_nForkState == m_nForkState2 && !resting(m_nForkState) &&
        m_fForkPosition == m_fForkPosition2 && m_fForkLift == m_fForkLift2)
        m_nJointPhase = JOINT_FORKS;
    else if (bLoad ? m_nForkState == 1 && m_pHeldObject2 != nullptr
                   : m_nForkState == 0 && m_nCraneMode == 0)
        m_nJointPhase = 1;
}

int CGLZephMultiCrane::RunJointTransfer(float& fDt, bool bLoad)
{
    // The joint action keeps both forks together until the cycle ends it, also after the
    // transfer has cleared the jobs.
    m_nJointPhase = JOINT_FORKS;
    m_bActionDone = 0;
    RunForkCycleBoth(fDt);
    if (bLoad)
        TakeFromRackBoth();
    else
        SendFinishStoringBoth();
    if (m_bActionDone)
        m_nJointPhase = 0;
    return 1;
}

bool CGLZephMultiCrane::IsJointPick() const
{
    auto escape = [](int n) { return n == 15 || n == 16; };
    return (m_nCraneMode == 5 && m_nCraneMode2 == 5) ||
           (m_nCraneMode == 12 && m_nCraneMode2 == 12) ||
           (m_nCraneMode == 13 && m_nCraneMode2 == 13) ||
           (escape(m_nCraneMode) && escape(m_nCraneMode2));
}

bool CGLZephMultiCrane::IsJointPutDown() const
{
    auto escape = [](int n) { return n == 15 || n == 16; };
    const bool bLoaded = m_pHeldObject1 != nullptr && m_pHeldObject2 != nullptr;
    return ((m_nCraneMode == 6 && m_nCraneMode2 == 6) ||
            (escape(m_nCraneMode) && escape(m_nCraneMode2)) ||
            (m_nCraneMode == 14 && m_nCraneMode2 == 14)) &&
           bLoaded;
}

int CGLZephMultiCrane::TakeFromRackBoth()
{
    if (!IsTravelDone(0))
        return 0;
    auto forksRun = [this]()
    {
        if (!StartForkTakeFor(0) || !StartForkTake2())
            return false;
        if (m_pJobPallet != nullptr && m_pJobPallet2 != nullptr)
            m_fPlatformLoadLength = PalletLoadLength(m_pJobPallet);
        return true;
    };
    auto escape = [](int n) { return n == 15 || n == 16; };
    if (m_nCraneMode == 12 && m_nCraneMode2 == 12)
    {
        // Relocation of two pallets: both leave their cells for the carriages' job cells.
        if (forksRun())
            return 1;
        m_nCraneMode2 = m_nCraneMode = 6;
        CGLElement* p1 = m_pJobPallet;
        CGLElement* p2 = m_pJobPallet2;
        if (p1 == nullptr || p2 == nullptr)
            return 0;
        m_pHeldObject1 = p2;
        m_pHeldObject2 = p1;
        for (CGLElement* p : {p1, p2})
        {
            p->SetFlagWord(1, 0); // the pallet's transfer request is served
            if (m_pDocument != nullptr)
                m_pDocument->TraceEvent(LogTextPickedUp(p->m_strName), 0, 1, this);
        }
        if (!TakeOutOfRack(p1) || !TakeOutOfRack(p2))
            return 0;
        // Each pallet is carried to the cell its bar code names, where the crane has such
        // cells (the chutes of a storage-system crane), else to its carriage's job cell.
        FindCellForBarCode(p2->m_strBarCode, m_nJobBank2, m_nJobBay2, m_nJobLevel2, 1);
        FindCellForBarCode(p1->m_strBarCode, m_nJobBank, m_nJobBay, m_nJobLevel, 1);
        if (m_nJobBank2 == 0 || m_nJobBay2 == 0 || m_nJobLevel2 == 0 || m_nJobBank == 0 ||
            m_nJobBay == 0 || m_nJobLevel == 0)
            return 0;
        p2->SetLocation(m_nJobBank2, m_nJobBay2, m_nJobLevel2);
        p1->SetLocation(m_nJobBank, m_nJobBay, m_nJobLevel);
        m_fTravelTarget2 = m_fTravelTarget = TravelPositionOfBay();
        m_fLiftTarget2 = LevelPosition(m_nJobLevel2) - m_fCraneBaseHeight;
        m_bTravelDone = 0;
        m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
        StartTravel2Z();
        StartTravel();
        m_pJobPallet = m_pJobPallet2 = nullptr;
        m_nForkState2 = m_nForkState = 3;
        return 0;
    }
    if (m_nCraneMode == 13 && m_nCraneMode2 == 13)
    {
        if (forksRun())
            return 1;
        if (!PickWithMark(0) || !PickWithMark(1))
            return 0;
        m_nCraneMode = m_nCraneMode2 = 14;
        if (m_pJobTarget == nullptr || m_pJobTarget2 == nullptr)
            return 0;
        m_fTravelTarget2 = GetSectionTravelTarget(
            m_pJobTarget2, 2, m_pHeldObject1 != nullptr ? m_pHeldObject1->m_fLength : 0.0f, 1);
        m_fTravelTarget = GetSectionTravelTarget(
            m_pJobTarget, 1, m_pHeldObject2 != nullptr ? m_pHeldObject2->m_fLength : 0.0f, 0);
        // Both forks hand over at the sections' tops (a lift section's with its lift up).
        m_fLiftTarget2 =
            m_pJobTarget2->m_fPositionZ + m_pJobTarget2->GetHeight() - m_fCraneBaseHeight;
        m_fLiftTarget = m_pJobTarget->m_fPositionZ + m_pJobTarget->GetHeight() - m_fCraneBaseHeight;
        StartTravel2Z();
        StartTravel();
        m_nForkState2 = m_nForkState = 3;
        return 0;
    }
    if (escape(m_nCraneMode) && escape(m_nCraneMode2))
    {
        if (forksRun())
            return 1;
        if (!PickWithMark(0) || !PickWithMark(1))
            return 0;
        m_fTravelTarget2 = static_cast<float>(m_nJobBay2) * m_fRackCellLength;
        m_fTravelTarget = static_cast<float>(m_nJobBay) * m_fRackCellLength;
        m_fLiftTarget2 = LevelPosition(m_nJobLevel2) - m_fCraneBaseHeight;
        m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
        StartTravel2Z();
        StartTravel();
        if (m_nCraneMode == 15 && m_nCraneMode2 == 15)
            m_bEscapeOut = 1;
        m_nForkState2 = m_nForkState = 3;
    }
    return 0;
}

int CGLZephMultiCrane::SendFinishStoringBoth()
{
    if (!IsTravelDone(0))
        return 0;
    auto forksRun = [this]() { return StartForkPutFor(0) && StartForkPut2(); };
    auto escape = [](int n) { return n == 15 || n == 16; };
    CGLElement* pLoad1 = m_pHeldObject2;
    CGLElement* pLoad2 = m_pHeldObject1;
    const bool bBothLoaded = pLoad1 != nullptr && pLoad2 != nullptr;
    int r = 0;
    if (m_nCraneMode == 6 && m_nCraneMode2 == 6 && bBothLoaded)
    {
        if (forksRun())
            return 1;
        // A load whose bank lies outside the rack stays on its fork.
        if (!PutAwayBoth(true))
            return 1;
        m_nForkState2 = m_nForkState = 3;
        r = 1;
    }
    else if (m_nCraneMode == 14 && m_nCraneMode2 == 14 && m_pJobTarget != nullptr &&
             m_pJobTarget2 != nullptr && bBothLoaded)
    {
        // A delivery of two loads: an empty platform has no load to measure or hand over.
        // Without room for the load the forks wait and the transfer is tried again.
        if (!(pLoad1->m_fLength < m_pJobTarget->GetFreeRoom(this, nullptr)))
            return 1;
        if (forksRun())
            return 1;
        DeliverBoth();
        m_nForkState2 = m_nForkState = 3;
        r = 1;
    }
    else if (escape(m_nCraneMode) && escape(m_nCraneMode2) && bBothLoaded)
    {
        if (forksRun())
            return 1;
        pLoad2->SetLocation(m_nJobBank2, m_nJobBay2, m_nJobLevel2);
        pLoad1->SetLocation(m_nJobBank, m_nJobBay, m_nJobLevel);
        if (!PutAwayBoth(true))
            return 1;
        m_nForkState2 = m_nForkState = 3;
        r = 1;
    }
    else if (m_nCraneMode == 5 && m_nCraneMode2 == 5 && m_pHeldObject1 == nullptr &&
             m_pHeldObject2 == nullptr)
        m_bTravelDone = 1;
    return r;
}

bool CGLZephMultiCrane::PutAwayBoth(bool bForks)
{
    // A load whose bank is outside the rack stays on its platform and the action waits; both
    // banks are checked before either load is stored, so that no load is at once in the rack and
    // on its platform. A load the rack refuses stays on its platform while the forks go back.
    CGLElement* pLoad2 = m_pHeldObject1;
    CGLElement* pLoad1 = m_pHeldObject2;
    for (CGLElement* p : {pLoad2, pLoad1})
        if (p->m_nBank < 1 || p->m_nBank > 4)
            return false;
    const bool bStored2 = StoreOnPlatformBank(pLoad2);
    const bool bStored1 = StoreOnPlatformBank(pLoad1);
    if (bStored2)
    {
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad2);
        if (bForks && m_nCraneMode2 == 16 && m_nCraneMode == 0)
            m_bEscapeOut = 0;
        ClearJob2();
    }
    if (bStored1)
    {
        if (!m_ReportList.empty())
            SendReportEvent("FinishStoring", pLoad1);
        if (bForks && m_nCraneMode == 16 && m_nCraneMode2 == 0)
            m_bEscapeOut = 0;
        ClearJob1();
    }
    return true;
}

void CGLZephMultiCrane::DeliverBoth()
{
    CGLElement* pLoad2 = m_pHeldObject1;
    CGLElement* pLoad1 = m_pHeldObject2;
    if (!m_ReportList.empty())
    {
        SendReportEvent("FinishShippingToIOSection", pLoad2);
        SendReportEvent("FinishShippingToIOSection", pLoad1);
    }
    for (CGLElement* p : {pLoad2, pLoad1})
    {
        p->SetLocalRotationZ(p->GetLocalRotationZ() - 90.0f);
        if (auto* pWork = dynamic_cast<CBASEWork*>(p))
            pWork->SetPreviousLocation(m_strName);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPutDown(p->m_strName), 0, 17, this);
    }
    // Both loads go to carriage 1's section, carriage 2's first.
    CGLElement* pSection = m_pJobTarget;
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    pSection->AddBox(pLoad2);
    pSection->AddBox(pLoad1);
    ClearJob2();
    ClearJob1();
}

float CGLZephMultiCrane::GetSectionTravelTarget(CGLElement* pElement, int nPlace, float fLength,
                                                int nCarriage)
{
    if (pElement == nullptr)
        return 0.0f;
    const float fTarget = TravelPositionOfElement(pElement, nPlace, fLength);
    // A carriage that has just lifted a retrieval pallet in its own load action stands one
    // platform length further along in front of a section of two or more places, on the side
    // the carriage order gives, so that the pallet goes to the place in front of it.
    const bool b2 = nCarriage == 1;
    CGLElement* pTarget = b2 ? m_pJobTarget2 : m_pJobTarget;
    const bool bShift = (b2 ? m_nJobMessageType2 : m_nJobMessageType) == 3 &&
                        m_nCurrentAction == (b2 ? ACTION_LOAD2 : ACTION_LOAD1) &&
                        m_bEscapeOut == (b2 ? 7 : 3) &&
                        (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr && pTarget != nullptr &&
                        pTarget->GetCapacityCount() >= 2;
    // Without an IO section a track mode other than 0-2 has no place to stand in front of.
    const bool bPlaced = dynamic_cast<CGLIOSection2*>(pElement) != nullptr ||
                         (m_nTrackMode >= 0 && m_nTrackMode <= 2);
    if (!bShift || !bPlaced)
        return fTarget;
    return fTarget + (m_nCarriageOrder != 0 ? m_fCranePlatformLength : -m_fCranePlatformLength);
}

bool CGLZephMultiCrane::PickWithMark(int nCarriage)
{
    // A pallet lifted out of its cell takes the depalletizing count its carriage's job gave.
    CGLElement* pPallet = nCarriage == 0 ? m_pJobPallet : m_pJobPallet2;
    if (auto* pWork = dynamic_cast<CBASEWork*>(pPallet))
        pWork->SetDepalletizeCount(nCarriage == 0 ? m_nPalletMark1 : m_nPalletMark2);
    return PickJobPallet(nCarriage);
}

// ---- Fork stroke and side of one carriage ----

float CGLZephMultiCrane::ForkReach(int nCarriage) const
{
    const bool b2 = nCarriage == 1;
    const int nType = b2 ? m_nJobMessageType2 : m_nJobMessageType;
    const bool bLoaded = (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr;
    // Taking a load at an entry and handing a retrieved one over are transfers with an IO
    // section: the plain reach, whatever bank the fork last served.
    if ((nType == 2 && !bLoaded) || ((nType == 3 || nType == 6) && bLoaded))
        return m_fRackSeperation;
    const int nBank = b2 ? m_nForkBank2 : m_nForkBank;
    return nBank == 3 || nBank == 4 ? m_fRackSeperation + m_fCraneBaseLength : m_fRackSeperation;
}

int CGLZephMultiCrane::CycleForkSide(int nCarriage, int bSlide)
{
    const bool b2 = nCarriage == 1;
    const int t = b2 ? m_nJobMessageType2 : m_nJobMessageType;
    const bool bLoaded = (b2 ? m_pHeldObject1 : m_pHeldObject2) != nullptr;
    const bool bStateSide = bSlide ? t == 2 || t == 3 || t == 6 || t == 9
                                   : t == 2 || t == 3 || t == 9 || (t == 6 && bLoaded);
    if (bStateSide)
        return CGLMultiCrane::CycleForkSide(nCarriage, bSlide);
    const int nBank = b2 ? m_nForkBank2 : m_nForkBank;
    return nBank == 2 || nBank == 4 ? 1 : 0;
}

// ---- The joint fork cycle ----

int CGLZephMultiCrane::RunForkCycleBoth(float& fDt)
{
    // Carriage 1's fork runs the cycle; carriage 2's fork stands where carriage 1's does after
    // every step. Carriage 2's fork state follows at each transition, so that in between its
    // fork can still take the second load handed in at the entry.
    CGLElement* pLoad1 = m_pHeldObject2;
    CGLElement* pLoad2 = m_pHeldObject1;
    auto follow = [&]()
    {
        m_fForkLift2 = m_fForkLift;
        m_fForkPosition2 = m_fForkPosition;
        m_bForkExtended2 = m_bForkExtended;
        m_nForkSide2 = m_nForkSide;
    };
    auto both = [&](int nState) { m_nForkState = m_nForkState2 = nState; };
    auto side = [&]()
    {
        const int t = m_nJobMessageType;
        const bool bLoad = pLoad1 != nullptr;
        const bool bStateSide = m_nTrackMode == 1
                                    ? t == 3 || (t == 2 && !bLoad) || (t == 6 && bLoad)
                                    : t == 2 || t == 3 || t == 6;
        // The job-state side is the two-carriage crane's: a deep bank lies on its front
        // bank's side.
        return bStateSide ? ForkSideOf(0) : (m_nForkBank == 2 || m_nForkBank == 4 ? 1 : 0);
    };
    auto stop = [&]()
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStop("Crane"), 0, 9, this);
    };
    // At the entry carriage 1's fork holds its load until carriage 2's extended fork has the
    // second one: going on alone would pull carriage 2's fork in empty and end the action with
    // carriage 2's load never taken.
    auto waitForSecondLoad = [&]()
    {
        if (pLoad1 == nullptr || pLoad2 != nullptr || m_nCraneMode2 != 5 || m_nForkState2 != 10)
            return false;
        fDt = 0.0f;
        return true;
    };
    if (m_nTrackMode == 1)
    {
        for (int nGuard = 0; nGuard < 8; ++nGuard)
        {
            const int s = m_nForkState;
            if (s == 6 && waitForSecondLoad())
                break;
            if (s == 4 || s == 6)
            {
                if (!MoveForkLift(fDt, 1))
                    break;
                both(s == 4 ? 2 : 3);
            }
            else if (s == 2)
            {
                m_nForkSide = side();
                if (!MoveForkFor(0, 1, m_nForkSide, fDt))
                    break;
                m_nForkState2 = pLoad2 != nullptr ? 5 : 10;
                m_nForkState = pLoad1 != nullptr ? 5 : 10;
                m_bForkExtended = 0;
            }
            else if (s == 3)
            {
                m_nForkSide = side();
                if (!MoveForkFor(0, 0, m_nForkSide, fDt))
                    break;
                // Each fork back without a load ends the action; one with a load lowers it.
                for (int nCarriage : {1, 0})
                {
                    int& nState = nCarriage == 1 ? m_nForkState2 : m_nForkState;
                    if ((nCarriage == 1 ? pLoad2 : pLoad1) != nullptr)
                        nState = 7;
                    else
                    {
                        stop();
                        nState = 0;
                        m_bActionDone = 1;
                    }
                }
                m_bForkExtended = 1;
            }
            else if (s == 5 || s == 7)
            {
                if (!MoveForkLift(fDt, 0))
                    break;
                both(s == 5 ? 10 : 1);
                if (s == 7)
                    m_bActionDone = 1;
            }
            else
                break;
            follow();
            if (fDt <= 0.0f)
                break;
        }
        follow();
        return 1;
    }
    if (m_nTrackMode == 2)
    {
        for (int nGuard = 0; nGuard < 8; ++nGuard)
        {
            const int s = m_nForkState;
            if (s == 3 && waitForSecondLoad())
                break;
            if (s == 2 || s == 3)
            {
                m_nForkSide = side();
                if (!MoveForkFor(0, s == 2 ? 1 : 0, m_nForkSide, fDt))
                    break;
                m_bForkExtended = s == 2 ? 0 : 1;
                for (int nCarriage : {1, 0})
                {
                    int& nState = nCarriage == 1 ? m_nForkState2 : m_nForkState;
                    const bool bLoad = (nCarriage == 1 ? pLoad2 : pLoad1) != nullptr;
                    if (s == 2)
                        nState = bLoad ? 10 : 9;
                    else if (bLoad)
                    {
                        nState = 1;
                        m_bActionDone = 1;
                    }
                    else
                        nState = 8;
                }
            }
            else if (s == 9 || s == 8)
            {
                if (!MoveForkSlide(fDt, s == 9 ? 1 : 0))
                    break;
                if (s == 9)
                    both(10);
                else
                {
                    stop();
                    both(0);
                    m_bActionDone = 1;
                }
            }
            else
                break;
            follow();
            if (fDt <= 0.0f)
                break;
        }
        follow();
        return 1;
    }
    return 0;
}
