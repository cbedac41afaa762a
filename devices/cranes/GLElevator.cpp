// The sectioned elevator: requests, travel, taking and handing over loads, sections, drawing,
// record, properties and type defaults.
#include "devices/cranes/GLElevator.h"

#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "devices/cranes/GLLifter.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLElevator, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
constexpr int ELEVATOR_VERSION = 7;
// Records of versions 8 to 10 hold what version 7 holds.
constexpr int ELEVATOR_READS_UP_TO = 10;
const char* const SECTION = "Elevator";
constexpr float PLATFORM_CENTRE_Y = 0.8f;

} // namespace

void RegisterElevatorClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLElevator>();
    reg.Add<CGLElevator2>();
    reg.Add<CGLElevator3>();
    reg.Add<CGLElevator4>();
    reg.Add<CGLLifter>();
    reg.Add<CGLLifterIOPoint>();
}

CGLElevator::CGLElevator()
{
    CGLElevator::InitializeElement();
}

CGLElevator::~CGLElevator()
{
    DeleteRequests();
    DeleteMessages(nullptr, m_MessageQueue, false);
    DeleteMessages(nullptr, m_MessageQueue2, false);
    // Removed alone, the elevator takes its sections and loads with it; while the document
    // closes they go with everything else.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    CElementList sections;
    for (auto* pPlaces : {&m_apInput, &m_apOutput})
        for (CGLElement*& p : *pPlaces)
            if (CGLElement* pSection = std::exchange(p, nullptr))
                sections.push_back(pSection);
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &sections}, true);
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        ReleaseElement(m_pDocument, *pp);
}

void CGLElevator::SetDefaults()
{
    m_fHeight = 5.0f;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    m_fRoomLength = 60.0f;
    m_nDoubleMode = 0;
    m_nExtraFlag = 1;
    m_nElevatorState = STATE_IDLE;
    m_bMovingUp = 1;
    m_fPlatformPosition = 0.0f;
    m_fTargetPosition = 0.0f;
    m_fUpwardSpeed = 1.0f;
    m_fDownwardSpeed = 1.0f;
    m_fPlatformLength = 1.2f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 1.1f;
    m_fCraneColumnDiameter = 0.15f;
    m_bReturnInput = 0;
    m_bMoving = 0;
    m_bReturned = 0;
}

void CGLElevator::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
}

void CGLElevator::DeleteRequests()
{
    for (CMessage* p : m_Requests)
        delete p;
    m_Requests.clear();
}

// ---- Requests and travel ----

void CGLElevator::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_Requests.push_back(pMessage);
}

void CGLElevator::TakeNextRequest()
{
    CMessage* pMessage = m_Requests.front();
    m_Requests.erase(m_Requests.begin());
    m_nElevatorState = STATE_TO_STATION;
    m_fTargetPosition = static_cast<float>(pMessage->GetFloatParam("m_fYDestination"));
    m_strDestination = pMessage->GetStringParam("m_strDestinationElementName");
    m_pRequestElement = m_pDocument ? m_pDocument->FindElementByName(m_strDestination) : nullptr;
    m_fTargetPosition -= m_fPlatformHeight;
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
    delete pMessage;
    m_bReturned = 0;
}

float CGLElevator::ComputeInputLevel() const
{
    bool bAny = false;
    float fLow = 0.0f, fHigh = 0.0f, fSmall = 0.0f, fLarge = 0.0f;
    for (CGLElement* p : m_apInput)
    {
        if (p == nullptr)
            continue;
        const float h = ElevatorParts::HeightInLift(this, p) + m_fPositionZ;
        const float fHeight = p->m_fHeight;
        if (!bAny)
        {
            fLow = fHigh = h;
            fSmall = fLarge = fHeight;
            bAny = true;
            continue;
        }
        fLow = std::min(fLow, h);
        fHigh = std::max(fHigh, h);
        fSmall = std::min(fSmall, fHeight);
        fLarge = std::max(fLarge, fHeight);
    }
    if (!bAny)
        return 0.0f;
    return 0.5f * (fLow + fHigh) + 0.5f * (fSmall + fLarge);
}

