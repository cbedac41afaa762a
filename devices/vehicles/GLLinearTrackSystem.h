#pragma once

#include "devices/vehicles/TobrelAutoWH.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class CGLLinearTrack;
class CGLReserver;
class CMessage;
class CMessageParam;
class CRackSpanArray;
class CSpanCapacityRule;

// A linear track system: two rows of pallet racks face each other across an aisle, each row
// divided into spans of cells on several levels; on every level a rail shuttle
// (CGLLinearTrack, a child of the system) carries pallets between the cells and the in/out
// sections of up to four points. The system owns the rack geometry, the placement table of its
// shuttles and point sections, the lists of stored pallets and the span array that decides
// where a pallet fits. It takes shipping work, ships on its own in AutoMode, and answers the
// shuttles' and sections' questions about the racks. Banks are counted locally from 1 (bank 1
// at -RackSeparation/2); the first bank setting gives their global numbers.
class CGLLinearTrackSystem : public CTobrelAutoWH
{
    DECLARE_SERIAL(CGLLinearTrackSystem)
public:
    static constexpr int MAX_LEVELS = 60;
    // The most spans, and cells of a span, a record holds: more is taken for a damaged file.
    static constexpr int MAX_SPAN_COUNT = 10000;
    static constexpr int POINTS = 4;
    enum : int
    {
        POINT_UNUSED = 0,
        POINT_STORING = 1,
        POINT_SHIPPING = 2,
    };
    struct SPoint
    {
        int nMode = POINT_UNUSED;
        int nBank = 1;
        int nSpan = 0;   // 1-based span the point occupies; 0 none
        int bFarEnd = 0; // the sections stand at the far end of the span
        int nCellCount = 1;
    };

    CGLLinearTrackSystem();
    CGLLinearTrackSystem(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument);
    ~CGLLinearTrackSystem() override;

    // Archive, properties, type defaults
    void Serialize(CArchive& ar) override;
    // Once the whole model is read: the levels of the reservers whose loads are on their way.
    void AfterLoad() override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    // After the device parameters were read back: the bay count follows the span counts.
    void OnParametersChanged() override;

