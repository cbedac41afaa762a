#pragma once

#include "../conveyors/ConveyerTestKit.h"
#include "../conveyors/CurveTestKit.h"
#include "geometry/GLSolids.h"
#include "tests/support/TestDocServices.h"

#include <string>

// An element that feeds a robot: it holds a load at a set distance before its end, and its end
// point is where the robot picks.
class CTestFeeder : public CGLElement
{
public:
    CTestFeeder(float x, float y, float z = 0.0f)
    {
        m_strName = "FEEDER";
        m_afEnd[0] = x;
        m_afEnd[1] = y;
        m_afEnd[2] = z;
    }
    float GetDistanceToEnd(CGLElement*) override { return m_fDistance; }
    void GetBoxMax(float* pX, float* pZ, float* pY) override
    {
        *pX = m_afEnd[0];
        *pZ = m_afEnd[2];
        *pY = m_afEnd[1];
    }
    float m_afEnd[3];
    float m_fDistance = 0.0f;
};

// A load drawn as a whole solid box standing on its base, green, so that it shows from below too.
class CSolidLoad : public CTestLoad
{
public:
    using CTestLoad::CTestLoad;
    void Draw(CQoremuView*) const override
    {
        glPushMatrix();
        glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
        glColor3f(0.0f, 1.0f, 0.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
};

// A sink whose start point is set, so that a robot faces it.
class CPlacedSink : public CTestSink
{
public:
    CPlacedSink(const std::string& strName, float x, float y, float z = 0.0f, float fRoom = 10.0f)
        : CTestSink(strName, fRoom)
    {
        m_afStart[0] = x;
        m_afStart[1] = y;
        m_afStart[2] = z;
    }
    void GetBoxMin(float* pX, float* pZ, float* pY) override
    {
        *pX = m_afStart[0];
        *pZ = m_afStart[2];
        *pY = m_afStart[1];
    }
    float m_afStart[3];
};

// Steps an element alone until the predicate holds, at most nMax sub-steps; answers the count.
template <class TElement, class TPred>
int StepUntil(TElement& element, float fDt, TPred done, int nMax = 10000)
{
    for (int i = 0; i < nMax; ++i)
    {
        if (done())
            return i;
        element.TransferStep(fDt, 0, nullptr);
    }
    return nMax;
}
