// The left/right merging conveyor: initial values, geometry, archive record, properties, links,
// the room query, accepting a load, the inlet and outlet steps, commands and clean-up.
#include "devices/conveyors/GLLRMergeConveyer.h"

#include "devices/conveyors/BranchingParts.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "devices/conveyors/MergeRecordHead.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLLRMergeConveyer, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// The dimension handle's range; the setting itself takes any angle an outlet can leave at.
constexpr float kMinAngle = 10.0f;
constexpr float kMaxAngle = 170.0f;

bool LeavesTheInletLine(float fAngle)
{
    return fAngle > 0.0f && fAngle < 180.0f;
}

enum : int
{
    LR_V2_FORMS_CONTROL = 2, // below: speed and form code after the version, old format
    LR_V3_SECOND_LOADS = 3,
    LR_V4_CENTRED = 4, // up to 3 the position was the side edge
    LR_V5_INLET_LENGTHS = 5,
    LR_VERSION = LR_V5_INLET_LENGTHS,
};

enum : unsigned int
{
    LOAD_MAY_PASS = MERGE_LOAD_MAY_PASS,
};

// A load's length along its segment: a pallet or carton turned on the merge answers its turned
// footprint.
float LoadLength(const CGLElement* p)
{
    return p->GetLength();
}

float Rear(CGLElement* p)
{
    return p->GetLocalX() - LoadLength(p) / 2.0f;
}

using M = CGLMergeConveyer;
} // namespace

CGLLRMergeConveyer::CGLLRMergeConveyer()
{
    CGLLRMergeConveyer::InitializeElement();
}

CGLLRMergeConveyer::~CGLLRMergeConveyer()
{
    Messaging().Free();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // Each feeder's link of its kind to the merge goes, and its highlight with it. The fields are
    // cleared in place: a feeder's unlink would call back into the lists being walked.
    CGLElement* CGLElement::*const aLink[3] = {&CGLElement::m_pNextDevice,
                                               &CGLElement::m_pBranchNextDevice,
                                               &CGLElement::m_pBranchNextDevice2};
    for (int nKind = 0; nKind < 3; ++nKind)
        for (CGLElement* p : m_BranchFeeders[nKind])
            if (p)
            {
                if (p->*aLink[nKind] == this)
                    p->*aLink[nKind] = nullptr;
                p->SetHighlight(0);
            }
    // The loads a second branch handed in go with the element too: left in the model they would
    // name a parent that is gone.
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &m_ChildList, &m_SecondBranchLoads}, true);
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

void CGLLRMergeConveyer::InitializeElement()
{
    InitializeLRFields();
    LoadTypeDefaults(this); // unless Ctrl is held
    UpdateGeometry();
}

void CGLLRMergeConveyer::InitializeLRFields()
{
    CGLElement::InitializeElement();
    InitializeMergeFields();
    m_nKind = 28;
    m_fLength = 2.0f;
    m_nVersion = LR_VERSION;
    m_nConveyerForm = 0;
    m_fSpare = 0.0f;
    m_fMergePointRotationAngle = 90.0f;
    m_fMainInletLength = m_fBranchInletLength = 1.0f;
    m_fAngle = 90.0f;
    m_fBranchFreedLength = 0.0f;
    m_fDelayElapsed[0] = m_fDelayElapsed[1] = 0.0f;
    m_nMaxLoadCount = 0;
    m_fLoadGap = 0.03f;
    m_bOldFormat = 0;
}

// ---- Geometry ----

void CGLLRMergeConveyer::UpdateGeometry()
{
    m_fInletLength[0] = m_fMainInletLength;
    m_fInletLength[1] = m_fBranchInletLength;
    // A damaged record's angle of 0, 180 or beyond has no sine to divide by: such a merge is laid
    // out at the nearest angle the handle allows.
    const float fAngle =
        LeavesTheInletLine(m_fAngle) ? m_fAngle : std::clamp(m_fAngle, kMinAngle, kMaxAngle);
    const double a = fAngle * std::numbers::pi / 180.0;
    const double b = m_fWidth / 2.0;
    m_fClearance[0] = InletClearance(0, a, b);
    m_fClearance[1] = InletClearance(1, a, b);
    const float stops[2] = {m_fMainStop, m_fBranchStop};
    const float sensors[2] = {m_fMainSensor, m_fBranchSensor};
    for (int k = 0; k < 2; ++k)
    {
        const float c = m_fClearance[k];
        const bool bInside = -c > stops[k];
        m_fStopOffset[k] = bInside ? c + stops[k] : c;
        m_fSensorOffset[k] = bInside && sensors[k] < stops[k] ? c + sensors[k] : m_fStopOffset[k];
    }
}

