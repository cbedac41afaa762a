#pragma once

#include "elements/ElementDocServices.h"
#include "kernel/RouteNodeOwner.h"
#include "platform/Object.h"
#include "platform/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

class CArchive;
class CObList;
class CElementSlotList;
class CGLElement;
class CQoremuView;
class CPopupMenu;
class CMessage;
class CMessageParam;
class CTimer;
class CVect3f;
class CLocalMatrixCalculator;
class CGL3DSGraphic;
class CDXFDataEntry;
class CDXFFileEntry;
class CBranchLogic;
template <class TValue> class CInsertionOrderedMap;
class CLinkInfo;
class CUndoCommand;
class CElementUndoState;
class CElementChildList;
class CPropertyList;
class CTEVRADeviceInfo;
class CPathFinder;

// A load's place along its holder, half length and step mark, as a holder that steps its loads
// from its own lines keeps them (see CGLElement::FindKeptPlace).
struct SKeptPlace
{
    CGLElement* pLoad;
    float fX;
    float fHalf;
    int nMark;
};

using CElementList = std::vector<CGLElement*>; // ordered, not owning
using CConstElementList = std::vector<const CGLElement*>;
using CLinkInfoList = std::vector<CLinkInfo*>; // ordered, owning
using CUndoCommandList = std::vector<CUndoCommand*>;
using CTextCountMap = std::map<std::string, int>;

// Bits of m_Flags[0]
enum : unsigned int
{
    ELEMENT_RUN_BITS_0_11 = 0x00000FFFu,     // run-state bits 0..11, cleared by ResetForRun
    ELEMENT_FLAG_12 = 0x00001000u,           // keeps a local frame (IsFlag12/SetFlag12)
    ELEMENT_FLAG_TRANSLUCENT = 0x00002000u,  // bit 13: drawn with m_fAlphaValue
    ELEMENT_FLAG_14 = 0x00004000u,           // free for derived classes
    ELEMENT_FLAG_15 = 0x00008000u,           // switch of derived classes (GetFlag15)
    ELEMENT_FLAG_SAVED_MATRIX = 0x00010000u, // bit 16: m_pSavedMatrix holds a matrix
    ELEMENT_FLAG_17 = 0x00020000u,           // switch of derived classes (IsFlag17)
    ELEMENT_FLAG_SLOTS = 0x00080000u,        // bit 19: the slot array holds an object
    ELEMENT_FLAG_20 = 0x00100000u,           // switch (IsFlag20); cleared by ResetForRun
    ELEMENT_FLAG_EXTRA_OBJECT = 0x00200000u, // bit 21: m_pExtraObject is present
    ELEMENT_RUN_BITS_22_23 = 0x00C00000u,    // run-state bits, cleared by ResetForRun
    ELEMENT_FLAG_NO_MOVE = 0x20000000u,      // bit 29: MoveBy does nothing
    ELEMENT_FLAG_KEEP_X = 0x40000000u,       // bit 30: MoveBy keeps X
    ELEMENT_FLAG_KEEP_Y = 0x80000000u,       // bit 31: MoveBy keeps Y
    ELEMENT_RUN_BITS_WORD1 = 0x00000007u,    // m_Flags[1] bits 0..2, cleared by ResetForRun
};

// One named access point of an element: who holds it and who waits, highest priority first.
struct CAccessEntry
{
    int m_nHolders = 0;
    int m_nExclusiveHolders = 0;
    CElementList m_Holders;
    std::vector<int> m_HolderPriorities;
    CElementList m_Waiters;
    std::vector<int> m_WaiterPriorities;
};

// What few elements hold, kept apart from the element so that the many that hold none (every
// load made and removed) neither make nor destroy it.
struct SElementRarities
{
    std::map<std::string, std::string> workIds;
    std::map<std::string, std::string> workIds2;
    std::map<std::string, CAccessEntry*> access; // owned entries, saved
    // Elements by name that a controller or device keeps beside its links (saved by its kind).
    std::map<std::string, CGLElement*> neighbours;
    std::map<std::string, CGLElement*> neighbours2;
    std::string extraText; // saved; a traverser's home section
    CElementList sources;  // saved: the elements whose target lists name this one
    // A kind's second queue of messages (owned by the kind, saved by it): subscriptions and
    // queued events of a few devices.
    std::vector<CMessage*> messages2;
};
// What an element that never made its record answers: all empty.
const SElementRarities& NoElementRarities();

// Base of every device, controller, worker and load of a model. The virtual operations below
// are the contract between all layers above: their order is fixed and every class overrides
// them selectively. Lengths are metres, angles degrees, times seconds; Z is the height axis.
// The definitions live in GLElement*.cpp by concern: Naming, Placement, Appearance, Lists,
// Links, Flow, Work, Loads, Cells, Jobs, Settings, Frames, Draw, Undo and Services.
class alignas(64) CGLElement : public CObject, public CRouteNodeOwner
{
    DECLARE_SERIAL(CGLElement)
public:
    CGLElement();
    ~CGLElement() override;
    CGLElement(const CGLElement&) = delete;
    CGLElement& operator=(const CGLElement&) = delete;
    // Elements live in the block storage: a step over a large model walks few address pages.
    static void* operator new(std::size_t nSize, std::align_val_t nAlign);
    static void operator delete(void* p, std::size_t nSize, std::align_val_t nAlign) noexcept;

    // ---- Object basics ----
    void Serialize(CArchive& ar) override;
    virtual void AssertValid();
    virtual void Dump();

