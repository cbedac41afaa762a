#include "../../support/LoadedObjects.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
using Cell = std::tuple<int, int, int>;

// A double-deep double-carriage crane of 4 x 10 x 5 cells in a document.
class ZephCraneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLZephMultiCrane;
        m_pCrane->m_strName = "ZEPH_1";
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetDoubleRack(1);
        m_pCrane->SetTrackMode(0);
    }
    CGLElement* Pallet(int nBank, int nBay, int nLevel, const std::string& strName,
                       const std::string& strCode = {})
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_strName = strName;
        p->m_strBarCode = strCode;
        p->SetLocation(nBank, nBay, nLevel);
        EXPECT_TRUE(m_pCrane->AddRackPalletN(p, nBank)) << strName;
        return p;
    }
    int Mark(int b, int y, int l) const { return m_pCrane->GetCellMark(b, y, l); }
    CQoremuDoc m_doc;
    CGLZephMultiCrane* m_pCrane = nullptr;
};

std::vector<std::string> SectionLines(const std::string& strFile, const std::string& strSection)
{
    std::vector<std::string> lines;
    std::ifstream in(strFile);
    std::string strLine;
    bool bIn = false;
    while (std::getline(in, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty() && strLine[0] == '[')
            bIn = strLine == "[" + strSection + "]";
        else if (bIn && strLine.find('=') != std::string::npos)
            lines.push_back(strLine);
    }
    return lines;
}
} // namespace

TEST(CGLZephMultiCrane, ANewCraneHasASingleForkAndItsOwnDefaults)
{
    CGLZephMultiCrane c;
    EXPECT_EQ(c.GetDoubleFork(), 0);
    EXPECT_EQ(c.m_nReserved, 3);
    EXPECT_EQ(c.m_nCarriageOrder, 1);
    EXPECT_EQ(c.m_nEscapeState, 0);
    EXPECT_EQ(c.m_nPalletMark1, -1);
    EXPECT_EQ(c.m_nPalletMark2, -1);
    EXPECT_EQ(c.m_bSameIOSection, 0);
    EXPECT_EQ(c.m_bMarkEscapeCells, 0);
    EXPECT_EQ(c.m_nPlatformLengthWord, 1);
    EXPECT_FLOAT_EQ(c.m_fCranePlatformLength, c.m_fRackCellLength);
    // A double-deep rack gets no fixed escape cells: the user marks them.
    c.SetDoubleRack(1);
    for (int n = 0; n < c.GetCellCount(); ++n)
        EXPECT_EQ(c.m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_ESCAPE, 0);
}

