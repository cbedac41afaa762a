/*
 * Exercises the ship schedule from reading its XML through giving berths to booking loads, and
 * checks the records it saves. The fixture loads one schedule against a small product master. Its
 * tests then set the clock, offer free berths and book cartons or a pallet until a truck is
 * complete. The order matters: products must be known before the schedule is read, and a berth
 * given by a dispatch is what a later booking answers. The tests outside the fixture build their
 * own database, to try damaged files, save and reopen, and hand-written archives.
 */
#include "control/Denpyou.h"
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Trucks without a readable ship time leave at this hour. Noon lies after the 10:00 at which the
// tests dispatch, so S4 and S5 are not yet due there.
const CDateTime DEFAULT_TIME(2026, 12, 14, 12, 0, 0);

// Each text goes into a file of the same name, ships.xml, which the XML error expected in
// FailureRows quotes.
std::string WriteTempSchedule(const std::string& strText)
{
    const std::string strPath = qpath::CreateTempFolder("ships") + "/ships.xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller reads it.
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
}

// The name and document are set before the element is added, so it enters the document complete.
// Dispatch and booking tests rely on the name: a storage place named K1 stands for the berth K1.
template <class T> T* AddNamed(CQoremuDoc& doc, const std::string& strName)
{
    T* p = new T;
    p->m_strName = strName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}

// The schedule under test is a member of the fixture, not the one in the document's record. It
// reaches the clock, the devices and the product master through SetDocument.
class ShipSchedule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db.SetDocument(&m_doc);
        // Loads name only the products the master knows.
        auto pMaster = std::make_unique<CProductMasterDB>();
        pMaster->SetDocument(&m_doc);
        for (const char* pszProduct : {"A", "A0", "B"})
            pMaster->AddProduct(pszProduct, new CProductMaster);
        // The record takes over the master here, before the read below needs it.
        m_doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-read schedule.
        ASSERT_TRUE(m_db.ReadShipScheduleFile(TestDataDir() + "/ships/equal_times_and_defaults.xml",
                                              DEFAULT_TIME));
    }
    // Setting the start date alone does not move the clock; the reset brings it to that date. The
    // trucks already read stay in m_db.
    void SetTime(int nHour, int nMinute)
    {
        m_doc.SetStartDate(CDateTime(2026, 12, 14, nHour, nMinute, 0));
        m_doc.ResetClock();
    }
    CGLBoxOfCarton* Carton(const char* pszProduct, const char* pszRoute, int n)
    {
        auto* p = AddNamed<CGLBoxOfCarton>(m_doc, std::string("C") + pszProduct + pszRoute);
        p->SetProductCode(pszProduct);
        p->SetRoute(pszRoute);
        p->SetQuantity(n);
        return p;
    }
    // Lists the trucks in the order the schedule holds them, which is also the order in which
    // berths are given out.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> a;
        for (const CTrackScheduleData* p : m_db.m_Schedules)
            a.push_back(p->m_strId);
        return a;
    }
    // The schedule takes the berths it gives out from the list.
    void Dispatch(const std::vector<std::string>& free)
    {
        // The pointers refer to the caller's strings, which outlive the call. What the schedule
        // removes is removed from this local list, so each Dispatch starts with exactly the berths
        // it is passed.
        std::vector<const std::string*> names;
        for (const std::string& strName : free)
            names.push_back(&strName);
        m_db.DispatchDueSchedules(names);
    }
    // Bit 1 of the flags marks a truck that has its berth. The berth text alone would not do,
    // since S2 carries K2 from the file before any dispatch.
    std::vector<std::string> Dispatched() const
    {
        std::vector<std::string> a;
        for (const CTrackScheduleData* p : m_db.m_Schedules)
            if (p->m_nFlags & 1)
                a.push_back(p->m_strId + "@" + p->m_strBerth);
        return a;
    }

    CQoremuDoc m_doc;
    CTrackInfoDB m_db;
};
} // namespace