    // ---- Kind, position and route queries ----
    virtual bool IsObsolete();
    virtual int GetFloor();
    virtual void SetFloor(int nFloor);
    virtual void ReleaseReservations();
    virtual float GetTrackPosition();
    virtual float GetCurrentSpeed();
    virtual bool IsTranslucent();
    virtual void SetTranslucency(int bOn, float fAlpha);
    virtual void SetTranslucent(bool bOn);
    virtual CGLElement* GetWorkObject();
    virtual int GetExtra2();
    virtual void SetExtra2(int nValue);
    virtual int GetExtra1();
    virtual void SetExtra1(int nValue);
    virtual int SpareIndex();
    virtual int SpareQuery1();
    virtual int SpareQuery2();
    virtual bool IsMoveRestricted();
    virtual void OnChildAdded(CGLElement* pChild);
    virtual std::string GetAreaName();
    virtual int GetProcessPriority();
    virtual int IsPointInside(CGLElement* pWorker, float x, float y);
    virtual int IsInstructionProcess();
    virtual CGLElement* FindWorkAtX(double x);
    virtual int ResetStepMark();
    virtual float GetWorkMargin();
    // A branch-rule row that the rule set hands to its owner; bPattern is the row's pattern flag.
    virtual bool MatchesLoadRule(CBranchLogic* pRules, const std::vector<std::string>& row,
                                 int bPattern);
    virtual int GetLoadRuleTexts(int nRow, std::vector<std::string>& texts);
    virtual int IsReadyForLoad() const;
    virtual int AcceptsRouteQuery();
    virtual int AcceptsRouteQuery2();
    virtual bool LogPositionReceived(double dTime, int nReserved, double x, double z, double y);
    virtual CGLElement* FindCellObject(const std::string& strName, int nBank, int nBay, int nLevel,
                                       int nMask);
    virtual std::string GetMapText();
    virtual int GetObstacleCount();
    virtual CGLElement* FindPathNode(CGLElement* pTarget);
    virtual bool FindRoute(CGLElement* pFrom, CGLElement* pTo, CElementList& route);
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    // The next two answer the route search's own base; they add nothing to this list.
    CRouteNodeOwner* GetRouteLink(Link link) override; // the flow links, for the route search
    bool IsLeftOutOfRoutes() override;                 // false; the intelligent points say true
    virtual float GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float fOffset,
                                   CElementList& visited);
    virtual int GetShapeKind();
    virtual void CustomizeContextMenu(CPopupMenu& menu);
    virtual void OnSimulationStart();
    virtual int GetPropertyPageTexts(std::vector<std::string>& texts);
    virtual int IsPowered();
    virtual bool GetCellPosition(int nBank, int nBay, int nLevel, float* pX, float* pZ,
                                 float* pY) const;
    virtual bool CollectCartonBoxes(CElementList& out);
    virtual std::string GetCartonText();
    virtual bool CollectCellObjects(CElementList& out);
    virtual void SetPackCount(int nCount);
    virtual int GetPackCount();
    virtual int IsInputOf(CGLElement* pElement);
    virtual void ResetInletSlope();
    virtual void ResetOutletSlope();
    virtual void AdjustInletSlope(float fSlope);
    virtual void AdjustOutletSlope(float fSlope);
    virtual int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn);
    virtual int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn);

    // ---- Link and flag tests, frames, numbered slots and the undo lists ----
    virtual bool HasNextLink(int nKind);
    virtual bool HasPreviousLink(int nKind);
    virtual bool IsFlag17();
    virtual void SetFlag17();
    virtual void ClearFlag17();
    virtual CLocalMatrixCalculator* GetLocalFrame();
    virtual CLocalMatrixCalculator* CreateLocalFrame(CQoremuView* pView);
    virtual bool IsFlag20() const;
    virtual void ClearFlag20();
    virtual void SetFlag20();
    virtual bool IsFlag12() const;
    virtual void ClearLocalFrame();
    virtual void SetFlag12();
    virtual void CompactSlots();
    virtual bool IsSlotArrayUsed();
    virtual int CountSlotObjects();
    virtual int GetSlotCapacity();
    virtual bool HasLockedAncestor();
    virtual int IsIOMarkVisible();
    virtual void SetIOMarkVisible(int bVisible);
    virtual CGLElement* GetSlotObject(int nSlot);
    virtual CGLElement* DetachFromSlot(int nSlot);
    virtual CElementList* GetSlotArray() const;
    virtual void SetSlotArray(CElementList* pArray);
    virtual void SaveGLMatrix();
    virtual int LoadGLMatrix() const;
    virtual void GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX, float* pRotZ,
                                      float* pRotY);
    virtual int AttachToSlot(CGLElement* pObject, int* pSlot);
    virtual int GetAttachedDepth();
    virtual void BuildFrameMatrix(double* pMatrix) const;
    virtual void BuildInverseFrameMatrix(double* pMatrix);
    virtual void BuildFrameMatrixFrom(int nStart, double* pMatrix) const;
    virtual void ApplyFrameStep(double* pMatrix);
    virtual void ApplyFrameStepFrom(int nStart, double* pMatrix);
    virtual void ApplyInverseFrameStep(double* pMatrix);
    virtual void ApplyStartFrameStep(double* pMatrix);
    virtual int LocalToWorldFrom(CVect3f& point, CGLElement* pChild);
    virtual void LocalToWorld(CVect3f& point);
    virtual void WorldToLocalChain(CVect3f& point);
    virtual void WorldToLocalChainFrom(CVect3f& point, CGLElement* pChild);
    virtual int WorldToLocalFrom(CVect3f& point, CGLElement* pChild);
    virtual int WorldToLocalAt(CVect3f& point, int nIndex);
    virtual void WorldToLocal(CVect3f& point);
    virtual void GetPlacedPosition(float* pX, float* pZ, float* pY);
    virtual int TakeChildren(CElementList& out);
    virtual int FindChildIndex(CGLElement* pChild, int* pIndex);
    virtual int IsWorker();
    virtual int IsGroup();
    virtual int TakeChild(CGLElement* pChild);
    virtual int HoldsChild(CGLElement* pChild);
    virtual CGLElement* GetTopParent();
    virtual bool RemoveUndoCommand(CUndoCommand* pCommand);
    virtual void RemoveUndoCommands(const CUndoCommandList& commands);
    virtual bool RemoveRedoCommand(CUndoCommand* pCommand);
    virtual void RemoveRedoCommands(const CUndoCommandList& commands);
    virtual bool HasUndoRecords();

    // ---- Undo state, names and connection checks ----
    virtual int InsertChildAt(CGLElement* pChild, int nKind, int nIndex);
    virtual int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex);
    // FindChildPlace's answer: the place written where asked (either pointer may be null); 1 for
    // a place (a kind of 0 or more), 0 for none.
    static int AnswerChildPlace(int* pKind, int* pIndex, int nKind, long nIndex);
    virtual CElementUndoState* CreateUndoState();
    virtual void SaveUndoState(CElementUndoState& state);
    virtual void RestoreUndoState(CElementUndoState& state); // swaps: a second call undoes it
    virtual void PushUndo(CUndoCommand* pCommand);
    virtual CUndoCommand* GetLastUndo();
    virtual CUndoCommand* GetFirstUndo();
    virtual CUndoCommand* GetLastRedo();
    virtual int DropOldestRedo();
    virtual int DropOldestUndo();
    virtual int RedoLast();
    virtual void DeleteRedoList();
    virtual void DeleteUndoList();
    virtual void PushRedo(CUndoCommand* pCommand);
    virtual std::string GetPreviousName();
    virtual void SetPreviousName(const std::string& strName);
    virtual int CanConnectTo(CGLElement* pTarget);
    virtual int CanConnectFrom(CGLElement* pSource);

    // ---- Links, load queries and kinds ----
    // Null means every link of that side; each partner is told (flow links, FlowLinks.cpp).
    virtual bool DisconnectPrevious(CGLElement* pElement = nullptr);
    virtual bool DisconnectNext(CGLElement* pElement = nullptr);
    virtual int RemoveInletLink(CGLElement* pElement);
    virtual int RemoveInletLink2(CGLElement* pElement);
    virtual void MoveToPoint(CGLElement* pDevice, CGLElement* pLoad, float x, float z, float y,
                             int nFlag);
    virtual void MoveToPoint2(CGLElement* pDevice, float x, float z, float y);
    virtual bool GetLocationText(CGLElement* pLoad, std::string& strOut);
    virtual int IsReverseOrder();
    virtual void CollectTexts(std::vector<std::string>& texts);
    virtual void SetRoute(const std::string& strRoute);
    virtual std::string GetRoute();
    virtual int CountMatching(const std::string& strKey);
    virtual int CountItems(const std::string& strKey, const std::string& strKey2);
    virtual void ForgetHeldObject(CGLElement* pObject);
    virtual int IsConnectable(int nMode);
    virtual int IsConnectable2(int nMode);
    virtual void ArrangeLoads();
    virtual bool HasLoadArrangement();
    virtual void DecrementCounter();
    virtual int IsRack();
    virtual CGLElement* CreatePallet();
    virtual int IsCellStorage();
    virtual void GetStorageLocation(int* pBank, int* pBay, int* pLevel);
    virtual float GetVolume();
    virtual void SetCarrierPoint(double dVolume); // a load's volume
    virtual void TranslateBox(float dx, float dy, float dz);
    // Trace codes: To takes the map's codes that the element lacks, From adds its codes to the map.
    virtual void CopyAttributesTo(const CInsertionOrderedMap<std::string>& codes);
    virtual void CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes);
    virtual std::string GetAttributesText();
    virtual void SetAttributeText(const std::string& strText);
    virtual int GetToolCategory();
    virtual int GetSavedWord3();
    virtual void SetSavedWord3(int nValue);
    virtual void AfterLoad();
    float GetLength() const override { return m_fLength; }
    virtual float GetLengthAt(float fAny);
    virtual void CollectControlledElements(CElementList& out);
    virtual int GetConveyorMode();
    virtual float GetEffectiveLength();
    virtual void SetModeText(const std::string& strText);
    virtual std::string GetTextByKind(int nKind);
    virtual void SetTextByKind(int nKind, const std::string& strText);
    virtual int GetPickingPatternInfo(const std::string& strKey, std::vector<std::string>& out);
    virtual void OnDocumentClose();
    virtual void SetLoadMark1(int bOn);
    virtual int IsLoadMark1();
    virtual bool TakesSteps();
    // Whether the element has no connections and no subscriptions, through which its step would
    // call other elements.
    bool HasNoLinks() const
    {
        return m_ConnectionList.empty() && m_IncomingConnectionList.empty() &&
               m_MessageQueue.empty() && (!m_pRarities || m_pRarities->messages2.empty());
    }
    virtual bool IsRobot();
    virtual bool IsPallet();
    virtual bool IsPalletizer();
    virtual bool IsDepalletizer();
    virtual bool IsMovableStock();
    virtual bool IsStock();
    virtual bool GetConnectionCounts(int* pInlets, int* pOutlets);
    virtual bool GetConnectionCounts2(int* pInlets, int* pOutlets);
    virtual bool IsConveyor();
    virtual bool IsLineElement();
    virtual bool GetFlag15();
    virtual void SetFlag15(bool bOn);
    virtual float GetContentVolume();
    virtual int GetCapacityCount();
    virtual bool IsDummy();
    virtual int GetCarrierRef();
    virtual void SetCarrierRef(int nValue);
    virtual float GetCycleTime();
    virtual void SetCycleTime(float fValue);
    virtual void CopyPositionFrom(CGLElement* pSource);
    virtual float GetLoadLength();
    virtual float GetLoadWidth();
    virtual float GetLoadHeight();
    virtual std::string GetWorkArea();
    virtual int IsFull();
    virtual int IsComplete();
    virtual int CountPieces();
    // A location of the element's cells holding nNeed of a product (kind: its extension).
    virtual bool GetLocationName(const std::string& strProduct, const std::string& strKind,
                                 int nNeed, std::string& strOut);
    virtual void GetPackingKind(int* pKind);
    virtual int GetUnitCount();
    virtual void SetLoadText2(const std::string& strText);
    virtual std::string GetLoadText2();
    virtual void SetSequenceNo(int nNo);
    virtual int GetSequenceNo();
    virtual CElementChildList* CreateChildList();
    virtual void UpdateChildList(const CElementList& elements);
    virtual void DeleteChildList();
    virtual CGLElement* FindLayoutEntry();
    virtual void Spare1();
    virtual int SetAttribute(const std::string& strKey, const std::string& strValue);
    virtual void RemoveAttribute(const std::string& strKey);
    virtual void DeleteAttributes();
    virtual int IsLoadMark2();
    virtual void SetLoadMark2(int bOn);
    virtual int AddBoxWithKey(CGLElement* pLoad, const std::string& strKey);
    virtual int IsAnimatedFigure();
    virtual int NeedsExclusiveAccess();
    virtual int IsExclusiveAccessPoint();

    // ---- Scales, properties, jobs and work look-ups ----
    virtual float GetXScale();
    virtual void SetXScale(float fValue);
    virtual float GetYScale();
    virtual void SetYScale(float fValue);
    virtual float GetZScale();
    virtual void SetZScale(float fValue);
    virtual std::string GetLoadText1();
    virtual int CancelJobByName(const std::string& strName);
    virtual void OnLoadAssigned(CGLElement* pLoad);
    virtual int GetDoubleMode();
    virtual void SetDoubleMode(int nValue);
    virtual CGLElement* FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind);
    virtual CGLElement* FindWorkInList(CElementList& list, int nDepth, const std::string& strKey,
                                       int nRemove, int nKeyKind);
    virtual bool CollectEmptyByKey(int nDepth, const std::string& strKey, CElementList& out);
    virtual bool CollectByKey(int nDepth, const std::string& strKey, CElementList& out);
    virtual bool SearchTree(int nDepth, const std::string& strKey, const std::string& strKey2,
                            CElementList& out);
    virtual void AddClassProperties(CPropertyList& list);
    virtual void GetStandardProperties(CPropertyList& list);
    virtual void ForwardToNext(float fDt, int nFlag, CGLElement* pNext, CGLElement* pOrigin);
    // Asked by every element's step gate in every sub-step (defined here, so a step that finds
    // the base's answers makes them in place).
    virtual bool IsPowerOff() { return m_bPower == 0; }
    virtual void PrepareTransfer() {}
    // GetStepMark and MarkStepDone stand here in the list; they are plain members (below, with
    // the mark), as a carrier asks and sets them for each load in each sub-step and no kind
    // answers them otherwise.
    virtual int CanAcceptTransfer();
    virtual int HasPendingWork();
    virtual float GetPickTime();
    virtual float GetDeliverTime();
    virtual void SetPickTime(float fTime);
    virtual void SetDeliverTime(float fTime);
    virtual void SetPickupSimulationTime(float fTime);
    virtual void NotifyConnectionsDeleted();
    virtual int FindStoredObject(const std::string& strKey, int nBank, int nBay, int nLevel);
    virtual int RestartProgram();
    virtual int RestartProgram2();
    virtual bool HoldsAnything();
    virtual std::string GetExtraText();
    virtual void SetExtraText(const std::string& strText);
    virtual void RequestNextJob(CGLElement* pRequester);
    virtual void ReportReturnHome(CGLElement* pRequester);
    virtual void RequestJobRecord(const std::string& strText1, const std::string& strText2);
    virtual void RequestJob(CGLElement* pRequester);
    virtual void GetDataFileName(const std::string& strText1, const std::string& strText2);
    virtual int ReadDataFile(int nCount, const std::vector<std::string>& names);
    virtual void OnJobText(const std::string& strText1, const std::string& strText2);
    virtual void OnDoubleClick();
    virtual int UndoLast();
    virtual int Spare2();
    virtual int Spare3();
    virtual int Spare4();
    virtual int QueryLoadState();
    virtual int Spare5();
    virtual void SetConveyerSpeed(float fSpeed);
    virtual float GetConveyerSpeed();
    virtual void HighlightLinks(int bOn);
    virtual CGLElement* FindLoadForJob(const std::string& strKey, int* pCount);
    virtual int StoreJob(const std::string& strKey, CGLElement* pLoad);
    virtual int TakePieceFromLoad(const std::string& strKey, int nCount);
    virtual CGLElement* FindLoadByCriteria(const std::string& strKey, int nKind);
    virtual int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode);
    virtual int TakeFirstWork(CGLElement** ppOut);
    virtual int TakeFirstWork2(CGLElement** ppOut);
    virtual CGLElement* FindLocationByBarCode(const std::string& strCode, int nWhich);
    virtual bool QueryStoredObject(const std::string& strKey, CGLElement** ppOut);
    virtual float GetDistanceToEnd(CGLElement* pLoad);
    virtual int Spare6();
    virtual int Spare7();
    // substitutes: old name -> the element that now stands for it (empty: none).
    virtual void RebuildNameMaps(const CElementList& elements,
                                 const std::map<std::string, CGLElement*>& substitutes,
                                 CElementList& dropped);
    virtual int Spare8();
    virtual int LoadDll(const std::string& strPath);

    // ---- Positions, relations, commands and hand-over ----
    virtual int GetPieceCapacity();
    virtual void DetachFromTargets();
    virtual void RemoveConnectionsNamed(const std::string& strName);
    virtual void RemoveIncomingConnectionsNamed(const std::string& strName);
    virtual void GetLabelPosition(float* pX, float* pZ, float* pY);
    virtual void GetLabelPosition2(float* pX, float* pZ, float* pY);
    virtual void GetEndPointA(float* pX, float* pZ, float* pY);
    virtual void GetBoxMax(float* pX, float* pZ, float* pY);
    virtual void GetBoxMaxAt(const std::string& strName, float* pX, float* pZ, float* pY);
    virtual void GetBoxMin(float* pX, float* pZ, float* pY);
    virtual void GetBoxMinAt(const std::string& strName, float* pX, float* pZ, float* pY);
    virtual void GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY);
    virtual int GetPosition(int nIgnored, float* pX, float* pZ, float* pY);
    virtual int GetOutletEnd(int nIgnored, float* pX, float* pZ, float* pY);
    virtual int GetEndPosition(int nKind, float* pX, float* pZ, float* pY);
    virtual int GetInletEnd(int nKind, float* pX, float* pZ, float* pY);
    virtual void GetPositionAsDouble(CGLElement* pIgnored, double* pX, double* pZ, double* pY);
    virtual void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY);
    virtual void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY);
    virtual void ProjectToScreen(CQoremuView* pView, double x, double y, double z, float* pX,
                                 float* pY, float* pZ);
    virtual void UpdateScreenPosition(const float* pReference, const float* pRotation3x3);
    virtual void SetCarriedObject(CGLElement* pObject);
    virtual int IsOccupied();
    virtual int IsNextOccupied();
    virtual void GetValueList(std::vector<std::string>& list);
    virtual void GetSetValueList(std::vector<std::string>& list);
    virtual int GetValue(const std::string& strName, CMessageParam& param);
    virtual int SetValue(const std::string& strName, CMessageParam& param);
    // Selects (or deselects) the group that holds the element; a given leader becomes the
    // group's leader.
    virtual int SelectWithGroup(int bSelect, CGLElement* pLeader);
    virtual int SetSelected(int bSelected);
    virtual int ApplyStateColor(float r, float g, float b) const;
    virtual void ApplyColor() const;
    virtual void SetHighlight(int nCode);
    virtual void DeleteHeldObjects();
    virtual void RemoveNeighbour(const std::string& strName);
    virtual void DetachFromNeighbours();
    virtual void DetachFromSources();
    virtual void RemoveTarget(CGLElement* pElement);
    virtual void RemoveSource(CGLElement* pElement);
    virtual void RemoveConnectionsTo(CGLElement* pElement);
    virtual void RemoveIncomingConnectionsFrom(CGLElement* pElement);
    virtual void RemoveConnectionsNamedLocal(const std::string& strName);
    virtual void RemoveIncomingNamedLocal(const std::string& strName);
    virtual void RemoveNeighbour2(const std::string& strName);
    virtual void DetachFromNeighbours2();
    virtual void ExecuteCommand(CMessage* pMessage);
    virtual void DrawOctagon(float fRadius, float fHeight, int bSolid) const;
    virtual int GetWorkCount() const;
    virtual CGLElement* PopLastWork();
    virtual CGLElement* GetControlConnectText(const std::string& strName);
    virtual void InitializeElement();
    virtual bool ClearPreviousLinksTo(CGLElement* pElement);
    virtual void ClearNextLinkTo(CGLElement* pElement);
    virtual void ClearBranchNextLinkTo(CGLElement* pElement);
    virtual void ClearBranchNext2LinkTo(CGLElement* pElement);
    virtual bool ClearPreviousBranchLinkTo(CGLElement* pElement);
    virtual bool ClearPreviousBranch2LinkTo(CGLElement* pElement);
    virtual void ReceiveTransportInstruction(CMessage* pMessage);
    virtual int AttachOutputSection(CGLElement* pSection);
    virtual int AttachInputSection(CGLElement* pSection);
    virtual int AttachIOSection(CGLElement* pSection);
    virtual int ResetForRun();
    virtual void LoadRunData();
    virtual int SetupController();
    virtual void OnViewNotify(int nCode);
    virtual void ShowContextMenu();
    virtual int ContainsLoad(CGLElement* pLoad);
    virtual void Spare9();
    virtual int AddPalletToRack1(CGLElement* pPallet);
    virtual int AddPalletToRack2(CGLElement* pPallet);
    virtual int StoreAtCell(CGLElement* pLoad, int nBank, int nBay, int nLevel);
    virtual int AddLoad(CGLElement* pLoad);
    virtual int AddBoxFrom(CGLElement* pLoad, CGLElement* pSender);
    virtual int SetLoadFilter(const std::string& strName);
    virtual int AddBox(CGLElement* pLoad);
    virtual int Spare10();
    virtual int AddBoxFromPrevious(CGLElement* pLoad);
    virtual int AddBoxToPrevious(CGLElement* pLoad);
    virtual int AddBoxAt(CGLElement* pLoad, const std::string& strKey);

    // ---- Drawing, moving and setters ----
    // Drawing reads the model only: an override cannot change the element, bar the members
    // marked as drawing caches.
    virtual void Draw(CQoremuView* pView) const;
    // The base's length and move are defined here: a caller that knows the class (the
    // conveyor step, for boxes) makes them in place.
    virtual void MoveBy(float dx, float dz, float dy)
    {
        if (m_bAttached)
            return;
        if (m_Flags[0] & ELEMENT_FLAG_NO_MOVE)
            return;
        if ((m_Flags[0] & ELEMENT_FLAG_KEEP_X) == 0)
        {
            SetLocalX(GetLocalX() + dx);
            if (m_Flags[0] & ELEMENT_FLAG_KEEP_Y)
            {
                m_fPositionZ += dz;
                return;
            }
        }
        m_fPositionZ += dz;
        m_fPositionY += dy;
    }
    virtual void SetDestination(const std::string& strDestination);
    virtual void SetBank(int nValue);
    virtual void SetBay(int nValue);
    virtual void SetLevel(int nValue);
    virtual void SetLocation(int nBank, int nBay, int nLevel);
    virtual void SetNameNumber(int n);
    virtual void RestorePreviousName();
    virtual int IsMarkSet(int nIndex);
    virtual int SetMark(int nIndex);
    virtual int ClearMark(int nIndex);
    virtual bool AreMarksComplete(int nFrom, int nTo);
    virtual int FindFreeMark();
    virtual int Spare11();
    virtual void Spare12();
    virtual int Spare13();
    virtual void Spare14();
    virtual void Spare15();
    virtual int Spare16();
    virtual void Spare17();
    virtual void Spare18();
    virtual void SetAttached(int nValue);
    virtual void SetAttachedTo(CGLElement* pValue);
    virtual void SetLinkWord(int nValue);
    virtual void SetPositionX(float fValue);
    virtual void SetPositionZ(float fValue);
    virtual void SetPositionY(float fValue);
    virtual void SetPosition(float x, float z, float y);
    virtual void SetRotationX(float fRotation);
    virtual void SetRotationZ(float fRotation);
    virtual void SetRotationY(float fRotation);
    virtual void SetRotation(float x, float z, float y);
    virtual void SetPlacedDevice(int nValue);
    virtual void SetExtraFlag(int nValue);
    virtual int Rename(const std::string& strName, int bCheck);
    virtual void SetBarCode(const std::string& strBarCode);
    virtual void SetPositionXY(float x, float y);
    virtual void SetLength(float fValue);
    virtual void SetHeight(float fValue);
    virtual void SetWidth(float fValue);
    virtual void SetSize(float fLength, float fWidth, float fHeight);
    virtual void SetDocument(CElementDocServices* pDocument); // a CQoremuDoc converts to it
    virtual void SetParentDevice(CGLElement* pParent);
    virtual void SetColor1R(float v);
    virtual void SetColor2R(float v);
    virtual void SetColor3R(float v);
    virtual void SetColor1G(float v);
    virtual void SetColor2G(float v);
    virtual void SetColor3G(float v);
    virtual void SetColor1B(float v);
    virtual void SetColor2B(float v);
    virtual void SetColor3B(float v);
    virtual void SetForm(int nValue);
    virtual void SetFloorField(int nValue);
    virtual void SetLock(int nValue);
    virtual void SetPower(int nValue);
    virtual void SetPowerValue(int nValue);
    virtual void SetNextDevice(CGLElement* pValue);
    virtual void AddNeighbour(const std::string& strName, CGLElement* pElement);
    virtual void AddNeighbour2(const std::string& strName, CGLElement* pElement);
    virtual void AddTarget(CGLElement* pElement);
    virtual void AddSource(CGLElement* pElement);
    virtual void AddConnection(const std::string& strName, CGLElement* pElement);
    virtual void AddIncomingConnection(const std::string& strName, CGLElement* pElement);
    virtual void SetPreviousDevice(CGLElement* pValue);
    virtual void SetPreviousDevice2(CGLElement* pValue);
    virtual void SetPreviousDevice3(CGLElement* pValue);
    virtual void SetPreviousDevice4(CGLElement* pValue);
    virtual void SetBranchNextDevice(CGLElement* pValue);
    virtual void SetBranchNextDevice2(CGLElement* pValue);
    virtual void SetPreviousBranchDevice(CGLElement* pValue);
    virtual void SetPreviousBranchDevice2(CGLElement* pValue);
    // nKind 0 next, 1 branch, 2 second branch link of pFeeder; nInlet the numbered inlet.
    virtual void AddFeeder(CGLElement* pFeeder, int nKind, int nInlet);
    virtual void SetHeldObject1(CGLElement* pValue);
    virtual void SetAux1(float fValue);
    virtual void SetAux2(float fValue);
    virtual void SetAux3(float fValue);
    virtual void SetOriginX(float fValue);
    virtual void SetOriginZ(float fValue);
    virtual void SetOriginY(float fValue);
    virtual void SetSpeed(float fValue);
    virtual void SetScale(float fValue);
    virtual void SetVisible(int nValue);
    virtual int GetShowMark1() const;
    virtual void SetShowMark1(int nValue);
    virtual int GetShowMark2();
    virtual void SetShowMark2(int nValue);
    virtual int GetShowMark3();
    virtual void SetShowMark3(int nValue);
    virtual int GetCoordinate();
    virtual void SetCoordinate(int nValue);
    virtual CGLElement* FindWorkByNumber(int nNumber);
    virtual CGLElement* FindWorkByName(const std::string& strName);
    virtual CGLElement* Create();

    // ---- Getters ----
    virtual int IsVisible() const;
    virtual int IsShowMark1();
    virtual int IsShowMark2();
    virtual int IsShowMark3();
    virtual int IsPlacedDevice() const;
    virtual int GetExtraFlag();
    virtual std::string GetBarCode();
    virtual std::string GetName() const;
    virtual int IsAttached() const;
    virtual float GetWidth() const;
    virtual float GetHeight() const;
    virtual float GetColor1R();
    virtual float GetColor2R();
    virtual float GetColor3R();
    virtual float GetColor1G();
    virtual float GetColor2G();
    virtual float GetColor3G();
    virtual float GetColor1B();
    virtual float GetColor2B();
    virtual float GetColor3B();
    virtual int GetForm() const;
    virtual int GetFloorField();
    virtual float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad);
    virtual float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad);
    virtual float GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad);
    virtual float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad);
    virtual float GetPositionX() const;
    virtual float GetPositionZ() const;
    virtual float GetPositionY() const;
    virtual float GetRotationX() const;
    virtual float GetRotationZ() const;
    virtual float GetRotationY() const;
    virtual float GetAux1();
    virtual float GetAux2();
    virtual float GetAux3();
    virtual float GetPlacedPositionX();
    virtual float GetPlacedPositionZ();
    virtual float GetPlacedPositionY();
    virtual float GetWorldPositionX(int nIndex = 0);
    virtual float GetWorldPositionZ(int nIndex = 0);
    virtual float GetWorldPositionY(int nIndex = 0);
    virtual CGLElement* GetNextDevice();
    virtual float GetSpeed();
    virtual float GetScale();
    // A reference: asked in the step (a section waiting for its car), it copies nothing.
    virtual const std::string& GetDestination();
    virtual int GetBank();
    virtual int GetBay();
    virtual int GetLevel();
    virtual void GetLocation(int* pBank, int* pBay, int* pLevel);
    virtual int GetLinkWord();
    // GetDocument stands here in the list; it is a plain member (below), asked in every
    // sub-step, and every kind answers the model it was made in.
    virtual CGLElement* GetParentDevice() const;
    virtual CGLElement* GetAttachedTo() const;
    virtual std::string GetParentDeviceName();
    virtual void SetParentDeviceName(const std::string& strName);
    virtual CGLElement* GetHeldObject1() const;
    virtual CGLElement* GetHeldObject2() const;
    virtual int GetSectionMode();
    virtual CGLElement* GetPreviousDevice();
    virtual CGLElement* GetPreviousDevice2();
    virtual CGLElement* GetPreviousDevice3();
    virtual CGLElement* GetPreviousDevice4();
    virtual CGLElement* GetPreviousBranchDevice();
    virtual CGLElement* GetPreviousBranchDevice2();
    virtual CGLElement* GetBranchNextDevice();
    virtual CGLElement* GetBranchNextDevice2();

    // ---- Load texts, cell operations and the step ----
    virtual void OnAccessDatabaseCommand();
    virtual void OnSelectedElementCommand();
    virtual void SetBranchCode(const std::string& strCode);
    virtual std::string GetBranchCode();
    virtual void SetMarkText(const std::string& strText);
    virtual std::string GetMarkText();
    virtual void Spare19();
    virtual void Spare20();
    virtual void Spare21();
    virtual void Spare22();
    virtual void Spare23();
    virtual void SetLoadInfo1(const std::string& strText);
    virtual void SetLoadInfo2(const std::string& strText);
    virtual void SetLoadInfo3(const std::string& strText);
    virtual void SetLoadInfo4(const std::string& strText);
    virtual void SetBatchID(const std::string& strBatchID);
    // A reference: a router comparing batches reads it for every manager each sub-step.
    virtual const std::string& GetBatchID();
    // A reference: a manager asking a partner for jobs reads it for every waiting job each step.
    virtual const std::string& GetJobRequestGroup();
    virtual std::string GetJobArea();
    virtual bool IsValidCell(int nBank, int nBay, int nLevel);
    virtual void SetLoadInfo5(const std::string& strText);
    virtual CGLElement* GetProductSource(const std::string& strProduct);
    virtual int GetPartType();
    virtual int GetBranchStatus();
    virtual int Spare24();
    virtual std::string GetLoadInfo1();
    virtual std::string GetLoadInfo2();
    virtual std::string GetLoadInfo4();
    virtual std::string GetLoadInfo3();
    virtual int CanStore(CGLElement* pLoad);
    virtual void Spare25();
    virtual void OnAddPalletCommand();
    virtual void OnDeletePalletCommand();
    virtual void OnCraneCycle();
    virtual void RotateBy(float rx, float rz, float ry);
    virtual float GetSorterOffset();
    virtual int IsSelected() const;
    // The step and power gate every element's step passes first (in the header: each kind's step
    // makes these few checks in place).
    virtual int TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
    {
        if (IsPowerOff())
            return 0;
        PrepareTransfer();
        if (pOrigin != nullptr) // the document's own call (no origin) forwards nothing
            ForwardToNext(fDt, nFlag, m_pNextDevice, pOrigin);
        return m_bPower != 0 ? 1 : 0;
    }
    virtual int GetLock();
    virtual int GetPower();
    virtual int GetVisible();
    virtual int IsConcreteClass();
    virtual int InitializeDeviceLink();
    virtual void Spare26();
    virtual void Copy(CGLElement* pTarget);
    virtual void OnElementDeleted(CGLElement* pGone);
    virtual int GetId() const;
    virtual void DrawBoxShape(float fWidth, float fLength, float fHeight, int bSolid) const;
    virtual void DrawCylinderShape(float fRadius, float fHeight, int nSides, int bSolid) const;
    virtual void DrawSolidBox(float fWidth, float fLength, float fHeight, int bSolid) const;
    virtual void HighlightNeighbours(int bOn);
    virtual bool RemoveNeighbourEverywhere(CGLElement* pElement);
    virtual int FindFreeCell(int* pBank, int* pBay, int* pLevel);
    virtual int Spare27();
    virtual int ForwardCellQuery(int nBank, int nBay, int nLevel);
    virtual int FindCellForLoad(CGLElement* pLoad, int* pBank, int* pBay, int* pLevel);
    virtual void ForwardCellCommand(int nBank, int nBay, int nLevel);
    virtual void Spare28();
    virtual void ForwardCellCommand2(int nBank, int nBay, int nLevel);
    virtual void Spare29();
    virtual void ForwardCellCommand3(int nBank, int nBay, int nLevel);
    virtual void ForwardCellCommand4(int nBank, int nBay, int nLevel);
    virtual CGLElement* CreateInCell(CGLElement* pLoad, int nBank, int nBay, int nLevel);
    virtual CGLElement* QueryCellObject(int nBank, int nBay, int nLevel);

    // ---- Text commands, layers, access points and colour operations ----
    virtual int ProcessTextRecord(const std::vector<std::string>& texts);
    virtual int HandleHostTelegram(const std::vector<std::string>& texts, int nValue1, int nValue2,
                                   const std::string& strTail);
    virtual int HandleHostTelegram2(const std::vector<std::string>& texts, int nValue,
                                    const std::string& strTail);
    virtual int SendSocketMessage(const std::vector<std::string>& texts, int nValue1, int nValue2,
                                  const std::string& strTail);
    virtual int SendSocketMessage2(const std::vector<std::string>& texts, int nValue,
                                   const std::string& strTail);
    virtual std::string GetSpareText();
    virtual int ReceiveTextJob(const std::string& strText1, const std::string& strText2,
                               const std::string& strText3, const std::string& strText4);
    // The element's side of the worker's communication-manager queries and reports: the command
    // calls it on the element its line names, with the asking worker's name first and then the
    // line's values. The base ignores them and answers 0, so on a plain element a query or report
    // changes nothing and the worker waits.
    virtual int OnQueryEntryLocation(const std::string& strWorker, const std::string& strPallet,
                                     const std::string& strMode);
    virtual int OnQueryPickingInfo(const std::string& strWorker);
    virtual int OnQueryPalletPickingInfo(const std::string& strWorker,
                                         const std::string& strPallet);
    virtual int OnQueryPickingInfo3(const std::string& strWorker,
                                    const std::string& strPickingListNo);
    virtual int OnQueryPickingInfo2(const std::string& strWorker, const std::string& strLabelNo);
    virtual int OnQueryPalletPickingInfo2(const std::string& strWorker,
                                          const std::string& strPallet);
    virtual int OnQueryShippingLocation(const std::string& strWorker);
    virtual int OnQueryReentryLocation(const std::string& strWorker, const std::string& strPallet,
                                       const std::string& strMode);
    virtual int OnQueryLabelInfo(const std::string& strWorker, const std::string& strHomeNo,
                                 const std::string& strProductInfo, int nShippingCount);
    virtual int OnQueryDeliveryInfo(const std::string& strWorker, const std::string& strPallet);
    virtual int OnQueryNextDeliveryInfo(const std::string& strWorker);
    // A record of a report is handed over as the object the worker's variable holds.
    virtual int OnReportDeliverComplete(const std::string& strWorker, CObject* pInfo);
    virtual int OnReportRealPicking(const std::string& strWorker, CObject* pResults);
    virtual int OnReportJobEnd(const std::string& strWorker);
    virtual int OnReportEntryComplete(const std::string& strWorker, const std::string& strLocation);
    virtual int OnReportReentryComplete(const std::string& strWorker,
                                        const std::string& strLocation);
    virtual int OnReportPickingComplete(const std::string& strWorker);
    virtual int OnReportPickingComplete2(const std::string& strWorker);
    virtual int OnReportPickingComplete3(const std::string& strWorker);
    virtual int OnReportPalletProductsLink(const std::string& strWorker,
                                           const std::string& strPallet,
                                           const std::string& strText2, CObList& products);
    virtual int OnReportRealEntry(const std::string& strWorker, const std::string& strLocation,
                                  CObList& products);
    virtual int OnRequestLabelInfo(const std::string& strWorker, CObject* pResults);
    virtual int OnReportTantou(const std::string& strWorker, const std::string& strEmployee,
                               const std::string& strJobArea, const std::string& strJobType,
                               const std::string& strJobProcess);
    virtual void RequestBerthAction(int nAction);
    virtual int GetBerthState();
    virtual std::string GetShiwakeCode();
    virtual void SetShiwakeCode(const std::string& strCode);
    virtual CElementList* GetPositionList();
    virtual CElementList* GetPositionList2();
    virtual CElementList* GetInletList();
    virtual int TextCommand1(const std::vector<std::string>& texts);
    virtual int TextCommand2(const std::vector<std::string>& texts);
    virtual int TextCommand3(const std::vector<std::string>& texts);
    virtual int TextCommand4(const std::vector<std::string>& texts);
    virtual int TextCommand5(const std::vector<std::string>& texts);
    virtual int TextCommand6(const std::vector<std::string>& texts);
    virtual int TextCommand7(const std::vector<std::string>& texts);
    virtual int TextCommand8(const std::vector<std::string>& texts);
    virtual int TextCommand9(const std::vector<std::string>& texts);
    virtual int TextCommand10(const std::vector<std::string>& texts);
    virtual int TextCommand11(const std::vector<std::string>& texts);
    virtual int TextCommand12(const std::vector<std::string>& texts);
    virtual int SetVariables(const std::vector<std::string>& texts);
    virtual int RunCommand1();
    virtual int RunCommand2();
    virtual int RunCommand3();
    virtual int RunCommand4();
    virtual int Spare30();
    virtual int CanRunCommands();
    virtual int ChangeLayer(int nLayer, int bOn);
    virtual void SetLayer(unsigned int nLayers);
    virtual int IsOnLayer(int nLayer);
    virtual unsigned int GetLayer();
    virtual CGLElement* ConnectWithConveyor(CGLElement* pTarget, int nOwnEnd, int nTargetEnd);
    virtual int RequestAccess(CGLElement* pRequester, const std::string& strKey, int* pFull,
                              int* pBusy, int nPriority);
    virtual void ReleaseAccess(CGLElement* pRequester, const std::string& strKey, int* pFull,
                               int* pBusy);
    virtual int GetMaxOfAccess();
    virtual int GetAccessLimit(const std::string& strKey, CGLElement* pRequester);
    virtual void SetMaxOfAccess(int nValue);
    virtual void DrawOverlay(CQoremuView* pView) const;
    virtual void SetGLColor(float r, float g, float b) const;
    virtual void SetGLColorD(double r, double g, double b) const;
    virtual void SetGLColorV(const float* pRGB) const;
    virtual void ForgetGLMatrix();
    virtual int Spare31();
    virtual void Spare32();
    virtual void Spare33();
    virtual int GetSlotState();
    virtual int GetSpareWord();
    virtual bool SpareTrue1();
    virtual bool SpareTrue2();
    virtual bool SpareTrue3();

    // ---- Drawing data, attributes and properties of derived classes ----
    virtual float GetDXFPositionX() const;
    virtual void SetDXFPositionX(float fValue);
    virtual float GetDXFPositionY() const;
    virtual void SetDXFPositionY(float fValue);
    virtual float GetDXFPositionZ() const;
    virtual void SetDXFPositionZ(float fValue);
    virtual float GetDXFOffsetX() const;
    virtual void SetDXFOffsetX(float fValue);
    virtual float GetDXFOffsetY() const;
    virtual void SetDXFOffsetY(float fValue);
    virtual float GetDXFOffsetZ() const;
    virtual void SetDXFOffsetZ(float fValue);
    virtual float GetDXFRotationX() const;
    virtual void SetDXFRotationX(float fValue);
    virtual float GetDXFRotationY() const;
    virtual void SetDXFRotationY(float fValue);
    virtual float GetDXFRotationZ() const;
    virtual void SetDXFRotationZ(float fValue);
    virtual int IsDisplayListDirty();
    virtual void SetDisplayListDirty(int nValue);
    virtual void DrawDrawingData(CQoremuView* pView) const;
    virtual void RenderDrawingData(CQoremuView* pView, float sx, float sy, float sz) const;
    virtual void MeasureDrawingData(CDXFDataEntry* pData, float* pX, float* pZ, float* pY);
    virtual void SwapDrawingData(CDXFFileEntry* pFile, CDXFDataEntry* pData);
    virtual void RestoreDrawingData();
    virtual CGL3DSGraphic* Get3DSGraphic();
    virtual void Clear3DSGraphic();
    virtual void Set3DSGraphic(CGL3DSGraphic* pValue);
    virtual float GetAlphaValue();
    virtual void SetAlphaValue(float fValue);
    virtual float GetStackHeight();
    virtual int AddControlConnection(int bConnect);
    virtual void AddLinkPair(const std::string& strKey, CGLElement* pOther);
    virtual CGLElement* RemoveLinkPair(const std::string& strKey);
    virtual void ResetAttributes();
    // Named values of loads and workers: mode 0 reads, 1 writes, 2 removes (see the loads).
    virtual bool GetAttributeValue(int nMode, const std::string& strKey, std::string& strValue);
    virtual void FillDataMaps(CTextCountMap& map1, CTextCountMap& map2, int nKind);
    virtual int CountContents(const std::string& strKey);
    virtual int IsInnerPack();
    virtual int CountUnits(const std::string& strKey);
    virtual CGLElement* FindFlaggedWork();
    virtual int GetBatchNo(const std::string& strText);
    virtual void GetRecorderTarget(std::vector<std::string>& out);
    virtual void GetConnectionNames(std::vector<std::string>& names);
    virtual void SetOrderIndex(int nIndex);
    virtual int HasOrderList() const;
    virtual int GetOrderIndex() const;
    virtual void SetOrderList(const std::vector<std::string>& list);
    virtual void AppendToOrderList(const std::string& strItem);
    virtual const std::vector<std::string>* GetOrderList();
    virtual bool WantsPostStepUpdate();
    virtual void AfterStepUpdate(float fDt);
    virtual CGLElement* GetLeadingWork(CGLElement* pAsker = nullptr);
    virtual void RemoveAttributeKey(const std::string& strKey);
    virtual int GetAttribute(const std::string& strKey, std::string& strOut);
    virtual void SetColor1(float r, float g, float b);
    virtual void SetColor2(float r, float g, float b);
    virtual void SetColor3(float r, float g, float b);
    virtual void GetCreatedNames(std::vector<std::string>& names);
    virtual bool GetPreviousDevices(CElementList& out);
    virtual CGLElement* GetTrailingWork(CGLElement* pAsker = nullptr);
    virtual bool GetEndGap(double* pOut, int bFront);
    virtual int GetPLCPoints(std::vector<std::string>& points);
    virtual int WritePLCPoint(const std::string& strPoint, int nValue);
    virtual int ReadPLCPoint(int nId, int nLevel);
    virtual int GetPLCSignalBit(int nId);
    virtual void OnTimerExpired(int nTimerId, double dGained); // a manager timer fired
    virtual void RemoveFromLists(CGLElement* pElement);
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    virtual void UpdateLoads();
    virtual float GetDimensionOffset(int nKind, int bUpper);
    virtual float GetDimensionOffset2(int bWrite, int nKind, float fValue);
    virtual void SetAngle(float fAngle);
    virtual float GetAngle();
    virtual void SetRightLeft(int nSide);
    virtual int GetRightLeft();
    virtual void SetBranchMode(int nMode);
    virtual int GetBranchMode();
    virtual void SetBranchAngle(float fAngle);
    virtual float GetBranchAngle();
    virtual void SetBranchAngle2(float fAngle);
    virtual float GetBranchAngle2();
    virtual int IsConveyorElement();
    virtual int AddPalletToRack3(CGLElement* pPallet);
    virtual int AddPalletToRack4(CGLElement* pPallet);
    virtual CGLElement* GetLinkedSection();
    virtual void GetLabelPosition3(float* pX, float* pZ, float* pY);
    virtual void GetLabelPosition4(float* pX, float* pZ, float* pY);
    virtual int GetLoadOffset();
    virtual float GetLoadSpacing();
    virtual int IsMeasuring();
    virtual void ExchangeProfileDefaults(int bWrite); // 0 reads the type defaults, 1 writes them
    virtual int HasProfileDefaults();
    virtual int IsBothSidesMerge(int nSide);
    virtual void OnParametersChanged();

    // ---- Operations the document, views and devices ask of every element ----
    virtual void SetReadyForLoad(int nReady);
    virtual int OnBatchStarted(const std::string& strPath);
    virtual void AddObstacles();
    virtual bool CanStartConnector();
    virtual bool CanEndConnector();
    virtual void DrawTranslucent(CQoremuView* pView, int nFlag, int bSolid) const;
    virtual void EndTranslucentPass() const;
    virtual void SelectCommandMode(int nMode);
    virtual void RunViewCommand();
    virtual int AddBoxAtPosition(CGLElement* pLoad, double x);
    virtual float GetRoomAt(CGLElement* pRequester, CGLElement* pLoad, float x);
    virtual bool UsesStandOff();
    virtual bool IsCaseReserved();
    virtual void SetConnectionIndex(int nIndex);
    virtual int GetConnectionIndex();
    virtual int GetPropertyPattern();
    virtual bool HasMissingItems();
    virtual int GetReleaseMark();
    virtual void SetReleaseMark(int nMark);
    virtual void NotifyHolderChanged(int nLevel, CGLElement* pCarrier);
    // Takes a load when its front edge reaches the sender's end. No kind does, and a conveyor's
    // head asks it in every sub-step: a plain answer until a kind needs another.
    bool IsFrontEdgeHandOver() const { return false; }
    virtual void BuildPathGraph(CPathFinder& finder);
    virtual bool BuildPathGraph2(CPathFinder& finder);
    virtual bool IsDrivenBy(CGLElement* pDriver);
    virtual bool GetCellSize(const std::string& strArea, int nBank, int nBay, int nLevel,
                             float& fLength, float& fWidth, float& fHeight);
    virtual CGLElement* TakeCartonOfProduct(const std::string& strProduct, int nCount);
    // n pieces of the product (extension empty: any) as one carton of the pack unit index; the
    // pieces taken through nTaken. A holder asks its carried loads in turn from the head: the
    // first carton given up is the answer and stands for the total, the others leave the model.
    // Null with nothing taken.
    virtual CGLElement* SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                                       int nUnitIndex, int n, int& nTaken);
    virtual std::string GetHandlerName();
    virtual void SetHandlerName(const std::string& strName);
    virtual std::string GetObstacleText();

    // ---- Further operations of the element, behind the shared list above ----
    // While the run is stopped the step only redraws the views: an element of the post-step
    // list hears of that step here, before the redraw (work it left for the next frame).
    virtual void BeforeStoppedRedraw();
    // A depalletizer hears of a load a section it owns gave up (a worker took it or the section
    // handed it on) while the document hands loads over directly; others hear nothing.
    virtual void OnLoadTaken(CGLElement* pLoad);
    // A part read with this element as its holder that none of its places holds: a file written
    // before the holder's attached stoppers and sensors were kept in its target list. A holder
    // that draws them takes it back there; others do nothing.
    virtual void TakeBackReadPart(CGLElement* pPart);
    // GetFreeRoomAhead without a load, as PeekFreeRoom answers GetFreeRoom.
    virtual float PeekFreeRoomAhead(const CGLElement* pFrom, CConstElementList& visited) const;
    // The frame of the outlet (inlet) of a kind: 0 the main one, 1 and 2 the branch outlets (side
    // inlets). An element with one frame of each answers it for every kind.
    virtual int GetOutletGeometryOfKind(int /*nKind*/, float* pX, float* pZ, float* pY,
                                        float* pTurn)
    {
        return GetOutletGeometry(pX, pZ, pY, pTurn);
    }
    virtual int GetInletGeometryOfKind(int /*nKind*/, float* pX, float* pZ, float* pY, float* pTurn)
    {
        return GetInletGeometry(pX, pZ, pY, pTurn);
    }
    // Where a held child stands in the holder's lists beside its place (a rack: in its work list
    // and in its cell's list; -1 where the holder keeps no order of its own), kept by the child's
    // undo record: put back at its place, it is put back in that order too.
    virtual void FindChildOrder(CGLElement* pChild, int* pListPos, int* pPlacePos);
    virtual void RestoreChildOrder(CGLElement* pChild, int nListPos, int nPlacePos);
    // The holder's own state that goes with a held child (a robot's state and its time into the
    // cycle while the load is in its hand), kept by the child's undo record beside its place and
    // given back once the child is put back there.
    virtual void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal);
    virtual void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal);
    // Whether the element's step changes nothing in the model but itself, the loads it holds or
    // makes, and the plain conveyors (or sinks) it hands loads to, calling nothing else: a step
    // in which every stepped element steps quietly lets conveyors rest (see
    // CElementDocServices::GetRestSubSteps). Asked of a stepped element once in every step.
    virtual bool StepsQuietly() const { return false; }
    // Whether a load handed to the element changes nothing but the element and the load.
    virtual bool TakesLoadsQuietly() const { return false; }
    // A resting element makes up the moves it skipped and steps again from its next sub-step.
    // Called once for every element that noted a rest, when the quiet steps end.
    virtual void EndRest() {}
    // An unloading platform with a load on it: a car bound for it waits before driving in.
    virtual bool HoldsLoad() { return false; }
    // A popup of the given connection names at the cursor; choosing one runs its connection
    // command (the item of that name in the connection menus).
    virtual void ShowConnectionMenu(const std::vector<std::string>& names);
    // The room GetFreeRoom(pFrom, nullptr) answers now, without what some devices do when asked
    // (call a platform, queue a job, send a figure on its way): a drawn conveyor asks it for the
    // colour of a full line. A class that overrides GetFreeRoom overrides this with it.
    virtual float PeekFreeRoom(const CGLElement* pFrom) const;
    // The document's sub-step of this element, the one at slot i of its step list, and of those
    // after it that its kind steps in place in the same walk (the same calls in the same order,
    // with the stages fetched ahead as the walk fetches them where bPrefetch): answers how many
    // slots after i it stepped. A kind that steps no runs steps itself alone and asks the walk
    // for its plain call from then on.
    virtual std::size_t TransferStepRun(const CElementSlotList& /*list*/, std::size_t /*i*/,
                                        float fDt, int nFlag, bool /*bPrefetch*/)
    {
        m_bStepsInRuns = false;
        TransferStep(fDt, nFlag, nullptr);
        return 0;
    }
    // Whether the class keeps pointers to other elements of its own (it has its own
    // OnElementDeleted, which says so): the document then tells it of every element's deletion.
    // Any other element is told of a deletion when the deleted element's links name it (links are
    // kept on both sides), and of every deletion once it has connection records, access entries
    // or a link the other side does not keep.
    virtual bool HearsOfEveryDeletion() const { return false; }
    // The elements it owns that the model does not list (a tray conveyor's trays): a model read
    // checks their links as it checks those of the listed elements.
    virtual void GetUnlistedParts(std::vector<CGLElement*>& /*parts*/) const {}
    // Asks the document to tell the element of every deletion, as it has connection records.
    void HearOfDeletionsAsConnected();
    // The frame (into the model's) of the place where this holder draws pHeld, one of its held
    // elements, before pHeld's own placement; false when pHeld's placement alone places it.
    virtual bool GetHeldElementFrame(const CGLElement* pHeld, double* pMatrix) const;
    // An element that keeps a frame taken from its placement takes it anew: what holds it (a
    // group) has been placed, moved or turned. The others have nothing to take.
    virtual void RecaptureFrame() {}
    // Called on the holder before a held load's record is written. A holder that keeps part of
    // a held load's saved state in a table of its own (a rack counts down its empty pallets'
    // removal delays) puts it back into the load here; most holders keep nothing of it.
    virtual void WriteBackHeldLoadState(CGLElement* /*pLoad*/) {}

    // ---- Non-virtual services ----
    CElementDocServices* GetDocument() const { return m_pDocument; }
    // The element whose frame this one's position refers to: the object it is attached to,
    // none for a placed device (the model's frame), else its parent device.
    const CGLElement* GetFrameHolder() const;
    bool CollectWorks(CElementList& out, int nKind);
    void ReleasePreviousDevice();
    // Links this element behind the source (its next device); 0, and nothing changed, while the
    // source already has a next device other than this one.
    int AttachAsNextDevice(CGLElement* pSource);
    CGLElement* FindJobManagerForGroup(const std::string& strConnection,
                                       const std::string& strGroup);
    CGLElement* GetHolderOfHeld();
    const CAccessEntry* FindAccessEntry(const std::string& strKey) const;
    int GetAccessEntryCount() const
    {
        return m_pRarities ? static_cast<int>(m_pRarities->access.size()) : 0;
    }
    // The access points' entries by key (see RequestAccess): read, then written.
    const std::map<std::string, CAccessEntry*>& GetAccessMap() const
    {
        return m_pRarities ? m_pRarities->access : NoElementRarities().access;
    }
    std::map<std::string, CAccessEntry*>& AccessMap() { return Rarities().access; }
    unsigned int GetFlagWord(int nWord) const { return m_Flags[nWord & 1]; }
    void SetFlagWord(int nWord, unsigned int nValue)
    {
        m_Flags[nWord & 1] = nValue;
        ReleasePlaceIfHeld();
    }
    int GetHighlight() const { return m_nFrameHighlight >= 0 ? m_nFrameHighlight : m_nHighlight; }
    // A highlight shown while the element draws one frame, in place of its own; -1 ends it.
    void SetFrameHighlight(int nCode) const { m_nFrameHighlight = nCode; }
    bool IsChanged() const { return m_bChanged != 0; }
    void SetChanged(bool bChanged) { m_bChanged = bChanged ? 1 : 0; }
    const CLinkInfoList& GetConnectionList() const { return m_ConnectionList; }
    // Counts the changes of the element's own connections, so that an element that keeps
    // something it found among them can tell that it may have changed.
    std::uint32_t GetConnectionChanges() const { return m_nConnectionChanges; }
    void NoteConnectionChange() { ++m_nConnectionChanges; }
    const CLinkInfoList& GetIncomingConnectionList() const { return m_IncomingConnectionList; }
    const CElementList& GetTargetList() const { return m_TargetList; }
    const CElementList& GetSourceList() const
    {
        return m_pRarities ? m_pRarities->sources : NoElementRarities().sources;
    }
    CElementList& SourceList() { return Rarities().sources; }
    // The second message queue (see SElementRarities): read; written; the one kept, if any, for
    // freeing its messages.
    const std::vector<CMessage*>& GetMessageQueue2() const
    {
        return m_pRarities ? m_pRarities->messages2 : NoElementRarities().messages2;
    }
    std::vector<CMessage*>& MessageQueue2() { return Rarities().messages2; }
    std::vector<CMessage*>* KeptMessageQueue2()
    {
        return m_pRarities ? &m_pRarities->messages2 : nullptr;
    }
    // Writes or reads the second queue through rec(list), as a list of the element's own: one
    // read empty makes no record, and one whose read fails part way keeps what was read.
    template <class TRec> void RecMessageQueue2(bool bStoring, TRec rec)
    {
        if (m_pRarities)
        {
            rec(m_pRarities->messages2);
            return;
        }
        std::vector<CMessage*> list;
        try
        {
            rec(list);
        }
        catch (...)
        {
            if (!bStoring && !list.empty())
                MessageQueue2() = std::move(list);
            throw;
        }
        if (!bStoring && !list.empty())
            MessageQueue2() = std::move(list);
    }
    // A crane's or track system's works by id: those pending (kept empty by the base), and the
    // last answer of each executed, as its text.
    std::map<std::string, std::string>& WorkIdMap() { return Rarities().workIds; }
    std::map<std::string, std::string>& WorkIdMap2() { return Rarities().workIds2; }
    // Elements kept by name beside the links (see SElementRarities): read, then written.
    const std::map<std::string, CGLElement*>& GetNeighbourMap() const
    {
        return m_pRarities ? m_pRarities->neighbours : NoElementRarities().neighbours;
    }
    const std::map<std::string, CGLElement*>& GetNeighbourMap2() const
    {
        return m_pRarities ? m_pRarities->neighbours2 : NoElementRarities().neighbours2;
    }
    std::map<std::string, CGLElement*>& NeighbourMap() { return Rarities().neighbours; }
    // The element's own extra text (GetExtraText's, where a kind does not answer its own): an
    // element given none makes no record for it.
    const std::string& ExtraText() const
    {
        return m_pRarities ? m_pRarities->extraText : NoElementRarities().extraText;
    }
    void KeepExtraText(const std::string& strText)
    {
        if (m_pRarities || !strText.empty())
            Rarities().extraText = strText;
    }
    std::map<std::string, CGLElement*>& NeighbourMap2() { return Rarities().neighbours2; }
    CElementList& GetWorkList() { return m_WorkList; }
    const CElementList& GetWorkList() const { return m_WorkList; }
    CElementList& GetWorkList2() { return m_WorkList2; }
    CElementList& GetChildList() { return m_ChildList; }

    // Asked by the document a few elements ahead of this one's sub-step, after it fetched the
    // element's first two lines, where the kind asks for stages (StepsFetchedInStages): stage 0
    // asks the memory for the element's own step fields and what the first two lines point at,
    // stage 1 for what the step fields hold. Only prefetches, so the step's results never depend
    // on it; most kinds need none.
    virtual void PrefetchStep(int /*nStage*/) {}
    // Whether the document fetches ahead of the element's sub-step its second line too and asks
    // its PrefetchStep stages: a kind that a large model holds by the thousand, whose step reads
    // its next element and work lists and that fetches its own step fields, says so. Of the
    // others a large model's walk fetches the first line of the base, all that the base's step
    // reads, and the one their own fields begin in (KIND_FIELDS_LINE); what else their steps
    // read comes when it is read. Asked when the element joins the step list.
    virtual bool StepsFetchedInStages() const { return false; }
    // Asked by a holder about to hand a load over to this element: asks the memory for what an
    // arrival reads and writes of it (its floor and connections; kinds add their own).
    virtual void PrefetchArrival() const
    {
        qmem::Prefetch(&m_nFloor);
        qmem::Prefetch(&m_ConnectionList);
    }
    // Asked by the document a few elements before it asks whether this one steps quietly: its
    // class, the elements it hands loads to and its links.
    void PrefetchLinks() const
    {
        qmem::Prefetch(this);
        qmem::Prefetch(&m_pNextDevice);
        qmem::Prefetch(&m_pBranchNextDevice);
        qmem::Prefetch(&m_pBranchNextDevice2);
        qmem::Prefetch(&m_ConnectionList);
        qmem::Prefetch(&m_pRarities);
    }
    // Asked by the document a few elements before it removes this one: asks the memory for the
    // lines the removal reads and writes (the element's own, of a load mostly long untouched).
    virtual void PrefetchRemoval() const
    {
        for (std::size_t n = 64; n < sizeof(CGLElement); n += 64)
            qmem::PrefetchForWrite(reinterpret_cast<const char*>(this) + n);
    }

    // Brings an angle into -180..180 degrees; an angle that is not finite is given back as it is.
    static float NormalizeRotation(float fDegrees);
    // The number and the name (the prefix and five digits) of a copy made by Create: both free
    // in this element's model, drawn as the model names its new elements, so that a copy never
    // repeats a number that picking and renaming rely on. 0 without a model (no copy is made).
    int NewCopyNumber(const std::string& strPrefix, std::string& strName) const;
    // The prefix followed by the last five digits of the decimal text of n + 100000.
    static std::string NumberedName(const std::string& strPrefix, int n);

    // Bits of m_Flags[0], set and asked by the element and by the element carrying it.
    void SetBit(unsigned int nMask, bool bOn)
    {
        if (bOn)
            m_Flags[0] |= nMask;
        else
            m_Flags[0] &= ~nMask;
        ReleasePlaceIfHeld();
    }
    bool HasBit(unsigned int nMask) const { return (m_Flags[0] & nMask) != 0; }

    // Whether the element was moved in the sub-step running: the mark differs from the
    // document's step parity once it was. Asked and set by the carrier for each load in each
    // sub-step, so plain fields unless the holder keeps the mark; MarkStepDone(nParity) is for a
    // carrier that asked the parity.
    int GetStepMark() const { return m_bPlaceKept ? KeptStepMark() : m_nStepMark; }
    void MarkStepDone()
    {
        if (m_pDocument != nullptr)
            MarkStepDone(m_pDocument->GetStepParity());
    }
    void MarkStepDone(int nParity)
    {
        if (m_pDocument == nullptr)
            return;
        const int nMark = nParity == 0 ? 1 : 0;
        if (m_bPlaceKept)
            SetKeptStepMark(nMark);
        else
            m_nStepMark = static_cast<std::int16_t>(nMark);
    }

    // Place and turn on the carrying element, read and set by the carrier's step: plain loads and
    // stores without a virtual call or a range check (the step keeps its values in range
    // itself). The place along the holder is reached only through GetLocalX and SetLocalX: while
    // a holder keeps it (with the step mark) in its own lines, they ask and tell the holder.
    float GetLocalX() const { return m_bPlaceKept ? KeptLocalX() : m_fPositionX; }
    float GetLocalY() const { return m_fPositionY; }
    void SetLocalX(float x)
    {
        if (m_bPlaceKept)
            SetKeptLocalX(x);
        else
            m_fPositionX = x;
    }
    void SetLocalY(float y) { m_fPositionY = y; }
    void SetLocalPosition(float x, float z, float y)
    {
        SetLocalX(x);
        m_fPositionZ = z;
        m_fPositionY = y;
    }

    // A holder that steps its loads from entries in its own lines (the plain conveyor, a curve)
    // keeps each load's place, half length and step mark there while the load rides on it; the
    // load says so in m_bPlaceKept, and its holder is its parent. Every other holder keeps none.
    virtual SKeptPlace* FindKeptPlace(const CGLElement* pLoad);
    virtual void ForgetKeptPlace(const CGLElement* pLoad);
    bool IsPlaceKept() const { return m_bPlaceKept; }
    // Called by the holder: it keeps the place from now on, or hands the kept values back.
    void SetPlaceKept() { m_bPlaceKept = true; }
    void TakeBackPlace(const SKeptPlace& kept)
    {
        m_bPlaceKept = false;
        m_fPositionX = kept.fX;
        m_nStepMark = static_cast<std::int16_t>(kept.nMark);
    }
    // The place and mark come back from the holder into the load, which the holder forgets:
    // before the load changes holder, is held still or resized, or goes.
    void ReleaseKeptPlace();
    float GetLocalRotationZ() const { return m_fRotationZ; }
    void SetLocalRotationZ(float fDegrees) { m_fRotationZ = fDegrees; }
    void SetLocalRotationY(float fDegrees) { m_fRotationY = fDegrees; }

    // The link to the carrying element alone, without what SetParentDevice records or tells:
    // for an element being let go or deleted, and for a holder's own placeholder.
    void SetParentLink(CGLElement* pParent)
    {
        if (m_bPlaceKept)
            ReleaseKeptPlace();
        m_pParentDevice = pParent;
    }
    // Writes an undo state into the element, one way only (RestoreUndoState swaps).
    void ApplyUndoState(const CElementUndoState& state);

