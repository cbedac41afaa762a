#include "control/Denpyou.h"
#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/NykaTrack.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,30,<count>,X,1,7,<barcode>"
std::string TruckLine(const std::string& strCount = "3", const std::string& strBarCode = "BC9",
                      const std::string& strLocation = "AB-1-2-3")
{
    return "K," + strLocation + ",P1,2,3,P2,4,5,300,200,100,2,100,80,40,6,30," + strCount +
           ",X,1,7," + strBarCode;
}

struct SSource
{
    CQoremuDoc doc;
    CGLSpecialPartSource* pSource = nullptr;
    CRoomElement* pNext = nullptr;

    SSource()
    {
        PrepareRun(doc, 0.5, 0.5);
        pSource = AddTo<CGLSpecialPartSource>(doc, "SPECIAL_PART_SOURCE_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pSource->SetNextDevice(pNext);
    }
    std::vector<int> Quantities() const
    {
        std::vector<int> a;
        for (CGLBoxOfCarton* p : pSource->GetCartonQueue())
            a.push_back(p->GetQuantity());
        return a;
    }
};

// A product of unit counts bara, inner, outer in the document's product master.
void AddProduct(CQoremuDoc& doc, const std::string& strCode, int nBara, int nInner, int nOuter)
{
    auto& pRecord = doc.GetRecord().m_pProductMasterDB;
    if (pRecord == nullptr)
        pRecord = std::make_unique<CProductMasterDB>();
    auto* pProduct = new CProductMaster;
    const int aPieces[3] = {nBara, nInner, nOuter};
    for (int i = 0; i < 3; ++i)
    {
        pProduct->m_Levels[i].m_nPieces = aPieces[i];
        pProduct->m_Levels[i].m_fLength = 0.1f * static_cast<float>(i + 1);
        pProduct->m_Levels[i].m_fWidth = 0.1f;
        pProduct->m_Levels[i].m_fHeight = 0.1f;
    }
    static_cast<CProductMasterDB&>(*pRecord).m_Products.SetAt(strCode, pProduct);
}

COrderData* OrderLine(const std::string& strProduct, int nQuantity, int nStyle)
{
    auto* p = new COrderData;
    p->m_strProductID = strProduct;
    p->m_nQuantity = nQuantity;
    p->m_nStyle = nStyle;
    p->m_strGroup = "G";
    p->m_strTo = "DEST";
    return p;
}

// An order file under strPath of ID strID with one section of the kind for the sub device,
// one list per entry of lists (its To attribute and its lines).
void AddOrderFileOfKind(CQoremuDoc& doc, const std::string& strPath, const std::string& strID,
                        int nKind, const std::string& strSub,
                        const std::vector<std::pair<std::string, std::vector<COrderData*>>>& lists)
{
    auto& pRecord = doc.GetRecord().m_pOrderFileDB;
    if (pRecord == nullptr)
        pRecord = std::make_unique<COrderFileDB>();
    auto* pInfo = new COrderInfo(strID, CDateTime(2026, 1, 5, 8, 0, 0), "Arrival", "S", "P");
    pInfo->m_strFilePath = strPath;
    auto* pSection = new COrderSection;
    pSection->m_strOrderSubDevice = strSub;
    int n = 0;
    for (const auto& [strTo, lines] : lists)
    {
        auto* pLines = new CObList;
        for (COrderData* p : lines)
            pLines->AddTail(p);
        auto* pAttr = new COrderListAttr;
        pAttr->m_strTo = strTo;
        pAttr->m_strGroup = "GROUP";
        pSection->AddOrderList("LIST" + std::to_string(++n), pLines, pAttr);
    }
    pInfo->GetSectionList(nKind).AddTail(pSection);
    ASSERT_TRUE(static_cast<COrderFileDB&>(*pRecord).RegisterOrderFile(pInfo));
}
} // namespace

TEST(CGLSpecialPartSource, TruckLineMakesCartonsWithFixedWidthFieldsAndQuantities)
{
    struct SCase
    {
        std::string strCount;
        std::vector<int> quantities;
    };
    for (const SCase& c : {SCase{"3", {12, 12, 6}}, SCase{"4", {12, 12, 6, 6}}, SCase{"0", {}}})
    {
        SSource s;
        s.pSource->ParseTruckLine("truck", TruckLine(c.strCount));
        EXPECT_EQ(s.Quantities(), c.quantities) << c.strCount;
    }
    SSource s;
    s.pSource->ParseTruckLine("truck.2024", TruckLine());
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 3u);
    for (std::size_t i = 0; i < queue.size(); ++i)
    {
        CGLBoxOfCarton* p = queue[i];
        EXPECT_EQ(p->GetProductCode(), "00000000000P10200000000000P204050003");
        EXPECT_EQ(p->GetLocationCode(), "AB-1-2-3");
        EXPECT_EQ(p->GetBank(), 1);
        EXPECT_EQ(p->GetBay(), 2);
        EXPECT_EQ(p->GetLevel(), 3);
        float l = 0, w = 0, h = 0;
        p->GetOuterSize(l, w, h);
        EXPECT_FLOAT_EQ(l, 0.3f);
        EXPECT_FLOAT_EQ(w, 0.2f);
        EXPECT_FLOAT_EQ(h, 0.1f);
        p->GetInnerSize(l, w, h);
        EXPECT_FLOAT_EQ(l, 0.1f);
        EXPECT_FLOAT_EQ(w, 0.08f);
        EXPECT_FLOAT_EQ(h, 0.04f);
        EXPECT_FLOAT_EQ(p->GetLength(), 0.3f);
        EXPECT_EQ(p->GetInnersPerOuter(), 2);
        EXPECT_EQ(p->GetInnerPieces(), 6);
        EXPECT_EQ(p->GetHandlingCode(), "X");
        int nSource = 0;
        p->GetSourceNumber(nSource);
        EXPECT_EQ(nSource, 7);
        EXPECT_EQ(p->GetBarCode(), "BC9");
        EXPECT_EQ(p->GetPackUnit(), "OUTER");
        EXPECT_EQ(p->GetBatchID(), "truck.2024");
        EXPECT_EQ(p->IsLoadMark2() != 0, i == 2) << i;
        EXPECT_EQ(p->GetParentDevice(), s.pSource);
        EXPECT_EQ(p->IsPlacedDevice(), 0);      // turns with its carrier
        EXPECT_FALSE(s.doc.IsInElementList(p)); // queued cartons are not in the model
    }
}

TEST(CGLSpecialPartSource, LongFieldsKeepTheirFirstCharactersAndAnEmptyBarcodeKeepsTheSources)
{
    SSource s;
    s.pSource->SetBarCodeText("SRC");
    s.pSource->ParseTruckLine("t", TruckLine("1", "  ", "ABCDEFGHIJ"));
    ASSERT_EQ(s.pSource->GetCartonQueue().size(), 1u);
    EXPECT_EQ(s.pSource->GetCartonQueue()[0]->GetLocationCode(), "ABCDEFGH");
    EXPECT_EQ(s.pSource->GetCartonQueue()[0]->GetBarCode(), "SRC");
    // A short line: the missing fields are empty and make no carton.
    s.pSource->ParseTruckLine("t", "K,AB");
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 1u);
}

