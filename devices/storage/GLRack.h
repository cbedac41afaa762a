#pragma once

#include "document/DocumentClients.h"
#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/VisibilityGraph.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class CGLStock;
class CGLStockIOpoint;
class CObstacleRect;
class CMissingProductInfo;
class CVirtualZaikoInfo;

// Bits of a cell's flag word.
enum : std::uint32_t
{
    RACK_CELL_JOB_SENT = 2,          // a storage job request went out for the empty cell
    RACK_CELL_MARKED_CARTON = 4,     // a pallet of loose goods took in a marked carton
    RACK_CELL_RETRIEVAL = 8,         // the loads are marked for retrieval
    RACK_CELL_RESERVED = 16,         // reserved for a load on its way
    RACK_CELL_FLOWING = 32,          // a lane of a flow rack is moving
    RACK_CELL_PALLET_REMOVAL = 64,   // an empty pallet leaves after a delay
    RACK_CELL_TAKE_BITS = 4 | 8 | 16 // cleared when a load is taken
};

// Cursor of the cell walk (FindFirstCell / FindNextCell).
struct CRackCellCursor
{
    int nBank = 0;
    int nBay = 0;
    int nLevel = 0;
    int bFound = 0;
};

// One bank of cells: bays along the rack (local z), levels up (height), rows across. Each cell
// holds an ordered list of loads, a flag word, a reservation counter, a colour and optional
// lists of expected products and virtual stock. Cells are numbered level by level, within a level
// bay by bay from the origin: index = BayCount * ((row - 1) * LevelCount + level - 1) + localBay.
// The rack's frame in this code: x across the rack, Z (height) up, Y along the bays.
class CGLRack : public CGLElement, public CRemovalClient
{
    DECLARE_SERIAL(CGLRack)
public:
    CGLRack();
    // A rack made by a command or a stock: with a stock as parent it takes the stock's rack
    // settings and builds its geometry.
    CGLRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
            CElementDocServices* pDocument, CGLElement* pStock);
    ~CGLRack() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int IsRack() override { return 1; }
    int IsCellStorage() override { return 1; }
    bool TakesSteps() override { return true; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Rack"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    bool IsValidCell(int nBank, int nBay, int nLevel) override; // IsCellAddress
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    bool GetCellSize(const std::string& strPrefix, int nBank, int nBay, int nLevel, float& fLength,
                     float& fWidth, float& fHeight) override;
    CGLElement* FindCellObject(const std::string& strPrefix, int nBank, int nBay, int nLevel,
                               int nMask) override; // the load at a location
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    // Every way of placing or turning the rack takes its frame along, so its cells are where it
    // stands.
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
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    CGLElement* Create() override; // a rack is made by its command, not from a dialog
    void Copy(CGLElement* pTarget) override;
    // Records the attached element for a copy when it is among the copied elements.
    void UpdateChildList(const CElementList& elements) override;

    // ---- Loads in and out ----
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override
    {
        return m_bPower != 0 && pFrom != nullptr ? m_fLength : 0.0f;
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void ResetAttributes() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void WriteBackHeldLoadState(CGLElement* pLoad) override; // a pending pallet's delay
    void DeleteHeldObjects() override;
    void OnRemovedFromDocument() override; // what it holds leaves with the rack
    // A stored load's place is RACK_PLACE_CELL with its cell's index; any other child's place is
    // the element base's.
    static constexpr int RACK_PLACE_CELL = 6;
    // The attached element's place: undoing its deletion attaches it again.
    static constexpr int RACK_PLACE_ATTACHED = 7;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void FindChildOrder(CGLElement* pChild, int* pListPos, int* pPlacePos) override;
    void RestoreChildOrder(CGLElement* pChild, int nListPos, int nPlacePos) override;
    // Puts a load back into a cell before nCellPos of the cell's list and before nWorkPos of the
    // work list, each at the tail when out of range. FALSE for an address outside the rack.
    int InsertLoadAtCell(CGLElement* pLoad, int nBay, int nLevel, int nWorkPos, int nCellPos);

    // ---- Defaults, validation and rebuilding ----
    virtual void SetDefaults();
    virtual void ValidateDimensions();
    virtual void RebuildCells();
    void ClearCells();
    // The run's contents go: owned objects deleted, loads out of the document, cells cleared.
    void ClearRunContents();
    void RebuildGeometry(); // levels and spans
    void RebuildLevels();
    void RebuildSpans();
    virtual void UpdateSpans();
    // The document's refresh of all elements (after a parameter file): the spans and the
    // element's outline follow the counts and sizes; cells and levels wait for their rebuild.
    void OnParametersChanged() override { RebuildSpans(); }
    void UpdatePlateGeometry();
    void SetOwnLevelHeights(const std::vector<float>& heights);
    // Largest counts of bays, levels and spans, and of cells, that a rack builds arrays for; a
    // record beyond them is damaged.
    static constexpr int MAX_COUNT = 10000;
    static constexpr int MAX_CELLS = 1000000;
    // The rack's frame in the world, from its position and rotations.
    void UpdateLocalMatrix();

    // ---- Addressing ----
    int GetCellIndex(int nRow, int nBay, int nLevel) const;
    int HasBank(int nBank, int nBay) const;
    int IsBayInRange(int nBay) const;
    int GetLocalBay(int nBay) const; // 1-based
    int GetBayNumber(int nLocal) const;
    void IndexToCell(int nIndex, int* pRow, int* pBay, int* pLevel) const;
    virtual int GetBayCount() { return m_nBayCount; }
    virtual int GetFirstCellAddress(int* pBay, int* pLevel);
    virtual int FindFirstCell(CRackCellCursor& cursor);
    virtual int FindNextCell(CRackCellCursor& cursor);
    int GetCellCount() const { return static_cast<int>(m_CellLoads.size()); }

    // ---- Cell contents and state ----
    CElementList* GetCellList(int nBay, int nLevel) const;
    virtual CGLElement* GetFirstLoad(const CElementList* pList);
    virtual CGLElement* GetFirstLoadInCell(int nBay, int nLevel, CElementList** ppList);
    virtual CGLElement* FindLoadByBarCode(const CElementList* pList, const std::string& strCode);
    int FindCellOfLoad(CGLElement* pLoad) const;
    virtual int GetCellState(int nBay, int nLevel);
    // State 1 without looking at loads: the cell is empty and no flag is set.
    bool IsCellFree(int nBay, int nLevel) const
    {
        const int n = CellIndex(nBay, nLevel);
        return n >= 0 && (m_CellLoads[n] == nullptr || m_CellLoads[n]->empty()) &&
               m_CellFlags[n] == 0;
    }
    // A plain rack reaches every cell: storing and retrieving may start at once.
    virtual int IsCellReadyToStore(int /*nBay*/, int /*nLevel*/) { return 1; }
    virtual int IsCellReadyToRetrieve(int /*nBay*/, int /*nLevel*/) { return 1; }
    virtual int CountPalletsInCell(int nBay, int nLevel);
    virtual int CountPalletsInBay(int nBay);

    // ---- Flags and reservations ----
    int SetCellFlag(std::uint32_t nMask, int nBay, int nLevel);
    int ClearCellFlag(std::uint32_t nMask, int nBay, int nLevel);
    int GetCellFlags(int nBay, int nLevel) const;
    int SetCellFlag2(int nBay, int nLevel) { return SetCellFlag(RACK_CELL_JOB_SENT, nBay, nLevel); }
    int ClearCellFlag2(int nBay, int nLevel)
    {
        return ClearCellFlag(RACK_CELL_JOB_SENT, nBay, nLevel);
    }
    int ClearTakeFlags(int nBay, int nLevel)
    {
        return ClearCellFlag(RACK_CELL_TAKE_BITS, nBay, nLevel);
    }
    virtual int AddCellReservation(int nBay, int nLevel);
    virtual int ReleaseCellReservation(int nBay, int nLevel);
    virtual int CanReserveCell(int nBay, int nLevel, int nMode);
    int GetCellReservation(int nBay, int nLevel) const;
    virtual int FindEmptyCell(int* pBay, int* pLevel);
    virtual int ReserveCell(int nBay, int nLevel);
    virtual int FindAndReserveEmptyCell(int* pBay, int* pLevel);
    int FindAndReserveCellForLoad(int* pBay, int* pLevel, int nMode);

    // ---- Geometry ----
    float GetLevelBase(int nLevel) const; // 1-based, clamped
    virtual float GetLevelClearHeight(int nLevel) const;
    virtual float GetRackLength() const { return m_nBayCount * m_fCellLength + m_fRackBarDiameter; }
    virtual float GetTopLevelHeight() const;
    float GetInputOffset(int nRow) const;
    float GetEndPositionAlong(float fAlong) const;
    // Points of the rack frame (x across, y up, z along the bays) to the world (GL axes) and back.
    // Named apart from the element's LocalToWorld(point), which an overload here would hide.
    void RackToWorld(double x, double y, double z, double* pX, double* pY, double* pZ) const;
    void WorldToRack(double x, double y, double z, double* pX, double* pY, double* pZ) const;
    virtual int FindCellAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank,
                                int* pBay, int* pLevel);
    virtual int FindBayAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank,
                               int* pBay, int* pLevel);
    void GetCentre(float* pX, float* pY, float* pZ);
    void GetCellWorldPosition(int nRow, int nBay, int nLevel, float* pX, float* pY, float* pZ);
    // Racks that move their cells (carrousels) answer where a cell is served; a plain rack's
    // cell is served where it stands.
    virtual void GetCellWorldPosition2(int nRow, int nBay, int nLevel, float* pX, float* pY,
                                       float* pZ, int /*nArg*/)
    {
        GetCellWorldPosition(nRow, nBay, nLevel, pX, pY, pZ);
    }
    virtual void GetCellInputPoint(int nRow, int nBay, float* pX, float* pY);
    // Where a walker enters to reach the bay: the pick-up point in a plain rack.
    virtual void GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY)
    {
        GetCellInputPoint(nRow, nBay, pX, pY);
    }
    // Appends the pick-up point of the row's bay in the world; the walker's point is not used.
    virtual void AddCellRoutePoint(float x, float y, int nRow, int nBay, CPoint2DList& list);
    virtual void AddCellRoutePoint2(float x, float y, int nRow, int nBay, CPoint2DList& list)
    {
        AddCellRoutePoint(x, y, nRow, nBay, list);
    }
    // Whether a load can be put into (nArg 0) or taken out of the cell's lane now; a plain rack
    // has no lanes.
    virtual int IsLaneReady(int /*nArg*/, int /*nBay*/, int /*nLevel*/) { return 0; }
    // With Barrier set the rack's footprint in the world joins the group as a member named after
    // the rack; answers that member, or null without Barrier.
    virtual CObstacleRect* GetBarrierShape(CObstacleRect* pGroup);

    // ---- Stores and takes ----
    virtual int AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged);
    virtual int AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind);
    virtual int CanSupplyFromCell(const CElementList* pLoads, int nBay, int nLevel);
    virtual CGLElement* CreateAutoPallet(int nBay, int nLevel);
    virtual CGLElement* TakeLoadFromCell(int nBay, int nLevel);
    virtual CGLElement* TakeLoadWithProduct(int nBay, int nLevel, const std::string& strProduct,
                                            int nMinimum);
    virtual int TakeEmptyPalletFromCell(int nBay, int nLevel);
    virtual int IsEmptyPalletInCell(int nBay, int nLevel);
    virtual int ScheduleEmptyPalletRemoval(int nBay, int nLevel, float fDelay);
    virtual void RemoveFromWorkList(CGLElement* pLoad);
    void RemoveLoadFromCell(CGLElement* pLoad);

    // ---- Products, expected products and virtual stock ----
    virtual int CountProductInCell(int nBay, int nLevel, const std::string& strProduct,
                                   const std::string& strKind);
    virtual int HasProductQuantity(int nBay, int nLevel, const std::string& strProduct,
                                   const std::string& strKind, int nNeed);
    virtual int HasUnits(int nBay, int nLevel, int nNeed, int* pCount);
    // Units a load still holds: a carton's pieces, a pallet's loads, one for a box.
    static int LoadUnitCount(CGLElement* pLoad);
    virtual CGLElement* PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                             const std::string& strKind, int nNeed, int* pTaken,
                                             int bForce);
    // Quantity of the product from the cell's first load in the pack ("bara", "inner", other);
    // an empty product takes a pallet's first carton.
    virtual CGLElement* PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                            const std::string& strPack, int nQuantity, int* pTaken);
    CGLElement* MakeCartonFromMaster(const std::string& strProduct, int nPackKind, int nQuantity,
                                     int* pTaken);
    // The pack kind a pick's pack text names: 0 "bara", 1 "inner", 2 anything else (outer cases).
    static int PackKindOfText(const std::string& strPack);
    virtual void ResetMissingProductLists();
    virtual void ClearMissingProductLists();
    virtual int GetMissingProduct(int nBay, int nLevel, const std::string& strProduct,
                                  int* pQuantity);
    virtual int SetMissingProduct(int nBay, int nLevel, const std::string& strProduct,
                                  int nQuantity);
    // Answers the quantity consumed (0 when nothing was consumed).
    virtual int AddMissingProduct(int nBay, int nLevel, const std::string& strProduct, int nDelta,
                                  int nArg);
    virtual void ResetVirtualStockLists();
    virtual void ClearVirtualStockLists();
    virtual int GetVirtualStockInfo(int nBay, int nLevel, const std::string& strName, int* pA,
                                    int* pB, int* pC, int* pD);
    virtual int SetVirtualStockInfo(int nBay, int nLevel, const std::string& strName, int a, int b,
                                    int c, int d);
    virtual void GetJobManagerNames(std::vector<std::string>& names);
    // Lines of the location master file, handed to the writer one by one.
    // The document that writes the file gives its warehouse code and the file's one time stamp
    // (empty: the current time).
    void WriteLocationLines(const std::string& strText, const std::string& strPrefix,
                            const std::function<void(const std::string&)>& write, int nMode,
                            const std::string& strWarehouseCode,
                            const std::string& strStamp = std::string());
    // Stock rows of every stored load, completed with the cell's location and the holding load.
    bool CollectLoadRecords(std::vector<std::vector<std::string>>& rows);
    // "bank-bay-level" of every pallet of loose goods whose bar code (mode 0) or BatchID
    // (mode 1) is the text, cells in index order.
    void CollectLocationsOfLooseGoods(int nMode, const std::string& strText,
                                      std::vector<std::string>& list);
    virtual std::string GetGroupName();
    virtual int IsGroupName(const std::string& strName);
    virtual int CollectChildren(CElementList& list);
    // For a location "bank-bay-level" (after an optional prefix) the first load of that cell
    // answers when it has a limit; otherwise the rack answers as any element.
    int GetAccessLimit(const std::string& strKey, CGLElement* pRequester) override;

    // ---- Look-ups for the stock and the workers ----
    // The first cell in index order whose loads hold nNeed of the product (or cannot tell):
    // "prefix-bank-bay-level".
    bool GetLocationName(const std::string& strProduct, const std::string& strKind, int nNeed,
                         std::string& strOut) override;
    // What the rack's stored loads hold of the product, unreserved loads whose destination (kind,
    // when given) and route (arg) match; each "prefix-bank-bay-level" joins the list once.
    int CountProductInWorkList(const std::string& strProduct, const std::string& strKind,
                               const std::string& strArg, std::vector<std::string>& list);
    virtual int CountProductInCellPallets(int nBay, int nLevel, const std::string& strProduct,
                                          int* pCount);
    // Loads of a cell (or of every cell for bay and level 0) with the bar code, every load for
    // an empty code; bFreeOnly keeps the loads that hold nothing.
    void CollectLoadsByBarCode(int nBay, int nLevel, const std::string& strCode, CElementList& list,
                               bool bFreeOnly = false);
    // The same, limited to loads that hold nothing themselves.
    void CollectFreeLoadsByBarCode(int nBay, int nLevel, const std::string& strCode,
                                   CElementList& list);
    // ReleaseCellReservation of the cell the two values point to.
    int ReleaseReservationOf(const int* pBay, const int* pLevel);
    // The racks of this rack's group in its stock (0 without a stock or without any).
    int CollectStockEntriesByGroup(CElementList& list);
    // The barrier blocks attached to the racks of this rack's group take the given state.
    void TellGroupEntries(int nActive, int nValue);
    // The attached element appended to the list: 1, or 0 when there is none.
    int AppendAttachedElement(CElementList& list);
    int FindCellWithRoom(int nLimit, int nBay, int nLevel, int* pOutBay, int* pOutLevel);
    void SetLoadTextsInCell(int nBay, int nLevel, const std::string& strBarCode,
                            const std::string& strDestination);
    int SetFirstLoadTexts(int nBay, int nLevel, const std::string& strRoute,
                          const std::string& strDestination, const std::string& strBarCode,
                          const std::string& strSortCode);
    // Stores the load and lays the cell's loads out side by side.
    virtual int AddBoxToCellArranged(CGLElement* pLoad, int nBay, int nLevel);
    // The aisle point of a row's bay for a walker at (x, z) of the rack frame, in the world.
    virtual void GetAislePoint(float x, float z, int nRow, int nBay, float* pX, float* pZ);
    // The aisle point for a walker at (x, z) heading for the bay: across where the walker is,
    // along at the bay's centre, or at the nearer rack end when the given X lies on the far side.
    void GetAislePointTowards(float x, float z, float* pX, float* pZ, int nBay);
    // The racks of this rack's group in its stock, their children and attached elements.
    void HighlightNeighbours(int bOn) override;
    // The in/out points among the rack's children: exit points (modes 0 and 2), entry points
    // (modes 0 and 1): whether there is one, and the list of them.
    virtual bool HasInOutPoint() const;
    virtual bool HasChildOfMode01() const;
    virtual bool CollectInOutPoints(CElementList& list);
    virtual bool CollectChildrenOfMode01(CElementList& list);
    // The stock's first entry point of the rack's group (none without a stock). No run path
    // asks it: workers go through the stock's group look-ups.
    CGLStockIOpoint* GetStockEntryByGroup();
    // The access limit of a fork: set on the rack, else the stock's; 0 without a stock. A rack so
    // limited is an exclusive access point: its exclusive requesters take its keys one at a time.
    int IsExclusiveAccessPoint() override;
    // The rack's fixed answer when set, else the stock's.
    int GetInOutAnswer();

    // ---- Colours ----
    virtual void SetAllCellColors(float r, float g, float b);
    virtual void SetCellColor(int nBay, int nLevel, float r, float g, float b);
    virtual void ResetCellColor(int nBay, int nLevel);
    const float* GetCellColor(int nIndex) const;
    const float* GetMarkerColor() const { return m_MarkerColor; }
    // The open and closed looks of a cell cover; a plain rack has no covers.
    virtual void SetCellCoverState1(int /*nBank*/, int /*nBay*/, int /*nLevel*/) {}
    virtual void SetCellCoverState2(int /*nBank*/, int /*nBay*/, int /*nLevel*/) {}
    // The flaps of a rack whose shelf places have them (the cart rack); a plain rack has none.
    virtual void CloseAllFlaps() {}
    virtual void OpenAllFlaps() {}
    virtual void CloseFlap(int /*nPosition*/, int /*nShelf*/) {}
    virtual void OpenFlap(int /*nPosition*/, int /*nShelf*/) {}

    // ---- Settings ----
    float GetCellLength() const { return m_fCellLength; }
    void SetCellLength(float f) { m_fCellLength = f; }
    float GetCellHeight() const { return m_fCellHeight; }
    void SetCellHeight(float f) { m_fCellHeight = f; }
    float GetCellWidth() const { return m_fCellWidth; }
    void SetCellWidth(float f) { m_fCellWidth = f; }
    int GetBarrier() const { return m_bBarrier; }
    void SetBarrier(int b) { m_bBarrier = b; }
    float GetRackSeparation() const { return m_fRackSeparation; }
    void SetRackSeparation(float f) { m_fRackSeparation = f; }
    float GetRackBarDiameter() const { return m_fRackBarDiameter; }
    void SetRackBarDiameter(float f) { m_fRackBarDiameter = f; }
    float GetRack1stLevelHeight() const { return m_fRack1stLevelHeight; }
    void SetRack1stLevelHeight(float f) { m_fRack1stLevelHeight = f; }
    float GetRackCount() const { return m_fRackCount; }
    void SetRackCount(float f)
    {
        m_fRackCount = f;
        FitCellColours();
    }
    float GetRackInputPosition() const { return m_fRackInputPosition; }
    void SetRackInputPosition(float f) { m_fRackInputPosition = f; }
    int GetReverseCellOrder() const { return m_bReverseCellOrder; }
    void SetReverseCellOrder(int b) { m_bReverseCellOrder = b; }
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = n; }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = n; }
    int GetLevelCount() const { return m_nLevelCount; }
    void SetLevelCount(int n)
    {
        m_nLevelCount = n;
        FitCellColours();
    }
    void SetBayCount(int n)
    {
        m_nBayCount = n;
        FitCellColours();
    }
    int GetStartBayNumber() const { return m_nStartBayNumber; }
    void SetStartBayNumber(int n) { m_nStartBayNumber = n; }
    int GetStockKubun() const { return m_nStockKubun; }
    void SetStockKubun(int n) { m_nStockKubun = n; }
    int GetAutoPalletGeneration() const { return m_nAutoPalletGeneration; }
    void SetAutoPalletGeneration(int n) { m_nAutoPalletGeneration = n; }
    int GetDisableMaxLevel() const { return m_bDisableMaxLevel; }
    void SetDisableMaxLevel(int b) { m_bDisableMaxLevel = b; }
    int GetForkAccessLimit() const { return m_bForkAccessLimit; }
    void SetForkAccessLimit(int b) { m_bForkAccessLimit = b; }
    int GetBayStepMode() const { return m_bBayStepMode; }
    void SetBayStepMode(int b) { m_bBayStepMode = b; }
    int GetBayStep() const { return m_nBayStep; }
    void SetBayStep(int n) { m_nBayStep = n; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetInfiniteSupply() const { return m_bInfiniteSupply; }
    void SetInfiniteSupply(int b) { m_bInfiniteSupply = b; }
    int GetMaxLoadsPerCell() const { return m_nMaxLoadsPerCell; }
    void SetMaxLoadsPerCell(int n) { m_nMaxLoadsPerCell = n; }
    int GetCsvCode() const { return m_nCsvCode; }
    void SetCsvCode(int n) { m_nCsvCode = n; }
    int GetCsvFlags() const { return m_nCsvFlags; }
    void SetCsvFlags(int n) { m_nCsvFlags = n; }
    int GetLoadDrawMode() const { return m_nLoadDrawMode; }
    void SetLoadDrawMode(int n) { m_nLoadDrawMode = n; }
    void SetGroupName(const std::string& str) { m_strGroupName = str; }
    double GetPlateWidth() const { return m_dPlateWidth; }
    double GetPlateHeight() const { return m_dPlateHeight; }
    double GetPlateElevation() const { return m_dPlateElevation; }
    const std::vector<float>& GetLevelHeights() const { return m_LevelHeights; }
    const std::vector<float>& GetSpanLengths() const { return m_SpanLengths; }
    const CLocalMatrixCalculator& GetRackFrame() const { return m_LocalMatrix; }
    CGLElement* GetAttachedElement() const { return m_pAttachedElement; }
    virtual int HasAttachedElement() { return m_pAttachedElement != nullptr; }
    // Lays the element as a strip in front of the rack; a previous one leaves the document.
    void AttachElement(CGLElement* pElement);
    // Inserts the child into the second list at the first place whose order number is above the
    // place, numbers it by that place and lays it at the near end (even) or the far end (odd).
    void InsertChildOrdered(CGLElement* pChild);
    // which 1 the first post colour, 2 the second; others change nothing.
    void SetPostColor(float r, float g, float b, int nWhich);
    // End panels of the rack with the signs on its uprights, for racks that show them.
    void DrawUprightSigns(int nMode) const;

protected:
    // What the placing constructors of a rack and its kinds share: the position, name, number
    // and document, and the stock it belongs to (null for a rack made alone).
    void PlaceInStock(float x, float fHeight, float y, const std::string& strName, int nNumber,
                      CElementDocServices* pDocument, CGLElement* pStock);
    // The stock's rack cell sizes: length, height, width, separation and bar diameter.
    void TakeStockCellSizes(const CGLStock& stock);
    // The parent stock's answers; a rack without a stock has its modes off.
    CGLStock* GetStock() const;
    bool IsMissingProductMode() const;
    bool IsVirtualStockMode() const;
    std::string GetLocationPrefix() const;
    int CellIndex(int nBay, int nLevel) const; // row 1, inside the cell arrays, or -1
    int PrepareLoadForCell(CGLElement* pLoad, int nBank, int nBay, int nLevel);
    // The cells made anew for a rack whose cell array is empty, in the empty-cell colour.
    void RebuildEmptyCells();
    // The load prepared for the cell and the cell's index, or -1 when refused or invalid.
    int PrepareCellFor(CGLElement* pLoad, int nBay, int nLevel);
    int RegisterLoad(CGLElement* pHolder, CGLElement* pLoad, int nBay, int nLevel);
    void ReduceExpectedProducts(CGLElement* pLoad, int nBay, int nLevel);
    int MoveContents(CGLElement* pFrom, CGLElement* pInto, int nBay, int nLevel, bool bRelocate);
    void StepPalletRemovals(float fDt);
    // The table's entries before its padding.
    std::size_t PendingRemovalCount() const;
    // The sub-steps the table has not yet been counted down by, counted down now; and the
    // sub-steps of the given length from the table as it is until its first delay ends.
    void CatchUpPalletRemovals();
    void ReckonNextPalletRemoval(float fDt);
    // The walk over every marked cell that the removals' table is rebuilt by after a change.
    void RecountPalletRemovals(float fDt);
    void RemoveDuePallet(std::size_t nCell, CGLElement* pPallet);
    void ClearPalletRemovals();
    void PadPalletRemovals();
    // Before a change to the cells, the loads in them or their removal marks: the table's
    // delays go back into the pallets and the next sub-step rebuilds the table from the cells.
    void NoteCellsChanging();
    // A removal was marked: the next sub-step rebuilds the table from the cells.
    void NotePalletRemovalMarked();
    void RemoveHeldTree(CGLElement* pLoad);
    // The stored loads and what they hold leave the document; the cells are empty after.
    void RemoveStoredLoads();
    void DrawLoads(CQoremuView* pView) const;
    // Pieces of a product a load holds (-1 unlimited), and up to nWant of them given out as a
    // load of their own (the load itself when it gives all it has).
    static int ProductQuantityOf(CGLElement* pLoad, const std::string& strProduct,
                                 const std::string& strKind);
    static CGLElement* TakeQuantityFrom(CGLElement* pLoad, const std::string& strProduct,
                                        const std::string& strKind, int nWant, int& nGot);
    static void RemoveLoadFromDocument(CGLElement* pLoad);
    // The product code of the first carton a load holds (a carrier's first in its store, a
    // carton's own); empty when it holds none.
    static std::string FirstProductCodeOf(CGLElement* pLoad);
    // The cell markers; a cell without a colour is drawn in the last colour set.
    void DrawCellMarkers(float fSize, float fThickness, int nSides) const;
    // Traces the first cell the markers show without a colour, once the cells are rebuilt or read.
    void TraceCellWithoutColour();
    // The number of cells the counts make (0 when out of range).
    int CountCells() const;
    // Gives the cells a change of the counts adds the empty-cell colour.
    void FitCellColours();

    int m_bInfiniteSupply = 0;
    int m_bBayStepMode = 0;
    int m_nBayStep = 2;
    float m_MarkerColor[3] = {0.2f, 0.2f, 0.2f};
    std::vector<float> m_CellColors; // three per cell
    std::vector<CObject*> m_OwnedObjects;
    int m_bDisableMaxLevel = 0;
    std::vector<float> m_SpanLengths;
    std::vector<float> m_LevelHeights;
    std::vector<std::vector<CMissingProductInfo*>*> m_MissingProductLists;
    std::vector<std::vector<CVirtualZaikoInfo*>*> m_VirtualStockLists;
    std::vector<CElementList*> m_CellLoads; // owned lists, loads not owned
    CLocalMatrixCalculator m_LocalMatrix;
    int m_nNextFreeCell = 0;
    std::string m_strGroupName;
    double m_dPlateWidth = 0.275, m_dPlateHeight = 0.06875, m_dPlateElevation = 1.075;
    int m_nLoadDrawMode = 1;
    int m_bOwnLevelHeights = 0;
    float m_PostColor1[3] = {0.5f, 0.5f, 0.5f};
    float m_PostColor2[3] = {0.3f, 0.3f, 0.3f};
    int m_nForm2 = 0;
    int m_nAuxValue = 0;
    float m_EmptyCellColor[3] = {0.2f, 0.2f, 0.2f};
    int m_nAutoPalletGeneration = 0;
    std::vector<std::uint32_t> m_CellFlags;
    // The cells marked for a pallet removal whose first load is that empty pallet, in cell order,
    // each with the delay it still waits (s). The step counts these down in place of the pallets'
    // own saved delay, which it would have to fetch from every pallet in every sub-step; the
    // pallets' field gets the delay back before a change to the cells and when a pallet's
    // record is written. Between changes the table holds exactly the cells the step's walk over
    // the marks would count down, so the countdown keeps the walk's arithmetic. Padded to whole
    // blocks with delays that never end and a cell after every other.
    static constexpr std::size_t REMOVAL_BLOCK = 8;
    static constexpr std::int32_t REMOVAL_PADDING = std::numeric_limits<std::int32_t>::max();
    std::vector<float> m_RemovalDelays;       // s
    std::vector<std::int32_t> m_RemovalCells; // ascending
    bool m_bPalletRemovalsStale = false;      // the next sub-step rebuilds the table
    // A sub-step in which no delay of the table ends leaves the table as it is and is only
    // counted; the table is counted down by those sub-steps (all of the one length) before it is
    // read or a delay ends, in the same subtractions one at a time would make.
    float m_fRemovalStep = 0.0f;       // s, the length the two counts below are in
    std::uint64_t m_nRemovalLag = 0;   // sub-steps the table is behind by
    std::uint64_t m_nRemovalDueIn = 0; // sub-steps from the table until a delay ends
    std::vector<std::int32_t> m_CellReservations;
    float m_fCellLength = 1.1f;
    float m_fCellHeight = 1.1f;
    float m_fCellWidth = 1.1f;
    float m_fRackSeparation = 2.2f;
    float m_fRackBarDiameter = 0.05f;
    float m_fRack1stLevelHeight = 0.275f;
    float m_fRackCount = 1.0f;
    float m_fRackInputPosition = 0.65f;
    int m_nSpanCount = 3;
    int m_nSpanCellCount = 4;
    int m_nLevelCount = 3;
    int m_nBayCount = 12;
    int m_nRackVersion = 26;
    int m_nReserved = 0;
    int m_nStartBayNumber = 1;
    int m_nStockKubun = 0;
    int m_bBarrier = 1;
    int m_bReverseCellOrder = 0;
    int m_nPrevSpanCount = 3, m_nPrevSpanCellCount = 4;
    int m_nFixedAnswer = 0;
    CGLElement* m_pAttachedElement = nullptr;
    int m_bForkAccessLimit = 0;
    int m_nCsvCode = 0;
    int m_nCsvFlags = 17;
    int m_nMaxLoadsPerCell = 1;
    std::vector<float> m_OwnLevelHeights;
};
