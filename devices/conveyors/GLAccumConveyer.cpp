// Accumulation conveyors: the zone rules of the transport and the room query, initial values
// and archive records.
#include "devices/conveyors/GLAccumConveyer.h"

#include "platform/Archive.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLAccumConveyer, CGLConveyer, 1)
IMPLEMENT_SERIAL(CGLAccumCurveConveyer, CGLTurnCurveConveyer, 1)

namespace
{
// Versions of the straight accumulation record.
enum : int
{
    ACCUM_V1 = 1,
    ACCUM_V2_ZONE_MARKS = 2,
    ACCUM_V3_ZONE_SNAP = 3,
    ACCUM_VERSION = ACCUM_V3_ZONE_SNAP,
};

// The curved accumulation record holds both flags from its first version.
enum : int
{
    ACCUM_CURVE_V1 = 1,
    ACCUM_CURVE_VERSION = ACCUM_CURVE_V1,
};

constexpr int kDefaultZoneCount = 3;
} // namespace

// ---- Zone rules ----

float AccumZones::ZoneLength(const CGLConveyer& conv)
{
    return conv.m_fLength / static_cast<float>(std::max(conv.m_nBoxCountDef, 1));
}

void AccumZones::AdjustRoomBeyondEnd(const CGLConveyer& conv, int bSnap, float& e)
{
    // A head load that cannot leave waits a whole zone before the exit end.
    if (bSnap && e < 0.0f)
        e = -ZoneLength(conv);
}

float AccumZones::FollowerStep(const CGLConveyer& conv, int bSnap, float fDt, CGLElement* pAhead,
                               CGLElement* pLoad)
{
    const float z = ZoneLength(conv);
    const float g = conv.m_fWorkMargin;
    const float v = fDt * conv.m_fSpeed;
    const float p = pLoad->GetLocalX();
    const float l = pLoad->GetLength();
    const float pa = pAhead->GetLocalX();
    const float la = pAhead->GetLength();
    float r = pa - la / 2.0f; // rear edge of the load ahead
    if (bSnap)
        r = z * std::trunc(r / z); // the zone boundary at or behind it
    float fStep = (p + l / 2.0f + g + v < r) ? v : r - p - l / 2.0f - g;
    const float fa = pa + la / 2.0f;
    if (fa - (p + l / 2.0f) - fStep < z)
        fStep = fa - (p + l / 2.0f) - z;
    return std::max(fStep, 0.0f);
}

float AccumZones::FreeRoom(const CGLConveyer& conv, int bSnap, CGLElement* pLoad)
{
    const CElementList& list = conv.m_WorkList;
    if (conv.m_bPower == 0)
    {
        if (list.empty())
            return 0.0f;
        const float r = list.back()->GetLocalX() - list.back()->GetLength() / 2.0f;
        return r <= 0.0f ? r : 0.0f;
    }
    const float z = ZoneLength(conv);
    if (list.empty())
        return z;
    CGLElement* pLast = list.back();
    const float r = pLast->GetLocalX() - pLast->GetLength() / 2.0f;
    const float f = pLast->GetLocalX() + pLast->GetLength() / 2.0f;
    float a = r;
    if (r > z)
        a = z;
    else if (bSnap && r >= 0.0f)
        a = 0.0f;
    CGLElement* pHolder = pLoad ? pLoad->GetParentDevice() : nullptr;
    const float g = pHolder ? pHolder->GetWorkMargin() : 0.0f;
    const float t = std::max(f + g - z, g);
    return std::min(a, t);
}

void AccumZones::CheckZoneCount(CGLConveyer& conv)
{
    if (conv.m_nBoxCountDef >= 1)
        return;
    ShowMessageBox(12511, MB_OK);
    conv.m_nBoxCountDef = 1;
}

// ---- Straight accumulation conveyor ----

CGLAccumConveyer::CGLAccumConveyer()
{
    InitializeAccum();
}

void CGLAccumConveyer::InitializeElement()
{
    InitializeAccum();
}

