// The floor-station elevator: requests, travel, floor names, hand-over to in/out sections,
// drawing, record, properties and type defaults.
#include "devices/cranes/GLElevator2.h"

#include "control/GLIOSection.h"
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
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLElevator2, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
constexpr int ELEVATOR2_VERSION = 5;
// Records of versions 6 to 10 hold what version 5 holds.
constexpr int ELEVATOR2_READS_UP_TO = 10;
const char* const ELEVATOR2_SECTION = "Elevator2";
constexpr float ELEVATOR2_PLATFORM_CENTRE_Y = 0.8f;

} // namespace

CGLElevator2::CGLElevator2()
{
    CGLElevator2::InitializeElement();
}

CGLElevator2::~CGLElevator2()
{
    DeleteRequests();
    DeleteMessages(nullptr, m_MessageQueue, false);
    DeleteMessages(nullptr, m_MessageQueue2, false);
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    CElementList stations;
    for (CGLElement*& p : m_apStation)
        if (CGLElement* pStation = std::exchange(p, nullptr))
            stations.push_back(pStation);
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &stations}, true);
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        ReleaseElement(m_pDocument, *pp);
}

void CGLElevator2::SetDefaults()
{
    m_fHeight = 5.0f;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    m_fRoomLength = 60.0f;
    m_nExtraFlag = 1;
    m_nElevatorState = STATE_IDLE;
    m_bMovingUp = 1;
    m_fPlatformPosition = 0.0f;
    m_fTargetPosition = 0.0f;
    m_fVerticalSpeed = 0.7f;
    m_fPlatformLength = 1.2f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 1.1f;
    m_fCraneColumnDiameter = 0.15f;
    m_bMoving = 0;
}

void CGLElevator2::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
}

void CGLElevator2::DeleteRequests()
{
    for (CMessage* p : m_Requests)
        delete p;
    m_Requests.clear();
}

// ---- Requests and travel ----

void CGLElevator2::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_Requests.push_back(pMessage);
}

int CGLElevator2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nElevatorState == STATE_IDLE && !m_Requests.empty())
    {
        CMessage* pMessage = m_Requests.front();
        m_Requests.erase(m_Requests.begin());
        m_nElevatorState = STATE_TO_STATION;
        m_fTargetPosition =
            static_cast<float>(pMessage->GetFloatParam("m_fYDestination")) - m_fPlatformHeight;
        m_strDestination = pMessage->GetStringParam("m_strDestinationElementName");
        delete pMessage;
        m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
        if (m_pDocument)
            m_pDocument->TraceEvent(ElevatorParts::StartText(), 0, 33, this);
        m_bMoving = 1;
    }
    for (int nState : {STATE_TO_STATION, STATE_CARRYING})
    {
        if (m_nElevatorState != nState ||
            !ElevatorParts::Travel(m_fPlatformPosition, m_fTargetPosition, m_bMovingUp != 0, fDt,
                                   m_fVerticalSpeed, m_fVerticalSpeed))
            continue;
        if (nState == STATE_CARRYING)
            m_nElevatorState = STATE_HANDING_OVER;
        else
        {
            m_fPlatformPosition = m_fTargetPosition;
            m_nElevatorState = STATE_AT_STATION;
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

int CGLElevator2::PlaceOfFloorName(const std::string& strName)
{
    std::string_view s(strName);
    if (s.starts_with("Floor"))
        s.remove_prefix(5);
    else if (s.starts_with("F"))
        s.remove_prefix(1);
    else
        return -1;
    if (s.size() != 1 || s[0] < '1' || s[0] > '4')
        return -1;
    return s[0] - '1';
}

int CGLElevator2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject2 != nullptr || m_nElevatorState != STATE_AT_STATION)
        return 0;
    const std::string strDestination = pLoad->GetDestination();
    CGLElement* pTarget = nullptr;
    if (const int nPlace = PlaceOfFloorName(strDestination); nPlace >= 0)
        pTarget = m_apStation[static_cast<std::size_t>(nPlace)];
    else if (m_pDocument)
        pTarget = m_pDocument->FindElementByName(strDestination);
    if (pTarget == nullptr)
        for (CGLElement* p : m_apStation)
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

int CGLElevator2::AddLoad(CGLElement* pLoad)
{
    return CGLElevator2::AddBox(pLoad);
}

void CGLElevator2::HandOverLoad()
{
    m_fPlatformPosition = m_fTargetPosition;
    CGLElement* pLoad = m_pHeldObject2;
    if (pLoad == nullptr)
    {
        m_nElevatorState = STATE_IDLE;
        m_nExtraFlag = 1;
        return;
    }
    // Resolved when the load was taken, and again when its destination changed on the way;
    // only in/out sections take loads from this lift.
    if (pLoad->m_strDestination != m_strDeliveryName && FollowNewDestination(pLoad))
        return;
    auto* pStation = dynamic_cast<CGLIOSection*>(m_pDeliveryTarget);
    if (pStation == nullptr)
        return;
    if (pLoad->m_fLength < pStation->GetOutputRoom(this, pLoad) &&
        pStation->AcceptOutputLoad(pLoad))
    {
        m_nExtraFlag = 1;
        m_nElevatorState = STATE_IDLE;
        m_pHeldObject2 = nullptr;
    }
}

bool CGLElevator2::FollowNewDestination(CGLElement* pLoad)
{
    m_strDeliveryName = pLoad->m_strDestination;
    CGLElement* pNamed = nullptr;
    if (const int nPlace = PlaceOfFloorName(m_strDeliveryName); nPlace >= 0)
        pNamed = m_apStation[static_cast<std::size_t>(nPlace)];
    else if (m_pDocument != nullptr)
        pNamed = m_pDocument->FindElementByName(m_strDeliveryName);
    return ElevatorParts::Retarget(this, pNamed, m_pDeliveryTarget, m_fPlatformPosition,
                                   m_fPlatformHeight, m_fTargetPosition, m_bMovingUp,
                                   m_nElevatorState, STATE_CARRYING, m_bMoving);
}

int CGLElevator2::ResetForRun()
{
    DeleteRequests();
    m_nElevatorState = STATE_IDLE;
    m_bMoving = 0;
    return 1;
}

void CGLElevator2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject2)
    {
        m_pHeldObject2 = nullptr;
        return;
    }
    bool bKnown = false;
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr, bKnown = true;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        const auto it = std::remove(pList->begin(), pList->end(), pGone);
        bKnown = bKnown || it != pList->end();
        pList->erase(it, pList->end());
    }
    for (CGLElement*& p : m_apStation)
        if (p == pGone)
            p = nullptr, bKnown = true;
    if (m_pDeliveryTarget == pGone)
        m_pDeliveryTarget = nullptr, bKnown = true;
    if (!bKnown)
        CGLElement::OnElementDeleted(pGone);
}