float CGLLRMergeConveyer::InletClearance(int k, double a, double b) const
{
    return static_cast<float>((k == 0 ? -b : b) / std::tan(a) - b / std::sin(a));
}

void CGLLRMergeConveyer::OnParametersChanged()
{
    m_fLength = m_fMainInletLength + m_fBranchInletLength;
    UpdateGeometry();
}

void CGLLRMergeConveyer::SetBranchAngle2(float f)
{
    // Refused at 0 or 180 and beyond: there the outlet runs along an inlet and the clearances
    // have no sine or tangent to divide by.
    if (LeavesTheInletLine(f))
        m_fAngle = f;
}

int CGLLRMergeConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    const double a = m_fAngle * std::numbers::pi / 180.0;
    return PutEndGeometry(static_cast<float>(-std::cos(a) * m_fOutletLength), m_fHeight,
                          static_cast<float>(std::sin(a) * m_fOutletLength), m_fAngle - 180.0f, pX,
                          pZ, pY, pTurn);
}

int CGLLRMergeConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    GetInputPort(0, x, y, z, fTurn);
    return PutEndGeometry(x, y, z, fTurn, pX, pZ, pY, pTurn);
}

int CGLLRMergeConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                                float* pTurn)
{
    return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : 0;
}

int CGLLRMergeConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                               float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    if (!GetInputPort(nKind, x, y, z, fTurn))
        return 0;
    return PutEndGeometry(x, y, z, fTurn, pX, pZ, pY, pTurn);
}

int CGLLRMergeConveyer::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    SetConnectionIndex(nIndex);
    return CGLMergeBase::GetEndPosition(nIndex, pX, pZ, pY);
}

bool CGLLRMergeConveyer::GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    if (k != 0 && k != 1)
        return false;
    x = k == 0 ? -m_fMainInletLength : m_fBranchInletLength;
    y = m_fHeight;
    z = 0.0f;
    fTurn = k == 0 ? 180.0f : 0.0f;
    return true;
}

bool CGLLRMergeConveyer::GetInletStart(int k, float& x, float& y, float& z) const
{
    float fTurn = 0.0f;
    return GetInputPort(k, x, y, z, fTurn);
}

float CGLLRMergeConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    // No second branch.
    const std::optional<float> f =
        BranchingParts::DimensionLimit(*this, nKind, bUpper, false, kMinAngle, kMaxAngle);
    return f ? *f : CGLElement::GetDimensionOffset(nKind, bUpper);
}

float* CGLLRMergeConveyer::DimensionField(int nKind)
{
    return BranchingParts::DimensionHandleField(nKind, &m_fMainInletLength, &m_fBranchInletLength,
                                                &m_fOutletLength, &m_fAngle, nullptr);
}

float CGLLRMergeConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    float* pField = DimensionField(nKind);
    if (pField == nullptr)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    float& f = *pField;
    if (!bWrite)
        return f;
    // A handle stops at its limits: an inlet shorter than the width or an angle of 0 would leave
    // the clearances without a sine or a room to wait in.
    f = std::clamp(fValue, GetDimensionOffset(nKind, 0), GetDimensionOffset(nKind, 1));
    OnParametersChanged(); // the step's lengths and points follow the handle, as the drawing does
    return 0.0f;
}

// ---- Archive ----

void CGLLRMergeConveyer::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(0, m_MergeQueue, elements);
    for (std::size_t k = 0; k < 3; ++k)
        m_pUndoSubstitute->KeepCopied(k + 1, m_BranchFeeders[k], elements);
}

void CGLLRMergeConveyer::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        SettleTakenLoad(); // a load put back is saved queued
    CGLElement::Serialize(ar);
    // A record newer than this program's is refused, not read as version 5: the fields it added
    // would be read as the next object's.
    SerializeLRItems(ar, ar.SerializeVersion(LR_VERSION, "CGLLRMergeConveyer"));
    UpdateGeometry();
}

