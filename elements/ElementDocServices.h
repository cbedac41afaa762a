#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDateTime;
class CGLElement;
class CObstacleMap;
class CRunContext;
class CTimerManager;
class CUndoCommand;
using CElementList = std::vector<CGLElement*>; // ordered, not owning

// The wake serials of the step list's slots as the list shares them with the elements it steps:
// a rest begun or ended writes its slot's serial here, without a call. The list keeps the
// pointer and the count current through every change of its slots.
struct SStepSlotWakes
{
    std::uint32_t* pWakeAt = nullptr; // by slot
    std::size_t nSlots = 0;           // the slots written here; 0 until the list keeps serials
    std::uint32_t nEarliestWake = 0;  // no slot wakes before it; 0 where none is known

    // Writes slot i's serial where it is shared here; false, and nothing, where it is not.
    bool Write(std::size_t i, std::uint32_t nWakeAt)
    {
        if (i >= nSlots) [[unlikely]]
            return false;
        pWakeAt[i] = nWakeAt;
        if (nWakeAt < nEarliestWake) // mostly a rest that begins within a walk
            nEarliestWake = nWakeAt;
        return true;
    }
};

// What an element needs of the document that owns it. The document implements it (the element
// layer sits below the document and never includes its headers); tests implement it directly.
// Every answer here has a neutral form so an element without a document still works.
class CElementDocServices
{
public:
    virtual ~CElementDocServices() = default;

    // Run state
    // 0 after a reset, toggled every sub-step. A field, not a call: every moving load asks it.
    int GetStepParity() const { return m_nStepParity; }
    // The sub-steps after the one running in which an element may rest: skip its step and make
    // up its moves later, which only the step of a quiet model allows (see
    // CGLElement::StepsQuietly). 0 outside the sub-steps and in a model that is not quiet. A rest
    // ends with the step but where the next step follows directly (CQoremuDoc::RunSteps).
    int GetRestSubSteps() const { return m_nRestSubSteps; }
    // In the sub-steps of a quiet step, where elements may rest: only these walks pass resting
    // elements over and keep their place in the walk.
    bool InQuietStep() const { return m_bQuietStep; }
    // The serial number of the sub-step running, or between steps of the next one; and the slot
    // of the step list whose element steps (0 between steps).
    std::uint32_t GetSubStepSerial() const { return m_nSubStepSerial; }
    std::size_t GetWalkSlot() const { return m_nWalkSlot; }
    void SetWalkSlot(std::size_t i) { m_nWalkSlot = i; }
    // The element at slot i of the step list rests until the sub-step of serial nWakeAt (0: it
    // steps again from the next one the walk reaches): the walks pass it over until then.
    // Written in place where the step list shares its serials for the slot, as it does for every
    // slot once it keeps them; otherwise the document is asked (SetStepSlotWake).
    void WriteStepSlotWake(std::size_t i, std::uint32_t nWakeAt)
    {
        if (!m_pStepSlotWakes->Write(i, nWakeAt))
            SetStepSlotWake(i, nWakeAt);
    }
    virtual void SetStepSlotWake(std::size_t /*i*/, std::uint32_t /*nWakeAt*/) {}
    // An element began its first rest since the quiet steps began: its rests end with them at
    // the latest (see CGLElement::EndRest). It notes no more rests until then.
    virtual void NoteRest(CGLElement* /*pElement*/) {}
    virtual bool IsBatchRun() const = 0; // a batch of models runs without dialogs
    virtual bool IsClosing() const = 0;  // elements are being deleted with the document
    virtual int GetFloorCount() const = 0;
    virtual double GetFloorElevation(int /*nFloor*/) const { return 0.0; }
    // The walking obstacles of a floor, which walkers plan their paths on (null: none).
    virtual CObstacleMap* GetObstacleMap(int /*nFloor*/) { return nullptr; }
    virtual bool ReportsRemovalsToParents() const = 0; // removals are reported to parent devices
    // The element keeps pointers to others that their own links may not name (an access point's
    // holders and waiters, connection records): it is told of every element's deletion from now
    // on. Without a document no element is deleted from a model, so there is nobody to tell.
    virtual void HearOfEveryDeletion(CGLElement* /*pElement*/) {}
    // 1: a depalletizer gives every child it hands on back to the pallet, which keeps it until
    // a worker takes it by hand; 0: children leave the pallet.
    virtual int GetPalletKeepingMode() const = 0;
    // 1: the initial inventory adds each pallet to the model as it is built and keeps a crane
    // line's own pallet kind and units when it fills a stock; 0: every line becomes a pallet of
    // loose goods with one carton. A run setting, not stored with the model.
    int GetLoadElementMode() const { return m_nLoadElementMode; }
    // 1: a carton's volume is its own size, and a pallet of loose goods reports no missing
    // product. A run setting, not stored with the model.
    int GetAlternateMode() const { return m_nAlternateMode; }
    // 1: a virtual-stock look-up matches names exactly only (an empty name finds nothing); other
    // values let an empty name take a cell's first record. A run setting, not stored with the
    // model.
    int GetExactNameOption() const { return m_nExactNameOption; }
    virtual bool CanClearLocalFrame(CGLElement* pElement) = 0;
    // The timers of the run, which elements hold by id (null without a document).
    virtual CTimerManager* GetTimerManager() { return nullptr; }
    // The run context the kernel's time and message functions take (null without a run).
    virtual CRunContext* GetRunContext() = 0;
    virtual CDateTime GetStartDate() const = 0;
    virtual CDateTime GetSimulationTime() const = 0;
    // Whether the moment has come: it is not later than the simulated clock.
    virtual bool IsTimeReached(const CDateTime& when) const;
    // Seconds of the current step already simulated past the clock (0 between steps)
    virtual double GetStepAdvance() const = 0;
    virtual int GetLengthUnit() const = 0;       // the user's length unit (0 mm, 1 cm, 2 m, ...)
    virtual std::string GetPathName() const = 0; // the model file, empty when never saved
    // Ends the run; with bContinue 0 it throws and the current step ends there.
    virtual void StopSimulation(int bContinue, int nResult) = 0;
    // Adds a field to the run's record line of this step.
    virtual void AppendRecordField(const std::string& strText) = 0;

