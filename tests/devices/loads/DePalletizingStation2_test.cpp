#include "../../support/LoadedObjects.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "data/ParameterFile.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/vehicles/GLCarTrack.h"
#include "elements/TypeDefaults.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
using CDepalletizer2 = CGLDePalletizingStation2;

// A station with its arrow leading to a room stand-in, a next element for the pallets and job
// managers at the station and the arrow; steps of 0.1 s.
struct CDepalletizer2Line : CStationLine<CDepalletizer2>
{
    CDepalletizer2Line() : CStationLine("DE_PALLETIZING_STATION_", true)
    {
        pBoxes = AddTo<CRoomElement>(m_doc, "BOXES_", 0.0f);
        pStation->GetArrowElement()->SetNextDevice(pBoxes);
        pManager = JobManager(pStation, "JobRequestConnect1");
        pArrowManager = JobManager(pStation->GetArrowElement(), "JobRequestConnect1");
    }
    CGLPallet* PalletOf(int nBoxes)
    {
        CGLPallet* p = Pallet();
        for (int i = 0; i < nBoxes; ++i)
            p->AddBox(Box());
        return p;
    }
    // A carton of n pieces of product P1.
    CGLBoxOfCarton* P1Carton(int n)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode("P1");
        p->SetQuantity(n);
        return p;
    }
    CRoomElement* pBoxes = nullptr;
    CTestJobManager* pManager = nullptr;
    CTestJobManager* pArrowManager = nullptr;
};

// A product master that knows product P1, its pieces 0.35 x 0.1 x 0.05.
void AddProductP1(CQoremuDoc& doc)
{
    auto pMaster = std::make_unique<CProductMasterDB>();
    auto* pProduct = new CProductMaster;
    pProduct->SetUnitSize(0, 0.35f, 0.1f, 0.05f);
    pMaster->m_Products.SetAt("P1", pProduct);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
}
} // namespace

TEST(CGLDePalletizingStation2, StagesEveryChildAndHandsOnePerPeriod)
{
    CDepalletizer2Line line;
    line.pStation->SetDePalletCount(0);
    CGLPallet* pPallet = line.PalletOf(3);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1); // one second to the middle, then the first period
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 1);
    EXPECT_EQ(line.pArrowManager->m_Loads.size(), 3u); // a job request per staged child
    EXPECT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    line.Run(4.0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(line.pBoxes->m_WorkList.back()->IsLoadMark2(), 1);
    EXPECT_EQ(pPallet->GetWorkCount(), 0);
    line.Run(2.5);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{pPallet->GetName()});
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
}

// A pallet's own children leave with the batch they carry, not the pallet's: the unloaded boxes
// and the job requests filed for them name each box's own batch.
TEST(CGLDePalletizingStation2, APalletsOwnChildrenKeepTheirBatch)
{
    CDepalletizer2Line line;
    line.pStation->SetDePalletCount(0);
    CGLPallet* pPallet = line.PalletOf(2);
    pPallet->SetBatchID("B7");
    CElementList children;
    pPallet->CollectWorks(children, 1);
    ASSERT_EQ(children.size(), 2u);
    children[0]->SetBatchID("C3");
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(6.0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 2u);
    EXPECT_EQ(children[0]->GetBatchID(), "C3");
    EXPECT_EQ(children[1]->GetBatchID(), "");
    std::vector<std::string> batches = line.pArrowManager->m_Batches;
    std::sort(batches.begin(), batches.end());
    EXPECT_EQ(batches, (std::vector<std::string>{"", "C3"}));
}

// A model saved while a pallet stands at the middle with two children still staged and half an
// unload period spent goes on as the unsaved one: the children leave at the same steps, the last
// with the pallet-last mark, and the pallet runs on to the next device at the same step.
TEST(CGLDePalletizingStation2, AModelSavedMidUnloadGoesOnAsTheUnsavedOne)
{
    // Without the job managers of the test line: the model keeps no test element.
    CStationLine<CDepalletizer2> line("DE_PALLETIZING_STATION_", true);
    auto* pBoxes = AddTo<CRoomElement>(line.m_doc, "BOXES_", 0.0f);
    line.pStation->GetArrowElement()->SetNextDevice(pBoxes);
    line.pStation->SetDePalletCount(0);
    line.pStation->SetLastMarkMode(1);
    CGLPallet* pPallet = line.Pallet();
    for (int i = 0; i < 3; ++i)
        pPallet->AddBox(line.Box());
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    // At the middle from the tenth step; its timer counts that step, so the first child leaves at
    // step 29 and 1.1 s of the next period are spent.
    line.Run(4.0);
    ASSERT_EQ(pBoxes->m_WorkList.size(), 1u);
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(line.m_doc, copy, strError)) << strError;
    auto* pCopy = dynamic_cast<CDepalletizer2*>(copy.FindElement(line.pStation->GetName()));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy->GetArrowElement(), nullptr);
    EXPECT_EQ(pCopy->GetWorkList2().size(), 2u);
    PrepareRun(copy, 0.1, 0.1);
    // The stand-ins are test elements, which a model does not keep.
    auto* pCopyBoxes = AddTo<CRoomElement>(copy, "BOXES_", 0.0f);
    auto* pCopyNext = AddTo<CRoomElement>(copy, "ROOM_", 2.0f);
    pCopy->GetArrowElement()->SetNextDevice(pCopyBoxes);
    pCopy->SetNextDevice(pCopyNext);

    const auto Run = [](CQoremuDoc& doc, CRoomElement* pBoxes, CRoomElement* pNext)
    {
        // Each change of what the two have taken, with the step it came at.
        std::vector<std::string> steps;
        std::string strLast = "1 children, 0 pallets";
        for (int i = 0; i < 80; ++i)
        {
            doc.SimulationStep();
            std::string strNow = std::to_string(pBoxes->m_WorkList.size()) + " children, " +
                                 std::to_string(pNext->m_WorkList.size()) + " pallets";
            CGLElement* pChild = pBoxes->m_WorkList.back();
            if (pChild != nullptr && pChild->IsLoadMark2())
                strNow += ", last marked";
            if (strNow != strLast)
                steps.push_back(strNow + " at step " + std::to_string(i + 1));
            strLast = strNow;
        }
        return steps;
    };
    const std::vector<std::string> aUnsaved = Run(line.m_doc, pBoxes, line.pNext);
    pCopyBoxes->m_WorkList.push_back(nullptr); // the child handed out before the save
    const std::vector<std::string> aReopened = Run(copy, pCopyBoxes, pCopyNext);
    EXPECT_EQ(aReopened, aUnsaved);
    // A period every 2 s; released at the last one, the pallet runs the second metre to the
    // deck's end at the Speed of 1 m/s.
    EXPECT_EQ(aUnsaved,
              (std::vector<std::string>{"2 children, 0 pallets at step 9",
                                        "3 children, 0 pallets, last marked at step 29",
                                        "3 children, 1 pallets, last marked at step 39"}));
    pCopyBoxes->m_WorkList.erase(pCopyBoxes->m_WorkList.begin());
    copy.CloseDocument();
}