void CGLLRMergeConveyer::SerializeLRItems(CArchive& ar, int nVer)
{
    const bool bStore = ar.IsStoring();
    SerializeMergeRecordHead(ar, *this, Messaging(), nVer < LR_V2_FORMS_CONTROL);
    ar.Field(m_fSpare);
    ar.Field(m_bMergePointRotation);
    ar.Field(m_fMergePointRotationAngle);
    ar.Field(m_fOutletLength);
    ar.Field(m_fAngle);
    ar.Field(m_nMergePriority);
    ar.Field(m_fBranchFreedLength);
    ar.ObjectList(ListToWrite(*this, 0, m_MergeQueue));
    for (std::size_t k = 0; k < 3; ++k)
        ar.ObjectList(ListToWrite(*this, k + 1, m_BranchFeeders[k]));
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_nForm2);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_nForm3);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_fDelayElapsed[0]);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_fDelayElapsed[1]);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_bMergeDelay);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_nMaxLoadCount);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_bControlMode);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_fLoadGap);
    ar.Field(nVer, LR_V2_FORMS_CONTROL, m_bOldFormat, 1);
    if (nVer >= LR_V3_SECOND_LOADS)
        ar.ObjectList(m_SecondBranchLoads);
    ar.Field(nVer, LR_V5_INLET_LENGTHS, m_fMainInletLength);
    ar.Field(nVer, LR_V5_INLET_LENGTHS, m_fBranchInletLength);
    if (!bStore)
    {
        if (nVer < LR_V4_CENTRED)
            m_fPositionY += m_fWidth / 2.0f;
        if (nVer < LR_V5_INLET_LENGTHS)
            m_fMainInletLength = m_fBranchInletLength = m_fLength / 2.0f;
        m_nVersion = LR_VERSION;
    }
}

// ---- Properties ----

void CGLLRMergeConveyer::AddClassProperties(CPropertyList& list)
{
    using L = CGLLRMergeConveyer;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddIntProperty(list, "ConveyerForm", &L::GetConveyerForm, &L::SetConveyerForm);
    BranchingParts::AddLegsArrowSpeedRows<L>(list);
    AddFloatProperty(list, "Length", &L::GetOutletLength, &L::SetOutletLength);
    AddFloatProperty(list, "Angle", &L::GetBranchAngle2, &L::SetBranchAngle2);
    AddBoolProperty(list, "InputRotation", &L::GetInputRotation, &L::SetInputRotation);
    AddBoolProperty(list, "BranchInputRotation", &L::GetBranchInputRotation,
                    &L::SetBranchInputRotation);
    BranchingParts::AddMergePointRows<L>(list, false);
    AddBoolProperty(list, "MergePointRotation", &L::GetMergePointRotation,
                    &L::SetMergePointRotation);
    AddBoolProperty(list, "LogChildElementCount", &L::GetLogChildElementCount,
                    &L::SetLogChildElementCount);
}

void CGLLRMergeConveyer::GetStandardProperties(CPropertyList& list)
{
    using L = CGLLRMergeConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "BarCode", "Color3"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    if (NamesLengthsByPorts())
    {
        AddLengthProperty(dim, "OutputLength", &L::GetOutletLength, &L::SetOutletLength);
        AddLengthProperty(dim, "InputLength", &L::GetMainInletLength, &L::SetMainInletLength);
        AddLengthProperty(dim, "InputLength_2", &L::GetBranchInletLength, &L::SetBranchInletLength);
        AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
        AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    }
    else
    {
        AddLengthProperty(dim, "Length", &L::GetMainInletLength, &L::SetMainInletLength);
        AddLengthProperty(dim, "Length_2", &L::GetBranchInletLength, &L::SetBranchInletLength);
        AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
        AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
        AddLengthProperty(dim, "BranchLength", &L::GetOutletLength, &L::SetOutletLength);
    }
    AddLengthProperty(list, "R_StopPosition", &L::GetMainStopPosition, &L::SetMainStopPosition);
    AddLengthProperty(list, "L_StopPosition", &L::GetBranchStopPosition, &L::SetBranchStopPosition);
    AddLengthProperty(list, "R_SensorPosition", &L::GetMainSensorPosition,
                      &L::SetMainSensorPosition);
    AddLengthProperty(list, "L_SensorPosition", &L::GetBranchSensorPosition,
                      &L::SetBranchSensorPosition);
    AddFloatProperty(list, "Angle", &L::GetBranchAngle2, &L::SetBranchAngle2);
    AddIntProperty(list, "Form2", &L::GetForm2, &L::SetForm2, "Form");
    AddIntProperty(list, "Form3", &L::GetForm3, &L::SetForm3, "Form2");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &L::GetLegs, &L::SetLegs);
}

// ---- Type defaults ----

