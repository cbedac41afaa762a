#pragma once

#include "document/DocumentClients.h"
#include "elements/CountInput.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "kernel/MessageTable.h"
#include "kernel/OrderedStringMap.h"
#include "workers/intelligent/IntellPointRule.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CMessage;

// A small element on the flow of loads that decides, for each load another element wants to hand
// over, which of its next elements takes it and what happens to it on the way. The holder asks
// the room first (the point evaluates its rules then and remembers the decision) and hands the
// load over after; the point passes it straight on, keeps it, deletes it or holds it back. An
// outside controller may decide load by load instead (update events), and any element may
// subscribe to the point's events (report events).
class CGLIntelligentPoint : public CGLElement,
                            public CNameMapClient,
                            public CFlowLinkHooks,
                            public CCountInput
{
    DECLARE_SERIAL(CGLIntelligentPoint)
public:
    static constexpr int COUNTER_COUNT = 32;
    static constexpr int ARCHIVE_VERSION = 2; // the version written while no load waits in it

    CGLIntelligentPoint();
    ~CGLIntelligentPoint() override;

    // ---- Simulation ----
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // routes by the load
    float GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxFromPrevious(CGLElement* pLoad) override;
    int AddBoxToPrevious(CGLElement* pLoad) override;
    int IsConcreteClass() override { return 1; }
    // Counter 1 takes a count pushed by a timer counter.
    void SetExternalCount(int nCount);
    void SetCountInput(int nValue) override { SetExternalCount(nValue); }

    // ---- Links ----
    void SetNextDevice(CGLElement* pValue) override;
    void SetPreviousDevice(CGLElement* pValue) override;
    void ClearNextLinkTo(CGLElement* pElement) override;
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    bool DisconnectPrevious(CGLElement* pElement = nullptr) override;
    bool DisconnectNext(CGLElement* pElement = nullptr) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void RenameKeys(const std::string& strOld, const std::string& strNew) override;
    void DropElementReferences() override;
    bool ReleaseHeldLink(CGLElement* pOther) override { return RemoveFromDeviceMaps(pOther); }
    void HighlightOwnLinks(int bOn) override { HighlightMappedNeighbours(bOn); }
    bool GetSingleNext(CGLElement*& pNext) override;
    // Appends every mapped next element, in the map's order.
    void CollectControlledElements(CElementList& out) override;
    // One standing route node, linked at no distance to every mapped next and previous element.
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    bool IsLeftOutOfRoutes() override { return true; } // a reported route names no point

    // ---- Undo and copies ----
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    virtual void RestoreLinks(CElementUndoState& state);
    void UpdateChildList(const CElementList& elements) override;

    // ---- Values and commands ----
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void ExecuteCommand(CMessage* pMessage) override;

    // ---- Drawing, archive, properties and type defaults ----
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Operations of the class ----
    // The next element for a room query and the operation, or null (answers through the out
    // values so that no text is made per load).
    CGLElement* ChooseTarget(const CGLIntellPointRule::CTermList& list, int nPolicy,
                             CGLElement* pLoad, const std::string** ppOperation);
    int RetryPendingLoad(CGLElement* pLoad);
    void HighlightMappedNeighbours(int bOn);
    bool RemoveFromDeviceMaps(CGLElement* pElement);
    std::string FormatFloat(float f);

    // Rules by name; the point owns them. A rule of the same name is replaced.
    void SetRule(const std::string& strName, CGLIntellPointRule* pRule);
    CGLIntellPointRule* GetRule(const std::string& strName);
    const CMessageTable<CGLIntellPointRule*>& GetRules() const { return m_RuleMap; }

    int GetCounter(int n) const; // 0 is the stored value; outside 0..32 answers 0
    void SetCounter(int n, int nValue);
    int GetStoredValue() const { return m_nStoredValue; }
    const COrderedStringMap& GetNextDeviceMap() const { return m_NextDeviceMap; }
    const COrderedStringMap& GetPreviousDeviceMap() const { return m_PreviousDeviceMap; }
    CGLElement* GetNextTarget() const { return m_pNextTarget; }
    CGLElement* GetPreviousTarget() const { return m_pPreviousTarget; }
    const std::string& GetOperation() const { return *m_pOperation; }
    // The next element that last accepted a load: kept as the element, so that a turn compares
    // no names per load (renamed, the turn still goes on after it); named on request.
    std::string GetLastNextDeviceName() const
    {
        return m_pLastNext != nullptr ? m_pLastNext->m_strName : std::string();
    }
    void SetLastNextDeviceName(const std::string& s) { m_pLastNext = m_NextDeviceMap.Lookup(s); }
    const CElementList& GetPendingLoads() const { return m_PendingLoadList; }
    const std::vector<CMessage*>& GetReportEvents() const { return m_MessageQueue; }
    const std::vector<CMessage*>& GetUpdateEvents() const { return GetMessageQueue2(); }
    bool IsAwaitingAnswer(const std::string& strLoad) const
    {
        return m_PendingUpdateMap.contains(strLoad);
    }
    bool HasAnswer(const std::string& strLoad) const { return m_UpdateAnswerMap.contains(strLoad); }
    std::vector<std::string>& GetStoredTexts() { return m_StoredTextList; }

    // Fires an event to the report subscribers (pLoad may be null).
    void ReportEvent(const char* pszEvent, CGLElement* pLoad);

protected:
    using CTermList = CGLIntellPointRule::CTermList;

    bool EvaluateConditions(const CTermList& list, CGLElement* pLoad);
    bool EvaluateTerm(const CGLIntellPointRuleTerm& term, CGLElement* pLoad);
    // Applies the list to the load: only the barcode and destination terms (bLoadOnly), or all;
    // a null load applies only the counter and element-value terms.
    void ApplyActions(const CTermList* pList, CGLElement* pLoad, bool bLoadOnly);
    void ApplyCounterTerm(CGLIntellPointRuleTerm& term);
    void ApplyElementTerm(const CGLIntellPointRuleTerm& term);
    CGLElement* FindRelated(const std::string& strName);
    int* CounterSlot(int n);
    bool Fits(CGLElement* pElement, CGLElement* pLoad);
    float RouteByRules(CGLElement* pRequester, CGLElement* pLoad);
    // Update events: the answer's room (step A), whether a question holds the load (step B),
    // and executing an answer at hand-over (step C; true when the load was taken).
    bool AnsweredRoom(CGLElement* pRequester, CGLElement* pLoad, float* pRoom);
    bool AskUpdate(CGLElement* pRequester, CGLElement* pLoad);
    // A question or answer under the load's name that was asked for another load of that name
    // (one the undo history keeps out of the model) goes: the load at hand is asked afresh.
    void DropNamesakesMarks(const CGLElement* pLoad);
    bool ExecuteAnswer(CGLElement* pLoad);
    int PassOn(CGLElement* pLoad, CGLElement* pTarget, bool bForward, bool bRetry);
    void QueueRemoval(CGLElement* pLoad);
    void TraceArrival(CGLElement* pLoad);
    void CreateLoadByCommand(CMessage& message, int nKind);
    void DeleteSubscriptions();
    void DeleteAnswers();
    // The operation's text and its code always change together.
    void SetOperation(const std::string& strOperation);
    void ForgetDecisionOf(const CGLIntellPointRule* pRule);
    void RekeyInOrder(COrderedStringMap& map);
    CGLElement* ReferrerOf(const CMessage& subscription);

    void DeleteRules();

    CGLElement* m_pLastNext = nullptr; // the next element that last accepted a load
    int m_nArchiveVersion = ARCHIVE_VERSION;
    CTermList* m_pCurrentActionList = nullptr;
    const std::string* m_pOperation; // the operation chosen last: a term's text or a constant
    int m_nOperation = 0;            // and its code
    // The load's texts while a rule's assignments are tried on it.
    std::string m_strSavedBarCode;
    std::string m_strSavedDestination;
    CGLElement* m_pNextTarget = nullptr;
    CGLElement* m_pPreviousTarget = nullptr;
    COrderedStringMap m_NextDeviceMap;
    COrderedStringMap m_PreviousDeviceMap;
    CMessageTable<CGLIntellPointRule*> m_RuleMap; // owned rules, in the stored model's map order
    std::vector<std::string> m_StoredTextList;
    CElementList m_PendingLoadList;
    CElementList m_WaitingPallets; // pallets the point made among them: always passed on
    int m_nStoredValue = 1;
    std::array<int, COUNTER_COUNT> m_Counters{};
    // Update events: loads whose question is out, and the answers (owned).
    std::map<std::string, CMessage*> m_PendingUpdateMap; // the subscription asked (not owned)
    std::map<std::string, CMessage*> m_UpdateAnswerMap;
    // The load each question under a name was asked for, while its question or answer stands
    // (not archived: a model read trusts the names).
    std::map<std::string, const CGLElement*> m_AskedLoads;
    // Guards against points that ask each other back (room queries and hand-overs).
    int m_nQueryDepth = 0;
    int m_nPassDepth = 0;
};