// A count or a quantity far beyond any truck's load makes no more than 10000 cartons of a line,
// and numbers past the integer range read as its ends.
TEST(CGLSpecialPartSource, ALineMakesAtMostTenThousandCartons)
{
    {
        SSource s;
        s.pSource->ParseTruckLine("t", TruckLine("2000000000"));
        const std::vector<int> quantities = s.Quantities();
        ASSERT_EQ(quantities.size(), 10000u);
        EXPECT_EQ(std::vector<int>(quantities.begin(), quantities.begin() + 4),
                  (std::vector<int>{12, 12, 6, 6}));
        EXPECT_EQ(s.pSource->GetCartonQueue().back()->IsLoadMark2(), 1);
    }
    {
        // Pieces and counts past the integer range read as its largest value.
        SSource s;
        s.pSource->ParseTruckLine("t", "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,3000000000,100,80,"
                                       "40,3000000000,99999999999,1,X,1,7,BC9");
        EXPECT_EQ(s.Quantities(), (std::vector<int>{2147483647}));
    }
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    AddOrderFileOfKind(s.doc, "o\\big.xml", "BIG", COrderInfo::DeviceInOrder, s.pSource->GetName(),
                       {{"SHORT", {OrderLine("PRD", 2000000000, 1)}}});
    ASSERT_EQ(s.pSource->GetBatchNo("o\\big.xml"), 1);
    ASSERT_EQ(s.pSource->GetCartonQueue().size(), 10000u);
    EXPECT_EQ(s.pSource->GetCartonQueue().back()->GetQuantity(), 10);
    EXPECT_EQ(s.pSource->GetCartonQueue().back()->IsLoadMark1(), 1);
}

TEST(CGLSpecialPartSource, FileTitleIsBetweenTheLastSeparatorAndTheLastPoint)
{
    EXPECT_EQ(CGLSpecialPartSource::GetFileTitle("C:\\data\\truck.2024.txt"), "truck.2024");
    EXPECT_EQ(CGLSpecialPartSource::GetFileTitle("C:\\data\\truck"), "");
    EXPECT_EQ(CGLSpecialPartSource::GetFileTitle("C:\\da.ta\\truck"), "");
    EXPECT_EQ(CGLSpecialPartSource::GetFileTitle("/tmp/a.b"), "a");
}

TEST(CGLSpecialPartSource, TruckFileAppendsItsLinesAndAMissingFileEmptiesTheQueue)
{
    CTempFolder folder;
    const std::string strPath =
        folder.Write("truck.2024.txt", TruckLine() + "\r\n\r\n" + TruckLine("1") + "\n");
    SSource s;
    EXPECT_TRUE(s.pSource->ReadTruckFile(strPath));
    EXPECT_EQ(s.Quantities(), (std::vector<int>{12, 12, 6, 12}));
    EXPECT_EQ(s.pSource->GetCartonQueue()[0]->GetBatchID(), "truck.2024");
    // In the carton colour, 0.6, 0.2, 0.2 unless a record gave another.
    EXPECT_FLOAT_EQ(s.pSource->GetCartonQueue()[0]->m_fColor1R, 0.6f);
    EXPECT_FLOAT_EQ(s.pSource->GetCartonQueue()[0]->m_fColor1G, 0.2f);
    EXPECT_FLOAT_EQ(s.pSource->GetCartonQueue()[0]->m_fColor1B, 0.2f);
    EXPECT_EQ(s.pSource->GetCurrentDataFile(), strPath);
    EXPECT_TRUE(s.pSource->ReadTruckFile(strPath)); // appended behind those still queued
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 8u);
    CScopedMessageRecorder messages;
    EXPECT_FALSE(s.pSource->ReadTruckFile(strPath + ".missing"));
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "不存在卡车信息文件。\n");
}

// A size too large for a float would make a carton that no next device has room for, and the
// source would stand with it for good: the line is refused with the format error, and the lines
// around it make their cartons and are handed over.
TEST(CGLSpecialPartSource, ATruckLineWithASizeBeyondAFloatIsRefusedAndTheOthersAreHandedOver)
{
    const std::string strOuter = "K,AB-1-2-3,P1,2,3,P2,4,5," + std::string(45, '9') +
                                 ",200,100,2,100,80,40,6,30,2,X,1,7,BIG";
    const std::string strInner = "K,AB-1-2-3,P1,2,3,P2,4,5,300,200,100,2,100,80,-" +
                                 std::string(45, '9') + ",6,30,2,X,1,7,BIG";
    for (const std::string& strBad : {strOuter, strInner})
    {
        SCOPED_TRACE(strBad);
        CTempFolder folder;
        const std::string strPath =
            folder.Write("truck.txt", TruckLine("1", "A") + "\r\n" + strBad + "\r\n" +
                                          TruckLine("1", "B") + "\r\n");
        SSource s;
        CScopedMessageRecorder messages;
        s.pNext->m_fRoom = 10.0f;
        EXPECT_TRUE(s.pSource->ReadTruckFile(strPath));
        EXPECT_TRUE(
            messages.Contains(" Data Format Error. File [" + strPath + "] Data [" + strBad + "]"));
        s.doc.StartSimulation(); // the message stopped the run; the user goes on
        for (int i = 0; i < 4; ++i)
            s.doc.SimulationStep();
        ASSERT_EQ(s.pNext->m_WorkList.size(), 2u);
        EXPECT_EQ(s.pNext->m_WorkList[0]->GetBarCode(), "A");
        EXPECT_EQ(s.pNext->m_WorkList[1]->GetBarCode(), "B");
        EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    }
}

TEST(CGLSpecialPartSource, HandsOverOneCartonPerSubStepWhenItsLengthIsBelowTheRoom)
{
    SSource s;
    CGLElement* pTruck = AddTo<CRoomElement>(s.doc, "TRACK_");
    AddNamedConnectionPair("ControlConnect1", s.pSource, pTruck);
    s.pSource->SetDestination("SRC_DEST");
    s.pSource->ParseTruckLine("t", TruckLine());
    s.pSource->GetCartonQueue()[1]->SetDestination("KEEP");
    s.pSource->GetCartonQueue()[2]->SetDestination("UNKNOWN");
    s.pNext->m_fRoom = 0.3f; // equal to the carton's length: not offered
    s.doc.SimulationStep();
    EXPECT_TRUE(s.pNext->m_WorkList.empty());
    EXPECT_EQ(pTruck->GetVisible(), 1);
    s.pNext->m_fRoom = 10.0f;
    s.pNext->m_bAccept = false; // refused: it stays first
    s.doc.SimulationStep();
    EXPECT_EQ(s.pSource->GetCartonQueue().size(), 3u);
    s.pNext->m_bAccept = true;
    for (int i = 0; i < 3; ++i)
        s.doc.SimulationStep();
    ASSERT_EQ(s.pNext->m_WorkList.size(), 3u);
    EXPECT_EQ(s.pNext->m_WorkList[0]->GetDestination(), "SRC_DEST");
    EXPECT_EQ(s.pNext->m_WorkList[1]->GetDestination(), "KEEP");
    EXPECT_EQ(s.pNext->m_WorkList[2]->GetDestination(), "SRC_DEST");
    EXPECT_TRUE(s.doc.IsInElementList(s.pNext->m_WorkList[2]));
    EXPECT_EQ(pTruck->GetVisible(), 1);
    s.doc.SimulationStep(); // empty: the truck goes
    EXPECT_EQ(pTruck->GetVisible(), 0);
}

// A source served by a pallet-ID manager gives each carton the next pallet ID as its bar code
// when the carton is taken, in the order they leave: an offer refused takes no number.
TEST(CGLSpecialPartSource, ACartonTakenGetsTheNextPalletIDOfItsManager)
{
    SSource s;
    auto* pManager = AddTo<CGLPalletIDManager>(s.doc, "PALLET_ID_MANAGER_");
    AddNamedConnectionPair("IDManagerConnect", s.pSource, pManager);
    s.pSource->ParseTruckLine("t", TruckLine("3", "BC9"));
    s.pNext->m_bAccept = false;
    s.doc.SimulationStep();
    s.doc.SimulationStep();
    EXPECT_EQ(s.pSource->GetCartonQueue().front()->GetBarCode(), "BC9");
    s.pNext->m_bAccept = true;
    for (int i = 0; i < 3; ++i)
        s.doc.SimulationStep();
    ASSERT_EQ(s.pNext->m_WorkList.size(), 3u);
    std::vector<std::string> codes;
    for (CGLElement* p : s.pNext->m_WorkList)
        codes.push_back(p->GetBarCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"000001", "000002", "000003"}));
    EXPECT_EQ(pManager->GetLastPalletID(), "000003");
}

