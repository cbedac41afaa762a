#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SourceFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOldHost = SetMessageHost(&m_messages);
        PrepareRun(m_doc, 1.0, 1.0);
        m_pSource = AddTo<CGLPartSource>(m_doc, "PART_SOURCE_");
        m_pSink = AddTo<CGLPartSink>(m_doc, "PART_SINK_", 3.0f);
        m_pSink->SetInterval(100000.0f);
        m_pSource->SetNextDevice(m_pSink);
    }
    void TearDown() override { SetMessageHost(m_pOldHost); }

    // Steps until a box arrives at the sink; the number of steps taken, or -1.
    int StepsToFirstBox(int nMax)
    {
        for (int n = 1; n <= nMax; ++n)
        {
            m_doc.SimulationStep();
            if (!m_pSink->m_WorkList.empty())
                return n;
        }
        return -1;
    }

    CMessageRecorder m_messages;
    IMessageHost* m_pOldHost = nullptr;
    CTempFolder m_folder;
    CQoremuDoc m_doc;
    CGLPartSource* m_pSource = nullptr;
    CGLPartSink* m_pSink = nullptr;
};
} // namespace

TEST_F(SourceFiles, DistributionWindowGivesFirstBoxHalfAnIntervalAfterOpening)
{
    // The run starts at 08:00:00; a window 08:00-09:00 with four boxes: 900 s apart, the first
    // at +450 s.
    m_pSource->SetDistributionFile(1);
    m_pSource->SetDistributionFileName(
        m_folder.Write("Distribution.dat", " 08:00:00 , 09:00:00,  4\r\n"));
    const int n = StepsToFirstBox(1000);
    EXPECT_FLOAT_EQ(m_pSource->GetDistributionInterval(), 900.0f);
    // Steps of 1 s: elapsed starts at 450 and must exceed 900; the step that makes it 901.
    EXPECT_EQ(n, 451);
}

TEST_F(SourceFiles, DistributionCountZeroOrBelowMakesNoBoxAndTheLimitDoesNotApply)
{
    // The first window asks for no box: its count is missing (0) or below 0.
    for (const char* pszFirstCount : {"", ",0", ",-3"})
    {
        SCOPED_TRACE(pszFirstCount);
        CQoremuDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSink->SetInterval(100000.0f);
        pSource->SetNextDevice(pSink);
        pSource->SetDistributionFile(1);
        pSource->SetGenerationLimitCountFlag(1);
        pSource->SetGenerationLimitCount(0);
        pSource->SetDistributionFileName(
            m_folder.Write("Distribution.dat", std::string("08:00:00,08:00:10") + pszFirstCount +
                                                   "\n08:00:10,08:00:20,10\n"));
        for (int i = 0; i < 10; ++i)
            doc.SimulationStep();
        EXPECT_TRUE(pSink->m_WorkList.empty());
        for (int i = 0; i < 10; ++i)
            doc.SimulationStep();
        // One per second in the second window.
        EXPECT_GE(pSink->m_WorkList.size(), 8u);
        EXPECT_LE(pSink->m_WorkList.size(), 10u);
    }
}

TEST_F(SourceFiles, GenerationAndBarcodeFilesSetBarcodeSizeAndDestination)
{
    m_pSource->SetGenerationFile(1);
    m_pSource->SetGenerationFileName(m_folder.Write(
        "Generation.dat", "B1,08:00:03,DEST_A\nB2,08:00:05,DEST_B\nB9,08:00:06,DEST_C\n"));
    m_pSource->SetBarcodeFile(1);
    m_pSource->SetBarcodeFormatRGB(1);
    m_pSource->SetBarcodeFileName(m_folder.Write(
        "Barcode.dat", " B1 ,0.4,0.3,0.5,1,0,0\nB2,0.6,0.2,0.7,0,1,0\nB1,9,9,9,0,0,1\n"));
    for (int i = 0; i < 8; ++i)
        m_doc.SimulationStep();
    ASSERT_EQ(m_pSink->m_WorkList.size(), 3u);
    CGLElement* p1 = m_pSink->m_WorkList[0];
    EXPECT_EQ(p1->GetBarCode(), "B1");
    EXPECT_EQ(p1->GetDestination(), "DEST_A");
    EXPECT_FLOAT_EQ(p1->m_fLength, 0.4f); // the first matching line wins
    EXPECT_FLOAT_EQ(p1->m_fHeight, 0.3f);
    EXPECT_FLOAT_EQ(p1->m_fWidth, 0.5f);
    EXPECT_FLOAT_EQ(p1->GetColor1R(), 1.0f);
    CGLElement* p2 = m_pSink->m_WorkList[1];
    EXPECT_EQ(p2->GetBarCode(), "B2");
    EXPECT_EQ(p2->GetDestination(), "DEST_B");
    EXPECT_FLOAT_EQ(p2->m_fWidth, 0.7f);
    // B9 is not in the barcode file: the box keeps the source's size.
    CGLElement* p3 = m_pSink->m_WorkList[2];
    EXPECT_EQ(p3->GetBarCode(), "B9");
    EXPECT_FLOAT_EQ(p3->m_fLength, m_pSource->GetBoxLength());
}