// With the order check on, a pallet behind one still to be unloaded is not judged finished
// (and released) before its turn: only the first pallet not yet released is tested.
TEST(CGLDePalletizingStation2, OnlyTheFirstUnreleasedPalletIsJudgedFinished)
{
    CDepalletizer2Line line;
    line.pStation->SetOrderCheck(1);
    line.pStation->SetCountFromLoad(1);
    CGLPallet* pFirst = line.PalletOf(1);
    pFirst->SetDepalletizeCount(1);
    CGLPallet* pSecond = line.PalletOf(1);
    pSecond->SetDepalletizeCount(0); // nothing to take off: finished when its turn comes
    pSecond->SetLength(0.2f);        // short: on the deck while the first still runs
    ASSERT_EQ(line.pStation->AddBox(pFirst), 1);
    for (int i = 0; i < 100 && line.pStation->AddBox(pSecond) == 0; ++i)
        line.Run(0.1);
    ASSERT_EQ(line.pStation->m_WorkList.size(), 2u);
    line.Run(0.2);
    EXPECT_EQ(pFirst->GetReleaseMark(), 0);
    EXPECT_EQ(pSecond->GetReleaseMark(), 0) << "judged before the pallet ahead of it";
    line.Run(10.0);
    EXPECT_EQ(line.pBoxes->m_WorkList.size(), 1u); // the first pallet's child only
    EXPECT_EQ(pSecond->GetWorkCount(), 1);
    EXPECT_EQ(pSecond->GetReleaseMark(), 1);
}

TEST(CGLDePalletizingStation2, CountsThatCannotBeMetAreReportedAndNothingIsStaged)
{
    enum EKind
    {
        PALLET,      // of 3 boxes
        CARTON,      // of the quantity
        LOOSE_GOODS, // a pallet of loose goods holding one carton of the quantity
    };
    struct CCase
    {
        int nCount;
        EKind eKind;
        int nQuantity;
        const char* pszText;
    };
    for (const CCase& c : {CCase{5, PALLET, 0, "指定的卸货数货物(5)不在托盘(3)上。"},
                           CCase{-2, PALLET, 0, "指定的卸货数(-2)异常。"},
                           CCase{0, CARTON, -1, "对于无限数，不能全部卸货。"},
                           CCase{7, CARTON, 5, "没有指定的卸货数(7)货物(5)。"},
                           CCase{-1, CARTON, 5, "指定的卸货数(-1)异常。"},
                           CCase{5, LOOSE_GOODS, 3, "卸货数(5)的货物不存在托盘(3)上。"},
                           CCase{0, LOOSE_GOODS, -1, "对于无限库存，不能全部卸货。"},
                           CCase{-3, LOOSE_GOODS, 3, "指定的卸货数(-3)异常。"}})
    {
        SCOPED_TRACE(c.pszText);
        CScopedMessageRecorder messages;
        CDepalletizer2Line line;
        line.pStation->SetDePalletCount(c.nCount);
        CGLElement* pLoad = nullptr;
        if (c.eKind == PALLET)
            pLoad = line.PalletOf(3);
        else
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
            pCarton->SetQuantity(c.nQuantity);
            pLoad = pCarton;
            if (c.eKind == LOOSE_GOODS)
            {
                auto* pBara = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_OF_BARA_");
                ASSERT_EQ(pBara->AddBox(pCarton), 1);
                pLoad = pBara;
            }
        }
        ASSERT_EQ(line.pStation->AddBox(pLoad), 1);
        line.Run(3.1);
        EXPECT_TRUE(messages.Contains(c.pszText));
        EXPECT_TRUE(line.pBoxes->m_WorkList.empty());
        EXPECT_EQ(pLoad->GetReleaseMark(), 1); // released at the same period
        EXPECT_EQ(line.pManager->m_Loads.size(), 1u);
    }
}

TEST(CGLDePalletizingStation2, RoomForLongPalletsAndTheLoadLimit)
{
    CDepalletizer2Line line;
    line.pNext->m_fRoom = 1.5f;
    CGLPallet* pLong = line.Pallet();
    pLong->SetSize(3.0f, 1.0f, 0.15f);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pLong), 3.5f);
    EXPECT_EQ(line.pStation->AddBox(pLong), 1); // half of 3 fits within 2 + 1.5

    CDepalletizer2Line limited;
    limited.pStation->SetMaxLoads(2);
    for (int i = 0; i < 2; ++i)
    {
        CGLPallet* p = limited.Pallet();
        p->SetSize(0.5f, 0.5f, 0.15f);
        ASSERT_EQ(limited.pStation->AddBox(p), 1);
        limited.Run(1.0);
    }
    EXPECT_EQ(limited.pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
}

