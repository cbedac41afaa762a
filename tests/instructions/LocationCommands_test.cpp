/*
 * Drives the worker's location commands against small simulated stocks, cranes, stations and
 * anchors, and checks script variables, load fields, messages and the worker's state. A fixture
 * builds the elements in a document; its RunAll feeds text lines to the worker and turns a thrown
 * SIM_ERR into false, so a test can tell a failed line from one that ran and answered no. Answers
 * come back through @ variables or the worker's condition result, and side effects are read from
 * the elements themselves. State carries over from one RunAll to the next within a test:
 * reservations, variables, the target device and marks on anchors all persist, so the order of the
 * lines matters.
 */
#include "../support/TestElements.h"
#include "control/jobs/GLShippingMgr.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "document/DocumentRecord.h"
#include "elements/NamedConnections.h"
#include "kernel/SimError.h"
#include "platform/Messages.h"
#include "tests/instructions/InstructionJob.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A job manager that keeps the load name of every request it receives.
class CRequestKeeper : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override
    {
        // The runtime class carries the name of a job manager instead of this class's own, so a
        // check by that name takes the keeper for one. It is static because callers receive a
        // pointer to it.
        static const CRuntimeClass kClass = {"CGLJobManager", 1, nullptr,
                                             RUNTIME_CLASS(CGLElement)};
        return &kClass;
    }
    using CGLElement::RequestJob;
    // Ownership of the request ends here. The load name is copied out before the delete, so
    // nothing may use pJob after the call.
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Loads.push_back(pJob->m_strLoadName);
        delete pJob;
    }
    // One entry per request in order of arrival, duplicates included, which lets a test see both
    // which loads were asked for and how often.
    std::vector<std::string> m_Loads;
};

// A worker beside the stock STOCKA1, whose rack of bank 1 has 4 bays of 3 levels.
struct SLocationJob : SJob
{
    // Builds the stock first and its rack last: AddRackToStock receives nothing but the stock, so
    // the bay and span counts have to be set on it beforehand.
    SLocationJob()
    {
        doc.SetBatchRun(1);
        std::string strName;
        const int nId = doc.NewElementName("STOCK_", strName);
        // Only the generated id is used. The name is fixed to STOCKA1 because the tests rely on
        // the location code A1 leading to this stock.
        pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCKA1", nId, &doc);
        pStock->SetRackBayCount(4);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        doc.AddElement(pStock, true);
        pRack = AddRackToStock(pStock);
    }

    // Puts a new, uniquely named box into a cell of the bank 1 rack. Calling it twice with the
    // same bay and level gives a cell with two loads, in the order stored. A refused box is
    // recorded as a test failure, but the pointer is still returned.
    CGLBox* StoreBox(int nBay, int nLevel)
    {
        std::string strName;
        const int nId = doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        int bMerged = 0;
        EXPECT_EQ(pRack->AddBoxToCell(p, nBay, nLevel, &bMerged), 1);
        return p;
    }

    // True when every line ran without a failure.
    bool RunAll(const Texts& lines)
    {
        // Lines run in order and the first failure ends the batch, so effects of earlier lines
        // stay while later ones never happen. A test that expects false therefore usually passes a
        // single line.
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            // The lines left over from the failed batch are dropped; otherwise the next RunAll
            // would start with them still pending.
            worker.GetPendingLines().clear();
            return false;
        }
    }

    // Fills and returns the one shared message, so a second call overwrites what the first
    // returned. The floor is fixed at 2F, which the floor checks count on.
    const CMessage& Line(const std::string& strDevice, const std::string& strLocation)
    {
        line.SetStringParam("Device", strDevice);
        line.SetStringParam("Location", strLocation);
        line.SetStringParam("Floor", "2F");
        return line;
    }

    // As a member it exists before the constructor body runs, so messages raised while the stock
    // is built would be recorded too. A count of 0 later covers the setup as well.
    CScopedMessageRecorder messages;
    CMessage line;
    CGLStock* pStock = nullptr;
    CGLRack* pRack = nullptr;
};
} // namespace

TEST(LocationCommands, ResolverAndTheWorkersTargetDevice)
{
    using W = CGLInstructionListMan;
    SLocationJob job;
    std::string strDevice, strLocation;
    // With no device given, the code's part before the first dash selects it: A1 leads to STOCKA1.
    // The location comes back whole, area included, because the device is a plain stock.
    EXPECT_TRUE(
        job.table.ResolveStockLocation(job.Line("", "A1-01-02-03"), strDevice, strLocation, 0));
    EXPECT_EQ(strDevice, "STOCKA1") << "a plain stock keeps the code";
    EXPECT_EQ(strLocation, "A1-01-02-03");
    EXPECT_EQ(job.messages.GetCount(), 0u);

    // Neither a device nor a code leaves nothing to resolve. The count goes from 0 to 1, so the
    // successful call above reported nothing and this one reports exactly once.
    EXPECT_FALSE(job.table.ResolveStockLocation(job.Line("", ""), strDevice, strLocation, 0));
    ASSERT_EQ(job.messages.GetCount(), 1u);
    EXPECT_TRUE(job.messages.Contains(LoadResourceString(618)));
    // A device that is named but does not exist is reported with its name in the message.
    EXPECT_FALSE(job.table.ResolveStockLocation(job.Line("NOBODY", ""), strDevice, strLocation, 0));
    EXPECT_TRUE(job.messages.Contains("NOBODY"));

    CGLElement* pDevice = nullptr;
    // Beyond finding the device, this resolution changes the worker: target device, two status
    // texts and the work state are all set. The empty location is completed to 00-00-00.
    ASSERT_TRUE(job.worker.ResolveDeviceOnFloor(job.Line("STOCKA1", ""), pDevice, strDevice,
                                                strLocation, 0));
    EXPECT_EQ(pDevice, job.pStock);
    EXPECT_EQ(job.worker.GetTargetDevice(), job.pStock);
    EXPECT_EQ(strLocation, "00-00-00");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_TARGET_DEVICE), "STOCKA1");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_FLOOR), "2F");
    EXPECT_EQ(job.worker.GetWorkState(), W::STATE_GO_TO_TARGET);
    // The index counts from zero and uses the whole number before the F: 2F gives 1 and 10F gives
    // 9, so two-digit floors work.
    EXPECT_EQ(W::LifterFloorIndex("2F"), 1);
    EXPECT_EQ(W::LifterFloorIndex("10F"), 9);
}

