// The output section and the sorter's outlet: accepting loads, the job request, the step with
// its two mechanisms, the room answers, records, properties and type defaults.
#include "devices/conveyors/GLOutputSection.h"

#include "data/JobRecords.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "devices/vehicles/TobrelAutoWH.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLOutputSection, CGLElement, 1)
IMPLEMENT_SERIAL(CGLSorterOutputSection, CGLOutputSection, 1)

namespace
{
enum : int
{
    OUTPUT_V1 = 1,              // section speed; the Form word below version 7
    OUTPUT_V2_ROTATE = 2,       // + load rotation switch and angle
    OUTPUT_V3_EXPECTED = 3,     // + load expected, next destination
    OUTPUT_V4_NEIGHBOURS = 4,   // + neighbour map
    OUTPUT_V5_ROTATE_FROM = 5,  // + InputRotateFrom
    OUTPUT_V6_VALUE1 = 6,       // + section value 1
    OUTPUT_V7_MECHANISM = 7,    // + seven mechanism floats, action, state number
    OUTPUT_V8_GROUP = 8,        // + job-request group
    OUTPUT_V9_DECK = 9,         // + deck form
    OUTPUT_V10_GROUP_NAME = 10, // + group name for vehicle controllers
    OUTPUT_VERSION = OUTPUT_V10_GROUP_NAME,
    // + the time the held load has waited: written only by a section whose load has begun its
    // wait, so that every other record is version 10.
    OUTPUT_V11_ELAPSED = 11,
};
const char* const OUTPUT_SECTION_SECTION = "OutputSection";
const std::string kOutputSectionJobRequestConnect = "JobRequestConnect1";
constexpr double kOutputSectionDegToRad = 3.14159265358979323846 / 180.0;

// The transitions of both machines: (from, input, to). A bar whose load went while it waited to
// hand it over goes back (7 -5-> 6), as the lift goes up: sent out again it would swing between
// out and hand-over for ever and never take another load.
constexpr int kOutputSectionTransitions[][3] = {{0, 0, 2}, {2, 3, 3}, {2, 5, 1}, {3, 1, 1},
                                                {3, 5, 1}, {1, 2, 0}, {4, 0, 5}, {5, 2, 7},
                                                {5, 5, 6}, {7, 1, 6}, {7, 5, 6}, {6, 3, 4}};

// While the document hands loads over directly, a depalletizing parent hears of each load its
// section gives up (handed on or taken by a worker) and counts it as taken off its pallet.
void TellParentLoadTaken(CGLElement& section, CGLElement* pLoad)
{
    CGLElement* pParent = section.GetParentDevice();
    const CQoremuDoc* pDoc = DocumentOf(&section);
    if (pParent != nullptr && pDoc != nullptr && pDoc->GetModelMode() == 1 &&
        pParent->IsDepalletizer())
        pParent->OnLoadTaken(pLoad);
}
} // namespace

void SendJobRequestForLoad(CGLElement* pElement, CGLElement* pLoad)
{
    if (pElement == nullptr || pLoad == nullptr)
        return;
    // An output section keeps its manager between arrivals: each load would search the
    // connections by name and compare class names again.
    auto* pSection = CachedCast<CGLOutputSection>(pElement);
    auto* pReceiver = CachedCast<CJobRequestReceiver>(
        pSection != nullptr ? pSection->GetJobRequestManager()
                            : FindJobManager(pElement, kOutputSectionJobRequestConnect));
    if (pReceiver == nullptr)
        return;
    // The requester's name is the section's; the request names no location.
    auto* pJob = new CJobInfo(pElement, pLoad, std::string(), 1, 0, std::string());
    pJob->m_strBatchID = pLoad->GetBatchID();
    pReceiver->RequestJob(pJob, false);
}

CGLElement* CGLOutputSection::GetJobRequestManager()
{
    return m_JobRequestManager.Get(
        *this, [this] { return FindJobManager(this, kOutputSectionJobRequestConnect); });
}

CGLOutputSection::CGLOutputSection()
{
    for (int i = 0; i < 8; ++i)
        m_States[i].m_nStateNumber = i;
    for (const auto& t : kOutputSectionTransitions)
        m_States[t[0]].SetTransition(t[1], &m_States[t[2]]);
    CGLOutputSection::InitializeElement();
}

CGLOutputSection::CGLOutputSection(float x, float z, float y, const std::string& strName,
                                   int nNumber, CElementDocServices* pDocument, CGLElement* pParent)
    : CGLOutputSection()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
    m_fCycleTime = 2.0f;
    m_bPlacedDevice = 0;
    LoadTypeDefaults(this);
}

