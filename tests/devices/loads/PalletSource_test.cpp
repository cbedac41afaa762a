#include "control/BatchFileReader.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace
{
class PalletSourceRun : public ::testing::Test
{
protected:
    void SetUp() override { m_pOldHost = SetMessageHost(&m_messages); }
    void TearDown() override { SetMessageHost(m_pOldHost); }

    // A source feeding a next device that takes everything, in steps of dStep seconds.
    static CGLPalletSource* Line(CQoremuDoc& doc, double dStep, CRoomElement** ppNext)
    {
        PrepareRun(doc, dStep, dStep);
        auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
        *ppNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
        pSource->SetNextDevice(*ppNext);
        return pSource;
    }

    CMessageRecorder m_messages;
    IMessageHost* m_pOldHost = nullptr;
    CTempFolder m_folder;
};

class PalletSourceDefaults : public CTypeDefaultsFileTest
{
};

// "name kind" of each entry of a property list, a group's entries indented under it.
std::vector<std::string> PalletSourceListLines(const CPropertyList& list)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : list)
    {
        lines.push_back(p->GetName() + " " + PropertyKindName(p));
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (const std::string& str : PalletSourceListLines(pGroup->GetChildren()))
                lines.push_back("  " + str);
    }
    return lines;
}

std::string LastLines(const std::vector<std::string>& lines, std::size_t n)
{
    return JoinLines(std::vector<std::string>(
        lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()));
}
} // namespace

TEST_F(PalletSourceRun, DefaultsMakeABareNamedPalletWhenElapsedExceedsTheInterval)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 0.5, &pNext);
    doc.SimulationStep();
    doc.SimulationStep(); // elapsed exactly 1.0: not yet
    EXPECT_TRUE(pNext->m_WorkList.empty());
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    CGLElement* p = pNext->m_WorkList.front();
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CGLPallet)));
    EXPECT_TRUE(std::regex_match(p->GetName(), std::regex("PALLET_[0-9]{5}")));
    EXPECT_EQ(doc.FindElement(p->GetName()), p);
    EXPECT_EQ(p->GetBarCode(), "barcode001");
    EXPECT_FLOAT_EQ(p->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 1.0f);
    EXPECT_TRUE(p->m_WorkList.empty());
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1);
    // The pallet moves with its holder, as does one a worker asks for.
    EXPECT_EQ(p->IsPlacedDevice(), 0);
    CGLElement* pAsked = pSource->CreatePallet(); // the document owns it
    ASSERT_NE(pAsked, nullptr);
    EXPECT_EQ(pAsked->IsPlacedDevice(), 0);
}

TEST_F(PalletSourceRun, LoadBoxesCarryUnkownWithoutAndUnknownWithAGenerationFile)
{
    for (bool bFile : {false, true})
    {
        SCOPED_TRACE(bFile);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletSource* pSource = Line(doc, 0.5, &pNext);
        pSource->SetLoadCount(3);
        if (bFile)
        {
            pSource->SetGenerationFile(1);
            pSource->SetGenerationFormatGenerationTime(0);
            pSource->SetGenerationFormatLoadCount(0);
            pSource->SetGenerationFormatLoadBarCode(0);
            pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "1,2,3,P1,D1\n"));
        }
        for (int i = 0; i < 3; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        CGLElement* pPallet = pNext->m_WorkList.front();
        EXPECT_EQ(pPallet->GetBarCode(), bFile ? "P1" : "barcode001");
        EXPECT_EQ(pPallet->GetDestination(), bFile ? "D1" : pSource->GetDestination());
        ASSERT_EQ(pPallet->m_WorkList.size(), 3u);
        for (CGLElement* pBox : pPallet->m_WorkList)
        {
            EXPECT_EQ(pBox->GetBarCode(), bFile ? "UNKNOWN" : "UNKOWN");
            EXPECT_FLOAT_EQ(pBox->GetLength(), 0.3f);
            EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.3f);
            EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.2f);
            EXPECT_EQ(doc.FindElement(pBox->GetName()), pBox);
        }
    }
}

// Boxes a full pallet refuses are not left in the model: they would stand at its origin, held by
// no device, more of them with every pallet.
TEST_F(PalletSourceRun, BoxesAFullPalletRefusesLeaveTheModel)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 0.5, &pNext);
    pSource->SetLimit(1);      // the pallets take no more than their own height
    pSource->SetHeight(0.1f);  // the pallet height: one layer of boxes
    pSource->SetLoadCount(30); // more than one layer of 0.3 x 0.3 boxes on the 1 x 1 pallet
    for (int i = 0; i < 5; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 2u);
    std::size_t nCarried = 0;
    for (CGLElement* pPallet : pNext->m_WorkList)
    {
        EXPECT_GT(pPallet->m_WorkList.size(), 0u);
        EXPECT_LT(pPallet->m_WorkList.size(), 30u);
        nCarried += pPallet->m_WorkList.size();
    }
    CElementList boxes;
    doc.GetElementsOfClass(boxes, RUNTIME_CLASS(CGLBox));
    EXPECT_EQ(boxes.size(), nCarried);
    for (CGLElement* pBox : boxes)
        EXPECT_NE(pBox->GetParentDevice(), nullptr) << pBox->GetName();
}

TEST_F(PalletSourceRun, RoomBelowHalfThePalletWaitsAndAddBoxIntervalDecidesTheBacklog)
{
    for (int nAddBoxInterval : {0, 1})
    {
        SCOPED_TRACE(nAddBoxInterval);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletSource* pSource = Line(doc, 0.5, &pNext);
        pSource->SetPalletLength(1.2f);
        pSource->SetAddBoxInterval(nAddBoxInterval);
        pNext->m_fRoom = 0.59f;
        for (int i = 0; i < 10; ++i)
            doc.SimulationStep();
        EXPECT_TRUE(pNext->m_WorkList.empty());
        EXPECT_NE(pSource->GetPendingPallet(), nullptr);
        pNext->m_fRoom = 0.6f;
        std::vector<std::size_t> aCounts;
        for (int i = 0; i < 4; ++i)
        {
            doc.SimulationStep();
            aCounts.push_back(pNext->m_WorkList.size());
        }
        if (nAddBoxInterval == 0)
            EXPECT_EQ(aCounts, (std::vector<std::size_t>{1, 2, 3, 4}));
        else
            EXPECT_EQ(aCounts,
                      (std::vector<std::size_t>{1, 1, 2, 2})); // one interval after the first
    }
}