// S4 and S5 share the default time of 12:00, so they come after the trucks with earlier times and
// keep their file order between themselves.
TEST_F(ShipSchedule, ReadsInShipTimeOrderWithDefaultsAndOneSlipPerTruck)
{
    EXPECT_EQ(Ids(), (std::vector<std::string>{"S3", "S1", "S2", "S4", "S5"}));
    const CTrackScheduleData* pS1 = m_db.FindScheduleByRoute("R1");
    ASSERT_NE(pS1, nullptr);
    EXPECT_EQ(pS1->m_OrderFileIds, (std::vector<std::string>{"F1", "F2"}));
    // Slips are keyed by route and their items by product, with the planned quantity as the first
    // word of the item's array. The count is checked first because the result of Find is
    // dereferenced straight away.
    ASSERT_EQ(pS1->m_Slips.GetCount(), 1u);
    const auto* pSlip = static_cast<const CDenpyou*>(*pS1->m_Slips.Find("R1"));
    EXPECT_EQ(static_cast<const CWordArray*>(*pSlip->m_Items.Find("A"))->m_aValues[0], 12);
    EXPECT_EQ(m_db.FindScheduleByRoute("R4")->m_ShipTime, DEFAULT_TIME);
    EXPECT_EQ(m_db.FindScheduleByRoute("R5")->m_ShipTime, DEFAULT_TIME); // "soon"
    EXPECT_EQ(m_db.GetBerthOfRoute("R2"), "K2");
    // An unknown route gives an empty text, not an error.
    EXPECT_EQ(m_db.GetBerthOfRoute("none"), "");
}

TEST_F(ShipSchedule, DispatchGivesBerthsRoutesAndOrderFiles)
{
    // Only K1 exists as a device. S1 is still given K3 below, so a berth name needs no element of
    // that name in the document.
    auto* pK1 = AddNamed<CGLKarioki>(m_doc, "K1");
    auto* pManager = AddNamed<CGLJobManager>(m_doc, "JM");
    SetTime(8, 59);
    EXPECT_FALSE(m_db.HasDueSchedule());
    SetTime(10, 0);
    EXPECT_TRUE(m_db.HasDueSchedule());

    // With no berth free the due trucks get nothing and remain due for the next call.
    Dispatch({});
    EXPECT_TRUE(Dispatched().empty());

    // Berths go out in schedule order: S3 comes first and gets K1, S1 gets K3.
    Dispatch({"K1", "K3"});
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"S3@K1", "S1@K3"}));
    EXPECT_TRUE(pK1->HasIndicatorText());
    // The job manager's filter holds exactly the order files of S1, one of the two trucks just
    // dispatched.
    EXPECT_EQ(pManager->GetJobRequestFilterList(), (std::vector<std::string>{"F1", "F2"}));
    EXPECT_EQ(pManager->GetJobRequestFilterMode(), 2);
    EXPECT_TRUE(m_db.HasDueSchedule()); // S2 waits for its own berth

    // K9 is free, but S2 names K2 in the file and does not take another berth, so the count stays
    // at two.
    Dispatch({"K9"});
    EXPECT_EQ(Dispatched().size(), 2u);
    // K9 stands first in the list and is passed over for K2.
    Dispatch({"K9", "K2"});
    EXPECT_EQ(Dispatched().back(), "S2@K2");
    // S4 and S5 have no berth yet but leave at 12:00, so at 10:00 nothing more is due.
    EXPECT_FALSE(m_db.HasDueSchedule());
}

TEST_F(ShipSchedule, BookingCompletesTheTruckOnItsLastProduct)
{
    CScopedMessageRecorder rec;
    SetTime(10, 0);
    Dispatch({"K1", "K3"});
    std::string strBerth = "kept";
    // A load without a route belongs to no truck: the answer is false and the berth text is left
    // as it was, unlike the routed load below, which clears it.
    EXPECT_FALSE(m_db.BookShippedLoad(Carton("A", "", 1), strBerth));
    EXPECT_EQ(strBerth, "kept");
    // The 12 pieces meet the plan for A, but B is still open, so the truck is not complete and the
    // berth text is emptied.
    EXPECT_FALSE(m_db.BookShippedLoad(Carton("A", "R1", 12), strBerth));
    EXPECT_EQ(strBerth, "");
    // B was the last open product. The berth answered is K3, which the dispatch above gave to S1.
    EXPECT_TRUE(m_db.BookShippedLoad(Carton("B", "R1", 1), strBerth));
    EXPECT_EQ(strBerth, "K3");
    EXPECT_EQ(rec.GetCount(), 0u);
}

