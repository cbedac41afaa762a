#pragma once

#include "data/DataRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/TestElements.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// Puts a product into the document's product master (made when there is none): loose pieces
// 0.1 m, inner packs 0.2 m, outer cases 0.4 m cubes of 1, 6 and 24 pieces.
inline void AddMasterProduct(CQoremuDoc& doc, const std::string& strCode)
{
    auto& pRecords = doc.GetRecord().m_pProductMasterDB;
    if (pRecords == nullptr)
    {
        auto pMaster = std::make_unique<CProductMasterDB>();
        pMaster->SetDocument(&doc);
        pRecords = std::move(pMaster);
    }
    auto* pProduct = new CProductMaster;
    const float aSize[3] = {0.1f, 0.2f, 0.4f};
    const int aPieces[3] = {1, 6, 24};
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        pProduct->SetUnitSize(nLevel, aSize[nLevel], aSize[nLevel], aSize[nLevel]);
        pProduct->SetUnitCount(nLevel, aPieces[nLevel]);
    }
    static_cast<CProductMasterDB&>(*pRecords).AddProduct(strCode, pProduct);
}

// A document with one default rack of 12 bays and 3 levels, listed and with its levels built.
class RackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strName;
        const int nId = m_doc.NewElementName("RACK_", strName);
        m_pRack = new CGLRack(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(m_pRack, true);
    }
    CGLBoxOfCarton* Carton(const std::string& strProduct, int nQuantity)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(nQuantity);
        return p;
    }
    CGLBox* Box(float fHeight = 0.2f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, fHeight, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CQoremuDoc m_doc;
    CGLRack* m_pRack = nullptr;
};
