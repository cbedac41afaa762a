/*
 * Drives a batch operator through its life: records are added from file names, announced, started
 * by key or by number, edited, reset, saved and read back. A record moves from status 1 (ready) to
 * 2 (announced and waiting) to 3 (started), and the tests watch each move through the document's
 * trace, a log shared by the connected listeners and the results handed to a manager. The
 * SOperator fixture wires these together through named connections and fixes the simulation time,
 * so stamps can be compared as plain text. The archive tests write current or hand-built old
 * records into memory and read them back as the current classes. The last tests use a real
 * schedule manager with a result file, and the type defaults file.
 */
#include "control/GLBatchOperator.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// These descriptors carry a class name, a schema number, no create function and a base. They let a
// simple test element answer with the name of a class without building that class.
const CRuntimeClass kHojyuuClass = {"CGLPickingHojyuuJM", 1, nullptr, RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kRouterClass = {"CGLPickingJobRequestRouter", 1, nullptr,
                                    RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kManagerClass = {"CGLBatchDeviceManager", 1, nullptr,
                                     RUNTIME_CLASS(CGLElement)};

// An element of a given registered class name.
class CNamedClassElement : public CGLElement
{
public:
    // The name is set in the body because m_strName belongs to the base class and cannot appear in
    // this initializer list. The descriptor is kept by pointer, so it must outlive the element;
    // the ones used here are namespace constants.
    CNamedClassElement(const CRuntimeClass* pClass, const std::string& strName) : m_pClass(pClass)
    {
        m_strName = strName;
    }
    const CRuntimeClass* GetRuntimeClass() const override { return m_pClass; }
    const CRuntimeClass* m_pClass;
};

// A schedule manager stand-in: records the results it is given.
class CResultManager : public CNamedClassElement, public CBatchResultReceiver
{
public:
    CResultManager() : CNamedClassElement(&kManagerClass, "MANAGER") {}
    void UpdateBatchResult(const std::string& strId, const std::string& strStart,
                           const std::string& strEnd) override
    {
        // One joined text per result lets a single comparison check id, start, end and the order
        // of arrival, as in "R0|08:00|01/15/2004 08:30".
        m_Results.push_back(strId + "|" + strStart + "|" + strEnd);
    }
    std::vector<std::string> m_Results;
};

// A ControlConnect target: records the batch files it hears of, in a shared log.
class CListener : public CGLElement
{
public:
    // The log is held by reference, so several listeners can write to one vector and the order
    // between them stays visible. That vector must outlive the listener.
    CListener(const std::string& strName, std::vector<std::string>& log) : m_Log(log)
    {
        m_strName = strName;
    }
    int OnBatchStarted(const std::string& strPath) override
    {
        m_Log.push_back(m_strName + ":" + strPath);
        return 1;
    }
    int ResetForRun() override
    {
        ++m_nResets;
        return 1;
    }
    std::vector<std::string>& m_Log;
    int m_nResets = 0;
};

// A wired operator with three ready records and their rows. Member order matters: doc precedes op,
// which points to it, and log precedes the listeners that refer to it, so each is destroyed after
// its users.
struct SOperator
{
    SOperator()
    {
        op.m_pDocument = &doc;
        op.m_strName = "OPERATOR";
        doc.m_SimulationTime = CDateTime(2004, 1, 15, 8, 30, 0);
        // ControlConnect2 is connected before ControlConnect1 on purpose: a log that reads FIRST,
        // SECOND then shows that notices follow the connection names and not the order of wiring.
        AddNamedConnectionPair("ControlConnect2", &op, &second);
        AddNamedConnectionPair("ControlConnect1", &op, &first);
        // Here the operator is the second end of the pair: the manager owns the outgoing side,
        // while on the ControlConnect pairs the operator does.
        AddNamedConnectionPair("BatchScheduleControl", &manager, &op);
        // The three names differ only in their first digit: "E2234567" gives the keys 2, 23, 45
        // and 67. The first key alone therefore picks the record.
        for (const char* psz : {"X\\E1234567.csv", "X\\E2234567.csv", "X\\E3234567.csv"})
            op.AddBatchRecord(psz, "08:00");
        // Rows belong to records by index, so record 0 reports R0 and record 2 reports R2.
        op.CopyScheduleRows({{"R0"}, {"R1"}, {"R2"}});
    }
    // The destructor body runs before the members are destroyed, so the pairs are removed while
    // both ends still exist. Each removal repeats the name and the ends of its connection.
    ~SOperator()
    {
        RemoveNamedConnectionPair("ControlConnect2", &op, &second);
        RemoveNamedConnectionPair("ControlConnect1", &op, &first);
        RemoveNamedConnectionPair("BatchScheduleControl", &manager, &op);
    }
    CTestDocServices doc;
    CGLBatchOperator op;
    std::vector<std::string> log;
    CListener first{"FIRST", log}, second{"SECOND", log};
    CResultManager manager;
};
} // namespace

TEST(CGLBatchOperator, SplitsBatchFileNames)
{
    // The last six digits make three keys of two digits, and the one to three digits before them
    // make the first key. Seven digits give 1/23/45/67 and nine give 123/45/67/89; six or ten
    // digits, or a first letter other than E, are refused.
    struct
    {
        const char* pszName;
        bool bSplit;
        const char* pszParts;
        const char* pszTail;
    } const aCases[] = {
        {"C:\\data\\E1234567.csv", true, "1/23/45/67", "1234567.csv"},
        {"D:\\plan\\E12345678.csv", true, "12/34/56/78", "12345678.csv"},
        {"E123456789.csv", true, "123/45/67/89", "123456789.csv"},
        {"E1234567890.csv", false, "///", nullptr},
        {"X1234567.csv", false, "///", nullptr},
        {"E123456.csv", false, "///", nullptr},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::string a, b, d, e;
        EXPECT_EQ(SplitELocationCode(c.pszName, a, b, d, e), c.bSplit);
        // A refused name must leave the four outputs empty, which joins to "///".
        EXPECT_EQ(a + "/" + b + "/" + d + "/" + e, c.pszParts);
        // A null tail marks the refused names, for which StripCodePrefix is not called.
        if (c.pszTail != nullptr)
        {
            EXPECT_EQ(StripCodePrefix(c.pszName), c.pszTail);
        }
    }
    std::string strFolder, strName;
    // A name without a separator has an empty folder and is itself the whole file name.
    SplitFolderAndFileName("E1234567.csv", strFolder, strName);
    EXPECT_EQ(strFolder, "");
    EXPECT_EQ(strName, "E1234567.csv");
}

TEST(CGLBatchOperator, StartsAnnouncedBatchesByTheirKeysAndPassesTheirPathsOn)
{
    SOperator s;
    CNamedClassElement loader(&kRouterClass, "ROUTER");
    CGLElement plain;
    plain.m_strName = "PLAIN";
    // The call answers 1 although no batch starts, so the return value does not tell whether one
    // did; the status does.
    EXPECT_EQ(s.op.StartMatchingBatches("1", "23", "45", "67", &plain), 1);
    EXPECT_EQ(s.op.GetStatus(0), 1); // ready, not announced: nothing

    // Two picking-replenishment managers announce the first file: the first's request holds it,
    // the second's starts it.
    CNamedClassElement jm1(&kHojyuuClass, "JM1"), jm2(&kHojyuuClass, "JM2");
    s.op.AnnounceBatchFile("X\\E1234567.csv", &jm1);
    s.op.AnnounceBatchFile("X\\E1234567.csv", &jm2);
    EXPECT_EQ(s.op.GetStatus(0), 2);
    // Announcing leaves a trace entry of kind 19 that ends with the planned start time, and
    // starting leaves one of kind 20 that ends with the moment of the start.
    EXPECT_EQ(s.doc.m_Trace.back().m_nKind, 19);
    EXPECT_EQ(s.doc.m_Trace.back().m_strText, "X\\,E1234567.csv,OPERATOR,08:00");
    // JM1's request takes it off the pending requesters, but JM2 is still on the list, so the
    // record stays at 2. Both must ask before a picking-replenishment request starts the batch.
    s.op.StartMatchingBatches("1", "23", "45", "67", &jm1);
    EXPECT_EQ(s.op.GetStatus(0), 2);
    s.op.StartMatchingBatches("1", "23", "45", "67", &jm2);
    EXPECT_EQ(s.op.GetStatus(0), 3);
    EXPECT_EQ(s.doc.m_Trace.back().m_nKind, 20);
    // On this path the trace already carries the new stamp, taken from the document's simulation
    // time. StartBatchesByNumber traces the earlier stamp instead.
    EXPECT_EQ(s.doc.m_Trace.back().m_strText, "X\\,E1234567.csv,OPERATOR,01/15/2004 08:30");
    EXPECT_EQ(s.log, (std::vector<std::string>{"FIRST:X\\E1234567.csv", "SECOND:X\\E1234567.csv"}));
    EXPECT_EQ(s.manager.m_Results, (std::vector<std::string>{"R0|08:00|01/15/2004 08:30"}));

    // A router starts despite pending requesters; the third record reports row 2.
    s.op.AnnounceBatchFile("X\\E3234567.csv", &jm1);
    // JM1 has announced this file and has not asked for it, so a request from a
    // picking-replenishment manager would have to wait for it.
    s.op.StartMatchingBatches("3", "23", "45", "67", &loader);
    EXPECT_EQ(s.op.GetStatus(2), 3);
    EXPECT_EQ(s.manager.m_Results.back(), "R2|08:00|01/15/2004 08:30");

    // Status writes: ignored once announced, and above 1; -1 is taken.
    s.op.SetStatus(0, 1);
    EXPECT_EQ(s.op.GetStatus(0), 3);
    s.op.SetStatus(1, 2);
    EXPECT_EQ(s.op.GetStatus(1), 1);
    s.op.SetStatus(1, -1);
    EXPECT_EQ(s.op.GetStatus(1), -1);
    s.op.SetStatus(7, 0); // outside the records
    // Only waiting and started records keep theirs: one outside the table, as a damaged file
    // may bring, is made ready again.
    s.op.GetBatchInfoList()[1]->m_nStatus = 4;
    s.op.SetStatus(1, 1);
    EXPECT_EQ(s.op.GetStatus(1), 1);
    // Leaving -1 here gives the reset below an edited value to return to, distinct from the 1 that
    // a new record has.
    s.op.SetStatus(1, -1);

    // The run reset puts every record back as it was read or edited since, and resets
    // ControlConnect1.
    s.op.ResetForRun();
    // Record 0 was started and goes back to 1, while record 1 keeps the edited -1. The reset
    // restores each record's own base state and does not set one value for all.
    EXPECT_EQ(s.op.GetStatus(0), 1);
    EXPECT_EQ(s.op.GetStatus(1), -1);
    EXPECT_EQ(s.op.GetBatchInfoCount(), 3);
    EXPECT_EQ(s.first.m_nResets, 1);
    EXPECT_EQ(s.second.m_nResets, 0);
}

// Status written by name, as a rule or the property page writes it: a waiting or started batch
// keeps its status, nothing above 1 is taken, and the keys are read only.
TEST(CGLBatchOperator, StatusWrittenByNameFollowsTheTransitions)
{
    SOperator s;
    // A null announcer adds no pending requester, so the start of the third record below has
    // nobody to wait for.
    s.op.AnnounceBatchFile("X\\E2234567.csv", nullptr);
    s.op.AnnounceBatchFile("X\\E3234567.csv", nullptr);
    s.op.StartMatchingBatches("3", "23", "45", "67", nullptr);
    CMessageParam zero;
    zero.SetInt(0);
    // The number in a property name counts from 1 while the record index counts from 0: "Status1"
    // is record 0, and "AreaNo2" further down is GetAreaNo(1).
    ASSERT_TRUE(SetClassPropertyValue(&s.op, "Status1", zero));
    ASSERT_EQ((std::vector<int>{s.op.GetStatus(0), s.op.GetStatus(1), s.op.GetStatus(2)}),
              (std::vector<int>{0, 2, 3}));
    // The cases share one operator and run in order. The third expects 0 because Status1 was set
    // to 0 above, and the last two change that same record in turn.
    struct
    {
        const char* pszName;
        int nWrite;
        int nRead;
    } const aCases[] = {
        {"Status2", 1, 2},  // waiting: ignored
        {"Status3", 0, 3},  // started: ignored
        {"Status1", 2, 0},  // above 1: ignored
        {"Status1", 1, 1},  // made ready
        {"Status1", -1, -1} // any value up to 1
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszName) + "=" + std::to_string(c.nWrite));
        CMessageParam param;
        param.SetInt(c.nWrite);
        // The result of the write is not checked, since a refused value shows in what is read
        // back.
        SetClassPropertyValue(&s.op, c.pszName, param);
        CMessageParam back;
        ASSERT_TRUE(GetClassPropertyValue(&s.op, c.pszName, back));
        EXPECT_EQ(back.GetInt(), c.nRead);
    }
    CMessageParam key;
    ASSERT_TRUE(GetClassPropertyValue(&s.op, "AreaNo2", key));
    EXPECT_EQ(key.GetString(), "23");
    key.SetString("99");
    SetClassPropertyValue(&s.op, "AreaNo2", key);
    EXPECT_EQ(s.op.GetAreaNo(1), "23");
}

