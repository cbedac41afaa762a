#pragma once

#include "devices/storage/StockPalletInfo.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGLStock;
class CGLCrane;
class CGLMultiCrane;
class CGLKarioki;
class CGLLinearTrackSystem;
class COrderData;
class COrderSection;
class CProgressWindow;
class CObList;

// The manager of the initial inventory. Its storage devices are the elements linked to it under
// "ControlConnect1", in link order: stocks, stacker cranes (and multi-cranes), temporary
// placement stations and linear track systems. It reads an inventory data file (one pallet a
// line), builds each pallet and its loads and stores them in the cells the lines name. It also
// answers the location questions of the instruction commands by asking its devices in turn.
class CGLStockPalletManager : public CGLElement
{
    DECLARE_SERIAL(CGLStockPalletManager)
public:
    CGLStockPalletManager();
    ~CGLStockPalletManager() override;

    // ---- Element ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override; // popup 9 of the devices' menu 455
    CGLElement* Create() override;   // no duplicates of a manager
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    // Both yes/no queries of the layout tools answer yes for a manager.
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; }
    void ExecuteCommand(CMessage* pMessage) override;
    // The load the SetZaiko commands prepared runs after the step that closed the file, or,
    // while the run is stopped, before the next frame is drawn.
    bool WantsPostStepUpdate() override { return true; }
    void AfterStepUpdate(float fDt) override;
    void BeforeStoppedRedraw() override;
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    bool GetLocationName(const std::string& strProduct, const std::string& strKind, int nNeed,
                         std::string& strOut) override;

    // ---- Own settings ----
    virtual void ValidatePalletSize();
    using CGLElement::GetDataFileName;
    virtual std::string GetDataFileName() { return m_strDataFileName; }
    virtual void SetDataFileName(const std::string& str) { m_strDataFileName = str; }
    virtual float GetPalletLength() { return m_fPalletLength; }
    virtual void SetPalletLength(float f) { m_fPalletLength = f; }
    virtual float GetPalletHeight() { return m_fPalletHeight; }
    virtual void SetPalletHeight(float f) { m_fPalletHeight = f; }
    virtual float GetPalletWidth() { return m_fPalletWidth; }
    virtual void SetPalletWidth(float f) { m_fPalletWidth = f; }
    virtual int GetAreaKubun() { return m_nAreaKubun; }
    virtual void SetAreaKubun(int n) { m_nAreaKubun = n; }
    virtual float ParseFloat(const std::string& str);
    virtual std::string FormatFloat(float f);
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    int GetFitPalletToCell() const { return m_bFitPalletToCell; }
    void SetFitPalletToCell(int b) { m_bFitPalletToCell = b; }
    float GetPalletAngle() const { return m_fPalletAngle; }
    void SetPalletAngle(float f) { m_fPalletAngle = f; }
    void SetSwitches(int nPalletVisible, int nMissingProduct, int nVirtualStock)
    {
        m_nPalletVisibleSwitch = nPalletVisible;
        m_nMissingProductSwitch = nMissingProduct;
        m_nVirtualStockSwitch = nVirtualStock;
    }
    void SetUnitColors(const float aOuter[3], const float aInner[3], const float aLoose[3]);
    bool IsLoadPending() const { return m_bLoadPending != 0; }
    const std::string& GetTempFileName() const { return m_strTempFileName; }

    // ---- Data file ----
    // Key "DataFile" (exactly): the file becomes DataFileName and is loaded; other keys do nothing.
    void SetDataFile(const std::string& strKey, const std::string& strValue);
    // The element's data-file setter (key, file) reaches the manager as SetDataFile.
    void GetDataFileName(const std::string& strKey, const std::string& strValue) override
    {
        SetDataFile(strKey, strValue);
    }
    // Reads the file and fills the devices (emptied first); with AreaKubun 1 only those of the
    // first line's area. False when the file could not be read or a fill failed.
    bool ReloadDataFile();
    // Reads DataFileName into the record list; "*.dat" and an empty name read nothing.
    bool LoadRecords();
    // The lines of a data file's text (CP932 or UTF-8) make the record list. False at the first
    // line with a wrong field count (message 509); the records before it stay.
    bool ReadRecordText(const std::string& strBytes);
    const std::vector<std::unique_ptr<CGLStockPalletInfo>>& GetRecords() const { return m_Records; }
    void ClearRecords() { m_Records.clear(); }

    // ---- Filling ----
    bool FillAllTargets(bool bReset);
    bool FillArea(const std::string& strArea);
    bool FillStock(CGLStock* pStock, bool bReset);
    bool FillCrane(CGLCrane* pCrane, bool bReset);
    bool FillMultiCrane(CGLMultiCrane* pCrane, bool bReset);
    bool FillStation(CGLKarioki* pStation, bool bReset);
    bool FillTrackSystem(CGLLinearTrackSystem* pSystem, bool bReset);

    // ---- Building the pallets of the records ----
    CGLElement* BuildRecordPallet(const CGLCranePalletInfo& record, CGLCrane* pCrane,
                                  CGLStock* pStorage, bool& bFound);
    CGLElement* BuildStockRecordPallet(const CGLStockPalletInfo& record);
    // Removes a pallet that found no cell, with its units (bInModel: the model holds it).
    void DiscardPallet(CGLElement* pPallet, bool bInModel);

    // ---- Location services ----
    // The first linked element of the area that holds the cell; null when none does.
    CGLElement* FindStorageWithCell(const std::string& strArea, int nBank, int nBay, int nLevel);
    // The first linked stock of the area (any area when strArea is empty) that finds and
    // reserves an empty cell (CGLStock::FindEmptyCellInRacks in mode nMode; non-zero bank, bay
    // and level restrict the search). The cell goes into the three numbers and, when strArea
    // was empty, the stock's area into strArea; null when no stock finds one.
    CGLStock* FindStockWithEmptyCell(std::string& strArea, int& nBank, int& nBay, int& nLevel,
                                     int nMode);
    // Releases the cell's reservation in the first linked stock of the area that holds one.
    bool CancelStockReservation(const std::string& strArea, int nBank, int nBay, int nLevel);
    // The location text of the first cell that holds nCount of the product (extension: its
    // kind), asked of the racks of the linked stocks in link order; false with an empty text
    // when none does.
    bool FindProductLocation(const std::string& strProduct, const std::string& strExtension,
                             int nCount, std::string& strLocation);
    // Appends every linked stock.
    void CollectConnectedStocks(std::vector<CGLStock*>& list);
    // The location master lines of the stocks, cranes and linear track systems linked as
    // ControlConnect1, in link order, each under this manager's name: the master file's rows
    // (nMode 1, with the warehouse code and the file's one time stamp) or its plain text lines.
    void ExportLocationMaster(std::string& strOut, int nMode, const std::string& strWarehouseCode,
                              const std::string& strStamp);

    // One inventory row per stored load of the stocks, cranes and linear track systems linked as
    // ControlConnect1, in link order (fourteen texts: product, extension, quantity, the four
    // location parts, the device, bar code, destination, assort code, route, option, style).
    // False when none was added.
    bool CollectInventoryRows(std::vector<std::vector<std::string>>& rows);

    // ---- Order lines ----
    // The stock lines of an order file, list by list in the order of the keys: each line is
    // placed into the linked device that holds its location.
    // A progress window, when given, advances one step per line.
    void SetInventoryFromOrderLines(const std::vector<std::string>& keys,
                                    const std::map<std::string, const CObList*>& lines,
                                    CProgressWindow* pProgress = nullptr);
    // -1 when the document's order-file database holds a file under the key, else 0.
    int IsKnownOrderFile(const std::string& strKey);
    // An order scheduler hands its order files over here: a known file is taken and done at
    // once (its stock lines are placed by the simulation definition), an unknown one refused.
    int GetBatchNo(const std::string& strKey) override { return IsKnownOrderFile(strKey); }
    // The initial stock of an InitializeSection of a simulation definition: its order lists
    // are placed into the linked devices.
    virtual void ApplyInitializeSection(const COrderSection& section,
                                        CProgressWindow* pProgress = nullptr);

