/*
 * Checks a cart rack that the document's creation command builds under a selected stock: its
 * sizes, cell positions, flaps, stored record and the pallets a reset puts on it. The fixture
 * makes the stock, gives it its spans and length, selects it and sends the command, so the tests
 * start with a new document and a finished rack. Positions and shelves count from one throughout.
 * The record test edits the written bytes in place before reading them back, while the last test
 * drives the whole document's reset with a worker and a conveyor holding loads.
 */
#include "../../support/LoadedObjects.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "workers/GLInstructionListMan.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// A document with a stock of two spans and a cart rack added to it by the command.
class CartRackTest : public ::testing::Test
{
protected:
    // Span count and length must be set before the command, which builds the rack from the stock
    // as it stands then. A failed ASSERT here keeps the test body from running, so tests may use
    // m_pRack without a null check.
    void SetUp() override
    {
        m_pStock = AddTo<CGLStock>(m_doc, "STOCK_");
        m_pStock->SetRackSpanCount(2);
        m_pStock->SetRackLength(0.6f);
        m_doc.ClearSelection();
        m_doc.SelectElement(m_pStock);
        ASSERT_TRUE(m_doc.OnCreationCommand(33877));
        ASSERT_EQ(m_pStock->GetWorkList().size(), 1u);
        m_pRack = dynamic_cast<CGLIntelligentCartRack*>(m_pStock->GetWorkList()[0]);
        ASSERT_NE(m_pRack, nullptr);
    }
    // Lists the angles shelf by shelf with the position running fastest, so flap (p, s) is at
    // index (s - 1) * bays + (p - 1).
    std::vector<double> Flaps() const
    {
        std::vector<double> v;
        for (int s = 1; s <= 3; ++s)
            for (int p = 1; p <= m_pRack->GetBayCount(); ++p)
                v.push_back(m_pRack->GetFlapAngle(p, s));
        return v;
    }
    CQoremuDoc m_doc;
    CGLStock* m_pStock = nullptr;
    CGLIntelligentCartRack* m_pRack = nullptr;
};

// Gives back a copy of the record, so callers can alter it without touching the object it came
// from.
std::vector<std::uint8_t> Bytes(CObject* p)
{
    CArchive ar;
    ar.WriteObject(p);
    return ar.GetBuffer();
}

// Overwrites four bytes in the machine's own byte order. memcpy is used because nAt need not be
// aligned for an int. The caller must keep nAt + 4 within the vector, as nothing is checked here.
void PutInt(std::vector<std::uint8_t>& bytes, std::size_t nAt, std::int32_t n)
{
    std::memcpy(bytes.data() + nAt, &n, sizeof n);
}
} // namespace

TEST_F(CartRackTest, TheCommandBuildsOnePositionLevelOfThreeShelvesFromTheStock)
{
    // rfind with start 0 can match only at the beginning, which makes this a prefix test; the
    // number after the prefix is left open.
    EXPECT_EQ(m_pRack->GetName().rfind("INTELLIGENT_CART_RACK_", 0), 0u) << m_pRack->GetName();
    EXPECT_EQ(m_pRack->GetParentDevice(), m_pStock);
    EXPECT_EQ(m_pRack->GetSpanCount(), 2);
    // Two spans of three positions each. With three shelves this gives the 6 * 3 = 18 flaps
    // expected below.
    EXPECT_EQ(m_pRack->GetBayCount(), 6);
    EXPECT_EQ(m_pRack->GetLevelCount(), 3);
    EXPECT_FLOAT_EQ(m_pRack->GetCellLength(), 0.6f);
    EXPECT_FLOAT_EQ(m_pRack->GetCellWidth(), 1.05f);
    EXPECT_FLOAT_EQ(m_pRack->GetRackBarDiameter(), 0.05f);
    const std::vector<float> heights = m_pRack->GetLevelHeights();
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[0], 0.09f, 1e-5);
    EXPECT_NEAR(heights[1], 0.615f, 1e-5);
    EXPECT_NEAR(heights[2], 1.175f, 1e-5);
    EXPECT_EQ(m_pRack->GetFlapCount(), 18);
    EXPECT_EQ(Flaps(), std::vector<double>(18, 0.0));
    EXPECT_FLOAT_EQ(m_pRack->m_fColor3G, 1.0f);

    // The stock selected with its first rack still takes a second one.
    m_doc.ClearSelection();
    m_doc.SelectElement(m_pStock);
    m_doc.SelectElement(m_pRack);
    ASSERT_TRUE(m_doc.OnCreationCommand(33877));
    EXPECT_EQ(m_pStock->GetWorkList().size(), 2u);

    // Nothing selected: the command makes nothing.
    const std::size_t nCount = m_doc.GetElementCount();
    m_doc.ClearSelection();
    // The command returns true even when it makes nothing, so only the element count can show that
    // no rack was added.
    ASSERT_TRUE(m_doc.OnCreationCommand(33877));
    EXPECT_EQ(m_doc.GetElementCount(), nCount);
}

