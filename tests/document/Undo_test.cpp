#include "../support/TestElements.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "document/UndoManager.h"
#include "elements/DummyBox.h"
#include "elements/ElementUndoState.h"
#include "elements/GL3DDimension.h"
#include "elements/GLGroup.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TraceTexts.h"
#include "tests/support/Watched.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// An element that reports its own destruction.
class CWatchedElement : public CTestElement
{
public:
    CWatchedElement(const std::string& strName, int nId, bool* pGone)
        : CTestElement(strName, nId), m_pGone(pGone)
    {
    }
    ~CWatchedElement() override { *m_pGone = true; }
    bool* m_pGone;
};

void Step(CQoremuDoc& doc, CGLElement* p, int nKind)
{
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(p, nKind);
    doc.CommitUndoGroup();
}

// An element that keeps loads it does not hold (as a controller lists the loads it routes).
class CLoadWatcher : public CTestElement
{
public:
    CLoadWatcher() : CTestElement("W", 90) { m_bKeepsLoadsItDoesNotHold = true; }
    void OnElementDeleted(CGLElement* pGone) override
    {
        m_Watched.erase(std::remove(m_Watched.begin(), m_Watched.end(), pGone), m_Watched.end());
        CTestElement::OnElementDeleted(pGone);
    }
    CElementList m_Watched;
};

float WorldX(CGLElement* p)
{
    float x = 0.0f;
    p->GetPlacedPosition(&x, nullptr, nullptr);
    return x;
}

// Groups the two elements as the user does (both selected, then the group command): the group
// the first one is attached to afterwards, null when none.
CGLElement* GroupAsTheUserDoes(CQoremuDoc& doc, CGLElement* pFirst, CGLElement* pSecond)
{
    doc.SelectElement(pFirst);
    doc.SelectElement(pSecond);
    doc.OnGroup();
    return pFirst->GetAttachedTo();
}
} // namespace

// ---- Undo state ----

TEST(ElementUndoState, RestoreSwapsAndPlacesAndForgets)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    CTestElement* a = AddTestElement(doc, "A", 2);
    CTestElement* b = AddTestElement(doc, "B", 3);
    CTestElement* parent = AddTestElement(doc, "P", 4);
    e->m_pNextDevice = a;
    e->m_ConnectionList.push_back(new CLinkInfo("Link", a));
    e->m_TargetList.push_back(b);
    e->m_pParentDevice = parent; // the parent does not hold it

    std::unique_ptr<CElementUndoState> r(e->CreateUndoState());
    e->SaveUndoState(*r);
    EXPECT_EQ(r->m_nPlaceStatus, -1);
    EXPECT_EQ(r->m_pSlotArray, nullptr);
    CElementList refs;
    EXPECT_TRUE(r->CollectReferences(refs));
    EXPECT_EQ(refs, (CElementList{a, b})); // a through a connection and a flow link, once

    // The element changes; a restore swaps, a second one swaps back.
    e->m_pNextDevice = b;
    e->m_TargetList.clear();
    e->SetSlotArray(new CElementList{b});
    e->m_pParentDevice = nullptr;
    e->RestoreUndoState(*r);
    EXPECT_EQ(e->m_pNextDevice, a);
    EXPECT_EQ(e->m_TargetList, CElementList{b});
    EXPECT_EQ(e->m_pSlotArray, nullptr); // slots gained since are taken away
    EXPECT_EQ(e->m_pParentDevice, parent);
    EXPECT_TRUE(parent->GetWorkList().empty()); // status -1 sets only the pointer
    EXPECT_EQ(r->m_pNextDevice, b);
    e->RestoreUndoState(*r);
    EXPECT_EQ(e->m_pNextDevice, b);
    ASSERT_NE(e->m_pSlotArray, nullptr);
    EXPECT_EQ(r->m_pNextDevice, a);

    r->m_NeighbourMap["n"] = a;
    r->m_NeighbourMap2["n"] = a;
    r->OnElementDeleted(a);
    CElementList after;
    r->CollectReferences(after);
    EXPECT_EQ(after, CElementList{b});
    EXPECT_TRUE(r->m_NeighbourMap.empty());
    EXPECT_TRUE(r->m_Connections.empty());
}

TEST(ElementUndoState, ParentHoldingTheChildGetsItBackAtItsPlace)
{
    CQoremuDoc doc;
    CTestElement* parent = AddTestElement(doc, "P", 1);
    CTestElement* x = AddTestElement(doc, "X", 2);
    CTestElement* e = AddTestElement(doc, "E", 3);
    parent->GetWorkList() = {x, e};
    e->m_pParentDevice = parent;
    Step(doc, e, UNDO_DELETE);
    doc.RemoveElement(e, 0);
    EXPECT_EQ(parent->GetWorkList(), CElementList{x});
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(parent->GetWorkList(), (CElementList{x, e}));
    EXPECT_TRUE(doc.IsInElementList(e));
}

// Undoing the delete command puts a load back in its holder's place, where a placeholder box that
// took its X since gives the place back, and the load's state words are as they were.
TEST(ElementUndoState, UndoneDeleteTakesBackThePlaceAPlaceholderTook)
{
    CQoremuDoc doc;
    CTestElement* parent = AddTestElement(doc, "P", 1);
    CTestElement* x = AddTestElement(doc, "X", 2);
    CTestElement* e = AddTestElement(doc, "E", 3);
    CTestElement* y = AddTestElement(doc, "Y", 4);
    e->SetPositionX(2.0f);
    parent->GetWorkList() = {x, e, y};
    e->m_pParentDevice = parent;
    e->m_Flags[1] = 0x5au;
    doc.SelectElement(e);
    doc.OnDelete();
    ASSERT_FALSE(doc.IsInElementList(e));
    EXPECT_EQ(parent->GetWorkList(), (CElementList{x, y}));

    auto* pElsewhere = new CDummyBox;
    pElsewhere->SetPositionX(7.0f);
    auto* pPlaceholder = new CDummyBox;
    pPlaceholder->SetPositionX(2.0f);
    parent->GetWorkList() = {x, pElsewhere, pPlaceholder, y};
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsInElementList(e));
    EXPECT_EQ(parent->GetWorkList(), (CElementList{x, e, pElsewhere, y}));
    EXPECT_EQ(e->GetParentDevice(), parent);
    EXPECT_EQ(e->m_Flags[1], 0x5au);
    parent->GetWorkList() = {x, e, y};
    delete pElsewhere;
    delete pPlaceholder; // the plain holder lets it go; whoever made it owns it
}

// The history keeps an element the removal queue took: brought back, it is queued and taken
// again like any other.
TEST(ElementUndoState, AnElementBroughtBackAfterTheQueueTookItIsQueuedAgain)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        Step(doc, e, UNDO_DELETE);
        doc.RemoveElementLater(e);
        ASSERT_EQ(doc.GetRemovalQueue(), CElementList{e});
        doc.DrainRemovalQueue();
        EXPECT_FALSE(doc.IsInElementList(e));
        EXPECT_TRUE(doc.GetRemovalQueue().empty());
        ASSERT_TRUE(doc.Undo());
        ASSERT_TRUE(doc.IsInElementList(e));
    }
}

// ---- Commands ----

TEST(UndoCommands, KindsAndNameWords)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    auto* g = new CGLGroup(0, 0, 0, "G", 2, &doc);
    doc.AddElement(g, true);
    struct
    {
        std::unique_ptr<CUndoCommand> p;
        int nKind;
        const char* pszName;
    } aCases[] = {
        {std::make_unique<CUndoElements>(), 0, "UNDO ELEMENTS"},
        {std::make_unique<CUndoElementMove>(e), 1, "MOVE"},
        {std::make_unique<CUndoElementCreate>(e), 2, "CREATE"},
        {std::make_unique<CUndoElementDelete>(e), 4, "DELETE"},
        {std::make_unique<CUndoElementProperty>(e), 8, ""},
        {std::make_unique<CUndoElementConnect>(e), 16, "CONNECT"},
        {std::make_unique<CUndoElementDisconnect>(e), 32, "DISCONNECT"},
        {std::make_unique<CUndoElementGroup>(g), 64, "GROUP"},
        {std::make_unique<CUndoElementUngroup>(g), 128, "UNGROUP"},
        {std::make_unique<CUndoElementSizeProperty>(e), 256, "SIZE"},
        {std::make_unique<CUndoElementStatusProperty>(e), 512, "STATUS_PROPERTY"},
    };
    for (auto& c : aCases)
    {
        EXPECT_EQ(c.p->GetKind(), c.nKind);
        EXPECT_EQ(c.p->GetName(), c.pszName);
        EXPECT_EQ(c.p->IsEnabled(), 1);
    }
}

