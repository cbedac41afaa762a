#pragma once

#include "document/DocumentRecord.h"
#include "kernel/TimerManager.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

// The document's databases and throughput recorder as the model archive carries them. They
// keep every stored field and write it back; reading order files, product masters and ship
// schedules and the figures of the throughput graph belong to their own classes' operations.

class COrderData;
class COrderInfo;
class COrderSection;
class CXmlDocument;

// The order files of the document, by the key they were read under, sorted by purpose and
// indexed for progress counting.
class COrderFileDB : public CObject, public CDocumentOwnedRecord
{
    DECLARE_SERIAL(COrderFileDB)
public:
    COrderFileDB() = default;
    ~COrderFileDB() override;
    COrderFileDB(const COrderFileDB&) = delete;
    COrderFileDB& operator=(const COrderFileDB&) = delete;

    void Serialize(CArchive& ar) override;
    void SetDocument(CQoremuDoc* pDocument) override { m_pDocument = pDocument; }
    void OnRunReset() override { Clear(); }
    void Clear();

    // Takes an order file under its FilePath and builds its progress maps; false (the file not
    // taken) when a file of that key or ID is registered already.
    bool RegisterOrderFile(COrderInfo* pInfo);
    // Reads an XML order file and registers it under its path. False, the database as it was,
    // when the file cannot be read or its contents fail (each fault shows its message).
    bool ReadOrderFile(const std::string& strPath);
    bool ReadOrderDocument(const CXmlDocument& document, const std::string& strPath);
    // Deletes the file registered under the key, with its progress maps and purpose entries.
    void RemoveOrderFile(const std::string& strKey);
    // Appends every file to the purpose list its Purpose names; other purposes are reported.
    void ClassifyByPurpose();

    COrderInfo* FindOrderInfo(const std::string& strKey) const;
    COrderInfo* FindOrderInfoByID(const std::string& strID) const;
    bool GetProcessCode(const std::string& strID, std::string& strCode) const;
    // The order list (of COrderData) in the file of that ID, or in the first file that has one
    // when the ID is empty; null when there is none.
    CObList* FindOrderList(const std::string& strID, const std::string& strListID) const;
    COrderSection* FindOrderSection(const std::string& strID, const std::string& strListID) const;
    bool CollectOpenLists(const std::string& strID, const std::string& strKind,
                          const std::string& strMaster, const std::string& strSub,
                          const std::string& strKubun, std::vector<std::string>& aListIDs) const;
    bool HasOpenPickingOrders(const std::string& strID, const std::string& strSub,
                              const std::string& strKind, int& nOpen) const;

    // A new list of copies of the list's lines, the done ones too only when bIncludeDone; null
    // when the list is not found. The caller hands it to the worker's list variable, which then
    // owns it: the order records know no variable table.
    CObList* CopyOrderList(const std::string& strID, const std::string& strListID,
                           bool bIncludeDone) const;
    bool SetOrderStatusByField(const std::string& strID, const std::string& strListID, bool bSet,
                               const std::string& strField, const std::string& strValue, int& nAny);
    void ReportOrderProgress(const COrderData& line, int& nDestinationComplete,
                             int& nRouteComplete);
    void RecordProgress(const std::string& strID, const std::string& strDestination,
                        const std::string& strRoute, const std::string& strProduct, int nQuantity);
    int IsDestinationComplete(const std::string& strID, const std::string& strDestination) const;
    int IsRouteComplete(const std::string& strID, const std::string& strRoute) const;

    // The two comma-separated exports, as the text of their files.
    std::string ExportSummaryCsv() const;
    std::string ExportDestMasterCsv(const std::string& strUserName,
                                    const std::string& strNow) const;

    CQoremuDoc* m_pDocument = nullptr;
    CMapStringToOb m_Files; // key text -> owned order file
    CMapStringToOb m_Index; // order-file ID -> owned tree of progress maps
    CObList m_InitializeFiles, m_ArrivalFiles, m_ShipmentFiles, m_InventoryFiles,
        m_OptionFiles; // not owning
    std::int32_t m_nVersion = 1;
};

// One product of the product master: per pack level (0 loose piece "bara", 1 inner box, 2 outer
// case) its size, volume, piece count, colour, form and four handling times. The product's name
// is the key the database holds it under.
class CProductMaster : public CObject
{
    DECLARE_SERIAL(CProductMaster)
public:
    CProductMaster() { Reset(); }