TEST_F(ZephCraneTest, MarksOneAndEightLiveInTheirListsTwoAndFourStay)
{
    m_pCrane->SetCellMarks(1, 2, 3, CRANE_CELL_DISABLED);
    m_pCrane->SetCellMarks(3, 4, 2, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(2, 5, 1, CRANE_CELL_ESCAPE | CRANE_CELL_DISABLED);
    m_pCrane->SetCellMarks(4, 1, 1, CRANE_CELL_STORING_RESERVED);
    m_pCrane->SetCellMarks(1, 9, 5, CRANE_CELL_RETRIEVAL_RESERVED | CRANE_CELL_ESCAPE);
    m_pCrane->SaveCellMarks();
    EXPECT_EQ(m_pCrane->GetBlockedCells().size(), 2u);
    EXPECT_EQ(m_pCrane->GetEscapeCells().size(), 3u);
    m_pCrane->RestoreCellMarks();
    EXPECT_TRUE(m_pCrane->GetEscapeCells().empty());
    EXPECT_EQ(Mark(1, 2, 3), CRANE_CELL_DISABLED);
    EXPECT_EQ(Mark(3, 4, 2), CRANE_CELL_ESCAPE);
    EXPECT_EQ(Mark(2, 5, 1), CRANE_CELL_ESCAPE | CRANE_CELL_DISABLED);
    EXPECT_EQ(Mark(1, 9, 5), CRANE_CELL_RETRIEVAL_RESERVED | CRANE_CELL_ESCAPE);
    // With both lists empty marks 1 and 8 go, 2 and 4 stay.
    m_pCrane->RestoreCellMarks();
    EXPECT_EQ(Mark(1, 2, 3), 0);
    EXPECT_EQ(Mark(3, 4, 2), 0);
    EXPECT_EQ(Mark(4, 1, 1), CRANE_CELL_STORING_RESERVED);
    EXPECT_EQ(Mark(1, 9, 5), CRANE_CELL_RETRIEVAL_RESERVED);
}

// A run reset clears the escape flags, the pair's end-bay and side-by-side flags, the one-shot
// escape search and both carriages' job cells; the escape state waits for the end of its action
// list, and the user's marks 1 and 8 stay while the reservations 2 and 4 go.
TEST_F(ZephCraneTest, ARunResetClearsThePlanningFlagsAndJobCellsAndKeepsTheUsersMarks)
{
    CGLZephMultiCrane& c = *m_pCrane;
    for (int* p : {&c.m_bEscape1, &c.m_bEscape2, &c.m_bAdjacentPair, &c.m_bUseEscapeCells,
                   &c.m_bEndBay1, &c.m_bEndBay2})
        *p = 1;
    int n = 0;
    for (int* p : {&c.m_nTargetBank, &c.m_nTargetBay, &c.m_nTargetLevel, &c.m_nTargetBank2,
                   &c.m_nTargetBay2, &c.m_nTargetLevel2})
        *p = ++n;
    c.m_nEscapeState = CGLZephMultiCrane::ESCAPE_NO_CELL;
    c.SetCellMarks(1, 2, 3, CRANE_CELL_DISABLED | CRANE_CELL_STORING_RESERVED);
    c.SetCellMarks(3, 4, 2, CRANE_CELL_ESCAPE | CRANE_CELL_RETRIEVAL_RESERVED);
    EXPECT_EQ(c.ResetForRun(), 1);
    for (int v : {c.m_bEscape1, c.m_bEscape2, c.m_bAdjacentPair, c.m_bUseEscapeCells, c.m_bEndBay1,
                  c.m_bEndBay2, c.m_nTargetBank, c.m_nTargetBay, c.m_nTargetLevel, c.m_nTargetBank2,
                  c.m_nTargetBay2, c.m_nTargetLevel2})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(c.m_nEscapeState, CGLZephMultiCrane::ESCAPE_NO_CELL);
    EXPECT_EQ(Mark(1, 2, 3), CRANE_CELL_DISABLED);
    EXPECT_EQ(Mark(3, 4, 2), CRANE_CELL_ESCAPE);
}

TEST_F(ZephCraneTest, EditStatesKnownEscapeCellsAndCellsOutsideTheRack)
{
    struct SCase
    {
        int nMark, nState;
        bool bUnmarked;
    };
    for (const SCase& c : {SCase{0, 1, true}, SCase{8, 8, true}, SCase{9, 0, false},
                           SCase{1, 0, false}, SCase{2, 1, false}, SCase{12, 8, false}})
    {
        SCOPED_TRACE(c.nMark);
        m_pCrane->SetCellMarks(2, 3, 4, c.nMark);
        EXPECT_EQ(m_pCrane->EditStateOfCell(2, 3, 4), c.nState);
        EXPECT_EQ(m_pCrane->IsCellUnmarked(2, 3, 4), c.bUnmarked);
    }
    // Outside the rack a cell's mark reads as blocked and takes no writes, yet the cell carries
    // none of the marks 1, 2 and 4.
    for (Cell c : {Cell{0, 1, 1}, Cell{5, 1, 1}, Cell{1, 11, 1}, Cell{1, 1, 6}, Cell{-1, -1, -1}})
    {
        const auto [b, y, l] = c;
        m_pCrane->SetCellMarks(b, y, l, CRANE_CELL_ESCAPE);
        EXPECT_EQ(Mark(b, y, l), CRANE_CELL_DISABLED);
        EXPECT_TRUE(m_pCrane->IsCellUnmarked(b, y, l));
    }
    // The known escape cells run from the highest cell index down; a box stands for each cell.
    m_pCrane->SetCellMarks(2, 3, 4, 0);
    EXPECT_EQ(m_pCrane->ListKnownEscapeCells(), 0);
    m_pCrane->SetCellMarks(1, 1, 1, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(4, 10, 5, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(3, 2, 1, CRANE_CELL_ESCAPE | CRANE_CELL_DISABLED);
    m_pCrane->CreateEditLocationBoxes(1);
    const auto& known = m_pCrane->GetKnownEscapeCells();
    ASSERT_EQ(known.size(), 3u);
    EXPECT_EQ(known[0].nBank, 4);
    EXPECT_EQ(known[1].nBank, 3);
    EXPECT_EQ(known[2].nBank, 1);
    EXPECT_EQ(m_pCrane->m_ChildList.size(), 4u * 10u * 5u);
    EXPECT_EQ(Mark(3, 2, 1), CRANE_CELL_ESCAPE | CRANE_CELL_DISABLED); // showing changes nothing
    EXPECT_EQ(Mark(3, 1, 1), 0);
    // A cell marked while the boxes show joins the known ones only when boxes are made again.
    m_pCrane->SetCellMarks(2, 3, 4, CRANE_CELL_ESCAPE);
    m_pCrane->CreateEditLocationBoxes(0);
    EXPECT_TRUE(m_pCrane->m_ChildList.empty());
    EXPECT_EQ(m_pCrane->GetKnownEscapeCells().size(), 3u);
    m_pCrane->CreateEditLocationBoxes(1);
    EXPECT_EQ(m_pCrane->GetKnownEscapeCells().size(), 4u);
    m_pCrane->CreateEditLocationBoxes(0);
}

// The user marks a deep cell as an escape cell (its front cell follows) and then blocks the
// front cell; showing the boxes again keeps both marks: the front cell stays blocked.
TEST_F(ZephCraneTest, ShowingTheBoxesAgainKeepsAFrontCellBlockedBehindWhichAnEscapeCellLies)
{
    auto boxAt = [this](int b, int y, int l) -> CGLElement*
    {
        for (CGLElement* p : m_pCrane->m_ChildList)
            if (p->m_nBank == b && p->m_nBay == y && p->m_nLevel == l)
                return p;
        return nullptr;
    };
    auto command = [this](CGLElement* pBox, unsigned nCommand)
    {
        m_doc.ClearSelection();
        m_doc.SelectElement(pBox);
        EXPECT_TRUE(m_doc.OnCreationCommand(nCommand)) << nCommand;
    };
    m_pCrane->CreateEditLocationBoxes(1);
    ASSERT_NE(boxAt(3, 2, 2), nullptr);
    command(boxAt(3, 2, 2), 33734u); // escape cell
    EXPECT_EQ(Mark(3, 2, 2), CRANE_CELL_ESCAPE);
    EXPECT_EQ(Mark(1, 2, 2), CRANE_CELL_ESCAPE);
    command(boxAt(1, 2, 2), 33733u); // blocked
    EXPECT_EQ(Mark(1, 2, 2), CRANE_CELL_DISABLED);
    EXPECT_EQ(Mark(3, 2, 2), CRANE_CELL_ESCAPE);
    m_doc.ClearSelection();
    m_pCrane->CreateEditLocationBoxes(0);
    m_pCrane->CreateEditLocationBoxes(1);
    EXPECT_EQ(Mark(1, 2, 2), CRANE_CELL_DISABLED);
    EXPECT_EQ(Mark(3, 2, 2), CRANE_CELL_ESCAPE);
    m_pCrane->CreateEditLocationBoxes(0);
}

TEST_F(ZephCraneTest, PalletsAreFoundOverTheFourListsInOrder)
{
    Pallet(3, 2, 2, "DEEP", "SAME");
    Pallet(2, 4, 1, "FRONT", "SAME");
    Pallet(4, 6, 3, "OTHER", "X");
    std::string strArea = "old";
    int b = 9, y = 9, l = 9;
    m_pCrane->SetJobArea("AREA");
    ASSERT_TRUE(m_pCrane->FindPalletLocationByBarCode("SAME", strArea, b, y, l, 0));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(2, 4, 1));
    EXPECT_EQ(strArea, "AREA");
    // Reserving passes over a reserved pallet: the second time the bank-3 one answers.
    ASSERT_TRUE(m_pCrane->FindPalletLocationByBarCode("SAME", strArea, b, y, l, 1));
    EXPECT_EQ(b, 2);
    ASSERT_TRUE(m_pCrane->FindPalletLocationByBarCode("SAME", strArea, b, y, l, 1));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 2, 2));
    EXPECT_FALSE(m_pCrane->FindPalletLocationByBarCode("SAME", strArea, b, y, l, 1));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(0, 0, 0));
    EXPECT_EQ(strArea, "");
    EXPECT_FALSE(m_pCrane->FindPalletLocationByBarCode("same", strArea, b, y, l, 0));
    // A bank offset reports bank 1 as the offset.
    Pallet(1, 1, 1, "ONE", "B1");
    m_pCrane->SetFirstBank(11);
    ASSERT_TRUE(m_pCrane->FindPalletLocationByBarCode("B1", strArea, b, y, l, 0));
    EXPECT_EQ(b, 11);

    ASSERT_NE(m_pCrane->FindPalletAtCell(4, 6, 3), nullptr);
    EXPECT_EQ(m_pCrane->FindPalletAtCell(4, 6, 3)->m_strName, "OTHER");
    EXPECT_EQ(m_pCrane->FindPalletAtCell(4, 6, 2), nullptr);
    b = y = l = -7;
    m_pCrane->FindPalletCellByName("deep", &b, &y, &l);
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(-7, -7, -7));
    m_pCrane->FindPalletCellByName("DEEP", &b, &y, &l);
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 2, 2));
}

TEST_F(ZephCraneTest, StoringCellsKeepDeepCellsBehindPalletsForEscapeMoves)
{
    m_pCrane->m_nRelocateIfBlocked = 0;
    Pallet(1, 4, 2, "FRONT");
    CMessage m;
    // A wished deep cell behind a pallet is accepted as an escape job.
    int b = 3, y = 4, l = 2;
    ASSERT_TRUE(m_pCrane->ChooseStoringCell1(&b, &y, &l, &m));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 4, 2));
    EXPECT_EQ(m.GetIntParam("m_nBank"), 3);
    EXPECT_EQ(m.GetBoolParam("m_bEscape"), 1);
    EXPECT_EQ(Mark(3, 4, 2), CRANE_CELL_STORING_RESERVED);
    // Carriage 2 does not take the cell carriage 1 holds, nor does it mark its own.
    CMessage m2;
    b = 3, y = 4, l = 2;
    EXPECT_FALSE(m_pCrane->ChooseStoringCell2(&b, &y, &l, &m2));
    b = 3, y = 5, l = 2;
    ASSERT_TRUE(m_pCrane->ChooseStoringCell2(&b, &y, &l, &m2));
    EXPECT_EQ(m2.GetIntParam("m_nBay2"), 5);
    EXPECT_EQ(Mark(3, 5, 2), 0);
    // A wished deep cell with an empty front is taken as it is.
    CMessage m3;
    b = 4, y = 7, l = 1;
    ASSERT_TRUE(m_pCrane->ChooseStoringCell1(&b, &y, &l, &m3));
    EXPECT_EQ(m3.GetBoolParam("m_bEscape"), 0);

    // Escape cells: taken only by the one search allowed them.
    EXPECT_FALSE(m_pCrane->CheckEscapeCellsFree());
    m_pCrane->SetCellMarks(4, 7, 1, 0);
    m_pCrane->SetCellMarks(3, 4, 2, 0);
    m_pCrane->SetCellMarks(2, 1, 1, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(3, 4, 2, CRANE_CELL_ESCAPE); // its front holds a pallet
    EXPECT_TRUE(m_pCrane->CheckEscapeCellsFree());
    EXPECT_EQ(m_pCrane->m_bUseEscapeCells, 1);
    m_pCrane->m_bUseEscapeCells = 0;
    // A search passes the escape cell over; asked for by its full location it takes it.
    int fb = 2, fy = 1, fl = 0;
    ASSERT_TRUE(m_pCrane->FindFreeCell(&fb, &fy, &fl));
    EXPECT_EQ(std::tie(fb, fy, fl), std::make_tuple(2, 1, 2));
    fl = 1;
    EXPECT_TRUE(m_pCrane->FindFreeCell(&fb, &fy, &fl));
    EXPECT_TRUE(m_pCrane->IsCellFreeAndEmpty(3, 4, 2)); // asked by name, mark 8 does not block
    EXPECT_FALSE(m_pCrane->HasMarkedEmptyCells(0));
    m_pCrane->SetCellMarks(1, 9, 1, CRANE_CELL_DISABLED);
    EXPECT_TRUE(m_pCrane->HasMarkedEmptyCells(0));
    EXPECT_FALSE(m_pCrane->HasMarkedEmptyCells(1));
}

