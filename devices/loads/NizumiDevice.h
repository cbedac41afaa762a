#pragma once

#include "elements/GLElement.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBatchFileReader;
class CGLBoxOfCarton;
class CStringArray;
class CGLOricon;
class CPickingPatternInfo;

// A loading station that fills passing carriers through batches. A batch file's rows are job
// records grouped by their first column; a carrier whose barcode the running batch names gets
// the cartons and folding containers its records call for, the batch ID, and goes on to the
// next element. Once as many carriers as the batch names have passed, the batch operators that
// control the device start their matching batches; a batch operator passing back the running
// batch's path ends it and starts the next queued one.
class CGLNizumiDevice : public CGLElement
{
    DECLARE_SERIAL(CGLNizumiDevice)
public:
    CGLNizumiDevice();
    ~CGLNizumiDevice() override;
    CGLNizumiDevice(const CGLNizumiDevice&) = delete;
    CGLNizumiDevice& operator=(const CGLNizumiDevice&) = delete;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // A waiting carrier deleted from the model is forgotten with the rest of the work list.
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Starts the batch of the file strPath (answer 1); a running batch queues it, a title that
    // is no batch code or that a filter rejects is refused (answer 0). The other texts are not
    // used.
    int ReceiveTextJob(const std::string& strText1, const std::string& strPath,
                       const std::string& strText3, const std::string& strText4) override;
    int StartBatchFile(const std::string& strPath) { return ReceiveTextJob({}, strPath, {}, {}); }
    // A batch operator started the batch of strPath: when it is the running one it ends and the
    // first queued file starts (0); another path changes nothing (non-zero).
    int OnBatchStarted(const std::string& strPath) override;
    void SetBatchID(const std::string& str) override { m_strBatchID = str; }
    const std::string& GetBatchID() override { return m_strBatchID; }
    std::string GetJobArea() override { return m_strJobArea; }

    // Drawing
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Archive, properties, profile
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    // ---- Settings ----
    virtual void SetJobArea(const std::string& str) { m_strJobArea = str; }
    std::string GetJobAreaText() { return m_strJobArea; }
    virtual std::string GetWorkType() { return m_strWorkType; }
    virtual void SetWorkType(const std::string& str) { m_strWorkType = str; }
    void SetTerminalFilter(const std::string& str) { m_strTerminalFilter = str; }
    std::string GetBatchIDText() { return m_strBatchID; }
    void SetBatchIDText(const std::string& str) { m_strBatchID = str; }
    virtual float GetOriconLength() { return m_fOriconLength; }
    virtual void SetOriconLength(float f) { m_fOriconLength = f; }
    virtual float GetOriconHeight() { return m_fOriconHeight; }
    virtual void SetOriconHeight(float f) { m_fOriconHeight = f; }
    virtual float GetOriconWidth() { return m_fOriconWidth; }
    virtual void SetOriconWidth(float f) { m_fOriconWidth = f; }
    virtual float GetBoxLength() { return m_fBoxLength; }
    virtual void SetBoxLength(float f) { m_fBoxLength = f; }
    virtual float GetBoxHeight() { return m_fBoxHeight; }
    virtual void SetBoxHeight(float f) { m_fBoxHeight = f; }
    virtual float GetBoxWidth() { return m_fBoxWidth; }
    virtual void SetBoxWidth(float f) { m_fBoxWidth = f; }

    // ---- State (tests, benchmarks) ----
    const std::string& GetActiveBatch() const { return m_strActiveBatch; }
    const std::vector<std::string>& GetQueuedBatches() const { return m_QueuedBatches; }
    int GetRemainingCarriers() const { return m_nRemainingCarriers; }
    bool IsBusy() const { return m_bBusy; }
    // Puts the carrier's contents into it (the filling of a passing carrier).
    void FillCarrier(CGLElement* pCarrier);

private:
    // The text of a record's field entry (0..27) through the column map; a column the record
    // does not reach reads as empty.
    const std::string& Field(const CStringArray& row, int nEntry) const;
    bool HasColumnsForSplit(const CStringArray& row) const;
    CGLBoxOfCarton* BuildCarton(const CStringArray& row, int nPieces, int nIndex);
    CGLOricon* BuildOricon(const CStringArray* pRow, int nIndex);
    void ClearCarrierGroups();
    // The carriers the batch reader's records name, each with its record keys in file order.
    void GroupCarriers();
    void RemoveWaitingCarriers();
    void TellBatchOperators();

    int m_nVersion = 9;
    std::unique_ptr<CBatchFileReader> m_pBatchReader; // never null
    std::string m_strOfferedBatch, m_strBatchID, m_strAreaNo;
    std::string m_strJobArea = "99";
    std::string m_strWorkType, m_strPickingNo, m_strTerminalNo, m_strTerminalFilter;
    int m_nRemainingCarriers = 0;
    float m_fOriconHeight = 0.2f, m_fOriconLength = 0.2f, m_fOriconWidth = 0.2f; // m
    float m_fBoxHeight = 0.1f, m_fBoxLength = 0.1f, m_fBoxWidth = 0.1f;          // m
    std::map<std::string, std::vector<std::string>> m_CarrierGroups; // barcode -> group keys
    std::string m_strActiveBatch;
    std::vector<std::string> m_QueuedBatches;
    std::array<int, 28> m_ColumnMap{};
    std::unique_ptr<CPickingPatternInfo> m_pPickingPattern;
    bool m_bBusy = false; // carriers wait; not stored
    // The front carrier was filled already and refused by the next element: it is offered
    // again as it is. Stored while it waits.
    CGLElement* m_pFilledCarrier = nullptr;
};
