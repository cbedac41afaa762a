#pragma once

#include "devices/loads/TurnedFootprint.h"
#include "elements/BASEWork.h"

#include <string>
#include <vector>

class CGLBoxOfCarton;
class CGLOricon;
class CLabelInfoOfOneHome;

// The carrier of loose goods. Arriving cartons are merged by product into the second list, kept
// sorted by product code; boxes, folding containers and other carriers of loose goods stand on
// the deck in rows and layers in the work list. The carrier answers product quantities and hands
// pieces out as new cartons.
class CGLPalletOfBara : public CBASEWork
{
    DECLARE_SERIAL(CGLPalletOfBara)
public:
    CGLPalletOfBara();
    CGLPalletOfBara(float x, float fHeight, float y, const std::string& strName, int nId,
                    CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLPalletOfBara() override;

    // ---- Archive, life cycle, drawing and properties ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    void AddClassProperties(CPropertyList& list) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Its goods and, while a depalletizer breaks it down, the cartons that section set aside from
    // it: its delete takes them out of the model with it, so that an undo gives them back too.
    void DeleteHeldObjects() override;
    void NotifyHolderChanged(int nLevel, CGLElement* pCarrier) override;
    // Menu 461: popup 0 on a crane, else popup 2.
    void ShowContextMenu() override;
    void CustomizeContextMenu(CPopupMenu& menu) override;
    // Settings applied: the auto colour is refreshed and the pallet marked as moved; 1.
    int InitializeDeviceLink() override;
    // The new carrier of a copy in place: a carrier of loose goods with this one's settings,
    // named by the document, without holder.
    CGLPalletOfBara* Create() override;
    // What a new carrier made by Create takes over: size, colours, form and layout switches.
    void GiveSettingsTo(CGLPalletOfBara* pNew);
    // The element's settings, then Limit (the picking cart and the folding container too).
    void Copy(CGLElement* pTarget) override;

    // ---- Accepting loads ----
    int AddBox(CGLElement* pLoad) override;
    // Hands the loads of a load to the held load of its bar code, nDepth levels down. No device
    // or command calls it yet (nor the plain pallet's own).
    int AddBoxInto(CGLElement* pLoad, int nDepth);
    // Whether a load of either list (not a dummy) has the load's bar code.
    bool HoldsBarCode(CGLElement* pLoad) const;
    // Merges the carton into the second list (the pallet takes over its codes and marks first).
    int AddCarton(CGLBoxOfCarton* pCarton);
    void AddCartonToStore(CGLBoxOfCarton* pCarton);
    // Adds n pieces (the carton's own quantity for 0) of the carton's product; a copy of the
    // carton joins the store when the product is not held yet.
    void AddCartonFromStation(CGLElement* pLoad, int n);
    int PlaceLoad(CGLElement* pLoad);
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override; // the entry space

    // ---- Kind, sizes and counts ----
    int GetObstacleCount() override { return 2; } // load kind: pallet
    bool IsPallet() override { return true; }
    float PeekFreeRoom(const CGLElement*) const override
    {
        return GetLimit() ? m_fHeightRemain : 10.0f;
    }
    // A new size starts the layout afresh while the carrier holds nothing.
    void SetSize(float fLength, float fWidth, float fHeight) override;
    float GetStackHeight() override;
    float GetSpeed() override;
    // The footprint along and across the holder under RotationZ (the plain size when not turned
    // or when the carrier keeps its own axes), as a carton's.
    float GetLength() const override;
    float GetWidth() const override;
    // The loaded height (the hoist crane hangs the pallet by it). Part of the carrier's
    // interface that no device or command asks yet: the count of loads that are not cartons,
    // adding pieces to a deck carton, taking by destination, adding, testing, listing and
    // clearing the free texts, adding pending items.
    virtual float GetLoadedHeight();
    int CountPieces() override; // the pieces of both lists
    int GetWorkCount() const override;
    bool HoldsAnything() override { return !m_WorkList.empty() || !m_WorkList2.empty(); }
    virtual int CountInnerPacks();
    virtual int CountPackPieces(int bAll);
    virtual int IsNotCaseForm() { return 1; }
    virtual int GetPackUnitKind() { return 0; }
    virtual float GetLoadVolume();
    // What the carrier holds counts against the room of whatever carries it or picks into it.
    float GetContentVolume() override { return GetLoadVolume(); }
    virtual bool IsCountLimitReached();
    virtual bool IsLoadComplete();
    // What every holder asks a load: full at its count limit; complete when full, or, with no
    // MaxCount (0), when closed.
    int IsFull() override { return IsCountLimitReached() ? 1 : 0; }
    int IsComplete() override { return IsLoadComplete() ? 1 : 0; }
    virtual bool IsEmpty();
    int CountNonCartons();

    // ---- Taking loads ----
    CGLElement* PopLastWork() override; // a carton of one piece, else the first bar-code match
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    CGLElement* FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind) override;
    virtual CGLElement* TakeLoadByBarCode(const std::string& strCode);
    virtual CGLElement* FindLoadByBarCode(const std::string& strCode);
    CGLElement* TakeFirstCarton();
    CGLElement* TakeChildLoad() override { return TakeFirstCarton(); }
    // Takes the load out of whichever list holds it; false when neither does.
    bool TakeOffLoad(CGLElement* pLoad);
    CGLElement* TakeChildAt(int nPosition);
    CGLElement* TakeChildAtFromList(int nPosition, int nListKind); // 3 work list, 4 second list
    bool FindChildByBarCodeInLists(const std::string& strCode, int& nPosition, int& nListKind);
    void TakeChildrenByDestination(const std::string& strDestination, const std::string& strKey,
                                   CElementList& out);
    // Takes every carton of the store held at entry and adds it again, once each.
    virtual int UnloadAll();

