#pragma once

#include "devices/storage/GLRack.h"
#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CJobInfo;
class CMessage;
class CObject;
class CPickingPatternInfo;
class CPickingReturnInfo;
class CStringArray;
class CGLStockIOpoint;

// A place the layout generator gives a rack in the stock's frame; bKeep 0 turns the rack by 180
// degrees within the same footprint.
struct CRackPlace
{
    float x = 0.0f;
    float z = 0.0f;
    int bKeep = 1;
};

// One storage area: a rectangle on a floor whose racks are its children (the work list), one
// bank each, kept in ascending bank order. The stock holds no cells: every cell operation by
// (bank, bay, level) goes to the first rack whose bank is the bank and whose bay range holds the
// bay. Besides that routing it asks job managers for work (storage, retrieval, replenishment,
// picking, empty-pallet removal, shipping) and keeps the reports it sent to workers.
class CGLStock : public CGLElement
{
    DECLARE_SERIAL(CGLStock)
public:
    CGLStock();
    CGLStock(float x, float y, float z, const std::string& strName, int nNumber,
             CElementDocServices* pDocument);
    ~CGLStock() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Stock"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void SetFloorField(int nValue) override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    void OnElementDeleted(CGLElement* pGone) override;
    // The racks the document lists leave the child list: the closing document deletes them in
    // its own order, maybe before the stock.
    void OnDocumentClose() override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool IsValidCell(int nBank, int nBay, int nLevel) override; // IsCellAddress
    // The area the stock answers to: location codes of a stock-pallet manager name it first.
    std::string GetAreaName() override { return m_strAreaName; }
    std::string GetJobArea() override { return m_strAreaName; }
    // With its outline in use the stock is one of the document's process areas (the workers'
    // blocks), ordered by its area code and holding the floor points inside its outline.
    int GetProcessPriority() override { return m_nAreaCode; }
    int IsPointInside(CGLElement* /*pWorker*/, float x, float y) override
    {
        return ContainsPoint(x, y) ? 1 : 0;
    }
    int IsInstructionProcess() override { return m_bAreaOutline; }
    void SetAreaName(const std::string& strName) { m_strAreaName = strName; }
    void SetAreaCode(int n) { m_nAreaCode = n; }
    bool GetCellSize(const std::string& strPrefix, int nBank, int nBay, int nLevel, float& fLength,
                     float& fWidth, float& fHeight) override;
    CGLElement* FindCellObject(const std::string& strPrefix, int nBank, int nBay, int nLevel,
                               int nMask) override; // GetLoadAtLocation
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    // The first rack (not a group) that finds a location holding nNeed of the product.
    bool GetLocationName(const std::string& strProduct, const std::string& strKind, int nNeed,
                         std::string& strOut) override;
    void Draw(CQoremuView* pView) const override;
    // The area on its floor's walking map, its racks' barriers as members.
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override;
    void ShowContextMenu() override;
    // The item texts of the stock's name menu (submenu 105 of menu 130); none when the menu
    // resource has no such submenu.
    void ListMenuNames(std::vector<std::string>& list);
    CGLElement* Create() override; // a stock is made by its command, not from a message
    void Copy(CGLElement* pTarget) override;
    // Dimension kinds 11 and 12 are the stock's Length and Width.
    static constexpr int DIMENSION_STOCK_LENGTH = 11;
    static constexpr int DIMENSION_STOCK_WIDTH = 12;
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;

