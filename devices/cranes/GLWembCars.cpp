// The cars of the shuttle storage system: the shuttle of a rack row, the bank's buffer lift and
// the transfer car of each level, with their orders, motions, arms, records and drawing.
#include "control/GLWembSections.h"
#include "devices/cranes/GLWemb.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "kernel/AccelMotion.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWembDory, CGLTraverser2, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLWembReserver, CGLTraverser2, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLWembReserverOutput, CGLTraverser2, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr float kEndGap = 0.8f;        // m kept free at each end of the shuttle
constexpr int kMaxListedBays = 100;    // a bay list longer than a row is damaged
constexpr float kMinStepTime = 0.001f; // s; less is no time left in a sub-step

void InsertAscending(std::vector<int>& list, int n)
{
    list.insert(std::upper_bound(list.begin(), list.end(), n), n);
}

void CheckBayList(const std::vector<int>& list, const char* pszWhat)
{
    if (list.size() > static_cast<std::size_t>(kMaxListedBays))
        ThrowDamagedRecord("CGLWembDory",
                           std::string(pszWhat) + " count " + std::to_string(list.size()));
    for (int n : list)
        if (n < 1 || n > kMaxListedBays)
            ThrowDamagedRecord("CGLWembDory", std::string(pszWhat) + " bay " + std::to_string(n));
}

enum : int
{
    DORY_V1_BAYS = 1, // + retrieval and storage bays
    DORY_VERSION = DORY_V1_BAYS,
};
static_assert(DORY_VERSION == CGLWembDory::CLASS_VERSION);

enum : int
{
    LIFT_V1_BATCH = 1,
    LIFT_V2_ARM = 2,
};

void DrawLoadsAbove(const CElementList& loads, float fHeight, CQoremuView* pView)
{
    for (CGLElement* p : loads)
    {
        glPushMatrix();
        glTranslatef(0.0f, fHeight, 0.0f);
        p->Draw(pView);
        glPopMatrix();
    }
}
} // namespace

// ================================ Shuttle ================================

CGLWembDory::CGLWembDory()
{
    CGLWembDory::InitializeElement();
}

CGLWembDory::~CGLWembDory() = default;

CGLElement* CGLWembDory::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_DORY_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWembDory;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWembDory::InitializeElement()
{
    SetColor2(0.2f, 0.5f, 0.1f);
    SetCapacity(CGLWemb::ORDER_SIZE);
    m_fTraverserHeight = 0.1f;
    m_fTraverserLength = 4.08f;
    m_fTraverserWidth = 1.26f;
    m_fWidth = 1.3f;
    m_fTraverserPlatformHeight = 0.01f;
    m_fTraverserPlatformWidth = 1.26f - 2.0f * m_fTraverserBarDiameter;
    m_nArmState = ARM_IDLE;
    m_nArmMask = 0;
    m_fArmPosition = 0.0f;
    m_fArmSpeed = 0.5f;
    m_nDoryVersion = CLASS_VERSION;
    m_RetrievalBays.clear();
    m_StorageBays.clear();
    m_RetrievalBays.reserve(CGLWemb::ORDER_SIZE);
    m_StorageBays.reserve(CGLWemb::ORDER_SIZE);
    m_OrderScratch.reserve(CGLWemb::ORDER_SIZE);
    m_WorkList.reserve(CGLWemb::ORDER_SIZE);
}

bool CGLWembDory::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_TO_BATCH || n == STATE_TO_OUTPUT ||
           n == STATE_WAIT_BATCH || n == STATE_STORING || n == STATE_FETCHING;
}

CGLWemb* CGLWembDory::GetRack() const
{
    return CachedCast<CGLWemb>(m_pParentDevice); // asked in the step
}

CGLWembDoryOutput* CGLWembDory::GetOutputSection()
{
    if (!m_bOutputKnown)
    {
        m_pOutput = nullptr;
        for (CGLElement* p : m_WorkList2)
            if (auto* pSection = dynamic_cast<CGLWembDoryOutput*>(p))
            {
                m_pOutput = pSection;
                break;
            }
        m_bOutputKnown = true;
    }
    return m_pOutput;
}

float CGLWembDory::SlotX(int nSlot) const
{
    const float p = (m_fTraverserLength - kEndGap - kEndGap) / static_cast<float>(m_nCapacity);
    return m_fTraverserLength / 2.0f - kEndGap - p / 2.0f - p * static_cast<float>(nSlot);
}

int CGLWembDory::AddBoxFrom(CGLElement* pLoad, CGLElement* /*pStation*/)
{
    if (pLoad == nullptr || SlotCount() >= m_nCapacity)
        return 0;
    const int a = SlotCount();
    const float fAcross = m_nBank == 1 ? (m_fTraverserWidth * 0.55f - m_fTraverserWidth) / 2.0f
                                       : (m_fTraverserWidth - m_fTraverserWidth * 0.55f) / 2.0f;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(SlotX(a), 0.0f, fAcross);
    pLoad->SetMaxOfAccess(4 - a);
    m_WorkList.push_back(pLoad);
    m_nArmState = ARM_RETRACT;
    return 1;
}

// ---- Orders ----

