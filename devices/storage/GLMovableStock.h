#pragma once

#include "devices/storage/GLStock.h"

#include <memory>
#include <vector>

class CGLMovableRack;
class CMessage;
class CMovableCellPositionCalculator;

// A stock of mobile shelving: a row of movable racks side by side across the stock's x axis with
// one aisle, RackSeparation wide, that opens in front of any rack by sliding the racks. The stock
// makes and owns its racks (they are not listed in the document) and hands each its cell
// settings; a rack the add-rack command gives it is the document's, and the stock only links it.
// Workers ask it to open the aisle at a bank (RequestOpen), wait to be woken when the racks stand,
// work and release it (ReleaseStock); requests are served one at a time from a queue. Rack
// positions and the points workers walk to come from its cell-position calculator; banks given to
// the calculator are local (1 for the first rack).
class CGLMovableStock : public CGLStock
{
    DECLARE_SERIAL(CGLMovableStock)
public:
    static constexpr int CLASS_VERSION = 10;
    enum : int
    {
        AISLE_MOVING = 0,
        AISLE_OPEN = 1,
        AISLE_IDLE = 2,
    };

    CGLMovableStock();
    // Placed by its command: racks made and configured, then made again with the type defaults
    // unless Ctrl is held.
    CGLMovableStock(float x, float fHeight, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    ~CGLMovableStock() override;
    CGLMovableStock(const CGLMovableStock&) = delete;
    CGLMovableStock& operator=(const CGLMovableStock&) = delete;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool IsMovableStock() override { return true; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void DeleteHeldObjects() override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    void SetNameNumber(int n) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void SetAlphaValue(float fValue) override;
    void SetTranslucency(int bOn, float fAlpha) override;
    // The racks show the stock's selection and highlight.
    int SetSelected(int bSelected) override;
    void SetHighlight(int nCode) override;
    void AddObstacles() override;
    void ExchangeProfileDefaults(int bWrite) override; // section "MovableStock"
    void OnParametersChanged() override;
    int InitializeDeviceLink() override;
    // After parameter edits: settings checked, racks made anew when a count changed (else only
    // recoloured), then configured.
    void Revalidate();

    // ---- Stock interface ----
    void ValidateParameters() override;
    void GetAislePoint(float x, float z, int nBank, int nBay, float* pX, float* pZ) override;
    void GetAislePointTowards(float x, float z, int nBank, int nBay, float* pX, float* pZ) override;
    bool GetCellWorldPosition(int nBank, int nBay, int nLevel, float* pX, float* pY,
                              float* pZ) override;
    bool GetCellWorldPosition2(int nBank, int nBay, int nLevel, float* pX, float* pY, float* pZ,
                               int nArg) override;
    void AddCellRoutePoint(float x, float z, int nBank, int nBay, CPoint2DList& list,
                           float fReach) override;

    // ---- Racks ----
    void CreateRacks();
    void ConfigureRacks();
    void BuildCalculator();
    CGLRack* GetFirstRack() const;
    CMovableCellPositionCalculator* GetCalculator() const { return m_pCalculator.get(); }
    // Across the racks, the gaps between them and the aisle. It hides the stock's area width,
    // which a movable stock does not use.
    float GetStockWidth() const;
    // The rectangle [x0, x1] x [z0, z1] of the stock's frame on its floor's walking map.
    void AddWalkingObstacle(float x0, float x1, float z0, float z1);

    // ---- Aisle service ----
    // Opens the aisle at the bank for the worker: a worker with an open aisle has its request
    // moved to the head of the queue with the new bank, anyone else queues a new request.
    void RequestOpen(CGLElement* pWorker, int nBank);
    // With bKeep 0 the worker's open requests end; the worker is told to go on.
    void ReleaseStock(CGLElement* pWorker, int nValue, int bKeep);
    // A worker that leaves the model asks for nothing any more: its queued, current and open
    // requests end, so that the next worker is served; the racks stop where they are.
    void ForgetWorker(CGLElement* pWorker);
    bool IsOpenFor(CGLElement* pWorker, int nBank) const;
    bool HasOpenAisle(CGLElement* pWorker) const;
    int GetOpenBank(CGLElement* pWorker) const; // 0 when none
    void GetAisleEndPoints(int nBank, int* pFrontOpen, float* pFrontX, float* pFrontY,
                           int* pBackOpen, float* pBackX, float* pBackY);
    void GetCellAislePoint(int nBank, int nBay, float fReach, float* pX, float* pY);
    // The head of the queue, its rack moves planned; null when the queue is empty.
    CMessage* TakeNextRequest();
    void PlanRackMoves(int nLocalBank);
    // Moves every rack by its remaining time, at most dt; what is left of dt and the largest
    // remaining time.
    void MoveRacks(float fDt, float* pLeft, float* pMaxRest);
    void ClearRequests();
    int GetAisleState() const { return m_nAisleState; }
    const std::vector<CMessage*>& GetRequestQueue() const { return m_RequestQueue; }
    const std::vector<CMessage*>& GetOpenRequests() const { return m_OpenRequests; }
    const CMessage* GetCurrentRequest() const { return m_pCurrentRequest; }

    // ---- Settings ----
    int GetBayCount() const { return m_nBayCount; }
    int GetBuiltRackCount() const { return m_nRackCount; }
    int GetFirstBank() const { return m_nFirstBank; }
    void SetFirstBank(int n) { m_nFirstBank = n; }
    int GetFrontWall() const { return m_bFrontWall; }
    int GetBackWall() const { return m_bBackWall; }
    void SetFrontWall(int b) { m_bFrontWall = b; }
    void SetBackWall(int b) { m_bBackWall = b; }
    int GetWall() const { return m_bFrontWall ? 1 : m_bBackWall ? 2 : 0; }
    void SetWall(int n);
    int GetPair() const { return m_bPair; }
    void SetPair(int b);
    int GetLoadingReverse() const { return m_bPair == 0 && m_nLoadingReverse != 0; }
    void SetLoadingReverse(int b) { m_nLoadingReverse = m_bPair == 0 && b != 0 ? 1 : 0; }
    int GetLoadingReverseValue() const { return m_nLoadingReverse; }
    void SetLoadingReverseValue(int n) { m_nLoadingReverse = n; }
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = n; }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = n; }
    int GetLevelCount() const { return m_nLevelCount; }
    void SetLevelCount(int n) { m_nLevelCount = n; }
    int GetForm2() const { return m_nReserved1; }
    void SetForm2(int n) { m_nReserved1 = n; }
    int GetVisibleRackWall() const { return m_nReserved2; }
    void SetVisibleRackWall(int b) { m_nReserved2 = b; }
    float GetSpace() const { return m_fSpace; }
    void SetSpace(float f) { m_fSpace = f; }
    float GetRack1stLevelHeight() const { return m_fRackBeamHeight; }
    void SetRack1stLevelHeight(float f) { m_fRackBeamHeight = f; }
    float GetPostColor(int nWhich, int nComponent) const;
    void SetPostColor(int nWhich, int nComponent, float f);
    float GetPost1R() const { return m_RackPostColor1[0]; }
    float GetPost1G() const { return m_RackPostColor1[1]; }
    float GetPost1B() const { return m_RackPostColor1[2]; }
    void SetPost1R(float f) { m_RackPostColor1[0] = f; }
    void SetPost1G(float f) { m_RackPostColor1[1] = f; }
    void SetPost1B(float f) { m_RackPostColor1[2] = f; }
    float GetPost2R() const { return m_RackPostColor2[0]; }
    float GetPost2G() const { return m_RackPostColor2[1]; }
    float GetPost2B() const { return m_RackPostColor2[2]; }
    void SetPost2R(float f) { m_RackPostColor2[0] = f; }
    void SetPost2G(float f) { m_RackPostColor2[1] = f; }
    void SetPost2B(float f) { m_RackPostColor2[2] = f; }