protected:
    // A part or load that goes with this element's delete joins the selection after it (the
    // selection is deleted from its end: the part leaves first, and its undo record names this
    // element as its holder and its place in it), with what it holds in turn.
    void SelectHeldForDeletion(CGLElement* pHeld);
    // The same for the stoppers and sensors placed on this element that it keeps in no list.
    void SelectPlacedDevicesForDeletion();
    bool SelectedByDocument(int* pState) const;
    SKeptPlace* HolderEntry() const;
    float KeptLocalX() const;
    void SetKeptLocalX(float x);
    int KeptStepMark() const;
    void SetKeptStepMark(int nMark);
    // A load held still (no move along) moves no more with the holder's entries.
    void ReleasePlaceIfHeld()
    {
        if (m_bPlaceKept && (m_Flags[0] & (ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X)) != 0)
            ReleaseKeptPlace();
    }
    // One rotation setter: normalises, or refuses and traces an angle that is not finite.
    void SetNormalizedRotation(float& fAngle, float fDegrees, const char* pszAxis);

public:
    // ---- Identity, geometry and appearance (saved unless noted) ----
    // What the step reads and writes of every load in every sub-step comes first, inside the
    // element's first cache line (elements are aligned to one): moving a load touches one line.
    CElementDocServices* m_pDocument = nullptr; // not saved
    unsigned int m_Flags[2] = {0u, 0u};
    int m_bAttached = 0;
    std::int16_t m_nStepMark = 0;