TEST(LocationCommands, ConversionsAndTheCurrentWorksLocation)
{
    SLocationJob job;
    // The first command splits A1-01-02-03 into a device and a location without its area. The
    // second splits the cell into separate numbers and ignores which stock the prefix names.
    ASSERT_TRUE(job.RunAll({"CONV_LOCATION4, A1-01-02-03, @dev, @loc",
                            "CONV_LOCATION, STOCK01-04-05-06, @bank, @bay, @level"}));
    EXPECT_EQ(job.Var("@loc"), "01-02-03");
    EXPECT_EQ(job.Var("@dev"), "STOCKA1");
    // Leading zeros are gone from the single parts: 04, 05 and 06 join to 456, whereas @loc above
    // keeps its two-digit form.
    EXPECT_EQ(job.Var("@bank") + job.Var("@bay") + job.Var("@level"), "456");
    // An empty location fails the line; it is not converted to a default cell.
    EXPECT_FALSE(job.RunAll({"CONV_LOCATION4, , @dev, @loc"}));
    // The worker has no load in its list yet, so there is no current work whose location could be
    // read.
    EXPECT_FALSE(job.RunAll({"GET_BANKBAYLEVEL_LOCATION, @loc, @bank, @bay, @level"}));

    CGLBox* pBox = job.StoreBox(1, 1);
    // Lending the box to the work list makes it the current work that the SET and GET lines below
    // act on.
    job.worker.GetWorkList().push_back(pBox);
    // @none holds no value, so the address is taken from the three numbers and reads back as
    // 02-03-04.
    ASSERT_TRUE(job.RunAll({"SET_BANKBAYLEVEL_LOCATION, @none, 2, 3, 4",
                            "GET_BANKBAYLEVEL_LOCATION, @loc, @bank, @bay, @level"}));
    EXPECT_EQ(job.Var("@loc"), "02-03-04");
    // A location that is given wins over the numbers behind it: X-07-08-09 is stored as 07-08-09,
    // and 2, 3, 4 are ignored. The X prefix does not matter.
    ASSERT_TRUE(job.RunAll({"SET_BANKBAYLEVEL_LOCATION, X-07-08-09, 2, 3, 4",
                            "GET_BANKBAYLEVEL_LOCATION, @loc, @bank, @bay, @level"}));
    EXPECT_EQ(job.Var("@loc"), "07-08-09");
    // The box also lies in the rack, so it is taken out of the worker's list again before the
    // fixture is torn down.
    job.worker.GetWorkList().clear();
}

TEST(LocationCommands, FieldsOfTheLoadsOfACell)
{
    SLocationJob job;
    CGLBox* pFirst = job.StoreBox(2, 1);
    CGLBox* pSecond = job.StoreBox(2, 1);
    // The last argument picks the load when writing: 0 writes to every load of the cell, while 2
    // means the second one, counted from 1. The third line has no device and finds the stock
    // through the A1 prefix.
    ASSERT_TRUE(job.RunAll({"SET_LOCATION_INFO, STOCKA1, 01-02-01, barcode, B0, 0",
                            "SET_LOCATION_INFO, STOCKA1, 01-02-01, Destination, D2, 2",
                            "SET_LOCATION_INFO, @none, A1-01-02-01, bunkicode, K, 0"}));
    EXPECT_EQ(pFirst->GetBarCode(), "B0");
    EXPECT_EQ(pSecond->GetBarCode(), "B0");
    EXPECT_NE(pFirst->GetDestination(), "D2");
    EXPECT_EQ(pSecond->GetDestination(), "D2");
    // The value was written under the name bunkicode and is read under branchcode. The names for
    // reading and writing differ for this field, as the failing read by bunkicode shows.
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_INFO, STOCKA1, 01-02-01, branchcode, @v, 0"}));
    EXPECT_EQ(job.Var("@v"), "K");
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO, STOCKA1, 01-02-01, bunkicode, @v, 0"}));
    // The cell holds two loads, so index 3 is out of range and fails the line instead of giving an
    // empty text.
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO, STOCKA1, 01-02-01, barcode, @v, 3"}));
    EXPECT_FALSE(job.RunAll({"SET_LOCATION_INFO, STOCKA1, 01-02-01, colour, red, 0"}));
    // The rack has 4 bays, so bay 9 is no cell and the write fails.
    EXPECT_FALSE(job.RunAll({"SET_LOCATION_INFO, STOCKA1, 01-09-01, barcode, B, 0"}));
    // The worker's walking resolution names the stock: it is the worker's target.
    job.worker.SetTargetDevice(nullptr);
    // The target was cleared just before, so the two checks below can only pass if this line sets
    // it again.
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_INFO, @none, A1-01-02-01, barcode, @v, 1"}));
    EXPECT_EQ(job.worker.GetTargetDevice(), job.pStock);
    EXPECT_EQ(job.worker.GetStatusText(CGLInstructionListMan::TEXT_TARGET_DEVICE), "STOCKA1");

    // The number asked for is the fourth value; @n receives the count found and @b whether it
    // suffices. A missing bank gives FALSE but does not fail the line.
    ASSERT_TRUE(job.RunAll({"CHECK_STOCK_ZAIKO, STOCKA1, 01-03-01, 0, @n, @b",
                            "CHECK_STOCK_ZAIKO, STOCKA1, 02-03-01, 0, @n2, @b2"}));
    EXPECT_EQ(job.Var("@n"), "0");
    EXPECT_EQ(job.Var("@b"), "TRUE") << "an empty cell holds at least 0";
    EXPECT_EQ(job.Var("@b2"), "FALSE") << "no rack of bank 2";
    // The rack counts a cell's units: each of the two plain boxes is one.
    ASSERT_TRUE(job.RunAll({"CHECK_STOCK_ZAIKO, STOCKA1, 01-02-01, 2, @n, @b",
                            "CHECK_STOCK_ZAIKO, STOCKA1, 01-02-01, 3, @n3, @b3"}));
    // The count found is 2 in both lines. Asking for 2 is met, since equality is enough, and
    // asking for 3 is not; @n reports 2 either way.
    EXPECT_EQ(job.Var("@n") + "/" + job.Var("@b"), "2/TRUE");
    EXPECT_EQ(job.Var("@n3") + "/" + job.Var("@b3"), "2/FALSE");
}

