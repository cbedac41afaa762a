// The worker's cases, carriers and pieces of product-code work: how many cases and carriers are
// still needed, their timed generation from reference devices, picked pieces put into cases,
// pieces taken out of carried cases, the next cell of a line and made-up missing pieces.
#include "control/jobs/GLJobManager.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// Gives null both for a null pointer and for a load of another type, so callers skip loads that
// can't be filled piece by piece by testing the result.
CGLPalletOfBara* AsCase(CGLElement* p)
{
    return dynamic_cast<CGLPalletOfBara*>(p);
}

// An empty key or "UNKNOWN" matches any load; any other key must equal the load's barcode exactly.
bool KeyMatches(CGLElement* p, const std::string& strKey)
{
    return strKey.empty() || strKey == "UNKNOWN" || p->GetBarCode() == strKey;
}

// The loads of the holder nLevel levels down whose barcode is strKey; the levels between are
// taken as they come (strParentKey for the level just above, when one is given).
void CollectAtLevel(CGLElement* pHolder, CGLElement* pHeld, int nLevel, const std::string& strKey,
                    const std::string& strParentKey, CElementList& out)
{
    // Level 1 means the holder's own loads, so a level of 0 or less collects nothing and leaves
    // out as it was.
    if (pHolder == nullptr || nLevel < 1)
        return;
    auto visit = [&](CGLElement* p)
    {
        if (p == nullptr || p->IsDummy())
            return;
        // The level counts down to 1 on the way in. With nLevel 3 the holder's own loads are all
        // entered, the loads on those must match strParentKey, and the loads on these must match
        // strKey to be collected.
        if (nLevel == 1)
        {
            if (KeyMatches(p, strKey))
                out.push_back(p);
        }
        else if (nLevel > 2 || KeyMatches(p, strParentKey))
            CollectAtLevel(p, nullptr, nLevel - 1, strKey, strParentKey, out);
    };
    // The held load comes first and the two work lists follow, so the order of out is also the
    // order in which callers fill cases. The recursion passes null here: only the outermost
    // holder's held load is looked at.
    visit(pHeld);
    for (CElementList* pList : {&pHolder->GetWorkList(), &pHolder->GetWorkList2()})
        for (CGLElement* p : *pList)
            visit(p);
}

CQoremuDoc* DocOf(CGLElement& e)
{
    CElementDocServices* p = e.GetDocument();
    return DocumentOf(p);
}

// A prefix test, so longer keywords that begin this way follow the same rules.
bool IsDeliverByProduct(const std::string& strKeyword)
{
    return strKeyword.starts_with("DELIVER_BY_SYOUHIN_CODE");
}

bool IsPickupByProduct3(const std::string& strKeyword)
{
    return strKeyword.starts_with("PICKUP_BY_SYOUHIN_CODE3");
}

// Rounds up for counts of 0 or more: 7 pieces at 3 per case give (7 + 2) / 3 = 3. A divisor of 0
// or less returns a unchanged instead of dividing.
int CeilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : a;
}

// The log line of a generation goes to the document's trace at the time already used.
void TraceGenerationLog(W& w, int nSlot, float fUsed)
{
    const std::string& strLog = w.GetStatusText(nSlot);
    // An empty text means that no log was asked for, and nothing is traced.
    if (strLog.empty())
        return;
    w.Trace(0, 4, strLog, static_cast<double>(fUsed));
    w.SetStatusText(35, std::string());
}

// A new case from the reference device, set up as the generation says.
CGLElement* MakeCase(W& w, CGLElement* pRef)
{
    // Null comes back when there is no reference device or it makes no pallet; callers report that
    // as a missing reference.
    CGLElement* pCase = pRef != nullptr ? pRef->CreatePallet() : nullptr;
    if (pCase == nullptr)
        return nullptr;
    const std::string& strCode = w.GetStatusText(W::TEXT_CASE_BARCODE);
    // A line without a case barcode leaves the new case's own ("UNKNOWN", the no-barcode value)
    // rather than an empty text that no barcode search would take for "none".
    if (!strCode.empty())
        pCase->SetBarCode(strCode);
    // The limit that is set must fit the rule that FreeRoomOfCase later applies: a volume under
    // the volume rules, otherwise a piece count, which only a CGLPalletOfBara takes.
    if (w.UsesVolumeRules())
        pCase->SetCarrierPoint(w.GetCaseMaxVolume());
    else if (CGLPalletOfBara* c = AsCase(pCase))
        c->SetMaxCount(w.GetCaseMaxCount());
    return pCase;
}

// An empty name or a worker without a document gives null rather than a search.
CGLElement* FindByName(W& w, const std::string& strName)
{
    CElementDocServices* p = w.GetDocument();
    return p != nullptr && !strName.empty() ? p->FindElementByName(strName) : nullptr;
}

void ReportMissingReference(int nMessage)
{
    ShowMessageBox(static_cast<unsigned>(nMessage));
}

