#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"

#include <gtest/gtest.h>
#include <vector>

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

    // One of the four linking again into the full target gives up its own place for the link.
    CGLElement* pSecond = pB->GetPreviousDevice2();
    EXPECT_TRUE(ConnectElements(pSecond, pB, false, 0, 0, false));
    EXPECT_EQ(pSecond->GetNextDevice(), pB);
    EXPECT_EQ(pB->GetPreviousDevice2(), pSecond);
}

// A source fed into a numbered inlet of a target holds none of its previous places: linking it
// plainly again into the full target is refused like any fifth connection, and the four
// feeders keep their places.
TEST(FlowLinks, ASourceOnANumberedInletTakesNoPlaceOfAFullTarget)
{
    CDocWith d;
    auto* pB = new CInletElement("B", 1);
    d.doc.AddElement(pB, true);
    CTestElement* pSource = d.Add("S");
    ASSERT_TRUE(ConnectElements(pSource, pB, false, 1, 0, true));
    CGLElement* aFeeder[4];
    for (int i = 0; i < 4; ++i)
    {
        aFeeder[i] = d.Add("P" + std::to_string(i));
        ASSERT_TRUE(ConnectElementsSimple(aFeeder[i], pB, 0, 0));
    }
    EXPECT_FALSE(ConnectElements(pSource, pB, false, 0, 0, false));
    EXPECT_EQ(pSource->GetNextDevice(), pB);
    EXPECT_EQ((std::vector<CGLElement*>{pB->GetPreviousDevice(), pB->GetPreviousDevice2(),
                                        pB->GetPreviousDevice3(), pB->GetPreviousDevice4()}),
              (std::vector<CGLElement*>{aFeeder[0], aFeeder[1], aFeeder[2], aFeeder[3]}));
}

// A disconnection leaves a hole among B's previous places: the others keep their places and the
// next connection fills the hole before the free place behind them.
TEST(FlowLinks, AFreedPreviousPlaceIsFilledByTheNextConnection)
{
    CDocWith d;
    CTestElement* pB = d.Add("B");
    CTestElement* aFeeder[3] = {d.Add("P0"), d.Add("P1"), d.Add("P2")};
    for (CTestElement* p : aFeeder)
        ASSERT_TRUE(ConnectElementsSimple(p, pB, 0, 0));
    ASSERT_TRUE(DisconnectElements(aFeeder[1], pB));
    EXPECT_EQ(pB->GetPreviousDevice(), aFeeder[0]);
    EXPECT_EQ(pB->GetPreviousDevice2(), nullptr);
    EXPECT_EQ(pB->GetPreviousDevice3(), aFeeder[2]);

    CTestElement* pLate = d.Add("LATE");
    ASSERT_TRUE(ConnectElementsSimple(pLate, pB, 0, 0));
    EXPECT_EQ(pB->GetPreviousDevice2(), pLate);
    EXPECT_EQ(pB->GetPreviousDevice3(), aFeeder[2]);
    EXPECT_EQ(pB->GetPreviousDevice4(), nullptr);
    EXPECT_EQ(pB->IsSelected(), 0);
}

// Three plain links fill B's first places; the fourth link takes the last one, and only a plain
// (next) link marks B selected there.
TEST(FlowLinks, OnlyAPlainLinkIntoTheFourthPlaceMarksTheTarget)
{
    for (const int nKind : {0, 1, 2})
    {
        SCOPED_TRACE(nKind);
        CDocWith d;
        CTestElement* pB = d.Add("B");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ConnectElementsSimple(d.Add("P" + std::to_string(i)), pB, 0, 0));
        EXPECT_EQ(pB->IsSelected(), 0);
        CTestElement* pLast = d.Add("LAST");
        ASSERT_TRUE(ConnectElementsSimple(pLast, pB, nKind, 0));
        EXPECT_EQ(pB->GetPreviousDevice4(), pLast);
        EXPECT_EQ(pB->IsSelected(), nKind == 0 ? 1 : 0);
    }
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

    // The inlet learns which link of the feeder arrives and at which of its inlets.
    CTestElement* pBranch = d.Add("BRANCH");
    EXPECT_TRUE(ConnectElements(pBranch, pMerge, true, 2, 1, true));
    EXPECT_EQ(pMerge->m_Kinds, (std::vector<int>{0, 2}));
    EXPECT_EQ(pMerge->m_Inlets, (std::vector<int>{1, 2}));

    // A kind of 3 or more only disconnects, at a numbered inlet as anywhere.
    EXPECT_FALSE(ConnectElementsSimple(pA, pMerge, 3, 1));
    EXPECT_EQ(pA->GetNextDevice(), nullptr);
    EXPECT_EQ(pMerge->m_Feeders.size(), 2u); // nothing new fed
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