// A save in the middle of a run does not make the run's states the ones a reset returns to;
// a Status edit after loading does.
TEST(CGLBatchOperator, ResetReturnsToTheLoadedStatesAfterAMidRunSave)
{
    // Only the document of this fixture is used; the records under test belong to the separate
    // operators below.
    SOperator s;
    CGLBatchOperator op;
    op.m_pDocument = &s.doc;
    for (const char* psz : {"X\\E1234567.csv", "X\\E2234567.csv"})
        op.AddBatchRecord(psz, "08:00");
    CArchive model;
    model.WriteObject(&op);
    CArchive in(model.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchOperator)));
    auto* pLoaded = dynamic_cast<CGLBatchOperator*>(pRead.get());
    ASSERT_NE(pLoaded, nullptr);
    // The loaded operator needs its document set again before it can take the time of a start from
    // it.
    pLoaded->m_pDocument = &s.doc;
    // This edit comes after loading, so 0 becomes the state that record 1 returns to. The start of
    // record 0 below is a run state and must not.
    pLoaded->SetStatus(1, 0);
    pLoaded->AnnounceBatchFile("X\\E1234567.csv", nullptr);
    pLoaded->StartMatchingBatches("1", "23", "45", "67", nullptr);
    ASSERT_EQ(pLoaded->GetStatus(0), 3);
    CArchive saved;
    // The save happens while record 0 has status 3. If writing also refreshed the base states, the
    // reset would give 3 back instead of 1.
    saved.WriteObject(pLoaded);
    pLoaded->ResetForRun();
    EXPECT_EQ(pLoaded->GetStatus(0), 1);
    EXPECT_EQ(pLoaded->GetStatus(1), 0);
    // The reset clears the start stamp together with the status, so a record made ready again does
    // not look as if it had run.
    EXPECT_EQ(pLoaded->GetBatchInfoList()[0]->m_strStartedAt, "");
}