// A made case or carrier that its place refuses would stand nowhere, held by nothing: it leaves
// the model again.
bool PlaceMade(W& w, CGLElement* pMade, bool bTaken)
{
    // The placing has already happened in the caller's argument; only its outcome arrives here.
    // After a false result the callers must not touch pMade again.
    if (bTaken)
        return true;
    if (CElementDocServices* pServices = w.GetDocument())
        pServices->RemoveElement(pMade, 1);
    return false;
}

// A new carton holding n pieces with the picked load's attributes.
CGLElement* NewCartonLike(W& w, CGLElement* pPicked, int n)
{
    // Returns null without a document or when the document makes no carton. The new carton isn't
    // in any case yet, so the caller has to place it or remove it.
    CQoremuDoc* pDoc = DocOf(w);
    auto* pNew =
        pDoc != nullptr ? dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton()) : nullptr;
    if (pNew == nullptr)
        return nullptr;
    if (auto* pSource = dynamic_cast<CGLBoxOfCarton*>(pPicked))
        pSource->CopyCarton(pNew);
    // Set after the copy, so that n stands whatever quantity CopyCarton brings over.
    pNew->SetQuantity(n);
    return pNew;
}

// Has no effect on a load that isn't a carton.
void SetPieceCount(CGLElement* p, int n)
{
    if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
        c->SetQuantity(n);
}

// The pointer must not be null: a load that isn't a carton is asked for its own piece count.
int PieceCountOf(CGLElement* p)
{
    auto* c = dynamic_cast<CGLBoxOfCarton*>(p);
    return c != nullptr ? c->GetQuantity() : p->CountPieces();
}
} // namespace

// Float settings 6, 7 and 8 are the length, width and height of one piece. They are used when the
// line gives a piece size, and also when no load is at hand yet, as in the counts made before
// picking. Otherwise the load's own measures count.
double CGLInstructionListMan::PieceVolumeOf(CGLElement* pLoad)
{
    if (UsesPieceSize() || pLoad == nullptr)
        return static_cast<double>(GetFloatSetting(6)) * GetFloatSetting(7) * GetFloatSetting(8);
    return static_cast<double>(pLoad->GetLength()) * pLoad->GetWidth() * pLoad->GetHeight();
}

// Tells how many more pieces the case can take. An unlimited case answers n, the number the caller
// still has to place. The result can be above n, or negative for an overfull case, so callers
// limit it and test it for being above 0.
int CGLInstructionListMan::FreeRoomOfCase(CGLElement* pCase, int n, double dPieceVolume)
{
    CGLPalletOfBara* c = AsCase(pCase);
    if (c == nullptr)
        return 0;
    // A maximum count of 0 means no limit. With a maximum of 10 and 7 pieces inside, 3 are free.
    if (!UsesVolumeRules())
        return c->GetMaxCount() == 0 ? n : c->GetMaxCount() - c->GetWorkCount();
    const double dMax = c->GetVolume();
    // A maximum volume of 0 means no limit, and a piece without volume fills nothing; the test
    // also keeps the division below from dividing by 0.
    if (dMax == 0.0 || dPieceVolume <= 0.0)
        return n;
    // Only the given share of the volume may be filled, and only whole pieces count. With volume
    // 100, ratio 0.5, 20 already loaded and pieces of 8, (50 - 20) / 8 = 3.75 gives 3.
    return static_cast<int>(
        std::trunc((dMax * GetCaseVolumeRatio() - c->GetLoadVolume()) / dPieceVolume));
}

// Searches what the worker itself carries, its held object before its work lists. Level 1 is the
// loads directly on the worker, level 2 the loads on those. No parent key is given, so the barcode
// of the cart or pallet in between doesn't matter.
void CGLInstructionListMan::CollectOwnCases(int nLevel, const std::string& strKey,
                                            CElementList& out)
{
    out.clear();
    CollectAtLevel(this, m_pHeldObject1, nLevel, strKey, std::string(), out);
}

// The counterpart of CollectOwnCases for the target device. Loads one level above the wanted ones
// are narrowed by the line's carrier barcode. A missing target or a negative level leaves out
// empty.
void CGLInstructionListMan::CollectTargetLoads(int nLevel, const std::string& strKey,
                                               CElementList& out)
{
    out.clear();
    CGLElement* pTarget = m_pTargetDevice;
    if (pTarget == nullptr || nLevel < 0)
        return;
    const std::string& strCarrier = m_aStatusTexts[TEXT_CARRIER_BARCODE];
    // At a stock level 0 is the loads standing in the cell (the carriers under cases of level 1);
    // on another device level 1 is its own loads.
    if (auto* pStock = dynamic_cast<CGLStock*>(pTarget))
    {
        pStock->CollectLoadsInCellTree(m_anCellInWork[0], m_anCellInWork[1], m_anCellInWork[2],
                                       nLevel, strKey, strCarrier, out);
        return;
    }
    // On a device that isn't a stock, level 0 finds nothing, because CollectAtLevel starts at 1.
    CollectAtLevel(pTarget, nullptr, nLevel, strKey, strCarrier, out);
}

