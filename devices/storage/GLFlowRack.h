#pragma once

#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"

#include <string>

// A rack whose cells are lanes: sloped tracks across the rack's depth holding up to
// RackDepthCount loads one behind the other. Loads enter at the back (the higher end) and leave
// at the front; in mode 2 both happen at the back. Mode 0 lets loads slide forward at Speed
// until they touch the front or the load before them; modes 1 and 2 keep loads in slots of one
// cell depth and shift them by whole slots when a store or a take finds the lane not ready.
// A load's place in its lane is its own PositionX, measured along the slope from the front end;
// in the slot modes its target place is its m_fAux2.
class CGLFlowRack : public CGLRack
{
    DECLARE_SERIAL(CGLFlowRack)
public:
    CGLFlowRack();
    // A flow rack made by the add-rack operation of a stock: with a stock as parent it takes the
    // stock's flow and rack settings.
    CGLFlowRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                CElementDocServices* pDocument, CGLElement* pStock);
    ~CGLFlowRack() override;

    static constexpr int FLOW_RACK_VERSION = 6;
    // Largest lane depth a record may carry; beyond it the record is damaged.
    static constexpr int MAX_DEPTH = 1000;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "FlowRack"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // MaxOfAccess whatever the location.
    int GetAccessLimit(const std::string& strKey, CGLElement* pRequester) override;
    // As wide as its lanes are deep: RackDepthCount cells of Width.
    float GetWidth() const override;
    int FindBayAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank, int* pBay,
                       int* pLevel) override;

    // ---- Geometry ----
    void ValidateDimensions() override;
    // The lane's depth (the element Length), slope angle, slot pitch and lane length from the
    // current depth, cell width and slope.
    void UpdateLaneGeometry();
    // The refresh of all elements lays the lanes out again where a plain rack rebuilds its spans.
    void OnParametersChanged() override { ValidateDimensions(); }
    void SetMaxLoadsFromDepth() { m_nMaxLoadsPerCell = m_nRackDepthCount; }
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    float GetLevelClearHeight(int nLevel) const override;
    // The world point (x, z on the floor) in front of the lane's front end (bFront) or behind
    // its back end; 0 for a bay outside the rack.
    int GetLaneEndPoint(int bFront, int nRow, int nBay, float* pX, float* pZ);
    void GetCellInputPoint(int nRow, int nBay, float* pX, float* pY) override;
    void GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY) override;
    void AddCellRoutePoint(float x, float y, int nRow, int nBay, CPoint2DList& list) override;
    void AddCellRoutePoint2(float x, float y, int nRow, int nBay, CPoint2DList& list) override;
    void GetCellWorldPosition2(int nRow, int nBay, int nLevel, float* pX, float* pY, float* pZ,
                               int bFront) override;
    CObstacleRect* GetBarrierShape(CObstacleRect* pGroup) override;
    float GetSlopeAngle() const { return m_fSlopeAngle; }
    float GetSlotPitch() const { return m_fSlotPitch; }
    float GetLaneLength() const { return m_fLaneLength; }
    float SlotCentre(int i) const { return (static_cast<float>(i) + 0.5f) * m_fSlotPitch; }
    int SlotAt(float x) const;

    // ---- Lanes ----
    virtual int StoreLoadInLane(CGLElement* pLoad, int nBay, int nLevel);
    // nArg 0: can a load be put in now; any other value: can one be taken out now. A test that
    // finds the lane not ready in a slot mode may start a shift and answers 0.
    int IsLaneReady(int nArg, int nBay, int nLevel) override;
    int AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged) override;
    int AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind) override;
    int CanSupplyFromCell(const CElementList* pLoads, int nBay, int nLevel) override;
    // The load at the lane's exit end, without a readiness test.
    CGLElement* GetFirstLoadInCell(int nBay, int nLevel, CElementList** ppList) override;
    // The same; unless bForce the lane must be ready for a take (which may start a shift).
    CGLElement* GetFirstLoadInLane(int nBay, int nLevel, CElementList** ppList, int bForce);
    CGLElement* GetFirstLoad(const CElementList* pList) override;
    CGLElement* TakeLoadFromCell(int nBay, int nLevel) override;
    CGLElement* TakeLoadWithProduct(int nBay, int nLevel, const std::string& strProduct,
                                    int nMinimum) override;
    CGLElement* PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                     const std::string& strKind, int nNeed, int* pTaken,
                                     int bForce) override;
    CGLElement* PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                    const std::string& strPack, int nQuantity,
                                    int* pTaken) override;
    void RemoveFromWorkList(CGLElement* pLoad) override;
    // Every lane packed from its exit side at once (slot centres, or touching from the front).
    void RelayoutAllLanes();

    // ---- Settings ----
    virtual float GetRackSlopeHeight() const { return m_fRackSlopeHeight; }
    virtual void SetRackSlopeHeight(float f) { m_fRackSlopeHeight = f; }
    virtual int GetFlowRackMode() const { return m_nFlowRackMode; }
    virtual void SetFlowRackMode(int n) { m_nFlowRackMode = n; }
    virtual int GetRackDepthCount() const { return m_nRackDepthCount; }
    virtual void SetRackDepthCount(int n) { m_nRackDepthCount = n; }
    int GetFlowRackBarrier() const { return m_bFlowRackBarrier; }
    int GetRemoveEmptyAfterPick() const { return m_bRemoveEmptyAfterPick; }
    void SetRemoveEmptyAfterPick(int b) { m_bRemoveEmptyAfterPick = b; }
    int GetFlatTopLevel() const { return m_bFlatTopLevel; }
    void SetFlatTopLevel(int b) { m_bFlatTopLevel = b; }
    float GetLaneSpeed() const { return m_fSpeed; }
    void SetLaneSpeed(float f) { m_fSpeed = f; }
    // Test access to the lanes' state.
    bool IsSlotMode() const { return m_nFlowRackMode != 0; }

