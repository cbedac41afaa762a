#pragma once

#include "elements/GLElement.h"

#include <deque>
#include <string>
#include <vector>

class CGLCageInput;
class CGLCageOutput;
class CGLShootShiwake;
class CMessage;
class CTobrelPallet;

// The place where one cage (a roll box) stands to be filled or emptied. Filling: items arrive
// through the input section and go into the cage; at the target count (DePalletCount) the cage
// goes on to the next element. Emptying: items leave the cage one a step through the output
// section, then the empty cage goes on. While filling, queued SET_COUNT and FINISH_BATCH
// messages set each cage's target and end batches, and a sorting station follows the station.
class CGLCageStation : public CGLElement
{
    DECLARE_SERIAL(CGLCageStation)
public:
    CGLCageStation();
    CGLCageStation(float x, float z, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument);
    ~CGLCageStation() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    CGLElement* Create() override; // stations are not duplicated
    int IsPowered() override;
    bool TakesSteps() override { return true; }
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int ResetForRun() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pLoad) override;  // a cage arrives
    int AddLoad(CGLElement* pLoad) override; // an item from the input section
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The cage and both sections go with the station's delete, and come back with its undo.
    void DeleteHeldObjects() override;
    // A section by its exact name: the input section first, then the output section.
    CGLElement* GetControlConnectText(const std::string& strName) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The count of the cage goes with the cage's undo place: its delete set the count to 0, and
    // a cage given back part full would otherwise take a whole target count more.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    void Draw(CQoremuView* pView) const override;
    // Makes the input and the output section, named by the document.
    void GetCreatedNames(std::vector<std::string>& names) override;
    // The points workers use, in world coordinates from the station's placement: entry, exit
    // and base point.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;

    // ---- Properties and the sorting station's view ----
    virtual void SetBusyMark() { m_nBusyMark = 1; }
    virtual int GetBusyMark() { return m_nBusyMark; }
    // A customer cage's items and the pieces shipped in this batch; 0 for another cage or none.
    virtual int GetPieceCount();
    virtual void SetInputBlock(int b) { m_bInputBlock = b != 0 ? 1 : 0; }
    virtual void SetHoldMark(int b) { m_bHoldMark = b != 0 ? 1 : 0; }
    virtual int GetInputBlock() { return m_bInputBlock; }
    virtual int GetHoldMark() { return m_bHoldMark; }
    virtual int GetDePalletCount() { return m_nDePalletCount; }
    virtual void SetDePalletCount(int n) { m_nDePalletCount = n; }
    virtual int GetDoPalletize() { return m_bDoPalletize; }
    virtual void SetDoPalletize(int b) { m_bDoPalletize = b != 0 ? 1 : 0; }
    // The status, published as "NyukoFunction": 0 counts by message, 1 active, 2 standby.
    virtual int GetStatus() { return m_nStatus; }
    virtual void SetStatus(int n) { m_nStatus = n; }
    void SetSortingStation(CGLShootShiwake* pStation) { m_pSortingStation = pStation; }
    CGLShootShiwake* GetSortingStation() const { return m_pSortingStation; }
    void RequestManLoad();

    CGLElement* GetCage() const { return m_pHeldObject1; }
    int GetCount() const { return m_nCount; }
    int GetKind() const { return m_nKind; }
    int GetBatchCount() const { return m_nBatchCount; }
    int GetShipped() const { return m_nShipped; }
    int IsLoadRequested() const { return m_bLoadRequested; }
    int IsFinishPending() const { return m_bFinishPending; }
    std::size_t GetQueuedCount() const { return m_Queue.size(); }
    CGLCageInput* GetInputSection() const { return m_pInputSection; }
    CGLCageOutput* GetOutputSection() const { return m_pOutputSection; }

private:
    void InitializeStation();
    CTobrelPallet* GetCustomerCage() const;
    CMessage* TakeMessage();
    void FreeMessages();
    int StepFilling();
    void StepEmptying();
    // Hands the full cage on when the next element has room for more than half of it; the cage
    // gets back the Destination it came with. True when it left.
    bool HandCageOn();
    void ReportCageFinished();
    // Takes the last item out of the cage and hands it to the output section; an item it
    // refuses goes back into the cage.
    bool TakeOneOut();

    int m_nClassVersion = 4;
    std::string m_strSavedDestination;
    int m_nCount = 0;
    int m_nDePalletCount = 5;
    CGLCageOutput* m_pOutputSection = nullptr;
    CGLCageInput* m_pInputSection = nullptr;
    int m_bDoPalletize = 1;
    int m_nKind = 0;
    int m_nStatus = 0; // NyukoFunction: 0 counts by message, 1 active, 2 standby
    int m_nBatchCount = 0;
    int m_nCountResult = 0;
    int m_nShipped = 0;
    int m_nPhase = 0;
    int m_bCustomerCage = 0;
    int m_bCountSet = 0;
    int m_bFinishPending = 0;
    int m_bLoadRequested = 0;
    int m_nBusyMark = 0;
    int m_bInputBlock = 0;
    int m_bHoldMark = 0;
    CGLShootShiwake* m_pSortingStation = nullptr;
    std::deque<CMessage*> m_Queue; // owned, oldest first
};
