#include "../support/LoadedObjects.h"
#include "customer/ZephEditLocationBox.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>

namespace
{
// A double-carriage crane of 4 banks (two double-deep racks) in a document, and a box for one of
// its cells.
class ZephBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLZephMultiCrane;
        m_pCrane->m_strName = "ZEPH_1";
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetDoubleRack(1);
    }
    std::unique_ptr<CGLZephEditLocationBox> Box(int nBank, int nBay, int nLevel)
    {
        auto p =
            std::make_unique<CGLZephEditLocationBox>(0.0f, 0.0f, 0.0f, "EDIT_1", "", 1, 1.0f, 1.0f,
                                                     1.0f, 0.8f, 0.1f, 0.1f, m_pCrane, &m_doc);
        p->SetLocation(nBank, nBay, nLevel);
        return p;
    }
    int Mark(int b, int y, int l) const { return m_pCrane->GetCellMark(b, y, l); }
    CQoremuDoc m_doc;
    CGLZephMultiCrane* m_pCrane = nullptr;
};
} // namespace

TEST(CGLZephEditLocationBox, ANewBoxIsUnmarkedWithItsThreeColours)
{
    CGLZephEditLocationBox box(1.0f, 2.0f, 3.0f, "EDIT_7", "", 7, 1.2f, 0.9f, 1.1f, 0.8f, 0.1f,
                               0.1f, nullptr, nullptr);
    EXPECT_EQ(box.GetLocationState(), 0);
    EXPECT_EQ(box.GetRecordVersion(), 1);
    EXPECT_FLOAT_EQ(box.m_fColor1R, 0.8f);
    EXPECT_FLOAT_EQ(box.m_fColor2R, 0.4f);
    EXPECT_FLOAT_EQ(box.m_fColor2G, 0.1f);
    EXPECT_FLOAT_EQ(box.m_fColor3G, 0.8f);
    EXPECT_FLOAT_EQ(box.m_fLength, 1.2f);
    EXPECT_FLOAT_EQ(box.m_fHeight, 0.9f);
    EXPECT_FLOAT_EQ(box.m_fWidth, 1.1f);
    EXPECT_EQ(box.m_nId, 7);
    // Without a crane only the box changes.
    box.ApplyLocationState(8);
    EXPECT_EQ(box.GetLocationState(), 8);
    box.ApplyLocationState(0);
    EXPECT_EQ(box.GetLocationState(), 1);
    box.ApplyLocationState(1);
    EXPECT_EQ(box.GetLocationState(), 0);
}

TEST_F(ZephBoxTest, AMarkReachesTheCellAndTheMirroredCellFollowsOnlyTheEscapeMark)
{
    struct SCase
    {
        int bDoubleRack, nBank, nOwnBefore, nMirrorBefore, nMark, nOwnAfter, nMirrorAfter;
    };
    const SCase cases[] = {
        {1, 2, 0, 0, 8, 8, 8}, // escape mark copied to bank 4
        {1, 4, 0, 0, 8, 8, 8}, // and from bank 4 to bank 2
        {1, 1, 0, 0, 8, 8, 8}, // bank 1 mirrors bank 3
        {1, 2, 8, 8, 1, 0, 0}, // clearing clears a mirror that holds the escape mark alone
        {1, 2, 8, 9, 1, 0, 9}, // ... and nothing else
        {1, 2, 8, 1, 1, 0, 1},   {1, 2, 0, 8, 0, 1, 8}, // blocking never touches the mirror
        {1, 2, 0, 0, 0, 1, 0},   {1, 2, 1, 0, 8, 8, 8}, // an escape mark replaces the block
        {0, 2, 0, 0, 8, 8, 0},                          // without two racks only the own cell
        {0, 2, 8, 8, 1, 0, 8},   {1, 2, 2, 4, 0, 3, 4}, // a reservation of a running job stays
        {1, 2, 4, 2, 8, 12, 10},
    };
    for (const SCase& c : cases)
    {
        m_pCrane->m_bDoubleRack = 1;
        const int nMirror = c.nBank >= 3 ? c.nBank - 2 : c.nBank + 2;
        // The box shows the cell's mark, as when the crane made it; then the cells are set.
        auto pBox = Box(c.nBank, 3, 2);
        pBox->ApplyLocationState(c.nOwnBefore & 9 ? (c.nOwnBefore & 1 ? 0 : 8) : 1);
        m_pCrane->SetCellMarks(c.nBank, 3, 2, c.nOwnBefore);
        m_pCrane->SetCellMarks(nMirror, 3, 2, c.nMirrorBefore);
        // Four banks either way, so that the mirrored cell can be read.
        m_pCrane->m_bDoubleRack = c.bDoubleRack;
        pBox->ApplyLocationState(c.nMark);
        EXPECT_EQ(Mark(c.nBank, 3, 2), c.nOwnAfter)
            << c.nBank << " " << c.nMark << " " << c.nOwnBefore << "/" << c.nMirrorBefore;
        EXPECT_EQ(Mark(nMirror, 3, 2), c.nMirrorAfter)
            << c.nBank << " " << c.nMark << " " << c.nOwnBefore << "/" << c.nMirrorBefore;
        EXPECT_EQ(Mark(c.nBank, 2, 2), 0); // the neighbours stay
        EXPECT_EQ(Mark(c.nBank, 3, 1), 0);
        m_pCrane->SetCellMarks(c.nBank, 3, 2, 0);
        m_pCrane->SetCellMarks(nMirror, 3, 2, 0);
    }
}

