#pragma once

#include "control/GLInTrack.h"

#include <string>

// Hands order files to the devices connected to it as "ControlConnect1" (pallet sources, the
// task master, the shipping controller); each device works off its own orders one after the
// other. An order is due at its own start time; the device takes the file through GetBatchNo
// (0 refused, 1 started, -1 started and finished at once; any other answer: not yet, offered
// again at the next step) and, when it has finished it, tells its schedulers through
// AdvanceSchedule, which makes its next order current.
class CGLOrderScheduler : public CGLInTrack
{
    DECLARE_SERIAL(CGLOrderScheduler)
public:
    enum : int
    {
        ORDER_WAITING = 0,
        ORDER_STARTED = 1,
        ORDER_DONE = 2,
        ORDER_FAILED = 3,
        ORDER_SCHEDULER_VERSION = 2,
    };

    CGLOrderScheduler();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int ResetForRun() override; // the schedule is emptied
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;

    virtual int GetOptionWord() { return m_nOptionWord; }
    virtual void SetOptionWord(int n) { m_nOptionWord = n; }
    // Adds the order file for the connected device of that name, or a copy for every connected
    // device when the name is empty, due at the start time (or the computer's clock with the
    // now flag). A name no element of the model has is reported (480) and nothing is added.
    virtual void AddOrder(const CDateTime& start, bool bNow, const std::string& strPath,
                          const std::string& strTarget, const std::string& strOrderId);
    // The same, due at once (at the run's start).
    void AddOrder(const std::string& strPath, const std::string& strTarget);
    // The device finished its current order (started or refused): it is done and the device's
    // next order becomes current.
    void AdvanceSchedule(CGLElement* pTarget) override;
    void RebuildCursors() override;
    // Appends a waiting copy of the target's first order with that id; false when none has it.
    bool RequeueOrder(const std::string& strTarget, const std::string& strOrderId);

protected:
    void ReleaseEntry(const std::string& strTarget, SCursor& cursor) override;
    static CDateTime DueAt(const CInTrackScheduleInfo& entry, const CDateTime& start);
    // The element of the target's name, looked up again only when the model's names changed.
    CGLElement* FindTarget(const std::string& strTarget, SCursor& cursor);

    int m_nOptionWord = 0;
    int m_nOrderVersion = ORDER_SCHEDULER_VERSION;
};
