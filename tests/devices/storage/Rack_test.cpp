#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/UndoCommands.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "geometry/ObstacleMap.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct SCell
{
    int nBay, nLevel, nIndex;
};
} // namespace

// ---- Cells, addressing and states ----

TEST_F(RackTest, DefaultRackNumbersCellsLevelByLevel)
{
    for (const SCell& c : std::vector<SCell>{{1, 1, 0},
                                             {12, 1, 11},
                                             {1, 2, 12},
                                             {12, 3, 35},
                                             {13, 1, -1},
                                             {0, 1, -1},
                                             {1, 0, -1},
                                             {1, 4, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.nBay << "," << c.nLevel);
        EXPECT_EQ(m_pRack->GetCellIndex(1, c.nBay, c.nLevel), c.nIndex);
        if (c.nIndex >= 0)
        {
            int nRow = 0, nBay = 0, nLevel = 0;
            m_pRack->IndexToCell(c.nIndex, &nRow, &nBay, &nLevel);
            EXPECT_EQ(std::vector<int>({nRow, nBay, nLevel}),
                      std::vector<int>({1, c.nBay, c.nLevel}));
        }
    }
    EXPECT_EQ(m_pRack->GetCellCount(), 36);
    EXPECT_EQ(m_pRack->GetCellIndex(2, 1, 1), -1); // one row
    EXPECT_FALSE(m_pRack->HasBank(2, 3));          // another bank
    EXPECT_EQ(m_pRack->GetCellState(13, 1), 0);
    EXPECT_EQ(m_pRack->GetCellFlags(13, 1), -1);
    EXPECT_EQ(m_pRack->ReserveCell(13, 1), 0); // outside the rack: nothing reserved

    m_pRack->SetDisableMaxLevel(1);
    EXPECT_EQ(m_pRack->GetCellIndex(1, 1, 3), -1);
    float x = 0, h = 0, z = 0;
    m_pRack->GetCellPosition(1, 1, 3, &x, &h, &z);
    EXPECT_NEAR(h, 0.275f + 2 * (0.05f + 1.1f), 1e-5); // still placed
    EXPECT_NEAR(x, 0.55f, 1e-6);
    EXPECT_NEAR(z, (0.05f + 1.1f) / 2, 1e-6);

    // Half a second row: only row 1 is addressed, the cells count int(3 * 12 * 1.5).
    m_pRack->SetDisableMaxLevel(0);
    m_pRack->SetRackCount(1.5f);
    m_pRack->RebuildCells();
    EXPECT_EQ(m_pRack->GetCellCount(), 54);
    EXPECT_EQ(m_pRack->GetCellIndex(1, 12, 3), 35);
    EXPECT_EQ(m_pRack->GetCellIndex(2, 1, 1), -1);

    // The count is the product in single precision: 10 bays in 1.3 rows make 13 cells at the
    // run reset (12 in double precision).
    m_pRack->SetLevelCount(1);
    m_pRack->SetBayCount(10);
    m_pRack->SetRackCount(1.3f);
    m_pRack->ResetForRun();
    EXPECT_EQ(m_pRack->GetCellCount(), 13);
}

TEST_F(RackTest, StepModeMapsBaysAndTheBoundsHold)
{
    m_pRack->SetStartBayNumber(5);
    m_pRack->SetBayStepMode(1);
    m_pRack->SetBayStep(2);
    EXPECT_TRUE(m_pRack->HasBank(1, 5));
    EXPECT_TRUE(m_pRack->HasBank(1, 27));
    EXPECT_FALSE(m_pRack->HasBank(1, 6));
    EXPECT_EQ(m_pRack->GetCellIndex(1, 6, 1), m_pRack->GetCellIndex(1, 5, 1));
    EXPECT_EQ(m_pRack->GetCellIndex(1, 29, 1), -1);
    EXPECT_EQ(m_pRack->GetBayNumber(11), 27);

    // Counts raised without a rebuild: indexes past the cell arrays are invalid addresses.
    m_pRack->SetBayCount(20);
    EXPECT_EQ(m_pRack->GetCellState(5 + 2 * 15, 3), 0);
    EXPECT_EQ(m_pRack->SetCellFlag(16, 5 + 2 * 15, 3), 0);
    EXPECT_EQ(m_pRack->GetCellList(5 + 2 * 15, 3), nullptr);
    m_pRack->SetBayCount(-3);
    m_pRack->ValidateDimensions();
    m_pRack->RebuildCells();
    EXPECT_EQ(m_pRack->GetCellCount(), 0);
}

TEST_F(RackTest, CellStatesFollowFlagsAndLoads)
{
    EXPECT_EQ(m_pRack->GetCellState(2, 1), 1);
    EXPECT_EQ(m_pRack->SetCellFlag(16, 2, 1), 1);
    EXPECT_EQ(m_pRack->SetCellFlag(16, 2, 1), 0); // already set
    EXPECT_EQ(m_pRack->GetCellState(2, 1), 5);
    m_pRack->SetCellFlag(4, 2, 1);
    EXPECT_EQ(m_pRack->GetCellState(2, 1), 2);
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(Carton("P", 3), 3, 1, &bMerged), 1);
    EXPECT_EQ(m_pRack->GetCellState(3, 1), 7);
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, 4, 1, &bMerged), 1);
    EXPECT_EQ(m_pRack->GetCellState(4, 1), 6);
    EXPECT_EQ(m_pRack->CountPalletsInBay(4), 1);

    // A pallet marked for picking is still a pallet; one that took in a carton carrying the
    // closing mark while standing in the cell answers 0.
    auto* pMarked = AddTo<CGLPallet>(m_doc, "PALLET_");
    pMarked->SetPurposeFlag2(1);
    ASSERT_EQ(m_pRack->AddBoxToCell(pMarked, 5, 1, &bMerged), 1);
    EXPECT_EQ(m_pRack->GetCellState(5, 1), 6);
    CGLBoxOfCarton* pLast = Carton("P", 1);
    pLast->SetLoadMark2(1);
    ASSERT_NE(pMarked->AddBox(pLast), 0);
    EXPECT_EQ(m_pRack->GetCellState(5, 1), 0);

    // A pallet of loose goods is 3 until a carton carrying the closing mark comes onto it in its
    // cell, then 4; it counts as a pallet of its bay. The pallet is closed and the carton loses
    // the mark.
    auto* pLoose = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    ASSERT_EQ(m_pRack->AddBoxToCell(pLoose, 6, 1, &bMerged), 1);
    EXPECT_EQ(m_pRack->GetCellState(6, 1), 3);
    EXPECT_EQ(m_pRack->CountPalletsInCell(6, 1), 1);
    CGLBoxOfCarton* pClosing = Carton("Q", 1);
    pClosing->SetBay(6);
    pClosing->SetLevel(1);
    pClosing->SetLoadMark2(1);
    ASSERT_NE(pLoose->AddBox(pClosing), 0);
    EXPECT_EQ(m_pRack->GetCellFlags(6, 1), 4);
    EXPECT_EQ(m_pRack->GetCellState(6, 1), 4);
    EXPECT_TRUE(pLoose->IsClosed());
    EXPECT_EQ(pClosing->IsLoadMark2(), 0);

    // Taking clears the take bits and the counter.
    m_pRack->AddCellReservation(2, 1);
    EXPECT_EQ(m_pRack->ClearTakeFlags(2, 1), 1);
    EXPECT_EQ(m_pRack->GetCellFlags(2, 1), 0);
    EXPECT_EQ(m_pRack->GetCellReservation(2, 1), 0);
}

TEST_F(RackTest, EmptyCellSearchMovesOnAndWraps)
{
    int nBay = 0, nLevel = 0;
    ASSERT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
    ASSERT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(2, 1));
    // Cells 2 .. 35 taken by flags: the search wraps to cell 0.
    for (int n = 2; n < 36; ++n)
    {
        int r = 0, b = 0, l = 0;
        m_pRack->IndexToCell(n, &r, &b, &l);
        m_pRack->SetCellFlag(2, b, l);
    }
    ASSERT_EQ(m_pRack->FindAndReserveEmptyCell(&nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
    EXPECT_EQ(m_pRack->GetCellFlags(1, 1), 16);
    EXPECT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 1); // bay 2 (flag-free)
    m_pRack->SetCellFlag(2, 2, 1);
    EXPECT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 0);
}

TEST_F(RackTest, CellWalkGoesUpEachBayThenOnAndEndsAfterTheLastCell)
{
    // Bays 5, 7, .., 27: the walk visits every level of a bay before the next bay.
    m_pRack->SetStartBayNumber(5);
    m_pRack->SetBayStepMode(1);
    std::vector<std::tuple<int, int, int>> walked;
    CRackCellCursor cursor;
    for (int bFound = m_pRack->FindFirstCell(cursor); bFound != 0 && walked.size() < 100;
         bFound = m_pRack->FindNextCell(cursor))
    {
        EXPECT_EQ(cursor.bFound, 1);
        walked.emplace_back(cursor.nBank, cursor.nBay, cursor.nLevel);
    }
    ASSERT_EQ(walked.size(), 36u);
    EXPECT_EQ(walked[0], std::make_tuple(1, 5, 1));
    EXPECT_EQ(walked[2], std::make_tuple(1, 5, 3));
    EXPECT_EQ(walked[3], std::make_tuple(1, 7, 1));
    EXPECT_EQ(walked.back(), std::make_tuple(1, 27, 3));
    EXPECT_EQ(cursor.bFound, 0);

    // A rack without bays has no first cell: the cursor is cleared.
    m_pRack->SetBayCount(0);
    cursor = {1, 5, 1, 1};
    EXPECT_EQ(m_pRack->FindFirstCell(cursor), 0);
    EXPECT_EQ(std::vector<int>({cursor.nBank, cursor.nBay, cursor.nLevel, cursor.bFound}),
              std::vector<int>({0, 0, 0, 0}));
}

TEST_F(RackTest, ReservationsAndLoadsShareTheCellLimit)
{
    // One load per cell by default: a reservation or a load fills the cell.
    EXPECT_EQ(m_pRack->CanReserveCell(2, 1, 0), 1);
    EXPECT_EQ(m_pRack->AddCellReservation(2, 1), 1);
    EXPECT_EQ(m_pRack->AddCellReservation(2, 1), 1); // at the limit: counted no further
    EXPECT_EQ(m_pRack->GetCellReservation(2, 1), 1);
    EXPECT_EQ(m_pRack->CanReserveCell(2, 1, 0), 0);
    EXPECT_EQ(m_pRack->ReleaseCellReservation(2, 1), 1);
    EXPECT_EQ(m_pRack->ReleaseCellReservation(2, 1), 1); // never below 0
    EXPECT_EQ(m_pRack->GetCellReservation(2, 1), 0);
    EXPECT_EQ(m_pRack->CanReserveCell(2, 1, 0), 1);

    // Mode 0 counts every load, mode 1 only loads holding units (not an empty pallet), other
    // modes none.
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(AddTo<CGLPallet>(m_doc, "PALLET_"), 3, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(Carton("P", 3), 4, 1, &bMerged), 1);
    struct SCase
    {
        int nBay, nMode, bCan;
    };
    for (const SCase& c : {SCase{3, 0, 0}, SCase{3, 1, 1}, SCase{3, 2, 1}, SCase{4, 0, 0},
                           SCase{4, 1, 0}, SCase{4, 7, 1}})
    {
        SCOPED_TRACE(testing::Message() << "bay " << c.nBay << " mode " << c.nMode);
        EXPECT_EQ(m_pRack->CanReserveCell(c.nBay, 1, c.nMode), c.bCan);
    }
    m_pRack->SetMaxLoadsPerCell(2);
    EXPECT_EQ(m_pRack->CanReserveCell(4, 1, 0), 1);

    // Outside the rack every operation answers FALSE.
    EXPECT_EQ(m_pRack->AddCellReservation(13, 1), 0);
    EXPECT_EQ(m_pRack->ReleaseCellReservation(13, 1), 0);
    EXPECT_EQ(m_pRack->CanReserveCell(1, 4, 0), 0);
}

