/*
 * Checks a container of cartons through its public methods: when it counts as complete, how its
 * branch flags are searched and cleared, the ranges of its settings, its footprint when turned,
 * its archive records, its creation by the document and its property sheet. The tests that vary
 * one input walk a table of rows and name the current row with SCOPED_TRACE, so a failure tells
 * which row broke. For the archive tests a small writer class puts hand-made fields behind a
 * carrier record, and the container's own reading code then has to make sense of them.
 */
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Writes the record of a carrier of loose goods under the container's class name, then the
// container fields the test gives.
class COriconRecordWriter : public CGLPalletOfBara
{
public:
    // The archive stores this class with the object, so ReadObject creates a CGLOricon and runs
    // its Serialize on the fields written by the test.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLOricon); }
    void Serialize(CArchive& ar) override
    {
        // The carrier's part has to come first, as the container's own fields follow it in the
        // record. m_fields must be set before the object is written, since calling an empty
        // std::function throws.
        CGLPalletOfBara::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

std::unique_ptr<CGLOricon> ReadOricon(const std::vector<std::uint8_t>& aBytes)
{
    CArchive in(aBytes);
    // The caller owns the object that was read. The cast is unchecked and relies on the record
    // being one of a CGLOricon.
    return std::unique_ptr<CGLOricon>(
        static_cast<CGLOricon*>(in.ReadObject(RUNTIME_CLASS(CGLOricon))));
}
} // namespace

TEST(CGLOricon, CompleteWhenEveryProductFillsItsUnit)
{
    struct Row
    {
        std::vector<std::pair<const char*, int>> cartons; // product, quantity
        int nInnersPerOuter;
        int bComplete;
    };
    const Row rows[] = {
        {{}, 2, 0},                     // empty
        {{{"A", 12}}, 2, 1},            // 2 x 6
        {{{"A", 11}}, 2, 0},            // one short
        {{{"A", 12}, {"B", 13}}, 2, 1}, // every product full
        {{{"A", 12}, {"B", 5}}, 2, 0},
        {{{"A", 12}}, 0, 0}, // a required quantity of 0 is never complete
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << r.cartons.size() << " products, b " << r.nInnersPerOuter);
        CQoremuDoc doc;
        CGLOricon* o = AddTo<CGLOricon>(doc, "ORICON_");
        for (const auto& [pszProduct, n] : r.cartons)
        {
            auto* c = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
            c->SetProductCode(pszProduct);
            c->SetQuantity(n);
            // The inner quantity stays at 6, so b alone sets the full quantity: b = 2 asks for 12,
            // which 11 misses and 13 meets.
            c->SetInnerPieces(6);
            c->SetInnersPerOuter(r.nInnersPerOuter);
            c->SetDestination("");
            o->AddBox(c);
        }
        EXPECT_EQ(o->IsComplete(), r.bComplete);
    }
}

