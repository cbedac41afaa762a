#pragma once

#include "elements/DummyBox.h"
#include "elements/GLElement.h"
#include "elements/TobrelItemFields.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMessage;

// A dummy box: the record of one box, or one group of pieces, lying on a customer pallet. It is
// no element of the model: the list holding it owns it and its pallet draws it. Its barcode is
// the dummy element's second text, its destination the third.
class CTobrelDummyBox : public CGLDummyElement
{
    DECLARE_SERIAL(CTobrelDummyBox)
public:
    CTobrelDummyBox() { CTobrelDummyBox::Initialize(); }
    // Note the order of the sizes: length, height, width.
    CTobrelDummyBox(float x, float y, float z, const std::string& strName, float fLength,
                    float fHeight, float fWidth, float r, float g, float b);

    void Serialize(CArchive& ar) override;
    void Initialize() override;
    void Draw(int bForce, int bSetColor, int nIgnored) const override;
    // The dummy element's copy, then the product, counts and batch.
    void CopyTo(CGLDummyElement* pOther) const override;
    // A new record of the same class at the origin with this name, size and colour and the
    // default attributes; the caller owns it.
    virtual CTobrelDummyBox* Clone() const;

    std::string GetProductCode() const { return m_Item.m_strCode; }
    std::string GetProductName() const { return m_Item.m_strName; }
    int GetQuantity() const { return m_Item.m_nQuantity; }
    int GetPackCount() const { return m_Item.m_aCounts[0]; }
    int GetSpareCount() const { return m_Item.m_aCounts[1]; }
    int GetPiecesPerBox() const { return m_Item.m_aCounts[2]; }
    std::string GetBatchNo() const { return m_Item.m_strBatch; }
    std::string GetAreaCode() const { return m_Item.m_strArea; }
    std::string GetTrackCode() const { return m_Item.m_strTruck; }
    std::string GetStoreCode() const { return m_Item.m_strStore; }
    std::string GetDenNo() const { return m_Item.m_strSlipNo; }
    void SetProductCode(const std::string& str) { m_Item.m_strCode = str; }
    void SetProductName(const std::string& str) { m_Item.m_strName = str; }
    void SetQuantity(int n) { m_Item.m_nQuantity = n; }
    void SetPackCount(int n) { m_Item.m_aCounts[0] = n; }
    void SetSpareCount(int n) { m_Item.m_aCounts[1] = n; }
    void SetPiecesPerBox(int n) { m_Item.m_aCounts[2] = n; }
    void SetBatchNo(const std::string& str) { m_Item.m_strBatch = str; }
    void SetAreaCode(const std::string& str) { m_Item.m_strArea = str; }
    void SetTrackCode(const std::string& str) { m_Item.m_strTruck = str; }
    void SetStoreCode(const std::string& str) { m_Item.m_strStore = str; }
    void SetDenNo(const std::string& str) { m_Item.m_strSlipNo = str; }

    CTobrelItemFields m_Item; // counts: pack count, spare count, pieces per box
};

// The stacking state of a customer pallet, kept by the pallet and by a dummy pallet.
struct CTobrelStacking
{
    float m_fLayerHeight = 0.0f, m_fRowDepth = 0.0f, m_fRowRemaining = 0.0f;
    float m_fHeightRemaining = 0.0f, m_fWidthRemaining = 0.0f;
    float m_fCursorX = 0.0f, m_fCursorY = 0.0f, m_fCursorZ = 0.0f;
    float m_fGapX = 0.0f, m_fGapZ = 0.0f, m_fMarginX = 0.0f, m_fMarginZ = 0.0f;
    int m_bLimit = 0;
    int m_nMark = 0;
    std::string m_strNote = "UNKNOWN";

    void Serialize(CArchive& ar); // the fourteen values in their order, then the note
};

// A dummy pallet: a dummy box carrying its own items and the stacking state of a pallet, so that
// a whole loaded pallet can lie on another pallet as one record. It also serves a cage as the
// entry of a customer box put into it.
class CTobrelDummyPallet : public CTobrelDummyBox
{
    DECLARE_SERIAL(CTobrelDummyPallet)
public:
    CTobrelDummyPallet() { CTobrelDummyPallet::Initialize(); }
    CTobrelDummyPallet(float x, float y, float z, const std::string& strName, float fLength,
                       float fHeight, float fWidth, float r, float g, float b);
    // The entry of a box: its place, turn, sizes, colour, name, barcode and destination.
    explicit CTobrelDummyPallet(CGLElement& box);
    ~CTobrelDummyPallet() override;
    // Copies carry the fields, never the items (they stay with their owner).
    CTobrelDummyPallet(const CTobrelDummyPallet& other);
    CTobrelDummyPallet& operator=(const CTobrelDummyPallet& other);