    // Simulation
    int ResetForRun() override;
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Undo: a shuttle answers PLACE_TRACK with its level index (and, plus LEVEL_STRIDE times
    // one more than it, the second level it serves), a point section PLACE_SECTION with point
    // x LEVEL_STRIDE + level index; putting them back restores the level tables. The base's
    // own kinds (0-5) keep their meaning for everything else.
    enum : int
    {
        PLACE_TRACK = 6,
        PLACE_SECTION = 7,
        PLACE_SHIPPING = 8, // and 9: the loads of the two shipping lists
        LEVEL_STRIDE = 64,
    };
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int AddBox(CGLElement*) override { return 0; }
    // The layout generators' hooks: the system keeps its geometry in its own settings, so there
    // is nothing to rebuild, and that is a success.
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; }
    // Loads enter through the point sections, never onto the system itself: no room.
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; }
    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes it over
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }

    // Drawing: reads the model only
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Text commands
    void ExecuteCommand(CMessage* pMessage) override; // takes it over
    void AnswerGetValue(CMessage* pMessage);          // takes it over
    void AnswerSetValue(CMessage* pMessage);          // takes it over
    // Sends a report to every subscriber of the event; 1 when any matched.
    int ReportEvent(const std::string& strEvent, CGLElement* pLoad);
    int GetReportCount() const { return static_cast<int>(m_Reports.size()); }
    int GetUpdateCount() const { return static_cast<int>(m_Updates.size()); }

    // ---- Layout ----
    SPoint& Point(int i) { return m_Points[i]; }
    const SPoint& Point(int i) const { return m_Points[i]; }
    // Places a shuttle at a level (1-based) and makes this system its parent.
    void AttachTrack(CGLLinearTrack* pTrack, int nLevel);
    // Puts a section into point i at a level (1-based).
    void AttachPointSection(int nPoint, int nLevel, CGLElement* pSection);
    CGLLinearTrack* GetPlacedTrack(int nLevel) const;
    CGLLinearTrack* GetServingTrack(int nLevel) const;
    CGLElement* GetPointSection(int nPoint, int nLevel) const;
    // Places a shuttle on the first level without one; 0 when every level has one.
    int AttachTrack(CGLLinearTrack* pTrack);
    // Puts a section into the first free level of the first point of that kind (1 storing,
    // 2 shipping), placed at the point's end of its span; 0 when none is free.
    int AttachPointSectionOfKind(CGLElement* pSection, int nKind);
    int HasFreePointLevel(int nKind) const;
    // The document's section commands: an output section goes to a shipping point, an input
    // section to a storing point, a cell section by its mode (non-zero shipping); 0 when no
    // point of that kind has a free level.
    int AttachOutputSection(CGLElement* pSection) override
    {
        return AttachPointSectionOfKind(pSection, POINT_SHIPPING);
    }
    int AttachInputSection(CGLElement* pSection) override
    {
        return AttachPointSectionOfKind(pSection, POINT_STORING);
    }
    int AttachIOSection(CGLElement* pSection) override;
    // ---- Reservers behind the points ----
    // A new cell section of the point at the level index, placed and in the point table.
    CGLElement* CreatePointSection(int nPoint, int nLevelIndex);
    // A new section handed to the reserver: an output one for side 1, an input one otherwise.
    CGLElement* CreateReserverSection(CGLReserver* pReserver, int nSide);
    // True when the point is unused or a reserver stands behind its sections; a section linked
    // to anything else leaves the model.
    bool CheckPointReserver(int nPoint);
    // Fills the point's levels with sections, places the reserver behind them and links each
    // level to a new section of the reserver (one more on its other side).
    void BuildPointReserver(int nPoint, CGLReserver* pReserver);
    // A reserver made and built for every point without one; how many were made.
    int ConnectNewReservers();
    void PlacePointSection(CGLElement* pSection, int nPoint, int nLevelIndex);
    void UpdateServingTracks();
    // The section of that name (point and level index -1 search everywhere); traced when none.
    CGLElement* FindPointSection(const std::string& strName, int* pPoint, int* pLevelIndex);
    void RebuildRackArray();
    CRackSpanArray* GetRackArray() const { return m_pRack; }

    // ---- Stock ----
    const CElementList& GetRackList(int nBank) const
    {
        return nBank == 1 ? m_WorkList : m_WorkList2;
    }
    const CElementList& GetShippingList(int nBank) const { return m_Shipping[nBank == 1 ? 0 : 1]; }
    const std::vector<CMessage*>& GetShipWorkList() const { return m_ShipWorkList; }
    int AddToRack1(CGLElement* pLoad);
    int AddToRack2(CGLElement* pLoad);
    // Removes every stored and shipping pallet from the model (at once, or at the step's end).
    void ClearRacks(int bNow);
    float GetFillPercent() override;
    // Empties the racks and fills them from a stock file (item code, count, bank, bay, level
    // by TAB); 1 when the file was read to its end.
    int ReadStockFile(const std::string& strPath) override;
    int ReadStockLine(const std::string& strLine);
    // The lines of a stock file's text; a bad line is traced and the reading goes on.
    void ReadStockText(const std::string& strBytes);
    // The cells as other elements address them, by global bank: storing a load in the cell's
    // rack, the cell test (bay and level 0 included) and the cell size of the system's area,
    // the same for every cell.
    int StoreAtCell(CGLElement* pLoad, int nGlobalBank, int nBay, int nLevel) override;
    bool IsValidCell(int nGlobalBank, int nBay, int nLevel) override;
    bool GetCellSize(const std::string& strArea, int nGlobalBank, int nBay, int nLevel,
                     float& fLength, float& fWidth, float& fHeight) override;
    // The load at a cell of the area; with a mask, none when any of its bits is set on the load,
    // else the bits are set.
    CGLElement* FindCellObject(const std::string& strArea, int nGlobalBank, int nBay, int nLevel,
                               int nMask) override;
    int ClaimCell(const std::string& strArea, int nGlobalBank, int nBay, int nLevel, int bReserve);
    int FindPalletByBarCode(const std::string& strBarCode, std::string* pArea, int* pGlobalBank,
                            int* pBay, int* pLevel, int bReserve);
    // "bank-bay-level" (local banks) of every stored pallet of the group, bank 1's list first.
    void BuildLocationNameList(const std::string& strGroup, std::vector<std::string>& list);
    // The pieces of the product on unreserved pallets (destination and route filters as the
    // cranes'), each location "area-bank-bay-level" (global banks) listed once.
    int CountProduct(const std::string& strProduct, const std::string& strDestination,
                     const std::string& strRoute, std::vector<std::string>& list);
    // One line per cell (two forms by mode) for the stock pallet manager's location export.
    void WriteLocationLines(const std::string& strManager, std::string& strOut, int nMode);
    // The same with the time stamp the whole export writes on each of its lines.
    void WriteLocationLines(const std::string& strManager, std::string& strOut, int nMode,
                            const std::string& strNow);
    int GetLocationFlags() const { return m_nLocationFlags; }
    // The level index (0-based) of the cell given to a load a reserver sends on; -1 for none.
    virtual int AssignCellForReserver(CGLElement* pReserver, CGLElement* pLoad);
    CGLElement* GetLoadAtGlobal(int nGlobalBank, int nBay, int nLevel);
    // The stock rows of every stored load, cell by cell (bank, bay, level), each completed with
    // the job area, its global bank, bay and level; true when any load gave rows.
    bool CollectLoadRecords(std::vector<std::vector<std::string>>& rows);

    // ---- Shipping ----
    // -1 the work can never start here, 0 not now, 1 started.
    int ShipPallet(CMessage* pWork, CGLElement* pPallet);
    CGLElement* FindPalletByCode(const std::string& strCode, int nCount);
    // The pieces of the customer pallet FindPalletByCode chooses; 0 when none.
    int GetStockCount(const std::string& strCode, int nLeast) override;
    int TakeQueueTurn(CGLElement* pLoad);
    // Whether the load stands in a rack, on a shuttle or in a section of this system.
    bool IsHeldHere(const CGLElement* pLoad) const;
    int IsLevelTrackIdle(int nLevel);
    int IsSectionAwaited(const std::string& strName);
    int IsStoringSectionNearEnd(CGLElement* pElement);

    // ---- Services of the shuttles (levels from 1) ----
    // A stored or shipping load by name; null when none.
    virtual CGLElement* FindPalletByName(const std::string& strName);
    // The load of that name waiting in the in/out point of the level.
    virtual CGLElement* FindLoadInPointSection(int nLevel, const std::string& strPoint,
                                               const std::string& strLoad);
    // A free cell for the load on the level: 1 with bank and bay, 0 when none.
    virtual int FindPlaceForLoad(CGLElement* pLoad, int nLevel, int* pBank, int* pBay);
    virtual int IsPointSectionLoaded(int nLevel, const std::string& strPoint);
    // Takes the front load of the point; null when it holds none.
    virtual CGLElement* TakeFromPointSection(int nLevel, const std::string& strPoint);
    // Takes a stored load out of its rack; null when it is not stored.
    virtual CGLElement* TakeFromRack(CGLElement* pLoad);
    // Rail position of a load in its cell (the element's own load-offset query stays visible).
    using CGLElement::GetLoadOffset;
    virtual float GetLoadOffset(CGLElement* pLoad, int nBank, int nBay, int nLevel);
    // Rail position of the point and, through pSide, the rack side (1 or 2) it stands on.
    virtual float GetPointSectionPosition(int nLevel, const std::string& strPoint, int* pSide);
    virtual float GetPointRoom(CGLElement* pLoad, int nLevel, const std::string& strPoint);
    // 1 when the point took the load.
    virtual int PutToPointSection(CGLElement* pLoad, int nLevel, const std::string& strPoint);
    // 1 when the load was stored at its own cell or one the store strategy found.
    virtual int StoreInRack(CGLElement* pLoad);
    // Puts back into the racks the loads taken for shipping on the level.
    virtual void ReturnTakenPallets(int nLevel);
    // A shuttle with two platforms now serves the level: another shuttle of that level goes.
    virtual void RemoveDisplacedTrack(int nLevel, CGLElement* pTrack);
    // The level lost its second-platform shuttle.
    virtual void OnTrackModeChanged(int nLevel);
    // Whether the reserver behind the points of a side (0 storing, 1 shipping) has a port of
    // that name on that side; an empty name asks for any port.
    int HasReserverPort(const std::string& strName, int nSide);
    // The first port of the reserver behind the points of a side, the points tried in order
    // until one gives a port (the system's default output for side 1); none otherwise.
    CGLElement* FindReserverPort(int nSide);

    // ---- Settings ----
    float GetTrackSpeed() const { return m_fTrackSpeed; }
    void SetTrackSpeed(float f) { m_fTrackSpeed = f; }
    float GetCellLength() const { return m_fCellLength; }
    void SetCellLength(float f) { m_fCellLength = f; }
    float GetCellHeight() const { return m_fCellHeight; }
    void SetCellHeight(float f) { m_fCellHeight = f; }
    float GetCellWidth() const { return m_fCellWidth; }
    void SetCellWidth(float f) { m_fCellWidth = f; }
    float GetRackSeparation() const { return m_fRackSeparation; }
    void SetRackSeparation(float f) { m_fRackSeparation = f; }
    float GetBarDiameter() const { return m_fBarDiameter; }
    void SetBarDiameter(float f) { m_fBarDiameter = f; }
    float GetFirstLevelHeight() const { return m_fFirstLevelHeight; }
    void SetFirstLevelHeight(float f) { m_fFirstLevelHeight = f; }
    float GetDoryLength() const { return m_fDoryLength; }
    void SetDoryLength(float f) { m_fDoryLength = f; }
    float GetDoryHeight() const { return m_fDoryHeight; }
    void SetDoryHeight(float f) { m_fDoryHeight = f; }
    float GetDoryWidth() const { return m_fDoryWidth; }
    void SetDoryWidth(float f) { m_fDoryWidth = f; }
    float GetDoryPlatformLength() const { return m_fDoryPlatformLength; }
    void SetDoryPlatformLength(float f) { m_fDoryPlatformLength = f; }
    float GetRailLength() const { return m_fRailLength; }
    void SetRailLength(float f) { m_fRailLength = f; }
    float GetRailBarHeight() const { return m_fRailBarHeight; }
    void SetRailBarHeight(float f) { m_fRailBarHeight = f; }
    float GetRailBarWidth() const { return m_fRailBarWidth; }
    void SetRailBarWidth(float f) { m_fRailBarWidth = f; }
    float GetRailWidth() const { return m_fRailWidth; }
    void SetRailWidth(float f) { m_fRailWidth = f; }
    float GetRailPosition() const { return m_fRailPosition; }
    void SetRailPosition(float f) { m_fRailPosition = f; }
    float GetRailLevelPosition() const { return m_fRailLevelPosition; }
    void SetRailLevelPosition(float f) { m_fRailLevelPosition = f; }
    float GetDoryTakeTime() const { return m_fDoryTakeTime; }
    void SetDoryTakeTime(float f) { m_fDoryTakeTime = f; }
    float GetDoryPutTime() const { return m_fDoryPutTime; }
    void SetDoryPutTime(float f) { m_fDoryPutTime = f; }
    float GetShippingStartTime() const { return m_fShippingStartTime; }
    void SetShippingStartTime(float f) { m_fShippingStartTime = f; }
    float GetShippingInterval() const { return m_fShippingInterval; }
    void SetShippingInterval(float f) { m_fShippingInterval = f; }
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = std::clamp(n, 0, MAX_SPAN_COUNT); }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = std::clamp(n, 0, MAX_SPAN_COUNT); }
    int GetLevelCount() const { return m_nLevelCount; }
    void SetLevelCount(int n) { m_nLevelCount = std::clamp(n, 0, MAX_LEVELS); }
    int GetBayCount() const { return m_nBayCount; }
    void SetBayCount(int n) { m_nBayCount = n; }
    int GetBankCount() const { return m_nBankCount; }
    int GetAutoMode() const { return m_bAutoMode; }
    void SetAutoMode(int b) { m_bAutoMode = b; }
    // The element's first show mark, kept in its own record; drawing follows the draw mode.
    int GetPalletsVisible() const { return m_nShowMark1; }
    void SetPalletsVisible(int b) { m_nShowMark1 = b; }
    std::string GetJobArea() override { return m_strJobArea; }
    void SetJobArea(const std::string& str) { m_strJobArea = str; }
    int GetFirstBank() const { return m_nFirstBank; }
    void SetFirstBank(int n) { m_nFirstBank = n; }
    int GetStoreStrategy() const { return m_nStoreStrategy; }
    void SetStoreStrategy(int n);
    int GetShipInOrder() const { return m_nShipInOrder; }
    void SetShipInOrder(int n) { m_nShipInOrder = n; }
    int GetPalletDrawMode() const { return m_nPalletDrawMode; }
    void SetPalletDrawMode(int n) { m_nPalletDrawMode = n; }
    float GetShippingTimer() const { return m_fShippingTimer; }

