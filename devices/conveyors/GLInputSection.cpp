// The input section: accepting loads, the storing job, the step with its mechanism, the room
// answer, commands and values, its record, properties and type defaults.
#include "devices/conveyors/GLInputSection.h"

#include "devices/loads/Box.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/TransformFrame.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLInputSection, CGLElement, 1)

namespace
{
enum : int
{
    INPUT_V1 = 1,              // speed; the Form word up to version 4
    INPUT_V2_ROTATE = 2,       // + load rotation switch and angle
    INPUT_V3_DESTINATIONS = 3, // + enhancement form, three destinations
    INPUT_V4_ROTATE_FROM = 4,  // + InputRotateFrom
    INPUT_V5_ACTION = 5,       // + mechanism
    INPUT_V6_LIFT = 6,         // + five lift floats (one more word below 7), state number
    INPUT_V7_BAR = 7,          // + bar diameter and length
    INPUT_V9_GROUP = 9,        // + job-request group
    INPUT_V10_DECK = 10,       // + deck form
    INPUT_V11_NO_DIRECT = 11,  // + no direct hand-over switch
    INPUT_V12_GROUP_NAME = 12, // + group name for vehicle controllers
    INPUT_VERSION = INPUT_V12_GROUP_NAME,
    // + the time waited for the parent: written only by a section whose wait has begun, so that
    // every other record is version 12.
    INPUT_V13_ELAPSED = 13,
};
const char* const SECTION = "InputSection";

// The transitions of the mechanism: (from, input, to).
constexpr int kTransitions[][3] = {{0, 0, 1}, {1, 2, 3}, {1, 5, 2}, {2, 3, 0},
                                   {2, 4, 1}, {3, 1, 2}, {3, 5, 2}};
} // namespace

CGLInputSection::CGLInputSection()
{
    for (int i = 0; i < 4; ++i)
        m_States[i].m_nStateNumber = i;
    for (const auto& t : kTransitions)
        m_States[t[0]].SetTransition(t[1], &m_States[t[2]]);
    CGLInputSection::InitializeElement();
}

CGLInputSection::CGLInputSection(float x, float z, float y, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument, CGLElement* pParent)
    : CGLInputSection()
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

