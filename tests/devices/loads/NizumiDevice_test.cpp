#include "../../support/LoadedObjects.h"
#include "control/GLBatchOperator.h"
#include "control/GLPickingPatternCatalogue.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// One job record: stem, sorting code, location, carrier, product, quantity, split and the
// three classification texts at the columns the device reads.
// The first column is both the group key and the stem of the built loads' barcodes.
std::string Row(const std::string& strStem, const std::string& strCarrier, int nQuantity,
                int nSplit, const std::string& strProduct = "PRD")
{
    return strStem + ",x,SORT,LOC-1-2-3," + strCarrier + ",x,x,x," + strProduct + "," +
           std::to_string(nQuantity) + "," + std::to_string(nSplit) + ",K1,K2,K3\n";
}

// A carrier that keeps its batch ID.
class CCarrier : public CRoomElement
{
public:
    void SetBatchID(const std::string& str) override { m_strBatch = str; }
    const std::string& GetBatchID() override { return m_strBatch; }
    std::string m_strBatch;
};

struct SDevice
{
    SDevice()
    {
        PrepareRun(doc, 0.5, 0.5);
        pDevice = AddTo<CGLNizumiDevice>(doc, "NIZUMI_DEVICE_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pDevice->SetNextDevice(pNext);
    }
    // A carrier of that barcode handed to the device and passed on in one step.
    CCarrier* Pass(const std::string& strBarCode)
    {
        auto* pCarrier = AddTo<CCarrier>(doc, "CARRIER_");
        pCarrier->SetBarCode(strBarCode);
        EXPECT_EQ(pDevice->AddBox(pCarrier), 1);
        doc.SimulationStep();
        return pCarrier;
    }

    CScopedMessageRecorder messages;
    CTempFolder folder;
    CQoremuDoc doc;
    CGLNizumiDevice* pDevice = nullptr;
    CRoomElement* pNext = nullptr;
};

struct SContent
{
    std::vector<std::string> containers; // barcode: quantities of its cartons
    std::vector<std::string> cartons;    // barcode:quantity of the loose cartons
};

SContent ContentOf(const CRoomElement& carrier)
{
    SContent c;
    for (CGLElement* p : carrier.m_WorkList)
    {
        if (auto* pOricon = dynamic_cast<CGLOricon*>(p))
        {
            std::string str = pOricon->GetBarCode() + ":";
            CElementList held = pOricon->m_WorkList;
            held.insert(held.end(), pOricon->GetWorkList2().begin(), pOricon->GetWorkList2().end());
            for (CGLElement* q : held)
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(q))
                    str +=
                        pCarton->GetBarCode() + "=" + std::to_string(pCarton->GetQuantity()) + ";";
            c.containers.push_back(str);
        }
        else if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            c.cartons.push_back(pCarton->GetBarCode() + "=" +
                                std::to_string(pCarton->GetQuantity()));
    }
    return c;
}
} // namespace

TEST(CGLNizumiDevice, ASingleRecordIsSplitIntoContainersAndSingleCartons)
{
    struct SCase
    {
        int nSplit;
        std::size_t nContainers;
        std::string strContainer; // the first container
        std::vector<std::string> singles;
        int nQuantity = 10;
    };
    const SCase aCases[] = {
        {3, 3, "S_S1:S_B1=3;", {"S_B1=1"}},
        {4, 4, "S_S1:S_B1=2;", {"S_B1=1", "S_B2=1"}},
        {0,
         0,
         "",
         {"S_B1=1", "S_B2=1", "S_B3=1", "S_B4=1", "S_B5=1", "S_B6=1", "S_B7=1", "S_B8=1", "S_B9=1",
          "S_B10=1"}},
        {12,
         0,
         "",
         {"S_B1=1", "S_B2=1", "S_B3=1", "S_B4=1", "S_B5=1", "S_B6=1", "S_B7=1", "S_B8=1", "S_B9=1",
          "S_B10=1"}},
        {4, 4, "S_S1:S_B1=5001;", {}, 20004}, // a large quantity splits whole
    };
    for (const SCase& c : aCases)
    {
        SDevice s;
        const std::string strPath =
            s.folder.Write("E1990101.csv", Row("S", "CAR1", c.nQuantity, c.nSplit));
        ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);
        EXPECT_EQ(s.pDevice->GetBatchID(), "1");
        CCarrier* pCarrier = s.Pass("CAR1");
        const SContent content = ContentOf(*pCarrier);
        EXPECT_EQ(content.containers.size(), c.nContainers) << c.nSplit;
        if (c.nContainers > 0)
        {
            EXPECT_EQ(content.containers.front(), c.strContainer) << c.nSplit;
            EXPECT_EQ(content.containers.back(),
                      "S_S" + std::to_string(c.nContainers) + c.strContainer.substr(4))
                << c.nSplit;
        }
        EXPECT_EQ(content.cartons, c.singles) << c.nSplit;
        for (CGLElement* pLoad : pCarrier->m_WorkList)
            EXPECT_EQ(pLoad->IsPlacedDevice(), 0) << pLoad->GetName(); // moves with the carrier
        EXPECT_EQ(pCarrier->m_strBatch, "1");
        EXPECT_EQ(s.pNext->m_WorkList.size(), 1u);
    }
}

