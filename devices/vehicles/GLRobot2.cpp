// The robot with a pick queue: its sensor, pick and place cycle, record and type defaults.
#include "devices/vehicles/GLRobot2.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

// Runs a turning arm that queues the loads it sees coming, turns to meet the oldest, takes it and
// sets it down at its destination. GetFreeRoom is both sensor and gate: it fills the queue and
// answers with room only while the arm waits for that very load. TransferStep moves the states on
// by the clock m_fSavedFloat, AddBox starts the carrying move and PlaceHeldLoad ends it. They
// share m_fCurrentTurn, the angle a move starts from, and m_fMovement, its signed turn, so a
// finished move must be added to the first before the next is worked out.
IMPLEMENT_SERIAL(CGLRobot2, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ROBOT2_V1 = 1,             // pose, target, turns, sensor, home, pick queue
    ROBOT2_V2_DESTINATION = 2, // + destination mode
    ROBOT2_VERSION = ROBOT2_V2_DESTINATION,
};
const char* const ROBOT2_SECTION = "Robot2";
// Bit of a load's flag word while a conveyor offers it to its next element.
constexpr unsigned int LOAD_BEING_OFFERED = 0x400u;
} // namespace

CGLRobot2::CGLRobot2() : CPickQueueRobot(false)
{
    CGLRobot2::InitializeElement();
}

void CGLRobot2::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fScale = 1.0f;
    m_fCycleTime = 4.0f;
    SetColor1(0.8f, 0.8f, 0.0f);
    SetColor2(0.2f, 0.2f, 0.2f);
    SetColor3(1.0f, 0.0f, 0.0f);
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_bPlacedDevice = 1;
    m_strTargetName.clear();
    m_fHomeRotation = 0.0f;
    m_fSensorPosition = -1.0f;
    m_fCurrentTurn = 0.0f;
    m_fMovement = -180.0f;
    m_nState = STATE_IDLE;
    m_nFormWord = 0;
    m_nDestinationMode = 0;
    m_nClassVersion = ROBOT2_VERSION;
    // Comes after the fixed values, so that stored type defaults can replace them, and before
    // UpdateMeshes, which reads the form and the colours.
    LoadTypeDefaults(this);
    UpdateMeshes();
}

void CGLRobot2::UpdateMeshes()
{
    if (m_nForm != 1)
    {
        m_Meshes.Drop();
        return;
    }
    m_Meshes.Create(this);
    m_Meshes.Colour(this);
}

// ---- Simulation ----

float CGLRobot2::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr)
        return 0.0f;
    if (IsBeforeSensor(pFrom, pLoad))
        return 0.0f;
    const std::string& strName = pLoad->m_strName;
    // The load is queued ahead of the refusals below, so a pick is noted even while the arm is
    // busy or without power.
    if (!pLoad->HasBit(LOAD_BEING_OFFERED) && IsNewPick(strName))
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        m_Queue.Push(MakePickRequest(pFrom, strName, &x, &z, &y));
    }
    if (m_pHeldObject1 != nullptr || m_nState != STATE_AT_PICK || IsPowerOff() ||
        strName != m_strTargetName)
        return 0.0f;
    // The room is the destination's own, so the feeder sees none while the load could not be set
    // down.
    CGLElement* pDestination = FindRobotDestination(this, pLoad, m_nDestinationMode);
    return pDestination != nullptr ? pDestination->GetFreeRoom(this, pLoad) : 0.0f;
}

int CGLRobot2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || IsPowerOff() || m_nState != STATE_AT_PICK)
        return 0;
    TraceArrival(pLoad);
    if (CGLElement* pDestination = LinkLoadDestination(pLoad, m_nDestinationMode))
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        pDestination->GetBoxMin(&x, &z, &y);
        m_fSavedFloat = 0.0f;
        // The facing angle is relative to the robot, so the current turn is taken off and the rest
        // folded to the shorter way: facing 170 with the arm at -100 gives 270, folded to -90.
        m_fMovement = NormalizeTurn(FacingAngle(GetLocalX(), m_fPositionY, m_fRotationZ, x, y) -
                                    m_fCurrentTurn);
    }
    HoldLoad(pLoad, STATE_CARRYING);
    return 1;
}

void CGLRobot2::TakeNextRequest()
{
    StartNextPick(STATE_TURNING_TO_PICK);
}