void CGLLRMergeConveyer::ExchangeProfileDefaults(int bWrite)
{
    ExchangeMergeSection(*this, bWrite, "LR_MergeConveyer",
                         &CGLLRMergeConveyer::ExchangeProfileKeys);
}

void CGLLRMergeConveyer::ExchangeProfileKeys(const std::string& strSection,
                                             const std::string& strFile, bool bWrite)
{
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    keys.Speed("Speed", m_fSpeed);
    if (NamesLengthsByPorts())
    {
        keys.Float("Output_Length", m_fOutletLength);
        keys.Float("Input_Length", m_fMainInletLength);
        keys.Float("Height", m_fHeight);
        keys.Float("Width", m_fWidth);
        keys.Float("Input_Length2", m_fBranchInletLength);
    }
    else
        keys.Sizes(*this, m_fMainInletLength, m_fBranchInletLength, m_fOutletLength);
    keys.Float("R_StopPosition", m_fMainStop);
    keys.Float("L_StopPosition", m_fBranchStop);
    keys.Float("R_SensorPosition", m_fMainSensor);
    keys.Float("L_SensorPosition", m_fBranchSensor);
    ExchangeAngleAndLookKeys(keys);
}

void CGLLRMergeConveyer::ExchangeAngleAndLookKeys(CMergeProfileKeys& keys)
{
    // A file's angle goes through the setter's limits, as a typed one does.
    float fAngle = m_fAngle;
    keys.Float("BranchAngle", fAngle);
    SetBranchAngle2(fAngle);
    keys.Bool("MergePointRotation", m_bMergePointRotation);
    keys.Colors(*this, false);
    keys.FormsArrowAndLegs(*this);
}

// ---- Links ----

bool CGLLRMergeConveyer::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 1;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

void CGLLRMergeConveyer::AddFeeder(CGLElement* pFeeder, int nKind, int nInlet)
{
    if (pFeeder == nullptr || nKind < 0 || nKind > 2 || nInlet != 1)
        return;
    if (!M::Contains(m_BranchFeeders[nKind], pFeeder))
        m_BranchFeeders[nKind].push_back(pFeeder);
    m_pPreviousBranchDevice = pFeeder;
}

void CGLLRMergeConveyer::SetPreviousBranchDevice(CGLElement* pValue)
{
    m_pPreviousBranchDevice = pValue;
    M::EraseOne(m_BranchFeeders[1], pValue);
}

void CGLLRMergeConveyer::SetPreviousBranchDevice2(CGLElement* pValue)
{
    m_pPreviousBranchDevice2 = pValue;
    M::EraseOne(m_BranchFeeders[2], pValue);
}

int CGLLRMergeConveyer::IsInputOf(CGLElement* pElement)
{
    return pElement && M::Contains(m_BranchFeeders[0], pElement) ? 1 : 0;
}

int CGLLRMergeConveyer::RemoveInletLink(CGLElement* pElement)
{
    for (CGLElement** pp : {&m_pPreviousDevice, &m_pPreviousDevice2, &m_pPreviousDevice3,
                            &m_pPreviousDevice4, &m_pPreviousBranchDevice})
        if (*pp == pElement)
            *pp = nullptr;
    return M::EraseOne(m_BranchFeeders[0], pElement) ? 1 : 0;
}

bool CGLLRMergeConveyer::ReleaseFeeder(CGLElement* pFeeder)
{
    if (pFeeder == nullptr)
        return false;
    bool bReleased = RemoveInletLink(pFeeder) != 0;
    if (m_pPreviousBranchDevice2 == pFeeder)
        m_pPreviousBranchDevice2 = nullptr;
    for (int nKind : {1, 2})
        if (M::EraseOne(m_BranchFeeders[nKind], pFeeder))
            bReleased = true;
    if (bReleased)
        pFeeder->SetHighlight(0);
    return bReleased;
}

int CGLLRMergeConveyer::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    return M::FindMergePlace(*this, m_SecondBranchLoads, m_MergeQueue, pChild, pKind, pIndex);
}

int CGLLRMergeConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    return M::InsertAtMergePlace(*this, m_SecondBranchLoads, m_MergeQueue, pChild, nKind, nIndex);
}

bool CGLLRMergeConveyer::ClearPreviousLinksTo(CGLElement* pElement)
{
    return CGLElement::ClearPreviousLinksTo(pElement) || M::EraseOne(m_BranchFeeders[0], pElement);
}

