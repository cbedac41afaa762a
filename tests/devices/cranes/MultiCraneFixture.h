#pragma once

#include "control/GLIOSection2.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

#include <gtest/gtest.h>
#include <string>

// A double-deep crane of two carriages, 4 x 10 x 5 cells, no fork strokes (TrackMode 0), in a
// document with an entry "IN". The test's SetUp names the crane and may set a form of its own,
// which is set before the track mode as the crane's tests have always set them.
template <class TCrane> class CMultiCraneWithEntry : public ::testing::Test
{
protected:
    void AddCraneAndEntry(const std::string& strName, void (*pSetOwnForm)(TCrane&) = nullptr)
    {
        m_pCrane = new TCrane;
        m_pCrane->m_strName = strName;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetDoubleRack(1);
        if (pSetOwnForm)
            pSetOwnForm(*m_pCrane);
        m_pCrane->SetTrackMode(0);
        m_pEntry = AddEntry("IN");
    }
    // A further entry of that name, attached to the crane.
    CGLIOSection2* AddEntry(const std::string& strName)
    {
        auto* p = new CGLIOSection2;
        p->m_strName = strName;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        EXPECT_TRUE(m_pCrane->AttachIOSection(p));
        return p;
    }
    // A pallet stored in a cell of the crane's rack.
    CGLElement* Pallet(int nBank, int nBay, int nLevel, const std::string& strName = {})
    {
        CGLElement* p = m_doc.CreatePallet();
        if (!strName.empty())
            p->m_strName = strName;
        p->SetLocation(nBank, nBay, nLevel);
        EXPECT_TRUE(m_pCrane->AddRackPalletN(p, nBank));
        return p;
    }
    CQoremuDoc m_doc;
    TCrane* m_pCrane = nullptr;
    CGLIOSection2* m_pEntry = nullptr;
};