void CGLWembDory::TakeInstruction()
{
    CMessage* pOrder = m_listRequests.front();
    CGLWemb* pRack = GetRack();
    const bool bDeferred = pOrder == m_pDeferredOrder;
    // A storing order put back waits for room without its parameters being read again.
    const int nType = bDeferred ? CGLWemb::MESSAGE_STORE : pOrder->GetIntParam("m_nMessageType");
    m_listRequests.erase(m_listRequests.begin());
    if (nType == CGLWemb::MESSAGE_STORE)
    {
        if (pRack == nullptr)
        {
            m_pDeferredOrder = nullptr;
            delete pOrder;
            return;
        }
        if (pRack->CountPlannableCells(m_nBank, m_nLevel, 0) < CGLWemb::ORDER_SIZE)
        {
            m_listRequests.push_back(pOrder);
            m_pDeferredOrder = pOrder;
            return;
        }
        if (bDeferred)
            m_pDeferredOrder = nullptr;
        m_nTraverserState = STATE_TO_BATCH;
        m_strDestination = pOrder->GetStringParam("m_strDestinationElementName");
        m_motion.StartMove(pOrder->GetFloatParam("m_fXDestination"));
        m_nExtraFlag = 0;
        delete pOrder;
        return;
    }
    if (nType == CGLWemb::MESSAGE_RETRIEVE && !m_WorkList.empty())
    {
        // Loads are still on the car: the order waits, its cells stay promised to it.
        m_listRequests.push_back(pOrder);
        return;
    }
    if (nType == CGLWemb::MESSAGE_RETRIEVE && pRack != nullptr)
        ReadRetrievalOrder(*pOrder);
    delete pOrder;
}

void CGLWembDory::ReleaseOrder(const std::vector<int>& bays)
{
    CGLWemb* pRack = GetRack();
    if (pRack == nullptr)
        return;
    for (int nBay : bays)
        if (nBay >= 1 && nBay <= pRack->GetBayCount())
            pRack->SetRetrievalReserved(m_nBank, nBay, m_nLevel, 0);
}

bool CGLWembDory::ReadRetrievalOrder(CMessage& message)
{
    CGLWemb* pRack = GetRack();
    m_RetrievalBays.clear();
    m_OrderScratch.clear();
    const std::string strText = message.GetStringParam("strBayLocation");
    std::string_view rest(strText);
    // Up to five tokens cut at ","; blanks around a number are no part of it; a token that is
    // no number reads as -1 (no bay).
    while (!rest.empty() && static_cast<int>(m_OrderScratch.size()) < CGLWemb::ORDER_SIZE)
    {
        const std::size_t nComma = rest.find(',');
        std::string_view token = rest.substr(0, nComma);
        rest = nComma == std::string_view::npos ? std::string_view() : rest.substr(nComma + 1);
        while (!token.empty() && token.front() == ' ')
            token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ')
            token.remove_suffix(1);
        int nBay = -1;
        const auto r = std::from_chars(token.data(), token.data() + token.size(), nBay);
        if (r.ec != std::errc() || r.ptr != token.data() + token.size())
            nBay = -1;
        m_OrderScratch.push_back(nBay);
    }
    bool bComplete = !m_OrderScratch.empty();
    for (int& nBay : m_OrderScratch)
    {
        if (nBay == 0)
        {
            int b = m_nBank, y = 0, l = m_nLevel;
            if (!pRack->FindPalletCell(&b, &y, &l) || b != m_nBank || l != m_nLevel)
            {
                bComplete = false;
                break;
            }
            pRack->SetRetrievalReserved(m_nBank, y, m_nLevel, 1);
            nBay = y;
        }
        else if (nBay < 1 || nBay > pRack->GetBayCount() ||
                 pRack->GetCell(m_nBank, nBay, m_nLevel) == nullptr)
        {
            bComplete = false;
            break;
        }
        if (std::find(m_RetrievalBays.begin(), m_RetrievalBays.end(), nBay) ==
            m_RetrievalBays.end())
            InsertAscending(m_RetrievalBays, nBay);
    }
    if (!bComplete)
    {
        // An order that cannot be served in full serves none: the cells it promised are free
        // for planning again.
        ReleaseOrder(m_OrderScratch);
        m_RetrievalBays.clear();
        return false;
    }
    // An order of fewer than five bays is served as well: left listed, its cells would stay
    // promised to a fetch that never comes.
    StartFetch();
    return true;
}

bool CGLWembDory::PlanStorage()
{
    CGLWemb* pRack = GetRack();
    if (pRack == nullptr || m_WorkList.empty())
        return false;
    m_OrderScratch.clear();
    for (int nBay = 1; nBay <= pRack->GetBayCount(); ++nBay)
        if (pRack->IsPlannable(m_nBank, nBay, m_nLevel) &&
            pRack->GetCell(m_nBank, nBay, m_nLevel) == nullptr)
            m_OrderScratch.push_back(nBay);
    if (static_cast<int>(m_OrderScratch.size()) < CGLWemb::ORDER_SIZE)
        return false;
    for (std::size_t k = 0; k < m_WorkList.size() && !m_OrderScratch.empty(); ++k)
    {
        const std::size_t i =
            static_cast<std::size_t>(CGLWemb::DrawIndex(static_cast<int>(m_OrderScratch.size())));
        const int nBay = m_OrderScratch[i];
        m_OrderScratch.erase(m_OrderScratch.begin() + static_cast<std::ptrdiff_t>(i));
        pRack->SetStoringReserved(m_nBank, nBay, m_nLevel, 1);
        InsertAscending(m_StorageBays, nBay);
    }
    StartStore();
    return true;
}

