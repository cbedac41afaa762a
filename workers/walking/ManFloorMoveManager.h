#pragma once

#include "platform/Object.h"

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CGLElement;
class CGLInstructionListMan;
class CMessage;
class CPointListClimbAction;

// One declared way between two floors (0-based) through a stairway; it serves both directions.
// The stairway is not the way's.
class CManFloorMoveManagerData : public CObject
{
    DECLARE_SERIAL(CManFloorMoveManagerData)
public:
    CManFloorMoveManagerData() = default;
    CManFloorMoveManagerData(CGLElement* pStairway, int nFrom, int nTo)
        : m_nFromFloor(nFrom), m_nToFloor(nTo), m_pStairway(pStairway)
    {
    }
    void Serialize(CArchive& ar) override;

    int m_nFromFloor = 0;
    int m_nToFloor = 0;
    CGLElement* m_pStairway = nullptr;
    int m_nVersion = 1;
};

// The ways between floors a worker's job has declared, and the floor moves made of them: before
// the worker walks to a device on another floor, a line that climbs the nearest declared
// stairway is put in front of the walk, and that line becomes a walk to the stairway's foot and
// a list of climbing points.
class CManFloorMoveManager : public CObject
{
    DECLARE_SERIAL(CManFloorMoveManager)
public:
    using CLineList = std::list<std::unique_ptr<CMessage>>;

    CManFloorMoveManager() = default;
    ~CManFloorMoveManager() override;
    CManFloorMoveManager(const CManFloorMoveManager&) = delete;
    CManFloorMoveManager& operator=(const CManFloorMoveManager&) = delete;

    void Serialize(CArchive& ar) override;

    // 1 when the word is one of the manager's two commands (carried out), else 0.
    int ExecuteCommand(CGLInstructionListMan& worker, const std::string& strWord,
                       const CMessage& line);
    void SetOtherFloorWay(CGLInstructionListMan& worker, const CMessage& line);
    void AddWay(CGLElement* pStairway, int nFrom, int nTo);
    void Clear();
    virtual void RemoveWaysThrough(CGLElement* pElement);
    // The way's stairway nearest to the worker in the floor plane (the first declared on a
    // tie) of the ways between floors a and b, in either direction; none without such a way.
    CGLElement* FindStairway(CGLElement* pWorker, int a, int b);
    // Puts the climbing line (and the status line the worker's one-shot "no_error" asks for)
    // in front of the current line, which goes back at the head of the remaining lines; the
    // worker is told that the line is postponed. 1 when lines were put in, else nothing
    // changes and 0. pLine is taken over either way when the answer is 1.
    int InsertFloorMove(CGLInstructionListMan& worker, CGLElement* pDevice,
                        std::unique_ptr<CMessage>& pLine, CLineList& lines);
    // The same toward a floor (0-based) rather than a device's.
    int InsertFloorMoveToFloor(CGLInstructionListMan& worker, int nFloor,
                               std::unique_ptr<CMessage>& pLine, CLineList& lines);

    const std::vector<CManFloorMoveManagerData*>& GetWays() const { return m_Ways; }

private:
    std::vector<CManFloorMoveManagerData*> m_Ways; // owned
    int m_nVersion = 1;
};

// A record that older models may hold among a worker's data: it is read and written back as it
// was and has no behaviour of its own.
class CManDeviceEntry : public CObject
{
    DECLARE_SERIAL(CManDeviceEntry)
public:
    void Serialize(CArchive& ar) override;

    int m_nVersion = 2;
    int m_nValue = 0;
    std::array<std::string, 10> m_aTexts; // the first to the tenth text
    std::array<int, 4> m_aValues{};
};

// Resolves a climbing line: the stairway named by its "Device", the target floor ("Floor", 1
// based), the foot point where the climb begins, and the climbing points in the climbing
// action. 1 on success; -1 when the stairway is not found or not a stairway, the floor is out
// of range or no climb results.
int ResolveFloorMoveTarget(CGLInstructionListMan& worker, const CMessage& line,
                           std::string& strStairway, int& nTargetFloor, float& fFootX,
                           float& fFootH, float& fFootY, CPointListClimbAction& climb);
