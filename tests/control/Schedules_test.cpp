#include "../support/LoadedObjects.h"
#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/SourceOrders.h"
#include "devices/loads/SpecialPartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/OpenedModel.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A document whose simulated clock the test sets.
class CClockDoc : public CQoremuDoc
{
public:
    CDateTime GetSimulationTime() const override { return m_Clock; }
    CDateTime m_Clock;
};

// A target that takes order files with a set answer and notes the paths it was given.
class CTarget : public CGLElement
{
public:
    int GetBatchNo(const std::string& strPath) override
    {
        m_Paths.push_back(strPath);
        return m_nAnswer;
    }
    int m_nAnswer = 1;
    std::vector<std::string> m_Paths;
};

CDateTime At(int h, int m = 0, int nDay = 5)
{
    return CDateTime(2026, 1, nDay, h, m, 0);
}

template <class T> T* Add(CQoremuDoc& doc, const std::string& strName)
{
    T* p = new T;
    p->m_strName = strName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}

// An in-track or order scheduler holding targets T1 and T2, the run starting on 5 January 8:00.
template <class S> struct SScheduleLine
{
    CClockDoc doc;
    S* pSchedule = nullptr;
    CTarget* pT1 = nullptr;
    CTarget* pT2 = nullptr;

    SScheduleLine()
    {
        RegisterInTrackClasses(CRuntimeRegistry::Global());
        doc.SetStartDate(At(8));
        doc.m_Clock = At(8);
        pSchedule = Add<S>(doc, "SCHED");
        pT1 = Add<CTarget>(doc, "T1");
        pT2 = Add<CTarget>(doc, "T2");
        AddNamedConnectionPair("ControlConnect1", pSchedule, pT1);
        AddNamedConnectionPair("ControlConnect1", pSchedule, pT2);
    }
    void Step() { pSchedule->TransferStep(0.1f, 0, nullptr); }
    std::vector<int> States(const std::string& strTarget)
    {
        std::vector<int> out;
        if (const auto* p = pSchedule->GetEntries(strTarget))
            for (const auto& e : *p)
                out.push_back(e->m_nNumber);
        return out;
    }
    int Cursor(const std::string& strTarget)
    {
        const auto* p = pSchedule->GetCursor(strTarget);
        return p != nullptr ? p->nIndex : -2;
    }
};
using SInTrackLine = SScheduleLine<CGLInTrack>;
using SOrderLine = SScheduleLine<CGLOrderScheduler>;
} // namespace

TEST(CGLInTrack, EntriesOfOneTargetRunOneAfterTheOther)
{
    SInTrackLine line;
    line.pSchedule->AddScheduleEntry(At(9), "d\\a.dat", "T1");
    line.pSchedule->AddScheduleEntry(At(9), "d\\b.dat", "T1");
    line.pSchedule->AddScheduleEntry(At(7), "c.dat", "T2"); // before the start: due at once
    line.pSchedule->AddScheduleEntry(At(9), "d\\x.dat", "NOBODY");
    EXPECT_EQ(line.pSchedule->GetEntries("NOBODY"), nullptr);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{0, 0}));
    EXPECT_EQ(line.States("T2"), (std::vector<int>{1}));
    line.doc.m_Clock = At(9);
    line.Step();
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0})) << "the second waits for the report";
    NotifyConnectedInTracks(line.pT1);
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 0}));
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 1}));
    NotifyConnectedInTracks(line.pT1);
    EXPECT_EQ(line.Cursor("T1"), -1);
    line.pSchedule->ResetSchedule();
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0})) << "released again from the first";
    // The document's reset command on the selected in-track does the same.
    NotifyConnectedInTracks(line.pT1);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 1}));
    line.doc.SelectElement(line.pSchedule);
    ASSERT_TRUE(line.doc.OnCreationCommand(33638));
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0}));
}

TEST(CGLInTrack, AddingKeepsTheEntryInProgressAndDueTimesLieOnTheStartDay)
{
    SInTrackLine line;
    line.pSchedule->AddScheduleEntry(At(8), "d\\a.dat", "T1");
    line.Step();
    ASSERT_EQ(line.States("T1"), (std::vector<int>{1}));
    // Dated two days later, but due at 8:30 of the start day.
    line.pSchedule->AddScheduleEntry(At(8, 30, 7), "d\\b.dat", "T1");
    EXPECT_EQ(line.Cursor("T1"), 0);
    NotifyConnectedInTracks(line.pT1);
    line.doc.m_Clock = At(8, 30);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 1}));
    const auto& entries = *line.pSchedule->GetEntries("T1");
    EXPECT_EQ(entries[1]->m_strDateText, "01/07/2026");
    EXPECT_EQ(entries[1]->m_strTimeText, "08:30:00");
    EXPECT_EQ(line.pSchedule->ResetForRun(), 1);
    EXPECT_EQ(line.pSchedule->GetEntries("T1"), nullptr);
}

