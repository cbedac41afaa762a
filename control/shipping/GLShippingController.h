#pragma once

#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "kernel/RoundRobinList.h"
#include "platform/ObList.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class CMessage;
class COrderData;

// Sends shipping work to the storage devices linked to it: timed crane retrievals at a fixed or
// random interval, the lines of a generation file at their times, or, driven by an order
// scheduler (or with polling off), the orders of the order files addressed to it, which it
// checks against stock, reserves and queues per device.
class CGLShippingController : public CGLElement
{
    DECLARE_SERIAL(CGLShippingController)
public:
    CGLShippingController();
    ~CGLShippingController() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "ShippingController"
    int HasProfileDefaults() override { return 1; }
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; } // nothing to set up: its links are kept
    int ReadDataFile(int nKind, const std::vector<std::string>& names) override;
    void OnDoubleClick() override; // starts the device-link mode of the active view
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int GetBatchNo(const std::string& strOrderFileID) override; // order-file intake
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // ---- Settings (the class's own operations, in their order) ----
    virtual float GetGenerationStartTime() { return m_fStartTime; }
    virtual void SetGenerationStartTime(float f) { m_fStartTime = f; }
    virtual float GetGenerationEndTime() { return m_fEndTime; }
    virtual void SetGenerationEndTime(float f) { m_fEndTime = f; }
    virtual std::string GetGenerationFileName() { return m_strGenerationFileName; }
    virtual void SetGenerationFileName(const std::string& str) { m_strGenerationFileName = str; }
    virtual float GetIntervalMax() { return m_fIntervalMax; }
    virtual void SetIntervalMax(float f) { m_fIntervalMax = f; }
    virtual float GetIntervalMin() { return m_fIntervalMin; }
    virtual void SetIntervalMin(float f) { m_fIntervalMin = f; }
    virtual int GetIntervalMode() { return m_nIntervalMode; }
    virtual void SetIntervalMode(int n) { m_nIntervalMode = n; }
    virtual float GetInterval() { return m_fInterval; }
    virtual void SetInterval(float f) { m_fInterval = f; }
    virtual float TextToFloat(const std::string& str);
    virtual std::string FloatToText(float f); // "%-f"
    virtual void WriteTypeDefaults(const std::string& strSection, const std::string& strFile);
    virtual void ReadTypeDefaults(const std::string& strSection, const std::string& strFile);

    // Switches and counts that only the record and code set.
    int GetMaxOrderCount() const { return m_nMaxOrderCount; }
    void SetMaxOrderCount(int n) { m_nMaxOrderCount = n; }
    // The element's maximum count is the controller's maximum order count (a worker's MaxCount).
    int GetCarrierRef() override { return m_nMaxOrderCount; }
    void SetCarrierRef(int n) override { m_nMaxOrderCount = n; }
    void SetGenerationMode(int n) { m_nGenerationMode = n; }
    void SetColumnSwitches(int bTime, int bCell, int bBarcode, int bSection, int bDestination);
    void SetStartTimeSwitch(int n) { m_bStartTimeSwitch = n; }
    void SetEndTimeSwitch(int n) { m_bEndTimeSwitch = n; }
    void SetCarriageMode(int n) { m_nCarriageMode = n; }
    int GetCarriageMode() const { return m_nCarriageMode; }
    void SetRecheckInterval(float f) { m_fRecheckInterval = f; }
    float GetRecheckInterval() const { return m_fRecheckInterval; }
    void SetPolling(int n) { m_bPolling = n; }
    int GetOrdersSent() const { return m_nOrdersSent; }
    float GetCurrentInterval() const { return m_fCurrentInterval; }
    int GetLineIndex() const { return m_nLineIndex; }
    int IsLineReady() const { return m_bLineReady; }
    int AreLinesLoaded() const { return m_bLinesLoaded; }
    const std::vector<std::string>& GetLines() const { return m_Lines; }
    int GetWorking() const { return m_bWorking; }

    // ---- Order-driven shipping ----
    // One shipment by location (type 0) or barcode (type 1); FALSE for another type.
    int RequestShipment(int nType, const std::string& strRequest, int nPurpose,
                        const std::string& strOutput, const std::string& strBatch,
                        const std::string& strDestination, const std::string& strShipBarcode,
                        const std::string& strAssort, const std::string& strBranch,
                        int nDepalletize, int nPriority);
    void OrderStep(float fDt);
    // The queued messages under a key (a device's name, or the controller's own for requests,
    // their m_fCheakInterval brought up to date).
    const std::vector<CMessage*>* FindQueue(const std::string& strKey) const;
    std::size_t GetQueueCount() const { return m_Pending.size(); }
    void DeletePendingMessages();
    // Queues a message under the key by the carriage mode (a twin order in mode 2).
    void QueueMessage(const std::string& strKey, CMessage* pMessage);
    // Look-ups over the linked devices: a load by barcode (reserved when found), and the pieces
    // of a product on unreserved loads with the location code of each such load.
    bool FindByBarcode(const std::string& strCode, std::string& strName, int& nBank, int& nBay,
                       int& nLevel);
    int CountStock(const std::string& strProduct, const std::string& strDestination,
                   const std::string& strRoute, std::vector<std::string>& locations);