TEST_F(PalletSourceRun, DistributionBandGivesPalletsHalfAnIntervalApart)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetDistributionFile(1);
    pSource->SetGenerationLimitCountFlag(1); // no limit applies with a distribution file
    pSource->SetDistributionFileName(
        m_folder.Write("Distribution.dat", "08:00:00,09:00:00,4\n10:00:00,10:00:10,0\n"));
    std::vector<int> aAt;
    for (int s = 1; s <= 4000; ++s)
    {
        const std::size_t n = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() > n)
            aAt.push_back(s);
    }
    // Elapsed starts at 450 and must exceed 900: the clock has passed 450 + 900k seconds.
    EXPECT_EQ(aAt, (std::vector<int>{451, 1351, 2251, 3151}));
}

TEST_F(PalletSourceRun, TimedRowsComeAtTheFirstStepAtOrAfterTheirTime)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatLoadBarCode(0);
    pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "1,1,1,P1,08:00:05,D,2\n"
                                                                    "1,1,1,P2,08:00:03,D,1\n"
                                                                    "1,1,1,P3,08:00:09,D,0\n"));
    std::vector<std::pair<int, std::string>> aArrivals;
    for (int s = 1; s <= 12; ++s)
    {
        const std::size_t n = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() > n)
            aArrivals.emplace_back(s, pNext->m_WorkList[n]->GetBarCode());
    }
    // A row already due is taken at the next step; a later one waits for its time.
    EXPECT_EQ(aArrivals,
              (std::vector<std::pair<int, std::string>>{{5, "P1"}, {6, "P2"}, {9, "P3"}}));
    EXPECT_EQ(pNext->m_WorkList.front()->m_WorkList.size(), 2u);
}

TEST_F(PalletSourceRun, BadRowWhileSteppingRaisesDeviceErrorAndIsSkipped)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetGenerationFormatLoadCount(0);
    pSource->SetGenerationFormatLoadBarCode(0);
    pSource->SetGenerationFileName(m_folder.Write("G.dat", "1,1,1,P1,D\n1,1,1,P2,D,3\n"));
    ASSERT_EQ(pSource->ReadDataFile(102, {pSource->GetGenerationFileName()}), 1);
    pSource->SetGenerationFormatLoadCount(1); // the first row now lacks a column
    doc.SimulationStep();
    EXPECT_TRUE(pNext->m_WorkList.empty());
    EXPECT_FALSE(doc.IsRunning()); // the device error stops the run
    doc.StartSimulation();
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "P2");
}

// A row asking for more boxes than any pallet carries would fill the memory with them: it is
// refused as a bad row, with the device error, and the row after it makes its pallet.
TEST_F(PalletSourceRun, ARowOfMoreLoadBoxesThanAPalletCarriesIsRefused)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetGenerationFormatLoadBarCode(0);
    const std::string strPath =
        m_folder.Write("G.dat", "1,1,1,P1,D,2000000000\r\n1,1,1,P2,D,10000\r\n");
    pSource->SetGenerationFileName(strPath);
    m_messages.Clear();
    doc.SimulationStep();
    EXPECT_TRUE(pNext->m_WorkList.empty());
    EXPECT_TRUE(m_messages.Contains("文件格式不一样。"));
    EXPECT_FALSE(doc.IsRunning());
    doc.StartSimulation();
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "P2");
    EXPECT_EQ(pNext->m_WorkList.front()->m_WorkList.size(), 10000u);
}

TEST_F(PalletSourceRun, RefusedPalletStaysPendingWithItsRowAndCountsOnlyWhenAccepted)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetGenerationFileName(m_folder.Write("G.dat", "1,1,1,P1,D,0,L\n1,1,1,P2,D,0,L\n"));
    pNext->m_bAccept = false;
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    CGLElement* pPending = pSource->GetPendingPallet();
    ASSERT_NE(pPending, nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 0) << "refused offers are not counted";
    pNext->m_bAccept = true;
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1);
    EXPECT_EQ(pNext->m_WorkList.front(), pPending);
    EXPECT_EQ(pPending->GetBarCode(), "P1");
}

TEST_F(PalletSourceRun, BadDataFileShows836AndStopsTheRunWithResultOne)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    doc.SetBatchRun(1);
    pSource->SetDistributionFile(1);
    const std::string strPath = m_folder.Write("Distribution.dat", "08:00:00,09:00:00,4\nbad\n");
    pSource->SetDistributionFileName(strPath);
    doc.SimulationStep();
    EXPECT_TRUE(m_messages.Contains("文件[" + strPath + "]的格式错误。"));
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_EQ(doc.GetResultCode(), 1);
    EXPECT_FALSE(pSource->IsTableLoaded(101));
    EXPECT_TRUE(pNext->m_WorkList.empty());
}

// A bar-code file that is not there stops the run as the first pallet is handed over; the
// pallet the next device took is part of the model all the same.
TEST_F(PalletSourceRun, AMissingBarcodeFileStopsTheRunAndKeepsTheHandedOverPallet)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    doc.SetBatchRun(1);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetBarcodeFile(1);
    pSource->SetBarcodeFileName(m_folder.Write("there", "") + "_missing");
    pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "1,1,1,P1,D,2,ITEM1\n"));
    for (int i = 0; i < 3 && doc.IsRunning(); ++i)
        doc.SimulationStep();
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_EQ(doc.GetResultCode(), 1);
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    CGLElement* pPallet = pNext->m_WorkList.front();
    EXPECT_EQ(doc.FindElement(pPallet->GetName()), pPallet);
}

// The row of a pallet handed over as a missing bar-code file stops the run is used and the pallet
// counted: once the file is there and the user goes on with the run, the next row comes, not the
// same one again.
TEST_F(PalletSourceRun, ARunGoneOnAfterAMissingBarcodeFileTakesTheNextRow)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetBarcodeFile(1);
    const std::string strBarcodes = m_folder.Write("there", "") + "_missing";
    pSource->SetBarcodeFileName(strBarcodes);
    pSource->SetGenerationFileName(
        m_folder.Write("Generation.dat", "1,1,1,P1,D,2,ITEM1\n1,1,1,P2,D,2,ITEM1\n"));
    for (int i = 0; i < 3 && doc.IsRunning(); ++i)
        doc.SimulationStep();
    ASSERT_FALSE(doc.IsRunning());
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "P1");
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1);

    std::ofstream(strBarcodes) << "ITEM1,0.4,0.5,0.6\n";
    doc.StartSimulation();
    for (int i = 0; i < 3 && pNext->m_WorkList.size() < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 2u);
    CGLElement* pSecond = pNext->m_WorkList.back();
    EXPECT_EQ(pSecond->GetBarCode(), "P2");
    ASSERT_EQ(pSecond->m_WorkList.size(), 2u);
    EXPECT_FLOAT_EQ(pSecond->m_WorkList.front()->GetLength(), 0.4f);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 2);
}