    // ---- Frame, outline and layout ----
    // Every way the stock is placed or turned (the view's turn, the property sheet, an undone
    // move, the remote commands) takes its racks' frames with it.
    void SetPosition(float x, float z, float y) override;
    void SetRotation(float x, float z, float y) override;
    void MoveBy(float dx, float dz, float dy) override;
    void RotateBy(float rx, float rz, float ry) override;
    void RecaptureFrame() override { UpdateLocalMatrix(); }
    void SetPositionX(float f) override;
    void SetPositionZ(float f) override;
    void SetPositionY(float f) override;
    void SetPositionXY(float x, float y) override;
    void SetRotationX(float f) override;
    void SetRotationZ(float f) override;
    void SetRotationY(float f) override;
    // Captures the frame from the position and rotations (the racks' with it); the outline
    // follows when the area is on.
    void UpdateLocalMatrix();
    void RecomputeOutline();
    // In one of the two triangles (corners 0, 1, 2 and 3, 1, 2) of the outline.
    bool ContainsPoint(double x, double z) const;
    void GetCentre(float* pX, float* pY, float* pZ);
    // Flag 0: the element becomes a child in the place and turn it has in the world.
    bool AttachChildAtWorldPlace(int nFlag, CGLElement* pElement);
    // Each element of the list attached in its world place (flag 0; other flags do nothing). No
    // run path attaches a list: the layout and the commands attach one element at a time.
    bool AttachChildren(int nFlag, const CElementList& elements);
    // Places of racks 2 .. count1 x count2 of the layout patterns 1 to 3 (none for others),
    // the first rack's place being the margin's corner.
    std::vector<CRackPlace> MakeRackPositions(int nPattern, int bAlongX, int nCount1, int nCount2,
                                              float fGapX, float fGapZ, float fGapPair,
                                              float fMargin);
    // The in/out points of a group's racks through which a walker from (fromX, fromZ) to
    // (toX, toZ) enters (modes 0 and 1, at their back ends) or leaves (modes 0 and 2, at their
    // front ends): the one with the shortest two walks, the earlier on equal cost. The end is
    // written out; null, and nothing written, when no point has both walks.
    CGLStockIOpoint* ChooseEntryPoint(const std::string& strGroup, float fromX, float fromZ,
                                      float toX, float toZ, float* pX, float* pZ);
    CGLStockIOpoint* ChooseExitPoint(const std::string& strGroup, float fromX, float fromZ,
                                     float toX, float toZ, float* pX, float* pZ);
    // The pair of this group's exit point and one of the other element's entry points (given)
    // with the shortest walk from (fromX, fromZ) through both to (toX, toZ); a pair counts only
    // when the walk between the two points has a path. A single pair is taken without planning.
    // The exit point's front end is written out, the other point into ppOther; null, and
    // nothing written, when no pair counts.
    CGLStockIOpoint* MakeRouteToGroupPoint(const std::string& strGroup,
                                           const CElementList& otherEntries, float fromX,
                                           float fromZ, float toX, float toZ, float* pX, float* pZ,
                                           CGLStockIOpoint** ppOther);
    // The reverse: the other element's exit points (given) paired with this group's entry
    // points, the chosen entry point's back end written out.
    CGLStockIOpoint* MakeRouteToGroupPoint2(const std::string& strGroup,
                                            const CElementList& otherExits, float fromX,
                                            float fromZ, float toX, float toZ, float* pX, float* pZ,
                                            CGLStockIOpoint** ppOther);
    // The walk length between two floor points on the stock's floor, planned for the group by
    // a walking action of the stock's own; false when no route links the two points.
    virtual bool PlanWalkLength(float fromX, float fromZ, float toX, float toZ,
                                const std::string& strGroup, double* pLength);
    int GetAreaOutline() const { return m_bAreaOutline; }
    void SetAreaOutline(int b) { m_bAreaOutline = b; }
    const double* GetOutlineX() const { return m_OutlineX; }
    const double* GetOutlineZ() const { return m_OutlineZ; }