TEST(CGLOricon, BranchFlagsAndNextBranch)
{
    struct Row
    {
        const char *pszCode, *pszSecond;
        int nCurrent, nNext;
        bool bClear;
    };
    // The current branch counts from 0 but the result counts from 1. In "0101" a current of 1 is
    // the second flag and the next one set is the fourth, giving 4; from 3 the search wraps round
    // to the second flag, giving 2. The result is -1 when no other flag is set, when the current
    // lies outside the text (4 or -1 here), or when a second code is given with no flag set, as
    // with "000".
    const Row rows[] = {
        {"0101", "", 1, 4, false},   {"0101", "", 3, 2, false},    {"0100", "", 1, -1, false},
        {"1000", "", 0, -1, false},  {"0101", "000", 1, -1, true}, {"0101", "010", 1, 4, false},
        {"0000", "", 1, -1, true},   {"0101", "", 4, -1, false},   {"1", "", 0, -1, false},
        {"0101", "", -1, -1, false},
    };
    CGLOricon o;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << r.pszCode << "/" << r.pszSecond << " at " << r.nCurrent);
        o.SetBranchCode(r.pszCode);
        o.SetSecondBranchCode(r.pszSecond);
        EXPECT_EQ(o.GetNextBranch(r.nCurrent), r.nNext);
        // The range (0, 0) asks about the code in force: the second code when it is not empty,
        // otherwise the first. That is why "0101" with "000" is clear but with "010" is not.
        EXPECT_EQ(o.IsBranchRangeClear(0, 0), r.bClear);
    }
    // Ranges are 1-based and inclusive; a start past the text is an empty part.
    o.SetBranchCode("0110");
    o.SetSecondBranchCode("");
    // In "0110" position 4 is 0, so 4 to 9 is clear; starting at 3 takes in a set flag. The end
    // may lie past the text.
    EXPECT_TRUE(o.IsBranchRangeClear(4, 9));
    EXPECT_FALSE(o.IsBranchRangeClear(3, 9));
    EXPECT_TRUE(o.IsBranchRangeClear(5, 6));
    EXPECT_FALSE(o.IsBranchRangeClear(3, 1)); // end before start: the whole text
    o.SetSecondBranchCode("01");
    // The index counts from 0: 1 is the set flag of "01" and clearing it leaves "00", while 2 is
    // past the end and returns 0.
    EXPECT_EQ(o.ClearSecondBranchFlag(1), 1);
    EXPECT_EQ(o.ClearSecondBranchFlag(2), 0);
    EXPECT_EQ(o.GetSecondBranchCode(), "00");
    // The first code is still "0110", so this holds only because the second code decides.
    EXPECT_TRUE(o.IsBranchRangeClear(0, 0));
}

TEST(CGLOricon, SettingsKeptWithinTheirRanges)
{
    CGLOricon o;
    // The setter returns the value it kept, so 2 comes back as 3 and 30 as 24.
    EXPECT_EQ(o.SetDivision(2), 3);
    EXPECT_EQ(o.SetDivision(30), 24);
    EXPECT_EQ(o.SetDivision(8), 8);
    EXPECT_EQ(o.SetShowPendingItems(5), 5);
    EXPECT_EQ(o.GetPackUnitKind(), 1);
    EXPECT_EQ(o.IsNotCaseForm(), 0);
    o.SetSize(0.6f, 0.4f, 0.3f);
    o.SetForm(3);
    EXPECT_FLOAT_EQ(o.GetWidth(), 0.6f); // the tube is as wide as it is long
    EXPECT_FLOAT_EQ(o.GetStackHeight(), 0.3f);
    CGLOricon inner;
    o.AddBox(&inner);
    EXPECT_TRUE(o.HasOriconChild());
    EXPECT_EQ(o.CountInnerPacks(), 2);
    // The inner container is a local destroyed before the outer one, so it is taken out and its
    // parent link cut while both still exist. Otherwise the outer one would be left with a pointer
    // to a dead child.
    o.TakeChildAt(0);
    inner.SetParentLink(nullptr);
}

TEST(CGLOricon, ATurnedContainerTakesTheFootprintItCovers)
{
    // 0.6 long, 0.4 wide, turned 90 degrees on its holder: 0.4 along, 0.6 across; the tube
    // (Form 3) is as wide as it is long in every turn.
    struct Row
    {
        int nForm;
        float fTurn;
        float fLength, fWidth;
    };
    // A quarter turn swaps the two sizes and a half turn leaves them. For form 3 the width reads
    // 0.6 in both turns, while the length follows the turn and reads 0.4 at 90 degrees.
    const Row rows[] = {
        {0, 0.0f, 0.6f, 0.4f},  {0, 90.0f, 0.4f, 0.6f}, {2, 180.0f, 0.6f, 0.4f},
        {3, 90.0f, 0.4f, 0.6f}, {3, 0.0f, 0.6f, 0.6f},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "form " << r.nForm << ", turn " << r.fTurn);
        CGLOricon o;
        o.SetSize(0.6f, 0.4f, 0.3f);
        o.SetForm(r.nForm);
        o.SetRotationZ(r.fTurn);
        o.SetPlacedDevice(0); // carried: a placed container keeps its own axes
        EXPECT_NEAR(o.GetLength(), r.fLength, 1e-5f);
        EXPECT_NEAR(o.GetWidth(), r.fWidth, 1e-5f);
    }
}