    // Names and registry
    virtual CGLElement* FindElementByName(const std::string& strName) = 0;
    virtual CGLElement* FindElementById(int nId) = 0;
    virtual std::string NewElementName(const std::string& strPrefix, int* pNumber) = 0;
    // The same name written into strName, which keeps its room; answers the number. A source
    // names every load it makes in the load's own text.
    virtual int NewElementName(const std::string& strPrefix, std::string& strName)
    {
        int nNumber = 0;
        strName = NewElementName(strPrefix, &nNumber);
        return nNumber;
    }
    // A listed element's name or id changed (a rename, a new number, the undo of either).
    virtual void OnElementRenamed(CGLElement* pElement) = 0;
    virtual void AddElement(CGLElement* pElement) = 0;
    // An element a command has just made: it also takes the lowest active layer, and a device
    // placed on its own marks the model changed.
    virtual void AddNewElement(CGLElement* pElement) { AddElement(pElement); }
    // An element moved another: what the document files by place (the workers, while a step
    // walks them) is filed again.
    virtual void NoteElementMoved(CGLElement* /*pElement*/) {}
    // Asks the memory for what listing an element made at p soon reads first (p is not read).
    // Only a hint: without the document's lists (a test stand-in) there is nothing to fetch.
    virtual void PrefetchListing(const void* /*p*/) const {}
    virtual void DeleteObject(CGLElement* pElement) = 0; // removes and deletes a held object
    virtual bool IsInElementList(const CGLElement* pElement) const = 0;
    virtual void RemoveElement(CGLElement* pElement, int bQuiet) = 0;
    virtual void RemoveElementLater(CGLElement* pElement) = 0; // after the current step
    virtual CGLElement* CreateBox() = 0;                       // a new listed box, or null
    virtual CGLElement* CreatePallet() = 0;                    // a new listed pallet, or null
    // The stoppers and sensors placed on pParent that it keeps in no list of its own, appended
    // to out in the order of the element list. The document answers it; services without an
    // element list (the lower layers' test services) know of none.
    virtual void CollectPlacedDevices(const CGLElement* /*pParent*/, CElementList& /*out*/) {}
    // A load that names as its holder an element that does not hold it (a container put on an
    // order box, which takes no loads): the holder's delete takes it along, and when the holder
    // is destroyed it leaves the model with it, as the loads a load carries do.
    virtual void NoteUnheldLoad(CGLElement* pLoad, CGLElement* pHolder) = 0;
    // The loads noted as naming pHolder without being held by it, appended in the order noted.
    virtual void CollectUnheldLoads(const CGLElement* pHolder, CElementList& out) const = 0;

