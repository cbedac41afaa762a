#include "../support/LoadedObjects.h"
#include "customer/FelgramStock.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "geometry/ObstacleRect.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

class FelgramStockTest : public ::testing::Test
{
protected:
    CFelgramStock* AddStock(float x = 0.0f, float y = 0.0f, float fTurn = 0.0f)
    {
        int nId = 0;
        const std::string strName = m_doc.NewElementName("SHELF_", &nId);
        auto* p = new CFelgramStock(x, 0.0f, y, strName, nId, &m_doc);
        p->SetRotation(0.0f, fTurn, 0.0f);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLElement* Load(int nBank = 0, int nBay = 0, int nLevel = 0)
    {
        CGLElement* p = m_doc.CreateBox();
        p->SetLocation(nBank, nBay, nLevel);
        return p;
    }
    CQoremuDoc m_doc;
};

Cell Location(const CGLElement* p)
{
    return {p->m_nBank, p->m_nBay, p->m_nLevel};
}
} // namespace

TEST_F(FelgramStockTest, ADefaultStockHas36CellsOnThreeLevels)
{
    CFelgramStock* s = AddStock();
    EXPECT_EQ(s->GetBankCount(), 1);
    EXPECT_EQ(s->GetBayCount(), 12);
    EXPECT_EQ(s->GetLevelCount(), 3);
    EXPECT_EQ(s->GetCellCount(), 36);
    ASSERT_EQ(s->GetLevelHeights().size(), 3u);
    const float aLevels[3] = {0.275f, 1.425f, 2.575f};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(s->GetLevelHeights()[i], aLevels[i]);
    EXPECT_EQ(s->GetSpanLengths().size(), 3u);
    EXPECT_FLOAT_EQ(s->GetSpanLengths()[0], 4.4f);
    EXPECT_FLOAT_EQ(s->m_fLength, 13.25f);
    EXPECT_FLOAT_EQ(s->m_fWidth, 1.1f);
    EXPECT_FLOAT_EQ(s->m_fHeight, 2.575f);
    EXPECT_FLOAT_EQ(s->m_fCycleTime, 5.0f);
    EXPECT_FLOAT_EQ(s->m_fColor2B, 0.8f);

    // Cells run level fastest, then bay, then bank.
    s->SetBankCountValue(3.0f);
    s->RebuildTables();
    for (auto [b, y, l, n] :
         {std::tuple{1, 1, 1, 0}, std::tuple{1, 1, 3, 2}, std::tuple{1, 2, 1, 3},
          std::tuple{2, 1, 1, 36}, std::tuple{3, 12, 3, 107}, std::tuple{0, 1, 1, -1},
          std::tuple{4, 1, 1, -1}, std::tuple{1, 13, 1, -1}, std::tuple{1, 1, 4, -1},
          std::tuple{1, 0, 1, -1}})
    {
        EXPECT_EQ(s->CellIndex(b, y, l), n) << b << y << l;
        if (n < 0)
            continue;
        int db = 0, dy = 0, dl = 0;
        s->DecodeCell(n, &db, &dy, &dl);
        EXPECT_EQ(Cell(db, dy, dl), Cell(b, y, l));
    }
}

TEST_F(FelgramStockTest, LoadsTakeTheNextFreeCellFromTheCursorAndAFullStockRefuses)
{
    CFelgramStock* s = AddStock();
    s->SetSpanCount(1);
    s->SetSpanCellCount(2);
    s->SetLevelCountValue(2);
    s->RebuildTables(); // 4 cells
    // A load stored at its own place; the same cell again is refused.
    CGLElement* pNamed = Load(1, 2, 1);
    EXPECT_EQ(s->StoreLoad(pNamed), 1);
    EXPECT_EQ(s->StoreLoad(Load(1, 2, 1)), 0);
    EXPECT_EQ(s->GetCell(1, 2, 1), pNamed);
    EXPECT_EQ(pNamed->GetParentDevice(), s);

    std::vector<Cell> got;
    for (int i = 0; i < 3; ++i)
    {
        CGLElement* p = Load();
        ASSERT_EQ(s->AddBox(p), 1);
        got.push_back(Location(p));
    }
    EXPECT_EQ(got, (std::vector<Cell>{{1, 1, 1}, {1, 1, 2}, {1, 2, 2}}));
    EXPECT_EQ(s->AddBox(Load()), 0); // full
    int b = 0, y = 0, l = 0;
    EXPECT_EQ(s->FindFreeCell(&b, &y, &l), 0);

    // Taking the first cell out: the search goes on from its cursor and wraps to it.
    CGLElement* pTaken = s->TakeLoad(1, 1, 1);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(s->TakeLoad(1, 1, 1), nullptr);
    EXPECT_EQ(s->GetCell(1, 1, 1), nullptr);
    EXPECT_EQ(s->FindFreeCell(&b, &y, &l), 1);
    EXPECT_EQ(Cell(b, y, l), Cell(1, 1, 1));
    EXPECT_EQ(s->GetFirstLoad(), pNamed);

    // Without power nothing is taken; a location outside the cells joins the list only.
    s->SetPower(0);
    EXPECT_EQ(s->AddBox(pTaken), 0);
    s->SetPower(1);
    CGLElement* pOutside = Load(2, 1, 1);
    EXPECT_EQ(s->StoreLoad(pOutside), 1);
    EXPECT_EQ(s->GetWorkList().size(), 4u);

    // A deleted load leaves its cell.
    s->OnElementDeleted(pNamed);
    EXPECT_EQ(s->GetCell(1, 2, 1), nullptr);
    EXPECT_EQ(s->GetWorkList().size(), 3u);
}