// Fills the free room of the existing cases on paper and turns the rest into a number of new
// cases. True means that the number was set; on false the old number stays. With 10 pieces open,
// rooms of 3 and 2 and 4 pieces per new case, 5 are left over and 2 cases are needed.
bool CGLInstructionListMan::CountCasesNeeded()
{
    const std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    const std::string& strCaseCode = m_aStatusTexts[TEXT_CASE_BARCODE];
    CElementList candidates;
    if (IsPickupByProduct3(strKeyword))
    {
        // A pickup gets its cases before the first piece; once something is done, no more are
        // counted.
        if (GetDoneCount() > 0)
            return false;
        CollectOwnCases(m_nToChildLevel, strCaseCode, candidates);
    }
    else if (IsDeliverByProduct(strKeyword))
        CollectTargetLoads(m_nToChildLevel, strCaseCode, candidates);
    else
        CollectOwnCases(m_nToChildLevel, strCaseCode, candidates);
    int nLeft = GetRequestCount() - GetDoneCount();
    const double dPiece = PieceVolumeOf(nullptr);
    for (CGLElement* p : candidates)
    {
        if (nLeft < 1)
            break;
        CGLPalletOfBara* c = AsCase(p);
        if (c == nullptr)
            continue;
        if (UsesVolumeRules() ? c->GetVolume() == 0.0f : c->GetMaxCount() == 0)
            return false; // an unlimited case takes everything
        const int nRoom = FreeRoomOfCase(c, nLeft, dPiece);
        // An overfull case has negative room, and subtracting that would raise the number of
        // pieces left.
        if (nRoom > 0)
            nLeft -= nRoom;
    }
    if (nLeft < 1)
        return false;
    // Stays 0 when no limit per case is known, which below means one case for everything.
    int nPerCase = 0;
    // Under the volume rules a piece bigger than the usable volume still counts as one per case;
    // without the lower bound of 1 the result would be 0 and be read as "no limit". Volume 100,
    // ratio 0.5 and pieces of 8 give 6.25, so 6 per case, and 13 pieces need 3 cases.
    if (!UsesVolumeRules())
        nPerCase = GetCaseMaxCount();
    else if (GetCaseMaxVolume() != 0.0 && GetCaseVolumeRatio() != 0.0 && dPiece > 0.0)
        nPerCase = std::max(
            1, static_cast<int>(std::trunc(GetCaseMaxVolume() * GetCaseVolumeRatio() / dPiece)));
    SetCasesToGenerate(nPerCase <= 0 ? 1 : CeilDiv(nLeft, nPerCase));
    return true;
}

// Works on the number that CountCasesNeeded has set, so for lines by product code that count must
// come first. With 5 cases to place, a carrier of maximum 4 that holds 2 takes 2 of them; the
// other 3 need 2 new carriers of maximum 2.
bool CGLInstructionListMan::CountCarriersNeeded()
{
    // At level 0 the cases stand directly in the cell or on the device and need no carrier.
    if (m_nToChildLevel <= 0)
        return false;
    CElementList carriers;
    CollectTargetLoads(m_nToChildLevel - 1, m_aStatusTexts[TEXT_CARRIER_BARCODE], carriers);
    // A DELIVER_CHILD2 line needs room for a single load, whatever number of cases is set.
    int n = m_aStatusTexts[TEXT_KEYWORD].starts_with("DELIVER_CHILD2") ? 1 : GetCasesToGenerate();
    for (CGLElement* p : carriers)
    {
        if (n < 1)
            return false;
        // A carrier may be a pallet or cart as well as a case-like container: every load keeps
        // its maximum count in the same field.
        const int nMax = p->GetCarrierRef();
        // A maximum of 0 means no limit, so such a carrier takes everything that is left.
        const int nRoom = nMax == 0 ? n : nMax - p->GetWorkCount();
        if (nRoom > 0)
            n -= nRoom;
    }
    if (n <= 0)
        return false;
    // A carrier maximum of 0 counts as one carrier for everything.
    const int nCarriers = GetCarrierMaxCount() > 0 ? CeilDiv(n, GetCarrierMaxCount()) : 1;
    SetCarriersToGenerate(nCarriers == 0 ? 1 : nCarriers);
    return true;
}

