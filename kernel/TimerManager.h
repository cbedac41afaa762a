#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CArchive;
class CGLElement;
class CObList;

// A stopwatch with an optional limit, in seconds of simulated time. Devices hold timers as
// members and advance them themselves, or let the document's timer manager advance them.
class CTimer : public CObject
{
    DECLARE_SERIAL(CTimer)
public:
    enum : int
    {
        FLAG_CYCLIC = 1,       // re-armed after it fires
        FLAG_OWNER_POWER = 2,  // advances only while the element's power is on
        FLAG_PARENT_POWER = 4, // advances only while the element's parent (if any) has power
        FLAG_SUSPENDED = 8,    // never advanced by the manager
    };

    CTimer();
    CTimer(int nTimerID, int nFlags);
    explicit CTimer(double dLimit);

    void Serialize(CArchive& ar) override;

    void Init();
    void Start();              // running, elapsed 0; the fired flag stays
    void Reset();              // stopped, elapsed 0; the fired flag stays
    void Rearm();              // elapsed 0, fired off; running and limit stay
    double AddTime(double dt); // counts only while running; answers the elapsed time
    int IsExpired() const;
    bool CheckFire(); // true once per expiry; marks it fired
    int IsRunning() const { return m_bRunning; }
    double GetElapsed() const { return m_dElapsed; }
    void SetLimit(double dLimit);
    void SetNoLimit();
    double GetOverrun() const;

    // The manager's access to the state it keeps and changes.
    int GetTimerID() const { return m_nTimerID; }
    int GetFlags() const { return m_nFlags; }
    bool IsLimitSet() const { return m_bLimitSet != 0; }
    double GetLimit() const { return m_dLimit; }
    bool IsFired() const { return m_bFired != 0; }
    void SetRunning(bool bRunning) { m_bRunning = bRunning ? 1 : 0; }
    void SetElapsed(double dElapsed) { m_dElapsed = dElapsed; }
    void SetFired(bool bFired) { m_bFired = bFired ? 1 : 0; }

private:
    int m_nFlags = 0;
    int m_nTimerID = 0; // 0: not in a manager list
    int m_bLimitSet = 0;
    double m_dLimit = 0.0; // s
    int m_bRunning = 0;
    double m_dElapsed = 0.0; // s
    int m_bFired = 0;
    int m_nVersion = 2;
};

// The document's per-element timers. Each element that has timers has one list; ids are small
// positive integers per element, the lowest free one first. The manager owns every list and
// every timer; elements hold only the ids.
class CTimerManager : public CObject
{
    DECLARE_SERIAL(CTimerManager)
public:
    static constexpr int MAX_TIMER_ID = 999; // ids 1..999; 0 means refused

    CTimerManager();
    ~CTimerManager() override;
    CTimerManager(const CTimerManager&) = delete;
    CTimerManager& operator=(const CTimerManager&) = delete;

    void Init();
    void Serialize(CArchive& ar) override;

    // An id of -1 means every timer of the element where noted.
    int AddTimer(CGLElement* pElement, int nFlags);
    void RemoveTimer(CGLElement* pElement, int nTimerID);                  // -1 all
    void SetTimerLimit(CGLElement* pElement, int nTimerID, double dLimit); // -1 all
    void ResetTimer(CGLElement* pElement, int nTimerID);                   // -1 all
    void StartTimer(CGLElement* pElement, int nTimerID, double dInitial, int bKeepElapsed);
    void StopTimer(CGLElement* pElement, int nTimerID, int bPause);    // -1 all
    int IsTimerExpired(CGLElement* pElement, int nTimerID) const;      // -1 first timer
    double GetTimerProgress(CGLElement* pElement, int nTimerID) const; // no -1
    CObList* FindTimerList(CGLElement* pElement, int bCreate);

    // Advances every timer by one sub-step (seconds) and tells elements of expiries.
    void Step(double dt);

    // Stores or loads one element's list as an archived object (null when it has none).
    void SerializeElementTimers(CArchive& ar, CGLElement* pElement);

    std::size_t GetElementCount() const { return m_aTable.size(); }

    // An element that leaves the model but stays alive (into the undo history) takes its timers
    // along, out of the walk; back in the model it has them again. Dropped when it is destroyed.
    // Asked for every load made and absorbed, mostly with no timers at all: the tables' emptiness
    // is asked here, where it is asked, no call.
    void ParkTimers(const CGLElement* pElement)
    {
        if (!m_Index.empty())
            ParkListedTimers(pElement);
    }
    void UnparkTimers(CGLElement* pElement)
    {
        if (!m_Parked.empty())
            UnparkKeptTimers(pElement);
    }
    void DropParkedTimers(const CGLElement* pElement)
    {
        if (!m_Parked.empty())
            DropKeptTimers(pElement);
    }

private:
    void ParkListedTimers(const CGLElement* pElement);
    void UnparkKeptTimers(CGLElement* pElement);
    void DropKeptTimers(const CGLElement* pElement);
    using Entry = std::pair<CGLElement*, std::unique_ptr<CObList>>;

    CObList* FindList(const CGLElement* pElement) const;
    void RemoveEntry(const CGLElement* pElement);
    template <class F> void ForMatching(CGLElement* pElement, int nTimerID, F&& f);

    // Elements in the order their lists were made: the walk is deterministic, and the index
    // keeps look-ups constant-time for the devices that poll every sub-step.
    std::vector<Entry> m_aTable;
    std::unordered_map<const CGLElement*, std::size_t> m_Index;
    std::unordered_map<const CGLElement*, std::unique_ptr<CObList>> m_Parked;
    int m_nVersion = 1;
};