TEST_F(ShipSchedule, APalletBooksItsProductsInProductOrderAndAnswersTheLast)
{
    // R1 plans A 12 and B 1. The pallet carries B first and then A0, which R1 does not plan:
    // booked in product order, B comes last and completes the truck.
    CScopedMessageRecorder rec;
    SetTime(10, 0);
    Dispatch({"K1", "K3"});
    std::string strBerth;
    // With A booked in full, one piece of B is all that R1 still needs.
    ASSERT_FALSE(m_db.BookShippedLoad(Carton("A", "R1", 12), strBerth));
    auto* pPallet = AddNamed<CGLPallet>(m_doc, "P");
    pPallet->AddBox(Carton("B", "R1", 1));
    pPallet->AddBox(Carton("A0", "R1", 2));
    // Booked in the order the boxes were added, A0 would come last and its answer would hide the
    // completion by B.
    EXPECT_TRUE(m_db.BookShippedLoad(pPallet, strBerth));
    EXPECT_EQ(strBerth, "K3");
    EXPECT_EQ(rec.GetCount(), 1u); // A0 is not on the truck's slip
}

// A model saved while one truck waits for its own berth goes on as the unsaved copy does: the
// trucks already given a berth are not given one again, the waiting one takes its berth when it
// comes free, later trucks take the free ones, and the slips book the load to the same berth.
TEST(ShipScheduleSaved, AModelSavedWhileATruckWaitsForItsBerthGoesOnAsTheUnsavedCopy)
{
    // Index 0 holds the unsaved run and index 1 the reopened one; they are compared after the
    // loop.
    std::vector<std::string> aRuns[2];
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "unsaved");
        CScopedMessageRecorder rec;
        CQoremuDoc doc;
        auto pMaster = std::make_unique<CProductMasterDB>();
        pMaster->SetDocument(&doc);
        for (const char* pszProduct : {"A", "B"})
            pMaster->AddProduct(pszProduct, new CProductMaster);
        doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
        // Here the schedule must live in the document's record, so that saving the model takes it
        // along.
        auto pShips = std::make_unique<CTrackInfoDB>();
        pShips->SetDocument(&doc);
        ASSERT_TRUE(pShips->ReadShipScheduleFile(
            TestDataDir() + "/ships/equal_times_and_defaults.xml", DEFAULT_TIME));
        doc.GetRecord().m_pTrackInfoDB = std::move(pShips);
        doc.SetStartDate(CDateTime(2026, 12, 14, 10, 0, 0));
        doc.ResetClock();
        // The list is taken by value, so the strings live as long as the pointers made from them.
        auto dispatch = [](CTrackInfoDB& db, std::vector<std::string> aFree)
        {
            std::vector<const std::string*> aNames;
            for (const std::string& strName : aFree)
                aNames.push_back(&strName);
            db.DispatchDueSchedules(aNames);
        };
        // At 10:00 S3 takes K1 and S1 takes K3, while S2 waits for K2. This is the state that is
        // saved.
        dispatch(*static_cast<CTrackInfoDB*>(doc.GetRecord().m_pTrackInfoDB.get()), {"K1", "K3"});

        // Declared outside the call because the run may continue in it. From here on everything
        // goes through pRun, and the schedule is fetched again from its record.
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        pRun->SetStartDate(CDateTime(2026, 12, 14, 12, 0, 0)); // S4 and S5 fall due
        pRun->ResetClock();
        auto* pDb = dynamic_cast<CTrackInfoDB*>(pRun->GetRecord().m_pTrackInfoDB.get());
        ASSERT_NE(pDb, nullptr);
        std::vector<std::string>& aRun = aRuns[bReopen ? 1 : 0];
        aRun.push_back(pDb->HasDueSchedule() ? "S2 due" : "none due");
        // S2's own berth K2 is still taken; dispatched again, S3 would take K1 from S5.
        dispatch(*pDb, {"K1", "K4"});
        // The first of these two calls serves S4 and S5, the second brings S2 the berth it waited
        // for.
        dispatch(*pDb, {"K2"});
        for (const CTrackScheduleData* p : pDb->m_Schedules)
            aRun.push_back(p->m_strId + ((p->m_nFlags & 1) != 0 ? "@" + p->m_strBerth : " open"));
        aRun.push_back(pDb->HasDueSchedule() ? "still due" : "none due");

        auto carton = [pRun](const char* pszProduct, int n)
        {
            auto* p = AddNamed<CGLBoxOfCarton>(*pRun, std::string("C") + pszProduct);
            p->SetProductCode(pszProduct);
            p->SetRoute("R1");
            p->SetQuantity(n);
            return p;
        };
        std::string strBerth;
        EXPECT_FALSE(pDb->BookShippedLoad(carton("A", 12), strBerth));
        EXPECT_TRUE(pDb->BookShippedLoad(carton("B", 1), strBerth));
        // K3 was given before the save and the cartons are booked after it, so the berth and the
        // slip must both have come through.
        EXPECT_EQ(strBerth, "K3");
        EXPECT_EQ(rec.GetCount(), 0u);
    }
    // The entries follow schedule order, not the order of dispatch: S2 stands before S4 although
    // it got its berth later.
    EXPECT_EQ(aRuns[0], (std::vector<std::string>{"S2 due", "S3@K1", "S1@K3", "S2@K2", "S4@K1",
                                                  "S5@K4", "none due"}));
    EXPECT_EQ(aRuns[1], aRuns[0]);
}