// Waits out the generation time over as many sub-steps as it needs, then makes the cases once.
// fTime goes in as the time left in the sub-step and comes back as what remains; false means still
// waiting.
bool CGLInstructionListMan::StepCaseGeneration(float& fTime)
{
    const float fGeneration = GetCaseGenerationTime();
    const float a = std::min(fGeneration, fTime);
    m_fWaitElapsed += a;
    fTime -= a;
    if (m_fWaitElapsed < fGeneration)
    {
        fTime = 0.0f; // the worker waits the whole sub-step
        return false;
    }
    // Hands back the time beyond the generation time. With 5 seconds to wait, 3 already elapsed
    // and 4 in fTime, the elapsed time becomes 7 and fTime gets 2 back.
    fTime += m_fWaitElapsed - fGeneration;
    if (IsDeliverByProduct(m_aStatusTexts[TEXT_KEYWORD]))
        GenerateCasesAtTarget();
    else
        GenerateCasesForPickup();
    // Runs after the surplus went back to fTime, so the difference is the time of this sub-step
    // really used: 4 - 2 = 2 in a sub-step of 4.
    TraceGenerationLog(*this, TEXT_CASE_GEN_LOG, m_fSubStepTime - fTime);
    // Time, elapsed wait and flag are reset together. The carrier step counts in the same
    // m_fWaitElapsed, so a remainder left here would shorten its wait.
    SetCaseGenerationTime(0.0f);
    m_fWaitElapsed = 0.0f;
    m_nWorkFlags &= ~WORK_FLAG_CASE_STEP;
    return true;
}

// Follows the same timing as StepCaseGeneration and shares its elapsed counter, so the two waits
// have to run one after the other and can't overlap.
bool CGLInstructionListMan::StepCarrierGeneration(float& fTime)
{
    const float fGeneration = GetCarrierGenerationTime();
    const float a = std::min(fGeneration, fTime);
    m_fWaitElapsed += a;
    fTime -= a;
    if (m_fWaitElapsed < fGeneration)
    {
        fTime = 0.0f;
        return false;
    }
    fTime += m_fWaitElapsed - fGeneration;
    GenerateCarriersAtTarget();
    TraceGenerationLog(*this, TEXT_CARRIER_GEN_LOG, m_fSubStepTime - fTime);
    // The step ends here even when the generation stopped early, for instance because a place
    // refused a carrier.
    SetCarrierGenerationTime(0.0f);
    m_fWaitElapsed = 0.0f;
    m_nWorkFlags &= ~WORK_FLAG_CARRIER_STEP;
    return true;
}

// True only says that the job manager was found; with n at 0 it is true although nothing was
// created. Mode 1 is handed on as a true flag, mode 0 as false, as CarrierFormOf returns them.
bool CGLInstructionListMan::AskManagerForCarriers(int nMode, int n)
{
    auto* pManager = dynamic_cast<CGLJobManager*>(FindByName(*this, GetManagerName()));
    if (pManager == nullptr)
        return false;
    for (int i = 0; i < n; ++i)
        pManager->CreateCarrierForWorker(this, nMode == 1, pManager->GetCartForm());
    return true;
}

// Splits a picking type into its form and the number in brackets: "PICKUP_HANSOU_KIGU(2)" gives
// mode 0 and count 2, "LOAD_HANSOU_KIGU(1)" mode 1 and count 1. Any other text gives -1 and count
// 0.
int handling::CarrierFormOf(const std::string& strType, int& nCount)
{
    int nMode = -1;
    if (strType.compare(0, 18, "PICKUP_HANSOU_KIGU") == 0)
        nMode = 0;
    else if (strType.compare(0, 16, "LOAD_HANSOU_KIGU") == 0)
        nMode = 1;
    nCount = 0;
    if (nMode < 0)
        return -1;
    // Without a bracket pair in the right order the count stays 0, and text that isn't a number
    // also reads as 0, so no carrier is asked for.
    const auto b = strType.find('('), e = strType.find(')');
    if (b != std::string::npos && e != std::string::npos && e > b)
        nCount = std::atoi(strType.substr(b + 1, e - b - 1).c_str());
    return nMode;
}

void CGLInstructionListMan::GenerateCasesForPickup()
{
    // The new cases go onto whatever the worker carries at that level (a cart or pallet with its
    // own barcode), as the picked pieces do; it need not carry the cases' barcode.
    CGLElement* pHolder = FindWork(m_nToChildLevel, std::string(), 0, 0);
    if (pHolder == nullptr)
    {
        int nCount = 0;
        const int nMode = handling::CarrierFormOf(m_aStatusTexts[TEXT_PICKING_TYPE], nCount);
        if (nMode >= 0)
            AskManagerForCarriers(nMode, nCount);
        // A second look, because a carrier just created by the manager may now be at this level.
        // If there is still none, no case is made and the number to generate stays as it is.
        pHolder = FindWork(m_nToChildLevel, std::string(), 0, 0);
        if (pHolder == nullptr)
            return;
    }
    CGLElement* pRef = FindByName(*this, m_aStatusTexts[TEXT_CASE_REF_DEVICE]);
    while (GetCasesToGenerate() >= 1)
    {
        CGLElement* pCase = MakeCase(*this, pRef);
        if (pCase == nullptr)
        {
            ReportMissingReference(453);
            return;
        }
        if (!PlaceMade(*this, pCase, pHolder->AddBox(pCase) != 0))
        {
            // Once the holder refuses a case, the remaining ones are given up rather than offered
            // to it one by one.
            SetCasesToGenerate(0);
            return;
        }
        SetCasesToGenerate(GetCasesToGenerate() - 1);
    }
}