    // ---- Product queries ----
    void GetProductNameList(std::vector<std::string>& names);
    virtual int GetProductQuantity(const std::string& strProduct); // -1: unlimited
    int GetRequiredQuantity(const std::string& strProduct);
    virtual int CountProduct(const std::string& strProduct, const std::string& strExt);
    int CountItems(const std::string& strProduct, const std::string& strExt) override
    {
        return CountProduct(strProduct, strExt);
    }
    // The product keys and texts of every load of both lists.
    void FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind) override;
    // Up to n pieces of the product as a new carton the product master makes, taken off the
    // store; the pallet is no longer closed. Null when the product is not held or the master
    // does not know it.
    CGLElement* SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                               int nUnitIndex, int n, int& nTaken) override;
    virtual bool GetAvailableQuantity(const std::string& strProduct, int nRequested, int& nCount);
    int GetFirstCartonQuantity(const std::string& strProduct);
    int GetProductBaraSize(const std::string& strProduct, float& l, float& w, float& h);
    void AddProductQuantity(const std::string& strProduct, int n);
    std::string GetCartonKubun(int nType, const std::vector<std::string>& args);
    void GetLocationCodes(std::vector<std::string>& codes);

    // ---- Handing pieces out ----
    // A new carton of the document with up to n pieces (all of them for -1) of the product,
    // limited by the pack unit ("bara", "inner", "outer"); none when the product is not held.
    virtual CGLElement* TakeCartonOfProduct(const std::string& strProduct,
                                            const std::string& strUnit, int n, int& nTaken);
    CGLElement* TakeCartonOfUnit(const std::string& strProduct, int nUnit, int n, int& nTaken);
    CGLElement* TakeCartonOfProduct(const std::string& strProduct, int nCount) override;
    // Splits the requested pieces into outer, inner and loose cartons at the head of the work list.
    virtual bool BreakDownProduct(const std::string& strProduct, int nRequested, int& nCartons,
                                  int& nOuters, int& nInners, int& nLoose, int& nTaken);
    virtual int TakeProductQuantity(const std::string& strProduct, const std::string& strExt,
                                    int n);

    // ---- Folding containers on the deck ----
    int CountCompleteOriconsWithProduct(const std::string& strProduct);
    int CountContainersWithProduct(const std::string& strProduct);
    int SumProductInContainers(const std::string& strProduct);
    int FindSmallestContainerWithProduct(const std::string& strProduct, int& nCount); // -1: none
    int FindLastCompleteContainer(const std::string& strProduct, int& nCount);        // -1: none
    void TakeCompleteContainers(CElementList& out, const std::string& strProduct, int n,
                                int& nContainers, int& nPieces);
    CGLElement* PickFromContainerAt(int nPosition, const std::string& strProduct, int n);
    CGLOricon* TakeSmallestContainer(const std::string& strProduct, int n, int& nHeld, int& nLeft,
                                     int& nNeeded);
    void TakeProductFromContainers(CElementList& out, CGLOricon*& pLast,
                                   const std::string& strProduct, int n, int& nPieces, int& nLeft,
                                   int& nNeeded, int& nToTake);
    // Pieces of the product gathered from the containers into one carton (none when none held
    // any); the total taken through nTotal.
    CGLElement* FindContainersWithProduct(const std::string& strProduct, const std::string& strUnit,
                                          int n, int& nTotal);

    // ---- Stock rows and routes ----
    bool CollectStockRecords(std::vector<std::vector<std::string>>& rows) override;
    // The routes of every load of the work list, then of the second list.
    virtual void CollectRoutes(std::vector<std::string>& routes);
    void CollectTexts(std::vector<std::string>& texts) override { CollectRoutes(texts); }

    // ---- Texts, labels and pending items ----
    void ClearTextList() { m_TextList.clear(); }
    bool HasText(const std::string& str) const;
    void AddText(const std::string& str) { m_TextList.push_back(str); }
    void SetTextList(const std::vector<std::string>& list) { m_TextList = list; }
    void GetTextList(std::vector<std::string>& list) const;
    void SetLabelInfos(const std::vector<CLabelInfoOfOneHome*>& list);
    void GetLabelInfos(std::vector<CLabelInfoOfOneHome*>& list) const;
    int HasOrderList() const override
    {
        return m_pPendingItems != nullptr && !m_pPendingItems->empty();
    }
    void SetOrderIndex(int n) override { m_nPendingState = n; } // pending state
    int GetOrderIndex() const override { return m_nPendingState; }
    std::vector<CObject*>* GetPendingItems() { return m_pPendingItems; }
    void SetPendingItems(std::vector<CObject*>* p);
    void AddPendingItems(std::vector<CObject*>* pList);

    // ---- Plain values ----
    std::string GetAttributeText(int n);
    void SetAttributeText(int n, const std::string& str);
    using CBASEWork::SetAttributeText;
    std::string GetRecordID() { return m_strRecordID; }
    void SetRecordID(const std::string& str) { m_strRecordID = str; }
    std::string GetHandlingCode() { return m_strHandlingCode; }
    void SetHandlingCode(const std::string& str) { m_strHandlingCode = str; }
    std::string GetLocationCode() { return m_strLocationCode; }
    void SetLocationCode(const std::string& str) { m_strLocationCode = str; }
    int GetSourceNumber() { return m_nSourceNumber; }
    void SetSourceNumber(int n) { m_nSourceNumber = n; }
    std::string GetKubun(int nType);
    void SetKubun(int nType, const std::string& str);
    // The code texts by kind that devices read and write on any load are the carrier's Kubun.
    std::string GetTextByKind(int nKind) override { return GetKubun(nKind); }
    void SetTextByKind(int nKind, const std::string& str) override { SetKubun(nKind, str); }
    std::string GetKenpinKubun() { return m_strKenpinKubun; }
    void SetKenpinKubun(const std::string& str) { m_strKenpinKubun = str; }
    int GetAutoColor() { return m_bAutoColor; }
    void SetAutoColor(int b) { m_bAutoColor = b != 0 ? 1 : 0; }
    int GetShowContents() { return m_bShowContents; }
    void SetShowContents(int b) { m_bShowContents = b != 0 ? 1 : 0; }
    int GetDeckStyle() { return m_nDeckStyle; }
    void SetDeckStyle(int n) { m_nDeckStyle = n; }
    // Limit lives in the element record's free saved word, as the pallet's: the load record has
    // no place for it, and a model saved with it set must still have it set.
    int GetLimit() const { return m_nSavedWord; }
    void SetLimit(int b) { m_nSavedWord = b != 0 ? 1 : 0; }
    int GetMaxCount() { return m_nMaxCount; }
    void SetMaxCount(int n) { m_nMaxCount = n; }
    // The element's own room value, kept in its record: -1 once a layer overflowed under Limit.
    float GetActionValue() { return m_fRoomLength; }
    int GetDisplayNumber() { return m_nDisplayNumber; }
    int GetReleaseMark() override { return m_nReleaseMark; }
    void SetReleaseMark(int n) override { m_nReleaseMark = n; }
    bool IsClosed() const { return (m_nStatusFlags & 1) != 0; }
    void SetClosed(bool bClosed)
    {
        m_nStatusFlags = bClosed ? m_nStatusFlags | 1 : m_nStatusFlags & ~1;
    }
    void UpdateAutoColor();
    // The number shown for the goods: the first carton's quantity, or a number of its product
    // code when that carton is unlimited; it stays when the store is empty.
    void UpdateDisplayNumber();

    // The 32-character rule: equal codes, or both at least 32 characters with equal first 32.
    static bool MatchesProduct(const std::string& strCarton, const std::string& strProduct);

