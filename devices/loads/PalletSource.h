#pragma once

#include "devices/loads/SourceGeneration.h"
#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CBatchFileReader;
class CGLBatchOperator;
class CGLPallet;
class CPickingPatternInfo;

// Feeds a line with pallets, optionally loaded with boxes. Each sub-step it counts simulated
// time; when its rule says a pallet is due (a fixed or random interval, a time window, a count
// limit, the bands of a distribution file or the timed rows of a generation file, as
// CSourceGeneration has them) it builds one, asks the next device for room, hands it over and
// then puts the load boxes on it.
class CGLPalletSource : public CGLElement, public CSourceGeneration
{
    DECLARE_SERIAL(CGLPalletSource)
public:
    CGLPalletSource();
    ~CGLPalletSource() override;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    // nKind 101 distribution, 102 generation, 103 barcode file (always BarcodeFileName);
    // names[0] is the path. Answers 1 when the rows are loaded.
    int ReadDataFile(int nKind, const std::vector<std::string>& names) override;
    // A pallet of this source's kind for a worker, already in the document.
    CGLElement* CreatePallet() override;
    int IsConnectable(int) override { return 0; }

    // ---- Batches and orders ----
    // A batch operator (CGLBatchOperator) connecting under "ControlConnect2" makes the source
    // batch driven; its disconnection ends that, and so does its deletion, which takes its
    // connections along.
    void AddIncomingConnection(const std::string& strName, CGLElement* pElement) override;
    bool RemoveNeighbourEverywhere(CGLElement* pElement) override;
    void RemoveIncomingConnectionsFrom(CGLElement* pElement) override;
    // An undo or redo that brings the operator's connection back or takes it away does the same
    // with the drive.
    void RestoreUndoState(CElementUndoState& state) override;
    // Starts the batch file strPath (its title a batch file code "E" + 7 to 9 characters) when
    // the filters let it and none is active: 1; queued behind the active one or refused: 0.
    int ReceiveTextJob(const std::string& strText1, const std::string& strPath,
                       const std::string& strText3, const std::string& strText4) override;
    // The batch operator's notice that the batch of strPath is finished: the next queued file
    // starts. Another path changes nothing, unless no batch is active: then strPath starts.
    int OnBatchStarted(const std::string& strPath) override;
    // Appends the order lines of the order file stored under strPath; always 1 (an unknown file
    // adds nothing).
    int GetBatchNo(const std::string& strPath) override;
    int InitializeDeviceLink() override { return 1; }

    // The element's size and colour setters reach the pallets.
    void SetLength(float f) override { m_fPalletLength = f; }
    void SetHeight(float f) override { m_fPalletHeight = f; }
    void SetWidth(float f) override { m_fPalletWidth = f; }
    void SetColor1R(float v) override;
    void SetColor1G(float v) override;
    void SetColor1B(float v) override;
    void SetColor2R(float v) override;
    void SetColor2G(float v) override;
    void SetColor2B(float v) override;
    // The MaxCount asked of or set on the source (a worker's GET_PROPERTY and SET_PROPERTY) is
    // that of the pallets it makes.
    int GetCarrierRef() override { return m_nMaxLoadCount; }
    void SetCarrierRef(int n) override { m_nMaxLoadCount = n; }
    float GetLoadLength() override { return m_fPalletLength; }
    float GetLoadWidth() override { return m_fPalletWidth; }
    float GetLoadHeight() override { return m_fPalletHeight; }
    std::string GetJobArea() override { return m_strJobArea; }

    // Drawing and reference points
    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // reference point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // exit point
    void ShowContextMenu() override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Settings ----
    void SetSourceLength(float f) { m_fLength = f; }
    void SetSourceHeight(float f) { m_fHeight = f; }
    void SetSourceWidth(float f) { m_fWidth = f; }
    float GetSourceLength() { return m_fLength; }
    float GetSourceHeight() { return m_fHeight; }
    float GetSourceWidth() { return m_fWidth; }
    float GetPalletLength() { return m_fPalletLength; }
    float GetPalletHeight() { return m_fPalletHeight; }
    float GetPalletWidth() { return m_fPalletWidth; }
    void SetPalletLength(float f) { m_fPalletLength = f; }
    void SetPalletHeight(float f) { m_fPalletHeight = f; }
    void SetPalletWidth(float f) { m_fPalletWidth = f; }
    int GetLimit() { return m_bLimit; }
    void SetLimit(int b) { m_bLimit = b != 0 ? 1 : 0; }
    float GetLoadBoxLength() { return m_fLoadBoxLength; }
    void SetLoadBoxLength(float f) { m_fLoadBoxLength = f; }
    float GetLoadBoxHeight() { return m_fLoadBoxHeight; }
    void SetLoadBoxHeight(float f) { m_fLoadBoxHeight = f; }
    float GetLoadBoxWidth() { return m_fLoadBoxWidth; }
    void SetLoadBoxWidth(float f) { m_fLoadBoxWidth = f; }
    int GetLoadCount() { return m_nLoadCount; }
    void SetLoadCount(int n) { m_nLoadCount = n; }
    int GetMaxLoadCount() { return m_nMaxLoadCount; }
    void SetMaxLoadCount(int n) { m_nMaxLoadCount = n; }
    int GetGenerationFormatLoadCount() { return m_bFormatLoadCount; }
    void SetGenerationFormatLoadCount(int b) { m_bFormatLoadCount = b != 0 ? 1 : 0; }
    int GetGenerationFormatLoadBarCode() { return m_bFormatLoadBarcode; }
    void SetGenerationFormatLoadBarCode(int b) { m_bFormatLoadBarcode = b != 0 ? 1 : 0; }
    void SetJobArea(const std::string& s) { m_strJobArea = s; }
    std::string GetWorkType() { return m_strWorkType; }
    void SetWorkType(const std::string& s) { m_strWorkType = s; }
    float GetXGap() { return m_fXGap; }
    void SetXGap(float f) { m_fXGap = f; }
    float GetYGap() { return m_fYGap; }
    void SetYGap(float f) { m_fYGap = f; }
    float GetZGap() { return m_fZGap; }
    void SetZGap(float f) { m_fZGap = f; }
    float GetDeckHeight() { return m_fDeckHeight; }
    void SetDeckHeight(float f) { m_fDeckHeight = f; }
    int GetDivisionCount() { return m_nDivisionCount; }
    void SetDivisionCount(int n) { m_nDivisionCount = n; }

