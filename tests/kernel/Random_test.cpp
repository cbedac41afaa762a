/*
 * Exercises a bank of random generators that are selected by number, held in one CRandom object
 * and stored together in one 2860-byte record. Selecting a generator seeds it and at once makes
 * one draw, so GetLastValue already holds the first value and the next Draw gives the second. Save
 * and Load pass the whole bank through an archive, while PutInt and GetInt change or read single
 * words of the record at fixed offsets. The tests combine these to check sequences, seeding,
 * record layout and the refusal of damaged records.
 */
#include "kernel/Random.h"
#include "platform/Archive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Several generators XOR their seed with this, which lets a test choose the starting state: seed
// SEED_MASK gives state 0 and SEED_MASK ^ 1 gives state 1.
constexpr std::uint32_t SEED_MASK = 123459876u;

std::vector<std::uint8_t> Save(CRandom& r)
{
    CArchive ar;
    r.Serialize(ar);
    return ar.GetBuffer();
}

// Takes its own copy of the bytes and moves it into the archive. An archive built from bytes
// loads, whereas the empty one in Save stores.
void Load(CRandom& r, std::vector<std::uint8_t> aBytes)
{
    CArchive ar(std::move(aBytes));
    r.Serialize(ar);
}

// Writes the low byte first, as the record does: 521 (0x209) becomes 09 02 00 00. The offset is
// not checked, so nOffset + 3 must lie inside the vector.
void PutInt(std::vector<std::uint8_t>& a, std::size_t nOffset, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        a[nOffset + i] = static_cast<std::uint8_t>(n >> (8 * i));
}

std::uint32_t GetInt(const std::vector<std::uint8_t>& a, std::size_t nOffset)
{
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(a[nOffset + i]) << (8 * i);
    return n;
}

// Asks about the numbers 0 to 101 in ascending order, because the table also has entries, such as
// seed routines, that cannot be drawn from.
std::vector<int> AllGenerators()
{
    std::vector<int> a;
    for (int n = 0; n < 102; ++n)
        if (CRandom::IsDrawable(n))
            a.push_back(n);
    return a;
}
} // namespace

TEST(CRandom, StartsWithGeneratorZeroSeeded99999)
{
    CRandom r;
    EXPECT_EQ(r.GetCurrentGenerator(), 0);
    const std::uint32_t nState = (99999u ^ SEED_MASK) * 69069u;
    // An exact comparison works because 1/4294967296 is a power of two, so the 32-bit state scales
    // to a double without rounding.
    EXPECT_EQ(r.GetLastValue(), nState * (1.0 / 4294967296.0));
    EXPECT_NEAR(r.GetLastValue(), 0.8514, 1e-4);
    EXPECT_EQ(r.Draw(), static_cast<std::uint32_t>(nState * 69069u) * (1.0 / 4294967296.0));
}

TEST(CRandom, GeneratorsGiveTheirKnownFirstValues)
{
    CRandom r;
    // Wichmann-Hill seeded with 0 starts from 22820, 21556, 12916.
    ASSERT_TRUE(r.SelectGenerator(8, 0));
    // The three states step to 12464, 10178 and 27788. Their fractions add up to about 1.665, and
    // taking off the whole part leaves about 0.665. The order of the additions matters, since
    // floating-point sums depend on it and the comparison is exact.
    double x = (12916u * 170u % 30323u) * (1.0 / 30323.0);
    x += (21556u * 172u % 30307u) * (1.0 / 30307.0);
    x += (22820u * 171u % 30269u) * (1.0 / 30269.0);
    EXPECT_EQ(r.GetLastValue(), x >= 2.0 ? x - 2.0 : x >= 1.0 ? x - 1.0 : x);

    // Small generator 0 seeded with 0: state 2340, first draw 248.
    ASSERT_TRUE(r.SelectGenerator(34, 0));
    EXPECT_EQ(r.GetLastValue(), 248 * (1.0 / 6075.0));

    // Park-Miller whose seeded state is 0 returns 1.0 for ever.
    for (int n : {9, 10, 11})
    {
        // The seed cancels against the mask to 0, and a multiplicative generator cannot leave
        // state 0.
        ASSERT_TRUE(r.SelectGenerator(n, static_cast<int>(SEED_MASK)));
        EXPECT_EQ(r.GetLastValue(), 1.0);
        EXPECT_EQ(r.Draw(), 1.0);
        EXPECT_EQ(r.Draw(), 1.0);
    }

    // The minimal standard generator from state 1 reaches 1043618065 after 10000 steps, and
    // its 48271 variant 399268537.
    ASSERT_TRUE(r.SelectGenerator(9, static_cast<int>(SEED_MASK ^ 1u)));
    double d = r.GetLastValue();
    // Selecting already made step 1, so the loop starts at 1 and adds the other 9999.
    for (int i = 1; i < 10000; ++i)
        d = r.Draw();
    EXPECT_EQ(d, 1043618065 * (1.0 / 2147483647.0));
    ASSERT_TRUE(r.SelectGenerator(10, static_cast<int>(SEED_MASK ^ 1u)));
    for (int i = 1; i < 10000; ++i)
        d = r.Draw();
    EXPECT_EQ(d, 399268537 * (1.0 / 2147483647.0));
}

