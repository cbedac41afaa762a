#pragma once

#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include <cstdint>
#include <string>

// What the shared element functions (flow links, deletion, messages, creation) need of the
// document's registry beyond CElementDocServices. The document implements both; a shared
// function reaches this one through RegistryOf(element) and does nothing without it.
class CElementRegistryServices
{
public:
    virtual ~CElementRegistryServices() = default;

    // Registry
    virtual bool IsInElementList(const CGLElement* pElement) const = 0;
    virtual void AddElementQuiet(CGLElement* pElement, bool bQuiet) = 0;
    virtual void RemoveElement(CGLElement* pElement, int bQuiet) = 0;
    virtual void RemoveElementLater(CGLElement* pElement) = 0;
    virtual void UnregisterElement(CGLElement* pElement) = 0;
    virtual void ReleaseElementName(int nId, const std::string& strName) = 0;
    // The number of the last element name given out; the next new name takes a higher one.
    virtual int GetElementIdCounter() const = 0;
    virtual void SetElementIdCounter(int n) = 0;
    virtual int GetCurrentFloor() const = 0;
    virtual CGLElement* CreateBox() = 0;
    virtual void SetModifiedFlag(bool bModified = true) = 0;
    virtual void AddPostLoadFixup(CGLElement* pElement) = 0; // AfterLoad runs once all is read
    // While a model is read: pListing is to list pListed back under pListed's name, once every
    // record is read (false outside a model's read: the caller lists it at once).
    virtual bool ListBackAfterRead(CGLElement* pListing, CGLElement* pListed) = 0;

    // Selection
    virtual CElementList& GetSelectionList() = 0;
    virtual void SelectElement(CGLElement* pElement) = 0;
    virtual bool IsGroupMembersMode() const = 0; // groups shown expanded

    // Run state and undo
    virtual bool IsRunning() const = 0;
    // True while a run reset is under way: the elements' own resets, then the loads of the run
    // leaving the model. What a load leaving then would set going would outlive the reset.
    bool IsResettingRun() const { return m_bResettingRun; }
    // Counts the flow links made or broken: what waits for a way through the model (a car
    // left standing with its load) looks again only when the count has moved.
    std::uint64_t GetFlowLinkChanges() const { return m_nFlowLinkChanges; }
    void NoteFlowLinkChange() { ++m_nFlowLinkChanges; }
    // Answers no group: callers record into the step through RecordElementCommand only.
    virtual void BeginUndoGroup() = 0;
    virtual void CommitUndoGroup() = 0;
    virtual void RecordElementCommand(CGLElement* pElement, int nKind) = 0;

    // Trace with an explicit source category
    virtual void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                           const std::string& strText) = 0;

protected:
    bool m_bResettingRun = false; // set by the document's run reset
    std::uint64_t m_nFlowLinkChanges = 0;
};

// The registry services of an element's document, or null.
inline CElementRegistryServices* RegistryOf(const CGLElement* pElement)
{
    // Asked in the step by flow links, hand-overs and storage: kept per class of document.
    return pElement ? CachedCast<CElementRegistryServices>(pElement->m_pDocument) : nullptr;
}

// True when the object's runtime class is the named class or derives from it. Used to ask for
// classes of higher layers (a box, a camera, a job manager) that the element layer cannot name.
bool IsKindOfClassName(const CObject* pObject, const char* pszClassName);