TEST(CGLOricon, RecordsOfEveryVersion)
{
    CGLOricon o;
    // Division and in-use mark differ from a new container's 6 and 0, so a field lost in the
    // archive cannot pass for a default.
    o.SetDivision(9);
    o.SetShowPendingState(1);
    o.SetInUseMark(1);
    o.SetSecondBranchCode("0110");
    o.SetBranchCode("0101");
    CArchive out;
    out.WriteObject(&o);
    auto pCopy = ReadOricon(out.GetBuffer());
    EXPECT_EQ(pCopy->GetDivision(), 9);
    EXPECT_EQ(pCopy->GetInUseMark(), 1);
    EXPECT_EQ(pCopy->GetSecondBranchCode(), "0110");
    EXPECT_EQ(pCopy->GetBranchCode(), "0101");
    // Writing the copy again and comparing bytes also covers fields with no check of their own,
    // such as the pending state.
    CArchive out2;
    out2.WriteObject(pCopy.get());
    EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());

    using I = std::int32_t;
    struct Row
    {
        int v;
        const char *pszBranch, *pszAssort;
    };
    for (const Row& r : {Row{6, "1010", "S"}, Row{7, "", "S"}, Row{8, "", "S"}, Row{9, "", ""}})
    {
        SCOPED_TRACE(r.v);
        COriconRecordWriter writer;
        // Both codes are blanked in the carrier's part, so a code found after reading must come
        // from the container's own fields.
        writer.SetBranchCode("");
        writer.SetShiwakeCode("");
        writer.m_fields = [&r](CArchive& ar)
        {
            // The version comes first because it decides what follows: the branch text is present
            // below 7, the second text below 9.
            ar << I(r.v);
            if (r.v < 7)
                ar << std::string("1010");
            if (r.v < 9)
                ar << std::string("S");
            // These four numbers are in every version of the table; the 12 is the division.
            ar << I(12) << I(1) << I(1) << I(1);
            if (r.v == 8)
            {
                // Version 8 alone ends with two object references, written here as null.
                ar.WriteObject(nullptr);
                ar.WriteObject(nullptr);
            }
        };
        CArchive old;
        old.WriteObject(&writer);
        auto p = ReadOricon(old.GetBuffer());
        EXPECT_EQ(p->GetBranchCode(), r.pszBranch);
        EXPECT_EQ(p->GetShiwakeCode(), r.pszAssort);
        EXPECT_EQ(p->GetDivision(), 12);
        EXPECT_EQ(p->GetInUseMark(), 1);
    }

    COriconRecordWriter newer;
    newer.m_fields = [](CArchive& ar) { ar << I(11); };
    CArchive bad;
    bad.WriteObject(&newer);
    // The archive is used directly because ReadObject throws and returns nothing. The objects it
    // had already created are reached through its loaded list and deleted below.
    CArchive in(bad.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLOricon)), CArchiveException);
    for (CObject* p : in.GetLoadedObjects())
        delete p;
}