    // ---- Racks ----
    // The first rack (groups and other children skipped) that holds the bay of the bank.
    CGLRack* FindRackOfBank(int nBank, int nBay) const;
    CElementList* FindCellList(int nBank, int nBay, int nLevel) const;
    // The lowest free bank number, the rack inserted in bank order; 1.
    virtual int AddRack(CGLRack* pRack);
    // A rack goes through AddRack, a group of mode 0 is attached; anything else is refused (0).
    int AddChildElement(CGLElement* pElement);
    bool AttachChild(int nFlag, CGLElement* pElement);
    bool IsAttachedChild(CGLElement* pElement, int* pKind) const;
    // The group command's questions to a holder: where a child is kept (IsAttachedChild), and
    // taking the group made of such children (AddChildElement).
    int FindChildIndex(CGLElement* pChild, int* pIndex) override;
    int TakeChild(CGLElement* pChild) override;
    // Stock-local place where the next rack begins.
    virtual void GetNextRackPosition(float* pX, float* pZ);
    int GetTotalBayCount() const;
    // The racks whose group name is the text; true when there is one.
    bool CollectRacksOfGroup(const std::string& strGroup, CElementList& list) const;
    // The children (in/out points and others) of the group's racks; true when there is one.
    bool CollectChildrenOfGroupRacks(const std::string& strGroup, CElementList& list) const;
    bool CollectAttachedElementsOfGroup(const std::string& strGroup, CElementList& list) const;
    CGLStockIOpoint* FindFirstEntryPointOfGroup(const std::string& strGroup) const;
    // A worker heading for a cell of a busy group walks freely instead of along the aisle.
    bool IsGroupBarrierBusy(const std::string& strGroup) const;
    int GetInOutAnswer(const std::string& /*strGroup*/) const { return m_nInOutAnswer; }
    // Entry points of every rack sharing the group of the rack of (bank, bay).
    bool CollectEntryPointsOfCellGroup(int nBank, int nBay, CElementList& list) const;
    bool HasExitPointInCellGroup(int nBank, int nBay) const;
    bool HasEntryPointInCellGroup(int nBank, int nBay) const;
    bool HasPointInCellGroup(int nBank, int nBay, bool bEntry) const;
    // Stocks whose racks stand in aisles walkers enter and leave through in/out points: the
    // stacking-lane, flow-rack and movable stocks.
    bool HasAisles();
    // Only a movable stock opens its aisles on request.
    bool OpensAislesOnRequest() { return IsMovableStock(); }
    // Both cells have racks of one group and neither rack is a carrousel.
    bool IsSameGroup(int nBank1, int nBay1, int nBank2, int nBay2) const;
    int IsRackStart(int n) const;
    void RebuildRackCells();
    void ApplyRackStockKubun();
    void SetPalletVisible(int bVisible);
    void ClearRackContents();

    // ---- Locations ----
    static bool ParseLocation(const std::string& strText, int* pBank, int* pBay, int* pLevel);
    std::string FindFirstStockedLocation() const;
    // The access limit of a location the workers ask for (the cell's access name begins with
    // its bank, bay and level): its rack's answer when not 0, else the stock's MaxOfAccess.
    int GetAccessLimit(const std::string& strLocation, CGLElement* pRequester) override;