// Every field of the table is written into the cell's load and read back by its name; the
// numbers are read as a leading decimal number (0 when there is none).
TEST(LocationCommands, EachFieldOfALoadIsWrittenAndReadByName)
{
    SLocationJob job;
    CGLBox* pBox = job.StoreBox(4, 3);
    // The box gets its cell's address, which the bank, bay and level rows then overwrite. That
    // changes only the box's own record: the lines go on finding it in the rack under 01-04-03.
    pBox->SetLocation(1, 4, 3);
    // The third column is what a read returns, which differs from the written text for numeric
    // fields: "12x" is stored as 12, "5 pcs" as 5, and "x" has no leading digit and becomes 0.
    const struct
    {
        const char* pszField;
        const char* pszValue;
        const char* pszRead;
    } cases[] = {
        {"Route", "R7", "R7"},      {"ASSORTCODE", "S3", "S3"}, {"batchid", "B9", "B9"},
        {"bank", "6", "6"},         {"bay", "12x", "12"},       {"level", "x", "0"},
        {"MaxCount", "5 pcs", "5"},
    };
    for (const auto& c : cases)
    {
        // Writing and reading go in one batch with index 1, the only load in the cell, so each row
        // depends on no other.
        ASSERT_TRUE(job.RunAll(
            {std::string("SET_LOCATION_INFO, STOCKA1, 01-04-03, ") + c.pszField + ", " +
                 c.pszValue + ", 1",
             std::string("GET_LOCATION_INFO, STOCKA1, 01-04-03, ") + c.pszField + ", @v, 1"}))
            << c.pszField;
        EXPECT_EQ(job.Var("@v"), c.pszRead) << c.pszField;
    }
    EXPECT_EQ(pBox->GetRoute(), "R7");
    EXPECT_EQ(pBox->GetShiwakeCode(), "S3");
    EXPECT_EQ(pBox->GetBatchID(), "B9");
    int nBank = 0, nBay = 0, nLevel = 0;
    pBox->GetLocation(&nBank, &nBay, &nLevel);
    EXPECT_EQ(nBank, 6);
    EXPECT_EQ(nBay, 12);
    EXPECT_EQ(nLevel, 0);
    // The value written as MaxCount is the one GetCarrierRef returns.
    EXPECT_EQ(pBox->GetCarrierRef(), 5);
}

TEST(LocationCommands, EmptyCellsAnchorsAndFloors)
{
    SLocationJob job;
    // @loc has no value yet, so the search is unrestricted and starts with the first cell of the
    // stock.
    ASSERT_TRUE(job.RunAll({"GET_EMPTY_LOCATION, STOCKA1, @loc, "}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@loc"), " 1- 1- 1") << "blank-padded";
    // A bank given with bay and level 0 limits the search to that bank. Finding nothing is an
    // answer and no failure: the line runs, the condition result turns false and the variable
    // keeps its text.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @loc, 02-00-00", "GET_EMPTY_LOCATION, STOCKA1, @loc, "}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "no rack of bank 2";
    EXPECT_EQ(job.Var("@loc"), "02-00-00");
    EXPECT_FALSE(job.RunAll({"GET_EMPTY_LOCATION, ILM_1, @loc, "}));

    // Both anchors are equally far from x = 0, on opposite sides, and AP_FIRST is added to the
    // document first.
    for (float x : {1.0f, -1.0f})
    {
        auto* pAnchor = new CGLAnchorPoint;
        pAnchor->m_strName = x > 0 ? "AP_FIRST" : "AP_SECOND";
        pAnchor->SetPositionX(x);
        job.doc.AddElement(pAnchor, true);
    }
    ASSERT_TRUE(job.RunAll({"SEARCH_ANCHOR, @ap", "CHECK_ANOTHER_FLOOR, AP_SECOND, @other"}));
    EXPECT_EQ(job.Var("@ap"), "AP_FIRST");
    EXPECT_EQ(job.Var("@other"), "FALSE");
    // Moves only AP_SECOND off the worker's floor, which flips the answer of CHECK_ANOTHER_FLOOR
    // from FALSE to TRUE.
    job.doc.FindElementByName("AP_SECOND")->SetFloorField(1);
    ASSERT_TRUE(job.RunAll({"CHECK_ANOTHER_FLOOR, AP_SECOND, @other"}));
    EXPECT_EQ(job.Var("@other"), "TRUE") << "upstairs";
    // AP_FIRST was already the answer of the earlier search and is found again, so having been
    // answered once does not rule an anchor out.
    ASSERT_TRUE(job.RunAll({"SEARCH_ANCHOR, @upstairs"}));
    EXPECT_EQ(job.Var("@upstairs"), "AP_FIRST") << "only anchors of the worker's floor";
    job.doc.FindElementByName("AP_FIRST")->SetFloorField(1);
    // The preset text shows that the variable is left alone. The line still succeeds, so a script
    // cannot detect the empty search by a failure.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @upstairs, kept", "SEARCH_ANCHOR, @upstairs"}));
    EXPECT_EQ(job.Var("@upstairs"), "kept") << "no anchor on the floor: nothing changes";
    // Without the leading @ the argument names no variable to receive the answer, and the line
    // fails.
    EXPECT_FALSE(job.RunAll({"SEARCH_ANCHOR, ap"}));
    EXPECT_FALSE(job.RunAll({"CHECK_ANOTHER_FLOOR, NOBODY, @other"}));

    // An anchor without a rule for the key names no next anchor; no element fails the line.
    ASSERT_TRUE(job.RunAll(
        {"SET, TRUE", "SET_VALUE, @next, old", "QUERY_NEXT_ANCHOR, AP_FIRST, K1, @next"}));
    // The condition was set to TRUE and @next to old beforehand, so both checks prove that the
    // query itself resets them. This differs from SEARCH_ANCHOR, which keeps the old text when it
    // finds nothing.
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@next"), "");
    EXPECT_FALSE(job.RunAll({"QUERY_NEXT_ANCHOR, NOBODY, K1, @next"}));
}

// A stock-pallet manager STOCKA1 over two stocks of areas B2 and A1 (in link order), each with
// a rack of bank 1 of 4 bays and 3 levels.
struct SManagerJob : SJob
{
    // The manager takes the name STOCKA1, so the code A1 leads to it and not to a stock. The
    // stocks keep generated names and are told apart by their area, which has to be set for a
    // code's prefix to pick one.
    SManagerJob()
    {
        doc.SetBatchRun(1);
        pManager = new CGLStockPalletManager;
        pManager->m_strName = "STOCKA1";
        pManager->SetDocument(&doc);
        doc.AddElement(pManager, true);
        for (const char* pszArea : {"B2", "A1"})
        {
            std::string strName;
            const int nId = doc.NewElementName("STOCK_", strName);
            auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &doc);
            pStock->SetRackBayCount(4);
            pStock->SetRackSpanCount(1);
            pStock->SetRackSpanCellCount(4);
            pStock->SetAreaName(pszArea);
            doc.AddElement(pStock, true);
            AddRackToStock(pStock);
            // The order of these links is the order in which an unrestricted search visits the
            // stocks, so B2 comes before A1.
            pManager->AddConnection("ControlConnect1", pStock);
            stocks.push_back(pStock);
        }
    }

    bool RunAll(const Texts& lines)
    {
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            worker.GetPendingLines().clear();
            return false;
        }
    }

    CScopedMessageRecorder messages;
    CGLStockPalletManager* pManager = nullptr;
    // Filled in link order: index 0 is the stock of area B2, index 1 the one of area A1.
    std::vector<CGLStock*> stocks;
};

