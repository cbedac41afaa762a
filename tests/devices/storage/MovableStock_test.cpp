#include "control/jobs/GLJobManager.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLMovableRack.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/MovableCellPositionCalculator.h"
#include "document/QoremuDoc.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "geometry/ObstacleRect.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestElements.h"
#include "workers/GLInstructionListMan.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A document with a movable stock of the default racks (1.1 m cells, 2.2 m aisle, 0.04 m gap)
// and two workers.
class MovableStockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strNumbered; // short names, but numbers of the document
        const int nId = m_doc.NewElementName("MS_", strNumbered);
        m_pStock = new CGLMovableStock(0.0f, 0.0f, 0.0f, "MS", nId, &m_doc);
        m_doc.AddElement(m_pStock, true);
        for (const char* psz : {"MAN_A", "MAN_B"})
        {
            auto* p = new CGLInstructionListMan;
            p->m_strName = psz;
            p->m_nId = m_doc.NewElementName("MAN_", strNumbered);
            m_doc.AddElement(p, true);
            m_aWorkers.push_back(p);
        }
    }
    // Writes w's record and reads it back as a movable stock of the test's document; the whole
    // record is read.
    std::unique_ptr<CObject> ReadBack(const CObject& w)
    {
        CArchive out;
        out.WriteObject(&w);
        CArchive in(out.GetBuffer());
        in.m_pElementDocument = &m_doc;
        std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CGLMovableStock)));
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        return pObject;
    }
    void SetRacks(float fCount, int bPair)
    {
        m_pStock->SetRackCount(fCount);
        m_pStock->SetPair(bPair);
        m_pStock->Revalidate();
    }
    std::vector<float> RackXs() const
    {
        std::vector<float> a;
        for (CGLElement* p : m_pStock->GetWorkList())
            a.push_back(p->GetLocalX());
        return a;
    }
    // Steps the stock until its aisle opens (at most n steps of dt); the steps taken.
    int StepUntilOpen(float fDt, int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            m_pStock->TransferStep(fDt, 0, nullptr);
            if (m_pStock->GetAisleState() == CGLMovableStock::AISLE_OPEN)
                return i;
        }
        return -1;
    }
    CQoremuDoc m_doc;
    CGLMovableStock* m_pStock = nullptr;
    std::vector<CGLInstructionListMan*> m_aWorkers;
};

// Writes a movable stock record of an older version: a real stock's part, then the fields the
// test gives.
class COldMovableStockWriter : public CGLMovableStock
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLMovableStock); }
    void Serialize(CArchive& ar) override
    {
        CGLStock::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

// A version 8 record of four racks, no pair, saved with one request queued (the command, of
// worker MAN_B for bank 3), none open, and the aisle in the state given (0 moving, 2 idle).
void QueuedRequestOfVersion8(COldMovableStockWriter& w, const char* pszCommand, int nAisleState)
{
    w.SetRackCount(4.0f);
    w.SetPair(0);
    w.Revalidate();
    w.m_fields = [pszCommand, nAisleState](CArchive& ar)
    {
        for (std::int32_t n : {8, 0, 0, 0, 0}) // version, Pair, reverse, front and back wall
            ar << n;
        CMessage request;
        request.SetCommand(pszCommand);
        request.SetStringParam("MAN_NAME", "MAN_B");
        request.SetIntParam("BANK", 3);
        ar.WriteObjectList(std::vector<CMessage*>{&request}); // queued
        ar.WriteObjectList(std::vector<CMessage*>{});         // open
        for (float f : {0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.04f})
            ar << f;
        for (std::int32_t n : {1, nAisleState, 0}) // first bank, aisle state, reserved
            ar << n;
    };
}

void ExpectFloats(const std::vector<float>& a, const std::vector<float>& expected)
{
    ASSERT_EQ(a.size(), expected.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], expected[i], 1e-5) << i;
}
} // namespace

TEST_F(MovableStockTest, RacksAreMadeNumberedAndConfiguredFromTheStock)
{
    SetRacks(2.5f, 1);
    ASSERT_EQ(m_pStock->GetWorkList().size(), 3u) << "racks 0, 1, 2 while i < 2.5";
    EXPECT_EQ(m_pStock->GetBuiltRackCount(), 2) << "the motion moves only the first two";
    int i = 0;
    for (CGLElement* p : m_pStock->GetWorkList())
    {
        auto* pRack = dynamic_cast<CGLMovableRack*>(p);
        ASSERT_NE(pRack, nullptr);
        EXPECT_EQ(pRack->m_strName, "MS_" + std::to_string(i));
        EXPECT_EQ(pRack->GetBank(), i + 1);
        EXPECT_FLOAT_EQ(pRack->GetLocalX(), 1.1f * static_cast<float>(i));
        EXPECT_EQ(pRack->GetParentDevice(), m_pStock);
        EXPECT_EQ(pRack->GetBayCount(), 12);
        ++i;
    }
    EXPECT_FALSE(m_doc.GetElements().empty());
    for (CGLElement* p : m_doc.GetElements())
        EXPECT_EQ(dynamic_cast<CGLMovableRack*>(p), nullptr) << "racks are not listed";
    // Three racks of 1.1 m, two gaps of 0.04 m and the aisle.
    EXPECT_NEAR(m_pStock->GetStockWidth(), 3 * 1.1 + 2 * 0.04 + 2.2, 1e-5);
    EXPECT_TRUE(m_pStock->IsMovableStock());
}

// The type defaults of section "MovableStock": a stock without the section writes every key in
// its order (RackSeperation spelled so, RackCount as a whole number, forms 1-based), and a stock
// placed with the section makes its racks from it.
TEST_F(MovableStockTest, TypeDefaultsKeepTheirKeysInOrderAndShapeTheRacksOfAPlacedStock)
{
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_movable_profile_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    m_pStock->ExchangeProfileDefaults(0); // no section yet: written from this stock
    FlushProfileCache();
    std::vector<std::string> keys;
    {
        std::ifstream file(strFile);
        std::string strLine;
        bool bIn = false;
        while (std::getline(file, strLine))
        {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            if (!strLine.empty() && strLine[0] == '[')
                bIn = strLine == "[MovableStock]";
            else if (bIn && strLine.find('=') != std::string::npos)
                keys.push_back(strLine.substr(0, strLine.find('=')));
        }
    }
    const std::vector<std::string> expected = {
        "RackCellLength",  "RackCellHeight",     "RackCellWidth", "RackSeperation",
        "RackBarDiameter", "Rack1stLevelHeight", "RackCount",     "Space",
        "SpanCount",       "SpanCellCount",      "LevelCount",    "Color_1_Red",
        "Color_1_Green",   "Color_1_Blue",       "Color_2_Red",   "Color_2_Green",
        "Color_2_Blue",    "Color_3_Red",        "Color_3_Green", "Color_3_Blue",
        "Color_4_Red",     "Color_4_Green",      "Color_4_Blue",  "Color_5_Red",
        "Color_5_Green",   "Color_5_Blue",       "Form_1",        "Form_2",
        "PalletVisible",   "VisibleRackWall"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(GetProfileString(strFile, "MovableStock", "RackCount", ""), "2");
    EXPECT_EQ(GetProfileString(strFile, "MovableStock", "Form_2", ""), "1");
    EXPECT_EQ(GetProfileString(strFile, "MovableStock", "Color_4_Red", ""), "127");

    WriteProfileString(strFile, "MovableStock", "RackCount", "4");
    WriteProfileString(strFile, "MovableStock", "SpanCount", "3");
    WriteProfileString(strFile, "MovableStock", "SpanCellCount", "2");
    WriteProfileString(strFile, "MovableStock", "Form_2", "2");
    WriteProfileString(strFile, "MovableStock", "RackSeperation", "3.000000");
    std::string strNumbered;
    const int nId = m_doc.NewElementName("MS_", strNumbered);
    CGLMovableStock placed(0.0f, 0.0f, 0.0f, "MS2", nId, &m_doc);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);

    EXPECT_FLOAT_EQ(placed.GetRackSeparation(), 3.0f);
    EXPECT_EQ(placed.GetForm2(), 1);
    ASSERT_EQ(placed.GetWorkList().size(), 4u);
    for (CGLElement* p : placed.GetWorkList())
    {
        auto* pRack = dynamic_cast<CGLMovableRack*>(p);
        ASSERT_NE(pRack, nullptr);
        SCOPED_TRACE(pRack->m_strName);
        EXPECT_EQ(pRack->GetBayCount(), 6);
        EXPECT_EQ(pRack->GetForm2(), 1);
    }
}

