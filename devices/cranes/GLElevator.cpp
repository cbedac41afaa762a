// The sectioned elevator: requests, travel, taking and handing over loads, sections, drawing,
// record, properties and type defaults.
#include "devices/cranes/GLElevator.h"

#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "devices/cranes/GLLiftProperties.h"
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
// Versions of the elevator's record: each added what its line says.
enum : int
{
    ELEVATOR_V1 = 1,                // column, platform, state, places, message queues
    ELEVATOR_V2_DOWNWARD = 2,       // + downward speed, return to input, requesting element
    ELEVATOR_V3_DELIVERY = 3,       // + delivery target, target position, direction
    ELEVATOR_V4_WIDTH_FIRST = 4,    // platform width before length (older: length, width and a
                                    //   colour)
    ELEVATOR_V5_MOVING = 5,         // + moving flag
    ELEVATOR_V6_HEIGHT_GONE = 6,    // three words and the element height gone
    ELEVATOR_V7_ELEMENT_COLOUR = 7, // the colour kept by the element (older: first, here)
    ELEVATOR_VERSION = ELEVATOR_V7_ELEMENT_COLOUR,
    ELEVATOR_NEWEST_READ = 10, // records of versions 8 to 10 hold what version 7 holds
};
const char* const SECTION = "Elevator";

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
    CElementList sections;
    MoveOut(sections, m_apInput);
    MoveOut(sections, m_apOutput);
    Release(sections);
}

void CGLElevator::SetDefaults()
{
    SetPlatformDefaults();
    m_nDoubleMode = 0;
    m_fUpwardSpeed = 1.0f;
    m_fDownwardSpeed = 1.0f;
    m_bReturnInput = 0;
    m_bReturned = 0;
}

void CGLElevator::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
}

// ---- Requests and travel ----

void CGLElevator::LeaveIdle()
{
    if (m_bReturnToBeTold)
    {
        // A running lift stands idle at its input level once it has made its return trip (one
        // that handed a load over right there would first make a trip of no length: taken as back).
        m_bReturnToBeTold = false;
        m_bReturned = m_fPlatformPosition == ReturnTarget() ? 1 : 0;
    }
    if (!m_Requests.empty())
    {
        TakeNextRequest();
        m_pRequestElement =
            m_pDocument ? m_pDocument->FindElementByName(m_strDestination) : nullptr;
        m_bReturned = 0;
    }
    else if (m_bReturnInput && !m_bReturned)
        StartReturn();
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

float CGLElevator::ReturnTarget() const
{
    return ComputeInputLevel() - m_fPlatformHeight - m_fPositionZ;
}

void CGLElevator::StartReturn()
{
    m_fTargetPosition = ReturnTarget();
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
    m_nElevatorState = STATE_RETURNING;
    m_bReturned = 1;
}

int CGLElevator::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    return StepPlatform(fDt, nFlag, pOrigin, m_fUpwardSpeed, m_fDownwardSpeed);
}

// ---- Loads ----

CGLElement* CGLElevator::FirstReceiver() const
{
    return FirstOf(m_apOutput);
}

bool CGLElevator::HandOver(CGLElement* pReceiver, CGLElement* pLoad)
{
    return pLoad->m_fLength < pReceiver->GetFreeRoom(this, pLoad) && pReceiver->AddBox(pLoad);
}

int CGLElevator::ResetForRun()
{
    CGLPlatformLift::ResetForRun();
    m_pDeliveryTarget = nullptr;
    m_bReturned = 0;
    m_bReturnToBeTold = false;
    return 1;
}

void CGLElevator::OnElementDeleted(CGLElement* pGone)
{
    // The element base's handling is not run: this lift forgets a deleted element only where it
    // refers to it itself.
    if (pGone == nullptr || ForgetCarried(pGone))
        return;
    ForgetHeld(pGone);
    ForgetIn(m_apInput, pGone);
    ForgetIn(m_apOutput, pGone);
    if (m_pRequestElement == pGone)
        m_pRequestElement = nullptr;
}

void CGLElevator::DeleteHeldObjects()
{
    CElementList held = HeldForDeletion();
    Append(held, m_apInput);
    Append(held, m_apOutput);
    MarkForDeletion(held);
}

// ---- Sections ----

bool CGLElevator::AttachSection(CGLElement* pSection, bool bInputSide)
{
    return pSection != nullptr &&
           AttachAtFreePlace(bInputSide ? m_apInput : m_apOutput, pSection, bInputSide);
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
    // Its loads have the element's places (the carried one the second holder place).
    if (nKind != 1)
    {
        const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
        ChooseReceiverAgain();
        return bDone;
    }
    // The side rides in the upper half of the index: input places are 100 + place.
    const bool bInput = nIndex >= 100;
    const int nPlace = bInput ? nIndex - 100 : nIndex;
    if (nPlace < 0 || nPlace >= ElevatorParts::MAX_PLACES)
        return 0;
    (bInput ? m_apInput : m_apOutput)[static_cast<std::size_t>(nPlace)] = pChild;
    // A section put back by undo is again the receiver its name gives the carried load (the
    // hand-over looks up no names).
    if (m_pDeliveryTarget == nullptr && m_pHeldObject2 != nullptr && pChild != nullptr &&
        pChild->m_strName == m_pHeldObject2->m_strDestination)
        m_pDeliveryTarget = pChild;
    ChooseReceiverAgain();
    return 1;
}