// An in-track hands the source a truck file at its time; the cartons leave one per sub-step as
// the sink takes them, the truck shows while they wait, and the entry is done once the last has
// left. Saved with cartons still waiting and opened again, the run goes on as the unsaved copy.
TEST(CGLSpecialPartSource, AModelSavedWithCartonsWaitingGoesOnAsTheUnsavedCopy)
{
    RegisterAllClasses();
    CTempFolder folder;
    const std::string strFile =
        folder.Write("truck.2024.txt", TruckLine("3") + "\n" + TruckLine("2", "") + "\n");
    const std::string strFolder = strFile.substr(0, strFile.rfind('/'));
    std::vector<std::string> aRuns[2];
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen);
        CQoremuDoc doc;
        PrepareRun(doc, 0.5, 0.5);
        auto* pSchedule = AddTo<CGLInTrack>(doc, "IN_TRACK_");
        auto* pSource = AddTo<CGLSpecialPartSource>(doc, "SPECIAL_PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 2.0f);
        auto* pTruck = AddTo<CGLNykaTrack>(doc, "TRACK_", -3.0f);
        pSource->SetNextDevice(pSink);
        pSink->SetInterval(1.0f);
        pTruck->SetVisible(0);
        AddNamedConnectionPair("ControlConnect1", pSchedule, pSource);
        AddNamedConnectionPair("ControlConnect1", pSource, pTruck);
        pSchedule->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), strFolder + "\\truck.2024.txt",
                                    pSource->GetName());
        const std::string strSource = pSource->GetName(), strSink = pSink->GetName(),
                          strTruck = pTruck->GetName(), strSchedule = pSchedule->GetName();
        CQoremuDoc opened;
        CQoremuDoc* pRun = &doc;
        std::vector<std::string>& aRun = aRuns[bReopen ? 1 : 0];
        for (int i = 0; i < 16; ++i)
        {
            if (i == 2)
            {
                std::string strError;
                pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
                ASSERT_NE(pRun, nullptr) << strError;
                if (bReopen) // the run is started again in the opened model
                {
                    pRun->SetFixedStep(0.5);
                    pRun->SetMaxSubStep(0.5);
                    pRun->StartSimulation();
                }
            }
            pRun->SimulationStep();
            auto* pRunSource =
                dynamic_cast<CGLSpecialPartSource*>(pRun->FindElementByName(strSource));
            auto* pRunSink = dynamic_cast<CGLPartSink*>(pRun->FindElementByName(strSink));
            auto* pRunSchedule = dynamic_cast<CGLInTrack*>(pRun->FindElementByName(strSchedule));
            CGLElement* pRunTruck = pRun->FindElementByName(strTruck);
            ASSERT_TRUE(pRunSource && pRunSink && pRunSchedule && pRunTruck);
            std::string strBatches;
            for (CGLBoxOfCarton* p : pRunSource->GetCartonQueue())
                strBatches += " " + p->GetBatchID() + "/" + p->GetBarCode();
            aRun.push_back(std::to_string(pRunSource->GetCartonQueue().size()) + " waiting," +
                           strBatches + "; " + std::to_string(pRunSink->GetAcceptedCount()) +
                           " in the sink; truck " + std::to_string(pRunTruck->GetVisible()) +
                           "; entry " +
                           std::to_string(pRunSchedule->GetEntries(strSource)->front()->m_nNumber));
        }
    }
    ASSERT_GE(aRuns[0].size(), 16u);
    // Read at the first step; the first carton leaves at once.
    EXPECT_EQ(aRuns[0][0], "4 waiting, truck.2024/BC9 truck.2024/BC9 truck.2024/barcode001 "
                           "truck.2024/barcode001; 1 in the sink; truck 1; entry 1");
    EXPECT_EQ(aRuns[0].back(), "0 waiting,; 5 in the sink; truck 0; entry 2");
    // One carton at most per sub-step.
    for (std::size_t i = 1; i < aRuns[0].size(); ++i)
        EXPECT_LE(std::stoi(aRuns[0][i - 1]) - std::stoi(aRuns[0][i]), 1) << i;
    EXPECT_EQ(aRuns[1], aRuns[0]);
}