// The run reset empties the schedule, clears the in-track's active mark and resets the devices it
// holds on "ControlConnect1", not other elements.
TEST(CGLInTrack, TheRunResetEmptiesTheScheduleAndResetsItsTargets)
{
    SInTrackLine line;
    auto* pOther = Add<CTarget>(line.doc, "OTHER");
    line.pSchedule->AddScheduleEntry(At(8), "d\\a.dat", "T1");
    line.pSchedule->AddScheduleEntry(At(9), "d\\b.dat", "T2");
    line.Step();
    ASSERT_EQ(line.States("T1"), (std::vector<int>{1}));
    EXPECT_EQ(line.pSchedule->m_bLighten, 1) << "active while a released entry is in progress";
    for (CGLElement* p : {static_cast<CGLElement*>(line.pT1), static_cast<CGLElement*>(line.pT2),
                          static_cast<CGLElement*>(pOther)})
        p->SetFlagWord(0, 1u); // a mark of the run
    EXPECT_EQ(line.pSchedule->ResetForRun(), 1);
    EXPECT_EQ(line.pSchedule->GetEntries("T1"), nullptr);
    EXPECT_EQ(line.pSchedule->GetEntries("T2"), nullptr);
    EXPECT_EQ(line.Cursor("T1"), -2) << "no cursor is left";
    EXPECT_EQ(line.pSchedule->m_bLighten, 0);
    EXPECT_EQ(line.pT1->GetFlagWord(0), 0u) << "its targets are reset with it";
    EXPECT_EQ(line.pT2->GetFlagWord(0), 0u);
    EXPECT_EQ(pOther->GetFlagWord(0), 1u) << "an element it does not hold is left alone";
    line.doc.m_Clock = At(10);
    line.Step();
    EXPECT_TRUE(line.pT1->m_Paths.empty() && line.States("T2").empty());
}

TEST(CGLInTrack, ReleasedPathsJoinFolderAndName)
{
    struct
    {
        const char* pszPath;
        const char* pszReleased;
    } const aCases[] = {
        {"a.dat", "\\a.dat"},
        {"C:\\data\\a.dat", "C:\\data\\a.dat"},
        {"/tmp/orders/a.xml", "/tmp/orders/a.xml"}, // a path of this machine names the same file
    };
    for (const auto& c : aCases)
    {
        SInTrackLine line;
        line.pSchedule->AddScheduleEntry(At(8), c.pszPath, "T1");
        EXPECT_EQ(CGLInTrack::EntryPath(*line.pSchedule->GetEntries("T1")->front()), c.pszReleased);
    }
}

TEST(CGLInTrack, ASourceThatCannotLoadItsFileGetsNothingFurtherUntilTheCursorsAreRebuilt)
{
    CScopedMessageRecorder recorder; // the source's message about the missing file
    SInTrackLine line;
    auto* pSource = Add<CGLSpecialPartSource>(line.doc, "SRC");
    AddNamedConnectionPair("ControlConnect1", line.pSchedule, pSource);
    line.pSchedule->AddScheduleEntry(At(8), "no-such-folder\\missing.txt", "SRC");
    line.pSchedule->AddScheduleEntry(At(8), "no-such-folder\\next.txt", "SRC");
    line.Step();
    EXPECT_EQ(line.States("SRC"), (std::vector<int>{3, 0}));
    EXPECT_EQ(line.Cursor("SRC"), 0) << "the cursor stays on the failed entry";
    EXPECT_EQ(line.pSchedule->m_bLighten, 0);
    line.Step();
    NotifyConnectedInTracks(pSource); // a failed entry is not advanced
    line.Step();
    EXPECT_EQ(line.States("SRC"), (std::vector<int>{3, 0}));
    EXPECT_EQ(line.Cursor("SRC"), 0);
    // Adding an entry rebuilds the cursors, and the rebuild skips the failed entry.
    line.pSchedule->AddScheduleEntry(At(9), "no-such-folder\\late.txt", "SRC");
    EXPECT_EQ(line.Cursor("SRC"), 1);
}