void CGLWembDory::StartStore()
{
    CGLWemb* pRack = GetRack();
    if (m_StorageBays.empty() || m_WorkList.empty() || pRack == nullptr)
    {
        m_nTraverserState = m_WorkList.empty() ? STATE_IDLE : STATE_WAIT_BATCH;
        return;
    }
    m_nBay = m_StorageBays.front();
    m_StorageBays.erase(m_StorageBays.begin());
    m_nTraverserState = STATE_STORING;
    m_motion.StartMove(pRack->GetRackCellLength() * (static_cast<float>(m_nBay) - 0.5f) +
                       m_fPositionY - m_WorkList.back()->GetLocalX());
    m_nExtraFlag = 0;
}

bool CGLWembDory::IsFreeCellOfRow(const CGLWemb& rack, int nBay) const
{
    return nBay >= 1 && nBay <= rack.GetBayCount() && rack.IsPlannable(m_nBank, nBay, m_nLevel) &&
           rack.GetCell(m_nBank, nBay, m_nLevel) == nullptr &&
           std::find(m_StorageBays.begin(), m_StorageBays.end(), nBay) == m_StorageBays.end();
}

bool CGLWembDory::PutLoadsBack()
{
    CGLWemb* pRack = GetRack();
    if (pRack == nullptr || m_WorkList.empty())
        return false;
    m_StorageBays.clear();
    // The last load on the car is stored first: its bay leads. Each load takes the cell it was
    // fetched from, which its fetch left empty and free; another free cell of the row otherwise.
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
    {
        const CGLElement* pLoad = *it;
        int nBay = pLoad->m_nBank == m_nBank && pLoad->m_nLevel == m_nLevel ? pLoad->m_nBay : 0;
        if (!IsFreeCellOfRow(*pRack, nBay))
        {
            nBay = 0;
            for (int n = 1; n <= pRack->GetBayCount() && nBay == 0; ++n)
                if (IsFreeCellOfRow(*pRack, n))
                    nBay = n;
        }
        if (nBay == 0)
        {
            // No room for every load: they wait on the car rather than part of them being left.
            m_StorageBays.clear();
            return false;
        }
        m_StorageBays.push_back(nBay);
    }
    for (int nBay : m_StorageBays)
        pRack->SetStoringReserved(m_nBank, nBay, m_nLevel, 1);
    if (m_nArmState != ARM_IDLE)
        m_nArmState = ARM_RETRACT;
    StartStore();
    return true;
}

void CGLWembDory::StartFetch()
{
    CGLWemb* pRack = GetRack();
    if (m_RetrievalBays.empty() || pRack == nullptr)
        return;
    m_nBay = m_RetrievalBays.front();
    m_RetrievalBays.erase(m_RetrievalBays.begin());
    m_nTraverserState = STATE_FETCHING;
    m_motion.StartMove(pRack->GetRackCellLength() * (static_cast<float>(m_nBay) - 0.5f) +
                       m_fPositionY - SlotX(SlotCount()));
    m_nExtraFlag = 0;
}

// ---- Step ----

void CGLWembDory::OnMotionArrived()
{
    switch (m_nTraverserState)
    {
    case STATE_TO_BATCH:
        if (CGLWemb* pRack = GetRack())
        {
            CGLWembReserverOutput* pCar = pRack->FindTransferCar(m_nBank, m_nLevel);
            if (pCar != nullptr &&
                pCar->GetTraverserState() == CGLWembReserverOutput::STATE_DELIVERING &&
                pCar->IsArrived() && !pCar->m_WorkList.empty())
            {
                m_nArmMask = 31;
                m_nArmState = ARM_BATCH;
            }
        }
        break;
    case STATE_TO_OUTPUT:
        if (CGLWembDoryOutput* pOut = GetOutputSection();
            pOut != nullptr && !m_WorkList.empty() &&
            pOut->GetFreeRoom(this, m_WorkList.front()) > m_fTraverserLength - 1.5f)
        {
            m_nArmMask = 31;
            m_nArmState = ARM_UNLOAD;
        }
        break;
    case STATE_STORING:
        if (!m_WorkList.empty())
        {
            m_nArmMask = 1 << std::clamp(m_WorkList.back()->m_nMaxOfAccess, 0, 4);
            m_nArmState = ARM_STORE;
        }
        break;
    case STATE_FETCHING:
        // The arm of the slot the load will take.
        m_nArmMask = 1 << std::clamp(4 - SlotCount(), 0, 4);
        m_nArmState = ARM_FETCH;
        break;
    default:
        break;
    }
}

float CGLWembDory::StepMotionAndArm(float fDt)
{
    // The car travels only with its arms in, in the time drawing them in left over, and an arm
    // reaches out in the time the travel left over: a sub-step of any length loses none.
    float fBudget = fDt;
    if (m_nArmState == ARM_RETRACT)
    {
        if (!MoveTowardWithTime(&fBudget, m_fArmSpeed, 0.0, &m_fArmPosition))
            return 0.0f;
        m_nArmMask = 0;
        m_nArmState = ARM_IDLE;
        m_nExtraFlag = 0;
    }
    if (m_nArmState == ARM_IDLE)
    {
        if (m_nExtraFlag)
            return fBudget;
        const bool bArrived = m_motion.Advance(&fBudget) != 0;
        m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
        if (!bArrived)
            return 0.0f;
        OnMotionArrived();
        if (m_nArmState == ARM_IDLE)
            return 0.0f; // it waits at the end of its travel
    }
    if (!MoveTowardWithTime(&fBudget, m_fArmSpeed, GetLocalX(), &m_fArmPosition))
        return 0.0f;
    m_nExtraFlag = 1;
    return fBudget;
}