TEST_F(ZephCraneTest, RecordsReadBackWithTheTwelveValues)
{
    m_pCrane->SetDoubleFork(1);
    m_pCrane->m_nInstructionSelectMode = 2;
    m_pCrane->m_bPairChecks = 1;
    m_pCrane->m_nCarriageOrder = 0;
    m_pCrane->m_nEscapeState = 2;
    m_pCrane->m_bEndBay2 = 1;
    m_pCrane->m_nPalletMark1 = 4;
    m_pCrane->m_nPalletMark2 = -1;
    m_pCrane->m_bSameIOSection = 1;
    m_pCrane->SetCellMarks(3, 2, 1, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(1, 5, 5, CRANE_CELL_DISABLED);
    m_pCrane->m_ActionList = {1, 8, 1, 9, 0};
    m_pCrane->m_nReserved = 7;
    m_pCrane->m_bUseEscapeCells = 1;
    CArchive out;
    out.WriteObject(m_pCrane);
    {
        // The record ends in the twelve values: reserved word, fork, select mode, checks,
        // carriage order, escape state, escape search, both last-bay flags, both pallet marks,
        // shared section.
        const std::vector<std::uint8_t>& a = out.GetBuffer();
        ASSERT_GE(a.size(), 48u);
        std::vector<std::int32_t> tail;
        for (std::size_t i = a.size() - 48; i < a.size(); i += 4)
            tail.push_back(static_cast<std::int32_t>(a[i] | a[i + 1] << 8 | a[i + 2] << 16 |
                                                     static_cast<std::uint32_t>(a[i + 3]) << 24));
        EXPECT_EQ(tail, (std::vector<std::int32_t>{7, 1, 2, 1, 0, 2, 1, 0, 1, 4, -1, 1}));
    }
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    LeaveLoadedToTest(in, {pCopy.get()});
    auto* p = dynamic_cast<CGLZephMultiCrane*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(p->m_nReserved, 7);
    EXPECT_EQ(p->m_bDoubleFork, 1);
    EXPECT_EQ(p->m_nInstructionSelectMode, 2);
    EXPECT_EQ(p->m_bPairChecks, 1);
    EXPECT_EQ(p->m_nCarriageOrder, 0);
    EXPECT_EQ(p->m_nEscapeState, 2);
    EXPECT_EQ(p->m_bUseEscapeCells, 1);
    EXPECT_EQ(p->m_bEndBay2, 1);
    EXPECT_EQ(p->m_nPalletMark1, 4);
    EXPECT_EQ(p->m_nPalletMark2, -1);
    EXPECT_EQ(p->m_bSameIOSection, 1);
    EXPECT_EQ(p->GetBankCount(), 4);
    EXPECT_EQ(p->GetCellMark(3, 2, 1), CRANE_CELL_ESCAPE);
    EXPECT_EQ(p->GetCellMark(1, 5, 5), CRANE_CELL_DISABLED);
    EXPECT_EQ(p->GetCellMark(1, 1, 1), 0); // no fixed escape cells added on reading
    EXPECT_EQ(p->m_ActionList, (std::vector<int>{1, 8, 1, 9, 0}));

    // Impossible planning states and a newer schema are archive errors.
    for (int nField : {0, 1, 2})
    {
        CGLZephMultiCrane bad;
        bad.m_nCarriageOrder = nField == 0 ? 2 : 1;
        bad.m_nEscapeState = nField == 1 ? 3 : 0;
        bad.m_nInstructionSelectMode = nField == 2 ? -1 : 0;
        CArchive w;
        w.WriteObject(&bad);
        CArchive r(w.GetBuffer());
        EXPECT_THROW(std::unique_ptr<CObject>(r.ReadObject(nullptr)), CArchiveException) << nField;
        LeaveLoadedToTest(r);
    }
}

namespace
{
// A schema-1 record of sub-version s: the crane base's record, the two-carriage fields and
// lists, three (s = 1) or five (s = 2) values of this class, the action list.
std::vector<std::uint8_t> OldZephRecord(int s, std::uint16_t nSchema = 1, int nPlatformCount = 2)
{
    CFixtureWriter w;
    w.BeginObject("CGLZephMultiCrane", nSchema);
    CGLZephMultiCrane source;
    source.SetBankCount(4);
    source.RestoreCellMarks();
    source.RebuildCells();
    source.CGLCrane::Serialize(w.m_ar);
    w.Int(s);
    for (int n : {2, 1, 0, 3, 1, 4}) // fork bank, escape out, done, action, started, fork bank 2
        w.Int(n);
    w.NullObject(); // carriage 2's target
    w.Int(5);       // carriage 2's mode
    w.Int(1);       // double rack
    w.EmptyList();
    w.EmptyList();
    w.NullObject(); // carriage 2's pallet
    w.Int(1);       // pairing mode
    w.Int(nPlatformCount);
    w.Float(0.25f); // fork 2 position
    w.Int(1);
    w.Int(0);
    w.Float(0.5f); // fork 2 lift
    w.Float(12.0f);
    w.Int(3); // fork 2 state
    w.Float(40.0f);
    CTimer timer;
    timer.Serialize(w.m_ar);
    for (int i = 0; i < 5; ++i)
        w.EmptyList();
    w.Int(1); // retrieval first
    w.Int(1); // double fork
    w.Int(1); // select mode
    w.Int(1); // pair checks
    if (s > 1)
    {
        w.Int(0); // carriage order
        w.Int(2); // escape state
    }
    w.m_ar.WriteCount(2);
    for (int n : {4, 0})
    {
        w.BeginObject("CMessage", 2);
        CMessage m;
        m.SetIntParam("m_nAction", n);
        m.Serialize(w.m_ar);
    }
    return w.Bytes();
}
} // namespace

TEST(CGLZephMultiCraneArchive, OldRecordsKeepTheirFieldsBySubVersion)
{
    struct SCase
    {
        int s;
        int nOrder, nEscape;
    };
    for (const SCase& c : {SCase{1, 1, 0}, SCase{2, 0, 2}})
    {
        SCOPED_TRACE(c.s);
        CArchive in(OldZephRecord(c.s));
        std::unique_ptr<CObject> pObject(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {pObject.get()});
        auto* p = dynamic_cast<CGLZephMultiCrane*>(pObject.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->m_nCarriageOrder, c.nOrder);
        EXPECT_EQ(p->m_nEscapeState, c.nEscape);
        EXPECT_EQ(p->m_nForkBank, 2);
        EXPECT_EQ(p->m_nForkBank2, 4);
        EXPECT_EQ(p->m_nCraneMode2, 5);
        EXPECT_EQ(p->GetBankCount(), 4);
        EXPECT_EQ(p->m_nPlatformLengthWord, 2);
        EXPECT_FLOAT_EQ(p->m_fForkPosition2, 0.25f);
        EXPECT_FLOAT_EQ(p->m_fForkLift2, 0.5f);
        EXPECT_EQ(p->m_nForkState2, 3);
        EXPECT_FLOAT_EQ(p->m_fPairWaitTime, 40.0f);
        EXPECT_EQ(p->m_bRetrievalFirst, 1);
        EXPECT_EQ(p->m_bDoubleFork, 1);
        EXPECT_EQ(p->m_nInstructionSelectMode, 1);
        EXPECT_EQ(p->m_bPairChecks, 1);
        EXPECT_EQ(p->m_ActionList, (std::vector<int>{4, 0}));
        EXPECT_EQ(p->GetCellCount(), 4 * 10 * 5);
    }
    // The platform count is read by the drawing alone: any stored value opens as it is.
    for (int nCount : {0, 3})
    {
        SCOPED_TRACE(nCount);
        CArchive in(OldZephRecord(2, 1, nCount));
        std::unique_ptr<CObject> pObject;
        ASSERT_NO_THROW(pObject.reset(in.ReadObject(nullptr)));
        LeaveLoadedToTest(in, {pObject.get()});
        auto* p = dynamic_cast<CGLZephMultiCrane*>(pObject.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nPlatformLengthWord, nCount);
    }
    // A newer sub-version or schema is refused as an archive error.
    for (auto [s, nSchema] : {std::pair{3, 1}, {0, 1}, {2, 3}})
    {
        SCOPED_TRACE(s * 10 + nSchema);
        CArchive in(OldZephRecord(s, static_cast<std::uint16_t>(nSchema)));
        EXPECT_THROW(std::unique_ptr<CObject>(in.ReadObject(nullptr)), CArchiveException);
        LeaveLoadedToTest(in);
    }
}

namespace
{
// The model file of a document holding a double-deep double-carriage crane whose record is of
// the first schema: the crane is written as it is now, and its record's part after the crane
// base's is replaced by the old one (sub-version 2, no jobs, empty queues and lists).
std::vector<std::uint8_t> ModelWithOldZephRecord(CQoremuDoc& built, CGLZephMultiCrane& crane)
{
    // The twelve values end the current record; two of them mark where it ends in the model.
    constexpr std::int32_t MARK1 = 0x51A7E001, MARK2 = 0x51A7E002;
    crane.m_nPalletMark1 = MARK1;
    crane.m_nPalletMark2 = MARK2;
    CArchive out;
    built.WriteModel(out);
    std::vector<std::uint8_t> a = out.GetBuffer();
    // The length of the two-carriage crane's part and the twelve values: that of a crane of the
    // same form with no loads, no boxes and no jobs, which holds no object of its own there.
    std::size_t nTail = 0;
    {
        CGLZephMultiCrane plain;
        plain.SetDoubleRack(1);
        CArchive whole, base;
        plain.Serialize(whole);
        plain.CGLCrane::Serialize(base);
        nTail = whole.GetBuffer().size() - base.GetBuffer().size();
    }
    const std::uint8_t aMark[8] = {0x01, 0xE0, 0xA7, 0x51, 0x02, 0xE0, 0xA7, 0x51};
    const auto itMark = std::search(a.begin(), a.end(), std::begin(aMark), std::end(aMark));
    const std::string strName = "CGLZephMultiCrane";
    const auto itName = std::search(a.begin(), a.end(), strName.begin(), strName.end());
    if (itMark == a.end() || itName == a.end() ||
        static_cast<std::size_t>(itMark - a.begin()) + 12 < nTail)
    {
        ADD_FAILURE() << "the crane's record is not where the model file should hold it";
        return {};
    }
    const std::size_t nEnd = static_cast<std::size_t>(itMark - a.begin()) + 12;
    const std::size_t nTailAt = nEnd - nTail;
    a[static_cast<std::size_t>(itName - a.begin()) - 4] = 1; // the class's stored schema

    CFixtureWriter w;
    w.Int(2);                        // sub-version
    for (int n : {0, 0, 0, 0, 0, 0}) // fork bank, escape out, done, action, started, fork bank 2
        w.Int(n);
    w.NullObject(); // carriage 2's target
    w.Int(0);       // carriage 2's mode
    w.Int(1);       // double rack
    w.EmptyList();
    w.EmptyList();
    w.NullObject(); // carriage 2's pallet
    w.Int(0);       // pairing mode
    w.Int(1);       // platform count
    w.Float(0.0f);
    w.Int(1);
    w.Int(1);
    w.Float(0.0f);
    w.Float(0.0f);
    w.Int(0);
    w.Float(30.0f);
    CTimer().Serialize(w.m_ar);
    for (int i = 0; i < 5; ++i)
        w.EmptyList();
    for (int n : {0, 0, 0, 0, 1, 0}) // retrieval first, fork, select, checks, order, escape
        w.Int(n);
    w.m_ar.WriteCount(0); // the action list
    const std::vector<std::uint8_t> aOld = w.Bytes();
    std::vector<std::uint8_t> model(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(nTailAt));
    model.insert(model.end(), aOld.begin(), aOld.end());
    model.insert(model.end(), a.begin() + static_cast<std::ptrdiff_t>(nEnd), a.end());
    return model;
}
} // namespace

// A model whose double-carriage crane has a record of the first schema, saved while its cell
// boxes showed and with a pallet listed at a bay the rack does not have, opens as a current one
// does: the crane keeps its marks and its pallet, the stray pallet leaves the rack and then the
// model, and the boxes, hidden by the rebuilt cells, go once the model is read. (They were
// deleted while the model file still named them, and the model was read into freed elements.)
TEST(CGLZephMultiCraneArchive, AnOldRecordInAModelLetsItsBoxesAndStrayPalletsGoAfterTheRead)
{
    std::vector<std::uint8_t> model;
    {
        CQoremuDoc built;
        auto* pCrane = new CGLZephMultiCrane;
        pCrane->m_strName = "ZEPH_OLD";
        pCrane->SetDocument(&built);
        built.AddElement(pCrane, true);
        pCrane->SetDoubleRack(1);
        pCrane->SetCellMarks(3, 2, 1, CRANE_CELL_ESCAPE);
        pCrane->SetCellMarks(2, 5, 5, CRANE_CELL_DISABLED);
        CGLElement* pKept = built.CreatePallet();
        pKept->m_strName = "KEPT";
        pKept->SetLocation(1, 4, 2);
        ASSERT_TRUE(pCrane->AddRackPalletN(pKept, 1));
        CGLElement* pStray = built.CreatePallet();
        pStray->m_strName = "STRAY";
        pStray->SetLocation(1, 11, 2);
        pCrane->RackList(1).push_back(pStray);
        pCrane->CreateEditLocationBoxes(1);
        ASSERT_EQ(pCrane->m_ChildList.size(), 4u * 10u * 5u);
        model = ModelWithOldZephRecord(built, *pCrane);
        pCrane->RackList(1).pop_back();
    }
    CQoremuDoc doc;
    CArchive in(model);
    std::string strError;
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    auto* pRead = dynamic_cast<CGLZephMultiCrane*>(doc.FindElementByName("ZEPH_OLD"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetCellCount(), 4 * 10 * 5);
    EXPECT_EQ(pRead->GetCellMark(3, 2, 1), CRANE_CELL_ESCAPE);
    EXPECT_EQ(pRead->GetCellMark(2, 5, 5), CRANE_CELL_DISABLED);
    CGLElement* pKept = doc.FindElementByName("KEPT");
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pRead->GetCell(1, 4, 2), pKept);
    EXPECT_EQ(pRead->GetWorkCount(), 1);
    EXPECT_TRUE(pRead->m_ChildList.empty());
    for (CGLElement* p : doc.GetElements())
        EXPECT_NE(p->m_strName.rfind("EDIT_", 0), 0u) << p->m_strName;
    // The stray pallet goes with the removals of the first step.
    doc.DrainRemovalQueue();
    EXPECT_EQ(doc.FindElementByName("STRAY"), nullptr);
    EXPECT_EQ(doc.FindElementByName("KEPT"), pKept);
    doc.CloseDocument();
}

TEST(CGLZephMultiCraneProfile, SectionMultiCraneIsWrittenAndReadBack)
{
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_zeph_profile_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    CGLZephMultiCrane crane, read; // made before the profile file is named
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    crane.m_nBayCount = 12;
    crane.m_Color5[1] = 0.4f;
    crane.ExchangeProfileDefaults(0); // no file yet: made from this crane
    FlushProfileCache();
    std::vector<std::string> keys = SectionLines(strFile, "MultiCrane");
    ASSERT_EQ(keys.size(), 40u);
    EXPECT_EQ(keys[keys.size() - 3], "DoubleRack=FALSE");
    EXPECT_EQ(keys[keys.size() - 2], "PalletVisible=TRUE");
    EXPECT_EQ(keys.back(), "DoubleFork=FALSE");
    for (const char* psz : {"BayCount=12", "Color_5_Green=102"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), psz), keys.end()) << psz;
    // The keys in the order the section is written and read.
    std::vector<std::string> names;
    for (const std::string& strLine : keys)
        names.push_back(strLine.substr(0, strLine.find('=')));
    std::vector<std::string> expected = {
        "CraneVerticalSpeed",  "CraneHorizontalSpeed", "CraneBaseLength",
        "CraneBaseHeight",     "CraneBaseWidth",       "CranePlatformLength",
        "CranePlatformHeight", "CranePlatformWidth",   "RackCellLength",
        "RackCellHeight",      "RackCellWidth",        "RackSeperation",
        "CraneColumnDiameter", "Rack1stLevelHeight",   "CraneArmWidth",
        "CraneArmHeight",      "CraneArmDepth",        "BayCount",
        "LevelCount"};
    for (int c = 1; c <= 5; ++c)
        for (const char* psz : {"Red", "Green", "Blue"})
            expected.push_back("Color_" + std::to_string(c) + "_" + psz);
    for (const char* psz :
         {"Form_1", "Form_2", "Form_3", "DoubleRack", "PalletVisible", "DoubleFork"})
        expected.emplace_back(psz);
    EXPECT_EQ(names, expected);

    // A double fork makes the platform one cell long, whatever the section says.
    for (auto [pszKey, pszValue] : {std::pair{"DoubleFork", "TRUE"},
                                    {"RackCellLength", "1.3"},
                                    {"CranePlatformLength", "2.5"},
                                    {"DoubleRack", "TRUE"},
                                    {"LevelCount", "0"}})
        WriteProfileString(strFile, "MultiCrane", pszKey, pszValue);
    read.SetCellMarks(1, 1, 1, CRANE_CELL_ESCAPE);
    read.ExchangeProfileDefaults(0);
    EXPECT_EQ(read.GetDoubleFork(), 1);
    EXPECT_FLOAT_EQ(read.m_fCranePlatformLength, 1.3f);
    EXPECT_EQ(read.GetBankCount(), 4);
    EXPECT_EQ(read.GetLevelCount(), 1);
    EXPECT_EQ(read.GetCellCount(), 4 * 12 * 1);
    EXPECT_EQ(read.GetCellMark(1, 1, 1), CRANE_CELL_ESCAPE); // kept over the new counts
    // Without a double-deep rack the escape cells are dropped on reading.
    WriteProfileString(strFile, "MultiCrane", "DoubleRack", "FALSE");
    read.ExchangeProfileDefaults(0);
    EXPECT_EQ(read.GetBankCount(), 2);
    EXPECT_EQ(read.GetCellMark(1, 1, 1), 0);
    // A file without the section: reading writes every key from a new crane, in the same order.
    FlushProfileCache();
    std::filesystem::remove(strFile);
    std::ofstream(strFile) << "[Other]\r\nBayCount=3\r\n";
    CGLZephMultiCrane fresh;
    fresh.ExchangeProfileDefaults(0);
    FlushProfileCache();
    keys = SectionLines(strFile, "MultiCrane");
    names.clear();
    for (const std::string& strLine : keys)
        names.push_back(strLine.substr(0, strLine.find('=')));
    EXPECT_EQ(names, expected);
    for (const char* psz : {"BayCount=10", "DoubleRack=FALSE", "DoubleFork=FALSE"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), psz), keys.end()) << psz;
    EXPECT_EQ(fresh.GetBayCount(), 10);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