TEST(CGLDePalletizingStation2, DeletingAStagedPalletDropsTheStagingAndTheCartonsMadeHere)
{
    CDepalletizer2Line line;
    AddProductP1(line.m_doc);
    line.pStation->SetDePalletCount(2);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
    pCarton->SetQuantity(5);
    pCarton->SetProductCode("P1");
    ASSERT_EQ(line.pStation->AddBox(pCarton), 1);
    line.Pallet();                  // keeps the document's numbering apart
    line.pBoxes->m_bAccept = false; // nothing leaves the staging
    line.Run(3.1);
    EXPECT_TRUE(line.pBoxes->m_WorkList.empty());
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);
    const std::string strMade = line.pStation->GetWorkList2()[0]->GetName();
    EXPECT_NE(line.m_doc.FindElement(strMade), nullptr);
    line.m_doc.RemoveElement(pCarton, 0);
    line.Run(0.2);
    EXPECT_TRUE(line.pStation->GetWorkList2().empty());
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 0);
    EXPECT_EQ(line.m_doc.FindElement(strMade), nullptr);
}

TEST(CGLDePalletizingStation2, RecordRoundTrips)
{
    CStationModel model;
    auto* p = AddTo<CDepalletizer2>(model.m_doc, "DE_PALLETIZING_STATION_");
    p->SetMaxLoads(3);
    p->SetJobRequestGroup("G");
    p->SetPlatformGroup("PLATFORM");
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CDepalletizer2> pBack = ReadBackRecord(p, bytes);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMaxLoads(), 3);
    EXPECT_EQ(pBack->GetJobRequestGroup(), "G");
    EXPECT_EQ(pBack->GetPlatformGroup(), "PLATFORM");
    ExpectCutRecordRefused<CDepalletizer2>(bytes, 3);
}

// Every version of the station's own part, behind the depalletizing station's part of its
// newest version, each field with a value of its own: what the station keeps of it is pinned by
// the fingerprint of the record it writes again, and a record of its own version comes back byte
// for byte.
TEST(CGLDePalletizingStation2, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    const auto fill = [](CNumberedStationRecord<CDepalletizer2>& record, int v)
    {
        // The depalletizing station: speed, sections, counts, no messages, the rotation, no
        // order state and its settings.
        record.Floats();
        record.None(2);
        record.Ints(2);
        record.Value(0);
        record.Value(0);
        record.Ints();
        record.Floats();
        record.Archive().WriteCount(0);
        record.None(1);
        record.Archive() << std::string("SPARE");
        for (int nList = 0; nList < 2; ++nList)
        {
            record.Value(-1);
            record.Archive().WriteCount(0);
        }
        record.Ints(8);
        // The station's own part: the unload period, state and timer, then the job-request
        // group, the most loads and the platform group.
        record.Value(v);
        record.Floats();
        record.Ints();
        CTimer().Serialize(record.Archive());
        if (v >= 1)
            record.Archive() << std::string("GROUP_7");
        if (v >= 2)
            record.Ints();
        if (v >= 3)
            record.Archive() << std::string("PLATFORM_8");
    };
    // By version, from 0.
    const std::vector<std::uint64_t> aDigests = {
        2466548067239632911ull,
        11261406477351426507ull,
        4792031874305210375ull,
        41456414788593837ull,
    };
    EXPECT_EQ(RewrittenDigestsByVersion<CDepalletizer2>(10, 0, 3, fill), aDigests);
}

// Both of the station's lists, each name with its kind and the value of its own field.
TEST(CGLDePalletizingStation2, ThePropertyListsNameTheirFieldsInTheirOrder)
{
    CDepalletizer2 station;
    station.SetArrow(0);
    station.SetGroupNo(4);
    station.SetDePalletCount(8);
    station.SetInputRotation(1);
    station.SetDeckStyle(2);
    station.SetSpeed(0.75f);
    const char* const aClassList[] = {
        "PositionX length 0", "PositionY length 0",  "PositionZ length 0",
        "RotationX float 0",  "RotationY float 0",   "RotationZ float 0",
        "Length length 2",    "Height length 0.3",   "Width length 1.2",
        "Power bool TRUE",    "Lock bool FALSE",     "Visible bool TRUE",
        "Color1R float 0.5",  "Color1G float 0.5",   "Color1B float 1",
        "Color2R float 0.7",  "Color2G float 0.7",   "Color2B float 0.7",
        "Form int 0",         "Layer int 00000001",  "Arrow bool FALSE",
        "GroupNo int 4",      "DePalletCount int 8", "InputRotation bool TRUE",
    };
    EXPECT_EQ(ClassPropertyLines(station), JoinLines(aClassList));
    const char* const aShownList[] = {
        "Dimention group 2, 0.3, 1.2",
        "Position group 0, 0, 0",
        "Rotate group 0, 0, 0",
        "Color1 group 0.5, 0.5, 1",
        "Color2 group 0.7, 0.7, 0.7",
        "Speed speed 0.75",
        "Power bool TRUE",
        "Lock bool FALSE",
        "Visible bool TRUE",
        "Form int 0",
        "Layer int 00000001",
        "Floor int 1",
        "Translucent group FALSE, 1",
        "Form2 int 2",
        "Arrow bool FALSE",
    };
    EXPECT_EQ(ShownPropertyLines(station), JoinLines(aShownList));
}

// The type defaults: the station's own section, the speed in metres per minute first, then the
// depalletizing station's keys in their order; a file's values are read back into a new station.
TEST(CGLDePalletizingStation2, ItsProfileSectionStartsWithTheSpeedAndReadsBack)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CDepalletizer2 station; // a missing file is created with the current values
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(strText.find("[DePalletizingStation]"), std::string::npos);
    std::size_t nAt = strText.find("[DePalletizingStation2]");
    ASSERT_NE(nAt, std::string::npos);
    for (const char* psz :
         {"\nSpeed=60.000000\r\n", "\nLength=2.000000", "\nHeight=0.300000", "\nWidth=1.200000",
          "\nDePalletCount=5", "\nColor_1_Red=127", "\nColor_1_Green=127", "\nColor_1_Blue=255",
          "\nColor_2_Red=", "\nColor_2_Green=", "\nColor_2_Blue=", "\nForm_1=", "\nForm_2=",
          "\nArrow=TRUE"})
    {
        const std::size_t nNext = strText.find(psz, nAt);
        EXPECT_NE(nNext, std::string::npos) << psz << " after the key before it";
        if (nNext != std::string::npos)
            nAt = nNext;
    }
    file.close();
    folder.Write("qoremu.ini", "[DePalletizingStation2]\nSpeed=30\nDePalletCount=3\nLength=2.5\n");
    CDepalletizer2 station;
    EXPECT_FLOAT_EQ(station.GetSpeed(), 0.5f);
    EXPECT_EQ(station.GetDePalletCount(), 3);
    EXPECT_FLOAT_EQ(station.GetLength(), 2.5f);
    SetProfileFileName("");
}