// A truck file that gives no carton (no lines, or none of any count) is done as soon as it is
// read: the in-track goes on to the source's next file, whose cartons then leave as usual.
TEST(CGLSpecialPartSource, ATruckFileOfNoCartonsIsDoneAtOnceAndTheNextFileFollows)
{
    CTempFolder folder;
    const std::string strEmpty = folder.Write("empty.txt", "\n");
    folder.Write("none.txt", TruckLine("0") + "\n");
    folder.Write("full.txt", TruckLine("1") + "\n");
    const std::string strFolder = strEmpty.substr(0, strEmpty.rfind('/'));
    SSource s;
    s.pNext->m_fRoom = 10.0f;
    auto* pSchedule = AddTo<CGLInTrack>(s.doc, "IN_TRACK_");
    AddNamedConnectionPair("ControlConnect1", pSchedule, s.pSource);
    for (const char* pszFile : {"empty.txt", "none.txt", "full.txt"})
        pSchedule->AddScheduleEntry(CDateTime(2026, 1, 5, 0, 0, 0), strFolder + "\\" + pszFile,
                                    s.pSource->GetName());
    for (int i = 0; i < 6; ++i)
        s.doc.SimulationStep();
    std::vector<int> states;
    for (const auto& p : *pSchedule->GetEntries(s.pSource->GetName()))
        states.push_back(p->m_nNumber);
    EXPECT_EQ(states, (std::vector<int>{CGLInTrack::ENTRY_DONE, CGLInTrack::ENTRY_DONE,
                                        CGLInTrack::ENTRY_DONE}));
    ASSERT_EQ(s.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(s.pNext->m_WorkList[0]->GetBatchID(), "full");
}

// A source without power hands nothing over and leaves its truck as it is, shown or hidden.
TEST(CGLSpecialPartSource, AnUnpoweredSourceLeavesItsTargetsAsTheyAre)
{
    for (int bShown : {0, 1})
    {
        SCOPED_TRACE(bShown);
        SSource s;
        CGLElement* pTruck = AddTo<CRoomElement>(s.doc, "TRACK_");
        AddNamedConnectionPair("ControlConnect1", s.pSource, pTruck);
        pTruck->SetVisible(bShown);
        s.pNext->m_fRoom = 10.0f;
        if (bShown == 0)
            s.pSource->ParseTruckLine("t", TruckLine("1")); // cartons wait, the truck is hidden
        s.pSource->SetPower(0);
        s.doc.SimulationStep();
        EXPECT_EQ(pTruck->GetVisible(), bShown);
        EXPECT_TRUE(s.pNext->m_WorkList.empty());
        s.pSource->SetPower(1);
        s.doc.SimulationStep();
        EXPECT_EQ(pTruck->GetVisible(), bShown == 0 ? 1 : 0);
    }
}

// The trucks shown follow the source's connections as they are at each sub-step: one connected
// or disconnected during the run, or deleted, is shown or left alone from the next sub-step on.
TEST(CGLSpecialPartSource, ItsShownTargetsFollowConnectionsChangedDuringTheRun)
{
    SSource s;
    s.pNext->m_fRoom = 0.1f; // no room: the cartons wait
    CGLElement* pFirst = AddTo<CRoomElement>(s.doc, "TRACK_");
    CGLElement* pSecond = AddTo<CRoomElement>(s.doc, "TRACK_");
    CGLElement* pThird = AddTo<CRoomElement>(s.doc, "TRACK_");
    for (CGLElement* p : {pFirst, pSecond, pThird})
        p->SetVisible(0);
    AddNamedConnectionPair("ControlConnect1", s.pSource, pFirst);
    s.pSource->ParseTruckLine("t", TruckLine("2"));
    s.doc.SimulationStep();
    EXPECT_EQ(pFirst->GetVisible(), 1);
    EXPECT_EQ(pSecond->GetVisible(), 0);

    AddNamedConnectionPair("ControlConnect1", s.pSource, pSecond);
    AddNamedConnectionPair("ControlConnect1", s.pSource, pThird);
    RemoveNamedConnectionPair("ControlConnect1", s.pSource, pFirst);
    pFirst->SetVisible(0);
    s.doc.SimulationStep();
    EXPECT_EQ(pFirst->GetVisible(), 0);
    EXPECT_EQ(pSecond->GetVisible(), 1);
    EXPECT_EQ(pThird->GetVisible(), 1);

    s.doc.RemoveElement(pSecond, 1);
    s.pNext->m_fRoom = 10.0f;
    for (int i = 0; i < 3; ++i)
        s.doc.SimulationStep();
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    EXPECT_EQ(pThird->GetVisible(), 0);
    EXPECT_EQ(pFirst->GetVisible(), 0);
}

TEST(CGLSpecialPartSource, OrderLinesBecomeCartonsOfTheProductsUnit)
{
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    AddOrderFileOfKind(s.doc, "C:\\orders\\in.xml", "ORDER1", COrderInfo::DeviceInOrder,
                       s.pSource->GetName(),
                       {{"AB-01-02-03", {OrderLine("PRD", 25, 1), OrderLine("PRD", 0, 1)}}});
    AddOrderFileOfKind(
        s.doc, "C:\\orders\\out.xml", "ORDER2", COrderInfo::DeviceOutOrder, s.pSource->GetName(),
        {{"AB-01-02-03", {OrderLine("PRD", 5, 1)}}, {"SHORT", {OrderLine("PRD", 7, 1)}}});
    EXPECT_EQ(s.pSource->GetBatchNo("C:\\orders\\in.xml"), 1);
    EXPECT_EQ(s.Quantities(), (std::vector<int>{10, 10, 5, 0}));
    CGLBoxOfCarton* pFirst = s.pSource->GetCartonQueue()[0];
    EXPECT_EQ(pFirst->GetLocationCode(), "AB-01-02-03");
    EXPECT_EQ(pFirst->GetPackUnitKind(), 1);
    EXPECT_EQ(pFirst->GetBatchID(), "ORDER1");
    EXPECT_EQ(pFirst->GetSubCode(), "LIST1");
    EXPECT_EQ(pFirst->GetDestination(), "DEST");
    EXPECT_EQ(s.pSource->GetCartonQueue()[3]->IsLoadMark2(), 1);
    EXPECT_EQ(s.pSource->GetCartonQueue()[3]->IsLoadMark1(), 1);
    EXPECT_EQ(s.pSource->GetCartonQueue()[2]->IsLoadMark2(), 0);

    s.pSource->ResetForRun();
    auto* pStock = AddTo<CGLStock>(s.doc, "STOCK_");
    AddNamedConnectionPair("ControlConnect2", s.pSource, pStock);
    EXPECT_EQ(s.pSource->GetBatchNo("C:\\orders\\out.xml"), 1);
    // The stock is told the batch once per order list.
    EXPECT_EQ(pStock->GetNameList(), (std::vector<std::string>{"ORDER2", "ORDER2"}));
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->GetLocationCode(), "AB010203");
    EXPECT_EQ(queue[1]->GetLocationCode(), "SHORT");
    // Each list's last carton closes a pallet; the entry's last closes the batch.
    EXPECT_EQ(queue[0]->IsLoadMark2(), 1);
    EXPECT_EQ(queue[0]->IsLoadMark1(), 0);
    EXPECT_EQ(queue[1]->IsLoadMark2(), 1);
    EXPECT_EQ(queue[1]->IsLoadMark1(), 1);
}

// An order scheduler hands the source a device order of two lists. A list without its
// attributes refuses the order: the scheduler marks it failed, the cartons of the list before
// stay queued, and neither the stock nor the slip manager hears of it. A list without order
// lines is passed over and not counted: the stock hears the batch once. Either way the file is
// done once the cartons made have left.
TEST(CGLSpecialPartSource, AListWithoutAttributesRefusesTheOrderAndOneWithoutLinesIsPassedOver)
{
    struct SCase
    {
        bool bAttributes; // the second list has its attributes, but no lines
        int nState;       // of the scheduler's entry
        std::vector<std::string> announced;
        std::size_t nSlips;
    };
    for (const SCase& c : {SCase{false, CGLOrderScheduler::ORDER_FAILED, {}, 0u},
                           SCase{true, CGLOrderScheduler::ORDER_STARTED, {"ORDER1"}, 1u}})
    {
        SCOPED_TRACE(c.bAttributes);
        SSource s;
        s.pNext->m_fRoom = 0.0f; // the cartons stay queued
        AddProduct(s.doc, "PRD", 1, 10, 40);
        auto* pStock = AddTo<CGLStock>(s.doc, "STOCK_");
        AddNamedConnectionPair("ControlConnect2", s.pSource, pStock);
        auto* pManager = AddTo<CGLDenpyouKanriMgr>(s.doc, "DENPYOU_");
        AddNamedConnectionPair("ControlConnect2", pManager, s.pSource);
        AddOrderFileOfKind(
            s.doc, "o\\in.xml", "ORDER1", COrderInfo::DeviceInOrder, s.pSource->GetName(),
            {{"SHORT", {OrderLine("PRD", 15, 1)}}, {"SHORT", {OrderLine("PRD", 5, 1)}}});
        auto& orders = static_cast<COrderFileDB&>(*s.doc.GetRecord().m_pOrderFileDB);
        auto* pSection = static_cast<COrderSection*>(
            orders.FindOrderInfo("o\\in.xml")->GetSectionList(COrderInfo::DeviceInOrder).GetHead());
        if (c.bAttributes)
            pSection->AddOrderList("LIST2", nullptr, new COrderListAttr);
        else
        {
            auto* pLines = new CObList;
            pLines->AddTail(OrderLine("PRD", 5, 1));
            pSection->AddOrderList("LIST2", pLines, nullptr);
        }
        auto* pScheduler = AddTo<CGLOrderScheduler>(s.doc, "XML_SCHEDULER_");
        AddNamedConnectionPair("ControlConnect1", pScheduler, s.pSource);
        pScheduler->AddOrder("o\\in.xml", s.pSource->GetName());
        s.doc.SimulationStep();
        EXPECT_EQ(pScheduler->GetEntries(s.pSource->GetName())->front()->m_nNumber, c.nState);
        ASSERT_EQ(s.Quantities(), (std::vector<int>{10, 5}));
        EXPECT_EQ(s.pSource->GetCartonQueue()[1]->IsLoadMark2(), 1);
        EXPECT_EQ(s.pSource->GetCartonQueue()[1]->IsLoadMark1(), c.bAttributes ? 1 : 0);
        EXPECT_EQ(pStock->GetNameList(), c.announced);
        EXPECT_EQ(pManager->GetSlipCount(), c.nSlips);
        // Once the cartons have left, the source tells the scheduler, which ends the file.
        s.pNext->m_fRoom = 10.0f;
        for (int i = 0; i < 2; ++i)
            s.doc.SimulationStep();
        EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
        EXPECT_EQ(pScheduler->GetEntries(s.pSource->GetName())->front()->m_nNumber,
                  CGLOrderScheduler::ORDER_DONE);
    }
}