TEST(CGLZephMultiCraneProfile, PropertiesEndWithDoubleForkAndDoubleRack)
{
    CGLZephMultiCrane crane;
    CPropertyList list;
    crane.GetStandardProperties(list);
    ASSERT_GE(list.GetCount(), 3);
    // The base crane's list without its two rack switches, then the two of this crane.
    EXPECT_EQ(list.GetAt(list.GetCount() - 3)->GetName(), "PalletVisible");
    EXPECT_EQ(list.GetAt(list.GetCount() - 2)->GetName(), "DoubleFork");
    EXPECT_EQ(list.GetAt(list.GetCount() - 1)->GetName(), "DoubleRack");
    EXPECT_EQ(list.Find("Rack1Visible"), -1);
    EXPECT_EQ(list.Find("Rack2Visible"), -1);
    // The rack property keeps the user's marks while the banks follow it.
    crane.SetCellMarks(2, 3, 1, CRANE_CELL_DISABLED);
    crane.SetDoubleRackProperty(1);
    EXPECT_EQ(crane.GetBankCount(), 4);
    EXPECT_EQ(crane.GetCellMark(2, 3, 1), CRANE_CELL_DISABLED);
    crane.SetCellMarks(4, 3, 1, CRANE_CELL_ESCAPE);
    crane.SetDoubleRackProperty(0);
    EXPECT_EQ(crane.GetBankCount(), 2);
    EXPECT_EQ(crane.GetCellMark(2, 3, 1), CRANE_CELL_DISABLED);
}