TEST(CFelgramStockReversed, OnlyTurnsOfNinetyToOneEightyModuloOneEightyCount)
{
    for (auto [fTurn, bWant] :
         {std::pair{0.0f, 0}, std::pair{90.0f, 1}, std::pair{180.0f, 1}, std::pair{45.0f, 0},
          std::pair{200.0f, 0}, std::pair{360.0f, 0}, std::pair{270.0f, 1}, std::pair{-90.0f, 1},
          std::pair{-45.0f, 0}, std::pair{540.0f, 1}, std::pair{0.5f, 0}})
    {
        CGLElement e;
        e.SetRotation(0.0f, fTurn, 0.0f);
        EXPECT_EQ(IsRotationReversed(e), bWant) << fTurn;
    }
}

TEST_F(FelgramStockTest, AislePointsAreTheSameInTheStocksFrameWhereverItStands)
{
    // Two banks with their aisle between them: bank 1 at x 0.55, aisle 1.1 .. 3.3, bank 2 at
    // x 3.85 (stock frame).
    auto make = [this](float x, float y, float fTurn)
    {
        CFelgramStock* s = AddStock(x, y, fTurn);
        s->SetBankCountValue(2.0f);
        s->RebuildTables();
        return s;
    };
    CFelgramStock* pHome = make(0.0f, 0.0f, 0.0f);
    float x = 0, h = 0, y = 0;
    pHome->GetCellPoint(2, 3, 2, &x, &h, &y);
    EXPECT_NEAR(x, 3.85f, 1e-4);
    EXPECT_NEAR(h, 1.425f, 1e-4);
    EXPECT_NEAR(y, 2.75f, 1e-4);

    for (auto [fX, fY, fTurn] : {std::tuple{0.0f, 0.0f, 0.0f}, std::tuple{20.0f, -7.0f, 0.0f},
                                 std::tuple{20.0f, -7.0f, 90.0f}, std::tuple{-5.0f, 3.0f, 180.0f}})
    {
        SCOPED_TRACE(std::to_string(fX) + "," + std::to_string(fY) + "," + std::to_string(fTurn));
        CFelgramStock* s = make(fX, fY, fTurn);
        const CLocalMatrixCalculator& f = s->GetLocalFrameOfStock();
        auto model = [&f](float lx, float ly)
        {
            double wx = 0, wh = 0, wy = 0;
            f.LocalToReference(nullptr, lx, 0.0, ly, wx, wh, wy);
            return std::pair{static_cast<float>(wx), static_cast<float>(wy)};
        };
        auto local = [&f](float mx, float my)
        {
            double lx = 0, lh = 0, ly = 0;
            f.ReferenceToLocal(nullptr, mx, 0.0, my, lx, lh, ly);
            return std::pair{static_cast<float>(lx), static_cast<float>(ly)};
        };
        auto near = [](std::pair<float, float> a, float ex, float ey)
        {
            EXPECT_NEAR(a.first, ex, 1e-3);
            EXPECT_NEAR(a.second, ey, 1e-3);
        };
        // The cell point is the cell centre carried by the stock's frame.
        s->GetCellPoint(1, 1, 3, &x, &h, &y);
        near(local(x, y), 0.55f, 0.55f);
        EXPECT_NEAR(h, 2.575f, 1e-4);

        // A truck behind bank 1 (stock x -2) enters at the nearer aisle end; one beyond the
        // aisle's centre line goes straight to the bay.
        auto [bx, by] = model(-2.0f, 3.0f);
        s->GetAisleEntryPoint(bx, by, 1, 4, &x, &y);
        near(local(x, y), 2.2f, -1.1f);
        auto [ax, ay] = model(2.5f, 11.0f);
        s->GetAisleEntryPoint(ax, ay, 2, 4, &x, &y);
        near(local(x, y), 2.2f, 3.85f);

        // Leaving toward a place behind bank 1 goes by the aisle end nearest the truck;
        // otherwise level with the bay, at the truck's own x.
        auto [dx, dy] = model(-3.0f, 5.0f);
        s->GetAisleExitPoint(ax, ay, &dx, &dy, 4);
        near(local(dx, dy), 2.5f, 14.3f);
        auto [ex, ey] = model(9.0f, 5.0f);
        s->GetAisleExitPoint(ax, ay, &ex, &ey, 4);
        near(local(ex, ey), 2.5f, 3.85f);

        // From before the rack: into the aisle at its end, then to the point in front of the
        // cell. From beside the row: along it to the end, into the aisle, to the cell.
        CPoint2DList path;
        auto [px, py] = model(-2.0f, -3.0f);
        s->AddAislePath(px, py, 2, 5, path);
        ASSERT_EQ(path.size(), 2u);
        near(local(static_cast<float>(path.front().x), static_cast<float>(path.front().y)), 2.2f,
             -1.1f);
        near(local(static_cast<float>(path.back().x), static_cast<float>(path.back().y)),
             3.85f - 1.65f, 4.95f);
        path.clear();
        std::tie(px, py) = model(-2.0f, 9.0f);
        s->AddAislePath(px, py, 1, 2, path);
        ASSERT_EQ(path.size(), 3u);
        auto it = path.begin();
        near(local(static_cast<float>(it->x), static_cast<float>(it->y)), -2.0f, 14.3f);
        ++it;
        near(local(static_cast<float>(it->x), static_cast<float>(it->y)), 2.2f, 14.3f);
        near(local(static_cast<float>(path.back().x), static_cast<float>(path.back().y)), 2.2f,
             1.65f);

        // The outline on the walking map: 2 banks and one aisle by 12 bays.
        s->SetFloorField(1);
        CObstacleMap* pMap = m_doc.GetObstacleMap(1);
        ASSERT_NE(pMap, nullptr);
        const std::size_t nBefore = pMap->GetObstacles().size();
        s->AddObstacles();
        ASSERT_EQ(pMap->GetObstacles().size(), nBefore + 1);
        const CObstacleRect* r = pMap->GetObstacles().back();
        const float aWant[4][2] = {{0.0f, 0.0f}, {4.4f, 0.0f}, {4.4f, 13.2f}, {0.0f, 13.2f}};
        for (int i = 0; i < 4; ++i)
            near(local(static_cast<float>(r->GetPoint(i).x), static_cast<float>(r->GetPoint(i).y)),
                 aWant[i][0], aWant[i][1]);
        float cx = 0, ch = 0, cy = 0;
        s->GetLabelPosition(&cx, &ch, &cy);
        near(local(cx, cy), 2.2f, 6.6f);
    }
}

