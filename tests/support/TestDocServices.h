/*
 * Answers an element's questions to its document from plain public fields and records in others
 * what the element asks for. A test sets fields such as m_bBatch or m_SimulationTime, lists its
 * elements with AddElement so that the lookups find them, runs the element code and then reads the
 * counters and lists. Nothing here advances the time or deletes an element, so listed elements
 * must stay alive for as long as names or ids are looked up.
 */
#pragma once

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "platform/DateTime.h"

#include <string>
#include <utility>
#include <vector>

// A document stand-in for element tests: keeps the run state the test sets, a list of
// elements to look names up in, and a trace of the events elements report.
class CTestDocServices : public CElementDocServices
{
public:
    // One TraceEvent call with its arguments as they came; the element is pointed to, not owned.
    struct STrace
    {
        std::string m_strText;
        int m_nSeverity;
        int m_nKind;
        const CGLElement* m_pElement;
    };

    bool IsBatchRun() const override { return m_bBatch; }
    bool IsClosing() const override { return false; }
    int GetFloorCount() const override { return m_nFloors; }
    bool ReportsRemovalsToParents() const override { return m_bReportRemovals; }
    int GetPalletKeepingMode() const override { return m_nPalletKeepingMode; }
    bool CanClearLocalFrame(CGLElement*) override { return true; }
    // Kept as the document keeps them: the loads noted as naming a holder that does not hold them.
    void NoteUnheldLoad(CGLElement* pLoad, CGLElement* pHolder) override
    {
        m_UnheldLoads.emplace_back(pLoad, pHolder);
    }
    // Appends to out without clearing it and leaves the notes in place, so a second call gives the
    // same loads again. A load noted twice for one holder comes out twice.
    void CollectUnheldLoads(const CGLElement* pHolder, CElementList& out) const override
    {
        for (const auto& [pLoad, pNamed] : m_UnheldLoads)
            if (pNamed == pHolder)
                out.push_back(pLoad);
    }
    CRunContext* GetRunContext() override { return nullptr; }
    CDateTime GetStartDate() const override { return CDateTime(); }
    CDateTime GetSimulationTime() const override { return m_SimulationTime; }
    double GetStepAdvance() const override { return m_dStepAdvance; }
    int GetLengthUnit() const override { return m_nLengthUnit; }
    std::string GetPathName() const override { return m_strPathName; }
    void StopSimulation(int, int) override { ++m_nStops; }
    void AppendRecordField(const std::string& strText) override
    {
        // The comma follows every field, the last one too: "A" and then "B" leave "A,B,".
        m_strRecordLine += strText + ",";
    }

    CGLElement* FindElementByName(const std::string& strName) override
    {
        // When two elements share a name, the one added first is found.
        for (CGLElement* p : m_Elements)
            if (p->m_strName == strName)
                return p;
        return nullptr;
    }
    CGLElement* FindElementById(int nId) override
    {
        for (CGLElement* p : m_Elements)
            if (p->m_nId == nId)
                return p;
        return nullptr;
    }
    using CElementDocServices::NewElementName; // the in-place form names through this one
    std::string NewElementName(const std::string& strPrefix, int* pNumber) override
    {
        // One counter serves all prefixes, and the names already in m_Elements are not looked at.
        const int n = ++m_nLastNumber;
        if (pNumber)
            *pNumber = n;
        // Adding 100000 and dropping the leading 1 pads the number to five digits: n = 7 gives
        // "100007", then "00007", so the prefix "BOX" becomes "BOX00007". This holds up to 99999.
        return strPrefix + std::to_string(100000 + n).substr(1);
    }
    void OnElementRenamed(CGLElement*) override {}
    void AddElement(CGLElement* pElement) override { m_Elements.push_back(pElement); }
    void DeleteObject(CGLElement*) override {}
    bool IsInElementList(const CGLElement* pElement) const override
    {
        // Compares addresses only; the element asked about is not read.
        for (const CGLElement* p : m_Elements)
            if (p == pElement)
                return true;
        return false;
    }
    // Takes out every entry of the element at once, but does not delete it.
    void RemoveElement(CGLElement* pElement, int) override { std::erase(m_Elements, pElement); }
    // Only notes the request: the element stays in m_Elements, and the lookups still find it.
    void RemoveElementLater(CGLElement* pElement) override { m_RemovedLater.push_back(pElement); }
    CGLElement* CreateBox() override { return nullptr; }
    CGLElement* CreatePallet() override { return nullptr; }

    int GetSelectedCount() const override { return 0; }
    CGLElement* GetFirstSelected() override { return nullptr; }
    void AddToSelection(CGLElement*) override {}

    bool IsTraceListening() const override { return m_bTraceListening; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        // Recorded whatever m_bTraceListening says; that flag only decides what IsTraceListening
        // answers.
        m_Trace.push_back({strText, nSeverity, nKind, pElement});
    }

    void ForgetUndoReferences(CGLElement* pElement) override { m_Forgotten.push_back(pElement); }
    int RemoveUndoReferences(CGLElement* pElement) override
    {
        m_ResetForUndo.push_back(pElement);
        // There is no undo history here, so the answer is 1 for any element.
        return 1;
    }
    int RunUndo(CUndoCommand*) override { return 0; }
    int RunRedo(CUndoCommand*) override { return 0; }
    void SetCommandEnabled(CUndoCommand*, int) override {}
    int DeleteUndoCommand(CUndoCommand*) override { return 0; }

    bool SendPowerRequest(CGLElement*, CGLElement*, int) override { return false; }
    void FocusActiveView() override { ++m_nViewFocus; }

    using CElementDocServices::m_nStepParity;
    CDateTime m_SimulationTime;
    double m_dStepAdvance = 0.0;
    int m_nLengthUnit = 0;
    std::string m_strPathName;
    std::vector<std::pair<CGLElement*, CGLElement*>> m_UnheldLoads; // load, the holder it names
    bool m_bBatch = false;
    int m_nFloors = 1;
    bool m_bReportRemovals = false;
    int m_nPalletKeepingMode = 0;
    // The last number handed out; a test that sets it to 41 gets a name ending in 00042 next.
    int m_nLastNumber = 0;
    int m_nStops = 0;
    int m_nViewFocus = 0;
    std::string m_strRecordLine;
    std::vector<CGLElement*> m_RemovedLater;
    std::vector<CGLElement*> m_Elements;
    std::vector<STrace> m_Trace;
    bool m_bTraceListening = true; // a trace writer takes the texts
    std::vector<CGLElement*> m_Forgotten;
    std::vector<CGLElement*> m_ResetForUndo;
};