// Without a barcode column the barcode file is looked up under "UNKNOWN"; without a generation
// file the barcode file is never read (a missing one stops nothing).
TEST_F(SourceFiles, TheBarcodeFileIsLookedUpOnlyForGenerationRecords)
{
    m_pSource->SetBarCode("SRC");
    m_pSource->SetGenerationFile(1);
    m_pSource->SetGenerationFormatBarcode(0);
    m_pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "08:00:01,D1\n"));
    m_pSource->SetBarcodeFile(1);
    m_pSource->SetBarcodeFileName(
        m_folder.Write("Barcode.dat", "SRC,0.1,0.1,0.1\nUNKNOWN,0.9,0.8,0.7\n"));
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    ASSERT_EQ(m_pSink->m_WorkList.size(), 1u);
    const CGLElement* pBox = m_pSink->m_WorkList[0];
    EXPECT_EQ(pBox->m_strBarCode, "SRC");
    EXPECT_EQ(pBox->m_strDestination, "D1");
    EXPECT_FLOAT_EQ(pBox->m_fLength, 0.9f);
    EXPECT_FLOAT_EQ(pBox->m_fHeight, 0.8f);
    EXPECT_FLOAT_EQ(pBox->m_fWidth, 0.7f);

    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSource->SetNextDevice(pSink);
    pSource->SetBarcodeFile(1);
    pSource->SetBarcodeFileName(m_folder.Write("none", "") + "_missing");
    for (int i = 0; i < 3; ++i)
        doc.SimulationStep();
    EXPECT_TRUE(doc.IsRunning());
    EXPECT_FALSE(pSink->m_WorkList.empty());
    EXPECT_FLOAT_EQ(pSink->m_WorkList[0]->m_fLength, pSource->GetBoxLength());
    EXPECT_FALSE(pSource->IsTableLoaded(103));
}

TEST_F(SourceFiles, RefusedHandOverKeepsItsGenerationRecord)
{
    auto* pNext = AddTo<CRoomElement>(m_doc, "ROOM_");
    m_pSource->SetNextDevice(pNext);
    m_pSource->SetGenerationFile(1);
    m_pSource->SetGenerationFormatGenerationTime(0);
    m_pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "R1,D1\nR2,D2\nR3,D3\n"));
    m_pSource->SetInterval(0.5f);
    pNext->m_bAccept = false;
    m_doc.SimulationStep();
    m_doc.SimulationStep();
    EXPECT_EQ(m_pSource->GetCurrentGenerationCount(), 2); // attempts are counted
    pNext->m_bAccept = true;
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 3u);
    // No row is lost to the refused offers.
    EXPECT_EQ(pNext->m_WorkList[0]->GetBarCode(), "R1");
    EXPECT_EQ(pNext->m_WorkList[0]->GetDestination(), "D1");
    EXPECT_EQ(pNext->m_WorkList[1]->GetBarCode(), "R2");
    EXPECT_EQ(pNext->m_WorkList[2]->GetBarCode(), "R3");
}