TEST_F(ZephBoxTest, TheCraneMakesOneBoxPerCellShowingItsMarkAndTheCommandsMarkTheSelectedBox)
{
    m_pCrane->SetCellMarks(2, 1, 1, 8);
    m_pCrane->SetCellMarks(4, 1, 1, 8);
    m_pCrane->SetCellMarks(1, 2, 3, 1);
    m_pCrane->SetCellMarks(3, 4, 2, 9); // blocked and an escape cell: its box shows it blocked
    m_pCrane->CreateEditLocationBoxes(1);
    const int nCells =
        m_pCrane->GetBankCount() * m_pCrane->GetBayCount() * m_pCrane->GetLevelCount();
    int nBoxes = 0;
    CGLZephEditLocationBox* pPlain = nullptr;
    for (CGLElement* p : m_doc.GetElements())
        if (auto* pBox = dynamic_cast<CGLZephEditLocationBox*>(p))
        {
            ++nBoxes;
            EXPECT_EQ(pBox->m_strName.rfind("EDIT_", 0), 0u);
            EXPECT_EQ(pBox->GetParentDevice(), m_pCrane);
            const auto at = [pBox](int b, int y, int l)
            { return pBox->m_nBank == b && pBox->m_nBay == y && pBox->m_nLevel == l; };
            const int nWant = at(2, 1, 1) || at(4, 1, 1) ? 8 : at(1, 2, 3) || at(3, 4, 2) ? 1 : 0;
            EXPECT_EQ(pBox->GetLocationState(), nWant);
            if (pBox->m_nBank == 2 && pBox->m_nBay == 5 && pBox->m_nLevel == 2)
                pPlain = pBox;
        }
    EXPECT_EQ(nBoxes, nCells);
    EXPECT_EQ(Mark(2, 1, 1), 8); // making the boxes changes no mark
    EXPECT_EQ(Mark(1, 2, 3), 1);
    EXPECT_EQ(Mark(3, 4, 2), 9);
    EXPECT_EQ(Mark(1, 4, 2), 0);
    EXPECT_EQ(Mark(3, 2, 3), 0);
    ASSERT_NE(pPlain, nullptr);

    m_doc.ClearSelection();
    m_doc.SelectElement(pPlain);
    for (auto [nCommand, nBox, nMirror] :
         {std::tuple{33734u, 8, 8}, std::tuple{33732u, 0, 0}, std::tuple{33733u, 1, 0}})
    {
        ASSERT_TRUE(CQoremuDoc::IsCreationCommand(nCommand));
        EXPECT_TRUE(m_doc.OnCreationCommand(nCommand));
        EXPECT_EQ(pPlain->GetLocationState(), nBox) << nCommand;
        EXPECT_EQ(Mark(2, 5, 2), nBox) << nCommand;
        EXPECT_EQ(Mark(4, 5, 2), nMirror) << nCommand;
    }
    m_pCrane->CreateEditLocationBoxes(0);
}

