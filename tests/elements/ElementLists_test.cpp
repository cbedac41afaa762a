/*
 * Runs the delete command, the removal queue and the list helpers against small models built anew
 * in each test. A load hangs on its holder by two links that the tests set by hand, the holder's
 * work list and the load's parent device, and deletion has to keep both in step. Outside a run
 * elements leave the model at once; during a run, or when asked to wait, they go into a removal
 * queue that the end of a step or DrainRemovalQueue empties. Pointers to elements that were
 * removed for good are only compared afterwards, not followed.
 */
#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "elements/DummyBox.h"
#include "elements/ElementLists.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Numbers the element by the count before it is added, so a fresh document gets 1, 2, 3 and so on;
// after removals a number can come up again. The document holds the element, and the returned
// pointer is only for the test's use.
CTestElement* Add(CQoremuDoc& doc, const std::string& strName,
                  const CRuntimeClass* pClass = nullptr)
{
    auto* p = new CTestElement(strName, static_cast<int>(doc.GetElementCount()) + 1, pClass);
    doc.AddElement(p, true);
    return p;
}
} // namespace

TEST(ElementLists, DeleteSelectionTakesHeldLoadsAndSparesLockedElements)
{
    CQoremuDoc doc;
    CTestElement* pConveyor = Add(doc, "CONV");
    CTestElement* pBox1 = Add(doc, "BOX1", &testclasses::kBox);
    CTestElement* pBox2 = Add(doc, "BOX2", &testclasses::kBox);
    // The work list alone is not enough: the parent device set below is the link back from each
    // load to its holder.
    pConveyor->GetWorkList() = {pBox1, pBox2};
    pBox1->SetParentDevice(pConveyor);
    pBox2->SetParentDevice(pConveyor);
    CTestElement* pLocked = Add(doc, "LOCKED");
    pLocked->SetLock(1);
    CTestElement* pOther = Add(doc, "OTHER");

    doc.SelectElement(pConveyor);
    doc.SelectElement(pLocked);
    DeleteSelection(&doc);

    // Of five elements the conveyor and its two boxes go. The locked one was selected too, but is
    // only deselected.
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_TRUE(doc.IsInElementList(pLocked));
    EXPECT_TRUE(doc.IsInElementList(pOther));
    EXPECT_EQ(pLocked->IsSelected(), 0);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
}

// A conveyor carrying a pallet that carries a box: the delete command takes all three, and one
// undo puts the box back on the pallet and the pallet back on the conveyor, each in its place.
TEST(ElementLists, DeleteCommandTakesLoadsOfLoadsAndOneUndoPutsEachBackOnItsHolder)
{
    CQoremuDoc doc;
    CTestElement* pConveyor = Add(doc, "CONV");
    CTestElement* pPallet = Add(doc, "PALLET", &testclasses::kPallet);
    CTestElement* pBox = Add(doc, "BOX", &testclasses::kBox);
    CTestElement* pOther = Add(doc, "OTHER");
    pConveyor->GetWorkList() = {pPallet};
    pPallet->SetParentDevice(pConveyor);
    pPallet->GetWorkList() = {pBox};
    pBox->SetParentDevice(pPallet);

    doc.SelectElement(pConveyor);
    doc.OnDelete();
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_TRUE(doc.IsInElementList(pOther));
    EXPECT_EQ(doc.GetSelectionCount(), 0);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), 4u);
    // The old pointers are followed again here, so the undo has to bring back the same objects and
    // not copies; the command must keep them alive in between.
    EXPECT_EQ(pConveyor->GetWorkList(), CElementList{pPallet});
    EXPECT_EQ(pPallet->GetParentDevice(), pConveyor);
    EXPECT_EQ(pPallet->GetWorkList(), CElementList{pBox});
    EXPECT_EQ(pBox->GetParentDevice(), pPallet);
}

