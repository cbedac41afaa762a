#include "kernel/Random.h"

#include "platform/Archive.h"

#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CRandom, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr std::uint32_t SEED_MASK = 123459876u;
constexpr double TWO_POW_M32 = 1.0 / 4294967296.0;
constexpr std::int32_t PM_MODULUS = 2147483647;

constexpr std::uint32_t MUL_MULTIPLIER[7] = {69069u,      1664525u,    39894229u,  48828125u,
                                             1566083941u, 1812433253u, 2110005341u};

struct CParkMiller
{
    std::int32_t a, m, q;
};
constexpr CParkMiller PM_9 = {16807, PM_MODULUS, 127773};
constexpr CParkMiller PM_10 = {48271, PM_MODULUS, 44488};
constexpr CParkMiller PM_11 = {69621, PM_MODULUS, 30845};
constexpr CParkMiller LEC_1 = {40014, 2147483563, 53668};
constexpr CParkMiller LEC_2 = {40692, 2147483399, 52774};

struct CSmallConstants
{
    std::uint32_t im, ia, ic;
};
constexpr CSmallConstants SMALL[34] = {
    {6075, 106, 1283},     {7875, 211, 1663},      {7875, 421, 1663},     {6075, 1366, 1283},
    {6655, 936, 1399},     {11979, 430, 2531},     {14406, 967, 3041},    {29282, 419, 6173},
    {53125, 171, 11213},   {12960, 1741, 2731},    {14000, 1541, 2957},   {21870, 1291, 4621},
    {31104, 625, 6571},    {139968, 205, 29573},   {29282, 1255, 6173},   {81000, 421, 17117},
    {134456, 281, 28411},  {86436, 1093, 18257},   {121500, 1021, 25673}, {259200, 421, 54773},
    {117128, 1277, 24749}, {121500, 2041, 25673},  {312500, 741, 66037},  {145800, 3661, 30809},
    {175000, 2661, 36979}, {233280, 1861, 49297},  {244944, 1597, 51749}, {139968, 3877, 29573},
    {214326, 3613, 45289}, {714025, 1366, 150889}, {134456, 8121, 28411}, {259200, 7141, 54773},
    {233280, 9301, 49297}, {714025, 4096, 150889},
};

// 32-bit wrapping arithmetic on signed states, as the generators define it.
std::int32_t Wrap(std::uint32_t n)
{
    return static_cast<std::int32_t>(n);
}

// a x state - (state div q) x m in wrapping 32-bit arithmetic (division towards zero); a result
// of 0 or below gets m added. For a state in 1 to m - 1 this is (a x state) mod m.
std::int32_t ParkMillerStep(const CParkMiller& pm, std::int32_t nState)
{
    const std::int32_t nDiv = nState / pm.q;
    std::int32_t n = Wrap(static_cast<std::uint32_t>(pm.a) * static_cast<std::uint32_t>(nState) -
                          static_cast<std::uint32_t>(nDiv) * static_cast<std::uint32_t>(pm.m));
    if (n <= 0)
        n = Wrap(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(pm.m));
    return n;
}

// x - y, plus m when negative, wrapping.
std::int32_t SubtractMod(std::int32_t x, std::int32_t y, std::int32_t m)
{
    std::int32_t n = Wrap(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
    if (n < 0)
        n = Wrap(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(m));
    return n;
}

// A shuffle-table slot from the last table value; a damaged state cannot reach outside the table.
int ShuffleSlot(std::int32_t nLast, std::uint32_t nDivisor)
{
    if (nDivisor == 0)
        return 0;
    const std::int64_t j = static_cast<std::int64_t>(nLast) / static_cast<std::int64_t>(nDivisor);
    return static_cast<int>(((j % 32) + 32) % 32);
}
} // namespace

CRandom::CRandom()
{
    Init();
}

bool CRandom::IsDrawable(int nNumber)
{
    return (nNumber >= 0 && nNumber < MAIN_COUNT) ||
           (nNumber >= SMALL_FIRST && nNumber < SMALL_FIRST + SMALL_COUNT);
}