private:
    bool m_bPlaceKept = false; // not saved

public:
    // Set when the element joins the document's step list: the walk, which reads this line
    // first, then asks TransferStepRun of it in place of TransferStep, until the element, finding
    // no run to lead, clears it and takes the plain call. Not saved.
    bool m_bStepsInRuns = false;

private:
    float m_fPositionX = 0.0f; // m

public:
    float m_fPositionZ = 0.0f, m_fPositionY = 0.0f; // m; Z is height
    // An element's own step reads its speed and power with its class and length: of a kind whose
    // step reads nothing else of the base, the walk fetches only this line and the one its own
    // fields begin in (KIND_FIELDS_LINE).
    float m_fLength = 1.0f; // m
    float m_fSpeed = 0.0f;  // m/s
    int m_bPower = 1;
    // What the step reads of every holder in every sub-step, and of a load handed over, fills
    // the second line, with the floor an arrival reads of its holder and writes into the load
    // and the place mark it writes beside it: the holder's arrival reads no third line.
    CGLElement* m_pNextDevice = nullptr;
    CElementList m_WorkList;
    CElementList m_WorkList2;
    int m_nFloor = 0; // 0-based
    int m_bPlacedDevice = 1;
    int m_nExtra1 = 0;
    int m_nExtra2 = 0;
    float m_fRotationX = 0.0f, m_fRotationZ = 0.0f, m_fRotationY = 0.0f; // degrees
    // What a hand-over writes of the load, in the third line with the turns it sets: its
    // holder, and for a work (CBASEWork) the holders of its current and previous location.
    unsigned char m_bChanged = 1;
    // Whether the element waits in its document's removal queue, set and cleared by the queue
    // alone: queuing a load and its leaving the queue look nothing up. Not saved.
    bool m_bQueuedForRemoval = false;
    CGLElement* m_pParentDevice = nullptr;
    float m_fWidth = 1.0f, m_fHeight = 1.0f; // m
    const CGLElement* m_apLocationHolder[2] = {nullptr, nullptr};
    float m_fRoomLength = 10.0f; // m
    float m_fColor1R = 1.0f, m_fColor1G = 1.0f, m_fColor1B = 0.0f;
    float m_fColor2R = 1.0f, m_fColor2G = 1.0f, m_fColor2B = 1.0f;
    float m_fColor3R = 1.0f, m_fColor3G = 1.0f, m_fColor3B = 1.0f;
    float m_fXScale = 1.0f, m_fYScale = 1.0f, m_fZScale = 1.0f;
    int m_bLighten = 0; // not saved
    int m_bVisible = 1;
    int m_nShowMark1 = 1, m_nShowMark2 = 1, m_nShowMark3 = 1;
    int m_nBank = 0, m_nBay = 0, m_nLevel = 0;
    std::string m_strName = "UNKNOWN";
    std::string m_strPreviousName = "UNKNOWN";
    std::string m_strBarCode = "UNKNOWN";
    std::string m_strDestination = "UNKNOWN";
    int m_nKind = 6;       // not saved
    int m_nLoadIndex = -1; // not saved
    int m_nSavedWord = 0;
    int m_nDoubleMode = 0;
    CGLElement* m_pAttachedTo = nullptr;
    CGLElement* m_pHeldObject1 = nullptr;
    CGLElement* m_pHeldObject2 = nullptr;
    std::map<std::string, std::string>* m_pAttributes = nullptr; // owned
    int m_nCoordinate = 0;
    CElementList* m_pSlotArray = nullptr; // owned array, objects not owned (1-based slots)
    // Render caches of the views (not saved, never read by the simulation): the model-view
    // matrix kept for the translucent pass (16 doubles, owned), and whether the element was
    // drawn in the view's current frame (the view draws cameras and their targets it missed).
    mutable double* m_pDrawnMatrix = nullptr; // drawing cache
    mutable bool m_bDrawnInFrame = false;     // drawing cache
    // Whether the element keeps pointers to loads it does not hold (a controller's list of the
    // loads it routes, a reservation for a load on its way): the document then tells it of every
    // load's deletion, as it tells every element of any other element's (a load's deletion is
    // told only to its holder and to these). Set by such a class when it is made, read when the
    // element is registered; not saved.
    bool m_bKeepsLoadsItDoesNotHold = false;
    CTEVRADeviceInfo* m_pExtraObject = nullptr; // owned
    unsigned int m_nLayers = 1;
    int m_nForm = 0;
    float m_fScale = 1.0f;
    int m_bSelected = 0;
    float m_fSavedFloat = 0.0f;
    float m_fCycleTime = 0.0f; // s
    int m_nSavedWord2 = 0;
    int m_nSavedWord3 = 0;
    int m_bLock = 0;
    int m_nId = 1;
    int m_nPreviousId = 1;
    CGLElement* m_pBranchNextDevice = nullptr;
    CGLElement* m_pPreviousDevice = nullptr;
    CGLElement* m_pPreviousDevice2 = nullptr;
    CGLElement* m_pPreviousDevice3 = nullptr;
    CGLElement* m_pPreviousDevice4 = nullptr;
    CGLElement* m_pPreviousBranchDevice = nullptr;
    CGLElement* m_pBranchNextDevice2 = nullptr;
    CGLElement* m_pPreviousBranchDevice2 = nullptr;

    // ---- Lists, maps and owned records ----
    CElementList m_ChildList;
    // The targets of a list link; a conveyor, a merge or a decision point keeps the stoppers and
    // sensors placed on it here, so that they are saved with its record.
    CElementList m_TargetList;
    // What a hand-over asks of both holders (are there connections, incoming connections,
    // subscriptions) in one cache line: the three lists' first two words, which their emptiness
    // reads, fill it (anything between them would push the last list's end into the next line).
    alignas(64) CLinkInfoList m_ConnectionList;
    CLinkInfoList m_IncomingConnectionList;
    std::vector<CMessage*> m_MessageQueue; // queued records of derived classes, not owned here
    std::uint32_t m_nConnectionChanges = 0;
    // The records few elements hold (see SElementRarities), made on first use.
    std::unique_ptr<SElementRarities> m_pRarities;
    CElementChildList* m_pUndoSubstitute = nullptr;
    CDXFFileEntry* m_pDXFFile = nullptr;
    CDXFDataEntry* m_pDXFData = nullptr;
    float m_fDXFPositionX = 0.0f, m_fDXFPositionY = 0.0f, m_fDXFPositionZ = 0.0f;
    float m_fDXFOffsetX = 0.0f, m_fDXFOffsetY = 0.0f, m_fDXFOffsetZ = 0.0f;
    float m_fDXFRotationX = 0.0f, m_fDXFRotationY = 0.0f, m_fDXFRotationZ = 0.0f;
    mutable unsigned int m_nDisplayList = 0; // render cache
    float m_fAlphaValue = 1.0f;
    CGL3DSGraphic* m_p3DSGraphic = nullptr; // owned
    unsigned int m_nWriteMask = 0;
    unsigned char m_bByte2 = 1;
    int m_nClassVersion = 30;
    int m_nStoredVersion = 0;
    float m_RecordedWorldPosition[3] = {0.0f, 0.0f, 0.0f}; // of a load: X, height, Y
    float m_fBoxMin[3] = {0.0f, 0.0f, 0.0f};               // X, Y, Z
    float m_fBoxMax[3] = {0.0f, 0.0f, 0.0f};
    int m_nPairTable[6][2] = {};
    float m_fScreenX = 0.0f, m_fScreenY = 0.0f, m_fScreenZ = 0.0f;
    float m_fOriginX = 0.0f, m_fOriginZ = 0.0f, m_fOriginY = 0.0f;
    float m_fAux1 = 0.0f, m_fAux2 = 0.0f, m_fAux3 = 0.0f;
    int m_nLinkWord = 0;
    float m_fFloorValue = 10.0f;
    int m_nExtraFlag = 0;
    int m_nMaxOfAccess = 0;