TEST(CGLBatchOperator, StartsByNumberInEveryAreaWithoutNotices)
{
    SOperator s;
    // This fourth record sits at index 3 while the fixture copied only three rows, so it can start
    // but has no row to report.
    s.op.AddBatchRecord("X\\E1994567.csv", "09:00"); // batch 1, area 99
    for (int i = 0; i < s.op.GetBatchInfoCount(); ++i)
        s.op.AnnounceBatchFile(s.op.GetBatchInfoList()[static_cast<std::size_t>(i)]->m_strFilePath,
                               nullptr);
    // Drops the entries of the announcements, so that the trace holds just the starts.
    s.doc.m_Trace.clear();
    // An empty area matches any area: batch 1 starts in area 23 and in area 99, while batch 2
    // keeps waiting.
    s.op.StartBatchesByNumber("1", "", nullptr);
    EXPECT_EQ(s.op.GetStatus(0), 3);
    EXPECT_EQ(s.op.GetStatus(1), 2);
    EXPECT_EQ(s.op.GetStatus(3), 3);
    // Starting by number does not call OnBatchStarted on the connected elements, unlike
    // StartMatchingBatches.
    EXPECT_TRUE(s.log.empty());
    // Each start is traced with the stamp the record had before it (none yet), then stamped
    // and reported; the fourth record has no row, so only the first is reported.
    ASSERT_EQ(s.doc.m_Trace.size(), 2u);
    EXPECT_EQ(s.doc.m_Trace[0].m_nKind, 20);
    EXPECT_EQ(s.doc.m_Trace[0].m_strText, "X\\,E1234567.csv,OPERATOR,");
    EXPECT_EQ(s.doc.m_Trace[1].m_strText, "X\\,E1994567.csv,OPERATOR,");
    EXPECT_EQ(s.op.GetBatchInfoList()[0]->m_strStartedAt, "01/15/2004 08:30");
    EXPECT_EQ(s.manager.m_Results, (std::vector<std::string>{"R0|08:00|01/15/2004 08:30"}));
    // The number fits record 1 but its area is 23, not 77, so an area that is given must match
    // too.
    s.op.StartBatchesByNumber("2", "77", nullptr);
    EXPECT_EQ(s.op.GetStatus(1), 2);
}