namespace
{
// Order file "J1" with a depalletizing entry for pallet "PAL1" (lines P1 x 4, P2 x 2, P1 x 1)
// and a product master that knows P1 only, two loose pieces to its smallest unit.
void AddDepalletizeOrders(CQoremuDoc& doc)
{
    auto pMaster = std::make_unique<CProductMasterDB>();
    pMaster->SetDocument(&doc);
    auto* pProduct = new CProductMaster;
    pProduct->SetUnitSize(0, 0.2f, 0.2f, 0.2f);
    pProduct->SetUnitCount(0, 2);
    pMaster->m_Products.SetAt("P1", pProduct);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    auto pOrders = std::make_unique<COrderFileDB>();
    auto* pInfo = new COrderInfo("J1", CDateTime(2026, 1, 5, 8, 0, 0), "Arrival", "S", "P");
    auto* pSection = new COrderSection;
    auto* pLines = new CObList;
    for (const auto& [strProduct, nQuantity] : {std::pair{"P1", 4}, {"P2", 2}, {"P1", 1}})
    {
        auto* pLine = new COrderData;
        pLine->m_strProductID = strProduct;
        pLine->m_nQuantity = nQuantity;
        pLine->m_strDestination = "D1";
        pLine->m_strRoute = "R1";
        pLine->m_strAssortCode = "A1";
        pLines->AddTail(pLine);
    }
    pSection->AddOrderList("PAL1", pLines, new COrderListAttr);
    pInfo->GetSectionList(COrderInfo::Depalletize).AddTail(pSection);
    ASSERT_TRUE(pOrders->RegisterOrderFile(pInfo));
    doc.GetRecord().m_pOrderFileDB = std::move(pOrders);
}

COrderFileDB& OrdersOf(CQoremuDoc& doc)
{
    return *static_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
}
} // namespace

TEST(CGLDePalletizingStation2, APalletFollowingTheOrderDataStagesCartonsMadeFromItsEntry)
{
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    CGLPallet* pPallet = line.Pallet();
    auto* pHeld = line.P1Carton(5);
    pPallet->AddBox(pHeld);
    pPallet->SetBatchID("J1");
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    // One carton per unit of the line's level (two pieces), in the order of the entry: P1 x 4
    // gives 2 + 2, P2 is no product of the master and gives none, P1 x 1 gives 1.
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    auto* pFirst = dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetProductCode(), "P1");
    EXPECT_EQ(pFirst->GetQuantity(), 2);
    EXPECT_EQ(pFirst->GetDestination(), "D1");
    EXPECT_EQ(pFirst->GetRoute(), "R1");
    EXPECT_EQ(pFirst->GetAssortCode(), "A1");
    EXPECT_EQ(pFirst->GetBatchID(), "J1");
    EXPECT_EQ(pHeld->GetQuantity(), 3); // the pallet gave up what the carton carries
    line.Run(2.0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 2u);
    EXPECT_EQ(pHeld->GetQuantity(), 1);
    line.Run(2.0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[2])->GetQuantity(), 1);
    line.Run(3.0);
    EXPECT_EQ(pPallet->m_WorkList.size(), 0u); // its last piece went with the third carton
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);

    // A pallet whose entry is missing counts as finished and runs straight through.
    CGLPallet* pOther = line.Pallet();
    pOther->SetBatchID("J1");
    pOther->SetBarCode("PAL9");
    pOther->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pOther), 1);
    line.Run(3.0);
    EXPECT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(line.pNext->m_WorkList.size(), 2u);
}

// The order data of a pallet is the list under its bar code in the order file of its batch, or
// in any order file when it carries no batch: the pallet is finished only when that list is
// missing or empty, the same list the cartons are made from.
TEST(CGLDePalletizingStation2, APalletWithoutABatchIsUnloadedFromTheEntryOfItsBarCode)
{
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    CGLPallet* pPallet = line.Pallet();
    auto* pHeld = line.P1Carton(5);
    pPallet->AddBox(pHeld);
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[0])->GetQuantity(), 2);
    EXPECT_EQ(line.pNext->m_WorkList.size(), 0u); // it stays until its entry is unloaded
    line.Run(7.0);
    EXPECT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
}

// The finished test follows the order data as it is at each step: a pallet standing at the
// middle for its entry runs on unstaged once its bar code or batch no longer names an entry,
// its order file goes or its entry is replaced by an empty one.
TEST(CGLDePalletizingStation2, AStandingPalletRunsOnOnceItsOrderEntryIsGone)
{
    const std::vector<std::pair<const char*, void (*)(CQoremuDoc&, CGLPallet&)>> cases = {
        {"bar code", [](CQoremuDoc&, CGLPallet& p) { p.SetBarCode("PAL9"); }},
        {"batch", [](CQoremuDoc&, CGLPallet& p) { p.SetBatchID("J9"); }},
        {"file removed", [](CQoremuDoc& doc, CGLPallet&) { OrdersOf(doc).RemoveOrderFile(""); }},
        {"entry emptied",
         [](CQoremuDoc& doc, CGLPallet&)
         {
             OrdersOf(doc)
                 .FindOrderSection("J1", "PAL1")
                 ->AddOrderList("PAL1", new CObList, new COrderListAttr);
         }},
    };
    for (const auto& [pszCase, change] : cases)
    {
        SCOPED_TRACE(pszCase);
        CDepalletizer2Line line;
        AddDepalletizeOrders(line.m_doc);
        line.pStation->SetOrderCheck(1);
        CGLPallet* pPallet = line.Pallet();
        pPallet->SetBatchID("J1");
        pPallet->SetBarCode("PAL1");
        pPallet->SetPurposeFlag8(1);
        ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
        line.Run(1.5); // standing at the middle, before the first unload period
        EXPECT_EQ(line.pNext->m_WorkList.size(), 0u);
        change(line.m_doc, *pPallet);
        line.Run(2.0);
        EXPECT_EQ(line.pBoxes->m_WorkList.size(), 0u);
        EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
    }
}

