// The stopper blade: its motion, the loads it senses and holds, its PLC points, its timer
// condition, its archive record and its drawing.
#include "devices/conveyors/GLStopperDevice.h"

#include "control/BranchLogic.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLSolids.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLStopperDevice, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    STOPPER_V2_OFFSET = 2,
    STOPPER_V3_CONTROL_MODE = 3,
    STOPPER_V4_BRANCH_LOGIC = 4,
    STOPPER_V5_STOPPER_UP = 5,
    STOPPER_VERSION = STOPPER_V5_STOPPER_UP,
};

constexpr std::uint32_t kHoldBits =
    ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X | ELEMENT_FLAG_KEEP_Y;

// Registration order of the stopper's points.
const CConveyerPlcPoint kStopperDevicePoints[] = {
    {1000024, 1, "ストッパー下降", STOPPER_STATE_LOWER},
    {1000020, 1, "ストッパー上昇", STOPPER_STATE_RAISE},
    {1000025, 0, "ストッパー下降端リミット", STOPPER_STATE_LOWER_LIMIT},
    {1000057, 0, "ストッパー上端リミット", STOPPER_STATE_UPPER_LIMIT},
};
} // namespace

CGLStopperDevice::CGLStopperDevice()
    : m_pPlcInterface(std::make_unique<CPLCDeviceInterface>()),
      m_pBranchLogic(std::make_unique<CBranchLogic>())
{
    CGLStopperDevice::InitializeElement();
}

CGLStopperDevice::~CGLStopperDevice() = default;

void CGLStopperDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    // A lowered blade senses loads without setting their hold bits, which alone tell stoppers
    // of a load's deletion: the held list must hear of every one.
    m_bKeepsLoadsItDoesNotHold = true;
    m_nStopperVersion = STOPPER_VERSION;
    SetPlacedDevice(0); // its moves are turned by its conveyor's heading
    SetColor1(0.0f, 0.7f, 0.0f);
    SetColor2(0.8f, 0.5f, 0.5f);
    m_fHeight = 0.3f;
    m_fLength = 0.02f;
    m_fSpeed = 0.0f;
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    RegisterPlcSignals();
    m_nDetectMode = 0;
    m_fStopperPosition = 1.0f;
    m_fDetectOffset = 0.05f;
    m_bShowDetectMark = 1;
    m_nControlMode = 0;
    m_pBranchLogic->SetOwner(this);
    m_bStopperUp = 1;
}

void CGLStopperDevice::RegisterPlcSignals()
{
    for (const CConveyerPlcPoint& p : kStopperDevicePoints)
        m_pPlcInterface->AddPLCPoint(p.nId, p.nKind, p.pszName, "", 1);
}

// ---- Archive ----

void CGLStopperDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(STOPPER_VERSION, "CGLStopperDevice");
    m_pPlcInterface->Serialize(ar);
    ar.Field(m_nDetectMode);
    ar.Field(m_fStopperPosition);
    ar.Field(nVer, STOPPER_V2_OFFSET, m_fDetectOffset);
    ar.Field(nVer, STOPPER_V2_OFFSET, m_bShowDetectMark);
    ar.Field(nVer, STOPPER_V3_CONTROL_MODE, m_nControlMode);
    if (nVer >= STOPPER_V4_BRANCH_LOGIC)
        m_pBranchLogic->Serialize(ar);
    ar.Field(nVer, STOPPER_V5_STOPPER_UP, m_bStopperUp);
    m_nStopperVersion = STOPPER_VERSION;
}

void CGLStopperDevice::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddSpeedProperty(list, "Speed", &CGLElement::GetConveyerSpeed, &CGLElement::SetConveyerSpeed);
}

// ---- Values and conditions ----

// What can be read: the command and the blade's two limits.
void CGLStopperDevice::GetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "StopperUp,BOOL", "StopperLSUp,BOOL", "StopperLSDown,BOOL"};
}