TEST_F(PalletSourceRun, BarcodeLookUpMatchesExactlyAfterTrimmingAndMissesKeepTheBoxSize)
{
    struct
    {
        const char* pszLoad;
        float fLength;
    } const aCases[] = {{"ITEM1 ", 0.5f}, {"item1", 0.3f}, {"NONE", 0.3f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLoad);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFormatGenerationTime(0);
        pSource->SetBarcodeFile(1);
        pSource->SetBarcodeFileName(m_folder.Write("Barcode.dat", "ITEM1, 0.5, 0.4, 0.35\n"));
        pSource->SetGenerationFileName(
            m_folder.Write("Generation.dat", std::string("1,1,1,P1,D,2,") + c.pszLoad + "\n"));
        doc.SimulationStep();
        doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        const auto& boxes = pNext->m_WorkList.front()->m_WorkList;
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_FLOAT_EQ(boxes.front()->GetLength(), c.fLength);
    }
}

TEST_F(PalletSourceRun, ArchiveKeepsSettingsAndLoadedRows)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetLoadCount(3);
    pSource->SetLength(1.2f); // the element's setters size the pallets
    pSource->SetDeckHeight(0.15f);
    pSource->SetForm(2);
    pSource->SetGenerationFormatLoadCount(0);
    pSource->SetJobArea("A1");
    pSource->SetXGap(0.05f);
    pSource->SetColor2G(0.25f);
    pSource->SetDistributionFileName(m_folder.Write("D.dat", "08:00:00,09:00:00,4\n"));
    ASSERT_EQ(pSource->ReadDataFile(101, {pSource->GetDistributionFileName()}), 1);
    std::unique_ptr<CGLPalletSource> pCopy(RoundTrip<CGLPalletSource>(pSource, &doc, true));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetLoadCount(), 3);
    EXPECT_FLOAT_EQ(pCopy->GetPalletLength(), 1.2f);
    EXPECT_FLOAT_EQ(pCopy->GetSourceLength(), 1.0f);
    EXPECT_FLOAT_EQ(pCopy->GetDeckHeight(), 0.15f);
    EXPECT_EQ(pCopy->GetForm(), 2);
    EXPECT_EQ(pCopy->GetGenerationFormatLoadCount(), 0);
    EXPECT_EQ(pCopy->GetJobArea(), "A1");
    EXPECT_FLOAT_EQ(pCopy->GetXGap(), 0.05f);
    EXPECT_TRUE(pCopy->IsTableLoaded(101));
}

// A source at rest is saved as the format's version 27 record; only one holding a
// pallet that waits for room adds it (version 28), and reads back holding that pallet.
TEST_F(PalletSourceRun, SavedAtRestAsVersion27AndWithAWaitingPalletAsVersion28)
{
    auto versionWord = [](const std::vector<std::uint8_t>& bytes, std::int32_t nVersion)
    {
        std::uint8_t aWords[8] = {0, 0, 0, 0, 60, 0, 0, 0};
        std::memcpy(aWords, &nVersion, 4);
        return std::search(bytes.begin(), bytes.end(), aWords, aWords + 8) != bytes.end();
    };
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    {
        CArchive out;
        out.WriteObject(pSource);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        EXPECT_TRUE(versionWord(bytes, 27));
        EXPECT_FALSE(versionWord(bytes, 28));
        // A record newer than the one that holds a pallet is refused, naming both versions.
        const std::uint8_t aWords[8] = {27, 0, 0, 0, 60, 0, 0, 0};
        const auto it = std::search(bytes.begin(), bytes.end(), aWords, aWords + 8);
        ASSERT_NE(it, bytes.end());
        *it = 29;
        CArchive in(bytes);
        try
        {
            delete in.ReadObject(RUNTIME_CLASS(CGLPalletSource));
            ADD_FAILURE() << "a version 29 record was read";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_NE(std::string(e.what()).find("a CGLPalletSource record of version 29; this "
                                                 "program reads up to version 28."),
                      std::string::npos)
                << e.what();
        }
        LeaveLoadedToTest(in); // the refused record's half-read objects
    }
    pNext->m_bAccept = false;
    for (int i = 0; i < 3; ++i)
        doc.SimulationStep();
    CGLElement* pPending = pSource->GetPendingPallet();
    ASSERT_NE(pPending, nullptr);
    CArchive out;
    out.WriteObject(pSource);
    EXPECT_TRUE(versionWord(out.GetBuffer(), 28));
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &doc;
    std::unique_ptr<CGLPalletSource> pCopy(
        static_cast<CGLPalletSource*>(in.ReadObject(RUNTIME_CLASS(CGLPalletSource))));
    ASSERT_NE(pCopy, nullptr);
    LeaveLoadedToTest(in, {pCopy.get()}); // the elements its links name
    ASSERT_NE(pCopy->GetPendingPallet(), nullptr);
    EXPECT_EQ(pCopy->GetPendingPallet()->GetName(), pPending->GetName());
}

TEST(CGLPalletSource, OlderRecordsRaiseFormAtThirteenAndTakeTheDeckFromThePalletHeight)
{
    struct
    {
        std::int32_t nVersion;
        int nForm;
        float fDeck;
    } const aCases[] = {{13, 3, 0.07f * 2.0f}, {14, 2, 0.07f * 2.0f}, {23, 2, 0.15f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGLPalletSource source;
        source.SetForm(2);
        source.SetHeight(2.0f); // the pallet height
        source.SetDeckHeight(0.15f);
        CArchive out;
        out.WriteObject(&source);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        // The record's version word comes right before the spare value 60.
        const std::uint8_t aWords[8] = {27, 0, 0, 0, 60, 0, 0, 0};
        const auto it = std::search(bytes.begin(), bytes.end(), aWords, aWords + 8);
        ASSERT_NE(it, bytes.end());
        std::memcpy(&*it, &c.nVersion, 4);
        CArchive in(bytes);
        std::unique_ptr<CGLPalletSource> pCopy(
            static_cast<CGLPalletSource*>(in.ReadObject(RUNTIME_CLASS(CGLPalletSource))));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetForm(), c.nForm);
        EXPECT_FLOAT_EQ(pCopy->GetDeckHeight(), c.fDeck);
        EXPECT_FLOAT_EQ(pCopy->GetPalletHeight(), 2.0f);
    }
}