    void Serialize(CArchive& ar) override;

    // Every field to its default: zero sizes and times, one piece, white, no form.
    void Reset();
    virtual std::string GetCategory() const { return m_strCategory; }
    virtual void SetCategory(const std::string& strCategory) { m_strCategory = strCategory; }

    // Levels outside 0..2 are taken as the nearest one.
    int GetUnitCount(int nLevel) const { return Level(nLevel).m_nPieces; }
    void SetUnitCount(int nLevel, int nCount) { Level(nLevel).m_nPieces = nCount; }
    void GetUnitSize(int nLevel, float& fLength, float& fWidth, float& fHeight) const;
    void GetUnitSizeAndVolume(int nLevel, float& fLength, float& fWidth, float& fHeight,
                              float& fVolume) const;
    // Sets the size and marks the level defined.
    void SetUnitSize(int nLevel, float fLength, float fWidth, float fHeight);
    void SetUnitSizeAndVolume(int nLevel, float fLength, float fWidth, float fHeight,
                              float fVolume);
    float GetUnitVolume(int nLevel) const { return Level(nLevel).m_fVolume; }
    void SetUnitVolume(int nLevel, float fVolume) { Level(nLevel).m_fVolume = fVolume; }
    // Kinds: 0 pick, 1 check, 2 penalty, 3 assort; another kind reads 0 and writes nothing.
    float GetUnitTime(int nLevel, int nKind) const;
    void SetUnitTime(int nLevel, int nKind, float fTime);
    void GetUnitColor(int nLevel, float& fRed, float& fGreen, float& fBlue) const;
    void SetUnitColor(int nLevel, float fRed, float fGreen, float fBlue);
    int GetFormId(int nLevel) const { return Level(nLevel).m_nFormId; }
    void SetFormId(int nLevel, int nForm) { Level(nLevel).m_nFormId = nForm; }
    int GetFormParam(int nLevel) const { return Level(nLevel).m_nFormParam; }
    void SetFormParam(int nLevel, int nParam) { Level(nLevel).m_nFormParam = nParam; }
    std::string GetFormFilePath(int nLevel) const { return Level(nLevel).m_strFormFile; }
    void SetFormFilePath(int nLevel, const std::string& strPath)
    {
        Level(nLevel).m_strFormFile = strPath;
    }
    // Offset x, y, z, rotation x, y, z, scale x, y, z; a level without nine stored values
    // answers 0, 0, 0, 0, 0, 0, 1, 1, 1.
    void GetFormOffsets(int nLevel, float aOffsets[9]) const;
    void SetFormOffsets(int nLevel, const float aOffsets[9]);
    bool HasAnyLevel() const { return m_nDefinedLevels != 0; }
    // A piece quantity in whole units from the level down (outer, then inner, then loose);
    // left-over pieces are not reported. Counts below 1 divide as 1. Always true.
    bool SplitQuantity(int nQuantity, int nLevel, int& nBara, int& nInner, int& nOuter) const;

    struct CLevel
    {
        float m_fLength = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f, m_fVolume = 0.0f;
        float m_fPickTime = 0.0f, m_fAssortTime = 0.0f, m_fPenaltyTime = 0.0f, m_fCheckTime = 0.0f;
        std::int32_t m_nPieces = 1;
        float m_fRed = 1.0f, m_fGreen = 1.0f, m_fBlue = 1.0f;
        std::int32_t m_nFormId = 0;
        std::int32_t m_nFormParam = 0;
        std::string m_strFormFile;
        std::vector<float> m_aFormOffsets; // empty or nine
    };
    CLevel m_Levels[3];
    std::string m_strCategory;
    std::int32_t m_nDefinedLevels = 0; // not archived: a bit per level given a size
    std::int32_t m_nVersion = 4;

private:
    CLevel& Level(int nLevel) { return m_Levels[nLevel < 0 ? 0 : nLevel > 2 ? 2 : nLevel]; }
    const CLevel& Level(int nLevel) const
    {
        return m_Levels[nLevel < 0 ? 0 : nLevel > 2 ? 2 : nLevel];
    }
};

// A product code with two amounts (found and still missing, or a count and a second count). The
// records live in working lists only: the archived form holds nothing.
class CProductAmountInfo : public CObject
{
    DECLARE_SERIAL(CProductAmountInfo)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strProduct;
    std::int32_t m_nAmount = 0, m_nRemainder = 0;
};