// Due times lie on the start day: once the clock has passed midnight every remaining entry is due
// at the next step; a target that reports before its entry is released has it done all the same.
TEST(CGLInTrack, PastMidnightEveryRemainingEntryIsDueAndAnEarlyReportEndsTheEntry)
{
    SInTrackLine line;
    line.pSchedule->AddScheduleEntry(At(23, 30), "d\\a.dat", "T1");
    line.pSchedule->AddScheduleEntry(At(10), "d\\b.dat", "T1");
    line.pSchedule->AddScheduleEntry(At(23, 59), "d\\c.dat", "T2");
    line.pSchedule->AddScheduleEntry(At(23, 59), "d\\d.dat", "T2");
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{0, 0}));
    NotifyConnectedInTracks(line.pT2);
    EXPECT_EQ(line.States("T2"), (std::vector<int>{2, 0})) << "reported before its release";
    EXPECT_EQ(line.Cursor("T2"), 1);
    line.doc.m_Clock = At(0, 10, 6);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0}));
    EXPECT_EQ(line.States("T2"), (std::vector<int>{2, 1}));
    NotifyConnectedInTracks(line.pT1);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 1}));
}

// Saved with an entry in progress and opened again, the schedule goes on as the unsaved copy
// does: the entry in progress stays current, the next one is due at its time of the start day.
// So too when the in-track was selected as the model was saved (as it is for its schedule reset),
// which puts its record ahead of the model's start date in the file.
TEST(CGLInTrack, AModelSavedMidScheduleGoesOnAsTheUnsavedCopy)
{
    struct SWay
    {
        bool bReopen, bSelected;
    } const aWays[] = {{false, false}, {true, false}, {true, true}};
    std::vector<std::string> aRuns[3];
    for (std::size_t nWay = 0; nWay < 3; ++nWay)
    {
        const bool bReopen = aWays[nWay].bReopen;
        SCOPED_TRACE(nWay);
        CClockDoc doc;
        RegisterInTrackClasses(CRuntimeRegistry::Global());
        doc.SetStartDate(At(8));
        doc.m_Clock = At(8);
        auto* pSchedule = Add<CGLInTrack>(doc, "SCHED");
        // Targets of a class the model reader knows; any element can be one.
        for (const char* pszTarget : {"T1", "T2"})
            AddNamedConnectionPair("ControlConnect1", pSchedule, Add<CGLInTrack>(doc, pszTarget));
        pSchedule->AddScheduleEntry(At(8), "d\\a.dat", "T1");
        pSchedule->AddScheduleEntry(At(9), "d\\b.dat", "T1");
        pSchedule->AddScheduleEntry(At(10), "d\\c.dat", "T2");
        pSchedule->TransferStep(0.1f, 0, nullptr);
        if (aWays[nWay].bSelected)
            doc.SelectElement(pSchedule);

        CClockDoc opened;
        std::string strError;
        auto* pRun = static_cast<CClockDoc*>(RunOnAsSavedOrNot(doc, opened, bReopen, strError));
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRunSchedule = dynamic_cast<CGLInTrack*>(pRun->FindElementByName("SCHED"));
        ASSERT_NE(pRunSchedule, nullptr);
        std::vector<std::string>& aRun = aRuns[nWay];
        auto note = [&](const char* pszWhen)
        {
            std::string s = pszWhen;
            for (const char* pszTarget : {"T1", "T2"})
                for (const auto& e : *pRunSchedule->GetEntries(pszTarget))
                    s += " " + std::to_string(e->m_nNumber);
            aRun.push_back(s);
        };
        note("saved");
        pRun->m_Clock = At(8, 30);
        pRunSchedule->TransferStep(0.1f, 0, nullptr);
        NotifyConnectedInTracks(pRun->FindElementByName("T1"));
        pRunSchedule->TransferStep(0.1f, 0, nullptr);
        note("8:30");
        pRun->m_Clock = At(9);
        pRunSchedule->TransferStep(0.1f, 0, nullptr);
        note("9:00");
        pRun->m_Clock = At(10);
        pRunSchedule->TransferStep(0.1f, 0, nullptr);
        note("10:00");
    }
    EXPECT_EQ(aRuns[0],
              (std::vector<std::string>{"saved 1 0 0", "8:30 2 0 0", "9:00 2 1 0", "10:00 2 1 1"}));
    EXPECT_EQ(aRuns[1], aRuns[0]);
    EXPECT_EQ(aRuns[2], aRuns[0]) << "saved while selected";
}

