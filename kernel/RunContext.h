#pragma once

#include <string>

class CArchive;
class CDateTime;
class CGLElement;
class CMessageParam;

// What the kernel's reporting and time functions need of the document that runs a model. The
// kernel sits below the document, so the document implements this interface (its operations
// of the same names) and hands itself to the kernel functions that take a document.
class CRunContext
{
public:
    virtual ~CRunContext() = default;

    // True while the document runs in batch-run mode (no boxes for non-errors). The same
    // signature as the element model's document services, so one override answers both.
    virtual bool IsBatchRun() const = 0;
    // The simulation start date-time; the time functions place times of day on its date.
    virtual CDateTime GetStartDate() const = 0;
    // Keeps a device message as the last message (the document keeps it in batch-run mode).
    virtual void RecordDeviceMessage(const std::string& strText) = 0;
    // Makes the element's floor the current floor.
    virtual void ShowElementFloor(CGLElement* pElement) = 0;
    // Clears the running flag; in batch-run mode marks the run finished with nResult. With
    // bContinue 0 it throws SIM_ERR, which ends the current simulation step.
    virtual void StopSimulation(int bContinue, int nResult) = 0;
};

// What the kernel needs of an element. The element model sits above the kernel: it installs
// one implementation at start-up (SetElementAccess) before any element exists.
class CElementAccess
{
public:
    virtual ~CElementAccess() = default;

    virtual std::string GetName(const CGLElement* pElement) const = 0;
    virtual std::string GetBarCode(const CGLElement* pElement) const = 0;
    // Sets the element's selected flag (the document's selection list is not touched).
    virtual void SetSelected(CGLElement* pElement, int bSelected) const = 0;
    // The document the element belongs to, or null for an element outside any document.
    virtual CRunContext* GetRunContext(const CGLElement* pElement) const = 0;
    // The element's value of a named quantity (a device message's watched values).
    virtual int GetValue(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const = 0;
    // What the timer manager's step asks of a timer's owner: its power, its parent device, and
    // the notice that one of its timers fired.
    virtual int GetPower(CGLElement* pElement) const = 0;
    virtual CGLElement* GetParentDevice(CGLElement* pElement) const = 0;
    virtual void OnTimerExpired(CGLElement* pElement, int nTimerId, double dGained) const = 0;
    // A reference to an element in a model archive (null allowed), written and read.
    virtual void WriteElement(CArchive& ar, const CGLElement* pElement) const = 0;
    virtual CGLElement* ReadElement(CArchive& ar) const = 0;
};

// Installs the element access (null removes it). Without one, element names read as empty
// texts, device messages reach no document, timers do not run and an ordered element map
// refuses to be archived.
void SetElementAccess(const CElementAccess* pAccess);
const CElementAccess* GetElementAccess();