class CProductMasterDB : public CObject, public CDocumentOwnedRecord
{
    DECLARE_SERIAL(CProductMasterDB)
public:
    CProductMasterDB() = default;
    ~CProductMasterDB() override;
    CProductMasterDB(const CProductMasterDB&) = delete;
    CProductMasterDB& operator=(const CProductMasterDB&) = delete;

    void Serialize(CArchive& ar) override;
    void SetDocument(CQoremuDoc* pDocument) override { m_pDocument = pDocument; }
    void OnRunReset() override { Clear(); }
    void Clear();

    // Gives the element the colour (Color1) and size of one unit of the product at the pack-unit
    // level (0 bara, 1 inner, 2 outer); a product not held takes the default product's unit.
    // False, and the element untouched, for an empty id, an empty database or when neither is
    // there (then after message 571).
    bool ApplyUnitLook(const std::string& strProductID, int nLevel, CGLElement* pElement) const;

    // ---- Look-ups ----
    // The product; for a name not held the default product, or, without one, none after
    // message 571. An empty database answers none silently.
    CProductMaster* FindProductMaster(const std::string& strName) const;
    bool Contains(const std::string& strName) const { return m_Products.Find(strName) != nullptr; }
    bool GetProductText(const std::string& strName, std::string& strText) const;
    int GetUnitCount(const std::string& strName, int nLevel) const;
    // "bara", "inner" or "outer" in any case; 0 for another text.
    int GetUnitCountByStyle(const std::string& strName, const std::string& strStyle) const;
    // The time of that kind (0 pick, 1 check, 2 penalty, 3 assort), plus the level's penalty
    // time when nAddPenalty is above 0.
    float GetUnitValue(const std::string& strName, int nLevel, int nKind, int nAddPenalty) const;
    float GetUnitVolume(const std::string& strName, int nLevel) const;
    bool SplitQuantity(const std::string& strName, int nLevel, int nQuantity, int& nBara,
                       int& nInner, int& nOuter) const;
    // Takes the product under its name; false (not taken) when the name is held already.
    bool AddProduct(const std::string& strName, CProductMaster* pProduct);
    // The colour a product without one gets: a fixed mix of the name's bytes.
    static void ProductColorFromName(const std::string& strName, float& fRed, float& fGreen,
                                     float& fBlue);

    // ---- Cartons and check times ----
    // A new carton of the product (not yet added to the document) with the levels of the
    // product, or of the default product for a name not held, and the requested code; none
    // when neither is there.
    CGLElement* CreateBoxOfCarton(const std::string& strName) const;
    // The check time of a carton, or the sum over a pallet of loose goods' cartons (those of
    // the filter's product when it is not empty); penalty times added when bAddPenalty is not 0.
    float GetLoadCheckTime(CGLElement* pLoad, const std::string& strFilter, int bAddPenalty) const;
    // Cartons of the order list's lines, one unit of the line's level at a time, appended to
    // aCartons: made anew, limited by what the pallet holds (Create), or taken off a pallet of
    // loose goods (Take). Stops at message 574 when the pallet runs short, keeping the cartons
    // made; message 575 when the order is not found (only for nDepth 0). False after a message.
    bool CreateCartonsForOrder(CGLElement* pPallet, const std::string& strFileID,
                               const std::string& strListID, std::vector<CGLElement*>& aCartons,
                               int nDepth = 0) const;
    bool TakeCartonsForOrder(CGLElement* pPallet, const std::string& strFileID,
                             const std::string& strListID, std::vector<CGLElement*>& aCartons,
                             int nDepth = 0) const;
    // The two master tables, as the texts of their files; rows sorted by product or category.
    // strModelCode is the document's model code, strNow the time of writing.
    std::string ExportProductMasterCsv(const std::string& strModelCode,
                                       const std::string& strNow) const;
    std::string ExportCategoryMasterCsv(const std::string& strModelCode,
                                        const std::string& strNow) const;

    // ---- Product-master files ----
    // Adds the products of an XML product-master file. True, and the loaded flag set, when it
    // was read completely; products read before a fault stay.
    bool ReadProductMasterFile(const std::string& strPath);
    bool ReadProductMasterDocument(const CXmlDocument& document);