// What can be set: the limits are the blade's own state, the stroke time is.
void CGLStopperDevice::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "Speed,FLOAT", "StopperUp,BOOL"};
}

int CGLStopperDevice::GetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "StopperUp")
        param.SetBool(m_bStopperUp != 0);
    else if (strName == "StopperLSUp")
        param.SetBool(m_fStopperPosition >= 1.0f);
    else if (strName == "StopperLSDown")
        param.SetBool(!(m_fStopperPosition > 0.0f));
    else
        return 0;
    return 1;
}

int CGLStopperDevice::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName != "StopperUp")
        return 0;
    m_bStopperUp = param.GetBool();
    return 1;
}

bool CGLStopperDevice::MatchesLoadRule(CBranchLogic* /*pRules*/,
                                       const std::vector<std::string>& row, int /*bPattern*/)
{
    return CGLConveyer::TestTimerCondition(row, m_HoldTimer.GetElapsed());
}

// ---- PLC points ----

int CGLStopperDevice::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPlcInterface->GetPointTexts(points);
}

int CGLStopperDevice::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPlcInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

int CGLStopperDevice::ReadPLCPoint(int nId, int nLevel)
{
    return CGLConveyer::DriveOutputPoint(kStopperDevicePoints, *m_pPlcInterface, nId, nLevel,
                                         m_nControlWord);
}

int CGLStopperDevice::GetPLCSignalBit(int nId)
{
    return CGLConveyer::ReadInputPoint(kStopperDevicePoints, *m_pPlcInterface, nId, m_nControlWord);
}

// ---- Dimensions: 2 the width, 9 the detect offset ----

float CGLStopperDevice::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == 2)
        return bUpper ? 10.0f : 0.1f;
    if (nKind == 9)
        return bUpper ? 10.0f : 0.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLStopperDevice::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind != 2 && nKind != 9)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    float& f = nKind == 2 ? m_fWidth : m_fDetectOffset;
    if (bWrite == 0)
        return f;
    f = fValue;
    return 0.0f;
}

// ---- Run ----

int CGLStopperDevice::ResetForRun()
{
    m_WorkList.clear();
    m_pHeldLoad = nullptr;
    m_fStopperPosition = 1.0f;
    m_bStopperUp = 1;
    m_HoldTimer.Reset();
    // With the held list empty the rules test their last load: a new run's first steps test no
    // load of the run before, as a conveyor's rules start a run without one.
    m_pBranchLogic->ClearLoad();
    return CGLElement::ResetForRun();
}

void CGLStopperDevice::OnElementDeleted(CGLElement* pGone)
{
    // A deleted load leaves the held list too, so the next step does not touch it.
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pGone);
    if (it != m_WorkList.end())
        m_WorkList.erase(it);
    if (pGone == m_pHeldLoad)
        m_pHeldLoad = nullptr;
    m_pBranchLogic->ReleaseLoad(pGone); // the rules forget the load they last tested
}

std::uint32_t CGLStopperDevice::HoldBit() const
{
    switch (m_nDetectMode)
    {
    case 0:
    case 1:
        return ELEMENT_FLAG_NO_MOVE;
    case 2:
        return ELEMENT_FLAG_KEEP_X;
    case 3:
        return ELEMENT_FLAG_KEEP_Y;
    default:
        return 0;
    }
}

int CGLStopperDevice::TransferStep(float fDt, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    MoveStopper(fDt);
    UpdateStateFlags();
    for (CGLElement* p : m_WorkList)
        p->SetFlagWord(0, p->GetFlagWord(0) & ~kHoldBits);
    m_WorkList.clear();
    if (m_fStopperPosition == 0.0f && (m_nControlWord & STOPPER_STATE_PLC_DRIVEN))
        return 1;
    FindHeldLoads();
    if (!m_WorkList.empty())
    {
        if (m_WorkList.front() != m_pHeldLoad)
        {
            m_pHeldLoad = m_WorkList.front();
            m_HoldTimer.Start();
        }
        if (m_fStopperPosition > 0.0f)
            for (CGLElement* p : m_WorkList)
                p->SetFlagWord(0, p->GetFlagWord(0) | HoldBit());
    }
    else
    {
        m_pHeldLoad = nullptr;
        if (m_HoldTimer.IsRunning())
            m_HoldTimer.Reset();
    }
    m_HoldTimer.AddTime(fDt);
    return 1;
}