TEST(CGLNizumiDevice, AGroupOfRecordsFillsOneContainer)
{
    SDevice s;
    const std::string strPath =
        s.folder.Write("E1990101.csv", Row("A", "CAR1", 2, 0, "P1") + Row("A", "CAR1", 3, 0, "P2") +
                                           Row("A", "CAR1", 4, 0, "P3") + Row("D", "CAR2", 1, 0));
    ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 2);
    const SContent content = ContentOf(*s.Pass("CAR1"));
    EXPECT_EQ(content.containers, (std::vector<std::string>{"A_C1:A_B1=2;A_B1=3;A_B1=4;"}));
    EXPECT_TRUE(content.cartons.empty());
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 1);
    // A carrier the batch does not name leaves unfilled.
    EXPECT_TRUE(s.Pass("OTHER")->m_WorkList.empty());
}

TEST(CGLNizumiDevice, ShortRecordsAreReportedAndMissingColumnsReadEmpty)
{
    {
        // Records without the split column: the group's container still goes into the carrier.
        SDevice s;
        const std::string strPath =
            s.folder.Write("E1990101.csv", "A,x,S,L,CAR1,x,x,x,P,3\nA,x,S,L,CAR1,x,x,x,Q,4\n");
        ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);
        const SContent content = ContentOf(*s.Pass("CAR1"));
        EXPECT_TRUE(s.messages.Contains("Invalid Recode Size"));
        EXPECT_EQ(content.containers, (std::vector<std::string>{"UNKNOWN:"})); // no barcode given
        EXPECT_EQ(s.pNext->m_WorkList.size(), 1u); // the carrier is handed on all the same
    }
    SDevice s;
    // Twelve columns pass the check; the classification columns behind them read empty.
    const std::string strPath = s.folder.Write("E1990101.csv", "E,x,S,L,CAR2,x,x,x,P,2,0,K1\n");
    ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);
    CCarrier* pCarrier = s.Pass("CAR2");
    EXPECT_FALSE(s.messages.Contains("Invalid Recode Size"));
    ASSERT_EQ(pCarrier->m_WorkList.size(), 2u);
    auto* pCarton = static_cast<CGLBoxOfCarton*>(pCarrier->m_WorkList[0]);
    EXPECT_EQ(pCarton->GetKubun(1), "K1");
    EXPECT_EQ(pCarton->GetKubun(3), "");
    EXPECT_FLOAT_EQ(pCarton->GetLength(), 0.1f);
}

TEST(CGLNizumiDevice, BatchCodesFiltersAndTheQueue)
{
    SDevice s;
    EXPECT_EQ(s.pDevice->StartBatchFile(s.folder.Write("E1010101.csv", "")), 0); // area 01
    EXPECT_EQ(s.pDevice->StartBatchFile(s.folder.Write("X1990101.csv", "")), 0);
    EXPECT_TRUE(s.pDevice->GetActiveBatch().empty());
    const std::string strFirst = s.folder.Write("E1990101.csv", Row("S", "C1", 1, 0));
    const std::string strSecond = s.folder.Write("E2990101.csv", Row("S", "C2", 1, 0));
    // A batch file handed to the device as to any element that takes one.
    CGLElement* pElement = s.pDevice;
    EXPECT_EQ(pElement->ReceiveTextJob("1", strFirst, "", ""), 1);
    EXPECT_EQ(pElement->ReceiveTextJob("2", strSecond, "", ""), 0); // queued
    EXPECT_EQ(s.pDevice->GetQueuedBatches(), (std::vector<std::string>{strSecond}));
    EXPECT_NE(s.pDevice->OnBatchStarted(strSecond), 0); // not the running batch
    EXPECT_EQ(s.pDevice->GetActiveBatch(), strFirst);
    EXPECT_EQ(s.pDevice->OnBatchStarted(strFirst), 0);
    EXPECT_EQ(s.pDevice->GetActiveBatch(), strSecond);
    EXPECT_EQ(s.pDevice->GetBatchID(), "2");
}