void CGLElevator2::DeleteHeldObjects()
{
    CElementList held(m_WorkList.begin(), m_WorkList.end());
    held.insert(held.end(), m_WorkList2.begin(), m_WorkList2.end());
    if (m_pHeldObject1 != nullptr)
        held.push_back(m_pHeldObject1);
    for (CGLElement* p : m_apStation)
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

bool CGLElevator2::HasReportEvent(const std::string& strEvent) const
{
    return ElevatorParts::HasEvent(m_MessageQueue, strEvent);
}

// ---- Stations ----

int CGLElevator2::AttachInputSection(CGLElement* pSection)
{
    // Only in/out sections are served at the hand-over: another kind would keep the lift
    // waiting with its load for ever.
    if (dynamic_cast<CGLIOSection*>(pSection) == nullptr)
        return 0;
    if (std::find(m_apStation.begin(), m_apStation.end(), pSection) != m_apStation.end())
        return 0;
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
    {
        CGLElement*& p = m_apStation[static_cast<std::size_t>(i)];
        if (p != nullptr)
            continue;
        ElevatorParts::PlaceSection(this, pSection, i, true);
        p = pSection;
        return 1;
    }
    return 0;
}

int CGLElevator2::AttachIOSection(CGLElement* pSection)
{
    return CGLElevator2::AttachInputSection(pSection);
}

int CGLElevator2::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == 0)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (nKind != 1 || nIndex < 0 || nIndex >= ElevatorParts::MAX_PLACES)
        return 0;
    m_apStation[static_cast<std::size_t>(nIndex)] = pChild;
    return 1;
}

int CGLElevator2::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
        if (pChild != nullptr && m_apStation[static_cast<std::size_t>(i)] == pChild)
        {
            *pKind = 1;
            *pIndex = i;
            return 1;
        }
    return CGLElement::FindChildPlace(pChild, pKind, pIndex);
}

// ---- Drawing ----

void CGLElevator2::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bBody);
    if (bChildren)
        for (CGLElement* p : m_apStation)
            if (p != nullptr)
                p->Draw(pView);
    glLoadName(static_cast<GLuint>(m_nId));
    if (bBody)
    {
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        ElevatorParts::DrawShaft(m_fPlatformLength, m_fPlatformWidth, ELEVATOR2_PLATFORM_CENTRE_Y,
                                 m_fCraneColumnDiameter, m_fHeight, m_fPlatformPosition,
                                 m_fPlatformHeight, 1);
    }
    if (bChildren && m_pHeldObject2 != nullptr)
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fPlatformPosition + m_fPlatformHeight, ELEVATOR2_PLATFORM_CENTRE_Y);
        m_pHeldObject2->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLElevator2::ShowContextMenu()
{
    TrackElementMenu(3, 458, nullptr);
}

// ---- Archive ----