TEST(UndoCommands, MoveSwapsAndPropertyNamesItsChange)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(e, UNDO_MOVE);
    e->SetPositionX(5.0f);
    doc.RecordUndoCommand(e, UNDO_MOVE); // the first position is kept
    e->SetPositionX(7.0f);
    doc.CommitUndoGroup();
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().back()->GetCommands().size(), 1u);
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(e->GetPositionX(), 0.0f);
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(e->GetPositionX(), 7.0f);
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(e->GetPositionX(), 0.0f);

    doc.BeginUndoGroup();
    auto* p = doc.RecordUndoCommand(e, UNDO_PROPERTY);
    e->Rename("F", 1);
    e->SetLock(1);
    doc.CommitUndoGroup();
    ASSERT_NE(p, nullptr);
    // A command that locked reads "LOCK" on the undo side and "UNLOCK" on the redo side.
    EXPECT_EQ(p->GetName(), "RENAME,LOCK");
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(e->GetName(), "E");
    EXPECT_EQ(e->GetLock(), 0);
    EXPECT_EQ(p->GetName(), "RENAME,UNLOCK");
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(e->GetName(), "F");
    EXPECT_EQ(e->GetLock(), 1);
}

namespace
{
// A document that keeps the lines its undo and redo trace.
class CUndoTraceDoc : public CQoremuDoc
{
public:
    void TraceText(int nLevel, int nKind, const std::string& strCategory,
                   const std::string& strText) override
    {
        m_Lines.push_back(std::to_string(nLevel) + " " + std::to_string(nKind) + " " + strCategory +
                          strText);
    }
    std::vector<std::string> TakeLines() { return std::exchange(m_Lines, {}); }
    std::vector<std::string> m_Lines;
};
} // namespace

// Undo and redo trace each member with its element's name and the command's word; a property
// change names the lock its element has once the member has run, and a step that cannot be undone
// traces its failing member alone.
TEST(UndoCommands, UndoAndRedoTraceEachMemberWithItsWord)
{
    CScopedTraceTexts traceOn;
    CUndoTraceDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    CTestElement* m = AddTestElement(doc, "M", 2);
    CTestElement* k = AddTestElement(doc, "K", 3);
    k->SetLock(1);
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(m, UNDO_MOVE);
    doc.RecordUndoCommand(e, UNDO_PROPERTY);
    doc.RecordUndoCommand(k, UNDO_PROPERTY);
    m->SetPositionX(3.0f);
    e->Rename("F", 1);
    e->SetLock(1);
    k->SetLock(0);
    doc.CommitUndoGroup();
    doc.TakeLines();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.TakeLines(), (std::vector<std::string>{
                                   "0 12 DOCUMENT_CLASS Undo Element : K LOCK.",
                                   "0 12 DOCUMENT_CLASS Undo Element : E RENAME,UNLOCK.",
                                   "0 12 DOCUMENT_CLASS Undo Element : M MOVE.",
                               }));
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.TakeLines(), (std::vector<std::string>{
                                   "0 12 DOCUMENT_CLASS Redo Element : M MOVE.",
                                   "0 12 DOCUMENT_CLASS Redo Element : F RENAME,LOCK.",
                                   "0 12 DOCUMENT_CLASS Redo Element : K UNLOCK.",
                               }));

    doc.BeginUndoGroup();
    doc.RecordUndoCommand(m, UNDO_MOVE);
    doc.RecordUndoCommand(e, UNDO_DELETE);
    m->SetPositionX(5.0f);
    doc.RemoveElement(e, 0);
    doc.CommitUndoGroup();
    AddTestElement(doc, "F", 9); // takes the deleted element's name
    doc.TakeLines();
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.TakeLines(),
              std::vector<std::string>{"3 12 DOCUMENT_CLASS Undo Fail Element : F DELETE."});

    // A creation undone cannot be redone once another element has taken its name: the step
    // goes, and the element only it kept goes with it.
    bool bCreatedGone = false;
    auto* c = new CWatchedElement("C", 20, &bCreatedGone);
    doc.AddElement(c, true);
    doc.RecordCreate(c);
    ASSERT_TRUE(doc.Undo());
    AddTestElement(doc, "C", 21);
    doc.TakeLines();
    EXPECT_EQ(doc.Redo(), 0);
    EXPECT_EQ(doc.TakeLines(),
              std::vector<std::string>{"3 12 DOCUMENT_CLASS Redo Fail Element : C CREATE."});
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_TRUE(bCreatedGone);
}

TEST(UndoCommands, ASizeStepGivesBackTheSizesAndTheScales)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    e->SetLength(2.0f);
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(e, UNDO_SIZE);
    // The edits a size dialog makes, by value kind: the length, then the X and Z scales.
    GetSetShapeValue(1, 1, 3.5f, e);
    GetSetShapeValue(1, 4, 2.0f, e);
    GetSetShapeValue(1, 6, 0.5f, e);
    doc.CommitUndoGroup();
    EXPECT_EQ(GetSetShapeValue(0, 4, 0.0f, e), 2.0f);
    EXPECT_EQ(GetSetShapeValue(0, 5, 0.0f, e), 1.0f);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(e->GetLength(), 2.0f);
    EXPECT_EQ(e->GetXScale(), 1.0f);
    EXPECT_EQ(e->GetZScale(), 1.0f);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(e->GetLength(), 3.5f);
    EXPECT_EQ(e->GetXScale(), 2.0f);
    EXPECT_EQ(e->GetZScale(), 0.5f);
}

// A dimension placed by its command shows the length of the element it measures as a size step
// of that element is undone and redone.
TEST(UndoCommands, ADimensionFollowsItsTargetsSizeStepBackAndForth)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    e->SetLength(2.0f);
    ASSERT_TRUE(doc.OnCreationCommand(33859));
    doc.ExecutePlacement();
    auto* pDim = dynamic_cast<CGL3DDimension*>(doc.GetLastElement());
    ASSERT_NE(pDim, nullptr);
    AddNamedConnectionPair("DimensionConnect", pDim, e);
    ASSERT_FLOAT_EQ(pDim->GetLength(), 2.0f);
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(e, UNDO_SIZE);
    GetSetShapeValue(1, 1, 3.5f, e);
    doc.CommitUndoGroup();
    EXPECT_FLOAT_EQ(pDim->GetLength(), 3.5f);
    ASSERT_TRUE(doc.Undo());
    EXPECT_FLOAT_EQ(pDim->GetLength(), 2.0f);
    ASSERT_TRUE(doc.Redo());
    EXPECT_FLOAT_EQ(pDim->GetLength(), 3.5f);
}

TEST(UndoCommands, StepWhoseDeletedNameIsTakenFailsAsAWhole)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    CTestElement* m = AddTestElement(doc, "M", 2);
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(m, UNDO_MOVE);
    doc.RecordUndoCommand(e, UNDO_DELETE);
    m->SetPositionX(3.0f);
    doc.RemoveElement(e, 0);
    doc.CommitUndoGroup();
    AddTestElement(doc, "E", 9); // takes the deleted element's name
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(m->GetPositionX(), 3.0f); // no member undone
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo()); // the failed step is gone
}

// A step that cannot be undone changes no relation either: the holder of the deleted element
// does not get it back into its list, and the step that is dropped takes the element with it.
TEST(UndoCommands, AFailedStepLeavesTheHolderOfItsDeletedElementAsItWas)
{
    bool bGone = false;
    CQoremuDoc doc;
    CTestElement* pParent = AddTestElement(doc, "P", 1);
    CTestElement* x = AddTestElement(doc, "X", 2);
    auto* e = new CWatchedElement("E", 3, &bGone);
    doc.AddElement(e, true);
    pParent->GetWorkList() = {x, e};
    e->m_pParentDevice = pParent;
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(e, UNDO_DELETE);
    doc.RemoveElement(e, 0);
    doc.CommitUndoGroup();
    ASSERT_EQ(pParent->GetWorkList(), CElementList{x});
    AddTestElement(doc, "E", 9); // takes the deleted element's name
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(pParent->GetWorkList(), CElementList{x});
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(bGone);
}