TEST(CGLZephEditLocationBox, TheRecordKeepsTheStateAndAVersion0RecordHasNone)
{
    CGLZephEditLocationBox box(0.0f, 0.0f, 0.0f, "EDIT_3", "", 3, 1.0f, 1.0f, 1.0f, 0.8f, 0.1f,
                               0.1f, nullptr, nullptr);
    box.ApplyLocationState(8);
    CArchive out;
    out.WriteObject(&box);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    LeaveLoadedToTest(in, {pCopy.get()});
    auto* p = dynamic_cast<CGLZephEditLocationBox*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(p->GetLocationState(), 8);
    EXPECT_EQ(p->m_strName, "EDIT_3");

    // Version 0 holds no state; a newer version is refused.
    for (int nVersion : {0, 2})
    {
        CFixtureWriter w;
        w.BeginObject("CGLZephEditLocationBox", 1);
        CGLCube cube;
        cube.CGLCube::Serialize(w.m_ar);
        w.Int(nVersion);
        CArchive r(w.Bytes());
        if (nVersion == 0)
        {
            std::unique_ptr<CObject> pOld(r.ReadObject(nullptr));
            LeaveLoadedToTest(r, {pOld.get()});
            auto* pBox = dynamic_cast<CGLZephEditLocationBox*>(pOld.get());
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->GetLocationState(), 0);
            EXPECT_EQ(r.GetBytesLeft(), 0u);
        }
        else
        {
            EXPECT_THROW(std::unique_ptr<CObject>(r.ReadObject(nullptr)), CArchiveException);
            LeaveLoadedToTest(r);
        }
    }
}

// A model written while the crane shows its boxes, with one cell marked, and read back: the read
// crane shows its boxes anew, the box of the cell shows the mark, and the commands on it reach
// the cell and its mirrored cell.
TEST_F(ZephBoxTest, AMarkWrittenToAModelFileIsShownAndClearedAgainByTheReadCranesBoxes)
{
    const auto boxAt = [](CQoremuDoc& doc, int b, int y, int l) -> CGLZephEditLocationBox*
    {
        for (CGLElement* p : doc.GetElements())
            if (auto* pBox = dynamic_cast<CGLZephEditLocationBox*>(p))
                if (pBox->m_nBank == b && pBox->m_nBay == y && pBox->m_nLevel == l)
                    return pBox;
        return nullptr;
    };
    m_pCrane->CreateEditLocationBoxes(1);
    CGLZephEditLocationBox* pBox = boxAt(m_doc, 2, 5, 2);
    ASSERT_NE(pBox, nullptr);
    m_doc.ClearSelection();
    m_doc.SelectElement(pBox);
    EXPECT_TRUE(m_doc.OnCreationCommand(33734u));

    CArchive out;
    m_doc.WriteModel(out);
    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    CElementList cranes;
    doc.GetElementsOfClass(cranes, RUNTIME_CLASS(CGLZephMultiCrane));
    ASSERT_EQ(cranes.size(), 1u);
    auto* pCrane = static_cast<CGLZephMultiCrane*>(cranes[0]);
    EXPECT_EQ(pCrane->GetCellMark(2, 5, 2), 8);
    EXPECT_EQ(pCrane->GetCellMark(4, 5, 2), 8);
    pCrane->CreateEditLocationBoxes(1);
    CGLZephEditLocationBox* pRead = boxAt(doc, 2, 5, 2);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetParentDevice(), pCrane);
    EXPECT_EQ(pRead->GetLocationState(), 8);
    doc.ClearSelection();
    doc.SelectElement(pRead);
    for (auto [nCommand, nBox, nMirror] : {std::tuple{33732u, 0, 0}, std::tuple{33733u, 1, 0}})
    {
        EXPECT_TRUE(doc.OnCreationCommand(nCommand));
        EXPECT_EQ(pRead->GetLocationState(), nBox) << nCommand;
        EXPECT_EQ(pCrane->GetCellMark(2, 5, 2), nBox) << nCommand;
        EXPECT_EQ(pCrane->GetCellMark(4, 5, 2), nMirror) << nCommand;
    }
    pCrane->CreateEditLocationBoxes(0);
    m_pCrane->CreateEditLocationBoxes(0);
}