bool CGLLRMergeConveyer::ClearPreviousBranchLinkTo(CGLElement* pElement)
{
    return CGLElement::ClearPreviousBranchLinkTo(pElement) ||
           M::EraseOne(m_BranchFeeders[1], pElement);
}

bool CGLLRMergeConveyer::ClearPreviousBranch2LinkTo(CGLElement* pElement)
{
    return CGLElement::ClearPreviousBranch2LinkTo(pElement) ||
           M::EraseOne(m_BranchFeeders[2], pElement);
}

CGLElement* CGLLRMergeConveyer::GetTrailingWork(CGLElement* pAsker)
{
    if (pAsker == nullptr || !pAsker->IsConveyor())
        return nullptr;
    const CElementList& list = InletList(IsInputOf(pAsker));
    return list.empty() ? nullptr : list.back();
}

// ---- Room and accepting ----

int CGLLRMergeConveyer::RoomInletOf(CGLElement* pAsker, CGLElement* pLoad)
{
    if (pAsker == nullptr)
        return 0;
    if (M::Contains(m_BranchFeeders[1], pAsker) && M::Contains(pAsker->m_WorkList2, pLoad))
        return 1;
    if (CElementList* pSecond = pAsker->GetInletList())
        return M::Contains(*pSecond, pLoad) && (M::Contains(m_BranchFeeders[2], pAsker) ||
                                                pAsker == m_pPreviousBranchDevice2)
                   ? 1
                   : 0;
    if (pAsker == m_pPreviousBranchDevice && M::Contains(pAsker->m_WorkList2, pLoad))
        return 1;
    return M::Contains(m_BranchFeeders[0], pAsker) ? 1 : 0;
}

float CGLLRMergeConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    return InletRoom(RoomInletOf(pFrom, pLoad));
}

float CGLLRMergeConveyer::PeekFreeRoom(const CGLElement* pFrom) const
{
    // Without a load only a main-branch feeder that keeps no second list of its own (a merge
    // does) asks for the branch inlet.
    const bool bMerge = dynamic_cast<const CGLMergeConveyer*>(pFrom) != nullptr ||
                        dynamic_cast<const CGLLRMergeConveyer*>(pFrom) != nullptr;
    return InletRoom(pFrom != nullptr && !bMerge && M::Contains(m_BranchFeeders[0], pFrom) ? 1 : 0);
}

float CGLLRMergeConveyer::InletRoom(int k) const
{
    const CElementList& list = k == 0 ? m_WorkList : m_WorkList2;
    if (IsOneAtATime())
        return list.empty() ? m_fInletLength[k] + m_fClearance[k] : 0.0f;
    if (m_bControlMode && m_nMaxLoadCount > 0 && GetWorkCount() >= m_nMaxLoadCount)
        return 0.0f;
    return list.empty() ? EmptyInletRoom() : Rear(list.back());
}

int CGLLRMergeConveyer::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CGLElement* pSender = pLoad->GetParentDevice();
    const int k = pSender && M::Contains(m_BranchFeeders[0], pSender) ? 1 : 0;
    CElementList& list = InletList(k);
    const float fHalf = LoadLength(pLoad) / 2.0f; // the room test: as offered, before its turn
    if (IsOneAtATime())
    {
        if (!list.empty())
            return 0;
    }
    else if (m_bControlMode && m_nMaxLoadCount > 0)
    {
        if (GetWorkCount() >= m_nMaxLoadCount)
            return 0;
    }
    else if (!(fHalf < (list.empty() ? m_fInletLength[k] : Rear(list.back()))))
    {
        return 0;
    }
    OnAccepting(pSender);
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here. Barcode is " +
                                    pLoad->GetBarCode() + ".",
                                0, 1, this);
    OnAccepted(pLoad); // announced while the load still stands where its sender left it
    pLoad->SetPositionXY(0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetRotationY(0.0f);
    pLoad->SetFloorField(m_nFloor);
    if (k == 0 ? m_bInputRotation : m_bBranchInputRotation)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() +
                              (k == 0 ? m_fInputRotationAngle : m_fBranchInputRotationAngle)));
    list.push_back(pLoad);
    // Where unqueued loads are held at the stop point, a front that arrives just on the sensor
    // point joins now: the step queues only a front that comes up to the point from short of it.
    const float fFront = LoadLength(pLoad) / 2.0f; // by the footprint it has once turned
    const bool bPastSensor =
        HoldsUnqueuedLoads() ? fFront >= SensorPoint(k) : fFront > SensorPoint(k);
    if (IsOneAtATime() || (bPastSensor && QueuesAtSensor()))
        JoinMergeQueue(k, pLoad);
    ReportEvent("ConditionChange", nullptr);
    return 1;
}