// An order file that holds nothing for the source (its lists are another device's) is done at
// once: the scheduler hands the source its next file, whose cartons then leave as usual.
TEST(CGLSpecialPartSource, AnOrderWithNothingForItIsDoneAtOnceAndTheNextFileFollows)
{
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    AddOrderFileOfKind(s.doc, "o\\other.xml", "ORDER1", COrderInfo::DeviceInOrder, "ELSEWHERE",
                       {{"SHORT", {OrderLine("PRD", 15, 1)}}});
    AddOrderFileOfKind(s.doc, "o\\own.xml", "ORDER2", COrderInfo::DeviceInOrder,
                       s.pSource->GetName(), {{"SHORT", {OrderLine("PRD", 15, 1)}}});
    auto* pScheduler = AddTo<CGLOrderScheduler>(s.doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, s.pSource);
    pScheduler->AddOrder("o\\other.xml", s.pSource->GetName());
    pScheduler->AddOrder("o\\own.xml", s.pSource->GetName());
    s.pNext->m_fRoom = 10.0f;
    for (int i = 0; i < 6; ++i)
        s.doc.SimulationStep();
    std::vector<int> states;
    for (const auto& p : *pScheduler->GetEntries(s.pSource->GetName()))
        states.push_back(p->m_nNumber);
    EXPECT_EQ(states,
              (std::vector<int>{CGLOrderScheduler::ORDER_DONE, CGLOrderScheduler::ORDER_DONE}));
    ASSERT_EQ(s.pNext->m_WorkList.size(), 2u);
    EXPECT_EQ(s.pNext->m_WorkList[0]->GetBatchID(), "ORDER2");
}

// A list's To attribute of exactly 11 characters that reads as a location (name, bank, bay and
// level after its last three dashes) is written in the form of its pass; any other is kept.
TEST(CGLSpecialPartSource, AnElevenCharacterToBecomesTheLocationInTheFormOfItsPass)
{
    struct SCase
    {
        const char* pszTo;
        const char* pszInOrder;  // pass 1
        const char* pszOutOrder; // pass 2
    };
    for (const SCase& c : {SCase{"AB-01-02-03", "AB-01-02-03", "AB010203"},
                           SCase{"A-S-1-02-03", "S-01-02-03", "S010203"},
                           SCase{"ABCDEFGHIJK", "ABCDEFGHIJK", "ABCDEFGHIJK"},
                           SCase{"AB-01-02-3", "AB-01-02-3", "AB-01-02-3"},
                           // Eleven code-page bytes: a double-byte name is two of them.
                           SCase{"東-01-02-03", "東-01-02-03", "東010203"}})
    {
        SCOPED_TRACE(c.pszTo);
        SSource s;
        AddProduct(s.doc, "PRD", 1, 10, 40);
        AddOrderFileOfKind(s.doc, "C:\\orders\\in.xml", "ORDER1", COrderInfo::DeviceInOrder,
                           s.pSource->GetName(), {{c.pszTo, {OrderLine("PRD", 5, 1)}}});
        AddOrderFileOfKind(s.doc, "C:\\orders\\out.xml", "ORDER2", COrderInfo::DeviceOutOrder,
                           s.pSource->GetName(), {{c.pszTo, {OrderLine("PRD", 5, 1)}}});
        ASSERT_EQ(s.pSource->GetBatchNo("C:\\orders\\in.xml"), 1);
        ASSERT_EQ(s.pSource->GetBatchNo("C:\\orders\\out.xml"), 1);
        const auto& queue = s.pSource->GetCartonQueue();
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[0]->GetLocationCode(), c.pszInOrder);
        EXPECT_EQ(queue[1]->GetLocationCode(), c.pszOutOrder);
    }
}