protected:
    // The lane's list (made when bCreate and it has none) and its flag word; false for an
    // address outside the cell arrays.
    bool GetLaneListAndFlags(bool bCreate, int nBay, int nLevel, CElementList** ppList,
                             std::uint32_t** ppFlags);
    int PlaceLoadInLane(CGLElement* pLoad, int nBay, int nLevel);
    bool IsFrontOccupied(const CElementList* pList) const;
    bool IsBackFull(const CElementList* pList) const;
    bool CanStoreInLane(const CElementList* pList, std::uint32_t& nFlags);
    bool CanTakeFromLane(const CElementList* pList, std::uint32_t& nFlags);
    void ShiftLaneForward(int nSlots, const CElementList* pList, std::uint32_t& nFlags);
    void ShiftLaneBack(int nSlots, const CElementList* pList, std::uint32_t& nFlags);
    void RelayoutLane(const CElementList* pList, std::uint32_t& nFlags);
    void MarkLaneMoving(std::uint32_t& nFlags) const;
    void MarkLoadLaneMoving(CGLElement* pLoad);
    void AdvanceLane(float fDt, const CElementList* pList, std::uint32_t& nFlags) const;
    // The stock is told when a lane of the rack has become empty.
    void ReportIfEmptied(const CElementList* pList, int nBay, int nLevel);
    void SetFlowDefaults();

    int m_bRemoveEmptyAfterPick = 0;
    int m_nRackDepthCount = 1;
    int m_bFlowRackBarrier = 0;
    float m_fRackSlopeHeight = 0.0f;
    int m_nFlowRackMode = 1;
    float m_fSlopeAngle = 0.0f; // degrees
    float m_fSlotPitch = 1.1f;  // along the slope
    float m_fLaneLength = 1.1f; // along the slope
    std::string m_strUnused;
    int m_bFlatTopLevel = 0;
    int m_nFlowRackVersion = FLOW_RACK_VERSION;
};

// A stock whose racks are flow racks: it carries the flow settings every flow rack added to it
// takes over when built, its own type defaults ("StockOfFlowRack") and a short record of its own.
class CGLStockOfFlowRack : public CGLStock
{
    DECLARE_SERIAL(CGLStockOfFlowRack)
public:
    CGLStockOfFlowRack();
    CGLStockOfFlowRack(float x, float y, float z, const std::string& strName, int nNumber,
                       CElementDocServices* pDocument);
    ~CGLStockOfFlowRack() override;

    static constexpr int STOCK_OF_FLOW_RACK_VERSION = 4;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "StockOfFlowRack"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ValidateParameters() override;
    // A load without a cell goes to the first lane with room whose back is free; a lane that
    // refuses it gives its reservation back.
    int AddBox(CGLElement* pLoad) override;

    int GetRackDepthCount() const override { return m_nFlowDepthCount; }
    void SetRackDepthCount(int n) override { m_nFlowDepthCount = n; }
    int GetFlowRackMode() const override { return m_nFlowMode; }
    void SetFlowRackMode(int n) override { m_nFlowMode = n; }
    int GetFlowRackBarrier() const override { return m_bFlowBarrier; }
    void SetFlowRackBarrier(int b) override { m_bFlowBarrier = b; }
    float GetRackSlopeHeight() const override { return m_fFlowSlopeHeight; }
    void SetRackSlopeHeight(float f) override { m_fFlowSlopeHeight = f; }

private:
    void SetFlowDefaults();

    int m_nFlowDepthCount = 6;
    int m_bFlowBarrier = 0;
    float m_fFlowSlopeHeight = 0.0f;
    int m_nFlowMode = 1;
    int m_nStockOfFlowRackVersion = STOCK_OF_FLOW_RACK_VERSION;
};

// The add-flow-rack operation on any stock: a flow rack "FLOW_RACK_" at the stock's next rack
// position, carried by the stock, offered to AddRack and listed in the document. Null for a
// stock without a document and when the stock refuses it (the rack is then destroyed).
CGLFlowRack* AddFlowRackToStock(CGLStock* pStock);

void RegisterFlowRackClasses(CRuntimeRegistry& reg);