// Of several ShipTime texts the last one stands, unless one of them is no date and time.
TEST(ShipScheduleFile, SeveralShipTimesGiveTheLastUnlessOneIsNoDate)
{
    struct SRow
    {
        const char* pszTimes;
        CDateTime expected;
    };
    // The unreadable text is tried in both positions: before or after a good time, it makes the
    // default apply.
    const SRow aRows[] = {
        {"<ShipTime>12/14/2026 09:00:00</ShipTime><ShipTime>12/14/2026 11:30:00</ShipTime>",
         CDateTime(2026, 12, 14, 11, 30, 0)},
        {"<ShipTime>12/14/2026 09:00:00</ShipTime><ShipTime>later</ShipTime>", DEFAULT_TIME},
        {"<ShipTime>later</ShipTime><ShipTime>12/14/2026 11:30:00</ShipTime>", DEFAULT_TIME},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(row.pszTimes);
        CScopedMessageRecorder rec;
        // No document is set: this truck names no products, so there is nothing to look up in a
        // master. It also shows that a truck may lack a ShipmentInfo, whereas an empty one fails
        // in FailureRows.
        CTrackInfoDB db;
        ASSERT_TRUE(db.ReadShipScheduleFile(
            WriteTempSchedule(std::string("<ShipSchedule><ShipData ID=\"S\">") + row.pszTimes +
                              "<Route>R</Route></ShipData></ShipSchedule>"),
            DEFAULT_TIME));
        ASSERT_EQ(db.m_Schedules.size(), 1u);
        EXPECT_EQ(db.m_Schedules[0]->m_ShipTime, row.expected);
        // Falling back to the default time is not reported.
        EXPECT_EQ(rec.GetCount(), 0u);
    }
}