TEST_F(RackTest, SpansSplitTheBaysAndFollowAnEditOfEitherCount)
{
    // 12 bays in 3 spans of 4 cells: 4.4 m each, the rack 12 * 1.1 m plus one post.
    m_pRack->RebuildSpans();
    EXPECT_EQ(m_pRack->GetSpanLengths().size(), 3u);
    EXPECT_NEAR(m_pRack->GetSpanLengths().front(), 4.4f, 1e-5);
    EXPECT_NEAR(m_pRack->GetSpanLengths().back(), 4.4f, 1e-5);
    EXPECT_NEAR(m_pRack->GetLength(), 13.25f, 1e-5);
    EXPECT_NEAR(m_pRack->GetRackLength(), 13.25f, 1e-5);
    // The last span takes the bays the others leave: 10 bays give 4.4, 4.4 and 2.2.
    m_pRack->SetBayCount(10);
    m_pRack->RebuildSpans();
    EXPECT_NEAR(m_pRack->GetSpanLengths().back(), 2.2f, 1e-5);
    m_pRack->SetBayCount(12);

    struct SEdit
    {
        const char* pszEdit;
        int nSpans, nCells; // as edited
        int nWantSpans, nWantCells;
    };
    const SEdit aEdits[] = {
        {"cells 5: spans ceil(12 / 5) = 3 as before", 3, 5, 3, 5},
        {"spans 4: 12 / 4 cells", 4, 5, 4, 3},
        {"cells 12: one span of all bays", 4, 12, 1, 12},
        {"spans 5: 12 / 5 cells, truncated", 5, 12, 5, 2},
    };
    for (const SEdit& e : aEdits)
    {
        SCOPED_TRACE(e.pszEdit);
        m_pRack->SetSpanCount(e.nSpans);
        m_pRack->SetSpanCellCount(e.nCells);
        m_pRack->UpdateSpans();
        EXPECT_EQ(m_pRack->GetSpanCount(), e.nWantSpans);
        EXPECT_EQ(m_pRack->GetSpanCellCount(), e.nWantCells);
        EXPECT_EQ(m_pRack->GetBayCount(), 12);
    }
}

TEST_F(RackTest, PointLookUpsEndsAndLocationTextsGiveTheirOutputs)
{
    // The bay look-up fills in the bay and level 1 but always answers FALSE.
    std::string strPrefix = "x";
    int nBank = 0, nBay = 0, nLevel = 0;
    double X = 0, H = 0, Z = 0;
    m_pRack->RackToWorld(0.5, 2.0, 3.5 * 1.1, &X, &H, &Z);
    EXPECT_EQ(m_pRack->FindBayAtPoint(X, H, Z, strPrefix, &nBank, &nBay, &nLevel), 0);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 4, 1}));
    EXPECT_EQ(strPrefix, ""); // no stock, no prefix
    // Beyond the rack's far end nothing is found and the outputs are cleared.
    m_pRack->RackToWorld(0.5, 0.5, 13.3, &X, &H, &Z);
    EXPECT_EQ(m_pRack->FindCellAtPoint(X, H, Z, strPrefix, &nBank, &nBay, &nLevel), 0);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({0, 0, 0}));

    // The end one cell beyond the nearer end of the rack.
    EXPECT_NEAR(m_pRack->GetEndPositionAlong(6.5f), -1.1f, 1e-6);
    EXPECT_NEAR(m_pRack->GetEndPositionAlong(6.7f), 14.3f, 1e-5);

    // A failed search leaves the outputs on the last cell it looked at: the one before where it
    // started.
    for (int n = 0; n < 36; ++n)
    {
        int r = 0, b = 0, l = 0;
        m_pRack->IndexToCell(n, &r, &b, &l);
        m_pRack->SetCellFlag(RACK_CELL_JOB_SENT, b, l);
    }
    m_pRack->ClearCellFlag(RACK_CELL_JOB_SENT, 6, 1);
    ASSERT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 1); // cell 5; the next search starts at 6
    m_pRack->SetCellFlag(RACK_CELL_JOB_SENT, 6, 1);
    EXPECT_EQ(m_pRack->FindEmptyCell(&nBay, &nLevel), 0);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(6, 1));

    // A stored load's location: bank, bay and level in two digits each.
    CGLBox* pBox = Box();
    pBox->m_strBarCode = "B7";
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(pBox, 3, 2, &bMerged), 1);
    std::string strText;
    ASSERT_TRUE(m_pRack->GetLocationText(pBox, strText));
    EXPECT_EQ(strText, "01-03-02");
    CGLBox* pOther = Box();
    pOther->m_strBarCode = "B8";
    EXPECT_FALSE(m_pRack->GetLocationText(pOther, strText));
}

TEST_F(RackTest, LevelsAndWorldPointsFollowThePlacement)
{
    EXPECT_FLOAT_EQ(m_pRack->GetLevelClearHeight(0), m_pRack->GetLevelClearHeight(1));
    m_pRack->SetOwnLevelHeights({0.8f, 1.4f});
    EXPECT_NEAR(m_pRack->GetLevelClearHeight(1), 0.8f, 1e-6);
    EXPECT_NEAR(m_pRack->GetLevelClearHeight(3), 1.1f, 1e-6);
    EXPECT_NEAR(m_pRack->GetInputOffset(1), 1.2f, 1e-6);
    EXPECT_NEAR(m_pRack->GetInputOffset(2), -1.2f, 1e-6);

    // Turned by 90 degrees and moved: the cell of bay 2 lies along the world's x axis.
    m_pRack->SetRotation(0.0f, 90.0f, 0.0f);
    m_pRack->SetPosition(10.0f, 0.0f, 5.0f);
    float X = 0, H = 0, Z = 0;
    m_pRack->GetCellWorldPosition(1, 2, 1, &X, &H, &Z);
    float x = 0, h = 0, z = 0;
    m_pRack->GetCellPosition(1, 2, 1, &x, &h, &z);
    EXPECT_NEAR(H, h, 1e-5);
    EXPECT_NEAR(std::hypot(X - 10.0f, Z - 5.0f), std::hypot(x, z), 1e-4);
    EXPECT_NEAR(X - 10.0f, z, 1e-4);
    std::string strPrefix;
    int nBank = 0, nBay = 0, nLevel = 0;
    EXPECT_EQ(m_pRack->FindCellAtPoint(X, H + 0.1f, Z, strPrefix, &nBank, &nBay, &nLevel), 1);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 2, 1}));
    m_pRack->SetReverseCellOrder(1);
    m_pRack->SetStartBayNumber(5);
    EXPECT_EQ(m_pRack->FindCellAtPoint(X, H + 0.1f, Z, strPrefix, &nBank, &nBay, &nLevel), 1);
    EXPECT_EQ(nBay, 5 + 10); // reversed on the local index: local 10 of 0..11
    // Above the top level's clear height the bay is found but no level holds the point.
    EXPECT_EQ(m_pRack->FindCellAtPoint(X, 0.275f + 3 * 1.15f + 0.1f, Z, strPrefix, &nBank, &nBay,
                                       &nLevel),
              0);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({1, 15, 0}));
}

namespace
{
// A rack of the test's document, standing alone at the origin.
CGLRack* AddLoneRack(CQoremuDoc& doc)
{
    std::string strName;
    const int nId = doc.NewElementName("RACK_", strName);
    auto* p = new CGLRack(0.0f, 0.0f, 0.0f, strName, nId, &doc, nullptr);
    doc.AddElement(p, true);
    return p;
}

void SetProperty(CGLRack& rack, const char* pszName, const char* pszValue)
{
    CMessageParam param;
    param.SetString(pszValue);
    ASSERT_TRUE(SetClassPropertyValue(&rack, pszName, param)) << pszName;
}
} // namespace

// However a rack is moved or turned (its property sheet, an undo, a remote command), a crane or
// a worker asking for a cell is sent where the cell now stands: where a rack placed there in one
// go has it.
TEST_F(RackTest, ItsCellsFollowTheRackHoweverItIsMovedOrTurned)
{
    struct SCase
    {
        const char* pszWay;
        std::function<void(CQoremuDoc&, CGLRack&)> edit;
        float fX, fY, fTurn; // where the rack then stands on the plan, its turn about the height
    };
    const SCase aCases[] = {
        {"property PositionX", [](CQoremuDoc&, CGLRack& r) { SetProperty(r, "PositionX", "4"); },
         4.0f, 0.0f, 0.0f},
        {"property PositionY", [](CQoremuDoc&, CGLRack& r) { SetProperty(r, "PositionY", "3"); },
         0.0f, 3.0f, 0.0f},
        {"property RotationZ", [](CQoremuDoc&, CGLRack& r) { SetProperty(r, "RotationZ", "90"); },
         0.0f, 0.0f, 90.0f},
        {"undo of a move",
         [](CQoremuDoc& doc, CGLRack& r)
         {
             doc.RecordMove(&r);
             r.SetRotation(0.0f, 90.0f, 0.0f);
             r.SetPosition(2.0f, 0.0f, 1.0f);
             ASSERT_TRUE(doc.Undo());
         },
         0.0f, 0.0f, 0.0f},
        {"remote ROTATE",
         [](CQoremuDoc& doc, CGLRack& r)
         {
             std::string strReply;
             doc.ExecuteRemoteCommand("ROTATE," + r.GetName() + ",0,0,90", strReply);
             ASSERT_EQ(strReply, "ROTATE");
         },
         0.0f, 0.0f, 90.0f},
        {"remote MOVE",
         [](CQoremuDoc& doc, CGLRack& r)
         {
             std::string strReply;
             doc.ExecuteRemoteCommand("MOVE," + r.GetName() + ",3,4,0", strReply);
             ASSERT_EQ(strReply, "MOVE");
         },
         3.0f, 4.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWay);
        CGLRack* pRack = AddLoneRack(m_doc);
        c.edit(m_doc, *pRack);
        CGLRack* pPlaced = AddLoneRack(m_doc);
        pPlaced->SetRotation(0.0f, c.fTurn, 0.0f);
        pPlaced->SetPosition(c.fX, 0.0f, c.fY);
        for (const auto& [nBay, nLevel] : {std::pair{2, 1}, std::pair{12, 3}})
        {
            float x = 0, h = 0, y = 0, xWant = 0, hWant = 0, yWant = 0;
            pRack->GetCellWorldPosition(1, nBay, nLevel, &x, &h, &y);
            pPlaced->GetCellWorldPosition(1, nBay, nLevel, &xWant, &hWant, &yWant);
            EXPECT_NEAR(x, xWant, 1e-4) << nBay;
            EXPECT_NEAR(h, hWant, 1e-4) << nBay;
            EXPECT_NEAR(y, yWant, 1e-4) << nBay;
            pRack->GetCellInputPoint(1, nBay, &x, &y);
            pPlaced->GetCellInputPoint(1, nBay, &xWant, &yWant);
            EXPECT_NEAR(x, xWant, 1e-4) << nBay;
            EXPECT_NEAR(y, yWant, 1e-4) << nBay;
        }
    }
}

// ---- Loads in and out ----

TEST_F(RackTest, AddBoxFillsLevelOneBayByBayThenLevelTwo)
{
    for (int i = 0; i < 13; ++i)
        ASSERT_EQ(m_pRack->AddBox(Box()), 1) << i;
    for (int nBay = 1; nBay <= 12; ++nBay)
        EXPECT_EQ(m_pRack->GetCellState(nBay, 1), 7) << nBay;
    EXPECT_EQ(m_pRack->GetCellState(1, 2), 7);
    EXPECT_EQ(m_pRack->GetCellState(2, 2), 1);
    EXPECT_EQ(m_pRack->GetWorkList().size(), 13u);
    CGLElement* pFirst = m_pRack->GetWorkList().front();
    EXPECT_EQ(pFirst->GetParentDevice(), m_pRack);
    EXPECT_EQ(std::vector<int>({pFirst->GetBank(), pFirst->GetBay(), pFirst->GetLevel()}),
              std::vector<int>({1, 1, 1}));
    EXPECT_EQ(m_pRack->GetCellReservation(1, 1), 0);

    CGLElement* pTaken = m_pRack->TakeLoadFromCell(1, 1);
    EXPECT_EQ(pTaken, pFirst);
    EXPECT_EQ(m_pRack->GetWorkList().size(), 12u);
    EXPECT_EQ(m_pRack->GetCellState(1, 1), 1);
    EXPECT_EQ(m_pRack->TakeLoadFromCell(1, 1), nullptr);
}

