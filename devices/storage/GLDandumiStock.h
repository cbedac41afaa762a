#pragma once

#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"

#include <string>
#include <vector>

// A rack standing for a row of floor lanes of a stacking stock: each bay is one lane whose single
// cell (level 1) holds pallets in storing order, standing in stacks of the bay's stack height,
// up to Depth stacks one behind the other. The last pallet of the list is the lane's last pallet
// (the one picked from); with the stock's FrontOfLocation it stands alone after the stacks.
class CGLDandumiVirtualRack : public CGLRack
{
    DECLARE_SERIAL(CGLDandumiVirtualRack)
public:
    CGLDandumiVirtualRack();
    CGLDandumiVirtualRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                          CElementDocServices* pDocument, CGLElement* pStock);
    ~CGLDandumiVirtualRack() override;

    static constexpr int VIRTUAL_RACK_VERSION = 4;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "Dandumi Virtual Rack"
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnParametersChanged() override { ApplyParameterChanges(); }
    int ApplyParameterChanges();

    // ---- Cells and geometry ----
    void RebuildCells() override;
    int FindEmptyCell(int* pBay, int* pLevel) override;
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    float GetLevelClearHeight(int /*nLevel*/) const override { return m_fCellHeight; }
    void GetCellInputPoint(int nRow, int nBay, float* pX, float* pY) override;
    CObstacleRect* GetBarrierShape(CObstacleRect* pGroup) override;

    // ---- Stores and takes ----
    int AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged) override;
    int AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind) override;
    int AddBoxToCellArranged(CGLElement* pLoad, int nBay, int nLevel) override;
    CGLElement* TakeLoadFromCell(int nBay, int nLevel) override;
    CGLElement* PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                     const std::string& strKind, int nNeed, int* pTaken,
                                     int bForce) override;
    CGLElement* PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                    const std::string& strPack, int nQuantity,
                                    int* pTaken) override;
    bool HasRoomInLane(int nBay, const CElementList* pList);

    // ---- Lanes and replenishment ----
    virtual void TrimOverfullCells();
    virtual void ResetBayStackHeights();
    virtual void ReloadBayMinimums();
    virtual int NeedsReplenishment(int nBay);
    virtual int IsCellMarked(int nBay, int nLevel);
    virtual int CountUnitsInBay(int nBay);
    virtual int RestackLastPallet(int nBay, CGLElement** ppPallet);
    virtual int StartRestackTimer(int nBay, float fDelay);
    virtual int StepRestackTimer(float fDt, int nBay);
    void UpdateLaneCapacity();

    // ---- Settings ----
    virtual int GetLaneStackHeight() const { return m_nStackHeight; }
    virtual void SetLaneStackHeight(int n) { m_nStackHeight = n; }
    virtual int GetDepth() const { return m_nDepth; }
    virtual void SetDepth(int n) { m_nDepth = n; }
    int GetBayStackHeight(int nBay) const;
    int GetBayMinimum(int nBay) const;

protected:
    class CGLDandumiStock* GetDandumiStock() const;
    bool IsFrontOfLocation() const;
    int LocalIndex(int nBay) const; // 0-based, -1 outside
    // Place index along the lane of pallet number m (from 0) of n in a lane of stack height h.
    int PlaceOf(int m, int n, int h) const;
    void DrawPalletFrame() const;

    int m_nVirtualRackVersion = VIRTUAL_RACK_VERSION;
    std::vector<int> m_BayStackHeights;
    std::vector<int> m_BayMinimums;
    int m_nDepth = 6;
    int m_nPrevDepth = 6;
    float m_fPrevRackCount = 1.0f;
    int m_nPrevBayCount = 12;
    int m_nStackHeight = 3;
    int m_nPrevStackHeight = 3;
};