    // ---- Cell operations handed to the rack of (bank, bay) ----
    int GetRackCellState(int nBank, int nBay, int nLevel) const;
    int CountProductInCell(int nBank, int nBay, int nLevel, const std::string& strProduct,
                           const std::string& strKind);
    CGLElement* TakeLoadWithProduct(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                    int nCount);
    CGLElement* PickQuantityFromCell(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                     const std::string& strKind, int nNeed, int* pTaken,
                                     int bForce);
    int HasProductQuantity(int nBank, int nBay, int nLevel, const std::string& strProduct,
                           const std::string& strKind, int nNeed);
    int ReserveCell(int nBank, int nBay, int nLevel);
    virtual void GetAislePoint(float x, float z, int nBank, int nBay, float* pX, float* pZ);
    virtual void GetAislePointTowards(float x, float z, int nBank, int nBay, float* pX, float* pZ);
    virtual bool GetCellWorldPosition(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                      float* pZ);
    virtual bool GetCellWorldPosition2(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                       float* pZ, int nArg);
    // The bay's pick-up point (GetCellInputPoint) or the point where a walker enters to reach it
    // (GetCellInputPoint2), in the world; nothing written when no rack holds the bay. The walker's
    // point is not used.
    void GetCellInputPoint(float x, float z, int nBank, int nBay, float* pX, float* pZ);
    void GetCellInputPoint2(float x, float z, int nBank, int nBay, float* pX, float* pZ);
    // The cell's route point appended to the list; the reach is for stocks whose racks move.
    virtual void AddCellRoutePoint(float x, float z, int nBank, int nBay, CPoint2DList& list,
                                   float fReach);
    void AddCellRoutePoint2(float x, float z, int nBank, int nBay, CPoint2DList& list,
                            float fReach);
    bool ReleaseReservationAt(int nBank, int nBay, int nLevel);
    // Checks a load out of the cell for an order; a plain stock has no lanes to check loads out
    // of and answers false (stocks of flow racks do).
    virtual bool Checkout(int nBank, int nBay, int nLevel, const std::string& strOrder,
                          const std::string& strBarCode, const std::string& strDestination,
                          const std::string& strText);
    // Whether the lane of a flow-rack cell at the location can take (nArg 0) or give a load now;
    // 0 for an unreadable location, a cell no rack holds and a rack that is not a flow rack.
    int ExecuteFlowRackCommand(int nArg, const std::string& strLocation);
    // The load taken; a pending empty-pallet report of the cell is closed.
    CGLElement* TakeLoadFromCell(int nBank, int nBay, int nLevel);
    int GetMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct, int* pN);
    int SetMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct, int n);
    int AddMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct,
                          int nDelta, int nArg);
    int GetVirtualStockInfo(int nBank, int nBay, int nLevel, const std::string& strName, int* pA,
                            int* pB, int* pC, int* pD);
    int SetVirtualStockInfo(int nBank, int nBay, int nLevel, const std::string& strName, int a,
                            int b, int c, int d);
    // The racks' CountProductInWorkList summed; the locations of every rack join one list.
    int CountProductInWorkLists(const std::string& strProduct, const std::string& strKind,
                                const std::string& strArg, std::vector<std::string>& list);
    int CountProductInCellPallets(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                  int* pN);
    int CountPalletsInCell(int nBank, int nBay, int nLevel);
    int CountPalletsInBay(int nBank, int nBay);
    int IsEmptyPalletInCell(int nBank, int nBay, int nLevel);
    int HasUnits(int nBank, int nBay, int nLevel, int nNeed, int* pN);
    int IsCellReadyToStore(int nBank, int nBay, int nLevel);
    int IsCellReadyToRetrieve(int nBank, int nBay, int nLevel);
    int CanSupplyFromCell(const CElementList* pSpare, int nBank, int nBay, int nLevel);
    void SetCellColorAt(int nBank, int nBay, int nLevel, float r, float g, float b);
    void ResetCellColorAt(int nBank, int nBay, int nLevel);
    // The two cover looks of a cell (open and closed) in a rack with cell covers.
    void SetCellCoverState1(int nBank, int nBay, int nLevel);
    void SetCellCoverState2(int nBank, int nBay, int nLevel);
    int SetFirstLoadTexts(int nBank, int nBay, int nLevel, const std::string& strRoute,
                          const std::string& strDestination, const std::string& strBarCode,
                          const std::string& strSortCode);

    // ---- Operations over all racks ----
    int FindFirstCell(CRackCellCursor& cursor);
    int FindNextCell(CRackCellCursor& cursor);
    int FindEmptyCell(int* pBank, int* pBay, int* pLevel);
    int FindAndReserveEmptyCell(int* pBank, int* pBay, int* pLevel);
    int GetFirstCellAddress(int* pBank, int* pBay, int* pLevel);
    // Racks in turn: the one after the rack that answered last comes first.
    bool FindEmptyCellInRacks(int* pBank, int* pBay, int* pLevel, int nMode);
    bool CollectLoadRecords(std::vector<std::vector<std::string>>& rows);
    bool HasGroupName(const std::string& strName) const;
    std::string GetGroupNameAt(int nBank, int nBay) const;
    // Locations of the pallets of loose goods matching the text (code for mode 0, BatchID for 1).
    void CollectLocationsOfLooseGoods(int nMode, const std::string& strText,
                                      std::vector<std::string>& list);
    // The location master lines of every rack, in rack order, under the stock's location prefix
    // (see CGLRack::WriteLocationLines); strText names the manager that writes the file.
    void ExportLocationMaster(const std::string& strText,
                              const std::function<void(const std::string&)>& write, int nMode,
                              const std::string& strWarehouseCode, const std::string& strStamp);
    void AddListEntries(const std::string& strText, int nCount);
    void SetVirtualStockMode(int bOn);
    void SetMissingProductMode(int bOn);
    int IsVirtualStockMode() const { return m_bVirtualStockMode; }
    int IsMissingProductMode() const { return m_bMissingProductMode; }
    void ClearVirtualStockLists();
    void ClearMissingProductLists();

    // ---- Storing ----
    bool AddBoxToLocation(CGLElement* pLoad, int nBank, int nBay, int nLevel, int* pMerged);
    // Stores with the cell's arrangement, sets the load's location and notifies
    // (NotifyArrangedStore).
    bool RequestJobViaConnect2(CGLElement* pLoad, int nBank, int nBay, int nLevel);
    bool AddBoxToCellAuto(CGLElement* pLoad, int nBank, int nBay, int nLevel, int nKind);
    void UpdateVirtualStock(int nBank, int nBay, int nLevel, const std::string& strProduct);

    // ---- Taking and picking ----
    // Case kinds: "FULL_CASE_ONLY" picks complete folding containers, any other text pallets of
    // loose goods (smallest quantity first). A cell 0, 0, 0 means every cell of every rack. The
    // text and strArg are the bar codes of the collected loads and of their holders.
    // With virtual stock, the cell's record limits the pick and counts what is missing.
    CGLElement* PickProductFromCell(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                    const std::string& strText, int nQuantity, int* pTaken);
    CGLElement* FindPickLoad(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                             const std::string& strText, const std::string& strArg, int nDepth,
                             const std::string& strProduct, int* pOutBank, int* pOutBay,
                             int* pOutLevel);
    // Loads chosen one by one until their quantities of the product reach nRequired.
    bool CollectPickLoads(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                          const std::string& strText, const std::string& strArg, int nDepth,
                          const std::string& strProduct, int nRequired, int* pOutBank, int* pOutBay,
                          int* pOutLevel, CElementList& list);
    // Takes nRequired pieces from the chosen loads into one carton (ppLoad); pTaken is the sum.
    void TakePickQuantity(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                          const std::string& strArg, int nDepth, const std::string& strProduct,
                          int nRequired, CGLElement** ppLoad, int* pSpare, int* pTaken);
    // Detaches loads until nRequired is covered; a surplus fills the return record.
    void CollectPickLocations(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                              const std::string& strText, const std::string& strArg,
                              const std::string& strProduct, int nRequired, CElementList& list,
                              int* pCount, int* pTotal, CPickingReturnInfo* pReturn);
    // Where a worker puts a load: a holder with room ("VOLUME" by volume, else by count), else
    // a cell with fewer than nLimit loads.
    bool FindStorePlace(int nBank, int nBay, int nLevel, const std::string& strMode,
                        const std::string& strArg, const std::string& strBarCode, float fFillRatio,
                        float fUnitVolume, int nLimit, int nDepth, int* pOutBank, int* pOutBay,
                        int* pOutLevel);
    int FindCellWithRoom(int nLimit, int nBank, int nBay, int nLevel, int* pOutBank, int* pOutBay,
                         int* pOutLevel);

    // ---- Collections and locks ----
    bool CollectLoadsInCells(int nBank, int nBay, int nLevel, int nDepth,
                             const std::string& strBarCode, CElementList& list);
    bool CollectEmptyLoadsInCells(int nBank, int nBay, int nLevel, int nDepth,
                                  const std::string& strBarCode, CElementList& list);
    bool CollectLoadsInCellTree(int nBank, int nBay, int nLevel, int nDepth,
                                const std::string& strBarCode, const std::string& strBarCode2,
                                CElementList& list);
    // The first load with the bar code (with bLock the first unlocked one, which is locked).
    bool FindAndLockLoadByBarCode(const std::string& strBarCode, std::string* pPrefix, int* pBank,
                                  int* pBay, int* pLevel, int bLock);
    bool LockLoadAt(const std::string& strPrefix, int nBank, int nBay, int nLevel, int bLock);

    // ---- Job requests and reports ----
    void RequestStorageJobs(const std::string& strConnection);
    void CellEmptied(int nBank, int nBay, int nLevel);
    void HandleShipPallet(const std::string& strConnection);
    bool RequestEmptyPalletRemoval(int nBank, int nBay, int nLevel, int bWithReport,
                                   const std::string& strWorker);
    bool RemoveEmptyPallet(int nBank, int nBay, int nLevel);
    bool ReportStockState(int nBank, int nBay, int nLevel, const std::string& strState,
                          const std::string& strWorker);
    virtual bool CanReportStock(const std::string& strState);
    void RequestRetrievalJob(CGLElement* pLoad, int nBank, int nBay, int nLevel,
                             const std::string& strBarCode, const std::string& strDestination,
                             const std::string& strJobText);
    // Offered to instruction commands; no command of the instruction lists asks for it yet.
    void RequestRetrievalForCells(int nBank, int nBay, int nLevel, const std::string& strBarCode,
                                  const std::string& strDestination, const std::string& strJobText);
    bool RequestReplenishment(int nBank, int nBay, int nLevel, const std::string& strProduct);
    bool RequestReplenishmentRecord(int nBank, int nBay, int nLevel, const std::string& strProduct);
    // Takes pRow (deleted when no job manager is connected).
    bool RequestPickJob(int nBank, int nBay, int nLevel, const std::string& strText, int nQuantity,
                        CStringArray* pRow, const CPickingPatternInfo* pPattern);
    bool RequestSupplyJob(const std::string& strText, int nQuantity, int nBank, int nBay,
                          int nLevel);
    const std::vector<CMessage*>& GetMessageList() const { return m_MessageList; }

    // ---- Workers inside ----
    bool EnterStock(CGLElement* pWorker);
    bool LeaveStock(CGLElement* pWorker);
    bool IsOverAccessLimit(CGLElement* pWorker) const;

    // ---- Settings ----
    virtual void ValidateParameters();
    float GetStockLength() const { return m_fStockLength; }
    // The outline in use follows a new size at once, as it follows every move.
    void SetStockLength(float f);
    float GetStockHeight() const { return m_fStockHeight; }
    void SetStockHeight(float f) { m_fStockHeight = m_fHeight = f; }
    float GetStockWidth() const { return m_fStockWidth; }
    void SetStockWidth(float f);
    float GetStockGridWidth() const { return m_fStockGridWidth; }
    void SetStockGridWidth(float f) { m_fStockGridWidth = f; }
    float GetRackSpace() const { return m_fRackSpace; }
    void SetRackSpace(float f) { m_fRackSpace = f; }
    float GetRackCount() const { return m_fRackCount; }
    void SetRackCount(float f) { m_fRackCount = f; }
    float GetRackLength() const { return m_fRackLength; }
    void SetRackLength(float f) { m_fRackLength = f; }
    float GetRackHeight() const { return m_fRackHeight; }
    void SetRackHeight(float f) { m_fRackHeight = f; }
    float GetRackWidth() const { return m_fRackWidth; }
    void SetRackWidth(float f) { m_fRackWidth = f; }
    float GetRackSeparation() const { return m_fRackSeparation; }
    void SetRackSeparation(float f) { m_fRackSeparation = f; }
    float GetRackBarDiameter() const { return m_fRackBarDiameter; }
    void SetRackBarDiameter(float f) { m_fRackBarDiameter = f; }
    float GetRackScale() const { return m_fRackScale; }
    int GetAreaNumber() const { return m_nAreaNumber; }
    void SetAreaNumber(int n) { m_nAreaNumber = n; }
    int GetRackSpanCount() const { return m_nRackSpanCount; }
    void SetRackSpanCount(int n) { m_nRackSpanCount = n; }
    int GetRackSpanCellCount() const { return m_nRackSpanCellCount; }
    void SetRackSpanCellCount(int n) { m_nRackSpanCellCount = n; }
    int GetRackLevelCount() const { return m_nRackLevelCount; }
    void SetRackLevelCount(int n) { m_nRackLevelCount = n; }
    int GetRackBayCount() const { return m_nRackBayCount; }
    void SetRackBayCount(int n) { m_nRackBayCount = n; }
    int GetRackStockKubun() const { return m_nRackStockKubun; }
    void SetRackStockKubun(int n) { m_nRackStockKubun = n; }
    int GetStockPassThrough() const { return m_bStockPassThrough; }
    void SetStockPassThrough(int b) { m_bStockPassThrough = b; }
    std::string GetJobRequestGrp() const { return m_strJobRequestGrp; }
    void SetJobRequestGrp(const std::string& str) { m_strJobRequestGrp = str; }
    float GetEmptyPalletDeleteTime() const { return m_fEmptyPalletDeleteTime; }
    void SetEmptyPalletDeleteTime(float f) { m_fEmptyPalletDeleteTime = f; }
    int GetDirectEmptyPalletDelete() const { return m_bDirectEmptyPalletDelete; }
    void SetDirectEmptyPalletDelete(int b) { m_bDirectEmptyPalletDelete = b; }
    int GetPalletVisible() const { return m_bPalletVisible; }
    void SetPalletVisibleField(int b) { m_bPalletVisible = b; }
    int GetForcAccessLimit() const { return m_bForcAccessLimit; }
    void SetForcAccessLimit(int b) { m_bForcAccessLimit = b; }
    const std::string& GetLocationPrefix() const { return m_strLocationPrefix; }
    void SetLocationPrefix(const std::string& str) { m_strLocationPrefix = str; }
    int GetInOutAnswer() const { return m_nInOutAnswer; }
    void SetInOutAnswer(int n) { m_nInOutAnswer = n; }
    int GetAccessLimit() const { return m_nAccessLimit; }
    void SetAccessLimit(int n) { m_nAccessLimit = n; }
    // The flow settings a flow rack built in the stock copies; a stock of flow racks keeps its
    // own.
    virtual int GetRackDepthCount() const { return m_nRackDepthCount; }
    virtual void SetRackDepthCount(int n) { m_nRackDepthCount = n; }
    virtual int GetFlowRackMode() const { return m_nFlowRackMode; }
    virtual void SetFlowRackMode(int n) { m_nFlowRackMode = n; }
    virtual int GetFlowRackBarrier() const { return m_bFlowRackBarrier; }
    virtual void SetFlowRackBarrier(int b) { m_bFlowRackBarrier = b; }
    virtual float GetRackSlopeHeight() const { return m_fRackSlopeHeight; }
    virtual void SetRackSlopeHeight(float f) { m_fRackSlopeHeight = f; }
    // The add-rack operation's rack for this stock: a plain rack named "ZAIRAI_RACK_".
    virtual const char* GetNewRackPrefix() const { return "ZAIRAI_RACK_"; }
    virtual CGLRack* MakeNewRack(float x, float fHeight, float z, const std::string& strName,
                                 int nNumber, CElementDocServices* pDocument);
    int GetShowLoads() const { return m_bShowLoads; }
    int GetLastRackNumber() const { return m_nLastRackNumber; }
    int GetBayCountOfLayout() const { return m_nBayCount; }
    const std::vector<std::string>& GetNameList() const { return m_NameList; }