TEST_F(SourceFiles, MalformedFileShowsMessage836AndStopsTheRunWithResultOne)
{
    struct
    {
        const char* pszName;
        const char* pszText;
        int nKind;
    } const aCases[] = {
        {"Distribution.dat", "08:00:00,09:00:00,4\n8:00:00,09:00:00,4\n", 1}, // 7-character time
        {"Generation.dat", "B1,08:00:01,D\nB2\n", 2},                         // columns missing
        {"Distribution.dat", "08:00:00,09:00:00,4\n\n", 1},                   // an empty line
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        CQoremuDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        doc.SetBatchRun(1);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
        pSource->SetNextDevice(pSink);
        const std::string strPath = m_folder.Write(c.pszName, c.pszText);
        if (c.nKind == 1)
        {
            pSource->SetDistributionFile(1);
            pSource->SetDistributionFileName(strPath);
        }
        else
        {
            pSource->SetGenerationFile(1);
            pSource->SetGenerationFileName(strPath);
        }
        m_messages.Clear();
        doc.SimulationStep();
        EXPECT_TRUE(m_messages.Contains("文件[" + strPath + "]的格式错误。"));
        // Then the source that stopped the run, for that reason.
        ASSERT_EQ(m_messages.GetCount(), 2u);
        EXPECT_EQ(m_messages.GetMessages()[1].m_strText, "DEVICE ERROR:" + pSource->GetName() +
                                                             "\n" + LoadResourceString(513) +
                                                             "文件[" + strPath + "]的格式错误。");
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(doc.GetResultCode(), 1);
        EXPECT_FALSE(pSource->IsTableLoaded(c.nKind == 1 ? 101 : 102));
        EXPECT_TRUE(pSink->m_WorkList.empty());
    }
}

TEST_F(SourceFiles, MissingFileStopsTheRunAndTablesAreReadOnce)
{
    m_doc.SetBatchRun(1);
    m_pSource->SetGenerationFile(1);
    const std::string strMissing = m_folder.Write("none", "") + "_missing";
    m_pSource->SetGenerationFileName(strMissing);
    m_doc.SimulationStep();
    EXPECT_FALSE(m_doc.IsRunning());
    EXPECT_EQ(m_doc.GetResultCode(), 1);
    // The user is told which source stopped the run and why.
    ASSERT_EQ(m_messages.GetCount(), 1u);
    EXPECT_EQ(m_messages.GetMessages()[0].m_strText, "DEVICE ERROR:" + m_pSource->GetName() + "\n" +
                                                         LoadResourceString(513) + strMissing +
                                                         " is not specified.");

    // A loaded table stays: a new file name is not read again.
    CGLPartSource source;
    source.SetDistributionFileName(m_folder.Write("a.dat", "08:00:00,09:00:00,4\n"));
    ASSERT_EQ(source.ReadDataFile(101, {}), 1);
    source.SetDistributionFileName(m_folder.Write("b.dat", "10:00:00,11:00:00,4\n"));
    source.ResetForRun();
    EXPECT_EQ(source.GetTable(101).front(), "08:00:00,09:00:00,4");
}

namespace
{
// A document that keeps the trace lines the run writes, with their kinds.
class CTracingDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Trace.emplace_back(nKind, strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::pair<int, std::string>> m_Trace;
};
} // namespace

// Each data file that is not there: the trace says " is not specified." (kind 5) without a
// name, the message that stops the run names the file.
TEST_F(SourceFiles, AFileThatIsNotThereIsTracedWithThePlainText)
{
    for (const int nKind : {101, 102, 103})
    {
        SCOPED_TRACE(nKind);
        CTracingDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        doc.SetBatchRun(1);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSource->SetNextDevice(pSink);
        const std::string strMissing = m_folder.Write("there", "") + "_missing";
        if (nKind == 101)
        {
            pSource->SetDistributionFile(1);
            pSource->SetDistributionFileName(strMissing);
        }
        else
        {
            // The barcode file is looked at when the first box is handed over.
            pSource->SetGenerationFile(1);
            pSource->SetGenerationFileName(
                nKind == 102 ? strMissing : m_folder.Write("Generation.dat", "B1,08:00:00,D\n"));
            pSource->SetBarcodeFile(nKind == 103 ? 1 : 0);
            pSource->SetBarcodeFileName(strMissing);
        }
        m_messages.Clear();
        for (int i = 0; i < 3 && doc.IsRunning(); ++i)
            doc.SimulationStep();
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(doc.GetResultCode(), 1);
        ASSERT_FALSE(doc.m_Trace.empty());
        EXPECT_EQ(doc.m_Trace.back(), std::make_pair(5, std::string(" is not specified.")));
        ASSERT_EQ(m_messages.GetCount(), 1u);
        EXPECT_EQ(m_messages.GetMessages()[0].m_strText, "DEVICE ERROR:" + pSource->GetName() +
                                                             "\n" + LoadResourceString(513) +
                                                             strMissing + " is not specified.");
        EXPECT_FALSE(pSource->IsTableLoaded(nKind));
    }
}