TEST(LocationCommands, AStockPalletManagerResolvesCodesToTheCellsOfItsStocks)
{
    SManagerJob job;
    CGLStock* pA1 = job.stocks[1];
    CMessage line;
    // The device is left empty on purpose, so it has to come from the code. A nonzero nSearch
    // allows an address of zeros to be replaced by an empty cell.
    const auto resolve =
        [&](const char* pszLocation, int nSearch, std::string& strDevice, std::string& strLocation)
    {
        line.SetStringParam("Device", "");
        line.SetStringParam("Location", pszLocation);
        return job.table.ResolveStockLocation(line, strDevice, strLocation, nSearch);
    };
    std::string strDevice, strLocation;
    // Unlike a plain stock, the manager passes the code on: the device becomes the generated name
    // of the stock that holds the cell, and the location loses its area.
    ASSERT_TRUE(resolve("A1-01-02-03", 0, strDevice, strLocation));
    EXPECT_EQ(strDevice, pA1->GetName());
    EXPECT_EQ(strLocation, "01-02-03");
    EXPECT_FALSE(resolve("A1-01-09-03", 0, strDevice, strLocation)) << "no stock holds bay 9";
    EXPECT_EQ(job.messages.GetCount(), 0u) << "traced, not reported";
    // Besides returning 01-01-01, this search reserves the cell, which shifts the result of the
    // GET_EMPTY_LOCATION lines further down.
    ASSERT_TRUE(resolve("A1-00-00-00", 1, strDevice, strLocation)) << "searches an empty cell";
    EXPECT_EQ(strDevice, pA1->GetName());
    EXPECT_EQ(strLocation, "01-01-01");
    ASSERT_TRUE(resolve("A1-00-00-00", 0, strDevice, strLocation)) << "a stock answers 0-0-0";
    EXPECT_EQ(strDevice, pA1->GetName());
    EXPECT_EQ(strLocation, "00-00-00") << "no search without the flag";

    // GET_EMPTY_LOCATION reserves what it finds; the area comes first, or is the found stock's.
    ASSERT_TRUE(job.RunAll({"GET_EMPTY_LOCATION, STOCKA1, @a, ", "SET_VALUE, @b, A1-00-00-00",
                            "GET_EMPTY_LOCATION, STOCKA1, @b, product_count"}));
    // With no area asked, the first linked stock answers, and its area is put in front of the
    // blank-padded cell.
    EXPECT_EQ(job.Var("@a"), "B2- 1- 1- 1");
    EXPECT_EQ(job.Var("@b"), "A1- 1- 2- 1") << "A1-01-01-01 was reserved by the resolver";
    // Releases the cell that @b has just been given. The condition result tells whether a stock
    // was found for the code; the line itself succeeds in both cases.
    ASSERT_TRUE(job.RunAll({"CANCEL_LOCATION_RESERVE, STOCKA1, A1-01-02-01, "}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    ASSERT_TRUE(job.RunAll({"CANCEL_LOCATION_RESERVE, STOCKA1, C3-01-02-01, "}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "no stock of area C3";
    // Level 0 leaves the level open while bank 1 and bay 2 are fixed. The search therefore does
    // not depend on A1-01-01-01, which is still reserved.
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @c, A1-01-02-00", "GET_EMPTY_LOCATION, STOCKA1, @c, "}));
    EXPECT_EQ(job.Var("@c"), "A1- 1- 2- 1") << "released, so found again";
    EXPECT_FALSE(job.RunAll({"CANCEL_LOCATION_RESERVE, ILM_1, A1-01-02-01, "}));

    // A cell whose loads hold the count asked; boxes hold no pieces of any product.
    CGLRack* pRack = dynamic_cast<CGLRack*>(pA1->GetWorkList().front());
    // The rack is the first entry of the stock's work list. The check stops the test before a
    // wrong type would be dereferenced.
    ASSERT_NE(pRack, nullptr);
    std::string strName;
    const int nId = job.doc.NewElementName("BOX_", strName);
    auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&job.doc);
    job.doc.AddElement(pBox, true);
    int bMerged = 0;
    ASSERT_EQ(pRack->AddBoxToCell(pBox, 3, 2, &bMerged), 1);
    // Asking for 0 pieces is met by a cell with a load even though that load holds none of P1, so
    // the box in bay 3, level 2 is found.
    ASSERT_TRUE(job.RunAll({"SEARCH_PRODUCT_LOCATION, STOCKA1, P1, PCS, 0, @where"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_TRUE(job.Var("@where").ends_with("01-03-02")) << job.Var("@where");
    // The same box cannot supply one piece of P1, so the condition turns false while the line
    // still runs.
    ASSERT_TRUE(job.RunAll({"SEARCH_PRODUCT_LOCATION, STOCKA1, P1, PCS, 1, @none"}));
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_FALSE(job.RunAll({"SEARCH_PRODUCT_LOCATION, STOCKA1, P1, PCS, 0, where"}))
        << "found, but the location names no variable";
    EXPECT_FALSE(job.RunAll({"SEARCH_PRODUCT_LOCATION, ILM_1, P1, PCS, 0, @where"}));
}

TEST(LocationCommands, ReservedCellsMaxCountAnchorsBerthsAndCheckouts)
{
    SLocationJob job;
    // Two identical lines give different cells because the first reserves its find. No load is
    // stored in between.
    ASSERT_TRUE(
        job.RunAll({"GET_EMPTY_LOCATION, STOCKA1, @a, ", "GET_EMPTY_LOCATION, STOCKA1, @b, "}));
    EXPECT_EQ(job.Var("@a"), " 1- 1- 1");
    EXPECT_EQ(job.Var("@b"), " 1- 2- 1") << "the first cell is reserved";
    // Cancelling frees 01-01-01. Asking with bay 1 fixed and the level open then returns this
    // cell, while the one in bay 2 stays reserved.
    ASSERT_TRUE(job.RunAll({"CANCEL_LOCATION_RESERVE, STOCKA1, 01-01-01, ",
                            "SET_VALUE, @c, 01-01-00", "GET_EMPTY_LOCATION, STOCKA1, @c, "}));
    EXPECT_EQ(job.Var("@c"), " 1- 1- 1");

    CGLBox* pBox = job.StoreBox(3, 2);
    // A maximum count is known as set only after a write; this check fixes the state before it, so
    // the one below shows a change.
    EXPECT_FALSE(pBox->IsMaxCountSet());
    // The field is written as MaxCount and read as maxcount: letter case does not matter. Index 0
    // writes to all loads of the cell, index 1 reads the first.
    ASSERT_TRUE(job.RunAll({"SET_LOCATION_INFO, STOCKA1, 01-03-02, MaxCount, 12, 0",
                            "GET_LOCATION_INFO, STOCKA1, 01-03-02, maxcount, @m, 1"}));
    EXPECT_EQ(job.Var("@m"), "12");
    EXPECT_TRUE(pBox->IsMaxCountSet());

    auto* pAnchor = new CGLAnchorPoint;
    pAnchor->m_strName = "AP_1";
    job.doc.AddElement(pAnchor, true);
    ASSERT_TRUE(job.RunAll({"SEARCH_ANCHOR, @ap"}));
    EXPECT_EQ(job.Var("@ap"), "AP_1");
    EXPECT_NE(pAnchor->m_bLighten, 0) << "marked as taken";

    // The berth comes from the document's ship schedule; a route without one gives the empty
    // text, and any other element than a shipping manager fails the line.
    auto* pShipping = new CGLShippingMgr;
    pShipping->m_strName = "SHIP_1";
    pShipping->SetDocument(&job.doc);
    job.doc.AddElement(pShipping, true);
    auto pSchedule = std::make_unique<CTrackInfoDB>();
    pSchedule->SetDocument(&job.doc);
    auto* pShip = new CTrackScheduleData;
    pShip->m_strId = "S1";
    pShip->m_strRoute = "R1";
    pShip->m_strBerth = "K7";
    pSchedule->m_Schedules.push_back(pShip);
    // The move leaves pSchedule empty, so the schedule has to be filled before this point.
    job.doc.GetRecord().m_pTrackInfoDB = std::move(pSchedule);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @berth, old", "QUERY_BERTH, SHIP_1, R1, @berth"}));
    EXPECT_EQ(job.Var("@berth"), "K7");
    ASSERT_TRUE(job.RunAll({"QUERY_BERTH, SHIP_1, R9, @berth"}));
    EXPECT_EQ(job.Var("@berth"), "");
    EXPECT_FALSE(job.RunAll({"QUERY_BERTH, STOCKA1, R1, @berth"}));
    EXPECT_FALSE(job.RunAll({"QUERY_BERTH, NOBODY, R1, @berth"}));
    // A stock of plain racks checks nothing out; a device that is no stock fails the line.
    EXPECT_TRUE(job.RunAll({"CHECKOUT_LOCATION, STOCKA1, 01-03-02, B, D"}));
    EXPECT_FALSE(job.RunAll({"CHECKOUT_LOCATION, ILM_1, 01-03-02, B, D"}));
}

TEST(LocationCommands, FieldsOfTheLoadACraneStoresAtALocation)
{
    SLocationJob job;
    auto* pCrane = new CGLCrane;
    pCrane->m_strName = "CRANE_1";
    pCrane->SetDocument(&job.doc);
    job.doc.AddElement(pCrane, true);
    CGLElement* pPallet = job.doc.CreatePallet();
    // The pallet carries its own address, and it is set before the crane takes the pallet over.
    // The lines below look it up under the same 01-02-03.
    pPallet->m_nBank = 1;
    pPallet->m_nBay = 2;
    pPallet->m_nLevel = 3;
    ASSERT_TRUE(pCrane->AddRackPallet1(pPallet));

    ASSERT_TRUE(job.RunAll({"SET_LOCATION_INFO, CRANE_1, 01-02-03, destination, D7, 0",
                            "GET_LOCATION_INFO, CRANE_1, 01-02-03, destination, @d, 0"}));
    EXPECT_EQ(pPallet->GetDestination(), "D7");
    EXPECT_EQ(job.Var("@d"), "D7");
    EXPECT_TRUE(job.RunAll({"SET_LOCATION_INFO, CRANE_1, 01-02-04, destination, D8, 0"}))
        << "no load there: nothing is written";
    // Writing to the empty location passed quietly, but reading from it fails, since there is no
    // load to supply a value.
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO, CRANE_1, 01-02-04, destination, @d, 0"}));
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO, CRANE_1, 01-02-03, colour, @d, 0"}));
    EXPECT_EQ(pPallet->GetFlagWord(0) & CRANE_PALLET_RESERVED, 0) << "read without locking";
}

// A double-deep two-carriage crane answers for the loads of its deep banks as for the front ones.
TEST(LocationCommands, FieldsOfALoadInADeepBankOfATwoCarriageCrane)
{
    SLocationJob job;
    auto* pCrane = new CGLMultiCrane;
    pCrane->m_strName = "MULTI_1";
    pCrane->SetDocument(&job.doc);
    job.doc.AddElement(pCrane, true);
    // Switched on before the pallet is added, because the pallet's bank 3 is one of the deep banks
    // this setting brings.
    pCrane->SetDoubleRack(1);
    CGLElement* pPallet = job.doc.CreatePallet();
    pPallet->SetLocation(3, 7, 2);
    ASSERT_TRUE(pCrane->AddRackPallet3(pPallet));

    ASSERT_TRUE(job.RunAll({"SET_LOCATION_INFO, MULTI_1, 03-07-02, destination, D3, 0",
                            "GET_LOCATION_INFO, MULTI_1, 03-07-02, destination, @d, 0"}));
    EXPECT_EQ(pPallet->GetDestination(), "D3");
    EXPECT_EQ(job.Var("@d"), "D3");
    // Bay and level are the same as the pallet's and only the bank differs, so a load in the deep
    // bank is not mistaken for one in front of it.
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_INFO, MULTI_1, 01-07-02, destination, @d, 0"}))
        << "the front cell holds nothing";
}

TEST(WorkerPhases, HandlingTimeByFormAndTimer)
{
    using W = CGLInstructionListMan;
    // Form 1 waits for its work timer, while form 20 passes through the phases without using it;
    // bTimed selects the expected values.
    for (int nForm : {20, 1})
    {
        W worker;
        worker.SetForm(nForm);
        worker.StartWorkTimer(2, 1.0f);
        float fTime = 0.4f;
        const bool bTimed = nForm == 1;
        // For form 1, 0.4 of the 1.0 on the timer is used up, leaving 0.6. No time remains in the
        // tick and the state does not advance yet.
        worker.FinishHandlingPhase(fTime);
        EXPECT_EQ(worker.GetWorkState(), bTimed ? 0 : W::STATE_HANDLING) << nForm;
        EXPECT_FLOAT_EQ(fTime, bTimed ? 0.0f : 0.4f) << "the timer takes the whole tick";
        fTime = 0.8f;
        // The remaining 0.6 is taken from the 0.8 of this tick, so the phase ends and 0.2 is
        // handed back. Form 20 keeps the full 0.8.
        worker.FinishHandlingPhase(fTime);
        EXPECT_EQ(worker.GetWorkState(), W::STATE_HANDLING) << nForm;
        EXPECT_FLOAT_EQ(fTime, bTimed ? 0.2f : 0.8f) << "what the timer did not need is left";
        // A fresh timer of 1.0 for the waiting phase outlasts the time left over, 0.2 or 0.8. Form
        // 1 therefore stays in the handling state, and form 20 moves on because it does not wait.
        worker.StartWorkTimer(1, 1.0f);
        worker.FinishWaitingPhase(fTime);
        EXPECT_EQ(worker.GetWorkState(), bTimed ? W::STATE_HANDLING : W::STATE_HANDLED) << nForm;
    }
}

// CHECKOUT asks a placement station for its check-out summary, which sends the return requests
// of its loads once, and puts the answer into the worker's work-count text.
TEST(LocationCommands, CheckoutAtAPlacementStationReplacesTheWorkCountText)
{
    SLocationJob job;
    auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_1", 900, &job.doc);
    job.doc.AddElement(pStation, true);
    CRequestKeeper manager;
    manager.m_strName = "JM_1";
    // Links the keeper to the station by a named connection, the way requests reach it; the keeper
    // itself is not added to the document.
    AddNamedConnectionPair("JobRequestConnect1", pStation, &manager);
    // The request kind and its target list are filled under the same index, 5, and belong
    // together.
    pStation->m_bJobRequestKind[5] = 1;
    pStation->m_listJobRequestTargets[5] = {"0"};
    auto* pBox = new CGLBox(0, 0, 0, "BOX_R", "R", 901, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&job.doc);
    job.doc.AddElement(pBox, true);
    ASSERT_EQ(pStation->AddBox(pBox), 1);

    // A marker text, so the check below shows that the answer replaces the old content and is not
    // appended to it.
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_WORK_COUNTS, "old");
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, "ORDER1");
    ASSERT_TRUE(job.RunAll({"CHECKOUT, KARIOKI_1, B, D, S"}));
    EXPECT_EQ(job.worker.GetStatusText(CGLInstructionListMan::TEXT_WORK_COUNTS), "0,0,0,,");
    EXPECT_EQ(manager.m_Loads, (std::vector<std::string>{pBox->GetName()}));
    // The same line succeeds again, but the count of requests stays at 1: the station does not
    // repeat a request for a load it has already asked about.
    ASSERT_TRUE(job.RunAll({"CHECKOUT, KARIOKI_1, B, D, S"}));
    EXPECT_EQ(manager.m_Loads.size(), 1u) << "a load's return request goes out once";

    EXPECT_FALSE(job.RunAll({"CHECKOUT, STOCKA1, B, D, S"})) << "not a placement station";
    EXPECT_FALSE(job.RunAll({"CHECKOUT, NOBODY, B, D, S"}));
}

// The cell operations the worker's handlers share: 0-0-0 at a stock becomes its first empty
// cell, the cell goes to the load and the line, and a load is found on the target device by bar
// code in its list, then in what it holds.
TEST(WorkerCells, DefaultCellTargetCellAndLoadsOnTheTargetDevice)
{
    using W = CGLInstructionListMan;
    SLocationJob job;
    job.StoreBox(1, 1);
    int nBank = 0, nBay = 0, nLevel = 0;
    // All three parts are 0, which is the only form of address this call completes. They are
    // passed by reference and receive the cell found.
    W::DefaultStockLocation(job.pStock, nBank, nBay, nLevel);
    EXPECT_EQ(nBank, job.pRack->GetBank());
    EXPECT_FALSE(nBay == 1 && nLevel == 1) << "the stored cell is not empty";
    EXPECT_GE(nBay, 1);
    EXPECT_GE(nLevel, 1);
    int b = 1, y = 0, l = 0;
    // Only bay and level are 0 here. Since the bank is given, nothing is filled in: 1 * 100 + 0 *
    // 10 + 0 stays 100.
    W::DefaultStockLocation(job.pStock, b, y, l);
    EXPECT_EQ(b * 100 + y * 10 + l, 100) << "a given address stays";
    b = y = l = 0;
    W::DefaultStockLocation(job.pRack, b, y, l);
    EXPECT_EQ(b + y + l, 0) << "only a stock completes an address";

    CGLBox* pBox = job.StoreBox(2, 1);
    CMessage line;
    // One call writes the cell 1-3-2 to three places: the load, the line's Bank, Bay and Level
    // parameters, and the worker's own work cell. The checks pack it into one number, 132.
    job.worker.SetTargetLocation(pBox, 1, 3, 2, &line);
    int nGot[3] = {};
    pBox->GetLocation(&nGot[0], &nGot[1], &nGot[2]);
    EXPECT_EQ(nGot[0] * 100 + nGot[1] * 10 + nGot[2], 132);
    EXPECT_EQ(line.GetIntParam("Bank"), 1);
    EXPECT_EQ(line.GetIntParam("Bay"), 3);
    EXPECT_EQ(line.GetIntParam("Level"), 2);
    EXPECT_EQ(job.worker.GetWorkCellPart(0) * 100 + job.worker.GetWorkCellPart(1) * 10 +
                  job.worker.GetWorkCellPart(2),
              132);
    // Load and line may both be null; the worker's own work cell is still updated.
    job.worker.SetTargetLocation(nullptr, 4, 4, 4, nullptr);
    EXPECT_EQ(job.worker.GetWorkCellPart(1), 4);

    // The count stops at 3: A-1-2-3-4-5 has five dashes and still yields 3. A text without dashes
    // yields 0, as does an empty one.
    for (const auto& [pszText, nDashes] :
         {std::pair{"", 0}, {"A1", 0}, {"A1-01", 1}, {"A1-01-02-03", 3}, {"A-1-2-3-4-5", 3}})
        EXPECT_EQ(W::CountLocationDashes(pszText), nDashes) << pszText;

    // No target device: nothing. A device with two loads in its list and one in hand.
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice(""), nullptr);
    auto* pDesk = new CGLElement;
    pDesk->m_strName = "DESK";
    job.doc.AddElement(pDesk, true);
    // Creates a box that is known to the document but lies on no device, so it can be found only
    // after the test puts it in a list or a hand.
    auto looseBox = [&job](const char* pszCode)
    {
        std::string strName;
        const int nId = job.doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&job.doc);
        job.doc.AddElement(p, true);
        p->SetBarCode(pszCode);
        return p;
    };
    CGLBox* pFirst = looseBox("B1");
    CGLBox* pSecond = looseBox("B2");
    CGLBox* pHeld = looseBox("H");
    CElementList& list = pDesk->GetWorkList();
    list.push_back(pFirst);
    list.push_back(pSecond);
    pDesk->SetHeldObject1(pHeld);
    std::string strDevice, strLocation;
    CGLElement* pDevice = nullptr;
    // The search for loads works on the worker's target device, so the desk has to be resolved
    // before the lookups below.
    ASSERT_TRUE(
        job.worker.ResolveDeviceOnFloor(job.Line("DESK", ""), pDevice, strDevice, strLocation, 0));
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice("B2"), pSecond);
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice("H"), pHeld);
    // An empty code matches any load, so the first entry of the list is returned before the held
    // box is considered.
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice(""), pFirst);
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice("NONE"), nullptr);
    list.clear();
    EXPECT_EQ(job.worker.FindLoadOnTargetDevice(""), pHeld) << "an empty code takes the held one";
    // Takes the box out of the desk's hand again before the fixture goes away, as the list was
    // emptied above.
    pDesk->SetHeldObject1(nullptr);
}