TEST_F(FelgramStockTest, FlowRackLanesFillTheirOwnCellsAndTakeTheNextRackNumber)
{
    CFelgramStock* s = AddStock();
    s->SetSpanCount(1);
    s->SetSpanCellCount(2);
    s->SetForm(CFelgramStock::FORM_FLOWRACK);
    s->RebuildTables();
    std::vector<std::string> names;
    s->GetCreatedNames(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"FLOWRACK0101011", "FLOWRACK0102011", "FLOWRACK0101021",
                                        "FLOWRACK0102021", "FLOWRACK0101031", "FLOWRACK0102031"}));
    for (CGLElement* p : s->GetWorkList())
    {
        auto* pLane = dynamic_cast<CGLConveyer*>(p);
        ASSERT_NE(pLane, nullptr);
        // Its code names its cell: bank, bay, level in two digits each.
        const std::string strCode = p->m_strName.substr(8);
        EXPECT_EQ(Location(p),
                  Cell(std::stoi(strCode.substr(0, 2)), std::stoi(strCode.substr(2, 2)),
                       std::stoi(strCode.substr(4, 2))))
            << p->m_strName;
        EXPECT_EQ(s->GetCell(p->m_nBank, p->m_nBay, p->m_nLevel), p);
        EXPECT_EQ(p->GetBarCode(), "bar" + strCode);
        EXPECT_FLOAT_EQ(p->m_fSpeed, 0.8f);
        EXPECT_EQ(p->GetForm(), 2);
        EXPECT_FLOAT_EQ(p->GetRotationZ(), 180.0f);
        EXPECT_FLOAT_EQ(p->GetRotationY(), -15.0f);
        EXPECT_FLOAT_EQ(p->m_fLength, 1.1f);
        EXPECT_EQ(p->GetParentDevice(), s);
        EXPECT_TRUE(m_doc.IsInElementList(p));
    }
    EXPECT_EQ(Location(s), Cell(1, 2, 3));
    // A stock that already holds lanes makes none; a second stock takes rack number 2.
    names.clear();
    s->GetCreatedNames(names);
    EXPECT_TRUE(names.empty());
    CFelgramStock* s2 = AddStock();
    s2->SetForm(CFelgramStock::FORM_FLOWRACK);
    s2->GetCreatedNames(names);
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names.front(), "FLOWRACK0101012");

    // A rebuild lets the lanes go (they stay in the model) and makes new ones.
    const std::size_t nElements = m_doc.GetElements().size();
    s->SetLevelCountValue(1);
    s->Rebuild();
    EXPECT_EQ(s->GetWorkList().size(), 2u);
    EXPECT_EQ(m_doc.GetElements().size(), nElements + 2);
    EXPECT_EQ(s->GetWorkList().front()->m_strName, "FLOWRACK0101013");
}

