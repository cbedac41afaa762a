#pragma once

#include "platform/Object.h"

#include <cstdint>

// A bank of 51 independent uniform random-number generators with one current generator. A
// draw returns a real in the unit interval; selecting a generator seeds it and makes it
// current. The whole state is archived, so a restored bank continues every sequence exactly.
//
// Generators: 0 to 16 are the main generators (congruential, M-sequence, Wichmann-Hill,
// Park-Miller, shuffled, subtractive, hashed, full-period); 34 to 67 are the small quick
// congruential generators 0 to 33.
class CRandom : public CObject
{
    DECLARE_SERIAL(CRandom)
public:
    static constexpr int MAIN_COUNT = 17;
    static constexpr int SMALL_FIRST = 34; // generator number of small generator 0
    static constexpr int SMALL_COUNT = 34;

    CRandom();

    // Clears every state and selects generator 0 with seed 99999.
    void Init();
    // Seeds the generator, makes it current and draws once (the value is kept as the last
    // value). Accepts 0 to 16 and 34 to 67; other numbers are refused and change nothing.
    bool SelectGenerator(int nNumber, int nSeed);
    // The next value of the current generator.
    double Draw();

    int GetCurrentGenerator() const { return m_nCurrent; }
    double GetLastValue() const { return m_dLastValue; }

    // The 2860-byte record. A record whose generator number, table positions or shuffle
    // divisors could lead outside the tables is refused with an archive exception; the bank
    // then keeps its state.
    void Serialize(CArchive& ar) override;

    static bool IsDrawable(int nNumber);

private:
    // The draw and seed routines of generator nNumber (0 to 16, 34 to 67).
    double DrawGenerator(int nNumber);
    void SeedGenerator(int nNumber, std::int32_t nSeed);
    void RefreshMSequence();

    std::int32_t m_nVersion = 1;
    std::uint32_t m_anMul[7] = {};    // generators 0 to 6
    std::int32_t m_nMseqPos = 520;    // word last returned by generator 7
    std::int32_t m_nMseqEnd = 521;    // one past word 520
    std::uint32_t m_anMseq[522] = {}; // words 0..520 are the state; 521 stays 0
    std::uint32_t m_anWH[3] = {};     // generator 8
    std::int32_t m_anPM[3] = {};      // generators 9, 10, 11
    std::int32_t m_nShufAState = 0;   // generator 12
    std::uint32_t m_nShufADiv = 0;
    std::int32_t m_nShufALast = 0;
    std::int32_t m_anTableA[32] = {};
    std::int32_t m_nShufBState1 = 0; // generator 13
    std::int32_t m_nShufBState2 = 0;
    std::uint32_t m_nShufBDiv = 0;
    std::int32_t m_nShufBLast = 0;
    std::int32_t m_anTableB[32] = {};
    std::int32_t m_nSubEnd = 56; // generator 14: entry indexes
    std::int32_t m_nSubNext = 0;
    std::int32_t m_nSubPartner = 31;
    std::int32_t m_anSub[57] = {};
    std::uint32_t m_nHashCounter = 0; // generator 15
    std::uint32_t m_nFullState = 0;   // generator 16
    std::uint32_t m_anSmall[34] = {}; // small generators 0 to 33
    double m_adReal[3] = {};          // kept for the record only
    std::int32_t m_nFlag = 1;         // kept for the record only
    std::int32_t m_nCurrent = 0;      // the current draw routine is this generator's
    double m_dLastValue = 0.0;
};
