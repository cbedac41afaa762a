#pragma once

#include "elements/BASEWork.h"

#include <string>
#include <vector>

class CDummyBox;
class CGLOricon;

// Bit 23 of a load's flag word: the load was set down on the pallet by a communicating robot at
// a place of its own choosing; the pallet keeps no grid place for it.
constexpr unsigned int LOAD_ROBOT_PLACED = 0x00800000u;

// The pallet of the model: a load that carries other loads, laid out in rows along its length,
// rows side by side across its width and layers one over the other. Dummy boxes on it reserve a
// place for a load (reservation), keep the place a removed load left (placeholder) or test for
// room (probe, never stays).
class CGLPallet : public CBASEWork
{
    DECLARE_SERIAL(CGLPallet)
public:
    CGLPallet();
    CGLPallet(float x, float fHeight, float y, const std::string& strName, int nId,
              CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLPallet() override;

    // ---- Hand-over: room query, accept-load, removals and searches ----
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int IsFull() override;     // count or capacity limit reached
    int IsComplete() override; // FULL without open reservations
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    CGLElement* PopLastWork() override;
    void OnElementDeleted(CGLElement* pGone) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // Its reservations and placeholders: the pallet's own places, which no model list holds.
    void GetUnlistedParts(std::vector<CGLElement*>& parts) const override;
    bool HearsOfEveryDeletion() const override { return true; }
    CGLElement* FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind) override;
    bool HoldsAnything() override { return GetWorkCount() != 0; }
    CGLElement* TakeChildLoad() override; // the first carton on the pallet or inside a child
    int ResetForRun() override;
    // The document deletes its listed elements in list order: a child listed before the pallet
    // is gone when the pallet goes, so the pallet lets go of its listed children first.
    void OnDocumentClose() override;
    int TransferStep(float, int, CGLElement*) override { return 1; } // moves with its holder

    // ---- Kind, size and aggregate queries ----
    int GetObstacleCount() override { return 2; } // load kind: pallet
    bool IsPallet() override { return true; }
    float GetLength() const override; // footprint along x under RotationZ
    float GetWidth() const override;
    float GetLengthAt(float fAngle) override;
    float GetStackHeight() override;
    float GetContentVolume() override; // the sum of the children's
    int CountPieces() override;        // the sum of the children's
    // The pieces of the cartons on it, also those in carriers and pallets it carries.
    int CountPackPieces(int bAll);
    int CountInnerPacks(); // a case (Form 2) counts itself, then what it carries
    // A pallet of one product gives its first child's row with the pallet's piece count and kind
    // "2"; a mixed pallet every child's rows.
    bool CollectStockRecords(std::vector<std::vector<std::string>>& rows) override;
    void CollectTexts(std::vector<std::string>& texts) override; // every child's route
    float GetSpeed() override;
    void SetLength(float f) override;
    void SetHeight(float f) override;
    void SetWidth(float f) override;
    void SetSize(float fLength, float fWidth, float fHeight) override;
    int GetReleaseMark() override { return m_nReleaseMark; }
    void SetReleaseMark(int n) override { m_nReleaseMark = n; }
    void NotifyHolderChanged(int nLevel, CGLElement* pCarrier) override;
    int IsIOMarkVisible() override { return m_bShowDirectionMark; }
    void SetIOMarkVisible(int b) override { m_bShowDirectionMark = b; }
    void SetOrderIndex(int n) override { m_nPendingState = n; } // pending state
    int GetOrderIndex() const override { return m_nPendingState; }
    int HasOrderList() const override
    {
        return m_pPendingItems != nullptr && !m_pPendingItems->empty();
    }
    // World point of a held child (its reference point), and its exit and approach points.
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;