// The crane's popup is chosen by its racks: the double-deep racks' offers the location boxes of
// the escape cells, the other does not; both carry the section and rack commands.
TEST(CGLZephMultiCrane, ItsPopupFollowsTheDoubleDeepRacks)
{
    for (int bDoubleRack : {1, 0})
    {
        SCOPED_TRACE(bDoubleRack);
        CGLZephMultiCrane crane;
        crane.SetDoubleRack(bDoubleRack);
        CScopedMenuRecorder menus;
        crane.ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        CPopupMenu& shown = *menus.GetTracked()[0].m_pMenu;
        std::vector<unsigned int> ids;
        for (int i = 0; i < shown.GetItemCount(); ++i)
            ids.push_back(shown.GetItemId(i));
        const auto has = [&ids](unsigned int n)
        { return std::find(ids.begin(), ids.end(), n) != ids.end(); };
        EXPECT_EQ(has(33593u), bDoubleRack == 1) << "escape-cell location boxes";
        for (unsigned int n : {33242u, 32837u, 33332u, 33590u, 33641u, 57634u})
            EXPECT_TRUE(has(n)) << n;
    }
}

namespace
{
// Marks every cell of the crane with the value, or the cells of one bank.
void MarkCells(CGLZephMultiCrane& crane, int nValue, int nBank = 0)
{
    for (int b = 1; b <= 4; ++b)
        for (int y = 1; y <= 10; ++y)
            for (int l = 1; l <= 5; ++l)
                if (nBank == 0 || b == nBank)
                    crane.SetCellMarks(b, y, l, nValue);
}
} // namespace