protected:
    // A rack child (a group is never one).
    static CGLRack* AsRack(CGLElement* p);
    template <class F> void ForEachRack(F f) const
    {
        for (CGLElement* p : m_WorkList)
            if (CGLRack* pRack = AsRack(p))
                f(pRack);
    }
    // Product codes of a load: a carton's own, a pallet's cartons' and, in turn, those of the
    // pallets of loose goods it holds.
    static void CollectProductCodes(CGLElement* pLoad, std::vector<std::string>& codes);
    // The JobRequestConnect2 notice of a stored cell, the text as the job's BatchID.
    void NotifyStored(int nBank, int nBay, int nLevel, const std::string& strJobText);
    // The notice of a store with the cell's arrangement: NotifyStored with no text.
    virtual void NotifyArrangedStore(int nBank, int nBay, int nLevel);
    void CollectCellLoads(int nBank, int nBay, int nLevel, const std::string& strBarCode,
                          CElementList& list, bool bFreeOnly);
    void CollectPickCandidates(int nBank, int nBay, int nLevel, const std::string& strCaseKind,
                               const std::string& strText, const std::string& strArg, int nDepth,
                               CElementList& list);
    void CollectGroupPoints(const std::string& strGroup, bool bEntry, CElementList& list) const;
    CGLStockIOpoint* ChooseRoutePair(const std::string& strGroup, const CElementList& exits,
                                     const CElementList& entries, bool bOwnEntry, float fromX,
                                     float fromZ, float toX, float toZ, float* pX, float* pZ,
                                     CGLStockIOpoint** ppOther);
    CGLStockIOpoint* ChooseGroupPoint(const std::string& strGroup, bool bEntry, float fromX,
                                      float fromZ, float toX, float toZ, float* pX, float* pZ);
    int FirstRackCell(int (CGLRack::*find)(int*, int*), int* pBank, int* pBay, int* pLevel);
    CGLElement* FindJobManagerOf(const std::string& strConnection) const;
    // A job request for the cell (location "%02d-%02d-%02d", count 1, the stock's group).
    CJobInfo* NewCellJob(CGLElement* pLoad, int nBank, int nBay, int nLevel) const;
    static void HandJob(CGLElement* pManager, CJobInfo* pJob);
    void ReleaseWorker(const std::string& strWorker, const std::string& strState);
    void ClearMessages();
    void SetDefaults();

    std::map<std::string, CObject*> m_ReservedMap;
    CLocalMatrixCalculator m_LocalMatrix;
    std::vector<std::string> m_NameList;
    int m_nAccessLimit = 0;
    std::string m_strLastRackName;
    int m_nReserved1 = 0, m_nReserved2 = 0;
    std::string m_strJobRequestGrp;
    int m_nVersion = 23;
    float m_fStockLength = 15.1f, m_fStockHeight = 0.02f, m_fStockWidth = 15.1f;
    float m_fStockGridWidth = 1.0f, m_fRackSpace = 1.0f, m_fRackCount = 1.0f;
    int m_nLastRackNumber = 0;
    int m_nAreaNumber = 0;
    int m_nSpanCount = 3, m_nSpanCellCount = 4, m_nLevelCount = 3, m_nBayCount = 12;
    float m_fRackLength = 1.1f, m_fRackHeight = 1.1f, m_fRackWidth = 1.1f;
    float m_fRackSeparation = 2.2f, m_fRackBarDiameter = 0.05f;
    float m_fRackBeamHeight = 0.275f, m_fRackScale = 1.0f;
    int m_nRackSpanCount = 3, m_nRackSpanCellCount = 4, m_nRackLevelCount = 3;
    int m_nRackStockKubun = 1;
    int m_nRackBayCount = 12;
    std::vector<CMessage*> m_MessageList; // owned
    int m_bDirectEmptyPalletDelete = 0;
    float m_fEmptyPalletDeleteTime = 5.0f;
    int m_bStockPassThrough = 1;
    int m_bVirtualStockMode = 0, m_bMissingProductMode = 0;
    int m_nReserved3 = 0;
    int m_bPalletVisible = 1, m_bPalletVisibleCopy = 1;
    int m_bForcAccessLimit = 1;
    std::string m_strLocationPrefix;
    int m_nInOutAnswer = 0;
    std::string m_strReserved;
    int m_nReserved5 = 0, m_nReserved6 = 17;
    int m_bShowLoads = 1;
    double m_OutlineX[4] = {}, m_OutlineZ[4] = {};
    int m_nAreaCode = 0;
    std::string m_strAreaName;
    int m_bAreaOutline = 0;
    int m_nRackDepthCount = 6;
    int m_bFlowRackBarrier = 0;
    float m_fRackSlopeHeight = 0.0f;
    int m_nFlowRackMode = 1;
    // Workers inside, in the order they entered (run state). A list of its own, not the second
    // object list, whose objects would leave the document with the stock; the archive writes it
    // in the second list's place.
    CElementList m_Occupants;
};

// The add-rack operation on a stock: a rack "ZAIRAI_RACK_" built with the stock's rack settings
// at the stock's next rack position, offered to AddRack and listed in the document. Null for a
// stock without a document.
CGLRack* AddRackToStock(CGLStock* pStock);
// The same for a rack that fnMake builds (from its place, height, name, number and document)
// under a new name with pszPrefix: carried by the stock, refused racks deleted.
using RackMaker =
    std::function<CGLRack*(float, float, float, const std::string&, int, CElementDocServices*)>;
CGLRack* AddNewRackToStock(CGLStock* pStock, const char* pszPrefix, const RackMaker& fnMake);

class CQoremuDoc;
// The rack the document holds pending for a stock just placed: "ZAIRAI_RACK_" with the bay and
// level counts and the cell length and height of the document's rack parameters, at the stock's
// corner their signs choose. Null when fewer than 13 parameters are held, they are out of range,
// or the stock refuses the rack.
CGLRack* AddRackToNewStock(CQoremuDoc& doc, CGLStock* pStock);
// The stock's placement command (33124) in the document's command table.
void RegisterStockPlacements();