TEST_F(MovableStockTest, CalculatorPlacesCellsAndRackTargetsOfTheAisleLayout)
{
    SetRacks(3.0f, 1);
    CMovableCellPositionCalculator& c = *m_pStock->GetCalculator();
    // u = 2.24: each rack's cells where that rack stands while its own aisle is open.
    for (auto [nRack, fAcross] :
         std::vector<std::pair<int, float>>{{1, 2.79f}, {2, 1.69f}, {3, 5.07f}})
    {
        float x = 0, h = 0, z = 0;
        c.GetCellPosition(nRack, 1, 1, &x, &h, &z);
        EXPECT_NEAR(x, fAcross, 1e-5) << nRack;
        EXPECT_NEAR(z, 0.55f, 1e-6);
    }
    std::vector<float> a;
    c.GetOpenRackPositions(2, 0, a);
    ExpectFloats(a, {0.0f, 1.1f, 4.4f});
    c.GetOpenRackPositions(3, 0, a);
    ExpectFloats(a, {0.0f, 1.1f, 4.4f});
    c.GetOpenRackPositions(1, 0, a);
    ExpectFloats(a, {2.2f, 3.3f, 4.4f});
    c.GetClosedRackPositions(0, a);
    ExpectFloats(a, {2.2f, 3.3f, 4.4f});
    c.GetClosedRackPositions(1, a);
    ExpectFloats(a, {0.0f, 1.1f, 2.2f});
    m_pStock->SetPair(0);
    c.GetOpenRackPositions(2, 0, a);
    ExpectFloats(a, {0.0f, 3.3f, 4.4f});
    EXPECT_EQ(c.GetRackSlotCount(), 3);

    // The aisle's ends: a front wall closes the front, both walls close both.
    m_pStock->SetPair(1);
    int nFront = -1, nBack = -1;
    float fx = 0, fy = 0, bx = 0, by = 0;
    m_pStock->SetWall(1);
    m_pStock->GetAisleEndPoints(3, &nFront, &fx, &fy, &nBack, &bx, &by);
    EXPECT_EQ(nFront, 0);
    EXPECT_EQ(nBack, 1);
    EXPECT_NEAR(by, 12 * 1.1 + 1.1, 1e-4) << "the back point at along L + RackLength";
    m_pStock->SetFrontWall(1);
    m_pStock->SetBackWall(1);
    m_pStock->GetAisleEndPoints(3, &nFront, &fx, &fy, &nBack, &bx, &by);
    EXPECT_EQ(nFront + nBack, 0);
}

// A rack's base offset and its shift for an aisle, with the default rack width 1.1 and aisle
// width 2.2: in pairs, and one by one with the loading side either way.
TEST_F(MovableStockTest, CalculatorGivesRackOffsetsAndShiftsForAnAisle)
{
    struct SCase
    {
        int bPair, nReverse, a, b;
        float fBase, fShift;
    };
    for (const SCase& k : {SCase{1, 0, 1, 1, 2.2f, 2.2f}, SCase{1, 0, 2, 1, 0.0f, 0.0f},
                           SCase{1, 0, 3, 1, 4.4f, 0.0f}, SCase{1, 0, 1, 3, 2.2f, 6.6f},
                           SCase{1, 0, 2, 3, 0.0f, 6.6f}, SCase{1, 0, 4, 4, 2.2f, 2.2f},
                           SCase{0, 0, 2, 2, 1.1f, 1.1f}, SCase{0, 0, 2, 1, 1.1f, 1.1f},
                           SCase{0, 0, 2, 3, 1.1f, 7.7f}, SCase{0, 1, 2, 2, 3.3f, 3.3f},
                           SCase{0, 1, 2, 3, 3.3f, 7.7f}})
    {
        SCOPED_TRACE(::testing::Message() << "pair " << k.bPair << ", reverse " << k.nReverse
                                          << ", racks " << k.a << " " << k.b);
        SetRacks(3.0f, k.bPair);
        m_pStock->SetLoadingReverse(k.nReverse);
        CMovableCellPositionCalculator& c = *m_pStock->GetCalculator();
        EXPECT_NEAR(c.GetRackBaseOffset(k.a), k.fBase, 1e-5);
        EXPECT_NEAR(c.GetRackShiftForAisle(k.a, k.b), k.fShift, 1e-5);
    }
}

// The points a walker asks the stock for: the aisle's two ends (each open without its wall, both
// shut where the aisle centre is not inside the stock), the point beside a cell, and the route
// along the row to its end, across to the aisle and then to the cell.
TEST_F(MovableStockTest, AislePointsLeadAWalkerIntoTheAisleOfTheBank)
{
    struct SEnds
    {
        float fRacks;
        int bPair, nReverse, nBank, bOpen;
        float fCentre;
    };
    for (const SEnds& k : {SEnds{3.0f, 1, 0, 1, 1, 0.55f}, SEnds{3.0f, 1, 0, 3, 1, 3.36f},
                           SEnds{3.0f, 0, 0, 3, 1, 3.36f},
                           SEnds{3.0f, 1, 0, 4, 0, 0.0f},  // centre 5.68, stock 5.58 wide
                           SEnds{1.0f, 0, 1, 1, 0, 0.0f}}) // centre 3.34, stock 3.3 wide
    {
        SCOPED_TRACE(::testing::Message()
                     << k.fRacks << " racks, pair " << k.bPair << ", bank " << k.nBank);
        SetRacks(k.fRacks, k.bPair);
        m_pStock->SetLoadingReverse(k.nReverse);
        int nFront = -1, nBack = -1;
        float fx = 0, fy = 0, bx = 0, by = 0;
        m_pStock->GetAisleEndPoints(k.nBank, &nFront, &fx, &fy, &nBack, &bx, &by);
        EXPECT_EQ(nFront, k.bOpen);
        EXPECT_EQ(nBack, k.bOpen);
        if (k.bOpen)
        {
            EXPECT_NEAR(fx, k.fCentre, 1e-4);
            EXPECT_NEAR(fy, -1.1f, 1e-4);
            EXPECT_NEAR(bx, k.fCentre, 1e-4);
            EXPECT_NEAR(by, 14.3f, 1e-4);
        }
    }

    SetRacks(3.0f, 1);
    m_pStock->SetPosition(10.0f, 0.0f, 20.0f);
    // Rack 1 faces its aisle on the low side: its cell at 2.79, 0.55 + 1.1 (half the aisle, not
    // the longer reach) short of it.
    float X = 0, Y = 0;
    m_pStock->GetCellAislePoint(1, 2, 1.5f, &X, &Y);
    EXPECT_NEAR(X, 11.14f, 1e-4);
    EXPECT_NEAR(Y, 21.65f, 1e-4);

    CPoint2DList route;
    m_pStock->AddCellRoutePoint(16.0f, 25.0f, 2, 1, route, 0.5f);
    const float aWant[][2] = {{16.0f, 18.9f}, {13.4f, 18.9f}, {12.74f, 20.55f}};
    ASSERT_EQ(route.size(), std::size(aWant));
    std::size_t i = 0;
    for (const CPoint2D& p : route)
    {
        EXPECT_NEAR(p.x, aWant[i][0], 1e-4) << i;
        EXPECT_NEAR(p.y, aWant[i][1], 1e-4) << i;
        ++i;
    }
}