// A source saved by an older program (versions 11 and 23, file names still plain texts) opens with
// every field where that record put it: a run of the opened model makes its pallets with the
// saved sizes, colours, gaps and counts, and the fields the older record lacks take their
// defaults (the deck height from the pallet height).
TEST(CGLPalletSource, AnOlderRecordOpensWithEveryFieldInItsPlace)
{
    for (const std::int32_t v : {11, 23})
    {
        SCOPED_TRACE(v);
        CGLPalletSource plain;
        CFixtureWriter w;
        w.BeginObject("CGLPalletSource", 1);
        plain.CGLElement::Serialize(w.m_ar);
        w.Int(v);
        w.Int(60); // the spare value
        for (float f : {2.5f, 0.75f, 0.15f, 1.2f, 0.8f, 0.3f, 0.6f, 0.9f})
            w.Float(f); // interval, elapsed, pallet height, length, width, colour 1 blue .. red
        w.Int(0);       // random interval off
        w.Float(4.0f);  // its maximum ...
        w.Float(1.5f);  // ... and minimum
        w.Int(0);       // no end time, though one is set
        w.Float(3600.0f);
        w.Int(9); // the count limit ...
        w.Int(1); // ... on
        w.Int(3); // pallets made so far
        w.Int(0); // no start time
        w.Float(0.0f);
        w.Float(0.0f); // the second spare value
        w.Int(0);
        w.Text("D1.dat");
        w.Int(0);
        w.Text("G1.dat");
        w.Text("B1.dat");
        // The formats: barcode, colour, barcode again (this copy counts), time, destination, load
        // count, load barcode.
        for (std::int32_t n : {0, 1, 1, 0, 1, 0, 1})
            w.Int(n);
        w.Int(4);                            // boxes per pallet
        for (float f : {0.4f, 0.35f, 0.25f}) // box length, width, height
            w.Float(f);
        for (int i = 0; i < 5; ++i) // no row held, no band; the band's start, end and interval
            i < 2 ? w.Int(0) : w.Float(0.0f);
        for (int i = 0; i < 3; ++i)
            w.Int(0); // bank, bay, level
        w.Text("b00001");
        w.Float(0.0f);
        w.Text("UNKNOWN");
        w.Int(0);
        w.Text("b00001");
        w.Int(0); // the next rows
        w.Int(0);
        w.Int(1);  // the barcode file on
        w.Int(1);  // the count pauses while blocked
        w.Int(1);  // Limit
        w.Int(12); // boxes a pallet takes
        for (float f : {0.2f, 0.7f, 0.5f})
            w.Float(f); // colour 2 blue, red, green
        w.Int(0);       // not batch driven
        w.Float(0.0f);
        w.Text("AREA");
        w.Text("TYPE");
        if (v > 11)
        {
            w.Int(0); // batch key mode
            CBatchFileReader().Serialize(w.m_ar);
            w.EmptyList(); // no keys
            w.Int(1);      // highlights
            w.Int(0);
            w.Text(""); // no batch, none queued
            w.EmptyList();
            w.Text("F");
            for (float f : {0.05f, 0.01f, 0.04f, 0.5f}) // gaps, capacity
                w.Float(f);
            w.Int(0); // no picking pattern
            for (int i = 0; i < 28; ++i)
                w.Int(0);
            w.Float(0.5f); // transparency
            w.Int(6);      // division count
            w.Float(0.12f);
        }
        CQoremuDoc doc;
        CArchive in(w.Bytes());
        in.m_pElementDocument = &doc;
        auto* pSource =
            static_cast<CGLPalletSource*>(in.ReadObject(RUNTIME_CLASS(CGLPalletSource)));
        ASSERT_NE(pSource, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        doc.AddElement(pSource, true);
        EXPECT_EQ(pSource->GetDistributionFileName(), "D1.dat");
        EXPECT_EQ(pSource->GetGenerationFileName(), "G1.dat");
        EXPECT_EQ(pSource->GetBarcodeFileName(), "B1.dat");
        EXPECT_EQ(pSource->GetGenerationFormatBarcode(), 1);
        EXPECT_EQ(pSource->GetBarcodeFormatRGB(), 1);
        EXPECT_EQ(pSource->GetGenerationFormatGenerationTime(), 0);
        EXPECT_EQ(pSource->GetGenerationFormatLoadBarCode(), 1);
        EXPECT_EQ(pSource->GetBarcodeFile(), 1);
        EXPECT_EQ(pSource->GetAddBoxInterval(), 1);
        EXPECT_FLOAT_EQ(pSource->GetRandomGenerationMaxTime(), 4.0f);
        EXPECT_FLOAT_EQ(pSource->GetRandomGenerationMinTime(), 1.5f);
        EXPECT_EQ(pSource->GetJobArea(), "AREA");
        EXPECT_EQ(pSource->GetWorkType(), "TYPE");

        auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
        pSource->SetNextDevice(pNext);
        PrepareRun(doc, 1.0, 1.0);
        doc.SimulationStep(); // 0.75 s saved, 1.75 s now: not past the 2.5 s interval
        EXPECT_TRUE(pNext->m_WorkList.empty());
        doc.SimulationStep();
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        EXPECT_EQ(pSource->GetCurrentGenerationCount(), 4);
        auto* pPallet = static_cast<CGLPallet*>(pNext->m_WorkList.front());
        EXPECT_FLOAT_EQ(pPallet->GetLength(), 1.2f);
        EXPECT_FLOAT_EQ(pPallet->GetWidth(), 0.8f);
        EXPECT_FLOAT_EQ(pPallet->GetHeight(), 0.15f);
        EXPECT_FLOAT_EQ(pPallet->GetColor1R(), 0.9f);
        EXPECT_FLOAT_EQ(pPallet->GetColor1G(), 0.6f);
        EXPECT_FLOAT_EQ(pPallet->GetColor1B(), 0.3f);
        EXPECT_FLOAT_EQ(pPallet->GetColor2R(), 0.7f);
        EXPECT_FLOAT_EQ(pPallet->GetColor2G(), 0.5f);
        EXPECT_FLOAT_EQ(pPallet->GetColor2B(), 0.2f);
        EXPECT_EQ(pPallet->GetLimit(), 1);
        EXPECT_EQ(pPallet->GetCarrierRef(), 12);
        const bool bNew = v > 11;
        EXPECT_FLOAT_EQ(pPallet->GetDeckHeight(), bNew ? 0.12f : 0.07f * 0.15f);
        EXPECT_FLOAT_EQ(pPallet->GetXGap(), bNew ? 0.05f : 0.02f);
        EXPECT_FLOAT_EQ(pPallet->GetYGap(), bNew ? 0.01f : 0.0f);
        EXPECT_FLOAT_EQ(pPallet->GetZGap(), bNew ? 0.04f : 0.02f);
        EXPECT_FLOAT_EQ(pPallet->GetVolume(), bNew ? 0.5f : 1.0f);
        EXPECT_EQ(pPallet->GetDivisionCount(), bNew ? 6 : 4);
        EXPECT_EQ(pPallet->IsTranslucent(), bNew);
        EXPECT_EQ(pSource->GetLoadCount(), 4); // as many as the pallet's layout takes
        ASSERT_FALSE(pPallet->m_WorkList.empty());
        CGLElement* pBox = pPallet->m_WorkList.front();
        EXPECT_EQ(pBox->GetBarCode(), "UNKOWN");
        EXPECT_FLOAT_EQ(pBox->GetLength(), 0.4f);
        EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.35f);
        EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.25f);
        doc.CloseDocument();
    }
}

