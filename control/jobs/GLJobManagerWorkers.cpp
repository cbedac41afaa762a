// The workers of a job manager: the search for a worker (its own, a new one, or one borrowed
// through HelpConnect), joining and return, the pool it makes workers from, their carriers and
// their look.
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PickingCart.h"
#include "elements/BlockProperty.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/GL3DSGraphic.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/Safeguards.h"

namespace
{
const std::string kJobManagerWorkersWorkerLink = "WorkerLink";
const std::string kJobManagerWorkersHelpConnect = "HelpConnect";

// The last three characters of an employee code are its code-page bytes, a double-byte
// character two of them.
int LastThreeDigits(const std::string& str)
{
    const std::string strBytes = CodePageBytes(str);
    int n = 0;
    for (const char c :
         std::string_view(strBytes).substr(strBytes.size() > 3 ? strBytes.size() - 3 : 0))
        n = n * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0);
    return n;
}
} // namespace

// ---- Search ----

CGLElement* CGLJobManager::FindWorkerForJobs(std::vector<std::string>& chain, CVisitDepths& visits,
                                             const std::string& strRequester, bool bSkipOwn,
                                             int nDepth, int nLimit)
{
    const int d = nDepth + 1;
    if ((nLimit != 0 && d > nLimit) || d > 30)
        return nullptr;
    if (const auto it = std::find_if(visits.begin(), visits.end(),
                                     [this](const auto& v) { return v.first == this; });
        it != visits.end())
    {
        if (nLimit == 0 || it->second == 0 || it->second <= d)
            return nullptr;
        visits.erase(it); // searched again at the shorter depth
    }
    CGLElement* pFound = nullptr;
    if (!bSkipOwn && HasPoweredWaitingWorker())
    {
        for (auto it = m_WaitingWorkerList.begin(); it != m_WaitingWorkerList.end(); ++it)
        {
            auto* pW = dynamic_cast<CGLInstructionListMan*>(*it);
            if (pW == nullptr || !pW->IsPowered() || pW->GetReleasedByName() == strRequester)
                continue;
            // A resting worker serves only its own manager.
            if (pW->GetRestFlag() != 0 && m_strName != strRequester)
                continue;
            if (d >= 3 && NeedsHelpWithin(d - 2, false))
                break;
            pW->SetRestState(0, 0.0f);
            pW->SetReleasedByName(std::string());
            m_WaitingWorkerList.erase(it);
            pFound = pW;
            break;
        }
    }
    if (pFound == nullptr && m_bManAutoGen == 1 && !IsWorkerCountReached())
        if (CGLInstructionListMan* pNew = CreateWorker())
        {
            pNew->SetRestState(0, 0.0f);
            pNew->SetReleasedByName(std::string());
            RemoveOnce(m_WaitingWorkerList, pNew);
            pFound = pNew;
        }
    if (pFound == nullptr)
    {
        if (m_strName == strRequester && IsWorkerLimitReached(false))
            return nullptr;
        visits.emplace_back(this, d);
        for (CConnectionPos pos = FindConnection(this, kJobManagerWorkersHelpConnect);
             pos && !pFound;)
        {
            CGLJobManager* pH = AsManager(GetNextConnection(kJobManagerWorkersHelpConnect, pos));
            if (pH == nullptr)
                continue;
            if (pH->CountReadyJobs(std::string()) != 0 && pH->IsPowered())
            {
                if (pH->IsWorkerLimitReached(false))
                    pFound = pH->FindWorkerForJobs(chain, visits, strRequester, true, d, nLimit);
                else
                {
                    // A search of its own with its own visits: a manager this search passed
                    // may still hold a worker that H released.
                    pH->m_ChainVisits.clear();
                    pFound = pH->FindWorkerByChain(chain, pH->m_ChainVisits, pH->m_strName, false);
                }
            }
            else
                pFound = pH->FindWorkerForJobs(chain, visits, strRequester, false, d, nLimit);
        }
        if (pFound == nullptr)
            return nullptr;
    }
    chain.insert(chain.begin(), m_strName);
    return pFound;
}