TEST(UndoCommands, DroppedStepsDeleteTheElementsOnlyTheyKept)
{
    bool bCreatedGone = false, bDeletedGone = false;
    {
        CQoremuDoc doc;
        auto* c = new CWatchedElement("C", 1, &bCreatedGone);
        doc.AddElement(c, true);
        doc.RecordCreate(c);
        EXPECT_TRUE(doc.Undo());
        EXPECT_FALSE(doc.IsInElementList(c));
        EXPECT_FALSE(bCreatedGone);
        doc.RecordMove(AddTestElement(doc, "X", 2)); // a new step drops the redo side
        EXPECT_TRUE(bCreatedGone);

        auto* d = new CWatchedElement("D", 3, &bDeletedGone);
        doc.AddElement(d, true);
        doc.GetUndoManager()->SetMaxSteps(1);
        doc.BeginUndoGroup();
        doc.RecordUndoCommand(d, UNDO_DELETE);
        doc.RemoveElement(d, 0);
        doc.CommitUndoGroup();
        EXPECT_FALSE(bDeletedGone);
        doc.RecordCreate(AddTestElement(doc, "Y", 4)); // pushes the delete step out
        EXPECT_TRUE(bDeletedGone);
    }
}

// An element that the model lets go while a step still to undo names it (a device removes what
// the user made, as a rack replaces its barrier): the history keeps it alive and lets it go with
// that step, whatever the step's kind; one put back by an undo is the model's again.
TEST(UndoCommands, ElementsRemovedWhileAStepNamesThemGoWithTheStep)
{
    bool bRemovedGone = false, bKeptGone = false;
    {
        CQoremuDoc doc;
        auto* r = new CWatchedElement("R", 1, &bRemovedGone);
        doc.AddElement(r, true);
        doc.RecordCreate(r);
        doc.RemoveElement(r, 1); // a device lets it go
        EXPECT_FALSE(doc.IsInElementList(r));
        EXPECT_FALSE(bRemovedGone);
        doc.GetUndoManager()->Clear();
        EXPECT_TRUE(bRemovedGone);

        auto* k = new CWatchedElement("K", 2, &bKeptGone);
        doc.AddElement(k, true);
        doc.RecordCreate(k);
        doc.RemoveElement(k, 1);
        // Put back, as an undo puts an element back: the model holds it, not the history.
        EXPECT_TRUE(doc.GetUndoManager()->IsKeptRemoved(k));
        doc.RegisterElement(k, false);
        EXPECT_FALSE(doc.GetUndoManager()->IsKeptRemoved(k));
        doc.GetUndoManager()->Clear();
        EXPECT_FALSE(bKeptGone);
        EXPECT_TRUE(doc.IsInElementList(k));
    }
    EXPECT_TRUE(bKeptGone); // with the model
}

// A step still being filled that is dropped (discarded, or replaced by a step begun anew) takes
// along the element its delete took out of the model, which nothing else keeps; the elements it
// moved keep no record of it, and nothing is left to undo.
TEST(UndoCommands, AnOpenStepDroppedTakesTheElementItsDeleteTookOut)
{
    for (bool bBeginAnew : {false, true})
    {
        SCOPED_TRACE(bBeginAnew ? "begun anew" : "discarded");
        bool bGone = false;
        CQoremuDoc doc;
        CTestElement* m = AddTestElement(doc, "M", 1);
        auto* e = new CWatchedElement("E", 2, &bGone);
        doc.AddElement(e, true);
        CTestElement* f = AddTestElement(doc, "F", 3);
        doc.BeginUndoGroup();
        doc.RecordUndoCommand(m, UNDO_MOVE);
        doc.RecordUndoCommand(e, UNDO_DELETE);
        doc.RecordUndoCommand(f, UNDO_MOVE);
        doc.RemoveElement(e, 0);
        ASSERT_FALSE(bGone);
        if (bBeginAnew)
            doc.BeginUndoGroup();
        else
            doc.DiscardUndoGroup();
        EXPECT_TRUE(bGone);
        EXPECT_FALSE(m->HasUndoRecords());
        EXPECT_FALSE(f->HasUndoRecords());
        doc.CommitUndoGroup();
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_EQ(doc.FindElement("E"), nullptr);
    }
}

// ---- Manager ----

TEST(UndoManager, LimitsEmptyHistoryAndRuns)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    for (int i = 0; i < 101; ++i)
        doc.RecordMove(e);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 100u);

    doc.GetUndoManager()->Clear();
    doc.GetUndoManager()->SetMaxSteps(0);
    doc.RecordMove(e);
    EXPECT_FALSE(doc.CanUndo());
    doc.GetUndoManager()->SetMaxSteps(100);

    Step(doc, e, UNDO_MOVE); // nothing moved: no step
    EXPECT_FALSE(doc.CanUndo());

    doc.SelectElement(e);
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.GetSelectionCount(), 0);

    doc.RecordMove(e);
    e->SetPositionX(1.0f);
    doc.RecordMove(e);
    doc.Undo();
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    // A run set going by the batch run or the planning system keeps the history, which waits
    // for the run to stop; the user's start empties it.
    doc.StartSimulation();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    EXPECT_EQ(doc.GetUndoManager()->GetRedoList().size(), 1u);
    // Undo and redo while it runs only clear the selection.
    doc.SelectElement(e);
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    doc.SelectElement(e);
    EXPECT_EQ(doc.Redo(), 0);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    doc.OnSimulationStartStop(); // stop
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    doc.OnSimulationStartStop(); // start
    EXPECT_TRUE(doc.GetUndoManager()->GetUndoList().empty());
    EXPECT_TRUE(doc.GetUndoManager()->GetRedoList().empty());
    doc.RecordMove(e); // nothing is recorded while running
    doc.BeginUndoGroup();
    EXPECT_EQ(doc.RecordUndoCommand(e, UNDO_MOVE), nullptr);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(e->HasUndoRecords());
}

// Each step records the position before one move of a unit: undoing every step kept lands on
// the position before the oldest step the limit kept.
TEST(UndoManager, TheLimitPushesOutTheOldestStep)
{
    struct SCase
    {
        int nLimit;
        std::size_t nKept;
        float fFirstKept;
    };
    const SCase aCases[] = {{100, 100, 1.0f}, {3, 3, 98.0f}, {-1, 101, 0.0f}, {0, 0, 101.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nLimit);
        CQoremuDoc doc;
        CTestElement* e = AddTestElement(doc, "E", 1);
        doc.GetUndoManager()->SetMaxSteps(c.nLimit);
        for (int i = 0; i < 101; ++i)
        {
            doc.RecordMove(e);
            e->SetPositionX(static_cast<float>(i + 1));
        }
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), c.nKept);
        while (doc.CanUndo())
        {
            ASSERT_NE(doc.Undo(), 0);
        }
        EXPECT_FLOAT_EQ(e->GetPositionX(), c.fFirstKept);
        EXPECT_EQ(doc.GetUndoManager()->GetRedoList().size(), c.nKept);
    }
}

// Within one step a unit moved twice keeps the position it had first; a create is recorded each
// time; without a step being filled, or for a kind that is none, nothing is recorded.
TEST(UndoManager, OneStepKeepsTheFirstPositionOfAUnitMovedTwice)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    EXPECT_EQ(doc.RecordUndoCommand(e, UNDO_MOVE), nullptr); // no step begun
    doc.BeginUndoGroup();
    EXPECT_NE(doc.RecordUndoCommand(e, UNDO_MOVE), nullptr);
    e->SetPositionX(1.0f);
    EXPECT_EQ(doc.RecordUndoCommand(e, UNDO_MOVE), nullptr);
    EXPECT_EQ(doc.RecordUndoCommand(e, 3), nullptr);
    EXPECT_EQ(doc.GetUndoManager()->GetPendingGroup()->GetCommands().size(), 1u);
    e->SetPositionX(2.0f);
    doc.CommitUndoGroup();
    EXPECT_EQ(doc.GetUndoManager()->GetPendingGroup(), nullptr);
    ASSERT_NE(doc.Undo(), 0);
    EXPECT_FLOAT_EQ(e->GetPositionX(), 0.0f);
    ASSERT_NE(doc.Redo(), 0);
    EXPECT_FLOAT_EQ(e->GetPositionX(), 2.0f);

    // A step in which nothing moved is no step: what could be redone stays.
    doc.Undo();
    EXPECT_TRUE(doc.CanRedo());
    Step(doc, e, UNDO_MOVE);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    // A new step drops what could be redone.
    doc.RecordMove(e);
    EXPECT_FALSE(doc.CanRedo());
}