protected:
    // Draws the work-list loads, or the count of both lists when contents are hidden. The
    // carrier calls it only while it shows its contents; a folding container always.
    void DrawContents(CQoremuView* pView) const;
    void DrawNumber() const;
    CGLBoxOfCarton* FirstCartonOfStore(const std::string& strProduct);
    // Removes the carton from its list and from the document.
    void DiscardCarton(CGLBoxOfCarton* pCarton);
    void ReleaseLoads();
    void ResetLayout();

    // Deck layout: the current row and layer and what is left of them.
    float m_fLayerHeight = 0.0f;
    float m_fRowDepth = 0.0f;
    float m_fRowRemain = 0.0f;
    float m_fHeightRemain = 1.0f;
    float m_fWidthRemain = 0.0f;
    float m_fCursorX = 0.0f;
    float m_fLayerBase = 0.0f;
    float m_fCursorZ = 0.0f;

private:
    CGLBoxOfCarton* NewCartonFrom(CGLBoxOfCarton* pSource, int n, const std::string& strUnit);
    void CloseBy(CGLBoxOfCarton* pCarton);
    void DeleteLabels();

    int m_bAutoColor = 1;
    int m_bShowContents = 0;
    int m_nDisplayNumber = 0;
    std::string m_aAttributeTexts[3];
    std::vector<CObject*>* m_pPendingItems = nullptr; // owned list of owned records
    std::string m_strRecordID;
    int m_nReserved2 = 0;
    std::string m_strLocationCode, m_strHandlingCode;
    int m_nSourceNumber = 0;
    int m_nDeckStyle = 0;
    std::string m_strKenpinKubun, m_strKubun1, m_strKubun3;
    std::vector<CLabelInfoOfOneHome*> m_Labels; // owned
    int m_nPendingState = 0;
    int m_nReleaseMark = 0;
    std::vector<std::string> m_TextList;
    int m_nStatusFlags = 0; // bit 0: closed
    CTurnedFootprint m_Footprint;
};