void CGLJobManager::ReturnWorker(CGLElement* pWorker, bool bRest)
{
    if (pWorker == nullptr)
        return;
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pWorker);
    CGLJobManager* pM = this;
    // A chain of homes that leads back to a manager already passed stops there.
    std::vector<CGLJobManager*> passed;
    while (pM != nullptr)
    {
        passed.push_back(pM);
        RemoveOnce(pM->m_BusyWorkerList, pWorker);
        if (bRest && pM->m_bRestEnabled && pM->m_fRestTime > 0.0f && pW != nullptr)
        {
            pW->SetRestState(1, pM->m_fRestTime);
            pM->m_ArrivingWorkerList.push_back(pWorker);
            return;
        }
        if (pW == nullptr || pW->GetWorkerLinkName() == pM->m_strName)
        {
            if (pW != nullptr)
            {
                pW->SetJobArea(pM->m_strJobArea);
                pW->ClearBorrowPath();
            }
            if (!Contains(pM->m_ArrivingWorkerList, pWorker))
                pM->m_ArrivingWorkerList.push_back(pWorker);
            return;
        }
        CGLJobManager* pHome =
            m_pDocument != nullptr
                ? AsManager(m_pDocument->FindElementByName(pW->GetWorkerLinkName()))
                : nullptr;
        // A home that is gone, or is no job manager, cannot take the worker back: this manager
        // adopts it, so that it stays in some manager's lists.
        if (pHome == nullptr || std::find(passed.begin(), passed.end(), pHome) != passed.end())
        {
            pW->SetWorkerLinkName(pM->m_strName);
            pW->SetManagerName(pM->m_strName);
            pM->m_ArrivingWorkerList.push_back(pWorker);
            return;
        }
        pM = pHome;
        bRest = false;
    }
}

bool CGLJobManager::CanServeWorker(CGLElement* pWorker)
{
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pW == nullptr)
        return false;
    if (pW->GetWorkerLinkName() == m_strName || m_nMaxHelpDepth == 0)
        return true;
    return static_cast<int>(pW->GetBorrowPath().size()) + 1 <= m_nMaxHelpDepth;
}

bool CGLJobManager::JoinWorker(CGLInstructionListMan* pW)
{
    pW->SetWorkerLinkName(m_strName);
    pW->SetManagerName(m_strName);
    m_WaitingWorkerList.push_back(pW);
    pW->SetEmployeeCode(MakeNextWorkerNameBesides(pW));
    pW->SetJobArea(m_strJobArea);
    pW->SetJobType(m_strJobType);
    pW->SetJobProcess(m_strJobProcess);
    pW->SetFloorField(m_nFloor);
    pW->SetHomePosition(GetLocalX(), m_fPositionZ, m_fPositionY, m_fRotationX, m_fRotationZ,
                        m_fRotationY, m_nFloor);
    // The field after the floor, the placed-device flag, as the manager's stored model has it.
    pW->SetPlacedDevice(IsPlacedDevice());
    pW->SetForm(m_nManForm);
    // Applying the settings loads the pictures of the worker's form.
    ApplyWorkerSettings(pW);
    if (m_bWithCartMan)
        CreateWorkerCarrier(pW);
    return true;
}

CGLElement* CGLJobManager::FindWorkerByName(const std::string& strName)
{
    for (CConnectionPos pos = FindConnection(this, kJobManagerWorkersWorkerLink); pos;)
        if (CGLElement* p = GetNextConnection(kJobManagerWorkersWorkerLink, pos))
            if (p->GetName() == strName)
                return p;
    return nullptr;
}

std::string CGLJobManager::MakeNextWorkerNameBesides(const CGLElement* pJoining)
{
    bool bAnyOther = false;
    for (CConnectionPos pos = FindConnection(this, kJobManagerWorkersWorkerLink);
         pos && !bAnyOther;)
    {
        const CGLElement* p = GetNextConnection(kJobManagerWorkersWorkerLink, pos);
        bAnyOther = p == nullptr || p != pJoining; // an empty entry is a connection too
    }
    if (!bAnyOther)
        return m_strEmployeeCode;
    int n = LastThreeDigits(m_strEmployeeCode);
    for (CConnectionPos pos = FindConnection(this, kJobManagerWorkersWorkerLink); pos;)
    {
        CGLElement* p = GetNextConnection(kJobManagerWorkersWorkerLink, pos);
        auto* pW = p != pJoining ? dynamic_cast<CGLInstructionListMan*>(p) : nullptr;
        if (pW == nullptr)
            continue;
        const int v = LastThreeDigits(pW->GetEmployeeCode());
        if (n < v)
            break;
        ++n;
    }
    const std::size_t nLength = CodePageLength(m_strEmployeeCode);
    const std::string strPrefix =
        nLength > 3 ? CodePageLeft(m_strEmployeeCode, nLength - 3) : std::string();
    return strPrefix + qtext::Format("%03d", n);
}