// A stored load stands at its cell's origin, upright, turned only about the height axis and that
// turn brought into -180 .. 180, with the cell's bank, bay and level as its location; a store the
// rack refuses (Power off) leaves it where and as it was.
TEST_F(RackTest, StoredLoadStandsUprightAtItsCellWithItsTurnInAHalfCircle)
{
    struct
    {
        float fTurn;       // about the height axis before the store
        float fStoredTurn; // after it
        int nPower;
    } const aCases[] = {
        {270.0f, -90.0f, 1}, {-190.0f, 170.0f, 1}, {45.0f, 45.0f, 1},
        {-720.0f, 0.0f, 1},  {270.0f, 270.0f, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "turn " << c.fTurn << ", power " << c.nPower);
        m_pRack->SetPower(c.nPower);
        CGLBox* pBox = Box();
        pBox->SetPosition(3.0f, 1.5f, -2.0f);
        pBox->SetRotation(10.0f, c.fTurn, 5.0f);
        const std::size_t nHeld = m_pRack->GetWorkList().size();
        ASSERT_EQ(m_pRack->AddBox(pBox), c.nPower);
        const bool bStored = c.nPower != 0;
        EXPECT_EQ(m_pRack->GetWorkList().size(), nHeld + (bStored ? 1u : 0u));
        EXPECT_EQ(std::vector<float>({pBox->GetLocalX(), pBox->m_fPositionZ, pBox->m_fPositionY}),
                  bStored ? std::vector<float>({0.0f, 0.0f, 0.0f})
                          : std::vector<float>({3.0f, 1.5f, -2.0f}));
        EXPECT_EQ(
            std::vector<float>({pBox->GetRotationX(), pBox->GetRotationZ(), pBox->GetRotationY()}),
            bStored ? std::vector<float>({0.0f, c.fStoredTurn, 0.0f})
                    : std::vector<float>({10.0f, c.fTurn, 5.0f}));
        if (bStored)
        {
            EXPECT_EQ(pBox->GetParentDevice(), m_pRack);
            EXPECT_EQ(std::vector<int>({pBox->GetBank(), pBox->GetBay(), pBox->GetLevel()}),
                      std::vector<int>({1, static_cast<int>(nHeld) + 1, 1}));
        }
    }
}

TEST_F(RackTest, AutomaticPalletWrapsACarton)
{
    m_pRack->SetAutoPalletGeneration(2);
    CGLBoxOfCarton* pCarton = Carton("P", 5);
    ASSERT_EQ(m_pRack->AddBox(pCarton), 1);
    ASSERT_EQ(m_pRack->GetWorkList().size(), 1u);
    CGLElement* pPallet = m_pRack->GetWorkList().front();
    EXPECT_TRUE(pPallet->IsPallet());
    EXPECT_EQ(pPallet->m_strName.rfind("PALLET_", 0), 0u);
    EXPECT_FLOAT_EQ(pPallet->m_fLength, 1.1f); // the rack's Width
    EXPECT_TRUE(m_doc.IsInElementList(pPallet));
    EXPECT_EQ(pCarton->GetParentDevice(), pPallet);
    EXPECT_EQ(m_pRack->GetCellState(1, 1), 6);
    EXPECT_FLOAT_EQ(pPallet->m_fColor1R, 1.0f); // the rack's own second colour
}

// A store by the automatic-pallet setting: generation 1 makes a loose-goods pallet and 2 a
// pallet for the load in an empty cell, 3 stores the load by itself, 0 refuses an empty cell;
// a setting that makes no pallet refuses a caller's pallet kind; a caller asking for kind 3
// stores by itself beside what an occupied cell holds.
TEST_F(RackTest, StoresByTheAutomaticPalletSettingMakeTheirPalletOrStoreAlone)
{
    struct SCase
    {
        int nGeneration, nKind, nBay;
        int nAnswer;
        const char* pszHolder; // prefix of the load's holder's name, "" for the rack
    };
    const SCase aCases[] = {
        {0, 1, 1, 0, nullptr}, {1, 0, 2, 1, "PALLETOFBARA_"}, {2, 0, 3, 1, "PALLET_"},
        {3, 1, 4, 1, ""},      {4, 2, 5, 0, nullptr},         {2, 3, 3, 1, ""},
    };
    m_pRack->SetCellLength(1.3f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "generation " << c.nGeneration << ", kind " << c.nKind
                                        << ", bay " << c.nBay);
        m_pRack->SetAutoPalletGeneration(c.nGeneration);
        const std::size_t nHeld = m_pRack->GetWorkList().size();
        CGLBoxOfCarton* pCarton = Carton("P", 1);
        pCarton->SetSize(0.3f, 0.3f, 0.2f);
        ASSERT_EQ(m_pRack->AddBoxToCellAuto(pCarton, c.nBay, 1, c.nKind), c.nAnswer);
        if (c.pszHolder == nullptr)
        {
            EXPECT_EQ(m_pRack->GetCellState(c.nBay, 1), 1);
            EXPECT_EQ(m_pRack->GetWorkList().size(), nHeld);
            continue;
        }
        // One more entry in the rack's list: the new pallet, or the load that stands alone.
        EXPECT_EQ(m_pRack->GetWorkList().size(), nHeld + 1);
        CGLElement* pHolder = pCarton->GetParentDevice();
        ASSERT_NE(pHolder, nullptr);
        if (*c.pszHolder == 0)
        {
            EXPECT_EQ(pHolder, m_pRack);
            EXPECT_EQ(m_pRack->GetWorkList().back(), pCarton);
            EXPECT_EQ(
                std::vector<int>({pCarton->GetBank(), pCarton->GetBay(), pCarton->GetLevel()}),
                std::vector<int>({1, c.nBay, 1}));
        }
        else
        {
            EXPECT_EQ(pHolder->m_strName.rfind(c.pszHolder, 0), 0u) << pHolder->m_strName;
            EXPECT_EQ(pHolder->GetParentDevice(), m_pRack);
            EXPECT_TRUE(m_doc.IsInElementList(pHolder));
            // As long as the rack is wide (1.1), as wide as it is long (1.3), as high as the
            // level is clear.
            EXPECT_FLOAT_EQ(pHolder->GetLength(), 1.1f);
            EXPECT_FLOAT_EQ(pHolder->GetWidth(), 1.3f);
            EXPECT_FLOAT_EQ(pHolder->GetHeight(), m_pRack->GetLevelClearHeight(1));
            if (c.nGeneration == 1)
            {
                EXPECT_EQ(pHolder->GetForm(), 1);
            }
        }
    }
}

TEST_F(RackTest, RefusedStoresChangeNothing)
{
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(Box(), 1, 1, &bMerged), 1);
    // A box into a box cell without merging: refused.
    EXPECT_EQ(m_pRack->AddBoxToCell(Box(), 1, 1, &bMerged), 0);
    // A store that fails after AddBox reserved a cell gives the reservation back.
    m_pRack->SetMaxLoadsPerCell(2);
    m_pRack->SetPower(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_pRack->AddBox(Box()), 0);
    EXPECT_EQ(m_pRack->GetCellReservation(1, 1), 0);
    EXPECT_EQ(m_pRack->GetCellReservation(2, 1), 0);
    EXPECT_EQ(m_pRack->AddBoxToCell(Box(), 5, 1, &bMerged), 0);
    EXPECT_EQ(m_pRack->AddBoxToCellArranged(Box(), 5, 1), 0);
    EXPECT_EQ(m_pRack->GetCellState(5, 1), 1);
    EXPECT_EQ(m_pRack->GetWorkList().size(), 1u);
}

TEST_F(RackTest, LooseGoodsPalletsMergeByBarCode)
{
    int nProduct = 0;
    auto pallet = [this, &nProduct](const std::string& strCode, int nCartons)
    {
        auto* p = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        p->SetSize(1.0f, 1.0f, 1.0f);
        p->m_strBarCode = strCode;
        for (int i = 0; i < nCartons; ++i)
            p->AddBox(Carton("P" + std::to_string(++nProduct), 1));
        return p;
    };
    m_pRack->SetStockKubun(1);
    m_pRack->SetMaxLoadsPerCell(3);
    CGLPalletOfBara* pStored = pallet("B1", 1);
    ASSERT_EQ(m_pRack->AddBox(pStored), 1);
    // Same bar code: the contents move over and the incoming pallet leaves after the step.
    CGLPalletOfBara* pSame = pallet("B1", 2);
    const CElementList cartons = pSame->m_WorkList2;
    ASSERT_EQ(cartons.size(), 2u);
    ASSERT_EQ(m_pRack->AddBox(pSame), 1);
    EXPECT_EQ(pStored->m_WorkList2.size(), 3u);
    EXPECT_TRUE(pSame->m_WorkList2.empty());
    for (CGLElement* p : cartons)
    {
        EXPECT_EQ(p->GetParentDevice(), pStored);
        EXPECT_EQ(std::vector<int>({p->GetBay(), p->GetLevel()}), std::vector<int>({1, 1}));
    }
    EXPECT_EQ(m_pRack->GetCellReservation(1, 1), 0);
    m_doc.DrainRemovalQueue();
    EXPECT_FALSE(m_doc.IsInElementList(pSame));
    EXPECT_EQ(m_pRack->GetCellList(1, 1)->size(), 1u);
    // Another bar code is stored beside it.
    CGLPalletOfBara* pOther = pallet("B2", 1);
    int bMerged = 1;
    ASSERT_EQ(m_pRack->AddBoxToCell(pOther, 1, 1, &bMerged), 1);
    EXPECT_EQ(bMerged, 0);
    EXPECT_EQ(*m_pRack->GetCellList(1, 1), (CElementList{pStored, pOther}));
    // Without StockKubun 1 any loose-goods pallet empties into the cell's first one.
    m_pRack->SetStockKubun(0);
    ASSERT_EQ(m_pRack->AddBoxToCell(pallet("B3", 2), 1, 1, &bMerged), 1);
    EXPECT_EQ(bMerged, 1);
    EXPECT_EQ(pStored->m_WorkList2.size(), 5u);
    EXPECT_EQ(m_pRack->GetCellList(1, 1)->size(), 2u);
}

TEST_F(RackTest, EmptyPalletLeavesInTheFourthHalfSecondStep)
{
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, 3, 2, &bMerged), 1);
    ASSERT_EQ(m_pRack->ScheduleEmptyPalletRemoval(3, 2, 2.0f), 1);
    EXPECT_EQ(m_pRack->ScheduleEmptyPalletRemoval(3, 2, 2.0f), 0); // already pending
    for (int nStep = 1; nStep <= 4; ++nStep)
    {
        m_pRack->TransferStep(0.5f, 0, nullptr);
        EXPECT_EQ(m_pRack->GetCellList(3, 2)->empty(), nStep == 4) << nStep;
    }
    EXPECT_EQ(m_pRack->GetCellFlags(3, 2), 0);
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
    EXPECT_EQ(pPallet->GetParentDevice(), nullptr);
}

// ---- Timed pallet removals through the document's step ----

namespace
{
enum class EPalletChange
{
    NONE,
    TAKEN,  // taken out of its cell by the rack
    LOADED, // a loose-goods pallet's cartons move onto it
};

struct STimedPallet
{
    int nBay, nLevel;
    float fDelay;
    EPalletChange change; // made after the run's change step
};

// The document steps the rack one sub-step a step, of the length given by step.
struct STimedRun
{
    double (*pStepLength)(int nStep);
    int nChangeAt;  // the step after which the changes are made
    int nSaveAfter; // the step after which the model is saved and read
    int nSteps;
};
} // namespace

