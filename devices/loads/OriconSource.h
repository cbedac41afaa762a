#pragma once

#include "devices/loads/PalletOfBaraSource.h"

#include <memory>
#include <string>
#include <vector>

class CPickingPatternInfo;

// Feeds a picking line with empty folding containers (picking carts with Form 5): it keeps the
// interval, pending load, pallet IDs and order lines of the source of pallets of loose goods,
// hands a container over only when the room exceeds its whole length, can take each container's
// barcode, branch code and sorting code from a batch list of triples, and posts a job request
// for every container handed over through "JobRequestConnect1".
class CGLOriconSource : public CGLPalletOfBaraSource
{
    DECLARE_SERIAL(CGLOriconSource)
public:
    CGLOriconSource();
    ~CGLOriconSource() override;

    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    CGLElement* MakeLoad() override;
    CGLElement* CreatePallet() override;
    // A batch operator's notice that it started the batch of strPath: the file stops being the
    // current one and the first queued file is handed on. Another path changes nothing and
    // answers non-zero.
    int OnBatchStarted(const std::string& strPath) override;

    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // centre point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // delivery point

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;

    // ---- Settings ----
    int GetBatchOperation() { return m_bBatchOperation; }
    void SetBatchOperation(int b) { m_bBatchOperation = b != 0 ? 1 : 0; }
    int GetDoubleSide() { return m_bDoubleSide; }
    void SetDoubleSide(int b) { m_bDoubleSide = b != 0 ? 1 : 0; }
    // Batch triples: barcode, branch code, sorting code, repeated.
    void SetBatchList(const std::vector<std::string>& list) { m_BatchList = list; }
    const std::vector<std::string>& GetBatchList() const { return m_BatchList; }
    void SetHoldElapsed(int b) { m_bHoldElapsed = b != 0 ? 1 : 0; }
    // Only the pattern's repeat flag is read here; the source owns the copy.
    void SetPickingPattern(std::unique_ptr<CPickingPatternInfo> pPattern);
    void SetBatchFiles(const std::string& strCurrent, const std::vector<std::string>& queued);
    const std::string& GetCurrentBatchFile() const { return m_strCurrentBatchFile; }
    const std::vector<std::string>& GetQueuedBatchFiles() const { return m_QueuedBatchFiles; }
    // The container the step waits to hand on; a worker taking the pending load gets one of its
    // own, made for it.
    CGLElement* GetPendingContainer() const { return m_pPendingContainer; }

private:
    void UpdateOutletOffset();
    void TakeBatchTriple(CGLElement* pLoad);
    // The tints go to the containers this source hands on itself, not to those taken from it.
    void GivePendingTints(CGLElement* pLoad) const;
    void DiscardPendingContainer();

    float m_fContainerTransparency = 1.0f;
    std::vector<std::string> m_RecordedBatch; // triples used since the last replay
    std::unique_ptr<CPickingPatternInfo> m_pPickingPattern;
    std::string m_strCurrentBatchFile;
    std::vector<std::string> m_QueuedBatchFiles;
    CGLElement* m_pPendingContainer = nullptr; // made for the next hand-over, not registered
    int m_bShowPendingState = 0, m_bShowPendingItems = 0;
    int m_bHoldElapsed = 0; // 1: a refused hand-over takes the sub-step's time back
    std::vector<std::string> m_BatchList;
    int m_bBatchOperation = 0;
    int m_bDoubleSide = 0;
    int m_nContainerDivision = 24;
};