TEST_F(PalletSourceRun, GenerationLimitCountsAcceptedPalletsAndIgnoresRefusedOffers)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationLimitCountFlag(1);
    pSource->SetGenerationLimitCount(2);
    pNext->m_bAccept = false; // a blocked line: every offer is refused
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    EXPECT_TRUE(pNext->m_WorkList.empty());
    pNext->m_bAccept = true;
    for (int i = 0; i < 20; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 2u) << "the limit still allows both pallets";
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 2);
}

TEST_F(PalletSourceRun, RowWithABadDueTimeIsReadAndThenPassedOverQuietly)
{
    const char* const aBadTimes[] = {"8:00:05", "08:00", "08-00-05", "later"};
    for (const char* pszTime : aBadTimes)
    {
        SCOPED_TRACE(pszTime);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFileName(m_folder.Write(
            "G.dat", std::string("1,1,1,P1,") + pszTime + ",D,0,L\n1,1,1,P2,08:00:02,D,0,L\n"));
        ASSERT_EQ(pSource->ReadDataFile(102, {pSource->GetGenerationFileName()}), 1);
        m_messages.Clear();
        for (int s = 0; s < 4; ++s)
            doc.SimulationStep();
        EXPECT_TRUE(doc.IsRunning());
        EXPECT_FALSE(m_messages.Contains("文件格式不一样。"));
        ASSERT_EQ(pNext->m_WorkList.size(), 1u);
        EXPECT_EQ(pNext->m_WorkList.front()->GetBarCode(), "P2");
    }
}

// Workers go to the point half a length beyond the stand, at its top and mid-width, in the frame
// the source stands in; its reference point is the middle of its base.
TEST(CGLPalletSource, ApproachAndReferencePointsInTheSourcesFrame)
{
    struct
    {
        float fTurnX, fTurnZ;
        float ax, ah, ay, rx, rh, ry;
    } const aCases[] = {
        {0, 0, 2.5f, 1, 2.5f, 1.5f, 0, 2.5f},
        {0, 90, 1.5f, 1, 0.5f, 1.5f, 0, 1.5f},
        {90, 0, 2.5f, -0.5f, 3, 1.5f, -0.5f, 2},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fTurnX << " " << c.fTurnZ);
        CGLPalletSource source; // 1 x 1 x 1 at X 1, Y 2
        source.SetLocalX(1.0f);
        source.SetPositionY(2.0f);
        source.SetRotationX(c.fTurnX);
        source.SetRotationZ(c.fTurnZ);
        float x = 0, h = 0, y = 0;
        source.GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(x, c.ax, 1e-4);
        EXPECT_NEAR(h, c.ah, 1e-4);
        EXPECT_NEAR(y, c.ay, 1e-4);
        source.GetLabelPosition(&x, &h, &y);
        EXPECT_NEAR(x, c.rx, 1e-4);
        EXPECT_NEAR(h, c.rh, 1e-4);
        EXPECT_NEAR(y, c.ry, 1e-4);
    }
}

// What a pallet source shows and a parameter file reaches: the element's common set without the
// third colour, then its own settings; the standard page keeps the stand's size, the pallets'
// and the boxes' apart.
TEST(CGLPalletSource, ItsPropertyListsInTheirOrder)
{
    CGLPalletSource source;
    const std::vector<std::string> names = PalletSourceListLines(GetClassProperties(&source));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& str) { return str.rfind("Color3", 0) == 0; }),
              0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color2G float"), 1);
    const char* const aOwn[] = {
        "Limit bool",
        "Interval time",
        "RandomGeneration bool",
        "Destination text",
        "LoadBoxLength length",
        "LoadBoxHeight length",
        "LoadBoxWidth length",
        "CurrentGenerationCount int",
        "LoadCount int",
        "MaxLoadCount int",
        "RandomGenerationMinTime time",
        "RandomGenerationMaxTime time",
        "GenerationStartTimeFlag bool",
        "GenerationStartTime time",
        "GenerationEndTimeFlag bool",
        "GenerationEndTime time",
        "GenerationLimitCountFlag bool",
        "GenerationLimitCount int",
        "DistributionFile bool",
        "DistributionFileName text",
        "GenerationFile bool",
        "GenerationFileName text",
        "BarcodeFile bool",
        "BarcodeFileName text",
        "GenerationFormatBarcode bool",
        "GenerationFormatGenerationTime bool",
        "GenerationFormatDestination bool",
        "GenerationFormatLoadCount bool",
        "GenerationFormatLoadBarCode bool",
        "BarcodeFormatRGB bool",
        "AddBoxInterval int",
        "JobArea text",
        "WorkType text",
        "XGap length",
        "YGap length",
        "ZGap length",
    };
    EXPECT_EQ(LastLines(names, std::size(aOwn)), JoinLines(aOwn));

    CPropertyList standard;
    source.GetStandardProperties(standard);
    const std::vector<std::string> lines = PalletSourceListLines(standard);
    for (const char* psz : {"Dimention group", "Color3 group", "Speed speed"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), psz), 0) << psz;
    const char* const aTail[] = {
        "Interval time",   "PalletSource group", "  Length length",
        "  Height length", "  Width length",     "Dimention-Pallet group",
        "  Length length", "  Height length",    "  Width length",
        "LoadBox group",   "  Length length",    "  Height length",
        "  Width length",  "Limit bool",
    };
    EXPECT_EQ(LastLines(lines, std::size(aTail)), JoinLines(aTail));
    // Each group reaches the size it names.
    struct
    {
        const char* pszGroup;
        float (CGLPalletSource::*get)();
    } const aGroups[] = {{"PalletSource", &CGLPalletSource::GetSourceHeight},
                         {"Dimention-Pallet", &CGLPalletSource::GetPalletHeight},
                         {"LoadBox", &CGLPalletSource::GetLoadBoxHeight}};
    float fValue = 2.5f;
    for (const auto& g : aGroups)
    {
        SCOPED_TRACE(g.pszGroup);
        auto* pGroup =
            dynamic_cast<CGLElementParamPropertyGroup*>(standard.GetAt(standard.Find(g.pszGroup)));
        ASSERT_NE(pGroup, nullptr);
        pGroup->GetChildren().GetAt(1)->SetNumber(&source, fValue);
        EXPECT_FLOAT_EQ((source.*g.get)(), fValue);
        fValue += 0.5f;
    }
    EXPECT_FLOAT_EQ(source.GetSourceHeight(), 2.5f);
    EXPECT_FLOAT_EQ(source.GetPalletHeight(), 3.0f);
}

