#pragma once

#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/TestElements.h"

#include <gtest/gtest.h>
#include <string>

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