CGLInputSection::~CGLInputSection()
{
    Messaging().Free();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveHeldLoads();
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLInputSection::InitializeElement()
{
    CInOutputSectionCommon::InitializeElement();
    m_strGroupName.clear();
    m_pCurrentState = &m_States[STATE_IDLE];
    m_fSpeed = 2.0f;
    m_nInputRotateFrom = 0;
    m_bRotateLoads = 0;
    m_nEnhancementForm = 0;
    m_strDefDestination.clear();
    m_strEmptyDestination.clear();
    m_strNextDestination.clear();
    m_bNoDirectHandOver = 0;
    m_nVersion = INPUT_VERSION;
    m_fRotationZ = -90.0f;
    SetColor1(0.6f, 0.8f, 0.5f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fCycleTime = 2.0f;
    m_fElapsedTime = 0.0f;
}

CGLElement* CGLInputSection::Create()
{
    std::string strName;
    const int n = NewCopyNumber("INPUT_SECTION_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLInputSection(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
    p->m_fCycleTime = m_fCycleTime; // the element copy leaves the hand-over time out
    return p;
}

// ---- Accepting a load ----

bool CGLInputSection::HandsOverDirectly() const
{
    if (m_bNoDirectHandOver != 0 || m_pParentDevice == nullptr || m_pDocument == nullptr ||
        !m_pParentDevice->IsPalletizer())
        return false;
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    return pDoc != nullptr && pDoc->GetModelMode() == 1;
}

int CGLInputSection::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    if (HandsOverDirectly())
        return m_pParentDevice->AddBoxFrom(pLoad, this);
    if (m_nAction == ACTION_LIFT || m_nAction == ACTION_BAR)
        Fire(0);
    CGLElement*& pPlace = m_nDoubleMode ? m_pHeldObject2 : m_pHeldObject1;
    if (pPlace != nullptr)
        return 0;
    pPlace = pLoad;
    // The car dispatchers linked to it hear of a single-mode arrival; in double mode the load
    // only enters the second place.
    if (!m_nDoubleMode)
        CGLAGVcontroller::CreateJobsForWork(this, pLoad);
    if (m_pDocument && m_pDocument->IsTraceListening()) // no text is built for an unread trace
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    if (m_bRotateLoads)
        pLoad->SetRotationZ(
            static_cast<float>(NormalizeAngle180(pLoad->GetRotationZ() + m_fLoadRotation)));
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
    SendStoringJob(pLoad);
    return 1;
}

void CGLInputSection::SendStoringJob(CGLElement* pLoad)
{
    // The load takes its follow-on destination without a job, whether or not a parent is left.
    if (m_bUseLoadDestination)
    {
        // Only a box carries a pending destination; another load keeps the destination it has.
        if (auto* pBox = dynamic_cast<CGLBox*>(pLoad))
        {
            pBox->SetDestination(pBox->GetPendingDestination());
            pBox->SetPendingDestination({});
        }
        return;
    }
    if (m_pParentDevice == nullptr)
        return;
    float fPalletSize = 0.0f;
    CTransformFrame frame;
    if (frame.SetPlacement(CVect3f(pLoad->GetLocalX(), pLoad->m_fPositionZ, pLoad->m_fPositionY),
                           CVect3f(0.0f, pLoad->m_fRotationZ + m_fRotationZ, 0.0f)))
    {
        CVect3f size(pLoad->m_fLength, pLoad->m_fHeight, pLoad->m_fWidth);
        fPalletSize = std::fabs(frame.LocalToWorld(size).x);
    }
    auto* pJob = new CMessage;
    pJob->SetFloatParam("m_fXDestination", GetLocalX());
    pJob->SetFloatParam("m_fYDestination", m_fPositionZ + m_fHeight +
                                               (m_nAction == ACTION_LIFT ? m_fLiftUpMax : 0.0f));
    pJob->SetFloatParam("m_fZDestination",
                        m_fPositionY - (m_nAction == ACTION_BAR ? m_fBarLength * 0.5f : 0.0f));
    pJob->SetStringParam("m_strDestinationElementName", m_strName);
    pJob->SetIntParam("m_nMessageType", 2);
    pJob->SetStringParam("m_strPalletName", pLoad->GetName());
    pJob->SetIntParam("m_nPriority", 0);
    pJob->SetFloatParam("PalletSize", fPalletSize);
    m_pParentDevice->ReceiveTransportInstruction(pJob);
}

// ---- The step ----

bool CGLInputSection::ParentIsHeadingHere()
{
    return m_pParentDevice != nullptr && m_pParentDevice->IsReadyForLoad() &&
           m_pParentDevice->GetDestination() == m_strName;
}

void CGLInputSection::RideToWaitingCar()
{
    CGLElement* pLoad = m_pHeldObject1;
    auto* pTrack = CachedCast<CGLCarTrackBase>(m_pParentDevice);
    CGLCar* pCar = pTrack ? pTrack->GetWaitingCar() : nullptr;
    if (pLoad == nullptr || pCar == nullptr)
        return;
    // From the point the load rests on (the section's top) to the car's load point, in the
    // world, as far as the hand-over time has run.
    // A car that has not taken it yet when the time is over keeps it at its load point.
    // The start is the section's place as the track reports it, raised to the section's top.
    const float f =
        m_fCycleTime > 0.0f ? std::clamp(m_fElapsedTime / m_fCycleTime, 0.0f, 1.0f) : 1.0f;
    double dX = 0.0, dZ = 0.0, dY = 0.0;
    pTrack->GetPositionAsDouble(this, &dX, &dZ, &dY);
    const float afStart[3] = {static_cast<float>(dX), static_cast<float>(dZ) + m_fHeight,
                              static_cast<float>(dY)};
    float afCar[3] = {0.0f, 0.0f, 0.0f};
    pCar->GetStationPoint(&afCar[0], &afCar[1], &afCar[2]);
    float afAt[3];
    for (int i = 0; i < 3; ++i)
        afAt[i] = afStart[i] + (afCar[i] - afStart[i]) * f;
    if (!pLoad->IsPlacedDevice())
    {
        // Placed in the world from now on: it takes the turns it was drawn under.
        pLoad->m_fRotationZ += m_fRotationZ + pTrack->m_fRotationZ;
        pLoad->SetPlacedDevice(1);
    }
    pLoad->SetLocalPosition(afAt[0], afAt[1], afAt[2]);
}

void CGLInputSection::MoveForward()
{
    if (m_pHeldObject2 != nullptr && m_pHeldObject1 == nullptr)
    {
        m_pHeldObject1 = m_pHeldObject2;
        m_pHeldObject2 = nullptr;
    }
}

void CGLInputSection::Fire(int nInput)
{
    m_pCurrentState = m_pCurrentState->Fire(nInput, this);
}

int CGLInputSection::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nAction != ACTION_PLAIN)
    {
        RunMechanism(fDt);
        return 1;
    }
    if (m_nEnhancementForm == 0 && m_pHeldObject1 == nullptr && m_pHeldObject2 == nullptr)
    {
        ReportEvent("ConditionChange", nullptr);
        return 0;
    }
    MoveForward();
    const bool bHeading = ParentIsHeadingHere();
    if (bHeading)
    {
        RideToWaitingCar();
        m_fElapsedTime += fDt;
        if (m_pHeldObject1 == nullptr && m_pHeldObject2 == nullptr &&
            !m_strNextDestination.empty() && m_strNextDestination != "UNKNOWN" &&
            m_pParentDevice->SetLoadFilter(m_strNextDestination))
            m_fElapsedTime = 0.0f;
    }
    if (m_pHeldObject1 != nullptr && m_fElapsedTime > m_fCycleTime && bHeading &&
        m_pParentDevice->AddBoxFrom(m_pHeldObject1, this))
    {
        m_pHeldObject1 = nullptr;
        if (!m_nDoubleMode)
            m_fElapsedTime = 0.0f;
    }
    ReportEvent("ConditionChange", nullptr);
    return 1;
}

