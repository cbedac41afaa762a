#pragma once

#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"

// Accumulation conveyors: the length is divided into BoxCountDef equal zones. A load never comes
// closer than one zone to the load ahead (front edge to front edge), a new load is admitted only
// when the first zone has room, and with zone snapping a waiting load stops at a zone boundary.
// The straight one is built on the straight conveyor, the curved one on the curve; both change
// the straight conveyor's transport through its spacing hooks and answer their own room query.

// The zone rules both classes share.
namespace AccumZones
{
// Zone length: Length / BoxCountDef, the count taken as at least 1 (the stored value may be 0
// or negative while it is being edited).
float ZoneLength(const CGLConveyer& conv);
void AdjustRoomBeyondEnd(const CGLConveyer& conv, int bSnap, float& e);
float FollowerStep(const CGLConveyer& conv, int bSnap, float fDt, CGLElement* pAhead,
                   CGLElement* pLoad);
float FreeRoom(const CGLConveyer& conv, int bSnap, CGLElement* pLoad);
// The layout's check of the zone count: a count below 1 is shown and set to 1.
void CheckZoneCount(CGLConveyer& conv);
} // namespace AccumZones

class CGLAccumConveyer : public CGLConveyer
{
    DECLARE_SERIAL(CGLAccumConveyer)
public:
    CGLAccumConveyer();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int InitializeDeviceLink() override;
    void GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e, float& f) override;
    float LimitFollowerStep(float fDt, CGLElement* pAhead, CGLElement* pLoad, float fStep) override;
    // The zone transport has no signal-driven pusher: nothing to animate.
    void AnimateDevice(float /*fDt*/) override {}
    void UpdateStateFlags() override {}
    void DrawZoneMarks(int nMode) const override;
    EZoneTransport GetZoneTransport() const override { return ZONES_STRAIGHT; }

    int m_bShowZoneMarks = 1;
    int m_bZoneSnap = 0;
    int m_nAccumVersion = 3;

private:
    void InitializeAccum();
};

class CGLAccumCurveConveyer : public CGLTurnCurveConveyer
{
    DECLARE_SERIAL(CGLAccumCurveConveyer)
public:
    CGLAccumCurveConveyer();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int InitializeDeviceLink() override; // also the length from Angle and Radius
    // An accumulating curve turning the same way (a plain curve's copy would lose the zones).
    CGLElement* Create() override;
    void GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e, float& f) override;
    float LimitFollowerStep(float fDt, CGLElement* pAhead, CGLElement* pLoad, float fStep) override;
    void AnimateDevice(float /*fDt*/) override {}
    void UpdateStateFlags() override {}
    void DrawZoneMarks(int nMode) const override;
    EZoneTransport GetZoneTransport() const override { return ZONES_CURVE; }

    int m_bShowZoneMarks = 1;
    int m_bZoneSnap = 0;
    int m_nAccumVersion = 1;

private:
    void InitializeAccum();
};
