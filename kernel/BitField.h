#pragma once

#include <cstdint>
#include <string>

// Single bits of a 32-bit value, with a width code that says how many of them count: 1 for 8,
// 2 for 16, 3 and 4 for 32, any other code for none.
class CBitField
{
public:
    explicit CBitField(std::int32_t nValue) { SetValue(nValue); }

    void Reset()
    {
        m_nValue = 0;
        m_nWidthCode = 0;
    }
    void SetValue(std::int32_t nValue)
    {
        m_nWidthCode = 3;
        m_nValue = nValue;
    }
    void SetWidthCode(int nCode) { m_nWidthCode = nCode; }
    int GetBitCount() const;
    // Bit n; 0 outside the counted bits.
    int GetBit(int n) const;
    // One character per counted bit, the most significant first.
    std::string ToBitText() const;

private:
    std::int32_t m_nValue = 0;
    int m_nWidthCode = 0;
};

// The value with bit n set, cleared, or bit n itself; bits outside 0 to 31 leave the value as it
// is (and test 0).
std::int32_t SetBit(std::int32_t nValue, int n);
std::int32_t ClearBit(std::int32_t nValue, int n);
int TestBit(std::int32_t nValue, int n);