// Below level 1 the cases go straight into the cell or onto the device; from level 1 on they go
// onto the carriers standing there. Only carriers already present are used, so new ones must have
// been made beforehand.
void CGLInstructionListMan::GenerateCasesAtTarget()
{
    CGLElement* pRef = FindByName(*this, m_aStatusTexts[TEXT_CASE_REF_DEVICE]);
    if (pRef == nullptr)
    {
        ReportMissingReference(453);
        return;
    }
    CGLElement* pTarget = m_pTargetDevice;
    if (pTarget == nullptr)
        return;
    auto* pStock = dynamic_cast<CGLStock*>(pTarget);
    if (m_nToChildLevel < 1)
    {
        while (GetCasesToGenerate() > 0)
        {
            CGLElement* pCase = MakeCase(*this, pRef);
            if (pCase == nullptr)
            {
                ReportMissingReference(453);
                return;
            }
            // Cases set directly at the target are turned by half a circle from the rotation they
            // were made with; cases put on carriers are not.
            pCase->SetRotationZ(NormalizeRotation(pCase->GetRotationZ() + 180.0f));
            // A stock needs the cell the worker is working at, while another device takes the case
            // as a plain load.
            const bool bTaken =
                pStock != nullptr
                    ? pStock->AddBoxToCellAuto(pCase, m_anCellInWork[0], m_anCellInWork[1],
                                               m_anCellInWork[2], 1)
                    : pTarget->AddBox(pCase) != 0;
            if (!PlaceMade(*this, pCase, bTaken))
            {
                SetCasesToGenerate(0);
                return;
            }
            SetCasesToGenerate(GetCasesToGenerate() - 1);
        }
        return;
    }
    CElementList carriers;
    CollectTargetLoads(m_nToChildLevel - 1, m_aStatusTexts[TEXT_CARRIER_BARCODE], carriers);
    for (CGLElement* pCarrier : carriers)
    {
        const int nMax = pCarrier->GetCarrierRef();
        // A carrier without a maximum may take all cases still to be made; one with maximum 4 and
        // 1 load takes 3.
        int nRoom = nMax == 0 ? GetCasesToGenerate() : nMax - pCarrier->GetWorkCount();
        for (; nRoom > 0 && GetCasesToGenerate() > 0; --nRoom)
        {
            CGLElement* pCase = MakeCase(*this, pRef);
            if (pCase == nullptr)
            {
                ReportMissingReference(453);
                return;
            }
            if (!PlaceMade(*this, pCase, pCarrier->AddBox(pCase) != 0))
                break; // the next carrier may take it
            SetCasesToGenerate(GetCasesToGenerate() - 1);
        }
        // When the carriers run out of room first, the loop ends with the rest still in the count
        // and no case made for it.
        if (GetCasesToGenerate() == 0)
            return;
    }
}

// Makes the number of carriers set by CountCarriersNeeded, cut down to what the cell may hold, and
// places them in the cell or on the device.
void CGLInstructionListMan::GenerateCarriersAtTarget()
{
    CGLElement* pRef = FindByName(*this, m_aStatusTexts[TEXT_CARRIER_REF_DEVICE]);
    if (pRef == nullptr)
    {
        ReportMissingReference(452);
        return;
    }
    CGLElement* pTarget = m_pTargetDevice;
    if (pTarget == nullptr || m_nToChildLevel < 1)
        return;
    auto* pStock = dynamic_cast<CGLStock*>(pTarget);
    // A limit of 0 carriers per cell means no limit.
    if (pStock != nullptr && GetCarriersPerCell() != 0)
    {
        CElementList present;
        CollectTargetLoads(m_nToChildLevel - 1, std::string(), present);
        // With 3 to make, 4 allowed and 2 present, 2 are made. An overfull cell gives a negative
        // number, and the loop below then doesn't run.
        SetCarriersToGenerate(std::min(GetCarriersToGenerate(),
                                       GetCarriersPerCell() - static_cast<int>(present.size())));
    }
    const std::string& strCode = m_aStatusTexts[TEXT_CARRIER_BARCODE];
    while (GetCarriersToGenerate() > 0)
    {
        CGLElement* pCarrier = pRef->CreatePallet();
        if (pCarrier == nullptr)
        {
            ReportMissingReference(452);
            return;
        }
        if (!strCode.empty())
            pCarrier->SetBarCode(strCode);
        // This is the field that CountCarriersNeeded and GenerateCasesAtTarget read as the
        // carrier's maximum; 0 stands for no limit.
        pCarrier->SetCarrierRef(GetCarrierMaxCount());
        pCarrier->SetRotationZ(NormalizeRotation(pRef->GetRotationZ() + 180.0f));
        const bool bTaken = pStock != nullptr
                                ? pStock->AddBoxToCellAuto(pCarrier, m_anCellInWork[0],
                                                           m_anCellInWork[1], m_anCellInWork[2], 1)
                                : pTarget->AddBox(pCarrier) != 0;
        if (!PlaceMade(*this, pCarrier, bTaken))
        {
            SetCarriersToGenerate(0);
            return;
        }
        SetCarriersToGenerate(GetCarriersToGenerate() - 1);
    }
}