int CGLWembDory::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    if (m_nTraverserState == STATE_IDLE && !m_listRequests.empty())
        TakeInstruction();
    // Loads riding to an output section the user deleted would stay on the car for good, and
    // the row's next orders with them: they go back into the row as a stored batch does.
    if (m_nTraverserState == STATE_TO_OUTPUT && GetOutputSection() == nullptr)
        PutLoadsBack();
    CGLWemb* pRack = GetRack();
    float fLeft = fDt;
    // A hand-over that draws the arm in goes on with the time left: the arm comes in, the car
    // travels to its next cell and reaches out there within the same sub-step.
    for (int nPass = 0; nPass <= 2 * CGLWemb::ORDER_SIZE + 2; ++nPass)
    {
        fLeft = StepMotionAndArm(fLeft);
        if (!m_nExtraFlag || !HandOverAtArrival(pRack) || !(fLeft > kMinStepTime))
            break;
    }
    return 1;
}

bool CGLWembDory::HandOverAtArrival(CGLWemb* pRack)
{
    const int nArmBefore = m_nArmState;
    switch (m_nTraverserState)
    {
    case STATE_IDLE:
    case STATE_WAIT_BATCH:
        // A waiting shuttle stays waiting: its transfer car hands the batch only to a waiting one.
        break;
    case STATE_TO_BATCH:
        m_nTraverserState = STATE_WAIT_BATCH;
        break;
    case STATE_TO_OUTPUT:
    {
        CGLWembDoryOutput* pOut = GetOutputSection();
        if (pOut == nullptr)
            break;
        const std::string* pDestination =
            pRack != nullptr ? pRack->GetBankDestination(m_nBank) : nullptr;
        while (!m_WorkList.empty())
        {
            CGLElement* pLoad = m_WorkList.front();
            const float fOnCar = pLoad->GetLocalX();
            // A load the section does not take stays on the car and is offered again next step.
            if (!pOut->AddBox(pLoad))
                break;
            m_WorkList.erase(m_WorkList.begin());
            pLoad->SetLocalX(pOut->GetLength() / 2.0f - fOnCar);
            if (pDestination != nullptr)
                pLoad->m_strDestination = *pDestination;
        }
        if (m_WorkList.empty())
        {
            m_nTraverserState = STATE_IDLE;
            m_nExtraFlag = 0;
            m_nArmState = ARM_RETRACT;
        }
        break;
    }
    case STATE_STORING:
    {
        if (pRack == nullptr || m_WorkList.empty())
        {
            m_nTraverserState = STATE_IDLE;
            break;
        }
        CGLElement* pLoad = m_WorkList.back();
        pLoad->m_nBank = m_nBank;
        pLoad->m_nBay = m_nBay;
        pLoad->m_nLevel = m_nLevel;
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        const bool bStored =
            m_nBank == 1 ? pRack->AddRackPallet1(pLoad) : pRack->AddRackPallet2(pLoad);
        if (!bStored)
            break; // tried again in the next step
        m_WorkList.pop_back();
        m_nArmState = ARM_RETRACT;
        if (!m_WorkList.empty())
            StartStore();
        else
        {
            m_nTraverserState = STATE_IDLE;
            m_nExtraFlag = 0;
        }
        break;
    }
    case STATE_FETCHING:
    {
        CGLElement* pLoad =
            pRack != nullptr ? pRack->TakePalletOut(m_nBank, m_nBay, m_nLevel) : nullptr;
        if (pLoad != nullptr)
            AddBoxFrom(pLoad, pRack);
        else
            m_nArmState = ARM_RETRACT;
        if (!m_RetrievalBays.empty())
            StartFetch();
        else if (CGLWembDoryOutput* pOut = GetOutputSection(); pOut != nullptr)
        {
            m_nTraverserState = m_WorkList.empty() ? STATE_IDLE : STATE_TO_OUTPUT;
            if (!m_WorkList.empty())
            {
                m_strDestination = pOut->m_strName;
                m_motion.StartMove(pOut->GetLocalX());
            }
            m_nExtraFlag = 0;
        }
        else
            m_nTraverserState = m_WorkList.empty() ? STATE_IDLE : STATE_TO_OUTPUT;
        break;
    }
    default:
        m_nTraverserState = STATE_IDLE;
        break;
    }
    return m_nArmState == ARM_RETRACT && nArmBefore != ARM_RETRACT;
}

int CGLWembDory::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    m_nArmState = ARM_IDLE;
    m_nArmMask = 0;
    m_fArmPosition = 0.0f;
    // The rack's reset frees every reservation: lists of cells promised before stand for
    // nothing.
    m_RetrievalBays.clear();
    m_StorageBays.clear();
    m_pDeferredOrder = nullptr;
    m_bOutputKnown = false;
    return 1;
}

void CGLWembDory::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pOutput)
        m_pOutput = nullptr;
    m_bOutputKnown = false;
    CGLTraverser2::OnElementDeleted(pGone);
}

