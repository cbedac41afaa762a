#include "JobManagerTestKit.h"
#include "control/GLBatchOperator.h"
#include "control/GLPickingPatternCatalogue.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Box.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PickingCart.h"
#include "document/UndoManager.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
using Texts = std::vector<std::string>;

// A bypass picking manager whose picking areas are given.
class CAreaManager : public CGLBypassPickingJM
{
public:
    void GetPickingAreaNumbers(std::vector<std::string>& list) override
    {
        list.insert(list.end(), m_Areas.begin(), m_Areas.end());
    }
    Texts m_Areas;
};

std::string BatchPath(const std::string& strTitle)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qoremu_router_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / (strTitle + ".csv")).string();
}

// Rows of container, -, sorting, location, unit.
std::string WriteBatch(const std::string& strTitle, const std::vector<Texts>& rows)
{
    const std::string strPath = BatchPath(strTitle);
    std::ofstream out(strPath, std::ios::binary);
    for (const Texts& row : rows)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            out << (i != 0 ? "," : "") << row[i];
        out << "\r\n";
    }
    return strPath;
}

// A picking router feeding managers of the given areas on "JobRequestConnect1", in order.
struct SPickingLine
{
    CTraceDoc doc;
    CGLPickingJobRequestRouter* pRouter = nullptr;
    std::vector<CGLJobManager*> managers;

    SPickingLine()
    {
        RegisterJobRequestRouterClasses(CRuntimeRegistry::Global());
        pRouter = AddNamedElement<CGLPickingJobRequestRouter>(doc, "PR");
    }
    CAreaManager* AddAreaManager(const std::string& strName, const Texts& areas)
    {
        auto* p = AddNamedElement<CAreaManager>(doc, strName);
        p->CGLJobManager::InitializeElement();
        p->m_Areas = areas;
        Connect(p);
        return p;
    }
    void Connect(CGLJobManager* p)
    {
        managers.push_back(p);
        AddNamedConnectionPair("JobRequestConnect1", pRouter, p);
    }
    CGLPickingCart* AddCart(const std::string& strName)
    {
        return AddNamedElement<CGLPickingCart>(doc, strName);
    }
    // One job for the cart; the step's answer.
    int Request(const std::string& strCart)
    {
        CJobInfo* pJob = MakeJob("CV", "L");
        pJob->m_strLoadName = strCart;
        pRouter->RequestJob(pJob, false);
        return pRouter->TransferStep(0.1f, 0, nullptr);
    }
    std::size_t Jobs(std::size_t i) const { return managers[i]->GetJobQueue().size(); }
};

Texts Containers(CGLElement& cart)
{
    Texts out;
    CElementList all = cart.GetWorkList();
    all.insert(all.end(), cart.GetWorkList2().begin(), cart.GetWorkList2().end());
    for (CGLElement* p : all)
        if (auto* pOricon = dynamic_cast<CGLOricon*>(p))
            out.push_back(pOricon->GetBarCode() + "/" + pOricon->GetShiwakeCode());
    return out;
}
} // namespace

TEST(PickingBitStrings, PositionsOfTheNumbersUpToTheLargest)
{
    const struct
    {
        Texts numbers;
        std::string strBits;
    } aCases[] = {
        {{}, ""},
        {{"01", "03"}, "101"},
        {{"2"}, "01"},
        {{"3", "3", "1"}, "101"},
        {{"0", "-2", "x", "4"}, "0001"}, // no position below 1; a word reads 0
        {{"99999", "2"}, "01"},          // beyond the bound: no position
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MakeBitString(c.numbers), c.strBits) << c.strBits;
    EXPECT_TRUE(BitStringsOverlap("011", "0011"));
    EXPECT_FALSE(BitStringsOverlap("101", "01"));
    EXPECT_FALSE(BitStringsOverlap("", "1"));
    EXPECT_TRUE(HasSingleBit("0010"));
    EXPECT_FALSE(HasSingleBit("0110"));
    EXPECT_FALSE(HasSingleBit(""));
}