// With undo switched off in the document the recorders keep nothing; a step handed over whole
// is still taken, and undo still works.
TEST(UndoManager, UndoSwitchedOffRecordsNothing)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    doc.SetUndoDepth(0);
    doc.RecordMove(a);
    doc.RecordCreate(a);
    doc.RecordDisconnect(a, b);
    doc.BeginUndoGroup();
    EXPECT_EQ(doc.GetUndoManager()->GetPendingGroup(), nullptr);
    EXPECT_EQ(doc.RecordUndoCommand(a, UNDO_MOVE), nullptr);
    doc.CommitUndoGroup();
    doc.SelectElement(a);
    doc.RecordSelectionCreated();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(a->HasUndoRecords());
    EXPECT_FALSE(b->HasUndoRecords());

    auto* pStep = new CUndoElements;
    auto* pMove = new CUndoElementMove(a);
    a->PushUndo(pMove);
    pStep->AddCommand(pMove);
    doc.AddUndoCommand(pStep);
    EXPECT_TRUE(doc.CanUndo());
    a->SetPositionX(3.0f);
    EXPECT_NE(doc.Undo(), 0);
    EXPECT_FLOAT_EQ(a->GetPositionX(), 0.0f);
}

// A disconnect of two units is one step of two commands, the first unit's first; a group step
// leaves the group neither selected nor highlighted.
TEST(UndoManager, SingleStepsForTwoUnitsAndForAGroup)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    doc.RecordDisconnect(a, b);
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    const auto& commands = doc.GetUndoManager()->GetUndoList().back()->GetCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->GetElement(), a);
    EXPECT_EQ(commands[1]->GetElement(), b);
    EXPECT_EQ(commands[0]->GetKind(), UNDO_DISCONNECT);
    EXPECT_EQ(commands[1]->GetKind(), UNDO_DISCONNECT);

    b->SetPositionX(2.0f);
    CGLElement* g = GroupAsTheUserDoes(doc, a, b);
    ASSERT_NE(g, nullptr);
    g->SetSelected(1);
    g->SetHighlight(3);
    doc.RecordGroup(g);
    EXPECT_EQ(g->IsSelected(), 0);
    EXPECT_EQ(g->GetHighlight(), 0);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().back()->GetCommands().front()->GetKind(),
              UNDO_GROUP);
}

// Deleting a group that holds a locked member takes the group apart instead; the step undoes
// to the group as it was.
TEST(UndoManager, DeletingAGroupWithALockedMemberUngroupsIt)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    b->SetPositionX(2.0f);
    CGLElement* g = GroupAsTheUserDoes(doc, a, b);
    ASSERT_NE(g, nullptr);
    b->SetLock(1);
    doc.BeginUndoGroup();
    EXPECT_EQ(doc.RecordUndoCommand(g, UNDO_DELETE), nullptr);
    EXPECT_FALSE(a->IsAttached());
    EXPECT_FALSE(b->IsAttached());
    EXPECT_TRUE(doc.GetUndoManager()->ContainsPending(g, UNDO_UNGROUP));
    EXPECT_FALSE(doc.GetUndoManager()->ContainsPending(g, UNDO_DELETE));
    doc.CommitUndoGroup();
    ASSERT_NE(doc.Undo(), 0);
    EXPECT_EQ(a->GetAttachedTo(), g);
    EXPECT_EQ(b->GetAttachedTo(), g);
}

// The delete command on a group that holds a locked member: the group lets go of its members and
// goes, the unlocked member goes with it, the locked one stays where it stood; one undo gives
// back the group with both members.
TEST(UndoManager, TheDeleteCommandOnAGroupWithALockedMemberKeepsOnlyTheLockedOne)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    b->SetPositionX(2.0f);
    CGLElement* g = GroupAsTheUserDoes(doc, a, b);
    ASSERT_NE(g, nullptr);
    b->SetLock(1);
    doc.SelectElement(g);
    doc.OnDelete();
    EXPECT_FALSE(doc.IsInElementList(a));
    EXPECT_TRUE(doc.IsInElementList(b));
    EXPECT_FALSE(b->IsAttached());
    EXPECT_FLOAT_EQ(WorldX(b), 2.0f);
    EXPECT_FALSE(doc.IsInElementList(g));
    ASSERT_TRUE(doc.CanUndo());
    ASSERT_NE(doc.Undo(), 0);
    EXPECT_TRUE(doc.IsInElementList(g));
    EXPECT_TRUE(doc.IsInElementList(a));
    EXPECT_EQ(a->GetAttachedTo(), g);
    EXPECT_EQ(b->GetAttachedTo(), g);
    EXPECT_FLOAT_EQ(WorldX(b), 2.0f);
}

TEST(UndoManager, DeletingTakesTheLinkedWorkerAndOneUndoBringsBoth)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    CTestElement* worker = AddTestElement(doc, "W", 2);
    CTestElement* neighbour = AddTestElement(doc, "N", 3);
    AddNamedConnectionPair("WorkerLink", e, worker);
    e->m_pNextDevice = neighbour;
    neighbour->m_pPreviousDevice = e;
    doc.SelectElement(e);
    doc.OnDelete();
    EXPECT_FALSE(doc.IsInElementList(e));
    EXPECT_FALSE(doc.IsInElementList(worker));
    EXPECT_TRUE(doc.IsInElementList(neighbour));
    EXPECT_EQ(neighbour->m_pPreviousDevice, nullptr);
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsInElementList(e));
    EXPECT_TRUE(doc.IsInElementList(worker));
    EXPECT_TRUE(IsConnectedAs(e, worker, "WorkerLink"));
    EXPECT_EQ(e->m_pNextDevice, neighbour);
    EXPECT_EQ(neighbour->m_pPreviousDevice, e);
}

// An element removed while undo is on and a step names it leaves every list of the model but
// stays alive for the history; without such a step, or with undo off, it is deleted.
TEST(UndoManager, ARemovedElementThatAStepNamesStaysAliveOutsideTheModel)
{
    struct
    {
        bool bRecorded;
        int nUndoDepth; // when removed
        bool bKept;
    } const aCases[] = {
        {true, 100, true},
        {false, 100, false},
        {true, 0, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRecorded << " " << c.nUndoDepth);
        CQoremuDoc doc;
        bool bGone = false;
        auto* e = new CWatchedElement("E", 1, &bGone);
        e->m_bSteps = true;
        doc.AddElement(e, true);
        CTestElement* pOther = AddTestElement(doc, "OTHER", 2);
        ASSERT_TRUE(doc.IsInStepList(e));
        if (c.bRecorded)
            doc.RecordCreate(e);
        ASSERT_EQ(e->HasUndoRecords(), c.bRecorded);
        doc.SelectElement(e);
        doc.SetUndoDepth(c.nUndoDepth);

        doc.RemoveElement(e, 0);

        EXPECT_EQ(bGone, !c.bKept);
        EXPECT_EQ(doc.FindElement("E"), nullptr);
        EXPECT_EQ(doc.FindElementById(1), nullptr);
        EXPECT_EQ(doc.GetSelectionCount(), 0);
        EXPECT_EQ(doc.GetElementCount(), 1u);
        EXPECT_EQ(doc.FindElement("OTHER"), pOther);
        if (!bGone)
        {
            EXPECT_FALSE(doc.IsInElementList(e));
            EXPECT_FALSE(doc.IsInStepList(e));
            EXPECT_EQ(e->GetName(), "E");
        }
    }
}

TEST(UndoManager, DestroyedElementLeavesNoPointerInAnyRecord)
{
    CQoremuDoc doc;
    CTestElement* e = AddTestElement(doc, "E", 1);
    CTestElement* n = AddTestElement(doc, "N", 2);
    e->m_pNextDevice = n;
    Step(doc, e, UNDO_CONNECT);
    e->m_pNextDevice = nullptr;
    doc.UnregisterElement(n);
    delete n;
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(e->m_pNextDevice, nullptr);
}