// Reading the barcode file reads the one the source names, whatever path is passed; the other
// tables read the path given.
TEST_F(SourceFiles, TheBarcodeFileReadIsTheOneTheSourceNames)
{
    CGLPartSource source;
    source.SetBarcodeFileName(m_folder.Write("Barcode.dat", "B1,0.4,0.3,0.5\n"));
    const std::string strOther = m_folder.Write("Other.dat", "B2,0.1,0.1,0.1\n");
    ASSERT_EQ(source.ReadDataFile(103, {strOther}), 1);
    ASSERT_EQ(source.GetTable(103).size(), 1u);
    EXPECT_EQ(source.GetTable(103).front(), "B1,0.4,0.3,0.5");
    source.SetDistributionFileName(m_folder.Write("Distribution.dat", "08:00:00,09:00:00,4\n"));
    ASSERT_EQ(source.ReadDataFile(101, {m_folder.Write("d2.dat", "10:00:00,11:00:00,2\n")}), 1);
    EXPECT_EQ(source.GetTable(101).front(), "10:00:00,11:00:00,2");
}

TEST_F(SourceFiles, GenerationLinesFollowTheFormatFlags)
{
    struct
    {
        int nBarcode, nTime, nDestination;
        const char* pszLine;
        bool bValid;
    } const aCases[] = {
        {1, 1, 1, "B1,08:00:01,D1", true},
        {1, 1, 1, "B1", false}, // later flagged columns missing
        {0, 1, 1, "08:00:01,D1", true},
        {0, 1, 1, "B1,08:00:01,D1", false}, // the barcode is taken as the time
        {1, 0, 0, "", true},                // one column, empty
        {0, 0, 0, "anything", true},
        {1, 1, 1, "B1,08:00:01,D1,extra", true}, // text after the last column is ignored
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLine);
        CGLPartSource source;
        source.SetDocument(&m_doc);
        source.SetGenerationFormatBarcode(c.nBarcode);
        source.SetGenerationFormatGenerationTime(c.nTime);
        source.SetGenerationFormatDestination(c.nDestination);
        source.SetGenerationFileName(m_folder.Write("g.dat", std::string(c.pszLine) + "\n"));
        EXPECT_EQ(source.ReadDataFile(102, {}) == 1, c.bValid);
    }
}

TEST_F(SourceFiles, GenerationFileWithABadDueTimeIsRefused)
{
    const char* const aBadTimes[] = {"8:00:05", "08:00", "08-00-05", "later"};
    for (const char* pszTime : aBadTimes)
    {
        SCOPED_TRACE(pszTime);
        CGLPartSource source;
        source.SetDocument(&m_doc);
        source.SetGenerationFileName(
            m_folder.Write("g.dat", std::string("B1,08:00:01,D1\nB2,") + pszTime + ",D2\n"));
        m_messages.Clear();
        EXPECT_EQ(source.ReadDataFile(102, {}), 0);
        EXPECT_TRUE(
            m_messages.Contains("文件[" + source.GetGenerationFileName() + "]的格式错误。"));
        EXPECT_FALSE(source.IsTableLoaded(102));
    }
}

// A row that no longer holds what the source's formats ask for (the formats changed after the
// file was read) is traced as a data format error naming the file and the row (kind 6); a
// generation row is then shown as a device error and passed over, a barcode row leaves the box
// at the source's size and colour.
TEST_F(SourceFiles, ARowThatDoesNotFitTheFormatsIsTracedWithItsFileAndText)
{
    {
        SCOPED_TRACE("generation row");
        CTracingDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        doc.SetBatchRun(1);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSource->SetNextDevice(pSink);
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFormatDestination(0);
        const std::string strPath = m_folder.Write("Generation.dat", "B1,08:00:01\n");
        pSource->SetGenerationFileName(strPath);
        ASSERT_EQ(pSource->ReadDataFile(102, {}), 1);
        pSource->SetGenerationFormatDestination(1); // the row now lacks its destination
        m_messages.Clear();
        doc.SimulationStep();
        ASSERT_FALSE(doc.m_Trace.empty());
        EXPECT_EQ(doc.m_Trace.back(), std::make_pair(6, " Data Format Error. File [" + strPath +
                                                            "] Data [B1,08:00:01]"));
        ASSERT_EQ(m_messages.GetCount(), 1u);
        EXPECT_EQ(m_messages.GetMessages()[0].m_strText, "DEVICE ERROR:" + pSource->GetName() +
                                                             "\n" + LoadResourceString(513) +
                                                             "文件格式不一样。");
        EXPECT_TRUE(pSink->m_WorkList.empty());
    }
    {
        SCOPED_TRACE("barcode row");
        CTracingDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSource->SetNextDevice(pSink);
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFileName(m_folder.Write("g2.dat", "B1,08:00:01,D1\n"));
        pSource->SetBarcodeFile(1);
        const std::string strPath = m_folder.Write("Barcode.dat", " B1 ,0.4,0.3,0.5\n");
        pSource->SetBarcodeFileName(strPath);
        ASSERT_EQ(pSource->ReadDataFile(103, {}), 1);
        pSource->SetBarcodeFormatRGB(1); // the row now lacks its colour
        for (int i = 0; i < 3; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pSink->m_WorkList.size(), 1u);
        EXPECT_FLOAT_EQ(pSink->m_WorkList[0]->m_fLength, pSource->GetBoxLength());
        const auto it = std::find_if(doc.m_Trace.begin(), doc.m_Trace.end(),
                                     [](const auto& t) { return t.first == 6; });
        ASSERT_NE(it, doc.m_Trace.end());
        EXPECT_EQ(it->second, " Data Format Error. File [" + strPath + "] Data [ B1 ,0.4,0.3,0.5]");
    }
}