TEST(CRandom, EveryGeneratorDrawsInTheUnitInterval)
{
    CRandom r;
    for (int n : AllGenerators())
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(r.SelectGenerator(n, 4711));
        double dSum = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            const double d = r.Draw();
            ASSERT_GE(d, 0.0);
            ASSERT_LE(d, 1.0);
            dSum += d;
        }
        // The mean of 2000 uniform draws has a standard deviation of about 0.0065, so this
        // tolerance is more than seven of them wide.
        EXPECT_NEAR(dSum / 2000, 0.5, 0.05); // far from a stuck or broken sequence
    }
}

TEST(CRandom, SelectionAcceptsOnlyDrawRoutines)
{
    CRandom r;
    ASSERT_TRUE(r.SelectGenerator(16, 5));
    const double dLast = r.GetLastValue();
    // The numbers -1, 102 and 100000 lie outside the table; the others are entries that cannot be
    // drawn from. A refusal must leave both the selection and the last value as they were.
    for (int n : {-1, 17, 20, 33, 68, 101, 102, 100000})
    {
        EXPECT_FALSE(r.SelectGenerator(n, 5)) << n;
        EXPECT_EQ(r.GetCurrentGenerator(), 16);
        EXPECT_EQ(r.GetLastValue(), dLast);
    }
    EXPECT_EQ(AllGenerators().size(), 51u);
    // Reselecting reseeds: the sequence starts afresh.
    ASSERT_TRUE(r.SelectGenerator(7, 99));
    const double d1 = r.Draw(), d2 = r.Draw();
    ASSERT_TRUE(r.SelectGenerator(7, 99));
    EXPECT_EQ(r.Draw(), d1);
    EXPECT_EQ(r.Draw(), d2);
}

TEST(CRandom, ArchiveRoundTripContinuesEverySequence)
{
    for (int n : AllGenerators())
    {
        SCOPED_TRACE(n);
        CRandom r;
        ASSERT_TRUE(r.SelectGenerator(n, 12345 + n));
        for (int i = 0; i < 600; ++i) // past an M-sequence refresh and the subtractive wrap
            r.Draw();
        const std::vector<std::uint8_t> aBytes = Save(r);
        ASSERT_EQ(aBytes.size(), 2860u);

        // Starts as a new bank, so the equal draws below have to come from the loaded state.
        CRandom copy;
        Load(copy, aBytes);
        EXPECT_EQ(copy.GetCurrentGenerator(), n);
        EXPECT_EQ(copy.GetLastValue(), r.GetLastValue());
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(copy.Draw(), r.Draw()) << i;
    }
}