void CGLLRMergeConveyer::JoinMergeQueue(int k, CGLElement* pLoad)
{
    if (M::Contains(m_MergeQueue, pLoad))
        return;
    const bool bFavoured = (k == 0 && m_nMergePriority == 1) || (k == 1 && m_nMergePriority == 2);
    const CElementList& list = InletList(k);
    auto it = std::find(list.begin(), list.end(), pLoad);
    if (!bFavoured || it == list.end())
    {
        m_MergeQueue.push_back(pLoad);
        return;
    }
    if (it == list.begin())
    {
        m_MergeQueue.insert(m_MergeQueue.begin(), pLoad);
        return;
    }
    CGLElement* pAhead = *(it - 1);
    auto itAhead = std::find(m_MergeQueue.begin(), m_MergeQueue.end(), pAhead);
    if (itAhead != m_MergeQueue.end())
    {
        m_MergeQueue.insert(itAhead + 1, pLoad);
        return;
    }
    m_MergeQueue.insert(m_MergeQueue.begin(), pLoad);
    m_MergeQueue.insert(m_MergeQueue.begin(), pAhead);
}

// ---- The step ----

int CGLLRMergeConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    SettleTakenLoad(); // a worker's take and put-back is no move: settled with the power off too
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    InletStep(fDt, IsOneAtATime());
    OutletStep(fDt);
    if (m_bLogChildCount && nFlag && m_pDocument)
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, ",%d", static_cast<int>(m_WorkList.size()));
        m_pDocument->AppendRecordField(m_strName + "_BOX_COUNT" + sz);
    }
    return 1;
}

float CGLLRMergeConveyer::RoomAheadOfMergePoint(bool bOneAtATime) const
{
    if (!m_ChildList.empty())
        return Rear(m_ChildList.back());
    return bOneAtATime ? m_fLength / 2.0f : m_fInletLength[1];
}

void CGLLRMergeConveyer::InletStep(float fDt, bool bOneAtATime)
{
    std::size_t cursor[2] = {0, 0};
    CGLElement* pAhead[2] = {nullptr, nullptr};
    bool open[2] = {true, true};
    while (cursor[0] < m_WorkList.size() || cursor[1] < m_WorkList2.size())
    {
        if (open[0] || open[1])
        {
            for (int k = 0; k < 2; ++k)
                if (cursor[k] >= InletList(k).size())
                    open[k] = false;
            if (!open[0] && !open[1])
                continue;
            int k = open[0] ? 0 : 1;
            if (open[0] && open[1])
            {
                const float dMain = m_fInletLength[0] - m_WorkList[cursor[0]]->GetLocalX();
                const float dBranch = m_fInletLength[1] - m_WorkList2[cursor[1]]->GetLocalX();
                k = dBranch < dMain ? 1 : 0;
            }
            CGLElement* pLoad = InletList(k)[cursor[k]];
            if (!MoveHead(k, pLoad, fDt, RoomAheadOfMergePoint(bOneAtATime), bOneAtATime))
            {
                pAhead[k] = pLoad;
                ++cursor[k];
                open[k] = false;
            }
            continue;
        }
        for (int k = 0; k < 2; ++k)
        {
            if (cursor[k] >= InletList(k).size())
                continue;
            CGLElement* pLoad = InletList(k)[cursor[k]++];
            // One load per inlet in the one-at-a-time mode: the others of a read model wait.
            if (!bOneAtATime)
                MoveFollower(k, pLoad, pAhead[k], fDt);
            pAhead[k] = pLoad;
        }
    }
}

float CGLLRMergeConveyer::ApplyStopPoint(int k, CGLElement* pLoad, float fFront, float fStep)
{
    // Summed as the next step's front will be, from the moved centre: a front that stops just on
    // the sensor point is then either queued now or still short of it next time, never neither.
    const float fNewFront = (pLoad->GetLocalX() + fStep) + LoadLength(pLoad) / 2.0f;
    const float fSensor = SensorPoint(k);
    if (fNewFront < fSensor)
        return fStep;
    if (fFront < fSensor && QueuesAtSensor())
        JoinMergeQueue(k, pLoad);
    const float fStop = StopPoint(k);
    if (fNewFront < fStop || pLoad->HasBit(LOAD_MAY_PASS))
        return fStep;
    const bool bQueued = M::Contains(m_MergeQueue, pLoad);
    if (!bQueued && !HoldsUnqueuedLoads())
        return fStep; // a load that never queued is not held
    if (bQueued && m_MergeQueue.front() == pLoad)
    {
        pLoad->SetBit(LOAD_MAY_PASS, true);
        return fStep;
    }
    return std::max(0.0f, fStop - fFront);
}

