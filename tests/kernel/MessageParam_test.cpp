/*
 * Pins how CMessageParam turns typed values into text and back, and how it copies and archives
 * them. A parameter holds a type word and a value text; the value setters write both, while the
 * readers parse the text whatever the type word says. The changed flag comes from comparing texts,
 * so two different floats can count as the same value. Lists and sub-messages are built on the
 * same class, and the archive cases write records by hand to fix their layout.
 */
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

// Floats are written with six decimals and doubles with ten, so 0.1000001f loses its last digit
// and becomes "0.100000". A nonzero bool such as 7 becomes "TRUE".
TEST(CMessageParam, TypedSettersWriteTheirTextForms)
{
    // One parameter goes through all rows, so a setter has to replace both the type and the text
    // that the row before it left.
    CMessageParam p;
    struct
    {
        void (*set)(CMessageParam&);
        const char* pszType;
        const char* pszText;
    } const aCases[] = {
        {[](CMessageParam& q) { q.SetInt(-42); }, "INTEGER", "-42"},
        {[](CMessageParam& q) { q.SetFloat(2.5f); }, "FLOAT", "2.500000"},
        {[](CMessageParam& q) { q.SetFloat(0.1000001f); }, "FLOAT", "0.100000"},
        {[](CMessageParam& q) { q.SetDouble(2.5); }, "DOUBLE", "2.5000000000"},
        {[](CMessageParam& q) { q.SetDouble(-1.0 / 3.0); }, "DOUBLE", "-0.3333333333"},
        {[](CMessageParam& q) { q.SetBool(7); }, "BOOL", "TRUE"},
        {[](CMessageParam& q) { q.SetBool(0); }, "BOOL", "FALSE"},
        {[](CMessageParam& q) { q.SetString("a b 1"); }, "STRING", "a b 1"},
    };
    // The SetString row has to stay last: the checks after the loop expect its text "a b 1" to be
    // still in the parameter.
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        c.set(p);
        EXPECT_EQ(p.GetType(), c.pszType);
        EXPECT_EQ(p.GetString(), c.pszText);
    }
    p.SetVariable(); // the type only
    EXPECT_EQ(p.GetType(), "VARIABLE");
    EXPECT_EQ(p.GetString(), "a b 1");
}

// The integer, float and string setters compare the new text with the stored one and set the flag
// to 1 or 0 accordingly. The flag is not sticky: a second SetInt(5) clears it again.
TEST(CMessageParam, ChangedFlagDescribesTheLastTypedAssignment)
{
    CMessageParam p;
    EXPECT_EQ(p.IsChanged(), 0);
    p.SetInt(5);
    EXPECT_EQ(p.IsChanged(), 1); // from the empty text
    p.SetInt(5);
    EXPECT_EQ(p.IsChanged(), 0);
    p.SetFloat(0.1f);
    EXPECT_EQ(p.IsChanged(), 1);
    p.SetFloat(0.1000001f); // "0.100000" both times
    EXPECT_EQ(p.IsChanged(), 0);

    // SetBool stores its text but leaves the flag alone, so the 1 from SetString("x") survives it.
    // The next SetString then compares with the "FALSE" that SetBool wrote, finds no difference
    // and clears the flag.
    CMessageParam b;
    b.SetString("x"); // changed 1
    b.SetBool(0);     // FALSE; flag untouched
    EXPECT_EQ(b.IsChanged(), 1);
    b.SetString("FALSE"); // same text: 0
    EXPECT_EQ(b.IsChanged(), 0);
    b.SetBool(1); // TRUE, flag still untouched
    EXPECT_EQ(b.IsChanged(), 0);
}