// An order scheduler hands the source its file; the product master makes every carton: each
// pack level in that level's colour, the master's own bar code, and a product it does not hold
// made as its default product.
TEST(CGLSpecialPartSource, TheProductMasterMakesTheCartonsOfAnOrder)
{
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    AddProduct(s.doc, "DEFAULT", 1, 4, 8);
    auto& master = static_cast<CProductMasterDB&>(*s.doc.GetRecord().m_pProductMasterDB);
    for (const char* psz : {"PRD", "DEFAULT"})
    {
        auto* pProduct = static_cast<CProductMaster*>(*master.m_Products.Find(psz));
        for (int i = 0; i < 3; ++i)
        {
            pProduct->m_Levels[i].m_fRed = 0.1f * static_cast<float>(i + 1);
            pProduct->m_Levels[i].m_fGreen = 0.5f;
            pProduct->m_Levels[i].m_fBlue = 0.0f;
        }
    }
    master.m_pDefault = static_cast<CProductMaster*>(*master.m_Products.Find("DEFAULT"));
    AddOrderFileOfKind(
        s.doc, "o\\in", "ORDER1", COrderInfo::DeviceInOrder, s.pSource->GetName(),
        {{"AB-01-02-03",
          {OrderLine("PRD", 40, 2), OrderLine("PRD", 10, 1), OrderLine("ELSEWHERE", 8, 2)}}});
    auto* pScheduler = AddTo<CGLOrderScheduler>(s.doc, "XML_SCHEDULER_");
    AddNamedConnectionPair("ControlConnect1", pScheduler, s.pSource);
    pScheduler->AddOrder("o\\in", s.pSource->GetName());
    for (int i = 0; i < 10; ++i)
        s.doc.SimulationStep();

    const CElementList& cartons = s.pNext->m_WorkList;
    ASSERT_EQ(cartons.size(), 3u);
    struct Row
    {
        const char* pszProduct;
        int nQuantity, nLevel;
        float fRed; // the red of the colour the carton shows, that of its level
    };
    const Row rows[] = {{"PRD", 40, 2, 0.3f}, {"PRD", 10, 1, 0.2f}, {"ELSEWHERE", 8, 2, 0.3f}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        auto* p = dynamic_cast<CGLBoxOfCarton*>(cartons[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetProductCode(), rows[i].pszProduct);
        EXPECT_EQ(p->GetQuantity(), rows[i].nQuantity);
        EXPECT_EQ(p->GetPackUnitKind(), rows[i].nLevel);
        const float afRed[3] = {p->m_fColor1R, p->m_fColor2R, p->m_fColor3R};
        for (int nLevel = 0; nLevel < 3; ++nLevel)
            EXPECT_FLOAT_EQ(afRed[nLevel], 0.1f * static_cast<float>(nLevel + 1));
        EXPECT_FLOAT_EQ(afRed[rows[i].nLevel], rows[i].fRed);
        EXPECT_EQ(p->GetBarCode(), "UnKnown");
        EXPECT_EQ(p->GetBatchID(), "ORDER1");
    }
}

// The planned count of an item of the slip the manager holds under strKey; -1 without it.
int PlannedCount(const CGLDenpyouKanriMgr& manager, const std::string& strKey,
                 const std::string& strItem)
{
    const CDenpyou* pSlip = manager.FindSlip(strKey);
    CObject* const* pp = pSlip != nullptr ? pSlip->m_Items.Find(strItem) : nullptr;
    const auto* pCounts = pp != nullptr ? dynamic_cast<const CWordArray*>(*pp) : nullptr;
    return pCounts != nullptr && !pCounts->m_aValues.empty() ? pCounts->m_aValues[0] : -1;
}

// The slip manager that has the source as its ControlConnect2 target gets the order's slip,
// keyed by the order's ID: its items are the lists' Group attribute (item-key mode 0) or the
// lines' Grp (mode 1), each with the lines' pieces; in any other mode nothing is counted and no
// slip goes to it. The cartons of device orders carry the list's group, the line's Grp as
// sorting code and "Shop", and the line's To as destination and "Root".
TEST(CGLSpecialPartSource, DeviceOrdersFillTheSlipOfTheirManagerByItsItemKeyMode)
{
    struct SCase
    {
        int nMode;
        int nGroupCount, nGrpCount; // planned pieces of "GROUP" and of "G"; -1 none
    };
    for (const SCase& c : {SCase{0, 30, -1}, SCase{1, -1, 30}, SCase{2, -1, -1}})
    {
        SCOPED_TRACE(c.nMode);
        SSource s;
        AddProduct(s.doc, "PRD", 1, 10, 40);
        auto* pManager = AddTo<CGLDenpyouKanriMgr>(s.doc, "DENPYOU_");
        pManager->SetItemKeyMode(c.nMode);
        AddNamedConnectionPair("ControlConnect2", pManager, s.pSource);
        AddOrderFileOfKind(s.doc, "o\\in.xml", "ORDER1", COrderInfo::DeviceInOrder,
                           s.pSource->GetName(),
                           {{"SHORT", {OrderLine("PRD", 25, 1), OrderLine("PRD", 5, 1)}}});
        ASSERT_EQ(s.pSource->GetBatchNo("o\\in.xml"), 1);
        EXPECT_EQ(PlannedCount(*pManager, "ORDER1", "GROUP"), c.nGroupCount);
        EXPECT_EQ(PlannedCount(*pManager, "ORDER1", "G"), c.nGrpCount);
        EXPECT_EQ(pManager->GetSlipCount(), c.nMode < 2 ? 1u : 0u);
        ASSERT_EQ(s.Quantities(), (std::vector<int>{10, 10, 5, 5}));
        CGLBoxOfCarton* p = s.pSource->GetCartonQueue().front();
        EXPECT_EQ(p->GetLoadText2(), "GROUP");
        EXPECT_EQ(p->GetShiwakeCode(), "G");
        EXPECT_EQ(p->GetDestination(), "DEST");
        std::string strShop, strRoot;
        EXPECT_TRUE(p->GetAttributeValue(0, "Shop", strShop));
        EXPECT_TRUE(p->GetAttributeValue(0, "Root", strRoot));
        EXPECT_EQ(strShop + " " + strRoot, "G DEST");
    }
}

// The order's cartons count against its slip as the source puts them on a pallet of a device
// that the slip manager controls: a carton's item code is the list's group, not its product, so
// the 30 planned pieces are met in full and nothing is reported.
TEST(CGLSpecialPartSource, TheCartonsOfAnOrderCompleteItsSlipOnAPalletOfAControlledDevice)
{
    CScopedMessageRecorder messages;
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    auto* pManager = AddTo<CGLDenpyouKanriMgr>(s.doc, "DENPYOU_");
    AddNamedConnectionPair("ControlConnect2", pManager, s.pSource);
    AddNamedConnectionPair("ControlConnect1", pManager, s.pNext);
    auto* pPallet = AddTo<CGLPallet>(s.doc, "PALLET_");
    pPallet->SetSize(3.0f, 3.0f, 1.0f);
    pPallet->SetParentLink(s.pNext);
    s.pSource->SetNextDevice(pPallet);
    AddOrderFileOfKind(s.doc, "o\\in.xml", "ORDER1", COrderInfo::DeviceInOrder,
                       s.pSource->GetName(),
                       {{"SHORT", {OrderLine("PRD", 25, 1), OrderLine("PRD", 5, 1)}}});
    ASSERT_EQ(s.pSource->GetBatchNo("o\\in.xml"), 1);
    ASSERT_EQ(PlannedCount(*pManager, "ORDER1", "GROUP"), 30);
    for (int i = 0; i < 10 && !s.pSource->GetCartonQueue().empty(); ++i)
        s.doc.SimulationStep();
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    EXPECT_EQ(pPallet->CountPieces(), 30);
    const CDenpyou* pSlip = pManager->FindSlip("ORDER1");
    ASSERT_NE(pSlip, nullptr);
    CObject* const* pp = pSlip->m_Items.Find("GROUP");
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(static_cast<const CWordArray*>(*pp)->m_aValues[1], 30);
    EXPECT_TRUE(pSlip->IsComplete(1));
    EXPECT_EQ(messages.GetCount(), 0u);
}

// An arrival order's cartons take the line's second location and its own attributes, each only
// when the line has it, and its data items as "Data1" to "Data10"; an arrival adds nothing to
// the slip.
TEST(CGLSpecialPartSource, ArrivalLinesGiveTheirCartonsTheirOwnLocationAndAttributes)
{
    SSource s;
    AddProduct(s.doc, "PRD", 1, 10, 40);
    auto* pManager = AddTo<CGLDenpyouKanriMgr>(s.doc, "DENPYOU_");
    AddNamedConnectionPair("ControlConnect2", pManager, s.pSource);
    COrderData* pFull = OrderLine("PRD", 10, 1);
    pFull->m_strLocation2 = "ST010203";
    pFull->m_strRoute = "R1";
    pFull->m_strDestination = "D1";
    pFull->m_strBarCode = "BC1";
    pFull->m_strAssortCode = "AS1";
    pFull->SetData("x", 0);
    pFull->SetData("", 1);
    pFull->SetData("z", 2);
    COrderData* pBare = OrderLine("PRD", 10, 1); // no attributes of its own
    AddOrderFileOfKind(s.doc, "o\\arrival.xml", "ORDER2", COrderInfo::Arrival, s.pSource->GetName(),
                       {{"AB-01-02-03", {pFull, pBare}}});
    ASSERT_EQ(s.pSource->GetBatchNo("o\\arrival.xml"), 1);
    EXPECT_EQ(pManager->GetSlipCount(), 0u);
    const auto& queue = s.pSource->GetCartonQueue();
    ASSERT_EQ(queue.size(), 2u);
    CGLBoxOfCarton* p = queue[0];
    EXPECT_EQ(p->GetLocationCode(), "ST010203");
    EXPECT_EQ(p->GetBank(), 1);
    EXPECT_EQ(p->GetLevel(), 3);
    EXPECT_EQ(p->GetRoute(), "R1");
    EXPECT_EQ(p->GetDestination(), "D1");
    EXPECT_EQ(p->GetBarCode(), "BC1");
    EXPECT_EQ(p->GetShiwakeCode(), "AS1");
    std::string str1, str2, str3;
    EXPECT_TRUE(p->GetAttributeValue(0, "Data1", str1));
    EXPECT_FALSE(p->GetAttributeValue(0, "Data2", str2));
    EXPECT_TRUE(p->GetAttributeValue(0, "Data3", str3));
    EXPECT_EQ(str1 + str3, "xz");
    // Neither the device-order fields nor the list's To apply to an arrival.
    CGLBoxOfCarton* pPlain = queue[1];
    EXPECT_EQ(pPlain->GetLocationCode(), "");
    EXPECT_NE(pPlain->GetDestination(), "DEST");
    EXPECT_NE(pPlain->GetShiwakeCode(), "G");
    EXPECT_EQ(pPlain->GetBarCode(), "UnKnown"); // the product master's
}

TEST(CGLSpecialPartSource, UnknownOrderKeyAndUnusableUnitStopWithADeviceError)
{
    SSource s;
    CScopedMessageRecorder messages;
    const std::string strHead =
        "DEVICE ERROR:" + s.pSource->GetName() + "\n" + LoadResourceString(513);
    EXPECT_ANY_THROW(s.pSource->GetBatchNo("C:\\orders\\none.xml"));
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              strHead + "未能读取计划管理器里设定的XML文件[none.xml]。");
    AddOrderFileOfKind(s.doc, "C:\\orders\\bad.xml", "ORDER3", COrderInfo::Arrival,
                       s.pSource->GetName(), {{"X", {OrderLine("NOT_IN_MASTER", 3, 2)}}});
    EXPECT_ANY_THROW(s.pSource->GetBatchNo("C:\\orders\\bad.xml"));
    EXPECT_TRUE(s.pSource->GetCartonQueue().empty());
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[1].m_strText,
              strHead + "商品 NOT_IN_MASTER 在管理文件中的数值异常");
    // A device order names no product by its error.
    AddOrderFileOfKind(s.doc, "C:\\orders\\dev.xml", "ORDER4", COrderInfo::DeviceInOrder,
                       s.pSource->GetName(), {{"X", {OrderLine("NOT_IN_MASTER", 3, 2)}}});
    EXPECT_ANY_THROW(s.pSource->GetBatchNo("C:\\orders\\dev.xml"));
    ASSERT_EQ(messages.GetCount(), 3u);
    EXPECT_EQ(messages.GetMessages()[2].m_strText,
              strHead + "商品管理文件的STYLE的散件数有不恰当的值(负值)。");
    // The lines before the unusable one keep their cartons queued; neither the stock nor the
    // slip manager hears of the order.
    AddProduct(s.doc, "PRD", 1, 10, 40);
    auto* pStock = AddTo<CGLStock>(s.doc, "STOCK_");
    AddNamedConnectionPair("ControlConnect2", s.pSource, pStock);
    auto* pManager = AddTo<CGLDenpyouKanriMgr>(s.doc, "DENPYOU_");
    AddNamedConnectionPair("ControlConnect2", pManager, s.pSource);
    AddOrderFileOfKind(s.doc, "C:\\orders\\half.xml", "ORDER5", COrderInfo::DeviceOutOrder,
                       s.pSource->GetName(),
                       {{"X", {OrderLine("PRD", 15, 1), OrderLine("NOT_IN_MASTER", 3, 2)}}});
    EXPECT_ANY_THROW(s.pSource->GetBatchNo("C:\\orders\\half.xml"));
    // The master tells of the product it lacks, then the source stops with its error.
    ASSERT_EQ(messages.GetCount(), 5u);
    EXPECT_EQ(messages.GetMessages()[4].m_strText,
              strHead + "商品管理文件的STYLE的散件数有不恰当的值(负值)。");
    EXPECT_EQ(s.Quantities(), (std::vector<int>{10, 5}));
    EXPECT_TRUE(pStock->GetNameList().empty());
    EXPECT_EQ(pManager->GetSlipCount(), 0u);
}