// ---- Pool ----

void CGLJobManager::SetWorkerDefaults()
{
    m_WorkerStyle = SWorkerStyle();
    m_bWorkerHT = 0;
    m_bWorkerEnableStreetGroup = 1;
    m_fWorkerColor = {0.5f, 0.9f, 1.0f, 0.7f, 0.5f, 0.5f, 0.2f, 0.3f, 0.3f, 0.9f, 0.2f, 0.2f};
    m_bWorkerModel = 0;
    m_strWorkerModelFile = "man.3ds";
    m_fWorkerModelOffset = {};
    delete m_pWorkerModel;
    m_pWorkerModel = nullptr;
}

CGLInstructionListMan* CGLJobManager::CreateWorker()
{
    if (IsWorkerCountReached() || m_pDocument == nullptr)
        return nullptr;
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName("INSTRUCTION_LIST_MAN_", &nNumber);
    auto* pW = new CGLInstructionListMan(GetLocalX(), m_fPositionZ, m_fPositionY, strName, nNumber,
                                         m_pDocument);
    if (!JoinWorker(pW))
    {
        RemoveOnce(m_WaitingWorkerList, pW);
        delete pW;
        return nullptr;
    }
    AddConnection(kJobManagerWorkersWorkerLink, pW);
    pW->AddIncomingConnection(kJobManagerWorkersWorkerLink, this);
    m_pDocument->AddElement(pW);
    pW->SetFloorField(m_nFloor);
    return pW;
}

void CGLJobManager::ApplyWorkerSettings(CGLInstructionListMan* pW)
{
    if (pW == nullptr)
        return;
    ApplyWorkerProperties(pW, true);
}

void CGLJobManager::ApplyWorkerProperties(CGLInstructionListMan* pW, bool bAssignName)
{
    if (pW == nullptr)
        return;
    const SWorkerStyle& s = m_WorkerStyle;
    pW->SetForm(m_nManForm);
    pW->SetTurnTime(s.fTurnTime);
    pW->SetRunningTurn(s.bRunningTurn); // same sense as the worker's flag, taken back unchanged
    pW->SetUsePenaltyTime(s.bUsePenaltyTime);
    pW->SetAvoidanceLength(s.fAvoidanceLength);
    pW->SetHasHT(m_bWorkerHT);
    pW->SetSmoothing(s.bSmoothing);
    pW->SetSmoothingLength(s.fSmoothingLength);
    pW->SetPickingCapacity(s.nCapacity);
    pW->SetPickTime(s.fPickUpTime);
    pW->SetDeliverTime(s.fDeliverTime);
    pW->SetSpeed(s.fSpeed);
    pW->SetForkHeight(s.fForkHeight);
    pW->SetForkSpeed(s.fForkSpeed);
    pW->SetForkPalletTransferSpeed(s.fForkPalletTransferSpeed);
    pW->SetFigureLength(0, s.fXLength);
    pW->SetFigureLength(1, s.fYLength);
    pW->SetFigureLength(2, s.fZLength);
    pW->SetElementScaleX(s.fXScale);
    pW->SetElementScaleY(s.fYScale);
    pW->SetElementScaleZ(s.fZScale);
    pW->SetColor1(m_fWorkerColor[0], m_fWorkerColor[1], m_fWorkerColor[2]);
    pW->SetColor2(m_fWorkerColor[3], m_fWorkerColor[4], m_fWorkerColor[5]);
    pW->SetColor3(m_fWorkerColor[6], m_fWorkerColor[7], m_fWorkerColor[8]);
    pW->SetFormColours();
    pW->SetColourTriple(m_fWorkerColor[9], m_fWorkerColor[10], m_fWorkerColor[11]);
    pW->SetEnableStreetGroup(m_bWorkerEnableStreetGroup);
    if (bAssignName)
        AssignWorkerName(pW);
    // Every worker draws its own copy of the manager's model.
    if (m_bWorkerModel != 0 && m_pWorkerModel != nullptr)
    {
        CGL3DSGraphic* pModel = CopyWorkerModel();
        if (pModel != nullptr)
            pModel->SetParentLink(pW);
        pW->SetJobTemplate(m_strWorkerModelFile, pModel, m_bWorkerModel, m_fWorkerModelOffset);
    }
    pW->SetUseModel(m_bWorkerModel);
    GiveZoneSpeeds(pW);
    pW->ApplySettings();
}

