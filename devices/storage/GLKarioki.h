#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/ObList.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDummyBox;
class CKariokiArrange;
class CKariokiJobRequestTable;
class CKariokiOriconReturnTable;
class CGLBatchOperator;
class CGLOricon;
class CJobInfo;
class CMessage;
class CPickingReturnInfo;

// A temporary placement station: a flat area on which loads are set down in rows, columns and
// layers by a placement grid and taken up again. Dummy boxes in the load list keep space for
// loads announced but not yet there. For every load held the station raises job requests of up
// to seven kinds to its connected job managers, asks for workers and sends check-out requests.
// The pack stations and the reservation agent derive from it.
class CGLKarioki : public CGLElement
{
    DECLARE_SERIAL(CGLKarioki)
public:
    static constexpr int KIND_COUNT = 7;
    static constexpr int CLASS_VERSION = 24;

    CGLKarioki();
    CGLKarioki(float x, float fHeight, float y, const std::string& strName, int nNumber,
               CElementDocServices* pDocument);
    ~CGLKarioki() override;
    CGLKarioki(const CGLKarioki&) = delete;
    CGLKarioki& operator=(const CGLKarioki&) = delete;

    // ---- Element interface ----
    void InitializeElement() override;
    // The station's own defaults without reading a profile section: a derived class sets its
    // values on top and then reads its own section (reading here would start that section with
    // the plain station's values).
    void InitializeStationDefaults();
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    void AddClassProperties(CPropertyList& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    std::string GetWorkArea() override { return m_strWorkArea; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGrp; }
    // The element's MaxCount, as workers and other elements read and set it: the load limit.
    int GetCarrierRef() override { return m_nMaxCount; }
    void SetCarrierRef(int n) override { m_nMaxCount = n; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Karioki"
    bool WantsPostStepUpdate() override { return true; }
    // The layout tools' hook after they resize an element: the area follows its own setters.
    int InitializeDeviceLink() override { return 1; }
    int AddBox(CGLElement* pLoad) override;
    int AddBoxAt(CGLElement* pLoad, const std::string& strContainer) override;
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override; // the action time
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // The station's own part of the step (requests, hand-over to the next device), without the
    // element's base step; stations built on this one run it inside their own step.
    int StationStep(float fDt);
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // A load of a station that lays its loads out again at each removal keeps the height of the
    // grid's layer in its undo place: given back, the loads are laid out again and the layer is
    // as tall as it stood, though what a load carries may come back after it.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The dummy boxes go with the station; the loads go with the document.
    void OnDocumentClose() override;
    void AfterLoad() override;
    int GetWorkCount() const override;
    virtual int AcceptOrder(const std::string& strBatchID, const std::string& strOrderPath);
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    void ShowContextMenu() override;
    void CustomizeContextMenu(CPopupMenu& menu) override;
    int GetToolCategory() override { return 2; } // the job-request connections of menu 442
    void GetStandardProperties(CPropertyList& list) override;
    // Full when it holds MaxCount loads; without a MaxCount it is always full.
    int IsComplete() override;
    // Whether walking workers correct their goal by the load's destination here. No walk asks
    // yet, so it stays the station's own answer rather than an element-wide question.
    bool UsesDestinationCorrection() const { return m_bHoseiOfDestination != 0; }
    // The floor area as an obstacle for walkers: mode 1 always, mode 2 while a load is held.
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override;
    void AfterStepUpdate(float fDt) override;
    virtual void RegisterFloorArea(float x1, float x2, float z1, float z2);
    bool WantsFloorArea();
    int GetAreaMode() const { return m_nAreaMode; }
    void SetAreaMode(int n);
    void Draw(CQoremuView* pView) const override;
    // The captured frame follows the station whenever it is placed, moved or turned.
    void SetPosition(float x, float z, float y) override;
    void SetPositionX(float f) override;
    void SetPositionZ(float f) override;
    void SetPositionY(float f) override;
    void SetRotation(float x, float z, float y) override;
    void SetRotationX(float f) override;
    void SetRotationZ(float f) override;
    void SetRotationY(float f) override;
    void MoveBy(float dx, float dz, float dy) override;
    void RotateBy(float rx, float rz, float ry) override;
    void RecaptureFrame() override { CaptureFrame(); }

    // ---- Frame ----
    // The world point of the station-frame point (u along Length, v height, w across).
    void GetShelfPoint(double u, double v, double w, double* pX, double* pHeight, double* pY) const;
    // The same as floats.
    void GetShelfPoint(double u, double v, double w, float* pX, float* pHeight, float* pY) const;
    // The side point at the given height of a direction: 0 behind a deck of the given length, 1
    // and 2 beside one of the given width (0.3 beyond its edge), any other above its middle.
    void GetSidePoint(int nDirection, float fLength, float fWidth, float fHeight, float* pX,
                      float* pHeight, float* pY) const;
    void CaptureFrame();

    // ---- Loads ----
    int PlaceLoad(CGLElement* pLoad);
    int PlaceLoadInArrangement(CGLElement* pEntry, int nFlag);
    virtual int TakeNextLoad(CGLElement** ppOut);
    // The load TakeNextLoad would take (the first real one, or the last unless taken from the
    // head), or null.
    CGLElement* NextLoadToTake() const;
    virtual int TakeLoadByBarCode(CGLElement** ppOut, const std::string& strCode, int bRunStep);
    int TakeLoad(CGLElement* pLoad);
    int RemoveLoad(CGLElement* pLoad);
    int IsFull(CGLElement* pLoad) const;
    using CGLElement::IsFull;
    int IsReserveLimitReached();
    int HasLoads() { return GetWorkCount() > 0 ? 1 : 0; }
    // What the station holds, as workers and other elements ask it: its loads only. A spot
    // reserved for a load to come and the placeholder of a load taken keep places, not loads.
    bool HoldsAnything() override { return HasLoads() != 0; }
    virtual int CountMarkedDummyBoxes();
    virtual void CountLoadsAndMarkedDummies(int* pLoads, int* pMarked);
    float GetFillRatio();
    virtual void RecomputeLoadVolume();
    virtual int RemoveAllLoads();
    virtual int RearrangeLoads(int bDropReservations);
    // As RearrangeLoads, for a dummy box that has just arrived: when it no longer fits it only
    // leaves the list, for its sender to take back, and the others are placed as before.
    int RearrangeAround(int bDropReservations, CDummyBox* pArriving);
    void ReleaseReservation() { --m_nReservedCount; }
    virtual int HasBatchID(const std::string& strBatchID);
    virtual int FindLoadPosition(const std::string& strCode, float* pX, float* pHeight, float* pY);
    int DeletePlaceholders();
    // Up to n pieces of the product out of the loads held: a carton that the need takes whole
    // leaves the station as it is, any other load splits the pieces off itself; the first carton
    // taken carries them all and the others leave the model. Null with nothing taken.
    CGLElement* SplitOffCarton(const std::string& strKey1, const std::string& strKey2, int nContext,
                               int n, int& nTaken) override;
    int CountProductPieces(const std::string& strKey1, const std::string& strKey2);
    // What a worker's instruction or another element asks of the station: the pieces it holds.
    int CountItems(const std::string& strKey1, const std::string& strKey2) override
    {
        return CountProductPieces(strKey1, strKey2);
    }
    // "station name,barcode": the load of that barcode; a non-zero mask hands each load out once.
    CGLElement* FindLoadByLocationText(const std::string& strLocation, int nMask);
    // The location look-up every element answers: the station's codes are the location text
    // alone, so bank, bay and level play no part.
    CGLElement* FindCellObject(const std::string& strLocation, int nBank, int nBay, int nLevel,
                               int nMask) override;
    virtual int TakeLoadsByDestination(const std::string& strDestination,
                                       const std::string& strDestBarCode, CElementList& out);
    // The pieces of the product on loads of the route (and destination, when given) not yet
    // claimed (mark bit 1); each such load's "station,barcode-00-00-00" joins the list once.
    virtual int CountProductAtDestination(const std::string& strProduct,
                                          const std::string& strDestination,
                                          const std::string& strRoute,
                                          std::vector<std::string>& list);
    // The first held load of that name (not a dummy box) gives its place in the list and on the
    // station to the new load and leaves the model after the step; 0 when there is none.
    virtual int ReplaceLoad(const std::string& strName, CGLElement* pNew);
    // An item out of a held pallet of loose goods of the pallet barcode; its pair requests are
    // served. 1 when one was handed out.
    virtual int TakeItemFromPallet(CGLElement** ppItem, const std::string& strItem,
                                   const std::string& strPallet);
    // Every item of the held pallet of loose goods of that barcode into the list; 0 when the
    // barcode names no such pallet.
    virtual int TakeContentsOfPallet(const std::string& strPallet, CElementList& out);
    // Up to the wanted pieces of the product split off folding containers as one carton: from
    // the station's own loads (key 0) or those held key - 1 levels below it on loads of the
    // second key; incomplete containers first (fewest pieces first), then complete ones.
    virtual CGLElement* TakePiecesFromContainers(int nKey, const std::string& strSecondKey,
                                                 const std::string& strProduct, int nWanted,
                                                 int* pCount, int* pGot);
    // n pieces of a product from the cartons held, as one carton; nothing is taken when the
    // cartons hold fewer (unless one carton is enough: single).
    virtual CGLElement* TakeCartonPieces(const std::string& strProduct,
                                         const std::string& strIgnored, int n, int bSingle,
                                         int* pTaken);
    // The cartons of a product (its code compared as given) merged into the first, which stays
    // on the station; null when they hold fewer than n pieces. No worker command calls it: the
    // pick-up command takes pieces (TakeCartonPieces).
    virtual CGLElement* TakeCartonsOfProduct(const std::string& strProduct,
                                             const std::string& strIgnored, int n, int* pTaken);
    // The state of the first pallet, pallet of loose goods or folding container of that name,
    // in the codes of the rack cells: a pallet 0 full, else 6; loose goods 4 full, else 3; 7
    // when no such container stands here.
    int GetContainerStateByName(const std::string& strName);
    // A container's own full test (a pallet closed with no reservation open, loose goods at
    // their limit); the count limit is a test of its own (IsFull).
    static bool IsContainerFull(CGLElement* p);
    // The first held load of that name that is no placeholder, or null.
    CGLElement* FindLoadByName(const std::string& strName);
    // A container to deliver into: mode 0 an empty load, 1 the load of that name, 2 one that is
    // not full and already holds loads (else the first empty one); null when none fits.
    CGLElement* FindContainerForDelivery(int nMode, const std::string& strName);

    // ---- Case sorting ----
    // Pick kinds: "FULL_CASE_ONLY", "HASUU_CASE", "HASUU_CASE_WITH_RETURN", "BARA_INTO_CASE".
    // A source above 0 takes from the pallets on the station, 0 or less from its own folding
    // containers.
    virtual CGLElement* TakeLoadAt(int nPosition);
    virtual CGLElement* TakePiecesFromContainerAt(int nPosition, const std::string& strProduct,
                                                  int n, int* pTaken);
    // The position of the last complete container (-1: none); pieces: its pieces of the product.
    virtual int FindLastCompleteContainer(const std::string& strProduct, int* pPieces);
    virtual void MovePiecesIntoCases(CElementList& list, CGLOricon* pTarget,
                                     const std::string& strKind, int nWanted, int* pPieces,
                                     int nSource, const std::string& strProduct);
    virtual void CountProductSupply(const std::string& strKind, int nSource,
                                    const std::string& strProduct, int nMaxContainers,
                                    int nMaxPieces, int* pContainers, int* pPieces);
    virtual void PickProducts(CElementList& list, CGLOricon* pTarget, const std::string& strKind,
                              int nSource, const std::string& strReserved,
                              const std::string& strProduct, int nWantedContainers,
                              int nWantedPieces, int* pContainers, int* pPieces,
                              CPickingReturnInfo* pReturn);
    CGLElement* FindSourceForProduct(const std::string& strKind, const std::string& strProduct,
                                     int nSource);
    CGLElement* FindSourceWithFewest(int nSource, const std::string& strProduct, int* pPieces);
    CGLOricon* FindContainerWithFewest(const std::string& strProduct, int* pPieces);
    int CountCompleteContainersWithProduct(const std::string& strProduct);
    int CountProductInContainers(const std::string& strProduct);
    void TakeCompleteContainersWithProduct(CElementList& list, const std::string& strProduct, int n,
                                           int* pContainers, int* pPieces);
    CGLElement* TakeProductFromContainers(const std::string& strKind, CGLOricon* pTarget,
                                          const std::string& strProduct, int nWanted, int* pFound);
    CGLElement* TakeProductForContainer(const std::string& strKind, CGLOricon* pTarget, int nSource,
                                        const std::string& strProduct, int nWanted, int* pTaken,
                                        std::string& strSourceText);
    void TakeProductIntoContainers(CElementList& list, CGLOricon* pTarget,
                                   const std::string& strKind, int nSource,
                                   const std::string& strProduct, int nWanted, int* pContainers,
                                   int* pPieces, CPickingReturnInfo* pReturn);
    // The location text of a pick here: "<WorkArea>-00-00-00", empty without a work area.
    std::string PickLocationText() const;

    // ---- Dummy boxes and reservations ----
    CDummyBox* NewDummy(float fLength, float fWidth, float fHeight, float x, float fHeightPos,
                        float y);
    void SetupDummy(CDummyBox* pBox, float fLength, float fWidth, float fHeight, float x,
                    float fHeightPos, float y, int bMarked, int bReserving, int bTrial);
    void ReleaseDummy(CDummyBox* pBox);
    int CountReservingDummies();
    int FindMarkedDummyPosition(const std::string& strCode, float* pX, float* pHeight, float* pY);
    CGLElement* FindLoadByBarCode(const std::string& strCode, int bSkipMissing);
    virtual int ReserveSpot(CGLElement* pLoad, int bUseSize, int bNameByLoad, float fLength,
                            float fWidth, float fHeight);
    virtual int CanReserveSpots(CGLElement* pLoad, int bUseSize, int bNameByLoad, float fLength,
                                float fWidth, float fHeight, int n);
    virtual int ReserveSpotsForContents(CGLElement* pLoad, int bUseSize, int bNameByLoad);
    virtual int ReserveSpotsForProduct(CGLElement* pLoad, int bUseSize, int bNameByLoad,
                                       const std::string& strProduct, int n);

    // ---- Position queries (world x, height, y) ----
    virtual void GetPlacePointForLoad(float* pX, float* pHeight, float* pY, CGLElement* pLoad);
    virtual void GetInputPointForLoad(float* pX, float* pHeight, float* pY, CGLElement* pLoad);
    virtual void GetInputReachPoint(float* pX, float* pHeight, float* pY);
    virtual void GetInputStandPoint(float* pX, float* pHeight, float* pY);
    virtual void GetOutputReachPoint(float* pX, float* pHeight, float* pY);
    virtual void GetOutputStandPoint(float* pX, float* pHeight, float* pY);
    void GetInputPointByDummy(const std::string& strCode, float* pX, float* pHeight, float* pY,
                              CGLElement* pLoad);
    void GetPlacePointByDummy(const std::string& strCode, float* pX, float* pHeight, float* pY,
                              CGLElement* pLoad);
    void GetOutputPointByLoad(const std::string& strCode, float* pX, float* pHeight, float* pY);
    void GetReachPointByLoad(const std::string& strCode, float* pX, float* pHeight, float* pY);
    // By a container's barcode, with the second directions; the first text is not used. An empty
    // barcode names the return container whose items hold the load's barcode (kind 5 enabled).
    void GetInputPointByContainer(const std::string& strUnused, const std::string& strCode,
                                  float* pX, float* pHeight, float* pY, CGLElement* pLoad);
    void GetPlacePointByContainer(const std::string& strUnused, const std::string& strCode,
                                  float* pX, float* pHeight, float* pY, CGLElement* pLoad);
    void GetOutputPointByLoad2(const std::string& strUnused, const std::string& strCode, float* pX,
                               float* pHeight, float* pY);
    void GetReachPointByLoad2(const std::string& strUnused, const std::string& strCode, float* pX,
                              float* pHeight, float* pY);
    // The container a query by container looks for: the barcode, or when it is empty the return
    // container holding the load.
    std::string ReturnContainerOf(const std::string& strCode, CGLElement* pLoad) const;
    // The end of the area a query by direction uses: -Length/2 - gap for a non-zero direction.
    float EndCoordinate(int nDirection, float fGap) const;

    // ---- Pick points (three world points of one load: input stand, output stand, reach) ----
    // Each fills afPoints with three (x, height, y) triples in that order; a query that finds no
    // load answers the station's own points.
    struct SPickPoints
    {
        float afInput[3] = {}, afOutput[3] = {}, afReach[3] = {};
    };
    virtual void GetPickPointsOfHolder(CGLElement* pLoad, SPickPoints& points);
    virtual void GetPickPointsByKey(const std::string& strKey, SPickPoints& points);
    virtual void GetPickPointsForReturn(CGLElement* pLoad, std::string& strKey,
                                        SPickPoints& points);
    virtual void GetProductPickPoints(const std::string& strKind, int nSource,
                                      const std::string& strProduct, SPickPoints& points);
    // One held load's reach point (over its place, a thirtieth of the height above the plate)
    // and the points beside it at the output and input ends.
    bool GetLoadReachPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY);
    bool GetLoadOutputStandPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY);
    bool GetLoadInputStandPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY);
    // The element base's load-point queries (slots 317 to 319), through which a load on the
    // station answers its own reference, exit and approach points (a load asks its holder):
    // its reach point, its output and its input stand point. A
    // query about no load, or about an element the station does not hold, is the base's.
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    // Kinds 1 and 2 (length and width) run from 1 to 100 m.
    float GetDimensionOffset(int nKind, int bUpper) override;

    // ---- Job requests ----
    int IsJobRequestKindEnabled(int nKind) const;
    void RaiseJobRequestEvents(CGLElement* pLoad);
    virtual void RaiseJobRequestEvent(int nKind, CGLElement* pLoad);
    int RaiseContentJobRequestEvent(int nKind, CGLElement* pItem, CGLElement* pContainer);
    void CollectJobRequestTargets(int nKind, CElementList& out);
    CGLElement* FindKindJobManager(int nKind);
    CGLKarioki* FindReserveTarget(int nKind);
    CGLElement* ReserveAtTarget(int nKind, CGLElement* pLoad);
    int PlaceLoadOnShelf(int nKind, CGLElement* pLoad, CGLKarioki* pTarget);
    virtual void SendJobRequests(const CElementList& targets, CGLElement* pLoad,
                                 CGLElement* pReserved);
    virtual int SendJobRequest(CGLElement* pTarget, CGLElement* pLoad, CGLElement* pReserved);
    void RequestWorkers();
    void RegisterContainerReturns(CGLElement* pLoad);
    void RegisterReturnTargets(CGLElement* pLoad);
    // The check-out summary a worker asks for: the order, barcode, destination and sorting code
    // it passes do not narrow it.
    virtual std::string CheckoutReturnContainers(std::string& strOut, const std::string& strOrder,
                                                 const std::string& strBarCode,
                                                 const std::string& strDestination,
                                                 const std::string& strSortingCode);
    virtual void RegisterReturn(const std::string& strKey, const std::string& strName);
    // A sender's served request counts as one return only where the sender is a registered
    // target for the load named. The managers that serve requests count them with their job
    // (CountDownJobLoad); this form is for a sender known only by its message.
    void RegisterReturnBySender(CGLElement* pSender, CMessage* pMessage);
    void CountDownJobLoad(CGLElement* pManager, CJobInfo* pJob);
    void ProcessCheckoutInstructions();
    bool CheckoutLoad(const std::string& strCode);
    bool CheckoutContents(const std::string& strCode);

    // ---- Sorting table, indicator and orders ----
    int ReadDestinationTable();
    void GetDataFileName(const std::string& strKind, const std::string& strFile) override;
    void LoadRunData() override;
    // The station takes no order file as a batch of its own.
    int GetBatchNo(const std::string&) override { return -1; }
    virtual int LookupDestination(const std::string& strCode, std::string& strDestination);
    virtual int FindContainerForSortingCode(const std::string& strCode, std::string& strBarCode,
                                            int* pFound);
    // The first load of the code's destination that has room; a pallet among them must accept a
    // labelled reservation first.
    virtual int ReserveContainerForSortingCode(const std::string& strCode, int bSetLabel,
                                               int bUseSize, const std::string& strLabel,
                                               float fLength, float fWidth, float fHeight,
                                               std::string& strBarCode, int* pFound);
    void SetIndicatorText(const std::string& strText);
    void ClearIndicator();
    bool HasIndicatorText() const { return !m_strIndicatorText.empty(); }
    // Notes the element for the work recorder that has this station as its target; the next
    // transfer step reports it there as an update.
    // Nothing in a run calls this or FinishOrder yet; they are the station's interface for the
    // elements that will report recorded updates and finished orders.
    void RegisterForRecording(CGLElement* pElement);
    void FinishOrder(const std::string& strOrder);
    // The first batch operator among the ControlConnect1 targets, or null.
    CGLBatchOperator* FindBatchOperator() const;

    // ---- Arrangement ----
    // Steps the placement direction through its eight modes and re-places the loads.
    virtual int RotateArrangement();

    // ---- Accessors ----
    int GetLimit() const { return m_bLimit; }
    void SetLimit(int b);
    float GetChildLength() const { return m_fChildLength; }
    void SetChildLength(float f) { m_fChildLength = f; }
    float GetChildWidth() const { return m_fChildWidth; }
    void SetChildWidth(float f) { m_fChildWidth = f; }
    float GetChildHeight() const { return m_fChildHeight; }
    void SetChildHeight(float f) { m_fChildHeight = f; }
    std::string GetWorkAreaText() const { return m_strWorkArea; }
    void SetWorkArea(const std::string& s) { m_strWorkArea = s; }
    std::string GetWorkType() const { return m_strWorkType; }
    void SetWorkType(const std::string& s) { m_strWorkType = s; }
    int GetOutputDirection() const { return m_nOutputDirection; }
    void SetOutputDirection(int n) { m_nOutputDirection = n; }
    int GetInputDirection() const { return m_nInputDirection; }
    void SetInputDirection(int n) { m_nInputDirection = n; }
    int GetRearrange() const { return m_bRearrange; }
    void SetRearrange(int b) { m_bRearrange = b != 0 ? 1 : 0; }
    int GetMaxCountValue() const { return m_nMaxCount; }
    void SetMaxCountValue(int n) { m_nMaxCount = n; }
    int GetReserveLimit() const { return m_nReserveLimit; }
    void SetReserveLimit(int n) { m_nReserveLimit = n; }
    std::string GetJobRequestGrp() const { return m_strJobRequestGrp; }
    void SetJobRequestGrp(const std::string& s);
    std::string GetDataFile() const { return m_strDataFileName; }
    void SetDataFileName(const std::string& s) { m_strDataFileName = s; }
    int GetShowArrangement() const { return m_bShowArrangement; }
    void SetShowArrangement(int b) { m_bShowArrangement = b; }
    float GetXGap() const { return m_fXGap; }
    void SetXGap(float f) { m_fXGap = f; }
    float GetYGap() const { return m_fYGap; }
    void SetYGap(float f) { m_fYGap = f; }
    float GetZGap() const { return m_fZGap; }
    void SetZGap(float f) { m_fZGap = f; }
    int GetEnableBatchID() const { return m_bEnableBatchID; }
    void SetEnableBatchID(int b) { m_bEnableBatchID = b; }
    int GetAutoIDSet() const { return m_bAutoIDSet; }
    void SetAutoIDSet(int b) { m_bAutoIDSet = b; }
    int GetHoseiOfDestination() const { return m_bHoseiOfDestination; }
    void SetHoseiOfDestination(int b) { m_bHoseiOfDestination = b; }
    float GetStationLength() { return GetLength(); }
    void SetStationLength(float f);
    float GetStationWidth() { return GetWidth(); }
    void SetStationWidth(float f);
    float GetStationHeight() { return GetHeight(); }
    void SetStationHeight(float f);
    // The grid over the area as in the defaults, with the arrangement mode.
    void ResetArrangement();
    void ResetAreaCorners();

    // ---- Fields ----
    std::int32_t m_nAreaMode = 0;
    CLocalMatrixCalculator m_matrixCalculator;
    std::vector<CMessage*> m_listTransportInstructions; // owned
    std::string m_strDataFileName;
    std::map<std::string, std::string> m_mapDestinations;
    std::int32_t m_nRequestedWorkers = 0;
    std::vector<std::string> m_listBatchIDs;
    std::string m_strJobRequestGrp;
    std::int32_t m_bSkipMissingLoads = 0;
    std::int32_t m_bLimit = 0;
    std::int32_t m_bEnableBatchID = 0;
    float m_fAreaMaxX = 0, m_fAreaMaxY = 0, m_fAreaMaxZ = 0;
    float m_fAreaMinX = 0, m_fAreaMinY = 0, m_fAreaMinZ = 0;
    float m_fXGap = 0.02f, m_fYGap = 0.0f, m_fZGap = 0.02f;
    float m_ptAxisX[3] = {1, 0, 0}, m_ptAxisY[3] = {0, 1, 0}, m_ptAxisZ[3] = {0, 0, 1};
    float m_fArrangeValue1 = 0, m_fArrangeValue2 = 0;
    std::int32_t m_nArrangeCount = 0;
    std::int32_t m_nArrangeKind = 0;
    float m_fChildLength = 0.4f, m_fChildWidth = 0.4f, m_fChildHeight = 0.2f;
    std::int32_t m_nMaxCount = 0;
    float m_fLoadVolume = 0;
    std::int32_t m_nReservedCount = 0;
    std::array<std::int32_t, KIND_COUNT> m_bJobRequestKind{};
    std::array<std::vector<std::string>, KIND_COUNT> m_listJobRequestTargets;
    std::array<std::int32_t, KIND_COUNT> m_bReserveAtTarget{};
    std::array<std::int32_t, KIND_COUNT> m_bReturnRequest{};
    std::array<std::int32_t, KIND_COUNT> m_nReserveTargetIndex{};
    std::array<std::int32_t, KIND_COUNT> m_nReserveUseLoadSize{};
    std::array<std::int32_t, KIND_COUNT> m_nReserveNameByLoad{};
    std::array<std::int32_t, KIND_COUNT> m_bReserveContents{};
    std::int32_t m_bRearrange = 1;
    std::int32_t m_bTakeFromHead = 0;
    std::int32_t m_nOutputDirection = 0, m_nInputDirection = 0;
    std::int32_t m_nOutputDirection2 = 0, m_nInputDirection2 = 0;
    // The grid and the tables are records of the data folder, held by the station.
    std::unique_ptr<CKariokiJobRequestTable> m_pTableJobRequests;
    std::unique_ptr<CKariokiOriconReturnTable> m_pTableOriconReturn;
    std::unique_ptr<CKariokiOriconReturnTable> m_pTableOriconReturn2;
    std::unique_ptr<CKariokiArrange> m_pArrange;
    CKariokiJobRequestTable& m_tableJobRequests;
    CKariokiOriconReturnTable& m_tableOriconReturn;
    CKariokiOriconReturnTable& m_tableOriconReturn2;
    std::int32_t m_nKariokiVersion = CLASS_VERSION;
    std::string m_strWorkType;
    std::string m_strWorkArea;
    std::int32_t m_nReserveLimit = 0;
    std::vector<std::string> m_listPendingOrders;
    std::string m_strCurrentOrder;
    std::string m_strOrderKey;
    float m_fInputGap = 0, m_fOutputGap = 0;
    std::vector<std::string> m_listRecordNames;
    std::int32_t m_bHoseiOfDestination = 1;
    std::int32_t m_nArrangeMode = 0;
    std::int32_t m_bShowArrangement = 0;
    CKariokiArrange& m_arrange;
    std::string m_strIndicatorText;
    CDummyBox* m_pSpareDummy = nullptr; // owned, not stored
    bool m_bFloorAreaShown = false;     // wanted when the floor maps were last built
    std::int32_t m_bAutoIDSet = 0;

