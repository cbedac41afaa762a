// Who hears of a device's deletion: the elements of classes with a hook of their own (they keep
// pointers the document does not know of), the access points the device held or waited at, and
// the elements the device's links name. Any other element is not told.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "tests/support/TestElements.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A device without a hook of its own that counts what it is told.
class CPlainCounting : public CGLElement
{
public:
    CPlainCounting(const std::string& strName, int nId)
    {
        m_strName = strName;
        m_nId = nId;
    }
    int GetAccessLimit(const std::string& /*strKey*/, CGLElement* /*pRequester*/) override
    {
        return 1;
    }
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// The function the element's deletion hook calls (GCC gives the final overrider's address).
const void* DeletionHookOf(CGLElement* p)
{
    return reinterpret_cast<const void*>(p->*(&CGLElement::OnElementDeleted));
}
#pragma GCC diagnostic pop
#endif
} // namespace

// A class with a deletion hook of its own keeps pointers to other elements: unless it says that
// it hears of every deletion, the document would not tell it and a pointer of it would go stale.
TEST(DeletionListeners, EveryClassWithAHookOfItsOwnHearsOfEveryDeletion)
{
#if defined(__GNUC__) && !defined(__clang__)
    RegisterAllClasses();
    CPlainCounting plain("PLAIN", 1);
    const void* pBaseHook = DeletionHookOf(&plain);
    int nClasses = 0;
    for (const CRuntimeClass* pClass : CRuntimeRegistry::Global().GetClasses())
    {
        if (pClass->m_pfnCreateObject == nullptr ||
            !pClass->IsDerivedFrom(RUNTIME_CLASS(CGLElement)))
            continue;
        std::unique_ptr<CGLElement> p(static_cast<CGLElement*>(pClass->CreateObject()));
        ASSERT_NE(p, nullptr) << pClass->m_lpszClassName;
        ++nClasses;
        if (DeletionHookOf(p.get()) != pBaseHook)
        {
            EXPECT_TRUE(p->HearsOfEveryDeletion()) << pClass->m_lpszClassName;
        }
    }
    EXPECT_GT(nClasses, 100);
    EXPECT_FALSE(plain.HearsOfEveryDeletion());
#else
    GTEST_SKIP() << "the hook's address is read by a GCC extension";
#endif
}

// Deleted for good (no undo history), a device is forgotten by the plain elements that point at
// it: an access point it held and one it waited at, the partners of its connections both ways,
// its next and previous devices and a device it was a child of.
TEST(DeletionListeners, PlainElementsNamedByTheDeletedDeviceForgetIt)
{
    CQoremuDoc doc;
    doc.SetUndoDepth(0);
    auto* pPoint = new CPlainCounting("POINT", 1);
    auto* pHolder = new CPlainCounting("HOLDER", 2);
    auto* pWaiter = new CPlainCounting("WAITER", 3);
    auto* pPartner = new CPlainCounting("PARTNER", 4);
    auto* pBefore = new CPlainCounting("BEFORE", 5);
    auto* pParent = new CPlainCounting("PARENT", 6);
    for (CGLElement* p : {static_cast<CGLElement*>(pPoint), static_cast<CGLElement*>(pHolder),
                          static_cast<CGLElement*>(pWaiter), static_cast<CGLElement*>(pPartner),
                          static_cast<CGLElement*>(pBefore), static_cast<CGLElement*>(pParent)})
        doc.AddElement(p, true);
    // The holder takes the point, the waiter queues behind it; the point hears of both.
    ASSERT_EQ(pPoint->RequestAccess(pHolder, "AISLE", nullptr, nullptr, 0), 1);
    ASSERT_EQ(pPoint->RequestAccess(pWaiter, "AISLE", nullptr, nullptr, 0), 0);
    AddNamedConnectionPair("ControlConnect1", pPartner, pHolder);
    AddNamedConnectionPair("ControlConnect2", pHolder, pPartner);
    pBefore->m_pNextDevice = pHolder;
    pHolder->m_pPreviousDevice = pBefore;
    pParent->m_ChildList.push_back(pHolder);
    pHolder->m_pParentDevice = pParent;

    doc.RemoveElement(pWaiter, 1);
    const CAccessEntry* pEntry = pPoint->FindAccessEntry("AISLE");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_TRUE(pEntry->m_Waiters.empty());
    EXPECT_EQ(pEntry->m_Holders, CElementList{pHolder});

    doc.RemoveElement(pHolder, 1);
    EXPECT_EQ(pPoint->GetAccessEntryCount(), 0);
    EXPECT_TRUE(pPartner->m_ConnectionList.empty());
    EXPECT_TRUE(pPartner->m_IncomingConnectionList.empty());
    EXPECT_EQ(pBefore->m_pNextDevice, nullptr);
    EXPECT_TRUE(pParent->m_ChildList.empty());
    EXPECT_EQ(doc.GetElementCount(), 4u);
}