TEST(CGLSpecialPartSource, RecordKeepsTheQueueAndRefusesANewerVersion)
{
    SSource s;
    s.pSource->ParseTruckLine("t", TruckLine());
    s.pSource->SetTransparency(0.5f);
    CTempFolder folder;
    const std::string strPath = folder.Write("x.txt", TruckLine("1"));
    s.pSource->ReadTruckFile(strPath);
    std::unique_ptr<CGLSpecialPartSource> pCopy(
        RoundTrip<CGLSpecialPartSource>(s.pSource, &s.doc, true));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetCartonQueue().size(), 4u);
    EXPECT_EQ(pCopy->GetCartonQueue()[0]->GetProductCode(), "00000000000P10200000000000P204050003");
    EXPECT_FLOAT_EQ(pCopy->GetTransparency(), 0.5f);
    EXPECT_EQ(pCopy->GetCurrentDataFile(), strPath);
    // A carton leaves with the transparency the record gave the source.
    pCopy->SetNextDevice(s.pNext);
    EXPECT_EQ(pCopy->TransferStep(0.5f, 0, nullptr), 1);
    ASSERT_EQ(s.pNext->m_WorkList.size(), 1u);
    EXPECT_TRUE(s.pNext->m_WorkList[0]->IsTranslucent());
    EXPECT_FLOAT_EQ(s.pNext->m_WorkList[0]->GetAlphaValue(), 0.5f);
}

TEST(CGLSpecialPartSource, ReadsEveryListedVersionAndRefusesANewerOne)
{
    // The record of a version: the element record, then the class's own fields in that
    // version's layout (an empty queue from version 3).
    auto Record = [](std::int32_t nVer)
    {
        CGLSpecialPartSource source;
        CArchive out;
        source.CGLElement::Serialize(out);
        out << nVer;
        for (int i = 0; nVer < 3 && i < 6; ++i)
            out << std::int32_t{99};
        out << 0.3f << 0.2f << 0.1f; // blue, green, red
        if (nVer < 2)
            out << std::int32_t{99};
        out << std::string("file.txt") << std::string("text") << std::int32_t{3} << std::int32_t{2};
        if (nVer >= 3)
            out.WriteCount(0);
        if (nVer >= 4)
            out << 0.25f;
        return out.GetBuffer();
    };
    for (std::int32_t nVer : {1, 2, 3, 4})
    {
        CGLSpecialPartSource source;
        CArchive in(Record(nVer));
        ASSERT_NO_THROW(source.Serialize(in)) << nVer;
        float r = 0, g = 0, b = 0;
        source.GetCartonColor(r, g, b);
        EXPECT_FLOAT_EQ(r, 0.1f) << nVer;
        EXPECT_FLOAT_EQ(b, 0.3f) << nVer;
        EXPECT_EQ(source.GetCurrentDataFile(), "file.txt") << nVer;
        EXPECT_FLOAT_EQ(source.GetTransparency(), nVer >= 4 ? 0.25f : 1.0f) << nVer;
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVer;
    }
    CGLSpecialPartSource source;
    CArchive in(Record(5));
    EXPECT_THROW(source.Serialize(in), CArchiveException);
}