// Flow lanes are new elements of the model like the stock they fill: with the third layer the
// only active one, a stock placed there and given the flow-rack form makes its lanes on that
// layer too, so hiding the layer hides them with it once a rebuild lets them go.
TEST_F(FelgramStockTest, FlowLanesTakeTheActiveLayerAsTheStockDoes)
{
    m_doc.SetActiveLayers(4);
    CGLElement* pPlaced = m_doc.PlaceElementOfClass("CFelgramStock", "SHELF_");
    auto* s = dynamic_cast<CFelgramStock*>(pPlaced);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLayer(), 4u);
    s->SetSpanCount(1);
    s->SetSpanCellCount(1);
    s->SetLevelCountValue(2);
    s->SetForm(CFelgramStock::FORM_FLOWRACK);
    s->OnParametersChanged();
    ASSERT_EQ(s->GetWorkList().size(), 2u);
    for (CGLElement* p : s->GetWorkList())
        EXPECT_EQ(p->GetLayer(), 4u) << p->m_strName;
    m_doc.SetModifiedFlag(false);
    s->SetLevelCountValue(1);
    s->OnParametersChanged();
    for (CGLElement* p : s->GetWorkList())
        EXPECT_EQ(p->GetLayer(), 4u) << p->m_strName;
    // Lanes are no devices of their own: making them does not mark the model changed.
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(FelgramStockTest, TheRecordRoundTripsAndOldOrDamagedRecordsAreHandled)
{
    CFelgramStock* s = AddStock(3.0f, 4.0f, 90.0f);
    s->SetBankCountValue(3.0f);
    s->SetLevelCountValue(4);
    s->SetRackSeperation(3.0f);
    s->RebuildTables();
    CArchive out;
    out.WriteObject(s);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    LeaveLoadedToTest(in, {pCopy.get()});
    auto* p = dynamic_cast<CFelgramStock*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(p->GetBankCount(), 3);
    EXPECT_EQ(p->GetLevelCount(), 4);
    EXPECT_EQ(p->GetCellCount(), 3 * 12 * 4);
    EXPECT_FLOAT_EQ(p->GetRackSeperation(), 3.0f);
    EXPECT_EQ(p->GetLevelHeights(), s->GetLevelHeights());
    CArchive again;
    again.WriteObject(p);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // Version 1 and 3 records: the tables are rebuilt and Color2 follows Color1; a newer
    // version and impossible counts are archive errors.
    struct SCase
    {
        int nVersion, nLevels;
        bool bThrows;
    };
    for (const SCase& c :
         {SCase{1, 2, false}, SCase{3, 2, false}, SCase{7, 2, true}, SCase{3, 100000, true}})
    {
        CFixtureWriter w;
        w.BeginObject("CFelgramStock", 1);
        CFelgramStock source;
        source.SetColor1(0.9f, 0.5f, 0.1f);
        source.CGLElement::Serialize(w.m_ar);
        w.Int(c.nVersion);
        for (float f : {1.2f, 1.0f, 1.0f, 2.0f, 0.05f, 0.3f, 1.0f})
            w.Float(f);
        for (int n : {2, 2, c.nLevels, 4})
            w.Int(n);
        if (c.nVersion >= 2)
            CLocalMatrixCalculator().Serialize(w.m_ar);
        w.EmptyList();
        CArchive r(w.Bytes());
        SCOPED_TRACE(c.nVersion);
        if (c.bThrows)
        {
            EXPECT_THROW(std::unique_ptr<CObject>(r.ReadObject(nullptr)), CArchiveException);
            LeaveLoadedToTest(r);
            continue;
        }
        std::unique_ptr<CObject> pOld(r.ReadObject(nullptr));
        LeaveLoadedToTest(r, {pOld.get()});
        auto* o = dynamic_cast<CFelgramStock*>(pOld.get());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(r.GetBytesLeft(), 0u);
        EXPECT_EQ(o->GetBayCount(), 4);
        EXPECT_EQ(o->GetCellCount(), 8);
        ASSERT_EQ(o->GetLevelHeights().size(), 2u);
        EXPECT_FLOAT_EQ(o->GetLevelHeights()[1], 0.3f + 0.05f + 1.0f);
        EXPECT_FLOAT_EQ(o->m_fLength, 4 * 1.2f + 0.05f);
        EXPECT_FLOAT_EQ(o->m_fColor2R, 0.9f);
    }
}