namespace
{
// A document that keeps its event traces.
class CEventKeepingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    // Replaces the document's own tracing and does not call it, so a trace ends in m_Events and
    // nowhere else.
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Events.push_back({strText, nSeverity, nKind, pElement});
    }
    struct SEvent
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    std::vector<SEvent> m_Events;
};
} // namespace

// A code that no stock of the manager holds is traced with kind 31 and the cell in plain
// numbers, and not reported: the line then fails for want of a stock.
TEST(LocationCommands, ACellNoStockOfTheManagerHoldsIsTracedWithKind31)
{
    // The manager and its stock are built by hand here because the fixture's document would not
    // keep its traces; this one does.
    CScopedMessageRecorder messages;
    CEventKeepingDoc doc;
    doc.SetBatchRun(1);
    auto* pManager = new CGLStockPalletManager;
    pManager->m_strName = "STOCKA1";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    std::string strName;
    const int nId = doc.NewElementName("STOCK_", strName);
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    pStock->SetRackBayCount(4);
    pStock->SetRackSpanCount(1);
    pStock->SetRackSpanCellCount(4);
    pStock->SetAreaName("A1");
    doc.AddElement(pStock, true);
    AddRackToStock(pStock);
    pManager->AddConnection("ControlConnect1", pStock);
    CGLInstructionListMan worker;
    worker.m_strName = "ILM_1";
    // The worker is not added to the document and knows it only through this pointer, which has to
    // be set before a line is executed.
    worker.m_pDocument = &doc;
    CInstructionCommandTable table{worker};

    CMessage line;
    line.SetCommand("SET_LOCATION_INFO");
    ASSERT_NE(FindCommandSignature("SET_LOCATION_INFO"), nullptr);
    // Values are bound by position and the first one, the device, is empty, so the stock has to
    // come from the code. Bay 9 is beyond the 4 bays of the rack.
    FindCommandSignature("SET_LOCATION_INFO")
        ->BindArgsToMessage(line, {"", "A1-01-09-03", "barcode", "B", "0"});
    // The table is called directly, without RunAll, so the exception itself is checked.
    EXPECT_THROW(table.ExecuteLine(line), SIM_ERR);
    // Exactly one trace is kept for the failed lookup. Its text has lost the padding of the code:
    // A1-01-09-03 becomes A1-1-9-3.
    ASSERT_EQ(doc.m_Events.size(), 1u);
    EXPECT_EQ(doc.m_Events[0].strText, "A1-1-9-3");
    EXPECT_EQ(doc.m_Events[0].nSeverity, 1);
    EXPECT_EQ(doc.m_Events[0].nKind, 31);
    ASSERT_EQ(messages.GetCount(), 1u) << "only the failed line is reported";
    EXPECT_TRUE(
        messages.Contains(qtext::Format(LoadResourceString(615).c_str(), "SET_LOCATION_INFO")));
}