class RackRemovalTest : public RackTest
{
protected:
    // Each empty pallet counts its delay down by every sub-step in float and leaves in the
    // sub-step that brings it to zero or below; one taken out or loaded on the way stays, its
    // cell unmarked a sub-step later. The model saved mid-countdown holds each pallet's delay as
    // counted so far, saves again as it was read, and goes on to remove the rest in the same
    // sub-steps as the model it was saved from.
    void RunTimedRemovals(const STimedRun& plan, std::span<const STimedPallet> cases)
    {
        // When each pallet leaves by the countdown the step makes (0: it stays), and its delay
        // after the step the model is saved in.
        std::vector<int> expectedStep;
        std::vector<float> savedDelay;
        for (const auto& c : cases)
        {
            float f = c.fDelay;
            int nLeaves = 0;
            float fSaved = f;
            for (int nStep = 1; nStep <= plan.nSteps && nLeaves == 0; ++nStep)
            {
                if (c.change != EPalletChange::NONE && nStep > plan.nChangeAt)
                    break; // counted down no more
                f -= static_cast<float>(plan.pStepLength(nStep));
                if (!(f > 0.0f))
                    nLeaves = nStep;
                if (nStep <= plan.nSaveAfter)
                    fSaved = f;
            }
            expectedStep.push_back(nLeaves);
            savedDelay.push_back(fSaved);
        }

        m_pRack->SetStockKubun(0);
        std::vector<std::string> names;
        for (const auto& c : cases)
        {
            CGLElement* pPallet =
                c.change == EPalletChange::LOADED
                    ? static_cast<CGLElement*>(AddTo<CGLPalletOfBara>(m_doc, "PB_"))
                    : AddTo<CGLPallet>(m_doc, "PALLET_");
            pPallet->SetSize(1.0f, 1.0f, 1.0f);
            int bMerged = 0;
            ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, c.nBay, c.nLevel, &bMerged), 1);
            ASSERT_EQ(m_pRack->ScheduleEmptyPalletRemoval(c.nBay, c.nLevel, c.fDelay), 1);
            names.push_back(pPallet->GetName());
        }
        auto start = [](CQoremuDoc& doc)
        {
            doc.SetFixedStepMode(true);
            doc.SetMaxSubStep(10.0); // one sub-step per step
            doc.SetEndTime(0);
            doc.StartSimulation();
        };
        // Steps the document from step nFirst to nLast, noting the step each pallet left in.
        auto run = [&](CQoremuDoc& doc, int nFirst, int nLast, std::vector<int>& left)
        {
            auto* pRack = dynamic_cast<CGLRack*>(doc.FindElement(m_pRack->GetName()));
            ASSERT_NE(pRack, nullptr);
            for (int nStep = nFirst; nStep <= nLast; ++nStep)
            {
                doc.SetFixedStep(plan.pStepLength(nStep));
                doc.SimulationStep();
                for (std::size_t i = 0; i < cases.size(); ++i)
                {
                    const auto& c = cases[i];
                    if (left[i] == 0 && doc.FindElement(names[i]) == nullptr)
                        left[i] = nStep;
                    if (nStep == plan.nChangeAt && c.change == EPalletChange::TAKEN)
                    {
                        ASSERT_EQ(pRack->TakeEmptyPalletFromCell(c.nBay, c.nLevel), 1);
                    }
                    if (nStep == plan.nChangeAt && c.change == EPalletChange::LOADED)
                    {
                        auto* pFull = AddTo<CGLPalletOfBara>(doc, "PB_");
                        pFull->SetSize(1.0f, 1.0f, 1.0f);
                        pFull->AddBox(Carton("P", 1));
                        int bMerged = 0;
                        ASSERT_EQ(pRack->AddBoxToCell(pFull, c.nBay, c.nLevel, &bMerged), 1);
                        ASSERT_EQ(bMerged, 1);
                    }
                    // Unmarked a sub-step after the change, not when its delay would end.
                    if (c.change != EPalletChange::NONE && nStep > plan.nChangeAt)
                    {
                        EXPECT_EQ(pRack->GetCellFlags(c.nBay, c.nLevel) & RACK_CELL_PALLET_REMOVAL,
                                  0)
                            << names[i] << " step " << nStep;
                    }
                }
            }
        };
        start(m_doc);
        std::vector<int> left(cases.size(), 0);
        run(m_doc, 1, plan.nSaveAfter, left);

        CArchive saved;
        m_doc.WriteModel(saved);
        CQoremuDoc read;
        CArchive in(saved.GetBuffer());
        ASSERT_TRUE(read.ReadModel(in));
        CArchive again;
        read.WriteModel(again);
        EXPECT_EQ(again.GetBuffer(), saved.GetBuffer());
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            if (CGLElement* p = read.FindElement(names[i]))
            {
                EXPECT_EQ(p->GetAux1(), savedDelay[i]) << names[i];
            }
        }

        std::vector<int> leftRead = left;
        start(read);
        run(read, plan.nSaveAfter + 1, plan.nSteps, leftRead);
        run(m_doc, plan.nSaveAfter + 1, plan.nSteps, left);
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(left[i], expectedStep[i]);
            EXPECT_EQ(leftRead[i], expectedStep[i]);
            // A pallet taken out or loaded before its delay ended was not removed.
            if (cases[i].change != EPalletChange::NONE && expectedStep[i] == 0)
            {
                EXPECT_NE(m_doc.FindElement(names[i]), nullptr);
            }
        }
    }
};

// Sub-steps of changing length.
TEST_F(RackRemovalTest, TimedPalletRemovalsKeepTheirSubStepsThroughTheStepAndASave)
{
    using enum EPalletChange;
    const STimedPallet aCases[] = {
        {1, 1, 0.5f, NONE},   {2, 1, 1.3f, NONE},  {3, 1, 2.0f, NONE}, {4, 2, 0.07f, NONE},
        {5, 2, 3.7f, NONE},   {6, 3, 0.0f, NONE},  {7, 1, 0.1f, NONE}, {8, 1, 2.0f, TAKEN},
        {9, 1, 2.0f, LOADED}, {10, 3, 6.5f, NONE},
    };
    const auto stepLength = [](int nStep)
    {
        constexpr double aSteps[] = {0.1, 0.07, 0.25, 0.033, 0.5};
        return aSteps[(nStep - 1) % 5];
    };
    RunTimedRemovals({stepLength, 3, 9, 40}, aCases);
}

// Long runs of sub-steps of one length, as a fixed-step run makes them: each pallet still leaves
// in the sub-step its own float countdown ends in, however many sub-steps the run has gone
// without a removal, through a pallet taken out mid-run, a save in the middle of a run and a
// change of the sub-step's length.
TEST_F(RackRemovalTest, TimedPalletRemovalsKeepTheirSubStepsThroughLongRunsOfOneLength)
{
    using enum EPalletChange;
    const STimedPallet aCases[] = {
        {1, 1, 0.05f, NONE},  {2, 1, 2.0f, NONE},   {3, 1, 4.999f, NONE}, {4, 2, 10.0f, NONE},
        {5, 2, 12.5f, NONE},  {6, 3, 17.3f, NONE},  {7, 1, 35.0f, NONE},  {8, 1, 8.0f, TAKEN},
        {9, 2, 1.0e9f, NONE}, {10, 3, 41.0f, NONE},
    };
    const auto stepLength = [](int nStep) { return nStep <= 250 ? 0.05 : 1.0 / 60.0; };
    RunTimedRemovals({stepLength, 120, 180, 2000}, aCases);
}

TEST_F(RackTest, RunResetEmptiesTheCellsAndTheDocumentOfTheLoads)
{
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    m_pRack->SetCellFlag(8, 4, 1);
    m_pRack->ResetForRun();
    EXPECT_FALSE(m_doc.IsInElementList(pBox));
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
    EXPECT_EQ(m_pRack->GetCellState(1, 1), 1);
    EXPECT_EQ(m_pRack->GetCellFlags(4, 1), 0);
}

TEST_F(RackTest, DeletedLoadLeavesItsCell)
{
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    m_doc.RemoveElement(pBox, 1);
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
    EXPECT_EQ(m_pRack->GetCellList(1, 1), nullptr);
}

TEST_F(RackTest, DeletedLoadReturnsToItsCellOnUndo)
{
    m_pRack->SetMaxLoadsPerCell(2);
    m_pRack->SetStockKubun(1);
    CGLBox* aBoxes[3] = {Box(), Box(), Box()};
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(aBoxes[0], 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(aBoxes[1], 3, 2, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(aBoxes[2], 3, 2, &bMerged), 1);
    int nKind = 0, nIndex = 0;
    ASSERT_EQ(m_pRack->FindChildPlace(aBoxes[2], &nKind, &nIndex), 1);
    EXPECT_EQ(nKind, CGLRack::RACK_PLACE_CELL);
    EXPECT_EQ(nIndex, 14); // (3, 2)
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        m_doc.BeginUndoGroup();
        m_doc.RecordUndoCommand(aBoxes[2], UNDO_DELETE);
        m_doc.RemoveElement(aBoxes[2], 1);
        m_doc.CommitUndoGroup();
        EXPECT_EQ(*m_pRack->GetCellList(3, 2), CElementList{aBoxes[1]});
        ASSERT_TRUE(m_doc.Undo());
        EXPECT_EQ(*m_pRack->GetCellList(3, 2), (CElementList{aBoxes[1], aBoxes[2]})) << nRound;
        EXPECT_EQ(aBoxes[2]->GetParentDevice(), m_pRack);
        EXPECT_EQ(m_pRack->GetWorkList().size(), 3u);
        EXPECT_EQ(m_pRack->InsertChildAt(aBoxes[2], CGLRack::RACK_PLACE_CELL, 14), 0); // held
    }
    // The last load of a cell takes the cell's list along and brings a new one back.
    m_doc.BeginUndoGroup();
    m_doc.RecordUndoCommand(aBoxes[0], UNDO_DELETE);
    m_doc.RemoveElement(aBoxes[0], 1);
    m_doc.CommitUndoGroup();
    EXPECT_EQ(m_pRack->GetCellList(2, 1), nullptr);
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(*m_pRack->GetCellList(2, 1), CElementList{aBoxes[0]});
    EXPECT_EQ(m_pRack->GetCellState(2, 1), 7);
}

// A strip deleted from the rack it belongs to comes back to the rack on undo, drawn with it
// again instead of standing in the model unheld.
TEST_F(RackTest, DeletedAttachedStripIsTheRacksAgainOnUndo)
{
    auto* pStrip = AddTo<CTestElement>(m_doc, "STRIP_");
    pStrip->SetParentDevice(m_pRack);
    m_pRack->AttachElement(pStrip);
    m_doc.SelectElement(pStrip);
    DeleteSelection(&m_doc);
    EXPECT_FALSE(m_doc.IsInElementList(pStrip));
    EXPECT_EQ(m_pRack->GetAttachedElement(), nullptr);
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_TRUE(m_doc.IsInElementList(pStrip));
    EXPECT_EQ(m_pRack->GetAttachedElement(), pStrip);
    EXPECT_EQ(pStrip->GetParentDevice(), m_pRack);
    EXPECT_TRUE(m_pRack->GetWorkList().empty()); // not a stored load
    ASSERT_TRUE(m_doc.Redo());
    EXPECT_EQ(m_pRack->GetAttachedElement(), nullptr);
}

// A strip attached to a rack is saved with it: the opened model's rack holds the model's own
// strip, where it lay, and removing the rack takes the strip along.
TEST_F(RackTest, AttachedStripIsTheRacksInTheOpenedModel)
{
    CGLBox* pStrip = Box();
    pStrip->SetParentDevice(m_pRack);
    m_pRack->AttachElement(pStrip);
    const std::string strStrip = pStrip->GetName();
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, opened, strError)) << strError;
    auto* pRack = dynamic_cast<CGLRack*>(opened.FindElementByName(m_pRack->GetName()));
    ASSERT_NE(pRack, nullptr);
    CGLElement* pRead = opened.FindElementByName(strStrip);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRack->GetAttachedElement(), pRead);
    const float got[] = {pRead->GetWidth(), pRead->GetLocalX(), pRead->GetRotationZ(),
                         pRead->GetLength(), pRead->GetHeight()};
    const float want[] = {2.2f, 3.3f, -90.0f, 13.25f, 0.05f};
    for (std::size_t i = 0; i < std::size(got); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << i;
    EXPECT_EQ(opened.GetElementCount(), 2u);
    opened.DeleteObject(pRack);
    EXPECT_EQ(opened.FindElementByName(strStrip), nullptr);
}