void CGLStopperDevice::RaiseOrLower(bool bUp, float fDt)
{
    const float t = m_fSpeed;
    // Held to 0..1 as it moves: a position a damaged record put beyond the ends comes back to
    // the end it moves to instead of staying out of the blade's range.
    if (bUp)
        m_fStopperPosition = t == 0.0f ? 1.0f : std::min(1.0f, m_fStopperPosition + fDt / t);
    else
        m_fStopperPosition = t == 0.0f ? 0.0f : std::max(0.0f, m_fStopperPosition - fDt / t);
}

void CGLStopperDevice::MoveStopper(float fDt)
{
    if (m_nControlWord & STOPPER_STATE_PLC_DRIVEN)
    {
        if (m_nControlMode == 1)
        {
            if (m_nControlWord & STOPPER_STATE_RAISE)
                RaiseOrLower(true, fDt);
            if (m_nControlWord & STOPPER_STATE_LOWER)
                RaiseOrLower(false, fDt);
        }
        else if (m_nControlMode == 0)
        {
            RaiseOrLower((m_nControlWord & STOPPER_STATE_LOWER) == 0, fDt);
        }
        return;
    }
    bool bUp = m_bStopperUp != 0;
    // The stopper's rules read as a conveyor's do: a row whose seventh cell is "false" counts
    // when its test fails.
    if (m_pBranchLogic->IsFirstInUse())
        bUp = m_pBranchLogic->EvaluateFirstNegatable(m_WorkList.empty() ? nullptr
                                                                        : m_WorkList.front());
    if (bUp && m_fStopperPosition == 0.0f && IsLoadOverStopper())
        return; // the blade cannot rise under a load
    RaiseOrLower(bUp, fDt);
}

void CGLStopperDevice::UpdateStateFlags()
{
    m_nControlWord &= ~(STOPPER_STATE_LOWER_LIMIT | STOPPER_STATE_UPPER_LIMIT);
    if (m_fStopperPosition == 0.0f)
        m_nControlWord |= STOPPER_STATE_LOWER_LIMIT;
    if (m_fStopperPosition == 1.0f)
        m_nControlWord |= STOPPER_STATE_UPPER_LIMIT;
}

CGLElement* CGLStopperDevice::FindLoadNear(float x)
{
    CGLElement* pParent = m_pParentDevice;
    if (pParent == nullptr)
        return nullptr;
    if (CGLElement* pLoad = pParent->FindWorkAtX(x))
        return pLoad;
    // A load still leaving a previous element: its leading load's front passes that element's
    // end by d. The four links are the previous devices read in place: no list in the step.
    for (CGLElement* pPrev : {pParent->m_pPreviousDevice, pParent->m_pPreviousDevice2,
                              pParent->m_pPreviousDevice3, pParent->m_pPreviousDevice4})
    {
        CGLElement* pLoad = pPrev ? pPrev->GetLeadingWork(this) : nullptr;
        if (pLoad == nullptr)
            continue;
        double d = 0.0;
        pPrev->GetEndGap(&d, 0);
        if (x <= d)
            return pLoad;
    }
    // A load already on the next element whose rear still lies before its inlet.
    return FindRearLoadOverNext(this, x);
}