// Units A ("01", "03") and B ("02"), and A2 ("01", "02") then B2 ("02"): the unit each manager
// gets in each choice mode.
TEST(CGLPickingJobRequestRouter, UnitsAreChosenByAreasAndChoiceMode)
{
    const struct
    {
        Texts managerAreas;
        std::vector<Texts> rows; // location, unit
        int nMode;
        std::string strUnit; // "" for none
    } aCases[] = {
        {{"2", "3"}, {{"01-00", "A"}, {"03-00", "A"}, {"02-00", "B"}}, 0, "A"},
        {{"2", "3"}, {{"01-00", "A"}, {"03-00", "A"}, {"02-00", "B"}}, 1, "A"},
        {{"2"}, {{"01-00", "A"}, {"03-00", "A"}, {"02-00", "B"}}, 1, "B"},
        {{"2"}, {{"01-00", "A"}, {"02-00", "A"}, {"02-00", "B"}}, 1, "B"},
        {{"2"}, {{"01-00", "A"}, {"02-00", "A"}}, 1, "A"}, // no single-area unit: the last
        {{"2"}, {{"01-00", "A"}, {"02-00", "A"}, {"02-00", "B"}}, 0, "A"},
        {{"4"}, {{"01-00", "A"}, {"02-00", "B"}}, 0, ""},
        {{"2"}, {{"02-00", "B"}}, 2, ""}, // an unknown mode gives nothing
    };
    int nCase = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(nCase);
        SPickingLine line;
        line.AddAreaManager("M", c.managerAreas);
        std::vector<Texts> rows;
        for (const Texts& r : c.rows)
            rows.push_back({"C", "", "S", r[0], r[1]});
        line.pRouter->SetUnitChoiceMode(c.nMode);
        ASSERT_EQ(line.pRouter->StartBatch(
                      "", WriteBatch("E001F1P1T" + std::to_string(nCase++), rows), "", ""),
                  1);
        const std::string* pUnit = line.pRouter->ChooseUnit("M");
        EXPECT_EQ(pUnit != nullptr ? *pUnit : std::string(), c.strUnit);
    }
}

