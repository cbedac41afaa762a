#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "control/shipping/GLShippingController.h"
#include "customer/TobrelDummy.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/storage/StratumStatus.h"
#include "document/DocumentRecord.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/GL3DText.h"
#include "elements/GLGroup.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestElements.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// A job manager stand-in: keeps the location, kind and texts of every request it receives.
class CStockJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &testclasses::kJobManager; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override { m_Jobs.emplace_back(pJob); }
    std::vector<std::string> Locations() const
    {
        std::vector<std::string> v;
        for (const auto& p : m_Jobs)
            v.push_back(p->m_strLocation);
        return v;
    }
    std::vector<std::unique_ptr<CJobInfo>> m_Jobs;
};

// Writes a record under the stock's (or another) class name: the element's record, then the given
// fields.
class CStockRecordWriter : public CGLElement
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return m_pClass; }
    void Serialize(CArchive& ar) override
    {
        CGLElement::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
    const CRuntimeClass* m_pClass = RUNTIME_CLASS(CGLStock);
};

CMessage* ShipPallet(int nBank, int nBay, int nLevel)
{
    auto* p = new CMessage;
    p->SetCommand("SHIP_PALLET");
    p->SetIntParam("Bank", nBank);
    p->SetIntParam("Bay", nBay);
    p->SetIntParam("Level", nLevel);
    p->SetStringParam("m_strBarcode", "BC9");
    return p;
}
} // namespace

// A listed stock whose racks have 4 bays of 3 levels; racks are added through the add-rack
// operation.
class StockTest : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        std::string strName;
        const int nId = m_doc.NewElementName("STOCK_", strName);
        m_pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_pStock->SetRackBayCount(4);
        m_pStock->SetRackSpanCount(1);
        m_pStock->SetRackSpanCellCount(4);
        m_doc.AddElement(m_pStock, true);
    }
    CGLRack* AddRack() { return AddRackToStock(m_pStock); }
    // A carrousel of the stock, run-reset, with its in point 10 m along its track.
    CGLCarrousel* AddCarrousel()
    {
        int nId = 0;
        const std::string strName = m_doc.NewElementName("ROTATE_RACK_", &nId);
        auto* pCar = new CGLCarrousel(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, m_pStock);
        if (!m_pStock->AddRack(pCar))
            return nullptr;
        m_doc.AddElement(pCar);
        if (pCar->ResetForRun() != 1)
            return nullptr;
        float x = 0, z = 0;
        pCar->GetTrackPoint(10.0f, &x, &z, nullptr, nullptr);
        pCar->GetInArrow(1)->SetLocalX(x);
        pCar->GetInArrow(1)->SetLocalY(z);
        pCar->ArrangeLoads();
        return pCar;
    }
    CStockJobManager* Connect(const std::string& strConnection)
    {
        auto* p = new CStockJobManager;
        p->m_strName = "JM_" + strConnection;
        m_doc.AddElement(p, true);
        AddNamedConnectionPair(strConnection, m_pStock, p);
        return p;
    }
    void Step() { m_pStock->TransferStep(0.05f, 0, nullptr); }
    CGLStock* m_pStock = nullptr;
};

// ---- Structure ----

TEST_F(StockTest, AnEmptyStockAnswersNothing)
{
    EXPECT_EQ(m_pStock->FindRackOfBank(1, 1), nullptr);
    EXPECT_EQ(m_pStock->FindCellList(1, 1, 1), nullptr);
    EXPECT_EQ(m_pStock->GetRackCellState(1, 1, 1), 0);
    EXPECT_EQ(m_pStock->ReserveCell(1, 1, 1), 0);
    EXPECT_EQ(m_pStock->TakeLoadFromCell(1, 1, 1), nullptr);
    EXPECT_EQ(m_pStock->GetTotalBayCount(), 0);
    EXPECT_EQ(m_pStock->FindFirstStockedLocation(), "01-01-01");
    float x = 0, z = 0;
    m_pStock->GetNextRackPosition(&x, &z);
    EXPECT_FLOAT_EQ(x, -15.1f / 2);
    EXPECT_FLOAT_EQ(z, -15.1f / 2);
    EXPECT_EQ(m_pStock->AddBox(Box()), 0);
}

TEST_F(StockTest, AddRackTakesTheLowestFreeBankAndKeepsBankOrder)
{
    std::vector<CGLRack*> racks;
    for (int i = 0; i < 4; ++i)
        racks.push_back(AddRack());
    EXPECT_EQ(racks[3]->GetBank(), 4);
    EXPECT_EQ(racks[0]->GetStockKubun(), 1);
    EXPECT_EQ(racks[0]->GetCellCount(), 12); // the stock's rack counts
    m_doc.DeleteObject(racks[2]);            // banks 1, 2, 4 remain
    ASSERT_EQ(m_pStock->GetWorkList().size(), 3u);

    auto* pGroup = new CGLGroup;
    pGroup->SetBank(3);
    pGroup->SetMoveMode(0);
    m_doc.AddElement(pGroup, true);
    ASSERT_EQ(m_pStock->AddChildElement(pGroup), 1);
    CGLRack* pThird = AddRack();
    EXPECT_EQ(pThird->GetBank(), 3);
    const CElementList& list = m_pStock->GetWorkList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[2], pThird); // between banks 2 and 4
    EXPECT_EQ(list[3], racks[3]);
    EXPECT_EQ(AddRack()->GetBank(), 5);
    EXPECT_EQ(m_pStock->FindRackOfBank(3, 1), pThird); // never the group
    EXPECT_EQ(m_pStock->GetTotalBayCount(), 20);
    EXPECT_EQ(m_pStock->AddChildElement(Box()), 0);
    float x = 0, z = 0;
    m_pStock->GetNextRackPosition(&x, &z);
    EXPECT_NEAR(x, -15.1f / 2 + 5 * (2.2f + 1.1f), 1e-5);

    // Two racks of one bank: the first in the list that holds the bay answers.
    pThird->SetBank(4);
    EXPECT_EQ(m_pStock->FindRackOfBank(4, 2), pThird);
}

// The user groups two racks of a turned stock: the stock holds the group beside its racks, the
// racks stay where they stood and keep answering for their banks, before and after a run reset
// builds their frames again and in the model saved and opened again; ungrouped, and the
// ungrouping undone, they stand there still.
TEST_F(StockTest, GroupedRacksOfAStockStayWhereTheyStoodAndAnswerForTheirBanks)
{
    m_pStock->SetPosition(4.0f, 0.0f, -2.0f);
    m_pStock->SetRotationZ(30.0f);
    CGLRack* pFirst = AddRack();
    CGLRack* pSecond = AddRack();
    AddRack();
    auto cells = [](CGLStock& stock)
    {
        std::vector<float> v;
        for (const auto& [nBank, nBay, nLevel] : {std::tuple{1, 2, 2}, {2, 3, 1}, {3, 4, 3}})
        {
            float x = 0, h = 0, z = 0;
            EXPECT_TRUE(stock.GetCellWorldPosition(nBank, nBay, nLevel, &x, &h, &z));
            v.insert(v.end(), {x, h, z});
        }
        return v;
    };
    const std::vector<float> before = cells(*m_pStock);
    auto expectBefore = [&](CGLStock& stock)
    {
        const std::vector<float> now = cells(stock);
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_NEAR(now[i], before[i], 1e-4) << i;
    };

    m_doc.ClearSelection();
    m_doc.SelectElement(pFirst);
    m_doc.SelectElement(pSecond);
    m_doc.OnGroup();
    auto* pGroup = dynamic_cast<CGLGroup*>(pSecond->GetAttachedTo());
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pFirst->GetAttachedTo(), pGroup);
    EXPECT_EQ(pGroup->GetParentDevice(), m_pStock);
    const CElementList& children = m_pStock->GetWorkList();
    EXPECT_EQ(std::count(children.begin(), children.end(), pGroup), 1);
    EXPECT_EQ(m_pStock->FindRackOfBank(2, 3), pSecond);
    EXPECT_EQ(m_pStock->GetTotalBayCount(), 12);
    expectBefore(*m_pStock);
    ASSERT_EQ(m_pStock->ResetForRun(), 1);
    expectBefore(*m_pStock);
    {
        SCOPED_TRACE("saved and opened again");
        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(m_doc, opened, strError)) << strError;
        auto* pStock = dynamic_cast<CGLStock*>(opened.FindElement(m_pStock->GetName()));
        ASSERT_NE(pStock, nullptr);
        CGLElement* pGroupBack = opened.FindElement(pGroup->GetName());
        ASSERT_NE(pGroupBack, nullptr);
        const CElementList& back = pStock->GetWorkList();
        EXPECT_EQ(std::count(back.begin(), back.end(), pGroupBack), 1);
        ASSERT_NE(pStock->FindRackOfBank(2, 3), nullptr);
        EXPECT_EQ(pStock->FindRackOfBank(2, 3)->GetAttachedTo(), pGroupBack);
        ASSERT_EQ(pStock->ResetForRun(), 1);
        expectBefore(*pStock);
    }
    EXPECT_EQ(AddRack()->GetBank(), 4); // the group takes no bank

    m_doc.ClearSelection();
    m_doc.SelectElement(pGroup);
    m_doc.OnUngroup();
    EXPECT_FALSE(pFirst->IsAttached());
    EXPECT_FALSE(pSecond->IsAttached());
    EXPECT_EQ(std::count(children.begin(), children.end(), pGroup), 0);
    ASSERT_EQ(m_pStock->ResetForRun(), 1);
    expectBefore(*m_pStock);
    EXPECT_EQ(m_pStock->FindRackOfBank(1, 2), pFirst);

    ASSERT_TRUE(m_doc.Undo()); // the ungrouping undone: the stock holds the group again
    EXPECT_EQ(pFirst->GetAttachedTo(), pGroup);
    EXPECT_EQ(std::count(children.begin(), children.end(), pGroup), 1);
    ASSERT_EQ(m_pStock->ResetForRun(), 1);
    expectBefore(*m_pStock);
}

// What a stock is offered as a child (the group command offers it the group it makes): a rack
// takes the next bank, a group is held only while its mode is 0, anything else is refused.
TEST_F(StockTest, AStockHoldsRacksAndGroupsOfModeZeroOnly)
{
    auto* pRack = new CGLRack(0.0f, 0.0f, 0.0f, "R", 90, &m_doc, m_pStock);
    m_doc.AddElement(pRack, true);
    auto group = [this](int nMode)
    {
        auto* p = new CGLGroup;
        p->SetMoveMode(nMode);
        m_doc.AddElement(p, true);
        return p;
    };
    CGLGroup* pHeld = group(0);
    CGLGroup* pMoving = group(1);
    CGLElement& stock = *m_pStock;
    const struct
    {
        CGLElement* pOffered;
        int nTaken;
    } aCases[] = {{pRack, 1}, {pHeld, 1}, {pMoving, 0}, {Box(), 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pOffered->GetName());
        EXPECT_EQ(stock.TakeChild(c.pOffered), c.nTaken);
        int nKind = -1;
        EXPECT_EQ(m_pStock->IsAttachedChild(c.pOffered, &nKind), c.nTaken == 1);
        EXPECT_EQ(nKind, c.nTaken == 1 ? 0 : -1);
    }
    EXPECT_EQ(pRack->GetBank(), 1);
    EXPECT_EQ(m_pStock->GetWorkList(), (CElementList{pRack, pHeld}));
    EXPECT_FALSE(m_pStock->AttachChild(1, pMoving)); // only flag 0 attaches
    EXPECT_EQ(m_pStock->GetWorkList().size(), 2u);
}

// A rack added to a stock takes the stock's rack cell sizes, counts and rows, whatever a rack made
// alone would have, and its levels, spans and cells follow from them at once.
TEST_F(StockTest, AddedRackTakesTheStocksRackSettings)
{
    m_pStock->SetRackLength(1.4f);
    m_pStock->SetRackHeight(0.9f);
    m_pStock->SetRackWidth(1.3f);
    m_pStock->SetRackSeparation(2.6f);
    m_pStock->SetRackBarDiameter(0.07f);
    m_pStock->SetRackSpanCount(2);
    m_pStock->SetRackSpanCellCount(3);
    m_pStock->SetRackLevelCount(5);
    m_pStock->SetRackBayCount(6);
    CGLRack* pRack = AddRack();
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(std::vector<float>({pRack->GetCellLength(), pRack->GetCellHeight(),
                                  pRack->GetCellWidth(), pRack->GetRackSeparation(),
                                  pRack->GetRackBarDiameter(), pRack->GetRackCount()}),
              std::vector<float>({1.4f, 0.9f, 1.3f, 2.6f, 0.07f, m_pStock->GetRackScale()}));
    EXPECT_EQ(
        std::vector<int>({pRack->GetSpanCount(), pRack->GetSpanCellCount(), pRack->GetLevelCount(),
                          pRack->GetBayCount(), pRack->GetCellCount()}),
        std::vector<int>({2, 3, 5, 6, 30}));
    EXPECT_EQ(pRack->GetLevelHeights().size(), 5u);
    EXPECT_EQ(pRack->GetSpanLengths().size(), 2u);
    EXPECT_EQ(pRack->GetCellIndex(pRack->GetBank(), 6, 5), 29);
}

TEST(CGLStockLocations, ParseLocationTakesAnOptionalPrefix)
{
    struct
    {
        const char* psz;
        bool bOk;
    } cases[] = {{"3-12-2", true}, {"A-3-12-2", true}, {"A-B-3-12-2", false}, {"12", false}};
    for (const auto& c : cases)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        EXPECT_EQ(CGLStock::ParseLocation(c.psz, &nBank, &nBay, &nLevel), c.bOk) << c.psz;
        if (c.bOk)
        {
            EXPECT_EQ(nBank, 3);
            EXPECT_EQ(nBay, 12);
            EXPECT_EQ(nLevel, 2);
        }
    }
}

TEST_F(StockTest, AccessLimitAdmitsTheFirstWorkersInOrder)
{
    CTestElement w1("W1"), w2("W2"), w3("W3");
    m_pStock->SetAccessLimit(2);
    for (CGLElement* p : {&w1, &w2, &w3})
        EXPECT_TRUE(m_pStock->EnterStock(p));
    EXPECT_FALSE(m_pStock->EnterStock(&w1));
    EXPECT_FALSE(m_pStock->IsOverAccessLimit(&w1));
    EXPECT_FALSE(m_pStock->IsOverAccessLimit(&w2));
    EXPECT_TRUE(m_pStock->IsOverAccessLimit(&w3));
    EXPECT_TRUE(m_pStock->IsOverAccessLimit(nullptr));
    EXPECT_TRUE(m_pStock->LeaveStock(&w2));
    EXPECT_FALSE(m_pStock->LeaveStock(&w2));
    EXPECT_FALSE(m_pStock->IsOverAccessLimit(&w3));
}

// A worker asks the stock for a cell by the cell's access name ("bank-bay-level|rack|group|"):
// the rack of that cell sets the limit (its first load's, else its own MaxOfAccess), the stock's
// MaxOfAccess stands where the rack gives 0 or the text names no cell.
TEST_F(StockTest, WorkersAtACellWaitForTheLimitOfItsRack)
{
    AddRack();
    CGLRack* pSecond = AddRack();
    pSecond->SetMaxOfAccess(1);
    int bMerged = 0;
    CGLBox* pLimited = Box();
    pLimited->SetMaxOfAccess(2);
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pLimited, 2, 3, 1, &bMerged));
    m_pStock->SetMaxOfAccess(3);
    const std::string strRack = "|" + pSecond->GetName() + "|" + pSecond->GetGroupName() + "|";
    const struct
    {
        std::string strKey;
        int nAdmitted;
    } aCases[] = {{"2-2-1" + strRack, 1}, // the rack's own limit
                  {"2-3-1" + strRack, 2}, // the limit of the cell's first load
                  {"1-2-1|R||", 3},       // a rack without a limit: the stock's
                  {"2-9-1|R||", 3},       // no rack holds the bay
                  {"INPUT|A", 3}};        // no cell at all
    CTestElement aWorkers[4] = {CTestElement("W1"), CTestElement("W2"), CTestElement("W3"),
                                CTestElement("W4")};
    CGLElement& stock = *m_pStock;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strKey);
        int nAdmitted = 0;
        for (CTestElement& w : aWorkers)
            if (stock.RequestAccess(&w, c.strKey, nullptr, nullptr, 0) != 0)
                ++nAdmitted;
        EXPECT_EQ(nAdmitted, c.nAdmitted);
    }
}

TEST_F(StockTest, CellOperationsReachTheRackOfTheBankAndBay)
{
    CGLRack* pFirst = AddRack();
    CGLRack* pSecond = AddRack();
    m_pStock->SetLocationPrefix("A");
    ASSERT_EQ(m_pStock->ReserveCell(2, 3, 1), 1);
    EXPECT_EQ(pSecond->GetCellFlags(3, 1), RACK_CELL_RESERVED);
    EXPECT_EQ(pFirst->GetCellFlags(3, 1), 0);
    EXPECT_EQ(m_pStock->ReserveCell(2, 5, 1), 0); // no rack holds bay 5

    CGLBox* pBox = Box();
    pBox->SetLocation(2, 4, 2);
    ASSERT_EQ(m_pStock->AddBox(pBox), 1);
    EXPECT_EQ(pSecond->GetCellList(4, 2)->front(), pBox);
    EXPECT_EQ(m_pStock->GetRackCellState(2, 4, 2), 7);
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 2, 0), pBox);
    EXPECT_EQ(m_pStock->FindCellObject("B", 2, 4, 2, 0), nullptr);
    // With lock bits the load is given once for each bit: the bits stay set on it.
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 2, 1), pBox);
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 2, 1), nullptr);
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 2, 3), nullptr); // bit 1 is taken
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 2, 2), pBox);
    EXPECT_EQ(pBox->GetFlagWord(0) & 3u, 3u);
    EXPECT_EQ(m_pStock->FindCellObject("A", 2, 4, 1, 4), nullptr); // an empty cell
    std::string strLocation;
    ASSERT_TRUE(m_pStock->GetLocationText(pBox, strLocation));
    EXPECT_EQ(strLocation.substr(0, 2), "A-");
    // The cell size is the rack's cell length, depth and clear height.
    pSecond->SetCellLength(1.3f);
    pSecond->SetCellWidth(1.2f);
    pSecond->SetCellHeight(0.9f);
    float fL = 0, fW = 0, fH = 0;
    EXPECT_TRUE(m_pStock->GetCellSize("A", 2, 4, 2, fL, fW, fH));
    EXPECT_EQ(std::vector<float>({fL, fW, fH}), std::vector<float>({1.3f, 1.2f, 0.9f}));
    EXPECT_FALSE(m_pStock->GetCellSize("B", 2, 4, 2, fL, fW, fH));
    EXPECT_TRUE(m_pStock->IsValidCell(0, 0, 0));
    EXPECT_FALSE(m_pStock->IsValidCell(3, 1, 1));
    EXPECT_EQ(m_pStock->TakeLoadFromCell(2, 4, 2), pBox);
    EXPECT_EQ(pSecond->GetFirstLoadInCell(4, 2, nullptr), nullptr);

    // A load without a cell goes to the first empty cell the racks give.
    CGLBox* pFree = Box();
    ASSERT_EQ(m_pStock->AddBox(pFree), 1);
    EXPECT_EQ(pFree->GetBank(), 1);
    EXPECT_EQ(pFirst->GetCellList(pFree->GetBay(), pFree->GetLevel())->front(), pFree);
    // A stock switched off takes nothing.
    m_pStock->SetPower(0);
    EXPECT_EQ(m_pStock->AddBox(Box()), 0);
}

