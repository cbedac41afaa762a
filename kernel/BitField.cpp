/*
 * Reads, sets and clears single bits of a 32-bit value; GetBit and ToBitText stop at the width
 * code's count, while the free functions accept bits 0 to 31.
 */
#include "kernel/BitField.h"

#include "platform/Safeguards.h"

int CBitField::GetBitCount() const
{
    switch (m_nWidthCode)
    {
    case 1:
        return 8;
    case 2:
        return 16;
    case 3:
    case 4:
        return 32;
    default:
        return 0;
    }
}

int CBitField::GetBit(int n) const
{
    // A negative n passes this test and is turned away by TestBit.
    return n < GetBitCount() ? TestBit(m_nValue, n) : 0;
}

std::string CBitField::ToBitText() const
{
    std::string strText;
    // Width code 1 and value 5 give "00000101"; an unknown code gives an empty text.
    for (int n = GetBitCount() - 1; n >= 0; --n)
        strText += GetBit(n) ? '1' : '0';
    return strText;
}

std::int32_t SetBit(std::int32_t nValue, int n)
{
    if (n < 0 || n > 31)
        return nValue;
    // Shifting as unsigned keeps bit 31 well defined: setting it in 0 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) | (1u << n));
}

std::int32_t ClearBit(std::int32_t nValue, int n)
{
    if (n < 0 || n > 31)
        return nValue;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) & ~(1u << n));
}

int TestBit(std::int32_t nValue, int n)
{
    if (n < 0 || n > 31)
        return 0;
    return static_cast<int>((static_cast<std::uint32_t>(nValue) >> n) & 1u);
}
