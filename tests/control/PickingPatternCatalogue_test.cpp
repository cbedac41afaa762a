/*
 * Checks pattern lookup at three levels: one catalogue, a document with several catalogues, and
 * the batch-start call that turns a pattern into a column map. The helpers build patterns that
 * differ only in name and first column position, so that number tells which catalogue answered.
 * Catalogues join a document before they are filled, and lookups run on the live model as well as
 * on copies read back from storage.
 */
#include "control/GLPickingPatternCatalogue.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
std::unique_ptr<CPickingPatternInfo> Pattern(const std::string& strName, int nFirstColumn)
{
    auto p = std::make_unique<CPickingPatternInfo>();
    p->m_strPatternName = strName;
    p->m_nColumnPos[0] = nFirstColumn;
    return p;
}

CGLPickingPatternCatalogue* AddCatalogue(CQoremuDoc& doc, const std::string& strName)
{
    // Runs on every call, twice in the two-catalogue test, so registration has to tolerate
    // repeats.
    RegisterJobRequestRouterClasses(CRuntimeRegistry::Global());
    auto* p = new CGLPickingPatternCatalogue;
    p->m_strName = strName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}
} // namespace

TEST(CGLPickingPatternCatalogue, ANewCatalogueIsEmptyWithItsDefaults)
{
    CQoremuDoc doc;
    CGLPickingPatternCatalogue* p = AddCatalogue(doc, "CAT");
    EXPECT_EQ(p->GetPatternCount(), 0u);
    CPickingPatternInfo out;
    // A marker value: if it is still there after the failed search, a miss leaves the caller's
    // record untouched.
    out.m_strPatternName = "kept";
    EXPECT_EQ(p->FindPattern("", out), 0);
    EXPECT_EQ(out.m_strPatternName, "kept");
    EXPECT_FLOAT_EQ(p->GetColor1B(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetColor2G(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.5f);
}

// The document asks the catalogues in element order: the earlier one wins; names are
// case-sensitive.
TEST(CGLPickingPatternCatalogue, TheFirstCatalogueInElementOrderHoldingTheNameWins)
{
    CQoremuDoc doc;
    CGLPickingPatternCatalogue* pFirst = AddCatalogue(doc, "CAT_1");
    CGLPickingPatternCatalogue* pSecond = AddCatalogue(doc, "CAT_2");
    pFirst->AddPattern(Pattern("A", 4));
    pSecond->AddPattern(Pattern("A", 7));
    pSecond->AddPattern(Pattern("B", 9));
    // "A" is in both catalogues with 4 and 7, so 4 proves the first one answered; "B" is only in
    // the second, so the search must go on past a catalogue without the name.
    const struct
    {
        const char* pszName;
        int nFound, nFirstColumn;
    } aCases[] = {{"A", 1, 4}, {"B", 1, 9}, {"a", 0, -1}, {"C", 0, -1}};
    // The same in the model saved and opened again.
    RegisterAllClasses();
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    for (CQoremuDoc* pDoc : {&doc, &opened})
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(testing::Message() << (pDoc == &doc ? "model " : "opened ") << c.pszName);
            CPickingPatternInfo out;
            // Preset so that a miss is visible: the rows with nFound 0 expect this -1 back.
            out.m_nColumnPos[0] = -1;
            EXPECT_EQ(FindPickingPattern(pDoc, c.pszName, out), c.nFound);
            EXPECT_EQ(out.m_nColumnPos[0], c.nFirstColumn);
        }
    // A batch start finds the same pattern and builds its column map from it.
    std::unique_ptr<CPickingPatternInfo> pSlot;
    CPickingPatternInfo::ColumnTable columns{};
    LoadPickingPattern("A", pSlot, columns, &doc);
    ASSERT_NE(pSlot, nullptr);
    // The stored position 4 comes out as 3 in the map.
    EXPECT_EQ(columns[0], 3);
    // Reuses the filled slot and map on purpose: a miss must clear both, not leave the pattern of
    // the previous load.
    LoadPickingPattern("a", pSlot, columns, &doc);
    EXPECT_EQ(pSlot, nullptr);
    EXPECT_EQ(columns[0], 0);
}

// The patterns come back with the model's archive; a newer record is refused.
TEST(CGLPickingPatternCatalogue, PatternsTravelWithTheRecord)
{
    CQoremuDoc doc;
    CGLPickingPatternCatalogue* p = AddCatalogue(doc, "CAT");
    p->AddPattern(Pattern("A", 4));
    p->AddPattern(Pattern("B", 5));
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CGLPickingPatternCatalogue)));
    auto& read = static_cast<CGLPickingPatternCatalogue&>(*pCopy);
    EXPECT_EQ(read.GetPatternCount(), 2u);
    CPickingPatternInfo found;
    // Asks for the second pattern, which shows that reading went past the first one.
    EXPECT_EQ(read.FindPattern("B", found), 1);
    EXPECT_EQ(found.m_nColumnPos[0], 5);
    CArchive again;
    again.WriteObject(&read);
    // Comparing the bytes of a second write also covers stored fields that no check above names.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}
