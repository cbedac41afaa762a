#pragma once

#include "control/controllers/TobrelController.h"

#include <string>
#include <vector>

class CGLShootShiwake;
class CGLShippingController2;
class CTobrelPickingController2;

// Paces one area of the batch-picking installation: the master hands it a batch and the seconds
// to wait; it starts the batch for its chute sorting controllers, its picking controller and its
// shipping controller, waits until the area has done the batch, tells the chutes to finish it and
// reports to the master. Several of them, one per area, compare their batches with each other.
class CTobrelBatchController : public CTobrelController
{
    DECLARE_SERIAL(CTobrelBatchController)
public:
    CTobrelBatchController();
    ~CTobrelBatchController() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int ResetForRun() override; // the chutes are told to finish by force
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;

    // Starts the run with the master: links the connected devices, reads the batch list and
    // starts the chutes and the shipping controller. 0 when any of them fails.
    int StartEmulation(CGLElement* pMaster) override;

    virtual int GetShootCount() { return m_nShootCount; }
    virtual void SetShootCount(int n) { m_nShootCount = n; }
    virtual void SetArea(int n) { m_nArea = n; }
    virtual int GetArea() { return m_nArea; }
    virtual void OnChuteProgress(CGLElement* pChute);
    // The highest active batch among the connected controllers of later areas; the own active
    // batch when none is above "0". Read in place: a sorting station compares it at every step.
    virtual const std::string& GetHighestNextBatch();
    virtual int SetBatch(const std::string& strBatch, int nInterval);
    virtual std::string GetActiveBatch() { return m_strActiveBatch; }
    // SetCaughtUp, SetDone and GetMaster are the controller's interface for the devices of an
    // area; no device of this program calls them yet (without chutes a batch waits for SetDone).
    virtual void SetCaughtUp(int b) { m_bCaughtUp = b; }
    virtual int GetCaughtUp() { return m_bCaughtUp; }
    virtual void SetDone(int b) { m_bDone = b; }
    virtual void CountDownFinish() { --m_nFinishCounter; }
    // Read in place: the master compares it at every step of a controller waiting for its group.
    virtual const std::string& GetBatchNumber() { return m_strBatchNumber; }
    virtual void FinishAll();
    // The lowest active batch among the connected controllers of earlier areas; the own active
    // batch when none is below "999". Read in place, as the highest next batch.
    virtual const std::string& GetLowestPreviousBatch();
    virtual int GetOptionWord() { return m_nOptionWord; }
    virtual void ClearChuteBatches();
    virtual CGLElement* GetMaster() { return m_pMaster; }
    virtual void SetActiveBatch(const std::string& strBatch);

    // The batch list named by the family's BatchData setting: the names of its lines, each in
    // the list's folder. 0 (traced) when it cannot be read or holds fewer than six names.
    virtual int ReadBatchList(std::vector<std::string>& paths);

    int GetState() const { return m_nState; }
    void SetState(int n) { m_nState = n; }
    float GetElapsed() const { return m_fElapsed; }
    int GetReady() const { return m_bReady; }
    int GetDone() const { return m_bDone; }
    int GetFinishCounter() const { return m_nFinishCounter; }
    int GetFinishSent() const { return m_bFinishSent; }
    int GetChuteCount() const { return m_nChuteCount; }
    void SetOptionWord(int n) { m_nOptionWord = n; }
    int GetStartInterval() const { return m_nStartInterval; }
    const std::vector<std::string>& GetBatchFiles() const { return m_BatchFiles; }
    std::size_t GetMessageCount() const { return m_Messages.size(); }
    CGLShippingController2* GetShippingController() const { return m_pShipping; }
    CTobrelPickingController2* GetPickingController() const { return m_pPicking; }
    // The numeric value of the active batch, kept beside its text.
    int GetActiveBatchValue() const { return m_nActiveValue; }
    int GetHighestNextBatchValue();

private:
    void InitializeBatchController();
    int LinkDevices();
    void SendFinishBatch();
    void SendToChutes(const char* pszCommand, const std::string* pNextBatch);
    // The area is done with the active batch: trace it once, back to idle, tell the master.
    void ReportFinished();
    // The master's batch for this area is the active batch (true without a master).
    bool MasterHasActiveBatch();
    CGLShootShiwake* RememberedChute() const;
    void FreeMessages();

    int m_nArea = 0;
    int m_bCaughtUp = 1;
    int m_bDone = 1;
    int m_nChuteCount = 0;
    int m_nFinishCounter = 0;
    int m_nOptionWord = 1;
    int m_bFinishSent = 0;
    CGLShippingController2* m_pShipping = nullptr;
    int m_bFinishLogged = 0;
    CGLShootShiwake* m_pChute = nullptr;
    int m_nShootCount = 0;
    int m_nVersion = 3;
    float m_fElapsed = 0.0f;
    int m_nStartInterval = 0;
    int m_bReady = 1;
    int m_nState = 0;
    CGLElement* m_pMaster = nullptr;
    CTobrelPickingController2* m_pPicking = nullptr;
    std::string m_strBatchNumber;
    std::string m_strActiveBatch;
    int m_nBatchValue = 0;  // of m_strBatchNumber
    int m_nActiveValue = 0; // of m_strActiveBatch
    // FINISH_BATCH went out for this batch with no master to move the controller on: it is not
    // sent again at every later step (the chutes would finish the batch over and over).
    int m_bSentWithoutMaster = 0;
    std::vector<CMessage*> m_Messages; // owned; kept, not read
    std::vector<std::string> m_BatchFiles;
    std::vector<CGLShootShiwake*> m_Chutes; // connected at the start
};
