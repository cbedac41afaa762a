#pragma once

#include "platform/Object.h"
#include "workers/walking/GotoAction.h"

#include <vector>

class CArchive;
class CGLElement;

// One target of a climb: a world point with the speeds at which it is approached in the floor
// plane and in height.
class CXYZPointForClimb : public CObject
{
    DECLARE_SERIAL(CXYZPointForClimb)
public:
    CXYZPointForClimb() = default;
    CXYZPointForClimb(double x, double h, double y, double hs, double vs)
        : m_x(x), m_h(h), m_y(y), m_dHorizontalSpeed(hs), m_dVerticalSpeed(vs)
    {
    }
    void Serialize(CArchive& ar) override;

    double m_x = 0.0, m_h = 0.0, m_y = 0.0;
    double m_dHorizontalSpeed = 0.0, m_dVerticalSpeed = 0.0;
};

// Moves a mover along climbing points (on and off landings, up or down slopes, round turns):
// each point with its own speeds, so the figure moves in height as well. Before the first move
// it asks the stairway for entry (the stairway may keep it waiting) and after the last point it
// tells the stairway that the mover has left. A climbing worker gets three events: 1 on the first
// attempt of a wait, 2 when let in, 3 when the climb is over.
class CPointListClimbAction : public CObject
{
    DECLARE_SERIAL(CPointListClimbAction)
public:
    CPointListClimbAction();
    ~CPointListClimbAction() override;
    CPointListClimbAction(const CPointListClimbAction&) = delete;
    CPointListClimbAction& operator=(const CPointListClimbAction&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void OnElementRemoved(CGLElement* pElement);
    virtual void SetReverse(int b) { m_bReverse = b; }

    // Receives the events of a climb: the mover, the event (1, 2 or 3), the time left in the
    // sub-step. By default (and after nullptr) the climbing worker's OnStairwayEvent.
    using EventReceiver = void (*)(CGLElement* pMover, int nEvent, double dTimeLeft);
    static void SetEventReceiver(EventReceiver receiver);

    int Step(CGLElement* pMover, float& fTime);
    int Reset();
    // Whether the climb is as Reset leaves it.
    bool IsReset() const
    {
        return m_pCurrent == nullptr && m_aPoints.empty() && m_nHead == 0 && m_bStarted == 0 &&
               m_bReverse == 0 && m_pStairway == nullptr;
    }
    int NextPoint(float fHeading, float x, float y);
    bool BeginClimb(CGLElement* pMover, double dTime);
    void EndClimb(CGLElement* pMover);
    int SubStep(CGLElement* pMover, float& fTime);
    int MoveHorizontal(CGLElement* pMover, float& fTime);
    int MoveVertical(CGLElement* pMover, float& fTime);

    // Filling: the points are taken over (owned); the stairway climbed, or none.
    void AddPoint(CXYZPointForClimb* pPoint) { m_aPoints.push_back(pPoint); }
    void SetStairway(CGLElement* pStairway) { m_pStairway = pStairway; }
    CGLElement* GetStairway() const { return m_pStairway; }
    void SetStarted(int b) { m_bStarted = b; }
    int IsStarted() const { return m_bStarted; }
    int IsReverse() const { return m_bReverse; }
    std::size_t GetPointCount() const { return m_aPoints.size(); }
    const CXYZPointForClimb* GetCurrentPoint() const { return m_pCurrent; }
    CYRotateAction& GetTurn() { return m_Turn; }

private:
    // The element whose place the climb moves: a carrier the mover drives, else the mover.
    static CGLElement* Placed(CGLElement* pMover);

    int m_bStarted = 0;
    CGLElement* m_pStairway = nullptr;
    int m_bReverse = 0;
    CXYZPointForClimb* m_pCurrent = nullptr;
    CYRotateAction m_Turn;
    std::vector<CXYZPointForClimb*> m_aPoints;
    std::size_t m_nHead = 0; // points before it are taken (kept for reuse of the storage)
    int m_nVersion = 4;
};