// The batch queued behind the running one starts when the operator's notice ends the running
// one; the device then announces it to its operator, whose record of it comes to wait, so that
// the next batch end starts that record and its notice ends the queued batch in turn.
TEST(CGLNizumiDevice, AQueuedBatchThatStartsIsAnnouncedToTheOperatorAndEndsByItsRecord)
{
    SDevice s;
    auto* pOperator = AddTo<CGLBatchOperator>(s.doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect1", pOperator, s.pDevice);
    const std::string strFirst = s.folder.Write("E1990101.csv", Row("S", "C1", 1, 0));
    const std::string strSecond = s.folder.Write("E2990101.csv", Row("T", "C2", 1, 0));
    pOperator->AddBatchRecord(strFirst, "08:00");
    pOperator->AddBatchRecord(strSecond, "08:10");
    pOperator->AnnounceBatchFile(strFirst, nullptr);
    ASSERT_EQ(s.pDevice->StartBatchFile(strFirst), 1);
    ASSERT_EQ(s.pDevice->StartBatchFile(strSecond), 0);
    EXPECT_EQ(pOperator->GetStatus(1), 1);
    s.Pass("C1");
    EXPECT_EQ(pOperator->GetStatus(0), 3);
    EXPECT_EQ(s.pDevice->GetActiveBatch(), strSecond);
    EXPECT_EQ(pOperator->GetStatus(1), 2) << "announced by the device";
    EXPECT_EQ(s.pDevice->GetBatchID(), "2");
    EXPECT_EQ(ContentOf(*s.Pass("C2")).cartons, (std::vector<std::string>{"T_B1=1"}));
    EXPECT_EQ(pOperator->GetStatus(1), 3);
    EXPECT_TRUE(s.pDevice->GetActiveBatch().empty());
}

// The loads a record makes carry its codes: a carton its location, product, classification
// texts and sorting code, one piece per inner case, handling code "2", the device's carton size
// and colour 3; a container the device's container size, its colour 2 and the codes of the
// record it is made from, or, made from several records, the last record's codes and its
// inspection class.
TEST(CGLNizumiDevice, BuiltLoadsCarryTheirRecordsCodesAndTheDevicesSizesAndColours)
{
    SDevice s;
    s.pDevice->SetBoxLength(0.3f);
    s.pDevice->SetBoxHeight(0.15f);
    s.pDevice->SetBoxWidth(0.25f);
    s.pDevice->SetOriconLength(0.6f);
    s.pDevice->SetOriconHeight(0.35f);
    s.pDevice->SetOriconWidth(0.4f);
    s.pDevice->SetColor2(0.1f, 0.2f, 0.3f);
    s.pDevice->SetColor3(0.7f, 0.6f, 0.5f);
    const std::string strPath =
        s.folder.Write("E1990101.csv", "A,x,SA,LOC-1-2-3,CAR1,x,x,x,PA,2,1,A1,A2,A3\n"
                                       "M,x,SM1,L1,CAR2,x,x,x,PM1,3,0,M11,M12,M13\n"
                                       "M,x,SM2,L2,CAR2,x,x,x,PM2,4,0,M21,M22,M23\n");
    ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);

    CCarrier* pSingle = s.Pass("CAR1");
    ASSERT_EQ(pSingle->m_WorkList.size(), 1u);
    auto* pOricon = dynamic_cast<CGLOricon*>(pSingle->m_WorkList[0]);
    ASSERT_NE(pOricon, nullptr);
    EXPECT_EQ(pOricon->GetBarCode(), "A_S1");
    EXPECT_EQ(pOricon->GetKubun(1) + pOricon->GetKubun(2) + pOricon->GetKubun(3), "A1A2A3");
    EXPECT_EQ(pOricon->GetShiwakeCode(), "SA");
    EXPECT_FLOAT_EQ(pOricon->m_fLength, 0.6f);
    EXPECT_FLOAT_EQ(pOricon->m_fHeight, 0.35f);
    EXPECT_FLOAT_EQ(pOricon->m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(pOricon->m_fColor1R, 0.1f);
    EXPECT_FLOAT_EQ(pOricon->m_fColor1B, 0.3f);
    EXPECT_TRUE(s.doc.IsInElementList(pOricon));
    CElementList held = pOricon->m_WorkList;
    held.insert(held.end(), pOricon->GetWorkList2().begin(), pOricon->GetWorkList2().end());
    ASSERT_EQ(held.size(), 1u);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(held[0]);
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(pCarton->GetBarCode(), "A_B1");
    EXPECT_EQ(pCarton->GetQuantity(), 2);
    EXPECT_EQ(pCarton->GetInnersPerOuter(), 1);
    EXPECT_EQ(pCarton->GetInnerPieces(), 2);
    EXPECT_EQ(pCarton->GetHandlingCode(), "2");
    EXPECT_EQ(pCarton->GetLocationCode(), "LOC-1-2-3");
    EXPECT_EQ(pCarton->GetProductCode(), "PA");
    EXPECT_EQ(pCarton->GetPackUnit(), "OUTER");
    EXPECT_EQ(pCarton->GetKubun(1) + pCarton->GetKubun(2) + pCarton->GetKubun(3), "A1A2A3");
    EXPECT_EQ(pCarton->GetShiwakeCode(), "SA");
    EXPECT_FLOAT_EQ(pCarton->m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(pCarton->m_fHeight, 0.15f);
    EXPECT_FLOAT_EQ(pCarton->m_fWidth, 0.25f);
    EXPECT_FLOAT_EQ(pCarton->m_fColor1R, 0.7f);
    EXPECT_FLOAT_EQ(pCarton->m_fColor1B, 0.5f);
    EXPECT_TRUE(s.doc.IsInElementList(pCarton));

    CCarrier* pGroup = s.Pass("CAR2");
    ASSERT_EQ(pGroup->m_WorkList.size(), 1u);
    auto* pShared = dynamic_cast<CGLOricon*>(pGroup->m_WorkList[0]);
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->GetBarCode(), "M_C1");
    EXPECT_EQ(pShared->GetKenpinKubun(), "M22");
    EXPECT_EQ(pShared->GetKubun(1) + pShared->GetKubun(2) + pShared->GetKubun(3), "M21M22M23");
    EXPECT_EQ(pShared->GetShiwakeCode(), "SM2");
}

// Filters: a non-empty WorkType takes only batch codes whose third part equals it, the terminal
// filter only those whose fourth part equals it; an empty JobArea takes every area.
TEST(CGLNizumiDevice, WorkTypeAndTerminalFiltersChooseTheBatchesTaken)
{
    struct SCase
    {
        const char* pszArea;
        const char* pszWorkType;
        const char* pszTerminal;
        const char* pszFile;
        int nStarted;
    };
    const SCase aCases[] = {
        {"99", "01", "", "E1990101.csv", 1},  {"99", "02", "", "E1990101.csv", 0},
        {"99", "", "01", "E1990101.csv", 1},  {"99", "", "02", "E1990101.csv", 0},
        {"", "", "", "E1120304.csv", 1},      {"99", "", "", "E1120304.csv", 0},
        {"", "03", "04", "E12120304.csv", 1}, {"", "04", "03", "E123120304.csv", 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszFile + std::string(" ") + c.pszWorkType + "/" + c.pszTerminal);
        SDevice s;
        s.pDevice->SetJobArea(c.pszArea);
        s.pDevice->SetWorkType(c.pszWorkType);
        s.pDevice->SetTerminalFilter(c.pszTerminal);
        const std::string strPath = s.folder.Write(c.pszFile, Row("S", "C1", 1, 0));
        EXPECT_EQ(s.pDevice->StartBatchFile(strPath), c.nStarted);
        EXPECT_EQ(s.pDevice->GetActiveBatch(), c.nStarted == 1 ? strPath : std::string());
        EXPECT_TRUE(s.pDevice->GetQueuedBatches().empty());
    }
}

// The run reset removes the waiting carriers from the model at once and ends the running and
// the queued batches; the batch ID and the filters stay.
TEST(CGLNizumiDevice, RunResetRemovesTheWaitingCarriersAndTheBatchesButKeepsTheBatchID)
{
    SDevice s;
    const std::string strFirst = s.folder.Write("E5990101.csv", Row("S", "CAR1", 2, 0));
    ASSERT_EQ(s.pDevice->StartBatchFile(strFirst), 1);
    s.pDevice->StartBatchFile(s.folder.Write("E6990101.csv", ""));
    s.pDevice->SetWorkType("01");
    s.pNext->m_bAccept = false;
    std::vector<CGLElement*> carriers;
    for (int i = 0; i < 2; ++i)
    {
        carriers.push_back(AddTo<CCarrier>(s.doc, "CARRIER_"));
        s.pDevice->AddBox(carriers.back());
    }
    s.doc.SimulationStep();
    ASSERT_EQ(s.pDevice->m_WorkList.size(), 2u);
    EXPECT_EQ(s.pDevice->ResetForRun(), 1);
    EXPECT_TRUE(s.pDevice->m_WorkList.empty());
    for (CGLElement* p : carriers)
        EXPECT_FALSE(s.doc.IsInElementList(p));
    EXPECT_TRUE(s.pDevice->GetActiveBatch().empty());
    EXPECT_TRUE(s.pDevice->GetQueuedBatches().empty());
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 0);
    EXPECT_FALSE(s.pDevice->IsBusy());
    EXPECT_EQ(s.pDevice->GetBatchID(), "5");
    EXPECT_EQ(s.pDevice->GetWorkType(), "01");
    EXPECT_EQ(s.pDevice->GetJobArea(), "99");
    // The records went with the batch: a carrier they named leaves unfilled.
    s.pNext->m_bAccept = true;
    EXPECT_TRUE(s.Pass("CAR1")->m_WorkList.empty());
}