void CGLStopperDevice::FindHeldLoads()
{
    // Detect modes other than 0 sense loads crossing the sensing segment. Nothing sets that
    // segment (it starts at the origin with no length and is not stored), and a segment of no
    // length crosses no load's outline: the document's segment query would find nothing, so
    // these modes hold nothing without scanning the loads every sub-step.
    if (m_nDetectMode != 0)
        return;
    CGLElement* pLoad = FindLoadNear(GetLocalX() - m_fDetectOffset);
    if (pLoad == nullptr)
        return;
    const float fBase = m_pParentDevice->GetHeight();
    if (fBase <= m_fPositionZ && m_fPositionZ <= fBase + pLoad->GetHeight())
        m_WorkList.push_back(pLoad);
}

bool CGLStopperDevice::IsLoadOverStopper()
{
    // Whatever the detect mode: a blade cannot rise into a load standing on its parent over it.
    return FindLoadNear(GetLocalX()) != nullptr;
}

void CGLStopperDevice::MoveBy(float dx, float dz, float dy)
{
    if (m_pParentDevice == nullptr)
    {
        CGLElement::MoveBy(dx, dz, dy);
        return;
    }
    // The move comes in the world's axes: turned into the parent's (its heading and its
    // parent's), whose X runs along the conveyor; a stopper whose placed-device flag is set
    // moves in its own axes.
    float x = 0.0f, y = 0.0f;
    TurnMoveIntoParent(this, dx, dy, x, y);
    // On a conveyor the stopper slides along it only, within its length.
    if (m_nDetectMode == 0)
    {
        SetLocalX(std::clamp(GetLocalX() + x, 0.0f, m_pParentDevice->GetLength()));
        return;
    }
    CGLElement::MoveBy(x, dz, y);
}

// ---- Drawing: called by the parent conveyor from its inlet end ----

CVect3f CGLStopperDevice::GetReferencePoint()
{
    // A conveyor answers where it draws what is placed on it: on a turn or a curve that is not
    // on the straight line from its middle.
    if (auto* pConveyer = dynamic_cast<CGLConveyer*>(m_pParentDevice))
    {
        double x = 0.0, h = 0.0, y = 0.0;
        pConveyer->GetPositionAsDouble(this, &x, &h, &y);
        return CVect3f(x, h, y);
    }
    // The merging conveyor and the decision point draw what is placed on them in their own frame,
    // from their merge or branch point; other holders from their entry end.
    CVect3f point(GetLocalX(), m_fPositionZ, m_fPositionY);
    if (m_pParentDevice)
    {
        if (dynamic_cast<CGLMergeConveyer*>(m_pParentDevice) == nullptr &&
            dynamic_cast<CGLDecisionPointConveyer*>(m_pParentDevice) == nullptr)
            point.x -= m_pParentDevice->GetLength() / 2.0f;
        if (m_pParentDevice->LocalToWorldFrom(point, nullptr))
            return point;
    }
    return CVect3f(CGLElement::GetWorldPositionX(), CGLElement::GetWorldPositionZ(),
                   CGLElement::GetWorldPositionY());
}

float CGLStopperDevice::GetWorldPositionX(int /*nIndex*/)
{
    return GetReferencePoint().x;
}

float CGLStopperDevice::GetWorldPositionZ(int /*nIndex*/)
{
    return GetReferencePoint().y;
}

float CGLStopperDevice::GetWorldPositionY(int /*nIndex*/)
{
    return GetReferencePoint().z;
}

void CGLStopperDevice::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        const int bSelected = IsSelected();
        if (m_bShowDetectMark || bSelected)
        {
            glPushMatrix();
            glTranslatef(-m_fDetectOffset, 0.05f, 0.0f);
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
            ApplyStateColor(m_fColor2R, m_fColor2G, m_fColor2B);
            DrawBox(0.01, 0.01, m_fWidth, 1);
            glPopMatrix();
        }
        if (m_bVisible || bSelected)
        {
            glTranslatef(0.0f, -(1.0f - m_fStopperPosition) * m_fHeight, 0.0f);
            // The state colour only overrides: the blade's own colour is set first, or it would
            // take whatever its conveyor drew last.
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        }
    }
    glPopMatrix();
}

void CGLStopperDevice::ShowContextMenu()
{
    TrackElementMenu(1, 455, this);
}
