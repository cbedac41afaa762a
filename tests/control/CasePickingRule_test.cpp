/*
 * These tests drive CCasePickingRule::SelectCases against a small document holding a section,
 * pallets and cases of product A. A test fills the section, runs one selection, then compares the
 * result list, the two counts and the return record with what is left on the carriers. The type
 * string picks the way of taking: whole cases, loose pieces from the smallest cases, or a new case
 * split off an existing one. Level 1 is used for cases standing on pallets and level 0 for cases
 * directly on the section. The fixture members carry the output of a selection, so they keep their
 * values from one call to the next within a test.
 */
#include "control/CasePickingRule.h"
#include "control/GLIOSection2.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// An in/out section that holds what it is given, as it stands.
class CTestIOSection : public CGLIOSection2
{
public:
    // Makes no check of room or position and moves nothing, so the work list keeps the order of
    // the calls. The tests rely on that order when they index into it.
    int AddBox(CGLElement* pLoad) override
    {
        pLoad->SetParentDevice(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
};

// A document with an in/out section; cases of product A whose outer size is 4 pieces, so a case
// of 4 pieces is complete.
class CasePickingTest : public ::testing::Test
{
protected:
    CasePickingTest()
    {
        m_pSection = AddTo<CTestIOSection>(m_doc, "SECTION_");
        m_rule.Init(&m_doc, nullptr);
    }
    // Builds a case of nPieces. The outer size is 2 pieces per inner times 2 inners per outer, so
    // 4 pieces; Case(4) is complete and Case(2) is not.
    CGLOricon* Case(int nPieces)
    {
        auto* c = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        c->SetProductCode("A");
        c->SetQuantity(nPieces);
        c->SetBaraPieces(1);
        c->SetInnerPieces(2);
        c->SetInnersPerOuter(2);
        auto* o = AddTo<CGLOricon>(m_doc, "CASE_");
        o->SetSize(0.5f, 0.4f, 0.3f);
        // Size and colour are unusual on purpose of comparison: the split tests look for these
        // values on the new case.
        o->SetColor1G(0.25f);
        o->AddBox(c);
        return o;
    }
    // Puts one case on the pallet per entry, in the given order. The bar code is made from the
    // element name, so a test can tell which pallet the return record means.
    CGLPallet* PalletOf(const std::vector<int>& pieces)
    {
        auto* p = AddTo<CGLPallet>(m_doc, "PALLET_");
        p->SetSize(3.0f, 3.0f, 1.0f);
        p->SetBarCode("BC_" + p->m_strName);
        for (int n : pieces)
            p->AddBox(Case(n));
        m_pSection->AddBox(p);
        return p;
    }
    // Leaves m_result as it is; a test that selects twice and wants only the second result must
    // clear it first.
    void Select(const std::string& strType, int nLevel, int nOuter, int nLoose)
    {
        m_rule.SelectCases(m_result, m_pSection, strType, nLevel, "A", nOuter, nLoose, m_nCases,
                           m_nPieces, &m_return);
    }
    // Gives the pieces of A per selected case in the order of selection. Each entry must be a
    // CGLOricon, since the cast result is used directly.
    std::vector<int> ResultPieces() const
    {
        std::vector<int> pieces;
        for (CGLElement* p : m_result)
            pieces.push_back(dynamic_cast<CGLOricon*>(p)->GetProductQuantity("A"));
        return pieces;
    }

    // Declared ahead of m_rule, which is given its address, so the document is destroyed after the
    // rule.
    CQoremuDoc m_doc;
    CTestIOSection* m_pSection = nullptr;
    CCasePickingRule m_rule;
    CElementList m_result;
    // Starting at -1 makes an expected 0 meaningful: it shows that the selection wrote the count.
    int m_nCases = -1, m_nPieces = -1;
    CPickingReturnInfo m_return;
};
} // namespace

TEST_F(CasePickingTest, FullCasesComeFromTheCarrierWithFewestFirst)
{
    CGLPallet* pThree = PalletOf({4, 4, 4});
    CGLPallet* pOne = PalletOf({4, 2});
    // The pointers are taken before the selection, because selected cases leave the work lists of
    // their pallets.
    CGLElement* pOnlyComplete = pOne->GetWorkList()[0];
    CGLElement* pFirstOfThree = pThree->GetWorkList()[0];
    // Two whole cases are wanted. pOne gives its single complete case, then pThree gives one of
    // three, which makes 2 x 4 = 8 pieces and leaves 2 complete cases on pThree.
    Select("FULL_CASE_ONLY", 1, 2, 0);
    EXPECT_EQ(m_nCases, 2);
    EXPECT_EQ(m_nPieces, 8);
    ASSERT_EQ(m_result.size(), 2u);
    EXPECT_EQ(m_result[0], pOnlyComplete); // the carrier with one complete case goes first
    EXPECT_EQ(m_result[1], pFirstOfThree);
    EXPECT_EQ(pOne->CountCompleteContainersWithProduct("A"), 0);
    EXPECT_EQ(pThree->CountCompleteContainersWithProduct("A"), 2);
    EXPECT_EQ(m_return.m_nValue1, 0); // no return for whole cases

    // Directly on the section: complete cases in list order, the incomplete one stays.
    auto* pSection = AddTo<CTestIOSection>(m_doc, "SECTION_");
    // With {2, 4, 4, 4} and two cases wanted, the 2 is passed over and the first two 4s go,
    // leaving {2, 4}.
    for (int n : {2, 4, 4, 4})
        pSection->AddBox(Case(n));
    m_result.clear();
    m_rule.SelectCases(m_result, pSection, "FULL_CASE_ONLY", 0, "A", 2, 0, m_nCases, m_nPieces,
                       &m_return);
    EXPECT_EQ(m_nCases, 2);
    EXPECT_EQ(m_nPieces, 8);
    EXPECT_EQ(pSection->GetWorkList().size(), 2u);
}

TEST_F(CasePickingTest, LoosePiecesTakeTheSmallestCasesAndReportTheExcess)
{
    std::vector<CGLOricon*> cases;
    for (int n : {5, 2, 2})
        m_pSection->AddBox(cases.emplace_back(Case(n)));
    // For 3 pieces the rule takes 2, then 2 again, and stops at 4. The case of 5 would have been
    // enough alone but stays. The return record then holds 2, the pieces of the last case, and 1,
    // the excess of 4 over 3.
    Select("HASUU_CASE", 0, 0, 3);
    EXPECT_EQ(m_nPieces, 4);
    EXPECT_EQ(m_nCases, 0);
    ASSERT_EQ(m_result.size(), 2u);
    EXPECT_EQ(m_result[0], cases[1]);
    EXPECT_EQ(m_result[1], cases[2]);
    ASSERT_EQ(m_pSection->GetWorkList().size(), 1u);
    EXPECT_EQ(m_pSection->GetWorkList()[0], cases[0]);
    EXPECT_EQ(m_return.m_strText1, "A");
    EXPECT_EQ(m_return.m_strText2, m_pSection->m_strName);
    EXPECT_EQ(m_return.m_strText3, "");
    EXPECT_EQ(m_return.m_strText4, ""); // no carrier
    EXPECT_EQ(m_return.m_nValue1, 2);
    EXPECT_EQ(m_return.m_nValue2, 1);
}

TEST_F(CasePickingTest, LoosePiecesFromCarriersTakeWholeCasesWithTheCarrierBarCode)
{
    CGLPallet* pLarge = PalletOf({5, 3});
    CGLPallet* pSmall = PalletOf({2});
    // For 4 pieces the case of 2 goes first, then the 3 rather than the 5, giving 5 pieces and an
    // excess of 1. The last case came from pLarge, so its bar code is the one reported.
    Select("HASUU_CASE_WITH_RETURN", 1, 0, 4);
    EXPECT_EQ(ResultPieces(), (std::vector<int>{2, 3}));
    EXPECT_EQ(m_nPieces, 5);
    EXPECT_EQ(pSmall->CountContainersWithProduct("A"), 0);
    EXPECT_EQ(m_return.m_strText4, pLarge->GetBarCode());
    EXPECT_EQ(m_return.m_nValue1, 3);
    EXPECT_EQ(m_return.m_nValue2, 1);
}

TEST_F(CasePickingTest, BaraIntoCaseSplitsOffANewCase)
{
    CGLPallet* pPallet = PalletOf({5});
    CGLOricon* pSource = dynamic_cast<CGLOricon*>(pPallet->GetWorkList()[0]);
    // The source is divided instead of taken: of its 5 pieces 3 go into a new case and 2 stay, so
    // exactly the wanted number is reached.
    Select("BARA_INTO_CASE", 1, 0, 3);
    EXPECT_EQ(m_nPieces, 3);
    ASSERT_EQ(m_result.size(), 1u);
    auto* pNew = dynamic_cast<CGLOricon*>(m_result[0]);
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pSource);
    EXPECT_EQ(pNew->m_strName.rfind("ORICON_BOX_", 0), 0u);
    EXPECT_EQ(pNew->GetProductQuantity("A"), 3);
    EXPECT_FLOAT_EQ(pNew->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(pNew->GetColor1G(), 0.25f);
    EXPECT_EQ(pSource->GetProductQuantity("A"), 2);
    EXPECT_EQ(m_return.m_nValue1, 0); // never an excess
    EXPECT_EQ(m_return.m_strText1, "");
}

// A case standing turned on its pallet gives the new case its own size, not its footprint.
TEST_F(CasePickingTest, ACaseSplitOffATurnedCaseTakesItsOwnSize)
{
    CGLPallet* pPallet = PalletOf({5});
    auto* pSource = dynamic_cast<CGLOricon*>(pPallet->GetWorkList()[0]);
    // The quarter turn swaps the sides that GetLength() reports. The checks below therefore read
    // the size fields, where the case's own 0.5 x 0.4 must appear.
    pSource->SetRotationZ(90.0f);
    ASSERT_FLOAT_EQ(pSource->GetLength(), 0.4f) << "its footprint on the pallet";
    Select("BARA_INTO_CASE", 1, 0, 3);
    ASSERT_EQ(m_result.size(), 1u);
    EXPECT_FLOAT_EQ(m_result[0]->m_fLength, 0.5f);
    EXPECT_FLOAT_EQ(m_result[0]->m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(m_result[0]->m_fHeight, 0.3f);
}

TEST_F(CasePickingTest, SelectionsThatTakeNothing)
{
    PalletOf({4});
    for (int n : {4, 1})
        m_pSection->AddBox(Case(n));
    struct Row
    {
        const char* pszType;
        int nLevel, nOuter, nLoose;
    };
    // In order: no loose pieces wanted, splitting at level 0 although a case of 4 stands there, a
    // type that selects nothing, and no whole cases wanted.
    for (const Row& r : {Row{"HASUU_CASE", 0, 0, 0}, Row{"BARA_INTO_CASE", 0, 0, 3},
                         Row{"PICK_ALL", 1, 2, 3}, Row{"FULL_CASE_ONLY", 1, 0, 0}})
    {
        SCOPED_TRACE(r.pszType);
        Select(r.pszType, r.nLevel, r.nOuter, r.nLoose);
        EXPECT_EQ(m_nCases, 0);
        EXPECT_EQ(m_nPieces, 0);
        EXPECT_TRUE(m_result.empty());
    }
    // Both the device and the return record may be null; the selection then adds nothing.
    m_rule.SelectCases(m_result, nullptr, "HASUU_CASE", 0, "A", 0, 3, m_nCases, m_nPieces, nullptr);
    EXPECT_TRUE(m_result.empty());
    // The pallet and the two loose cases are all still on the section.
    EXPECT_EQ(m_pSection->GetWorkList().size(), 3u);
    // Only an in/out section is picked from: another device holding the same cases gives none.
    auto* pOther = AddTo<CRoomElement>(m_doc, "ROOM_");
    pOther->AddBox(Case(4));
    m_rule.SelectCases(m_result, pOther, "FULL_CASE_ONLY", 0, "A", 1, 0, m_nCases, m_nPieces,
                       nullptr);
    EXPECT_EQ(m_nCases, 0);
    EXPECT_TRUE(m_result.empty());
}
