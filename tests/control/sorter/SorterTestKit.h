/*
 * Lets tests feed a sorter controller from text lines and inspect what it does. SSorter parses
 * chute, sorter and box lines into the controller's own row lists, and its document keeps the
 * trace that Traced searches. CSorterJobSink and CSorterNext are elements that record the jobs and
 * loads handed to them, while the free functions build loads and write plan files.
 */
#pragma once

#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/TestDocServices.h"

#include <memory>
#include <string>
#include <vector>

inline const CRuntimeClass kSorterJobManagerClass = {"CGLJobManager", 1, nullptr,
                                                     RUNTIME_CLASS(CGLElement)};

// A job manager stand-in, known by its class name: keeps the requester and load of every job.
class CSorterJobSink : public CGLElement, public CJobRequestReceiver
{
public:
    explicit CSorterJobSink(const std::string& strName = "JM") { m_strName = strName; }
    const CRuntimeClass* GetRuntimeClass() const override { return &kSorterJobManagerClass; }
    using CGLElement::RequestJob;
    // Takes ownership of pJob, which must not be null: its text is copied into both lists before
    // it is deleted, so the caller must not use it afterwards.
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Jobs.push_back(pJob->m_strRequesterName + "|" + pJob->m_strLoadName + "|" +
                         pJob->m_strBatchID);
        // Pushed once per job, like m_Jobs, so the same index in both lists means the same job.
        m_Details.push_back(pJob->m_strLocation + "|" + std::to_string(pJob->m_nJobKind) + "|" +
                            std::to_string(pJob->m_nPriority) + "|" + pJob->m_strJobRequestGroup);
        delete pJob;
    }
    const std::string& GetJobRequestGroup() override { return m_strGroup; }
    std::string m_strGroup;
    std::vector<std::string> m_Jobs;
    std::vector<std::string> m_Details; // location|kind|priority|group of each job
};

// A next device that takes or refuses what it is offered and keeps what it took.
class CSorterNext : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    float PeekFreeRoom(const CGLElement*) const override { return m_fRoom; }
    // Only m_bAccept decides; m_fRoom is not checked, so a test can report no room and still take
    // a load. A refusal returns 0 and leaves m_Taken as it was.
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 10.0f;
    bool m_bAccept = true;
    CElementList m_Taken;
};

// A controller in a stand-in document, with rows added from plan lines.
struct SSorter
{
    SSorter()
    {
        ctrl.m_pDocument = &doc;
        ctrl.m_strName = "SORTER";
    }
    void Chute(const std::string& strLine)
    {
        ctrl.m_ChuteRows.push_back(ctrl.ParseChuteRow(strLine));
    }
    void Sorter(const std::string& strLine)
    {
        ctrl.m_SorterRows.push_back(ctrl.ParseSorterRow(strLine));
    }
    void Box(const std::string& strLine)
    {
        CMessage* p = ctrl.ParseBatchRow(strLine);
        ctrl.m_BatchRows.push_back(p);
        // The row list and the summary call get the same message pointer, not two parsed copies.
        ctrl.AddToBatchSummary(p, "A2", "P1", "T1");
    }
    // Matches any part of a trace text, case-sensitively; an empty fragment matches as soon as one
    // entry exists.
    bool Traced(const std::string& strFragment) const
    {
        for (const auto& t : doc.m_Trace)
            if (t.m_strText.find(strFragment) != std::string::npos)
                return true;
        return false;
    }
    // Declared before ctrl so that it is destroyed after it, since ctrl keeps a pointer to it.
    CTestDocServices doc;
    CGLQUVSorterController ctrl;
};

inline CGLBoxOfCarton* NewCarton(const std::string& strProduct, const std::string& strName = "C")
{
    auto* p = new CGLBoxOfCarton;
    p->m_strName = strName;
    p->SetProductCode(strProduct);
    p->SetLength(0.4f);
    return p;
}

inline CGLOricon* NewContainer(const std::string& strProduct, int nPieces)
{
    auto* p = new CGLOricon;
    p->m_strName = "O";
    p->SetLength(0.6f);
    // With zero or fewer pieces the container stays empty and strProduct goes unused.
    if (nPieces > 0)
    {
        CGLBoxOfCarton* pCarton = NewCarton(strProduct);
        pCarton->SetQuantity(nPieces);
        p->AddCartonToStore(pCarton);
    }
    return p;
}

// The three plan files of an entry code in a folder; answers the entry-code path.
inline std::string WritePlan(const CTempFolder& folder, const std::string& strTitle,
                             const std::string& strChutes, const std::string& strSorter,
                             const std::string& strBoxes)
{
    // For the title "A12" the tail is "12.csv", giving Q12.csv, P12.csv, R12.csv and an empty
    // A12.csv. An empty title makes substr throw, and one starting with Q, P or R would share a
    // plan file's name.
    const std::string strTail = strTitle.substr(1) + ".csv";
    folder.Write("Q" + strTail, strChutes);
    folder.Write("P" + strTail, strSorter);
    folder.Write("R" + strTail, strBoxes);
    return folder.Write(strTitle + ".csv", "");
}