CGLOutputSection::~CGLOutputSection()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveHeldLoads();
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLOutputSection::InitializeElement()
{
    CInOutputSectionCommon::InitializeElement();
    m_strGroupName.clear();
    m_pCurrentState = &m_States[STATE_LIFT_IDLE];
    m_nInputRotateFrom = 0;
    m_strNextDestination.clear();
    m_fSectionSpeed = 2.0f;
    m_bRotateLoads = 0;
    m_bLoadExpected = 0;
    m_nSectionValue1 = 0;
    m_nSectionValue2 = 0;
    m_nVersion = OUTPUT_VERSION;
    m_fRotationZ = -90.0f;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fCycleTime = 2.0f;
}

// ---- Accepting a load ----

int CGLOutputSection::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    SettleTakenLoad();
    if (m_nAction == ACTION_LIFT || m_nAction == ACTION_BAR)
        Fire(0);
    if (m_pHeldObject1 != nullptr)
        return 0;
    if (m_bRotateLoads)
        pLoad->SetRotationZ(
            static_cast<float>(NormalizeAngle180(pLoad->GetRotationZ() + m_fLoadRotation)));
    m_pHeldObject1 = pLoad;
    if (m_pDocument && m_pDocument->IsTraceListening()) // no text is built for an unread trace
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    CGLAGVcontroller::NotifyAGVWorkArrived(this, pLoad);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    for (const auto& [strName, pNeighbour] : GetNeighbourMap())
        if (CachedCast<CTobrelAutoWH>(pNeighbour) != nullptr)
            pLoad->SetDestination("UNKNOWN");
    SendJobRequestForLoad(this, pLoad);
    return 1;
}

// ---- The step ----

void CGLOutputSection::Fire(int nInput)
{
    m_pCurrentState = m_pCurrentState->Fire(nInput, this);
}

bool CGLOutputSection::HandOn(bool bQueueTurn)
{
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad->GetLength() >= m_pNextDevice->GetFreeRoom(this, pLoad))
        return false;
    CGLAGVcontroller::NotifyAGVWorkLeft(this, pLoad);
    if (bQueueTurn)
    {
        TellParentLoadTaken(*this, pLoad);
        if (auto* pSystem = CachedCast<CGLLinearTrackSystem>(m_pParentDevice);
            pSystem != nullptr && pSystem->TakeQueueTurn(pLoad) == 0)
            return false; // not its turn yet
    }
    // Its room was asked for just before; one that refuses the load after all leaves it here to
    // be offered again: let go, it would be on no element at all.
    if (m_pNextDevice->AddBox(pLoad) == 0 && pLoad->GetParentDevice() == this)
        return false;
    m_fElapsedTime = 0.0f;
    m_pHeldObject1 = nullptr;
    m_bLoadExpected = 0;
    return true;
}

int CGLOutputSection::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    SettleTakenLoad(); // a worker's take and put-back is no move: settled with the power off too
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nAction != ACTION_PLAIN)
    {
        RunMechanism(fDt);
        return 1;
    }
    if (m_pHeldObject1 == nullptr)
        return 0;
    m_fElapsedTime += fDt;
    if (m_pNextDevice == nullptr)
        return 0;
    if (m_fElapsedTime < m_fCycleTime)
        return 1;
    HandOn(true);
    return 1;
}