// A pallet whose order entry is emptied while its cartons are being handed out counts as finished
// and runs on: the cartons still set aside for it go with it out of the model, and the next
// pallet is unloaded of its own children.
TEST(CGLDePalletizingStation2, APalletFinishedMidUnloadLeavesNothingSetAsideForTheNext)
{
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    line.pStation->SetDePalletCount(2);
    CGLPallet* pPallet = line.Pallet();
    auto* pHeld = line.P1Carton(5);
    pPallet->AddBox(pHeld);
    pPallet->SetBatchID("J1");
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);
    std::vector<std::string> leftNames;
    for (CGLElement* p : line.pStation->GetWorkList2())
        leftNames.push_back(p->GetName());

    OrdersOf(line.m_doc)
        .FindOrderSection("J1", "PAL1")
        ->AddOrderList("PAL1", new CObList, new COrderListAttr);
    line.Run(0.2);
    EXPECT_EQ(pPallet->GetReleaseMark(), 1);
    EXPECT_TRUE(line.pStation->GetWorkList2().empty());
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 0);
    EXPECT_FALSE(pPallet->HasBit(CDepalletizer2::LOAD_STAGED_HERE));
    for (const std::string& strName : leftNames)
        EXPECT_EQ(line.m_doc.FindElement(strName), nullptr) << strName;

    CGLPallet* pNextPallet = line.PalletOf(2);
    CElementList own;
    pNextPallet->CollectWorks(own, 1);
    for (int i = 0; i < 100 && line.pStation->AddBox(pNextPallet) == 0; ++i)
        line.Run(0.1);
    ASSERT_EQ(line.pStation->m_WorkList.back(), pNextPallet);
    line.Run(8.0);
    EXPECT_EQ(pNextPallet->GetWorkCount(), 0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    for (CGLElement* p : own)
        EXPECT_NE(std::find(line.pBoxes->m_WorkList.begin(), line.pBoxes->m_WorkList.end(), p),
                  line.pBoxes->m_WorkList.end());
}

TEST(CGLDePalletizingStation2, APalletShortOfItsOrderDataStagesWhatItHoldsAfterTheMessage)
{
    CScopedMessageRecorder rec;
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    CGLPallet* pPallet = line.Pallet();
    auto* pHeld = line.P1Carton(3); // the first line asks 2 + 2
    pPallet->AddBox(pHeld);
    pPallet->SetBatchID("J1");
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    ASSERT_FALSE(rec.GetMessages().empty());
    EXPECT_EQ(rec.GetMessages().back().m_strText, LoadResourceString(574));
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[0])->GetQuantity(), 2);
    EXPECT_EQ(pHeld->GetQuantity(), 1);
}

// The pallet counts what it holds as it counts itself: the pieces of a pallet of loose goods
// standing on it are its own, so the entry is made from them and they are given up.
TEST(CGLDePalletizingStation2, APalletFollowingTheOrderDataCountsThePiecesOfTheLoadsOnIt)
{
    CScopedMessageRecorder rec;
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    CGLPallet* pPallet = line.Pallet();
    auto* pLoose = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_");
    auto* pHeld = line.P1Carton(5);
    pLoose->AddCarton(pHeld);
    pPallet->AddBox(pLoose);
    ASSERT_EQ(pPallet->CountProduct("P1", ""), 5);
    pPallet->SetBatchID("J1");
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    // The pallet holds the five pieces: no 574 (P2, no product of the master, reports 571).
    for (const auto& message : rec.GetMessages())
        EXPECT_NE(message.m_strText, LoadResourceString(574));
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    auto* pFirst = dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetProductCode(), "P1");
    EXPECT_EQ(pFirst->GetQuantity(), 2);
    EXPECT_EQ(pPallet->CountProduct("P1", ""), 3);
}

TEST(CGLDePalletizingStation2, APalletOfLooseGoodsFollowingTheOrderDataGivesUpWhatItsEntryTakes)
{
    CDepalletizer2Line line;
    AddDepalletizeOrders(line.m_doc);
    line.pStation->SetOrderCheck(1);
    auto* pPallet = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_");
    auto* pHeld = line.P1Carton(6);
    pPallet->AddCarton(pHeld);
    pPallet->SetBatchID("J1");
    pPallet->SetBarCode("PAL1");
    pPallet->SetPurposeFlag8(1);
    ASSERT_EQ(pPallet->CountProduct("P1", ""), 6);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    auto* pFirst = dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetProductCode(), "P1");
    EXPECT_EQ(pFirst->GetQuantity(), 2);
    EXPECT_EQ(pFirst->GetRoute(), "R1");
    line.Run(2.0);
    line.Run(2.0);
    line.Run(3.0);
    // 2 + 2 + 1 pieces went on, in the order of the entry; the pallet keeps the sixth.
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(pPallet->CountProduct("P1", ""), 1);
}