TEST(CGLOrderScheduler, OrdersAreReleasedAtTheirStartTimesOneAfterTheOther)
{
    SOrderLine line;
    line.pT1->m_nAnswer = -1; // started and done at once
    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "T1", "ID1");
    line.pSchedule->AddOrder(At(8), false, "o\\2.xml", "T1", "ID2");
    line.pSchedule->AddOrder(At(10), false, "o\\3.xml", "T1", "ID3");
    line.Step();
    EXPECT_EQ(line.pT1->m_Paths, (std::vector<std::string>{"o\\1.xml", "o\\2.xml"}))
        << "the next due order goes out in the same step";
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 2, 0}));
    line.doc.m_Clock = At(10);
    line.Step();
    EXPECT_EQ(line.Cursor("T1"), -1);
    // A done order queued again goes out at once (the start time it copied has passed).
    line.pT1->m_nAnswer = 1;
    EXPECT_TRUE(line.pSchedule->RequeueOrder("T1", "ID2"));
    EXPECT_FALSE(line.pSchedule->RequeueOrder("T1", "NONE"));
    EXPECT_FALSE(line.pSchedule->RequeueOrder("T2", "ID2"));
    line.Step();
    EXPECT_EQ(line.pT1->m_Paths.back(), "o\\2.xml");
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 2, 2, 1}));
}

TEST(CGLOrderScheduler, AnEmptyTargetGivesEveryTargetItsOwnOrder)
{
    CScopedMessageRecorder recorder;
    SOrderLine line;
    line.pT2->m_nAnswer = 0; // refuses
    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "", "ID1");
    line.pSchedule->AddOrder(At(8), false, "o\\2.xml", "T2", "ID2");
    line.pSchedule->AddOrder(At(8), false, "o\\3.xml", "GHOST", "ID3");
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "OrderSubDevice 名:[GHOST] 不存在。");
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1}));
    EXPECT_EQ(line.States("T2"), (std::vector<int>{3, 0}));
    line.Step();
    EXPECT_EQ(line.pT2->m_Paths.size(), 1u) << "a failed order stays current";
    NotifyConnectedOrderSchedulers(line.pT2);
    EXPECT_EQ(line.States("T2"), (std::vector<int>{2, 0}));
    line.pT2->m_nAnswer = 1;
    line.Step();
    EXPECT_EQ(line.States("T2"), (std::vector<int>{2, 1}));
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1}));
}

// A right click on an order scheduler shows popup 3 of its menu resource, 446; the in-track it
// derives from has a menu of its own (popup 5 of 458).
TEST(CGLOrderScheduler, ARightClickShowsPopupThreeOfMenu446)
{
    SOrderLine line;
    CScopedMenuRecorder menus;
    line.pSchedule->ShowContextMenu();
    SInTrackLine inTrack;
    inTrack.pSchedule->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 446u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 3);
    EXPECT_EQ(menus.GetTracked()[1].m_pMenu->GetSource().m_nMenuId, 458u);
    EXPECT_EQ(menus.GetTracked()[1].m_pMenu->GetSource().m_nPosition, 5);
}

// A target of the model that is not connected gets nothing, without a message; a target gone when
// its order is due leaves the order waiting, offered again at every step; a schedule reset
// releases the orders again at their own start times.
TEST(CGLOrderScheduler, UnconnectedAndMissingTargetsAndAResetSchedule)
{
    CScopedMessageRecorder recorder;
    SOrderLine line;
    Add<CTarget>(line.doc, "LOOSE");
    line.pSchedule->AddOrder(At(8), false, "o\\0.xml", "LOOSE", "ID0");
    EXPECT_EQ(line.pSchedule->GetEntries("LOOSE"), nullptr);
    EXPECT_EQ(recorder.GetCount(), 0u);

    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "T1", "ID1");
    line.pSchedule->AddOrder(At(9), false, "o\\2.xml", "T1", "ID2");
    ASSERT_EQ(line.pT1->Rename("RENAMED", 0), 1);
    line.Step();
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{0, 0}));
    ASSERT_EQ(line.pT1->Rename("T1", 0), 1);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0}));
    EXPECT_EQ(line.pT1->m_Paths, (std::vector<std::string>{"o\\1.xml"}));

    NotifyConnectedOrderSchedulers(line.pT1);
    line.doc.m_Clock = At(9);
    line.Step();
    NotifyConnectedOrderSchedulers(line.pT1);
    EXPECT_EQ(line.Cursor("T1"), -1);
    line.pSchedule->ResetSchedule();
    line.doc.m_Clock = At(8, 30);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1, 0}));
    NotifyConnectedOrderSchedulers(line.pT1);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 0})) << "due at its start time, 9:00";
    line.doc.m_Clock = At(9);
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 1}));
}