TEST(CGLNizumiDevice, ElevenWaitingCarriersLeaveNoRoomAndARefusedCarrierStaysFirst)
{
    SDevice s;
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_GT(s.pDevice->GetFreeRoom(nullptr, nullptr), 1e30f) << i;
        s.pDevice->AddBox(AddTo<CRoomElement>(s.doc, "CARRIER_"));
    }
    EXPECT_EQ(s.pDevice->GetFreeRoom(nullptr, nullptr), 0.0f);
    s.pNext->m_bAccept = false;
    s.doc.SimulationStep();
    EXPECT_EQ(s.pDevice->m_WorkList.size(), 11u);
    EXPECT_TRUE(s.pDevice->IsBusy());
    s.pNext->m_bAccept = true;
    s.doc.SimulationStep();
    EXPECT_TRUE(s.pDevice->m_WorkList.empty());
    EXPECT_EQ(s.pNext->m_WorkList.size(), 11u);
}

// A refused carrier waits filled; once it is deleted, a new carrier is filled even when it is
// made where the deleted one stood in memory.
TEST(CGLNizumiDevice, ACarrierAfterADeletedRefusedOneIsFilled)
{
    SDevice s;
    ASSERT_EQ(s.pDevice->StartBatchFile(s.folder.Write("E1990101.csv", Row("S", "CAR1", 2, 0))), 1);
    auto* pRefused = AddTo<CCarrier>(s.doc, "CARRIER_");
    pRefused->SetBarCode("CAR1");
    s.pDevice->AddBox(pRefused);
    s.pNext->m_bAccept = false;
    s.doc.SimulationStep();
    ASSERT_EQ(pRefused->m_WorkList.size(), 2u); // filled, and waiting first
    const void* pWhere = pRefused;
    s.doc.RemoveElement(pRefused, 1);
    ASSERT_TRUE(s.pDevice->m_WorkList.empty());
    auto* pNew = AddTo<CCarrier>(s.doc, "CARRIER_");
    if (static_cast<const void*>(pNew) != pWhere)
        GTEST_SKIP() << "the new carrier was made elsewhere in memory";
    pNew->SetBarCode("CAR1");
    s.pDevice->AddBox(pNew);
    s.pNext->m_bAccept = true;
    s.doc.SimulationStep();
    EXPECT_EQ(ContentOf(*pNew).cartons, (std::vector<std::string>{"S_B1=1", "S_B2=1"}));
}