void CGLOutputSection::RunMechanism(float fDt)
{
    const bool bLift = m_nAction == ACTION_LIFT;
    for (int nGuard = 0; fDt > 0.0f && nGuard < 16; ++nGuard)
    {
        switch (m_pCurrentState->m_nStateNumber)
        {
        case STATE_LIFT_UP:
        case STATE_BAR_OUT:
        {
            const float fTarget = bLift ? m_fLiftUpMax : m_fBarLength - m_fLength;
            const float fNew = m_fLiftPosition + fDt * m_fAnimationSpeed1;
            if (fNew >= fTarget)
            {
                fDt = m_fAnimationSpeed1 > 0.0f ? (fNew - fTarget) / m_fAnimationSpeed1 : 0.0f;
                m_fLiftPosition = fTarget;
                Fire(2);
            }
            else
            {
                m_fLiftPosition = fNew;
                fDt = 0.0f;
            }
            if (!bLift && m_pHeldObject1 == nullptr)
                Fire(5);
            break;
        }
        case STATE_LIFT_DOWN:
        case STATE_BAR_BACK:
        {
            const float fTarget = bLift ? m_fLiftDownMin : 0.0f;
            const float fNew = m_fLiftPosition - fDt * m_fAnimationSpeed2;
            if (fNew > fTarget)
            {
                m_fLiftPosition = fNew;
                fDt = 0.0f;
            }
            else
            {
                fDt = m_fAnimationSpeed2 > 0.0f ? (fTarget - fNew) / m_fAnimationSpeed2 : 0.0f;
                m_fLiftPosition = fTarget;
                Fire(3);
            }
            if (bLift && m_pHeldObject1 == nullptr)
                Fire(5);
            break;
        }
        case STATE_LIFT_HANDOVER:
        case STATE_BAR_HANDOVER:
            if (m_pHeldObject1 == nullptr)
            {
                Fire(5);
                fDt = 0.0f;
                break;
            }
            if (m_pNextDevice == nullptr || m_fCycleTime - m_fElapsedTime > fDt)
            {
                if (m_pNextDevice != nullptr)
                    m_fElapsedTime += fDt;
                fDt = 0.0f;
                break;
            }
            fDt = m_fElapsedTime + fDt - m_fCycleTime;
            if (HandOn())
                Fire(1);
            else
                fDt = 0.0f;
            break;
        default: // idle
            fDt = 0.0f;
            break;
        }
    }
}

float CGLOutputSection::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here but settling a load put back.
    SettleTakenLoad();
    return CGLOutputSection::PeekFreeRoom(pFrom);
}

float CGLOutputSection::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (m_nAction != ACTION_PLAIN && m_pCurrentState->m_nStateNumber != STATE_LIFT_IDLE &&
        m_pCurrentState->m_nStateNumber != STATE_BAR_IDLE)
        return 0.0f;
    return m_pHeldObject1 != nullptr || IsTakenLoadBack() ? 0.0f : m_fLength;
}

float CGLOutputSection::GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad)
{
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->GetFreeRoom(this, pLoad);
    return GetFreeRoom(pFrom, pLoad);
}

int CGLOutputSection::IsOccupied()
{
    SettleTakenLoad();
    if (m_pCurrentState->m_nStateNumber != STATE_LIFT_IDLE &&
        m_pCurrentState->m_nStateNumber != STATE_BAR_IDLE)
        return 1;
    return m_pHeldObject1 != nullptr || m_bLoadExpected ? 1 : 0;
}

int CGLOutputSection::IsNextOccupied()
{
    return m_pNextDevice != nullptr ? m_pNextDevice->IsOccupied() : 0;
}

float CGLOutputSection::GetHeight() const
{
    return m_fHeight + (m_nAction == ACTION_LIFT ? m_fLiftUpMax : 0.0f);
}

int CGLOutputSection::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    SettleTakenLoad();
    if (CGLElement::FindWorkByBarCode(ppOut, strCode))
        return 1;
    if (m_pHeldObject1 == nullptr || !(strCode.empty() || m_pHeldObject1->GetBarCode() == strCode))
        return 0;
    CGLElement* pLoad = m_pHeldObject1;
    if (ppOut)
        *ppOut = pLoad;
    m_Taken = {pLoad, m_fElapsedTime, m_bLoadExpected};
    // A load taken off leaves as one handed on does: a dispatcher keeping its arrived job would
    // count it against this destination for ever.
    CGLAGVcontroller::NotifyAGVWorkLeft(this, pLoad);
    m_pHeldObject1 = nullptr;
    m_bLoadExpected = 0;
    m_fElapsedTime = 0.0f; // the time it waited is not the next load's
    TellParentLoadTaken(*this, pLoad);
    return 1;
}

bool CGLOutputSection::IsTakenLoadBack() const
{
    return m_Taken.pLoad != nullptr && m_pHeldObject1 == nullptr &&
           std::find(m_WorkList.begin(), m_WorkList.end(), m_Taken.pLoad) != m_WorkList.end();
}

void CGLOutputSection::SettleTakenLoad()
{
    if (m_Taken.pLoad == nullptr)
        return;
    const bool bBack = IsTakenLoadBack();
    CGLElement* pLoad = m_Taken.pLoad;
    m_Taken.pLoad = nullptr;
    if (!bBack)
        return;
    // Left in the list it would be on no place the section hands on from, and the section,
    // showing room, would take another load over it.
    m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pLoad));
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_fElapsedTime = m_Taken.fWaited;
    m_bLoadExpected = m_Taken.bExpected;
}