private:
    struct SUnitTable;
    template <typename F> void ForEachTarget(F&& f);
    // Calls fill(record, side) for each crane record of the area whose bank is side 1 or 2 of the
    // nCount banks from nFirst; false from fill stops the walk and answers false.
    template <typename F>
    bool ForEachTwoSideRecord(const std::string& strArea, int nFirst, int nCount, F&& fill);
    void Trace(const std::string& strText, int nKind);
    CGLElement* CreateRecordPallet(const CGLStockPalletInfo& record);
    CGLElement* NewUnit(int nKind, const std::string& strBarCode, float l, float w, float h,
                        const float aColor[3]);
    bool AddUnitTo(CGLElement* pContainer, CGLElement* pUnit);
    void MarkContainer(CGLElement* pUnit, const CGLCranePalletInfo& record);
    bool FillOuterUnits(CGLElement* pPallet, const CGLCranePalletInfo& record);
    bool FillInnerUnits(CGLElement* pContainer, const SUnitTable& table,
                        const CGLCranePalletInfo& record, int n);
    bool FillLooseUnits(CGLElement* pContainer, const SUnitTable& table,
                        const CGLCranePalletInfo& record, int m);
    void SetCartonData(CGLElement* pCarton, const SUnitTable& table,
                       const CGLCranePalletInfo& record, int m, const char* pszPackUnit);
    void RaisePalletID(const std::string& strID);
    bool PlaceOrderLine(CGLElement* pTarget, const COrderData& line, const std::string& strArea,
                        int nBank, int nBay, int nLevel);
    void PlaceCagePallet(CGLElement* pTarget, const COrderData& line, int nBank, int nBay,
                         int nLevel);
    void RunPendingLoad();
    void CloseTempFile(bool bRemove);

    int m_nPalletVisibleSwitch = 0;
    int m_nMissingProductSwitch = 0;
    int m_nVirtualStockSwitch = 0;
    int m_bFitPalletToCell = 0;
    int m_nVersion = 5;
    std::string m_strDataFileName = "*.dat";
    int m_nAreaKubun = 0;
    std::string m_strTempFileName;
    std::FILE* m_pTempFile = nullptr;
    int m_bLoadPending = 0;
    float m_fPalletHeight = 1.0f;
    float m_fPalletLength = 1.0f;
    float m_fPalletWidth = 1.0f;
    float m_fPalletAngle = 0.0f;
    float m_aOuterColor[3] = {0.7f, 0.8f, 0.0f};
    float m_aInnerColor[3] = {0.7f, 0.8f, 0.0f};
    float m_aLooseColor[3] = {0.7f, 0.8f, 0.0f};
    std::vector<std::unique_ptr<CGLStockPalletInfo>> m_Records;
    int m_nUnitsLeft = 0; // units the pallet being built may still get
};

// Calls f on each element linked under "ControlConnect1", in link order, until f answers true.
template <typename F> void CGLStockPalletManager::ForEachTarget(F&& f)
{
    const std::string& strLink = ControlConnectName(1);
    for (const CLinkInfo* pLink : m_ConnectionList)
        if (pLink != nullptr && pLink->m_pElement != nullptr && pLink->m_strName == strLink &&
            f(pLink->m_pElement))
            return;
}

// The location text of the load with the bar code, answered by the stock pallet manager of that
// name in the element's document; false (empty text) without such a manager.
bool FindStockPalletLocation(CGLElement* pElement, const std::string& strManager,
                             const std::string& strBarCode, std::string& strOut);