TEST(ShipScheduleFile, FailureRows)
{
    // Passing an empty route text drops the Route element; an empty product text leaves
    // ShipmentInfo without children.
    auto file = [](const std::string& strProducts, const std::string& strRoute = "<Route>R</Route>")
    {
        return "<ShipSchedule><ShipData ID=\"S\">" + strRoute + "<ShipmentInfo>" + strProducts +
               "</ShipmentInfo></ShipData></ShipSchedule>";
    };
    // These two close the message list of every row whose XML can be parsed. Text that is no XML
    // gets the parser's message and then 585 alone.
    const std::string s584 = ResourceMessage(584), s585 = ResourceMessage(585);
    struct SRow
    {
        const char* pszWhat;
        std::string strXml;
        std::vector<std::string> aMessages;
    };
    // The specific message comes first, the general ones after it. In the row beyond a slip each
    // quantity fits by itself, but 60000 + 6000 = 66000 exceeds 65535, so quantities of one
    // product are added up before the check.
    const SRow aRows[] = {
        {"other root", "<Ships/>", {s584, s585}},
        {"no ShipData", "<ShipSchedule/>", {ResourceMessage(586), s584, s585}},
        {"no ID",
         "<ShipSchedule><ShipData><Route>R</Route></ShipData></ShipSchedule>",
         {ResourceMessage(589, "ID"), s584, s585}},
        {"no Route",
         file("<ProductData ProductID=\"A\" Quantity=\"1\"/>", ""),
         {ResourceMessage(588, "Route"), s584, s585}},
        {"no ProductData", file(""), {ResourceMessage(588, "ProductData"), s584, s585}},
        {"no ProductID",
         file("<ProductData Quantity=\"1\"/>"),
         {ResourceMessage(589, "ProductID"), s584, s585}},
        {"quantity 0",
         file("<ProductData ProductID=\"A\" Quantity=\"0\"/>"),
         {ResourceMessage(589, "Quantity"), s584, s585}},
        {"quantity beyond a slip",
         file("<ProductData ProductID=\"A\" Quantity=\"60000\"/>"
              "<ProductData ProductID=\"A\" Quantity=\"6000\"/>"),
         {ResourceMessage(589, "Quantity"), s584, s585}},
        {"not XML", "<ShipSchedule>", {"XML Read Error!\n\nFileName: ships.xml\nLine: 1", s585}},
    };
    for (const SRow& row : aRows)
    {
        CScopedMessageRecorder rec;
        CTrackInfoDB db;
        EXPECT_FALSE(db.ReadShipScheduleFile(WriteTempSchedule(row.strXml), DEFAULT_TIME))
            << row.pszWhat;
        EXPECT_EQ(RecordedTexts(rec), row.aMessages) << row.pszWhat;
        // The one truck in each file is the one that fails, so nothing may remain of it.
        EXPECT_TRUE(db.m_Schedules.empty()) << row.pszWhat;
    }
}

// A slip holds up to 65535 of a product: a truck of 40000 pieces reads and is completed by them.
// A truck that fails the read leaves those read before it in the schedule.
TEST(ShipScheduleFile, LargeQuantitiesReadAndTrucksBeforeAFailureStay)
{
    CScopedMessageRecorder rec;
    CQoremuDoc doc;
    auto pMaster = std::make_unique<CProductMasterDB>();
    pMaster->SetDocument(&doc);
    for (const char* pszProduct : {"A", "B"})
        pMaster->AddProduct(pszProduct, new CProductMaster);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    CTrackInfoDB db;
    db.SetDocument(&doc);
    // S1 plans A in two ShipmentInfo elements, 30000 + 10000 = 40000, which is more than a signed
    // 16-bit count could hold. S2 then fails on its quantity of 0, and the whole read answers
    // false.
    EXPECT_FALSE(db.ReadShipScheduleFile(
        WriteTempSchedule("<ShipSchedule>"
                          "<ShipData ID=\"S1\"><Route>R1</Route><Berth>K1</Berth>"
                          "<ShipmentInfo><ProductData ProductID=\"A\" Quantity=\"30000\"/>"
                          "<ProductData ProductID=\"B\" Quantity=\"1\"/></ShipmentInfo>"
                          "<ShipmentInfo><ProductData ProductID=\"A\" Quantity=\"10000\"/>"
                          "</ShipmentInfo></ShipData>"
                          "<ShipData ID=\"S2\"><Route>R2</Route>"
                          "<ShipmentInfo><ProductData ProductID=\"A\" Quantity=\"0\"/>"
                          "</ShipmentInfo></ShipData></ShipSchedule>"),
        DEFAULT_TIME));
    EXPECT_EQ(RecordedTexts(rec),
              (std::vector<std::string>{ResourceMessage(589, "Quantity"), ResourceMessage(584),
                                        ResourceMessage(585)}));
    ASSERT_EQ(db.m_Schedules.size(), 1u);
    EXPECT_EQ(db.m_Schedules[0]->m_strId, "S1");
    EXPECT_EQ(db.FindScheduleByRoute("R2"), nullptr);

    // Clears the read's three messages so that the count at the end covers the bookings alone.
    rec.Clear();
    auto carton = [&doc](const char* pszProduct, int n)
    {
        auto* p = AddNamed<CGLBoxOfCarton>(doc, std::string("C") + pszProduct);
        p->SetProductCode(pszProduct);
        p->SetRoute("R1");
        p->SetQuantity(n);
        return p;
    };
    std::string strBerth;
    EXPECT_FALSE(db.BookShippedLoad(carton("B", 1), strBerth));
    // 39999 of 40000 leaves one piece open, so a truck is not completed by a nearly full quantity;
    // the single piece after it makes the difference.
    EXPECT_FALSE(db.BookShippedLoad(carton("A", 39999), strBerth));
    EXPECT_TRUE(db.BookShippedLoad(carton("A", 1), strBerth));
    // No dispatch ran here, so the berth answered is the one from the file.
    EXPECT_EQ(strBerth, "K1");
    EXPECT_EQ(rec.GetCount(), 0u);
}