// The document's factories hand out listed, unplaced loads under names of their own: two
// containers in the brown-orange of a container, a carton in its yellow-green at 0.2 m a side.
TEST(CGLOricon, TheDocumentMakesContainersAndCartonsUnderNamesOfTheirOwn)
{
    CQoremuDoc doc;
    CGLElement* pFirst = doc.CreateOricon();
    CGLElement* pSecond = doc.CreateOricon();
    CGLElement* pCarton = doc.CreateBoxOfCarton();
    ASSERT_NE(dynamic_cast<CGLOricon*>(pFirst), nullptr);
    ASSERT_NE(dynamic_cast<CGLOricon*>(pSecond), nullptr);
    ASSERT_NE(dynamic_cast<CGLBoxOfCarton*>(pCarton), nullptr);
    EXPECT_NE(pFirst->GetName(), pSecond->GetName());
    EXPECT_NE(pFirst->m_nId, pSecond->m_nId);
    struct
    {
        CGLElement* p;
        const char* pszPrefix;
        float afColor[3];
    } const aCases[] = {
        {pFirst, "ORICON_BOX_", {0.7f, 0.4f, 0.0f}},
        {pSecond, "ORICON_BOX_", {0.7f, 0.4f, 0.0f}},
        {pCarton, "BOX_OF_CARTON_", {0.7f, 0.8f, 0.1f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.p->GetName());
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the name begins with the prefix.
        EXPECT_EQ(c.p->GetName().rfind(c.pszPrefix, 0), 0u);
        EXPECT_EQ(doc.FindElement(c.p->GetName()), c.p);
        EXPECT_EQ(c.p->IsPlacedDevice(), 0);
        EXPECT_EQ(c.p->GetDocument(), static_cast<CElementDocServices*>(&doc));
        EXPECT_FLOAT_EQ(c.p->m_fColor1R, c.afColor[0]);
        EXPECT_FLOAT_EQ(c.p->m_fColor1G, c.afColor[1]);
        EXPECT_FLOAT_EQ(c.p->m_fColor1B, c.afColor[2]);
    }
    EXPECT_FLOAT_EQ(pCarton->m_fLength, 0.2f);
    EXPECT_FLOAT_EQ(pCarton->m_fWidth, 0.2f);
    EXPECT_FLOAT_EQ(pCarton->m_fHeight, 0.2f);
    // Made with empty texts, the carton has no bar code until its maker gives it one.
    EXPECT_EQ(pCarton->GetBarCode(), "");
}

// The sheet of a container is the one of the carrier of loose goods without the third colour,
// then its cycle time, its two codes and its division; a new container is white in Color2.
TEST(CGLOricon, PropertiesFollowTheCarrierOfLooseGoodsAndANewOneIsWhite)
{
    CGLPalletOfBara carrier;
    std::vector<std::string> expected;
    for (const std::string& str : PropertyNames(carrier))
        if (str != "Color3R" && str != "Color3G" && str != "Color3B")
            expected.push_back(str);
    const char* const aOwn[] = {"CycleTime time", "BunkiCode text", "ShiwakeCode text",
                                "Division int"};
    CQoremuDoc doc;
    // Both constructors are checked, since each has to leave the same defaults.
    CGLOricon byClass;
    CGLOricon built(1.0f, 0.0f, 2.0f, "ORICON_00009", 9, &doc, nullptr);
    for (CGLOricon* o : {&byClass, &built})
    {
        EXPECT_EQ((std::vector<float>{o->GetColor2R(), o->GetColor2G(), o->GetColor2B()}),
                  (std::vector<float>{1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(o->GetShowContents(), 0);
        EXPECT_EQ(o->GetDivision(), 6);
        EXPECT_EQ(o->GetInUseMark(), 0);
    }
    CPropertyList& list = GetClassProperties(&built);
    const std::vector<std::string> names = PropertyNames(built);
    // This has to stop the test on a mismatch, because the code below cuts the list at the
    // carrier's count and would run past the end of a shorter one.
    ASSERT_EQ(names.size(), expected.size() + std::size(aOwn));
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.begin(), names.begin() + static_cast<std::ptrdiff_t>(expected.size()))),
              JoinLines(expected));
    std::vector<std::string> own;
    for (std::size_t i = expected.size(); i < names.size(); ++i)
        own.push_back(names[i] + " " + PropertyKindName(list.GetAt(static_cast<int>(i))));
    EXPECT_EQ(JoinLines(own), JoinLines(aOwn));

    // The sheet's division is kept within 3..24; its cycle time is the element's.
    ASSERT_TRUE(list.GetAt(list.Find("Division"))->SetNumber(&built, 30.0));
    EXPECT_EQ(built.GetDivision(), 24);
    ASSERT_TRUE(list.GetAt(list.Find("CycleTime"))->SetNumber(&built, 4.5));
    // The qualified call reads the element's own cycle time, whatever a derived class may return.
    EXPECT_FLOAT_EQ(built.CGLElement::GetCycleTime(), 4.5f);
}
