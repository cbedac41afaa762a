#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

class CRuntimeRegistry;

// A customer entry of a cage, made from the customer box put into it.
struct CTobrelDummyPallet
{
    CTobrelDummyPallet() = default;
    explicit CTobrelDummyPallet(CGLElement& box);
    std::string m_strBoxName;
    std::string m_strBarCode;
    std::string m_strDestination;
    float m_fLength = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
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

    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) override;

    int ResetForRun() override; // the customer entries are cleared

    // Removes and answers the last load stacked (and its customer entry); null when the cage is
    // empty.
    CGLElement* TakeLastLoad();
    int GetLoadCount() const { return static_cast<int>(m_WorkList.size()); }

    // Customer entries, one per customer box stacked; the customer fields hold the values of an
    // entry (the last one copied).
    bool AddCustomerEntry(const CTobrelDummyPallet& entry);
    int GetCustomerEntryCount() const { return static_cast<int>(m_CustomerEntries.size()); }
    void CopyCustomerFields(const CTobrelDummyPallet& entry) { m_CustomerFields = entry; }
    const CTobrelDummyPallet& GetCustomerFields() const { return m_CustomerFields; }

private:
    std::vector<CTobrelDummyPallet> m_CustomerEntries;
    CTobrelDummyPallet m_CustomerFields;
};

void RegisterCustomerClasses(CRuntimeRegistry& reg);