// A device reset for a run (a worker's instruction, a job manager) keeps its own steps and
// the relations the other steps keep to it; only the steps of the loads it holds go.
TEST(UndoManager, AResetDeviceKeepsItsStepsAndDropsThoseOfItsLoads)
{
    CQoremuDoc doc;
    CTestElement* pDevice = AddTestElement(doc, "D", 1);
    CTestElement* pNeighbour = AddTestElement(doc, "N", 2);
    CGLElement* pLoad = doc.CreateBox();
    pDevice->m_WorkList.push_back(pLoad);
    pLoad->SetParentDevice(pDevice);
    pNeighbour->m_pNextDevice = pDevice;

    doc.RecordMove(pDevice);
    pDevice->SetPositionX(5.0f);
    Step(doc, pNeighbour, UNDO_CONNECT);
    pNeighbour->m_pNextDevice = nullptr;
    Step(doc, pLoad, UNDO_CONNECT);
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 3u);

    pDevice->ResetForRun();
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 2u);
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(pNeighbour->m_pNextDevice, pDevice);
    EXPECT_TRUE(doc.Undo());
    EXPECT_FLOAT_EQ(WorldX(pDevice), 0.0f);
}

// A box the user deleted from a device lives on only for its undo step. When the device is reset
// in a run (as a worker's instruction resets it), that step goes and so does the box, at the end
// of the step; the device's own steps stay.
TEST(UndoManager, ABoxOnlyItsStepKeptGoesWhenItsHolderIsReset)
{
    bool bGone = false;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    CTestElement* pDevice = AddTestElement(doc, "D", 1);
    auto* pBox = new CWatched<CGLBox>(&bGone);
    pBox->m_strName = "BOX";
    pBox->m_nId = 2;
    doc.AddElement(pBox, true);
    pDevice->m_WorkList.push_back(pBox);
    pBox->SetParentDevice(pDevice);
    doc.RecordMove(pDevice);
    pDevice->SetPositionX(5.0f);

    doc.SelectElement(pBox);
    doc.OnDelete();
    ASSERT_FALSE(doc.IsInElementList(pBox));
    ASSERT_FALSE(bGone); // its step can bring it back
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 2u);

    doc.StartSimulation();
    pDevice->ResetForRun();
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    EXPECT_FALSE(bGone); // not inside its holder's reset
    doc.SimulationStep();
    EXPECT_TRUE(bGone);
    doc.StopSimulation(1, 0);
    EXPECT_TRUE(doc.Undo()); // the device's own move
    EXPECT_FLOAT_EQ(WorldX(pDevice), 0.0f);
}

// Loads deleted by the menu stay with the history; when it lets them go (cleared, or with the
// model closing) nothing that may point at one keeps it: the elements that keep loads they do
// not hold, a load holding another, a deleted device holding one, the model's links to that
// device.
TEST(UndoManager, DroppedLoadsLeaveTheirWatchersHoldersAndDevices)
{
    struct
    {
        const char* pszCase;
        bool bWithDevice; // a device holding a load is deleted with the loads
        bool bClose;      // the model closes in place of the history being cleared
    } const aCases[] = {
        {"loads, cleared", false, false},
        {"loads and their device, cleared", true, false},
        {"loads and their device, closed", true, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        auto pDoc = std::make_unique<CQoremuDoc>();
        auto* pWatcher = new CLoadWatcher;
        pDoc->AddElement(pWatcher, true);
        CTestElement* pDevice = AddTestElement(*pDoc, "D", 91);
        CTestElement* pNeighbour = AddTestElement(*pDoc, "N", 92);
        pNeighbour->m_pNextDevice = pDevice;
        CElementList loads;
        for (int i = 0; i < 4; ++i)
            loads.push_back(pDoc->CreateBox());
        // The first load holds the second; the device holds the third.
        loads[0]->m_WorkList.push_back(loads[1]);
        loads[1]->SetParentDevice(loads[0]);
        pDevice->m_WorkList.push_back(loads[2]);
        loads[2]->SetParentDevice(pDevice);
        pWatcher->m_Watched = loads;

        pDoc->ClearSelection();
        for (CGLElement* p : loads)
            pDoc->SelectElement(p);
        if (c.bWithDevice)
            pDoc->SelectElement(pDevice);
        pDoc->OnDelete();
        for (CGLElement* p : loads)
            ASSERT_TRUE(pDoc->GetUndoManager()->IsKeptRemoved(p));
        if (c.bClose)
        {
            pDoc.reset(); // what the history kept goes while the model stands
            continue;
        }
        pDoc->GetUndoManager()->Clear();
        EXPECT_TRUE(pWatcher->m_Watched.empty());
        EXPECT_EQ(pNeighbour->m_pNextDevice, c.bWithDevice ? nullptr : pDevice);
        if (!c.bWithDevice)
        {
            EXPECT_TRUE(pDevice->m_WorkList.empty());
        }
        EXPECT_FALSE(pDoc->CanUndo());
    }
}

// ---- Groups ----

TEST(CGLGroup, MembersMoveSelectAndLayerWithTheGroup)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    a->SetPositionX(1.0f);
    b->SetPositionX(3.0f);
    b->SetLayer(2);
    auto* g = dynamic_cast<CGLGroup*>(GroupAsTheUserDoes(doc, a, b));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->AddMember(a), 0);
    EXPECT_EQ(g->GetWorkList(), (CElementList{a, b}));
    EXPECT_EQ(g->UpdateLayerMask(), 3u);
    EXPECT_EQ(g->GetLayer(), 3u);
    b->SetLayer(1);
    EXPECT_EQ(g->UpdateLayerMask(), 0u);

    const float fStoredA = a->GetPositionX();
    g->MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(WorldX(a), 2.0f);
    EXPECT_FLOAT_EQ(WorldX(b), 4.0f);
    EXPECT_EQ(a->GetPositionX(), fStoredA);

    g->SetLeader(a);
    g->SetSelected(1);
    EXPECT_TRUE(a->IsSelected());
    g->SetSelected(0);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(g->GetLeader(), nullptr);

    g->Dissolve();
    EXPECT_FLOAT_EQ(a->GetPositionX(), 2.0f);
    g->Regroup(nullptr);
    EXPECT_FLOAT_EQ(WorldX(a), 2.0f);
    EXPECT_FLOAT_EQ(WorldX(b), 4.0f);
}

// A group that a device holds moves in the device's frame: turned with the device's heading,
// as the other held elements move; placed in the model's frame it moves as it is told.
TEST(CGLGroup, AHeldGroupMovesInItsHoldersFrame)
{
    CQoremuDoc doc;
    CTestElement* pHolder = AddTestElement(doc, "HOLDER", 1);
    pHolder->m_fRotationZ = 90.0f;
    auto* g = new CGLGroup(0.0f, 0.0f, 0.0f, "G", 2, &doc);
    doc.AddElement(g, true);
    g->SetParentDevice(pHolder);
    for (const int bPlaced : {0, 1})
    {
        g->SetPlacedDevice(bPlaced);
        g->SetLocalX(0.0f);
        g->m_fPositionY = 0.0f;
        g->MoveBy(1.0f, 0.5f, 0.0f);
        EXPECT_NEAR(g->GetLocalX(), bPlaced ? 1.0f : 0.0f, 1e-6f) << bPlaced;
        EXPECT_NEAR(g->m_fPositionY, bPlaced ? 0.0f : 1.0f, 1e-6f) << bPlaced;
    }
    EXPECT_FLOAT_EQ(g->m_fPositionZ, 1.0f);
}

// Selecting all selects a group with its members and names no leader; selecting through a
// member with a leader makes that member stand for the group until the group is deselected.
TEST(CGLGroup, SelectionThroughAMemberSelectsTheGroupAndItsLeader)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    auto* g = dynamic_cast<CGLGroup*>(GroupAsTheUserDoes(doc, a, b));
    ASSERT_NE(g, nullptr);

    doc.SelectAllElements();
    for (CGLElement* p :
         {static_cast<CGLElement*>(g), static_cast<CGLElement*>(a), static_cast<CGLElement*>(b)})
    {
        EXPECT_TRUE(p->IsSelected()) << p->GetName();
        const CElementList& selection = doc.GetSelectionList();
        EXPECT_NE(std::find(selection.begin(), selection.end(), p), selection.end())
            << p->GetName();
    }
    EXPECT_EQ(g->GetLeader(), nullptr);
    doc.ClearSelection();

    b->SelectWithGroup(1, b);
    EXPECT_TRUE(g->IsSelected());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(g->GetLeader(), b);
    EXPECT_EQ(doc.GetSelectedElement(), b);
    b->SelectWithGroup(0, b);
    EXPECT_FALSE(g->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(g->GetLeader(), nullptr);
}