TEST(CGLBatchOperator, RecordsRoundTripAndNewerOnesAreRefused)
{
    CGLBatchOperator op;
    for (const char* psz : {"X\\E1234567.csv", "X\\E2234567.csv", "X\\E3234567.csv"})
        op.AddBatchRecord(psz, "08:00");
    op.CopyScheduleRows({{"R0"}, {"R1"}, {"R2"}});
    CNamedClassElement jm1(&kHojyuuClass, "JM1");
    // The announcement gives the saved record a waiting status and a pending requester, so the
    // round trip covers more than the values of a new record.
    op.AnnounceBatchFile("X\\E1234567.csv", &jm1);
    CArchive out;
    out.WriteObject(&op);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchOperator)));
    auto* pCopy = dynamic_cast<CGLBatchOperator*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetBatchInfoCount(), 3);
    EXPECT_EQ(pCopy->GetStatus(0), 2);
    // Requesters are stored by name and not as element references, so the list can be read without
    // JM1 being in the archive.
    EXPECT_EQ(pCopy->GetBatchInfoList()[0]->m_PendingRequesters, std::vector<std::string>{"JM1"});
    EXPECT_EQ(pCopy->GetPicking(1), "45");
    ASSERT_EQ(pCopy->GetRows().size(), 3u);
    EXPECT_EQ(pCopy->GetRows()[2]->m_aTexts[0], "R2");

    CGLBatchOperatorInfo info;
    CArchive ar;
    // The archive holds the version word and nothing else. The expected message can therefore come
    // only from a check made before the first field is read.
    ar << static_cast<std::int32_t>(7);
    CArchive newer(ar.GetBuffer());
    try
    {
        info.Serialize(newer);
        // Reached only if Serialize returns normally; an exception skips it.
        ADD_FAILURE() << "a record of version 7 is read";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_NE(std::string(e.what()).find("a CGLBatchOperatorInfo record of version 7; this "
                                             "program reads up to version 6."),
                  std::string::npos)
            << e.what();
    }
}