TEST(CFelgramStockProfile, SectionShelfIsWrittenAndReadBack)
{
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_shelf_profile_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    CFelgramStock stock, read; // made before the profile file is named
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    stock.SetForm(1);
    stock.ExchangeProfileDefaults(0); // no file yet: written from this stock
    FlushProfileCache();
    std::vector<std::string> keys, lines;
    {
        std::ifstream file(strFile);
        std::string strLine;
        bool bIn = false;
        while (std::getline(file, strLine))
        {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            if (!strLine.empty() && strLine[0] == '[')
                bIn = strLine == "[Shelf]";
            else if (bIn && strLine.find('=') != std::string::npos)
            {
                keys.push_back(strLine.substr(0, strLine.find('=')));
                lines.push_back(strLine);
            }
        }
    }
    // Sizes as "%-f", counts and colour components (x 255) without their fraction, Form + 1.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "RackCellLength=1.100000", "RackCellHeight=1.100000",
                         "RackCellWidth=1.100000", "RackBarDiameter=0.050000",
                         "Rack1stLevelHeight=0.275000", "SpanCount=3", "SpanCellCount=4",
                         "LevelCount=3", "Color_1_Red=51", "Color_1_Green=102", "Color_1_Blue=204",
                         "Color_2_Red=51", "Color_2_Green=102", "Color_2_Blue=204", "Form_1=2"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"RackCellLength", "RackCellHeight", "RackCellWidth",
                                              "RackBarDiameter", "Rack1stLevelHeight", "SpanCount",
                                              "SpanCellCount", "LevelCount", "Color_1_Red",
                                              "Color_1_Green", "Color_1_Blue", "Color_2_Red",
                                              "Color_2_Green", "Color_2_Blue", "Form_1"}));
    WriteProfileString(strFile, "Shelf", "LevelCount", "5");
    WriteProfileString(strFile, "Shelf", "RackCellHeight", "2.000000");
    read.ExchangeProfileDefaults(0);
    EXPECT_EQ(read.GetLevelCount(), 5);
    EXPECT_EQ(read.GetCellCount(), 12 * 5);
    EXPECT_EQ(read.GetForm(), 1);
    EXPECT_FLOAT_EQ(read.m_fHeight, 0.275f + 4 * 2.05f);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

TEST_F(FelgramStockTest, TheStepReportsEachCycleAndNothingWithoutPower)
{
    CFelgramStock* s = AddStock();
    int nCycles = 0;
    for (int i = 0; i < 100; ++i)
        nCycles += s->TransferStep(0.25f, 0, nullptr);
    EXPECT_EQ(nCycles, 5);
    s->SetPower(0);
    EXPECT_EQ(s->TransferStep(10.0f, 0, nullptr), 0);
}

// A turn conveyor's property pages: the standard set with the turn's own entries; inside a
// flow-rack stock, where the straight conveyor adds nothing of its own, the standard set still.
TEST_F(FelgramStockTest, ATurnConveyorListsTheStandardSetInsideTheStockToo)
{
    auto names = [](CGLElement& e)
    {
        CPropertyList list;
        e.GetStandardProperties(list);
        std::vector<std::string> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back(list.GetAt(i)->GetName());
        return v;
    };
    CGLTurnConveyer free;
    const std::vector<std::string> freeNames = names(free);
    for (const char* psz : {"BarCode", "Color3", "ElevationAngle", "CutLength", "FullCountCheck",
                            "BeltType", "IOMarkVisible"})
        EXPECT_EQ(std::count(freeNames.begin(), freeNames.end(), psz), 0) << psz;
    for (const char* psz : {"Position", "Rotate", "Color1", "Form2", "WorkMargin", "Dimention",
                            "InputRotation", "TurningPointRotation", "DelayTime"})
        EXPECT_EQ(std::count(freeNames.begin(), freeNames.end(), psz), 1) << psz;
    const auto at = [&freeNames](const char* psz)
    { return std::find(freeNames.begin(), freeNames.end(), psz) - freeNames.begin(); };
    EXPECT_EQ(at("TurningPointRotation"), at("InputRotation") + 1);

    CGLTurnConveyer inStock;
    inStock.SetParentDevice(AddStock());
    const std::vector<std::string> stockNames = names(inStock);
    for (const char* psz :
         {"Dimention", "Position", "Rotate", "Color1", "Color2", "Speed", "Form", "DelayTime"})
        EXPECT_EQ(std::count(stockNames.begin(), stockNames.end(), psz), 1) << psz;
    for (const char* psz : {"BarCode", "Color3", "Form2", "WorkMargin"})
        EXPECT_EQ(std::count(stockNames.begin(), stockNames.end(), psz), 0) << psz;
}