void CGLAccumConveyer::InitializeAccum()
{
    m_nBoxCountDef = kDefaultZoneCount;
    m_bShowZoneMarks = 1;
    m_bZoneSnap = 0;
    m_nAccumVersion = ACCUM_VERSION;
}

void CGLAccumConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    // A newer record is refused, not read: its added fields would be taken for the next object.
    const int nVer = ar.SerializeVersion(ACCUM_VERSION, "CGLAccumConveyer");
    ar.Field(nVer, ACCUM_V2_ZONE_MARKS, m_bShowZoneMarks);
    ar.Field(nVer, ACCUM_V3_ZONE_SNAP, m_bZoneSnap);
    m_nAccumVersion = ACCUM_VERSION;
}

float CGLAccumConveyer::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return AccumZones::FreeRoom(*this, m_bZoneSnap, pLoad);
}

float CGLAccumConveyer::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return AccumZones::FreeRoom(*this, m_bZoneSnap, nullptr);
}

int CGLAccumConveyer::InitializeDeviceLink()
{
    AccumZones::CheckZoneCount(*this);
    return 1;
}

void CGLAccumConveyer::GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e, float& f)
{
    CGLConveyer::GetRoomBeyondEnd(pLoad, pNext, e, f);
    AccumZones::AdjustRoomBeyondEnd(*this, m_bZoneSnap, e);
}

float CGLAccumConveyer::LimitFollowerStep(float fDt, CGLElement* pAhead, CGLElement* pLoad,
                                          float /*fStep*/)
{
    return AccumZones::FollowerStep(*this, m_bZoneSnap, fDt, pAhead, pLoad);
}

// ---- Curved accumulation conveyor ----

CGLAccumCurveConveyer::CGLAccumCurveConveyer()
{
    InitializeAccum();
}

CGLElement* CGLAccumCurveConveyer::Create()
{
    std::string strName;
    const int n = NewCopyNumber("ACCUM_CURVE_CONVEYER_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLAccumCurveConveyer;
    p->m_strName = strName;
    p->m_nId = n;
    p->SetRightTurn(m_bRightTurn);
    return p;
}

void CGLAccumCurveConveyer::InitializeElement()
{
    InitializeAccum();
}

void CGLAccumCurveConveyer::InitializeAccum()
{
    m_nBoxCountDef = kDefaultZoneCount;
    m_bShowZoneMarks = 1;
    m_bZoneSnap = 0;
    m_nAccumVersion = ACCUM_CURVE_VERSION;
}

void CGLAccumCurveConveyer::Serialize(CArchive& ar)
{
    CGLTurnCurveConveyer::Serialize(ar);
    // Refused when newer, as the straight one's record.
    ar.SerializeVersion(ACCUM_CURVE_VERSION, "CGLAccumCurveConveyer");
    ar.Field(m_bShowZoneMarks);
    ar.Field(m_bZoneSnap);
    m_nAccumVersion = ACCUM_CURVE_VERSION;
}

float CGLAccumCurveConveyer::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return AccumZones::FreeRoom(*this, m_bZoneSnap, pLoad);
}

float CGLAccumCurveConveyer::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return AccumZones::FreeRoom(*this, m_bZoneSnap, nullptr);
}

int CGLAccumCurveConveyer::InitializeDeviceLink()
{
    AccumZones::CheckZoneCount(*this);
    // Only the factor 1/180 is single precision: the length is the one the curve's own refresh
    // computes from the same Angle and Radius.
    m_fLength = static_cast<float>(std::numbers::pi * (m_fAngle * 0.0055555557f) * m_fRadius);
    return 1;
}

void CGLAccumCurveConveyer::GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e,
                                             float& f)
{
    CGLConveyer::GetRoomBeyondEnd(pLoad, pNext, e, f);
    AccumZones::AdjustRoomBeyondEnd(*this, m_bZoneSnap, e);
}

float CGLAccumCurveConveyer::LimitFollowerStep(float fDt, CGLElement* pAhead, CGLElement* pLoad,
                                               float /*fStep*/)
{
    return AccumZones::FollowerStep(*this, m_bZoneSnap, fDt, pAhead, pLoad);
}