// A cell's world point is where its rack stands while its own aisle is open, the stock's place
// added: with Pair the aisle lies before odd racks and after even ones, without Pair before every
// rack, or after it with loading reverse. The height is the first rack's level height.
TEST_F(MovableStockTest, CellPointsLieWhereTheirRackStandsWithItsAisleOpen)
{
    struct SCell
    {
        int bPair, nReverse, nBank;
        float fAcross;
    };
    for (const SCell& k : {SCell{1, 0, 1, 2.79f}, SCell{1, 0, 2, 1.69f}, SCell{1, 0, 3, 5.07f},
                           SCell{0, 0, 1, 2.79f}, SCell{0, 0, 2, 3.93f}, SCell{0, 1, 1, 0.55f},
                           SCell{0, 1, 2, 1.69f}, SCell{0, 1, 3, 2.83f}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "pair " << k.bPair << ", reverse " << k.nReverse << ", bank " << k.nBank);
        SetRacks(3.0f, k.bPair);
        m_pStock->SetLoadingReverse(k.nReverse);
        m_pStock->SetPosition(10.0f, 0.5f, 20.0f);
        const CGLRack* pFirst = m_pStock->GetFirstRack();
        ASSERT_NE(pFirst, nullptr);
        const std::vector<float>& heights = pFirst->GetLevelHeights();
        ASSERT_GE(heights.size(), 2u);
        for (std::size_t nLevel = 1; nLevel <= heights.size(); ++nLevel)
        {
            float X = 0, H = 0, Y = 0;
            ASSERT_TRUE(
                m_pStock->GetCellWorldPosition(k.nBank, 2, static_cast<int>(nLevel), &X, &H, &Y));
            EXPECT_NEAR(X, 10.0f + k.fAcross, 1e-4);
            EXPECT_NEAR(H, 0.5f + heights[nLevel - 1], 1e-4) << "level " << nLevel;
            EXPECT_NEAR(Y, 21.65f, 1e-4);
        }
    }
}

// Asked from outside, a bank's aisle point is its aisle centre at the row end nearer the walker,
// or at the end a wall leaves open; the bay does not move it.
TEST_F(MovableStockTest, AislePointIsTheAisleCentreAtTheOpenRowEnd)
{
    struct SAisle
    {
        int nWall, nBank;
        float fWalkerY, fX, fY;
    };
    SetRacks(3.0f, 1);
    m_pStock->SetPosition(10.0f, 0.0f, 20.0f);
    // 12 bays of 1.1 m: the row ends lie at along -1.1 and 14.3.
    for (const SAisle& k : {SAisle{0, 3, 25.0f, 13.36f, 18.9f}, SAisle{0, 3, 30.0f, 13.36f, 34.3f},
                            SAisle{0, 1, 25.0f, 10.55f, 18.9f}, SAisle{1, 1, 25.0f, 10.55f, 34.3f},
                            SAisle{1, 2, 25.0f, 13.4f, 34.3f}, SAisle{2, 2, 30.0f, 13.4f, 18.9f}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "wall " << k.nWall << ", bank " << k.nBank << ", walker at " << k.fWalkerY);
        m_pStock->SetWall(k.nWall);
        float X = 0, Y = 0;
        m_pStock->GetAislePoint(16.0f, k.fWalkerY, k.nBank, 7, &X, &Y);
        EXPECT_NEAR(X, k.fX, 1e-4);
        EXPECT_NEAR(Y, k.fY, 1e-4);
        X = Y = 0;
        m_pStock->GetAislePointTowards(16.0f, k.fWalkerY, k.nBank, 1, &X, &Y);
        EXPECT_NEAR(X, k.fX, 1e-4);
        EXPECT_NEAR(Y, k.fY, 1e-4);
    }
}

TEST_F(MovableStockTest, PointsFollowAMovedOrTurnedStockWithoutARebuild)
{
    float X = 0, H = 0, Y = 0;
    m_pStock->GetCellWorldPosition(1, 1, 1, &X, &H, &Y);
    const float fAcross = X;
    m_pStock->SetPosition(10.0f, 0.0f, 5.0f);
    m_pStock->GetCellWorldPosition(1, 1, 1, &X, &H, &Y);
    EXPECT_NEAR(X, 10.0f + fAcross, 1e-4);
    EXPECT_NEAR(Y, 5.55f, 1e-4);
    // Turned, the calculator agrees with the frame the stock keeps for its walking map.
    m_pStock->SetRotation(0.0f, 90.0f, 0.0f);
    m_pStock->GetCellWorldPosition(1, 1, 1, &X, &H, &Y);
    double rx = 0, ry = 0, rz = 0;
    CLocalMatrixCalculator frame;
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double adFrame[16];
    m_pStock->BuildFrameMatrix(adFrame);
    frame.CaptureMatrices(kIdentity, adFrame);
    frame.LocalToReference(nullptr, fAcross, 0.0, 0.55, rx, ry, rz);
    EXPECT_NEAR(X, rx, 1e-3);
    EXPECT_NEAR(Y, rz, 1e-3);
}

TEST_F(MovableStockTest, RequestsAreServedOneAtATimeAndTheRacksMoveAtTheirSpeed)
{
    SetRacks(6.0f, 1);
    CGLInstructionListMan* pA = m_aWorkers[0];
    CGLInstructionListMan* pB = m_aWorkers[1];
    m_pStock->RequestOpen(pA, 3);
    m_pStock->RequestOpen(pB, 5);
    ASSERT_EQ(m_pStock->GetRequestQueue().size(), 2u);
    EXPECT_GT(StepUntilOpen(0.1f, 100), 1) << "the racks travel first";
    EXPECT_EQ(pA->GetPassageText(), "OPEN_DOOR");
    EXPECT_TRUE(pB->GetPassageText().empty());
    EXPECT_TRUE(m_pStock->HasOpenAisle(pA));
    EXPECT_EQ(m_pStock->GetOpenBank(pA), 3);
    std::vector<float> aTargets;
    m_pStock->GetCalculator()->GetOpenRackPositions(3, 0, aTargets);
    ExpectFloats(RackXs(), aTargets);
    // Pair: local banks 2 and 3 share an aisle, 4 does not.
    EXPECT_TRUE(m_pStock->IsOpenFor(pA, 2));
    EXPECT_TRUE(m_pStock->IsOpenFor(pA, 3));
    EXPECT_FALSE(m_pStock->IsOpenFor(pA, 4));
    // B waits while A works.
    for (int i = 0; i < 50; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(pB->GetPassageText().empty());
    EXPECT_EQ(m_pStock->GetRequestQueue().size(), 1u);

    // Keep = 1 lets A go on and keeps its aisle; keep = 0 ends it and B is served.
    m_pStock->ReleaseStock(pA, 0, 1);
    EXPECT_EQ(pA->GetPassageText(), "RELEASE_STOCK");
    EXPECT_TRUE(m_pStock->HasOpenAisle(pA));
    m_pStock->ReleaseStock(pA, 0, 0);
    EXPECT_FALSE(m_pStock->HasOpenAisle(pA));
    EXPECT_GT(StepUntilOpen(0.1f, 100), 0);
    EXPECT_EQ(pB->GetPassageText(), "OPEN_DOOR");
    EXPECT_EQ(m_pStock->GetOpenBank(pB), 5);

    // A worker with an open aisle asking for another bank goes before anyone queued.
    m_pStock->RequestOpen(pA, 1);
    m_pStock->RequestOpen(pB, 6);
    ASSERT_EQ(m_pStock->GetRequestQueue().size(), 2u);
    EXPECT_EQ(m_pStock->GetRequestQueue().front()->GetStringParam("MAN_NAME"), "MAN_B");
    EXPECT_EQ(m_pStock->GetRequestQueue().front()->GetIntParam("BANK"), 6);
    EXPECT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_IDLE);
    // The racks move for B's new bank first; A still waits.
    EXPECT_GT(StepUntilOpen(0.1f, 200), 1);
    EXPECT_EQ(m_pStock->GetOpenBank(pB), 6);
    m_pStock->GetCalculator()->GetOpenRackPositions(6, 0, aTargets);
    ExpectFloats(RackXs(), aTargets);
    EXPECT_FALSE(m_pStock->HasOpenAisle(pA));
    ASSERT_EQ(m_pStock->GetRequestQueue().size(), 1u);
    EXPECT_EQ(m_pStock->GetRequestQueue().front()->GetStringParam("MAN_NAME"), "MAN_A");

    // A reset closes all racks up from x = 0 and forgets every request.
    m_pStock->ResetForRun();
    ExpectFloats(RackXs(), {0.0f, 1.1f, 2.2f, 3.3f, 4.4f, 5.5f});
    EXPECT_TRUE(m_pStock->GetRequestQueue().empty());
    EXPECT_TRUE(m_pStock->GetOpenRequests().empty());
    EXPECT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_IDLE);
}