    void GetUnlistedParts(std::vector<CGLElement*>& parts) const override;

private:
    std::vector<CGLMovableRack*> Racks() const;
    // A rack the stock built and keeps: a movable rack the document does not list.
    bool IsOwnRack(const CGLElement* p) const;
    // The bank counted within the stock from 1.
    int LocalBank(int nBank) const { return nBank - m_nFirstBank + 1; }
    void DeleteRacks();
    // Racks made and configured, then made again with the type defaults unless Ctrl is held.
    void BuildNewRacks();
    // Tells the worker named by the request that the aisle is open; false when no worker of
    // the document has that name (it was deleted or renamed while it waited).
    bool WakeWorker(const std::string& strWorker, const char* pszText);

    float m_RackPostColor1[3] = {0.5f, 0.5f, 0.5f};
    float m_RackPostColor2[3] = {0.3f, 0.3f, 0.3f};
    CMessage* m_pCurrentRequest = nullptr; // owned
    int m_nAisleState = AISLE_IDLE;
    float m_fSpace = 0.04f;
    int m_nMovableReserved = 0;
    std::unique_ptr<CMovableCellPositionCalculator> m_pCalculator;
    int m_nMovableVersion = CLASS_VERSION;
    int m_bPair = 1;
    int m_nLoadingReverse = 0;
    int m_bFrontWall = 0, m_bBackWall = 0;
    int m_nRackCount = 2;
    std::vector<CMessage*> m_RequestQueue; // owned
    std::vector<CMessage*> m_OpenRequests; // owned
    int m_nFirstBank = 1;
    // Counts of the last build of the racks: a revalidation that changes none of them keeps
    // the racks (and what their cells hold).
    float m_fBuiltRackCount = 2.0f;
    int m_nBuiltSpanCount = 0, m_nBuiltSpanCellCount = 0, m_nBuiltLevelCount = 0;
    // The rack depth the racks were placed side by side with: kept racks move to a new one.
    float m_fPlacedRackWidth = 1.1f;
    int m_bRacksPending = 0;       // racks made and not configured yet
    std::vector<float> m_aTargets; // kept between plans: no allocation per request
};

void RegisterMovableStockClasses(CRuntimeRegistry& reg);