// An owner that keeps a FLOAT value beside its message steps it as the text would: every value
// reads back through FloatAsRead as it reads back through its text, ties, signs, tiny and huge
// values, infinities and NaN alike, and so does every value of a long countdown.
TEST(CMessageParam, FloatAsReadIsWhatTheTextReadsAs)
{
    const float fInf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.0078125f,
                                 -0.0078125f,
                                 0.0000005f,
                                 -0.0000005f,
                                 0.000001f,
                                 1e-30f,
                                 -1e-30f,
                                 0.1f,
                                 29.9f,
                                 8388607.5f,
                                 1e20f,
                                 -3e38f,
                                 fInf,
                                 -fInf,
                                 std::numeric_limits<float>::quiet_NaN()};
    // Odd multiples of 1/128 are exact in binary and have seven decimals ending in 5: 1/128 is
    // 0.0078125, halfway between two six-decimal texts. Even k would give no tie, as 2/128 is
    // 0.015625.
    for (int k = 1; k < 64; k += 2)
        values.push_back(static_cast<float>(k) / 128.0f); // exact ties at the sixth decimal
    float t = 30.0f;
    // Counts down from 30 in steps of 0.1 and feeds the rounded value back in, as an owner of a
    // timer value would. 400 steps end near -10, so the run also crosses zero. The unrounded t -
    // 0.1f is what gets tested; t itself moves on only after the push.
    for (int i = 0; i < 400; ++i, t = CMessageParam::FloatAsRead(t - 0.1f))
        values.push_back(t - 0.1f);
    CMessageParam p;
    for (const float f : values)
    {
        SCOPED_TRACE(f);
        p.SetFloat(f);
        // The long way round: float to six-decimal text, text to double, double to float.
        // FloatAsRead has to give the same result directly. For infinity that is 0, because the
        // text "inf" has no digit to read.
        const float fText = static_cast<float>(p.GetDouble());
        const float fKept = CMessageParam::FloatAsRead(f);
        // Compares the bits instead of using ==, which would treat 0.0f and -0.0f as equal and so
        // miss a lost sign.
        EXPECT_EQ(std::memcmp(&fText, &fKept, sizeof fText), 0) << fText << " vs " << fKept;
    }
}

// A FLOAT value's text is "%f" of the float for every float: signs (a negative value that rounds
// to nothing keeps its minus), ties at the sixth decimal, tiny, huge and not-finite values, and
// a sweep over the whole range of bit patterns.
TEST(CMessageParam, FloatTextIsPrintfFixedOfEveryFloat)
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.0078125f,
                                 -0.0078125f,
                                 0.0000005f,
                                 -0.0000004f,
                                 0.000001f,
                                 1e-30f,
                                 -1e-45f,
                                 0.1f,
                                 -29.9f,
                                 8388607.5f,
                                 9.2e12f,
                                 -9.3e12f,
                                 1e20f,
                                 -3.4e38f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int k = 1; k < 256; k += 2)
        values.push_back(static_cast<float>(k) / 128.0f); // exact ties at the sixth decimal
    // Visits about 214,600 bit patterns spread over all 32-bit values. The counter must be wider
    // than 32 bits: a 32-bit one would wrap round and never exceed the limit, so the loop would
    // not end.
    for (std::uint64_t u = 0; u <= 0xFFFFFFFFu; u += 20011u)
    {
        float f = 0.0f;
        const auto nBits = static_cast<std::uint32_t>(u);
        // Copies the bit pattern unchanged into the float. A cast of the number would convert its
        // value instead and never produce NaNs or tiny values.
        std::memcpy(&f, &nBits, sizeof f);
        values.push_back(f);
    }
    CMessageParam p;
    for (const float f : values)
    {
        // Large enough for the longest result: a sign, 39 digits for the greatest float, the
        // point, six decimals and the final zero byte make 48 characters.
        char aText[64];
        std::snprintf(aText, sizeof aText, "%f", static_cast<double>(f));
        p.SetFloat(f);
        if (p.GetString() != aText) // one line per difference, not a trace per value
            ADD_FAILURE() << "SetFloat(" << f << ") wrote " << p.GetString() << ", \"%f\" "
                          << aText;
    }
}