// The stock's own values in its class list and, grouped, in its dialog list; each dialog entry
// sets the value it is named for.
TEST_F(FelgramStockTest, ThePropertyListsShowTheRackValuesInTheirGroups)
{
    CFelgramStock* s = AddStock();
    const std::vector<std::string> names = PropertyNames(*s);
    const std::vector<std::string> own = {"RackSeperation", "RackBarDiameter", "Rack1stLevelHeight",
                                          "SpanCount",      "SpanCellCount",   "LevelCount"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(own.size()),
                                       names.end()),
              own);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color3"), 0);

    CPropertyList list;
    s->GetStandardProperties(list);
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* p = list.GetAt(i);
        lines.push_back(p->GetName());
        auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p);
        if (pGroup == nullptr)
            continue;
        const CPropertyList& children = pGroup->GetChildren();
        for (int k = 0; k < children.GetCount(); ++k)
            lines.push_back("  " + children.GetAt(k)->GetName() + " " +
                            PropertyKindName(children.GetAt(k)));
    }
    for (const char* psz : {"Color3", "Speed", "BarCode"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), psz), 0) << psz;
    const std::vector<std::string> groups = {"Dimention",
                                             "  RackBarDiameter length",
                                             "  Rack1stLevelHeight length",
                                             "Dimention-RackCell",
                                             "  Length length",
                                             "  Height length",
                                             "  Width length",
                                             "Location",
                                             "  SpanCount int",
                                             "  CellCount int",
                                             "  LevelCount int"};
    const auto it = std::find(lines.begin(), lines.end(), "Dimention");
    ASSERT_NE(it, lines.end()) << JoinLines(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Dimention"), 1) << JoinLines(lines);
    ASSERT_GE(lines.end() - it, static_cast<std::ptrdiff_t>(groups.size())) << JoinLines(lines);
    EXPECT_EQ(
        JoinLines(std::vector<std::string>(it, it + static_cast<std::ptrdiff_t>(groups.size()))),
        JoinLines(groups));

    auto set = [&](const char* pszGroup, const char* pszName, double d)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(list.GetAt(i));
                pGroup != nullptr && pGroup->GetName() == pszGroup)
                for (int k = 0; k < pGroup->GetChildren().GetCount(); ++k)
                    if (pGroup->GetChildren().GetAt(k)->GetName() == pszName)
                        return pGroup->GetChildren().GetAt(k)->SetNumber(s, d);
        return false;
    };
    EXPECT_TRUE(set("Dimention-RackCell", "Length", 1.5));
    EXPECT_TRUE(set("Dimention-RackCell", "Height", 1.6));
    EXPECT_TRUE(set("Dimention-RackCell", "Width", 1.7));
    EXPECT_TRUE(set("Location", "CellCount", 5));
    EXPECT_FLOAT_EQ(s->GetRackCellLength(), 1.5f);
    EXPECT_FLOAT_EQ(s->GetRackCellHeight(), 1.6f);
    EXPECT_FLOAT_EQ(s->GetRackCellWidth(), 1.7f);
    EXPECT_EQ(s->GetSpanCellCount(), 5);
}

// A level of 0 or less stands at level 1, one beyond the table at the top level; a flow lane
// lies across its cell, one cell length wide and flat.
TEST_F(FelgramStockTest, OutOfRangeLevelsAndFlowLanesStandWhereTheRackPutsThem)
{
    CFelgramStock* s = AddStock();
    for (auto [nLevel, fHeight] :
         {std::pair{0, 0.275f}, std::pair{-2, 0.275f}, std::pair{3, 2.575f}, std::pair{7, 2.575f}})
    {
        float x = 0, h = 0, y = 0;
        s->GetCellPoint(1, 2, nLevel, &x, &h, &y);
        EXPECT_NEAR(h, fHeight, 1e-5) << nLevel;
        EXPECT_NEAR(y, 1.65f, 1e-5) << nLevel;
    }

    CFelgramStock* f = AddStock(5.0f, 0.0f);
    f->SetSpanCount(1);
    f->SetSpanCellCount(1);
    f->SetLevelCountValue(1);
    f->SetRackCellWidth(1.4f);
    f->SetRackCellLength(0.9f);
    f->SetForm(CFelgramStock::FORM_FLOWRACK);
    f->RebuildTables();
    std::vector<std::string> names;
    f->GetCreatedNames(names);
    ASSERT_EQ(f->GetWorkList().size(), 1u);
    CGLElement* pLane = f->GetWorkList().front();
    EXPECT_FLOAT_EQ(pLane->m_fLength, 1.4f);
    EXPECT_FLOAT_EQ(pLane->m_fWidth, 0.9f);
    EXPECT_FLOAT_EQ(pLane->m_fHeight, 0.0f);
}