// A new type-defaults file gets the whole section in its order; a source made later reads it
// back, its colours reaching the pallets it makes, and writes back each key it misses.
TEST_F(PalletSourceDefaults, EveryKeyIsWrittenInOrderAndTheColoursReachThePallets)
{
    {
        CGLPalletSource source;
    }
    std::vector<std::string> keys;
    for (const std::string& strLine : FileLines())
        keys.push_back(strLine.substr(0, strLine.find('=')));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "[PalletSource]", "PartInterval",  "Limit",         "RandomGenerationTime",
                        "SourceLength",   "SourceHeight",  "SourceWidth",   "PalletLength",
                        "PalletHeight",   "PalletWidth",   "LoadBoxLength", "LoadBoxHeight",
                        "LoadBoxWidth",   "Color_1_Red",   "Color_1_Green", "Color_1_Blue",
                        "Color_2_Red",    "Color_2_Green", "Color_2_Blue",  "Form_1"}));
    const std::vector<std::string> first = FileLines();
    for (const char* psz : {"PartInterval=1.000000", "Limit=FALSE", "RandomGenerationTime=FALSE",
                            "PalletLength=1.000000", "LoadBoxHeight=0.200000", "Color_1_Red=102",
                            "Color_1_Green=204", "Color_1_Blue=76", "Form_1=1"})
        EXPECT_NE(std::find(first.begin(), first.end(), psz), first.end()) << psz;

    WriteFile("[PalletSource]\r\nPartInterval=2.5\r\nLimit=TRUE\r\nSourceLength=2\r\n"
              "PalletLength=1.5\r\nColor_1_Red=255\r\nColor_2_Blue=0\r\nForm_1=3\r\n");
    CQoremuDoc doc;
    auto* pSource = AddTo<CGLPalletSource>(doc, "PALLET_SOURCE_");
    EXPECT_FLOAT_EQ(pSource->GetInterval(), 2.5f);
    EXPECT_EQ(pSource->GetLimit(), 1);
    EXPECT_FLOAT_EQ(pSource->GetSourceLength(), 2.0f);
    EXPECT_FLOAT_EQ(pSource->GetPalletLength(), 1.5f);
    EXPECT_EQ(pSource->GetForm(), 2); // the file counts forms from 1
    EXPECT_FLOAT_EQ(pSource->GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(pSource->GetColor2B(), 0.0f);
    CGLElement* pPallet = pSource->CreatePallet();
    ASSERT_NE(pPallet, nullptr);
    EXPECT_FLOAT_EQ(pPallet->GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(pPallet->GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(pPallet->GetColor1G(), 0.8f);
    EXPECT_FLOAT_EQ(pPallet->GetColor2B(), 0.0f);
    EXPECT_EQ(static_cast<CGLPallet*>(pPallet)->GetLimit(), 1);
    FlushProfileCache();
    const std::vector<std::string> lines = FileLines();
    for (const char* psz : {"LoadBoxWidth=0.300000", "PalletHeight=1.000000", "Color_1_Green=204"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
}

// Every pallet the source makes carries the source's pallet settings and, with a pallet-ID
// manager connected, the next pallet ID as its barcode; a pallet a worker asks for takes neither
// the division count nor an ID, so the line's next pallet gets the ID that follows.
TEST_F(PalletSourceRun, PalletsCarryTheSourcesSettingsAndAWorkersPalletTakesNoID)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    auto* pManager = AddTo<CGLPalletIDManager>(doc, "ID_MANAGER_");
    AddNamedConnectionPair("IDManagerConnect", pSource, pManager);
    pSource->SetMaxLoadCount(7);
    pSource->SetLength(1.2f); // the element's size setters size the pallets
    pSource->SetWidth(0.8f);
    pSource->SetHeight(0.15f);
    pSource->SetDeckHeight(0.1f);
    pSource->SetColor1R(1.0f);
    pSource->SetColor2B(0.5f);
    pSource->SetLimit(1);
    pSource->SetDestination("D3");
    pSource->SetForm(2);
    pSource->SetXGap(0.05f);
    pSource->SetZGap(0.04f);
    pSource->SetDivisionCount(6);
    pSource->SetLayer(3);
    for (int i = 0; i < 2; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    auto* pWorker = static_cast<CGLPallet*>(pSource->CreatePallet());
    ASSERT_NE(pWorker, nullptr);
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 2u);
    auto* pFirst = static_cast<CGLPallet*>(pNext->m_WorkList[0]);
    auto* pSecond = static_cast<CGLPallet*>(pNext->m_WorkList[1]);
    EXPECT_EQ(pFirst->GetBarCode(), "000001");
    EXPECT_EQ(pSecond->GetBarCode(), "000002");
    EXPECT_EQ(pWorker->GetBarCode(), "barcode001");
    EXPECT_EQ(pFirst->GetDivisionCount(), 6);
    EXPECT_EQ(pWorker->GetDivisionCount(), 4);
    for (CGLPallet* p : {pFirst, pWorker})
    {
        SCOPED_TRACE(p->GetName());
        EXPECT_EQ(doc.FindElement(p->GetName()), p);
        EXPECT_EQ(p->GetCarrierRef(), 7);
        EXPECT_FLOAT_EQ(p->GetLength(), 1.2f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.15f);
        EXPECT_FLOAT_EQ(p->GetDeckHeight(), 0.1f);
        EXPECT_FLOAT_EQ(p->GetColor1R(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetColor1G(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetColor2B(), 0.5f);
        EXPECT_EQ(p->GetLimit(), 1);
        EXPECT_EQ(p->GetDestination(), "D3");
        EXPECT_EQ(p->GetForm(), 2);
        EXPECT_FLOAT_EQ(p->GetXGap(), 0.05f);
        EXPECT_FLOAT_EQ(p->GetZGap(), 0.04f);
        EXPECT_EQ(p->GetLayer(), 3u);
    }
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 2); // the worker's pallet is not counted
}

// The transparency a saved source carries (its record alone sets it) reaches each pallet it
// makes once the model is opened again.
TEST_F(PalletSourceRun, ASavedSourcesTransparencyReachesItsPallets)
{
    CQoremuDoc doc;
    CRoomElement* pUnused = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pUnused);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSink->SetInterval(100000.0f); // keeps what arrives
    pSource->SetNextDevice(pSink);
    CArchive out;
    doc.WriteModel(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // Capacity 1, no picking pattern, its 28 column-map words, transparency 1, division count 4.
    std::vector<std::uint8_t> aWords;
    auto word = [&aWords](auto v)
    {
        std::uint8_t a[4];
        std::memcpy(a, &v, 4);
        aWords.insert(aWords.end(), a, a + 4);
    };
    word(1.0f);
    for (int i = 0; i < 29; ++i)
        word(std::int32_t{0});
    word(1.0f);
    word(std::int32_t{4});
    const auto it = std::search(bytes.begin(), bytes.end(), aWords.begin(), aWords.end());
    ASSERT_NE(it, bytes.end());
    const float fAlpha = 0.25f;
    std::memcpy(&*(it + 4 * 30), &fAlpha, 4);

    CQoremuDoc copy;
    CArchive in(bytes);
    std::string strError;
    ASSERT_TRUE(copy.ReadModel(in, &strError)) << strError;
    auto* pCopySink = static_cast<CGLPartSink*>(copy.FindElement(pSink->GetName()));
    ASSERT_NE(pCopySink, nullptr);
    copy.StartSimulation();
    for (int i = 0; i < 2; ++i)
        copy.SimulationStep();
    ASSERT_EQ(pCopySink->m_WorkList.size(), 1u);
    CGLElement* pPallet = pCopySink->m_WorkList.front();
    EXPECT_TRUE(pPallet->IsTranslucent());
    EXPECT_FLOAT_EQ(pPallet->GetAlphaValue(), 0.25f);
    copy.CloseDocument();
}

// The run reset drops the pallet waiting for room and starts the generation rows, the count and
// the time towards the next pallet again; the rows read stay, so a file changed since is not read.
TEST_F(PalletSourceRun, TheRunResetDropsTheWaitingPalletAndStartsTheRowsAgain)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    const std::string strFile = m_folder.Write("G.dat", "1,1,1,P1,D,0,L\n1,1,1,P2,D,0,L\n");
    pSource->SetGenerationFileName(strFile);
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    pNext->m_bAccept = false;
    doc.SimulationStep();
    ASSERT_NE(pSource->GetPendingPallet(), nullptr);
    m_folder.Write("G.dat", "1,1,1,Q1,D,0,L\n");

    doc.OnSimulationReset();
    EXPECT_EQ(pSource->GetPendingPallet(), nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 0);
    EXPECT_FLOAT_EQ(pSource->GetElapsedTime(), 0.0f);
    EXPECT_TRUE(pSource->IsTableLoaded(102));
    const std::size_t nBefore = pNext->m_WorkList.size();
    pNext->m_bAccept = true;
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), nBefore); // elapsed 1.0 is not past the interval
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), nBefore + 1);
    EXPECT_EQ(pNext->m_WorkList.back()->GetBarCode(), "P1");
}