// A model saved while a refused carrier waits filled opens with it still filled: offered again,
// it is handed on as it is and not filled a second time. A model saved with no such carrier
// keeps the record of before.
TEST(CGLNizumiDevice, ACarrierRefusedFilledIsNotFilledAgainAfterReopening)
{
    SDevice s;
    ASSERT_EQ(s.pDevice->StartBatchFile(s.folder.Write("E1990101.csv", Row("S", "CAR1", 2, 1))), 1);
    const auto containersOn = [](const CGLElement& carrier)
    {
        return std::count_if(carrier.m_WorkList.begin(), carrier.m_WorkList.end(),
                             [](CGLElement* p) { return dynamic_cast<CGLOricon*>(p) != nullptr; });
    };
    auto* pCarrier = AddTo<CGLOricon>(s.doc, "ORICON_");
    pCarrier->SetBarCode("CAR1");
    s.pDevice->AddBox(pCarrier);
    s.pNext->m_bAccept = false;
    s.doc.SimulationStep();
    ASSERT_EQ(containersOn(*pCarrier), 1); // filled, and waiting first
    s.pDevice->SetNextDevice(nullptr);     // the test's next element keeps no record
    std::unique_ptr<CGLNizumiDevice> pCopy(RoundTrip<CGLNizumiDevice>(s.pDevice, &s.doc, true));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->m_WorkList.size(), 1u);
    CGLElement* pReopened = pCopy->m_WorkList.front();
    ASSERT_EQ(containersOn(*pReopened), 1);
    pCopy->SetNextDevice(s.pNext);
    s.pNext->m_bAccept = true;
    pCopy->TransferStep(0.5f, 0, nullptr);
    ASSERT_TRUE(pCopy->m_WorkList.empty());
    EXPECT_EQ(containersOn(*pReopened), 1);

    // Handed on, nothing waits filled: the record is the one a model without it always had.
    s.pDevice->SetNextDevice(s.pNext);
    s.doc.SimulationStep();
    ASSERT_TRUE(s.pDevice->m_WorkList.empty());
    CArchive out;
    s.pDevice->Serialize(out);
    CArchive probe;
    s.pDevice->CGLElement::Serialize(probe);
    const std::size_t nAt = probe.GetBuffer().size();
    ASSERT_LT(nAt, out.GetBuffer().size());
    EXPECT_EQ(out.GetBuffer()[nAt], 9);
}