// A model saved with loads in the stock's cells and opened again: every load is back in the cell
// of its own location, so a store into one of them is refused, a load is taken out by its
// location, and a new load takes the one free cell, as in the model left open. A flow-rack
// stock's lanes are back in their cells and no second set is made.
TEST_F(FelgramStockTest, AReopenedModelKeepsTheLoadsInTheirCells)
{
    CFelgramStock* s = AddStock(2.0f, 1.0f, 90.0f);
    s->SetSpanCount(1);
    s->SetSpanCellCount(2);
    s->SetLevelCountValue(2);
    s->RebuildTables(); // 4 cells
    for (CGLElement* p : {Load(), Load()})
    {
        p->m_strName = "BOX_" + std::to_string(s->GetWorkList().size() + 1);
        ASSERT_EQ(s->AddBox(p), 1);
    }
    CGLElement* pStored = Load(1, 2, 2);
    pStored->m_strName = "BOX_3";
    ASSERT_EQ(s->StoreLoad(pStored), 1);
    CFelgramStock* f = AddStock(20.0f, 0.0f);
    f->SetSpanCount(1);
    f->SetSpanCellCount(2);
    f->SetLevelCountValue(1);
    f->SetForm(CFelgramStock::FORM_FLOWRACK);
    f->RebuildTables();
    std::vector<std::string> names;
    f->GetCreatedNames(names);
    ASSERT_EQ(names.size(), 2u);

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, opened, strError)) << strError;
    auto* r = dynamic_cast<CFelgramStock*>(opened.FindElementByName(s->m_strName));
    auto* rf = dynamic_cast<CFelgramStock*>(opened.FindElementByName(f->m_strName));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(rf, nullptr);
    for (auto [cell, strName] :
         {std::pair{Cell(1, 1, 1), "BOX_1"}, std::pair{Cell(1, 1, 2), "BOX_2"},
          std::pair{Cell(1, 2, 2), "BOX_3"}})
    {
        auto [b, y, l] = cell;
        CGLElement* p = r->GetCell(b, y, l);
        ASSERT_NE(p, nullptr) << strName;
        EXPECT_EQ(p->m_strName, strName);
        EXPECT_EQ(p->GetParentDevice(), r);
    }
    EXPECT_EQ(r->GetCell(1, 2, 1), nullptr);
    CGLElement* pAgain = opened.CreateBox();
    pAgain->SetLocation(1, 1, 1);
    EXPECT_EQ(r->StoreLoad(pAgain), 0) << "the cell holds BOX_1";
    ASSERT_EQ(r->AddBox(pAgain), 1);
    EXPECT_EQ(Location(pAgain), Cell(1, 2, 1));
    EXPECT_EQ(r->AddBox(opened.CreateBox()), 0) << "full";
    CGLElement* pTaken = r->TakeLoad(1, 2, 2);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->m_strName, "BOX_3");
    EXPECT_EQ(r->GetCell(1, 2, 2), nullptr);
    float x = 0, h = 0, y = 0, rx = 0, rh = 0, ry = 0;
    s->GetCellPoint(1, 2, 2, &x, &h, &y);
    r->GetCellPoint(1, 2, 2, &rx, &rh, &ry);
    EXPECT_NEAR(rx, x, 1e-5);
    EXPECT_NEAR(rh, h, 1e-5);
    EXPECT_NEAR(ry, y, 1e-5);

    ASSERT_EQ(rf->GetWorkList().size(), 2u);
    EXPECT_EQ(rf->GetCell(1, 1, 1)->m_strName, names[0]);
    EXPECT_EQ(rf->GetCell(1, 2, 1)->m_strName, names[1]);
    names.clear();
    rf->GetCreatedNames(names);
    EXPECT_TRUE(names.empty());
    opened.CloseDocument();
}

// A flow lane's ends are where the stock draws it: either side of its cell's centre raised by a
// tenth of the cell width, across the row, the entry end one lane incline above the exit end.
// A forklift sent to a lane drives there, wherever the stock stands or however it is turned.
TEST_F(FelgramStockTest, AFlowLanesEndsLieAtItsCell)
{
    for (auto [fX, fY, fTurn] : {std::tuple{5.0f, 0.0f, 0.0f}, std::tuple{-3.0f, 7.0f, 90.0f}})
    {
        SCOPED_TRACE(fTurn);
        CFelgramStock* s = AddStock(fX, fY, fTurn);
        s->SetSpanCount(1);
        s->SetSpanCellCount(2);
        s->SetLevelCountValue(2);
        s->SetForm(CFelgramStock::FORM_FLOWRACK);
        s->RebuildTables();
        std::vector<std::string> names;
        s->GetCreatedNames(names);
        CGLElement* pLane = s->GetCell(1, 2, 2);
        ASSERT_NE(pLane, nullptr);
        float cx = 0, ch = 0, cy = 0;
        s->GetCellPoint(1, 2, 2, &cx, &ch, &cy);
        ch += 0.11f;
        float ix = 0, ih = 0, iy = 0, ox = 0, oh = 0, oy = 0;
        pLane->GetBoxMin(&ix, &ih, &iy);
        pLane->GetBoxMax(&ox, &oh, &oy);
        EXPECT_NEAR((ix + ox) / 2.0f, cx, 1e-4);
        EXPECT_NEAR((ih + oh) / 2.0f, ch, 1e-4);
        EXPECT_NEAR((iy + oy) / 2.0f, cy, 1e-4);
        // The lane's own frame, which what it carries stands in, has its origin there too.
        CVect3f origin(0.0f, 0.0f, 0.0f);
        pLane->LocalToWorld(origin);
        EXPECT_NEAR(origin.x, cx, 1e-4);
        EXPECT_NEAR(origin.y, ch, 1e-4);
        EXPECT_NEAR(origin.z, cy, 1e-4);
        // Asked where it is placed (as a worker's position query asks), it answers that point.
        float px = 0, ph = 0, py = 0;
        pLane->GetPlacedPosition(&px, &ph, &py);
        EXPECT_NEAR(px, cx, 1e-4);
        EXPECT_NEAR(ph, ch, 1e-4);
        EXPECT_NEAR(py, cy, 1e-4);
        const double dAcross = std::hypot(ix - ox, iy - oy);
        EXPECT_NEAR(dAcross, 1.1 * std::cos(std::numbers::pi / 12.0), 1e-4);
        EXPECT_NEAR(ih - oh, 1.1 * std::sin(std::numbers::pi / 12.0), 1e-4);
        // Across the row: along the stock's X, whatever its turn.
        float ax = 0, ay = 0, bx = 0, by = 0;
        s->GetCellPoint(1, 2, 2, &ax, &ch, &ay);
        s->GetCellPoint(1, 1, 2, &bx, &ch, &by);
        EXPECT_NEAR((ix - ox) * (ax - bx) + (iy - oy) * (ay - by), 0.0, 1e-4);
    }
    // A load in a plain stock is placed at its cell's centre too.
    CFelgramStock* pPlain = AddStock(-3.0f, 7.0f, 90.0f);
    CGLElement* pLoad = Load(1, 5, 3);
    ASSERT_EQ(pPlain->StoreLoad(pLoad), 1);
    float cx = 0, ch = 0, cy = 0, px = 0, ph = 0, py = 0;
    pPlain->GetCellPoint(1, 5, 3, &cx, &ch, &cy);
    pLoad->GetPlacedPosition(&px, &ph, &py);
    EXPECT_NEAR(px, cx, 1e-4);
    EXPECT_NEAR(ph, ch, 1e-4);
    EXPECT_NEAR(py, cy, 1e-4);
}