// A load naming a cell that no rack of the stock has is refused, not taken and lost: it stays
// with the one that offered it, held by nothing of the stock.
TEST_F(StockTest, ALoadForACellNoRackHasStaysWithWhoOfferedIt)
{
    AddRack();
    AddRack(); // banks 1 and 2 of 4 bays and 3 levels
    const struct
    {
        int nBank, nBay, nLevel;
    } aCases[] = {{3, 1, 1}, {2, 5, 1}, {2, 1, 4}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nBank << "-" << c.nBay << "-" << c.nLevel);
        CGLBox* pBox = Box();
        pBox->SetLocation(c.nBank, c.nBay, c.nLevel);
        EXPECT_EQ(m_pStock->AddBox(pBox), 0);
        EXPECT_EQ(pBox->GetParentDevice(), nullptr);
        for (CGLElement* pRack : m_pStock->GetWorkList())
            EXPECT_TRUE(pRack->GetWorkList().empty());
        EXPECT_EQ(m_doc.FindElement(pBox->GetName()), pBox);
    }
}

// Switching the loads off on the stock's sheet hides them in every rack, and on again shows them.
TEST_F(StockTest, ThePalletVisibleSwitchReachesEveryRack)
{
    std::vector<CGLRack*> racks = {AddRack(), AddRack()};
    CPropertyList list;
    m_pStock->GetStandardProperties(list);
    const CGLElementParamProperty* pSwitch = nullptr;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->GetName() == "PalletVisible")
            pSwitch = list.GetAt(i);
    ASSERT_NE(pSwitch, nullptr);
    for (const int bShown : {0, 1})
    {
        SCOPED_TRACE(bShown);
        ASSERT_TRUE(pSwitch->SetNumber(m_pStock, bShown));
        EXPECT_EQ(m_pStock->GetPalletVisible(), bShown);
        for (CGLRack* pRack : racks)
            EXPECT_EQ(pRack->GetShowMark1(), bShown) << pRack->GetName();
    }
}

TEST_F(StockTest, FirstStockedLocationAndRacksInTurn)
{
    CGLRack* pFirst = AddRack();
    AddRack();
    int bMerged = 0;
    // Only other loads: the first empty cell.
    ASSERT_TRUE(m_pStock->AddBoxToLocation(Box(), 1, 1, 1, &bMerged));
    EXPECT_EQ(m_pStock->FindFirstStockedLocation(), "01-02-01");
    auto* pPallet = new CGLPallet;
    pPallet->SetDocument(&m_doc);
    m_doc.AddElement(pPallet, true);
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 2, 3, 2, &bMerged));
    EXPECT_EQ(m_pStock->FindFirstStockedLocation(), "02-03-02");
    pFirst->SetAutoPalletGeneration(1);
    EXPECT_EQ(m_pStock->FindFirstStockedLocation(), "01-02-01");

    std::vector<int> banks;
    for (int i = 0; i < 4; ++i)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        ASSERT_TRUE(m_pStock->FindEmptyCellInRacks(&nBank, &nBay, &nLevel, 1));
        banks.push_back(nBank);
    }
    EXPECT_EQ(banks, (std::vector<int>{1, 2, 1, 2}));
}

// A rack whose every cell holds only other loads has no stocked cell and no empty one: the first
// location is the stock's first address.
TEST_F(StockTest, RacksFullOfOtherLoadsGiveTheFirstAddress)
{
    AddRack();
    int bMerged = 0;
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
        for (int nBay = 1; nBay <= 4; ++nBay)
            ASSERT_TRUE(m_pStock->AddBoxToLocation(Box(), 1, nBay, nLevel, &bMerged));
    ASSERT_EQ(m_pStock->GetRackCellState(1, 4, 3), 7);
    EXPECT_EQ(m_pStock->FindFirstStockedLocation(), "01-01-01");
}

// Expected products that arrive are consumed and asked to be supplied: 10 expected of P, then 4
// arrive (a supply job for 4, 6 left), then 8 (the record goes, a supply job for the 6 it held).
// Nothing expected, nothing consumed: a delta of -3 there asks for nothing.
TEST_F(StockTest, ConsumedExpectedProductsAreAskedToBeSupplied)
{
    AddRack();
    CStockJobManager* pManager = Connect("JobRequestConnect6");
    m_pStock->SetMissingProductMode(1);
    ASSERT_EQ(m_pStock->AddMissingProduct(1, 1, 1, "P", -3, 0), 1);
    EXPECT_TRUE(pManager->m_Jobs.empty());
    ASSERT_EQ(m_pStock->AddMissingProduct(1, 1, 1, "P", 10, 0), 1);
    ASSERT_EQ(m_pStock->AddMissingProduct(1, 1, 1, "P", -4, 0), 1);
    int n = 0;
    ASSERT_EQ(m_pStock->GetMissingProduct(1, 1, 1, "P", &n), 1);
    EXPECT_EQ(n, 6);
    ASSERT_EQ(m_pStock->AddMissingProduct(1, 1, 1, "P", -8, 0), 1);
    EXPECT_EQ(m_pStock->GetMissingProduct(1, 1, 1, "P", &n), 0);
    ASSERT_EQ(pManager->m_Jobs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const CJobInfo& job = *pManager->m_Jobs[i];
        EXPECT_EQ(job.m_nQuantity, i == 0 ? 4 : 6) << i;
        EXPECT_EQ(job.m_strExtraText, "P") << i;
        EXPECT_EQ(job.m_strLocation, "01-01-01") << i;
        EXPECT_EQ(job.m_nDetailType, 3) << i;
    }
}

// A new run starts afresh: the reports and instructions the stock held are gone, the workers it
// counted inside are forgotten (the one that enters first is admitted again), and empty cells
// are handed out from the first rack again.
TEST_F(StockTest, ARunResetForgetsReportsWorkersAndTheLastRack)
{
    AddRack();
    AddRack();
    Connect("JobRequestConnect5");
    auto* pPallet = new CGLPallet;
    pPallet->SetDocument(&m_doc);
    m_doc.AddElement(pPallet, true);
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 2, 1, 1, &bMerged));
    ASSERT_TRUE(m_pStock->RequestEmptyPalletRemoval(2, 1, 1, 1, "W"));
    m_pStock->ReceiveTransportInstruction(ShipPallet(2, 1, 1));
    ASSERT_EQ(m_pStock->GetMessageList().size(), 2u);
    CTestElement w1("W1"), w2("W2");
    m_pStock->SetAccessLimit(1);
    ASSERT_TRUE(m_pStock->EnterStock(&w1));
    ASSERT_TRUE(m_pStock->EnterStock(&w2));
    ASSERT_TRUE(m_pStock->IsOverAccessLimit(&w2));
    int nBank = 0, nBay = 0, nLevel = 0;
    ASSERT_TRUE(m_pStock->FindEmptyCellInRacks(&nBank, &nBay, &nLevel, 0));
    ASSERT_EQ(nBank, 1);

    ASSERT_EQ(m_pStock->ResetForRun(), 1);
    EXPECT_TRUE(m_pStock->GetMessageList().empty());
    EXPECT_FALSE(m_pStock->LeaveStock(&w1)) << "no longer counted inside";
    ASSERT_TRUE(m_pStock->EnterStock(&w2));
    EXPECT_FALSE(m_pStock->IsOverAccessLimit(&w2));
    nBank = 0;
    ASSERT_TRUE(m_pStock->FindEmptyCellInRacks(&nBank, &nBay, &nLevel, 0));
    EXPECT_EQ(nBank, 1) << "the first rack again, not the one after the last";
}

// Emptying the racks for a new initial inventory takes their loads out of the model and no more:
// a worker's hold on a cell, and a carrousel's turning bins, stay as they were.
TEST_F(StockTest, EmptyingTheRacksForTheInventoryTakesOnlyTheirLoads)
{
    CGLRack* pRack = AddRack();
    pRack->SetMaxOfAccess(1);
    CTestElement worker("W1");
    ASSERT_EQ(pRack->RequestAccess(&worker, "01-02-01", nullptr, nullptr, 0), 1);
    int bMerged = 0;
    CGLBox* pBox = Box();
    const std::string strBox = pBox->GetName();
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pBox, 1, 2, 1, &bMerged));
    CGLCarrousel* pCar = AddCarrousel();
    ASSERT_NE(pCar, nullptr);
    // A cell reserved for a load on its way is turned in once the stock can ask for storage.
    ASSERT_EQ(pCar->ReserveCell(1, 1), 1);
    Connect("JobRequestConnect1");
    Step();
    const int nTurning = pCar->GetStratumState(1)->m_nState;
    ASSERT_NE(nTurning, 0);

    m_pStock->ClearRackContents();
    m_pStock->RebuildRackCells();
    EXPECT_EQ(m_doc.FindElement(strBox), nullptr);
    EXPECT_EQ(m_pStock->GetRackCellState(1, 2, 1), 1);
    EXPECT_EQ(pRack->GetAccessEntryCount(), 1);
    EXPECT_EQ(pCar->GetStratumState(1)->m_nState, nTurning);
}

// ---- Requests and reports ----

TEST_F(StockTest, StorageRequestsGoOutLevelByLevelOncePerEmptyCell)
{
    CGLRack* pRack = AddRack();
    CStockJobManager* pManager = Connect("JobRequestConnect1");
    m_pStock->SetJobRequestGrp("G1");
    Step();
    std::vector<std::string> expected;
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
        for (int nBay = 1; nBay <= 4; ++nBay)
            expected.push_back("01-0" + std::to_string(nBay) + "-0" + std::to_string(nLevel));
    EXPECT_EQ(pManager->Locations(), expected);
    // Every request: the stock names itself and its group, kind 1, priority 0, no load, no
    // quantity, no texts.
    for (const auto& pJob : pManager->m_Jobs)
    {
        EXPECT_EQ(pJob->m_strRequesterName, m_pStock->GetName());
        EXPECT_EQ(pJob->m_strJobRequestGroup, "G1");
        EXPECT_EQ(std::make_tuple(pJob->m_nJobKind, pJob->m_nPriority, pJob->m_nQuantity),
                  std::make_tuple(1, 0, 0));
        EXPECT_EQ(pJob->m_strLoadName, "");
        EXPECT_EQ(pJob->m_strExtraText, "");
    }
    Step();
    EXPECT_EQ(pManager->m_Jobs.size(), 12u);

    // Storing clears nothing; emptying the cell asks for it again.
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(Box(), 1, 2, 1, &bMerged));
    Step();
    EXPECT_EQ(pManager->m_Jobs.size(), 12u);
    ASSERT_NE(m_pStock->TakeLoadFromCell(1, 2, 1), nullptr);
    ASSERT_EQ(pManager->m_Jobs.size(), 13u);
    EXPECT_EQ(pManager->m_Jobs.back()->m_strLocation, "01-02-01");

    // The top level stays out when it is disabled.
    CGLRack* pSecond = AddRack();
    pSecond->SetDisableMaxLevel(1);
    Step();
    EXPECT_EQ(pManager->m_Jobs.size(), 13u + 8u);
    EXPECT_EQ(pManager->m_Jobs.back()->m_strLocation, "02-04-02");
    (void)pRack;
}

// A carrousel of a stock turns a bin towards its in point for a store only while the stock has
// someone to ask for storage: without JobRequestConnect1 the step asks no cell into reach.
TEST_F(StockTest, ACarrouselTurnsForStorageOnlyWithAStorageJobManager)
{
    CGLCarrousel* pCar = AddCarrousel();
    ASSERT_NE(pCar, nullptr);
    // The first cell is reserved for a load on its way: not one to request, but one to bring in.
    ASSERT_EQ(pCar->ReserveCell(1, 1), 1);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(pCar->GetStratumState(1)->m_nState, 0);
    Connect("JobRequestConnect1");
    Step();
    EXPECT_NE(pCar->GetStratumState(1)->m_nState, 0);
}

// A worker delivering into a carrousel cell that holds a pallet of loose goods (its starting
// stock) asks until the bin stands at the in point and then stores its carton there. The
// stock's own storage requests turn no bin to such a cell: they go for the first empty cell.
TEST_F(StockTest, ACarrouselBringsACellWithAPalletInForAWorkersStore)
{
    CGLCarrousel* pCar = AddCarrousel();
    ASSERT_NE(pCar, nullptr);
    const int nBank = pCar->GetBank();
    CGLStockPalletManager manager;
    std::string strPallet;
    const int nPallet = m_doc.NewElementName("PALLET_OF_BARA_", strPallet);
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, strPallet, nPallet, &m_doc, nullptr);
    m_doc.AddElement(pPallet, true);
    pPallet->SetParentLink(&manager);
    int bMerged = 0;
    ASSERT_EQ(pCar->AddBoxToCell(pPallet, 1, 1, &bMerged), 1);
    ASSERT_EQ(m_pStock->GetRackCellState(nBank, 1, 1), 3);

    // The worker's question, once a step, while the carrousel turns.
    int nSteps = 0;
    while (m_pStock->IsCellReadyToStore(nBank, 1, 1) == 0 && nSteps < 2000)
    {
        pCar->TransferStep(0.1f, 0, nullptr);
        ++nSteps;
    }
    ASSERT_LT(nSteps, 2000);
    EXPECT_GT(nSteps, 0);
    EXPECT_NEAR(pCar->GetBinPosition(pCar->GetBinOfBay(1), 1), pCar->GetInPoint(1), 0.01f);
    CGLBoxOfCarton* pCarton = Carton("P", 3);
    pCarton->SetParentLink(Box()); // carried by the worker
    EXPECT_EQ(m_pStock->AddBoxToLocation(pCarton, nBank, 1, 1, &bMerged), 1);
    EXPECT_EQ(pCar->GetStratumState(1)->m_nState, 0);

    Connect("JobRequestConnect1");
    Step();
    EXPECT_NE(pCar->GetStratumState(1)->m_nState, 0);
    EXPECT_EQ(pCar->GetStratumState(1)->m_nValue1, pCar->GetBinOfBay(2));
}

TEST_F(StockTest, ShippingHandlesOneInstructionPerStep)
{
    AddRack();
    CStockJobManager* pManager = Connect("JobRequestConnect7");
    int bMerged = 0;
    CGLBox* pA = Box();
    CGLBox* pB = Box();
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pA, 1, 1, 1, &bMerged));
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pB, 1, 2, 1, &bMerged));
    m_pStock->ReceiveTransportInstruction(ShipPallet(1, 1, 1));
    CMessage* pLast = ShipPallet(1, 2, 1);
    pLast->SetBoolParam("bBatchLast", 1);
    m_pStock->ReceiveTransportInstruction(pLast);
    m_pStock->ReceiveTransportInstruction(ShipPallet(1, 3, 1)); // an empty cell: dropped
    Step();
    ASSERT_EQ(pManager->m_Jobs.size(), 1u);
    // The shipping job names its load; it asks for no quantity and carries no extra text.
    EXPECT_EQ(pManager->m_Jobs[0]->m_strLoadName, pA->GetName());
    EXPECT_EQ(pManager->m_Jobs[0]->m_nQuantity, 0);
    EXPECT_EQ(pManager->m_Jobs[0]->m_strExtraText, "");
    EXPECT_EQ(pA->GetBarCode(), "BC9");
    EXPECT_EQ(m_pStock->GetMessageList().size(), 2u);
    Step();
    Step();
    EXPECT_EQ(pManager->m_Jobs.size(), 2u);
    EXPECT_TRUE(m_pStock->GetMessageList().empty());
    EXPECT_EQ(std::make_pair(pA->IsLoadMark1(), pB->IsLoadMark1()), std::make_pair(0, 1));
}

// The load to ship takes the instruction's texts and numbers first; its job then carries them.
// Only a purpose with one of the bits 2, 4 and 8 brings the batch and sequence ids along.
TEST_F(StockTest, AShippedLoadTakesTheInstructionsValuesBeforeItsJobIsMade)
{
    AddRack();
    CStockJobManager* pManager = Connect("JobRequestConnect7");
    struct
    {
        int nPurpose;
        const char* pszBatchID;
        const char* pszSeqID;
    } const cases[] = {{2, "B", "S"}, {4, "B", "S"}, {8, "B", "S"}, {1, "OLD", ""}, {0, "OLD", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nPurpose);
        CGLBox* pLoad = Box();
        pLoad->SetBatchID("OLD");
        int bMerged = 0;
        ASSERT_TRUE(m_pStock->AddBoxToLocation(pLoad, 1, 1, 1, &bMerged));
        CMessage* pShip = ShipPallet(1, 1, 1);
        pShip->SetStringParam("m_strGroup", "G");
        pShip->SetStringParam("m_strPalletDestination", "DEST");
        pShip->SetStringParam("m_strShiwakeCode", "SW");
        pShip->SetIntParam("m_nPurpose", c.nPurpose);
        pShip->SetStringParam("BatchID", "B");
        pShip->SetStringParam("SeqID", "S");
        pShip->SetIntParam("m_nDepalltizeCount", 3);
        m_pStock->ReceiveTransportInstruction(pShip);
        const std::size_t nBefore = pManager->m_Jobs.size();
        Step();
        ASSERT_EQ(pManager->m_Jobs.size(), nBefore + 1);
        const CJobInfo& job = *pManager->m_Jobs.back();
        EXPECT_EQ(job.m_strLoadName, pLoad->GetName());
        EXPECT_EQ(job.m_strLocation, "01-01-01");
        EXPECT_EQ(job.m_strBatchID, c.pszBatchID);
        EXPECT_EQ(std::make_tuple(job.m_strBarCode, job.m_strDestination, job.m_strShiwakeCode),
                  std::make_tuple(std::string("BC9"), std::string("DEST"), std::string("SW")));
        EXPECT_EQ(pLoad->m_strGroup, "G");
        EXPECT_EQ(pLoad->m_nPurpose, c.nPurpose);
        EXPECT_EQ(pLoad->GetSeqID(), c.pszSeqID);
        EXPECT_EQ(pLoad->GetDepalletizeCount(), 3);
        EXPECT_TRUE(m_pStock->GetMessageList().empty());
        ASSERT_EQ(m_pStock->TakeLoadFromCell(1, 1, 1), pLoad); // the next case ships another
    }
}

TEST_F(StockTest, EmptyPalletsReportsAndPickJobs)
{
    CGLRack* pRack = AddRack();
    auto* pPallet = new CGLPallet;
    pPallet->SetDocument(&m_doc);
    m_doc.AddElement(pPallet, true);
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));

    // Without a job manager nothing is requested.
    EXPECT_FALSE(m_pStock->RequestEmptyPalletRemoval(1, 1, 1, 1, "W"));
    CStockJobManager* p5 = Connect("JobRequestConnect5");
    EXPECT_TRUE(m_pStock->RequestEmptyPalletRemoval(1, 1, 1, 1, "W"));
    ASSERT_EQ(p5->m_Jobs.size(), 1u);
    ASSERT_EQ(m_pStock->GetMessageList().size(), 1u);
    const CMessage* pReport = m_pStock->GetMessageList().front();
    EXPECT_EQ(pReport->GetCommand(), "REPORT_REMOVE_EMPTY_PALLET");
    EXPECT_EQ(pReport->GetStringParam("MAN_NAME"), "W");
    EXPECT_EQ(pReport->GetIntParam("BAY"), 1);
    // Taking the pallet closes the report.
    EXPECT_EQ(m_pStock->TakeLoadFromCell(1, 1, 1), pPallet);
    EXPECT_TRUE(m_pStock->GetMessageList().empty());

    // Direct mode: the pallet is timed out in its cell, nothing is requested.
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));
    m_pStock->SetDirectEmptyPalletDelete(1);
    EXPECT_FALSE(m_pStock->RequestEmptyPalletRemoval(1, 1, 1, 1, "W"));
    EXPECT_EQ(p5->m_Jobs.size(), 1u);
    EXPECT_NE(pRack->GetCellFlags(1, 1) & RACK_CELL_PALLET_REMOVAL, 0);

    // A plain stock never keeps a stock report.
    EXPECT_FALSE(m_pStock->ReportStockState(1, 2, 1, "OK", "W"));
    EXPECT_FALSE(m_pStock->ReportStockState(1, 1, 1, "OK", "W"));
    EXPECT_TRUE(m_pStock->GetMessageList().empty());

    // A pick job without its connection drops the row it was given (leak-checked under ASan).
    EXPECT_FALSE(m_pStock->RequestPickJob(1, 1, 1, "P", 3, new CStringArray, nullptr));
    CStockJobManager* p6 = Connect("JobRequestConnect6");
    ASSERT_TRUE(m_pStock->RequestPickJob(1, 1, 1, "P", 3, new CStringArray, nullptr));
    ASSERT_TRUE(m_pStock->RequestSupplyJob("Q", 2, 1, 2, 1));
    ASSERT_EQ(p6->m_Jobs.size(), 2u);
    EXPECT_EQ(p6->m_Jobs[0]->m_nQuantity, 3);
    EXPECT_NE(p6->m_Jobs[0]->m_pRecordData, nullptr);
    EXPECT_EQ(p6->m_Jobs[1]->m_strExtraText, "Q");

    CStockJobManager* p4 = Connect("JobRequestConnect4");
    ASSERT_TRUE(m_pStock->RequestReplenishmentRecord(1, 3, 2, "PX"));
    const CJobInfo& job = *p4->m_Jobs.back();
    // A pick, a supply and a replenishment go to their manager's first command list; their
    // detail type tells them apart: 1 pick, 3 supply, 2 replenishment.
    struct
    {
        const CJobInfo* pJob;
        int nDetailType;
    } const aKinds[] = {{p6->m_Jobs[0].get(), 1}, {p6->m_Jobs[1].get(), 3}, {&job, 2}};
    for (const auto& c : aKinds)
    {
        SCOPED_TRACE(c.nDetailType);
        EXPECT_EQ(std::make_pair(c.pJob->m_nJobKind, c.pJob->m_nDetailType),
                  std::make_pair(1, c.nDetailType));
    }
    ASSERT_NE(job.m_pRecordData, nullptr);
    ASSERT_EQ(job.m_pRecordData->m_aTexts.size(), 24u);
    EXPECT_EQ(job.m_pRecordData->m_aTexts[8], "PX");
    EXPECT_EQ(job.m_pRecordData->m_aTexts[3], "01-03-02");
}