// Spreads the picked load over the cases and returns the number of pieces that found no place;
// pPicked keeps exactly those. With 10 pieces and rooms of 4 and 3 it returns 3. A line that is
// neither kind of product-code work gets its full count back, untouched.
int CGLInstructionListMan::PutPiecesIntoCases(CGLElement* pPicked)
{
    if (pPicked == nullptr)
        return 0;
    const std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    CElementList candidates;
    if (IsPickupByProduct3(strKeyword))
        CollectOwnCases(m_nToChildLevel, m_aStatusTexts[TEXT_CASE_BARCODE], candidates);
    else if (IsDeliverByProduct(strKeyword))
        CollectTargetLoads(m_nToChildLevel, m_aStatusTexts[TEXT_CASE_BARCODE], candidates);
    else
        return PieceCountOf(pPicked);
    const bool bVolume = UsesVolumeRules();
    // Gives the picked load the line's piece size before any case takes it or a carton is copied
    // from it.
    if (bVolume && UsesPieceSize())
        if (auto* c = dynamic_cast<CGLBoxOfCarton*>(pPicked))
        {
            c->SetBaraSize(GetFloatSetting(6), GetFloatSetting(7), GetFloatSetting(8));
            c->SetSize(GetFloatSetting(6), GetFloatSetting(7), GetFloatSetting(8));
        }
    int nLeft = PieceCountOf(pPicked);
    const double dPiece = PieceVolumeOf(pPicked);
    const std::string strProduct = m_aStatusTexts[TEXT_PRODUCT_CODE];
    // One portion into a case; false when the case refused it (nothing is lost).
    // In the pass over the cases set aside the last portion goes as the picked load under both
    // rules.
    auto give = [&](CGLPalletOfBara* c, int nPortion, bool bSetAside)
    {
        const bool bLast = nPortion == nLeft;
        // The picked load itself goes only with the last portion: given earlier it would be
        // moved on with a later portion, out of the case that took it.
        const bool bAsPicked =
            bVolume && !bSetAside ? c->CountProduct(strProduct, std::string()) >= 1 : bLast;
        // Under the volume rules an open case gets the picked load itself only if it already holds
        // the product. Otherwise even the last portion goes in as a new carton, and pPicked is
        // left outside with 0 pieces.
        if (bAsPicked && bLast)
        {
            SetPieceCount(pPicked, nPortion);
            if (c->AddBox(pPicked) == 0)
                return false;
            nLeft = 0;
            return true;
        }
        CGLElement* pPart = NewCartonLike(*this, pPicked, nPortion);
        if (pPart == nullptr || c->AddBox(pPart) == 0)
        {
            // A refused part leaves the model again. The picked load's count hasn't been touched
            // yet, so its pieces are all still there.
            if (pPart != nullptr && GetDocument() != nullptr)
                GetDocument()->RemoveElementLater(pPart);
            return false;
        }
        nLeft -= nPortion;
        // Lowered only after the case took the part, which keeps the total the same: of 10 pieces,
        // 4 go into the part and 6 stay on the picked load.
        SetPieceCount(pPicked, nLeft);
        return true;
    };
    std::vector<CGLPalletOfBara*> setAside;
    for (CGLElement* p : candidates)
    {
        if (nLeft <= 0)
            break;
        CGLPalletOfBara* c = AsCase(p);
        if (c == nullptr)
            continue;
        // Closed cases wait until the open ones have been tried, and get only what is left then.
        if (c->IsClosed())
        {
            setAside.push_back(c);
            continue;
        }
        const int nRoom = FreeRoomOfCase(c, nLeft, dPiece);
        if (nRoom <= 0)
            continue;
        // The result isn't needed: after a refusal nLeft is unchanged and the next case is offered
        // the pieces.
        give(c, std::min(nRoom, nLeft), false);
    }
    for (CGLPalletOfBara* c : setAside)
    {
        if (nLeft <= 0)
            break;
        if (bVolume ? c->GetVolume() == 0.0f : c->GetMaxCount() == 0)
            break;
        const int nRoom = FreeRoomOfCase(c, nLeft, dPiece);
        if (nRoom <= 0)
            continue;
        give(c, std::min(nRoom, nLeft), true);
    }
    return std::max(nLeft, 0);
}