TEST_F(CartRackTest, EveryRunResetPutsAFreshPalletOnEveryShelfPlace)
{
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        const std::size_t nBefore = m_doc.GetElementCount();
        // No removal queue is drained between the reset and the count, so the old pallets must be
        // gone from the document when ResetForRun returns.
        EXPECT_EQ(m_pRack->ResetForRun(), 1);
        ASSERT_EQ(m_pRack->GetWorkList().size(), 18u);
        // The second reset takes the first run's pallets out of the model.
        EXPECT_EQ(m_doc.GetElementCount(), nRun == 1 ? nBefore : nBefore + 18);
    }
    for (int s = 1; s <= 3; ++s)
        for (int p = 1; p <= 6; ++p)
        {
            const CElementList* pCell = m_pRack->GetCellList(p, s);
            ASSERT_NE(pCell, nullptr);
            // Exactly one: a second pallet here would mean the second reset had filled a cell
            // without emptying it first.
            ASSERT_EQ(pCell->size(), 1u);
            auto* pPallet = dynamic_cast<CGLPallet*>(pCell->front());
            ASSERT_NE(pPallet, nullptr);
            EXPECT_EQ(pPallet->GetName().rfind("PALLET_", 0), 0u);
            EXPECT_EQ(pPallet->GetBay(), p);
            EXPECT_EQ(pPallet->GetLevel(), s);
            EXPECT_EQ(pPallet->GetForm(), 7);
            EXPECT_FLOAT_EQ(pPallet->GetLength(), 0.35f);
            EXPECT_FLOAT_EQ(pPallet->GetWidth(), 0.52f);
            EXPECT_FLOAT_EQ(pPallet->GetHeight(), 0.26f);
            EXPECT_EQ(pPallet->GetParentDevice(), m_pRack);
        }
}