// A due order is offered at every step until its device answers that it takes it; a device
// deleted meanwhile is missed until an element of its name is there again, which then gets it.
TEST(CGLOrderScheduler, ADueOrderIsOfferedUntilTakenAndGoesToADeviceMadeAgainUnderItsName)
{
    SOrderLine line;
    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "T1", "ID1");
    line.pT1->m_nAnswer = 7; // not yet
    for (int i = 0; i < 3; ++i)
        line.Step();
    EXPECT_EQ(line.pT1->m_Paths.size(), 3u);
    EXPECT_EQ(line.States("T1"), (std::vector<int>{0}));
    line.pT1->m_nAnswer = 1;
    line.Step();
    EXPECT_EQ(line.States("T1"), (std::vector<int>{1}));
    EXPECT_EQ(line.pT1->m_Paths.size(), 4u);

    line.pSchedule->AddOrder(At(8), false, "o\\2.xml", "T2", "ID2");
    line.doc.RemoveElement(line.pT2, 1);
    line.Step();
    line.Step();
    EXPECT_EQ(line.States("T2"), (std::vector<int>{0}));
    CTarget* pAgain = Add<CTarget>(line.doc, "T2");
    line.Step();
    EXPECT_EQ(line.States("T2"), (std::vector<int>{1}));
    EXPECT_EQ(pAgain->m_Paths, (std::vector<std::string>{"o\\2.xml"}));
}

TEST(CGLOrderScheduler, ANowOrderWaitsForTheSimulatedClockToReachTheComputers)
{
    SOrderLine line;
    line.pT1->m_nAnswer = 2; // not yet: offered again at every step
    line.pSchedule->AddOrder(At(8), true, "o\\1.xml", "T1", "ID1");
    line.Step();
    EXPECT_TRUE(line.pT1->m_Paths.empty());
    line.doc.m_Clock = CDateTime(CDateTime::GetCurrentTime().m_dt + 0.01);
    line.Step();
    line.Step();
    EXPECT_EQ(line.pT1->m_Paths.size(), 2u);
    EXPECT_EQ(line.States("T1"), (std::vector<int>{0}));
}

TEST(CGLOrderScheduler, RecordsRoundTripAndNewerOnesAreRefused)
{
    struct
    {
        int nVersion;
        int nOptionRead;
    } const aCases[] = {{2, 7}, {1, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SOrderLine line;
        line.pSchedule->SetOptionWord(7);
        line.pSchedule->AddOrder(At(9), false, "o\\1.xml", "T1", "ID1");
        line.pSchedule->AddOrder(At(9), false, "o\\2.xml", "T1", "ID2");
        line.pSchedule->SetRecordVersion(c.nVersion);
        CArchive out;
        out.WriteObject(line.pSchedule);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLOrderScheduler> pCopy(
            dynamic_cast<CGLOrderScheduler*>(in.ReadObject(RUNTIME_CLASS(CGLOrderScheduler))));
        LeaveLoadedToTest(in, {pCopy.get()});
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetOptionWord(), c.nOptionRead);
        const auto* pEntries = pCopy->GetEntries("T1");
        ASSERT_NE(pEntries, nullptr);
        ASSERT_EQ(pEntries->size(), 2u);
        EXPECT_EQ((*pEntries)[1]->m_strKey, "ID2");
        EXPECT_EQ((*pEntries)[1]->m_Arrival, At(9));
        ASSERT_NE(pCopy->GetCursor("T1"), nullptr);
        EXPECT_EQ(pCopy->GetCursor("T1")->due, At(9));
    }
    for (int nWhich : {0, 1})
    {
        SCOPED_TRACE(nWhich);
        SOrderLine line;
        CArchive out;
        if (nWhich == 0)
        {
            line.pSchedule->SetRecordVersion(CGLOrderScheduler::ORDER_SCHEDULER_VERSION + 1);
            out.WriteObject(line.pSchedule);
        }
        else
        {
            auto* pInTrack = Add<CGLInTrack>(line.doc, "IT");
            pInTrack->SetRecordVersion(CGLInTrack::IN_TRACK_VERSION + 1);
            out.WriteObject(pInTrack);
        }
        CArchive in(out.GetBuffer());
        EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLElement)), CArchiveException);
        LeaveLoadedToTest(in);
    }
}