// A generation row places the pallet (bank, bay, level), names it and sends it; its load count
// and load barcode make the boxes, sized and (with the colour format) coloured by the barcode
// file's row of that barcode: length, height, width, then red, green, blue.
TEST_F(PalletSourceRun, AGenerationRowPlacesThePalletAndTheBarcodeFileSizesAndColoursItsBoxes)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetGenerationFile(1);
    pSource->SetGenerationFormatGenerationTime(0);
    pSource->SetBarcodeFile(1);
    pSource->SetBarcodeFormatRGB(1);
    pSource->SetBarcodeFileName(
        m_folder.Write("Barcode.dat", "OTHER,1,1,1,1,1,1\nITEM1,0.5,0.4,0.35,0.1,0.2,0.9\n"));
    pSource->SetGenerationFileName(m_folder.Write("Generation.dat", "2,5,7,P1,D9,2,ITEM1\n"));
    doc.SimulationStep();
    doc.SimulationStep();
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    CGLElement* pPallet = pNext->m_WorkList.front();
    EXPECT_EQ(pPallet->GetBank(), 2);
    EXPECT_EQ(pPallet->GetBay(), 5);
    EXPECT_EQ(pPallet->GetLevel(), 7);
    EXPECT_EQ(pPallet->GetBarCode(), "P1");
    EXPECT_EQ(pPallet->GetDestination(), "D9");
    ASSERT_EQ(pPallet->m_WorkList.size(), 2u);
    for (CGLElement* pBox : pPallet->m_WorkList)
    {
        EXPECT_EQ(pBox->GetBarCode(), "ITEM1");
        EXPECT_FLOAT_EQ(pBox->GetLength(), 0.5f);
        EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.4f);
        EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.35f);
        EXPECT_FLOAT_EQ(pBox->GetColor1R(), 0.1f);
        EXPECT_FLOAT_EQ(pBox->GetColor1G(), 0.2f);
        EXPECT_FLOAT_EQ(pBox->GetColor1B(), 0.9f);
    }
}