TEST(CGLBatchOperator, OlderBatchRecordsReadTheirOwnFields)
{
    // Each later version appends fields to the same beginning: version 1 ends after the status, 2
    // adds a text list, 3 a start time and a number, and 4 a text, a number and a stamp.
    struct
    {
        int nVersion;
        const char* pszStartTime; // read from version 3 on
    } const aCases[] = {{1, ""}, {2, ""}, {3, "08:00"}, {4, "08:00"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CArchive ar;
        ar << static_cast<std::int32_t>(c.nVersion);
        for (const char* psz : {"P\\E1234567.csv", "1", "23", "45", "67"})
            ar << std::string(psz);
        ar << static_cast<std::int32_t>(2);
        if (c.nVersion >= 2)
            ar.WriteStringList({"R"});
        // The 9 is a marker: a version 3 record must still show the start time as enabled with 1,
        // so this number has to be read past and not taken for that flag.
        if (c.nVersion >= 3)
            ar << std::string("08:00") << static_cast<std::int32_t>(9);
        if (c.nVersion >= 4)
            ar << std::string("T") << static_cast<std::int32_t>(0)
               << std::string("01/15/2004 08:30");
        CArchive in(ar.GetBuffer());
        CGLBatchOperatorInfo info;
        info.Serialize(in);
        // No bytes may remain. A reader that skipped a field of this version would leave some, and
        // the next object in a real archive would then be read from the wrong place.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(info.m_strTerminal, "67");
        EXPECT_EQ(info.m_nStatus, 2);
        EXPECT_EQ(info.m_strStartTime, c.pszStartTime);
        // The flag is read from version 4 on, where the 0 written above is taken; older records
        // get 1.
        EXPECT_EQ(info.m_bStartTimeEnabled, c.nVersion >= 4 ? 0 : 1);
        // The list written from version 2 on is consumed but does not become the pending
        // requesters, so "R" must not appear here.
        EXPECT_TRUE(info.m_PendingRequesters.empty());
    }
}

namespace
{
// The first schema of the two classes: an operator record without a version word, and batch
// records that end after their status.
// Only writing asks for a create function: the reader makes the current classes by name.
CObject* CreateNoOldRecord()
{
    return nullptr;
}
// Uses the name of the present operator class, so a record written under it is read back as a
// CGLBatchOperator, but with schema 1.
const CRuntimeClass kOldOperatorClass = {"CGLBatchOperator", VERSIONABLE_SCHEMA | 1,
                                         &CreateNoOldRecord, RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kOldInfoClass = {"CGLBatchOperatorInfo", VERSIONABLE_SCHEMA | 1,
                                     &CreateNoOldRecord, RUNTIME_CLASS(CObject)};

// Writes a batch record as version 1 did. Serialize only writes and does not look at the archive's
// direction, so this class must not be used for reading.
class COldBatchInfo : public CObject
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kOldInfoClass; }
    void Serialize(CArchive& ar) override
    {
        // A batch record starts with its own version word even in the first schema; the operator
        // record around it has none.
        ar << static_cast<std::int32_t>(1);
        for (const char* psz : {"P\\E1234567.csv", "1", "23", "45", "67"})
            ar << std::string(psz);
        ar << static_cast<std::int32_t>(2);
    }
};

// Writes the operator's first layout: the element's fields, the batch records, the rows, a list of
// objects and a text. The order must stay as it is, because the reader has no names or lengths to
// find a field by.
class COldBatchOperator : public CGLElement
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kOldOperatorClass; }
    void Serialize(CArchive& ar) override
    {
        CGLElement::Serialize(ar);
        COldBatchInfo info;
        // The list holds plain pointers, and both the record and the row are local objects that
        // live until Serialize returns.
        ar.WriteObjectList(std::vector<COldBatchInfo*>{&info});
        auto row = std::make_unique<CStringArray>();
        row->m_aTexts = {"R0"};
        ar.WriteObjectList(std::vector<CStringArray*>{row.get()});
        ar.WriteObjectList(std::vector<CObject*>{});
        ar << std::string("old");
    }
};
} // namespace