void CGLWembDory::Serialize(CArchive& ar)
{
    // The arms are kept in the element's two free saved floats (position; state x 32 + mask),
    // so a shuttle saved with its arms out or drawing in goes on from there once read; a record
    // that never held them reads as arms in.
    if (ar.IsStoring())
    {
        m_fAux1 = m_fArmPosition;
        m_fAux2 = static_cast<float>(m_nArmState * 32 + m_nArmMask);
    }
    CGLTraverser2::Serialize(ar);
    if (ar.IsLoading())
    {
        const float fArms = m_fAux2;
        const bool bArms = fArms >= 0.0f && fArms < 32.0f * (ARM_FETCH + 1) &&
                           fArms == std::floor(fArms) && std::isfinite(m_fAux1) &&
                           std::fabs(m_fAux1) <= 100.0f;
        const int nArms = bArms ? static_cast<int>(fArms) : 0;
        m_nArmState = nArms / 32;
        m_nArmMask = nArms % 32;
        m_fArmPosition = bArms ? m_fAux1 : 0.0f;
    }
    const int nVer = ar.SerializeVersion(DORY_VERSION, "CGLWembDory");
    if (nVer >= DORY_V1_BAYS)
    {
        ar.ValueArray(m_RetrievalBays);
        ar.ValueArray(m_StorageBays);
    }
    if (ar.IsStoring())
        return;
    CheckBayList(m_RetrievalBays, "retrieval");
    CheckBayList(m_StorageBays, "storage");
    if (m_WorkList.size() > static_cast<std::size_t>(m_nCapacity))
        ThrowDamagedRecord("CGLWembDory", "load count " + std::to_string(m_WorkList.size()));
    m_nDoryVersion = CLASS_VERSION;
    m_pDeferredOrder = nullptr;
    m_bOutputKnown = false;
}

void CGLWembDory::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads)
        for (CGLElement* p : m_WorkList2)
            p->Draw(pView);
    glTranslatef(m_fCarPosition, 0.0f, 0.0f);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        for (float fSide : {-1.0f, 1.0f})
        {
            glPushMatrix();
            glTranslatef(fSide * (m_fTraverserLength / 2.0f - 0.375f), m_fTraverserHeight, 0.0f);
            DrawBoxOnBase(m_fDrawSizes[3], m_fDrawSizes[3], m_fTraverserWidth, 1);
            glPopMatrix();
        }
        for (int k = 0; k < 5; ++k)
        {
            const float fShift = (m_nArmMask & (1 << k)) != 0 ? m_fArmPosition : 0.0f;
            glPushMatrix();
            glTranslatef(SlotX(4 - k), m_fTraverserHeight, fShift);
            DrawBoxOnBase(m_fDrawSizes[3], m_fDrawSizes[3], m_fDrawSizes[0], 1);
            glPopMatrix();
        }
    }
    if (bLoads)
        for (CGLElement* p : m_WorkList)
        {
            const int k = std::clamp(p->m_nMaxOfAccess, 0, 4);
            glPushMatrix();
            glTranslatef(0.0f, m_fTraverserHeight,
                         (m_nArmMask & (1 << k)) != 0 ? m_fArmPosition : 0.0f);
            p->Draw(pView);
            glPopMatrix();
        }
    glPopMatrix();
}

// ================================ Buffer lift ================================

CGLWembReserver::CGLWembReserver()
{
    CGLWembReserver::InitializeElement();
}

CGLElement* CGLWembReserver::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_LIFT_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWembReserver;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWembReserver::InitializeElement()
{
    m_nForm = 1;
    m_nTripForm = 1;
    SetCapacity(CGLWemb::ORDER_SIZE);
    m_fTraverserLength = 2.68f;
    m_fRotationZ = 90.0f;
    m_fTraverserBarDiameter = 0.4f;
    m_fTraverserPlatformHeight = 0.25f;
    m_fTraverserWidth = 1.2f;
    m_nLiftVersion = CLASS_VERSION;
    m_nBatchSize = 0;
    m_nNextLevel = 1;
    m_nArmState = ARM_IDLE;
    m_fArmPosition = 0.0f;
    m_fArmSpeed = 0.5f;
    m_pTargetCar = nullptr;
    m_WorkList.reserve(CGLWemb::ORDER_SIZE);
}

bool CGLWembReserver::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_TO_INPUT || n == STATE_TO_LEVEL ||
           n == STATE_CHOOSE_LEVEL || n == STATE_BACK;
}

CGLWemb* CGLWembReserver::GetRack() const
{
    return CachedCast<CGLWemb>(m_pParentDevice); // asked in the step
}

CGLElement* CGLWembReserver::GetInputSection() const
{
    for (CGLElement* p : m_WorkList2)
        if (CachedCast<CGLWembReserverInput>(p) != nullptr)
            return p;
    return m_WorkList2.empty() ? nullptr : m_WorkList2.front();
}

int CGLWembReserver::AttachIOSection(CGLElement* pSection)
{
    if (pSection == nullptr || pSection == this ||
        std::find(m_WorkList2.begin(), m_WorkList2.end(), pSection) != m_WorkList2.end())
        return 0;
    m_WorkList2.push_back(pSection);
    pSection->SetParentLink(this);
    return 1;
}

float CGLWembReserver::SlotX(int nSlot) const
{
    const float p = (m_fTraverserLength - 0.04f) / static_cast<float>(m_nCapacity);
    return m_fTraverserLength / 2.0f - 0.02f - p / 2.0f - p * static_cast<float>(nSlot);
}

int CGLWembReserver::AcceptLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nBatchSize)
        return 0;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(SlotX(static_cast<int>(m_WorkList.size())), 0.0f, 0.0f);
    m_WorkList.push_back(pLoad);
    return 1;
}

