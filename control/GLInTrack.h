#pragma once

#include "elements/GLElement.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CInTrackScheduleInfo;

// Releases work to the devices it holds on "ControlConnect1" at set times of the simulated day.
// Every device (target) has its own list of entries, each a data file and a time of day; a
// target's entries are released one after the other: the next one waits until the target
// reports the current one finished (NotifyConnectedInTracks). A special part source is told to
// load the entry's file; other targets only see the entry marked released.
class CGLInTrack : public CGLElement
{
    DECLARE_SERIAL(CGLInTrack)
public:
    using CEntryList = std::vector<std::unique_ptr<CInTrackScheduleInfo>>;
    // Where a target stands in its list: the current entry (-1 none) and when it is due.
    struct SCursor
    {
        int nIndex = -1;
        CDateTime due;
        // The target's list in the schedule map (a map entry stays in place until it is erased,
        // and its cursor goes with it), so that the step tests an entry without a name look-up.
        const CEntryList* pEntries = nullptr;
        // The element the target's name found, kept while the model's names give the same
        // answer: a due order its device cannot take yet is offered again at every step.
        CGLElement* pTarget = nullptr;
        std::uint64_t nTargetNames = 0;
        bool bTargetKnown = false;
        // True when the current entry waits for its release.
        bool IsWaiting() const;
    };
    enum : int
    {
        IN_TRACK_VERSION = 3,
        // The states of an entry (its number field).
        ENTRY_WAITING = 0,
        ENTRY_RELEASED = 1,
        ENTRY_DONE = 2,
        ENTRY_FAILED = 3,
    };

    CGLInTrack();
    ~CGLInTrack() override;
    CGLInTrack(const CGLInTrack&) = delete;
    CGLInTrack& operator=(const CGLInTrack&) = delete;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override { return nullptr; } // not duplicated
    int IsConcreteClass() override { return 1; }
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;

    // Adds an entry at the time of day of the date-time for the target of that name (a
    // "ControlConnect1" element; any other name adds nothing). No command or step of a run adds
    // entries by time of day: a plain in-track's entries come with its record.
    virtual void AddScheduleEntry(const CDateTime& time, const std::string& strPath,
                                  const std::string& strTarget);
    // The target finished the work of its current entry.
    virtual void AdvanceSchedule(CGLElement* pTarget);
    virtual void RebuildCursors();
    // Nothing in a run calls this: the schedule keeps the targets its entries were added for.
    virtual void SyncScheduleTargets();
    // Every entry waits again; the cursors start over.
    void ResetSchedule();
    bool IsControlTarget(const std::string& strName);

    const CEntryList* GetEntries(const std::string& strTarget) const;
    const SCursor* GetCursor(const std::string& strTarget) const;
    // The path an entry is released with: folder, separator, file name.
    static std::string EntryPath(const CInTrackScheduleInfo& entry);

protected:
    virtual void ReleaseEntry(const std::string& strTarget, SCursor& cursor);
    // A new entry for the path: state waiting, file name and folder split from it.
    static std::unique_ptr<CInTrackScheduleInfo> MakeEntry(const std::string& strPath);
    CDateTime DueOnStartDay(const std::string& strTimeText) const;
    void SerializeInTrack(CArchive& ar, int nRecordVersion);
    void ClearSchedule();
    // True (and the rebuild noted) while the step walks the cursors.
    bool DeferRebuild();

    std::map<std::string, SCursor> m_Cursors;
    std::map<std::string, CEntryList> m_Schedules;
    int m_nValueA = 0;
    std::vector<CObject*> m_ObjectList; // owned; kept for the record, never filled here
    int m_nValueB = 0;
    int m_nVersion = IN_TRACK_VERSION;
    int m_nRecordVersion = IN_TRACK_VERSION; // not stored
    bool m_bReleasing = false, m_bRebuildPending = false;
    const CGLElement* m_pLoadingTarget = nullptr; // the source loading an entry's file just now

public:
    void SetRecordVersion(int nVersion) { m_nRecordVersion = nVersion; }
};

// Tells every in-track (an order scheduler included) that holds the element on "ControlConnect1"
// that the element finished its current entry.
void NotifyConnectedInTracks(CGLElement* pElement);