TEST_F(MovableStockTest, AQuarterSecondMoveOpensInTheThirdStepOfATenth)
{
    SetRacks(1.0f, 1);
    auto* pRack = dynamic_cast<CGLMovableRack*>(m_pStock->GetWorkList().front());
    ASSERT_NE(pRack, nullptr);
    m_pStock->RequestOpen(m_aWorkers[0], 1);
    // Rack 1 of a single-rack pair layout opens at S x (1 mod 2) = 2.2; make its trip 0.25 m.
    pRack->SetLocalX(2.2f - 0.25f);
    float fLeft = 0, fMaxRest = 0;
    m_pStock->PlanRackMoves(1);
    EXPECT_NEAR(pRack->GetMoveRestTime(), 0.25f, 1e-6);
    pRack->SetMoveRestTime(0.0f);
    pRack->SetLocalX(2.2f - 0.25f);
    // 0.1, 0.1 and 0.05 m; the aisle opens in the third step.
    for (const float fX : {2.05f, 2.15f})
    {
        m_pStock->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_MOVING);
        EXPECT_NEAR(pRack->GetLocalX(), fX, 1e-5);
    }
    EXPECT_EQ(StepUntilOpen(0.1f, 10), 1);
    EXPECT_NEAR(pRack->GetLocalX(), 2.2f, 1e-5);
    m_pStock->MoveRacks(0.1f, &fLeft, &fMaxRest);
    EXPECT_FLOAT_EQ(fLeft, 0.1f) << "nothing moved";
    EXPECT_FLOAT_EQ(fMaxRest, 0.0f);
}

TEST_F(MovableStockTest, RecordRoundTripsWithItsRacksAndRequests)
{
    SetRacks(3.0f, 0);
    m_pStock->SetLoadingReverse(1);
    m_pStock->SetWall(2);
    m_pStock->SetSpace(0.06f);
    m_pStock->SetFirstBank(4);
    m_pStock->RequestOpen(m_aWorkers[0], 5);
    m_pStock->RequestOpen(m_aWorkers[1], 6);
    m_pStock->TransferStep(0.1f, 0, nullptr); // the first request becomes current
    CArchive out;
    out.m_pElementDocument = &m_doc;
    out.WriteObject(m_pStock);

    CQoremuDoc other;
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &other;
    auto* pRead = static_cast<CGLMovableStock*>(in.ReadObject(RUNTIME_CLASS(CGLMovableStock)));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pRead->GetWorkList().size(), 3u);
    EXPECT_EQ(pRead->GetLoadingReverse(), 1);
    EXPECT_EQ(pRead->GetWall(), 2);
    EXPECT_FLOAT_EQ(pRead->GetSpace(), 0.06f);
    EXPECT_EQ(pRead->GetFirstBank(), 4);
    EXPECT_EQ(pRead->GetRequestQueue().size(), 1u);
    ASSERT_NE(pRead->GetCurrentRequest(), nullptr);
    EXPECT_EQ(pRead->GetCurrentRequest()->GetIntParam("BANK"), 2);
    EXPECT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_MOVING);
    ASSERT_NE(pRead->GetCalculator(), nullptr);
    CArchive again;
    again.m_pElementDocument = &other;
    again.WriteObject(pRead);
    const auto& a = again.GetBuffer();
    const auto& b = out.GetBuffer();
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    EXPECT_EQ(n, b.size()) << "first difference at byte " << n << " of " << b.size();
    EXPECT_EQ(a.size(), b.size());
    delete pRead;
}

// A stock saved while its racks slide for a request goes on as the unsaved one: the read-back
// copy's racks travel the rest of their way and its aisle opens in the same step.
TEST_F(MovableStockTest, AStockSavedMidMoveGoesOnAsTheUnsavedOne)
{
    SetRacks(6.0f, 0);
    m_pStock->RequestOpen(m_aWorkers[0], 5);
    for (int i = 0; i < 3; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_MOVING);
    std::unique_ptr<CObject> pObject = ReadBack(*m_pStock);
    auto* pRead = dynamic_cast<CGLMovableStock*>(pObject.get());
    ASSERT_NE(pRead, nullptr);
    pRead->SetDocument(&m_doc);
    ASSERT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_MOVING);
    int nStep = 0;
    for (; nStep < 200 && m_pStock->GetAisleState() == CGLMovableStock::AISLE_MOVING; ++nStep)
    {
        m_pStock->TransferStep(0.1f, 0, nullptr);
        pRead->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pRead->GetAisleState(), m_pStock->GetAisleState()) << nStep;
        std::vector<float> aRead;
        for (CGLElement* p : pRead->GetWorkList())
            aRead.push_back(p->GetLocalX());
        ExpectFloats(aRead, RackXs());
    }
    ASSERT_GT(nStep, 1) << "the racks were still on their way";
    EXPECT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_OPEN);
    EXPECT_EQ(pRead->GetOpenBank(m_aWorkers[0]), 5);
}
// A stock whose first bank is 4 numbers its racks from there: bank 6 is its third rack, and the
// aisle, the pairs and the cell points all take the bank as that local rack.
TEST_F(MovableStockTest, BanksCountFromTheFirstBank)
{
    SetRacks(6.0f, 1);
    m_pStock->SetFirstBank(4);
    CGLInstructionListMan* pA = m_aWorkers[0];
    m_pStock->RequestOpen(pA, 6);
    ASSERT_EQ(m_pStock->GetRequestQueue().size(), 1u);
    EXPECT_EQ(m_pStock->GetRequestQueue().front()->GetIntParam("BANK"), 3);
    ASSERT_GT(StepUntilOpen(0.1f, 200), 0);
    std::vector<float> aTargets;
    m_pStock->GetCalculator()->GetOpenRackPositions(3, 0, aTargets);
    ExpectFloats(RackXs(), aTargets);
    EXPECT_EQ(m_pStock->GetOpenBank(pA), 6);
    // Pair: local 3 shares its aisle with local 2 (bank 5), not with local 4 (bank 7).
    EXPECT_TRUE(m_pStock->IsOpenFor(pA, 6));
    EXPECT_TRUE(m_pStock->IsOpenFor(pA, 5));
    EXPECT_FALSE(m_pStock->IsOpenFor(pA, 7));
    float x = 0, h = 0, y = 0, cx = 0, ch = 0, cy = 0;
    ASSERT_TRUE(m_pStock->GetCellWorldPosition(6, 2, 1, &x, &h, &y));
    m_pStock->GetCalculator()->GetCellWorldPosition(3, 2, 1, &cx, &ch, &cy);
    EXPECT_FLOAT_EQ(x, cx);
    EXPECT_FLOAT_EQ(h, ch);
    EXPECT_FLOAT_EQ(y, cy);
}