// A link kept on one side only, as a model's file may have it: a plain device that points at
// another which does not name it back hears of every deletion once it joins the model, and
// forgets the other when that one is deleted; a link kept on both sides needs no such hearing.
TEST(DeletionListeners, AOneSidedLinkOfAPlainDeviceIsForgottenToo)
{
    struct SCase
    {
        const char* m_pszLink;
        void (*m_pfnLink)(CGLElement& from, CGLElement& to);
    };
    const SCase cases[] = {
        {"next device", [](CGLElement& a, CGLElement& b) { a.m_pNextDevice = &b; }},
        {"previous device", [](CGLElement& a, CGLElement& b) { a.m_pPreviousDevice2 = &b; }},
        {"target", [](CGLElement& a, CGLElement& b) { a.m_TargetList.push_back(&b); }},
        {"neighbour", [](CGLElement& a, CGLElement& b) { a.NeighbourMap()["B"] = &b; }},
        {"parent", [](CGLElement& a, CGLElement& b) { a.m_pParentDevice = &b; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLink);
        CQoremuDoc doc;
        doc.SetUndoDepth(0);
        auto* pTarget = new CPlainCounting("TARGET", 1);
        auto* pFrom = new CPlainCounting("FROM", 2);
        auto* pBoth = new CPlainCounting("BOTH", 3);
        doc.AddElement(pTarget, true);
        c.m_pfnLink(*pFrom, *pTarget);
        pBoth->m_pNextDevice = pTarget;
        pTarget->m_pPreviousDevice = pBoth;
        doc.AddElement(pFrom, true);
        doc.AddElement(pBoth, true);
        doc.RemoveElement(pTarget, 1);
        EXPECT_EQ(pFrom->m_pNextDevice, nullptr);
        EXPECT_EQ(pFrom->m_pPreviousDevice2, nullptr);
        EXPECT_TRUE(pFrom->m_TargetList.empty());
        EXPECT_TRUE(pFrom->NeighbourMap().empty());
        EXPECT_EQ(pFrom->m_pParentDevice, nullptr);
        EXPECT_EQ(pBoth->m_pNextDevice, nullptr);
    }
}

// An element of a class with a hook of its own hears of every device's deletion, linked or not,
// once each; with the history on it hears when the history lets the device go.
TEST(DeletionListeners, ElementsWithAHookOfTheirOwnHearOfEveryDeletion)
{
    for (const bool bUndo : {false, true})
    {
        SCOPED_TRACE(bUndo ? "kept by the history" : "deleted for good");
        CQoremuDoc doc;
        doc.SetUndoDepth(bUndo ? 100 : 0);
        CTestElement* pListener = AddTestElement(doc, "LISTENER", 1);
        auto* pDevice = new CPlainCounting("DEVICE", 2);
        doc.AddElement(pDevice, true);
        doc.SelectElement(pDevice);
        doc.OnDelete();
        EXPECT_EQ(doc.FindElement("DEVICE"), nullptr);
        if (bUndo)
        {
            EXPECT_EQ(pListener->m_nDeletedCalls, 0);
            doc.SetUndoDepth(0);
            doc.GetUndoManager()->Clear();
        }
        EXPECT_EQ(pListener->m_nDeletedCalls, 1);
    }
}
