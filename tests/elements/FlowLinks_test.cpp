#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"

#include <gtest/gtest.h>

namespace
{
// An element with numbered inlets: answers the connection counts it was given.
class CInletElement : public CTestElement
{
public:
    CInletElement(const std::string& strName, int nInlets)
        : CTestElement(strName), m_nInlets(nInlets)
    {
    }
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override
    {
        *pInlets = m_nInlets;
        *pOutlets = 0;
        return true;
    }
    void AddFeeder(CGLElement* pFeeder, int nKind, int nInlet) override
    {
        m_Feeders.push_back(pFeeder);
        m_Kinds.push_back(nKind);
        m_Inlets.push_back(nInlet);
    }
    int m_nInlets;
    CElementList m_Feeders;
    std::vector<int> m_Kinds, m_Inlets;
};

struct CDocWith
{
    CQoremuDoc doc;
    CTestElement* Add(const std::string& strName)
    {
        auto* p = new CTestElement(strName, static_cast<int>(doc.GetElementCount()) + 1);
        doc.AddElement(p, true);
        return p;
    }
};
} // namespace

TEST(FlowLinks, ConnectFillsPreviousPlacesInOrderByKind)
{
    struct
    {
        int nKind;
        CGLElement* CGLElement::*pSourceField;
    } const aCases[] = {
        {0, &CGLElement::m_pNextDevice},
        {1, &CGLElement::m_pBranchNextDevice},
        {2, &CGLElement::m_pBranchNextDevice2},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        CDocWith d;
        CTestElement* pA = d.Add("A");
        CTestElement* pB = d.Add("B");
        CTestElement* pX = d.Add("X");
        ASSERT_TRUE(ConnectElementsSimple(pX, pB, 0, 0));
        d.doc.SetModifiedFlag(false);
        EXPECT_TRUE(ConnectElementsSimple(pA, pB, c.nKind, 0));
        EXPECT_EQ(pA->*c.pSourceField, pB);
        EXPECT_EQ(pB->GetPreviousDevice(), pX);
        EXPECT_EQ(pB->GetPreviousDevice2(), pA);
        EXPECT_TRUE(d.doc.IsModified());
    }
}

TEST(FlowLinks, FifthConnectionIsRefusedAndTheSourceKeepsItsLink)
{
    CDocWith d;
    CTestElement* pB = d.Add("B");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ConnectElementsSimple(d.Add("P" + std::to_string(i)), pB, 0, 0));
    EXPECT_EQ(pB->IsSelected(), 1); // the fourth place marks the target

    CTestElement* pSource = d.Add("S");
    CTestElement* pOld = d.Add("OLD");
    ASSERT_TRUE(ConnectElementsSimple(pSource, pOld, 0, 0));
    EXPECT_FALSE(ConnectElements(pSource, pB, false, 0, 0, false));
    // A refused connection costs the source nothing: its old next link and the mirror stay.
    EXPECT_EQ(pSource->GetNextDevice(), pOld);
    EXPECT_EQ(pOld->GetPreviousDevice(), pSource);
}

TEST(FlowLinks, NumberedInletWithNoInletsChangesNothing)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement* pOld = d.Add("OLD");
    ConnectElementsSimple(pA, pOld, 0, 0);
    auto* pAccumulating = new CInletElement("ACC", 0);
    d.doc.AddElement(pAccumulating, true);
    EXPECT_FALSE(ConnectElements(pA, pAccumulating, false, 2, 0, true));
    EXPECT_EQ(pA->GetNextDevice(), pOld);

    auto* pMerge = new CInletElement("MERGE", 2);
    d.doc.AddElement(pMerge, true);
    EXPECT_TRUE(ConnectElements(pA, pMerge, false, 1, 0, true));
    EXPECT_EQ(pA->GetNextDevice(), pMerge);
    EXPECT_EQ(pOld->GetPreviousDevice(), nullptr);
    ASSERT_EQ(pMerge->m_Feeders.size(), 1u);
    EXPECT_EQ(pMerge->GetPreviousDevice(), nullptr); // numbered inlets keep their own lists
}

TEST(FlowLinks, DisconnectElementsClearsBothSidesOnce)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement* pB = d.Add("B");
    ConnectElementsSimple(pA, pB, 0, 0);
    d.doc.SetModifiedFlag(false);
    EXPECT_TRUE(DisconnectElements(pA, pB));
    EXPECT_EQ(pA->GetNextDevice(), nullptr);
    EXPECT_EQ(pB->GetPreviousDevice(), nullptr);
    EXPECT_TRUE(d.doc.IsModified());
    EXPECT_FALSE(DisconnectElements(pA, pB));
}

TEST(FlowLinks, DisconnectPreviousKeepsThePartnersOtherOutlets)
{
    CDocWith d;
    CTestElement* pP = d.Add("P");
    CTestElement* pB = d.Add("B");
    CTestElement* pC = d.Add("C");
    ConnectElementsSimple(pP, pB, 0, 0);
    ConnectElementsSimple(pP, pC, 1, 0);
    EXPECT_TRUE(pB->DisconnectPrevious(nullptr));
    EXPECT_EQ(pP->GetNextDevice(), nullptr);
    EXPECT_EQ(pP->GetBranchNextDevice(), pC);
    EXPECT_EQ(pC->GetPreviousDevice(), pP);
    EXPECT_FALSE(pC->DisconnectPrevious(pB)); // no place holds B
}

TEST(FlowLinks, DisconnectDropsLinksToElementsOutsideTheDocument)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement stray("STRAY");
    pA->m_pNextDevice = &stray; // a dangling link from a damaged model
    stray.m_pPreviousDevice = pA;
    EXPECT_TRUE(pA->DisconnectNext(nullptr));
    EXPECT_EQ(pA->GetNextDevice(), nullptr);
    EXPECT_EQ(stray.GetPreviousDevice(), pA); // not touched: it is not in the model
}

TEST(FlowLinks, TraceFlowPath)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement* pB = d.Add("B");
    CTestElement* pC = d.Add("C");
    CTestElement* pD = d.Add("D");
    ConnectElementsSimple(pA, pB, 0, 0);
    ConnectElementsSimple(pB, pC, 0, 0);
    CElementList path;
    TraceFlowPath(pA, pC, path);
    EXPECT_EQ(path, (CElementList{pA, pB, pC}));

    ConnectElementsSimple(pC, pA, 0, 0); // a loop that never reaches D
    path.clear();
    TraceFlowPath(pA, pD, path);
    EXPECT_TRUE(path.empty());
}

TEST(FlowLinks, HighlightLinksMarksBothSides)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement* pB = d.Add("B");
    CTestElement* pC = d.Add("C");
    ConnectElementsSimple(pA, pB, 0, 0);
    ConnectElementsSimple(pB, pC, 0, 0);
    HighlightElementLinks(pB, 1);
    EXPECT_EQ(pA->GetHighlight(), 3);
    EXPECT_EQ(pC->GetHighlight(), 2);
    HighlightElementLinks(pB, 0);
    EXPECT_EQ(pA->GetHighlight(), 0);
    EXPECT_EQ(pC->GetHighlight(), 0);
}
