// Location-edit boxes and arrows: the edit flag and who is told, the arrow's record versions
// and kinds, what the arrow hands to its owner and how it moves.
#include "elements/EditLocation.h"
#include "platform/Archive.h"
#include "tests/support/TestDocServices.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
// Stands in as the box's parent device and logs each notification as bank, bay, level and flags,
// so a test can check both how often the crane was told and with what.
class CCrane : public CGLElement, public CEditLocationCrane
{
public:
    void SetLocationEditFlags(int nBank, int nBay, int nLevel, int nFlags) override
    {
        m_aTold.emplace_back(nBank, nBay, nLevel, nFlags);
    }
    std::vector<std::tuple<int, int, int, int>> m_aTold;
};

class COwner : public CGLElement, public CEditArrowOwner
{
    // ReadArrow writes the parent into the record and reads it back as a new object, so this class
    // must be creatable by the archive; that is also why it has a default constructor.
    DECLARE_SERIAL(COwner)
public:
    COwner() = default;
    explicit COwner(int nKind) : m_nKind(nKind) {}
    int GetArrowOwnerKind() const override { return m_nKind; }
    // Returns the running count, so the first load taken gives 1, and m_nTaken stays 0 as long as
    // the arrow never asks.
    int AcceptArrowLoad(CGLElement*, CGLElement*) override { return ++m_nTaken; }
    // 7.0 differs from the 0.8 an arrow reports without a load-taking owner, so the result shows
    // who answered.
    float GetArrowRoom(CGLElement*, CGLElement*, CGLElement*) override { return 7.0f; }
    float PeekArrowRoom(const CGLElement*, const CGLElement*) const override { return 7.0f; }
    int m_nKind = ARROW_OWNER_CARROUSEL;
    int m_nTaken = 0;
};
IMPLEMENT_SERIAL(COwner, CGLElement, VERSIONABLE_SCHEMA | 1)

// An arrow record of the given version with the given kind, read with its parent.
std::unique_ptr<CGLEditLocationArrow> ReadArrow(int nVersion, int nKind, CGLElement* pParent)
{
    CGLEditLocationArrow source;
    source.m_pParentDevice = pParent;
    CArchive out;
    // The qualified call writes the box part alone; the arrow's own fields follow by hand so that
    // the version and the kind can be chosen freely.
    source.CGLEditLocationBox::Serialize(out);
    out << std::int32_t{nVersion} << std::int32_t{1} << std::int32_t{0} << 0.06f << std::int32_t{0}
        << std::int32_t{nKind};
    CLocalMatrixCalculator matrix;
    matrix.Serialize(out);
    out << std::string("text");
    // Version 3 adds one trailing integer, versions 4 and 5 add two.
    for (int v = 3; v <= nVersion && v <= 4; ++v)
        out << std::int32_t{0};
    source.m_pParentDevice = nullptr;
    auto pArrow = std::make_unique<CGLEditLocationArrow>();
    CArchive in(out.GetBuffer());
    pArrow->Serialize(in);
    // Nothing left over means the reader took exactly the fields that belong to this version.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    delete pArrow->m_pParentDevice; // the parent read with the record
    pArrow->m_pParentDevice = nullptr;
    return pArrow;
}
} // namespace

class EditLocation : public ::testing::Test
{
protected:
    // Reading a record with a parent creates a COwner through the registry, so the class has to be
    // registered before the first test runs.
    static void SetUpTestSuite() { CRuntimeRegistry::Global().Add<COwner>(); }
};

TEST_F(EditLocation, EditFlagTogglesBitZeroAndTellsOnlyACrane)
{
    CCrane crane;
    CGLEditLocationBox box(0, 0, 0, "EDIT_1", "", 1, 1, 1, 1, 0.8f, 0.1f, 0.1f, &crane, nullptr);
    box.SetLocation(2, 3, 4);
    box.SetEditFlags(1);
    box.SetEditFlag(1);
    // The flags go from 1 to 0 and back to 1. Only the two SetEditFlag calls reach the crane, each
    // with the value after the change; SetLocation and SetEditFlags add no entry.
    EXPECT_EQ(box.GetEditFlags(), 0);
    box.SetEditFlag(0);
    EXPECT_EQ(box.GetEditFlags(), 1);
    ASSERT_EQ(crane.m_aTold.size(), 2u);
    EXPECT_EQ(crane.m_aTold[0], std::make_tuple(2, 3, 4, 0));
    EXPECT_EQ(crane.m_aTold[1], std::make_tuple(2, 3, 4, 1));

    CGLElement plain;
    box.m_pParentDevice = &plain;
    box.SetEditFlag(1);
    EXPECT_EQ(box.GetEditFlags(), 0);
    // plain is declared after box and destroyed before it, so the box must not keep the pointer.
    box.m_pParentDevice = nullptr;
}