TEST(CGLGroup, GroupAndUngroupAreUndone)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    b->SetPositionX(2.0f);
    CGLElement* g = GroupAsTheUserDoes(doc, a, b);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(doc.Undo());
    EXPECT_FALSE(a->IsAttached());
    EXPECT_FALSE(doc.IsInElementList(g));
    EXPECT_FLOAT_EQ(b->GetPositionX(), 2.0f);
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(a->GetAttachedTo(), g);
    EXPECT_TRUE(doc.IsInElementList(g));
    EXPECT_FLOAT_EQ(WorldX(b), 2.0f);

    doc.SelectElement(g);
    doc.OnUngroup();
    EXPECT_FALSE(doc.IsInElementList(g));
    EXPECT_FALSE(b->IsAttached());
    EXPECT_FLOAT_EQ(b->GetPositionX(), 2.0f);
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsInElementList(g));
    EXPECT_EQ(b->GetAttachedTo(), g);
    EXPECT_FLOAT_EQ(WorldX(b), 2.0f);
}

namespace
{
// A group that reports its own destruction.
class CWatchedUndoGroup : public CGLGroup
{
public:
    CWatchedUndoGroup(const std::string& strName, int nId, CQoremuDoc* pDoc, bool* pGone)
        : CGLGroup(0.0f, 0.0f, 0.0f, strName, nId, pDoc), m_pGone(pGone)
    {
    }
    ~CWatchedUndoGroup() override { *m_pGone = true; }
    bool* m_pGone;
};

// A group of A (at x 1) and B (at x 3), recorded as one grouping step.
CWatchedUndoGroup* GroupForUndo(CQoremuDoc& doc, CGLElement* a, CGLElement* b, bool* pGone)
{
    auto* g = new CWatchedUndoGroup("G", 10, &doc, pGone);
    doc.AddElement(g, true);
    g->AddMember(a);
    g->AddMember(b);
    g->AttachMembers();
    doc.RecordGroup(g);
    return g;
}
} // namespace

// A group that only a dropped step kept (grouping undone, then a new step; ungrouping pushed out
// of the history) is deleted with it, and its members stay in the model where they stood.
TEST(CGLGroup, AGroupOnlyADroppedStepKeptGoesAndItsMembersStay)
{
    bool bUndoneGone = false, bUngroupedGone = false;
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    a->SetPositionX(1.0f);
    b->SetPositionX(3.0f);

    GroupForUndo(doc, a, b, &bUndoneGone);
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(bUndoneGone);
    doc.RecordMove(AddTestElement(doc, "X", 3)); // drops the redo side
    EXPECT_TRUE(bUndoneGone);
    for (CGLElement* p : {static_cast<CGLElement*>(a), static_cast<CGLElement*>(b)})
    {
        EXPECT_TRUE(doc.IsInElementList(p));
        EXPECT_FALSE(p->IsAttached());
        EXPECT_EQ(p->GetAttachedTo(), nullptr);
    }
    EXPECT_FLOAT_EQ(a->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(b->GetPositionX(), 3.0f);

    doc.GetUndoManager()->SetMaxSteps(1);
    CWatchedUndoGroup* g = GroupForUndo(doc, a, b, &bUngroupedGone);
    g->MoveBy(1.0f, 0.0f, 0.0f);
    doc.ClearSelection();
    doc.SelectElement(g);
    doc.OnUngroup();
    EXPECT_FALSE(doc.IsInElementList(g));
    EXPECT_FALSE(bUngroupedGone);
    doc.RecordMove(a); // pushes the ungrouping out
    EXPECT_TRUE(bUngroupedGone);
    EXPECT_TRUE(doc.IsInElementList(a));
    EXPECT_TRUE(doc.IsInElementList(b));
    EXPECT_EQ(b->GetAttachedTo(), nullptr);
    EXPECT_FLOAT_EQ(a->GetPositionX(), 2.0f);
    EXPECT_FLOAT_EQ(b->GetPositionX(), 4.0f);
}

namespace
{
// A parent device that holds children at numbered places and takes groups when told to.
class CHolder : public CTestElement
{
public:
    using CTestElement::CTestElement;
    int FindChildIndex(CGLElement* pChild, int* pIndex) override
    {
        const auto it = m_Places.find(pChild);
        if (it == m_Places.end())
            return 0;
        if (pIndex)
            *pIndex = it->second;
        return 1;
    }
    int TakeChild(CGLElement* pChild) override
    {
        if (m_bTakes)
            m_pTaken = pChild;
        if (auto* pGroup = dynamic_cast<CGLGroup*>(pChild))
            m_nTakenMode = pGroup->GetMoveMode();
        return m_bTakes ? 1 : 0;
    }
    void OnElementDeleted(CGLElement* pGone) override
    {
        if (m_pTaken == pGone)
            m_pTaken = nullptr;
        CTestElement::OnElementDeleted(pGone);
    }
    std::map<CGLElement*, int> m_Places;
    bool m_bTakes = true;
    CGLElement* m_pTaken = nullptr;
    int m_nTakenMode = -1;
};
} // namespace

// Children that one parent holds at one place become a group the parent holds, together with
// the placed devices selected along; children at different places or of different parents, a
// parent that takes no group, or children selected with their parent, leave the model and the
// history alone.
TEST(CGLGroup, ChildrenHeldAtOnePlaceGroupUnderTheirParent)
{
    struct SCase
    {
        int nPlaceOfB;
        bool bTakes;
        bool bGrouped;
        bool bHolderSelected = false;
        bool bOtherParentOfB = false;
        bool bPlacedSelected = false;
    };
    for (const SCase c : {SCase{1, true, true}, SCase{2, true, false}, SCase{1, false, false},
                          SCase{1, true, false, true}, SCase{1, true, false, false, true},
                          SCase{1, true, true, false, false, true}})
    {
        SCOPED_TRACE(c.nPlaceOfB * 100 + (c.bTakes ? 10 : 0) + (c.bHolderSelected ? 1 : 0) +
                     (c.bOtherParentOfB ? 1000 : 0) + (c.bPlacedSelected ? 10000 : 0));
        CQoremuDoc doc;
        auto* pHolder = new CHolder("H", 1);
        doc.AddElement(pHolder, true);
        auto* pOtherHolder = new CHolder("H2", 5);
        doc.AddElement(pOtherHolder, true);
        CTestElement* a = AddTestElement(doc, "A", 2);
        CTestElement* b = AddTestElement(doc, "B", 3);
        CTestElement* d = AddTestElement(doc, "D", 4); // a placed device of its own
        for (CTestElement* p : {a, b})
        {
            p->SetParentDevice(pHolder);
            p->SetPlacedDevice(0);
        }
        pHolder->m_Places = {{a, 1}, {b, c.nPlaceOfB}};
        if (c.bOtherParentOfB)
        {
            b->SetParentDevice(pOtherHolder);
            pOtherHolder->m_Places = {{b, 1}};
        }
        pHolder->m_bTakes = c.bTakes;
        a->SetPositionX(1.0f);
        b->SetPositionX(3.0f);
        if (c.bHolderSelected)
            doc.SelectElement(pHolder);
        doc.SelectElement(a);
        doc.SelectElement(b);
        if (c.bPlacedSelected)
            doc.SelectElement(d);
        doc.OnGroup();
        if (!c.bGrouped)
        {
            EXPECT_EQ(doc.GetElementCount(), 5u);
            EXPECT_FALSE(doc.CanUndo());
            EXPECT_FALSE(a->IsAttached());
            EXPECT_FLOAT_EQ(b->GetPositionX(), 3.0f);
            continue;
        }
        ASSERT_EQ(doc.GetElementCount(), 6u);
        auto* g = dynamic_cast<CGLGroup*>(a->GetAttachedTo());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetName().rfind("GROUP_", 0), 0u);
        EXPECT_EQ(pHolder->m_pTaken, g);
        EXPECT_EQ(pHolder->m_nTakenMode, 1) << "taken at the children's place";
        EXPECT_EQ(g->GetParentDevice(), pHolder);
        EXPECT_EQ(b->GetAttachedTo(), g);
        if (c.bPlacedSelected)
        {
            EXPECT_EQ(g->GetWorkList(), (CElementList{a, b, d}));
            EXPECT_EQ(d->GetAttachedTo(), g);
            EXPECT_FALSE(d->IsPlacedDevice());
        }
        else
        {
            EXPECT_EQ(g->GetWorkList(), (CElementList{a, b}));
            EXPECT_FALSE(d->IsAttached());
        }
        EXPECT_EQ(doc.GetSelectionList().size(), 0u);
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
        EXPECT_TRUE(doc.Undo());
        EXPECT_FALSE(doc.IsInElementList(g));
        EXPECT_FALSE(a->IsAttached());
        EXPECT_FLOAT_EQ(b->GetPositionX(), 3.0f);
        EXPECT_TRUE(doc.Redo());
        EXPECT_EQ(b->GetAttachedTo(), g);
        EXPECT_EQ(pHolder->m_pTaken, g);
    }
}