TEST_F(RackTest, LoadsGoBackIntoCellsAtTheirPositions)
{
    CGLBox* aBoxes[4] = {Box(), Box(), Box(), Box()};
    EXPECT_EQ(m_pRack->InsertLoadAtCell(aBoxes[0], 13, 1, 0, 0), 0);
    EXPECT_EQ(m_pRack->InsertLoadAtCell(aBoxes[0], 1, 4, 0, 0), 0);
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
    ASSERT_EQ(m_pRack->InsertLoadAtCell(aBoxes[0], 4, 1, 0, 0), 1);  // a new list
    ASSERT_EQ(m_pRack->InsertLoadAtCell(aBoxes[1], 4, 1, 9, 9), 1);  // tails
    ASSERT_EQ(m_pRack->InsertLoadAtCell(aBoxes[2], 4, 1, 1, 1), 1);  // in between
    ASSERT_EQ(m_pRack->InsertLoadAtCell(aBoxes[3], 4, 1, -1, 0), 1); // head of the cell
    EXPECT_EQ(*m_pRack->GetCellList(4, 1),
              (CElementList{aBoxes[3], aBoxes[0], aBoxes[2], aBoxes[1]}));
    EXPECT_EQ(m_pRack->GetWorkList(), (CElementList{aBoxes[0], aBoxes[2], aBoxes[1], aBoxes[3]}));
    EXPECT_EQ(aBoxes[3]->GetParentDevice(), m_pRack);
}

// A rack whose cell array is empty (a model that stored none) makes its cells when a load comes
// in, by a store or by the undo's putting back; the cells show the empty-cell colour, not black.
TEST_F(RackTest, CellsMadeWhenALoadComesInShowTheEmptyCellColour)
{
    m_pRack->SetColor3(0.0f, 1.0f, 0.0f);
    for (int nWay = 0; nWay < 3; ++nWay)
    {
        SCOPED_TRACE(nWay);
        m_pRack->ClearCells();
        ASSERT_EQ(m_pRack->GetCellCount(), 0);
        CGLBox* pBox = Box();
        int bMerged = 0;
        const int nStored = nWay == 0   ? m_pRack->AddBoxToCell(pBox, 2, 1, &bMerged)
                            : nWay == 1 ? m_pRack->AddBoxToCellArranged(pBox, 2, 1)
                                        : m_pRack->InsertChildAt(pBox, CGLRack::RACK_PLACE_CELL,
                                                                 m_pRack->GetCellIndex(1, 2, 1));
        ASSERT_EQ(nStored, 1);
        for (int i = 0; i < m_pRack->GetCellCount(); ++i)
        {
            const float* c = m_pRack->GetCellColor(i);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(std::make_tuple(c[0], c[1], c[2]), std::make_tuple(0.0f, 1.0f, 0.0f)) << i;
        }
    }
}

TEST_F(RackTest, DeletedRackTakesItsLoadsAlongAndUndoBringsThemBack)
{
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    m_pRack->SetAutoPalletGeneration(2);
    CGLBoxOfCarton* pCarton = Carton("P", 5);
    ASSERT_EQ(m_pRack->AddBox(pCarton), 1);
    CGLElement* pPallet = pCarton->GetParentDevice();
    ASSERT_NE(pPallet, m_pRack);
    CGLBox* pStrip = Box();
    m_pRack->AttachElement(pStrip);
    const std::size_t nElements = m_doc.GetElementCount();
    ASSERT_EQ(nElements, 5u);

    m_doc.SelectElement(m_pRack);
    DeleteSelection(&m_doc);
    EXPECT_EQ(m_doc.GetElementCount(), 0u);
    EXPECT_EQ(m_pRack->GetWorkList(), CElementList{});
    EXPECT_EQ(m_pRack->GetAttachedElement(), nullptr);
    EXPECT_EQ(m_pRack->GetCellList(1, 1), nullptr);

    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(m_doc.GetElementCount(), nElements - 1); // the strip went without undo
    EXPECT_EQ(*m_pRack->GetCellList(1, 1), CElementList{pBox});
    EXPECT_EQ(*m_pRack->GetCellList(2, 1), CElementList{pPallet});
    EXPECT_EQ(pCarton->GetParentDevice(), pPallet);
    EXPECT_EQ(pBox->GetParentDevice(), m_pRack);
    // Deleted again: the document's closing frees the rack and its loads from the history.
    m_doc.SelectElement(m_pRack);
    DeleteSelection(&m_doc);
    EXPECT_EQ(m_doc.GetElementCount(), 0u);
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
}

TEST_F(RackTest, RackRemovedDirectlyTakesItsLoadsOutOfTheDocument)
{
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    m_pRack->SetAutoPalletGeneration(2);
    ASSERT_EQ(m_pRack->AddBox(Carton("P", 5)), 1);
    const std::string strBox = pBox->GetName();
    ASSERT_EQ(m_doc.GetElementCount(), 4u);
    m_doc.DeleteObject(m_pRack);
    EXPECT_EQ(m_doc.FindElement(strBox), nullptr);
    EXPECT_EQ(m_doc.GetElementCount(), 0u);
}

// As its stock removes it: the strip drawn along the rack and its in/out points go with the
// rack, whether the rack is deleted or kept by the undo history.
TEST_F(RackTest, RackRemovedDirectlyTakesItsAttachedStripAndItsPointsAlong)
{
    for (const bool bUndo : {false, true})
    {
        std::string strName;
        const int nId = m_doc.NewElementName("RACK_", strName);
        auto* pRack = new CGLRack(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(pRack, true);
        if (bUndo)
        {
            m_doc.SetUndoDepth(10);
            m_doc.RecordCreate(pRack);
        }
        CGLBox* pStrip = Box();
        pRack->AttachElement(pStrip);
        const std::string strStrip = pStrip->GetName();
        ASSERT_NE(m_doc.FindElement(strStrip), nullptr);
        m_doc.SelectElement(pRack);
        ASSERT_TRUE(m_doc.OnCreationCommand(33724)); // an in/out point on the selected rack
        ASSERT_EQ(pRack->GetWorkList2().size(), 1u);
        const std::string strPoint = pRack->GetWorkList2().front()->GetName();
        m_doc.ClearSelection();
        m_doc.RemoveElement(pRack, 1);
        EXPECT_EQ(m_doc.FindElement(strStrip), nullptr) << "undo " << bUndo;
        EXPECT_EQ(m_doc.FindElement(strPoint), nullptr) << "undo " << bUndo;
        EXPECT_EQ(m_doc.FindElement(strName), nullptr) << "undo " << bUndo;
    }
}

TEST_F(RackTest, RackKeptByTheUndoHistoryTakesItsLoadsOutWhenRemovedDirectly)
{
    m_doc.SetUndoDepth(10);
    m_doc.RecordCreate(m_pRack);
    ASSERT_TRUE(m_pRack->HasUndoRecords());
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pRack->AddBox(pBox), 1);
    ASSERT_EQ(m_pRack->ReserveCell(2, 1), 1);
    const std::string strBox = pBox->GetName();
    m_doc.DeleteObject(m_pRack);
    // The rack lives on for the undo history, empty; its load left the document.
    EXPECT_EQ(m_doc.FindElement(strBox), nullptr);
    EXPECT_EQ(m_doc.GetElementCount(), 0u);
    EXPECT_TRUE(m_pRack->GetWorkList().empty());
    EXPECT_EQ(m_pRack->GetCellState(1, 1), 1);
    EXPECT_EQ(m_pRack->GetCellFlags(2, 1), 0);
    // A creation record does not own what it created: the rack is the test's to delete.
    delete m_pRack;
}

// ---- Products ----

TEST_F(RackTest, ExpectedProductsReportWhatWasConsumed)
{
    m_pRack->ResetMissingProductLists();
    // Every change of a valid cell answers 1; what was consumed goes to the stock's supply
    // jobs (StoringTakesTheLoadsCartonsOffTheExpectedProducts), an invalid cell answers 0.
    EXPECT_EQ(m_pRack->AddMissingProduct(1, 1, "P", -3, 0), 1);
    int q = 0;
    EXPECT_EQ(m_pRack->GetMissingProduct(1, 1, "P", &q), 0);
    EXPECT_EQ(m_pRack->AddMissingProduct(1, 1, "P", 10, 0), 1);
    EXPECT_EQ(m_pRack->AddMissingProduct(1, 1, "P", -4, 0), 1);
    ASSERT_EQ(m_pRack->GetMissingProduct(1, 1, "P", &q), 1);
    EXPECT_EQ(q, 6);
    EXPECT_EQ(m_pRack->AddMissingProduct(1, 1, "P", -8, 0), 1);
    EXPECT_EQ(m_pRack->GetMissingProduct(1, 1, "P", &q), 0);
    EXPECT_EQ(m_pRack->AddMissingProduct(13, 1, "P", 5, 0), 0);
    EXPECT_EQ(m_pRack->SetMissingProduct(2, 1, "Q", 3), 1);
    EXPECT_EQ(m_pRack->GetMissingProduct(2, 1, "Q", &q), 1);
    EXPECT_EQ(m_pRack->SetMissingProduct(13, 1, "Q", 3), 0);

    m_pRack->ResetVirtualStockLists();
    EXPECT_EQ(m_pRack->SetVirtualStockInfo(1, 1, "V", 1, 2, 3, 4), 1);
    int a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(m_pRack->GetVirtualStockInfo(1, 1, "V", &a, &b, &c, &d), 1);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4}));
    // An empty name takes the cell's first record unless the document's exact-name option is 1.
    a = 0;
    EXPECT_EQ(m_pRack->GetVirtualStockInfo(1, 1, "", &a, &b, &c, &d), 1);
    EXPECT_EQ(a, 1);
    m_doc.SetExactNameOption(2);
    EXPECT_EQ(m_pRack->GetVirtualStockInfo(1, 1, "", &a, &b, &c, &d), 1);
    m_doc.SetExactNameOption(1);
    EXPECT_EQ(m_pRack->GetVirtualStockInfo(1, 1, "", &a, &b, &c, &d), 0);
    EXPECT_EQ(m_pRack->GetVirtualStockInfo(1, 1, "V", &a, &b, &c, &d), 1);
    m_doc.SetExactNameOption(0);
}

TEST_F(RackTest, PickingJoinsTwoCartonsIntoOne)
{
    m_pRack->SetMaxLoadsPerCell(2);
    m_pRack->SetStockKubun(1);
    CGLBoxOfCarton* pFirst = Carton("P", 6);
    CGLBoxOfCarton* pSecond = Carton("P", 6);
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(pFirst, 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(pSecond, 2, 1, &bMerged), 1);
    EXPECT_EQ(m_pRack->CountProductInCell(2, 1, "P", ""), 12);
    EXPECT_TRUE(m_pRack->HasProductQuantity(2, 1, "P", "", 12));
    EXPECT_FALSE(m_pRack->HasProductQuantity(2, 1, "P", "", 13));
    const std::size_t nElements = m_doc.GetElementCount();
    int nTaken = 0;
    m_pRack->SetCellFlag(8, 2, 1); // marked for retrieval
    auto* pOut =
        dynamic_cast<CGLBoxOfCarton*>(m_pRack->PickQuantityFromCell(2, 1, "P", "", 10, &nTaken, 0));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut, pFirst);
    EXPECT_EQ(pOut->GetQuantity(), 10);
    EXPECT_EQ(nTaken, 10);
    EXPECT_EQ(pSecond->GetQuantity(), 2);
    EXPECT_EQ(m_doc.GetElementCount(), nElements); // the split carton left the document again
    EXPECT_EQ(m_pRack->CountProductInCell(2, 1, "P", ""), 2);
    EXPECT_EQ(m_pRack->GetWorkList().size(), 1u);
    EXPECT_EQ(m_pRack->GetCellFlags(2, 1), 0); // a whole carton left the cell
    // Pieces taken from a carton that stays leave the cell's marks alone.
    m_pRack->SetCellFlag(8, 2, 1);
    ASSERT_NE(m_pRack->PickQuantityFromCell(2, 1, "P", "", 1, &nTaken, 0), nullptr); // listed
    EXPECT_EQ(nTaken, 1);
    EXPECT_EQ(m_pRack->GetCellFlags(2, 1), 8);

    // An endless rack has the product master make each pick: a carton of the product's sizes,
    // in the model; a product the master does not know gives nothing.
    m_pRack->SetInfiniteSupply(1);
    EXPECT_TRUE(m_pRack->HasProductQuantity(7, 3, "P", "", 100));
    EXPECT_EQ(m_pRack->PickQuantityFromCell(7, 3, "P", "", 4, &nTaken, 0), nullptr);
    EXPECT_EQ(nTaken, 0);
    AddMasterProduct(m_doc, "P");
    EXPECT_EQ(m_pRack->PickQuantityFromCell(7, 3, "Q", "", 4, &nTaken, 0), nullptr);
    EXPECT_EQ(nTaken, 0);
    CGLElement* pMade = m_pRack->PickQuantityFromCell(7, 3, "P", "", 4, &nTaken, 0);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(nTaken, 4);
    auto& made = dynamic_cast<CGLBoxOfCarton&>(*pMade);
    EXPECT_EQ(made.GetPackUnitKind(), 2); // outer cases
    EXPECT_EQ(made.GetProductCode(), "P");
    EXPECT_EQ(made.GetQuantity(), 4);
    float l = 0.0f, w = 0.0f, h = 0.0f;
    made.GetOuterSize(l, w, h);
    EXPECT_FLOAT_EQ(l, 0.4f);
    EXPECT_TRUE(m_doc.IsInElementList(pMade));
    int nPicked = 0;
    EXPECT_EQ(m_pRack->PickProductFromCell(7, 3, "Q", "bara", 2, &nPicked), nullptr);
    EXPECT_EQ(nPicked, 0);
    // The kind text names the new carton's pack kind, as a product pick's pack text does.
    for (const auto& [pszKind, nPack] :
         {std::pair{"bara", 0}, std::pair{"Inner", 1}, std::pair{"outer", 2}})
    {
        auto* pKind = dynamic_cast<CGLBoxOfCarton*>(
            m_pRack->PickQuantityFromCell(7, 3, "P", pszKind, 2, &nTaken, 0));
        ASSERT_NE(pKind, nullptr) << pszKind;
        EXPECT_EQ(pKind->GetPackUnitKind(), nPack) << pszKind;
        EXPECT_EQ(pKind->GetQuantity(), 2) << pszKind;
    }
    EXPECT_EQ(m_pRack->CountProductInCell(2, 1, "P", ""), 1);
}