void CGLElevator::StartReturn()
{
    m_fTargetPosition = ComputeInputLevel() - m_fPlatformHeight - m_fPositionZ;
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
    m_nElevatorState = STATE_RETURNING;
    m_bReturned = 1;
}

int CGLElevator::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nElevatorState == STATE_IDLE)
    {
        if (!m_Requests.empty())
            TakeNextRequest();
        else if (m_bReturnInput && !m_bReturned)
            StartReturn();
        if (m_nElevatorState != STATE_IDLE)
        {
            if (m_pDocument)
                m_pDocument->TraceEvent(ElevatorParts::StartText(), 0, 33, this);
            m_bMoving = 1;
        }
    }
    for (int nState : {STATE_RETURNING, STATE_TO_STATION, STATE_CARRYING})
    {
        if (m_nElevatorState != nState ||
            !ElevatorParts::Travel(m_fPlatformPosition, m_fTargetPosition, m_bMovingUp != 0, fDt,
                                   m_fUpwardSpeed, m_fDownwardSpeed))
            continue;
        if (nState == STATE_CARRYING)
            m_nElevatorState = STATE_HANDING_OVER;
        else
        {
            m_fPlatformPosition = m_fTargetPosition;
            m_nElevatorState = nState == STATE_RETURNING ? STATE_IDLE : STATE_AT_STATION;
            m_nExtraFlag = 1;
        }
        if (m_pDocument)
            m_pDocument->TraceEvent(ElevatorParts::StopText(), 0, 34, this);
        m_bMoving = 0;
    }
    if (m_nElevatorState == STATE_HANDING_OVER)
        HandOverLoad();
    return 1;
}

// ---- Loads ----

int CGLElevator::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject2 != nullptr || m_nElevatorState != STATE_AT_STATION)
        return 0;
    CGLElement* pTarget =
        m_pDocument ? m_pDocument->FindElementByName(pLoad->GetDestination()) : nullptr;
    if (pTarget == nullptr)
        for (CGLElement* p : m_apOutput)
            if (p != nullptr)
            {
                pTarget = p;
                break;
            }
    if (pTarget == nullptr)
        return 0;
    ElevatorParts::TakeLoad(this, m_pHeldObject2, pLoad);
    m_nElevatorState = STATE_CARRYING;
    m_nExtraFlag = 0;
    m_pDeliveryTarget = pTarget;
    m_strDeliveryName = pLoad->m_strDestination;
    m_fTargetPosition = ElevatorParts::DeliveryPosition(this, pTarget, m_fPlatformHeight);
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
    return 1;
}

int CGLElevator::AddLoad(CGLElement* pLoad)
{
    return CGLElevator::AddBox(pLoad);
}

void CGLElevator::HandOverLoad()
{
    m_fPlatformPosition = m_fTargetPosition;
    CGLElement* pLoad = m_pHeldObject2;
    if (pLoad == nullptr)
    {
        m_nElevatorState = STATE_IDLE;
        m_nExtraFlag = 1;
        return;
    }
    // The receiver was resolved from the load's destination when the load was taken; a
    // destination changed on the way is followed (FollowNewDestination).
    if (pLoad->m_strDestination != m_strDeliveryName && FollowNewDestination(pLoad))
        return;
    CGLElement* pReceiver = m_pDeliveryTarget;
    if (pReceiver == nullptr)
        return;
    if (pLoad->m_fLength < pReceiver->GetFreeRoom(this, pLoad) && pReceiver->AddBox(pLoad))
    {
        m_nExtraFlag = 1;
        m_nElevatorState = STATE_IDLE;
        m_pHeldObject2 = nullptr;
    }
}

bool CGLElevator::FollowNewDestination(CGLElement* pLoad)
{
    m_strDeliveryName = pLoad->m_strDestination;
    CGLElement* pNamed =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(m_strDeliveryName) : nullptr;
    return ElevatorParts::Retarget(this, pNamed, m_pDeliveryTarget, m_fPlatformPosition,
                                   m_fPlatformHeight, m_fTargetPosition, m_bMovingUp,
                                   m_nElevatorState, STATE_CARRYING, m_bMoving);
}