// The edit arrow stands at the deck's height and points away from the station wherever it is
// moved; its turn is the heading from 0 to 360 degrees, not wrapped into -180..180.
TEST(CGLDePalletizingStation2, ItsArrowPointsAwayFromTheStationWithAnUnwrappedTurn)
{
    CDepalletizer2Line line;
    CGLElement* pArrow = line.pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    EXPECT_FLOAT_EQ(pArrow->GetLocalY(), 1.0f);
    EXPECT_FLOAT_EQ(pArrow->GetRotationZ(), 270.0f);
    EXPECT_FLOAT_EQ(pArrow->m_fPositionZ, line.pStation->m_fHeight);
    const struct
    {
        float x, y, fTurn;
    } aCases[] = {{1.0f, 1.0f, 315.0f},
                  {1.0f, -1.0f, 45.0f},
                  {-1.0f, -1.0f, 135.0f},
                  {-1.0f, 1.0f, 225.0f},
                  {0.0f, -1.0f, 90.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        pArrow->MoveBy(c.x - pArrow->GetLocalX(), 0.0f, c.y - pArrow->GetLocalY());
        EXPECT_NEAR(pArrow->GetRotationZ(), c.fTurn, 1e-3);
        EXPECT_FLOAT_EQ(pArrow->m_fPositionZ, line.pStation->m_fHeight);
    }
}

// A station placed by its placement command comes with its arrow; device parameters loaded from
// a file that give the station another height put the arrow at the new height, still pointing
// away from the deck, as after any change of the station.
TEST(CGLDePalletizingStation2, ItsArrowFollowsAHeightLoadedFromADeviceParameterFile)
{
    CTempFolder folder;
    const std::string strPath = folder.Write("parameters.xml", "");
    CStationModel model;
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33708));
    model.m_doc.ExecutePlacement();
    CElementList stations;
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CDepalletizer2));
    ASSERT_EQ(stations.size(), 1u);
    auto* pStation = static_cast<CDepalletizer2*>(stations.front());
    EXPECT_EQ(pStation->GetName().rfind("DE_PALLETIZING_STATION_", 0), 0u);
    CGLElement* pArrow = pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(pArrow->GetName().rfind("EDIT_OUT_ARROW_", 0), 0u);
    ASSERT_FLOAT_EQ(pArrow->m_fPositionZ, 0.3f);
    pStation->SetHeight(0.5f);
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pStation);
    ASSERT_TRUE(SaveModelDeviceParameters(model.m_doc, strPath));
    pStation->SetHeight(0.3f);
    ASSERT_TRUE(LoadModelDeviceParameters(model.m_doc, strPath));
    ASSERT_FLOAT_EQ(pStation->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(pArrow->m_fPositionZ, 0.5f);
    EXPECT_NEAR(pArrow->GetLocalRotationZ(), 270.0f, 1e-3);
}

TEST(CGLDePalletizingStation2, AnUnloadingPlatformOnACarTrackSitsAcrossItAndMovesInItsFrame)
{
    CStationModel model;
    auto* pTrack = AddTo<CGLCarTrackBase>(model.m_doc, "CAR_TRACK_");
    pTrack->SetRotationZ(90.0f);
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pTrack);
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33894));
    CElementList stations;
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CDepalletizer2));
    ASSERT_EQ(stations.size(), 1u);
    auto* pStation = static_cast<CDepalletizer2*>(stations.front());
    EXPECT_EQ(pStation->GetName().rfind("OUTPUT_", 0), 0u);
    EXPECT_EQ(pStation->GetParentDevice(), pTrack);
    EXPECT_FLOAT_EQ(pStation->GetRotationZ(), -90.0f);
    EXPECT_FALSE(pStation->HoldsLoad());
    // The platform comes with its edit arrow, before any run: the arrow is what the user links
    // to the device that takes the unloaded loads.
    CGLElement* pArrow = pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(pArrow->GetName().rfind("EDIT_OUT_ARROW_", 0), 0u);
    EXPECT_EQ(pArrow->GetParentDevice(), pStation);
    EXPECT_TRUE(model.m_doc.IsInElementList(pArrow));
    EXPECT_FLOAT_EQ(pArrow->GetLocalY(), 1.0f);
    // A move along x on the track turned by 90 degrees goes along the track's y.
    pStation->MoveBy(1.0f, 0.5f, 0.0f);
    EXPECT_NEAR(pStation->GetLocalX(), 0.0f, 1e-6);
    EXPECT_NEAR(pStation->m_fPositionY, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(pStation->m_fPositionZ, 0.5f);
    EXPECT_FLOAT_EQ(pStation->GetPositionX(),
                    static_cast<float>(pTrack->GetStationPosition(pStation)));
    // A track that has its output station refuses a second one: nothing is left behind.
    const std::size_t nElements = model.m_doc.GetElements().size();
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33894));
    stations.clear();
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CDepalletizer2));
    EXPECT_EQ(stations.size(), 1u);
    EXPECT_EQ(model.m_doc.GetElements().size(), nElements); // no arrow of the refused one
}

// The platform's creation is one undo step with its arrow: undone, both leave the model; redone,
// both are back and still paired, so a run start makes no second arrow.
TEST(CGLDePalletizingStation2, AnUnloadingPlatformIsUndoneAndRedoneWithItsArrow)
{
    CQoremuDoc doc;
    auto* pTrack = AddTo<CGLCarTrackBase>(doc, "CAR_TRACK_");
    doc.SelectElement(pTrack);
    ASSERT_TRUE(doc.OnCreationCommand(33894));
    CElementList stations;
    doc.GetElementsOfClass(stations, RUNTIME_CLASS(CDepalletizer2));
    ASSERT_EQ(stations.size(), 1u);
    auto* pStation = static_cast<CDepalletizer2*>(stations.front());
    CGLElement* pArrow = pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    const std::size_t nElements = doc.GetElements().size();

    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.IsInElementList(pStation));
    EXPECT_FALSE(doc.IsInElementList(pArrow));
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.IsInElementList(pStation));
    EXPECT_TRUE(doc.IsInElementList(pArrow));
    EXPECT_EQ(pStation->GetArrowElement(), pArrow);
    EXPECT_EQ(pArrow->GetParentDevice(), pStation);
    EXPECT_EQ(doc.GetElements().size(), nElements);
}