void CRandom::Init()
{
    m_nVersion = 1;
    for (auto& n : m_anMul)
        n = 0;
    for (auto& n : m_anMseq)
        n = 0;
    m_nMseqPos = 520;
    m_nMseqEnd = 521;
    for (auto& n : m_anWH)
        n = 0;
    for (auto& n : m_anPM)
        n = 0;
    m_nShufAState = 0;
    m_nShufADiv = 0;
    m_nShufALast = 0;
    for (auto& n : m_anTableA)
        n = 0;
    m_nShufBState1 = m_nShufBState2 = 0;
    m_nShufBDiv = 0;
    m_nShufBLast = 0;
    for (auto& n : m_anTableB)
        n = 0;
    m_nSubEnd = 56;
    m_nSubNext = 0;
    m_nSubPartner = 31;
    for (auto& n : m_anSub)
        n = 0;
    m_nHashCounter = 0;
    m_nFullState = 0;
    for (auto& n : m_anSmall)
        n = 0;
    for (auto& d : m_adReal)
        d = 0.0;
    m_nFlag = 1;
    SelectGenerator(0, 99999);
}

bool CRandom::SelectGenerator(int nNumber, int nSeed)
{
    // Each generator is seeded by its own seed routine; a number that names no draw routine is
    // refused rather than called through.
    if (!IsDrawable(nNumber))
        return false;
    m_nCurrent = nNumber;
    SeedGenerator(nNumber, nSeed);
    m_dLastValue = DrawGenerator(nNumber);
    return true;
}

double CRandom::Draw()
{
    return DrawGenerator(m_nCurrent);
}

double CRandom::DrawGenerator(int nNumber)
{
    switch (nNumber)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    {
        std::uint32_t& s = m_anMul[nNumber];
        s *= MUL_MULTIPLIER[nNumber];
        return s * TWO_POW_M32;
    }
    case 7:
        if (++m_nMseqPos >= m_nMseqEnd)
            RefreshMSequence();
        return m_anMseq[m_nMseqPos] * TWO_POW_M32;
    case 8:
    {
        m_anWH[0] = (m_anWH[0] * 171u) % 30269u;
        m_anWH[1] = (m_anWH[1] * 172u) % 30307u;
        m_anWH[2] = (m_anWH[2] * 170u) % 30323u;
        double x = m_anWH[2] * (1.0 / 30323.0);
        x += m_anWH[1] * (1.0 / 30307.0);
        x += m_anWH[0] * (1.0 / 30269.0);
        if (x >= 2.0)
            return x - 2.0;
        if (x >= 1.0)
            return x - 1.0;
        return x;
    }
    case 9:
    case 10:
    case 11:
    {
        const CParkMiller& pm = nNumber == 9 ? PM_9 : nNumber == 10 ? PM_10 : PM_11;
        std::int32_t& s = m_anPM[nNumber - 9];
        s = ParkMillerStep(pm, s);
        return s * (1.0 / PM_MODULUS);
    }
    case 12:
    {
        const int j = ShuffleSlot(m_nShufALast, m_nShufADiv);
        m_nShufALast = m_anTableA[j];
        m_nShufAState = ParkMillerStep(PM_9, m_nShufAState);
        m_anTableA[j] = m_nShufAState;
        return m_nShufALast * (1.0 / 2147483647.0);
    }
    case 13:
    {
        const int j = ShuffleSlot(m_nShufBLast, m_nShufBDiv);
        m_nShufBState2 = ParkMillerStep(LEC_2, m_nShufBState2);
        m_nShufBLast = Wrap(static_cast<std::uint32_t>(m_anTableB[j]) -
                            static_cast<std::uint32_t>(m_nShufBState2));
        if (m_nShufBLast < 1)
            m_nShufBLast = Wrap(static_cast<std::uint32_t>(m_nShufBLast) + 2147483562u);
        m_nShufBState1 = ParkMillerStep(LEC_1, m_nShufBState1);
        m_anTableB[j] = m_nShufBState1;
        return m_nShufBLast * (1.0 / 2147483563.0);
    }
    case 14:
    {
        if (++m_nSubNext >= 56)
            m_nSubNext = 1;
        if (++m_nSubPartner >= 56)
            m_nSubPartner = 1;
        const std::int32_t v = SubtractMod(m_anSub[m_nSubNext], m_anSub[m_nSubPartner], PM_MODULUS);
        m_anSub[m_nSubNext] = v;
        return v * (1.0 / PM_MODULUS);
    }
    case 15:
    {
        static constexpr std::uint32_t C1[4] = {0xbaa96887u, 0x1e17d32cu, 0x03bcdc3cu, 0x0f33d1b2u};
        static constexpr std::uint32_t C2[4] = {0x4b0f3b58u, 0xe874f0c3u, 0x6955c5a6u, 0x55a7ca46u};
        std::uint32_t l = 0;
        std::uint32_t r = m_nHashCounter;
        for (int k = 0; k < 4; ++k)
        {
            const std::uint32_t a = r ^ C1[k];
            const std::uint32_t lo = a & 0xffffu;
            const std::uint32_t hi = a >> 16;
            const std::uint32_t b = lo * lo + ~(hi * hi);
            const std::uint32_t rNew = l ^ ((((b >> 16) | (b << 16)) ^ C2[k]) + lo * hi);
            l = r;
            r = rNew;
        }
        ++m_nHashCounter;
        return r * TWO_POW_M32;
    }
    case 16:
        m_nFullState = m_nFullState * 1664525u + 1013904223u;
        return m_nFullState * TWO_POW_M32;
    default:
        break;
    }
    if (nNumber >= SMALL_FIRST && nNumber < SMALL_FIRST + SMALL_COUNT)
    {
        const int j = nNumber - SMALL_FIRST;
        const CSmallConstants& c = SMALL[j];
        m_anSmall[j] = (m_anSmall[j] * c.ia + c.ic) % c.im;
        return m_anSmall[j] * (1.0 / c.im);
    }
    return 0.0; // not reached: the generator number is checked wherever it is set
}