// GET_LOCATION_INFO with index 0 reads the cell's first load; QUERY_BERTH_BY_ROOT is refused with
// message 388 and fails the line.
TEST(LocationCommands, IndexZeroReadsTheFirstLoadAndBerthByRouteIsRefused)
{
    SLocationJob job;
    // The order of storing decides the index: this box is load 1 of the cell and the next one is
    // load 2.
    job.StoreBox(2, 1)->SetBarCode("FIRST");
    job.StoreBox(2, 1)->SetBarCode("SECOND");
    // For a read, 0 and 1 mean the same load, unlike a write, where 0 reaches all loads of the
    // cell.
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_INFO, STOCKA1, 01-02-01, BarCode, @v0, 0",
                            "GET_LOCATION_INFO, STOCKA1, 01-02-01, barcode, @v2, 2"}));
    EXPECT_EQ(job.Var("@v0"), "FIRST");
    EXPECT_EQ(job.Var("@v2"), "SECOND");

    job.messages.Clear();
    EXPECT_FALSE(job.RunAll({"QUERY_BERTH_BY_ROOT, SHIP_1, R1, @berth"}));
    // The refusal itself comes first, followed by the general report of the failed line. No SHIP_1
    // exists in this test, and the refusal does not depend on it.
    ASSERT_EQ(job.messages.GetCount(), 2u);
    EXPECT_EQ(job.messages.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(388).c_str(), "QUERY_BERTH_BY_ROOT"));
    EXPECT_TRUE(job.messages.Contains(
        qtext::Format(LoadResourceString(615).c_str(), "QUERY_BERTH_BY_ROOT")));
}