    CQoremuDoc* m_pDocument = nullptr;
    CMapStringToOb m_Products;            // name -> owned CProductMaster
    CProductMaster* m_pDefault = nullptr; // one of the products, or none
    std::int32_t m_bLoaded = 0;
    std::int32_t m_nVersion = 2;
};

// One truck of the ship schedule.
class CTrackScheduleData : public CObject
{
    DECLARE_SERIAL(CTrackScheduleData)
public:
    CTrackScheduleData() = default;
    ~CTrackScheduleData() override;
    CTrackScheduleData(const CTrackScheduleData&) = delete;
    CTrackScheduleData& operator=(const CTrackScheduleData&) = delete;
    void Serialize(CArchive& ar) override;

    std::string m_strRoute, m_strId, m_strBerth;
    std::int32_t m_nFlags = 0;
    CDateTime m_ShipTime;
    std::vector<std::string> m_OrderFileIds;
    CMapStringToOb m_Slips; // route -> owned slip
    std::int32_t m_nVersion = 1;
};

class CTrackInfoDB : public CObject, public CDocumentOwnedRecord
{
    DECLARE_SERIAL(CTrackInfoDB)
public:
    CTrackInfoDB() = default;
    ~CTrackInfoDB() override;
    CTrackInfoDB(const CTrackInfoDB&) = delete;
    CTrackInfoDB& operator=(const CTrackInfoDB&) = delete;

    void Serialize(CArchive& ar) override;
    void SetDocument(CQoremuDoc* pDocument) override { m_pDocument = pDocument; }
    void OnRunReset() override { ClearSchedules(); }
    void ClearSchedules();

    // Adds the trucks of an XML ship-schedule file; a truck without a readable ShipTime leaves
    // at the default time. True when the file was read completely; trucks read before a fault
    // stay.
    bool ReadShipScheduleFile(const std::string& strPath, const CDateTime& defaultShipTime);
    bool ReadShipScheduleDocument(const CXmlDocument& document, const CDateTime& defaultShipTime);
    // Inserts the record (taking it) after the last one of the same or an earlier time.
    void AddSchedule(CTrackScheduleData* pSchedule);
    // Whether a truck not yet dispatched is due at the document's simulated time (constant
    // time: the earliest open truck is kept).
    bool HasDueSchedule() const;
    // Gives the due trucks berths from the free ones named (a truck with a berth of its own
    // waits for it), shows their routes at the berths and gives every job manager their order
    // files. The berths given out are taken out of the list (names the caller keeps); a name
    // listed more than once counts as one berth.
    void DispatchDueSchedules(std::vector<const std::string*>& aFree);
    // Books a shipped load's products against the slip of its first route; true, with the
    // berth, when that completes the truck.
    bool BookShippedLoad(CGLElement* pLoad, std::string& strBerth);
    bool BookShippedProduct(const std::string& strRoute, const std::string& strProduct,
                            int nQuantity, std::string& strBerth);
    CTrackScheduleData* FindScheduleByRoute(const std::string& strRoute) const;
    std::string GetBerthOfRoute(const std::string& strRoute) const;

    CQoremuDoc* m_pDocument = nullptr;
    std::vector<CTrackScheduleData*> m_Schedules; // owned, in ship-time order
    std::int32_t m_nVersion = 1;

private:
    void FindFirstOpen();
    std::size_t m_nFirstOpen = 0; // the first record not dispatched (the list's size: none)
};

// One entry of a receiving schedule: the data file that arrives and when.
class CInTrackScheduleInfo : public CObject
{
    DECLARE_SERIAL(CInTrackScheduleInfo)
public:
    CInTrackScheduleInfo() = default;
    CInTrackScheduleInfo(const CInTrackScheduleInfo& other) = default;
    CInTrackScheduleInfo& operator=(const CInTrackScheduleInfo&) = default;
    void Serialize(CArchive& ar) override;

    std::int32_t m_nNumber = 0;
    std::string m_strFolder, m_strFileName, m_strTimeText, m_strDateText;
    CDateTime m_Arrival;
    std::string m_strKey;
    std::int32_t m_nVersion = 4;
};

// A receiving record models may hold; nothing fills one.
class InTrackInfo : public CObject
{
    DECLARE_SERIAL(InTrackInfo)
public:
    void Serialize(CArchive& ar) override;

    std::int32_t m_nFirst = 0, m_nSecond = 0;
    std::string m_strText;
    std::int32_t m_nThird = 0;
};