    // Set by the model record alone: 0 batch files name generation files, 1 and 2 their keys
    // (the key column of the column map's entry 0 or 4) become the pallets' barcodes.
    void SetBatchKeyMode(int n) { m_nBatchKeyMode = n; }
    // Given to the pallets when the document's load option is 1.
    void SetHighlights(int bPending, int bDone)
    {
        m_bPendingHighlight = bPending != 0 ? 1 : 0;
        m_bDoneHighlight = bDone != 0 ? 1 : 0;
    }
    // The batch's picking pattern; only its repeat flag is read here.
    void SetPickingPattern(std::unique_ptr<CPickingPatternInfo> pPattern);
    const CPickingPatternInfo* GetPickingPattern() const { return m_pPickingPattern.get(); }

    // ---- State (tests, benchmarks) ----
    int IsBatchDriven() const { return m_bBatchDriven; }
    const std::string& GetActiveBatch() const { return m_strActiveBatch; }
    const std::vector<std::string>& GetQueuedBatches() const { return m_QueuedBatches; }
    const std::vector<std::string>& GetKeyQueue() const { return m_KeyQueue; }
    const CObList& GetOrderLines() const { return m_OrderLines; }
    float GetElapsedTime() const { return m_fElapsed; }
    CGLElement* GetPendingPallet() const;

    // ---- Records of the data files ----
    // Takes the next generation row as the record; answers what taking it gave.
    EGenerationRow ReadNextGenerationRecord();
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

private:
    // The first batch operator that holds the source as its "ControlConnect2".
    CGLBatchOperator* FindBatchOperator() const;
    // Whether an order scheduler holds the source now; sought again only once the source's
    // connections have changed, so a scheduler linked or removed while the model runs counts
    // from the next sub-step.
    bool IsOrderModeOn();
    CGLPallet* BuildPallet();
    void ApplyGenerationRecord(CGLPallet* pPallet);
    void AddLoadBoxes(CGLPallet* pPallet, int nCount, const std::string& strBarcode);
    void AddSizedLoadBoxes(CGLPallet* pPallet, int nCount, const std::string& strBarcode,
                           float fLength, float fHeight, float fWidth, float r, float g, float b);
    void RequeueUsedKeys();
    void DiscardPendingPallet();
    SGenerationLayout GenerationLayout() const;

    CObList m_OrderLines; // owned text arrays, one per pallet
    CCachedConnectionTest m_OrderMode;
    int m_nDivisionCount = 4;
    float m_fTransparency = 1.0f;
    std::vector<std::string> m_UsedKeys;
    std::array<std::int32_t, 28> m_aColumnMap{};
    std::unique_ptr<CPickingPatternInfo> m_pPickingPattern;
    float m_fPalletCapacity = 1.0f;
    std::string m_strBatchFilterCode;
    int m_bPendingHighlight = 0, m_bDoneHighlight = 0;
    CGLPallet* m_pPending = nullptr; // built and not yet accepted; owned until then
    std::unique_ptr<CBatchFileReader> m_pBatchReader;
    std::vector<std::string> m_KeyQueue;
    int m_nBatchKeyMode = 0;
    std::string m_strJobArea, m_strWorkType;
    int m_bBatchDriven = 0;
    float m_fBatchStart = 0.0f;
    int m_nMaxLoadCount = 0;
    int m_bLimit = 0;
    int m_nReserved = 60;
    float m_fPalletHeight = 1.0f, m_fPalletLength = 1.0f, m_fPalletWidth = 1.0f;
    float m_fPallet1[3] = {0.4f, 0.8f, 0.3f};
    float m_fPallet2[3] = {0.8f, 0.8f, 0.8f};
    int m_bFormatLoadCount = 1, m_bFormatLoadBarcode = 1;
    int m_nLoadCount = 0;
    float m_fLoadBoxLength = 0.3f, m_fLoadBoxWidth = 0.3f, m_fLoadBoxHeight = 0.2f;
    // The generation row's fields besides the shared record's.
    int m_nRecordBank = 0, m_nRecordBay = 0, m_nRecordLevel = 0;
    int m_nRecordLoadCount = 0;
    std::string m_strRecordLoadBarcode = "b00001";
    std::string m_strActiveBatch;
    std::vector<std::string> m_QueuedBatches;
    float m_fXGap = 0.02f, m_fYGap = 0.0f, m_fZGap = 0.02f;
    float m_fDeckHeight = 0.07f;
};