TEST(CGLNizumiDevice, RecordReadsBackAndRefusesANewerVersion)
{
    SDevice s;
    const std::string strPath = s.folder.Write("E1990101.csv", Row("S", "CAR1", 10, 3));
    ASSERT_EQ(s.pDevice->StartBatchFile(strPath), 1);
    s.pDevice->StartBatchFile(s.folder.Write("E3990101.csv", ""));
    s.pDevice->SetWorkType("01");
    std::unique_ptr<CGLNizumiDevice> pCopy(RoundTrip<CGLNizumiDevice>(s.pDevice, nullptr, true));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetActiveBatch(), strPath);
    EXPECT_EQ(pCopy->GetQueuedBatches().size(), 1u);
    EXPECT_EQ(pCopy->GetWorkType(), "01");
    EXPECT_EQ(pCopy->GetRemainingCarriers(), 1);
    CArchive out;
    s.pDevice->Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive probe;
    s.pDevice->CGLElement::Serialize(probe);
    const std::size_t nAt = probe.GetBuffer().size();
    ASSERT_LT(nAt + 4, bytes.size());
    bytes[nAt] = 11; // the class version word, above the newest one read
    CGLNizumiDevice device;
    CArchive in(bytes);
    EXPECT_THROW(device.Serialize(in), CArchiveException);
    LeaveLoadedToTest(in);
}

// A model that brings no batch: the batch operator's notice that a batch file started is what
// starts the device's first batch, whose records then fill the carriers.
TEST(CGLNizumiDevice, TheOperatorsNoticeStartsTheFirstBatch)
{
    SDevice s;
    auto* pOperator = AddTo<CGLBatchOperator>(s.doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect1", pOperator, s.pDevice);
    const std::string strBatch = s.folder.Write("E1990101.csv", Row("S", "C1", 2, 0));
    pOperator->AddBatchRecord(strBatch, "08:00");
    pOperator->AnnounceBatchFile(strBatch, nullptr);
    EXPECT_TRUE(s.pDevice->GetActiveBatch().empty());
    pOperator->StartMatchingBatches(pOperator->GetBatchNo(0), pOperator->GetAreaNo(0),
                                    pOperator->GetPicking(0), pOperator->GetTerminal(0), nullptr);
    EXPECT_EQ(s.pDevice->GetActiveBatch(), strBatch);
    EXPECT_EQ(s.pDevice->GetBatchID(), "1");
    const SContent c = ContentOf(*s.Pass("C1"));
    EXPECT_EQ(c.cartons, (std::vector<std::string>{"S_B1=1", "S_B2=1"}));
}

// Once the batch's carriers have passed, the device tells its batch operators, and tells them
// again with every further carrier (with the batch code it still holds); a batch whose picking
// pattern repeats never counts down and never tells them.
TEST(CGLNizumiDevice, PassedCarriersTellTheOperatorsUnlessThePatternRepeats)
{
    SDevice s;
    auto* pOperator = AddTo<CGLBatchOperator>(s.doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect1", pOperator, s.pDevice);
    const std::string strBatch = s.folder.Write("E1990101.csv", Row("S", "C1", 1, 0));
    CTempFolder other;
    const std::string strLater = other.Write("E1990101.csv", Row("T", "C2", 1, 0));
    pOperator->AddBatchRecord(strBatch, "08:00");
    pOperator->AddBatchRecord(strLater, "08:10");
    pOperator->AnnounceBatchFile(strBatch, nullptr);
    ASSERT_EQ(s.pDevice->StartBatchFile(strBatch), 1);
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 1);
    s.Pass("C1");
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 0);
    EXPECT_EQ(pOperator->GetStatus(0), 3);            // the batch's own record started
    EXPECT_TRUE(s.pDevice->GetActiveBatch().empty()); // and its notice ended the batch
    EXPECT_EQ(pOperator->GetStatus(1), 1);
    // A record announced later starts with the next carrier that passes, named or not; its
    // notice then starts that file as the device's next batch.
    pOperator->AnnounceBatchFile(strLater, nullptr);
    s.Pass("ANY");
    EXPECT_EQ(pOperator->GetStatus(1), 3);
    EXPECT_EQ(s.pDevice->GetActiveBatch(), strLater);
    EXPECT_EQ(s.pDevice->GetRemainingCarriers(), 1);

    // A pattern "01" (the code's last part) that repeats: the count stays, nobody is told.
    SDevice r;
    auto* pCatalogue = AddTo<CGLPickingPatternCatalogue>(r.doc, "PATTERNS_");
    auto pPattern = std::make_unique<CPickingPatternInfo>();
    pPattern->m_strPatternName = "01";
    pPattern->m_bPatternFlag = 1;
    pCatalogue->AddPattern(std::move(pPattern));
    auto* pRepeatOperator = AddTo<CGLBatchOperator>(r.doc, "BATCH_OPERATOR_");
    AddNamedConnectionPair("ControlConnect1", pRepeatOperator, r.pDevice);
    const std::string strRepeat = r.folder.Write("E1990101.csv", Row("S", "C1", 1, 0));
    pRepeatOperator->AddBatchRecord(strRepeat, "08:00");
    pRepeatOperator->AnnounceBatchFile(strRepeat, nullptr);
    ASSERT_EQ(r.pDevice->StartBatchFile(strRepeat), 1);
    for (int i = 0; i < 3; ++i)
        r.Pass("C1");
    EXPECT_EQ(r.pDevice->GetRemainingCarriers(), 1);
    EXPECT_EQ(pRepeatOperator->GetStatus(0), 2);
    EXPECT_EQ(r.pDevice->GetActiveBatch(), strRepeat);
}