// A unit handed out stamps the cart, fills it with one container per container value and is
// never given again; a manager of another kind, or one for which nothing is left, is excluded.
TEST(CGLPickingJobRequestRouter, AUnitStampsTheCartWithItsContainersAndGoesOutOnce)
{
    SPickingLine line;
    CAreaManager* pM = line.AddAreaManager("M", {"1", "3"});
    line.pRouter->SetContainerFlags(1, 0);
    const std::string strPath = WriteBatch("E001F1P1T1", {{"K1", "", "S1", "01-01-01", "U1"},
                                                          {"K2", "", "S2", "03-01-01", "U1"},
                                                          {"K1", "", "S9", "01-02-01", "U1"},
                                                          {"K3", "", "S3", "03-05-01", "U2"}});
    ASSERT_EQ(line.pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
    EXPECT_EQ(line.pRouter->GetUnitList(), (Texts{"U1", "U2"}));
    EXPECT_EQ(line.pRouter->GetManagerAreas("M"), "101");
    EXPECT_EQ(line.pRouter->GetUnitAreas("U1"), "101");
    EXPECT_EQ(line.pRouter->GetUnitAreas("U2"), "001");
    EXPECT_EQ(line.pRouter->GetDeliveryState("U1"), "NOT DELIVER");

    CGLPickingCart* pCart = line.AddCart("CART_1");
    EXPECT_EQ(line.Request("CART_1"), 1);
    EXPECT_EQ(line.Jobs(0), 1u);
    EXPECT_EQ(line.pRouter->GetDeliveryState("U1"), "DELIVER");
    EXPECT_EQ(pCart->GetBarCode(), "U1");
    EXPECT_EQ(pCart->GetSecondBranchCode(), "101");
    EXPECT_EQ(Containers(*pCart), (Texts{"K1/S1", "K2/S2"})) << "K1 twice is one container";
    for (CGLElement* p : pCart->GetWorkList())
    {
        EXPECT_EQ(p->GetName().rfind("ORICON_", 0), 0u) << p->GetName();
        EXPECT_EQ(p->m_pParentDevice, pCart);
        EXPECT_EQ(line.doc.FindElementByName(p->GetName()), p);
    }

    CGLPickingCart* pCart2 = line.AddCart("CART_2");
    EXPECT_EQ(line.Request("CART_2"), 1);
    EXPECT_EQ(pCart2->GetBarCode(), "U2");
    EXPECT_EQ(Containers(*pCart2), (Texts{"K3/S3"}));

    // Both units are out: the manager is excluded and the job waits.
    line.AddCart("CART_3");
    EXPECT_EQ(line.Request("CART_3"), 0);
    EXPECT_EQ(line.Jobs(0), 2u);
    EXPECT_EQ(line.pRouter->GetExclusionMap().count("M"), 1u);
    EXPECT_EQ(line.pRouter->GetQueueLength(), 1u);

    // A plain job manager has no areas: excluded at its first turn, the job stays queued.
    SPickingLine plain;
    plain.Connect(AddManager(plain.doc, "JM"));
    plain.pRouter->StartBatch("001", strPath, "P1", "T1");
    plain.AddCart("CART_1");
    EXPECT_EQ(plain.Request("CART_1"), 0);
    EXPECT_EQ(plain.Jobs(0), 0u);
    EXPECT_EQ(plain.pRouter->GetExclusionMap().count("JM"), 1u);
    (void)pM;
}

// The cart of a unit carries the unit's areas and, as its branch code, the job areas of the
// picking and replenishment managers whose areas meet the unit's; its containers take the
// router's size, colours and form and stand at bank, bay and level 0.
TEST(CGLPickingJobRequestRouter, TheCartCarriesTheUnitsJobAreasAndContainersTakeTheRoutersLook)
{
    SPickingLine line;
    line.AddAreaManager("B2", {"2"});
    auto* pP5 = AddNamedElement<CGLPickingHojyuuJM>(line.doc, "P5");
    pP5->CGLJobManager::InitializeElement();
    pP5->CGLPickingHojyuuJM::InitializeElement();
    pP5->SetJobArea("5"); // without an area table its area is its job area
    line.Connect(pP5);
    auto* pP7 = AddNamedElement<CGLPickingHojyuuJM>(line.doc, "P7");
    pP7->CGLJobManager::InitializeElement();
    pP7->CGLPickingHojyuuJM::InitializeElement();
    pP7->SetJobArea("7"); // no row of the unit lies in area 7
    line.Connect(pP7);
    CGLPickingJobRequestRouter& r = *line.pRouter;
    r.SetSize(0.6f, 0.4f, 0.3f);
    r.SetColor1(0.9f, 0.8f, 0.7f);
    r.SetColor2(0.1f, 0.2f, 0.3f);
    r.SetForm(2);
    const std::string strPath = WriteBatch(
        "E001F1P1T1", {{"K1", "", "S1", "02-01-01", "U"}, {"K2", "", "S2", "05-01-01", "U"}});
    ASSERT_EQ(r.StartBatch("001", strPath, "P1", "T1"), 1);
    EXPECT_EQ(r.GetManagerAreas("P5"), "00001");
    EXPECT_EQ(r.GetUnitAreas("U"), "01001");
    EXPECT_EQ(r.GetUnitJobAreas("U"), "00001");
    CGLPickingCart* pCart = line.AddCart("CART_1");
    ASSERT_EQ(line.Request("CART_1"), 1);
    EXPECT_EQ(line.Jobs(0), 1u) << "B2 is asked first and its area 2 meets the unit";
    EXPECT_EQ(pCart->GetBarCode(), "U");
    EXPECT_EQ(pCart->GetBranchCode(), "00001");
    EXPECT_EQ(pCart->GetSecondBranchCode(), "01001");
    ASSERT_EQ(Containers(*pCart), (Texts{"K1/S1", "K2/S2"}));
    for (CGLElement* p : pCart->GetWorkList())
    {
        SCOPED_TRACE(p->GetName());
        EXPECT_FLOAT_EQ(p->GetLength(), 0.6f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 0.4f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.3f);
        EXPECT_FLOAT_EQ(p->GetColor1R(), 0.9f);
        EXPECT_FLOAT_EQ(p->GetColor1B(), 0.7f);
        EXPECT_FLOAT_EQ(p->GetColor2G(), 0.2f);
        EXPECT_EQ(p->GetForm(), 2);
        EXPECT_EQ(p->GetBank(), 0);
        EXPECT_EQ(p->GetBay(), 0);
        EXPECT_EQ(p->GetLevel(), 0);
    }
}

// A model saved while a batch is half handed out goes on as the unsaved one: the next cart gets
// the next unit, and a unit given before is not given again.
TEST(CGLPickingJobRequestRouter, AModelSavedMidBatchHandsOutTheRemainingUnitsOnly)
{
    RegisterAllClasses();
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "running");
        SPickingLine line;
        auto* pP1 = AddNamedElement<CGLPickingHojyuuJM>(line.doc, "P1");
        pP1->CGLJobManager::InitializeElement();
        pP1->CGLPickingHojyuuJM::InitializeElement();
        pP1->SetJobArea("1");
        line.Connect(pP1);
        const std::string strPath = WriteBatch(
            "E001F1P1T1", {{"K1", "", "S1", "01-01-01", "U1"}, {"K2", "", "S2", "01-02-01", "U2"}});
        ASSERT_EQ(line.pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
        line.AddCart("CART_1");
        ASSERT_EQ(line.Request("CART_1"), 1);
        ASSERT_EQ(line.pRouter->GetDeliveryState("U1"), "DELIVER");
        line.AddCart("CART_2");
        line.AddCart("CART_3");

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(line.doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRouter = dynamic_cast<CGLPickingJobRequestRouter*>(pRun->FindElementByName("PR"));
        ASSERT_NE(pRouter, nullptr);
        auto request = [pRouter](const std::string& strCart)
        {
            CJobInfo* pJob = MakeJob("CV", "L");
            pJob->m_strLoadName = strCart;
            pRouter->RequestJob(pJob, false);
            return pRouter->TransferStep(0.1f, 0, nullptr);
        };
        const std::string strUnstamped = pRun->FindElementByName("CART_3")->GetBarCode();
        EXPECT_EQ(request("CART_2"), 1);
        EXPECT_EQ(pRun->FindElementByName("CART_2")->GetBarCode(), "U2");
        EXPECT_EQ(request("CART_3"), 0) << "U1 went out before the save";
        EXPECT_EQ(pRun->FindElementByName("CART_3")->GetBarCode(), strUnstamped);
        auto* pManager = dynamic_cast<CGLJobManager*>(pRun->FindElementByName("P1"));
        ASSERT_NE(pManager, nullptr);
        EXPECT_EQ(pManager->GetJobQueue().size(), 2u);
    }
}

// Without an element of the job's load name the unit still goes out, unstamped and without
// containers, with a trace; a column map beyond the rows reads empty texts.
TEST(CGLPickingJobRequestRouter, AMissingLoadOrColumnsBeyondTheRowDoNoHarm)
{
    SPickingLine line;
    line.AddAreaManager("M", {"1"});
    const std::string strPath = WriteBatch("E001F1P1T1", {{"K1", "", "S1", "01-01-01", "U1"}});
    ASSERT_EQ(line.pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
    const std::size_t nElements = line.doc.GetElementCount();
    EXPECT_EQ(line.Request("NO_SUCH_CART"), 1);
    EXPECT_EQ(line.Jobs(0), 1u);
    EXPECT_EQ(line.pRouter->GetDeliveryState("U1"), "DELIVER");
    EXPECT_EQ(line.doc.GetElementCount(), nElements);
    EXPECT_TRUE(line.doc.HasTrace(14, "no load NO_SUCH_CART for unit U1."));

    // A pattern whose container and sorting columns lie beyond the row is refused when the
    // batch loads it: the router goes on with its own column map.
    SPickingLine moved;
    moved.AddAreaManager("M", {"1"});
    auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(moved.doc, "CAT");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "P1";
    pPattern->m_nColumnPos[0] = 40; // container
    pPattern->m_nColumnPos[2] = 41; // sorting
    pCatalogue->AddPattern(std::move(pPattern));
    ASSERT_EQ(moved.pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
    EXPECT_EQ(moved.pRouter->GetPickingPattern(), nullptr);
    EXPECT_TRUE(moved.doc.HasTrace(
        6, "Picking pattern P1 refused: its column 40 lies beyond the record row."));
    moved.AddCart("CART_1");
    EXPECT_EQ(moved.Request("CART_1"), 1);
    EXPECT_EQ(moved.Jobs(0), 1u);
}

// A batch file arriving during a batch only queues; the release of the current one takes it.
// The last unit reported complete asks the batch operator to start the matching batches.
TEST(CGLPickingJobRequestRouter, BatchesQueueAndTheLastUnitAsksForTheNext)
{
    SPickingLine line;
    line.AddAreaManager("M", {"1"});
    auto* pOperator = AddNamedElement<CGLBatchOperator>(line.doc, "BO");
    AddNamedConnectionPair("ControlConnect1", line.pRouter, pOperator);
    AddNamedConnectionPair("ControlConnect1", pOperator, line.pRouter); // the operator's notices
    const std::string strFirst =
        WriteBatch("E001F1P1T1", {{"K1", "", "S", "01-01", "U1"}, {"K2", "", "S", "01-02", "U2"}});
    const std::string strSecond = WriteBatch("E002F1P1T1", {{"K9", "", "S", "01-01", "U9"}});
    pOperator->AddBatchRecord(strFirst, "");
    pOperator->AnnounceBatchFile(strFirst, nullptr);
    pOperator->AddBatchRecord(strSecond, "");

    // Before a batch is loaded no job reaches a manager while an operator is connected.
    line.AddCart("CART_1");
    EXPECT_EQ(line.Request("CART_1"), 0);
    EXPECT_EQ(line.Jobs(0), 0u);

    ASSERT_EQ(line.pRouter->StartBatch("001", strFirst, "P1", "T1"), 1);
    EXPECT_EQ(line.pRouter->StartBatch("002", strSecond, "P1", "T1"), 0);
    EXPECT_EQ(line.pRouter->GetBatchFilePath(), strFirst);
    EXPECT_EQ(line.pRouter->GetPendingBatches(), (Texts{strSecond}));
    EXPECT_EQ(line.pRouter->GetBatchCode(), "001");
    EXPECT_EQ(line.pRouter->GetPatternName(), "P1");

    line.pRouter->ReportUnitComplete("U7"); // not a unit of the batch
    EXPECT_EQ(line.pRouter->GetUnitList(), (Texts{"U1", "U2"}));
    line.pRouter->ReportUnitComplete("U1");
    EXPECT_EQ(line.pRouter->IsBatchComplete(), 0);
    EXPECT_EQ(pOperator->GetStatus(0), 2);
    EXPECT_EQ(pOperator->GetStatus(1), 1);
    line.pRouter->ReportUnitComplete("U2");
    // The operator started the batch and released its file to the router, which took the next
    // (whose start cleared the complete flag again).
    EXPECT_EQ(pOperator->GetStatus(0), 3);
    EXPECT_EQ(line.pRouter->GetBatchFilePath(), strSecond);
    EXPECT_TRUE(line.pRouter->GetPendingBatches().empty());
    EXPECT_EQ(line.pRouter->GetUnitList(), (Texts{"U9"}));
    EXPECT_EQ(line.pRouter->IsBatchComplete(), 0);
    EXPECT_EQ(pOperator->GetStatus(1), 2) << "the router told the operator of the file it took";

    EXPECT_NE(line.pRouter->ReleaseBatchFile(strFirst), 0) << "not the current file";
    EXPECT_EQ(line.pRouter->GetBatchFilePath(), strSecond);

    // A terminal filter ignores files of other terminals.
    line.pRouter->SetTerminalFilter("T2");
    EXPECT_EQ(line.pRouter->StartBatch("003", BatchPath("E003F1P1T1"), "P1", "T1"), 0);
    EXPECT_TRUE(line.pRouter->GetPendingBatches().empty());
}

TEST(CGLPickingJobRequestRouter, DefaultsRunResetAndRecord)
{
    SPickingLine line;
    CGLPickingJobRequestRouter& r = *line.pRouter;
    EXPECT_FLOAT_EQ(r.GetColor1R(), 0.3f);
    EXPECT_FLOAT_EQ(r.GetColor1G(), 0.1f);
    EXPECT_FLOAT_EQ(r.GetColor1B(), 0.4f);
    EXPECT_FLOAT_EQ(r.GetLength(), 0.5f);
    EXPECT_EQ(r.GetColumnMap()[27], 27);

    // No manager is connected: the record holds the router alone.
    auto* pCatalogue = AddNamedElement<CGLPickingPatternCatalogue>(line.doc, "CAT");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "P1";
    pCatalogue->AddPattern(std::move(pPattern));
    const std::string strPath = WriteBatch(
        "E001F1P1T1", {{"K1", "", "S1", "01-01-01", "U1"}, {"K2", "", "S2", "02-01-01", "U2"}});
    r.SetUnitChoiceMode(1);
    r.SetContainerFlags(1, 1);
    r.StartBatch("001", strPath, "P1", "T1");
    r.StartBatch("002", BatchPath("E002F1P1T1"), "P1", "T1");
    r.GetObjectMap().SetAt("K", new CHikiKepnInfo);

    CArchive out;
    out.WriteObject(&r);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* pRead = dynamic_cast<CGLPickingJobRequestRouter*>(pCopy.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetBatchFilePath(), strPath);
    EXPECT_EQ(pRead->GetUnitList(), (Texts{"U1", "U2"}));
    EXPECT_EQ(pRead->GetDeliveryState("U2"), "NOT DELIVER");
    EXPECT_EQ(pRead->GetUnitAreas("U2"), "01");
    EXPECT_EQ(pRead->GetPendingBatches().size(), 1u);
    EXPECT_EQ(pRead->GetUnitChoiceMode(), 1);
    ASSERT_NE(pRead->GetPickingPattern(), nullptr);
    EXPECT_EQ(pRead->GetPickingPattern()->m_strPatternName, "P1");
    EXPECT_EQ(pRead->GetBatchReader().m_listRows.size(), 2u);
    EXPECT_EQ(pRead->GetObjectMap().GetCount(), 1u);
    CArchive again;
    again.WriteObject(pRead);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // A record of the first version holds the version word alone.
    r.SetPickingRecordVersion(1);
    CArchive old;
    old.WriteObject(&r);
    CArchive oldIn(old.GetBuffer());
    std::unique_ptr<CObject> pOld(oldIn.ReadObject(nullptr));
    auto* pOldRead = dynamic_cast<CGLPickingJobRequestRouter*>(pOld.get());
    ASSERT_NE(pOldRead, nullptr);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_TRUE(pOldRead->GetUnitList().empty());
    EXPECT_EQ(pOldRead->GetPickingPattern(), nullptr);
    EXPECT_EQ(pOldRead->GetUnitChoiceMode(), 0);

    // The run reset drops the batch but keeps its code, pattern name and flags.
    EXPECT_EQ(r.ResetForRun(), 1);
    EXPECT_TRUE(r.GetBatchFilePath().empty());
    EXPECT_TRUE(r.GetUnitList().empty());
    EXPECT_TRUE(r.GetPendingBatches().empty());
    EXPECT_EQ(r.GetPickingPattern(), nullptr);
    EXPECT_EQ(r.GetUnitAreas("U2"), "");
    EXPECT_EQ(r.GetObjectMap().GetCount(), 0u);
    EXPECT_EQ(r.GetBatchCode(), "001");
    EXPECT_EQ(r.GetPatternName(), "P1");
    EXPECT_EQ(r.IsBatchLoaded(), 1);
}

// A manager left without a unit waits only until the next batch file loads: the released file's
// successor admits it again, and so does a run reset.
TEST(CGLPickingJobRequestRouter, AnExcludedManagerIsAskedAgainOnceTheNextBatchLoads)
{
    SPickingLine line;
    line.AddAreaManager("M", {"1"});
    const std::string strFirst = WriteBatch("E011F1P1T1", {{"K1", "", "S", "01-01", "U1"}});
    const std::string strNext = WriteBatch("E012F1P1T1", {{"K2", "", "S", "01-02", "U2"}});
    ASSERT_EQ(line.pRouter->StartBatch("011", strFirst, "P1", "T1"), 1);
    EXPECT_EQ(line.pRouter->StartBatch("012", strNext, "P1", "T1"), 0);
    line.AddCart("CART_1");
    line.AddCart("CART_2");
    line.AddCart("CART_3");
    ASSERT_EQ(line.Request("CART_1"), 1);
    EXPECT_EQ(line.Request("CART_2"), 0) << "U1 is out: M is excluded";
    EXPECT_EQ(line.pRouter->GetExclusionMap().count("M"), 1u);
    EXPECT_EQ(line.pRouter->TransferStep(0.1f, 0, nullptr), 0) << "still excluded";
    EXPECT_EQ(line.Jobs(0), 1u);

    EXPECT_EQ(line.pRouter->ReleaseBatchFile(strFirst), 0);
    EXPECT_EQ(line.pRouter->GetBatchFilePath(), strNext);
    EXPECT_TRUE(line.pRouter->GetExclusionMap().empty());
    EXPECT_EQ(line.pRouter->TransferStep(0.1f, 0, nullptr), 1) << "CART_2's job goes on";
    EXPECT_EQ(line.Jobs(0), 2u);
    EXPECT_EQ(line.doc.FindElementByName("CART_2")->GetBarCode(), "U2");

    EXPECT_EQ(line.Request("CART_3"), 0);
    EXPECT_EQ(line.pRouter->GetExclusionMap().count("M"), 1u);
    EXPECT_EQ(line.pRouter->ResetForRun(), 1);
    EXPECT_TRUE(line.pRouter->GetExclusionMap().empty());
    EXPECT_EQ(line.pRouter->GetQueueLength(), 0u) << "the run reset drops the waiting job";
}

// An order box takes no loads, so the containers a unit puts on it only name it as their holder.
// They go with the box as the containers on a cart go with the cart: when the user deletes it
// (and come back with it on undo), when a sink absorbs it during a run, and when a copy of the
// model read from its file loses the box. Nothing later reaches the gone box: saving the model
// and a reset go on without it.
TEST(CGLPickingJobRequestRouter, ContainersOnAnOrderBoxGoWithTheBox)
{
    RegisterAllClasses();
    enum EGone
    {
        USER_DELETE,
        SINK,
        USER_DELETE_AFTER_REOPEN
    };
    for (const EGone eGone : {USER_DELETE, SINK, USER_DELETE_AFTER_REOPEN})
    {
        SCOPED_TRACE(eGone);
        SPickingLine line;
        line.AddAreaManager("M", {"1"});
        const std::string strPath = WriteBatch("E001F1P1T1", {{"K1", "", "S1", "01-01-01", "U1"},
                                                              {"K2", "", "S2", "01-02-01", "U1"},
                                                              {"K3", "", "S3", "01-03-01", "U2"}});
        ASSERT_EQ(line.pRouter->StartBatch("001", strPath, "P1", "T1"), 1);
        const std::string strBox = line.doc.CreateBox()->GetName(); // the user's box command
        ASSERT_EQ(line.Request(strBox), 1);
        CQoremuDoc reopened;
        CQoremuDoc* pDoc = &line.doc;
        if (eGone == USER_DELETE_AFTER_REOPEN)
        {
            std::string strError;
            ASSERT_TRUE(ReadBackModel(line.doc, reopened, strError)) << strError;
            pDoc = &reopened;
        }
        CGLElement* pBox = pDoc->FindElementByName(strBox);
        ASSERT_NE(pBox, nullptr);
        const auto onBox = [&]
        {
            Texts names;
            for (CGLElement* p : pDoc->GetElements())
                if (dynamic_cast<CGLOricon*>(p) != nullptr && p->GetParentDevice() == pBox)
                    names.push_back(p->GetName() + "/" + p->GetBarCode());
            return names;
        };
        const Texts before = onBox();
        ASSERT_EQ(before.size(), 2u);

        if (eGone == SINK)
        {
            auto* pSink = AddNamedElement<CGLPartSink>(*pDoc, "SINK");
            pSink->SetInterval(0.1f);
            ASSERT_EQ(pSink->AddBox(pBox), 1);
            CScopedTestClock clock;
            RunFixedSteps(*pDoc, clock, 5);
        }
        else
        {
            pDoc->ClearSelection();
            pDoc->SelectElement(pBox);
            pDoc->OnDelete();
        }
        EXPECT_EQ(pDoc->FindElementByName(strBox), nullptr);
        for (CGLElement* p : pDoc->GetElements())
            EXPECT_EQ(dynamic_cast<CGLOricon*>(p), nullptr) << p->GetName() << " stayed";
        if (eGone != SINK)
        {
            ASSERT_TRUE(pDoc->Undo());
            ASSERT_EQ(pDoc->FindElementByName(strBox), pBox);
            EXPECT_EQ(onBox(), before);
            pDoc->ClearSelection();
            pDoc->SelectElement(pBox);
            pDoc->OnDelete();
            pDoc->GetUndoManager()->Clear(); // the history lets them go for good
        }

        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(*pDoc, copy, strError)) << strError;
        for (CGLElement* p : copy.GetElements())
            EXPECT_EQ(dynamic_cast<CGLOricon*>(p), nullptr) << p->GetName() << " saved";
        pDoc->OnSimulationReset();
    }
}

// A job manager of the picking router's model deleted by the user while the run stands still and
// given back by the undo leaves the model saved after the run as the model left alone is saved:
// before, the router's candidates of its last routing, which a model file keeps, lacked the
// manager given back until the router routed again.
TEST(CGLPickingJobRequestRouterRun, AManagerWhoseDeleteIsUndoneIsACandidateAgain)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("PickingRouter.emu"));
    models.Run(300);
    auto* pRouter = LastElementOf<CGLPickingJobRequestRouter>(*models.pEdited);
    ASSERT_NE(pRouter, nullptr);
    const std::vector<CGLElement*> candidates = pRouter->GetCandidates();
    ASSERT_GE(candidates.size(), 2u) << "the router has routed to its managers";
    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, candidates.front()));
    EXPECT_EQ(pRouter->GetCandidates(), candidates);
    models.Run(600);
    EXPECT_EQ(DifferingRecords(*models.pEdited, *models.pAlone), "");
}