// Rules 0-3 of double-deep racks run the deep banks first (rules 1 and 3 over every level and
// bay before the front banks), a full location is tested alone (an escape cell is taken), and
// the escape pass is one-shot.
TEST_F(ZephCraneTest, TheStoringSearchFillsTheDeepBanksFirst)
{
    struct SCase
    {
        int nRule;
        std::vector<Cell> blocked;
        std::vector<int> blockedBanks;
        Cell expected;
    };
    const SCase cases[] = {
        {1, {}, {}, {3, 1, 1}},
        {1, {{3, 1, 1}, {4, 1, 1}}, {}, {3, 2, 1}},
        {1, {}, {3, 4}, {1, 1, 1}},
        {3, {{3, 1, 1}, {4, 1, 1}}, {}, {3, 1, 2}},
        {3, {}, {3, 4}, {1, 1, 1}},
        {0, {}, {}, {3, 1, 1}},
        {0, {{3, 1, 1}}, {}, {3, 2, 1}},
        {0, {}, {3}, {4, 1, 1}},
        {2, {{3, 1, 1}}, {}, {3, 1, 2}},
        {2, {}, {3, 4, 1}, {2, 1, 1}},
        // A rule the crane does not know searches as rule 0.
        {6, {{3, 1, 1}}, {}, {3, 2, 1}},
        {-1, {}, {3}, {4, 1, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        MarkCells(*m_pCrane, 0);
        for (const Cell& b : c.blocked)
            m_pCrane->SetCellMarks(std::get<0>(b), std::get<1>(b), std::get<2>(b),
                                   CRANE_CELL_DISABLED);
        for (int nBank : c.blockedBanks)
            MarkCells(*m_pCrane, CRANE_CELL_DISABLED, nBank);
        m_pCrane->SetStoreSearchRule(c.nRule);
        int b = 0, y = 0, l = 0;
        ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
        EXPECT_EQ(std::tie(b, y, l), c.expected);
    }
    // A full location alone: an escape cell is taken, a reserved one is not.
    const std::pair<int, bool> marks[] = {{CRANE_CELL_ESCAPE, true},
                                          {CRANE_CELL_ESCAPE | CRANE_CELL_STORING_RESERVED, false},
                                          {CRANE_CELL_DISABLED, false}};
    for (int nRule : {1, 7})
        for (const auto& [nMark, bTaken] : marks)
        {
            MarkCells(*m_pCrane, 0);
            m_pCrane->SetStoreSearchRule(nRule);
            m_pCrane->SetCellMarks(3, 4, 2, nMark);
            int b = 3, y = 4, l = 2;
            EXPECT_EQ(m_pCrane->FindFreeCell(&b, &y, &l) != 0, bTaken) << nRule << " " << nMark;
        }
}

// The escape pass takes a cell marked 8 once and ends; with no free cell at all rules 0-3 keep
// the flag and rule 4 clears it; cell (1, 1, 1) is never a random escape cell.
TEST_F(ZephCraneTest, EscapeCellsAreTakenByOneSearchOnly)
{
    for (int nRule : {0, 1, 2, 3})
    {
        SCOPED_TRACE(nRule);
        m_pCrane->SetStoreSearchRule(nRule);
        MarkCells(*m_pCrane, CRANE_CELL_DISABLED);
        m_pCrane->SetCellMarks(2, 7, 3, CRANE_CELL_ESCAPE);
        int b = 0, y = 0, l = 0;
        m_pCrane->m_bUseEscapeCells = 0;
        EXPECT_FALSE(m_pCrane->FindFreeCell(&b, &y, &l));
        m_pCrane->m_bUseEscapeCells = 1;
        ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
        EXPECT_EQ(std::tie(b, y, l), std::make_tuple(2, 7, 3));
        EXPECT_EQ(m_pCrane->m_bUseEscapeCells, 0);
        m_pCrane->SetCellMarks(2, 7, 3, CRANE_CELL_DISABLED);
        b = y = l = 0;
        m_pCrane->m_bUseEscapeCells = 1;
        EXPECT_FALSE(m_pCrane->FindFreeCell(&b, &y, &l));
        EXPECT_EQ(m_pCrane->m_bUseEscapeCells, 1);
    }
    m_pCrane->SetStoreSearchRule(4);
    struct SCase
    {
        Cell escape;
        bool bFound;
    };
    for (const SCase& c : {SCase{{0, 0, 0}, false}, SCase{{1, 1, 1}, false}, SCase{{1, 1, 2}, true},
                           SCase{{4, 9, 5}, true}})
    {
        SCOPED_TRACE(std::get<2>(c.escape));
        MarkCells(*m_pCrane, CRANE_CELL_DISABLED);
        if (std::get<0>(c.escape) != 0)
            m_pCrane->SetCellMarks(std::get<0>(c.escape), std::get<1>(c.escape),
                                   std::get<2>(c.escape), CRANE_CELL_ESCAPE);
        m_pCrane->m_bUseEscapeCells = 1;
        int b = 0, y = 0, l = 0;
        EXPECT_EQ(m_pCrane->FindFreeCell(&b, &y, &l) != 0, c.bFound);
        if (c.bFound)
        {
            EXPECT_EQ(std::tie(b, y, l), c.escape);
        }
        EXPECT_EQ(m_pCrane->m_bUseEscapeCells, 0);
    }
    // Rule 4 draws from the deep banks while they have room, then from the front banks.
    MarkCells(*m_pCrane, 0);
    for (int i = 0; i < 20; ++i)
    {
        int b = 0, y = 0, l = 0;
        ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
        EXPECT_GE(b, 3);
    }
    MarkCells(*m_pCrane, CRANE_CELL_DISABLED, 3);
    MarkCells(*m_pCrane, CRANE_CELL_DISABLED, 4);
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
    EXPECT_LE(b, 2);
}

// The random rule is the crane's own for every draw: the retrieval search, which always draws,
// takes a pallet of the deep banks while they hold one.
TEST_F(ZephCraneTest, TheRetrievalDrawTakesTheDeepBanksFirst)
{
    Pallet(1, 2, 1, "P_FRONT_1");
    Pallet(2, 3, 2, "P_FRONT_2");
    Pallet(3, 4, 1, "P_DEEP");
    for (int i = 0; i < 20; ++i)
    {
        int b = 0, y = 0, l = 0;
        ASSERT_TRUE(m_pCrane->FindPalletCell(&b, &y, &l));
        EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 4, 1));
    }
}

// A pallet placed while a job runs may go into an escape cell; a blocked or taken cell refuses
// it when it may not be moved elsewhere.
TEST_F(ZephCraneTest, APlacedPalletMayEnterAnEscapeCellWhileAJobRuns)
{
    m_pCrane->m_nRelocateIfBlocked = 0;
    Pallet(1, 2, 2, "TAKEN");
    m_pCrane->SetCellMarks(3, 4, 2, CRANE_CELL_ESCAPE);
    m_pCrane->SetCellMarks(3, 5, 2, CRANE_CELL_DISABLED);
    struct SCase
    {
        int nMode1, nMode2;
        Cell cell;
        bool bAccepted;
    };
    const SCase cases[] = {
        {6, 0, {3, 4, 2}, true},   {0, 6, {3, 4, 2}, true}, {6, 6, {3, 5, 2}, false},
        {6, 0, {1, 2, 2}, false},  {0, 0, {3, 5, 2}, true}, {15, 0, {3, 4, 2}, true},
        {15, 0, {1, 2, 2}, false},
    };
    CGLElement* p = m_doc.CreatePallet();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        m_pCrane->m_nCraneMode = c.nMode1;
        m_pCrane->m_nCraneMode2 = c.nMode2;
        p->SetLocation(std::get<0>(c.cell), std::get<1>(c.cell), std::get<2>(c.cell));
        EXPECT_EQ(m_pCrane->ValidateRackLocation(p), c.bAccepted);
    }
    // With relocation on, a pallet for a taken cell moves to the first free cell of its own
    // bank (the storing rule walks the deep banks first over the whole rack).
    m_pCrane->m_nRelocateIfBlocked = 1;
    m_pCrane->m_nCraneMode = 6;
    p->SetLocation(1, 2, 2);
    ASSERT_TRUE(m_pCrane->ValidateRackLocation(p));
    EXPECT_EQ(Cell(p->m_nBank, p->m_nBay, p->m_nLevel), Cell(1, 1, 1));
    m_pCrane->m_nCraneMode = m_pCrane->m_nCraneMode2 = 0;
}

