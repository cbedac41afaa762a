// A quarter turn and a height step undone give the model back as it was: for every element class
// placed by the user, turned with the view's turn command (or raised by a wheel notch in height
// mode) and then undone, every element the placement made has the record it had, and a redo
// gives back the turned (raised) model. What follows an element's place follows the edit too: the
// edited element's record is that of one placed where the edit left it.
#include "customer/FelgramStock.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/RecordBytes.h"
#include "views/QoremuView.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
void ExpectTurnSweepRecords(const ElementRecords& expected, const ElementRecords& actual,
                            const char* pszWhen)
{
    for (const auto& [strName, bytes] : expected)
    {
        const auto it = actual.find(strName);
        if (it == actual.end())
            ADD_FAILURE() << strName << " is gone " << pszWhen;
        else
            EXPECT_TRUE(it->second == bytes) << strName << " differs " << pszWhen;
    }
    EXPECT_EQ(actual.size(), expected.size()) << pszWhen;
}

// Places each class, edits it as the user does, and checks undo and redo of that edit.
void SweepUndoneEdit(const std::function<void(CQoremuView&)>& edit)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "TURNED_");
        if (pElement == nullptr)
            continue;
        doc.ClearSelection();
        const ElementRecords before = RecordsOfElements(doc);
        doc.SelectElement(pElement);
        edit(view);
        doc.ClearSelection();
        if (RecordsOfElements(doc) == before)
        {
            EXPECT_FALSE(doc.CanUndo()) << "nothing changed, yet there is a step to undo";
            doc.CloseDocument();
            continue; // it does not turn or rise (a held placeholder, a locked element)
        }
        // A turn keeps angles within plus or minus 360, a placement brings them into -180..180:
        // the same direction, written alike.
        pElement->m_fRotationX = CGLElement::NormalizeRotation(pElement->m_fRotationX);
        pElement->m_fRotationZ = CGLElement::NormalizeRotation(pElement->m_fRotationZ);
        pElement->m_fRotationY = CGLElement::NormalizeRotation(pElement->m_fRotationY);
        const ElementRecords edited = RecordsOfElements(doc);
        // Turned or raised, the element is as one placed there: what follows its place (a frame
        // its loads and spots are found in) has followed the edit.
        pElement->SetPositionX(pElement->GetPositionX());
        pElement->SetPositionZ(pElement->GetPositionZ());
        pElement->SetPositionY(pElement->GetPositionY());
        pElement->SetRotationX(pElement->GetRotationX());
        pElement->SetRotationZ(pElement->GetRotationZ());
        pElement->SetRotationY(pElement->GetRotationY());
        ExpectTurnSweepRecords(edited, RecordsOfElements(doc), "from one placed there");
        ASSERT_TRUE(doc.Undo());
        doc.ClearSelection();
        ExpectTurnSweepRecords(before, RecordsOfElements(doc), "after the undo");
        ASSERT_TRUE(doc.Redo());
        doc.ClearSelection();
        ExpectTurnSweepRecords(edited, RecordsOfElements(doc), "after the redo");
        doc.CloseDocument();
    }
}
} // namespace

TEST(TurnUndoSweep, EveryPlacedClassTurnedAQuarterAndUndoneIsAsItWas)
{
    SweepUndoneEdit([](CQoremuView& view) { EXPECT_TRUE(view.OnCommand(32793)); });
}

TEST(TurnUndoSweep, EveryPlacedClassTurnedAHalfAndUndoneIsAsItWas)
{
    SweepUndoneEdit([](CQoremuView& view) { EXPECT_TRUE(view.OnCommand(32830)); });
}

TEST(TurnUndoSweep, EveryPlacedClassRaisedByAWheelNotchAndUndoneIsAsItWas)
{
    SweepUndoneEdit(
        [](CQoremuView& view)
        {
            EXPECT_TRUE(view.OnCommand(32845)); // height mode
            view.OnMouseWheel(120, 0);
        });
}