    // Selection
    virtual int GetSelectedCount() const = 0; // a group counts once
    virtual CGLElement* GetFirstSelected() = 0;
    virtual void AddToSelection(CGLElement* pElement) = 0;

    // Event trace of the document (severity, kind, element). A text that only the trace reads
    // is built when something listens, so that an arrival in a step builds none otherwise.
    virtual void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                            const CGLElement* pElement) = 0;
    virtual bool IsTraceListening() const { return false; }

    // Work log of the document (log kind, element, line): the planning and work records of the
    // workers' jobs. It keeps nothing in this edition, and is not the event trace.
    virtual void WriteWorkLog(int /*nKind*/, const CGLElement* /*pElement*/,
                              const std::string& /*strLine*/)
    {
    }

    // An element is being destroyed, in or out of the model: no list, timer or queue of the
    // document may keep it.
    virtual void OnElementDestroyed(CGLElement* /*pElement*/) {}

    // Undo: the document owns the command classes
    virtual void ForgetUndoReferences(CGLElement* pElement) = 0;
    // An element reset for a run: the history drops the steps of the loads it holds. The
    // document answers it; services without an undo history have nothing to drop (0).
    virtual int RemoveUndoReferences(CGLElement* /*pElement*/) { return 0; }
    virtual int RunUndo(CUndoCommand* pCommand) = 0;
    virtual int RunRedo(CUndoCommand* pCommand) = 0;
    virtual void SetCommandEnabled(CUndoCommand* pCommand, int bEnabled) = 0;
    virtual int DeleteUndoCommand(CUndoCommand* pCommand) = 0; // answers what the command reported

    // The first view's GL context, made current around the freeing of an element's display
    // lists; false when there is no view to make current.
    virtual bool MakeViewContextCurrent() { return false; }
    virtual void ReleaseViewContext() {}
    // Brings the active model view to the front; nothing without views.
    virtual void FocusActiveView() {}
    // Puts the active model view into the connect mode of the named connection, so that the
    // user links the element by clicking; false without a view or for an unknown name.
    virtual bool StartConnectionInActiveView(const std::string& /*strName*/) { return false; }
    // The model's display mode: 1 draws the detailed forms of the devices that have two, 0 their
    // simplified forms.
    virtual int GetDisplayMode() const { return 0; }
    // The document's camera that follows the element (null: none), and making a camera follow
    // it again; the cameras live in the device layer.
    virtual CGLElement* FindCameraOfTarget(const CGLElement* /*pElement*/) const { return nullptr; }
    virtual void FollowWithCamera(CGLElement* /*pCamera*/, CGLElement* /*pElement*/) {}

    // Power requests to a power controller (the controller lives in the device layer)
    virtual bool SendPowerRequest(CGLElement* pController, CGLElement* pTarget, int nValue) = 0;

protected:
    int m_nStepParity = 0;
    int m_nLoadElementMode = 0; // run settings, not stored with the model
    int m_nAlternateMode = 0;
    int m_nExactNameOption = 0;
    int m_nRestSubSteps = 0;
    bool m_bQuietStep = false;
    std::uint32_t m_nSubStepSerial = 1;
    std::size_t m_nWalkSlot = 0;
    // The step list's serials, where the document shares them; else none, never written.
    SStepSlotWakes* m_pStepSlotWakes = &s_NoStepSlotWakes;

private:
    inline static SStepSlotWakes s_NoStepSlotWakes;
};