// The run starts at 08:00:00. A row due earlier that day is due at once: its box leaves in the
// first step; the row after it waits for its own time.
TEST_F(SourceFiles, ARowDueBeforeTheRunStartIsMadeAtOnce)
{
    m_pSource->SetGenerationFile(1);
    m_pSource->SetGenerationFileName(
        m_folder.Write("Generation.dat", "EARLY,07:00:00,D1\nLATER,08:00:05,D2\n"));
    m_doc.SimulationStep();
    ASSERT_EQ(m_pSink->m_WorkList.size(), 1u);
    EXPECT_EQ(m_pSink->m_WorkList[0]->GetBarCode(), "EARLY");
    EXPECT_EQ(m_pSink->m_WorkList[0]->GetDestination(), "D1");
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    EXPECT_EQ(m_pSink->m_WorkList.size(), 1u);
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    ASSERT_EQ(m_pSink->m_WorkList.size(), 2u);
    EXPECT_EQ(m_pSink->m_WorkList[1]->GetBarCode(), "LATER");
}

// A size or colour too large for a float would make a load that fits nowhere; the row is refused
// as a format error, the load keeps the source's size, and the rows after it still apply.
TEST_F(SourceFiles, ABarcodeRowWithANumberBeyondAFloatIsRefusedAndTheLoadKeepsItsSize)
{
    for (const char* pszRow :
         {"B1,1e400,0.3,0.5,1,0,0", "B1,0.4,0.3,1e39,1,0,0", "B1,0.4,0.3,0.5,1,-1e300,0"})
    {
        SCOPED_TRACE(pszRow);
        CTracingDoc doc;
        PrepareRun(doc, 1.0, 1.0);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSink->SetInterval(100000.0f);
        pSource->SetNextDevice(pSink);
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFileName(m_folder.Write("g.dat", "B1,08:00:01,D1\nB2,08:00:01,D2\n"));
        pSource->SetBarcodeFile(1);
        pSource->SetBarcodeFormatRGB(1);
        const std::string strPath =
            m_folder.Write("Barcode.dat", std::string(pszRow) + "\nB2,0.6,0.2,0.7,0,1,0\n");
        pSource->SetBarcodeFileName(strPath);
        m_messages.Clear();
        for (int i = 0; i < 3 && pSink->m_WorkList.empty(); ++i)
            doc.SimulationStep();
        ASSERT_EQ(pSink->m_WorkList.size(), 1u);
        CGLElement* p = pSink->m_WorkList[0];
        EXPECT_EQ(p->GetBarCode(), "B1");
        EXPECT_FLOAT_EQ(p->m_fLength, pSource->GetBoxLength());
        EXPECT_FLOAT_EQ(p->m_fWidth, pSource->GetBoxWidth());
        EXPECT_TRUE(std::isfinite(p->GetColor1G()));
        EXPECT_TRUE(m_messages.Contains("文件格式不一样。"));
        EXPECT_NE(std::find(doc.m_Trace.begin(), doc.m_Trace.end(),
                            std::make_pair(6, " Data Format Error. File [" + strPath + "] Data [" +
                                                  pszRow + "]")),
                  doc.m_Trace.end());
        // The run goes on from where the message stopped it.
        doc.StartSimulation();
        for (int i = 0; i < 3 && pSink->m_WorkList.size() < 2; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pSink->m_WorkList.size(), 2u);
        EXPECT_FLOAT_EQ(pSink->m_WorkList[1]->m_fWidth, 0.7f);
    }
}