// The number readers skip leading blanks, take the longest start of the text that fits and ignore
// the rest. "  -7.5e1x" is -7 as an integer, which stops at the point, and -75 as a double, which
// also takes the exponent. An integer too large is held at 2147483647, and an exponent without
// digits is dropped, so "2e" is 2. GetBool accepts exactly "TRUE", with no other case and no
// trailing blank.
TEST(CMessageParam, LenientReadersIgnoreTheType)
{
    struct
    {
        const char* pszText;
        int nInt;
        double dDouble;
        int bBool;
    } const aCases[] = {
        {"12abc", 12, 12.0, 0},
        {"  -7.5e1x", -7, -75.0, 0},
        {"+3", 3, 3.0, 0},
        {"abc", 0, 0.0, 0},
        {"", 0, 0.0, 0},
        {"TRUE", 0, 0.0, 1},
        {"true", 0, 0.0, 0},
        {"TRUE ", 0, 0.0, 0},
        {"99999999999", 2147483647, 99999999999.0, 0},
        {"1e-400", 1, 0.0, 0}, // too small to hold: 0, not infinity
        {"-.5", 0, -0.5, 0},
        {"2e", 2, 2.0, 0},
        {"inf", 0, 0.0, 0}, // no digit: nothing fits
        {"0x10", 0, 0.0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        CMessageParam p;
        p.SetString(c.pszText);
        EXPECT_EQ(p.GetInt(), c.nInt);
        EXPECT_DOUBLE_EQ(p.GetDouble(), c.dDouble);
        EXPECT_EQ(p.GetBool(), c.bBool);
    }
}

// Type words are matched with their exact case. A refused word returns 0 and leaves the earlier
// type in place, which is why an INTEGER is set first.
TEST(CMessageParam, SetTypeAcceptsOnlyTheTypeWords)
{
    CMessageParam p;
    p.SetInt(1);
    EXPECT_EQ(p.SetType("Integer"), 0);
    EXPECT_EQ(p.GetType(), "INTEGER");
    EXPECT_EQ(p.SetType("SUBMESSAGE"), 1);
    EXPECT_EQ(p.GetType(), "SUBMESSAGE");
}

// GetSubMessage builds a message object on each call and returns it in a smart pointer, so the
// caller owns the result. A parameter of another type, such as the INTEGER here, gives nullptr.
TEST(CMessageParam, SubMessagesAreNewEachTime)
{
    CMessageParam n;
    n.SetInt(3);
    EXPECT_EQ(n.GetSubMessage(), nullptr);

    CMessage inner;
    inner.SetCommand("AddBox");
    inner.SetIntParam("Count", 2);
    CMessageParam p;
    ASSERT_TRUE(p.SetSubMessage(&inner));
    auto a = p.GetSubMessage();
    auto b = p.GetSubMessage();
    // Stops the test if either pointer is null, because both are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetCommand(), "AddBox");
    EXPECT_EQ(b->GetIntParam("Count"), 2);
}

// Item names live only in memory: a copy keeps them, but the archive record leaves them out, so
// after reading the items can be told apart only by their order.
TEST(CMessageParam, ListsCopyWithNamesAndArchiveWithout)
{
    CMessageParam list;
    // Items are created with new and handed to the list, which takes them over; the test must not
    // delete them.
    auto* x = new CMessageParam;
    x->SetInt(1);
    auto* y = new CMessageParam;
    y->SetString("two");
    list.AddListItem("X", x);
    list.AddListItem("Y", y);

    CMessageParam copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetListCount(), 2);
    // GetNextItem returns the item at the position and moves the position on. It becomes 0 after
    // the last item, which is how a walk through the list ends.
    MessagePos pos = copy.GetFirstItemPosition();
    EXPECT_EQ(copy.GetNextItem(pos)->GetItemName(), "X");
    EXPECT_EQ(copy.GetNextItem(pos)->GetItemName(), "Y");
    EXPECT_EQ(pos, 0u);

    CArchive out;
    copy.Serialize(out);
    // An archive made from a buffer reads, while a default one writes. The same Serialize call
    // serves both directions.
    CArchive in(out.GetBuffer());
    CMessageParam read;
    read.Serialize(in);
    EXPECT_EQ(read.GetType(), "LIST");
    ASSERT_EQ(read.GetListCount(), 2);
    pos = read.GetFirstItemPosition();
    const CMessageParam* r1 = read.GetNextItem(pos);
    const CMessageParam* r2 = read.GetNextItem(pos);
    EXPECT_EQ(r1->GetItemName(), "");
    EXPECT_EQ(r1->GetType(), "INTEGER");
    EXPECT_EQ(r1->GetString(), "1");
    EXPECT_EQ(r2->GetType(), "STRING");
    EXPECT_EQ(r2->GetString(), "two");
}