    // ---- Archive, drawing, properties and type defaults ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    // Menu 461: popup 0 on a crane, with the crane's output sections to send the pallet to;
    // popup 1 elsewhere.
    void ShowContextMenu() override;
    void CustomizeContextMenu(CPopupMenu& menu) override;
    void AddClassProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Own operations ----
    // The red corner marker of a placement side in the pallet's frame (at its placement in the
    // holder's frame): side 0 at (-Length/2, +Width/2), 1 (+, +), 2 (+, -), 3 (-, -), any other
    // side at the centre.
    virtual void DrawSideMark(CQoremuView* pView, int nSide, int nSolid) const;
    virtual void CycleDirectionMark() { m_nDirectionMark = (m_nDirectionMark + 1) % 5; }
    virtual int CountRealChildren();
    virtual int AddReservation(bool bSetBarcode, bool bUseSize, const std::string& strBarcode,
                               float fLength, float fWidth, float fHeight);
    virtual float GetLoadTopHeight()
    {
        return m_fHeight / 15.0f + m_fCursorHeight + m_fLayerHeight;
    }
    virtual int PlaceChild(CGLElement* pLoad, int bQuiet);
    virtual int ArrangeChildren(int bDropPlaceholders);
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    int AddBoxInto(CGLElement* pLoad, int nDepth);
    // Takes up to n pieces of the product from the children in list order (a pallet or carrier
    // on it gives from its own loads); a carton left without pieces leaves the pallet and the
    // model. The number taken.
    virtual int TakeProductQuantity(const std::string& strProduct, const std::string& strExt,
                                    int n);
    // The children's pieces of the product; -1 (unlimited) as soon as one child answers -1.
    virtual int CountProduct(const std::string& strProduct, const std::string& strExt);
    // Takes off the first carton child of the product whole (the count is not looked at), or
    // with no product the first child whatever it is; the pallet is no longer full. Null when
    // there is none.
    CGLElement* TakeCartonOfProduct(const std::string& strProduct, int nCount) override;
    int CountItems(const std::string& strProduct, const std::string& strExt) override
    {
        return CountProduct(strProduct, strExt);
    }
    // Its own trace codes, then those of every child, each code once.
    void CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes) override;
    // The product keys and texts of every child.
    void FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind) override;
    // Up to n pieces of the product as a new carton the product master makes, taken off the
    // children (null when none holds the product or the master does not know it).
    CGLElement* SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                               int nUnitIndex, int n, int& nTaken) override;
    // Gathers the pieces of the product's carton children (second list first) into the first
    // such carton, which stays on the pallet, until n are together; the others leave the model.
    // Null and nTotal 0 when the cartons run out first (the merges made stay).
    CGLElement* TakeProductFromCartons(const std::string& strProduct, const std::string& strExt,
                                       int n, int& nTotal);
    CGLElement* TakeChildAt(int nPosition);
    CGLElement* TakeChildAtFromList(int nPosition, int nListKind); // 3 first list, 4 second
    void TakeChildrenByDestination(const std::string& strDestination, const std::string& strSortKey,
                                   CElementList& out);
    void RemoveDummyBoxes();
    float ProbeRoom(CGLElement* pLoad);
    bool IsRefused(CGLElement* pLoad);
    void ResetLayout();

    float GetChildLength() { return m_fChildLength; }
    void SetChildLength(float f) { m_fChildLength = f; }
    float GetChildHeight() { return m_fChildHeight; }
    void SetChildHeight(float f) { m_fChildHeight = f; }
    float GetChildWidth() { return m_fChildWidth; }
    void SetChildWidth(float f) { m_fChildWidth = f; }
    float GetDrawLift() { return m_fDrawLift; }
    void SetDrawLift(float f) { m_fDrawLift = f; }
    int GetFillStyle() { return m_nFillStyle; }
    void SetFillStyle(int n) { m_nFillStyle = n; }
    float GetXGap() { return m_fXGap; }
    void SetXGap(float f) { m_fXGap = f; }
    float GetYGap() { return m_fYGap; }
    void SetYGap(float f) { m_fYGap = f; }
    float GetZGap() { return m_fZGap; }
    void SetZGap(float f) { m_fZGap = f; }
    float GetDeckHeight() { return m_fDeckHeight; }
    void SetDeckHeight(float f) { m_fDeckHeight = f; }
    void SetCapacity(double d) { m_dVolume = d; } // the content volume it takes
    int GetDivisionCount() { return m_nDivisionCount; }
    void SetDivisionCount(int n) { m_nDivisionCount = n; }
    int SetPendingHighlight(int n)
    {
        m_bPendingHighlight = n != 0 ? 1 : 0;
        return n;
    }
    int GetPendingHighlight() const { return m_bPendingHighlight; }
    int GetDoneHighlight() const { return m_bDoneHighlight; }
    int SetDoneHighlight(int n)
    {
        m_bDoneHighlight = n != 0 ? 1 : 0;
        return n;
    }
    // The carrier limit (FULL by size) lives in the element record's free saved word: the load
    // record has no place for it, and a model saved with it set must still have it set.
    int GetLimit() const { return m_nSavedWord; }
    void SetLimit(int b) { m_nSavedWord = b != 0 ? 1 : 0; }
    int GetMaxCount() { return m_nMaxCount; }
    void SetMaxCount(int n) { m_nMaxCount = n; }
    int GetCompactOnRemoval() const { return m_bCompactOnRemoval; }
    void SetCompactOnRemoval(int b) { m_bCompactOnRemoval = b != 0 ? 1 : 0; }
    int GetDirectionMark() const { return m_nDirectionMark; }
    // Where a worker or robot approaches the pallet, by its direction mark: 0 its position
    // through its holder; 1 and 2 its output and input points mirrored through its position;
    // 3 its output point, 4 its input point (X, height, Y in the model's frame).
    void GetDirectionPoint(float* pX, float* pZ, float* pY);
    bool IsFullMark() const { return m_bFull != 0; }
    int GetPlaceholderCount() const { return m_nPlaceholderCount; }
    float GetCursorHeight() const { return m_fCursorHeight; }
    std::vector<CObject*>* GetPendingItems() { return m_pPendingItems; }
    void SetPendingItems(std::vector<CObject*>* p) { m_pPendingItems = p; }
    void AddPendingItems(std::vector<CObject*>* pList);

    // ---- Folding containers among the children (a taken one leaves a placeholder) ----
    int FindLastCompleteContainer(const std::string& strProduct, int& nCount);
    CGLElement* PickFromContainerAt(int nPosition, const std::string& strProduct, int n);
    CGLOricon* TakeSmallestContainer(const std::string& strProduct, int n, int& nHeld, int& nLeft,
                                     int& nNeeded);
    void TakeProductFromContainers(CElementList& out, CGLOricon*& pLast,
                                   const std::string& strProduct, int n, int& nPieces, int& nLeft,
                                   int& nNeeded, int& nToTake);
    int SumProductInContainers(const std::string& strProduct);
    int FindSmallestContainerWithProduct(const std::string& strProduct, int& nCount);
    void TakeCompleteContainers(CElementList& out, const std::string& strProduct, int n,
                                int& nContainers, int& nPieces);
    int CountCompleteContainersWithProduct(const std::string& strProduct);
    int CountContainersWithProduct(const std::string& strProduct);
    // The pieces gathered from the containers into one carton, with the total taken.
    CGLElement* FindContainersWithProduct(const std::string& strProduct, const std::string& strUnit,
                                          int n, int& nTotal);
    // Merges the cartons of the children by product and re-packs them in the pack unit.
    void MergeIdenticalCartons(const std::string& strUnit);

    // Marks of the dummy boxes a pallet keeps.
    static bool IsReservation(CGLElement* p);
    static bool IsPlaceholder(CGLElement* p);
    static bool IsProbe(CGLElement* p);

