#pragma once

#include "devices/vehicles/GLRobotPose.h"
#include "devices/vehicles/HandRobot.h"

#include <string>

class CMessage;
class CPropertyList;

// What the robot with a pick queue and the telescopic robot share: the queue of picks that loads
// join when their feeder asks for room, the load being fetched, the turn of the current move, the
// home rotation, the destination mode, and their class properties and popup menu.
class CPickQueueRobot : public CHandRobot
{
public:
    // With bReachAndLift each queued pick keeps the reach and lift to it as well.
    explicit CPickQueueRobot(bool bReachAndLift) : m_Queue(bReachAndLift) {}

    // Nothing passes through a robot.
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override;
    // A pick request sent to the robot joins its queue.
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;

    int GetFormWord() { return m_nFormWord; }
    void SetFormWord(int nValue) { m_nFormWord = nValue; }
    float GetSensorPosition() { return m_fSensorPosition; }
    void SetSensorPosition(float fValue) { m_fSensorPosition = fValue; }
    float GetHomeRotation() { return m_fHomeRotation; }
    void SetHomeRotation(float fValue) { m_fHomeRotation = fValue; }
    int GetDestinationMode() const { return m_nDestinationMode; }
    void SetDestinationMode(int nMode) { m_nDestinationMode = nMode; }
    float GetCurrentTurn() const { return m_fCurrentTurn; }
    float GetMovement() const { return m_fMovement; }
    const std::string& GetTargetName() const { return m_strTargetName; }
    const CPickQueue& GetPickQueue() const { return m_Queue; }

protected:
    // Whether the load is still farther from its feeder's end than the sensor reaches.
    bool IsBeforeSensor(CGLElement* pFrom, CGLElement* pLoad) const;
    // Whether the load may join the queue: it is neither being fetched nor queued already.
    bool IsNewPick(const std::string& strName) const;
    // A pick of the load at its feeder's far corner (x, z, y), facing it.
    SPickRequest MakePickRequest(CGLElement* pFrom, const std::string& strName, float* pX,
                                 float* pZ, float* pY) const;
    // Takes the oldest pick off the queue and starts the turn to it in nTurningState.
    SPickRequest StartNextPick(int nTurningState);
    // Idle at the home rotation; the queue traced and emptied, the held load out of the model.
    void ResetPickCycle();
    // The type defaults both robots keep: "Cycletime", "Scale" and the first two colours.
    void WriteCommonProfile(const std::string& strSection, const std::string& strFile);
    void ReadCommonProfile(const std::string& strSection, const std::string& strFile);

    std::string m_strTargetName;
    float m_fHomeRotation = 0.0f;    // degrees
    float m_fSensorPosition = -1.0f; // m before the feeder's end; negative: at once
    float m_fCurrentTurn = 0.0f;     // degrees, at the start of the current move
    float m_fMovement = -180.0f;     // degrees still to turn in the current move
    int m_nFormWord = 0;
    int m_nDestinationMode = 0; // 1 Destination, 2 BarCode, 3 ShiwakeCode, else the next element
    CPickQueue m_Queue;
    // The held load is m_pHeldObject1, the time into the current move m_fSavedFloat (s).
};