TEST_F(RackTest, LocationLinesAndLoadRecords)
{
    std::vector<std::string> lines;
    auto write = [&lines](const std::string& s) { lines.push_back(s); };
    m_pRack->WriteLocationLines("Text", "A", write, 0, "W1");
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[1], "A-01-01-02, Text\n");
    lines.clear();
    m_pRack->SetCsvCode(5);
    m_pRack->WriteLocationLines("Text", "A", write, 1, "W1");
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0].rfind("W1,A-01-01-01,Text,,05,1,0,0,0,1,", 0), 0u) << lines[0];

    // Two job managers connected as ControlConnect8: two lines per cell.
    CTestElement* pManagers[2];
    for (CTestElement*& p : pManagers)
    {
        p = new CTestElement("JM", 0, &testclasses::kJobManager);
        std::string strName;
        p->m_nId = m_doc.NewElementName("JM_", strName);
        p->m_strName = strName;
        m_doc.AddElement(p, true);
        m_pRack->AddConnection("ControlConnect8", p);
    }
    lines.clear();
    m_pRack->WriteLocationLines("Text", "A", write, 1, "W1");
    ASSERT_EQ(lines.size(), 72u);
    EXPECT_NE(lines[1].find(",Text," + pManagers[1]->m_strName + ",05,"), std::string::npos);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 11); // 12 columns

    // Stock rows: a carton alone and a pallet of two cartons of one product; the disabled top
    // level does not stop the walk.
    m_pRack->SetDisableMaxLevel(1);
    int bMerged = 0;
    auto* pCarton = Carton("C", 3);
    pCarton->SetBarCode("BC1");
    ASSERT_EQ(m_pRack->AddBoxToCell(pCarton, 1, 1, &bMerged), 1);
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->AddBox(Carton("D", 4));
    pPallet->AddBox(Carton("D", 5));
    pPallet->SetBarCode("PB");
    ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, 7, 2, &bMerged), 1);
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(m_pRack->CollectLoadRecords(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 9),
              (std::vector<std::string>{"C", "", "3", "", "01", "01", "01", "", "BC1"}));
    EXPECT_EQ(rows[1][0], "D");
    EXPECT_EQ(rows[1][2], "9");
    EXPECT_EQ(rows[1][5], "07");
    EXPECT_EQ(rows[1][8], "PB");
    EXPECT_EQ(rows[1][12], "2");
}

// ---- Colours, plates and the attached strip ----

TEST_F(RackTest, ColoursPlatesAndAttachedStrip)
{
    m_pRack->SetForm2(1);
    m_pRack->SetCellColor(3, 1, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m_pRack->GetCellColor(m_pRack->GetCellIndex(1, 3, 2))[0], 1.0f);
    EXPECT_FLOAT_EQ(m_pRack->GetCellColor(m_pRack->GetCellIndex(1, 3, 1))[0], 0.2f);
    EXPECT_FLOAT_EQ(m_pRack->GetMarkerColor()[0], 1.0f);
    m_pRack->ResetCellColor(3, 1);
    EXPECT_FLOAT_EQ(m_pRack->GetMarkerColor()[0], 0.2f); // every cell empty-coloured again

    EXPECT_NEAR(m_pRack->GetPlateWidth(), 0.275, 1e-6);
    EXPECT_NEAR(m_pRack->GetPlateHeight(), 0.06875, 1e-6);
    EXPECT_NEAR(m_pRack->GetPlateElevation(), 1.075, 1e-6);
    m_pRack->SetLevelCount(1);
    m_pRack->SetRack1stLevelHeight(0.95f);
    m_pRack->RebuildGeometry();
    m_pRack->UpdatePlateGeometry(); // top level at 1.0
    EXPECT_NEAR(m_pRack->GetPlateElevation(), 1.0 - 0.06875, 1e-6);

    auto* pFirst = AddTo<CTestElement>(m_doc, "STRIP_");
    auto* pSecond = AddTo<CTestElement>(m_doc, "STRIP_");
    m_pRack->AttachElement(pFirst);
    EXPECT_FLOAT_EQ(pFirst->GetWidth(), 2.2f);
    EXPECT_FLOAT_EQ(pFirst->GetRotationZ(), -90.0f);
    // A flat strip along the rack in front of its cells: the aisle's width beyond the cell depth.
    EXPECT_FLOAT_EQ(pFirst->GetLocalX(), 2.2f + 1.1f);
    EXPECT_FLOAT_EQ(pFirst->GetLength(), 12 * 1.1f + 0.05f); // the rack's own length
    EXPECT_FLOAT_EQ(pFirst->GetHeight(), 0.05f);
    m_pRack->AttachElement(pSecond);
    EXPECT_FALSE(m_doc.IsInElementList(pFirst));
    EXPECT_EQ(m_pRack->GetAttachedElement(), pSecond);
}

// A rack added to a stock takes the stock's rack depth and level count, and its end plates are
// sized from them: a quarter and a sixteenth of the 0.8 m depth, and, with one level whose top
// (0.275 + the 0.05 bar) is below 1.075 + the plate, hung from that top.
TEST(RackPlates, ARackAddedToAStockSizesItsEndPlatesFromTheStocksRacks)
{
    CQoremuDoc doc;
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK_P", 60, &doc);
    doc.AddElement(pStock, true);
    pStock->SetRackWidth(0.8f);
    struct SCase
    {
        int nLevels;
        double dElevation;
    };
    for (const SCase& c : {SCase{3, 1.075}, SCase{1, 0.325 - 0.05}})
    {
        SCOPED_TRACE(c.nLevels);
        pStock->SetRackLevelCount(c.nLevels);
        CGLRack* pRack = AddRackToStock(pStock);
        ASSERT_NE(pRack, nullptr);
        ASSERT_FLOAT_EQ(pRack->GetRack1stLevelHeight(), 0.275f);
        EXPECT_NEAR(pRack->GetPlateWidth(), 0.2, 1e-6);
        EXPECT_NEAR(pRack->GetPlateHeight(), 0.05, 1e-6);
        EXPECT_NEAR(pRack->GetPlateElevation(), c.dElevation, 1e-6);
    }
}

// ---- Look-ups ----