void CGLInputSection::RunMechanism(float fDt)
{
    // Each state uses part or all of the budget; a state that ends early passes the rest on.
    // The budget shrinks in every state that does not end it, so the loop ends.
    for (int nGuard = 0; fDt > 0.0f && nGuard < 16; ++nGuard)
    {
        switch (m_pCurrentState->m_nStateNumber)
        {
        case STATE_OUT:
        {
            MoveForward();
            const float fTarget = m_nAction == ACTION_LIFT  ? m_fLiftUpMax
                                  : m_nAction == ACTION_BAR ? m_fBarLength - m_fLength
                                                            : 0.0f;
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
            if (m_pHeldObject1 == nullptr)
                Fire(2);
            break;
        }
        case STATE_BACK:
        {
            const float fTarget = m_nAction == ACTION_LIFT ? m_fLiftDownMin : 0.0f;
            const float fNew = m_fLiftPosition - fDt * m_fAnimationSpeed2;
            if (fNew > fTarget)
            {
                m_fLiftPosition = fNew;
                fDt = 0.0f;
                break;
            }
            fDt = m_fAnimationSpeed2 > 0.0f ? (fTarget - fNew) / m_fAnimationSpeed2 : 0.0f;
            m_fLiftPosition = fTarget;
            if (m_nDoubleMode && m_pHeldObject2 != nullptr && m_pHeldObject1 == nullptr)
            {
                MoveForward();
                Fire(4);
            }
            else
                Fire(3);
            break;
        }
        case STATE_HANDOVER:
            if (ParentIsHeadingHere())
            {
                if (m_fElapsedTime + fDt < m_fCycleTime)
                {
                    // The time counts on, but a section whose load has been taken off returns
                    // at once, without waiting the hand-over time out.
                    m_fElapsedTime += fDt;
                    fDt = 0.0f;
                    if (m_pHeldObject1 == nullptr)
                        Fire(5);
                    break;
                }
                fDt = m_fElapsedTime + fDt - m_fCycleTime;
                m_fElapsedTime = m_fCycleTime;
                if (m_pHeldObject1 != nullptr && m_pParentDevice->AddLoad(m_pHeldObject1))
                {
                    m_pHeldObject1 = nullptr;
                    if (!m_nDoubleMode)
                        m_fElapsedTime = 0.0f;
                    Fire(1);
                    break;
                }
            }
            fDt = 0.0f;
            if (m_pHeldObject1 == nullptr)
                Fire(5);
            break;
        default: // idle
            fDt = 0.0f;
            break;
        }
    }
}

float CGLInputSection::RoomOrTaker(CGLElement*& pTaker) const
{
    pTaker = nullptr;
    if (m_nAction != ACTION_PLAIN && !m_nDoubleMode &&
        m_pCurrentState->m_nStateNumber != STATE_IDLE)
        return 0.0f;
    if (HandsOverDirectly())
    {
        if (m_pParentDevice->IsReadyForLoad() == 0 || m_pParentDevice->m_WorkList.size() != 1)
            return 0.0f;
        pTaker = m_pParentDevice->m_WorkList.front();
        return 0.0f;
    }
    const CGLElement* pPlace = m_nDoubleMode ? m_pHeldObject2 : m_pHeldObject1;
    return pPlace == nullptr ? m_fLength : 0.0f;
}

