#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// What a load turned about the height axis covers: |L cos a + W sin a| along its holder and
// |W cos a + L sin a| across. The cosine and sine are kept for the turn asked last: a load is
// measured at every room test while it travels, and its turn seldom changes.
class CTurnedFootprint
{
public:
    float Along(float fTurn, float l, float w) const
    {
        Turn(fTurn);
        return static_cast<float>(std::fabs(l * m_dCos + w * m_dSin));
    }
    float Across(float fTurn, float l, float w) const
    {
        Turn(fTurn);
        return static_cast<float>(std::fabs(w * m_dCos + l * m_dSin));
    }
    // A load not turned, or one that keeps its own axes, answers its plain size.
    float Length(float fTurn, bool bOwnAxes, float l, float w) const
    {
        return fTurn == 0.0f || bOwnAxes ? l : Along(fTurn, l, w);
    }
    float Width(float fTurn, bool bOwnAxes, float l, float w) const
    {
        return fTurn == 0.0f || bOwnAxes ? w : Across(fTurn, l, w);
    }

private:
    void Turn(float fTurn) const
    {
        if (std::bit_cast<std::uint32_t>(fTurn) == std::bit_cast<std::uint32_t>(m_fTurnFor))
            return;
        const double a = fTurn * 3.14159265358979323846 / 180.0;
        m_dCos = std::cos(a);
        m_dSin = std::sin(a);
        m_fTurnFor = fTurn;
    }

    mutable float m_fTurnFor = 0.0f;
    mutable double m_dCos = 1.0, m_dSin = 0.0;
};