private:
    bool FitIntoReservation(CGLElement* pLoad, int bQuiet);
    bool FitIntoPlaceholder(CGLElement* pLoad, int bQuiet);
    std::size_t FirstPossibleDummy();
    int PlaceFourPlace(CGLElement* pLoad, int bQuiet, float fHeight);
    void RegisterChild(CGLElement* pLoad, CGLElement* pReplaced, int bQuiet);
    void ApplyClosingMark(CGLElement* pLoad, int bQuiet);
    bool IsOverCapacity(CGLElement* pLoad);
    // The volume of the children above the pallet's.
    bool VolumeExceeded() const;
    // Under a count limit, whether the places are all taken for pLoad (a reserved place of its
    // own is free for it).
    bool PlacesTakenFor(CGLElement* pLoad) const;
    void VacatePlace(CGLElement* pChild);
    CDummyBox* MakePlaceholderFor(CGLElement* pChild);
    void DiscardDummy(CGLElement* pDummy);
    bool AllChildrenArePlaceholders() const;
    float RowMargin() const { return m_nForm == 5 ? m_fLength * 0.15f : m_fLength / 30.0f; }
    void ReleaseChildren();
    void DrawChildren(CQoremuView* pView, float fLift) const;
    void DrawBody(CQoremuView* pView, int bShape, int bChildren) const;
    void WorldOfChild(CGLElement* pLoad, double dAheadX, double* pX, double* pZ, double* pY);
    // The cosine and sine of RotationZ, worked out again only when it turned: a turned pallet is
    // asked for its length and width by every step of what carries it.
    void TurnOf(double& dCos, double& dSin) const;

    float m_fLayerHeight = 0.0f; // tallest stack height in the current layer
    float m_fRowDepth = 0.0f;    // widest child in the current row
    float m_fDeckHeight = 0.07f; // children stand on the deck
    int m_nDirectionMark = 0;    // 0..4
    int m_bShowDirectionMark = 0;
    std::vector<CObject*>* m_pPendingItems = nullptr; // owned list of owned records
    int m_nFillStyle = 0;                             // 1..4: fill picture of form 4
    int m_bFull = 0;                                  // takes no more loads
    float m_fRowRemain = 0.0f;                        // length still free in the current row
    float m_fHeightRemain = 1.0f;                     // height still free above the current layer
    float m_fWidthRemain = 0.0f;                      // width still free beside the current row
    float m_fCursorX = 0.0f;                          // where the next child of the row begins
    float m_fCursorHeight = 0.0f;                     // floor of the current layer above the deck
    float m_fCursorY = 0.0f;     // where the current row begins across the width
    float m_fXGap = 0.02f;       // between neighbours in a row
    float m_fYGap = 0.0f;        // between layers
    float m_fZGap = 0.02f;       // between rows
    float m_fChildLength = 0.3f; // the standard child
    float m_fChildWidth = 0.3f;
    float m_fChildHeight = 0.2f;
    float m_fDrawLift = 0.0f; // lift of the form-4 picture
    int m_bPendingHighlight = 0;
    int m_bDoneHighlight = 0;
    mutable int m_nFillState = 0; // computed while drawing (a drawing cache)
    int m_nPendingState = 0;
    int m_nPlaceholderCount = 0;
    int m_bCompactOnRemoval = 1;
    int m_nReleaseMark = 0;
    int m_nVersion = 25;
    int m_nDivisionCount = 4;
    // The first-list entries before m_nPlainLead hold no dummy box, so placing a load looks for
    // a reservation or placeholder from there on: a pallet of many loads and no dummies costs
    // one look per placement, not one per child. Other classes write the list directly, so the
    // mark is only trusted while the list still has the storage and the entry before the mark
    // it had when the mark was set; otherwise the search starts at the front again. A
    // placeholder the pallet puts in a child's place clears the mark.
    std::size_t m_nPlainLead = 0;
    const void* m_pPlainLeadStorage = nullptr;
    const void* m_pPlainLeadLast = nullptr;
    mutable float m_fTurnFor = 0.0f; // the RotationZ that TurnOf's cosine and sine are of
    mutable double m_dTurnCos = 1.0, m_dTurnSin = 0.0;
};

