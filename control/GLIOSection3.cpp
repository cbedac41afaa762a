// The multi-place input/output section: place layout, accumulation along the places, room
// queries, the hand-over to the tier crane or track system and its record.
#include "control/GLIOSection3.h"

#include "devices/cranes/GLPlonCrane.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLIOSection3, CGLIOSection2, 1)

namespace
{
constexpr float kAtTarget = 0.00001f;
constexpr int FORMAT_WORD = 1;

// Asked of the parent in the section's step: the answers are kept per class.
bool IsPlonCrane(CGLElement* p)
{
    return CachedCast<CGLPlonCrane>(p) != nullptr;
}
CGLLinearTrackSystem* AsTrackSystem(CGLElement* p)
{
    return CachedCast<CGLLinearTrackSystem>(p);
}
} // namespace

CGLIOSection3::CGLIOSection3()
{
    m_nFormatWord = FORMAT_WORD;
}

CGLIOSection3::CGLIOSection3(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
    : CGLIOSection2(x, z, y, strName, nNumber, pDocument)
{
    m_nFormatWord = FORMAT_WORD;
}

void CGLIOSection3::InitializeElement()
{
    m_nFormatWord = FORMAT_WORD;
}

CGLElement* CGLIOSection3::Create()
{
    std::string strName;
    const int n = NewCopyNumber("IOSECTION_", strName);
    if (n == 0)
        return nullptr;
    return new CGLIOSection3(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLIOSection3::Serialize(CArchive& ar)
{
    CGLIOSection2::Serialize(ar);
    std::int32_t n = FORMAT_WORD;
    ar.Field(n);
    m_nFormatWord = FORMAT_WORD;
}

void CGLIOSection3::GetStandardProperties(CPropertyList& list)
{
    using S = CGLIOSection2;
    BuildStandardProperties(list);
    for (const char* psz : {"Color3", "BarCode", "Layer"})
        RemovePropertyByName(list, psz);
    // The own Height, as the crane's section keeps it: a lift's raised top, read back from a
    // parameter file as its height, would raise the section by LiftUpMax at every load.
    const int nDimension = list.Find("Dimention");
    if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(list.GetAt(nDimension)))
        AddLengthProperty(pGroup->GetChildren(), "Height", &S::GetOwnHeight, &S::SetOwnHeight);
    AddIntProperty(list, "Form2", &S::GetDeckForm, &S::SetDeckForm, "Form");
    AddBoolProperty(list, "Arrow", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

CGLElement* CGLIOSection3::GetControlConnectText(const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->m_strName == strName)
            return p;
    return nullptr;
}

bool CGLIOSection3::NextHoldsLoad() const
{
    return m_pNextDevice != nullptr && m_pNextDevice->IsOccupied();
}

bool CGLIOSection3::PlacesFull() const
{
    const int nCount = static_cast<int>(m_WorkList.size());
    return nCount >= m_nCapacity || (NextHoldsLoad() && nCount >= m_nCapacity - 1);
}

float CGLIOSection3::GetEndPlaceY(bool bFar)
{
    const float x = Pitch() * static_cast<float>(m_nCapacity - 1) / 2.0f;
    return bFar ? m_fPositionY + x : m_fPositionY - x;
}

// ---- Readiness and requests ----

bool CGLIOSection3::IsParentReadyForMe()
{
    if (IsPlonCrane(m_pParentDevice))
        return m_pParentDevice->IsReadyForLoad() != 0;
    // A track system is ready for this section while the shuttle of the section's level is
    // taking at the point that carries the section's name.
    if (CGLLinearTrackSystem* pSystem = AsTrackSystem(m_pParentDevice))
        return pSystem->IsSectionAwaited(m_strName) != 0;
    return false;
}

CMessage* CGLIOSection3::BuildTransportRequest(CGLElement* pLoad)
{
    if (pLoad == nullptr)
    {
        if (m_WorkList.empty())
            return new CMessage;
        pLoad = m_WorkList.front();
    }
    const float x = Pitch() * static_cast<float>(m_nCapacity - 1) / 2.0f;
    // The head place lies at the near end of the section unless a track system has put the
    // section at the far end of its point.
    bool bNearSide = true;
    if (CGLLinearTrackSystem* pSystem = AsTrackSystem(m_pParentDevice))
        bNearSide = pSystem->IsStoringSectionNearEnd(this) != 0;
    auto* pMessage = new CMessage;
    CMessage& m = *pMessage;
    m.SetFloatParam("m_fZDestination", bNearSide ? m_fPositionY - x : m_fPositionY + x);
    m.SetFloatParam("m_fYDestination", m_fPositionZ);
    m.SetStringParam("m_strDestinationElementName", m_strName);
    m.SetIntParam("m_nMessageType", 2);
    m.SetStringParam("m_strPalletName", pLoad->m_strName);
    m.SetFloatParam("PalletSize", ComputePalletSize(pLoad));
    m.SetStringParam("m_strWorkDestination", pLoad->m_strDestination);
    m.SetIntParam("m_nBank", pLoad->m_nBank);
    m.SetIntParam("m_nBay", pLoad->m_nBay);
    m.SetIntParam("m_nLevel", pLoad->m_nLevel);
    m.SetStringParam("SectionType", "IOSection3");
    return pMessage;
}

int CGLIOSection3::CanTakeRetrieval(int* pReady)
{
    const int nCount = static_cast<int>(m_WorkList.size());
    const int nRoom = NextHoldsLoad() ? m_nCapacity - 1 : m_nCapacity;
    if (pReady)
        *pReady = nCount < nRoom ? 1 : 0;
    return 1;
}

float CGLIOSection3::GetPickOffset(int /*nPlace*/, double dLoadLength)
{
    if (IsPlonCrane(m_pParentDevice))
    {
        if (m_nCapacity == 1)
            return m_nSectionKind == KIND_SLIDE ? m_fBarLength / 2.0f - m_fLength / 2.0f : 0.0f;
        return m_nSectionKind == KIND_CONVEYOR
                   ? Pitch() * static_cast<float>(m_nCapacity - 1) / 2.0f
                   : 0.0f;
    }
    return m_nSectionKind == KIND_CONVEYOR ? (m_fLength - static_cast<float>(dLoadLength)) / 2.0f
                                           : 0.0f;
}

void CGLIOSection3::OnDeviceParametersLoaded()
{
    if (m_nDirection != m_nPreviousDirection)
        RotateBy(0.0f, 180.0f, 0.0f);
    UpdateEndPoints();
}

// ---- Accepting loads ----

int CGLIOSection3::AcceptStoringLoad(CGLElement* pLoad)
{
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    RotateLoadBy(pLoad, m_nInputRotateFrom);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.push_back(pLoad);
    const int nCount = static_cast<int>(m_WorkList.size());
    const float p = Pitch();
    if (m_nSectionKind == KIND_PLAIN)
    {
        pLoad->SetLocalPosition(m_fLength - p / 2.0f - p * static_cast<float>(m_nCapacity - nCount),
                                0.0f, 0.0f);
        if (nCount >= m_nCapacity)
        {
            RequestTransport();
            Fire(28);
        }
    }
    else if (m_nSectionKind == KIND_CONVEYOR)
    {
        pLoad->SetLocalPosition(p / 2.0f, 0.0f, 0.0f);
        if (nCount == 1)
            Fire(10);
    }
    return 1;
}

int CGLIOSection3::AcceptRetrievedLoad(CGLElement* pLoad)
{
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    RotateLoadBy(pLoad, m_nOutputRotateFrom);
    if (pLoad->m_strBarCode.empty())
        pLoad->m_strBarCode = "UnKnown";
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.insert(m_WorkList.begin(), pLoad);
    const int nCount = static_cast<int>(m_WorkList.size());
    const float p = Pitch();
    if (m_nSectionKind == KIND_PLAIN)
    {
        pLoad->SetLocalPosition((static_cast<float>(nCount) - 0.5f) * p, 0.0f, 0.0f);
        if (IsSectionFull())
            Fire(25);
    }
    else if (m_nSectionKind == KIND_CONVEYOR)
    {
        pLoad->SetLocalPosition(m_fLength - p / 2.0f, 0.0f, 0.0f);
        Fire(11);
    }
    // Whatever the retrieval's purpose, the request goes to the first receiver of connection 1.
    SendJobRequestFor(pLoad, 1);
    return 1;
}

// ---- Room queries ----

float CGLIOSection3::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (PlacesFull())
        return 0.0f;
    if (m_nMode == 2 && pFrom != m_pParentDevice)
        if (auto* pCrane = CachedCast<CGLCrane>(m_pParentDevice);
            pCrane != nullptr && pCrane->GetCraneMode() == 0 && !m_DirectionTimer.IsRunning())
            m_DirectionTimer.Start();
    return m_nDirection == 1 ? GetRoomAsOutput(pFrom, pLoad) : GetRoomAsInput(pFrom, pLoad);
}

float CGLIOSection3::PeekFreeRoom(const CGLElement* pFrom) const
{
    if (PlacesFull())
        return 0.0f;
    return m_nDirection == 1 ? PeekRoomAsOutput(pFrom) : PeekRoomAsInput(pFrom);
}

float CGLIOSection3::GetRoomAsInput(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    if (InState(S_HOLD))
        Fire(17);
    return CGLIOSection3::PeekRoomAsInput(pFrom);
}

float CGLIOSection3::GetRoomAsOutput(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking for output changes nothing here.
    return CGLIOSection3::PeekRoomAsOutput(pFrom);
}

float CGLIOSection3::PeekRoomAsInput(const CGLElement* pFrom) const
{
    // A held section asked for input slides in, a state that takes nothing.
    if (!InState(S_IDLE) && !InState(S_MOVE_TO_PICK_POINT) && !InState(S_WAIT_FOR_PARENT) &&
        !InState(S_HAND_TO_PARENT))
        return 0.0f;
    if (pFrom != nullptr && pFrom == m_pParentDevice)
        return 0.0f;
    if (m_pParentDevice != nullptr && (m_pParentDevice->GetFlagWord(0) & 0x10u) != 0)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    return m_WorkList.back()->GetLocalX();
}

float CGLIOSection3::PeekRoomAsOutput(const CGLElement* pFrom) const
{
    if (!InState(S_IDLE) && !InState(S_DELIVER_TO_NEXT) && !InState(S_MOVE_TO_EXIT))
        return 0.0f;
    if (pFrom == nullptr || pFrom != m_pParentDevice)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pHead = m_WorkList.front();
    return m_fLength - pHead->GetLocalX() - pHead->GetLength() / 2.0f;
}

// ---- Steps ----

void CGLIOSection3::StepHandToParent(float* pDt)
{
    if (!CheckLoadsPresent())
        return; // the rest of the sub-step goes to the state the check fired
    bool bFired10 = false;
    CGLElement* pHead = m_WorkList.front();
    if (IsParentReadyForMe() && m_pParentDevice->AddBoxFrom(pHead, this))
    {
        TakeOffList(pHead);
        m_fSavedFloat = 0.0f;
        Fire(27);
        if (!m_WorkList.empty())
        {
            Fire(10);
            bFired10 = true;
        }
        else if (m_nMode == 2)
        {
            SetDirection(1);
            m_DirectionTimer.Reset();
        }
    }
    if (m_nSectionKind == KIND_CONVEYOR && !bFired10 && !m_WorkList.empty())
    {
        float dt = *pDt;
        StepMoveToPickPoint(&dt);
    }
    *pDt = 0.0f;
}

void CGLIOSection3::StepWaitForParent(float* pDt)
{
    if (!CheckLoadsPresent())
        return; // the rest of the sub-step goes to the state the check fired
    // The loads behind the head keep closing up while the section waits; what that conveying
    // leaves of the sub-step is what the dwell gets once the parent is there.
    if (m_nSectionKind == KIND_CONVEYOR)
        StepMoveToPickPoint(pDt);
    if (IsParentReadyForMe())
        Fire(0);
    else
        *pDt = 0.0f;
}

void CGLIOSection3::StepDeliverToNext(float* pDt)
{
    if (!CheckLoadsPresent())
        return; // the rest of the sub-step goes to the state the check fired
    const float dt = *pDt;
    *pDt = 0.0f;
    if (m_pNextDevice == nullptr)
    {
        if (m_nSectionKind == KIND_CONVEYOR)
        {
            float t = dt;
            StepMoveToExit(&t);
        }
        return;
    }
    CGLElement* pLoad = m_nDirection == 0 ? m_WorkList.front() : m_WorkList.back();
    if (!(pLoad->GetLength() < m_pNextDevice->GetFreeRoom(this, pLoad)))
    {
        if (m_nSectionKind == KIND_CONVEYOR)
        {
            float t = dt;
            StepMoveToExit(&t);
        }
        return;
    }
    // In the output direction the serving element decides whose load goes first: a track system
    // that ships in order lets a load go only in its turn.
    if (m_nDirection == 1 && !IsPlonCrane(m_pParentDevice))
    {
        CGLLinearTrackSystem* pSystem = AsTrackSystem(m_pParentDevice);
        if (pSystem == nullptr || pSystem->TakeQueueTurn(pLoad) == 0)
            return;
    }
    const float fOldTurn = pLoad->GetLocalRotationZ();
    pLoad->SetLocalRotationZ(fOldTurn - m_pNextDevice->GetLocalRotationZ());
    if (!m_pNextDevice->AddBox(pLoad))
    {
        // A load the next element refuses stays on its place, as it was, rather than be lost.
        pLoad->SetLocalRotationZ(fOldTurn);
        return;
    }
    TakeOffList(pLoad);
    m_fSavedFloat = 0.0f;
    if (m_WorkList.empty())
        Fire(26);
    else if (m_nSectionKind == KIND_CONVEYOR)
        Fire(29);
}

void CGLIOSection3::StepMoveToPickPoint(float* pDt)
{
    if (m_WorkList.empty() || !(m_fSpeed > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    const float s = m_fSpeed * *pDt;
    const float p = Pitch();
    float fTarget = m_fLength - p / 2.0f;
    float fLargest = 0.0f;
    bool bHeadThere = false;
    for (std::size_t i = 0; i < m_WorkList.size(); ++i, fTarget -= p)
    {
        CGLElement* pLoad = m_WorkList[i];
        float d = fTarget - pLoad->GetLocalX();
        if (d <= kAtTarget)
            d = 0.0f;
        float t = *pDt;
        if (d > s)
            pLoad->SetLocalPosition(pLoad->GetLocalX() + s, 0.0f, 0.0f);
        else
        {
            // A load already past its place is not conveyed backwards.
            pLoad->SetLocalPosition(std::max(fTarget, pLoad->GetLocalX()), 0.0f, 0.0f);
            t = d / m_fSpeed;
            if (i == 0 && InState(S_MOVE_TO_PICK_POINT))
                bHeadThere = true;
        }
        fLargest = std::max(fLargest, t);
    }
    if (bHeadThere)
    {
        if (m_nDirection == 0)
            RequestTransport();
        Fire(9);
    }
    *pDt = fLargest > 0.0f ? *pDt - fLargest : 0.0f;
    if (*pDt < 0.0f)
        *pDt = 0.0f;
}

void CGLIOSection3::StepMoveToExit(float* pDt)
{
    if (m_WorkList.empty() || !(m_fSpeed > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    const float s = m_fSpeed * *pDt;
    const float p = Pitch();
    const bool bNextFree = !NextHoldsLoad();
    float fTarget = bNextFree ? p / 2.0f : 1.5f * p;
    float fLargest = 0.0f;
    bool bTailThere = false;
    for (std::size_t k = m_WorkList.size(); k-- > 0; fTarget += p)
    {
        CGLElement* pLoad = m_WorkList[k];
        float d = pLoad->GetLocalX() - fTarget;
        if (d <= kAtTarget)
            d = 0.0f;
        float t = *pDt;
        if (d > s)
            pLoad->SetLocalPosition(pLoad->GetLocalX() - s, 0.0f, 0.0f);
        else
        {
            // A load already nearer the exit than its place (the next element filled after it
            // arrived) stays where it stands rather than jumping back.
            pLoad->SetLocalPosition(std::min(fTarget, pLoad->GetLocalX()), 0.0f, 0.0f);
            t = d / m_fSpeed;
            if (k == m_WorkList.size() - 1 && bNextFree)
                bTailThere = true;
        }
        fLargest = std::max(fLargest, t);
    }
    if (bTailThere && InState(S_MOVE_TO_EXIT))
        Fire(9);
    *pDt = fLargest > 0.0f ? *pDt - fLargest : 0.0f;
    if (*pDt < 0.0f)
        *pDt = 0.0f;
}

// ---- Workers ----

int CGLIOSection3::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    if (ppOut)
        *ppOut = nullptr;
    if (!InState(S_IDLE) && !InState(S_DELIVER_TO_NEXT) && !InState(S_HAND_TO_PARENT) &&
        !InState(S_HOLD))
        return 0;
    if (!CGLElement::FindWorkByBarCode(ppOut, strCode))
    {
        if (ppOut)
            *ppOut = nullptr;
        return 0;
    }
    Fire(27);
    if (!m_WorkList.empty())
        Fire(10);
    return 1;
}