class CThroughPutProductInfo : public CObject
{
    DECLARE_SERIAL(CThroughPutProductInfo)
public:
    void Serialize(CArchive& ar) override;
    std::int32_t m_nCount = 0;
    std::int32_t m_nVersion = 1;
};

class CThroughPutDeviceData : public CObject
{
    DECLARE_SERIAL(CThroughPutDeviceData)
public:
    CThroughPutDeviceData() = default;
    ~CThroughPutDeviceData() override;
    CThroughPutDeviceData(const CThroughPutDeviceData&) = delete;
    CThroughPutDeviceData& operator=(const CThroughPutDeviceData&) = delete;
    void Serialize(CArchive& ar) override;

    // Figure kinds: 1 load count, 2 effective load count, 3 loose-piece count, 4 delivery
    // efficiency, 5 effective delivery efficiency; any other kind reads 0.
    double GetFigure(int nKind) const;
    std::int32_t GetProductCount(const std::string& strProduct) const; // 0 when absent

    std::vector<double> m_aReals = std::vector<double>(5, 0.0);
    std::vector<std::uint32_t> m_aCounters = std::vector<std::uint32_t>(3, 0u);
    CMapStringToOb m_Products; // product name -> owned CThroughPutProductInfo
    std::int32_t m_nVersion = 1;
};

class CThroughPutData : public CObject
{
    DECLARE_SERIAL(CThroughPutData)
public:
    CThroughPutData() = default;
    ~CThroughPutData() override;
    CThroughPutData(const CThroughPutData&) = delete;
    CThroughPutData& operator=(const CThroughPutData&) = delete;
    void Serialize(CArchive& ar) override;

    // With a name, that device's figure (0 when the record lacks it); with an empty name the
    // largest figure over the record's devices, each cut to an integer, from -1.
    double GetValue(int nKind, const std::string& strDevice) const;

    CObject* m_pOwner = nullptr; // never set; stored as no object
    CDateTime m_Time;
    CMapStringToOb m_Devices; // device name -> owned CThroughPutDeviceData
    std::int32_t m_nVersion = 1;
};

class CThroughPutRecorder : public CObject, public CDocumentOwnedRecord
{
    DECLARE_SERIAL(CThroughPutRecorder)
public:
    CThroughPutRecorder();
    ~CThroughPutRecorder() override;
    CThroughPutRecorder(const CThroughPutRecorder&) = delete;
    CThroughPutRecorder& operator=(const CThroughPutRecorder&) = delete;

    void Serialize(CArchive& ar) override;
    void SetDocument(CQoremuDoc* pDocument) override { m_pDocument = pDocument; }
    void OnRunReset() override { Reset(); }
    bool WriteCsvExport(const std::string& strPath) override;

    // Queries of the throughput graph.
    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
    // 0 for a name the recorder does not know; else the largest value over the records, from 0.
    double GetMaxForDevice(int nKind, const std::string& strDevice) const;
    // -1 for an empty list; else the largest GetMaxForDevice over the names, from -1.
    double GetMaxForDevices(int nKind, const std::vector<std::string>& names) const;
    // One value per record, in record order.
    void GetSeries(int nKind, const std::string& strDevice, std::vector<double>& aValues) const;

    // The interval timer rearmed and started, then everything cleared.
    void Reset();
    void Clear(); // device names, records and the current record
    // Called every sub-step; no operation adds records yet, so it has nothing to do.
    void OnSubStep(double /*dSubStep*/) {}
    // The comma-separated export: one block per device name, each opened by the header line.
    std::string ExportCsv() const;

    CQoremuDoc* m_pDocument = nullptr;
    std::int32_t m_nFlag = 1;
    CThroughPutData* m_pCurrent = nullptr; // owned
    CTimer m_Timer{300.0};
    std::vector<std::string> m_DeviceNames;
    std::vector<CThroughPutData*> m_Records; // owned, in time order
    std::int32_t m_nVersion = 1;
};

// The file names the master-table exports propose.
inline constexpr const char* PRODUCT_MASTER_CSV_NAME = "ProductMaster.csv";
inline constexpr const char* CATEGORY_MASTER_CSV_NAME = "CategoryMaster.csv";

// Registers the record classes above (called from the folder's RegisterDataClasses).
void RegisterDataRecordClasses(CRuntimeRegistry& reg);