// Both carriages idle: a pallet given a cell that another pallet already holds is not laid on top
// of it (the cell would keep only one of them). It is refused with the crane's trace, or, with
// relocation on, goes to a free cell of its own bank; the first pallet keeps its cell.
TEST(CGLZephMultiCraneRack, AnIdleCraneLaysNoPalletOntoAnotherInItsCell)
{
    CTestDocServices doc;
    CGLPallet first, second;
    CGLZephMultiCrane crane;
    crane.m_strName = "Z1";
    crane.SetDocument(&doc);
    crane.SetDoubleRack(1);
    first.m_strName = "FIRST";
    second.m_strName = "SECOND";
    first.SetLocation(1, 2, 2);
    ASSERT_TRUE(crane.AddRackPalletN(&first, 1));
    ASSERT_EQ(crane.m_nCraneMode + crane.m_nCraneMode2, 0);

    crane.m_nRelocateIfBlocked = 0;
    doc.m_Trace.clear();
    second.SetLocation(1, 2, 2);
    EXPECT_FALSE(crane.AddRackPalletN(&second, 1));
    EXPECT_EQ(crane.GetCell(1, 2, 2), &first);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, "SECOND Not Add Element. ");
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 2);

    crane.m_nRelocateIfBlocked = 1;
    ASSERT_TRUE(crane.AddRackPalletN(&second, 1));
    EXPECT_EQ(second.m_nBank, 1);
    EXPECT_NE(Cell(second.m_nBank, second.m_nBay, second.m_nLevel), Cell(1, 2, 2));
    EXPECT_EQ(crane.GetCell(second.m_nBank, second.m_nBay, second.m_nLevel), &second);
    EXPECT_EQ(crane.GetCell(1, 2, 2), &first);
}

namespace
{
// A double-deep crane "Z1" in a test document with its output section "OUT" (mode 1) and the
// pallets put into its rack; the section, the test's own, leaves the crane's list before the
// crane goes.
struct SZephWithExit
{
    SZephWithExit()
    {
        out.m_strName = "OUT";
        out.SetMode(1);
        crane.m_strName = "Z1";
        crane.SetDocument(&doc);
        crane.SetDoubleRack(1);
        bAttached = crane.AttachIOSection(&out);
    }
    ~SZephWithExit() { crane.m_IOSectionList.clear(); }
    // A new pallet at the cell, of the bar code given, not yet in the rack.
    CGLPallet* NewPallet(int nBank, int nBay, int nLevel, const char* pszCode = nullptr)
    {
        pallets.push_back(std::make_unique<CGLPallet>());
        CGLPallet* p = pallets.back().get();
        if (pszCode != nullptr)
            p->m_strBarCode = pszCode;
        p->SetLocation(nBank, nBay, nLevel);
        return p;
    }
    CTestDocServices doc;
    CGLIOSection2 out;
    std::vector<std::unique_ptr<CGLPallet>> pallets;
    CGLZephMultiCrane crane;
    bool bAttached = false;
};
} // namespace