int CGLElevator::ResetForRun()
{
    DeleteRequests();
    m_pDeliveryTarget = nullptr;
    m_nElevatorState = STATE_IDLE;
    m_bMoving = 0;
    m_bReturned = 0;
    return 1;
}

void CGLElevator::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject2)
    {
        m_pHeldObject2 = nullptr;
        return;
    }
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        pList->erase(std::remove(pList->begin(), pList->end(), pGone), pList->end());
    for (auto* pPlaces : {&m_apInput, &m_apOutput})
        for (CGLElement*& p : *pPlaces)
            if (p == pGone)
                p = nullptr;
    if (m_pDeliveryTarget == pGone)
        m_pDeliveryTarget = nullptr;
    if (m_pRequestElement == pGone)
        m_pRequestElement = nullptr;
}

void CGLElevator::DeleteHeldObjects()
{
    CElementList held(m_WorkList.begin(), m_WorkList.end());
    held.insert(held.end(), m_WorkList2.begin(), m_WorkList2.end());
    if (m_pHeldObject1 != nullptr)
        held.push_back(m_pHeldObject1);
    for (auto* pPlaces : {&m_apInput, &m_apOutput})
        for (CGLElement* p : *pPlaces)
            if (p != nullptr)
                held.push_back(p);
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (CGLElement* p : held)
    {
        p->SetSelected(1);
        p->DeleteHeldObjects();
        if (pRegistry)
            pRegistry->SelectElement(p);
    }
}

bool CGLElevator::HasReportEvent(const std::string& strEvent) const
{
    return ElevatorParts::HasEvent(m_MessageQueue, strEvent);
}

// ---- Sections ----

bool CGLElevator::AttachSection(CGLElement* pSection, bool bInputSide)
{
    if (pSection == nullptr)
        return false;
    auto& places = bInputSide ? m_apInput : m_apOutput;
    if (std::find(places.begin(), places.end(), pSection) != places.end())
        return false;
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
    {
        CGLElement*& p = places[static_cast<std::size_t>(i)];
        if (p != nullptr)
            continue;
        ElevatorParts::PlaceSection(this, pSection, i, bInputSide);
        p = pSection;
        return true;
    }
    return false;
}

int CGLElevator::AttachOutputSection(CGLElement* pSection)
{
    return AttachSection(pSection, false) ? 1 : 0;
}

int CGLElevator::AttachInputSection(CGLElement* pSection)
{
    return AttachSection(pSection, true) ? 1 : 0;
}

int CGLElevator::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == 0)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (nKind != 1)
        return 0;
    // The side rides in the upper half of the index: input places are 100 + place.
    const bool bInput = nIndex >= 100;
    const int nPlace = bInput ? nIndex - 100 : nIndex;
    if (nPlace < 0 || nPlace >= ElevatorParts::MAX_PLACES)
        return 0;
    (bInput ? m_apInput : m_apOutput)[static_cast<std::size_t>(nPlace)] = pChild;
    return 1;
}

int CGLElevator::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
        for (bool bInput : {true, false})
            if (pChild != nullptr &&
                (bInput ? m_apInput : m_apOutput)[static_cast<std::size_t>(i)] == pChild)
            {
                *pKind = 1;
                *pIndex = bInput ? 100 + i : i;
                return 1;
            }
    return CGLElement::FindChildPlace(pChild, pKind, pIndex);
}

// ---- Drawing ----

