/*
 * Checks a single movable rack without a stock around it: how its remaining travel is used up, how
 * it moves, where its cells lie, and how its record is read. The fixture gives each test a fresh
 * rack in its own document. The record test goes through bytes in memory, first from a real rack,
 * then from a writer whose trailing fields the test picks, so that old and damaged records reach
 * the real reader.
 */
#include "devices/storage/GLMovableRack.h"
#include "platform/Archive.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/RecordBytes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
class MovableRackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pRack = std::make_unique<CGLMovableRack>(0.0f, 0.0f, 0.0f, "MS_0", 7, &m_doc, nullptr);
    }
    // Declared before the rack, so it is destroyed after the rack that was given its address.
    CQoremuDoc m_doc;
    std::unique_ptr<CGLMovableRack> m_pRack;
};

// Writes a movable rack record: a real rack's part, then the fields the test gives.
class CMovableRackRecordWriter : public CGLMovableRack
{
public:
    // Names the real class in the record, so reading it back creates a CGLMovableRack and runs
    // that class's own Serialize.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLMovableRack); }
    void Serialize(CArchive& ar) override
    {
        // Calls the grandparent's part directly, leaving out what CGLMovableRack would write
        // itself; m_fields supplies that instead.
        CGLRack::Serialize(ar);
        m_fields(ar);
    }
    // Must be set before each write, since calling an empty std::function throws.
    std::function<void(CArchive&)> m_fields;
};
} // namespace

TEST_F(MovableRackTest, RestTimeIsConsumedTowardZeroInEitherDirection)
{
    for (auto [fStart, fAfter] :
         std::vector<std::pair<float, float>>{{-0.25f, -0.15f}, {0.25f, 0.15f}, {0.0f, 0.0f}})
    {
        m_pRack->SetMoveRestTime(fStart);
        EXPECT_NEAR(m_pRack->ConsumeMoveRestTime(0.1f), fAfter, 1e-6) << fStart;
        EXPECT_NEAR(m_pRack->GetMoveRestTime(), fAfter, 1e-6);
    }
}

TEST_F(MovableRackTest, ALockedRackStillMoves)
{
    m_pRack->SetLock(1);
    // The third argument is the one that lands in the local Y; the second is zero here.
    m_pRack->MoveBy(0.5f, 0.0f, -0.25f);
    EXPECT_FLOAT_EQ(m_pRack->GetLocalX(), 0.5f);
    EXPECT_FLOAT_EQ(m_pRack->GetLocalY(), -0.25f);
}

TEST_F(MovableRackTest, CellsAreNumberedAlongTheRackAndReversedFromTheFarEnd)
{
    EXPECT_EQ(m_pRack->GetBayCount(), 12);
    EXPECT_FLOAT_EQ(m_pRack->GetRackLength(), 12 * 1.1f); // no bar added
    float x = 0, h = 0, z = 0;
    // Bay and level count from 1: level 2 reads height index 1, and bay 1 is centred at half of
    // 1.1.
    m_pRack->GetCellPosition(1, 1, 2, &x, &h, &z);
    EXPECT_NEAR(x, 0.55f, 1e-6);
    EXPECT_NEAR(h, m_pRack->GetLevelHeights()[1], 1e-6);
    EXPECT_NEAR(z, 0.55f, 1e-6);
    m_pRack->SetReverseCellOrder(1);
    m_pRack->GetCellPosition(1, 1, 1, &x, &h, &z);
    // Reversed, bay 1 is the twelfth from the start: 11 * 1.1 + 0.55 = 12.65.
    EXPECT_NEAR(z, 11 * 1.1f + 0.55f, 1e-5);
    EXPECT_NEAR(m_pRack->GetTopLevelHeight(), m_pRack->GetLevelHeights().back(), 1e-6);
    m_pRack->SetMoveRestTime(1.0f);
    EXPECT_EQ(m_pRack->ResetForRun(), 1);
}

TEST_F(MovableRackTest, RecordKeepsTheRestTimeAndRefusesDamage)
{
    m_pRack->SetMoveRestTime(-0.75f);
    std::unique_ptr<CGLMovableRack> p(
        ReadRecordBytes<CGLMovableRack>(WriteRecordBytes(m_pRack.get(), &m_doc), &m_doc, true));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetMoveRestTime(), -0.75f);
    EXPECT_EQ(p->GetLevelHeights().size(), m_pRack->GetLevelHeights().size());

    CMovableRackRecordWriter w;
    w.m_fields = [](CArchive& ar) { ar << static_cast<std::int32_t>(1); };
    // Version 1 has no rest time.
    p.reset(ReadRecordBytes<CGLMovableRack>(WriteRecordBytes(&w, &m_doc), &m_doc, true));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetMoveRestTime(), 0.0f);
    // Three damaged tails: an unknown version 3, a rest time that is not a number, and a version 2
    // that ends before its rest time.
    for (auto fields :
         std::vector<std::function<void(CArchive&)>>{
             [](CArchive& ar) { ar << static_cast<std::int32_t>(3) << 0.5f; },
             [](CArchive& ar)
             { ar << static_cast<std::int32_t>(2) << std::numeric_limits<float>::quiet_NaN(); },
             [](CArchive& ar) { ar << static_cast<std::int32_t>(2); }})
    {
        w.m_fields = fields;
        EXPECT_THROW(ReadRecordBytes<CGLMovableRack>(WriteRecordBytes(&w, &m_doc), &m_doc, true),
                     CArchiveException);
    }
}