// Members leave a group, and come back into it, where they stand: a held group's members go back
// into their holder's frame (its place and heading count once), and the members of a scaled
// group stand where the scale showed them.
TEST(CGLGroup, MembersLeaveAndRejoinWhereTheyStand)
{
    const auto World = [](CGLElement* p)
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        p->GetPlacedPosition(&x, &z, &y);
        return std::array<float, 3>{x, z, y};
    };
    const auto ExpectAt = [&World](CGLElement* p, std::array<float, 3> w)
    {
        const auto v = World(p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], w[i], 1e-4f) << p->GetName() << " axis " << i;
    };
    {
        SCOPED_TRACE("held by a moved and turned holder");
        CQoremuDoc doc;
        auto* pHolder = new CHolder("H", 1);
        doc.AddElement(pHolder, true);
        pHolder->SetPositionX(10.0f);
        pHolder->SetPositionY(5.0f);
        pHolder->m_fRotationZ = 90.0f;
        CTestElement* a = AddTestElement(doc, "A", 2);
        CTestElement* b = AddTestElement(doc, "B", 3);
        for (CTestElement* p : {a, b})
        {
            p->SetParentDevice(pHolder);
            p->SetPlacedDevice(0);
        }
        pHolder->m_Places = {{a, 1}, {b, 1}};
        a->SetPositionX(1.0f);
        b->SetPositionX(3.0f);
        b->SetPositionY(0.5f);
        b->m_fRotationZ = 30.0f;
        const auto wa = World(a), wb = World(b);
        doc.SelectElement(a);
        doc.SelectElement(b);
        doc.OnGroup();
        auto* g = dynamic_cast<CGLGroup*>(b->GetAttachedTo());
        ASSERT_NE(g, nullptr);
        ExpectAt(a, wa);
        ExpectAt(b, wb);
        for (const char* pszStep : {"undone", "redone"})
        {
            SCOPED_TRACE(pszStep);
            EXPECT_TRUE(pszStep[0] == 'u' ? doc.Undo() : doc.Redo());
            ExpectAt(a, wa);
            ExpectAt(b, wb);
        }
        doc.SelectElement(g);
        doc.OnUngroup();
        EXPECT_FALSE(b->IsAttached());
        EXPECT_NEAR(b->GetPositionX(), 3.0f, 1e-4f) << "back in the holder's frame";
        EXPECT_NEAR(b->GetPositionY(), 0.5f, 1e-4f);
        EXPECT_NEAR(b->m_fRotationZ, 30.0f, 1e-4f);
        ExpectAt(b, wb);
    }
    {
        SCOPED_TRACE("scaled about its centre");
        CQoremuDoc doc;
        CTestElement* a = AddTestElement(doc, "A", 1);
        CTestElement* b = AddTestElement(doc, "B", 2);
        a->SetPositionX(1.0f);
        b->SetPositionX(3.0f);
        b->SetPositionZ(1.0f);
        doc.SelectElement(a);
        doc.SelectElement(b);
        doc.OnGroup();
        auto* g = dynamic_cast<CGLGroup*>(b->GetAttachedTo());
        ASSERT_NE(g, nullptr);
        // As a stored model may give it: drawn twice as long and half as high about (1, 0, 0).
        g->m_fXScale = 2.0f;
        g->m_fYScale = 0.5f;
        g->SetCentreX(1.0f);
        doc.SelectElement(g);
        doc.OnUngroup();
        EXPECT_NEAR(b->GetPositionX(), 1.0f + 1.0f + 2.0f * (2.0f - 1.0f), 1e-4f);
        EXPECT_NEAR(b->GetPositionZ(), 0.5f, 1e-4f);
        EXPECT_NEAR(a->GetPositionX(), 1.0f + 1.0f + 2.0f * (0.0f - 1.0f), 1e-4f);
        EXPECT_TRUE(doc.Undo()); // grouped again: the members are shown where they stood
        EXPECT_NEAR(b->GetPositionX(), 2.0f, 1e-4f);
        EXPECT_NEAR(b->GetPositionZ(), 1.0f, 1e-4f);
    }
}

// A 3-D text that faces the viewer is drawn without its groups' turns, so leaving or joining a
// turned group keeps its rotation; one of another Form turns with the group as any member does.
// The axis marker has no say in it.
TEST(CGLGroup, ATurnedGroupsTextsAreSeenAsBeforeWhenItIsUngroupedAndRegrouped)
{
    struct SCase
    {
        int nForm;
        int bMarker;
        float fTurnUngrouped; // about the height axis, in the model's frame
    };
    for (const SCase c :
         {SCase{1, 0, 0.0f}, SCase{1, 1, 0.0f}, SCase{0, 0, 90.0f}, SCase{0, 1, 90.0f}})
    {
        SCOPED_TRACE(c.nForm * 10 + c.bMarker);
        CQoremuDoc doc;
        doc.OnCreationCommand(33680);
        doc.ExecutePlacement();
        CGLElement* pText = doc.GetLastElement();
        ASSERT_NE(pText, nullptr);
        ASSERT_STREQ(pText->GetRuntimeClass()->m_lpszClassName, "CGL3DText");
        pText->SetForm(c.nForm);
        pText->SetCoordinate(c.bMarker);
        CTestElement* pOther = AddTestElement(doc, "B", 90);
        pOther->SetPositionX(2.0f);
        doc.ClearSelection();
        doc.SelectElement(pText);
        doc.SelectElement(pOther);
        doc.OnGroup();
        auto* g = dynamic_cast<CGLGroup*>(pText->GetAttachedTo());
        ASSERT_NE(g, nullptr);
        std::string strReply;
        doc.ExecuteRemoteCommand("ROTATE," + g->GetName() + ",0,0,90", strReply);
        ASSERT_EQ(strReply, "ROTATE");

        doc.SelectElement(g);
        doc.OnUngroup();
        ASSERT_FALSE(pText->IsAttached());
        EXPECT_NEAR(pText->GetRotationZ(), c.fTurnUngrouped, 1e-4f);
        EXPECT_NEAR(pOther->GetRotationZ(), 90.0f, 1e-4f);
        EXPECT_TRUE(doc.Undo()); // grouped again, in the turned group's frame
        EXPECT_EQ(pText->GetAttachedTo(), g);
        EXPECT_NEAR(pText->GetRotationZ(), 0.0f, 1e-4f);
        EXPECT_NEAR(pOther->GetRotationZ(), 0.0f, 1e-4f);
    }
}