TEST(CGLInTrack, OlderRecordsReadWithTheirRepairs)
{
    SInTrackLine line;
    line.pSchedule->SetHeight(5.0f);
    line.pSchedule->AddScheduleEntry(At(9), "d\\a.dat", "T1");
    line.pSchedule->SetColor2R(0.3f);
    line.pSchedule->SetColor2G(0.4f);
    line.pSchedule->SetColor2B(0.5f);
    for (int nVersion : {1, 2, 3})
    {
        SCOPED_TRACE(nVersion);
        line.pSchedule->SetRecordVersion(nVersion);
        CArchive out;
        out.WriteObject(line.pSchedule);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLInTrack> pCopy(
            dynamic_cast<CGLInTrack*>(in.ReadObject(RUNTIME_CLASS(CGLInTrack))));
        LeaveLoadedToTest(in, {pCopy.get()});
        ASSERT_NE(pCopy, nullptr);
        EXPECT_FLOAT_EQ(pCopy->GetHeight(), nVersion < 2 ? 0.5f : 5.0f);
        EXPECT_EQ(pCopy->GetEntries("T1") != nullptr, nVersion >= 3);
        // Records before the second version held no second colour of their own: it is the
        // in-track's default red.
        const bool bOld = nVersion < 2;
        EXPECT_FLOAT_EQ(pCopy->GetColor2R(), bOld ? 0.8f : 0.3f);
        EXPECT_FLOAT_EQ(pCopy->GetColor2G(), bOld ? 0.1f : 0.4f);
        EXPECT_FLOAT_EQ(pCopy->GetColor2B(), bOld ? 0.1f : 0.5f);
    }
}

// The instruction command RESCHEDULE takes the target from its TaskMaster argument and the order
// id from its OrderID argument, and fails the line when the scheduler refuses.
TEST(CGLOrderScheduler, TheRescheduleCommandRequeuesThroughTheScheduler)
{
    CScopedMessageRecorder recorder;
    SOrderLine line;
    line.doc.SetBatchRun(1);
    line.pT1->m_nAnswer = -1;
    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "T1", "ID1");
    line.Step();
    CGLInstructionListMan worker;
    worker.m_strName = "ILM_1";
    worker.m_pDocument = &line.doc;
    CInstructionCommandTable table(worker);
    const auto run = [&](const std::string& strText)
    {
        std::string strKeyword;
        std::vector<std::string> args;
        SplitCommandAndArgs(strText, ",", strKeyword, args);
        CMessage command;
        command.SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(command, args);
        try
        {
            table.ExecuteLine(command);
            return true;
        }
        catch (const SIM_ERR&)
        {
            return false;
        }
    };
    EXPECT_TRUE(run("RESCHEDULE, SCHED, T1, ID1"));
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 0}));
    EXPECT_FALSE(run("RESCHEDULE, SCHED, T1, NONE")) << "no such order";
    EXPECT_FALSE(run("RESCHEDULE, T1, T1, ID1")) << "not an order scheduler";
}

// A device held by a plain in-track and by an order scheduler: the report of a finished order
// file reaches the order scheduler only; the report of finished work reaches both.
TEST(CGLOrderScheduler, AFinishedOrderFileIsToldToOrderSchedulersOnly)
{
    SOrderLine line;
    auto* pInTrack = Add<CGLInTrack>(line.doc, "TRACK");
    AddNamedConnectionPair("ControlConnect1", pInTrack, line.pT1);
    pInTrack->AddScheduleEntry(At(8), "d\\a.dat", "T1");
    pInTrack->AddScheduleEntry(At(8), "d\\b.dat", "T1");
    line.pSchedule->AddOrder(At(8), false, "o\\1.xml", "T1", "ID1");
    line.pSchedule->AddOrder(At(8), false, "o\\2.xml", "T1", "ID2");
    line.Step();
    pInTrack->TransferStep(0.1f, 0, nullptr);
    auto inTrackStates = [&]
    {
        std::vector<int> out;
        for (const auto& e : *pInTrack->GetEntries("T1"))
            out.push_back(e->m_nNumber);
        return out;
    };
    ASSERT_EQ(inTrackStates(), (std::vector<int>{1, 0}));
    ASSERT_EQ(line.States("T1"), (std::vector<int>{1, 0}));
    NotifyConnectedOrderSchedulers(line.pT1);
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 0}));
    EXPECT_EQ(inTrackStates(), (std::vector<int>{1, 0})) << "a plain in-track is not told";
    line.Step();
    NotifyConnectedInTracks(line.pT1);
    EXPECT_EQ(inTrackStates(), (std::vector<int>{2, 0}));
    EXPECT_EQ(line.States("T1"), (std::vector<int>{2, 2}));
}