protected:
    // The kind bits raised per load and per (item, container) pair, kept by element so that a
    // step in which nothing is to be sent reads no names. The request table stays the record.
    int RaisedBits(CGLElement* pLoad);
    void AddRaisedBits(CGLElement* pLoad, int nBits);
    int RaisedPairBits(CGLElement* pItem, CGLElement* pContainer);
    void ForgetLoadRequests(CGLElement* pLoad);
    void ForgetLoadRequests(CGLElement* pLoad, const std::string& strCode);
    // The connected targets, resolved again whenever the connection list changes size.
    void ResolveTargets();
    void HandleKind(int nKind, CGLElement* pLoad, int nBit);
    bool KindCondition(int nKind, CGLElement* pLoad, int nBits);
    CJobInfo* MakeJob(CGLElement* pLoad, const std::string& strGroup);
    void DeleteEntry(CGLElement* pEntry);
    void ClearEntries();
    // pPlace (x, height, y): where the load stood here, when it is no longer standing there;
    // pCode: the bar code it had here, when the next device may have given it another.
    void TakeDown(CGLElement* pLoad, const float* pPlace = nullptr,
                  const std::string* pCode = nullptr);
    int RemoveLoadFrom(CGLElement* pLoad, float x, float fHeight, float y);
    void DropPlaceholdersIfAlone();
    static bool IsKnownBarCode(const std::string& strCode);
    CGLElement* FindFirstIncoming(const std::string& strName);
    // The loads registered for recording, as update records to the work recorder.
    void ReportRecordedLoads();
    int PlaceAllOrNone(std::vector<CDummyBox*>& boxes);
    bool TrialPlace(CGLElement* pLoad, float* pHeight, float* pY);
    void NextLoadPlace(float* pHeight, float* pY);
    void DrawArrangementMarker() const;
    void ShowOnIndicators(const std::string& strText, int bVisible);

    void DeleteUnplacedDummies();
    CGLOricon* NewContainerLike(CGLElement* pModel);
    CGLElement* ShareCarton(CGLElement* pCarton, CGLOricon* pTarget, CGLOricon* pSource,
                            const std::string& strProduct, int n);
    CGLElement* PourInto(CGLOricon* pContainer, CGLOricon* pTarget, const std::string& strProduct,
                         int n);
    // The dummy boxes read with the load list and their places, until the model is read.
    std::vector<std::pair<std::size_t, CGLElement*>> m_LoadedDummies;
    // Bits a load was found to have, with the table's change count and the bar codes they were
    // read at: loads of one bar code share their bits, so an entry read before any change of the
    // table, or for a code the load (or its container) no longer carries, is read again.
    struct SRaised
    {
        int m_nBits = 0;
        std::uint64_t m_nAt = 0;
        std::string m_strCode, m_strContainerCode;
        bool IsFor(std::uint64_t nAt, const std::string& strCode,
                   const std::string& strContainerCode = std::string()) const
        {
            return m_nAt == nAt && m_strCode == strCode && m_strContainerCode == strContainerCode;
        }
    };
    std::unordered_map<const CGLElement*, SRaised> m_RaisedBits;
    CGLElement* m_pBitsLoad = nullptr; // the load whose events are being raised, and its bits
    int m_nBitsOfLoad = 0;
    std::unordered_map<const CGLElement*, SRaised> m_RaisedPairBits;
    // Whether every return registered for the load in a return table is in. The answer is kept
    // by element with the table's change count it was read at: a load waiting for its returns
    // costs no look-up in a step in which its table did not change.
    struct SReturnsRead
    {
        std::uint64_t m_nAt = 0;
        bool m_bComplete = false;
        std::string m_strCode; // the bar code the answer was read for
    };
    using ReturnReads = std::unordered_map<const CGLElement*, SReturnsRead>;
    bool AreReturnsComplete(const CKariokiOriconReturnTable& table, ReturnReads& reads,
                            CGLElement* pLoad);
    void ForgetReturnReads(const CGLElement* pLoad);
    ReturnReads m_ReturnReads;  // m_tableOriconReturn (kind 5)
    ReturnReads m_ReturnReads2; // m_tableOriconReturn2 (the answers of the kind-0 targets)
    // The transport instructions as read for the check-out, in the list's order.
    struct SCheckout
    {
        CMessage* m_pMessage = nullptr;
        bool m_bCheckout = false; // a "CHECKOUT_PALLET"
        bool m_bContents = false; // "m_nShipLevel" 1: the load's items
        std::string m_strCode;    // "Barcode"
    };
    void SyncCheckouts();
    std::vector<SCheckout> m_Checkouts;
    std::array<CElementList, KIND_COUNT> m_KindTargets;
    CGLElement* m_pWorkerTarget = nullptr;
    CGLElement* m_pCheckoutTarget = nullptr;
    // The connection-change count the targets above were found at (-1: not found yet).
    std::size_t m_nResolvedConnections = static_cast<std::size_t>(-1);
    std::string m_strResolvedGroup;
};

void RegisterKariokiClasses(CRuntimeRegistry& reg);