void CGLElevator::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bBody);
    if (bChildren)
        for (auto* pPlaces : {&m_apInput, &m_apOutput})
            for (CGLElement* p : *pPlaces)
                if (p != nullptr)
                    p->Draw(pView);
    glLoadName(static_cast<GLuint>(m_nId));
    if (bBody)
    {
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        ElevatorParts::DrawShaft(m_fPlatformLength, m_fPlatformWidth, PLATFORM_CENTRE_Y,
                                 m_fCraneColumnDiameter, m_fHeight, m_fPlatformPosition,
                                 m_fPlatformHeight, 1);
    }
    if (bChildren)
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fPlatformPosition + m_fPlatformHeight, PLATFORM_CENTRE_Y);
        if (CGLElement* p = m_pHeldObject1)
        {
            glPushMatrix();
            glTranslatef(-0.5f * p->m_fWidth, 0.0f, 0.5f * m_fPlatformWidth - p->m_fLength - 0.1f);
            p->Draw(pView);
            glPopMatrix();
        }
        if (CGLElement* p = m_pHeldObject2)
        {
            glPushMatrix();
            if (m_nDoubleMode)
                glTranslatef(-0.5f * p->m_fWidth, 0.0f, 0.1f - 0.5f * m_fPlatformWidth);
            p->Draw(pView);
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLElevator::ShowContextMenu()
{
    TrackElementMenu(0, 436, nullptr);
}

// ---- Archive ----

void CGLElevator::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    std::int32_t v = ELEVATOR_VERSION;
    ar.Field(v);
    if (!bStoring)
    {
        CArchive::CheckVersion(v, ELEVATOR_READS_UP_TO, "CGLElevator");
        if (v < 1)
            ThrowDamagedRecord("CGLElevator", "version " + std::to_string(v));
    }
    if (!bStoring && v < 7)
        ElevatorParts::OldColour(ar, this);
    if (!bStoring && v < 6)
    {
        std::int32_t nSkipped[3];
        ar >> nSkipped[0] >> nSkipped[1] >> nSkipped[2];
    }
    ar.Field(m_fCraneColumnDiameter);
    if (!bStoring && v < 6)
        ar >> m_fHeight;
    ar.Field(m_fPlatformPosition);
    ar.Field(m_fUpwardSpeed);
    ar.Field(m_fPlatformHeight);
    if (!bStoring && v < 4)
    {
        ar >> m_fPlatformLength >> m_fPlatformWidth;
        ElevatorParts::OldColour(ar, this);
    }
    else
    {
        ar.Field(m_fPlatformWidth);
        ar.Field(m_fPlatformLength);
    }
    ar.Field(m_nElevatorState);
    if (!bStoring && (m_nElevatorState < STATE_IDLE || m_nElevatorState > STATE_RETURNING))
        ThrowDamagedRecord("CGLElevator", "state " + std::to_string(m_nElevatorState));
    if (bStoring || v >= 2)
    {
        ar.Field(m_fDownwardSpeed);
        ar.Field(m_bReturnInput);
        ar.Field(m_pRequestElement);
    }
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
    {
        ar.Field(m_apInput[static_cast<std::size_t>(i)]);
        ar.Field(m_apOutput[static_cast<std::size_t>(i)]);
    }
    SerializeMessageList(ar, m_MessageQueue, ElevatorParts::MAX_MESSAGES, "CGLElevator",
                         ECountForm::int32);
    SerializeMessageList(ar, m_MessageQueue2, ElevatorParts::MAX_MESSAGES, "CGLElevator",
                         ECountForm::int32);
    if (bStoring || v >= 3)
    {
        ar.Field(m_pDeliveryTarget);
        ar.Field(m_fTargetPosition);
        ar.Field(m_bMovingUp);
    }
    if (bStoring || v >= 5)
        ar.Field(m_bMoving);
    if (bStoring)
    {
        ar.WriteObjectList(m_Requests);
        return;
    }
    m_pDocument = ar.m_pElementDocument;
    DeleteRequests();
    ar.ReadOwnedObjectList(m_Requests);
    m_Requests.erase(std::remove(m_Requests.begin(), m_Requests.end(), nullptr), m_Requests.end());
}

// ---- Properties ----