TEST(CGLSpecialPartSource, ItsReferencePointFollowsItsPlaceWithoutADrawing)
{
    SSource s;
    s.pSource->SetPosition(2.0f, 0.5f, 3.0f); // x, height, y
    s.pSource->SetRotationZ(90.0f);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    s.pSource->GetLabelPosition(&x, &h, &y);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    s.pSource->SetPosition(-1.0f, 0.0f, 4.0f);
    s.pSource->GetLabelPosition(&x, &h, &y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
}

namespace
{
using SourceTypeDefaults = CTypeDefaultsFileTest;
} // namespace

// A new element reads its section of the type defaults; every key the file lacks is written back
// with the element's own default, in the section's order.
TEST_F(SourceTypeDefaults, EachElementWritesTheKeysItLacksInItsSectionsOrder)
{
    const struct
    {
        std::function<std::unique_ptr<CGLElement>()> make;
        std::vector<std::string> lines;
    } aCases[] = {
        {[] { return std::make_unique<CGLSpecialPartSource>(); },
         {"[Special Part Source]", "SourceLength=0.500000", "SourceHeight=0.700000",
          "SourceWidth=0.500000", "Color_1_Red=153", "Color_1_Green=51", "Color_1_Blue=51"}},
        // The communicating source keeps the special part source's section.
        {[] { return std::make_unique<CGLCommSPPartSource>(); },
         {"[Special Part Source]", "SourceLength=0.500000", "SourceHeight=0.700000",
          "SourceWidth=0.500000", "Color_1_Red=153", "Color_1_Green=51", "Color_1_Blue=51"}},
        {[] { return std::make_unique<CGLNykaTrack>(); },
         {"[Track]", "Length=2.000000", "Height=0.100000", "Width=1.000000", "Scale=1.000000",
          "Color_1_Red=25", "Color_1_Green=204", "Color_1_Blue=204", "Color_2_Red=51",
          "Color_2_Green=51", "Color_2_Blue=51", "Color_3_Red=102", "Color_3_Green=127",
          "Color_3_Blue=204"}},
        {[] { return std::make_unique<CGLNizumiDevice>(); },
         {"[NizumiDevice]",      "Length=0.800000",     "Height=0.600000",    "Width=1.000000",
          "CaseLength=0.200000", "CaseHeight=0.200000", "CaseWidth=0.200000", "BaraLength=0.100000",
          "BaraHeight=0.100000", "BaraWidth=0.100000",  "Color_1_Red=102",    "Color_1_Green=76",
          "Color_1_Blue=51",     "Color_2_Red=76",      "Color_2_Green=102",  "Color_2_Blue=38",
          "Color_3_Red=76",      "Color_3_Green=102",   "Color_3_Blue=38",    "Form_1=1"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.lines.front());
        WriteFile("");
        const std::unique_ptr<CGLElement> pElement = c.make();
        FlushProfileCache();
        EXPECT_EQ(FileLines(), c.lines);
    }
}

// The class list is the common one without the second and third colours, ending with "BarCode";
// the text set there is the bar code of every truck carton whose line names none. The standard
// list shows neither speed, form, nor the second and third colours.
TEST(CGLSpecialPartSource, ItsBarCodePropertyGoesOnTheCartonsOfLinesWithoutOne)
{
    SSource s;
    const std::vector<std::string> names = PropertyNames(*s.pSource);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    for (const char* psz : {"Length", "Color1R", "Power"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 1) << psz;
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "BarCode");
    CPropertyList& list = GetClassProperties(s.pSource);
    CGLElementParamProperty* pBarCode = list.GetAt(list.Find("BarCode"));
    ASSERT_NE(pBarCode, nullptr);
    EXPECT_STREQ(PropertyKindName(pBarCode), "text");
    EXPECT_EQ(pBarCode->ToString(s.pSource, 0), "barcode001");
    pBarCode->FromString(s.pSource, "TRUCK-7", "");

    CTempFolder folder;
    ASSERT_TRUE(s.pSource->ReadTruckFile(
        folder.Write("t.txt", TruckLine("1", "") + "\n" + TruckLine("1", "OWN") + "\n")));
    ASSERT_EQ(s.pSource->GetCartonQueue().size(), 2u);
    EXPECT_EQ(s.pSource->GetCartonQueue()[0]->GetBarCode(), "TRUCK-7");
    EXPECT_EQ(s.pSource->GetCartonQueue()[1]->GetBarCode(), "OWN");

    CPropertyList standard;
    s.pSource->GetStandardProperties(standard);
    for (const char* psz : {"Speed", "Form", "Color2", "Color3"})
        EXPECT_LT(standard.Find(psz), 0) << psz;
    for (const char* psz : {"Dimention", "Color1", "BarCode"})
        EXPECT_GE(standard.Find(psz), 0) << psz;
    DeletePropertyList(standard);
}

// An order scheduler hands the source a device order of two lists; saved while their cartons
// wait and opened again, the cartons keep their pieces, their pallet-last and batch-last marks,
// their list and the line's "Shop", and the run goes on as the unsaved copy: one carton a
// sub-step to the sink, and the order done once the last has left.
TEST(CGLSpecialPartSource, AModelSavedWithOrderCartonsWaitingKeepsTheirMarks)
{
    RegisterAllClasses();
    std::vector<std::string> aRuns[2];
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen);
        CQoremuDoc doc;
        PrepareRun(doc, 0.5, 0.5);
        auto* pScheduler = AddTo<CGLOrderScheduler>(doc, "XML_SCHEDULER_");
        auto* pSource = AddTo<CGLSpecialPartSource>(doc, "SPECIAL_PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 2.0f);
        pSource->SetNextDevice(pSink);
        pSink->SetInterval(1.0f);
        AddNamedConnectionPair("ControlConnect1", pScheduler, pSource);
        AddProduct(doc, "PRD", 1, 10, 40);
        COrderData* pShop = OrderLine("PRD", 7, 1);
        pShop->m_strGroup = "SHOP2";
        AddOrderFileOfKind(doc, "o\\in.xml", "ORDER1", COrderInfo::DeviceInOrder,
                           pSource->GetName(),
                           {{"AB-01-02-03", {OrderLine("PRD", 25, 1)}}, {"SHORT", {pShop}}});
        pScheduler->AddOrder("o\\in.xml", pSource->GetName());
        const std::string strSource = pSource->GetName(), strSink = pSink->GetName(),
                          strScheduler = pScheduler->GetName();
        CQoremuDoc opened;
        CQoremuDoc* pRun = &doc;
        std::vector<std::string>& aRun = aRuns[bReopen ? 1 : 0];
        for (int i = 0; i < 12; ++i)
        {
            if (i == 2)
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
            pRun->SimulationStep();
            auto* pRunSource =
                dynamic_cast<CGLSpecialPartSource*>(pRun->FindElementByName(strSource));
            auto* pRunSink = dynamic_cast<CGLPartSink*>(pRun->FindElementByName(strSink));
            auto* pRunScheduler =
                dynamic_cast<CGLOrderScheduler*>(pRun->FindElementByName(strScheduler));
            ASSERT_TRUE(pRunSource && pRunSink && pRunScheduler);
            std::string str;
            for (CGLBoxOfCarton* p : pRunSource->GetCartonQueue())
            {
                std::string strShop;
                p->GetAttributeValue(0, "Shop", strShop);
                str += std::to_string(p->GetQuantity()) + "/" + std::to_string(p->IsLoadMark2()) +
                       std::to_string(p->IsLoadMark1()) + "/" + p->GetSubCode() + "/" +
                       p->GetBatchID() + "/" + strShop + " ";
            }
            aRun.push_back(
                str + "; " + std::to_string(pRunSink->GetAcceptedCount()) + " in the sink; order " +
                std::to_string(pRunScheduler->GetEntries(strSource)->front()->m_nNumber));
        }
    }
    ASSERT_EQ(aRuns[0].size(), 12u);
    // Given at the first step; the first carton leaves at once.
    EXPECT_EQ(aRuns[0][0], "10/00/LIST1/ORDER1/G 5/10/LIST1/ORDER1/G 7/11/LIST2/ORDER1/SHOP2 ; "
                           "1 in the sink; order 1");
    EXPECT_EQ(aRuns[0].back(), "; 4 in the sink; order 2");
    EXPECT_EQ(aRuns[1], aRuns[0]);
}

namespace
{
// A document with a trace window open: only then are trace texts built.
class CTracedDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back(std::to_string(nSeverity) + std::to_string(nKind) + " " + strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Lines;
};
} // namespace

// A truck file that opens but runs on past any truck's information (some thousand lines) is read
// as one failing there: the trace says so, the cartons of its lines read whole are added behind
// those already waiting, and the in-track has the entry under way, not failed.
TEST(CGLSpecialPartSource, ATruckFileRunningOnPastTheLimitKeepsTheCartonsOfItsWholeLines)
{
    CTempFolder folder;
    const std::string strFile = folder.Write("big.txt", TruckLine("2") + "\n" + TruckLine("1"));
    std::filesystem::resize_file(strFile, (std::uintmax_t{16} << 20) + 1); // sparse
    CTracedDoc doc;
    PrepareRun(doc, 0.5, 0.5);
    auto* pSchedule = AddTo<CGLInTrack>(doc, "IN_TRACK_");
    auto* pSource = AddTo<CGLSpecialPartSource>(doc, "SPECIAL_PART_SOURCE_");
    AddNamedConnectionPair("ControlConnect1", pSchedule, pSource);
    pSource->ParseTruckLine("earlier", TruckLine("1"));
    const std::string strFolder = strFile.substr(0, strFile.rfind('/'));
    pSchedule->AddScheduleEntry(CDateTime(2026, 1, 5, 8, 0, 0), strFolder + "\\big.txt",
                                pSource->GetName());
    CScopedMessageRecorder messages;
    doc.SimulationStep();
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_EQ(pSchedule->GetEntries(pSource->GetName())->front()->m_nNumber, 1);
    std::vector<std::string> batches;
    for (CGLBoxOfCarton* p : pSource->GetCartonQueue())
        batches.push_back(p->GetBatchID() + " " + std::to_string(p->GetQuantity()));
    // The second line runs into the padding: the limit cuts it, and it makes nothing.
    EXPECT_EQ(batches, (std::vector<std::string>{"earlier 12", "big 12", "big 12"}));
    EXPECT_EQ(std::count(doc.m_Lines.begin(), doc.m_Lines.end(),
                         "17 " + strFile + " file read error occurred."),
              1)
        << ::testing::PrintToString(doc.m_Lines);
}