void CGLElevator2::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    std::int32_t v = ELEVATOR2_VERSION;
    ar.Field(v);
    if (!bStoring)
    {
        CArchive::CheckVersion(v, ELEVATOR2_READS_UP_TO, "CGLElevator2");
        if (v < 1)
            ThrowDamagedRecord("CGLElevator2", "version " + std::to_string(v));
        if (v < 5)
            ElevatorParts::OldColour(ar, this);
        if (v < 4)
        {
            std::int32_t nSkipped[3];
            ar >> nSkipped[0] >> nSkipped[1] >> nSkipped[2];
        }
    }
    ar.Field(m_fCraneColumnDiameter);
    if (!bStoring && v < 4)
        ar >> m_fHeight;
    for (float* p : {&m_fPlatformPosition, &m_fVerticalSpeed, &m_fPlatformHeight, &m_fPlatformWidth,
                     &m_fPlatformLength})
        ar.Field(*p);
    if (!bStoring && v < 2)
        ElevatorParts::OldColour(ar, this);
    ar.Field(m_nElevatorState);
    if (!bStoring && (m_nElevatorState < STATE_IDLE || m_nElevatorState > STATE_HANDING_OVER))
        ThrowDamagedRecord("CGLElevator2", "state " + std::to_string(m_nElevatorState));
    for (CGLElement*& p : m_apStation)
        ar.Field(p);
    SerializeMessageList(ar, m_MessageQueue, ElevatorParts::MAX_MESSAGES, "CGLElevator2",
                         ECountForm::int32);
    SerializeMessageList(ar, m_MessageQueue2, ElevatorParts::MAX_MESSAGES, "CGLElevator2",
                         ECountForm::int32);
    if (bStoring || v > 2)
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

void CGLElevator2::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator2;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveFormProperty(list);
    AddFloatProperty(list, "Color1R", &E::GetOwnColor1R, &E::SetOwnColor1R);
    AddFloatProperty(list, "Color1G", &E::GetOwnColor1G, &E::SetOwnColor1G);
    AddFloatProperty(list, "Color1B", &E::GetOwnColor1B, &E::SetOwnColor1B);
    AddFloatProperty(list, "Color3R", &E::GetOwnColor3R, &E::SetOwnColor3R);
    AddFloatProperty(list, "Color3G", &E::GetOwnColor3G, &E::SetOwnColor3G);
    AddFloatProperty(list, "Color3B", &E::GetOwnColor3B, &E::SetOwnColor3B);
    AddSpeedProperty(list, "VerticalSpeed", &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    AddLengthProperty(list, "PlatformLength", &E::GetPlatformLength, &E::SetPlatformLength);
    AddLengthProperty(list, "PlatformHeight", &E::GetPlatformHeight, &E::SetPlatformHeight);
    AddLengthProperty(list, "PlatformWidth", &E::GetPlatformWidth, &E::SetPlatformWidth);
    AddLengthProperty(list, "CraneHeight", &E::GetCraneHeight, &E::SetCraneHeight);
    AddLengthProperty(list, "CraneColumnDiameter", &E::GetCraneColumnDiameter,
                      &E::SetCraneColumnDiameter);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

void CGLElevator2::GetStandardProperties(CPropertyList& list)
{
    using E = CGLElevator2;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Color1", "Color2", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "CraneHeight", &E::GetCraneHeight, &E::SetCraneHeight);
    CPropertyList& platform =
        AddPropertyGroup(list, "Dimention-CranePlatform", "Dimention-CraneBase")->GetChildren();
    AddLengthProperty(platform, "Length", &E::GetPlatformLength, &E::SetPlatformLength);
    AddLengthProperty(platform, "Height", &E::GetPlatformHeight, &E::SetPlatformHeight);
    AddLengthProperty(platform, "Width", &E::GetPlatformWidth, &E::SetPlatformWidth);
    CPropertyList& colour = AddPropertyGroup(list, "Color1", "Rotate")->GetChildren();
    AddFloatProperty(colour, "R", &E::GetOwnColor1R, &E::SetOwnColor1R);
    AddFloatProperty(colour, "G", &E::GetOwnColor1G, &E::SetOwnColor1G);
    AddFloatProperty(colour, "B", &E::GetOwnColor1B, &E::SetOwnColor1B);
    AddSpeedProperty(list, "Speed", &E::GetVerticalSpeed, &E::SetVerticalSpeed, "Color1");
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

// ---- Type defaults ----

void CGLElevator2::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileSpeed(s, f, "CraneSpeed", m_fVerticalSpeed);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "PlatformLength", m_fPlatformLength);
    WriteProfileFloat(s, f, "PlatformHeight", m_fPlatformHeight);
    WriteProfileFloat(s, f, "PlatformWidth", m_fPlatformWidth);
    WriteProfileColor1(s, f, this);
    WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
}

void CGLElevator2::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElevator2;
    SyncProfileSpeed(s, f, "CraneSpeed", this, &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    SyncProfileFloat(s, f, "Height", this, &E::GetCraneHeight, &E::SetCraneHeight);
    SyncProfileFloat(s, f, "PlatformLength", this, &E::GetPlatformLength, &E::SetPlatformLength);
    SyncProfileFloat(s, f, "PlatformHeight", this, &E::GetPlatformHeight, &E::SetPlatformHeight);
    SyncProfileFloat(s, f, "PlatformWidth", this, &E::GetPlatformWidth, &E::SetPlatformWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileBool(s, f, "PalletVisible", this, &CGLElement::SetShowMark1, m_nShowMark1 != 0);
}

void CGLElevator2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ELEVATOR2_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}