// ---- Archive and type defaults ----

TEST_F(StockTest, RecordKeepsSettingsAndPendingReports)
{
    AddRack();
    m_pStock->SetLocationPrefix("Z");
    m_pStock->SetAccessLimit(2);
    m_pStock->SetEmptyPalletDeleteTime(7.5f);
    m_pStock->SetJobRequestGrp("G1");
    for (int i = 1; i <= 3; ++i)
        m_pStock->ReceiveTransportInstruction(ShipPallet(1, i, 1));

    CArchive out;
    out.m_pElementDocument = &m_doc;
    out.WriteObject(m_pStock);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &m_doc;
    std::unique_ptr<CGLStock> pRead(static_cast<CGLStock*>(in.ReadObject(RUNTIME_CLASS(CGLStock))));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetLocationPrefix(), "Z");
    EXPECT_EQ(pRead->GetAccessLimit(), 2);
    EXPECT_FLOAT_EQ(pRead->GetEmptyPalletDeleteTime(), 7.5f);
    EXPECT_EQ(pRead->GetJobRequestGrp(), "G1");
    ASSERT_EQ(pRead->GetMessageList().size(), 3u);
    EXPECT_EQ(pRead->GetMessageList()[2]->GetIntParam("Bay"), 3);

    // A newer record is an archive error.
    CStockRecordWriter newer;
    newer.m_fields = [](CArchive& ar) { ar << std::int32_t{24}; };
    CArchive outNewer;
    outNewer.WriteObject(&newer);
    CArchive inNewer(outNewer.GetBuffer());
    EXPECT_THROW(inNewer.ReadObject(RUNTIME_CLASS(CGLStock)), CArchiveException);
    for (CObject* p : inNewer.GetLoadedObjects())
        delete p;
}

// Versions 19, 17 and 10: the fields up to that version, with the dropped word of versions
// below 20; version 10 ends with the rack bay count (the missing-product switch came with 11).
TEST_F(StockTest, OlderRecordsKeepTheirDefaultsAndTheirOwnReadings)
{
    for (int nVersion : {19, 17, 10})
    {
        CStockRecordWriter old;
        old.SetShowMark1(0);
        old.m_fields = [nVersion](CArchive& ar)
        {
            ar << std::int32_t{nVersion};
            for (float f : {9.0f, 0.02f, 7.0f, 1.0f, 1.0f, 1.0f})
                ar << f;
            for (std::int32_t n : {0, 0, 99, 2, 5, 3, 10})
                ar << n; // last rack, area, the dropped word, spans, cells, levels, bays
            for (float f : {1.2f, 1.1f, 1.1f, 2.2f, 0.05f, 0.3f, 1.0f})
                ar << f;
            for (std::int32_t n : {3, 4, 3, 1})
                ar << n;
            ar << std::string("G");
            ar.WriteObjectList(std::vector<CObject*>{});
            ar << std::int32_t{0} << 5.0f;
            // Versions 6 to 14 add one word each: pass-through, two reserved words, virtual
            // stock, rack bay count, missing products, a reserved word, pallets and access. The
            // bay count is not the default 12, so that a version 10 record shows it is read.
            const std::int32_t words[] = {1, 0, 0, 0, 14, 1, 0, 1, 1};
            for (int v = 6; v <= std::min(nVersion, 14); ++v)
                ar << words[v - 6];
            if (nVersion < 15)
                return;
            ar << std::string("P");
            for (std::int32_t n : {0, 0, 17})
                ar << n;
            if (nVersion >= 18)
                ar << std::int32_t{1};
            if (nVersion >= 19)
            {
                for (int k = 0; k < 8; ++k)
                    ar << 0.0;
                ar << std::int32_t{7};
                ar << std::string("AREA");
                ar << std::int32_t{0};
            }
        };
        CArchive out;
        out.WriteObject(&old);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLStock> pRead(
            static_cast<CGLStock*>(in.ReadObject(RUNTIME_CLASS(CGLStock))));
        ASSERT_NE(pRead, nullptr) << nVersion;
        EXPECT_EQ(pRead->GetBayCountOfLayout(), 10) << nVersion; // read after the dropped word
        EXPECT_FLOAT_EQ(pRead->GetRackLength(), 1.2f);
        EXPECT_EQ(pRead->GetLocationPrefix(), nVersion >= 15 ? "P" : "") << nVersion;
        EXPECT_EQ(pRead->GetRackBayCount(), 14) << nVersion;
        EXPECT_EQ(pRead->IsMissingProductMode(), nVersion >= 11 ? 1 : 0) << nVersion;
        EXPECT_EQ(pRead->GetRackDepthCount(), 6);
        EXPECT_EQ(pRead->GetFlowRackBarrier(), 0);
        EXPECT_EQ(pRead->GetShowLoads(), nVersion >= 18 ? 1 : 0) << nVersion;
    }
}

// A version 23 record, field by field with a value of its own each: every field lands where it
// belongs, and the stock writes the same bytes again.
TEST_F(StockTest, CurrentRecordReadsEveryFieldInItsPlaceAndWritesItBack)
{
    CStockRecordWriter rec;
    rec.SetLength(9.0f);
    rec.SetWidth(7.0f);
    rec.SetHeight(0.03f);
    rec.m_fCycleTime = 5.0f;
    rec.m_fields = [](CArchive& ar)
    {
        ar << std::int32_t{23};
        for (float f : {9.0f, 0.03f, 7.0f, 1.5f, 1.25f, 2.0f})
            ar << f; // Length, Height, Width, grid width, rack space, rack count
        for (std::int32_t n : {4, 6, 2, 5, 3, 10})
            ar << n; // last rack, area, spans, cells per span, levels, bays
        for (float f : {1.2f, 1.6f, 1.4f, 2.5f, 0.06f, 1.6f * 0.25f, 2.0f})
            ar << f; // rack length, height, width, separation, bar, beam height, scale
        for (std::int32_t n : {3, 4, 5, 2})
            ar << n; // rack spans, cells per span, levels, stock kind
        ar << std::string("GRP");
        ar.WriteObjectList(std::vector<CObject*>{});
        ar << std::int32_t{1} << 6.5f; // direct empty-pallet removal, its delay
        for (std::int32_t n : {0, 11, 12, 1, 13, 1, 14, 0, 0})
            ar << n; // pass-through, two reserved, virtual stock, bays, missing, reserved, pallets,
                     // access switch
        ar << std::string("PFX");
        for (std::int32_t n : {3, 15, 16, 0})
            ar << n; // in/out answer, two reserved, show loads
        for (int k = 0; k < 4; ++k)
            ar << 10.0 + k << 20.0 + k;
        ar << std::int32_t{7} << std::string("AREA") << std::int32_t{0};
        ar << std::int32_t{4} << std::int32_t{1} << 0.2f << std::int32_t{2};
        ar << std::string("RACK_9") << std::int32_t{5};
        CLocalMatrixCalculator().Serialize(ar);
    };
    CArchive out;
    out.WriteObject(&rec);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLStock> pRead(static_cast<CGLStock*>(in.ReadObject(RUNTIME_CLASS(CGLStock))));
    ASSERT_NE(pRead, nullptr);
    const CGLStock& s = *pRead;
    EXPECT_EQ(std::vector<float>({s.GetStockLength(), s.GetStockHeight(), s.GetStockWidth(),
                                  s.GetStockGridWidth(), s.GetRackSpace(), s.GetRackCount()}),
              std::vector<float>({9.0f, 0.03f, 7.0f, 1.5f, 1.25f, 2.0f}));
    EXPECT_EQ(std::vector<int>({s.GetLastRackNumber(), s.GetAreaNumber(), s.GetBayCountOfLayout()}),
              std::vector<int>({4, 6, 10}));
    EXPECT_EQ(std::vector<float>({s.GetRackLength(), s.GetRackHeight(), s.GetRackWidth(),
                                  s.GetRackSeparation(), s.GetRackBarDiameter(), s.GetRackScale()}),
              std::vector<float>({1.2f, 1.6f, 1.4f, 2.5f, 0.06f, 2.0f}));
    EXPECT_EQ(std::vector<int>({s.GetRackSpanCount(), s.GetRackSpanCellCount(),
                                s.GetRackLevelCount(), s.GetRackStockKubun()}),
              std::vector<int>({3, 4, 5, 2}));
    EXPECT_EQ(s.GetJobRequestGrp(), "GRP");
    EXPECT_EQ(s.GetDirectEmptyPalletDelete(), 1);
    EXPECT_FLOAT_EQ(s.GetEmptyPalletDeleteTime(), 6.5f);
    EXPECT_EQ(
        std::vector<int>({s.GetStockPassThrough(), s.IsVirtualStockMode(), s.GetRackBayCount(),
                          s.IsMissingProductMode(), s.GetPalletVisible(), s.GetForcAccessLimit()}),
        std::vector<int>({0, 1, 13, 1, 0, 0}));
    EXPECT_EQ(s.GetLocationPrefix(), "PFX");
    EXPECT_EQ(s.GetInOutAnswer(), 3);
    EXPECT_EQ(s.GetShowLoads(), 0);
    EXPECT_EQ(std::vector<double>(s.GetOutlineX(), s.GetOutlineX() + 4),
              std::vector<double>({10.0, 11.0, 12.0, 13.0}));
    EXPECT_EQ(std::vector<double>(s.GetOutlineZ(), s.GetOutlineZ() + 4),
              std::vector<double>({20.0, 21.0, 22.0, 23.0}));
    EXPECT_EQ(pRead->GetAreaName(), "AREA");
    EXPECT_EQ(pRead->GetProcessPriority(), 7); // the area code
    EXPECT_EQ(s.GetAreaOutline(), 0);
    EXPECT_EQ(std::vector<int>({s.GetRackDepthCount(), s.GetFlowRackBarrier(), s.GetFlowRackMode(),
                                s.GetAccessLimit()}),
              std::vector<int>({4, 1, 2, 5}));
    EXPECT_FLOAT_EQ(s.GetRackSlopeHeight(), 0.2f);

    CArchive again;
    again.WriteObject(pRead.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// The stock's properties: the element's common set (which keeps no second or third colour) with
// its Length, Height and Width standing for the stock's, then the stock's own, each of its kind
// and bound to its own setting: numbers given in the list's order come back in that order.
TEST_F(StockTest, PropertiesNameEverySettingInOrderOfItsKind)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : GetClassProperties(m_pStock))
        lines.push_back(p->GetName() + " " + PropertyKindName(p));
    const std::vector<std::string> own = {"StockGridWidth length",
                                          "RackSpace length",
                                          "RackCount float",
                                          "RackLength length",
                                          "RackHeight length",
                                          "RackWidth length",
                                          "RackSeparation length",
                                          "RackBarDiameter length",
                                          "AreaNumber int",
                                          "RackSpanCount int",
                                          "RackSpanCellCount int",
                                          "RackLevelCount int",
                                          "RackStockKubun int",
                                          "StockPassThrough int",
                                          "MaxOfAccess int",
                                          "JobRequestGrp text",
                                          "Floor int",
                                          "RackSlopeHeight length",
                                          "FlowRackMode int",
                                          "RackDepthCount int",
                                          "EmptyPalletDeleteTime time"};
    ASSERT_GE(lines.size(), own.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(lines.end() - static_cast<long>(own.size()),
                                                 lines.end())),
              JoinLines(own));
    for (const char* psz : {"Length length", "Height length", "Width length"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), psz), 1) << psz;
    for (const std::string& s : lines)
        EXPECT_TRUE(s.rfind("Color2", 0) != 0 && s.rfind("Color3", 0) != 0) << s;

    GiveDistinctNumbers(*m_pStock, 1.0, 0.5);
    // The common set's three sizes come first, in the order Length, Height, Width.
    const float aInOrder[] = {m_pStock->GetStockLength(),     m_pStock->GetStockHeight(),
                              m_pStock->GetStockWidth(),      m_pStock->GetStockGridWidth(),
                              m_pStock->GetRackSpace(),       m_pStock->GetRackCount(),
                              m_pStock->GetRackLength(),      m_pStock->GetRackHeight(),
                              m_pStock->GetRackWidth(),       m_pStock->GetRackSeparation(),
                              m_pStock->GetRackBarDiameter(), m_pStock->GetRackSlopeHeight()};
    for (std::size_t i = 1; i < std::size(aInOrder); ++i)
        EXPECT_LT(aInOrder[i - 1], aInOrder[i]) << i;
    EXPECT_FLOAT_EQ(m_pStock->GetLength(), m_pStock->GetStockLength());
    EXPECT_FLOAT_EQ(m_pStock->GetWidth(), m_pStock->GetStockWidth());
}

// The standard sheet: the stock's dimensions first and the rack cell's right after them, the
// element's standard set without its second and third colour, speed and bar code, then the delay
// of empty pallets and the two switches.
TEST_F(StockTest, StandardSheetGroupsTheAreaAndTheRackCell)
{
    CPropertyList list;
    m_pStock->GetStandardProperties(list);
    std::vector<std::string> top;
    for (int i = 0; i < list.GetCount(); ++i)
        top.push_back(list.GetAt(i)->GetName() + " " + PropertyKindName(list.GetAt(i)));
    for (const char* psz : {"Color2", "Color3", "Speed", "BarCode"})
        EXPECT_EQ(std::count_if(top.begin(), top.end(),
                                [psz](const std::string& s) { return s.rfind(psz, 0) == 0; }),
                  0)
            << psz;
    EXPECT_EQ(std::count(top.begin(), top.end(), "Dimention group"), 1);
    ASSERT_GE(top.size(), 5u);
    EXPECT_EQ(JoinLines(std::vector<std::string>(top.begin(), top.begin() + 2)),
              JoinLines({"Dimention group", "Dimention-RackCell group"}));
    EXPECT_EQ(
        JoinLines(std::vector<std::string>(top.end() - 3, top.end())),
        JoinLines({"EmptyPalletDeleteTime time", "PalletVisible bool", "ForcAccessLimit bool"}));
    // Numbers given in order come back in the order of the settings each entry stands for.
    struct SGroup
    {
        int nAt;
        std::vector<std::string> names;
        std::vector<float (CGLStock::*)() const> fields;
    };
    const SGroup aGroups[] = {
        {0,
         {"Length", "Width", "RackSeparation", "BarDiameter", "SlopeHeight"},
         {&CGLStock::GetStockLength, &CGLStock::GetStockWidth, &CGLStock::GetRackSeparation,
          &CGLStock::GetRackBarDiameter, &CGLStock::GetRackSlopeHeight}},
        {1,
         {"Length", "Height", "Width"},
         {&CGLStock::GetRackLength, &CGLStock::GetRackHeight, &CGLStock::GetRackWidth}}};
    for (const SGroup& g : aGroups)
    {
        auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(list.GetAt(g.nAt));
        ASSERT_NE(pGroup, nullptr) << g.nAt;
        std::vector<std::string> names;
        double d = 1.0;
        for (int i = 0; i < pGroup->GetChildren().GetCount(); ++i)
        {
            CGLElementParamProperty* p = pGroup->GetChildren().GetAt(i);
            names.push_back(p->GetName());
            EXPECT_STREQ(PropertyKindName(p), "length") << p->GetName();
            EXPECT_TRUE(p->SetNumber(m_pStock, d)) << p->GetName();
            d += 0.5;
        }
        EXPECT_EQ(names, g.names);
        for (std::size_t i = 1; i < g.fields.size(); ++i)
            EXPECT_LT((m_pStock->*g.fields[i - 1])(), (m_pStock->*g.fields[i])()) << i;
    }
}

// Settings a record carries out of range are repaired when it is read: fewer than one rack row
// is one, and the flow-rack barrier always follows the flow-rack mode (2 and only 2).
TEST_F(StockTest, ARecordsOutOfRangeSettingsAreRepairedOnReading)
{
    struct SCase
    {
        float fRackCount;
        int nMode, bBarrier;
        float fReadCount;
        int bReadBarrier;
    };
    for (const SCase& c :
         {SCase{0.5f, 2, 0, 1.0f, 1}, SCase{-3.0f, 1, 1, 1.0f, 0}, SCase{2.5f, 3, 1, 2.5f, 0}})
    {
        m_pStock->SetRackCount(c.fRackCount);
        m_pStock->SetFlowRackMode(c.nMode);
        m_pStock->SetFlowRackBarrier(c.bBarrier);
        m_pStock->SetRackSeparation(0.0f);
        m_pStock->SetRackLength(-1.0f);
        std::unique_ptr<CGLStock> pRead(RoundTrip<CGLStock>(m_pStock, &m_doc, true));
        ASSERT_NE(pRead, nullptr);
        EXPECT_FLOAT_EQ(pRead->GetRackCount(), c.fReadCount) << c.fRackCount;
        EXPECT_EQ(pRead->GetFlowRackBarrier(), c.bReadBarrier) << c.nMode;
        EXPECT_FLOAT_EQ(pRead->GetRackSeparation(), 2.2f);
        EXPECT_FLOAT_EQ(pRead->GetRackLength(), 1.1f);
    }
}

// Type defaults out of range are repaired as well: a cell size below 0 is 1.1, an aisle not above
// 0 is 2.2, a bar below 0 is 0.05, a lane depth below 1 is 1; a cell width of exactly 0 stands.
TEST(CGLStockDefaults, OutOfRangeDefaultsAreRepaired)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Stock]\nRackCellLength=-2\n"
                                                  "RackCellHeight=-0.1\nRackCellWidth=0\n"
                                                  "RackSeperation=0\nRackBarDiameter=-0.5\n"
                                                  "RackDepthCount=0\n"));
    CGLStock stock;
    EXPECT_FLOAT_EQ(stock.GetRackLength(), 1.1f);
    EXPECT_FLOAT_EQ(stock.GetRackHeight(), 1.1f);
    EXPECT_FLOAT_EQ(stock.GetRackWidth(), 0.0f);
    EXPECT_FLOAT_EQ(stock.GetRackSeparation(), 2.2f);
    EXPECT_FLOAT_EQ(stock.GetRackBarDiameter(), 0.05f);
    EXPECT_EQ(stock.GetRackDepthCount(), 1);
    SetProfileFileName("");
}

