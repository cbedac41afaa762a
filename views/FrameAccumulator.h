#pragma once

#include <cstdint>
#include <vector>

// Averages several passes of a frame drawn into the current colour buffer: the sum of every
// pass is kept per channel in memory and the rounded mean written back at the end, so the
// result is the accumulation average within half a step of each channel. Needs no
// accumulation buffer, which the framebuffer of a window may not have.
class CFrameAccumulator
{
public:
    // Starts a frame of nWidth x nHeight pixels with every sum at 0.
    void Begin(int nWidth, int nHeight);
    // Reads the colour buffer of the pass just drawn and adds it.
    void Add();
    // Replaces the colour buffer by the mean of the passes added since Begin.
    void Return();

    // The mean of the sums for nPasses passes, rounded to the nearest step.
    static std::uint8_t Mean(unsigned nSum, unsigned nPasses)
    {
        return static_cast<std::uint8_t>((nSum + nPasses / 2) / nPasses);
    }

private:
    int m_nWidth = 0, m_nHeight = 0;
    unsigned m_nPasses = 0;
    std::vector<std::uint8_t> m_Pixels; // RGBA of the last pass, then of the mean
    std::vector<std::uint16_t> m_Sums;  // per channel; 8 passes of 255 fit easily
};