// Gives the smaller of the pieces still open and the room in the target's cases: 10 open with
// rooms of 4 and 3 gives 7. One unlimited case is enough for all of them. Nothing is changed, and
// closed cases count like open ones.
int CGLInstructionListMan::CountDeliverablePieces()
{
    const int nWanted = GetRequestCount() - GetDoneCount();
    CElementList candidates;
    CollectTargetLoads(m_nToChildLevel, m_aStatusTexts[TEXT_CASE_BARCODE], candidates);
    const double dPiece = PieceVolumeOf(nullptr);
    int nLeft = nWanted;
    for (CGLElement* p : candidates)
    {
        CGLPalletOfBara* c = AsCase(p);
        if (c == nullptr)
            continue;
        if (UsesVolumeRules() ? c->GetVolume() == 0.0f : c->GetMaxCount() == 0)
            return nWanted;
        const int nRoom = FreeRoomOfCase(c, nLeft, dPiece);
        if (nRoom > 0)
            nLeft -= nRoom;
    }
    // The last case may have more room than needed and push nLeft below 0; the lower bound keeps
    // the answer from exceeding nWanted.
    return nWanted - std::max(nLeft, 0);
}

// Collects up to n pieces of the product from the carried cases into one carton. With 5 wanted and
// cases holding 3 and 4, it takes 3, then 2. True only means that something was taken, so the
// caller must read the quantity from pTaken.
bool CGLInstructionListMan::TakePiecesFromCarriers(int nLevel, const std::string& strProduct, int n,
                                                   CGLElement*& pTaken)
{
    pTaken = nullptr;
    CElementList loads;
    CollectOwnCases(nLevel, std::string(), loads);
    for (CGLElement* p : loads)
    {
        if (n <= 0)
            break;
        CGLPalletOfBara* c = AsCase(p);
        if (c == nullptr)
            continue;
        const int nHeld = c->CountProduct(strProduct, std::string());
        if (nHeld <= 0)
            continue;
        int nGot = 0;
        // Never asks for more than the case holds or than is still wanted; nGot tells what really
        // came out.
        CGLElement* pPart =
            c->SplitOffCarton(strProduct, std::string(), 0, std::min(nHeld, n), nGot);
        if (pPart == nullptr || nGot <= 0)
            continue;
        if (pTaken == nullptr)
            pTaken = pPart;
        else
        {
            // Later parts are merged into the first carton by number only, and their own cartons
            // then leave the model, so the pieces aren't counted twice.
            if (auto* pFirst = dynamic_cast<CGLBoxOfCarton*>(pTaken))
                pFirst->AddQuantity(nGot);
            if (GetDocument() != nullptr)
                GetDocument()->RemoveElementLater(pPart);
        }
        n -= nGot;
    }
    return pTaken != nullptr;
}

// Takes the piece size from the first carried case that holds the product and knows its size, and
// writes it to the settings that PieceVolumeOf reads. It therefore has to run before counts by
// volume. On false the settings are unchanged.
bool CGLInstructionListMan::GetPieceSizeFromCarriedCase(int nLevel, const std::string& strProduct)
{
    CElementList loads;
    CollectOwnCases(nLevel, std::string(), loads);
    for (CGLElement* p : loads)
    {
        CGLPalletOfBara* c = AsCase(p);
        float l = 0.0f, w = 0.0f, h = 0.0f;
        if (c != nullptr && c->CountProduct(strProduct, std::string()) > 0 &&
            c->GetProductBaraSize(strProduct, l, w, h) != 0)
        {
            SetFloatSetting(6, l);
            SetFloatSetting(7, w);
            SetFloatSetting(8, h);
            return true;
        }
    }
    return false;
}

// Makes filled cases for n pieces and appends them to list without placing them anywhere; that is
// left to the caller. With 10 pieces at 4 per case, three cases with 4, 4 and 2 are made.
void CGLInstructionListMan::GenerateMissingPieces(CElementList& list, int n)
{
    const double dPiece = PieceVolumeOf(nullptr);
    int nPerCase = 0;
    if (!UsesVolumeRules())
        nPerCase = GetCaseMaxCount();
    else if (GetCaseMaxVolume() > 0.0 && GetCaseVolumeRatio() > 0.0 && dPiece > 0.0)
        nPerCase = std::max(
            1, static_cast<int>(std::trunc(GetCaseMaxVolume() * GetCaseVolumeRatio() / dPiece)));
    // The loop below runs on the pieces and doesn't count this number down.
    SetCasesToGenerate(nPerCase <= 0 ? 1 : CeilDiv(n, nPerCase));
    // Without a number of pieces per case one case takes them all (a step of 0 pieces would
    // never end).
    if (nPerCase <= 0)
        nPerCase = std::max(n, 1);
    CGLElement* pRef = FindByName(*this, m_aStatusTexts[TEXT_CASE_REF_DEVICE]);
    CQoremuDoc* pDoc = DocOf(*this);
    while (n >= 1)
    {
        CGLElement* pCase = MakeCase(*this, pRef);
        auto* pCarton = pCase != nullptr && pDoc != nullptr
                            ? dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton())
                            : nullptr;
        if (pCarton == nullptr)
        {
            // Stops at the first failure; cases already appended stay in list.
            ReportMissingReference(453);
            return;
        }
        pCarton->SetProductCode(m_aStatusTexts[TEXT_PRODUCT_CODE]);
        pCarton->SetQuantity(std::min(n, nPerCase));
        if (UsesPieceSize())
        {
            pCarton->SetBaraSize(GetFloatSetting(6), GetFloatSetting(7), GetFloatSetting(8));
            pCarton->SetSize(GetFloatSetting(6), GetFloatSetting(7), GetFloatSetting(8));
        }
        pCase->AddBox(pCarton);
        list.push_back(pCase);
        n -= nPerCase;
    }
}