// The pieces of a cell and its empty pallet are asked through the worker's walking resolution:
// the stock becomes the worker's target. Any other device holds no pieces of a cell, and only a
// stock has pallet cells.
TEST(LocationCommands, PiecesAndEmptyPalletsOfACellThroughTheWalkingResolution)
{
    using W = CGLInstructionListMan;
    SLocationJob job;
    // Stores an element at level 1 of the given bay. Unlike StoreBox it takes a ready-made
    // element, so cartons and pallets can be used as well.
    const auto store = [&](CGLElement* p, int nBay)
    {
        p->SetDocument(&job.doc);
        job.doc.AddElement(p, true);
        int bMerged = 0;
        EXPECT_EQ(job.pRack->AddBoxToCell(p, nBay, 1, &bMerged), 1);
    };
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->m_strName = "CT";
    pCarton->SetProductCode("P");
    // The carton in bay 2 holds 4 pieces of P, the limit that the first two rows of the table test
    // from both sides.
    pCarton->SetQuantity(4);
    store(pCarton, 2);
    auto* pPallet = new CGLPallet;
    pPallet->m_strName = "PL";
    store(pPallet, 3);
    auto* pConveyor = new CGLConveyer;
    pConveyor->m_strName = "CV";
    pConveyor->SetDocument(&job.doc);
    job.doc.AddElement(pConveyor, true);

    // The line is true when the pieces found reach the number asked: 4 of 4 is enough, 4 of 5 is
    // not. The conveyor counts as holding 0 pieces, so asking it for 1 is false and asking for 0
    // is true.
    for (const auto& [pszLine, bExpected] :
         {std::pair{"IS_THERE_WORK_LOCATION, STOCKA1, 01-02-01, P, @none, 4", true},
          {"IS_THERE_WORK_LOCATION, STOCKA1, 01-02-01, P, @none, 5", false},
          {"IS_THERE_WORK_LOCATION, @none, A1-01-02-01, P, @none, 1", true},
          {"IS_THERE_WORK_LOCATION, STOCKA1, 01-02-01, Q, @none, 1", false},
          {"IS_THERE_WORK_LOCATION, STOCKA1, 01-03-01, P, @none, 1", false},
          {"IS_THERE_WORK_LOCATION, CV, 01-02-01, P, @none, 1", false},
          {"IS_THERE_WORK_LOCATION, CV, 01-02-01, P, @none, 0", true}})
    {
        // Starts from the opposite of the expected result, so a line that leaves the condition
        // untouched cannot pass.
        job.worker.SetConditionResult(!bExpected);
        ASSERT_TRUE(job.RunAll({pszLine})) << pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), bExpected) << pszLine;
    }
    // The last rows asked the conveyor, so it is now the target, even though it holds no cells.
    EXPECT_EQ(job.worker.GetTargetDevice(), pConveyor);
    EXPECT_EQ(job.worker.GetWorkState(), W::STATE_GO_TO_TARGET);

    // Bay 3 holds the bare pallet, bay 2 the carton, and bank 2 has no rack. The last two both
    // answer FALSE and do not fail the line.
    ASSERT_TRUE(job.RunAll({"CHECK_STOCK_EMPTY_PALLET, STOCKA1, 01-03-01, @pal",
                            "CHECK_STOCK_EMPTY_PALLET, STOCKA1, 01-02-01, @box",
                            "CHECK_STOCK_EMPTY_PALLET, STOCKA1, 02-03-01, @nobank"}));
    EXPECT_EQ(job.Var("@pal") + job.Var("@box") + job.Var("@nobank"), "TRUEFALSEFALSE");
    EXPECT_EQ(job.worker.GetTargetDevice(), job.pStock);
    EXPECT_FALSE(job.RunAll({"CHECK_STOCK_EMPTY_PALLET, CV, 01-03-01, @pal"})) << "not a stock";
    {
        // The cell is read before the element is known to be a stock: a malformed location is
        // shown to the user even when the element turns out to be none.
        CScopedMessageRecorder boxes;
        EXPECT_FALSE(job.RunAll({"CHECK_STOCK_EMPTY_PALLET, CV, BAD, @pal"}));
        EXPECT_TRUE(boxes.Contains("格式以外的位置 (BAD)"));
    }
    // The target left by the earlier lines does not stand in for the missing device.
    EXPECT_FALSE(job.RunAll({"CHECK_STOCK_EMPTY_PALLET, @none, @none, @pal"})) << "no target";
    // A count of 0 was enough for the conveyor, but a device that does not exist fails the line
    // whatever is asked.
    EXPECT_FALSE(job.RunAll({"IS_THERE_WORK_LOCATION, NOBODY, 01-02-01, P, @none, 0"}));
}

