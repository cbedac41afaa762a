#pragma once

#include "devices/storage/GLKarioki.h"

#include <cstdint>
#include <map>
#include <vector>

// Chooses for a group of temporary placement stations which one takes a load. A station whose
// reserve target is an agent asks it; the agent tries its own candidate stations in the order
// its rule gives and answers with the first on which the asking station's reservation holds.
// Immediate mode answers at once; the two queued modes answer in the agent's own step and hand
// the target over when the station asks again about the same load.
class CGLReservationAgent : public CGLKarioki
{
    DECLARE_SERIAL(CGLReservationAgent)
public:
    static constexpr int AGENT_VERSION = 2;

    enum : int
    {
        MODE_IMMEDIATE = 0,
        MODE_QUEUED_ALL = 1,
        MODE_QUEUED_IN_TURN = 2,
    };
    enum : int
    {
        RULE_FIRST = 0,
        RULE_ROUND_ROBIN = 1,
        RULE_LEAST_FILLED = 2,
        RULE_FEWEST_LOADS = 3,
        RULE_MOST_FREE = 4,
    };

    CGLReservationAgent();

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "ReservationAgent"
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void OnDocumentClose() override;

    // ---- Choosing ----
    // The target for the load, or none (queued modes: none until the agent has served it).
    CGLKarioki* ReserveTarget(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectByRule(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectFirst(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectRoundRobin(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectLeastFilled(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectFewestLoads(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* SelectMostFree(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    CGLKarioki* QueueRequest(int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    void ServeAllRequests();
    void ServeRoundRobin();
    // The number of requests the station has waiting or served and not yet collected.
    int CountRequests(const CGLKarioki* pAsking) const;

    int GetReservationFlag1() { return m_nMode; }
    void SetReservationFlag1(int n) { m_nMode = n; }
    int GetReservationFlag2() { return m_nRule; }
    void SetReservationFlag2(int n) { m_nRule = n; }

private:
    // A question about one load. It holds the load itself (not its name), so a load that leaves
    // the model takes its request with it and a later load of the same name starts afresh.
    struct SRequest
    {
        CGLElement* m_pLoad = nullptr;
        int m_nLoadId = 0; // with the pointer: the same load, not a new one at that address
        int m_nKind = 0;   // the asking station's request type at the first question
        CGLKarioki* m_pTarget = nullptr;
        bool m_bServed = false; // a target was chosen (it may have gone since: then none)
    };
    using CQueue = std::vector<SRequest>;
    // An immediate question being answered: the asking station and the load.
    struct SQuestion
    {
        const CGLKarioki* m_pAsking = nullptr;
        const CGLElement* m_pLoad = nullptr;
        bool operator==(const SQuestion&) const = default;
    };

    // The agent's own defaults and its profile section, on top of the station's.
    void InitializeAgentDefaults();
    // The measure of a station by the rule (2: fill, 3: loads, 4: free places).
    CGLKarioki* SelectBest(int nRule, int nKind, CGLElement* pLoad, CGLKarioki* pAsking);
    bool IsLoadPresent(const SRequest& r) const;
    bool HasWaitingRequest() const; // some request of some station has no target yet
    // The next waiting request of the station from the position on, or none.
    SRequest* FindPendingRequest(CGLKarioki* pAsking, std::size_t& nPosition);
    // Runs the rule for the request found at the position before it and marks it served.
    bool ServeRequest(CGLKarioki* pAsking, const SRequest& r, std::size_t& nPosition);
    void ClearRequests();
    // The candidate stations (its own reservation-target links, bIncoming false) or the stations
    // that ask it (the links to it), in link order: kept until its links change, as the queued
    // modes walk them at every step while requests wait.
    const std::vector<CGLElement*>& LinkedStations(bool bIncoming);

    std::int32_t m_nAgentVersion = AGENT_VERSION;
    std::int32_t m_nMode = MODE_IMMEDIATE;
    std::int32_t m_nRule = RULE_FIRST;
    // Not stored: the queues live as long as the agent, across run resets.
    std::map<const CGLKarioki*, CQueue> m_Queues;
    std::int32_t m_nStationCounter = 0;
    std::int32_t m_nTargetCounter = 0;
    std::vector<std::size_t> m_aPositions; // per asking station during a mode-2 step (kept)
    std::vector<CGLElement*> m_aAsking;    // the asking connections during a mode-2 step (kept)
    std::vector<CGLKarioki*> m_aTried;     // rules 2 to 4 during one question (kept)
    std::vector<SQuestion> m_aAnswering;   // immediate questions in progress, outermost first
    struct SLinked
    {
        std::vector<CGLElement*> list; // a deleted station is left as none until the next change
        std::uint32_t nChanges = 0;
        bool bKnown = false;
    };
    SLinked m_Linked[2]; // [0] candidates, [1] asking stations; not stored
};