void CGLWembReserver::StartDelivery()
{
    m_nTraverserState = STATE_CHOOSE_LEVEL;
    // The arm that reached into the input section comes back before the lift moves.
    if (m_nArmState != ARM_IDLE)
        m_nArmState = ARM_RETRACT;
    ChooseLevel();
}

void CGLWembReserver::ChooseLevel()
{
    CGLWemb* pRack = GetRack();
    const int nLevels = std::max(m_nLevel, 0);
    CGLWembReserverOutput* pFound = nullptr;
    int nFound = 0;
    if (pRack != nullptr && nLevels > 0)
    {
        // A next level above the count (the lift's levels were cut since) wraps round to 1.
        const int nStart = m_nNextLevel >= 1 && m_nNextLevel <= nLevels ? m_nNextLevel : 1;
        for (int i = 0; i < nLevels && pFound == nullptr; ++i)
        {
            const int a = (nStart - 1 + i) % nLevels + 1;
            CGLWembReserverOutput* pCar = pRack->FindTransferCar(m_nBank, a);
            if (pCar != nullptr && pCar->m_WorkList.empty())
            {
                pFound = pCar;
                nFound = a;
            }
        }
    }
    if (pFound == nullptr)
    {
        m_strDestination.clear();
        m_pTargetCar = nullptr;
        return; // stays choosing
    }
    for (CGLElement* p : m_WorkList)
    {
        p->m_strDestination = pFound->m_strName;
        p->m_nBank = m_nBank;
        p->m_nBay = 0;
        p->m_nLevel = nFound;
    }
    m_nNextLevel = nFound >= nLevels ? 1 : nFound + 1;
    if (!m_WorkList.empty())
        m_strDestination = m_WorkList.back()->m_strDestination;
    m_pTargetCar = pFound;
    m_nExtraFlag = 0;
    m_nTraverserState = STATE_TO_LEVEL;
    m_motion.StartMove(pFound->m_fPositionZ + pFound->GetHeight() + LEVEL_GAP);
}

void CGLWembReserver::GoBackToInput()
{
    CGLElement* pInput = GetInputSection();
    if (pInput != nullptr)
    {
        m_strDestination = pInput->m_strName;
        m_motion.StartMove(pInput->m_fPositionZ + pInput->GetHeight());
    }
    m_nExtraFlag = 0;
    m_nArmState = ARM_RETRACT;
    m_nTraverserState = STATE_BACK;
}

int CGLWembReserver::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    // 1. An instruction sends the idle lift to its input section (only under the rack).
    if (m_nTraverserState == STATE_IDLE && !m_listRequests.empty() && GetRack() != nullptr)
    {
        CMessage* pOrder = m_listRequests.front();
        m_listRequests.erase(m_listRequests.begin());
        m_nBatchSize = m_nCapacity;
        m_nTraverserState = STATE_TO_INPUT;
        m_fAux1 = static_cast<float>(pOrder->GetFloatParam("m_fXDestination"));
        m_strDestination = pOrder->GetStringParam("m_strDestinationElementName");
        m_motion.StartMove(pOrder->GetFloatParam("m_fYDestination"));
        m_nExtraFlag = 0;
        delete pOrder;
    }
    if (m_bFindTargetCar)
        FindTargetCarAgain();
    // The car the batch rides to was deleted on the way: a level is chosen anew, as a reopened
    // lift does that finds its car gone (it waited at that level with the batch for good).
    else if (m_nTraverserState == STATE_TO_LEVEL && m_pTargetCar == nullptr && !m_WorkList.empty())
        StartDelivery();
    // 2. The arm. An arrival that sends the arm out, or a hand-over that draws it in, goes on
    // in the time the step has left: a sub-step of any length loses none.
    float fBudget = fDt;
    for (int nPass = 0; nPass < 6; ++nPass)
    {
        if (m_nArmState == ARM_EXTEND)
        {
            CGLElement* pInput = GetInputSection();
            const float fReach = pInput != nullptr ? pInput->m_fPositionY : 0.0f;
            if (MoveTowardWithTime(&fBudget, m_fArmSpeed, fReach, &m_fArmPosition))
            {
                m_nExtraFlag = 1;
                m_nArmState = ARM_EXTENDED;
            }
        }
        else if (m_nArmState == ARM_RETRACT)
        {
            if (MoveTowardWithTime(&fBudget, m_fArmSpeed, 0.0, &m_fArmPosition))
                m_nArmState = ARM_IDLE;
        }
        // The lift moves only with its arm in, in the time the arm left over.
        bool bMotionArrived = false;
        if (m_nArmState == ARM_IDLE && !m_nExtraFlag)
        {
            bMotionArrived = m_motion.Advance(&fBudget) != 0;
            m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
        }
        const int nArmBefore = m_nArmState;
        switch (m_nTraverserState)
        {
        case STATE_CHOOSE_LEVEL: // 3.
            ChooseLevel();
            break;
        case STATE_BACK: // 4.
            if (bMotionArrived)
                m_nTraverserState = STATE_IDLE;
            break;
        case STATE_TO_INPUT: // 5.
            if (bMotionArrived)
            {
                CGLElement* pInput = GetInputSection();
                if (pInput != nullptr && pInput->GetWorkCount() >= pInput->GetCapacityCount())
                    m_nArmState = ARM_EXTEND;
            }
            break;
        case STATE_TO_LEVEL:
            if (bMotionArrived) // 6.
            {
                if (m_pTargetCar != nullptr && m_pTargetCar->GetFreeRoom(this, nullptr) > 0.0f)
                    m_nArmState = ARM_EXTEND;
            }
            else if (m_nExtraFlag && m_pTargetCar != nullptr) // 7.
            {
                CGLWembReserverOutput* pCar = m_pTargetCar;
                while (!m_WorkList.empty())
                {
                    CGLElement* pLoad = m_WorkList.front();
                    if (!(pCar->GetFreeRoom(this, pLoad) > 0.0f))
                        return 1; // the hand-over goes on in the next step
                    const float fOnLift = pLoad->GetLocalX();
                    if (!pCar->AddBox(pLoad))
                        return 1;
                    m_WorkList.erase(m_WorkList.begin());
                    // The car takes loads only at rest and carries them along its carriage,
                    // whose own X is 0 there: measured from its travel position they would
                    // hang past its end.
                    pLoad->SetLocalX(pCar->GetTraverserLength() / 2.0f - fOnLift);
                }
                // A batch that lost loads on the way (the user deleted them) never fills the
                // car, which would stand with the rest for good and close its level: it sets off
                // with what it was handed.
                if (!pCar->m_WorkList.empty() &&
                    pCar->GetTraverserState() != CGLWembReserverOutput::STATE_DELIVERING)
                    pCar->SetOffWithBatch();
                m_nArmState = ARM_RETRACT;
                m_nExtraFlag = 0;
                m_pTargetCar = nullptr;
                if (!m_listRequests.empty())
                    m_nTraverserState = STATE_IDLE;
                else
                    GoBackToInput();
            }
            break;
        default:
            break;
        }
        if (m_nArmState == nArmBefore || !(fBudget > kMinStepTime))
            break;
    }
    return 1;
}

