#pragma once

#include <limits>
#include <string>

class CGLElement;
class CQoremuDoc;

// Operations the document calls on element classes of higher layers. Those classes implement
// the interface beside CGLElement; the document finds them with dynamic_cast when an element
// is registered, never in the step.

class CInstructionWorkerClient;

// A leg a walking worker is about to walk, with what the test against the other workers needs
// of the walker, found once for the whole test: the walker when it detects others (null when it
// detects no one or its class tells nothing).
struct CWorkerLeg
{
    CGLElement* pWorker = nullptr;
    CInstructionWorkerClient* pDetecting = nullptr;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // How far from the leg's end the walker reaches in the test (m): another worker blocks the
    // leg only where its own reach and this one together come up to the end. Unbounded unless
    // the walker tells.
    double dReach = std::numeric_limits<double>::infinity();
};

// Instruction-list workers.
class CInstructionWorkerClient
{
public:
    virtual ~CInstructionWorkerClient() = default;
    virtual unsigned int& WorkerStateWord() = 0; // bit 28: blocked mark
    virtual int GetConflictMode() = 0;           // bits 3-4 of the mode word
    virtual int GetActionState() = 0;            // 6: takes no part in the checks
    virtual bool IsBusy() = 0;
    virtual unsigned int GetWorkerFlagWord() = 0; // 1024: waiting
    virtual void GetPlanPosition(double& x, double& y) = 0;
    virtual bool BlocksLeg(CGLElement* pWorker, double x1, double y1, double x2, double y2) = 0;
    // The same test for a leg whose walker has filled in its part (PrepareLeg). A walker that
    // keeps nothing of its own for the test leaves the leg as it is: BlocksLeg then takes the
    // leg's end points alone.
    virtual void PrepareLeg(CWorkerLeg& /*leg*/) {}
    virtual bool BlocksLeg(const CWorkerLeg& leg)
    {
        return BlocksLeg(leg.pWorker, leg.x1, leg.y1, leg.x2, leg.y2);
    }
    // Where the worker stands for the other workers' leg tests and how far from there it reaches
    // in them (m); false when it cannot tell.
    virtual bool GetLegPlace(double& /*x*/, double& /*y*/, double& /*dReach*/)
    {
        return false; // such a worker is asked about every leg
    }
    virtual bool StandsInWayOf(CGLElement* pWorker) = 0;
    virtual void OnElementRemoved(CGLElement* pElement) = 0;
    // An element the undo history kept while it was out of the model is back in it.
    virtual void OnElementReturned(CGLElement* pElement) = 0;
    // That element will not come back: the history let it go and it is being destroyed (only
    // its address is left to compare; another element may be made there later).
    virtual void OnKeptElementDestroyed(const CGLElement* pElement) = 0;
    virtual void OnLeftRectifyDevice(CGLElement* pDevice) = 0;
    // The name of the job manager the worker belongs to (its worker link); empty for none.
    virtual std::string GetWorkerLinkText() { return {}; }

    int m_nLegGridSlot = -1; // the worker's entry in the document's leg grid, kept by the grid

    static constexpr unsigned int BLOCKED_MARK = 1u << 28;
    static constexpr unsigned int WAIT_FLAG = 1024u;
};

// Rectify devices: they force walking workers into a set direction.
class CRectifyDeviceClient
{
public:
    virtual ~CRectifyDeviceClient() = default;
    virtual bool PassesThrough(double a, double b, double v1, double v2, double v3, double v4) = 0;
    virtual int GetDirectionMode() = 0;
};

// Camera elements.
class CCameraClient
{
public:
    virtual ~CCameraClient() = default;
    virtual int GetCameraNumber() = 0; // 1-based, 0: none
    virtual void SetCameraNumber(int nNumber) = 0;
    virtual void OnRegistered(CQoremuDoc* pDoc) = 0;
    virtual std::string GetGateName() = 0;
    virtual int GetGateIndex() = 0; // 1-based
    // The element the camera belongs to (by name) and its place there, from 1.
    virtual void SetOwner(const std::string& strOwner, int nPlace) = 0;
    virtual CGLElement* GetTarget() = 0;
    virtual void SetTarget(CGLElement* pTarget) = 0; // the element it follows
    virtual void LeaveOwnerList() = 0;               // out of its owner's camera list
};

// Intelligent points and batch devices keep maps of other elements by name.
class CNameMapClient
{
public:
    virtual ~CNameMapClient() = default;
    virtual void RenameKeys(const std::string& strOld, const std::string& strNew) = 0;
    virtual void DropElementReferences() = 0;
};

// Elements told when the document takes them out of its list (the undo history may keep them
// alive); what they hold still names them as parent then.
class CRemovalClient
{
public:
    virtual ~CRemovalClient() = default;
    virtual void OnRemovedFromDocument() = 0;
};

// Instruction-process entries.
class CInstructionProcessClient
{
public:
    virtual ~CInstructionProcessClient() = default;
    virtual bool AcceptsWorker(CGLElement* pWorker, int n1, int n2, int n3, int n4) = 0;
    virtual std::string GetProcessText() = 0;
};