// A copy goes after the items the target already holds and leaves the target's changed flag;
// a parameter made a list keeps the value text it had.
TEST(CMessageParam, CopyAppendsAfterExistingItemsAndLeavesTheChangedFlag)
{
    CMessageParam source;
    source.SetString("old"); // changed 1
    auto* pItem = new CMessageParam;
    pItem->SetDouble(2.5);
    // Turns the STRING parameter into a LIST without touching its text or its changed flag.
    EXPECT_EQ(source.AddListItem("B", pItem), 1);
    EXPECT_EQ(source.GetType(), "LIST");
    EXPECT_EQ(source.GetString(), "old");
    EXPECT_EQ(source.IsChanged(), 1);

    CMessageParam target;
    auto* pFirst = new CMessageParam;
    pFirst->SetInt(7);
    target.AddListItem("A", pFirst);
    // Makes the type INTEGER again while item "A" stays in the list. The repeated SetInt brings
    // the flag to 0, so that a flag wrongly copied from the source, where it is 1, would be
    // noticed.
    target.SetInt(1);
    target.SetInt(1); // changed 0
    target.CopyFrom(source);
    EXPECT_EQ(target.GetType(), "LIST");
    EXPECT_EQ(target.GetString(), "old");
    EXPECT_EQ(target.IsChanged(), 0);
    ASSERT_EQ(target.GetListCount(), 2);
    MessagePos pos = target.GetFirstItemPosition();
    const CMessageParam* p1 = target.GetNextItem(pos);
    const CMessageParam* p2 = target.GetNextItem(pos);
    EXPECT_EQ(p1->GetItemName(), "A");
    EXPECT_EQ(p1->GetInt(), 7);
    EXPECT_EQ(p2->GetItemName(), "B");
    EXPECT_EQ(p2->GetType(), "DOUBLE");
    EXPECT_EQ(p2->GetString(), "2.5000000000");
    EXPECT_NE(p2, pItem); // a copy: the source keeps its own
}

TEST(CMessageParam, ArchiveReadsAnyVersionWordAlike)
{
    // The record has one layout: reading passes over its version word without looking at it.
    for (const std::int32_t nWord : {0, 1, 2, 9})
    {
        SCOPED_TRACE(nWord);
        CArchive out;
        // The fields are, in order: version word, value text, type word, changed flag and item
        // count. Here the flag is 1 and one item follows.
        out << nWord << std::string("") << std::string("LIST") << std::int32_t(1)
            << std::int32_t(1);
        // The item comes straight after the count and uses the same layout, with no name in it. It
        // has no items of its own.
        out << nWord << std::string("42") << std::string("INTEGER") << std::int32_t(0)
            << std::int32_t(0);
        CArchive in(out.GetBuffer());
        CMessageParam p;
        ASSERT_NO_THROW(p.Serialize(in));
        EXPECT_EQ(p.GetType(), "LIST");
        EXPECT_EQ(p.IsChanged(), 1);
        ASSERT_EQ(p.GetListCount(), 1);
        MessagePos pos = p.GetFirstItemPosition();
        const CMessageParam* pItem = p.GetNextItem(pos);
        EXPECT_EQ(pItem->GetType(), "INTEGER");
        EXPECT_EQ(pItem->GetInt(), 42);
        // Nothing may be left over, which shows that reading consumed the list and its item to the
        // last byte.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST(CMessageParam, ArchiveRefusesAHugeItemCount)
{
    CArchive out;
    // Announces 2147483647 items although no bytes follow the count, so reading must end in a
    // CArchiveException.
    out << std::int32_t(1) << std::string("") << std::string("LIST") << std::int32_t(0)
        << std::int32_t(0x7FFFFFFF);
    CArchive in(out.GetBuffer());
    CMessageParam p;
    EXPECT_THROW(p.Serialize(in), CArchiveException);
}
