// The floor-station elevator: requests, travel, floor names, hand-over to in/out sections,
// drawing, record, properties and type defaults.
#include "devices/cranes/GLElevator2.h"

#include "control/GLIOSection.h"
#include "devices/cranes/GLLiftProperties.h"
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
// Versions of the elevator's record: each added what its line says.
enum : int
{
    ELEVATOR2_V1 = 1,                // column, platform, colours, state, stations, queues
    ELEVATOR2_V2_ONE_COLOUR = 2,     // the colour after the platform gone
    ELEVATOR2_V3_MOVING = 3,         // + moving flag
    ELEVATOR2_V4_HEIGHT_GONE = 4,    // three words and the element height gone
    ELEVATOR2_V5_ELEMENT_COLOUR = 5, // the colour kept by the element (older: first, here)
    ELEVATOR2_VERSION = ELEVATOR2_V5_ELEMENT_COLOUR,
    ELEVATOR2_NEWEST_READ = 10, // records of versions 6 to 10 hold what version 5 holds
};
const char* const ELEVATOR2_SECTION = "Elevator2";

} // namespace

CGLElevator2::CGLElevator2()
{
    CGLElevator2::InitializeElement();
}

CGLElevator2::~CGLElevator2()
{
    CElementList stations;
    MoveOut(stations, m_apStation);
    Release(stations);
}

void CGLElevator2::SetDefaults()
{
    SetPlatformDefaults();
    m_fVerticalSpeed = 0.7f;
}

void CGLElevator2::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
}

// ---- Requests and travel ----

int CGLElevator2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    return StepPlatform(fDt, nFlag, pOrigin, m_fVerticalSpeed, m_fVerticalSpeed);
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

CGLElement* CGLElevator2::NamedReceiver(const std::string& strDestination)
{
    if (const int nPlace = PlaceOfFloorName(strDestination); nPlace >= 0)
        return m_apStation[static_cast<std::size_t>(nPlace)];
    return CGLPlatformLift::NamedReceiver(strDestination);
}

CGLElement* CGLElevator2::FirstReceiver() const
{
    return FirstOf(m_apStation);
}

bool CGLElevator2::HandOver(CGLElement* pReceiver, CGLElement* pLoad)
{
    auto* pStation = dynamic_cast<CGLIOSection*>(pReceiver);
    return pStation != nullptr && pLoad->m_fLength < pStation->GetOutputRoom(this, pLoad) &&
           pStation->AcceptOutputLoad(pLoad);
}

void CGLElevator2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr || ForgetCarried(pGone))
        return;
    const bool bHeld = ForgetHeld(pGone);
    const bool bStation = ForgetIn(m_apStation, pGone) > 0;
    // An element this lift did not refer to may be known to the element base.
    if (!bHeld && !bStation)
        CGLElement::OnElementDeleted(pGone);
}

void CGLElevator2::DeleteHeldObjects()
{
    CElementList held = HeldForDeletion();
    Append(held, m_apStation);
    MarkForDeletion(held);
}

// ---- Stations ----

int CGLElevator2::AttachInputSection(CGLElement* pSection)
{
    // Only in/out sections are served at the hand-over: another kind would keep the lift
    // waiting with its load for ever.
    if (dynamic_cast<CGLIOSection*>(pSection) == nullptr)
        return 0;
    return AttachAtFreePlace(m_apStation, pSection, true) ? 1 : 0;
}

int CGLElevator2::AttachIOSection(CGLElement* pSection)
{
    return CGLElevator2::AttachInputSection(pSection);
}

int CGLElevator2::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    // Its loads have the element's places (the carried one the second holder place).
    if (nKind != 1)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (nIndex < 0 || nIndex >= ElevatorParts::MAX_PLACES)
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

void CGLElevator2::Draw(CQoremuView* pView) const
{
    int bChildren = 1, bBody = 1;
    BeginDraw(pView, bChildren, bBody);
    // No redraw mark is passed on to the stations: nothing of theirs reads it.
    if (bChildren)
        DrawAll(pView, m_apStation);
    glLoadName(static_cast<GLuint>(m_nId));
    if (bBody)
        DrawShaft();
    if (bChildren)
        DrawPlatformLoads(pView);
    glPopMatrix();
}

// ---- Archive ----

void CGLElevator2::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(ELEVATOR2_VERSION, ELEVATOR2_NEWEST_READ, "CGLElevator2");
    // A version below 1 or above 10 is refused rather than read by the first version's layout,
    // which would fill the lift with the bytes that follow.
    if (nVer < ELEVATOR2_V1)
        ThrowDamagedRecord("CGLElevator2", "version " + std::to_string(nVer));
    SerializeColumns(ar, nVer, ELEVATOR2_V1, ELEVATOR2_V5_ELEMENT_COLOUR, ELEVATOR2_V4_HEIGHT_GONE);
    for (float* p : {&m_fPlatformPosition, &m_fVerticalSpeed, &m_fPlatformHeight, &m_fPlatformWidth,
                     &m_fPlatformLength})
        ar.Field(*p);
    if (nVer < ELEVATOR2_V2_ONE_COLOUR)
        ElevatorParts::OldColour(ar, this);
    SerializeState(ar, STATE_HANDING_OVER, "CGLElevator2");
    for (CGLElement*& p : m_apStation)
        ar.Field(p);
    SerializeMessageLists(ar, "CGLElevator2");
    ar.Field(nVer, ELEVATOR2_V3_MOVING, m_bMoving);
    SerializeRequests(ar);
    // The trip is taken up once the stations and the carried load are read too.
    if (!ar.IsStoring())
        if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
            pRegistry->AddPostLoadFixup(this);
}

void CGLElevator2::AfterLoad()
{
    CGLElement::AfterLoad();
    ResumeTrip();
}

void CGLElevator2::ResumeTrip()
{
    if (m_nElevatorState == STATE_CARRYING || m_nElevatorState == STATE_HANDING_OVER)
    {
        CGLElement* pLoad = m_pHeldObject2;
        if (pLoad == nullptr)
            return;
        CGLElement* pTarget = NamedReceiver(pLoad->GetDestination());
        if (pTarget == nullptr)
            pTarget = FirstReceiver();
        if (pTarget == nullptr)
            return;
        m_pDeliveryTarget = pTarget;
        m_strDeliveryName = pLoad->m_strDestination;
        m_fTargetPosition = DeliveryPosition(pTarget);
    }
    else if (m_nElevatorState == STATE_TO_STATION)
    {
        // A station's request asks for its top, where the platform takes the load.
        const auto it = std::find_if(m_apStation.begin(), m_apStation.end(),
                                     [this](const CGLElement* p)
                                     { return p != nullptr && p->m_strName == m_strDestination; });
        if (it == m_apStation.end())
            return;
        m_fTargetPosition = DeliveryPosition(*it);
    }
    else
        return;
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
}

// ---- Properties ----

void CGLElevator2::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator2;
    ElevatorParts::AddLiftClassRows(*this, list);
    ElevatorParts::AddOwnColourRows<E>(list);
    AddSpeedProperty(list, "VerticalSpeed", &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    ElevatorParts::AddPlatformAndColumnRows<E>(list, "CraneHeight");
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
    ElevatorParts::AddPlatformSizeRows<E>(platform, "");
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
    WritePlatformProfile(s, f);
}

void CGLElevator2::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElevator2;
    SyncProfileSpeed(s, f, "CraneSpeed", this, &E::GetVerticalSpeed, &E::SetVerticalSpeed);
    ReadPlatformProfile(s, f);
}

void CGLElevator2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ELEVATOR2_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}