bool CGLInputSection::AnswersRoomByItself() const
{
    // As RoomOrTaker: only a direct hand-over asks the parent and its pallet.
    if (m_nAction != ACTION_PLAIN && !m_nDoubleMode &&
        m_pCurrentState->m_nStateNumber != STATE_IDLE)
        return true;
    return !HandsOverDirectly();
}

float CGLInputSection::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    CGLElement* pTaker = nullptr;
    const float fRoom = RoomOrTaker(pTaker);
    if (pTaker == nullptr)
        return fRoom;
    // A direct hand-over goes only to a palletizing station (the one kind that answers
    // IsPalletizer): its held pallet is asked for this section, the place the load comes from.
    auto* pStation = static_cast<CGLPalletizingStation*>(m_pParentDevice);
    return pStation->HasPalletRoom(this, pLoad) ? 1.0f : 0.0f;
}

float CGLInputSection::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    CGLElement* pTaker = nullptr;
    const float fRoom = RoomOrTaker(pTaker);
    if (pTaker == nullptr)
        return fRoom;
    return pTaker->PeekFreeRoom(this) != 0.0f ? 1.0f : 0.0f;
}

int CGLInputSection::ResetForRun()
{
    CGLElement::ResetForRun();
    Messaging().Free();
    ReleaseElement(m_pDocument, m_pHeldObject1);
    ReleaseElement(m_pDocument, m_pHeldObject2);
    m_fLiftPosition = m_fLiftDownMin;
    m_pCurrentState = &m_States[STATE_IDLE];
    m_fElapsedTime = 0.0f;
    return 1;
}

void CGLInputSection::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject1 || pGone == m_pHeldObject2)
        CGLAGVcontroller::RemoveJobsForLoad(this, pGone);
    if (pGone == m_pHeldObject2)
        m_pHeldObject2 = nullptr;
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    if (pGone == m_pParentDevice)
        m_pParentDevice = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

CGLElement* CGLInputSection::FindWorkByName(const std::string& strName)
{
    for (CGLElement* p : {m_pHeldObject2, m_pHeldObject1})
        if (p != nullptr && p->GetName() == strName)
            return p;
    return nullptr;
}

bool CGLInputSection::TakeOutLoad(CGLElement** ppLoad)
{
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        if (*pp != nullptr)
        {
            *ppLoad = *pp;
            *pp = nullptr;
            return true;
        }
    return false;
}

bool CGLInputSection::TakeOutLoadByName(const std::string& strName, CGLElement** ppLoad)
{
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        if (*pp != nullptr && (*pp)->GetName() == strName)
        {
            *ppLoad = *pp;
            *pp = nullptr;
            return true;
        }
    return false;
}

float CGLInputSection::GetLoadOffsetByName(const std::string& strName)
{
    if (m_pHeldObject1 != nullptr && m_pHeldObject1->GetName() == strName)
        return m_nDoubleMode ? m_pHeldObject1->GetLength() / 2.0f + 0.1f : 0.0f;
    if (m_pHeldObject2 != nullptr && m_pHeldObject2->GetName() == strName)
        return -m_pHeldObject2->GetLength() / 2.0f;
    return 0.0f;
}

// ---- Commands and values ----

void CGLInputSection::ExecuteCommand(CMessage* pMessage)
{
    // Of the condition reports only "ConditionChange" has subscribers here.
    if (pMessage != nullptr && pMessage->GetCommand() == "SetReportEvent" &&
        (pMessage->GetEventName() == "ConditionTrueChange" ||
         pMessage->GetEventName() == "ConditionFalseChange"))
    {
        delete pMessage;
        return;
    }
    // The shared AddBox and AddPallet set the new load's active state before offering it: the
    // section, or the pallet it hands on to directly, sets it so on taking it, and a refused load
    // is removed, so the order changes nothing.
    Messaging().Execute(pMessage);
}

int CGLInputSection::ReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    if (m_MessageQueue.empty())
        return 0;
    return Messaging().Report(pszEvent, pLoad);
}

int CGLInputSection::GetValue(const std::string& strName, CMessageParam& param)
{
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    if (strName == "ChildCount")
        param.SetInt(m_pHeldObject1 != nullptr ? 1 : 0);
    else if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else
        return 0;
    return 1;
}

int CGLInputSection::SetValue(const std::string& strName, CMessageParam& param)
{
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

void CGLInputSection::GetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL", "ChildCount,INTEGER"};
}