// A worker asking an anchor for the next device by key gets the name of the first linked
// target of a matching rule (a pattern found anywhere in the key), else the default; in pattern
// mode only a rule whose key is the asked key itself blocks the default. The asked anchor's lit
// mark goes, the answer is lit.
TEST(LocationCommands, QueryNextAnchorNamesTheRuleTargetOrTheDefault)
{
    SLocationJob job;
    CGLAnchorPoint* aAnchor[4] = {};
    const char* const apszName[] = {"AP_FIRST", "AP_NEXT", "AP_OTHER", "AP_DEFAULT"};
    for (int i = 0; i < 4; ++i)
    {
        aAnchor[i] = new CGLAnchorPoint;
        aAnchor[i]->m_strName = apszName[i];
        job.doc.AddElement(aAnchor[i], true);
    }
    CGLAnchorPoint* pAsked = aAnchor[0];
    // Links under connection 2 are the candidates for rule targets, and the one under connection 1
    // is the default. AP_GONE, which two rules name, is linked nowhere.
    AddNamedConnectionPair(ControlConnectName(2), pAsked, aAnchor[1]);
    AddNamedConnectionPair(ControlConnectName(2), pAsked, aAnchor[2]);
    AddNamedConnectionPair(ControlConnectName(1), pAsked, aAnchor[3]);
    pAsked->SetPatternMode(1);
    pAsked->AddRule("PAL*", "AP_GONE", 1); // its target is not linked: on to the next rule
    pAsked->AddRule("PAL*", "AP_NEXT", 0);
    pAsked->AddRule("BOX*", "AP_GONE", 1); // blocks only the key "BOX*" itself
    // A rule without a star also matches inside a longer key: CASES contains CASE and leads to
    // AP_OTHER, while CAS does not contain it and falls to the default.
    pAsked->AddRule("CASE", "AP_OTHER", 0);
    struct SCase
    {
        const char* pszKey;
        const char* pszNext; // "" none
    };
    // PALLET skips the first rule, whose target is unlinked, and takes AP_NEXT from the second.
    // BOX1 matches only a rule with an unlinked target and gets the default. BOX* equals that
    // rule's key, so even the default is withheld.
    for (const SCase& c :
         {SCase{"PALLET", "AP_NEXT"}, SCase{"BOX1", "AP_DEFAULT"}, SCase{"BOX*", ""},
          SCase{"CASE", "AP_OTHER"}, SCase{"CASES", "AP_OTHER"}, SCase{"CAS", "AP_DEFAULT"}})
    {
        SCOPED_TRACE(c.pszKey);
        // Marks left by the previous case are cleared, and the asked anchor is then lit on purpose
        // so that its going dark can be seen.
        for (CGLAnchorPoint* p : aAnchor)
            p->m_bLighten = 0;
        pAsked->SetLit(1);
        ASSERT_TRUE(
            job.RunAll({"SET_VALUE, @next, old",
                        std::string("QUERY_NEXT_ANCHOR, AP_FIRST, ") + c.pszKey + ", @next"}));
        EXPECT_EQ(job.Var("@next"), c.pszNext);
        EXPECT_EQ(job.worker.GetConditionResult(), *c.pszNext != '\0');
        EXPECT_EQ(pAsked->m_bLighten, 0);
        for (int i = 1; i < 4; ++i)
        {
            // Exactly the answered anchor is lit. For the key BOX* the expected name is empty and
            // matches no anchor, so all three have to stay dark.
            EXPECT_EQ(aAnchor[i]->m_bLighten, aAnchor[i]->m_strName == c.pszNext) << i;
        }
    }
}