namespace
{
// The link fields of a that point to b.
int LinksTo(const CGLElement* a, const CGLElement* b)
{
    int n = 0;
    for (CGLElement* p :
         {a->m_pNextDevice, a->m_pBranchNextDevice, a->m_pBranchNextDevice2, a->m_pPreviousDevice,
          a->m_pPreviousDevice2, a->m_pPreviousDevice3, a->m_pPreviousDevice4,
          a->m_pPreviousBranchDevice, a->m_pPreviousBranchDevice2})
        n += p == b;
    return n;
}
} // namespace

TEST(FlowLinks, UserDisconnectLeavesNoLinkOnEitherSide)
{
    // Each kind of link, disconnected from either end; A's link of another kind to C and the
    // neighbour and connection records between A and B go with it only where they join A and B.
    struct
    {
        int nKind;
        bool bFromTarget;
    } const aCases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << (c.bFromTarget ? " from B" : ""));
        CDocWith d;
        CTestElement* pA = d.Add("A");
        CTestElement* pB = d.Add("B");
        CTestElement* pC = d.Add("C");
        ASSERT_TRUE(ConnectElementsSimple(pA, pB, c.nKind, 0));
        ASSERT_TRUE(ConnectElementsSimple(pA, pC, (c.nKind + 1) % 3, 0));
        pA->AddNeighbour("B", pB);
        pB->AddNeighbour("A", pA);
        pA->AddTarget(pB);
        pB->AddSource(pA);
        EXPECT_TRUE(c.bFromTarget ? DisconnectElements(pB, pA) : DisconnectElements(pA, pB));
        EXPECT_EQ(LinksTo(pA, pB), 0);
        EXPECT_EQ(LinksTo(pB, pA), 0);
        EXPECT_TRUE(pA->GetNeighbourMap().empty() && pB->GetNeighbourMap().empty());
        EXPECT_TRUE(pA->GetTargetList().empty() && pB->GetSourceList().empty());
        EXPECT_EQ(LinksTo(pA, pC), 1);
        EXPECT_EQ(LinksTo(pC, pA), 1);
    }
}

TEST(FlowLinks, ClearingALinkTellsThePartnerAndNullMeansAny)
{
    CDocWith d;
    CTestElement* pA = d.Add("A");
    CTestElement* pB = d.Add("B");
    CTestElement* pC = d.Add("C");
    ConnectElementsSimple(pA, pB, 0, 0);
    ConnectElementsSimple(pA, pC, 1, 0);
    pB->SetHighlight(3);
    pA->ClearNextLinkTo(pC); // not the next element: nothing changes
    EXPECT_EQ(pA->GetNextDevice(), pB);
    pA->ClearNextLinkTo(nullptr);
    EXPECT_EQ(pA->GetNextDevice(), nullptr);
    EXPECT_EQ(pB->GetPreviousDevice(), nullptr);
    EXPECT_EQ(pB->GetHighlight(), 0);
    pA->ClearBranchNextLinkTo(pC);
    EXPECT_EQ(LinksTo(pA, pC) + LinksTo(pC, pA), 0);

    pB->SetPreviousDevice2(pA);
    pB->SetPreviousBranchDevice(pA);
    EXPECT_TRUE(pB->ClearPreviousLinksTo(pA));
    EXPECT_FALSE(pB->ClearPreviousLinksTo(pA));
    EXPECT_FALSE(pB->ClearPreviousLinksTo(nullptr)); // empty places are not "cleared"
    EXPECT_TRUE(pB->ClearPreviousBranchLinkTo(pA));
    EXPECT_FALSE(pB->ClearPreviousBranchLinkTo(pA));
    EXPECT_FALSE(pB->ClearPreviousBranch2LinkTo(pA));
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