int CGLWembReserver::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    m_nNextLevel = 1;
    m_nArmState = ARM_IDLE;
    m_fArmPosition = 0.0f;
    m_pTargetCar = nullptr;
    m_bFindTargetCar = false;
    return 1;
}

void CGLWembReserver::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pTargetCar)
        m_pTargetCar = nullptr;
    CGLTraverser2::OnElementDeleted(pGone);
}

void CGLWembReserver::Serialize(CArchive& ar)
{
    CGLTraverser2::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLWembReserver");
    if (nVer >= LIFT_V1_BATCH)
    {
        ar.Field(m_nBatchSize);
        ar.Field(m_nNextLevel);
    }
    if (nVer >= LIFT_V2_ARM)
    {
        ar.Field(m_nArmState);
        ar.Field(m_fArmPosition);
        ar.Field(m_fArmSpeed);
    }
    if (ar.IsStoring())
        return;
    if (m_nBatchSize < 0 || m_nBatchSize > MAX_CAPACITY)
        ThrowDamagedRecord("CGLWembReserver", "batch size " + std::to_string(m_nBatchSize));
    if (m_nArmState < ARM_IDLE || m_nArmState > ARM_EXTENDED)
        ThrowDamagedRecord("CGLWembReserver", "arm state " + std::to_string(m_nArmState));
    if (!std::isfinite(m_fArmPosition) || !(m_fArmSpeed > 0.0f) || !std::isfinite(m_fArmSpeed))
        ThrowDamagedRecord("CGLWembReserver", "arm position or speed");
    m_nNextLevel = std::max(m_nNextLevel, 1);
    m_nLiftVersion = CLASS_VERSION;
    // The car a loaded lift goes to is found again from its loads in its first step, when the
    // rack knows its cars again.
    m_pTargetCar = nullptr;
    m_bFindTargetCar = !m_WorkList.empty() && m_nTraverserState == STATE_TO_LEVEL;
}

void CGLWembReserver::FindTargetCarAgain()
{
    m_bFindTargetCar = false;
    CGLWemb* pRack = GetRack();
    CGLWembReserverOutput* pCar =
        pRack != nullptr && !m_WorkList.empty()
            ? pRack->FindTransferCar(m_nBank, m_WorkList.front()->m_nLevel)
            : nullptr;
    if (pCar != nullptr && pCar->m_strName == m_strDestination)
        m_pTargetCar = pCar;
    else
        m_nTraverserState = STATE_CHOOSE_LEVEL; // that car is gone: a level is chosen anew
}

void CGLWembReserver::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads)
        for (CGLElement* p : m_WorkList2)
            p->Draw(pView);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        for (float fSide : {-1.0f, 1.0f})
        {
            glPushMatrix();
            glTranslatef(fSide * (m_fTraverserLength / 2.0f + m_fDrawSizes[3]), 0.0f, 0.0f);
            DrawBoxOnBase(m_fDrawSizes[3], m_fCarPosition + m_fDrawSizes[2], m_fDrawSizes[3], 1);
            glPopMatrix();
        }
    }
    glTranslatef(0.0f, m_fCarPosition, m_fArmPosition);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fTraverserLength, m_fTraverserPlatformHeight, m_fTraverserWidth, 1);
    }
    if (bLoads)
        DrawLoadsAbove(m_WorkList, m_fTraverserPlatformHeight, pView);
    glPopMatrix();
}

// =============================== Transfer car ===============================

CGLWembReserverOutput::CGLWembReserverOutput()
{
    CGLWembReserverOutput::InitializeElement();
}