bool CGLLRMergeConveyer::MoveHead(int k, CGLElement* pLoad, float fDt, float fRoom,
                                  bool bOneAtATime)
{
    const float L = m_fInletLength[k];
    const float x = pLoad->GetLocalX();
    const float fHalf = LoadLength(pLoad) / 2.0f;
    float fStep = fDt * m_fSpeed;
    // An empty outlet never cuts a head's step short of the merge point: bounded by the length
    // of the inlet opposite alone, a load longer than that would wait there for ever.
    if (m_ChildList.empty() && !bOneAtATime)
        fRoom = std::max(fRoom, fHalf + m_fLoadGap + fStep);
    if (x + fStep + fHalf + m_fLoadGap >= L + fRoom)
        fStep = std::max(0.0f, L + fRoom - m_fLoadGap - (x + fHalf));
    if (!bOneAtATime)
    {
        fStep = ApplyStopPoint(k, pLoad, x + fHalf, fStep);
    }
    else
    {
        const float fWait = (L + m_fClearance[k]) / 2.0f;
        if (x + fStep >= fWait)
        {
            if (x < fWait)
                JoinMergeQueue(k, pLoad);
            const bool bQueued = M::Contains(m_MergeQueue, pLoad);
            if (!pLoad->HasBit(LOAD_MAY_PASS))
            {
                if (m_ChildList.empty() && bQueued && m_MergeQueue.front() == pLoad)
                    pLoad->SetBit(LOAD_MAY_PASS, true);
                else if (!(m_ChildList.empty() && !bQueued) || HoldsUnqueuedLoads())
                    fStep = std::max(0.0f, fWait - x);
            }
            else if (!m_ChildList.empty())
            {
                fStep = 0.0f;
            }
        }
    }
    if (x + fStep >= L)
        return PassMergePoint(k, pLoad, fDt);
    // Every load moves through MoveBy, so a stopper's hold bits keep it where it is.
    pLoad->MoveBy(fStep, 0.0f, 0.0f);
    return false;
}

bool CGLLRMergeConveyer::PassMergePoint(int k, CGLElement* pLoad, float fDt)
{
    if (m_bMergeDelay && !(m_fDelayElapsed[k] > m_fCycleTime))
    {
        m_fDelayElapsed[k] += fDt;
        // Put at the merge point only from behind it: a waiting load is never moved backwards.
        if (pLoad->GetLocalX() < m_fInletLength[k])
            pLoad->SetPositionXY(m_fInletLength[k], 0.0f);
        return false;
    }
    m_fDelayElapsed[k] = 0.0f;
    if (m_bMergePointRotation)
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + m_fMergePointRotationAngle);
    m_ChildList.push_back(pLoad);
    pLoad->SetPositionXY(0.0f, 0.0f);
    M::EraseOne(InletList(k), pLoad);
    pLoad->SetBit(LOAD_MAY_PASS, false);
    M::EraseOne(m_MergeQueue, pLoad);
    return true;
}

void CGLLRMergeConveyer::MoveFollower(int k, CGLElement* pLoad, CGLElement* pAhead, float fDt)
{
    const float x = pLoad->GetLocalX();
    const float fHalf = LoadLength(pLoad) / 2.0f;
    float fStep = fDt * m_fSpeed;
    if (pAhead && !(x + fStep + fHalf + m_fLoadGap < Rear(pAhead)))
        fStep = std::max(0.0f, Rear(pAhead) - m_fLoadGap - fHalf - x);
    fStep = ApplyStopPoint(k, pLoad, x + fHalf, fStep);
    pLoad->MoveBy(fStep, 0.0f, 0.0f);
}