TEST_F(EditLocation, ArrowRecordsKindsAndRoundTrip)
{
    // The same stored kind reads differently by version: 140 becomes 1 in version 3 but stays 140
    // in version 5. Under a carrousel, a stored 2 reads as 1.
    EXPECT_EQ(ReadArrow(3, 140, nullptr)->GetArrowKind(), 1);
    EXPECT_EQ(ReadArrow(4, 182, nullptr)->GetArrowKind(), 2);
    EXPECT_EQ(ReadArrow(5, 140, nullptr)->GetArrowKind(), 140);
    COwner carrousel(CEditArrowOwner::ARROW_OWNER_CARROUSEL);
    EXPECT_EQ(ReadArrow(5, 2, &carrousel)->GetArrowKind(), 1);

    CGLEditLocationArrow arrow;
    arrow.SetInOut(0);
    CArchive out;
    out.WriteObject(&arrow);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLEditLocationArrow> pCopy(
        static_cast<CGLEditLocationArrow*>(in.ReadObject(RUNTIME_CLASS(CGLEditLocationArrow))));
    EXPECT_EQ(pCopy->GetEditFlags(), 0);
    EXPECT_FLOAT_EQ(pCopy->m_fColor1B, 1.0f);
    // Writing the copy again and comparing the bytes covers every stored field without naming each
    // one.
    CArchive again;
    again.WriteObject(pCopy.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    CArchive newer;
    arrow.CGLEditLocationBox::Serialize(newer);
    newer << std::int32_t{6};
    CGLEditLocationArrow refused;
    CArchive newerIn(newer.GetBuffer());
    EXPECT_THROW(refused.Serialize(newerIn), CArchiveException);
}

TEST_F(EditLocation, ArrowHandsLoadsOnlyToALoadTakingOwner)
{
    CGLElement load;
    COwner carrousel(CEditArrowOwner::ARROW_OWNER_CARROUSEL);
    COwner station(CEditArrowOwner::ARROW_OWNER_LOAD_TAKER);
    CGLEditLocationArrow arrow;
    EXPECT_EQ(arrow.AddBox(&load), 0);
    EXPECT_FLOAT_EQ(arrow.GetFreeRoom(nullptr, &load), 0.8f);
    arrow.m_pParentDevice = &carrousel;
    EXPECT_EQ(arrow.AddBox(&load), 0);
    EXPECT_FLOAT_EQ(arrow.GetFreeRoom(nullptr, &load), 0.8f);
    // Shows that the carrousel was never asked, not merely that its answer was dropped.
    EXPECT_EQ(carrousel.m_nTaken, 0);
    arrow.m_pParentDevice = &station;
    EXPECT_EQ(arrow.AddBox(&load), 1);
    EXPECT_FLOAT_EQ(arrow.GetFreeRoom(nullptr, &load), 7.0f);
    arrow.m_pParentDevice = nullptr;
}

TEST_F(EditLocation, ArrowMovesAlongItsTurnedOwner)
{
    COwner station(CEditArrowOwner::ARROW_OWNER_LOAD_TAKER);
    station.SetRotationZ(90.0f);
    CGLEditLocationArrow arrow;
    arrow.m_pParentDevice = &station;
    arrow.SetPlacedDevice(0);       // carried by its owner, as an owner makes its arrows
    // The owner's 90 degree turn carries the step of 1 along x onto y, giving (0, 1), while the
    // height of 0.5 goes to Z unturned.
    arrow.MoveBy(1.0f, 0.5f, 0.0f); // x, height, y
    EXPECT_NEAR(arrow.GetPositionX(), 0.0f, 1e-5);
    EXPECT_NEAR(arrow.GetPositionY(), 1.0f, 1e-5);
    EXPECT_NEAR(arrow.GetPositionZ(), 0.5f, 1e-5);
    // With its placed-device flag set it moves in its own axes, unturned.
    arrow.SetPlacedDevice(1);
    // X goes from 0 to 1 and Y keeps the 1 from the first move, although the owner is still
    // turned.
    arrow.MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(arrow.GetPositionX(), 1.0f, 1e-5);
    EXPECT_NEAR(arrow.GetPositionY(), 1.0f, 1e-5);
    arrow.m_pParentDevice = nullptr;
}

TEST_F(EditLocation, OnlyALinkedArrowOpensTheActiveView)
{
    CTestDocServices doc;
    CGLEditLocationArrow arrow(0, 0, 0, "EDIT_IN_ARROW_1", 1, &doc, nullptr);
    arrow.OnDoubleClick();
    EXPECT_EQ(doc.m_nViewFocus, 0);
    arrow.SetArrowLink(1);
    arrow.OnDoubleClick();
    EXPECT_EQ(doc.m_nViewFocus, 1);
    CGLEditLocationArrow lone; // no document: nothing to open
    lone.SetArrowLink(1);
    lone.OnDoubleClick();
}