// A batch runs with a second one queued; carriers come one a step. Saved after the first of the
// batch's three carriers and opened again, the run goes on as the unsaved copy: the third
// carrier ends the count, the operator starts the batch's record and its notice ends the batch,
// the queued one starts and fills the fourth carrier, which ends it in turn.
TEST(CGLNizumiDevice, AModelSavedMidBatchGoesOnAsTheUnsavedCopy)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CTempFolder folder;
    const std::string strFirst =
        folder.Write("E1990101.csv", Row("S", "C1", 10, 3) + Row("A", "C2", 2, 0, "P1") +
                                         Row("A", "C2", 3, 0, "P2") + Row("D", "C3", 1, 0));
    const std::string strSecond = folder.Write("E2990101.csv", Row("T", "C4", 4, 2));
    std::vector<std::string> aRuns[2];
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen);
        CQoremuDoc doc;
        PrepareRun(doc, 0.5, 0.5);
        auto* pDevice = AddTo<CGLNizumiDevice>(doc, "NIZUMI_DEVICE_");
        // The next element: a loading device with no batch and no next element of its own
        // keeps what it takes, unfilled.
        auto* pHolder = AddTo<CGLNizumiDevice>(doc, "NIZUMI_DEVICE_", 2.0f);
        pDevice->SetNextDevice(pHolder);
        auto* pOperator = AddTo<CGLBatchOperator>(doc, "BATCH_OPERATOR_");
        AddNamedConnectionPair("ControlConnect1", pOperator, pDevice);
        for (const std::string& strPath : {strFirst, strSecond})
        {
            pOperator->AddBatchRecord(strPath, "08:00");
            pOperator->AnnounceBatchFile(strPath, nullptr);
        }
        ASSERT_EQ(pDevice->StartBatchFile(strFirst), 1);
        ASSERT_EQ(pDevice->StartBatchFile(strSecond), 0); // queued
        const std::string strDevice = pDevice->GetName(), strHolder = pHolder->GetName(),
                          strOperator = pOperator->GetName();
        CQoremuDoc opened;
        CQoremuDoc* pRun = &doc;
        std::vector<std::string>& aRun = aRuns[bReopen ? 1 : 0];
        int nCarrier = 0;
        for (const char* pszCarrier : {"C1", "C2", "C3", "C4"})
        {
            if (++nCarrier == 2)
            {
                std::string strError;
                pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
                ASSERT_NE(pRun, nullptr) << strError;
                if (bReopen)
                {
                    pRun->SetFixedStep(0.5);
                    pRun->SetMaxSubStep(0.5);
                    pRun->StartSimulation();
                }
            }
            auto* pRunDevice = dynamic_cast<CGLNizumiDevice*>(pRun->FindElementByName(strDevice));
            auto* pRunHolder = dynamic_cast<CGLNizumiDevice*>(pRun->FindElementByName(strHolder));
            auto* pRunOperator =
                dynamic_cast<CGLBatchOperator*>(pRun->FindElementByName(strOperator));
            ASSERT_TRUE(pRunDevice && pRunHolder && pRunOperator);
            auto* pCarrier = AddTo<CGLOricon>(*pRun, "ORICON_");
            pCarrier->SetBarCode(pszCarrier);
            ASSERT_EQ(pRunDevice->AddBox(pCarrier), 1);
            pRun->SimulationStep();
            ASSERT_FALSE(pRunHolder->m_WorkList.empty());
            CGLElement* pPassed = pRunHolder->m_WorkList.back();
            std::string str = std::string(pszCarrier) + " batch " + pPassed->GetBatchID() + ":";
            for (CGLElement* pLoad : pPassed->m_WorkList)
                str += " " + pLoad->GetBarCode();
            for (CGLElement* pLoad : pPassed->GetWorkList2())
                str += " " + pLoad->GetBarCode();
            str += "; left " + std::to_string(pRunDevice->GetRemainingCarriers()) + ", running " +
                   (pRunDevice->GetActiveBatch() == strSecond  ? "second"
                    : pRunDevice->GetActiveBatch() == strFirst ? "first"
                                                               : "none") +
                   ", queued " + std::to_string(pRunDevice->GetQueuedBatches().size()) +
                   ", records " + std::to_string(pRunOperator->GetStatus(0)) +
                   std::to_string(pRunOperator->GetStatus(1));
            aRun.push_back(str);
        }
    }
    EXPECT_EQ(aRuns[0],
              (std::vector<std::string>{
                  "C1 batch 1: S_S1 S_S2 S_S3 S_B1; left 2, running first, queued 1, records 22",
                  "C2 batch 1: A_C1; left 1, running first, queued 1, records 22",
                  "C3 batch 1: D_B1; left 1, running second, queued 0, records 32",
                  "C4 batch 2: T_S1 T_S2; left 0, running none, queued 0, records 33"}));
    EXPECT_EQ(aRuns[1], aRuns[0]);
}