private:
    int HasPointAt(int nBank, int nSpan) const;
    // The levels whose storing point the reserver feeds take part in the rack array's searches
    // (bAlone: only those).
    void EnableReserverLevels(const CGLElement* pReserver, bool bAlone);
    // The reserver that feeds the storing point of the level (1-based), else none.
    const CGLElement* ReserverOfLevel(int nLevel) const;
    void DrawRackRow(int nBank) const;
    void DrawPallets(CQoremuView* pView, const CElementList& list) const;
    void ExecuteCommandAt(CMessage* pMessage, int nDepth);
    void SendReport(const CMessage& subscription, CGLElement* pLoad);
    void AutoShip(float fDt);
    // What the step reads of a shipping work, read once when the work comes in: the step tries
    // every waiting work again in each sub-step.
    struct SShipWorkKeys
    {
        int nKind = 0; // 0 another command word, 1 SHIP_PALLET, 2 SHIP_BYCODE
        int nBank = 0, nBay = 0, nLevel = 0, nCount = 0;
        std::string strCode;
        std::string strExit; // Exit, else m_strIOSecitionName
    };
    static SShipWorkKeys ReadShipWorkKeys(const CMessage& work);
    void RebuildShipWorkKeys();
    int ShipPalletTo(CMessage* pWork, CGLElement* pPallet, const std::string& strExit);
    CGLElement* TakeShippablePallet(CElementList& list, CGLElement** ppSection);
    CMessage* MakeShippingInstruction(CGLElement* pPallet, CGLLinearTrack* pTrack,
                                      CGLElement* pSection);
    CGLElement* FindShippingSection(int nLevel, float fPos, const std::string& strName,
                                    int* pPoint);
    CGLElement* FindOutputSection(int nLevel, float fPos, int* pPoint);
    CGLElement* FindSectionNear(int nLevel, float fPos, int* pPoint, bool bOutput,
                                const std::string& strName);
    static bool IsOutputSection(CGLElement* pSection);
    int IsLevelShipping(int nLevel) const;
    void CopyWorkAttributes(CGLElement* pPallet, CMessage* pWork);
    // A customer pallet takes the work's PickList items as its instructions, in list order,
    // in place of those it held.
    void AttachPickList(const CMessage* pWork, CGLElement* pPallet);
    float GetSectionPosition(int nPoint, CGLElement* pSection);
    int HasRoomFor(CGLElement* pSection, CGLElement* pLoad);
    int CountHeld(CGLElement* pSection);
    CGLElement* FindLevelSection(int nLevel, const std::string& strName, int* pPoint);
    void RegisterShippingPositions();
    void BlockPointSpans();
    int AddToRack(CElementList& list, CGLElement* pLoad);
    void TraceSystem(const std::string& strText, int nSeverity, int nKind);
    void ReadReferenceTable(CArchive& ar, CGLElement** pTable, int nCount);
    // GetValue of a field of the system's list: false when no field answers the name.
    bool GetListedValue(std::string_view strName, CMessageParam& param);
    // SetValue of a field of the system's list: the field's message name when it was set; null
    // when no field a peer may set has that name.
    const char* SetListedValue(std::string_view strName, const CMessageParam& param);
    // The system's field table, which binds the record to these fields.
    friend struct LinearTrackSystemFields;

    float m_fTrackSpeed = 4.3333335f;
    float m_fReserved[3] = {0.0f, 0.0f, 0.0f};
    float m_fCellHeight = 1.0f;
    float m_fCellLength = 1.0f;
    float m_fCellWidth = 1.0f;
    float m_fRackSeparation = 2.3f;
    float m_fFirstLevelHeight = 0.25f;
    float m_fBarDiameter = 0.1f;
    float m_fDoryLength = 1.2f, m_fDoryHeight = 0.3f, m_fDoryWidth = 1.0f;
    float m_fDoryPlatformLength = 0.7f;
    float m_fRailLength = 13.0f;
    float m_fRailWidth = 0.9f, m_fRailBarHeight = 0.025f, m_fRailBarWidth = 0.05f;
    float m_fRailPosition = 1.0f, m_fRailLevelPosition = -0.05f;
    float m_fShippingStartTime = 300.0f; // s of simulated time
    float m_fShippingInterval = 10.0f;   // s
    float m_fDoryTakeTime = 5.0f, m_fDoryPutTime = 4.0f;
    float m_fShippingTimer = 0.0f; // s since the last automatic shipment
    int m_nSpanCount = 3, m_nSpanCellCount = 4, m_nLevelCount = 6, m_nBayCount = 12;
    int m_nBankCount = 2;
    SPoint m_Points[POINTS];
    CGLLinearTrack* m_Placed[MAX_LEVELS] = {};
    CGLLinearTrack* m_Serving[MAX_LEVELS] = {};
    CGLElement* m_Sections[POINTS][MAX_LEVELS] = {};
    CGLElement* m_Legacy[2][MAX_LEVELS] = {};
    CElementList m_Shipping[2];
    CElementList m_PointQueue[POINTS];
    std::vector<CMessage*> m_ShipWorkList;     // owned
    std::vector<SShipWorkKeys> m_ShipWorkKeys; // one per work of m_ShipWorkList, in its order
    std::vector<CMessage*> m_Reports;          // owned
    std::vector<CMessage*> m_Updates;          // owned
    int m_bAutoMode = 1;
    int m_nShipInOrder = 0;
    int m_nStoreStrategy = 4;
    std::string m_strJobArea;
    int m_nFirstBank = 1;
    int m_nReservedInt = 0;
    int m_nLocationKind = 1;
    int m_nLocationFlags = 17;
    int m_nPalletDrawMode = 1;
    CSpanCapacityRule* m_pRule = nullptr; // owned
    CRackSpanArray* m_pRack = nullptr;    // owned
};