TEST_F(CartRackTest, CellsLieOnTheShelvesAndFlapsOutsideTheRackAreIgnored)
{
    struct Case
    {
        int nRow, nBay, nLevel, bReverse;
        float x, h, y;
    };
    // Centres follow from the cell sizes: x is (row - 0.5) * 1.05, so row 2 gives 1.575, and y is
    // (bay - 0.5) * 0.6, so bay 2 gives 0.9. Levels 0 and 9 are held to the lowest and highest
    // shelf. In reverse order bay 1 takes the place of bay 6, 5.5 * 0.6 = 3.3.
    const Case cases[] = {
        {1, 1, 1, 0, 0.525f, 0.09f, 0.3f},  {1, 2, 3, 0, 0.525f, 1.175f, 0.9f},
        {2, 1, 2, 0, 1.575f, 0.615f, 0.3f}, {1, 1, 0, 0, 0.525f, 0.09f, 0.3f},
        {1, 1, 9, 0, 0.525f, 1.175f, 0.3f}, {1, 1, 1, 1, 0.525f, 0.09f, 3.3f},
    };
    for (const Case& c : cases)
    {
        m_pRack->SetReverseCellOrder(c.bReverse);
        float x = 0, h = 0, y = 0;
        m_pRack->GetCellPosition(c.nRow, c.nBay, c.nLevel, &x, &h, &y);
        EXPECT_NEAR(x, c.x, 1e-5) << c.nRow << "/" << c.nBay << "/" << c.nLevel;
        EXPECT_NEAR(h, c.h, 1e-5) << c.nRow << "/" << c.nBay << "/" << c.nLevel;
        EXPECT_NEAR(y, c.y, 1e-5) << c.nRow << "/" << c.nBay << "/" << c.nLevel;
    }
    // The flap and search checks below expect the normal order, and the last case left it
    // reversed.
    m_pRack->SetReverseCellOrder(0);

    m_pRack->OpenFlap(2, 3);
    std::vector<double> expected(18, 0.0);
    // Shelf 3, position 2 in the order of Flaps(): two full shelves of six, then the second place,
    // index 13.
    expected[2 * 6 + 1] = 90.0;
    EXPECT_EQ(Flaps(), expected);
    // Just past either end of positions 1 to 6 and shelves 1 to 3, and a negative position. Flap
    // (2, 3) stays open meanwhile, so a stray close of it would show too.
    for (const auto& [p, s] : {std::pair{7, 1}, {0, 1}, {1, 0}, {1, 4}, {-3, 2}})
    {
        m_pRack->OpenFlap(p, s);
        m_pRack->CloseFlap(p, s);
    }
    EXPECT_EQ(Flaps(), expected);
    m_pRack->CloseFlap(2, 3);
    m_pRack->OpenAllFlaps();
    EXPECT_EQ(Flaps(), std::vector<double>(18, 90.0));
    m_pRack->CloseAllFlaps();
    EXPECT_EQ(Flaps(), std::vector<double>(18, 0.0));

    // A point on the rack finds its cell; one beside the rack finds none.
    float wx = 0, wy = 0, wz = 0;
    m_pRack->GetCellWorldPosition(1, 4, 2, &wx, &wy, &wz);
    std::string strPrefix;
    int nBank = 0, nBay = 0, nLevel = 0;
    EXPECT_EQ(m_pRack->FindCellAtPoint(wx, wy + 0.1f, wz, strPrefix, &nBank, &nBay, &nLevel), 1);
    EXPECT_EQ(nBay, 4);
    EXPECT_EQ(nLevel, 2);
    double lx = 0, ly = 0, lz = 0;
    // Cell centres have x of 0.525 and 1.575, so -0.5 lies outside the rack although the other two
    // coordinates are within its extent.
    m_pRack->RackToWorld(-0.5, 0.7, 1.0, &lx, &ly, &lz);
    EXPECT_EQ(m_pRack->FindCellAtPoint(static_cast<float>(lx), static_cast<float>(ly),
                                       static_cast<float>(lz), strPrefix, &nBank, &nBay, &nLevel),
              0);
    // nBay still held 4 from the search that succeeded; a failed search must clear it rather than
    // leave the old answer.
    EXPECT_EQ(nBay, 0);
}