void CGLJobManager::GiveZoneSpeeds(CGLInstructionListMan* pW) const
{
    if (pW == nullptr)
        return;
    // The worker's own zone records give way to copies of the manager's.
    pW->ClearBlockProperties();
    std::vector<CBlockProperty*> records;
    for (CObject* p : m_WorkerParamList)
        if (auto* pRecord = dynamic_cast<CBlockProperty*>(p))
            records.push_back(pRecord);
    pW->SetBlockProperties(m_nWorkerParamOption, records);
}

void CGLJobManager::AssignWorkerName(CGLInstructionListMan* pW)
{
    const std::string& T = m_strWorkerNameTemplate;
    const std::size_t nUnderscore = T.rfind('_');
    if (nUnderscore == std::string::npos || nUnderscore + 1 >= T.size() || m_pDocument == nullptr)
        return;
    const std::string P = T.substr(0, nUnderscore + 1);
    const std::string D = T.substr(nUnderscore + 1);
    // Every character after the "_" counts to the width; the number stops growing past 17 digits,
    // where a wider one would overflow.
    const int W = static_cast<int>(D.size());
    long long n = 0;
    for (const char c : D)
        if (n < 10000000000000000LL)
            n = n * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0);
    // A bounded walk: a document has far fewer elements than this.
    for (int nTry = 0; nTry < 1000000; ++nTry, ++n)
    {
        const std::string strCandidate = P + qtext::Format("%0*lld", W, n);
        if (m_pDocument->FindElementByName(strCandidate) != nullptr)
            continue;
        pW->Rename(strCandidate, 0);
        m_strWorkerNameTemplate = P + qtext::Format("%0*lld", W, n + 1);
        return;
    }
}

CGLElement* CGLJobManager::CreateCarrierForWorker(CGLElement* pWorker, bool bInHand, int nKind)
{
    if (nKind < 0 || nKind > 10)
        return nullptr;
    return MakeWorkerCarrier(pWorker, bInHand, nKind, 0);
}

CGLElement* CGLJobManager::MakeWorkerCarrier(CGLElement* pWorker, bool bInHand, int nKind,
                                             unsigned nFlags)
{
    if (pWorker == nullptr || m_pDocument == nullptr)
        return nullptr;
    const bool bKnownKind = nKind >= 0 && nKind <= 10;
    if (!bKnownKind)
        nKind = 0;
    static const char* const aPrefix[11] = {"PALLET_",         "PALLET_",         "PALLET_",
                                            "PALLET_",         "PALLET_",         "PALLET_OF_BARA_",
                                            "PALLET_OF_BARA_", "PALLET_OF_BARA_", "PICKING_CART_",
                                            "ORICON_",         "PALLET_"};
    static const int aPalletForm[11] = {0, 1, 3, 5, 6, 0, 0, 0, 0, 0, 9};
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName(aPrefix[nKind], &nNumber);
    CGLElement* pLoad = nullptr;
    if (nKind <= 4 || nKind == 10)
    {
        auto* p = new CGLPallet;
        if (bKnownKind)
            p->SetForm(aPalletForm[nKind]);
        pLoad = p;
    }
    else if (nKind <= 7)
    {
        auto* p = new CGLPalletOfBara;
        if (nKind == 5)
            p->SetForm(0);
        else
            p->SetDeckStyle(nKind - 5);
        pLoad = p;
    }
    else if (nKind == 8)
        pLoad = new CGLPickingCart;
    else
        pLoad = new CGLOricon;
    pLoad->m_strName = strName;
    pLoad->SetBarCode("");
    pLoad->SetDocument(m_pDocument);
    pLoad->SetSize(m_fCarrierLength, m_fCarrierWidth, m_fCarrierHeight);
    pLoad->SetColor1(m_fColor2R, m_fColor2G, m_fColor2B);
    pLoad->SetColor2(m_fColor3R, m_fColor3G, m_fColor3B);
    pLoad->SetSelected(0);
    pLoad->SetLocation(0, 0, 0);
    pLoad->SetParentDevice(pWorker);
    m_pDocument->AddElement(pLoad);
    pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) | nFlags);
    // In hand it is simply held, as a worker holds a load it is given: no "Loaded." trace and no
    // carrying turn, which belong to a load the worker takes up. It still takes the values the
    // worker set for its next load and reports its own, as a carried one does. A worker whose
    // hands are full gets it among its loads rather than in none of its places.
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (bInHand && pW != nullptr && pW->GetHeldObject1() == nullptr)
    {
        pW->GiveLoad(pLoad, 1);
        pW->ApplyLoadTakingSettings(pLoad);
    }
    else
        pWorker->AddBox(pLoad);
    pLoad->SetPositionX(0.1f);
    return pLoad;
}