// The first stock made with a profile that has no section "Stock" fills the section with its
// current values, every key in the order the stock reads them.
TEST(CGLStockDefaults, FirstStockFillsTheSectionInReadingOrder)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Other]\nA=1\n");
    SetProfileFileName(strProfile);
    {
        CGLStock stock;
    }
    SetProfileFileName("");
    std::ifstream file(strProfile);
    std::vector<std::string> lines;
    bool bInStock = false;
    for (std::string strLine; std::getline(file, strLine);)
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty() && strLine.front() == '[')
            bInStock = strLine == "[Stock]";
        else if (bInStock && !strLine.empty())
            lines.push_back(strLine);
    }
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "StockCellWidth=15.100000", "StockCellLength=15.100000", "RackCellLength=1.100000",
            "RackCellHeight=1.100000",  "RackCellWidth=1.100000",    "RackSeperation=2.200000",
            "RackBarDiameter=0.050000", "RackSpanCount=3",           "RackSpanCellCount=4",
            "RackLevelCount=3",         "RackBayCount=12",           "Color_1_Red=255",
            "Color_1_Green=63",         "Color_1_Blue=127",          "Form_1=1",
            "PalletVisible=TRUE",       "ForcAccessLimit=TRUE",      "RackDepthCount=6",
            "EmptyPalletDeleteTime=5",  "RackSlopeHeight=0.000000"}));
}

TEST(CGLStockDefaults, MissingSectionIsWrittenAndTheDeleteTimeIsWhole)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Other]\nA=1\n");
    SetProfileFileName(strProfile);
    {
        CGLStock stock;
        EXPECT_FLOAT_EQ(stock.GetRackSeparation(), 2.2f);
        stock.SetEmptyPalletDeleteTime(2.9f);
        stock.ExchangeProfileDefaults(1);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz :
         {"[Stock]", "RackSeperation=2.200000", "StockCellWidth=15.100000", "RackBayCount=12",
          "EmptyPalletDeleteTime=2", "PalletVisible=TRUE", "ForcAccessLimit=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    EXPECT_EQ(strText.find("EmptyPalletDeleteTime=2."), std::string::npos);
    {
        CGLStock stock;
        EXPECT_FLOAT_EQ(stock.GetEmptyPalletDeleteTime(), 2.0f);
    }
    SetProfileFileName("");
}

// ---- Picking, store places and locks ----

// A stock of two racks whose cells hold up to three loads.
class StockPickTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        for (int i = 0; i < 2; ++i)
            AddRack()->SetMaxLoadsPerCell(3);
    }
    // A pallet of loose goods with n pieces of the product, stored in the cell.
    CGLPalletOfBara* Store(int nBank, int nBay, int nLevel, int n,
                           const std::string& strProduct = "P")
    {
        auto* p = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        p->SetSize(1.0f, 1.0f, 1.0f);
        p->m_strBarCode = "PB" + std::to_string(++m_nPallets);
        p->AddBox(Carton(strProduct, n));
        int bMerged = 0;
        EXPECT_TRUE(m_pStock->AddBoxToLocation(p, nBank, nBay, nLevel, &bMerged));
        return p;
    }
    int m_nPallets = 0;
};

// A shipping controller names a stock's locations by its JobArea: what it counts there it can
// find by bar code and reserve, also when the stock's LocationPrefix differs.
TEST_F(StockPickTest, AShippingControllerCountsFindsAndReservesByTheStocksJobArea)
{
    m_pStock->SetAreaName("JA");
    m_pStock->SetLocationPrefix("LP");
    CGLPalletOfBara* pPallet = Store(1, 2, 1, 5);
    CGLShippingController controller;
    controller.m_strName = "SHIP";
    controller.SetDocument(&m_doc);
    controller.AddTarget(m_pStock);
    std::vector<std::string> locations;
    EXPECT_EQ(controller.CountStock("P", "", "", locations), 5);
    EXPECT_EQ(locations, std::vector<std::string>{"JA-01-02-01"});
    std::string strName;
    int nBank = 0, nBay = 0, nLevel = 0;
    ASSERT_TRUE(controller.FindByBarcode(pPallet->m_strBarCode, strName, nBank, nBay, nLevel));
    EXPECT_EQ(strName, "JA");
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(pPallet->GetFlagWord(0) & 1u, 1u) << "found with its reservation";
    pPallet->SetFlagWord(0, pPallet->GetFlagWord(0) & ~1u);

    // A stock check of the counted quantity reserves the pallet through the JobArea code.
    const std::string strPath = qpath::CreateTempFolder("stockorders") + "/order.xml";
    std::ofstream(strPath)
        << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
           "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/><Device-OutOrderSection><OrderInfo "
           "OrderMasterDevice=\"M\" OrderSubDevice=\"SHIP\" OrderKubun=\"02\"/><OrderList "
           "ID=\"L\" Group=\"G\"><Order ProductID=\"P\" Quantity=\"5\"/></OrderList>"
           "</Device-OutOrderSection></VemtoMind-DataFile>";
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(strPath));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    controller.SetPolling(0);
    ASSERT_EQ(controller.GetBatchNo("F"), 1);
    controller.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(pPallet->GetFlagWord(0) & 1u, 1u);
    controller.OnElementDeleted(m_pStock);
}

TEST_F(StockPickTest, LooseGoodsArePickedSmallestFirstAndASurplusIsReturned)
{
    CGLPalletOfBara* p4 = Store(1, 2, 1, 4);
    CGLPalletOfBara* p9 = Store(1, 2, 1, 9);
    CGLPalletOfBara* p2 = Store(1, 2, 1, 2);
    int nBank = 0, nBay = 0, nLevel = 0;
    EXPECT_EQ(m_pStock->FindPickLoad(0, 0, 0, "HASUU_CASE", "", "", 0, "P", &nBank, &nBay, &nLevel),
              p2);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(m_pStock->FindPickLoad(1, 1, 1, "HASUU_CASE", "", "", 0, "P", &nBank, &nBay, &nLevel),
              nullptr);

    CElementList list;
    int nCount = 0, nTotal = 0;
    CPickingReturnInfo ret;
    m_pStock->CollectPickLocations(1, 2, 1, "HASUU_CASE", "", "", "P", 15, list, &nCount, &nTotal,
                                   &ret);
    EXPECT_EQ(list, (CElementList{p2, p4, p9}));
    EXPECT_EQ(std::make_pair(nCount, nTotal), std::make_pair(3, 15));
    EXPECT_TRUE(ret.m_strText2.empty()); // nothing over
    const CElementList* pCell = m_pStock->FindCellList(1, 2, 1);
    EXPECT_TRUE(pCell == nullptr || pCell->empty());

    // 5 over loads of 2 and 4: both go, 1 over, and the return names the stock's last digits.
    m_pStock->m_strName = "STOCK_00012";
    CGLPalletOfBara* pSecond = Store(2, 3, 2, 4);
    Store(2, 3, 2, 2);
    list.clear();
    m_pStock->CollectPickLocations(2, 3, 2, "HASUU_CASE_WITH_RETURN", "", "", "P", 5, list, &nCount,
                                   &nTotal, &ret);
    EXPECT_EQ(std::make_pair(nCount, nTotal), std::make_pair(2, 6));
    EXPECT_EQ(list.back(), pSecond);
    EXPECT_EQ(ret.m_strText1, "P");
    EXPECT_EQ(ret.m_strText2, "STOCK_00012");
    EXPECT_EQ(ret.m_strText3, "12-02-03-02");
    EXPECT_EQ(std::make_pair(ret.m_nValue1, ret.m_nValue2), std::make_pair(4, 1));

    // The last two are the code page's bytes: a name ending in a double-byte character gives it.
    m_pStock->m_strName = "STOCK_東";
    Store(2, 3, 2, 4);
    Store(2, 3, 2, 2);
    list.clear();
    m_pStock->CollectPickLocations(2, 3, 2, "HASUU_CASE_WITH_RETURN", "", "", "P", 5, list, &nCount,
                                   &nTotal, &ret);
    EXPECT_EQ(ret.m_strText3, "東-02-03-02");
}

// Whole cases are complete folding containers of the product: in a cell the first in order; one
// level down the one whose pallet holds fewest; gathered until the pieces reach the need, taken
// into one carton, or handed out with the surplus of the last case for return.
TEST_F(StockPickTest, WholeCasesAreCompleteFoldingContainersOfTheProduct)
{
    int nCases = 0;
    // A folding container with n pieces of the product; 12 make it complete.
    auto container = [&](int n, const std::string& strProduct = "P")
    {
        auto* p = AddTo<CGLOricon>(m_doc, "ORICON_");
        p->SetSize(0.5f, 0.5f, 0.3f);
        p->m_strBarCode = "OC" + std::to_string(++nCases);
        CGLBoxOfCarton* pCarton = Carton(strProduct, n);
        pCarton->SetInnerPieces(6);
        pCarton->SetInnersPerOuter(2);
        p->AddBox(pCarton);
        return p;
    };
    auto store = [&](CGLElement* p, int nBank, int nBay, int nLevel)
    {
        int bMerged = 0;
        EXPECT_TRUE(m_pStock->AddBoxToLocation(p, nBank, nBay, nLevel, &bMerged));
    };
    CGLOricon* pShort = container(11);
    CGLOricon* pFirst = container(12);
    CGLOricon* pSecond = container(12);
    for (CGLOricon* p : {pShort, pFirst, pSecond})
        store(p, 1, 2, 1);
    store(container(12, "Q"), 1, 3, 1);
    int nBank = 0, nBay = 0, nLevel = 0;
    EXPECT_EQ(
        m_pStock->FindPickLoad(0, 0, 0, "FULL_CASE_ONLY", "", "", 0, "P", &nBank, &nBay, &nLevel),
        pFirst);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(
        m_pStock->FindPickLoad(1, 3, 1, "FULL_CASE_ONLY", "", "", 0, "P", &nBank, &nBay, &nLevel),
        nullptr);
    CElementList chosen;
    EXPECT_TRUE(m_pStock->CollectPickLoads(0, 0, 0, "FULL_CASE_ONLY", "", "", 0, "P", 20, &nBank,
                                           &nBay, &nLevel, chosen));
    EXPECT_EQ(chosen, (CElementList{pFirst, pSecond}));

    // One level down: the case on the pallet that holds fewest loads.
    auto* pCrowded = AddTo<CGLPallet>(m_doc, "PALLET_");
    auto* pSparse = AddTo<CGLPallet>(m_doc, "PALLET_");
    pCrowded->m_strBarCode = "PX";
    pSparse->m_strBarCode = "PY";
    pCrowded->AddBox(container(12));
    pCrowded->AddBox(container(12));
    CGLOricon* pAlone = container(12);
    pSparse->AddBox(pAlone);
    store(pCrowded, 2, 1, 1);
    store(pSparse, 2, 1, 1);
    EXPECT_EQ(
        m_pStock->FindPickLoad(2, 1, 1, "FULL_CASE_ONLY", "", "", 1, "P", &nBank, &nBay, &nLevel),
        pAlone);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({2, 1, 1}));

    // 20 pieces out of the cases of 12 and 12: one carton of 20, 4 left in the second case.
    CGLElement* pLoad = nullptr;
    int nSpare = 0, nTaken = 0;
    m_pStock->TakePickQuantity(1, 2, 1, "FULL_CASE_ONLY", "", 0, "P", 20, &pLoad, &nSpare, &nTaken);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(nTaken, 20);
    EXPECT_EQ(pCarton->GetQuantity(), 20);
    EXPECT_EQ(std::make_pair(pFirst->GetProductQuantity("P"), pSecond->GetProductQuantity("P")),
              std::make_pair(0, 4));

    // Handed out whole: two cases for 20, 4 over in the last case of 12.
    m_pStock->m_strName = "ST7";
    store(container(12), 2, 4, 1);
    store(container(12), 2, 4, 1);
    CElementList list;
    int nCount = 0, nTotal = 0;
    CPickingReturnInfo ret;
    m_pStock->CollectPickLocations(2, 4, 1, "FULL_CASE_ONLY", "", "", "P", 20, list, &nCount,
                                   &nTotal, &ret);
    EXPECT_EQ(std::make_pair(nCount, nTotal), std::make_pair(2, 24));
    EXPECT_EQ(ret.m_strText3, "T7-02-04-01");
    EXPECT_EQ(std::make_pair(ret.m_nValue1, ret.m_nValue2), std::make_pair(12, 4));
}

// The stock counts a product over its racks' stored loads: reserved loads and loads of another
// destination do not count, and each location is listed once under the stock's prefix.
TEST_F(StockPickTest, ProductCountOverTheRacksListsEachLocationOnce)
{
    m_pStock->SetLocationPrefix("ST");
    Store(1, 2, 1, 4);
    Store(1, 2, 1, 3);
    Store(2, 1, 2, 5);
    Store(2, 3, 1, 7, "Q");
    CGLPalletOfBara* pOther = Store(2, 4, 1, 6);
    pOther->m_strDestination = "ELSEWHERE";
    std::vector<std::string> list;
    EXPECT_EQ(m_pStock->CountProductInWorkLists("P", "", "", list), 18);
    EXPECT_EQ(list, (std::vector<std::string>{"ST-01-02-01", "ST-02-01-02", "ST-02-04-01"}));
    list.clear();
    EXPECT_EQ(m_pStock->CountProductInWorkLists("P", "ELSEWHERE", "", list), 6);
    EXPECT_EQ(list, (std::vector<std::string>{"ST-02-04-01"}));
}

TEST_F(StockPickTest, TakePickQuantityGathersOneCarton)
{
    CGLPalletOfBara* p9 = Store(1, 1, 1, 9);
    CGLPalletOfBara* p4 = Store(1, 1, 1, 4);
    CGLElement* pLoad = nullptr;
    int nSpare = 1, nTaken = 0;
    m_pStock->TakePickQuantity(0, 0, 0, "HASUU_CASE", "", 0, "P", 6, &pLoad, &nSpare, &nTaken);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad);
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(std::make_pair(nTaken, nSpare), std::make_pair(6, 0));
    EXPECT_EQ(pCarton->GetQuantity(), 6);
    EXPECT_EQ(p4->GetProductQuantity("P"), 0);
    EXPECT_EQ(p9->GetProductQuantity("P"), 7);
    const std::size_t nBefore = m_doc.GetElementCount();
    m_doc.DrainRemovalQueue(); // the second carton leaves after the step
    EXPECT_EQ(m_doc.GetElementCount(), nBefore - 1);
    EXPECT_TRUE(m_doc.IsInElementList(pCarton));

    m_pStock->TakePickQuantity(2, 1, 1, "HASUU_CASE", "", 0, "P", 6, &pLoad, &nSpare, &nTaken);
    EXPECT_EQ(pLoad, nullptr);
    EXPECT_EQ(nTaken, 0);
}

// Every load stored through the stock is announced on JobRequestConnect2 with its batch id. A
// pallet of loose goods merged into one of a cell closed by a marked carton asks for the cell's
// retrieval on JobRequestConnect3 with the stored load's batch id, and marks the cell, unless a
// slip manager controls the stock; an open cell asks for nothing.
TEST_F(StockPickTest, StoresAreAnnouncedAndAMergeIntoAClosedCellAsksForItsRetrieval)
{
    CStockJobManager* pStored = Connect("JobRequestConnect2");
    CStockJobManager* pRetrieval = Connect("JobRequestConnect3");
    CGLRack* pRack = m_pStock->FindRackOfBank(1, 1);
    ASSERT_NE(pRack, nullptr);
    struct
    {
        int nBay;
        bool bClosed, bSlipManager, bRetrieval;
    } const cases[] = {
        {1, false, false, false},
        {2, true, false, true},
        {3, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nBay);
        if (c.bSlipManager)
        {
            auto* pSlips = new CGLDenpyouKanriMgr;
            pSlips->m_strName = "SLIPS";
            m_doc.AddElement(pSlips, true);
            AddNamedConnectionPair("ControlConnect1", pSlips, m_pStock);
        }
        CGLPalletOfBara* pFirst = Store(1, c.nBay, 1, 4);
        if (c.bClosed)
            pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, c.nBay, 1);
        auto* pSecond = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pSecond->SetSize(1.0f, 1.0f, 1.0f);
        pSecond->AddBox(Carton("P", 2));
        pSecond->SetBatchID("B7");
        pSecond->m_strBarCode = pFirst->m_strBarCode; // the same pallet's further pieces
        const std::size_t nStored = pStored->m_Jobs.size();
        const std::size_t nRetrievals = pRetrieval->m_Jobs.size();
        int bMerged = 0;
        ASSERT_TRUE(m_pStock->AddBoxToLocation(pSecond, 1, c.nBay, 1, &bMerged));
        EXPECT_EQ(bMerged, 1);
        EXPECT_EQ(m_pStock->FindCellList(1, c.nBay, 1)->size(), 1u); // one pallet in the cell
        ASSERT_EQ(pStored->m_Jobs.size(), nStored + 1);
        EXPECT_EQ(pStored->m_Jobs.back()->m_strBatchID, "B7");
        const std::string strCell = "01-0" + std::to_string(c.nBay) + "-01";
        EXPECT_EQ(pStored->m_Jobs.back()->m_strLocation, strCell);
        ASSERT_EQ(pRetrieval->m_Jobs.size(), nRetrievals + (c.bRetrieval ? 1 : 0));
        EXPECT_EQ((pRack->GetCellFlags(c.nBay, 1) & RACK_CELL_RETRIEVAL) != 0, c.bRetrieval);
        if (c.bRetrieval)
        {
            EXPECT_EQ(pRetrieval->m_Jobs.back()->m_strLocation, strCell);
            EXPECT_EQ(pRetrieval->m_Jobs.back()->m_strBatchID, "B7");
        }
    }

    // A retrieval asked for cells by an instruction: the cell's loads take the bar code and the
    // destination given, and the job the text given.
    m_pStock->RequestRetrievalForCells(1, 1, 1, "NB", "ND", "JT");
    ASSERT_FALSE(pRetrieval->m_Jobs.empty());
    EXPECT_EQ(pRetrieval->m_Jobs.back()->m_strBatchID, "JT");
    const CGLElement* pLoad = m_pStock->FindCellList(1, 1, 1)->front();
    EXPECT_EQ(std::make_pair(pLoad->m_strBarCode, pLoad->m_strDestination),
              std::make_pair(std::string("NB"), std::string("ND")));
    EXPECT_NE(pRack->GetCellFlags(1, 1) & RACK_CELL_RETRIEVAL, 0);
}

// A pallet of loose goods offered for the cell of one with its bar code is merged into it: the
// cell keeps its one pallet with the pieces of both, and the pallet offered leaves the model when
// the step ends, not at once.
TEST_F(StockPickTest, APalletMergedIntoItsCellLeavesTheModelAtTheEndOfTheStep)
{
    CGLPalletOfBara* pFirst = Store(1, 2, 1, 4);
    auto* pSecond = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pSecond->SetSize(1.0f, 1.0f, 1.0f);
    pSecond->AddBox(Carton("P", 2));
    pSecond->m_strBarCode = pFirst->m_strBarCode;
    pSecond->SetLocation(1, 2, 1);
    const std::string strSecond = pSecond->GetName();
    m_doc.StartSimulation();
    ASSERT_EQ(m_pStock->AddBox(pSecond), 1);
    ASSERT_EQ(m_pStock->FindCellList(1, 2, 1)->size(), 1u);
    EXPECT_EQ(m_pStock->FindCellList(1, 2, 1)->front(), pFirst);
    EXPECT_EQ(pFirst->CountProduct("P", ""), 6);
    EXPECT_EQ(m_doc.FindElement(strSecond), pSecond);
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.FindElement(strSecond), nullptr);
    EXPECT_EQ(m_pStock->FindCellList(1, 2, 1)->front(), pFirst);
}