// Each carriage looks its pallet up by the given cell, by bar code or takes any pallet; a
// refusal traces the carriage's text and leaves the message to its owner.
TEST(CGLZephMultiCraneRetrieval, ThePalletOfEachCarriageIsFoundOrRefusedWithItsText)
{
    SZephWithExit z;
    ASSERT_TRUE(z.bAttached);
    CTestDocServices& doc = z.doc;
    CGLIOSection2& out = z.out;
    CGLZephMultiCrane& crane = z.crane;
    for (const auto& [b, y, l, pszCode] :
         {std::tuple{1, 3, 2, "BC-A"}, std::tuple{2, 6, 4, "BC-B"}})
        ASSERT_TRUE(crane.AddRackPalletN(z.NewPallet(b, y, l, pszCode), b));
    const std::string strAt = "at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY";
    struct SCase
    {
        int nCarriage;
        Cell cell;
        std::string strCode;
        bool bFound;
        Cell found; // (0, 0, 0): either pallet
        std::string strTrace;
    };
    const SCase cases[] = {
        {0, {0, 0, 0}, "UNKOWN", true, {0, 0, 0}, ""},
        {1, {0, 0, 0}, "", true, {0, 0, 0}, ""},
        {0, {0, 0, 0}, "BC-B", true, {2, 6, 4}, ""},
        {1, {0, 0, 0}, "BC-A", true, {1, 3, 2}, ""},
        {0, {2, 0, 0}, "BC-A", true, {2, 0, 0}, ""},
        {0, {0, 0, 0}, "ZZ", false, {}, "Z1 No Shipping Pallet  -barcode-ZZ" + strAt},
        {1,
         {0, 0, 0},
         "UNKNOWN",
         false,
         {},
         "Z1 No Shipping Pallet  -barcode-UNKNOWN" + strAt + "2"},
        {1, {0, 0, 0}, "ZZ", false, {}, "Z1 No Shipping Pallet  -barcode-ZZ" + strAt + "2"},
        {0, {1, -1, 1}, "", false, {}, "Z1 CRANE_ERROR " + strAt},
        {1, {1, 11, 1}, "", false, {}, "Z1 CRANE_ERROR " + strAt + "2"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        CMessage m;
        m.SetStringParam(c.nCarriage == 0 ? "m_strBarcode" : "m_strBarcode2", c.strCode);
        auto [b, y, l] = c.cell;
        crane.m_bJobRefused = 0;
        doc.m_Trace.clear();
        const bool bFound = c.nCarriage == 0 ? crane.FindRetrievalPallet1(&b, &y, &l, &m, 0)
                                             : crane.FindRetrievalPallet2(&b, &y, &l, &m, 0);
        EXPECT_EQ(bFound, c.bFound);
        EXPECT_EQ(crane.m_bJobRefused, c.bFound ? 0 : 1);
        // A refusal ends the carriage's job: no state, no exit section.
        EXPECT_EQ(c.nCarriage == 0 ? crane.m_pJobTarget : crane.m_pJobTarget2,
                  c.bFound ? &out : nullptr);
        EXPECT_EQ(c.nCarriage == 0 ? crane.GetCraneMode() : crane.GetCraneMode2(),
                  c.bFound ? 13 : 0);
        if (c.bFound && c.found == Cell{0, 0, 0})
        {
            EXPECT_TRUE(std::tie(b, y, l) == std::make_tuple(1, 3, 2) ||
                        std::tie(b, y, l) == std::make_tuple(2, 6, 4));
        }
        else if (c.bFound)
        {
            EXPECT_EQ(std::tie(b, y, l), c.found);
        }
        ASSERT_EQ(doc.m_Trace.size(), c.strTrace.empty() ? 0u : 1u);
        if (!c.strTrace.empty())
        {
            EXPECT_EQ(doc.m_Trace[0].m_strText, c.strTrace);
        }
    }
    // An empty rack: the same text for both carriages.
    for (auto& p : z.pallets)
        crane.TakePalletOut(p->m_nBank, p->m_nBay, p->m_nLevel);
    for (int nCarriage : {0, 1})
    {
        doc.m_Trace.clear();
        CMessage m;
        int b = 0, y = 0, l = 0;
        EXPECT_FALSE(nCarriage == 0 ? crane.FindRetrievalPallet1(&b, &y, &l, &m, 0)
                                    : crane.FindRetrievalPallet2(&b, &y, &l, &m, 0));
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        EXPECT_EQ(doc.m_Trace[0].m_strText, "Z1 No Shipping Pallet  " + strAt);
    }
    // Without a free output section nothing is refused; with re-queuing the message waits.
    out.m_bPower = 0;
    doc.m_Trace.clear();
    CMessage m;
    m.SetIntParam("m_nNyuSyukoMode", 3);
    int b = 1, y = 3, l = 2;
    EXPECT_FALSE(crane.FindRetrievalPallet1(&b, &y, &l, &m, 1));
    EXPECT_TRUE(doc.m_Trace.empty());
    EXPECT_EQ(crane.m_InstructionQueue.size(), 1u);
}

// A retrieval for any pallet never takes one that a shipping order has reserved by its bar code,
// and leaves the pallet it takes unreserved for the orders that look for it later.
TEST(CGLZephMultiCraneRetrieval, AnyPalletIsOneThatNoOrderReserved)
{
    SZephWithExit z;
    ASSERT_TRUE(z.bAttached);
    CGLZephMultiCrane& crane = z.crane;
    for (const auto& [b, y, l, pszCode] :
         {std::tuple{1, 3, 2, "BC-A"}, std::tuple{1, 5, 1, "BC-B"}, std::tuple{2, 6, 4, "BC-C"}})
        ASSERT_TRUE(crane.AddRackPalletN(z.NewPallet(b, y, l, pszCode), b));
    // The shipping order's look-up reserves the pallet it finds.
    std::string strArea;
    int nBank = 0, nBay = 0, nLevel = 0;
    ASSERT_TRUE(crane.FindPalletLocationByBarCode("BC-A", strArea, nBank, nBay, nLevel, 1));
    for (int nCarriage : {0, 1})
        for (int i = 0; i < 24; ++i)
        {
            SCOPED_TRACE(testing::Message() << nCarriage << " " << i);
            CMessage m;
            m.SetStringParam(nCarriage == 0 ? "m_strBarcode" : "m_strBarcode2", "UNKOWN");
            int b = 0, y = 0, l = 0;
            ASSERT_TRUE(nCarriage == 0 ? crane.FindRetrievalPallet1(&b, &y, &l, &m, 0)
                                       : crane.FindRetrievalPallet2(&b, &y, &l, &m, 0));
            EXPECT_EQ(std::tie(b, y, l), std::make_tuple(1, 5, 1));
        }
    EXPECT_EQ(z.pallets[1]->GetFlagWord(0) & 1u, 0u);
    // With every pallet of the fuller side reserved, the other side's pallet is taken.
    ASSERT_TRUE(crane.FindPalletLocationByBarCode("BC-B", strArea, nBank, nBay, nLevel, 1));
    CMessage m;
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(crane.FindRetrievalPallet1(&b, &y, &l, &m, 0));
    EXPECT_EQ(std::tie(b, y, l), std::make_tuple(2, 6, 4));
}

// A pallet drawn for any retrieval whose cell another job has promised gives way to a pallet of
// the fuller rack side whose cell is free of marks, then to any unmarked pallet of the rack; with
// every pallet's cell promised the job is refused with the same text for both carriages.
TEST(CGLZephMultiCraneRetrieval, ADrawnPalletWhoseCellIsPromisedGivesWayToAFreeOne)
{
    SZephWithExit z;
    ASSERT_TRUE(z.bAttached);
    CTestDocServices& doc = z.doc;
    CGLZephMultiCrane& crane = z.crane;
    for (const Cell& c : {Cell{1, 3, 2}, Cell{1, 5, 1}, Cell{2, 6, 4}})
    {
        auto [b, y, l] = c;
        ASSERT_TRUE(crane.AddRackPalletN(z.NewPallet(b, y, l), b));
    }
    auto lookUp = [&](int nCarriage, Cell& found)
    {
        CMessage m;
        m.SetStringParam(nCarriage == 0 ? "m_strBarcode" : "m_strBarcode2", "UNKOWN");
        auto& [b, y, l] = found;
        b = y = l = 0;
        return nCarriage == 0 ? crane.FindRetrievalPallet1(&b, &y, &l, &m, 0)
                              : crane.FindRetrievalPallet2(&b, &y, &l, &m, 0);
    };
    struct SStage
    {
        Cell promised; // marked for another job's retrieval before the look-ups
        Cell expected;
    };
    const SStage stages[] = {
        {{1, 3, 2}, {1, 5, 1}}, // side 1 is fuller: its unmarked pallet, whichever is drawn
        {{1, 5, 1}, {2, 6, 4}}, // side 1 all promised: the first unmarked pallet of the rack
    };
    for (const SStage& s : stages)
    {
        auto [pb, py, pl] = s.promised;
        crane.SetRetrievalReserved(pb, py, pl, 1);
        for (int nCarriage : {0, 1})
            for (int i = 0; i < 16; ++i)
            {
                SCOPED_TRACE(testing::Message() << pb << py << pl << " " << nCarriage << " " << i);
                Cell found;
                ASSERT_TRUE(lookUp(nCarriage, found));
                EXPECT_EQ(found, s.expected);
            }
    }
    crane.SetRetrievalReserved(2, 6, 4, 1);
    for (int nCarriage : {0, 1})
    {
        SCOPED_TRACE(nCarriage);
        doc.m_Trace.clear();
        Cell found;
        EXPECT_FALSE(lookUp(nCarriage, found));
        EXPECT_EQ(nCarriage == 0 ? crane.GetCraneMode() : crane.GetCraneMode2(), 0);
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        EXPECT_EQ(doc.m_Trace[0].m_strText,
                  "Z1 No Shipping Pallet  at GET_ELEMENT_FROM_RACK_FOR_EXIT_ANY");
    }
}

// A wished deep cell whose front cell holds a pallet: while no empty cell carries a mark 1, 2 or
// 4 (for carriage 2: at most one) and a free escape cell exists, the cell is taken as it is;
// otherwise it is taken as a job whose front pallet must first move aside.
TEST_F(ZephCraneTest, AWishedCellBehindAPalletIsTakenPlainlyWhileAnEscapeCellIsFree)
{
    m_pCrane->m_nRelocateIfBlocked = 0;
    Pallet(1, 4, 2, "FRONT");
    struct SCase
    {
        int nCarriage;
        bool bEscapeCell;
        int nBlockedEmpty; // empty cells marked 1
        int bEscapeJob;
    };
    const SCase cases[] = {
        {1, false, 0, 1}, {1, true, 0, 0}, {1, true, 1, 1},
        {2, false, 0, 1}, {2, true, 1, 0}, {2, true, 2, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        MarkCells(*m_pCrane, 0);
        if (c.bEscapeCell)
            m_pCrane->SetCellMarks(2, 9, 5, CRANE_CELL_ESCAPE);
        for (int i = 0; i < c.nBlockedEmpty; ++i)
            m_pCrane->SetCellMarks(2, 1, 1 + i, CRANE_CELL_DISABLED);
        CMessage m;
        int b = 3, y = 4, l = 2;
        ASSERT_TRUE(c.nCarriage == 1 ? m_pCrane->ChooseStoringCell1(&b, &y, &l, &m)
                                     : m_pCrane->ChooseStoringCell2(&b, &y, &l, &m));
        EXPECT_EQ(std::tie(b, y, l), std::make_tuple(3, 4, 2));
        const std::string strEnd = c.nCarriage == 1 ? "" : "2";
        EXPECT_EQ(m.GetIntParam("m_nBank" + strEnd), 3);
        EXPECT_EQ(m.GetBoolParam("m_bEscape" + strEnd), c.bEscapeJob);
        EXPECT_EQ(m_pCrane->m_bUseEscapeCells, 0);
        EXPECT_EQ(Mark(3, 4, 2), c.nCarriage == 1 ? CRANE_CELL_STORING_RESERVED : 0);
    }
}

// The rack switch written back as it was read, or switched, leaves the crane height the user
// gave: only the bank count follows the switch.
TEST(CGLZephMultiCrane, TheRackSwitchKeepsTheCraneHeightTheUserGave)
{
    for (const int bDoubleRack : {0, 1})
    {
        SCOPED_TRACE(bDoubleRack);
        CQoremuDoc doc;
        CGLElement* pCrane = doc.PlaceElementOfClass("CGLZephMultiCrane", "ELEMENT_");
        ASSERT_NE(pCrane, nullptr);
        CMessageParam height, rack;
        height.SetFloat(8.0f);
        ASSERT_TRUE(SetClassPropertyValue(pCrane, "CraneHeight", height));
        ASSERT_TRUE(GetClassPropertyValue(pCrane, "DoubleRack", rack));
        if (bDoubleRack != 0)
            rack.SetBool(1);
        ASSERT_TRUE(SetClassPropertyValue(pCrane, "DoubleRack", rack));
        CMessageParam after;
        ASSERT_TRUE(GetClassPropertyValue(pCrane, "CraneHeight", after));
        EXPECT_DOUBLE_EQ(after.GetDouble(), 8.0);
        EXPECT_EQ(static_cast<CGLZephMultiCrane*>(pCrane)->GetBankCount(), bDoubleRack ? 4 : 2);
        doc.CloseDocument();
    }
}
