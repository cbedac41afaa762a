#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One entry of a rack cell's virtual stock: a name with four values.
class CVirtualZaikoInfo : public CObject
{
    DECLARE_SERIAL(CVirtualZaikoInfo)
public:
    CVirtualZaikoInfo() { Init(); }
    // Record: version, name, values 1 to 4; a version 1 record ends after value 3 and leaves
    // value 4 as it is; a record newer than version 2 is an archive error.
    void Serialize(CArchive& ar) override;

    virtual void Init();
    virtual void SetInfo(const std::string& strName, int a, int b, int c, int d);
    virtual void GetInfo(std::string& strName, int* pA, int* pB, int* pC, int* pD) const;
    const std::string& GetName() const { return m_strName; }

private:
    std::string m_strName;
    std::int32_t m_nValues[4] = {};
    std::int32_t m_nVersion = 2;
};

// A stock table entry with two texts and two numbers, kept as it is read.
class CZaikoTable : public CObject
{
    DECLARE_SERIAL(CZaikoTable)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strText1, m_strText2;
    std::int32_t m_nNumber1 = 0, m_nNumber2 = 0;
    std::int32_t m_nVersion = 1;
};

// Fixed-width records. A layout holds the field count n, then the n field widths, then the total
// record length: n + 2 entries at least, or the layout is refused. Fields are cut in bytes.
//
// Splits a record into n + 2 entries: the record's length in decimal, the n fields, an empty
// last entry. False (and an empty array) when the layout is short or the length differs from the
// layout's total; with bClearOnly the array is only emptied.
bool SplitFixedWidth(const std::string& strText, std::span<const unsigned> layout,
                     std::vector<std::string>& fields, bool bClearOnly = false);
// Joins entries 1 to n; false when the array does not hold exactly n + 2 entries or the layout
// is short.
bool JoinFixedWidth(const std::vector<std::string>& fields, std::span<const unsigned> layout,
                    std::string& strOut);
// Sizes the array to n + 2 entries: n and the total in decimal at the ends, each field its width
// in blanks when bBlanks is set (otherwise the fields keep what they held). False for a short
// layout.
bool MakeFixedWidthArray(std::span<const unsigned> layout, std::vector<std::string>& fields,
                         bool bBlanks);
std::string RepeatText(int nCount, const std::string& strText);