TEST_F(StockPickTest, VirtualStockLimitsPicksAndAsksForReplenishmentOnce)
{
    CStockJobManager* pManager = Connect("JobRequestConnect4");
    m_pStock->SetVirtualStockMode(1);
    m_pStock->SetMissingProductMode(1);
    Store(1, 1, 1, 8);
    ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, 1, 1, "P", 10, 3, 3, 0), 1);
    int nTaken = 0;
    auto* pPicked =
        dynamic_cast<CGLBoxOfCarton*>(m_pStock->PickProductFromCell(1, 1, 1, "P", "", 5, &nTaken));
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(nTaken, 3);
    EXPECT_EQ(pPicked->GetQuantity(), 3);
    auto record = [this]
    {
        int a = 0, b = 0, c = 0, d = 0;
        m_pStock->GetVirtualStockInfo(1, 1, 1, "P", &a, &b, &c, &d);
        return std::vector<int>{a, b, c, d};
    };
    auto missing = [this]
    {
        int n = 0;
        m_pStock->GetMissingProduct(1, 1, 1, "P", &n);
        return n;
    };
    EXPECT_EQ(record(), std::vector<int>({10, 0, 3, 1}));
    EXPECT_EQ(missing(), 2);
    EXPECT_EQ(pManager->m_Jobs.size(), 1u);
    // Nothing left: nothing picked, the whole quantity missing, no second request.
    EXPECT_EQ(m_pStock->PickProductFromCell(1, 1, 1, "P", "", 5, &nTaken), nullptr);
    EXPECT_EQ(nTaken, 0);
    EXPECT_EQ(missing(), 7);
    EXPECT_EQ(pManager->m_Jobs.size(), 1u);

    // A count over the capacity is the capacity; the request is cleared; what is missing shrinks.
    Store(1, 1, 1, 20);
    m_pStock->SetVirtualStockInfo(1, 1, 1, "P", 20, 0, 3, 1);
    m_pStock->UpdateVirtualStock(1, 1, 1, "P");
    EXPECT_EQ(record(), std::vector<int>({20, 20, 3, 0}));
    EXPECT_EQ(missing(), 0);
}

// With the model's check-stock-before-replenishing setting on, a pick that brings the virtual
// count to its reorder point asks for a replenishment only while the cell's pallets still hold
// pieces of the product; with it off, whatever they hold.
TEST_F(StockPickTest, TheCheckStockSettingAsksForReplenishmentOnlyWhilePiecesAreLeft)
{
    struct
    {
        int nSetting;
        int nStored; // pieces on the cell's pallet before the pick of 5
        bool bAsked;
    } const cases[] = {{1, 8, true}, {1, 3, false}, {0, 3, true}};
    CStockJobManager* pManager = Connect("JobRequestConnect4");
    m_pStock->SetVirtualStockMode(1);
    int nBay = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nSetting) + "/" + std::to_string(c.nStored));
        ++nBay; // a cell of its own
        m_doc.GetRecord().m_nDocSetting = c.nSetting;
        Store(1, nBay, 1, c.nStored);
        ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, nBay, 1, "P", 10, 3, 3, 0), 1);
        const std::size_t nBefore = pManager->m_Jobs.size();
        int nTaken = 0;
        ASSERT_NE(m_pStock->PickProductFromCell(1, nBay, 1, "P", "", 5, &nTaken), nullptr);
        EXPECT_EQ(nTaken, 3);
        int a = 0, b = 0, r = 0, f = 0;
        ASSERT_EQ(m_pStock->GetVirtualStockInfo(1, nBay, 1, "P", &a, &b, &r, &f), 1);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(f, c.bAsked ? 1 : 0);
        EXPECT_EQ(pManager->m_Jobs.size() - nBefore, c.bAsked ? 1u : 0u);
    }
    m_doc.GetRecord().m_nDocSetting = 0;
}

// A picking replenishment manager keeps the jobs the stock hands it, as its requests do.
class CPatternJobManager : public CGLPickingHojyuuJM
{
public:
    void RequestJob(CJobInfo* pJob, bool) override { m_Jobs.emplace_back(pJob); }
    std::vector<std::unique_ptr<CJobInfo>> m_Jobs;
};

// A replenishment asked by a pick lays its record row out by the job manager's picking pattern:
// the product and the location stand in the pattern's columns, and the row reaches the last of
// the ten fields after the pattern's data columns.
TEST_F(StockPickTest, AReplenishmentRowFollowsTheJobManagersPickingPattern)
{
    auto* pManager = new CPatternJobManager;
    pManager->m_strName = "JM_PATTERN";
    m_doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect4", m_pStock, pManager);
    CPickingPatternInfo pattern;
    pattern.m_nColumnPos[11] = 21; // the product code, 1-based
    pattern.m_nColumnPos[4] = 2;   // the location
    pattern.m_nDataColumnCount = 30;
    pManager->SetPickingPattern(pattern);

    m_pStock->SetVirtualStockMode(1);
    Store(1, 2, 1, 8);
    ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, 2, 1, "P", 10, 3, 3, 0), 1);
    int nTaken = 0;
    ASSERT_NE(m_pStock->PickProductFromCell(1, 2, 1, "P", "", 2, &nTaken), nullptr);
    ASSERT_EQ(pManager->m_Jobs.size(), 1u);
    const CJobInfo& job = *pManager->m_Jobs.front();
    // A replenishment for the manager's first command list.
    EXPECT_EQ(std::make_pair(job.m_nJobKind, job.m_nDetailType), std::make_pair(1, 2));
    ASSERT_NE(job.m_pRecordData, nullptr);
    const std::vector<std::string>& row = job.m_pRecordData->m_aTexts;
    ASSERT_EQ(row.size(), 36u); // field 23 is data column 30 + 5
    EXPECT_EQ(row[20], "P");
    EXPECT_EQ(row[1], "01-02-01");
    EXPECT_EQ(row[8], "");
    EXPECT_EQ(row[3], "");
}

// A picking pattern whose data columns a damaged model gives in the billions lays out no
// replenishment row: the row takes the columns in order, as without a pattern.
TEST_F(StockPickTest, AReplenishmentRowPassesOverAPatternBeyondEveryRecordRow)
{
    auto* pManager = new CPatternJobManager;
    pManager->m_strName = "JM_PATTERN";
    m_doc.AddElement(pManager, true);
    AddNamedConnectionPair("JobRequestConnect4", m_pStock, pManager);
    pManager->SetPickingPattern(CPickingPatternInfo());
    ASSERT_NE(pManager->GetPickingPattern(), nullptr);
    pManager->GetPickingPattern()->m_nDataColumnCount = 2000000000; // as the model file held it

    m_pStock->SetVirtualStockMode(1);
    Store(1, 2, 1, 8);
    ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, 2, 1, "P", 10, 3, 3, 0), 1);
    int nTaken = 0;
    ASSERT_NE(m_pStock->PickProductFromCell(1, 2, 1, "P", "", 2, &nTaken), nullptr);
    ASSERT_EQ(pManager->m_Jobs.size(), 1u);
    ASSERT_NE(pManager->m_Jobs.front()->m_pRecordData, nullptr);
    const std::vector<std::string>& row = pManager->m_Jobs.front()->m_pRecordData->m_aTexts;
    ASSERT_EQ(row.size(), 24u); // up to field 23
    EXPECT_EQ(row[8], "P");
    EXPECT_EQ(row[3], "01-02-01");
}

// Storing a load in virtual-stock mode brings the records of its cartons' products up to date,
// and of the cartons on pallets of loose goods it holds, not of those on plain pallets it holds.
TEST_F(StockPickTest, StoringUpdatesTheVirtualStockOfTheLoadsProducts)
{
    m_pStock->SetVirtualStockMode(1);
    for (const char* psz : {"P", "Q", "R"})
        ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, 1, 1, psz, 10, 5, 3, 1), 1) << psz;
    auto* pOuter = AddTo<CGLPallet>(m_doc, "PALLET_");
    pOuter->AddBox(Carton("P", 2));
    auto* pPlain = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPlain->AddBox(Carton("Q", 4));
    auto* pLoose = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pLoose->AddBox(Carton("R", 6));
    ASSERT_EQ(pOuter->AddBox(pPlain), 1);
    ASSERT_EQ(pOuter->AddBox(pLoose), 1);
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pOuter, 1, 1, 1, &bMerged));
    auto requested = [this](const char* psz)
    {
        int a = 0, b = 0, c = 0, d = 0;
        m_pStock->GetVirtualStockInfo(1, 1, 1, psz, &a, &b, &c, &d);
        return d;
    };
    EXPECT_EQ(requested("P"), 0);
    EXPECT_EQ(requested("Q"), 1);
    EXPECT_EQ(requested("R"), 0);
}

// A load that carries a product twice (a carton of it on the pallet and another on a pallet of
// loose goods it holds) is one supply of it: what is missing shrinks once by what the cell now
// counts, whether the load is stored at a location or put into a cell by its kind.
TEST_F(StockPickTest, AProductCarriedTwiceByALoadIsSuppliedOnce)
{
    m_pStock->SetVirtualStockMode(1);
    m_pStock->SetMissingProductMode(1);
    for (const bool bAuto : {false, true})
    {
        SCOPED_TRACE(bAuto ? "by kind" : "at a location");
        const int nBay = bAuto ? 2 : 1;
        if (bAuto)
            m_pStock->FindRackOfBank(1, nBay)->SetAutoPalletGeneration(3); // stored as it is
        ASSERT_EQ(m_pStock->SetVirtualStockInfo(1, nBay, 1, "P", 20, 0, 3, 1), 1);
        ASSERT_EQ(m_pStock->SetMissingProduct(1, nBay, 1, "P", 10), 1);
        auto* pOuter = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pOuter->AddBox(Carton("P", 2));
        auto* pInner = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pInner->AddBox(Carton("P", 3));
        ASSERT_EQ(pOuter->AddBox(pInner), 1);
        int bMerged = 0;
        ASSERT_TRUE(bAuto ? m_pStock->AddBoxToCellAuto(pOuter, 1, nBay, 1, 1)
                          : m_pStock->AddBoxToLocation(pOuter, 1, nBay, 1, &bMerged));
        int nCapacity = 0, nQuantity = 0, nReorder = 0, bRequested = 0, nMissing = 0;
        m_pStock->GetVirtualStockInfo(1, nBay, 1, "P", &nCapacity, &nQuantity, &nReorder,
                                      &bRequested);
        m_pStock->GetMissingProduct(1, nBay, 1, "P", &nMissing);
        EXPECT_GT(nQuantity, 0);
        EXPECT_EQ(bRequested, 0);
        EXPECT_EQ(nMissing, 10 - nQuantity);
    }
}

// The location master rows of a stock's rack name the job managers connected to the rack first,
// then those connected to the stock that the rack does not name already.
TEST_F(StockTest, LocationRowsNameTheRacksJobManagersThenTheStocks)
{
    CGLRack* pRack = AddRack();
    pRack->SetBayCount(1);
    pRack->SetLevelCount(1);
    pRack->RebuildCells();
    m_pStock->SetLocationPrefix("Z");
    auto manager = [this](const std::string& strName)
    {
        auto* p = new CTestElement("JM", 0, &testclasses::kJobManager);
        p->m_strName = strName;
        m_doc.AddElement(p, true);
        return p;
    };
    CTestElement* pBoth = manager("JM_BOTH");
    pRack->AddConnection("ControlConnect8", manager("JM_RACK"));
    pRack->AddConnection("ControlConnect8", pBoth);
    m_pStock->AddConnection("ControlConnect8", pBoth);
    m_pStock->AddConnection("ControlConnect8", manager("JM_STOCK"));
    auto* pOther = new CTestElement("NOT_A_MANAGER", 0);
    m_doc.AddElement(pOther, true);
    m_pStock->AddConnection("ControlConnect8", pOther);
    std::vector<std::string> lines;
    m_pStock->ExportLocationMaster(
        "Text", [&lines](const std::string& s) { lines.push_back(s); }, 1, "W1", "STAMP");
    EXPECT_EQ(lines,
              (std::vector<std::string>{"W1,Z-01-01-01,Text,JM_RACK,00,1,0,0,0,1,STAMP,STAMP\n",
                                        "W1,Z-01-01-01,Text,JM_BOTH,00,1,0,0,0,1,STAMP,STAMP\n",
                                        "W1,Z-01-01-01,Text,JM_STOCK,00,1,0,0,0,1,STAMP,STAMP\n"}));
}

// A quantity picked through the stock over two cartons of one cell comes out as one carton;
// the stock asks for the cell's replenishment once no load left there holds a unit: not while a
// carton keeps pieces, and also when an empty pallet stays in the cell.
TEST_F(StockPickTest, APickThatEmptiesACellAsksForItsReplenishment)
{
    CStockJobManager* pManager = Connect("JobRequestConnect4");
    CGLRack* pRack = m_pStock->FindRackOfBank(1, 2);
    ASSERT_NE(pRack, nullptr);
    pRack->SetStockKubun(1);
    int bMerged = 0;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pRack->AddBoxToCell(Carton("P", 6), 2, 1, &bMerged), 1);
    int nTaken = 0;
    auto* pOut = dynamic_cast<CGLBoxOfCarton*>(
        m_pStock->PickQuantityFromCell(1, 2, 1, "P", "", 10, &nTaken, 0));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(std::make_pair(nTaken, pOut->GetQuantity()), std::make_pair(10, 10));
    EXPECT_TRUE(pManager->m_Jobs.empty()); // two pieces are left
    ASSERT_NE(m_pStock->PickQuantityFromCell(1, 2, 1, "P", "", 5, &nTaken, 0), nullptr);
    EXPECT_EQ(nTaken, 2);
    ASSERT_EQ(pManager->m_Jobs.size(), 1u);
    EXPECT_EQ(pManager->m_Jobs[0]->m_strExtraText, "P");
    EXPECT_EQ(pManager->m_Jobs[0]->m_strLocation, "01-02-01");

    // A pallet of loose goods picked empty stays in its cell and holds no unit.
    CGLPalletOfBara* pPallet = Store(1, 3, 1, 4);
    ASSERT_NE(m_pStock->PickQuantityFromCell(1, 3, 1, "P", "", 4, &nTaken, 0), nullptr);
    EXPECT_EQ(nTaken, 4);
    EXPECT_EQ(pRack->GetFirstLoadInCell(3, 1, nullptr), pPallet);
    ASSERT_EQ(pManager->m_Jobs.size(), 2u);
    EXPECT_EQ(pManager->m_Jobs[1]->m_strLocation, "01-03-01");
    // Nothing got, nothing asked.
    EXPECT_EQ(m_pStock->PickQuantityFromCell(1, 3, 1, "P", "", 4, &nTaken, 0), nullptr);
    EXPECT_EQ(pManager->m_Jobs.size(), 2u);
}

// A load stored into a cell that expects products takes off what its cartons bring, and what
// the cartons of pallets of loose goods on it bring, not the cartons of plain pallets on it.
TEST_F(StockPickTest, StoringTakesTheLoadsCartonsOffTheExpectedProducts)
{
    m_pStock->SetMissingProductMode(1);
    for (const char* psz : {"P", "Q", "R"})
        ASSERT_EQ(m_pStock->SetMissingProduct(1, 1, 1, psz, 10), 1) << psz;
    auto* pOuter = AddTo<CGLPallet>(m_doc, "PALLET_");
    pOuter->AddBox(Carton("P", 2));
    auto* pPlain = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPlain->AddBox(Carton("Q", 4));
    auto* pLoose = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pLoose->AddBox(Carton("R", 6));
    ASSERT_EQ(pOuter->AddBox(pPlain), 1);
    ASSERT_EQ(pOuter->AddBox(pLoose), 1);
    CStockJobManager* pSupply = Connect("JobRequestConnect6");
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pOuter, 1, 1, 1, &bMerged));
    // Each product that arrived is asked for as a supply job of the quantity it took off.
    std::vector<std::pair<std::string, int>> supplied;
    for (const auto& pJob : pSupply->m_Jobs)
    {
        EXPECT_EQ(std::make_pair(pJob->m_nJobKind, pJob->m_nDetailType), std::make_pair(1, 3));
        supplied.emplace_back(pJob->m_strExtraText, pJob->m_nQuantity);
    }
    EXPECT_EQ(supplied, (std::vector<std::pair<std::string, int>>{{"P", 2}, {"R", 6}}));
    auto expected = [this](const char* psz)
    {
        int n = 0;
        m_pStock->GetMissingProduct(1, 1, 1, psz, &n);
        return n;
    };
    EXPECT_EQ(std::vector<int>({expected("P"), expected("Q"), expected("R")}),
              std::vector<int>({8, 10, 4}));
}

namespace
{
// A pallet whose used volume the test sets.
class CFilledPallet : public CGLPallet
{
public:
    float GetContentVolume() override { return m_fUsed; }
    float m_fUsed = 0.0f;
};
} // namespace

TEST_F(StockPickTest, StorePlaceByVolumeAndCellsWithRoom)
{
    // A pallet made at 1 x 1 x 1 and then resized, as a pallet source does: its room is judged
    // by the size it has now.
    auto* pPallet = AddTo<CFilledPallet>(m_doc, "PALLET_");
    pPallet->SetSize(1.0f, 1.0f, 1.0f);
    pPallet->AddBox(Box());
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));
    struct Case
    {
        float fLength;
        float fUsed;
        int nLimit;
        bool bFound;
    };
    // int((0.9 x volume - used) / 0.1) must be above 0; else the cell, full for a limit of 1.
    for (const Case& c :
         {Case{1.0f, 0.85f, 1, false}, Case{1.0f, 0.75f, 1, true}, Case{1.0f, 0.85f, 2, true},
          Case{2.0f, 0.95f, 1, true}, Case{0.5f, 0.4f, 1, false}, Case{0.5f, 0.3f, 1, true}})
    {
        pPallet->SetSize(c.fLength, 1.0f, 1.0f);
        pPallet->m_fUsed = c.fUsed;
        int nBank = 0, nBay = 0, nLevel = 0;
        EXPECT_EQ(m_pStock->FindStorePlace(1, 1, 1, "VOLUME", "", "", 0.9f, 0.1f, c.nLimit, 0,
                                           &nBank, &nBay, &nLevel),
                  c.bFound)
            << c.fLength << " " << c.fUsed << " " << c.nLimit;
        if (c.bFound)
        {
            EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 1, 1}));
        }
    }
    // Any cell of bank 2 when nothing is held there.
    int nBank = 0, nBay = 0, nLevel = 0;
    ASSERT_EQ(m_pStock->FindCellWithRoom(1, 2, 0, 0, &nBank, &nBay, &nLevel), 1);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({2, 1, 1}));
}

namespace
{
// A pallet that takes up to three loads.
class CRoomyPallet : public CGLPallet
{
public:
    int GetCapacityCount() override { return 3; }
};
} // namespace

// A place one level down in the loads: a load inside the cell's loads with room, else one of the
// cell's loads themselves that holds loads and has room, else a cell with room.
TEST_F(StockPickTest, StorePlaceInsideTheLoadsThenOneLevelUpThenACellWithRoom)
{
    auto* pPallet = AddTo<CRoomyPallet>(m_doc, "PALLET_");
    pPallet->SetSize(1.0f, 1.0f, 1.0f);
    pPallet->m_strBarCode = "RP";
    pPallet->AddBox(Box());
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 1, 2, 1, &bMerged));
    struct
    {
        const char* pszInner; // bar code of the loads inside
        const char* pszOuter; // bar code of the cell's loads
        int nLimit;
        bool bFound;
    } const cases[] = {
        {"", "RP", 1, true},        // the box on the pallet has room
        {"NONE", "RP", 1, true},    // no such box: the pallet has room for more, though the cell
                                    // is full for a limit of 1
        {"NONE", "NONE", 1, false}, // neither: the cell, which is full
        {"NONE", "NONE", 2, true},  // neither: the cell, which has room for a second load
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszInner) + "/" + c.pszOuter + "/" + std::to_string(c.nLimit));
        int nBank = 9, nBay = 9, nLevel = 9;
        EXPECT_EQ(m_pStock->FindStorePlace(1, 2, 1, "COUNT", c.pszInner, c.pszOuter, 0.9f, 0.1f,
                                           c.nLimit, 1, &nBank, &nBay, &nLevel),
                  c.bFound);
        const std::vector<int> expected =
            c.bFound ? std::vector<int>{1, 2, 1} : std::vector<int>{9, 9, 9};
        EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), expected);
    }
}