void CGLOutputSection::GetCarHandOverPoint(float* pX, float* pZ, float* pY)
{
    double x = GetLocalX(), z = m_fPositionZ, y = m_fPositionY;
    float fParentTurn = 0.0f;
    if (m_pParentDevice != nullptr)
    {
        m_pParentDevice->GetPositionAsDouble(this, &x, &z, &y);
        fParentTurn = m_pParentDevice->GetRotationZ();
    }
    if (m_nAction == ACTION_BAR)
    {
        const double a = (fParentTurn + m_fRotationZ) * kOutputSectionDegToRad;
        const double d = m_fBarLength / 2.0 - m_fLength / 2.0;
        double dx = -std::cos(a) * d, dz = 0.0, dy = std::sin(a) * d;
        // On a parent in a group the bar points the group's turn further, as it is drawn.
        TurnByAttachedFrame(m_pParentDevice, dx, dz, dy);
        x += dx;
        y += dy;
        z += dz + m_fBarDiameter;
    }
    *pX = static_cast<float>(x);
    *pZ = static_cast<float>(z + m_fHeight);
    *pY = static_cast<float>(y);
}

int CGLOutputSection::ResetForRun()
{
    CGLElement::ResetForRun();
    SettleTakenLoad(); // a load put back goes with the held one
    // In the direct hand-over mode a depalletizing parent owns the load it handed here.
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const bool bParentOwnsLoad = pDoc != nullptr && pDoc->GetModelMode() == 1 &&
                                 m_pParentDevice != nullptr && m_pParentDevice->IsDepalletizer();
    CGLElement* aHeld[] = {m_pHeldObject2, bParentOwnsLoad ? nullptr : m_pHeldObject1};
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    for (CGLElement* p : aHeld)
        if (p != nullptr && m_pDocument != nullptr)
        {
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 1);
        }
    if (m_nAction == ACTION_LIFT)
        m_fLiftPosition = m_fLiftUpMax;
    else
        m_fLiftPosition = 0.0f;
    // A plain section rests idle too: one switched from a mechanism mid-way would stay occupied.
    m_pCurrentState = IdleState();
    m_fElapsedTime = 0.0f;
    return 1;
}

void CGLOutputSection::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_Taken.pLoad)
        m_Taken.pLoad = nullptr;
    m_JobRequestManager.OnElementDeleted(pGone);
    if (pGone == m_pHeldObject1)
    {
        // The dispatchers' arrived job for it would hold the destination for a load gone.
        CGLAGVcontroller::NotifyAGVWorkLeft(this, pGone);
        m_pHeldObject1 = nullptr;
        m_bLoadExpected = 0;
        m_fElapsedTime = 0.0f; // the time it waited is not the next load's
    }
    if (pGone == m_pHeldObject2)
        m_pHeldObject2 = nullptr;
    if (pGone == m_pParentDevice)
        m_pParentDevice = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLOutputSection::ShowContextMenu()
{
    TrackElementMenu(5, 459, this);
}

// ---- Archive, properties and type defaults ----