TEST(InTrackScheduleInfo, ReadsEveryVersionAndCopies)
{
    CInTrackScheduleInfo info;
    info.m_nNumber = 3;
    info.m_strFolder = "C:\\data";
    info.m_strFileName = "in.xml";
    info.m_strTimeText = "08:00:00";
    info.m_strDateText = "12/14/2026";
    info.m_Arrival = CDateTime(2026, 12, 14, 8, 0, 0);
    info.m_strKey = "K";
    const CInTrackScheduleInfo copy(info);
    EXPECT_EQ(copy.m_strKey, "K");
    for (int nVersion = 1; nVersion <= 5; ++nVersion)
    {
        // The archive is written by hand to obtain the layouts of older versions. The file name
        // precedes the folder; version 2 adds the date, 3 the arrival and 4 the key.
        CArchive out;
        out << std::int32_t{nVersion} << std::int32_t{3} << std::string("in.xml")
            << std::string("C:\\data") << std::string("08:00:00");
        if (nVersion >= 2)
            out << std::string("12/14/2026");
        if (nVersion >= 3)
            out << info.m_Arrival;
        if (nVersion >= 4)
            out << std::string("K");
        CArchive in(out.GetBuffer());
        CInTrackScheduleInfo read;
        // This archive carries every field of version 4 and is still refused.
        if (nVersion == 5)
        {
            EXPECT_THROW(read.Serialize(in), CArchiveException);
            continue;
        }
        read.Serialize(in);
        EXPECT_EQ(read.m_strFolder, "C:\\data");
        // A field that its version does not carry must stay empty, and reading must not run past
        // the end to look for it.
        EXPECT_EQ(read.m_strDateText, nVersion >= 2 ? "12/14/2026" : "") << nVersion;
        EXPECT_EQ(read.m_Arrival == info.m_Arrival, nVersion >= 3) << nVersion;
        EXPECT_EQ(read.m_strKey, nVersion >= 4 ? "K" : "") << nVersion;
        // Whatever version it was read from, the entry and its copies are of version 4.
        EXPECT_EQ(read.m_nVersion, 4) << nVersion;
        EXPECT_EQ(CInTrackScheduleInfo(read).m_nVersion, 4) << nVersion;
    }
}

// The schedule database and its trucks never look at their version word.
TEST(ShipScheduleRecords, ReadWhateverTheirVersionWordSays)
{
    // Both the database and its truck get the same version word, and the same fields must come
    // back for each value.
    for (const std::int32_t nVersion : {0, 1, 2, 7})
    {
        SCOPED_TRACE(nVersion);
        CTrackInfoDB db;
        db.m_nVersion = nVersion;
        auto* pTruck = new CTrackScheduleData;
        pTruck->m_nVersion = nVersion;
        pTruck->m_strRoute = "R1";
        pTruck->m_strBerth = "B2";
        pTruck->m_OrderFileIds = {"F1"};
        db.AddSchedule(pTruck);
        CArchive out;
        db.Serialize(out);
        CArchive in(out.GetBuffer());
        CTrackInfoDB read;
        read.Serialize(in);
        // Nothing left over means the read took exactly the bytes the write produced, whatever the
        // version.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetBerthOfRoute("R1"), "B2");
        ASSERT_EQ(read.m_Schedules.size(), 1u);
        EXPECT_EQ(read.m_Schedules[0]->m_OrderFileIds, std::vector<std::string>{"F1"});
    }
}