TEST_F(RackTest, LookUpsByProductBarCodeAndRoom)
{
    m_pRack->SetMaxLoadsPerCell(3);
    m_pRack->SetStockKubun(1);
    int bMerged = 0;
    auto* pA = Carton("P", 3);
    auto* pB = Carton("P", 4);
    pB->SetBarCode("X");
    ASSERT_EQ(m_pRack->AddBoxToCell(pA, 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(pB, 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(Carton("P", 9), 1, 2, &bMerged), 1);
    std::string strName;
    ASSERT_TRUE(m_pRack->GetLocationName("P", "", 7, strName)); // 3 + 4 in bay 2, level 1
    EXPECT_EQ(strName, "-01-02-01");
    ASSERT_TRUE(m_pRack->GetLocationName("P", "", 8, strName)); // only bay 1, level 2 has 9
    EXPECT_EQ(strName, "-01-01-02");
    EXPECT_FALSE(m_pRack->GetLocationName("P", "", 10, strName));
    EXPECT_TRUE(strName.empty());

    CElementList found;
    m_pRack->CollectLoadsByBarCode(0, 0, "X", found);
    EXPECT_EQ(found, CElementList{pB});
    found.clear();
    m_pRack->CollectLoadsByBarCode(2, 1, "", found);
    EXPECT_EQ(found.size(), 2u);
    // A pallet holding a load is no free load.
    auto* pHolding = AddTo<CGLPallet>(m_doc, "PALLET_");
    ASSERT_NE(pHolding->AddBox(Carton("Q", 1)), 0);
    ASSERT_EQ(m_pRack->AddBoxToCell(pHolding, 3, 1, &bMerged), 1);
    found.clear();
    m_pRack->CollectLoadsByBarCode(3, 1, "", found);
    EXPECT_EQ(found, CElementList{pHolding});
    found.clear();
    m_pRack->CollectFreeLoadsByBarCode(3, 1, "", found);
    EXPECT_TRUE(found.empty());
    m_pRack->CollectFreeLoadsByBarCode(2, 1, "X", found);
    EXPECT_EQ(found, CElementList{pB});
    found.clear();
    m_pRack->TakeLoadFromCell(3, 1);
    int nBay = 0, nLevel = 0;
    ASSERT_EQ(m_pRack->FindCellWithRoom(0, 0, 0, &nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
    // Without a limit the first cell holding nothing: with bay 1 filled, bay 3 just emptied.
    CGLBoxOfCarton* pInFirst = Carton("Z", 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(pInFirst, 1, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->FindCellWithRoom(0, 0, 0, &nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(3, 1));
    // With a limit of 2 the first cell holding fewer than 2 loads.
    ASSERT_EQ(m_pRack->FindCellWithRoom(2, 0, 0, &nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
    EXPECT_EQ(m_pRack->FindCellWithRoom(2, 2, 1, &nBay, &nLevel), 0);
    ASSERT_EQ(m_pRack->TakeLoadFromCell(1, 1), pInFirst);
    EXPECT_EQ(m_pRack->SetFirstLoadTexts(2, 1, "R", "D", "", ""), 1);
    EXPECT_EQ(pA->GetRoute(), "R");
    EXPECT_EQ(m_pRack->SetFirstLoadTexts(3, 1, "R", "D", "", ""), 0);

    // Picking from a pallet: a quantity of a product, or, for no product, the load the pallet's
    // own take by bar code gives (its last load), whole and counting no pieces.
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    auto* pD = Carton("D", 5);
    auto* pE = Carton("E", 2);
    pPallet->AddBox(pD);
    pPallet->AddBox(pE);
    ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, 6, 1, &bMerged), 1);
    int nTaken = 0;
    auto* pTwo =
        dynamic_cast<CGLBoxOfCarton*>(m_pRack->PickProductFromCell(6, 1, "D", "bara", 2, &nTaken));
    ASSERT_NE(pTwo, nullptr);
    EXPECT_EQ(std::make_pair(pTwo->GetQuantity(), nTaken), std::make_pair(2, 2));
    EXPECT_EQ(pD->GetQuantity(), 3);
    EXPECT_EQ(m_pRack->PickProductFromCell(6, 1, "", "", 0, &nTaken), pE);
    EXPECT_EQ(nTaken, 0);
    EXPECT_EQ(pE->GetParentDevice(), nullptr);
    EXPECT_EQ(pD->GetParentDevice(), pPallet);
    EXPECT_EQ(m_pRack->PickProductFromCell(6, 1, "", "", 0, &nTaken), pD);
    EXPECT_EQ(m_pRack->PickProductFromCell(6, 1, "", "", 0, &nTaken), nullptr);
    EXPECT_EQ(m_pRack->GetCellState(6, 1), 6); // the pallet stays

    // A carrier of loose goods asked for no product gives pieces of its first carton only, by
    // its own take: the other product's pieces stay on it and keep their code.
    auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
    pCarrier->AddBox(Carton("B", 5));
    pCarrier->AddBox(Carton("A", 3)); // kept in product order: A first
    ASSERT_EQ(m_pRack->AddBoxToCell(pCarrier, 6, 2, &bMerged), 1);
    auto* pLoose =
        dynamic_cast<CGLBoxOfCarton*>(m_pRack->PickProductFromCell(6, 2, "", "", 6, &nTaken));
    ASSERT_NE(pLoose, nullptr);
    EXPECT_EQ(std::make_tuple(pLoose->GetProductCode(), pLoose->GetQuantity(), nTaken),
              std::make_tuple(std::string("A"), 3, 3));
    EXPECT_EQ(pCarrier->GetProductQuantity("A"), 0);
    EXPECT_EQ(pCarrier->GetProductQuantity("B"), 5);

    // Laid out side by side: the second load stands beside the first.
    ASSERT_EQ(m_pRack->AddBoxToCellArranged(Box(), 5, 1), 1);
    CGLBox* pSecond = Box();
    ASSERT_EQ(m_pRack->AddBoxToCellArranged(pSecond, 5, 1), 1);
    EXPECT_EQ(m_pRack->GetCellList(5, 1)->size(), 2u);
    const CGLElement* pFirst = m_pRack->GetCellList(5, 1)->front();
    EXPECT_NE(std::make_pair(pFirst->GetLocalX(), pFirst->m_fPositionY),
              std::make_pair(pSecond->GetLocalX(), pSecond->m_fPositionY));
    EXPECT_EQ(pSecond->GetParentDevice(), m_pRack);
}

// The room search offers only cells the rack holds: with the top level disabled, a rack whose
// lower levels are full has no room, and the top level is never answered.
TEST_F(RackTest, TheRoomSearchPassesOverADisabledTopLevel)
{
    m_pRack->SetDisableMaxLevel(1);
    int bMerged = 0;
    for (int nLevel = 1; nLevel <= 2; ++nLevel)
        for (int nBay = 1; nBay <= 12; ++nBay)
            ASSERT_EQ(m_pRack->AddBoxToCell(Carton("P", 1), nBay, nLevel, &bMerged), 1);
    int nBay = -1, nLevel = -1;
    EXPECT_EQ(m_pRack->FindCellWithRoom(0, 0, 0, &nBay, &nLevel), 0);
    EXPECT_EQ(m_pRack->FindCellWithRoom(1, 0, 0, &nBay, &nLevel), 0);
    EXPECT_EQ(m_pRack->FindCellWithRoom(0, 4, 3, &nBay, &nLevel), 0);
    // A limit of two loads finds the first cell holding one.
    ASSERT_EQ(m_pRack->FindCellWithRoom(2, 0, 0, &nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
    // Emptied, the last cell of level 2 is the first with room.
    ASSERT_NE(m_pRack->TakeLoadFromCell(12, 2), nullptr);
    ASSERT_EQ(m_pRack->FindCellWithRoom(1, 0, 0, &nBay, &nLevel), 1);
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(12, 2));
}

// A take by product gives the load with the least of the product that still holds the minimum,
// the first of equal ones, out of its cell and the rack's list, and clears the cell's take marks
// (2, the storage request, stays); with none holding the minimum the cell is left as it was.
TEST_F(RackTest, TakeByProductGivesTheLeastLoadHoldingTheMinimum)
{
    struct
    {
        int nMinimum;
        int nTaken; // index of the load taken, -1 for none
    } const aCases[] = {{3, 1}, {4, 0}, {0, 4}, {6, 3}, {9, -1}};
    m_pRack->SetMaxLoadsPerCell(5);
    m_pRack->SetStockKubun(1); // cartons stand side by side
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "minimum " << c.nMinimum);
        std::vector<CGLElement*> loads;
        int bMerged = 0;
        for (auto [strProduct, nQuantity] :
             {std::pair<const char*, int>{"P", 5}, {"P", 3}, {"P", 3}, {"P", 8}, {"Q", 9}})
        {
            loads.push_back(Carton(strProduct, nQuantity));
            ASSERT_EQ(m_pRack->AddBoxToCell(loads.back(), 4, 2, &bMerged), 1);
        }
        m_pRack->SetCellFlag(RACK_CELL_TAKE_BITS | RACK_CELL_JOB_SENT, 4, 2);
        const int nFlags = m_pRack->GetCellFlags(4, 2);
        const CElementList before = *m_pRack->GetCellList(4, 2);
        CGLElement* pTaken = m_pRack->TakeLoadWithProduct(4, 2, "P", c.nMinimum);
        if (c.nTaken < 0)
        {
            EXPECT_EQ(pTaken, nullptr);
            EXPECT_EQ(*m_pRack->GetCellList(4, 2), before);
            EXPECT_EQ(m_pRack->GetCellFlags(4, 2), nFlags);
        }
        else
        {
            // The minimum 0 lets the carton of another product, holding none of it, be the least.
            ASSERT_EQ(pTaken, loads[static_cast<std::size_t>(c.nTaken)]);
            CElementList rest = before;
            rest.erase(rest.begin() + c.nTaken);
            EXPECT_EQ(*m_pRack->GetCellList(4, 2), rest);
            EXPECT_EQ(
                std::count(m_pRack->GetWorkList().begin(), m_pRack->GetWorkList().end(), pTaken),
                0);
            EXPECT_EQ(m_pRack->GetCellFlags(4, 2), RACK_CELL_JOB_SENT);
            m_doc.DeleteObject(pTaken);
        }
        while (CGLElement* p = m_pRack->TakeLoadFromCell(4, 2))
            m_doc.DeleteObject(p);
    }
}

// A cell's pieces of a product on its carriers of loose goods: their sum, other loads adding
// nothing, and unknown (-1) once one carrier holds the product without limit.
TEST_F(RackTest, PiecesOnTheCarriersOfACellAreUnknownOnceOneIsUnlimited)
{
    m_pRack->SetMaxLoadsPerCell(4);
    m_pRack->SetStockKubun(1); // loads of other bar codes share the cell
    const struct
    {
        std::vector<int> carriers; // pieces of P on each carrier, -1 unlimited
        int nCount;
    } aCases[] = {{{5, 3}, 8}, {{5, -1}, -1}, {{-1, 5}, -1}, {{}, 0}};
    int nBay = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "case " << nBay);
        ++nBay;
        int bMerged = 0;
        for (int nPieces : c.carriers)
        {
            auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
            pCarrier->SetBarCode(pCarrier->m_strName);
            pCarrier->AddBox(Carton("P", nPieces));
            ASSERT_EQ(m_pRack->AddBoxToCell(pCarrier, nBay, 1, &bMerged), 1);
        }
        auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->AddBox(Carton("P", 7));
        ASSERT_EQ(m_pRack->AddBoxToCell(pPallet, nBay, 1, &bMerged), 1);
        int nCount = 99;
        EXPECT_EQ(m_pRack->CountProductInCellPallets(nBay, 1, "P", &nCount), c.nCount);
        EXPECT_EQ(nCount, c.nCount);
    }
}

// A carrier of loose goods picked for a product gives out by its own take: at most one pack of
// the kind the pack text names, from its carton of the product, and it is no longer closed.
TEST_F(RackTest, ACarrierOfLooseGoodsPickedForAProductGivesOneNamedPackAtMost)
{
    struct
    {
        const char* pszPack;
        int nWanted;
        int nTaken; // inner packs of 3 pieces, 2 inner packs an outer case
    } const aCases[] = {{"inner", 5, 3}, {"OUTER", 10, 6}, {"bara", 5, 5}, {"", 14, 12}};
    int nBay = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPack);
        auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
        CGLBoxOfCarton* pCarton = Carton("P", 12);
        pCarton->SetInnersPerOuter(2);
        pCarton->SetInnerPieces(3);
        pCarrier->AddBox(pCarton);
        pCarrier->SetClosed(true);
        int bMerged = 0;
        ASSERT_EQ(m_pRack->AddBoxToCell(pCarrier, ++nBay, 3, &bMerged), 1);
        int nTaken = 0;
        auto* pOut = dynamic_cast<CGLBoxOfCarton*>(
            m_pRack->PickProductFromCell(nBay, 3, "P", c.pszPack, c.nWanted, &nTaken));
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(std::make_pair(pOut->GetQuantity(), nTaken), std::make_pair(c.nTaken, c.nTaken));
        EXPECT_EQ(pCarrier->GetProductQuantity("P"), 12 - c.nTaken);
        EXPECT_FALSE(pCarrier->IsClosed());
    }
}

TEST_F(RackTest, AccessLimitOfALocationComesFromItsFirstLoad)
{
    m_pRack->SetMaxOfAccess(3);
    CGLBox* pLimited = Box();
    pLimited->SetMaxOfAccess(5);
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(pLimited, 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(Box(), 4, 1, &bMerged), 1); // a load without a limit
    const struct
    {
        const char* pszKey;
        int nLimit;
    } aCases[] = {{"01-02-01", 5}, {"A-01-02-01", 5}, {"01-04-01", 3}, {"01-03-01", 3},
                  {"01-13-01", 3}, {"A-B", 3},        {"", 3},         {"OUTPUT|01-02-01", 1}};
    for (const auto& c : aCases)
        EXPECT_EQ(m_pRack->GetAccessLimit(c.pszKey, nullptr), c.nLimit) << c.pszKey;
}

// ---- Children, walkers' points, obstacles and copying ----

TEST_F(RackTest, OrderedChildrenFillTheFirstGapAndAlternateEnds)
{
    // Loads carry an order number; a child without one is simply appended (below).
    auto* p0 = AddTo<CGLPallet>(m_doc, "PALLET_");
    auto* p1 = AddTo<CGLPallet>(m_doc, "PALLET_");
    auto* p2 = AddTo<CGLPallet>(m_doc, "PALLET_");
    m_pRack->InsertChildOrdered(p0);
    m_pRack->InsertChildOrdered(p1);
    EXPECT_FLOAT_EQ(p0->GetPositionX(), 1.5f * 1.1f);
    EXPECT_FLOAT_EQ(p0->GetPositionY(), -p0->GetWidth() / 2.0f);
    EXPECT_FLOAT_EQ(p1->GetPositionY(), p1->GetWidth() / 2.0f + m_pRack->GetLength());
    EXPECT_FLOAT_EQ(p1->GetRotationZ(), 180.0f);
    // A gap at place 1: the next child takes it, before the child numbered beyond it.
    p1->SetOrderIndex(5);
    m_pRack->InsertChildOrdered(p2);
    EXPECT_EQ(m_pRack->GetWorkList2(), CElementList({p0, p2, p1}));
    EXPECT_EQ(p2->GetOrderIndex(), 1);
    EXPECT_FLOAT_EQ(p2->GetRotationZ(), 180.0f);
}

// An in/out point has no order number: its reserved value steers nothing and is not
// overwritten, so each new point goes to the end and takes the face of its place.
TEST_F(RackTest, InOutPointsAreAppendedWhateverTheirReservedValue)
{
    auto addPoint = [this]
    {
        m_doc.ClearSelection();
        m_doc.SelectElement(m_pRack);
        ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    };
    addPoint();
    addPoint();
    ASSERT_EQ(m_pRack->GetWorkList2().size(), 2u);
    auto* p1 = dynamic_cast<CGLStockIOpoint*>(m_pRack->GetWorkList2()[1]);
    ASSERT_NE(p1, nullptr);
    p1->SetReservedValue(5); // as read from a saved model
    addPoint();
    ASSERT_EQ(m_pRack->GetWorkList2().size(), 3u);
    EXPECT_EQ(m_pRack->GetWorkList2()[1], p1);
    auto* p2 = dynamic_cast<CGLStockIOpoint*>(m_pRack->GetWorkList2()[2]);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->GetReservedValue(), 5);
    EXPECT_EQ(p2->GetReservedValue(), 0);
    EXPECT_FLOAT_EQ(p2->GetPositionY(), -p2->GetWidth() / 2.0f);
    EXPECT_FLOAT_EQ(p2->GetRotationZ(), 0.0f);
}