// A new scheduler takes the in-track's defaults with the "InTrack" section, then its own size,
// then its "XML Scheduler" section; a profile without that section gets it started with the
// scheduler's own size (not an in-track's), and the in-track's section keeps the in-track's.
TEST(CGLOrderScheduler, ANewSchedulerStartsItsProfileSectionWithItsOwnDefaults)
{
    struct Case
    {
        const char* pszProfile;
        float fLength, fHeight, fColor1Red;
    };
    const Case cases[] = {
        {"[Other]\nKey=1\n", 0.5f, 0.8f, 0.1f},
        {"[InTrack]\nColor_1_Red=255\nLength=3.000000\n", 0.5f, 0.8f, 1.0f},
        {"[XML Scheduler]\nLength=1.500000\n", 1.5f, 0.8f, 0.1f},
    };
    for (const Case& c : cases)
    {
        CTempFolder folder;
        SetProfileFileName(folder.Write("qoremu.ini", c.pszProfile));
        for (int i = 0; i < 2; ++i)
        {
            CGLOrderScheduler scheduler;
            EXPECT_FLOAT_EQ(scheduler.GetLength(), c.fLength) << c.pszProfile << i;
            EXPECT_FLOAT_EQ(scheduler.GetWidth(), 0.5f) << c.pszProfile << i;
            EXPECT_FLOAT_EQ(scheduler.GetHeight(), c.fHeight) << c.pszProfile << i;
            EXPECT_NEAR(scheduler.GetColor1R(), c.fColor1Red, 1.0f / 255.0f) << c.pszProfile;
            EXPECT_NEAR(scheduler.GetColor2R(), 0.8f, 1.0f / 255.0f) << c.pszProfile << i;
        }
        CGLInTrack track;
        EXPECT_FLOAT_EQ(track.GetHeight(), 0.1f) << c.pszProfile;
        EXPECT_FLOAT_EQ(track.GetWidth(), 1.0f) << c.pszProfile;
        SetProfileFileName("");
    }
}

// An in-track placed by its command is named "IN_TRACK_..." and has the in-track's own size,
// colours and bar code; it starts an empty "InTrack" section with them (colours as 0 to 255
// without fraction), and the next one placed takes what the section then holds.
TEST(CGLInTrack, APlacedInTrackHasItsOwnDefaultsAndStartsItsProfileSection)
{
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    FlushProfileCache();
    SetProfileFileName(strProfile);
    auto placeInTrack = [](CQoremuDoc& doc) -> CGLElement*
    {
        if (!doc.OnCreationCommand(33101))
            return nullptr;
        doc.ExecutePlacement();
        return doc.GetElementCount() == 1 ? doc.GetElements().front() : nullptr;
    };
    {
        CQoremuDoc doc;
        CGLElement* p = placeInTrack(doc);
        ASSERT_NE(dynamic_cast<CGLInTrack*>(p), nullptr);
        EXPECT_EQ(p->GetName().rfind("IN_TRACK_", 0), 0u) << p->GetName();
        EXPECT_FLOAT_EQ(p->GetLength(), 2.0f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.1f);
        EXPECT_FLOAT_EQ(p->GetColor1R(), 0.1f);
        EXPECT_FLOAT_EQ(p->GetColor1G(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetColor1B(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetColor2R(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetColor2G(), 0.1f);
        EXPECT_FLOAT_EQ(p->GetColor2B(), 0.1f);
        EXPECT_EQ(p->GetBarCode(), "barcode001");
    }
    const std::pair<const char*, const char*> written[] = {
        {"Length", "2.000000"}, {"Height", "0.100000"},   {"Width", "1.000000"},
        {"Color_1_Red", "25"},  {"Color_1_Green", "204"}, {"Color_1_Blue", "204"}};
    for (const auto& [pszKey, pszValue] : written)
        EXPECT_EQ(GetProfileString(strProfile, "InTrack", pszKey, ""), pszValue) << pszKey;
    WriteProfileString(strProfile, "InTrack", "Length", "3.5");
    WriteProfileString(strProfile, "InTrack", "Color_1_Green", "0");
    {
        CQoremuDoc doc;
        CGLElement* p = placeInTrack(doc);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetLength(), 3.5f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetColor1G(), 0.0f);
    }
    SetProfileFileName("");
    FlushProfileCache();
}

// An order scheduler placed by its command is named "XML_SCHEDULER_..." and has its own size
// over the in-track's colours; it starts an empty "XML Scheduler" section with its size ("%-f")
// and both colours (0 to 255 without fraction), and no third colour.
TEST(CGLOrderScheduler, APlacedSchedulerIsNamedForItsKindAndStartsItsProfileSection)
{
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    FlushProfileCache();
    SetProfileFileName(strProfile);
    {
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(33651));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGLOrderScheduler*>(doc.GetElements().front());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind("XML_SCHEDULER_", 0), 0u) << p->GetName();
        EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 0.5f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.8f);
        EXPECT_EQ(p->GetOptionWord(), 0);
    }
    const std::pair<const char*, const char*> written[] = {
        {"Length", "0.500000"},  {"Height", "0.800000"},    {"Width", "0.500000"},
        {"Color_1_Red", "25"},   {"Color_1_Green", "204"},  {"Color_1_Blue", "204"},
        {"Color_2_Red", "204"},  {"Color_2_Green", "25"},   {"Color_2_Blue", "25"},
        {"Color_3_Red", "none"}, {"Color_3_Green", "none"}, {"Color_3_Blue", "none"}};
    for (const auto& [pszKey, pszValue] : written)
        EXPECT_EQ(GetProfileString(strProfile, "XML Scheduler", pszKey, "none"), pszValue)
            << pszKey;
    SetProfileFileName("");
    FlushProfileCache();
}

