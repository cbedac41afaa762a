#pragma once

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

// A cage (roll box) that loads are stacked into and taken out of, last in first out. Its
// stacked loads are its work list, in stacking order.
class CTobrelPallet : public CGLElement
{
    DECLARE_SERIAL(CTobrelPallet)
public:
    CTobrelPallet() = default;
    CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);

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

private:
    // Not stored: made again from the customer boxes of the cage once a model is read.
    std::vector<std::unique_ptr<CTobrelDummyPallet>> m_CustomerEntries;
    CTobrelDummyPallet m_CustomerFields;
};

void RegisterCustomerClasses(CRuntimeRegistry& reg);