// What a station or a forklift stock finds in its own frame (a shelf point, a cell) turns with
// it: a quarter turn by the view's command and its undo carry the points there and back.
TEST(TurnUndoSweep, ATurnedStationAndStockFindTheirPointsInTheTurnedFrame)
{
    CQoremuDoc doc;
    CQoremuView view(&doc);
    auto* pStation = dynamic_cast<CGLKarioki*>(doc.PlaceElementOfClass("CGLKarioki", "TURNED_"));
    auto* pStock = dynamic_cast<CFelgramStock*>(doc.PlaceElementOfClass("CFelgramStock", "SHELF_"));
    ASSERT_NE(pStation, nullptr);
    ASSERT_NE(pStock, nullptr);
    struct Point
    {
        float x = 0, h = 0, y = 0;
    };
    auto shelf = [pStation]
    {
        Point p;
        pStation->GetShelfPoint(1.0, 0.0, 0.0, &p.x, &p.h, &p.y);
        return p;
    };
    auto cell = [pStock]
    {
        Point p;
        pStock->GetCellPoint(1, 3, 1, &p.x, &p.h, &p.y);
        return p;
    };
    // Both stand at the origin unturned: the station's far end of its length axis at x 1, the
    // cell of bank 1, bay 3 at x 0.55 (half a cell width), y 2.75 (two and a half cell lengths).
    const Point s0 = shelf(), c0 = cell();
    EXPECT_NEAR(s0.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s0.y, 0.0f, 1e-5f);
    EXPECT_NEAR(c0.x, 0.55f, 1e-5f);
    EXPECT_NEAR(c0.y, 2.75f, 1e-5f);
    for (CGLElement* p : {static_cast<CGLElement*>(pStation), static_cast<CGLElement*>(pStock)})
    {
        doc.ClearSelection();
        doc.SelectElement(p);
        ASSERT_TRUE(view.OnCommand(32793));
    }
    const Point s1 = shelf(), c1 = cell();
    EXPECT_NEAR(s1.x, 0.0f, 1e-5f);
    EXPECT_NEAR(s1.y, -1.0f, 1e-5f);
    EXPECT_NEAR(c1.x, 2.75f, 1e-5f);
    EXPECT_NEAR(c1.y, -0.55f, 1e-5f);
    EXPECT_NEAR(c1.h, c0.h, 1e-5f);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    const Point s2 = shelf(), c2 = cell();
    EXPECT_NEAR(s2.x, s0.x, 1e-5f);
    EXPECT_NEAR(s2.y, s0.y, 1e-5f);
    EXPECT_NEAR(c2.x, c0.x, 1e-5f);
    EXPECT_NEAR(c2.y, c0.y, 1e-5f);
    doc.CloseDocument();
}

// A member of a group stands in the group's frame: turned or raised with its group, and moved
// back by the undo, every class is as one placed where it now stands.
TEST(TurnUndoSweep, EveryClassTurnedOrRaisedWithItsGroupIsAsOnePlacedThere)
{
    auto expectAsPlaced = [](CGLElement* p, CQoremuDoc& doc, const char* pszWhen)
    {
        const std::vector<std::uint8_t> now = WriteRecordBytes(p, &doc);
        p->SetPositionX(p->GetPositionX());
        p->SetPositionZ(p->GetPositionZ());
        p->SetPositionY(p->GetPositionY());
        p->SetRotationX(p->GetRotationX());
        p->SetRotationZ(p->GetRotationZ());
        p->SetRotationY(p->GetRotationY());
        EXPECT_TRUE(WriteRecordBytes(p, &doc) == now) << "its frame stayed behind " << pszWhen;
    };
    int nGrouped = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pMember = doc.PlaceElementOfClass(strClass, "MEMBER_");
        CGLElement* pCube = doc.PlaceElementOfClass("CGLCube", "CUBE_");
        ASSERT_NE(pCube, nullptr);
        if (pMember == nullptr || pMember->GetParentDevice() != nullptr)
            continue;
        doc.ClearSelection();
        doc.SelectElement(pMember);
        doc.SelectElement(pCube);
        doc.OnGroup();
        CGLElement* pGroup = pMember->GetAttachedTo();
        if (pGroup == nullptr || !pGroup->IsGroup())
            continue; // it joins no group
        ++nGrouped;
        doc.ClearSelection();
        doc.SelectElement(pGroup);
        ASSERT_TRUE(view.OnCommand(32793));
        doc.ClearSelection();
        expectAsPlaced(pMember, doc, "after the turn");
        doc.SelectElement(pGroup);
        ASSERT_TRUE(view.OnCommand(32845)); // height mode
        view.OnMouseWheel(120, 0);
        doc.ClearSelection();
        expectAsPlaced(pMember, doc, "after the rise");
        ASSERT_TRUE(doc.Undo());
        ASSERT_TRUE(doc.Undo());
        doc.ClearSelection();
        expectAsPlaced(pMember, doc, "after the undos");
        doc.CloseDocument();
    }
    EXPECT_GT(nGrouped, 100);
}