TEST_F(StockPickTest, LocksHandEachLoadOutOnce)
{
    m_pStock->SetLocationPrefix("A");
    CGLPalletOfBara* pFirst = Store(1, 2, 1, 1);
    CGLPalletOfBara* pSecond = Store(2, 3, 1, 1);
    pFirst->m_strBarCode = pSecond->m_strBarCode = "BC";
    std::string strPrefix;
    int nBank = 0, nBay = 0, nLevel = 0;
    std::vector<std::vector<int>> found;
    while (m_pStock->FindAndLockLoadByBarCode("BC", &strPrefix, &nBank, &nBay, &nLevel, 1))
        found.push_back({nBank, nBay, nLevel});
    EXPECT_EQ(found, (std::vector<std::vector<int>>{{1, 2, 1}, {2, 3, 1}}));
    EXPECT_EQ(strPrefix, "A");
    // Without a lock the first is found again.
    ASSERT_TRUE(m_pStock->FindAndLockLoadByBarCode("BC", nullptr, &nBank, &nBay, &nLevel, 0));
    EXPECT_EQ(nBay, 2);
    EXPECT_FALSE(m_pStock->LockLoadAt("B", 1, 2, 1, 0));
    EXPECT_TRUE(m_pStock->LockLoadAt("A", 1, 2, 1, 0));
    EXPECT_FALSE(m_pStock->LockLoadAt("A", 1, 2, 1, 1)); // already locked
    Store(1, 2, 1, 1);
    EXPECT_TRUE(m_pStock->LockLoadAt("A", 1, 2, 1, 1));
    EXPECT_FALSE(m_pStock->LockLoadAt("A", 1, 1, 1, 0)); // empty cell
}

// ---- Frame, outline and layout ----

TEST_F(StockTest, DimensionLinesMenuAndRefusedCopies)
{
    // Kinds 11 and 12 read and set the stock's Length and Width, between 1 and 100.
    m_pStock->SetAreaOutline(1);
    EXPECT_FLOAT_EQ(m_pStock->GetDimensionOffset2(0, 11, 0.0f), 15.1f);
    EXPECT_EQ(m_pStock->GetDimensionOffset2(1, 12, 8.0f), 0.0f);
    EXPECT_FLOAT_EQ(m_pStock->GetStockWidth(), 8.0f);
    EXPECT_FLOAT_EQ(m_pStock->GetWidth(), 8.0f);
    EXPECT_DOUBLE_EQ(m_pStock->GetOutlineZ()[0], 4.0); // the outline follows
    EXPECT_EQ(m_pStock->GetDimensionOffset(11, 0), 1.0f);
    EXPECT_EQ(m_pStock->GetDimensionOffset(12, 1), 100.0f);
    EXPECT_EQ(m_pStock->GetDimensionOffset(1, 1), -1.0f);        // other kinds: the element's
    EXPECT_EQ(m_pStock->GetDimensionOffset(11, 2), -1.0f);       // and other modes
    EXPECT_EQ(m_pStock->GetDimensionOffset2(1, 1, 3.0f), -1.0f); // and nothing set
    EXPECT_FLOAT_EQ(m_pStock->GetStockLength(), 15.1f);

    // The context menu is the stock's popup, which adds racks.
    CScopedMenuRecorder menus;
    m_pStock->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CPopupMenu& popup = *menus.GetTracked()[0].m_pMenu;
    std::vector<unsigned int> ids;
    for (int i = 0; i < popup.GetItemCount(); ++i)
        ids.push_back(popup.GetItemId(i));
    for (const unsigned nAdd : {33171u, 33287u, 33877u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), nAdd), ids.end()) << nAdd;
    // The name menu (submenu 105 of menu 130) is not among the model's menus: no names.
    std::vector<std::string> names{"kept"};
    m_pStock->ListMenuNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});

    CMessageRecorder recorder;
    IMessageHost* pOld = SetMessageHost(&recorder);
    EXPECT_EQ(m_pStock->Create(), nullptr);
    m_pStock->Copy(AddRack());
    SetMessageHost(pOld);
    EXPECT_TRUE(recorder.Contains("CGLStock::Create() not implemented!"));
    EXPECT_TRUE(recorder.Contains("CGLStock::Copy() not implemented!"));
}

TEST_F(StockTest, TurnedOutlineHoldsEveryCellAndItsCentre)
{
    AddRack();
    AddRack();
    m_pStock->SetAreaOutline(1);
    m_pStock->SetPosition(10.0f, 0.0f, 5.0f);
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f);
    const double* px = m_pStock->GetOutlineX();
    const double* pz = m_pStock->GetOutlineZ();
    // Corners 2 and 3 mirror 1 and 0 through the centre.
    EXPECT_NEAR(px[2] + px[1], 20.0, 1e-4);
    EXPECT_NEAR(pz[3] + pz[0], 10.0, 1e-4);
    EXPECT_TRUE(m_pStock->ContainsPoint(10.0, 5.0));
    EXPECT_FALSE(m_pStock->ContainsPoint(10.0 + 7.6, 5.0));
    EXPECT_FALSE(m_pStock->ContainsPoint(10.0, 5.0 - 7.6));
    int nCells = 0;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nBay = 1; nBay <= 4; ++nBay)
            for (int nLevel = 1; nLevel <= 3; ++nLevel)
            {
                float x = 0, y = 0, z = 0;
                ASSERT_TRUE(m_pStock->GetCellWorldPosition(nBank, nBay, nLevel, &x, &y, &z));
                EXPECT_TRUE(m_pStock->ContainsPoint(x, z)) << nBank << nBay << nLevel;
                ++nCells;
            }
    EXPECT_EQ(nCells, 24);
    // A free element keeps its world place when attached.
    CGLBox* pBox = Box();
    pBox->SetPosition(12.0f, 0.0f, 4.0f);
    ASSERT_TRUE(m_pStock->AttachChildAtWorldPlace(0, pBox));
    CVect3f p(pBox->GetLocalX(), pBox->m_fPositionZ, pBox->m_fPositionY);
    m_pStock->LocalToWorld(p); // the stock draws its children in its frame
    EXPECT_NEAR(p.x, 12.0, 1e-4);
    EXPECT_NEAR(p.z, 4.0, 1e-4);
    EXPECT_NEAR(pBox->GetRotationZ(), -90.0f, 1e-4);
    EXPECT_EQ(pBox->GetParentDevice(), m_pStock);
    EXPECT_FALSE(m_pStock->AttachChildAtWorldPlace(1, Box()));
    // A flat 3-D text keeps its turn when attached; a standing one is turned like the box.
    for (const int nForm : {1, 0})
    {
        auto* pText = new CGL3DText;
        pText->m_strName = "TEXT_" + std::to_string(nForm);
        pText->SetForm(nForm);
        pText->SetRotation(0.0f, 30.0f, 0.0f);
        m_doc.AddElement(pText, true);
        ASSERT_TRUE(m_pStock->AttachChildAtWorldPlace(0, pText));
        EXPECT_NEAR(pText->GetRotationZ(), nForm == 1 ? 30.0f : -60.0f, 1e-4) << nForm;
    }
    // A list: every element in its world place; another flag attaches none.
    CGLBox* pFirst = Box();
    CGLBox* pSecond = Box();
    pFirst->SetPosition(11.0f, 0.0f, 5.0f);
    pSecond->SetPosition(9.0f, 0.0f, 6.0f);
    EXPECT_FALSE(m_pStock->AttachChildren(1, CElementList{pFirst, pSecond}));
    EXPECT_EQ(pFirst->GetParentDevice(), nullptr);
    ASSERT_TRUE(m_pStock->AttachChildren(0, CElementList{pFirst, pSecond}));
    for (CGLBox* pAt : {pFirst, pSecond})
    {
        CVect3f q(pAt->GetLocalX(), pAt->m_fPositionZ, pAt->m_fPositionY);
        m_pStock->LocalToWorld(q);
        EXPECT_EQ(pAt->GetParentDevice(), m_pStock);
        EXPECT_NEAR(q.x, pAt == pFirst ? 11.0 : 9.0, 1e-4);
        EXPECT_NEAR(q.z, pAt == pFirst ? 5.0 : 6.0, 1e-4);
    }
}

// A size set by the stock's property, as a device parameter file or a remote client sets it,
// moves the outline in use with it: the workers' area is the new rectangle, not the old one.
TEST_F(StockTest, TheOutlineFollowsASizeSetThroughItsProperties)
{
    m_pStock->SetAreaOutline(1);
    m_pStock->SetPosition(10.0f, 0.0f, 5.0f);
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f); // its length now runs along the world's z
    ASSERT_TRUE(m_pStock->ContainsPoint(10.0, 5.0 + 7.0));
    CMessageParam param;
    for (const char* pszName : {"Length", "Width"})
    {
        param.SetFloat(4.0f);
        ASSERT_TRUE(SetClassPropertyValue(m_pStock, pszName, param)) << pszName;
    }
    EXPECT_FALSE(m_pStock->ContainsPoint(10.0, 5.0 + 7.0));
    EXPECT_FALSE(m_pStock->ContainsPoint(10.0 + 3.0, 5.0));
    EXPECT_TRUE(m_pStock->ContainsPoint(10.0 + 1.9, 5.0 + 1.9));
    EXPECT_TRUE(m_pStock->ContainsPoint(10.0 - 1.9, 5.0 - 1.9));
    // Corner 0 is the local (+Length/2, +Width/2), turned a quarter round.
    EXPECT_NEAR(m_pStock->GetOutlineX()[0], 10.0 + 2.0, 1e-4);
    EXPECT_NEAR(m_pStock->GetOutlineZ()[0], 5.0 - 2.0, 1e-4);
}

// The centre of the stock's layout: half the racks' widths and whole separations between pairs
// across, half its bays along, in the world.
TEST_F(StockTest, TheLayoutCentreLiesHalfwayAcrossTheRacksAndAlongTheBays)
{
    m_pStock->SetRackSeparation(1.0f);
    m_pStock->SetRackWidth(1.2f);
    m_pStock->SetRackLength(2.0f);
    const int nBays = m_pStock->GetBayCountOfLayout();
    m_pStock->SetPosition(10.0f, 0.0f, 5.0f);
    struct
    {
        float fRackCount, fRotation;
        double dAcross; // local, across the racks
    } const cases[] = {
        {3.0f, 0.0f, (1 * 1.0 + 3 * 1.2) * 0.5}, // one separation for three racks
        {4.0f, 0.0f, (2 * 1.0 + 4 * 1.2) * 0.5},
        {3.0f, 90.0f, (1 * 1.0 + 3 * 1.2) * 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fRackCount) + " racks, turned " +
                     std::to_string(c.fRotation));
        m_pStock->SetRackCount(c.fRackCount);
        m_pStock->SetRotation(0.0f, c.fRotation, 0.0f);
        CVect3f expected(c.dAcross, 0.0, nBays * 2.0 * 0.5);
        m_pStock->LocalToWorld(expected);
        float x = 0, y = 0, z = 0;
        m_pStock->GetCentre(&x, &y, &z);
        EXPECT_NEAR(x, expected.x, 1e-4);
        EXPECT_NEAR(y, 0.0, 1e-4);
        EXPECT_NEAR(z, expected.z, 1e-4);
        if (c.fRotation == 0.0f)
        {
            EXPECT_NEAR(x, 10.0 + c.dAcross, 1e-4);
            EXPECT_NEAR(z, 5.0 + nBays, 1e-4);
        }
    }
}

TEST_F(StockTest, AreaAndRackBarriersOnTheFloorsWalkingMap)
{
    m_pStock->SetStockWidth(4.0f);
    m_pStock->SetAreaOutline(1);
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f);
    m_pStock->SetPosition(2.0f, 0.0f, 3.0f);
    AddRack()->SetBarrier(1);
    AddRack()->SetBarrier(0);
    m_pStock->SetFloorField(1);
    ASSERT_TRUE(m_doc.IsInObstacleList(m_pStock));
    for (int nRun = 0; nRun < 2; ++nRun) // every rebuild starts from empty maps
        m_doc.RebuildObstacleMaps();
    ASSERT_NE(m_doc.GetObstacleMap(1), nullptr);
    EXPECT_TRUE(m_doc.GetObstacleMap(0)->GetGroups().empty());
    const std::vector<CObstacleRect*>& groups = m_doc.GetObstacleMap(1)->GetGroups();
    ASSERT_EQ(groups.size(), 1u);
    CObstacleRect& area = *groups[0];
    EXPECT_EQ(area.m_nMode, 0);                   // passed through: its racks stand in the way
    EXPECT_EQ(area.GetGroupMembers().size(), 1u); // the rack with its barrier
    // The area's corners in turn are the outline's corners 0, 1, 3, 2.
    const int aOutline[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(area.GetPoint(i).x, m_pStock->GetOutlineX()[aOutline[i]], 1e-5) << i;
        EXPECT_NEAR(area.GetPoint(i).y, m_pStock->GetOutlineZ()[aOutline[i]], 1e-5) << i;
    }
    // A stock that walkers may not cross is in the way unless the walk ends inside it; the run
    // reset rebuilds the maps.
    m_pStock->SetStockPassThrough(0);
    m_doc.OnSimulationReset();
    ASSERT_EQ(m_doc.GetObstacleMap(1)->GetGroups().size(), 1u);
    EXPECT_EQ(m_doc.GetObstacleMap(1)->GetGroups()[0]->m_nMode, 2);
    EXPECT_EQ(m_doc.GetObstacleMap(-1), nullptr);
    EXPECT_EQ(m_doc.GetObstacleMap(CQoremuDoc::MAX_OBSTACLE_FLOORS), nullptr);
}

TEST_F(StockTest, RackPositionsOfTheLayoutPatterns)
{
    CGLRack* pRack = AddRack();
    pRack->m_fWidth = 1.1f;
    pRack->m_fLength = 3.3f;
    struct Case
    {
        int nPattern, bAlongX, nCount1, nCount2;
        float fGapX, fGapZ, fGapPair;
        std::vector<CRackPlace> expected;
    };
    const float z0 = -7.05f;
    const std::vector<Case> cases = {
        {1,
         1,
         3,
         2,
         1.0f,
         2.0f,
         0.0f,
         {{-4.95f, z0, 1},
          {-2.85f, z0, 1},
          {-7.05f, -1.75f, 1},
          {-4.95f, -1.75f, 1},
          {-2.85f, -1.75f, 1}}},
        {3, 1, 4, 1, 1.0f, 2.0f, 0.2f, {{-5.75f, z0, 1}, {-3.65f, z0, 0}, {-2.35f, z0, 1}}},
        {2,
         0,
         3,
         2,
         1.0f,
         2.0f,
         0.2f,
         {{-7.05f, -1.75f, 1},
          {-4.95f, z0, 0},
          {-4.95f, -1.75f, 0},
          {-3.65f, z0, 1},
          {-3.65f, -1.75f, 1}}},
        {1, 0, 2, 2, 1.0f, 2.0f, 0.0f, {{-7.05f, -1.75f, 1}, {-4.95f, z0, 1}, {-4.95f, -1.75f, 1}}},
        // A negative gap lays the racks out from the far edge back: the start is the margin and
        // the first rack's width (or length) in from that edge, and the flags follow the turn.
        {2, 1, 4, 1, -1.0f, 2.0f, 0.2f, {{3.85f, z0, 1}, {2.55f, z0, 0}, {0.45f, z0, 1}}},
        {1,
         1,
         2,
         2,
         1.0f,
         -2.0f,
         0.0f,
         {{-4.95f, 3.75f, 1}, {-7.05f, -1.55f, 1}, {-4.95f, -1.55f, 1}}},
        {3,
         0,
         3,
         2,
         -1.0f,
         2.0f,
         0.2f,
         {{5.95f, -1.75f, 1},
          {4.65f, z0, 0},
          {4.65f, -1.75f, 0},
          {2.55f, z0, 1},
          {2.55f, -1.75f, 1}}},
        // By columns, an even count's last column is turned whatever the direction.
        {2, 0, 2, 1, -1.0f, 2.0f, 0.2f, {{3.85f, z0, 0}}},
        {4, 1, 3, 2, 1.0f, 2.0f, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<CRackPlace> got = m_pStock->MakeRackPositions(
            c.nPattern, c.bAlongX, c.nCount1, c.nCount2, c.fGapX, c.fGapZ, c.fGapPair, 0.5f);
        ASSERT_EQ(got.size(), c.expected.size()) << "pattern " << c.nPattern;
        for (std::size_t k = 0; k < got.size(); ++k)
        {
            EXPECT_NEAR(got[k].x, c.expected[k].x, 1e-4) << c.nPattern << " entry " << k;
            EXPECT_NEAR(got[k].z, c.expected[k].z, 1e-4) << c.nPattern << " entry " << k;
            EXPECT_EQ(got[k].bKeep, c.expected[k].bKeep) << c.nPattern << " entry " << k;
        }
    }
}

// ---- In/out points ----

TEST_F(StockTest, InOutPointsAnswerThroughTheirRack)
{
    CGLStockIOpoint free(1.0f, 0.0f, 2.0f, "IO_1", 1, &m_doc);
    float x = 0, y = 0, z = 0;
    for (void (CGLStockIOpoint::*get)(float*, float*, float*) :
         {&CGLStockIOpoint::GetCentre, &CGLStockIOpoint::GetFrontEnd, &CGLStockIOpoint::GetBackEnd})
    {
        (free.*get)(&x, &y, &z);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1.0f, 0.0f, 2.0f}));
    }
    EXPECT_EQ(free.GetInOutAnswer(), 0);
    free.CycleDirectionMode();
    free.CycleDirectionMode();
    free.CycleDirectionMode();
    EXPECT_EQ(free.GetDirectionMode(), 0);

    // On a rack turned by 90 degrees: a move by (1, 0, 0) is a move along Y.
    CGLRack* pRack = AddRack();
    pRack->SetRotation(0.0f, 90.0f, 0.0f);
    auto* pPoint = new CGLStockIOpoint(0.0f, 0.0f, 0.0f, "IO_2", 2, &m_doc);
    m_doc.AddElement(pPoint, true);
    pPoint->SetParentLink(pRack);
    pPoint->MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(pPoint->GetLocalX(), 0.0f, 1e-5);
    EXPECT_NEAR(pPoint->m_fPositionY, 1.0f, 1e-5);
    // The ends lie half the Width apart across the marker, in the world.
    float fx = 0, fy = 0, fz = 0, bx = 0, by = 0, bz = 0;
    pPoint->GetFrontEnd(&fx, &fy, &fz);
    pPoint->GetBackEnd(&bx, &by, &bz);
    EXPECT_NEAR(std::hypot(fx - bx, fz - bz), 0.5, 1e-5);
    m_pStock->SetInOutAnswer(7);
    EXPECT_EQ(pPoint->GetInOutAnswer(), 7);
    m_pStock->SetForcAccessLimit(0);
    EXPECT_EQ(pPoint->IsExclusiveAccessPoint(), 0);
    pRack->SetForkAccessLimit(1);
    EXPECT_EQ(pPoint->IsExclusiveAccessPoint(), 1);
    pPoint->SetParentLink(nullptr);

    // The record: version 2 keeps the mode, version 1 ends after the reserved value.
    pPoint->SetDirectionMode(2);
    pPoint->SetReservedValue(5);
    CArchive out;
    out.WriteObject(pPoint);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLStockIOpoint> pRead(
        static_cast<CGLStockIOpoint*>(in.ReadObject(RUNTIME_CLASS(CGLStockIOpoint))));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(std::make_pair(pRead->GetDirectionMode(), pRead->GetReservedValue()),
              std::make_pair(2, 5));
    for (const std::int32_t nVersion : {1, 3})
    {
        CStockRecordWriter record;
        record.m_pClass = RUNTIME_CLASS(CGLStockIOpoint);
        record.m_fields = [nVersion](CArchive& ar) { ar << nVersion << std::int32_t{4}; };
        CArchive outOld;
        outOld.WriteObject(&record);
        CArchive inOld(outOld.GetBuffer());
        if (nVersion == 3)
        {
            EXPECT_THROW(inOld.ReadObject(RUNTIME_CLASS(CGLStockIOpoint)), CArchiveException);
            for (CObject* p : inOld.GetLoadedObjects())
                delete p;
            continue;
        }
        std::unique_ptr<CGLStockIOpoint> pOld(
            static_cast<CGLStockIOpoint*>(inOld.ReadObject(RUNTIME_CLASS(CGLStockIOpoint))));
        ASSERT_NE(pOld, nullptr);
        EXPECT_EQ(std::make_pair(pOld->GetDirectionMode(), pOld->GetReservedValue()),
                  std::make_pair(0, 4));
    }
}