int CGLRobot2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // The turn to the pick and the carrying move each take half the cycle. With 4 s and steps of
    // 0.5 s the carrying clock reaches 2.0 in the fourth step, and the load can be set down in
    // that same step.
    const float fHalf = m_fCycleTime * 0.5f;
    if (m_nState == STATE_IDLE && IsPickReady())
        TakeNextRequest();
    CGLElement* pLoad = m_pHeldObject1;
    if (m_nState == STATE_CARRYING && pLoad != nullptr)
    {
        if (m_fSavedFloat <= fHalf)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat >= fHalf)
        {
            m_nState = STATE_AT_PLACE;
            m_fMovement = NormalizeTurn(m_fMovement);
        }
    }
    if (m_nState == STATE_TURNING_TO_PICK)
    {
        if (m_fSavedFloat <= fHalf)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat >= fHalf)
        {
            m_fCurrentTurn += m_fMovement;
            m_fSavedFloat = 0.0f;
            m_nState = STATE_AT_PICK;
        }
    }
    if (m_nState == STATE_AT_PLACE && pLoad != nullptr && m_pNextDevice != nullptr &&
        pLoad->GetLength() <= m_pNextDevice->GetFreeRoom(this, pLoad))
        PlaceHeldLoad(pLoad, fDt);
    // Tests the member, not pLoad, which still points to a load placed just above; a turn home
    // begun there thus gets its first time in this step.
    if (m_pHeldObject1 == nullptr && m_nState == STATE_GOING_HOME)
    {
        if (m_fSavedFloat <= m_fCycleTime)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat > fHalf)
        {
            m_fCurrentTurn += m_fMovement;
            m_fSavedFloat = 0.0f;
            m_nState = STATE_IDLE;
        }
    }
    return 1;
}

void CGLRobot2::PlaceHeldLoad(CGLElement* pLoad, float fDt)
{
    // Runs at each attempt: when AddBox refuses, the load stays held in STATE_AT_PLACE and a later
    // step offers it again.
    PrepareToPlace(pLoad);
    if (m_pNextDevice->AddBox(pLoad) == 0)
        return;
    m_pHeldObject1 = nullptr;
    OnPlaced(pLoad);
    const float fHalf = m_fCycleTime * 0.5f;
    if (IsNextPickReady())
    {
        m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
        TakeNextRequest();
    }
    else if (m_fSavedFloat >= m_fCycleTime - fDt)
    {
        m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
        m_nState = STATE_GOING_HOME;
        // Worked out after the finished move is added: from 30 with a move of -90 the arm stands
        // at -60, so a home rotation of 0 needs +60.
        m_fMovement = NormalizeTurn(m_fHomeRotation - m_fCurrentTurn);
        m_fSavedFloat = 0.0f;
    }
    else
    {
        // The clock stands still at the place pose, so it is at or just past half here; adding the
        // step takes it beyond, and the arm rests where it set the load down.
        if (m_fSavedFloat <= fHalf)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat > fHalf)
        {
            m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
            m_fSavedFloat = 0.0f;
            m_nState = STATE_IDLE;
        }
    }
}

int CGLRobot2::ResetForRun()
{
    ResetPickCycle();
    return 1;
}

// ---- Archive, properties and type defaults ----

void CGLRobot2::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(ROBOT2_VERSION, "CGLRobot2");
    ar.Field(m_nFormWord);
    ar.Field(m_nState);
    ar.Field(m_fScale);
    ar.Field(m_fMovement);
    ar.Field(m_strTargetName);
    ar.Field(m_fCurrentTurn);
    ar.Field(m_fSensorPosition);
    ar.Field(m_fHomeRotation);
    m_Queue.Serialize(ar);
    // Records of version 1 lack this field and get 0, which sends loads to the next element.
    ar.Field(nVer, ROBOT2_V2_DESTINATION, m_nDestinationMode, 0);
    if (ar.IsLoading())
    {
        m_pDocument = ar.m_pElementDocument;
        UpdateMeshes();
    }
}

void CGLRobot2::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The names are lookup keys and must keep this spelling. The first group goes with its full
    // content and is added again below with the scale alone.
    for (const char* psz : {"Dimention", "Speed", "BarCode"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddScaleProperty(dim, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddTimeProperty(list, "Time", &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
}

void CGLRobot2::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteCommonProfile(strSection, strFile);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
}

// Has to use the same keys as WriteProfile, or a written default would not come back.
void CGLRobot2::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    ReadCommonProfile(strSection, strFile);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &E::GetForm, &E::SetForm);
}

void CGLRobot2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ROBOT2_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