// Command 33724 puts an in/out point on the selected rack, front and back in turn, each in one
// undo step; with no rack selected it does nothing.
TEST_F(RackTest, AddStockIOPointCommandAlternatesFacesInOneUndoStepEach)
{
    m_doc.ClearSelection();
    const std::size_t nStart = m_doc.GetElementCount();
    ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    EXPECT_EQ(m_doc.GetElementCount(), nStart);
    m_doc.SetModifiedFlag(false);
    m_doc.SelectElement(m_pRack);
    ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    // A new point is a change to save: closing the model asks before it is lost.
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.ClearSelection();
    m_doc.SelectElement(m_pRack);
    ASSERT_TRUE(m_doc.OnCreationCommand(33724));
    ASSERT_EQ(m_pRack->GetWorkList2().size(), 2u);
    auto* pFront = dynamic_cast<CGLStockIOpoint*>(m_pRack->GetWorkList2()[0]);
    auto* pBack = dynamic_cast<CGLStockIOpoint*>(m_pRack->GetWorkList2()[1]);
    ASSERT_NE(pFront, nullptr);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pFront->GetName().rfind("STOCK_IO_POINT_", 0), 0u);
    EXPECT_NE(pFront->GetName(), pBack->GetName());
    EXPECT_EQ(pFront->GetParentDevice(), m_pRack);
    EXPECT_TRUE(m_doc.IsInElementList(pBack));
    EXPECT_FLOAT_EQ(pFront->GetPositionY(), -pFront->GetWidth() / 2.0f);
    EXPECT_FLOAT_EQ(pBack->GetPositionY(), pBack->GetWidth() / 2.0f + m_pRack->GetLength());
    EXPECT_FLOAT_EQ(pBack->GetRotationZ(), 180.0f);
    // A part of the rack: selected with the rack, the rack is the selected element.
    EXPECT_EQ(pFront->IsPlacedDevice(), 0);
    m_doc.ClearSelection();
    m_doc.SelectElement(pFront);
    m_doc.SelectElement(m_pRack);
    EXPECT_EQ(m_doc.GetSelectedElement(), m_pRack);

    m_doc.Undo();
    EXPECT_EQ(m_pRack->GetWorkList2(), CElementList({pFront}));
    EXPECT_EQ(m_doc.GetElementCount(), nStart + 1);
}

TEST_F(RackTest, RoutePointsAndBarrierOutlineAreInTheWorld)
{
    m_pRack->SetRotation(0.0f, 90.0f, 0.0f);
    m_pRack->SetPosition(10.0f, 0.0f, 5.0f);
    CPoint2DList route;
    m_pRack->AddCellRoutePoint(0.0f, 0.0f, 1, 13, route); // no such bay
    m_pRack->AddCellRoutePoint(0.0f, 0.0f, 2, 3, route);
    float X = 0, Z = 0;
    m_pRack->GetCellInputPoint(2, 3, &X, &Z);
    ASSERT_EQ(route.size(), 1u);
    EXPECT_NEAR(route.front().x, X, 1e-5);
    EXPECT_NEAR(route.front().y, Z, 1e-5);

    CObstacleMap map;
    CObstacleRect* pGroup = map.AddGroup(0, "STOCK", {}, {}, {}, {});
    CObstacleRect* pShape = m_pRack->GetBarrierShape(pGroup);
    ASSERT_NE(pShape, nullptr);
    ASSERT_EQ(pGroup->GetGroupMembers().size(), 1u);
    double aX[4], aZ[4];
    const double aAcross[4] = {0.0, m_pRack->GetWidth(), m_pRack->GetWidth(), 0.0};
    const double aAlong[4] = {0.0, 0.0, m_pRack->GetLength(), m_pRack->GetLength()};
    for (int i = 0; i < 4; ++i)
    {
        double Y = 0;
        m_pRack->RackToWorld(aAcross[i], 0.0, aAlong[i], &aX[i], &Y, &aZ[i]);
        EXPECT_NEAR(pShape->GetPoint(i).x, aX[i], 1e-5) << i;
        EXPECT_NEAR(pShape->GetPoint(i).y, aZ[i], 1e-5) << i;
    }
    // Turned a quarter: the outline's first edge runs across the rack, along the world's z.
    EXPECT_NEAR(aX[0], 10.0, 1e-4);
    EXPECT_NEAR(std::abs(aZ[1] - aZ[0]), m_pRack->GetWidth(), 1e-4);
    m_pRack->SetBarrier(0);
    EXPECT_EQ(m_pRack->GetBarrierShape(pGroup), nullptr);
    EXPECT_EQ(pGroup->GetGroupMembers().size(), 1u);
}

// The aisle point of a bay lies on the row's aisle line (row 1: 2.2 m across a default rack,
// row 2: 4.4 m). A walker on the rack's side of the line (beyond it when the rack is turned)
// walks round the nearer end, one cell beyond it (-1.1 or 14.3 along the 12 bays); from the
// aisle side the point faces the bay's centre.
TEST_F(RackTest, AislePointsFaceTheBayOrTheNearerEndByTheWalkersSide)
{
    struct SCase
    {
        float fTurn;
        int nRow;
        int bReverse;
        float x, z; // the walker's point, as passed
        float fAcross, fAlong;
    };
    const SCase aCases[] = {
        {0.0f, 1, 0, 1.0f, 2.0f, 2.2f, -1.1f},    // rack side, near end
        {0.0f, 1, 0, 1.0f, 10.0f, 2.2f, 14.3f},   // rack side, far end
        {0.0f, 1, 0, 3.0f, 2.0f, 2.2f, 2.75f},    // aisle side: bay 3's centre
        {0.0f, 2, 0, 3.0f, 2.0f, 4.4f, -1.1f},    // row 2's line lies further out
        {0.0f, 1, 1, 3.0f, 2.0f, 2.2f, 10.45f},   // reversed: bay 3 is the tenth cell
        {360.0f, 1, 0, 3.0f, 2.0f, 2.2f, 2.75f},  // a whole turn is not turned
        {45.0f, 1, 0, 1.0f, 2.0f, 2.2f, -1.1f},   // nor is 45 degrees
        {180.0f, 1, 0, 3.0f, 2.0f, 2.2f, -1.1f},  // turned: the sides swap
        {180.0f, 1, 0, 1.0f, 10.0f, 2.2f, 2.75f}, // and the rack side faces the bay
        {90.0f, 1, 0, 3.0f, 10.0f, 2.2f, 14.3f},  // a quarter turn is turned
        {-90.0f, 1, 0, 3.0f, 2.0f, 2.2f, -1.1f},  // either way
        {100.5f, 1, 0, 1.0f, 2.0f, 2.2f, 2.75f},  // 100 whole degrees
        {0.5f, 1, 0, 3.0f, 2.0f, 2.2f, 2.75f},    // less than a whole degree is not turned
        {360.5f, 1, 0, 3.0f, 2.0f, 2.2f, 2.75f},  // nor a whole turn and a fraction
    };
    for (const SCase& c : aCases)
    {
        m_pRack->SetReverseCellOrder(c.bReverse);
        m_pRack->SetRotation(0.0f, c.fTurn, 0.0f);
        m_pRack->SetPosition(10.0f, 0.0f, 5.0f);
        float X = -99, Z = -99;
        m_pRack->GetAislePoint(c.x, c.z, c.nRow, 3, &X, &Z);
        double eX = 0, eY = 0, eZ = 0;
        m_pRack->RackToWorld(c.fAcross, 0.0, c.fAlong, &eX, &eY, &eZ);
        EXPECT_NEAR(X, eX, 1e-4) << c.fTurn << " row " << c.nRow << " x " << c.x;
        EXPECT_NEAR(Z, eZ, 1e-4) << c.fTurn << " row " << c.nRow << " x " << c.x;
    }
    // A bay before the rack's first has no aisle point: nothing is written.
    m_pRack->SetReverseCellOrder(0);
    float X = -99, Z = -99;
    m_pRack->GetAislePoint(1.0f, 2.0f, 1, 0, &X, &Z);
    EXPECT_EQ(std::make_pair(X, Z), std::make_pair(-99.0f, -99.0f));

    // Towards a walker at (13, 7) in the world, 3 m across and 2 m along the unturned rack: the
    // walker's own distance across, and the bay's centre when the X handed in lies beyond the
    // rack's width, else the nearer end. A bay before the first keeps its own centre.
    m_pRack->SetRotation(0.0f, 0.0f, 0.0f);
    struct STowards
    {
        float fGivenX;
        int nBay;
        float fAlong;
    };
    for (const STowards& c :
         {STowards{2.0f, 3, 2.75f}, STowards{0.5f, 3, -1.1f}, STowards{2.0f, 0, -0.55f}})
    {
        X = c.fGivenX;
        Z = 0.0f;
        m_pRack->GetAislePointTowards(13.0f, 7.0f, &X, &Z, c.nBay);
        double eX = 0, eY = 0, eZ = 0;
        m_pRack->RackToWorld(3.0, 0.0, c.fAlong, &eX, &eY, &eZ);
        EXPECT_NEAR(X, eX, 1e-4) << c.fGivenX << " bay " << c.nBay;
        EXPECT_NEAR(Z, eZ, 1e-4) << c.fGivenX << " bay " << c.nBay;
    }
}

TEST_F(RackTest, CopyWritesTheAttachedStripOnlyWhenItIsCopied)
{
    auto* pStrip = AddTo<CTestElement>(m_doc, "STRIP_");
    m_pRack->AttachElement(pStrip);
    m_pRack->UpdateChildList({m_pRack});
    std::unique_ptr<CGLRack> pAlone(RoundTrip<CGLRack>(m_pRack, &m_doc, true));
    EXPECT_EQ(pAlone->GetAttachedElement(), nullptr);
    m_pRack->UpdateChildList({m_pRack, pStrip});
    std::unique_ptr<CGLRack> pWith(RoundTrip<CGLRack>(m_pRack, &m_doc, true));
    ASSERT_NE(pWith->GetAttachedElement(), nullptr);
    EXPECT_EQ(pWith->GetAttachedElement()->GetName(), pStrip->GetName());
    m_pRack->DeleteChildList(); // a plain write keeps the strip again
    std::unique_ptr<CGLRack> pPlain(RoundTrip<CGLRack>(m_pRack, &m_doc, true));
    EXPECT_NE(pPlain->GetAttachedElement(), nullptr);

    CMessageRecorder recorder;
    IMessageHost* pOld = SetMessageHost(&recorder);
    EXPECT_EQ(m_pRack->Create(), nullptr);
    m_pRack->Copy(pAlone.get());
    SetMessageHost(pOld);
    EXPECT_TRUE(recorder.Contains("CGLRack::Create() not implemented!"));
    EXPECT_TRUE(recorder.Contains("CGLRack::Copy() not implemented!"));
}

// A rack of 12 bays and 3 levels whose cells are fewer than its markers show (half a rack): the
// first cell the markers show without a colour is traced once when the cells are rebuilt; hidden
// markers or a colour for every cell trace nothing.
TEST(RackCellColours, ACellTheMarkersShowWithoutAColourIsTracedWhenTheCellsAreRebuilt)
{
    CTestDocServices doc;
    CGLRack rack(0.0f, 0.0f, 0.0f, "RACK_1", 1, &doc, nullptr);
    struct SCase
    {
        int nForm2;
        float fRackCount;
        const char* pszTrace; // none when null
    };
    for (const SCase& c : {SCase{0, 0.5f, nullptr}, SCase{2, 1.0f, nullptr},
                           SCase{2, 0.5f, "RACK_1: cell 18 has no colour"},
                           SCase{1, 0.5f, "RACK_1: cell 18 has no colour"}})
    {
        SCOPED_TRACE("Form2 " + std::to_string(c.nForm2) + ", racks " +
                     std::to_string(c.fRackCount));
        doc.m_Trace.clear();
        rack.SetForm2(c.nForm2);
        rack.SetRackCount(c.fRackCount);
        rack.RebuildCells();
        if (c.pszTrace == nullptr)
        {
            EXPECT_TRUE(doc.m_Trace.empty());
            continue;
        }
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        EXPECT_EQ(doc.m_Trace[0].m_strText, c.pszTrace);
        EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
        EXPECT_EQ(doc.m_Trace[0].m_nKind, 6);
    }
}