void CGLInputSection::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "Power,BOOL"};
}

void CGLInputSection::ShowContextMenu()
{
    TrackElementMenu(4, 459, this);
}

// ---- Archive, properties and type defaults ----

void CGLInputSection::Serialize(CArchive& ar)
{
    m_bOwnArchive = 1;
    CInOutputSectionCommon::Serialize(ar);
    const int nVer = ar.SerializeVersion(m_fElapsedTime != 0.0f ? INPUT_V13_ELAPSED : INPUT_VERSION,
                                         INPUT_V13_ELAPSED, "CGLInputSection");
    ar.Field(m_fSpeed);
    if (!ar.IsStoring() && nVer < INPUT_V5_ACTION)
        ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(nVer, INPUT_V2_ROTATE, m_bRotateLoads);
    ar.Field(nVer, INPUT_V2_ROTATE, m_fLoadRotation);
    ar.Field<std::int32_t>(nVer, INPUT_V3_DESTINATIONS, m_nEnhancementForm);
    ar.Field(nVer, INPUT_V3_DESTINATIONS, m_strDefDestination);
    ar.Field(nVer, INPUT_V3_DESTINATIONS, m_strEmptyDestination);
    ar.Field(nVer, INPUT_V3_DESTINATIONS, m_strNextDestination);
    ar.Field<std::int32_t>(nVer, INPUT_V4_ROTATE_FROM, m_nInputRotateFrom);
    ar.Field<std::int32_t>(nVer, INPUT_V5_ACTION, m_nAction);
    if (nVer >= INPUT_V6_LIFT)
    {
        for (float* pf : {&m_fLiftUpMax, &m_fLiftDownMin, &m_fLiftPosition, &m_fAnimationSpeed1,
                          &m_fAnimationSpeed2})
            ar.Field(*pf);
        ar.Dropped<std::int32_t>(nVer, INPUT_V7_BAR);
        std::int32_t nState = m_pCurrentState->m_nStateNumber;
        ar.Field(nState);
        if (!ar.IsStoring() && nState >= 0 && nState < 4)
            m_pCurrentState = &m_States[nState];
    }
    ar.Field(nVer, INPUT_V7_BAR, m_fBarDiameter);
    ar.Field(nVer, INPUT_V7_BAR, m_fBarLength);
    ar.Field(nVer, INPUT_V9_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, INPUT_V10_DECK, m_nDeckForm);
    ar.Field<std::int32_t>(nVer, INPUT_V11_NO_DIRECT, m_bNoDirectHandOver);
    ar.Field(nVer, INPUT_V12_GROUP_NAME, m_strGroupName);
    // The wait for the parent runs on from where it stood: a copy hands over at the same step.
    ar.Field(nVer, INPUT_V13_ELAPSED, m_fElapsedTime);
    m_nVersion = INPUT_VERSION;
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CGLInputSection::AddClassProperties(CPropertyList& list)
{
    using S = CGLInputSection;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddStringProperty(list, "ParentDeviceName", &E::GetParentDeviceName, &E::SetParentDeviceName);
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
    AddTimeProperty(list, "ProcessTimeLength", &E::GetCycleTime, &E::SetCycleTime);
    AddStringProperty(list, "DefDestination", &S::GetDefDestination, &S::SetDefDestination);
    AddStringProperty(list, "EmptyDestination", &S::GetEmptyDestination, &S::SetEmptyDestination);
    AddStringProperty(list, "NextDestination", &S::GetNextDestination, &S::SetNextDestination);
    AddIntProperty(list, "InputRotateFrom", &S::GetInputRotateFrom, &S::SetInputRotateFrom);
    AddIntProperty(list, "EnhancementForm", &S::GetEnhancementForm, &S::SetEnhancementForm);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddIntProperty(list, "InputAction", &S::GetInputAction, &S::SetInputAction);
    AddSpeedProperty(list, "Speed", &E::GetSpeed, &E::SetSpeed);
}

void CGLInputSection::GetStandardProperties(CPropertyList& list)
{
    BuildSectionStandardProperties(list);
    AddBoolProperty(list, "DoubleMode", &CGLElement::GetDoubleMode, &CGLElement::SetDoubleMode);
}

void CGLInputSection::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "DoubleMode", m_nDoubleMode != 0);
            WriteSectionProfile(s, f);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileBool(s, f, "DoubleMode", static_cast<CGLElement*>(this),
                            &CGLElement::SetDoubleMode, false);
            ReadSectionProfile(s, f);
        });
}
