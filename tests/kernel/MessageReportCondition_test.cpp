/*
 * Exercises a condition made of a parameter name, an operator and a comparison value, evaluated
 * against a watched parameter that is bound by pointer. The type of the watched parameter decides
 * how both sides are compared, and without a binding the result is 0. The same condition is also
 * taken through its text form, its archive record and a copy, each of which carries a different
 * part of its state.
 */
#include "kernel/MessageReportCondition.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Setter = std::function<void(CMessageParam&)>;
// Returns a function that remembers n and applies it later, so one table can hold values of
// different types and use them on new parameters.
Setter Int(int n)
{
    return [n](CMessageParam& p) { p.SetInt(n); };
}
// Keeps only the pointer, so the characters must outlive the returned function. String literals
// do.
Setter Str(const char* s)
{
    return [s](CMessageParam& p) { p.SetString(s); };
}
Setter Bool(int b)
{
    return [b](CMessageParam& p) { p.SetBool(b); };
}
Setter Flt(float f)
{
    return [f](CMessageParam& p) { p.SetFloat(f); };
}
// Kept apart from Flt because the type changes the stored text: 0.3 is "0.3000000000" as a DOUBLE
// but "0.300000" as a FLOAT.
Setter Dbl(double d)
{
    return [d](CMessageParam& p) { p.SetDouble(d); };
}
} // namespace

// The watched side sets the rule. A FLOAT 0.3 equals a DOUBLE 0.3 because both are taken as
// floats, but a watched DOUBLE 0.1234567891 is compared in full with the 0.123457 that the FLOAT's
// text holds, and differs.
TEST(CMessageReportCondition, ComparesByTheWatchedValuesType)
{
    struct
    {
        Setter watched;
        const char* pszOp;
        Setter value;
        int bExpected;
    } const aCases[] = {
        {Int(7), "==", Int(7), 1},
        {Int(7), "<", Int(7), 0},
        {Int(7), "<=", Int(7), 1},
        {Int(7), "!=", Int(8), 1},
        {Int(9), ">", Str("8zzz"), 1}, // the value is read as an integer
        {Str("ABC"), "<", Str("ABD"), 1},
        {Str("AB"), "<", Str("ABC"), 1},         // a prefix is smaller
        {Str("\xE3\x81\x82"), ">", Str("z"), 1}, // bytes compare unsigned
        {Bool(1), ">", Bool(0), 1},
        {Flt(0.3f), "==", Flt(0.3f), 1},
        {Flt(0.3f), "==", Dbl(0.3), 1},                // both rounded to single precision
        {Dbl(0.1234567891), "==", Flt(0.1234567f), 0}, // "0.123457" is not it
        {Dbl(1.5), ">=", Dbl(1.5), 1},
        {Int(1), "=", Int(1), 0}, // unknown operator: always FALSE
    };
    int i = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(i++);
        CMessageParam watched, value;
        c.watched(watched);
        c.value(value);
        CMessageReportCondition cond;
        cond.SetParamName("V");
        cond.SetOperator(c.pszOp);
        cond.SetValue(value);
        // The condition refers to the watched parameter itself, so that parameter has to live at
        // least until Evaluate is called.
        cond.SetWatchedValue(&watched);
        EXPECT_EQ(cond.Evaluate(), c.bExpected);
    }
}

TEST(CMessageReportCondition, ListValueAgainstIntegerReadsTheListText)
{
    CMessageParam watched;
    watched.SetInt(0);
    CMessageParam list;
    // Makes the parameter a LIST. Its items play no part in the comparison, which reads only the
    // list's own value text.
    list.AddListItem("a", new CMessageParam);
    CMessageReportCondition cond;
    cond.SetOperator("==");
    cond.SetValue(list);
    cond.SetWatchedValue(&watched);
    EXPECT_EQ(cond.Evaluate(), 1); // the LIST's value text is empty: 0
}

TEST(CMessageReportCondition, UntypedOrUnboundWatchedValueIsFalse)
{
    CMessageReportCondition cond;
    EXPECT_EQ(cond.SetOperator("EveryChange"), 1);
    EXPECT_EQ(cond.Evaluate(), 0); // unbound
    CMessageParam watched;
    // Bound once and then changed from outside: the later SetInt calls are seen through the
    // pointer without binding again.
    cond.SetWatchedValue(&watched);
    EXPECT_EQ(cond.Evaluate(), 0); // no type yet
    watched.SetInt(4);
    EXPECT_EQ(cond.Evaluate(), 1); // EveryChange reads the changed flag
    watched.SetInt(4);
    EXPECT_EQ(cond.Evaluate(), 0);
    // The result 0 is the only sign that the operator is unknown, since the word is kept
    // regardless.
    EXPECT_EQ(cond.SetOperator("="), 0);
    EXPECT_EQ(cond.GetOperator(), "="); // stored anyway
}