// The class list ends with the six sizes, "JobArea", "WorkType" and "BatchID"; the standard list
// drops Speed, BarCode and Form and adds the container and carton sizes as "Dimention-Case" and
// "Dimention-Box". Set there, they size the loads the device builds; a JobArea set through the
// class list chooses the batches taken.
TEST(CGLNizumiDevice, ItsPropertyListsSetTheBatchesTakenAndTheSizesOfTheLoadsItBuilds)
{
    SDevice s;
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : GetClassProperties(s.pDevice))
        names.push_back(p->GetName() + " " + PropertyKindName(p));
    const std::vector<std::string> own = {
        "OriconLength length", "OriconHeight length", "OriconWidth length",
        "BoxLength length",    "BoxHeight length",    "BoxWidth length",
        "JobArea text",        "WorkType text",       "BatchID text"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.end() - static_cast<std::ptrdiff_t>(own.size()), names.end())),
              JoinLines(own));
    CPropertyList& classList = GetClassProperties(s.pDevice);
    classList.GetAt(classList.Find("JobArea"))->FromString(s.pDevice, "12", "");

    CPropertyList standard;
    s.pDevice->GetStandardProperties(standard);
    for (const char* psz : {"Speed", "BarCode", "Form"})
        EXPECT_LT(standard.Find(psz), 0) << psz;
    const struct
    {
        const char* pszGroup;
        double aSizes[3]; // Length, Height, Width
    } aGroups[] = {{"Dimention-Case", {0.61, 0.32, 0.43}}, {"Dimention-Box", {0.14, 0.05, 0.26}}};
    for (const auto& g : aGroups)
    {
        auto* pGroup =
            dynamic_cast<CGLElementParamPropertyGroup*>(standard.GetAt(standard.Find(g.pszGroup)));
        ASSERT_NE(pGroup, nullptr) << g.pszGroup;
        int i = 0;
        for (const char* psz : {"Length", "Height", "Width"})
        {
            CGLElementParamProperty* p =
                pGroup->GetChildren().GetAt(pGroup->GetChildren().Find(psz));
            ASSERT_NE(p, nullptr) << g.pszGroup << " " << psz;
            EXPECT_TRUE(p->SetNumber(s.pDevice, g.aSizes[i++]));
        }
    }
    DeletePropertyList(standard);

    EXPECT_EQ(s.pDevice->StartBatchFile(s.folder.Write("E1990101.csv", Row("S", "C1", 4, 2))), 0);
    ASSERT_EQ(s.pDevice->StartBatchFile(s.folder.Write("E1120101.csv", Row("S", "C1", 4, 2))), 1);
    CCarrier* pCarrier = s.Pass("C1");
    ASSERT_EQ(pCarrier->m_WorkList.size(), 2u);
    for (CGLElement* pLoad : pCarrier->m_WorkList)
    {
        auto* pOricon = dynamic_cast<CGLOricon*>(pLoad);
        ASSERT_NE(pOricon, nullptr);
        EXPECT_FLOAT_EQ(pOricon->m_fLength, 0.61f);
        EXPECT_FLOAT_EQ(pOricon->m_fHeight, 0.32f);
        EXPECT_FLOAT_EQ(pOricon->m_fWidth, 0.43f);
        CElementList held = pOricon->m_WorkList;
        held.insert(held.end(), pOricon->GetWorkList2().begin(), pOricon->GetWorkList2().end());
        ASSERT_EQ(held.size(), 1u);
        EXPECT_FLOAT_EQ(held[0]->m_fLength, 0.14f);
        EXPECT_FLOAT_EQ(held[0]->m_fHeight, 0.05f);
        EXPECT_FLOAT_EQ(held[0]->m_fWidth, 0.26f);
    }
}