void CRandom::SeedGenerator(int nNumber, std::int32_t nSeed)
{
    const std::uint32_t v = static_cast<std::uint32_t>(nSeed) ^ SEED_MASK;
    switch (nNumber)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        m_anMul[nNumber] = v;
        return;
    case 7:
    {
        std::uint32_t w = v;
        std::uint32_t u = 0;
        for (int i = 0; i <= 16; ++i)
        {
            for (int k = 0; k < 32; ++k)
            {
                w = w * 1566083941u + 1u;
                u = (u >> 1) | (w & 0x80000000u);
            }
            m_anMseq[i] = u;
        }
        m_anMseq[16] = (m_anMseq[16] << 23) ^ (m_anMseq[0] >> 9) ^ m_anMseq[15];
        for (int i = 17; i <= 520; ++i)
            m_anMseq[i] = (m_anMseq[i - 17] << 23) ^ (m_anMseq[i - 16] >> 9) ^ m_anMseq[i - 1];
        RefreshMSequence();
        RefreshMSequence();
        RefreshMSequence();
        m_nMseqPos = 520;
        return;
    }
    case 8:
        m_anWH[0] = v & 32767u;
        m_anWH[1] = ((m_anWH[0] * m_anWH[0]) ^ SEED_MASK) & 32767u;
        m_anWH[2] = ((m_anWH[1] * m_anWH[0]) ^ SEED_MASK) & 32767u;
        return;
    case 9:
    case 10:
    case 11:
        m_anPM[nNumber - 9] = Wrap(v);
        return;
    case 12:
        m_nShufAState = Wrap(v);
        for (int i = 0; i < 8; ++i)
            m_nShufAState = ParkMillerStep(PM_9, m_nShufAState);
        for (int i = 31; i >= 0; --i)
        {
            m_nShufAState = ParkMillerStep(PM_9, m_nShufAState);
            m_anTableA[i] = m_nShufAState;
        }
        m_nShufADiv = 67108864u;
        m_nShufALast = m_anTableA[0];
        return;
    case 13:
        m_nShufBState1 = Wrap(v);
        m_nShufBState2 = Wrap((v * v) ^ SEED_MASK);
        for (int i = 0; i < 8; ++i)
            m_nShufBState1 = ParkMillerStep(LEC_1, m_nShufBState1);
        for (int i = 31; i >= 0; --i)
        {
            m_nShufBState1 = ParkMillerStep(LEC_1, m_nShufBState1);
            m_anTableB[i] = m_nShufBState1;
        }
        m_nShufBDiv = 67108862u;
        m_nShufBLast = m_anTableB[0];
        return;
    case 14:
    {
        std::int32_t mj = Wrap(161803398u - v) % PM_MODULUS; // signed remainder
        m_anSub[55] = mj;
        std::int32_t mk = 1;
        for (int i = 1; i <= 54; ++i)
        {
            const int ii = (21 * i) % 55;
            m_anSub[ii] = mk;
            mk = SubtractMod(mj, mk, PM_MODULUS);
            mj = m_anSub[ii];
        }
        for (int k = 0; k < 4; ++k)
            for (int i = 1; i <= 55; ++i)
                m_anSub[i] = SubtractMod(m_anSub[i], m_anSub[1 + ((i + 30) % 55)], PM_MODULUS);
        m_nSubNext = 0;
        m_nSubPartner = 31;
        m_nSubEnd = 56;
        return;
    }
    case 15:
        m_nHashCounter = v;
        return;
    case 16:
        m_nFullState = v;
        return;
    default:
        break;
    }
    if (nNumber >= SMALL_FIRST && nNumber < SMALL_FIRST + SMALL_COUNT)
        m_anSmall[nNumber - SMALL_FIRST] = v & 4095u;
}