// In a saved model the racks are the stock's own, not listed: they come back with the stock, with
// what their cells hold, and the model writes back byte for byte.
TEST_F(MovableStockTest, AModelKeepsTheUnlistedRacksAndWritesBackTheSame)
{
    SetRacks(2.0f, 1);
    m_pStock->RequestOpen(m_aWorkers[0], 2);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    CArchive out;
    m_doc.WriteModel(out);

    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    CGLMovableStock* pStock = nullptr;
    for (CGLElement* p : read.GetElements())
        if (auto* pMovable = dynamic_cast<CGLMovableStock*>(p))
            pStock = pMovable;
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    for (CGLElement* p : pStock->GetWorkList())
        EXPECT_EQ(p->GetParentDevice(), pStock);
    CArchive again;
    read.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// Saving a model gives a rack that lost its parent the stock again, as reading it does.
TEST_F(MovableStockTest, ASavedModelLeavesEveryRackWithTheStockAsItsParent)
{
    ASSERT_EQ(m_pStock->GetWorkList().size(), 2u);
    CGLElement* pRack = m_pStock->GetWorkList().back();
    pRack->SetParentLink(nullptr);
    CArchive out;
    m_doc.WriteModel(out);
    EXPECT_EQ(pRack->GetParentDevice(), m_pStock);
    EXPECT_EQ(pRack->m_strName, "MS_1");
}

// A version 2 record keeps its walls and Pair and takes the later fields' defaults; a stored
// speed of 0 becomes 1 m/s.
TEST_F(MovableStockTest, AnOldRecordKeepsWhatItHadAndTakesTheRestsDefaults)
{
    COldMovableStockWriter w;
    w.SetSpeed(0.0f);
    w.m_fields = [](CArchive& ar)
    {
        for (std::int32_t n : {2, 0, 0, 1, 1}) // version, Pair, reverse, front and back wall
            ar << n;
    };
    std::unique_ptr<CObject> pObject = ReadBack(w);
    auto* pRead = dynamic_cast<CGLMovableStock*>(pObject.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetPair(), 0);
    EXPECT_EQ(pRead->GetFrontWall(), 1);
    EXPECT_EQ(pRead->GetBackWall(), 1);
    EXPECT_FLOAT_EQ(pRead->GetPost1R(), 0.5f);
    EXPECT_FLOAT_EQ(pRead->GetPost2B(), 0.3f);
    EXPECT_FLOAT_EQ(pRead->GetSpace(), 0.04f);
    EXPECT_EQ(pRead->GetFirstBank(), 1);
    EXPECT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_IDLE);
    EXPECT_FLOAT_EQ(pRead->GetSpeed(), 1.0f);
}

// A version 8 record saved while the racks moved holds no current request: once the racks
// stop, the stock serves the worker still queued instead of keeping an aisle open for nobody.
TEST_F(MovableStockTest, AnOldRecordSavedMidMoveGoesOnWithTheQueuedRequest)
{
    SetRacks(4.0f, 0);
    COldMovableStockWriter w;
    QueuedRequestOfVersion8(w, "OPEN_DOOR", 0); // the aisle moving
    std::unique_ptr<CObject> pObject = ReadBack(w);
    auto* pRead = dynamic_cast<CGLMovableStock*>(pObject.get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_MOVING);
    ASSERT_EQ(pRead->GetRequestQueue().size(), 1u);
    pRead->SetDocument(&m_doc);
    for (int i = 0; i < 200 && m_aWorkers[1]->GetPassageText().empty(); ++i)
        pRead->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_aWorkers[1]->GetPassageText(), "OPEN_DOOR");
    EXPECT_TRUE(pRead->HasOpenAisle(m_aWorkers[1]));
    EXPECT_EQ(pRead->GetOpenBank(m_aWorkers[1]), 3);
    EXPECT_TRUE(pRead->GetRequestQueue().empty());
}

// A queued request that is not an open-door request plans no move: the racks stay where they are
// and its worker is told the aisle is open in the step that takes it.
TEST_F(MovableStockTest, AQueuedRequestOfAnotherKindOpensWhereTheRacksStand)
{
    SetRacks(4.0f, 0);
    COldMovableStockWriter w;
    QueuedRequestOfVersion8(w, "CLOSE_DOOR", 2); // the aisle idle
    std::unique_ptr<CObject> pObject = ReadBack(w);
    auto* pRead = dynamic_cast<CGLMovableStock*>(pObject.get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetRequestQueue().size(), 1u);
    pRead->SetDocument(&m_doc);
    std::vector<float> aBefore;
    for (CGLElement* p : pRead->GetWorkList())
        aBefore.push_back(p->GetLocalX());
    pRead->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_aWorkers[1]->GetPassageText(), "OPEN_DOOR");
    EXPECT_EQ(pRead->GetAisleState(), CGLMovableStock::AISLE_OPEN);
    EXPECT_EQ(pRead->GetOpenBank(m_aWorkers[1]), 3);
    std::vector<float> aAfter;
    for (CGLElement* p : pRead->GetWorkList())
        aAfter.push_back(p->GetLocalX());
    ExpectFloats(aAfter, aBefore);
}

// A request whose racks already stand in place opens in the step that takes it; one whose
// worker is no longer in the model opens for nobody and the next worker is served.
TEST_F(MovableStockTest, AnAisleInPlaceOpensAtOnceAndOneForAMissingWorkerIsPassedOver)
{
    SetRacks(6.0f, 0);
    CGLInstructionListMan* pA = m_aWorkers[0];
    CGLInstructionListMan* pB = m_aWorkers[1];
    m_pStock->RequestOpen(pA, 3);
    ASSERT_GT(StepUntilOpen(0.1f, 100), 1);
    m_pStock->ReleaseStock(pA, 0, 0);
    m_pStock->RequestOpen(pB, 3);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pB->GetPassageText(), "OPEN_DOOR") << "the racks already stand for bank 3";
    EXPECT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_OPEN);
    m_pStock->ReleaseStock(pB, 0, 0);

    CGLInstructionListMan ghost; // asks, but is not in the model
    ghost.m_strName = "MAN_GHOST";
    m_pStock->RequestOpen(&ghost, 5);
    m_pStock->RequestOpen(pA, 1);
    for (int i = 0; i < 200 && pA->GetPassageText() != "OPEN_DOOR"; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pA->GetPassageText(), "OPEN_DOOR");
    EXPECT_TRUE(ghost.GetPassageText().empty());
    EXPECT_FALSE(m_pStock->HasOpenAisle(&ghost));
    EXPECT_EQ(m_pStock->GetOpenBank(pA), 1);
    EXPECT_EQ(m_pStock->GetOpenRequests().size(), 1u);
}

namespace
{
// A document that keeps the trace entries the stock writes, as "kind text".
class CAisleTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int /*nSeverity*/, int nKind,
                    const CGLElement* pElement) override
    {
        if (pElement != nullptr && pElement->m_strName == "MS")
            m_Entries.push_back(std::to_string(nKind) + " " + strText);
    }
    std::vector<std::string> m_Entries;
};
} // namespace