// A load carried by a flow lane is where the lane carries it, wherever the stock stands: on the
// lane's carrying surface at its place along the lane. Asked through the load (a worker's
// position query) or through the lane, the answer is the same point.
TEST_F(FelgramStockTest, ALoadOnAFlowLaneIsWhereTheLaneCarriesIt)
{
    for (auto [fX, fY, fTurn] : {std::tuple{0.0f, 0.0f, 0.0f}, std::tuple{5.0f, 2.0f, 90.0f}})
    {
        SCOPED_TRACE(fTurn);
        CFelgramStock* s = AddStock(fX, fY, fTurn);
        s->SetSpanCount(1);
        s->SetSpanCellCount(2);
        s->SetLevelCountValue(2);
        s->SetForm(CFelgramStock::FORM_FLOWRACK);
        s->RebuildTables();
        std::vector<std::string> names;
        s->GetCreatedNames(names);
        auto* pLane = dynamic_cast<CGLConveyer*>(s->GetCell(1, 2, 2));
        ASSERT_NE(pLane, nullptr);
        CGLElement* pLoad = m_doc.CreateBox();
        ASSERT_EQ(pLane->AddBox(pLoad), 1);
        pLoad->SetLocalX(pLane->m_fLength / 4.0f);
        // A quarter of the way in: a quarter length behind the lane's middle, on its surface.
        CVect3f expected(-pLane->m_fLength / 4.0, pLane->m_fHeight + 0.013333333, 0.0);
        pLane->LocalToWorld(expected);
        float px = 0, ph = 0, py = 0;
        pLoad->GetPlacedPosition(&px, &ph, &py);
        EXPECT_NEAR(px, expected.x, 1e-4);
        EXPECT_NEAR(ph, expected.y, 1e-4);
        EXPECT_NEAR(py, expected.z, 1e-4);
        double x = 0, h = 0, y = 0;
        pLane->GetPositionAsDouble(pLoad, &x, &h, &y);
        EXPECT_NEAR(x, px, 1e-4);
        EXPECT_NEAR(h, ph, 1e-4);
        EXPECT_NEAR(y, py, 1e-4);
    }
}

// A flow-rack stock joined to a next device steps its lanes as well as the run does: a load
// still rides its lane at the lane's speed (0.8 m/s), not twice as fast.
TEST_F(FelgramStockTest, ALoadRidesItsFlowLaneAtTheLanesSpeedWhenTheStockHasANextDevice)
{
    CFelgramStock* s = AddStock();
    s->SetSpanCount(1);
    s->SetSpanCellCount(1);
    s->SetLevelCountValue(1);
    s->SetRackCellWidth(3.0f); // a lane 3 m long
    s->SetForm(CFelgramStock::FORM_FLOWRACK);
    s->RebuildTables();
    std::vector<std::string> names;
    s->GetCreatedNames(names);
    auto* pLane = dynamic_cast<CGLConveyer*>(s->GetCell(1, 1, 1));
    ASSERT_NE(pLane, nullptr);
    int nId = 0;
    const std::string strOut = m_doc.NewElementName("CONVEYER_", &nId);
    auto* pOut = new CGLConveyer(10.0f, 0.0f, 0.0f, strOut, nId, &m_doc);
    m_doc.AddElement(pOut, true);
    s->SetNextDevice(pOut);
    StartFixedStepRun(m_doc, 0.1, 0.1);
    CGLElement* pLoad = m_doc.CreateBox();
    ASSERT_EQ(pLane->AddBox(pLoad), 1);
    const float fFrom = pLoad->GetLocalX();
    for (int i = 0; i < 10; ++i)
        m_doc.SimulationStep();
    ASSERT_EQ(pLoad->GetParentDevice(), pLane);
    EXPECT_NEAR(std::fabs(pLoad->GetLocalX() - fFrom), 0.8f, 0.05f);
}