TEST(CRandom, RecordKeepsTableEdgesAndReadsAnyVersionWordAlike)
{
    CRandom r;
    ASSERT_TRUE(r.SelectGenerator(14, 3));
    const std::vector<std::uint8_t> aSaved = Save(r);
    EXPECT_EQ(GetInt(aSaved, 0), 1u);
    EXPECT_EQ(GetInt(aSaved, 36), 521u);  // M-sequence end
    EXPECT_EQ(GetInt(aSaved, 2436), 56u); // subtractive end
    EXPECT_EQ(GetInt(aSaved, 2848), 14u); // current generator

    // The stored version word has no effect, older or newer.
    for (const std::uint32_t nStored : {0u, 2u, 99u})
    {
        SCOPED_TRACE(nStored);
        std::vector<std::uint8_t> aBytes = aSaved;
        PutInt(aBytes, 0, nStored);
        // Marks words at the edges of both tables. They must survive loading, 200 draws and
        // saving, and the last comparison shows that they do not influence the values generator 14
        // draws.
        PutInt(aBytes, 40 + 521 * 4, 0xDEADBEEF);  // M-sequence word 521
        PutInt(aBytes, 2448, 0x11111111);          // subtractive entry 0
        PutInt(aBytes, 2448 + 56 * 4, 0x22222222); // subtractive entry 56
        CRandom copy;
        Load(copy, aBytes);
        for (int i = 0; i < 200; ++i)
            copy.Draw();
        const std::vector<std::uint8_t> aAgain = Save(copy);
        EXPECT_EQ(GetInt(aAgain, 0), 1u);
        EXPECT_EQ(GetInt(aAgain, 40 + 521 * 4), 0xDEADBEEFu);
        EXPECT_EQ(GetInt(aAgain, 2448), 0x11111111u);
        EXPECT_EQ(GetInt(aAgain, 2448 + 56 * 4), 0x22222222u);
        CRandom same;
        Load(same, aSaved);
        for (int i = 0; i < 200; ++i)
            same.Draw();
        EXPECT_EQ(copy.Draw(), same.Draw());
    }
}

TEST(CRandom, DamagedRecordsAreRefusedAndChangeNothing)
{
    CRandom good;
    ASSERT_TRUE(good.SelectGenerator(12, 77));
    const std::vector<std::uint8_t> aGood = Save(good);

    struct
    {
        const char* pszWhat;
        std::size_t nOffset;
        std::uint32_t nValue;
    } const aCases[] = {
        {"generator number beyond the table", 2848, 102},
        {"a seed routine's number", 2848, 20},
        {"negative generator number", 2848, 0xFFFFFFFFu},
        {"M-sequence position past the table", 32, 600},
        {"M-sequence position at its end", 32, 521},
        {"M-sequence end moved", 36, 400},
        {"subtractive next past the table", 2440, 56},
        {"subtractive partner negative", 2444, 0xFFFFFFF0u},
        {"subtractive end moved", 2436, 9},
        {"zero divisor of the current shuffle", 2156, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::vector<std::uint8_t> aBytes = aGood;
        PutInt(aBytes, c.nOffset, c.nValue);
        CRandom r;
        // A different generator and seed make this bank differ from aGood, so a partly applied
        // load would show in the byte comparison below.
        ASSERT_TRUE(r.SelectGenerator(3, 1));
        const std::vector<std::uint8_t> aBefore = Save(r);
        EXPECT_THROW(Load(r, aBytes), CArchiveException);
        EXPECT_EQ(Save(r), aBefore);
    }

    // A damaged last table value cannot index outside the shuffle table.
    std::vector<std::uint8_t> aBytes = aGood;
    // As a signed number this is -2147483648, and dividing it by generator 12's divisor 67108864
    // would give index -32. The record is still accepted, so the draws themselves have to stay
    // inside the table.
    PutInt(aBytes, 2160, 0x80000000u);
    CRandom r;
    Load(r, aBytes);
    for (int i = 0; i < 100; ++i)
    {
        const double d = r.Draw();
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
    }

    // A truncated record is refused.
    CRandom t;
    std::vector<std::uint8_t> aShort(aGood.begin(), aGood.begin() + 1000);
    EXPECT_THROW(Load(t, aShort), CArchiveException);
}

TEST(CRandom, TravelsAsAnArchiveObjectCreatedByName)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CRandom");
    ASSERT_NE(pClass, nullptr);
    EXPECT_TRUE(pClass->IsVersionable());
    EXPECT_EQ(pClass->GetStoredSchema(), 1u);

    CRandom r;
    ASSERT_TRUE(r.SelectGenerator(13, 2024));
    r.Draw();
    CArchive out;
    out << &r;

    CArchive in(out.GetBuffer());
    CRandom* pRead = nullptr;
    in >> pRead;
    ASSERT_NE(pRead, nullptr);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pRead->Draw(), r.Draw());
    delete pRead;
}