CGLElement* CGLWembReserverOutput::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_CAR_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWembReserverOutput;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWembReserverOutput::InitializeElement()
{
    SetCapacity(CGLWemb::ORDER_SIZE);
    m_fTraverserHeight = 0.05f;
    m_fTraverserLength = 2.88f;
    m_fTraverserWidth = 0.75f;
    m_fTraverserPlatformHeight = 0.01f;
    m_fTraverserPlatformLength = 6.81f;
    m_fTraverserPlatformWidth = 0.75f - 2.0f * m_fTraverserBarDiameter;
    // The car's room reaches along its whole run; its stored height is the one it answers, so
    // a copy that takes the answered height is the same car.
    m_fLength = m_fTraverserPlatformLength;
    m_fHeight = m_fTraverserPlatformHeight + m_fTraverserHeight;
    SetColor1(0.15f, 0.1f, 0.3f);
    SetColor2(0.1f, 0.3f, 0.3f);
    m_fCarPosition = m_fTraverserLength / 2.0f;
    m_motion.m_dPosition = m_fCarPosition;
    m_motion.StartMove(m_fCarPosition);
    m_nExtraFlag = 1;
    m_nTraverserState = STATE_IDLE;
    m_WorkList.reserve(CGLWemb::ORDER_SIZE);
}

bool CGLWembReserverOutput::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_RETURNING || n == STATE_DELIVERING;
}

CGLWembDory* CGLWembReserverOutput::GetShuttle() const
{
    auto* pRack = CachedCast<CGLWemb>(m_pParentDevice); // asked in the step
    return pRack != nullptr ? pRack->FindShuttle(m_nBank, m_nLevel) : nullptr;
}

float CGLWembReserverOutput::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLWembReserverOutput::PeekFreeRoom(pFrom);
}

float CGLWembReserverOutput::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (m_nTraverserState != STATE_IDLE || !m_nExtraFlag)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pFirst = m_WorkList.front();
    return m_fLength - pFirst->GetLocalX() - pFirst->m_fLength / 2.0f;
}

int CGLWembReserverOutput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.push_back(pLoad);
    if (static_cast<int>(m_WorkList.size()) < m_nCapacity)
        return 1;
    SetOffWithBatch();
    return 1;
}

void CGLWembReserverOutput::SetOffWithBatch()
{
    m_nTraverserState = STATE_DELIVERING;
    m_nExtraFlag = 0;
    m_motion.StartMove(m_fTraverserPlatformLength - m_fTraverserLength / 2.0f);
    if (CGLWembDory* pShuttle = GetShuttle())
    {
        auto* pOrder = new CMessage;
        pOrder->SetFloatParam("m_fXDestination", CGLWembReserverOutput::SHUTTLE_MEETING_POINT -
                                                     m_fTraverserLength / 2.0f);
        pOrder->SetIntParam("m_nMessageType", CGLWemb::MESSAGE_STORE);
        pShuttle->ReceiveTransportInstruction(pOrder);
    }
}

void CGLWembReserverOutput::ReturnToStart()
{
    m_nTraverserState = STATE_RETURNING;
    m_nExtraFlag = 0;
    m_motion.StartMove(m_fTraverserLength / 2.0f);
}

int CGLWembReserverOutput::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    if (!m_nExtraFlag)
    {
        float fBudget = fDt;
        if (m_motion.Advance(&fBudget))
            m_nExtraFlag = 1;
        m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
    }
    if (m_nTraverserState == STATE_RETURNING && m_nExtraFlag)
        m_nTraverserState = STATE_IDLE;
    else if (m_nTraverserState == STATE_DELIVERING && m_nExtraFlag && !m_WorkList.empty())
    {
        CGLWembDory* pShuttle = GetShuttle();
        if (pShuttle != nullptr && pShuttle->GetTraverserState() == CGLWembDory::STATE_WAIT_BATCH)
        {
            // A load the shuttle refuses (it still holds a batch it found no cells for) stays
            // on the car and is offered again; dropped from the list it would be lost.
            const std::size_t nBefore = m_WorkList.size();
            std::erase_if(m_WorkList, [&](CGLElement* p) { return pShuttle->AddBoxFrom(p, this); });
            if (m_WorkList.size() != nBefore)
                pShuttle->PlanStorage();
            if (m_WorkList.empty())
                ReturnToStart();
        }
    }
    return 1;
}

int CGLWembReserverOutput::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    m_fCarPosition = m_fTraverserLength / 2.0f;
    m_motion.m_dPosition = m_fCarPosition;
    ReturnToStart();
    return 1;
}

void CGLWembReserverOutput::Serialize(CArchive& ar)
{
    CGLTraverser2::Serialize(ar);
    // The class version is written and read but nothing depends on it.
    ar.SerializeVersion(CLASS_VERSION, "CGLWembReserverOutput");
    if (!ar.IsStoring() && m_WorkList.size() > static_cast<std::size_t>(m_nCapacity))
        ThrowDamagedRecord("CGLWembReserverOutput",
                           "load count " + std::to_string(m_WorkList.size()));
}

void CGLWembReserverOutput::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslatef(m_fTraverserPlatformLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fTraverserPlatformLength, m_fTraverserPlatformHeight,
                      m_fTraverserPlatformWidth, 1);
        glPopMatrix();
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fCarPosition, m_fTraverserPlatformHeight, 0.0f);
        DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
    {
        // The batch rides with the carriage: its places were given with the carriage at rest.
        glTranslatef(m_fCarPosition - m_fTraverserLength / 2.0f, 0.0f, 0.0f);
        DrawLoadsAbove(m_WorkList, GetHeight(), pView);
    }
    glPopMatrix();
}