void CGLElevator::ChooseReceiverAgain()
{
    // Chosen as when the load was taken: the receiver its destination names, else the first.
    if (m_pDeliveryTarget != nullptr || m_pHeldObject2 == nullptr ||
        m_nElevatorState != STATE_CARRYING)
        return;
    m_pDeliveryTarget = NamedReceiver(m_pHeldObject2->GetDestination());
    if (m_pDeliveryTarget == nullptr)
        m_pDeliveryTarget = FirstReceiver();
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

void CGLElevator::Draw(CQoremuView* pView) const
{
    int bChildren = 1, bBody = 1;
    BeginDraw(pView, bChildren, bBody);
    // No redraw mark is passed on to the sections: nothing of theirs reads it.
    if (bChildren)
    {
        DrawAll(pView, m_apInput);
        DrawAll(pView, m_apOutput);
    }
    glLoadName(static_cast<GLuint>(m_nId));
    if (bBody)
        DrawShaft();
    if (bChildren)
        DrawPlatformLoads(pView);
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
    const int nVer = ar.SerializeVersion(ELEVATOR_VERSION, ELEVATOR_NEWEST_READ, "CGLElevator");
    // A version below 1 or above 10 is refused: read by the first version's layout, the rest of
    // the record would fill the elevator with whatever bytes follow.
    if (nVer < ELEVATOR_V1)
        ThrowDamagedRecord("CGLElevator", "version " + std::to_string(nVer));
    SerializeColumns(ar, nVer, ELEVATOR_V1, ELEVATOR_V7_ELEMENT_COLOUR, ELEVATOR_V6_HEIGHT_GONE);
    ar.Field(m_fPlatformPosition);
    ar.Field(m_fUpwardSpeed);
    ar.Field(m_fPlatformHeight);
    if (nVer < ELEVATOR_V4_WIDTH_FIRST)
    {
        ar >> m_fPlatformLength >> m_fPlatformWidth;
        ElevatorParts::OldColour(ar, this);
    }
    else
    {
        ar.Field(m_fPlatformWidth);
        ar.Field(m_fPlatformLength);
    }
    SerializeState(ar, STATE_RETURNING, "CGLElevator");
    ar.Field(nVer, ELEVATOR_V2_DOWNWARD, m_fDownwardSpeed);
    ar.Field(nVer, ELEVATOR_V2_DOWNWARD, m_bReturnInput);
    ar.Field(nVer, ELEVATOR_V2_DOWNWARD, m_pRequestElement);
    for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
    {
        ar.Field(m_apInput[static_cast<std::size_t>(i)]);
        ar.Field(m_apOutput[static_cast<std::size_t>(i)]);
    }
    SerializeMessageLists(ar, "CGLElevator");
    ar.Field(nVer, ELEVATOR_V3_DELIVERY, m_pDeliveryTarget);
    ar.Field(nVer, ELEVATOR_V3_DELIVERY, m_fTargetPosition);
    ar.Field(nVer, ELEVATOR_V3_DELIVERY, m_bMovingUp);
    ar.Field(nVer, ELEVATOR_V5_MOVING, m_bMoving);
    SerializeRequests(ar);
    // Not in the record: an elevator on its way back has set off on its one return trip; an idle
    // one has made it when it stands at its input level.
    if (!ar.IsStoring())
    {
        m_bReturned = m_nElevatorState == STATE_RETURNING ? 1 : 0;
        m_bReturnToBeTold = m_nElevatorState == STATE_IDLE;
    }
}

// ---- Properties ----

void CGLElevator::AddClassProperties(CPropertyList& list)
{
    using E = CGLElevator;
    ElevatorParts::AddLiftClassRows(*this, list);
    AddSpeedProperty(list, "UpwardSpeed", &E::GetUpwardSpeed, &E::SetUpwardSpeed);
    AddSpeedProperty(list, "DownwardSpeed", &E::GetDownwardSpeed, &E::SetDownwardSpeed);
    ElevatorParts::AddPlatformAndColumnRows<E>(list, "Height");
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
    ElevatorParts::AddPlatformSizeRows<E>(platform, "Platform");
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
    WritePlatformProfile(s, f);
}

void CGLElevator::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElevator;
    SyncProfileSpeed(s, f, "CraneUpSpeed", this, &E::GetUpwardSpeed, &E::SetUpwardSpeed);
    SyncProfileSpeed(s, f, "CraneDownSpeed", this, &E::GetDownwardSpeed, &E::SetDownwardSpeed);
    SyncProfileBool(s, f, "ReturnInpout", this, &E::SetReturnInput, false);
    ReadPlatformProfile(s, f);
}

void CGLElevator::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}