// True when the load stands on a crane.
bool IsOnCrane(const CGLElement& load);
// On a crane, a pallet's popup gains a submenu that lists the crane's output sections, each
// the dynamic command that retrieves the pallet to that section.
void AddCraneSectionPopup(CBASEWork& pallet, CPopupMenu& menu);

// Gives a load a new size as a worker's settings do; a pallet then lays out again the loads it
// carries (its size setters only reset the room left), placeholders kept.
void ResizeLoad(CGLElement& load, float fLength, float fWidth, float fHeight);

// Merges the cartons of a load list: child pallets merge their own first; cartons of the same
// product and extension become one, which is re-packed in the pack unit ("bara", "inner",
// "outer"); the new cartons are appended to the list, held by pHolder. A carton that cannot be
// re-packed stays as it is.
void MergeCartonsOfList(CElementList& list, const std::string& strUnit, CGLElement* pHolder);

// An owned list of owned pending records: appends the given list to it (adopting the list when
// there is none yet, else deleting the emptied one), or deletes the list with its records.
void AppendPendingList(std::vector<CObject*>*& pOwn, std::vector<CObject*>* pList);
void DeletePendingList(std::vector<CObject*>*& pList);

// The inner packs of the cartons, carriers and pallets among the loads, each counted as it
// counts itself.
int CountInnerPacksOn(const CElementList& loads);