// Reads the cell from a line's location; 0, 0, 0 means that the line names none. A prefix in the
// location is read past and not returned.
void CGLInstructionListMan::ParseProductLineCell(const std::string& strKeyword,
                                                 const std::string& strLocation, int& nBank,
                                                 int& nBay, int& nLevel)
{
    nBank = nBay = nLevel = 0;
    if (strLocation.empty() || strLocation == "00-00-00")
        return;
    std::string strPrefix;
    if (IsPickupByProduct3(strKeyword))
    {
        // Eight characters, as in "01-02-03", are read as three plain numbers; any other length is
        // taken as a code with a prefix.
        if (strLocation.size() == 8)
            ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
        else
            ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
    }
    else if (strKeyword.starts_with("DELIVER_CHILD2") && CountLocationDashes(strLocation) == 3)
        ParseLocationCode(strLocation, strPrefix, nBank, nBay, nLevel);
    else
        ParseLocationNumbers(strLocation, nBank, nBay, nLevel);
}

// Looks for another cell where an unfinished line can go on. It applies only to a stock, and not
// when the line names its cell, since the work must then stay there. The cell numbers count only
// when the result is true.
bool CGLInstructionListMan::FindNextCell(int& nBank, int& nBay, int& nLevel)
{
    auto* pStock = dynamic_cast<CGLStock*>(m_pTargetDevice);
    if (pStock == nullptr || HasExplicitCell() || GetDoneCount() >= GetRequestCount())
        return false;
    const std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    nBank = nBay = nLevel = 0;
    if (IsPickupByProduct3(strKeyword))
    {
        // The cell just picked from gave all it could: a walk back to it would take nothing
        // and come back again, for good. The stock's pick-location search takes no count: it
        // answers a cell holding the product, whatever is still missing.
        return pStock->FindPickLoad(0, 0, 0, m_aStatusTexts[TEXT_PICKING_TYPE], m_aStatusTexts[43],
                                    std::string(), m_nChildLevel, m_aStatusTexts[TEXT_PRODUCT_CODE],
                                    &nBank, &nBay, &nLevel) != nullptr &&
               (nBank != m_anCellInWork[0] || nBay != m_anCellInWork[1] ||
                nLevel != m_anCellInWork[2]);
    }
    // The stock's delivery-cell search takes no count: it answers a cell with room, however
    // many pieces are still to go.
    if (IsDeliverByProduct(strKeyword))
        return pStock->FindStorePlace(
            0, 0, 0, m_aStatusTexts[TEXT_CASE_SELECTION], m_aStatusTexts[TEXT_CASE_BARCODE],
            m_aStatusTexts[TEXT_CARRIER_BARCODE], static_cast<float>(GetCaseVolumeRatio()),
            static_cast<float>(PieceVolumeOf(nullptr)), GetCarriersPerCell(), m_nToChildLevel,
            &nBank, &nBay, &nLevel);
    // From level 1 on the search is for a carrier by count, with no case barcode and no piece
    // volume; at level 0 the load stands in the cell itself, so any cell with room will do.
    if (strKeyword.starts_with("DELIVER_CHILD2"))
        return m_nToChildLevel > 0 ? pStock->FindStorePlace(0, 0, 0, "COUNT", std::string(),
                                                            m_aStatusTexts[TEXT_CARRIER_BARCODE],
                                                            1.0f, 0.0f, GetCarriersPerCell(),
                                                            m_nToChildLevel, &nBank, &nBay, &nLevel)
                                   : pStock->FindCellWithRoom(GetCarriersPerCell(), 0, 0, 0, &nBank,
                                                              &nBay, &nLevel) != 0;
    return false;
}

// Starts the walk to the next cell for the same line and device; false means that there is none or
// that the walk didn't start.
bool CGLInstructionListMan::ContinueAtNextCell()
{
    int nBank = 0, nBay = 0, nLevel = 0;
    if (!FindNextCell(nBank, nBay, nLevel))
        return false;
    const std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    // The generation steps cleared these flags at the last cell. They are set again because a new
    // cell may lack cases or carriers of its own; a pickup skips this, as its cases travel with
    // the worker.
    if (IsDeliverByProduct(strKeyword) || strKeyword.starts_with("DELIVER_CHILD2"))
        m_nWorkFlags |= WORK_FLAG_CASE_STEP | WORK_FLAG_CARRIER_STEP;
    // The walk goes to the cell from the side the line's first walk took.
    return StartMoveToDevice(1, m_pCurrentLine, m_pTargetDevice, std::string(),
                             m_pResearch->m_nPickSide, nullptr, nBank, nBay, nLevel);
}