private:
    SElementRarities& Rarities()
    {
        if (!m_pRarities)
            m_pRarities = std::make_unique<SElementRarities>();
        return *m_pRarities;
    }
    // InitializeElement's values but the four texts (name, previous name, bar code,
    // destination), which a new element holds already.
    void InitializeValues();

    // State that only the base's own operations read and write.
    // The element's frame kept by SaveGLMatrix (16 doubles, owned; flag bit 16 says it is kept).
    double* m_pSavedMatrix = nullptr;
    CLocalMatrixCalculator* m_pLocalMatrix = nullptr; // owned, not saved
    int m_nSlotState = 0;                             // not saved
    int m_nConnectionIndex = 0; // set by the views' linking before a link operation
    // The last position received from outside (LogPositionReceived), not saved.
    double m_dReceivedX = 0.0, m_dReceivedZ = 0.0, m_dReceivedY = 0.0;
    mutable int m_bDisplayListDirty = 0;     // drawing cache: the display list is built again
    CUndoCommandList* m_pUndoList = nullptr; // created on first use
    CUndoCommandList* m_pRedoList = nullptr;
    unsigned char m_bHighlightChanged = 0; // set when the selection or highlight changes
    unsigned char m_bByte4 = 0;
    int m_nHighlight = 0;
    mutable int m_nFrameHighlight = -1; // drawing cache: the highlight of the frame being drawn
    int m_nSpareWord = 0;
    // The base's last line ends in free bytes (at least eight), where a kind's first own fields
    // begin: the step walk fetches that line (KIND_FIELDS_LINE) ahead of a kind that fetches
    // nothing itself.
};

// Where in an element the line lies that the base's last fields share with the kind's first: a
// kind's step reads mostly the fields it declares first.
constexpr std::size_t KIND_FIELDS_LINE = sizeof(CGLElement) - 64;

void RegisterElementClasses(CRuntimeRegistry& reg);
// Lets the kernel reach element names and documents (called by RegisterElementClasses).
void InstallElementAccess();
// Whether a drawing data entry holds a drawing (the drawing records answer it through the service
// they install; null, or no drawing records registered, holds none).
bool DrawingDataHoldsData(const CDXFDataEntry* pData);