// With a random interval each offer draws the next interval between the minimum and just below
// the maximum, in hundredths of the range.
TEST_F(PalletSourceRun, ARandomIntervalIsDrawnAfterEachOffer)
{
    CQoremuDoc doc;
    CRoomElement* pNext = nullptr;
    CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
    pSource->SetRandomGeneration(1);
    pSource->SetRandomGenerationMinTime(3.0f);
    pSource->SetRandomGenerationMaxTime(5.0f);
    doc.SimulationStep();
    doc.SimulationStep(); // the first interval is the set one, 1 s
    ASSERT_EQ(pNext->m_WorkList.size(), 1u);
    const float fInterval = pSource->GetInterval();
    EXPECT_GE(fInterval, 3.0f);
    EXPECT_LE(fInterval, 4.98f + 1e-4f);
    const float fSteps = (fInterval - 3.0f) / 0.02f;
    EXPECT_NEAR(fSteps, std::round(fSteps), 1e-3);
    doc.SimulationStep();
    doc.SimulationStep();
    EXPECT_EQ(pNext->m_WorkList.size(), 1u) << "the drawn interval is at least 3 s";
}

// With a distribution file the bands alone pace the pallets, and with a timed generation file the
// rows' times: the interval, the start and end times and the count limit play no part.
TEST_F(PalletSourceRun, DataFilesIgnoreTheIntervalTheWindowAndTheLimit)
{
    struct
    {
        const char* pszCase;
        bool bDistribution;
        const char* pszRows;
        std::vector<int> aAt;
    } const aCases[] = {
        {"distribution", true, "08:00:00,08:00:40,4\n", {6, 16, 26, 36}}, // 5 s in, then every 10 s
        {"timed rows", false, "1,1,1,P1,08:00:02,D,0,L\n1,1,1,P2,08:00:04,D,0,L\n", {2, 4}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CRoomElement* pNext = nullptr;
        CGLPalletSource* pSource = Line(doc, 1.0, &pNext);
        pSource->SetInterval(c.bDistribution ? 0.5f : 100.0f);
        pSource->SetGenerationStartTimeFlag(1);
        pSource->SetGenerationStartTime(10000.0f);
        pSource->SetGenerationEndTimeFlag(1);
        pSource->SetGenerationEndTime(1.0f);
        pSource->SetGenerationLimitCountFlag(1);
        pSource->SetGenerationLimitCount(1);
        if (c.bDistribution)
        {
            pSource->SetDistributionFile(1);
            pSource->SetDistributionFileName(m_folder.Write("Distribution.dat", c.pszRows));
        }
        else
        {
            pSource->SetGenerationFile(1);
            pSource->SetGenerationFileName(m_folder.Write("Generation.dat", c.pszRows));
        }
        std::vector<int> aAt;
        for (int s = 1; s <= 60; ++s)
        {
            const std::size_t n = pNext->m_WorkList.size();
            doc.SimulationStep();
            if (pNext->m_WorkList.size() > n)
                aAt.push_back(s);
        }
        EXPECT_EQ(aAt, c.aAt);
    }
}

// A model saved in the middle of a band, with the next generation row taken, and once more while
// a pallet waits for a blocked sink, is opened again: the copy goes on as the unsaved model does.
// A band from 08:00:00 to 08:01:00 of six pallets gives one every 10 s from 5 s on, so they reach
// the sink in the first steps after 5, 15, ... 55 s, each with the barcode of the next row.
TEST_F(PalletSourceRun, AModelSavedMidBandGoesOnAsTheUnsavedOne)
{
    struct
    {
        const char* pszCase;
        int nSaveAfter; // steps run before saving
        int nBlockFrom; // the sink has no room from this step on ...
        int nOpenAfter; // ... until this many steps have run (both 0: never blocked)
    } const aCases[] = {{"mid-band", 20, 0, 0}, {"pallet waiting", 30, 24, 33}};
    using SArrival = std::pair<int, std::string>;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CRoomElement* pUnused = nullptr;
        CGLPalletSource* pSource = Line(doc, 1.0, &pUnused);
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        pSink->SetInterval(100000.0f); // keeps what arrives
        pSource->SetNextDevice(pSink);
        pSource->SetDistributionFile(1);
        pSource->SetDistributionFileName(m_folder.Write("D.dat", "08:00:00,08:01:00,6\n"));
        pSource->SetGenerationFile(1);
        pSource->SetGenerationFormatGenerationTime(0);
        std::string strRows;
        for (int i = 1; i <= 6; ++i)
            strRows += "1,1,1,P" + std::to_string(i) + ",D,0,L\n";
        pSource->SetGenerationFileName(m_folder.Write("G.dat", strRows));

        auto stepTo = [&](CQoremuDoc& d, int nFrom, int nTo, std::vector<SArrival>& arrivals)
        {
            auto* pS = static_cast<CGLPartSink*>(d.FindElement(pSink->GetName()));
            for (int s = nFrom; s <= nTo; ++s)
            {
                pS->SetLimit(c.nBlockFrom != 0 && s >= c.nBlockFrom && s <= c.nOpenAfter ? 1 : 0);
                pS->SetHeight(0.0f);
                const std::size_t n = pS->m_WorkList.size();
                d.SimulationStep();
                if (pS->m_WorkList.size() > n)
                    arrivals.emplace_back(s, pS->m_WorkList[n]->GetBarCode());
            }
        };
        std::vector<SArrival> before;
        stepTo(doc, 1, c.nSaveAfter, before);
        const bool bWaiting = pSource->GetPendingPallet() != nullptr;
        EXPECT_EQ(bWaiting, c.nBlockFrom != 0);

        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
        auto* pCopy = dynamic_cast<CGLPalletSource*>(copy.FindElement(pSource->GetName()));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetPendingPallet() != nullptr, bWaiting);
        copy.StartSimulation();
        std::vector<SArrival> after = before, afterCopy = before;
        stepTo(doc, c.nSaveAfter + 1, 80, after);
        stepTo(copy, c.nSaveAfter + 1, 80, afterCopy);
        EXPECT_EQ(afterCopy, after);
        if (c.nBlockFrom == 0)
        {
            EXPECT_EQ(after,
                      (std::vector<SArrival>{
                          {6, "P1"}, {16, "P2"}, {26, "P3"}, {36, "P4"}, {46, "P5"}, {56, "P6"}}));
        }
        else
        {
            // The one made at 26 s waits and goes when the way opens; the count went on meanwhile.
            ASSERT_GE(after.size(), 3u);
            EXPECT_EQ(after[2], SArrival(34, "P3"));
        }
        copy.CloseDocument();
    }
}
