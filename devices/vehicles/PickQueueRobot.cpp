// The pick queue, the sensor and the shared settings of the robots that queue their picks.
#include "devices/vehicles/PickQueueRobot.h"

#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"

#include "platform/Safeguards.h"

float CPickQueueRobot::GetFreeRoomThrough(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return 0.0f;
}

void CPickQueueRobot::ReceiveTransportInstruction(CMessage* pMessage)
{
    m_Queue.PushMessage(pMessage);
}

bool CPickQueueRobot::IsBeforeSensor(CGLElement* pFrom, CGLElement* pLoad) const
{
    // A negative position turns the sensor off. With 0.5, a load 0.8 m from the end is still
    // before the sensor, while one at exactly 0.5 m has reached it.
    return m_fSensorPosition >= 0.0f && pFrom->GetDistanceToEnd(pLoad) > m_fSensorPosition;
}

bool CPickQueueRobot::IsNewPick(const std::string& strName) const
{
    // Loads are told apart by name alone, so two loads with one name count as the same pick.
    return strName != m_strTargetName && !m_Queue.Holds(strName);
}

SPickRequest CPickQueueRobot::MakePickRequest(CGLElement* pFrom, const std::string& strName,
                                              float* pX, float* pZ, float* pY) const
{
    // The corner comes back in the order x, z, y and is handed on to the caller through the
    // pointers, which must all be valid; the request itself gets just the name and the angle to
    // face.
    pFrom->GetBoxMax(pX, pZ, pY);
    return {strName, FacingAngle(GetLocalX(), m_fPositionY, m_fRotationZ, *pX, *pY)};
}

// Needs a waiting pick, as the queue is not checked for one here.
SPickRequest CPickQueueRobot::StartNextPick(int nTurningState)
{
    SPickRequest request = m_Queue.Pop();
    // The pick has left the queue, so from now on it is this name that makes IsNewPick refuse the
    // same load.
    m_strTargetName = request.m_strName;
    m_nState = nTurningState;
    m_fSavedFloat = 0.0f;
    // Holds the difference to turn, not the target angle: at 30 degrees with a pick at 90, 60 goes
    // into NormalizeTurn. m_fCurrentTurn keeps the starting angle.
    m_fMovement = NormalizeTurn(request.m_fTurn - m_fCurrentTurn);
    return request;
}

void CPickQueueRobot::ResetPickCycle()
{
    // Set here because DropHeldLoad empties the hand without changing the state or the time.
    m_nState = 0;
    m_fSavedFloat = 0.0f;
    m_fMovement = 0.0f;
    // The next pick's turn is measured from this angle, so it has to agree with the home rotation.
    m_fCurrentTurn = m_fHomeRotation;
    m_Queue.Reset(this);
    DropHeldLoad();
}

void CPickQueueRobot::AddClassProperties(CPropertyList& list)
{
    using R = CPickQueueRobot;
    // The base fills the list first, since the two removals below take entries out of it.
    CGLElement::AddClassProperties(list);
    RemoveSizeProperties(list);
    RemoveColor3Properties(list);
    AddIntProperty(list, "Form", &R::GetFormWord, &R::SetFormWord);
    AddTimeProperty(list, "CycleTime", &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    // Edits m_fSensorPosition, despite the longer name in the list.
    AddFloatProperty(list, "PreviousSensorPosition", &R::GetSensorPosition, &R::SetSensorPosition);
    AddFloatProperty(list, "HomeRotation", &R::GetHomeRotation, &R::SetHomeRotation);
}

void CPickQueueRobot::ShowContextMenu()
{
    TrackElementMenu(9, 458, nullptr);
}

// The keys must stay the same as in ReadCommonProfile, or saved defaults are not found again.
// "Cycletime" is spelled differently from the property "CycleTime".
void CPickQueueRobot::WriteCommonProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Cycletime", m_fCycleTime);
    WriteProfileFloat(strSection, strFile, "Scale", m_fScale);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
}

void CPickQueueRobot::ReadCommonProfile(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    SyncProfileFloat(strSection, strFile, "Cycletime", this, &E::GetCycleTime, &E::SetCycleTime);
    SyncProfileFloat(strSection, strFile, "Scale", this, &E::GetScale, &E::SetScale);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
}