// A carton on the deck is unloaded piece by piece as cartons the product master makes: one
// piece each, in the product's own size, with no batch; a product the master does not know
// stages nothing.
TEST(CGLDePalletizingStation2, ACartonIsUnloadedAsThePiecesTheProductMasterMakes)
{
    for (const char* pszProduct : {"P1", "P9"})
    {
        SCOPED_TRACE(pszProduct);
        CDepalletizer2Line line;
        AddProductP1(line.m_doc);
        line.pStation->SetDePalletCount(3);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
        pCarton->SetQuantity(5);
        pCarton->SetProductCode(pszProduct);
        pCarton->SetKeyText("X1");
        pCarton->SetBatchID("J1");
        ASSERT_EQ(line.pStation->AddBox(pCarton), 1);
        line.Run(3.1);
        if (std::string(pszProduct) == "P9")
        {
            EXPECT_TRUE(line.pBoxes->m_WorkList.empty());
            continue;
        }
        ASSERT_FALSE(line.pBoxes->m_WorkList.empty());
        auto* pPiece = dynamic_cast<CGLBoxOfCarton*>(line.pBoxes->m_WorkList.front());
        ASSERT_NE(pPiece, nullptr);
        EXPECT_EQ(pPiece->GetProductCode(), "P1");
        EXPECT_EQ(pPiece->GetKeyText(), "X1");
        EXPECT_EQ(pPiece->GetQuantity(), 1);
        EXPECT_EQ(pPiece->GetPackUnitKind(), 0);
        EXPECT_EQ(pPiece->GetBatchID(), ""); // made anew: the carton's batch is not given
        EXPECT_NEAR(pPiece->GetLength(), 0.35f, 1e-5);
        EXPECT_NE(line.m_doc.FindElement(pPiece->GetName()), nullptr);
        // The pieces still set aside are held at the station from the start.
        ASSERT_EQ(line.pStation->m_WorkList2.size(), 2u);
        for (CGLElement* pStaged : line.pStation->m_WorkList2)
            EXPECT_EQ(dynamic_cast<CBASEWork*>(pStaged)->GetCurrentLocation(),
                      line.pStation->GetName());
    }
}

// What the load on the deck keeps after its pieces went on: a carton and a pallet of loose goods
// give up the pieces handed on (none of an unlimited store), and the last piece carries the
// pallet-last mark.
TEST(CGLDePalletizingStation2, ALimitedCartonOrStoreKeepsWhatWasNotHandedOn)
{
    const struct
    {
        bool bLooseGoods;
        int nQuantity, nCount, nLeft;
    } aCases[] = {
        {false, 5, 2, 3},
        {false, -1, 2, -1},
        {true, 3, 2, 1},
        {true, -1, 2, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.bLooseGoods ? "loose goods " : "carton ") << c.nQuantity);
        CDepalletizer2Line line;
        AddProductP1(line.m_doc);
        line.pStation->SetDePalletCount(c.nCount);
        line.pStation->SetLastMarkMode(1);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P1");
        pCarton->SetQuantity(c.nQuantity);
        CGLElement* pLoad = pCarton;
        CGLPalletOfBara* pBara = nullptr;
        if (c.bLooseGoods)
        {
            pBara = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_OF_BARA_");
            ASSERT_EQ(pBara->AddBox(pCarton), 1);
            pLoad = pBara;
        }
        ASSERT_EQ(line.pStation->AddBox(pLoad), 1);
        line.Run(5.1); // to the middle, then a piece every 2 s
        ASSERT_EQ(line.pBoxes->m_WorkList.size(), 2u);
        EXPECT_EQ(line.pBoxes->m_WorkList[0]->IsLoadMark2(), 0);
        EXPECT_EQ(line.pBoxes->m_WorkList[1]->IsLoadMark2(), 1);
        EXPECT_EQ(pLoad->GetReleaseMark(), 1);
        const int nLeft = pBara != nullptr ? pBara->CountProduct("P1", "") : pCarton->GetQuantity();
        EXPECT_EQ(nLeft, c.nLeft);
    }
}

// A pallet of loose goods with two products gives up the pieces it holds: five pieces off three
// of P1 and two of P2 are three P1 and two P2, and both products are used up, not one of them
// taken five times (which would leave it below nothing).
TEST(CGLDePalletizingStation2, APalletOfLooseGoodsGivesUpThePiecesOfEachOfItsProducts)
{
    CDepalletizer2Line line;
    AddProductP1(line.m_doc);
    line.pStation->SetDePalletCount(5);
    auto* pBara = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_OF_BARA_");
    for (const auto& [pszProduct, n] : {std::pair{"P1", 3}, std::pair{"P2", 2}})
    {
        CGLBoxOfCarton* pCarton = line.P1Carton(n);
        pCarton->SetProductCode(pszProduct);
        ASSERT_EQ(pBara->AddBox(pCarton), 1);
    }
    ASSERT_EQ(line.pStation->AddBox(pBara), 1);
    line.Run(12.0); // to the middle, then a piece every 2 s
    std::vector<std::string> handed;
    for (CGLElement* p : line.pBoxes->m_WorkList)
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            handed.push_back(pCarton->GetProductCode() + "=" +
                             std::to_string(pCarton->GetQuantity()));
    EXPECT_EQ(handed, (std::vector<std::string>{"P1=1", "P1=1", "P1=1", "P2=1", "P2=1"}));
    EXPECT_EQ(pBara->CountProduct("P1", ""), 0);
    EXPECT_EQ(pBara->CountProduct("P2", ""), 0);
    EXPECT_EQ(pBara->GetReleaseMark(), 1);
}