// Made by class name, as the model reader and the placement commands make it: a small flat marker
// pointing both ways. Its ends lie half its Width across it, the front one on the side its turn
// gives a positive sine (x) and cosine (y), and the rack carries them into the world.
TEST_F(StockTest, APointMadeByNameAndItsEndsAcrossItsTurn)
{
    std::unique_ptr<CGLStockIOpoint> pMade(
        static_cast<CGLStockIOpoint*>(RUNTIME_CLASS(CGLStockIOpoint)->CreateObject()));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(std::vector<float>({pMade->GetLength(), pMade->GetWidth(), pMade->GetHeight()}),
              std::vector<float>({0.25f, 0.5f, 0.05f}));
    EXPECT_EQ(std::vector<float>({pMade->GetColor1R(), pMade->GetColor1G(), pMade->GetColor1B(),
                                  pMade->GetColor2R(), pMade->GetColor2G(), pMade->GetColor2B(),
                                  pMade->GetColor3R(), pMade->GetColor3G(), pMade->GetColor3B()}),
              std::vector<float>({0.6f, 0.8f, 0.5f, 0.8f, 0.5f, 0.1f, 0.8f, 0.1f, 0.1f}));
    EXPECT_EQ(std::make_pair(pMade->GetDirectionMode(), pMade->GetReservedValue()),
              std::make_pair(0, 0));

    CGLRack* pRack = AddRack();
    pRack->SetPosition(3.0f, 0.0f, 4.0f);
    pRack->SetRotation(0.0f, 30.0f, 0.0f);
    auto* pPoint = new CGLStockIOpoint(1.0f, 0.0f, 2.0f, "IO_ENDS", 95, &m_doc);
    m_doc.AddElement(pPoint, true);
    pPoint->SetParentLink(pRack);
    struct
    {
        float fTurn;
        double dFrontX, dFrontY, dBackX, dBackY; // in the rack's frame
    } const cases[] = {
        {0.0f, 1.0, 2.25, 1.0, 1.75},
        {90.0f, 1.25, 2.0, 0.75, 2.0},
        {-90.0f, 0.75, 2.0, 1.25, 2.0},
    };
    for (const auto& c : cases)
    {
        pPoint->SetRotation(0.0f, c.fTurn, 0.0f);
        CVect3f front(c.dFrontX, 0.0, c.dFrontY), back(c.dBackX, 0.0, c.dBackY);
        pRack->LocalToWorld(front);
        pRack->LocalToWorld(back);
        float x = 0, y = 0, z = 0;
        pPoint->GetFrontEnd(&x, &y, &z);
        EXPECT_NEAR(x, front.x, 1e-4) << c.fTurn;
        EXPECT_NEAR(z, front.z, 1e-4) << c.fTurn;
        pPoint->GetBackEnd(&x, &y, &z);
        EXPECT_NEAR(x, back.x, 1e-4) << c.fTurn;
        EXPECT_NEAR(z, back.z, 1e-4) << c.fTurn;
    }
    pPoint->SetParentLink(nullptr);
}

namespace
{
// A stock whose walks have the lengths the test lists, one per planned walk in order.
class CWalkStock : public CGLStock
{
public:
    using CGLStock::CGLStock;
    bool PlanWalkLength(float, float, float, float, const std::string&, double* pLength) override
    {
        if (m_Lengths.empty())
            return false;
        *pLength = m_Lengths.front();
        m_Lengths.erase(m_Lengths.begin());
        return *pLength >= 0.0;
    }
    std::vector<double> m_Lengths;
};
} // namespace

TEST_F(StockTest, EntryAndExitPointsByTheShortestWalks)
{
    auto* pStock = new CWalkStock(0.0f, 0.0f, 0.0f, "STOCK_W", 90, &m_doc);
    m_doc.AddElement(pStock, true);
    std::vector<CGLStockIOpoint*> points;
    for (int i = 0; i < 2; ++i)
    {
        CGLRack* pRack = AddRackToStock(pStock);
        pRack->SetGroupName("G");
        auto* p =
            new CGLStockIOpoint(0.0f, 0.0f, 2.0f * i, "IO_" + std::to_string(i), 91 + i, &m_doc);
        m_doc.AddElement(p, true);
        p->SetParentLink(pRack);
        pRack->m_WorkList2.push_back(p);
        points.push_back(p);
    }
    struct Case
    {
        std::vector<double> lengths; // from -> end, end -> to, per point
        int nChosen;                 // -1: none
    };
    for (const Case& c : {Case{{10, 4, 6, 9}, 0}, Case{{7, 7, 6, 8}, 0}, Case{{9, 9, 6, 8}, 1},
                          Case{{-1, 6, 8}, 1}, Case{{-1, 5, -1}, -1}})
    {
        pStock->m_Lengths = c.lengths;
        float x = 99.0f, z = 99.0f;
        CGLStockIOpoint* p = pStock->ChooseEntryPoint("G", 0, 0, 10, 10, &x, &z);
        EXPECT_EQ(p, c.nChosen < 0 ? nullptr : points[c.nChosen]) << c.lengths[0];
        float bx = 99.0f, by = 0, bz = 99.0f;
        if (p != nullptr)
            p->GetBackEnd(&bx, &by, &bz);
        EXPECT_EQ(std::make_pair(x, z), std::make_pair(bx, bz)); // untouched when none
    }
    // Exit points are modes 0 and 2: a mode-1 point is an entry only.
    points[1]->SetDirectionMode(1);
    float x = 0, z = 0;
    EXPECT_EQ(pStock->ChooseExitPoint("G", 0, 0, 10, 10, &x, &z), points[0]); // the only one
    EXPECT_EQ(pStock->ChooseEntryPoint("H", 0, 0, 10, 10, &x, &z), nullptr);
    // Among several exit points the cheapest wins as well, and the point written is its front
    // end, where a walker leaves the aisle.
    points[1]->SetDirectionMode(2);
    pStock->m_Lengths = {9, 9, 6, 8};
    EXPECT_EQ(pStock->ChooseExitPoint("G", 0, 0, 10, 10, &x, &z), points[1]);
    float fx = 0, fy = 0, fz = 0, bx = 0, by = 0, bz = 0;
    points[1]->GetFrontEnd(&fx, &fy, &fz);
    points[1]->GetBackEnd(&bx, &by, &bz);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(fx, fz));
    EXPECT_GT(std::hypot(fx - bx, fz - bz), 0.1) << "the two ends must differ to tell them apart";
    // The plain stock plans its walks on its floor: around the stock's area and its racks, a walk
    // is at least as long as the straight line; nothing to write to gives none.
    points[1]->SetDirectionMode(0);
    EXPECT_EQ(pStock->CGLStock::PlanWalkLength(0, 0, 1, 1, "G", nullptr), false);
    double dStraight = 0.0, dAcross = 0.0;
    ASSERT_TRUE(pStock->CGLStock::PlanWalkLength(-20, -20, -20, 20, "G", &dStraight));
    EXPECT_NEAR(dStraight, 40.0, 1e-6) << "nothing in the way beside the stock";
    m_doc.RebuildObstacleMaps();
    ASSERT_TRUE(pStock->CGLStock::PlanWalkLength(-10, 0.5, 10, 0.5, "G", &dAcross));
    EXPECT_GE(dAcross, 20.0 - 1e-6);
}

TEST(StockPlacement, CommandPlacesAStockAndBuildsItsPendingRack)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 3.0, 0.0, 4.0);
    ASSERT_TRUE(doc.OnCreationCommand(33124));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pPlain = dynamic_cast<CGLStock*>(doc.GetElements().front());
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->GetName().rfind("STOCK_", 0), 0u);
    EXPECT_FLOAT_EQ(pPlain->GetPositionX(), 3.0f);

    // Too few rack parameters: the stock alone, and the pending flag is used up.
    doc.SetAddRackToNewStock(true, std::vector<double>(12, 1.0));
    doc.OnCreationCommand(33124);
    doc.ExecutePlacement();
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_FALSE(doc.TakeAddRackToNewStock());

    // Rack type 3: the stock is sized from the rack and entries 0 to 5, the rack stands at the
    // low x and high z corner 1 m from the edges, turned within its footprint.
    std::vector<double> params(13, 0.0);
    params[0] = 2.0;  // room beside the rack
    params[1] = 0.5;  // room beyond its ends
    params[2] = -1.0; // low x edge, 1 m in
    params[3] = 1.0;  // high z edge, 1 m in
    params[4] = 0.5;  // room at the high x edge
    params[5] = -3.0; // no room at the low z edge
    params[8] = 3.0;  // turned rack
    params[9] = 1.5;
    params[10] = 0.9;
    params[11] = 4.0;
    params[12] = 2.0;
    doc.SetAddRackToNewStock(true, params);
    doc.OnCreationCommand(33124);
    doc.ExecutePlacement();
    const CElementList all = doc.GetElements();
    ASSERT_EQ(all.size(), 4u);
    auto* pStock = dynamic_cast<CGLStock*>(all[2]);
    auto* pRack = dynamic_cast<CGLRack*>(all[3]);
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetName().rfind("ZAIRAI_RACK_", 0), 0u);
    EXPECT_EQ(pRack->GetParentDevice(), pStock);
    EXPECT_EQ(pRack->GetCellCount(), 8);
    EXPECT_EQ(pRack->GetCellIndex(1, 4, 2), 7);
    // Its cell markers show the empty-cell colour, not black.
    EXPECT_NE(std::make_tuple(pRack->m_fColor3R, pRack->m_fColor3G, pRack->m_fColor3B),
              std::make_tuple(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < pRack->GetCellCount(); ++i)
    {
        const float* c = pRack->GetCellColor(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(std::make_tuple(c[0], c[1], c[2]),
                  std::make_tuple(pRack->m_fColor3R, pRack->m_fColor3G, pRack->m_fColor3B))
            << i;
    }
    EXPECT_FLOAT_EQ(pRack->GetCellLength(), 1.5f);
    EXPECT_FLOAT_EQ(pRack->GetCellHeight(), 0.9f);
    const float fAcross = pRack->GetCellWidth(), fAlong = pRack->GetRackLength();
    EXPECT_FLOAT_EQ(pStock->GetStockLength(), 1.0f + fAcross + 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(pStock->GetStockWidth(), 1.0f + fAlong + 0.5f);
    EXPECT_FLOAT_EQ(pStock->GetLength(), pStock->GetStockLength());
    // Turned by 180 degrees about its origin, the rack keeps the footprint from the stock's low
    // x edge + 1 and from its high z edge - 1 inwards.
    EXPECT_FLOAT_EQ(pRack->GetPositionX(), -pStock->GetStockLength() / 2 + 1.0f + fAcross);
    EXPECT_FLOAT_EQ(pRack->GetPositionY(), pStock->GetStockWidth() / 2 - 1.0f);
    EXPECT_FLOAT_EQ(pRack->GetRotationZ(), 180.0f);
    EXPECT_FLOAT_EQ(pStock->GetRotationZ(), 90.0f); // entry 6 is 0
    // Its cells are turned with it: in the stock, a cell lies back from the rack's origin by its
    // place in the rack, across and along.
    for (const auto& [nBay, nLevel] : {std::pair{1, 1}, std::pair{4, 2}})
    {
        float x = 0, h = 0, z = 0, X = 0, H = 0, Y = 0;
        pRack->GetCellPosition(1, nBay, nLevel, &x, &h, &z);
        CVect3f want(pRack->GetPositionX() - x, pRack->GetPositionZ() + h,
                     pRack->GetPositionY() - z);
        pStock->LocalToWorld(want);
        pRack->GetCellWorldPosition(1, nBay, nLevel, &X, &H, &Y);
        EXPECT_NEAR(X, want.x, 1e-4) << nBay;
        EXPECT_NEAR(H, want.y, 1e-4) << nBay;
        EXPECT_NEAR(Y, want.z, 1e-4) << nBay;
    }

    // Other rack types keep the stock's size; the rack stands in the corner, not turned.
    params[8] = 0.0;
    params[6] = 1.0;
    doc.SetAddRackToNewStock(true, params);
    doc.OnCreationCommand(33124);
    doc.ExecutePlacement();
    auto* pPlainSized = dynamic_cast<CGLStock*>(doc.GetElements()[4]);
    auto* pCornerRack = dynamic_cast<CGLRack*>(doc.GetElements()[5]);
    ASSERT_NE(pCornerRack, nullptr);
    EXPECT_FLOAT_EQ(pPlainSized->GetStockLength(), 15.1f);
    EXPECT_FLOAT_EQ(pCornerRack->GetPositionX(), -15.1f / 2 + 1.0f);
    EXPECT_FLOAT_EQ(pCornerRack->GetPositionY(), 15.1f / 2 - 1.0f - pCornerRack->GetRackLength());
    EXPECT_FLOAT_EQ(pCornerRack->GetRotationZ(), 0.0f);
    EXPECT_FLOAT_EQ(pPlainSized->GetRotationZ(), 0.0f);

    // An entry that is no number builds no rack.
    params[0] = std::nan("");
    doc.SetAddRackToNewStock(true, params);
    doc.OnCreationCommand(33124);
    doc.ExecutePlacement();
    EXPECT_EQ(doc.GetElementCount(), 7u);
}

// A stacking stock's pending rack is a virtual lane row at its next place, turned half round
// unless the stock's bank-side flag is set; the rack parameters are not used.
TEST(StockPlacement, AStackingStocksPendingRackIsAVirtualLaneRow)
{
    CQoremuDoc doc;
    auto* pStacking = AddTo<CGLDandumiStock>(doc, "DANDUMI_STOCK_");
    for (bool bBankSide : {false, true})
    {
        SCOPED_TRACE(bBankSide);
        pStacking->SetBit(1u, bBankSide);
        CGLRack* pRack = AddRackToNewStock(doc, pStacking);
        ASSERT_NE(dynamic_cast<CGLDandumiVirtualRack*>(pRack), nullptr);
        EXPECT_EQ(pRack->GetName().rfind("DANDUMI_VIRTUAL_RACK_", 0), 0u);
        EXPECT_EQ(pRack->GetParentDevice(), pStacking);
        EXPECT_TRUE(doc.IsInElementList(pRack));
        EXPECT_FLOAT_EQ(pRack->GetRotationZ(), bBankSide ? 0.0f : 180.0f);
    }
    EXPECT_EQ(pStacking->GetWorkList().size(), 2u);
}

// A stock the placement command makes, with no type defaults to read, starts with its own
// colours, cycle time and floor plate, the cell and count settings it hands its racks, and the
// switches it runs with.
TEST(StockPlacement, APlacedStockStartsWithItsDefaults)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 3.0, 0.0, 4.0);
    ASSERT_TRUE(doc.OnCreationCommand(33124));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pStock = dynamic_cast<CGLStock*>(doc.GetElements().front());
    ASSERT_NE(pStock, nullptr);
    EXPECT_EQ(
        std::vector<float>({pStock->GetColor1R(), pStock->GetColor1G(), pStock->GetColor1B(),
                            pStock->GetColor2R(), pStock->GetColor2G(), pStock->GetColor2B()}),
        std::vector<float>({1.0f, 0.25f, 0.5f, 0.4f, 0.8f, 0.3f}));
    EXPECT_EQ(std::vector<float>({pStock->GetCycleTime(), pStock->GetLength(), pStock->GetWidth(),
                                  pStock->GetHeight(), pStock->GetStockLength(),
                                  pStock->GetStockWidth(), pStock->GetStockHeight()}),
              std::vector<float>({5.0f, 15.1f, 15.1f, 0.02f, 15.1f, 15.1f, 0.02f}));
    EXPECT_EQ(std::vector<float>({pStock->GetRackLength(), pStock->GetRackHeight(),
                                  pStock->GetRackWidth(), pStock->GetRackSeparation(),
                                  pStock->GetRackBarDiameter(), pStock->GetRackCount(),
                                  pStock->GetRackScale(), pStock->GetEmptyPalletDeleteTime(),
                                  pStock->GetRackSlopeHeight()}),
              std::vector<float>({1.1f, 1.1f, 1.1f, 2.2f, 0.05f, 1.0f, 1.0f, 5.0f, 0.0f}));
    EXPECT_EQ(std::vector<int>({pStock->GetRackSpanCount(), pStock->GetRackSpanCellCount(),
                                pStock->GetRackLevelCount(), pStock->GetRackBayCount(),
                                pStock->GetBayCountOfLayout(), pStock->GetRackStockKubun(),
                                pStock->GetRackDepthCount(), pStock->GetFlowRackMode(),
                                pStock->GetFlowRackBarrier(), pStock->GetLastRackNumber()}),
              std::vector<int>({3, 4, 3, 12, 12, 1, 6, 1, 0, 0}));
    EXPECT_EQ(std::vector<int>({pStock->GetStockPassThrough(), pStock->GetPalletVisible(),
                                pStock->GetForcAccessLimit(), pStock->GetShowLoads(),
                                pStock->GetDirectEmptyPalletDelete(), pStock->IsVirtualStockMode(),
                                pStock->IsMissingProductMode(), pStock->GetAreaOutline(),
                                pStock->GetAccessLimit(), pStock->GetInOutAnswer()}),
              std::vector<int>({1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pStock->GetLocationPrefix(), "");
    EXPECT_EQ(pStock->GetJobRequestGrp(), "");
    EXPECT_TRUE(pStock->GetWorkList().empty()); // the stock builds no rack by itself
}

namespace
{
// A rack with lanes and cell covers: its answers carry the address they were asked for.
class CLaneRack : public CGLRack
{
public:
    using CGLRack::CGLRack;
    int IsLaneReady(int nArg, int nBay, int nLevel) override
    {
        return 100 * (nArg + 1) + 10 * nBay + nLevel;
    }
    void SetCellCoverState1(int nBank, int nBay, int nLevel) override
    {
        m_Covers.push_back({1, nBank, nBay, nLevel});
    }
    void SetCellCoverState2(int nBank, int nBay, int nLevel) override
    {
        m_Covers.push_back({2, nBank, nBay, nLevel});
    }
    std::vector<std::vector<int>> m_Covers;
};
} // namespace

TEST_F(StockTest, CellPointsReservationsCoversAndLanesReachTheRack)
{
    AddRack();
    CGLRack* pRack = AddRack();
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f);
    m_pStock->SetPosition(3.0f, 0.0f, 1.0f);

    // Points of bank 2, bay 3: the second forms answer as the first in a plain rack.
    float x1 = 0, y1 = 0, z1 = 0, x2 = 9, y2 = 9, z2 = 9;
    ASSERT_TRUE(m_pStock->GetCellWorldPosition(2, 3, 2, &x1, &y1, &z1));
    ASSERT_TRUE(m_pStock->GetCellWorldPosition2(2, 3, 2, &x2, &y2, &z2, 0));
    EXPECT_EQ(std::vector<float>({x1, y1, z1}), std::vector<float>({x2, y2, z2}));
    float ix = 0, iz = 0, ex = 9, ez = 9;
    pRack->GetCellInputPoint(1, 3, &ix, &iz);
    m_pStock->GetCellInputPoint2(0, 0, 2, 3, &ex, &ez);
    EXPECT_EQ(std::make_pair(ex, ez), std::make_pair(ix, iz));
    CPoint2DList route;
    m_pStock->AddCellRoutePoint(0, 0, 2, 3, route, 0.0f);
    m_pStock->AddCellRoutePoint2(0, 0, 2, 3, route, 0.0f);
    m_pStock->AddCellRoutePoint(0, 0, 2, 5, route, 0.0f); // no rack holds bay 5
    ASSERT_EQ(route.size(), 2u);
    for (const CPoint2D& p : route)
        EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(double(ix), double(iz)));
    float nx = 7, nz = 7;
    m_pStock->GetCellInputPoint(0, 0, 3, 1, &nx, &nz);
    EXPECT_EQ(std::make_pair(nx, nz), std::make_pair(7.0f, 7.0f)); // untouched

    // Reservations are released in the rack of the bank only.
    pRack->AddCellReservation(2, 1);
    EXPECT_TRUE(m_pStock->ReleaseReservationAt(2, 2, 1));
    EXPECT_EQ(pRack->GetCellReservation(2, 1), 0);
    EXPECT_FALSE(m_pStock->ReleaseReservationAt(3, 2, 1));

    // Lanes and covers: only a rack that has them answers.
    auto* pLanes = new CLaneRack(0.0f, 0.0f, 0.0f, "LANES", 70, &m_doc, m_pStock);
    m_doc.AddElement(pLanes, true);
    ASSERT_EQ(m_pStock->AddRack(pLanes), 1);
    for (const auto& [strLocation, nAnswer] :
         std::vector<std::pair<std::string, int>>{{"A-3-2-1", 221},
                                                  {"3-4-3", 243},
                                                  {"1-2-1", 0},     // a plain rack has no lanes
                                                  {"4-1-1", 0},     // no such rack
                                                  {"A-B-3-2-1", 0}, // unreadable
                                                  {"x", 0}})
        EXPECT_EQ(m_pStock->ExecuteFlowRackCommand(1, strLocation), nAnswer) << strLocation;
    m_pStock->SetCellCoverState1(3, 2, 1);
    m_pStock->SetCellCoverState2(3, 4, 3);
    m_pStock->SetCellCoverState1(1, 2, 1); // the plain rack ignores it
    EXPECT_EQ(pLanes->m_Covers, (std::vector<std::vector<int>>{{1, 3, 2, 1}, {2, 3, 4, 3}}));
}