// The stock traces (kind 14) when it takes a request and when the aisle opens, with the local
// bank. A step that does both writes the opening onto the text of the taking, with the bank as
// the word after its "Stock Condition is".
TEST(MovableStockTrace, TakingARequestAndOpeningTheAisleAreTracedWithTheLocalBank)
{
    CAisleTraceDoc doc;
    std::string strNumbered;
    auto* pStock =
        new CGLMovableStock(0.0f, 0.0f, 0.0f, "MS", doc.NewElementName("MS_", strNumbered), &doc);
    doc.AddElement(pStock, true);
    pStock->SetRackCount(6.0f);
    pStock->SetPair(0);
    pStock->Revalidate();
    pStock->SetFirstBank(4);
    std::vector<CGLInstructionListMan*> workers;
    for (const char* psz : {"MAN_A", "MAN_B"})
    {
        auto* p = new CGLInstructionListMan;
        p->m_strName = psz;
        p->m_nId = doc.NewElementName("MAN_", strNumbered);
        doc.AddElement(p, true);
        workers.push_back(p);
    }

    // Bank 6 is the stock's third rack: the racks travel, and the aisle opens in a later step.
    pStock->RequestOpen(workers[0], 6);
    pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(doc.m_Entries, (std::vector<std::string>{"14 :Stock Condition is STOCK_MOVING 3"}));
    for (int i = 0; i < 200 && pStock->GetAisleState() != CGLMovableStock::AISLE_OPEN; ++i)
        pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pStock->GetAisleState(), CGLMovableStock::AISLE_OPEN);
    EXPECT_EQ(doc.m_Entries, (std::vector<std::string>{"14 :Stock Condition is STOCK_MOVING 3",
                                                       "14 :Stock Condition is 3"}));

    // The racks already stand for the next worker's bank: taken and opened in one step.
    pStock->ReleaseStock(workers[0], 0, 0);
    doc.m_Entries.clear();
    pStock->RequestOpen(workers[1], 6);
    pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pStock->GetOpenBank(workers[1]), 6);
    EXPECT_EQ(doc.m_Entries, (std::vector<std::string>{
                                 "14 :Stock Condition is STOCK_MOVING 3",
                                 "14 :Stock Condition is STOCK_MOVING 3:Stock Condition is 33"}));
}

// A reset while the racks move closes them up from x = 0 and forgets the request: later steps
// move nothing and tell nobody.
TEST_F(MovableStockTest, AResetDuringAMoveClosesTheRacksAndForgetsTheRequest)
{
    SetRacks(6.0f, 1);
    CGLInstructionListMan* pA = m_aWorkers[0];
    m_pStock->RequestOpen(pA, 5);
    m_pStock->RequestOpen(m_aWorkers[1], 2);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    m_pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_MOVING);
    m_pStock->ResetForRun();
    for (int i = 0; i < 100; ++i)
        m_pStock->TransferStep(0.1f, 0, nullptr);
    ExpectFloats(RackXs(), {0.0f, 1.1f, 2.2f, 3.3f, 4.4f, 5.5f});
    EXPECT_TRUE(pA->GetPassageText().empty());
    EXPECT_TRUE(m_aWorkers[1]->GetPassageText().empty());
    EXPECT_TRUE(m_pStock->GetRequestQueue().empty());
    EXPECT_TRUE(m_pStock->GetOpenRequests().empty());
    EXPECT_EQ(m_pStock->GetAisleState(), CGLMovableStock::AISLE_IDLE);
}

// Deleting a movable stock takes the loads of its racks along, what they hold with them, and an
// undo puts them back where they were.
TEST_F(MovableStockTest, DeletedStockTakesTheLoadsOfItsRacksAndUndoBringsThemBack)
{
    SetRacks(2.0f, 0);
    auto* pRack = dynamic_cast<CGLMovableRack*>(m_pStock->GetWorkList().front());
    ASSERT_NE(pRack, nullptr);
    auto* pPallet = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
    ASSERT_NE(pPallet, nullptr);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    ASSERT_NE(pCarton, nullptr);
    ASSERT_EQ(pPallet->AddBox(pCarton), 1);
    int bMerged = 0;
    ASSERT_EQ(pRack->AddBoxToCell(pPallet, 2, 1, &bMerged), 1);
    const std::string strPallet = pPallet->GetName(), strCarton = pCarton->GetName();

    m_doc.SelectElement(m_pStock);
    DeleteSelection(&m_doc);
    EXPECT_EQ(m_doc.FindElement(strPallet), nullptr);
    EXPECT_EQ(m_doc.FindElement(strCarton), nullptr);
    EXPECT_EQ(m_doc.FindElement("MS"), nullptr);

    ASSERT_TRUE(m_doc.Undo());
    ASSERT_EQ(m_doc.FindElement("MS"), m_pStock);
    ASSERT_NE(pRack->GetCellList(2, 1), nullptr);
    EXPECT_EQ(*pRack->GetCellList(2, 1), CElementList{pPallet});
    EXPECT_EQ(pCarton->GetParentDevice(), pPallet);
    EXPECT_EQ(m_doc.FindElement(strCarton), pCarton);
}

// An undone delete gives the racks back in the stock's frame: they still stand where the stock
// stands, and a record written then names the stock as their holder.
TEST_F(MovableStockTest, RacksOfAnUndoneDeleteStandWhereTheStockStands)
{
    auto* pStock = new CGLMovableStock(10.0f, 0.0f, 20.0f, "MS2", 900, &m_doc);
    m_doc.AddElement(pStock, true);
    pStock->UpdateLocalMatrix();
    m_doc.SelectElement(pStock);
    DeleteSelection(&m_doc);
    ASSERT_EQ(m_doc.FindElement("MS2"), nullptr);
    ASSERT_TRUE(m_doc.Undo());
    ASSERT_EQ(m_doc.FindElement("MS2"), pStock);
    pStock->UpdateLocalMatrix();
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    for (CGLElement* p : pStock->GetWorkList())
    {
        SCOPED_TRACE(p->GetName());
        EXPECT_EQ(p->GetParentDevice(), pStock);
        float x = 0, h = 0, y = 0;
        p->GetPlacedPosition(&x, &h, &y);
        EXPECT_GE(x, 10.0f - 1e-4f);
        EXPECT_NEAR(y, 20.0f, 1e-4f);
    }
}

// The racks stand in the stock's frame: a stock placed away from the origin and turned carries
// its racks (and what they report of their place) with it.
TEST_F(MovableStockTest, RacksStandWhereTheStockStands)
{
    auto* pStock = new CGLMovableStock(10.0f, 0.0f, 20.0f, "MS2", 900, &m_doc);
    m_doc.AddElement(pStock, true);
    pStock->SetRotationZ(90.0f);
    pStock->UpdateLocalMatrix();
    std::vector<std::pair<float, float>> places;
    for (CGLElement* p : pStock->GetWorkList())
    {
        float x = 0, h = 0, y = 0;
        p->GetPlacedPosition(&x, &h, &y);
        places.emplace_back(x, y);
    }
    ASSERT_EQ(places.size(), 2u);
    // Rack 1 stands one rack width from rack 0 along the stock's own x, which the quarter turn
    // points along the world's y (either way round): the x stays the stock's.
    EXPECT_NEAR(places[0].first, 10.0f, 1e-4f);
    EXPECT_NEAR(places[0].second, 20.0f, 1e-4f);
    EXPECT_NEAR(places[1].first, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(places[1].second - 20.0f), 1.1f, 1e-4f);

    // A model written when the racks had a world place of their own reads back with the racks
    // in the stock's frame.
    for (CGLElement* p : pStock->GetWorkList())
        p->SetPlacedDevice(1);
    CArchive out;
    m_doc.WriteModel(out);
    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    auto* pRead = dynamic_cast<CGLMovableStock*>(read.FindElement("MS2"));
    ASSERT_NE(pRead, nullptr);
    pRead->UpdateLocalMatrix();
    ASSERT_EQ(pRead->GetWorkList().size(), 2u);
    float x = 0, h = 0, y = 0;
    pRead->GetWorkList().front()->GetPlacedPosition(&x, &h, &y);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_NEAR(y, 20.0f, 1e-4f);
}