    void Serialize(CArchive& ar) override;
    void Initialize() override;
    void Draw(int bForce, int bSetColor, int nIgnored) const override;
    // Only the stacking values and the note.
    void CopyTo(CGLDummyElement* pOther) const override;
    CTobrelDummyBox* Clone() const override;

    // Deletes every record of the list and empties it.
    static void DeleteListObjects(std::vector<CGLDummyElement*>& list);

    CTobrelStacking m_Stacking;
    std::vector<CGLDummyElement*> m_Items; // owned
};

// A customer pallet. It stacks item records (dummy boxes and dummy pallets) row by row and layer
// by layer within its length, width and height; keeps the instructions other elements send it;
// passes items to another pallet with the "SET_BARDEST" instruction applied; and hands its top
// item off as a real box or pallet. Used as a cage it also stacks loads in its work list, last
// in first out, with one customer entry per customer box.
class CTobrelPallet : public CGLElement
{
    DECLARE_SERIAL(CTobrelPallet)
public:
    CTobrelPallet() { InitializePallet(); }
    CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);
    ~CTobrelPallet() override;
    CTobrelPallet(const CTobrelPallet&) = delete;
    CTobrelPallet& operator=(const CTobrelPallet&) = delete;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void AfterLoad() override; // the entries of the customer boxes read with the cage
    // Holds one load (refused while one is held or the power is off) and takes it over: the
    // load leaves the model at the end of the step.
    int AddBox(CGLElement* pLoad) override;
    CGLElement* PopLastWork() override; // the top item, made a model element
    void Draw(CQoremuView* pView) const override;
    int ResetForRun() override; // instructions, items and customer entries cleared
    void OnElementDeleted(CGLElement* pGone) override; // a deleted box takes its entry along
    bool HearsOfEveryDeletion() const override { return true; }
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    void ShowContextMenu() override;
    void Copy(CGLElement* pTarget) override;
    CGLElement* Create() override;
    float GetSpeed() override;
    void SetLength(float f) override;
    void SetHeight(float f) override;
    void SetWidth(float f) override;

    // ---- Stacking ----
    // Places the item and takes it; 0 (the item stays the caller's) when it does not fit.
    virtual int AddItem(CGLDummyElement* pItem);
    virtual int PlaceItem(CGLDummyElement* pItem, float& x, float& y, float& z);
    // Whether an item of these sizes would find a place now; nothing changes.
    bool HasPlaceFor(float fLength, float fHeight, float fWidth) const;
    virtual void Relayout();
    virtual void RecountQuantity();
    // A clone of the item holding n of its pieces; the item keeps the rest. Null for an item
    // that is not a dummy box.
    virtual CTobrelDummyBox* SplitItem(CGLDummyElement* pItem, int n);
    virtual float GetLoadableHeight()
    {
        return m_Stacking.m_bLimit ? m_Stacking.m_fHeightRemaining : 10.0f;
    }
    // Both passing operations are interface of the pallet that no element of this edition
    // calls in a run.
    virtual int PickupPallet(CTobrelPallet* pTarget, int n);
    virtual int ApplyBarDest(CTobrelPallet* pOther, int n);
    // Removes the last item and answers it as a model element (a dummy pallet becomes a pallet
    // of Form 3, a dummy box a box); null when the pallet is empty.
    virtual CGLElement* TakeTopItem();
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // The pallet's work is its items, as many as PopLastWork can take off (the loads of a
    // cage are counted by GetLoadCount).
    int GetWorkCount() const override { return GetItemCount(); }
    const std::vector<CGLDummyElement*>& GetItems() const { return m_Items; }
    std::vector<CGLDummyElement*>& Items() { return m_Items; }
    std::size_t GetInstructionCount() const { return m_Instructions.size(); }
    const std::vector<CMessage*>& GetInstructions() const { return m_Instructions; }
    // Deletes every instruction the pallet was handed.
    void ClearInstructions() { FreeInstructions(); }

    int GetLimit() const { return m_Stacking.m_bLimit; }
    void SetLimit(int b) { m_Stacking.m_bLimit = b != 0 ? 1 : 0; }
    int GetSelect() const { return m_bSelect; }
    void SetSelect(int b) { m_bSelect = b != 0 ? 1 : 0; }
    // The name of the store holding the pallet in its racks (not saved).
    const std::string& GetHolderName() const { return m_strHolderName; }
    void SetHolderName(const std::string& str) { m_strHolderName = str; }
    CTobrelStacking& Stacking() { return m_Stacking; }
    const CTobrelStacking& Stacking() const { return m_Stacking; }
    int GetTagMark() const { return m_Stacking.m_nMark; }
    void SetTagMark(int n) { m_Stacking.m_nMark = n; }
    void SetDestinationElementName(const std::string& str) { SetDestination(str); }

    std::string GetProductCode() const { return m_Item.m_strCode; }
    std::string GetProductName() const { return m_Item.m_strName; }
    int GetTotalQuantity() const { return m_Item.m_nQuantity; }
    int GetPackCount() override { return m_Item.m_aCounts[0]; }
    int GetPiecesPerBox() const { return m_Item.m_aCounts[2]; }
    void SetProductCode(const std::string& str) { m_Item.m_strCode = str; }
    void SetProductName(const std::string& str) { m_Item.m_strName = str; }
    void SetTotalQuantity(int n) { m_Item.m_nQuantity = n; }
    void SetPackCount(int n) override { m_Item.m_aCounts[0] = n; }
    void SetPiecesPerBox(int n) { m_Item.m_aCounts[2] = n; }
    // The five codes: batch, area, track, store and slip number.
    CTobrelItemFields& GetItemFields() { return m_Item; }

    // ---- Cage of the second cage station kind ----
    // Stacks a load into the work list, last in first out; 0 for none or the cage itself.
    int StackLoad(CGLElement* pLoad);
    // Removes and answers the last load stacked; null when the cage is empty. The customer entry
    // of that load leaves with it: it goes to *pEntry when given (so that a load handed back can
    // take it along again), else it is dropped.
    CGLElement* TakeLastLoad(std::unique_ptr<CTobrelDummyPallet>* pEntry = nullptr);
    int GetLoadCount() const { return static_cast<int>(m_WorkList.size()); }
    bool AddCustomerEntry(std::unique_ptr<CTobrelDummyPallet> pEntry); // false for none
    int GetCustomerEntryCount() const { return static_cast<int>(m_CustomerEntries.size()); }
    const CTobrelDummyPallet* GetCustomerEntry(int i) const;
    void CopyCustomerFields(const CTobrelDummyPallet& entry) { m_CustomerFields = entry; }
    const CTobrelDummyPallet& GetCustomerFields() const { return m_CustomerFields; }

    // ---- Stock product source ----
    // The dummy box joins the items (AddItem) and its quantity the total. False for none.
    bool AddDummyBox(std::unique_ptr<CTobrelDummyBox> pBox);
    int GetCaseTotal() const { return GetTotalQuantity(); }
    int GetDummyBoxCount() const { return GetItemCount(); }
    const std::string& GetBatch() const { return m_Item.m_strBatch; }
    // The element's batch text is the pallet's batch number.
    std::string GetLoadInfo4() override { return m_Item.m_strBatch; }
    void SetLoadInfo4(const std::string& str) override { m_Item.m_strBatch = str; }
    // The identifying texts of a dummy box: code, name, batch, area, truck, store, slip number
    // and destination.
    void CopyIdentity(const CTobrelDummyBox& box);
    const CTobrelItemFields& GetItem() const { return m_Item; }