void CRandom::RefreshMSequence()
{
    for (int i = 0; i < 32; ++i)
        m_anMseq[i] ^= m_anMseq[i + 489];
    for (int i = 32; i <= 520; ++i)
        m_anMseq[i] ^= m_anMseq[i - 32];
    m_nMseqPos = 0;
}

void CRandom::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // The layout has one form: the version word read back says nothing, and the bank keeps
    // the version Init set.
    std::int32_t nVersion = m_nVersion;
    if (ar.IsStoring())
        ar << nVersion;
    else
        ar >> nVersion;
    auto fields = [&ar](CRandom& r)
    {
        for (std::uint32_t& n : r.m_anMul)
            ar.Field(n);
        ar.Field(r.m_nMseqPos);
        ar.Field(r.m_nMseqEnd);
        for (std::uint32_t& n : r.m_anMseq)
            ar.Field(n);
        for (std::uint32_t& n : r.m_anWH)
            ar.Field(n);
        for (std::int32_t& n : r.m_anPM)
            ar.Field(n);
        ar.Field(r.m_nShufAState);
        ar.Field(r.m_nShufADiv);
        ar.Field(r.m_nShufALast);
        ar.Field(r.m_nShufBState1);
        ar.Field(r.m_nShufBState2);
        ar.Field(r.m_nShufBDiv);
        ar.Field(r.m_nShufBLast);
        for (int i = 0; i < 32; ++i)
        {
            ar.Field(r.m_anTableA[i]);
            ar.Field(r.m_anTableB[i]);
        }
        ar.Field(r.m_nSubEnd);
        ar.Field(r.m_nSubNext);
        ar.Field(r.m_nSubPartner);
        for (std::int32_t& n : r.m_anSub)
            ar.Field(n);
        ar.Field(r.m_nHashCounter);
        ar.Field(r.m_nFullState);
        for (std::uint32_t& n : r.m_anSmall)
            ar.Field(n);
        for (double& d : r.m_adReal)
            ar.Field(d);
        ar.Field(r.m_nFlag);
        ar.Field(r.m_nCurrent);
        ar.Field(r.m_dLastValue);
    };
    if (ar.IsStoring())
    {
        fields(*this);
        return;
    }

    // Read into a copy and take it over only when it is sound, so a damaged record leaves the
    // bank as it was.
    CRandom r(*this);
    fields(r);

    // The stored number picks a draw routine and the positions index fixed tables: anything
    // outside them is a damaged record, never a call or an access outside the tables.
    const bool bSound = IsDrawable(r.m_nCurrent) && r.m_nMseqEnd == 521 && r.m_nMseqPos >= 0 &&
                        r.m_nMseqPos <= 520 && r.m_nSubEnd == 56 && r.m_nSubNext >= 0 &&
                        r.m_nSubNext <= 55 && r.m_nSubPartner >= 0 && r.m_nSubPartner <= 55 &&
                        !(r.m_nCurrent == 12 && r.m_nShufADiv == 0) &&
                        !(r.m_nCurrent == 13 && r.m_nShufBDiv == 0);
    if (!bSound)
        throw CArchiveException(CArchiveException::badIndex,
                                "The random-number generator record is damaged.");
    const std::int32_t nKeepVersion = m_nVersion;
    *this = r;
    m_nVersion = nKeepVersion;
}