TEST(CMessageReportCondition, TextFormRoundTripAndTruncation)
{
    CMessageReportCondition cond;
    cond.SetParamName("Power 2");
    cond.SetOperator("!=");
    CMessageParam v;
    v.SetBool(1);
    cond.SetValue(v);
    const std::string strText = cond.ToText();
    // Each field is preceded by its length in three columns: 7 for "Power 2", 2 for "!=" and 6 for
    // the value, which is a two-column type code and "TRUE". The lengths are what allow a name to
    // contain blanks.
    EXPECT_EQ(strText, "  7Power 2  2!=  6 1TRUE");

    CMessageReportCondition read;
    EXPECT_EQ(read.FromText(strText), 1);
    EXPECT_EQ(read.GetParamName(), "Power 2");
    EXPECT_EQ(read.GetOperator(), "!=");
    EXPECT_EQ(read.GetValue().GetType(), "BOOL");
    EXPECT_EQ(read.GetValueType(), "BOOL");

    // Cuts the text at every length short of the whole, from empty to one byte missing. All of
    // these must be refused.
    for (std::size_t n = 0; n < strText.size(); ++n)
    {
        SCOPED_TRACE(n);
        CMessageReportCondition partial;
        EXPECT_EQ(partial.FromText(std::string_view(strText).substr(0, n)), 0);
    }

    // A comparison value of 1000 bytes or more does not fit "%3d": no text at all.
    CMessageReportCondition big;
    CMessageParam s;
    s.SetString(std::string(998, 'x')); // value text "%2d" code + 998 = 1000 bytes
    big.SetValue(s);
    std::string strOut;
    EXPECT_FALSE(big.AppendText(strOut));
    EXPECT_EQ(big.ToText(), "");
}

TEST(CMessageReportCondition, RecordHoldsVersionTypeWordNameOperatorAndValue)
{
    // A condition as a subscriber's text gives it: the type word comes with it.
    CMessageReportCondition cond;
    CMessageParam five;
    five.SetInt(5);
    cond.SetParamName("Count");
    cond.SetOperator(">=");
    cond.SetValue(five);
    CMessageReportCondition fromText;
    ASSERT_EQ(fromText.FromText(cond.ToText()), 1);
    ASSERT_EQ(fromText.GetValueType(), "INTEGER");

    CArchive out;
    fromText.Serialize(out);
    CArchive expected;
    // Written by hand to fix the field order. The comparison value follows as a complete parameter
    // record of its own.
    expected << std::int32_t(1) << std::string("INTEGER") << std::string("Count")
             << std::string(">=");
    CMessageParam value;
    // CopyFrom leaves the changed flag of the new parameter at 0, and that flag is part of the
    // record. The bytes match only if the condition's value also carries 0.
    value.CopyFrom(fromText.GetValue());
    value.Serialize(expected);
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());

    // Read back with any version word: every field returns, the binding does not.
    for (const std::int32_t nWord : {1, 0, 9})
    {
        SCOPED_TRACE(nWord);
        std::vector<std::uint8_t> aBytes = out.GetBuffer();
        // The version word is the first thing in the record, so it can be overwritten in place
        // while the rest stays the same.
        std::memcpy(aBytes.data(), &nWord, sizeof nWord);
        CArchive in(aBytes);
        CMessageReportCondition read;
        read.Serialize(in);
        EXPECT_EQ(read.GetValueType(), "INTEGER");
        EXPECT_EQ(read.GetParamName(), "Count");
        EXPECT_EQ(read.GetOperator(), ">=");
        EXPECT_EQ(read.GetValue().GetType(), "INTEGER");
        EXPECT_EQ(read.GetValue().GetInt(), 5);
        // The watched pointer is not archived, so a condition that was read back must be bound
        // again before it can be true.
        EXPECT_EQ(read.GetWatchedValue(), nullptr);
        CArchive again;
        read.Serialize(again);
        EXPECT_EQ(again.GetBuffer(), out.GetBuffer()) << "written again as version 1";
    }

    // A copy takes name, operator and value, neither the type word nor the binding.
    CMessageParam watched;
    watched.SetInt(6);
    fromText.SetWatchedValue(&watched);
    CMessageReportCondition copy;
    EXPECT_EQ(copy.CopyFrom(fromText), &copy);
    EXPECT_EQ(copy.GetParamName(), "Count");
    EXPECT_EQ(copy.GetOperator(), ">=");
    EXPECT_EQ(copy.GetValue().GetInt(), 5);
    EXPECT_EQ(copy.GetValueType(), "");
    EXPECT_EQ(copy.GetWatchedValue(), nullptr);
    // Still unbound, so the result is 0 even though name, operator and value are complete.
    EXPECT_EQ(copy.Evaluate(), 0);
    copy.SetWatchedValue(&watched);
    EXPECT_EQ(copy.Evaluate(), 1); // 6 >= 5
}
