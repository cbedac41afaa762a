#pragma once

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include <algorithm>
#include <cstdint>

// The sub-steps from the one of serial nFrom on that the step walk has passed for slot nSlot of
// the step list: those before the sub-step running, and that one where the walk is past the slot.
// Below 0 before the first, and past a rest's count after its end.
inline std::int64_t SubStepsPassedSince(const CElementDocServices& doc, std::uint32_t nFrom,
                                        std::size_t nSlot)
{
    return static_cast<std::int64_t>(doc.GetSubStepSerial()) - nFrom +
           (doc.GetWalkSlot() > nSlot ? 1 : 0);
}

// The sub-steps of a rest made at slot nSlot of the step list, from the sub-step of serial nFrom
// on and nCount long, that the step walk has passed.
inline int RestSubStepsPassed(const CElementDocServices& doc, std::uint32_t nFrom,
                              std::size_t nSlot, int nCount)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(SubStepsPassedSince(doc, nFrom, nSlot), 0, nCount));
}

// The rest of an element whose step, until something falls due, only adds the sub-step's length
// to a count of time (a source's time to its next load, a sink's to its next removal): the step
// walk passes it over in the sub-steps in which nothing falls due, and the additions are made up
// one by one, as the steps would have made them, when it steps again or its count is read.
class CTimeCountRest
{
public:
    bool IsResting() const { return m_nCount != 0; }

    // After a sub-step of fDt of a quiet step (see CElementDocServices::GetRestSubSteps): rests
    // for the sub-steps after it in which the count, fDt added in each, stays short of what
    // isDue(count) answers true for.
    template <class FDue> void TryBegin(CGLElement& e, float fCount, float fDt, FDue isDue)
    {
        CElementDocServices* pDocument = e.GetDocument();
        if (pDocument == nullptr || !(fDt > 0.0f))
            return;
        const int nMost = std::min(pDocument->GetRestSubSteps(), 255);
        int n = 0;
        float fEnd = fCount;
        for (float f = fCount; n < nMost;)
        {
            f += fDt;
            if (isDue(f))
                break;
            ++n;
            fEnd = f;
        }
        if (n < 1)
            return;
        m_fCountFrom = fCount;
        m_fCountEnd = fEnd;
        m_nFrom = pDocument->GetSubStepSerial() + 1;
        m_nSlot = pDocument->GetWalkSlot();
        m_nCount = static_cast<std::uint8_t>(n);
        m_nMadeUp = 0;
        m_fDt = fDt;
        pDocument->WriteStepSlotWake(m_nSlot, m_nFrom + static_cast<std::uint32_t>(n));
        if (!m_bNoted)
        {
            m_bNoted = true;
            pDocument->NoteRest(&e);
        }
    }

    // Adds to the count what the sub-steps passed so far added; the rest is over once all are.
    void MakeUp(const CElementDocServices& doc, float& fCount)
    {
        const int nPassed = RestSubStepsPassed(doc, m_nFrom, m_nSlot, m_nCount);
        // A rest passed whole from the count it began at ends at the count its beginning worked
        // out by the same additions, one by one: they are not made again.
        if (m_nMadeUp == 0 && nPassed == m_nCount && m_nCount != 0 && fCount == m_fCountFrom)
            fCount = m_fCountEnd;
        else
            for (int i = m_nMadeUp; i < nPassed; ++i)
                fCount += m_fDt;
        m_nMadeUp = static_cast<std::uint8_t>(nPassed);
        if (m_nMadeUp == m_nCount)
            m_nCount = 0;
    }

    // Where it rests: makes up the count, and where sub-steps of the rest are still ahead, the
    // walk steps the element again from its next one.
    void Wake(CElementDocServices* pDocument, float& fCount)
    {
        if (m_nCount == 0)
            return;
        MakeUp(*pDocument, fCount);
        if (m_nCount != 0)
        {
            m_nCount = 0;
            pDocument->WriteStepSlotWake(m_nSlot, 0);
        }
    }

    // The document ended the quiet steps (see CGLElement::EndRest): the rest ends, and the
    // element notes its next one again.
    void EndQuietSteps(CElementDocServices* pDocument, float& fCount)
    {
        m_bNoted = false;
        Wake(pDocument, fCount);
    }

private:
    std::uint32_t m_nFrom = 0; // the serial of the rest's first sub-step
    float m_fCountFrom = 0.0f; // the count the rest began at
    std::size_t m_nSlot = 0;   // of the step list, where the element steps
    float m_fDt = 0.0f;        // the length of each sub-step of the rest
    float m_fCountEnd = 0.0f;  // the count after all its sub-steps' additions
    std::uint8_t m_nCount = 0; // sub-steps of the rest; 0 none
    std::uint8_t m_nMadeUp = 0;
    bool m_bNoted = false; // the document lists the element among those that rested
};