// Selecting a rack lights the racks of its group and their aisle strips, also those of a rack
// that has no in/out points; deselecting puts them all out.
TEST_F(StockTest, SelectingARackLightsItsGroup)
{
    std::vector<CGLRack*> racks;
    std::vector<CGLBox*> strips;
    for (const char* pszGroup : {"G", "G", "H"})
    {
        CGLRack* pRack = AddRack();
        pRack->SetGroupName(pszGroup);
        racks.push_back(pRack);
        strips.push_back(Box());
        pRack->AttachElement(strips.back());
    }
    auto* pPoint = new CGLStockIOpoint(0.0f, 0.0f, 0.0f, "IO", 95, &m_doc);
    m_doc.AddElement(pPoint, true);
    pPoint->SetParentLink(racks[0]);
    racks[0]->m_WorkList2.push_back(pPoint);
    auto lit = [&]
    {
        return std::vector<int>{pPoint->GetHighlight(),    racks[1]->GetHighlight(),
                                racks[2]->GetHighlight(),  strips[0]->GetHighlight(),
                                strips[1]->GetHighlight(), strips[2]->GetHighlight()};
    };
    HighlightElementLinks(racks[0], 1);
    EXPECT_EQ(lit(), std::vector<int>({4, 6, 0, 4, 6, 0}));
    HighlightElementLinks(racks[0], 0);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 0, 0, 0, 0}));
}

// Selecting an in/out point lights its own rack 4 and the other racks of the rack's group 6;
// a rack of another group stays dark; deselecting puts them all out.
TEST_F(StockTest, SelectingAnInOutPointLightsItsRackAndTheRestOfTheGroup)
{
    std::vector<CGLRack*> racks;
    for (const char* pszGroup : {"G", "G", "H"})
    {
        racks.push_back(AddRack());
        racks.back()->SetGroupName(pszGroup);
    }
    auto* pPoint = new CGLStockIOpoint(0.0f, 0.0f, 0.0f, "IO_LIT", 96, &m_doc);
    m_doc.AddElement(pPoint, true);
    pPoint->SetParentLink(racks[1]);
    racks[1]->m_WorkList2.push_back(pPoint);
    const auto rackLights = [&racks]
    {
        return std::vector<int>{racks[0]->GetHighlight(), racks[1]->GetHighlight(),
                                racks[2]->GetHighlight()};
    };
    HighlightElementLinks(pPoint, 1);
    EXPECT_EQ(rackLights(), std::vector<int>({6, 4, 0}));
    HighlightElementLinks(pPoint, 0);
    EXPECT_EQ(rackLights(), std::vector<int>({0, 0, 0}));
}

// The same choice on the stock's own walks, straight on an empty floor: from (0, 0) to (12, 0)
// the first point's walks are 10 and 4 long, the second's 6 and 9, so the first wins although
// the second is nearer; of two points with equal walks the earlier in the list stays chosen.
TEST_F(StockTest, EntryAndExitPointsByTheStocksOwnWalks)
{
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK_R", 95, &m_doc);
    m_doc.AddElement(pStock, true);
    CGLRack* pRack = AddRackToStock(pStock);
    pRack->SetGroupName("G");
    std::vector<CGLStockIOpoint*> points;
    for (int i = 0; i < 2; ++i)
    {
        auto* p = new CGLStockIOpoint(0.0f, 0.0f, 0.0f, "IO_R" + std::to_string(i), 96 + i, &m_doc);
        m_doc.AddElement(p, true);
        p->SetParentLink(pRack);
        pRack->m_WorkList2.push_back(p);
        points.push_back(p);
    }
    // Puts the point's back end (where a walker enters) or front end (where one leaves) at the
    // floor point (x, z).
    const auto placeEnd = [](CGLStockIOpoint* p, bool bBack, double x, double z)
    {
        p->SetPosition(0.0f, 0.0f, 0.0f);
        float ex = 0, ey = 0, ez = 0;
        bBack ? p->GetBackEnd(&ex, &ey, &ez) : p->GetFrontEnd(&ex, &ey, &ez);
        p->SetPosition(static_cast<float>(x - ex), 0.0f, static_cast<float>(z - ez));
        bBack ? p->GetBackEnd(&ex, &ey, &ez) : p->GetFrontEnd(&ex, &ey, &ez);
        EXPECT_NEAR(ex, x, 1e-4);
        EXPECT_NEAR(ez, z, 1e-4);
    };
    const double ax = 9.5, az = std::sqrt(100.0 - ax * ax);
    const double bx = 99.0 / 24.0, bz = std::sqrt(36.0 - bx * bx);
    ASSERT_NEAR(std::hypot(12.0 - ax, az), 4.0, 1e-9);
    ASSERT_NEAR(std::hypot(12.0 - bx, bz), 9.0, 1e-9);
    for (const bool bEntry : {true, false})
    {
        SCOPED_TRACE(bEntry ? "entry" : "exit");
        const auto choose = [&](float* pX, float* pZ)
        {
            return bEntry ? pStock->ChooseEntryPoint("G", 0, 0, 12, 0, pX, pZ)
                          : pStock->ChooseExitPoint("G", 0, 0, 12, 0, pX, pZ);
        };
        placeEnd(points[0], bEntry, ax, az);
        placeEnd(points[1], bEntry, bx, bz);
        float x = 99.0f, z = 99.0f;
        EXPECT_EQ(choose(&x, &z), points[0]); // 14 < 15
        EXPECT_NEAR(x, ax, 1e-4);
        EXPECT_NEAR(z, az, 1e-4);
        placeEnd(points[1], bEntry, 6.0, 1.0); // 6.1 + 6.1
        EXPECT_EQ(choose(&x, &z), points[1]);
        EXPECT_NEAR(x, 6.0, 1e-4);
        placeEnd(points[1], bEntry, ax, az); // the same walks as the first
        EXPECT_EQ(choose(&x, &z), points[0]);
        std::swap(pRack->m_WorkList2[0], pRack->m_WorkList2[1]);
        EXPECT_EQ(choose(&x, &z), points[1]);
        std::swap(pRack->m_WorkList2[0], pRack->m_WorkList2[1]);
    }
    for (CGLStockIOpoint* p : points)
        p->SetParentLink(nullptr);
    pRack->m_WorkList2.clear();
}

TEST_F(StockTest, GroupLookUpsAndRoutesBetweenGroups)
{
    auto* pStock = new CWalkStock(0.0f, 0.0f, 0.0f, "STOCK_W", 90, &m_doc);
    m_doc.AddElement(pStock, true);
    // Racks of groups G, G, H; rack 1 has an entry point (mode 1), rack 2 an exit point (mode 2).
    std::vector<CGLRack*> racks;
    std::vector<CGLStockIOpoint*> points;
    for (int i = 0; i < 3; ++i)
    {
        CGLRack* pRack = AddRackToStock(pStock);
        pRack->SetGroupName(i < 2 ? "G" : "H");
        racks.push_back(pRack);
        if (i == 2)
            continue;
        auto* p =
            new CGLStockIOpoint(0.0f, 0.0f, 2.0f * i, "IO_" + std::to_string(i), 91 + i, &m_doc);
        m_doc.AddElement(p, true);
        p->SetParentLink(pRack);
        p->SetDirectionMode(i == 0 ? 1 : 2);
        pRack->m_WorkList2.push_back(p);
        points.push_back(p);
    }
    EXPECT_EQ(pStock->FindFirstEntryPointOfGroup("G"), points[0]);
    EXPECT_EQ(pStock->FindFirstEntryPointOfGroup("H"), nullptr);
    CElementList list;
    EXPECT_TRUE(pStock->CollectChildrenOfGroupRacks("G", list));
    EXPECT_EQ(list, (CElementList{points[0], points[1]}));
    list.clear();
    EXPECT_FALSE(pStock->CollectChildrenOfGroupRacks("H", list));
    EXPECT_FALSE(pStock->CollectAttachedElementsOfGroup("G", list));
    EXPECT_TRUE(pStock->CollectEntryPointsOfCellGroup(2, 1, list)); // bank 2's group is G
    EXPECT_EQ(list, CElementList{points[0]});
    EXPECT_FALSE(pStock->CollectEntryPointsOfCellGroup(3, 1, list));
    EXPECT_FALSE(pStock->CollectEntryPointsOfCellGroup(9, 1, list));
    EXPECT_TRUE(pStock->HasExitPointInCellGroup(1, 1));
    EXPECT_TRUE(pStock->HasEntryPointInCellGroup(2, 1));
    EXPECT_FALSE(pStock->HasExitPointInCellGroup(3, 1));
    EXPECT_TRUE(pStock->IsSameGroup(1, 1, 2, 4));
    EXPECT_FALSE(pStock->IsSameGroup(1, 1, 3, 1));
    EXPECT_FALSE(pStock->IsSameGroup(1, 1, 9, 1));
    // A carrousel serves no group, not even one of the same name.
    CGLCarrousel* pCarrousel = AddCarrouselToStock(pStock);
    ASSERT_NE(pCarrousel, nullptr);
    pCarrousel->SetGroupName("G");
    const int nCarrouselBank = pCarrousel->GetBank();
    EXPECT_FALSE(pStock->IsSameGroup(1, 1, nCarrouselBank, 1));
    EXPECT_FALSE(pStock->IsSameGroup(nCarrouselBank, 1, 2, 1));
    pCarrousel->SetGroupName("K"); // out of G for the look-ups below
    EXPECT_FALSE(pStock->IsGroupBarrierBusy("G")) << "no barrier";
    // A barrier attached to a rack of G is busy while it is active or carries a value.
    auto* pBarrier = new CTobrelDummy;
    pBarrier->m_strName = "BARRIER_G";
    pBarrier->SetDocument(&m_doc);
    m_doc.AddElement(pBarrier, true);
    racks[1]->AttachElement(pBarrier);
    for (const auto& [nActive, nValue, bBusy] :
         {std::tuple{0, 0, false}, {1, 0, true}, {0, 3, true}, {2, 0, false}})
    {
        pBarrier->SetActive(nActive, nValue);
        EXPECT_EQ(pStock->IsGroupBarrierBusy("G"), bBusy) << nActive << "/" << nValue;
        EXPECT_FALSE(pStock->IsGroupBarrierBusy("H"));
    }
    pBarrier->SetActive(0, 0);
    // A rack of G tells the group's barriers of an entry; it finds its group's racks and hands
    // its attached element on.
    racks[0]->TellGroupEntries(1, 7);
    EXPECT_EQ(pBarrier->GetActive(), 1);
    EXPECT_EQ(pBarrier->GetActiveValue(), 7);
    EXPECT_TRUE(pStock->IsGroupBarrierBusy("G"));
    racks[2]->TellGroupEntries(0, 0); // group H has no barrier
    EXPECT_TRUE(pStock->IsGroupBarrierBusy("G"));
    racks[0]->TellGroupEntries(0, 0);
    EXPECT_FALSE(pStock->IsGroupBarrierBusy("G"));
    CElementList groupRacks, attached;
    EXPECT_EQ(racks[1]->CollectStockEntriesByGroup(groupRacks), 1);
    EXPECT_EQ(groupRacks, (CElementList{racks[0], racks[1]}));
    EXPECT_EQ(racks[0]->AppendAttachedElement(attached), 0);
    EXPECT_EQ(racks[1]->AppendAttachedElement(attached), 1);
    EXPECT_EQ(attached, CElementList{pBarrier});
    pStock->SetInOutAnswer(4);
    EXPECT_EQ(pStock->GetInOutAnswer("H"), 4);

    // Another element's points: two entry points (for the route out of G) and one exit point.
    std::vector<CGLStockIOpoint*> other;
    for (int i = 0; i < 3; ++i)
    {
        auto* p = new CGLStockIOpoint(10.0f + i, 0.0f, 0.0f, "OTHER_" + std::to_string(i), 95 + i,
                                      &m_doc);
        m_doc.AddElement(p, true);
        other.push_back(p);
    }
    float x = 99, z = 99;
    CGLStockIOpoint* pOther = nullptr;
    // One exit and one entry point: taken without planning (no walk lengths given).
    EXPECT_EQ(pStock->MakeRouteToGroupPoint("G", {other[0]}, 0, 0, 20, 0, &x, &z, &pOther),
              points[1]);
    EXPECT_EQ(pOther, other[0]);
    float fx = 0, fy = 0, fz = 0;
    points[1]->GetFrontEnd(&fx, &fy, &fz);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(fx, fz));
    // Two pairs, walks asked per pair: exit -> entry (must exist), from -> exit, entry -> to (a
    // missing one adds nothing).
    struct Case
    {
        std::vector<double> lengths;
        int nChosen; // index into other, -1: none
    };
    for (const Case& c :
         {Case{{5, 1, 5, 5, 2, 1}, 1}, Case{{1, 1, 1, 1, 1, 1}, 0}, Case{{9, -1, -1, 5, 3, 2}, 0},
          Case{{-1, 9, 1, 1}, 1}, Case{{-1, -1}, -1}})
    {
        pStock->m_Lengths = c.lengths;
        pOther = nullptr;
        x = z = 99;
        CGLStockIOpoint* p =
            pStock->MakeRouteToGroupPoint("G", {other[0], other[1]}, 0, 0, 20, 0, &x, &z, &pOther);
        EXPECT_EQ(p, c.nChosen < 0 ? nullptr : points[1]) << c.lengths[0];
        EXPECT_EQ(pOther, c.nChosen < 0 ? nullptr : other[c.nChosen]);
        EXPECT_EQ(x, c.nChosen < 0 ? 99.0f : fx);
    }
    // Every exit point is tried: with point 0 both ways, the second exit's first pair wins.
    points[0]->SetDirectionMode(0);
    pStock->m_Lengths = {5, 5, 5, 5, 5, 5, 1, 1, 1, 5, 5, 5};
    EXPECT_EQ(
        pStock->MakeRouteToGroupPoint("G", {other[0], other[1]}, 0, 0, 20, 0, &x, &z, &pOther),
        points[1]);
    EXPECT_EQ(pOther, other[0]);
    points[0]->SetDirectionMode(1);
    // The reverse: the other element's exit point to the group's entry point, its back end.
    pStock->m_Lengths.clear();
    EXPECT_EQ(pStock->MakeRouteToGroupPoint2("G", {other[2]}, 0, 0, 20, 0, &x, &z, &pOther),
              points[0]);
    EXPECT_EQ(pOther, other[2]);
    points[0]->GetBackEnd(&fx, &fy, &fz);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(fx, fz));
}

// In/out points put on by the user's command (33724 on the selected rack) serve their rack's
// group; one put on a carrousel serves nothing, as the carrousel has no points of its own.
TEST_F(StockTest, APointOnACarrouselServesNoGroup)
{
    CGLRack* pRack = AddRack();
    pRack->SetGroupName("G");
    m_doc.ClearSelection();
    m_doc.SelectElement(m_pStock);
    ASSERT_TRUE(m_doc.OnCreationCommand(33649)); // add a carrousel to the selected stock
    CGLCarrousel* pCar = nullptr;
    for (CGLElement* p : m_pStock->GetWorkList())
        if (auto* pFound = dynamic_cast<CGLCarrousel*>(p))
            pCar = pFound;
    ASSERT_NE(pCar, nullptr);
    pCar->SetGroupName("G");
    m_doc.ClearSelection();
    m_doc.SelectElement(pCar);
    ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    ASSERT_EQ(pCar->GetWorkList2().size(), 1u);
    // A new point lets walkers in and out (mode 0).
    EXPECT_FALSE(pCar->HasInOutPoint());
    EXPECT_FALSE(pCar->HasChildOfMode01());
    const int nCarBank = pCar->GetBank(), nCarBay = pCar->GetStartBayNumber();
    const int nRackBank = pRack->GetBank(), nRackBay = pRack->GetStartBayNumber();
    EXPECT_FALSE(m_pStock->HasExitPointInCellGroup(nCarBank, nCarBay));
    EXPECT_FALSE(m_pStock->HasEntryPointInCellGroup(nRackBank, nRackBay));
    EXPECT_EQ(m_pStock->FindFirstEntryPointOfGroup("G"), nullptr);
    EXPECT_EQ(pRack->GetStockEntryByGroup(), nullptr);

    m_doc.ClearSelection();
    m_doc.SelectElement(pRack);
    ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    ASSERT_EQ(pRack->GetWorkList2().size(), 1u);
    auto* pPoint = dynamic_cast<CGLStockIOpoint*>(pRack->GetWorkList2().front());
    ASSERT_NE(pPoint, nullptr);
    EXPECT_TRUE(pRack->HasInOutPoint());
    EXPECT_TRUE(m_pStock->HasExitPointInCellGroup(nRackBank, nRackBay));
    EXPECT_TRUE(m_pStock->HasEntryPointInCellGroup(nRackBank, nRackBay));
    // The carrousel's cells are in the group too: its neighbour's point serves them.
    EXPECT_TRUE(m_pStock->HasExitPointInCellGroup(nCarBank, nCarBay));
    EXPECT_EQ(m_pStock->FindFirstEntryPointOfGroup("G"), pPoint);
    EXPECT_EQ(pRack->GetStockEntryByGroup(), pPoint);
    // An exit-only point lets no walker in.
    pPoint->SetDirectionMode(2);
    EXPECT_FALSE(m_pStock->HasEntryPointInCellGroup(nRackBank, nRackBay));
    EXPECT_TRUE(m_pStock->HasExitPointInCellGroup(nRackBank, nRackBay));
}