private:
    void InitializePallet();
    void DeleteItems();
    void FreeInstructions();
    // The codes of the first "SET_BARDEST" instruction; false when there is none.
    struct SBarDest
    {
        std::string m_strBarCode, m_strDestination, m_strBatch, m_strArea, m_strTrack, m_strStore,
            m_strDenNo;
    };
    bool ReadBarDest(SBarDest& bd) const;
    void DrawItems() const;
    void DrawPalletBody() const;

    std::vector<CGLDummyElement*> m_Items; // owned, bottom first
    std::vector<CMessage*> m_Instructions; // owned
    CTobrelStacking m_Stacking;
    int m_bSelect = 1;
    std::string m_strHolderName = "UNKNOWN";
    int m_nVersion = 5;
    CTobrelItemFields m_Item; // counts: pack count, spare count, pieces per box
    // Not stored: made again from the customer boxes of the cage once a model is read.
    std::vector<std::unique_ptr<CTobrelDummyPallet>> m_CustomerEntries;
    CTobrelDummyPallet m_CustomerFields;
};

// A customer pallet that also keeps a text and named objects of its own in its record.
class CTobrelMultiPallet : public CTobrelPallet
{
    DECLARE_SERIAL(CTobrelMultiPallet)
public:
    CTobrelMultiPallet() = default;
    ~CTobrelMultiPallet() override;
    void Serialize(CArchive& ar) override;
    void InitializeElement() override; // the pallet's, without items

    const std::string& GetText() const { return m_strText; }
    void SetText(const std::string& str) { m_strText = str; }
    std::multimap<std::string, CObject*>& Objects() { return m_Objects; } // owned

private:
    void DeleteObjects();

    std::string m_strText;
    std::multimap<std::string, CObject*> m_Objects; // a name may come twice in a record
};