// The last child handed on carries the pallet-last mark by the station's mode: never (0), always
// (1), or when the pallet has it (2); the children before it never do.
TEST(CGLDePalletizingStation2, TheLastChildIsMarkedByTheLastMarkMode)
{
    const struct
    {
        int nMode, bPalletMarked, bLastMarked;
    } aCases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {2, 1, 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << ", pallet " << c.bPalletMarked);
        CDepalletizer2Line line;
        line.pStation->SetDePalletCount(0);
        line.pStation->SetLastMarkMode(c.nMode);
        CGLPallet* pPallet = line.PalletOf(2);
        pPallet->SetLoadMark2(c.bPalletMarked);
        ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
        line.Run(5.1);
        ASSERT_EQ(line.pBoxes->m_WorkList.size(), 2u);
        EXPECT_EQ(line.pBoxes->m_WorkList[0]->IsLoadMark2(), 0);
        EXPECT_EQ(line.pBoxes->m_WorkList[1]->IsLoadMark2(), c.bLastMarked);
    }
}

// A run reset leaves the station as new: nothing set aside (the pieces it made leave the model),
// no staging under way, a full unload period to go, and an edit arrow again where its arrow was
// deleted.
TEST(CGLDePalletizingStation2, ARunResetDropsTheStagingAndMakesTheArrowAgain)
{
    CDepalletizer2Line line;
    AddProductP1(line.m_doc);
    line.pStation->SetDePalletCount(3);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
    pCarton->SetQuantity(5);
    pCarton->SetProductCode("P1");
    ASSERT_EQ(line.pStation->AddBox(pCarton), 1);
    line.pBoxes->m_bAccept = false; // nothing leaves the staging
    line.Run(3.5);
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 3u);
    ASSERT_EQ(line.pStation->GetUnloadState() & 1, 1);
    std::vector<std::string> made;
    for (CGLElement* p : line.pStation->GetWorkList2())
        made.push_back(p->GetName());
    line.m_doc.RemoveElement(line.pStation->GetArrowElement(), 0);
    ASSERT_EQ(line.pStation->GetArrowElement(), nullptr);

    line.m_doc.OnSimulationReset();
    EXPECT_TRUE(line.pStation->GetWorkList2().empty());
    EXPECT_EQ(line.pStation->GetUnloadState(), 0);
    for (const std::string& strName : made)
        EXPECT_EQ(line.m_doc.FindElement(strName), nullptr) << strName;
    CGLElement* pArrow = line.pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    EXPECT_NE(line.m_doc.FindElement(pArrow->GetName()), nullptr);
    EXPECT_DOUBLE_EQ(line.pStation->GetUnloadTimer().GetElapsed(), 0.0);
    EXPECT_DOUBLE_EQ(line.pStation->GetUnloadTimer().GetLimit(), 2.0);
}

// The pieces set aside from a carton stay the station's own in a saved model: reopened, deleting
// the carton still takes them out of the model.
TEST(CGLDePalletizingStation2, PiecesSetAsideInASavedModelStillGoWithTheirCarton)
{
    CStationLine<CDepalletizer2> line("DE_PALLETIZING_STATION_", true);
    AddProductP1(line.m_doc);
    line.pStation->SetDePalletCount(2);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
    pCarton->SetQuantity(5);
    pCarton->SetProductCode("P1");
    ASSERT_EQ(line.pStation->AddBox(pCarton), 1);
    line.Run(3.1); // staged; the arrow leads nowhere, so nothing leaves
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(line.m_doc, copy, strError)) << strError;
    auto* pCopy = dynamic_cast<CDepalletizer2*>(copy.FindElement(line.pStation->GetName()));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetWorkList2().size(), 2u);
    EXPECT_EQ(pCopy->GetUnloadState() & 1, 1);
    std::vector<std::string> made;
    for (CGLElement* p : pCopy->GetWorkList2())
        made.push_back(p->GetName());
    CGLElement* pCopiedCarton = copy.FindElement(pCarton->GetName());
    ASSERT_NE(pCopiedCarton, nullptr);
    copy.RemoveElement(pCopiedCarton, 0);
    copy.DrainRemovalQueue();
    EXPECT_TRUE(pCopy->GetWorkList2().empty());
    EXPECT_EQ(pCopy->GetUnloadState() & 1, 0);
    for (const std::string& strName : made)
        EXPECT_EQ(copy.FindElement(strName), nullptr) << strName;
    copy.CloseDocument();
}

// Two unloading platforms each set pieces of their carton aside: deleting one carton drops only
// its own platform's pieces and staging; the other platform goes on with its own.
TEST(CGLDePalletizingStation2, DeletingAStagedLoadLeavesAnotherPlatformsStagingAlone)
{
    CDepalletizer2Line line;
    AddProductP1(line.m_doc);
    auto* pOther = AddTo<CDepalletizer2>(line.m_doc, "DE_PALLETIZING_STATION_");
    std::vector<std::string> names;
    pOther->GetCreatedNames(names);
    auto* pOtherBoxes = AddTo<CRoomElement>(line.m_doc, "BOXES_", 0.0f);
    pOtherBoxes->m_bAccept = false;
    pOther->GetArrowElement()->SetNextDevice(pOtherBoxes);
    line.pBoxes->m_bAccept = false;
    CGLBoxOfCarton* aCartons[2] = {};
    CDepalletizer2* aStations[2] = {line.pStation, pOther};
    for (int i = 0; i < 2; ++i)
    {
        aStations[i]->SetDePalletCount(2);
        aCartons[i] = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
        aCartons[i]->SetQuantity(5);
        aCartons[i]->SetProductCode("P1");
        ASSERT_EQ(aStations[i]->AddBox(aCartons[i]), 1);
    }
    line.Run(3.1);
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);
    ASSERT_EQ(pOther->GetWorkList2().size(), 2u);
    std::vector<std::string> othersPieces;
    for (CGLElement* p : pOther->GetWorkList2())
        othersPieces.push_back(p->GetName());

    line.m_doc.RemoveElement(aCartons[0], 0);
    line.Run(0.2);
    EXPECT_TRUE(line.pStation->GetWorkList2().empty());
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 0);
    EXPECT_EQ(pOther->GetWorkList2().size(), 2u);
    EXPECT_EQ(pOther->GetUnloadState() & 1, 1);
    for (const std::string& strName : othersPieces)
        EXPECT_NE(line.m_doc.FindElement(strName), nullptr) << strName;
}