void CGLLRMergeConveyer::OutletStep(float fDt)
{
    // The outlet's length as it is now, not as the last refresh copied it: an outlet set longer
    // or shorter hands its loads on at the end it is drawn with.
    const float L3 = m_fOutletLength;
    const bool bOneAtATime = IsOneAtATime();
    CGLElement* pAhead = nullptr;
    std::size_t i = 0;
    while (i < m_ChildList.size())
    {
        CGLElement* pLoad = m_ChildList[i];
        const float x = pLoad->GetLocalX();
        const float fHalf = LoadLength(pLoad) / 2.0f;
        float fStep = fDt * m_fSpeed;
        if (pAhead)
        {
            if (!(x + fStep + fHalf + m_fLoadGap < Rear(pAhead)))
                fStep = std::max(0.0f, Rear(pAhead) - m_fLoadGap - fHalf - x);
            pLoad->MoveBy(fStep, 0.0f, 0.0f);
            pAhead = pLoad;
            ++i;
            continue;
        }
        const float fRoom = m_pNextDevice ? m_pNextDevice->GetFreeRoom(this, pLoad) : m_fLoadGap;
        if (x + fStep + fHalf + m_fLoadGap >= fRoom + L3)
            fStep = std::max(0.0f, fRoom + L3 - x - fHalf - m_fLoadGap);
        if (bOneAtATime && x + fStep >= L3 / 2.0f &&
            (m_pNextDevice == nullptr || !(fRoom > LoadLength(pLoad))))
            fStep = std::max(0.0f, L3 / 2.0f - x);
        const bool bOffer =
            m_pNextDevice && x + fStep > L3 && (bOneAtATime || x + fStep + fHalf >= L3);
        if (bOffer)
            pLoad->MarkStepDone(); // moved here in this sub-step: not again on the next element
        if (bOffer && m_pNextDevice->AddBox(pLoad))
        {
            m_ChildList.erase(m_ChildList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!bOffer)
            pLoad->MoveBy(fStep, 0.0f, 0.0f);
        pAhead = pLoad;
        ++i;
    }
}

// ---- Counts and clean-up ----

int CGLLRMergeConveyer::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    SettleTakenLoad();
    CGLElement* pHead = m_WorkList.empty() ? nullptr : m_WorkList.front();
    const float fWaited = m_fDelayElapsed[0];
    CGLElement* pTaken = TakeQueuedLoad(m_MergeQueue, strCode, LOAD_MAY_PASS, 0.0f);
    if (pTaken == nullptr)
        return 0;
    if (pTaken == pHead)
    {
        m_Taken.fWaited = fWaited;
        m_fDelayElapsed[0] = 0.0f; // the time it waited is not the next head's
    }
    if (ppOut)
        *ppOut = pTaken;
    return 1;
}

void CGLLRMergeConveyer::SettleTakenLoad()
{
    // The record is spent by the settling: the load it named is kept here to be compared.
    CGLElement* pNoted = m_Taken.pLoad;
    const STakenLoad* pBack = CGLMergeBase::SettleTakenLoad(m_MergeQueue, LOAD_MAY_PASS);
    if (pBack != nullptr && m_WorkList.front() == pNoted)
        m_fDelayElapsed[0] = pBack->fWaited;
}

int CGLLRMergeConveyer::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_WorkList2.size() + m_ChildList.size());
}

float CGLLRMergeConveyer::GetDistanceToEnd(CGLElement* pLoad)
{
    if (m_WorkList.empty() || m_WorkList.front() == pLoad)
        return m_fLength - (pLoad ? pLoad->GetLocalX() : 0.0f);
    return m_fLength;
}

int CGLLRMergeConveyer::ResetForRun()
{
    Messaging().Free();
    m_Taken.pLoad = nullptr;
    return 1;
}

void CGLLRMergeConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (m_Taken.pLoad == pGone)
        m_Taken.pLoad = nullptr;
    // A deleted head takes the time it waited at the merge point with it.
    for (int k = 0; k < 2; ++k)
        if (!InletList(k).empty() && InletList(k).front() == pGone)
            m_fDelayElapsed[k] = 0.0f;
    // A deleted last load of an inlet leaves its length as freed room.
    if (!m_WorkList.empty() && m_WorkList.back() == pGone)
        m_fRoomLength += pGone->m_fLength;
    if (!m_WorkList2.empty() && m_WorkList2.back() == pGone)
        m_fBranchFreedLength += pGone->m_fLength;
    M::EraseOne(m_ChildList, pGone);
    M::EraseOne(m_MergeQueue, pGone);
    // The second-branch list too: the record writes it, and it must not name a deleted load.
    M::EraseOne(m_SecondBranchLoads, pGone);
    // A feeder that goes for good feeds no more, even one whose own link no longer led here.
    for (CElementList& feeders : m_BranchFeeders)
        std::erase(feeders, pGone);
    CGLElement::OnElementDeleted(pGone); // both inlets
}