CGLElement* CGLJobManager::CreateWorkerCarrier(CGLElement* pWorker)
{
    const int nKind = m_nCartForm;
    // A folding container goes among the worker's loads; every other carrier into its hands.
    CGLElement* pLoad = MakeWorkerCarrier(pWorker, nKind != 9, nKind, KEPT_ON_RESET_MARK);
    if (pLoad == nullptr)
        return nullptr;
    if (nKind >= 5 && nKind <= 7)
    {
        pLoad->SetDestination(m_strDestination);
        if (nKind != 5)
            pLoad->SetForm(m_nForm);
    }
    return pLoad;
}

void CGLJobManager::RetireMarkedWorkers()
{
    if (!m_JobQueue.empty() || m_WaitingWorkerList.empty())
        return;
    for (std::size_t i = 0; i < m_WaitingWorkerList.size();)
    {
        CGLElement* p = m_WaitingWorkerList[i];
        if ((p->GetFlagWord(0) & WAITING_FOR_WORK_MARK) == 0 || DoesHelpManagerNeedWorker())
        {
            ++i;
            continue;
        }
        m_WaitingWorkerList.erase(m_WaitingWorkerList.begin() + static_cast<std::ptrdiff_t>(i));
        p->SetFlagWord(0, p->GetFlagWord(0) & ~static_cast<unsigned>(WAITING_FOR_WORK_MARK));
        ReleaseWorker(p, false);
    }
}

void CGLJobManager::ConvertOldHelpLinks()
{
    CElementList targets;
    CollectConnectionTargets(this, "TargetDeviceConnect4", targets);
    // A partner already linked by HelpConnect is not linked a second time.
    for (CGLElement* p : targets)
        if (p != nullptr && !IsConnectedAs(this, p, kJobManagerWorkersHelpConnect))
            AddNamedConnectionPair(kJobManagerWorkersHelpConnect, this, p);
}

// ---- Style ----

void CGLJobManager::SetWorkerStyle(CGLElement* pWorker)
{
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pW == nullptr)
        return;
    pW->SetForm(m_nManForm);
    pW->SetUseModel(m_bWorkerModel);
    pW->SetElementScaleX(m_WorkerStyle.fXScale);
    pW->SetElementScaleY(m_WorkerStyle.fYScale);
    pW->SetElementScaleZ(m_WorkerStyle.fZScale);
    // The worker's own model takes the manager's placement, as a model the manager loads does.
    if (CGL3DSGraphic* pModel = pW->GetModel())
    {
        const auto& o = m_fWorkerModelOffset;
        pModel->SetPosition(o[0], o[1], o[2]);
        // On the drawing axes across, up, along the depth: ZScale is the height, as the worker's
        // own settings place its model.
        pModel->SetMeshScale(m_WorkerStyle.fXScale * 0.001f, m_WorkerStyle.fZScale * 0.001f,
                             m_WorkerStyle.fYScale * 0.001f);
        pModel->SetRotation(o[3], o[4], o[5]);
    }
    // A carrier the worker already pushes stays with it; the new one goes where hands allow.
    if (m_bWithCartMan)
        CreateWorkerCarrier(pW);
}