void CGLOutputSection::Serialize(CArchive& ar)
{
    m_bOwnArchive = 1;
    if (ar.IsStoring())
        SettleTakenLoad(); // a file saved after a put-back reads the load back as held
    CInOutputSectionCommon::Serialize(ar);
    const int nVer =
        ar.SerializeVersion(m_fElapsedTime != 0.0f ? OUTPUT_V11_ELAPSED : OUTPUT_VERSION,
                            OUTPUT_V11_ELAPSED, "CGLOutputSection");
    ar.Field(m_fSectionSpeed);
    if (!ar.IsStoring() && nVer < OUTPUT_V7_MECHANISM)
        ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(nVer, OUTPUT_V2_ROTATE, m_bRotateLoads);
    ar.Field(nVer, OUTPUT_V2_ROTATE, m_fLoadRotation);
    ar.Field<std::int32_t>(nVer, OUTPUT_V3_EXPECTED, m_bLoadExpected);
    ar.Field(nVer, OUTPUT_V3_EXPECTED, m_strNextDestination);
    if (nVer >= OUTPUT_V4_NEIGHBOURS)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<std::uint32_t>(GetNeighbourMap().size()));
            for (const auto& [strName, p] : GetNeighbourMap())
                ar << strName << p;
        }
        else
        {
            const std::uint32_t nCount = ar.ReadCount();
            ar.CheckCount(nCount, 3); // a name's length and an object reference at the least
            for (std::uint32_t i = 0; i < nCount; ++i)
            {
                std::string strName;
                CGLElement* p = nullptr;
                ar >> strName >> p;
                AddNeighbour(strName, p);
            }
        }
    }
    ar.Field<std::int32_t>(nVer, OUTPUT_V5_ROTATE_FROM, m_nInputRotateFrom);
    ar.Field<std::int32_t>(nVer, OUTPUT_V6_VALUE1, m_nSectionValue1);
    if (nVer >= OUTPUT_V7_MECHANISM)
    {
        for (float* pf : {&m_fBarDiameter, &m_fBarLength, &m_fLiftPosition, &m_fLiftUpMax,
                          &m_fLiftDownMin, &m_fAnimationSpeed1, &m_fAnimationSpeed2})
            ar.Field(*pf);
        ar.Field<std::int32_t>(m_nAction);
        std::int32_t nState = m_pCurrentState->m_nStateNumber;
        ar.Field(nState);
        if (!ar.IsStoring() && nState >= 0 && nState < 8)
            m_pCurrentState = &m_States[nState];
    }
    ar.Field(nVer, OUTPUT_V8_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, OUTPUT_V9_DECK, m_nDeckForm);
    ar.Field(nVer, OUTPUT_V10_GROUP_NAME, m_strGroupName);
    // A load saved halfway through its cycle goes on at the step it would have gone.
    ar.Field(nVer, OUTPUT_V11_ELAPSED, m_fElapsedTime);
    m_nVersion = OUTPUT_VERSION;
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CGLOutputSection::AddClassProperties(CPropertyList& list)
{
    using S = CGLOutputSection;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddStringProperty(list, "ParentDeviceName", &E::GetParentDeviceName, &E::SetParentDeviceName);
    AddTimeProperty(list, "ProcessTimeLength", &E::GetCycleTime, &E::SetCycleTime);
    AddStringProperty(list, "NextDestination", &S::GetNextDestination, &S::SetNextDestination);
    AddIntProperty(list, "InputRotateFrom", &S::GetInputRotateFrom, &S::SetInputRotateFrom);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
}

void CGLOutputSection::GetStandardProperties(CPropertyList& list)
{
    BuildSectionStandardProperties(list);
}

void CGLOutputSection::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, OUTPUT_SECTION_SECTION,
        [this](const std::string& s, const std::string& f) { WriteSectionProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadSectionProfile(s, f); });
}

// ---- The sorter's outlet ----

CGLSorterOutputSection::CGLSorterOutputSection(float x, float z, float y,
                                               const std::string& strName, int nNumber,
                                               CElementDocServices* pDocument, CGLElement* pParent)
    : CGLOutputSection(x, z, y, strName, nNumber, pDocument, pParent)
{
    m_fLength = m_fWidth = m_fHeight = 0.2f;
    m_fPositionY = y + 0.6f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fCycleTime = 2.0f;
    m_fSectionSpeed = 2.0f;
    SetColor1(0.8f, 0.6f, 0.3f);
}

void CGLSorterOutputSection::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    PutWorldPoint(m_fLength / 4.0f, 0.0f, m_fWidth / 2.0f, pX, pZ, pY);
}

int CGLSorterOutputSection::AddBox(CGLElement* pLoad)
{
    if (!m_bPower || pLoad == nullptr || m_pNextDevice == nullptr)
        return 0;
    return m_pNextDevice->AddBox(pLoad);
}

float CGLSorterOutputSection::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (!m_bPower || m_pNextDevice == nullptr)
        return 0.0f;
    return m_pNextDevice->GetFreeRoom(this, pLoad);
}

float CGLSorterOutputSection::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (!m_bPower || m_pNextDevice == nullptr)
        return 0.0f;
    return m_pNextDevice->PeekFreeRoom(this);
}

void CGLSorterOutputSection::Serialize(CArchive& ar)
{
    CGLOutputSection::Serialize(ar);
    std::int32_t nWord = 1; // the outlet record's own version
    ar.Field(nWord);
}

void CGLSorterOutputSection::AddClassProperties(CPropertyList& list)
{
    using E = CGLElement;
    CGLOutputSection::AddClassProperties(list);
    RemoveColor2Properties(list);
    // Arrow is in the output section's list already: a second row would name it twice.
    AddBoolProperty(list, "Visible", &E::GetVisible, &E::SetVisible);
}

void CGLSorterOutputSection::Draw(CQoremuView* pView) const
{
    if (m_nForm == 4 || m_pParentDevice == nullptr)
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    glTranslatef(0.0f, -m_pParentDevice->m_fHeight, 0.0f);
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