// Making the stock see-through makes its racks so, and opaque again.
TEST_F(MovableStockTest, TranslucencyReachesEveryRack)
{
    for (const float fAlpha : {0.4f, 1.0f})
    {
        SetTransparency(m_pStock, fAlpha);
        ASSERT_EQ(m_pStock->GetWorkList().size(), 2u);
        for (CGLElement* p : m_pStock->GetWorkList())
        {
            EXPECT_EQ(p->IsTranslucent(), fAlpha < 1.0f) << fAlpha;
            EXPECT_FLOAT_EQ(p->GetAlphaValue(), fAlpha);
        }
    }
}

// The stock's context menu is popup 4 of the device menu, shown as the menu holds it.
TEST_F(MovableStockTest, ContextMenuIsPopupFourOfTheDeviceMenuAsItIs)
{
    CScopedMenuRecorder menus;
    CGLElement* pElement = m_pStock;
    pElement->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const auto& source = menus.GetTracked()[0].m_pMenu->GetSource();
    EXPECT_EQ(source.m_nMenuId, 455u);
    EXPECT_EQ(source.m_nPosition, 4);
    EXPECT_FALSE(source.m_bAdapted);
}

// The document's obstacle rebuild enters the stock's floor area as one obstacle: the stock's
// width (racks, gaps and aisle) across, the bay row along, taken through the stock's own frame,
// moved and turned.
TEST(MovableStockObstacle, TheDocumentsRebuildEntersTheStocksFootprint)
{
    for (float fTurn : {0.0f, 90.0f})
    {
        SCOPED_TRACE(fTurn);
        CQoremuDoc doc;
        auto* pStock = new CGLMovableStock(10.0f, 0.0f, 20.0f, "MS", 1, &doc);
        doc.AddElement(pStock, true);
        pStock->SetRotationZ(fTurn);
        pStock->UpdateLocalMatrix();
        doc.RebuildObstacleMaps();
        CObstacleMap* pMap = doc.GetObstacleMap(pStock->GetFloorField());
        ASSERT_NE(pMap, nullptr);
        ASSERT_EQ(pMap->GetObstacles().size(), 1u);
        const CObstacleRect* r = pMap->GetObstacles().front();
        // Two racks of 1.1 m, one gap of 0.04 m and the 2.2 m aisle; 12 bays of 1.1 m.
        const float fWidth = 1.0f * 0.04f + 2.0f * 1.1f + 2.2f;
        const float fRow = 12.0f * 1.1f;
        const CVect3f local[4] = {
            {0.0f, 0.0f, 0.0f}, {fWidth, 0.0f, 0.0f}, {fWidth, 0.0f, fRow}, {0.0f, 0.0f, fRow}};
        for (int i = 0; i < 4; ++i)
        {
            CVect3f world = local[i];
            pStock->LocalToWorld(world);
            EXPECT_NEAR(r->GetPoint(i).x, world.x, 1e-3) << i;
            EXPECT_NEAR(r->GetPoint(i).y, world.z, 1e-3) << i;
        }
        EXPECT_NEAR(r->GetPoint(0).x, 10.0, 1e-4);
        EXPECT_NEAR(r->GetPoint(0).y, 20.0, 1e-4);
    }
}

// Pair, LoadingReverse and Wall set by name: the loading side is reversed only on a stock
// without pairs, setting pairs clears it, and Wall names one end wall at a time.
TEST_F(MovableStockTest, PairLoadingReverseAndWallSetByName)
{
    // Wall is a whole number, Pair and LoadingReverse are yes or no.
    const auto Set = [&](const char* psz, int n)
    {
        CMessageParam param;
        if (std::string(psz) == "Wall")
            param.SetInt(n);
        else
            param.SetBool(n);
        ASSERT_TRUE(SetClassPropertyValue(m_pStock, psz, param)) << psz;
    };
    const auto Get = [&](const char* psz)
    {
        CMessageParam param;
        EXPECT_TRUE(GetClassPropertyValue(m_pStock, psz, param)) << psz;
        return std::string(psz) == "Wall" ? param.GetInt() : param.GetBool();
    };
    Set("Pair", 0);
    Set("LoadingReverse", 1);
    EXPECT_EQ(Get("LoadingReverse"), 1);
    EXPECT_EQ(m_pStock->GetLoadingReverseValue(), 1);
    Set("Pair", 1);
    EXPECT_EQ(Get("LoadingReverse"), 0);
    EXPECT_EQ(m_pStock->GetLoadingReverseValue(), 0) << "setting pairs clears the reversal";
    Set("LoadingReverse", 1);
    EXPECT_EQ(m_pStock->GetLoadingReverseValue(), 0) << "no reversal on a stock of pairs";
    Set("Pair", 0);
    EXPECT_EQ(Get("LoadingReverse"), 0);
    // A stored 2 reads as reversed while there are no pairs.
    m_pStock->SetLoadingReverseValue(2);
    EXPECT_EQ(Get("LoadingReverse"), 1);

    struct SCase
    {
        int nWall, bFront, bBack;
    };
    for (const SCase& c : {SCase{1, 1, 0}, SCase{2, 0, 1}, SCase{0, 0, 0}, SCase{3, 0, 0}})
    {
        SCOPED_TRACE(c.nWall);
        m_pStock->SetFrontWall(1);
        m_pStock->SetBackWall(1);
        Set("Wall", c.nWall);
        EXPECT_EQ(m_pStock->GetFrontWall(), c.bFront);
        EXPECT_EQ(m_pStock->GetBackWall(), c.bBack);
        EXPECT_EQ(Get("Wall"), c.bFront ? 1 : c.bBack ? 2 : 0);
    }
    // Both ends closed read as the front wall.
    m_pStock->SetFrontWall(1);
    m_pStock->SetBackWall(1);
    EXPECT_EQ(Get("Wall"), 1);
}

// The property sheet: the rack sizes under "Dimention" and its cell group, the two post colours
// after the third colour, Form2 after the form, the counts under "Location", the two switches
// last; no speed, bar code or visibility. Each entry edits its own setting.
TEST_F(MovableStockTest, ThePropertySheetGroupsTheRackSettingsAndEditsEach)
{
    CPropertyList sheet;
    m_pStock->GetStandardProperties(sheet);
    std::vector<std::string> top;
    for (int i = 0; i < sheet.GetCount(); ++i)
        top.push_back(sheet.GetAt(i)->GetName());
    for (const char* psz : {"Speed", "BarCode", "Visible"})
        EXPECT_EQ(std::count(top.begin(), top.end(), psz), 0) << psz;
    const auto after = [&top](const char* pszName)
    {
        const auto it = std::find(top.begin(), top.end(), pszName);
        return it == top.end() || it + 1 == top.end() ? std::string("(none)") : *(it + 1);
    };
    EXPECT_EQ(after("Dimention"), "Dimention-RackCell");
    EXPECT_EQ(after("Color3"), "Color4");
    EXPECT_EQ(after("Color4"), "Color5");
    EXPECT_EQ(after("Form"), "Form2");
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(top.end() - 2, top.end()),
              (std::vector<std::string>{"PalletVisible", "VisibleRackWall"}));
    const auto group = [&sheet](const char* pszGroup) -> CPropertyList*
    {
        for (int i = 0; i < sheet.GetCount(); ++i)
            if (auto* p = dynamic_cast<CGLElementParamPropertyGroup*>(sheet.GetAt(i));
                p != nullptr && p->GetName() == pszGroup)
                return &p->GetChildren();
        return nullptr;
    };
    const std::pair<const char*, std::vector<std::string>> aGroups[] = {
        {"Dimention",
         {"RackSeparation length", "BarDiameter length", "Rack1stLevelHeight length",
          "RackCount float", "Space length"}},
        {"Dimention-RackCell", {"Length length", "Height length", "Width length"}},
        {"Color4", {"R float", "G float", "B float"}},
        {"Color5", {"R float", "G float", "B float"}},
        {"Location", {"SpanCount int", "SpanCellCount int", "LevelCount int"}}};
    for (const auto& [pszGroup, lines] : aGroups)
    {
        SCOPED_TRACE(pszGroup);
        CPropertyList* pList = group(pszGroup);
        ASSERT_NE(pList, nullptr);
        std::vector<std::string> children;
        for (int i = 0; i < pList->GetCount(); ++i)
            children.push_back(pList->GetAt(i)->GetName() + " " +
                               PropertyKindName(pList->GetAt(i)));
        EXPECT_EQ(JoinLines(children), JoinLines(lines));
        // Each entry a value of its own (counts 2, 3, 4): an entry bound to another setting
        // shows.
        const bool bCounts = std::string(pszGroup) == "Location";
        for (int i = 0; i < pList->GetCount(); ++i)
            EXPECT_TRUE(pList->GetAt(i)->SetNumber(m_pStock, bCounts ? 2 + i : 0.11 + 0.01 * i));
    }
    EXPECT_FLOAT_EQ(m_pStock->GetRackSeparation(), 0.11f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackBarDiameter(), 0.12f);
    EXPECT_FLOAT_EQ(m_pStock->GetRack1stLevelHeight(), 0.13f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackCount(), 0.14f);
    EXPECT_FLOAT_EQ(m_pStock->GetSpace(), 0.15f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackLength(), 0.11f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackHeight(), 0.12f);
    EXPECT_FLOAT_EQ(m_pStock->GetRackWidth(), 0.13f);
    for (int k = 1; k <= 2; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(m_pStock->GetPostColor(k, i), 0.11f + 0.01f * static_cast<float>(i))
                << k << " " << i;
    EXPECT_EQ(m_pStock->GetSpanCount(), 2);
    EXPECT_EQ(m_pStock->GetSpanCellCount(), 3);
    EXPECT_EQ(m_pStock->GetLevelCount(), 4);
}

