#include "elements/GLElement.h"

#include <algorithm>
#include <cmath>

#include "elements/ElementDocServices.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DText.h"
#include "elements/LinkInfo.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/Constants.h"
#include "platform/Archive.h"
#include "platform/Text.h"

// Each element record carries its own version, so any stored schema is accepted.
IMPLEMENT_SERIAL(CGLElement, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLinkInfo, CObject, VERSIONABLE_SCHEMA | 2)

void RegisterElementClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLElement>();
    reg.Add<CLinkInfo>();
    RegisterElementRecordClasses(reg);
    RegisterTextClasses(reg);
    // Registration runs once at start-up, before any element exists: the kernel's device
    // messages reach elements and their documents from here on.
    InstallElementAccess();
}

CGLElement::CGLElement()
{
    InitializeElement();
}

CGLElement::~CGLElement()
{
    const bool bLiveDocument = m_pDocument && !m_pDocument->IsClosing();
    for (CLinkInfo* p : m_ConnectionList)
        delete p;
    for (CLinkInfo* p : m_IncomingConnectionList)
        delete p;
    m_ConnectionList.clear();
    m_IncomingConnectionList.clear();
    if (bLiveDocument && m_pSlotArray)
        for (CGLElement* p : CElementList(*m_pSlotArray))
            if (p)
                m_pDocument->DeleteObject(p);
    ResetAttributes();
    delete m_pAttributes;
    m_pAttributes = nullptr;
    if (m_pDocument)
        m_pDocument->ForgetUndoReferences(this);
    DeleteUndoList();
    DeleteRedoList();
    delete[] m_pSavedMatrix;
    delete[] m_pDrawnMatrix;
    delete m_pLocalMatrix;
    m_pLocalMatrix = nullptr;
    delete m_pSlotArray;
    m_pSlotArray = nullptr;
    DeleteElementRecords(*this);
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

// ---- Neutral answers ----

void CGLElement::AssertValid()
{
}

void CGLElement::Dump()
{
}

bool CGLElement::IsObsolete()
{
    return false;
}

int CGLElement::GetFloor()
{
    return m_nFloor + 1;
}

void CGLElement::ReleaseReservations()
{
}

float CGLElement::GetTrackPosition()
{
    return GetPositionX();
}

float CGLElement::GetCurrentSpeed()
{
    return 0.0f;
}

bool CGLElement::IsTranslucent()
{
    return (m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT) != 0;
}

void CGLElement::SetTranslucent(bool bOn)
{
    SetBit(ELEMENT_FLAG_TRANSLUCENT, bOn);
}

CGLElement* CGLElement::GetWorkObject()
{
    return this;
}

int CGLElement::GetExtra2()
{
    return m_nExtra2;
}

void CGLElement::SetExtra2(int nValue)
{
    m_nExtra2 = nValue;
}

int CGLElement::GetExtra1()
{
    return m_nExtra1;
}

void CGLElement::SetExtra1(int nValue)
{
    m_nExtra1 = nValue;
}

int CGLElement::SpareIndex()
{
    return -1;
}

int CGLElement::SpareQuery1()
{
    return 0;
}

int CGLElement::SpareQuery2()
{
    return 0;
}

bool CGLElement::IsMoveRestricted()
{
    return (m_Flags[0] & (ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X | ELEMENT_FLAG_KEEP_Y)) != 0;
}

void CGLElement::OnChildAdded(CGLElement* /*pChild*/)
{
}

std::string CGLElement::GetAreaName()
{
    return {};
}

int CGLElement::GetProcessPriority()
{
    return 0;
}

int CGLElement::IsPointInside(CGLElement* /*pWorker*/, float /*x*/, float /*y*/)
{
    return 0;
}

int CGLElement::IsInstructionProcess()
{
    return 0;
}

float CGLElement::GetWorkMargin()
{
    return 0.0f;
}

bool CGLElement::MatchesLoadRule(CBranchLogic* /*pRules*/, const std::vector<std::string>& /*row*/,
                                 int /*bPattern*/)
{
    return false;
}

int CGLElement::GetLoadRuleTexts(int /*nRow*/, std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::IsReadyForLoad()
{
    return 0;
}

int CGLElement::AcceptsRouteQuery()
{
    return 0;
}

int CGLElement::AcceptsRouteQuery2()
{
    return 0;
}

CGLElement* CGLElement::FindCellObject(const std::string& /*strName*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/, int /*nMask*/)
{
    return nullptr;
}

int CGLElement::GetObstacleCount()
{
    return 0;
}

CGLElement* CGLElement::FindPathNode(CGLElement* /*pTarget*/)
{
    return nullptr;
}

bool CGLElement::FindRoute(CGLElement* /*pFrom*/, CGLElement* /*pTo*/, CElementList& /*route*/)
{
    return false;
}

bool CGLElement::FindRouteStep(int /*nKind*/, CPathFinder& /*finder*/, CRouteNodeOwner* /*pElement*/,
                               double /*dDistance*/, int /*nTag*/, CPathFinderNode*& /*pNode*/)
{
    return false;
}

CRouteNodeOwner* CGLElement::GetRouteLink(Link link)
{
    switch (link)
    {
    case nextDevice:        return m_pNextDevice;
    case branchNextDevice:  return m_pBranchNextDevice;
    case branchNextDevice2: return m_pBranchNextDevice2;
    case previousDevice:    return m_pPreviousDevice;
    case previousDevice2:   return m_pPreviousDevice2;
    case previousDevice3:   return m_pPreviousDevice3;
    case previousDevice4:   return m_pPreviousDevice4;
    }
    return nullptr;
}

bool CGLElement::IsLeftOutOfRoutes()
{
    // The intelligent points live in a higher layer: asked by class through the registry.
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLIntelligentPoint");
    return pClass && IsKindOf(pClass);
}

float CGLElement::GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float /*fOffset*/, CElementList& /*visited*/)
{
    return GetFreeRoom(pFrom, pLoad);
}

int CGLElement::GetShapeKind()
{
    return 0;
}

void CGLElement::CustomizeContextMenu(CPopupMenu& /*menu*/)
{
}

void CGLElement::OnSimulationStart()
{
}

int CGLElement::GetPropertyPageTexts(std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::IsPowered()
{
    return m_bPower;
}

bool CGLElement::GetCellPosition(int /*nBank*/, int /*nBay*/, int /*nLevel*/, float* /*pX*/, float* /*pZ*/, float* /*pY*/)
{
    return false;
}

std::string CGLElement::GetCartonText()
{
    return {};
}

bool CGLElement::CollectCellObjects(CElementList& /*out*/)
{
    return false;
}

void CGLElement::SetPackCount(int /*nCount*/)
{
}

int CGLElement::GetPackCount()
{
    return 0;
}

int CGLElement::IsInputOf(CGLElement* /*pElement*/)
{
    return 0;
}

void CGLElement::ResetInletSlope()
{
}

void CGLElement::ResetOutletSlope()
{
}

void CGLElement::AdjustInletSlope(float /*fSlope*/)
{
}

void CGLElement::AdjustOutletSlope(float /*fSlope*/)
{
}

int CGLElement::GetOutletGeometry(float* /*pX*/, float* /*pZ*/, float* /*pY*/, float* /*pTurn*/)
{
    return 0;
}

int CGLElement::GetInletGeometry(float* /*pX*/, float* /*pZ*/, float* /*pY*/, float* /*pTurn*/)
{
    return 0;
}

bool CGLElement::IsFlag17()
{
    return (m_Flags[0] & ELEMENT_FLAG_17) != 0;
}

void CGLElement::SetFlag17()
{
    m_Flags[0] |= ELEMENT_FLAG_17;
}

void CGLElement::ClearFlag17()
{
    m_Flags[0] &= ~ELEMENT_FLAG_17;
}

CLocalMatrixCalculator* CGLElement::GetLocalFrame()
{
    return m_pLocalMatrix;
}

bool CGLElement::IsFlag20()
{
    return (m_Flags[0] & ELEMENT_FLAG_20) != 0;
}

void CGLElement::ClearFlag20()
{
    m_Flags[0] &= ~ELEMENT_FLAG_20;
}

void CGLElement::SetFlag20()
{
    m_Flags[0] |= ELEMENT_FLAG_20;
}

bool CGLElement::IsFlag12()
{
    return (m_Flags[0] & ELEMENT_FLAG_12) != 0;
}

void CGLElement::SetFlag12()
{
    m_Flags[0] |= ELEMENT_FLAG_12;
}

bool CGLElement::IsSlotArrayUsed()
{
    return (m_Flags[0] & ELEMENT_FLAG_SLOTS) != 0;
}

int CGLElement::GetSlotCapacity()
{
    return 4;
}

int CGLElement::IsIOMarkVisible()
{
    return 0;
}

void CGLElement::SetIOMarkVisible(int /*bVisible*/)
{
}

CElementList* CGLElement::GetSlotArray()
{
    return m_pSlotArray;
}

void CGLElement::ApplyFrameStep(double* /*pMatrix*/)
{
}

void CGLElement::ApplyFrameStepFrom(int /*nStart*/, double* /*pMatrix*/)
{
}

void CGLElement::ApplyInverseFrameStep(double* /*pMatrix*/)
{
}

void CGLElement::ApplyStartFrameStep(double* /*pMatrix*/)
{
}

int CGLElement::LocalToWorldFrom(CVect3f& point, CGLElement* /*pChild*/)
{
    LocalToWorld(point);
    return 1;
}

int CGLElement::WorldToLocalFrom(CVect3f& point, CGLElement* /*pChild*/)
{
    WorldToLocal(point);
    return 1;
}

int CGLElement::WorldToLocalAt(CVect3f& point, int /*nIndex*/)
{
    WorldToLocal(point);
    return 1;
}

int CGLElement::TakeChildren(CElementList& /*out*/)
{
    return 0;
}

int CGLElement::FindChildIndex(CGLElement* /*pChild*/, int* /*pIndex*/)
{
    return 0;
}

int CGLElement::IsWorker()
{
    return 0;
}

int CGLElement::IsGroup()
{
    return 0;
}

int CGLElement::TakeChild(CGLElement* /*pChild*/)
{
    return 0;
}

int CGLElement::HoldsChild(CGLElement* /*pChild*/)
{
    return 0;
}

int CGLElement::InsertChildAt(CGLElement* /*pChild*/, int /*nKind*/, int /*nIndex*/)
{
    return 0;
}

int CGLElement::FindChildPlace(CGLElement* /*pChild*/, int* pKind, int* /*pIndex*/)
{
    if (pKind) *pKind = -1;
    return 0;
}

std::string CGLElement::GetPreviousName()
{
    return m_strPreviousName;
}

void CGLElement::SetPreviousName(const std::string& strName)
{
    m_strPreviousName = strName;
}

int CGLElement::CanConnectTo(CGLElement* /*pTarget*/)
{
    return 1;
}

int CGLElement::CanConnectFrom(CGLElement* /*pSource*/)
{
    return 1;
}

int CGLElement::RemoveInletLink(CGLElement* /*pElement*/)
{
    return 0;
}

int CGLElement::RemoveInletLink2(CGLElement* /*pElement*/)
{
    return 0;
}

void CGLElement::MoveToPoint(CGLElement* /*pDevice*/, CGLElement* /*pLoad*/, float /*x*/, float /*z*/, float /*y*/, int /*nFlag*/)
{
}

void CGLElement::MoveToPoint2(CGLElement* /*pDevice*/, float /*x*/, float /*z*/, float /*y*/)
{
}

bool CGLElement::GetLocationText(CGLElement* /*pLoad*/, std::string& /*strOut*/)
{
    return false;
}

int CGLElement::IsReverseOrder()
{
    return 0;
}

void CGLElement::CollectTexts(std::vector<std::string>& /*texts*/)
{
}

void CGLElement::SetRoute(const std::string& /*strRoute*/)
{
}

std::string CGLElement::GetRoute()
{
    return {};
}

int CGLElement::CountMatching(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::CountItems(const std::string& /*strKey*/, const std::string& /*strKey2*/)
{
    return 0;
}

void CGLElement::ForgetHeldObject(CGLElement* /*pObject*/)
{
}

int CGLElement::IsConnectable(int /*nMode*/)
{
    return 1;
}

int CGLElement::IsConnectable2(int /*nMode*/)
{
    return 1;
}

void CGLElement::ArrangeLoads()
{
}

bool CGLElement::HasLoadArrangement()
{
    return false;
}

void CGLElement::DecrementCounter()
{
}

int CGLElement::IsRack()
{
    return 0;
}

CGLElement* CGLElement::CreatePallet()
{
    return nullptr;
}

int CGLElement::IsCellStorage()
{
    return 0;
}

float CGLElement::GetVolume()
{
    return m_fLength * m_fWidth * m_fHeight;
}

void CGLElement::SetCarrierPoint(double /*dVolume*/)
{
}

void CGLElement::CopyAttributesTo(const CInsertionOrderedMap<std::string>& /*codes*/)
{
}

void CGLElement::CopyAttributesFrom(CInsertionOrderedMap<std::string>& /*codes*/)
{
}

std::string CGLElement::GetAttributesText()
{
    return {};
}

void CGLElement::SetAttributeText(const std::string& /*strText*/)
{
}

int CGLElement::GetToolCategory()
{
    return -1;
}

int CGLElement::GetSavedWord3()
{
    return m_nSavedWord3;
}

void CGLElement::SetSavedWord3(int nValue)
{
    m_nSavedWord3 = nValue;
}

void CGLElement::AfterLoad()
{
}

float CGLElement::GetLength()
{
    return m_fLength;
}

float CGLElement::GetLengthAt(float /*fAny*/)
{
    return m_fLength;
}

void CGLElement::CollectControlledElements(CElementList& /*out*/)
{
}

int CGLElement::GetConveyorMode()
{
    return 0;
}

float CGLElement::GetEffectiveLength()
{
    return m_fLength;
}

void CGLElement::SetModeText(const std::string& /*strText*/)
{
}

std::string CGLElement::GetTextByKind(int /*nKind*/)
{
    return {};
}

void CGLElement::SetTextByKind(int /*nKind*/, const std::string& /*strText*/)
{
}

int CGLElement::GetPickingPatternInfo(const std::string& /*strKey*/, std::vector<std::string>& /*out*/)
{
    return 0;
}

void CGLElement::OnDocumentClose()
{
}

void CGLElement::SetLoadMark1(int /*bOn*/)
{
}

int CGLElement::IsLoadMark1()
{
    return 0;
}

bool CGLElement::TakesSteps()
{
    return true;
}

bool CGLElement::IsRobot()
{
    return false;
}

bool CGLElement::IsPallet()
{
    return false;
}

bool CGLElement::IsPalletizer()
{
    return false;
}

bool CGLElement::IsDepalletizer()
{
    return false;
}

bool CGLElement::IsMovableStock()
{
    return false;
}

bool CGLElement::IsStock()
{
    return false;
}

bool CGLElement::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets) *pInlets = 0;
    if (pOutlets) *pOutlets = 0;
    return false;
}

bool CGLElement::GetConnectionCounts2(int* pInlets, int* pOutlets)
{
    if (pInlets) *pInlets = 0;
    if (pOutlets) *pOutlets = 0;
    return false;
}

bool CGLElement::IsConveyor()
{
    return false;
}

bool CGLElement::IsLineElement()
{
    return false;
}

bool CGLElement::GetFlag15()
{
    return (m_Flags[0] & ELEMENT_FLAG_15) != 0;
}

void CGLElement::SetFlag15(bool bOn)
{
    SetBit(ELEMENT_FLAG_15, bOn);
}

float CGLElement::GetContentVolume()
{
    return 0.0f;
}

int CGLElement::GetCapacityCount()
{
    return 1;
}

bool CGLElement::IsDummy()
{
    return false;
}

int CGLElement::GetCarrierRef()
{
    return 0;
}

void CGLElement::SetCarrierRef(int /*nValue*/)
{
}

float CGLElement::GetCycleTime()
{
    return m_fCycleTime;
}

void CGLElement::SetCycleTime(float fValue)
{
    m_fCycleTime = fValue;
}

float CGLElement::GetLoadLength()
{
    return m_fLength;
}

float CGLElement::GetLoadWidth()
{
    return m_fWidth;
}

float CGLElement::GetLoadHeight()
{
    return m_fHeight;
}

std::string CGLElement::GetWorkArea()
{
    return {};
}

int CGLElement::IsFull()
{
    return 0;
}

int CGLElement::IsComplete()
{
    return 0;
}

int CGLElement::CountPieces()
{
    return 0;
}

bool CGLElement::GetLocationName(CGLElement* /*pLoad*/, std::string& /*strOut*/)
{
    return false;
}

void CGLElement::GetPackingKind(int* /*pKind*/)
{
}

int CGLElement::GetUnitCount()
{
    return 0;
}

void CGLElement::SetLoadText2(const std::string& /*strText*/)
{
}

std::string CGLElement::GetLoadText2()
{
    return {};
}

void CGLElement::SetSequenceNo(int /*nNo*/)
{
}

int CGLElement::GetSequenceNo()
{
    return 0;
}

CGLElement* CGLElement::FindLayoutEntry()
{
    m_bLighten = 0;
    return nullptr;
}

void CGLElement::Spare1()
{
}

int CGLElement::IsLoadMark2()
{
    return 0;
}

void CGLElement::SetLoadMark2(int /*bOn*/)
{
}

int CGLElement::AddBoxWithKey(CGLElement* pLoad, const std::string& /*strKey*/)
{
    return AddBox(pLoad);
}

int CGLElement::IsAnimatedFigure()
{
    return 0;
}

int CGLElement::NeedsExclusiveAccess()
{
    return 0;
}

int CGLElement::IsExclusiveAccessPoint()
{
    return 0;
}

float CGLElement::GetXScale()
{
    return m_fXScale;
}

void CGLElement::SetXScale(float fValue)
{
    m_fXScale = fValue;
}

float CGLElement::GetYScale()
{
    return m_fYScale;
}

void CGLElement::SetYScale(float fValue)
{
    m_fYScale = fValue;
}

float CGLElement::GetZScale()
{
    return m_fZScale;
}

void CGLElement::SetZScale(float fValue)
{
    m_fZScale = fValue;
}

std::string CGLElement::GetLoadText1()
{
    return {};
}

int CGLElement::CancelJobByName(const std::string& /*strName*/)
{
    return 0;
}

void CGLElement::OnLoadAssigned(CGLElement* /*pLoad*/)
{
}

int CGLElement::GetDoubleMode()
{
    return m_nDoubleMode;
}

void CGLElement::SetDoubleMode(int nValue)
{
    m_nDoubleMode = nValue;
}

void CGLElement::GetStandardProperties(CPropertyList& /*list*/)
{
}

bool CGLElement::IsPowerOff()
{
    return m_bPower == 0;
}

void CGLElement::PrepareTransfer()
{
}

int CGLElement::GetStepMark()
{
    return m_nStepMark;
}

int CGLElement::CanAcceptTransfer()
{
    return 0;
}

int CGLElement::HasPendingWork()
{
    return 0;
}

float CGLElement::GetPickTime()
{
    return 0.0f;
}

float CGLElement::GetDeliverTime()
{
    return 0.0f;
}

void CGLElement::SetPickTime(float /*fTime*/)
{
}

void CGLElement::SetDeliverTime(float /*fTime*/)
{
}

void CGLElement::SetPickupSimulationTime(float /*fTime*/)
{
}

int CGLElement::FindStoredObject(const std::string& /*strKey*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return 0;
}

int CGLElement::RestartProgram()
{
    return 0;
}

int CGLElement::RestartProgram2()
{
    return 0;
}

std::string CGLElement::GetExtraText()
{
    return m_strExtraText;
}

void CGLElement::SetExtraText(const std::string& strText)
{
    m_strExtraText = strText;
}

void CGLElement::RequestNextJob(CGLElement* /*pRequester*/)
{
}

void CGLElement::ReportReturnHome(CGLElement* /*pRequester*/)
{
}

void CGLElement::RequestJobRecord(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

void CGLElement::RequestJob(CGLElement* /*pRequester*/)
{
}

void CGLElement::GetDataFileName(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

int CGLElement::ReadDataFile(int /*nCount*/, const std::vector<std::string>& /*names*/)
{
    return 0;
}

void CGLElement::OnJobText(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

int CGLElement::Spare2()
{
    return 0;
}

int CGLElement::Spare3()
{
    return 0;
}

int CGLElement::Spare4()
{
    return 0;
}

int CGLElement::QueryLoadState()
{
    return 0;
}

int CGLElement::Spare5()
{
    return 1;
}

void CGLElement::SetConveyerSpeed(float fSpeed)
{
    SetSpeed(fSpeed);
}

float CGLElement::GetConveyerSpeed()
{
    return GetSpeed();
}

CGLElement* CGLElement::FindLoadForJob(const std::string& /*strKey*/, int* pCount)
{
    if (pCount) *pCount = 0;
    return nullptr;
}

int CGLElement::StoreJob(const std::string& /*strKey*/, CGLElement* /*pLoad*/)
{
    return 0;
}

int CGLElement::TakePieceFromLoad(const std::string& /*strKey*/, int /*nCount*/)
{
    return 0;
}

CGLElement* CGLElement::FindLoadByCriteria(const std::string& /*strKey*/, int /*nKind*/)
{
    return nullptr;
}

int CGLElement::TakeFirstWork(CGLElement** ppOut)
{
    return FindWorkByBarCode(ppOut, std::string());
}

int CGLElement::TakeFirstWork2(CGLElement** ppOut)
{
    return FindWorkByBarCode(ppOut, std::string());
}

bool CGLElement::QueryStoredObject(const std::string& /*strKey*/, CGLElement** /*ppOut*/)
{
    return false;
}

float CGLElement::GetDistanceToEnd(CGLElement* /*pLoad*/)
{
    return 0.0f;
}

int CGLElement::Spare6()
{
    return 0;
}

int CGLElement::Spare7()
{
    return 0;
}

int CGLElement::Spare8()
{
    return 0;
}

int CGLElement::LoadDll(const std::string& /*strPath*/)
{
    return 0;
}

int CGLElement::GetPieceCapacity()
{
    return 1;
}

void CGLElement::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    GetPlacedPosition(pX, pZ, pY);
}

void CGLElement::GetLabelPosition2(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetEndPointA(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetBoxMaxAt(const std::string& /*strName*/, float* pX, float* pZ, float* pY)
{
    GetBoxMax(pX, pZ, pY);
}

void CGLElement::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetBoxMinAt(const std::string& /*strName*/, float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
}

void CGLElement::GetEndFacing(CGLElement* /*pToward*/, float* pX, float* pZ, float* pY)
{
    GetBoxMax(pX, pZ, pY);
}

int CGLElement::GetOutletEnd(int nIgnored, float* pX, float* pZ, float* pY)
{
    return GetPosition(nIgnored, pX, pZ, pY);
}

int CGLElement::GetEndPosition(int /*nKind*/, float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
    return 1;
}

int CGLElement::GetInletEnd(int nKind, float* pX, float* pZ, float* pY)
{
    return GetEndPosition(nKind, pX, pZ, pY);
}

void CGLElement::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    GetPositionAsDouble(pLoad, pX, pZ, pY);
}

void CGLElement::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    GetPositionAsDouble(pLoad, pX, pZ, pY);
}

void CGLElement::SetCarriedObject(CGLElement* /*pObject*/)
{
}

int CGLElement::IsOccupied()
{
    return 0;
}

int CGLElement::IsNextOccupied()
{
    return 0;
}

void CGLElement::GetValueList(std::vector<std::string>& list)
{
    list.clear();
}

void CGLElement::GetSetValueList(std::vector<std::string>& list)
{
    list.clear();
}

int CGLElement::GetValue(const std::string& /*strName*/, CMessageParam& /*param*/)
{
    return 0;
}

int CGLElement::SetValue(const std::string& /*strName*/, CMessageParam& /*param*/)
{
    return 0;
}

CGLElement* CGLElement::GetControlConnectText(const std::string& /*strName*/)
{
    return nullptr;
}

int CGLElement::AttachOutputSection(CGLElement* /*pSection*/)
{
    return 0;
}

int CGLElement::AttachInputSection(CGLElement* /*pSection*/)
{
    return 0;
}

int CGLElement::AttachIOSection(CGLElement* /*pSection*/)
{
    return 0;
}

void CGLElement::LoadRunData()
{
}

int CGLElement::SetupController()
{
    return 1;
}

void CGLElement::OnViewNotify(int /*nCode*/)
{
}

int CGLElement::ContainsLoad(CGLElement* /*pLoad*/)
{
    return 0;
}

void CGLElement::Spare9()
{
}

int CGLElement::AddPalletToRack1(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::AddPalletToRack2(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::StoreAtCell(CGLElement* /*pLoad*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return 0;
}

int CGLElement::AddLoad(CGLElement* /*pLoad*/)
{
    return 0;
}

int CGLElement::AddBoxFrom(CGLElement* pLoad, CGLElement* /*pSender*/)
{
    return AddLoad(pLoad);
}

int CGLElement::SetLoadFilter(const std::string& /*strName*/)
{
    return 0;
}

int CGLElement::AddBox(CGLElement* /*pLoad*/)
{
    return 0;
}

int CGLElement::Spare10()
{
    return 0;
}

int CGLElement::AddBoxFromPrevious(CGLElement* pLoad)
{
    return AddBox(pLoad);
}

int CGLElement::AddBoxToPrevious(CGLElement* pLoad)
{
    return AddBox(pLoad);
}

int CGLElement::AddBoxAt(CGLElement* pLoad, const std::string& /*strKey*/)
{
    return AddBox(pLoad);
}

void CGLElement::Draw(CQoremuView* /*pView*/)
{
}

void CGLElement::SetDestination(const std::string& strDestination)
{
    m_strDestination = strDestination;
}

void CGLElement::SetBank(int nValue)
{
    m_nBank = nValue;
}

void CGLElement::SetBay(int nValue)
{
    m_nBay = nValue;
}

void CGLElement::SetLevel(int nValue)
{
    m_nLevel = nValue;
}

void CGLElement::SetLocation(int nBank, int nBay, int nLevel)
{
    m_nBank = nBank;
    m_nBay = nBay;
    m_nLevel = nLevel;
}

void CGLElement::RestorePreviousName()
{
    m_nId = m_nPreviousId;
    m_strName = m_strPreviousName;
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
}

int CGLElement::IsMarkSet(int /*nIndex*/)
{
    return 0;
}

int CGLElement::SetMark(int /*nIndex*/)
{
    return 0;
}

int CGLElement::ClearMark(int /*nIndex*/)
{
    return 0;
}

bool CGLElement::AreMarksComplete(int /*nFrom*/, int /*nTo*/)
{
    return true;
}

int CGLElement::FindFreeMark()
{
    return -1;
}

int CGLElement::Spare11()
{
    return 0;
}

void CGLElement::Spare12()
{
}

int CGLElement::Spare13()
{
    return 0;
}

void CGLElement::Spare14()
{
}

void CGLElement::Spare15()
{
}

int CGLElement::Spare16()
{
    return 0;
}

void CGLElement::Spare17()
{
}

void CGLElement::Spare18()
{
}

void CGLElement::SetAttached(int nValue)
{
    m_bAttached = nValue;
}

void CGLElement::SetAttachedTo(CGLElement* pValue)
{
    m_pAttachedTo = pValue;
}

void CGLElement::SetLinkWord(int nValue)
{
    m_nLinkWord = nValue;
}

void CGLElement::SetPositionX(float fValue)
{
    m_fPositionX = fValue;
}

void CGLElement::SetPositionZ(float fValue)
{
    m_fPositionZ = fValue;
}

void CGLElement::SetPositionY(float fValue)
{
    m_fPositionY = fValue;
}

void CGLElement::SetPosition(float x, float z, float y)
{
    m_fPositionX = x;
    m_fPositionZ = z;
    m_fPositionY = y;
}

void CGLElement::SetRotationX(float fRotation)
{
    SetNormalizedRotation(m_fRotationX, fRotation, "X");
}

void CGLElement::SetRotationZ(float fRotation)
{
    SetNormalizedRotation(m_fRotationZ, fRotation, "Z");
}

void CGLElement::SetRotationY(float fRotation)
{
    SetNormalizedRotation(m_fRotationY, fRotation, "Y");
}

void CGLElement::SetNormalizedRotation(float& fAngle, float fDegrees, const char* pszAxis)
{
    // Angles arrive from messages and dialogs: one that is not a finite number would make the
    // element's frame meaningless, so it is refused and the angle stays as it was.
    if (!std::isfinite(fDegrees))
    {
        if (m_pDocument)
            m_pDocument->TraceEvent(m_strName + ": rotation " + pszAxis + " of "
                                        + qtext::Format("%g", static_cast<double>(fDegrees))
                                        + " refused, the angle is not a finite number.",
                                    1, 10, this);
        return;
    }
    fAngle = NormalizeRotation(fDegrees);
}

void CGLElement::SetRotation(float x, float z, float y)
{
    m_fRotationX = x;
    m_fRotationZ = z;
    m_fRotationY = y;
}

void CGLElement::SetPlacedDevice(int nValue)
{
    m_bPlacedDevice = nValue;
}

void CGLElement::SetExtraFlag(int nValue)
{
    m_nExtraFlag = nValue;
}

void CGLElement::SetBarCode(const std::string& strBarCode)
{
    m_strBarCode = strBarCode;
}

void CGLElement::SetPositionXY(float x, float y)
{
    m_fPositionX = x;
    m_fPositionY = y;
}

void CGLElement::SetLength(float fValue)
{
    m_fLength = fValue;
}

void CGLElement::SetHeight(float fValue)
{
    m_fHeight = fValue;
}

void CGLElement::SetWidth(float fValue)
{
    m_fWidth = fValue;
}

void CGLElement::SetSize(float fLength, float fWidth, float fHeight)
{
    m_fLength = fLength;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
}

void CGLElement::SetParentDevice(CGLElement* pParent)
{
    m_pParentDevice = pParent;
    m_bChanged = 1;
}

void CGLElement::SetColor1R(float v)
{
    m_fColor1R = v;
}

void CGLElement::SetColor2R(float v)
{
    m_fColor2R = v;
}

void CGLElement::SetColor3R(float v)
{
    m_fColor3R = v;
}

void CGLElement::SetColor1G(float v)
{
    m_fColor1G = v;
}

void CGLElement::SetColor2G(float v)
{
    m_fColor2G = v;
}

void CGLElement::SetColor3G(float v)
{
    m_fColor3G = v;
}

void CGLElement::SetColor1B(float v)
{
    m_fColor1B = v;
}

void CGLElement::SetColor2B(float v)
{
    m_fColor2B = v;
}

void CGLElement::SetColor3B(float v)
{
    m_fColor3B = v;
}

void CGLElement::SetForm(int nValue)
{
    m_nForm = nValue;
}

void CGLElement::SetFloorField(int nValue)
{
    m_nFloor = nValue;
}

void CGLElement::SetLock(int nValue)
{
    m_bLock = nValue;
}

void CGLElement::SetPowerValue(int nValue)
{
    m_bPower = nValue;
}

void CGLElement::SetNextDevice(CGLElement* pValue)
{
    m_pNextDevice = pValue;
}

void CGLElement::SetPreviousDevice(CGLElement* pValue)
{
    m_pPreviousDevice = pValue;
}

void CGLElement::SetPreviousDevice2(CGLElement* pValue)
{
    m_pPreviousDevice2 = pValue;
}

void CGLElement::SetPreviousDevice3(CGLElement* pValue)
{
    m_pPreviousDevice3 = pValue;
}

void CGLElement::SetPreviousDevice4(CGLElement* pValue)
{
    m_pPreviousDevice4 = pValue;
}

void CGLElement::SetBranchNextDevice(CGLElement* pValue)
{
    m_pBranchNextDevice = pValue;
}

void CGLElement::SetBranchNextDevice2(CGLElement* pValue)
{
    m_pBranchNextDevice2 = pValue;
}

void CGLElement::SetPreviousBranchDevice(CGLElement* pValue)
{
    m_pPreviousBranchDevice = pValue;
}

void CGLElement::SetPreviousBranchDevice2(CGLElement* pValue)
{
    m_pPreviousBranchDevice2 = pValue;
}

void CGLElement::SetHeldObject1(CGLElement* pValue)
{
    m_pHeldObject1 = pValue;
}

void CGLElement::SetAux1(float fValue)
{
    m_fAux1 = fValue;
}

void CGLElement::SetAux2(float fValue)
{
    m_fAux2 = fValue;
}

void CGLElement::SetAux3(float fValue)
{
    m_fAux3 = fValue;
}

void CGLElement::SetOriginX(float fValue)
{
    m_fOriginX = fValue;
}

void CGLElement::SetOriginZ(float fValue)
{
    m_fOriginZ = fValue;
}

void CGLElement::SetOriginY(float fValue)
{
    m_fOriginY = fValue;
}

void CGLElement::SetSpeed(float fValue)
{
    m_fSpeed = fValue;
}

void CGLElement::SetScale(float fValue)
{
    m_fScale = fValue;
}

void CGLElement::SetVisible(int nValue)
{
    m_bVisible = nValue;
}

int CGLElement::GetShowMark1()
{
    return m_nShowMark1;
}

void CGLElement::SetShowMark1(int nValue)
{
    m_nShowMark1 = nValue;
}

int CGLElement::GetShowMark2()
{
    return m_nShowMark2;
}

void CGLElement::SetShowMark2(int nValue)
{
    m_nShowMark2 = nValue;
}

int CGLElement::GetShowMark3()
{
    return m_nShowMark3;
}

void CGLElement::SetShowMark3(int nValue)
{
    m_nShowMark3 = nValue;
}

int CGLElement::GetCoordinate()
{
    return m_nCoordinate;
}

void CGLElement::SetCoordinate(int nValue)
{
    m_nCoordinate = nValue;
}

CGLElement* CGLElement::Create()
{
    return nullptr;
}

int CGLElement::IsVisible()
{
    return m_bVisible;
}

int CGLElement::IsShowMark1()
{
    return m_nShowMark1;
}

int CGLElement::IsShowMark2()
{
    return m_nShowMark2;
}

int CGLElement::IsShowMark3()
{
    return m_nShowMark3;
}

int CGLElement::IsPlacedDevice()
{
    return m_bPlacedDevice;
}

int CGLElement::GetExtraFlag()
{
    return m_nExtraFlag;
}

std::string CGLElement::GetBarCode()
{
    return m_strBarCode;
}

std::string CGLElement::GetName()
{
    return m_strName;
}

int CGLElement::IsAttached()
{
    return m_bAttached;
}

float CGLElement::GetWidth()
{
    return m_fWidth;
}

float CGLElement::GetHeight()
{
    return m_fHeight;
}

float CGLElement::GetColor1R()
{
    return m_fColor1R;
}

float CGLElement::GetColor2R()
{
    return m_fColor2R;
}

float CGLElement::GetColor3R()
{
    return m_fColor3R;
}

float CGLElement::GetColor1G()
{
    return m_fColor1G;
}

float CGLElement::GetColor2G()
{
    return m_fColor2G;
}

float CGLElement::GetColor3G()
{
    return m_fColor3G;
}

float CGLElement::GetColor1B()
{
    return m_fColor1B;
}

float CGLElement::GetColor2B()
{
    return m_fColor2B;
}

float CGLElement::GetColor3B()
{
    return m_fColor3B;
}

int CGLElement::GetForm()
{
    return m_nForm;
}

int CGLElement::GetFloorField()
{
    return m_nFloor;
}

float CGLElement::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return m_fRoomLength;
}

float CGLElement::GetFreeRoomThrough(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return m_fRoomLength;
}

float CGLElement::GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoom(pFrom, pLoad);
}

float CGLElement::GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad)
{
    return GetFreeRoom(pFrom, pLoad);
}

float CGLElement::GetPositionX()
{
    return m_fPositionX;
}

float CGLElement::GetPositionZ()
{
    return m_fPositionZ;
}

float CGLElement::GetPositionY()
{
    return m_fPositionY;
}

float CGLElement::GetRotationX()
{
    return m_fRotationX;
}

float CGLElement::GetRotationZ()
{
    return m_fRotationZ;
}

float CGLElement::GetRotationY()
{
    return m_fRotationY;
}

float CGLElement::GetAux1()
{
    return m_fAux1;
}

float CGLElement::GetAux2()
{
    return m_fAux2;
}

float CGLElement::GetAux3()
{
    return m_fAux3;
}

float CGLElement::GetWorldPositionX(int /*nIndex*/)
{
    return m_fOriginX + m_fPositionX;
}

float CGLElement::GetWorldPositionZ(int /*nIndex*/)
{
    return m_fOriginZ + m_fPositionZ;
}

float CGLElement::GetWorldPositionY(int /*nIndex*/)
{
    return m_fOriginY + m_fPositionY;
}

CGLElement* CGLElement::GetNextDevice()
{
    return m_pNextDevice;
}

float CGLElement::GetSpeed()
{
    return m_fSpeed;
}

float CGLElement::GetScale()
{
    return m_fScale;
}

std::string CGLElement::GetDestination()
{
    return m_strDestination;
}

int CGLElement::GetBank()
{
    return m_nBank;
}

int CGLElement::GetBay()
{
    return m_nBay;
}

int CGLElement::GetLevel()
{
    return m_nLevel;
}

void CGLElement::GetLocation(int* pBank, int* pBay, int* pLevel)
{
    if (pBank) *pBank = m_nBank;
    if (pBay) *pBay = m_nBay;
    if (pLevel) *pLevel = m_nLevel;
}

int CGLElement::GetLinkWord()
{
    return m_nLinkWord;
}

CGLElement* CGLElement::GetParentDevice()
{
    return m_pParentDevice;
}

CGLElement* CGLElement::GetAttachedTo()
{
    return m_pAttachedTo;
}

CGLElement* CGLElement::GetHeldObject1()
{
    return m_pHeldObject1;
}

CGLElement* CGLElement::GetHeldObject2()
{
    return m_pHeldObject2;
}

int CGLElement::GetSectionMode()
{
    return 0;
}

CGLElement* CGLElement::GetPreviousDevice()
{
    return m_pPreviousDevice;
}

CGLElement* CGLElement::GetPreviousDevice2()
{
    return m_pPreviousDevice2;
}

CGLElement* CGLElement::GetPreviousDevice3()
{
    return m_pPreviousDevice3;
}

CGLElement* CGLElement::GetPreviousDevice4()
{
    return m_pPreviousDevice4;
}

CGLElement* CGLElement::GetPreviousBranchDevice()
{
    return m_pPreviousBranchDevice;
}

CGLElement* CGLElement::GetPreviousBranchDevice2()
{
    return m_pPreviousBranchDevice2;
}

CGLElement* CGLElement::GetBranchNextDevice()
{
    return m_pBranchNextDevice;
}

CGLElement* CGLElement::GetBranchNextDevice2()
{
    return m_pBranchNextDevice2;
}

void CGLElement::OnAccessDatabaseCommand()
{
}

void CGLElement::OnSelectedElementCommand()
{
}

void CGLElement::SetBranchCode(const std::string& /*strCode*/)
{
}

std::string CGLElement::GetBranchCode()
{
    return {};
}

void CGLElement::SetMarkText(const std::string& /*strText*/)
{
}

std::string CGLElement::GetMarkText()
{
    return {};
}

void CGLElement::Spare19()
{
}

void CGLElement::Spare20()
{
}

void CGLElement::Spare21()
{
}

void CGLElement::Spare22()
{
}

void CGLElement::Spare23()
{
}

void CGLElement::SetLoadInfo1(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo2(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo3(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo4(const std::string& /*strText*/)
{
}

void CGLElement::SetBatchID(const std::string& /*strBatchID*/)
{
}

std::string CGLElement::GetBatchID()
{
    return {};
}

std::string CGLElement::GetJobRequestGroup()
{
    return {};
}

std::string CGLElement::GetJobArea()
{
    return {};
}

bool CGLElement::IsValidCell(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return false;
}

void CGLElement::SetLoadInfo5(const std::string& /*strText*/)
{
}

CGLElement* CGLElement::GetProductSource(const std::string& /*strProduct*/)
{
    return nullptr;
}

int CGLElement::GetPartType()
{
    return 0;
}

int CGLElement::GetBranchStatus()
{
    return 0;
}

int CGLElement::Spare24()
{
    return 0;
}

std::string CGLElement::GetLoadInfo1()
{
    return {};
}

std::string CGLElement::GetLoadInfo2()
{
    return {};
}

std::string CGLElement::GetLoadInfo4()
{
    return {};
}

std::string CGLElement::GetLoadInfo3()
{
    return {};
}

int CGLElement::CanStore(CGLElement* /*pLoad*/)
{
    return 1;
}

void CGLElement::Spare25()
{
}

void CGLElement::OnAddPalletCommand()
{
}

void CGLElement::OnDeletePalletCommand()
{
}

void CGLElement::OnCraneCycle()
{
}

float CGLElement::GetSorterOffset()
{
    return 0.0f;
}

int CGLElement::IsSelected()
{
    return m_bSelected;
}

int CGLElement::GetLock()
{
    return m_bLock;
}

int CGLElement::GetPower()
{
    return m_bPower;
}

int CGLElement::GetVisible()
{
    return m_bVisible;
}

int CGLElement::IsConcreteClass()
{
    return 0;
}

int CGLElement::InitializeDeviceLink()
{
    return 0;
}

void CGLElement::Spare26()
{
}

int CGLElement::GetId()
{
    return m_nId;
}

int CGLElement::FindFreeCell(int* /*pBank*/, int* /*pBay*/, int* /*pLevel*/)
{
    return 0;
}

int CGLElement::Spare27()
{
    return 0;
}

int CGLElement::ForwardCellQuery(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return 0;
}

int CGLElement::FindCellForLoad(CGLElement* /*pLoad*/, int* /*pBank*/, int* /*pBay*/, int* /*pLevel*/)
{
    return 0;
}

void CGLElement::ForwardCellCommand(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::Spare28()
{
}

void CGLElement::ForwardCellCommand2(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::Spare29()
{
}

void CGLElement::ForwardCellCommand3(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::ForwardCellCommand4(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

CGLElement* CGLElement::CreateInCell(CGLElement* /*pLoad*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return nullptr;
}

CGLElement* CGLElement::QueryCellObject(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return nullptr;
}

int CGLElement::ProcessTextRecord(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::HandleHostTelegram(const std::vector<std::string>& /*texts*/, int /*nValue1*/, int /*nValue2*/, const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::HandleHostTelegram2(const std::vector<std::string>& /*texts*/, int /*nValue*/, const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::SendSocketMessage(const std::vector<std::string>& /*texts*/, int /*nValue1*/, int /*nValue2*/, const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::SendSocketMessage2(const std::vector<std::string>& /*texts*/, int /*nValue*/, const std::string& /*strTail*/)
{
    return 0;
}

std::string CGLElement::GetSpareText()
{
    return {};
}

int CGLElement::ReceiveTextJob(const std::string& /*strText1*/, const std::string& /*strText2*/, const std::string& /*strText3*/, const std::string& /*strText4*/)
{
    return 0;
}

int CGLElement::OnQueryEntryLocation(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryPalletPickingInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo3(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo2(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryPalletPickingInfo2(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryShippingLocation(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryReentryLocation(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryLabelInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryDeliveryInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnQueryNextDeliveryInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportDeliverComplete(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportRealPicking(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportJobEnd(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportEntryComplete(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportReentryComplete(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete2(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete3(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportPalletProductsLink(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportRealEntry(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnRequestLabelInfo(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::OnReportTantou(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

void CGLElement::RequestBerthAction(int /*nAction*/)
{
}

int CGLElement::GetBerthState()
{
    return -1;
}

std::string CGLElement::GetShiwakeCode()
{
    return {};
}

void CGLElement::SetShiwakeCode(const std::string& /*strCode*/)
{
}

CElementList* CGLElement::GetPositionList()
{
    return &m_WorkList;
}

CElementList* CGLElement::GetPositionList2()
{
    return &m_WorkList2;
}

CElementList* CGLElement::GetInletList()
{
    return nullptr;
}

int CGLElement::TextCommand1(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand2(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand3(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand4(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand5(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand6(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand7(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand8(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand9(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand10(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand11(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand12(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::SetVariables(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::RunCommand1()
{
    return 0;
}

int CGLElement::RunCommand2()
{
    return 0;
}

int CGLElement::RunCommand3()
{
    return 0;
}

int CGLElement::RunCommand4()
{
    return 0;
}

int CGLElement::Spare30()
{
    return 0;
}

int CGLElement::CanRunCommands()
{
    return 0;
}

void CGLElement::SetLayer(unsigned int nLayers)
{
    if (nLayers != 0) m_nLayers = nLayers;
}

unsigned int CGLElement::GetLayer()
{
    return m_nLayers;
}

int CGLElement::GetMaxOfAccess()
{
    return m_nMaxOfAccess;
}

void CGLElement::SetMaxOfAccess(int nValue)
{
    m_nMaxOfAccess = nValue;
}

void CGLElement::DrawOverlay(CQoremuView* /*pView*/)
{
}

void CGLElement::ForgetGLMatrix()
{
    m_Flags[0] &= ~ELEMENT_FLAG_SAVED_MATRIX;
    delete[] m_pSavedMatrix;
    m_pSavedMatrix = nullptr;
    delete[] m_pDrawnMatrix;
    m_pDrawnMatrix = nullptr;
}

int CGLElement::Spare31()
{
    return 0;
}

void CGLElement::Spare32()
{
}

void CGLElement::Spare33()
{
}

int CGLElement::GetSlotState()
{
    return m_nSlotState;
}

int CGLElement::GetSpareWord()
{
    return m_nSpareWord;
}

bool CGLElement::SpareTrue1()
{
    return true;
}

bool CGLElement::SpareTrue2()
{
    return true;
}

bool CGLElement::SpareTrue3()
{
    return true;
}

float CGLElement::GetDXFPositionX()
{
    return m_fDXFPositionX;
}

void CGLElement::SetDXFPositionX(float fValue)
{
    m_fDXFPositionX = fValue;
}

float CGLElement::GetDXFPositionY()
{
    return m_fDXFPositionY;
}

void CGLElement::SetDXFPositionY(float fValue)
{
    m_fDXFPositionY = fValue;
}

float CGLElement::GetDXFPositionZ()
{
    return m_fDXFPositionZ;
}

void CGLElement::SetDXFPositionZ(float fValue)
{
    m_fDXFPositionZ = fValue;
}

float CGLElement::GetDXFOffsetX()
{
    return m_fDXFOffsetX;
}

void CGLElement::SetDXFOffsetX(float fValue)
{
    m_fDXFOffsetX = fValue;
}

float CGLElement::GetDXFOffsetY()
{
    return m_fDXFOffsetY;
}

void CGLElement::SetDXFOffsetY(float fValue)
{
    m_fDXFOffsetY = fValue;
}

float CGLElement::GetDXFOffsetZ()
{
    return m_fDXFOffsetZ;
}

void CGLElement::SetDXFOffsetZ(float fValue)
{
    m_fDXFOffsetZ = fValue;
}

float CGLElement::GetDXFRotationX()
{
    return m_fDXFRotationX;
}

void CGLElement::SetDXFRotationX(float fValue)
{
    m_fDXFRotationX = fValue;
}

float CGLElement::GetDXFRotationY()
{
    return m_fDXFRotationY;
}

void CGLElement::SetDXFRotationY(float fValue)
{
    m_fDXFRotationY = fValue;
}

float CGLElement::GetDXFRotationZ()
{
    return m_fDXFRotationZ;
}

void CGLElement::SetDXFRotationZ(float fValue)
{
    m_fDXFRotationZ = fValue;
}

int CGLElement::IsDisplayListDirty()
{
    return m_bDisplayListDirty;
}

void CGLElement::SetDisplayListDirty(int nValue)
{
    m_bDisplayListDirty = nValue;
}

void CGLElement::SwapDrawingData(CDXFFileEntry* /*pFile*/, CDXFDataEntry* /*pData*/)
{
}

void CGLElement::RestoreDrawingData()
{
}

CGL3DSGraphic* CGLElement::Get3DSGraphic()
{
    return m_p3DSGraphic;
}

void CGLElement::Clear3DSGraphic()
{
    m_p3DSGraphic = nullptr;
}

void CGLElement::Set3DSGraphic(CGL3DSGraphic* pValue)
{
    m_p3DSGraphic = pValue;
}

float CGLElement::GetAlphaValue()
{
    return m_fAlphaValue;
}

void CGLElement::SetAlphaValue(float fValue)
{
    m_fAlphaValue = fValue;
}

float CGLElement::GetStackHeight()
{
    return GetHeight();
}

bool CGLElement::GetAttributeValue(int /*nMode*/, const std::string& /*strKey*/,
                                   std::string& /*strValue*/)
{
    return false;
}

void CGLElement::FillDataMaps(CTextCountMap& /*map1*/, CTextCountMap& /*map2*/, int /*nKind*/)
{
}

int CGLElement::CountContents(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::IsInnerPack()
{
    return 0;
}

int CGLElement::CountUnits(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::GetBatchNo(const std::string& /*strText*/)
{
    return 0;
}

void CGLElement::GetRecorderTarget(std::vector<std::string>& /*out*/)
{
}

void CGLElement::GetConnectionNames(std::vector<std::string>& /*names*/)
{
}

void CGLElement::SetOrderIndex(int /*nIndex*/)
{
}

int CGLElement::HasOrderList()
{
    return 0;
}

int CGLElement::GetOrderIndex()
{
    return 0;
}

void CGLElement::SetOrderList(const std::vector<std::string>& /*list*/)
{
}

void CGLElement::AppendToOrderList(const std::string& /*strItem*/)
{
}

const std::vector<std::string>* CGLElement::GetOrderList()
{
    return nullptr;
}

bool CGLElement::WantsPostStepUpdate()
{
    return false;
}

void CGLElement::AfterStepUpdate(float /*fDt*/)
{
}

void CGLElement::SetColor1(float r, float g, float b)
{
    m_fColor1R = r;
    m_fColor1G = g;
    m_fColor1B = b;
}

void CGLElement::SetColor2(float r, float g, float b)
{
    m_fColor2R = r;
    m_fColor2G = g;
    m_fColor2B = b;
}

void CGLElement::SetColor3(float r, float g, float b)
{
    m_fColor3R = r;
    m_fColor3G = g;
    m_fColor3B = b;
}

void CGLElement::GetCreatedNames(std::vector<std::string>& /*names*/)
{
}

int CGLElement::GetPLCPoints(std::vector<std::string>& /*points*/)
{
    return 0;
}

int CGLElement::WritePLCPoint(const std::string& /*strPoint*/, int /*nValue*/)
{
    return 0;
}

int CGLElement::ReadPLCPoint(int /*nId*/, int /*nLevel*/)
{
    return -1;
}

int CGLElement::GetPLCSignalBit(int /*nId*/)
{
    return -1;
}

void CGLElement::OnTimerExpired(int /*nTimerId*/, double /*dGained*/)
{
}

bool CGLElement::CanRouteThrough(CPathFinderNodeList& /*list*/)
{
    return false;
}

void CGLElement::UpdateLoads()
{
}

float CGLElement::GetDimensionOffset(int /*nKind*/, int bUpper)
{
    return bUpper ? -1.0f : 0.0f;
}

float CGLElement::GetDimensionOffset2(int bWrite, int /*nKind*/, float /*fValue*/)
{
    return bWrite ? -1.0f : 0.0f;
}

void CGLElement::SetAngle(float /*fAngle*/)
{
}

float CGLElement::GetAngle()
{
    return 0.0f;
}

void CGLElement::SetRightLeft(int /*nSide*/)
{
}

int CGLElement::GetRightLeft()
{
    return 0;
}

void CGLElement::SetBranchMode(int /*nMode*/)
{
}

int CGLElement::GetBranchMode()
{
    return 0;
}

void CGLElement::SetBranchAngle(float /*fAngle*/)
{
}

float CGLElement::GetBranchAngle()
{
    return 0.0f;
}

void CGLElement::SetBranchAngle2(float /*fAngle*/)
{
}

float CGLElement::GetBranchAngle2()
{
    return 0.0f;
}

int CGLElement::IsConveyorElement()
{
    return 0;
}

int CGLElement::AddPalletToRack3(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::AddPalletToRack4(CGLElement* /*pPallet*/)
{
    return 0;
}

CGLElement* CGLElement::GetLinkedSection()
{
    return nullptr;
}

void CGLElement::GetLabelPosition3(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLElement::GetLabelPosition4(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

int CGLElement::GetLoadOffset()
{
    return 0;
}

float CGLElement::GetLoadSpacing()
{
    return 0.0f;
}

int CGLElement::IsMeasuring()
{
    return 0;
}

void CGLElement::ExchangeProfileDefaults(int /*bWrite*/)
{
}

int CGLElement::HasProfileDefaults()
{
    return 0;
}

int CGLElement::IsBothSidesMerge(int /*nSide*/)
{
    return 0;
}

void CGLElement::OnParametersChanged()
{
}

// ---- Operations that other subsystems need of every element ----

void CGLElement::SetReadyForLoad(int /*nReady*/)
{
}

int CGLElement::OnBatchStarted(const std::string& /*strPath*/)
{
    return 0;
}

void CGLElement::AddObstacles()
{
}

bool CGLElement::CanStartConnector()
{
    return true;
}

bool CGLElement::CanEndConnector()
{
    return true;
}

void CGLElement::DrawTranslucent(CQoremuView* /*pView*/, int /*nFlag*/, int /*bSolid*/)
{
}

void CGLElement::EndTranslucentPass()
{
}

void CGLElement::SelectCommandMode(int /*nMode*/)
{
}

void CGLElement::RunViewCommand()
{
}

int CGLElement::AddBoxAtPosition(CGLElement* /*pLoad*/, double /*x*/)
{
    return 0;
}

float CGLElement::GetRoomAt(CGLElement* pRequester, CGLElement* pLoad, float /*x*/)
{
    return GetFreeRoom(pRequester, pLoad);
}

bool CGLElement::UsesStandOff()
{
    return true;
}

bool CGLElement::IsCaseReserved()
{
    return false;
}

void CGLElement::SetConnectionIndex(int nIndex)
{
    m_nConnectionIndex = nIndex;
}

int CGLElement::GetConnectionIndex()
{
    return m_nConnectionIndex;
}

int CGLElement::GetPropertyPattern()
{
    return 0;
}

bool CGLElement::HasMissingItems()
{
    return false;
}

int CGLElement::GetReleaseMark()
{
    return 0;
}

void CGLElement::SetReleaseMark(int /*nMark*/)
{
}

void CGLElement::NotifyHolderChanged(int /*nLevel*/, CGLElement* /*pCarrier*/)
{
}

bool CGLElement::IsFrontEdgeHandOver()
{
    return false;
}

void CGLElement::BuildPathGraph(CPathFinder& /*finder*/)
{
}

bool CGLElement::BuildPathGraph2(CPathFinder& /*finder*/)
{
    return false;
}

bool CGLElement::IsDrivenBy(CGLElement* /*pDriver*/)
{
    return false;
}

bool CGLElement::GetCellSize(const std::string& /*strArea*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/, float& /*fLength*/, float& /*fWidth*/, float& /*fHeight*/)
{
    return false;
}

CGLElement* CGLElement::TakeCartonOfProduct(const std::string& /*strProduct*/, int /*nCount*/)
{
    return nullptr;
}

CGLElement* CGLElement::SplitOffCarton(const std::string& /*strProduct*/, int /*nCount*/)
{
    return nullptr;
}

std::string CGLElement::GetHandlerName()
{
    return {};
}

void CGLElement::SetHandlerName(const std::string& /*strName*/)
{
}

std::string CGLElement::GetObstacleText()
{
    return {};
}

// ---- Lifecycle and plain state ----

float CGLElement::NormalizeRotation(float fDegrees)
{
    // 180 and -180 both stay as they are. The remainder is exact in double and fits a float again.
    return static_cast<float>(NormalizeAngle180(fDegrees));
}

void CGLElement::InitializeElement()
{
    m_nExtra1 = m_nExtra2 = 0;
    m_fPositionX = m_fPositionZ = m_fPositionY = 0.0f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fXScale = m_fYScale = m_fZScale = 1.0f;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_fRoomLength = 10.0f;
    SetColor1(1.0f, 1.0f, 0.0f);
    SetColor2(1.0f, 1.0f, 1.0f);
    SetColor3(1.0f, 1.0f, 1.0f);
    m_bLighten = 0;
    m_bAttached = 0;
    m_bVisible = 1;
    m_nShowMark1 = m_nShowMark2 = m_nShowMark3 = 1;
    m_nBank = m_nBay = m_nLevel = 0;
    m_strName = m_strPreviousName = m_strBarCode = m_strDestination = "UNKNOWN";
    m_nKind = 6;
    m_nSavedWord = 0;
    m_nDoubleMode = 0;
    m_nCoordinate = 0;
    m_nSlotState = 0;
    m_dReceivedX = m_dReceivedZ = m_dReceivedY = 0.0;
    m_nLayers = 1;
    m_bPower = 1;
    m_nFloor = 0;
    m_nForm = 0;
    m_fScale = 1.0f;
    m_bSelected = 0;
    m_fSavedFloat = 0.0f;
    m_fCycleTime = 0.0f;
    m_nSavedWord2 = 0;
    m_fSpeed = 0.0f;
    m_nSavedWord3 = 0;
    m_bLock = 0;
    m_nId = m_nPreviousId = 1;
    m_nClassVersion = 30;
    m_Flags[0] = m_Flags[1] = 0u;
    m_fDXFPositionX = m_fDXFPositionY = m_fDXFPositionZ = 0.0f;
    m_fDXFOffsetX = m_fDXFOffsetY = m_fDXFOffsetZ = 0.0f;
    m_fDXFRotationX = m_fDXFRotationY = m_fDXFRotationZ = 0.0f;
    SetDisplayListDirty(0);
    m_fAlphaValue = 1.0f;
    m_fFloorValue = 10.0f;
    m_nExtraFlag = 0;
    m_bPlacedDevice = 1;
    m_nMaxOfAccess = 0;
    m_nSpareWord = 0;
}

void CGLElement::SetNameNumber(int n)
{
    m_nPreviousId = m_nId;
    m_strPreviousName = m_strName;
    m_nId = n;
    const std::string strPrefix =
        m_strName.size() < 5 ? std::string() : m_strName.substr(0, m_strName.size() - 5);
    std::string strDigits = std::to_string(static_cast<long long>(n) + 100000);
    if (strDigits.size() > 5)
        strDigits = strDigits.substr(strDigits.size() - 5);
    m_strName = strPrefix + strDigits;
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
}

int CGLElement::Rename(const std::string& strName, int bCheck)
{
    const std::string strOld = m_strName;
    m_strName = strName;
    if (bCheck && m_pDocument)
    {
        // Names and numbers are both unique in a model: either taken by another element refuses.
        CGLElement* pSameName = m_pDocument->FindElementByName(strName);
        CGLElement* pSameNumber = m_pDocument->FindElementById(m_nId);
        if ((pSameName && pSameName != this) || (pSameNumber && pSameNumber != this))
        {
            m_strName = strOld;
            return 0;
        }
    }
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
    return 1;
}

void CGLElement::SetFloor(int nFloor)
{
    int nIndex = nFloor < 1 ? 0 : nFloor - 1;
    if (m_pDocument)
    {
        const int nLast = m_pDocument->GetFloorCount() - 1;
        if (nIndex > nLast)
            nIndex = nLast < 0 ? 0 : nLast;
    }
    SetFloorField(nIndex);
}

void CGLElement::MoveBy(float dx, float dz, float dy)
{
    if (m_bAttached)
        return;
    if (m_Flags[0] & ELEMENT_FLAG_NO_MOVE)
        return;
    if ((m_Flags[0] & ELEMENT_FLAG_KEEP_X) == 0)
    {
        m_fPositionX += dx;
        if (m_Flags[0] & ELEMENT_FLAG_KEEP_Y)
        {
            m_fPositionZ += dz;
            return;
        }
    }
    m_fPositionZ += dz;
    m_fPositionY += dy;
}

void CGLElement::RotateBy(float rx, float rz, float ry)
{
    if (m_bAttached)
        return;
    auto turn = [](float f) {
        if (f > 360.0f)
            f -= 360.0f;
        else if (f < -360.0f)
            f += 360.0f;
        return f;
    };
    m_fRotationX = turn(m_fRotationX + rx);
    m_fRotationZ = turn(m_fRotationZ + rz);
    m_fRotationY = turn(m_fRotationY + ry);
}

int CGLElement::ResetForRun()
{
    m_bChanged = 1;
    ResetAttributes();
    m_Flags[0] &= ~(ELEMENT_RUN_BITS_0_11 | ELEMENT_FLAG_20 | ELEMENT_RUN_BITS_22_23);
    m_Flags[1] &= ~ELEMENT_RUN_BITS_WORD1;
    if (m_pDocument)
        m_pDocument->ForgetUndoReferences(this);
    return 1;
}

void CGLElement::Copy(CGLElement* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    pTarget->SetLength(GetLength());
    pTarget->SetHeight(GetHeight());
    pTarget->SetWidth(GetWidth());
    pTarget->SetColor1R(GetColor1R());
    pTarget->SetColor2R(GetColor2R());
    pTarget->SetColor3R(GetColor3R());
    pTarget->SetColor1G(GetColor1G());
    pTarget->SetColor2G(GetColor2G());
    pTarget->SetColor3G(GetColor3G());
    pTarget->SetColor1B(GetColor1B());
    pTarget->SetColor2B(GetColor2B());
    pTarget->SetColor3B(GetColor3B());
    pTarget->SetPositionXY(GetPositionX(), GetPositionY());
    pTarget->SetRotationX(GetRotationX());
    pTarget->SetRotationZ(GetRotationZ());
    pTarget->SetRotationY(GetRotationY());
    pTarget->SetDocument(m_pDocument);
    pTarget->SetParentDevice(GetParentDevice());
    pTarget->SetPlacedDevice(IsPlacedDevice());
    pTarget->SetBarCode(GetBarCode());
    pTarget->SetBank(GetBank());
    pTarget->SetBay(GetBay());
    pTarget->SetLevel(GetLevel());
    pTarget->SetPositionZ(GetPositionZ());
}

void CGLElement::CopyPositionFrom(CGLElement* pSource)
{
    if (pSource == nullptr)
        return;
    m_fPositionX = pSource->GetPositionX();
    m_fPositionZ = pSource->GetPositionZ();
    m_fPositionY = pSource->GetPositionY();
}

int CGLElement::GetPosition(int /*nIgnored*/, float* pX, float* pZ, float* pY)
{
    if (pX)
        *pX = m_fPositionX;
    if (pZ)
        *pZ = m_fPositionZ;
    if (pY)
        *pY = m_fPositionY;
    return 0;
}

void CGLElement::GetPositionAsDouble(CGLElement* /*pIgnored*/, double* pX, double* pZ, double* pY)
{
    if (pX)
        *pX = m_fPositionX;
    if (pZ)
        *pZ = m_fPositionZ;
    if (pY)
        *pY = m_fPositionY;
}

void CGLElement::TranslateBox(float dx, float dy, float dz)
{
    m_fBoxMin[0] += dx;
    m_fBoxMin[1] += dy;
    m_fBoxMin[2] += dz;
    m_fBoxMax[0] += dx;
    m_fBoxMax[1] += dy;
    m_fBoxMax[2] += dz;
}

CQoremuDoc* CGLElement::GetDocument()
{
    return m_pDocument ? m_pDocument->GetQoremuDoc() : nullptr;
}

void CGLElement::SetDocument(CElementDocServices* pDocument)
{
    m_pDocument = pDocument;
}

std::string CGLElement::GetParentDeviceName()
{
    return m_pParentDevice ? m_pParentDevice->GetName() : std::string();
}

void CGLElement::SetParentDeviceName(const std::string& strName)
{
    if (m_pParentDevice)
        m_pParentDevice->Rename(strName, 1);
}

CGLElement* CGLElement::GetTopParent()
{
    CGLElement* p = this;
    // Bounded: a damaged model with a parent cycle must not hang the program.
    for (int n = 0; n < 100000 && p->GetParentDevice() && p->GetParentDevice() != this; ++n)
        p = p->GetParentDevice();
    return p;
}

bool CGLElement::HasLockedAncestor()
{
    int n = 0;
    for (CGLElement* p = GetAttachedTo(); p && n < 100000; p = p->GetAttachedTo(), ++n)
        if (p->GetLock())
            return true;
    return false;
}

CGLElement* CGLElement::GetHolderOfHeld()
{
    if (!IsAttached() || GetAttachedTo() == nullptr)
        return nullptr;
    return GetAttachedTo()->GetAttachedTo();
}

void CGLElement::ReleasePreviousDevice()
{
    if (m_pPreviousDevice)
        m_pPreviousDevice->ClearNextLinkTo(this);
    m_pPreviousDevice = nullptr;
}

// ---- Colours, selection and highlight ----

void CGLElement::SetTranslucency(int bOn, float fAlpha)
{
    if (bOn == 0 || fAlpha >= 1.0f)
    {
        m_Flags[0] &= ~ELEMENT_FLAG_TRANSLUCENT;
        m_fAlphaValue = 1.0f;
    }
    else
    {
        m_Flags[0] |= ELEMENT_FLAG_TRANSLUCENT;
        m_fAlphaValue = fAlpha;
    }
    if (m_pDXFData)
        SetDisplayListDirty(1);
}

int CGLElement::SetSelected(int bSelected)
{
    const int nPrevious = m_nHighlight;
    if (bSelected != m_bSelected && m_pDXFData)
        SetDisplayListDirty(1);
    m_bSelected = bSelected;
    m_bByte4 = 0;
    m_bHighlightChanged = 1;
    if (m_nHighlight == 5)
        m_nHighlight = 0;
    return nPrevious;
}

void CGLElement::SetHighlight(int nCode)
{
    m_nHighlight = nCode;
    m_bHighlightChanged = 1;
    m_bByte4 = 0;
}

// ---- Layers ----

int CGLElement::ChangeLayer(int nLayer, int bOn)
{
    if (nLayer < 0 || nLayer > 31)
        return static_cast<int>(m_nLayers);
    unsigned int n = m_nLayers;
    if (bOn)
        n |= 1u << nLayer;
    else
        n &= ~(1u << nLayer);
    if (n != 0)
        m_nLayers = n;
    return static_cast<int>(m_nLayers);
}

int CGLElement::IsOnLayer(int nLayer)
{
    if (nLayer < 0 || nLayer > 31)
        return 0;
    return (m_nLayers >> nLayer) & 1u;
}

// ---- Attributes ----

int CGLElement::SetAttribute(const std::string& strKey, const std::string& strValue)
{
    if (m_pAttributes == nullptr)
        m_pAttributes = new std::map<std::string, std::string>;
    (*m_pAttributes)[strKey] = strValue;
    return 1;
}

int CGLElement::GetAttribute(const std::string& strKey, std::string& strOut)
{
    if (m_pAttributes == nullptr)
        return 0;
    auto it = m_pAttributes->find(strKey);
    if (it == m_pAttributes->end())
        return 0;
    strOut = it->second;
    return 1;
}

void CGLElement::RemoveAttribute(const std::string& strKey)
{
    if (m_pAttributes)
        m_pAttributes->erase(strKey);
}

void CGLElement::RemoveAttributeKey(const std::string& strKey)
{
    RemoveAttribute(strKey);
}

void CGLElement::DeleteAttributes()
{
    delete m_pAttributes;
    m_pAttributes = nullptr;
}

// ---- Numbered slots ----

int CGLElement::AttachToSlot(CGLElement* pObject, int* pSlot)
{
    const int nCapacity = GetSlotCapacity();
    if (nCapacity < 1 && nCapacity != 0)
        return 0;
    int nSlot = pSlot ? *pSlot : 0;
    if (nSlot > 0 && nSlot > nCapacity)
        return 0;
    if (m_pSlotArray == nullptr)
        m_pSlotArray = new CElementList;
    CElementList& slots = *m_pSlotArray;
    if (nSlot > 0)
    {
        if (static_cast<int>(slots.size()) < nSlot)
            slots.resize(static_cast<size_t>(nSlot), nullptr);
        CGLElement* pOld = slots[static_cast<size_t>(nSlot - 1)];
        if (pOld && pOld != pObject)
        {
            slots[static_cast<size_t>(nSlot - 1)] = nullptr;
            pOld->SetParentDevice(nullptr);
            if (m_pDocument)
                m_pDocument->DeleteObject(pOld);
        }
    }
    else
    {
        int nFree = 0;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == nullptr)
            {
                nFree = static_cast<int>(i) + 1;
                break;
            }
        if (nFree == 0)
        {
            if (nCapacity > 0 && CountSlotObjects() >= nCapacity)
                return 0;
            slots.push_back(nullptr);
            nFree = static_cast<int>(slots.size());
        }
        nSlot = nFree;
    }
    slots[static_cast<size_t>(nSlot - 1)] = pObject;
    if (pObject)
        pObject->SetParentDevice(this);
    if (pSlot)
        *pSlot = nSlot;
    m_Flags[0] |= ELEMENT_FLAG_SLOTS;
    return 1;
}

CGLElement* CGLElement::DetachFromSlot(int nSlot)
{
    if (m_pSlotArray == nullptr || nSlot <= 0 || nSlot > static_cast<int>(m_pSlotArray->size()))
        return nullptr;
    CGLElement* p = (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)];
    (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)] = nullptr;
    CompactSlots();
    return p;
}

void CGLElement::CompactSlots()
{
    if (m_pSlotArray && CountSlotObjects() > 0)
    {
        m_Flags[0] |= ELEMENT_FLAG_SLOTS;
        return;
    }
    delete m_pSlotArray;
    m_pSlotArray = nullptr;
    m_Flags[0] &= ~ELEMENT_FLAG_SLOTS;
}

int CGLElement::CountSlotObjects()
{
    if (m_pSlotArray == nullptr)
        return 0;
    int n = 0;
    for (CGLElement* p : *m_pSlotArray)
        if (p)
            ++n;
    return n;
}

CGLElement* CGLElement::GetSlotObject(int nSlot)
{
    if (m_pSlotArray == nullptr)
        return nullptr;
    if (nSlot == 0)
    {
        for (CGLElement* p : *m_pSlotArray)
            if (p)
                return p;
        return nullptr;
    }
    if (nSlot < 1 || nSlot > static_cast<int>(m_pSlotArray->size()))
        return nullptr;
    return (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)];
}

void CGLElement::SetSlotArray(CElementList* pArray)
{
    if (pArray != m_pSlotArray)
        delete m_pSlotArray;
    m_pSlotArray = pArray;
}

// ---- Links and relations ----

bool CGLElement::HasNextLink(int nKind)
{
    switch (nKind)
    {
    case 0: return GetNextDevice() != nullptr;
    case 1: return GetBranchNextDevice() != nullptr;
    case 2: return GetBranchNextDevice2() != nullptr;
    default: return false;
    }
}

bool CGLElement::HasPreviousLink(int nKind)
{
    switch (nKind)
    {
    case 0:
        return m_pPreviousDevice || m_pPreviousDevice2 || m_pPreviousDevice3 || m_pPreviousDevice4;
    case 1: return m_pPreviousBranchDevice != nullptr;
    case 2: return m_pPreviousBranchDevice2 != nullptr;
    default: return false;
    }
}

bool CGLElement::GetPreviousDevices(CElementList& out)
{
    out.clear();
    for (CGLElement* p : {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3, m_pPreviousDevice4})
        if (p)
            out.push_back(p);
    return !out.empty();
}

void CGLElement::AddNeighbour(const std::string& strName, CGLElement* pElement)
{
    m_NeighbourMap[strName] = pElement;
}

void CGLElement::AddNeighbour2(const std::string& strName, CGLElement* pElement)
{
    m_NeighbourMap2[strName] = pElement;
}

void CGLElement::RemoveNeighbour(const std::string& strName)
{
    m_NeighbourMap.erase(strName);
}

void CGLElement::RemoveNeighbour2(const std::string& strName)
{
    m_NeighbourMap2.erase(strName);
}

namespace
{
void EraseValue(std::map<std::string, CGLElement*>& map, const CGLElement* p)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second == p ? map.erase(it) : std::next(it);
}
void EraseAll(CElementList& list, const CGLElement* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}
}  // namespace

void CGLElement::DetachFromNeighbours()
{
    for (auto& [strName, p] : std::map<std::string, CGLElement*>(m_NeighbourMap))
        if (p && p != this)
            EraseValue(p->m_NeighbourMap, this);
}

void CGLElement::DetachFromNeighbours2()
{
    for (auto& [strName, p] : std::map<std::string, CGLElement*>(m_NeighbourMap2))
        if (p && p != this)
            EraseValue(p->m_NeighbourMap2, this);
}

void CGLElement::AddTarget(CGLElement* pElement)
{
    EraseAll(m_TargetList, pElement);
    m_TargetList.push_back(pElement);
}

void CGLElement::AddSource(CGLElement* pElement)
{
    EraseAll(m_SourceList, pElement);
    m_SourceList.push_back(pElement);
}

void CGLElement::RemoveTarget(CGLElement* pElement)
{
    EraseAll(m_TargetList, pElement);
}

void CGLElement::RemoveSource(CGLElement* pElement)
{
    EraseAll(m_SourceList, pElement);
}

void CGLElement::DetachFromTargets()
{
    for (CGLElement* p : CElementList(m_TargetList))
        if (p)
            p->RemoveSource(this);
}

void CGLElement::DetachFromSources()
{
    for (CGLElement* p : CElementList(m_SourceList))
        if (p)
            p->RemoveTarget(this);
}

void CGLElement::AddConnection(const std::string& strName, CGLElement* pElement)
{
    for (CLinkInfo* p : m_ConnectionList)
        if (p->m_strName == strName && p->m_pElement == pElement)
            return;
    m_ConnectionList.push_back(new CLinkInfo(strName, pElement));
}

void CGLElement::AddIncomingConnection(const std::string& strName, CGLElement* pElement)
{
    for (CLinkInfo* p : m_IncomingConnectionList)
        if (p->m_strName == strName && p->m_pElement == pElement)
            return;
    m_IncomingConnectionList.push_back(new CLinkInfo(strName, pElement));
}

namespace
{
void RemoveNamed(CLinkInfoList& list, const std::string& strName)
{
    for (auto it = list.begin(); it != list.end();)
    {
        if ((*it)->m_strName == strName)
        {
            delete *it;
            it = list.erase(it);
        }
        else
            ++it;
    }
}
}  // namespace

void CGLElement::RemoveConnectionsNamedLocal(const std::string& strName)
{
    RemoveNamed(m_ConnectionList, strName);
}

void CGLElement::RemoveIncomingNamedLocal(const std::string& strName)
{
    RemoveNamed(m_IncomingConnectionList, strName);
}

void CGLElement::AddLinkPair(const std::string& strKey, CGLElement* pOther)
{
    const std::string strName = m_strName + ":" + strKey;
    if (pOther == nullptr)
    {
        if (CGLElement* pLinked = RemoveLinkPair(strKey))
            pLinked->RemoveIncomingNamedLocal(strName);
        RemoveConnectionsNamedLocal(strName);
        return;
    }
    CLinkInfo* pOwn = nullptr;
    for (CLinkInfo* p : m_ConnectionList)
        if (p->m_strName == strName)
        {
            pOwn = p;
            break;
        }
    if (pOwn)
    {
        if (pOwn->m_pElement && pOwn->m_pElement != pOther)
            pOwn->m_pElement->RemoveIncomingNamedLocal(strName);
        pOwn->m_pElement = pOther;
        pOwn->m_nKind = 1;
    }
    else
        m_ConnectionList.push_back(new CLinkInfo(strName, pOther, 1));
    for (CLinkInfo* p : pOther->m_IncomingConnectionList)
        if (p->m_strName == strName)
        {
            p->m_pElement = this;
            p->m_nKind = 1;
            return;
        }
    pOther->m_IncomingConnectionList.push_back(new CLinkInfo(strName, this, 1));
}

CGLElement* CGLElement::RemoveLinkPair(const std::string& strKey)
{
    const std::string strName = m_strName + ":" + strKey;
    for (CLinkInfo* p : m_ConnectionList)
    {
        if (p->m_strName != strName)
            continue;
        CGLElement* pLinked = p->m_pElement;
        if (pLinked)
        {
            CLinkInfoList& in = pLinked->m_IncomingConnectionList;
            for (auto it = in.begin(); it != in.end();)
            {
                if ((*it)->m_strName == strName && (*it)->m_pElement != this)
                {
                    delete *it;
                    it = in.erase(it);
                }
                else
                    ++it;
            }
        }
        return pLinked;
    }
    return nullptr;
}

// ---- Undo lists ----

void CGLElement::PushUndo(CUndoCommand* pCommand)
{
    if (m_pUndoList == nullptr)
        m_pUndoList = new CUndoCommandList;
    m_pUndoList->push_back(pCommand);
    if (m_pDocument)
        m_pDocument->SetCommandEnabled(pCommand, 1);
}

void CGLElement::PushRedo(CUndoCommand* pCommand)
{
    if (m_pRedoList == nullptr)
        m_pRedoList = new CUndoCommandList;
    m_pRedoList->push_back(pCommand);
    if (m_pDocument)
        m_pDocument->SetCommandEnabled(pCommand, 0);
}

CUndoCommand* CGLElement::GetLastUndo()
{
    return m_pUndoList && !m_pUndoList->empty() ? m_pUndoList->back() : nullptr;
}

CUndoCommand* CGLElement::GetFirstUndo()
{
    return m_pUndoList && !m_pUndoList->empty() ? m_pUndoList->front() : nullptr;
}

CUndoCommand* CGLElement::GetLastRedo()
{
    return m_pRedoList && !m_pRedoList->empty() ? m_pRedoList->back() : nullptr;
}

bool CGLElement::HasUndoRecords()
{
    return (m_pUndoList && !m_pUndoList->empty()) || (m_pRedoList && !m_pRedoList->empty());
}

namespace
{
bool EraseCommand(CUndoCommandList* pList, CUndoCommand* p)
{
    if (pList == nullptr)
        return false;
    auto it = std::find(pList->begin(), pList->end(), p);
    if (it == pList->end())
        return false;
    pList->erase(it);
    return true;
}
}  // namespace

bool CGLElement::RemoveUndoCommand(CUndoCommand* pCommand)
{
    return EraseCommand(m_pUndoList, pCommand);
}

bool CGLElement::RemoveRedoCommand(CUndoCommand* pCommand)
{
    return EraseCommand(m_pRedoList, pCommand);
}

void CGLElement::RemoveUndoCommands(const CUndoCommandList& commands)
{
    for (CUndoCommand* p : commands)
        EraseCommand(m_pUndoList, p);
}

void CGLElement::RemoveRedoCommands(const CUndoCommandList& commands)
{
    for (CUndoCommand* p : commands)
        EraseCommand(m_pRedoList, p);
}

int CGLElement::DropOldestRedo()
{
    if (m_pRedoList == nullptr || m_pRedoList->empty())
        return 0;
    CUndoCommand* p = m_pRedoList->front();
    m_pRedoList->erase(m_pRedoList->begin());
    return m_pDocument ? m_pDocument->DeleteUndoCommand(p) : 0;
}

int CGLElement::DropOldestUndo()
{
    if (m_pUndoList == nullptr || m_pUndoList->empty())
        return 0;
    CUndoCommand* p = m_pUndoList->front();
    m_pUndoList->erase(m_pUndoList->begin());
    return m_pDocument ? m_pDocument->DeleteUndoCommand(p) : 0;
}

void CGLElement::UndoLast()
{
    CUndoCommand* p = GetLastUndo();
    if (p == nullptr)
        return;
    m_pUndoList->pop_back();
    PushRedo(p);
    if (m_pDocument)
        m_pDocument->RunUndo(p);
}

void CGLElement::RedoLast()
{
    CUndoCommand* p = GetLastRedo();
    if (p == nullptr)
        return;
    m_pRedoList->pop_back();
    PushUndo(p);
    if (m_pDocument)
        m_pDocument->RunRedo(p);
}

void CGLElement::DeleteRedoList()
{
    if (m_pRedoList && m_pDocument)
        for (CUndoCommand* p : *m_pRedoList)
            m_pDocument->DeleteUndoCommand(p);
    delete m_pRedoList;
    m_pRedoList = nullptr;
}

void CGLElement::DeleteUndoList()
{
    if (m_pUndoList && m_pDocument)
        for (CUndoCommand* p : *m_pUndoList)
            m_pDocument->DeleteUndoCommand(p);
    delete m_pUndoList;
    m_pUndoList = nullptr;
}