// A stock whose racks are stacking virtual racks: floor lanes of stacked pallets. It requests
// storage for empty lanes, replenishment for lanes whose last pallet ran low, restacks lanes
// (the last pallet's goods onto the pallet before it) on a worker's request or by a timer, and
// keeps "REPLENISH_SUPPLY" reports until their cell is done.
class CGLDandumiStock : public CGLStock
{
    DECLARE_SERIAL(CGLDandumiStock)
public:
    CGLDandumiStock();
    CGLDandumiStock(float x, float y, float z, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    ~CGLDandumiStock() override;

    static constexpr int DANDUMI_STOCK_VERSION = 5;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "DandumiStock"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ValidateParameters() override;
    bool CanReportStock(const std::string& strState) override;
    // As the stock's, the notice carrying no group text.
    void NotifyArrangedStore(int nBank, int nBay, int nLevel) override;
    int AddRack(CGLRack* pRack) override;
    void GetNextRackPosition(float* pX, float* pZ) override;
    const char* GetNewRackPrefix() const override { return "DANDUMI_VIRTUAL_RACK_"; }
    CGLRack* MakeNewRack(float x, float fHeight, float z, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument) override;

    // ---- Lanes ----
    virtual void TrimAllRacks();
    virtual void ResetAllBayStackHeights();
    virtual void ReloadAllBayMinimums();
    virtual void ReloadVirtualRackMinimums();
    virtual bool AnswerReplenishReport(int nBank, int nBay, int nLevel);
    virtual bool RequestReplenishSupply(int nBank, int nBay, int nLevel, int bWithReport,
                                        const std::string& strWorker);
    virtual bool ReplenishNow(int nBank, int nBay, CGLElement** ppPallet);
    virtual bool StartReplenishTimer(int nBank, int nBay, float fDelay);
    virtual void StepReplenishTimers(float fDt);
    virtual int ClearCellRequestMark(int nBank, int nBay, int nLevel);
    virtual void RequestLaneStorageJobs();
    virtual void RequestReplenishJobs();
    virtual bool NeedsReplenishment(int nBank, int nBay);
    virtual bool IsCellMarkedAt(const std::string& strLocation);
    CGLDandumiVirtualRack* FindVirtualRack(int nBank, int nBay) const;

    // ---- Settings ----
    virtual int GetFrontOfLocation() const { return m_bFrontOfLocation; }
    virtual void SetFrontOfLocation(int b) { m_bFrontOfLocation = b; }
    virtual int GetAutoTsumikaeHojyuuRequest() const { return m_bAutoRequest; }
    virtual void SetAutoTsumikaeHojyuuRequest(int b) { m_bAutoRequest = b; }
    virtual float GetEmptyPalletDeleteAfterReplenishmentTime() const { return m_fDeleteTime; }
    virtual void SetEmptyPalletDeleteAfterReplenishmentTime(float f) { m_fDeleteTime = f; }
    virtual int GetDefaultZaikoMin() const { return m_nDefaultZaikoMin; }
    virtual void SetDefaultZaikoMin(int n) { m_nDefaultZaikoMin = n; }
    virtual int GetEmptyPalletDeleteAfterReplenishment() const { return m_bDeleteAfter; }
    virtual void SetEmptyPalletDeleteAfterReplenishment(int b) { m_bDeleteAfter = b; }

private:
    // A job request for the cell with an empty group text, handed to the manager.
    void SendCellJob(CGLElement* pManager, int nBank, int nBay, int nLevel);
    // The storage and replenishment job managers, found again only when the connections change
    // (the step never looks them up by name).
    void ResolveJobManagers();
    CGLElement* StorageManager();
    CGLElement* ReplenishManager();
    CGLElement* ShipManager();

    int m_nDandumiStockVersion = DANDUMI_STOCK_VERSION;
    int m_nDefaultZaikoMin = 0;
    int m_bFrontOfLocation = 1;
    int m_bPrevFrontOfLocation = 1;
    int m_bAutoRequest = 0;
    int m_bDeleteAfter = 0;
    float m_fDeleteTime = 0.0f;
    float m_fCycleClock = 0.0f;
    CGLElement* m_pStorageManager = nullptr;
    CGLElement* m_pReplenishManager = nullptr;
    CGLElement* m_pShipManager = nullptr;
    // The stock's connection changes when the three managers were found (a swap of one
    // manager for another leaves the count of connections as it was).
    std::size_t m_nResolvedConnections = static_cast<std::size_t>(-1);
};

void RegisterStackingStockClasses(CRuntimeRegistry& reg);