// A new rack depth edited in the model (the document then refreshes every element) places the
// racks side by side at the new depth, as when they were made; with the counts unchanged they
// are the same racks.
TEST_F(MovableStockTest, ANewRackDepthPlacesTheKeptRacksAtThatDepth)
{
    SetRacks(3.0f, 1);
    ExpectFloats(RackXs(), {0.0f, 1.1f, 2.2f});
    const CElementList before = m_pStock->GetWorkList();
    m_pStock->SetRackWidth(1.5f);
    m_doc.RefreshAllElements();
    EXPECT_EQ(m_pStock->GetWorkList(), before) << "no count changed: the racks are kept";
    ExpectFloats(RackXs(), {0.0f, 1.5f, 3.0f});
    // Made anew for a new count, they stand at the depth as well.
    m_pStock->SetRackCount(2.0f);
    m_doc.RefreshAllElements();
    ExpectFloats(RackXs(), {0.0f, 1.5f});
}

// A movable rack's location master rows name the job managers connected to its stock only: one
// connected to the rack itself is not named.
TEST_F(MovableStockTest, LocationRowsOfAMovableRackNameTheStocksJobManagersOnly)
{
    m_pStock->SetRackCount(1.0f);
    m_pStock->SetSpanCount(1);
    m_pStock->SetSpanCellCount(1);
    m_pStock->SetLevelCount(1);
    m_pStock->Revalidate();
    ASSERT_EQ(m_pStock->GetWorkList().size(), 1u);
    CGLElement* pRack = m_pStock->GetWorkList().front();
    m_pStock->SetLocationPrefix("Z");
    const auto manager = [this](const std::string& strName)
    {
        auto* p = new CTestElement("JM", 0, &testclasses::kJobManager);
        p->m_strName = strName;
        m_doc.AddElement(p, true);
        return p;
    };
    pRack->AddConnection("ControlConnect8", manager("JM_RACK"));
    m_pStock->AddConnection("ControlConnect8", manager("JM_STOCK"));
    std::vector<std::string> lines;
    m_pStock->ExportLocationMaster(
        "Text", [&lines](const std::string& s) { lines.push_back(s); }, 1, "W1", "STAMP");
    EXPECT_EQ(lines,
              (std::vector<std::string>{"W1,Z-01-01-01,Text,JM_STOCK,00,1,0,0,0,1,STAMP,STAMP\n"}));
}

// A stock that times its empty pallets out (direct mode) does so in the racks it built as well:
// they are no elements of the model's step, and the pallet asked to leave left after the
// stock's delete time (5 s), with its cell free again, not never.
TEST_F(MovableStockTest, AnEmptyPalletTimedOutOfAMovableRackLeavesAfterTheDeleteTime)
{
    SetRacks(2.0f, 0);
    auto* pPallet = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
    ASSERT_NE(pPallet, nullptr);
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 2, 3, 1, &bMerged));
    m_pStock->SetDirectEmptyPalletDelete(1);
    ASSERT_FLOAT_EQ(m_pStock->GetEmptyPalletDeleteTime(), 5.0f);
    EXPECT_FALSE(m_pStock->RequestEmptyPalletRemoval(2, 3, 1, 0, ""));
    m_doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    m_doc.ResetClock();
    m_doc.SetFixedStep(0.5);
    m_doc.SetMaxSubStep(0.5);
    m_doc.StartSimulation();
    const auto cellEmpty = [this]
    {
        const CElementList* pList = m_pStock->FindCellList(2, 3, 1);
        return pList == nullptr || pList->empty();
    };
    for (int i = 0; i < 9; ++i) // 4.5 s
        m_doc.SimulationStep();
    EXPECT_FALSE(cellEmpty()) << "before the delete time";
    for (int i = 0; i < 2; ++i)
        m_doc.SimulationStep();
    EXPECT_TRUE(cellEmpty()) << "after 5 s";
    EXPECT_EQ(m_pStock->GetRackCellState(2, 3, 1), 1); // empty and free
}

// A run reset gives a movable stock the next run as a stock has it: the shipping instruction of
// the run before is forgotten (its cell holds a pallet again, but nobody is asked to ship it), and
// a worker who was inside no longer keeps the next one out.
TEST_F(MovableStockTest, ARunResetForgetsTheInstructionsAndWorkersOfTheRunBefore)
{
    SetRacks(2.0f, 0);
    auto* pShipping = new CGLJobManager;
    pShipping->m_strName = "JM7";
    pShipping->SetDocument(&m_doc);
    m_doc.AddElement(pShipping, true);
    pShipping->InitializeElement();
    AddNamedConnectionPair("JobRequestConnect7", m_pStock, pShipping);
    auto* pShip = new CMessage;
    pShip->SetCommand("SHIP_PALLET");
    pShip->SetIntParam("Bank", 1);
    pShip->SetIntParam("Bay", 2);
    pShip->SetIntParam("Level", 1);
    m_pStock->ReceiveTransportInstruction(pShip); // its cell is empty yet: it waits
    m_pStock->SetAccessLimit(1);
    ASSERT_TRUE(m_pStock->EnterStock(m_aWorkers[0]));
    ASSERT_TRUE(m_pStock->EnterStock(m_aWorkers[1]));
    ASSERT_TRUE(m_pStock->IsOverAccessLimit(m_aWorkers[1]));

    m_doc.OnSimulationReset();
    EXPECT_TRUE(m_pStock->GetMessageList().empty());
    EXPECT_FALSE(m_pStock->LeaveStock(m_aWorkers[0])) << "no longer counted inside";
    EXPECT_TRUE(m_pStock->EnterStock(m_aWorkers[1]));
    EXPECT_FALSE(m_pStock->IsOverAccessLimit(m_aWorkers[1]));
    auto* pPallet = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
    ASSERT_NE(pPallet, nullptr);
    int bMerged = 0;
    ASSERT_TRUE(m_pStock->AddBoxToLocation(pPallet, 1, 2, 1, &bMerged));
    m_pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pShipping->GetJobCount(), 0);
    EXPECT_EQ(*m_pStock->FindCellList(1, 2, 1), CElementList{pPallet});
}