TEST(CGLGroup, RecordVersionsReadAndTheNewestIsWritten)
{
    CGLGroup source;
    auto readRecord = [&source](const std::vector<std::int32_t>& aTail, bool bCentre)
    {
        CArchive out;
        source.CGLElement::Serialize(out);
        out << aTail[0];
        if (aTail[0] > 1)
            out.WriteObject(nullptr); // no leader
        if (bCentre)
            out << 1.5f << 2.5f << 3.5f;
        for (std::size_t i = 1; i < aTail.size(); ++i)
            out << aTail[i];
        auto p = std::make_unique<CGLGroup>();
        CArchive in(out.GetBuffer());
        p->Serialize(in);
        return p;
    };
    EXPECT_EQ(readRecord({1}, false)->GetMoveMode(), -1);
    EXPECT_EQ(readRecord({2}, false)->GetCentreX(), 0.0f);
    EXPECT_EQ(readRecord({3, 1}, true)->GetCoordinate(), 1);
    EXPECT_EQ(readRecord({4, 1}, true)->GetCentreY(), 3.5f);
    EXPECT_EQ(readRecord({5, 0, 7}, true)->GetMoveMode(), 7);
    const auto p6 = readRecord({6, 1, 7, 1}, true);
    EXPECT_EQ(p6->GetCentreZ(), 2.5f);
    EXPECT_THROW(readRecord({7, 0, 0, 0}, true), CArchiveException);

    CArchive out;
    out.WriteObject(p6.get());
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLGroup> pBack(static_cast<CGLGroup*>(in.ReadObject(RUNTIME_CLASS(CGLGroup))));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMoveMode(), 7);
    EXPECT_EQ(pBack->GetCentreX(), 1.5f);
    EXPECT_EQ(pBack->GetCoordinate(), 1);
}

TEST(CGLGroup, IntegrityCheckNamesAMissingOrUnsuitableMoveDevice)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CGLGroup g(0, 0, 0, "G", 2, &doc);
    g.AddMember(a);
    EXPECT_EQ(g.InitializeDeviceLink(), 1); // no group-move mode
    g.SetGroupMove(1);
    g.SetMoveDevice("NONE", 0);
    EXPECT_EQ(g.InitializeDeviceLink(), 0);
    g.SetMoveDevice("A", 0);
    EXPECT_EQ(g.InitializeDeviceLink(), 0); // not a worker
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "组合内不存在指定的组合移动设备。");
    EXPECT_EQ(messages.GetMessages()[1].m_strText, "指定的设备不能成为组合移动设备。");
    g.GetWorkList().clear();
}

// What a new group answers for itself, and how translucency reaches its members.
TEST(CGLGroup, DefaultsOffsetsAndTranslucencyOfMembers)
{
    CGLGroup g;
    EXPECT_FLOAT_EQ(g.GetColor1R(), 0.1f);
    EXPECT_FLOAT_EQ(g.GetColor1G(), 0.8f);
    EXPECT_FLOAT_EQ(g.GetColor1B(), 0.4f);
    EXPECT_EQ(g.GetLayer(), 0xFFu);
    EXPECT_EQ(g.GetMoveMode(), -1);
    EXPECT_EQ(g.GetCoordinate(), 0);
    EXPECT_EQ(g.IsConnectable(0), 0);
    EXPECT_EQ(g.IsConnectable2(0), 0);
    EXPECT_FALSE(g.TakesSteps());
    struct
    {
        int nKind, bUpper;
        float fOffset;
    } const aOffsets[] = {{4, 0, 0.1f}, {5, 1, 10.0f}, {6, 0, 0.1f}, {6, 1, 10.0f}};
    for (const auto& c : aOffsets)
    {
        EXPECT_FLOAT_EQ(g.GetDimensionOffset(c.nKind, c.bUpper), c.fOffset) << c.nKind;
    }
    EXPECT_EQ(g.GetDimensionOffset(3, 1), CTestElement().GetDimensionOffset(3, 1));

    CTestElement member("M");
    CGLGroup inner;
    g.GetWorkList() = {&member, &inner};
    g.SetTranslucency(1, 0.5f);
    EXPECT_FLOAT_EQ(member.GetAlphaValue(), 0.5f);
    EXPECT_NE(member.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT, 0u);
    EXPECT_EQ(g.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT, 0u); // the group itself is not drawn so
    g.SetTranslucency(0, 0.2f);                             // off: nothing changes
    EXPECT_FLOAT_EQ(member.GetAlphaValue(), 0.5f);
    g.SetTranslucency(1, 1.0f);
    EXPECT_EQ(member.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT, 0u);
    EXPECT_FLOAT_EQ(member.GetAlphaValue(), 1.0f);
    g.GetWorkList().clear();
}

TEST(CGLGroup, AGroupLeftEmptyRemovesItself)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    auto* g = new CGLGroup(0, 0, 0, "G", 2, &doc);
    doc.AddElement(g, true);
    g->AddMember(a);
    a->SetAttachedTo(g);
    a->SetAttached(1);
    g->AfterLoad();
    EXPECT_TRUE(doc.IsInElementList(g));
    a->SetAttachedTo(AddTestElement(doc, "B", 3)); // held by another object now
    g->AfterLoad();
    EXPECT_FALSE(doc.IsInElementList(g));
    a->SetAttachedTo(nullptr);
    a->SetAttached(0);
}

// Dropping the steps of a device's loads (its pallets are replaced) keeps the device's own steps;
// a load the model had already let go while a step named it goes with those steps, and one still
// in the model stays there.
TEST(UndoManager, DroppingTheStepsOfADevicesLoadsKeepsItsOwnAndLetsGoOfRemovedLoads)
{
    CQoremuDoc doc;
    CTestElement* pDevice = AddTestElement(doc, "D", 1);
    CGLElement* pHeld = doc.CreateBox();
    CGLElement* pRemoved = doc.CreateBox();
    for (CGLElement* p : {pHeld, pRemoved})
    {
        pDevice->m_WorkList.push_back(p);
        p->SetParentDevice(pDevice);
    }
    doc.RecordMove(pDevice);
    pDevice->SetPositionX(5.0f);
    Step(doc, pHeld, UNDO_CONNECT);
    Step(doc, pRemoved, UNDO_CONNECT);
    // The device lets one go while a step names it: the history keeps it.
    doc.RemoveElement(pRemoved, 1);
    ASSERT_TRUE(doc.GetUndoManager()->IsKeptRemoved(pRemoved));
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 3u);

    EXPECT_EQ(doc.GetUndoManager()->RemoveUndoReferences(pDevice), 1);
    // Deleted at the history's next safe point, not inside the holder's own work.
    doc.GetUndoManager()->DestroyOrphans();
    EXPECT_FALSE(doc.GetUndoManager()->IsKeptRemoved(pRemoved)); // destroyed, not leaked
    EXPECT_TRUE(doc.IsInElementList(pHeld));
    EXPECT_FALSE(pHeld->HasUndoRecords());
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    EXPECT_TRUE(doc.Undo());
    EXPECT_FLOAT_EQ(WorldX(pDevice), 0.0f);
}

// Grouping needs two free devices; ungrouping leaves a group that another group holds, or that
// is locked, as it is. Either way the selection is emptied only when a group was made or the
// ungroup command ran.
TEST(CGLGroup, GroupNeedsTwoDevicesAndUngroupSkipsHeldOrLockedGroups)
{
    {
        CQoremuDoc doc;
        CTestElement* a = AddTestElement(doc, "A", 1);
        doc.SelectElement(a);
        doc.OnGroup();
        EXPECT_EQ(doc.GetElements().size(), 1u);
        EXPECT_FALSE(a->IsAttached());
        EXPECT_EQ(doc.GetSelectionCount(), 1);
        EXPECT_FALSE(doc.CanUndo());
    }
    enum
    {
        HELD,
        LOCKED
    };
    for (const int nCase : {HELD, LOCKED})
    {
        SCOPED_TRACE(nCase);
        CQoremuDoc doc;
        CTestElement* a = AddTestElement(doc, "A", 1);
        CTestElement* b = AddTestElement(doc, "B", 2);
        CTestElement* c = AddTestElement(doc, "C", 3);
        CGLElement* g = GroupAsTheUserDoes(doc, a, b);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(b->GetAttachedTo(), g);
        EXPECT_EQ(doc.GetSelectionCount(), 0);
        if (nCase == HELD)
        {
            doc.SelectElement(g);
            doc.SelectElement(c);
            doc.OnGroup();
            ASSERT_NE(g->GetAttachedTo(), nullptr);
        }
        else
            g->SetLock(1);
        const std::size_t nSteps = doc.GetUndoManager()->GetUndoList().size();
        doc.SelectElement(g);
        doc.OnUngroup();
        EXPECT_TRUE(doc.IsInElementList(g));
        EXPECT_EQ(a->GetAttachedTo(), g);
        EXPECT_EQ(b->GetAttachedTo(), g);
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), nSteps);
        EXPECT_EQ(doc.GetSelectionCount(), 0);
    }
}