TEST_F(CartRackTest, RecordsKeepTiltsAndFlapsAndOldOnesCorrectTheStep)
{
    m_pRack->OpenFlap(3, 2);
    // Differs from the 1.05 the rack was built with, so the check can tell a width kept from the
    // record from one corrected on reading.
    m_pRack->SetCellWidth(2.0f);
    std::vector<std::uint8_t> bytes = Bytes(m_pRack);
    // The cart rack's own part ends the record: version, five angles, count, 18 angles.
    const std::size_t nVersionAt = bytes.size() - (4 + 5 * 8 + 4 + 18 * 8);
    // Only the version number changes, the layout stays the same. Version 2 keeps the stored width
    // of 2.0, version 1 has it replaced by 1.05, and version 3 is refused with an exception.
    for (const int nVersion : {2, 1, 3})
    {
        std::vector<std::uint8_t> copy = bytes;
        PutInt(copy, nVersionAt, nVersion);
        CArchive in(copy);
        if (nVersion == 3)
        {
            EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLIntelligentCartRack)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CGLIntelligentCartRack> p(static_cast<CGLIntelligentCartRack*>(
            in.ReadObject(RUNTIME_CLASS(CGLIntelligentCartRack))));
        LeaveLoadedToTest(in, {p.get()});
        ASSERT_NE(p, nullptr);
        // The reader must use up the record exactly; a leftover would shift whatever follows it in
        // a larger archive.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetFlapCount(), 18);
        EXPECT_DOUBLE_EQ(p->GetFlapAngle(3, 2), 90.0);
        EXPECT_DOUBLE_EQ(p->GetShelfTilt(3), 40.0);
        EXPECT_EQ(p->GetBayCount(), 6);
        EXPECT_FLOAT_EQ(p->GetCellWidth(), nVersion == 1 ? 1.05f : 2.0f);
        if (nVersion == 1)
        {
            EXPECT_FLOAT_EQ(p->GetWidth(), 1.05f);
        }
        // Detached before the unique_ptr deletes the rack at the end of this pass.
        p->SetDocument(nullptr);
    }
    // A flap count beyond what the record holds is damage, not an allocation.
    std::vector<std::uint8_t> damaged = bytes;
    // The count follows the version and five doubles, 44 bytes in. 900000 angles would need
    // 7200000 bytes, while only 144 remain.
    PutInt(damaged, nVersionAt + 4 + 5 * 8, 900000);
    CArchive in(damaged);
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLIntelligentCartRack)), CArchiveException);
    LeaveLoadedToTest(in);
}

// A pallet a run took out of the rack leaves the model at the next reset as every other held
// load: one in a worker's hand and one on a conveyor do not pile up over the runs.
TEST_F(CartRackTest, PalletsTakenOutOfTheRackLeaveTheModelAtTheNextReset)
{
    auto* pConveyor = AddTo<CGLConveyer>(m_doc, "CONVEYER_", 5.0f);
    auto* pWorker = AddTo<CGLInstructionListMan>(m_doc, "MAN_", -3.0f);
    pWorker->SetForm(0);
    pWorker->SetSpeed(1.0f);
    pWorker->SetTurnTime(0.0f);
    // Counts by name over the whole document, so a pallet is found whether it lies in the rack, in
    // a hand or on the conveyor.
    const auto CountPallets = [this]
    {
        int n = 0;
        for (CGLElement* p : m_doc.GetElements())
            n += p->m_strName.rfind("PALLET_", 0) == 0 ? 1 : 0;
        return n;
    };
    m_doc.OnSimulationReset();
    ASSERT_EQ(CountPallets(), 18);

    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand("LOAD_LOCATION");
    pLine->SetStringParam("Device", m_pStock->GetName());
    pLine->SetStringParam("Location", "01-02-01");
    pWorker->ReceiveTransportInstruction(std::move(pLine));
    // The bound of 400 steps makes a worker that never picks up fail the check below instead of
    // looping forever.
    for (int i = 0; i < 400 && pWorker->GetHeldLoad() == nullptr; ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    CGLElement* pInHand = pWorker->GetHeldLoad();
    ASSERT_NE(pInHand, nullptr);
    EXPECT_EQ(pInHand->m_strName.rfind("PALLET_", 0), 0u);
    CGLElement* pOnBelt = m_pRack->TakeLoadFromCell(3, 2);
    ASSERT_NE(pOnBelt, nullptr);
    pOnBelt->SetParentLink(nullptr);
    ASSERT_NE(pConveyor->AddBox(pOnBelt), 0);

    // Now 16 pallets are in the rack, one in the hand and one on the conveyor. If the reset
    // cleared only the rack, refilling it would leave 20.
    m_doc.OnSimulationReset();
    EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);
    EXPECT_TRUE(pConveyor->GetWorkList().empty());
    EXPECT_EQ(CountPallets(), 18);
    // The two cells emptied above, by the worker and by TakeLoadFromCell, must be filled again.
    for (const auto& [nPosition, nShelf] : {std::pair{2, 1}, std::pair{3, 2}})
    {
        const CElementList* pCell = m_pRack->GetCellList(nPosition, nShelf);
        ASSERT_NE(pCell, nullptr);
        EXPECT_EQ(pCell->size(), 1u) << nPosition << "/" << nShelf;
    }
}