TEST(CGLInTrack, ADeletedScheduleTellsTheDeviceHoldingIt)
{
    class CHolder : public CGLElement
    {
    public:
        void OnElementDeleted(CGLElement* pGone) override { m_Gone.push_back(pGone); }
        std::vector<const void*> m_Gone;
    };
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    for (int bScheduler = 0; bScheduler < 2; ++bScheduler)
    {
        CQoremuDoc doc;
        CHolder holder;
        CGLInTrack* p = bScheduler ? new CGLOrderScheduler : new CGLInTrack;
        p->SetDocument(&doc);
        p->m_pParentDevice = &holder;
        const void* pWas = p;
        delete p;
        ASSERT_EQ(holder.m_Gone.size(), 1u) << bScheduler;
        EXPECT_EQ(holder.m_Gone[0], pWas) << bScheduler;
    }
}

// The in-track lists the element's properties without the second and third colour and Form, then
// BarCode and Destination; the order scheduler lists the same. Their standard lists leave out
// Speed, BarCode, Form and the third colour, the in-track the second colour as well.
TEST(CGLInTrack, PropertyListsOfTheInTrackAndTheOrderScheduler)
{
    auto names = [](const CPropertyList& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i)->GetName());
        return out;
    };
    auto without = [](std::vector<std::string> v, const std::vector<std::string>& gone)
    {
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const std::string& s)
                               { return std::find(gone.begin(), gone.end(), s) != gone.end(); }),
                v.end());
        return v;
    };
    SInTrackLine line;
    auto* pScheduler = Add<CGLOrderScheduler>(line.doc, "XS");
    CPropertyList element;
    line.pSchedule->CGLElement::AddClassProperties(element);
    std::vector<std::string> expected = without(
        names(element), {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"});
    expected.push_back("BarCode");
    expected.push_back("Destination");
    for (CGLInTrack* p : {line.pSchedule, static_cast<CGLInTrack*>(pScheduler)})
    {
        CPropertyList own;
        p->AddClassProperties(own);
        EXPECT_EQ(names(own), expected) << p->GetName();
    }
    CPropertyList standard, inTrack, scheduler;
    BuildStandardProperties(standard); // the standard set
    line.pSchedule->GetStandardProperties(inTrack);
    pScheduler->GetStandardProperties(scheduler);
    EXPECT_EQ(names(inTrack),
              without(names(standard), {"Speed", "BarCode", "Form", "Color2", "Color3"}));
    EXPECT_EQ(names(scheduler), without(names(standard), {"Speed", "BarCode", "Form", "Color3"}));
}
