#pragma once

#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <string>

// A headless model of car tracks and cars, stepped in fixed sub-steps, in a document of TDoc.
template <class TDoc = CQoremuDoc> class CCarModelOf : public CConveyerModelOf<TDoc>
{
public:
    explicit CCarModelOf(double dt = 0.1) : CConveyerModelOf<TDoc>(dt) {}
    using CConveyerModelOf<TDoc>::Add;
    using CConveyerModelOf<TDoc>::m_doc;

    CGLCarTrackBase* AddTrack(const std::string& strName, float fLength = 2.0f)
    {
        auto* p = Add(new CGLCarTrackBase(0.0f, 0.0f, 0.0f, strName, 0, &m_doc));
        p->m_fLength = fLength;
        return p;
    }
    // A car of length 1.2 and speed 1 on the track at x, heading forward.
    CGLCar* AddCar(const std::string& strName, CGLCarTrackBase* pTrack, float x)
    {
        auto* p = Add(new CGLCar(0.0f, 0.0f, 0.0f, strName, 0, &m_doc, nullptr));
        p->SetLength(1.2f);
        p->SetSpeedProperty(1.0f);
        p->SetParentLink(pTrack);
        p->SetLocalX(x);
        pTrack->GetWorkList().push_back(p);
        pTrack->SortCarsByPosition();
        pTrack->RecomputeOccupancy();
        return p;
    }
    // The run reset of every element, as the program does before a run.
    void Reset() { m_doc.OnSimulationReset(); }
    // Track a passes forward to track b.
    static void Chain(CGLCarTrackBase* a, CGLCarTrackBase* b)
    {
        a->m_pNextDevice = b;
        b->m_pPreviousDevice = a;
    }
};
using CCarModel = CCarModelOf<>;
