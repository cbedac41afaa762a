#pragma once

#include "devices/loads/Box.h"
#include "elements/TobrelItemFields.h"

#include <string>

// The customer's box load. It is a box of its own class so that the devices of the customer's
// line can tell it from any other load; made in place of another load, it takes that load's
// sizes, place, turn, colour, codes and attributes, and remembers the name the load had (for the
// run only). Its record keeps the element's part and the product's code, name, quantity, pack
// count and spare count; pieces per box and the entry's codes are the run's.
class CTobrelBox : public CGLBox
{
    DECLARE_SERIAL(CTobrelBox)
public:
    CTobrelBox() { SetItemDefaults(); }
    CTobrelBox(CGLElement& load, const std::string& strName, int nId);
    // A box of its own at a place, with its sizes, colour and holder.
    CTobrelBox(float x, float fHeight, float y, const std::string& strName,
               const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
               float fWidth, float r, float g, float b, CGLElement* pHolder);

    void Serialize(CArchive& ar) override;
    // Product and name "UNKNOWN", counts 1, quantity 0, codes "UNKNOWN".
    void InitializeElement() override;
    // The element's copy, then product, name, quantity, pack count and pieces per box.
    void Copy(CGLElement* pTarget) override;
    // A new box named "BOX2_" + number with this box's barcode, sizes and colour; null without
    // a document.
    CGLElement* Create() override;

    // The name of the load this box was made from; empty for a box made on its own.
    const std::string& GetSourceName() const { return m_strSourceName; }

    // The item: its code, name, entry texts, counts and quantity.
    CTobrelItemFields& GetItem() { return m_Item; }
    const CTobrelItemFields& GetItem() const { return m_Item; }
    const std::string& GetBatch() const { return m_Item.m_strBatch; }
    std::string GetProductCode() const { return m_Item.m_strCode; }
    std::string GetProductName() const { return m_Item.m_strName; }
    int GetQuantity() const { return m_Item.m_nQuantity; }
    int GetPackCount() override { return m_Item.m_aCounts[0]; }
    int GetSpareCount() const { return m_Item.m_aCounts[1]; }
    int GetPiecesPerBox() const { return m_Item.m_aCounts[2]; }
    void SetProductCode(const std::string& str) { m_Item.m_strCode = str; }
    void SetProductName(const std::string& str) { m_Item.m_strName = str; }
    void SetQuantity(int n) { m_Item.m_nQuantity = n; }
    void SetPackCount(int n) override { m_Item.m_aCounts[0] = n; }
    void SetSpareCount(int n) { m_Item.m_aCounts[1] = n; }
    void SetPiecesPerBox(int n) { m_Item.m_aCounts[2] = n; }
    // The element's batch text is the box's batch number.
    std::string GetLoadInfo4() override { return m_Item.m_strBatch; }
    void SetLoadInfo4(const std::string& str) override { m_Item.m_strBatch = str; }

private:
    void SetItemDefaults();

    std::string m_strSourceName;
    CTobrelItemFields m_Item;
};
