#pragma once

#include "elements/GLElement.h"

#include <string>

class CTobrelBox;
class CTobrelDummyBox;
class CTobrelPallet;
struct CTobrelProduct;

// One entry of a product for the stock product source: its batch, area, truck, store and slip
// number, and its case count.
struct CStockProductEntry
{
    std::string m_strBatch, m_strArea, m_strTruck, m_strStore, m_strSlipNo;
    int m_nCases = 0;
};

// A source of the customer's line holding customer boxes and pallets, released first in first
// out at a rate of cases per hour (a box one case, a pallet its case total), each only once the
// shipping controller related to the source has reached the load's batch. Entries of a product
// become boxes (box and case mode) or dummy boxes stacked on pallets of a fixed capacity
// (pallet mode). The source is drawn in the colour of its current batch.
class CGLStockProductSource : public CGLElement
{
    DECLARE_SERIAL(CGLStockProductSource)
public:
    CGLStockProductSource();
    ~CGLStockProductSource() override;
    CGLStockProductSource(const CGLStockProductSource&) = delete;
    CGLStockProductSource& operator=(const CGLStockProductSource&) = delete;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int ResetForRun() override; // elapsed 0; the held loads, skip count and batch stay
    virtual bool IsBatchReleased();
    // -1 on failure; 0 in box and case mode; in pallet mode the free places of the open pallet.
    virtual int AddEntry(const std::string& strProduct, const CStockProductEntry& entry);
    virtual void FlushPallet();
    virtual void WatchHeadLoad();
    // The open pallet is in the model but held in no list: the document's run reset, or a user
    // deleting it, takes it out, and the source must not keep pointing at it.
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // Drawing
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Archive, copy, properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Copy(CGLElement* pTarget) override;
    CGLElement* Create() override; // the duplicate command: not offered for this source
    void AddClassProperties(CPropertyList& list) override;
    int InitializeDeviceLink() override { return 1; } // settings applied: nothing to redo

    // ---- Settings ----
    int GetFloorNo() const { return m_nFloorNo; }
    virtual int GetAreaNo() { return m_nAreaNo; }
    virtual int GetLevelNo() { return m_nLevelNo; }
    virtual int GetEntryNo() { return m_nEntryNo; }
    void SetNumbers(int nFloor, int nArea, int nLevel, int nEntry);
    virtual int GetReservedSetting() { return m_nReservedSetting; }
    virtual void SetReservedSetting(int n) { m_nReservedSetting = n; }
    virtual std::string GetBatchText() { return m_strCurrentBatch; }
    virtual void SetBatchText(const std::string& str) { m_strCurrentBatch = str; }
    virtual int GetMode() { return m_nMode; }
    virtual void SetMode(int n) { m_nMode = n; }
    int GetRate() const { return m_nRate; }
    // Cases per hour; the interval becomes 3600 / rate whole seconds. A rate of 0 or less
    // releases nothing and leaves the interval.
    void SetRate(int n);
    float GetInterval() const { return m_fInterval; }
    void SetPalletCapacity(int n) { m_nPalletCapacity = n; }
    void SetBoxDestination(const std::string& str) { m_strBoxDestination = str; }
    template <int I> float GetBatchColor() { return m_aBatchColor[I]; }
    template <int I> void SetBatchColor(float f) { m_aBatchColor[I] = f; }
    // The colour the source is drawn in (red, green, blue).
    void GetDrawColor(float& r, float& g, float& b) const;

    // ---- State (tests) ----
    CTobrelPallet* GetOpenPallet() const { return m_pOpenPallet; }
    const std::string& GetWatchedLoad() const { return m_strWatchedLoad; }
    const std::string& GetLastEntryTrace() const { return m_strLastEntryTrace; }
    int GetSkipCount() const { return m_nSkipCount; }

private:
    CTobrelBox* MakeBox(const CTobrelProduct& product, const CStockProductEntry& entry,
                        int nQuantity);
    CTobrelDummyBox* MakeDummyBox(const CTobrelProduct& product, const CStockProductEntry& entry,
                                  int nCount);
    CTobrelPallet* MakePallet();
    std::string BoxNamePrefix(const std::string& strCode) const;
    void ReleaseOpenPallet();

    int m_nVersion = 1;
    int m_nReservedSetting = 1;
    int m_nMode = 1; // 2 pallet, 1 case, other box
    int m_nFloorNo = 1, m_nAreaNo = 1, m_nLevelNo = 1, m_nEntryNo = 1;
    int m_nPalletCapacity = 12;
    int m_nReserved = 0;
    int m_nRate = 300;         // cases per hour
    int m_nSkipCount = 0;      // intervals still to wait; not stored
    float m_fElapsed = 0.0f;   // s
    float m_fInterval = 12.0f; // s
    float m_aBatchColor[21] = {0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0.5f, 0, 1, 1, 0, 1, 0, 0};
    float m_fPalletLength = 0.5f, m_fPalletHeight = 0.4f, m_fPalletWidth = 0.4f; // m
    float m_fPalletColor[3] = {0.4f, 0.8f, 0.3f};
    float m_fPalletForm = 3.0f;
    std::string m_strBoxBarCode = "barcode001";
    std::string m_strCurrentBatch = "0";
    std::string m_strBoxDestination, m_strCurrentStore;
    std::string m_strWatchedLoad;           // not stored
    std::string m_strLastEntryTrace;        // not stored
    CTobrelPallet* m_pOpenPallet = nullptr; // in the model, not yet held
};
