// A field table's runs of the record: the rows of a run go in the order of their places, each
// from the record version its row names, and a table whose runs or members do not fit is refused
// where it is written.
#include "elements/FieldTable.h"
#include "platform/Archive.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SRunFields
{
    int m_nCount = 5;
    float m_fSpeed = 2.0f;
    double m_dReach = 0.5;
    std::string m_strName = "A";
    float m_Color[3] = {0.1f, 0.2f, 0.3f};
    int GetCount() const { return m_nCount; }
    // Bounds what a user sets; the record keeps what it holds.
    void SetCount(int n) { m_nCount = n < 0 ? 0 : n; }
};
using F = SRunFields;
enum : int
{
    RUN_FIRST,
    RUN_SECOND,
};

constexpr SFieldRow<F> kRunRows[] = {
    {FIELD_INT,
     {"Count", nullptr, FIELD_NO_PROFILE, 1},
     &F::GetCount,
     &F::SetCount,
     {RUN_FIRST, 2, &F::m_nCount}},
    {1, {RUN_FIRST, 0, &F::m_fSpeed}},
    {2, {RUN_FIRST, 1, &F::m_strName}},
    {3, {RUN_FIRST, 3, &F::m_Color, 2}},
    {2, {RUN_SECOND, 0, &F::m_dReach}},
};
static_assert(IsSoundFieldTable(kRunRows));

// A gap in a run's places, a place taken twice, a recorded field without a version and a member
// of another kind than its row's are each refused.
constexpr SFieldRow<F> kGapRows[] = {
    {1, {RUN_FIRST, 0, &F::m_nCount}},
    {1, {RUN_FIRST, 2, &F::m_fSpeed}},
};
static_assert(!IsSoundFieldTable(kGapRows));
constexpr SFieldRow<F> kTwiceRows[] = {
    {1, {RUN_FIRST, 0, &F::m_nCount}},
    {1, {RUN_FIRST, 0, &F::m_fSpeed}},
    {1, {RUN_SECOND, 0, &F::m_dReach}},
};
static_assert(!IsSoundFieldTable(kTwiceRows));
constexpr SFieldRow<F> kUnversionedRows[] = {
    {FIELD_NOT_RECORDED, {RUN_FIRST, 0, &F::m_nCount}},
};
static_assert(!IsSoundFieldTable(kUnversionedRows));
constexpr SFieldRow<F> kMismatchedRows[] = {
    {FIELD_INT,
     {"Count", nullptr, FIELD_NO_PROFILE, 1},
     &F::GetCount,
     &F::SetCount,
     {RUN_FIRST, 0, &F::m_fSpeed}},
};
static_assert(!IsSoundFieldTable(kMismatchedRows));

std::vector<std::uint8_t> WriteRun(SRunFields& f, int nRun)
{
    CArchive out;
    SerializeFieldRun(out, 3, f, kRunRows, nRun);
    return out.GetBuffer();
}
} // namespace

TEST(FieldTableRuns, ARunGoesInTheOrderOfItsPlacesAndAnOlderRecordReadsOnlyWhatItHolds)
{
    SRunFields f;
    f.m_nCount = -4; // as a record holds it, past what the setter takes
    f.m_fSpeed = 1.5f;
    f.m_strName = "DECK";
    f.m_Color[2] = 0.75f;
    CArchive expected;
    expected << 1.5f << std::string("DECK") << static_cast<std::int32_t>(-4) << 0.75f;
    EXPECT_EQ(WriteRun(f, RUN_FIRST), expected.GetBuffer());
    EXPECT_EQ(WriteRun(f, RUN_SECOND).size(), sizeof(double));

    // A record of the newest version reads every field back, straight into its member.
    struct Case
    {
        int nVersion;
        std::vector<std::uint8_t> bytes;
        float fSpeed;
        std::string strName;
        int nCount;
        float fBlue;
    };
    CArchive v1;
    v1 << 2.5f << static_cast<std::int32_t>(-7);
    CArchive v2;
    v2 << 2.5f << std::string("B") << static_cast<std::int32_t>(-7);
    const Case cases[] = {
        {3, expected.GetBuffer(), 1.5f, "DECK", -4, 0.75f},
        // Older records leave the newer fields as the object had them.
        {2, v2.GetBuffer(), 2.5f, "B", -7, 0.3f},
        {1, v1.GetBuffer(), 2.5f, "A", -7, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nVersion);
        SRunFields read;
        CArchive in(c.bytes);
        SerializeFieldRun(in, c.nVersion, read, kRunRows, RUN_FIRST);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.m_fSpeed, c.fSpeed);
        EXPECT_EQ(read.m_strName, c.strName);
        EXPECT_EQ(read.m_nCount, c.nCount);
        EXPECT_EQ(read.m_Color[2], c.fBlue);
    }
    // A cut record is an archive error, not a field read from beyond its end.
    std::vector<std::uint8_t> cut = expected.GetBuffer();
    cut.resize(cut.size() - 2);
    CArchive in(cut);
    SRunFields read;
    EXPECT_THROW(SerializeFieldRun(in, 3, read, kRunRows, RUN_FIRST), CArchiveException);
}