namespace
{
// The code of the carrier the load is (the manager's CartForm), -1 when it has none.
int CarrierCode(CGLElement* pLoad, int& bHasCarrier)
{
    bHasCarrier = 0;
    if (pLoad == nullptr)
        return -1;
    if (auto* p = dynamic_cast<CGLPallet*>(pLoad))
    {
        bHasCarrier = 1;
        switch (p->GetForm())
        {
        case 0:
            return 0;
        case 1:
            return 1;
        case 3:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        case 9:
            return 10;
        default:
            return -1;
        }
    }
    if (dynamic_cast<CGLPickingCart*>(pLoad) != nullptr)
        return bHasCarrier = 1, 8;
    if (dynamic_cast<CGLOricon*>(pLoad) != nullptr)
        return bHasCarrier = 1, 9;
    if (auto* p = dynamic_cast<CGLPalletOfBara*>(pLoad))
    {
        bHasCarrier = 1;
        return p->GetDeckStyle() == 1 ? 6 : p->GetDeckStyle() == 2 ? 7 : 5;
    }
    return -1;
}

// Whether the load is the carrier of the code: a folding container that is no picking cart is a
// pallet of loose goods too, and a picking cart a folding container.
bool IsCarrierOfCode(CGLElement* pLoad, int nCode)
{
    if (nCode <= 4 || nCode == 10)
    {
        static const int aForm[11] = {0, 1, 3, 5, 6, -1, -1, -1, -1, -1, 9};
        auto* p = dynamic_cast<CGLPallet*>(pLoad);
        return p != nullptr && nCode >= 0 && p->GetForm() == aForm[nCode];
    }
    if (nCode <= 7)
    {
        auto* p = dynamic_cast<CGLPalletOfBara*>(pLoad);
        if (p == nullptr || dynamic_cast<CGLPickingCart*>(pLoad) != nullptr)
            return false;
        const int nMode = p->GetDeckStyle();
        return nCode == 6 ? nMode == 1 : nCode == 7 ? nMode == 2 : nMode != 1 && nMode != 2;
    }
    if (nCode == 8)
        return dynamic_cast<CGLPickingCart*>(pLoad) != nullptr;
    return nCode == 9 && dynamic_cast<CGLOricon*>(pLoad) != nullptr;
}

// The load a worker pushes: the load in its hands, else the first it carries.
CGLElement* PushedLoad(CGLElement* pWorker)
{
    auto* pW = dynamic_cast<CGLInstructionListMan*>(pWorker);
    if (pW == nullptr)
        return nullptr;
    if (CGLElement* p = pW->GetHeldLoad())
        return p;
    return pW->m_WorkList.empty() ? nullptr : pW->m_WorkList.front();
}
} // namespace

void GetWorkerCarrierStyle(CGLElement* pWorker, int& nForm, int& bHasCarrier, int& nCode)
{
    nForm = pWorker != nullptr ? pWorker->GetForm() : 0;
    nCode = CarrierCode(PushedLoad(pWorker), bHasCarrier);
    if (!bHasCarrier)
        nCode = -1;
}

void CGLJobManager::CheckSameWorkerStyle(CGLElement* pWorker, int& bSameForm, int& bSameCarrier)
{
    bSameForm = pWorker != nullptr && pWorker->GetForm() == m_nManForm ? 1 : 0;
    CGLElement* pLoad = PushedLoad(pWorker);
    bSameCarrier = 0;
    if (!m_bWithCartMan)
    {
        bSameCarrier = pLoad == nullptr ? 1 : 0;
        return;
    }
    if (pLoad == nullptr || m_nCartForm < 0 || m_nCartForm > 10)
        return;
    bSameCarrier = IsCarrierOfCode(pLoad, m_nCartForm) ? 1 : 0;
}

void CGLJobManager::GetWorkerStyle(int& nForm, int& bWithCarrier, int& nCarrierCode)
{
    nForm = m_nManForm;
    bWithCarrier = m_bWithCartMan;
    // CartForm is the carrier code itself, as the carrier table and the workers' own style use
    // it (old archives folded their cart kind into it when read).
    nCarrierCode = m_nCartForm;
}

void CGLJobManager::ClearWaitingWorkerTexts()
{
    for (CGLElement* p : m_WaitingWorkerList)
        if (auto* pW = CachedCast<CGLInstructionListMan>(p))
            if (!pW->GetReleasedByName().empty())
                pW->SetReleasedByName(std::string());
}
