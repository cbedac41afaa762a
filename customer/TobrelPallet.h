#pragma once

#include "customer/TobrelBox.h"
#include "elements/DummyBox.h"
#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CRuntimeRegistry;

// A customer entry of a cage: the placeholder of one customer box put into it, with the box's
// place, sizes and colour, its name (the placeholder's name), bar code and destination.
class CTobrelDummyPallet : public CGLDummyElement
{
    DECLARE_SERIAL(CTobrelDummyPallet)
public:
    CTobrelDummyPallet() = default;
    explicit CTobrelDummyPallet(CGLElement& box);

    void Serialize(CArchive& ar) override;

    std::string m_strBarCode;
    std::string m_strDestination;
};

// A customer dummy box: the record of a box put on a customer pallet, not a model element. It
// keeps its size, colour, destination, the item fields and a count of cases.
class CTobrelDummyBox : public CObject
{
    DECLARE_SERIAL(CTobrelDummyBox)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strName;
    float m_fLength = 0.0f, m_fHeight = 0.0f, m_fWidth = 0.0f; // m
    float m_fColor[3] = {};
    std::string m_strDestination;
    CTobrelItemFields m_Item; // m_nQuantity: the count of cases
};

// A cage (roll box) that loads are stacked into and taken out of, last in first out. Its
// stacked loads are its work list, in stacking order.
class CTobrelPallet : public CGLElement
{
    DECLARE_SERIAL(CTobrelPallet)
public:
    CTobrelPallet() = default;
    CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);
    ~CTobrelPallet() override;

    void Serialize(CArchive& ar) override;
    void AfterLoad() override; // the entries of the customer boxes read with the cage
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) override;
    int ResetForRun() override;                        // the customer entries are cleared
    void OnElementDeleted(CGLElement* pGone) override; // a deleted box takes its entry along

    // Removes and answers the last load stacked; null when the cage is empty. The customer entry
    // of that load leaves with it: it goes to *pEntry when given (so that a load handed back can
    // take it along again), else it is dropped.
    CGLElement* TakeLastLoad(std::unique_ptr<CTobrelDummyPallet>* pEntry = nullptr);
    int GetLoadCount() const { return static_cast<int>(m_WorkList.size()); }

    // Customer entries, one per customer box stacked, in stacking order. The customer fields
    // hold the values of the entry copied last.
    bool AddCustomerEntry(std::unique_ptr<CTobrelDummyPallet> pEntry); // false for none
    int GetCustomerEntryCount() const { return static_cast<int>(m_CustomerEntries.size()); }
    const CTobrelDummyPallet* GetCustomerEntry(int i) const;
    void CopyCustomerFields(const CTobrelDummyPallet& entry) { m_CustomerFields = entry; }
    const CTobrelDummyPallet& GetCustomerFields() const { return m_CustomerFields; }

    // ---- Customer pallet of dummy boxes ----
    void SetCapacity(int n) { m_nCapacity = n; }
    int GetCapacity() const { return m_nCapacity; }
    // The pallet takes the dummy box; its count joins the case total. False for none.
    bool AddDummyBox(std::unique_ptr<CTobrelDummyBox> pBox);
    int GetCaseTotal() const { return m_nCaseTotal; }
    int GetDummyBoxCount() const { return static_cast<int>(m_DummyBoxes.size()); }
    const std::string& GetBatch() const { return m_Item.m_strBatch; }
    // The identifying texts of a dummy box: code, name, batch, area, truck, store, slip number
    // and destination.
    void CopyIdentity(const CTobrelDummyBox& box);
    const CTobrelItemFields& GetItem() const { return m_Item; }

private:
    int m_nCapacity = 0;
    int m_nCaseTotal = 0;
    CTobrelItemFields m_Item;
    std::vector<CTobrelDummyBox*> m_DummyBoxes; // owned
    // Not stored: made again from the customer boxes of the cage once a model is read.
    std::vector<std::unique_ptr<CTobrelDummyPallet>> m_CustomerEntries;
    CTobrelDummyPallet m_CustomerFields;
};

void RegisterCustomerClasses(CRuntimeRegistry& reg);