// A load held by the deleted conveyor that is attached and locked goes with it only when one of
// its parent devices, followed upwards, is one the user chose; otherwise it is deselected and
// stays.
TEST(ElementLists, DeleteCommandKeepsALockedAttachedLoadWhoseParentsWereNotChosen)
{
    // The box is in the conveyor's work list in all three cases; only the chain of parent devices
    // above it changes.
    enum EParent
    {
        CONVEYOR,
        FRAME_ON_CONVEYOR,
        FRAME_ON_STAND
    };
    struct
    {
        const char* pszCase;
        EParent eParent;
        bool bKept;
    } const aCases[] = {
        {"parent chosen", CONVEYOR, false},
        {"grandparent chosen", FRAME_ON_CONVEYOR, false},
        {"no parent chosen", FRAME_ON_STAND, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        CTestElement* pConveyor = Add(doc, "CONV");
        CTestElement* pStand = Add(doc, "STAND");
        CTestElement* pFrame = Add(doc, "FRAME");
        pFrame->SetParentDevice(c.eParent == FRAME_ON_STAND ? pStand : pConveyor);
        CTestElement* pBox = Add(doc, "BOX", &testclasses::kBox);
        pConveyor->GetWorkList() = {pBox};
        // With FRAME_ON_CONVEYOR the chain is box, frame, conveyor, so the chosen conveyor is
        // found two steps up. With FRAME_ON_STAND it ends at the stand, which nobody selected.
        pBox->SetParentDevice(c.eParent == CONVEYOR ? pConveyor : pFrame);
        pBox->SetAttached(1);
        pBox->SetLock(1);

        doc.SelectElement(pConveyor);
        doc.OnDelete();

        EXPECT_FALSE(doc.IsInElementList(pConveyor));
        EXPECT_EQ(doc.IsInElementList(pBox), c.bKept);
        if (c.bKept)
        {
            EXPECT_EQ(pBox->IsSelected(), 0);
        }
        EXPECT_EQ(doc.GetSelectionCount(), 0);
    }
}

// A selected element that hangs on a group shown expanded, or on a locked attachment, or that is
// locked itself, is deselected by the delete command and stays in the model; the same element
// free of all three goes.
TEST(ElementLists, DeleteCommandSparesProtectedElements)
{
    // The first two rows and the last are the counter-checks: being attached, or having groups
    // expanded, does not protect an element by itself. It takes both together, or a lock on the
    // element or on its group.
    struct
    {
        const char* pszCase;
        bool bLocked, bAttached, bGroupsExpanded, bHolderLocked;
        bool bKept;
    } const aCases[] = {
        {"free", false, false, false, false, false},
        {"attached, groups collapsed", false, true, false, false, false},
        {"locked", true, false, false, false, true},
        {"attached, groups expanded", false, true, true, false, true},
        {"attached to a locked group", false, true, false, true, true},
        {"groups expanded, not attached", false, false, true, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        doc.SetGroupMembersMode(c.bGroupsExpanded ? 1 : 0);
        CTestElement* pGroup = Add(doc, "GROUP");
        pGroup->SetLock(c.bHolderLocked ? 1 : 0);
        CTestElement* pMember = Add(doc, "MEMBER");
        pMember->SetLock(c.bLocked ? 1 : 0);
        // The group pointer and the attached flag are separate settings and are set together here;
        // the unattached rows leave both alone.
        if (c.bAttached)
        {
            pMember->SetAttachedTo(pGroup);
            pMember->SetAttached(1);
        }

        doc.SelectElement(pMember);
        doc.OnDelete();

        EXPECT_EQ(doc.IsInElementList(pMember), c.bKept);
        if (c.bKept)
        {
            EXPECT_EQ(pMember->IsSelected(), 0);
        }
        EXPECT_EQ(doc.GetSelectionCount(), 0);
        EXPECT_TRUE(doc.IsInElementList(pGroup));
    }
}

// Loads that the deleted conveyor holds but that hang on a group shown expanded, or on a locked
// group, are not deleted with it: they stay in the model and stay selected.
TEST(ElementLists, DeleteCommandKeepsHeldLoadsHangingOnAnExpandedOrLockedGroupSelected)
{
    struct
    {
        const char* pszCase;
        bool bGroupsExpanded, bGroupLocked;
    } const aCases[] = {
        {"groups expanded", true, false},
        {"locked group", false, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc doc;
        doc.SetGroupMembersMode(c.bGroupsExpanded ? 1 : 0);
        CTestElement* pConveyor = Add(doc, "CONV");
        CTestElement* pGroup = Add(doc, "GROUP");
        pGroup->SetLock(c.bGroupLocked ? 1 : 0);
        CTestElement* pBox1 = Add(doc, "BOX1", &testclasses::kBox);
        CTestElement* pBox2 = Add(doc, "BOX2", &testclasses::kBox);
        pConveyor->GetWorkList() = {pBox1, pBox2};
        // Each box is tied twice, held by the conveyor that is deleted and attached to the group
        // that protects it. The protection has to win.
        for (CTestElement* pBox : {pBox1, pBox2})
        {
            pBox->SetParentDevice(pConveyor);
            pBox->SetAttachedTo(pGroup);
            pBox->SetAttached(1);
        }

        doc.SelectElement(pConveyor);
        doc.OnDelete();

        EXPECT_FALSE(doc.IsInElementList(pConveyor));
        EXPECT_TRUE(doc.IsInElementList(pBox1));
        EXPECT_TRUE(doc.IsInElementList(pBox2));
        EXPECT_TRUE(doc.IsInElementList(pGroup));
        // Only the conveyor was selected by the test, so the delete command itself put the boxes
        // into the selection. Their order is left open, which is why they are searched for rather
        // than compared as a list.
        const CElementList& selection = doc.GetSelectionList();
        ASSERT_EQ(selection.size(), 2u);
        EXPECT_NE(std::find(selection.begin(), selection.end(), pBox1), selection.end());
        EXPECT_NE(std::find(selection.begin(), selection.end(), pBox2), selection.end());
        EXPECT_EQ(pBox1->IsSelected(), 1);
        EXPECT_EQ(pBox2->IsSelected(), 1);
    }
}

TEST(ElementLists, DeleteSelectionDuringARunQueuesUntilTheStepEnds)
{
    // Declared before the document so that it outlives it.
    CScopedTestClock clock;
    CQoremuDoc doc;
    CTestElement* pA = Add(doc, "A");
    doc.SetFixedStepMode(true);
    doc.StartSimulation();
    doc.SelectElement(pA);
    DeleteSelection(&doc);
    // While the simulation runs the element is only queued, so it is still in the model and still
    // selected; the step below takes it out of both.
    EXPECT_TRUE(doc.IsInElementList(pA));
    EXPECT_EQ(doc.GetSelectionCount(), 1); // the selection still lists it
    doc.SimulationStep();
    EXPECT_EQ(doc.GetElementCount(), 0u);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
}

TEST(ElementLists, RemoveElementsOfListNowAndLater)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    // A braced list is evaluated from left to right, so A, B and C are added and numbered in that
    // order.
    CElementList list = {Add(doc, "A"), Add(doc, "B"), Add(doc, "C")};
    RemoveElementsOfList(&doc, list, true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(doc.GetElementCount(), 0u);

    CElementList later = {Add(doc, "D"), Add(doc, "E")};
    RemoveElementsOfList(&doc, later, false);
    // With false the elements are only queued: both still count as part of the model until the
    // queue is drained.
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(doc.GetRemovalQueue().size(), 2u);
    doc.DrainRemovalQueue();
    EXPECT_EQ(doc.GetElementCount(), 0u);
}

TEST(ElementLists, ListFunctions)
{
    CTestElement a("A"), b("B"), c("C"), x("X");
    CElementList list = {&a, &b, &c};
    InsertObjectAt(list, &x, 1);
    EXPECT_EQ(list, (CElementList{&a, &x, &b, &c}));
    // An index past the end appends: the list has four entries, so 9 puts x last. The same element
    // may be in a list twice.
    InsertObjectAt(list, &x, 9);
    EXPECT_EQ(list.back(), &x);

    CElementList dup = {&a, &b, &a, &c, &b};
    RemoveDuplicates(dup);
    // The first occurrence of each element stays, so the order of first appearance is kept.
    EXPECT_EQ(dup, (CElementList{&a, &b, &c}));

    int n = 0;
    EXPECT_TRUE(IndexOfObject(dup, &c, n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(IndexOfObject(dup, &x, n));
    // A failed search overwrites the index, here the 2 left by the search before, so callers
    // cannot go on with a stale position.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(FindElementByName(dup, "B"), &b);
    // Names are compared with regard to case.
    EXPECT_EQ(FindElementByName(dup, "b"), nullptr);
}

TEST(ElementLists, SortsAreByteOrderAndStable)
{
    CTestElement n9("CONV_9"), n10("CONV_10"), low("conv_1");
    CElementList list = {&n9, &low, &n10};
    SortByTextKey(list, 8);
    // Bytes are compared, not numbers: '1' sorts before '9', so CONV_10 precedes CONV_9, and
    // capitals come before small letters.
    EXPECT_EQ(list, (CElementList{&n10, &n9, &low}));
    SortByTextKey(list, 99); // unknown key keeps the order
    EXPECT_EQ(list, (CElementList{&n10, &n9, &low}));

    n9.SetPositionX(3.0f);
    n10.SetPositionX(1.0f);
    low.SetPositionX(2.0f);
    SortByPositionKey(list, 5);
    // The X values 1, 2 and 3 give an order that differs from the one by name, so a sort that did
    // nothing would be noticed.
    EXPECT_EQ(list, (CElementList{&n10, &low, &n9}));
}

TEST(ElementLists, TotalWorkLength)
{
    CTestElement holder("H"), a("A"), b("B");
    a.SetLength(1.0f);
    b.SetLength(0.5f);
    holder.GetWorkList() = {&a, &b};
    // The gap is added for every load, the last one included: 1.0 + 0.1 + 0.5 + 0.1 = 1.7.
    EXPECT_FLOAT_EQ(GetTotalWorkLength(&holder, 0.1f, nullptr), 1.7f);
    CElementList empty;
    // A list passed in replaces the holder's own, so an empty one gives 0 although the holder
    // still has two loads.
    EXPECT_FLOAT_EQ(GetTotalWorkLength(&holder, 0.1f, &empty), 0.0f);
}

TEST(ElementLists, RemovingAHolderFirstLeavesItsLoadsWithoutAParent)
{
    CQoremuDoc doc;
    CTestElement* pConveyor = Add(doc, "CONV");
    CTestElement* pBox = Add(doc, "BOX", &testclasses::kBox);
    pConveyor->GetWorkList() = {pBox};
    pBox->SetParentDevice(pConveyor);
    doc.RemoveElement(pConveyor, 0);
    // The removed holder clears the back link of its load, which itself stays in the model.
    EXPECT_EQ(pBox->GetParentDevice(), nullptr);
    doc.RemoveElement(pBox, 0); // must not tell the deleted conveyor
    EXPECT_EQ(doc.GetElementCount(), 0u);
}

// Dropping a device's pending instruction lines traces each one as its declared command text.
TEST(ElementLists, DeletedMessagesAreTracedAsTheirCommandText)
{
    // Must come before the lookup below, whose result is used without a null check.
    InstallCommandSignatures();
    CTestDocServices services;
    CTestElement device("CRANE1");
    device.m_pDocument = &services;
    auto* pLine = new CMessage;
    pLine->SetCommand("GOTO");
    std::vector<std::string> args = {"SHELF1"};
    FindCommandSignature("GOTO")->BindArgsToMessage(*pLine, args);
    std::vector<CMessage*> list = {pLine};
    DeleteMessages(&device, list, true);
    // The message was made with new and is not deleted by the test: DeleteMessages disposes of it
    // as well as emptying the list.
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(services.m_Trace.size(), 1u);
    // Each part of the text is followed by a comma, the last argument too.
    EXPECT_EQ(services.m_Trace[0].m_strText, "GOTO,SHELF1,");
    EXPECT_EQ(services.m_Trace[0].m_nSeverity, 3);
    EXPECT_EQ(services.m_Trace[0].m_nKind, 11);
    EXPECT_EQ(services.m_Trace[0].m_pElement, &device);
}

// An element that a device still holds but the model does not list is reported by name and
// removed when the step ends; racks that move and conveyor blocks live outside the element list
// by design and are never reported.
TEST(ElementLists, StrayElementIsReportedAndRemovedAtTheStepEnd)
{
    // The rack and the block below are ordinary test elements that take their class from these
    // records.
    static const CRuntimeClass kMovableRack = {"CGLMovableRack", 1, nullptr,
                                               RUNTIME_CLASS(CGLElement)};
    static const CRuntimeClass kConveyerBlock = {"CGLConveyerBlock", 1, nullptr,
                                                 RUNTIME_CLASS(CGLElement)};
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    // A null element counts as not stray; the message count checked further down shows that it is
    // not reported either.
    EXPECT_FALSE(CheckElementInDocument(&doc, nullptr));
    CTestElement* pListed = Add(doc, "LISTED");
    EXPECT_FALSE(CheckElementInDocument(&doc, pListed));
    CTestElement rack("RACK", 0, &kMovableRack), block("BLOCK", 0, &kConveyerBlock);
    EXPECT_FALSE(CheckElementInDocument(&doc, &rack));
    EXPECT_FALSE(CheckElementInDocument(&doc, &block));
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_TRUE(doc.GetRemovalQueue().empty());

    // Made on the heap because draining the queue ends it. The rack and the block can live on the
    // stack, as they are never queued.
    auto* pStray = new CTestElement("STRAY9");
    EXPECT_TRUE(CheckElementInDocument(&doc, pStray));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              "DEBUG: デバイス STRAY9 が m_GLElementList に接続されていません。削除します。");
    // The mask leaves only the button choice, so an icon in the message type does not matter to
    // the check.
    EXPECT_EQ(messages.GetMessages()[0].m_nType & MB_BUTTONMASK, static_cast<unsigned>(MB_OK));
    EXPECT_EQ(doc.GetRemovalQueue(), (CElementList{pStray}));
    doc.DrainRemovalQueue();
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
    EXPECT_EQ(doc.GetElementCount(), 1u);
}

// Placeholder boxes among real loads: counted out, taken by exact X, and cleared from the list
// and the model, the real loads keeping their order.
TEST(ElementLists, DummyBoxesAmongRealLoads)
{
    CQoremuDoc doc;
    CTestElement* pReal1 = Add(doc, "REAL1");
    CTestElement* pReal2 = Add(doc, "REAL2");
    // The only placeholder that is also in the model; the others are in the list alone, so the
    // clean-up has to cope with both sorts.
    auto* pListedDummy = new CDummyBox;
    pListedDummy->SetPositionX(1.0f);
    doc.AddElement(pListedDummy, true);
    auto* pAt2 = new CDummyBox;
    pAt2->SetPositionX(2.0f);
    auto* pAlsoAt2 = new CDummyBox;
    pAlsoAt2->SetPositionX(2.0f);
    auto* pNear2 = new CDummyBox;
    pNear2->SetPositionX(2.001f);
    CElementList list = {pListedDummy, pReal1, pNear2, pAt2, pReal2, pAlsoAt2};

    EXPECT_EQ(CountRealLoads(list), 2);
    // Of the two boxes at exactly 2.0 the first in list order is taken and the later one stays.
    // The box at 2.001 comes earlier but does not match, so there is no tolerance.
    EXPECT_EQ(TakeDummyBoxAt(list, 2.0f), pAt2);
    EXPECT_EQ(list, (CElementList{pListedDummy, pReal1, pNear2, pReal2, pAlsoAt2}));
    EXPECT_EQ(TakeDummyBoxAt(list, 5.0f), nullptr);
    EXPECT_EQ(TakeDummyBoxAt(list, 1.0f), pListedDummy);
    // Taking a box removes it from the list only. It is put back so that RemoveDummyBoxes also
    // meets one that the model lists.
    list.insert(list.begin(), pListedDummy);
    // A box that was taken belongs to the taker, and this one was never in the model, so nothing
    // else would free it.
    delete pAt2;

    RemoveDummyBoxes(list, &doc);
    EXPECT_EQ(list, (CElementList{pReal1, pReal2}));
    EXPECT_FALSE(doc.IsInElementList(pListedDummy));
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(CountRealLoads(list), 2);
}

TEST(ElementLists, ReleaseElementEndsALockedElementAndClearsTheReference)
{
    CQoremuDoc doc;
    // Declared as CGLElement* because ReleaseElement sets the caller's pointer to null through a
    // reference, which a CTestElement* could not bind to.
    CGLElement* pHeld = Add(doc, "HELD");
    pHeld->SetLock(1);
    // Unlike the delete command, this removes the element in spite of its lock.
    ReleaseElement(&doc, pHeld);
    EXPECT_EQ(pHeld, nullptr);
    EXPECT_EQ(doc.GetElementCount(), 0u);
    ReleaseElement(&doc, pHeld); // a null reference is accepted
}

// Removing the loads of a conveyor's own list at once: each removal takes the load out of that
// very list too, and the walk still meets every load once.
TEST(ElementLists, RemoveElementsOfListThatShrinksAsItIsWalked)
{
    CQoremuDoc doc;
    CTestElement* pConveyor = Add(doc, "CONV");
    // A reference and not a copy, so the list passed to RemoveElementsOfList is the very one each
    // removal shrinks.
    CElementList& loads = pConveyor->GetWorkList();
    for (const char* psz : {"BOX1", "BOX2", "BOX3"})
    {
        CTestElement* pBox = Add(doc, psz, &testclasses::kBox);
        pBox->SetParentDevice(pConveyor);
        pBox->SetLock(1);
        loads.push_back(pBox);
    }
    // A plain walk by index would fail here: once BOX1 is gone BOX2 moves to index 0, and index 1
    // is already BOX3. The locks do not hold the boxes back either.
    RemoveElementsOfList(&doc, loads, true);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_TRUE(doc.IsInElementList(pConveyor));
}