void CGLElevator::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveFormProperty(list);
    AddSpeedProperty(list, "UpwardSpeed", &E::GetUpwardSpeed, &E::SetUpwardSpeed);
    AddSpeedProperty(list, "DownwardSpeed", &E::GetDownwardSpeed, &E::SetDownwardSpeed);
    AddLengthProperty(list, "PlatformLength", &E::GetPlatformLength, &E::SetPlatformLength);
    AddLengthProperty(list, "PlatformHeight", &E::GetPlatformHeight, &E::SetPlatformHeight);
    AddLengthProperty(list, "PlatformWidth", &E::GetPlatformWidth, &E::SetPlatformWidth);
    AddLengthProperty(list, "Height", &E::GetCraneHeight, &E::SetCraneHeight);
    AddLengthProperty(list, "CraneColumnDiameter", &E::GetCraneColumnDiameter,
                      &E::SetCraneColumnDiameter);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
    AddBoolProperty(list, "ReturnInput", &E::GetReturnInput, &E::SetReturnInput);
}

void CGLElevator::GetStandardProperties(CPropertyList& list)
{
    using E = CGLElevator;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Height", &E::GetCraneHeight, &E::SetCraneHeight);
    CPropertyList& platform =
        AddPropertyGroup(list, "Dimention-CranePlatform", "Dimention-CraneBase")->GetChildren();
    AddLengthProperty(platform, "PlatformLength", &E::GetPlatformLength, &E::SetPlatformLength);
    AddLengthProperty(platform, "PlatformHeight", &E::GetPlatformHeight, &E::SetPlatformHeight);
    AddLengthProperty(platform, "PlatformWidth", &E::GetPlatformWidth, &E::SetPlatformWidth);
    CPropertyList& speed = AddPropertyGroup(list, "Speed", "Color1")->GetChildren();
    AddSpeedProperty(speed, "UpwardSpeed", &E::GetUpwardSpeed, &E::SetUpwardSpeed);
    AddSpeedProperty(speed, "DownwardSpeed", &E::GetDownwardSpeed, &E::SetDownwardSpeed);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
    AddBoolProperty(list, "ReturnInput", &E::GetReturnInput, &E::SetReturnInput);
}

// ---- Type defaults ----

float CGLElevator::ParseProfileValue(const std::string& strText)
{
    return static_cast<float>(ProfileTextToNumber(strText));
}

std::string CGLElevator::FormatProfileValue(float f)
{
    return FormatProfileNumber(static_cast<double>(f));
}

void CGLElevator::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileSpeed(s, f, "CraneUpSpeed", m_fUpwardSpeed);
    WriteProfileSpeed(s, f, "CraneDownSpeed", m_fDownwardSpeed);
    WriteProfileBool(s, f, "ReturnInpout", m_bReturnInput != 0);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "PlatformLength", m_fPlatformLength);
    WriteProfileFloat(s, f, "PlatformHeight", m_fPlatformHeight);
    WriteProfileFloat(s, f, "PlatformWidth", m_fPlatformWidth);
    WriteProfileColor1(s, f, this);
    WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
}

void CGLElevator::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElevator;
    SyncProfileSpeed(s, f, "CraneUpSpeed", this, &E::GetUpwardSpeed, &E::SetUpwardSpeed);
    SyncProfileSpeed(s, f, "CraneDownSpeed", this, &E::GetDownwardSpeed, &E::SetDownwardSpeed);
    SyncProfileBool(s, f, "ReturnInpout", this, &E::SetReturnInput, m_bReturnInput != 0);
    SyncProfileFloat(s, f, "Height", this, &E::GetCraneHeight, &E::SetCraneHeight);
    SyncProfileFloat(s, f, "PlatformLength", this, &E::GetPlatformLength, &E::SetPlatformLength);
    SyncProfileFloat(s, f, "PlatformHeight", this, &E::GetPlatformHeight, &E::SetPlatformHeight);
    SyncProfileFloat(s, f, "PlatformWidth", this, &E::GetPlatformWidth, &E::SetPlatformWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileBool(s, f, "PalletVisible", this, &CGLElement::SetShowMark1, m_nShowMark1 != 0);
}

void CGLElevator::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}