private:
    // A waiting request as the order step reads it: its kind and the seconds left until its
    // next attempt, taken from the message once, so that no sub-step looks a value up by name or
    // formats one. The message's m_fCheakInterval text gets the value when it is read
    // (WriteCountdowns): before the pending messages are saved or handed out.
    struct SCountdown
    {
        CMessage* m_pRequest = nullptr;
        int m_nKind = 0;      // ERequest of GLShippingOrders.cpp
        float m_fLeft = 0.0f; // what the parameter reads as
        float m_fSet = 0.0f;  // the value last set, which its text is formatted from
        bool m_bSet = false;  // set since it was read
    };
    struct SPending
    {
        std::string m_strKey;
        CGLElement* m_pDevice = nullptr;   // the linked device of that name, found once
        std::vector<CMessage*> m_Messages; // owned
        // Under the controller's own key: the countdowns of the first requests, in list order
        // (requests queued since the order step last walked the list have none yet).
        std::vector<SCountdown> m_Countdowns;
        // Under a linear track system's key: each order with its "Level", read once (LevelAt),
        // in list order, for the first orders the dispatch has asked about.
        std::vector<std::pair<CMessage*, int>> m_Levels;
    };
    SPending* FindPending(const std::string& strKey);
    SCountdown& CountdownAt(SPending& pending, std::size_t i);
    static int LevelAt(SPending& pending, std::size_t i);
    static void SetCountdown(SCountdown& wait, float fSeconds);
    static void WriteCountdowns(const SPending& pending);
    void SerializePending(CArchive& ar);
    CGLElement* FindLinked(const std::string& strName) const;

    // Timed modes
    int TimedStep(float fDt);
    bool ReadNextLine();
    int SendGenerationOrder();
    int SendTimedRetrieval();
    CMessage* MakeRetrievalMessage(CGLElement* pCrane);
    int NowSeconds() const;
    void DrawInterval();
    void Trace(const std::string& strText, int nKind);

    // Orders (GLShippingOrders.cpp)
    bool TryShip(COrderData& order, const std::string& strGroup, const std::string& strBatch,
                 const std::string& strSeq, const std::string& strKind);
    CGLElement* ReserveAt(const std::string& strName, int nBank, int nBay, int nLevel);
    void ReleaseAt(const std::string& strName, int nBank, int nBay, int nLevel);
    CGLElement* FindHolder(const std::string& strName, int nBank, int& nConverted) const;
    CGLElement* FindOutputSection(CGLElement* pDevice, const std::string& strOutput) const;
    void AnnounceOnRoute(CGLElement* pSection, CGLElement* pLoad);
    bool MakeOrderMessage(COrderData& order, const std::string& strName, int nBank, int nBay,
                          int nLevel, const std::string& strGroup, const std::string& strBatch,
                          const std::string& strSeq, const std::string& strKind);
    void MakeRequestOrder(int nType, const std::string& strName, int nBank, int nBay, int nLevel,
                          int nPurpose, const std::string& strOutput, const std::string& strBatch,
                          const std::string& strDestination, const std::string& strShipBarcode,
                          const std::string& strAssort, const std::string& strBranch,
                          int nDepalletize, int nPriority);
    void MakeLocationOrders(const std::vector<std::string>& locations,
                            const std::vector<CGLElement*>& loads, const std::string& strShipLevel,
                            const std::string& strKind);
    void RequestStep(float fDt);
    void Dispatch();
    bool AllQueuesEmpty() const;
    void TellSchedulers();
    static void DeleteMessage(CMessage* pMessage);

    // ---- Data (seconds, as the record holds them) ----
    std::vector<SPending> m_Pending; // key order: first queued first
    int m_nVersion = 10;
    float m_fElapsed = 0.0f;
    float m_fInterval = 10.0f;
    int m_bEndTimeSwitch = 0;
    float m_fEndTime = 0.0f;
    int m_bStartTimeSwitch = 0;
    float m_fStartTime = 0.0f;
    int m_nReserved = 0;
    int m_nGenerationMode = 0;
    std::string m_strGenerationFileName = "Generation.dat";
    int m_bTimeColumn = 1, m_bCellColumns = 1, m_bBarcodeColumn = 1, m_bSectionColumn = 1,
        m_bDestinationColumn = 1;
    int m_bLineReady = 0;
    int m_nReserved2 = 0, m_nReserved3 = 0;
    int m_nLineBank = 0, m_nLineBay = 0, m_nLineLevel = 0;
    std::string m_strLineCrane;
    std::string m_strLineBarcode = "UNKNOWN";
    std::string m_strLineSection = "UNKNOWN";
    float m_fLineTime = 0.0f;
    std::string m_strLineDestination = "UNKNOWN";
    int m_nLineIndex = 0;
    int m_nSavedCraneIndex = 0;
    std::string m_strShipDateFileName;
    std::FILE* m_pShipDateFile = nullptr;
    int m_nCarriageMode = 1;
    float m_fRecheckInterval = 30.0f;
    int m_nMaxOrderCount = 0;
    float m_fIntervalMax = 180.0f;
    float m_fIntervalMin = 0.0f;
    int m_nIntervalMode = 0;
    float m_fCurrentInterval = -1.0f;
    int m_nOrdersSent = 0;
    int m_bPolling = 1;
    // Whether an order scheduler sends to it: the step asks while polling, sought again when
    // the connections change.
    CCachedConnectionTest m_HasScheduler;
    CRoundRobinList m_CraneRoundRobin;
    CObList m_LinkView; // the linked devices as the round robin walks them
    int m_bLinesLoaded = 0;
    std::vector<std::string> m_Lines;
    int m_bWorking = 0;
    bool m_bSchedulersTold = true;
};