TEST(CGLBatchOperator, AFirstSchemaRecordIsReadWithAllItsFields)
{
    COldBatchOperator old;
    old.m_strName = "OLD_OPERATOR";
    CArchive out;
    out.WriteObject(&old);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchOperator)));
    auto* pOperator = dynamic_cast<CGLBatchOperator*>(pRead.get());
    ASSERT_NE(pOperator, nullptr);
    // Also proves that the object list and the closing text were consumed, although no getter
    // shows them.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pOperator->GetName(), "OLD_OPERATOR");
    ASSERT_EQ(pOperator->GetBatchInfoCount(), 1);
    EXPECT_EQ(pOperator->GetTerminal(0), "67");
    EXPECT_EQ(pOperator->GetStatus(0), 2);
    // A version 1 record has no such flag, so this is the value it gets by default.
    EXPECT_EQ(pOperator->GetStartTimeEnabled(0), 1);
    ASSERT_EQ(pOperator->GetRows().size(), 1u);
    EXPECT_EQ(pOperator->GetRows()[0]->m_aTexts[0], "R0");
}

// The operator's own properties follow the common ones in this order, and the world position
// reads back what was last written (0 for a new operator).
TEST(CGLBatchOperator, ListsItsPropertiesAndKeepsTheWorldPositionWritten)
{
    CGLBatchOperator op;
    std::vector<std::string> names = PropertyNames(op);
    const auto it = std::find(names.begin(), names.end(), "BarCode");
    ASSERT_NE(it, names.end());
    // Comparing from BarCode to the end of the list fixes the order and also catches any property
    // added after BatchInfo.
    EXPECT_EQ(JoinLines(std::vector<std::string>(it, names.end())),
              JoinLines({"BarCode", "XworldPosition", "YworldPosition", "ZworldPosition",
                         "Destination", "BatchInfo"}));
    for (const char* psz : {"Color2R", "Color3B", "Form", "Power"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;

    const struct
    {
        const char* pszName;
        float fValue;
    } aCases[] = {{"XworldPosition", 4.5f}, {"YworldPosition", -2.25f}, {"ZworldPosition", 1.5f}};
    // All three positions are written before any is read back, so two names that shared one stored
    // value would be noticed in the second loop.
    for (const auto& c : aCases)
    {
        CMessageParam param;
        ASSERT_TRUE(GetClassPropertyValue(&op, c.pszName, param)) << c.pszName;
        EXPECT_EQ(param.GetDouble(), 0.0) << c.pszName;
        param.SetFloat(c.fValue);
        ASSERT_TRUE(SetClassPropertyValue(&op, c.pszName, param)) << c.pszName;
    }
    for (const auto& c : aCases)
    {
        CMessageParam back;
        ASSERT_TRUE(GetClassPropertyValue(&op, c.pszName, back));
        // The three values are exact in binary, so widening the float to double adds no rounding
        // error to the comparison.
        EXPECT_DOUBLE_EQ(back.GetDouble(), c.fValue) << c.pszName;
    }
}

namespace
{
// Binary mode keeps a carriage return as part of the line, so line ends are compared as written. A
// file that cannot be opened gives an empty vector.
std::vector<std::string> OperatorResultLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

// Under a real schedule manager: the operator keeps the manager's rows, and each started batch
// writes the row of its own index to the result file, with the record's start time and the
// moment it started; a batch held back writes nothing, and the one after it still writes its
// own row.
TEST(CGLBatchOperator, AStartedBatchWritesItsRowToTheScheduleManagersResults)
{
    const std::filesystem::path folder = qpath::CreateTempFolder("batchopresults");
    CTestDocServices doc;
    doc.m_SimulationTime = CDateTime(2004, 1, 15, 8, 30, 0);
    CGLBatchDeviceManager manager;
    manager.m_pDocument = &doc;
    // The result file takes its name from this one and lies in the same folder: Plan.csv leads to
    // Plan01.csv, read below.
    manager.SetDataFileName((folder / "Plan.csv").string());
    manager.SetRows({{"B1", "OPERATOR", "x", "01/15/2004 08:00:00", "01/15/2004 09:00:00"},
                     {"B2", "OPERATOR", "x", "01/15/2004 09:00:00", "01/15/2004 10:00:00"},
                     {"B3", "OPERATOR", "x", "01/15/2004 10:00:00", "01/15/2004 11:00:00"}});
    CGLBatchOperator op;
    op.m_pDocument = &doc;
    op.m_strName = "OPERATOR";
    for (const char* psz : {"X\\E1234567.csv", "X\\E2234567.csv", "X\\E3234567.csv"})
        op.AddBatchRecord(psz, "01/15/2004 07:45:00");
    AddNamedConnectionPair("BatchScheduleControl", &manager, &op);
    // The rows reach the operator through the connection, so the pair must be added first.
    manager.DistributeRows("BatchScheduleControl");
    ASSERT_EQ(op.GetRows().size(), 3u);

    CNamedClassElement jm(&kHojyuuClass, "JM1"), other(&kHojyuuClass, "JM2");
    op.AnnounceBatchFile("X\\E2234567.csv", &jm);
    // No requester is pending for the third file, so JM2's request can start it at once, while the
    // second file waits for JM1.
    op.AnnounceBatchFile("X\\E3234567.csv", nullptr);
    op.StartMatchingBatches("2", "23", "45", "67", &other); // JM1 has not asked yet
    op.StartMatchingBatches("3", "23", "45", "67", &other);
    EXPECT_EQ(op.GetStatus(1), 2);
    EXPECT_EQ(op.GetStatus(2), 3);
    // The file is closed before it is read, so that no line is still held in a buffer.
    manager.CloseResultFile();
    const std::vector<std::string> lines = OperatorResultLines(folder / "Plan01.csv");
    ASSERT_EQ(lines.size(), 4u);
    // The first two times are the record's own start time, 07:45, and the simulation time of the
    // start, 08:30. The last two are the planned times of row B3, so the row was chosen by record
    // index 2 and not by how many batches had started.
    EXPECT_EQ(lines[3],
              "B3,OPERATOR,,04/01/15 07:45,04/01/15 08:30,,,04/01/15 10:00,04/01/15 11:00");
    // Both ends are local objects, so the pair is taken away before they are destroyed.
    RemoveNamedConnectionPair("BatchScheduleControl", &manager, &op);
    std::filesystem::remove_all(folder);
}

// The operator's size and colour defaults, and the sizes a record without them takes.
using BatchOperatorDefaults = CTypeDefaultsFileTest;
TEST_F(BatchOperatorDefaults, ANewFileTakesItsSectionAndAZeroSizeIsReadAsTheOperatorsOwn)
{
    CGLBatchOperator first; // writes the section of a new file
    // The defaults file is already written at this point; the zeros affect only the record saved
    // below.
    first.SetSize(0.0f, 0.0f, 0.0f);
    const std::vector<std::string> lines = FileLines();
    const auto at = std::find(lines.begin(), lines.end(), "[CGLBatchOperator]");
    ASSERT_NE(at, lines.end());
    // The element's own sizes and colour, as "%-f" texts and colour parts of 255.
    for (const char* psz : {"Length=1.000000", "Height=1.000000", "Width=1.000000",
                            "Color_1_Red=255", "Color_1_Green=255", "Color_1_Blue=0"})
        EXPECT_NE(std::find(at, lines.end(), psz), lines.end()) << psz;

    CArchive out;
    out.WriteObject(&first);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLBatchOperator)));
    auto* pCopy = dynamic_cast<CGLBatchOperator*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    // The saved zeros are replaced on reading. The length becomes 0.8 and not the 1.0 of the
    // defaults file, so the replacement sizes are separate from the section checked above.
    EXPECT_EQ((std::vector<float>{pCopy->GetLength(), pCopy->GetHeight(), pCopy->GetWidth()}),
              (std::vector<float>{0.8f, 1.0f, 1.0f}));

    // The recorder must exist before Create is called, so that the message is collected and can be
    // counted.
    CScopedMessageRecorder messages;
    EXPECT_EQ(first.Create(), nullptr);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "CGLBatchOperator::Create() not implemented!");
}