TEST(CRandom, NewBankRecordHoldsOnlyTheSeededGeneratorZero)
{
    // Init clears every state and seeds and draws generator 0 alone; the record of a new bank
    // is therefore all zero apart from these words.
    CRandom r;
    const std::vector<std::uint8_t> aBytes = Save(r);
    ASSERT_EQ(aBytes.size(), 2860u);
    const std::uint32_t nState = (99999u ^ SEED_MASK) * 69069u;
    const double dLast = nState * (1.0 / 4294967296.0);
    // Starting from zeros and filling in the known words makes the comparison cover the whole
    // record, so a stray byte in another state fails it.
    std::vector<std::uint8_t> aExpected(2860, 0);
    PutInt(aExpected, 0, 1);      // version word
    PutInt(aExpected, 4, nState); // generator 0
    PutInt(aExpected, 32, 520);   // M-sequence position
    PutInt(aExpected, 36, 521);   // M-sequence end
    PutInt(aExpected, 2436, 56);  // subtractive end
    PutInt(aExpected, 2440, 0);   // subtractive next
    PutInt(aExpected, 2444, 31);  // subtractive partner
    PutInt(aExpected, 2844, 1);   // flag word
    PutInt(aExpected, 2848, 0);   // current generator
    // The last value is a raw double in the final eight bytes, 2852 to 2859.
    std::memcpy(aExpected.data() + 2852, &dLast, sizeof dLast);
    EXPECT_EQ(aBytes, aExpected);
}

TEST(CRandom, SelectionSeedsOnlyItsGeneratorAndTheRecordShowsIt)
{
    CRandom r;
    ASSERT_TRUE(r.SelectGenerator(3, 42));
    r.Draw();
    // The first generators' states lie one word apart from offset 4, so generator 3 is at 16. The
    // selecting draw and the explicit draw each multiply once, hence the two factors below, with
    // products wrapping modulo 2^32.
    const std::uint32_t nThree = GetInt(Save(r), 4 + 3 * 4);
    EXPECT_EQ(nThree, static_cast<std::uint32_t>((42u ^ SEED_MASK) * 48828125u * 48828125u));

    // Small generator 0 seeded with 0: state 2340, after the selecting draw 248.
    ASSERT_TRUE(r.SelectGenerator(34, 0));
    std::vector<std::uint8_t> aBytes = Save(r);
    EXPECT_EQ(GetInt(aBytes, 2684), 248u);
    EXPECT_EQ(GetInt(aBytes, 2848), 34u);
    EXPECT_EQ(GetInt(aBytes, 4 + 3 * 4), nThree); // the other generators keep their states
    EXPECT_EQ(GetInt(aBytes, 4), (99999u ^ SEED_MASK) * 69069u);

    // Generator 7: the selecting draw refreshes the table and returns word 0; the next draw
    // returns word 1.
    ASSERT_TRUE(r.SelectGenerator(7, 5));
    aBytes = Save(r);
    EXPECT_EQ(GetInt(aBytes, 32), 0u);
    EXPECT_EQ(r.GetLastValue(), GetInt(aBytes, 40) * (1.0 / 4294967296.0));
    // Saving does not advance the sequence, so the word stored at 44 is still the next value.
    EXPECT_EQ(r.Draw(), GetInt(aBytes, 44) * (1.0 / 4294967296.0));
    EXPECT_EQ(GetInt(aBytes, 2684), 248u);
}

TEST(CRandom, ShuffledGeneratorsKeepTheirDivisorsAndFirstTableEntry)
{
    CRandom r;
    ASSERT_TRUE(r.SelectGenerator(12, 8));
    std::vector<std::uint8_t> aBytes = Save(r);
    EXPECT_EQ(GetInt(aBytes, 2156), 67108864u);
    // The value is the entry taken out of the table, kept as the last table value.
    EXPECT_EQ(r.GetLastValue(),
              static_cast<std::int32_t>(GetInt(aBytes, 2160)) * (1.0 / 2147483647.0));
    ASSERT_TRUE(r.SelectGenerator(13, 8));
    aBytes = Save(r);
    // Generator 13 has its own divisor and last table value, 16 bytes behind those of generator
    // 12, so selecting it must not touch the earlier pair.
    EXPECT_EQ(GetInt(aBytes, 2172), 67108862u);
    EXPECT_EQ(GetInt(aBytes, 2156), 67108864u); // generator 12 keeps its divisor
    EXPECT_EQ(r.GetLastValue(),
              static_cast<std::int32_t>(GetInt(aBytes, 2176)) * (1.0 / 2147483563.0));
}
